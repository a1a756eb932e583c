#pragma once
#include <chrono>

#include "values/text.h"

namespace brisel {

// The download service's web site: scheme and host without a trailing slash, fixed at build time.
[[nodiscard]] Text ServiceBaseUrl();

// How long a download may take from the click to the service's reply before it is given up: the
// program's own bound, whatever the service does.
[[nodiscard]] std::chrono::milliseconds DownloadDeadline();

}  // namespace brisel
