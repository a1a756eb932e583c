// The WinHTTP stand-in on libcurl: the fifteen functions, each handing its work to the pieces.
// It puts on the wire what WinHTTP puts there (winhttp_request_headers.h) and nothing of
// libcurl's own; the transfer, redirects and the body are winhttp_transfer.h's, the handles
// winhttp_handles.h's, and what each handle stands for winhttp_objects.h's.
#include "platform/winhttp.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/linux/winhttp_handles.h"
#include "platform/linux/winhttp_objects.h"
#include "platform/linux/winhttp_request_headers.h"
#include "platform/linux/winhttp_response.h"
#include "platform/linux/winhttp_transfer.h"
#include "platform/linux/winhttp_url.h"

namespace brisel::platform {

namespace {

using winhttp::Connection;
using winhttp::Find;
using winhttp::Request;
using winhttp::Session;

// A null pointer becomes an empty view, so optional string arguments can be passed on without a
// check.
std::u16string_view View(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

}  // namespace

bool WinHttpCheckPlatform() { return winhttp::TransportReady(); }

// The flags are ignored. A structSize that differs from this build's UrlComponents is refused
// before anything is written. A length of zero means the URL runs to its terminating zero.
bool WinHttpCrackUrl(const char16_t* url, uint32_t length, uint32_t /*flags*/, UrlComponents* components) {
  if (url == nullptr || components == nullptr || components->structSize != sizeof(UrlComponents)) return false;
  return winhttp::CrackUrl(length == 0 ? std::u16string_view(url) : std::u16string_view(url, length), *components);
}

// Only a named-proxy access type reads proxyName, and a proxy list that SetProxies refuses fails
// the whole open. The user agent, bypass list and flags are not used.
WinHttpHandle WinHttpOpen(const char16_t* /*userAgent*/, uint32_t accessType, const char16_t* proxyName,
                          const char16_t* /*proxyBypass*/, uint32_t /*flags*/) {
  if (!winhttp::TransportReady()) return nullptr;
  auto session = std::make_shared<Session>();
  if (accessType == kAccessNamedProxy && !session->SetProxies(View(proxyName))) return nullptr;
  return winhttp::OpenHandle(std::move(session));
}

bool WinHttpSetTimeouts(WinHttpHandle session, int32_t resolveTimeout, int32_t connectTimeout, int32_t sendTimeout,
                        int32_t receiveTimeout) {
  const std::shared_ptr<Session> s = Find<Session>(session);
  return s != nullptr && s->SetTimeouts(resolveTimeout, connectTimeout, sendTimeout, receiveTimeout);
}

WinHttpHandle WinHttpConnect(WinHttpHandle session, const char16_t* serverName, uint16_t port,
                             uint32_t /*reserved*/) {
  std::shared_ptr<Session> s = Find<Session>(session);
  if (s == nullptr || serverName == nullptr) return nullptr;
  // The connection is given its own share of the session.
  return winhttp::OpenHandle(std::make_shared<Connection>(std::move(s), serverName, port));
}

WinHttpHandle WinHttpOpenRequest(WinHttpHandle connection, const char16_t* verb, const char16_t* objectName,
                                 const char16_t* /*version*/, const char16_t* /*referrer*/,
                                 const char16_t* const* /*acceptTypes*/, uint32_t flags) {
  std::shared_ptr<Connection> c = Find<Connection>(connection);
  if (c == nullptr) return nullptr;
  // Only the kRequestSecure bit of the flags is read. A request whose multi comes out empty is
  // dropped here, and no handle is made for it.
  auto request = std::make_shared<Request>(std::move(c), View(verb), View(objectName), (flags & kRequestSecure) != 0);
  if (!request->multi) return nullptr;
  return winhttp::OpenHandle(std::move(request));
}

bool WinHttpSetCredentials(WinHttpHandle request, uint32_t authTargets, uint32_t authScheme, const char16_t* userName,
                           const char16_t* password, void* /*authParams*/) {
  const std::shared_ptr<Request> r = Find<Request>(request);
  return r != nullptr && userName != nullptr && password != nullptr &&
         r->SetCredentials(authTargets, authScheme, userName, password);
}

bool WinHttpSetOption(WinHttpHandle handle, uint32_t option, void* buffer, uint32_t bufferLength) {
  const std::shared_ptr<Request> r = Find<Request>(handle);
  if (r == nullptr || buffer == nullptr) return false;
  // The key-pin buffer is read as UTF-16 units counted in bytes. An odd trailing byte is dropped,
  // so a length of 9 gives 4 units.
  if (option == kOptionServerKeyPins) {
    std::u16string pins(bufferLength / sizeof(char16_t), u'\0');
    std::memcpy(pins.data(), buffer, pins.size() * sizeof(char16_t));
    return r->SetKeyPins(pins);
  }
  // Every other option must be exactly one 32-bit value.
  if (bufferLength != sizeof(uint32_t)) return false;
  uint32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  return r->SetOption(option, value);
}

bool WinHttpAddRequestHeaders(WinHttpHandle request, const char16_t* headers, uint32_t headersLength,
                              uint32_t /*modifiers*/) {
  const std::shared_ptr<Request> r = Find<Request>(request);
  if (r == nullptr || headers == nullptr) return false;
  // The modifiers are ignored, so every header is parsed into the request's list the same way.
  const std::u16string_view block =
      headersLength == kZeroTerminated ? std::u16string_view(headers) : std::u16string_view(headers, headersLength);
  return winhttp::ParseHeaderBlock(block, r->headers);
}

bool WinHttpSendRequest(WinHttpHandle request, const char16_t* headers, uint32_t headersLength, const void* optional,
                        uint32_t optionalLength, uint32_t totalLength, uintptr_t /*context*/) {
  const std::shared_ptr<Request> r = Find<Request>(request);
  // Extra headers go through the same parsing as WinHttpAddRequestHeaders before the send. A
  // headersLength of zero skips them. A null optional pointer sends no body, whatever
  // optionalLength says.
  if (r == nullptr || totalLength < optionalLength) return false;
  if (headers != nullptr && headersLength != 0 &&
      !WinHttpAddRequestHeaders(request, headers, headersLength, kAddHeaderAdd)) {
    return false;
  }
  return winhttp::SendRequest(*r, optional, optional != nullptr ? optionalLength : 0);
}

bool WinHttpReceiveResponse(WinHttpHandle request, void* /*reserved*/) {
  const std::shared_ptr<Request> r = Find<Request>(request);
  return r != nullptr && winhttp::ReceiveResponse(*r);
}

bool WinHttpQueryDataAvailable(WinHttpHandle request, uint32_t* bytesAvailable) {
  const std::shared_ptr<Request> r = Find<Request>(request);
  uint32_t count = 0;
  // The count is written only on success, and a null bytesAvailable is allowed.
  if (r == nullptr || !winhttp::WaitForBody(*r, count)) return false;
  if (bytesAvailable != nullptr) *bytesAvailable = count;
  return true;
}

bool WinHttpReadData(WinHttpHandle request, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
  const std::shared_ptr<Request> r = Find<Request>(request);
  uint32_t count = 0;
  // A null buffer is accepted only for a read of zero bytes.
  if (r == nullptr || (buffer == nullptr && bytesToRead > 0) || !winhttp::ReadBody(*r, buffer, bytesToRead, count)) {
    return false;
  }
  if (bytesRead != nullptr) *bytesRead = count;
  return true;
}

bool WinHttpQueryHeaders(WinHttpHandle request, uint32_t infoLevel, const char16_t* /*name*/, void* buffer,
                         uint32_t* bufferLength, uint32_t* index) {
  const std::shared_ptr<Request> r = Find<Request>(request);
  // Only the raw CRLF block of the final response is offered, and only after a response has been
  // received. The header name is ignored.
  if (r == nullptr || !r->responseReceived || infoLevel != kQueryRawHeadersCrlf || bufferLength == nullptr) {
    return false;
  }
  // There is one block, so any index other than zero fails.
  if (index != nullptr && *index != 0) return false;
  if (!winhttp::CopyRawBlock(r->finalHeaderBlock, buffer, *bufferLength)) return false;
  // Setting the index to 1 makes a second call with the same index fail, which ends a caller's
  // enumeration after one block.
  if (index != nullptr) *index = 1;
  return true;
}

// May come from another thread while a call on the handle waits: that call returns at once and
// fails, and the object goes when it does.
bool WinHttpCloseHandle(WinHttpHandle handle) { return winhttp::CloseHandle(handle); }

// Reports the error code that winhttp::LastError keeps for the functions above.
uint32_t GetLastError() { return winhttp::LastError(); }

}  // namespace brisel::platform
