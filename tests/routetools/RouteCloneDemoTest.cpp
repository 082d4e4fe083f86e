// The demo folder's route for the details, delete and clone commands works in the window.
#include <QLineEdit>

#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "routetools/RouteClone.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/frmRouteDetails.h"

namespace fs = std::filesystem;

namespace {

using RouteCloneDemo = RouteWindowTest;

TEST_F(RouteCloneDemo, DemoRouteShowsItsDetailsAndClonesWithoutItsPropertiesLessScenario) {
  // The call's result is the number of routes written. The test stops here if it is not 1, because
  // every step below works on row 0 of the list.
  ASSERT_EQ(demo::WriteRouteCloneCases(folders_.SimulatorNative()), 1u);
  frmDelRoute* w = Open();
  ASSERT_EQ(w->Logic().RouteRowCount(), 1);
  Click(w, 0);
  EXPECT_EQ(w->Controls().List3->Rows(), 2);  // the folder without properties is not listed
  w->Controls().Command[11]->click();
  frmRouteDetails* d = ui::OpenWindow<frmRouteDetails>();
  ASSERT_NE(d, nullptr);
  // The file declares UTF-8: its Spanish name is shown as a person reads it.
  EXPECT_EQ(d->Text1[4]->text(), QString::fromUtf8("L\xc3\xadnea de copias"));
  EXPECT_EQ(d->Text2[2]->text().toStdString(), "RouteTemplates\\DemoTemplate\\RouteTemplate.xml");
  EXPECT_EQ(d->Text2[14]->text().toStdString(), "Environment\\Sky\\WinterSky.xml");
  EXPECT_EQ(d->Text2[17]->text().toStdString(), "Environment\\Weather\\DemoWeather.xml");
  EXPECT_EQ(d->Text2[20]->text().toStdString(), "Environment\\Terrain\\DemoTerrain.xml");
  // The coordinates are compared as text with all their digits, so a display rounded to 51.5074
  // would fail here.
  EXPECT_EQ(d->Text3[0]->text().toStdString(), "51.507400000000004");
  EXPECT_EQ(d->Text3[1]->text().toStdString(), "-0.1278");
  CloseForGood(d);

  const fs::path routes = folders_.SimulatorNative() / "Content" / "Routes";
  {
    ui::Script script;
    // The answers are queued before the click, in the order the command asks for them: the new
    // name, Yes to the question, OK to the closing message.
    script.Input("Cloned Demo Line").Answer(ui::vbYes, "normal Routes folder").Answer(ui::vbOK, "Duplicated");
    w->Controls().Command[9]->click();
  }
  int clones = 0;
  // The clone's folder name is not known here, so every route folder is walked and the clone is
  // recognised by the new name in its properties.
  for (const auto& route : fs::directory_iterator(routes)) {
    int scenarios = 0, withProperties = 0;
    // The iterator throws if a route has no Scenarios folder, so such a route fails the test as
    // well.
    for (const auto& s : fs::directory_iterator(route.path() / "Scenarios")) {
      ++scenarios;
      if (fs::exists(s.path() / "ScenarioProperties.xml")) ++withProperties;
    }
    if (TempFolders::ReadFile(route.path() / "RouteProperties.xml").find("Cloned Demo Line") != std::string::npos) {
      ++clones;
      // Both counts must be 2: the two scenarios with properties came along, and the third folder
      // was not copied, not even empty.
      EXPECT_EQ(withProperties, 2);
      EXPECT_EQ(scenarios, 2);
    } else {
      EXPECT_EQ(scenarios, 3);  // the source keeps all three
    }
  }
  // Without this count the loop would also pass when no clone was made, since only the source's
  // branch would run.
  EXPECT_EQ(clones, 1);
}

TEST(RouteCloneCopy, APathThatCouldRunSomethingElseIsRefusedBeforeAnythingIsWritten) {
  TempFolders folders;
  std::string problem;
  // Inside a quoted command argument the quote would end the path and the & would begin a second
  // command. The message must name the refused path, and neither the batch file nor the target
  // folder may exist afterwards.
  EXPECT_FALSE(routeclone::RunCloneCopy(folders.Internal("a\" & b"), folders.Internal("t"), problem));
  EXPECT_NE(problem.find("a\" & b"), std::string::npos);
  EXPECT_FALSE(fs::exists(folders.ProgramNative() / "TempFiles" / "Clone" / "do_clone.bat"));
  EXPECT_FALSE(fs::exists(folders.Root() / "t"));
}

TEST(RouteCloneCopy, APathWithPercentSignsIsCopiedAsItIsNamed) {
  TempFolders folders;
  // In a batch file %PATH% would be replaced by the variable's value. The source has such a pair
  // and the target a single percent sign, and both must reach the disk unchanged.
  TempFolders::WriteFile(folders.Root() / "a%PATH%b" / "Sub" / "x.bin", "x");
  std::string problem;
  EXPECT_TRUE(routeclone::RunCloneCopy(folders.Internal("a%PATH%b"), folders.Internal("t 100%"), problem)) << problem;
  EXPECT_EQ(TempFolders::ReadFile(folders.Root() / "t 100%" / "Sub" / "x.bin"), "x");
}

TEST(RouteCloneCopy, ACopyThatFailsIsReported) {
  TempFolders folders;
  std::string problem;
  // The source folder is never created, so the path passes as a name and the copy itself is what
  // fails.
  EXPECT_FALSE(routeclone::RunCloneCopy(folders.Internal("missing"), folders.Internal("t"), problem));
  EXPECT_NE(problem.find("did not complete"), std::string::npos);
}

// On a worker the copy lets no events run and ends at the caller's stop, saying that it
// did not complete; without a stop it copies everything.
TEST(RouteCloneCopy, AStoppedCopyEndsUnfinishedAndSaysSo) {
  TempFolders folders;
  TempFolders::WriteFile(folders.Root() / "s" / "Sub" / "x.bin", "x");
  struct Case {
    bool stop, copied;
  };
  // Each case copies to its own target, so the file left by the unstopped run cannot be taken for
  // a result of the stopped one.
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    const std::string target = c.stop ? "stopped" : "whole";
    std::string problem;
    int asked = 0;
    // The callback counts its calls, which shows that the copy really asks it, also when the
    // answer is to go on. It holds references to this iteration's variables and must not outlive
    // them.
    const foldercopy::How how{.letEventsRun = false, .stopped = [&] {
                                ++asked;
                                return c.stop;
                              }};
    EXPECT_EQ(routeclone::RunCloneCopy(folders.Internal("s"), folders.Internal(target), problem, how), c.copied)
        << target;
    EXPECT_GT(asked, 0) << target;
    EXPECT_EQ(fs::exists(folders.Root() / target / "Sub" / "x.bin"), c.copied) << target;
    // The message must be there exactly when the file was not copied: both sides are false for
    // "whole" and true for "stopped".
    EXPECT_EQ(problem.find("did not complete") != std::string::npos, !c.copied) << problem;
  }
}

}  // namespace
