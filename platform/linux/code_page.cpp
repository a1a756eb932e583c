// Stand-in for the Win32 code-page functions: code page 936 by tables built once from iconv's
// CP936, UTF-8 by a decoder of our own, with the Windows rules for what the tables lack.
#include "platform/code_page.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace brisel::platform {

namespace {

constexpr char16_t kNoChar = 0xFFFF;        // marks a table slot without a mapping
constexpr char16_t kDefaultWide = 0x30FB;   // what Windows gives for an undecodable sequence
constexpr char kDefaultNarrow = '?';

struct Gbk {
  // Double-byte code (lead << 8 | trail) to its UTF-16 unit, and each UTF-16 unit to its code
  // (a single byte below 0x100 is stored as itself; 0 means none).
  std::array<char16_t, 65536> toWide;
  std::array<uint16_t, 65536> toNarrow;

  Gbk() {
    toWide.fill(kNoChar);
    toNarrow.fill(0);
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    for (unsigned b = 0; b < 0x80; ++b) {
      toWide[b] = static_cast<char16_t>(b);
      toNarrow[b] = static_cast<uint16_t>(b);
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (unsigned single = 0x80; single <= 0xFF; ++single) {
      char in[1] = {static_cast<char>(single)};
      char16_t out = 0;
      if (Convert(cd, in, 1, &out)) {
        toWide[single] = out;
        if (toNarrow[out] == 0) toNarrow[out] = static_cast<uint16_t>(single);
      }
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char16_t out = 0;
        if (!Convert(cd, in, 2, &out)) continue;
        const unsigned code = lead << 8 | trail;
        toWide[code] = out;
        if (toNarrow[out] == 0) toNarrow[out] = static_cast<uint16_t>(code);
      }
    }
    iconv_close(cd);
  }

  static bool Convert(iconv_t cd, char* in, size_t inLength, char16_t* out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[8];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &in, &inLength, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLength != 0) return false;
    if (sizeof buffer - outLeft != 2) return false;  // only single BMP units are table entries
    std::memcpy(out, buffer, 2);
    return true;
  }
};

const Gbk& GbkTables() {
  static const std::unique_ptr<Gbk> tables = std::make_unique<Gbk>();
  return *tables;
}

// Collects output units, counting only when there is no buffer; false once the buffer is full.
template <class Unit>
struct Sink {
  Unit* dst;
  int capacity;
  int count = 0;
  bool overflow = false;
  void Put(Unit u) {
    if (dst != nullptr) {
      if (count >= capacity) {
        overflow = true;
        return;
      }
      dst[count] = u;
    }
    ++count;
  }
};

void DecodeGbk(const unsigned char* s, std::size_t n, Sink<char16_t>& out) {
  const Gbk& gbk = GbkTables();
  for (std::size_t i = 0; i < n && !out.overflow; ++i) {
    const unsigned b = s[i];
    if (b < 0x80 || b == 0x80 || b == 0xFF) {
      out.Put(b < 0x80 ? static_cast<char16_t>(b) : gbk.toWide[b] != kNoChar ? gbk.toWide[b] : kDefaultWide);
      continue;
    }
    if (i + 1 < n) {
      const char16_t wide = gbk.toWide[b << 8 | s[i + 1]];
      if (wide != kNoChar) {
        out.Put(wide);
        ++i;
        continue;
      }
    }
    out.Put(kDefaultWide);
  }
}

void DecodeUtf8(const unsigned char* s, std::size_t n, Sink<char16_t>& out) {
  std::size_t i = 0;
  while (i < n && !out.overflow) {
    const unsigned b = s[i];
    if (b < 0x80) {
      out.Put(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b <= 0xDF ? 1 : -1;
    if (b > 0xF4) extra = -1;
    char32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : b & 0x1F;
    int taken = 1;
    bool ok = extra > 0;
    for (int k = 0; ok && k < extra; ++k) {
      if (i + 1 + k >= n || (s[i + 1 + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      const unsigned next = s[i + 1 + k];
      // Overlong forms, surrogates and code points past U+10FFFF are malformed.
      if (k == 0 && ((b == 0xE0 && next < 0xA0) || (b == 0xED && next > 0x9F) || (b == 0xF0 && next < 0x90) ||
                     (b == 0xF4 && next > 0x8F))) {
        ok = false;
        break;
      }
      cp = cp << 6 | (next & 0x3F);
      ++taken;
    }
    if (!ok) {
      out.Put(0xFFFD);
      i += static_cast<std::size_t>(taken);
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.Put(static_cast<char16_t>(cp));
    }
    i += static_cast<std::size_t>(taken);
  }
}

}  // namespace

int MultiByteToWideChar(uint32_t codePage, uint32_t /*flags*/, const char* src, int srcLength, char16_t* dst,
                        int dstCount) {
  if (src == nullptr) return 0;
  const std::size_t n = srcLength < 0 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLength);
  Sink<char16_t> out{dstCount == 0 ? nullptr : dst, dstCount};
  const auto* bytes = reinterpret_cast<const unsigned char*>(src);
  if (codePage == CP_UTF8) {
    DecodeUtf8(bytes, n, out);
  } else {
    DecodeGbk(bytes, n, out);
  }
  return out.overflow ? 0 : out.count;
}

int WideCharToMultiByte(uint32_t /*codePage: 936 is the only one the program writes*/, uint32_t /*flags*/,
                        const char16_t* src, int srcLength, char* dst, int dstCount, const char* defaultChar,
                        int* usedDefaultChar) {
  if (src == nullptr) return 0;
  std::size_t n = 0;
  if (srcLength < 0) {
    while (src[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<std::size_t>(srcLength);
  }
  const Gbk& gbk = GbkTables();
  Sink<char> out{dstCount == 0 ? nullptr : dst, dstCount};
  const char fallback = defaultChar != nullptr ? *defaultChar : kDefaultNarrow;
  bool used = false;
  for (std::size_t i = 0; i < n && !out.overflow; ++i) {
    const char16_t u = src[i];
    const uint16_t code = u == 0 ? 0 : gbk.toNarrow[u];
    if (u != 0 && code == 0) {
      out.Put(fallback);
      used = true;
      // A surrogate pair is one character and takes one default character.
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) ++i;
    } else if (code > 0xFF) {
      out.Put(static_cast<char>(code >> 8));
      out.Put(static_cast<char>(code & 0xFF));
    } else {
      out.Put(static_cast<char>(code));
    }
  }
  if (usedDefaultChar != nullptr) *usedDefaultChar = used ? 1 : 0;
  return out.overflow ? 0 : out.count;
}

}  // namespace brisel::platform
