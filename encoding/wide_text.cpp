#include "encoding/wide_text.h"

#include "encoding/code_page_conversions.h"

namespace brisel {

std::u16string ToUtf16String(const Text& text) {
  const ByteSet units = AnsiToUtf16(text, true);
  return std::u16string(reinterpret_cast<const char16_t*>(units.View().data()),
                        static_cast<std::size_t>(units.Length()) / 2);
}

Text FromUtf16String(const std::u16string& text) {
  return Utf16ToAnsi(ByteSet(text.data(), text.size() * sizeof(char16_t)));
}

}  // namespace brisel
