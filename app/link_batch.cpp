#include "app/link_batch.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "app/download_command.h"
#include "app/texts.h"
#include "platform/ascii.h"
#include "platform/window_system.h"
#include "product.h"
#include "values/core_operations.h"
#include "values/text_operations.h"
#include "values/text_search.h"

namespace brisel {

namespace {

// The most failure lines that a summary lists, and the most characters of each.
constexpr std::size_t kMaxSummaryFailures = 20;
constexpr int32_t kMaxSummaryLineCharacters = 80;
constexpr const char* kLineBreak = "\n";

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// A failure's text on one line of the summary: its line breaks (a service's message may have
// them) become blanks.
Text OneLine(TextView text) {
  // Replacing bytes is enough here, because a GBK character's second byte is 0x40 or above and so
  // is never CR or LF.
  std::string line(text.View());
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return Text(line);
}

// Whether "http://" or "https://", in either letter case, starts at `at`; its length if so.
std::size_t SchemeLengthAt(std::string_view bytes, std::size_t at) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    // Near the end, substr returns fewer bytes than the scheme has, and the comparison then simply
    // fails.
    if (platform::EqualsIgnoringAsciiCase(bytes.substr(at, scheme.size()), scheme)) return scheme.size();
  }
  return 0;
}

// The bytes that end an address: blanks, controls, anything not ASCII, and the characters that
// may not stand unescaped in one.
bool EndsAddress(unsigned char b) {
  // A lead byte of 0x80 or above also ends an address, so Chinese text written right after a link
  // is not taken into it.
  return b <= 0x20 || b >= 0x7F || std::string_view("\"<>\\^`{|}").find(static_cast<char>(b)) != std::string_view::npos;
}

void AppendDigits(std::u16string& to, int32_t n) {
  const std::string ascii = std::to_string(n);
  to.append(ascii.begin(), ascii.end());
}

}  // namespace

std::u16string JoinPastedLines(std::u16string_view pasted) {
  // For "a\r\n\r\nb\n", first is 0 and last is the index of b. The first CR becomes a blank, and
  // the breaks that follow a break are skipped, which gives "a b". Since pasted[first] is never a
  // break, pasted[i - 1] is always in range.
  const std::size_t first = pasted.find_first_not_of(u"\r\n");
  if (first == std::u16string_view::npos) return std::u16string();
  const std::size_t last = pasted.find_last_not_of(u"\r\n");
  std::u16string line;
  line.reserve(last + 1 - first);
  for (std::size_t i = first; i <= last; ++i) {
    if (!IsLineBreak(pasted[i])) {
      line += pasted[i];
    } else if (!IsLineBreak(pasted[i - 1])) {
      line += u' ';
    }
  }
  return line;
}

ValueArray<Text> ExtractAddresses(TextView linkText) {
  const std::string_view bytes = linkText.View();
  ValueArray<Text> addresses;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t scheme = SchemeLengthAt(bytes, at);
    if (scheme == 0) {
      // Stepping by whole characters keeps a GBK character's second byte from being tested as a
      // start.
      at = text_search::NextCharacter(bytes, at);
      continue;
    }
    std::size_t end = at + scheme;
    while (end < bytes.size() && !EndsAddress(static_cast<unsigned char>(bytes[end]))) ++end;
    addresses.Add(Text(bytes.substr(at, end - at)));
    // Scanning resumes after the address, so an "http" inside it starts no new one.
    at = end;
  }
  return addresses;
}

Text BatchTooLargeMessage(int32_t count) {
  return FormatNumbers(kBatchTooLargeFormat, {kMaxBatchLinks, count});
}

std::u16string BatchWindowTitle(int32_t index, int32_t count) {
  std::u16string title = BRISEL_TITLE(u);
  title += u'（';
  AppendDigits(title, index);
  title += u'/';
  AppendDigits(title, count);
  title += u'）';
  return title;
}

Text BatchSummaryText(const BatchResult& result) {
  if (result.programEnding || (result.failures.empty() && !result.stopped)) return Text();
  const auto failed = static_cast<int32_t>(result.failures.size());
  // For example, 5 links stopped during the third with 2 opened and none failed give opened 2,
  // failed 0 and notSent 3.
  Text summary = result.stopped ? FormatNumbers(kBatchStoppedSummaryFormat, {result.opened, failed, result.notSent})
                                : FormatNumbers(kBatchSummaryFormat, {result.opened, failed});
  std::size_t listed = 0;
  for (const BatchFailure& failure : result.failures) {
    if (listed == kMaxSummaryFailures) break;
    // The 80-character cut covers the link, the separator and the text together, so a long link
    // can leave little room for its text.
    const Text line =
        CutToCharacters(ConcatTexts(failure.link, kBatchFailureSeparator, OneLine(failure.text)), kMaxSummaryLineCharacters);
    summary = ConcatTexts(summary, kLineBreak, line);
    ++listed;
  }
  // With 23 failures, 20 are listed and the last line reports the 3 that are left.
  if (result.failures.size() > listed) {
    const auto more = static_cast<int32_t>(result.failures.size() - listed);
    summary = ConcatTexts(summary, kLineBreak, FormatNumbers(kBatchMoreFailuresFormat, {more}));
  }
  return summary;
}

PauseEnd PauseDeliveringMessages(std::chrono::milliseconds duration, std::stop_token stop) {
  const platform::UniqueWorkerSignal stopped{platform::CreateWorkerSignal()};
  // A stop requested before the pause raises the signal at once.
  const std::stop_callback raiseOnStop(stop, [&stopped] { platform::RaiseWorkerSignal(stopped.Get()); });
  switch (platform::DispatchMessagesUntil(stopped.Get(), static_cast<int>(duration.count()))) {
    case platform::WaitEnd::kTimedOut:
      return PauseEnd::kElapsed;
    case platform::WaitEnd::kRaised:
    case platform::WaitEnd::kStopped:
      return PauseEnd::kStopped;
    case platform::WaitEnd::kQuit:
      return PauseEnd::kProgramEnding;
  }
  // Reached only for a value outside the enumeration.
  return PauseEnd::kProgramEnding;
}

LinkBatch::LinkBatch(ValueArray<Text> links) : links_(std::move(links)) {}

BatchResult LinkBatch::Run(const Steps& steps) {
  BatchResult result;
  const int32_t count = links_.Count();
  int32_t answered = 0;
  for (int32_t index = 1; index <= count && !stop_.stop_requested(); ++index) {
    if (index > 1) {
      const PauseEnd pause = steps.pause(kPauseBetweenRequests, stop_.get_token());
      if (pause == PauseEnd::kProgramEnding) {
        result.programEnding = true;
        break;
      }
      // A stop during the pause ends the batch before the next link is sent, whatever the pause
      // returned.
      if (stop_.stop_requested()) break;
    }
    if (steps.progress) steps.progress(index, count);
    const Text& link = links_[index];
    const LinkOutcome outcome = steps.runLink(link, stop_.get_token());
    if (outcome.kind == LinkOutcome::kProgramEnding) {
      result.programEnding = true;
      break;
    }
    // A stopped link is not counted as answered, so it ends up in notSent.
    if (outcome.kind == LinkOutcome::kStopped) break;
    ++answered;
    if (outcome.kind == LinkOutcome::kOpened) {
      ++result.opened;
    } else {
      result.failures.push_back({link, outcome.text});
    }
  }
  // When the program is ending, stopped stays false even if links were left, so no summary
  // follows.
  result.notSent = count - answered;
  result.stopped = result.notSent > 0 && !result.programEnding;
  return result;
}

}  // namespace brisel
