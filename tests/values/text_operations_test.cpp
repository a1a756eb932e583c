// The text and byte-set operations: a table of cases per operation, the double-byte rule where
// it bites, and the searching walks checked against a plain character-by-character walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "tests/support/window_probe.h"
#include "values/code_page_conversions.h"
#include "values/text_operations.h"

namespace brisel {
namespace {

using std::nullopt;

// Copies the array's elements, in iteration order, into a vector so that a SplitText result can be
// compared with a literal list or with PlainSplit's vector.
std::vector<Text> Elements(const ValueArray<Text>& array) { return {array.begin(), array.end()}; }

// ---------------------------------------------------------------------------------------------
// Cutting and measuring

TEST(TextCutting, TextLeftRightMid) {
  // Each case holds the value already computed when the table is built, so every call runs before
  // any check, and a failure names the case by what.
  struct Case {
    const char* what;
    Text got;
    Text want;
  };
  // Positions and counts are in bytes, not characters: "left cuts a pair" keeps only the lead byte
  // D6 of D6 D0. TextMid's start is 1-based, so start 2 with count 3 of "hello" gives "ell". A
  // start of 0 or below gives the empty text here, while ByteSetMid counts such a start from the
  // first byte. Start 5 is the last byte ("o"); start 6 is past the end.
  const Case cases[] = {
      {"left within", TextLeft("hello", 2), "he"},
      {"left past end", TextLeft("hello", 9), "hello"},
      {"left zero", TextLeft("hello", 0), ""},
      {"left negative", TextLeft("hello", -3), ""},
      {"left of empty", TextLeft("", 3), ""},
      {"left cuts a pair", TextLeft(TextFromHex("D6 D0 61"), 1), TextFromHex("D6")},
      {"right within", TextRight("hello", 2), "lo"},
      {"right past end", TextRight("hello", 9), "hello"},
      {"right zero", TextRight("hello", 0), ""},
      {"right negative", TextRight("hello", -1), ""},
      {"mid", TextMid("hello", 2, 3), "ell"},
      {"mid runs out", TextMid("hello", 4, 10), "lo"},
      {"mid after end", TextMid("hello", 6, 1), ""},
      {"mid at end", TextMid("hello", 5, 1), "o"},
      {"mid start zero", TextMid("hello", 0, 2), ""},
      {"mid start negative", TextMid("hello", -4, 2), ""},
      {"mid count zero", TextMid("hello", 2, 0), ""},
      {"mid count negative", TextMid("hello", 2, -1), ""},
      {"mid huge count", TextMid("hello", 2, std::numeric_limits<int32_t>::max()), "ello"},
  };
  // The case's label goes into the failure message, since one loop checks the whole table.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The byte-set forms keep zero bytes, so these cases compare whole sets and not texts cut at a
// zero.
TEST(TextCutting, ByteSetLeftMidAndLength) {
  const ByteSet set = BytesFromHex("00 01 02 03 04");
  struct Case {
    const char* what;
    ByteSet got;
    ByteSet want;
  };
  // "mid start below one" shows ByteSetMid clamping the start to 1: start -5 with count 2 gives
  // the first two bytes, 00 01. A start of 6 on five bytes is just after the end, so it gives the
  // empty set.
  const Case cases[] = {
      {"left", ByteSetLeft(set, 2), BytesFromHex("00 01")},
      {"left past end", ByteSetLeft(set, 7), set},
      {"left zero", ByteSetLeft(set, 0), {}},
      {"left negative", ByteSetLeft(set, -1), {}},
      {"left of empty", ByteSetLeft({}, 3), {}},
      {"mid", ByteSetMid(set, 2, 2), BytesFromHex("01 02")},
      {"mid runs out", ByteSetMid(set, 4, 9), BytesFromHex("03 04")},
      {"mid start below one counts from the first byte", ByteSetMid(set, -5, 2), BytesFromHex("00 01")},
      {"mid start beyond the end", ByteSetMid(set, 9, 2), {}},
      {"mid just after the end", ByteSetMid(set, 6, 2), {}},
      {"mid negative count", ByteSetMid(set, 2, -2), {}},
      {"mid of empty", ByteSetMid({}, 1, 2), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(ByteSetLength(set), 5);
  EXPECT_EQ(ByteSetLength({}), 0);
  // TextLength counts bytes: the two-byte character D6 D0 plus 61 is 3.
  EXPECT_EQ(TextLength(TextFromHex("D6 D0 61")), 3);
  EXPECT_EQ(TextLength(""), 0);
}

// A count of zero or below gives the empty value; blank byte sets are filled with zero bytes.
TEST(TextCutting, BlanksAndStartsWith) {
  EXPECT_EQ(BlankText(3), "   ");
  EXPECT_EQ(BlankText(200), Text(std::string(200, ' ')));
  EXPECT_EQ(BlankText(0), "");
  EXPECT_EQ(BlankText(-1), "");
  EXPECT_EQ(BlankByteSet(3), BytesFromHex("00 00 00"));
  EXPECT_EQ(BlankByteSet(0), ByteSet());
  EXPECT_EQ(BlankByteSet(-4), ByteSet());
  EXPECT_TRUE(BlankByteSet(0).IsEmpty());

  struct Case {
    Text text, prefix;
    bool want;
  };
  // TextStartsWith compares bytes with case counting, so "set-cookie:" does not match. An empty
  // prefix matches every text, the empty one too, and a prefix longer than the text never matches.
  const Case cases[] = {
      {"Set-Cookie: a", "Set-Cookie:", true}, {"Set-Cookie: a", "set-cookie:", false},
      {"abc", "", true},                      {"", "", true},
      {"ab", "abc", false},                   {"", "a", false},
      {"abc", "abc", true},
  };
  for (const Case& c : cases) EXPECT_EQ(TextStartsWith(c.text, c.prefix), c.want) << c.text.Data() << " / " << c.prefix.Data();
}

// ---------------------------------------------------------------------------------------------
// Character codes and conversions between kinds

TEST(TextConversions, CharCodeAndCharFromCode) {
  // Positions outside 1..length give 0, and so does an empty text. Codes are signed bytes: 0xC4 is
  // 196, which reads as 196 - 256 = -60; 0xB0 at position 2 reads as -80.
  EXPECT_EQ(CharCode(""), 0);
  EXPECT_EQ(CharCode("", 1), 0);
  EXPECT_EQ(CharCode("A"), 65);
  EXPECT_EQ(CharCode(TextFromHex("C4 E3")), -60);
  EXPECT_EQ(CharCode(TextFromHex("61 B0"), 2), -80);
  EXPECT_EQ(CharCode("ab", 3), 0);
  EXPECT_EQ(CharCode("ab", 0), 0);
  EXPECT_EQ(CharCode("ab", -1), 0);

  // Only the low 8 bits of the code count: 0x141 becomes 0x41, "A", and -60 becomes 0xC4. A low
  // byte of zero (0 or 256) gives the empty text, since a Text ends at its first zero byte.
  EXPECT_EQ(CharFromCode(65), "A");
  EXPECT_EQ(CharFromCode(0x141), "A");  // only the low 8 bits
  EXPECT_EQ(CharFromCode(-60), TextFromHex("C4"));
  EXPECT_EQ(CharFromCode(0), "");
  EXPECT_EQ(CharFromCode(256), "");
}

// A byte set becomes text only up to its first zero byte: 61 62 00 63 64 gives "ab", and a leading
// zero gives the empty text.
TEST(TextConversions, ToTextOfEachKind) {
  EXPECT_EQ(ToText(Text("abc")), "abc");
  EXPECT_EQ(ToText(BytesFromHex("61 62 00 63 64")), "ab");
  EXPECT_EQ(ToText(BytesFromHex("61 62")), "ab");
  EXPECT_EQ(ToText(ByteSet()), "");
  EXPECT_EQ(ToText(BytesFromHex("00 61")), "");

  // Both ends of the 32-bit range print in full, the minimum with its sign.
  EXPECT_EQ(ToText(0), "0");
  EXPECT_EQ(ToText(42), "42");
  EXPECT_EQ(ToText(-7), "-7");
  EXPECT_EQ(ToText(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(ToText(std::numeric_limits<int32_t>::max()), "2147483647");
}

// The cases pin down a %.13g form with a three-digit exponent. An exponent of -5 or below, or of
// 13 or above, takes the exponent form: 0.0001 (exponent -4) and 1234567890123 (exponent 12) stay
// fixed, while 12345678901234 (exponent 13) does not. 9.99999999999995e12 rounds to 13 significant
// digits as 10000000000000, so its exponent becomes 13 and it prints as "1e+013".
TEST(TextConversions, ToTextOfDoubleIsPercentPoint13gWithThreeExponentDigits) {
  struct Case {
    double value;
    const char* want;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {3, "3"},
      {0.5, "0.5"},
      {100.0, "100"},
      {-2.25, "-2.25"},
      {0.0, "0"},
      {1e20, "1e+020"},
      {-1e20, "-1e+020"},
      {1e100, "1e+100"},
      {1e300, "1e+300"},
      {1.5e-7, "1.5e-007"},
      {1e-5, "1e-005"},
      {0.0001, "0.0001"},                       // exponent -4 still fixed
      {1234567890123.0, "1234567890123"},       // 13 digits still fixed
      {12345678901234.0, "1.234567890123e+013"},  // exponent 13: exponent form
      {1.0 / 3.0, "0.3333333333333"},
      {2.0 / 3.0, "0.6666666666667"},
      {123456.789, "123456.789"},
      {5e-324, "4.940656458412e-324"},
      {1.7976931348623157e308, "1.797693134862e+308"},
      {9.99999999999995e12, "1e+013"},  // rounding carries into the exponent form
  };
  // The expected text doubles as the failure label.
  for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.want) << c.want;
}

// ToByteSet copies the text's bytes as they are, the GBK pair D6 D0 included.
TEST(TextConversions, ToByteSetToIntPointerToByteSet) {
  EXPECT_EQ(ToByteSet("ab"), BytesFromHex("61 62"));
  EXPECT_EQ(ToByteSet(TextFromHex("D6 D0")), BytesFromHex("D6 D0"));
  EXPECT_TRUE(ToByteSet("").IsEmpty());

  // ToInt truncates toward zero (2.9 gives 2, -2.9 gives -2). A value out of range saturates at
  // the int32 bound, and NaN gives 0.
  EXPECT_EQ(ToInt(2.9), 2);
  EXPECT_EQ(ToInt(-2.9), -2);
  EXPECT_EQ(ToInt(0.0), 0);
  EXPECT_EQ(ToInt(2147483647.0), 2147483647);
  EXPECT_EQ(ToInt(-2147483648.0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ToInt(1e300), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ToInt(std::nan("")), 0);

  // PointerToByteSet keeps zero bytes inside the given length. A length of zero or below, or a
  // null pointer, gives the empty set.
  const unsigned char raw[] = {1, 0, 2};
  EXPECT_EQ(PointerToByteSet(raw, 3), BytesFromHex("01 00 02"));
  EXPECT_TRUE(PointerToByteSet(raw, 0).IsEmpty());
  EXPECT_TRUE(PointerToByteSet(raw, -1).IsEmpty());
  EXPECT_TRUE(PointerToByteSet(nullptr, 4).IsEmpty());
}

// With the text type code, ReadByteSetData reads up to the first zero byte, as ToText of a byte
// set does.
TEST(TextConversions, ReadByteSetDataAsText) {
  constexpr int32_t kText = static_cast<int32_t>(ByteSetDataType::kText);
  EXPECT_EQ(ReadByteSetData(BytesFromHex("61 62 00 63"), kText), "ab");
  EXPECT_EQ(ReadByteSetData(BytesFromHex("D6 D0"), kText), TextFromHex("D6 D0"));
  EXPECT_EQ(ReadByteSetData(ByteSet(), kText), "");
  EXPECT_EQ(ReadByteSetData(BytesFromHex("00 61"), kText), "");
}

// A type code outside 1..10 is the fatal run-time error: the box, then exit code -1. Each case
// runs in a child process that answers its own box and checks what it showed.
TEST(TextConversions, ReadByteSetDataWithAnInvalidTypeCodeIsFatal) {
  // The threadsafe style starts each child as a fresh run of the test binary that executes only
  // this statement, rather than forking the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 0 and 11 sit just outside the valid range 1..10, and -1 is a negative code.
  for (int32_t typeCode : {0, 11, -1}) {
    EXPECT_EXIT(
        {
          const std::u16string want = u"运行时出错!\n错误信息：“欲取出数据的类型”参数值无效";
          testing::AnswerNextMessageBox([want](const testing::BoxSeen& box) {
            // In the child, a box with the wrong caption, text or icon exits with code 3 instead
            // of the fatal code, and that makes the parent's EXPECT_EXIT fail.
            if (box.caption != u"错误" || box.text != want || !box.errorIcon) std::_Exit(3);
          });
          (void)ReadByteSetData(BytesFromHex("61"), typeCode);
        },
        ::testing::ExitedWithCode(testing::FatalExitCode()), "")
        << "type code " << typeCode;
  }
}

// ---------------------------------------------------------------------------------------------
// Searching

struct FindCase {
  // Labels the case in failure messages for both finders.
  const char* what;
  Text text;
  Text needle;
  // nullopt leaves out the start argument altogether, rather than passing any number.
  std::optional<int32_t> start;
  bool ignoreCase;
  // Results are 1-based byte positions, and -1 means not found.
  int32_t forward;  // FindText
  int32_t reverse;  // FindTextReverse
};

TEST(TextSearch, FindTextAndFindTextReverse) {
  // As characters the bytes are 61 | 95 5C | 62 | 5C, so the only backslash that stands alone is
  // at position 5.
  const Text gbkBackslash = TextFromHex("61 95 5C 62 5C");  // 0x95 0x5C is one character
  // FindText searches from byte start onward, with a start below 1 counting as 1. FindTextReverse
  // searches only the bytes before start: start 5 leaves "abca", whose last "bc" is at 2, and a
  // start of 1 or below leaves nothing, so the result is -1. An empty needle yields 1 whenever the
  // searched range has any byte and -1 otherwise. Overlapping matches count: "aaaa" holds "aa"
  // last at 3. Matches begin only at character starts, so B0 41 never offers its 41 to "a", even
  // with case ignored.
  const FindCase cases[] = {
      {"plain", "abcabc", "bc", nullopt, false, 2, 5},
      {"start 3 / first 2 bytes", "abcabc", "bc", 3, false, 5, -1},
      {"start 5 / first 4 bytes", "abcabc", "bc", 5, false, 5, 2},
      {"start 6 / first 5 bytes", "abcabc", "bc", 6, false, -1, 2},
      {"start 7 / all bytes", "abcabc", "bc", 7, false, -1, 5},
      {"start beyond", "abcabc", "bc", 70, false, -1, 5},
      {"start 0 counts as 1", "abcabc", "bc", 0, false, 2, -1},
      {"negative start", "abcabc", "bc", -9, false, 2, -1},
      {"empty needle", "abc", "", nullopt, false, 1, 1},
      {"empty needle, start inside", "abc", "", 3, false, 1, 1},
      {"empty needle, start past end", "abc", "", 4, false, -1, 1},
      {"empty needle, reverse start 1", "abc", "", 1, false, 1, -1},
      {"empty text, empty needle", "", "", nullopt, false, -1, -1},
      {"empty text", "", "a", nullopt, false, -1, -1},
      {"needle longer than text", "ab", "abc", nullopt, false, -1, -1},
      {"whole text", "abc", "abc", nullopt, false, 1, 1},
      {"case counts", "Content-Type: x", "content-type:", nullopt, false, -1, -1},
      {"case ignored", "Content-Type: x", "content-type:", nullopt, true, 1, 1},
      {"case ignored, needle capitals", "a content-type", "CONTENT-TYPE", nullopt, true, 3, 3},
      {"only letters fold", "[", "{", nullopt, true, -1, -1},
      {"overlapping", "aaaa", "aa", nullopt, false, 1, 3},
      {"overlapping, start 4", "aaaa", "aa", 4, false, -1, 2},
      {"trail byte 0x5C is no backslash", gbkBackslash, "\\", nullopt, false, 5, 5},
      {"trail byte 0x5C, from the character", gbkBackslash, "\\", 2, false, 5, -1},
      // A start inside a character walks from there: its second byte is taken as a character.
      {"start on a second byte", gbkBackslash, "\\", 3, false, 3, -1},
      {"double-byte needle", TextFromHex("61 D6 D0 CE C4"), TextFromHex("CE C4"), nullopt, false, 4, 4},
      {"needle across two characters", TextFromHex("D6 D0 CE C4"), TextFromHex("D0 CE"), nullopt, false, -1, -1},
      {"needle across two characters, case ignored", TextFromHex("D6 41 CE 61"), TextFromHex("41 CE"), nullopt, true,
       -1, -1},
      {"trail letter is not folded into a match", TextFromHex("B0 41 61"), "a", nullopt, true, 3, 3},
      {"lead byte dangling at the end", TextFromHex("61 C4"), TextFromHex("C4"), nullopt, false, 2, 2},
      {"lead byte dangling, a character before", TextFromHex("D6 D0 C4"), TextFromHex("C4"), nullopt, false, 3, 3},
      {"odd run of high bytes", TextFromHex("81 81 81 5C 5C"), "\\", nullopt, false, 5, 5},
      {"even run of high bytes", TextFromHex("81 81 81 81 5C"), "\\", nullopt, false, 5, 5},
      {"GBK text and needle", Gbk(u8"下载文件下载"), Gbk(u8"下载"), nullopt, false, 1, 9},
  };
  // Each case runs both finders on the same inputs, labelled apart in the message.
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindText(c.text, c.needle, c.start, c.ignoreCase), c.forward) << "FindText: " << c.what;
    EXPECT_EQ(FindTextReverse(c.text, c.needle, c.start, c.ignoreCase), c.reverse) << "FindTextReverse: " << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Replacing

TEST(TextReplace, ReplaceSubtext) {
  // Same layout as the cutting tables: the result is computed when the table is built.
  struct Case {
    const char* what;
    Text got;
    Text want;
  };
  // The last argument is case-sensitivity, the reverse of the finders' ignoreCase flag. Start is
  // 1-based, and bytes before it are copied untouched: "XaXbX" from 2 gives "Xa-b-". A count that
  // is omitted, negative or above the number of matches replaces every match, and 0 replaces none.
  // Matches don't overlap ("aaaa" becomes "bb"), and inserted text is not searched again ("ab"
  // becomes "aab"). When fewer bytes remain than the find is long, the walk stops and copies the
  // rest as it is. That is why C4 survives after "ab" but is dropped when a one-byte find lets the
  // walk reach it.
  const Case cases[] = {
      {"all", ReplaceSubtext("aXbXc", "X", "--", 1, nullopt, true), "a--b--c"},
      {"count 1", ReplaceSubtext("aXbXc", "X", "--", 1, 1, true), "a--bXc"},
      {"count 0", ReplaceSubtext("aXbXc", "X", "--", 1, 0, true), "aXbXc"},
      {"negative count is no limit", ReplaceSubtext("aXbXc", "X", "-", 1, -1, true), "a-b-c"},
      {"count above the occurrences", ReplaceSubtext("aXbXc", "X", "-", 1, 9, true), "a-b-c"},
      {"replacement omitted", ReplaceSubtext("aXbXc", "X"), "abc"},
      {"case counts", ReplaceSubtext("aXbxc", "x", "-", 1, nullopt, true), "aXb-c"},
      {"case ignored", ReplaceSubtext("aXbxc", "x", "-", 1, nullopt, false), "a-b-c"},
      {"start skips", ReplaceSubtext("XaXbX", "X", "-", 2, nullopt, true), "Xa-b-"},
      {"start 0 counts as 1", ReplaceSubtext("XaX", "X", "-", 0, nullopt, true), "-a-"},
      {"negative start", ReplaceSubtext("XaX", "X", "-", -5, nullopt, true), "-a-"},
      {"start at the last byte", ReplaceSubtext("XaX", "X", "-", 3, nullopt, true), "Xa-"},
      {"start past the end", ReplaceSubtext("XaX", "X", "-", 4, nullopt, true), "XaX"},
      {"empty text", ReplaceSubtext("", "X", "-", 1, nullopt, true), ""},
      {"empty find", ReplaceSubtext("abc", "", "-", 1, nullopt, true), "abc"},
      {"no overlap", ReplaceSubtext("aaaa", "aa", "b", 1, nullopt, true), "bb"},
      {"replacement holds the find", ReplaceSubtext("ab", "a", "aa", 1, nullopt, true), "aab"},
      {"replace with longer", ReplaceSubtext("Connection: keep-alive\r\nA: b\r\n", "Connection: keep-alive\r\n", "", 1,
                                             nullopt, true),
       "A: b\r\n"},
      {"trail byte 0x5C kept", ReplaceSubtext(TextFromHex("95 5C 5C"), "\\", "/", 1, nullopt, true),
       TextFromHex("95 5C 2F")},
      {"needle across two characters", ReplaceSubtext(TextFromHex("D6 D0 CE C4"), TextFromHex("D0 CE"), "x", 1, nullopt,
                                                      true),
       TextFromHex("D6 D0 CE C4")},
      {"GBK", ReplaceSubtext(Gbk(u8"下载文件下载"), Gbk(u8"下载"), Gbk(u8"上传"), 1, nullopt, true), Gbk(u8"上传文件上传")},
      {"trail letter not folded", ReplaceSubtext(TextFromHex("B0 41 61"), "a", "-", 1, nullopt, false),
       TextFromHex("B0 41 2D")},
      // A one-byte find makes the walk reach the last byte; a lone lead byte there is dropped.
      {"lone lead byte dropped", ReplaceSubtext(TextFromHex("61 62 C4"), "a", "x", 1, nullopt, true), "xb"},
      {"lone lead byte dropped without a match", ReplaceSubtext(TextFromHex("61 C4"), "z", "x", 1, nullopt, true), "a"},
      {"lone lead byte replaced when it is the find",
       ReplaceSubtext(TextFromHex("61 C4"), TextFromHex("C4"), "x", 1, nullopt, true), "ax"},
      {"lone lead byte kept when the walk stops short",
       ReplaceSubtext(TextFromHex("61 62 C4"), "ab", "x", 1, nullopt, true), TextFromHex("78 C4")},
      {"lone lead byte kept after the count is used up",
       ReplaceSubtext(TextFromHex("61 62 C4"), "a", "x", 1, 1, true), TextFromHex("78 62 C4")},
      {"a second byte at the end is no lone lead",
       ReplaceSubtext(TextFromHex("61 D6 D0"), "a", "x", 1, nullopt, true), TextFromHex("78 D6 D0")},
  };
  // One loop checks the whole table, each failure labelled by its case.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// ---------------------------------------------------------------------------------------------
// Splitting

TEST(TextSplit, SplitText) {
  // got is the 1-based array SplitText returns, turned into a vector by Elements when checked.
  struct Case {
    const char* what;
    ValueArray<Text> got;
    std::vector<Text> want;
  };
  // A delimiter at the end adds no empty last piece, yet empty first and middle pieces stay:
  // "a,,b," gives a, "", b. A lone "," gives one empty piece and ",," gives two. A max count of 0
  // or below gives no pieces, and one above the number of pieces changes nothing. An empty
  // delimiter leaves the whole text as one piece. The default delimiter is a comma, and letter
  // case counts.
  const Case cases[] = {
      {"empty middle, no empty last", SplitText("a,,b,", ","), {"a", "", "b"}},
      {"empty first", SplitText(",a", ","), {"", "a"}},
      {"empty text", SplitText("", ","), {}},
      {"max count stops the walk", SplitText("a,b,c", ",", 2), {"a", "b"}},
      {"max count above the pieces", SplitText("a,b,c", ",", 5), {"a", "b", "c"}},
      {"max count 0", SplitText("a,b", ",", 0), {}},
      {"negative max count counts as 0", SplitText("a,b", ",", -1), {}},
      {"max count 1", SplitText("a,b", ",", 1), {"a"}},
      {"default delimiter", SplitText("a,b"), {"a", "b"}},
      {"empty delimiter", SplitText("a,b", ""), {"a,b"}},
      {"no delimiter in text", SplitText("abc", ";"), {"abc"}},
      {"only the delimiter", SplitText(",", ","), {""}},
      {"two delimiters", SplitText(",,", ","), {"", ""}},
      {"multi-byte delimiter", SplitText("a\r\nb\r\n\r\nc", "\r\n"), {"a", "b", "", "c"}},
      {"letter case counts", SplitText("aXbxc", "x"), {"aXb", "c"}},
      {"trail byte 0x5C is no delimiter", SplitText(TextFromHex("95 5C 5C 61"), "\\"), {TextFromHex("95 5C"), "a"}},
      {"delimiter across two characters", SplitText(TextFromHex("D6 D0 CE C4"), TextFromHex("D0 CE")),
       {TextFromHex("D6 D0 CE C4")}},
      {"GBK", SplitText(Gbk(u8"下载，文件"), Gbk(u8"，")), {Gbk(u8"下载"), Gbk(u8"文件")}},
      {"lone lead byte kept in the last piece", SplitText(TextFromHex("61 2C C4"), ","), {"a", TextFromHex("C4")}},
  };
  // Elements turns the result into a vector so it compares with the expected list.
  for (const Case& c : cases) EXPECT_EQ(Elements(c.got), c.want) << c.what;
}

// ---------------------------------------------------------------------------------------------
// Trimming, upper-casing, comparing

TEST(TextTrim, TrimBoth) {
  struct Case {
    const char* what;
    Text text;
    Text want;
  };
  // A1 A1 is the GBK full-width space, which TrimBoth removes from both ends along with 0x20 when
  // the pair is a single character.
  const Text wideBlank = TextFromHex("A1 A1");
  // Blanks are found by character: in 61 | B0 A1 | A1 A1 | 20, the trailing A1 A1 and the space go
  // but the A1 inside B0 A1 stays, while B0 A1 | A1 B0 holds no blank at all. A lone lead byte at
  // the end stops the trailing trim and is then dropped, so a blank before it stays: 61 20 C4
  // gives "a ". When everything before that byte is blank, the result is empty.
  const Case cases[] = {
      {"blanks", "  ab  ", "ab"},
      {"full-width blanks, tab kept", TextFromHex("A1 A1 A1 A1 78 09"), "x\t"},
      {"inner blanks kept", " a b ", "a b"},
      {"tabs and line ends are no blanks", "\t a\r\n", "\t a\r\n"},
      {"all blank", "   ", ""},
      {"all full-width blank", TextFromHex("A1 A1 20 A1 A1"), ""},
      {"empty", "", ""},
      {"trailing full-width blanks", TextFromHex("61 A1 A1 20 A1 A1"), "a"},
      {"A1 A1 across two characters is no blank", TextFromHex("B0 A1 A1 B0 20"), TextFromHex("B0 A1 A1 B0")},
      {"A1 A1 after a character that ends in A1", TextFromHex("61 B0 A1 A1 A1 20"), TextFromHex("61 B0 A1")},
      {"second byte 0x20 is no blank", TextFromHex("61 81 20"), TextFromHex("61 81 20")},
      {"lone lead byte dropped", TextFromHex("61 62 C4"), "ab"},
      {"lone lead byte after blanks", TextFromHex("61 20 C4"), "a "},
      {"lone A1 dropped", TextFromHex("61 20 A1"), "a "},
      {"only a lone lead byte", TextFromHex("C4"), ""},
      {"blank then lone lead byte", TextFromHex("20 20 C4"), ""},
      {"GBK", Gbk(u8" 下载 "), Gbk(u8"下载")},
      {"long Chinese tail", TextFromHex("20 61 D6 D0 D6 D0 D6 D0 20"), TextFromHex("61 D6 D0 D6 D0 D6 D0")},
  };
  // Each case trims one text against its expected result, labelled in the message.
  for (const Case& c : cases) EXPECT_EQ(TrimBoth(c.text), c.want) << c.what;
  // A text made only of one full-width space trims to empty.
  EXPECT_EQ(TrimBoth(wideBlank), "");
}

TEST(TextCase, ToUpper) {
  struct Case {
    const char* what;
    Text text;
    Text want;
  };
  // Only a-z bytes that are characters of their own are raised: the 61 in B0 61 is a second byte
  // and stays, while the following 62 becomes 42. A lone lead byte is kept here, unlike in
  // TrimBoth, and the bytes just outside the letter ranges (` { @ [) do not change.
  const Case cases[] = {
      {"letters", "abc-XYZ-z09", "ABC-XYZ-Z09"},
      {"empty", "", ""},
      {"second byte a letter stays", TextFromHex("B0 61 62"), TextFromHex("B0 61 42")},
      {"high second byte", TextFromHex("D6 D0 61"), TextFromHex("D6 D0 41")},
      {"lone lead byte kept", TextFromHex("61 C4"), TextFromHex("41 C4")},
      {"bytes next to the letters", "`{@[", "`{@["},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUpper(c.text), c.want) << c.what;
}

TEST(TextCase, CompareText) {
  struct Case {
    Text a, b;
    bool caseSensitive;
    int sign;
  };
  // The third field is case-sensitivity. Bytes compare unsigned, so B0 61 orders after "a". With
  // case ignored, second bytes are still not folded, so B0 41 orders before B0 61. A shorter
  // prefix orders first.
  const Case cases[] = {
      {"abc", "abc", true, 0},
      {"abc", "ABC", true, 1},
      {"abc", "ABC", false, 0},
      {"Content-Type", "content-type", false, 0},
      {"abc", "abd", false, -1},
      {"ab", "abc", false, -1},
      {"abc", "ab", true, 1},
      {"", "", true, 0},
      {"", "a", false, -1},
      {"a", "", false, 1},
      {TextFromHex("B0 41"), TextFromHex("B0 61"), false, -1},  // second bytes are not folded
      {TextFromHex("B0 61"), TextFromHex("B0 61"), false, 0},
      {TextFromHex("B0 61"), "a", false, 1},  // unsigned bytes
      {Gbk(u8"下载"), Gbk(u8"下载"), true, 0},
      {Gbk(u8"下载"), Gbk(u8"上传"), true, 1},
  };
  // Only the sign of CompareText's result is checked, so any magnitude maps to -1, 0 or 1.
  auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(CompareText(c.a, c.b, c.caseSensitive)), c.sign) << Hex(c.a.View()) << " / " << Hex(c.b.View());
  }
}

// ---------------------------------------------------------------------------------------------
// The walks against a plain character-by-character walk, on texts built to trip a search:
// runs of high bytes, second bytes that look like the needle, repetitive texts and needles.

// Straight from the rules: every character start in [from, end), in order.
std::vector<std::size_t> CharacterStarts(std::string_view s, std::size_t from, std::size_t end) {
  // The walk starts at from as though it were a character start, even when from is a second byte,
  // which matches the finders' rule for a start inside a character.
  std::vector<std::size_t> starts;
  // A byte of 0x80 or above takes its next byte with it; a pair that runs past end moves i beyond
  // end and stops the loop, and a lone high byte at the very end still counts as a start.
  for (std::size_t i = from; i < end; i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1) starts.push_back(i);
  return starts;
}

// Needs i <= s.size(); case folding is plain ASCII, A-Z to a-z, byte by byte on both sides.
bool MatchAt(std::string_view s, std::size_t i, std::string_view needle, bool ignoreCase) {
  // The needle must fit in what is left of s from i; otherwise there is no match.
  if (needle.size() > s.size() - i) return false;
  for (std::size_t k = 0; k < needle.size(); ++k) {
    unsigned char a = static_cast<unsigned char>(s[i + k]), b = static_cast<unsigned char>(needle[k]);
    if (ignoreCase && a >= 'A' && a <= 'Z') a += 32;
    if (ignoreCase && b >= 'A' && b <= 'Z') b += 32;
    if (a != b) return false;
  }
  return true;
}

// Returns the 1-based position of the first match, or of the last one when last is set, among
// character starts in [from, end); -1 when there is none.
int32_t PlainFind(std::string_view s, std::string_view needle, std::size_t from, std::size_t end, bool ignoreCase,
                  bool last) {
  int32_t found = -1;
  for (std::size_t i : CharacterStarts(s, from, end)) {
    // Matching against s cut at end keeps a match from running past the searched range: this is
    // how the reverse search is limited to the bytes before start.
    if (needle.size() <= end - i && MatchAt(s.substr(0, end), i, needle, ignoreCase)) {
      found = static_cast<int32_t>(i + 1);
      if (!last) break;
    }
  }
  return found;
}

// A reference for ReplaceSubtext with start 1 and no count, called only with a non-empty find. At
// each character start it either replaces a match and skips the find's length, or copies one byte,
// or two for a pair.
std::string PlainReplace(std::string_view s, std::string_view find, std::string_view with, bool caseSensitive) {
  std::string out;
  std::size_t i = 0;
  // The walk stops once fewer bytes remain than the find is long, and the tail is copied as it is,
  // lone lead byte included.
  while (s.size() - i >= find.size()) {
    if (MatchAt(s, i, find, !caseSensitive)) {
      out.append(with);
      i += find.size();
    } else if (static_cast<unsigned char>(s[i]) >= 0x80) {
      // Reached only when the find is one byte long, since otherwise the loop ends first.
      if (i + 1 == s.size()) return out;  // a lone lead byte at the end is dropped
      out.append(s.substr(i, 2));
      i += 2;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out.append(s.substr(i));
}

// A case-sensitive reference for SplitText with no max count. Pieces break only at delimiter
// matches that begin at a character start.
std::vector<Text> PlainSplit(std::string_view s, std::string_view delimiter) {
  std::vector<Text> pieces;
  std::size_t pieceStart = 0, i = 0;
  while (i < s.size()) {
    if (MatchAt(s, i, delimiter, false)) {
      pieces.emplace_back(s.substr(pieceStart, i - pieceStart));
      i += delimiter.size();
      pieceStart = i;
    } else {
      i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
    }
  }
  // A delimiter at the very end leaves pieceStart equal to the size, so no empty last piece is
  // added; empty text gives no pieces.
  if (pieceStart < s.size()) pieces.emplace_back(s.substr(pieceStart));
  return pieces;
}

class TextWalkAgreement : public ::testing::Test {
 protected:
  // Texts from a small alphabet so that needles occur often and straddle characters.
  std::string RandomBytes(std::size_t length, std::string_view alphabet) {
    std::string out(length, ' ');
    // Each byte is drawn with equal weight over the alphabet's positions, so a character listed
    // twice is drawn twice as often.
    for (char& c : out) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random_)];
    return out;
  }
  // A fixed seed gives every run the same texts, so a failure repeats.
  std::mt19937 random_{20240611};
};

TEST_F(TextWalkAgreement, OnRandomTexts) {
  // Upper and lower a exercise case folding. 0x81 and A1 are lead bytes, so the backslash, comma,
  // space and letters after them become second bytes. A1 is listed twice so that A1 A1 pairs come
  // up often.
  const std::string alphabet = "aA\\\x81\xA1\xA1 ,";
  // Rounds alternate between ignoring and keeping letter case.
  for (int round = 0; round < 3000; ++round) {
    const std::string s = RandomBytes(std::uniform_int_distribution<std::size_t>(0, 24)(random_), alphabet);
    const std::string needle = RandomBytes(std::uniform_int_distribution<std::size_t>(1, 3)(random_), alphabet);
    const bool ignoreCase = round % 2 == 0;
    // Starts from -1 to two past the end cover negative, zero, inside and beyond.
    const int32_t start = std::uniform_int_distribution<int32_t>(-1, static_cast<int32_t>(s.size()) + 2)(random_);
    // offset is the 0-based first byte that start points at, with starts below 1 counting from
    // byte 0.
    const std::size_t offset = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    const Text text(s);
    SCOPED_TRACE(Hex(s) + " / " + Hex(needle) + " / start " + std::to_string(start));

    // A start past the last byte finds nothing going forward.
    EXPECT_EQ(FindText(text, Text(needle), start, ignoreCase),
              offset >= s.size() ? -1 : PlainFind(s, needle, offset, s.size(), ignoreCase, false));
    // The reverse search covers only the bytes before start, and the min keeps a start beyond the
    // text to the whole text.
    EXPECT_EQ(FindTextReverse(text, Text(needle), start, ignoreCase),
              PlainFind(s, needle, 0, std::min(offset, s.size()), ignoreCase, true));
    EXPECT_EQ(FindTextReverse(text, Text(needle), nullopt, ignoreCase), PlainFind(s, needle, 0, s.size(), ignoreCase, true));
    // ReplaceSubtext takes case-sensitivity, hence the negation.
    EXPECT_EQ(ReplaceSubtext(text, Text(needle), "<>", 1, nullopt, !ignoreCase),
              Text(PlainReplace(s, needle, "<>", !ignoreCase)));
    // SplitText is called without a case argument and is checked against the case-sensitive
    // PlainSplit.
    EXPECT_EQ(Elements(SplitText(text, Text(needle))), PlainSplit(s, needle));
  }
}

// Long repetitive texts make the finder give up on checking candidates in place and go on
// with its automaton mid-walk; the results must not change at the switch.
TEST_F(TextWalkAgreement, OnRepetitiveTexts) {
  struct Case {
    std::string text, needle;
  };
  // Each text holds long near-matches of its needle: runs of a against runs of a, random a/b
  // against a repeating "aab", runs of 0x81 where a needle can straddle pairs, and mixed case that
  // matches everywhere once case is ignored.
  const Case cases[] = {
      {std::string(20000, 'a') + "b", std::string(40, 'a') + "b"},
      {std::string(20000, 'a'), std::string(40, 'a')},
      {RandomBytes(30000, "aab"), "aabaabaab"},
      {RandomBytes(30000, "\x81\x81" "a"), "\x81\x81\x81" "a\x81"},
      {RandomBytes(30000, "aA"), "aAaAaAaAaAaAaAaAaAaAaAaAaAaAaA"},
  };
  // The trace names the needle, since the texts are too long to print.
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.needle));
    const Text text(c.text);
    // Case is checked both ways, with ReplaceSubtext taking the reverse flag.
    for (bool ignoreCase : {false, true}) {
      EXPECT_EQ(FindText(text, Text(c.needle), nullopt, ignoreCase), PlainFind(c.text, c.needle, 0, c.text.size(), ignoreCase, false));
      EXPECT_EQ(FindTextReverse(text, Text(c.needle), nullopt, ignoreCase),
                PlainFind(c.text, c.needle, 0, c.text.size(), ignoreCase, true));
      EXPECT_EQ(ReplaceSubtext(text, Text(c.needle), "-", 1, nullopt, !ignoreCase),
                Text(PlainReplace(c.text, c.needle, "-", !ignoreCase)));
    }
    // SplitText has no case argument, so it is checked once per case.
    EXPECT_EQ(Elements(SplitText(text, Text(c.needle))), PlainSplit(c.text, c.needle));
  }
}

}  // namespace
}  // namespace brisel
