// The window probe on Win32.
#include "tests/support/window_probe.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace brisel::testing {

namespace {

// On Windows, char16_t and wchar_t are both UTF-16 units, so the buffer is passed as it is; it
// stays valid only while s lives.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string WindowText(HWND hwnd) {
  // One unit more than the length leaves room for the terminator; a result of 0 or less, no text
  // or a failure, gives the empty string.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
  const int n = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

std::wstring ClassName(HWND hwnd) {
  wchar_t name[64] = {};
  // Names longer than 63 characters are cut; the names compared here are short.
  GetClassNameW(hwnd, name, 64);
  return name;
}

// Dispatches every message waiting on this thread's queue until none are left.
void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // the closed window's quit must not end later loops
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Enumeration callback: appends each handle to the vector passed as LPARAM and returns TRUE so
// enumeration goes on.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

// The visible top-level windows of this thread.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
  std::erase_if(windows, [](HWND hwnd) { return !IsWindowVisible(hwnd); });
  return windows;
}

// Probes a window of the calling thread. Controls are addressed by index into Children(), which is
// rebuilt on every call.
class Win32Probe final : public WindowProbe {
 public:
  explicit Win32Probe(HWND hwnd) : hwnd_(hwnd) {}

  Rect Frame() const override {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }

  std::vector<ControlInfo> Controls() const override {
    std::vector<ControlInfo> controls;
    for (HWND child : Children()) {
      RECT r{};
      GetWindowRect(child, &r);
      // The screen rectangle is mapped into the window's client coordinates, two points at once.
      MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
      const std::wstring cls = ClassName(child);
      Kind kind = Kind::kOther;
      // Class names are compared without regard to case.
      if (_wcsicmp(cls.c_str(), L"Button") == 0) kind = Kind::kButton;
      if (_wcsicmp(cls.c_str(), L"Static") == 0) kind = Kind::kLabel;
      if (_wcsicmp(cls.c_str(), L"Edit") == 0) kind = Kind::kEdit;
      controls.push_back({kind, WindowText(child), {r.left, r.top, r.right - r.left, r.bottom - r.top},
                          IsWindowEnabled(child) != FALSE});
    }
    return controls;
  }

  void Click(int controlIndex) override {
    HWND button = Children().at(static_cast<std::size_t>(controlIndex));
    // A disabled button is left alone, as a user could not click it. BM_CLICK is sent, so the
    // button's handler has run when this returns.
    if (IsWindowEnabled(button)) SendMessageW(button, BM_CLICK, 0, 0);
  }

  void Type(int controlIndex, const std::u16string& text) override {
    SendMessageW(Children().at(static_cast<std::size_t>(controlIndex)), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(W(text)));
  }

  void Close() override {
    SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Draining afterwards lets the messages that closing posts be handled before Close returns.
    DrainMessages();
  }

  TextRoom Measure(int controlIndex, const std::u16string& text) const override {
    HWND control = Children().at(static_cast<std::size_t>(controlIndex));
    HDC dc = GetDC(control);
    // The control's own font, from WM_GETFONT, is put into the device context for the measurement;
    // the old font is put back afterwards.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    RECT client{};
    GetClientRect(control, &client);
    // The client rectangle starts at 0,0, so right and bottom are its width and height.
    return {extent.cx, extent.cy, client.right, client.bottom};
  }

  std::pair<int, int> InkRows(int controlIndex) const override {
    HWND control = Children().at(static_cast<std::size_t>(controlIndex));
    // Repainting synchronously first makes the pixels show the control's present state.
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < client.bottom; ++y) {
      for (int x = 0; x < client.right; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        // CLR_INVALID, a pixel outside the clipping region, never counts as ink.
        if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100) {
          if (rows.first < 0) rows.first = y;
          rows.second = y;
          break;
        }
      }
    }
    ReleaseDC(control, dc);
    if (rows.first < 0) return rows;
    POINT origin{0, 0};
    // Maps the control's origin into the window's client coordinates, so the rows are given
    // relative to the window.
    MapWindowPoints(control, hwnd_, &origin, 1);
    return {rows.first + origin.y, rows.second + origin.y};
  }

 private:
  // The controls in the window's order, which is the order of their control identifiers.
  std::vector<HWND> Children() const {
    std::vector<HWND> children;
    EnumChildWindows(hwnd_, &CollectWindow, reinterpret_cast<LPARAM>(&children));
    // std::sort is not stable, so controls sharing an identifier have no set order.
    // EnumChildWindows lists descendants at any depth.
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    return children;
  }
  HWND hwnd_;
};

// Exact text match among the calling thread's visible top-level windows.
HWND FindThreadWindow(const std::u16string& title) {
  for (HWND hwnd : ThreadWindows()) {
    if (WindowText(hwnd) == title) return hwnd;
  }
  return nullptr;
}

// One pending callback, shared by AnswerNextMessageBox and AnswerTimer; a second call before any
// box appears replaces the first.
std::function<void(const BoxSeen&)>& PendingAnswer() {
  static std::function<void(const BoxSeen&)> answer;
  return answer;
}

// The first visible top-level window of this thread that has the standard dialog class.
HWND FindMessageBox() {
  for (HWND hwnd : ThreadWindows()) {
    if (ClassName(hwnd) == L"#32770") return hwnd;
  }
  return nullptr;
}

void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = FindMessageBox();
  if (box == nullptr) return;
  // The timer is stopped before anything else, so a box is answered only once.
  KillTimer(nullptr, id);
  BoxSeen seen;
  seen.caption = WindowText(box);
  // The box's text is the static control 0xFFFF; its icon, when it has one, a static with SS_ICON.
  HWND message = GetDlgItem(box, 0xFFFF);
  if (message != nullptr) seen.text = WindowText(message);
  if (HWND ok = GetDlgItem(box, IDOK)) seen.button = WindowText(ok);
  seen.shownByThisThread = GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId();
  // The shared system icon handle is the one a message box shows, so comparing handles tells
  // whether the box has the error icon.
  const HICON errorIcon = LoadIconW(nullptr, IDI_ERROR);
  std::vector<HWND> children;
  EnumChildWindows(box, &CollectWindow, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    if (ClassName(child) != L"Static" || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    if (icon == nullptr || !IsWindowVisible(child)) continue;
    seen.anyIcon = true;
    if (icon == errorIcon) seen.errorIcon = true;
  }
  // The callback is moved out and cleared before it runs, so it can itself set up another answer.
  auto answer = std::move(PendingAnswer());
  PendingAnswer() = nullptr;
  if (answer) answer(seen);
  // Posted, not sent: the box closes when its modal loop next runs, after this callback has
  // returned.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// Drives a program in another process. Children are enumerated from window_ on each call. Messages
// that need an answer are sent with a 10 s time-out, so a program that is not running its loop
// holds the test at most that long per message.
class Win32Process final : public ProgramProcess {
 public:
  explicit Win32Process(PROCESS_INFORMATION info) : info_(info) {}
  ~Win32Process() override {
    // A process still running is terminated with exit code 99.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }

  bool WaitForWindow(const std::u16string& title) override {
    for (int attempt = 0; attempt < 600 && window_ == nullptr; ++attempt) {
      // FindWindowW may return a window of any process with this title; it is kept only when the
      // launched process owns it. 600 tries 50 ms apart give 30 s.
      HWND found = FindWindowW(nullptr, W(title));
      DWORD owner = 0;
      if (found != nullptr) GetWindowThreadProcessId(found, &owner);
      if (owner == info_.dwProcessId) window_ = found;
      if (window_ == nullptr) Sleep(50);
    }
    return window_ != nullptr;
  }

  // Posted, so the test goes on at once and the window closes when the program's loop gets to it.
  void CloseWindow() override { PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0); }

  // The window belongs to another process: text goes in by a sent WM_SETTEXT (with a time-out,
  // since the program answers only when its loop runs), clicks are posted as a click would be.
  void Type(int controlIndex, const std::u16string& text) override {
    const std::vector<HWND> children = Children();
    if (static_cast<std::size_t>(controlIndex) >= children.size()) return;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(children[static_cast<std::size_t>(controlIndex)], WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(W(text)), SMTO_NORMAL, 10000, &result);
  }

  void Click(int controlIndex) override {
    const std::vector<HWND> children = Children();
    // A user cannot click a disabled button.
    if (static_cast<std::size_t>(controlIndex) < children.size() &&
        IsWindowEnabled(children[static_cast<std::size_t>(controlIndex)])) {
      PostMessageW(children[static_cast<std::size_t>(controlIndex)], BM_CLICK, 0, 0);
    }
  }

  // The mouse's messages of a double-click, in the order the system posts them.
  void DoubleClick(int controlIndex) override {
    const std::vector<HWND> children = Children();
    if (static_cast<std::size_t>(controlIndex) >= children.size()) return;
    HWND button = children[static_cast<std::size_t>(controlIndex)];
    RECT r{};
    GetClientRect(button, &r);
    // The midpoint of the button's client area; e.g. an 80×24 button is clicked at (40, 12).
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(button, WM_LBUTTONUP, 0, at);
    PostMessageW(button, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(button, WM_LBUTTONUP, 0, at);
  }

  // Keys are posted to the window that has the focus, as the system posts the keyboard's.
  void Press(Key key) override {
    UINT vk = VK_TAB;
    switch (key) {
      case Key::kTab: vk = VK_TAB; break;
      case Key::kEnter: vk = VK_RETURN; break;
      case Key::kEscape: vk = VK_ESCAPE; break;
      case Key::kSpace: vk = VK_SPACE; break;
    }
    HWND target = FocusWindow();
    // The key's lParam has a repeat count of 1 in its low bits and the scan code in bits 16 to 23.
    // The key-up adds bits 30 and 31 (0xC0000000): the key was down and is being let go.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, 0)) << 16;
    PostMessageW(target, WM_KEYDOWN, vk, 1 | scan);
    PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(1 | scan | 0xC0000000u));
  }

  void TypeKeys(const std::u16string& text) override {
    HWND target = FocusWindow();
    // One WM_CHAR per UTF-16 unit, so a character outside the basic plane goes as two surrogate
    // messages.
    for (char16_t c : text) PostMessageW(target, WM_CHAR, c, 1);
  }

  // The clipboard is the window system's, shared with the program; the paste is the message that
  // Ctrl+V makes an edit box send itself.
  void Paste(int controlIndex, const std::u16string& text) override {
    const std::vector<HWND> children = Children();
    if (static_cast<std::size_t>(controlIndex) >= children.size()) return;
    HWND edit = children[static_cast<std::size_t>(controlIndex)];
    if (!PutOnClipboard(text)) return;
    DWORD_PTR result = 0;
    // Selecting from 0 to -1 takes the whole text, so the paste replaces it.
    SendMessageTimeoutW(edit, EM_SETSEL, 0, -1, SMTO_NORMAL, 10000, &result);
    SendMessageTimeoutW(edit, WM_PASTE, 0, 0, SMTO_NORMAL, 10000, &result);
  }

  std::u16string Title() override { return window_ != nullptr ? WindowText(window_) : std::u16string(); }

  FocusSeen Focus() override {
    const HWND focus = FocusWindow();
    const std::vector<HWND> children = Children();
    FocusSeen seen;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i] != focus) continue;
      seen.control = static_cast<int>(i);
      if (_wcsicmp(ClassName(focus).c_str(), L"Edit") == 0) {
        DWORD_PTR selection = 0;
        SendMessageTimeoutW(focus, EM_GETSEL, 0, 0, SMTO_NORMAL, 10000, &selection);
        const std::size_t length = Text(focus).size();
        // Whole text means the selection runs from 0 to the text's length; e.g. "abc" selected
        // from 0 to 3. Both ends come as 16-bit words.
        seen.wholeTextSelected = LOWORD(selection) == 0 && HIWORD(selection) == length;
      }
    }
    return seen;
  }

  std::vector<std::u16string> ControlTexts() override {
    std::vector<std::u16string> texts;
    for (HWND child : Children()) texts.push_back(Text(child));
    return texts;
  }

  std::vector<bool> ControlsEnabled() override {
    std::vector<bool> enabled;
    // Empty once the window is destroyed, or before one was found.
    if (window_ == nullptr || !IsWindow(window_)) return enabled;
    for (HWND child : Children()) enabled.push_back(IsWindowEnabled(child) != FALSE);
    return enabled;
  }

  std::optional<BoxSeen> WaitForMessageBox() override {
    // Checks every 50 ms, up to 1800 times (90 s). The box belongs to another process, so its text
    // is fetched with timed messages. An icon counts only when its handle is not null, and
    // errorIcon stays false.
    for (int attempt = 0; attempt < 1800; ++attempt) {
      if (HWND box = ProcessMessageBox()) {
        // Records the box, so MessageBoxesSeen counts it too.
        LookForMessageBox();
        BoxSeen seen;
        seen.caption = WindowText(box);
        if (HWND ok = GetDlgItem(box, IDOK)) seen.button = Text(ok);
        HWND message = GetDlgItem(box, 0xFFFF);
        if (message != nullptr) {
          std::u16string text(4096, u'\0');
          DWORD_PTR length = 0;
          if (SendMessageTimeoutW(message, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                                  10000, &length) != 0) {
            text.resize(length);
            seen.text = text;
          }
        }
        std::vector<HWND> children;
        EnumChildWindows(box, &CollectWindow, reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
          if (ClassName(child) != L"Static" || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON ||
              !IsWindowVisible(child)) {
            continue;
          }
          DWORD_PTR icon = 0;
          SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_NORMAL, 10000, &icon);
          if (icon != 0) seen.anyIcon = true;
        }
        return seen;
      }
      Sleep(50);
    }
    return std::nullopt;
  }

  void AnswerMessageBox() override {
    HWND box = ProcessMessageBox();
    if (box == nullptr) return;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits up to 10 s (200 × 50 ms) until the box's handle is no longer a window.
    for (int attempt = 0; attempt < 200 && IsWindow(box); ++attempt) Sleep(50);
  }

  bool Answers() override {
    DWORD_PTR result = 0;
    // WM_NULL does nothing; SMTO_ABORTIFHUNG returns at once for a thread the system takes to be
    // hung, and otherwise the wait is one second.
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000, &result) != 0;
  }

  int MessageBoxesSeen() override {
    LookForMessageBox();
    // boxesSeen_ holds distinct handles, so a box found again is not counted twice.
    return static_cast<int>(boxesSeen_.size());
  }

  std::optional<int> WaitForExit() override {
    // Looks for message boxes every few milliseconds meanwhile.
    const DWORD start = GetTickCount();
    // Polls every 3 ms and gives up after 30 s. The unsigned difference of tick counts stays
    // correct across a wrap of GetTickCount.
    while (WaitForSingleObject(info_.hProcess, 3) == WAIT_TIMEOUT) {
      LookForMessageBox();
      if (GetTickCount() - start > 30000) return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  std::vector<HWND> Children() const {
    std::vector<HWND> children;
    // Empty when window_ is unknown or has been destroyed.
    if (window_ == nullptr || !IsWindow(window_)) return children;
    EnumChildWindows(window_, &CollectWindow, reinterpret_cast<LPARAM>(&children));
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    return children;
  }

  // The focus of the window's thread; the window itself when no control has it.
  static bool PutOnClipboard(const std::u16string& text) {
    // The text is copied, NUL-terminated, into movable global memory. Opening the clipboard is
    // retried up to 100 times, 20 ms apart, while another process holds it. Once SetClipboardData
    // succeeds the system owns the memory; otherwise it is freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (memory == nullptr) return false;
    auto* chars = static_cast<char16_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), chars);
    chars[text.size()] = u'\0';
    GlobalUnlock(memory);
    bool put = false;
    for (int attempt = 0; attempt < 100 && !put; ++attempt) {
      if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        CloseClipboard();
      } else {
        Sleep(20);
      }
    }
    if (!put) GlobalFree(memory);
    return put;
  }

  // Asks for the GUI state of the thread that owns window_; when that thread reports no focus,
  // window_ itself is the target.
  HWND FocusWindow() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window_, nullptr);
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr) return info.hwndFocus;
    return window_;
  }

  // A window's text, asked of the window itself (an edit box keeps its own).
  static std::u16string Text(HWND hwnd) {
    // A 4096-unit buffer: longer text is cut to fit. A time-out or failure gives the empty text.
    std::u16string text(4096, u'\0');
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 10000,
                            &length) == 0) {
      return {};
    }
    text.resize(length);
    return text;
  }

  struct BoxSearch {
    DWORD processId;
    HWND found;
  };

  // Stops at the first visible top-level window of the process that has the dialog class;
  // returning FALSE ends EnumWindows there.
  static BOOL CALLBACK FindBox(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId && IsWindowVisible(hwnd) && ClassName(hwnd) == L"#32770") {
      search->found = hwnd;
      return FALSE;
    }
    return TRUE;
  }

  void LookForMessageBox() {
    if (HWND box = ProcessMessageBox()) {
      if (std::find(boxesSeen_.begin(), boxesSeen_.end(), box) == boxesSeen_.end()) boxesSeen_.push_back(box);
    }
  }

  // A visible dialog box (a message box) of the process.
  HWND ProcessMessageBox() const {
    BoxSearch search{info_.dwProcessId, nullptr};
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  PROCESS_INFORMATION info_;
  HWND window_ = nullptr;
  std::vector<HWND> boxesSeen_;
};

}  // namespace

// The window must belong to the calling thread and be visible.
std::unique_ptr<WindowProbe> WindowProbe::Find(const std::u16string& title) {
  HWND hwnd = FindThreadWindow(title);
  if (hwnd == nullptr) return nullptr;
  return std::make_unique<Win32Probe>(hwnd);
}

void AnswerNextMessageBox(std::function<void(const BoxSeen&)> onSeen) {
  PendingAnswer() = std::move(onSeen);
  // A thread timer (no window) fires every 20 ms through this thread's message loop, e.g. inside
  // the message box's own modal loop.
  SetTimer(nullptr, 0, 20, &AnswerTimer);
}

void SetTextSize(int points) {
  // For this process only: nothing is written to the registry.
  static const NONCLIENTMETRICSW original = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
  }();
  NONCLIENTMETRICSW metrics = original;
  if (points > 0) {
    HDC screen = GetDC(nullptr);
    // A negative lfHeight asks for a character height; e.g. 12 points at 96 dpi gives -MulDiv(12,
    // 96, 72) = -16.
    metrics.lfMessageFont.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
  }
  SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
}

std::string HostPath(const std::string& unixPath) {
  // Wine shows the Unix root as drive Z:.
  std::string path = !unixPath.empty() && unixPath[0] == '/' ? "Z:" : "";
  for (char c : unixPath) path.push_back(c == '/' ? '\\' : c);
  return path;
}

std::unique_ptr<ProgramProcess> ProgramProcess::Launch(const std::string& executable) {
  const std::string hostPath = HostPath(executable);
  const std::wstring path(hostPath.begin(), hostPath.end());
  // Quoted so that a path with spaces stays one argument; no handles are inherited.
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return nullptr;
  }
  return std::make_unique<Win32Process>(info);
}

// WaitForExit casts the process's DWORD exit code to int, so exit(-1) reads back as -1.
int FatalExitCode() { return -1; }

}  // namespace brisel::testing
