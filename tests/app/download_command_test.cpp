// What the download command makes of the service: the request document, which "data" of a
// successful reply reaches the browser (only the value of a JSON string that is a web address,
// tests/http/web_address_test.cpp says which are, without its quotes, with its escapes undone and
// converted back to the program's text unchanged), the message it shows and the cause it gives
// for a failure.
#include <gtest/gtest.h>

#include "app/download_command.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

struct AddressCase {
  const char8_t* json;     // the JSON text of "data" as GetJson gives it
  const char8_t* address;  // what the browser gets; "" for nothing
};

const AddressCase kCases[] = {
    // Web addresses: the quotes go, the escapes are undone, the rest stays as it is.
    {u8R"("http:\/\/h.example\/a\u0026b")", u8"http://h.example/a&b"},
    {u8R"("http://h.example/文档.pdf")", u8"http://h.example/文档.pdf"},
    // Other JSON values.
    {u8"", u8""},
    {u8"null", u8""},
    {u8"42", u8""},
    {u8"true", u8""},
    {u8R"({"url":"http://h.example/"})", u8""},
    {u8R"(["http://h.example/"])", u8""},
    {u8R"("")", u8""},
    {u8R"(")", u8""},
    {u8R"("http://h.example/"x")", u8""},
    {u8R"("http://h.example/\")", u8""},
    {u8R"("http://h.example/\q")", u8""},
    {u8R"("http://h.example/\u00")", u8""},
};

TEST(WebAddressFromJson, OnlyAWebAddressReachesTheBrowser) {
  for (const AddressCase& c : kCases) {
    SCOPED_TRACE(Hex(Gbk(c.json).View()));
    EXPECT_EQ(WebAddressFromJson(Gbk(c.json)), Gbk(c.address));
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
  while (chinese.size() < start.size() + 2 * (2048 - start.size())) chinese += "\xCE\xC4";  // 文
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
    {"\xCE\xC4\xB5\xB5", "7B 22 75 72 6C 22 3A 22 CE C4 B5 B5 22 7D"},  // 文档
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
    const char8_t* statusText;
    const char8_t* cause;
  };
  const Case cases[] = {
      {RequestFailure::kBeforeAnswer, u8"711 发送请求失败!", u8"无法连接到下载服务。"},
      {RequestFailure::kNoAnswer, u8"712 服务器未响应!", u8"下载服务没有及时回答。"},
      {RequestFailure::kTimedOut, u8"712 服务器未响应!", u8"下载服务没有及时回答。"},
      {RequestFailure::kCancelled, u8"", u8"下载服务没有及时回答。"},
      {RequestFailure::kCertificate, u8"711 发送请求失败!", u8"下载服务的证书不可信。"},
      {RequestFailure::kReplyTooLong, u8"713 读取数据失败!", u8"下载服务的回答无法读取。"},
      {RequestFailure::kNoHeaders, u8"", u8"下载服务的回答无法读取。"},
      {RequestFailure::kNone, u8"200 OK", u8"下载服务的回答无法读取。"},
      {RequestFailure::kNone, u8"204 No Content", u8"下载服务的回答无法读取。"},
      {RequestFailure::kNone, u8"502 Bad Gateway", u8"下载服务的回答无法读取（HTTP 502）。"},
      {RequestFailure::kNone, u8"404", u8"下载服务的回答无法读取（HTTP 404）。"},
      {RequestFailure::kNone, u8"", u8"下载服务的回答无法读取。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(Gbk(c.cause).View()));
    EXPECT_EQ(FailureCause(c.failure, Gbk(c.statusText)), Gbk(c.cause));
  }
  EXPECT_EQ(DeadlineCause(), Gbk(u8"下载服务没有及时回答。"));
  EXPECT_EQ(FailureMessage(Gbk(u8"无法连接到下载服务。")), Gbk(u8"下载失败\n无法连接到下载服务。"));
}

// The service's message as a person reads it, from its JSON text as GetJson gives it (GBK).
TEST(ShownMessage, AStringIsItsValueAndAnythingElseItsJsonText) {
  struct Case {
    const char8_t* json;
    const char8_t* shown;
  };
  const Case cases[] = {
      {u8R"("该文库暂不支持")", u8"该文库暂不支持"},
      {u8R"("line\nnext \"quoted\" \u6587\\")", u8"line\nnext \"quoted\" 文\\"},
      {u8"2", u8"2"},
      {u8"true", u8"true"},
      {u8R"({"code":7})", u8R"({"code":7})"},
      {u8R"([1,"a"])", u8R"([1,"a"])"},
      {u8R"("")", u8""},
      {u8"", u8""},
      {u8"null", u8""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(Gbk(c.json).View()));
    EXPECT_EQ(ShownMessage(Gbk(c.json)), Gbk(c.shown));
  }
}

}  // namespace
}  // namespace brisel
