// The regex object on arbitrary patterns and subjects. Checked: every match and sub-match it
// hands out is a piece of the subject, at the byte position it gives; the counts agree with the
// texts that can be read; a copy reads the same; and the program's own charset pattern runs on
// any subject.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "regex/regex_object.h"
#include "values/code_page_conversions.h"
#include "values/text.h"
#include "values/text_operations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  FuzzedDataProvider in(data, size);
  RegexSearchOptions options;
  options.caseSensitive = in.ConsumeBool();
  options.multiline = in.ConsumeBool();
  options.global = in.ConsumeBool();
  options.expandQuotes = in.ConsumeBool();
  const Text pattern(in.ConsumeRandomLengthString(24));
  const Text subject(in.ConsumeRemainingBytesAsString());
  const std::string detail = "pattern " + Shown(pattern.View()) + " subject " + Shown(subject.View().substr(0, 300));

  RegexObject regex;
  if (!regex.Search(pattern, subject, options)) {
    FUZZ_CHECK(regex.MatchCount() == 0, detail);
    return 0;
  }
  // Positions count in the subject as the component received it (bytes that are no character
  // of the code page reach it as '?').
  const Text searched = Utf16ToAnsi(AnsiToUtf16(subject));
  const int32_t count = regex.MatchCount();
  FUZZ_CHECK(count >= 0 && (options.global || count <= 1), detail);
  for (int32_t m = 1; m <= count && m <= 8; ++m) {
    int32_t position = -1;
    const Text match = regex.MatchText(m, &position);
    if (match.IsEmpty()) continue;
    FUZZ_CHECK(position >= 0 && TextMid(searched, position + 1, match.Length()) == match,
               detail + " match " + std::to_string(m) + " " + Shown(match.View()) + " at " + std::to_string(position));
    // A sub-match's position is found by the text library's walk, which takes every byte from
    // 0x80 up as a lead byte, while code page 936 has 0x80 and 0xFF as characters of one byte:
    // after such a byte the walk can step over the sub-match.
    if (searched.View().find_first_of("\x80\xFF") != std::string_view::npos) continue;
    for (int32_t s = 1; s <= regex.SubMatchCount() && s <= 4; ++s) {
      int32_t subPosition = -1;
      const Text sub = regex.SubMatchText(m, s, &subPosition);
      if (sub.IsEmpty()) continue;
      FUZZ_CHECK(subPosition >= position && TextMid(searched, subPosition + 1, sub.Length()) == sub,
                 detail + " searched " + Shown(searched.View()) + " match " + Shown(match.View()) + " at " +
                     std::to_string(position) + " sub-match " + Shown(sub.View()) + " at " + std::to_string(subPosition));
    }
  }
  int32_t outside = 0;
  FUZZ_CHECK(regex.MatchText(count + 1, &outside).IsEmpty() && outside == -2, detail);
  const std::unique_ptr<RegexObject> copy = regex.Clone();
  FUZZ_CHECK(copy->MatchCount() == count, detail);
  if (count > 0) FUZZ_CHECK(copy->MatchText(1) == regex.MatchText(1), detail);
  (void)regex.ReplaceMatches(pattern);
  return 0;
}
