/*
 * Opens one archive at a time, lists its entries in a grid, and unpacks them or shows one in the
 * editor. Column 0 of each grid row holds the entry's index in the archive, and that number, not
 * the row's position, leads back to the entry, so a list shortened by a search still extracts what
 * it shows. The extraction commands check for an open archive, settle destination and rows, run a
 * job under a busy guard and then report its result. ProgressCount, ExtractFolder, RowList and
 * metExisting_ carry state between these stages, so the order of the calls matters.
 */
#include "archives/frmNewAP.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "archives/ArchiveAssets.h"
#include "archives/ArchiveFinder.h"
#include "archives/ArchivesShared.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "archives/ExtractJob.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WindowExit.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "resultgrid/frmListRS.h"
#include "shell/EditorDocument.h"
#include "shell/MainEditor.h"

namespace {

constexpr const char* kWindow = "frmNewAP";
constexpr const char* kRsFilter = "RS Files(*.bin;*.XSec;*.GeoPcDx;*.proxybin)|*.bin;*.XSec*;*.GeoPcDx;*.proxybin";
constexpr const char* kNoArchiveExtract = "You must Open an Archive before you can\r\n            Extract anything from it!";
constexpr const char* kNoArchiveFind = "You must Open an Archive before you can\r\n            Find anything in it!";
// How many problems an extraction's message names before it only counts the rest.
constexpr size_t kProblemsNamed = 15;

using cp1252::Q;

// A folder typed or shown: native on this system for the person, internal inside.
std::string ShownFolder(const std::string& internal) { return internal.empty() ? "" : paths::DisplayText(internal); }
std::string TypedFolder(const std::string& typed) {
  return paths::FromDisplayText(typed);
}

}  // namespace

// The order is fixed: BuildMenus adds to the MenuBar that BuildControls creates, and Form_Load
// fills the grid and the status panels. Form_Load can also put up the file dialog, so constructing
// the window may wait for the user's answer.
frmNewAP::frmNewAP() : QWidget(nullptr) {
  setWindowTitle("Extract from .AP file");
  BuildControls();
  BuildMenus();
  resize(760, 560);
  Form_Load();
}

frmNewAP::~frmNewAP() = default;

void frmNewAP::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  MenuBar = new QMenuBar(this);
  layout->setMenuBar(MenuBar);
  Label1 = new QLabel("To view contents of file, click to select it, then right click.", this);
  layout->addWidget(Label1);
  VSFG1 = new FlexGrid(this);
  VSFG1->SetCols(5);
  VSFG1->SetRows(1);
  // The heading is the one fixed row, so a row count of 1 means an empty list; ClearToHeader
  // relies on this.
  VSFG1->SetFixedRows(1);
  VSFG1->SetFixedCols(0);
  const char* headings[] = {"Index", "Name", "Size", "Packed", "Date"};
  const int widths[] = {900, 6000, 1200, 1200, 2800};
  // The bound 5 has to agree with SetCols and with both arrays; a new column needs all of them
  // changed, and AddEntryRow as well.
  for (long c = 0; c < 5; ++c) {
    VSFG1->SetTextMatrix(0, c, headings[c]);
    VSFG1->SetColWidth(c, widths[c]);
  }
  // Selection works by rows, which is how TakeSelectedRows and the right click read it, through
  // SelectedRows and SelectedRow.
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  layout->addWidget(VSFG1, 1);
  connect(VSFG1, &FlexGrid::MouseDown, this, [this](int button, int, int, int) { VSFG1_MouseDown(button); });

  auto* row = new QHBoxLayout;
  Frame1 = new QGroupBox("Options", this);
  auto* options = new QHBoxLayout(Frame1);
  Check1[0] = new QCheckBox("Fullpath", Frame1);
  Check1[1] = new QCheckBox("Include Sub-Directories", Frame1);
  options->addWidget(Check1[0]);
  options->addWidget(Check1[1]);
  row->addWidget(Frame1);
  PB1 = new QProgressBar(this);
  PB1->setRange(0, 100);
  PB1->setValue(0);
  PB1->hide();
  row->addWidget(PB1, 1);
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->hide();
  row->addWidget(cmdCancel);
  Command1 = new QPushButton("Refresh", this);
  Command3 = new QPushButton("&Exit", this);
  row->addWidget(Command1);
  row->addWidget(Command3);
  layout->addLayout(row);
  // The guard is looked up at the moment of the click, so the button needs no link to a particular
  // job, and a click with no work running does nothing. The click is a request; the work itself
  // comes to its end and reports that it was cancelled.
  connect(cmdCancel, &QPushButton::clicked, this, [] {
    if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
  });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ui::ClosesItsWindow(Command3);

  SB1 = new QStatusBar(this);
  SB1->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(this);
    // Panels are numbered from 1 in their object names, while the loop counts from 0. PanelText
    // and SetPanelText find them by that name. The second panel (i == 1) takes the spare width
    // because it shows entry names.
    panel->setObjectName(QString("Panel%1").arg(i + 1));
    // addWidget makes the status bar the label's parent, and the searches through SB1->findChild
    // depend on that.
    SB1->addWidget(panel, i == 1 ? 1 : 0);
  }
  layout->addWidget(SB1);
  SetPanelText(1, "Processing:");
}

void frmNewAP::BuildMenus() {
  // Creates a menu item, names it and ties it to a handler given as a member pointer. The action
  // is returned so that the caller can keep it in the window's field of the same name.
  auto entry = [this](QMenu* menu, const char* name, const char* caption, void (frmNewAP::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  QMenu* files = MenuBar->addMenu("Files");
  files->setObjectName("mnuAPFiles");
  mnuAPOpen = entry(files, "mnuAPOpen", "Open .bin", &frmNewAP::mnuAPOpen_Click);
  QMenu* archives = MenuBar->addMenu("Archives");
  archives->setObjectName("mnuFiles");
  mnuOpen = entry(archives, "mnuOpen", "Open Archive", &frmNewAP::mnuOpen_Click);
  mnuClose = entry(archives, "mnuClose", "Close Archive", &frmNewAP::mnuClose_Click);
  archives->addSeparator()->setObjectName("mnuBar");
  mnuExit = entry(archives, "mnuExit", "Exit", &frmNewAP::mnuExit_Click);
  QMenu* process = MenuBar->addMenu("Extract Files");
  process->setObjectName("mnuProcess");
  mnuExt = entry(process, "mnuExt", "Extract All", &frmNewAP::mnuExt_Click);
  mnuExtCur = entry(process, "mnuExtCur", "Extract ALL  to Same Folder as .AP", &frmNewAP::mnuExtCur_Click);
  mnuExtSel = entry(process, "mnuExtSel", "Extract Selected", &frmNewAP::mnuExtSel_Click);
  mnuSelAP = entry(process, "mnuSelAP", "Extract Selected to same folder as .AP", &frmNewAP::mnuSelAP_Click);
  QMenu* search = MenuBar->addMenu("Search");
  search->setObjectName("mnuSearch");
  mnuFindAP = entry(search, "mnuFindAP", "Find .ap files", &frmNewAP::mnuFindAP_Click);
  mnuFind = entry(search, "mnuFind", "Find File", &frmNewAP::mnuFind_Click);
  mnuFindFiles = entry(search, "mnuFindFiles", "Find Files(Pattern Match)", &frmNewAP::mnuFindFiles_Click);
}

// A number without a panel gives an empty string here, and SetPanelText ignores it, so neither
// call needs a range check by the caller.
std::string frmNewAP::PanelText(int panel) const {
  const auto* label = SB1->findChild<QLabel*>(QString("Panel%1").arg(panel));
  return label ? cp1252::FromQString(label->text()) : std::string();
}

void frmNewAP::SetPanelText(int panel, const std::string& text) {
  if (auto* label = SB1->findChild<QLabel*>(QString("Panel%1").arg(panel))) label->setText(Q(text));
}

// ---- load, open, list, close ---------------------------------------------------------------------

void frmNewAP::TickOptions() {
  Check1[0]->setChecked(true);
  Check1[1]->setChecked(true);
  KeepPaths = true;
}

void frmNewAP::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  TickOptions();
  // The archive an archive command of the result grid window reached last is taken
  // once; otherwise the user chooses one.
  if (SelectedArchivePending) {
    // Cleared before the open, so the request is spent even when the archive cannot be opened, and
    // the next window asks the user instead.
    SelectedArchivePending = false;
    OpenArchive(SelectedArchive);
  } else {
    mnuOpen_Click();
  }
}

void frmNewAP::Form_Unload() {
  if (zip_ && !zip_->ClosedState()) RunQuietly([&] { zip_->Close(); });
}

void frmNewAP::closeEvent(QCloseEvent* event) {
  // Both conditions count. OpenChosen also holds a busy guard but leaves Cancel hidden, so a
  // visible Cancel is what marks an extraction or search. Going on to Form_Unload during an
  // extraction would close zip_ while the job still reads from it.
  if (ui::BusyScope::Active() && cmdCancel->isVisible()) {  // a running extraction or search ends first
    event->ignore();
    return;
  }
  Form_Unload();
  event->accept();
}

void frmNewAP::mnuOpen_Click() {
  const ProcedureScope procedure("mnuOpen_Click");
  const std::string chosen = ui::OpenFileDialog("", "", SimulatorPath);
  // Leaving the dialog without a choice keeps the archive that is open and its list; just the
  // options are ticked again.
  if (chosen.empty()) {
    TickOptions();
    repaint();
    return;
  }
  OpenChosen(chosen);
}

void frmNewAP::OpenArchive(const std::string& path) {
  const ProcedureScope procedure("OpenArchive");
  if (path.empty()) {
    TickOptions();
    return;
  }
  OpenChosen(path);
}

void frmNewAP::OpenChosen(const std::string& path) {
  ui::BusyScope busy;
  // The archive object is made once and reused. The earlier archive is closed before the new one
  // is tried, so after a failed open neither is available, and the rows are cleared because their
  // indexes would refer to the closed one.
  if (!zip_) zip_ = std::make_unique<archives::ZipArchive>();
  else zip_->Close();
  std::string reason;
  if (!zip_->Open(path, reason)) {
    ClearToHeader();
    ui::MsgBox("The archive " + paths::DisplayText(path) + " cannot be opened:\r\n" + reason, ui::vbExclamation,
               ui::kProgramTitle);
    TickOptions();
    return;
  }
  ArchiveFolder = paths::FolderOf(path);
  setWindowTitle("Archive - " + paths::Display(path));
  std::string problem;
  archives::RenameSplitVolumes(path, problem);
  // A problem with the split volumes is told but does not stop the opening: the archive is already
  // open at this point and its entries are listed all the same.
  if (!problem.empty()) ui::MsgBox(problem, ui::vbExclamation, ui::kProgramTitle);
  FillEntryList();
  TickOptions();
  repaint();
}

void frmNewAP::ClearToHeader() { VSFG1->SetRows(1); }

// Appends one row, its columns separated by tabs in the order of the headings. The first part must
// stay a number that vb::Val can read, since SelectedEntries turns it back into the entry's index.
void frmNewAP::AddEntryRow(long index) {
  const archive::Entry& e = zip_->Entry(index);
  CurrentEntry = index;
  VSFG1->AddItem(archives::Spaced(index) + "\t" + e.name + "\t" + std::to_string(e.size) + "\t" + std::to_string(e.packedSize) +
                 "\t     " + fileops::GeneralDate(e.modified));
}

void frmNewAP::FillEntryList() {
  const ProcedureScope procedure("FillEntryList");
  ClearToHeader();
  // Without an open archive the list stays at its heading and the panels keep their former text.
  if (!zip_ || zip_->ClosedState()) return;
  const long n = zip_->EntryCount();
  // Each row carries its own entry's index, so two entries of one name each extract
  // themselves.
  for (long i = 0; i < n; ++i) RunQuietly([&] { AddEntryRow(i); });
  // The test keeps an empty archive from asking for entry -1. With 40 entries the panel shows the
  // name of entry 39, the last one listed.
  if (n > 0) SetPanelText(2, zip_->Entry(n - 1).name);
  SetPanelText(3, "Dirs: " + archives::Spaced(zip_->FolderCount()));
  SetPanelText(4, "Files: " + archives::Spaced(zip_->FileCount()));
  unsetCursor();
}

// Lists the whole archive again, which is also the way back from the shortened list a search
// leaves.
void frmNewAP::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  FillEntryList();
}

void frmNewAP::mnuClose_Click() {
  const ProcedureScope procedure("mnuClose_Click");
  if (zip_ && !zip_->ClosedState()) zip_->Close();
  // The object stays after closing, so Zip() may return an archive that is closed. That is why the
  // commands test both the pointer and ClosedState.
  if (zip_) ClearToHeader();
}

// close() leads to closeEvent, so the menu's Exit is refused during an extraction or search just
// like the window's own close button.
void frmNewAP::mnuExit_Click() { close(); }
void frmNewAP::Command3_Click() { close(); }

// ---- finding archives ---------------------------------------------------------------------------

void frmNewAP::mnuFindAP_Click() {
  const ProcedureScope procedure("mnuFindAP");
  if (ui::BusyScope::Active()) return;
  archives::FinderOutcome outcome;
  {
    // The inner block ends the guard before the message and the modal result grid appear; both
    // need input, and this guard lets through cmdCancel.
    ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdCancel}});
    cmdCancel->show();
    // No limit of entries: every archive of the simulator folder is listed.
    outcome = archives::FindArchives(SimulatorPath, "*.ap", {}, kWindow);
    cmdCancel->hide();
  }
  // A cancelled search is not thrown away: after this message the result grid opens as it does
  // after a full one.
  if (outcome.stopped)
    ui::MsgBox("The search was cancelled: the list holds the " + std::to_string(outcome.found) +
                   " archives found before it stopped.",
               ui::vbInformation, ui::kProgramTitle);
  RunStep(kWindow, [] {
    frmListRS::Open(frmListRS::Request{.mode = 11});
    frmListRS::ShowModal();
  });
  unsetCursor();
}

// ---- extraction -------------------------------------------------------------------------------------

void frmNewAP::Zip_OnExtract(const std::string& name) {
  SetPanelText(2, name);
  // The share is taken of the grid's rows, heading included: with 4 entries listed there are 5
  // rows, and counts 1 to 4 give 20, 40, 60 and 80. "Extract All" after a search with one hit has
  // 2 rows but may pass many more entries; the third would give 150, so values above 100 are
  // dropped and the bar stays where it is.
  const double v = ProgressCount * 100.0 / std::max(1L, VSFG1->Rows());
  if (v <= 100) PB1->setValue(static_cast<int>(v));
  ++ProgressCount;
}

bool frmNewAP::StartExtraction() {
  // Counting starts at 1 because Zip_OnExtract works out the bar before it raises the count.
  ProgressCount = 1;
  PB1->show();
  if (!zip_ || zip_->ClosedState()) {
    ui::MsgBox(kNoArchiveExtract, ui::vbExclamation, "Error");
    return false;
  }
  return true;
}

// Asks twice: a folder dialog, then a text box in which the path can be corrected. Leaving the
// dialog empty does not end the command, it just offers the previous ExtractFolder in the box. The
// box has the last word: if its answer comes to an empty path, ExtractFolder is emptied too and
// the caller stops.
bool frmNewAP::ChooseDestination(const char* prompt) {
  const std::string folder = ui::FolderDialog("Select destination directory", ExtractFolder);
  if (!folder.empty()) ExtractFolder = folder;
  ExtractFolder = TypedFolder(
      ui::InputBox(prompt, "Confirm Save Path", ShownFolder(ExtractFolder), ui::ScreenTwips{3360, 1080}));
  return !ExtractFolder.empty();
}

bool frmNewAP::TakeSelectedRows() {
  if (VSFG1->SelectedRows() == 0) {
    ui::MsgBox("You have not selected any items to unpack", ui::vbExclamation, ui::kProgramTitle);
    return false;
  }
  // RowList receives grid row numbers, not entry indexes; SelectedEntries does the translation. It
  // is replaced as a whole, so no rows of an earlier command remain.
  RowList.clear();
  for (long i = 0; i < VSFG1->SelectedRows(); ++i) RowList.push_back(static_cast<int32_t>(VSFG1->SelectedRow(i)));
  return true;
}

std::vector<long> frmNewAP::SelectedEntries() const {
  std::vector<long> indexes;
  // Reads the index from column 0 instead of deriving it from the row. After a search whose first
  // hit is entry 57, row 1 holds 57, and RowList {1} gives {57}.
  for (int32_t row : RowList) indexes.push_back(static_cast<long>(vb::Val(VSFG1->TextMatrix(row, 0))));
  return indexes;
}

void frmNewAP::ExtractEverything(Destination where) {
  // Has to come first: it proves that zip_ exists and is open, and the code below uses zip_
  // without testing it again.
  if (!StartExtraction()) return;
  if (where == Destination::Chosen) {
    if (!ChooseDestination("Save to: ")) return;
  } else {
    if (ArchiveFolder.empty()) return;
    ExtractFolder = ArchiveFolder;
  }
  // The indexes run from 0 to EntryCount() - 1 and come from the archive, not the grid, so
  // everything is extracted even while the list shows just the hits of a search.
  std::vector<long> all(static_cast<size_t>(zip_->EntryCount()));
  for (long i = 0; i < zip_->EntryCount(); ++i) all[static_cast<size_t>(i)] = i;
  const archive::ExtractResult r =
      RunExtraction(all, ExtractFolder, KeepPaths, false, where == Destination::ArchiveFolder);
  TellExtraction(r, false);
}

void frmNewAP::ExtractSelected(Destination where) {
  if (!StartExtraction()) return;
  if (where == Destination::Chosen) {
    if (!ChooseDestination("Save Selected Files to: ")) return;
    if (!TakeSelectedRows()) return;
  } else {
    if (!TakeSelectedRows()) return;
    if (ArchiveFolder.empty()) return;
    ExtractFolder = ArchiveFolder;
  }
  // The last argument is false even for the archive's own folder: a selected extraction that meets
  // an existing file uses the question set up by OptionsForJob, not the immediate stop of "Extract
  // ALL".
  const archive::ExtractResult r = RunExtraction(SelectedEntries(), ExtractFolder, KeepPaths, false, false);
  TellExtraction(r, false);
}

void frmNewAP::mnuExt_Click() {
  const ProcedureScope procedure("mnuExt_Click");
  ExtractEverything(Destination::Chosen);
}

void frmNewAP::mnuExtCur_Click() {
  const ProcedureScope procedure("mnuExtCur_Click");
  ExtractEverything(Destination::ArchiveFolder);
}

void frmNewAP::mnuExtSel_Click() {
  const ProcedureScope procedure("mnuExtSel_Click");
  ExtractSelected(Destination::Chosen);
}

void frmNewAP::mnuSelAP_Click() {
  const ProcedureScope procedure("mnuSelAP_Click");
  ExtractSelected(Destination::ArchiveFolder);
}

archive::ExtractResult frmNewAP::RunExtraction(const std::vector<long>& indexes, const std::string& folder,
                                               bool keepPaths, bool workFolder, bool sameFolderAll) {
  ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdCancel}});
  cmdCancel->show();
  // Reset for each run, or a stop in an earlier same-folder extraction would make TellExtraction
  // hide the report of this one.
  metExisting_ = false;
  // The job reports each entry as it passes it and asks its questions through its
  // channel; the window shows the newest entry of each batch, counting the others.
  archive::ExtractResult result = work::RunJob<std::string>(
      busy,
      [&](work::Channel<std::string>& out) {
        archive::ExtractOptions options = archives::OptionsForJob(out);
        // Copies in the work folders are replaced without a question, so viewing an entry a second
        // time gets a fresh copy.
        options.replaceExisting = workFolder;
        if (sameFolderAll) {
          // Takes the place of the question from OptionsForJob. The first existing file shows one
          // message and answers with cancel, which ends the whole run instead of asking file by
          // file. The message goes through out.Ask because this lambda is called from within the
          // job, while the box belongs to the window.
          options.askReplace = [&](const std::string&) {
            return out.Ask(
                [&] {
                  metExisting_ = true;
                  ui::MsgBox("Unable to proceed these folders already exist use 7zip instead.", ui::vbExclamation,
                             ui::kProgramTitle);
                  return archive::kAnswerCancel;
                },
                archive::kAnswerCancel);
          };
        }
        // The references captured here stay valid because RunJob returns with the finished result,
        // so the arguments and locals outlive the job.
        return zip_->Extract(indexes, folder, keepPaths, options);
      },
      [this](std::vector<std::string>& names) {
        // Zip_OnExtract counts one entry itself, so the rest of the batch is added first. A batch
        // of 5 arriving at count 1 raises it to 5, the bar is drawn for 5, and the count ends at
        // 6. The batch must hold at least one name, for size() - 1 as well as for back().
        ProgressCount += static_cast<int32_t>(names.size() - 1);
        Zip_OnExtract(names.back());
      });
  // Hidden again once the job is over; closeEvent reads this visibility to decide whether the
  // window may close.
  cmdCancel->hide();
  return result;
}

void frmNewAP::TellExtraction(const archive::ExtractResult& r, bool workFolder) {
  unsetCursor();
  if (r.Complete()) {
    // Each entry moves the bar by its share of the grid's rows, heading included, so the
    // last one leaves it short of the end: a whole extraction shows it full.
    PB1->setValue(100);
    SetPanelText(2, "Extract Completed");
    return;
  }
  // Tested before the general report, because the stop also comes back as an incomplete result and
  // would otherwise bring up a second message.
  if (metExisting_) {  // the same-folder extraction met existing files: its message was shown
    SetPanelText(2, "Extract stopped");
    return;
  }
  SetPanelText(2, r.cancelled ? "Extract cancelled" : "Extract incomplete");
  std::string text;
  size_t named = 0;
  auto name = [&](const archive::Problem& p, const std::string& what) {
    // The counter rises for every problem, but text is added for the first 15. With 18 problems
    // the message names 15 and the line below adds "and 3 more". A problem without a name is shown
    // by its entry number.
    if (named++ < kProblemsNamed) text += "\r\n" + (p.name.empty() ? "Entry " + std::to_string(p.index) : p.name) + ": " + what;
  };
  // Refused entries are listed before failed ones, so they take the named places first when there
  // are too many.
  for (const archive::Problem& p : r.refused) name(p, "not written, " + p.reason);
  for (const archive::Problem& p : r.failed) name(p, p.reason);
  if (named > kProblemsNamed) text += "\r\n… and " + std::to_string(named - kProblemsNamed) + " more";
  // The message is put together from up to three parts, each preceded by a line break only if
  // something stands before it.
  std::string head = r.cancelled ? "The extraction was cancelled after " + std::to_string(r.written) + " entries." : "";
  if (!text.empty()) head += (head.empty() ? "" : "\r\n") + std::string("These entries were not extracted:") + text;
  if (r.kept > 0 && !workFolder)
    head += (head.empty() ? "" : "\r\n") + std::to_string(r.kept) + " existing files were kept as they were.";
  ui::MsgBox(head, ui::vbExclamation, ui::kProgramTitle);
}

// ---- searches ------------------------------------------------------------------------------------------

void frmNewAP::mnuFind_Click() {
  const ProcedureScope procedure("mnuFind_Click");
  if (!zip_ || zip_->ClosedState()) {
    ui::MsgBox(kNoArchiveFind, ui::vbExclamation, "Error");
    return;
  }
  const std::string name = ui::InputBox("Filename: ", "Search For", "", ui::ScreenTwips{3360, 2080});
  if (name.empty()) return;
  const long index = zip_->FindName(name, 0);
  // The list is cleared before the result is looked at, so a name that is not found leaves just
  // the heading; Refresh brings the entries back. An empty name returns earlier and leaves the
  // list alone.
  ClearToHeader();
  if (index < 0) {
    ui::MsgBox("The file  " + name + "\r\nwas not found.", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  SetPanelText(2, zip_->Entry(index).name);
  RunStep(kWindow, [&] { AddEntryRow(index); });
}

void frmNewAP::mnuFindFiles_Click() {
  const ProcedureScope procedure("mnuFindFiles_Click");
  if (!zip_ || zip_->ClosedState()) {
    ui::MsgBox(kNoArchiveFind, ui::vbExclamation, "Error");
    return;
  }
  const std::string pattern = ui::InputBox("Pattern: ", "Search For", "", ui::ScreenTwips{3360, 1080});
  if (pattern.empty()) return;
  std::vector<long> hits;
  // A pattern the Like rules refuse is reported, and the list stays as it was.
  if (!RunStep(kWindow, [&] { hits = zip_->FindPattern(pattern, 0); })) return;
  ClearToHeader();
  // Each hit keeps its own index in the archive, so the extraction commands work on this shortened
  // list. The panel ends with the name of the last hit; a pattern without hits leaves the heading
  // alone and shows no message.
  for (long index : hits) {
    SetPanelText(2, zip_->Entry(index).name);
    RunQuietly([&] { AddEntryRow(index); });
  }
}

// ---- viewing in the main window -------------------------------------------------------------------------

void frmNewAP::VSFG1_MouseDown(int button) {
  // Other buttons are left to the grid, whose selection this handler then reads: an entry is
  // selected first and viewed by the right press.
  if (button != 2) return;
  const ProcedureScope procedure("VSFG1_MouseDown");
  ProgressCount = 1;
  PB1->show();
  if (!zip_ || zip_->ClosedState()) {
    ui::MsgBox(kNoArchiveExtract, ui::vbExclamation, "Error");
    return;
  }
  // The entries go to a work folder of this window inside TempFiles (so the editor's
  // own work copies there never meet them), textures to TempDDS.
  // A folder that cannot be made is told by the extraction into it.
  const std::string temp = workfolder::Path(kArchiveEntriesWorkFolder);
  RunQuietly([] { workfolder::Ensure(kArchiveEntriesWorkFolder); });
  const std::string textures = paths::ProgramFile("TempDDS");
  std::string probe = textures;
  if (!FolderExists(probe)) MakeFolderPath(textures);
  if (VSFG1->SelectedRows() == 0) {
    ui::MsgBox("Select an entry first (click it), then right click to view it.", ui::vbInformation,
               ui::kProgramTitle);
    return;
  }
  RowList.clear();
  for (long i = 0; i < VSFG1->SelectedRows(); ++i) RowList.push_back(static_cast<int32_t>(VSFG1->SelectedRow(i)));
  // Textures go to TempDDS, every other entry to the work folder, each under its bare name.
  std::vector<long> toTextures, toTemp;
  std::string lastName, lastFolder;
  for (long index : SelectedEntries()) {
    // The index was read back from grid text, so it is checked against the archive before Entry is
    // called with it.
    if (index < 0 || index >= zip_->EntryCount()) continue;
    // The false here matches the keepPaths argument passed to RunExtraction below. Both must
    // agree, or the path built from this name would not be found among the written files.
    const std::string bare = archive::Archive::TargetName(zip_->Entry(index), false);
    // Compares the last six characters without regard to case: "track.TgPcDx" has 12, so substr(6)
    // gives "TgPcDx". The length test comes first because a shorter name would make size() - 6
    // wrap around.
    const bool texture = bare.size() >= 6 && cp1252::EqualsNoCase(bare.substr(bare.size() - 6), "TgPcDx");
    (texture ? toTextures : toTemp).push_back(index);
    // Overwritten on each pass, so the last valid entry of the selection is the one offered to the
    // editor; the others are just extracted.
    lastName = bare;
    lastFolder = texture ? textures : temp;
  }
  archive::ExtractResult all;
  // Each destination needs its own run, textures first. The results are gathered in one record so
  // that the user gets a single report, and a cancel during the textures also skips the second
  // run.
  for (auto& [indexes, folder] : {std::pair{toTextures, textures}, std::pair{toTemp, temp}}) {
    if (indexes.empty()) continue;
    archive::ExtractResult r = RunExtraction(indexes, folder, false, true, false);
    all.written += r.written;
    all.refused.insert(all.refused.end(), r.refused.begin(), r.refused.end());
    all.failed.insert(all.failed.end(), r.failed.begin(), r.failed.end());
    all.cancelled = all.cancelled || r.cancelled;
    all.writtenFiles.insert(all.writtenFiles.end(), r.writtenFiles.begin(), r.writtenFiles.end());
    if (r.cancelled) break;
  }
  TellExtraction(all, true);
  const std::string shown = lastName.empty() ? "" : paths::Join(lastFolder, lastName);
  // The editor opens the file only if this extraction wrote it. After a cancel or a failure an
  // older copy of the same name could still lie in the folder, and its mere existence would prove
  // nothing.
  if (shown.empty() || std::find(all.writtenFiles.begin(), all.writtenFiles.end(), shown) == all.writtenFiles.end())
    return;
  ShowEntryInEditor(lastName, lastFolder);
}

// Chooses the editor's way of opening by the kind SplitName returns, compared in lower case. The
// three simulator kinds go through OpenSimulatorFile and the two XML kinds through OpenXmlFile;
// for any other kind the editor keeps its present document.
void frmNewAP::ShowEntryInEditor(const std::string& name, const std::string& folder) {
  std::string stem, kind;
  EditorDocument::SplitName(name, stem, kind);
  const std::string lower = cp1252::Lower(kind);
  const bool converted = lower == "bin" || lower == "geopcdx" || lower == "tgpcdx";
  const bool text = lower == "xml" || lower == "proxyxml";
  if (!converted && !text) return;  // extracted, not shown
  // The entry's extracted copy becomes the editor's document: a save writes to that
  // copy, never over the file the editor showed before.
  const std::string copy = paths::Join(folder, name);
  if (converted) mainEditor::OpenSimulatorFile(copy);
  else mainEditor::OpenXmlFile(copy);
}

void frmNewAP::mnuAPOpen_Click() {
  const ProcedureScope procedure("mnuAPOpen_Click");
  // A file handed to the main window (the command line's) opens without the dialog.
  std::string chosen = mainEditor::TakeHandedFile();
  if (chosen.empty()) {
    // Repeats the dialog until an existing file is chosen. Leaving the dialog ends the command,
    // and so does any answer but Retry to the message about a missing file. A handed file skips
    // this loop and its existence test.
    for (;;) {
      chosen = ui::OpenFileDialog("Open RailSim file", kRsFilter, SimulatorPath);
      if (chosen.empty()) return;
      if (FileExists(chosen)) break;
      if (ui::MsgBox("The file selected does not exist?", ui::vbRetryCancel + ui::vbExclamation, ui::kProgramTitle) !=
          ui::vbRetry)
        return;
    }
  }
  mainEditor::OpenSimulatorFile(chosen);
}
