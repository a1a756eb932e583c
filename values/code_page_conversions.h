#pragma once
// The code-page conversions: the program's 8-bit texts (code page 936, named by its number, not
// taken from the system's setting) to and from UTF-16 and from UTF-8. They sit with the values
// because the value library itself needs them: the window-system services and the fatal error
// box hand Text to the platform's UTF-16 seam.
//
// Two faces of the same conversions: UTF-16 as a string, for the platform's Unicode seams (the
// window, the automation components), and UTF-16LE or UTF-8 bytes as a ByteSet, for the web
// request routine and the download command.
#include <string>
#include <string_view>

#include "values/byte_set.h"
#include "values/text.h"

namespace brisel {

// The text's units, without a terminator.
[[nodiscard]] std::u16string ToUtf16String(TextView text);
// The text of the units up to the first zero unit, with composed characters written as one.
[[nodiscard]] Text FromUtf16String(std::u16string_view units);

// UTF-16LE code units of the text, ending with one zero unit unless dropTerminator is true.
// The empty text gives the empty set (no terminator).
[[nodiscard]] ByteSet AnsiToUtf16(TextView text, bool dropTerminator = false);

// The code-page-936 text of UTF-16LE units, up to the first zero unit; an odd last byte is ignored.
[[nodiscard]] Text Utf16ToAnsi(const ByteSet& bytes);

// The code-page-936 text of UTF-8 bytes, up to the first zero character.
[[nodiscard]] Text Utf8ToAnsi(const ByteSet& bytes);

// Addresses to hand a value to a platform call: a Text's characters (never null), a set's
// first byte (null for the empty set). TextData has no caller in the program today; it stays as
// ByteSetData's pair.
[[nodiscard]] inline const char* TextData(TextView text) { return text.Data(); }
[[nodiscard]] inline const uint8_t* ByteSetData(const ByteSet& set) { return set.Data(); }

// A zero-terminated wide string for a platform call: the set's units, or "" for the empty set.
[[nodiscard]] const char16_t* WideStringData(const ByteSet& utf16);

}  // namespace brisel
