#pragma once
// Looks at and drives the program's real window from a test, on either build: the window's
// frame and controls as the window system reports them, clicks, typing and closing; message
// boxes read and answered; the program run as a process of its own.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::testing {

struct Rect {
  int left, top, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Kind { kButton, kLabel, kEdit, kOther };

struct ControlInfo {
  Kind kind;
  std::u16string text;
  Rect rect;  // relative to the window's client area
  bool enabled;
};

// A top-level window of this process.
class WindowProbe {
 public:
  // The window of this process with this title, if one is shown.
  static std::unique_ptr<WindowProbe> Find(const std::u16string& title);
  virtual ~WindowProbe() = default;

  [[nodiscard]] virtual Rect Frame() const = 0;  // outer frame, screen coordinates
  [[nodiscard]] virtual std::vector<ControlInfo> Controls() const = 0;  // in the window's order
  virtual void Click(int controlIndex) = 0;
  virtual void Type(int controlIndex, const std::u16string& text) = 0;  // replaces the control's text
  // Closes it as the caption's close button does, and lets the window system finish the job.
  virtual void Close() = 0;

  // A text measured in a control's own font, beside the room inside the control (its client area,
  // within its border).
  struct TextRoom {
    int textWidth, textHeight;
    int clientWidth, clientHeight;
  };
  [[nodiscard]] virtual TextRoom Measure(int controlIndex, const std::u16string& text) const = 0;
  // The first and the last row of the window's client area in which the control, as it is drawn
  // now, shows dark ink (its text, or an edit box's caret); {-1, -1} when it shows none.
  [[nodiscard]] virtual std::pair<int, int> InkRows(int controlIndex) const = 0;
};

// The system's text size for windows made from now on in this process: the message font (Windows)
// or the application font (Qt), in points; 0 gives back the one the system had.
void SetTextSize(int points);

struct BoxSeen {
  std::u16string caption;
  std::u16string text;
  bool errorIcon = false;
  bool anyIcon = false;
  std::u16string button;  // the text of its OK button
  bool shownByThisThread = true;  // AnswerNextMessageBox: the box belongs to the answering thread
};

enum class Key { kTab, kEnter, kEscape, kSpace };

// The control that has the window's keyboard focus (-1: none of them), and for an edit box whether
// its whole text is selected.
struct FocusSeen {
  int control = -1;
  bool wholeTextSelected = false;
};

// The next message box shown on this thread is read, handed to onSeen and closed with OK.
void AnswerNextMessageBox(std::function<void(const BoxSeen&)> onSeen);

// The program's executable run as a process of its own.
class ProgramProcess {
 public:
  static std::unique_ptr<ProgramProcess> Launch(const std::string& executable);
  virtual ~ProgramProcess() = default;
  // Waits (bounded) until the process shows a top-level window with this title.
  virtual bool WaitForWindow(const std::u16string& title) = 0;
  // Asks that window to close, as the caption's close button does.
  virtual void CloseWindow() = 0;

  // Driving the window from outside, as a user does: the process handles each of these when its
  // message loop, or a point inside a command that lets messages through, gets to it.
  // Replaces the text of a control of the window.
  virtual void Type(int controlIndex, const std::u16string& text) = 0;
  // Clicks a button of the window.
  virtual void Click(int controlIndex) = 0;
  // Double-clicks a button with the mouse.
  virtual void DoubleClick(int controlIndex) = 0;
  // Presses and lets go a key where the window's focus is, as the keyboard does.
  virtual void Press(Key key) = 0;
  // Types the text where the window's focus is, a character at a time, as the keyboard does.
  virtual void TypeKeys(const std::u16string& text) = 0;
  // Puts the text on the clipboard and pastes it into a control (the link box) as Ctrl+V does,
  // over the box's whole text, which it selects first.
  virtual void Paste(int controlIndex, const std::u16string& text) = 0;
  // The window's title.
  [[nodiscard]] virtual std::u16string Title() = 0;
  [[nodiscard]] virtual FocusSeen Focus() = 0;
  // The texts of the window's controls, in the window's order; empty once it is gone.
  [[nodiscard]] virtual std::vector<std::u16string> ControlTexts() = 0;
  // The enabled state of the window's controls, in the window's order; empty once it is gone.
  [[nodiscard]] virtual std::vector<bool> ControlsEnabled() = 0;
  // Waits (up to 90 seconds) until the process shows a message box and reads it; it stays open.
  [[nodiscard]] virtual std::optional<BoxSeen> WaitForMessageBox() = 0;
  // Answers the box that is shown with its OK button.
  virtual void AnswerMessageBox() = 0;
  // Whether the window's thread answers within a second: a message sent to the window on
  // Windows, a ping that the agent answers from the event loop on Linux.
  [[nodiscard]] virtual bool Answers() = 0;
  // How many message boxes the process has been seen to show since it started, those shown
  // only for a moment included: every one on Linux, where the program reports them; on Windows
  // those that a look every few milliseconds while the test waits here found.
  [[nodiscard]] virtual int MessageBoxesSeen() = 0;
  // The exit code once the process has ended (bounded wait); nullopt when it did not end.
  virtual std::optional<int> WaitForExit() = 0;
};

// A path of the build machine as this program's file functions take it.
std::string HostPath(const std::string& unixPath);

// The exit code of a process ended by the fatal run-time error (-1) as this platform reports it.
int FatalExitCode();

}  // namespace brisel::testing
