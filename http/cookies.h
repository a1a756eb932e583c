#pragma once
// Cookie lists: one Text of 'name=value' pairs separated by "; " (a final ";" or "; " is
// accepted), without domain, path or expiry. The caller keeps the list between requests.
//
// The web request routine reads a header block line by line (CollectSetCookieLine, then
// FinishSetCookieCollection) and merges; CollectSetCookies, which does the same for a whole
// block, and the small companions below MergeCookies are the library's surface for other callers,
// covered by the tests.
#include <cstdint>

#include "values/text.h"
#include "values/value_array.h"

namespace brisel {

// Appends the pair of every "Set-Cookie: " line of a CR LF separated response header block to
// newCookies, then drops the final "; ". Runs CollectSetCookieLine on each line and
// FinishSetCookieCollection once after the last.
void CollectSetCookies(TextView headerBlock, Text& newCookies);

// One response header line: when its name is exactly "Set-Cookie" followed by ": ", appends the
// trimmed pair (attributes after the first ";" cut off) and "; " to newCookies. Pairs already in
// newCookies are kept and separated from the new one.
void CollectSetCookieLine(TextView line, Text& newCookies);

// After the last line: removes a final "; " from newCookies.
void FinishSetCookieCollection(Text& newCookies);

// Merges an old list with a new one: new pairs first, then old pairs whose name the new list
// lacks; pairs ending "=deleted" and exact duplicates dropped. Both lists are trimmed in place,
// and the merged list is left in cookies as well as returned.
Text MergeCookies(Text& cookies, Text& newCookies);

// The trimmed text before the first "=", or the whole trimmed pair when it has none.
[[nodiscard]] Text CookieName(TextView pair);

// True when some pair of the list has exactly that name.
[[nodiscard]] bool HasCookieName(const ValueArray<Text>& pairs, TextView name);

// The pieces of text between delimiters, each kept only the first time it occurs, joined again.
[[nodiscard]] Text JoinDistinct(TextView text, TextView delimiter);

// The 1-based index of the first element equal to text byte for byte, or -1.
[[nodiscard]] int32_t IndexOfText(const ValueArray<Text>& list, TextView text);

}  // namespace brisel
