#pragma once
// The fatal run-time error: a box captioned "错误" with the error icon and the text
// "运行时出错!", then a line "错误代码：" with the code (when there is one) and a line
// "错误信息：" with the message. After the box is closed the process ends with exit code -1.
// Any thread may end in it: the box always shows on the window's thread (a worker's error is
// handed to it), and the worker waits there for the end.
#include <cstdint>

#include "values/text.h"

namespace brisel {

// Codes of the array index errors.
inline constexpr int32_t kIndexAboveCount = 1;
inline constexpr int32_t kIndexBelowOne = 4;

[[noreturn]] void RunTimeError(TextView message);
[[noreturn]] void RunTimeError(int32_t code, TextView message);

// The text that the box shows; exposed so the box can be checked.
[[nodiscard]] Text RunTimeErrorText(const int32_t* code, TextView message);

}  // namespace brisel
