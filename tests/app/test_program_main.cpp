// The program's test build: the same program, configured for the scripted service on its port of
// 127.0.0.1 and with a download deadline short enough for tables of stalled replies.
#include "app/main_window.h"
#include "app/program_configuration.h"

int main() {
  return brisel::RunProgram({.serviceBaseUrl = BRISEL_TEST_SERVICE_BASE_URL,
                             .downloadDeadline = std::chrono::seconds(BRISEL_TEST_DOWNLOAD_DEADLINE_SECONDS)});
}
