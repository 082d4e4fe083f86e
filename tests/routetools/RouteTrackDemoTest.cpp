// The demo routes from Tools > "Check Routes or Scenarios": raising the track, the
// terrain texture clearer, the description page, both template cases and the
// properties check, as a newcomer would try them.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "foundation/Converter.h"
#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "routetools/frmMix.h"
#include "routetools/WhenOpen.h"
#include "routetools/frmBrowse.h"
#include "routetools/frmDelRoute.h"
#include "routetools/frmDesc.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Drives the route window through its real buttons and menus against generated demo routes, then
// checks the files left on disk. Each test opens the window from the Tools menu, selects a route
// by name, queues the answers for the message boxes, and only then clicks, because the boxes and
// dialogs come up during the click. Results in binary files are converted back to XML before they
// are searched, and the .bak copies are checked beside them.
class RouteTrackDemo : public EditorTest {
 protected:
  // The window is reached through a shared instance, so one left open would still be loaded in the
  // next test.
  void TearDown() override {
    if (frmDelRoute::IsLoaded()) CloseForGood(frmDelRoute::Instance());
  }
  frmDelRoute* OpenFromTools() {
    StandardProgram();
    fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    demo::WriteRouteVariety(Sim());
    StartEditor();
    {
      // The demo routes include one that raises a format message while the window loads. The inner
      // scope ends this script before a test sets up its own.
      ui::Script script;
      script.Answer(ui::vbOK, "There is a format error in");
      frmEditor::Get().Entry("mnuDelRoute")->trigger();
    }
    return frmDelRoute::Instance();
  }
  // Selects the route row of that name; its folder.
  static fs::path Select(frmDelRoute* w, const std::string& name, const fs::path& sim) {
    for (int i = 0; i < w->Logic().RouteRowCount(); ++i) {
      // A row is the route's name, a tab and its folder; the name is compared whole, and the part
      // after the tab builds the path.
      const std::string row = w->Logic().RouteRow(i);
      if (row.substr(0, row.find('\t')) != name) continue;
      w->Controls().List1->setCurrentRow(i);
      QApplication::processEvents();
      return sim / "Content" / "Routes" / row.substr(row.find('\t') + 1);
    }
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty path.
    ADD_FAILURE() << "no route " << name;
    return {};
  }
  // Each call overwrites the same readback.xml, which is why the text is returned and not the
  // path.
  std::string ReadBack(const fs::path& native) {
    const fs::path out = Program() / "readback.xml";
    EXPECT_TRUE(converter::ToXml(Internal(native), Internal(out)));
    return TempFolders::ReadFile(out);
  }
};

TEST_F(RouteTrackDemo, TrackTerrainAndDescriptionOnTheDemoRoute) {
  frmDelRoute* w = OpenFromTools();
  const fs::path route = Select(w, "Scenario Classes Line", Sim());
  {
    ui::Script script;
    // The first input raises the track by 0.5; the Yes then includes the objects, raised by their
    // own 0.1. The two checks below look at _height for the track and Height for the objects.
    script.Answer(ui::vbOK).Input("0.5").Answer(ui::vbYes).Input("0.1");
    w->Controls().Command[7]->click();
  }
  const std::string tracks = ReadBack(route / "Networks" / "Tracks.bin");
  EXPECT_NE(tracks.find(">26</_height>"), std::string::npos) << tracks;
  EXPECT_NE(tracks.find(">0.3</Height>"), std::string::npos);
  EXPECT_TRUE(fs::exists(route / "Networks" / "Tracks.bin.bak"));

  {
    ui::Script script;
    script.Answer(ui::vbYes, "remove terrain textures").Answer(ui::vbOK, "All selected files have been modified.");
    // The handler has to be in place before the trigger below, as it works the dialog while that
    // call is running.
    WhenOpen<frmMix>([](frmMix* m) {
      EXPECT_EQ(m->File1->count(), 2);
      m->Command1->click();
      m->Command2->click();
      m->Command3->click();
    });
    w->Controls().mnuTex->trigger();
  }
  EXPECT_TRUE(fs::exists(route / "MixMap" / "+000000+000000.bin.bak"));
  EXPECT_EQ(ReadBack(route / "MixMap" / "+000001+000000.bin").find("FFEEDDCC"), std::string::npos);

  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your Description file has been saved");
    WhenOpen<frmDesc>([](frmDesc* d) {
      d->Text1->setText("Scenario Classes Line");
      d->Command1->click();
    });
    // click() also works on a hidden button, so visibility needs its own check.
    ASSERT_TRUE(w->Controls().Command[24]->isVisible());
    w->Controls().Command[24]->click();
  }
  const std::string page = TempFolders::ReadFile(route / "RouteInformation" / "En" / "Description.html");
  EXPECT_NE(page.find("<h1>Scenario Classes Line</h1>"), std::string::npos);
}

TEST_F(RouteTrackDemo, TemplatesAndPropertiesOfTheDemoRoutes) {
  frmDelRoute* w = OpenFromTools();
  const fs::path templates = Sim() / "Assets" / "Kuju" / "RailSimulator" / "RouteTemplates";
  // The two routes lead to different questions about their templates, yet after a Yes both take
  // the same path: the dialog's choice is written and the old template is kept as a backup.
  struct Case {
    const char* route;
    const char* question;
    const char* folder;
  } cases[] = {{"Smith & Sons Branch", "Do you wish to add it?", "NoFilterTemplate"},
               {"Unfinished Spur", "No location or filtering data is included.", "EmptyFilterTemplate"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    Select(w, c.route, Sim());
    ui::Script script;
    script.Answer(ui::vbYes, c.question).Answer(ui::vbOK, "Your Route Template has been updated.");
    WhenOpen<frmBrowse>([](frmBrowse* d) {
      // This first box is what turns Countryside to eTrue in the template read back below.
      d->Check1[0]->setChecked(true);
      d->OKButton->click();
    });
    w->Controls().Command[25]->click();
    const std::string xml = ReadBack(templates / c.folder / "RouteTemplate.bin");
    EXPECT_NE(xml.find("<Countryside d:type=\"cDeltaString\">eTrue</Countryside>"), std::string::npos) << xml;
    EXPECT_TRUE(fs::exists(templates / c.folder / "RouteTemplate.bin.bak"));
  }

  Select(w, "Smith & Sons Branch", Sim());
  FlexGrid* grid = w->Controls().List3;
  ASSERT_EQ(grid->Rows(), 2);
  grid->SetIsSelected(0, true);
  grid->SetIsSelected(1, true);
  ui::Script script;
  // The message for the file itself comes first, then the summary for the whole selection.
  script.Answer(ui::vbOK, "There is a format error in").Answer(ui::vbOK, "at least one had a format error.");
  w->Controls().Command[18]->click();
}

}  // namespace
