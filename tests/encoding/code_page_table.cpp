#include "tests/encoding/code_page_table.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/code_page.h"
#include "values/code_page_conversions.h"

namespace brisel::code_page_table {

namespace {

using Numbers = std::vector<uint32_t>;

// UTF-8 inputs: well-formed ones beside every kind of fault a decoder has to take a side on.
const char* const kUtf8Inputs[] = {
    "61", "C2 A9", "E4 B8 AD", "F0 9F 98 80", "EF BB BF 61", "EF BF BD", "EF BF BF", "F4 8F BF BF",
    // zero bytes are converted like any other
    "00", "61 00 62",
    // stray continuation bytes and bytes that never start a sequence
    "80", "BF", "80 80 61", "FE", "FF", "FE FF 61",
    // overlong forms
    "C0 80", "C0 AF", "C1 BF", "E0 80 80", "E0 80 AF", "E0 9F BF", "F0 80 80 80", "F0 8F BF BF",
    // beyond U+10FFFF, and the old five- and six-byte forms
    "F4 90 80 80", "F5 80 80 80", "F7 BF BF BF", "F8 88 80 80 80", "FC 84 80 80 80 80",
    // sequences cut short: at the end, before an ASCII byte, before another lead byte
    "C2", "E4", "E4 B8", "F0", "F0 9F", "F0 9F 98", "C2 61", "E4 61", "E4 B8 61", "F0 9F 98 61",
    "F0 61 62", "F0 9F 61", "E4 61 62", "F0 E4 B8 AD", "F0 E4 B8", "E4 C2 A9", "E4 C2", "F0 61", "E0 80",
    "ED A0", "F4 8F BF", "EF BF", "61 E4 61", "E4 61 E4 B8 AD",
    "C2 C2 A9", "E4 B8 E4 B8 AD", "F0 9F F0 9F 98 80", "E4 B8 00 61",
    // surrogates written in UTF-8: lone, paired, reversed
    "ED A0 80", "ED AF BF", "ED B0 80", "ED BF BF", "ED A0 BD ED B8 80", "ED B8 80 ED A0 BD",
    "61 ED A0 80 62", "ED 9F BF", "EE 80 80",
    // a mix of all of it
    "61 80 E4 B8 AD C0 80 ED A0 80 F0 9F 98 80 E4 B8",
};

// UTF-16 inputs of more than one unit: surrogate pairs and lone surrogates in context, and
// base letters with combining marks for WC_COMPOSITECHECK.
const char* const kWideInputs[] = {
    "D83D DE00", "D83D 0061", "DE00 D83D", "0061 D800", "D800 DC00 D800", "DBFF DFFF", "D840 DC00",
    "0065 0301", "0061 0300", "0075 0308", "0075 030C", "0041 030A", "0063 0327", "006E 0303",
    "0075 0308 0304", "0075 0304 0308", "00FC 0304", "0041 0300 0300", "0435 0308", "0418 0306",
    "304B 3099", "0041 0300", "0061 0308",
    "0301", "0065 0301 0301", "0065 0301 0065", "4E2D 0301", "00E9 0301", "0049 0307",
};

Numbers ParseHexList(const char* text) {
  Numbers numbers;
  std::istringstream in(text);
  std::string word;
  while (in >> word) numbers.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
  return numbers;
}

std::string Bytes(const Numbers& numbers) {
  std::string bytes;
  for (uint32_t n : numbers) bytes.push_back(static_cast<char>(n));
  return bytes;
}

std::u16string Units(const Numbers& numbers) {
  std::u16string units;
  for (uint32_t n : numbers) units.push_back(static_cast<char16_t>(n));
  return units;
}

Numbers FromUnits(const char16_t* units, int count) {
  Numbers numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(units[i]);
  return numbers;
}

Numbers FromBytes(const char* bytes, int count) {
  Numbers numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(static_cast<unsigned char>(bytes[i]));
  return numbers;
}

// Asks for the count first and converts into a buffer of exactly that size, as the
// conversions do; a count that the second call does not reproduce shows as a 'FFFFFFFF'.
Numbers ToWide(uint32_t codePage, const std::string& bytes, bool terminated) {
  const int length = terminated ? -1 : static_cast<int>(bytes.size());
  const int n = platform::MultiByteToWideChar(codePage, 0, bytes.c_str(), length, nullptr, 0);
  if (n <= 0) return {};
  std::u16string units(static_cast<std::size_t>(n), u'\0');
  const int written = platform::MultiByteToWideChar(codePage, 0, bytes.c_str(), length, units.data(), n);
  Numbers numbers = FromUnits(units.data(), written);
  if (written != n) numbers.push_back(0xFFFFFFFF);
  return numbers;
}

Numbers ToNarrow(uint32_t flags, const std::u16string& units) {
  const int length = static_cast<int>(units.size());
  const int m = platform::WideCharToMultiByte(platform::kCodePage936, flags, units.data(), length, nullptr, 0, nullptr,
                                              nullptr);
  if (m <= 0) return {};
  std::string bytes(static_cast<std::size_t>(m), '\0');
  const int written =
      platform::WideCharToMultiByte(platform::kCodePage936, flags, units.data(), length, bytes.data(), m, nullptr, nullptr);
  Numbers numbers = FromBytes(bytes.data(), written);
  if (written != m) numbers.push_back(0xFFFFFFFF);
  return numbers;
}

std::string HexList(const Numbers& numbers, int width) {
  if (numbers.empty()) return "-";
  std::string out;
  char word[16];
  for (uint32_t n : numbers) {
    std::snprintf(word, sizeof word, "%0*X", width, static_cast<unsigned>(n));
    if (!out.empty()) out.push_back('.');
    out += word;
  }
  return out;
}

bool ParseDotted(const std::string& text, Numbers& numbers) {
  numbers.clear();
  if (text == "-") return true;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t dot = std::min(text.find('.', begin), text.size());
    const std::string word = text.substr(begin, dot - begin);
    if (word.empty() || word.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) return false;
    numbers.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    begin = dot + 1;
  }
  return true;
}

bool InputIsBytes(Kind kind) {
  return kind == Kind::kAnsiCounted || kind == Kind::kAnsiTerminated || kind == Kind::kUtf8 ||
         kind == Kind::kUtf8ToAnsiText;
}

// Whether b continues a run that started at a with step (0 for '*', 1 for '+'), n probes in.
bool Continues(const Probe& a, const Probe& b, uint32_t n, uint32_t step) {
  if (a.kind != b.kind || a.input.size() != b.input.size() || a.output.size() != b.output.size()) return false;
  if (a.input.empty() || a.output.empty()) return false;
  for (std::size_t i = 0; i + 1 < a.input.size(); ++i) {
    if (a.input[i] != b.input[i]) return false;
  }
  if (b.input.back() != a.input.back() + n) return false;
  for (std::size_t i = 0; i + 1 < a.output.size(); ++i) {
    if (a.output[i] != b.output[i]) return false;
  }
  return b.output.back() == a.output.back() + n * step;
}

}  // namespace

std::vector<Probe> AllInputs() {
  std::vector<Probe> probes;
  // Every single byte, counted and zero-terminated (a lead byte then meets the terminator).
  for (uint32_t b = 0x00; b <= 0xFF; ++b) probes.push_back({Kind::kAnsiCounted, {b}, {}});
  for (uint32_t b = 0x01; b <= 0xFF; ++b) probes.push_back({Kind::kAnsiTerminated, {b}, {}});
  // Every byte from 0x80 on with every byte after it: lead bytes with valid and invalid second
  // bytes, and the two single-byte characters 0x80 and 0xFF before anything.
  for (uint32_t lead = 0x80; lead <= 0xFF; ++lead) {
    for (uint32_t trail = 0x00; trail <= 0xFF; ++trail) probes.push_back({Kind::kAnsiCounted, {lead, trail}, {}});
  }
  // A lead byte dangling at the end of a longer text, both ways of giving the length.
  for (uint32_t lead = 0x80; lead <= 0xFF; ++lead) {
    probes.push_back({Kind::kAnsiCounted, {0x61, lead}, {}});
    probes.push_back({Kind::kAnsiTerminated, {0x61, lead}, {}});
    probes.push_back({Kind::kAnsiTerminated, {0xD6, 0xD0, lead}, {}});
  }
  // Every UTF-16 unit, surrogates included. One unit alone converts the same with or without
  // WC_COMPOSITECHECK; the two sets of flags differ only on the inputs of several units below.
  for (uint32_t unit = 0x0000; unit <= 0xFFFF; ++unit) probes.push_back({Kind::kWideComposite, {unit}, {}});
  for (const char* units : kWideInputs) {
    probes.push_back({Kind::kWideComposite, ParseHexList(units), {}});
    probes.push_back({Kind::kWidePlain, ParseHexList(units), {}});
  }
  // Base letters with each combining mark: where WC_COMPOSITECHECK makes one character of two.
  auto addPairs = [&](uint32_t firstBase, uint32_t lastBase, uint32_t firstMark, uint32_t lastMark) {
    for (uint32_t base = firstBase; base <= lastBase; ++base) {
      for (uint32_t mark = firstMark; mark <= lastMark; ++mark) probes.push_back({Kind::kWideComposite, {base, mark}, {}});
    }
  };
  addPairs(0x0020, 0x024F, 0x0300, 0x036F);
  addPairs(0x0391, 0x03C9, 0x0300, 0x036F);
  addPairs(0x0400, 0x045F, 0x0300, 0x036F);
  addPairs(0x2190, 0x22FF, 0x0338, 0x0338);
  addPairs(0x3041, 0x30FF, 0x3099, 0x309A);
  // UTF-8: every byte after every byte that is not ASCII, and three- and four-byte forms
  // with each kind of byte after a valid start.
  for (uint32_t first = 0x80; first <= 0xFF; ++first) {
    for (uint32_t second = 0x00; second <= 0xFF; ++second) probes.push_back({Kind::kUtf8, {first, second}, {}});
  }
  for (uint32_t first = 0xE0; first <= 0xFF; ++first) {
    for (uint32_t second = 0x80; second <= 0xBF; ++second) {
      for (uint32_t third : {0x00u, 0x41u, 0x80u, 0xBFu, 0xC2u, 0xE4u}) {
        probes.push_back({Kind::kUtf8, {first, second, third}, {}});
      }
    }
  }
  for (uint32_t first = 0xF0; first <= 0xFF; ++first) {
    for (uint32_t second = 0x80; second <= 0xBF; ++second) {
      for (uint32_t fourth : {0x41u, 0x80u}) probes.push_back({Kind::kUtf8, {first, second, 0x80, fourth}, {}});
    }
  }
  for (const char* bytes : kUtf8Inputs) {
    probes.push_back({Kind::kUtf8, ParseHexList(bytes), {}});
    probes.push_back({Kind::kUtf8ToAnsiText, ParseHexList(bytes), {}});
  }
  return probes;
}

std::vector<uint32_t> Run(Kind kind, const std::vector<uint32_t>& input) {
  switch (kind) {
    case Kind::kAnsiCounted:
      return ToWide(platform::kCodePage936, Bytes(input), false);
    case Kind::kAnsiTerminated:
      return ToWide(platform::kCodePage936, Bytes(input), true);
    case Kind::kWideComposite:
      return ToNarrow(platform::kCompositeCheck, Units(input));
    case Kind::kWidePlain:
      return ToNarrow(0, Units(input));
    case Kind::kUtf8:
      return ToWide(platform::kCodePageUtf8, Bytes(input), false);
    case Kind::kUtf8ToAnsiText: {
      const std::string bytes = Bytes(input);
      const Text text = Utf8ToAnsi(ByteSet(bytes.data(), bytes.size()));
      return FromBytes(text.Data(), text.Length());
    }
  }
  return {};
}

void Write(std::ostream& out, const std::vector<Probe>& probes) {
  for (std::size_t i = 0; i < probes.size();) {
    const Probe& first = probes[i];
    // The longer of the two kinds of run that start here.
    uint32_t best = 1;
    char mark = 0;
    for (const auto& [step, runMark] : {std::pair<uint32_t, char>{1, '+'}, {0, '*'}}) {
      uint32_t n = 1;
      while (i + n < probes.size() && Continues(first, probes[i + n], n, step)) ++n;
      if (n > best) {
        best = n;
        mark = runMark;
      }
    }
    const bool narrowOutput = !(first.kind == Kind::kAnsiCounted || first.kind == Kind::kAnsiTerminated ||
                                first.kind == Kind::kUtf8);
    out << static_cast<char>(first.kind) << ' ' << HexList(first.input, InputIsBytes(first.kind) ? 2 : 4) << ' '
        << HexList(first.output, narrowOutput ? 2 : 4);
    if (best > 1) out << ' ' << mark << best;
    out << '\n';
    i += best;
  }
}

bool Read(std::istream& in, std::vector<Probe>& probes, std::string& error) {
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind, input, output, run;
    words >> kind >> input >> output >> run;
    Probe probe{static_cast<Kind>(kind.empty() ? '?' : kind[0]), {}, {}};
    uint32_t count = 1;
    uint32_t step = 0;
    bool ok = kind.size() == 1 && ParseDotted(input, probe.input) && ParseDotted(output, probe.output);
    if (ok && !run.empty()) {
      ok = (run[0] == '+' || run[0] == '*') && run.size() > 1 && !probe.input.empty() &&
           (run[0] == '*' || !probe.output.empty());
      if (ok) {
        step = run[0] == '+' ? 1 : 0;
        count = static_cast<uint32_t>(std::stoul(run.substr(1)));
      }
    }
    if (!ok) {
      error = "line " + std::to_string(lineNumber) + ": " + line;
      return false;
    }
    for (uint32_t n = 0; n < count; ++n) {
      Probe next = probe;
      next.input.back() += n;
      if (step != 0) next.output.back() += n;
      probes.push_back(next);
    }
  }
  return true;
}

std::string Describe(const Probe& probe) {
  const bool narrowOutput = !(probe.kind == Kind::kAnsiCounted || probe.kind == Kind::kAnsiTerminated ||
                              probe.kind == Kind::kUtf8);
  return std::string(1, static_cast<char>(probe.kind)) + ' ' +
         HexList(probe.input, InputIsBytes(probe.kind) ? 2 : 4) + " -> " +
         HexList(probe.output, narrowOutput ? 2 : 4);
}

}  // namespace brisel::code_page_table
