// The web request routine on the Linux build (the libcurl stand-in beneath it) beside curl, on
// the same replies from the same local server in the same run:
//   - a 256 MB reply: WebRequest with responseBytes asked for, against the curl program writing
//     to /dev/null and to a file in /dev/shm (memory, as the routine keeps the reply) and against
//     libcurl in process appending to memory; throughput and the peak memory (VmHWM) that each
//     adds, as a multiple of the body;
//   - a 1 KB reply, many times: the cost of one small request, against libcurl doing the same
//     request (a fresh handle and connection each time, as WebRequest makes).
// A plain timed program: bench/http_bench [megabytes] [small requests]
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_listener.h"
#include "http/web_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// A server on 127.0.0.1 that answers "GET /bytes/<n>" with n bytes of a repeating pattern,
// keeping the connection open for more requests.
class PatternServer {
 public:
  PatternServer() {
    const brisel::LoopbackListener listener = brisel::ListenOnLoopback(64);
    listener_ = listener.socket;
    port_ = listener.port;
    for (std::size_t i = 0; i < pattern_.size(); ++i) pattern_[i] = static_cast<char>('a' + i % 26);
    std::thread([this] { Accept(); }).detach();
  }
  [[nodiscard]] std::string Url(std::size_t bytes) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/bytes/" + std::to_string(bytes);
  }

 private:
  void Accept() {
    for (;;) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::thread([this, connection] { Serve(connection); }).detach();
    }
  }
  void Serve(int connection) {
    std::string pending;
    for (;;) {
      std::size_t end;
      if (!brisel::ReceiveRequestHead(connection, pending, end)) {
        close(connection);
        return;
      }
      const std::size_t slash = pending.find("/bytes/");
      const std::size_t size = slash == std::string::npos ? 0 : std::strtoull(pending.c_str() + slash + 7, nullptr, 10);
      pending.erase(0, end + 4);
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
                               "\r\nContent-Type: application/octet-stream\r\n\r\n";
      if (!SendAll(connection, head.data(), head.size())) return;
      for (std::size_t sent = 0; sent < size;) {
        const std::size_t piece = std::min(pattern_.size(), size - sent);
        if (!SendAll(connection, pattern_.data(), piece)) return;
        sent += piece;
      }
    }
  }
  static bool SendAll(int connection, const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = send(connection, data, size, MSG_NOSIGNAL);
      if (n <= 0) {
        close(connection);
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::vector<char> pattern_ = std::vector<char>(1 << 20);
};

// A memory figure of the process in bytes: "VmHWM:" (peak resident) or "VmRSS:" (resident now).
std::size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + field.size(), nullptr, 10) * 1024;
  }
  return 0;
}
std::size_t PeakMemory() { return StatusBytes("VmHWM:"); }
std::size_t CurrentMemory() { return StatusBytes("VmRSS:"); }
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl in process: one easy handle, one transfer, the body appended to memory (or dropped).
bool CurlFetch(const std::string& url, std::string* body) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, body != nullptr ? &AppendToString : &Discard);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
  const CURLcode result = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return result == CURLE_OK;
}

struct Measure {
  double seconds = 0;
  std::size_t peakAdded = 0;
};

template <class Run>
Measure Measured(Run run) {
  const std::size_t base = CurrentMemory();
  ResetPeakMemory();
  const auto start = Clock::now();
  run();
  Measure m;
  m.seconds = Seconds(start);
  const std::size_t peak = PeakMemory();
  m.peakAdded = peak > base ? peak - base : 0;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
  const int smallRequests = argc > 2 ? std::atoi(argv[2]) : 500;
  const std::size_t size = megabytes << 20;
  // The routine lets window messages through; without a display the window system draws offscreen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  PatternServer server;
  const std::string url = server.Url(size);

  std::printf("large reply: %zu MB from 127.0.0.1\n", megabytes);
  const std::string command = "curl -s -o /dev/null " + url;
  const Measure curlProgram = Measured([&] {
    if (std::system(command.c_str()) != 0) std::printf("  curl program failed\n");
  });
  const std::string toMemoryFile = "curl -s -o /dev/shm/brisel-http-bench " + url;
  const Measure curlFile = Measured([&] {
    if (std::system(toMemoryFile.c_str()) != 0) std::printf("  curl program failed\n");
  });
  std::remove("/dev/shm/brisel-http-bench");
  std::string curlBody;
  const Measure curlMemory = Measured([&] {
    if (!CurlFetch(url, &curlBody)) std::printf("  libcurl failed\n");
  });
  std::string().swap(curlBody);
  brisel::ByteSet bytes;
  brisel::Text status;
  brisel::Text reply;
  const Measure ours = Measured([&] {
    reply = brisel::WebRequest(brisel::Text(url), {.statusText = &status, .responseBytes = &bytes});
  });
  if (static_cast<std::size_t>(bytes.Length()) != size || static_cast<std::size_t>(reply.Length()) != size) {
    std::printf("  WebRequest failed: %s, %d bytes\n", status.Data(), bytes.Length());
    return 1;
  }
  const double mb = static_cast<double>(megabytes);
  std::printf("  %-34s %8.1f MB/s\n", "curl program to /dev/null", mb / curlProgram.seconds);
  std::printf("  %-34s %8.1f MB/s\n", "curl program to a file in /dev/shm", mb / curlFile.seconds);
  std::printf("  %-34s %8.1f MB/s  peak +%.2fx body\n", "libcurl in process, into memory", mb / curlMemory.seconds,
              static_cast<double>(curlMemory.peakAdded) / static_cast<double>(size));
  std::printf("  %-34s %8.1f MB/s  peak +%.2fx body (reply text and responseBytes)\n", "WebRequest",
              mb / ours.seconds, static_cast<double>(ours.peakAdded) / static_cast<double>(size));
  std::printf("  WebRequest / curl: %.2f to /dev/null, %.2f to /dev/shm, %.2f libcurl into memory\n",
              curlProgram.seconds / ours.seconds, curlFile.seconds / ours.seconds, curlMemory.seconds / ours.seconds);
  bytes = brisel::ByteSet();
  reply = brisel::Text();

  const std::string smallUrl = server.Url(1024);
  std::printf("small reply: 1 KB, %d requests each\n", smallRequests);
  const auto curlStart = Clock::now();
  for (int i = 0; i < smallRequests; ++i) CurlFetch(smallUrl, nullptr);
  const double curlEach = Seconds(curlStart) / smallRequests;
  const auto oursStart = Clock::now();
  for (int i = 0; i < smallRequests; ++i) {
    if (brisel::WebRequest(brisel::Text(smallUrl)).Length() != 1024) {
      std::printf("  WebRequest failed\n");
      return 1;
    }
  }
  const double oursEach = Seconds(oursStart) / smallRequests;
  std::printf("  %-34s %8.1f us per request\n", "libcurl, fresh handle each", curlEach * 1e6);
  std::printf("  %-34s %8.1f us per request  (%.2fx)\n", "WebRequest", oursEach * 1e6, oursEach / curlEach);
  return 0;
}
