/*
 * Holds what callers set on sessions and requests: a session's proxy list and time-outs, and a
 * request's credentials, options and key pins. Each setter returns false for input it rejects.
 * OnClose wakes the request's curl multi handle so that a transfer waiting in curl_multi_poll
 * returns.
 */
#include "platform/linux/winhttp_objects.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/linux/utf8.h"

namespace brisel::platform::winhttp {

bool Session::SetProxies(std::u16string_view proxyList) {
  const std::string list = Utf16ToUtf8(proxyList);
  if (list.empty()) return false;
  std::size_t at = 0;
  // `at` moves past each separator; with "p:8080 https=q:443" the first entry sets both proxies to
  // "p:8080" and the second sets httpsProxy to "q:443". Consecutive separators give empty entries,
  // which are skipped, later entries override earlier ones, and unknown schemes are ignored.
  while (at <= list.size()) {
    std::size_t end = list.find_first_of("; ", at);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(at, end - at);
    at = end + 1;
    if (entry.empty()) continue;
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      httpProxy = httpsProxy = entry;
    } else if (EqualsIgnoringAsciiCase<char>(entry.substr(0, equals), "http")) {
      httpProxy = entry.substr(equals + 1);
    } else if (EqualsIgnoringAsciiCase<char>(entry.substr(0, equals), "https")) {
      httpsProxy = entry.substr(equals + 1);
    }
  }
  // A non-empty list returns true even when no entry was used.
  return true;
}

bool Session::SetTimeouts(int32_t resolve, int32_t connect, int32_t send, int32_t receive) {
  // All four are checked before any is stored, so a rejected call changes nothing.
  if (resolve < -1 || connect < -1 || send < -1 || receive < -1) return false;
  // -1 and 0 both mean "no time-out" here.
  resolveMs = std::max(resolve, 0);
  connectMs = std::max(connect, 0);
  sendMs = std::max(send, 0);
  receiveMs = std::max(receive, 0);
  return true;
}

Request::Request(std::shared_ptr<Connection> c, std::u16string_view v, std::u16string_view object, bool s)
    : HandleObject(kKind),
      connection(std::move(c)),
      multi(curl_multi_init()),
      verb(v.empty() ? u"GET" : v),
      objectName(object.empty() ? u"/" : object),
      secure(s) {}

bool Request::SetCredentials(uint32_t target, uint32_t scheme, std::u16string_view user,
                             std::u16string_view password) {
  // Only Basic is taken; other schemes fail and store nothing.
  if (scheme != kAuthSchemeBasic) return false;
  if (target == kAuthTargetServer) {
    serverCredentials = Credentials{std::u16string(user), std::u16string(password)};
    return true;
  }
  if (target == kAuthTargetProxy) {
    proxyCredentials = Credentials{std::u16string(user), std::u16string(password)};
    return true;
  }
  return false;
}

bool Request::SetOption(uint32_t option, uint32_t value) {
  switch (option) {
    case kOptionSecurityFlags:
      securityFlags = value;
      return true;
    case kOptionDisableFeature:
      // These flags are only ever set, never cleared; other bits are ignored and the call still
      // succeeds.
      if ((value & kDisableCookies) != 0) cookiesDisabled = true;
      if ((value & kDisableRedirects) != 0) redirectsDisabled = true;
      return true;
    case kOptionEnableFeature:
      // Revocation checks of server certificates: certificates are not checked at all while
      // their errors are ignored, so there is nothing to switch on.
      return value == kEnableSslRevocation;
    case kOptionMaxResponseHeaderSize:
      // Zero is rejected and the limit stays as it was.
      if (value == 0) return false;
      maxHeaderBytes = value;
      return true;
    default:
      return false;
  }
}

bool Request::SetKeyPins(std::u16string_view pins) {
  // Empty pins are rejected and the earlier pins stay.
  if (pins.empty()) return false;
  keyPins = Utf16ToUtf8(pins);
  return true;
}

// CloseHandle sets `closed` before this call, so the woken drive loop sees the handle closed.
void Request::OnClose() { curl_multi_wakeup(multi.Get()); }

}  // namespace brisel::platform::winhttp
