#pragma once
// What the handles of the WinHTTP stand-in stand for: a session (proxies, time-outs), a
// connection (host and port) and a request (what the caller set on it, and the transfer under
// way), with what the caller sets on each.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/winhttp_cookies.h"
#include "platform/linux/winhttp_handles.h"
#include "platform/linux/winhttp_request_headers.h"
#include "platform/linux/winhttp_transfer.h"

namespace brisel::platform::winhttp {

struct Session final : HandleObject {
  static constexpr HandleKind kKind = HandleKind::kSession;
  Session() : HandleObject(kKind) {}

  // WinHttpOpen's proxy list: "host:port" for every scheme, or a list of "scheme=host:port"
  // entries. False when it is empty.
  bool SetProxies(std::u16string_view list);
  // WinHttpSetTimeouts, in milliseconds; false for one below -1.
  bool SetTimeouts(int32_t resolve, int32_t connect, int32_t send, int32_t receive);

  std::string httpProxy;   // "host:port" for http URLs, empty: direct
  std::string httpsProxy;  // for https URLs
  int resolveMs = 0, connectMs = 60000, sendMs = 30000, receiveMs = 30000;
};

struct Connection final : HandleObject {
  static constexpr HandleKind kKind = HandleKind::kConnection;
  Connection(std::shared_ptr<Session> s, std::u16string_view h, uint16_t p)
      : HandleObject(kKind), session(std::move(s)), host(h), port(p) {}

  const std::shared_ptr<Session> session;
  const std::u16string host;
  const uint16_t port;
};

struct Request final : HandleObject {
  static constexpr HandleKind kKind = HandleKind::kRequest;
  // An empty verb is GET, an empty object name "/".
  Request(std::shared_ptr<Connection> c, std::u16string_view verb, std::u16string_view objectName, bool secure);

  // WinHttpSetCredentials: Basic credentials for the server or the proxy.
  bool SetCredentials(uint32_t target, uint32_t scheme, std::u16string_view user, std::u16string_view password);
  // WinHttpSetOption with its 4-byte value.
  bool SetOption(uint32_t option, uint32_t value);
  // WinHttpSetOption with kOptionServerKeyPins: libcurl takes the pins in the same form.
  bool SetKeyPins(std::u16string_view pins);
  // Wakes the transfer that waits in the multi handle.
  void OnClose() override;

  const std::shared_ptr<Connection> connection;
  // One multi handle for the request's life, so that a close from another thread can wake the
  // transfer that waits in it (curl_multi_wakeup may be called from any thread).
  UniqueMulti multi;
  const std::u16string verb;
  const std::u16string objectName;
  const bool secure;
  std::optional<Credentials> serverCredentials, proxyCredentials;
  uint32_t securityFlags = 0;
  std::string keyPins;  // "sha256//...;sha256//...", empty: none
  std::size_t maxHeaderBytes = kMaxHeaderBytes;
  bool cookiesDisabled = false;
  bool redirectsDisabled = false;
  std::vector<HeaderLine> headers;  // added by the caller
  const uint8_t* body = nullptr;
  std::size_t bodyLength = 0;

  // The request as it currently goes (it changes along a redirect chain).
  std::u16string currentUrl;
  std::u16string currentVerb;
  CookieJar cookies;
  std::unique_ptr<Transfer> transfer;
  std::string finalHeaderBlock;  // the last response's block, CR LF ended lines and an empty line
  bool responseReceived = false;
};

}  // namespace brisel::platform::winhttp
