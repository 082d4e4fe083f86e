/*
 * Lists the files found below a folder in a grid, from which they can be opened, searched, saved
 * as a list, printed or deleted. Both scan commands go through Scan, which classifies files on
 * several threads and hands them in walk order to AddFoundFile on the window's thread. A scanned
 * row carries its file's path as row data, while a row loaded from a list file has only its cells,
 * and RowPath hides that difference from the mouse and delete code. Deleting ends by emptying the
 * grid and, unless the zero-length scan was used, scanning again. The members removalPending_ and
 * fromZeroLengthScan_ carry what one command did over to the next.
 */
#include "utilities/frmContent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/GridListFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "foundation/fEZPrint.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WalkJob.h"
#include "platform/WindowExit.h"
#include "shell/MainEditor.h"
#include "utilities/frmEdCont.h"

namespace {

constexpr const char* kModule = "frmContent";
// One width for each column, in the order of kColumns.
constexpr int kWidths[7] = {4005, 3000, 1200, 4005, 4005, 3495, 600};

using cp1252::S8;

// The threads a scan walks the tree on: the walk asks the file system about each file
// (most of a scan's time), and these make the rows too. Up to six, fewer on a machine of
// fewer processors: the window's thread keeps one.
std::size_t WalkThreads() {
  // hardware_concurrency may return 0 when the number is unknown, so one is subtracted only above
  // 1, which keeps the unsigned value from wrapping. The clamp then gives 2 to 6: 0 or 1
  // processors give 2 threads, 4 give 3, and 16 give 6.
  const std::size_t processors = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(processors > 1 ? processors - 1 : 1, 2, 6);
}

// What the walk's threads make of a found file: its kind and its folder's part of its
// row (kept by the walker's maker for the scan), or the failure met making them.
struct PreparedFile : cScanPath::Prepared {
  contentlist::Found::Kind kind = contentlist::Found::kSkip;
  // Not owned: it points at a row kept by one of Scan's makers, so it may be used only while that
  // scan runs.
  const contentlist::FolderRow* folder = nullptr;
  std::exception_ptr failure;
};

}  // namespace

// A position here is the grid's column number, and also the number of the matching Check2 box and
// Combo1 entry. Columns 0, 2, 4 and 5 make up a file's path, and column 6 holds the running
// number, so a change of order must be followed in RowPath, AddFoundFile and Command6_Click.
const std::array<const char*, 7> frmContent::kColumns = {"Route",       "Route Name", "Sub-Folder", "Name",
                                                         "Sub-Folder2", "File Name",  "Index"};

// The controls have to exist before the grid is registered for printing and before Form_Load sets
// captions and folders. Closing deletes the window, so it must be created with new.
frmContent::frmContent() : QMainWindow(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmContent>() = this;
  setObjectName("frmContent");
  BuildControls();
  fEZPrint::RegisterGrid(fEZPrint::kContentGrid, VSFG1);
  Form_Load();
}

frmContent::~frmContent() = default;

void frmContent::BuildControls() {
  auto* central = new QWidget(this);
  auto* grid = new QGridLayout(central);
  auto button = [&](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(caption, central);
    b->setObjectName(name);
  };
  auto label = [&](QLabel*& l, const char* name, const char* caption) {
    l = new QLabel(caption, central);
    l->setObjectName(name);
  };

  // The folder and the mask.
  Drive1 = new ui::DriveListBox(central);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(central);
  Dir1->setObjectName("Dir1");
  Dir1->setMaximumHeight(160);
  Text2 = new QLineEdit(central);
  Text2->setObjectName("Text2");
  Text1 = new QComboBox(central);
  Text1->setObjectName("Text1");
  Text1->setEditable(true);
  Text1->addItems({"*.bin", "*.TgPcDx", "*.xml", "*.lua", "*.bak*", "*.*", "*.png", "*.dds"});
  label(Label7, "Label7", "Filter");
  button(Command1, "Command1", "Add to List");
  button(Command10, "Command10", "Find Zero Length Files");

  auto* pick = new QGridLayout;
  pick->addWidget(Drive1, 0, 0);
  pick->addWidget(Dir1, 1, 0, 3, 1);
  pick->addWidget(Label7, 0, 1);
  pick->addWidget(Text1, 0, 2);
  pick->addWidget(Command1, 1, 1, 1, 2);
  pick->addWidget(Command10, 2, 1, 1, 2);
  pick->addWidget(Text2, 4, 0, 1, 3);
  pick->setColumnStretch(0, 2);
  pick->setColumnStretch(2, 1);

  // The columns to hide.
  Frame1 = new QGroupBox("Hide Columns", central);
  Frame1->setObjectName("Frame1");
  auto* checks = new QGridLayout(Frame1);
  for (int i = 0; i < 7; ++i) {
    Check2[static_cast<size_t>(i)] = new QCheckBox(kColumns[static_cast<size_t>(i)], Frame1);
    Check2[static_cast<size_t>(i)]->setObjectName(QString("Check2(%1)").arg(i));
    // Fills downwards, four boxes to a column: box 5 lands in row 1 of the second column.
    checks->addWidget(Check2[static_cast<size_t>(i)], i % 4, i / 4);
    connect(Check2[static_cast<size_t>(i)], &QCheckBox::clicked, this, [this, i] { Check2_Click(i); });
  }
  pick->addWidget(Frame1, 0, 3, 5, 1);

  // The find controls.
  Text6 = new QLineEdit(central);
  Text6->setObjectName("Text6");
  Combo1 = new QComboBox(central);
  Combo1->setObjectName("Combo1");
  for (const char* c : kColumns) Combo1->addItem(c);
  // Adding entries to an empty combo box selects the first one, so the choice is taken back to let
  // the placeholder show.
  Combo1->setCurrentIndex(-1);
  Combo1->setPlaceholderText("In Column");
  button(Command14, "Command14", "Find");
  button(Command8, "Command8", "Show All");
  button(Command15, "Command15", "Select All");
  button(Command16, "Command16", "Unselect All");
  auto* find = new QHBoxLayout;
  auto* findLabel = new QLabel("Find Entry:", central);
  find->addWidget(findLabel);
  find->addWidget(Text6, 2);
  find->addWidget(Combo1, 1);
  find->addWidget(Command14);
  find->addWidget(Command8);
  find->addWidget(Command15);
  find->addWidget(Command16);

  // The list.
  VSFG1 = new FlexGrid(central);
  VSFG1->setObjectName("VSFG1");
  VSFG1->SetCols(7);
  VSFG1->SetFixedRows(1);
  VSFG1->SetFixedCols(0);
  // Only the heading row is left, which UpdateTotal counts as 0 items.
  VSFG1->SetRows(1);
  for (long c = 0; c < 7; ++c) {
    VSFG1->SetTextMatrix(0, c, kColumns[static_cast<size_t>(c)]);
    VSFG1->SetColWidth(c, kWidths[c]);
  }
  QFont mono("Courier New");
  mono.setStyleHint(QFont::Monospace);
  VSFG1->setFont(mono);
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);

  label(Label8_0, "Label8(0)", "Total Items:");
  label(Label5, "Label5", "0");
  label(Label8_1, "Label8(1)", "Selected Items:");
  label(Label11, "Label11", "0");
  label(Label1, "Label1", "Double-Click in first column to view/edit file.");
  auto* counts = new QHBoxLayout;
  counts->addWidget(Label8_0);
  counts->addWidget(Label5);
  counts->addSpacing(20);
  counts->addWidget(Label8_1);
  counts->addWidget(Label11);
  counts->addStretch(1);
  counts->addWidget(Label1);

  // The list commands.
  button(Command11, "Command11", "Load List");
  button(Command3, "Command3", "Save List");
  button(Command18, "Command18", "Restore");
  button(Command5, "Command5", "Clear List");
  button(Command2, "Command2", "Print List");
  button(Command6, "Command6", "Delete Selected");
  button(Command4, "Command4", "&Exit");
  auto* commands = new QHBoxLayout;
  for (QPushButton* b : {Command11, Command3, Command18, Command5, Command2, Command6}) commands->addWidget(b);
  commands->addStretch(1);
  commands->addWidget(Command4);

  grid->addLayout(pick, 0, 0);
  grid->addLayout(find, 1, 0);
  grid->addWidget(VSFG1, 2, 0);
  grid->addLayout(counts, 3, 0);
  grid->addLayout(commands, 4, 0);
  grid->setRowStretch(2, 1);
  setCentralWidget(central);

  mnuFiles = menuBar()->addMenu("Files");
  mnuExit = mnuFiles->addAction("Exit");

  // The handlers are attached after the boxes have been filled, so the filling above runs none of
  // them.
  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Text1, &QComboBox::editTextChanged, this, [this](const QString&) { Text1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(VSFG1, &FlexGrid::DblClick, this, [this] { VSFG1_DblClick(); });
  connect(VSFG1, &FlexGrid::MouseDown, this, [this](int b, int, int, int) { VSFG1_MouseDown(b); });
  connect(VSFG1, &FlexGrid::SelChange, this, [this] { UpdateSelected(); });
  connect(VSFG1, &FlexGrid::AfterSort, this, [this](long, int) { UpdateTotal(); });
  // New find text starts again at row 1, the first one below the heading.
  connect(Text6, &QLineEdit::textChanged, this, [this](const QString&) { searchNextRow_ = 1; });
  // With no column chosen the index is -1, and the search then uses column 0.
  connect(Combo1, &QComboBox::currentIndexChanged, this,
          [this](int index) { searchColumn_ = index < 0 ? 0 : index; });
  connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
  gridlist::FindAgainOnF3(Command14, [this] { Command14_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
  connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  ui::ClosesItsWindow(Command4);
  ui::ClosesItsWindow(mnuExit, this);
  resize(1100, 700);
}

void frmContent::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] {
    SetCaptions({{Command11, 373}, {Command15, 375}, {Command16, 376}, {Command14, 380}, {Command8, 381},
                 {Command18, 382}, {this, 429}, {Label8_1, 437}, {Command1, 87}, {Command2, 89}, {Command3, 90},
                 {Command5, 91}, {Command6, 92}, {Command4, 9}, {Command10, 292}, {Frame1, 293}, {Label8_0, 301}});
    mnuFiles->setTitle(cp1252::ToQString(LangText(1)));
    mnuExit->setText(cp1252::ToQString(LangText(9)));
  });
  // Ends with a backslash because it serves as the base that found and loaded files are related
  // to.
  routesBaseFolder_ = SimulatorPath + "\\Content\\Routes\\";
  RunStep(kModule, [&] {
    if (!SimulatorPath.empty()) {
      // With its signals on, the drive box would run Drive1_Change, which sends Dir1 to the
      // drive's current folder just before the Routes folder is set.
      Drive1->blockSignals(true);
      // The first two characters are the drive: "D:\Sim" gives "D:".
      Drive1->SetDrive(SimulatorPath.substr(0, 2));
      Drive1->blockSignals(false);
      Dir1->SetPath((paths::InternalPath(SimulatorPath) / "Content" / "Routes").Text());
    } else {
      Drive1->SetDrive("C:");
    }
  });
  // Replaces the first entry, "*.bin", which the box took as its text when the entries were added.
  Text1->setEditText("*.*");
}

// ---- the folder and the mask ----------------------------------------------------------------

void frmContent::Drive1_Change() {
  try {
    Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
    Text2->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path())));
  } catch (const RuntimeError& e) {
    ui::MsgBox("Error " + e.Description() + " occurred in Drive1_change", ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmContent::Dir1_Change() {
  // A drive's root already ends with a backslash and stays as it is, while "C:\Sim" becomes
  // "C:\Sim\".
  std::string path = Dir1->Path();
  if (path.empty() || path.back() != '\\') path += "\\";
  Text2->setText(cp1252::ToQString(paths::DisplayText(path)));
}

void frmContent::Text1_Change() {
  // Setting the text fires the same signal again; the second call finds the box filled and does
  // nothing, so this does not go on calling itself.
  if (Text1->currentText().isEmpty()) Text1->setEditText("*.*");
}

void frmContent::Check2_Click(int index) {
  VSFG1->SetColHidden(index, Check2[static_cast<size_t>(index)]->isChecked());
}

// ---- the scans -------------------------------------------------------------------------------

void frmContent::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  // Restarts the numbering, so the message about a stopped listing counts only the rows of this
  // run.
  rowCounter_ = 0;
  if (Scan(S8(Text1->currentText()), 0)) {
    // Stopped (the window was closed): the grid holds only what was listed before.
    removalPending_ = false;
    ui::MsgBox("The listing was stopped: " + std::to_string(rowCounter_) + " item(s) had been added to the grid.",
               ui::vbExclamation, ui::kProgramTitle);
  } else if (removalPending_) {
    // Set by Command6_Click, which lists the folder again after deleting; it picks the message and
    // is cleared so that the next listing speaks of an addition.
    removalPending_ = false;
    ui::MsgBox("Selected items have been removed from the grid.", ui::vbInformation, ui::kProgramTitle);
  } else {
    ui::MsgBox("Selected items have been added to the grid.", ui::vbInformation, ui::kProgramTitle);
  }
}

void frmContent::Command10_Click() {
  const ProcedureScope procedure("Command10_Click");
  // Remembered for Command6_Click, which must not follow a delete from this list with an ordinary
  // listing.
  fromZeroLengthScan_ = true;
  Scan("*.*", 1);
}

// Appends the matching files to the grid without clearing it, and returns true when the run was
// stopped before its end. The folder comes from Text2 and not from Dir1, so a path typed there
// counts.
bool frmContent::Scan(const std::string& mask, int32_t maximumSize) {
  ui::BusyScope busy;
  std::string folder = paths::FromDisplayText(S8(Text2->text()));
  scanMask_ = mask;
  cScanPath scanner;
  // Hidden, read-only and system files are not listed, nor their folders entered.
  scanner.SetArchive(true);
  scanner.SetCompressed(true);
  scanner.SetNormal(true);
  scanner.SetHidden(false);
  scanner.SetReadOnly(false);
  scanner.SetSystem(false);
  scanner.SetMaximumSize(maximumSize);
  scanner.SetFilter(mask);
  // The handler only reads: the walk need not wait for it before each folder.
  scanner.SetWalksAhead(true);
  // The tree is walked on a few threads, and each found file classified there (its
  // folder's path cut into cells and the route's and scenario's names looked up, once a
  // folder); the window's thread makes each row's texts from its folder's cells and the
  // file's name, numbers the rows and adds them, in the walk's order. The texts stay in
  // the grid: made here they come from this thread's heap, where the walkers' would each
  // take its heap's lock and map its memory a page at a time.
  const std::size_t walkers = WalkThreads();
  scanner.SetWalkThreads(walkers);
  std::vector<contentlist::RowMaker> makers;
  // Each walker uses only the maker with its own number, so the makers need no lock among
  // themselves. The vector is complete before the walk starts and is not changed during it, which
  // keeps the references the threads use valid.
  makers.reserve(walkers);
  const contentlist::RouteNames names;
  while (makers.size() < walkers) makers.emplace_back(names.Sharing());
  // The threads read this local copy, which nothing changes during the walk, instead of the
  // window's member.
  const std::string routes = routesBaseFolder_;
  scanner.SetFilePrepare([&makers, &routes](std::size_t walker, const std::string& name, const std::string& path,
                                            std::unique_ptr<cScanPath::Prepared>& work) {
    // The work of an earlier file is filled again: its cells and path went to the grid.
    if (!work) work = std::make_unique<PreparedFile>();
    // The cast holds because the line above is the only place that creates these work objects.
    auto& file = static_cast<PreparedFile&>(*work);
    // The object is used again for later files, so an old failure left here would be thrown once
    // more for a file that went well.
    file.failure = nullptr;
    try {
      // Classify returns the folder's row and sets the kind through its last argument. Only the
      // address is kept, so files of one folder can share the row without copying it.
      file.folder = &makers[walker].Classify(name, path, routes, file.kind);
    } catch (...) {
      // Told on the window's thread, in its turn, as a failure of its event.
      file.kind = contentlist::Found::kSkip;
      file.folder = nullptr;
      // Carries the exception, whatever its type, to the window's thread, where FileMatchPrepared
      // throws it again inside RunStep.
      file.failure = std::current_exception();
    }
  });
  scanner.FileMatchPrepared = [&](const std::string& name, const std::string& path,
                                  std::unique_ptr<cScanPath::Prepared>& work) {
    auto& file = static_cast<PreparedFile&>(*work);
    RunStep(kModule, "SZ_FileMatch", [&] {
      if (file.failure) std::rethrow_exception(file.failure);
      AddFoundFile(file.kind, file.folder, name, path);
    });
  };
  bool subFolders = true, sorted = false, wildcards = true, extended = false;
  RunStep(kModule, [&] { scanner.StartScan(folder, subFolders, sorted, wildcards, extended); });
  propertiesRead_ = names.FilesRead();
  // Needed at the end as well, because AddFoundFile renews the total only at every thousandth
  // number.
  UpdateTotal();
  UpdateSelected();
  return busy.AbortRequested();
}

void frmContent::AddFoundFile(contentlist::Found::Kind kind, const contentlist::FolderRow* folder,
                              const std::string& name, const std::string& path) {
  // Has to come before the folder is used, since a skipped file may have none.
  if (kind == contentlist::Found::kSkip) return;
  if (kind == contentlist::Found::kInvalid) {
    ui::MsgBox(contentlist::InvalidMessage(name), ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // Fills two members that serve for each row in turn. The row's number goes into cell 6
  // afterwards, and counting up first makes the first row number 1.
  contentlist::MakeRow(*folder, name, path, rowCells_, rowPath_);
  ++rowCounter_;
  rowCells_[6] = std::to_string(rowCounter_);
  // The path is moved into the grid as the row's data, which RowPath reads back; rowPath_ must be
  // filled again by MakeRow before its next use.
  VSFG1->AddRow(rowCells_, std::move(rowPath_));
  // A redraw for each row would slow a long listing. With 2350 rows counted from 0, the total is
  // renewed at 1000 and 2000, and Scan shows the rest.
  if (rowCounter_ % 1000 == 0) UpdateTotal();
}

// ---- the grid's mouse ------------------------------------------------------------------------

std::string frmContent::RowPath(long row) const {
  // An empty result means that the row names no file: the heading, a row outside the grid, or a
  // grid with too few columns to hold the file name in column 5.
  if (row < VSFG1->FixedRows() || row >= VSFG1->Rows() || VSFG1->Cols() < 6) return {};
  // A scanned row has its full path here. A loaded row has none, and its path is put together
  // below from the cells; columns 1 and 3 are display names and take no part.
  if (!VSFG1->RowData(row).empty()) return VSFG1->RowData(row);
  const contentlist::FileCells cells{VSFG1->TextMatrix(row, 0), VSFG1->TextMatrix(row, 2), VSFG1->TextMatrix(row, 4),
                                     VSFG1->TextMatrix(row, 5)};
  return contentlist::PathOfCells(cells, routesBaseFolder_);
}

void frmContent::VSFG1_DblClick() {
  const std::string path = RowPath(VSFG1->Row());
  if (path.empty()) return;
  RunQuietly([&] { frmEdCont::Open(path); });
}

void frmContent::VSFG1_MouseDown(int button) {
  // The cell under the pointer is asked for, which need not be the grid's current cell.
  const long row = VSFG1->MouseRow();
  const long col = VSFG1->MouseCol();
  const std::string path = RowPath(row);
  if (path.empty()) return;
  if (button == Qt::LeftButton && col != 1) {
    Text2->setText(cp1252::ToQString(paths::DisplayText(path)));
  } else if (button == Qt::RightButton && col == 0) {
    mainEditor::BringForward();
  }
}

// ---- counters --------------------------------------------------------------------------------

void frmContent::UpdateTotal() { Label5->setText(QString::number(VSFG1->Rows() - VSFG1->FixedRows())); }

void frmContent::UpdateSelected() { Label11->setText(QString::number(VSFG1->SelectedRows())); }

// ---- find and narrow -------------------------------------------------------------------------

std::string frmContent::SearchPattern(const std::string& findText) { return gridlist::SearchPattern(findText); }

// Returns false only when the find text is no valid expression, after telling the user. True with
// found at -1 means that no row matched, so callers have to test both.
bool frmContent::FindNext(long& found) {
  const std::string pattern = SearchPattern(S8(Text6->text()));
  found = -1;
  if (!FlexGrid::PatternValid(pattern)) {
    ui::MsgBox("The find text is not a valid search expression:\r\n" + S8(Text6->text()), ui::vbExclamation,
               ui::kProgramTitle);
    return false;
  }
  const long fixed = VSFG1->FixedRows();
  found = VSFG1->FindRowRegex(pattern, searchNextRow_, searchColumn_);
  // The heading row is no result: the search goes on with the first data row.
  if (found >= 0 && found < fixed) found = VSFG1->FindRowRegex(pattern, fixed, searchColumn_);
  return true;
}

void frmContent::Command14_Click() {
  const ProcedureScope procedure("Command14_Click");
  long found = -1;
  if (!FindNext(found)) return;
  if (found >= 0) {
    VSFG1->SetRow(found);
    VSFG1->ShowCell(found, searchColumn_);
    VSFG1->SetIsSelected(found, true);
  }
  // A hit in row 7 makes the next search start at row 8. A miss is -1 and gives 0, so pressing
  // Find again starts from the top.
  searchNextRow_ = found + 1;
  UpdateSelected();
}

void frmContent::Command8_Click() {
  if (VSFG1->Rows() <= VSFG1->FixedRows()) return;
  long result = 0;
  // Marks one match in each round until FindNext gives -1. Starting at row 1 with matches in rows
  // 3 and 8, the searches start at 1, 4 and 9, and the last one ends the loop. A result of 0
  // cannot occur, as FindNext passes over the heading.
  do {
    // An expression the search cannot use marks nothing and removes nothing.
    if (!FindNext(result)) return;
    if (result >= VSFG1->FixedRows()) {
      VSFG1->SetRow(result);
      VSFG1->SetIsSelected(result, true);
    }
    searchNextRow_ = result + 1;
  } while (result > 0);
  // Takes the other rows out of the grid only; their files stay on disk.
  VSFG1->RemoveUnmarkedRows(VSFG1->FixedRows());
  UpdateTotal();
  UpdateSelected();
}

void frmContent::Command15_Click() {
  // The range starts at the heading in row 0, which is why Command6_Click passes over rows below
  // FixedRows.
  VSFG1->Select(0, 0, VSFG1->Rows() - 1, 0);
  UpdateSelected();
}

void frmContent::Command16_Click() {
  for (long r = 0; r < VSFG1->Rows(); ++r)
    if (VSFG1->IsSelected(r)) VSFG1->SetIsSelected(r, false);
  UpdateSelected();
}

// ---- list files ------------------------------------------------------------------------------

void frmContent::LoadListFile(const std::string& file) {
  // The file's name decides the format. A name without a known one is told to the user and the
  // grid stays as it is.
  const std::optional<FlexGrid::FileFormat> format = gridlist::FormatOfName(file);
  if (!format) {
    gridlist::TellNoListForm(file, false);
    return;
  }
  // A file that cannot be read leaves the list as it was.
  try {
    VSFG1->LoadGrid(file, *format);
  } catch (const RuntimeError& e) {
    ui::MsgBox("The list could not be loaded from " + paths::DisplayText(file) + ":\r\n" + e.Description(),
               ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmContent::Command11_Click() {
  const ProcedureScope procedure("Command11_Click");
  std::string file;
  RunStep(kModule, [&] { file = ui::OpenFileDialog("Load Grid from File", gridlist::kListFilter, gridlist::ReportsFolder()); });
  // Still empty when the dialog was cancelled or its step failed, and both end the command here.
  if (file.empty()) return;
  LoadListFile(file);
  // Kept for the Restore button, which loads the same file again.
  lastListFile_ = file;
  UpdateTotal();
  UpdateSelected();
}

void frmContent::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  std::string file;
  RunStep(kModule, [&] { file = ui::SaveFileDialog("Save Grid as File", gridlist::kListFilter, gridlist::ReportsFolder()); });
  if (file.empty()) return;
  const std::optional<FlexGrid::FileFormat> format = gridlist::FormatOfName(file);
  if (!format) {
    gridlist::TellNoListForm(file, true);
    return;
  }
  try {
    VSFG1->SaveGrid(file, *format);
  } catch (const RuntimeError& e) {
    ui::MsgBox("The list could not be saved to " + paths::DisplayText(file) + ":\r\n" + e.Description(),
               ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmContent::Command18_Click() {
  if (lastListFile_.empty()) return;
  LoadListFile(lastListFile_);
  UpdateTotal();
  UpdateSelected();
}

void frmContent::Command5_Click() {
  VSFG1->Clear(FlexGrid::ClearScrollable);
  // Clearing empties the cells, and this drops the rows themselves, leaving the heading.
  VSFG1->SetRows(1);
  Label5->setText("0");
  UpdateSelected();
}

void frmContent::Command2_Click() {
  // One row is the heading alone, so there is nothing to print.
  if (VSFG1->Rows() < 2) {
    ui::MsgBox("You do not appear to have added any items to the list below?\r\n"
               "Click the 'Add to List' button to enable your stock selection.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  RunStep(kModule, "Command2_Click", [&] {
    fEZPrint::Show({.source = fEZPrint::kContentGrid, .orientation = 1});
  });
}

// ---- delete ------------------------------------------------------------------------------------

void frmContent::Command6_Click() {
  const ProcedureScope procedure("Command6_Click");
  const int answer = ui::MsgBox(
      "This will DELETE all selected files - You have been warned!!!\r\n"
      "If you do not have a back-up of the folder you are about to alter, I suggest\r\n"
      "you make one before carrying out this procedure!",
      ui::vbOKCancel + ui::vbExclamation, ui::kProgramTitle);
  if (answer == ui::vbCancel) return;
  std::vector<long> selected;
  // The row numbers are copied first, because the loop below moves the grid's current row while it
  // reads.
  for (long i = 0; i < VSFG1->SelectedRows(); ++i) selected.push_back(VSFG1->SelectedRow(i));
  // Makes the listing at the end of this command report a removal instead of an addition.
  removalPending_ = true;
  // The rows are read first; the files go off the window's thread, one row after another.
  struct Row {
    std::string path;
    // True when the row has no path of its own, so that its path was built from the text of a list
    // file and must be checked before deleting.
    bool loaded = false;
  };
  std::vector<Row> rows;
  bool blankRow = false;  // a selected row with no path cells ends the command there
  struct Outcome {
    enum Kind { NotThere, Gone, NoFile, Failed } kind = NotThere;
    std::string why{};  // a delete's failure
  };
  long namesNoFile = 0;
  FailedFiles failed;
  {
    ui::BusyScope busy;
    for (const long r : selected) {  // events: the selected rows read off the grid, at a bounded rate
      busy.LetEventsRunEvery();
      // Select All takes in the heading, which is no file.
      if (r < VSFG1->FixedRows() || r >= VSFG1->Rows()) continue;
      VSFG1->SetRow(r);
      VSFG1->SetCol(1);
      if (!VSFG1->IsSelected(r) || vb::Trim(VSFG1->TextMatrix(r, 1)).empty()) continue;
      bool allEmpty = true;
      for (const long c : {0L, 2L, 4L, 5L})
        if (!vb::Trim(VSFG1->TextMatrix(r, c)).empty()) allEmpty = false;
      // The loop stops here, but the rows gathered before it are still deleted. With rows 3, 5 and
      // 9 selected and row 5 blank, the file of row 3 goes, row 9 is not read, and the message
      // follows after the run.
      if (allEmpty) {
        blankRow = true;
        break;
      }
      rows.push_back({RowPath(r), VSFG1->RowData(r).empty()});
    }
    const std::string routes = routesBaseFolder_;
    const auto fileDone = DeleteFileDone;
    // Runs away from the window's thread, so it touches no control and tells its result only
    // through the returned Outcome.
    auto remove = [&routes](const Row& row) -> Outcome {
      // A loaded row names a file below the routes folder only through plain names, and
      // never one that a link leads out of it.
      if (row.path.empty() || (row.loaded && !paths::ResolvesInside(row.path, routes))) return {Outcome::NoFile};
      // A file that has gone since it was listed is no failure and is not mentioned.
      if (!FileExists(row.path)) return {Outcome::NotThere};
      // The failure becomes an outcome with its reason, so the remaining rows still get their turn
      // and all failures are told together at the end.
      try {
        fileops::DeleteFile(row.path);
      } catch (const RuntimeError& e) {
        return {Outcome::Failed, e.Description()};
      }
      return {Outcome::Gone};
    };
    walkjob::Run<Outcome>(
        rows.size(),
        [&](std::size_t i, const work::StopFlag&) { return remove(rows[i]); },
        [&](std::size_t i, Outcome& outcome, const RuntimeError* failure) {
          // An error that the delete step did not turn into an outcome itself arrives here and is
          // reported at once.
          if (failure) ReportError(kModule, CurrentProcedureName, failure->Number(), failure->Description());
          if (outcome.kind == Outcome::NoFile) ++namesNoFile;
          if (outcome.kind == Outcome::Failed) failed.Add(rows[i].path, outcome.why);
          return true;
        },
        fileDone);
  }
  // The messages wait until the block above has ended and its BusyScope with it.
  if (blankRow) {
    LanguageMsgBox(kModule, {444}, ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (namesNoFile > 0)
    ui::MsgBox(std::to_string(namesNoFile) +
                   " selected row(s) name no file below the simulator's routes folder and were left as they are.",
               ui::vbExclamation, ui::kProgramTitle);
  if (!failed.Empty()) ui::MsgBox(failed.Text("These files could not be deleted:"), ui::vbExclamation, ui::kProgramTitle);
  if (fromZeroLengthScan_) {
    // The list came from the zero-length scan: it is emptied, and the next "Add to
    // List" tells of an addition again.
    fromZeroLengthScan_ = false;
    removalPending_ = false;
    Command5_Click();
  } else {
    // Scan only appends, so without emptying the grid first the files that remain would be listed
    // twice.
    Command5_Click();
    Command1_Click();
  }
}
