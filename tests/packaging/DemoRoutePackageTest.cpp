// Packaging > "Package Route" on the generated demo folder: its route template's product
// carries a TemplateRoutes folder as an installed simulator does, so a demo route is
// packaged whole with it. Without that folder the package is not whole: the step's error
// names the package folder natively and the simulator's folder that is missing, and the
// run ends saying what is missing, never "Your Route is now saved in".
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteWindow.h"
#include "routetools/WhenOpen.h"
#include "routetools/frmDelRoute.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "shell/frmEditor.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Serves three uses: the start of the route's row in the list, the package folder's name below the
// program folder, and part of the expected prompts.
constexpr char kRoute[] = "Demo Valley Line 1";

// Runs the real menu entry against a generated simulator folder. Each test adjusts that folder,
// scripts the prompts it expects, calls Package and then looks at the disk.
class DemoRoutePackage : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    TempFolders::WriteFile(Program() / "Quarnel.exe", "installer bytes");
    // Generated before StartEditor, so the editor starts on a simulator folder that already holds
    // the demo route.
    demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
    StartEditor();
  }
  void TearDown() override {
    if (frmDelRoute::IsLoaded()) CloseForGood(frmDelRoute::Instance());
    // Objects handed to deleteLater go only when their DeferredDelete event is delivered, which
    // processEvents alone may not do. Several rounds are run because one deletion can post
    // another.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  // Expected prompts are built with the same conversion to display text, so a test holds whichever
  // path style the platform shows.
  static std::string Native(const fs::path& path) { return paths::DisplayText(paths::ToInternal(path)); }
  // Packages the demo route through the menu entry, answering what `script` expects.
  void Package(ui::Script& script) {
    QAction* entry = frmEditor::Get().Entry("mnuPack");
    ASSERT_TRUE(entry && entry->isEnabled());
    bool selected = false;
    // Set up before the entry is triggered, because the window is opened, used and closed while
    // trigger() runs. The handler takes locals by reference, so it must have run before this
    // method returns.
    WhenOpen<frmDelRoute>([&](frmDelRoute* w) {
      for (int i = 0; i < w->Logic().RouteRowCount(); ++i)
        if (w->Logic().RouteRow(i).rfind(std::string(kRoute) + "\t", 0) == 0) {
          w->Controls().List1->setCurrentRow(i);
          // Lets work queued by the selection run before OK is clicked.
          QCoreApplication::processEvents();
          selected = true;
        }
      w->Controls().OKButton->click();
      w->close();
    });
    entry->trigger();
    EXPECT_TRUE(selected);
    EXPECT_EQ(script.Remaining(), 0u);
    // A colon followed by a backslash marks an internal path such as Z:\Pkg.
    for (const ui::ShownPrompt& shown : script.Shown())
      EXPECT_EQ(shown.text.find(":\\"), std::string::npos) << "paths are shown natively: " << shown.text;
  }
};

}  // namespace

TEST_F(DemoRoutePackage, ADemoRouteIsPackagedWholeWithItsTemplateFolder) {
  const fs::path package = Program() / kRoute;
  const fs::path templates = Sim() / "Assets" / "Kuju" / "RailSimulator" / "TemplateRoutes";
  ASSERT_TRUE(fs::is_directory(templates)) << "the demo carries what an installed simulator carries";
  ui::Script script;
  // Answering No ends the run after the route's own copy, so no saved asset lists are needed here.
  script.Answer(ui::vbNo, "Your Route is now saved in " + Native(package) +
                              "\r\nDo you wish to add Assets ready for distribution?");
  Package(script);
  // Compares the names of the folder's direct entries only, not their contents.
  for (const auto& e : fs::directory_iterator(templates))
    EXPECT_TRUE(fs::exists(package / "RailWorks" / "Assets" / "Kuju" / "RailSimulator" / "TemplateRoutes" /
                           e.path().filename()))
        << e.path();
  EXPECT_TRUE(fs::is_directory(package / "RailWorks" / "Content" / "Routes"));
}

TEST_F(DemoRoutePackage, AMissingTemplateFolderIsNamedAndTheRunEndsWithoutSayingTheRouteIsSaved) {
  const fs::path package = Program() / kRoute;
  fs::remove_all(Sim() / "Assets" / "Kuju" / "RailSimulator" / "TemplateRoutes");
  // The folder removed above is spelled TemplateRoutes, but the prompts spell it Templateroutes,
  // so the expected text is built from this second spelling.
  const fs::path missing = Sim() / "Assets" / "Kuju" / "RailSimulator" / "Templateroutes";
  ASSERT_FALSE(fs::exists(missing));
  ui::Script script;
  // The path after strTemp is the package's RouteMarkers folder, not the missing one, which
  // follows on a line of its own.
  script.Answer(ui::vbOK, "Error Path not found occurred in OKButton A= 10strTemp = " +
                              Native(package / "RailWorks" / "Assets" / "Kuju" / "RailSimulator" / "RouteMarkers") +
                              "\r\nThis folder does not exist: " + Native(missing));
  script.Answer(ui::vbOK, "Your Route has not been packaged whole in " + Native(package) + ":\r\nPath not found: " +
                              Native(missing));
  Package(script);
  for (const ui::ShownPrompt& shown : script.Shown())
    EXPECT_EQ(shown.text.find("Your Route is now saved"), std::string::npos) << shown.text;
  EXPECT_TRUE(fs::exists(package / "Quarnel.exe")) << "the steps after the failure still ran";
  EXPECT_TRUE(fs::is_directory(package / "RailWorks" / "Content" / "Routes"));
}
