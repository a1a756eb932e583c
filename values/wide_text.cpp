#include "values/wide_text.h"

#include "platform/code_page.h"

namespace brisel {

std::u16string MultiByteToUtf16(uint32_t codePage, const char* bytes, int count) {
  const int n = platform::MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
  if (n <= 0) return {};
  std::u16string units(static_cast<std::size_t>(n), u'\0');
  platform::MultiByteToWideChar(codePage, 0, bytes, count, units.data(), n);
  return units;
}

std::string Utf16ToMultiByte(uint32_t codePage, uint32_t flags, std::u16string_view units) {
  if (units.empty()) return {};
  const int count = static_cast<int>(units.size());
  const int n = platform::WideCharToMultiByte(codePage, flags, units.data(), count, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  platform::WideCharToMultiByte(codePage, flags, units.data(), count, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::u16string ToUtf16String(const Text& text) {
  if (text.IsEmpty()) return {};
  // Zero-terminated (-1): the text's last byte is converted as Windows converts it before a zero.
  std::u16string units = MultiByteToUtf16(platform::kCodePage936, text.Data(), -1);
  if (!units.empty()) units.pop_back();  // the terminator
  return units;
}

Text FromUtf16String(std::u16string_view units) {
  // Read as a text: up to the first zero, which is where a zero unit of the input went.
  return Text(std::string_view(Utf16ToMultiByte(platform::kCodePage936, platform::kCompositeCheck, units)));
}

}  // namespace brisel
