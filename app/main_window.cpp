#include "app/main_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/commands.h"
#include "app/link_batch.h"
#include "app/request_worker.h"
#include "app/texts.h"
#include "product.h"
#include "values/code_page_conversions.h"
#include "values/runtime_error.h"

namespace brisel {

namespace {

using platform::ControlKind;


platform::WindowLayout MainWindowLayout() {
  return {BRISEL_TITLE(u),
          50, 50, 404, 174,
          {
              {ControlKind::kPushButton, ToUtf16String(kDownloadCaption), 55, 80, 80, 32},  // 按钮2
              {ControlKind::kPushButton, ToUtf16String(kOpenSiteCaption), 264, 80, 80, 32},  // 按钮1
              {ControlKind::kLabel, ToUtf16String(kLabelCaption), 16, 30, 80, 24},           // 标签1
              {ControlKind::kEditBox, u"", 104, 32, 264, 20},                                 // 编辑框1
          },
          // As the window reads: the link, then what to do with it.
          {MainWindow::k编辑框1, MainWindow::k按钮2, MainWindow::k按钮1},
          MainWindow::k按钮2};
}

// The room that a control needs around its text, in the layout's units: a button's 3-D edge and
// some air on each side, an edit box's sunken edge above and below its line.
struct Room {
  double width, height;
};

Room RoomAround(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPushButton: return {2 * (2 + 4), 2 * 2};
    case ControlKind::kLabel: return {0, 0};
    case ControlKind::kEditBox: return {0, 2 * 2};
  }
  return {0, 0};
}

}  // namespace

MainWindow::MainWindow(ProgramConfiguration configuration)
    : configuration_(std::move(configuration)),
      window_(platform::TopLevelWindow::Create(MainWindowLayout(),
                                               {.onClick = [this](int control) { OnClick(control); },
                                                .onEscape = [this] { OnEscape(); },
                                                // A pasted list keeps every line, each a blank apart.
                                                .onPaste = JoinPastedLines})) {
  if (window_ == nullptr) RunTimeError(kStartWindowFailed);
  FitTexts();
}

void MainWindow::FitTexts() {
  // Every caption that a control can show; an edit box scrolls its text sideways and needs one
  // line's height, which any line of text gives.
  struct Captions {
    Control control;
    std::vector<const char*> texts;
  };
  const Captions captions[] = {
      {k按钮2, {kDownloadCaption, kDownloadRunningCaption}},
      {k按钮1, {kOpenSiteCaption}},
      {k标签1, {kLabelCaption}},
      {k编辑框1, {kLabelCaption}},
  };
  const platform::WindowLayout layout = MainWindowLayout();
  // The whole window grows by the largest need, so that its controls keep their places towards
  // each other; at the default text size every text fits and the layout is exact.
  double scale = 1.0;
  for (const Captions& c : captions) {
    const platform::ControlLayout& given = layout.controls[c.control];
    const Room room = RoomAround(given.kind);
    for (const char* text : c.texts) {
      const platform::TextExtent extent = window_->MeasureText(c.control, ToUtf16String(text));
      if (given.kind != ControlKind::kEditBox) {
        scale = std::max(scale, std::ceil(extent.width + room.width) / given.width);
      }
      scale = std::max(scale, std::ceil(extent.height + room.height) / given.height);
    }
  }
  window_->SetTextScale(scale);
}

void MainWindow::SetDownloadState(DownloadState state) {
  downloadState_ = state;
  switch (state) {
    case DownloadState::kRunning:
      downloadStop_ = std::make_unique<WaitStop>();
      // Before 按钮2 is greyed: a greyed button that had the focus would leave it nowhere, and Esc
      // with it.
      window_->FocusControl(k编辑框1);
      window_->SetControlText(k按钮2, ToUtf16String(kDownloadRunningCaption));
      window_->SetControlEnabled(k按钮2, false);
      break;
    case DownloadState::kAnswered:
      window_->SetControlText(k按钮2, ToUtf16String(kDownloadCaption));
      break;
    case DownloadState::kReady:
      window_->SetControlText(k按钮2, ToUtf16String(kDownloadCaption));
      window_->FocusControl(k编辑框1);
      window_->SetControlEnabled(k按钮2, true);
      break;
  }
}

void MainWindow::ShowBatchProgress(int32_t index, int32_t count) {
  window_->SetTitle(count > 0 ? BatchWindowTitle(index, count) : std::u16string(BRISEL_TITLE(u)));
}

Text MainWindow::LinkText() const { return FromUtf16String(window_->ControlText(k编辑框1)); }

void MainWindow::OnClick(int control) {
  switch (control) {
    case k按钮2:
      // A press that reaches a greyed button (a key or click queued before it greyed) is none.
      if (downloadState_ == DownloadState::kReady) DownloadCommand(*this, configuration_);
      break;
    case k按钮1: OpenSiteCommand(configuration_); break;
    default: break;
  }
}

void MainWindow::OnEscape() {
  if (downloadState_ == DownloadState::kRunning) downloadStop_->Stop();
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
