// The window system on Qt Widgets, standing in for Win32.
#include "platform/window_system.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/linux/qt_application.h"

namespace brisel::platform {

namespace {

QString ToQString(const std::u16string& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

std::u16string FromQString(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

class QtWindow final : public TopLevelWindow {
 public:
  QtWindow(const WindowLayout& layout, ClickHandler onClick) : onClick_(std::move(onClick)) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);  // closing destroys it, as on Windows
    window->setWindowTitle(ToQString(layout.title));
    window->setWindowIcon(QIcon(QStringLiteral(":/brisel.ico")));  // the Windows build's icon
    window->setFixedSize(layout.width, layout.height);
    window->move(layout.left, layout.top);
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
      AddControl(window, layout.controls[i], static_cast<int>(i));
    }
    window_ = window;
    window->show();
    // As on Windows, the layout's size is the outer frame: the client area is what the frame
    // leaves of it, once the window system has said how thick the frame is.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const int frameWidth = frame.width() - client.width();
    const int frameHeight = frame.height() - client.height();
    if (frameWidth > 0 || frameHeight > 0) {
      window->setFixedSize(layout.width - frameWidth, layout.height - frameHeight);
      window->move(layout.left, layout.top);
    }
  }
  ~QtWindow() override { delete window_.data(); }

  // Closing hides the window at once and deletes it later, when the event loop that was
  // running at the close gets control back: hidden is closed, as a destroyed window on Windows.
  bool IsOpen() const override { return !window_.isNull() && !window_->isHidden(); }

  void SetControlEnabled(int controlIndex, bool enabled) override {
    // Drawn at once: a command may keep the event loop from running for a while afterwards.
    if (QWidget* control = Control(controlIndex)) {
      control->setEnabled(enabled);
      control->repaint();
    }
  }

  void SetControlText(int controlIndex, const std::u16string& text) override {
    // Every kind of control has its text as the "text" property; drawn at once, as above.
    if (QWidget* control = Control(controlIndex)) {
      control->setProperty("text", ToQString(text));
      control->repaint();
    }
  }

  std::u16string ControlText(int controlIndex) const override {
    const QWidget* control = Control(controlIndex);
    return control != nullptr ? FromQString(control->property("text").toString()) : std::u16string();
  }

 private:
  void AddControl(QWidget* window, const ControlLayout& c, int index) {
    QWidget* control = nullptr;
    switch (c.kind) {
      case ControlKind::kPushButton: {
        auto* button = new QPushButton(ToQString(c.text), window);
        QObject::connect(button, &QPushButton::clicked, [this, index] {
          if (onClick_) onClick_(index);
        });
        control = button;
        break;
      }
      case ControlKind::kLabel:
        control = new QLabel(ToQString(c.text), window);
        break;
      case ControlKind::kEditBox:
        control = new QLineEdit(ToQString(c.text), window);
        break;
    }
    control->setObjectName(QStringLiteral("control%1").arg(index));
    control->setGeometry(c.left, c.top, c.width, c.height);
  }

  QWidget* Control(int index) const {
    if (!IsOpen()) return nullptr;
    return window_->findChild<QWidget*>(QStringLiteral("control%1").arg(index), Qt::FindDirectChildrenOnly);
  }

  QPointer<QWidget> window_;
  ClickHandler onClick_;
};

}  // namespace

std::unique_ptr<TopLevelWindow> TopLevelWindow::Create(const WindowLayout& layout, ClickHandler onClick) {
  EnsureApplication();
  auto window = std::make_unique<QtWindow>(layout, std::move(onClick));
  if (!window->IsOpen()) return nullptr;
  return window;
}

int RunMessageLoop() {
  QApplication& app = EnsureApplication();
  if (QApplication::topLevelWidgets().isEmpty()) return 0;
  app.setQuitOnLastWindowClosed(true);
  return app.exec();
}

namespace {

// True on the thread of the application, or when there is none yet and this is the process's
// first thread (where it would be made).
bool OnWindowThread() {
  if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  return gettid() == getpid();
}

class QtSignal final : public WorkerSignal {
 public:
  void Raise() override {
    const std::lock_guard lock(mutex_);
    raised_ = true;
    raisedChanged_.notify_all();
    if (waiting_ != nullptr) QMetaObject::invokeMethod(waiting_, &QEventLoop::quit, Qt::QueuedConnection);
  }

  bool WaitRaised(int timeoutMs) override {
    std::unique_lock lock(mutex_);
    return raisedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return raised_; });
  }

  // Runs the loop until Raise quits it (or something else does); not at all when raised before.
  void RunUntilRaised(QEventLoop& loop) {
    {
      const std::lock_guard lock(mutex_);
      if (raised_) return;
      waiting_ = &loop;
    }
    loop.exec();
    const std::lock_guard lock(mutex_);
    waiting_ = nullptr;
  }

  [[nodiscard]] bool IsRaised() {
    const std::lock_guard lock(mutex_);
    return raised_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable raisedChanged_;
  bool raised_ = false;
  QEventLoop* waiting_ = nullptr;
};

}  // namespace

void ProcessPendingMessages() {
  if (!OnWindowThread()) return;
  EnsureApplication();
  QApplication::processEvents(QEventLoop::AllEvents);
}

std::unique_ptr<WorkerSignal> WorkerSignal::Create() { return std::make_unique<QtSignal>(); }

WaitEnd DispatchMessagesUntil(WorkerSignal& signal, int timeoutMs) {
  auto& qtSignal = static_cast<QtSignal&>(signal);
  QApplication& app = EnsureApplication();
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Closing the last window ends the program: the wait ends with it (a quit of the application
  // also ends every loop that runs).
  QObject::connect(&app, &QGuiApplication::lastWindowClosed, &loop, &QEventLoop::quit);
  deadline.start(timeoutMs);
  qtSignal.RunUntilRaised(loop);
  if (qtSignal.IsRaised()) return WaitEnd::kRaised;
  return deadline.isActive() ? WaitEnd::kQuit : WaitEnd::kTimedOut;
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption, BoxIcon icon) {
  EnsureApplication();
  QMessageBox box(icon == BoxIcon::kError ? QMessageBox::Critical : QMessageBox::NoIcon, ToQString(caption),
                  ToQString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);  // task-modal: every window of the program waits
  // A box must not end the program when it closes while no other window is shown.
  const bool quitOnClose = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  box.exec();
  QApplication::setQuitOnLastWindowClosed(quitOnClose);
}

void ShellOpen(const std::u16string& target) {
  // Windows' shell takes an address inside one pair of double quotes as the address itself.
  QString address = ToQString(target);
  if (address.size() >= 2 && address.startsWith(u'"') && address.endsWith(u'"')) {
    address = address.mid(1, address.size() - 2);
  }
  QProcess::startDetached(QStringLiteral("xdg-open"), {address});
}

void EndProcess(int exitCode) {
  std::fflush(nullptr);
  _exit(exitCode);
}

}  // namespace brisel::platform
