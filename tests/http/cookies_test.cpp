/*
 * Tests the cookie routines of the web request path. They collect the pair of each Set-Cookie
 * header line into a "; "-separated list, merge that list into the list a caller keeps between
 * requests, and provide helpers for cookie names, element lookups and distinct joins. Collection
 * runs either as one call over a whole header block, or as a per-line step followed by a closing
 * step that drops the separator left at the end. The same table of cases goes through both paths
 * and must give identical lists. MergeCookies writes its result back into the kept list and also
 * trims the new list in place.
 */
#include "http/cookies.h"

#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/gbk.h"
#include "values/text_operations.h"

namespace brisel {
namespace {

// One row serves both collection tests, so the whole call and the split steps are held to the same
// expected lists.
struct CollectCase {
  const char* what;
  Text headerBlock;
  Text before;  // newCookies when the call begins
  Text after;
};

// In the row "appended to a list without a final separator", the list starts as "a=1" and ends as
// "a=1; b=2; c=3". A separator is inserted before the first new pair when the old list lacks one,
// so no pair fuses with the last old one.
const CollectCase kCollectCases[] = {
    {"two Set-Cookie lines, attributes cut at the first ';'",
     "HTTP/1.1 200 OK\r\nSet-Cookie: sid=7; path=/\r\nDate: x\r\nSet-Cookie: lang=zh\r\n\r\n", "",
     "sid=7; lang=zh"},
    {"only the exact name followed by ': ' counts",
     "HTTP/1.1 200 OK\r\nset-cookie: a=1\r\nSet-Cookie:b=2\r\nX-Set-Cookie: c=3\r\nSet-Cookie2: d=4\r\n\r\n", "",
     ""},
    {"value holding '='", "Set-Cookie: a=b=c; Max-Age=0\r\n", "", "a=b=c"},
    {"pair trimmed", "Set-Cookie:   spaced = v  \r\n", "", "spaced = v"},
    {"pair ending in ';'", "Set-Cookie: a=1;\r\n", "", "a=1"},
    {"double-byte value", Gbk(u8"Set-Cookie: name=中文; path=/\r\n"), "", Gbk(u8"name=中文")},
    {"an empty pair gives an empty element", "Set-Cookie: ; path=/\r\nSet-Cookie: a=1\r\n", "", "; a=1"},
    {"no Set-Cookie line: final '; ' removed", "HTTP/1.1 200 OK\r\nDate: x\r\n\r\n", "a=1; ", "a=1"},
    {"no Set-Cookie line: list kept", "HTTP/1.1 200 OK\r\n\r\n", "a=1; b=2", "a=1; b=2"},
    {"appended after a final '; '", "Set-Cookie: b=2\r\n", "a=1; ", "a=1; b=2"},
    // A list this routine handed out has no final separator; the new pair must not fuse with its last pair.
    {"appended to a list without a final separator", "Set-Cookie: b=2\r\nSet-Cookie: c=3\r\n", "a=1",
     "a=1; b=2; c=3"},
    {"appended to a list ending in ';'", "Set-Cookie: b=2\r\n", "a=1;", "a=1; b=2"},
    {"empty block", "", "", ""},
};

TEST(CollectSetCookies, AppendsThePairOfEverySetCookieLine) {
  for (const CollectCase& c : kCollectCases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh copy, because the routines append to and trim the list they are
    // handed.
    Text newCookies = c.before;
    CollectSetCookies(c.headerBlock, newCookies);
    EXPECT_EQ(newCookies, c.after);
  }
}

// The web request routine walks the header lines itself and runs the two steps on their own.
TEST(CollectSetCookies, LineStepsAndClosingStepMatchTheWholeCall) {
  for (const CollectCase& c : kCollectCases) {
    SCOPED_TRACE(c.what);
    Text newCookies = c.before;
    // Every piece goes through the line step, including the status line and any empty piece near
    // the final CR LF; only a line starting with exactly "Set-Cookie: " may change the list.
    for (const Text& line : SplitText(c.headerBlock, "\r\n")) CollectSetCookieLine(line, newCookies);
    // The closing step runs once, after all lines. It removes the final "; ", which is how the row
    // starting from "a=1; " with no Set-Cookie line ends as "a=1".
    FinishSetCookieCollection(newCookies);
    EXPECT_EQ(newCookies, c.after);
  }
}

TEST(CollectSetCookies, LineStepLeavesTheSeparatorForTheClosingStep) {
  Text newCookies;
  // The line step keeps only the text before the first ';' and then leaves "; " after the pair, so
  // a following pair needs no separator check.
  CollectSetCookieLine("Set-Cookie: sid=7; path=/", newCookies);
  EXPECT_EQ(newCookies, Text("sid=7; "));
  CollectSetCookieLine("Date: x", newCookies);
  EXPECT_EQ(newCookies, Text("sid=7; "));
  FinishSetCookieCollection(newCookies);
  EXPECT_EQ(newCookies, Text("sid=7"));
  // A second closing step finds no final separator and leaves "sid=7" whole.
  FinishSetCookieCollection(newCookies);
  EXPECT_EQ(newCookies, Text("sid=7"));
}

TEST(MergeCookies, NewPairsWinAndDeletedOrRepeatedPairsGo) {
  // Each row checks three results: the returned list, the kept list (which must equal it
  // afterwards), and the new list after trimming.
  struct Case {
    const char* what;
    Text cookies;
    Text newCookies;
    Text merged;
    Text newCookiesAfter;  // trimmed in place, a final ';' widened to '; '
  };
  // In the first row, the new pairs "b=3; c=4" go first, followed by the old pairs whose names are
  // not among them. "a=1" stays and "b=2" is replaced, giving "b=3; c=4; a=1". A value of exactly
  // "deleted" drops both that pair and any older one of its name, yet the new list itself keeps
  // "b=deleted".
  const Case cases[] = {
      {"new pairs first, then old ones of other names", "a=1; b=2", "b=3; c=4", "b=3; c=4; a=1", "b=3; c=4"},
      {"'=deleted' drops the pair and the older one", "a=1; b=2", "b=deleted", "a=1", "b=deleted"},
      {"old deleted pair dropped too", "a=deleted; b=1", "c=1", "c=1; b=1", "c=1"},
      {"'=deleted' compared with letter case", "", "a=DELETED", "a=DELETED", "a=DELETED"},
      {"old list with a final ';'", "a=1;", "", "a=1", ""},
      {"first of several old pairs of one name", "x=1; x=2", "", "x=1", ""},
      {"exact duplicate in the new list removed", "a=1", "p=1; p=1", "p=1; a=1", "p=1; p=1"},
      {"names compared trimmed", "sid = 7", "sid=8", "sid=8", "sid=8"},
      {"names compared with letter case", "A=1", "a=2", "a=2; A=1", "a=2"},
      {"double-byte names", Gbk(u8"中=1; b=2"), Gbk(u8"中=2"), Gbk(u8"中=2; b=2"), Gbk(u8"中=2")},
      {"empty old list", "", "a=1; b=2", "a=1; b=2", "a=1; b=2"},
      {"both lists trimmed", " a=1; ", "b=2;", "b=2; a=1", "b=2; "},
      {"both empty", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text cookies = c.cookies;
    Text newCookies = c.newCookies;
    EXPECT_EQ(MergeCookies(cookies, newCookies), c.merged);
    // The kept list is overwritten with the merge, so a caller holding it between requests sees
    // the result without using the return value.
    EXPECT_EQ(cookies, c.merged);
    EXPECT_EQ(newCookies, c.newCookiesAfter);
  }
}

// The caller keeps one cookie list between requests; each reply's pairs are merged into it.
TEST(MergeCookies, CarriesCookiesFromOneReplyToTheNext) {
  // Over two replies: "b=2" goes in ahead of the kept "a=1". Then "a=deleted" removes "a=1" while
  // "c=3" goes in front, leaving "c=3; b=2".
  Text cookies = "a=1";
  Text firstReplyCookies;
  CollectSetCookies("HTTP/1.1 200 OK\r\nSet-Cookie: b=2; path=/\r\n\r\n", firstReplyCookies);
  EXPECT_EQ(MergeCookies(cookies, firstReplyCookies), Text("b=2; a=1"));

  Text secondReplyCookies;
  CollectSetCookies("HTTP/1.1 200 OK\r\nSet-Cookie: a=deleted\r\nSet-Cookie: c=3\r\n\r\n", secondReplyCookies);
  EXPECT_EQ(MergeCookies(cookies, secondReplyCookies), Text("c=3; b=2"));
  EXPECT_EQ(cookies, Text("c=3; b=2"));
}

TEST(CookieName, IsTheTrimmedTextBeforeTheFirstEquals) {
  const std::pair<Text, Text> cases[] = {
      {"sid=7", "sid"}, {"sid = 7", "sid"}, {"a=b=c", "a"}, {"flag", "flag"},
      {" flag ", "flag"}, {"=v", ""},        {"", ""},        {Gbk(u8"中文=1"), Gbk(u8"中文")},
  };
  // A pair without '=' is all name, as in "flag". "=v" has an empty name, and only the blanks
  // around the name are trimmed.
  for (const auto& [pair, name] : cases) EXPECT_EQ(CookieName(pair), name);
}

// HasCookieName compares trimmed names with letter case, so "b = 2" has the name "b" but not "B".
// IndexOfText compares whole elements byte for byte, so "b=2" misses "b = 2". It answers 1-based
// positions, or -1 when nothing matches.
TEST(CookieLists, HasCookieNameAndIndexOfTextCompareBytes) {
  const ValueArray<Text> pairs{"a=1", "b = 2", "a=3"};
  EXPECT_TRUE(HasCookieName(pairs, "b"));
  EXPECT_FALSE(HasCookieName(pairs, "B"));
  EXPECT_FALSE(HasCookieName(pairs, "c"));
  EXPECT_FALSE(HasCookieName(ValueArray<Text>(), "a"));

  EXPECT_EQ(IndexOfText(pairs, "a=1"), 1);
  EXPECT_EQ(IndexOfText(pairs, "a=3"), 3);
  EXPECT_EQ(IndexOfText(pairs, "A=1"), -1);
  EXPECT_EQ(IndexOfText(pairs, "b=2"), -1);
  EXPECT_EQ(IndexOfText(ValueArray<Text>(), ""), -1);
}

TEST(CookieLists, JoinDistinctKeepsTheFirstOfEachPiece) {
  struct Case {
    Text text;
    Text delimiter;
    Text expected;
  };
  const Case cases[] = {
      {"p; q; p", "; ", "p; q"},   {"p; p; ", "; ", "p"},    {"p; ; q; ", "; ", "p; ; q"},
      {"a,b,a,c", ",", "a,b,c"},   {"p; P", "; ", "p; P"},   {"", "; ", ""},
  };
  // The first occurrence of each piece is kept, in order, and letter case counts ("p; P" stays). A
  // trailing delimiter adds no piece ("p; p; " gives "p"), but an empty piece inside the text ("p;
  // ; q; ") is kept once.
  for (const Case& c : cases) EXPECT_EQ(JoinDistinct(c.text, c.delimiter), c.expected);
}

}  // namespace
}  // namespace brisel
