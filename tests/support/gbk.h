#pragma once
// Chinese in tests: a test writes its texts as UTF-8 literals (u8"下载") and turns them into the
// program's code-page-936 text here, so that no literal depends on the compiler's execution
// character set.
#include <string_view>

#include "values/text.h"

namespace brisel {

// The program's text of UTF-8 (its own conversion, code page 936 by number whatever the
// system's code page). A character that code page 936 lacks ends the test program: a test
// text must mean what it says.
[[nodiscard]] Text Gbk(std::u8string_view utf8);

}  // namespace brisel
