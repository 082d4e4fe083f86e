/*
 * Lets the user put together a train as rows of one grid (VSFG) and writes it to the PreLoad
 * folder as a Quick Drive consist or fragment. Rows come from two source grids, the indexed stock
 * (VSFG1) and the fragments already in that folder (VSFG2), both through AddSelected. The text of
 * the row added last stays in pendingStockRow_, which the insert commands take. A build reads the
 * grid through Entries(), makes the blueprint text from the templates and hands it to the
 * quickdrive functions; a fragment build then lists the fragments again. Open() builds the
 * controls first and has Form_Load fill them.
 */
#include "scenarios/frmQD.h"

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

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/StockIndex.h"
#include "foundation/StockPicture.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/widgets/ZoomPicture.h"
#include "platform/WindowExit.h"
#include "scenarios/ConsistGrid.h"
#include "scenarios/ConsistWindow.h"
#include "scenarios/QuickDriveBuild.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/frmQDSelect.h"

namespace {

// Serves as the window's object name, as the module given to RunStep and as the key under which
// SetCaptions looks up its texts.
constexpr const char* kModule = "frmQD";
// The columns of the consist and fragment grids. AddSelected reads the stock grid with the first
// three numbers too, so provider, product and path must stay at 0, 1 and 2 in both sources.
enum Column : long { kProvider = 0, kProduct = 1, kPath = 2, kFlipped = 3, kColumns = 4 };

using cp1252::Q;

using consistgrid::kQuickDrive;

std::string Lang(long number, const char* fallback) {
  return consistgrid::Text{.literal = fallback, .number = number}.Get();
}

void SetUpConsistGrid(FlexGrid& grid, int flippedWidth) {
  grid.SetCols(kColumns);
  grid.SetRows(1);
  grid.SetFixedRows(1);
  // Needs one entry for each Column value, in that order, because the loop below indexes it up to
  // kColumns.
  const std::pair<const char*, int> columns[] = {
      {"Provider", 2505}, {"Product", 2505}, {"Path", 6000}, {"Flipped", flippedWidth}};
  for (long c = 0; c < kColumns; ++c) {
    grid.SetTextMatrix(0, c, columns[c].first);
    grid.SetColWidth(c, columns[c].second);
  }
  grid.SetGridSelectionMode(FlexGrid::SelectionListBox);
}

}  // namespace

// Builds the controls only. The grids have no data and the captions are the design ones until
// Form_Load has run, which Open() sees to.
frmQD::frmQD() : QWidget(nullptr) {
  setObjectName(kModule);
  BuildControls();
}

frmQD::~frmQD() = default;

frmQD* frmQD::Open() { return consistgrid::ShowLoaded<frmQD>(&frmQD::Form_Load); }

// ---- controls -------------------------------------------------------------------------

void frmQD::BuildControls() {
  setWindowTitle("Build  Quick Drive Consists and Fragments");
  auto* top = new QGridLayout(this);
  menuBar = new QMenuBar(this);
  mnuFiles = menuBar->addMenu("Files");
  mnuSelInd = mnuFiles->addAction("Select Index File");
  mnuExit = mnuFiles->addAction("Exit");
  mnuPop1 = menuBar->addMenu("Add && Edit Consists");
  mnuNew = mnuPop1->addAction("New QD Consist");
  mnuQDF = mnuPop1->addAction("New QD Fragment");
  mnuDel = mnuPop1->addAction("Delete Selected");
  mnuFlip = mnuPop1->addAction("Flip Selected");
  mnuInsert = mnuPop1->addAction("Insert after Selected");
  mnuMulti = mnuPop1->addAction("Insert Multiple Times");
  mnuBuild = menuBar->addMenu("Build Consists");
  mnuBQD = mnuBuild->addAction("Build QD Consist");
  mnuBQDF = mnuBuild->addAction("Build QD Fragment");
  mnuClear = mnuBuild->addAction("Clear Grid");
  top->setMenuBar(menuBar);
  // One table for all the menu commands: a new action needs its entry here to do anything. Exit
  // shares the handler of the Exit button's name, which closes the window.
  const std::pair<QAction*, void (frmQD::*)()> actions[] = {
      {mnuSelInd, &frmQD::mnuSelInd_Click}, {mnuExit, &frmQD::Command1_Click},   {mnuNew, &frmQD::mnuNew_Click},
      {mnuQDF, &frmQD::mnuQDF_Click},       {mnuDel, &frmQD::mnuDel_Click},      {mnuFlip, &frmQD::mnuFlip_Click},
      {mnuInsert, &frmQD::mnuInsert_Click}, {mnuMulti, &frmQD::mnuMulti_Click},  {mnuBQD, &frmQD::mnuBQD_Click},
      {mnuBQDF, &frmQD::mnuBQDF_Click},     {mnuClear, &frmQD::mnuClear_Click},
  };
  for (const auto& entry : actions) {
    // Copied so that the lambda owns its handler: the table is local and gone by the time an
    // action is triggered.
    const auto handler = entry.second;
    connect(entry.first, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }

  VSFG = new FlexGrid(this);
  SetUpConsistGrid(*VSFG, 1200);
  VSFG2 = new FlexGrid(this);
  SetUpConsistGrid(*VSFG2, 1995);
  connect(VSFG2, &FlexGrid::DblClick, this, [this] { VSFG2_DblClick(); });

  VSFG1 = new FlexGrid(this);
  consistgrid::SetUpStockGrid(*VSFG1, 4005, 1995);
  connect(VSFG1, &FlexGrid::Click, this, [this] { VSFG1_Click(); });
  connect(VSFG1, &FlexGrid::DblClick, this, [this] { VSFG1_DblClick(); });

  Label1 = new QLabel("Search for Name:", this);
  Label2 = new QLabel("Available Fragments", this);
  Label3 = new QLabel("Available Indexed Rolling-Stock", this);
  Text1 = new QLineEdit(this);
  // The filter lets eventFilter take the Enter key before the line edit handles it.
  Text1->installEventFilter(this);
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  Command3 = new QPushButton("&Next", this);
  Command1 = new QPushButton("&Exit", this);
  Command2 = new QPushButton("Add", this);
  // Never shown; its handler does the adding and is called by a double click on the stock grid.
  Command2->setVisible(false);
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  ui::ClosesItsWindow(Command1);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  SuperPicCtl1 = new ui::ZoomPicture(this);
  SuperPicCtl1->setMinimumSize(ui::TwipsToPixels(3000), ui::TwipsToPixels(2000));
  connect(SuperPicCtl1, &ui::ZoomPicture::DblClick, this, [this] { SuperPicCtl1_DblClick(); });

  // The consist above; the fragments and the stock with its picture below.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(VSFG);
  auto* fragments = new QWidget(splitter);
  auto* fl = new QGridLayout(fragments);
  fl->setContentsMargins(0, 0, 0, 0);
  fl->addWidget(Label2, 0, 0);
  fl->addWidget(VSFG2, 1, 0);
  splitter->addWidget(fragments);
  auto* lower = new QWidget(splitter);
  auto* ll = new QGridLayout(lower);
  ll->setContentsMargins(0, 0, 0, 0);
  auto* search = new QHBoxLayout;
  search->addWidget(Label3);
  search->addStretch(1);
  search->addWidget(Label1);
  search->addWidget(Text1, 1);
  search->addWidget(Command3);
  ll->addLayout(search, 0, 0);
  ll->addWidget(VSFG1, 1, 0);
  // Row 0, column 1, two rows high: the picture stands beside both the search line and the stock
  // grid. Column 0 alone has a stretch factor, so extra width goes to the grid.
  ll->addWidget(SuperPicCtl1, 0, 1, 2, 1);
  ll->setColumnStretch(0, 1);
  splitter->addWidget(lower);
  // Consist, fragments and stock share extra height 2:1:2, so 500 more pixels go out as about 200,
  // 100 and 200.
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 2);
  top->addWidget(splitter, 0, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  top->addLayout(buttons, 1, 0);
  resize(ui::TwipsToPixels(15000), ui::TwipsToPixels(10500));
}

bool frmQD::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the search box starts the search and is used up here (true), so the line edit never
  // sees it. Everything else goes on to the base class.
  if (watched == Text1 && consistgrid::IsEnterPress(event)) {
    Text1_KeyDown(13);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frmQD::SetCaptions() {
  // Each caption by its language text; a text the table lacks keeps the design caption.
  auto text = [](long number, std::string& out) { return consistgrid::CaptionText(kModule, number, out); };
  // One buffer for all the lookups, so it may be read only right after a lookup that returned
  // true. The menus mnuPop1 and mnuSelInd are in none of the tables below and keep their design
  // captions.
  std::string t;
  if (text(582, t)) setWindowTitle(Q(t));
  const std::pair<QMenu*, long> menus[] = {{mnuFiles, 1}, {mnuBuild, 586}};
  for (const auto& [menu, number] : menus)
    if (text(number, t)) menu->setTitle(Q(t));
  const std::pair<QAction*, long> actions[] = {{mnuExit, 9},     {mnuNew, 587},    {mnuQDF, 588},
                                               {mnuDel, 80},     {mnuFlip, 589},   {mnuInsert, 590},
                                               {mnuMulti, 591},  {mnuBQD, 592},    {mnuBQDF, 593},
                                               {mnuClear, 594}};
  for (const auto& [action, number] : actions)
    if (text(number, t)) action->setText(Q(t));
  const std::pair<QLabel*, long> labels[] = {{Label1, 579}, {Label2, 583}, {Label3, 584}};
  for (const auto& [label, number] : labels)
    if (text(number, t)) label->setText(Q(t));
  const std::pair<QPushButton*, long> buttons[] = {{Command3, 345}, {Command1, 9}};
  for (const auto& [button, number] : buttons)
    if (text(number, t)) button->setText(Q(t));
}

// ---- loading --------------------------------------------------------------------------

void frmQD::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  const ui::BusyScope busy;
  SetCaptions();
  const std::string index = stockindex::FilePath();
  // Without an index the loading ends here: neither the stock nor the fragments are listed, and
  // indexFilePath_ is not set.
  if (!FileExists(index)) {
    ui::MsgBox("You do not appear to have generated an Index.csv file.", ui::vbExclamation);
    return;
  }
  indexFilePath_ = index;
  RunStep(kModule, [&] { stockindex::Load(*VSFG1, index); });
  RunStep(kModule, [&] {
    // Sorts by category, but only when the index has that column and at least one row below the
    // heading.
    if (VSFG1->Cols() > stockindex::kCategory && VSFG1->Rows() > VSFG1->FixedRows()) {
      VSFG1->SetCol(stockindex::kCategory);
      VSFG1->SetColSel(stockindex::kCategory);
      VSFG1->Sort(FlexGrid::SortStringAscending);
    }
    VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
    // Hidden rather than removed, so the other columns keep the numbers by which they are read. An
    // index too narrow to have one of these columns is left as it is.
    for (long hidden : {long(stockindex::kInScene), long(stockindex::kBlueprint)})
      if (hidden < VSFG1->Cols()) VSFG1->SetColHidden(hidden, true);
  });
  const quickdrive::PreloadOwner owner = quickdrive::OwnerOf(PreloadFolder);
  preloadProvider_ = owner.provider;
  preloadProduct_ = owner.product;
  FillFragments();
}

void frmQD::FillFragments() {
  // Emptied first because this also runs after each fragment build; otherwise the earlier rows
  // would be listed twice.
  consistgrid::Clear(*VSFG2);
  std::vector<quickdrive::Entry> rows;
  RunStep(kModule, "Form_Load", [&] { rows = quickdrive::FragmentRows(PreloadFolder); });
  // The tabs part the cells, so the order of the fields must be that of Column.
  for (const quickdrive::Entry& row : rows)
    VSFG2->AddItem(row.provider + '\t' + row.product + '\t' + row.path + '\t' + row.flipped);
}

void frmQD::ScrollToEnd() { consistgrid::ScrollToEnd(*VSFG); }

// The grid's rows as the blueprint holds them: the provider, product and path (folder and
// file names, as the stock index and the PreLoad folder give them) encoded for XML.
std::vector<quickdrive::Entry> frmQD::Entries() const {
  // Starts below the heading and keeps the grid's order, which is thus the order of the vehicles
  // in the blueprint. The flipped value is the grid's own word and goes in without encoding.
  std::vector<quickdrive::Entry> entries;
  for (long r = VSFG->FixedRows(); r < VSFG->Rows(); ++r)
    entries.push_back({TypedTextForXml(VSFG->TextMatrix(r, kProvider)), TypedTextForXml(VSFG->TextMatrix(r, kProduct)),
                       TypedTextForXml(VSFG->TextMatrix(r, kPath)), VSFG->TextMatrix(r, kFlipped)});
  return entries;
}

// ---- adding ---------------------------------------------------------------------------

void frmQD::AddSelected(FlexGrid& source) {
  if (source.SelectedRows() == 0) {
    ui::MsgBox("You do not appear to have selected any rolling stock", ui::vbExclamation);
    return;
  }
  // The row numbers are collected before anything is added, so the loop below does not depend on
  // the selection staying as it was.
  std::vector<long> rows;
  for (long i = 0; i < source.SelectedRows(); ++i) rows.push_back(source.SelectedRow(i));
  for (const long row : rows) {
    if (row < 0) continue;
    // A path ending in "bin", in upper or lower case, gets "xml" instead: Engine\Loco.BIN becomes
    // Engine\Loco.xml. Other endings stay. The length test must come first, as substr would throw
    // on a path shorter than three characters.
    std::string path = consistgrid::TrimmedCell(source, row, kPath);
    if (path.size() >= 3 && cp1252::EqualsNoCase(std::string_view(path).substr(path.size() - 3), "bin"))
      path.replace(path.size() - 3, 3, "xml");
    // Each added row starts with eFalse in the flipped column, whatever the source grid holds
    // there. The member is overwritten for each row, so after adding three rows it holds the
    // third, and that is the one the insert commands get.
    pendingStockRow_ = consistgrid::TrimmedCell(source, row, kProvider) + '\t' +
                       consistgrid::TrimmedCell(source, row, kProduct) + '\t' + path + "\teFalse";
    VSFG->AddItem(pendingStockRow_);
    ScrollToEnd();
  }
}

void frmQD::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  AddSelected(*VSFG1);
}

// Adds all the selected fragments, not just the one under the mouse, since AddSelected goes by the
// selection.
void frmQD::VSFG2_DblClick() {
  const ProcedureScope procedure("VSFG2_DblClick");
  AddSelected(*VSFG2);
}

void frmQD::VSFG1_Click() { consistgrid::PreviewCurrent(*VSFG1, SuperPicCtl1); }

void frmQD::VSFG1_DblClick() {
  // A double click on the heading row must not add the rows that happen to be selected, so it ends
  // here when the Quick Drive settings ask for a data row.
  if (kQuickDrive.addNeedsDataRow && VSFG1->Row() < VSFG1->FixedRows()) return;
  Command2_Click();
}

void frmQD::SuperPicCtl1_DblClick() { SuperPicCtl1->ShowPictureFile(pictures::BitmapPath()); }

// ---- the search -----------------------------------------------------------------------

void frmQD::Text1_Change() { searchRow_ = 0; }

// Enter begins at row 1, the first below the heading, whatever an earlier search found. Search
// also gets searchRow_, from which Next goes on.
void frmQD::Text1_KeyDown(int key) {
  if (key != 13) return;
  consistgrid::Search(kQuickDrive, *VSFG1, cp1252::FromQString(Text1->text()), 1, searchRow_);
}

// Goes on one row below searchRow_: with 7 there it starts at row 8. Editing the search text sets
// searchRow_ to 0, so Next then starts at row 1, just as Enter does.
void frmQD::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  consistgrid::Search(kQuickDrive, *VSFG1, cp1252::FromQString(Text1->text()), searchRow_ + 1, searchRow_);
}

// ---- menus ----------------------------------------------------------------------------

void frmQD::mnuSelInd_Click() {
  const ProcedureScope procedure("mnuSelInd_Click");
  consistgrid::SelectIndexFile(*VSFG1, indexFilePath_);
}

// Only shows the end of the grid and explains the steps. Rows already in the grid stay and would
// go into the next build; mnuClear is what empties it.
void frmQD::mnuNew_Click() {
  VSFG->SetTopRow(VSFG->Rows() - 1);
  ui::MsgBox(Lang(595, "To build a new Quick Drive consist:") + "\r\n" +
                 Lang(596, "add its rolling stock at the end of the grid,") + "\r\n" +
                 Lang(597, "then choose Build QD Consist."),
             ui::vbInformation);
}

void frmQD::mnuQDF_Click() {
  ScrollToEnd();
  ui::MsgBox(Lang(599, "To build a new Quick Drive fragment, add its rolling stock at the end of the grid,") + "\r\n" +
                 Lang(600, "then choose Build QD Fragment."),
             ui::vbInformation);
}

void frmQD::mnuDel_Click() { consistgrid::Delete(kQuickDrive, *VSFG); }

void frmQD::mnuFlip_Click() { consistgrid::Flip(kQuickDrive, *VSFG); }

// Inserts the row text AddSelected built last, not what is selected in the stock grid at this
// moment. mnuMulti works from the same text.
void frmQD::mnuInsert_Click() {
  const ProcedureScope procedure("mnuInsert_Click");
  consistgrid::Insert(kQuickDrive, *VSFG, pendingStockRow_);
}

void frmQD::mnuMulti_Click() { consistgrid::InsertMultiple(kQuickDrive, *VSFG, pendingStockRow_); }

void frmQD::mnuClear_Click() { consistgrid::Clear(*VSFG); }

void frmQD::Command1_Click() { close(); }

// ---- builds ---------------------------------------------------------------------------

void frmQD::mnuBQD_Click() {
  const ProcedureScope procedure("mnuBQD_Click");
  const frmQDSelect::Result setUp = ui::ShowModalFor<frmQDSelect>();
  // Cancelling the dialog leaves both the grid and the PreLoad folder untouched.
  if (!setUp.accepted) return;
  quickdrive::ConsistValues values = setUp.values;
  // Only the names that go into the blueprint text are encoded. The consistName given to
  // BuildConsist, and shown in the message, stays as the user typed it.
  values.locoName = TypedTextForXml(setUp.values.locoName);  // the names as typed, encoded once
  values.displayName = TypedTextForXml(setUp.values.displayName);
  quickdrive::Built built;
  {
    // The block ends the busy guard before a message box opens, as the user must be able to answer
    // it. The result is declared outside for that reason.
    const ui::BusyScope busy;
    const std::string text = quickdrive::ConsistText(quickdrive::LoadTemplates(), Entries(), values);
    built = quickdrive::BuildConsist(PreloadFolder, setUp.consistName, text);
  }
  // The grid is not cleared on failure or on success, so the user can build again from the same
  // rows.
  if (!built.ok) {
    ui::MsgBox("The consist " + setUp.consistName + " was not built; your PreLoad folder is as it was.\r\n" +
                   built.problem,
               ui::vbExclamation);
    return;
  }
  ui::MsgBox("Your new consist has been copied to\r\nyour PreLoad folder.", ui::vbInformation);
}

void frmQD::mnuBQDF_Click() {
  const ProcedureScope procedure("mnuBQDF_Click");
  std::string name;
  // Asks until a name passes both checks. An empty answer, which is also what a cancelled box has
  // to give, leaves without building, so the checks below never meet an empty name.
  for (;;) {
    name = ui::InputBox(Lang(615, "Enter a name for the new QD Fragment:"));
    if (name.empty()) return;
    if (!quickdrive::HasFragmentWord(name)) {
      ui::MsgBox(Lang(616, "The name of a fragment must contain the word Fragment,") + "\r\ne.g. Scotsman Fragment",
                 ui::vbExclamation);
      continue;
    }
    // NameProblem answers with the text to show; an empty one means the name can be used.
    if (const std::string problem = quickdrive::NameProblem(name); !problem.empty()) {
      ui::MsgBox(problem, ui::vbExclamation);
      continue;
    }
    break;
  }
  quickdrive::Built built;
  {
    const ui::BusyScope busy;
    // The name goes encoded into the blueprint text but as typed to BuildFragment, just as the
    // consist build keeps the two forms apart.
    const std::string text = quickdrive::FragmentText(quickdrive::LoadTemplates(), TypedTextForXml(name), Entries());
    built = quickdrive::BuildFragment(PreloadFolder, name, text);
  }
  if (!built.ok)
    ui::MsgBox("The fragment " + name + " was not built; your PreLoad folder is as it was.\r\n" + built.problem,
               ui::vbExclamation);
  // Read again from the folder after a failed build as well as a good one, so the list follows
  // what is really there and a new fragment can be added to a consist at once.
  FillFragments();
}
