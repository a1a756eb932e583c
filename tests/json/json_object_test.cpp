// JsonObject on the real script engine: Windows' script control under Wine, ours on Linux.
// Nothing here initialises COM: the object does it for itself.
#include "json/json_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "json/json_text.h"
#include "tests/json/engine_facts.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

// What a script run by the engine would leave behind: a global that no test declares.
bool ScriptRan(const JsonObject& json) {
  // Evaluates "typeof ran" in the object's own engine. Every case that would run script assigns
  // the global ran, so any answer other than "undefined" means some text was run rather than read
  // as data.
  return CallTextMethod(json.GetEngine(), "Eval", "typeof ran") != "undefined";
}

// One row per text given to Parse. It holds the expected return value, the root's type code
// afterwards, and what ToJson then writes.
struct ParseCase {
  const char* what;
  Text text;
  bool parsed;
  int32_t rootType;
  Text json;  // ToJson afterwards
};

// Every refused row expects a null root and "null" from ToJson. The "null" row shows that a text
// whose value is null also counts as not parsed. The two lead-byte rows differ only in whether the
// byte after 0x81 completes the character or swallows the closing quote.
const ParseCase kParseCases[] = {
    {"object", "{\"a\":1}", true, TypeObject, "{\"a\":1}"},
    {"array", "[1,\"x\",null]", true, TypeArray, "[1,\"x\",null]"},
    {"number", "42", true, TypeNumber, "42"},
    {"true", "true", true, TypeBoolean, "true"},
    {"false is a value", "false", true, TypeBoolean, "false"},
    {"white space around and inside", " \t\r\n{ \"a\" : [ 1 , 2 ] }\n ", true, TypeObject, "{\"a\":[1,2]}"},
    {"a top-level string is that string", "\"abc\"", true, TypeString, "\"abc\""},
    {"a top-level string holding script stays a string", "\"ran = 1\"", true, TypeString, "\"ran = 1\""},
    {"escapes in a top-level string", "\"a\\\"b\\\\c\\u4e2d\\n\"", true, TypeString, Gbk(u8"\"a\\\"b\\\\c中\\n\"")},
    {"empty", "", false, TypeNull, "null"},
    {"null", "null", false, TypeNull, "null"},
    {"a script expression", "1+1", false, TypeNull, "null"},
    {"a call", "(function () { ran = 1 })()", false, TypeNull, "null"},
    {"an assignment", "ran = 1", false, TypeNull, "null"},
    {"a loop that would never end", "while(1){}", false, TypeNull, "null"},
    {"JSON followed by script", "{\"a\":1}; ran = 1", false, TypeNull, "null"},
    {"script inside an array", "[1, ran = 2]", false, TypeNull, "null"},
    {"HTML", "<html><body>502</body></html>", false, TypeNull, "null"},
    // A lead byte takes the quote after it into one character on its way to the engine, so the
    // text is checked as the engine would read it: there the second string is script.
    {"a lead byte before a closing quote", "[\"\x81\",\"ran=1\"]", false, TypeNull, "null"},
    {"a complete double-byte character", "[\"\x81\x40\",\"ran=1\"]", true, TypeArray, "[\"\x81\x40\",\"ran=1\"]"},
};

TEST(JsonObjectParse, AcceptsJsonTextsAndNeverRunsAnythingElse) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each row, so no root or global from an earlier row can affect the result.
    JsonObject json;
    EXPECT_EQ(json.Parse(c.text), c.parsed);
    EXPECT_EQ(json.GetType(""), c.rootType);
    EXPECT_EQ(json.ToJson(), c.json);
    // Checked for accepted rows too, such as the top-level string holding "ran = 1", which must
    // stay a string value.
    EXPECT_FALSE(ScriptRan(json));
  }
}

TEST(JsonObjectParse, SecondParseDiscardsTheFirstRootAndItsChanges) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{\"a\":1}"));
  (void)json.SetValue("b", "x", false);
  // Declares a global straight through the engine's Eval, outside the JSON root. The second Parse
  // must remove it as well as the first root and the member set on it.
  EXPECT_TRUE(CallMethod(json.GetEngine(), "Eval", "var extra = 1"));
  ASSERT_TRUE(json.Parse("{\"c\":2}"));
  EXPECT_EQ(json.ToJson(), "{\"c\":2}");
  EXPECT_EQ(CallTextMethod(json.GetEngine(), "Eval", "typeof extra"), "undefined");
  // A refused Parse after a good one leaves a null root, not the previous {"c":2}. A member read
  // then gives empty text.
  EXPECT_FALSE(json.Parse("not json"));
  EXPECT_EQ(json.GetType(""), TypeNull);
  EXPECT_EQ(json.GetJson("c"), "");
}

TEST(JsonObjectParse, DeepAndLongTextsEndCleanly) {
  JsonObject json;
  // A hundred thousand opening brackets, and as many closed again.
  const std::string open(100000, '[');
  // An unclosed run of brackets and a balanced one, both far deeper than kMaxJsonDepth. Each must
  // be refused by returning, not by exhausting the stack.
  EXPECT_FALSE(json.Parse(Text(open)));
  EXPECT_FALSE(json.Parse(Text(open + std::string(100000, ']'))));
  // As deep as the check allows: the engine builds it and writes it back. One more is refused.
  const std::string deep = std::string(kMaxJsonDepth, '[') + "1" + std::string(kMaxJsonDepth, ']');
  ASSERT_TRUE(json.Parse(Text(deep)));
  EXPECT_EQ(json.ToJson(), Text(deep));
  EXPECT_FALSE(json.Parse(Text("[" + deep + "]")));
  std::string objects;
  // Builds kMaxJsonDepth objects nested through the member "a", with the string "x" at the bottom.
  for (std::size_t i = 0; i < kMaxJsonDepth; ++i) objects += "{\"a\":";
  objects += "\"x\"" + std::string(kMaxJsonDepth, '}');
  ASSERT_TRUE(json.Parse(Text(objects)));
  EXPECT_EQ(json.ToJson(), Text(objects));
  // "a.a.a" reaches an object that is not an array, and GetCount gives 0 for it.
  EXPECT_EQ(json.GetMember("a.a.a")->GetCount(""), 0);
  // A long array.
  std::string list = "[0";
  // Builds "[0,1,...,19999]": 20000 elements, so the last index is 19999.
  for (int i = 1; i < 20000; ++i) {
    list += ',';
    list += std::to_string(i);
  }
  list += "]";
  ASSERT_TRUE(json.Parse(Text(list)));
  EXPECT_EQ(json.GetCount(""), 20000);
  EXPECT_EQ(json.GetNumber("[19999]"), 19999);
}

TEST(JsonObject, ResolvePathRewritesPathsFromTheRoot) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{\"meta\":{\"x\":1},\"data\":\"d\",\"list\":[5]}"));
  struct Case {
    Text path;
    Text resolved;
    bool exists;
  };
  // ResolvePath rewrites the path in place and returns whether a value is there. A bare name gets
  // "da." put in front, and a path starting with a bracket gets "da". "da.missing" evaluates to
  // nothing as it stands, so it is rewritten to "da.da.missing".
  const Case cases[] = {
      {"", "da", true},
      {"[\"meta\"]", "da[\"meta\"]", true},
      {"meta", "da.meta", true},
      {"meta.x", "da.meta.x", true},
      {"da.meta", "da.meta", true},   // a whole expression while its value exists
      {"data", "da.data", true},      // first tried as a global of that name
      {"da.missing", "da.da.missing", false},
      {"missing", "da.missing", false},
      {"list[0]", "da.list[0]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.Data());
    Text path = c.path;
    EXPECT_EQ(json.ResolvePath(path), c.exists);
    EXPECT_EQ(path, c.resolved);
  }
}

TEST(JsonObject, GetTypeGivesTheCodeOfTheValueAtThePath) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{\"s\":\"x\",\"a\":[1],\"o\":{},\"n\":1.5,\"b\":true,\"z\":null}"));
  json.AssignJson("f", "(function () { return 1 })");
  struct Case {
    Text path;
    int32_t type;
  };
  // A missing member and a null value both give TypeNull. A function gives TypeOther, and so does
  // a path below a missing member, where the lookup itself fails.
  const Case cases[] = {{"missing", TypeNull}, {"z", TypeNull},     {"s", TypeString},
                        {"a", TypeArray},      {"o", TypeObject},   {"n", TypeNumber},
                        {"b", TypeBoolean},    {"f", TypeOther},    {"missing.below", TypeOther},
                        {"", TypeObject},      {"a[0]", TypeNumber}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.Data());
    EXPECT_EQ(json.GetType(c.path), c.type);
  }
}

TEST(JsonObject, ReadsValuesAsJsonAndAsText) {
  JsonObject json;
  ASSERT_TRUE(json.Parse(Gbk(u8"{\"s\":\"abc\",\"t\":true,\"z\":null,\"n\":-2.5,\"o\":{\"k\":[1,{}]},\"c\":\"中文\","
                             u8"\"e\":\"a\\\\b\\\"c\\/d\\t\"}")));
  struct Case {
    Text path;
    Text json;  // GetJson, and GetText with asJson
    Text text;  // GetText without asJson
  };
  // GetJson and GetText with asJson agree. GetText without it gives the script's own string
  // conversion: null becomes empty, objects become "[object Object]", arrays join their elements
  // with commas, and strings lose their quotes and escapes. The escaped slash in "e" is written
  // back without its backslash.
  const Case cases[] = {
      {"s", "\"abc\"", "abc"},
      {"t", "true", "true"},
      {"z", "null", ""},
      {"n", "-2.5", "-2.5"},
      {"o", "{\"k\":[1,{}]}", "[object Object]"},
      {"o.k", "[1,{}]", "1,[object Object]"},
      {"c", Gbk(u8"\"中文\""), Gbk(u8"中文")},
      {"e", "\"a\\\\b\\\"c/d\\t\"", "a\\b\"c/d\t"},
      {"missing", "", ""},
      {"missing.below", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.Data());
    EXPECT_EQ(json.GetJson(c.path), c.json);
    EXPECT_EQ(json.GetText(c.path, true), c.json);
    EXPECT_EQ(json.GetText(c.path, false), c.text);
  }
}

TEST(JsonObject, SetValueWithoutAsJsonStoresTheTextExactly) {
  JsonObject json;
  (void)json.SetValue("p", "C:\\x", false);
  EXPECT_EQ(json.GetText("p", false), "C:\\x");
  EXPECT_EQ(json.GetJson("p"), "\"C:\\x\"");  // the placeholder becomes one backslash
  // Quotes of both kinds, CR LF, backslash sequences that look like escapes, and non-ASCII text
  // all have to come back through GetText unchanged.
  const Text awkward = Gbk(u8"a'b\"c\r\nd\\n\\\\e 中文");
  (void)json.SetValue("q", awkward, false);
  EXPECT_EQ(json.GetText("q", false), awkward);
  // A setter gives the statement's value as a truth value: a string that is no number is false.
  EXPECT_FALSE(json.SetValue("r", "", false));
  EXPECT_TRUE(json.SetValue("r2", "1", false));
  // The empty string was stored even though the setter returned false.
  EXPECT_EQ(json.GetJson("r"), "\"\"");
  // A backslash that came in through Parse is a real one and is written as its escape.
  ASSERT_TRUE(json.Parse("{\"p\":\"C:\\\\x\"}"));
  EXPECT_EQ(json.GetJson("p"), "\"C:\\\\x\"");
  EXPECT_EQ(json.GetText("p", false), "C:\\x");
}

TEST(JsonObject, SetValueWithAsJsonCreatesOrMerges) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{\"o\":{\"s\":\"x\",\"n\":1,\"in\":{\"a\":\"1\"}},\"a\":[1],\"keep\":{\"k\":true}}"));
  (void)json.SetValue("fresh", "", true);  // a missing member becomes an empty object
  EXPECT_EQ(json.GetJson("fresh"), "{}");
  (void)json.SetValue("keep", "", true);  // an existing one stays as it was
  EXPECT_EQ(json.GetJson("keep"), "{\"k\":true}");
  (void)json.SetValue("a", "[2,3]", true);
  EXPECT_EQ(json.GetJson("a"), "[1,2,3]");
  (void)json.SetValue("o", "{\"s\":\"y\",\"b\":true,\"in\":{\"c\":\"2\"}}", true);
  EXPECT_EQ(json.GetJson("o"), "{\"s\":\"y\",\"n\":1,\"in\":{\"a\":\"1\",\"c\":\"2\"},\"b\":true}");
  // A number in the target at a key that the source has stops the merge with a script error.
  EXPECT_FALSE(json.SetValue("o", "{\"s\":\"z\",\"n\":2,\"later\":1}", true));
  // The merge is not undone: "s" was already changed before the failure at "n", and "later" never
  // arrived.
  EXPECT_EQ(json.GetJson("o"), "{\"s\":\"z\",\"n\":1,\"in\":{\"a\":\"1\",\"c\":\"2\"},\"b\":true}");
  (void)json.SetValue("created", "[1,{\"x\":null}]", true);
  EXPECT_EQ(json.GetJson("created"), "[1,{\"x\":null}]");
}

TEST(JsonObject, ArrayOperations) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{\"o\":{\"k\":1},\"s\":\"str\",\"list\":[1,\"x\"]}"));
  // Whatever is not an array becomes a new array holding just the element.
  for (const char* path : {"o", "s", "missing"}) {
    SCOPED_TRACE(path);
    // With asJson the element text is parsed, so "7" becomes the number 7.
    EXPECT_TRUE(json.AppendElement("7", path, true));
    EXPECT_EQ(json.GetJson(path), "[7]");
  }
  EXPECT_TRUE(json.AppendElement("{\"a\":[]}", "list", true));
  // Without asJson the element is stored as a string exactly as given, including the apostrophe,
  // quotes, backslash and CR LF.
  EXPECT_TRUE(json.AppendElement("it's \"quoted\" C:\\new\r\n", "list", false));
  EXPECT_EQ(json.GetCount("list"), 4);
  EXPECT_EQ(json.GetElementText(0, "list", false), "");  // only strings read as text
  EXPECT_EQ(json.GetElementText(0, "list", true), "1");
  EXPECT_EQ(json.GetElementText(1, "list", false), "x");
  EXPECT_EQ(json.GetElementText(1, "list", true), "\"x\"");
  EXPECT_EQ(json.GetElementText(2, "list", true), "{\"a\":[]}");
  EXPECT_EQ(json.GetElementText(3, "list", false), "it's \"quoted\" C:\\new\r\n");
  // An index past the end gives empty text.
  EXPECT_EQ(json.GetElementText(9, "list", true), "");
  (void)json.SetElement(0, "list", "{\"b\":2}", true);
  (void)json.SetElement(1, "list", "y'z", false);
  (void)json.RemoveElement(2, "list");
  EXPECT_EQ(json.GetJson("list"), "[{\"b\":2},\"y'z\",\"it's \\\"quoted\\\" C:\\\\new\\r\\n\"]");
  EXPECT_FALSE(ScriptRan(json));
  // The apostrophes and plus signs would close a single-quoted script literal and run the
  // assignment if the text were pasted into script. Instead it must be stored and read back
  // verbatim.
  EXPECT_TRUE(json.AppendElement("'+(ran = 1)+'", "list", false));
  EXPECT_FALSE(ScriptRan(json));
  EXPECT_EQ(json.GetElementText(3, "list", false), "'+(ran = 1)+'");
  // A number and the root object are not arrays, so both count 0.
  EXPECT_EQ(json.GetCount("o.k"), 0);
  EXPECT_EQ(json.GetCount(""), 0);
}

TEST(JsonObject, MembersNumbersAndDeletion) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{\"b\":1,\"a\":{\"x\":1,\"y\":2},\"c\":[1,2],\"e\":{}}"));
  // The stale "old" entry shows that GetMemberNames replaces the array's content rather than
  // appending to it.
  ValueArray<Text> names{"old"};
  EXPECT_EQ(json.GetMemberNames(names, ""), 4);  // never the prelude's functions
  EXPECT_EQ(names, (ValueArray<Text>{"b", "a", "c", "e"}));
  EXPECT_EQ(json.GetMemberNames(names, "a"), 2);
  EXPECT_EQ(names, (ValueArray<Text>{"x", "y"}));
  // An array, a number, an empty object and a missing path each give 0 names and an emptied array.
  for (const char* path : {"c", "b", "e", "missing"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(json.GetMemberNames(names, path), 0);
    EXPECT_EQ(names.Count(), 0);
  }
  EXPECT_TRUE(json.SetNumber("n", 2.5));
  EXPECT_EQ(json.GetNumber("n"), 2.5);
  EXPECT_EQ(json.GetJson("n"), "2.5");
  EXPECT_FALSE(json.SetNumber("zero", 0));  // the statement's value
  EXPECT_EQ(json.GetJson("zero"), "0");
  EXPECT_TRUE(json.SetNumber("big", -1.5e20));
  EXPECT_EQ(json.GetNumber("big"), -1.5e20);
  // The number text is the engine's: Wine's engine writes it through VariantChangeType, and the
  // others write the shortest form that reads back.
  EXPECT_EQ(json.GetJson("big"), RunningOnWinesScriptEngine() ? "-1.5E+20" : "-150000000000000000000");
  EXPECT_TRUE(json.DeleteMember("big"));
  EXPECT_EQ(json.GetNumber("a.y"), 2);
  EXPECT_EQ(json.GetNumber("missing"), 0);
  EXPECT_TRUE(json.DeleteMember("a.x"));
  EXPECT_TRUE(json.DeleteMember("b"));
  // Deleted members are gone, and members added by SetNumber follow the parsed ones in the order
  // they were made.
  EXPECT_EQ(json.ToJson(), "{\"a\":{\"y\":2},\"c\":[1,2],\"e\":{},\"n\":2.5,\"zero\":0}");
  (void)json.Clear();
  EXPECT_EQ(json.ToJson(), "{}");
}

TEST(JsonObject, CloneSharesTheEngineUntilParse) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{\"a\":1}"));
  std::unique_ptr<JsonObject> clone = json.Clone();
  (void)clone->SetValue("b", "x", false);
  EXPECT_EQ(json.GetJson("b"), "\"x\"");
  // Parse on the clone gives it a root of its own. From here on, changes on either side stay
  // there.
  ASSERT_TRUE(clone->Parse("{\"c\":3}"));
  (void)clone->SetValue("d", "y", false);
  EXPECT_EQ(json.ToJson(), "{\"a\":1,\"b\":\"x\"}");
  EXPECT_EQ(clone->ToJson(), "{\"c\":3,\"d\":\"y\"}");
  clone->Destroy();
  clone->Destroy();  // once only
  // After Destroy the clone has no engine, and ToJson gives empty text.
  EXPECT_EQ(clone->ToJson(), "");
  // Destroying the clone leaves the original working.
  EXPECT_EQ(json.GetJson("a"), "1");
}

TEST(JsonObject, GetMemberAndGetElementGiveIndependentExactCopies) {
  JsonObject json;
  ASSERT_TRUE(json.Parse(Gbk(u8"{\"o\":{\"s\":\"a\\\\nb\",\"u\":\"中文\\u2028\\u00e9\"},\"list\":[{\"k\":1},\"x\"]}")));
  (void)json.SetValue("o.path", "C:\\new\\t\\u0041", false);
  (void)json.SetValue("o.gbk", TextFromHex("81 5C 61"), false);  // a trail byte that is a backslash
  // The copy must keep every character exactly: backslash sequences set as plain text, the escaped
  // "\n" from the parse, non-ASCII text, and a double-byte character whose trail byte is 0x5C.
  std::unique_ptr<JsonObject> member = json.GetMember("o");
  EXPECT_EQ(member->GetText("path", false), "C:\\new\\t\\u0041");
  EXPECT_EQ(member->GetText("s", false), "a\\nb");
  EXPECT_EQ(member->GetJson("u"), json.GetJson("o.u"));
  EXPECT_EQ(member->GetText("gbk", false), TextFromHex("81 5C 61"));
  EXPECT_EQ(member->ToJson(), json.GetJson("o"));
  (void)member->SetValue("s", "changed", false);
  EXPECT_EQ(json.GetText("o.s", false), "a\\nb");
  (void)json.SetValue("o.later", "1", false);
  EXPECT_EQ(member->GetType("later"), TypeNull);

  std::unique_ptr<JsonObject> element = json.GetElement(0, "list");
  EXPECT_EQ(element->ToJson(), "{\"k\":1}");
  // An element that is a string gives an object whose root is that string.
  std::unique_ptr<JsonObject> text = json.GetElement(1, "list");
  EXPECT_EQ(text->GetType(""), TypeString);
  EXPECT_EQ(text->ToJson(), "\"x\"");

  // These results are dereferenced below, so a missing member or an index past the end still gives
  // an object, with a null root.
  std::unique_ptr<JsonObject> missingOnes[] = {json.GetMember("missing"), json.GetElement(5, "list")};
  for (const std::unique_ptr<JsonObject>& missing : missingOnes) {
    EXPECT_EQ(missing->GetType(""), TypeNull);
    EXPECT_EQ(missing->ToJson(), "null");
  }
}

TEST(JsonObject, WithoutAnEngineEverythingGivesItsEmptyResult) {
  JsonObject json;
  // With no engine, every call below returns its empty result. GetType gives TypeOther here, not
  // the TypeNull of a null root, yet GetMember still gives an object with a null root.
  json.Destroy();
  EXPECT_FALSE(json.Parse("{}"));
  EXPECT_TRUE(json.GetEngine().IsEmpty());
  EXPECT_EQ(json.ToJson(), "");
  EXPECT_EQ(json.GetType(""), TypeOther);
  EXPECT_EQ(json.GetMember("a")->GetType(""), TypeNull);
  EXPECT_FALSE(json.SetValue("a", "1", true));
  EXPECT_EQ(json.GetNumber(""), 0);
}

// The download command's reads of the service's reply: "meta" as an object of its own, then
// the JSON texts of its "success" and "message" and of the root's "data".
struct ReplyCase {
  const char* what;
  Text reply;
  bool parsed;
  // Each one is the expected JSON text of that member, or empty when it is missing.
  Text success, message, data;
};

// A top-level string parses but has no members, so all three reads give empty text. JSONP and HTML
// are refused outright.
const ReplyCase kReplyCases[] = {
    {"success", "{\"meta\":{\"success\":true,\"message\":\"ok\"},\"data\":\"http://x/a?b=1\"}", true, "true",
     "\"ok\"", "\"http://x/a?b=1\""},
    {"escaped slashes in the address", "{\"meta\":{\"success\":true},\"data\":\"http:\\/\\/x\\/y\"}", true, "true", "",
     "\"http://x/y\""},
    {"refusal with a string success", "{\"meta\":{\"success\":\"true\",\"message\":\"no\"}}", true, "\"true\"",
     "\"no\"", ""},
    {"refusal without a message", "{\"meta\":{\"success\":false}}", true, "false", "", ""},
    {"Chinese message", Gbk(u8"{\"meta\":{\"success\":false,\"message\":\"文档不存在\"},\"data\":null}"), true, "false",
     Gbk(u8"\"文档不存在\""), "null"},
    {"no meta", "{\"data\":\"X\"}", true, "", "", "\"X\""},
    {"success 1", "{\"meta\":{\"success\":1,\"message\":[\"a\",2]}}", true, "1", "[\"a\",2]", ""},
    {"HTML", "<!DOCTYPE html><html></html>", false, "", "", ""},
    {"empty", "", false, "", "", ""},
    {"JSONP", "callback({\"meta\":{\"success\":true}})", false, "", "", ""},
    {"a string reply", "\"{\\\"meta\\\":1}\"", true, "", "", ""},
};

TEST(JsonObject, DownloadCommandReadsOfAReply) {
  for (const ReplyCase& c : kReplyCases) {
    SCOPED_TRACE(c.what);
    JsonObject root;
    // meta starts as a fresh object and is replaced by the copy of "meta" only after a successful
    // parse.
    std::unique_ptr<JsonObject> meta = std::make_unique<JsonObject>();
    ASSERT_EQ(root.Parse(c.reply), c.parsed);
    // A refused reply is not read any further.
    if (!c.parsed) continue;
    // Without a "meta" member (the "no meta" row), this is an object with a null root, and both
    // reads on it give empty text.
    meta = root.GetMember("meta");
    EXPECT_EQ(meta->GetJson("success"), c.success);
    EXPECT_EQ(meta->GetJson("message"), c.message);
    EXPECT_EQ(root.GetJson("data"), c.data);
  }
}

}  // namespace
}  // namespace brisel
