#pragma once
// The library of operations on texts and byte sets: cutting, searching, replacing, splitting,
// trimming, upper-casing, reading character codes and converting between the value kinds.
//
// Positions are 1-based byte positions and lengths count bytes. The operations that walk by
// character (CompareText, FindText, FindTextReverse, ReplaceSubtext, SplitText, ToUpper,
// TrimBoth) take a byte with its high bit set and the byte after it as one character and never
// start a match on that second byte; all others count plain bytes. Out-of-range positions and
// counts are clamped or give empty results; nothing here fails but ReadByteSetData's type code.
//
// The whole set is the value library's surface: BlankText, ByteSetLeft, ByteSetLength,
// ByteSetMid, CharCode, CharFromCode, PointerToByteSet and ReadByteSetData have no caller in
// the program's two commands today and stay, with their tests, for the callers to come.
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "values/byte_set.h"
#include "values/text.h"
#include "values/value_array.h"

namespace brisel {

[[nodiscard]] ByteSet BlankByteSet(int32_t n);
[[nodiscard]] Text BlankText(int32_t n);
[[nodiscard]] ByteSet ByteSetLeft(const ByteSet& set, int32_t n);
[[nodiscard]] int32_t ByteSetLength(const ByteSet& set);
[[nodiscard]] ByteSet ByteSetMid(const ByteSet& set, int32_t start, int32_t n);
[[nodiscard]] int32_t CharCode(TextView text, int32_t position = 1);
[[nodiscard]] Text CharFromCode(int32_t code);
[[nodiscard]] int32_t CompareText(TextView a, TextView b, bool caseSensitive);

// Omitted start: the whole text. ignoreCase folds the ASCII letters only.
[[nodiscard]] int32_t FindText(TextView text, TextView needle, std::optional<int32_t> start = std::nullopt,
                               bool ignoreCase = false);
[[nodiscard]] int32_t FindTextReverse(TextView text, TextView needle,
                                      std::optional<int32_t> start = std::nullopt, bool ignoreCase = false);

[[nodiscard]] ByteSet PointerToByteSet(const void* address, int32_t n);

enum class ByteSetDataType : int32_t {
  kByte = 1, kInt16, kInt32, kInt64, kSingle, kDouble, kTruth, kDateTime, kRoutineAddress, kText
};
// Only the text kind is read; a type code outside 1..10 is a fatal run-time error.
[[nodiscard]] Text ReadByteSetData(const ByteSet& set, int32_t typeCode);

// Omitted count: all occurrences.
[[nodiscard]] Text ReplaceSubtext(TextView text, TextView find, TextView replacement = TextView(),
                                  int32_t start = 1, std::optional<int32_t> count = std::nullopt,
                                  bool caseSensitive = false);

// Omitted maxCount: no limit; a negative one counts as 0.
[[nodiscard]] ValueArray<Text> SplitText(TextView text, TextView delimiter = ",",
                                         std::optional<int32_t> maxCount = std::nullopt);

[[nodiscard]] Text TextLeft(TextView text, int32_t n);
// The first `count` characters of the text, a byte of 0x80 or above and the byte after it being one
// character: a double-byte character is never cut in half.
[[nodiscard]] Text TextLeftCharacters(TextView text, int32_t count);
// The text with each "%d" replaced by the next of the numbers, in order ("%" is never the second
// byte of a double-byte character); a "%d" past the last number stays as it is.
[[nodiscard]] Text FormatNumbers(TextView format, std::initializer_list<int32_t> numbers);
[[nodiscard]] int32_t TextLength(TextView text);
[[nodiscard]] Text TextMid(TextView text, int32_t start, int32_t n);
[[nodiscard]] Text TextRight(TextView text, int32_t n);
[[nodiscard]] bool TextStartsWith(TextView text, TextView prefix);
// Byte for byte, letter case significant.
[[nodiscard]] bool TextEndsWith(TextView text, TextView suffix);
// Whether needle occurs in the text (FindText from the start).
[[nodiscard]] bool TextContains(TextView text, TextView needle, bool ignoreCase = false);
// The pieces in order with the delimiter between each two (not after the last).
[[nodiscard]] Text JoinTexts(const ValueArray<Text>& pieces, TextView delimiter);
[[nodiscard]] ByteSet ToByteSet(TextView text);
[[nodiscard]] int32_t ToInt(double value);

[[nodiscard]] Text ToText(const Text& text);
[[nodiscard]] Text ToText(const ByteSet& set);  // up to its first zero byte
[[nodiscard]] Text ToText(int32_t value);       // "%d"
[[nodiscard]] Text ToText(double value);        // "%.13g", exponent with three digits: 1e+020

[[nodiscard]] Text ToUpper(TextView text);
[[nodiscard]] Text TrimBoth(TextView text);

}  // namespace brisel
