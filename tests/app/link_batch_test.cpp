// A download of many links, without the window: the pasted list made one line, the addresses
// found in the link box's text, the batch's bound, title and summary, and the order in which
// the batch sends, pauses and stops.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/link_batch.h"
#include "product.h"
#include "tests/support/gbk.h"
#include "values/core_operations.h"
#include "values/text_operations.h"

namespace brisel {
namespace {

// Narrow literals are GBK, as the program's texts are.

TEST(JoinPastedLines, KeepsEveryLineOnOne) {
  struct Case {
    std::u16string_view pasted;
    std::u16string_view line;
  };
  const Case cases[] = {
      {u"", u""},
      {u"\r\n\n\r", u""},
      {u"http://a/1", u"http://a/1"},
      {u"http://a/1\r\nhttp://a/2", u"http://a/1 http://a/2"},
      {u"http://a/1\nhttp://a/2", u"http://a/1 http://a/2"},
      {u"http://a/1\rhttp://a/2", u"http://a/1 http://a/2"},
      // Breaks at the ends go; a run of them, of any kinds, is one blank.
      {u"\r\nhttp://a/1\r\n\r\n\nhttp://a/2\n\r\nhttp://a/3\r\n", u"http://a/1 http://a/2 http://a/3"},
      // Only line breaks change: blanks, tabs and other characters stay as they are.
      {u" 文档 \r\n\t链接 ", u" 文档  \t链接 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPastedLines(c.pasted), c.line) << std::string(c.line.begin(), c.line.end());
  }
}

TEST(ExtractAddresses, FindsEachAddressInOrder) {
  struct Case {
    Text text;
    std::vector<const char*> addresses;
  };
  const Case cases[] = {
      {"", {}},
      {"wenku.baidu.com/view/a.html", {}},
      {"ftp://h/a http:/h/a", {}},
      {"https://h/a", {"https://h/a"}},
      {"HTTP://H/A hTTpS://h/b", {"HTTP://H/A", "hTTpS://h/b"}},
      {"https://h/1 http://h/2  https://h/3", {"https://h/1", "http://h/2", "https://h/3"}},
      // Share messages: the address stands in other text.
      {Gbk(u8"【文档名】https://wenku.baidu.com/view/a.html 复制链接打开"), {"https://wenku.baidu.com/view/a.html"}},
      {Gbk(u8"【甲】https://h/a。【乙】https://h/b，复制打开"), {"https://h/a", "https://h/b"}},
      {Gbk(u8"见xhttp://h/a"), {"http://h/a"}},
      // What ends an address.
      {"http://h/a\tb", {"http://h/a"}},
      {"http://h/a\x7f" "b", {"http://h/a"}},
      {"http://h/a\"b http://h/c<d http://h/e>f", {"http://h/a", "http://h/c", "http://h/e"}},
      {"http://h/a\\b http://h/c^d http://h/e`f", {"http://h/a", "http://h/c", "http://h/e"}},
      {"http://h/a{b http://h/c|d http://h/e}f", {"http://h/a", "http://h/c", "http://h/e"}},
      {"http://h/a?b=1&c=[2]#d", {"http://h/a?b=1&c=[2]#d"}},
      // An http inside an address starts none.
      {"http://h/a?to=http://g/b", {"http://h/a?to=http://g/b"}},
      {"http://h/ahttps://g/b", {"http://h/ahttps://g/b"}},
      {"http://", {"http://"}},
      // The second byte of a GBK character (B0 68) is no "h" that starts an address.
      {Text("\xB0" "http://h/a"), {}},
      {Text("\xB0\xA1" "http://h/a"), {"http://h/a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.View()));
    ValueArray<Text> expected;
    for (const char* address : c.addresses) expected.Add(address);
    const ValueArray<Text> found = ExtractAddresses(c.text);
    ASSERT_EQ(found.Count(), expected.Count());
    for (int32_t i = 1; i <= found.Count(); ++i) EXPECT_EQ(found[i].View(), expected[i].View());
  }
}

TEST(LinkBatchTexts, BoundAndTitle) {
  EXPECT_EQ(kMaxBatchLinks, 50);
  EXPECT_EQ(BatchTooLargeMessage(51).View(), Gbk(u8"一次最多下载 50 个链接，这里有 51 个。").View());
  EXPECT_EQ(BatchWindowTitle(2, 5), u"Brisel。 文库下载助手（2/5）");
  EXPECT_EQ(BatchWindowTitle(50, 50), std::u16string(BRISEL_TITLE(u)) + u"（50/50）");
}

BatchResult Failures(int32_t opened, int32_t failed, int32_t notSent) {
  BatchResult result;
  result.opened = opened;
  for (int32_t i = 1; i <= failed; ++i) result.failures.push_back({Text("http://h/" + std::to_string(i)), Gbk(u8"下载失败")});
  result.notSent = notSent;
  result.stopped = notSent > 0;
  return result;
}

TEST(BatchSummaryText, CountsThenALinePerFailure) {
  EXPECT_TRUE(BatchSummaryText(Failures(3, 0, 0)).IsEmpty());

  EXPECT_EQ(BatchSummaryText(Failures(2, 1, 0)).View(), Gbk(u8"已打开 2 个，失败 1 个。\nhttp://h/1：下载失败").View());
  EXPECT_EQ(BatchSummaryText(Failures(0, 0, 3)).View(), Gbk(u8"已打开 0 个，失败 0 个，未发送 3 个。").View());
  EXPECT_EQ(BatchSummaryText(Failures(1, 2, 4)).View(),
            Gbk(u8"已打开 1 个，失败 2 个，未发送 4 个。\nhttp://h/1：下载失败\nhttp://h/2：下载失败").View());

  BatchResult ending = Failures(1, 2, 4);
  ending.programEnding = true;
  EXPECT_TRUE(BatchSummaryText(ending).IsEmpty());
}

TEST(BatchSummaryText, ListsTwentyFailuresThenHowManyMore) {
  for (const int32_t failed : {20, 21, 45}) {
    SCOPED_TRACE(failed);
    const Text summary = BatchSummaryText(Failures(5, failed, 0));
    std::vector<std::string> lines;
    std::string text(summary.View());
    for (std::size_t at = 0, end; at <= text.size(); at = end + 1) {
      end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), failed > 20 ? 22u : 21u);
    EXPECT_EQ(lines[0], Gbk(u8"已打开 5 个，失败 " + std::u8string(reinterpret_cast<const char8_t*>(std::to_string(failed).c_str())) + u8" 个。").View());
    EXPECT_EQ(lines[20], Gbk(u8"http://h/20：下载失败").View());
    if (failed > 20) {
      EXPECT_EQ(lines[21], Gbk(u8"……还有 " + std::u8string(reinterpret_cast<const char8_t*>(std::to_string(failed - 20).c_str())) + u8" 个。").View());
    }
  }
}

TEST(BatchSummaryText, CutsEachLineToEightyCharacters) {
  struct Case {
    std::string link;
    Text text;
    std::string line;  // the summary's second line
  };
  const auto bytes = [](std::u8string_view utf8) { return std::string(Gbk(utf8).View()); };
  const std::string link76 = "http://h/" + std::string(67, 'a');  // 76 characters
  const Case cases[] = {
      // 76 + "：" + 3 = 80 characters: whole.
      {link76, Gbk(u8"\"不\""), link76 + bytes(u8"：\"不\"")},
      // 81 characters: 80 and "…".
      {link76, Gbk(u8"\"不在\""), link76 + bytes(u8"：\"不在…")},
      // A GBK character is one character, two bytes: never cut in half.
      {link76, Gbk(u8"文档已经下架"), link76 + bytes(u8"：文档已…")},
      {"http://h/" + std::string(200, 'b'), Gbk(u8"下载失败"), "http://h/" + std::string(71, 'b') + bytes(u8"…")},
      // A message's line breaks: the summary keeps one line a failure.
      {"http://h/m", Gbk(u8"第一行\r\n第二行\n"), "http://h/m" + bytes(u8"：第一行  第二行 ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BatchResult result;
    result.failures.push_back({Text(c.link), c.text});
    const Text summary = BatchSummaryText(result);
    const std::string_view text = summary.View();
    EXPECT_EQ(text.substr(text.find('\n') + 1), Text(c.line).View());
  }
}

// A batch run against a script of outcomes: what it sent, paused and reported, in order.
struct Script {
  std::vector<LinkOutcome> outcomes;  // one per link sent, in order
  // Index (1-based) of the link or the pause before it during which the user stops.
  int32_t stopInLink = 0;
  int32_t stopInPauseBefore = 0;
  bool closeInLink = false;
};

struct Record {
  std::vector<std::string> events;
  BatchResult result;
};

Record RunScript(const std::vector<const char*>& links, const Script& script) {
  ValueArray<Text> addresses;
  for (const char* link : links) addresses.Add(link);
  LinkBatch batch(addresses);
  Record record;
  int32_t current = 0;
  const LinkBatch::Steps steps{
      .runLink =
          [&](const Text& link, std::stop_token stop) {
            record.events.push_back("send " + std::string(link.View()));
            const LinkOutcome outcome = script.outcomes.at(current - 1);
            if (current == script.stopInLink) {
              batch.Stop();
              // The link in flight sees the stop through its token and is cancelled.
              EXPECT_TRUE(stop.stop_requested());
              return LinkOutcome{LinkOutcome::kStopped, Text()};
            }
            if (script.closeInLink && current == static_cast<int32_t>(script.outcomes.size())) {
              return LinkOutcome{LinkOutcome::kProgramEnding, Text()};
            }
            return outcome;
          },
      .pause =
          [&](std::chrono::milliseconds duration, std::stop_token stop) {
            record.events.push_back("pause " + std::to_string(duration.count()));
            if (current + 1 == script.stopInPauseBefore) {
              batch.Stop();
              EXPECT_TRUE(stop.stop_requested());
              return PauseEnd::kStopped;
            }
            return PauseEnd::kElapsed;
          },
      .progress =
          [&](int32_t index, int32_t count) {
            current = index;
            record.events.push_back("link " + std::to_string(index) + "/" + std::to_string(count));
          },
  };
  record.result = batch.Run(steps);
  return record;
}

const LinkOutcome kOpened{LinkOutcome::kOpened, Text()};
LinkOutcome Failed(std::u8string_view text) { return {LinkOutcome::kFailed, Gbk(text)}; }

TEST(LinkBatch, SendsOneLinkAtATimeWithAPauseBetweenTwo) {
  const Record record = RunScript({"http://h/1", "http://h/2", "http://h/3"}, {.outcomes = {kOpened, kOpened, kOpened}});
  const std::vector<std::string> expected = {
      "link 1/3", "send http://h/1", "pause 1000", "link 2/3", "send http://h/2",
      "pause 1000", "link 3/3", "send http://h/3"};
  EXPECT_EQ(record.events, expected);
  EXPECT_EQ(record.result.opened, 3);
  EXPECT_TRUE(record.result.failures.empty());
  EXPECT_EQ(record.result.notSent, 0);
  EXPECT_TRUE(BatchSummaryText(record.result).IsEmpty());
}

TEST(LinkBatch, AFailureNeverStopsTheBatch) {
  const Record record = RunScript({"http://h/1", "http://h/2", "http://h/3", "http://h/4"},
                                  {.outcomes = {Failed(u8"\"不在\""), kOpened, Failed(u8"下载失败"), kOpened}});
  EXPECT_EQ(record.events.size(), 4u + 4u + 3u);
  EXPECT_EQ(BatchSummaryText(record.result).View(),
            Gbk(u8"已打开 2 个，失败 2 个。\nhttp://h/1：\"不在\"\nhttp://h/3：下载失败").View());
}

TEST(LinkBatch, AStopLeavesTheRestUnsent) {
  // Stopped while the second link is in flight: it is cancelled and counts as not sent.
  Record record = RunScript({"http://h/1", "http://h/2", "http://h/3"},
                            {.outcomes = {Failed(u8"下载失败"), kOpened, kOpened}, .stopInLink = 2});
  std::vector<std::string> expected = {"link 1/3", "send http://h/1", "pause 1000", "link 2/3", "send http://h/2"};
  EXPECT_EQ(record.events, expected);
  EXPECT_EQ(BatchSummaryText(record.result).View(),
            Gbk(u8"已打开 0 个，失败 1 个，未发送 2 个。\nhttp://h/1：下载失败").View());

  // Stopped in the pause before the third: nothing more is sent.
  record = RunScript({"http://h/1", "http://h/2", "http://h/3"},
                     {.outcomes = {kOpened, kOpened, kOpened}, .stopInPauseBefore = 3});
  expected = {"link 1/3", "send http://h/1", "pause 1000", "link 2/3", "send http://h/2", "pause 1000"};
  EXPECT_EQ(record.events, expected);
  EXPECT_EQ(BatchSummaryText(record.result).View(), Gbk(u8"已打开 2 个，失败 0 个，未发送 1 个。").View());
}

TEST(LinkBatch, ClosingTheWindowEndsItWithoutASummary) {
  const Record record = RunScript({"http://h/1", "http://h/2", "http://h/3"},
                                  {.outcomes = {Failed(u8"下载失败"), kOpened}, .closeInLink = true});
  EXPECT_EQ(record.events.size(), 5u);
  EXPECT_TRUE(record.result.programEnding);
  EXPECT_TRUE(BatchSummaryText(record.result).IsEmpty());
}

TEST(PauseDeliveringMessages, EndsWhenItsTimeIsUpOrAtAStop) {
  std::stop_source source;
  EXPECT_EQ(PauseDeliveringMessages(std::chrono::milliseconds(20), source.get_token()), PauseEnd::kElapsed);

  // A stop from a message handler (another thread here) cuts a long pause short.
  std::thread stopper([&source] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source.request_stop();
  });
  EXPECT_EQ(PauseDeliveringMessages(std::chrono::minutes(10), source.get_token()), PauseEnd::kStopped);
  stopper.join();

  // Requested before the pause: it does not wait at all.
  EXPECT_EQ(PauseDeliveringMessages(std::chrono::minutes(10), source.get_token()), PauseEnd::kStopped);
}

}  // namespace
}  // namespace brisel
