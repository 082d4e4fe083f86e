// The asset editor's file reports of the Check Assets menu: the files the selected
// locomotives and wagons use or miss, and the files used by lofts. The lines come from
// StockReports, made by a job on a worker (assets/ReportJob.h); here the
// selected rows are read, each row's lines, failures and progress shown as the job hands
// them over, and the report window opened. While a report runs the window's input is
// held back and Stop ends the run after the current row, showing what was found.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include "assets/AssetsShared.h"
#include "assets/ReportJob.h"
#include "assets/StockReports.h"
#include "assets/frmAssets.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/CommandLookups.h"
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

namespace {

constexpr const char* kModule = "frmAssets";

using cp1252::Q;

std::string AssetsRoot() { return SimulatorPath + "\\Assets\\"; }
std::string WorkFolder() { return workfolder::Ensure(kAssetsWorkFolder) + "\\"; }

void ShowReport(const std::string& text) {
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(text);
  report->show();
}

}  // namespace

void frmAssets::ConnectReportCommands() {
  connect(Entry("mnuShowFiles"), &QAction::triggered, this, [this] { mnuShowFiles_Click(); });
  connect(Entry("mnuWag"), &QAction::triggered, this, [this] { mnuWag_Click(); });
  connect(Entry("mnuCheckLoco"), &QAction::triggered, this, [this] { mnuCheckLoco_Click(); });
  connect(Entry("mnuLoft"), &QAction::triggered, this, [this] { mnuLoft_Click(); });
}

void frmAssets::mnuShowFiles_Click() {
  RunStockReport(static_cast<int>(assets::StockReport::Locos), "mnuShowFiles_Click");
}
void frmAssets::mnuWag_Click() { RunStockReport(static_cast<int>(assets::StockReport::Wagons), "mnuWag_Click"); }
void frmAssets::mnuCheckLoco_Click() {
  RunStockReport(static_cast<int>(assets::StockReport::LocoCheck), "mnuCheckLoco_Click");
}

void frmAssets::RunStockReport(int memberNumber, const char* procedure) {
  const ProcedureScope scope(procedure);
  const auto member = static_cast<assets::StockReport>(memberNumber);
  const long count = VSFG1->SelectedRows();
  if (count <= 0) {
    RunStep(kModule, procedure, [&] {
      ui::MsgBox(LanguageText(466), ui::vbExclamation + ui::vbOKOnly);
    });
    return;
  }
  // Blueprints of one family name the same files: each is asked of the system once. The
  // report window shows each path as the disk spells it: what the run learnt answers
  // that too, so it lives until the report is shown.
  const paths::CommandLookups lookups;
  // The rows' lines go into the report window as they come, so the box is all but full
  // when the last row is done.
  frmReport::Filling report;
  RunBlocked([&] {
    el->setValue(0);
    el->setFormat("Processed 0 %");
    el->setVisible(true);
    const std::string root = AssetsRoot();
    const std::vector<assets::SelectedRow> rows = assets::SelectedRowsOf(*this, procedure);
    assets::RunReportJob(
        rows, assets::WorkOnWindowThread(root, WorkFolder()), [this] { return stopRequested_; },
        [member](const assets::SelectedRow& row, const assets::ReportWork& work, assets::RowDone& done) {
          done.lines = assets::StockReportRow(member, work.assetsRoot + *row.key, work);
        },
        [&](const assets::SelectedRow&, assets::RowDone& done) {
          const int percent =
              static_cast<int>(vb::BankersRound(static_cast<double>(done.index + 1) * 100.0 / count));
          el->setValue(percent);
          el->setFormat(Q("Processed " + std::to_string(percent) + " %"));
          report.Add(done.lines);
          return true;
        });
    el->setVisible(false);
    if (report.Empty()) return;
    frmReport::Instance()->RTB1->setVisible(true);
    report.Finish();  // the last lines put in while input is still held
  });
  if (!report.Empty()) {
    frmReport::Instance()->show();
    return;
  }
  // No line: the report's own word for none, if it has one.
  const std::string none = assets::EmptyStockReport(member);
  if (!none.empty()) ShowReport(none);
}

void frmAssets::SetReportPanel() {
  List1->setVisible(false);
  Picture1->setVisible(true);
  Label3->setVisible(true);
  Label4->setVisible(true);
  Command12->setVisible(true);
  Command7->setVisible(true);
}

void frmAssets::mnuLoft_Click() {
  const ProcedureScope procedure("mnuLoft_Click");
  SetReportPanel();
  if (VSFG1->Rows() < 2) {
    ui::MsgBox("You do not appear to have added any items to the list below?\r\n"
               "Click the 'Add to List' button to enable your selection.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  // Lines left by an earlier command never reach this report, kept here; a report an
  // earlier command left in the window's shared report is dropped.
  sharedReport_.clear();
  std::string report;
  bool noReference = false;
  RunBlocked([&] {
    const std::string root = AssetsRoot();
    const std::vector<assets::SelectedRow> rows = assets::SelectedRowsOf(*this, "mnuLoft_Click");
    const paths::CommandLookups lookups;
    assets::RunReportJob(
        rows, assets::WorkOnWindowThread(root, WorkFolder()), [this] { return stopRequested_; },
        [](const assets::SelectedRow& row, const assets::ReportWork& work, assets::RowDone& done) {
          done.named = done.goOn = assets::LoftFiles(true, work.assetsRoot + *row.key, work, done.lines);
        },
        [&](const assets::SelectedRow& selected, assets::RowDone& done) {
          if (!selected.key) return true;
          const std::string& key = *selected.key;
          const long row = selected.row;
          AssetItemName = VSFG1->TextMatrix(row, 3);
          Label3->setText(Q(AssetItemName));
          VSFG1->SetTopRow(row);
          S.strAssetFile = root + key;
          const std::string fileName = S.strAssetFile.substr(S.strAssetFile.rfind('\\') + 1);
          S.strFileStem = fileName.substr(0, fileName.rfind('.') + 1);
          if (!done.named) {
            noReference = true;
            return false;
          }
          report += done.lines;
          return true;
        });
  });
  if (noReference) {
    ui::MsgBox("Selected item did not have an associated .GeoPcDx or .XSec file\r\n"
               "So this option can't display textures used. Sorry.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  if (report.empty()) report = "No errors found";
  ShowReport(report);
}

void frmAssets::GetLoftBits(long row) {
  const ProcedureScope procedure("GetLoftBits");
  SetReportPanel();
  RunStep(kModule, "GetLoftBits", [&] {
    if (row < VSFG1->FixedRows() || row >= VSFG1->Rows()) return;
    AssetItemName = VSFG1->TextMatrix(row, 3);
    Label3->setText(Q(AssetItemName));
    VSFG1->SetRow(row);
    VSFG1->SetTopRow(row);
    if (vb::Trim(VSFG1->TextMatrix(row, 1)).empty()) return;
    const std::string provider = vb::Trim(VSFG1->TextMatrix(row, 0));
    const std::string product = vb::Trim(VSFG1->TextMatrix(row, 1));
    const std::string root = AssetsRoot();
    const std::string productFolder = (paths::InternalPath(root) / provider / product).Text();
    S.strAssetFile = (paths::InternalPath(productFolder) / vb::Trim(VSFG1->TextMatrix(row, 2))).Text();
    const std::string fileName = S.strAssetFile.substr(S.strAssetFile.rfind('\\') + 1);
    S.strFileStem = fileName.substr(0, fileName.rfind('.') + 1);
    assets::LoftFiles(false, S.strAssetFile, assets::WorkOnWindowThread(root, WorkFolder()), sharedReport_);
  });
}
