// The program run as a process of its own, its window found and closed through Xlib.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/linux/utf8.h"
#include "tests/support/bytes.h"
#include "tests/support/window_probe.h"

extern char** environ;

namespace brisel::testing {

namespace {

// Reads the window's _NET_WM_NAME as UTF-8 text, asking for at most 1024 32-bit units (4096
// bytes); a window without that property gives the empty string.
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
    // count is the number of items returned; for UTF-8 text stored in 8-bit format that is the
    // byte count, so a NUL inside the name does not cut it short.
    name.assign(reinterpret_cast<char*>(data), count);
  }
  // Xlib allocated the data, so it is freed whenever a pointer came back, whatever the call
  // returned.
  if (data != nullptr) XFree(data);
  return name;
}

// The agent's word for a text: its hex digits, "-" for the empty text.
std::string ToHex(const std::string& bytes) { return bytes.empty() ? "-" : HexDigits(bytes); }

// Reverses ToHex: "-" gives the empty text, otherwise each pair of digits becomes one byte; e.g.
// "4869" gives bytes 0x48 0x69, which is "Hi" in UTF-16. A lone trailing digit is dropped by the i
// + 1 bound.
std::u16string FromHexUtf8(const std::string& hex) {
  std::string bytes;
  if (hex != "-") {
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return platform::Utf8ToUtf16(bytes);
}

// The window is driven through the agent linked into the program's test build
// (tests/support/linux/program_agent.cpp), over a socket the program inherits.
class XProcess final : public ProgramProcess {
 public:
  // display_ is opened from the environment's DISPLAY and may be null; WaitForWindow then reports
  // false. The socket and the display are owned here and closed in the destructor.
  XProcess(pid_t pid, int agent) : pid_(pid), agent_(agent), display_(XOpenDisplay(nullptr)) {}
  // exited_ is set only by WaitForExit, so a process not yet reaped there is killed and waited
  // for, leaving no zombie behind.
  ~XProcess() override {
    if (!exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (agent_ >= 0) close(agent_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  void Type(int controlIndex, const std::u16string& text) override {
    // Each command is one text line of space-separated words; the text goes as hex, so spaces or
    // newlines inside it cannot split the line.
    Send("type " + std::to_string(controlIndex) + " " + ToHex(platform::Utf16ToUtf8(text)));
  }

  void Click(int controlIndex) override { Send("click " + std::to_string(controlIndex)); }

  void DoubleClick(int controlIndex) override { Send("dblclick " + std::to_string(controlIndex)); }

  void Press(Key key) override {
    switch (key) {
      case Key::kTab: Send("key tab"); break;
      case Key::kEnter: Send("key enter"); break;
      case Key::kEscape: Send("key escape"); break;
      case Key::kSpace: Send("key space"); break;
    }
  }

  void TypeKeys(const std::u16string& text) override { Send("chars " + ToHex(platform::Utf16ToUtf8(text))); }

  void Paste(int controlIndex, const std::u16string& text) override {
    Send("paste " + std::to_string(controlIndex) + " " + ToHex(platform::Utf16ToUtf8(text)));
  }

  std::u16string Title() override {
    // The answer is "title <hex>"; a missing second word, as when Ask timed out, gives the empty
    // title.
    const std::vector<std::string> words = Ask("title");
    return words.size() >= 2 ? FromHexUtf8(words[1]) : std::u16string();
  }

  FocusSeen Focus() override {
    // The answer is "focus <index> <0|1>", where the flag tells whether the whole text is
    // selected; with fewer than three words the default {-1, false} is returned.
    const std::vector<std::string> words = Ask("focus");
    if (words.size() < 3) return {};
    return {std::stoi(words[1]), words[2] == "1"};
  }

  std::vector<std::u16string> ControlTexts() override {
    std::vector<std::string> words = Ask("texts");
    std::vector<std::u16string> texts;
    // Words after the first are one hex text per control, in the agent's order.
    for (std::size_t i = 1; i < words.size(); ++i) texts.push_back(FromHexUtf8(words[i]));
    return texts;
  }

  std::vector<bool> ControlsEnabled() override {
    // No query is sent: this drains reports already waiting and returns the flags of the last
    // "state" report, or nothing once that report said the window is not open.
    Pump(0);
    if (!open_) return {};
    return enabled_;
  }

  std::optional<BoxSeen> WaitForMessageBox() override {
    // 1800 rounds of up to 50 ms give the 90 seconds the interface promises. box_ is set by a
    // "box" report and stays set until a "boxclosed" report.
    for (int attempt = 0; attempt < 1800 && !box_; ++attempt) Pump(50);
    return box_;
  }

  bool Answers() override {
    // Each ping carries a new number, so a late pong to an earlier ping cannot count; e.g. the
    // third call sends "ping 3" and waits up to a second for "pong 3".
    const std::string ping = std::to_string(++pings_);
    Send("ping " + ping);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (lastPong_ != ping && std::chrono::steady_clock::now() < end) Pump(20);
    return lastPong_ == ping;
  }

  int MessageBoxesSeen() override {
    // boxesSeen_ grows with every "box" report since launch, so a box shown and closed between two
    // calls still counts.
    Pump(0);
    return boxesSeen_;
  }

  void AnswerMessageBox() override {
    Send("answer");
    // Waits up to 10 s (200 × 50 ms) for the agent's "boxclosed" report.
    for (int attempt = 0; attempt < 200 && box_; ++attempt) Pump(50);
  }

  bool WaitForWindow(const std::u16string& title) override {
    if (display_ == nullptr) return false;
    const std::string wanted = platform::Utf16ToUtf8(title);
    // Only the root window's direct children are searched, by exact UTF-8 title, up to 300 passes
    // 50 ms apart (15 s). Once window_ is found it is kept, and later calls return at once.
    for (int attempt = 0; attempt < 300 && window_ == 0; ++attempt) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
      for (unsigned int i = 0; i < count; ++i) {
        // When several children match in one pass, the last one wins.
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
    // Needs window_ from a successful WaitForWindow.
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent with no event mask, so the event goes only to the client that created window_.
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XFlush(display_);
  }

  std::optional<int> WaitForExit() override {
    // 600 polls 50 ms apart bound the wait at 30 s.
    for (int attempt = 0; attempt < 600; ++attempt) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        // A death by signal is reported as 128 plus the signal number, as shells do; e.g. SIGKILL
        // (9) gives 137.
        return 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

 private:
  void Send(const std::string& line) {
    const std::string out = line + "\n";
    // MSG_NOSIGNAL keeps a closed socket from raising SIGPIPE in the test; a failed send is
    // ignored.
    if (agent_ >= 0) (void)!send(agent_, out.data(), out.size(), MSG_NOSIGNAL);
  }

  // Sends a query and waits (up to 10 seconds) for its answer, whose first word is the query's.
  std::vector<std::string> Ask(const std::string& query) {
    // Cleared first so an answer left from an earlier query is not taken for this one.
    answer_.clear();
    Send(query);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((answer_.empty() || answer_[0] != query) && std::chrono::steady_clock::now() < end) Pump(20);
    std::vector<std::string> words = answer_;
    answer_.clear();
    return words;
  }

  // Reads what the agent has reported, waiting at most this long for the first of it.
  void Pump(int milliseconds) {
    pollfd p{agent_, POLLIN, 0};
    while (agent_ >= 0 && poll(&p, 1, milliseconds) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = read(agent_, buffer, sizeof buffer);
      // Zero bytes means the program's end was closed; a failed read also stops the reading.
      if (n <= 0) break;
      pending_.append(buffer, static_cast<std::size_t>(n));
      milliseconds = 0;
    }
    // Only complete lines are parsed; a partial line stays in pending_ until a later Pump brings
    // the rest.
    for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      std::istringstream line(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      std::string word, a, b, c, d;
      line >> word >> a >> b >> c >> d;
      if (word == "state") {
        enabled_.clear();
        // One character per control; e.g. "state 101 1" gives {true, false, true} with the window
        // open.
        for (char flag : a) enabled_.push_back(flag == '1');
        open_ = b == "1";
      } else if (word == "box") {
        // The report's words are caption, text, any-icon flag and button text; errorIcon is always
        // false on this path.
        box_ = BoxSeen{FromHexUtf8(a), FromHexUtf8(b), false, c == "1", FromHexUtf8(d)};
        ++boxesSeen_;
      } else if (word == "boxclosed") {
        box_.reset();
      } else if (word == "pong") {
        lastPong_ = a;
      } else if (word == "focus" || word == "texts" || word == "title") {
        // Query answers are kept whole, first word included, so that Ask can match them to its
        // query.
        std::istringstream all(line.str());
        answer_.clear();
        for (std::string w; all >> w;) answer_.push_back(w);
      }
    }
  }

  pid_t pid_;
  int agent_;
  std::string pending_;
  std::vector<bool> enabled_;
  bool open_ = false;
  std::optional<BoxSeen> box_;
  int boxesSeen_ = 0;
  int pings_ = 0;
  std::string lastPong_;
  std::vector<std::string> answer_;
  Display* display_;
  Window window_ = 0;
  bool exited_ = false;
};

}  // namespace

std::unique_ptr<ProgramProcess> ProgramProcess::Launch(const std::string& executable) {
  // The environment is changed in this process so the child inherits it through environ.
  setenv("QT_QPA_PLATFORM", "xcb", 1);  // a real X window that another process can find
  // The agent's end of the socket is the program's descriptor kAgentFd, the test's end stays here.
  constexpr int kAgentFd = 100;
  int ends[2] = {-1, -1};
  // SOCK_CLOEXEC keeps both ends out of the child; only the dup2 below passes one on, because the
  // descriptor it makes at kAgentFd has no close-on-exec flag.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  setenv("BRISEL_AGENT_FD", std::to_string(kAgentFd).c_str(), 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kAgentFd);
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
  const int spawned = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Removed again right after spawning, so later children of the test do not see it.
  unsetenv("BRISEL_AGENT_FD");
  // The test keeps only ends[0], so reads there see end of file once the program's end closes.
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return nullptr;
  }
  return std::make_unique<XProcess>(pid, ends[0]);
}

}  // namespace brisel::testing
