#pragma once
// RequestCancellation: lets another thread stop a running WebRequest. Cancel closes the call's
// WinHTTP handles (request, connection, session), which makes a transport call blocked on them
// return at once, as WinHTTP documents for synchronous calls; the call then fails at the step it
// was in and returns the empty Text. A call that begins after Cancel fails at its first handle.
//
// One object serves one call at a time (WebRequestOptions::cancellation); Cancel may come from any
// thread at any moment, and more than once.
#include <functional>
#include <mutex>

namespace brisel {

class RequestCancellation {
 public:
  RequestCancellation() = default;
  RequestCancellation(const RequestCancellation&) = delete;
  RequestCancellation& operator=(const RequestCancellation&) = delete;

  void Cancel();
  // For callers that want to know; the request routine itself learns it from its closed handles.
  [[nodiscard]] bool IsCancelled() const;

 private:
  // The handles of the running call (http/web_request.cpp) close themselves under this lock.
  friend class RequestHandles;

  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::function<void()> closeHandles_;  // set while a call runs
};

}  // namespace brisel
