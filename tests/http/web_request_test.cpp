// The web request routine against real servers on 127.0.0.1: the scripted service of
// tests/support/http_server.py (its answers are in server_table.json beside this file), a
// tinyproxy asking for Basic credentials, and an HTTPS listener with a self-signed certificate.
// The Windows build runs these cases on Wine's WinHTTP, the Linux build on the libcurl stand-in;
// what the service receives is written down here byte for byte (the port of Host aside), so both
// transports must put the same bytes on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "http/web_request.h"
#include "tests/automation/com_test.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "tests/support/http_service.h"
#include "tests/support/window_probe.h"
#include "tests/support/wine_differences.h"

namespace brisel {
namespace {

using testing::HttpUrl;
using testing::ReceivedRequestsWith;
using testing::WineDiffers;
using testing::WineDifference;
using testing::WithoutPort;

// Every output of one call, each set beforehand to a marker value so that a test sees whether
// the call wrote it.
struct Reply {
  Text text;
  Text cookies = "(untouched)";
  Text newCookies;
  Text responseHeaders = "(untouched)";
  Text location = "(untouched)";
  Text statusText = "(untouched)";
  ByteSet responseBytes = {1, 2, 3};
};

Reply Call(const std::string& url, WebRequestOptions options = {}, const Text& cookies = Text()) {
  Reply reply;
  reply.cookies = cookies;
  options.cookies = &reply.cookies;
  options.newCookies = &reply.newCookies;
  options.responseHeaders = &reply.responseHeaders;
  options.location = &reply.location;
  options.statusText = &reply.statusText;
  options.responseBytes = &reply.responseBytes;
  reply.text = WebRequest(Text(url), options);
  return reply;
}

std::string Str(const Text& text) { return std::string(text.View()); }
std::string Str(const ByteSet& bytes) { return std::string(bytes.View()); }

// The one request whose request line holds `marker`.
std::string OnlyRequestWith(const std::string& marker) {
  const std::vector<std::string> found = ReceivedRequestsWith(marker);
  EXPECT_EQ(found.size(), 1u) << "requests with " << marker;
  return found.empty() ? std::string() : WithoutPort(found.front());
}

const std::string kDefaultLines =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: gbk, GB2312\r\n"
    "Accept-Language: zh-cn\r\n";

// The transport's own lines after the caller's block: Host, a Content-Length when there is a
// body or the verb is POST or PUT, Connection.
std::string TransportLines(std::size_t contentLength, bool withLength = true) {
  return "Host: 127.0.0.1:PORT\r\n" +
         (withLength ? "Content-Length: " + std::to_string(contentLength) + "\r\n" : std::string()) +
         "Connection: Keep-Alive\r\n\r\n";
}

// Only the caller's lines, exactly as given: no defaults, no rewriting.
WebRequestOptions Bare(WebRequestOptions options = {}) {
  options.completeHeaders = false;
  options.normaliseNames = false;
  return options;
}

TEST(WebRequestWire, TheDownloadCommandsCallGoesOutByteForByte) {
  const Text document = Gbk(u8"{\"url\":\"https://wenku.example/view/文档.html\"}");
  Reply reply = Call(HttpUrl("/downLoad"), {.method = kMethodPost,
                                            .bodyText = document,
                                            .extraHeaders = "Content-Type: application/json"});
  const std::string expected = "POST /downLoad HTTP/1.1\r\nContent-Type: application/json\r\n" + kDefaultLines +
                               "Cache-Control: no-cache\r\n" + TransportLines(document.View().size()) +
                               Str(document);
  EXPECT_EQ(OnlyRequestWith("/downLoad"), expected);
  EXPECT_EQ(reply.statusText, "200 OK");
  EXPECT_EQ(reply.text, "{\"meta\":{\"success\":true,\"message\":\"ok\"},\"data\":\"https://dl.example/f.pdf\"}");
  EXPECT_EQ(Str(reply.responseBytes), Str(reply.text));
  EXPECT_EQ(reply.location, "(untouched)");
  EXPECT_EQ(reply.cookies, "");
  EXPECT_EQ(reply.newCookies, "");
  // The response's header block: status line, each line ended by CR LF, the empty line.
  EXPECT_EQ(Str(reply.responseHeaders),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: 74\r\n"
            "Connection: keep-alive\r\n\r\n");
}

struct MethodCase {
  int32_t method;
  const char* verb;
  bool countsLength;  // a Content-Length line even without a body
};

TEST(WebRequestWire, EachMethodNumberSendsItsVerb) {
  const MethodCase cases[] = {{0, "GET", false},     {1, "POST", true},   {2, "HEAD", false},
                              {3, "PUT", true},      {4, "OPTIONS", false}, {5, "DELETE", false},
                              {6, "TRACE", false},   {7, "CONNECT", false}, {8, "GET", false},
                              {-1, "GET", false}};
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string marker = "/echo?method=" + std::to_string(c.method);
    const Reply reply = Call(HttpUrl(marker), Bare({.method = c.method}));
    const std::string request = OnlyRequestWith(marker);
    EXPECT_EQ(request, std::string(c.verb) + " " + marker + " HTTP/1.1\r\n" + TransportLines(0, c.countsLength));
    EXPECT_EQ(reply.statusText, "200 OK");
    // HEAD gets no body; every other reply is the request echoed.
    EXPECT_EQ(WithoutPort(Str(reply.responseBytes)), c.method == kMethodHead ? "" : request);
  }
}

TEST(WebRequestWire, BodyBytesGoOutInsteadOfTheBodyText) {
  const Reply reply =
      Call(HttpUrl("/echo?body=bytes"), Bare({.method = kMethodPut, .bodyText = "ignored", .bodyBytes = BytesFromHex("61 00 62 FF")}));
  const std::string expected = "PUT /echo?body=bytes HTTP/1.1\r\n" + TransportLines(4) + std::string("a\0b\xFF", 4);
  EXPECT_EQ(OnlyRequestWith("/echo?body=bytes"), expected);
  // The reply text stops at the echoed body's zero byte; the bytes do not.
  EXPECT_EQ(WithoutPort(Str(reply.responseBytes)), expected);
  EXPECT_EQ(WithoutPort(Str(reply.text)), expected.substr(0, expected.size() - 3));
}

struct UrlCase {
  std::string pathAndQuery;  // after "http://127.0.0.1:PORT"
  std::string requestTarget;
};

TEST(WebRequestWire, TheObjectNameIsThePathWithItsQueryEscapedAsWinHttpEscapesIt) {
  const UrlCase cases[] = {
      {"", "/"},
      {"?only=query", "/"},  // no path: the query is not sent
      {"/echo?q=%E4%B8%AD&x=1#part", "/echo?q=%E4%B8%AD&x=1%23part"},
      {"/echo?a b\"<>[\\]^`{|}'~!$&()*+,;=:@%41", "/echo?a%20b%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D'~!$&()*+,;=:@%41"},
      {"/echo?\t\x7F", "/echo?%09%7F"},
      {Str(Gbk(u8"/echo/中?文")), "/echo/%E4%B8%AD?%E6%96%87"},  // GBK in the URL, UTF-8 on the wire
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.pathAndQuery);
    const std::size_t before = testing::ReceivedRequests().size();
    Call("http://" + testing::HttpOrigin() + c.pathAndQuery, Bare());
    const std::vector<std::string> requests = testing::ReceivedRequests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(WithoutPort(requests.back()), "GET " + c.requestTarget + " HTTP/1.1\r\n" + TransportLines(0, false));
  }
}

struct BlockCase {
  Text extraHeaders;         // sent as given (no defaults, no rewriting of names)
  std::string lines;         // what goes out before the transport's own lines; "710": refused
  std::string ownLines = TransportLines(0, false);
};

TEST(WebRequestWire, TheHeaderBlockIsTakenLineByLineAsWinHttpTakesIt) {
  const BlockCase cases[] = {
      {"A:1\r\nB:   2  ", "A: 1\r\nB: 2  \r\n"},          // "Name: value", leading blanks dropped
      {"A: 1\r\n\r\nB: 2", "A: 1\r\nB: 2\r\n"},           // an empty line is skipped
      {"A: 1\r\nno colon\r\nB: 2", "A: 1\r\nB: 2\r\n"},   // so is a line that is not a header
      {"A: 1\nB: 2", "A: 1\r\nB: 2\r\n"},                 // a lone LF ends a line too
      {"A: 1\rB: 2\r", "A: 1\r\nB: 2\r\n"},               // and a lone CR: no value holds a line break
      {"A: 1\r\nA: 2", "A: 1\r\nA: 2\r\n"},               // both lines of one name
      {Gbk(u8"X-Gbk: 中文"), "X-Gbk: \xE4\xB8\xAD\xE6\x96\x87\r\n"},  // UTF-8 on the wire
      {"\r\nA: 1", "710"},                                // the first line decides
      {"A : 1", "710"},
      {" A: 1", "710"},
      {"Host: other.example\r\nConnection: close", "Host: other.example\r\nConnection: close\r\n", "\r\n"},
  };
  int n = 0;
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(Str(c.extraHeaders));
    const std::string marker = std::string("/echo?block=") + std::to_string(++n);
    const Reply reply = Call(HttpUrl(marker), Bare({.extraHeaders = c.extraHeaders}));
    if (c.lines == "710") {
      EXPECT_EQ(reply.statusText, kErrorAddHeaders);
      EXPECT_TRUE(ReceivedRequestsWith(marker).empty());
      continue;
    }
    EXPECT_EQ(OnlyRequestWith(marker), "GET " + marker + " HTTP/1.1\r\n" + c.lines + c.ownLines);
  }
}

TEST(WebRequestWire, CallerHeadersGoFirstAndCookiesLast) {
  WebRequestOptions options{.extraHeaders = "x-trace: 1\r\naccept: text/plain"};
  options.mergeCookies = false;
  const Reply reply = Call(HttpUrl("/echo?headers=1"), options, "a=1; b=2");
  EXPECT_EQ(OnlyRequestWith("/echo?headers=1"),
            "GET /echo?headers=1 HTTP/1.1\r\nX-Trace: 1\r\nAccept: text/plain\r\n"
            "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
            "Accept-Encoding: gbk, GB2312\r\nAccept-Language: zh-cn\r\nCache-Control: no-cache\r\n"
            "Cookie: a=1; b=2\r\n" +
                TransportLines(0, false));
  EXPECT_EQ(reply.cookies, "a=1; b=2");
}

// Without caller lines and defaults the Cookie line is the whole block, and it goes out.
TEST(WebRequestWire, ACookieLineAloneGoesOut) {
  WebRequestOptions options = Bare();
  options.normaliseNames = true;
  options.mergeCookies = false;
  const Reply reply = Call(HttpUrl("/echo?cookie-only=1"), options, "a=1");
  EXPECT_EQ(OnlyRequestWith("/echo?cookie-only=1"),
            "GET /echo?cookie-only=1 HTTP/1.1\r\nCookie: a=1\r\n" + TransportLines(0, false));
  EXPECT_EQ(reply.statusText, "200 OK");
}

TEST(WebRequestWire, HttpsWithASelfSignedCertificateGoesThrough) {
  const Reply reply = Call(testing::HttpsUrl("/echo?tls=1"), Bare({.method = kMethodPost, .bodyText = "x=1"}));
  EXPECT_EQ(reply.statusText, "200 OK");
  const std::string request = OnlyRequestWith("/echo?tls=1");
  EXPECT_EQ(request, "POST /echo?tls=1 HTTP/1.1\r\n" + TransportLines(3) + "x=1");
  EXPECT_EQ(WithoutPort(Str(reply.text)), request);
}

// The body of a recorded request: what follows its header block.
std::string BodyOf(const std::string& request) {
  const std::size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// ---- the server's certificate ---------------------------------------------------------------

// A caller that wants the server verified gets through only to a server that the system trusts,
// or, with pins, whose key matches one of them; a refused server never receives the request. No
// certificate here chains to a root the system trusts (its store is never touched), so
// verification is seen by its refusals and pins by their acceptance. Every other call keeps
// ignoring certificate errors.
TEST(WebRequestCertificate, OnlyATrustedOrPinnedServerReceivesTheRequest) {
  using testing::TlsOrigin;
  using testing::TlsPin;
  struct Case {
    const char* name;
    std::string origin;
    bool verify;
    std::string pins;
    bool accepted;
  };
  const Case cases[] = {
      {"self-signed for another name", TlsOrigin("OTHER_NAME"), true, "", false},
      {"self-signed for 127.0.0.1", TlsOrigin("IP"), true, "", false},
      {"expired", TlsOrigin("EXPIRED"), true, "", false},
      {"a matching pin", TlsOrigin("IP"), true, TlsPin("IP"), true},
      {"one of two pins matching", TlsOrigin("IP"), true, TlsPin("UNUSED") + ";" + TlsPin("IP"), true},
      {"a mismatched pin", TlsOrigin("IP"), true, TlsPin("UNUSED"), false},
      {"a pin of another name's key", TlsOrigin("OTHER_NAME"), true, TlsPin("OTHER_NAME"), true},
      {"a pin of an expired certificate's key", TlsOrigin("EXPIRED"), true, TlsPin("EXPIRED"), true},
      {"not verified", TlsOrigin("OTHER_NAME"), false, "", true},
      {"not verified, pins unused", TlsOrigin("IP"), false, TlsPin("UNUSED"), true},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.origin.empty());
    const std::string marker = "/echo?certificate=" + std::to_string(++row);
    RequestFailure failure = RequestFailure::kNone;
    const Reply reply = Call("https://" + c.origin + marker,
                             Bare({.method = kMethodPost, .bodyText = "link", .timeoutSeconds = 10,
                                   .verifyCertificate = c.verify, .keyPins = Text(c.pins), .failure = &failure}));
    if (c.accepted) {
      EXPECT_EQ(reply.statusText, "200 OK");
      EXPECT_EQ(failure, RequestFailure::kNone);
      EXPECT_EQ(ReceivedRequestsWith(marker).size(), 1u);
    } else {
      EXPECT_EQ(reply.statusText, kErrorSend);
      EXPECT_EQ(reply.text, "");
      EXPECT_EQ(failure, RequestFailure::kCertificate);
      if (WineDiffers(WineDifference::kHeadSentBeforeThePinCheck) && !c.pins.empty()) {
        for (const std::string& request : ReceivedRequestsWith(marker)) EXPECT_EQ(BodyOf(request), "");
      } else {
        EXPECT_TRUE(ReceivedRequestsWith(marker).empty());
      }
    }
  }
}

// ---- failures -----------------------------------------------------------------------------

TEST(WebRequestFailure, AnAddressWithoutSchemeFailsAndLeavesTheOutputsAlone) {
  const Reply reply = Call(testing::HttpOrigin() + "/plain");
  EXPECT_EQ(reply.statusText, kErrorCrackUrl);
  EXPECT_EQ(reply.text, "");
  EXPECT_EQ(reply.responseHeaders, "(untouched)");
  EXPECT_EQ(reply.location, "(untouched)");
  EXPECT_EQ(reply.responseBytes, ByteSet({1, 2, 3}));
  EXPECT_EQ(Call("ftp://127.0.0.1/x").statusText, kErrorCrackUrl);
  EXPECT_EQ(Call("http://127.0.0.1:99999/x").statusText, kErrorCrackUrl);
}

TEST(WebRequestFailure, NobodyListeningOrNoSuchHostFailsToSend) {
  const Reply refused = Call("http://127.0.0.1:" + testing::ClosedPort() + "/x");
  EXPECT_EQ(refused.statusText, kErrorSend);
  EXPECT_EQ(refused.text, "");
  EXPECT_EQ(Call("http:///x").statusText, kErrorSend);
  EXPECT_EQ(Call("http://no-such-host.invalid/x", {.timeoutSeconds = 5}).statusText, kErrorSend);
}

TEST(WebRequestFailure, AServerThatNeverAnswersRunsIntoTheTimeout) {
  // The service answers /never only after 8 seconds.
  const Reply reply = Call(HttpUrl("/never?timeout=2"), Bare({.timeoutSeconds = 2}));
  if (WineDiffers(WineDifference::kNoTimeOutForTheHead)) {
    EXPECT_EQ(reply.text, "late");
    return;
  }
  EXPECT_EQ(reply.statusText, kErrorNoResponse);
  EXPECT_EQ(reply.text, "");
  EXPECT_EQ(reply.responseHeaders, "(untouched)");
}

TEST(WebRequestFailure, ABodyCutShortComesBackAsFarAsItCame) {
  // Reset after 100000 of 200000 bytes: what came is returned and the status shows the status
  // line, not the read error.
  const Reply reset = Call(HttpUrl("/reset"), Bare());
  EXPECT_EQ(reset.statusText, "200 OK");
  EXPECT_EQ(reset.responseBytes.Length(), 100000);
  EXPECT_EQ(Str(reset.text).substr(0, 12), "0123456789ab");
  // 30 of 60 bytes, then a pause longer than the time-out.
  const Reply stalled = Call(HttpUrl("/stall"), Bare({.timeoutSeconds = 2}));
  EXPECT_EQ(stalled.statusText, "200 OK");
  EXPECT_EQ(stalled.text, "0123456789abcdefghijklmnopqrst");
  // 10 bytes every 0.4 seconds: each wait is shorter than the time-out, so all of it comes.
  const Reply dripped = Call(HttpUrl("/drip"), Bare({.timeoutSeconds = 1}));
  EXPECT_EQ(dripped.statusText, "200 OK");
  EXPECT_EQ(dripped.responseBytes.Length(), 60);
}

TEST(WebRequestReply, BodiesOfEveryLengthKind) {
  const Reply empty = Call(HttpUrl("/empty"), Bare());
  EXPECT_EQ(empty.statusText, "200 OK");
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.responseBytes, ByteSet());
  EXPECT_EQ(empty.responseHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_EQ(Call(HttpUrl("/close-delimited"), Bare()).text, "until the end");
  EXPECT_EQ(Call(HttpUrl("/chunked"), Bare()).text, "in one chunk");
  const Reply missing = Call(HttpUrl("/not-found-here"), Bare());
  EXPECT_EQ(missing.statusText, "404 Not Found");
  EXPECT_EQ(missing.text, "nothing");
}

TEST(WebRequestReply, TheHeaderBlockComesBackAsTheServerWroteIt) {
  const Reply odd = Call(HttpUrl("/odd"), Bare());
  EXPECT_EQ(odd.statusText, "200 Fine Thanks");
  EXPECT_EQ(odd.responseHeaders,
            "HTTP/1.0 200 Fine Thanks\r\nx-lower:no-space\r\nX-Spaces:   three  \r\nX-Empty:\r\n"
            "Content-Length: 3\r\nConnection: keep-alive\r\n\r\n");
  // Header bytes are read in the system's code page.
  const Text gbk = Call(HttpUrl("/nonascii-header"), Bare()).responseHeaders;
  if (WineDiffers(WineDifference::kHeadEndsAtANonAsciiValue)) {
    EXPECT_EQ(gbk, Gbk(u8"HTTP/1.1 200 OK\r\nX-Gbk: 中文"));
    return;
  }
  EXPECT_EQ(gbk, Gbk(u8"HTTP/1.1 200 OK\r\nX-Gbk: 中文\r\nContent-Length: 1\r\nConnection: keep-alive\r\n\r\n"));
}

TEST(WebRequestReply, AnOversizedHeaderBlockIsRefused) {
  const Reply reply = Call(HttpUrl("/big-header"), Bare());
  if (WineDiffers(WineDifference::kHeadOfAnySize)) {
    EXPECT_EQ(reply.text, "big");
    return;
  }
  EXPECT_EQ(reply.statusText, kErrorNoResponse);
}

// ---- limits a server can push -------------------------------------------------------------

// A reply of 100000 bytes with a Set-Cookie and a Location line, whatever its length kind: a cap
// of its length takes it whole, one byte less refuses it without writing any output but the status.
TEST(WebRequestLimits, AReplyUpToTheCapIsReadAndOneByteMoreFailsWritingNothing) {
  for (const char* path : {"/capped", "/capped-chunked", "/capped-close-delimited"}) {
    SCOPED_TRACE(path);
    const Reply whole = Call(HttpUrl(path), Bare({.maxReplyBytes = 100000}));
    EXPECT_EQ(whole.statusText, "200 OK");
    EXPECT_EQ(whole.responseBytes.Length(), 100000);
    EXPECT_EQ(whole.newCookies, "capped=1");
    EXPECT_EQ(whole.location, "/plain?from=capped");
    const Reply over = Call(HttpUrl(path), Bare({.maxReplyBytes = 99999}));
    EXPECT_EQ(over.statusText, kErrorRead);
    EXPECT_EQ(over.text, "");
    EXPECT_EQ(over.responseBytes, ByteSet({1, 2, 3}));
    EXPECT_EQ(over.responseHeaders, "(untouched)");
    EXPECT_EQ(over.location, "(untouched)");
    EXPECT_EQ(over.newCookies, "");
  }
}

TEST(WebRequestLimits, AnEndlessReplyFailsAtTheCap) {
  // Streamed until the client goes: close-delimited, in chunks, and under a Content-Length of
  // 2**40 bytes.
  for (const char* path : {"/endless-close-delimited", "/endless-chunked", "/endless-length"}) {
    SCOPED_TRACE(path);
    const Reply reply = Call(HttpUrl(path), Bare({.maxReplyBytes = 4 << 20}));
    EXPECT_EQ(reply.statusText, kErrorRead);
    EXPECT_EQ(reply.text, "");
    EXPECT_EQ(reply.responseBytes, ByteSet({1, 2, 3}));
    EXPECT_EQ(reply.responseHeaders, "(untouched)");
  }
}

// Both builds hold it: the 32-bit one too, whose 2 GB of address space take the reply's
// accumulator (which grows by doubling) and its text.
TEST(WebRequestLimits, A256MegabyteReplyWithoutCapArrivesWhole) {
  constexpr int32_t kSize = 256 << 20;
  const Reply reply = Call(HttpUrl("/huge"), Bare());
  EXPECT_EQ(reply.statusText, "200 OK");
  ASSERT_EQ(reply.responseBytes.Length(), kSize);
  // The service's pattern: 62 letters and digits, over and over.
  const std::string_view pattern = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string_view bytes = reply.responseBytes.View();
  for (const int32_t at : {0, 61, 62, 1 << 20, kSize / 2 + 7, kSize - 1}) {
    EXPECT_EQ(bytes[static_cast<std::size_t>(at)], pattern[static_cast<std::size_t>(at) % pattern.size()]) << at;
  }
  EXPECT_EQ(reply.text.Length(), kSize);
}

// A reply that the 32-bit build cannot hold ends with the values' fatal error box (after about
// 290 MB, when the accumulator asks for twice that), not with a crash. The 64-bit build would
// hold 1.5 GB, up to the values' own limit of 2 GB, whose box values_test shows without moving
// that much.
TEST(WebRequestLimits, AReplyTooBigForThe32BitBuildEndsWithTheFatalErrorBox) {
  if (sizeof(void*) > 4) GTEST_SKIP() << "a 64-bit build holds the reply";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::AnswerNextMessageBox([](const testing::BoxSeen& box) {
          const std::u16string_view start = u"运行时出错!\n错误信息：分配 ";
          const std::u16string_view end = u" 字节内存失败!";
          if (box.caption != u"错误" || !box.errorIcon || !box.text.starts_with(start) ||
              !box.text.ends_with(end)) {
            std::_Exit(3);
          }
        });
        (void)Call(HttpUrl("/huge-1536mb"), Bare());
      },
      ::testing::ExitedWithCode(testing::FatalExitCode()), "");
}

// 100000 header lines "X-Line: n" (1.5 MB), and one header line "X-Fill: xxx..." of 1 MB.
TEST(WebRequestLimits, HugeHeaderBlocksAreRefusedWhereWindowsRefusesThem) {
  std::string lines = "HTTP/1.1 200 OK\r\n";
  for (int n = 0; n < 100000; ++n) lines += "X-Line: " + std::to_string(n) + "\r\n";
  const std::string close = "Connection: keep-alive\r\n\r\n";
  const struct {
    const char* path;
    const char* body;
    std::string wineBlock;  // the block that Wine's WinHTTP gives
  } cases[] = {
      {"/header-lines", "lines", lines + "Content-Length: 5\r\n" + close},
      {"/header-line-1mb", "long",
       "HTTP/1.1 200 OK\r\nX-Fill: " + std::string(1459 - 8, 'x') + "\r\nContent-Length: 4\r\n" + close},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Reply reply = Call(HttpUrl(c.path), Bare());
    // The blocks are compared, not printed: they run to megabytes.
    if (WineDiffers(WineDifference::kHeadOfAnySize)) {
      EXPECT_EQ(reply.statusText, "200 OK");
      EXPECT_EQ(reply.text, c.body);
      EXPECT_TRUE(Str(reply.responseHeaders) == c.wineBlock) << reply.responseHeaders.View().size() << " bytes";
      continue;
    }
    EXPECT_EQ(reply.statusText, kErrorNoResponse);
    EXPECT_EQ(reply.text, "");
    EXPECT_TRUE(reply.responseHeaders == "(untouched)") << reply.responseHeaders.View().size() << " bytes";
  }
}

// A call that bounds its reply bounds the response's header block to 64 KB, Windows' default,
// also where the transport would take more.
TEST(WebRequestLimits, ACallThatBoundsItsReplyBoundsItsHead) {
  RequestFailure failure = RequestFailure::kNone;
  const Reply reply = Call(HttpUrl("/header-lines"), Bare({.maxReplyBytes = 1 << 20, .failure = &failure}));
  if (WineDiffers(WineDifference::kHeadOfAnySize)) {
    EXPECT_EQ(reply.statusText, "200 OK");
    return;
  }
  EXPECT_EQ(reply.statusText, kErrorNoResponse);
  EXPECT_EQ(reply.text, "");
  EXPECT_EQ(failure, RequestFailure::kReplyTooLong);
}

struct Outcome {
  std::string status;  // the status text the call ends with
  std::string text;    // the reply it gives: what came of the 20-byte body
};

struct CutCase {
  const char* stage;  // where the service cuts the connection (http_server.py's "reset")
  const char* way;    // "rst": a reset; "fin": a plain close
  Outcome outcome;
  // Where Wine's WinHTTP ends otherwise, and the difference that makes it.
  std::optional<std::pair<WineDifference, Outcome>> wine = std::nullopt;
};

// The connection cut at each stage of the answer. Before the header block is whole, the call
// fails with 712; after it, the body is returned as far as it came, with the status line.
TEST(WebRequestLimits, AConnectionCutAtAnyStageEndsTheCall) {
  const Outcome noResponse{kErrorNoResponse, ""};
  // The -1 bytes then reported ready the routine reads as none.
  const std::pair halfBlock{WineDifference::kHalfHeadTakenWhole, Outcome{"200 OK", ""}};
  const CutCase cases[] = {
      {"before-status", "rst", noResponse},
      {"before-status", "fin", noResponse},
      {"in-status", "rst", noResponse},
      {"in-status", "fin", noResponse},
      {"in-headers", "rst", noResponse, halfBlock},
      {"in-headers", "fin", noResponse, halfBlock},
      {"after-headers", "rst", {"200 OK", ""}},
      {"after-headers", "fin", {"200 OK", ""}},
      {"in-body", "rst", {"200 OK", "0123456789"}},
      {"in-body", "fin", {"200 OK", "0123456789"}},
      {"in-chunk", "rst", {"200 OK", "01234"}},
      {"in-chunk", "fin", {"200 OK", "01234"}},
      {"between-chunks", "rst", {"200 OK", "0123456789"},
       std::pair{WineDifference::kResetLosesTheLastChunk, Outcome{"200 OK", ""}}},
      {"between-chunks", "fin", {"200 OK", "0123456789"}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + " " + c.way);
    const Reply reply = Call(HttpUrl(std::string("/cut-") + c.stage + "-" + c.way), Bare());
    const Outcome& expected = c.wine && WineDiffers(c.wine->first) ? c.wine->second : c.outcome;
    EXPECT_EQ(reply.statusText, Text(expected.status));
    EXPECT_EQ(reply.text, Text(expected.text));
  }
}

// ---- redirects ------------------------------------------------------------------------------

TEST(WebRequestRedirect, NoRedirectReturnsTheRedirectItself) {
  const Reply reply = Call(HttpUrl("/found"), Bare({.noRedirect = true}));
  EXPECT_EQ(reply.statusText, "302 Found");
  EXPECT_EQ(reply.location, "/plain?from=found");
  EXPECT_EQ(reply.text, "moved");
  EXPECT_TRUE(ReceivedRequestsWith("/plain?from=found").empty());
}

TEST(WebRequestRedirect, AChainIsFollowedAndOnlyTheLastResponseCounts) {
  const Reply reply = Call(HttpUrl("/chain1?follow"), Bare());
  EXPECT_EQ(reply.statusText, "200 OK");
  EXPECT_EQ(reply.location, "(untouched)");
  EXPECT_EQ(reply.newCookies, "three=3");  // the Set-Cookie lines of the redirects are not seen
  EXPECT_EQ(reply.responseHeaders,
            "HTTP/1.1 200 OK\r\nSet-Cookie: three=3; path=/\r\nContent-Type: text/plain\r\nContent-Length: 71\r\n"
            "Connection: keep-alive\r\n\r\n");
  EXPECT_EQ(WithoutPort(Str(reply.text)), "GET /chain3 HTTP/1.1\r\n" + TransportLines(0, false));
}

TEST(WebRequestRedirect, ALoopEndsAfterTenRedirects) {
  const std::size_t before = ReceivedRequestsWith("GET /loop ").size();
  const Reply reply = Call(HttpUrl("/loop"), Bare());
  EXPECT_EQ(reply.statusText, kErrorNoResponse);
  EXPECT_EQ(ReceivedRequestsWith("GET /loop ").size() - before, 11u);
}

struct RedirectCase {
  const char* path;
  std::string followUp;  // what the service receives next; empty: the redirect is not followed
};

TEST(WebRequestRedirect, A307KeepsThePostAnd301Or302MakeItAGet) {
  const RedirectCase cases[] = {
      {"/r307", "POST /echo?after=307 HTTP/1.1\r\n" + TransportLines(3) + "abc"},
      {"/r301", "GET /echo?after=301 HTTP/1.1\r\n" + TransportLines(0, false)},
      {"/r302", "GET /echo?after=302 HTTP/1.1\r\n" + TransportLines(0, false)},
      {"/r303", ""},  // 303 and 308 are returned, not followed
      {"/r308", ""},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string after = std::string("after=") + (c.path + 2);
    const std::size_t before = ReceivedRequestsWith(after).size();
    const Reply reply = Call(HttpUrl(c.path), Bare({.method = kMethodPost, .bodyText = "abc", .timeoutSeconds = 3}));
    std::vector<std::string> followUps = ReceivedRequestsWith(after);
    // The service records a request once it has read it whole. Wine's follow-up GET announces a
    // body that never comes, so it is recorded when Wine lets the connection go, which may be
    // just after the call has returned: give the record a few seconds to appear.
    for (int wait = 0; !c.followUp.empty() && followUps.size() <= before && wait < 50; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      followUps = ReceivedRequestsWith(after);
    }
    if (c.followUp.empty()) {
      EXPECT_EQ(followUps.size(), before);
      EXPECT_EQ(Str(reply.statusText).substr(0, 3), c.path + 2);
      continue;
    }
    ASSERT_EQ(followUps.size(), before + 1);
    if (WineDiffers(WineDifference::kRedirectedGetKeepsTheLength) && c.followUp.starts_with("GET")) {
      // The service stops waiting for the announced body after two seconds.
      EXPECT_EQ(WithoutPort(followUps.back()), c.followUp.substr(0, c.followUp.size() - 26) +
                                                   "Content-Length: 3\r\nConnection: Keep-Alive\r\n\r\n");
      continue;
    }
    EXPECT_EQ(WithoutPort(followUps.back()), c.followUp);
    EXPECT_EQ(reply.statusText, "200 OK");
  }
}

TEST(WebRequestRedirect, FromHttpsToHttpIsNotFollowed) {
  const Reply reply = Call(testing::HttpsUrl("/to-http"), Bare());
  EXPECT_TRUE(ReceivedRequestsWith("after=https").empty());
  if (WineDiffers(WineDifference::kHttpsToHttpRedirectFails)) {
    EXPECT_EQ(reply.statusText, kErrorNoResponse);
    return;
  }
  EXPECT_EQ(reply.statusText, "302 Found");
  EXPECT_EQ(reply.location, Text("http://" + testing::HttpOrigin() + "/echo?after=https"));
}

// ---- cookies ---------------------------------------------------------------------------------

TEST(WebRequestCookies, SetCookieLinesAreCollectedAndMergedWithTheSentList) {
  Reply reply;
  reply.newCookies = "old=0";
  WebRequestOptions options{.newCookies = &reply.newCookies};
  options.cookies = &reply.cookies;
  reply.cookies = "a=1; sid=1";
  reply.text = WebRequest(Text(HttpUrl("/cookies?merge")), options);
  EXPECT_EQ(reply.newCookies, "old=0; sid=7; lang=zh; a=1");
  EXPECT_EQ(reply.cookies, "old=0; sid=7; lang=zh; a=1");
  EXPECT_NE(Str(reply.text).find("\r\nCookie: a=1; sid=1\r\n"), std::string::npos);

  Text kept = "x=1";
  Text received;
  WebRequestOptions unmerged{.newCookies = &received};
  unmerged.cookies = &kept;
  unmerged.mergeCookies = false;
  (void)WebRequest(Text(HttpUrl("/cookies?unmerged")), unmerged);
  EXPECT_EQ(kept, "x=1");
  EXPECT_EQ(received, "sid=7; lang=zh");
}

TEST(WebRequestCookies, WinHttpsOwnCookiesAreOffWithoutCookiesAndOnWithThem) {
  // Without cookies of the caller's, the cookie set by the redirect is not sent on.
  Call(HttpUrl("/cookie-redirect?own=off"));
  const std::vector<std::string> off = ReceivedRequestsWith("after=cookie");
  ASSERT_FALSE(off.empty());
  EXPECT_EQ(off.back().find("Cookie"), std::string::npos);
  // With them, it is added to the caller's Cookie line for the rest of the chain.
  Call(HttpUrl("/cookie-redirect?own=on"), {}, "c=3");
  const std::vector<std::string> on = ReceivedRequestsWith("after=cookie");
  ASSERT_EQ(on.size(), off.size() + 1);
  EXPECT_NE(on.back().find("\r\nCookie: c=3; jar=1\r\nHost: "), std::string::npos);
  // A cookie without a path belongs to the path that set it and those below it; shorter
  // paths go first.
  Call(HttpUrl("/jar-path/set"), {}, "c=3");
  const std::vector<std::string> below = ReceivedRequestsWith("/jar-path/set/below");
  ASSERT_EQ(below.size(), 1u);
  EXPECT_NE(below.back().find("\r\nCookie: c=3; root=1; nopath=1\r\n"), std::string::npos);
}

// ---- credentials -----------------------------------------------------------------------------

TEST(WebRequestCredentials, BasicCredentialsGoWithTheFirstRequest) {
  const Reply reply = Call(HttpUrl("/basic?both"), Bare({.userName = "user", .password = "secret"}));
  EXPECT_EQ(reply.statusText, "200 OK");
  EXPECT_EQ(reply.text, "welcome");
  EXPECT_EQ(OnlyRequestWith("/basic?both"),
            "GET /basic?both HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"
            "Connection: Keep-Alive\r\n\r\n");
  // They replace an Authorization line of the caller's.
  Call(HttpUrl("/basic?replaced"),
       Bare({.extraHeaders = "Authorization: Basic eA==\r\nX: 1", .userName = "u", .password = "p"}));
  EXPECT_EQ(OnlyRequestWith("/basic?replaced"),
            "GET /basic?replaced HTTP/1.1\r\nX: 1\r\nHost: 127.0.0.1:PORT\r\nAuthorization: Basic dTpw\r\n"
            "Connection: Keep-Alive\r\n\r\n");
}

TEST(WebRequestCredentials, OnlyOneOfUserNameAndPasswordSendsNone) {
  for (const auto& [user, password] : {std::pair<Text, Text>{"user", ""}, {"", "secret"}}) {
    const Reply reply = Call(HttpUrl("/basic?one"), Bare({.userName = user, .password = password}));
    EXPECT_EQ(reply.statusText, "401 Unauthorized");
  }
  for (const std::string& request : ReceivedRequestsWith("/basic?one")) {
    EXPECT_EQ(request.find("Authorization"), std::string::npos);
  }
}

TEST(WebRequestCredentials, TheProxyTakesHttpRequestsWithItsCredentials) {
  if (testing::HttpProxy().empty()) GTEST_SKIP() << "tinyproxy is not installed";
  const Text proxy(testing::HttpProxy());
  WebRequestOptions withCredentials = Bare({.proxyAddress = proxy,
                                            .proxyUserName = Text(testing::ProxyUser()),
                                            .proxyPassword = Text(testing::ProxyPassword())});
  const Reply reply = Call(HttpUrl("/echo?proxy=1"), withCredentials);
  if (WineDiffers(WineDifference::kNoProxyByScheme)) {
    EXPECT_EQ(reply.statusText, kErrorSend);
    return;
  }
  const Reply refused = Call(HttpUrl("/echo?proxy=2"), Bare({.proxyAddress = proxy}));
  const Reply tunnel = Call(testing::HttpsUrl("/echo?proxy=3"), withCredentials);
  EXPECT_EQ(reply.statusText, "200 OK");
  EXPECT_EQ(WithoutPort(Str(reply.text)), OnlyRequestWith("/echo?proxy=1"));
  EXPECT_EQ(refused.statusText, "407 Proxy Authentication Required");
  EXPECT_TRUE(ReceivedRequestsWith("/echo?proxy=2").empty());
  EXPECT_EQ(tunnel.statusText, "200 OK");
  // Through the tunnel the request arrives as it was sent.
  EXPECT_EQ(OnlyRequestWith("/echo?proxy=3"), "GET /echo?proxy=3 HTTP/1.1\r\n" + TransportLines(0, false));
}

}  // namespace
}  // namespace brisel

namespace brisel {
namespace {

// Another thread cancels a call that waits in the transport, at each stage of a request: the
// call returns, failed at the step it was in, long before the server would have let it go (two
// minutes) or the time-out (100 s). The bound only catches a call that does not end at all.
TEST(WebRequestCancel, AnotherThreadEndsACallBlockedAtAnyStage) {
  struct Case {
    std::string url;
    const char* statusText;  // the step's error text; "(untouched)": the body's read leaves it alone
    // Where Wine's WinHTTP is in another step then (WineDifference::kHeadReadInTheSend).
    const char* wineStatusText = nullptr;
  };
  const Case cases[] = {
      // The plain listener never answers a TLS handshake: the send waits for it.
      {"https://" + testing::HttpOrigin() + "/silent?tls-handshake", kErrorSend},
      {HttpUrl("/silent"), kErrorNoResponse, kErrorSend},          // waits for the status line
      {HttpUrl("/drip-head-slow"), kErrorNoResponse, kErrorSend},  // the head comes four bytes a second
      {HttpUrl("/redirect-drip-slow"), kErrorNoResponse},          // a redirect's body, dripping
      {HttpUrl("/drip-body-slow"), "(untouched)"},                 // the body comes four bytes a second
      {HttpUrl("/half-body"), "(untouched)"},                      // waits for the rest of the body
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::stop_source stop;
    std::optional<Reply> reply;
    RequestFailure failure = RequestFailure::kNone;
    const auto started = std::chrono::steady_clock::now();
    std::thread caller([&] {
      reply = Call(c.url, Bare({.timeoutSeconds = 100, .stopToken = stop.get_token(), .failure = &failure}));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop.request_stop();
    caller.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, "");
    EXPECT_EQ(failure, RequestFailure::kCancelled);
    const bool inTheSend = WineDiffers(WineDifference::kHeadReadInTheSend) && c.wineStatusText != nullptr;
    EXPECT_EQ(reply->statusText, inTheSend ? c.wineStatusText : c.statusText);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  }
}

TEST(WebRequestCancel, ACallAfterTheCancelFailsAtItsFirstHandle) {
  std::stop_source stop;
  stop.request_stop();
  const Reply reply = Call(HttpUrl("/plain?after-cancel"), Bare({.stopToken = stop.get_token()}));
  EXPECT_EQ(reply.statusText, kErrorOpenSession);
  EXPECT_EQ(reply.text, "");
  EXPECT_TRUE(ReceivedRequestsWith("/plain?after-cancel").empty());
}

TEST(WebRequestLimits, ARedirectWhoseBodyNeverEndsFails) {
  // WinHTTP reads at most 1 MB of a redirect's body before it gives up on the request.
  if (WineDiffers(WineDifference::kRedirectBodyWithoutLimit)) GTEST_SKIP() << "Wine reads it without limit";
  RequestFailure failure = RequestFailure::kNone;
  const Reply reply = Call(HttpUrl("/redirect-endless"), Bare({.timeoutSeconds = 10, .failure = &failure}));
  EXPECT_EQ(reply.text, "");
  EXPECT_EQ(reply.statusText, kErrorNoResponse);
  EXPECT_EQ(failure, RequestFailure::kReplyTooLong);
}

TEST(WebRequestCharset, ADeclarationCountsOnlyWhenTheCallerWantsIt) {
  // The body declares UTF-7 inside a JSON string: re-decoded by default, left as it came when the
  // charset step is off.
  const std::string body = R"({"m":"<meta charset=utf-7>+ZYdl-"})";
  const Reply asSent = Call(HttpUrl("/charset-in-string"), Bare({.decodeDeclaredCharset = false}));
  EXPECT_EQ(Str(asSent.text), body);
  EXPECT_EQ(Str(asSent.responseBytes), body);
  const Reply decoded = Call(HttpUrl("/charset-in-string"), Bare());
  EXPECT_EQ(Str(decoded.responseBytes), body);
  // The re-decoding is "Adodb.Stream"'s, whose members Wine 8 cannot call: there the text stays.
  if (StreamMembersCallable()) {
    EXPECT_NE(Str(decoded.text), body);
  }
}

}  // namespace
}  // namespace brisel
