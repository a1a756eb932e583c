/*
 * Cancel sets the flag and runs any stored close function under the same lock that IsCancelled
 * reads under.
 */
#include "http/request_cancellation.h"

namespace brisel {

void RequestCancellation::Cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (closeHandles_) closeHandles_();
}

bool RequestCancellation::IsCancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

}  // namespace brisel
