#pragma once
// The URLs of the WinHTTP stand-in: cracking one into its parts, writing the URL a request goes
// to, escaping an object name as WinHTTP does before it sends it, and resolving a redirect's
// Location.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/winhttp.h"

namespace brisel::platform::winhttp {

// The parts of an http or https URL, as offsets into the cracked text (in UTF-16 units).
struct UrlParts {
  int32_t schemeNumber = 0;  // kSchemeHttp or kSchemeHttps
  std::size_t schemeStart = 0, schemeLength = 0;
  std::size_t userStart = 0, userLength = 0;
  std::size_t passwordStart = 0, passwordLength = 0;
  std::size_t hostStart = 0, hostLength = 0;
  uint16_t port = 0;
  std::size_t pathStart = 0, pathLength = 0;
  std::size_t extraStart = 0, extraLength = 0;  // "?query" and/or "#fragment"
};

// Nothing when the text is not an absolute http or https URL with a valid port. The host may be
// empty ("http:///x" cracks; connecting to it fails later).
[[nodiscard]] std::optional<UrlParts> CrackUrl(std::u16string_view url);

// WinHttpCrackUrl: the parts asked for (a length of kUrlPartWanted) as pointers into the URL.
[[nodiscard]] bool CrackUrl(std::u16string_view url, UrlComponents& components);

// The URL a request goes to, "scheme://host:port/object": the host in brackets when it holds a
// colon, the port always written, and "/" before an object name that lacks one. Written once for
// both forms: the one the request keeps (UTF-16) and the one the transport takes (a UTF-8 host
// and an object name already escaped).
[[nodiscard]] std::u16string RequestUrl(bool secure, std::u16string_view host, uint16_t port,
                                        std::u16string_view objectName);
[[nodiscard]] std::string RequestUrl(bool secure, std::string_view host, uint16_t port,
                                     std::string_view escapedObjectName);

// The object name as it goes on the request line: UTF-8, with the characters that WinHTTP
// escapes written as %XX (blank, controls, non-ASCII and a few delimiters; "%" stays).
[[nodiscard]] std::string EscapeObjectName(std::u16string_view objectName);

// A Location value resolved against the URL it came from: an absolute http(s) URL, "//host...",
// "/path" or a path relative to the current one. Gives the absolute URL.
[[nodiscard]] std::u16string ResolveLocation(std::u16string_view base, std::u16string_view location);

}  // namespace brisel::platform::winhttp
