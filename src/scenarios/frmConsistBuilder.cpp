/*
 * Edits the saved consists in an upper grid, using rolling stock picked from a lower one.
 * Form_Load reads the consist file, or prepares an empty one in memory, and then fills the stock
 * grid from the index file. Adding stock goes through Command2_Click, which appends a row while a
 * new consist is being built and also leaves a pending row for the insert commands. The grid is
 * the working copy: edits raise modified_, the file changes only when Command8_Click rebuilds its
 * text from the grid, and closing asks first while changes are unsaved.
 */
#include "scenarios/frmConsistBuilder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <algorithm>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/StockIndex.h"
#include "foundation/StockPicture.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/widgets/ZoomPicture.h"
#include "platform/WindowExit.h"
#include "scenarios/ConsistGrid.h"
#include "scenarios/ConsistWindow.h"
#include "scenarios/RandomConsist.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/dlgConGen.h"

namespace {

constexpr const char* kModule = "frmConsistBuilder";
constexpr uint32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;

using cp1252::Q;

using consistgrid::kSavedConsists;

// Makes `row` the current and only selected row of a list-box grid.
void SelectOnly(FlexGrid& grid, long row) {
  // Deselecting a row shortens the list of selected rows, so the loop runs from the end; counting
  // upwards would skip rows as the later ones move down.
  for (long i = grid.SelectedRows() - 1; i >= 0; --i) grid.SetIsSelected(grid.SelectedRow(i), false);
  grid.Select(row, 0);
  grid.SetIsSelected(row, true);
}

}  // namespace

// Only builds the controls. The file and the stock list are read by Form_Load, which Open() passes
// along, so a window made directly shows empty grids and refuses to save.
frmConsistBuilder::frmConsistBuilder() : QWidget(nullptr) {
  setObjectName(kModule);
  BuildControls();
}

frmConsistBuilder::~frmConsistBuilder() = default;

frmConsistBuilder* frmConsistBuilder::Open() { return consistgrid::ShowLoaded<frmConsistBuilder>(&frmConsistBuilder::Form_Load); }

// ---- controls -------------------------------------------------------------------------

void frmConsistBuilder::BuildControls() {
  setWindowTitle("Saved Consists");
  auto* top = new QGridLayout(this);
  menuBar = new QMenuBar(this);
  mnuFil = menuBar->addMenu("Files");
  mnuSelIndex = mnuFil->addAction("Select Index File");
  mnuPop1 = menuBar->addMenu("Edit Consists");
  mnuNew = mnuPop1->addAction("Add New Consist");
  mnuDel = mnuPop1->addAction("Delete");
  mnuFlip = mnuPop1->addAction("Flip");
  mnuInsert = mnuPop1->addAction("Insert after Selected");
  mnuMulti = mnuPop1->addAction("Insert Multiple Times");
  mnuRename = mnuPop1->addAction("Rename Consist");
  mnuBuild = menuBar->addMenu("Build Consists");
  mnuPool = mnuBuild->addAction("Load Pool of Wagons");
  mnuGenCon = mnuBuild->addAction("Generate Consist");
  mnuClear = mnuBuild->addAction("Clear Grid");
  top->setMenuBar(menuBar);
  const std::pair<QAction*, void (frmConsistBuilder::*)()> actions[] = {
      {mnuSelIndex, &frmConsistBuilder::mnuSelIndex_Click}, {mnuNew, &frmConsistBuilder::mnuNew_Click},
      {mnuDel, &frmConsistBuilder::mnuDel_Click},           {mnuFlip, &frmConsistBuilder::mnuFlip_Click},
      {mnuInsert, &frmConsistBuilder::mnuInsert_Click},     {mnuMulti, &frmConsistBuilder::mnuMulti_Click},
      {mnuRename, &frmConsistBuilder::mnuRename_Click},     {mnuPool, &frmConsistBuilder::mnuPool_Click},
      {mnuGenCon, &frmConsistBuilder::mnuGenCon_Click},     {mnuClear, &frmConsistBuilder::mnuClear_Click},
  };
  for (const auto& entry : actions) {
    // The handler is copied into the lambda, because the table is a local that is gone by the time
    // a menu entry is used.
    const auto handler = entry.second;
    connect(entry.first, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }
  // Opening the edit menu loads the stock list if this has not been done yet, so its commands have
  // stock to work with.
  connect(mnuPop1, &QMenu::aboutToShow, this, [this] { mnuPop1_Click(); });

  VSFG = new FlexGrid(this);
  VSFG->SetCols(savedconsists::kColumnCount);
  VSFG->SetRows(1);
  VSFG->SetFixedRows(1);
  const std::pair<const char*, int> consistColumns[] = {{"Consist Name", 2505}, {"Key", 2955},    {"Template", 3000},
                                                        {"Provider", 2505},     {"Product", 2505}, {"Path", 4500},
                                                        {"Flip", 495},          {"WagID", 1395}};
  // The headings are matched to the columns by position, so this table has to stay in the order of
  // the savedconsists column numbers and have kColumnCount entries.
  for (long c = 0; c < savedconsists::kColumnCount; ++c) {
    VSFG->SetTextMatrix(0, c, consistColumns[c].first);
    VSFG->SetColWidth(c, consistColumns[c].second);
  }
  // Hidden columns still hold their values, and saving reads them back from the grid, so they must
  // not be removed or left blank.
  for (long hidden : {savedconsists::kKey, savedconsists::kId, savedconsists::kEntryId}) VSFG->SetColHidden(hidden, true);
  VSFG->SetGridSelectionMode(FlexGrid::SelectionListBox);

  VSFG1 = new FlexGrid(this);
  consistgrid::SetUpStockGrid(*VSFG1, 6000, 3000);
  connect(VSFG1, &FlexGrid::Click, this, [this] { VSFG1_Click(); });
  connect(VSFG1, &FlexGrid::DblClick, this, [this] { VSFG1_DblClick(); });

  Label1 = new QLabel("Search for Name:", this);
  Text1 = new QLineEdit(this);
  Text1->installEventFilter(this);
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  Command3 = new QPushButton("&Next", this);
  Command8 = new QPushButton("&Save", this);
  Command1 = new QPushButton("&Exit", this);
  Command2 = new QPushButton("Add", this);
  // The button stays hidden; its handler is reached by a double click on the stock grid and by
  // Generate Consist.
  Command2->setVisible(false);
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  ui::ClosesItsWindow(Command1);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  SuperPicCtl1 = new ui::ZoomPicture(this);
  SuperPicCtl1->setMinimumSize(ui::TwipsToPixels(3000), ui::TwipsToPixels(2000));
  connect(SuperPicCtl1, &ui::ZoomPicture::DblClick, this, [this] { SuperPicCtl1_DblClick(); });

  // The consists above, the stock and its picture below; the splitter shares the height.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(VSFG);
  auto* lower = new QWidget(splitter);
  auto* ll = new QGridLayout(lower);
  ll->setContentsMargins(0, 0, 0, 0);
  auto* search = new QHBoxLayout;
  search->addWidget(Label1);
  search->addWidget(Text1, 1);
  search->addWidget(Command3);
  ll->addLayout(search, 0, 0);
  ll->addWidget(VSFG1, 1, 0);
  ll->addWidget(SuperPicCtl1, 0, 1, 2, 1);
  ll->setColumnStretch(0, 1);
  splitter->addWidget(lower);
  top->addWidget(splitter, 0, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command8);
  buttons->addWidget(Command1);
  top->addLayout(buttons, 1, 0);
  resize(ui::TwipsToPixels(15000), ui::TwipsToPixels(10500));
}

bool frmConsistBuilder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1 && consistgrid::IsEnterPress(event)) {
    Text1_KeyDown(13);
    // Returning true ends the handling here, so the text box itself does not see the Enter key.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frmConsistBuilder::SetCaptions() {
  // Each caption by its language text; a text the table lacks keeps the design caption.
  auto text = [](long number, std::string& out) { return consistgrid::CaptionText(kModule, number, out); };
  std::string t;
  if (text(390, t)) setWindowTitle(Q(t));
  const std::pair<QMenu*, long> menus[] = {{mnuPop1, 391}, {mnuBuild, 392}};
  for (const auto& [menu, number] : menus)
    if (text(number, t)) menu->setTitle(Q(t));
  const std::pair<QAction*, long> actions[] = {{mnuNew, 393},    {mnuDel, 394},  {mnuFlip, 395},
                                               {mnuInsert, 396}, {mnuMulti, 397}, {mnuRename, 398},
                                               {mnuPool, 399},   {mnuGenCon, 400}, {mnuClear, 401}};
  for (const auto& [action, number] : actions)
    if (text(number, t)) action->setText(Q(t));
  if (text(579, t)) Label1->setText(Q(t));
  const std::pair<QPushButton*, long> buttons[] = {{Command3, 345}, {Command8, 229}, {Command1, 9}};
  for (const auto& [button, number] : buttons)
    if (text(number, t)) button->setText(Q(t));
}

// ---- loading --------------------------------------------------------------------------

void frmConsistBuilder::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  SetCaptions();
  templatesPath_ = paths::Join(SimulatorPath, savedconsists::kFileName);
  bool newFile = false;
  if (!FileExists(templatesPath_)) {
    if (ui::MsgBox("You currently don't have any saved consists.\r\nDo you wish to create some?",
                   ui::vbYesNo + ui::vbExclamation) != ui::vbYes)
      return;
    savedconsists::Templates templates;
    if (const std::string problem = savedconsists::LoadTemplates(templates); !problem.empty()) {
      ui::MsgBox(problem, ui::vbExclamation);
      return;
    }
    // The new file exists only in memory as a head and a tail. Nothing is on disk until the first
    // save, so there is nothing of an earlier file to keep.
    fileHead_ = savedconsists::NewHead(templates);
    fileTail_ = savedconsists::kTail;
    fileKept_ = {};
    fileRead_ = true;
    newFile = true;
  } else if (!ReadConsists()) {
    return;
  }
  const std::string index = stockindex::FilePath();
  // A missing index does not stop the window: the consists can still be edited and an index chosen
  // from the menu. StockSettings copes with an empty grid.
  if (!FileExists(index)) {
    ui::MsgBox("You do not appear to have an index file named Index.csv.\r\nEither generate a new one from the "
               "Edit Assets screen or\r\nselect one from the 'Files menu'.",
               ui::vbExclamation);
  } else {
    indexFilePath_ = index;
    LoadStockIndex(index);
  }
  StockSettings();
  // Called after the stock list is loaded, because the user is asked to pick rolling stock from it
  // straight away.
  if (newFile) mnuNew_Click();
}

// Reads the consist file on a worker and takes over its parts: the text around the records, the
// kept records and the rows for the grid. It returns false after a message when the file cannot be
// read, and Form_Load then stops.
bool frmConsistBuilder::ReadConsists() {
  const converter::Kind kind = converter::CurrentKind();
  const std::string workXml = paths::Join(workfolder::Ensure(savedconsists::kWorkFolder), "ConsistTemplates.xml");
  // The worker gets these local copies, so it reads neither the window's members nor the shared
  // path while it runs.
  const std::string file = templatesPath_, simulator = SimulatorPath;
  savedconsists::ReadResult read;
  {
    // The inner block ends the busy state before any of the messages below is shown.
    ui::BusyScope busy;
    RunStep(kModule, [&] {
      read = work::Run(busy, [&](const work::StopFlag&) { return savedconsists::Read(kind, file, workXml, simulator); });
    });
  }
  if (read.status != savedconsists::ReadStatus::Read) {
    ui::MsgBox("This Consist Template file appears to be invalid." +
                   (read.problem.empty() ? std::string() : "\r\n\r\n" + read.problem),
               ui::vbCritical);
    return false;
  }
  fileHead_ = read.contents.head;
  fileTail_ = read.contents.tail;
  keptRecords_ = read.contents.kept;
  fileKept_ = read.kept;
  fileRead_ = true;
  // Missing stock is reported once per entry but does not stop the load; the rows are still filled
  // in below.
  for (const std::string& missing : read.contents.missing)
    ui::MsgBox("The following rolling-stock listed in the consist is missing\r\n" + paths::DisplayText(missing),
               ui::vbExclamation, "Missing rolling-stock");
  FillConsists(read.contents);
  return true;
}

// Adds the rows and colours the names so that neighbouring consists can be told apart.
// recordStarts holds the first row of each record: with starts 0, 3 and 5, rows 0 to 2 are record
// 0 and red, rows 3 and 4 are record 1 and blue, and from row 5 on it is red again. The inner loop
// can step over several records at once, which happens when a record has no rows.
void frmConsistBuilder::FillConsists(const savedconsists::Contents& contents) {
  size_t record = 0;
  for (size_t i = 0; i < contents.rows.size(); ++i) {
    while (record + 1 < contents.recordStarts.size() && contents.recordStarts[record + 1] <= i) ++record;
    AddReadRow(contents.rows[i]);
    VSFG->SetCellForeColor(VSFG->Rows() - 1, savedconsists::kName, record % 2 == 0 ? kRed : kBlue);
  }
}

void frmConsistBuilder::AddRow(const savedconsists::Row& row) { VSFG->AddItem(savedconsists::RowText(row)); }

// The grid shows a name, provider, product and path as a user reads them; the file holds
// them encoded.
void frmConsistBuilder::AddReadRow(savedconsists::Row row) {
  // The row is a copy, so the caller's contents keep the stored form while the grid gets the
  // readable one.
  for (std::string* text : {&row.name, &row.provider, &row.product, &row.path}) *text = stored_.Shown(*text);
  AddRow(row);
}

// The way back from AddReadRow, used for saving. The name has an encoder of its own; the key, ids
// and flip value pass through unchanged, as they were never converted for display.
savedconsists::Row frmConsistBuilder::StoredRow(savedconsists::Row row) const {
  row.name = stored_.Stored(row.name, &savedconsists::EncodeName);
  for (std::string* text : {&row.provider, &row.product, &row.path}) *text = stored_.Stored(*text);
  return row;
}

void frmConsistBuilder::LoadStockIndex(const std::string& path) {
  RunStep(kModule, [&] { stockindex::Load(*VSFG1, path); });
}

void frmConsistBuilder::StockSettings() {
  // A grid without the category column or without data rows is not sorted, as there would be no
  // such column to select or nothing to order.
  if (VSFG1->Cols() > stockindex::kCategory && VSFG1->Rows() > VSFG1->FixedRows()) {
    VSFG1->SetCol(stockindex::kCategory);
    // Sort works on the selected column range, so both its ends are set to the category column.
    // Row numbers change here, so none may be kept across this call.
    VSFG1->SetColSel(stockindex::kCategory);
    VSFG1->Sort(FlexGrid::SortStringNoCaseAscending);
  }
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  for (long hidden : {long(stockindex::kInScene), long(stockindex::kBlueprint)})
    if (hidden < VSFG1->Cols()) VSFG1->SetColHidden(hidden, true);
}

void frmConsistBuilder::ScrollToEnd() { consistgrid::ScrollToEnd(*VSFG); }

// ---- the stock list -------------------------------------------------------------------

void frmConsistBuilder::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  if (VSFG1->SelectedRows() == 0) {
    ui::MsgBox("You do not appear to have selected any rolling stock", ui::vbExclamation);
    return;
  }
  // The last selected row is the stock added.
  std::string provider, product, blueprintPath;
  for (long i = 0; i < VSFG1->SelectedRows(); ++i) {
    const long row = VSFG1->SelectedRow(i);
    if (row < 0) continue;
    provider = consistgrid::TrimmedCell(*VSFG1, row, stockindex::kProvider);
    product = consistgrid::TrimmedCell(*VSFG1, row, stockindex::kProduct);
    std::string path = consistgrid::TrimmedCell(*VSFG1, row, stockindex::kPath);
    // The index names the binary file but a consist refers to its XML name, so "Wagon.bin" becomes
    // "Wagon.xml". Upper case is accepted too, and the length test keeps a path shorter than three
    // characters from being cut.
    if (path.size() >= 3 && cp1252::EqualsNoCase(std::string_view(path).substr(path.size() - 3), "bin"))
      path.replace(path.size() - 3, 3, "xml");
    blueprintPath = path;
  }
  const std::string entryId = savedconsists::NewIdentifier();
  consistKey_ = savedconsists::NewKey();
  consistId_ = savedconsists::NewIdentifier();
  if (newConsistMode_) {
    // The values follow the column order of the grid; "0" stands in the flip column, so a wagon
    // starts unflipped.
    AddRow({newConsistName_, consistKey_, consistId_, provider, product, blueprintPath, "0", entryId});
    modified_ = true;
    ScrollToEnd();
  }
  // Holds only provider, product, path, flip and entry id, separated by tabs, for the insert
  // commands. The entry id is a fresh one, so a later insert does not repeat the id of the row
  // just appended.
  pendingStockRow_ = provider + '\t' + product + '\t' + blueprintPath + "\t0\t" +
                     savedconsists::NewIdentifier();
}

void frmConsistBuilder::VSFG1_Click() { consistgrid::PreviewCurrent(*VSFG1, SuperPicCtl1); }

void frmConsistBuilder::VSFG1_DblClick() {
  // A double click on the heading leaves the current row above the first data row and adds nothing
  // when this rule is on.
  if (kSavedConsists.addNeedsDataRow && VSFG1->Row() < VSFG1->FixedRows()) return;
  Command2_Click();
}

void frmConsistBuilder::SuperPicCtl1_DblClick() { SuperPicCtl1->ShowPictureFile(pictures::BitmapPath()); }

// A changed search text makes the next search start at the top again: Next begins at searchRow_ +
// 1, which is then row 1, the first below the heading.
void frmConsistBuilder::Text1_Change() { searchRow_ = 0; }

void frmConsistBuilder::Text1_KeyDown(int key) {
  if (key != 13) return;
  // Enter starts from row 1 each time, while Next goes on behind the last position: with
  // searchRow_ at 7 it starts at row 8.
  consistgrid::Search(kSavedConsists, *VSFG1, cp1252::FromQString(Text1->text()), 1, searchRow_);
}

void frmConsistBuilder::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  consistgrid::Search(kSavedConsists, *VSFG1, cp1252::FromQString(Text1->text()), searchRow_ + 1, searchRow_);
}

// ---- menus ----------------------------------------------------------------------------

void frmConsistBuilder::mnuPop1_Click() {
  // The flag is raised only at the end, after a successful pass, so a missing index is looked for
  // again the next time the menu opens.
  if (stockListLoaded_) return;
  const std::string index = stockindex::FilePath();
  if (!FileExists(index)) {
    ui::MsgBox("You do not appear to have generated an Index.csv file.", ui::vbExclamation);
    return;
  }
  LoadStockIndex(index);
  indexFilePath_ = index;
  StockSettings();
  stockListLoaded_ = true;
}

void frmConsistBuilder::mnuSelIndex_Click() {
  const ProcedureScope procedure("mnuSelIndex_Click");
  // Sorting, selection mode and hidden columns are applied again only when a file was taken, since
  // loading replaces the grid's contents.
  if (consistgrid::SelectIndexFile(*VSFG1, indexFilePath_)) StockSettings();
}

bool frmConsistBuilder::StartNewConsist() {
  // Shown as typed; encoded once, when the file is written.
  newConsistName_ = ui::InputBox("Name of new consist", "Consist Name");
  // An empty answer, which is also what cancelling gives, starts no consist, and the callers stop
  // there.
  if (newConsistName_.empty()) return false;
  consistName_ = newConsistName_;
  consistId_ = savedconsists::NewIdentifier();
  consistKey_ = savedconsists::NewKey();
  return true;
}

void frmConsistBuilder::mnuNew_Click() {
  const ProcedureScope procedure("mnuNew_Click");
  VSFG->SetTopRow(VSFG->Rows() - 1);
  if (!StartNewConsist()) return;
  ui::MsgBox("Select rolling stock for new consist from the box below, they will be added to the \r\ntop box in "
             "order. When finished click the 'Save' button.",
             ui::vbInformation);
  // From here on each stock item added is appended under the new name.
  newConsistMode_ = true;
}

void frmConsistBuilder::mnuDel_Click() {
  // The shared edit functions report whether they changed the grid, so a refused or cancelled edit
  // does not lead to the question about unsaved changes.
  if (consistgrid::Delete(kSavedConsists, *VSFG)) modified_ = true;
}

void frmConsistBuilder::mnuFlip_Click() {
  if (consistgrid::Flip(kSavedConsists, *VSFG)) modified_ = true;
}

void frmConsistBuilder::mnuInsert_Click() {
  const ProcedureScope procedure("mnuInsert_Click");
  // The pending row is the stock last passed through Command2_Click; it is empty until that has
  // happened once.
  if (consistgrid::Insert(kSavedConsists, *VSFG, pendingStockRow_)) modified_ = true;
}

void frmConsistBuilder::mnuMulti_Click() {
  if (consistgrid::InsertMultiple(kSavedConsists, *VSFG, pendingStockRow_)) modified_ = true;
}

void frmConsistBuilder::mnuRename_Click() {
  const ProcedureScope procedure("mnuRename_Click");
  // The selection is collected before the question is asked. Renaming works row by row and touches
  // nothing but the name, so each row of a consist must be selected to keep it under one name.
  const std::vector<long> rows = consistgrid::SelectionFromBottom(*VSFG);
  if (rows.empty()) {
    ui::MsgBox("You do not appear to have selected a Consist to rename?", ui::vbExclamation);
    return;
  }
  const std::string answer =
      ui::InputBox("Enter new name for selected Consist (make sure you have select all lines of consist)",
                   "Rename Consist");
  if (answer.empty()) return;
  const ui::BusyScope busy;
  for (const long row : rows) RunStep(kModule, [&] { VSFG->SetTextMatrix(row, savedconsists::kName, answer); });
  modified_ = true;
}

void frmConsistBuilder::mnuPool_Click() {
  const ProcedureScope procedure("mnuPool_Click");
  const ui::BusyScope busy;
  consistgrid::Clear(*VSFG1);
  const std::string reports = paths::ProgramFile("Reports");
  // The folder is made so that the dialog can start there. Failing to make it is not reported, as
  // the user can still choose a file elsewhere.
  RunQuietly([&] { MakeFolderPath(reports); });
  const std::string chosen = ui::OpenFileDialog(
      "Load Wagon Pool from File",
      "Comma Separated (*.csv)|*.csv|Excel file (*.xls)|*.xls|Tabbed text file (*.txt)|*.txt", reports);
  if (chosen.empty()) return;
  // The last three characters decide the format, in any case: "Pool.CSV" gives "csv". A name
  // shorter than three characters is used whole, since substr would otherwise be asked for a
  // position beyond the start.
  const std::string ending = cp1252::Lower(chosen.size() >= 3 ? chosen.substr(chosen.size() - 3) : chosen);
  FlexGrid::FileFormat format;
  if (ending == "csv") format = FlexGrid::FileCommaText;
  else if (ending == "txt" || ending == "tab") format = FlexGrid::FileTabText;
  else if (ending == "xls") format = FlexGrid::FileExcel;
  else return;
  // A file that cannot be read ends in a message with the reason, and the selection mode below is
  // not reached.
  try {
    VSFG1->LoadGrid(chosen, format);
  } catch (const RuntimeError& failure) {
    ui::MsgBox("The wagon pool " + paths::DisplayText(chosen) + " could not be read.\r\n" + failure.Description(),
               ui::vbExclamation);
    return;
  }
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
}

void frmConsistBuilder::mnuGenCon_Click() {
  const ProcedureScope procedure("mnuGenCon_Click");
  ScrollToEnd();
  if (!StartNewConsist()) return;
  newConsistMode_ = true;
  // Cancelling the dialog answers 0 wagons, which gives no rows to add; the name typed before
  // stays set for stock added by hand.
  const dlgConGen::Result asked = ui::ShowModalFor<dlgConGen>();
  const std::vector<long> rows =
      randomconsist::PickRows(VSFG1->Rows(), asked.wagons, asked.randomness, [] { return RandomFraction(); });
  // The message appears only when a proper request found nothing to pick. With 0 wagons, or a
  // randomness outside 0 to 10, the command ends without it.
  if (rows.empty() && asked.wagons > 0 && asked.randomness >= 0 && asked.randomness <= 10) {
    ui::MsgBox("The stock list holds no rolling stock to pick from.", ui::vbExclamation);
    return;
  }
  // Events run inside the loop, so the window may be destroyed there. The pointer then turns null,
  // and the loop must return before it touches a member again.
  QPointer<frmConsistBuilder> self(this);
  const ui::BusyScope busy;
  for (const long row : rows) {  // events: each row's consist shown as it is added, at a bounded rate
    // Command2_Click uses the last selected row, so the picked row has to be the only one
    // selected.
    SelectOnly(*VSFG1, row);
    Command2_Click();
    ui::LetEventsRunWhileBusy();
    if (!self) return;
  }
}

// This empties the stock grid and not the consists, so modified_ stays as it is.
void frmConsistBuilder::mnuClear_Click() { consistgrid::Clear(*VSFG1); }

// ---- save and close -------------------------------------------------------------------

void frmConsistBuilder::Command8_Click() {
  const ProcedureScope procedure("Command8_Click");
  // Without a file read or prepared there is no head or tail to put around the rows, and saving
  // would lose what the file on disk holds.
  if (!fileRead_) {
    ui::MsgBox("No saved-consist file was read, so there is nothing to save.", ui::vbExclamation);
    return;
  }
  savedconsists::Templates templates;
  if (const std::string problem = savedconsists::LoadTemplates(templates); !problem.empty()) {
    ui::MsgBox(problem + "\r\nYour ConsistTemplate.bin file was not written.", ui::vbExclamation);
    return;
  }
  const ui::BusyScope busy;
  // Each grid row is read as the text reaches it: neither the rows nor the whole text
  // are held at once.
  const long first = VSFG->FixedRows();
  // Both buffers live outside the callback and are used again for each row. The callback returns a
  // reference to `row`, so a returned row is valid only until the next one is asked for.
  std::vector<std::string> cells(savedconsists::kColumnCount);
  savedconsists::Row row;
  savedconsists::RebuiltText text(
      fileHead_, fileTail_, static_cast<size_t>(std::max(0L, VSFG->Rows() - first)),
      [&](size_t i) -> const savedconsists::Row& {
        const long r = first + static_cast<long>(i);
        for (long c = 0; c < savedconsists::kColumnCount; ++c) cells[c] = VSFG->TextMatrix(r, c);
        // The grid shows readable text, so each row is encoded for the file here, while the grid
        // itself stays unchanged.
        row = StoredRow(savedconsists::RowOf(cells));
        return row;
      },
      keptRecords_, templates);
  // Only a successful save clears modified_; after a failed one the user is still asked before the
  // window closes.
  if (savedconsists::Save(templatesPath_, text, fileKept_)) {
    savedOnce_ = true;
    modified_ = false;
  }
}

void frmConsistBuilder::Command1_Click() { close(); }

// Runs for the Exit button as well as for the window frame, so both ask about unsaved changes.
void frmConsistBuilder::closeEvent(QCloseEvent* event) {
  if (modified_ && !closeAsked_) {
    std::string question;
    RunStep(kModule, "Command1_Click", [&] { question = LangText(580) + "\r\n" + LangText(581); });
    // The joined text holds at least the line break, so it is empty only when the step above did
    // not complete; the fixed English question then takes its place.
    if (question.empty()) question = "You have not saved your changes.\r\nDo you really wish to exit?";
    if (ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion) != ui::vbYes) {
      event->ignore();
      return;
    }
    // Once the user has agreed, a repeated close request is not met with the same question again.
    closeAsked_ = true;
  }
  event->accept();
}
