// RegexObject over the real "VBScript.RegExp": Windows' own under Wine, ours on Linux. Nothing
// here initialises COM: the object does it for itself.
#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/support/bytes.h"
#include "tests/support/gbk.h"

namespace brisel {
namespace {

// One Search call and what it must leave behind: count is MatchCount, and first is the text of
// match 1, which is empty when count is 0.
struct SearchCase {
  const char* what;
  Text pattern;
  Text text;
  RegexSearchOptions options;
  int32_t count;
  Text first;  // MatchText(1)
};

// Options written as {} keep their defaults, which these cases pin down as case ignored,
// multi-line and global; each other case changes one option through a designated initializer.
const SearchCase kSearchCases[] = {
    {"letter case ignored by default", "B", "abc", {}, 1, "b"},
    {"caseSensitive", "B", "abc", {.caseSensitive = true}, 0, ""},
    {"multi-line by default: ^ after a line end", "^b", "a\nb", {}, 1, "b"},
    {"multiline false", "^b", "a\nb", {.multiline = false}, 0, ""},
    {"global by default: every match", "a", "aAa", {}, 3, "a"},
    {"global false: the first match only", "a", "aAa", {.global = false}, 1, "a"},
    {"'.' stops at a line end", "a.b", "a\nb", {}, 0, ""},
    {"nothing found is still a search", "z", "abc", {}, 0, ""},
    {"empty text", "a", "", {}, 0, ""},
    {"double-byte characters in pattern and text", Gbk(u8"文(.)"), Gbk(u8"中文库"), {}, 1, Gbk(u8"文库")},
};

// Search returns true even when nothing matches, so true means only that the pattern was accepted;
// each case uses a fresh object so no earlier search can leak in.
TEST(RegexObjectSearch, OptionsReachTheComponent) {
  for (const SearchCase& c : kSearchCases) {
    SCOPED_TRACE(c.what);
    RegexObject regex;
    EXPECT_TRUE(regex.Search(c.pattern, c.text, c.options));
    EXPECT_EQ(regex.MatchCount(), c.count);
    EXPECT_EQ(regex.MatchText(1), c.first);
    EXPECT_EQ(regex.GetPattern(), c.pattern);
  }
}

// What an object without matches gives: no match and no group, empty texts, position -2.
void ExpectNoMatches(RegexObject& regex) {
  // 99 is a value no answer uses, so the check proves MatchText wrote -2 into position.
  // ReplaceMatches gives empty text here, unlike a search that found nothing, which gives its text
  // unchanged.
  int32_t position = 99;
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1, &position), Text());
  EXPECT_EQ(position, -2);
  EXPECT_EQ(regex.SubMatchText(1, 1), Text());
  EXPECT_EQ(regex.ReplaceMatches("x"), Text());
}

// A new object answers as if its pattern were empty and nothing had been searched.
TEST(RegexObjectSearch, EverythingIsEmptyBeforeTheFirstSearch) {
  RegexObject regex;
  ExpectNoMatches(regex);
  EXPECT_EQ(regex.GetPattern(), Text());
}

// The rejected pattern also drops the matches of the earlier accepted search, so nothing stale
// from "(a)" can be read afterwards.
TEST(RegexObjectSearch, RejectedPatternGivesFalseAndEmptyResults) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("(a)", "a"));
  EXPECT_FALSE(regex.Search("(", "a("));
  ExpectNoMatches(regex);
}

// The second Search takes the default options again rather than the first call's caseSensitive and
// non-global. In "xbxB" the first match is at byte 1, and ReplaceMatches works on the second text,
// not the first.
TEST(RegexObjectSearch, ANewSearchReplacesComponentMatchesAndText) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("(a)(a)", Gbk(u8"中aa"), {.caseSensitive = true, .global = false}));
  ASSERT_TRUE(regex.Search("b", "xbxB"));
  int32_t position = 0;
  EXPECT_EQ(regex.MatchCount(), 2);  // the defaults again: case ignored, global
  EXPECT_EQ(regex.MatchText(1, &position), "b");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.GetPattern(), "b");
  EXPECT_EQ(regex.ReplaceMatches("-"), "x-x-");
}

// Only 1 through MatchCount select a match. Zero, negatives and both int32 extremes must all give
// empty text and position -2.
TEST(RegexObjectMatches, MatchNumbersStartAtOne) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("B", "abc"));
  struct {
    int32_t matchIndex;
    Text text;
    int32_t position;
  } const cases[] = {
      {1, "b", 1},
      {0, "", -2},
      {2, "", -2},
      {-1, "", -2},
      {std::numeric_limits<int32_t>::min(), "", -2},
      {std::numeric_limits<int32_t>::max(), "", -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.matchIndex);
    int32_t position = 99;
    EXPECT_EQ(regex.MatchText(c.matchIndex, &position), c.text);
    EXPECT_EQ(position, c.position);
  }
}

// SubMatchText takes the match number and then the group number, both counted from 1. In "xab",
// group 1 is at byte 1 and group 2 at byte 2; group 3 does not exist, and group 0 is not the whole
// match.
TEST(RegexObjectMatches, SubMatchNumbersStartAtOne) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("(a)(b)", "xab"));
  EXPECT_EQ(regex.SubMatchCount(), 2);
  struct {
    int32_t matchIndex;
    int32_t subMatchIndex;
    Text text;
    int32_t position;
  } const cases[] = {
      {1, 1, "a", 1}, {1, 2, "b", 2}, {1, 3, "", -2}, {1, 0, "", -2}, {0, 1, "", -2}, {2, 1, "", -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.matchIndex << "," << c.subMatchIndex);
    int32_t position = 99;
    EXPECT_EQ(regex.SubMatchText(c.matchIndex, c.subMatchIndex, &position), c.text);
    EXPECT_EQ(position, c.position);
  }
}

// A group outside the alternative that matched still counts in SubMatchCount but reads as empty
// text.
TEST(RegexObjectMatches, GroupThatTookNoPartIsEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("(a)|(b)", "b"));
  EXPECT_EQ(regex.SubMatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(1, 1), Text());
  EXPECT_EQ(regex.SubMatchText(1, 2), "b");
}

// subMatchIndex picks the call: 0 asks MatchText and any other value asks SubMatchText. options
// defaults to {}, so most cases leave it out.
struct PositionCase {
  const char* what;
  Text text;
  Text pattern;
  int32_t matchIndex;
  int32_t subMatchIndex;  // 0: the match itself
  Text found;
  int32_t position;
  RegexSearchOptions options = {};
};

// Positions are byte offsets although the component counts characters.
const PositionCase kPositionCases[] = {
    {"at the start", "ab", "ab", 1, 0, "ab", 0},
    {"after one GBK character", TextFromHex("D6 D0 61 62"), "ab", 1, 0, "ab", 2},
    {"second of two equal matches", Gbk(u8"中中aa"), "a", 2, 0, "a", 5},
    {"an earlier match differing in case only", Gbk(u8"中中Aa"), "a", 2, 0, "a", 5},
    // Not global: Wine's component never ends a global search whose pattern matches empty.
    {"empty match at the end", Gbk(u8"中a"), "$", 1, 0, "", 3, {.global = false}},
    {"sub-match inside its match", Gbk(u8"中中xa"), "x(a)", 1, 1, "a", 5},
    {"sub-match after a letter of the other case", Gbk(u8"中Aa"), "A(a)", 1, 1, "a", 3},
    {"sub-match of the second match", Gbk(u8"中ab中ab"), "a(b)", 2, 1, "b", 7},
    {"after a GBK character whose second byte is 0x5C", TextFromHex("95 5C 5C 61"), "\\\\a", 1, 0,
     TextFromHex("5C 61"), 2},
};

// Each GBK character of the text is two bytes. In "中中aa" the second 'a' is character 3 but byte 5.
// The bytes 95 5C form one character whose second byte equals '\', so "\\\\a" must match the lone
// 5C 61 at byte 2 and not the 5C inside that character.
TEST(RegexObjectPositions, AreByteOffsetsIntoTheSearchedText) {
  for (const PositionCase& c : kPositionCases) {
    SCOPED_TRACE(c.what);
    RegexObject regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.text, c.options));
    int32_t position = 99;
    const Text found = c.subMatchIndex == 0 ? regex.MatchText(c.matchIndex, &position)
                                            : regex.SubMatchText(c.matchIndex, c.subMatchIndex, &position);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(position, c.position);
  }
}

// With expandQuotes the #引号 marker becomes a double quote, and GetPattern shows the expanded
// pattern. Without it the marker is matched literally, so the same text yields "hi" or "ok".
TEST(RegexObjectPattern, QuoteMarkerIsExpandedOnlyWhenAsked) {
  const Text pattern = Gbk(u8"#引号(\\w+)#引号");
  const Text text = Gbk(u8"#引号hi#引号 \"ok\"");
  struct {
    bool expandQuotes;
    Text shown;
    Text match;
    Text name;
  } const cases[] = {
      {false, pattern, Gbk(u8"#引号hi#引号"), "hi"},
      {true, "\"(\\w+)\"", "\"ok\"", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expandQuotes);
    RegexObject regex;
    ASSERT_TRUE(regex.Search(pattern, text, {.expandQuotes = c.expandQuotes}));
    EXPECT_EQ(regex.GetPattern(), c.shown);
    EXPECT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.MatchText(1), c.match);
    EXPECT_EQ(regex.SubMatchText(1, 1), c.name);
  }
}

// $1 and $2 in the replacement name groups, so "a1" becomes "1a". With global false only the first
// match is replaced, and the text between matches keeps its double-byte characters intact.
TEST(RegexObjectReplace, ReplacesAllMatchesOrTheFirstAsGlobalWasSet) {
  struct {
    const char* what;
    Text pattern;
    Text text;
    RegexSearchOptions options;
    Text replacement;
    Text replaced;
  } const cases[] = {
      {"defaults: case ignored, every match", "a", "aAa", {}, "x", "xxx"},
      {"global false", "a", "aAa", {.global = false}, "x", "xAa"},
      {"caseSensitive", "a", "aAa", {.caseSensitive = true}, "x", "xAx"},
      {"groups in the replacement", "(\\w)(\\d)", "a1 b2", {}, "$2$1", "1a 2b"},
      {"double-byte text kept around the matches", "a", Gbk(u8"中a文a"), {}, Gbk(u8"库"), Gbk(u8"中库文库")},
      {"no match: the text unchanged", "z", Gbk(u8"中a"), {}, "x", Gbk(u8"中a")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegexObject regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.text, c.options));
    EXPECT_EQ(regex.ReplaceMatches(c.replacement), c.replaced);
  }
}

// The clone keeps working after the original is destroyed: its pattern, groups and replacement are
// still there, and position 2 is still a byte offset past 中.
TEST(RegexObjectLifecycle, CloneSharesTheMatchesAndOutlivesTheOriginal) {
  auto original = std::make_unique<RegexObject>();
  ASSERT_TRUE(original->Search("(b)", Gbk(u8"中b")));
  const std::unique_ptr<RegexObject> clone = original->Clone();
  original.reset();
  int32_t position = 0;
  EXPECT_EQ(clone->MatchCount(), 1);
  EXPECT_EQ(clone->MatchText(1, &position), "b");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(clone->SubMatchText(1, 1), "b");
  EXPECT_EQ(clone->GetPattern(), "(b)");
  EXPECT_EQ(clone->ReplaceMatches("x"), Gbk(u8"中x"));
}

// A clone ends the COM initialisation it made, not its original's.
TEST(RegexObjectLifecycle, DestroyingACloneLeavesTheOriginalWorking) {
  RegexObject original;
  ASSERT_TRUE(original.Search("a", "a"));
  // Destroy runs on the temporary clone, then its destructor runs at the end of this statement;
  // both happen before the original searches again.
  original.Clone()->Destroy();
  EXPECT_TRUE(original.Search("b", "abc"));
  EXPECT_EQ(original.MatchCount(), 1);
}

// After Destroy every read is empty and Search fails. A second Destroy must do no harm, and a
// clone of the destroyed object starts with no matches.
TEST(RegexObjectLifecycle, DestroyEmptiesTheObjectOnce) {
  RegexObject regex;
  ASSERT_TRUE(regex.Search("(a)", "a"));
  regex.Destroy();
  ExpectNoMatches(regex);
  EXPECT_EQ(regex.GetPattern(), Text());
  EXPECT_FALSE(regex.Search("a", "a"));
  regex.Destroy();
  EXPECT_EQ(regex.Clone()->MatchCount(), 0);
}

}  // namespace
}  // namespace brisel
