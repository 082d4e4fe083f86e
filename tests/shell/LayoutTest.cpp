// The main window's layout as a user sees it: every control inside the window and its
// frame, none over another, no caption cut, and the boxes taking what the window gains.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeView>

#include "platform/Dialogs.h"
#include "platform/widgets/TabPages.h"
#include "shell/EditorFixture.h"
#include "support/LayoutCheck.h"

namespace {

// The smallest window every page is laid out for, and a large one. (The editor page
// holds down to 800 by 600; below about 980 by 560 the tree page's search buttons and
// the route page's buttons no longer fit their frames.)
const QSize kSmallest(1000, 600);
const QSize kLarge(1920, 1200);

// The problems of each page and of the editor page with the second text window open, at
// the window's present size.
std::vector<std::string> PageProblems(frmEditor& e) {
  std::vector<std::string> all;
  auto add = [&](const std::string& what) {
    for (const std::string& p : layoutcheck::Problems(&e)) all.push_back(what + ": " + p);
  };
  for (int page = 0; page < e.SSTab1->Count(); ++page) {
    e.SSTab1->SetTab(page);
    if (page == 1) e.fraAttribs->show();  // as an opened file shows it
    add("page " + std::to_string(page));
  }
  e.SSTab1->SetTab(0);
  e.mnu2bin_Click();
  add("second window");
  e.mnu2bin_Click();
  return all;
}

}  // namespace

TEST_F(EditorTest, EveryPageIsLegibleAtTheSmallestAndALargeSizeAndGrowsWithTheWindow) {
  StandardProgram();
  frmEditor& e = StartEditor();
  // The controls that take what the window gains: in width, in height, or both.
  struct Grows {
    QWidget* control;
    bool wider, taller;
  };
  const Grows growing[] = {{e.RichTextBox1, true, true}, {e.trevwContents, true, true},
                           {e.fraAttribs, true, true},   {e.Text1, true, false},
                           {e.txtCharacters, true, false}, {e.VSFG1, false, true}};
  std::vector<QSize> smallest;
  for (const QSize window : {kSmallest, QSize(1400, 1000), kLarge}) {
    SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
    e.resize(window);
    ASSERT_EQ(e.size(), window);
    const auto problems = PageProblems(e);
    EXPECT_TRUE(problems.empty()) << layoutcheck::Joined(problems);
    for (size_t i = 0; i < std::size(growing); ++i) {
      const QSize now = growing[i].control->size();
      if (window == kSmallest) {
        smallest.push_back(now);
        continue;
      }
      const std::string name = growing[i].control->objectName().toStdString();
      EXPECT_GE(now.width(), smallest[i].width()) << name;
      EXPECT_GE(now.height(), smallest[i].height()) << name;
      if (window != kLarge) continue;
      if (growing[i].wider) { EXPECT_GT(now.width(), smallest[i].width()) << name; }
      if (growing[i].taller) { EXPECT_GT(now.height(), smallest[i].height()) << name; }
    }
  }
  // The second box shares the editor page's height with the first, both growing.
  e.mnu2bin_Click();
  const QSize large = e.RTB2->size();
  e.resize(kSmallest);
  EXPECT_LT(e.RTB2->width(), large.width());
  EXPECT_LT(e.RTB2->height(), large.height());
  EXPECT_TRUE(layoutcheck::Problems(&e).empty());
  e.mnu2bin_Click();
  // The editor page, the one a user sees most, holds in a smaller window still.
  e.resize(800, 600);
  EXPECT_TRUE(layoutcheck::Problems(&e).empty()) << layoutcheck::Joined(layoutcheck::Problems(&e));
}

// A window too small for the boxes: the layout pass ends without a word, the controls
// keep the places they had, and they are laid out as before once the window is larger.
TEST_F(EditorTest, AWindowTooSmallForTheBoxesEndsTheLayoutSilently) {
  StandardProgram();
  frmEditor& e = StartEditor();
  e.resize(1000, 700);
  const auto before = e.Twips(e.RichTextBox1);
  const QRect shown = e.RichTextBox1->geometry();
  {
    ui::Script script;  // a message box would fail the script
    e.resize(900, 93);  // the tab control's height would be negative
    EXPECT_TRUE(script.Shown().empty());
  }
  EXPECT_EQ(e.Twips(e.RichTextBox1), before);
  EXPECT_EQ(e.RichTextBox1->geometry(), shown);
  e.resize(1000, 700);
  EXPECT_EQ(e.Twips(e.RichTextBox1), before);
  EXPECT_TRUE(layoutcheck::Problems(&e).empty());
}
