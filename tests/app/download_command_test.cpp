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

TEST(DownloadRequest, TheLinkGoesIntoTheDocumentUnchanged) {
  EXPECT_EQ(DownloadRun::RequestBody(Text("x")), Text(R"({"url":"x"})"));
  EXPECT_EQ(DownloadRun::RequestBody(Text()), Text(R"({"url":""})"));
  EXPECT_EQ(DownloadRun::RequestBody(Text(R"(a"b\c)")), Text(R"({"url":"a"b\c"})"));
  EXPECT_EQ(Hex(DownloadRun::RequestBody(Text("文档")).View()), Hex(R"({"url":")") + " CE C4 B5 B5 22 7D");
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
