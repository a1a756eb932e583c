/*
 * Tests how the caller's extra header lines, the method number and the cookie text become the
 * header block handed to the transport. Missing defaults are added after the caller's lines, in
 * table order; each default is left out when its probe appears anywhere in the block, whatever the
 * letter case. One switch adds the defaults. The other capitalises each hyphen-separated word of
 * every name, and also drops colon-less and empty lines and the final CR LF. An exact "Connection:
 * keep-alive" line ending in CR LF is removed, and the Cookie line always comes last.
 */
#include "http/request_headers.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "values/core_operations.h"

namespace brisel {
namespace {

// The default lines, spelled out here so that a slip in the program's table shows.
constexpr const char* kUserAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
// The Accept probe needs the blank after the colon, so "Accept:text/html" still gets this default
// added after it.
constexpr const char* kAccept = "Accept: text/html, application/xhtml+xml, */*";
constexpr const char* kAcceptEncoding = "Accept-Encoding: gbk, GB2312";
constexpr const char* kAcceptLanguage = "Accept-Language: zh-cn";
// This line is added only for method 1, between Accept-Language and Cache-Control. A caller's
// Content-Type line suppresses it even without a blank after the colon.
constexpr const char* kFormContentType = "Content-Type: application/x-www-form-urlencoded";
constexpr const char* kCacheControl = "Cache-Control: no-cache";

// Lines joined by CR LF, none after the last.
Text Lines(std::initializer_list<const char*> lines) {
  std::string joined;
  for (const char* line : lines) {
    if (!joined.empty()) joined += "\r\n";
    joined += line;
  }
  return Text(joined);
}

struct PrepareCase {
  const char* what;
  Text extraHeaders;
  int32_t method;
  Text cookies;
  // completeHeaders adds the missing defaults; normaliseNames rewrites names and drops colon-less
  // lines, empty lines and the final CR LF.
  bool completeHeaders;
  bool normaliseNames;
  Text expected;
};

void ExpectPrepared(const PrepareCase& c) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(PrepareRequestHeaders(c.extraHeaders, c.method, c.cookies, c.completeHeaders, c.normaliseNames),
            c.expected);
}

TEST(PrepareRequestHeaders, CompletesMissingDefaultsInTableOrder) {
  const PrepareCase cases[] = {
      {"GET without caller lines", "", 0, "", true, true,
       Lines({kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"POST: form Content-Type between Accept-Language and Cache-Control", "", 1, "", true, true,
       Lines({kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kFormContentType, kCacheControl})},
      {"only method 1 gets a Content-Type", "", 3, "", true, true,
       Lines({kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"caller's Content-Type comes first and suppresses the default", "Content-Type: application/json", 1, "",
       true, true,
       Lines({"Content-Type: application/json", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage,
              kCacheControl})},
      {"caller's user-agent suppresses the default and is normalised", "user-agent: x", 0, "", true, true,
       Lines({"User-Agent: x", kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"'content-type:' without a blank still suppresses the POST default", "content-type:text/plain", 1, "",
       true, true,
       Lines({"Content-Type:text/plain", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"'Accept:' without a blank does not suppress the Accept default", "Accept:text/html", 0, "", true, true,
       Lines({"Accept:text/html", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"probe found inside another header's name", "X-Accept-Language: fr", 0, "", true, true,
       Lines({"X-Accept-Language: fr", kUserAgent, kAccept, kAcceptEncoding, kCacheControl})},
      {"probe found inside a value", "Referer: http://h/?q=USER-AGENT: 1", 0, "", true, true,
       Lines({"Referer: http://h/?q=USER-AGENT: 1", kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"without normalisation the block keeps its final CR LF", "", 0, "", true, false,
       ConcatTexts(Lines({kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl}), "\r\n")},
      {"both switches off, nothing given: empty block", "", 0, "", false, false, ""},
      {"both switches off: the caller's lines and one CR LF", "a: 1\r\nb: 2", 0, "", false, false,
       "a: 1\r\nb: 2\r\n"},
  };
  // Row "probe found inside a value": the Referer value holds "USER-AGENT: 1", which counts as a
  // User-Agent line. The default is therefore left out although no such header exists.
  for (const PrepareCase& c : cases) ExpectPrepared(c);
}

TEST(PrepareRequestHeaders, NormalisesNamesAndDropsLinesWithoutAColon) {
  const PrepareCase cases[] = {
      {"colon-less line survives without normalisation", "X-One: 1\r\nbogus", 0, "", false, false,
       "X-One: 1\r\nbogus\r\n"},
      {"colon-less line is dropped by normalisation", "X-One: 1\r\nbogus", 0, "", false, true, "X-One: 1"},
      {"blank line between caller lines is dropped", "a: 1\r\n\r\nb: 2", 0, "", false, true, "A: 1\r\nB: 2"},
      {"value kept byte for byte", Gbk(u8"x-name: 中文 value-x;  q=a-b"), 0, "", false, true,
       Gbk(u8"X-Name: 中文 value-x;  q=a-b")},
  };
  // Without normalisation the caller's lines pass through unchanged, plus one CR LF; with it,
  // "bogus" and the empty line disappear.
  for (const PrepareCase& c : cases) ExpectPrepared(c);
}

TEST(PrepareRequestHeaders, RemovesAnExplicitKeepAliveLineFollowedByAnother) {
  const PrepareCase cases[] = {
      {"removed before another caller line", "Connection: keep-alive\r\nX: 1", 0, "", false, true, "X: 1"},
      {"removed before the defaults", "Connection: keep-alive", 0, "", true, true,
       Lines({kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"lower-case name is normalised first, then removed", "connection: keep-alive\r\nX: 1", 0, "", false, true,
       "X: 1"},
      {"removed without normalisation", "Connection: keep-alive\r\nX: 1", 0, "", false, false, "X: 1\r\n"},
      {"last line of a normalised block has no CR LF and stays", "X: 1\r\nConnection: keep-alive", 0, "", false,
       true, "X: 1\r\nConnection: keep-alive"},
      {"close stays", "Connection: close\r\nX: 1", 0, "", false, true, "Connection: close\r\nX: 1"},
      {"lower-case name stays without normalisation", "connection: keep-alive\r\nX: 1", 0, "", false, false,
       "connection: keep-alive\r\nX: 1\r\n"},
      {"other letter case of the value stays", "Connection: Keep-Alive\r\nX: 1", 0, "", false, true,
       "Connection: Keep-Alive\r\nX: 1"},
  };
  // Removal runs after normalisation, so "connection: keep-alive" is caught only when names are
  // normalised. A normalised block's last line has no CR LF after it and stays, as does the value
  // "Keep-Alive" in another letter case.
  for (const PrepareCase& c : cases) ExpectPrepared(c);
}

TEST(PrepareRequestHeaders, AddsTheCookieLineLast) {
  const Text defaults = Lines({kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl});
  const PrepareCase cases[] = {
      {"a cookie list gets the Cookie name", "", 0, "a=1; b=2", true, true,
       ConcatTexts(defaults, "\r\nCookie: a=1; b=2\r\n")},
      {"a whole Cookie line is sent as it is", "", 0, "Cookie: a=1", true, true,
       ConcatTexts(defaults, "\r\nCookie: a=1\r\n")},
      {"a whole cookie line in other letter case is sent as it is", "", 0, "cookie: a=1", true, true,
       ConcatTexts(defaults, "\r\ncookie: a=1\r\n")},
      {"a caller's Cookie header makes the list unused", "cookie: z=9", 0, "a=1", true, true,
       Lines({"Cookie: z=9", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl})},
      {"without normalisation an empty line comes before the Cookie line", "", 0, "a=1", true, false,
       ConcatTexts(defaults, "\r\n\r\nCookie: a=1\r\n")},
      {"no cookies: no Cookie line", "X: 1", 0, "", false, true, "X: 1"},
      // WinHTTP refuses a block that begins with an empty line: alone, the Cookie line leads.
      {"an otherwise empty block is the Cookie line alone", "", 0, "a=1", false, true, "Cookie: a=1\r\n"},
      {"an otherwise empty block is the whole cookie line alone", "", 0, "Cookie: a=1", false, false,
       "Cookie: a=1\r\n"},
  };
  // The Cookie line ends with CR LF even in a normalised block. A cookie text that already begins
  // with "Cookie:" in any letter case is sent as it is. Without normalisation, the block's own
  // final CR LF plus the Cookie line's leading one make an empty line.
  for (const PrepareCase& c : cases) ExpectPrepared(c);
}

TEST(NormaliseHeaderNames, CapitalisesEveryWordOfTheNameOnly) {
  struct Case {
    const char* what;
    Text block;
    Text expected;
  };
  const Case cases[] = {
      {"words of the name", "content-type: text/html", "Content-Type: text/html"},
      {"no blank after the colon", "x-requested-with:1", "X-Requested-With:1"},
      {"capitals are never lowered", "CONTENT-type: x", "CONTENT-Type: x"},
      {"several lines, final CR LF dropped", "a: 1\r\nb-c: 2\r\n", "A: 1\r\nB-C: 2"},
      {"lines without a colon and empty lines dropped", "a\r\n\r\nb: 2\r\nnocolon\r\n", "B: 2"},
      {"no line with a colon", "nothing here", ""},
      {"empty block", "", ""},
      {"empty name", ": v", ": v"},
      {"doubled and trailing hyphens keep their bytes", "x--y-: a-b", "X--Y-: a-b"},
      {"leading hyphen", "-a:1", "-A:1"},
      {"double-byte name part", Gbk(u8"中-a: 1"), Gbk(u8"中-A: 1")},
      // 81 2D is one character: its second byte is not a hyphen, so 'a' does not start a word.
      {"hyphen byte inside a double-byte character", TextFromHex("81 2D 61 3A 20 76"),
       TextFromHex("81 2D 61 3A 20 76")},
  };
  // Only the name before the first colon changes. A letter at the start, or after a hyphen, is
  // raised and capitals are never lowered: "x--y-: a-b" becomes "X--Y-: a-b", leaving the value
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NormaliseHeaderNames(c.block), c.expected);
  }
}

}  // namespace
}  // namespace brisel
