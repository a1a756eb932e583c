// The value of a JSON string: its escapes undone, its other characters as they are, and nothing
// taken that is not exactly one string.
#include "json/json_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/gbk.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"

namespace brisel {
namespace {

using namespace std::string_view_literals;

struct StringCase {
  std::u16string_view json;
  std::optional<std::u16string_view> value;  // none when the text is refused
};

const StringCase kStringCases[] = {
    // Strings: every escape, \u in either letter case and surrogates as the units they are.
    {uR"("")", u""},
    {uR"("asd")", u"asd"},
    {uR"("\"\\\/\b\f\n\r\t")", u"\"\\/\b\f\n\r\t"},
    {uR"("\u0041\u00e9\u4E2D\u0000")", u"A\u00e9\u4e2d\0"sv},
    {uR"("\uD83D\ude00 \udc37")", u"\xD83D\xDE00 \xDC37"},
    {u"\"\u4e2d\u6587\u2028\x7f'/\"", u"\u4e2d\u6587\u2028\x7f'/"},
    // Not one string: another value, white space or anything else around it.
    {u"", {}}, {u"null", {}}, {u"42", {}}, {uR"(["a"])", {}}, {uR"( "a")", {}},
    {uR"("a" )", {}}, {uR"("a""b")", {}}, {uR"("a"b")", {}}, {uR"(abc")", {}},
    // Not closed, or not a string's characters and escapes.
    {uR"(")", {}}, {uR"("abc)", {}}, {uR"("\")", {}}, {uR"("\q")", {}}, {uR"("\x41")", {}},
    {uR"("\U0041")", {}}, {uR"("\'")", {}}, {uR"("\u12")", {}}, {uR"("\u12G4")", {}},
    {uR"("\u")", {}}, {u"\"a\tb\"", {}}, {u"\"a\nb\"", {}}, {u"\"\x1f\"", {}},
};

TEST(JsonString, DecodesExactlyOneString) {
  for (const StringCase& c : kStringCases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.json)));
    std::u16string value;
    ASSERT_EQ(DecodeJsonString(c.json, value), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(value, *c.value);
    }
  }
}

// Inside a larger text: the reading starts at the opening quotation mark and ends past the
// closing one, its value appended; a failed reading leaves the position.
TEST(JsonString, ReadsAStringWhereItStands) {
  const std::u16string_view text = uR"(["a\"b", "c)";
  std::size_t at = 1;
  std::u16string value = u">";
  ASSERT_TRUE(ReadJsonString(text, at, &value));
  EXPECT_EQ(at, 7u);
  EXPECT_EQ(value, u">a\"b");
  at = 9;
  EXPECT_FALSE(ReadJsonString(text, at, nullptr));
  EXPECT_EQ(at, 9u);
  at = 0;
  EXPECT_FALSE(ReadJsonString(text, at, nullptr));
  EXPECT_EQ(at, 0u);
}

// A program text written as a string's characters reads back as that text, whatever it holds:
// quotes, backslashes, control characters, and double-byte characters whose second byte is a
// quote's or a backslash's neighbour in ASCII (乗 is 81 5C, 丂 81 40).
TEST(JsonString, AWrittenTextReadsBackAsItself) {
  const Text texts[] = {"", "plain", "a\"b\\c", "\t\r\n\x01\x1f\x7f", "\x81\x5C\x81\x40\\",
                        Gbk(u8"文档\"文档"), "\x80\""};
  for (const Text& text : texts) {
    SCOPED_TRACE(text.Data());
    std::u16string value;
    ASSERT_TRUE(DecodeJsonString(ToUtf16String(ConcatTexts("\"", EscapeJsonStringCharacters(text), "\"")), value));
    EXPECT_EQ(value, ToUtf16String(text));
  }
}

}  // namespace
}  // namespace brisel
