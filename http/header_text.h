#pragma once
// Small cutting operations for header lines and header blocks. Pure functions: they keep no
// state and return fresh values. Searches here are letter-case significant and walk by
// character, so a delimiter is never matched on the second byte of a double-byte character.
#include "values/text.h"

namespace brisel {

// The text before the first occurrence of delimiter; empty when it does not occur.
[[nodiscard]] Text TextBefore(TextView text, TextView delimiter);

// The text after the last occurrence of delimiter that ends before the text's last byte;
// empty when there is none.
[[nodiscard]] Text TextAfterLast(TextView text, TextView delimiter);

// The bytes strictly between the first left delimiter and the next right delimiter after it;
// empty when either is missing. "#引号" in a delimiter stands for a double quote.
[[nodiscard]] Text TextBetween(TextView text, TextView left, TextView right);

// The text with its first byte upper-cased (ASCII letters only); empty stays empty.
[[nodiscard]] Text CapitaliseFirst(TextView text);

// The value of the first line of a CR LF separated block that starts with name (letter case
// significant): what follows the last "name: " in that line, empty when it lacks one. That
// first line ends the search even when its value is empty. No such line: empty.
[[nodiscard]] Text HeaderValue(TextView headerBlock, TextView name);

}  // namespace brisel
