// The WinHTTP stand-in on libcurl. It does what the web request routine relies on, and puts on
// the wire what WinHTTP puts there: the request line with the escaped object name, the caller's
// header lines as WinHTTP re-writes them ("Name: value"), then Host, Authorization, Content-Length
// and Connection unless the caller gave them, and nothing of libcurl's own.
//
// libcurl only moves bytes: redirects, credentials, WinHTTP's own cookies and the time-outs of
// each stage are done here, one curl transfer per request of a redirect chain, driven through a
// multi handle step by step. The body is handed out as it arrives; at most a bounded amount is
// held (the transfer is paused while the reader is behind).
#include "platform/winhttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/code_page.h"
#include "platform/linux/winhttp_response.h"
#include "platform/linux/winhttp_url.h"
#include "platform/ownership.h"

namespace brisel::platform {

namespace {

using Clock = std::chrono::steady_clock;
using winhttp::EqualsIgnoringCase;
using winhttp::HeaderLine;

using UniqueEasy = UniqueHandle<CURL*, &curl_easy_cleanup>;
using UniqueMulti = UniqueHandle<CURLM*, &curl_multi_cleanup>;
using UniqueHeaderList = UniqueHandle<curl_slist*, &curl_slist_free_all>;

// Redirects followed before the request fails, as WinHTTP's default.
constexpr int kMaxRedirects = 10;
// Received body bytes held before the transfer is paused until the reader catches up.
constexpr std::size_t kHeldBodyLimit = 512 * 1024;
// The most of a redirect's body read and dropped before the request fails, as WinHTTP's default
// (WINHTTP_OPTION_MAX_RESPONSE_DRAIN_SIZE).
constexpr std::size_t kMaxDrainBytes = 1024 * 1024;

enum class Kind { Session, Connection, Request };

// What a handle stands for. A handle's value is a number of its own, never reused, so that a
// closed handle can never reach another object; the objects are shared, so that one closed by
// another thread lives on until the call that is using it returns.
struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
  std::atomic<bool> closed = false;
};

struct Session : Object {
  Session() : Object(Kind::Session) {}
  std::string httpProxy;   // "host:port" for http URLs, empty: direct
  std::string httpsProxy;  // for https URLs
  int resolveMs = 0, connectMs = 60000, sendMs = 30000, receiveMs = 30000;
};

struct Connection : Object {
  Connection() : Object(Kind::Connection) {}
  std::shared_ptr<Session> session;
  std::u16string host;
  uint16_t port = 0;
};

// One stored cookie of WinHTTP's own handling: kept for the session's requests.
struct StoredCookie {
  std::string host;
  std::string path;
  std::string name;
  std::string pair;  // name=value
};

// One curl transfer: one request and its response.
struct Transfer {
  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // The easy handle leaves the multi handle before either goes, and the header list outlives it.
  ~Transfer() {
    if (multi != nullptr && easy) curl_multi_remove_handle(multi, easy.Get());
    easy.Reset();
  }

  CURLM* multi = nullptr;  // the request's
  const std::atomic<bool>* requestClosed = nullptr;
  UniqueHeaderList headerList;
  UniqueEasy easy;
  std::string url;

  // Request body, read by curl through the read callback.
  const uint8_t* body = nullptr;
  std::size_t bodyLength = 0;
  std::size_t bodySent = 0;
  bool connected = false;  // curl is about to send the request (the connection stands)

  // Response.
  winhttp::ResponseHead head;
  bool headerOverflow = false;
  bool discardBody = false;  // a redirect's body is read and thrown away
  std::size_t discarded = 0;
  bool drainOverflow = false;  // more of it than WinHTTP drains
  std::string held;          // body bytes received and not yet read
  std::size_t heldStart = 0;
  bool paused = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  Clock::time_point lastProgress = Clock::now();

  [[nodiscard]] std::size_t HeldCount() const { return held.size() - heldStart; }
};

struct Request : Object {
  Request() : Object(Kind::Request) {}
  std::shared_ptr<Connection> connection;
  // One multi handle for the request's life, so that a close from another thread can wake the
  // transfer that waits in it (curl_multi_wakeup may be called from any thread).
  UniqueMulti multi;
  std::u16string verb;
  std::u16string objectName;
  bool secure = false;
  std::u16string user, password, proxyUser, proxyPassword;
  bool haveServerCredentials = false, haveProxyCredentials = false;
  uint32_t securityFlags = 0;
  bool cookiesDisabled = false;
  bool redirectsDisabled = false;
  std::vector<HeaderLine> headers;  // added by the caller
  const uint8_t* body = nullptr;
  std::size_t bodyLength = 0;

  // The request as it currently goes (it changes along a redirect chain).
  std::u16string currentUrl;
  std::u16string currentVerb;
  std::vector<StoredCookie> cookieJar;
  std::unique_ptr<Transfer> transfer;
  std::string finalHeaderBlock;  // the last response's block, CR LF ended lines and an empty line
  bool responseReceived = false;
};

// The open handles, by value.
struct HandleTable {
  std::mutex mutex;
  uintptr_t lastValue = 0;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;  // used until the process ends
  return *table;
}

WinHttpHandle Open(std::shared_ptr<Object> object) {
  HandleTable& table = Handles();
  const std::lock_guard lock(table.mutex);
  const uintptr_t value = ++table.lastValue;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<WinHttpHandle>(value);
}

// The object an open handle stands for, held for the caller's use; null for a closed, unknown or
// null handle, or one of another kind.
template <class T, Kind kKind>
std::shared_ptr<T> Find(WinHttpHandle handle) {
  HandleTable& table = Handles();
  const std::lock_guard lock(table.mutex);
  const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.objects.end() || found->second->kind != kKind) return nullptr;
  return std::static_pointer_cast<T>(found->second);
}

std::shared_ptr<Session> AsSession(WinHttpHandle handle) { return Find<Session, Kind::Session>(handle); }
std::shared_ptr<Connection> AsConnection(WinHttpHandle handle) { return Find<Connection, Kind::Connection>(handle); }
std::shared_ptr<Request> AsRequest(WinHttpHandle handle) { return Find<Request, Kind::Request>(handle); }

std::u16string_view View(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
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
  if (t->head.AddLine(std::string_view(data, n)) == winhttp::ResponseHead::Progress::kTooLarge) {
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
  if (t->heldStart > 0 && t->heldStart == t->held.size()) {
    t->held.clear();
    t->heldStart = 0;
  }
  t->held.append(data, n);
  return n;
}

// ---- building and driving a transfer --------------------------------------------------------

std::string HostLine(const std::u16string& host, uint16_t port, bool secure) {
  std::string value = winhttp::ToUtf8(host);
  if (port != (secure ? 443 : 80)) {
    value += ':';
    value += std::to_string(port);
  }
  return value;
}

// The header lines in the order WinHTTP sends them. WinHTTP's own cookies for the request go
// into the caller's Cookie line, or make one of their own.
std::vector<std::string> RequestHeaderLines(const Request& r, const winhttp::UrlParts& parts,
                                            std::u16string_view url, std::size_t bodyLength,
                                            const std::string& storedCookies) {
  std::vector<std::string> out;
  bool cookiesPlaced = storedCookies.empty();
  for (const HeaderLine& line : r.headers) {
    // Credentials set on the request replace the caller's own Authorization line.
    if (r.haveServerCredentials && EqualsIgnoringCase(line.name, "Authorization")) continue;
    std::string text = line.name + ": " + line.value;
    if (!cookiesPlaced && EqualsIgnoringCase(line.name, "Cookie")) {
      text += (line.value.empty() ? "" : "; ") + storedCookies;
      cookiesPlaced = true;
    }
    out.push_back(std::move(text));
  }
  if (!cookiesPlaced) out.push_back("Cookie: " + storedCookies);
  const bool secure = parts.schemeNumber == kSchemeHttps;
  if (!winhttp::HasHeader(r.headers, "Host")) {
    out.push_back("Host: " + HostLine(std::u16string(url.substr(parts.hostStart, parts.hostLength)), parts.port,
                                      secure));
  }
  if (r.haveServerCredentials) {
    out.push_back("Authorization: Basic " + winhttp::BasicCredentials(r.user, r.password));
  }
  const bool countsLength = bodyLength > 0 || r.currentVerb == u"POST" || r.currentVerb == u"PUT";
  if (countsLength && !winhttp::HasHeader(r.headers, "Content-Length")) {
    out.push_back("Content-Length: " + std::to_string(bodyLength));
  }
  if (!winhttp::HasHeader(r.headers, "Connection")) out.push_back("Connection: Keep-Alive");
  return out;
}

// The path of a request URL's object name, without query.
std::string RequestPath(std::u16string_view url, const winhttp::UrlParts& parts) {
  std::string path = winhttp::ToUtf8(url.substr(parts.pathStart, parts.pathLength));
  return path.empty() ? "/" : path;
}

// WinHTTP's own cookies that go with a request to host and path, "a=1; b=2", or empty.
std::string StoredCookies(const Request& r, const std::string& host, const std::string& path) {
  if (r.cookiesDisabled) return {};
  // Cookies of shorter paths first.
  std::vector<const StoredCookie*> matching;
  for (const StoredCookie& cookie : r.cookieJar) matching.push_back(&cookie);
  std::stable_sort(matching.begin(), matching.end(),
                   [](const StoredCookie* a, const StoredCookie* b) { return a->path.size() < b->path.size(); });
  std::string pairs;
  for (const StoredCookie* stored : matching) {
    const StoredCookie& cookie = *stored;
    if (!EqualsIgnoringCase(cookie.host, host) || path.compare(0, cookie.path.size(), cookie.path) != 0) continue;
    if (!pairs.empty()) pairs += "; ";
    pairs += cookie.pair;
  }
  return pairs;
}

// Keeps the cookies a response sets, for the later requests of the chain. Without a path
// attribute a cookie belongs to the request's own path.
void StoreCookies(Request& r, const std::string& host, const std::string& path,
                  const std::vector<std::string>& responseLines) {
  if (r.cookiesDisabled) return;
  for (std::size_t i = 1; i < responseLines.size(); ++i) {
    std::optional<winhttp::SetCookie> cookie = winhttp::ReadSetCookie(responseLines[i]);
    if (!cookie) continue;
    const std::string cookiePath = cookie->path.value_or(path);
    std::erase_if(r.cookieJar, [&](const StoredCookie& c) {
      return c.name == cookie->name && c.path == cookiePath && EqualsIgnoringCase(c.host, host);
    });
    r.cookieJar.push_back({host, cookiePath, std::move(cookie->name), std::move(cookie->pair)});
  }
}

// Starts the transfer of the request's current URL and verb. False when it cannot be set up.
bool StartTransfer(Request& r) {
  const std::optional<winhttp::UrlParts> parts = winhttp::CrackUrl(r.currentUrl);
  if (!parts) return false;
  const std::u16string_view url = r.currentUrl;
  const bool secure = parts->schemeNumber == kSchemeHttps;
  const std::string host = winhttp::ToUtf8(url.substr(parts->hostStart, parts->hostLength));
  std::u16string object(url.substr(parts->pathStart, parts->pathLength + parts->extraLength));
  if (parts->pathLength == 0) object = u"/" + object;
  const Session& session = *r.connection->session;

  auto t = std::make_unique<Transfer>();
  t->multi = r.multi.Get();
  t->requestClosed = &r.closed;
  t->easy.Reset(curl_easy_init());
  if (!t->easy) return false;
  const bool sendsBody = r.currentVerb != u"HEAD";
  t->body = sendsBody ? r.body : nullptr;
  t->bodyLength = sendsBody ? r.bodyLength : 0;
  t->url = std::string(secure ? "https://" : "http://") + (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
           ":" + std::to_string(parts->port) + winhttp::EscapeObjectName(object);

  if (host.empty()) return false;
  const std::vector<std::string> lines =
      RequestHeaderLines(r, *parts, url, t->bodyLength, StoredCookies(r, host, RequestPath(url, *parts)));
  // libcurl would put a Host line of its own (or the caller's) first, and add lines of its own
  // after the caller's: its own lines are switched off ("Name:" with no value removes one), and
  // the request's lines go as one entry, joined by CR LF, which libcurl sends as it is.
  std::vector<std::string> entries;
  for (const char* own : {"Host", "Accept", "Expect", "Content-Type", "Content-Length", "Transfer-Encoding"}) {
    entries.push_back(std::string(own) + ":");
  }
  std::string joined;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    if (!joined.empty()) joined += "\r\n";
    joined += line;
  }
  entries.push_back(joined);
  curl_slist* list = nullptr;
  for (const std::string& line : entries) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(list);
      return false;
    }
    list = grown;
  }
  t->headerList.Reset(list);

  CURL* e = t->easy.Get();
  const std::string verb = winhttp::ToUtf8(r.currentVerb);
  curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList.Get());
  if (verb == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->bodyLength));
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &OnRead);
    curl_easy_setopt(e, CURLOPT_READDATA, t.get());
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &OnPrerequest);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, session.connectMs)));
  const bool ignoreCertificates = (r.securityFlags & (kIgnoreUnknownCa | kIgnoreCertCnInvalid)) != 0;
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, ignoreCertificates ? 0L : 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, ignoreCertificates ? 0L : 2L);
  const std::string& proxy = secure ? session.httpsProxy : session.httpProxy;
  if (!proxy.empty()) {
    const std::string proxyUrl = "http://" + proxy;
    curl_easy_setopt(e, CURLOPT_PROXY, proxyUrl.c_str());
    if (r.haveProxyCredentials) {
      const std::string proxyUser = winhttp::ToUtf8(r.proxyUser);
      const std::string proxyPassword = winhttp::ToUtf8(r.proxyPassword);
      curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
    }
  } else {
    curl_easy_setopt(e, CURLOPT_PROXY, "");
  }
  if (curl_multi_add_handle(t->multi, e) != CURLM_OK) return false;
  t->lastProgress = Clock::now();
  r.transfer = std::move(t);
  return true;
}

// Runs the transfer until `reached` holds, the transfer ends, nothing moved for `stallMs`, or the
// request's handle is closed. True when `reached` holds.
template <class Condition>
bool Drive(Transfer& t, int stallMs, Condition reached) {
  t.lastProgress = Clock::now();  // each wait has the whole time-out
  for (;;) {
    if (*t.requestClosed) return false;
    if (reached()) return true;
    if (t.done) return false;
    int running = 0;
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) {
      t.done = true;
      t.result = CURLE_FAILED_INIT;
      return reached();
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(t.multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        t.done = true;
        t.result = message->data.result;
      }
    }
    if (reached()) return true;
    if (t.done) return false;
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.lastProgress).count();
    if (stallMs > 0 && idle >= stallMs) return false;
    const int wait = stallMs > 0 ? static_cast<int>(std::min<long long>(stallMs - idle, 200)) : 200;
    curl_multi_poll(t.multi, nullptr, 0, std::max(wait, 1), nullptr);
  }
}

// Sends the current request: true once the connection stands and the body is handed over.
bool SendCurrent(Request& r) {
  if (!StartTransfer(r)) return false;
  Transfer& t = *r.transfer;
  const int stall = std::max(r.connection->session->sendMs, r.connection->session->connectMs);
  return Drive(t, stall, [&] { return (t.connected && t.bodySent == t.bodyLength) || t.head.Complete(); });
}

}  // namespace

// ---- the fifteen functions --------------------------------------------------------------------

bool WinHttpCheckPlatform() { return CurlReady(); }

bool WinHttpCrackUrl(const char16_t* url, uint32_t length, uint32_t /*flags*/, UrlComponents* components) {
  if (url == nullptr || components == nullptr || components->structSize != sizeof(UrlComponents)) return false;
  const std::u16string_view text = length == 0 ? std::u16string_view(url) : std::u16string_view(url, length);
  const std::optional<winhttp::UrlParts> parts = winhttp::CrackUrl(text);
  if (!parts) return false;
  auto* base = const_cast<char16_t*>(text.data());
  const auto fill = [&](char16_t*& pointer, uint32_t& partLength, std::size_t start, std::size_t count) {
    if (partLength == 0) return;  // not asked for
    pointer = base + start;
    partLength = static_cast<uint32_t>(count);
  };
  fill(components->scheme, components->schemeLength, 0, parts->schemeLength);
  fill(components->hostName, components->hostNameLength, parts->hostStart, parts->hostLength);
  fill(components->userName, components->userNameLength, parts->userStart, parts->userLength);
  fill(components->password, components->passwordLength, parts->passwordStart, parts->passwordLength);
  fill(components->urlPath, components->urlPathLength, parts->pathStart, parts->pathLength);
  fill(components->extraInfo, components->extraInfoLength, parts->extraStart, parts->extraLength);
  components->schemeNumber = parts->schemeNumber;
  components->port = parts->port;
  return true;
}

WinHttpHandle WinHttpOpen(const char16_t* /*userAgent*/, uint32_t accessType, const char16_t* proxyName,
                          const char16_t* /*proxyBypass*/, uint32_t /*flags*/) {
  if (!CurlReady()) return nullptr;
  auto session = std::make_shared<Session>();
  if (accessType == kAccessNamedProxy) {
    // "host:port" for every scheme, or a list of "scheme=host:port" entries.
    const std::string list = winhttp::ToUtf8(View(proxyName));
    if (list.empty()) return nullptr;
    std::size_t at = 0;
    while (at <= list.size()) {
      std::size_t end = list.find_first_of("; ", at);
      if (end == std::string::npos) end = list.size();
      const std::string entry = list.substr(at, end - at);
      at = end + 1;
      if (entry.empty()) continue;
      const std::size_t equals = entry.find('=');
      if (equals == std::string::npos) {
        session->httpProxy = session->httpsProxy = entry;
      } else if (EqualsIgnoringCase(entry.substr(0, equals), "http")) {
        session->httpProxy = entry.substr(equals + 1);
      } else if (EqualsIgnoringCase(entry.substr(0, equals), "https")) {
        session->httpsProxy = entry.substr(equals + 1);
      }
    }
  }
  return Open(std::move(session));
}

bool WinHttpSetTimeouts(WinHttpHandle handle, int32_t resolveTimeout, int32_t connectTimeout, int32_t sendTimeout,
                        int32_t receiveTimeout) {
  const std::shared_ptr<Session> session = AsSession(handle);
  if (session == nullptr || resolveTimeout < -1 || connectTimeout < -1 || sendTimeout < -1 || receiveTimeout < -1) {
    return false;
  }
  // -1 and 0 both mean "no time-out" here.
  session->resolveMs = std::max(resolveTimeout, 0);
  session->connectMs = std::max(connectTimeout, 0);
  session->sendMs = std::max(sendTimeout, 0);
  session->receiveMs = std::max(receiveTimeout, 0);
  return true;
}

WinHttpHandle WinHttpConnect(WinHttpHandle sessionHandle, const char16_t* serverName, uint16_t port,
                             uint32_t /*reserved*/) {
  std::shared_ptr<Session> session = AsSession(sessionHandle);
  if (session == nullptr || serverName == nullptr) return nullptr;
  auto connection = std::make_shared<Connection>();
  connection->session = std::move(session);
  connection->host = serverName;
  connection->port = port;
  return Open(std::move(connection));
}

WinHttpHandle WinHttpOpenRequest(WinHttpHandle connectionHandle, const char16_t* verb, const char16_t* objectName,
                                 const char16_t* /*version*/, const char16_t* /*referrer*/,
                                 const char16_t* const* /*acceptTypes*/, uint32_t flags) {
  std::shared_ptr<Connection> connection = AsConnection(connectionHandle);
  if (connection == nullptr) return nullptr;
  auto request = std::make_shared<Request>();
  request->multi.Reset(curl_multi_init());
  if (!request->multi) return nullptr;
  request->connection = std::move(connection);
  request->verb = verb != nullptr && *verb != 0 ? verb : u"GET";
  request->objectName = objectName != nullptr && *objectName != 0 ? objectName : u"/";
  request->secure = (flags & kRequestSecure) != 0;
  return Open(std::move(request));
}

bool WinHttpSetCredentials(WinHttpHandle handle, uint32_t authTargets, uint32_t authScheme, const char16_t* userName,
                           const char16_t* password, void* /*authParams*/) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || authScheme != kAuthSchemeBasic || userName == nullptr || password == nullptr) return false;
  if (authTargets == kAuthTargetServer) {
    request->user = userName;
    request->password = password;
    request->haveServerCredentials = true;
    return true;
  }
  if (authTargets == kAuthTargetProxy) {
    request->proxyUser = userName;
    request->proxyPassword = password;
    request->haveProxyCredentials = true;
    return true;
  }
  return false;
}

bool WinHttpSetOption(WinHttpHandle handle, uint32_t option, void* buffer, uint32_t bufferLength) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || buffer == nullptr || bufferLength != sizeof(uint32_t)) return false;
  uint32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  switch (option) {
    case kOptionSecurityFlags:
      request->securityFlags = value;
      return true;
    case kOptionDisableFeature:
      if ((value & kDisableCookies) != 0) request->cookiesDisabled = true;
      if ((value & kDisableRedirects) != 0) request->redirectsDisabled = true;
      return true;
    case kOptionEnableFeature:
      // Revocation checks of server certificates: certificates are not checked at all while
      // their errors are ignored, so there is nothing to switch on.
      return value == kEnableSslRevocation;
    default:
      return false;
  }
}

bool WinHttpAddRequestHeaders(WinHttpHandle handle, const char16_t* headers, uint32_t headersLength,
                              uint32_t /*modifiers*/) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || headers == nullptr) return false;
  const std::u16string_view block =
      headersLength == kZeroTerminated ? std::u16string_view(headers) : std::u16string_view(headers, headersLength);
  return winhttp::ParseHeaderBlock(block, request->headers);
}

bool WinHttpSendRequest(WinHttpHandle handle, const char16_t* headers, uint32_t headersLength, const void* optional,
                        uint32_t optionalLength, uint32_t totalLength, uintptr_t /*context*/) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || totalLength < optionalLength) return false;
  if (headers != nullptr && headersLength != 0 && !WinHttpAddRequestHeaders(handle, headers, headersLength, kAddHeaderAdd)) {
    return false;
  }
  request->body = static_cast<const uint8_t*>(optional);
  request->bodyLength = optional != nullptr ? optionalLength : 0;
  const Connection& connection = *request->connection;
  const std::u16string host = connection.host.find(u':') != std::u16string::npos ? u"[" + connection.host + u"]"
                                                                                   : connection.host;
  std::u16string portText;
  for (char c : std::to_string(connection.port)) portText.push_back(static_cast<char16_t>(c));
  std::u16string object = request->objectName;
  if (object.empty() || object[0] != u'/') object = u"/" + object;
  request->currentUrl = (request->secure ? u"https://" : u"http://") + host + u":" + portText + object;
  request->currentVerb = request->verb;
  request->responseReceived = false;
  request->transfer.reset();
  return SendCurrent(*request);
}

bool WinHttpReceiveResponse(WinHttpHandle handle, void* /*reserved*/) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || !request->transfer) return false;
  const Session& session = *request->connection->session;
  for (int redirects = 0;; ++redirects) {
    Transfer& t = *request->transfer;
    if (!Drive(t, session.receiveMs, [&] { return t.head.Complete(); }) || t.headerOverflow) return false;
    const std::optional<winhttp::UrlParts> parts = winhttp::CrackUrl(request->currentUrl);
    if (parts) {
      const std::u16string_view url = request->currentUrl;
      StoreCookies(*request, winhttp::ToUtf8(url.substr(parts->hostStart, parts->hostLength)),
                   RequestPath(url, *parts), t.head.Lines());
    }

    const std::optional<std::string> location = t.head.Value("Location");
    const bool redirect = (t.head.Status() == 301 || t.head.Status() == 302 || t.head.Status() == 307) && location.has_value() &&
                          !request->redirectsDisabled;
    std::u16string target;
    if (redirect) target = winhttp::ResolveLocation(request->currentUrl, winhttp::FromUtf8(*location));
    const std::optional<winhttp::UrlParts> targetParts = redirect ? winhttp::CrackUrl(target) : std::nullopt;
    // A redirect from https to http is not followed: its response is the response.
    const bool follow = targetParts && !(parts && parts->schemeNumber == kSchemeHttps &&
                                         targetParts->schemeNumber == kSchemeHttp);
    if (!follow) {
      request->finalHeaderBlock = t.head.RawBlock();
      request->responseReceived = true;
      return true;
    }
    if (redirects >= kMaxRedirects) return false;
    // The redirect's body is read to its end and dropped.
    t.discardBody = true;
    t.discarded = t.HeldCount();
    t.held.clear();
    t.heldStart = 0;
    if (t.paused) {
      t.paused = false;
      curl_easy_pause(t.easy.Get(), CURLPAUSE_CONT);
    }
    if (!Drive(t, session.receiveMs, [&] { return t.done; }) || t.drainOverflow) return false;
    // 301 and 302 turn a POST into a GET without a body; 307 keeps the method and the body.
    if (t.head.Status() != 307 && request->currentVerb == u"POST") {
      request->currentVerb = u"GET";
      request->body = nullptr;
      request->bodyLength = 0;
    }
    request->currentUrl = target;
    request->transfer.reset();
    if (!SendCurrent(*request)) return false;
  }
}

bool WinHttpQueryDataAvailable(WinHttpHandle handle, uint32_t* bytesAvailable) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || !request->responseReceived || !request->transfer) return false;
  Transfer& t = *request->transfer;
  if (t.HeldCount() == 0 && t.paused) {
    t.paused = false;
    curl_easy_pause(t.easy.Get(), CURLPAUSE_CONT);
  }
  const bool ready = Drive(t, request->connection->session->receiveMs, [&] { return t.HeldCount() > 0; });
  if (!ready && !(t.done && t.result == CURLE_OK)) return false;  // a failed or stalled read
  if (bytesAvailable != nullptr) *bytesAvailable = static_cast<uint32_t>(std::min<std::size_t>(t.HeldCount(), UINT32_MAX));
  return true;
}

bool WinHttpReadData(WinHttpHandle handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || !request->responseReceived || !request->transfer || (buffer == nullptr && bytesToRead > 0)) {
    return false;
  }
  uint32_t dummy = 0;
  if (!WinHttpQueryDataAvailable(handle, &dummy)) return false;
  Transfer& t = *request->transfer;
  const std::size_t n = std::min<std::size_t>(bytesToRead, t.HeldCount());
  if (n > 0) std::memcpy(buffer, t.held.data() + t.heldStart, n);
  t.heldStart += n;
  if (t.heldStart == t.held.size()) {
    t.held.clear();
    t.heldStart = 0;
  }
  if (bytesRead != nullptr) *bytesRead = static_cast<uint32_t>(n);
  return true;
}

bool WinHttpQueryHeaders(WinHttpHandle handle, uint32_t infoLevel, const char16_t* /*name*/, void* buffer,
                         uint32_t* bufferLength, uint32_t* index) {
  const std::shared_ptr<Request> request = AsRequest(handle);
  if (request == nullptr || !request->responseReceived || infoLevel != kQueryRawHeadersCrlf || bufferLength == nullptr) {
    return false;
  }
  if (index != nullptr && *index != 0) return false;
  // The header bytes are taken in the system's code page, as WinHTTP takes them.
  const std::string& block = request->finalHeaderBlock;
  const int units = MultiByteToWideChar(kCodePage936, 0, block.data(), static_cast<int>(block.size()), nullptr, 0);
  const uint32_t needed = static_cast<uint32_t>((units + 1) * sizeof(char16_t));
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = needed;
    return false;
  }
  auto* out = static_cast<char16_t*>(buffer);
  MultiByteToWideChar(kCodePage936, 0, block.data(), static_cast<int>(block.size()), out, units);
  out[units] = 0;
  *bufferLength = needed - sizeof(char16_t);
  if (index != nullptr) *index = 1;
  return true;
}

// May come from another thread while a call on the handle waits: that call returns at once and
// fails, and the object goes when it does.
bool WinHttpCloseHandle(WinHttpHandle handle) {
  std::shared_ptr<Object> object;
  {
    HandleTable& table = Handles();
    const std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end()) return false;
    object = std::move(found->second);
    table.objects.erase(found);
  }
  object->closed = true;
  if (object->kind == Kind::Request) curl_multi_wakeup(static_cast<Request&>(*object).multi.Get());
  return true;
}

}  // namespace brisel::platform
