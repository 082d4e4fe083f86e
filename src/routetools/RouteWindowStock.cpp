// The route window's rolling-stock commands: the stock of the listed scenarios, of one
// scenario with wagon numbers, of selected scenarios with their scenery's assets, and of
// every route; and the two scanners the packager and the all-routes list use.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteScanText.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/StockScan.h"
#include "shell/MainEditor.h"

namespace {

constexpr const char* kWindow = "frmDelRoute";

QString Q(const std::string& text) { return cp1252::ToQString(text); }

// A name in the route window's work folder ("Scenery\" gives its Scenery folder).
std::string WorkFile(const std::string& name) { return paths::Join(workfolder::Path(kRouteWorkFolder), name); }

void EnsureFolder(std::string folder) {
  RunStep(kWindow, [&] {
    if (!FolderExists(folder)) MakeFolderPath(folder);
  });
}

// Copies `source` into the work folder as <stem>bin (stem ends in ".") and converts it to
// <stem>xml; the XML text, or an empty text when the converter gave none. A failing copy
// (a missing source: 53) throws for the caller's handler. The converter deletes its old
// output first, so an earlier file's XML is never read in place of this one's.
std::string ConvertWorkingCopy(const std::string& source, const std::string& stem) {
  frmDelRouteState& w = DelRouteWindowState();
  EnsureFolder(workfolder::Path(kRouteWorkFolder));
  w.WorkStem = WorkFile(stem);
  fileops::CopyFile(source, w.WorkStem + "bin");
  const converter::Result converted = converter::ToXml(w.WorkStem + "bin", w.WorkStem + "xml");
  std::string text;
  if (converted) ReadTextFile(w.WorkStem + "xml", text);
  return text;
}

// The converted text of a scenario's Scenario.bin; a failure is reported and gives "".
std::string ConvertScenario(const std::string& scenarioBin) {
  std::string text;
  RunStep(kWindow, [&] { text = ConvertWorkingCopy(scenarioBin, "Scenario."); });
  return text;
}

std::string CutAtTab(const std::string& text) {
  const std::size_t tab = text.find('\t');
  return tab == std::string::npos ? text : text.substr(0, tab);
}

// A cell of the scenario grid, read by making it the current cell; the rows the user
// selected stay as they are.
std::string Cell(FlexGrid* grid, long row, long col) {
  grid->SetRow(row);
  grid->SetCol(col);
  return grid->Text();
}

frmListRS* Result() { return frmListRS::Instance(); }

void ShowResultModal() {
  if (RouteStock::ShowResultWindow) RouteStock::ShowResultWindow();
  else frmListRS::ShowModal();
  // Unloaded now, so the next list loads a fresh window with the mode of its moment.
  RouteScans::CloseResultWindow();
}

void Guarded(const std::function<void()>& body) { RunStep(kWindow, body); }

}  // namespace

RouteStock::RouteStock(RouteWindow& window) : window_(window), c_(window.Controls()) {}

void RouteStock::Attach() {
  struct Entry {
    int number;
    void (RouteStock::*handler)();
  };
  for (const Entry& e : {Entry{3, &RouteStock::Command3_Click}, Entry{15, &RouteStock::Command15_Click},
                         Entry{19, &RouteStock::Command19_Click}, Entry{21, &RouteStock::Command21_Click}}) {
    QPushButton* button = c_.Command[static_cast<size_t>(e.number)];
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, c_.window, [this, h = e.handler] { (this->*h)(); });
  }
}

// ---- start and end ----------------------------------------------------------------------------

bool RouteStock::Begin(bool scan) {
  if (running_ || window_.Busy() || ui::BusyScope::Active()) return false;
  running_ = true;
  scan_ = scan;
  // A stray "&Abort" of an earlier scan never ends this command.
  ScanAborted = false;
  if (scan) {
    buttons_.Begin(c_);
    c_.el->SetPercent(0);
    c_.el->SetCaption("");
    c_.el->show();
  }
  return true;
}

void RouteStock::End() {
  if (scan_) {
    buttons_.End(c_);
  }
  ScanAborted = false;
  running_ = false;
  scan_ = false;
}

bool RouteStock::Aborted() {
  ui::LetEventsRunWhileBusy();
  return ScanAborted;
}

void RouteStock::Progress(long index, long count, const std::string& label) {
  const std::optional<int> percent = routescan::ProgressPercent(index, count);
  if (!percent) return;
  c_.el->SetPercent(*percent);
  c_.el->SetCaption(label + std::to_string(*percent) + " %");
}

std::string RouteStock::ScenariosFolder() const {
  return paths::Join(DelRouteWindowState().ListedRoutePath, "Scenarios");
}

// ---- List Stock used by all scenarios -----------------------------------------------------------

void RouteStock::Command15_Click() {
  if (!Begin(true)) return;
  const ProcedureScope procedure("Command15_Click");
  ui::BusyScope busy({.allowed = {c_.Command[10]}});  // only "&Abort" takes input
  c_.Label[5]->show();
  for (int hidden : {2, 8, 18}) c_.Command[static_cast<size_t>(hidden)]->hide();

  RouteScans::CloseResultWindow();
  ListWindowMode = 6;
  FlexGrid* grid = Result()->List1;
  Guarded([&] {
    grid->Clear(FlexGrid::ClearScrollable);
    grid->SetRows(1);
  });
  RouteScanValues().AssetCount = 0;
  long count = 0;
  c_.Label[5]->setText("0");

  FlexGrid* scenarios = c_.List3;
  const long rows = scenarios->Rows();
  for (long i = 0; i < rows; ++i) {
    Progress(i, rows, "Scenarios ");
    if (StepStarted) StepStarted(i);
    if (Aborted()) {
      // Nothing half-listed stays behind.
      RouteScans::CloseResultWindow();
      End();
      return;
    }
    Guarded([&] {
      const std::string folder = Cell(scenarios, i, 1);
      const std::string bin = (paths::InternalPath(ScenariosFolder()) / folder / "Scenario.bin").Text();
      if (folder.empty() || !FileExists(bin)) return;
      const std::string name = Cell(scenarios, i, 0);
      SelectedListItem = CutAtTab(name);
      mainEditor::DropHandedFile();
      ui::LetEventsRunWhileBusy();
      const std::string text = ConvertScenario(bin);
      for (const stockscan::VehicleEntry& entry : stockscan::ReadVehicleEntries(text)) {
        grid->AddItem(stockscan::ScenarioStockRow(entry, name, folder));
        ++count;
        c_.Label[5]->setText(QString::number(count));
      }
    });
    ui::LetEventsRunWhileBusy();
  }
  Progress(rows - 1, rows, "Scenarios ");

  frmListRS* r = Result();
  r->Command6->hide();
  r->Command1->show();
  r->Command3->show();
  Guarded([&] {
    grid->SetTextMatrix(0, 0, "Rolling Stock Used in " + ListedRouteName);
    grid->SetTextMatrix(0, 1, "Scenario");
    grid->SetTextMatrix(0, 2, "Folder");
    grid->SetTextMatrix(0, 3, "");
  });
  r->setWindowTitle(Q("Rolling Stock Used in " + ListedRouteName));
  Guarded([&] {
    if (grid->Rows() > 1) grid->Select(1, 0);
  });
  ui::LetEventsRunWhileBusy();
  ui::ShowModeless<frmListRS>();
  End();
}

// ---- List Stock used with wagon numbers --------------------------------------------------------

void RouteStock::Command19_Click() {
  if (!Begin(false)) return;
  const ProcedureScope procedure("Command19_Click");
  Guarded([&] {
    FlexGrid* scenarios = c_.List3;
    if (scenarios->SelectedRows() == 0) {
      TellNothingSelected();
      return;
    }
    const long row = scenarios->SelectedRow(0);
    scenarios->SetIsSelected(row, false);
    const std::string folder = Cell(scenarios, row, 1);
    const std::string bin = (paths::InternalPath(ScenariosFolder()) / folder / "Scenario.bin").Text();
    if (folder.empty() || !FileExists(bin)) {
      ui::MsgBox("There is no scenario.bin file in this folder.\r\noperation aborted.", ui::vbCritical,
                 ui::kProgramTitle);
      return;
    }
    ui::BusyScope busy;
    mainEditor::DropHandedFile();
    busy.LetEventsRun();
    const std::string text = ConvertScenario(bin);
    // Loaded anew, so its load lists this scenario's vehicles.
    RouteScans::CloseResultWindow();
    ListWindowMode = 7;
    ui::ShowModeless<frmListRS>(frmListRS::Request{.scenarioStockText = text});
  });
  End();
}

// ---- List items used by selected Scenario ------------------------------------------------------

void RouteStock::Command3_Click() {
  if (!Begin(false)) return;
  const ProcedureScope procedure("Command3_Click");
  FlexGrid* scenarios = c_.List3;
  if (scenarios->SelectedRows() == 0) {
    TellNothingSelected();
    End();
    return;
  }
  ui::BusyScope busy;
  frmDelRouteState& w = DelRouteWindowState();
  RouteScanState& s = RouteScanValues();
  s.AssetCount = 0;
  std::vector<long> selected;
  for (long i = 0; i < scenarios->SelectedRows(); ++i) selected.push_back(scenarios->SelectedRow(i));

  for (const long r : selected) {
    if (r == -1) {
      s.AssetCount = 0;
      continue;
    }
    const std::string folder = Cell(scenarios, r, 1);
    const std::string bin = (paths::InternalPath(ScenariosFolder()) / folder / "Scenario.bin").Text();
    if (folder.empty() || !FileExists(bin)) {
      ui::MsgBox("This appears to be a Quick Drive scenario, as such there\r\nis no rolling stock listed for the route.",
                 ui::vbExclamation, ui::kProgramTitle);
      break;
    }
    std::string scenery = (paths::InternalPath(ScenariosFolder()) / folder / "Scenery").Text();
    SelectedListItem = CutAtTab(Cell(scenarios, r, 0));
    mainEditor::DropHandedFile();
    busy.LetEventsRun();
    const std::string text = ConvertScenario(bin);

    // The stock window: its load in mode 6 lists the scenario's vehicles.
    RouteScans::CloseResultWindow();
    ListWindowMode = 6;
    ui::LoadWindow<frmListRS>(frmListRS::Request{.scenarioStockText = text, .reportRouteName = SelectedListItem})
        ->setWindowTitle(Q("Rolling-stock used in " + SelectedListItem));
    ShowResultModal();
    busy.LetEventsRun();

    // The asset window.
    ListWindowMode = 9;
    Guarded([&] {
      FlexGrid* grid = Result()->List1;
      grid->Clear(FlexGrid::ClearScrollable);
      grid->SetRows(1);
    });
    if (FolderExists(scenery)) {
      EnsureFolder(workfolder::Path(kRouteWorkFolder));
      EnsureFolder(paths::Join(workfolder::Path(kRouteWorkFolder), "Scenery"));
      Guarded([&] {
        RouteScans scans(c_);
        scans.CheckForFiles(scenery, "(Scenery Item)");
      });
      ui::LetEventsRunWhileBusy();
    }
    // The scanner stops at a stray abort; this command has none of its own.
    ScanAborted = false;
    Guarded([&] {
      FlexGrid* grid = Result()->List1;
      if (s.AssetCount == 0) grid->AddItem("There was no Scenery file with this scenario");
      for (long k = 1; k <= s.AssetCount; ++k) {
        const auto* path = std::get_if<std::string>(&w.AssetPaths(k));
        grid->AddItem((path ? *path : std::string()) + "\t");
      }
    });
    Result()->setWindowTitle(Q("Assets used in " + SelectedListItem));
    ui::LetEventsRunWhileBusy();
    ShowResultModal();
    ui::LetEventsRunWhileBusy();
    Guarded([&] {
      for (long k = 1; k <= s.AssetCount && k <= w.AssetPaths.UBound(); ++k) w.AssetPaths(k) = std::string();
    });
    s.AssetCount = 0;
  }
  End();
}

// ---- List ALL rolling stock used by all routes -------------------------------------------------

void RouteStock::Command21_Click() {
  if (!Begin(true)) return;
  const ProcedureScope procedure("Command21_Click");
  ui::BusyScope busy({.allowed = {c_.Command[10]}});  // only "&Abort" takes input
  frmDelRouteState& w = DelRouteWindowState();

  // The scenario grid and its hidden folder list empty: the scenario commands need a
  // route listed again afterwards.
  for (long row = c_.List3->Rows() - 1; row >= 0; --row) {
    c_.List3->RemoveItem(row);
    if (row < c_.List4->count()) delete c_.List4->takeItem(static_cast<int>(row));
  }
  ui::LetEventsRunWhileBusy();
  StockEntries.ReDim(0, 1000);
  StockEntryCount = 0;
  ui::LetEventsRunWhileBusy();

  const int routes = window_.RouteRowCount();
  for (int i = 0; i < routes; ++i) {
    Progress(i, routes, "Routes ");
    if (StepStarted) StepStarted(i);
    if (Aborted()) {
      End();
      return;
    }
    std::string name, folder;
    Guarded([&] { routelisting::SplitRouteRow(window_.RouteRow(i), name, folder); });
    folder = vb::Trim(folder);
    if (folder.empty()) continue;
    w.ListedRoutePath = (paths::InternalPath(SimulatorPath) / "content\\Routes" / folder).Text();
    std::string scenarios = paths::Join(w.ListedRoutePath, "Scenarios");
    if (!FolderExists(scenarios)) {
      ui::MsgBox("There are no scenarios in:-\r\n" + paths::DisplayText(folder), ui::vbExclamation, ui::kProgramTitle);
      continue;
    }
    ui::LetEventsRunWhileBusy();
    for (const std::string& sub : routelisting::FolderListing(scenarios)) {
      if (Aborted()) break;
      GetStock((paths::InternalPath(scenarios) / paths::NameOf(sub) / "Scenario.bin").Text());
    }
  }
  if (ScanAborted) {
    End();
    return;
  }
  Progress(routes - 1, routes, "Routes ");

  std::vector<std::string> entries;
  entries.reserve(static_cast<std::size_t>(StockEntryCount));
  for (long i = 0; i < StockEntryCount; ++i)
    if (const auto* e = std::get_if<std::string>(&StockEntries(i))) entries.push_back(*e);
  ui::LetEventsRunWhileBusy();
  frmListRS::Request list{.stockList = stockscan::DistinctStock(std::move(entries))};

  RouteScans::CloseResultWindow();
  ListWindowMode = 10;
  ui::LoadWindow<frmListRS>(list);
  ShowResultModal();
  ui::LetEventsRunWhileBusy();
  End();
}

// ---- the scanners -------------------------------------------------------------------------------

void RouteStock::GetStock(const std::string& ScenarioBinPath) {
  const ProcedureScope procedure("GetStock");
  mainEditor::DropHandedFile();
  ui::LetEventsRunWhileBusy();
  // A scenario without Scenario.bin (Quick Drive) adds nothing and is not reported.
  std::string text;
  if (FileExists(ScenarioBinPath)) text = ConvertScenario(ScenarioBinPath);
  Guarded([&] {
    for (const stockscan::VehicleEntry& entry : stockscan::ReadVehicleEntries(text)) {
      StockEntries(StockEntryCount) =
          stockscan::AllRoutesStockEntry(entry, SimulatorPath, [](const std::string& p) { return FileExists(p); });
      ++StockEntryCount;
      if (StockEntryCount > StockEntries.UBound()) StockEntries.ReDimPreserve(StockEntries.UBound() + 500);
    }
  });
  ui::LetEventsRunWhileBusy();
}

void RouteStock::CheckStock(const std::string& ScenarioFolder) {
  const ProcedureScope procedure("CheckStock");
  const std::string bin = paths::Join(ScenarioFolder, "Scenario.bin");
  mainEditor::ShowInPathBox(bin);
  mainEditor::DropHandedFile();
  ui::LetEventsRunWhileBusy();
  // A missing Scenario.bin is reported and adds no rows.
  ScratchText = ConvertScenario(bin);
  const std::string text = ScratchText;
  for (const stockscan::VehicleEntry& entry : stockscan::ReadVehicleEntries(text)) {
    const stockscan::IdentifierParts parts = stockscan::SplitIdentifier(entry.value);
    stockscan::LampOutputs lamps;
    if (!stockscan::IsExcludedSuffix(parts.suffix)) {
      std::string blueprintText;
      // A missing blueprint is reported and read as empty.
      RunStep(kWindow, [&] {
        blueprintText = ConvertWorkingCopy(
            (paths::InternalPath(SimulatorPath) / "Assets" / entry.provider / entry.product / (parts.base + ".bin")).Text(),
            parts.stem + ".");
      });
      stockscan::HasItLights(blueprintText, parts.suffix, lamps);
    }
    c_.List5->addItem(Q(stockscan::StockRow(entry.provider, entry.product, entry.value, lamps)));
  }
  ui::LetEventsRunWhileBusy();
}
