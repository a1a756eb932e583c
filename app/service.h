#pragma once
#include "values/text.h"

namespace brisel {

// The download service's web site: scheme and host without a trailing slash, fixed at build time.
[[nodiscard]] Text ServiceBaseUrl();

}  // namespace brisel
