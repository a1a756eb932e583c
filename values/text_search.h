#pragma once
// The search machinery behind the operations that walk a text by character: a substring finder
// whose cost stays linear in the searched bytes, and the steps from one character to the next.
// The values' operations use it, and so does code above that walks a text's bytes itself.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ascii.h"

namespace brisel::text_search {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

[[nodiscard]] inline bool IsLeadByte(unsigned char b) { return b >= 0x80; }

// The offset of the character after the one that starts at `at` (below bytes.size()): a lead
// byte takes the byte after it, when there is one.
[[nodiscard]] inline std::size_t NextCharacter(std::string_view bytes, std::size_t at) {
  return at + (IsLeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1);
}

// Whether a character starts at offset p, given that one starts at `known` (known <= p).
// After a byte below 0x80 a character always starts (that byte was a character or a second
// byte), so only the run of high bytes just before p decides: an even run ends on a boundary.
// Callers move `known` forward past every p they test, which keeps the total cost linear.
[[nodiscard]] inline bool StartsCharacter(const unsigned char* s, std::size_t known, std::size_t p) {
  std::size_t k = p;
  while (k > known && IsLeadByte(s[k - 1])) --k;
  return (p - k) % 2 == 0;
}

// Finds every occurrence of one needle in one haystack, at any byte offset, in increasing
// order of the offsets asked for. Candidates are found with memchr on one byte of the needle
// and checked in place; should the checks cost more than a few times the bytes covered (a
// repetitive needle in a repetitive text), it switches to Knuth-Morris-Pratt for the rest,
// so a whole walk costs O(haystack + needle) however the texts look.
class SubtextFinder {
 public:
  // The needle must not be empty; both views must outlive the finder.
  SubtextFinder(std::string_view haystack, std::string_view needle, bool ignoreCase);

  // Offset of the first occurrence that starts at or after `from` and ends by the haystack's
  // end, or kNotFound. `from` may go back by less than the needle's length from one call to
  // the next (to look for overlapping occurrences); it never goes further back.
  [[nodiscard]] std::size_t Next(std::size_t from);

 private:
  [[nodiscard]] bool Equal(unsigned char a, unsigned char b) const { return ignoreCase_ ? platform::AsciiToLower(a) == platform::AsciiToLower(b) : a == b; }
  [[nodiscard]] bool MatchesAt(std::size_t p) const;
  [[nodiscard]] std::size_t NextByAnchor(std::size_t from);
  [[nodiscard]] std::size_t NextByAutomaton(std::size_t from);
  void StartAutomaton();

  const unsigned char* hay_;
  std::size_t hayLength_;
  const unsigned char* needle_;
  std::size_t needleLength_;
  bool ignoreCase_;

  // Anchor scan: the needle byte searched with memchr and its offset; none with ignoreCase and
  // a needle of letters only, which goes straight to the automaton.
  bool haveAnchor_ = false;
  std::size_t anchorOffset_ = 0;
  unsigned char anchorByte_ = 0;
  std::size_t checkCost_ = 0;  // bytes compared in place so far
  std::size_t reach_ = 0;      // furthest offset covered so far

  // Knuth-Morris-Pratt state: border lengths, next offset to read, bytes matched before it.
  bool automaton_ = false;
  std::vector<std::size_t> border_;
  std::size_t scan_ = 0;
  std::size_t matched_ = 0;
};

}  // namespace brisel::text_search
