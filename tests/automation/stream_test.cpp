// "Adodb.Stream" as the charset step of a web request drives it: bytes written in binary mode,
// read back as text decoded by a charset name.
#include <gtest/gtest.h>

#include "automation/automation.h"
#include "tests/automation/com_test.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

// The results of the calls, in the order the charset step makes them.
struct StreamRun {
  bool type1, mode, open, write, position, type2, charset;
  Text text;
  bool close;
};

StreamRun Decode(const ByteSet& body, const Text& charset) {
  ComObject stream;
  EXPECT_TRUE(CreateObject(stream, "Adodb.Stream"));
  Variant bytes;
  VariantAssign(bytes, body);
  StreamRun run{};
  run.type1 = WriteProperty(stream, "Type", 1);
  run.mode = WriteProperty(stream, "Mode", 3);
  run.open = CallMethod(stream, "Open");
  run.write = CallMethod(stream, "Write", bytes);
  run.position = WriteProperty(stream, "Position", 0);
  run.type2 = WriteProperty(stream, "Type", 2);
  run.charset = WriteProperty(stream, "Charset", charset);
  run.text = CallTextMethod(stream, "ReadText");
  run.close = CallMethod(stream, "Close");
  return run;
}

struct DecodeCase {
  const char* bytes;
  Text charset;
  Text text;
};

const DecodeCase kDecodeCases[] = {
    {"E4 B8 AD E6 96 87 61", "utf-8", Gbk(u8"中文a")},
    {"E4 B8 AD E6 96 87 61", "UTF-8", Gbk(u8"中文a")},
    {"EF BB BF E4 B8 AD", "utf-8", Gbk(u8"中")},  // the byte-order mark is not text
    {"61 FF 62", "utf-8", "a?b"},          // a byte that does not decode
    {"D6 D0 CE C4 61", "gbk", Gbk(u8"中文a")},
    {"D6 D0 CE C4 61", "GB2312", Gbk(u8"中文a")},
    {"D6 D0 CE C4", "gb18030", Gbk(u8"中文")},
    {"A4 A4 A4 E5 61", "big5", Gbk(u8"中文a")},
    {"93 FA 96 7B", "shift_jis", Gbk(u8"日本")},
    {"C6 FC CB DC", "euc-jp", Gbk(u8"日本")},
    {"C7 D1 B1 B9", "euc-kr", "??"},  // GBK has no Hangul
    {"63 61 66 E9", "iso-8859-1", Gbk(u8"café")},
    {"63 61 66 E9", "windows-1252", Gbk(u8"café")},
    {"CF F0 E8 E2 E5 F2", "windows-1251", Gbk(u8"Привет")},
    {"F0 D2 C9 D7 C5 D4", "koi8-r", Gbk(u8"Привет")},
    {"61 62", "us-ascii", "ab"},
    {"2D 4E 87 65", "unicode", Gbk(u8"中文")},
    {"FF FE 2D 4E", "Unicode", Gbk(u8"中")},
};

using StreamTest = ComTest;

TEST_F(StreamTest, ReadTextDecodesTheWrittenBytesByTheCharset) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(testing::Message() << c.charset.Data() << ": " << c.bytes);
    const StreamRun run = Decode(BytesFromHex(c.bytes), c.charset);
    if (!StreamMembersCallable()) {
      EXPECT_FALSE(run.type1 || run.mode || run.open || run.write || run.position || run.type2 || run.charset ||
                   run.close);
      EXPECT_EQ(run.text, "");
      continue;
    }
    EXPECT_TRUE(run.type1 && run.mode && run.open && run.write && run.position && run.type2 && run.charset &&
                run.close);
    EXPECT_EQ(run.text, c.text);
  }
}

// A name the stream does not know is refused, and the charset in force stays: "unicode" at first.
TEST_F(StreamTest, AnUnknownCharsetNameKeepsThePreviousOne) {
  const StreamRun run = Decode(BytesFromHex("61 00 62 00"), "x-no-such-charset");
  EXPECT_FALSE(run.charset);
  EXPECT_EQ(run.text, StreamMembersCallable() ? Text("ab") : Text(""));
}

TEST_F(StreamTest, CallsOutOfOrderFail) {
  ComObject stream;
  ASSERT_TRUE(CreateObject(stream, "Adodb.Stream"));
  Variant bytes;
  VariantAssign(bytes, BytesFromHex("61 62"));
  EXPECT_FALSE(CallMethod(stream, "Write", bytes));  // not open
  EXPECT_FALSE(CallMethod(stream, "Close"));
  EXPECT_EQ(CallTextMethod(stream, "ReadText"), "");
  if (StreamMembersCallable()) {
    EXPECT_TRUE(CallMethod(stream, "Open"));
    EXPECT_FALSE(CallMethod(stream, "Write", bytes));  // text mode, the default
    EXPECT_TRUE(WriteProperty(stream, "Type", 1));
    EXPECT_FALSE(CallMethod(stream, "Write", Text("ab")));  // bytes only
    EXPECT_TRUE(CallMethod(stream, "Write", bytes));
    EXPECT_FALSE(WriteProperty(stream, "Type", 2));  // only at the start
    EXPECT_EQ(CallTextMethod(stream, "ReadText"), "");
    EXPECT_TRUE(CallMethod(stream, "Close"));
  }
}

}  // namespace
}  // namespace brisel
