#pragma once
// JSON strings (RFC 8259): a quotation mark, then characters from U+0020 up other than the
// quotation mark and the backslash, or the escapes \" \\ \/ \b \f \n \r \t \uXXXX (each \u escape
// one UTF-16 unit, a surrogate alone included), then a closing quotation mark. This is the one
// reading of them: the check of a JSON text runs it over every string it meets.
#include <cstddef>
#include <string>
#include <string_view>

#include "values/text.h"

namespace brisel {

// Reads the string whose opening quotation mark stands at `at`. On success `at` is moved past
// the closing quotation mark and, when `value` is not null, the string's value is appended to
// it. Gives false when no string stands there, and leaves `at` as it was and `value`
// unspecified.
[[nodiscard]] bool ReadJsonString(std::u16string_view text, std::size_t& at, std::u16string* value);

// The value of one JSON string text: `json` is the string ("...") and nothing else, no white
// space around it. Gives false for anything else, and leaves `value` unspecified.
[[nodiscard]] bool DecodeJsonString(std::u16string_view json, std::u16string& value);

// A GBK text written as the characters of a JSON string, without the quotation marks: '"' and
// '\' escaped with a backslash, control characters as \b \f \n \r \t or \u00XX, every other
// byte as it is. A byte of 0x81 or above and the byte after it are one character and are never
// escaped (the second byte of 乗, 0x5C, is not a backslash), so a text without those characters
// comes out byte for byte as it went in.
[[nodiscard]] Text EscapeJsonStringCharacters(TextView text);

}  // namespace brisel
