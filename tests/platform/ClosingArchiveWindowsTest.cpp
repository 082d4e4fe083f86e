// The closing table's rows for the archive windows, the content lister and the scenario
// editor: each closed in the middle of its long work (title bar, Alt+F4, its Exit) stops,
// says how far it got (where the window tells of its work at all), and closes once its
// command has ended.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archives/frmAPConsists.h"
#include "archives/frmAssetsAP.h"
#include "foundation/UltraBox.h"
#include "platform/ClosingTable.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/frmShowRoutes.h"
#include "shell/frmEditor.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/ZipFixtures.h"
#include "utilities/frmContent.h"

namespace fs = std::filesystem;

namespace {

using namespace closing;

// The windows this file gives rows for.
const TableRows kRows = {"frmAPConsists", "frmAssetsAP", "frmContent", "frmCorvistan"};

// A window of an entry shown modeless, opened through its menu entry.
void FromMenu(const char* entry) {
  QAction* action = frmEditor::Get().Entry(entry);
  EXPECT_TRUE(action && action->isEnabled()) << entry;
  if (action) action->trigger();
}

TEST_F(ClosingWhileWorking, ArchiveWindowsAndTheContentListerClosedInTheMiddleOfTheirWork) {
  // Archives to find, a few to a folder so the search walks many folders.
  const fs::path archives = Sim() / "Content" / "ManyArchives";
  constexpr long kArchives = 3000;
  for (long i = 0; i < kArchives; ++i)
    TempFolders::WriteFile(archives / ("d" + std::to_string(i / 10)) / ("a" + std::to_string(i) + ".ap"), "");
  // Scenario property files for the catalogue to read into its grid.
  const fs::path scenarios = Sim() / "Content" / "ManyScenarios";
  constexpr long kPropertyFiles = 2000;
  for (long i = 0; i < kPropertyFiles; ++i)
    TempFolders::WriteFile(scenarios / ("s" + std::to_string(i)) / "ScenarioProperties.xml",
                           "<cScenarioProperties><DisplayName><Localisation-cUserLocalisedString><English>S" +
                               std::to_string(i) + "</English></Localisation-cUserLocalisedString></DisplayName>"
                               "</cScenarioProperties>");
  // Files of a route for the content lister to list.
  fs::path route;
  for (const auto& e : fs::directory_iterator(Sim() / "Content" / "Routes"))
    if (e.is_directory()) route = e.path();
  ASSERT_FALSE(route.empty());
  constexpr long kRouteFiles = 3000;
  for (long i = 0; i < kRouteFiles; ++i)
    TempFolders::WriteFile(route / "Many" / ("d" + std::to_string(i / 10)) / ("x" + std::to_string(i) + ".lst"), "x");
  // An archive of many textures for the archive browser to extract and list.
  const fs::path bigArchive = Sim() / "Assets" / "Kuju" / "Big" / "Big.ap";
  constexpr long kTextures = 3000;
  {
    std::vector<ZipItem> entries;
    for (long i = 0; i < kTextures; ++i)
      entries.push_back({.name = "Scenery/Textures/t" + std::to_string(i) + ".TgPcDx", .bytes = std::string(4096, 't')});
    WriteZip(bigArchive, entries);
  }
  // Engines for the scenario editor's stock search, each read through the converter.
  demo::WriteStockSearchCases(Sim());
  const fs::path diesels = Sim() / "Assets" / "Veldane" / "StockDemo" / "RailVehicles" / "Diesel";
  constexpr long kEngines = 300;
  const std::string engine = TempFolders::ReadFile(diesels / "Class20" / "Class20.bin");
  for (long i = 0; i < kEngines; ++i)
    TempFolders::WriteFile(diesels / "Many" / ("d" + std::to_string(i / 10)) / ("e" + std::to_string(i) + ".bin"), engine);

  // A demo route's scenarios, each copied under other folder names, for the editor's swap
  // through every scenario of the route.
  fs::path swapRoute;
  for (const auto& e : fs::directory_iterator(Sim() / "Content" / "Routes"))
    if (e.is_directory() && fs::exists(e.path() / "Scenarios")) swapRoute = e.path();
  ASSERT_FALSE(swapRoute.empty());
  {
    std::vector<fs::path> own;
    for (const auto& e : fs::directory_iterator(swapRoute / "Scenarios")) own.push_back(e.path());
    for (const fs::path& scenario : own)
      for (int k = 0; k < 20; ++k)
        fs::copy(scenario, scenario.parent_path() / (scenario.filename().string() + "c" + std::to_string(k)),
                 fs::copy_options::recursive);
  }
  // Each pass starts from the scenarios as they were made.
  const fs::path pristine = Program() / "PristineScenarios";
  fs::copy(swapRoute / "Scenarios", pristine, fs::copy_options::recursive);
  long swapScenarios = 0;
  for (const auto& e : fs::recursive_directory_iterator(swapRoute / "Scenarios"))
    swapScenarios += e.path().filename() == "Scenario.bin" ? 1 : 0;
  std::map<fs::path, std::string> scenarioBins;  // each Scenario.bin as the pass starts
  auto scenariosChanged = [&] {
    long n = 0;
    for (const auto& [file, bytes] : scenarioBins) n += TempFolders::ReadFile(file) != bytes ? 1 : 0;
    return n;
  };
  const std::vector<LongWork> table = {
      {"frmAPConsists",
       [&] {
         ui::Script script;
         script.Answer(ui::vbOK, "Before using you must have created a route index from");
         FromMenu("mnuAPCont");
         frmAPConsists* w = ui::OpenWindow<frmAPConsists>();
         if (w) w->Text2->setText(paths::ToNativeQ(Internal(archives)));
         return static_cast<QWidget*>(w);
       },
       [](QWidget& q) {
         auto& w = static_cast<frmAPConsists&>(q);
         const QPointer<frmAPConsists> window(&w);
         w.Command5->click();  // Find .ap files
         return window ? w.VSFG3->Rows() : -1;
       },
       kArchives, [] { return ui::OpenWindow<frmAPConsists>()->VSFG3->Rows() > 0; },
       [] { return ui::OpenWindow<frmAPConsists>() != nullptr; },
       "The search was stopped: the list holds only the {done} archive(s) found before the stop."},
      {"frmAPConsists (send the property files to the grid)",
       [&] {
         // The property files found and all of them selected.
         ui::Script script;
         script.Answer(ui::vbOK, "Before using you must have created a route index from");
         script.Answer(ui::vbOK, "All selected .xml files have been added to the grid.");
         FromMenu("mnuAPCont");
         frmAPConsists* w = ui::OpenWindow<frmAPConsists>();
         if (!w) return static_cast<QWidget*>(w);
         w->Text2->setText(paths::ToNativeQ(Internal(scenarios)));
         w->Command1->click();  // Find Scenario Properties
         EXPECT_EQ(w->VSFG3->Rows(), kPropertyFiles);
         w->Command10->click();  // Select All
         return static_cast<QWidget*>(w);
       },
       [](QWidget& q) {
         auto& w = static_cast<frmAPConsists&>(q);
         const QPointer<frmAPConsists> window(&w);
         w.Command8->click();  // the selected files' scenarios to the grid
         return window ? w.VSFG1->Rows() - 1 : -1;
       },
       // Read on a worker: closed at the first events run of the command.
       kPropertyFiles, [] { return true; },
       [] { return ui::OpenWindow<frmAPConsists>() != nullptr; },
       "Stopped: the grid holds the scenarios of the {done} file(s) read before the stop."},
      {"frmAssetsAP",
       [&] {
         FromMenu("mnuAPEdit");
         frmAssetsAP* w = ui::OpenWindow<frmAssetsAP>();
         if (w) w->Text2->setText(paths::ToNativeQ(Internal(archives)));
         return static_cast<QWidget*>(w);
       },
       [](QWidget& q) {
         auto& w = static_cast<frmAssetsAP&>(q);
         const QPointer<frmAssetsAP> window(&w);
         w.Command5->click();  // Find .ap files
         return window ? w.VSFG3->Rows() - w.VSFG3->FixedRows() : -1;
       },
       kArchives, [] { return ui::OpenWindow<frmAssetsAP>()->VSFG3->Rows() > 1; },
       [] { return ui::OpenWindow<frmAssetsAP>() != nullptr; },
       "The search was stopped: the {done} archive(s) found before it stopped have been added to the grid."},
      {"frmAssetsAP (extract and list entries)",
       [&] {
         // The archive found and its entries listed, all of them selected.
         FromMenu("mnuAPEdit");
         frmAssetsAP* w = ui::OpenWindow<frmAssetsAP>();
         if (!w) return static_cast<QWidget*>(w);
         w->Text2->setText(paths::ToNativeQ(Internal(bigArchive.parent_path())));
         {
           ui::Script script;
           script.Answer(ui::vbOK, "Selected items have been added to the grid.");
           w->Command5_Click();
         }
         w->Text1->setEditText("*.TgPcDx");
         w->VSFG3->Select(1, 1);
         w->VSFG3_Click();
         EXPECT_EQ(w->VSFG2->Rows() - 1, kTextures);
         for (long r = 1; r < w->VSFG2->Rows(); ++r) w->VSFG2->SetIsSelected(r, true);
         return static_cast<QWidget*>(w);
       },
       [](QWidget& q) {
         auto& w = static_cast<frmAssetsAP&>(q);
         const QPointer<frmAssetsAP> window(&w);
         const long before = w.VSFG1->Rows();
         w.VSFG2_MouseDown(2);  // extracts the selected entries and lists them
         return window ? w.VSFG1->Rows() - before : -1;
       },
       // Extracted on a worker: closed at the first events run of the command.
       kTextures, [] { return true; },
       [] { return ui::OpenWindow<frmAssetsAP>() != nullptr; },
       "The listing was stopped: {done} item(s) had been added to the grid."},
      {"frmContent",
       [&] {
         FromMenu("mnuCnt");
         frmContent* w = ui::OpenWindow<frmContent>();
         if (w) {
           w->Text2->setText(paths::ToNativeQ(Internal(route / "Many")));
           w->Text1->setEditText("*.lst");
         }
         return static_cast<QWidget*>(w);
       },
       [](QWidget& q) {
         auto& w = static_cast<frmContent&>(q);
         const QPointer<frmContent> window(&w);
         w.Command1->click();  // Add to List
         return window ? w.VSFG1->Rows() - w.VSFG1->FixedRows() : -1;
       },
       // The walk lists thousands of files between two events runs: closed at the first.
       kRouteFiles, [] { return true; },
       [] { return ui::OpenWindow<frmContent>() != nullptr; },
       "The listing was stopped: {done} item(s) had been added to the grid."},
      {"frmCorvistan",
       [] {
         demo::EditorConsist consist;
         consist.player = true;
         consist.vehicles = {demo::EditorStock("Veldane", "StockDemo", "RailVehicles\\Diesel\\Class20\\Class20.xml",
                                               "Class 20", "20001", true)};
         return static_cast<QWidget*>(frmCorvistan::Open({.propertiesText = demo::EditorScenarioProperties({}),
                                                          .scenarioXml = demo::EditorScenarioXml({consist})}));
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmCorvistan&>(q);
         const QPointer<frmCorvistan> window(&w);
         w.Dir2->SetPath(Internal(diesels));
         w.Option1[0]->setChecked(true);  // Diesel
         w.Command6->click();  // the available-stock search
         return window ? static_cast<long>(w.List3->count()) : -1;
       },
       // Read on a worker: closed at the first events run of the search.
       kEngines, [] { return true; },
       [] { return ui::OpenWindow<frmCorvistan>() != nullptr; }, nullptr},
      {"frmCorvistan (swap in all scenarios of the route)",
       [&] {
         // The route's scenarios listed, the first opened in the editor, its first consist's
         // first vehicle chosen and an engine of the stock search to swap it for.
         fs::remove_all(swapRoute / "Scenarios");
         fs::copy(pristine, swapRoute / "Scenarios", fs::copy_options::recursive);
         scenarioBins.clear();
         for (const auto& e : fs::recursive_directory_iterator(swapRoute / "Scenarios"))
           if (e.path().filename() == "Scenario.bin") scenarioBins[e.path()] = TempFolders::ReadFile(e.path());
         RealBoxes boxes;
         FromMenu("mnuCorvistan");
         frmShowRoutes* routes = ui::OpenWindow<frmShowRoutes>();
         if (!routes) return static_cast<QWidget*>(nullptr);
         for (long r = routes->List1->FixedRows(); r < routes->List1->Rows(); ++r)
           if (routes->List1->TextMatrix(r, 1) == swapRoute.filename().string()) routes->Command1_Click(r);
         EXPECT_GT(routes->List3->Rows() - routes->List3->FixedRows(), 20);
         for (long r = 1; r < routes->List3->Rows(); ++r) routes->List3->SetIsSelected(r, r == 1);
         routes->Command10_Click();  // Edit Selected Scenario
         frmCorvistan* w = ui::OpenWindow<frmCorvistan>();
         if (!w) return static_cast<QWidget*>(w);
         for (long r = 0; r < w->List1->Rows(); ++r) w->List1->SetIsSelected(r, r == 0);
         w->List1_Click();
         w->VSG2->SetSelected(1, true);
         w->Dir2->SetPath(Internal(diesels / "Class20"));
         w->Option1[0]->setChecked(true);  // Diesel
         w->Command6->click();
         for (int i = 0; i < w->List3->count(); ++i)
           if (w->List3->item(i)->text() == "Class 20") {
             w->List3->setCurrentRow(i);
             w->List3->item(i)->setSelected(true);
           }
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmCorvistan&>(q);
         w.Command20->click();  // Swap in ALL Scenarios for this route
         return scenariosChanged();
       },
       swapScenarios, [] { return ui::OpenWindow<frmCorvistan>()->lblSwapWalk->isVisible(); },
       [] { return ui::OpenWindow<frmCorvistan>() != nullptr; },
       "The swap was stopped: {done} scenario(s) had been changed and saved.",
       [] {
         // The scenario list goes with the pass; the next opens it afresh.
         if (frmShowRoutes* routes = ui::OpenWindow<frmShowRoutes>()) CloseForGood(routes);
       }},
  };
  RunTable(kRows, table);
}

}  // namespace
