// The script prelude in an engine of its own, as the JSON object loads it: its helpers, its
// serialiser and parser, on Windows' script control under Wine and on ours.
#include "json/script_prelude.h"

#include <gtest/gtest.h>

#include "automation/automation.h"
#include "tests/json/engine_facts.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "values/core_operations.h"

namespace brisel {
namespace {

// Each test gets a new script control with the prelude loaded, so a global set in one test never
// reaches another. COM must be initialised before CreateObject, and the language must be set
// before AddCode hands over JavaScript.
class ScriptPreludeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize();
    ASSERT_TRUE(CreateObject(engine_, "MSScriptControl.ScriptControl"));
    ASSERT_TRUE(WriteProperty(engine_, "Language", "JavaScript"));
    // AddCode runs the prelude once, leaving its functions and its JSON object as globals for
    // every later Eval.
    ASSERT_TRUE(CallMethod(engine_, "AddCode", ScriptPrelude()));
  }
  void TearDown() override {
    // The engine is released while COM is still initialised, before CoUninitialize.
    ClearObject(engine_);
    CoUninitialize();
  }

  // The engine's result converted to Text. A true result reads as "-1", as the Stringify case
  // comparing with undefined shows.
  Text Eval(const Text& code) { return CallTextMethod(engine_, "Eval", code); }
  // The message of what the code throws, with the error's name.
  Text Thrown(const Text& code) {
    // Wraps the code in a function with try/catch, so a throw comes back as "name: message" text
    // and a normal end as "nothing". A plain Eval would simply fail instead.
    return Eval(ConcatTexts("(function () { try { ", code,
                            " } catch (e) { return e.name + ': ' + e.message } return 'nothing' })()"));
  }

  ComObject engine_;
};

struct Case {
  Text code;
  Text result;  // the value as Text
};

TEST_F(ScriptPreludeTest, TheTextIsPlainAscii) {
  // Checks every byte and reports the index of the first one at 0x80 or above.
  for (int32_t i = 0; i < ScriptPrelude().Length(); ++i) ASSERT_LT(ScriptPrelude().Byte(i), 0x80) << i;
}

TEST_F(ScriptPreludeTest, Helpers) {
  // get__count counts only real arrays. get__name_All joins the names of non-function members with
  // CR LF. get__extend changes and returns its target: it joins arrays, ignores an object source
  // for an array target, merges objects member by member, and keeps an object member when the
  // source holds a scalar there.
  const Case cases[] = {
      {"get__count([1, 2, 3])", "3"},
      {"get__count({length: 2})", "0"},
      {"get__count('abc')", "0"},
      {"get__count(null)", "0"},
      {"get__name_All({a: 1, b: 'x', f: function () {}})", "a\r\nb"},
      {"get__name_All([1, 2])", ""},
      {"get__name_All(5)", ""},
      {"get__name_All({})", ""},
      {"var t = [1]; var r = get__extend(t, [2, 3]); (r === t) + ' ' + JSON.stringify(t)", "true [1,2,3]"},
      {"JSON.stringify(get__extend([1], {a: 2}))", "[1]"},
      {"JSON.stringify(get__extend({a: 'x'}, {a: 'y', b: true}))", "{\"a\":\"y\",\"b\":true}"},
      {"JSON.stringify(get__extend({o: {p: 'x', q: [1]}}, {o: {p: 'y', q: [2], r: null}}))",
       "{\"o\":{\"p\":\"y\",\"q\":[1,2],\"r\":null}}"},
      {"JSON.stringify(get__extend({o: {p: 1}}, {o: 'scalar'}))", "{\"o\":{\"p\":1}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.Data());
    EXPECT_EQ(Eval(c.code), c.result);
  }
}

TEST_F(ScriptPreludeTest, ExtendFailsAtANumberOrBelowANull) {
  // CallMethod returns false when the script throws: here at a number in the target at a key the
  // source also has.
  EXPECT_FALSE(CallMethod(engine_, "Eval", "get__extend({a: 1}, {a: 2})"));
  // Members before the failing key stay changed ("a" is now "y"), "n" keeps 1, and "z" is never
  // added.
  EXPECT_EQ(Eval("var t = {a: 'x', n: 1}; try { get__extend(t, {a: 'y', n: 2, z: 3}) } catch (e) {} JSON.stringify(t)"),
            "{\"a\":\"y\",\"n\":1}");
  // A null in the target below which the source holds an object also throws.
  EXPECT_FALSE(CallMethod(engine_, "Eval", "get__extend({a: null}, {a: {b: 1}})"));
}

TEST_F(ScriptPreludeTest, Stringify) {
  // Object members that are undefined or functions are dropped, while in arrays they and
  // non-finite numbers become null. Dates are written in UTC without milliseconds, and wrapper
  // objects are unwrapped. A replacer array picks and orders members, ignoring entries that are
  // not strings. The last case shows the prelude's toJSONString and parseJSON are enumerated on
  // every object.
  const Case cases[] = {
      {"JSON.stringify({s: 'x', n: 1, b: true, z: null, a: [1, [2]], u: undefined, f: function () {}})",
       "{\"s\":\"x\",\"n\":1,\"b\":true,\"z\":null,\"a\":[1,[2]]}"},
      {"JSON.stringify([1 / 0, -1 / 0, 0 / 0, undefined, function () {}])", "[null,null,null,null,null]"},
      {"JSON.stringify(undefined) === undefined", "-1"},
      {"JSON.stringify('a\\tb\\n\"\\\\/')", "\"a\\tb\\n\\\"\\\\/\""},
      {Gbk(u8"JSON.stringify(String.fromCharCode(9216) + '中文').charCodeAt(1)"), "9216"},
      {Gbk(u8"JSON.stringify('中文')"), Gbk(u8"\"中文\"")},
      {"JSON.stringify(String.fromCharCode(0, 8, 12, 13, 31, 127, 159, 173, 1536, 1807, 6068, 8204, 8232, 8239, 8288, "
       "65279, 65520, 65535))",
       "\"\\u0000\\b\\f\\r\\u001f\\u007f\\u009f\\u00ad\\u0600\\u070f\\u17b4\\u200c\\u2028\\u202f\\u2060\\ufeff\\ufff0"
       "\\uffff\""},
      {"JSON.stringify(new Date(Date.UTC(2024, 0, 5, 3, 4, 5, 678)))", "\"2024-01-05T03:04:05Z\""},
      {"JSON.stringify({d: new Date(0 / 0)})", "{\"d\":null}"},
      {"JSON.stringify([new String('s'), new Number(2), new Boolean(false)])", "[\"s\",2,false]"},
      {"JSON.stringify({a: 1, b: [1, {}], c: {}, d: []}, null, 2)",
       "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    {}\n  ],\n  \"c\": {},\n  \"d\": []\n}"},
      {"JSON.stringify([1, {a: 2}], null, '--')", "[\n--1,\n--{\n----\"a\": 2\n--}\n]"},
      {"JSON.stringify({a: 1, b: 2, c: 3}, ['c', 'a', 5])", "{\"c\":3,\"a\":1}"},
      {"JSON.stringify({a: 1, b: 'x'}, function (k, v) { return typeof v == 'number' ? v * 2 : v })",
       "{\"a\":2,\"b\":\"x\"}"},
      {"({a: [1]}).toJSONString()", "{\"a\":[1]}"},
      {"var keys = []; for (var k in {}) keys.push(k); keys.join()", "toJSONString,parseJSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.Data());
    EXPECT_EQ(Eval(c.code), c.result);
  }
  // A replacer that is neither a function nor an array throws an Error whose message names
  // JSON.stringify.
  EXPECT_EQ(Thrown("JSON.stringify(1, 5)"), "Error: JSON.stringify");
  EXPECT_EQ(Thrown("JSON.stringify(1, 'abc')"), "Error: JSON.stringify");
}

TEST_F(ScriptPreludeTest, Parse) {
  // A reviver that returns undefined removes that member, parseJSON works on strings, and U+2028
  // is allowed inside a string.
  const Case cases[] = {
      {"JSON.parse('{\"a\":[1,2,{\"b\":null}],\"c\":\"\\\\u4e2d\"}').a[1]", "2"},
      {"JSON.stringify(JSON.parse(' [true, false, null, -1.5e2, \"x\"] '))", "[true,false,null,-150,\"x\"]"},
      {"JSON.stringify(JSON.parse('{\"a\":1,\"b\":{\"c\":2}}', function (k, v) { return k == 'c' ? undefined : "
       "typeof v == 'number' ? v + 1 : v }))",
       "{\"a\":2,\"b\":{}}"},
      {"JSON.stringify('[1, \"a\"]'.parseJSON())", "[1,\"a\"]"},
      {"JSON.parse('\"' + String.fromCharCode(8232) + '\"').charCodeAt(0)", "8232"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.Data());
    EXPECT_EQ(Eval(c.code), c.result);
  }
  // Single-quoted names, text after the value, an expression and a call each throw SyntaxError.
  // The check on ran below confirms none of them ran.
  for (const char* bad : {"JSON.parse(\"{'a':1}\")", "JSON.parse('[1] x')", "JSON.parse('{\"a\":1} + ran')",
                          "JSON.parse('(function () { ran = 1 })()')"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Thrown(bad), "SyntaxError: JSON.parse");
  }
  EXPECT_EQ(Eval("typeof ran"), "undefined");
}

// Number texts and member order are the engine's. They are the same on both builds except where
// an engine is known to differ (tests/json/engine_facts.h).
TEST_F(ScriptPreludeTest, NumbersAndMemberOrder) {
  const char* numbers =
      "JSON.stringify([0, -0, 100, -7, 2147483648, 0.5, 0.1 + 0.2, 1 / 3, 1e20, 1e21, 1.5e-7, 0.000001, "
      "1.7976931348623157e308])";
  EXPECT_EQ(Eval(numbers), RunningOnWinesScriptEngine()
                               ? Text("[0,0,100,-7,2147483648,0.5,0.3,0.333333333333333,1E+20,1E+21,1.5E-07,1E-06,"
                                      "1.79769313486232E+308]")
                               : Text("[0,0,100,-7,2147483648,0.5,0.30000000000000004,0.3333333333333333,"
                                      "100000000000000000000,1e+21,1.5e-7,0.000001,1.7976931348623157e+308]"));
  // Members in the order they were made, and inherited ones after the own ones.
  EXPECT_EQ(Eval("JSON.stringify({b: 1, a: 2, c: {z: 1, y: 2}})"), "{\"b\":1,\"a\":2,\"c\":{\"z\":1,\"y\":2}}");
  // get__name_All lists members in the order they were made, including those added after the
  // literal.
  EXPECT_EQ(Eval("var o = {b: 1}; o.a = 2; o.c = 3; get__name_All(o)"), "b\r\na\r\nc");
  // Where the index-named members "10" and "2" appear depends on the engine, as engine_facts.h
  // describes.
  EXPECT_EQ(Eval("JSON.stringify({b: 1, a: 2, 10: 3, 2: 4, c: 5})"),
            IndexMembersEnumerateFirst() ? "{\"2\":4,\"10\":3,\"b\":1,\"a\":2,\"c\":5}"
                                         : "{\"b\":1,\"a\":2,\"10\":3,\"2\":4,\"c\":5}");
}

}  // namespace
}  // namespace brisel
