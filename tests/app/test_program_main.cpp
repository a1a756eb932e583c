// The program's test build: the same program, configured for the scripted service on its port of
// 127.0.0.1 and with a download deadline short enough for tables of stalled replies. A test may
// point it at another of the service's listeners, with key pins, through the environment
// (BRISEL_TEST_SERVICE_BASE_URL, BRISEL_TEST_SERVICE_KEY_PINS).
#include <cstdlib>

#include "app/main_window.h"
#include "app/program_configuration.h"

namespace {
const char* EnvironmentOr(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? value : otherwise;
}
}  // namespace

int main() {
  return brisel::RunProgram(
      {.serviceBaseUrl = EnvironmentOr("BRISEL_TEST_SERVICE_BASE_URL", BRISEL_TEST_SERVICE_BASE_URL),
       .serviceKeyPins = EnvironmentOr("BRISEL_TEST_SERVICE_KEY_PINS", ""),
       .downloadDeadline = std::chrono::seconds(BRISEL_TEST_DOWNLOAD_DEADLINE_SECONDS)});
}
