// The text operations and the code-page conversions on 1 MB and 64 MB of mixed GBK and ASCII
// text, each beside a reference that does the same job on the same input: memmem or
// std::string_view for the searches, a plain copy loop for the replacements, iconv for the
// conversions. What to compare is the ratio of each pair at the same size.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <string.h>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "http/cookies.h"
#include "tests/support/gbk.h"
#include "values/code_page_conversions.h"
#include "values/text_operations.h"

namespace brisel {
namespace {

// Planted once, at the start and at the end; the words of the text never make it by chance.
const std::string kNeedle(Gbk(u8"网页版下载失败").View());

// A reply-like text: Chinese words, ASCII words, blanks, commas and line ends, the needle once
// at each end, and blanks (plain and full-width) around it all for the trim.
std::string MakeMixedText(std::size_t size) {
  static const Text kWords[] = {Gbk(u8"下载"), Gbk(u8"文件"), Gbk(u8"文库"), Gbk(u8"助手"), Gbk(u8"中文"),
                                 Gbk(u8"网页"), Gbk(u8"链接"), Gbk(u8"地址"), Gbk(u8"，"), Gbk(u8"。"),
                                 "Content-Type", "text/html", "charset=gbk", "abc", "x=1", "\\", "\xA1\xA1"};
  static const char* const kSeparators[] = {" ", " ", ",", "\r\n", ""};
  std::mt19937 random(936);
  std::string text = "  \xA1\xA1";
  text += kNeedle;
  while (text.size() < size) {
    text += kWords[random() % std::size(kWords)].View();
    text += kSeparators[random() % std::size(kSeparators)];
  }
  text.resize(size - kNeedle.size() - 5);
  if (static_cast<unsigned char>(text.back()) >= 0x80) text.back() = 'z';  // no lead byte cut off
  text += kNeedle;
  text += "\xA1\xA1  ";
  return text;
}

struct Inputs {
  Text text;
  std::string bytes;
  ByteSet utf16;  // the text as UTF-16LE, no terminator
  ByteSet utf8;
};

std::string IconvAll(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 2 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

const Inputs& InputsOfSize(std::size_t size) {
  static std::map<std::size_t, Inputs> made;
  auto [it, fresh] = made.try_emplace(size);
  if (fresh) {
    it->second.bytes = MakeMixedText(size);
    it->second.text = Text(it->second.bytes);
    it->second.utf16 = AnsiToUtf16(it->second.text, true);
    const std::string utf8 = IconvAll("UTF-8", "CP936", it->second.bytes);
    it->second.utf8 = ByteSet(utf8.data(), utf8.size());
  }
  return it->second;
}

void Measure(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// --- searches --------------------------------------------------------------------------------

void FindTextOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  // From past the needle planted at the start: the whole text is searched.
  for (auto _ : state) benchmark::DoNotOptimize(FindText(in.text, kNeedle.c_str(), 20));
  Measure(state, in.bytes.size());
}
void FindTextMemmem(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmem(in.bytes.data() + 19, in.bytes.size() - 19, kNeedle.data(), kNeedle.size()));
  }
  Measure(state, in.bytes.size());
}

void FindTextReverseOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  const int32_t before = in.text.Length() - 4;  // the planted needle at the end is out of range
  for (auto _ : state) benchmark::DoNotOptimize(FindTextReverse(in.text, kNeedle.c_str(), before));
  Measure(state, in.bytes.size());
}
void FindTextReverseRfind(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  const std::string_view view(in.bytes.data(), in.bytes.size() - 5);
  for (auto _ : state) benchmark::DoNotOptimize(view.rfind(kNeedle));
  Measure(state, in.bytes.size());
}

// A repetitive text and needle, the worst case for checking candidates in place: every offset
// is an occurrence and the reverse search visits them all. No reference does that job in
// linear time; the fitted complexity that Google Benchmark prints is the check (O(N)).
void FindTextReverseRepetitive(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const Text text(std::string(size, 'a'));
  const Text needle(std::string(1000, 'a'));
  for (auto _ : state) benchmark::DoNotOptimize(FindTextReverse(text, needle));
  Measure(state, size);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(FindTextReverseRepetitive)
    ->RangeMultiplier(4)
    ->Range(1 << 20, 64 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// --- replacing, splitting, trimming, upper-casing ----------------------------------------------

// The words that the replacements swap.
const std::string kDownload(Gbk(u8"下载").View());
const std::string kUpload(Gbk(u8"上传").View());

void ReplaceSubtextOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReplaceSubtext(in.text, kDownload.c_str(), kUpload.c_str(), 1, std::nullopt, true));
  }
  Measure(state, in.bytes.size());
}
void ReplaceSubtextCopyLoop(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  const std::string_view find = kDownload, with = kUpload;
  for (auto _ : state) {
    const std::string_view s = in.bytes;
    std::string out;
    out.reserve(s.size());
    std::size_t copied = 0;
    for (std::size_t p = s.find(find); p != std::string_view::npos; p = s.find(find, copied)) {
      out.append(s, copied, p - copied).append(with);
      copied = p + find.size();
    }
    out.append(s, copied);
    benchmark::DoNotOptimize(out.data());
  }
  Measure(state, in.bytes.size());
}

void SplitTextOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SplitText(in.text, "\r\n"));
  Measure(state, in.bytes.size());
}
void SplitTextCopyLoop(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const std::string_view s = in.bytes;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t p = s.find("\r\n"); p != std::string_view::npos; p = s.find("\r\n", start)) {
      pieces.emplace_back(s.substr(start, p - start));
      start = p + 2;
    }
    if (start < s.size()) pieces.emplace_back(s.substr(start));
    benchmark::DoNotOptimize(pieces.data());
  }
  Measure(state, in.bytes.size());
}

// The plain loop copies every byte, which is the whole of what trimming does to a long text.
void CopyLoop(const std::string& s, std::string& out) {
  out.resize(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = s[i];
}

void TrimBothOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(TrimBoth(in.text));
  Measure(state, in.bytes.size());
}
void TrimBothCopyLoop(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string out;
    CopyLoop(in.bytes, out);
    benchmark::DoNotOptimize(out.data());
  }
  Measure(state, in.bytes.size());
}

void ToUpperOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ToUpper(in.text));
  Measure(state, in.bytes.size());
}
void ToUpperCopyLoop(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string out(in.bytes.size(), '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
      const char c = in.bytes[i];
      out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    benchmark::DoNotOptimize(out.data());
  }
  Measure(state, in.bytes.size());
}

// --- conversions -------------------------------------------------------------------------------

void AnsiToUtf16Ours(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(AnsiToUtf16(in.text));
  Measure(state, in.bytes.size());
}
void AnsiToUtf16Iconv(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IconvAll("UTF-16LE", "CP936", in.bytes));
  Measure(state, in.bytes.size());
}

void Utf16ToAnsiOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Utf16ToAnsi(in.utf16));
  Measure(state, in.bytes.size());
}
void Utf16ToAnsiIconv(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IconvAll("CP936", "UTF-16LE", in.utf16.View()));
  Measure(state, in.bytes.size());
}

void Utf8ToAnsiOurs(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToAnsi(in.utf8));
  Measure(state, in.bytes.size());
}
void Utf8ToAnsiIconv(benchmark::State& state) {
  const Inputs& in = InputsOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IconvAll("CP936", "UTF-8", in.utf8.View()));
  Measure(state, in.bytes.size());
}

#define BRISEL_PAIR(ours, reference)                                                              \
  BENCHMARK(ours)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();     \
  BENCHMARK(reference)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond)->UseRealTime()

BRISEL_PAIR(FindTextOurs, FindTextMemmem);
BRISEL_PAIR(FindTextReverseOurs, FindTextReverseRfind);
BRISEL_PAIR(ReplaceSubtextOurs, ReplaceSubtextCopyLoop);
BRISEL_PAIR(SplitTextOurs, SplitTextCopyLoop);
BRISEL_PAIR(TrimBothOurs, TrimBothCopyLoop);
BRISEL_PAIR(ToUpperOurs, ToUpperCopyLoop);
BRISEL_PAIR(AnsiToUtf16Ours, AnsiToUtf16Iconv);
BRISEL_PAIR(Utf16ToAnsiOurs, Utf16ToAnsiIconv);
BRISEL_PAIR(Utf8ToAnsiOurs, Utf8ToAnsiIconv);

// The Set-Cookie pairs of a response header block of `range(0)` bytes made of nothing else (a
// server with no header limit can send that): the fitted complexity stays O(N).
void CollectSetCookiesOurs(benchmark::State& state) {
  std::string block = "HTTP/1.1 200 OK\r\n";
  for (int n = 0; block.size() < static_cast<std::size_t>(state.range(0)); ++n) {
    block += "Set-Cookie: session" + std::to_string(n) + "=0123456789abcdef; Path=/; HttpOnly\r\n";
  }
  const Text headerBlock(block);
  for (auto _ : state) {
    Text cookies;
    CollectSetCookies(headerBlock, cookies);
    benchmark::DoNotOptimize(cookies);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(CollectSetCookiesOurs)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace brisel

BENCHMARK_MAIN();
