/*
 * Wraps the ByteSet code-page conversions as std::u16string: ToUtf16String copies the unterminated
 * units out, and FromUtf16String passes the string's raw bytes to Utf16ToAnsi.
 */
#include "encoding/wide_text.h"

#include <cstring>

#include "encoding/code_page_conversions.h"

namespace brisel {

std::u16string ToUtf16String(const Text& text) {
  const ByteSet units = AnsiToUtf16(text, true);
  // Halving the byte length keeps whole units only, so an odd last byte is dropped.
  std::u16string wide(static_cast<std::size_t>(units.Length()) / 2, u'\0');
  if (!wide.empty()) std::memcpy(wide.data(), units.Data(), wide.size() * sizeof(char16_t));
  return wide;
}

Text FromUtf16String(const std::u16string& text) {
  return Utf16ToAnsi(ByteSet(text.data(), text.size() * sizeof(char16_t)));
}

}  // namespace brisel
