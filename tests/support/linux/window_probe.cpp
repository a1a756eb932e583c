// The window probe on Qt: windows and message boxes of this process.
#include "tests/support/window_probe.h"

#include "platform/linux/qt_application.h"


#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace brisel::testing {

namespace {

// Q and U convert between std::u16string and QString unit for unit, both being UTF-16, with no
// re-encoding.
QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// Wraps a top-level widget of this process; it does not own window_.
class QtProbe final : public WindowProbe {
 public:
  explicit QtProbe(QWidget* window) : window_(window) {}

  Rect Frame() const override {
    const QRect r = window_->frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }

  std::vector<ControlInfo> Controls() const override {
    std::vector<ControlInfo> controls;
    for (QWidget* w : ControlWidgets()) {
      // A child of none of the three classes below keeps kOther and empty text. The rect is the
      // widget's geometry within its parent.
      ControlInfo info{Kind::kOther, {}, {w->x(), w->y(), w->width(), w->height()}, w->isEnabled()};
      if (auto* b = qobject_cast<QPushButton*>(w)) info = {Kind::kButton, U(b->text()), info.rect, info.enabled};
      if (auto* l = qobject_cast<QLabel*>(w)) info = {Kind::kLabel, U(l->text()), info.rect, info.enabled};
      if (auto* e = qobject_cast<QLineEdit*>(w)) info = {Kind::kEdit, U(e->text()), info.rect, info.enabled};
      controls.push_back(info);
    }
    return controls;
  }

  void Click(int controlIndex) override {
    // Only buttons are clicked; at() throws for an index past the last control.
    if (auto* b = qobject_cast<QAbstractButton*>(ControlWidgets().at(controlIndex))) b->click();
  }

  void Type(int controlIndex, const std::u16string& text) override {
    if (auto* e = qobject_cast<QLineEdit*>(ControlWidgets().at(controlIndex))) e->setText(Q(text));
  }

  TextRoom Measure(int controlIndex, const std::u16string& text) const override {
    QWidget* control = ControlWidgets().at(controlIndex);
    // Text width comes from horizontalAdvance, its height from the font's line height.
    const QFontMetrics metrics(control->font());
    QRect room = control->contentsRect();
    // An edit box's text sits inside its frame, as Windows' edit box's sits inside its border.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      QStyleOptionFrame option;
      option.initFrom(edit);
      option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
      // For a line edit, the style's contents rectangle is used instead of contentsRect, so the
      // frame is left out.
      room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    }
    return {metrics.horizontalAdvance(Q(text)), metrics.height(), room.width(), room.height()};
  }

  std::pair<int, int> InkRows(int controlIndex) const override {
    QWidget* control = ControlWidgets().at(controlIndex);
    // Scans the control's own rendering row by row. A row counts as soon as one pixel has R+G+B
    // below 300 (a mean below 100), and the rest of that row is skipped. E.g. ink on rows 4 to 13
    // of a control at y = 20 gives {24, 33}.
    const QImage image = control->grab().toImage();
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Dark ink only: the edit box's frame is a mid grey.
        if (c.red() + c.green() + c.blue() < 3 * 100) {
          if (rows.first < 0) rows.first = y;
          rows.second = y;
          break;
        }
      }
    }
    if (rows.first < 0) return rows;
    return {rows.first + control->y(), rows.second + control->y()};
  }

  void Close() override {
    window_->close();
    // Deferred deletions are delivered before the event pass, so a window that deletes itself on
    // close is gone when Close returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

 private:
  std::vector<QWidget*> ControlWidgets() const {
    std::vector<QWidget*> controls;
    // Only QWidget children of window_ are controls, in the order children() gives them; indices
    // from Controls refer to this same list.
    for (QObject* child : window_->children()) {
      if (auto* w = qobject_cast<QWidget*>(child)) controls.push_back(w);
    }
    return controls;
  }
  QWidget* window_;
};

}  // namespace

std::unique_ptr<WindowProbe> WindowProbe::Find(const std::u16string& title) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The first visible top-level widget with exactly this title is taken.
    if (w->isVisible() && w->windowTitle() == Q(title)) return std::make_unique<QtProbe>(w);
  }
  return nullptr;
}

// Every 20 ms the timer looks for a modal QMessageBox. It keeps running until one appears, then
// stops and deletes itself. The box is read while it is still open, then closed with OK. The timer
// fires only while this thread's event loop runs, e.g. inside the box's own exec.
void AnswerNextMessageBox(std::function<void(const BoxSeen&)> onSeen) {
  platform::EnsureApplication();  // the timer needs the application's event loop
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, onSeen = std::move(onSeen)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    timer->stop();
    timer->deleteLater();
    BoxSeen seen{U(box->windowTitle()), U(box->text()), box->icon() == QMessageBox::Critical,
                 box->icon() != QMessageBox::NoIcon, U(box->button(QMessageBox::Ok)->text()),
                 box->thread() == QThread::currentThread()};
    onSeen(seen);
    box->button(QMessageBox::Ok)->click();
  });
  timer->start(20);
}

void SetTextSize(int points) {
  platform::EnsureApplication();
  // The application font is captured on the first call, so 0 gives it back even after several
  // changes.
  static const QFont original = QApplication::font();
  QFont font = original;
  if (points > 0) font.setPointSize(points);
  QApplication::setFont(font);
}

// On Linux the program takes Unix paths as they are.
std::string HostPath(const std::string& unixPath) { return unixPath; }

int FatalExitCode() { return 255; }  // exit(-1) as a POSIX wait status reports it

}  // namespace brisel::testing
