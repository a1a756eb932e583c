#include "http/cookies.h"

#include "http/header_text.h"
#include "values/core_operations.h"
#include "values/text_operations.h"

namespace brisel {

namespace {

constexpr bool kCaseSensitive = true;
constexpr bool kIgnoreCase = true;
constexpr char kPairSeparator[] = "; ";

// What must come between a list the caller already holds and a pair appended to it, so that
// 'a=1' and a new 'b=2' become 'a=1; b=2' rather than one pair 'a=1b=2'.
Text SeparatorBeforeNewPair(TextView list) {
  if (list.IsEmpty() || TextEndsWith(list, kPairSeparator)) return Text();
  return TextEndsWith(list, ";") ? Text(" ") : Text(kPairSeparator);
}

// Trimmed, and a final ";" widened to "; " so that splitting at "; " takes it as the end.
void TidyList(Text& list) {
  list = TrimBoth(list);
  if (TextEndsWith(list, ";")) list = ConcatTexts(list, " ");
}

}  // namespace

void CollectSetCookies(TextView headerBlock, Text& newCookies) {
  for (const Text& line : SplitText(headerBlock, "\r\n")) CollectSetCookieLine(line, newCookies);
  FinishSetCookieCollection(newCookies);
}

void CollectSetCookieLine(TextView line, Text& newCookies) {
  if (CompareTextBytes(TextBefore(line, ": "), "Set-Cookie") != 0) return;
  // Attributes (path, domain, expiry) follow the first ";" and are not kept.
  const Text pair = FindText(line, ";", 1, !kIgnoreCase) != -1
                        ? TextBetween(line, "Set-Cookie:", ";")
                        : ReplaceSubtext(line, "Set-Cookie:", Text(), 1, std::nullopt, !kCaseSensitive);
  // Appended in place: a reply with many Set-Cookie lines costs time in proportion to its block.
  newCookies.Append(SeparatorBeforeNewPair(newCookies).View());
  newCookies.Append(TrimBoth(pair).View());
  newCookies.Append(kPairSeparator);
}

void FinishSetCookieCollection(Text& newCookies) {
  if (TextEndsWith(newCookies, kPairSeparator)) newCookies = TextLeft(newCookies, TextLength(newCookies) - 2);
}

Text MergeCookies(Text& cookies, Text& newCookies) {
  TidyList(cookies);
  TidyList(newCookies);

  // New pairs win: an old pair joins only when no pair of its name is there yet.
  ValueArray<Text> merged = SplitText(newCookies, kPairSeparator);
  for (const Text& oldPair : SplitText(cookies, kPairSeparator)) {
    if (!HasCookieName(merged, CookieName(oldPair))) merged.Add(oldPair);
  }

  ValueArray<Text> kept;
  for (const Text& pair : merged) {
    if (!TextEndsWith(pair, "=deleted")) kept.Add(pair);
  }
  const Text output = JoinDistinct(JoinTexts(kept, kPairSeparator), kPairSeparator);
  cookies = output;
  return output;
}

Text CookieName(TextView pair) {
  const int32_t equals = FindText(pair, "=", 1, !kIgnoreCase);
  return TrimBoth(equals == -1 ? pair : TextLeft(pair, equals - 1));
}

bool HasCookieName(const ValueArray<Text>& pairs, TextView name) {
  for (const Text& pair : pairs) {
    if (CompareTextBytes(CookieName(pair), name) == 0) return true;
  }
  return false;
}

Text JoinDistinct(TextView text, TextView delimiter) {
  ValueArray<Text> kept;
  for (const Text& piece : SplitText(text, delimiter)) {
    if (IndexOfText(kept, piece) == -1) kept.Add(piece);
  }
  return JoinTexts(kept, delimiter);
}

int32_t IndexOfText(const ValueArray<Text>& list, TextView text) {
  for (int32_t i = 1; i <= list.Count(); ++i) {
    if (CompareTextBytes(list[i], text) == 0) return i;
  }
  return -1;
}

}  // namespace brisel
