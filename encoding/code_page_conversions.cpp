#include "encoding/code_page_conversions.h"

#include <string>

#include "platform/code_page.h"
#include "values/text_operations.h"

namespace brisel {

namespace {
const char16_t* Units(const ByteSet& set) { return reinterpret_cast<const char16_t*>(set.Data()); }
char16_t* Units(ByteSet& set) { return reinterpret_cast<char16_t*>(set.MutableData()); }
}  // namespace

ByteSet AnsiToUtf16(const Text& text, bool dropTerminator) {
  if (text.IsEmpty()) return {};
  // Length -1: the terminating zero is converted and counted too.
  const int n = platform::MultiByteToWideChar(platform::kCodePage936, 0, TextData(text), -1, nullptr, 0);
  ByteSet units = BlankByteSet(2 * n);
  if (units.IsEmpty()) return {};
  platform::MultiByteToWideChar(platform::kCodePage936, 0, TextData(text), -1, Units(units), n);
  if (dropTerminator) return ByteSetLeft(units, units.Length() - 2);
  return units;
}

Text Utf16ToAnsi(const ByteSet& bytes) {
  const int n = bytes.Length() / 2;  // an odd last byte is no unit
  if (n == 0) return {};
  const int m = platform::WideCharToMultiByte(platform::kCodePage936, platform::kCompositeCheck, Units(bytes), n, nullptr,
                                              0, nullptr, nullptr);
  if (m <= 0) return {};
  std::string buffer(static_cast<std::size_t>(m), '\0');
  platform::WideCharToMultiByte(platform::kCodePage936, platform::kCompositeCheck, Units(bytes), n, buffer.data(), m,
                                nullptr, nullptr);
  // Read as a text: up to the first zero, which is where a zero unit in the input went.
  return Text(std::string_view(buffer));
}

Text Utf8ToAnsi(const ByteSet& bytes) {
  if (bytes.IsEmpty()) return {};
  // The length is given, so zero bytes inside convert like any other byte.
  const char* utf8 = reinterpret_cast<const char*>(ByteSetData(bytes));
  const int n = platform::MultiByteToWideChar(platform::kCodePageUtf8, 0, utf8, bytes.Length(), nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(n) + 1, u'\0');  // the last unit stays zero
  platform::MultiByteToWideChar(platform::kCodePageUtf8, 0, utf8, bytes.Length(), wide.data(), n);
  const int m = platform::WideCharToMultiByte(platform::kCodePage936, 0, wide.data(), n + 1, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return {};
  std::string buffer(static_cast<std::size_t>(m), ' ');
  platform::WideCharToMultiByte(platform::kCodePage936, 0, wide.data(), n + 1, buffer.data(), m, nullptr, nullptr);
  return Text(std::string_view(buffer));  // up to the first zero: the end, or a zero from the input
}

const char16_t* WideStringData(const ByteSet& utf16) { return utf16.IsEmpty() ? u"" : Units(utf16); }

}  // namespace brisel
