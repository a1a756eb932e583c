/*
 * Reads and clears the log of addresses that were asked to be opened. The log's path is
 * BRISEL_OPEN_LOG, or a fixed /tmp path when that variable is unset. WaitForOpenedAddresses
 * rereads the whole file every 50 ms, up to 200 times (10 s), and returns what it last read even
 * when that is short of count.
 */
#include "tests/support/open_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/window_probe.h"

namespace brisel::testing {

namespace {
std::string LogPath() {
  const char* path = std::getenv("BRISEL_OPEN_LOG");
  return path != nullptr ? path : "/tmp/brisel-open.log";
}
}  // namespace

void ResetOpenLog() { std::remove(HostPath(LogPath()).c_str()); }

std::vector<std::string> WaitForOpenedAddresses(std::size_t count) {
  std::vector<std::string> lines;
  for (int attempt = 0; attempt < 200; ++attempt) {
    lines.clear();
    std::ifstream in(HostPath(LogPath()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lines;
}

}  // namespace brisel::testing
