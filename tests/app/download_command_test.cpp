// What the download command makes of the service: the request document, which "data" of a
// successful reply reaches the browser (only the value of a JSON string that is a web address,
// tests/http/web_address_test.cpp says which are, without its quotes, with its escapes undone and
// converted back to the program's text unchanged), the message it shows and the cause it gives
// for a failure.
#include <gtest/gtest.h>

#include "app/download_command.h"
#include "tests/support/bytes.h"

namespace brisel {
namespace {

struct AddressCase {
  const char* json;     // the JSON text of "data" as GetJson gives it (GBK)
  const char* address;  // what the browser gets; "" for nothing
};

// Narrow literals are GBK: "文档" is CE C4 B5 B5 here, as the program's texts are.
const AddressCase kCases[] = {
    // Web addresses: the quotes go, the escapes are undone, the rest stays as it is.
    {R"("http:\/\/h.example\/a\u0026b")", "http://h.example/a&b"},
    {R"("http://h.example/文档.pdf")", "http://h.example/文档.pdf"},
    // Other JSON values.
    {"", ""},
    {"null", ""},
    {"42", ""},
    {"true", ""},
    {R"({"url":"http://h.example/"})", ""},
    {R"(["http://h.example/"])", ""},
    {R"("")", ""},
    {R"(")", ""},
    {R"("http://h.example/"x")", ""},
    {R"("http://h.example/\")", ""},
    {R"("http://h.example/\q")", ""},
    {R"("http://h.example/\u00")", ""},
};

TEST(WebAddressFromJson, OnlyAWebAddressReachesTheBrowser) {
  for (const AddressCase& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(WebAddressFromJson(Text(c.json)), Text(c.address));
  }
}

// The longest address the browser gets is 2,048 UTF-16 units: a longer one reaches no browser
// whole, and the download fails instead.
TEST(WebAddressFromJson, AnAddressLongerThanTheBrowserTakesIsRefused) {
  const std::string start = "http://h.example/";
  const std::string fits = start + std::string(2048 - start.size(), 'a');
  EXPECT_EQ(WebAddressFromJson(Text(("\"" + fits + "\"").c_str())), Text(fits.c_str()));
  EXPECT_EQ(WebAddressFromJson(Text(("\"" + fits + "a\"").c_str())), Text());
  // Units, not bytes: 2,048 Chinese characters are 4,096 bytes in GBK.
  std::string chinese = start;
  while (chinese.size() < start.size() + 2 * (2048 - start.size())) chinese += "文";
  EXPECT_EQ(WebAddressFromJson(Text(("\"" + chinese + "\"").c_str())), Text(chinese.c_str()));
}

struct BodyCase {
  const char* link;  // GBK, as the box gives it
  const char* hex;   // the document's bytes
};

// The link is written as a JSON string's characters: the document stays JSON whatever was pasted,
// and a link without '"', '\' or control characters gives the bytes it always gave. 乗 is 81 5C
// in GBK and 丂 is 81 40: the second byte of a double-byte character is never escaped.
const BodyCase kBodyCases[] = {
    {"x", "7B 22 75 72 6C 22 3A 22 78 22 7D"},
    {"", "7B 22 75 72 6C 22 3A 22 22 7D"},
    {"文档", "7B 22 75 72 6C 22 3A 22 CE C4 B5 B5 22 7D"},
    {"\x81\x5C\x81\x40", "7B 22 75 72 6C 22 3A 22 81 5C 81 40 22 7D"},
    {"a\"b\\c", "7B 22 75 72 6C 22 3A 22 61 5C 22 62 5C 5C 63 22 7D"},
    {"x\",\"url\":\"y", "7B 22 75 72 6C 22 3A 22 78 5C 22 2C 5C 22 75 72 6C 5C 22 3A 5C 22 79 22 7D"},
    {"\t\r\n\x01\x1f", "7B 22 75 72 6C 22 3A 22 5C 74 5C 72 5C 6E 5C 75 30 30 30 31 5C 75 30 30 31 46 22 7D"},
    // 0x80 is a character of its own (€), so a quote after it is escaped; a lead byte that ends the
    // text stays as it is.
    {"\x80\"", "7B 22 75 72 6C 22 3A 22 80 5C 22 22 7D"},
    {"a\x81", "7B 22 75 72 6C 22 3A 22 61 81 22 7D"},
};

TEST(DownloadRequest, TheLinkIsWrittenAsAJsonString) {
  for (const BodyCase& c : kBodyCases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(Hex(DownloadRun::RequestBody(Text(c.link)).View()), c.hex);
  }
}

// Why a download failed, from how the request routine ended the call: every way it reports, the
// status it read named when the reply was read but is not 2xx (the status decides nothing else).
TEST(FailureCause, EveryWayARequestEndsHasItsCause) {
  struct Case {
    RequestFailure failure;
    const char* statusText;
    const char* cause;
  };
  const Case cases[] = {
      {RequestFailure::kBeforeAnswer, "711 发送请求失败!", "无法连接到下载服务。"},
      {RequestFailure::kNoAnswer, "712 服务器未响应!", "下载服务没有及时回答。"},
      {RequestFailure::kTimedOut, "712 服务器未响应!", "下载服务没有及时回答。"},
      {RequestFailure::kCancelled, "", "下载服务没有及时回答。"},
      {RequestFailure::kCertificate, "711 发送请求失败!", "下载服务的证书不可信。"},
      {RequestFailure::kReplyTooLong, "713 读取数据失败!", "下载服务的回答无法读取。"},
      {RequestFailure::kNoHeaders, "", "下载服务的回答无法读取。"},
      {RequestFailure::kNone, "200 OK", "下载服务的回答无法读取。"},
      {RequestFailure::kNone, "204 No Content", "下载服务的回答无法读取。"},
      {RequestFailure::kNone, "502 Bad Gateway", "下载服务的回答无法读取（HTTP 502）。"},
      {RequestFailure::kNone, "404", "下载服务的回答无法读取（HTTP 404）。"},
      {RequestFailure::kNone, "", "下载服务的回答无法读取。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(std::string_view(c.cause)));
    EXPECT_EQ(FailureCause(c.failure, Text(c.statusText)), Text(c.cause));
  }
  EXPECT_EQ(DeadlineCause(), Text("下载服务没有及时回答。"));
  EXPECT_EQ(FailureMessage(Text("无法连接到下载服务。")), Text("下载失败\n无法连接到下载服务。"));
}

// The service's message as a person reads it, from its JSON text as GetJson gives it (GBK).
TEST(ShownMessage, AStringIsItsValueAndAnythingElseItsJsonText) {
  struct Case {
    const char* json;
    const char* shown;
  };
  const Case cases[] = {
      {R"("该文库暂不支持")", "该文库暂不支持"},
      {R"("line\nnext \"quoted\" \u6587\\")", "line\nnext \"quoted\" 文\\"},
      {"2", "2"},
      {"true", "true"},
      {R"({"code":7})", R"({"code":7})"},
      {R"([1,"a"])", R"([1,"a"])"},
      {R"("")", ""},
      {"", ""},
      {"null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ShownMessage(Text(c.json)), Text(c.shown));
  }
}

}  // namespace
}  // namespace brisel
