#include "values/code_page_conversions.h"

#include <cstring>

#include "platform/code_page.h"

namespace brisel {

namespace {

// MultiByteToWideChar, asking for the size first: the UTF-16 units of `count` bytes in the code
// page; with count -1 the bytes are zero-terminated and the terminator is converted and counted
// too. Empty when the conversion fails.
std::u16string MultiByteToUtf16(uint32_t codePage, const char* bytes, int count) {
  const int n = platform::MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
  if (n <= 0) return {};
  std::u16string units(static_cast<std::size_t>(n), u'\0');
  platform::MultiByteToWideChar(codePage, 0, bytes, count, units.data(), n);
  return units;
}

// WideCharToMultiByte, asking for the size first: the bytes of the units in the code page.
// Empty when the conversion fails.
std::string Utf16ToMultiByte(uint32_t codePage, uint32_t flags, std::u16string_view units) {
  if (units.empty()) return {};
  const int count = static_cast<int>(units.size());
  const int n = platform::WideCharToMultiByte(codePage, flags, units.data(), count, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  platform::WideCharToMultiByte(codePage, flags, units.data(), count, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

ByteSet UnitBytes(std::u16string_view units) { return ByteSet(units.data(), units.size() * sizeof(char16_t)); }

}  // namespace

std::u16string ToUtf16String(TextView text) {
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

ByteSet AnsiToUtf16(TextView text, bool dropTerminator) {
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
  // at the first zero. UTF-8 goes to code page 936 without the composite check.
  const std::u16string units =
      MultiByteToUtf16(platform::kCodePageUtf8, reinterpret_cast<const char*>(ByteSetData(bytes)), bytes.Length());
  return Text(std::string_view(Utf16ToMultiByte(platform::kCodePage936, 0, units)));
}

const char16_t* WideStringData(const ByteSet& utf16) {
  return utf16.IsEmpty() ? u"" : reinterpret_cast<const char16_t*>(utf16.Data());
}

}  // namespace brisel
