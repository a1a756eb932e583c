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
#include <cstring>
#include <fstream>
#include <string>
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
