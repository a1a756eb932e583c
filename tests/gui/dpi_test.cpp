// The real main window at a display scale: the scale that this Wine prefix is set to (BRISEL_DPI,
// set by dpi_scale.sh), then every scale of the table again as the system announces a change of
// DPI (WM_DPICHANGED). At each one the client area, each control's rectangle and its font are the
// 96-DPI layout scaled by DPI / 96, and each control's texts fit it when measured in its own font.
// Lengths are scaled as Windows' MulDiv rounds: to the nearest pixel, halves away from zero.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "values/window_services.h"

namespace brisel {
namespace {

const wchar_t kTitle[] = L"Brisel\u3002 \u6587\u5e93\u4e0b\u8f7d\u52a9\u624b";
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

// The display scales the window is checked at: 100 %, 125 %, 150 % and 200 %.
constexpr UINT kScales[] = {96, 120, 144, 192};

struct Box {
  int left, top, width, height;
  friend bool operator==(const Box&, const Box&) = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}

// The window as app/main_window.cpp lays it out at 96 DPI: the outer frame on the screen, and the
// controls relative to the client area, each with every text it shows.
constexpr Box kFrameAt96{50, 50, 404, 174};

// Where a control's text must fit, measured in the control's font.
enum class Room {
  kInsideEdge,  // a button's: inside its 3-D edge, 2 pixels at 96 DPI, on every side
  kWhole,       // a label's: the whole label
  kLineHeight,  // an edit box's: it scrolls its text sideways, so a line's height in its client area
};

struct ControlAt96 {
  const wchar_t* what;
  Box box;
  std::vector<std::wstring> texts;
  Room room;
};

const std::vector<ControlAt96>& Controls96() {
  static const std::vector<ControlAt96> controls = {
      {L"按钮2", {55, 80, 80, 32}, {L"\u4e0b\u8f7d", L"\u4e0b\u8f7d\u4e2d\u2026"}, Room::kInsideEdge},  // 下载, 下载中…
      {L"按钮1", {264, 80, 80, 32}, {L"\u6253\u5f00\u7f51\u9875\u7248"}, Room::kInsideEdge},          // 打开网页版
      {L"标签1", {16, 30, 80, 24}, {L"\u94fe\u63a5\u5730\u5740"}, Room::kWhole},                // 链接地址
      {L"编辑框1", {104, 32, 264, 20}, {L"https://wenku.baidu.com/view/abc123.html"}, Room::kLineHeight},
  };
  return controls;
}

int Scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), 96); }

Box Scaled(const Box& b, UINT dpi) {
  return {Scaled(b.left, dpi), Scaled(b.top, dpi), Scaled(b.width, dpi), Scaled(b.height, dpi)};
}

Box BoxOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The per-DPI functions, which Wine 8 has; the program binds them by name too.
template <class Fn>
Fn User32Function(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
const auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
const auto adjustWindowRectExForDpi =
    User32Function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
const auto systemParametersInfoForDpi =
    User32Function<BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");

// The window's outer frame for a client area of this size at this DPI.
RECT FrameFor(HWND window, int clientWidth, int clientHeight, UINT dpi) {
  RECT r{0, 0, clientWidth, clientHeight};
  adjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), dpi);
  return r;
}

LOGFONTW MessageFontAt(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  EXPECT_TRUE(systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi));
  return metrics.lfMessageFont;
}

std::vector<HWND> ControlsOf(HWND window) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
  }
  std::sort(controls.begin(), controls.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  return controls;
}

std::string Narrow(const std::wstring& s) {
  std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.pop_back();
  return out;
}

// The client area at 96 DPI: the layout's outer frame less the frame and caption at 96 DPI.
SIZE ClientAt96(HWND window) {
  const RECT frame = FrameFor(window, 0, 0, 96);
  return {kFrameAt96.width - (frame.right - frame.left), kFrameAt96.height - (frame.bottom - frame.top)};
}

// Each control at its 96-DPI rectangle scaled to `dpi`, in the message font of `dpi`, with room for
// each of its texts in that font.
void ExpectControlsLaidOutFor(HWND window, UINT dpi) {
  const std::vector<HWND> controls = ControlsOf(window);
  ASSERT_EQ(controls.size(), Controls96().size());
  const LOGFONTW messageFont = MessageFontAt(dpi);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlAt96& expected = Controls96()[i];
    SCOPED_TRACE(Narrow(expected.what));
    HWND control = controls[i];
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(BoxOf(r), Scaled(expected.box, dpi));

    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW shown{};
    ASSERT_NE(GetObjectW(font, sizeof shown, &shown), 0);
    EXPECT_EQ(shown.lfHeight, messageFont.lfHeight);
    EXPECT_EQ(std::wstring(shown.lfFaceName), std::wstring(messageFont.lfFaceName));

    RECT client{};
    GetClientRect(control, &client);
    const int edge = expected.room == Room::kInsideEdge ? Scaled(2, dpi) : 0;
    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, font);
    for (const std::wstring& text : expected.texts) {
      SCOPED_TRACE(Narrow(text));
      SIZE extent{};
      ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent));
      if (expected.room != Room::kLineHeight) {
        EXPECT_LE(extent.cx + 2 * edge, client.right);
      }
      EXPECT_LE(extent.cy + 2 * edge, client.bottom);
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
  }
}

class DisplayScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getDpiForWindow, nullptr);
    ASSERT_NE(adjustWindowRectExForDpi, nullptr);
    ASSERT_NE(systemParametersInfoForDpi, nullptr);
    const char* dpi = std::getenv("BRISEL_DPI");
    ASSERT_NE(dpi, nullptr) << "BRISEL_DPI: the DPI that the Wine prefix is set to (dpi_scale.sh sets it)";
    prefixDpi_ = static_cast<UINT>(std::atoi(dpi));
    window_ = std::make_unique<MainWindow>(ProductConfiguration());
    ProcessEvents();
    hwnd_ = FindWindowW(nullptr, kTitle);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    if (hwnd_ != nullptr && window_->IsOpen()) {
      SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  }

  UINT prefixDpi_ = 0;
  std::unique_ptr<MainWindow> window_;
  HWND hwnd_ = nullptr;
};

TEST_F(DisplayScaleTest, OpensLaidOutForTheDisplayScale) {
  // The process is DPI-aware and sees the scale of the prefix.
  ASSERT_EQ(getDpiForWindow(hwnd_), prefixDpi_);

  // The layout gives the outer frame at 96 DPI; the client area inside it is what scales.
  const SIZE clientAt96 = ClientAt96(hwnd_);
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, Scaled(clientAt96.cx, prefixDpi_));
  EXPECT_EQ(client.bottom, Scaled(clientAt96.cy, prefixDpi_));

  RECT frame{};
  GetWindowRect(hwnd_, &frame);
  const RECT expectedFrame = FrameFor(hwnd_, client.right, client.bottom, prefixDpi_);
  EXPECT_EQ(BoxOf(frame), (Box{kFrameAt96.left, kFrameAt96.top, expectedFrame.right - expectedFrame.left,
                               expectedFrame.bottom - expectedFrame.top}));
  // At 100 % the window is exactly what it always was.
  if (prefixDpi_ == 96) {
    EXPECT_EQ(BoxOf(frame), kFrameAt96);
  }

  ExpectControlsLaidOutFor(hwnd_, prefixDpi_);
}

TEST_F(DisplayScaleTest, TakesTheSuggestedFrameAndLaysItselfOutAgainWhenItsDpiChanges) {
  for (UINT dpi : kScales) {
    SCOPED_TRACE(dpi);
    // What the system suggests when the window moves to a display of that scale: the frame
    // around the scaled client area, somewhere else on the screen.
    const SIZE clientAt96 = ClientAt96(hwnd_);
    RECT suggested = FrameFor(hwnd_, Scaled(clientAt96.cx, dpi), Scaled(clientAt96.cy, dpi), dpi);
    OffsetRect(&suggested, 80 - suggested.left, 60 - suggested.top);
    SendMessageW(hwnd_, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ProcessEvents();
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    EXPECT_EQ(BoxOf(frame), BoxOf(suggested));
    ExpectControlsLaidOutFor(hwnd_, dpi);
  }
}

}  // namespace
}  // namespace brisel
