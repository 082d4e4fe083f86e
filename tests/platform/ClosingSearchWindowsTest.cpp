// The closing table's rows for the windows that search or list the simulator's folders
// (the scenario finder, the object identifier, the provider editor) and for the marker
// window's cache delete: each closed in the middle of its work stops, says how far it got
// where it tells the user anything, and leaves nothing half-made looking whole.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/frmReport.h"
#include "platform/ClosingTable.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/FlexGrid.h"
#include "routes/frmMKRE.h"
#include "routes/frmProvider.h"
#include "scenarios/frmFindLoco.h"
#include "shell/frmEditor.h"
#include "support/HeldWork.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "utilities/frmMain.h"

namespace fs = std::filesystem;

namespace {

using namespace closing;

// The windows this file gives rows for.
const TableRows kRows = {"frmFindLoco", "frmMKRE", "frmMain", "frmProvider"};

std::string Blueprint(const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t<English d:type=\"cDeltaString\">" + name + "</English>\r\n"
         "\t<Category d:type=\"cDeltaString\">eWagon</Category>\r\n"
         "</cBlueprintLoader>\r\n";
}

// Files below `folder` named `name`.
long FilesNamed(const fs::path& folder, const std::string& name) {
  long n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    n += e.is_regular_file() && e.path().filename() == name ? 1 : 0;
  return n;
}


TEST_F(ClosingWhileWorking, FindersListersAndTheMarkerCacheDeleteClosedInTheMiddleOfTheirWork) {
  const fs::path assets = Sim() / "Assets";
  fs::create_directories(Program() / "Templates");
  for (const char* name : {"DCSVHeader.txt", "DCSVBody.txt", "routemarker.txt"})
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / name, Program() / "Templates" / name,
                  fs::copy_options::overwrite_existing);
  // Provider folders with two products each: the provider editor lists them, the object
  // identifier walks them, the marker window deletes a blueprint cache in each.
  constexpr long kProviders = 3000, kHits = 200;
  auto pile = [&](long i) { return assets / ("Pile" + std::to_string(10000 + i).substr(1)); };
  for (long i = 0; i < kProviders; ++i) {
    fs::create_directories(pile(i) / "A");
    fs::create_directories(pile(i) / "B");
  }
  // The blueprint the object identifier finds, in many products.
  for (long i = 0; i < kHits; ++i) MakeBinary(pile(i) / "B" / "Thing.bin", Blueprint("Thing " + std::to_string(i)));
  long products = 0;
  for (const auto& provider : fs::directory_iterator(assets))
    if (provider.is_directory())
      for (const auto& product : fs::directory_iterator(provider.path())) products += product.is_directory() ? 1 : 0;
  // The blueprint caches: one in Assets itself (the first the delete meets), one in each
  // pile product.
  auto makeCaches = [&] {
    TempFolders::WriteFile(assets / "Blueprints.PAK", "pak");
    for (long i = 0; i < kProviders; ++i) TempFolders::WriteFile(pile(i) / "A" / "Blueprints.PAK", "pak");
  };
  makeCaches();
  const long caches = FilesNamed(assets, "Blueprints.PAK");
  // Scenarios enough for the finder: each of the demo's copied under other folder names
  // of the same form (the last three hex digits changed).
  for (const auto& route : fs::directory_iterator(Sim() / "Content" / "Routes")) {
    if (!fs::exists(route.path() / "Scenarios")) continue;
    std::vector<fs::path> scenarios;
    for (const auto& e : fs::directory_iterator(route.path() / "Scenarios")) scenarios.push_back(e.path());
    for (const fs::path& scenario : scenarios)
      for (int k = 0; k < 600; ++k) {
        static const char hex[] = "0123456789abcdef";
        const std::string name = scenario.filename().string();
        const fs::path copy =
            scenario.parent_path() / (name.substr(0, name.size() - 3) + hex[k / 256] + hex[k / 16 % 16] + hex[k % 16]);
        if (!fs::exists(copy)) fs::copy(scenario, copy, fs::copy_options::recursive);
      }
  }
  const std::string wanted = "Veld\\Nowhere\\NotUsed.bin";
  // How many scenarios a whole search reads: the finder's own load searches them all.
  long scenarios = 0;
  {
    frmFindLoco* finder = frmFindLoco::ShowFinder({wanted});
    ASSERT_NE(finder, nullptr);
    scenarios = finder->ScenariosSearched();
    CloseForGood(finder);
    CloseForGood(frmReport::Instance());
  }
  EXPECT_GT(scenarios, 500);

  auto fromMenu = [](const char* entry) {
    QAction* action = frmEditor::Get().Entry(entry);
    EXPECT_TRUE(action && action->isEnabled()) << entry;
    if (action) action->trigger();
  };
  QPointer<frmFindLoco> finder;
  // The first two conversions go; the search is under way once a later one waits.
  HeldAfter held(2);
  QPointer<frmMain> identifier;
  long stoppedAfter = -1;  // the scenarios the stopped search had read
  long rowsBefore = 0;     // the provider editor's rows before its listing again
  const std::vector<LongWork> table = {
      {"frmFindLoco",
       [&] {
         // Opened as the asset editor opens it: its load searches everything once; the
         // search closed is its own whole search again.
         finder = frmFindLoco::ShowFinder({wanted});
         return static_cast<QWidget*>(finder.data());
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmFindLoco&>(q);
         const QPointer<frmFindLoco> window(&w);
         // The first conversions go; the later ones wait on their workers until the close
         // comes, so a quick machine cannot finish the search between two of the window's
         // event runs.
         held.Reset();
         converter::SetCodecWatchForTests([&] { held.Pass(); });
         w.Command2_Click();
         converter::SetCodecWatchForTests({});
         held.Release();
         return stoppedAfter = window ? w.ScenariosSearched() : -1;
       },
       scenarios, [&] { return finder && held.Waiting() && held.Release(); },
       [] { return ui::OpenWindow<frmFindLoco>() != nullptr; }, nullptr,
       [&] {
         // Its report tells what it found so far and how far it got, never "not used"
         // for scenarios it did not reach, and it is in front.
         const std::string report = frmReport::Instance()->Text();
         EXPECT_EQ(report.find("is not used in any scenarios"), std::string::npos) << report;
         EXPECT_NE(report.find("The search was stopped when its window was closed, after " +
                               std::to_string(stoppedAfter) + " scenario(s)"),
                   std::string::npos)
             << report;
         EXPECT_EQ(QApplication::activeWindow(), frmReport::Instance());
         CloseForGood(frmReport::Instance());
       }},
      {"frmMKRE",
       [&] {
         fromMenu("mnuMkRW");
         frmMKRE* w = ui::OpenWindow<frmMKRE>();
         if (w) {
           w->List1->setCurrentRow(0);
           w->Command1_Click();  // the route chosen
         }
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         static_cast<frmMKRE&>(q).Command4->click();  // Save Markers, then the caches deleted
         return caches - FilesNamed(assets, "Blueprints.PAK");
       },
       caches, [&] { return !fs::exists(assets / "Blueprints.PAK"); },
       [] { return ui::OpenWindow<frmMKRE>() != nullptr; },
       "stopped after {done} Blueprints.PAK file(s)"},
      {"frmMain",
       [&] {
         fromMenu("mnuIdent");
         identifier = ui::OpenWindow<frmMain>();
         return static_cast<QWidget*>(identifier.data());
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmMain&>(q);
         const QPointer<frmMain> window(&w);
         w.txtPath->setText(cp1252::ToQString(paths::DisplayText(Internal(assets))));
         w.txtAsset->setText("Thing.xml");
         w.cmdScan->click();
         return window ? w.lstFiles->Rows() - 1 : -1;
       },
       kHits, [&] { return identifier && identifier->lstFiles->Rows() > 1; },
       // Its scan ends silently, as its own Stop ends it.
       [] { return ui::OpenWindow<frmMain>() != nullptr; }, nullptr},
      {"frmProvider",
       [&] {
         // Its load lists the product folders; the listing closed is the same again.
         fromMenu("mnuAddProv");
         return static_cast<QWidget*>(ui::OpenWindow<frmProvider>());
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmProvider&>(q);
         const QPointer<frmProvider> window(&w);
         rowsBefore = w.List3->Rows();
         w.Command3_Click();
         return window ? w.List3->Rows() - rowsBefore : -1;
       },
       products,
       [&] { return ui::OpenWindow<frmProvider>() && ui::OpenWindow<frmProvider>()->List3->Rows() > rowsBefore; },
       [] { return ui::OpenWindow<frmProvider>() != nullptr; },
       "which stopped it: {done} product folder(s) had been listed."},
  };
  RunTable(kRows, table, [&](const LongWork& work) {
    if (std::string(work.window) == "frmMKRE") makeCaches();
  });
}

}  // namespace
