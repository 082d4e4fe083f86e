// The main window's layout pass, in twips.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>

#include "platform/TabPages.h"
#include "shell/EditorFixture.h"

TEST_F(EditorTest, TheLayoutFollowsTheWindowSize) {
  StandardProgram();
  frmEditor& e = StartEditor();
  e.resize(1000, 700);  // 15000 by 10500 twips
  const auto tab = e.Twips(e.SSTab1);
  EXPECT_EQ(tab.left, 120);
  EXPECT_EQ(tab.top, 250);
  EXPECT_EQ(tab.width, 15000 - 400);
  EXPECT_EQ(tab.height, 10500 - 1400);
  const auto frame = e.Twips(e.Frame1);
  EXPECT_EQ(frame.left, 480);
  EXPECT_EQ(frame.top, 750);
  EXPECT_EQ(frame.width, tab.width - 800);
  EXPECT_EQ(frame.height, tab.height - 1500);
  EXPECT_EQ(e.Twips(e.Frame2).width, frame.width);
  const auto box = e.Twips(e.RichTextBox1);
  EXPECT_EQ(box.left, 740);
  EXPECT_EQ(box.top, 1350);
  EXPECT_EQ(box.width, frame.width - 1200);
  EXPECT_EQ(box.height, frame.height - 2000);
  // The caption column is as wide as its captions need (at least its design 855).
  const double caption = e.Twips(e.Label1).width;
  EXPECT_GE(caption, 855);
  EXPECT_EQ(e.Twips(e.Text1).left, 740 + caption + 50);
  EXPECT_EQ(e.Twips(e.Text1).width, box.width - (caption + 150) - (1455 + 150 + 1455 + 150));
  EXPECT_EQ(e.Twips(e.Command1).left, e.Twips(e.Text1).left + e.Twips(e.Text1).width + 150);
  EXPECT_EQ(e.Twips(e.Command5).left, e.Twips(e.Command1).left + 1455 + 50);
  EXPECT_EQ(e.Twips(e.Command6).top, e.Twips(e.Text3).top);  // also while Text3 is hidden
  EXPECT_EQ(e.Twips(e.Command7).left, e.Twips(e.Command5).left);
  const auto tree = e.Twips(e.trevwContents);
  EXPECT_EQ(tree.left, 580);
  EXPECT_EQ(tree.top, 750 + 375 + 30);
  EXPECT_FLOAT_EQ(tree.width, static_cast<float>(frame.width * 0.7));
  EXPECT_EQ(tree.height, frame.height - 2500);
  const auto attribs = e.Twips(e.fraAttribs);
  EXPECT_FLOAT_EQ(attribs.height, static_cast<float>(tree.height * 0.6));
  EXPECT_EQ(e.Twips(e.lstAttributes).width, attribs.width - 1000);
  EXPECT_EQ(e.Twips(e.txtAttributeValue).width, attribs.width - 250);
  EXPECT_EQ(e.Twips(e.Text2).width, e.Twips(e.Frame3).width - 250);
  EXPECT_EQ(e.Twips(e.txtCharacters).width, e.Twips(e.fraChars).width - 1000);
  // The route list page keeps its design size where the tab control has room for it; a
  // lower one gets the frame and the grid shortened to fit (the design's own tab control
  // is lower than the frame), and the pixels follow the twips.
  EXPECT_EQ(e.Twips(e.Frame5).width, 14295);
  EXPECT_EQ(e.Twips(e.Frame5).height, tab.height - 600 - 60);
  EXPECT_EQ(e.Twips(e.VSFG1).left, 480);
  EXPECT_EQ(e.Twips(e.VSFG1).height, e.Twips(e.Frame5).height - 840 - 120);
  e.resize(1000, 900);  // room for the design size
  EXPECT_EQ(e.Twips(e.Frame5).height, 9735);
  EXPECT_EQ(e.Twips(e.VSFG1).height, 8775);
  e.resize(1000, 700);
  EXPECT_EQ(e.RichTextBox1->geometry(), QRect(740 / 15, 1350 / 15, qRound(box.width / 15), qRound(box.height / 15)));
}

TEST_F(EditorTest, AWindowTooSmallForTheBoxesEndsTheLayoutSilently) {
  StandardProgram();
  frmEditor& e = StartEditor();
  e.resize(1000, 700);
  const auto before = e.Twips(e.RichTextBox1);
  const auto tab = e.Twips(e.SSTab1);
  e.resize(900, 93);  // 1395 twips high: the tab control's height would be negative
  EXPECT_EQ(e.Twips(e.SSTab1).width, 13500 - 400);  // the rules before it ran
  EXPECT_EQ(e.Twips(e.SSTab1).height, tab.height);  // the pass stopped here
  EXPECT_EQ(e.Twips(e.Frame1).height, before.height + 2000);
  EXPECT_EQ(e.Twips(e.RichTextBox1), before);
  e.resize(1000, 700);
  EXPECT_EQ(e.Twips(e.RichTextBox1), before);
}

// What the user sees of the layout: on the editor page every shown control lies inside
// its frame, no two overlap, and the text box takes what the window gains.
TEST_F(EditorTest, TheEditorPageKeepsItsControlsInsideTheFrameAndGrowsTheTextBox) {
  StandardProgram();
  frmEditor& e = StartEditor();
  QSize before;
  for (const QSize window : {QSize(800, 600), QSize(1000, 700), QSize(1400, 1000)}) {
    SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
    e.resize(window);
    const QRect frame(QPoint(0, 0), e.Frame1->size());
    std::vector<QWidget*> shown;
    for (QWidget* c : e.Frame1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!c->isHidden()) shown.push_back(c);
    ASSERT_GE(shown.size(), 5u);
    for (QWidget* c : shown) EXPECT_TRUE(frame.contains(c->geometry())) << c->objectName().toStdString();
    for (size_t a = 0; a < shown.size(); ++a)
      for (size_t b = a + 1; b < shown.size(); ++b)
        EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
            << shown[a]->objectName().toStdString() << " overlaps " << shown[b]->objectName().toStdString();
    const QSize box = e.RichTextBox1->size();
    if (before.isValid()) {
      EXPECT_GT(box.width(), before.width());
      EXPECT_GT(box.height(), before.height());
    }
    before = box;
  }
}
