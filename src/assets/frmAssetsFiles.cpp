// The asset editor's files-used commands: "Show files used by Asset", the two missing-
// assets buttons (turn Reports\MissingAssets.csv into the list of every file those
// assets need; copy the files of the saved list Reports\MissingFiles.txt into
// NewPackage\Assets) and "Where is it used?". The lines and the copying come from
// AssetFiles, made by a job on a worker (assets/ReportJob.h); here the selected rows are
// read, each row's lines, state and messages shown as the job hands them over, and the
// windows shown. While a walk, Process or Package runs the window's input is held back
// and Stop ends it between rows or lines.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include "assets/AssetFiles.h"
#include "assets/AssetsShared.h"
#include "assets/ReportJob.h"
#include "assets/frmAssets.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/PeopleFiles.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"
#include "shell/Launchers.h"
#include "shell/WindowRequests.h"

namespace {

constexpr const char* kModule = "frmAssets";

using cp1252::Q;
using cp1252::S8;

std::string AssetsRoot() { return SimulatorPath + "\\Assets\\"; }
std::string WorkFolder() { return workfolder::Ensure(kAssetsWorkFolder) + "\\"; }

void ShowReport(const std::string& text) {
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(text);
  report->show();
}

using cp1252::EqualsNoCase;

// The lines of the file, without their CR LF ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace

void frmAssets::ConnectFileCommands() {
  connect(Entry("mnuSFA"), &QAction::triggered, this, [this] { mnuSFA_Click(); });
  connect(Entry("mnuWhere"), &QAction::triggered, this, [this] { mnuWhere_Click(); });
  connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
  connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
}

// ---- files used by an asset -------------------------------------------------------------

void frmAssets::AssetFilesWalk(bool missingList, std::string& report) {
  const assets::AssetFilesList list = missingList ? assets::AssetFilesList::Missing : assets::AssetFilesList::Show;
  const char* procedure = missingList ? "GetAssetBits" : "mnuSFA_Click";
  const ProcedureScope scope(procedure);
  const std::string root = AssetsRoot();
  const std::vector<assets::SelectedRow> rows = assets::SelectedRowsOf(*this, procedure);
  assets::RunReportJob(
      rows, assets::WorkOnWindowThread(root, WorkFolder()), [this] { return stopRequested_; },
      [list](const assets::SelectedRow& row, const assets::ReportWork& work, assets::RowDone& done) {
        if (EqualsNoCase(vb::Trim(row.name), "Name")) return;  // a heading row taken into the list
        done.named = assets::AssetFileLines(list, work.assetsRoot + *row.key, work, done.lines);
      },
      [&](const assets::SelectedRow& selected, assets::RowDone& done) {
        if (!selected.key) return true;
        const std::string& key = *selected.key;
        Label3->setText(Q(selected.name));
        AssetItemName = selected.name;
        VSFG1->SetTopRow(selected.row);
        if (EqualsNoCase(vb::Trim(selected.name), "Name")) return true;
        const std::string blueprint = root + key;
        const std::string fileName = blueprint.substr(blueprint.rfind('\\') + 1);
        S.strFileStem = fileName.rfind('.') == std::string::npos ? std::string()
                                                                  : fileName.substr(0, fileName.rfind('.') + 1);
        if (missingList) S.strBlueprintFolder = blueprint.substr(0, blueprint.rfind('\\'));
        else S.strAssetFile = blueprint;
        report += done.lines;
        assets::ReportFailures(done);  // before the warning, as the row's steps met them
        if (!done.named && !missingList) {
          ui::MsgBox("Selected item did not have an associated .GeoPcDx file\r\n"
                     "So this option can't display textures used. Sorry.",
                     ui::vbExclamation + ui::vbOKOnly);
        }
        return true;
      });
}

void frmAssets::mnuSFA_Click() {
  const ProcedureScope procedure("mnuSFA_Click");
  SetReportPanel();
  if (VSFG1->Rows() < 2) {
    ui::MsgBox("You do not appear to have added any items to the list below?\r\n"
               "Click the 'Add to List' button to enable your selection.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  // Only this walk's lines enter its report, kept here; a report an earlier command left
  // in the window's shared report is dropped, as every shown report drops it.
  sharedReport_.clear();
  std::string report;
  RunBlocked([&] { AssetFilesWalk(false, report); });
  ShowReport(assets::FinishedAssetFiles(assets::AssetFilesList::Show, report));
}

void frmAssets::ShowAssetBits(const std::string& report) {
  sharedReport_.clear();
  const std::string shown = assets::FinishedAssetFiles(assets::AssetFilesList::Missing, report);
  if (!shown.empty()) ShowReport(shown);
}

void frmAssets::GetAssetBits() {
  const ProcedureScope procedure("GetAssetBits");
  SetReportPanel();
  // Only this walk's lines enter the list the package is made from.
  sharedReport_.clear();
  std::string report;
  RunBlocked([&] { AssetFilesWalk(true, report); });
  ShowAssetBits(report);
}

// ---- the missing-assets list and its package ---------------------------------------------

void frmAssets::Command19_Click() {
  const ProcedureScope procedure("Command19_Click");
  const std::string list = paths::ProgramFile("Reports\\MissingAssets.csv");
  if (!FileExists(list)) {
    ui::MsgBox("Your missing assets file could not be found, must be saved as\r\nReports\\MissingAssets.csv",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  SetReportPanel();
  sharedReport_.clear();
  std::string report;
  bool stopped = false;
  std::vector<std::string> notFound;  // listed lines the walk found nothing for, as listed
  RunBlocked([&] {
    std::string text;
    RunStep(kModule, "Command19_Click", [&] {
      ReadPeopleFile(list, text);
    });
    struct ModeOff {
      bool& mode;
      ~ModeOff() { mode = false; }
    } modeOff{S.missingAssetsMode};
    for (const std::string& listed : LinesOf(text)) {
      if (stopRequested_) break;
      if (listed.empty()) continue;
      // The list may name its files either way: as this system writes paths, or internally.
      const std::string line = paths::FromDisplayText(listed);
      const long rowsBefore = VSFG1->Rows();
      RunStep(kModule, "Command19_Click", [&] {
        const size_t cut = line.rfind('\\');
        if (cut == std::string::npos) throw RuntimeError(errnum::kInvalidProcedureCall);  // no folder to scan
        S.strMissingName = line.substr(cut + 1);
        Text2->setText(paths::Display(line.substr(0, cut)));
        CategoryFilter = S8(Text5->text());
        scanPattern_ = S8(Text1->currentText());
        S.blnConvertBin = true;
        S.missingAssetsMode = true;
        S.lngItemCount = 0;
        S.SP = NewScanner(scanPattern_);
        // Stop ends the walk of a large folder at its next subfolder.
        cScanPath* scanner = S.SP.get();
        S.SP->DirMatch = [this, scanner](const std::string&, const std::string&) {
          if (stopRequested_) scanner->StopScan();
        };
        Walk(*S.SP);
        UpdateTotal();
      });
      if (VSFG1->Rows() == rowsBefore && !stopRequested_) notFound.push_back(paths::DisplayTextIn(listed));
    }
    S.missingAssetsMode = false;
    stopped = stopRequested_;
    if (stopped) return;
    // Every listed row is selected and walked.
    if (VSFG1->Rows() > 1) VSFG1->Select(0, 0, VSFG1->Rows() - 1, 0);
    Label11->setText(QString::number(VSFG1->SelectedRows()));
    AssetFilesWalk(true, report);
  });
  if (stopped) return;
  ShowAssetBits(report);
  if (!notFound.empty()) ui::MsgBox(assets::NotFoundInList(notFound), ui::vbExclamation + ui::vbOKOnly);
}

void frmAssets::Command21_Click() {
  const ProcedureScope procedure("Command21_Click");
  const std::string list = paths::ProgramFile("Reports\\MissingFiles.txt");
  if (!FileExists(list)) {
    ui::MsgBox("Your missing files file could not be found, must be saved as\r\nReports\\MissingFiles.txt",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  const std::string package = paths::ProgramFile("NewPackage\\Assets");
  RunBlocked([&] {
    // The list is read and the package folder made here; a job on a worker copies the
    // files, and Stop (or a close of the window) ends it between lines.
    std::string text;
    try {
      MakeFolderPath(package);
      ReadPeopleFile(list, text);
    } catch (const RuntimeError&) {
      return;  // failures are passed over: nothing is copied
    }
    const std::string simulator = SimulatorPath;
    const auto lineDone = PackageLineDone;  // read here: the job reads no member
    ui::BusyScope& busy = *ui::BusyScope::Current();
    struct StopWhileCopying {
      QMetaObject::Connection connection;
      ~StopWhileCopying() { QObject::disconnect(connection); }
    } stop{connect(cmdStop, &QPushButton::clicked, this, [&busy] { busy.RequestAbort(); })};
    work::Run(busy, [&](const work::StopFlag& stopped) {
      long line = 0;
      try {
        assets::PackageListedFiles(text, package, simulator, [&] {
          if (lineDone) lineDone(++line, stopped);
          return !stopped;
        });
      } catch (const RuntimeError&) {
        // Failures are passed over: the files copied so far stay.
      }
    });
  });
}

// ---- where is it used ----------------------------------------------------------------------

void frmAssets::mnuWhere_Click() {
  const ProcedureScope procedure("mnuWhere_Click");
  setCursor(Qt::WaitCursor);
  if (VSFG1->SelectedRows() <= 0) {
    RunStep(kModule, "mnuWhere_Click", [&] {
      ui::MsgBox(LanguageText(444), ui::vbExclamation + ui::vbOKOnly);
    });
    unsetCursor();
    return;
  }
  QPointer<frmAssets> self(this);
  WalkSelectedRows("mnuWhere_Click", [&](const std::string& key) {  // events: each row's finder shown as it opens
    launch::Open("frmFindLoco", launch::FindLocoRequest{.itemName = key});
    ui::LetEventsRunWhileBusy();
  }, [&] { return !self.isNull(); });
  if (!self) return;
  Command5_Click();
  relisting_ = true;
  Command1_Click();
  relisting_ = false;
  if (self) unsetCursor();
}
