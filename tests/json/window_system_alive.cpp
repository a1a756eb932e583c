// The JSON suite runs with the window system up, as the program does: on Linux that makes the
// Qt application, which takes the C library's locale from the environment, so a run under a
// comma-decimal locale shows whether any number text depends on it.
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

// Set by the run under the comma-decimal locale: that run must really have that locale.
TEST(JsonSuiteLocale, IsTheOneTheRunAsksFor) {
  const char* expected = std::getenv("BRISEL_EXPECT_DECIMAL_POINT");
  if (expected == nullptr) GTEST_SKIP() << "the run asks for no particular locale";
  EXPECT_EQ(std::string(std::localeconv()->decimal_point), expected);
}

}  // namespace
}  // namespace brisel
