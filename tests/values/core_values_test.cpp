// The value rules of Text, ByteSet and ValueArray and the core operations on them.
#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "values/core_operations.h"

namespace brisel {
namespace {

TEST(TextValue, EmptyAndMissingAreTheSameValue) {
  const Text missing;
  const Text empty("");
  const Text fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(missing, empty);
  EXPECT_EQ(missing, fromNull);
  EXPECT_EQ(missing.Length(), 0);
  ASSERT_NE(missing.Data(), nullptr);  // an empty Text still hands out ""
  EXPECT_STREQ(missing.Data(), "");
}

TEST(TextValue, BytesWithAZeroInsideKeepOnlyWhatComesBeforeIt) {
  const char bytes[] = {'a', 'b', '\0', 'c', 'd'};
  const Text text(bytes, sizeof bytes);
  EXPECT_EQ(text, Text("ab"));
  EXPECT_EQ(text.Length(), 2);

  Text appended("x");
  appended.Append(std::string_view(bytes, sizeof bytes));
  EXPECT_EQ(appended, Text("xab"));
}

TEST(TextValue, CopiesDoNotShareStorage) {
  Text original(Gbk(u8"文库"));
  Text copy = original;
  copy.Append("!");
  EXPECT_EQ(original, Gbk(u8"文库"));
  EXPECT_NE(original.Data(), copy.Data());
  EXPECT_EQ(Hex(original.View()), "CE C4 BF E2");  // the program's texts are GBK bytes
}

TEST(TextView, LooksAtTheWholeTextWithoutACopy) {
  const Text text(Gbk(u8"文库"));
  const TextView ofText = text;
  EXPECT_EQ(ofText.Data(), text.Data());  // the Text's own bytes, not a copy
  EXPECT_EQ(ofText.View(), text.View());
  EXPECT_EQ(TextView("ab").Length(), 2);
  // Null and empty are the empty text, and every view's data is zero-terminated.
  const Text emptyText;
  for (const TextView empty : {TextView(), TextView(static_cast<const char*>(nullptr)), TextView(emptyText)}) {
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty.Data(), "");
  }
  EXPECT_EQ(ofText.Data()[ofText.Length()], '\0');

  // A Text made from a view owns its bytes: the text looked at may change afterwards.
  Text source("abc");
  const Text copy{TextView(source)};
  source.Append("d");
  EXPECT_EQ(copy, Text("abc"));
  EXPECT_NE(copy.Data(), source.Data());
}

TEST(ByteSetValue, EmptyHasNoDataAndZeroBytesAreKept) {
  const ByteSet empty;
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_EQ(empty, ByteSet(nullptr, 0));

  const ByteSet withZeros{0x61, 0x00, 0x62};
  EXPECT_EQ(withZeros.Length(), 3);
  ByteSet copy = withZeros;
  copy.MutableData()[0] = 0x7A;
  EXPECT_EQ(withZeros, BytesFromHex("61 00 62"));
}

TEST(CompareTextBytes, OrdersByUnsignedBytesWithEmptiesFirst) {
  struct Case {
    Text a, b;
    int32_t expected;
  };
  const Case cases[] = {
      {Text(), Text(""), 0},
      {Text("a"), Text(""), 1},
      {Text(""), Text("a"), -1},
      {Text("B"), Text("a"), -1},
      {TextFromHex("B0"), Text("a"), 1},  // 0xB0 is above 'a' as an unsigned byte
      {Text("ab"), Text("abc"), -1},      // a prefix orders first
      {Text("abc"), Text("ab"), 1},
      {Text("true"), Text("true"), 0},
      {Text("True"), Text("true"), -1},  // letter case counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareTextBytes(c.a, c.b), c.expected) << Hex(c.a.View()) << " vs " << Hex(c.b.View());
  }
}

TEST(ConcatTexts, JoinsInOrderAndEmptiesGiveTheEmptyText) {
  EXPECT_EQ(ConcatTexts(Text(), Text(""), Text()), Text(""));
  EXPECT_EQ(ConcatTexts(Text(), Text()).Length(), 0);
  EXPECT_EQ(ConcatTexts("{\"url\":\"", Text(), "\"}"), Text("{\"url\":\"\"}"));
  EXPECT_EQ(ConcatTexts("{\"url\":\"", Gbk(u8"链接"), "\"}").Length(), 14);
}

TEST(ConcatByteSets, JoinsInOrderKeepingZeroBytes) {
  EXPECT_TRUE(ConcatByteSets(ByteSet(), ByteSet()).IsEmpty());
  EXPECT_EQ(ConcatByteSets(BytesFromHex("00 01"), ByteSet(), BytesFromHex("02 00")), BytesFromHex("00 01 02 00"));
}

TEST(ByteSetsEqual, SameLengthAndSameBytes) {
  EXPECT_TRUE(ByteSetsEqual(ByteSet(), ByteSet(nullptr, 0)));
  EXPECT_TRUE(ByteSetsEqual(BytesFromHex("00 FF"), BytesFromHex("00 FF")));
  EXPECT_FALSE(ByteSetsEqual(BytesFromHex("00 FF"), BytesFromHex("00 FE")));
  EXPECT_FALSE(ByteSetsEqual(BytesFromHex("00"), BytesFromHex("00 00")));
}

TEST(ValueArray, AddsCopiesAndCountsElements) {
  ValueArray<Text> array;
  EXPECT_EQ(ElementCount(array), 0);
  Text element("a");
  AddArrayElement(array, element);
  element.Append("b");  // the array holds its own copy
  AddArrayElement(array, Text("c"));
  ASSERT_EQ(ElementCount(array), 2);
  EXPECT_EQ(array[1], Text("a"));
  EXPECT_EQ(array[2], Text("c"));
}

}  // namespace
}  // namespace brisel
