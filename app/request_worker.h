#pragma once
// A web request run on a thread of its own, so that the window's thread stays free to deliver
// window messages while the transport waits: the window repaints, moves and answers its other
// button during a download. The window's thread waits for the worker with Wait, which delivers
// messages meanwhile, and cancels the request when its deadline passes or the window closes.
//
// The worker shares nothing with the window's thread but the job below: the request keeps its
// values and handles inside the call, automation components made by the request stay on the
// worker (which initialises COM for itself), and ProcessEvents does nothing there.
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "platform/window_system.h"
#include "values/text.h"

namespace brisel {

// The user's stop of waits (Esc): once Stop has been called, every RequestWorker::Wait that watches
// it ends, the running one at once and any later one as it begins, and its token's stop is
// requested (a batch of links stops with it). Window's thread only.
class WaitStop {
 public:
  WaitStop() : signal_(platform::CreateWorkerSignal()) {}
  void Stop() {
    platform::RaiseWorkerSignal(signal_.Get());
    source_.request_stop();
  }
  [[nodiscard]] bool IsStopped() const { return platform::WaitForWorkerSignal(signal_.Get(), 0); }
  [[nodiscard]] std::stop_token Token() const { return source_.get_token(); }

 private:
  friend class RequestWorker;
  platform::UniqueWorkerSignal signal_;
  std::stop_source source_;
};

class RequestWorker {
 public:
  // What the worker runs: one request, cancelled when a stop of the token it is given is
  // requested (from the window's thread). It must own everything it uses: a worker that does not
  // end in time is let go.
  using Work = std::function<Text(std::stop_token stopToken)>;

  // Starts the worker.
  explicit RequestWorker(Work work);
  RequestWorker(const RequestWorker&) = delete;
  RequestWorker& operator=(const RequestWorker&) = delete;
  // Cancels a request still running and gives the worker up to a second from the cancel to end;
  // one that does not is let go (see WasAnyWorkerLetGo), which standard error says.
  ~RequestWorker();

  enum class End { kAnswered, kDeadlinePassed, kStopped, kProgramEnding };
  // On the window's thread: delivers window messages until the request has returned, `timeout`
  // has passed, `stop` (when given) is stopped, or the program is asked to end; the request is
  // cancelled in every case but the first.
  End Wait(std::chrono::milliseconds timeout, const WaitStop* stop = nullptr);

  // The request's result once Wait gave kAnswered; the empty Text otherwise.
  [[nodiscard]] Text Reply() const;

 private:
  struct Job;

  // Cancels the request; the first time is kept.
  void Cancel();

  std::shared_ptr<Job> job_;
  std::thread thread_;
  bool answered_ = false;
  std::chrono::steady_clock::time_point cancelledAt_{};
};

// True once a worker had to be let go while its request was still blocked: the program then
// ends its process without running its static destructors beneath that thread.
[[nodiscard]] bool WasAnyWorkerLetGo();

}  // namespace brisel
