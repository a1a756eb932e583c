// The cookie functions on arbitrary response header blocks and cookie lists. Checked: pairs
// are appended to the list the caller holds; a merged list holds no pair twice, no "=deleted"
// pair, every new pair, and an old pair only when the new list has none of its name; merging
// again changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "http/cookies.h"
#include "values/core_operations.h"
#include "values/text.h"
#include "values/text_operations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  FuzzedDataProvider in(data, size);
  const Text oldList(in.ConsumeRandomLengthString(64));
  const Text sentList(in.ConsumeRandomLengthString(64));
  const Text block(in.ConsumeRemainingBytesAsString());
  const std::string detail = "block " + Shown(block.View()) + " old " + Shown(oldList.View());

  // The pairs are appended to what the list held.
  Text collected = oldList;
  CollectSetCookies(block, collected);
  FUZZ_CHECK(TextStartsWith(collected, TextLeft(oldList, TextLength(oldList) - 2)),
             detail + " collected " + Shown(collected.View()));

  Text cookies = sentList;
  Text newCookies = collected;
  const Text merged = MergeCookies(cookies, newCookies);
  FUZZ_CHECK(cookies == merged, detail);
  const ValueArray<Text> pairs = SplitText(merged, "; ");
  for (int32_t i = 1; i <= pairs.Count(); ++i) {
    FUZZ_CHECK(!TextEndsWith(pairs[i], "=deleted"), detail + " kept " + Shown(pairs[i].View()));
    FUZZ_CHECK(IndexOfText(pairs, pairs[i]) == i, detail + " twice " + Shown(pairs[i].View()));
  }
  const ValueArray<Text> newPairs = SplitText(newCookies, "; ");
  for (const Text& pair : newPairs) {
    if (pair.IsEmpty() || TextEndsWith(pair, "=deleted")) continue;
    FUZZ_CHECK(IndexOfText(pairs, pair) != -1, detail + " lost the new pair " + Shown(pair.View()));
  }
  for (const Text& pair : pairs) {
    if (IndexOfText(newPairs, pair) != -1) continue;
    FUZZ_CHECK(!HasCookieName(newPairs, CookieName(pair)),
               detail + " kept the old pair " + Shown(pair.View()) + " beside a new one of its name");
  }
  // A merged list taken as the new list of another merge comes out unchanged, unless a pair
  // ends with ";" (the next reading takes it for the list's final separator), is empty, or keeps
  // a blank before a cut-off lead byte.
  bool plainPairs = JoinTexts(pairs, "; ") == merged;
  for (const Text& pair : pairs) {
    plainPairs = plainPairs && !pair.IsEmpty() && !TextEndsWith(pair, ";") && TrimBoth(pair) == pair;
  }
  Text none;
  Text again = merged;
  if (plainPairs) FUZZ_CHECK(MergeCookies(none, again) == merged, detail + " " + Shown(merged.View()));

  const Text distinct = JoinDistinct(block, "; ");
  const ValueArray<Text> pieces = SplitText(distinct, "; ");
  for (int32_t i = 1; i <= pieces.Count(); ++i) FUZZ_CHECK(IndexOfText(pieces, pieces[i]) == i, detail);
  return 0;
}
