#pragma once
// The request header lines of the WinHTTP stand-in, as WinHTTP puts them on the wire: the
// caller's block parsed into lines, then the lines of WinHTTP's own (Host, Authorization,
// Content-Length, Connection: Keep-Alive) unless the caller gave them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform::winhttp {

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

// Basic credentials set on a request.
struct Credentials {
  std::u16string user;
  std::u16string password;
};

// What the lines of WinHTTP's own are made from.
struct RequestFacts {
  std::u16string_view verb;
  std::u16string_view host;  // as the URL names it
  uint16_t port = 0;
  bool secure = false;
  const Credentials* credentials = nullptr;  // for the server; null: none set
  std::size_t bodyLength = 0;
  std::string_view storedCookies;  // WinHTTP's own cookies for the request, "a=1; b=2", or empty
};

// The header lines in the order WinHTTP sends them, without line ends. Credentials set on the
// request replace the caller's Authorization line; WinHTTP's own cookies join the caller's
// Cookie line, or make one of their own.
[[nodiscard]] std::vector<std::string> ComposeRequestHeaders(const std::vector<HeaderLine>& callerLines,
                                                             const RequestFacts& facts);

}  // namespace brisel::platform::winhttp
