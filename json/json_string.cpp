/*
 * Converts between JSON string syntax and text. ReadJsonString walks one quoted token in UTF-16
 * with a local cursor and decodes it unit by unit. DecodeJsonString wraps it and requires that
 * token to be the whole input. EscapeJsonStringCharacters goes the other way, over GBK bytes.
 */
#include "json/json_string.h"

#include "platform/ascii.h"

namespace brisel {

namespace {

// The unit that a one-character escape stands for (the character after the backslash); -1 when
// that is none of them.
int ShortEscapeUnit(char16_t e) {
  switch (e) {
    case u'"': return u'"';
    case u'\\': return u'\\';
    case u'/': return u'/';
    case u'b': return u'\b';
    case u'f': return u'\f';
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    default: return -1;
  }
}

}  // namespace

Text EscapeJsonStringCharacters(TextView text) {
  const std::string_view bytes = text.View();
  Text escaped;
  escaped.Reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // A double-byte character. Code page 936 has 0x80 as a character of its own, so a quote
    // after it is a quote, and escaped.
    if (byte >= 0x81 && at + 1 < bytes.size()) {
      // The pair is copied even when its second byte is '"' or '\\'. A lead byte that is the last
      // byte falls through to the switch and is copied alone.
      escaped.Append(bytes.substr(at, 2));
      ++at;
      continue;
    }
    switch (byte) {
      case '"': escaped.Append("\\\""); break;
      case '\\': escaped.Append("\\\\"); break;
      case '\b': escaped.Append("\\b"); break;
      case '\f': escaped.Append("\\f"); break;
      case '\n': escaped.Append("\\n"); break;
      case '\r': escaped.Append("\\r"); break;
      case '\t': escaped.Append("\\t"); break;
      default:
        if (byte < 0x20) {
          const char unit[] = {'\\', 'u', '0', '0', platform::kUpperHexDigits[byte >> 4],
                               platform::kUpperHexDigits[byte & 15]};
          escaped.Append(std::string_view(unit, sizeof unit));
        } else {
          escaped.Append(bytes.substr(at, 1));
        }
    }
  }
  return escaped;
}

bool ReadJsonString(std::u16string_view text, std::size_t& at, std::u16string* value) {
  if (at >= text.size() || text[at] != u'"') return false;
  // The scan uses a local cursor, so on any failure `at` keeps its old value while `value` may
  // already hold some units.
  std::size_t p = at + 1;
  for (;;) {
    if (p == text.size()) return false;
    const char16_t c = text[p];
    if (c == u'"') break;
    if (c < 0x20) return false;
    if (c != u'\\') {
      if (value != nullptr) value->push_back(c);
      ++p;
      continue;
    }
    if (++p == text.size()) return false;
    int unit = ShortEscapeUnit(text[p]);
    if (unit >= 0) {
      ++p;
    } else if (text[p] == u'u' && text.size() - p > 4) {
      unit = 0;
      for (std::size_t k = 1; k <= 4; ++k) {
        const int digit = platform::HexDigitValue(text[p + k]);
        if (digit < 0) return false;
        unit = unit * 16 + digit;
      }
      p += 5;
    } else {
      return false;
    }
    if (value != nullptr) value->push_back(static_cast<char16_t>(unit));
  }
  at = p + 1;
  return true;
}

bool DecodeJsonString(std::u16string_view json, std::u16string& value) {
  value.clear();
  std::size_t at = 0;
  return ReadJsonString(json, at, &value) && at == json.size();
}

}  // namespace brisel
