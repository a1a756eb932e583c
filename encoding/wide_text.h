#pragma once
// Text as the window system's Unicode strings: converted through code page 936 at that boundary,
// so the window reads the same on a system of any locale.
#include <string>

#include "values/text.h"

namespace brisel {

[[nodiscard]] std::u16string ToUtf16String(const Text& text);
[[nodiscard]] Text FromUtf16String(const std::u16string& text);

}  // namespace brisel
