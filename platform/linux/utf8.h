#pragma once
// UTF-8 and UTF-16 as Windows converts between them (MultiByteToWideChar and WideCharToMultiByte
// with CP_UTF8), for every stand-in that meets UTF-8: the code-page functions and the WinHTTP
// stand-in's URLs and header text. Duktape's string form is another thing (each UTF-16 unit its
// own sequence) and stays with Duktape, in automation/duktape_strings.cpp.
#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Character {
  char32_t codePoint;
  std::size_t next;
};

// The character at `at` of UTF-8 bytes, and where the next one starts. Malformed input takes
// Windows' side: a byte that cannot start a sequence is U+FFFD by itself; a sequence that the
// end of the input cuts short is one U+FFFD for all the rest; a second byte outside its lead
// byte's range (overlong forms, surrogates, beyond U+10FFFF) makes one U+FFFD of the two;
// otherwise a sequence broken off makes one U+FFFD of the bytes before the break. Inline: the
// code-page functions call it once a character.
[[nodiscard]] inline Utf8Character ReadUtf8Character(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
  const unsigned lead = byte(0);
  if (lead < 0x80) return {lead, at + 1};
  const std::size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                           : lead >= 0xE0 && lead <= 0xEF ? 2
                           : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                          : 0;
  if (more == 0) return {kReplacementCharacter, at + 1};
  if (bytes.size() - at - 1 < more) return {kReplacementCharacter, bytes.size()};
  const unsigned second = byte(1);
  if ((second & 0xC0) != 0x80) return {kReplacementCharacter, at + 1};
  const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return {kReplacementCharacter, at + 2};
  char32_t codePoint = (lead & (0x3F >> more)) << 6 | (second & 0x3F);
  std::size_t k = 2;
  while (k <= more && (byte(k) & 0xC0) == 0x80) {
    codePoint = codePoint << 6 | (byte(k) & 0x3F);
    ++k;
  }
  if (k <= more) return {kReplacementCharacter, at + k};
  return {codePoint, at + more + 1};
}

// A code point as UTF-16 units, handed to put(char16_t): a surrogate pair above U+FFFF.
template <class Put>
void PutUtf16(char32_t codePoint, Put&& put) {
  if (codePoint >= 0x10000) {
    codePoint -= 0x10000;
    put(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    put(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  } else {
    put(static_cast<char16_t>(codePoint));
  }
}

// UTF-8 bytes as UTF-16 units, handed to put(char16_t) one by one, until the bytes end or
// full() holds.
template <class Put, class Full>
void DecodeUtf8(std::string_view bytes, Put&& put, Full&& full) {
  for (std::size_t at = 0; at < bytes.size() && !full();) {
    const Utf8Character c = ReadUtf8Character(bytes, at);
    PutUtf16(c.codePoint, put);
    at = c.next;
  }
}

[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view bytes);

// The UTF-8 sequence of one code point up to U+10FFFF, a surrogate's too (three bytes).
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-16 units as UTF-8; a surrogate without its partner becomes U+FFFD, as WideCharToMultiByte
// writes it.
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace brisel::platform
