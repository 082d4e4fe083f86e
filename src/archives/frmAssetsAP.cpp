// The archive asset browser's window, its load, the folder, file and archive pickers,
// "Find .ap files", the clear and selection commands, "Save Grid", "Save .ap index" and
// closing.
#include "archives/frmAssetsAP.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "archives/ArchiveAssets.h"
#include "archives/ArchiveFinder.h"
#include "assets/AssetsShared.h"
#include "foundation/ErrorModule.h"
#include "foundation/GridListFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/PeopleText.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Fonts.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/widgets/ZoomPicture.h"
#include "platform/WindowExit.h"

namespace {

constexpr const char* kWindow = "frmAssetsAP";
constexpr const char* kAdded = "Selected items have been added to the grid.";
// The list only steers the dialog. Command3_Click takes the file format from the last three
// characters of the chosen name, so an ending added here also needs a branch there.
constexpr const char* kSaveFilter =
    "Comma Separated (*.csv)|*.csv|Excel file (*.xls)|*.xls|Tabbed text file (*.txt)|*.txt";

using cp1252::Q;
using cp1252::S8;

}  // namespace

// ---- the window ---------------------------------------------------------------------------------

frmAssetsAP::frmAssetsAP() : QMainWindow(nullptr) {
  // BuildControls comes first because the later steps work on the controls it makes. Form_Load
  // comes last: it fills those controls through bare pointers, and the handlers it may set off are
  // already connected by then.
  setWindowTitle("Build List of Assets in .AP files");
  BuildControls();
  BuildMenus();
  ConnectPreviewEvents();
  resize(1180, 760);
  Form_Load();
}

frmAssetsAP::~frmAssetsAP() = default;

std::string frmAssetsAP::WorkFolder() { return workfolder::Path(kWorkFolder); }
// Runs at load and again on each click on an archive, before that archive is opened. The
// Extracted, Opened and Preview folders lie inside the renewed folder, so the renewal reaches them
// too.
void frmAssetsAP::RenewWorkFolder() {
  RunStep(kWindow, [] { workfolder::Fresh(kWorkFolder); });
}
std::string frmAssetsAP::ExtractedFolder() { return paths::Join(WorkFolder(), "Extracted"); }
std::string frmAssetsAP::OpenedFolder() { return paths::Join(WorkFolder(), "Opened"); }
std::string frmAssetsAP::PreviewFolder() { return paths::Join(WorkFolder(), "Preview"); }

// Makes the controls from top to bottom of the window and connects their signals at the end. Each
// control gets `central` or a layout as its place, and Qt deletes the widgets along with the
// window, so the member pointers are never deleted by hand.
void frmAssetsAP::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* whole = new QVBoxLayout(central);

  // Top: the pickers and options on the left, the archive grid on the right.
  auto* top = new QHBoxLayout;
  auto* pickers = new QVBoxLayout;
  Drive1 = new ui::DriveListBox(central);
  Dir1 = new ui::DirListBox(central);
  File1 = new ui::FileListBox(central);
  File1->SetPattern("*.ap");
  Text2 = new QLineEdit(central);
  pickers->addWidget(Drive1);
  pickers->addWidget(Dir1, 2);
  pickers->addWidget(File1, 1);
  pickers->addWidget(Text2);
  auto* options = new QGridLayout;
  Label7 = new QLabel("Filter", central);
  Text1 = new QComboBox(central);
  Text1->setEditable(true);
  // The patterns are added before editTextChanged is connected, so filling the box does not run
  // Text1_Change.
  Text1->addItems({"*.bin", "*.TgPcDx", "*.GeoPcDx", "*.xml", "*.png"});
  Label6 = new QLabel("Category", central);
  Text5 = new QLineEdit(central);
  Check1 = new QCheckBox("Rolling stock only", central);
  options->addWidget(Label7, 0, 0);
  options->addWidget(Text1, 0, 1);
  options->addWidget(Label6, 1, 0);
  options->addWidget(Text5, 1, 1);
  options->addWidget(Check1, 2, 0, 1, 2);
  pickers->addLayout(options);
  auto* find = new QHBoxLayout;
  Command5 = new QPushButton("Find .ap files", central);
  cmdStop = new QPushButton("Stop", central);
  cmdStop->setObjectName("cmdStop");
  // Stop is enabled only while Command5_Click searches; it is switched off again as soon as the
  // scan returns.
  cmdStop->setEnabled(false);
  Label5 = new QLabel("0", central);
  find->addWidget(Command5);
  find->addWidget(cmdStop);
  find->addWidget(Label5, 1);
  pickers->addLayout(find);
  top->addLayout(pickers, 1);

  VSFG3 = new FlexGrid(central);
  VSFG3->SetCols(2);
  // One heading row and no archives. Row 0 is never an archive, so Rows() - 1 is the number listed
  // and loops over the list start at row 1. Column 0 holds the running number, column 1 the full
  // path.
  VSFG3->SetRows(1);
  VSFG3->SetFixedRows(1);
  VSFG3->SetFixedCols(0);
  VSFG3->SetColWidth(0, 960);
  VSFG3->SetColWidth(1, 19005);
  VSFG3->SetGridSelectionMode(FlexGrid::SelectionListBox);
  VSFG3->SetShowsPathsNatively(true);
  top->addWidget(VSFG3, 2);

  auto* rightColumn = new QVBoxLayout;
  Label1 = new QLabel(central);
  Label1->setFont(QFont("Arial Narrow"));
  Label1->setWordWrap(true);
  rightColumn->addWidget(Label1);
  Picture1 = new ui::ZoomPicture(central);
  Picture1->SetQuickBar(true);
  List1 = new QListWidget(central);
  List2 = new QListWidget(central);
  rightColumn->addWidget(Picture1, 1);
  rightColumn->addWidget(List1);
  rightColumn->addWidget(List2);
  el = new QProgressBar(central);
  el->setRange(0, 100);
  rightColumn->addWidget(el);
  top->addLayout(rightColumn, 2);
  whole->addLayout(top, 3);

  VSFG2 = new FlexGrid(central);
  VSFG2->SetCols(3);
  // Unlike the other two grids this one has no heading row, so its entries start at row 0.
  // Command8_Click therefore clears it to 0 rows and Command13_Click selects from row 0.
  VSFG2->SetRows(0);
  VSFG2->SetFixedRows(0);
  VSFG2->SetFixedCols(0);
  const int entryWidths[] = {960, 600, 10005};
  for (long c = 0; c < 3; ++c) VSFG2->SetColWidth(c, entryWidths[c]);
  VSFG2->SetGridSelectionMode(FlexGrid::SelectionListBox);
  whole->addWidget(VSFG2, 2);

  auto* buttons = new QHBoxLayout;
  Command6 = new QPushButton("Clear .ap list", central);
  Command8 = new QPushButton("Clear Results", central);
  Command2 = new QPushButton("Clear Grid", central);
  Command7 = new QPushButton("Clear All", central);
  Command13 = new QPushButton("Select All Results", central);
  Command1 = new QPushButton("Open in Editor", central);
  Command3 = new QPushButton("Save Grid", central);
  Command9 = new QPushButton("Save .ap index", central);
  Command4 = new QPushButton("&Exit", central);
  for (QPushButton* b : {Command6, Command8, Command2, Command7, Command13, Command1, Command3, Command9, Command4})
    buttons->addWidget(b);
  whole->addLayout(buttons);

  VSFG1 = new FlexGrid(central);
  VSFG1->SetCols(8);
  VSFG1->SetRows(1);
  VSFG1->SetFixedRows(1);
  VSFG1->SetFixedCols(0);
  // The headings and the widths run in parallel, one pair for each column. A new column needs
  // SetCols, both arrays and the loop's bound changed together, or the loop misses it or reads
  // past an array.
  const char* headings[] = {"Provider", "Product", "Path", "Name", "In Scene", "Category", "Blueprint", "Index"};
  const int widths[] = {1995, 1995, 6000, 3000, 1020, 2505, 2505, 600};
  for (long c = 0; c < 8; ++c) {
    VSFG1->SetTextMatrix(0, c, headings[c]);
    VSFG1->SetColWidth(c, widths[c]);
  }
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  VSFG1->setFont(ui::fonts::Text());
  // The results grid shows rows from the first show on, at any window size: the pickers
  // and the preview above it give up their room first.
  {
    const QTableView* view = VSFG1->View();
    const int frame = 2 * view->frameWidth();
    // Room for the heading, seven rows, a horizontal scroll bar and the frame on both sides. With
    // a heading of 24 pixels, rows of 20, a scroll bar of 16 and a frame of 1 that is 24 + 140 +
    // 16 + 2 = 182.
    VSFG1->setMinimumHeight(view->horizontalHeader()->sizeHint().height() +
                            7 * view->verticalHeader()->defaultSectionSize() +
                            view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) + frame);
    VSFG1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  }
  whole->addWidget(VSFG1, 3);

  // The connections come after all the controls are made, since one handler often touches several
  // of them: a change of drive sets Dir1 and Text2, a change of folder sets Text2 and File1.
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The list is rebuilt when a folder opens: leave the click's own handling first.
    const std::string path = S8(item->data(Qt::UserRole).toString());
    // The path was copied out of the item and is captured by value, because the item may be
    // deleted before the queued call runs. With `this` as the context, Qt drops the call if the
    // window goes first.
    QMetaObject::invokeMethod(this, [this, path] { Dir1_Click(path); }, Qt::QueuedConnection);
  });
  File1->OnClick = [this] { File1_Click(); };
  connect(Text1, &QComboBox::editTextChanged, this, [this] { Text1_Change(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  ui::ClosesItsWindow(Command4);
  // Queued: the grid first makes the pressed cell current, then the window sees the press.
  connect(VSFG3, &FlexGrid::Click, this, [this] { VSFG3_Click(); }, Qt::QueuedConnection);
  connect(VSFG2, &FlexGrid::MouseDown, this, [this](int button, int, int, int) { VSFG2_MouseDown(button); },
          Qt::QueuedConnection);
}

void frmAssetsAP::BuildMenus() {
  QMenu* files = menuBar()->addMenu("Files");
  files->setObjectName("mnuFiles");
  mnuExit = files->addAction("Exit");
  mnuExit->setObjectName("mnuExit");
  ui::ClosesItsWindow(mnuExit, this);
  // The asset clone is made hidden, as the asset editor's: the menu offers the
  // rolling-stock clone and the provider correction.
  QMenu* stock = menuBar()->addMenu("Edit Rolling Stock");
  stock->setObjectName("mnuEditRS");
  mnuClone = stock->addAction("Clone selected Asset");
  mnuClone->setObjectName("mnuClone");
  mnuClone->setVisible(false);
  mnuCloneDefault = stock->addAction("Clone Selected rolling-stock");
  mnuCloneDefault->setObjectName("mnuCloneDefault");
  mnuCProv = stock->addAction("Correct Provider");
  mnuCProv->setObjectName("mnuCProv");
  connect(mnuClone, &QAction::triggered, this, [this] { mnuClone_Click(); });
  connect(mnuCloneDefault, &QAction::triggered, this, [this] { mnuCloneDefault_Click(); });
  connect(mnuCProv, &QAction::triggered, this, [this] { mnuCProv_Click(); });
}

// ---- load ----------------------------------------------------------------------------------------

void frmAssetsAP::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kWindow, [this] {
    SetCaptions({{Label6, 84}, {Command3, 90}, {Command4, 9}, {Check1, 291}});
  });
  Label1->setText(
      "INSTRUCTIONS\r\n"
      "Select folder in top left box and click 'Find .ap files'\r\n"
      "All .ap files will appear in the top right box.\r\n"
      "Select any .ap file and contents will appear in bottom box, depending upon filters selected\r\n"
      "Select and right click any number of files to send details to the main grid (similar to the Assets "
      "editor)\r\n"
      "Selecting any item on the main grid, you can send it to the main Editor to display .bin file.\r\n"
      "Clicking on the 'Name' column entries will show picture of item (if available).");
  // Hidden widgets take no room in a Qt layout, so at the start the picture has the column below
  // the instructions to itself.
  el->setVisible(false);
  List1->setVisible(false);
  List2->setVisible(false);
  Picture1->setVisible(true);
  // Drive1_Change is handed over as a callback, so the opening folder can go through the same
  // steps as a drive picked by the user.
  RunStep(kWindow, [this] { ui::OpenOnSimulatorAssets(*Drive1, *Dir1, SimulatorPath, [this] { Drive1_Change(); }); });
  Text1->setEditText("*.bin");
  RenewWorkFolder();
  unsetCursor();
}

// ---- pickers -------------------------------------------------------------------------------------

std::string frmAssetsAP::ChosenFolder() const {
  const std::string raw = S8(Text2->text());
  // The box shows the native form; a path typed in the program's own form is taken as is.
  if (raw.size() >= 2 && raw[1] == ':') return raw;
  return paths::ToInternal(Text2->text());
}

void frmAssetsAP::ShowFolderInPathBox() { Text2->setText(paths::Display(Dir1->Path())); }

// The path box is written only after the folder list has taken the new drive's folder. If a step
// before that throws a RuntimeError, Text2 keeps its old text and the user gets the message.
void frmAssetsAP::Drive1_Change() {
  try {
    Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
    ShowFolderInPathBox();
  } catch (const RuntimeError& e) {
    ui::MsgBox("Error " + e.Description() + " occurred in Drive1_change", ui::vbExclamation, ui::kProgramTitle);
  }
}

// Keeps the path box and the archive list in step with the folder list; it runs from Dir1's
// OnChange.
void frmAssetsAP::Dir1_Change() {
  ShowFolderInPathBox();
  File1->SetPath(Dir1->Path());
}

void frmAssetsAP::Dir1_Click(const std::string& clickedPath) {
  const std::string& open = Dir1->Path();
  if (open.size() == clickedPath.size() && vb::InStr(1, open, clickedPath, vb::Compare::Text) == 1) return;
  if (!paths::InternalPath(clickedPath).IsFolder()) {
    ui::MsgBox("strasset = " + paths::DisplayText(strasset_) + "\r\nstritem = " + stritem_, ui::vbExclamation + ui::vbOKOnly,
               ui::kProgramTitle);
    return;
  }
  Dir1->SetPath(clickedPath);
  strasset_ = Dir1->Path();
  // Keeps the path from "Rail Works" onwards. InStr counts from 1 and substr from 0: in C:\Rail
  // Works\Assets the match is at 4, so substr(3) gives Rail Works\Assets. When the words are not
  // in the path, InStr gives 0 and stritem_ keeps its earlier value.
  if (const long at = vb::InStr(1, strasset_, "Rail Works", vb::Compare::Text))
    stritem_ = strasset_.substr(static_cast<size_t>(at - 1));
}

// Shows the contents of the clicked archive: clears what belonged to the last one, notes provider
// and product from the folder, opens the archive and fills the entry list. It does nothing while a
// command is running.
void frmAssetsAP::File1_Click() {
  const ProcedureScope procedure("File1_Click");
  if (Working()) return;
  // Cleared before anything can fail, so an archive that does not open leaves an empty list and
  // not the entries of the one before.
  ClearGrid(VSFG2, 0);
  RenewWorkFolder();
  const archives::ProviderProduct pp = archives::FromListedFolder(Dir1->Path());
  ArchiveProvider = pp.provider;
  ArchiveProduct = pp.product;
  const std::string name = File1->FileName();
  if (name.empty()) return;
  const std::string path = paths::Join(Dir1->Path(), name);
  Text2->setText(paths::Display(path));
  if (!OpenArchive(path)) return;
  std::string problem;
  // Done only once the archive has opened. A problem here is shown to the user but does not stop
  // the entries from being listed.
  archives::RenameSplitVolumes(path, problem);
  if (!problem.empty()) ui::MsgBox(problem, ui::vbExclamation, ui::kProgramTitle);
  FillEntryList();
  update();
}

// Opens `path` in the window's one ZipArchive, made on first use and closed before each later
// opening. On failure the user has already been told the reason, so a caller only needs to return.
// zip_ then stays set, which is why closeEvent tests more than the pointer.
bool frmAssetsAP::OpenArchive(const std::string& path) {
  if (!zip_) zip_ = std::make_unique<archives::ZipArchive>();
  else zip_->Close();
  std::string reason;
  if (zip_->Open(path, reason)) return true;
  ui::MsgBox("The archive " + paths::DisplayText(path) + " cannot be opened:\r\n" + reason, ui::vbExclamation,
             ui::kProgramTitle);
  return false;
}

void frmAssetsAP::Text1_Change() {
  // An emptied box becomes "*.*". Setting the text raises the signal once more, but the text is no
  // longer empty then, so the handler ends there.
  if (Text1->currentText().isEmpty()) Text1->setEditText("*.*");
}

// ---- finding archives ----------------------------------------------------------------------------

void frmAssetsAP::Command5_Click() {
  if (Working()) return;
  File1->setVisible(false);
  const ProcedureScope procedure("Command5_Click");
  SavedFilter = S8(Text1->currentText());
  Text1->setEditText("*.ap");
  bool stopped = false;
  {
    ui::BusyScope::Options hold;
    hold.allowed = {cmdStop};
    // Closing the window during a search stops it; the window closes when it has stopped.
    hold.stop = [this] { cmdStop_Click(); };
    // Lives until the end of this block, so the work is over before the closing message opens and
    // the filter is put back.
    WorkScope work(*this, std::move(hold));
    cmdStop->setEnabled(true);
    std::string folder = ChosenFolder();
    CategoryFilter = S8(Text5->text());
    const std::string pattern = S8(Text1->currentText());
    MatchCounter = 0;
    // The numbering starts again at 0 for each search, but the list is not cleared: new finds are
    // added below the archives already there.
    ArchiveCounter = 0;
    // The whole tree is searched: a Stop keeps what was found.
    cScanPath SQ;
    RunStep(kWindow, [&] { archives::UseFileScanSettings(SQ, pattern); });
    // The scan calls this for each file it reports. A requested stop is noticed at the next such
    // file, which is then not added. The lambda holds `SQ` and `work` by reference; both outlive
    // the scan.
    SQ.FileMatch = [this, &SQ, &work](const std::string& name, const std::string& in) {
      if (work.Busy().AbortRequested()) {
        SQ.StopScan();
        return;
      }
      SQ_FileMatch(name, in);
    };
    bool subFolders = true, sorted = false, masks = true, extended = false;
    RunStep(kWindow, [&] { SQ.StartScan(folder, subFolders, sorted, masks, extended); });
    // Read inside the block, because `work` no longer exists when the message is chosen.
    stopped = work.Busy().AbortRequested();
    cmdStop->setEnabled(false);
    // Counts the whole list, while the message after a stop counts this search alone. With 5
    // archives already listed and 3 found now, Rows() is 9 and the label shows 8, but the message
    // says 3.
    Label5->setText(Q(archives::Spaced(VSFG3->Rows() - 1)));
  }
  ui::MsgBox(stopped ? "The search was stopped: the " + std::to_string(ArchiveCounter) +
                           " archive(s) found before it stopped have been added to the grid."
                     : std::string(kAdded),
             ui::vbInformation + ui::vbOKOnly, ui::kProgramTitle);
  Text1->setEditText(Q(SavedFilter));
}

// Adds one found file to the list if its path ends in .ap in any case: route.AP is taken,
// route.apx is not. Folder and name are joined with nothing between them, so `folder` must end in
// a separator. The size test keeps the subtraction from wrapping below zero.
void frmAssetsAP::SQ_FileMatch(const std::string& fileName, const std::string& folder) {
  const ProcedureScope procedure("SQ_FileMatch");
  RunStep(kWindow, [&] {
    const std::string path = folder + fileName;
    if (path.size() < 3 || !cp1252::EqualsNoCase(path.substr(path.size() - 3), ".ap")) return;
    // The tab splits the text into the two columns. Command9_Click reads the path from column 1,
    // so this order must stay.
    VSFG3->AddItem(std::to_string(ArchiveCounter) + "\t" + path);
    Label5->setText(Q(archives::Spaced(ArchiveCounter)));
    ++ArchiveCounter;
  });
}

// Only leaves a request with the running BusyScope; the search ends when its callback next looks.
// With nothing running, Current() gives null and the click does nothing.
void frmAssetsAP::cmdStop_Click() {
  if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
}

// ---- clear and select ----------------------------------------------------------------------------

void frmAssetsAP::ClearGrid(FlexGrid* grid, long rows) {
  grid->Clear(FlexGrid::ClearScrollable);
  grid->SetRows(rows);
}

void frmAssetsAP::Command2_Click() {
  if (Working()) return;
  ClearGrid(VSFG1, 1);
  Label5->setText("0");
}

void frmAssetsAP::Command6_Click() {
  // A running search adds rows to this same grid, so the list is not cleared under it.
  if (Working()) return;
  ClearGrid(VSFG3, 1);
  Label5->setText("0");
}

void frmAssetsAP::Command7_Click() {
  if (Working()) return;
  for (FlexGrid* grid : {VSFG1, VSFG2, VSFG3}) ClearGrid(grid, 1);
  ArchiveCounter = 0;
  Label5->setText("0");
}

void frmAssetsAP::Command8_Click() {
  if (Working()) return;
  ClearGrid(VSFG2, 0);
}

void frmAssetsAP::Command13_Click() {
  // With no rows the last row to select would be -1.
  if (VSFG2->Rows() == 0) return;
  VSFG2->Select(0, 0, VSFG2->Rows() - 1, VSFG2->Cols() - 1);
  VSFG2->update();
}

// ---- saving ----------------------------------------------------------------------------------------

void frmAssetsAP::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  const std::string reports = paths::ProgramFile("Reports");
  RunStep(kWindow, [&] {
    // FolderExists is given a copy, so `reports` stays as it is for MakeFolderPath and for the
    // dialog's start folder.
    std::string probe = reports;
    if (!FolderExists(probe)) MakeFolderPath(reports);
  });
  const std::string chosen = ui::SaveFileDialog("Save Grid as File", kSaveFilter, reports);
  if (chosen.empty()) return;
  // The last three characters in lower case, so Grid.CSV gives "csv". A name shorter than three
  // characters gives an empty ending and is refused with the message below.
  const std::string ending = chosen.size() >= 3 ? cp1252::Lower(chosen.substr(chosen.size() - 3)) : "";
  FlexGrid::FileFormat format;
  if (ending == "csv") format = FlexGrid::FileCommaText;
  else if (ending == "tab" || ending == "txt") format = FlexGrid::FileTabText;
  else if (ending == "xls") format = FlexGrid::FileExcel;
  else {
    ui::MsgBox("The grid was not saved: " + paths::DisplayText(chosen) +
                   " does not end in .csv, .xls, .txt or .tab, which say how to write it.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  gridlist::SaveGridTo(*VSFG1, chosen, format);
}

// Writes the archive index from the whole list, whatever is selected. The text is built in memory
// first, one IndexLine for each archive; with only the heading row the loop does not run and the
// index is written empty.
void frmAssetsAP::Command9_Click() {
  const ProcedureScope procedure("Command9_Click");
  const long n = VSFG3->Rows();
  const std::string data = paths::ProgramFile("Data");
  RunStep(kWindow, [&] {
    std::string probe = data;
    if (!FolderExists(probe)) MakeFolderPath(data);
  });
  setCursor(Qt::WaitCursor);
  std::string text;
  for (long r = 1; r < n; ++r) {
    // Text() reads the current cell, so each path cell is selected before it is read. The user's
    // own selection in the list is lost by this.
    VSFG3->Select(r, 1);
    text += archives::IndexLine(VSFG3->Text());
  }
  // The new index takes the old one's place only once it is written whole.
  const paths::InternalPath index = paths::InternalPath(data) / "AP-Index.csv";
  const bool written = RunFileStep(kWindow, "The archive index was not written:", index.Text(),
                                   [&] { fileops::ReplaceFileBytes(index.Native(), peopletext::FileBytes(text)); });
  unsetCursor();
  // Shown only when the write succeeded; a failure leaves `written` false.
  if (written) ui::MsgBox("Your AP-Index.csv file is in your Data folder", ui::vbOKOnly, ui::kProgramTitle);
}

// ---- closing ----------------------------------------------------------------------------------------

void frmAssetsAP::Command4_Click() { close(); }
void frmAssetsAP::mnuExit_Click() { close(); }

void frmAssetsAP::closeEvent(QCloseEvent* event) {
  if (Working()) {  // a running command ends first (a search stops through its Stop)
    if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
    event->ignore();
    return;
  }
  // zip_ is null until the first archive is opened, and may hold an archive that is already
  // closed. RunQuietly is used so that trouble in closing the archive does not keep the window
  // open.
  if (zip_ && !zip_->ClosedState()) RunQuietly([&] { zip_->Close(); });
  event->accept();
}
