/*
 * Reads the cookies that response heads set and keeps them per host and path, then builds the
 * Cookie value for later requests to matching URLs. ReadSetCookie splits one header line into its
 * pair, name and path attribute; Keep stores each under the responding URL's host and path,
 * replacing a cookie of the same name, path and host. CookiesFor picks the cookies whose host
 * equals the request's and whose path is a string prefix of the request's path, shorter paths
 * first.
 */
#include "platform/linux/winhttp_cookies.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/linux/utf8.h"
#include "platform/linux/winhttp_response.h"

namespace brisel::platform::winhttp {

namespace {

// The host and the path (without query; "/" when empty) of a request URL, which a cookie is kept
// under and matched against.
struct Place {
  std::string host;
  std::string path;
};

Place PlaceOf(std::u16string_view url, const UrlParts& parts) {
  std::string path = Utf16ToUtf8(url.substr(parts.pathStart, parts.pathLength));
  if (path.empty()) path.push_back('/');  // the root; an assignment here trips a GCC 12 false warning
  return {Utf16ToUtf8(url.substr(parts.hostStart, parts.hostLength)), std::move(path)};
}

}  // namespace

std::optional<SetCookie> ReadSetCookie(std::string_view line) {
  const std::optional<std::string_view> value = HeaderLineValue(line, "Set-Cookie");
  if (!value) return std::nullopt;
  // The min turns a missing ';' (npos) into the value's end, so a value without attributes is all
  // pair.
  const std::size_t pairEnd = std::min(value->find(';'), value->size());
  SetCookie cookie;
  cookie.pair = value->substr(0, pairEnd);
  // Without '=' the whole pair is the name.
  cookie.name = cookie.pair.substr(0, cookie.pair.find('='));
  // `at` is always the position of the ';' before the next attribute; "a=1; Path=/x; HttpOnly"
  // yields pair "a=1" and path "/x", and a later path attribute overrides an earlier one.
  for (std::size_t at = pairEnd; at < value->size();) {
    const std::size_t next = std::min(value->find(';', at + 1), value->size());
    std::string_view attribute = value->substr(at + 1, next - at - 1);
    // Only blanks are dropped; an all-blank attribute becomes empty and matches nothing.
    attribute.remove_prefix(std::min(attribute.find_first_not_of(' '), attribute.size()));
    if (StartsWithIgnoringAsciiCase<char>(attribute, "path=")) cookie.path = std::string(attribute.substr(5));
    at = next;
  }
  return cookie;
}

std::string CookieJar::CookiesFor(std::u16string_view url, const UrlParts& parts) const {
  const Place place = PlaceOf(url, parts);
  std::vector<const Cookie*> matching;
  for (const Cookie& cookie : cookies_) matching.push_back(&cookie);
  // The stable sort keeps equal-length paths in the order they were kept.
  std::stable_sort(matching.begin(), matching.end(),
                   [](const Cookie* a, const Cookie* b) { return a->path.size() < b->path.size(); });
  std::string pairs;
  for (const Cookie* cookie : matching) {
    if (!EqualsIgnoringAsciiCase<char>(cookie->host, place.host) ||
        place.path.compare(0, cookie->path.size(), cookie->path) != 0) {
      continue;
    }
    if (!pairs.empty()) pairs += "; ";
    pairs += cookie->pair;
  }
  return pairs;
}

void CookieJar::Keep(std::u16string_view url, const UrlParts& parts, const std::vector<std::string>& responseLines) {
  const Place place = PlaceOf(url, parts);
  // Index 0 is the status line and is skipped.
  for (std::size_t i = 1; i < responseLines.size(); ++i) {
    std::optional<SetCookie> cookie = ReadSetCookie(responseLines[i]);
    if (!cookie) continue;
    // Without a path attribute the request's own full path is used, e.g. "/a/b.html".
    const std::string cookiePath = cookie->path.value_or(place.path);
    // Erasing first leaves one copy per name, path and host; the new one goes to the end.
    std::erase_if(cookies_, [&](const Cookie& c) {
      return c.name == cookie->name && c.path == cookiePath && EqualsIgnoringAsciiCase<char>(c.host, place.host);
    });
    cookies_.push_back({place.host, cookiePath, std::move(cookie->name), std::move(cookie->pair)});
  }
}

}  // namespace brisel::platform::winhttp
