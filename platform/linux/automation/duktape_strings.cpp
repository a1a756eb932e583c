#include "platform/linux/automation/duktape_strings.h"

#include <cstdint>

namespace brisel::platform {

void PushUtf16(duk_context* context, std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 3);
  for (char16_t unit : text) {
    const uint32_t c = unit;
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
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
    if (c >= 0x10000) {  // written whole by Duktape itself: split into a surrogate pair
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace brisel::platform
