#include "values/runtime_error.h"

#include <cstdio>

#include "platform/window_system.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/value_array.h"

namespace brisel {

Text RunTimeErrorText(const int32_t* code, const Text& message) {
  Text codeLine;
  if (code != nullptr) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(*code));
    codeLine = ConcatTexts("\n错误代码：", Text(digits));
  }
  return ConcatTexts("运行时出错!", codeLine, "\n错误信息：", message);
}

namespace {
[[noreturn]] void ShowAndEnd(const int32_t* code, const Text& message) {
  platform::ShowMessageBox(ToUtf16String(RunTimeErrorText(code, message)), ToUtf16String("错误"),
                           platform::BoxIcon::kError);
  platform::EndProcess(-1);
}
}  // namespace

void RunTimeError(const Text& message) { ShowAndEnd(nullptr, message); }
void RunTimeError(int32_t code, const Text& message) { ShowAndEnd(&code, message); }

void ReportBadArrayIndex(int32_t index) {
  if (index < 1) RunTimeError(kIndexBelowOne, "数组成员引用下标必须大于等于1");
  RunTimeError(kIndexAboveCount, "数组成员引用下标超出定义范围");
}

void ReportFailedAllocation(std::size_t byteCount) {
  // Formatted into a fixed buffer: the heap is what just failed.
  char message[64];
  std::snprintf(message, sizeof message, "分配 %llu 字节内存失败!", static_cast<unsigned long long>(byteCount));
  RunTimeError(Text(message));
}

}  // namespace brisel
