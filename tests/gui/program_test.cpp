// The program as a user meets it: started as its own process, its window closed with the
// caption's close button, the process ending with exit code 0.
#include <gtest/gtest.h>

#include "tests/support/window_probe.h"

namespace brisel {
namespace {

TEST(Program, ClosingTheWindowEndsTheProcessWithZero) {
  auto program = testing::ProgramProcess::Launch(BRISEL_PROGRAM_PATH);
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(program->WaitForWindow(u"Brisel\u3002 \u6587\u5e93\u4e0b\u8f7d\u52a9\u624b"));
  program->CloseWindow();
  EXPECT_EQ(program->WaitForExit(), 0);
}

}  // namespace
}  // namespace brisel
