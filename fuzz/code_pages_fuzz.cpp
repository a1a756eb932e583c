// The three code-page conversions on arbitrary bytes, taken three ways: as GBK text, as UTF-16
// units and as UTF-8. The round trips that must hold:
// - GBK text made only of characters of the code page comes back byte for byte through UTF-16;
// - whatever a conversion to GBK gives is such a text, so it comes back through UTF-16 too;
// - UTF-8 converts to the same GBK text as the same characters given as UTF-16 (converted, as
//   UTF-8 is, without the composite check).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/code_page.h"
#include "values/byte_set.h"
#include "values/code_page_conversions.h"
#include "values/text.h"

namespace brisel::fuzz {
namespace {

std::u16string Units(const ByteSet& utf16) {
  std::u16string units(static_cast<std::size_t>(utf16.Length() / 2), u'\0');
  if (!units.empty()) std::memcpy(units.data(), utf16.Data(), units.size() * 2);
  return units;
}

// Well-formed UTF-8 decoded to UTF-16; false for anything else (overlong forms, surrogates,
// code points above U+10FFFF, cut sequences).
bool PlainUtf8ToUtf16(std::string_view bytes, std::u16string& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const int length = b0 < 0x80 ? 1 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    uint32_t code = length == 1 ? b0 : b0 & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      code = (code << 6) | (b & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return true;
}

// A GBK text that a conversion gave: it must come back byte for byte through UTF-16.
void CheckComesBack(const Text& text, const std::string& what) {
  const Text again = Utf16ToAnsi(AnsiToUtf16(text));
  FUZZ_CHECK(again == text, what + ": " + Shown(text.View()) + " came back as " + Shown(again.View()));
}

}  // namespace
}  // namespace brisel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // As GBK text.
  const Text text(bytes);
  const ByteSet withTerminator = AnsiToUtf16(text);
  const ByteSet units = AnsiToUtf16(text, true);
  FUZZ_CHECK(text.IsEmpty() == units.IsEmpty(), Shown(text.View()));
  if (!text.IsEmpty()) {
    FUZZ_CHECK(withTerminator.Length() == units.Length() + 2, Shown(text.View()));
    FUZZ_CHECK(withTerminator.Data()[units.Length()] == 0 && withTerminator.Data()[units.Length() + 1] == 0,
               Shown(text.View()));
  }
  const std::u16string decoded = Units(units);
  FUZZ_CHECK(decoded.find(u'\0') == std::u16string::npos, Shown(text.View()));
  const Text back = Utf16ToAnsi(units);
  // What is no character of the code page decodes to '?' (a lead byte with a byte that cannot
  // follow it, both together); a text that decodes without one is made of characters only and
  // comes back whole.
  if (decoded.find(u'?') == std::u16string::npos) {
    FUZZ_CHECK(back == text, "GBK text " + Shown(text.View()) + " came back as " + Shown(back.View()));
  }
  CheckComesBack(back, "GBK text through UTF-16");

  // As UTF-16 units (an odd last byte is no unit).
  CheckComesBack(Utf16ToAnsi(ByteSet(data, size)), "UTF-16 to GBK");

  // As UTF-8.
  const ByteSet utf8(data, size);
  const Text fromUtf8 = Utf8ToAnsi(utf8);
  CheckComesBack(fromUtf8, "UTF-8 to GBK");
  std::u16string plain;
  if (PlainUtf8ToUtf16(bytes, plain)) {
    const std::size_t zero = plain.find(u'\0');
    if (zero != std::u16string::npos) plain.resize(zero);
    // Without the composite check that Utf16ToAnsi asks for: UTF-8 is converted without it.
    std::string gbk(plain.size() * 2, '\0');
    gbk.resize(static_cast<std::size_t>(platform::WideCharToMultiByte(platform::kCodePage936, 0, plain.data(),
                                                                      static_cast<int>(plain.size()), gbk.data(),
                                                                      static_cast<int>(gbk.size()), nullptr, nullptr)));
    const Text viaUtf16{std::string_view(gbk)};
    FUZZ_CHECK(fromUtf8 == viaUtf16, "UTF-8 " + Shown(bytes) + " gave " + Shown(fromUtf8.View()) + ", through UTF-16 " +
                                         Shown(viaUtf16.View()));
  }
  return 0;
}
