// The window system on Qt Widgets, standing in for Win32.
#include "platform/window_system.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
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

// A push button that takes a double-click as one press.
class PushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

// An edit box whose pastes insert what the window's paste handler makes of the pasted text
// (Ctrl+V and the other paste keys, the menu's Paste, the middle button's paste of the selection):
// Qt's own would keep a pasted line break in the single line, where no one sees it.
class EditBox final : public QLineEdit {
 public:
  EditBox(const QString& text, QWidget* parent, const TopLevelWindow::Handlers& handlers)
      : QLineEdit(text, parent), handlers_(handlers) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Paste) && handlers_.onPaste) {
      PasteFrom(QClipboard::Clipboard);
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

  void contextMenuEvent(QContextMenuEvent* event) override {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (handlers_.onPaste) {
      for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste")) continue;
        action->disconnect();
        QObject::connect(action, &QAction::triggered, this, [this] { PasteFrom(QClipboard::Clipboard); });
      }
    }
    menu->popup(event->globalPos());
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::MiddleButton && handlers_.onPaste && QGuiApplication::clipboard()->supportsSelection()) {
      PasteFrom(QClipboard::Selection);
      event->accept();
      return;
    }
    QLineEdit::mouseReleaseEvent(event);
  }

 private:
  void PasteFrom(QClipboard::Mode mode) {
    if (isReadOnly()) return;
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    const std::u16string joined = handlers_.onPaste(
        std::u16string_view(reinterpret_cast<const char16_t*>(pasted.utf16()), static_cast<std::size_t>(pasted.size())));
    insert(QString::fromUtf16(joined.data(), static_cast<qsizetype>(joined.size())));
  }

  const TopLevelWindow::Handlers& handlers_;
};

// The top-level window: the keys that a dialog's buttons answer, which a plain window lacks. The
// controls let Enter and Esc through to it.
class KeyWindow final : public QWidget {
 public:
  KeyWindow(TopLevelWindow::Handlers& handlers, int& defaultButton)
      : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint),
        handlers_(handlers),
        defaultButton_(defaultButton) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Escape:
        if (handlers_.onEscape) handlers_.onEscape();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        // The focused button, or else the default button.
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button == nullptr) {
          button = findChild<QPushButton*>(QStringLiteral("control%1").arg(defaultButton_), Qt::FindDirectChildrenOnly);
        }
        if (button != nullptr && button->isEnabled()) button->click();
        return;
      }
      default:
        QWidget::keyPressEvent(event);
    }
  }

 private:
  TopLevelWindow::Handlers& handlers_;
  int& defaultButton_;
};

class QtWindow final : public TopLevelWindow {
 public:
  QtWindow(const WindowLayout& layout, Handlers handlers)
      : handlers_(std::move(handlers)), controls_(layout.controls), defaultButton_(layout.defaultButton) {
    auto* window = new KeyWindow(handlers_, defaultButton_);
    window->setAttribute(Qt::WA_DeleteOnClose);  // closing destroys it, as on Windows
    window->setWindowTitle(ToQString(layout.title));
    window->setWindowIcon(QIcon(QStringLiteral(":/brisel.ico")));  // the Windows build's icon
    window->setFixedSize(layout.width, layout.height);
    window->move(layout.left, layout.top);
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
      AddControl(window, layout.controls[i], static_cast<int>(i));
    }
    window_ = window;
    // Tab walks the tab order's controls, and only those.
    QWidget* previous = nullptr;
    for (int index : layout.tabOrder) {
      QWidget* control = Control(index, true);
      control->setFocusPolicy(Qt::StrongFocus);
      if (previous != nullptr) QWidget::setTabOrder(previous, control);
      previous = control;
    }
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
      if (std::find(layout.tabOrder.begin(), layout.tabOrder.end(), static_cast<int>(i)) == layout.tabOrder.end()) {
        Control(static_cast<int>(i), true)->setFocusPolicy(Qt::NoFocus);
      }
    }
    if (!layout.tabOrder.empty()) Control(layout.tabOrder.front(), true)->setFocus();
    window->show();
    // As on Windows, the layout's size is the outer frame: the client area is what the frame
    // leaves of it, once the window system has said how thick the frame is.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const int frameWidth = frame.width() - client.width();
    const int frameHeight = frame.height() - client.height();
    clientWidth_ = layout.width - std::max(frameWidth, 0);
    clientHeight_ = layout.height - std::max(frameHeight, 0);
    if (frameWidth > 0 || frameHeight > 0) {
      window->setFixedSize(clientWidth_, clientHeight_);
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

  void SetTitle(const std::u16string& title) override {
    if (!window_.isNull()) window_->setWindowTitle(ToQString(title));
  }

  void FocusControl(int controlIndex) override {
    if (QWidget* control = Control(controlIndex)) {
      control->setFocus(Qt::OtherFocusReason);
      if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
  }

  TextExtent MeasureText(int controlIndex, const std::u16string& text) const override {
    const QWidget* control = Control(controlIndex);
    if (control == nullptr) return {0, 0};
    const QFontMetricsF metrics(control->font());
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
  }

  void SetTextScale(double scale) override {
    if (!IsOpen() || scale == textScale_) return;
    textScale_ = scale;
    window_->setFixedSize(Scaled(clientWidth_), Scaled(clientHeight_));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      const ControlLayout& c = controls_[i];
      Control(static_cast<int>(i))->setGeometry(Scaled(c.left), Scaled(c.top), Scaled(c.width), Scaled(c.height));
    }
  }

 private:
  int Scaled(int length) const { return static_cast<int>(std::lround(length * textScale_)); }

  void AddControl(QWidget* window, const ControlLayout& c, int index) {
    QWidget* control = nullptr;
    switch (c.kind) {
      case ControlKind::kPushButton: {
        auto* button = new PushButton(ToQString(c.text), window);
        QObject::connect(button, &QPushButton::clicked, [this, index] {
          if (handlers_.onClick) handlers_.onClick(index);
        });
        control = button;
        break;
      }
      case ControlKind::kLabel:
        // A single line centred on its height, as the edit box beside it centres its line.
        control = new QLabel(ToQString(c.text), window);
        static_cast<QLabel*>(control)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
      case ControlKind::kEditBox:
        control = new EditBox(ToQString(c.text), window, handlers_);
        break;
    }
    control->setObjectName(QStringLiteral("control%1").arg(index));
    control->setGeometry(c.left, c.top, c.width, c.height);
  }

  // Null once the window is closed; `evenHidden` while it is being made.
  QWidget* Control(int index, bool evenHidden = false) const {
    if (window_.isNull() || (!evenHidden && !IsOpen())) return nullptr;
    return window_->findChild<QWidget*>(QStringLiteral("control%1").arg(index), Qt::FindDirectChildrenOnly);
  }

  QPointer<QWidget> window_;
  Handlers handlers_;
  std::vector<ControlLayout> controls_;
  int defaultButton_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  double textScale_ = 1.0;
};

}  // namespace

std::unique_ptr<TopLevelWindow> TopLevelWindow::Create(const WindowLayout& layout, Handlers handlers) {
  EnsureApplication();
  auto window = std::make_unique<QtWindow>(layout, std::move(handlers));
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

}  // namespace

void ProcessPendingMessages() {
  if (!OnWindowThread()) return;
  EnsureApplication();
  QApplication::processEvents(QEventLoop::AllEvents);
}

// A flag with a condition variable for waits without messages, and the event loops that a raise
// quits.
struct WorkerSignal {
  void Raise() {
    const std::lock_guard lock(mutex_);
    raised_ = true;
    raisedChanged_.notify_all();
    if (waiting_ != nullptr) QMetaObject::invokeMethod(waiting_, &QEventLoop::quit, Qt::QueuedConnection);
    if (other_ != nullptr) QMetaObject::invokeMethod(other_, &QEventLoop::quit, Qt::QueuedConnection);
  }

  bool WaitRaised(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return raisedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return raised_; });
  }

  // Has Raise quit `loop` too (null: no loop); false, and nothing changed, when raised already.
  [[nodiscard]] bool QuitWhenRaised(QEventLoop* loop) {
    const std::lock_guard lock(mutex_);
    if (raised_ && loop != nullptr) return false;
    other_ = loop;
    return true;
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
  QEventLoop* other_ = nullptr;
};

WorkerSignal* CreateWorkerSignal() { return new WorkerSignal; }
void DestroyWorkerSignal(WorkerSignal* signal) { delete signal; }
void RaiseWorkerSignal(WorkerSignal* signal) { signal->Raise(); }
bool WaitForWorkerSignal(WorkerSignal* signal, int timeoutMs) { return signal->WaitRaised(timeoutMs); }

WaitEnd DispatchMessagesUntil(WorkerSignal* signal, int timeoutMs, WorkerSignal* stop) {
  WorkerSignal& qtSignal = *signal;
  WorkerSignal* stopSignal = stop;
  QApplication& app = EnsureApplication();
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Closing the last window ends the program: the wait ends with it (a quit of the application
  // also ends every loop that runs).
  QObject::connect(&app, &QGuiApplication::lastWindowClosed, &loop, &QEventLoop::quit);
  deadline.start(timeoutMs);
  if (stopSignal != nullptr && !stopSignal->QuitWhenRaised(&loop)) return WaitEnd::kStopped;
  qtSignal.RunUntilRaised(loop);
  if (stopSignal != nullptr) {
    (void)stopSignal->QuitWhenRaised(nullptr);
    if (stopSignal->IsRaised()) return WaitEnd::kStopped;
  }
  if (qtSignal.IsRaised()) return WaitEnd::kRaised;
  return deadline.isActive() ? WaitEnd::kQuit : WaitEnd::kTimedOut;
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption, BoxIcon icon) {
  EnsureApplication();
  QMessageBox box(icon == BoxIcon::kError ? QMessageBox::Critical : QMessageBox::NoIcon, ToQString(caption),
                  ToQString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  // The text can be selected and copied, as Windows' box copies its text with Ctrl+C.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.setWindowModality(Qt::ApplicationModal);  // task-modal: every window of the program waits
  // A box must not end the program when it closes while no other window is shown.
  const bool quitOnClose = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  box.exec();
  QApplication::setQuitOnLastWindowClosed(quitOnClose);
}

bool ShellOpen(const std::u16string& target) {
  // Windows' shell takes an address inside one pair of double quotes as the address itself.
  QString address = ToQString(target);
  if (address.size() >= 2 && address.startsWith(u'"') && address.endsWith(u'"')) {
    address = address.mid(1, address.size() - 2);
  }
  // xdg-open hands the address on and ends, or fails at once (no handler, no browser); one that
  // is still running after a few seconds waits for the browser it started, which is success. The
  // window keeps painting meanwhile.
  auto* opener = new QProcess(&EnsureApplication());
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  QEventLoop loop;
  QObject::connect(opener, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(opener, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
  opener->start(QStringLiteral("xdg-open"), {address});
  if (!opener->waitForStarted()) {
    opener->deleteLater();
    return false;
  }
  constexpr int kOpenerGrace = 3000;
  QTimer::singleShot(kOpenerGrace, &loop, &QEventLoop::quit);
  if (opener->state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (opener->state() != QProcess::NotRunning) return true;  // left to end on its own
  return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}

void EndProcess(int exitCode) {
  std::fflush(nullptr);
  _exit(exitCode);
}

void EndWithFatalError(const std::u16string& text, const std::u16string& caption, int exitCode) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && !OnWindowThread()) {
    // Queued to the window's thread, which runs it from whatever event loop it is in (a box's
    // included); this thread waits there until the process ends.
    QMetaObject::invokeMethod(app, [&text, &caption, exitCode] {
      ShowMessageBox(text, caption, BoxIcon::kError);
      EndProcess(exitCode);
    }, Qt::QueuedConnection);
    for (;;) pause();
  }
  ShowMessageBox(text, caption, BoxIcon::kError);
  EndProcess(exitCode);
}

}  // namespace brisel::platform
