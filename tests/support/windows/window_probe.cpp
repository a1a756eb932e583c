// The window probe on Win32.
#include "tests/support/window_probe.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace brisel::testing {

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string WindowText(HWND hwnd) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
  const int n = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

std::wstring ClassName(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // the closed window's quit must not end later loops
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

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
      MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
      const std::wstring cls = ClassName(child);
      Kind kind = Kind::kOther;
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
    if (IsWindowEnabled(button)) SendMessageW(button, BM_CLICK, 0, 0);
  }

  void Type(int controlIndex, const std::u16string& text) override {
    SendMessageW(Children().at(static_cast<std::size_t>(controlIndex)), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(W(text)));
  }

  void Close() override {
    SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    DrainMessages();
  }

 private:
  // The controls in the window's order, which is the order of their control identifiers.
  std::vector<HWND> Children() const {
    std::vector<HWND> children;
    EnumChildWindows(hwnd_, &CollectWindow, reinterpret_cast<LPARAM>(&children));
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    return children;
  }
  HWND hwnd_;
};

HWND FindThreadWindow(const std::u16string& title) {
  for (HWND hwnd : ThreadWindows()) {
    if (WindowText(hwnd) == title) return hwnd;
  }
  return nullptr;
}

std::function<void(const BoxSeen&)>& PendingAnswer() {
  static std::function<void(const BoxSeen&)> answer;
  return answer;
}

HWND FindMessageBox() {
  for (HWND hwnd : ThreadWindows()) {
    if (ClassName(hwnd) == L"#32770") return hwnd;
  }
  return nullptr;
}

void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = FindMessageBox();
  if (box == nullptr) return;
  KillTimer(nullptr, id);
  BoxSeen seen;
  seen.caption = WindowText(box);
  // The box's text is the static control 0xFFFF; its icon, when it has one, a static with SS_ICON.
  HWND message = GetDlgItem(box, 0xFFFF);
  if (message != nullptr) seen.text = WindowText(message);
  const HICON errorIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // IDI_ERROR
  std::vector<HWND> children;
  EnumChildWindows(box, &CollectWindow, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    if (ClassName(child) != L"Static" || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    if (icon == nullptr || !IsWindowVisible(child)) continue;
    seen.anyIcon = true;
    if (icon == errorIcon) seen.errorIcon = true;
  }
  auto answer = std::move(PendingAnswer());
  PendingAnswer() = nullptr;
  if (answer) answer(seen);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

class Win32Process final : public ProgramProcess {
 public:
  explicit Win32Process(PROCESS_INFORMATION info) : info_(info) {}
  ~Win32Process() override {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }

  bool WaitForWindow(const std::u16string& title) override {
    for (int attempt = 0; attempt < 600 && window_ == nullptr; ++attempt) {
      HWND found = FindWindowW(nullptr, W(title));
      DWORD owner = 0;
      if (found != nullptr) GetWindowThreadProcessId(found, &owner);
      if (owner == info_.dwProcessId) window_ = found;
      if (window_ == nullptr) Sleep(50);
    }
    return window_ != nullptr;
  }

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

  std::vector<bool> ControlsEnabled() override {
    std::vector<bool> enabled;
    if (window_ == nullptr || !IsWindow(window_)) return enabled;
    for (HWND child : Children()) enabled.push_back(IsWindowEnabled(child) != FALSE);
    return enabled;
  }

  std::optional<BoxSeen> WaitForMessageBox() override {
    for (int attempt = 0; attempt < 1800; ++attempt) {
      if (HWND box = ProcessMessageBox()) {
        LookForMessageBox();
        BoxSeen seen;
        seen.caption = WindowText(box);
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
    for (int attempt = 0; attempt < 200 && IsWindow(box); ++attempt) Sleep(50);
  }

  bool Answers() override {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000, &result) != 0;
  }

  int MessageBoxesSeen() override {
    LookForMessageBox();
    return static_cast<int>(boxesSeen_.size());
  }

  std::optional<int> WaitForExit() override {
    // Looks for message boxes every few milliseconds meanwhile.
    const DWORD start = GetTickCount();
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
    if (window_ == nullptr || !IsWindow(window_)) return children;
    EnumChildWindows(window_, &CollectWindow, reinterpret_cast<LPARAM>(&children));
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    return children;
  }

  struct BoxSearch {
    DWORD processId;
    HWND found;
  };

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

std::unique_ptr<WindowProbe> WindowProbe::Find(const std::u16string& title) {
  HWND hwnd = FindThreadWindow(title);
  if (hwnd == nullptr) return nullptr;
  return std::make_unique<Win32Probe>(hwnd);
}

void AnswerNextMessageBox(std::function<void(const BoxSeen&)> onSeen) {
  PendingAnswer() = std::move(onSeen);
  SetTimer(nullptr, 0, 20, &AnswerTimer);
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

int FatalExitCode() { return -1; }

}  // namespace brisel::testing
