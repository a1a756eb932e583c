#include "platform/linux/winhttp_transfer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/linux/utf8.h"
#include "platform/linux/winhttp_objects.h"
#include "platform/linux/winhttp_url.h"

namespace brisel::platform::winhttp {

namespace {

using Clock = Transfer::Clock;

// Redirects followed before the request fails, as WinHTTP's default.
constexpr int kMaxRedirects = 10;
// Received body bytes held before the transfer is paused until the reader catches up.
constexpr std::size_t kHeldBodyLimit = 512 * 1024;
// The most of a redirect's body read and dropped before the request fails, as WinHTTP's default
// (WINHTTP_OPTION_MAX_RESPONSE_DRAIN_SIZE).
constexpr std::size_t kMaxDrainBytes = 1024 * 1024;

// Whether libcurl frames the body by chunks: a Transfer-Encoding line names "chunked".
bool IsChunked(const ResponseHead& head) {
  for (const std::string& line : head.Lines()) {
    const std::optional<std::string_view> value = HeaderLineValue(line, "Transfer-Encoding");
    if (!value) continue;
    std::string lower(*value);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.find("chunked") != std::string::npos) return true;
  }
  return false;
}

// WinHTTP's error for a transfer that ended without reaching what its caller waited for.
uint32_t TransferError(const Transfer& t) {
  constexpr uint32_t kErrorCannotConnect = 12029;       // ERROR_WINHTTP_CANNOT_CONNECT
  constexpr uint32_t kErrorConnectionError = 12030;     // ERROR_WINHTTP_CONNECTION_ERROR
  constexpr uint32_t kErrorNameNotResolved = 12007;     // ERROR_WINHTTP_NAME_NOT_RESOLVED
  if (t.headerOverflow) return kErrorHeaderSizeOverflow;
  if (t.drainOverflow) return kErrorResponseDrainOverflow;
  switch (t.result) {
    case CURLE_OPERATION_TIMEDOUT:
      return kErrorTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return kErrorCannotConnect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return kErrorSecureFailure;
    case CURLE_SSL_CONNECT_ERROR:
      return kErrorSecureChannelError;
    default:
      return kErrorConnectionError;
  }
}

// ---- curl callbacks -----------------------------------------------------------------------

size_t OnRead(char* buffer, size_t size, size_t count, void* context) {
  auto* t = static_cast<Transfer*>(context);
  const std::size_t n = std::min(size * count, t->bodyLength - t->bodySent);
  if (n > 0) std::memcpy(buffer, t->body + t->bodySent, n);
  t->bodySent += n;
  t->lastProgress = Clock::now();
  return n;
}

int OnPrerequest(void* context, char*, char*, int, int) {
  static_cast<Transfer*>(context)->connected = true;
  return CURL_PREREQFUNC_OK;
}

size_t OnHeader(char* data, size_t size, size_t count, void* context) {
  auto* t = static_cast<Transfer*>(context);
  const std::size_t n = size * count;
  t->lastProgress = Clock::now();
  if (t->head.AddLine(std::string_view(data, n), t->maxHeaderBytes) == ResponseHead::Progress::kTooLarge) {
    t->headerOverflow = true;
    return 0;  // ends the transfer
  }
  return n;
}

size_t OnWrite(char* data, size_t size, size_t count, void* context) {
  auto* t = static_cast<Transfer*>(context);
  const std::size_t n = size * count;
  t->lastProgress = Clock::now();
  if (t->discardBody) {
    t->discarded += n;
    if (t->discarded <= kMaxDrainBytes) return n;
    t->drainOverflow = true;
    return 0;  // ends the transfer
  }
  if (t->HeldCount() >= kHeldBodyLimit) {
    t->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (!t->chunked) t->chunked = IsChunked(t->head);
  if (*t->chunked) {
    t->chunks.Feed(std::string_view(data, n), t->held);
  } else {
    t->held.append(data, n);
  }
  return n;
}

// ---- building and driving a transfer --------------------------------------------------------

// The request's header lines as libcurl takes them. libcurl would put a Host line of its own (or
// the caller's) first, and add lines of its own after the caller's: its own lines are switched
// off ("Name:" with no value removes one), and the request's lines go as one entry, joined by
// CR LF, which libcurl sends as it is. Null when a line holds a line break or memory runs out.
UniqueHeaderList CurlHeaderList(const std::vector<std::string>& lines) {
  std::vector<std::string> entries;
  for (const char* own : {"Host", "Accept", "Expect", "Content-Type", "Content-Length", "Transfer-Encoding"}) {
    entries.push_back(std::string(own) + ":");
  }
  std::string joined;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) return UniqueHeaderList();
    if (!joined.empty()) joined += "\r\n";
    joined += line;
  }
  entries.push_back(joined);
  curl_slist* list = nullptr;
  for (const std::string& entry : entries) {
    curl_slist* grown = curl_slist_append(list, entry.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(list);
      return UniqueHeaderList();
    }
    list = grown;
  }
  return UniqueHeaderList(list);
}

void SetOptions(CURL* e, Transfer& t, const Request& r, bool secure) {
  const Session& session = *r.connection->session;
  const std::string verb = Utf16ToUtf8(r.currentVerb);
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList.Get());
  if (verb == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.bodyLength));
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &OnRead);
    curl_easy_setopt(e, CURLOPT_READDATA, &t);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &OnPrerequest);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, session.connectMs)));
  // Without the ignore flags the server is verified against the system's CA store (libcurl's
  // default bundle); pins are checked by libcurl in the handshake, before anything is sent.
  const bool ignoreCertificates = (r.securityFlags & (kIgnoreUnknownCa | kIgnoreCertCnInvalid)) != 0;
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, ignoreCertificates ? 0L : 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, ignoreCertificates ? 0L : 2L);
  if (!r.keyPins.empty()) curl_easy_setopt(e, CURLOPT_PINNEDPUBLICKEY, r.keyPins.c_str());
  // WinHTTP takes off no transfer coding but chunked, and no content coding unless asked: the
  // body comes as it came, de-chunked by the write callback.
  curl_easy_setopt(e, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  const std::string& proxy = secure ? session.httpsProxy : session.httpProxy;
  if (!proxy.empty()) {
    const std::string proxyUrl = "http://" + proxy;
    curl_easy_setopt(e, CURLOPT_PROXY, proxyUrl.c_str());
    if (r.proxyCredentials) {
      const std::string proxyUser = Utf16ToUtf8(r.proxyCredentials->user);
      const std::string proxyPassword = Utf16ToUtf8(r.proxyCredentials->password);
      curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
    }
  } else {
    curl_easy_setopt(e, CURLOPT_PROXY, "");
  }
}

// Starts the transfer of the request's current URL and verb. False when it cannot be set up.
bool StartTransfer(Request& r) {
  const std::optional<UrlParts> parts = CrackUrl(r.currentUrl);
  if (!parts) return false;
  const std::u16string_view url = r.currentUrl;
  const std::u16string_view host = url.substr(parts->hostStart, parts->hostLength);
  if (host.empty()) return false;
  const bool secure = parts->schemeNumber == kSchemeHttps;

  auto t = std::make_unique<Transfer>();
  t->multi = r.multi.Get();
  t->maxHeaderBytes = r.maxHeaderBytes;
  t->easy.Reset(curl_easy_init());
  if (!t->easy) return false;
  const bool sendsBody = r.currentVerb != u"HEAD";
  t->body = sendsBody ? r.body : nullptr;
  t->bodyLength = sendsBody ? r.bodyLength : 0;
  t->url = RequestUrl(secure, Utf16ToUtf8(host), parts->port,
                      EscapeObjectName(url.substr(parts->pathStart, parts->pathLength + parts->extraLength)));
  const std::string storedCookies = r.cookiesDisabled ? std::string() : r.cookies.CookiesFor(url, *parts);
  t->headerList = CurlHeaderList(ComposeRequestHeaders(
      r.headers, {.verb = r.currentVerb,
                  .host = host,
                  .port = parts->port,
                  .secure = secure,
                  .credentials = r.serverCredentials ? &*r.serverCredentials : nullptr,
                  .bodyLength = t->bodyLength,
                  .storedCookies = storedCookies}));
  if (!t->headerList) return false;
  SetOptions(t->easy.Get(), *t, r, secure);
  if (curl_multi_add_handle(t->multi, t->easy.Get()) != CURLM_OK) return false;
  r.transfer = std::move(t);
  return true;
}

// Runs the request's transfer until `reached` holds, the transfer ends, nothing moved for
// `stallMs`, or the request's handle is closed. True when `reached` holds.
template <class Condition>
bool Drive(const Request& r, int stallMs, Condition reached) {
  Transfer& t = *r.transfer;
  t.lastProgress = Clock::now();  // each wait has the whole time-out
  const auto fail = [&](uint32_t error) {
    SetLastError(error);
    return false;
  };
  for (;;) {
    if (r.closed) return fail(kErrorOperationCancelled);
    if (reached()) return true;
    if (t.done) return fail(TransferError(t));
    int running = 0;
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) {
      t.done = true;
      t.result = CURLE_FAILED_INIT;
      return reached() || fail(TransferError(t));
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(t.multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        t.done = true;
        t.result = message->data.result;
      }
    }
    if (reached()) return true;
    if (t.done) return fail(TransferError(t));
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.lastProgress).count();
    if (stallMs > 0 && idle >= stallMs) return fail(kErrorTimeout);
    const int wait = stallMs > 0 ? static_cast<int>(std::min<long long>(stallMs - idle, 200)) : 200;
    curl_multi_poll(t.multi, nullptr, 0, std::max(wait, 1), nullptr);
  }
}

// Sends the current request: true once the connection stands and the body is handed over.
bool SendCurrent(Request& r) {
  if (!StartTransfer(r)) {
    constexpr uint32_t kErrorInvalidUrl = 12005;  // ERROR_WINHTTP_INVALID_URL
    SetLastError(kErrorInvalidUrl);
    return false;
  }
  Transfer& t = *r.transfer;
  const int stall = std::max(r.connection->session->sendMs, r.connection->session->connectMs);
  return Drive(r, stall, [&] { return (t.connected && t.bodySent == t.bodyLength) || t.head.Complete(); });
}

void Resume(Transfer& t) {
  if (!t.paused) return;
  t.paused = false;
  curl_easy_pause(t.easy.Get(), CURLPAUSE_CONT);
}

}  // namespace

void ChunkDecoder::Feed(std::string_view raw, std::string& out) {
  std::size_t at = 0;
  while (at < raw.size() && state_ != State::kDone) {
    const char c = raw[at];
    switch (state_) {
      case State::kSize: {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit >= 0) {
          remaining_ = remaining_ * 16 + static_cast<std::size_t>(digit);
        } else {
          state_ = State::kExtension;
          continue;  // the same byte ends the size
        }
        ++at;
        break;
      }
      case State::kExtension:
        ++at;
        if (c == '\n') {
          state_ = remaining_ == 0 ? State::kTrailer : State::kData;
          lineEmpty_ = true;
        }
        break;
      case State::kData: {
        const std::size_t n = std::min(remaining_, raw.size() - at);
        out.append(raw.substr(at, n));
        at += n;
        remaining_ -= n;
        if (remaining_ == 0) state_ = State::kDataEnd;
        break;
      }
      case State::kDataEnd:
        ++at;
        if (c == '\n') state_ = State::kSize;
        break;
      case State::kTrailer:
        ++at;
        if (c == '\n') {
          if (lineEmpty_) state_ = State::kDone;
          lineEmpty_ = true;
        } else if (c != '\r') {
          lineEmpty_ = false;
        }
        break;
      case State::kDone:
        break;
    }
  }
}

bool TransportReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

bool SendRequest(Request& r, const void* body, std::size_t bodyLength) {
  r.body = static_cast<const uint8_t*>(body);
  r.bodyLength = bodyLength;
  const Connection& connection = *r.connection;
  r.currentUrl = RequestUrl(r.secure, connection.host, connection.port, r.objectName);
  r.currentVerb = r.verb;
  r.responseReceived = false;
  r.transfer.reset();
  return SendCurrent(r);
}

bool ReceiveResponse(Request& r) {
  if (!r.transfer) return false;
  const Session& session = *r.connection->session;
  for (int redirects = 0;; ++redirects) {
    Transfer& t = *r.transfer;
    if (!Drive(r, session.receiveMs, [&] { return t.head.Complete(); })) return false;
    // A transfer ended on purpose has reached its condition: its error is set here.
    if (t.headerOverflow) {
      SetLastError(kErrorHeaderSizeOverflow);
      return false;
    }
    const std::optional<UrlParts> parts = CrackUrl(r.currentUrl);
    if (parts && !r.cookiesDisabled) r.cookies.Keep(r.currentUrl, *parts, t.head.Lines());

    const std::optional<std::string> location = t.head.Value("Location");
    const long status = t.head.Status();
    const bool redirect = (status == 301 || status == 302 || status == 307) && location.has_value() &&
                          !r.redirectsDisabled;
    std::u16string target;
    if (redirect) target = ResolveLocation(r.currentUrl, Utf8ToUtf16(*location));
    const std::optional<UrlParts> targetParts = redirect ? CrackUrl(target) : std::nullopt;
    // A redirect from https to http is not followed: its response is the response.
    const bool follow = targetParts && !(parts && parts->schemeNumber == kSchemeHttps &&
                                         targetParts->schemeNumber == kSchemeHttp);
    if (!follow) {
      r.finalHeaderBlock = t.head.RawBlock();
      r.responseReceived = true;
      return true;
    }
    if (redirects >= kMaxRedirects) {
      constexpr uint32_t kErrorRedirectFailed = 12156;  // ERROR_WINHTTP_REDIRECT_FAILED
      SetLastError(kErrorRedirectFailed);
      return false;
    }
    // The redirect's body is read to its end and dropped.
    t.discardBody = true;
    t.discarded = t.HeldCount();
    t.held.clear();
    t.heldStart = 0;
    Resume(t);
    if (!Drive(r, session.receiveMs, [&] { return t.done; })) return false;
    if (t.drainOverflow) {
      SetLastError(kErrorResponseDrainOverflow);
      return false;
    }
    // 301 and 302 turn a POST into a GET without a body; 307 keeps the method and the body.
    if (status != 307 && r.currentVerb == u"POST") {
      r.currentVerb = u"GET";
      r.body = nullptr;
      r.bodyLength = 0;
    }
    r.currentUrl = target;
    r.transfer.reset();
    if (!SendCurrent(r)) return false;
  }
}

bool WaitForBody(Request& r, uint32_t& bytesAvailable) {
  if (!r.responseReceived || !r.transfer) return false;
  Transfer& t = *r.transfer;
  if (t.HeldCount() == 0) Resume(t);
  const bool ready = Drive(r, r.connection->session->receiveMs, [&] { return t.HeldCount() > 0; });
  if (!ready && !(t.done && t.result == CURLE_OK)) return false;  // a failed or stalled read
  bytesAvailable = static_cast<uint32_t>(std::min<std::size_t>(t.HeldCount(), UINT32_MAX));
  return true;
}

bool ReadBody(Request& r, void* buffer, uint32_t size, uint32_t& bytesRead) {
  uint32_t available = 0;
  if (!WaitForBody(r, available)) return false;
  Transfer& t = *r.transfer;
  const std::size_t n = std::min<std::size_t>(size, t.HeldCount());
  if (n > 0) std::memcpy(buffer, t.held.data() + t.heldStart, n);
  t.heldStart += n;
  if (t.heldStart == t.held.size()) {
    t.held.clear();
    t.heldStart = 0;
  }
  bytesRead = static_cast<uint32_t>(n);
  return true;
}

}  // namespace brisel::platform::winhttp
