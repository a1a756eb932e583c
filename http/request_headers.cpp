#include "http/request_headers.h"

#include <utility>

#include "http/header_text.h"
#include "values/core_operations.h"
#include "values/text_operations.h"

namespace brisel {

namespace {

constexpr int32_t kPostMethod = 1;
constexpr bool kCaseSensitive = true;
constexpr bool kIgnoreCase = true;

Text CompleteWithDefaults(Text block, int32_t method) {
  for (const DefaultHeaderRow& row : DefaultHeaderTable) {
    if (row.postOnly && method != kPostMethod) continue;
    // Each row sees the lines the rows before it appended.
    if (!TextContains(block, row.probe, kIgnoreCase)) block = ConcatTexts(block, row.line);
  }
  return block;
}

Text CapitaliseName(TextView name) {
  if (!TextContains(name, "-", !kIgnoreCase)) return CapitaliseFirst(name);
  ValueArray<Text> words;
  for (const Text& word : SplitText(name, "-")) words.Add(CapitaliseFirst(word));
  return JoinTexts(words, "-");
}

// WinHTTP keeps connections alive by itself; an explicit keep-alive line is taken out.
Text RemoveKeepAlive(Text block) {
  if (!TextContains(block, "Connection", !kIgnoreCase)) return block;
  if (CompareTextBytes(HeaderValue(block, "Connection"), "keep-alive") != 0) return block;
  return ReplaceSubtext(block, "Connection: keep-alive\r\n", Text(), 1, std::nullopt, kCaseSensitive);
}

// The line is separated from the block before it; an otherwise empty block starts with it, as
// WinHTTP refuses a block whose first line is empty.
Text AddCookieLine(Text block, TextView cookies) {
  if (TextContains(block, "Cookie:", kIgnoreCase) || cookies.IsEmpty()) return block;
  const Text separator = block.IsEmpty() ? Text() : Text("\r\n");
  if (TextContains(cookies, "Cookie:", kIgnoreCase)) return ConcatTexts(block, separator, cookies, "\r\n");
  return ConcatTexts(block, separator, "Cookie: ", cookies, "\r\n");
}

}  // namespace

Text PrepareRequestHeaders(TextView extraHeaders, int32_t method, TextView cookies, bool completeHeaders,
                           bool normaliseNames) {
  Text block = extraHeaders.IsEmpty() ? Text() : ConcatTexts(extraHeaders, "\r\n");
  if (completeHeaders) block = CompleteWithDefaults(std::move(block), method);
  if (normaliseNames) block = NormaliseHeaderNames(block);
  block = RemoveKeepAlive(std::move(block));
  return AddCookieLine(std::move(block), cookies);
}

Text NormaliseHeaderNames(TextView headerBlock) {
  ValueArray<Text> lines;
  for (const Text& line : SplitText(headerBlock, "\r\n")) {
    const int32_t colon = FindText(line, ":", 1, !kIgnoreCase);
    if (colon == -1) continue;
    const Text name = CapitaliseName(TextMid(line, 1, colon - 1));
    // The new name is never longer than the old one: the rest of the line keeps its bytes.
    lines.Add(ConcatTexts(name, TextRight(line, TextLength(line) - TextLength(name))));
  }
  return JoinTexts(lines, "\r\n");
}

}  // namespace brisel
