#pragma once
// The program's one window: the link box, its label and the two command buttons.
#include <cstdint>
#include <memory>

#include "app/program_configuration.h"
#include "app/request_worker.h"
#include "platform/window_system.h"
#include "values/text.h"

namespace brisel {

class MainWindow {
 public:
  // The controls in the order in which the window lists them.
  enum Control { k按钮2 = 0, k按钮1 = 1, k标签1 = 2, k编辑框1 = 3 };

  // Creates and shows the window, whose commands serve `configuration`; ends the program with a
  // fatal error when that fails.
  explicit MainWindow(ProgramConfiguration configuration);

  // False once the user has closed the window; the accesses below then do nothing.
  [[nodiscard]] bool IsOpen() const { return window_->IsOpen(); }

  // Where a download is, as 按钮2 and the focus show it:
  // - kRunning: 按钮2 greyed, ignoring clicks and reading "下载中…"; the focus in the link box, and
  //   Esc stops the download (DownloadStop);
  // - kAnswered: the answer is in: 按钮2 reads "下载" again but stays greyed while a box about it
  //   shows;
  // - kReady: 按钮2 enabled, and the focus in the link box with its text selected, so that the
  //   next paste replaces it.
  enum class DownloadState { kReady, kRunning, kAnswered };
  void SetDownloadState(DownloadState state);

  // What Esc stops while a download runs: the download's waits watch it. A new one for each
  // download.
  [[nodiscard]] const WaitStop& DownloadStop() const { return *downloadStop_; }

  // While a batch of links runs: the title says which link of how many is sent; 0 of 0 gives the
  // title alone again.
  void ShowBatchProgress(int32_t index, int32_t count);

  // Exactly what 编辑框1 holds, in code page 936.
  [[nodiscard]] Text LinkText() const;

 private:
  void OnClick(int control);
  void OnEscape();
  // Grows the layout where a text needs more room than it gives in the font in use.
  void FitTexts();

  ProgramConfiguration configuration_;
  DownloadState downloadState_ = DownloadState::kReady;
  std::unique_ptr<WaitStop> downloadStop_ = std::make_unique<WaitStop>();
  std::unique_ptr<platform::TopLevelWindow> window_;
};

// Starts the program: creates the window and runs the message loop until it is closed.
int RunProgram(const ProgramConfiguration& configuration);

}  // namespace brisel
