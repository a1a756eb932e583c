#include "values/runtime_error.h"

#include <cstdio>

#include "platform/window_system.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/texts.h"
#include "values/value_array.h"

namespace brisel {

Text RunTimeErrorText(const int32_t* code, TextView message) {
  Text codeLine;
  if (code != nullptr) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(*code));
    codeLine = ConcatTexts("\n", kErrorCodeLabel, Text(digits));
  }
  return ConcatTexts(kRunTimeErrorHeading, codeLine, "\n", kErrorMessageLabel, message);
}

namespace {
// On any thread: a worker's error (a failed allocation in a request, say) is shown by the
// window's thread, which then ends the process.
[[noreturn]] void ShowAndEnd(const int32_t* code, TextView message) {
  platform::EndWithFatalError(ToUtf16String(RunTimeErrorText(code, message)), ToUtf16String(kErrorBoxTitle), -1);
}
}  // namespace

void RunTimeError(TextView message) { ShowAndEnd(nullptr, message); }
void RunTimeError(int32_t code, TextView message) { ShowAndEnd(&code, message); }

void ReportBadArrayIndex(int32_t index) {
  if (index < 1) RunTimeError(kIndexBelowOne, kIndexBelowOneMessage);
  RunTimeError(kIndexAboveCount, kIndexAboveCountMessage);
}

void ReportFailedAllocation(std::size_t byteCount) {
  // Formatted into a fixed buffer: the heap is what just failed.
  char message[64];
  std::snprintf(message, sizeof message, kFailedAllocationFormat, static_cast<unsigned long long>(byteCount));
  RunTimeError(Text(message));
}

}  // namespace brisel
