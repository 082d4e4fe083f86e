// The asset editor's file reports of the Check Assets menu: the files the selected
// locomotives and wagons use or miss, and the files used by lofts. The lines come from
// StockReports, made by a job on a worker (conversions, file tests, reading); here the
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
#include <optional>
#include <vector>

#include "assets/AssetsShared.h"
#include "assets/StockReports.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

namespace {

constexpr const char* kModule = "frmAssets";

QString Q(const std::string& text) { return cp1252::ToQString(text); }

std::string AssetsRoot() { return SimulatorPath + "\\Assets\\"; }
std::string WorkFolder() { return workfolder::Ensure(kAssetsWorkFolder) + "\\"; }

void ShowReport(const std::string& text) {
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(text);
  report->show();
}

// A selected row of a report: its grid row and key (Provider\Product\Path), none when
// the walk passed it over (a blank Product). Every selected row counts for the progress.
struct SelectedRow {
  long row = 0;
  std::optional<std::string> key;
};

// The selected rows in the order the window's walks take them.
std::vector<SelectedRow> SelectedRowsOf(frmAssets& w, const std::string& procedure) {
  std::vector<SelectedRow> rows;
  w.WalkSelectedRows(
      procedure,
      [&](const std::string& key) {
        rows.back().row = w.VSFG1->Row();
        rows.back().key = key;
      },
      [&] {
        rows.emplace_back();
        return true;
      });
  return rows;
}

// One row's result, handed from the job to the window.
struct RowDone {
  std::size_t index = 0;  // in `rows`
  std::string lines;
  bool goOn = true;  // false: the run ends after this row
  struct Failure {
    std::string procedure;
    RuntimeError error;
  };
  std::vector<Failure> failures;
};

// Runs `rowWork(key, work, done)` for every selected row with a key as a job on a worker
// under the open busy guard. On the window's thread each row's result goes, in row
// order, to `take(row, done)` (a failure there is reported under the command's name),
// then the row's failures are reported; `take` returns false to end the run. Once
// `stopped()` the rows not yet taken are dropped. An ended run's job stops before its
// next row. A converter program runs on the window's thread, which shows its wait
// window; the built-in codec runs in the job.
void RunReportJob(const std::vector<SelectedRow>& rows, const assets::ReportWork& base,
                  const std::function<bool()>& stopped,
                  const std::function<void(const std::string& key, const assets::ReportWork& work, RowDone& done)>& rowWork,
                  const std::function<bool(const SelectedRow& row, RowDone& done)>& take) {
  ui::BusyScope& busy = *ui::BusyScope::Current();
  const converter::Kind kind = converter::CurrentKind();
  bool ended = false;
  work::RunJob<RowDone>(
      busy,
      [&](work::Channel<RowDone>& out) {
        RowDone done;
        assets::ReportWork work = base;
        work.failed = [&done](const std::string& procedure, const RuntimeError& e) {
          done.failures.push_back({procedure, e});
        };
        work.toXml = [&out, kind](const std::string& in, const std::string& xml) {
          if (kind == converter::Kind::Native) return converter::ToXmlWith(kind, in, xml).ok;
          return out.Ask([&] { return converter::ToXml(in, xml).ok ? 1 : 0; }) == 1;
        };
        for (std::size_t i = 0; i < rows.size() && !out.Stopped(); ++i) {
          done = RowDone{};
          done.index = i;
          if (rows[i].key) {
            try {
              rowWork(*rows[i].key, work, done);
            } catch (const RuntimeError& e) {
              done.failures.push_back({base.procedure, e});
            }
          }
          const bool goOn = done.goOn;
          out.Report(std::move(done));
          if (!goOn) break;
        }
      },
      [&](std::vector<RowDone>& handed) {
        for (RowDone& done : handed) {
          if (!ended && stopped()) ended = true;
          if (ended) break;
          bool goOn = true;
          RunStep(kModule, base.procedure, [&] { goOn = take(rows[done.index], done); });
          for (const RowDone::Failure& f : done.failures)
            ReportError(kModule, f.procedure, f.error.Number(), f.error.Description());
          if (!goOn) ended = true;
        }
        if (ended) busy.RequestAbort();
      });
}

std::string ExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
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
  std::string report;
  RunBlocked([&] {
    el->setValue(0);
    el->setFormat("Processed 0 %");
    el->setVisible(true);
    const std::string root = AssetsRoot();
    const std::vector<SelectedRow> rows = SelectedRowsOf(*this, procedure);
    RunReportJob(
        rows, assets::WorkOnWindowThread(root, WorkFolder()), [this] { return stopRequested_; },
        [member](const std::string& key, const assets::ReportWork& work, RowDone& done) {
          done.lines = assets::StockReportRow(member, work.assetsRoot + key, work);
        },
        [&](const SelectedRow& row, RowDone& done) {
          const int percent =
              static_cast<int>(vb::BankersRound(static_cast<double>(done.index + 1) * 100.0 / count));
          el->setValue(percent);
          el->setFormat(Q("Processed " + std::to_string(percent) + " %"));
          if (row.key) CurrentFileExtension = ExtensionOf(root + *row.key);
          report += done.lines;
          return true;
        });
    el->setVisible(false);
  });
  const std::string shown = assets::FinishedStockReport(member, report);
  if (!shown.empty()) ShowReport(shown);
  ui::LetEventsRunWhileBusy();
  report.clear();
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
  // Lines left by an earlier command never reach this report.
  ReportText.clear();
  bool noReference = false;
  RunBlocked([&] {
    const std::string root = AssetsRoot();
    const std::vector<SelectedRow> rows = SelectedRowsOf(*this, "mnuLoft_Click");
    RunReportJob(
        rows, assets::WorkOnWindowThread(root, WorkFolder()), [this] { return stopRequested_; },
        [](const std::string& key, const assets::ReportWork& work, RowDone& done) {
          done.goOn = assets::LoftFiles(true, work.assetsRoot + key, work, done.lines);
        },
        [&](const SelectedRow& selected, RowDone& done) {
          if (!selected.key) return true;
          const std::string& key = *selected.key;
          const long row = selected.row;
          AssetItemName = VSFG1->TextMatrix(row, 3);
          Label3->setText(Q(AssetItemName));
          VSFG1->SetTopRow(row);
          const size_t first = key.find('\\');
          const size_t second = first == std::string::npos ? std::string::npos : key.find('\\', first + 1);
          const std::string provider = key.substr(0, first);
          const std::string product =
              first == std::string::npos ? std::string() : key.substr(first + 1, second - first - 1);
          ProductFolder = root + provider + "\\" + product;
          S.strAssetFile = root + key;
          CurrentFile = S.strAssetFile;
          const std::string fileName = S.strAssetFile.substr(S.strAssetFile.rfind('\\') + 1);
          S.strFileStem = fileName.substr(0, fileName.rfind('.') + 1);
          CurrentFileExtension = ExtensionOf(S.strAssetFile);
          if (!done.goOn) {
            noReference = true;
            return false;
          }
          ReportText += done.lines;
          return true;
        });
  });
  if (noReference) {
    ReportText.clear();
    ui::MsgBox("Selected item did not have an associated .GeoPcDx or .XSec file\r\n"
               "So this option can't display textures used. Sorry.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  if (ReportText.empty()) ReportText = "No errors found";
  ShowReport(ReportText);
  ui::LetEventsRunWhileBusy();
  ReportText.clear();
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
    ProductFolder = root + provider + "\\" + product;
    S.strAssetFile = root + provider + "\\" + product + "\\" + vb::Trim(VSFG1->TextMatrix(row, 2));
    CurrentFile = S.strAssetFile;
    const std::string fileName = S.strAssetFile.substr(S.strAssetFile.rfind('\\') + 1);
    S.strFileStem = fileName.substr(0, fileName.rfind('.') + 1);
    const size_t dot = S.strAssetFile.rfind('.');
    CurrentFileExtension = dot == std::string::npos ? std::string() : S.strAssetFile.substr(dot + 1);
    ui::LetEventsRunWhileBusy();
    assets::ReportWork work = assets::WorkOnWindowThread(root, WorkFolder());
    work.pump = [] { ui::LetEventsRunWhileBusy(); };
    assets::LoftFiles(false, S.strAssetFile, work, ReportText);
  });
}
