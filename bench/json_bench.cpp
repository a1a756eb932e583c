// The JSON object as the download command uses it, beside a native parse of the same text with
// nlohmann/json (Debian's nlohmann-json3-dev):
// - a 1 KB service reply: Parse, then GetMember("meta") and the three GetJson reads;
// - documents of 1, 4 and 16 MB: Parse alone (a fresh engine, the strict check, the engine
//   building the value), and the strict check alone; the fitted complexity shows that Parse
//   stays linear in the text's size.
// What to compare is the ratio of each pair at the same size.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/json_object.h"
#include "json/json_text.h"
#include "values/code_page_conversions.h"

namespace brisel {
namespace {

// The bytes of a UTF-8 literal.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// One record of a document: the kinds of value a service sends, Chinese text included.
std::string Record(std::mt19937& random, int i) {
  static const std::string kTitles[] = {Utf8(u8"文库下载助手"), Utf8(u8"中文文档"), "download \\\"guide\\\"",
                                        Utf8(u8"链接地址\\n第二行"), "data/file.pdf", "\\u4e2d\\u6587"};
  std::string r = "{\"id\":" + std::to_string(i) + ",\"title\":\"" + kTitles[random() % std::size(kTitles)] +
                  "\",\"size\":" + std::to_string(random() % 100000) + "." + std::to_string(random() % 100) +
                  ",\"ok\":" + (random() % 2 ? "true" : "false") +
                  Utf8(u8",\"tags\":[\"a\",\"文\",null,-1.5e3],\"meta\":{\"x\":") +
                  std::to_string(random() % 10) + ",\"url\":\"http:\\/\\/wenku.example\\/doc\\/" + std::to_string(i) +
                  "\"}}";
  return r;
}

// A JSON document of about `size` bytes (UTF-8): an object holding one array of records.
std::string MakeDocument(std::size_t size) {
  std::mt19937 random(8259);
  std::string text = Utf8(u8"{\"meta\":{\"success\":true,\"message\":\"成功\"},\"data\":[");
  for (int i = 0; text.size() < size; ++i) {
    if (i > 0) text += ",";
    text += Record(random, i);
  }
  text += "]}";
  return text;
}

// The service's reply as the download command sees it: about 1 KB.
std::string MakeReply() {
  std::string reply =
      Utf8(u8"{\"meta\":{\"success\":true,\"message\":\"获取成功，请在浏览器中下载\",\"code\":200},"
           u8"\"data\":\"https:\\/\\/wenku.example\\/download\\/2026\\/12\\/文库文档.pdf?token=");
  while (reply.size() < 700) reply += "a1b2c3d4";
  reply += "\",\"extra\":{\"pages\":[";
  for (int i = 0; reply.size() < 1000; ++i) {
    if (i > 0) reply += ",";
    reply += std::to_string(i * 7);
  }
  reply += Utf8(u8"],\"title\":\"中文文档\"}}");
  return reply;
}

Text ToAnsi(const std::string& utf8) { return Utf8ToAnsi(ByteSet(utf8.data(), utf8.size())); }

void DownloadReadsOurs(benchmark::State& state) {
  const Text reply = ToAnsi(MakeReply());
  for (auto _ : state) {
    JsonObject root;
    auto meta = std::make_unique<JsonObject>();
    if (!root.Parse(reply)) state.SkipWithError("reply not parsed");
    meta = root.GetMember("meta");
    const Text success = meta->GetJson("success");
    const Text message = meta->GetJson("message");
    const Text data = root.GetJson("data");
    if (success != "true" || data.IsEmpty() || message.IsEmpty()) state.SkipWithError("wrong reads");
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply.Length());
}
BENCHMARK(DownloadReadsOurs)->Unit(benchmark::kMicrosecond);

void DownloadReadsNlohmann(benchmark::State& state) {
  const std::string reply = MakeReply();
  for (auto _ : state) {
    const nlohmann::json root = nlohmann::json::parse(reply);
    const nlohmann::json meta = root.value("meta", nlohmann::json());
    const std::string success = meta.contains("success") ? meta["success"].dump() : "";
    const std::string message = meta.contains("message") ? meta["message"].dump() : "";
    const std::string data = root.contains("data") ? root["data"].dump() : "";
    if (success != "true" || data.empty() || message.empty()) state.SkipWithError("wrong reads");
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(DownloadReadsNlohmann)->Unit(benchmark::kMicrosecond);

void ParseOurs(benchmark::State& state) {
  const Text document = ToAnsi(MakeDocument(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    JsonObject json;
    if (!json.Parse(document)) state.SkipWithError("document not parsed");
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * document.Length());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ParseOurs)->RangeMultiplier(4)->Range(1 << 20, 16 << 20)->Unit(benchmark::kMillisecond)->Complexity();

void ParseCheckOnly(benchmark::State& state) {
  const std::u16string document = ToUtf16String(ToAnsi(MakeDocument(static_cast<std::size_t>(state.range(0)))));
  std::string literal;
  for (auto _ : state) {
    if (!JsonTextToScriptLiteral(document, literal)) state.SkipWithError("document not accepted");
    benchmark::DoNotOptimize(literal);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ParseCheckOnly)->RangeMultiplier(4)->Range(1 << 20, 16 << 20)->Unit(benchmark::kMillisecond)->Complexity();

void ParseNlohmann(benchmark::State& state) {
  const std::string document = MakeDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json json = nlohmann::json::parse(document);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ParseNlohmann)->RangeMultiplier(4)->Range(1 << 20, 16 << 20)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace brisel

BENCHMARK_MAIN();
