// What the download command makes of the service: the request document, and which "data" of a
// successful reply reaches the browser: only the value of a JSON string that is a web address
// (tests/http/web_address_test.cpp says which are), without its quotes, with its escapes undone
// and converted back to the program's text unchanged.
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

}  // namespace
}  // namespace brisel
