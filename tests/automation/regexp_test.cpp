// "VBScript.RegExp" with the members the regex object uses: the options, "Pattern", "Execute"
// with its match collection, matches and sub-matches, and "Replace".
#include <string>

#include <gtest/gtest.h>

#include "automation/automation.h"
#include "tests/automation/com_test.h"
#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

// All three options default to true, so {} in a case means case-insensitive, global and
// multi-line, and a designated initializer such as {.global = false} turns one off.
struct Options {
  bool ignoreCase = true;
  bool global = true;
  bool multiline = true;
};

// In this fixture the base setup runs before CreateObject. A failed ASSERT_TRUE in SetUp stops the
// test body from running with an empty regExp_.
class RegExpTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    ASSERT_TRUE(CreateObject(regExp_, "VBScript.RegExp"));
  }

  // Sets the component up as the regex object does, "Singleline" included.
  void Configure(const Text& pattern, Options options) {
    // The write results are not checked, so Configure goes on even though SinglelineIsNoMember
    // shows that the Singleline write fails.
    WriteProperty(regExp_, "IgnoreCase", options.ignoreCase);
    WriteProperty(regExp_, "Multiline", options.multiline);
    WriteProperty(regExp_, "Singleline", true);
    WriteProperty(regExp_, "Global", options.global);
    WriteProperty(regExp_, "Pattern", pattern);
  }

  // Execute wraps the subject in a Variant first; it returns an empty ComObject when Execute
  // fails, as it does with an invalid pattern.
  ComObject Execute(const Text& subject) {
    Variant value;
    VariantAssign(value, subject);
    return CallObjectMethod(regExp_, "Execute", value);
  }

  ComObject regExp_;
};

// The matches written out: "value@FirstIndex(sub-matches)", a group that took no part as "-".
std::string Describe(const ComObject& matches) {
  std::string out;
  const int count = static_cast<int>(ReadNumberProperty(matches, "Count"));
  // Matches are separated by single spaces, and a match with no groups gets no parentheses, e.g.
  // "ab@2".
  for (int i = 0; i < count; ++i) {
    const ComObject match = ReadObjectProperty(matches, "Item", i);
    if (!out.empty()) out += ' ';
    out += VariantToText(ReadProperty(match, "Value")).Data();
    out += '@' + std::to_string(static_cast<int>(ReadNumberProperty(match, "FirstIndex")));
    const ComObject subMatches = ReadObjectProperty(match, "SubMatches");
    const int groups = static_cast<int>(ReadNumberProperty(subMatches, "Count"));
    for (int k = 0; k < groups; ++k) {
      const Variant group = ReadProperty(subMatches, "Item", k);
      out += k == 0 ? '(' : ',';
      // An empty Variant marks a group that took no part. A group that matched empty text is a
      // non-empty Variant, so "(a*)b" on "b" gives "b@0()".
      out += group.IsEmpty() ? "-" : VariantToText(group).Data();
      if (k == groups - 1) out += ')';
    }
  }
  return out;
}

struct ExecuteCase {
  const char* what;
  Text pattern;
  Text subject;
  Options options;
  Text matches;  // as Describe writes them
};

// FirstIndex counts characters, not bytes: each of the two Chinese characters in the GBK subject
// is two bytes but counts once, so "ab" is at 2.
const ExecuteCase kExecuteCases[] = {
    {"groups, one unmatched; FirstIndex counts characters", "(a)(x)?(b)", Gbk(u8"中文ab AB"), {},
     "ab@2(a,-,b) AB@5(A,-,B)"},
    {"letter case significant", "(a)(x)?(b)", Gbk(u8"中文ab AB"), {.ignoreCase = false}, "ab@2(a,-,b)"},
    {"first match only", "(a)(x)?(b)", Gbk(u8"中文ab AB"), {.global = false}, "ab@2(a,-,b)"},
    {"no match", "z", Gbk(u8"中文ab"), {}, ""},
    {"^ after a line break when multi-line", "^b", "a\nb", {}, "b@2"},
    {"^ only at the start otherwise", "^b", "a\nb", {.multiline = false}, ""},
    {"'.' does not cross a line break", "a.b", "a\nb", {}, ""},
    {"\\w takes ASCII word characters only", "\\w+", Gbk(u8"ab中文 cd"), {}, "ab@0 cd@5"},
    {"a range of Chinese characters", "[\\u4e00-\\u9fa5]+", Gbk(u8"ab中文"), {}, Gbk(u8"中文@2")},
    {"Chinese in the pattern", Gbk(u8"文"), Gbk(u8"中文中文"), {}, Gbk(u8"文@1 文@3")},
    {"back reference", "(\\d)\\1", "1122", {}, "11@0(1) 22@2(2)"},
    {"alternatives", "(a)|(b)", "b", {}, "b@0(-,b)"},
    {"a group that matched empty text is not unmatched", "(a*)b", "b", {}, "b@0()"},
    {"empty pattern: an empty match at every position", "", "ab", {}, "@0 @1 @2"},
    {"the charset declaration of an HTML4 page", "<meta.+?charset=[^\\w]?([-\\w]+)",
     "<html><META http-equiv=\"Content-Type\" content=\"text/html; charset=GB2312\">", {},
     "<META http-equiv=\"Content-Type\" content=\"text/html; charset=GB2312@6(GB2312)"},
    {"the charset declaration of an HTML5 page", "<meta.+?charset=[^\\w]?([-\\w]+)",
     Gbk(u8"<head>\n<meta charset=\"utf-8\">\n<title>中文</title>"), {}, "<meta charset=\"utf-8@7(utf-8)"},
    {"a declaration split over two lines", "<meta.+?charset=[^\\w]?([-\\w]+)", "<meta\ncharset=utf-8>", {}, ""},
};

// All cases share one fixture object; Configure writes every option each time, so no case inherits
// settings from the one before.
TEST_F(RegExpTest, ExecuteGivesEachMatchWithItsPositionAndSubMatches) {
  for (const ExecuteCase& c : kExecuteCases) {
    SCOPED_TRACE(c.what);
    Configure(c.pattern, c.options);
    const ComObject matches = Execute(c.subject);
    ASSERT_FALSE(matches.IsEmpty());
    EXPECT_EQ(Text(std::string_view(Describe(matches))), c.matches);
  }
}

TEST_F(RegExpTest, ItemsOutsideTheCollectionAreEmpty) {
  // "(a)(b)" on "xab" gives one match, so item 0 and sub-match indexes 0 and 1 are the only valid
  // ones; -1, 1 and 2 fall outside.
  Configure("(a)(b)", {});
  const ComObject matches = Execute("xab");
  ASSERT_EQ(ReadNumberProperty(matches, "Count"), 1);
  EXPECT_FALSE(ReadObjectProperty(matches, "Item", 0.0).IsEmpty());  // a double index, as the regex object passes
  EXPECT_TRUE(ReadObjectProperty(matches, "Item", -1).IsEmpty());
  EXPECT_TRUE(ReadObjectProperty(matches, "Item", 1).IsEmpty());
  const ComObject subMatches = ReadObjectProperty(ReadObjectProperty(matches, "Item", 0), "SubMatches");
  EXPECT_EQ(VariantToText(ReadProperty(subMatches, "Item", 1.0)), "b");
  EXPECT_TRUE(ReadProperty(subMatches, "Item", 2).IsEmpty());
  EXPECT_TRUE(ReadProperty(subMatches, "Item", -1).IsEmpty());
}

// Reading Item without naming Value yields the text of the match, both through a Variant and
// through ReadTextProperty.
TEST_F(RegExpTest, AMatchReadsAsItsValue) {
  Configure("b+", {});
  const ComObject matches = Execute("abbc");
  EXPECT_EQ(VariantToText(ReadProperty(matches, "Item", 0)), "bb");
  EXPECT_EQ(ReadTextProperty(matches, "Item", 0), "bb");
}

// Before any write, the options read "0" and Pattern reads empty. True reads back as "-1" both as
// text and as a number, and member names match in any letter case.
TEST_F(RegExpTest, PropertiesReadBackAsWritten) {
  EXPECT_EQ(ReadTextProperty(regExp_, "Pattern"), "");
  EXPECT_EQ(ReadTextProperty(regExp_, "IgnoreCase"), "0");
  EXPECT_EQ(ReadTextProperty(regExp_, "Global"), "0");
  EXPECT_EQ(ReadTextProperty(regExp_, "Multiline"), "0");
  EXPECT_TRUE(WriteProperty(regExp_, "IgnoreCase", true));
  EXPECT_TRUE(WriteProperty(regExp_, "Pattern", Gbk(u8"\"中\"(文)")));
  EXPECT_EQ(ReadTextProperty(regExp_, "IgnoreCase"), "-1");
  EXPECT_EQ(ReadNumberProperty(regExp_, "IgnoreCase"), -1);
  EXPECT_EQ(VariantToText(ReadProperty(regExp_, "Pattern")), Gbk(u8"\"中\"(文)"));
  EXPECT_TRUE(WriteProperty(regExp_, "ignorecase", false));
  EXPECT_EQ(ReadNumberProperty(regExp_, "IgnoreCase"), 0);
}

// Singleline writes fail and leave Configure's other settings in place. '.' still stops at the
// line break, so in "a\nab" only "ab" at 2 matches.
TEST_F(RegExpTest, SinglelineIsNoMember) {
  Configure("a.", {});
  EXPECT_FALSE(WriteProperty(regExp_, "Singleline", true));
  EXPECT_FALSE(WriteProperty(regExp_, "Singleline", false));
  EXPECT_TRUE(ReadProperty(regExp_, "Singleline").IsEmpty());
  EXPECT_EQ(ReadTextProperty(regExp_, "Pattern"), "a.");
  EXPECT_EQ(ReadTextProperty(regExp_, "Global"), "-1");
  EXPECT_EQ(Describe(Execute("a\nab")), "ab@2");
}

struct ReplaceCase {
  const char* what;
  Text pattern;
  Text subject;
  Options options;
  Text replacement;
  Text result;
};

// $0 and $4 stay literal because the pattern has only groups 1 to 3, and $2, which took no part,
// inserts nothing. With 11 groups, $12 is read as $1 followed by 2, giving "a2", and $011 as $01
// followed by 1, giving "a1".
const ReplaceCase kReplaceCases[] = {
    {"every match, letter case ignored", "a", "aAa", {}, "x", "xxx"},
    {"the first match only", "a", "aAa", {.global = false}, "x", "xAa"},
    {"no match leaves the text", "z", Gbk(u8"中文"), {}, "x", Gbk(u8"中文")},
    {"groups, the match, the text around it, a dollar sign", "(a)(x)?(b)", Gbk(u8"中文ab AB"), {},
     "[$1|$2|$3|$&|$$|$`|$'|$0|$4]", Gbk(u8"中文[a||b|ab|$|中文| AB|$0|$4] [A||B|AB|$|中文ab ||$0|$4]")},
    {"$nn only where that group exists", "(a)", "aa", {}, "<$10|$01|$x|$>", "<a0|a|$x|$><a0|a|$x|$>"},
    {"two-digit groups", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", {}, "$11|$10|$12|$011", "k|j|a2|a1"},
    {"text after and before", "b", "abc", {}, "$'$`", "acac"},
    {"Chinese", Gbk(u8"文"), Gbk(u8"中文中文"), {}, Gbk(u8"字"), Gbk(u8"中字中字")},
};

// Each case runs twice, once with Variant arguments and once with Text passed directly, and both
// must give the same result.
TEST_F(RegExpTest, ReplaceSubstitutesTheMatches) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.what);
    Configure(c.pattern, c.options);
    Variant subject, replacement;
    VariantAssign(subject, c.subject);
    VariantAssign(replacement, c.replacement);
    EXPECT_EQ(CallTextMethod(regExp_, "Replace", subject, replacement), c.result);
    EXPECT_EQ(CallTextMethod(regExp_, "Replace", c.subject, c.replacement), c.result);
  }
}

// An unbalanced pattern makes Execute return an empty object, CallMethod report failure and
// CallTextMethod yield empty text.
TEST_F(RegExpTest, AnInvalidPatternMakesExecuteAndReplaceFail) {
  Configure("(", {});
  EXPECT_TRUE(Execute("(").IsEmpty());
  EXPECT_FALSE(CallMethod(regExp_, "Replace", "(", "x"));
  EXPECT_EQ(CallTextMethod(regExp_, "Replace", "(", "x"), "");
}

// A default-constructed Variant as subject acts as empty text: "a" finds nothing, and an empty
// non-global pattern gives one empty match at 0.
TEST_F(RegExpTest, AnEmptySubjectIsTheEmptyString) {
  Configure("a", {});
  const ComObject matches = CallObjectMethod(regExp_, "Execute", Variant());
  ASSERT_FALSE(matches.IsEmpty());
  EXPECT_EQ(ReadNumberProperty(matches, "Count"), 0);
  Configure("", {.global = false});
  EXPECT_EQ(Describe(CallObjectMethod(regExp_, "Execute", Variant())), "@0");
}

// Two components keep separate settings: the invalid pattern on other does not affect regExp_.
// After regExp_.Reset(), other still works and the earlier collection first still describes its
// two matches.
TEST_F(RegExpTest, ExpressionsKeepTheirOwnSettingsAndMatches) {
  ComObject other;
  ASSERT_TRUE(CreateObject(other, "VBScript.RegExp"));
  WriteProperty(other, "Global", false);
  WriteProperty(other, "Pattern", "(");
  Configure("a(b)", {});
  const ComObject first = Execute("ab Ab");
  EXPECT_TRUE(CallObjectMethod(other, "Execute", "(").IsEmpty());
  WriteProperty(other, "Pattern", "b");
  EXPECT_EQ(Describe(CallObjectMethod(other, "Execute", "abab")), "b@1");
  EXPECT_EQ(Describe(Execute("xAb")), "Ab@1(b)");
  regExp_.Reset();
  EXPECT_EQ(Describe(CallObjectMethod(other, "Execute", "bb")), "b@0");
  EXPECT_EQ(Describe(first), "ab@0(b) Ab@3(b)");
}

}  // namespace
}  // namespace brisel
