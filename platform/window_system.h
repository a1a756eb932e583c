#pragma once
// The window system of the platform: the program's one top-level window with its controls,
// message boxes, the message loop, the shell's "open" verb and the end of the process.
// Strings cross this seam as UTF-16; the portable code converts them from and to code page 936.
//
// Threads: the window's thread is the one that creates the window and runs the message loop.
// Each function says which threads may call it; what says "window's thread" must not be called
// from a worker (a worker shows no window and no box).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ownership.h"

namespace brisel::platform {

enum class BoxIcon { kNone, kError };

// Window's thread: a task-modal message box without owner window, with one OK button; returns
// when closed.
void ShowMessageBox(const std::u16string& text, const std::u16string& caption, BoxIcon icon);

// Any thread: the fatal error's box (the error icon) and then the end of the process with
// `exitCode`. On the window's thread (or before there is a window) the box shows there; another
// thread hands the box to the window's thread, which shows it from whatever loop or wait it is in,
// and waits for the process to end.
[[noreturn]] void EndWithFatalError(const std::u16string& text, const std::u16string& caption, int exitCode);

// Any thread: delivers the window messages waiting for the window's thread, then returns; on any
// other thread (a worker's) it does nothing.
void ProcessPendingMessages();

// A flag that a worker raises once, and that the window's thread waits for while it keeps
// delivering window messages (DispatchMessagesUntil). Made and destroyed on any thread, once no
// thread waits for it.
struct WorkerSignal;
[[nodiscard]] WorkerSignal* CreateWorkerSignal();
void DestroyWorkerSignal(WorkerSignal* signal);
using UniqueWorkerSignal = UniqueHandle<WorkerSignal*, &DestroyWorkerSignal>;
// Any thread.
void RaiseWorkerSignal(WorkerSignal* signal);
// Any thread: waits up to `timeoutMs` for the flag, without delivering messages.
[[nodiscard]] bool WaitForWorkerSignal(WorkerSignal* signal, int timeoutMs);

enum class WaitEnd { kRaised, kTimedOut, kStopped, kQuit };

// Window's thread: delivers window messages until the signal is raised, `timeoutMs` has passed,
// `stop` (when given) is raised, or the program is asked to end (its window closed); the request
// to end is left for the message loop further out.
WaitEnd DispatchMessagesUntil(WorkerSignal* signal, int timeoutMs, WorkerSignal* stop = nullptr);

// Window's thread: the shell's "open" verb for the target, shown normally. False when the platform
// says that it could not be handed over (no handler, or the opener could not start or failed at
// once).
[[nodiscard]] bool ShellOpen(const std::u16string& target);

// Any thread: ends the process at once.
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

// The program's top-level window, made and used on the window's thread only. Controls are referred
// to by their index in the layout.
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

// Window's thread: runs the message loop until no window of the program is left; gives the exit
// code.
int RunMessageLoop();

}  // namespace brisel::platform
