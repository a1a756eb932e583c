/*
 * Gives the build-time service address and the fixed one-minute download deadline.
 */
#include "app/service.h"

#include "service_config.h"

namespace brisel {

Text ServiceBaseUrl() { return BRISEL_SERVICE_BASE_URL; }

std::chrono::milliseconds DownloadDeadline() { return std::chrono::seconds(60); }

}  // namespace brisel
