// Re-decoding of replies by the charset their meta tag declares: the last step of every web
// request. The decoding itself is "Adodb.Stream"'s, whose members Wine 8 cannot call: there every
// reply keeps its text, which is what the step does whenever the stream cannot decode.
#include <gtest/gtest.h>

#include <string>

#include "automation/automation.h"
#include "http/charset_decoding.h"
#include "http/web_request.h"
#include "regex/regex_object.h"
#include "tests/automation/com_test.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "tests/support/http_service.h"
#include "values/text_operations.h"

namespace brisel {
namespace {

// A reply's bytes: UTF-8 as the page sends it, or the program's GBK.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
std::string GbkBytes(const char8_t* text) { return std::string(Gbk(text).View()); }

// A page whose declaration `declaration` begins at the 0-based byte `offset`.
std::string PageWithDeclarationAt(std::size_t offset, const std::string& declaration,
                                  const std::string& title = Utf8(u8"文库")) {
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<!-- ";
  page.append(offset - page.size() - 4, '-');
  page += " -->" + declaration + "\n<title>" + title + "</title>\n</head>\n</html>\n";
  return page;
}

struct DecodeCase {
  const char* what;
  std::string body;
  Text decoded;  // the reply text once decoded; empty: the text stays as it was
};

const DecodeCase kDecodeCases[] = {
    {"UTF-8, HTML5 declaration in quotes",
     "<html><head><meta charset=\"utf-8\"><title>" + Utf8(u8"百度文库") + "</title></head></html>",
     Gbk(u8"<html><head><meta charset=\"utf-8\"><title>百度文库</title></head></html>")},
    {"UTF-8, HTML4 declaration in capitals",
     "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\"></HEAD>" + Utf8(u8"中文") +
         "</HTML>",
     Gbk(u8"<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\"></HEAD>中文</HTML>")},
    {"gb2312 needs no decoding",
     std::string("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">") + GbkBytes(u8"文库"), ""},
    {"GBK in capitals is decoded as GBK, to the same text",
     std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">") + GbkBytes(u8"文库"),
     Gbk(u8"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">文库")},
    {"declaration ending at byte 1024", PageWithDeclarationAt(1004, "<meta charset=\"utf-8\">"),
     Text(PageWithDeclarationAt(1004, "<meta charset=\"utf-8\">", GbkBytes(u8"文库")))},
    {"a charset the stream does not know",
     "<meta charset=\"x-no-such-charset\">" + Utf8(u8"中文"), ""},
    {"JSON reply", "{\"meta\":{\"success\":true,\"message\":\"" + Utf8(u8"成功") + "\"}}", ""},
};

struct DetectCase {
  const char* what;
  std::string page;
  const char* name;  // the declared name found; "" for none
};

// Where the search finds a declaration: the first <meta ...charset=NAME> whose name lies whole
// in the first 1024 bytes.
const DetectCase kDetectCases[] = {
    {"HTML5, the name in quotes", "<html><head><meta charset=\"utf-8\"><title>x</title></head></html>", "utf-8"},
    {"HTML4 http-equiv in capitals, after a GBK title",
     GbkBytes(u8"<HTML>\r\n<HEAD>\r\n<TITLE>文库下载</TITLE>\r\n") +
     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">\r\n</HEAD>\r\n",
     "GB2312"},
    {"the second tag of a minified head",
     "<html><head><meta name=\"renderer\" content=\"webkit\"><meta http-equiv=\"Content-Type\" "
     "content=\"text/html;charset=gbk\"><title>" + GbkBytes(u8"文库") + "</title></head>",
     "gbk"},
    {"a declaration split over two lines",
     "<meta http-equiv=\"Content-Type\"\ncontent=\"text/html; charset=utf-8\">", ""},
    {"a declaration ending at byte 1024", PageWithDeclarationAt(1004, "<meta charset=\"utf-8\">"), "utf-8"},
    // "utf-8" begins at the 0-based byte 1022: the window holds "ut" only.
    {"a name cut by the end of the window", PageWithDeclarationAt(1007, "<meta charset=\"utf-8\">"), ""},
    {"a declaration beginning at byte 1025", PageWithDeclarationAt(1024, "<meta charset=\"utf-8\">"), ""},
    {"no declaration", "{\"meta\":{\"success\":true}}", ""},
};

class CharsetDecoding : public ComTest {};

TEST_F(CharsetDecoding, TheDeclaredCharsetDecodesTheWholeBody) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.what);
    const ByteSet body(c.body.data(), c.body.size());
    Text reply = ToText(body);
    const Text original = reply;
    RegexObject detector;
    DecodeByDeclaredCharset(reply, body, detector);
    if (c.decoded.IsEmpty() || !StreamMembersCallable()) {
      EXPECT_EQ(reply, original);
    } else {
      EXPECT_EQ(reply, c.decoded);
    }
  }
}

TEST_F(CharsetDecoding, FindsADeclarationOnlyWholeInTheFirst1024Bytes) {
  // The pages put the declaration where the rows say.
  ASSERT_EQ(PageWithDeclarationAt(1004, "<meta charset=\"utf-8\">").substr(1019, 5), "utf-8");
  ASSERT_EQ(PageWithDeclarationAt(1007, "<meta charset=\"utf-8\">").substr(1022, 5), "utf-8");
  for (const DetectCase& c : kDetectCases) {
    SCOPED_TRACE(c.what);
    RegexObject detector;
    Text name = "(untouched)";
    ASSERT_TRUE(FindDeclaredCharset(Text(c.page), detector, name));
    EXPECT_EQ(name, Text(c.name));
  }
}

TEST_F(CharsetDecoding, WebRequestDecodesTheReplyButNotItsBytes) {
  ByteSet bytes;
  const Text reply = WebRequest(Text(testing::HttpUrl("/page-utf8")), {.responseBytes = &bytes});
  const std::string raw(bytes.View());
  EXPECT_NE(raw.find(Utf8(u8"百度文库")), std::string::npos);
  if (StreamMembersCallable()) {
    EXPECT_NE(std::string(reply.View()).find(GbkBytes(u8"<title>百度文库</title>")), std::string::npos);
  } else {
    EXPECT_EQ(std::string(reply.View()), raw);
  }
  // A GBK page declaring gb2312 comes back byte for byte.
  const Text gbk = WebRequest(Text(testing::HttpUrl("/page-gbk")));
  EXPECT_NE(std::string(gbk.View()).find(GbkBytes(u8"<TITLE>文库下载</TITLE>")), std::string::npos);
}

}  // namespace
}  // namespace brisel
