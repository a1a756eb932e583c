// The charset declaration search that the web request routine makes on every reply: one
// RegexObject per reply, the detection pattern with the default options, over the reply's
// first 1024 bytes, and the first sub-match of the first match taken as the charset name.
#include <gtest/gtest.h>

#include <string>

#include "regex/regex_object.h"
#include "tests/support/bytes.h"
#include "values/text_operations.h"

namespace brisel {
namespace {

const Text kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr int32_t kSearchWindow = 1024;

// The bytes of a UTF-8 reply, taken byte for byte as the reply text is.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A UTF-8 page head whose long description puts `declaration` at the 0-based byte `offset`.
Text PageWithDeclarationAt(std::size_t offset, const std::string& declaration) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta name=\"description\" content=\"";
  const std::string closing = "\">\n";
  const std::string phrase = Utf8(u8"免费下载各类文档、论文和资料。");
  while (page.size() + phrase.size() + closing.size() <= offset) page += phrase;
  page.append(offset - closing.size() - page.size(), ' ');
  page += closing + declaration + "\n<title>" + Utf8(u8"文库") + "</title>\n</head>\n<body>\n";
  return Text(page);
}

struct CharsetCase {
  const char* what;
  Text page;
  Text name;  // empty: no declaration found
};

const CharsetCase kCharsetCases[] = {
    {"HTML5, the name in quotes",
     Text("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n  <meta charset=\"utf-8\">\n"
          "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n  <title>" +
          Utf8(u8"百度文库 - 在线文档分享平台") +
          "</title>\n  <link rel=\"stylesheet\" href=\"/static/css/index.css\">\n</head>\n<body>\n"),
     "utf-8"},
    {"HTML4 http-equiv in capitals, after a GBK title",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
     "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n<HTML>\r\n<HEAD>\r\n<TITLE>文库下载</TITLE>\r\n"
     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">\r\n"
     "<META NAME=\"Keywords\" CONTENT=\"文档,下载\">\r\n</HEAD>\r\n<BODY>\r\n",
     "GB2312"},
    {"second tag of a minified head",
     "<html><head><meta name=\"renderer\" content=\"webkit\"><meta http-equiv=\"Content-Type\" "
     "content=\"text/html;charset=gbk\"><title>文库</title></head>",
     "gbk"},
    {"declaration split over two lines",
     "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\"\n"
     "      content=\"text/html; charset=utf-8\" />\n<title>Docs</title>\n</head>\n<body>\n",
     ""},
    {"declaration ending at byte 1024", PageWithDeclarationAt(kSearchWindow - 20, "<meta charset=\"utf-8\">"),
     "utf-8"},
    {"declaration beginning at byte 1025", PageWithDeclarationAt(kSearchWindow, "<meta charset=\"utf-8\">"), ""},
    {"JSON reply",
     Text("{\"meta\":{\"success\":true,\"message\":\"" + Utf8(u8"操作成功") +
          "\"},\"data\":\"https://dl.wenku.example/file/8f3a.pdf\"}"),
     ""},
};

TEST(CharsetDetection, FindsTheDeclaredNameInTheFirst1024Bytes) {
  for (const CharsetCase& c : kCharsetCases) {
    SCOPED_TRACE(c.what);
    RegexObject detector;
    ASSERT_TRUE(detector.Search(kCharsetPattern, TextLeft(c.page, kSearchWindow)));
    EXPECT_EQ(detector.SubMatchText(1, 1), c.name);
    EXPECT_EQ(detector.MatchCount() > 0, !c.name.IsEmpty());
  }
}

TEST(CharsetDetection, PagesPlaceTheirDeclarationsWhereTheCasesSay) {
  const Text found = PageWithDeclarationAt(kSearchWindow - 20, "<meta charset=\"utf-8\">");
  EXPECT_EQ(TextMid(found, kSearchWindow - 19, 20), "<meta charset=\"utf-8");
  const Text past = PageWithDeclarationAt(kSearchWindow, "<meta charset=\"utf-8\">");
  EXPECT_EQ(FindText(past, "<meta charset"), kSearchWindow + 1);
}

}  // namespace
}  // namespace brisel
