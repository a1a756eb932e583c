/*
 * Tests the byte-level cutting helpers used on header lines and blocks. They take the text before
 * the first delimiter, after the last one, or between two delimiters; they also raise a first
 * letter and read a header's value out of a block. Searches step over double-byte characters: a
 * lead byte such as 95 takes the byte after it along, so a 5C in that position is not a backslash
 * delimiter. The cutting helpers answer empty when a delimiter they need is absent, and letter
 * case always counts.
 */
#include "http/header_text.h"

#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

// One row shape is shared by TextBefore and TextAfterLast.
struct CutCase {
  const char* what;
  Text text;
  Text delimiter;
  Text expected;
};

TEST(HeaderText, TextBeforeTakesTheTextBeforeTheFirstDelimiter) {
  const CutCase cases[] = {
      {"name of a header line", "Date: x", ": ", "Date"},
      {"first occurrence decides", "a: b: c", ": ", "a"},
      {"delimiter absent", "Date", ": ", ""},
      {"delimiter at the start", ": x", ": ", ""},
      {"letter case counts", "Set-Cookie: x", "set-cookie", ""},
      {"backslash inside a double-byte character is not a delimiter", TextFromHex("95 5C 5C 61"), "\\",
       TextFromHex("95 5C")},
  };
  // Last row: in 95 5C 5C 61, the first 5C belongs to the character that starts at 95. The
  // delimiter found is therefore the second 5C, and the cut is 95 5C.
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextBefore(c.text, c.delimiter), c.expected);
  }
}

TEST(HeaderText, TextAfterLastTakesTheTextAfterTheLastDelimiter) {
  const CutCase cases[] = {
      {"last occurrence decides", "a: b: c", ": ", "c"},
      {"one occurrence", "Connection: keep-alive", "Connection: ", "keep-alive"},
      {"delimiter absent", "abc", ": ", ""},
      // The backward search starts at the last byte, so an occurrence ending there is not seen.
      {"occurrence ending the text is not taken", "a: b: ", ": ", "b: "},
      {"only occurrence ends the text", "Connection: ", "Connection: ", ""},
      {"letter case counts", "A: B", "a: ", ""},
      {"backslash inside a double-byte character is not a delimiter", TextFromHex("61 5C 62 95 5C 63"), "\\",
       TextFromHex("62 95 5C 63")},
  };
  // Last row: in 61 5C 62 95 5C 63, the last 5C byte lies inside 95 5C. The cut follows the
  // earlier backslash instead, giving 62 95 5C 63.
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextAfterLast(c.text, c.delimiter), c.expected);
  }
}

TEST(HeaderText, TextBetweenTakesTheBytesBetweenTwoDelimiters) {
  struct Case {
    const char* what;
    Text text;
    Text left;
    Text right;
    Text expected;
  };
  // The right delimiter is searched only after the left one ("x;a:b;c" gives "b"). If either
  // delimiter is missing the result is empty, and the blank after the left delimiter is kept.
  const Case cases[] = {
      {"cookie pair keeps its leading blank", "Set-Cookie: sid=7; path=/", "Set-Cookie:", ";", " sid=7"},
      {"right delimiter searched after the left one", "x;a:b;c", ":", ";", "b"},
      {"first left delimiter decides", "[a][b]", "[", "]", "a"},
      {"nothing between", "[]", "[", "]", ""},
      {"left delimiter absent", "a;b", ":", ";", ""},
      {"right delimiter absent", "a:b", ":", ";", ""},
      {"left delimiter ends the text", "ab:", ":", ";", ""},
      {"the quote marker stands for a double quote", "name=\"v\";", Gbk(u8"name=#引号"), Gbk(u8"#引号"), "v"},
      {"right delimiter inside a double-byte character is skipped", TextFromHex("3C 95 5C 61 5C 3E"), "<", "\\",
       TextFromHex("95 5C 61")},
  };
  // Last row: after '<' come 95 5C 61 5C 3E. The 5C inside 95 5C is passed over, so the cut ends
  // at the lone 5C and yields 95 5C 61.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextBetween(c.text, c.left, c.right), c.expected);
  }
}

TEST(HeaderText, CapitaliseFirstRaisesOnlyAnAsciiFirstLetter) {
  const std::pair<Text, Text> cases[] = {
      {"", ""},       {"a", "A"},           {"accept", "Accept"}, {"ACCEPT", "ACCEPT"},
      {"1a", "1a"},   {Gbk(u8"中文"), Gbk(u8"中文")},     {" x", " x"},
  };
  // Only an ASCII lower-case first byte is raised. A leading blank, a digit, a double-byte
  // character or an empty text comes back unchanged.
  for (const auto& [text, expected] : cases) EXPECT_EQ(CapitaliseFirst(text), expected);
}

TEST(HeaderText, HeaderValueReadsTheFirstLineStartingWithTheName) {
  struct Case {
    const char* what;
    Text block;
    Text expected;
  };
  const Case cases[] = {
      {"value of a middle line", "Host: a\r\nConnection: keep-alive\r\nX: 1", "keep-alive"},
      {"block ending with CR LF", "Connection: close\r\n", "close"},
      {"a longer name that starts with it hides the line", "Connection-Type: x\r\nConnection: y", ""},
      {"letter case of the name counts", "connection: y", ""},
      {"no blank after the colon", "Connection:y", ""},
      {"name absent", "Host: a\r\nX: 1", ""},
      {"empty block", "", ""},
      {"after the last 'name: ' of the line", "Connection: a Connection: b", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first line starting with the name is taken, and its value follows the last "name: " on
    // that line. "Connection-Type: x" is taken ahead of the real line and holds no "Connection: ",
    // so the answer is empty. The same holds without the blank after the colon, or with another
    // letter case.
    EXPECT_EQ(HeaderValue(c.block, "Connection"), c.expected);
  }
}

}  // namespace
}  // namespace brisel
