// The fatal run-time error: its box and the end of the process with exit code -1. Each case
// runs in a child process (a death test), which answers its own box and checks what it showed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "platform/window_system.h"
#include "tests/support/gbk.h"
#include "tests/support/window_probe.h"
#include "values/byte_set.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/runtime_error.h"
#include "values/value_array.h"

namespace brisel {
namespace {

using testing::AnswerNextMessageBox;
using testing::BoxSeen;

// In the child: answers the coming box, and ends the child with code 3 when it is not the
// fatal error box with this text, so the parent sees a wrong exit code.
void ExpectFatalBox(const Text& expectedText) {
  const std::u16string text = ToUtf16String(expectedText);
  AnswerNextMessageBox([text](const BoxSeen& box) {
    if (box.caption != u"错误" || box.text != text || !box.errorIcon) std::_Exit(3);
  });
}

class RunTimeErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RunTimeErrorTest, TextHasTheCodeLineOnlyWhenThereIsACode) {
  const int32_t code = 4;
  EXPECT_EQ(RunTimeErrorText(&code, "m"), Gbk(u8"运行时出错!\n错误代码：4\n错误信息：m"));
  EXPECT_EQ(RunTimeErrorText(nullptr, "m"), Gbk(u8"运行时出错!\n错误信息：m"));
}

TEST_F(RunTimeErrorTest, ShowsItsBoxAndEndsTheProcessWithMinusOne) {
  EXPECT_EXIT(
      {
        ExpectFatalBox(Gbk(u8"运行时出错!\n错误代码：7\n错误信息：出错了"));
        RunTimeError(7, Gbk(u8"出错了"));
      },
      ::testing::ExitedWithCode(testing::FatalExitCode()), "");
}

// A worker's fatal error (a failed allocation inside a request, say) is shown by the window's
// thread, whatever it is waiting in, and never by the worker; then the process ends with -1.
TEST_F(RunTimeErrorTest, AWorkersErrorIsShownByTheWindowsThread) {
  EXPECT_EXIT(
      {
        const Text message = Gbk(u8"工作线程出错");
        const std::u16string text = ToUtf16String(ConcatTexts(Gbk(u8"运行时出错!\n错误信息："), message));
        AnswerNextMessageBox([text](const BoxSeen& box) {
          if (!box.shownByThisThread || box.text != text || !box.errorIcon) std::_Exit(3);
        });
        const std::unique_ptr<platform::TopLevelWindow> window =
            platform::TopLevelWindow::Create({u"fatal", 0, 0, 200, 100, {}}, {});
        std::thread([message] { RunTimeError(message); }).detach();
        const platform::UniqueWorkerSignal never{platform::CreateWorkerSignal()};
        (void)platform::DispatchMessagesUntil(never.Get(), 30000);
        std::_Exit(5);  // no box came to this thread
      },
      ::testing::ExitedWithCode(testing::FatalExitCode()), "");
}

TEST_F(RunTimeErrorTest, ArrayIndexBelowOneIsErrorFour) {
  EXPECT_EXIT(
      {
        ExpectFatalBox(Gbk(u8"运行时出错!\n错误代码：4\n错误信息：数组成员引用下标必须大于等于1"));
        ValueArray<Text> array{Text("a")};
        (void)array[0];
      },
      ::testing::ExitedWithCode(testing::FatalExitCode()), "");
}

TEST_F(RunTimeErrorTest, ArrayIndexAboveTheCountIsErrorOne) {
  EXPECT_EXIT(
      {
        ExpectFatalBox(Gbk(u8"运行时出错!\n错误代码：1\n错误信息：数组成员引用下标超出定义范围"));
        const ValueArray<Text> array{Text("a")};
        (void)array[2];
      },
      ::testing::ExitedWithCode(testing::FatalExitCode()), "");
}

TEST_F(RunTimeErrorTest, FailedMemoryRequestNamesTheByteCount) {
  EXPECT_EXIT(
      {
        // Half the address space: more than either build can ever be given.
        const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
        ExpectFatalBox(ConcatTexts(Gbk(u8"运行时出错!\n错误信息：分配 "), Text(std::to_string(huge).c_str()),
                                   Gbk(u8" 字节内存失败!")));
        (void)ReportingAllocator<char>().allocate(huge);
      },
      ::testing::ExitedWithCode(testing::FatalExitCode()), "");
}

// Lengths are 32-bit: a value asked to hold more than 2147483647 bytes ends like a failed memory
// request of the length asked for, before anything is allocated or copied (so no case here needs
// that much memory, and the bytes "appended" are never read).
TEST_F(RunTimeErrorTest, AValueNeverGrowsPastTheLargestLength) {
  struct Case {
    const char* what;
    std::function<void()> grow;
    std::string bytes;  // as the box names them
  };
  static const char source[1] = {'x'};
  const std::size_t overLimit = std::size_t{0x7FFFFFFF} + 1;
  const std::size_t most = std::numeric_limits<std::size_t>::max();
  const Case cases[] = {
      {"blank set", [=] { (void)ByteSet::Zeroed(overLimit); }, "2147483648"},
      {"set appended to", [] { ByteSet set{1, 2}; set.Append(source, 0x7FFFFFFE); }, "2147483648"},
      {"count that wraps round", [=] { ByteSet set{1}; set.Append(source, most); }, std::to_string(most)},
      {"text reserved (as ConcatTexts does)", [=] { Text().Reserve(overLimit); }, "2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Text expected =
        ConcatTexts(Gbk(u8"运行时出错!\n错误信息：分配 "), Text(c.bytes.c_str()), Gbk(u8" 字节内存失败!"));
    EXPECT_EXIT(
        {
          ExpectFatalBox(expected);
          c.grow();
        },
        ::testing::ExitedWithCode(testing::FatalExitCode()), "");
  }
}

}  // namespace
}  // namespace brisel
