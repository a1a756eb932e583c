#include "platform/linux/automation/duktape_strings.h"

#include <cstdint>

#include "platform/linux/utf8.h"

namespace brisel::platform {

// Duktape's own string form, not UTF-8: each unit is written alone, a surrogate as its three
// bytes, and read back without the checks of the UTF-8 decoder, which would replace them.
void PushUtf16(duk_context* context, std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 3);
  for (char16_t unit : text) AppendUtf8(bytes, unit);
  duk_push_lstring(context, bytes.data(), bytes.size());
}

std::u16string GetUtf16(duk_context* context, duk_idx_t index) {
  duk_size_t length = 0;
  const char* data = duk_get_lstring(context, index, &length);
  std::u16string out;
  if (data == nullptr) return out;
  out.reserve(length);
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const auto* end = p + length;
  while (p < end) {
    uint32_t c = *p;
    int extra = 0;
    if (c >= 0xF0) {
      c &= 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      extra = 1;
    }
    ++p;
    for (int k = 0; k < extra && p < end; ++k, ++p) c = (c << 6) | (*p & 0x3F);
    // A code point above U+FFFF is written whole by Duktape itself: it becomes a surrogate pair.
    PutUtf16(c, [&](char16_t unit) { out.push_back(unit); });
  }
  return out;
}

}  // namespace brisel::platform
