#pragma once
// WinHTTP's own cookie handling in the stand-in: the cookies a response sets (its Set-Cookie
// lines), kept for the later requests of the same redirect chain.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/winhttp_url.h"

namespace brisel::platform::winhttp {

// A cookie that a Set-Cookie line sets: its name, its "name=value" pair, and its path
// attribute when it has one.
struct SetCookie {
  std::string name;
  std::string pair;
  std::optional<std::string> path;
};

// The cookie of a "Set-Cookie:" header line (name letter case ignored); nothing for other lines.
[[nodiscard]] std::optional<SetCookie> ReadSetCookie(std::string_view line);

// The cookies of one request, by the host and path they came from.
class CookieJar {
 public:
  // The cookies that go with a request to the URL (cracked into parts): "a=1; b=2", those of
  // shorter paths first, or empty.
  [[nodiscard]] std::string CookiesFor(std::u16string_view url, const UrlParts& parts) const;
  // Keeps the cookies that a response to the URL sets (its header lines after the status line).
  // Without a path attribute a cookie belongs to the request's own path.
  void Keep(std::u16string_view url, const UrlParts& parts, const std::vector<std::string>& responseLines);

 private:
  struct Cookie {
    std::string host;
    std::string path;
    std::string name;
    std::string pair;  // name=value
  };
  std::vector<Cookie> cookies_;
};

}  // namespace brisel::platform::winhttp
