// The window system on Win32: W functions only, so text shows the same under any system locale.
#include "platform/window_system.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "platform/ownership.h"

namespace brisel::platform {

namespace {

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

constexpr int kFirstControlId = 1000;

// The thread that made the window; 0 before there is one.
DWORD windowThread = 0;
constexpr wchar_t kWindowClass[] = L"BriselMainWindow";

// Dialog font of the system, shared by every control for the program's life.
HFONT MessageFont() {
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      return CreateFontIndirectW(&metrics.lfMessageFont);
    }
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

class Win32Window final : public TopLevelWindow {
 public:
  explicit Win32Window(ClickHandler onClick) : onClick_(std::move(onClick)) {}
  ~Win32Window() override {
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  bool Build(const WindowLayout& layout) {
    if (!RegisterClassOnce()) return false;
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    hwnd_ = CreateWindowExW(0, kWindowClass, Wide(layout.title), style, layout.left, layout.top, layout.width,
                            layout.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (hwnd_ == nullptr) return false;
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
      if (!AddControl(layout.controls[i], static_cast<int>(i))) return false;
    }
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    return true;
  }

  bool IsOpen() const override { return hwnd_ != nullptr; }

  void SetControlEnabled(int controlIndex, bool enabled) override {
    // Drawn at once: a command may keep the message loop from running for a while afterwards.
    if (HWND control = Control(controlIndex)) {
      EnableWindow(control, enabled ? TRUE : FALSE);
      UpdateWindow(control);
    }
  }

  void SetControlText(int controlIndex, const std::u16string& text) override {
    if (HWND control = Control(controlIndex)) {
      SetWindowTextW(control, Wide(text));
      UpdateWindow(control);
    }
  }

  std::u16string ControlText(int controlIndex) const override {
    HWND control = Control(controlIndex);
    if (control == nullptr) return {};
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    const int n = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
  }

 private:
  static bool RegisterClassOnce() {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &Win32Window::Procedure;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
      wc.hIconSm = wc.hIcon;
      wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = kWindowClass;
      return RegisterClassExW(&wc) != 0;
    }();
    return registered;
  }

  bool AddControl(const ControlLayout& c, int index) {
    const wchar_t* cls = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (c.kind) {
      case ControlKind::PushButton: style |= WS_TABSTOP | BS_PUSHBUTTON; break;
      case ControlKind::Label: cls = L"STATIC"; style |= SS_LEFT; break;
      case ControlKind::EditBox:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    }
    HWND control = CreateWindowExW(exStyle, cls, Wide(c.text), style, c.left, c.top, c.width, c.height, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont()), FALSE);
    return true;
  }

  HWND Control(int index) const {
    return hwnd_ == nullptr ? nullptr : GetDlgItem(hwnd_, kFirstControlId + index);
  }

  // Dispatches only: each message that the window handles has one named helper.
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr) {
      switch (message) {
        case WM_COMMAND:
          if (HIWORD(wParam) == BN_CLICKED) return self->OnButtonClicked(LOWORD(wParam) - kFirstControlId);
          break;
        case WM_DESTROY:
          return self->OnDestroy();
        default:
          break;
      }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  LRESULT OnButtonClicked(int index) {
    if (onClick_) onClick_(index);
    return 0;
  }

  LRESULT OnDestroy() {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    PostQuitMessage(0);
    return 0;
  }

  HWND hwnd_ = nullptr;
  ClickHandler onClick_;
};

}  // namespace

std::unique_ptr<TopLevelWindow> TopLevelWindow::Create(const WindowLayout& layout, ClickHandler onClick) {
  static const bool commonControls = [] {
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)commonControls;
  windowThread = GetCurrentThreadId();
  auto window = std::make_unique<Win32Window>(std::move(onClick));
  if (!window->Build(layout)) return nullptr;
  return window;
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

namespace {

// Delivers what waits for this thread; false when that was the request to end, which is left for
// the message loop further out.
bool DeliverPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

using UniqueEvent = UniqueHandle<HANDLE, &CloseHandle>;

class EventSignal final : public WorkerSignal {
 public:
  EventSignal() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  void Raise() override { SetEvent(event_.Get()); }
  bool WaitRaised(int timeoutMs) override {
    return WaitForSingleObject(event_.Get(), static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  }
  [[nodiscard]] HANDLE Event() const { return event_.Get(); }

 private:
  UniqueEvent event_;
};

}  // namespace

void ProcessPendingMessages() {
  if (windowThread != 0 && GetCurrentThreadId() != windowThread) return;
  (void)DeliverPending();
}

std::unique_ptr<WorkerSignal> WorkerSignal::Create() { return std::make_unique<EventSignal>(); }

WaitEnd DispatchMessagesUntil(WorkerSignal& signal, int timeoutMs) {
  HANDLE event = static_cast<EventSignal&>(signal).Event();
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    if (!DeliverPending()) return WaitEnd::kQuit;
    if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return WaitEnd::kRaised;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return WaitEnd::kTimedOut;
    MsgWaitForMultipleObjectsEx(1, &event, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption, BoxIcon icon) {
  UINT type = MB_OK | MB_TASKMODAL;
  if (icon == BoxIcon::Error) type |= MB_ICONERROR;
  MessageBoxW(nullptr, Wide(text), Wide(caption), type);
}

void ShellOpen(const std::u16string& target) {
  ShellExecuteW(nullptr, L"open", Wide(target), nullptr, nullptr, SW_SHOWNORMAL);
}

void EndProcess(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace brisel::platform
