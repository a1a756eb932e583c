// Which texts are web addresses that the browser may be handed: only an absolute http(s)
// address with a host, and none that carries a character that could break out of it or hide
// where it leads.
#include "http/web_address.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace brisel {
namespace {

using namespace std::string_view_literals;

struct AddressCase {
  std::u16string_view address;
  bool isWebAddress;
};

const AddressCase kCases[] = {
    // Web addresses.
    {u"http://127.0.0.1:8080/files/a.pdf", true},
    {u"https://dl.example.com/f?id=1&sig=x%2F#part", true},
    {u"HTTPS://Example.COM", true},
    {u"https://[::1]:443/x", true},
    {u"http://h.example/文档.pdf", true},
    {u"http://h.example?q", true},
    // Not a web address: another scheme, a path, no host.
    {u"javascript:alert(1)", false},
    {u"file:///C:/Windows/System32/calc.exe", false},
    {uR"(C:\Windows\System32\calc.exe)", false},
    {uR"(\\server\share\setup.exe)", false},
    {u"//h.example/a", false},
    {u"ftp://h.example/a", false},
    {u"http:h.example", false},
    {u"http://", false},
    {u"http:///path", false},
    {u"http://:80/", false},
    {u"http://h.example:/", false},
    {u"http://h.example:99999/", false},
    {u"http://h.example:8o/", false},
    {u" http://h.example/", false},
    {u"mailto:a@h.example", false},
    // A host the browser and this check could read differently, or a spoofed one.
    {u"http://good.example@evil.example/", false},
    {uR"(http://good.example\@evil.example/)", false},
    {u"http://h_1.example/ok", true},
    {u"http://h.ex ample/", false},
    {u"http://[h.example]/", false},
    // Characters that never stand in an address: controls, blanks, quotes, invisible formatting.
    {u"http://h.example/a\nb", false},
    {u"http://h.example/a\r\nSet-Cookie: x", false},
    {u"http://h.example/a\tb", false},
    {u"http://h.example/a\0b"sv, false},
    {u"http://h.example/a\u007fb", false},
    {u"http://h.example/a\u0085b", false},
    {u"http://h.example/a b", false},
    {u"http://h.example/\" --new-window calc", false},
    {u"http://h.example/<script>", false},
    {u"http://h.example/a|b", false},
    {u"http://h.example/\u202egpj.exe", false},
    {u"http://h.example/\u200b", false},
    {u"http://h.example/\ufeff", false},
};

TEST(WebAddress, OnlyAnAbsoluteHttpAddressWithAHostIsOne) {
  for (const AddressCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.address)));
    EXPECT_EQ(IsWebAddress(c.address), c.isWebAddress);
  }
}

}  // namespace
}  // namespace brisel
