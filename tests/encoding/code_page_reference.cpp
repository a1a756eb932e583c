// Writes what the Windows build's code-page calls give, run on that build under Wine:
//   code_page_reference TABLE-FILE [STAND-IN-DATA-FILE]
// TABLE-FILE gets every probe of code_page_table.h with its result (tests/encoding/data).
// STAND-IN-DATA-FILE gets the two things of WideCharToMultiByte for code page 936 that the
// Linux stand-in cannot take from iconv: the best-fit characters (units that the code page
// lacks but that are written as a near character instead of the default one) and the pairs
// that WC_COMPOSITECHECK writes as one precomposed character (platform/linux).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "platform/code_page.h"
#include "tests/encoding/code_page_table.h"

namespace {

using namespace brisel;
using namespace brisel::code_page_table;

std::string Narrow(uint32_t flags, const std::u16string& units) {
  char out[16] = {};
  const int n = platform::WideCharToMultiByte(platform::kCodePage936, flags, units.data(), static_cast<int>(units.size()),
                                              out, sizeof out, nullptr, nullptr);
  return std::string(out, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::u16string Wide(const std::string& bytes) {
  char16_t out[16] = {};
  const int n = platform::MultiByteToWideChar(platform::kCodePage936, 0, bytes.data(), static_cast<int>(bytes.size()), out,
                                              16);
  return std::u16string(out, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string Code(const std::string& bytes) {
  unsigned code = 0;
  for (unsigned char b : bytes) code = code << 8 | b;
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", code);
  return text;
}

void WriteStandInData(std::ostream& out) {
  out << "// Made by tests/encoding/code_page_reference on the Windows build: what WideCharToMultiByte\n"
         "// for code page 936 writes beyond the inverse of the code page's own table.\n"
         "// Best-fit characters: a UTF-16 unit and the code it is written as.\n"
         "constexpr BestFit kBestFit[] = {\n";
  for (uint32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
    const std::u16string one(1, static_cast<char16_t>(unit));
    const std::string narrow = Narrow(0, one);
    if (narrow == "?" || Wide(narrow) == one) continue;
    char line[64];
    std::snprintf(line, sizeof line, "    {0x%04X, %s},\n", static_cast<unsigned>(unit), Code(narrow).c_str());
    out << line;
  }
  out << "};\n"
         "// With WC_COMPOSITECHECK: a base and a combining mark written as one character, and its code.\n"
         "constexpr Composition kCompositions[] = {\n";
  std::set<std::pair<uint32_t, uint32_t>> pairs;  // sorted, each once
  for (const Probe& probe : AllInputs()) {
    if (probe.kind == Kind::kWideComposite && probe.input.size() == 2) pairs.emplace(probe.input[0], probe.input[1]);
  }
  for (const auto& [baseUnit, markUnit] : pairs) {
    const std::u16string base(1, static_cast<char16_t>(baseUnit));
    const std::u16string mark(1, static_cast<char16_t>(markUnit));
    const std::string together = Narrow(platform::kCompositeCheck, base + mark);
    if (together == Narrow(platform::kCompositeCheck, base) + Narrow(platform::kCompositeCheck, mark)) continue;
    char line[64];
    std::snprintf(line, sizeof line, "    {0x%04X, 0x%04X, %s},\n", static_cast<unsigned>(baseUnit),
                  static_cast<unsigned>(markUnit), Code(together).c_str());
    out << line;
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: code_page_reference TABLE-FILE [STAND-IN-DATA-FILE]\n";
    return 2;
  }
  std::vector<Probe> probes = AllInputs();
  for (Probe& probe : probes) probe.output = Run(probe.kind, probe.input);
  std::ofstream table(argv[1], std::ios::binary);
  table << "# Code page 936, UTF-16 and UTF-8 as the Windows build's platform calls convert them.\n"
           "# Made by code_page_reference; the format is described in code_page_table.h.\n";
  Write(table, probes);
  if (!table.good()) return 1;
  if (argc == 3) {
    std::ofstream data(argv[2], std::ios::binary);
    WriteStandInData(data);
    if (!data.good()) return 1;
  }
  return 0;
}
