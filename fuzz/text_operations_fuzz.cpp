// The text operations on arbitrary bytes, each checked against a plain walk that follows the
// operation's rule step by step: the searches, replacing, splitting, trimming, upper-casing
// and cutting. The library's own searches are faster and must agree with these walks exactly.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "values/core_operations.h"
#include "values/text.h"
#include "values/text_operations.h"

namespace brisel::fuzz {
namespace {

// Only bit 7 is tested, so every byte from 0x80 up counts as the lead byte of a two-byte
// character.
bool HighBit(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }
// Only ASCII A to Z are folded; bytes from 0x80 up compare as they are, so ignoring case never
// joins two double-byte characters.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A needle that would run past the end never matches, so callers need not check the room left.
bool MatchesAt(std::string_view text, std::size_t p, std::string_view needle, bool ignoreCase) {
  if (p + needle.size() > text.size()) return false;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    const char a = text[p + i];
    const char b = needle[i];
    if (ignoreCase ? Folded(a) != Folded(b) : a != b) return false;
  }
  return true;
}

// One step by character: a byte with its high bit set takes the byte after it along.
std::size_t Step(std::string_view text, std::size_t p) { return p + (HighBit(text[p]) ? 2 : 1); }

// A start of 1 or less begins at byte 0, and start 3 begins at byte 2. The walk goes by character
// from there, so a match is only found where a character starts. An empty needle gives 1 whenever
// the start lies inside the text.
int32_t PlainFind(std::string_view text, std::string_view needle, std::optional<int32_t> start, bool ignoreCase) {
  std::size_t begin = 0;
  if (start) {
    const int64_t b = std::max<int64_t>(int64_t{*start} - 1, 0);
    if (b >= static_cast<int64_t>(text.size())) return -1;
    begin = static_cast<std::size_t>(b);
  }
  if (needle.empty()) return begin < text.size() ? 1 : -1;
  for (std::size_t p = begin; p + needle.size() <= text.size(); p = Step(text, p)) {
    if (MatchesAt(text, p, needle, ignoreCase)) return static_cast<int32_t>(p + 1);
  }
  return -1;
}

// The start limits where a match may end, not where it begins. For "abab" with "ab" and start 4,
// the end is 3: the match at byte 0 fits (0 + 2 <= 3) but the one at byte 2 does not, so the
// result is 1. The walk always goes forward from byte 0 so that character starts stay the same as
// in PlainFind.
int32_t PlainFindReverse(std::string_view text, std::string_view needle, std::optional<int32_t> start,
                         bool ignoreCase) {
  std::size_t end = text.size();
  if (start) end = std::min<std::size_t>(static_cast<std::size_t>(std::max<int64_t>(int64_t{*start} - 1, 0)), end);
  if (needle.empty()) return end > 0 ? 1 : -1;
  int32_t kept = -1;
  for (std::size_t p = 0; p + needle.size() <= end; p = Step(text, p)) {
    if (MatchesAt(text, p, needle, ignoreCase)) kept = static_cast<int32_t>(p + 1);
  }
  return kept;
}

// Each match is consumed whole before searching again, so matches never overlap. "aaa" with "aa"
// replaced by "b" gives "ba": the tail "a" is too short to match and is copied at the end.
std::string PlainReplace(std::string_view text, std::string_view find, std::string_view replacement, int32_t start,
                         std::optional<int32_t> count, bool caseSensitive) {
  const int64_t s = std::max<int64_t>(int64_t{start} - 1, 0);
  if (text.empty() || find.empty() || (count && *count == 0) || s >= static_cast<int64_t>(text.size())) {
    return std::string(text);
  }
  std::string out(text.substr(0, static_cast<std::size_t>(s)));
  std::size_t p = static_cast<std::size_t>(s);
  int32_t made = 0;
  while (p + find.size() <= text.size()) {
    if (MatchesAt(text, p, find, !caseSensitive)) {
      out += replacement;
      p += find.size();
      if (count && ++made == *count) break;
      continue;
    }
    if (HighBit(text[p]) && p + 1 == text.size()) return out;  // a lone final lead byte is dropped
    const std::size_t next = Step(text, p);
    out += text.substr(p, next - p);
    p = next;
  }
  if (p < text.size()) out += text.substr(p);
  return out;
}

// A negative limit is treated as zero. A delimiter at the start gives an empty first piece, but
// one at the end adds no empty piece, so "a,b," split by "," is "a" and "b". Once the limit is
// reached, the rest of the text is left out.
std::vector<std::string> PlainSplit(std::string_view text, std::string_view delimiter, std::optional<int32_t> maxCount) {
  std::vector<std::string> pieces;
  const std::optional<int32_t> most = maxCount ? std::optional<int32_t>(std::max(*maxCount, 0)) : std::nullopt;
  if (text.empty() || most == 0) return pieces;
  if (delimiter.empty()) return {std::string(text)};
  std::size_t pieceStart = 0;
  for (std::size_t p = 0; p < text.size();) {
    if (MatchesAt(text, p, delimiter, false)) {
      pieces.emplace_back(text.substr(pieceStart, p - pieceStart));
      p += delimiter.size();
      pieceStart = p;
      if (most && static_cast<int32_t>(pieces.size()) == *most) return pieces;
      continue;
    }
    p = Step(text, p);
  }
  if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

// The two bytes of the blank must both lie inside the text; a single 0xA1 at the end is no blank.
bool FullWidthBlankAt(std::string_view text, std::size_t p) {
  return p + 1 < text.size() && text[p] == '\xA1' && text[p + 1] == '\xA1';
}

// Leading blanks are skipped first. The walk then keeps where the current run of blanks began and
// forgets it at any other character, so "  ab  " gives "ab". Because the walk steps by character,
// an 0xA1 that is the second byte of a character never starts a blank pair.
std::string PlainTrim(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || FullWidthBlankAt(text, p))) p += text[p] == ' ' ? 1 : 2;
  const std::size_t first = p;
  std::size_t end = text.size();
  std::optional<std::size_t> runStart;
  while (p < text.size()) {
    if (text[p] == ' ' || FullWidthBlankAt(text, p)) {
      if (!runStart) runStart = p;
      p += text[p] == ' ' ? 1 : 2;
      continue;
    }
    runStart.reset();
    if (HighBit(text[p]) && p + 1 == text.size()) {
      end = p;  // a lone final lead byte is dropped
      break;
    }
    p = Step(text, p);
  }
  return std::string(text.substr(first, runStart.value_or(end) - first));
}

// Only bytes where a character starts are raised, so a second byte in the range a to z stays as it
// is.
std::string PlainUpper(std::string_view text) {
  std::string out(text);
  for (std::size_t p = 0; p < out.size(); p = Step(out, p)) {
    if (out[p] >= 'a' && out[p] <= 'z') out[p] = static_cast<char>(out[p] - 32);
  }
  return out;
}

// Lists the pieces of a one-based array for a failure message.
std::string Shown(const ValueArray<Text>& pieces) {
  std::string out;
  for (int32_t i = 1; i <= pieces.Count(); ++i) out += fuzz::Shown(pieces[i].View()) + " ";
  return out;
}

std::string Shown(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) out += fuzz::Shown(piece) + " ";
  return out;
}

}  // namespace
}  // namespace brisel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  FuzzedDataProvider in(data, size);
  // The flag is the ignore-case argument of the searches but the case-sensitive argument of
  // replacing; each walk takes it with the same meaning as the library call it is compared with.
  const bool flag = in.ConsumeBool();
  const bool startGiven = in.ConsumeBool();
  const bool countGiven = in.ConsumeBool();
  // The range includes zero and negative starts, which every operation clamps to the first byte,
  // and starts past short texts.
  const int32_t start = in.ConsumeIntegralInRange<int32_t>(-2, 64);
  const int32_t count = in.ConsumeIntegralInRange<int32_t>(0, 4);
  const Text needle(in.ConsumeRandomLengthString(8));
  const Text replacement(in.ConsumeRandomLengthString(8));
  const Text text(in.ConsumeRemainingBytesAsString());
  const std::string_view t = text.View();
  const std::string_view n = needle.View();
  const std::optional<int32_t> startArg = startGiven ? std::optional<int32_t>(start) : std::nullopt;
  const std::optional<int32_t> countArg = countGiven ? std::optional<int32_t>(count) : std::nullopt;
  const std::string detail = "text " + Shown(t) + " needle " + Shown(n) + " start " +
                             (startGiven ? std::to_string(start) : "none") + " flag " + std::to_string(flag);

  const int32_t found = FindText(text, needle, startArg, flag);
  FUZZ_CHECK(found == PlainFind(t, n, startArg, flag), detail + " FindText gave " + std::to_string(found));
  const int32_t last = FindTextReverse(text, needle, startArg, flag);
  FUZZ_CHECK(last == PlainFindReverse(t, n, startArg, flag), detail + " FindTextReverse gave " + std::to_string(last));
  FUZZ_CHECK(TextContains(text, needle, flag) == (PlainFind(t, n, std::nullopt, flag) != -1), detail);

  // Without a given start, replacing begins at the first byte.
  const int32_t replaceStart = startGiven ? start : 1;
  const Text replaced = ReplaceSubtext(text, needle, replacement, replaceStart, countArg, flag);
  const std::string expected = PlainReplace(t, n, replacement.View(), replaceStart, countArg, flag);
  FUZZ_CHECK(replaced.View() == std::string_view(expected),
             detail + " replacement " + Shown(replacement.View()) + " count " +
                 (countGiven ? std::to_string(count) : "all") + ": " + Shown(replaced.View()) + " instead of " +
                 Shown(expected));

  // The split limit takes the start's value, so negative, zero and over-large limits are all
  // reached.
  const std::optional<int32_t> maxCount = countGiven ? std::optional<int32_t>(start) : std::nullopt;
  const ValueArray<Text> pieces = SplitText(text, needle, maxCount);
  const std::vector<std::string> plainPieces = PlainSplit(t, n, maxCount);
  bool same = pieces.Count() == static_cast<int32_t>(plainPieces.size());
  // The library's array counts from 1 and the vector from 0.
  for (int32_t i = 1; same && i <= pieces.Count(); ++i) same = pieces[i].View() == plainPieces[i - 1];
  FUZZ_CHECK(same, detail + " SplitText gave " + Shown(pieces) + "instead of " + Shown(plainPieces));
  if (!needle.IsEmpty() && !countGiven) {
    // Without a limit the pieces joined again give the text back, but for a final delimiter.
    const Text joined = JoinTexts(pieces, needle);
    // Empty text gives no pieces, and joining them gives the empty text back.
    FUZZ_CHECK(joined.View() == t || ConcatTexts(joined, needle).View() == t, detail);
  }

  FUZZ_CHECK(TrimBoth(text).View() == PlainTrim(t), detail + " TrimBoth gave " + Shown(TrimBoth(text).View()));
  FUZZ_CHECK(ToUpper(text).View() == PlainUpper(t), detail + " ToUpper gave " + Shown(ToUpper(text).View()));

  const int64_t length = static_cast<int64_t>(t.size());
  const int64_t from = std::max<int64_t>(int64_t{start} - 1, 0);
  // Outside the text or with no count the piece is empty; otherwise substr stops at the end, so
  // text "abcde" with start 4 and count 4 gives "de". These cuts go by byte, not by character.
  const std::string_view mid =
      start < 1 || start > length || count <= 0 ? std::string_view() : t.substr(static_cast<std::size_t>(from), count);
  FUZZ_CHECK(TextMid(text, start, count).View() == mid, detail);
  // The count is clamped to the text: -2 gives nothing and 7 on five bytes gives all five.
  FUZZ_CHECK(TextLeft(text, start).View() == t.substr(0, static_cast<std::size_t>(std::clamp<int64_t>(start, 0, length))),
             detail);
  FUZZ_CHECK(TextRight(text, start).View() ==
                 t.substr(static_cast<std::size_t>(length - std::clamp<int64_t>(start, 0, length))),
             detail);
  // An empty needle always starts and ends the text.
  FUZZ_CHECK(TextStartsWith(text, needle) == (t.substr(0, n.size()) == n), detail);
  FUZZ_CHECK(TextEndsWith(text, needle) == (t.size() >= n.size() && t.substr(t.size() - n.size()) == n), detail);
  return 0;
}
