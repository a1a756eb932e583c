// The holders and the operations on them, whatever component they drive.
#include <gtest/gtest.h>

#include "automation/automation.h"
#include "tests/automation/com_test.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

using CreateObjectTest = ComTest;

// Each ProgID is tried in two letter cases, and three components are also named by a braced CLSID
// in upper or lower case; every name must give a holder that is no longer empty.
TEST_F(CreateObjectTest, FindsEachComponentByProgIdInAnyLetterCaseOrByClsid) {
  const char* names[] = {
      "MSScriptControl.ScriptControl",          "msscriptcontrol.scriptcontrol",
      "VBScript.RegExp",                        "vbscript.regexp",
      "Adodb.Stream",                           "ADODB.Stream",
      "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}", "{3f4daca4-160d-11d2-a8e9-00104b365c9f}",
      "{00000566-0000-0010-8000-00AA006D2EA4}",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // A fresh holder on each pass, so a success cannot come from an object left there by the
    // previous name.
    ComObject holder;
    EXPECT_TRUE(CreateObject(holder, name));
    EXPECT_FALSE(IsEmptyObject(holder));
  }
}

TEST_F(CreateObjectTest, FailureKeepsTheHoldersObjectAndSuccessReplacesIt) {
  ComObject holder;
  ASSERT_TRUE(CreateObject(holder, "VBScript.RegExp"));
  // The "old" pattern marks the held object, so the loop below can tell whether a failed create
  // kept it or replaced it.
  ASSERT_TRUE(WriteProperty(holder, "Pattern", "old"));
  // Names that must fail: an unknown ProgID, an empty name, a leading blank, a CLSID cut short,
  // and a well-formed CLSID with no registration.
  const char* unknown[] = {
      "No.Such.Component",
      "",
      " VBScript.RegExp",
      "{3F4DACA4-160D-11D2-A8E9}",               // not a CLSID
      "{00000000-0000-0000-0000-0000000000A1}",  // a CLSID that nothing registers
  };
  for (const char* name : unknown) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(CreateObject(holder, name));
    // Pattern still reading "old" shows the failed create left the earlier RegExp in the holder.
    EXPECT_EQ(ReadTextProperty(holder, "Pattern"), "old");
  }
  // A successful create over a full holder puts in a new object, so Pattern reads empty again.
  EXPECT_TRUE(CreateObject(holder, "VBScript.RegExp"));
  EXPECT_EQ(ReadTextProperty(holder, "Pattern"), "");
}

using FailureTest = ComTest;

// Every read and call of one member, by the result type that callers take from it.
struct Results {
  bool call;
  Text text;
  double number;
  bool truth;
  bool object;
};

// Runs one member through every typed entry point so a single check covers all of them; the object
// call counts only as whether it gave a non-empty holder.
Results CallEveryWay(const ComObject& object, const Text& member, const Text& argument) {
  return {CallMethod(object, member, argument), CallTextMethod(object, member, argument),
          CallNumberMethod(object, member, argument), CallBoolMethod(object, member, argument),
          !CallObjectMethod(object, member, argument).IsEmpty()};
}

// The empty value of each result type: false, empty text, zero, false and no object.
void ExpectNothing(const Results& r) {
  EXPECT_FALSE(r.call);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.number, 0);
  EXPECT_FALSE(r.truth);
  EXPECT_FALSE(r.object);
}

TEST_F(FailureTest, AnEmptyHolderGivesEmptyResults) {
  ComObject empty;
  EXPECT_TRUE(IsEmptyObject(empty));
  // The member and argument would work on a script engine, so the empty results here come from the
  // empty holder alone.
  ExpectNothing(CallEveryWay(empty, "Eval", "1"));
  EXPECT_FALSE(WriteProperty(empty, "Language", "JavaScript"));
  EXPECT_EQ(ReadTextProperty(empty, "Language"), "");
  EXPECT_EQ(ReadNumberProperty(empty, "Count"), 0);
  EXPECT_TRUE(ReadObjectProperty(empty, "Item", 0).IsEmpty());
  EXPECT_TRUE(ReadProperty(empty, "Language").IsEmpty());
}

TEST_F(FailureTest, AMissingMemberAFailedCallOrAWrongArgumentCountGiveEmptyResults) {
  ComObject engine;
  ASSERT_TRUE(CreateObject(engine, "MSScriptControl.ScriptControl"));
  ASSERT_TRUE(WriteProperty(engine, "Language", "JavaScript"));
  {
    SCOPED_TRACE("no such member");
    ExpectNothing(CallEveryWay(engine, "NoSuchMember", "1"));
    EXPECT_FALSE(WriteProperty(engine, "NoSuchMember", 1));
    EXPECT_TRUE(ReadProperty(engine, "NoSuchMember").IsEmpty());
  }
  {
    SCOPED_TRACE("a script error");
    // A thrown script error counts as a failed call, giving the same empty results as a missing
    // member.
    ExpectNothing(CallEveryWay(engine, "Eval", "throw 1"));
  }
  SCOPED_TRACE("a method read as a property, written, or called without its argument");
  // Eval is a method: read as a property with its argument, written, or called with no argument,
  // it gives nothing.
  EXPECT_EQ(ReadTextProperty(engine, "Eval", "1+1"), "");
  EXPECT_FALSE(WriteProperty(engine, "Eval", "1"));
  EXPECT_FALSE(CallMethod(engine, "Eval"));
}

TEST_F(FailureTest, AResultThatDoesNotConvertGivesTheEmptyValueOfTheTypeAsked) {
  ComObject engine;
  ASSERT_TRUE(CreateObject(engine, "MSScriptControl.ScriptControl"));
  ASSERT_TRUE(WriteProperty(engine, "Language", "JavaScript"));
  // The string 'abc' converts to no number, truth or object, so each typed call returns its type's
  // empty value.
  EXPECT_EQ(CallNumberMethod(engine, "Eval", "'abc'"), 0);
  EXPECT_FALSE(CallBoolMethod(engine, "Eval", "'abc'"));
  EXPECT_TRUE(CallObjectMethod(engine, "Eval", "'abc'").IsEmpty());
  // A script null also gives an empty object holder.
  EXPECT_TRUE(CallObjectMethod(engine, "Eval", "null").IsEmpty());
  ComObject regExp;
  ASSERT_TRUE(CreateObject(regExp, "VBScript.RegExp"));
  // A text property read as an object gives an empty holder.
  EXPECT_TRUE(ReadObjectProperty(regExp, "Pattern").IsEmpty());
}

using SharingTest = ComTest;

TEST_F(SharingTest, CopiesShareOneComponentUntilEachIsCleared) {
  ComObject engine;
  ASSERT_TRUE(CreateObject(engine, "MSScriptControl.ScriptControl"));
  ASSERT_TRUE(WriteProperty(engine, "Language", "JavaScript"));
  ComObject copy;
  // CopyObject and copy construction both give holders of the same engine, so code added through
  // copy is seen through the other two.
  CopyObject(copy, engine);
  ComObject constructed = engine;
  ASSERT_TRUE(CallMethod(copy, "AddCode", "var shared = 5"));
  EXPECT_EQ(CallNumberMethod(engine, "Eval", "shared"), 5);
  EXPECT_EQ(CallNumberMethod(constructed, "Eval", "shared"), 5);

  // Clearing one holder empties only that holder; the others still reach the engine and its
  // variable.
  ClearObject(engine);
  EXPECT_TRUE(IsEmptyObject(engine));
  EXPECT_EQ(CallNumberMethod(engine, "Eval", "shared"), 0);
  EXPECT_EQ(CallNumberMethod(copy, "Eval", "shared"), 5);

  // Copying a holder onto itself must keep its object.
  CopyObject(copy, copy);
  EXPECT_EQ(CallNumberMethod(copy, "Eval", "shared"), 5);
  // Copying over a holder releases what it held.
  CopyObject(copy, engine);
  EXPECT_TRUE(IsEmptyObject(copy));
  EXPECT_EQ(CallNumberMethod(constructed, "Eval", "shared"), 5);
  ClearObject(constructed);
  // A second clear of an already empty holder is allowed and changes nothing.
  ClearObject(constructed);
  EXPECT_TRUE(IsEmptyObject(constructed));
}

TEST_F(SharingTest, ObjectsHandedOutOutliveTheComponentThatMadeThem) {
  ComObject regExp;
  ASSERT_TRUE(CreateObject(regExp, "VBScript.RegExp"));
  WriteProperty(regExp, "Pattern", "a");
  WriteProperty(regExp, "Global", true);
  // With Global set, Execute finds both "a" in "aba", at offsets 0 and 2.
  ComObject matches = CallObjectMethod(regExp, "Execute", "aba");
  ClearObject(regExp);
  EXPECT_EQ(ReadNumberProperty(matches, "Count"), 2);
  // Item takes a 0-based index: item 1 is the second match, at offset 2.
  EXPECT_EQ(ReadNumberProperty(ReadObjectProperty(matches, "Item", 1), "FirstIndex"), 2);

  ComObject engine;
  ASSERT_TRUE(CreateObject(engine, "MSScriptControl.ScriptControl"));
  ASSERT_TRUE(WriteProperty(engine, "Language", "JavaScript"));
  ComObject scriptObject = CallObjectMethod(engine, "Eval", "({a: 7, b: [1, 2]})");
  EXPECT_FALSE(scriptObject.IsEmpty());
  ClearObject(engine);
  EXPECT_EQ(ReadNumberProperty(scriptObject, "a"), 7);  // the engine lives on in its object
  ClearObject(scriptObject);
  EXPECT_TRUE(IsEmptyObject(scriptObject));
}

using VariantTest = ComTest;

TEST_F(VariantTest, ATextGoesInAsAStringAndComesBackWhole) {
  // Plain ASCII, GBK characters, GBK punctuation and a raw byte sequence must each come back byte
  // for byte.
  const Text texts[] = {"", "abc", Gbk(u8"中文ab"), Gbk(u8"。，“引号”"), TextFromHex("81 40 A1 A1 61")};
  for (const Text& text : texts) {
    SCOPED_TRACE(Hex(text.View()));
    Variant value;
    VariantAssign(value, text);
    EXPECT_FALSE(value.IsEmpty());
    EXPECT_EQ(VariantToText(value), text);
  }
}

// A byte array converts to a string whose UTF-16LE units are its bytes.
TEST_F(VariantTest, AByteSetGoesInAsAByteArray) {
  struct Case {
    const char* bytes;
    Text text;
  };
  // The expected texts show the conversion's edges: a lone byte gives empty text, an odd last byte
  // is dropped, and a zero unit ends the text.
  const Case cases[] = {
      {"", ""}, {"61", ""}, {"61 00 62 00", "ab"}, {"61 00 62", "a"}, {"61 00 00 00 62 00", "a"},
      {"2D 4E 87 65", Gbk(u8"中文")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Variant value;
    VariantAssign(value, BytesFromHex(c.bytes));
    EXPECT_FALSE(value.IsEmpty());
    EXPECT_EQ(VariantToText(value), c.text);
  }
}

// Copies hold their own value: reassigning or clearing the source leaves both the VariantCopy and
// the copy-constructed variant unchanged.
TEST_F(VariantTest, CopiesAreDeepAndClearingEmpties) {
  Variant value;
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(VariantToText(value), "");
  VariantAssign(value, Gbk(u8"中文"));
  Variant copy;
  VariantCopy(copy, value);
  Variant constructed = value;
  VariantAssign(value, BytesFromHex("61 00"));  // the old string is replaced
  EXPECT_EQ(VariantToText(value), "a");
  VariantClear(value);
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(VariantToText(value), "");
  EXPECT_EQ(VariantToText(copy), Gbk(u8"中文"));
  EXPECT_EQ(VariantToText(constructed), Gbk(u8"中文"));
  // Copying an empty variant empties the destination, while copying a variant onto itself keeps
  // its text.
  VariantCopy(copy, value);
  EXPECT_TRUE(copy.IsEmpty());
  VariantCopy(constructed, constructed);
  EXPECT_EQ(VariantToText(constructed), Gbk(u8"中文"));
}

}  // namespace
}  // namespace brisel
