// Stand-in for the Win32 code-page functions, giving what Windows gives for the calls the
// program makes: code page 936 from iconv's CP936 plus the Windows rules iconv lacks, and
// UTF-8 by the stand-ins' one decoder (utf8.h), which takes Windows' side on malformed input.
//
// Code page 936 the Windows way:
// - 0x80 is the euro sign, 0xFF is U+F8F5; 0x00..0x7F are themselves.
// - 0x81..0xFE lead a double-byte character. Every lead byte with a second byte in 0x40..0x7E
//   or 0x80..0xFE is a character: iconv's where it has one; the user-defined areas AAA1..AFFE,
//   F8A1..FEFE and A140..A7A0 are U+E000.. in that order; the codes left over are U+E766.. in
//   ascending order. A lead byte before any other byte gives '?' for the two of them; a lead
//   byte at the end, or before a zero byte, gives '?' for itself alone.
// - Writing: each unit becomes the code that reads as it; a unit that none reads as becomes
//   its best-fit code where Windows has one, otherwise '?'. Surrogates are '?' one by one.
//   With WC_COMPOSITECHECK a base and a combining mark that make a character of the code page
//   become that one code.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/linux/unique_iconv.h"
#include "platform/linux/utf8.h"

namespace brisel::platform {

namespace {

struct BestFit {
  char16_t unit;
  uint16_t code;
};
struct Composition {
  char16_t base;
  char16_t mark;
  uint16_t code;
};
#include "platform/linux/code_page_936_extras.inc"

constexpr char kDefaultChar = '?';

bool IsTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }
unsigned DoubleByteCode(unsigned lead, unsigned trail) { return lead << 8 | trail; }

class CodePage936 {
 public:
  static const CodePage936& Get() {
    static const CodePage936 tables;
    return tables;
  }

  // The unit of a lead byte and a valid second byte.
  [[nodiscard]] char16_t Wide(unsigned lead, unsigned trail) const { return toWide_[DoubleByteCode(lead, trail)]; }
  // Whether a code reads as the unit, or is written for it as its best fit; and that code
  // (a single byte is below 0x100).
  [[nodiscard]] bool HasCode(char16_t unit) const { return toCode_[unit] != kNoCode; }
  [[nodiscard]] unsigned Code(char16_t unit) const { return toCode_[unit]; }

 private:
  static constexpr uint16_t kNoCode = 0xFFFF;  // no code reads as this unit
  static constexpr char16_t kNoUnit = 0;       // no code reads as U+0000 but 0x00 itself

  CodePage936() : toWide_(65536, kNoUnit), toCode_(65536, kNoCode) {
    AssignUserDefinedAreas();
    AssignFromIconv();
    AssignLeftOverCodes();
    Invert();
    for (const BestFit& fit : kBestFit) {
      if (toCode_[fit.unit] == kNoCode) toCode_[fit.unit] = fit.code;
    }
  }

  template <class F>
  static void ForEachCode(F&& f) {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (IsTrailByte(trail)) f(lead, trail);
      }
    }
  }

  void AssignRange(unsigned firstLead, unsigned lastLead, unsigned firstTrail, unsigned lastTrail, char16_t& next) {
    for (unsigned lead = firstLead; lead <= lastLead; ++lead) {
      for (unsigned trail = firstTrail; trail <= lastTrail; ++trail) {
        if (IsTrailByte(trail)) toWide_[DoubleByteCode(lead, trail)] = next++;
      }
    }
  }

  void AssignUserDefinedAreas() {
    char16_t next = 0xE000;
    AssignRange(0xAA, 0xAF, 0xA1, 0xFE, next);
    AssignRange(0xF8, 0xFE, 0xA1, 0xFE, next);
    AssignRange(0xA1, 0xA7, 0x40, 0xA0, next);
  }

  void AssignFromIconv() {
    const UniqueIconv cd(iconv_open("UTF-16LE", "CP936"));
    if (!cd) return;
    ForEachCode([&](unsigned lead, unsigned trail) {
      char16_t& slot = toWide_[DoubleByteCode(lead, trail)];
      if (slot != kNoUnit) return;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char out[8];
      char* inPtr = in;
      char* outPtr = out;
      size_t inLeft = sizeof in;
      size_t outLeft = sizeof out;
      iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return;
      if (sizeof out - outLeft != 2) return;  // one BMP unit or nothing
      char16_t unit;
      std::memcpy(&unit, out, 2);
      slot = unit;
    });
  }

  void AssignLeftOverCodes() {
    char16_t next = 0xE766;
    ForEachCode([&](unsigned lead, unsigned trail) {
      char16_t& slot = toWide_[DoubleByteCode(lead, trail)];
      if (slot == kNoUnit) slot = next++;
    });
  }

  void Invert() {
    for (unsigned b = 0; b < 0x80; ++b) toCode_[b] = static_cast<uint16_t>(b);
    toCode_[0x20AC] = 0x80;
    toCode_[0xF8F5] = 0xFF;
    ForEachCode([&](unsigned lead, unsigned trail) {
      const char16_t unit = toWide_[DoubleByteCode(lead, trail)];
      if (toCode_[unit] == kNoCode) toCode_[unit] = static_cast<uint16_t>(DoubleByteCode(lead, trail));
    });
  }

  std::vector<char16_t> toWide_;
  std::vector<uint16_t> toCode_;
};

// Where converted units or bytes go: counted only, when the caller asks for the size, or
// written into the caller's buffer. Running out of room is a failure, as on Windows: the call
// then gives 0.
template <class Unit>
class Counter {
 public:
  void Put(Unit) { ++count_; }
  [[nodiscard]] bool Full() const { return false; }
  [[nodiscard]] int Result() const { return count_; }

 private:
  int count_ = 0;
};

template <class Unit>
class Writer {
 public:
  Writer(Unit* dst, int capacity) : dst_(dst), capacity_(capacity) {}
  void Put(Unit u) {
    if (count_ == capacity_) {
      overflow_ = true;
      return;
    }
    dst_[count_++] = u;
  }
  [[nodiscard]] bool Full() const { return overflow_; }
  [[nodiscard]] int Result() const { return overflow_ ? 0 : count_; }

 private:
  Unit* dst_;
  int capacity_;
  int count_ = 0;
  bool overflow_ = false;
};

// Runs a conversion into a counter or into the caller's buffer (dstCount 0 asks for the size).
template <class Unit, class Convert>
int ConvertInto(Unit* dst, int dstCount, Convert&& convert) {
  if (dstCount == 0) {
    Counter<Unit> counter;
    convert(counter);
    return counter.Result();
  }
  if (dst == nullptr) return 0;
  Writer<Unit> writer(dst, dstCount);
  convert(writer);
  return writer.Result();
}

template <class Out>
void DecodeCodePage936(const unsigned char* s, std::size_t n, Out& out) {
  const CodePage936& cp = CodePage936::Get();
  std::size_t i = 0;
  while (i < n && !out.Full()) {
    const unsigned b = s[i];
    if (b < 0x80) {
      out.Put(static_cast<char16_t>(b));
      ++i;
    } else if (b == 0x80) {
      out.Put(0x20AC);
      ++i;
    } else if (b == 0xFF) {
      out.Put(0xF8F5);
      ++i;
    } else if (i + 1 == n || s[i + 1] == 0) {
      out.Put(static_cast<char16_t>(kDefaultChar));  // a lead byte with nothing after it
      ++i;
    } else {
      const unsigned trail = s[i + 1];
      out.Put(IsTrailByte(trail) ? cp.Wide(b, trail) : static_cast<char16_t>(kDefaultChar));
      i += 2;
    }
  }
}

const Composition* FindComposition(char16_t base, char16_t mark) {
  const auto* end = std::end(kCompositions);
  const auto* it = std::lower_bound(std::begin(kCompositions), end, Composition{base, mark, 0},
                                    [](const Composition& a, const Composition& b) {
                                      return a.base != b.base ? a.base < b.base : a.mark < b.mark;
                                    });
  return it != end && it->base == base && it->mark == mark ? it : nullptr;
}

bool MayCombine(char16_t mark) { return (mark >= 0x0300 && mark <= 0x036F) || mark == 0x3099 || mark == 0x309A; }

template <class Out>
void PutCode(unsigned code, Out& out) {
  if (code > 0xFF) out.Put(static_cast<char>(code >> 8));
  out.Put(static_cast<char>(code & 0xFF));
}

}  // namespace

int MultiByteToWideChar(uint32_t codePage, uint32_t /*flags: the program passes 0*/, const char* src,
                        int srcLength, char16_t* dst, int dstCount) {
  if (src == nullptr || srcLength == 0 || dstCount < 0) return 0;
  if (codePage != kCodePageUtf8 && codePage != kCodePage936) return 0;
  const std::size_t n = srcLength < 0 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLength);
  return ConvertInto(dst, dstCount, [&](auto& out) {
    if (codePage == kCodePageUtf8) {
      DecodeUtf8(std::string_view(src, n), [&](char16_t unit) { out.Put(unit); }, [&] { return out.Full(); });
    } else {
      DecodeCodePage936(reinterpret_cast<const unsigned char*>(src), n, out);
    }
  });
}

int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* src, int srcLength, char* dst,
                        int dstCount, const char* defaultChar, int* usedDefaultChar) {
  if (codePage != kCodePage936 || src == nullptr || srcLength == 0 || dstCount < 0) return 0;
  std::size_t n = 0;
  if (srcLength < 0) {
    while (src[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<std::size_t>(srcLength);
  }
  const CodePage936& cp = CodePage936::Get();
  const bool compose = (flags & kCompositeCheck) != 0;
  const char fallback = defaultChar != nullptr ? *defaultChar : kDefaultChar;
  bool used = false;
  const int result = ConvertInto(dst, dstCount, [&](auto& out) {
    for (std::size_t i = 0; i < n && !out.Full(); ++i) {
      const char16_t unit = src[i];
      if (compose && i + 1 < n && MayCombine(src[i + 1])) {
        if (const Composition* c = FindComposition(unit, src[i + 1])) {
          PutCode(c->code, out);
          ++i;
          continue;
        }
      }
      if (cp.HasCode(unit)) {
        PutCode(cp.Code(unit), out);
      } else {
        out.Put(fallback);
        used = true;
      }
    }
  });
  if (usedDefaultChar != nullptr) *usedDefaultChar = used ? 1 : 0;
  return result;
}

}  // namespace brisel::platform
