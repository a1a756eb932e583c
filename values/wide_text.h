#pragma once
// Text as the platform's Unicode strings, converted through code page 936 at that boundary so
// that the window and the components read the same on a system of any locale; and the two
// platform conversions themselves, each asking for the needed size first. These sit with the
// values because the window-system services and the fatal error box hand Text to a UTF-16 seam.
#include <cstdint>
#include <string>
#include <string_view>

#include "values/text.h"

namespace brisel {

// MultiByteToWideChar: the UTF-16 units of `count` bytes of `bytes` in the code page; with
// count -1 the bytes are zero-terminated and the terminator is converted and counted too.
// Empty when the conversion fails.
[[nodiscard]] std::u16string MultiByteToUtf16(uint32_t codePage, const char* bytes, int count);
// WideCharToMultiByte: the bytes of the units in the code page, with the platform's flags.
// Empty when the conversion fails.
[[nodiscard]] std::string Utf16ToMultiByte(uint32_t codePage, uint32_t flags, std::u16string_view units);

// The text's units, without a terminator.
[[nodiscard]] std::u16string ToUtf16String(const Text& text);
// The text of the units up to the first zero unit, with composed characters written as one.
[[nodiscard]] Text FromUtf16String(std::u16string_view units);

}  // namespace brisel
