// The operations that walk a text by character: a byte with its high bit set and the byte after
// it are one character, and no match may start on that second byte. Each walk costs time linear
// in the text: occurrences come from one SubtextFinder, each is checked for a character start
// from the last known one, and results are built by appending whole runs between matches.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/ascii.h"
#include "values/text_operations.h"
#include "values/text_search.h"

namespace brisel {

namespace {
using text_search::IsLeadByte;
using text_search::kNotFound;
using text_search::StartsCharacter;
using text_search::SubtextFinder;

const unsigned char* Bytes(TextView text) { return reinterpret_cast<const unsigned char*>(text.Data()); }

// A 1-based start made a 0-based offset: start − 1, taken as 0 when negative.
std::size_t OffsetOfStart(int32_t start) { return start <= 1 ? 0 : static_cast<std::size_t>(start - 1); }

// Walks the first `rangeEnd` bytes of text by character from `rangeStart` and gives the 1-based
// positions of the needle's occurrences at character starts: the first one, or the last one.
int32_t FindInRange(TextView text, std::size_t rangeStart, std::size_t rangeEnd, TextView needle,
                    bool ignoreCase, bool wantLast) {
  const unsigned char* s = Bytes(text);
  SubtextFinder finder(text.View().substr(0, rangeEnd), needle.View(), ignoreCase);
  std::size_t known = rangeStart;  // a character starts here
  int32_t last = -1;
  for (std::size_t p = finder.Next(rangeStart); p != kNotFound; p = finder.Next(p + 1)) {
    if (!StartsCharacter(s, known, p)) {
      known = p + 1;  // p was a second byte, so a character starts after it
      continue;
    }
    if (!wantLast) return static_cast<int32_t>(p + 1);
    last = static_cast<int32_t>(p + 1);
    known = p;
  }
  return last;
}
}  // namespace

int32_t FindText(TextView text, TextView needle, std::optional<int32_t> start, bool ignoreCase) {
  const std::size_t length = text.View().size();
  const std::size_t rangeStart = start.has_value() ? OffsetOfStart(*start) : 0;
  if (rangeStart >= length) return -1;
  if (needle.IsEmpty()) return 1;
  return FindInRange(text, rangeStart, length, needle, ignoreCase, false);
}

int32_t FindTextReverse(TextView text, TextView needle, std::optional<int32_t> start, bool ignoreCase) {
  const std::size_t length = text.View().size();
  const std::size_t rangeEnd = start.has_value() ? std::min(OffsetOfStart(*start), length) : length;
  if (needle.IsEmpty()) return rangeEnd > 0 ? 1 : -1;
  return FindInRange(text, 0, rangeEnd, needle, ignoreCase, true);
}

Text ReplaceSubtext(TextView text, TextView find, TextView replacement, int32_t start,
                    std::optional<int32_t> count, bool caseSensitive) {
  const std::string_view bytes = text.View();
  const std::size_t length = bytes.size();
  const std::size_t first = OffsetOfStart(start);
  if (text.IsEmpty() || find.IsEmpty() || count == 0 || first >= length) return Text(text);
  // A negative count limits nothing, like an omitted one.
  const int32_t limit = count.has_value() && *count > 0 ? *count : std::numeric_limits<int32_t>::max();

  const unsigned char* s = Bytes(text);
  const std::size_t findLength = find.View().size();
  Text result;
  result.Reserve(length);
  SubtextFinder finder(bytes, find.View(), !caseSensitive);
  std::size_t copied = 0;  // bytes before this offset are in the result already
  std::size_t known = first;
  int32_t made = 0;
  for (std::size_t p = finder.Next(first); p != kNotFound && made < limit; p = finder.Next(known)) {
    if (!StartsCharacter(s, known, p)) {
      known = p + 1;
      continue;
    }
    result.Append(bytes.substr(copied, p - copied));
    result.Append(replacement.View());
    copied = p + findLength;
    known = copied;
    ++made;
  }
  std::size_t end = length;
  // With a one-byte needle the walk reaches the last byte; a lead byte there has no second
  // byte, and copying it as a character drops it.
  if (made < limit && findLength == 1 && copied < length && IsLeadByte(s[length - 1]) && known <= length - 1 &&
      StartsCharacter(s, known, length - 1)) {
    end = length - 1;
  }
  result.Append(bytes.substr(copied, end - copied));
  return result;
}

ValueArray<Text> SplitText(TextView text, TextView delimiter, std::optional<int32_t> maxCount) {
  ValueArray<Text> pieces;
  if (text.IsEmpty() || (maxCount.has_value() && *maxCount <= 0)) return pieces;
  if (delimiter.IsEmpty()) {
    pieces.Add(Text(text));
    return pieces;
  }
  const int32_t limit = maxCount.value_or(std::numeric_limits<int32_t>::max());
  const std::string_view bytes = text.View();
  const unsigned char* s = Bytes(text);
  SubtextFinder finder(bytes, delimiter.View(), false);
  std::size_t pieceStart = 0;
  std::size_t known = 0;
  for (std::size_t p = finder.Next(0); p != kNotFound && pieces.Count() < limit; p = finder.Next(known)) {
    if (!StartsCharacter(s, known, p)) {
      known = p + 1;
      continue;
    }
    pieces.Add(Text(bytes.substr(pieceStart, p - pieceStart)));
    pieceStart = p + delimiter.View().size();
    known = pieceStart;
  }
  if (pieceStart < bytes.size() && pieces.Count() < limit) pieces.Add(Text(bytes.substr(pieceStart)));
  return pieces;
}

Text TrimBoth(TextView text) {
  const unsigned char* s = Bytes(text);
  const std::size_t length = text.View().size();
  auto isWideBlank = [&](std::size_t i) { return i + 1 < length && s[i] == 0xA1 && s[i + 1] == 0xA1; };

  std::size_t begin = 0;
  while (begin < length) {
    if (s[begin] == ' ') {
      ++begin;
    } else if (isWideBlank(begin)) {
      begin += 2;
    } else {
      break;
    }
  }
  // Only the tail needs the character walk. The last byte below 0x80 that is not a blank
  // belongs to a character that is not blank, and a character starts right after it; the
  // trailing run of blanks can only begin there or later.
  std::size_t walk = length;
  while (walk > begin && (IsLeadByte(s[walk - 1]) || s[walk - 1] == ' ')) --walk;
  std::size_t end = length;
  std::size_t runStart = kNotFound;
  for (std::size_t i = walk; i < length;) {
    if (s[i] == ' ') {
      if (runStart == kNotFound) runStart = i;
      i += 1;
    } else if (i + 1 == length) {
      // A lead byte without its second byte is dropped; it is no blank, so it ends any run.
      runStart = kNotFound;
      end = i;
      break;
    } else {
      if (!isWideBlank(i)) {
        runStart = kNotFound;
      } else if (runStart == kNotFound) {
        runStart = i;
      }
      i += 2;
    }
  }
  if (runStart != kNotFound) end = runStart;
  if (end <= begin) return {};
  return Text(text.View().substr(begin, end - begin));
}

Text ToUpper(TextView text) {
  const std::size_t length = text.View().size();
  std::string upper(text.View());
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(upper[i]);
    if (IsLeadByte(b)) {
      ++i;  // the second byte of a double-byte character stays as it is
    } else {
      upper[i] = static_cast<char>(platform::AsciiToUpper(b));
    }
  }
  return Text(std::string_view(upper));
}

int32_t CompareText(TextView a, TextView b, bool caseSensitive) {
  const unsigned char* x = Bytes(a);
  const unsigned char* y = Bytes(b);
  const std::size_t shorter = std::min(a.View().size(), b.View().size());
  auto order = [](unsigned char p, unsigned char q) { return p < q ? -1 : 1; };
  for (std::size_t i = 0; i < shorter; ++i) {
    if (IsLeadByte(x[i]) || IsLeadByte(y[i])) {
      // A double-byte character: both bytes compare exactly.
      if (x[i] != y[i]) return order(x[i], y[i]);
      if (++i == shorter) break;
      if (x[i] != y[i]) return order(x[i], y[i]);
      continue;
    }
    const unsigned char p = caseSensitive ? x[i] : platform::AsciiToLower(x[i]);
    const unsigned char q = caseSensitive ? y[i] : platform::AsciiToLower(y[i]);
    if (p != q) return order(p, q);
  }
  if (a.View().size() == b.View().size()) return 0;
  return a.View().size() < b.View().size() ? -1 : 1;
}

}  // namespace brisel
