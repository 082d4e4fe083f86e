#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteCheck.h"

#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>
#include <tuple>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/WorkFolder.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteCheckText.h"
#include "routetools/RouteScanText.h"
#include "routetools/RouteScans.h"
#include "routetools/RouteText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWork.h"
#include "routetools/ScanJob.h"

using namespace routescan;

namespace {

constexpr const char* kWindow = "frmDelRoute";
// The longest list of placed blueprints folded into distinct paths on the window's thread.
constexpr std::size_t kFoldedInPlace = 100000;
const char* const kCRLF = "\r\n";

void DeleteQuietly(const std::string& path) {
  try {
    if (FileExists(path)) fileops::DeleteFile(path);
  } catch (const RuntimeError&) {
  }
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool ContainsIgnoringCase(const std::string& s, const std::string& what) {
  return cp1252::Lower(s).find(cp1252::Lower(what)) != std::string::npos;
}

std::string NameAfterSlash(const std::string& p) {
  const std::size_t s = p.rfind('\\');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// The result grid, loaded (when it is not open) or set for the showing to come in `mode`.
frmListRS* Result(int16_t mode) { return frmListRS::InMode(mode); }

void ShowResult(const std::string& caption, const RouteWindowStep& show) {
  frmListRS* r = frmListRS::Instance();
  r->setWindowTitle(cp1252::ToQString(caption));
  // The shapes list's rows came after the window loaded, so the duplicate removal of its
  // load saw none of them: it runs on them now (one row per file, not per slot).
  if (r->Mode() == 8) r->Command1_Click();
  // "Items in list" counts the rows shown, heading excluded, whatever the list.
  r->Label4->setText(QString::number(std::max(0L, r->List1->Rows() - 1)));
  if (show) show();
  else frmListRS::ShowModal();
  // Unloaded now, so the next list loads a fresh window with the mode of its moment.
  RouteScans::CloseResultWindow();
}

void ShowReport(const std::string& caption, const std::string& text, const RouteWindowStep& show) {
  frmReport* r = frmReport::Instance();
  r->RTB1->setVisible(true);
  r->setWindowTitle(cp1252::ToQString(caption));
  r->SetText(text);
  if (show) show();
  else ui::RunModal(r);
}

// Removes every row of the result grid.
void ClearResultRows(int16_t mode) {
  FlexGrid* g = Result(mode)->List1;
  g->SetRows(0);
}

int Ask(const std::string& question) { return ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion, ui::kProgramTitle); }

// The template blueprint that RouteProperties.xml names, when it is missing; empty
// when the properties name none or it exists.
std::string MissingTemplate(frmDelRouteState& w, const std::string& routePath) {
  w.strRoutexml = paths::Join(routePath, "RouteProperties.xml");
  w.WorkText = ReadTextFileOrEmpty(w.strRoutexml);
  const std::size_t at = w.WorkText.find("<InfrastructureModified");
  if (at == std::string::npos) return {};
  int32_t pos = static_cast<int32_t>(at) + 1;
  std::string provider, product, id;
  routetext::GetDetail(w.WorkText, pos, "Provider", provider);
  if (pos > 0) routetext::GetDetail(w.WorkText, pos, "Product", product);
  if (pos > 0) routetext::GetDetail(w.WorkText, pos, "BlueprintID", id);
  if (id.size() < 3) return {};
  const std::string t = BlueprintFile(SimulatorPath, provider, product, id);
  return FileExists(t) ? std::string() : t;
}

void PrepareTempFiles() {
  const std::string temp = workfolder::Path(kRouteWorkFolder);
  RunStep(kWindow, "VBDeleteFolder", [&] {
    // The last check's working files: thousands go off the window's thread.
    routework::FreshWorkFolderWhileBusy(kRouteWorkFolder);
  });
  for (const char* sub : {"\\Scenery", "\\Networks\\Loft Tiles", "\\Networks\\Road Tiles"}) {
    RunStep(kWindow, [&] {
      MakeFolderPath(temp + sub);
    });
  }
}

void EnsureTempFiles() {
  RunStep(kWindow, [&] {
    workfolder::Ensure(kRouteWorkFolder);
  });
}

}  // namespace

namespace {

// The route the user selected in the route list (the window's own rule); false when none.
bool SelectedRoute(const RouteWindow& window, std::string& name, std::string& path) {
  const std::optional<RouteWindow::Route> r = window.SelectedRoute();
  if (!r) return false;
  name = r->name;
  path = r->path;
  return true;
}

}  // namespace

RouteCheck::RouteCheck(RouteWindow& window) : window_(window), c_(window.Controls()) {}

// ---- start and end ---------------------------------------------------------------------------

bool RouteCheck::Begin() {
  if (running_ || window_.Busy() || ui::BusyScope::Active()) return false;
  running_ = true;
  // A stray "&Abort" in an earlier check never ends this one.
  ScanAborted = false;
  buttons_.Begin(c_);
  if (c_.el) c_.el->show();
  return true;
}

void RouteCheck::End() {
  buttons_.End(c_);
  running_ = false;
}

bool RouteCheck::AbortTest() {
  if (!ScanAborted) return false;
  ScanAborted = false;
  return true;
}

void RouteCheck::Command10_Click() {
  const ProcedureScope procedure("Command10_Click");
  ScanAborted = true;
  if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
}

// ---- Check Selected Route ------------------------------------------------------------------

namespace {

// The texture stage walks the route's blueprints through the scenario grid as its work
// list. The scenario rows the user sees come back, selected as they were, when the check ends,
// however it ends: a command's work list never stays in another list.
class ScenarioRowsKept {
 public:
  explicit ScenarioRowsKept(FlexGrid* grid) : grid_(grid) {
    if (!grid_) return;
    for (long r = 0; r < grid_->Rows(); ++r) {
      std::string row;
      for (long c = 0; c < grid_->Cols(); ++c) row += (c ? "\t" : "") + grid_->TextMatrix(r, c);
      rows_.push_back(std::move(row));
      selected_.push_back(grid_->IsSelected(r));
    }
  }
  ~ScenarioRowsKept() { Restore(); }
  // The scenario rows back in the grid (once; the end of the check does it otherwise).
  void Restore() {
    if (!grid_) return;
    grid_->SetRows(0);
    for (const std::string& row : rows_) grid_->AddItem(row);
    for (long r = 0; r < grid_->Rows(); ++r) grid_->SetIsSelected(r, selected_[static_cast<size_t>(r)]);
    grid_ = nullptr;
  }
  ScenarioRowsKept(const ScenarioRowsKept&) = delete;
  ScenarioRowsKept& operator=(const ScenarioRowsKept&) = delete;

 private:
  FlexGrid* grid_;
  std::vector<std::string> rows_;
  std::vector<bool> selected_;
};

}  // namespace

void RouteCheck::Command4_Click() {
  if (!Begin()) return;
  const ProcedureScope procedure("Command4_Click");
  ui::BusyScope busy({.allowed = {c_.Command[10]}});  // only "&Abort" takes input
  frmDelRouteState& w = window_.State();
  RouteScanState& s = window_.ScanState();
  RouteCheckState& t = window_.CheckState();
  RunStep(kWindow, [&] {
    // The lists start empty; the shapes list holds only this check's rows.
    w.AssetPaths.ReDim(0, 500);
    s.AssetCount = 0;
    t.UsedTextureCount = 0;
    w.UsedTextures.ReDim(0, 500);
    s.UsedSoundCount = 0;
    w.UsedSounds.ReDim(1, 500);
    GeometryFiles.ReDim(0, 500);
    GeometryFileCount = -1;
    report_.clear();
    // Working folders.
    PrepareTempFiles();
    // The route.
    std::string name, route;
    if (!SelectedRoute(window_, name, route)) {
      return;
    }
    RoutePath = route;
    // The lists the check shows propose report files named after the route.
    const std::string reportStem = SafeReportName(name);
    // Its template.
    const std::string missing = MissingTemplate(w, route);
    if (!missing.empty())
      ui::MsgBox(std::string("The Route Template listed in RouteProperties.xml") + kCRLF + paths::DisplayText(missing) + kCRLF +
                     "Could not be found",
                 ui::vbExclamation, ui::kProgramTitle);
    // The result grid, loaded in mode 1.
    RouteScans::CloseResultWindow();
    Result(1)->List1->SetRows(1);
    // Route tiles.
    RouteScans scans(window_);
    scans.ReportTo = &report_;
    scans.FilePattern = "*.bin";
    std::string kind;
    scans.TileStarted = [this, &kind](long, const std::string& tile) {
      if (TileStarted) TileStarted(kind, tile);
    };
    for (const auto& [folder, itemKind] : kTileRuns) {
      EnsureTempFiles();
      kind = itemKind;
      scans.CheckForFiles(route + folder, itemKind);
      if (AbortTest()) {
        return;
      }
    }
    // The listed scenarios' scenery.
    FlexGrid* grid = c_.List3;
    for (long j = 0; grid && j < grid->Rows(); ++j) {
      const std::string folder = grid->TextMatrix(j, 1);
      if (folder.empty()) continue;
      std::string scenery = (paths::InternalPath(route) / "Scenarios" / folder / "Scenery").Text();
      if (!FolderExists(scenery)) continue;
      EnsureTempFiles();
      kind = "(Scenery Item)";
      scans.CheckForFiles(scenery, "(Scenery Item)");
    }
    if (AbortTest()) {
      return;
    }
    // Distinct assets, each path read where the list keeps it (the list is not copied).
    std::vector<std::string_view> all;
    all.reserve(static_cast<std::size_t>(std::max<long>(0, s.AssetCount)));
    for (long k = 1; k <= s.AssetCount; ++k)
      if (const auto* p = std::get_if<std::string>(&w.AssetPaths(k))) all.push_back(*p);
    // Folding a very long list goes off the window's thread (the list stays as it is
    // meanwhile: the guard holds the user's input); a shorter one (a route of thousands
    // of tiles) takes less time than handing it to a worker on a busy machine.
    const std::vector<std::string> distinct =
        all.size() < kFoldedInPlace ? DistinctPathsOf(all)
                                    : work::OffThread([&all](const work::StopFlag&) { return DistinctPathsOf(all); });
    // Missing blueprints; the grid's tile edits end the check.
    const std::shared_ptr<const frmListRS::Result> missingList = Result(1)->HandBack();
    if (Result(1)->List1->Rows() > 1) {
      ShowResult("Following Asset(s) were missing from this route:-", ShowResultWindow);
    } else {
      ui::MsgBox("No Assets were missing from this route.", ui::vbInformation, ui::kProgramTitle);
    }
    // The assets list.
    if (Ask("Do you wish to view a list of Shapes used by this route?") == ui::vbYes) {
      ClearResultRows(1);
      FlexGrid* g = Result(1)->List1;
      g->SetRows(1);
      for (std::size_t k = 0; k < distinct.size(); ++k)
        g->AddItem(distinct[k] + "\t\t " + std::to_string(k + 1));
      Result(1)->ProposeReportFile(reportStem + "_Assets.csv");
      Result(1)->Command5->setVisible(true);
      Result(1)->SetMode(4);  // shown as a list of what the route uses
      ShowResult("Following Asset(s) were used by this route:-", ShowResultWindow);
    }
    // Tiles edited in the missing list end the check.
    if (missingList->tilesEdited) {
      return;
    }
    // The texture stage.
    if (Ask("Would you like to check for missing Texture/Audio/Animation & Script files?") != ui::vbYes) {
      return;
    }
    report_ = std::string("Texture Check:-") + kCRLF + kCRLF;
    ScenarioRowsKept scenarioRows(c_.List3);
    for (QWidget* hidden : {static_cast<QWidget*>(c_.List3), static_cast<QWidget*>(c_.Label[3]),
                            static_cast<QWidget*>(c_.Label[4])})
      if (hidden) hidden->hide();
    if (grid) grid->SetRows(0);
    std::vector<std::string> audio;  // sound blueprints to the audio finder, in one walk
    for (const std::string& p : distinct) {
      if (ContainsIgnoringCase(p, "\\Audio\\")) audio.push_back(p);
      else if (grid) grid->AddItem(p);
    }
    scans.GetAudio(audio);
    RouteScans::CloseResultWindow();
    Result(8)->List1->SetRows(1);
    scans.FindGeopcdx();
    for (long k = 0; k <= GeometryFileCount; ++k) Result(8)->List1->AddItem(GeometryFiles(k) + "\t");
    Result(8)->ProposeReportFile(reportStem + "_GeoShapes.csv");
    const std::shared_ptr<const frmListRS::Result> edited = Result(8)->HandBack();
    ShowResult("Following geometric item(s) were used by this route:-", ShowResultWindow);
    // The window hands its rows back on closing; make sure it has.
    RouteScans::CloseResultWindow();
    if (edited->handedBack) {
      GeometryFiles = edited->rows;
      GeometryFileCount = edited->lastRow;
    }
    // Entry 0 is the grid's heading row, never a file.
    if (GeometryFiles.Dimensioned() && GeometryFileCount >= 0) GeometryFiles(0).clear();
    FindTextures();
    scenarioRows.Restore();  // the walk is done: the grid shows the scenarios again
    for (QWidget* shown : {static_cast<QWidget*>(c_.List3), static_cast<QWidget*>(c_.Label[3]),
                           static_cast<QWidget*>(c_.Label[4])})
      if (shown) shown->show();
    if (AbortTest()) {
      return;
    }
    if (report_.size() < 25) report_ = "No missing textures detected";
    ShowReport("Missing Textures:-", report_, ShowReportWindow);
    if (Ask("Do you wish to view a list of Textures used by this route?") == ui::vbYes) {
      ClearResultRows(4);
      FlexGrid* g = Result(4)->List1;
      g->SetRows(1);
      for (long k = 1; k <= t.UsedTextureCount; ++k)
        if (const auto* p = std::get_if<std::string>(&w.UsedTextures(k)); p && !p->empty()) g->AddItem(*p + "\t");
      Result(4)->ProposeReportFile(reportStem + "_Textures.csv");
      ShowResult("Following Textures files were used by this route:-", ShowResultWindow);
    }
    if (s.UsedSoundCount > 0 &&
        Ask("Do you wish to view a list of Audio files used by this route?") == ui::vbYes) {
      ClearResultRows(4);
      FlexGrid* g = Result(4)->List1;
      g->SetRows(1);
      for (long k = 1; k <= s.UsedSoundCount; ++k)
        if (!w.UsedSounds(k).empty()) g->AddItem(w.UsedSounds(k) + "\t");
      Result(4)->ProposeReportFile(reportStem + "_Sounds.csv");
      ShowResult("Following Audio files were used by this route:-", ShowResultWindow);
    }
  }, {errnum::kPathFileAccess, errnum::kInputPastEnd});
  End();
}

// ---- Show Location of all Assets -------------------------------------------------------------

void RouteCheck::Command17_Click() {
  if (!Begin()) return;
  const ProcedureScope procedure("Command17_Click");
  ui::BusyScope busy({.allowed = {c_.Command[10]}});  // only "&Abort" takes input
  frmDelRouteState& w = window_.State();
  RouteScanState& s = window_.ScanState();
  RunStep(kWindow, [&] {
    // Fresh placement lists: this run's rows only.
    w.AssetPaths.ReDim(0, 500);
    s.AssetCount = 0;
    for (auto* list : {&s.AssetTiles, &s.AssetX, &s.AssetZ, &s.AssetXOffset, &s.AssetZOffset}) list->ReDim(0, 500);
    report_.clear();
    // The scenario grid is emptied; the scenarios' scenery is read from the route's
    // own Scenarios folder below.
    std::string name, route;
    const bool found = SelectedRoute(window_, name, route);
    if (c_.List3) c_.List3->SetRows(0);
    if (c_.List4) c_.List4->clear();
    PrepareTempFiles();
    if (!found) {
      return;
    }
    const std::string missing = MissingTemplate(w, route);
    if (!missing.empty() &&
        ui::MsgBox(std::string("The Route Template listed in RouteProperties.xml") + kCRLF + paths::DisplayText(missing) + kCRLF +
                       "Could not be found.",
                   ui::vbCritical + ui::vbOKCancel, ui::kProgramTitle) == ui::vbCancel) {
      return;
    }
    RouteScans scans(window_);
    scans.ReportTo = &report_;
    scans.FilePattern = "*.bin";
    std::string kind;
    scans.TileStarted = [this, &kind](long, const std::string& tile) {
      if (TileStarted) TileStarted(kind, tile);
    };
    using Scan = void (RouteScans::*)(const std::string&, const std::string&);
    const std::tuple<const char*, const char*, Scan> runs[] = {
        {"\\Scenery", "(Scenery Item)", &RouteScans::CheckForFiles2},
        {"\\Networks\\Loft Tiles", "(Loft Item)", &RouteScans::CheckForFiles3},
        {"\\Networks\\Road Tiles", "(Road Item)", &RouteScans::CheckForFiles4},
        {"\\Networks", "(Track Item)", &RouteScans::CheckForFiles5}};
    for (const auto& [folder, itemKind, scan] : runs) {
      EnsureTempFiles();
      kind = itemKind;
      (scans.*scan)(route + folder, itemKind);
      if (AbortTest()) {
        return;
      }
    }
    // The scenarios' own scenery, from the route's Scenarios folder.
    std::vector<std::string> scenarios = (paths::InternalPath(route) / "Scenarios").FolderNames();
    std::sort(scenarios.begin(), scenarios.end());
    for (const std::string& scenario : scenarios) {
      std::string scenery = (paths::InternalPath(route) / "Scenarios" / scenario / "Scenery").Text();
      if (!FolderExists(scenery)) continue;
      EnsureTempFiles();
      kind = "(Scenery Item)";
      scans.CheckForFiles2(scenery, "(Scenery Item)");
      if (ScanAborted) break;
    }
    if (AbortTest()) {
      return;
    }
    // Missing report.
    if (!report_.empty()) {
      report_ = std::string("Following Asset(s) were missing from this route:-") + kCRLF + kCRLF + report_;
      ShowReport("Report", report_, ShowReportWindow);
    }
    // Location list.
    RouteScans::CloseResultWindow();
    FlexGrid* g = Result(1)->List1;
    g->SetRows(1);
    for (long k = 0; k <= s.AssetCount; ++k) {
      const auto* p = std::get_if<std::string>(&w.AssetPaths(k));
      if (!p || p->empty()) continue;
      auto at = [k](VbArray<std::string>& list) {
        return list.Dimensioned() && k <= list.UBound() ? list(k) : std::string();
      };
      g->AddItem(*p + "\t" + at(s.AssetTiles) + "\t" + at(s.AssetX) + "\t" + at(s.AssetXOffset) + "\t" +
                 at(s.AssetZ) + "\t" + at(s.AssetZOffset));
    }
    Result(3)->Label4->setText(QString::number(g->Rows() - 1));
    ShowResult("Following item(s) were used by this route:-", ShowResultWindow);
  });
  End();
}

// ---- the texture finder ------------------------------------------------------------------

namespace {

// Every name below is read by the window's thread only.
void AddUsedTexture(frmDelRouteState& window, RouteCheckState& t, const std::string& path) {
  auto& used = window.UsedTextures;
  ++t.UsedTextureCount;
  if (!used.Dimensioned()) used.ReDim(0, t.UsedTextureCount + 500);
  else if (t.UsedTextureCount > used.UBound()) used.ReDimPreserve(t.UsedTextureCount + 500);
  used(t.UsedTextureCount) = path;
}

// The texture finder's file work in a scan's job (routetools/ScanJob.h). What it finds
// (used textures, report lines, the season code, the work stem and text) is kept here and
// handed to the window at the end of each file, in the order found.
class TextureWork {
 public:
  // What the work starts from, read on the window's thread before the job.
  // The finds go to the window's values `window` and `check`.
  struct Start {
    frmDelRouteState& window;
    RouteCheckState& check;
    std::string simulator = SimulatorPath, work = workfolder::Path(kRouteWorkFolder), workStem = window.WorkStem,
                code = check.SeasonCode;
  };
  // The missing lines go to `report`, on the window's thread.
  TextureWork(scanjob::Link& link, const Start& start, std::string& report)
      : report_sink_(report),
        link_(link),
        window_(start.window),
        check_(start.check),
        simulator_(start.simulator),
        work_(start.work),
        workStem_(start.workStem),
        code_(start.code) {}

  // Hands what was found since the last hand to the window.
  void Hand() {
    if (used_.empty() && report_.empty() && !changed_) return;
    link_.Window([&window = window_, &check = check_, used = std::move(used_), report = std::move(report_),
                  code = code_, stem = workStem_, text = workText_, &sink = report_sink_] {
      for (const std::string& path : used) AddUsedTexture(window, check, path);
      sink += report;
      check.SeasonCode = code;
      window.WorkStem = stem;
      if (text) window.WorkText = *text;
      return true;
    });
    used_.clear();
    report_.clear();
    workText_.reset();
    changed_ = false;
  }

  // The walk over the shape list, then the terrain.
  void Walk(const std::vector<std::string>& files, const std::string& routePath, const std::string* provider,
            const std::string* product, ListProgressPanel* el) {
    const long count = static_cast<long>(files.size()) - 1;
    for (long i = 0; i <= count; ++i) {
      link_.Window([el, i, count] {
        if (el) {
          const int percent = count > 0 ? static_cast<int>(std::nearbyint(100.0 * i / count)) : 100;
          el->SetPercent(percent);
          el->SetCaption("Textures " + std::to_string(percent) + " %");
        }
        return !RouteScans::AbortSeen();
      });
      if (link_.Stopped()) return;
      std::string p = files[static_cast<std::size_t>(i)];
      if (p.empty()) continue;
      if (EndsWith(p, "ban") || EndsWith(p, "lua") || EndsWith(p, "out")) continue;
      Step(nullptr, [&] {
        // The list holds the files as their references name them (already read as a
        // person reads them): one test each.
        if (!FileExists(p)) {
          report_ += p + kCRLF;
          return;  // on to the next file
        }
        if (ContainsIgnoringCase(p, "\\Decals\\")) Decal(p);
        else if (EndsWith(p, "XSec")) CrossSection(p);
        else Shape(p);
      }, {errnum::kFileNotFound, errnum::kPathFileAccess});
    }
    Step(nullptr, [&] { Terrain(routePath, provider, product); }, {errnum::kFileNotFound, errnum::kPathFileAccess});
  }

  void Shape(const std::string& p) {
    const std::string name = NameAfterSlash(p);
    const std::string xml = ConvertToTemp(p, StemOf(name));
    std::vector<std::string> refs;
    {
      std::ifstream in(paths::ToNative(xml), std::ios::binary);
      if (!in) return;  // a failed conversion drops out
      refs = ReadTextureReferences(in, "<TextureByName", "</TextureByName", true);
    }
    for (const std::string& written : refs) {
      std::string r = XmlTextShown(written);
      // A reference without a code is read with the last code of this run.
      const bool coded = r.find('[') != std::string::npos;
      const std::string found = TakeSeasonCode(r);
      if (coded) code_ = found;
      const std::string prefix = ReferencePrefix(p, r);
      if (r.empty()) continue;
      bool lastExisted = false;
      for (const std::string& candidate : TextureCandidates(prefix, r, code_)) {
        lastExisted = FileExists(candidate);
        if (lastExisted) used_.push_back(candidate);
        else report_ += candidate + " Called by " + name + kCRLF;
      }
      if (lastExisted && EndsWith(r, "_nm")) CalledBy(prefix + r + "c.TgPcDx", name, "");
    }
    DeleteQuietly(xml);
    DeleteQuietly(workStem_ + "bin");
  }

  void CrossSection(const std::string& crossSectionFile) {
    if (!workStem_.empty()) DeleteQuietly(workStem_ + "xml");
    if (!FileExists(crossSectionFile)) return;
    const std::string name = NameAfterSlash(crossSectionFile);
    // A failure is reported; this cross section's work ends here.
    Step("FindTextures2", [&] {
      const std::string xml = ConvertToTemp(crossSectionFile, StemOf(name));
      std::vector<std::string> refs;
      {
        std::ifstream in(paths::ToNative(xml), std::ios::binary);
        if (in) refs = ReadTextureReferences(in, "<Texture>", "</Texture>", false);
      }
      for (const std::string& written : refs) {
        std::string r = XmlTextShown(written);
        TakeSeasonCode(r);
        const std::string prefix = ReferencePrefix(crossSectionFile, r);
        if (r.empty()) continue;
        const std::string candidate = prefix + r + ".TgPcDx";
        if (FileExists(candidate)) used_.push_back(candidate);
        else report_ += candidate + " Called by " + name + kCRLF;
      }
      DeleteQuietly(xml);
      DeleteQuietly(workStem_ + "bin");
    });
  }

  void Decal(const std::string& p) {
    const std::string name = NameAfterSlash(p);
    const std::string stem = StemOf(name);
    // The geometry finder leaves each blueprint's XML under its stem; else convert now.
    std::string xml = ReadTextFileOrEmpty(paths::Join(work_, stem + "xml"));
    std::string r;
    if (!ReadDecalTexture(xml, r)) {
      xml = ReadTextFileOrEmpty(ConvertToTemp(p, stem));
      if (!ReadDecalTexture(xml, r)) return;  // no texture named: passed over
    }
    r = XmlTextShown(r);
    const std::string kept = code_;
    TakeSeasonCode(r);
    const std::string candidate = (paths::InternalPath(simulator_) / "Assets" / (r + ".TgPcDx")).Text();
    if (!FileExists(candidate)) report_ += candidate + " Called by " + name + kCRLF;
    used_.push_back(candidate);
    code_ = kept;
  }

  void Terrain(const std::string& routePath, const std::string* provider, const std::string* product) {
    // No properties, no terrain blueprint or no blueprint file: nothing to test.
    workText_ = ReadTextFileOrEmpty(paths::Join(routePath, "RouteProperties.xml"));
    TerrainBlueprint tb;
    if (!ReadTerrainBlueprint(*workText_, tb)) return;
    // A walk for one pack tests the terrain only when the terrain blueprint is of that pack.
    if ((provider && tb.provider != *provider) || (product && tb.product != *product)) return;
    std::string id = tb.blueprintId;
    std::string stem = NameAfterSlash(id);
    if (EndsWith(stem, "xml")) stem.resize(stem.size() - 3);
    if (EndsWith(id, "xml")) id = id.substr(0, id.size() - 3) + "bin";
    const std::string file = (paths::InternalPath(simulator_) / "Assets" / XmlTextShown(tb.provider) /
                              XmlTextShown(tb.product) / XmlTextShown(id))
                                 .Text();
    if (!FileExists(file)) return;
    workText_ = ReadTextFileOrEmpty(ConvertToTemp(file, stem));
    for (const std::string& n : ReadTerrainTextureNames(*workText_)) TerrainTextures(n);
  }

  // A texture name of the terrain blueprint, as its XML holds it.
  void TerrainTextures(const std::string& written) {
    const std::string textureName = XmlTextShown(written);
    const paths::InternalPath assets = paths::InternalPath(simulator_) / "Assets";
    const std::string f = (assets / (textureName + ".TgPcDx")).Text();
    if (FileExists(f)) {
      used_.push_back(f);
      return;
    }
    if (!FileExists((assets / (textureName + "_A.TgPcDx")).Text())) {
      report_ += f + " Called by Texturing.bin" + kCRLF;
      return;
    }
    for (const char* suffix : {"_A", "_B", "_C", "_D", "_E", "_F", "_G", "_H"}) {
      const std::string g = (assets / (textureName + suffix + ".TgPcDx")).Text();
      if (!FileExists(g)) report_ += g + " Called by Texturing.bin" + kCRLF;
      used_.push_back(g);
    }
  }

  // A texture file as a person reads its name (made from a decoded reference).
  void CalledBy(const std::string& textureFile, const std::string& owner, const std::string& fallbackOwner) {
    if (FileExists(textureFile)) used_.push_back(textureFile);
    else report_ += textureFile + " Called by " + (owner.empty() ? fallbackOwner : owner) + kCRLF;
  }

 private:
  // Runs a step of the walk: a failure is reported (under `procedure`, or the walk's own)
  // after what the step found so far, unless its number is passed over.
  void Step(const char* procedure, const std::function<void()>& step, std::initializer_list<int> passOver = {}) {
    link_.Try(kWindow, procedure, [&] {
      struct HandAtEnd {
        TextureWork& work;
        ~HandAtEnd() { work.Hand(); }
      } hand{*this};
      step();
    }, passOver);
  }

  // Copies `source` into the work folder under `stem` and converts it; the XML's path.
  std::string ConvertToTemp(const std::string& source, const std::string& stem) {
    workStem_ = paths::Join(work_, stem);
    changed_ = true;
    // An earlier working copy of that stem (a blueprint of the same name) is replaced.
    DeleteQuietly(workStem_ + "bin");
    fileops::CopyFile(source, workStem_ + "bin");
    link_.ToXml(workStem_ + "bin", workStem_ + "xml");
    return workStem_ + "xml";
  }

  std::string& report_sink_;
  scanjob::Link& link_;
  frmDelRouteState& window_;  // the window's values the finds are handed to
  RouteCheckState& check_;
  std::string simulator_, work_, workStem_, code_;
  std::vector<std::string> used_;
  std::string report_;
  std::optional<std::string> workText_;
  bool changed_ = false;  // the code, the stem or the text changed since the last hand
};

}  // namespace

void RouteCheck::AddCalledBy(std::string textureFile, const std::string& owner, const std::string& fallbackOwner) {
  const TextureWork::Start start{window_.State(), window_.CheckState()};
  scanjob::Run(1, [&](scanjob::Link& link) {
    TextureWork work(link, start, report_);
    work.CalledBy(std::move(textureFile), owner, fallbackOwner);
    work.Hand();
  });
}

void RouteCheck::FindTextures() { WalkTextures("FindTextures", nullptr, nullptr); }

void RouteCheck::FindTextures3(const std::string& provider, const std::string& product) {
  WalkTextures("FindTextures3", &provider, &product);
}

void RouteCheck::WalkTextures(const char* procedure, const std::string* provider, const std::string* product) {
  const ProcedureScope scope(procedure);
  // The walk index is as wide as the list: lists of any length are walked.
  std::vector<std::string> files;
  for (long i = 0; i <= GeometryFileCount; ++i)
    files.push_back(GeometryFiles.Dimensioned() && i <= GeometryFiles.UBound() ? GeometryFiles(i) : std::string());
  const std::string routePath = RoutePath;
  window_.CheckState().SeasonCode.clear();
  const TextureWork::Start start{window_.State(), window_.CheckState()};
  scanjob::Run(files.size(), [&](scanjob::Link& link) {
    TextureWork work(link, start, report_);
    work.Walk(files, routePath, provider, product, c_.el);
    work.Hand();
  });
}

void RouteCheck::FindTextures2(const std::string& crossSectionFile) {
  const ProcedureScope procedure("FindTextures2");
  const TextureWork::Start start{window_.State(), window_.CheckState()};
  scanjob::Run(1, [&](scanjob::Link& link) {
    TextureWork work(link, start, report_);
    work.CrossSection(crossSectionFile);
    work.Hand();
  });
}

void RouteCheck::CheckTerrainTextures(const std::string& textureName) {
  const TextureWork::Start start{window_.State(), window_.CheckState()};
  scanjob::Run(1, [&](scanjob::Link& link) {
    TextureWork work(link, start, report_);
    work.TerrainTextures(textureName);
    work.Hand();
  });
}
