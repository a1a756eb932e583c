// Which "data" of a successful reply reaches the browser: only the value of a JSON string that
// is an absolute http(s) address with a host, without its quotes and with its escapes undone.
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
    {R"("http://127.0.0.1:8080/files/a.pdf")", "http://127.0.0.1:8080/files/a.pdf"},
    {R"("https://dl.example.com/f?id=1&sig=x%2F#part")", "https://dl.example.com/f?id=1&sig=x%2F#part"},
    {R"("HTTPS://Example.COM")", "HTTPS://Example.COM"},
    {R"("http:\/\/h.example\/a\u0026b")", "http://h.example/a&b"},
    {R"("https://[::1]:443/x")", "https://[::1]:443/x"},
    {R"("http://h.example/文档.pdf")", "http://h.example/文档.pdf"},
    {R"("http://h.example?q")", "http://h.example?q"},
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
    // Not a web address: another scheme, a path, no host.
    {R"~("javascript:alert(1)")~", ""},
    {R"("file:///C:/Windows/System32/calc.exe")", ""},
    {R"("C:\\Windows\\System32\\calc.exe")", ""},
    {R"("\\\\server\\share\\setup.exe")", ""},
    {R"("//h.example/a")", ""},
    {R"("ftp://h.example/a")", ""},
    {R"("http:h.example")", ""},
    {R"("http://")", ""},
    {R"("http:///path")", ""},
    {R"("http://:80/")", ""},
    {R"("http://h.example:/")", ""},
    {R"("http://h.example:99999/")", ""},
    {R"("http://h.example:8o/")", ""},
    {R"(" http://h.example/")", ""},
    {R"("mailto:a@h.example")", ""},
    // A host the browser and this check could read differently, or a spoofed one.
    {R"("http://good.example@evil.example/")", ""},
    {R"("http://good.example\\@evil.example/")", ""},
    {R"("http://h_1.example/ok")", "http://h_1.example/ok"},
    {R"("http://h.ex ample/")", ""},
    {R"("http://[h.example]/")", ""},
    // Characters that never stand in an address: controls, blanks, quotes, invisible formatting.
    {R"("http://h.example/a\nb")", ""},
    {R"("http://h.example/a\r\nSet-Cookie: x")", ""},
    {R"("http://h.example/a\tb")", ""},
    {R"("http://h.example/a\u0000b")", ""},
    {R"("http://h.example/a\u007fb")", ""},
    {R"("http://h.example/a\u0085b")", ""},
    {R"("http://h.example/a b")", ""},
    {R"("http://h.example/\" --new-window calc")", ""},
    {R"("http://h.example/<script>")", ""},
    {R"("http://h.example/a|b")", ""},
    {R"("http://h.example/\u202egpj.exe")", ""},
    {R"("http://h.example/\u200b")", ""},
    {R"("http://h.example/\ufeff")", ""},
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
