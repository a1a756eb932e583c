#pragma once
// The program's one window: the link box, its label and the two command buttons.
#include <memory>

#include "app/program_configuration.h"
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

  // True greys 按钮2, makes it ignore clicks and has it read "下载中…" while a download runs;
  // false gives it back its text and enables it again.
  void SetDownloadBusy(bool busy);

  // Exactly what 编辑框1 holds, in code page 936.
  [[nodiscard]] Text LinkText() const;

 private:
  void OnClick(int control);

  ProgramConfiguration configuration_;
  std::unique_ptr<platform::TopLevelWindow> window_;
};

// Starts the program: creates the window and runs the message loop until it is closed.
int RunProgram(const ProgramConfiguration& configuration);

}  // namespace brisel
