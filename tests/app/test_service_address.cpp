// The program's test build: the same program with the scripted service's address built in, in
// place of app/service.cpp's (the linker then takes no object of the library for it), and a
// download deadline short enough for tables of stalled replies.
#include "app/service.h"

namespace brisel {

Text ServiceBaseUrl() { return BRISEL_TEST_SERVICE_BASE_URL; }

std::chrono::milliseconds DownloadDeadline() { return std::chrono::seconds(BRISEL_TEST_DOWNLOAD_DEADLINE_SECONDS); }

}  // namespace brisel
