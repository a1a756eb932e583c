// The program's Qt application takes the C library's locale from the environment when it starts.
// So does this suite, before any test runs, so that its run under a comma-decimal locale shows
// that no number text follows the user's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "platform/linux/qt_application.h"

namespace brisel {
namespace {

const bool kApplicationStarted = (platform::EnsureApplication(), true);

TEST(UserLocaleTest, TheLocaleOfTheRunIsInForce) {
  ASSERT_TRUE(kApplicationStarted);
  if (std::getenv("BRISEL_EXPECT_DECIMAL_COMMA") == nullptr) GTEST_SKIP() << "run under the environment's locale";
  EXPECT_EQ(std::string_view(std::localeconv()->decimal_point), ",");
}

}  // namespace
}  // namespace brisel
