// The download command's work without the window (the request, the reply's conversion, the
// parse, the three reads and the decision) against a local service that answers with a 1 KB
// reply, beside the same job done directly: a libcurl POST of the same body, a native JSON parse
// (Qt's) and the same three reads and decision. The parts of the command are timed on their own
// too, to show where its time goes. A batch of 50 links gives the program's own time per link
// beside the single download's, everything but the pause between two requests.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <atomic>
#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <stop_token>
#include <thread>

#include "app/download_command.h"
#include "app/link_batch.h"
#include "app/program_configuration.h"
#include "bench/loopback_listener.h"
#include "http/web_request.h"
#include "json/json_object.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/text_operations.h"

namespace brisel {

namespace {
std::string serviceBase;  // the local service, once it listens
}  // namespace

// The program configured for the bench's own service.
ProgramConfiguration BenchConfiguration() { return {.serviceBaseUrl = Text(serviceBase.c_str())}; }

namespace {

// The service's reply: a success of 1 KB, UTF-8, as the service sends it.
std::string MakeReply() {
  std::string message = "\xE4\xB8\x8B\xE8\xBD\xBD\xE5\x9C\xB0\xE5\x9D\x80\xE5\xB7\xB2\xE7\x94\x9F\xE6\x88\x90";  // 下载地址已生成
  std::string reply = R"({"meta":{"success":true,"message":")" + message + R"("},"data":"http://127.0.0.1:9/files/)";
  const std::string tail = R"(.pdf"})";
  while (reply.size() + tail.size() < 1024) reply += static_cast<char>('a' + reply.size() % 26);
  return reply + tail;
}

// A local HTTP/1.1 service on a free port of 127.0.0.1 that answers every request with the
// reply, one connection at a time (the bench asks one request at a time).
class LocalService {
 public:
  explicit LocalService(std::string reply) : reply_(std::move(reply)) {
    const LoopbackListener listener = ListenOnLoopback(16);
    listener_ = listener.socket;
    port_ = listener.port;
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalService() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  [[nodiscard]] int Port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      ServeConnection(connection);
      close(connection);
    }
  }

  void ServeConnection(int connection) {
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " +
                                 std::to_string(reply_.size()) + "\r\n\r\n" + reply_;
    std::string pending;
    char buffer[8192];
    for (;;) {
      std::size_t end;
      if (!ReceiveRequestHead(connection, pending, end)) return;
      std::size_t length = 0;
      for (std::size_t at = 0; at < end;) {
        const std::size_t lineEnd = pending.find("\r\n", at);
        std::string line = pending.substr(at, lineEnd - at);
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (line.rfind("content-length:", 0) == 0) length = std::stoul(line.substr(15));
        at = lineEnd + 2;
      }
      while (pending.size() < end + 4 + length) {
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(n));
      }
      pending.erase(0, end + 4 + length);
      if (send(connection, response.data(), response.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(response.size())) {
        return;
      }
    }
  }

  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

const Text kLink = "https://wenku.baidu.com/view/abc123.html";

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The reference's request: one libcurl POST of the same body with the same header line, on a
// connection of its own as the command's request has.
std::string CurlPost(const std::string& url, const std::string& body) {
  std::string reply;
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

// The reference's reading: a native parse, the same three reads, the same decision.
bool NativeDecision(const std::string& reply, QString& opened) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(reply.data(), static_cast<qsizetype>(reply.size())));
  if (document.isNull()) return false;
  const QJsonObject meta = document.object().value(QStringLiteral("meta")).toObject();
  const QJsonValue success = meta.value(QStringLiteral("success"));
  const QJsonValue data = document.object().value(QStringLiteral("data"));
  const QJsonValue message = meta.value(QStringLiteral("message"));
  if (!(success.isBool() && success.toBool())) {
    opened = message.toString();
    return false;
  }
  const QUrl url(data.toString(), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
      url.host().isEmpty()) {
    return false;
  }
  opened = url.toString();
  return true;
}

void DownloadCommandWork(benchmark::State& state) {
  for (auto _ : state) {
    DownloadRun run;
    const Text reply = DownloadRun::Ask(BenchConfiguration(), kLink);
    DownloadOutcome outcome = run.Read(reply);
    if (outcome.kind != DownloadOutcome::kOpenAddress) state.SkipWithError("the command did not open the address");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(DownloadCommandWork)->Unit(benchmark::kMillisecond);

void CurlPostNativeJson(benchmark::State& state) {
  const std::string url = serviceBase + "/downLoad";
  const std::string body = std::string(DownloadRun::RequestBody(kLink).View());
  for (auto _ : state) {
    QString opened;
    if (!NativeDecision(CurlPost(url, body), opened)) state.SkipWithError("the reference did not decide to open");
    benchmark::DoNotOptimize(opened);
  }
}
BENCHMARK(CurlPostNativeJson)->Unit(benchmark::kMillisecond);

// A pasted list of 50 links, one a line, made one line and read for its addresses as the window
// does, then sent link by link through the batch, without the pause: the time per link is the
// program's own, to hold beside DownloadCommandWork.
void BatchOfFiftyLinks(benchmark::State& state) {
  std::u16string pasted;
  for (int32_t i = 1; i <= kMaxBatchLinks; ++i) {
    const std::string line = "https://wenku.baidu.com/view/abc" + std::to_string(i) + ".html\r\n";
    pasted.append(line.begin(), line.end());
  }
  const LinkBatch::RunLink runLink = [](const Text& link, std::stop_token) {
    DownloadRun run;
    const DownloadOutcome outcome = run.Read(DownloadRun::Ask(BenchConfiguration(), link));
    return outcome.kind == DownloadOutcome::kOpenAddress ? LinkOutcome{LinkOutcome::kOpened, Text()}
                                                         : LinkOutcome{LinkOutcome::kFailed, outcome.text};
  };
  const auto noPause = [](std::chrono::milliseconds, std::stop_token) { return PauseEnd::kElapsed; };
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    LinkBatch batch(ExtractAddresses(FromUtf16String(JoinPastedLines(pasted))));
    const BatchResult result = batch.Run({.runLink = runLink, .pause = noPause});
    if (result.opened != kMaxBatchLinks) state.SkipWithError("the batch did not open every link");
    benchmark::DoNotOptimize(BatchSummaryText(result));
  }
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  state.counters["ms_per_link"] = elapsed.count() / static_cast<double>(state.iterations() * kMaxBatchLinks);
}
BENCHMARK(BatchOfFiftyLinks)->Unit(benchmark::kMillisecond);

// Where the command's time goes.

void PartEngineWithPrelude(benchmark::State& state) {  // two per run: the object made, and its Parse
  for (auto _ : state) {
    JsonObject object;
    benchmark::DoNotOptimize(&object);
  }
}
BENCHMARK(PartEngineWithPrelude)->Unit(benchmark::kMillisecond);

void PartRequest(benchmark::State& state) {
  DownloadRun run;
  for (auto _ : state) benchmark::DoNotOptimize(DownloadRun::Ask(BenchConfiguration(), kLink));
}
BENCHMARK(PartRequest)->Unit(benchmark::kMillisecond);

void PartReplyConversion(benchmark::State& state) {
  const Text reply(MakeReply());
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToAnsi(ToByteSet(reply)));
}
BENCHMARK(PartReplyConversion)->Unit(benchmark::kMicrosecond);

void PartReadWithItsEngines(benchmark::State& state) {  // the run's object made, then the reading
  const Text reply(MakeReply());
  for (auto _ : state) {
    DownloadRun run;
    benchmark::DoNotOptimize(run.Read(reply));
  }
}
BENCHMARK(PartReadWithItsEngines)->Unit(benchmark::kMillisecond);

void PartParseAndReadsOnly(benchmark::State& state) {  // the engine made by Parse included
  const Text replyText = Utf8ToAnsi(ToByteSet(Text(MakeReply())));
  JsonObject root;
  for (auto _ : state) {
    root.Parse(replyText);
    benchmark::DoNotOptimize(root.GetJson("meta.success"));
    benchmark::DoNotOptimize(root.GetJson("data"));
    benchmark::DoNotOptimize(root.GetJson("meta.message"));
  }
}
BENCHMARK(PartParseAndReadsOnly)->Unit(benchmark::kMillisecond);

void ReferenceCurlPostOnly(benchmark::State& state) {
  const std::string url = serviceBase + "/downLoad";
  const std::string body = std::string(DownloadRun::RequestBody(kLink).View());
  for (auto _ : state) benchmark::DoNotOptimize(CurlPost(url, body));
}
BENCHMARK(ReferenceCurlPostOnly)->Unit(benchmark::kMillisecond);

void ReferenceNativeJsonOnly(benchmark::State& state) {
  const std::string reply = MakeReply();
  for (auto _ : state) {
    QString opened;
    benchmark::DoNotOptimize(NativeDecision(reply, opened));
  }
}
BENCHMARK(ReferenceNativeJsonOnly)->Unit(benchmark::kMicrosecond);

// A memory figure of the process in bytes: "VmHWM:" (peak resident) or "VmRSS:" (resident now).
std::size_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return static_cast<std::size_t>(std::atoll(line.c_str() + std::strlen(field))) * 1024;
  }
  return 0;
}

// Replies of 1 MB, the most the command reads, in the shapes that cost a reader most.
std::string ShapeAtCap(int shape) {
  constexpr std::size_t kCap = 1024 * 1024;
  const auto fill = [&](std::string prefix, const std::string& unit, const std::string& suffix) {
    while (prefix.size() + unit.size() + suffix.size() <= kCap) prefix += unit;
    prefix.append(kCap - prefix.size() - suffix.size(), ' ');
    return prefix + suffix;
  };
  const std::string refusal = R"({"meta":{"success":false,"message":"shape"},"data":null,"x":)";
  switch (shape) {
    case 0: return fill(refusal + "[[]", ",[]", "]}");
    case 1: return fill(refusal + "[{}", ",{}", "]}");
    case 2: return fill(R"({"meta":{"message":"inside","x":[[])", ",[]", R"(],"success":false}})");
    case 3: return fill(R"({"meta":{"success":false,"message":"wide"},"a0":0)", R"(,"a":0)", "}");
    case 4: return fill(R"({"meta":{"success":false,"message":"deep"},"x":)", "[", "}");
    default: return fill(R"({"meta":{"success":false,"message":")", "m", R"("}})");
  }
}
const char* const kShapeNames[] = {"empty arrays", "empty objects", "empty arrays in meta", "members", "nesting",
                                   "a message"};

// The peak memory that reading one reply takes above what the process held before, measured in a
// child process of its own so that what earlier readings left to the allocator hides nothing.
double PeakBytesAboveInChild(const Text& reply) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = static_cast<double>(StatusBytes("VmRSS:"));
    {
      DownloadRun run;
      benchmark::DoNotOptimize(run.Read(reply));
    }
    const double above = static_cast<double>(StatusBytes("VmHWM:")) - before;
    (void)!write(fds[1], &above, sizeof above);
    _exit(0);
  }
  close(fds[1]);
  double above = -1;
  if (child < 0 || read(fds[0], &above, sizeof above) != sizeof above) above = -1;
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return above;
}

// From the reply's arrival to the answer (the reading, the decision and the cut of the message),
// and the peak memory that it takes.
void ReadAtTheCap(benchmark::State& state) {
  const Text reply(ShapeAtCap(static_cast<int>(state.range(0))));
  state.SetLabel(kShapeNames[state.range(0)]);
  for (auto _ : state) {
    DownloadRun run;
    benchmark::DoNotOptimize(run.Read(reply));
  }
  state.counters["peak_MB_above"] = PeakBytesAboveInChild(reply) / (1024.0 * 1024.0);
}
BENCHMARK(ReadAtTheCap)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);


// A gzip bomb: 273 bytes that two rounds of gunzip make 64 MB of "0".
const char* const kGzipBombHex =
    "1f8b0800559d1e6b02ffeddcaf4a437114c0f1ab5e4114e60cae08f3fa162bc33fc1b460d8f2581386d1ec4496f60c8b"
    "0b0b8b82d5e61ba8cd2a98869894eb761fe3773e9f74f28987c3f778b29375a7cde166f9f57c9fad8c8ad9df6763be9b"
    "01000000891bbd3f6c6dac87a27cbdbcea01000000a91becd7f2ea28f0db3f3ab70e00000048deb8ddaa571f02cbbb9b"
    "dc3a0000002079873f1f67d52de0a57c3ce8da0700000024ef4d300000000042110c000000805804030000002016c100"
    "0000000846300000000062110c000000805804030000002016c1000000000846300000000062110c000000805866ed56"
    "b17e0ca87f97b7a717db19000000913ced754e16d7ab21ff077a717187e3fe0000";

// One answer that a hostile service sends without end or with a large decoding, on a connection of
// its own: 0 header lines without end, 1 a gzip bomb under "Transfer-Encoding: gzip, gzip,
// chunked", 2 a body without end.
void ServeHostile(int listener, int shape) {
  const int connection = accept(listener, nullptr, nullptr);
  if (connection < 0) return;
  char buffer[8192];
  (void)!recv(connection, buffer, sizeof buffer, 0);
  const auto put = [&](const std::string& bytes) {
    return send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  };
  if (shape == 1) {
    std::string bomb;
    for (const char* at = kGzipBombHex; at[0] != 0 && at[1] != 0; at += 2) {
      bomb += static_cast<char>(std::stoi(std::string(at, 2), nullptr, 16));
    }
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", bomb.size());
    (void)put("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
              std::string(size) + bomb + "\r\n0\r\n\r\n");
  } else {
    bool ok = put(shape == 0 ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n");
    const std::string piece = shape == 0 ? std::string(64 * 1024 / 16, 'x').insert(0, "X-Line: ") + "\r\n"
                                         : std::string(64 * 1024, '0');
    while (ok) ok = put(piece);
  }
  close(connection);
}
const char* const kHostileNames[] = {"header lines without end", "gzip bomb under a transfer coding",
                                     "a body without end"};

// The peak memory of one download against a hostile service, cancelled after two seconds as the
// deadline or a closed window would, measured in a child process of its own. The download ends in
// failure whatever the shape: the head is refused past 64 KB, the coding is not undone (the reply
// is the bomb's bytes up to their first zero byte, not JSON), the body is not read past 1 MB.
void HostileServicePeakMemory(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  state.SetLabel(kHostileNames[shape]);
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) break;
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const LoopbackListener listener = ListenOnLoopback(4);
      std::thread service([&] { ServeHostile(listener.socket, shape); });
      std::ofstream("/proc/self/clear_refs") << "5";
      const double before = static_cast<double>(StatusBytes("VmRSS:"));
      std::stop_source stop;
      std::thread deadline([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        stop.request_stop();
      });
      const ProgramConfiguration configuration{.serviceBaseUrl = Text(("http://127.0.0.1:" + std::to_string(listener.port)).c_str())};
      const Text reply = DownloadRun::Ask(configuration, kLink, stop.get_token());
      const double above = static_cast<double>(StatusBytes("VmHWM:")) - before;
      double result[2] = {above, static_cast<double>(reply.View().size())};
      (void)!write(fds[1], result, sizeof result);
      _exit(0);  // the service's thread may still be sending
    }
    close(fds[1]);
    double result[2] = {-1, 0};
    if (child < 0 || read(fds[0], result, sizeof result) != sizeof result) result[0] = -1;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    state.counters["peak_MB_above"] = result[0] / (1024.0 * 1024.0);
    state.counters["reply_bytes"] = result[1];  // what the request gave: never more than the cap
  }
}
BENCHMARK(HostileServicePeakMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace brisel

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the request lets window messages through
  curl_global_init(CURL_GLOBAL_DEFAULT);
  brisel::LocalService service(brisel::MakeReply());
  brisel::serviceBase = "http://127.0.0.1:" + std::to_string(service.Port());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
