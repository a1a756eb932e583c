#pragma once
// What the stand-in browser (tests/support/bin/xdg-open) was asked to open.
#include <string>
#include <vector>

namespace brisel::testing {

// Empties the log (its path is BRISEL_OPEN_LOG, set by the test run).
void ResetOpenLog();
// Waits (bounded) until the log holds at least count lines, and gives every line it holds.
std::vector<std::string> WaitForOpenedAddresses(std::size_t count);

}  // namespace brisel::testing
