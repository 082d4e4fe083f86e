#include "packaging/RoutePackager.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>

#include "assets/LampEntries.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/PeopleFiles.h"
#include "foundation/myfile.h"
#include "packaging/PackageBatch.h"
#include "packaging/PackageText.h"
#include "packaging/PackagingShared.h"
#include "packaging/RoutePackageText.h"
#include "packaging/frmNewZip.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FileOpsSync.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/TreeWalk.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteCheckText.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindow.h"
#include "routetools/frmDelRoute.h"

namespace {

constexpr char kWindow[] = "frmDelRoute";

void Warn(const std::string& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle); }

// Copies the folder `from` with everything below it into `to` (made as needed),
// replacing files of the same name, and stops between two files when `stop` is set.
// The first failure is kept in `failure`, the links met (never copied nor followed) in
// `links`; the copy goes on with the next file.
void CopyTree(const paths::InternalPath& from, const paths::InternalPath& to, const work::StopFlag& stop,
              std::string& failure, std::vector<paths::InternalPath>& links) {
  paths::TreeCopy copy = paths::CopyTree(from, to, [&stop] { return stop.load(); });
  if (failure.empty()) failure = copy.failure;
  links.insert(links.end(), copy.links.begin(), copy.links.end());
}

// What a packaging command left undone, told once it has ended.
struct Leftovers {
  std::vector<packaging::CopyRun> runs;
  std::vector<std::string> leftOut;  // report lines that gave no copy line, with why
  std::string batchFile;
  void Tell() const {
    for (const packaging::CopyRun& run : runs) packaging::ShowFailedLines(run, batchFile);
    if (leftOut.empty()) return;
    std::string text = "These lines of the route's lists were left out (nothing was copied for them):";
    const size_t shown = std::min<size_t>(leftOut.size(), 15);
    for (size_t i = 0; i < shown; ++i) text += "\r\n" + leftOut[i];
    if (leftOut.size() > shown) text += "\r\n… and " + std::to_string(leftOut.size() - shown) + " more.";
    Warn(text);
  }
};

// The four reports' copy lines into `destinationRoot` (ending in "\"), phase by phase;
// false (after a message) when a report is missing, a line holds no "," where
// `wholeLinesOnly` asks for one, or the run was stopped. `name` is the route's display
// name, under which the route check saved its reports. The copies wait for the caller's
// packaging::FlushCopies.
bool CopyReportedFiles(ui::BusyScope& busy, const std::string& name, const std::string& destinationRoot,
                       const std::vector<std::string>& changeable, bool wholeLinesOnly, Leftovers& left);

}  // namespace

RoutePackager::RoutePackager(RouteWindow& window, RouteStock& stock)
    : window_(window), stock_(stock), c_(window.Controls()) {}

namespace {

// The window owns the packager's life: it is deleted with the window.
struct Holder : QObject {
  explicit Holder(frmDelRoute& w) : QObject(&w), packager(w.Logic(), w.Stock()) { setObjectName(kHolderName); }
  static constexpr char kHolderName[] = "RoutePackager";
  RoutePackager packager;
};

}  // namespace

void RoutePackager::AttachTo(frmDelRoute& window) { (new Holder(window))->packager.Attach(); }

const RoutePackager* RoutePackager::Of(const frmDelRoute& window) {
  const auto* holder =
      dynamic_cast<const Holder*>(window.findChild<QObject*>(Holder::kHolderName, Qt::FindDirectChildrenOnly));
  return holder ? &holder->packager : nullptr;
}

void RoutePackager::Attach() {
  QObject* owner = c_.window;
  if (window_.PackageRoute()) {
    QObject::connect(c_.OKButton, &QPushButton::clicked, owner, [this] { OKButton_Click(); });
    c_.OKButton->setEnabled(true);
  }
  QObject::connect(c_.Command[16], &QPushButton::clicked, owner, [this] { Command16_Click(); });
  QObject::connect(c_.Command[5], &QPushButton::clicked, owner, [this] { Command5_Click(); });
  QObject::connect(c_.Command[6], &QPushButton::clicked, owner, [this] { Command6_Click(); });
  QObject::connect(c_.mnuCRF, &QAction::triggered, owner, [this] { mnuCRF_Click(); });
  for (QPushButton* b : {c_.Command[16], c_.Command[5], c_.Command[6]}) b->setEnabled(true);
  c_.mnuCRF->setEnabled(true);
}

// ---- Package Selected Route -------------------------------------------------------------------

void RoutePackager::OKButton_Click() {
  const ProcedureScope procedure("OKButton_Click");
  if (window_.Busy() || ui::BusyScope::Active()) return;
  const std::optional<RouteWindow::Route> route = window_.SelectedRoute();
  if (!route) {
    Warn("Select the route to package in the list first: nothing has been packaged.");
    return;
  }
  const std::string name = packaging::RoutePackageName(route->name);
  const paths::InternalPath root = paths::InternalPath(paths::ProgramFolder()) / name;
  int marker = 0;
  std::string tested = route->name;
  // What failed, one line each, for the closing message; `missing` names the simulator's
  // folder a step found missing, told with that step's failure.
  std::vector<std::string> failures;
  std::string missing;
  // A failing step is told with the error's own text, the step reached and the folder last
  // tested, in one sentence; the file and the system's reason, and a folder found missing,
  // follow it on lines of their own. The next step goes on.
  auto fail = [&](const std::string& error, const std::string& reason) {
    std::string text = "Error " + error + " occurred in OKButton A= " + std::to_string(marker) +
                       "strTemp = " + paths::DisplayTextIn(tested);
    if (!reason.empty() && reason != error) text += "\r\n" + paths::DisplayTextIn(reason);
    if (!missing.empty()) text += "\r\nThis folder does not exist: " + paths::DisplayText(missing);
    Warn(text);
    const std::string description = reason.empty() ? error : reason;
    failures.push_back(missing.empty() ? description + " (" + paths::DisplayTextIn(tested) + ")"
                                       : description + ": " + paths::DisplayText(missing));
    missing.clear();
  };
  auto step = [&](const std::function<void()>& body) {
    try {
      body();
    } catch (const RuntimeError& e) {
      const std::string standard = RuntimeError::StandardText(e.Number());
      fail(standard.empty() ? e.Description() : standard, e.Description());
    }
  };
  bool aborted = false;
  std::vector<paths::InternalPath> links;  // met in the copied folders, left out
  {
    ScanButtons buttons;
    buttons.Begin(c_);
    ScanAborted = false;
    ui::BusyScope busy({.allowed = {c_.Command[10]}});
    c_.el->SetCaption("");
    c_.el->SetPercent(0);
    c_.el->show();
    auto make = [&](const paths::InternalPath& folder) {
      tested = folder.Text();
      if (!folder.IsFolder()) fileops::MakeFolder(folder.Text());
    };
    const paths::InternalPath railworks = root / "RailWorks";
    const paths::InternalPath routeCopy = railworks / "Content\\Routes" / route->folder;
    step([&] { make(root); });
    step([&] {
      make(railworks);
      c_.el->SetPercent(25);
      marker = 3;
    });
    step([&] { make(railworks / "Content"); });
    step([&] {
      make(railworks / "Assets");
      c_.el->SetPercent(50);
      marker = 4;
    });
    step([&] {
      make(railworks / "Content\\Routes");
      marker = 5;
    });
    step([&] {
      make(routeCopy);
      c_.el->SetPercent(75);
      marker = 8;
    });
    step([&] {
      fileops::CopyFile(paths::ProgramFile("Quarnel.exe"), (root / "Quarnel.exe").Text());
      marker = 9;
    });
    const paths::InternalPath source(route->path);
    std::string failure;
    // Nothing outside the simulator folder is read into a package: a folder reached
    // through a link that leads out of it is left out and named.
    if (const paths::InternalPath out = paths::LinkLeadingOut(SimulatorPath, source.Text()); !out.Empty()) {
      links.push_back(out);
      failure = "The route's folder is read through a link that leads out of the simulator folder: " + out.Display();
    } else {
      work::Run(busy, [&](const work::StopFlag& stop) {
        CopyTree(source, routeCopy, stop, failure, links);
        return 0;
      });
    }
    aborted = busy.AbortRequested() || ScanAborted;
    if (!failure.empty()) fail(failure, "");
    marker = 10;
    step([&] { fileops::DeleteFile((routeCopy / "Scenarios.bin").Text()); });
    if (!aborted) {
      std::string properties;
      step([&] {
        const std::string file = (source / "RouteProperties.xml").Text();
        if (FileExists(file)) ReadTextFile(file, properties);
      });
      int32_t position = static_cast<int32_t>(properties.find("<BlueprintID>") + 1);
      std::string provider, product;
      routetext::GetDetail(properties, position, "Provider", provider);
      routetext::GetDetail(properties, position, "Product", product);
      if (!paths::IsPlainName(provider) || !paths::IsPlainName(product)) {
        Warn("The route's template names no provider and product folder (\"" + provider + "\", \"" + product +
             "\"): its TemplateRoutes and RouteMarkers folders have not been packaged.");
      } else {
        const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets" / provider / product;
        const paths::InternalPath target = railworks / "Assets" / provider / product;
        step([&] {
          tested = (target / "TemplateRoutes").Text();
          MakeFolderPath(tested);
        });
        step([&] {
          tested = (target / "RouteMarkers").Text();
          MakeFolderPath(tested);
        });
        // The simulator's Templateroutes into the package's TemplateRoutes; RouteMarkers
        // only when the product has one (else the package's stays empty).
        struct TemplateFolder {
          const char* from;
          const char* to;
          bool required;
        };
        for (const TemplateFolder& f : {TemplateFolder{"Templateroutes", "TemplateRoutes", true},
                                        TemplateFolder{"RouteMarkers", "RouteMarkers", false}}) {
          const paths::InternalPath from = assets / f.from;
          if (!f.required && !from.IsFolder()) continue;
          if (const paths::InternalPath out = paths::LinkLeadingOut(SimulatorPath, from.Text()); !out.Empty()) {
            links.push_back(out);
            continue;
          }
          step([&] {
            if (!from.IsFolder()) {
              missing = from.Text();
              throw RuntimeError(errnum::kPathNotFound);
            }
            std::string copyFailure;
            work::Run(busy, [&](const work::StopFlag& stop) {
              CopyTree(from, target / f.to, stop, copyFailure, links);
              return 0;
            });
            if (!copyFailure.empty()) throw RuntimeError(errnum::kPathFileAccess, copyFailure);
          });
        }
      }
      c_.el->SetPercent(100);
    }
    // A Stop during the template copies leaves the package as unfinished as one during
    // the route's.
    aborted = aborted || busy.AbortRequested() || ScanAborted;
    buttons.End(c_);
    ScanAborted = false;
  }
  if (!links.empty()) Warn(paths::LinksLeftOut(links, "packed"));
  if (aborted) {
    // The installer would make the half-made package look whole and ready to install:
    // it is taken out again (the program keeps its own copy).
    std::string installer;
    if (const paths::InternalPath copied = root / "Quarnel.exe"; copied.Exists()) {
      try {
        fileops::DeleteFile(copied.Text());
        installer = "\r\nThe route installer Quarnel.exe was taken out of it again: the package is not whole.";
      } catch (const RuntimeError& e) {
        installer = "\r\nThe route installer " + paths::DisplayText(copied.Text()) +
                    " could not be taken out of it (" + e.Description() + "): the package is not whole.";
      }
    }
    Warn("Stopped: the route's package " + paths::DisplayText(root.Text()) + " holds what was copied so far." +
         installer);
    return;
  }
  // A package with a step missing is no route saved for distribution: it says what is
  // missing and offers nothing more.
  if (!failures.empty()) {
    std::string text = "Your Route has not been packaged whole in " + paths::DisplayText(root.Text()) + ":";
    for (const std::string& f : failures) text += "\r\n" + f;
    Warn(text);
    return;
  }
  const int answer = ui::MsgBox("Your Route is now saved in " + paths::DisplayText(root.Text()) +
                                    "\r\nDo you wish to add Assets ready for distribution?",
                                ui::vbYesNo + ui::vbInformation, ui::kProgramTitle);
  if (answer == ui::vbYes) Command16_Click();
}

// ---- the route's assets --------------------------------------------------------------------------

namespace {
// One phase's copy lines, made from its list off the window's thread (while the phase
// before it copies); what it has to tell waits for its turn.
struct PhaseLines {
  std::string batch;
  std::vector<std::string> leftOut;        // as Leftovers keeps them
  std::optional<std::string> noComma;      // the first line without "," where one is asked for
  std::optional<RuntimeError> readFailed;  // the list could not be read (whatever was read is used)
};

PhaseLines MakePhaseLines(const std::string& report, size_t phase, const std::string& simulatorPath,
                          const std::string& destinationRoot, bool wholeLinesOnly) {
  PhaseLines made;
  std::string text;
  try {
    ReadPeopleFile(report, text);
  } catch (const RuntimeError& e) {
    made.readFailed = e;
  }
  if (phase == 0) made.batch = "chcp 1252\r\n";
  for (const std::string& line : packaging::TextLines(text, true)) {
    if (wholeLinesOnly && !line.empty() && line.find(',') == std::string::npos) {
      made.noComma = line;
      break;
    }
    const packaging::AssetLine copy =
        packaging::AssetCopyLine(line, static_cast<int>(phase + 1), simulatorPath, destinationRoot);
    if (!copy.refused.empty()) made.leftOut.push_back(paths::DisplayTextIn(line) + " (" + copy.refused + ")");
    made.batch += copy.line;
  }
  return made;
}

bool CopyReportedFiles(ui::BusyScope& busy, const std::string& name, const std::string& destinationRoot,
                       const std::vector<std::string>& changeable, bool wholeLinesOnly, Leftovers& left) {
  const auto& phases = packaging::ReportPhases();
  std::array<std::string, 4> reports;
  for (size_t p = 0; p < phases.size(); ++p) {
    reports[p] = paths::ProgramFile("Reports\\" + routescan::SafeReportName(name) + phases[p].suffix);
    if (!FileExists(reports[p])) {
      Warn(std::string(phases[p].missing) + "\r\n" + paths::DisplayText(reports[p]));
      return false;
    }
  }
  const std::string batchFile = paths::Join(workfolder::Ensure(kPackagingWorkFolder), "do_read.bat");
  left.batchFile = batchFile;
  // Each phase's lines are made on the pool, taken in order: a phase copies while the
  // next one's lines are made. (The copies go into the package, never into the lists.)
  work::InOrder<PhaseLines> made(phases.size());
  for (size_t p = 0; p < phases.size(); ++p)
    made.Add([report = reports[p], p, simulator = SimulatorPath, destinationRoot,
              wholeLinesOnly](const work::StopFlag&) {
      return MakePhaseLines(report, p, simulator, destinationRoot, wholeLinesOnly);
    });
  for (size_t p = 0; p < phases.size(); ++p) {
    std::optional<PhaseLines> lines = made.Next();
    if (!lines) return false;  // stopped
    RunStep(kWindow, [&] {
      if (lines->readFailed) throw *lines->readFailed;
    }, {errnum::kPathFileAccess});
    left.leftOut.insert(left.leftOut.end(), std::make_move_iterator(lines->leftOut.begin()),
                        std::make_move_iterator(lines->leftOut.end()));
    if (lines->noComma) {
      Warn("This line of " + paths::DisplayText(reports[p]) + " has no \",\"; nothing more has been copied:\r\n" +
           *lines->noComma);
      return false;
    }
    left.runs.push_back(packaging::RunCopyBatch(busy, batchFile, lines->batch + "\r\n", changeable, false));
    if (left.runs.back().stopped || busy.AbortRequested()) return false;
  }
  return true;
}
}  // namespace

void RoutePackager::Command16_Click() {
  const ProcedureScope procedure("Command16_Click");
  if (window_.Busy() || ui::BusyScope::Active()) return;
  const std::optional<RouteWindow::Route> route = window_.SelectedRoute();
  if (!route) {
    Warn("Select the route whose assets are to be packaged in the list first: nothing has been packaged.");
    return;
  }
  const std::string name = packaging::RoutePackageName(route->name);
  const std::string root = paths::Join(paths::ProgramFolder(), name);
  const std::string destinationRoot = root + "\\RailWorks\\Assets\\";
  Leftovers left;
  bool done = false;
  {
    ScanButtons buttons;
    buttons.Begin(c_);
    ScanAborted = false;
    // The copies of every list reach the disk together, once, before the result is told.
    const fileops::SyncBatch sync;
    ui::BusyScope busy({.allowed = {c_.Command[10]}});
    c_.el->show();
    // Only the packagers' own work folder is emptied: other windows keep theirs.
    RunStep(kWindow, [] { workfolder::Fresh(kPackagingWorkFolder); }, {errnum::kPathFileAccess});
    RunStep(kWindow, [] { fileops::DeleteFile(paths::ProgramFile("Do_Run.bat")); }, {errnum::kPathFileAccess});
    RunStep(kWindow, [&] { MakeFolderPath((paths::InternalPath(root) / "RailWorks" / "Assets").Text()); }, {errnum::kPathFileAccess});
    const std::vector<std::string> changeable{root, workfolder::Path(kPackagingWorkFolder)};
    done = CopyReportedFiles(busy, route->name, destinationRoot, changeable, false, left);
    if (done) {
      // The terrain's environment folder, unless it is the simulator's own (Kuju).
      std::string properties;
      RunStep(kWindow, [&] {
        const std::string file = paths::Join(route->path, "RouteProperties.xml");
        if (FileExists(file)) ReadTextFile(file, properties);
      }, {errnum::kPathFileAccess});
      const size_t terrain = properties.find("<TerrainBlueprint>");
      int32_t position = terrain == std::string::npos ? 0 : static_cast<int32_t>(terrain + 1);
      std::string provider, product;
      routetext::GetDetail(properties, position, "Provider", provider);
      if (provider != "Kuju") {
        routetext::GetDetail(properties, position, "Product", product);
        const std::optional<std::string> line =
            paths::IsPlainName(provider) && paths::IsPlainName(product)
                ? packaging::EnvironmentLine(SimulatorPath, provider, product, destinationRoot)
                : std::nullopt;
        const paths::InternalPath out =
            line ? paths::LinkLeadingOut(SimulatorPath, (paths::InternalPath(SimulatorPath) / "Assets" / provider /
                                                         product / "Environment").Text())
                 : paths::InternalPath();
        if (!out.Empty()) {
          left.leftOut.push_back(paths::LinksLeftOut({out}, "packed") + " that leads out of the simulator folder");
        } else if (!line) {
          Warn("The route's terrain names no provider and product folder (\"" + provider + "\", \"" + product +
               "\"): its Environment folder has not been packaged.");
        } else {
          left.runs.push_back(packaging::RunCopyBatch(busy, left.batchFile, *line + "\r\n", changeable, false));
        }
      }
    }
    left.runs.push_back(packaging::FlushCopies(busy));
    buttons.End(c_);
    ScanAborted = false;
  }
  left.Tell();
  if (!done) return;
  const int answer = ui::MsgBox("Your Route is now saved in " + paths::DisplayText(root) +
                                    "\r\nDo you wish it to be automatically zipped up ready for distribution?",
                                ui::vbYesNo + ui::vbInformation, ui::kProgramTitle);
  if (answer == ui::vbYes) {
    ui::ShowModal<frmNewZip>(frmNewZip::Request{name});
  }
}

void RoutePackager::mnuCRF_Click() {
  const ProcedureScope procedure("mnuCRF_Click");
  if (window_.Busy() || ui::BusyScope::Active()) return;
  if (ui::MsgBox("To use this option, you must have already saved the\r\nSounds,Textures,GeoShapes and Assets.csv "
                 "files\r\nFrom the 'Check Route' option",
                 ui::vbOKCancel + ui::vbInformation, ui::kProgramTitle) == ui::vbCancel)
    return;
  const std::optional<RouteWindow::Route> route = window_.SelectedRoute();
  if (!route) {
    Warn("Select the route in the list first: no asset folder has been made.");
    return;
  }
  const std::string folder = paths::Join(SimulatorPath, "Assets_" + routescan::SafeReportName(route->name));
  Leftovers left;
  bool done = false;
  {
    ScanButtons buttons;
    buttons.Begin(c_);
    ScanAborted = false;
    const fileops::SyncBatch sync;  // the lists' copies flushed once
    ui::BusyScope busy({.allowed = {c_.Command[10]}});
    RunStep(kWindow, [&] { MakeFolderPath(folder); });
    done = CopyReportedFiles(busy, route->name, folder + "\\", {folder, workfolder::Path(kPackagingWorkFolder)},
                             true, left);
    left.runs.push_back(packaging::FlushCopies(busy));
    buttons.End(c_);
    ScanAborted = false;
  }
  left.Tell();
  if (done)
    ui::MsgBox("The route's asset files are now in " + paths::DisplayText(folder), ui::vbOKOnly + ui::vbInformation,
               ui::kProgramTitle);
}

// ---- scenarios ---------------------------------------------------------------------------------------

void RoutePackager::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  if (window_.Busy() || ui::BusyScope::Active()) return;
  FlexGrid* grid = c_.List3;
  long row = -1;
  for (long r = 0; r < grid->Rows() && row < 0; ++r)
    if (grid->IsSelected(r)) row = r;
  if (row < 0) {
    TellNothingSelected();
    return;
  }
  grid->SetIsSelected(row, false);
  const std::string folderName = grid->TextMatrix(row, 1), displayName = grid->TextMatrix(row, 0);
  const frmDelRouteState& s = window_.State();
  const std::string scenarioFolder = (paths::InternalPath(s.ListedRoutePath) / "Scenarios" / folderName).Text();
  const std::string package =
      recorded_.Package.empty() ? packaging::ScenarioPackageName(displayName) : recorded_.Package;
  const std::optional<std::string> line =
      paths::IsPlainName(folderName)
          ? packaging::ScenarioCopyLine(scenarioFolder, SimulatorPath, paths::Join(paths::ProgramFolder(), package))
          : std::nullopt;
  if (!line) {
    Warn("This scenario's folder cannot be packaged (it does not lie in the simulator's routes, or its path "
         "cannot be written into a batch line):\r\n" + paths::DisplayText(scenarioFolder));
    return;
  }
  c_.window->setCursor(Qt::WaitCursor);
  if (!stock_.CheckStock(scenarioFolder)) {
    // "&Abort": the scenario is not added.
    c_.window->unsetCursor();
    return;
  }
  c_.List4->addItem(cp1252::ToQString(scenarioFolder));
  recorded_.Package = package;
  recorded_.PackageBatchText += *line;
  // The scenario's line in the route list, named from the simulator folder down; it holds
  // no TAB, so it is never taken for a route.
  std::string sim = SimulatorPath;
  while (sim.size() > 1 && sim.back() == '\\') sim.pop_back();
  const std::string treeLine = packaging::LastName(sim) + scenarioFolder.substr(sim.size());
  int at = 0;
  while (at < c_.List1->count() && cp1252::CompareNoCase(window_.RouteRow(at), treeLine) <= 0) ++at;
  auto* item = new QListWidgetItem(cp1252::ToQString(treeLine));
  item->setData(Qt::UserRole, QByteArray::fromStdString(treeLine));
  c_.List1->insertItem(at, item);
  c_.window->unsetCursor();
  ui::MsgBox("Scenario Added - Add another or click Process to finish.", ui::vbOKOnly + ui::vbInformation,
             ui::kProgramTitle);
}

void RoutePackager::Command6_Click() {
  const ProcedureScope procedure("Command6_Click");
  if (window_.Busy() || ui::BusyScope::Active()) return;
  ScenarioPackagerState& s = recorded_;
  if (s.Package.empty() || s.PackageBatchText.empty()) {
    Warn("No scenario has been added to a package: add one with \"Add to Package\" first.");
    return;
  }
  // Repeated rows of the sorted stock list shrink to one.
  QListWidget* list = c_.List5;
  for (int i = list->count() - 1; i >= 0; --i) {
    const QString above = i > 0 ? list->item(i - 1)->text() : QString();
    if (list->item(i)->text() == above) delete list->takeItem(i);
  }
  const std::string root = paths::Join(paths::ProgramFolder(), s.Package);
  std::string work;
  if (!RunStep(kWindow, [&work] { work = workfolder::Ensure(kPackagingWorkFolder); })) return;
  if (LightPackNeeded) {
    // The light models as the simulator takes them: the pack's lamps made blueprints.
    const std::string staging = paths::Join(work, "TamselLights");
    bool staged = false;
    RunStep(kWindow, [&] { staged = assets::lamps::StageLightPack(staging); });
    if (staged) {
      if (const std::optional<std::string> line = packaging::LightPackLine(staging, root)) s.PackageBatchText += *line;
    }
    LightPackNeeded = false;
  }
  const std::string batchFile = paths::Join(work, "do_read.bat");
  packaging::CopyRun run;
  {
    ui::BusyScope busy({.allowed = {c_.Command[10]}});
    run = packaging::RunCopyBatch(busy, batchFile, s.PackageBatchText + "\r\n", {root, work});
    // Each recorded line runs at one Process only.
    s.PackageBatchText.clear();
    RunStep(kWindow, [&] { fileops::CopyFile(paths::ProgramFile("Quarnel.exe"), paths::Join(root, "Pellowin.exe")); });
  }
  packaging::ShowFailedLines(run, batchFile);
  packaging::OfferZip("Your Scenario(s) are now saved in ", root, s.Package);
}
