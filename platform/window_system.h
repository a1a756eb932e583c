#pragma once
// The window system of the platform: the program's one top-level window with its controls,
// message boxes, the message loop, the shell's "open" verb and the end of the process.
// Strings cross this seam as UTF-16; the portable code converts them from and to code page 936.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {

enum class BoxIcon { kNone, kError };

// A task-modal message box without owner window, with one OK button; returns when closed.
void ShowMessageBox(const std::u16string& text, const std::u16string& caption, BoxIcon icon);

// Delivers the window messages waiting for this thread, then returns. On a thread other than the
// window's (a worker's) it does nothing.
void ProcessPendingMessages();

// A flag that a worker thread raises once, and that the window's thread waits for while it keeps
// delivering window messages (DispatchMessagesUntil).
class WorkerSignal {
 public:
  static std::unique_ptr<WorkerSignal> Create();
  virtual ~WorkerSignal() = default;
  // Any thread.
  virtual void Raise() = 0;
  // Any thread: waits up to `timeoutMs` for the flag, without delivering messages.
  [[nodiscard]] virtual bool WaitRaised(int timeoutMs) = 0;
};

enum class WaitEnd { kRaised, kTimedOut, kStopped, kQuit };

// On the window's thread: delivers window messages until the signal is raised, `timeoutMs` has
// passed, `stop` (when given) is raised, or the program is asked to end (its window closed); the
// request to end is left for the message loop further out.
WaitEnd DispatchMessagesUntil(WorkerSignal& signal, int timeoutMs, WorkerSignal* stop = nullptr);

// The shell's "open" verb for the target, shown normally. False when the platform says that it
// could not be handed over (no handler, or the opener could not start or failed at once).
[[nodiscard]] bool ShellOpen(const std::u16string& target);

[[noreturn]] void EndProcess(int exitCode);

enum class ControlKind { kPushButton, kLabel, kEditBox };

struct ControlLayout {
  ControlKind kind;
  std::u16string text;
  int left, top, width, height;  // relative to the window's client area
};

struct WindowLayout {
  std::u16string title;
  int left, top, width, height;  // outer frame, screen pixels
  std::vector<ControlLayout> controls;
  // The controls that Tab walks, in its order; the first has the focus when the window shows.
  std::vector<int> tabOrder{};
  // The push button that Enter presses while the focus is on no other button; -1: none.
  int defaultButton = -1;
};

// A text's width and height in a control's font, in the layout's units (pixels at 100 % display
// scale).
struct TextExtent {
  double width, height;
};

// The program's top-level window. Controls are referred to by their index in the layout.
class TopLevelWindow {
 public:
  struct Handlers {
    std::function<void(int controlIndex)> onClick;  // a button pressed (mouse, Space or Enter)
    std::function<void()> onEscape;                 // Esc pressed in the window
    // What a paste into an edit box inserts, made of the clipboard's text; null: the clipboard's
    // text as the window system pastes it.
    std::function<std::u16string(std::u16string_view pasted)> onPaste;
  };

  // Creates and shows the window; null when the window system could not create it. A double-click
  // on a button is one press of it.
  static std::unique_ptr<TopLevelWindow> Create(const WindowLayout& layout, Handlers handlers);
  virtual ~TopLevelWindow() = default;

  // False once the user has closed the window; the other calls then do nothing.
  [[nodiscard]] virtual bool IsOpen() const = 0;
  virtual void SetControlEnabled(int controlIndex, bool enabled) = 0;
  virtual void SetControlText(int controlIndex, const std::u16string& text) = 0;
  [[nodiscard]] virtual std::u16string ControlText(int controlIndex) const = 0;
  virtual void SetTitle(const std::u16string& title) = 0;
  // Gives the control the keyboard focus; an edit box's text is then selected whole.
  virtual void FocusControl(int controlIndex) = 0;
  // The extent of `text` in the control's font, in the layout's units.
  [[nodiscard]] virtual TextExtent MeasureText(int controlIndex, const std::u16string& text) const = 0;
  // Lays the window out again with every length of its layout (its client area, each control's
  // place and size) multiplied by `scale` (1 or more), on top of the display's own scale.
  virtual void SetTextScale(double scale) = 0;
};

// Runs the message loop until no window of the program is left; gives the exit code.
int RunMessageLoop();

}  // namespace brisel::platform
