#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteWindowPacks.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <variant>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteCheck.h"
#include "routetools/RouteCheckText.h"
#include "routetools/RouteClone.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteScanText.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWork.h"

namespace {

constexpr const char* kWindow = "frmDelRoute";

void Tell(const std::string& text, int style = ui::vbExclamation) { ui::MsgBox(text, style, ui::kProgramTitle); }

// The result grid, loaded (when it is not open) or set for the showing to come in `mode`.
frmListRS* Result(int16_t mode) { return frmListRS::InMode(mode); }

// The selected route row cut at its first TAB; false when no row is selected.
bool SelectedRow(const RouteWindow& window, int& row, std::string& name, std::string& folder) {
  const QList<QListWidgetItem*> selected = window.Controls().List1->selectedItems();
  if (selected.isEmpty()) return false;
  row = window.Controls().List1->row(selected.first());
  routelisting::SplitRouteRow(window.RouteRow(row), name, folder);
  name = vb::Trim(name);
  return true;
}

// One step of "Display items used": a path or end-of-file failure is passed over, any
// other is reported; either way the command goes on with its next step.
void Step(const std::function<void()>& action) {
  RunStep(kWindow, action, {errnum::kPathFileAccess, errnum::kInputPastEnd});
}

void EnsureTempFiles() {
  Step([&] { workfolder::Ensure(kRouteWorkFolder); });
}

// The scenario folders of a route, from its own Scenarios folder, sorted by name.
std::vector<std::string> ScenarioFolders(const std::string& route) {
  std::vector<std::string> names = (paths::InternalPath(route) / "Scenarios").FolderNames();
  std::sort(names.begin(), names.end());
  return names;
}

bool ContainsAudio(const std::string& path) { return cp1252::Upper(path).find("\\AUDIO\\") != std::string::npos; }

}  // namespace

RoutePacks::RoutePacks(RouteWindow& window, RouteCheck& check)
    : window_(window), check_(check), c_(window.Controls()) {}

void RoutePacks::Attach() {
  QObject* owner = c_.window;
  QObject::connect(c_.Command[14], &QPushButton::clicked, owner, [this] { Command14_Click(); });
  QObject::connect(c_.Command[22], &QPushButton::clicked, owner, [this] { Command22_Click(); });
  QObject::connect(c_.Command[23], &QPushButton::clicked, owner, [this] { Command23_Click(); });
  c_.Command[14]->setEnabled(true);
  // In package mode the button packages the route: the packager's, not built here.
  if (!window_.PackageRoute()) {
    QObject::connect(c_.OKButton, &QPushButton::clicked, owner, [this] { OKButton_Click(); });
    c_.OKButton->setEnabled(true);
  }
}

// ---- start and end of the long scan ---------------------------------------------------------

bool RoutePacks::Begin() {
  if (running_ || window_.Busy() || ui::BusyScope::Active()) return false;
  running_ = true;
  return true;
}

void RoutePacks::End() {
  buttons_.End(c_);
  running_ = false;
}

// ---- Show Provider / Products used in selected route -----------------------------------------

void RoutePacks::Command14_Click() {
  if (!Begin()) return;
  const ProcedureScope procedure("Command14_Click");
  auto tell = [](const RuntimeError& e) { Tell(e.Description()); };
  int row = -1;
  std::string name, folder;
  SelectedRow(window_, row, name, folder);
  FlexGrid* grid = c_.List3;
  grid->Clear();
  grid->SetRows(1);
  c_.Label[3]->setText("Provider");
  c_.Label[4]->setText("Product");
  bool listed = false;
  // Every route the window's load listed under the selected row's name.
  if (row >= 0) {
    for (const auto& [listedName, listedFolder] : window_.State().ListedRoutes) {
      if (listedName != name) continue;
      std::string text;
      try {
        ReadTextFile((paths::InternalPath(SimulatorPath) / "content\\Routes" / listedFolder / "RouteProperties.xml").Text(), text);
      } catch (const RuntimeError& e) {
        tell(e);
      }
      for (const auto& [provider, product] : packusage::PreloadPairs(text)) grid->AddItem(provider + "\t" + product);
      listed = true;
    }
  }
  if (listed) {
    grid->SetCol(0);
    grid->SetColSel(0);
    grid->Sort(FlexGrid::SortGenericAscending);
    // No pair is picked until the user picks one.
    for (long r = 0; r < grid->Rows(); ++r) grid->SetIsSelected(r, false);
    c_.Command[22]->setEnabled(true);
  }
  running_ = false;
}

// ---- Display items used from selected P/P ----------------------------------------------------

void RoutePacks::Command22_Click() {
  if (!Begin()) return;
  const ProcedureScope procedure("Command22_Click");
  frmDelRouteState& w = window_.State();
  RouteScanState& s = window_.ScanState();
  RouteCheckState& t = window_.CheckState();
  // Fresh counts: this run's lists only.
  s.AssetCount = 0;
  t.UsedTextureCount = 0;
  s.UsedSoundCount = 0;
  GeometryFileCount = 0;
  // The pair.
  FlexGrid* grid = c_.List3;
  if (grid->SelectedRows() == 0) {
    TellInLanguage(356, "Please select a Provider / Product first.");
    running_ = false;
    return;
  }
  const long picked = grid->SelectedRow(0);
  grid->SetIsSelected(picked, false);
  const std::string provider = grid->TextMatrix(picked, 0);
  const std::string product = grid->TextMatrix(picked, 1);
  SelectedProvider = provider;
  SelectedProduct = product;
  // An earlier abort never ends this run.
  ScanAborted = false;
  hasUsed_ = false;
  used_ = packusage::UsedSet{};

  // The long scan: only "&Abort" takes input.
  buttons_.Begin(c_);
  if (c_.el) c_.el->show();
  bool shown = false;
  {
    ui::BusyScope busy({.allowed = {c_.Command[10]}});  // only "&Abort" takes input
    auto aborted = [] {
      if (!ScanAborted) return false;
      ScanAborted = false;
      return true;
    };
    Step([&] {
      w.AssetPaths.ReDim(0, 500);
      w.UsedTextures.ReDim(0, 500);
      w.UsedSounds.ReDim(1, 500);
      check_.Report().clear();
    });
    // Working folders.
    const std::string temp = workfolder::Path(kRouteWorkFolder);
    // The last scan's working files.
    RunStep(kWindow, "VBDeleteFolder", [&] { routework::FreshWorkFolderWhileBusy(kRouteWorkFolder); },
            {errnum::kPathFileAccess, errnum::kInputPastEnd});
    for (const char* sub : {"\\Scenery", "\\Networks\\Loft Tiles", "\\Networks\\Road Tiles"})
      Step([&] { MakeFolderPath(temp + sub); });
    // The route, and the result grid loaded afresh in mode 1.
    const std::optional<RouteWindow::Route> route = window_.SelectedRoute();
    Step([&] {
      RouteScans::CloseResultWindow();
      Result(1)->List1->SetRows(1);
    });
    if (!route) {
      End();
      return;
    }
    RoutePath = route->path;
    RouteScans scans(window_);
    scans.ReportTo = &check_.Report();  // the missing lines are kept there, not shown
    scans.FilePattern = "*.bin";
    std::string scanning;
    scans.TileStarted = [this, &scanning](long, const std::string& tile) {
      if (TileStarted) TileStarted(scanning, tile);
    };
    // The route's tiles.
    for (const auto& run : kTileRuns) {
      // Plain names, not structured bindings: a lambda may capture them on every compiler.
      const std::string folder = run.first, kind = run.second;
      EnsureTempFiles();
      scanning = kind;
      Step([&] { scans.CheckForFiles6(route->path + folder, kind, provider, product); });
      if (aborted()) {
        End();
        return;
      }
    }
    // The scenarios' own scenery, from the route's Scenarios folder.
    for (const std::string& scenario : ScenarioFolders(route->path)) {
      std::string scenery = (paths::InternalPath(route->path) / "Scenarios" / scenario / "Scenery").Text();
      if (!FolderExists(scenery)) continue;
      EnsureTempFiles();
      scanning = "(Scenery Item)";
      Step([&] { scans.CheckForFiles6(scenery, "(Scenery Item)", provider, product); });
      if (ScanAborted) break;
    }
    if (aborted()) {
      End();
      return;
    }
    // Distinct blueprints: sorted ignoring letter case, repeats dropped.
    DistinctAssetPaths.clear();
    Step([&] {
      std::vector<std::string> all;
      for (long k = 1; k <= s.AssetCount; ++k)
        if (const auto* p = std::get_if<std::string>(&w.AssetPaths(k))) all.push_back(*p);
      // What the route's own properties name of this pack (its terrain, weather and
      // template) is used though no tile places it.
      std::string properties;
      const std::string propertiesFile = (paths::InternalPath(route->path) / "RouteProperties.xml").Text();
      if (FileExists(propertiesFile)) ReadTextFile(propertiesFile, properties);
      for (const std::string& id : packusage::NamedBlueprints(properties, provider, product))
        all.push_back(routescan::BlueprintFile(SimulatorPath, provider, product, id));
      DistinctAssetPaths =
          work::OffThread([&all](const work::StopFlag&) { return routescan::DistinctPaths(all); });
    });
    FlexGrid* result = Result(1)->List1;
    result->SetRows(1);
    if (DistinctAssetPaths.empty()) {
      result->AddItem("No shapes used by this provider/product");
    } else {
      // The blueprints.
      for (const std::string& p : DistinctAssetPaths) result->AddItem(p);
      // Sound blueprints to the audio finder, the others to the geometry finder.
      grid->SetRows(0);
      std::vector<std::string> audio;
      for (const std::string& p : DistinctAssetPaths) {
        if (ContainsAudio(p)) audio.push_back(p);
        else grid->AddItem(p);
      }
      Step([&] { scans.GetAudio(audio); });
      // Shapes, cross sections, animations and scripts.
      Step([&] { scans.FindGeopcdx2(); });
      for (long k = 0; k <= GeometryFileCount; ++k)
        if (GeometryFiles.Dimensioned() && k <= GeometryFiles.UBound()) result->AddItem(GeometryFiles(k));
      // Their textures.
      if (aborted()) {
        End();
        return;
      }
      Step([&] { check_.FindTextures3(provider, product); });
      for (QWidget* shownControl : {static_cast<QWidget*>(c_.List3), static_cast<QWidget*>(c_.Label[3]),
                                    static_cast<QWidget*>(c_.Label[4])})
        if (shownControl) shownControl->show();
      if (aborted()) {
        End();
        return;
      }
      // Textures, then sounds, in index order.
      for (long k = 0; k <= t.UsedTextureCount && k <= w.UsedTextures.UBound(); ++k)
        if (const auto* p = std::get_if<std::string>(&w.UsedTextures(k)); p && !p->empty()) result->AddItem(*p);
      for (long k = 1; k <= s.UsedSoundCount && k <= w.UsedSounds.UBound(); ++k)
        if (!w.UsedSounds(k).empty()) result->AddItem(w.UsedSounds(k));
    }
    // Shown modal in mode 12 once the scan's guard has ended; closing it hands the list
    // back (UsedItems).
    Result(1)->SetMode(12);
    shown = true;
  }
  if (shown) {
    const std::shared_ptr<const frmListRS::Result> used = Result(12)->HandBack();
    if (ShowUsedWindow) ShowUsedWindow();
    else frmListRS::ShowModal();
    RouteScans::CloseResultWindow();
    TakeUsedList(*used);
    c_.Command[23]->setEnabled(true);
    buttons_.wasEnabled[2] = true;  // Command4, the route check, is usable after this list
  }
  End();
}

void RoutePacks::TakeUsedList(const frmListRS::Result& list) {
  used_ = packusage::UsedSet{};
  if (list.rows.Dimensioned())
    for (long k = list.rows.LBound(); k <= list.lastRow && k <= list.rows.UBound(); ++k) used_.Add(list.rows(k));
  hasUsed_ = true;
}

// ---- Display items NOT used -------------------------------------------------------------------

void RoutePacks::Command23_Click() {
  if (!Begin()) return;
  const ProcedureScope procedure("Command23_Click");
  if (!hasUsed_) {
    Tell("There is no list of the items used yet.\r\nRun \"Display items used from selected P/P\" and close "
         "its list first.");
    running_ = false;
    return;
  }
  const bool batch = ui::MsgBox(std::string("Do you wish to add 'DEL ' to each item so that the\r\n") +
                                    "list can be saved as a batch file to enable you to\r\n" +
                                    "delete unused items (Can be very dangerous in \r\n" + "inexperienced hands.....)",
                                ui::vbYesNo + ui::vbQuestion, ui::kProgramTitle) == ui::vbYes;
  // The pack folder is one folder two levels below Assets, or nothing is listed.
  if (!packusage::PlainPackName(SelectedProvider, SelectedProduct)) {
    Tell("\"" + SelectedProvider + "\\" + SelectedProduct +
         "\" is not a plain provider and product name.\r\nNothing has been listed.");
    running_ = false;
    return;
  }
  RunStep(kWindow, [&] {
    // The walk of the pack and the comparison are pure file and text work: they run as a
    // job on a worker, handing the rows over in batches, while the window stays painted
    // and the user's input waits. A walk stopped on the way lists nothing.
    std::optional<ui::BusyScope> busy;
    busy.emplace();
    const std::string folder = (paths::InternalPath(SimulatorPath) / "Assets" / SelectedProvider / SelectedProduct).Text();
    FlexGrid* result = nullptr;
    // A list window still open from before is closed, so this list stands alone.
    auto fresh = [&] {
      if (result) return;
      RouteScans::CloseResultWindow();
      result = frmListRS::Load(frmListRS::Request{.mode = 12, .saveAsBatch = batch})->List1;
      result->SetRows(1);
    };
    struct Walked {
      std::vector<std::string> files, leftOut;
      bool stopped = false;
    };
    Walked walked = work::RunJob<std::string>(
        *busy,
        [&](work::Channel<std::string>& out) {
          Walked w;
          w.files = packusage::ProductFiles(folder, out.Stop());
          packusage::UnusedList list = packusage::UnusedFiles(w.files, used_, batch);
          for (std::string& row : list.rows) {
            if (out.Stopped()) break;
            out.Report(std::move(row));
          }
          w.leftOut = std::move(list.leftOut);
          w.stopped = out.Stopped();
          return w;
        },
        [&](std::vector<std::string>& rows) {
          fresh();
          for (const std::string& r : rows) result->AddItem(r);
        });
    ProductFiles = std::move(walked.files);
    ProductFileCount = static_cast<int32_t>(ProductFiles.size()) - 1;
    if (walked.stopped) return;
    fresh();
    if (!walked.leftOut.empty()) {
      std::string text = "These files cannot be written safely as batch lines (a name holds a double quote "
                         "or a line break) and are left out of the list:";
      for (const std::string& f : walked.leftOut) text += "\r\n" + f;
      Tell(text);
    }
    busy.reset();
    if (ShowUnusedWindow) ShowUnusedWindow();
    else Result(12)->show();
  });
  running_ = false;
}

void RoutePacks::ListProductFiles(const std::string& folderPath) {
  ProductFiles = work::OffThread([&](const work::StopFlag&) { return packusage::ProductFiles(folderPath); });
  ProductFileCount = static_cast<int32_t>(ProductFiles.size()) - 1;
}

// ---- Delete Selected Route -------------------------------------------------------------------

void RoutePacks::OKButton_Click() {
  if (window_.PackageRoute()) return;  // packaging, not deletion
  if (!Begin()) return;
  const ProcedureScope procedure("OKButton_Click");
  int row = -1;
  std::string name, folder;
  if (!SelectedRow(window_, row, name, folder)) {
    running_ = false;
    return;
  }
  folder = vb::Trim(folder);
  // Only the route's own folder directly under Content\Routes, named by its row.
  if (!packusage::RouteFolderDeletable(folder)) {
    Tell("The selected route's folder name \"" + folder +
         "\" does not name one route folder under Content\\Routes.\r\nNothing has been deleted.");
    running_ = false;
    return;
  }
  if (ui::MsgBox("Do you really wish to delete the selected route?", ui::vbYesNo + ui::vbExclamation,
                 ui::kProgramTitle) != ui::vbYes) {
    running_ = false;
    return;
  }
  const std::string path = (paths::InternalPath(SimulatorPath) / "Content\\Routes" / folder).Text();
  bool gone = false;
  std::string why;
  RunStep(kWindow, CurrentProcedureName, [&] {
    // The delete runs on a worker; the window stays painted while the user's input waits.
    ui::BusyScope busy;
    const std::string simulator = SimulatorPath;
    gone = work::Run(busy, [&](const work::StopFlag&) { return routeclone::DeleteContentFolder(path, &why, simulator); });
  });
  if (!gone) {
    Tell("The route folder\r\n" + paths::DisplayText(path) + "\r\ncould not be deleted." +
         (why.empty() ? "" : "\r\n" + why));
    running_ = false;
    return;
  }
  delete c_.List1->takeItem(row);
  if (c_.Label[7]) c_.Label[7]->setText(QString::number(c_.List1->count()));
  // A scenario list of the deleted route goes with it.
  frmDelRouteState& st = window_.State();
  if (!st.ListedRoutePath.empty() && cp1252::EqualsNoCase(st.ListedRoutePath, path)) {
    for (long r = c_.List3->Rows() - 1; r >= 0; --r) {
      c_.List3->RemoveItem(r);
      if (r < c_.List4->count()) delete c_.List4->takeItem(static_cast<int>(r));
    }
    st.ListedRoutePath.clear();
    st.ScenariosFolderPath.clear();
  }
  running_ = false;
}
