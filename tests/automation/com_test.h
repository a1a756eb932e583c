#pragma once
// What the automation suites share: COM initialised around each test, as the program's objects
// initialise it around their components, and the platform's one gap.
#include <gtest/gtest.h>

#include "automation/automation.h"

namespace brisel {

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(); }
  void TearDown() override { CoUninitialize(); }
};

// Whether the members of "Adodb.Stream" can be called where the suite runs.
[[nodiscard]] bool StreamMembersCallable();

}  // namespace brisel
