#include "http/web_request.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "http/charset_decoding.h"
#include "http/cookies.h"
#include "http/request_headers.h"
#include "platform/ownership.h"
#include "platform/winhttp.h"
#include "regex/regex_object.h"
#include "values/allocation.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/text_operations.h"
#include "values/window_services.h"

namespace brisel {

namespace {

namespace wh = platform;

using UniqueInternet = platform::UniqueHandle<platform::WinHttpHandle, &platform::WinHttpCloseHandle>;

constexpr int32_t kDefaultTimeoutMs = 30000;
// The largest piece of the reply read at once.
constexpr uint32_t kMaxReadBytes = 1u << 20;
constexpr uint32_t kSecurityFlags =
    wh::kIgnoreUnknownCa | wh::kIgnoreCertWrongUsage | wh::kIgnoreCertCnInvalid | wh::kIgnoreCertDateInvalid;
static_assert(kSecurityFlags == 0x3300);

constexpr std::array<const char*, 8> kVerbs = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

// The output the caller asked for, or a scratch value of the call.
template <class T>
T& OutputOr(T* requested, T& scratch) {
  return requested != nullptr ? *requested : scratch;
}

const char16_t* Wide(const ByteSet& utf16) { return WideStringData(utf16); }

// The UTF-16 characters [text, text + count) as a set without terminator.
ByteSet WideCharacters(const char16_t* text, uint32_t count) {
  if (text == nullptr || count == 0) return ByteSet();
  return ByteSet(text, std::size_t{count} * sizeof(char16_t));
}

bool SetOptionValue(wh::WinHttpHandle handle, uint32_t option, uint32_t value) {
  return wh::WinHttpSetOption(handle, option, &value, sizeof value);
}

}  // namespace

// The open handles of one call. Closing runs request, connection, session, once each, on every
// path out: explicitly at an ending, by the destructor, or from another thread when the call's
// cancellation says so (under its lock, which every access here takes).
class RequestHandles {
 public:
  enum Slot { kSession, kConnection, kRequest };

  explicit RequestHandles(RequestCancellation* cancellation)
      : cancellation_(cancellation), mutex_(cancellation != nullptr ? cancellation->mutex_ : ownMutex_) {
    const std::lock_guard lock(mutex_);
    if (cancellation_ != nullptr) cancellation_->closeHandles_ = [this] { CloseLocked(); };
  }
  RequestHandles(const RequestHandles&) = delete;
  RequestHandles& operator=(const RequestHandles&) = delete;
  ~RequestHandles() {
    const std::lock_guard lock(mutex_);
    CloseLocked();
    if (cancellation_ != nullptr) cancellation_->closeHandles_ = nullptr;
  }

  // Keeps a handle just opened; a cancelled call closes it at once, and its slot stays empty.
  void Keep(Slot slot, wh::WinHttpHandle handle) {
    const std::lock_guard lock(mutex_);
    UniqueInternet kept(handle);
    if (cancellation_ == nullptr || !cancellation_->cancelled_) slots_[slot] = std::move(kept);
  }

  // The handle of a slot; null when it was never opened or has been closed.
  [[nodiscard]] wh::WinHttpHandle Get(Slot slot) const {
    const std::lock_guard lock(mutex_);
    return slots_[slot].Get();
  }

  void Close() {
    const std::lock_guard lock(mutex_);
    CloseLocked();
  }

 private:
  void CloseLocked() {
    slots_[kRequest].Reset();
    slots_[kConnection].Reset();
    slots_[kSession].Reset();
  }

  RequestCancellation* cancellation_;
  std::mutex ownMutex_;
  std::mutex& mutex_;
  std::array<UniqueInternet, 3> slots_;
};

const char* RequestVerb(int32_t method) {
  if (method < 0 || method >= static_cast<int32_t>(kVerbs.size())) return kVerbs[0];
  return kVerbs[static_cast<std::size_t>(method)];
}

Text WebRequest(const Text& url, const WebRequestOptions& options) {
  // The charset detector lives for the whole call, made before any transport call and destroyed
  // after the handles are closed.
  std::optional<RegexObject> detector;
  if (options.decodeDeclaredCharset) detector.emplace();
  RequestHandles handles(options.cancellation);
  const auto session = [&] { return handles.Get(RequestHandles::kSession); };
  const auto connection = [&] { return handles.Get(RequestHandles::kConnection); };
  const auto request = [&] { return handles.Get(RequestHandles::kRequest); };

  Text scratchCookies, scratchNewCookies, scratchHeaders, scratchLocation, scratchStatus;
  ByteSet scratchBytes;
  Text& cookies = OutputOr(options.cookies, scratchCookies);
  Text& newCookies = OutputOr(options.newCookies, scratchNewCookies);
  Text& responseHeaders = OutputOr(options.responseHeaders, scratchHeaders);
  Text& location = OutputOr(options.location, scratchLocation);
  Text& statusText = OutputOr(options.statusText, scratchStatus);
  ByteSet& responseBytes = OutputOr(options.responseBytes, scratchBytes);

  // An ordinary ending lets waiting window messages through before the handles close; an early
  // ending closes them at once.
  const auto failOrdinary = [&](const char* text) {
    statusText = text;
    ProcessEvents();
    handles.Close();
    return Text();
  };
  const auto failEarly = [&](const char* text) {
    statusText = text;
    handles.Close();
    return Text();
  };

  if (!wh::WinHttpCheckPlatform()) return failEarly(kErrorNoWinHttp);

  const ByteSet wideUrl = AnsiToUtf16(url);
  wh::UrlComponents parts;
  parts.schemeLength = wh::kUrlPartWanted;
  parts.hostNameLength = wh::kUrlPartWanted;
  parts.urlPathLength = wh::kUrlPartWanted;
  parts.extraInfoLength = wh::kUrlPartWanted;
  const uint32_t urlLength = static_cast<uint32_t>(wideUrl.Length() / 2 - (wideUrl.IsEmpty() ? 0 : 1));
  if (!wh::WinHttpCrackUrl(Wide(wideUrl), urlLength, 0, &parts)) return failOrdinary(kErrorCrackUrl);

  const Text hostName = Utf16ToAnsi(WideCharacters(parts.hostName, parts.hostNameLength));
  ByteSet objectName;
  if (static_cast<int32_t>(parts.urlPathLength) < 1) {
    objectName = AnsiToUtf16("/");  // a query without a path is not sent
  } else {
    const ByteSet path = WideCharacters(parts.urlPath, parts.urlPathLength);
    const ByteSet extra = WideCharacters(parts.extraInfo, parts.extraInfoLength);
    const ByteSet terminator = BlankByteSet(2);
    objectName = ConcatByteSets(path, extra, terminator);
  }
  const uint16_t port = parts.port;
  const bool secure = parts.schemeNumber == wh::kSchemeHttps;

  const bool viaProxy = !options.proxyAddress.IsEmpty();
  Text proxyName;
  if (viaProxy) proxyName = secure ? options.proxyAddress : ConcatTexts("http=", options.proxyAddress);
  const ByteSet wideProxyName = AnsiToUtf16(proxyName);
  handles.Keep(RequestHandles::kSession, wh::WinHttpOpen(nullptr, viaProxy ? wh::kAccessNamedProxy : wh::kAccessNoProxy,
                                        viaProxy ? Wide(wideProxyName) : nullptr, nullptr, 0));
  if (session() == nullptr) return failOrdinary(kErrorOpenSession);

  const int32_t timeoutMs = options.timeoutSeconds > 0 ? options.timeoutSeconds * 1000 : kDefaultTimeoutMs;
  if (!wh::WinHttpSetTimeouts(session(), timeoutMs, timeoutMs, timeoutMs, timeoutMs)) {
    return failOrdinary(kErrorSetTimeouts);
  }

  const ByteSet wideHost = AnsiToUtf16(hostName);
  handles.Keep(RequestHandles::kConnection, wh::WinHttpConnect(session(), Wide(wideHost), port, 0));
  if (connection() == nullptr) return failOrdinary(kErrorConnect);

  const ByteSet wideVerb = AnsiToUtf16(RequestVerb(options.method));
  handles.Keep(RequestHandles::kRequest, wh::WinHttpOpenRequest(connection(), Wide(wideVerb), Wide(objectName), nullptr,
                                               nullptr, nullptr, secure ? wh::kRequestSecure : 0));
  if (request() == nullptr) return failOrdinary(kErrorOpenRequest);

  const auto setCredentials = [&](uint32_t target, const Text& user, const Text& password) {
    if (user.IsEmpty() || password.IsEmpty()) return true;
    const ByteSet wideUser = AnsiToUtf16(user);
    const ByteSet widePassword = AnsiToUtf16(password);
    return wh::WinHttpSetCredentials(request(), target, wh::kAuthSchemeBasic, Wide(wideUser),
                                     Wide(widePassword), nullptr);
  };
  if (!setCredentials(wh::kAuthTargetServer, options.userName, options.password)) {
    return failEarly(kErrorSetCredentials);
  }
  if (!setCredentials(wh::kAuthTargetProxy, options.proxyUserName, options.proxyPassword)) {
    return failEarly(kErrorSetCredentials);
  }

  // Certificate errors never stop an HTTPS request; set on plain HTTP requests too.
  if (!SetOptionValue(request(), wh::kOptionSecurityFlags, kSecurityFlags)) {
    return failEarly(kErrorSecurityFlags);
  }
  // Without cookies of the caller's, the transport neither stores nor sends cookies of its own.
  // With them, its own handling stays on (the default), and option 79 with value 1 switches on
  // certificate revocation checks.
  const bool cookieOption = cookies.IsEmpty()
                                ? SetOptionValue(request(), wh::kOptionDisableFeature, wh::kDisableCookies)
                                : SetOptionValue(request(), wh::kOptionEnableFeature, wh::kEnableSslRevocation);
  if (!cookieOption) return failEarly(kErrorCookieOption);
  if (options.noRedirect &&
      !SetOptionValue(request(), wh::kOptionDisableFeature, wh::kDisableRedirects)) {
    return failEarly(kErrorRedirectOption);
  }

  const Text headerBlock = PrepareRequestHeaders(options.extraHeaders, options.method, cookies,
                                                 options.completeHeaders, options.normaliseNames);
  const ByteSet wideHeaders = AnsiToUtf16(headerBlock);
  // Characters without the terminator; the empty block gives -1: up to the terminator.
  const uint32_t headersLength = static_cast<uint32_t>(wideHeaders.Length() / 2 - 1);
  if (!wh::WinHttpAddRequestHeaders(request(), Wide(wideHeaders), headersLength, wh::kAddHeaderAdd)) {
    return failOrdinary(kErrorAddHeaders);
  }

  ByteSet bodyFromText;
  if (options.bodyBytes.IsEmpty()) bodyFromText = ToByteSet(options.bodyText);
  const ByteSet& body = options.bodyBytes.IsEmpty() ? bodyFromText : options.bodyBytes;
  const uint32_t bodyLength = static_cast<uint32_t>(body.Length());
  if (!wh::WinHttpSendRequest(request(), nullptr, 0, ByteSetData(body), bodyLength, bodyLength, 0)) {
    return failOrdinary(kErrorSend);
  }
  if (!wh::WinHttpReceiveResponse(request(), nullptr)) return failOrdinary(kErrorNoResponse);

  // The reply, in the chunks the transport has ready. No window messages in here. The read
  // buffer takes its memory as the values do, so that running out of it is the fatal error box.
  ByteSet accumulator;
  std::vector<uint8_t, ReportingAllocator<uint8_t>> chunk;
  for (;;) {
    uint32_t available = 0;
    if (!wh::WinHttpQueryDataAvailable(request(), &available)) break;
    // The count is the system's 32-bit signed number: "fewer than 1 byte" takes in the -1 that
    // Wine's WinHTTP reports after a connection reset inside the header block (reading it would
    // crash inside Wine).
    if (static_cast<int32_t>(available) < 1) break;
    // Reading less than is ready is always allowed; the rest comes in the next round.
    const uint32_t size = std::min(available, kMaxReadBytes);
    chunk.assign(size, 0);
    uint32_t read = 0;
    if (!wh::WinHttpReadData(request(), chunk.data(), size, &read)) {
      statusText = kErrorRead;  // not an ending: what was read so far is used
      break;
    }
    const uint32_t got = std::min(read, size);
    if (got == 0) break;  // nothing read: the reply has ended, whatever was reported ready
    if (options.maxReplyBytes > 0 && accumulator.Length() + int64_t{got} > options.maxReplyBytes) {
      // Longer than the caller takes (an endless reply, say): nothing of it is kept.
      return failOrdinary(kErrorRead);
    }
    accumulator.Append(chunk.data(), got);
  }
  decltype(chunk)().swap(chunk);

  uint32_t headerBytes = 0;
  uint32_t index = 0;
  (void)wh::WinHttpQueryHeaders(request(), wh::kQueryRawHeadersCrlf, nullptr, nullptr, &headerBytes,
                                &index);
  ByteSet headerBuffer = BlankByteSet(static_cast<int32_t>(headerBytes));
  index = 0;
  if (!wh::WinHttpQueryHeaders(request(), wh::kQueryRawHeadersCrlf, nullptr,
                               headerBuffer.MutableData(), &headerBytes, &index)) {
    // The reply is dropped and no output is written; statusText keeps what it had.
    ProcessEvents();
    handles.Close();
    return Text();
  }

  responseHeaders = Utf16ToAnsi(headerBuffer);
  // "HTTP/1.1 200 OK\r\n..." -> "200 OK": from the 10th byte up to the line's end.
  const int32_t lineEnd = FindText(responseHeaders, "\r\n", 10);
  statusText = lineEnd == -1 ? TextMid(responseHeaders, 10, TextLength(responseHeaders))
                             : TextMid(responseHeaders, 10, lineEnd - 10);

  const ValueArray<Text> lines = SplitText(responseHeaders, "\r\n");
  const Text locationName = "Location: ";
  for (const Text& line : lines) {
    CollectSetCookieLine(line, newCookies);
    if (CompareText(TextLeft(line, 10), locationName, false) == 0) {
      location = TextMid(line, 11, TextLength(line));
    }
    ProcessEvents();
  }
  FinishSetCookieCollection(newCookies);
  if (options.mergeCookies && !cookies.IsEmpty()) newCookies = MergeCookies(cookies, newCookies);

  // The body goes into the caller's responseBytes (or the call's scratch set) without a copy.
  responseBytes = std::move(accumulator);
  Text replyText = ToText(responseBytes);
  if (detector) DecodeByDeclaredCharset(replyText, responseBytes, *detector);

  ProcessEvents();
  handles.Close();
  return replyText;
}

}  // namespace brisel
