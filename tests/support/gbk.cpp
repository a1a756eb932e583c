#include "tests/support/gbk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "values/byte_set.h"
#include "values/code_page_conversions.h"

namespace brisel {

Text Gbk(std::u8string_view utf8) {
  const Text text = Utf8ToAnsi(ByteSet(utf8.data(), utf8.size()));
  // The conversion writes '?' for a character it cannot give; no GBK byte is a '?'.
  if (std::count(text.View().begin(), text.View().end(), '?') != std::count(utf8.begin(), utf8.end(), u8'?')) {
    std::fprintf(stderr, "Gbk: a test text holds a character that code page 936 lacks\n");
    std::abort();
  }
  return text;
}

}  // namespace brisel
