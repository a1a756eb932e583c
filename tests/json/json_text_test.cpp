// Which texts are JSON texts (RFC 8259): the strict check alone, and Parse, which must accept
// and reject exactly the same texts (a text whose value is null aside) and run none of them.
#include "json/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json_object.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "values/code_page_conversions.h"

namespace brisel {
namespace {

struct TextCase {
  Text text;
  bool accepted;
};

// Grouped as conformance suites group them: structure, objects, arrays, strings, numbers,
// literals, white space, and what follows the value.
const TextCase kTextCases[] = {
    // Values at the top.
    {"[]", true}, {"{}", true}, {"\"\"", true}, {"\"asd\"", true}, {"0", true}, {"-0.1", true},
    {"123", true}, {"true", true}, {"false", true}, {"null", true},
    {"", false}, {" ", false}, {"\t\r\n", false},
    // White space: only space, tab, LF and CR, around any token.
    {" [] ", true}, {"\t[1]\r\n", true}, {"[1\n]", true}, {"{ \"a\" : 1 , \"b\" :\t[ ] }", true},
    {"\x0b[1]", false}, {"[1]\x0c", false}, {"[1,\x0b 2]", false},
    // Structure: balanced, one value, nothing after it.
    {"[", false}, {"]", false}, {"[1", false}, {"[[]", false}, {"[]]", false}, {"{}}", false},
    {"[{]}", false}, {"{[]}", false}, {"[][]", false}, {"1 2", false}, {"[1]x", false},
    {"{\"a\":1}#", false}, {"{\"a\":1};", false}, {"[1] // c", false}, {"// c\n[1]", false},
    {"/* c */ [1]", false}, {"[1/* c */]", false}, {"[1]\n#", false}, {"<html>", false},
    {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", true},
    {"{\"a\":{\"b\":{\"c\":[[[{}]]]}}}", true},
    // Arrays.
    {"[1,2,3]", true}, {"[null, 1, \"1\", {}, []]", true}, {"[\"a\",\n4\n,1,1  ]", true},
    {"[1,]", false}, {"[,1]", false}, {"[,]", false}, {"[1,,2]", false}, {"[1 2]", false},
    {"[\"a\":1]", false}, {"[*]", false}, {"[1;2]", false},
    // Objects.
    {"{\"a\":\"b\"}", true}, {"{\"\":0}", true}, {"{\"a\":\"b\",\"a\":\"c\"}", true},
    {"{\"a\":[],\"b\":{}}", true}, {"{\"min\": -1.0e+28, \"max\": 1.0e+28}", true}, {"{\"__proto__\":1}", true},
    {"{\"a\"", false}, {"{\"a\":", false}, {"{\"a\":1", false}, {"{\"a\":1,}", false}, {"{,}", false},
    {"{\"a\" 1}", false}, {"{\"a\"::1}", false}, {"{\"a\",1}", false}, {"{a:1}", false}, {"{'a':1}", false},
    {"{1:1}", false}, {"{null:1}", false}, {"{\"a\":1 \"b\":2}", false}, {"{\"a\":1,\"b\"}", false},
    {"{\"a\"=1}", false}, {"{\"a\":1}}", false}, {"{\"a\":1,,\"b\":2}", false},
    // Strings.
    {"[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", true}, {"[\"\\u0060\\u012a\\u12AB\"]", true},
    {"[\"\\uD801\\udc37\"]", true}, {"[\"\\u0000\"]", true}, {"[\"\\u2028\\u2029\"]", true},
    {"[\"a/*b*/c\"]", true}, {Gbk(u8"[\"中文\"]"), true}, {"[\"\x7f\"]", true}, {"[\"'\"]", true},
    {"[\"\\u005C\"]", true}, {"[\"\\uFFFF\"]", true},
    {"[\"a\"", false}, {"\"abc", false}, {"[\"\\\"]", false}, {"['a']", false}, {"[\"\\x41\"]", false},
    {"[\"\\a\"]", false}, {"[\"\\'\"]", false}, {"[\"\\ \"]", false}, {"[\"\\0\"]", false},
    {"[\"\\u12\"]", false}, {"[\"\\u\"]", false}, {"[\"\\u12G4\"]", false}, {"[\"\\U0041\"]", false},
    {"[\"\\\"]", false}, {"[\"a\tb\"]", false}, {"[\"a\nb\"]", false}, {"[\"a\rb\"]", false},
    {"[\"\x01\"]", false}, {"[\"\x1f\"]", false}, {"[\"a\" \"b\"]", false}, {"[\"a\" + \"b\"]", false},
    // Numbers.
    {"[-0]", true}, {"[-1]", true}, {"[0e1]", true}, {"[0E+1]", true}, {"[1E-2]", true}, {"[1e22]", true},
    {"[20E1]", true}, {"[123.456789]", true}, {"[-123.456e-789]", true}, {"[1.5e+9999]", true},
    {"[0.5]", true}, {"[100000000000000000000000000000000]", true},
    {"[01]", false}, {"[-01]", false}, {"[00]", false}, {"[0x1]", false}, {"[0X1F]", false}, {"[.5]", false},
    {"[5.]", false}, {"[1.e1]", false}, {"[1e]", false}, {"[1e+]", false}, {"[1E-]", false}, {"[-]", false},
    {"[+1]", false}, {"[- 1]", false}, {"[1 000]", false}, {"[NaN]", false}, {"[-NaN]", false},
    {"[Infinity]", false}, {"[-Infinity]", false}, {"[1.5e5.5]", false}, {"[0.1.2]", false}, {"[1ee2]", false},
    {"[1e1e1]", false}, {"[2.]", false}, {"[.2e1]", false}, {"[012]", false}, {"[1_000]", false}, {"[1f]", false},
    // Literals.
    {"[true, false, null]", true},
    {"[True]", false}, {"[nul]", false}, {"[tru]", false}, {"[truefalse]", false}, {"[nulll]", false},
    {"[undefined]", false}, {"[NULL]", false},
    // Script that is not JSON.
    {"1+1", false}, {"(1)", false}, {"[1+1]", false}, {"[-1-1]", false}, {"[function () {}]", false},
    {"alert(1)", false}, {"while(1){}", false}, {"new Date()", false}, {"this", false}, {"[a]", false},
    {"{\"a\":b}", false},
    // Characters beyond ASCII are allowed inside strings only.
    {Gbk(u8"[中]"), false}, {Gbk(u8"中"), false}, {Gbk(u8"[\"a\"]中"), false}, {Gbk(u8"{中:1}"), false},
};

TEST(JsonText, AcceptsExactlyTheJsonTexts) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(Hex(c.text.View()) + " " + c.text.Data());
    EXPECT_EQ(IsJsonText(ToUtf16String(c.text)), c.accepted);
  }
}

TEST(JsonText, ParseAcceptsTheSameTextsAndRunsNoneOfThem) {
  JsonObject json;
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(Hex(c.text.View()) + " " + c.text.Data());
    const bool isNull = c.text == "null";
    EXPECT_EQ(json.Parse(c.text), c.accepted && !isNull);
    if (c.accepted) {
      // What the engine holds is the text's value: written out again, then checked once more.
      const Text written = json.ToJson();
      EXPECT_TRUE(IsJsonText(ToUtf16String(written))) << written.Data();
    }
    EXPECT_EQ(CallTextMethod(json.GetEngine(), "Eval", "typeof alert + typeof a"), "undefinedundefined");
  }
}

TEST(JsonText, DepthIsLimitedWithoutRecursion) {
  const std::u16string atLimit = std::u16string(kMaxJsonDepth, u'[') + std::u16string(kMaxJsonDepth, u']');
  EXPECT_TRUE(IsJsonText(atLimit));
  const std::u16string beyond = u"[" + atLimit + u"]";
  EXPECT_FALSE(IsJsonText(beyond));
  std::u16string objects;
  for (std::size_t i = 0; i < kMaxJsonDepth; ++i) objects += u"{\"a\":";
  objects += u"1";
  objects.append(kMaxJsonDepth, u'}');
  EXPECT_TRUE(IsJsonText(objects));
  EXPECT_FALSE(IsJsonText(u"{\"a\":" + objects + u"}"));
  // Far deeper than any stack would take, open or balanced.
  EXPECT_FALSE(IsJsonText(std::u16string(1000000, u'[')));
  EXPECT_FALSE(IsJsonText(std::u16string(1000000, u'[') + std::u16string(1000000, u']')));
}

// Documents far larger than one piece of script: more distinct strings and fractions than an
// engine's constant table takes in one function, in an object of many members (one of them
// named __proto__) and a nested array, come back as they went in, members in their order.
TEST(JsonText, LargeDocumentsArriveWhole) {
  std::string members = "{\"__proto__\":{\"p\":1}";
  for (int i = 0; i < 30000; ++i) members += ",\"k" + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
  members += "}";
  std::string document = "{\"meta\":{\"success\":true},\"members\":" + members + ",\"list\":[";
  for (int i = 0; i < 80000; ++i) {
    if (i > 0) document += ",";
    document += "{\"s\":\"x" + std::to_string(i) + "\",\"n\":" + std::to_string(i) + ".5,\"a\":[\"" +
                std::to_string(i) + "\"]}";
  }
  document += "],\"after\":[[1,{\"z\":null}],\"end\"]}";
  JsonObject json;
  ASSERT_TRUE(json.Parse(Text(document)));
  EXPECT_EQ(json.GetCount("list"), 80000);
  EXPECT_EQ(json.GetJson("list[79999]"), "{\"s\":\"x79999\",\"n\":79999.5,\"a\":[\"79999\"]}");
  EXPECT_EQ(json.GetType("members[\"__proto__\"]"), TypeObject);
  EXPECT_EQ(json.GetJson("members.k29999"), "\"v29999\"");
  ValueArray<Text> names;
  EXPECT_EQ(json.GetMemberNames(names, "members"), 30001);
  EXPECT_EQ(names[1], "__proto__");
  EXPECT_EQ(names[30001], "k29999");
  EXPECT_EQ(json.ToJson(), Text(document));
  EXPECT_EQ(json.GetJson("after"), "[[1,{\"z\":null}],\"end\"]");
  EXPECT_EQ(json.GetMember("meta")->GetJson("success"), "true");
  EXPECT_EQ(CallTextMethod(json.GetEngine(), "Eval", "typeof o + typeof m + typeof h"), "undefinedundefinedundefined");
}

TEST(JsonText, TheScriptLiteralIsAsciiAndKeepsTheValue) {
  struct Case {
    std::u16string json;
    std::string literal;
  };
  const Case cases[] = {
      {u"\"abc\"", "(\"abc\")"},
      {u" {\"a\" :\t[1, -2.5e3, true, null]}\r\n", "( {\"a\" : [1, -2.5e3, true, null]} )"},
      {u"[\"\u2028\u2029\u4e2d\u00e9\u2400\"]", "([\"\\u2028\\u2029\\u4e2d\\u00e9\\u2400\"])"},
      {u"\"\\\\\\\"\\u0041\"", "(\"\\\\\\\"\\u0041\")"},
      {u"[0e1,-0E+2,0.5e1,10e1]", "([0.0e1,-0.0E+2,0.5e1,10e1])"},
  };
  for (const Case& c : cases) {
    std::string literal;
    ASSERT_TRUE(JsonTextToScriptLiteral(c.json, literal));
    EXPECT_EQ(literal, c.literal);
  }
}

}  // namespace
}  // namespace brisel
