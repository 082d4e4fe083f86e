// The asset editor's list commands: save, load and print the list, the stock index,
// find and narrow, select and unselect, restore, clear, and delete the files of the
// selected rows; with the selected-row walk the window's commands share.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "assets/AssetsShared.h"
#include "foundation/StockIndex.h"
#include "assets/StockTextEdits.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/GridListFiles.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WalkJob.h"

namespace {

constexpr const char* kModule = "frmAssets";
constexpr const char* kListNotLoaded = "The list was not loaded from";

using cp1252::S8;

// The window's pointer shows the hourglass while the scope lives (or until Release).
class WaitPointer {
 public:
  explicit WaitPointer(QWidget* w) : w_(w) { w_->setCursor(Qt::WaitCursor); }
  ~WaitPointer() { Release(); }
  void Release() {
    if (w_) w_->unsetCursor();
    w_ = nullptr;
  }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;

 private:
  QWidget* w_;
};

}  // namespace

void frmAssets::ConnectListCommands() {
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
  gridlist::FindAgainOnF3(Command14, [this] { Command14_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
  connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
  connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
  connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Entry("mnuDel"), &QAction::triggered, this, [this] { mnuDel_Click(); });
}

// ---- grid files, printing and the stock index ------------------------------------------

void frmAssets::Command3_Click() {
  RunStep(kModule, "Command3_Click", [&] { gridlist::SaveGridAs(*VSFG1); });
}

void frmAssets::Command11_Click() {
  const ProcedureScope procedure("Command11_Click");
  std::string file;
  RunStep(kModule, [&] {
    const std::string folder = gridlist::ReportsFolder();
    file = ui::OpenFileDialog("Load Grid from File", gridlist::kListFilter, folder);
  });
  if (file.empty()) return;
  // The grid's load replaces nothing when it fails: the list stays as it was, and a file
  // that cannot be read is told with the reason.
  if (!RunFileStep(kModule, kListNotLoaded, file, [&] {
        if (const auto format = gridlist::FormatOfName(file)) VSFG1->LoadGrid(file, *format);
        else gridlist::TellNoListForm(file, false);
      }))
    return;
  S.strLoadedListFile = file;
  UpdateTotal();
}

void frmAssets::Command2_Click() {
  if (VSFG1->Rows() < 2) {
    ui::MsgBox("You do not appear to have added any items to the list below?\r\n"
               "Click the 'Add to List' button to enable your stock selection.",
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  RunStep(kModule, "Command2_Click", [&] {
    fEZPrint::Show({.source = fEZPrint::kAssetGrid, .orientation = 1});
  });
}

void frmAssets::Command13_Click() {
  const ProcedureScope procedure("Command13_Click");
  WaitPointer pointer(this);
  const int answer = ui::MsgBox("To make an Index file, you must first have set this screen\r\n"
                                "to start on 'Assets' and ticked the 'Rolling Stock only' box.\r\n"
                                "Then clicked 'Add to List' - Are you ready to save?",
                                ui::vbExclamation + ui::vbYesNo);
  if (answer == ui::vbNo) return;
  RunStep(kModule, "Command13_Click", [] { gridlist::ReportsFolder(); });
  // The new index is written to a work file first and only then put in place, the old
  // one going to its backup name: a save that fails leaves the old index where it was.
  const std::string index = stockindex::FilePath();
  std::string work;
  RunStep(kModule, "Command13_Click", [&] {
    work = paths::Join(workfolder::Ensure(kAssetsWorkFolder), "Index.csv");
    stockindex::Save(*VSFG1, work);
    // With every backup name taken the user says whether the old index may go.
    const converter::ReplaceResult placed = converter::ReplaceWithBackupOrAsk(index, work);
    if (!placed && !placed.noBackupName) throw RuntimeError(errnum::kPathFileAccess);
  });
  // A work file left behind goes with the work folder's next clean-up.
  RunQuietly([&] {
    if (!work.empty()) fileops::DeleteFile(work);
  });
}

// ---- find and narrow ---------------------------------------------------------------------

std::string frmAssets::SearchPattern(const std::string& findText) { return gridlist::SearchPattern(findText); }

long frmAssets::FindNext(const std::string& procedure, bool* failed) {
  S.varFindPattern = S8(Text6->text());
  S.varFindPattern = SearchPattern(S.varFindPattern);
  long found = 0;
  const bool searched = RunStep(kModule, procedure, [&] {
    // A pattern the search cannot use is a failure of the search, not "no match": Show
    // All would otherwise take it for a list without matches and remove every row.
    if (!FlexGrid::PatternValid(S.varFindPattern))
      throw RuntimeError(errnum::kInvalidProcedureCall, "The find text is not a valid search pattern: " + S8(Text6->text()));
    found = VSFG1->FindRowRegex(S.varFindPattern, S.lngFindRow, S.intFindColumn);
    // The heading row is no result (a search from row 0 can match its titles): the
    // search goes on with the first data row.
    if (found >= 0 && found < VSFG1->FixedRows())
      found = VSFG1->FindRowRegex(S.varFindPattern, VSFG1->FixedRows(), S.intFindColumn);
  });
  if (!searched) {
    if (failed) *failed = true;
    found = 0;
  }
  if (found >= 0) {
    VSFG1->SetTopRow(found);
    if (found >= VSFG1->FixedRows()) VSFG1->SetIsSelected(found, true);  // the heading is never marked
  }
  S.lngFindRow = found + 1;
  return found;
}

void frmAssets::Command14_Click() {
  const ProcedureScope procedure("Command14_Click");
  WaitPointer pointer(this);
  FindNext("Command14_Click", nullptr);
}

void frmAssets::Command8_Click() {
  if (VSFG1->Rows() == 1) return;
  WaitPointer pointer(this);
  // A search that fails marks nothing: the list then stays as it was instead of losing
  // every row.
  bool failed = false;
  if (!FlexGrid::PatternValid(SearchPattern(S8(Text6->text())))) {
    FindNext("Command8_Click", &failed);
    return;
  }
  // Every match from the search row on is marked, as repeated Finds would mark them;
  // the view is scrolled once, to the last one, which is where those Finds leave it.
  S.varFindPattern = SearchPattern(S8(Text6->text()));
  const long fixed = VSFG1->FixedRows();
  long result = 1, last = -1;
  while (result > 0) {
    result = VSFG1->FindRowRegex(S.varFindPattern, S.lngFindRow, S.intFindColumn);
    if (result >= 0 && result < fixed) result = VSFG1->FindRowRegex(S.varFindPattern, fixed, S.intFindColumn);
    if (result >= fixed) {
      VSFG1->SetIsSelected(result, true);
      last = result;
    }
    S.lngFindRow = result + 1;
  }
  if (last >= 0) VSFG1->SetTopRow(last);
  VSFG1->RemoveUnmarkedRows(1);
  UpdateTotal();
}

// ---- selection ---------------------------------------------------------------------------

void frmAssets::Command15_Click() {
  VSFG1->Select(0, 0, VSFG1->Rows() - 1, 0);
  Label11->setText(QString::number(VSFG1->SelectedRows()));
}

void frmAssets::Command16_Click() {
  for (long r = 0; r < VSFG1->Rows(); ++r)
    if (VSFG1->IsSelected(r)) VSFG1->SetIsSelected(r, false);
  Label11->setText(QString::number(VSFG1->SelectedRows()));
}

void frmAssets::Command17_Click() {
  // Runs whatever the "Change Name" entry runs, exactly as if it had been chosen.
  if (QAction* entry = Entry("mnuChangeName")) entry->trigger();
}

void frmAssets::WalkSelectedRows(const std::string& procedure,
                                 const std::function<void(const std::string& key)>& step,
                                 const std::function<bool()>& beforeRow) {
  const int32_t count = static_cast<int32_t>(VSFG1->SelectedRows());
  if (count <= 0) {
    S.intSelRows.Erase();
    return;
  }
  S.intSelRows.ReDim(0, count - 1);
  for (int32_t i = 0; i < count; ++i) S.intSelRows(i) = static_cast<int32_t>(VSFG1->SelectedRow(i));
  for (int32_t i = 0; i < count; ++i) {
    if (beforeRow && !beforeRow()) return;
    RunStep(kModule, procedure, [&] {
      const long row = S.intSelRows(i);
      // Rows a step's pause let go (or the heading row) are passed over.
      if (row < VSFG1->FixedRows() || row >= VSFG1->Rows()) return;
      VSFG1->SetRow(row);
      VSFG1->SetCol(1);
      if (!VSFG1->IsSelected(row)) return;
      if (vb::Trim(VSFG1->Text()).empty()) return;
      std::string key;
      for (long c = 0; c <= 2; ++c) {
        VSFG1->SetCol(c);
        key += vb::Trim(VSFG1->Text()) + "\\";
      }
      key.pop_back();
      step(key);
    });
  }
}

// ---- restore, clear and delete -------------------------------------------------------------

void frmAssets::Command18_Click() {
  if (S.strLoadedListFile.empty()) return;
  const ProcedureScope procedure("Command18_Click");
  RunFileStep(kModule, kListNotLoaded, S.strLoadedListFile, [&] {
    if (const auto format = gridlist::FormatOfName(S.strLoadedListFile)) VSFG1->LoadGrid(S.strLoadedListFile, *format);
  });
  UpdateTotal();
}

void frmAssets::Command5_Click() {
  VSFG1->Clear(FlexGrid::ClearScrollable);
  VSFG1->SetRows(1);
  Label5->setText("0");
  // The selected rows went with the others: the count says so, or the next list would
  // show the old one.
  Label11->setText(QString::number(VSFG1->SelectedRows()));
}

void frmAssets::DeleteSelected(bool fromMenu) {
  const std::string procedure = fromMenu ? "mnuDel_Click" : "Command6_Click";
  const ProcedureScope scope(procedure);
  WaitPointer pointer(this);
  std::string warning = "This will DELETE all selected files - You have been warned!!!\r\n"
                        "If you do not have a back-up of the folder you are about to alter, I suggest\r\n"
                        "you make one before carrying out this procedure!";
  RunStep(kModule, procedure, [&] {
    if (fromMenu) warning = LanguageText(488) + "\r\n" + LanguageText(475);
  });
  if (ui::MsgBox(warning, ui::vbExclamation + ui::vbOKCancel) == ui::vbCancel) return;
  if (VSFG1->SelectedRows() == 0) {
    std::string nothing = "text 444";
    RunStep(kModule, procedure, [&] {
      nothing = LanguageText(444);
    });
    ui::MsgBox(nothing, ui::vbExclamation + ui::vbOKOnly);
    return;
  }

  const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets";
  // The selected rows' keys are read first; the files go off the window's thread, one
  // row after another, with the user's input held back and the window painted meanwhile.
  std::optional<ui::BusyScope> busy(std::in_place, ui::BusyScope::Options{.allowDialogs = true});
  std::vector<std::string> keys;
  WalkSelectedRows(procedure, [&](const std::string& key) {  // events: per row read off the grid
    keys.push_back(key);
    busy->LetEventsRunEvery();
  });
  std::vector<std::string> outside;
  // Files the system refused to delete (a read-only folder, a file in use): expected
  // refusals, each named with its reason in one message, the file still listed.
  FailedFiles refused;
  const auto fileDone = DeleteFileDone;
  auto remove = [&assets, fromMenu](const std::string& key) {
    // A key from a loaded list or an edited cell may name a place outside the asset
    // tree, by its text or through a link in the tree that leads out of it: such rows
    // are never deleted.
    const std::string file = (assets / key).Text();
    if (!assets::KeyIsPlain(key) || !paths::ResolvesInside(file, assets.Text())) return false;
    if (fromMenu) {
      if (!paths::InternalPath(file).IsFile()) throw RuntimeError(errnum::kFileNotFound);
      fileops::DeleteFile(file);
    } else if (FileExists(file)) {
      fileops::DeleteFile(file);
    }
    return true;
  };
  walkjob::Run<bool>(
      keys.size(),
      [&](std::size_t i, const work::StopFlag&) { return remove(keys[i]); },
      [&](std::size_t i, bool& inside, const RuntimeError* failure) {
        // A file already gone (the menu's test of each row) is reported as before.
        if (failure && failure->Number() == errnum::kFileNotFound)
          ReportError(kModule, procedure, failure->Number(), failure->Description());
        else if (failure) refused.Add((assets / keys[i]).Text(), failure->Description());
        else if (!inside) outside.push_back(keys[i]);
        return true;
      },
      fileDone);
  busy.reset();
  if (!outside.empty()) {
    std::string list;
    for (size_t i = 0; i < outside.size() && i < 10; ++i) list += (i ? ", " : "") + outside[i];
    if (outside.size() > 10) list += " and " + std::to_string(outside.size() - 10) + " more";
    ReportError(kModule, procedure, errnum::kPathFileAccess,
                "Rows that name no file inside the Assets folder were not deleted: " + list);
  }

  if (!refused.Empty()) {
    // No success message follows a failure: the list is made again as before, then the
    // files that stayed are named.
    pointer.Release();
    gridItemsRemoved_ = false;
    Command5_Click();
    if (fromMenu || !S.gridFromFullScan) ScanBlueprints(S.SP);
    else S.gridFromFullScan = false;
    UpdateTotal();
    const size_t deleted = keys.size() - outside.size() - refused.Count();
    ui::MsgBox(refused.Text(std::to_string(deleted) + " of the " + std::to_string(keys.size()) +
                            " selected files were deleted. These could not be deleted and stay as they were:"),
               ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  if (fromMenu) {
    Command5_Click();
    relisting_ = true;
    Command1_Click();
    relisting_ = false;
    return;
  }
  pointer.Release();
  if (!S.gridFromFullScan) {
    gridItemsRemoved_ = true;
    Command5_Click();
    Command1_Click();
  } else {
    S.gridFromFullScan = false;
    Command5_Click();
  }
}

void frmAssets::Command6_Click() { DeleteSelected(false); }

void frmAssets::mnuDel_Click() { DeleteSelected(true); }
