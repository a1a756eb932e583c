// A suite that links this runs with the window system up, as the program does: on Linux that
// makes the Qt application, which takes the C library's locale from the environment, so a run
// under a comma-decimal locale (brisel_add_decimal_comma_run) shows whether any number text
// depends on it. On Windows the run's locale is Wine's user locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "values/window_services.h"

namespace brisel {
namespace {

class WindowSystemAlive : public ::testing::Environment {
 public:
  void SetUp() override { ProcessEvents(); }
};

const ::testing::Environment* const kWindowSystemAlive =
    ::testing::AddGlobalTestEnvironment(new WindowSystemAlive);

// Set by the run under the comma-decimal locale: that run must really have that locale. (The
// C library of the Windows build keeps its "C" locale; the user locale is Wine's.)
TEST(SuiteLocale, IsTheOneTheRunAsksFor) {
  const char* expected = std::getenv("BRISEL_EXPECT_DECIMAL_POINT");
  if (expected == nullptr) GTEST_SKIP() << "the run asks for no particular locale";
#ifdef _WIN32
  GTEST_SKIP() << "the C library's locale is not the user locale here";
#endif
  EXPECT_EQ(std::string(std::localeconv()->decimal_point), expected);
}

}  // namespace
}  // namespace brisel
