#include "http/header_text.h"

#include "regex/texts.h"
#include "values/core_operations.h"
#include "values/text_operations.h"

namespace brisel {

namespace {
constexpr bool kCaseSensitive = true;
constexpr bool kIgnoreCase = true;
}  // namespace

Text TextBefore(TextView text, TextView delimiter) {
  const int32_t position = FindText(text, delimiter, 1, !kIgnoreCase);
  if (position == -1) return Text();
  return TextLeft(text, position - 1);
}

Text TextAfterLast(TextView text, TextView delimiter) {
  // The reverse search from the last position only takes occurrences that end before it.
  const int32_t position = FindTextReverse(text, delimiter, TextLength(text), !kIgnoreCase);
  if (position == -1) return Text();
  return TextRight(text, TextLength(text) - TextLength(delimiter) - position + 1);
}

Text TextBetween(TextView text, TextView left, TextView right) {
  // Callers cannot easily write a double quote inside a delimiter, so they write the quote marker
  // ("#引号") that the regex object's patterns use too.
  const Text quoteWord = kQuoteMarker;
  const Text leftDelimiter = ReplaceSubtext(left, quoteWord, "\"", 1, std::nullopt, kCaseSensitive);
  const Text rightDelimiter = ReplaceSubtext(right, quoteWord, "\"", 1, std::nullopt, kCaseSensitive);

  const int32_t leftPosition = FindText(text, leftDelimiter, 1, !kIgnoreCase);
  if (leftPosition == -1) return Text();
  const int32_t start = leftPosition + TextLength(leftDelimiter);
  const int32_t rightPosition = FindText(text, rightDelimiter, start, !kIgnoreCase);
  if (rightPosition == -1) return Text();
  return TextMid(text, start, rightPosition - start);
}

Text CapitaliseFirst(TextView text) {
  return ConcatTexts(ToUpper(TextLeft(text, 1)), TextMid(text, 2, TextLength(text) - 1));
}

Text HeaderValue(TextView headerBlock, TextView name) {
  for (const Text& line : SplitText(headerBlock, "\r\n")) {
    if (CompareTextBytes(TextLeft(line, TextLength(name)), name) == 0) {
      return TextAfterLast(line, ConcatTexts(name, ": "));
    }
  }
  return Text();
}

}  // namespace brisel
