#include "http/web_request.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <stop_token>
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

using UniqueInternet = platform::UniqueHandle<platform::WinHttpHandle, &platform::WinHttpCloseHandle>;

constexpr int32_t kDefaultTimeoutMs = 30000;
// The largest piece of the reply read at once.
constexpr uint32_t kMaxReadBytes = 1u << 20;
// The response header block of a call that bounds its reply: Windows' default.
constexpr uint32_t kMaxHeaderBytes = 64 * 1024;
constexpr uint32_t kSecurityFlags = platform::kIgnoreUnknownCa | platform::kIgnoreCertWrongUsage |
                                    platform::kIgnoreCertCnInvalid | platform::kIgnoreCertDateInvalid;
static_assert(kSecurityFlags == 0x3300);

constexpr std::array<const char*, 8> kVerbs = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

// The output the caller asked for, or a scratch value of the call.
template <class T>
T& OutputOr(T* requested, T& scratch) {
  return requested != nullptr ? *requested : scratch;
}

// The UTF-16 characters [text, text + count) as a set without terminator.
ByteSet WideCharacters(const char16_t* text, uint32_t count) {
  if (text == nullptr || count == 0) return ByteSet();
  return ByteSet(text, std::size_t{count} * sizeof(char16_t));
}

bool SetOptionValue(platform::WinHttpHandle handle, uint32_t option, uint32_t value) {
  return platform::WinHttpSetOption(handle, option, &value, sizeof value);
}

}  // namespace

// The open handles of one call. Closing runs request, connection, session, once each, on every
// path out: explicitly at an ending, by the destructor, or from the thread that requests a stop
// of the call's token (its stop callback). The transport lets any thread close a handle while a
// call on it waits, and refuses a closed one, so a handle taken here may be used after the lock.
class RequestHandles {
 public:
  enum Slot { kSession, kConnection, kRequest };

  explicit RequestHandles(const std::stop_token& stopToken) : onStop_(stopToken, StopCallback{this}) {}
  RequestHandles(const RequestHandles&) = delete;
  RequestHandles& operator=(const RequestHandles&) = delete;
  // The stop callback goes first (onStop_ is the last member): once it is gone no other thread
  // touches the slots.
  ~RequestHandles() = default;

  // Keeps a handle just opened; after a stop it is closed at once, and its slot stays empty.
  void Keep(Slot slot, platform::WinHttpHandle handle) {
    const std::lock_guard lock(mutex_);
    UniqueInternet kept(handle);
    if (!stopped_) slots_[slot] = std::move(kept);
  }

  // The handle of a slot; null when it was never opened or has been closed.
  [[nodiscard]] platform::WinHttpHandle Get(Slot slot) const {
    const std::lock_guard lock(mutex_);
    return slots_[slot].Get();
  }

  void Close() {
    const std::lock_guard lock(mutex_);
    CloseLocked();
  }

 private:
  struct StopCallback {
    RequestHandles* handles;
    void operator()() const {
      const std::lock_guard lock(handles->mutex_);
      handles->stopped_ = true;
      handles->CloseLocked();
    }
  };

  void CloseLocked() {
    slots_[kRequest].Reset();
    slots_[kConnection].Reset();
    slots_[kSession].Reset();
  }

  mutable std::mutex mutex_;
  bool stopped_ = false;
  std::array<UniqueInternet, 3> slots_;
  // Runs at once when the stop was requested before the call.
  std::stop_callback<StopCallback> onStop_;
};

const char* RequestVerb(int32_t method) {
  if (method < 0 || method >= static_cast<int32_t>(kVerbs.size())) return kVerbs[0];
  return kVerbs[static_cast<std::size_t>(method)];
}

namespace {

// How a failed step ends the call. An ordinary ending lets waiting window messages through
// before the handles close; an early one closes them at once. A null status text leaves the
// caller's statusText as it was.
struct Ending {
  const char* statusText;
  bool early = false;
  RequestFailure failure = RequestFailure::kBeforeAnswer;
};
using StepResult = std::optional<Ending>;  // nothing: the call goes on
constexpr StepResult kGoOn = std::nullopt;

// One call of WebRequest, step by step, each step a member named for what it does. The charset
// detector lives for the whole call: made before any transport call and destroyed after the
// handles are closed (members are destroyed in reverse order).
class RequestCall {
 public:
  RequestCall(TextView url, const WebRequestOptions& options)
      : url_(url),
        options_(options),
        detector_(options.decodeDeclaredCharset ? std::make_optional<RegexObject>() : std::nullopt),
        handles_(options.stopToken),
        cookies_(OutputOr(options.cookies, scratchCookies_)),
        newCookies_(OutputOr(options.newCookies, scratchNewCookies_)),
        responseHeaders_(OutputOr(options.responseHeaders, scratchHeaders_)),
        location_(OutputOr(options.location, scratchLocation_)),
        statusText_(OutputOr(options.statusText, scratchStatus_)),
        responseBytes_(OutputOr(options.responseBytes, scratchBytes_)),
        failure_(OutputOr(options.failure, scratchFailure_)) {}

  Text Run() {
    using Step = StepResult (RequestCall::*)();
    static constexpr Step kSteps[] = {
        &RequestCall::CheckPlatform,  &RequestCall::CrackUrl,       &RequestCall::OpenSession,
        &RequestCall::SetTimeouts,    &RequestCall::Connect,        &RequestCall::OpenRequest,
        &RequestCall::SetCredentials, &RequestCall::SetOptions,     &RequestCall::AddHeaders,
        &RequestCall::Send,           &RequestCall::ReadBody,       &RequestCall::ReadResponseHeaders,
    };
    for (const Step step : kSteps) {
      if (const StepResult ending = (this->*step)()) return End(*ending);
    }
    ReadHeaderLines();
    failure_ = bodyFailure_;
    Text replyText = TakeReply();
    ProcessEvents();
    handles_.Close();
    return replyText;
  }

 private:
  [[nodiscard]] platform::WinHttpHandle Session() const { return handles_.Get(RequestHandles::kSession); }
  [[nodiscard]] platform::WinHttpHandle Connection() const { return handles_.Get(RequestHandles::kConnection); }
  [[nodiscard]] platform::WinHttpHandle Request() const { return handles_.Get(RequestHandles::kRequest); }

  Text End(const Ending& ending) {
    if (ending.statusText != nullptr) statusText_ = ending.statusText;
    failure_ = options_.stopToken.stop_requested() ? RequestFailure::kCancelled : ending.failure;
    if (!ending.early) ProcessEvents();
    handles_.Close();
    return Text();
  }

  StepResult CheckPlatform() {
    if (!platform::WinHttpCheckPlatform()) return Ending{kErrorNoWinHttp, true};
    return kGoOn;
  }

  // The host, port, scheme and object name (path and query) of the address.
  StepResult CrackUrl() {
    const ByteSet wideUrl = AnsiToUtf16(url_);
    platform::UrlComponents parts;
    parts.schemeLength = platform::kUrlPartWanted;
    parts.hostNameLength = platform::kUrlPartWanted;
    parts.urlPathLength = platform::kUrlPartWanted;
    parts.extraInfoLength = platform::kUrlPartWanted;
    const uint32_t urlLength = static_cast<uint32_t>(wideUrl.Length() / 2 - (wideUrl.IsEmpty() ? 0 : 1));
    if (!platform::WinHttpCrackUrl(WideStringData(wideUrl), urlLength, 0, &parts)) return Ending{kErrorCrackUrl};

    hostName_ = Utf16ToAnsi(WideCharacters(parts.hostName, parts.hostNameLength));
    if (static_cast<int32_t>(parts.urlPathLength) < 1) {
      objectName_ = AnsiToUtf16("/");  // a query without a path is not sent
    } else {
      const ByteSet path = WideCharacters(parts.urlPath, parts.urlPathLength);
      const ByteSet extra = WideCharacters(parts.extraInfo, parts.extraInfoLength);
      const ByteSet terminator = BlankByteSet(2);
      objectName_ = ConcatByteSets(path, extra, terminator);
    }
    port_ = parts.port;
    secure_ = parts.schemeNumber == platform::kSchemeHttps;
    return kGoOn;
  }

  StepResult OpenSession() {
    const bool viaProxy = !options_.proxyAddress.IsEmpty();
    Text proxyName;
    if (viaProxy) proxyName = secure_ ? options_.proxyAddress : ConcatTexts("http=", options_.proxyAddress);
    const ByteSet wideProxyName = AnsiToUtf16(proxyName);
    handles_.Keep(RequestHandles::kSession,
                  platform::WinHttpOpen(nullptr, viaProxy ? platform::kAccessNamedProxy : platform::kAccessNoProxy,
                                        viaProxy ? WideStringData(wideProxyName) : nullptr, nullptr, 0));
    if (Session() == nullptr) return Ending{kErrorOpenSession};
    return kGoOn;
  }

  StepResult SetTimeouts() {
    const int32_t timeoutMs = options_.timeoutSeconds > 0 ? options_.timeoutSeconds * 1000 : kDefaultTimeoutMs;
    if (!platform::WinHttpSetTimeouts(Session(), timeoutMs, timeoutMs, timeoutMs, timeoutMs)) {
      return Ending{kErrorSetTimeouts};
    }
    return kGoOn;
  }

  StepResult Connect() {
    const ByteSet wideHost = AnsiToUtf16(hostName_);
    handles_.Keep(RequestHandles::kConnection,
                  platform::WinHttpConnect(Session(), WideStringData(wideHost), port_, 0));
    if (Connection() == nullptr) return Ending{kErrorConnect};
    return kGoOn;
  }

  StepResult OpenRequest() {
    const ByteSet wideVerb = AnsiToUtf16(RequestVerb(options_.method));
    handles_.Keep(RequestHandles::kRequest,
                  platform::WinHttpOpenRequest(Connection(), WideStringData(wideVerb), WideStringData(objectName_),
                                               nullptr, nullptr, nullptr, secure_ ? platform::kRequestSecure : 0));
    if (Request() == nullptr) return Ending{kErrorOpenRequest};
    return kGoOn;
  }

  // Basic credentials for the server, then for the proxy; a pair with an empty half is not set.
  StepResult SetCredentials() {
    const auto set = [&](uint32_t target, TextView user, TextView password) {
      if (user.IsEmpty() || password.IsEmpty()) return true;
      const ByteSet wideUser = AnsiToUtf16(user);
      const ByteSet widePassword = AnsiToUtf16(password);
      return platform::WinHttpSetCredentials(Request(), target, platform::kAuthSchemeBasic, WideStringData(wideUser),
                                             WideStringData(widePassword), nullptr);
    };
    if (!set(platform::kAuthTargetServer, options_.userName, options_.password) ||
        !set(platform::kAuthTargetProxy, options_.proxyUserName, options_.proxyPassword)) {
      return Ending{kErrorSetCredentials, true};
    }
    return kGoOn;
  }

  StepResult SetOptions() {
    // Certificate errors never stop an HTTPS request, set on plain HTTP requests too; unless the
    // caller wants the server verified: then the transport's own check stays on, or the pins
    // replace it.
    const bool pinned = options_.verifyCertificate && !options_.keyPins.IsEmpty();
    if (!options_.verifyCertificate || pinned) {
      if (!SetOptionValue(Request(), platform::kOptionSecurityFlags, kSecurityFlags)) {
        return Ending{kErrorSecurityFlags, true};
      }
    }
    if (pinned) {
      ByteSet pins = AnsiToUtf16(options_.keyPins);
      if (!platform::WinHttpSetOption(Request(), platform::kOptionServerKeyPins, pins.MutableData(),
                                      static_cast<uint32_t>(pins.Length() - 2))) {
        return Ending{kErrorSecurityFlags, true};
      }
    }
    // A caller that bounds the reply bounds its head too, where the transport would take more.
    if (options_.maxReplyBytes > 0) {
      (void)SetOptionValue(Request(), platform::kOptionMaxResponseHeaderSize, kMaxHeaderBytes);
    }
    // Without cookies of the caller's, the transport neither stores nor sends cookies of its own.
    // With them, its own handling stays on (the default), and option 79 with value 1 switches on
    // certificate revocation checks.
    const bool cookieOption =
        cookies_.IsEmpty() ? SetOptionValue(Request(), platform::kOptionDisableFeature, platform::kDisableCookies)
                           : SetOptionValue(Request(), platform::kOptionEnableFeature, platform::kEnableSslRevocation);
    if (!cookieOption) return Ending{kErrorCookieOption, true};
    if (options_.noRedirect &&
        !SetOptionValue(Request(), platform::kOptionDisableFeature, platform::kDisableRedirects)) {
      return Ending{kErrorRedirectOption, true};
    }
    return kGoOn;
  }

  StepResult AddHeaders() {
    const Text headerBlock = PrepareRequestHeaders(options_.extraHeaders, options_.method, cookies_,
                                                   options_.completeHeaders, options_.normaliseNames);
    const ByteSet wideHeaders = AnsiToUtf16(headerBlock);
    // Characters without the terminator; the empty block gives -1: up to the terminator.
    const uint32_t headersLength = static_cast<uint32_t>(wideHeaders.Length() / 2 - 1);
    if (!platform::WinHttpAddRequestHeaders(Request(), WideStringData(wideHeaders), headersLength,
                                            platform::kAddHeaderAdd)) {
      return Ending{kErrorAddHeaders};
    }
    return kGoOn;
  }

  // Sends the body (the bytes, or else the text's bytes) and waits for the response.
  StepResult Send() {
    ByteSet bodyFromText;
    if (options_.bodyBytes.IsEmpty()) bodyFromText = ToByteSet(options_.bodyText);
    const ByteSet& body = options_.bodyBytes.IsEmpty() ? bodyFromText : options_.bodyBytes;
    const uint32_t bodyLength = static_cast<uint32_t>(body.Length());
    if (!platform::WinHttpSendRequest(Request(), nullptr, 0, ByteSetData(body), bodyLength, bodyLength, 0)) {
      return Ending{kErrorSend, false, TransportFailure(RequestFailure::kBeforeAnswer)};
    }
    if (!platform::WinHttpReceiveResponse(Request(), nullptr)) {
      return Ending{kErrorNoResponse, false, TransportFailure(RequestFailure::kNoAnswer)};
    }
    return kGoOn;
  }

  // The reply, in the chunks the transport has ready. No window messages in here. The read
  // buffer takes its memory as the values do, so that running out of it is the fatal error box.
  StepResult ReadBody() {
    std::vector<uint8_t, ReportingAllocator<uint8_t>> chunk;
    for (;;) {
      // A cancelled call reads no further, even where the transport would go on.
      if (options_.stopToken.stop_requested()) return Ending{kErrorRead, false, RequestFailure::kCancelled};
      uint32_t available = 0;
      if (!platform::WinHttpQueryDataAvailable(Request(), &available)) {
        NoteReadFailure();
        break;
      }
      // The count is the system's 32-bit signed number: "fewer than 1 byte" takes in the -1 that
      // Wine's WinHTTP reports after a connection reset inside the header block (reading it would
      // crash inside Wine).
      if (static_cast<int32_t>(available) < 1) break;
      // Reading less than is ready is always allowed; the rest comes in the next round.
      const uint32_t size = std::min(available, kMaxReadBytes);
      chunk.assign(size, 0);
      uint32_t read = 0;
      if (!platform::WinHttpReadData(Request(), chunk.data(), size, &read)) {
        NoteReadFailure();
        statusText_ = kErrorRead;  // not an ending: what was read so far is used
        break;
      }
      const uint32_t got = std::min(read, size);
      if (got == 0) break;  // nothing read: the reply has ended, whatever was reported ready
      if (options_.maxReplyBytes > 0 && body_.Length() + int64_t{got} > options_.maxReplyBytes) {
        // Longer than the caller takes (an endless reply, say): nothing of it is kept.
        return Ending{kErrorRead, false, RequestFailure::kReplyTooLong};
      }
      body_.Append(chunk.data(), got);
    }
    return kGoOn;
  }

  // A failed read of the body is not an ending; a time-out there is told all the same, and the
  // reply is then what was read.
  void NoteReadFailure() {
    const RequestFailure cause = TransportFailure(RequestFailure::kNone);
    if (cause != RequestFailure::kNone) bodyFailure_ = cause;
  }

  // Why the transport call just made failed, from its last error; `step` when it does not say.
  [[nodiscard]] static RequestFailure TransportFailure(RequestFailure step) {
    switch (platform::GetLastError()) {
      case platform::kErrorTimeout:
        return RequestFailure::kTimedOut;
      case platform::kErrorOperationCancelled:
        return RequestFailure::kCancelled;
      case platform::kErrorSecureCertDateInvalid:
      case platform::kErrorSecureCertCnInvalid:
      case platform::kErrorSecureInvalidCa:
      case platform::kErrorSecureCertRevFailed:
      case platform::kErrorSecureChannelError:
      case platform::kErrorSecureInvalidCert:
      case platform::kErrorSecureCertRevoked:
      case platform::kErrorSecureFailure:
      case platform::kErrorSecureCertWrongUsage:
        return RequestFailure::kCertificate;
      case platform::kErrorHeaderSizeOverflow:
      case platform::kErrorResponseDrainOverflow:
        return RequestFailure::kReplyTooLong;
      default:
        return step;
    }
  }

  // The raw header block, and the status ("HTTP/1.1 200 OK\r\n..." gives "200 OK": from the
  // 10th byte up to the line's end). When the block cannot be had, the reply is dropped and no
  // output is written; statusText keeps what it had.
  StepResult ReadResponseHeaders() {
    uint32_t headerBytes = 0;
    uint32_t index = 0;
    (void)platform::WinHttpQueryHeaders(Request(), platform::kQueryRawHeadersCrlf, nullptr, nullptr, &headerBytes,
                                        &index);
    ByteSet headerBuffer = BlankByteSet(static_cast<int32_t>(headerBytes));
    index = 0;
    if (!platform::WinHttpQueryHeaders(Request(), platform::kQueryRawHeadersCrlf, nullptr,
                                       headerBuffer.MutableData(), &headerBytes, &index)) {
      return Ending{nullptr, false, RequestFailure::kNoHeaders};
    }
    responseHeaders_ = Utf16ToAnsi(headerBuffer);
    const int32_t lineEnd = FindText(responseHeaders_, "\r\n", 10);
    statusText_ = lineEnd == -1 ? TextMid(responseHeaders_, 10, TextLength(responseHeaders_))
                                : TextMid(responseHeaders_, 10, lineEnd - 10);
    return kGoOn;
  }

  // The Set-Cookie lines and the Location line, one header line at a time.
  void ReadHeaderLines() {
    const ValueArray<Text> lines = SplitText(responseHeaders_, "\r\n");
    const Text locationName = "Location: ";
    for (const Text& line : lines) {
      CollectSetCookieLine(line, newCookies_);
      if (CompareText(TextLeft(line, 10), locationName, false) == 0) {
        location_ = TextMid(line, 11, TextLength(line));
      }
      ProcessEvents();
    }
    FinishSetCookieCollection(newCookies_);
    if (options_.mergeCookies && !cookies_.IsEmpty()) newCookies_ = MergeCookies(cookies_, newCookies_);
  }

  // The body goes into the caller's responseBytes (or the call's scratch set) without a copy;
  // the reply text is its bytes, decoded by a declared charset when the caller wants that.
  Text TakeReply() {
    responseBytes_ = std::move(body_);
    Text replyText = ToText(responseBytes_);
    if (detector_) DecodeByDeclaredCharset(replyText, responseBytes_, *detector_);
    return replyText;
  }

  TextView url_;
  const WebRequestOptions& options_;
  std::optional<RegexObject> detector_;
  RequestHandles handles_;

  Text scratchCookies_, scratchNewCookies_, scratchHeaders_, scratchLocation_, scratchStatus_;
  ByteSet scratchBytes_;
  RequestFailure scratchFailure_ = RequestFailure::kNone;
  Text& cookies_;
  Text& newCookies_;
  Text& responseHeaders_;
  Text& location_;
  Text& statusText_;
  ByteSet& responseBytes_;
  RequestFailure& failure_;

  // What the steps find out on the way.
  Text hostName_;
  ByteSet objectName_;
  uint16_t port_ = 0;
  bool secure_ = false;
  ByteSet body_;
  RequestFailure bodyFailure_ = RequestFailure::kNone;  // why the body's read ended early, if it says
};

}  // namespace

Text WebRequest(TextView url, const WebRequestOptions& options) { return RequestCall(url, options).Run(); }

}  // namespace brisel
