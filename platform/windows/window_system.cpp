// The window system on Win32: W functions only, so text shows the same under any system locale.
#include "platform/window_system.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/ownership.h"
#include "platform/windows/resource_ids.h"
#include "platform/windows/system_functions.h"

namespace brisel::platform {

namespace {

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

constexpr int kFirstControlId = 1000;

// The thread that made the window; 0 before there is one.
std::atomic<DWORD> windowThread = 0;
// A message-only window of the window's thread that shows the fatal errors of other threads.
std::atomic<HWND> fatalErrorWindow = nullptr;
constexpr wchar_t kFatalErrorWindowClass[] = L"BriselFatalError";
constexpr UINT kFatalErrorMessage = WM_APP + 1;
void MakeFatalErrorWindow();
// The window whose controls Tab, Enter and Esc serve, in both message loops; null when none.
HWND dialogWindow = nullptr;
constexpr wchar_t kWindowClass[] = L"BriselMainWindow";

// The layout is given at the reference DPI: 100 % display scale.
constexpr UINT kReferenceDpi = 96;

// The per-DPI functions of newer Windows (10 version 1607 on), bound by name at first use so that
// the program still starts on Windows 7 and imports nothing beyond what it always did. A missing
// one is null, and the callers fall back to the system-wide DPI.

struct DpiFunctions {
  UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, void*, UINT, UINT) = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  BOOL(WINAPI* setProcessDpiAwarenessContext)(DPI_AWARENESS_CONTEXT) = nullptr;
  BOOL(WINAPI* setProcessDpiAware)() = nullptr;
};

const DpiFunctions& Dpi() {
  static const DpiFunctions functions = [] {
    DpiFunctions f;
    // user32 is loaded for the life of every windowed process.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return f;
    BindSystemFunction(user32, "GetDpiForWindow", f.getDpiForWindow);
    BindSystemFunction(user32, "SystemParametersInfoForDpi", f.systemParametersInfoForDpi);
    BindSystemFunction(user32, "AdjustWindowRectExForDpi", f.adjustWindowRectExForDpi);
    BindSystemFunction(user32, "SetProcessDpiAwarenessContext", f.setProcessDpiAwarenessContext);
    BindSystemFunction(user32, "SetProcessDPIAware", f.setProcessDpiAware);
    return f;
  }();
  return functions;
}

// The manifest declares the awareness; this declares it again for a process started without
// that manifest (the test programs), so that it too gets real pixels instead of stretched ones.
// Refused, harmlessly, when the manifest or an earlier window has already settled it.
void DeclareDpiAwareness() {
  static const bool once = [] {
    const DpiFunctions& f = Dpi();
    if (f.setProcessDpiAwarenessContext != nullptr) {
      // Systems that do not know v2 (Windows 10 1607, Wine 8) refuse it as an invalid parameter.
      if (!f.setProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) &&
          GetLastError() != ERROR_ACCESS_DENIED) {
        f.setProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
      }
    } else if (f.setProcessDpiAware != nullptr) {
      f.setProcessDpiAware();
    }
    return true;
  }();
  (void)once;
}

// The DPI of the screen as a whole: what every window has on systems without per-monitor DPI.
UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kReferenceDpi;
}

UINT WindowDpi(HWND hwnd) {
  if (Dpi().getDpiForWindow != nullptr) {
    if (const UINT dpi = Dpi().getDpiForWindow(hwnd); dpi != 0) return dpi;
  }
  return SystemDpi();
}

// The frame and caption around a client area at `dpi`: `rect` grows from the client area to the
// outer frame.
void AddNonClientArea(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  if (Dpi().adjustWindowRectExForDpi != nullptr && Dpi().adjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi)) {
    return;
  }
  // Without the per-DPI function (before Windows 10) the frame is known only at the system DPI,
  // which is every window's DPI there. Scaled to the reference DPI it is an estimate, a few pixels
  // off at most, since borders do not grow with the scale as captions do; at the system DPI it is
  // exact.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const UINT systemDpi = SystemDpi();
  auto toDpi = [&](LONG length) { return MulDiv(length, static_cast<int>(dpi), static_cast<int>(systemDpi)); };
  rect.left += toDpi(frame.left);
  rect.top += toDpi(frame.top);
  rect.right += toDpi(frame.right);
  rect.bottom += toDpi(frame.bottom);
}

// The system's message font for `dpi`; the stock dialog font when there is none.
HFONT CreateMessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (Dpi().systemParametersInfoForDpi != nullptr &&
      Dpi().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // These metrics are at the system DPI.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  return nullptr;
}

using UniqueFont = UniqueHandle<HFONT, &DeleteObject>;

class Win32Window final : public TopLevelWindow {
 public:
  explicit Win32Window(Handlers handlers) : handlers_(std::move(handlers)) {}
  ~Win32Window() override {
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      if (dialogWindow == hwnd_) dialogWindow = nullptr;
      DestroyWindow(hwnd_);
    }
  }

  bool Build(const WindowLayout& layout) {
    if (!RegisterClassOnce()) return false;
    // Made hidden at the layout's own size, then sized for its DPI (known only once it exists) and
    // shown.
    hwnd_ = CreateWindowExW(kExStyle, kWindowClass, Wide(layout.title), kStyle, layout.left, layout.top,
                            layout.width, layout.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (hwnd_ == nullptr) return false;
    // The layout's size is the outer frame at the reference DPI; what scales is the client area.
    RECT frame{0, 0, 0, 0};
    AddNonClientArea(frame, kStyle, kExStyle, kReferenceDpi);
    const int clientWidth = layout.width - (frame.right - frame.left);
    const int clientHeight = layout.height - (frame.bottom - frame.top);
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    controls_ = layout.controls;
    defaultButton_ = layout.defaultButton;
    // Tab walks the controls in the order in which they were made: those of the tab order first.
    std::vector<int> order = layout.tabOrder;
    for (int i = 0; i < static_cast<int>(controls_.size()); ++i) {
      if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    }
    for (int index : order) {
      const bool tabStop = std::find(layout.tabOrder.begin(), layout.tabOrder.end(), index) != layout.tabOrder.end();
      if (!AddControl(controls_[static_cast<std::size_t>(index)], index, tabStop)) return false;
    }
    dpi_ = WindowDpi(hwnd_);
    SizeFrame();
    LayOutControls();
    dialogWindow = hwnd_;
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    if (!layout.tabOrder.empty()) FocusControl(layout.tabOrder.front());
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

  void SetTitle(const std::u16string& title) override {
    if (hwnd_ != nullptr) SetWindowTextW(hwnd_, Wide(title));
  }

  void FocusControl(int controlIndex) override {
    if (HWND control = Control(controlIndex)) {
      SetFocus(control);
      if (controls_[static_cast<std::size_t>(controlIndex)].kind == ControlKind::kEditBox) {
        SendMessageW(control, EM_SETSEL, 0, -1);
      }
    }
  }

  TextExtent MeasureText(int controlIndex, const std::u16string& text) const override {
    HWND control = Control(controlIndex);
    if (control == nullptr) return {0, 0};
    HDC dc = GetDC(control);
    if (dc == nullptr) return {0, 0};
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, Wide(text), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const double perUnit = static_cast<double>(dpi_) / kReferenceDpi;
    return {extent.cx / perUnit, extent.cy / perUnit};
  }

  void SetTextScale(double scale) override {
    if (hwnd_ == nullptr || scale == textScale_) return;
    textScale_ = scale;
    SizeFrame();
    LayOutControls();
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
      wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(BRISEL_ICON_ID));
      wc.hIconSm = wc.hIcon;
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = kWindowClass;
      return RegisterClassExW(&wc) != 0;
    }();
    return registered;
  }

  // Placed and given its font by LayOutControls.
  bool AddControl(const ControlLayout& c, int index, bool tabStop) {
    const wchar_t* cls = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | (tabStop ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    switch (c.kind) {
      case ControlKind::kPushButton: style |= index == defaultButton_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; break;
      // A single line centred on its height, as the edit box beside it centres its line.
      case ControlKind::kLabel: cls = L"STATIC"; style |= SS_LEFT | SS_CENTERIMAGE; break;
      case ControlKind::kEditBox:
        cls = L"EDIT";
        style |= ES_LEFT | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    }
    HWND control = CreateWindowExW(exStyle, cls, Wide(c.text), style, 0, 0, 0, 0, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control != nullptr && c.kind == ControlKind::kPushButton) {
      SetWindowSubclass(control, &Win32Window::ButtonProcedure, 0, 0);
    }
    if (control != nullptr && c.kind == ControlKind::kEditBox && handlers_.onPaste) {
      SetWindowSubclass(control, &Win32Window::EditProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    return control != nullptr;
  }

  // A paste inserts what the window's paste handler makes of the clipboard's text: a single-line
  // edit box of its own would keep the first line alone.
  static LRESULT CALLBACK EditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR window) {
    if (message == WM_PASTE) {
      if ((GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) == 0) {
        const std::u16string pasted = reinterpret_cast<Win32Window*>(window)->handlers_.onPaste(ClipboardText(hwnd));
        SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(pasted)));
      }
      return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &Win32Window::EditProcedure, 0);
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }

  // The clipboard's Unicode text; empty when it holds none or cannot be opened.
  static std::u16string ClipboardText(HWND owner) {
    std::u16string text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
        // Up to its terminator, and never past the memory block.
        const std::size_t most = GlobalSize(data) / sizeof(char16_t);
        std::size_t n = 0;
        while (n < most && chars[n] != u'\0') ++n;
        text.assign(chars, n);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }

  // A double-click is one press: its second click does not press the button again.
  static LRESULT CALLBACK ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_LBUTTONDBLCLK) return 0;
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &Win32Window::ButtonProcedure, 0);
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }

  // A length of the layout at the window's DPI and text scale.
  int Scaled(int length) const { return static_cast<int>(std::lround(length * textScale_ * dpi_ / kReferenceDpi)); }

  // The outer frame around the layout's client area at the window's DPI and text scale.
  void SizeFrame() {
    RECT outer{0, 0, Scaled(clientWidth_), Scaled(clientHeight_)};
    AddNonClientArea(outer, kStyle, kExStyle, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Each control at its layout rectangle scaled to the window's DPI and text scale, in the message
  // font of that DPI.
  void LayOutControls() {
    UniqueFont font(CreateMessageFont(dpi_));
    const auto shown = font ? font.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      HWND control = Control(static_cast<int>(i));
      const ControlLayout& c = controls_[i];
      SetWindowPos(control, nullptr, Scaled(c.left), Scaled(c.top), Scaled(c.width), Scaled(c.height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(shown), TRUE);
    }
    // The font the controls had until now is deleted only here, once none of them uses it.
    font_ = std::move(font);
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
          if (LOWORD(wParam) == IDCANCEL) return self->OnEscape();
          if (HIWORD(wParam) == BN_CLICKED) return self->OnButtonClicked(LOWORD(wParam) - kFirstControlId);
          break;
        case DM_GETDEFID:
          return self->OnGetDefaultId();
        case WM_ACTIVATE:
          self->OnActivate(LOWORD(wParam));
          break;
        case WM_SETFOCUS:
          return self->OnSetFocus();
        case WM_DPICHANGED:
          return self->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        case WM_DESTROY:
          return self->OnDestroy();
        default:
          break;
      }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  LRESULT OnButtonClicked(int index) {
    if (index >= 0 && index < static_cast<int>(controls_.size()) && handlers_.onClick) handlers_.onClick(index);
    return 0;
  }

  // The control that had the focus when the window was left gets it back on return.
  void OnActivate(WORD state) {
    if (state != WA_INACTIVE) return;
    HWND focus = GetFocus();
    if (focus != nullptr && GetParent(focus) == hwnd_) lastFocus_ = focus;
  }

  LRESULT OnSetFocus() {
    if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) SetFocus(lastFocus_);
    return 0;
  }

  // Esc, as the dialog navigation reports it.
  LRESULT OnEscape() {
    if (handlers_.onEscape) handlers_.onEscape();
    return 0;
  }

  // The button that Enter presses: the focused push button, or else the window's default button.
  LRESULT OnGetDefaultId() const {
    HWND focus = GetFocus();
    int index = defaultButton_;
    if (focus != nullptr && GetParent(focus) == hwnd_) {
      const int focused = GetDlgCtrlID(focus) - kFirstControlId;
      if (focused >= 0 && focused < static_cast<int>(controls_.size()) &&
          controls_[static_cast<std::size_t>(focused)].kind == ControlKind::kPushButton) {
        index = focused;
      }
    }
    if (index < 0) return 0;
    return MAKELRESULT(kFirstControlId + index, DC_HASDEFID);
  }

  // Moved to a display of another scale, or the scale changed: the system suggests the frame.
  LRESULT OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutControls();
    return 0;
  }

  LRESULT OnDestroy() {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    if (dialogWindow == hwnd_) dialogWindow = nullptr;
    hwnd_ = nullptr;
    PostQuitMessage(0);
    return 0;
  }

  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  static constexpr DWORD kExStyle = 0;

  HWND hwnd_ = nullptr;
  Handlers handlers_;
  // The layout at the reference DPI, and the DPI and text scale that the window is laid out for now.
  std::vector<ControlLayout> controls_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int defaultButton_ = -1;
  UINT dpi_ = kReferenceDpi;
  double textScale_ = 1.0;
  HWND lastFocus_ = nullptr;
  UniqueFont font_;  // the controls' font; deleted after the window and its controls
};

}  // namespace

std::unique_ptr<TopLevelWindow> TopLevelWindow::Create(const WindowLayout& layout, Handlers handlers) {
  static const bool commonControls = [] {
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)commonControls;
  DeclareDpiAwareness();
  if (windowThread == 0) MakeFatalErrorWindow();
  windowThread = GetCurrentThreadId();
  auto window = std::make_unique<Win32Window>(std::move(handlers));
  if (!window->Build(layout)) return nullptr;
  return window;
}

namespace {

// One message to its window, through the window's dialog navigation (Tab, Enter, Esc) first.
void Deliver(MSG& msg) {
  if (dialogWindow != nullptr && IsDialogMessageW(dialogWindow, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Deliver(msg);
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
    Deliver(msg);
  }
  return true;
}

}  // namespace

using UniqueEvent = UniqueHandle<HANDLE, &CloseHandle>;

// A manual-reset event.
struct WorkerSignal {
  UniqueEvent event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

WorkerSignal* CreateWorkerSignal() { return new WorkerSignal; }
void DestroyWorkerSignal(WorkerSignal* signal) { delete signal; }
void RaiseWorkerSignal(WorkerSignal* signal) { SetEvent(signal->event.Get()); }
bool WaitForWorkerSignal(WorkerSignal* signal, int timeoutMs) {
  return WaitForSingleObject(signal->event.Get(), static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

void ProcessPendingMessages() {
  if (windowThread != 0 && GetCurrentThreadId() != windowThread) return;
  (void)DeliverPending();
}

WaitEnd DispatchMessagesUntil(WorkerSignal* signal, int timeoutMs, WorkerSignal* stop) {
  const HANDLE events[] = {signal->event.Get(), stop != nullptr ? stop->event.Get() : nullptr};
  const DWORD count = stop != nullptr ? 2 : 1;
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    if (!DeliverPending()) return WaitEnd::kQuit;
    if (stop != nullptr && WaitForSingleObject(events[1], 0) == WAIT_OBJECT_0) return WaitEnd::kStopped;
    if (WaitForSingleObject(events[0], 0) == WAIT_OBJECT_0) return WaitEnd::kRaised;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return WaitEnd::kTimedOut;
    MsgWaitForMultipleObjectsEx(count, events, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption, BoxIcon icon) {
  DeclareDpiAwareness();
  UINT type = MB_OK | MB_TASKMODAL;
  if (icon == BoxIcon::kError) type |= MB_ICONERROR;
  MessageBoxW(nullptr, Wide(text), Wide(caption), type);
}

bool ShellOpen(const std::u16string& target) {
  // Greater than 32 on success; an error code otherwise.
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Wide(target), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

void EndProcess(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

namespace {

// A fatal error of another thread, handed to the window's thread.
struct FatalError {
  const std::u16string& text;
  const std::u16string& caption;
  int exitCode;
};

[[noreturn]] void ShowFatalErrorAndEnd(const FatalError& error) {
  ShowMessageBox(error.text, error.caption, BoxIcon::kError);
  EndProcess(error.exitCode);
}

LRESULT CALLBACK FatalErrorProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFatalErrorMessage) ShowFatalErrorAndEnd(*reinterpret_cast<const FatalError*>(lParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MakeFatalErrorWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &FatalErrorProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kFatalErrorWindowClass;
  if (RegisterClassExW(&wc) == 0) return;
  fatalErrorWindow = CreateWindowExW(0, kFatalErrorWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

void EndWithFatalError(const std::u16string& text, const std::u16string& caption, int exitCode) {
  const FatalError error{text, caption, exitCode};
  const HWND target = fatalErrorWindow.load();
  if (windowThread != 0 && GetCurrentThreadId() != windowThread && target != nullptr) {
    // A sent message reaches the window's thread in any loop that it runs, a box's included; this
    // thread waits there until the process ends.
    SendMessageW(target, kFatalErrorMessage, 0, reinterpret_cast<LPARAM>(&error));
    for (;;) Sleep(INFINITE);
  }
  ShowFatalErrorAndEnd(error);
}

}  // namespace brisel::platform
