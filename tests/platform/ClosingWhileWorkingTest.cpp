// Windows closed by the user while their long work runs, with real message boxes (not a
// script): the close stops the work, the window closes once its command has ended (after
// the box telling how it ended), nothing is deleted twice or under its own handler, and
// the program's settings are written afterwards. The table's runner and its checks are in
// ClosingTable.h; these are its rows for the packaging, asset, route and scenario windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QThread>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archives/frmNewAP.h"
#include "assets/SoundFixtures.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "packaging/frmFolder3.h"
#include "packaging/frmFolder4.h"
#include "packaging/frmNewZip.h"
#include "platform/ClosingTable.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/WindowExit.h"
#include "routes/frmMarkers.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteWindowState.h"
#include "routetools/frmDelRoute.h"
#include "scenarios/frmCheckQD.h"
#include "scenarios/frmShowRoutes.h"
#include "shell/EditorFixture.h"
#include "shell/MainEditor.h"
#include "shell/Preferences.h"
#include "shell/frmEditor.h"
#include "utilities/WorkBatch.h"
#include "utilities/frmFolder5.h"
#include "support/TempFolders.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

using namespace closing;

// The windows this file gives rows for.
const TableRows kRows = {"frmFolder5", "frmAssets", "frmCheckQD", "frmMarkers", "frmNewAP", "frmNewZip",
                         "frmFolder3", "frmFolder4", "frmDelRoute", "frmShowRoutes"};

// Every window with long work has a row in one of the table's files, or is excused.
TEST(ClosingTable, EveryWindowWithLongWorkHasARow) { ExpectEveryWindowWithLongWorkHasARow(); }

std::string PaddedBlueprint(const std::string& provider, const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Provider d:type=\"cDeltaString\">" + provider + "</Provider>\r\n"
         "\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t<Pad d:type=\"cDeltaString\">" + std::string(20000, 'p') + "</Pad>\r\n"
         "</cBlueprintLoader>\r\n";
}

TEST_F(ClosingWhileWorking, EachWindowClosedInTheMiddleOfItsWorkStopsClosesAndTheSettingsAreWritten) {
  const std::string assets = Internal(Sim() / "Assets");
  // Find in Multiple Files' folder: files to replace a name in, each backed up as it goes.
  const fs::path replaceIn = Sim() / "Assets" / "Kuju" / "CloseTest";
  constexpr long kFiles = 200;
  auto fileName = [](long i) { return "B" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bin"; };
  auto backups = [&] {
    long made = 0;
    for (long i = 0; i < kFiles; ++i) made += fs::exists(replaceIn / (fileName(i) + ".bak")) ? 1 : 0;
    return made;
  };
  // The marker conversion's files.
  const fs::path markersIn = Sim() / "MarkerFiles", markersOut = Sim() / "MarkersOut";
  constexpr long kMarkerFiles = 400;
  fs::create_directories(Program() / "Templates");
  for (const char* name : {"DCSVHeader.txt", "DCSVBody.txt", "routemarker.txt"})
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / name, Program() / "Templates" / name,
                  fs::copy_options::overwrite_existing);
  // The installer a route package takes along.
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Quarnel.exe", Program() / "Quarnel.exe",
                fs::copy_options::overwrite_existing);
  // The archive to extract into its own folder: entries that do not compress, so the
  // extraction takes its time.
  const fs::path apFolder = Sim() / "ApClose", ap = apFolder / "Big.ap";
  constexpr long kEntries = 1500;
  auto entryName = [](long i) { return "f" + std::to_string(10000 + i).substr(1) + ".bin"; };
  auto extracted = [&] {
    long made = 0;
    for (long i = 0; i < kEntries; ++i) made += fs::exists(apFolder / entryName(i)) ? 1 : 0;
    return made;
  };
  auto noise = [seed = uint32_t{12345}](size_t size) mutable {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
  };
  {
    std::vector<ZipItem> entries;
    for (long i = 0; i < kEntries; ++i) entries.push_back({.name = entryName(i), .bytes = noise(16384)});
    WriteZip(ap, entries);
  }
  // The package folder a packager hands the zip window (Package Route and Package Assets
  // both end there): files that do not compress, so the zip takes its time.
  constexpr long kPackageFiles = 1500;
  for (long i = 0; i < kPackageFiles; ++i)
    TempFolders::WriteFile(Program() / "Pkg" / "RailWorks" / "Assets" / ("p" + std::to_string(i) + ".bin"), noise(8192));
  // Package Assets' folder: files it gathers into its package one by one.
  const fs::path packMe = Sim() / "Assets" / "Kuju" / "PackMe", packMeCopy = Program() / "PackMe";
  constexpr long kPackMeFiles = 1500;
  // The base a reskin of PackMe was made from (one file, so nearly all of PackMe is new).
  const fs::path reskinBase = Sim() / "Assets" / "Kuju" / "PackMeBase";
  TempFolders::WriteFile(reskinBase / "m0.bin", "base");
  for (long i = 0; i < kPackMeFiles; ++i)
    TempFolders::WriteFile(packMe / ("m" + std::to_string(i) + ".bin"), std::string(8192, 'm'));
  auto filesIn = [](const fs::path& folder) {
    long n = 0;
    std::error_code e;
    for (auto it = fs::recursive_directory_iterator(folder, e); !e && it != fs::recursive_directory_iterator(); it.increment(e))
      n += it->is_regular_file() ? 1 : 0;
    return n;
  };
  // Make Better Snow's textures: snow copied over each by a batch line.
  constexpr long kTextures = 1000;
  auto texture = [&](long i) { return Sim() / "Assets" / "Veld" / "Scenery" / "Textures" / ("t" + std::to_string(i) + ".TgPcDx"); };
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / "Snow000_Deep.TgPcDx",
                Program() / "Templates" / "Snow000_Deep.TgPcDx", fs::copy_options::overwrite_existing);
  const std::string snowBytes = TempFolders::ReadFile(Program() / "Templates" / "Snow000_Deep.TgPcDx");
  auto snowy = [&] {
    long n = 0;
    for (long i = 0; i < kTextures; ++i) n += TempFolders::ReadFile(texture(i)) == snowBytes ? 1 : 0;
    return n;
  };
  // An asset editor's sound command (Mk1 coach sounds): coaches rewritten one by one,
  // each with its backup.
  constexpr long kCoaches = 400;
  auto coach = [&](long i) { return Sim() / "Assets" / "Veld" / "Coaches" / ("c" + std::to_string(i) + ".bin"); };
  auto coachBackups = [&] {
    long n = 0;
    for (long i = 0; i < kCoaches; ++i) n += fs::exists(coach(i).string() + ".bak") ? 1 : 0;
    return n;
  };
  // The demo's routes, each a step of the route window's all-routes commands: its route
  // copied under other folders, so there are steps after the one the close comes in.
  std::vector<fs::path> demoRoutes;
  for (const auto& e : fs::directory_iterator(Sim() / "Content" / "Routes"))
    if (e.is_directory()) demoRoutes.push_back(e.path());
  auto otherName = [](const std::string& name, int k) {  // the same form, the last two hex digits changed
    static const char hex[] = "0123456789abcdef";
    return name.substr(0, name.size() - 2) + hex[(k / 16) % 16] + hex[k % 16];
  };
  for (const fs::path& route : demoRoutes) {
    // Each route with files enough that Package Route's copy of it takes its time.
    for (int i = 0; i < 2000; ++i)
      TempFolders::WriteFile(route / "Extra" / ("x" + std::to_string(i) + ".bin"), std::string(2048, 'x'));
    // Each route with scenarios enough that the walk of a route takes its time.
    std::vector<fs::path> scenarios;
    for (const auto& e : fs::directory_iterator(route / "Scenarios")) scenarios.push_back(e.path());
    for (const fs::path& scenario : scenarios)
      for (int k = 0; k < 60; ++k)
        if (const fs::path copy = scenario.parent_path() / otherName(scenario.filename().string(), k); !fs::exists(copy))
          fs::copy(scenario, copy, fs::copy_options::recursive);
    // Another folder name of the same form: the last hex digit changed.
    const std::string name = route.filename().string();
    int copies = 0;
    for (const char digit : std::string("0123456789abcdef")) {
      if (copies == 3 || digit == std::tolower(static_cast<unsigned char>(name.back()))) continue;
      fs::copy(route, route.parent_path() / (name.substr(0, name.size() - 1) + digit), fs::copy_options::recursive);
      ++copies;
    }
  }
  long kRoutes = 0;
  for (const auto& e : fs::directory_iterator(Sim() / "Content" / "Routes")) kRoutes += e.is_directory() ? 1 : 0;
  // The scenario browser's listing of a route: the demo route with the most scenarios
  // (its own and their copies), found by its folder name in the route list.
  fs::path scenarioRoute;
  long kScenarios = 0;
  for (const auto& e : fs::directory_iterator(Sim() / "Content" / "Routes")) {
    if (!e.is_directory() || !fs::exists(e.path() / "Scenarios")) continue;
    const long n = std::distance(fs::directory_iterator(e.path() / "Scenarios"), fs::directory_iterator());
    if (n > kScenarios) kScenarios = n, scenarioRoute = e.path();
  }
  // Package Route gathers the first listed route's folder into its package (the routes
  // are copies of one, file for file).
  fs::path packedRoute;
  const long kRouteFiles = filesIn(demoRoutes.front());
  auto routeCopied = [&] {
    for (const auto& e : fs::directory_iterator(Program()))
      if (fs::exists(e.path() / "RailWorks" / "Content" / "Routes" / packedRoute.filename()))
        return e.path() / "RailWorks" / "Content" / "Routes" / packedRoute.filename();
    return fs::path();
  };
  std::atomic<bool> scenarioListed{false};
  auto heldAsUnderLoad = [] { QThread::msleep(300); };
  // The close, once the work is under way: called where the work lists a row.
  auto rowListed = [this] { RowListed(); };
  // A window of an entry shown modeless, opened through its menu entry.
  auto fromMenu = [](const char* entry) {
    QAction* action = frmEditor::Get().Entry(entry);
    EXPECT_TRUE(action && action->isEnabled()) << entry;
    if (action) action->trigger();
  };
  // The asset editor opened through its menu entry with `count` rows of its own, all
  // selected.
  auto assetEditorWith = [&](long count, std::string (*row)(long)) {
    return [&, count, row] {
      fromMenu("mnuAE");
      frmAssets* w = ui::OpenWindow<frmAssets>();
      if (w) {
        // A new opening: the pass before closed the window, and its rows went with it.
        EXPECT_EQ(w->VSFG1->Rows(), 1) << "the window of an earlier pass was still open";
        for (long i = 0; i < count; ++i) w->VSFG1->AddItem(row(i));
        for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, true);
      }
      return static_cast<QWidget*>(w);
    };
  };
  // A walk of all routes of the route window (its button `button`), a step a route, the
  // close landing where `routeStarted` is called.
  auto allRoutesWalk = [&](const char* name, int button, RouteIndexStep& (*routeStarted)(frmDelRoute&)) {
    return LongWork{
        name,
        [&] {
          fromMenu("mnuDelRoute");
          frmDelRoute* w = ui::OpenWindow<frmDelRoute>();
          if (w) { EXPECT_EQ(w->Logic().RouteRowCount(), kRoutes) << "a row a route folder"; }
          return static_cast<QWidget*>(w);
        },
        [&, button, routeStarted](QWidget& q) {
          auto& w = static_cast<frmDelRoute&>(q);
          const QPointer<frmDelRoute> window(&w);
          long steps = 0;
          routeStarted(w) = [&](long) {
            if (steps++ == 0) heldAsUnderLoad();
            rowListed();
          };
          w.Controls().Command[static_cast<std::size_t>(button)]->click();
          return window ? steps : -1;
        },
        kRoutes, nullptr,
        [] { return ui::OpenWindow<frmDelRoute>() != nullptr; }, nullptr};
  };
  const std::vector<LongWork> table = {
      {"frmFolder5",
       [&] {
         // Shown modal, as the main window's entry shows it.
         frmFolder5* w = ui::LoadWindow<frmFolder5>();
         w->Dir1->SetPath(Internal(replaceIn));
         w->setWindowModality(Qt::ApplicationModal);
         w->show();
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmFolder5&>(q);
         w.Command3->click();  // Select All
         w.Text2->setPlainText("Acme");
         w.Text3->setPlainText("AcmeX");
         w.Command8->click();  // Replace in all selected files
         return backups();
       },
       kFiles, [] { return true; },
       [] { return ui::OpenWindow<frmFolder5>() != nullptr; }, "selected files; stopped before B"},
      {"frmAssets",
       [&] {
         fromMenu("mnuAE");
         frmAssets* w = ui::OpenWindow<frmAssets>();
         if (w) w->RowAdded = [&](long) { rowListed(); };
         return static_cast<QWidget*>(w);
       },
       [assets](QWidget& q) {
         auto& a = static_cast<frmAssets&>(q);
         const QPointer<frmAssets> window(&a);
         a.Text2->setText(cp1252::ToQString(paths::DisplayText(assets)));
         const long before = a.VSFG1->Rows();
         a.Command1_Click();  // Add to List; ends with a box telling how far it got
         return window ? a.VSFG1->Rows() - before : -1;
       },
       LONG_MAX, nullptr,
       [] { return ui::OpenWindow<frmAssets>() != nullptr; }, "had been added to the list"},
      {"frmAssets (Make Better Snow)",
       assetEditorWith(kTextures, [](long i) {
         return "Veld\tScenery\tTextures\\t" + std::to_string(i) + ".TgPcDx\tItem\tYes\tx\tcEngineBlueprint\t1";
       }),
       [&](QWidget& q) {
         static_cast<frmAssets&>(q).Entry("mnuSnow")->trigger();
         return snowy();
       },
       kTextures, [&] { return TempFolders::ReadFile(texture(0)) == snowBytes; },
       [] { return ui::OpenWindow<frmAssets>() != nullptr; }, "{done} texture(s) now show deep snow."},
      {"frmAssets (Update Sounds: Mk1 coaches)",
       assetEditorWith(kCoaches, [](long i) {
         return "Veld\tCoaches\tc" + std::to_string(i) + ".bin\tItem\tYes\tx\tcWagonBlueprint\t1";
       }),
       [&](QWidget& q) {
         static_cast<frmAssets&>(q).Entry("mnuMK1")->trigger();
         return coachBackups();
       },
       kCoaches, [&] { return fs::exists(coach(0).string() + ".bak"); },
       [] { return ui::OpenWindow<frmAssets>() != nullptr; },
       // How far it got: the rows changed (each with its backup) and the last one named.
       "of 400 row(s); {done} of them were changed.\r\nThe last row handled was "},
      {"frmCheckQD",
       [&] {
         fromMenu("mnuCheckQD");
         frmCheckQD* w = ui::OpenWindow<frmCheckQD>();
         if (w) w->RowAdded = [&](long) { rowListed(); };
         return static_cast<QWidget*>(w);
       },
       [](QWidget& q) {
         auto& w = static_cast<frmCheckQD&>(q);
         const QPointer<frmCheckQD> window(&w);
         w.Command7_Click();  // List All QD Consists; asks first
         return window ? w.Grid2->Rows() - 1 : -1;
       },
       LONG_MAX, nullptr,
       [] { return ui::OpenWindow<frmCheckQD>() != nullptr; }, "which stopped it: {done} QD consist(s) had been listed."},
      {"frmMarkers",
       [&] {
         // Shown modal, as its menu entries show it, past its first stage with the marker
         // files' folder open.
         RealBoxes boxes;  // where to save, and to pick the files
         frmMarkers* w = ui::LoadWindow<frmMarkers>(frmMarkers::Request{.markerMode = 1});
         w->setWindowModality(Qt::ApplicationModal);
         w->show();
         w->Text3->setText(cp1252::ToQString(paths::DisplayText(Internal(markersOut))));
         w->Command4->click();  // Proceed
         w->Dir1_Click(Internal(markersIn));
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmMarkers&>(q);
         w.File1->selectAll();
         // The close lands as the run moves its bar past its first file, on the window's
         // thread: a run of small files can end between two of its events runs.
         const QMetaObject::Connection first = QObject::connect(w.Progress, &QProgressBar::valueChanged, &w, [&](int value) {
           if (value == 1) rowListed();
         });
         w.Command3->click();  // Process: a .csv per marker file
         QObject::disconnect(first);
         return static_cast<long>(std::distance(fs::directory_iterator(markersOut), fs::directory_iterator()));
       },
       kMarkerFiles, nullptr,
       [] { return ui::OpenWindow<frmMarkers>() != nullptr; }, "The run was stopped before this file was reached."},
      {"frmNewAP",
       [&] {
         ui::Script script;
         script.File(Internal(ap));
         fromMenu("mnuAP");
         return static_cast<QWidget*>(ui::OpenWindow<frmNewAP>());
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmNewAP&>(q);
         for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, true);
         w.mnuSelAP_Click();  // Extract Selected to the archive's folder
         return extracted();
       },
       kEntries, [&] { return extracted() > 0; },
       [] { return ui::OpenWindow<frmNewAP>() != nullptr; }, "The extraction was cancelled after"},
      {"frmNewZip",
       [&] {
         // Shown modal, as a packager shows it; its opening question is answered Cancel
         // here and the zip started as OK starts it.
         frmNewZip* w = ui::LoadWindow<frmNewZip>(frmNewZip::Request{"Pkg"});
         w->setWindowModality(Qt::ApplicationModal);
         ui::Script script;
         script.Answer(ui::vbCancel, "Click OK to start processing zip file");
         w->show();
         RunUntil([&] { return !script.Shown().empty(); });
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         static_cast<frmNewZip&>(q).mnuNew_Click();
         return fs::exists(Program() / "Pkg.zip") ? kPackageFiles : 0L;
       },
       kPackageFiles, [] { return true; },
       [] { return ui::OpenWindow<frmNewZip>() != nullptr; }, "The zip was stopped: the archive is as it was before."},
      {"frmFolder3 (Package Assets)",
       [&] {
         // Shown modal, as its menu entry shows it, with the folder added to the package.
         frmFolder3* w = ShownModal(ui::LoadWindow<frmFolder3>(frmFolder3::Request{.assetsFolderMode = true}));
         w->Dir1_Click(Internal(packMe));
         w->Command1_Click();  // Add to Package
         EXPECT_EQ(w->State().Entries.size(), 1u);
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         // A package stopped half way is offered for nothing.
         WhenShown<frmNewZip> zip(
             [](frmNewZip& z) {
               ADD_FAILURE() << "the half-made package was offered for zipping";
               z.close();
             },
             Shown::Maybe);
         static_cast<frmFolder3&>(q).Command3->click();  // Process
         return filesIn(packMeCopy);
       },
       kPackMeFiles, [&] { return filesIn(packMeCopy) > 0; },
       [] { return ui::OpenWindow<frmFolder3>() != nullptr; }, "Stopped: the package"},
      {"frmFolder4 (Package Reskins)",
       [&] {
         frmFolder4* w = ShownModal(ui::LoadWindow<frmFolder4>(frmFolder4::Request{}));
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         // A reskin package stopped half way is offered for nothing either.
         WhenShown<frmNewZip> zip(
             [](frmNewZip& z) {
               ADD_FAILURE() << "the half-made reskin package was offered for zipping";
               z.close();
             },
             Shown::Maybe);
         auto& w = static_cast<frmFolder4&>(q);
         w.Dir1_Click(Internal(packMe));  // the reskin
         w.Dir2_Click(Internal(reskinBase));
         w.Command5->click();  // Process
         return filesIn(packMeCopy);
       },
       kPackMeFiles, [&] { return filesIn(packMeCopy) > 0; },
       [] { return ui::OpenWindow<frmFolder4>() != nullptr; }, "Stopped: the package"},
      {"frmDelRoute (Package Route)",
       [&] {
         // Shown modal in its packaging mode, as its menu entry shows it, the first
         // route selected.
         frmDelRoute* w = ShownModal(ui::LoadWindow<frmDelRoute>(frmDelRoute::Request{.packageRoute = true}));
         w->Controls().List1->item(0)->setSelected(true);
         packedRoute = w->Logic().SelectedRoute()->folder;
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         static_cast<frmDelRoute&>(q).Controls().OKButton->click();  // Package Selected Route
         return filesIn(routeCopied());
       },
       kRouteFiles, [&] { return !routeCopied().empty() && filesIn(routeCopied()) > 0; },
       [] { return ui::OpenWindow<frmDelRoute>() != nullptr; }, "Stopped: the route's package",
       [&] {
         // The half-made package holds no installer: it does not look ready to install.
         const fs::path package = routeCopied().parent_path().parent_path().parent_path().parent_path();
         EXPECT_FALSE(package.empty());
         EXPECT_FALSE(fs::exists(package / "Quarnel.exe")) << package;
       }},
      // The route window's walks of all routes, a step a route: closed as the first
      // route's step starts, after the window's thread was held there a while as on a
      // loaded machine, so the walk's job has gone ahead and handed later routes' steps.
      allRoutesWalk("frmDelRoute (List ALL rolling stock used by all routes)", 21,
                    [](frmDelRoute& w) -> RouteIndexStep& { return w.Stock().StepStarted; }),
      allRoutesWalk("frmDelRoute (Print list of all Routes and Scenarios)", 12,
                    [](frmDelRoute& w) -> RouteIndexStep& { return w.Logic().RouteStarted; }),
      {"frmShowRoutes",
       [&] {
         fromMenu("mnuCorvistan");
         frmShowRoutes* w = ui::OpenWindow<frmShowRoutes>();
         // The listing waits after its first row until it is stopped (or a long while has
         // passed, when the close did not stop it): the close lands in the middle however
         // slow the machine.
         scenarioListed = false;
         if (w)
           w->ScenarioListed = [&](std::size_t rows, const std::atomic<bool>& stop) {
             if (rows != 1) return;
             scenarioListed = true;
             for (int wait = 0; wait < 2000 && !stop; ++wait) QThread::msleep(5);
           };
         return static_cast<QWidget*>(w);
       },
       [&](QWidget& q) {
         auto& w = static_cast<frmShowRoutes&>(q);
         const QPointer<frmShowRoutes> window(&w);
         long row = -1;
         for (long r = w.List1->FixedRows(); r < w.List1->Rows(); ++r)
           if (w.List1->TextMatrix(r, 1) == scenarioRoute.filename().string()) row = r;
         EXPECT_GE(row, 0) << "the route is listed";
         w.Command1_Click(row);  // lists the route's scenarios
         return window ? w.List3->Rows() - w.List3->FixedRows() : -1;
       },
       kScenarios, [&] { return scenarioListed.load(); },
       [] { return ui::OpenWindow<frmShowRoutes>() != nullptr; }, "which stopped it: {done} scenario"},
  };
  // Each pass starts from the files its row works on as they were made.
  RunTable(kRows, table, [&](const LongWork& work) {
    if (std::string(work.window) == "frmMarkers") {
      fs::remove_all(markersIn);
      fs::remove_all(markersOut);
      fs::create_directories(markersOut);
      std::string points;
      for (int p = 0; p < 2000; ++p) points += "<Placemark><name>P" + std::to_string(p) + "</name><Point><coordinates>-1.5,53.2,0</coordinates></Point></Placemark>";
      for (long i = 0; i < kMarkerFiles; ++i) {
        const std::string n = std::to_string(1000 + i).substr(1);
        TempFolders::WriteFile(markersIn / ("m" + n + ".kml"), "<kml>" + points + "</kml>");
      }
    }
    if (std::string(work.window) == "frmFolder5") {
      fs::remove_all(replaceIn);
      for (long i = 0; i < kFiles; ++i) MakeBinary(replaceIn / fileName(i), PaddedBlueprint("Acme", "b" + std::to_string(i)));
    }
    if (std::string(work.window) == "frmFolder3 (Package Assets)" || std::string(work.window) == "frmFolder4 (Package Reskins)")
      fs::remove_all(packMeCopy);
    if (std::string(work.window) == "frmAssets (Update Sounds: Mk1 coaches)") {
      fs::remove_all(coach(0).parent_path());
      for (long i = 0; i < kCoaches; ++i)
        MakeBinary(coach(i), soundfixtures::Vehicle({soundfixtures::Bogie("RA_BG_Mk1")}));
    }
    if (std::string(work.window) == "frmAssets (Make Better Snow)")
      for (long i = 0; i < kTextures; ++i) TempFolders::WriteFile(texture(i), "summer");
    if (std::string(work.window) == "frmDelRoute (Package Route)" && !routeCopied().empty())
      fs::remove_all(routeCopied().parent_path().parent_path().parent_path().parent_path());
    if (std::string(work.window) == "frmNewAP") {
      for (long i = 0; i < kEntries; ++i) fs::remove(apFolder / entryName(i));
    }
  });
}

// The housekeeping commands' batch files show only a small progress window with Cancel
// while they run, the main window held: closing that window (its title bar, Alt+F4) is
// its Cancel, the run ending after the line that runs, never a run going on unseen.
TEST_F(ClosingWhileWorking, TheBatchProgressWindowClosedCancelsItsRun) {
  const fs::path backups = Sim().parent_path() / "My Backups";
  BackupFolder = Internal(backups);
  for (const CloseBy by : {CloseBy::kTitleBar, CloseBy::kAltF4}) {
    SCOPED_TRACE(Named(by));
    fs::remove_all(backups);
    // Closed as soon as the window lets events run, as the first line starts.
    bool closed = false;
    QTimer close;
    close.setInterval(0);
    QObject::connect(&close, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != workbatch::kProgressWindow || !w->isVisible()) continue;
        close.stop();
        closed = true;
        if (by == CloseBy::kTitleBar) SendWindowSystemClose(w);
        else AltF4(w);
      }
    });
    std::vector<std::string> said;
    {
      RealBoxes boxes;
      close.start();
      frmEditor::Get().Entry("mnuBackup")->trigger();
      close.stop();
      said = boxes.Texts();
    }
    ASSERT_TRUE(closed);
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("The run was cancelled"), std::string::npos) << said.back();
    EXPECT_FALSE(fs::exists(backups / "RW_Backup1" / "Assets")) << "no line after the close ran";
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_NE(w->objectName(), workbatch::kProgressWindow) << "the progress window went with its run";
    fs::remove(Program() / "Veldanepreferences.txt");
    mainEditor::StoreSettings();
    EXPECT_TRUE(fs::exists(Program() / "Veldanepreferences.txt"));
  }
}

}  // namespace
