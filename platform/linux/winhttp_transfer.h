#pragma once
// The transfers of the WinHTTP stand-in on libcurl: one curl transfer per request of a redirect
// chain, driven through the request's multi handle step by step. libcurl only moves bytes:
// redirects, WinHTTP's own cookies and the time-outs of each stage are done here. The body is
// handed out as it arrives; at most a bounded amount is held (the transfer is paused while the
// reader is behind).
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/winhttp_response.h"
#include "platform/ownership.h"

namespace brisel::platform::winhttp {

struct Request;

using UniqueEasy = UniqueHandle<CURL*, &curl_easy_cleanup>;
using UniqueMulti = UniqueHandle<CURLM*, &curl_multi_cleanup>;
using UniqueHeaderList = UniqueHandle<curl_slist*, &curl_slist_free_all>;

// The chunked transfer coding taken off a body that libcurl hands over as it came: libcurl
// decodes no transfer coding here (it would decode "gzip" too, which WinHTTP passes on as it
// is), and frames the message by its chunks all the same.
class ChunkDecoder {
 public:
  // Appends the data bytes of `raw` to `out`; the framing is dropped.
  void Feed(std::string_view raw, std::string& out);

 private:
  enum class State { kSize, kExtension, kData, kDataEnd, kTrailer, kDone };
  State state_ = State::kSize;
  std::size_t remaining_ = 0;
  bool lineEmpty_ = true;  // in the trailer: nothing but the line end yet on this line
};

// One curl transfer: one request and its response.
struct Transfer {
  using Clock = std::chrono::steady_clock;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // The easy handle leaves the multi handle before either goes, and the header list outlives it.
  ~Transfer() {
    if (multi != nullptr && easy) curl_multi_remove_handle(multi, easy.Get());
    easy.Reset();
  }

  CURLM* multi = nullptr;  // the request's
  UniqueHeaderList headerList;
  UniqueEasy easy;
  std::string url;

  // Request body, read by curl through the read callback.
  const uint8_t* body = nullptr;
  std::size_t bodyLength = 0;
  std::size_t bodySent = 0;
  bool connected = false;  // curl is about to send the request (the connection stands)

  // Response.
  std::size_t maxHeaderBytes = kMaxHeaderBytes;
  ResponseHead head;
  bool headerOverflow = false;
  bool discardBody = false;  // a redirect's body is read and thrown away
  std::size_t discarded = 0;
  bool drainOverflow = false;  // more of it than WinHTTP drains
  std::optional<bool> chunked;  // the body's framing, known with its first bytes
  ChunkDecoder chunks;
  std::string held;            // body bytes received and not yet read
  std::size_t heldStart = 0;
  bool paused = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  Clock::time_point lastProgress = Clock::now();

  [[nodiscard]] std::size_t HeldCount() const { return held.size() - heldStart; }
};

// libcurl set up for the process; WinHttpCheckPlatform.
[[nodiscard]] bool TransportReady();

// Each of these four sets the thread's last error when it fails (kErrorTimeout for a stage that
// saw nothing move for its time-out, kErrorOperationCancelled for a closed request, the
// certificate errors for a refused server).

// WinHttpSendRequest's work: the request to its connection's host with this body (the caller
// keeps it). True once the connection stands and the body is handed over.
bool SendRequest(Request& request, const void* body, std::size_t bodyLength);
// WinHttpReceiveResponse's: waits for the response head, following redirects.
bool ReceiveResponse(Request& request);
// WinHttpQueryDataAvailable's: waits until body bytes are held or the body has ended.
bool WaitForBody(Request& request, uint32_t& bytesAvailable);
// WinHttpReadData's: hands out up to `size` held bytes, waiting for some first.
bool ReadBody(Request& request, void* buffer, uint32_t size, uint32_t& bytesRead);

}  // namespace brisel::platform::winhttp
