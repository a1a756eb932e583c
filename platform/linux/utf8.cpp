/*
 * Converts text between UTF-8 and UTF-16. Utf8ToUtf16 drives the header's DecodeUtf8 with a sink
 * that appends to a string and a full() that never holds. Utf16ToUtf8 first joins surrogate pairs
 * into code points, then passes each one to AppendUtf8.
 */
#include "platform/linux/utf8.h"

namespace brisel::platform {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  // Each UTF-8 byte yields at most one UTF-16 unit, so this reservation is an upper bound. A
  // four-byte sequence becomes two units, and a malformed byte becomes at most one U+FFFD.
  out.reserve(bytes.size());
  DecodeUtf8(bytes, [&](char16_t unit) { out.push_back(unit); }, [] { return false; });
  return out;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    // For example, U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Both units are
      // consumed.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // A high surrogate followed by something other than a low one consumes only itself. The next
      // unit is read again on the following pass.
      c = kReplacementCharacter;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace brisel::platform
