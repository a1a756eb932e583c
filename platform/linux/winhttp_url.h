#pragma once
// The URL and header-text rules of the WinHTTP stand-in, kept apart from the transfer itself:
// cracking a URL into its parts, escaping an object name as WinHTTP does before it sends it,
// and parsing the caller's request header block into lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform::winhttp {

// UTF-16 <-> UTF-8 for host names, paths and header text (unpaired surrogates become U+FFFD).
[[nodiscard]] std::string ToUtf8(std::u16string_view text);
[[nodiscard]] std::u16string FromUtf8(std::string_view text);

// The parts of an http or https URL, as offsets into the cracked text (in UTF-16 units).
struct UrlParts {
  int32_t schemeNumber = 0;  // 1 http, 2 https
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

// The object name as it goes on the request line: UTF-8, with the characters that WinHTTP
// escapes written as %XX (blank, controls, non-ASCII and a few delimiters; "%" stays).
[[nodiscard]] std::string EscapeObjectName(std::u16string_view objectName);

// One request header line as WinHTTP keeps it: name and value (leading blanks of the value
// dropped), sent again as "name: value".
struct HeaderLine {
  std::string name;
  std::string value;
};

// Adds the lines of a CR LF separated block to `lines`. A line that is not a header (no colon,
// an empty name, a character that a name cannot hold) is skipped, except that the block fails
// (nothing is added, false) when its first line is one.
bool ParseHeaderBlock(std::u16string_view block, std::vector<HeaderLine>& lines);

// Equal but for the letter case of A to Z, as WinHTTP compares header names.
[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b);
[[nodiscard]] bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// Whether some line has this name (ASCII letter case ignored).
[[nodiscard]] bool HasHeader(const std::vector<HeaderLine>& lines, std::string_view name);

// Base64 of "user:password" (UTF-8), for a Basic Authorization line.
[[nodiscard]] std::string BasicCredentials(std::u16string_view user, std::u16string_view password);

// A Location value resolved against the URL it came from: an absolute http(s) URL, "//host...",
// "/path" or a path relative to the current one. Gives the absolute URL.
[[nodiscard]] std::u16string ResolveLocation(std::u16string_view base, std::u16string_view location);

}  // namespace brisel::platform::winhttp
