// Linked into the test build of the program on Linux: lets a test drive the program's window
// from outside, as Win32 lets a test drive a window of another process on Windows.
//
// When the program starts with BRISEL_AGENT_FD naming a connected socket, the agent takes
// commands from it, one line each, and carries them out on the GUI thread when the event loop
// (or a point inside a command that lets messages through) gets to them, as it would a click:
//     type <index> <hex of UTF-8 text>   replace the text of a control
//     click <index>                      click a button (a disabled one ignores it)
//     dblclick <index>                   double-click a button with the mouse
//     key <tab|enter|escape|space>       press and let go a key where the window's focus is
//     chars <hex of UTF-8 text>          type the text there, a key for each character
//     paste <index> <hex of UTF-8 text>  put the text on the clipboard, select the edit box's whole
//                                        text and press Ctrl+V there
//     title                              answer "title <hex of UTF-8 title>"
//     focus                              answer "focus <index or -1> <1|0 whole text selected>"
//     texts                              answer "texts <hex of UTF-8 text per control>"
//     answer                             press OK on the message box that is shown
//     ping <n>                           answer "pong <n>" (the event loop runs)
// It reports on the same socket, as the GUI thread sees it happen:
//     state <1|0 per control> <1|0 window open>   after the window shows, a control's enabled
//                                                  state changes, or the window closes
//     box <hex caption> <hex text> <1|0 any icon> <hex OK button's text>  a message box is shown
//     boxclosed                                    the message box is gone
//     pong <n>                                     the answer to a ping
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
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
          QAbstractButton* ok = box->button(QMessageBox::Ok);
          Send("box " + Hex(box->windowTitle().toUtf8()) + " " + Hex(box->text().toUtf8()) + " " +
               (box->icon() != QMessageBox::NoIcon ? "1" : "0") + " " +
               Hex(ok != nullptr ? ok->text().toUtf8() : QByteArray()));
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
    } else if (words[0] == "dblclick" && words.size() >= 2 && window != nullptr) {
      if (auto* button = qobject_cast<QAbstractButton*>(ControlOf(window, words[1].toInt()))) DoubleClick(button);
    } else if (words[0] == "key" && words.size() >= 2 && window != nullptr) {
      PressKey(window, words[1]);
    } else if (words[0] == "chars" && words.size() >= 2 && window != nullptr) {
      for (const QChar c : QString::fromUtf8(QByteArray::fromHex(words[1]))) {
        SendKey(window, Qt::Key_unknown, QString(c));
      }
    } else if (words[0] == "paste" && words.size() >= 3 && window != nullptr) {
      if (auto* edit = qobject_cast<QLineEdit*>(ControlOf(window, words[1].toInt()))) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(QByteArray::fromHex(words[2])));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(edit, &release);
      }
    } else if (words[0] == "title") {
      Send("title " + Hex(window != nullptr ? window->windowTitle().toUtf8() : QByteArray()));
    } else if (words[0] == "focus") {
      QWidget* focus = window != nullptr ? window->focusWidget() : nullptr;
      int index = -1;
      for (int i = 0; i < kControlCount && window != nullptr; ++i) {
        if (focus != nullptr && ControlOf(window, i) == focus) index = i;
      }
      auto* edit = qobject_cast<QLineEdit*>(focus);
      Send("focus " + std::to_string(index) + " " + (edit != nullptr && edit->selectedText() == edit->text() ? "1" : "0"));
    } else if (words[0] == "texts") {
      std::string line = "texts";
      for (int i = 0; i < kControlCount; ++i) {
        QWidget* control = window != nullptr ? ControlOf(window, i) : nullptr;
        line += " " + Hex(control != nullptr ? control->property("text").toString().toUtf8() : QByteArray());
      }
      Send(line);
    } else if (words[0] == "ping" && words.size() >= 2) {
      Send("pong " + words[1].toStdString());
    } else if (words[0] == "answer") {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box->button(QMessageBox::Ok)->click();
      }
    }
  }

  // A key's press and release, delivered where the window's focus is as the keyboard's would be;
  // what the press sets off (a download) runs before the release.
  static void SendKey(QWidget* window, int key, const QString& text) {
    QPointer<QWidget> target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    if (target.isNull()) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  }

  static void PressKey(QWidget* window, const QByteArray& name) {
    if (name == "tab") SendKey(window, Qt::Key_Tab, QStringLiteral("\t"));
    if (name == "enter") SendKey(window, Qt::Key_Return, QStringLiteral("\r"));
    if (name == "escape") SendKey(window, Qt::Key_Escape, QStringLiteral("\x1b"));
    if (name == "space") SendKey(window, Qt::Key_Space, QStringLiteral(" "));
  }

  // Two clicks in quick succession, the second reported as the double-click it is.
  static void DoubleClick(QAbstractButton* button) {
    QPointer<QAbstractButton> target = button;
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    const QEvent::Type steps[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease};
    for (const QEvent::Type type : steps) {
      if (target.isNull()) return;
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(target, &event);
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
