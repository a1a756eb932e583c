#include "platform/linux/winhttp_url.h"

#include <cstring>

namespace brisel::platform::winhttp {

namespace {

template <class Char>
Char Lower(Char c) {
  return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c + 32) : c;
}

template <class Char>
bool SameIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A character that a header name may hold: anything but controls, blanks and separators.
bool IsTokenCharacter(char16_t c) {
  if (c < 32 || c == 127) return false;
  return std::u16string_view(u"()<>@,;\\\"/[]?={} \t").find(c) == std::u16string_view::npos;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t code = 0xFFFD;
    std::size_t length = 1;
    if (byte < 0x80) {
      code = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      length = 2;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4;
    }
    if (length > 1) {
      if (i + length > text.size()) {
        length = 1;
      } else {
        code = byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
          const auto next = static_cast<unsigned char>(text[i + k]);
          if ((next & 0xC0) != 0x80) {
            code = 0xFFFD;
            length = 1;
            break;
          }
          code = (code << 6) | (next & 0x3F);
        }
      }
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

std::optional<UrlParts> CrackUrl(std::u16string_view url) {
  UrlParts parts;
  const std::size_t colon = url.find(u"://");
  if (colon == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view scheme = url.substr(0, colon);
  if (EqualsIgnoringCase(scheme, u"http")) {
    parts.schemeNumber = 1;
    parts.port = 80;
  } else if (EqualsIgnoringCase(scheme, u"https")) {
    parts.schemeNumber = 2;
    parts.port = 443;
  } else {
    return std::nullopt;
  }
  parts.schemeLength = colon;
  std::size_t at = colon + 3;
  const std::size_t authorityEnd = std::min(url.find_first_of(u"/?#", at), url.size());
  std::u16string_view authority = url.substr(at, authorityEnd - at);
  const std::size_t userEnd = authority.rfind(u'@');
  if (userEnd != std::u16string_view::npos) {
    const std::u16string_view userInfo = authority.substr(0, userEnd);
    const std::size_t split = userInfo.find(u':');
    parts.userStart = at;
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
  if (portColon != std::u16string_view::npos && authority.find(u']', portColon) == std::u16string_view::npos) {
    host = authority.substr(0, portColon);
    const std::u16string_view digits = authority.substr(portColon + 1);
    if (!digits.empty()) {
      uint32_t port = 0;
      for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        port = port * 10 + (c - u'0');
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

std::string EscapeObjectName(std::u16string_view objectName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kUnsafe = "\"#<>[\\]^`{|}";
  std::string out;
  for (const char byte : ToUtf8(objectName)) {
    const auto c = static_cast<unsigned char>(byte);
    if (c <= 0x20 || c >= 0x7F || kUnsafe.find(byte) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(byte);
    }
  }
  return out;
}

bool ParseHeaderBlock(std::u16string_view block, std::vector<HeaderLine>& lines) {
  std::vector<HeaderLine> parsed;
  bool anyValid = false;
  std::size_t at = 0;
  bool first = true;
  while (at < block.size()) {
    // Lines end with CR LF; a lone LF or a lone CR ends one too, so that no value carries a
    // line break onto the wire.
    std::size_t end = block.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = block.size();
    std::size_t next = end == block.size() ? end : end + 1;
    if (block.substr(end, 2) == u"\r\n") ++next;
    const std::u16string_view line = block.substr(at, end - at);
    at = next;
    const std::size_t colon = line.find(u':');
    bool valid = colon != std::u16string_view::npos && colon > 0;
    for (std::size_t i = 0; valid && i < colon; ++i) valid = IsTokenCharacter(line[i]);
    if (!valid) {
      // Only the first line decides whether the block is taken at all.
      if (first) return false;
      continue;
    }
    first = false;
    anyValid = true;
    std::size_t valueStart = colon + 1;
    while (valueStart < line.size() && line[valueStart] == u' ') ++valueStart;
    parsed.push_back({ToUtf8(line.substr(0, colon)), ToUtf8(line.substr(valueStart))});
  }
  if (!anyValid && !block.empty()) return false;
  lines.insert(lines.end(), parsed.begin(), parsed.end());
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return SameIgnoringCase(a, b); }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) { return SameIgnoringCase(a, b); }

bool HasHeader(const std::vector<HeaderLine>& lines, std::string_view name) {
  for (const HeaderLine& line : lines) {
    if (EqualsIgnoringCase(line.name, name)) return true;
  }
  return false;
}

std::string BasicCredentials(std::u16string_view user, std::u16string_view password) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = ToUtf8(user) + ":" + ToUtf8(password);
  std::string out;
  for (std::size_t i = 0; i < plain.size(); i += 3) {
    uint32_t group = static_cast<unsigned char>(plain[i]) << 16;
    if (i + 1 < plain.size()) group |= static_cast<unsigned char>(plain[i + 1]) << 8;
    if (i + 2 < plain.size()) group |= static_cast<unsigned char>(plain[i + 2]);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(i + 1 < plain.size() ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back(i + 2 < plain.size() ? kAlphabet[group & 63] : '=');
  }
  return out;
}

std::u16string ResolveLocation(std::u16string_view base, std::u16string_view location) {
  if (CrackUrl(location)) return std::u16string(location);
  const std::optional<UrlParts> parts = CrackUrl(base);
  if (!parts) return std::u16string(location);
  const std::u16string scheme(base.substr(0, parts->schemeLength));
  if (location.substr(0, 2) == u"//") return scheme + u":" + std::u16string(location);
  const std::u16string origin(base.substr(0, parts->pathStart));
  if (!location.empty() && location[0] == u'/') return origin + std::u16string(location);
  // Relative to the directory of the current path.
  std::u16string_view path = base.substr(parts->pathStart, parts->pathLength);
  const std::size_t slash = path.rfind(u'/');
  const std::u16string directory = slash == std::u16string_view::npos ? u"/" : std::u16string(path.substr(0, slash + 1));
  return origin + directory + std::u16string(location);
}

}  // namespace brisel::platform::winhttp
