#include <gtest/gtest.h>
#include "values/core_operations.h"
TEST(Smoke, Builds) { EXPECT_EQ(brisel::ConcatTexts("a", "b"), brisel::Text("ab")); }
