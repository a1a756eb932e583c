/*
 * Splits an absolute http or https URL into offsets, builds the URL a request goes to, escapes
 * object names and resolves redirect targets. The optional-returning CrackUrl is the one parser.
 * The WinHttpCrackUrl overload turns its offsets into pointers into the caller's text.
 * ResolveLocation uses it to test whether a Location is already absolute and to find the base's
 * scheme, origin and path. Both RequestUrl overloads share one template, so the UTF-16 and UTF-8
 * forms come out alike.
 */
#include "platform/linux/winhttp_url.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/linux/utf8.h"

namespace brisel::platform::winhttp {

namespace {

// Widens each char by a plain cast, which suits only ASCII input such as the scheme prefix and
// port digits passed here.
template <class Char>
void AppendAscii(std::basic_string<Char>& out, std::string_view ascii) {
  for (const char c : ascii) out.push_back(static_cast<Char>(c));
}

template <class Char>
std::basic_string<Char> ComposeRequestUrl(bool secure, std::basic_string_view<Char> host, uint16_t port,
                                          std::basic_string_view<Char> objectName) {
  std::basic_string<Char> url;
  AppendAscii(url, secure ? "https://" : "http://");
  const bool bracketed = host.find(Char(':')) != std::basic_string_view<Char>::npos;
  if (bracketed) url.push_back(Char('['));
  url += host;
  if (bracketed) url.push_back(Char(']'));
  url.push_back(Char(':'));
  AppendAscii(url, std::to_string(port));
  // Object name "a.html" gives ".../a.html" and an empty one gives ".../", so the path always
  // starts with a slash.
  if (objectName.empty() || objectName[0] != Char('/')) url.push_back(Char('/'));
  url += objectName;
  return url;
}

}  // namespace

std::optional<UrlParts> CrackUrl(std::u16string_view url) {
  UrlParts parts;
  const std::size_t colon = url.find(u"://");
  if (colon == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view scheme = url.substr(0, colon);
  if (EqualsIgnoringAsciiCase<char16_t>(scheme, u"http")) {
    parts.schemeNumber = kSchemeHttp;
    parts.port = 80;
  } else if (EqualsIgnoringAsciiCase<char16_t>(scheme, u"https")) {
    parts.schemeNumber = kSchemeHttps;
    parts.port = 443;
  } else {
    return std::nullopt;
  }
  parts.schemeLength = colon;
  std::size_t at = colon + 3;
  // The authority ends at the first '/', '?' or '#' after "://"; when none exists, min turns npos
  // into the end of the text.
  const std::size_t authorityEnd = std::min(url.find_first_of(u"/?#", at), url.size());
  std::u16string_view authority = url.substr(at, authorityEnd - at);
  const std::size_t userEnd = authority.rfind(u'@');
  if (userEnd != std::u16string_view::npos) {
    const std::u16string_view userInfo = authority.substr(0, userEnd);
    const std::size_t split = userInfo.find(u':');
    parts.userStart = at;
    // Without a ':' split is npos, so the user is the whole user info and the password offsets
    // stay 0.
    parts.userLength = std::min(split, userInfo.size());
    if (split != std::u16string_view::npos) {
      parts.passwordStart = at + split + 1;
      parts.passwordLength = userInfo.size() - split - 1;
    }
    at += userEnd + 1;
    authority = authority.substr(userEnd + 1);
  }
  const std::size_t portColon = authority.rfind(u':');
  std::u16string_view host = authority;
  // A colon is the port separator only when no ']' follows it: "[::1]" keeps its colons in the
  // host, while "[::1]:8080" splits at the last colon and the host keeps its brackets.
  if (portColon != std::u16string_view::npos && authority.find(u']', portColon) == std::u16string_view::npos) {
    host = authority.substr(0, portColon);
    const std::u16string_view digits = authority.substr(portColon + 1);
    // "host:" with no digits keeps the scheme's default port.
    if (!digits.empty()) {
      uint32_t port = 0;
      for (char16_t c : digits) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        port = port * 10 + (c - u'0');
        // Checked after each digit, so the uint32_t never overflows and "65536" is refused.
        if (port > 65535) return std::nullopt;
      }
      parts.port = static_cast<uint16_t>(port);
    }
  }
  parts.hostStart = at;
  parts.hostLength = host.size();
  const std::size_t pathStart = authorityEnd;
  const std::size_t extraStart = std::min(url.find_first_of(u"?#", pathStart), url.size());
  parts.pathStart = pathStart;
  parts.pathLength = extraStart - pathStart;
  parts.extraStart = extraStart;
  parts.extraLength = url.size() - extraStart;
  return parts;
}

bool CrackUrl(std::u16string_view url, UrlComponents& components) {
  const std::optional<UrlParts> parts = CrackUrl(url);
  if (!parts) return false;
  // UrlComponents takes non-const pointers; each one points into the caller's URL text and is
  // valid only while that text lives.
  auto* base = const_cast<char16_t*>(url.data());
  const auto fill = [&](char16_t*& pointer, uint32_t& partLength, std::size_t start, std::size_t count) {
    if (partLength == 0) return;  // not asked for
    pointer = base + start;
    partLength = static_cast<uint32_t>(count);
  };
  fill(components.scheme, components.schemeLength, parts->schemeStart, parts->schemeLength);
  fill(components.hostName, components.hostNameLength, parts->hostStart, parts->hostLength);
  fill(components.userName, components.userNameLength, parts->userStart, parts->userLength);
  fill(components.password, components.passwordLength, parts->passwordStart, parts->passwordLength);
  fill(components.urlPath, components.urlPathLength, parts->pathStart, parts->pathLength);
  fill(components.extraInfo, components.extraInfoLength, parts->extraStart, parts->extraLength);
  // Scheme number and port are filled whether or not any part was asked for.
  components.schemeNumber = parts->schemeNumber;
  components.port = parts->port;
  return true;
}

std::u16string RequestUrl(bool secure, std::u16string_view host, uint16_t port, std::u16string_view objectName) {
  return ComposeRequestUrl(secure, host, port, objectName);
}

std::string RequestUrl(bool secure, std::string_view host, uint16_t port, std::string_view escapedObjectName) {
  return ComposeRequestUrl(secure, host, port, escapedObjectName);
}

std::string EscapeObjectName(std::u16string_view objectName) {
  static constexpr std::string_view kUnsafe = "\"#<>[\\]^`{|}";
  std::string out;
  for (const char byte : Utf16ToUtf8(objectName)) {
    const auto c = static_cast<unsigned char>(byte);
    // Each UTF-8 byte is escaped on its own: "é" (C3 A9) becomes "%C3%A9" and a blank becomes
    // "%20".
    if (c <= 0x20 || c >= 0x7F || kUnsafe.find(byte) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kUpperHexDigits[c >> 4]);
      out.push_back(kUpperHexDigits[c & 15]);
    } else {
      out.push_back(byte);
    }
  }
  return out;
}

std::u16string ResolveLocation(std::u16string_view base, std::u16string_view location) {
  // An absolute http(s) Location is taken as is; a base that does not crack leaves the Location
  // unchanged.
  if (CrackUrl(location)) return std::u16string(location);
  const std::optional<UrlParts> parts = CrackUrl(base);
  if (!parts) return std::u16string(location);
  const std::u16string scheme(base.substr(0, parts->schemeLength));
  // "//host/x" keeps only the base's scheme.
  if (location.substr(0, 2) == u"//") return scheme + u":" + std::u16string(location);
  const std::u16string origin(base.substr(0, parts->pathStart));
  if (!location.empty() && location[0] == u'/') return origin + std::u16string(location);
  // Relative to the directory of the current path.
  std::u16string_view path = base.substr(parts->pathStart, parts->pathLength);
  // Base path "/a/b.html" with Location "c.html" gives origin + "/a/c.html"; a path without a
  // slash resolves under "/".
  const std::size_t slash = path.rfind(u'/');
  const std::u16string directory = slash == std::u16string_view::npos ? u"/" : std::u16string(path.substr(0, slash + 1));
  return origin + directory + std::u16string(location);
}

}  // namespace brisel::platform::winhttp
