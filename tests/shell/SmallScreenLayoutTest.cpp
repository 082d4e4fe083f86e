// Windows a user meets on a laptop screen: each window below is legible at its designed
// size and at the size it gets on a 1366x768 screen with a window manager's frame (every
// control inside the window, none overlapping another, no caption cut).
#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <QSize>
#include <functional>
#include <string>

#include "archives/frmAPConsists.h"
#include "archives/frmNewAP.h"
#include "assets/dlgBogie.h"
#include "assets/dlgFreightAudio.h"
#include "physics/PhysicsDemo.h"
#include "physics/frmPhysics.h"
#include "platform/Dialogs.h"
#include "platform/ScreenFit.h"
#include "platform/SingleWindow.h"
#include "routes/frmMarkers.h"
#include "routetools/frmMix.h"
#include "scenarios/frmFindLoco.h"
#include "scenarios/frmIndex.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/LaptopScreen.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "textures/frmGFX2.h"
#include "textures/frmThumbnail.h"
#include "utilities/dlgIncremental.h"

namespace {

using layoutcheck::Joined;
using layoutcheck::Problems;

// Fixture with a running main window and an empty route folder, so that a tool window can be
// loaded as it would be from the program.
class SmallScreenLayout : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    // The main window can then be closed without its exit question, which no script here would
    // answer.
    DontAskOnExit = true;
    // These folders must exist before a window is loaded: the frmMix row below passes
    // Content/Routes as its request.
    std::filesystem::create_directories(Sim() / "Assets");
    std::filesystem::create_directories(Sim() / "Content" / "Routes");
    StartEditor();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its CloseForGood, so a tool window may still be open
    // here. The main window is spared.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != frmEditor::Existing() && w->isVisible()) w->close();
    // Deferred deletions wait for an event loop, and none is running here, so they are delivered
    // by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};


// Each row loads one window with just the messages it shows while loading. The same checks then
// run twice, first on the untouched window and then after it is fitted to the laptop.
TEST_F(SmallScreenLayout, TheToolWindowsAreLegibleAtTheirSizeAndOnALaptopScreen) {
  // The physics row opens a vehicle of this demo stock, so the files are written before its path
  // is used.
  demo::WritePhysicsStock(Sim());
  // Internal gives the folder in the program's own path form, whose separator is the backslash, so
  // the file name is joined with one too.
  const std::string diesel = Internal(Sim() / "Assets" / "Veldane" / "PhysicsDemo") + "\\" + demo::PhysicsStock::diesel;
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
  };
  const Case cases[] = {
      {"frmMarkers mode 1",
       [] {
         // The script must stand before LoadWindow, because the message comes up during loading.
         // It ends with the lambda, so the layout checks run without it.
         ui::Script script;
         script.Answer(ui::vbOK, "First select the folder in which your converted Marker");
         return ui::LoadWindow<frmMarkers>(frmMarkers::Request{.markerMode = 1});
       }},
      {"frmMarkers mode 3",
       [] {
         // Mode 3 asks for a different folder than mode 1, hence its own expected message.
         ui::Script script;
         script.Answer(ui::vbOK, "First select the folder in your Assets folder");
         return ui::LoadWindow<frmMarkers>(frmMarkers::Request{.markerMode = 3});
       }},
      {"frmNewAP",
       [] {
         ui::Script script;
         // An empty name stands for a cancelled file choice.
         script.File("");  // no archive chosen yet
         return ui::LoadWindow<frmNewAP>();
       }},
      {"frmGFX2", [] { return ui::LoadWindow<frmGFX2>(); }},
      {"frmThumbnail",
       [] {
         ui::Script script;
         script.Answer(ui::vbOK, "Preload Folder");
         return ui::LoadWindow<frmThumbnail>();
       }},
      {"frmMix", [&] { return ui::LoadWindow<frmMix>(frmMix::Request{Internal(Sim() / "Content" / "Routes")}); }},
      {"frmPhysics",
       [&] {
         ui::Script script;  // the demo diesel opens with nothing to say
         return ui::LoadWindow<frmPhysics>(frmPhysics::Request{"PD66", diesel, demo::PhysicsDieselXml(),
                                                               Internal(Program() / "TempFiles" / "PD66."), false});
       }},
      {"frmAPConsists",
       [] {
         ui::Script script;
         script.Answer(ui::vbOK, "Before using you must have created a route index");
         return ui::LoadWindow<frmAPConsists>();
       }},
      {"frmIndex",
       [] {
         ui::Script script;
         script.Answer(ui::vbOK, "You do not appear to have generated an Index.csv file.");
         return ui::LoadWindow<frmIndex>();
       }},
      {"frmFindLoco", [] { return ui::LoadWindow<frmFindLoco>(frmFindLoco::Request{}); }},
      {"dlgBogie", [] { return ui::LoadWindow<dlgBogie>(); }},
      {"dlgFreightAudio", [] { return ui::LoadWindow<dlgFreightAudio>(); }},
      {"dlgIncremental", [] { return ui::LoadWindow<dlgIncremental>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* w = c.open();
    ASSERT_NE(w, nullptr);
    // Comparing the joined text with an empty string makes a failure print every problem found,
    // not just their number.
    EXPECT_EQ(Joined(Problems(w)), "") << "designed size " << w->width() << "x" << w->height();
    // Fitting changes the window's size, so the designed size has to be checked before this.
    laptop::Fit(w);
    EXPECT_EQ(Joined(Problems(w)), "") << "on the laptop " << w->width() << "x" << w->height();
    // A window can be legible and still be larger than the screen, so its size is checked on its
    // own.
    EXPECT_LE(w->width(), laptop::Room().width());
    EXPECT_LE(w->height(), laptop::Room().height());
    // frmMarkers is loaded twice in a row with different modes, so the first window must be gone
    // before the second is asked for.
    CloseForGood(w);
  }
}

// The finder's route and scenario lists show each entry's folder under the "Folder"
// heading, a long name cut short before it rather than running into it, at the designed
// size and on the laptop.
TEST_F(SmallScreenLayout, TheFindersListsShowEachFolderUnderItsHeading) {
  frmFindLoco* w = ui::LoadWindow<frmFindLoco>(frmFindLoco::Request{});
  ASSERT_NE(w, nullptr);
  // A short name, one too long for its column, and one with & and < >, which Qt can take for
  // shortcut marks or markup.
  const char* const names[] = {"Valley", "The Island Line from Ryde Pier Head to Shanklin by the sea, with its branches",
                               "Smith & Sons: Harbour & Quarry <winter>"};
  int n = 0;
  for (const char* name : names) {
    // The counter fills the last digit, so the folders end in 1, 2 and 3 and have the full 36
    // characters of a GUID.
    const QString folder = QString("00000000-0000-0000-0000-00000000000%1").arg(++n);
    // The tab parts the name from the folder column.
    w->List1->addItem(QString(name) + "\t" + folder);
    // This list gets only the first eight characters of the folder, 00000000 for all three
    // entries.
    w->List3->addItem(QString(name) + " - Morning run\t" + folder.left(8));
  }
  // The designed size comes first, since the fitting is not undone.
  for (const bool onLaptop : {false, true}) {
    SCOPED_TRACE(onLaptop ? "on the laptop" : "designed size");
    if (onLaptop) laptop::Fit(w);
    w->show();
    // Pending layout and paint events are handled first, so the columns are measured as they
    // appear on screen.
    QApplication::processEvents();
    EXPECT_EQ(layoutcheck::ColumnProblems(w->List1, w->Label2), "");
    EXPECT_EQ(layoutcheck::ColumnProblems(w->List3, w->Label4), "");
  }
  CloseForGood(w);
}

}  // namespace
