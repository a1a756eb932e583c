// The three conversions and the accessors that hand values to platform calls.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/bytes.h"
#include "values/code_page_conversions.h"

namespace brisel {
namespace {

// AnsiToUtf16 gives little-endian UTF-16 bytes and appends a zero unit unless dropTerminator is
// set, as "ab" gives 61 00 62 00 00 00.
TEST(AnsiToUtf16, Cases) {
  struct Case {
    const char* what;
    Text text;
    bool dropTerminator;
    ByteSet want;
  };
  // A lead byte with nothing after it becomes '?' (0x3F), and a lead byte followed by an invalid
  // second byte gives one '?' for both bytes, as C4 7F 61 gives 3F 00 61 00.
  const Case cases[] = {
      {"ASCII", "ab", false, BytesFromHex("61 00 62 00 00 00")},
      {"ASCII, no terminator", "ab", true, BytesFromHex("61 00 62 00")},
      {"GBK", TextFromHex("D6 D0"), false, BytesFromHex("2D 4E 00 00")},
      {"GBK, no terminator", TextFromHex("D6 D0"), true, BytesFromHex("2D 4E")},
      {"GBK text", TextFromHex("CF C2 D4 D8"), true, BytesFromHex("0B 4E 7D 8F")},
      {"euro and 0xFF", TextFromHex("80 FF"), true, BytesFromHex("AC 20 F5 F8")},
      {"user-defined area", TextFromHex("AA A1 F8 A1 A1 40"), true, BytesFromHex("00 E0 34 E2 C6 E4")},
      {"lead byte before the terminator", TextFromHex("61 C4"), false, BytesFromHex("61 00 3F 00 00 00")},
      {"lead byte before an invalid second byte", TextFromHex("C4 7F 61"), true, BytesFromHex("3F 00 61 00")},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiToUtf16(c.text, c.dropTerminator), c.want) << c.what;
}

// Empty input has no bytes and a null ByteSetData, yet WideStringData still points at a zero unit,
// so a call that wants a wide string gets an empty one rather than null.
TEST(AnsiToUtf16, EmptyTextGivesNoBytesButStillAnEmptyWideString) {
  for (bool drop : {false, true}) {
    const ByteSet units = AnsiToUtf16("", drop);
    EXPECT_EQ(units.Length(), 0);
    EXPECT_EQ(ByteSetData(units), nullptr);
    ASSERT_NE(WideStringData(units), nullptr);
    EXPECT_EQ(WideStringData(units)[0], u'\0');
  }
  // Building a u16string from WideStringData depends on a zero unit ending the characters.
  const ByteSet ab = AnsiToUtf16("ab");
  EXPECT_EQ(std::u16string(WideStringData(ab)), u"ab");
}

// Utf16ToAnsi reads the bytes as little-endian units, ends at the first zero unit and ignores an
// odd last byte; a surrogate pair gives one '?' per unit, U+00E0 is written as A8 A4 by best fit,
// and e with U+0301 is composed into A8 A6.
TEST(Utf16ToAnsi, Cases) {
  struct Case {
    const char* what;
    ByteSet bytes;
    Text want;
  };
  const Case cases[] = {
      {"empty", ByteSet(), ""},
      {"one byte is no unit", BytesFromHex("61"), ""},
      {"no terminator", BytesFromHex("2D 4E"), TextFromHex("D6 D0")},
      {"with terminator", BytesFromHex("61 00 62 00 00 00"), "ab"},
      {"stops at the zero unit", BytesFromHex("61 00 00 00 62 00"), "a"},
      {"odd last byte ignored", BytesFromHex("61 00 62 00 63"), "ab"},
      {"character the code page lacks", BytesFromHex("61 00 3D D8 00 DE"), "a??"},
      {"best fit", BytesFromHex("E0 00"), TextFromHex("A8 A4")},
      {"base and combining mark composed", BytesFromHex("65 00 01 03"), TextFromHex("A8 A6")},
      {"user-defined area", BytesFromHex("00 E0 66 E7"), TextFromHex("AA A1 A2 AB")},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToAnsi(c.bytes), c.want) << c.what;
}

// A zero byte ends the text here, and a sequence that is cut short at the end takes the rest with
// it: 61 E4 61 gives "a?", while E4 B8 61 gives "?a".
TEST(Utf8ToAnsi, Cases) {
  struct Case {
    const char* what;
    ByteSet bytes;
    Text want;
  };
  const Case cases[] = {
      {"empty", ByteSet(), ""},
      {"ASCII", BytesFromHex("61 62 63"), "abc"},
      {"Chinese", BytesFromHex("E4 B8 AD"), TextFromHex("D6 D0")},
      {"everything after a zero byte is lost", BytesFromHex("61 00 62"), "a"},
      {"zero byte first", BytesFromHex("00 61"), ""},
      {"byte-order mark kept as what the code page makes of it", BytesFromHex("EF BB BF 61"), "?a"},
      {"outside the BMP: one default per unit", BytesFromHex("F0 9F 98 80"), "??"},
      {"stray continuation byte", BytesFromHex("61 80 62"), "a?b"},
      {"cut short at the end takes the rest", BytesFromHex("61 E4 61"), "a?"},
      {"cut short before ASCII", BytesFromHex("E4 B8 61"), "?a"},
      {"surrogate in UTF-8", BytesFromHex("ED A0 80"), "??"},
      {"no composition without the flag", BytesFromHex("65 CC 81"), "e?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.bytes), c.want) << c.what;
  // What the code page makes of U+FEFF, by the other conversion.
  EXPECT_EQ(Utf8ToAnsi(BytesFromHex("EF BB BF")), Utf16ToAnsi(BytesFromHex("FF FE")));
}

TEST(CodePageConversions, GbkTextSurvivesTheRoundTrip) {
  // Every character of the code page, in one text: lead bytes 0x81..0xFE with every second byte.
  std::string all;
  // With 126 lead bytes and 190 second bytes (0x7F is skipped), the text holds 23940 three-byte
  // groups, each a double-byte character followed by 'a'.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      all.push_back(static_cast<char>(lead));
      all.push_back(static_cast<char>(trail));
      all.push_back('a');
    }
  }
  const Text text(all);
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(text)), text);
  const std::u16string wide = ToUtf16String(text);
  // Each group of three bytes becomes two units, one for the character and one for 'a'.
  EXPECT_EQ(wide.size(), all.size() / 3 * 2);
  EXPECT_EQ(FromUtf16String(wide), text);
}

// FromUtf16String stops at an embedded zero unit, so the three units of "a\0b" give "a".
TEST(CodePageConversions, WideTextOfTheWindow) {
  EXPECT_EQ(ToUtf16String(TextFromHex("CF C2 D4 D8")), u"下载");
  EXPECT_EQ(ToUtf16String(""), u"");
  EXPECT_EQ(FromUtf16String(u"打开网页版"), TextFromHex("B4 F2 BF AA CD F8 D2 B3 B0 E6"));
  EXPECT_EQ(FromUtf16String(u""), Text(""));
  EXPECT_EQ(FromUtf16String(std::u16string(u"a\0b", 3)), Text("a"));
}

// TextData of an empty Text gives a pointer to a zero character, whereas ByteSetData of an empty
// set gives null.
TEST(CodePageConversions, Accessors) {
  const Text empty;
  ASSERT_NE(TextData(empty), nullptr);
  EXPECT_EQ(TextData(empty)[0], '\0');
  EXPECT_STREQ(TextData("ab"), "ab");
  EXPECT_EQ(ByteSetData(ByteSet()), nullptr);
  const ByteSet set = BytesFromHex("00 01");
  ASSERT_NE(ByteSetData(set), nullptr);
  EXPECT_EQ(ByteSetData(set)[1], 1);
}

}  // namespace
}  // namespace brisel
