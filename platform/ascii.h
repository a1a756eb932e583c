#pragma once
// Facts of ASCII characters that the whole tree asks: letter case and hexadecimal digits. They
// hold for a GBK byte, a UTF-8 byte and a UTF-16 unit alike (no other character has case or is
// a hex digit here), so each is written once, over any character type. The header sits beneath
// every layer, so that the platform's stand-ins share it with the program.
#include <cstddef>
#include <string_view>

namespace brisel::platform {

template <class Char>
[[nodiscard]] constexpr bool IsAsciiUpper(Char c) {
  return c >= Char('A') && c <= Char('Z');
}

template <class Char>
[[nodiscard]] constexpr bool IsAsciiLetter(Char c) {
  return IsAsciiUpper(c) || (c >= Char('a') && c <= Char('z'));
}

template <class Char>
[[nodiscard]] constexpr bool IsAsciiDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

template <class Char>
[[nodiscard]] constexpr Char AsciiToLower(Char c) {
  return IsAsciiUpper(c) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <class Char>
[[nodiscard]] constexpr Char AsciiToUpper(Char c) {
  return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

// Equal when the ASCII letters are folded; every other character compares as it is.
template <class Char>
[[nodiscard]] constexpr bool EqualsIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  }
  return true;
}

template <class Char>
[[nodiscard]] constexpr bool StartsWithIgnoringAsciiCase(std::basic_string_view<Char> text,
                                                         std::basic_string_view<Char> prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The value of a hexadecimal digit (either case), or -1 for any other character.
template <class Char>
[[nodiscard]] constexpr int HexDigitValue(Char c) {
  if (IsAsciiDigit(c)) return static_cast<int>(c - Char('0'));
  if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
  if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
  return -1;
}

// The digits that write a value in hexadecimal.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

}  // namespace brisel::platform
