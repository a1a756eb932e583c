#pragma once
// Many links at once: a pasted list made one line, the addresses found in the link box's text,
// and the batch that sends them one at a time with a pause between two requests and sums up what
// failed. Nothing here knows the window: the window supplies how one link runs and how the pause
// waits, and shows what the batch gives back.
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "values/text.h"
#include "values/value_array.h"

namespace brisel {

// The most addresses that one click sends.
inline constexpr int32_t kMaxBatchLinks = 50;
// Between two requests of a batch: the service gets one link at a time, and not in a burst.
inline constexpr std::chrono::milliseconds kPauseBetweenRequests{1000};

// Pasted text as the one line of the link box: line breaks (CR LF, LF, CR) at the start or the
// end go, and each run of them between two lines becomes one blank.
[[nodiscard]] std::u16string JoinPastedLines(std::u16string_view pasted);

// The addresses in the link box's text (code page 936), in the order they stand. One starts at
// "http://" or "https://" (either letter case) and runs up to the first blank, control
// character, non-ASCII character or one of " < > \ ^ ` { | }; an "http" inside an address starts
// none. A second byte of a GBK character never starts one.
[[nodiscard]] ValueArray<Text> ExtractAddresses(TextView linkText);

// The box shown instead of a batch of more than kMaxBatchLinks addresses:
// "一次最多下载 50 个链接，这里有 N 个。".
[[nodiscard]] Text BatchTooLargeMessage(int32_t count);

// The window's title while the index-th link (1-based) of count is sent:
// "Brisel。 文库下载助手（2/5）".
[[nodiscard]] std::u16string BatchWindowTitle(int32_t index, int32_t count);

// How one link of a batch ended.
struct LinkOutcome {
  enum Kind {
    kOpened,         // the browser got the download address
    kFailed,         // text: the cause or the service's message, for the summary
    kStopped,        // cancelled by a stop while in flight: counted as not sent
    kProgramEnding,  // the window was closed: the batch ends at once, nothing more is shown
  };
  Kind kind = kFailed;
  Text text{};
};

struct BatchFailure {
  Text link;
  Text text;
};

// What a batch did. opened + failures + notSent is the number of links.
struct BatchResult {
  int32_t opened = 0;
  std::vector<BatchFailure> failures;
  int32_t notSent = 0;
  bool stopped = false;        // ended by Stop before every link was sent
  bool programEnding = false;  // ended by the window's closing: show nothing
};

// The box at the end of a batch, its lines separated by "\n" (both window systems' boxes break a
// line there): "已打开 N 个，失败 M 个。" (after a stop "已打开 N 个，失败 M 个，未发送 K 个。"),
// then "<link>：<text>" for each of the first 20 failures, each line cut to 80 characters and "…",
// then "……还有 N 个。" for the failures beyond them. The empty Text when every link opened (or the
// program is ending): no box then.
[[nodiscard]] Text BatchSummaryText(const BatchResult& result);

// How a pause ended.
enum class PauseEnd { kElapsed, kStopped, kProgramEnding };

// The pause of the window's thread between two requests: delivers window messages for `duration`
// or until a stop is requested through `stop` or the program is asked to end (its window
// closed). Only on the window's thread.
PauseEnd PauseDeliveringMessages(std::chrono::milliseconds duration, std::stop_token stop);

// Sends a batch's links one at a time, in order, with kPauseBetweenRequests between two of them,
// until they are all sent or a stop ends it.
//
// Run and Stop are called on one thread (the window's): Stop from a message delivered while a
// link runs or the pause waits, which both get the stop's token to cut themselves short.
class LinkBatch {
 public:
  // Sends one link as a single download sends it, and says how it ended; a stop requested through
  // the token cancels it.
  using RunLink = std::function<LinkOutcome(const Text& link, std::stop_token stop)>;
  using Pause = std::function<PauseEnd(std::chrono::milliseconds duration, std::stop_token stop)>;
  // Before the index-th link (1-based) of count is sent.
  using Progress = std::function<void(int32_t index, int32_t count)>;

  struct Steps {
    RunLink runLink;
    Pause pause = PauseDeliveringMessages;
    Progress progress = nullptr;
  };

  explicit LinkBatch(ValueArray<Text> links);
  LinkBatch(const LinkBatch&) = delete;
  LinkBatch& operator=(const LinkBatch&) = delete;

  [[nodiscard]] BatchResult Run(const Steps& steps);

  // Ends the batch: the link in flight is cancelled, the pause cut short, and every link not yet
  // answered counts as not sent.
  void Stop() { stop_.request_stop(); }

 private:
  ValueArray<Text> links_;
  std::stop_source stop_;
};

}  // namespace brisel
