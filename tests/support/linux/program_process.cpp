// The program run as a process of its own, its window found and closed through Xlib.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/window_probe.h"

extern char** environ;

namespace brisel::testing {

namespace {

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string WindowName(Display* display, Window window) {
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    name.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return name;
}

class XProcess final : public ProgramProcess {
 public:
  explicit XProcess(pid_t pid) : pid_(pid), display_(XOpenDisplay(nullptr)) {}
  ~XProcess() override {
    if (!exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  bool WaitForWindow(const std::u16string& title) override {
    if (display_ == nullptr) return false;
    const std::string wanted = Utf8(title);
    for (int attempt = 0; attempt < 300 && window_ == 0; ++attempt) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
      for (unsigned int i = 0; i < count; ++i) {
        if (WindowName(display_, children[i]) == wanted) window_ = children[i];
      }
      if (children != nullptr) XFree(children);
      if (window_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return window_ != 0;
  }

  void CloseWindow() override {
    // What a window manager sends when the user clicks the caption's close button.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XFlush(display_);
  }

  std::optional<int> WaitForExit() override {
    for (int attempt = 0; attempt < 600; ++attempt) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_;
  Display* display_;
  Window window_ = 0;
  bool exited_ = false;
};

}  // namespace

std::unique_ptr<ProgramProcess> ProgramProcess::Launch(const std::string& executable) {
  setenv("QT_QPA_PLATFORM", "xcb", 1);  // a real X window that another process can find
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
  if (posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, environ) != 0) return nullptr;
  return std::make_unique<XProcess>(pid);
}

}  // namespace brisel::testing
