#include "app/main_window.h"

#include "app/commands.h"
#include "app/request_worker.h"
#include "product.h"
#include "values/code_page_conversions.h"
#include "values/runtime_error.h"

namespace brisel {

namespace {

using platform::ControlKind;

constexpr const char* kDownloadCaption = "下载";

platform::WindowLayout MainWindowLayout() {
  return {BRISEL_TITLE(u),
          50, 50, 404, 174,
          {
              {ControlKind::kPushButton, ToUtf16String(kDownloadCaption), 55, 80, 80, 32},  // 按钮2
              {ControlKind::kPushButton, ToUtf16String("打开网页版"), 264, 80, 80, 32},       // 按钮1
              {ControlKind::kLabel, ToUtf16String("链接地址"), 16, 30, 80, 24},               // 标签1
              {ControlKind::kEditBox, u"", 104, 32, 264, 20},                                 // 编辑框1
          }};
}

}  // namespace

MainWindow::MainWindow(ProgramConfiguration configuration)
    : configuration_(std::move(configuration)),
      window_(platform::TopLevelWindow::Create(MainWindowLayout(), [this](int control) { OnClick(control); })) {
  if (window_ == nullptr) RunTimeError("载入启动窗口失败");
}

void MainWindow::SetDownloadBusy(bool busy) {
  window_->SetControlText(k按钮2, ToUtf16String(busy ? "下载中…" : kDownloadCaption));
  window_->SetControlEnabled(k按钮2, !busy);
}

Text MainWindow::LinkText() const { return FromUtf16String(window_->ControlText(k编辑框1)); }

void MainWindow::OnClick(int control) {
  switch (control) {
    case k按钮2: DownloadCommand(*this, configuration_); break;
    case k按钮1: OpenSiteCommand(configuration_); break;
    default: break;
  }
}

int RunProgram(const ProgramConfiguration& configuration) {
  MainWindow window(configuration);
  const int exitCode = platform::RunMessageLoop();
  // A request that did not return when its download was given up may still sit in the transport:
  // the process ends at once, without tearing down what that thread stands on.
  if (WasAnyWorkerLetGo()) platform::EndProcess(exitCode);
  return exitCode;
}

}  // namespace brisel
