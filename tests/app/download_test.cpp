// The download command end to end: the program's test build started as a process of its own,
// its window driven from outside as a user does, against the scripted service of
// download_server.py that records each request and answers as the case says. What the browser
// is asked to open is seen by the stand-in xdg-open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "tests/support/bytes.h"
#include "tests/support/http_service.h"
#include "tests/support/open_log.h"
#include "tests/support/window_probe.h"
#include "tests/support/wine_differences.h"

namespace brisel {
namespace {

using testing::BoxSeen;
using testing::FocusSeen;
using testing::Key;
using testing::ProgramProcess;
using testing::WineDiffers;
using testing::WineDifference;

const std::u16string kTitle = u"Brisel。 文库下载助手";
const std::u16string kCaption = u"信息：";
const std::u16string kFailed = u"下载失败";
// The causes that a failure's box gives on its second line.
const std::u16string kNoConnection = u"无法连接到下载服务。";
const std::u16string kNoTimelyAnswer = u"下载服务没有及时回答。";
const std::u16string kUnreadable = u"下载服务的回答无法读取。";
const std::u16string kAddressRefused = u"下载服务给出的下载地址无法打开。";
const std::u16string kUntrusted = u"下载服务的证书不可信。";
const std::u16string kNoReason = u"下载服务没有说明原因。";
// A failure's box: "下载失败" and its cause on the next line.
std::u16string Failed(const std::u16string& cause) {
  std::u16string text = kFailed;
  text += u'\n';
  return text.append(cause);
}
bool IsFailure(const std::u16string& text) {
  for (const std::u16string& cause : {kNoConnection, kNoTimelyAnswer, kUnreadable, kAddressRefused, kUntrusted,
                                      kNoReason}) {
    if (text == Failed(cause)) return true;
  }
  return text.starts_with(Failed(u"下载服务的回答无法读取（HTTP "));
}
constexpr int kDownload = MainWindow::k按钮2;
constexpr int kOpenSite = MainWindow::k按钮1;
constexpr int kLink = MainWindow::k编辑框1;

// u8 literals stay UTF-8 whatever the narrow literals are compiled to.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

bool WaitUntil(const std::function<bool()>& condition, int seconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// One answer of the scripted service (an entry of download_server.py's table).
struct Reply {
  // body: the bytes sent; more: further members of the entry, such as "\"reset_after\": 20".
  Reply(std::string body = "", std::string status = "200 OK", std::string more = "")  // NOLINT
      : body(std::move(body)), status(std::move(status)), more(std::move(more)) {}

  std::string body;
  std::string status;
  std::string more;
  bool hold = false;

  std::string Entry() const {
    std::string entry = "{\"status\": \"" + status +
                        "\", \"headers\": [[\"Content-Type\", \"application/json;charset=UTF-8\"]]";
    if (!body.empty()) entry += ", \"body_hex\": \"" + HexDigits(body) + "\"";
    if (hold) entry += ", \"hold\": true";
    if (!more.empty()) entry += ", " + more;
    return entry + "}";
  }
};

// The service's steering directory (download_server.py).
class Service {
 public:
  static std::string Script() {
    const char* dir = std::getenv("BRISEL_SERVICE_SCRIPT");
    return dir != nullptr ? dir : "";
  }
  static std::string File(const char* name) { return Script() + (Script().find('\\') != std::string::npos ? "\\" : "/") + name; }

  static void Answer(const Reply& reply) { Table("{\"/downLoad\": " + reply.Entry() + "}"); }
  static void Table(const std::string& table) {
    std::ofstream(File("table.json"), std::ios::binary | std::ios::trunc) << table;
  }
  static void Hold() { std::remove(File("release").c_str()); }
  static void Release() { std::ofstream(File("release")) << "go"; }
  static bool Exists(const char* name) { return std::ifstream(File(name)).good(); }
  static bool StopListening() {
    std::ofstream(File("closed")) << "closed";
    return WaitUntil([] { return Exists("closed.done"); });
  }
  static bool Listen() {
    std::remove(File("closed").c_str());
    return WaitUntil([] { return !Exists("closed.done"); });
  }
  // The port listens, but connections wait in its backlog unaccepted.
  static void Deaf(bool deaf) {
    if (deaf) {
      std::ofstream(File("deaf")) << "deaf";
    } else {
      std::remove(File("deaf").c_str());
    }
  }
};

// The test build's own deadline for a download (the product's is 60 seconds).
constexpr auto kDeadline = std::chrono::seconds(BRISEL_TEST_DOWNLOAD_DEADLINE_SECONDS);
// Far more than a download past its deadline needs to end: the check is that it ends at all.
constexpr auto kDeadlineMargin = std::chrono::seconds(25);

// The service's replies: UTF-8 JSON in the service's format.
std::string Success(const std::string& data) {
  return R"({"meta":{"success":true,"message":"ok"},"data":)" + data + "}";
}
std::string Refusal(const std::string& message) {
  return R"({"meta":{"success":false,"message":)" + message + R"(},"data":null})";
}

// The body of a recorded request.
std::string BodyOf(const std::string& request) {
  const std::size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// A box's text for a failure message, in UTF-8 within brackets.
std::string Quoted(const std::u16string& text) {
  std::string out = "[";
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out + "]";
}

// How a run that a row of a table of replies starts ends.
enum Kind {
  kFailedBox,   // "下载失败" and a cause
  kMessageBox,  // the row's message
  kOpens,       // the browser opens the row's address
};

struct Row {
  std::string what;
  Reply reply;
  Kind kind;
  std::u16string message = u"";  // kMessageBox
  std::string address = "";      // kOpens
  std::string table = "";        // the whole table instead of one reply, when set
  // How the run ends under Wine's WinHTTP instead, and the difference that makes it.
  std::optional<std::pair<WineDifference, Kind>> wine = std::nullopt;
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Service::Script().empty()) << "the suite runs beside tests/app/download_server.py";
    Service::Deaf(false);
    ASSERT_TRUE(Service::Listen());
    Service::Release();
    testing::ResetOpenLog();
    Start();
  }

  void TearDown() override {
    Service::Deaf(false);
    Service::Release();
    if (program_ != nullptr && !exited_) {
      program_->CloseWindow();
      const std::optional<int> code = program_->WaitForExit();
      EXPECT_EQ(code, std::optional<int>(0)) << "the program did not end cleanly";
    }
  }

  void Start() {
    exited_ = false;
    program_ = ProgramProcess::Launch(BRISEL_TEST_PROGRAM_PATH);
    ASSERT_NE(program_, nullptr);
    ASSERT_TRUE(program_->WaitForWindow(kTitle));
    ASSERT_TRUE(WaitUntil([&] { return DownloadEnabled(); })) << "the download button is not enabled at start";
    requestsSeen_ = testing::ReceivedRequests().size();
  }

  std::optional<int> CloseAndWait() {
    program_->CloseWindow();
    exited_ = true;
    return program_->WaitForExit();
  }

  bool DownloadEnabled() {
    const std::vector<bool> enabled = program_->ControlsEnabled();
    return enabled.size() == 4 && enabled[kDownload];
  }

  // The user pastes the link and clicks 下载.
  void Download(const std::u16string& link) {
    program_->Type(kLink, link);
    program_->Click(kDownload);
  }

  // The next request the service received (waits for it); empty when none came.
  std::string NextRequest() {
    std::vector<std::string> requests;
    WaitUntil([&] {
      requests = testing::ReceivedRequests();
      return requests.size() > requestsSeen_;
    });
    if (requests.size() <= requestsSeen_) return {};
    return requests[requestsSeen_++];
  }

  // The box the run ends in: read, answered with OK, and 按钮2 enabled again after it. While it
  // shows, 按钮2 reads "下载" again but stays disabled; after it, the link box has the focus with
  // its text selected.
  std::optional<BoxSeen> BoxAnswered() {
    std::optional<BoxSeen> box = program_->WaitForMessageBox();
    if (!box) return box;
    EXPECT_FALSE(program_->ControlsEnabled().empty() || program_->ControlsEnabled()[kDownload])
        << "the download button is enabled while the box shows";
    const std::vector<std::u16string> texts = program_->ControlTexts();
    EXPECT_TRUE(texts.size() == 4 && texts[kDownload] == u"下载") << "the download button does not read its caption while the box shows";
    program_->AnswerMessageBox();
    EXPECT_TRUE(WaitUntil([&] { return DownloadEnabled(); })) << "the download button stays disabled after the box";
    ExpectReadyForTheNextLink();
    return box;
  }

  // The focus back in the link box, its text selected so that the next paste replaces it.
  void ExpectReadyForTheNextLink() {
    const FocusSeen focus = program_->Focus();
    EXPECT_EQ(focus.control, kLink) << "the focus is not in the link box";
    EXPECT_TRUE(focus.wholeTextSelected) << "the link box's text is not selected";
  }

  // Runs the rows one after another in this program, each one download of a link: each must end
  // as its kind says, with 按钮2 enabled again for the next; at the end nothing but the rows'
  // addresses has been opened.
  void RunRows(std::span<const Row> rows) {
    std::vector<std::string> expectedOpened;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      if (row.table.empty()) {
        Service::Answer(row.reply);
      } else {
        Service::Table(row.table);
      }
      Download(u"https://wenku.baidu.com/view/abc.html");
      const Kind kind = row.wine && WineDiffers(row.wine->first) ? row.wine->second : row.kind;
      if (kind == kOpens) {
        expectedOpened.push_back(row.address);
        const std::vector<std::string> opened = testing::WaitForOpenedAddresses(expectedOpened.size());
        if (opened.size() < expectedOpened.size()) {
          const std::optional<BoxSeen> box = BoxAnswered();
          std::string lines;
          for (const std::string& request : testing::ReceivedRequests()) lines += "\n  " + request.substr(0, request.find("\r\n\r\n"));
          ADD_FAILURE() << "nothing opened; " << (box ? "a box shows " + Quoted(box->text) : "no box either")
                        << "; the service received:" << lines.substr(lines.size() > 1500 ? lines.size() - 1500 : 0);
          expectedOpened.pop_back();
          continue;
        }
        EXPECT_EQ(opened.back(), row.address);
        ASSERT_TRUE(WaitUntil([&] { return DownloadEnabled(); }, 120)) << "the download button stays disabled";
        continue;
      }
      const std::optional<BoxSeen> box = BoxAnswered();
      if (!box) {
        ADD_FAILURE() << "no message box";
        ASSERT_TRUE(WaitUntil([&] { return DownloadEnabled(); }, 120)) << "the download button stays disabled";
        continue;
      }
      EXPECT_TRUE(box->caption == kCaption);
      if (kind == kFailedBox) {
        EXPECT_TRUE(IsFailure(box->text)) << Quoted(box->text);
      } else {
        EXPECT_TRUE(box->text == row.message) << Quoted(box->text);
      }
    }
    // Nothing but the web addresses of the rows above was opened.
    EXPECT_EQ(testing::WaitForOpenedAddresses(0), expectedOpened);
  }

  std::unique_ptr<ProgramProcess> program_;
  std::size_t requestsSeen_ = 0;
  bool exited_ = false;
};

// The link goes as its GBK bytes inside a JSON string: whatever was pasted, the service gets a
// JSON document whose "url" is the link.
TEST_F(DownloadTest, SendsTheLinkAsItsGbkBytesInAJsonString) {
  struct Case {
    std::u16string link;
    std::string body;
  };
  const Case cases[] = {
      {u"https://wenku.baidu.com/view/abc.html", R"({"url":"https://wenku.baidu.com/view/abc.html"})"},
      {u"", R"({"url":""})"},
      {u"https://wenku.baidu.com/view/文档.html",  // 文档 in GBK: CE C4 B5 B5
       "{\"url\":\"https://wenku.baidu.com/view/\xCE\xC4\xB5\xB5.html\"}"},
      {u"a\"b", R"({"url":"a\"b"})"},
      {uR"(  C:\x\"y  )", R"({"url":"  C:\\x\\\"y  "})"},
      // 乗 is 81 5C in GBK: its second byte is not a backslash to escape.
      {u"x\"\\\t乗y", "{\"url\":\"x\\\"\\\\\\t\x81\x5Cy\"}"},
  };
  Service::Answer({Refusal(R"("no")")});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body));
    Download(c.link);
    const std::string request = NextRequest();
    ASSERT_FALSE(request.empty()) << "no request arrived";
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /downLoad HTTP/1.1");
    EXPECT_NE(request.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << request;
    EXPECT_EQ(BodyOf(request), c.body);
    ASSERT_TRUE(BoxAnswered());
  }
}

// Only the service gets the link: the program's request verifies the service's certificate, or
// checks its key against the build's pins, before the link goes out. Each row starts the program
// built for one of the service's HTTPS listeners. No certificate here chains to a root that the
// system trusts (its store is never touched): verification shows in its refusals, pins in their
// acceptance.
TEST_F(DownloadTest, OnlyTheServiceReceivesTheLink) {
  using testing::TlsOrigin;
  using testing::TlsPin;
  const std::string address = "http://127.0.0.1:9/files/verified.pdf";
  struct Case {
    const char* what;
    std::string origin;
    std::string pins;
    bool opens;
  };
  const Case cases[] = {
      {"self-signed for another name", TlsOrigin("OTHER_NAME"), "", false},
      {"self-signed for 127.0.0.1", TlsOrigin("IP"), "", false},
      {"expired", TlsOrigin("EXPIRED"), "", false},
      {"a matching pin", TlsOrigin("IP"), TlsPin("IP"), true},
      {"one of two pins matching", TlsOrigin("IP"), TlsPin("UNUSED") + ";" + TlsPin("IP"), true},
      {"a mismatched pin", TlsOrigin("IP"), TlsPin("UNUSED"), false},
  };
  Service::Answer(Success("\"" + address + "\""));
  std::vector<std::string> opened;
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = "https://wenku.baidu.com/view/pinned.html?row=" + std::to_string(++row);
    ASSERT_FALSE(c.origin.empty()) << "the service runs without its HTTPS listeners";
    CloseAndWait();
    SetEnvironment("BRISEL_TEST_SERVICE_BASE_URL", "https://" + c.origin);
    SetEnvironment("BRISEL_TEST_SERVICE_KEY_PINS", c.pins);
    Start();
    Download(std::u16string(link.begin(), link.end()));
    if (c.opens) {
      opened.push_back(address);
      EXPECT_EQ(testing::WaitForOpenedAddresses(opened.size()), opened);
      EXPECT_EQ(BodyOf(NextRequest()), "{\"url\":\"" + link + "\"}");
      EXPECT_TRUE(WaitUntil([&] { return DownloadEnabled(); }));
      continue;
    }
    const std::optional<BoxSeen> box = BoxAnswered();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text == Failed(kUntrusted)) << Quoted(box->text);
    // The service never got the link (Wine's WinHTTP lets the head of a request go out that the
    // pin check closed; its body, the link, stays back).
    for (const std::string& request : testing::ReceivedRequests()) {
      EXPECT_EQ(request.find(link), std::string::npos) << request;
    }
  }
  SetEnvironment("BRISEL_TEST_SERVICE_BASE_URL", "");
  SetEnvironment("BRISEL_TEST_SERVICE_KEY_PINS", "");
  EXPECT_EQ(testing::WaitForOpenedAddresses(0), opened);
}

TEST_F(DownloadTest, SuccessOpensTheAddressInTheBrowser) {
  Service::Answer({Success(R"("http:\/\/127.0.0.1:9\/files\/report.pdf?id=7\u0026k=x")")});
  Download(u"https://wenku.baidu.com/view/abc.html");
  const std::vector<std::string> opened = testing::WaitForOpenedAddresses(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "http://127.0.0.1:9/files/report.pdf?id=7&k=x");
  EXPECT_TRUE(WaitUntil([&] { return DownloadEnabled(); }));
}

// A string message shows its value, escapes undone; any other value its JSON text; none at all
// says that the service gave no reason.
TEST_F(DownloadTest, RefusalShowsTheMessageAsAPersonReadsIt) {
  struct Case {
    std::string reply;
    std::u16string shown;
  };
  const Case cases[] = {
      {Refusal(Utf8(u8R"("该文库暂不支持")")), u"该文库暂不支持"},
      {Refusal(R"("line one\nline \"two\" \u6587\\ \/")"), u"line one\nline \"two\" 文\\ /"},
      {Utf8(u8R"({"meta":{"success":"true","message":"no"},"data":"http://127.0.0.1:9/x"})"), u"no"},
      {R"({"meta":{"success":1,"message":2},"data":"http://127.0.0.1:9/x"})", u"2"},
      {Refusal(R"({"code":7})"), u"{\"code\":7}"},
      {Refusal(R"([1,"a"])"), u"[1,\"a\"]"},
      {Refusal(R"("")"), Failed(kNoReason)},
      {Refusal("null"), Failed(kNoReason)},
      {R"({"meta":{"success":false}})", Failed(kNoReason)},
      {R"({"data":"http://127.0.0.1:9/x"})", Failed(kNoReason)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Service::Answer({c.reply});
    Download(u"https://www.docin.com/p-1.html");
    const std::optional<BoxSeen> box = BoxAnswered();
    ASSERT_TRUE(box) << "no message box";
    EXPECT_TRUE(box->caption == kCaption);
    EXPECT_TRUE(box->text == c.shown) << Quoted(box->text);
    EXPECT_FALSE(box->anyIcon);
  }
  EXPECT_TRUE(testing::WaitForOpenedAddresses(0).empty());
}

// Every failure says why: "下载失败", and its cause on the second line, the same on both builds.
// (A refused certificate needs an HTTPS service: download_command_test gives its cause.)
TEST_F(DownloadTest, AFailureSaysWhy) {
  struct Case {
    const char* what;
    Reply reply;
    std::u16string cause;
    bool noService = false;
    std::string table = "";  // the whole table instead of one reply, when set
    // The cause under Wine's WinHTTP instead, and the difference that makes it; no cause: under
    // Wine the row is no failure (the table of hostile replies has its outcome there).
    std::optional<std::pair<WineDifference, std::u16string>> wine = std::nullopt;
  };
  const std::string good = Success(R"("http://127.0.0.1:9/files/a.pdf")");
  const std::string html = "<!DOCTYPE html><html><head><title>502</title></head><body>Bad Gateway</body></html>";
  const Case cases[] = {
      {"no service", {good}, kNoConnection, true},
      {"the connection closed before any answer", {good, "200 OK", R"("reset": "before-status", "reset_with": "fin")"},
       kNoTimelyAnswer},
      {"no answer within the deadline", {good, "200 OK", R"("stall": "before-status")"}, kNoTimelyAnswer},
      {"an HTML error page", {html, "502 Bad Gateway"}, u"下载服务的回答无法读取（HTTP 502）。"},
      {"an HTML page with status 200", {html}, kUnreadable},
      {"a reply that is not JSON", {"hello"}, kUnreadable},
      {"an empty reply", {""}, kUnreadable},
      {"an empty 404", {"", "404 Not Found"}, u"下载服务的回答无法读取（HTTP 404）。"},
      {"a reply cut off", {good, "200 OK", "\"reset_after\": 30"}, kUnreadable},
      {"a reply past the 1 MB cap", {"", "200 OK", R"("body_parts": [["{\"meta\":{\"success\":false,\"message\":\"", 1], ["m", 1048576], ["\"}}", 1]])"},
       kUnreadable},
      {"a header block past 64 KB", {good, "200 OK", R"("header_lines": 100000)"}, kUnreadable, false, "",
       std::pair{WineDifference::kHeadOfAnySize, u""}},
      {"a redirect whose body never ends", {}, kUnreadable, false,
       R"({"/downLoad": {"status": "302 Found", "headers": [["Location", "/reply"]], "endless": true},
           "/reply": )" + Reply{good}.Entry() + "}",
       std::pair{WineDifference::kRedirectBodyWithoutLimit, kNoTimelyAnswer}},
      {"an address that is no web address", {Success(R"("file:///C:/Windows/System32/calc.exe")")}, kAddressRefused},
      {"a refusal without a message", {R"({"meta":{"success":false}})"}, kNoReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool wine = c.wine && WineDiffers(c.wine->first);
    if (wine && c.wine->second.empty()) continue;
    if (c.table.empty()) {
      Service::Answer(c.reply);
    } else {
      Service::Table(c.table);
    }
    if (c.noService) {
      ASSERT_TRUE(Service::StopListening());
    }
    Download(u"https://www.doc88.com/p-1.html");
    const std::optional<BoxSeen> box = BoxAnswered();
    if (c.noService) {
      ASSERT_TRUE(Service::Listen());
    }
    ASSERT_TRUE(box) << "no message box";
    EXPECT_TRUE(box->caption == kCaption);
    EXPECT_TRUE(box->text == Failed(wine ? c.wine->second : c.cause)) << Quoted(box->text);
  }
  EXPECT_TRUE(testing::WaitForOpenedAddresses(0).empty());
}

TEST_F(DownloadTest, TheButtonIsDisabledWhileTheServiceHoldsItsReply) {
  Reply reply{Refusal(R"("later")")};
  reply.hold = true;
  Service::Answer(reply);
  Service::Hold();
  Download(u"https://max.book118.com/html/2024/0101/1.shtm");
  ASSERT_FALSE(NextRequest().empty());
  std::vector<bool> enabled = program_->ControlsEnabled();
  ASSERT_EQ(enabled.size(), 4u);
  EXPECT_FALSE(enabled[kDownload]);
  EXPECT_TRUE(enabled[kOpenSite]);
  // A second click finds the button disabled: still one request when the first has ended.
  program_->Click(kDownload);
  Service::Release();
  const std::optional<BoxSeen> box = BoxAnswered();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text == u"later");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(testing::ReceivedRequests().size(), requestsSeen_);
}

TEST_F(DownloadTest, OpenWebVersionRunsWhileADownloadWaits) {
  Reply reply{Success(R"("http://127.0.0.1:9/files/b.pdf")")};
  reply.hold = true;
  Service::Answer(reply);
  Service::Hold();
  Download(u"https://wenku.baidu.com/view/abc.html");
  ASSERT_FALSE(NextRequest().empty());
  program_->Click(kOpenSite);  // delivered where the request lets messages through
  Service::Release();
  std::vector<std::string> opened = testing::WaitForOpenedAddresses(2);
  std::sort(opened.begin(), opened.end());
  const std::string site = BRISEL_TEST_SERVICE_BASE_URL;
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0] == site || opened[0] == site + "/") << opened[0];
  EXPECT_EQ(opened[1], "http://127.0.0.1:9/files/b.pdf");
  EXPECT_TRUE(WaitUntil([&] { return DownloadEnabled(); }));
}

TEST_F(DownloadTest, ClosingTheWindowWhileTheServiceHoldsItsReplyEndsTheProgramQuietly) {
  // A success would open an address, a refusal show a box: after the close, neither happens.
  const Reply replies[] = {{Success(R"("http://127.0.0.1:9/files/c.pdf")")}, {Refusal(R"("gone")")}};
  for (Reply reply : replies) {
    SCOPED_TRACE(reply.body);
    testing::ResetOpenLog();
    if (program_ == nullptr || exited_) Start();
    if (HasFatalFailure()) return;
    reply.hold = true;
    Service::Answer(reply);
    Service::Hold();
    Download(u"https://wenku.baidu.com/view/abc.html");
    ASSERT_FALSE(NextRequest().empty());
    const std::vector<bool> enabled = program_->ControlsEnabled();
    ASSERT_EQ(enabled.size(), 4u);
    EXPECT_FALSE(enabled[kDownload]);
    program_->CloseWindow();
    Service::Release();
    // It ends, with 0, as soon as the request returns; no box shows, not even for a moment.
    exited_ = true;
    EXPECT_EQ(program_->WaitForExit(), std::optional<int>(0));
    EXPECT_EQ(program_->MessageBoxesSeen(), 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(testing::WaitForOpenedAddresses(0).empty());
  }
}

// Replies that are hostile or broken, run through one program one after another: each ends in
// "下载失败", the service's message, or the opening of a web address; nothing that the reply
// holds runs, nothing but an http(s) address is opened, and the window stays usable throughout.
TEST_F(DownloadTest, HostileRepliesEndInFailureTheMessageOrAWebAddress) {
  // A script that, if it ran, would yield a reply that opens .../ran.
  const std::string ran = R"({meta:{success:true},data:"http://127.0.0.1:9/ran"})";
  const std::string ok = "http://127.0.0.1:9/files/ok.pdf";
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const Row rows[] = {
      {"a script expression", {"(function(){return " + ran + "})()"}, kFailedBox},
      {"a script object literal", {ran}, kFailedBox},
      {"a script statement after the JSON", {Success("\"" + ok + "\"") + ";this.x=1"}, kFailedBox},
      {"a comment after the JSON", {Success("\"" + ok + "\"") + "//"}, kFailedBox},
      {"script as a member's value", {R"({"meta":{"success":(function(){return true})()},"data":")" + ok + "\"}"}, kFailedBox},
      {"a top-level string holding script", {"\"" + std::string("(function(){return ") + R"({meta:{success:true},data:'http://127.0.0.1:9/ran'})})()" + "\""},
       kFailedBox},
      {"HTML with a script tag in the message", {Refusal(R"("<script>alert(1)</script>")")}, kMessageBox,
       u"<script>alert(1)</script>"},
      {"a script address", {Success(R"~("javascript:alert(1)")~")}, kFailedBox},
      {"a file address", {Success(R"("file:///C:/Windows/System32/calc.exe")")}, kFailedBox},
      {"a file path", {Success(R"("C:\\Windows\\System32\\calc.exe")")}, kFailedBox},
      {"a UNC path", {Success(R"("\\\\attacker\\share\\setup.exe")")}, kFailedBox},
      {"a number as data", {Success("42")}, kFailedBox},
      {"an object as data", {Success(R"({"url":"http://127.0.0.1:9/files/ok.pdf"})")}, kFailedBox},
      {"an empty data", {Success(R"("")")}, kFailedBox},
      {"no data", {R"({"meta":{"success":true,"message":"ok"}})"}, kFailedBox},
      {"an address without host", {Success(R"("http:///etc/passwd")")}, kFailedBox},
      {"an address with a line break", {Success(R"("http://127.0.0.1:9/a\r\nb")")}, kFailedBox},
      {"an address that breaks out of quotes", {Success(R"("http://127.0.0.1:9/\" --new-window file:///etc")")}, kFailedBox},
      {"deep nesting", {R"({"meta":{"success":true,"message":"ok"},"data":)" + deep + "}"}, kFailedBox},
      {"deep nesting alone", {deep}, kFailedBox},
      {"invalid UTF-8", {"{\"meta\":{\"success\":false,\"message\":\"a\xFF" "b\"},\"data\":null}"}, kMessageBox,
       u"a?b"},
      {"a zero byte inside", {std::string(R"({"meta":{"success":false,"message":"before"}})") + '\0' + R"(,"data":")" + ok + "\"}"},
       kMessageBox, u"before"},
      {"a UTF-8 byte-order mark", {"\xEF\xBB\xBF" + Refusal(R"("bom")")}, kFailedBox},
      {"status 500 with a good body", {Success("\"" + ok + "?500\""), "500 Internal Server Error"}, kOpens, u"",
       ok + "?500"},
      {"a redirect to the reply", {}, kOpens, u"", ok + "?redirected",
       R"({"/downLoad": {"status": "302 Found", "headers": [["Location", "http://HTTP_ORIGIN/reply"]], "body": ""},
           "/reply": )" + Reply{Success("\"" + ok + "?redirected\"")}.Entry() + "}",
       std::pair{WineDifference::kAbsoluteRedirectOfAPostNotFollowed, kFailedBox}},
      {"a plain success after all that", {Success("\"" + ok + "\"")}, kOpens, u"", ok},
  };
  RunRows(rows);
}

// What a server can push past the size of a reply, run through one program one after another:
// each ends in "下载失败" (or, where the transport takes what it is sent, in the reply's own
// message), and the window stays usable for the next row; the last row's plain success shows it.
TEST_F(DownloadTest, LimitsAServerCanPushEndCleanly) {
  const std::string ok = "http://127.0.0.1:9/files/ok.pdf";
  // A refusal that each row sends, or starts to send: whole, it shows "whole".
  const std::string whole = Refusal(R"("whole")");
  std::vector<Row> rows = {
      // A good refusal padded to 256 MB: far past the 1 MB the command reads.
      {"a 256 MB reply",
       {"", "200 OK",
        R"("body_parts": [["{\"meta\":{\"success\":false,\"message\":\"big\"},\"data\":null,\"pad\":\"", 1], ["0123456789abcdef", 16777216], ["\"}", 1]])"},
       kFailedBox},
      {"an endless close-delimited reply", {whole, "200 OK", R"("endless": true, "length": "none")"}, kFailedBox},
      {"an endless chunked reply", {whole, "200 OK", R"("endless": true, "length": "chunked")"}, kFailedBox},
      {"an endless reply under a Content-Length of 2**40", {whole, "200 OK", R"("endless": true)"}, kFailedBox},
      // Header blocks over 64 KB: refused by Windows by default and by the stand-in. Wine's WinHTTP
      // takes them, and then the reply is whole.
      {"100000 header lines", {whole, "200 OK", R"("header_lines": 100000)"}, kFailedBox, u"whole", "", "",
       std::pair{WineDifference::kHeadOfAnySize, kMessageBox}},
      {"a header line of 1 MB", {whole, "200 OK", R"("header_fill": 1048576)"}, kFailedBox, u"whole", "", "",
       std::pair{WineDifference::kHeadOfAnySize, kMessageBox}},
      // 273 bytes that two rounds of gunzip make 64 MB of: WinHTTP takes off no transfer coding
      // but chunked, and neither does the stand-in; the gzip bytes are not JSON.
      {"a gzip bomb under Transfer-Encoding: gzip, gzip, chunked",
       {"", "200 OK",
        R"("body_parts": [["0", 67108864]], "gzip_layers": 2, "raw_headers": "Transfer-Encoding: gzip, gzip\r\n", "length": "chunked")"},
       kFailedBox},
      {"a redirect loop", {}, kFailedBox, u"", "",
       R"({"/downLoad": {"status": "302 Found", "headers": [["Location", "/downLoad"]], "body": ""}})"},
  };
  // The connection reset or closed at each stage of the answer: what came is never a whole reply.
  for (const char* stage :
       {"before-status", "in-status", "in-headers", "after-headers", "in-body", "in-chunk", "between-chunks"}) {
    for (const char* way : {"rst", "fin"}) {
      rows.push_back({std::string("the connection cut ") + stage + " (" + way + ")",
                      {whole, "200 OK", std::string(R"("reset": ")") + stage + R"(", "reset_with": ")" + way + "\""},
                      kFailedBox});
    }
  }
  // Ten bytes every 0.2 seconds: the reply comes whole well within the deadline.
  const std::string slow = Refusal(R"("slow drip")");
  rows.push_back({"a reply that drips within the deadline", {slow, "200 OK", R"("drip": [10, 0.2])"}, kMessageBox,
                  u"slow drip"});
  rows.push_back({"a plain success after all that", {Success("\"" + ok + "\"")}, kOpens, u"", ok});
  RunRows(rows);
}

// A reply that stops coming is given up at the download's deadline, before the request's own
// time-out (30 seconds for each wait): what came is not a whole document.
TEST_F(DownloadTest, AReplyThatStopsLongerThanTheTimeOutFails) {
  Service::Answer({Success(R"("http://127.0.0.1:9/files/slow.pdf")"), "200 OK", "\"drip\": [20, 40]"});
  Download(u"https://wenku.baidu.com/view/abc.html");
  const std::optional<BoxSeen> box = BoxAnswered();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text == Failed(kNoTimelyAnswer)) << Quoted(box->text);
  EXPECT_TRUE(testing::WaitForOpenedAddresses(0).empty());
}


// "body_parts" of a reply exactly `size` bytes long: the prefix, the unit as often as fits, blanks
// (which JSON reads as nothing), then the suffix.
std::string PartsOfSize(const std::string& prefix, const std::string& unit, const std::string& suffix,
                        std::size_t size) {
  const auto quoted = [](const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  const std::size_t room = size - prefix.size() - suffix.size();
  const std::size_t units = room / unit.size();
  const std::size_t blanks = room - units * unit.size();
  return R"("body_parts": [[)" + quoted(prefix) + ", 1], [" + quoted(unit) + ", " + std::to_string(units) + "], [\" \", " +
         std::to_string(blanks) + "], [" + quoted(suffix) + ", 1]]";
}

// Replies of every shape at the 1 MB that the command reads, and one byte past it, run through
// one program one after another: each is answered (the shapes' reading stays quick and small), a
// message longer than a box can show is cut, and what a reply declares inside changes nothing.
TEST_F(DownloadTest, RepliesAtTheCapOfEveryShapeAreAnswered) {
  constexpr std::size_t kCap = 1024 * 1024;
  const std::string ok = "http://127.0.0.1:9/files/ok.pdf";
  const std::string refusal = R"({"meta":{"success":false,"message":"shape"},"data":null,"x":)";
  // 1500 characters of 文 (E6 96 87 in UTF-8): the box shows 1,000 of them and "…".
  std::string chinese;
  for (int i = 0; i < 1500; ++i) chinese += "\xE6\x96\x87";
  const std::u16string chineseShown = std::u16string(1000, u'文').append(u"…");
  std::vector<Row> rows = {
      {"1 MB of empty arrays", {"", "200 OK", PartsOfSize(refusal + "[[]", ",[]", "]}", kCap)}, kMessageBox, u"shape"},
      {"1 MB of empty objects", {"", "200 OK", PartsOfSize(refusal + "[{}", ",{}", "]}", kCap)}, kMessageBox,
       u"shape"},
      {"1 MB of empty arrays inside meta", {"", "200 OK", PartsOfSize(R"({"meta":{"message":"inside","x":[[])", ",[]", R"(],"success":false}})", kCap)},
       kMessageBox, u"inside"},
      {"1 MB of members", {"", "200 OK", PartsOfSize(R"({"meta":{"success":false,"message":"wide"},"a0":0)", ",\"a\":0", "}", kCap)},
       kMessageBox, u"wide"},
      {"1 MB of nesting", {"", "200 OK", PartsOfSize(R"({"meta":{"success":false,"message":"deep"},"x":)", "[", "}", kCap)},
       kFailedBox},
      {"a 1 MB message", {"", "200 OK", PartsOfSize(R"({"meta":{"success":false,"message":")", "m", R"("}})", kCap)},
       kMessageBox, std::u16string(1000, u'm').append(u"…")},
      {"a 1 MB string beside the address", {"", "200 OK", PartsOfSize(R"({"meta":{"success":true,"message":")", "m", R"("},"data":")" + ok + "\"}", kCap)},
       kOpens, u"", ok},
      {"one byte past the cap", {"", "200 OK", PartsOfSize(R"({"meta":{"success":false,"message":")", "m", R"("}})", kCap + 1)},
       kFailedBox},
      {"a 2 MB message", {"", "200 OK", PartsOfSize(R"({"meta":{"success":false,"message":")", "m", R"("}})", 2 * kCap)},
       kFailedBox},
      {"a message cut at a character", {Refusal("\"" + chinese + "\"")}, kMessageBox, chineseShown},
      {"a charset declared inside a string", {Refusal(R"("<meta charset=utf-7>+ZYdl-")")}, kMessageBox,
       u"<meta charset=utf-7>+ZYdl-"},
      // What the JSON object's reading or the code page would make of an address is not opened.
      {"an address that the object's reading would change", {Success(R"("http://127.0.0.1:9/\u2400u0041")")},
       kFailedBox},
      {"an address that the code page would change", {Success(R"("http://127.0.0.1:9/\u00c0.pdf")")}, kFailedBox},
      {"a plain success after all that", {Success("\"" + ok + "\"")}, kOpens, u"", ok},
  };
  RunRows(rows);
}

// A service that answers a success, but stalls or drips at one stage of the answer.
struct Stall {
  const char* what;
  std::string table;  // the service's table
  bool deaf = false;  // the service accepts no connection at all
};

std::vector<Stall> Stalls() {
  const std::string body = Success(R"("http://127.0.0.1:9/files/stalled.pdf")");
  const auto answer = [&](const std::string& more) { return "{\"/downLoad\": " + Reply{body, "200 OK", more}.Entry() + "}"; };
  return {
      {"never accepted", answer(""), true},
      {"no answer at all", answer(R"("stall": "before-status")")},
      {"half a status line", answer(R"("stall": "in-status")")},
      {"half a header block", answer(R"("stall": "in-headers")")},
      {"the header block and no body", answer(R"("stall": "after-headers")")},
      {"half the body", answer(R"("stall": "in-body")")},
      {"a header block that drips", answer(R"("drip_head": [1, 1])")},
      {"a body that drips", answer(R"("drip": [1, 1])")},
  };
}

// A service that stalls or drips at any stage: each download ends in "下载失败" (no timely answer)
// at the program's own deadline, the window answers throughout, and 打开网页版 works meanwhile.
TEST_F(DownloadTest, AStalledServiceEndsAtTheDeadlineWithTheWindowAnswering) {
  bool openedSite = false;
  for (const Stall& stall : Stalls()) {
    SCOPED_TRACE(stall.what);
    Service::Table(stall.table);
    Service::Deaf(stall.deaf);
    const auto clicked = std::chrono::steady_clock::now();
    Download(u"https://wenku.baidu.com/view/abc.html");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(program_->Answers()) << "the window does not answer";
    if (!openedSite) {
      // The other button works while the download waits.
      program_->Click(kOpenSite);
      const std::vector<std::string> opened = testing::WaitForOpenedAddresses(1);
      ASSERT_EQ(opened.size(), 1u);
      const std::string site = BRISEL_TEST_SERVICE_BASE_URL;
      EXPECT_TRUE(opened[0] == site || opened[0] == site + "/") << opened[0];
      testing::ResetOpenLog();
      openedSite = true;
    }
    EXPECT_TRUE(program_->Answers()) << "the window does not answer";
    const std::optional<BoxSeen> box = BoxAnswered();
    Service::Deaf(false);
    ASSERT_TRUE(box) << "no message box";
    EXPECT_TRUE(box->text == Failed(kNoTimelyAnswer)) << Quoted(box->text);
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, kDeadline + kDeadlineMargin);
  }
  EXPECT_TRUE(testing::WaitForOpenedAddresses(0).empty());
}

// Closing the window while the service stalls at any stage ends the program at once, with 0, and
// nothing shows or opens afterwards.
TEST_F(DownloadTest, ClosingTheWindowAtAnyStageEndsTheProgramAtOnce) {
  for (const Stall& stall : Stalls()) {
    SCOPED_TRACE(stall.what);
    testing::ResetOpenLog();
    if (program_ == nullptr || exited_) Start();
    if (HasFatalFailure()) return;
    Service::Table(stall.table);
    Service::Deaf(stall.deaf);
    Download(u"https://wenku.baidu.com/view/abc.html");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto closed = std::chrono::steady_clock::now();
    exited_ = true;
    program_->CloseWindow();
    EXPECT_EQ(program_->WaitForExit(), std::optional<int>(0));
    // A second is the goal; the margin only keeps a loaded machine from failing the row.
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(10));
    Service::Deaf(false);
    EXPECT_EQ(program_->MessageBoxesSeen(), 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(testing::WaitForOpenedAddresses(0).empty());
  }
}

// The whole window from the keyboard, each row in a program just started: what the service
// received and what the browser was asked to open. Typing at start goes into the link box, Enter
// there is 下载, Tab runs link box, 下载, 打开网页版 and around, Enter or Space presses the focused
// button, Esc without a download does nothing, and a double-click on 下载 is one download.
TEST_F(DownloadTest, TheKeyboardAloneRunsTheWindow) {
  const std::u16string link = u"https://wenku.baidu.com/view/keys.html";
  const std::string body = R"({"url":"https://wenku.baidu.com/view/keys.html"})";
  const std::string address = "http://127.0.0.1:9/files/keys.pdf";
  struct Step {
    enum { kPress, kTypeKeys, kPaste, kDoubleClick, kExpectFocus } what;
    Key key = Key::kTab;
    int control = -1;  // kDoubleClick, kExpectFocus
  };
  const auto press = [](Key key) { return Step{Step::kPress, key}; };
  const auto focus = [](int control) { return Step{Step::kExpectFocus, Key::kTab, control}; };
  const Step typeKeys{Step::kTypeKeys};
  const Step paste{Step::kPaste};
  struct Row {
    const char* what;
    std::vector<Step> steps;
    bool downloads;  // the service receives the link once, and the browser opens its address
    bool opensSite;
  };
  const Row rows[] = {
      {"typing at start, then Enter", {focus(kLink), typeKeys, press(Key::kEnter)}, true, false},
      {"paste, then Enter", {paste, press(Key::kEnter)}, true, false},
      {"Tab round the window",
       {focus(kLink), press(Key::kTab), focus(kDownload), press(Key::kTab), focus(kOpenSite), press(Key::kTab),
        focus(kLink)},
       false, false},
      {"Enter on the focused download button", {paste, press(Key::kTab), focus(kDownload), press(Key::kEnter)}, true, false},
      {"Space on the focused download button", {paste, press(Key::kTab), focus(kDownload), press(Key::kSpace)}, true, false},
      {"Enter on the focused web-site button", {paste, press(Key::kTab), press(Key::kTab), focus(kOpenSite), press(Key::kEnter)},
       false, true},
      {"Esc with no download", {paste, press(Key::kEscape), focus(kLink)}, false, false},
      {"a double-click on the download button", {paste, Step{Step::kDoubleClick, Key::kTab, kDownload}}, true, false},
  };
  Service::Answer({Success("\"" + address + "\"")});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (program_ != nullptr && !exited_) {
      ASSERT_EQ(CloseAndWait(), std::optional<int>(0));
    }
    testing::ResetOpenLog();
    Start();
    for (const Step& step : row.steps) {
      switch (step.what) {
        case Step::kPress: program_->Press(step.key); break;
        case Step::kTypeKeys: program_->TypeKeys(link); break;
        case Step::kPaste: program_->Type(kLink, link); break;
        case Step::kDoubleClick: program_->DoubleClick(step.control); break;
        // The keys before it are delivered when the program's loop gets to them.
        case Step::kExpectFocus:
          EXPECT_TRUE(WaitUntil([&] { return program_->Focus().control == step.control; }, 10))
              << "the focus is on " << program_->Focus().control << ", not on " << step.control;
          break;
      }
    }
    std::vector<std::string> expected;
    if (row.downloads) {
      const std::string request = NextRequest();
      EXPECT_EQ(BodyOf(request), body);
      expected.push_back(address);
    }
    if (row.opensSite) expected.push_back(BRISEL_TEST_SERVICE_BASE_URL);
    std::vector<std::string> opened = testing::WaitForOpenedAddresses(expected.size());
    ASSERT_TRUE(WaitUntil([&] { return DownloadEnabled(); })) << "the download button stays disabled";
    // Nothing more comes: no second request, nothing else opened.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(testing::ReceivedRequests().size(), requestsSeen_);
    opened = testing::WaitForOpenedAddresses(0);
    ASSERT_EQ(opened.size(), expected.size());
    for (std::size_t i = 0; i < opened.size(); ++i) {
      // Wine's shell writes the site's address with a slash for the empty path.
      EXPECT_TRUE(opened[i] == expected[i] || opened[i] == expected[i] + "/") << opened[i];
    }
    EXPECT_EQ(program_->MessageBoxesSeen(), 0);
    if (row.downloads) ExpectReadyForTheNextLink();
  }
}

// Esc while the service holds its answer stops the download as the deadline would: no box, the
// window ready again at once, and the next download goes through.
TEST_F(DownloadTest, EscStopsADownload) {
  Reply reply{Refusal(R"("held")")};
  reply.hold = true;
  Service::Answer(reply);
  Service::Hold();
  program_->Type(kLink, u"https://wenku.baidu.com/view/esc.html");
  program_->Press(Key::kEnter);
  ASSERT_FALSE(NextRequest().empty());
  std::vector<std::u16string> texts = program_->ControlTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[kDownload] == u"下载中…");
  EXPECT_FALSE(DownloadEnabled());
  program_->Press(Key::kEscape);
  EXPECT_TRUE(WaitUntil([&] { return DownloadEnabled(); }, 10)) << "the download button stays disabled after Esc";
  texts = program_->ControlTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_TRUE(texts[kDownload] == u"下载");
  ExpectReadyForTheNextLink();
  Service::Release();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(program_->MessageBoxesSeen(), 0);
  EXPECT_TRUE(testing::WaitForOpenedAddresses(0).empty());
  Service::Answer({Refusal(R"("after")")});
  program_->Press(Key::kEnter);
  const std::optional<BoxSeen> box = BoxAnswered();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text == u"after") << Quoted(box->text);
}

// The box's button in the system's language: Qt's own texts are translated on Linux as Windows'
// are under a Chinese system.
TEST_F(DownloadTest, TheBoxSpeaksTheSystemsLanguage) {
  struct Case {
    const char* locale;
    std::u16string button;
  };
#ifdef _WIN32
  // The locale is the Wine prefix's (LC_ALL=zh_CN.UTF-8 when Wine started).
  const Case cases[] = {{"", u"确定"}};
#else
  const Case cases[] = {{"zh_CN.UTF-8", u"确定"}, {"C", u"OK"}};
#endif
  Service::Answer({Refusal(R"("language")")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    if (*c.locale != '\0') {
      ASSERT_EQ(CloseAndWait(), std::optional<int>(0));
#ifndef _WIN32
      setenv("LC_ALL", c.locale, 1);
      Start();
      unsetenv("LC_ALL");
#endif
    }
    Download(u"https://wenku.baidu.com/view/abc.html");
    const std::optional<BoxSeen> box = BoxAnswered();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->button == c.button) << Quoted(box->button);
  }
}

// A browser that cannot be started leaves the download's address in a box to copy; 打开网页版
// stays silent. Wine's shell reports every address handed to its browser as opened, so only the
// Linux build can be made to see the failure here.
TEST_F(DownloadTest, ABrowserThatCannotStartIsSaidSo) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine's ShellExecuteW succeeds whatever the browser does";
#else
  ASSERT_EQ(CloseAndWait(), std::optional<int>(0));
  setenv("BRISEL_OPEN_FAILS", "1", 1);
  Start();
  unsetenv("BRISEL_OPEN_FAILS");
  const std::string address = "http://127.0.0.1:9/files/no-browser.pdf";
  Service::Answer({Success("\"" + address + "\"")});
  Download(u"https://wenku.baidu.com/view/abc.html");
  const std::optional<BoxSeen> box = BoxAnswered();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text == u"无法打开浏览器。请复制下面的下载地址：\nhttp://127.0.0.1:9/files/no-browser.pdf")
      << Quoted(box->text);
  program_->Click(kOpenSite);
  std::this_thread::sleep_for(std::chrono::seconds(4));
  EXPECT_EQ(program_->MessageBoxesSeen(), 1);
  EXPECT_TRUE(program_->Answers());
#endif
}

// A pasted list downloads link by link: each address alone, in order, as a single download sends
// its link, the title counting the links, and one summary at the end unless every link opened.
TEST_F(DownloadTest, AListDownloadsLinkByLink) {
  struct Row {
    const char* what;
    std::u16string pasted;
    std::vector<std::string> replies;    // the service's answers, in turn
    std::vector<std::string> bodies;     // the requests' bodies, in order
    std::vector<std::string> opened;     // what the browser was asked to open
    std::vector<std::u16string> summary;  // the box's lines; none: no box
    int heldLink = 0;                    // this link's answer waits while the title is read
    std::u16string titleWhileHeld{};
    bool escWhileHeld = false;
  };
  const auto opens = [](const std::string& name) {
    return Reply{Success("\"http://127.0.0.1:9/files/" + name + ".pdf\"")}.Entry();
  };
  const auto file = [](const std::string& name) { return "http://127.0.0.1:9/files/" + name + ".pdf"; };
  const auto body = [](const std::string& link) { return "{\"url\":\"" + link + "\"}"; };
  Reply heldAnswer{Success(R"("http://127.0.0.1:9/files/held.pdf")")};
  heldAnswer.hold = true;
  const std::string held = heldAnswer.Entry();
  const std::string refused = Reply{Refusal(Utf8(u8R"("不在")"))}.Entry();
  const std::string html = Reply{"<html><body>502</body></html>", "502 Bad Gateway"}.Entry();
  const std::string stalled = Reply{Success(R"("http://127.0.0.1:9/files/late.pdf")"), "200 OK",
                                    R"("stall": "before-status")"}.Entry();
  std::u16string fiftyOne;
  for (int i = 1; i <= 51; ++i) fiftyOne += u"https://h.example/" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n";

  const std::vector<Row> rows = {
      {"three good links, a line each (CR LF and LF)",
       u"https://h.example/1\r\nhttps://h.example/2\nhttps://h.example/3\r\n",
       {opens("one"), held, opens("three")},
       {body("https://h.example/1"), body("https://h.example/2"), body("https://h.example/3")},
       {file("one"), file("held"), file("three")},
       {},
       2,
       u"Brisel。 文库下载助手（2/3）"},
      {"good, refused, not JSON and stalled past the deadline",
       u"https://h.example/good https://h.example/refused\nhttps://h.example/html https://h.example/stalled",
       {opens("good"), refused, html, stalled},
       {body("https://h.example/good"), body("https://h.example/refused"), body("https://h.example/html"),
        body("https://h.example/stalled")},
       {file("good")},
       {u"已打开 1 个，失败 3 个。", u"https://h.example/refused：不在",
        u"https://h.example/html：下载服务的回答无法读取（HTTP 502）。",
        u"https://h.example/stalled：下载服务没有及时回答。"}},
      {"a share message with one link goes whole, as a single download",
       u"【文档名】https://h.example/share 复制链接打开",
       {opens("share")},
       {"{\"url\":\"\xA1\xBE\xCE\xC4\xB5\xB5\xC3\xFB\xA1\xBFhttps://h.example/share "
        "\xB8\xB4\xD6\xC6\xC1\xB4\xBD\xD3\xB4\xF2\xBF\xAA\"}"},
       {file("share")},
       {}},
      {"a share message with two links",
       u"【甲】https://h.example/x。【乙】https://h.example/y，复制打开",
       {opens("x"), refused},
       {body("https://h.example/x"), body("https://h.example/y")},
       {file("x")},
       {u"已打开 1 个，失败 1 个。", u"https://h.example/y：不在"}},
      {"51 links are more than a batch takes", fiftyOne, {opens("none")}, {}, {},
       {u"一次最多下载 50 个链接，这里有 51 个。"}},
      {"Esc while the second link waits",
       u"https://h.example/1 https://h.example/2 https://h.example/3",
       {opens("one"), held, opens("three")},
       {body("https://h.example/1"), body("https://h.example/2")},
       {file("one")},
       {u"已打开 1 个，失败 0 个，未发送 2 个。"},
       2,
       u"Brisel。 文库下载助手（2/3）",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing::ResetOpenLog();
    std::string table = "{\"/downLoad\": [";
    for (std::size_t i = 0; i < row.replies.size(); ++i) table += (i > 0 ? ", " : "") + row.replies[i];
    Service::Table(table + "]}");
    Service::Hold();
    const int boxesBefore = program_->MessageBoxesSeen();
    program_->Paste(kLink, row.pasted);
    program_->Click(kDownload);
    std::vector<std::string> bodies;
    if (row.heldLink > 0) {
      for (int i = 0; i < row.heldLink; ++i) bodies.push_back(BodyOf(NextRequest()));
      EXPECT_TRUE(program_->Title() == row.titleWhileHeld) << Quoted(program_->Title());
      EXPECT_FALSE(DownloadEnabled());
      if (row.escWhileHeld) program_->Press(Key::kEscape);
    }
    Service::Release();
    if (row.summary.empty()) {
      ASSERT_TRUE(WaitUntil([&] { return DownloadEnabled(); }, 60)) << "the download button stays disabled";
      EXPECT_EQ(program_->MessageBoxesSeen(), boxesBefore);
    } else {
      const std::optional<BoxSeen> box = BoxAnswered();
      ASSERT_TRUE(box) << "no summary";
      std::u16string expected;
      for (const std::u16string& line : row.summary) expected += (expected.empty() ? u"" : u"\n") + line;
      EXPECT_TRUE(box->text == expected) << Quoted(box->text);
    }
    while (bodies.size() < row.bodies.size()) {
      const std::string request = NextRequest();
      if (request.empty()) break;
      bodies.push_back(BodyOf(request));
    }
    EXPECT_EQ(bodies, row.bodies);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(testing::ReceivedRequests().size(), requestsSeen_) << "more requests than links sent";
    requestsSeen_ = testing::ReceivedRequests().size();
    EXPECT_EQ(testing::WaitForOpenedAddresses(row.opened.size()), row.opened);
    EXPECT_TRUE(program_->Title() == kTitle) << Quoted(program_->Title());
  }
}

}  // namespace
}  // namespace brisel
