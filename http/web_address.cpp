/*
 * Checks whether a UTF-16 text is an absolute http or https address. It matches the scheme prefix,
 * then tests every character against a forbidden set, then checks the authority: the part up to
 * the first '/', '?' or '#', read as a host and an optional port.
 */
#include "http/web_address.h"

#include "platform/ascii.h"

namespace brisel {

namespace {

// Characters that never stand in an address handed to the browser: controls, blanks and the
// invisible formatting characters (the ones a JSON serialiser writes as \u escapes).
bool IsForbiddenInAddress(char16_t c) {
  // Everything up to and including the blank, and DEL through the no-break space.
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return true;
  if (c >= 0x0600 && c <= 0x0605) return true;
  if (c == 0x061C || c == 0x070F || c == 0x180E || c == 0x17B4 || c == 0x17B5) return true;
  if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F)) return true;
  if (c == 0x3000 || c == 0xFEFF || c >= 0xFFF0) return true;
  switch (c) {
    case u'"': case u'<': case u'>': case u'\\': case u'^': case u'`': case u'{': case u'|': case u'}':
      return true;
    default:
      return false;
  }
}

// host[:port], the host a name, an IPv4 address or a bracketed IPv6 address; no userinfo.
bool IsAuthority(std::u16string_view authority) {
  std::size_t hostEnd = 0;
  if (!authority.empty() && authority.front() == u'[') {
    hostEnd = authority.find(u']');
    // The brackets must enclose at least two characters: "[::]" passes, "[:]" does not.
    if (hostEnd == std::u16string_view::npos || hostEnd < 3) return false;
    for (std::size_t i = 1; i < hostEnd; ++i) {
      const char16_t c = authority[i];
      if (platform::HexDigitValue(c) < 0 && c != u':' && c != u'.') return false;
    }
    // Steps past ']', so hostEnd points at a port colon or the end.
    ++hostEnd;
  } else {
    while (hostEnd < authority.size() && authority[hostEnd] != u':') {
      const char16_t c = authority[hostEnd];
      if (!platform::IsAsciiLetter(c) && !platform::IsAsciiDigit(c) && c != u'-' && c != u'.' && c != u'_') {
        return false;
      }
      ++hostEnd;
    }
    if (hostEnd == 0) return false;
  }
  if (hostEnd == authority.size()) return true;
  if (authority[hostEnd] != u':') return false;
  const std::u16string_view port = authority.substr(hostEnd + 1);
  // Five digits at most keeps number small before the range test: "65536" fails there.
  if (port.empty() || port.size() > 5) return false;
  long number = 0;
  for (const char16_t c : port) {
    if (!platform::IsAsciiDigit(c)) return false;
    number = number * 10 + (c - u'0');
  }
  return number <= 65535;
}

}  // namespace

bool IsWebAddress(std::u16string_view address) {
  std::size_t start = 0;
  if (platform::StartsWithIgnoringAsciiCase<char16_t>(address, u"http://")) {
    start = 7;
  } else if (platform::StartsWithIgnoringAsciiCase<char16_t>(address, u"https://")) {
    start = 8;
  } else {
    return false;
  }
  // The whole address is scanned, path and query included, not just the authority.
  for (const char16_t c : address) {
    if (IsForbiddenInAddress(c)) return false;
  }
  const std::size_t end = address.find_first_of(u"/?#", start);
  return IsAuthority(address.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
}

}  // namespace brisel
