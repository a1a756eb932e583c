#include "app/commands.h"
#include "app/download_command.h"
#include "app/link_batch.h"
#include "app/main_window.h"
#include "values/window_services.h"

namespace brisel {

void DownloadLinks(MainWindow& window, const ProgramConfiguration& configuration, const ValueArray<Text>& links) {
  using State = MainWindow::DownloadState;
  window.SetDownloadState(State::kRunning);
  if (links.Count() > kMaxBatchLinks) {
    window.SetDownloadState(State::kAnswered);
    ShowMessage(BatchTooLargeMessage(links.Count()));
    window.SetDownloadState(State::kReady);
    return;
  }
  LinkBatch batch(links);
  // Esc stops the batch: the link in flight is cancelled through the window's stop, which its
  // wait watches, and the pause is cut short through the batch's own.
  const std::stop_callback escStopsBatch(window.DownloadStop().Token(), [&batch] { batch.Stop(); });
  const BatchResult result = batch.Run({
      .runLink = [&](const Text& link, std::stop_token) -> LinkOutcome {
        const std::optional<DownloadOutcome> outcome = DownloadLink(window, configuration, link);
        if (!outcome) return {LinkOutcome::kProgramEnding};
        switch (outcome->kind) {
          case DownloadOutcome::kNothing: return {LinkOutcome::kStopped};
          case DownloadOutcome::kOpenAddress:
            if (OpenUrl(outcome->text)) return {LinkOutcome::kOpened};
            return {LinkOutcome::kFailed, NoBrowserReason(outcome->text)};
          case DownloadOutcome::kShowMessage: return {LinkOutcome::kFailed, outcome->reason};
        }
        return {LinkOutcome::kFailed, outcome->reason};
      },
      .progress = [&window](int32_t index, int32_t count) { window.ShowBatchProgress(index, count); },
  });
  // Closed meanwhile: the program is ending, and nothing more is shown.
  if (result.programEnding || !window.IsOpen()) return;
  window.ShowBatchProgress(0, 0);
  window.SetDownloadState(State::kAnswered);
  const Text summary = BatchSummaryText(result);
  if (!summary.IsEmpty()) ShowMessage(summary);
  window.SetDownloadState(State::kReady);
}

}  // namespace brisel
