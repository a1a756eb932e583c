// Linked into the test build of the program on Linux: lets a test drive the program's window
// from outside, as Win32 lets a test drive a window of another process on Windows.
//
// When the program starts with BRISEL_AGENT_FD naming a connected socket, the agent takes
// commands from it, one line each, and carries them out on the GUI thread when the event loop
// (or a point inside a command that lets messages through) gets to them, as it would a click:
//     type <index> <hex of UTF-8 text>   replace the text of a control
//     click <index>                      click a button (a disabled one ignores it)
//     answer                             press OK on the message box that is shown
//     ping <n>                           answer "pong <n>" (the event loop runs)
// It reports on the same socket, as the GUI thread sees it happen:
//     state <1|0 per control> <1|0 window open>   after the window shows, a control's enabled
//                                                  state changes, or the window closes
//     box <hex caption> <hex text> <1|0 any icon>  a message box is shown
//     boxclosed                                    the message box is gone
//     pong <n>                                     the answer to a ping
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace {

constexpr int kControlCount = 4;

QWidget* ControlOf(QWidget* window, int index) {
  return window->findChild<QWidget*>(QStringLiteral("control%1").arg(index), Qt::FindDirectChildrenOnly);
}

// The program's main window: the top-level widget that holds the controls.
QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (ControlOf(w, 0) != nullptr) return w;
  }
  return nullptr;
}

class Agent final : public QObject {
 public:
  explicit Agent(int fd) : QObject(QCoreApplication::instance()), fd_(fd), notifier_(fd, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    QCoreApplication::instance()->installEventFilter(this);
    SendState();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    switch (event->type()) {
      case QEvent::Show:
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
          Send("box " + Hex(box->windowTitle().toUtf8()) + " " + Hex(box->text().toUtf8()) + " " +
               (box->icon() != QMessageBox::NoIcon ? "1" : "0"));
        } else if (widget->isWindow()) {
          SendState();
        }
        break;
      case QEvent::Hide:
        if (qobject_cast<QMessageBox*>(widget) != nullptr) {
          Send("boxclosed");
        } else if (widget->isWindow()) {
          SendState();
        }
        break;
      case QEvent::EnabledChange:
        if (!widget->isWindow()) SendState();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static std::string Hex(const QByteArray& bytes) { return bytes.isEmpty() ? "-" : bytes.toHex().toStdString(); }

  void Send(const std::string& line) {
    const std::string out = line + "\n";
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(fd_, out.data() + done, out.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  void SendState() {
    QWidget* window = MainWindow();
    std::string line = "state ";
    for (int i = 0; i < kControlCount; ++i) {
      QWidget* control = window != nullptr ? ControlOf(window, i) : nullptr;
      line += control != nullptr && control->isEnabled() ? '1' : '0';
    }
    line += window != nullptr && !window->isHidden() ? " 1" : " 0";
    if (line != lastState_) Send(line);
    lastState_ = line;
  }

  void OnReadable() {
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      notifier_.setEnabled(false);
      return;
    }
    pending_.append(buffer, n);
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
      const QByteArray line = pending_.left(end);
      pending_.remove(0, end + 1);
      // Carried out from the event loop, like the input it stands for.
      QMetaObject::invokeMethod(this, [this, line] { Run(line); }, Qt::QueuedConnection);
    }
  }

  void Run(const QByteArray& line) {
    const QList<QByteArray> words = line.split(' ');
    QWidget* window = MainWindow();
    if (words[0] == "type" && words.size() >= 2 && window != nullptr) {
      const QByteArray text = words.size() >= 3 && words[2] != "-" ? QByteArray::fromHex(words[2]) : QByteArray();
      if (auto* edit = qobject_cast<QLineEdit*>(ControlOf(window, words[1].toInt()))) {
        edit->setText(QString::fromUtf8(text));
      }
    } else if (words[0] == "click" && words.size() >= 2 && window != nullptr) {
      if (auto* button = qobject_cast<QAbstractButton*>(ControlOf(window, words[1].toInt()))) button->click();
    } else if (words[0] == "ping" && words.size() >= 2) {
      Send("pong " + words[1].toStdString());
    } else if (words[0] == "answer") {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box->button(QMessageBox::Ok)->click();
      }
    }
  }

  int fd_;
  QSocketNotifier notifier_;
  QByteArray pending_;
  std::string lastState_;
};

void StartAgent() {
  const char* fd = std::getenv("BRISEL_AGENT_FD");
  if (fd == nullptr) return;
  // Made once the application is complete and its event loop runs.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [fd = std::atoi(fd)] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) new Agent(fd);
      },
      Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartAgent)
