#include "app/request_worker.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/automation.h"
#include "platform/window_system.h"

namespace brisel {

namespace {

std::atomic<bool> anyWorkerLetGo = false;

using Clock = std::chrono::steady_clock;

// How long a worker has to end after its request was cancelled before it is let go.
constexpr auto kEndAfterCancel = std::chrono::milliseconds(1000);

}  // namespace

// Shared by the window's thread and the worker, and kept alive by whichever ends last.
struct RequestWorker::Job {
  Work work;
  std::stop_source stop;
  platform::UniqueWorkerSignal done{platform::CreateWorkerSignal()};
  Text reply;  // written by the worker before it raises `done`
};

RequestWorker::RequestWorker(Work work) : job_(std::make_shared<Job>()) {
  job_->work = std::move(work);
  thread_ = std::thread([job = job_] {
    {
      // The components that the request makes live on this thread, which initialises COM for
      // itself.
      const platform::ComInitialization com;
      job->reply = job->work(job->stop.get_token());
      job->work = nullptr;  // what it holds goes on this thread
    }
    platform::RaiseWorkerSignal(job->done.Get());
  });
}

RequestWorker::~RequestWorker() {
  if (!thread_.joinable()) return;
  Cancel();
  // The time since the cancel counts: after a deadline the window's thread has been busy with
  // the user (the message box) and does not wait again.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(cancelledAt_ + kEndAfterCancel - Clock::now());
  if (platform::WaitForWorkerSignal(job_->done.Get(), static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)))) {
    thread_.join();
  } else {
    // The last resort: the transport did not end the cancelled call. The worker owns what it
    // touches, and its request stops at the reply's cap and at its next chunk.
    anyWorkerLetGo = true;
    std::fputs("brisel: a cancelled request did not end; it is let go\n", stderr);
    thread_.detach();
  }
}

RequestWorker::End RequestWorker::Wait(std::chrono::milliseconds timeout, const WaitStop* stop) {
  switch (platform::DispatchMessagesUntil(job_->done.Get(), static_cast<int>(timeout.count()),
                                          stop != nullptr ? stop->signal_.Get() : nullptr)) {
    case platform::WaitEnd::kRaised:
      thread_.join();
      answered_ = true;
      return End::kAnswered;
    case platform::WaitEnd::kTimedOut:
      Cancel();
      return End::kDeadlinePassed;
    case platform::WaitEnd::kStopped:
      Cancel();
      return End::kStopped;
    case platform::WaitEnd::kQuit:
      Cancel();
      return End::kProgramEnding;
  }
  return End::kProgramEnding;
}

void RequestWorker::Cancel() {
  if (cancelledAt_ == Clock::time_point()) cancelledAt_ = Clock::now();
  job_->stop.request_stop();
}

Text RequestWorker::Reply() const { return answered_ ? job_->reply : Text(); }

bool WasAnyWorkerLetGo() { return anyWorkerLetGo; }

}  // namespace brisel
