// "MSScriptControl.ScriptControl" with the members the JSON object uses: "Language", "AddCode"
// and "Eval", and the conversions of what "Eval" gives to truth values, numbers and Text.
#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "automation/automation.h"
#include "tests/automation/com_test.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

class ScriptControlTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    ASSERT_TRUE(CreateObject(engine_, "MSScriptControl.ScriptControl"));
    ASSERT_TRUE(WriteProperty(engine_, "Language", "JavaScript"));
  }

  Text EvalText(const Text& code) { return CallTextMethod(engine_, "Eval", code); }
  double EvalNumber(const Text& code) { return CallNumberMethod(engine_, "Eval", code); }

  ComObject engine_;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct EvalCase {
  Text code;
  bool succeeds;  // CallMethod
  Text text;      // CallTextMethod
  double number;  // CallNumberMethod
  bool truth;     // CallBoolMethod
  bool object;    // CallObjectMethod gives a holder
};

const EvalCase kEvalCases[] = {
    // Booleans are -1 and 0 as numbers and as text.
    {"true", true, "-1", -1, true, false},
    {"false", true, "0", 0, false, false},
    // Integers, and numbers too large for 32 bits.
    {"42", true, "42", 42, true, false},
    {"-7", true, "-7", -7, true, false},
    {"0", true, "0", 0, false, false},
    {"-0", true, "0", 0, false, false},
    {"2147483648", true, "2147483648", 2147483648.0, true, false},
    // Fractions are written with 15 significant digits, with an exponent below 1E-05 and from 1E+15.
    {"0.5", true, "0.5", 0.5, true, false},
    {"-1.5", true, "-1.5", -1.5, true, false},
    {"1/3", true, "0.333333333333333", 1.0 / 3, true, false},
    {"0.1 + 0.2", true, "0.3", 0.1 + 0.2, true, false},
    {"0.0001", true, "0.0001", 0.0001, true, false},
    {"0.00001", true, "1E-05", 0.00001, true, false},
    {"999999999999999", true, "999999999999999", 999999999999999.0, true, false},
    {"1e15", true, "1E+15", 1e15, true, false},
    {"123456789012345680000", true, "1.23456789012346E+20", 123456789012345680000.0, true, false},
    {"1/0", true, "INF", kInfinity, true, false},
    // Strings: numbers read as the user locale writes them, "true" and "false" as truth values.
    {Gbk(u8"'中文'"), true, Gbk(u8"中文"), 0, false, false},
    {"'abc'", true, "abc", 0, false, false},
    {"''", true, "", 0, false, false},
    {"'12'", true, "12", 12, true, false},
    {"' 12 '", true, " 12 ", 12, true, false},
    {"'1,234.5'", true, "1,234.5", 1234.5, true, false},
    {"'-1.5e3'", true, "-1.5e3", -1500, true, false},
    {"'(5)'", true, "(5)", -5, true, false},
    {"'&H10'", true, "&H10", 16, true, false},
    {"'0x10'", true, "0x10", 0, false, false},
    {"'12abc'", true, "12abc", 0, false, false},
    {"'0'", true, "0", 0, false, false},
    {"'true'", true, "true", 0, true, false},
    {"'False'", true, "False", 0, false, false},
    {"'abc\\u0000def'", true, "abc", 0, false, false},  // text ends at the first zero character
    // null and undefined are empty.
    {"null", true, "", 0, false, false},
    {"undefined", true, "", 0, false, false},
    // Objects convert through their primitive value.
    {"({a: 1})", true, "[object Object]", 0, false, true},
    {"[1, 2, 3]", true, "1,2,3", 123, true, true},
    {"[5]", true, "5", 5, true, true},
    {"[]", true, "", 0, false, true},
    {"new Boolean(false)", true, "0", 0, false, true},
    {"new String('7')", true, "7", 7, true, true},
    {"({valueOf: function () { return 42 }, toString: function () { return 'ts' }})", true, "42", 42, true, true},
    {"({toString: function () { return 'ts' }})", true, "ts", 0, false, true},
    {"({valueOf: function () { throw 1 }})", true, "", 0, false, true},
    // Script errors make the call fail.
    {"syntax error here", false, "", 0, false, false},
    {"throw 1", false, "", 0, false, false},
    {"undefinedVariable", false, "", 0, false, false},
    // Statement sequences give their last expression's value.
    {"var x = 5", true, "", 0, false, false},
    {"var y = 5, z = 6; y + z", true, "11", 11, true, false},
    {"if (1) { 2 } 3", true, "3", 3, true, false},
    {"if (0) { 2 }", true, "", 0, false, false},
    {"x = 7; x + 1", true, "8", 8, true, false},
    {"1; 2;", true, "2", 2, true, false},
    {"", true, "", 0, false, false},
};

TEST_F(ScriptControlTest, EvalConvertsItsValueToEachResultType) {
  for (const EvalCase& c : kEvalCases) {
    SCOPED_TRACE(c.code.Data());
    EXPECT_EQ(CallMethod(engine_, "Eval", c.code), c.succeeds);
    EXPECT_EQ(EvalText(c.code), c.text);
    const double number = EvalNumber(c.code);
    if (std::isinf(c.number)) {
      EXPECT_EQ(number, c.number);
    } else {
      EXPECT_DOUBLE_EQ(number, c.number);
    }
    EXPECT_EQ(CallBoolMethod(engine_, "Eval", c.code), c.truth);
    EXPECT_EQ(!CallObjectMethod(engine_, "Eval", c.code).IsEmpty(), c.object);
  }
}

TEST_F(ScriptControlTest, AddCodeDefinesGlobalsThatLaterCallsSee) {
  EXPECT_TRUE(CallMethod(engine_, "AddCode", "var g = 10; function twice(a) { return a * 2 }"));
  EXPECT_FALSE(CallBoolMethod(engine_, "AddCode", "var h = 1"));  // it gives no value
  EXPECT_EQ(EvalNumber("twice(g) + h"), 21);
  EXPECT_TRUE(CallMethod(engine_, "Eval", "var k = 3"));
  EXPECT_EQ(EvalNumber("k"), 3);
  EXPECT_TRUE(CallMethod(engine_, "AddCode", "k = k + 1"));
  EXPECT_EQ(EvalNumber("k"), 4);
}

TEST_F(ScriptControlTest, AddCodeWithAScriptErrorFailsAfterWhatRanBeforeIt) {
  EXPECT_FALSE(CallMethod(engine_, "AddCode", "var early = 1; var = ;"));  // not run at all
  EXPECT_EQ(EvalText("typeof early"), "undefined");
  EXPECT_FALSE(CallMethod(engine_, "AddCode", "var ran = 11; throw 1"));
  EXPECT_EQ(EvalNumber("ran"), 11);
}

// The statements that the JSON object hands to its engine, in its order.
TEST_F(ScriptControlTest, RunsTheStatementsOfTheJsonObject) {
  EXPECT_FALSE(CallBoolMethod(engine_, "Eval",
                              "var da = {}, str_Code = String.fromCharCode(9216), str_reg = new RegExp(str_Code, 'g')"));
  EXPECT_TRUE(CallMethod(engine_, "AddCode",
                         Gbk(u8"var da = eval({\"meta\":{\"success\":true,\"message\":\"好\"}})")));
  EXPECT_TRUE(CallBoolMethod(engine_, "Eval", "da != null"));
  EXPECT_TRUE(CallBoolMethod(engine_, "Eval", "da.meta.success"));
  EXPECT_EQ(EvalText("da.meta.message.toString().replace(str_reg, '\\\\')"), Gbk(u8"好"));
  EXPECT_EQ(EvalText("Object.prototype.toString.call(da.meta)"), "[object Object]");
  EXPECT_EQ(EvalNumber("if (Object.prototype.toString.call(da.list) != '[object Array]') { da.list = new Array() } "
                       "da.list.push('a')"),
            1);
  EXPECT_EQ(EvalNumber("da.list.push(2)"), 2);
  EXPECT_EQ(EvalText("da.list"), "a,2");
  EXPECT_EQ(EvalText("da.list.splice(0, 1)"), "a");  // the removed elements
  EXPECT_EQ(EvalText("da.list"), "2");
  EXPECT_TRUE(CallBoolMethod(engine_, "Eval", "delete da.list"));
  EXPECT_TRUE(CallBoolMethod(engine_, "Eval", "da.list == null"));
  EXPECT_EQ(EvalText("'a\\\\b'.replace(/\\\\/g, str_Code).replace(str_reg, '\\\\')"), "a\\b");
}

// Like the engine of the Windows control, this one has no JSON of its own: scripts bring theirs.
TEST_F(ScriptControlTest, OffersNoJsonObject) {
  EXPECT_EQ(EvalText("typeof JSON"), "undefined");
  EXPECT_EQ(EvalText("typeof Date.prototype.toJSON"), "undefined");
}

TEST_F(ScriptControlTest, ArgumentsConvertToTheStringThatEvalTakes) {
  // The control turns a number argument into script text in the user's locale, by its own
  // conversion: under a decimal comma 42.5 becomes "42,5", which is other script.
  if (std::getenv("BRISEL_EXPECT_DECIMAL_POINT") == nullptr) {
    EXPECT_EQ(CallTextMethod(engine_, "Eval", 42.5), "42.5");
  }
  EXPECT_EQ(CallTextMethod(engine_, "Eval", 7), "7");
  EXPECT_EQ(CallNumberMethod(engine_, "Eval", true), -1);
  Variant code;
  VariantAssign(code, Gbk(u8"'中' + '文'"));
  EXPECT_EQ(CallTextMethod(engine_, "Eval", code), Gbk(u8"中文"));
  EXPECT_TRUE(CallMethod(engine_, "Eval", Variant()));  // empty: the empty script
}

TEST_F(ScriptControlTest, MemberNamesIgnoreLetterCase) {
  EXPECT_EQ(CallTextMethod(engine_, "eVAL", "1+1"), "2");
  EXPECT_TRUE(CallMethod(engine_, "addcode", "var q = 1"));
  EXPECT_EQ(EvalNumber("q"), 1);
  EXPECT_TRUE(WriteProperty(engine_, "LANGUAGE", "jscript"));
  EXPECT_EQ(ReadTextProperty(engine_, "language"), "JScript");
}

TEST_F(ScriptControlTest, LanguageMustBeSetBeforeScriptsRun) {
  ComObject fresh;
  ASSERT_TRUE(CreateObject(fresh, "MSScriptControl.ScriptControl"));
  EXPECT_EQ(ReadTextProperty(fresh, "Language"), "");
  EXPECT_FALSE(CallMethod(fresh, "Eval", "1"));
  EXPECT_FALSE(CallMethod(fresh, "AddCode", "var a = 1"));
  EXPECT_FALSE(WriteProperty(fresh, "Language", "Klingon"));
  EXPECT_FALSE(CallMethod(fresh, "Eval", "1"));
  EXPECT_TRUE(WriteProperty(fresh, "Language", "JavaScript"));
  EXPECT_EQ(ReadTextProperty(fresh, "Language"), "JScript");
  EXPECT_EQ(CallTextMethod(fresh, "Language"), "JScript");
  EXPECT_EQ(CallNumberMethod(fresh, "Eval", "1+1"), 2);
}

TEST_F(ScriptControlTest, SettingTheLanguageStartsAFreshEngine) {
  ASSERT_TRUE(CallMethod(engine_, "AddCode", "var dropped = 1"));
  EXPECT_TRUE(WriteProperty(engine_, "Language", "JavaScript"));
  EXPECT_EQ(EvalText("typeof dropped"), "undefined");
}

TEST_F(ScriptControlTest, AnUnknownLanguageIsRefusedAndChangesNothing) {
  ASSERT_TRUE(CallMethod(engine_, "AddCode", "var kept = 1"));
  EXPECT_FALSE(WriteProperty(engine_, "Language", "Klingon"));
  EXPECT_EQ(ReadTextProperty(engine_, "Language"), "JScript");
  EXPECT_EQ(EvalText("typeof kept"), "number");
}

TEST_F(ScriptControlTest, EachControlHasItsOwnGlobals) {
  ComObject other;
  ASSERT_TRUE(CreateObject(other, "MSScriptControl.ScriptControl"));
  ASSERT_TRUE(WriteProperty(other, "Language", "JavaScript"));
  ASSERT_TRUE(CallMethod(engine_, "AddCode", "var mine = 1"));
  EXPECT_EQ(CallTextMethod(other, "Eval", "typeof mine"), "undefined");
}

}  // namespace
}  // namespace brisel
