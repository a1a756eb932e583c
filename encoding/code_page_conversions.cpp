#include "encoding/code_page_conversions.h"

#include <cstring>
#include <string>

#include "platform/code_page.h"
#include "values/wide_text.h"

namespace brisel {

namespace {
ByteSet UnitBytes(std::u16string_view units) {
  return ByteSet(units.data(), units.size() * sizeof(char16_t));
}
}  // namespace

ByteSet AnsiToUtf16(const Text& text, bool dropTerminator) {
  if (text.IsEmpty()) return {};
  const std::u16string units = ToUtf16String(text);
  if (units.empty()) return {};  // the conversion failed
  if (dropTerminator) return UnitBytes(units);
  return UnitBytes(std::u16string_view(units.c_str(), units.size() + 1));
}

Text Utf16ToAnsi(const ByteSet& bytes) {
  // An odd last byte is no unit.
  std::u16string units(static_cast<std::size_t>(bytes.Length() / 2), u'\0');
  if (!units.empty()) std::memcpy(units.data(), bytes.Data(), units.size() * sizeof(char16_t));
  return FromUtf16String(units);
}

Text Utf8ToAnsi(const ByteSet& bytes) {
  if (bytes.IsEmpty()) return {};
  // The length is given, so zero bytes inside convert like any other byte; the text then ends
  // at the first zero.
  const std::u16string units =
      MultiByteToUtf16(platform::kCodePageUtf8, reinterpret_cast<const char*>(ByteSetData(bytes)), bytes.Length());
  return Text(std::string_view(Utf16ToMultiByte(platform::kCodePage936, 0, units)));
}

const char16_t* WideStringData(const ByteSet& utf16) {
  return utf16.IsEmpty() ? u"" : reinterpret_cast<const char16_t*>(utf16.Data());
}

}  // namespace brisel
