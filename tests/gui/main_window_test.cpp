// The real main window of this build: its frame and controls, its two accesses, the site
// command through the stand-in browser, and closing.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/program_configuration.h"
#include "tests/support/gbk.h"
#include "tests/support/open_log.h"
#include "tests/support/window_probe.h"
#include "values/code_page_conversions.h"
#include "values/window_services.h"

namespace brisel {
namespace {

using testing::ControlInfo;
using testing::Kind;
using testing::Rect;
using testing::WindowProbe;

const std::u16string kTitle = u"Brisel\u3002 \u6587\u5e93\u4e0b\u8f7d\u52a9\u624b";

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<MainWindow>(ProductConfiguration());
    ProcessEvents();
    probe_ = WindowProbe::Find(kTitle);
    ASSERT_NE(probe_, nullptr) << "no window titled with the program's title";
  }
  void TearDown() override {
    if (probe_ != nullptr && window_->IsOpen()) probe_->Close();
  }

  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowProbe> probe_;
};

TEST_F(MainWindowTest, ShowsTheFourControlsAtTheirPlaces) {
  EXPECT_EQ(probe_->Frame(), (Rect{50, 50, 404, 174}));
  const std::vector<ControlInfo> controls = probe_->Controls();
  struct Expected {
    Kind kind;
    std::u16string text;
    Rect rect;
  };
  const Expected expected[] = {
      {Kind::kButton, u"\u4e0b\u8f7d", {55, 80, 80, 32}},                       // 按钮2 下载
      {Kind::kButton, u"\u6253\u5f00\u7f51\u9875\u7248", {264, 80, 80, 32}},    // 按钮1 打开网页版
      {Kind::kLabel, u"\u94fe\u63a5\u5730\u5740", {16, 30, 80, 24}},            // 标签1 链接地址
      {Kind::kEdit, u"", {104, 32, 264, 20}},                                    // 编辑框1
  };
  ASSERT_EQ(controls.size(), std::size(expected));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(controls[i].kind, expected[i].kind);
    EXPECT_TRUE(controls[i].text == expected[i].text);
    EXPECT_EQ(controls[i].rect, expected[i].rect);
    EXPECT_TRUE(controls[i].enabled);
  }
}

// The label's text stands on the link box's text line: their ink is centred on the same row
// (within a pixel or two that the glyphs' shapes and the caret may take).
TEST_F(MainWindowTest, TheLabelIsCentredOnTheLinksLine) {
  probe_->Type(MainWindow::k编辑框1, u"\u94fe\u63a5\u5730\u5740");  // 链接地址, the label's own text
  ProcessEvents();
  const std::pair<int, int> label = probe_->InkRows(MainWindow::k标签1);
  const std::pair<int, int> link = probe_->InkRows(MainWindow::k编辑框1);
  ASSERT_GE(label.first, 0);
  ASSERT_GE(link.first, 0);
  EXPECT_NEAR(label.first + label.second, link.first + link.second, 4)
      << "label ink rows " << label.first << " to " << label.second << ", link " << link.first << " to " << link.second;
}

TEST_F(MainWindowTest, ReadsTheLinkAsGbkExactlyAsTyped) {
  EXPECT_EQ(window_->LinkText(), Text());
  probe_->Type(MainWindow::k编辑框1, u"  https://wenku.example/\u6587\u6863?id=1 ");
  EXPECT_EQ(window_->LinkText(), Gbk(u8"  https://wenku.example/文档?id=1 "));
}

TEST_F(MainWindowTest, TheDownloadButtonShowsABusyDownloadAndComesBack) {
  window_->SetDownloadState(MainWindow::DownloadState::kRunning);
  EXPECT_FALSE(probe_->Controls()[MainWindow::k按钮2].enabled);
  EXPECT_TRUE(probe_->Controls()[MainWindow::k按钮2].text == u"下载中…");
  EXPECT_TRUE(probe_->Controls()[MainWindow::k按钮1].enabled);
  window_->SetDownloadState(MainWindow::DownloadState::kReady);
  EXPECT_TRUE(probe_->Controls()[MainWindow::k按钮2].enabled);
  EXPECT_TRUE(probe_->Controls()[MainWindow::k按钮2].text == u"下载");
}

TEST_F(MainWindowTest, OpenWebVersionHandsTheServiceAddressToTheBrowser) {
  testing::ResetOpenLog();
  probe_->Type(MainWindow::k编辑框1, u"whatever the box holds");
  probe_->Click(MainWindow::k按钮1);
  const std::vector<std::string> opened = testing::WaitForOpenedAddresses(1);
  ASSERT_EQ(opened.size(), 1u);
  // Wine's shell writes the address in canonical form, with a slash for the empty path.
  const std::string site(ProductConfiguration().serviceBaseUrl.View());
  EXPECT_TRUE(opened[0] == site || opened[0] == site + "/") << opened[0];
  EXPECT_TRUE(window_->IsOpen());
  EXPECT_TRUE(probe_->Controls()[MainWindow::k按钮2].enabled);
}

TEST_F(MainWindowTest, AccessesDoNothingOnceTheWindowIsClosed) {
  probe_->Close();
  EXPECT_FALSE(window_->IsOpen());
  window_->SetDownloadState(MainWindow::DownloadState::kRunning);
  EXPECT_EQ(window_->LinkText(), Text());
  EXPECT_EQ(WindowProbe::Find(kTitle), nullptr);
}

// At every text size from 9 to 24 points each control's texts fit it, measured in its own font: a
// button's inside its 3-D edge, a label's whole, and an edit box's line within its border. The
// window grows with them and never below its layout.
TEST(MainWindowTextSizeTest, EveryTextFitsAtEveryTextSize) {
  struct Texts {
    int control;
    std::vector<std::u16string> texts;
    int edge;        // on every side
    bool lineOnly;   // an edit box scrolls its text sideways: only a line's height must fit
  };
  const Texts controls[] = {
      {MainWindow::k按钮2, {u"下载", u"下载中…"}, 2, false},
      {MainWindow::k按钮1, {u"打开网页版"}, 2, false},
      {MainWindow::k标签1, {u"链接地址"}, 0, false},
      {MainWindow::k编辑框1, {u"https://wenku.baidu.com/view/abc123.html", u"链接地址"}, 0, true},
  };
  const Rect given[] = {{55, 80, 80, 32}, {264, 80, 80, 32}, {16, 30, 80, 24}, {104, 32, 264, 20}};
  int smallestLabelText = 0;  // the label's text width at 9 points
  for (const int points : {9, 10, 11, 12, 14, 16, 18, 20, 22, 24}) {
    SCOPED_TRACE(points);
    testing::SetTextSize(points);
    MainWindow window(ProductConfiguration());
    ProcessEvents();
    const std::unique_ptr<WindowProbe> probe = WindowProbe::Find(kTitle);
    ASSERT_NE(probe, nullptr);
    const std::vector<ControlInfo> shown = probe->Controls();
    ASSERT_EQ(shown.size(), 4u);
    for (const Texts& c : controls) {
      SCOPED_TRACE(c.control);
      EXPECT_GE(shown[c.control].rect.width, given[c.control].width);
      EXPECT_GE(shown[c.control].rect.height, given[c.control].height);
      for (const std::u16string& text : c.texts) {
        const WindowProbe::TextRoom room = probe->Measure(c.control, text);
        if (!c.lineOnly) {
          EXPECT_LE(room.textWidth + 2 * c.edge, room.clientWidth) << "text width " << room.textWidth;
        }
        EXPECT_LE(room.textHeight + 2 * c.edge, room.clientHeight) << "text height " << room.textHeight;
      }
    }
    // The text size took: the label's text grows with it.
    const int labelText = probe->Measure(MainWindow::k标签1, u"链接地址").textWidth;
    if (points == 9) smallestLabelText = labelText;
    if (points >= 18) {
      EXPECT_GE(labelText, smallestLabelText * 3 / 2);
    }
    // The controls keep their order on the window: the label left of the box, the buttons below.
    EXPECT_LT(shown[MainWindow::k标签1].rect.left + shown[MainWindow::k标签1].rect.width,
              shown[MainWindow::k编辑框1].rect.left + 1);
    EXPECT_LE(shown[MainWindow::k编辑框1].rect.top + shown[MainWindow::k编辑框1].rect.height,
              shown[MainWindow::k按钮2].rect.top);
    EXPECT_LE(shown[MainWindow::k按钮2].rect.left + shown[MainWindow::k按钮2].rect.width,
              shown[MainWindow::k按钮1].rect.left);
    probe->Close();
  }
  testing::SetTextSize(0);
}

}  // namespace
}  // namespace brisel
