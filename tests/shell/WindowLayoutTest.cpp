// Every window built so far is legible at its default size: each visible control lies
// inside its container (so inside the window), no two visible controls of one container
// overlap, no control of a tab page lies under the tab strip, and no button, check box or
// one-line label has its text cut.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>

#include "foundation/fEZPrint.h"
#include "foundation/frmReport.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TabPages.h"
#include "assets/dlgMass.h"
#include "assets/frmAssets.h"
#include "resultgrid/frmListRS.h"
#include "shell/EditorFixture.h"
#include "shell/dlgFind.h"
#include "shell/dlgGUID.h"
#include "shell/dlgLang.h"
#include "shell/dlgOptions.h"
#include "shell/dlgSearch.h"
#include "shell/dlgTime.h"
#include "shell/frmEmail.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"

namespace {

using layoutcheck::Joined;
using layoutcheck::Problems;

class WindowLayout : public EditorTest {
 protected:
  void SetUp() override { StandardProgram(); }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != frmEditor::Existing() && w->isVisible()) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace

TEST_F(WindowLayout, TheStartWindowAndTheMainWindowPagesAreLegibleAtTheirDefaultSize) {
  frmAbout::ShowAtStart();
  frmAbout* about = frmAbout::Existing();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(Problems(about).empty()) << "frmAbout:" << Joined(Problems(about));
  about->cmdRW->click();

  frmEditor* e = frmEditor::Existing();
  ASSERT_NE(e, nullptr);
  // Every page as the tab change shows it; the tree page with its attribute and search
  // frames as an opened file shows them.
  for (int page = 0; page < e->SSTab1->Count(); ++page) {
    e->SSTab1->SetTab(page);
    if (page == 1) e->fraAttribs->show();
    const auto problems = Problems(e);
    EXPECT_TRUE(problems.empty()) << "frmEditor page " << page << ":" << Joined(problems);
  }
  // The second text window below the first.
  e->SSTab1->SetTab(0);
  e->mnu2bin_Click();
  EXPECT_TRUE(Problems(e).empty()) << "frmEditor with the second window:" << Joined(Problems(e));
  e->mnu2bin_Click();
}

TEST_F(WindowLayout, TheSmallWindowsAreLegibleAtTheirDefaultSize) {
  frmEditor& e = StartEditor();  // loads the language the captions come from
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
  };
  const Case cases[] = {
      {"dlgOptions", [] { return ui::LoadWindow<dlgOptions>(); }},
      {"dlgLang", [] { return ui::LoadWindow<dlgLang>(); }},
      {"dlgTime", [] { return ui::LoadWindow<dlgTime>(); }},
      {"dlgGUID", [] { return ui::LoadWindow<dlgGUID>(); }},
      {"frmEmail", [] { return ui::LoadWindow<frmEmail>(); }},
      {"dlgFind", [] { return new dlgFind(); }},
      {"dlgSearch", [&e] { return new dlgSearch(e.RichTextBox1); }},
      {"frmReport", [] { return frmReport::Instance(); }},
      {"fEZPrint", [] { return fEZPrint::Instance(); }},
      {"frmListRS", [] { return frmListRS::Instance(); }},
      {"frmAssets",
       [&] {
         // Opened as the user opens it, on the simulator's asset folder.
         std::filesystem::create_directories(Sim() / "Assets");
         if (QAction* entry = e.Entry("mnuAE")) entry->trigger();
         return static_cast<QWidget*>(ui::OpenWindow<frmAssets>());
       }},
      {"dlgMass", [] { return new dlgMass(); }},
  };
  for (const Case& c : cases) {
    QWidget* w = c.open();
    ASSERT_NE(w, nullptr) << c.name;
    w->setAttribute(Qt::WA_DeleteOnClose);
    const auto problems = Problems(w);
    EXPECT_TRUE(problems.empty()) << c.name << ":" << Joined(problems);
    CloseForGood(w);
  }
}
