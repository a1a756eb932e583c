#pragma once
// The strict JSON check that Parse runs before a text reaches the script engine.
//
// A JSON text (RFC 8259) is one value with optional white space (space, tab, LF, CR) around
// it; nothing else is accepted: no comments, single quotes, unquoted keys, trailing commas,
// NaN / Infinity, hex or leading-zero numbers, control characters in strings or escapes other
// than \" \\ \/ \b \f \n \r \t \uXXXX. The check is iterative, so no depth can overflow the
// stack; nesting deeper than kMaxJsonDepth is refused, since the engine that builds the value
// would recurse that deep.
#include <cstddef>
#include <string>
#include <string_view>

namespace brisel {

inline constexpr std::size_t kMaxJsonDepth = 512;
// The most literal text that one function of the script literal holds, about.
inline constexpr std::size_t kLiteralPieceSize = 32 * 1024;

// When `json` is a JSON text, writes to `literal` the same value as a script expression that
// cannot run code: plain ASCII, every character above U+007F inside a string written as a
// \uXXXX escape (so U+2028 and U+2029 cannot end a string literal early) and the whole in
// parentheses (so that a top-level object is an object literal and a top-level string stays a
// string). A text longer than kLiteralPieceSize has its large containers built from pieces, one
// function each, so that no function holds more constants than an engine takes. Gives false,
// and leaves `literal` unspecified, for anything else.
[[nodiscard]] bool JsonTextToScriptLiteral(std::u16string_view json, std::string& literal);

// The same check without the literal: the library's answer for callers that need no literal
// (the program's own caller is Parse, through JsonTextToScriptLiteral).
[[nodiscard]] bool IsJsonText(std::u16string_view json);

}  // namespace brisel
