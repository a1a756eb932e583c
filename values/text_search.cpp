#include "values/text_search.h"

#include <cstring>

namespace brisel::text_search {

namespace {
// In-place checks may cost this many times the bytes covered, plus a start-up allowance,
// before the finder falls back to the automaton.
constexpr std::size_t kCheckCostFactor = 4;
constexpr std::size_t kCheckCostAllowance = 4096;
}  // namespace

SubtextFinder::SubtextFinder(std::string_view haystack, std::string_view needle, bool ignoreCase)
    : hay_(reinterpret_cast<const unsigned char*>(haystack.data())),
      hayLength_(haystack.size()),
      needle_(reinterpret_cast<const unsigned char*>(needle.data())),
      needleLength_(needle.size()),
      ignoreCase_(ignoreCase) {
  for (std::size_t i = 0; i < needleLength_; ++i) {
    // memchr finds one exact byte: with ignoreCase only a byte without case will do.
    if (!ignoreCase_ || !platform::IsAsciiLetter(needle_[i])) {
      haveAnchor_ = true;
      anchorOffset_ = i;
      anchorByte_ = needle_[i];
      break;
    }
  }
  if (!haveAnchor_) StartAutomaton();
}

bool SubtextFinder::MatchesAt(std::size_t p) const {
  if (!ignoreCase_) return std::memcmp(hay_ + p, needle_, needleLength_) == 0;
  for (std::size_t i = 0; i < needleLength_; ++i) {
    if (platform::AsciiToLower(hay_[p + i]) != platform::AsciiToLower(needle_[i])) return false;
  }
  return true;
}

std::size_t SubtextFinder::Next(std::size_t from) {
  if (from > hayLength_ || hayLength_ - from < needleLength_) return kNotFound;
  return automaton_ ? NextByAutomaton(from) : NextByAnchor(from);
}

std::size_t SubtextFinder::NextByAnchor(std::size_t from) {
  // A call may look again at up to a needle's length of bytes already covered.
  checkCost_ += needleLength_;
  std::size_t pos = from;
  const std::size_t lastStart = hayLength_ - needleLength_;
  while (pos <= lastStart) {
    if (checkCost_ > kCheckCostFactor * reach_ + kCheckCostAllowance) {
      StartAutomaton();
      return NextByAutomaton(pos);
    }
    const void* hit = std::memchr(hay_ + pos + anchorOffset_, anchorByte_, lastStart - pos + 1);
    if (hit == nullptr) {
      reach_ = hayLength_;
      return kNotFound;
    }
    const std::size_t p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - hay_) - anchorOffset_;
    if (p + needleLength_ > reach_) reach_ = p + needleLength_;
    checkCost_ += needleLength_;
    if (MatchesAt(p)) return p;
    pos = p + 1;
  }
  return kNotFound;
}

void SubtextFinder::StartAutomaton() {
  automaton_ = true;
  border_.assign(needleLength_ + 1, 0);
  std::size_t k = 0;
  for (std::size_t i = 1; i < needleLength_; ++i) {
    while (k > 0 && !Equal(needle_[i], needle_[k])) k = border_[k];
    if (Equal(needle_[i], needle_[k])) ++k;
    border_[i + 1] = k;
  }
  scan_ = 0;
  matched_ = 0;
}

std::size_t SubtextFinder::NextByAutomaton(std::size_t from) {
  if (from >= scan_) {
    scan_ = from;
    matched_ = 0;
  } else {
    // Drop partial matches that began before `from`.
    while (scan_ - matched_ < from) matched_ = border_[matched_];
  }
  while (scan_ < hayLength_) {
    const unsigned char c = hay_[scan_];
    while (matched_ > 0 && !Equal(needle_[matched_], c)) matched_ = border_[matched_];
    if (Equal(needle_[matched_], c)) ++matched_;
    ++scan_;
    if (matched_ == needleLength_) {
      matched_ = border_[needleLength_];
      return scan_ - needleLength_;
    }
  }
  return kNotFound;
}

}  // namespace brisel::text_search
