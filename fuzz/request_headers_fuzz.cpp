// Request header preparation and the cutting operations for header text, on arbitrary caller
// lines and cookie lists. Checked: the defaults that the caller's block lacks are added, the
// names come out with capitalised words whatever they were, normalising twice changes nothing
// more, the Cookie line goes last, and the cutting operations give pieces of their text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "http/header_text.h"
#include "http/request_headers.h"
#include "values/core_operations.h"
#include "values/text.h"
#include "values/text_operations.h"

namespace {

// Byte for byte: a delimiter may be half of a double-byte character, and what follows it then
// starts inside that character.
bool Contains(const brisel::Text& text, const brisel::Text& piece) {
  return text.View().find(piece.View()) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  FuzzedDataProvider in(data, size);
  const int32_t method = in.ConsumeIntegralInRange<int32_t>(0, 8);
  const bool complete = in.ConsumeBool();
  const bool normalise = in.ConsumeBool();
  const Text cookies(in.ConsumeRandomLengthString(40));
  const Text delimiter(in.ConsumeRandomLengthString(6));
  const Text extra(in.ConsumeRemainingBytesAsString());
  const std::string detail = "headers " + Shown(extra.View()) + " cookies " + Shown(cookies.View());

  const Text block = PrepareRequestHeaders(extra, method, cookies, complete, normalise);
  if (complete) {
    const Text withCaller = ConcatTexts(extra, "\r\n");
    for (const DefaultHeaderRow& row : DefaultHeaderTable) {
      if (row.postOnly && method != 1) continue;
      if (FindText(withCaller, row.probe, std::nullopt, true) != -1) continue;
      // The default line is there, without its line end where it came last.
      const Text line = TextLeft(Text(row.line), TextLength(Text(row.line)) - 2);
      FUZZ_CHECK(TextContains(block, line), detail + " lacks " + Shown(line.View()) + ": " + Shown(block.View()));
    }
  }
  // The cookies go last, as a line of their own, unless the block has a Cookie line already.
  const Text withoutCookies = PrepareRequestHeaders(extra, method, Text(), complete, normalise);
  if (!cookies.IsEmpty() && !TextContains(withoutCookies, "Cookie:", true)) {
    FUZZ_CHECK(TextStartsWith(block, withoutCookies) && TextEndsWith(block, ConcatTexts(cookies, "\r\n")),
               detail + ": " + Shown(block.View()));
  } else {
    FUZZ_CHECK(block == withoutCookies, detail + ": " + Shown(block.View()));
  }

  const Text normalised = NormaliseHeaderNames(extra);
  FUZZ_CHECK(NormaliseHeaderNames(normalised) == normalised, detail + ": " + Shown(normalised.View()));
  for (const Text& line : SplitText(normalised, "\r\n")) {
    FUZZ_CHECK(TextContains(line, ":"), detail + " kept a line without colon " + Shown(line.View()));
    FUZZ_CHECK(TextLength(line) > 0 && !(line.Byte(0) >= 'a' && line.Byte(0) <= 'z'), detail + Shown(line.View()));
  }

  const Text before = TextBefore(extra, delimiter);
  if (!before.IsEmpty()) {
    FUZZ_CHECK(TextStartsWith(extra, ConcatTexts(before, delimiter)), detail + " before " + Shown(delimiter.View()));
  }
  const Text after = TextAfterLast(extra, delimiter);
  if (!after.IsEmpty()) FUZZ_CHECK(TextEndsWith(extra, after), detail + " after " + Shown(delimiter.View()));
  const Text between = TextBetween(extra, delimiter, cookies);
  if (!between.IsEmpty()) FUZZ_CHECK(Contains(extra, between), detail + " between " + Shown(delimiter.View()) + " gave " + Shown(between.View()));
  const Text value = HeaderValue(extra, delimiter);
  if (!value.IsEmpty()) FUZZ_CHECK(Contains(extra, value), detail + " value of " + Shown(delimiter.View()));
  const Text capitalised = CapitaliseFirst(extra);
  FUZZ_CHECK(TextLength(capitalised) == TextLength(extra), detail);
  return 0;
}
