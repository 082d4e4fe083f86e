/*
 * Builds the asset list window from tables of buttons and menu entries, wires its controls and
 * runs the folder scans that fill its grid. A scan command opens a ScanScope, sets flags in S,
 * makes a scanner and hands it to Walk, which turns the reported files into grid rows. S is the
 * state the handlers share with the scan functions; part of it outlives the window through
 * AssetsCarriedOver. Construction has a fixed order: controls and menus, then connections, then
 * Form_Load, which uses those widgets. Stopping sets a flag and asks the scanner to end, so work
 * ends at the next check.
 */
#include "assets/AssetsShared.h"
#include "assets/frmAssets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "assets/AssetScan.h"
#include "assets/AssetText.h"
#include "foundation/StockIndex.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/widgets/ZoomPicture.h"
#include "platform/BusyScope.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"

namespace {

using cp1252::Q;

// A menu caption as it is written: an "&" that marks no letter (one before a blank or at
// the end, as in "Add MK1 & Mk2a/b/c Coach Sounds") is shown, not taken as the mark of a
// shortcut; "&&" and an "&" before a letter keep their meaning.
QString MenuCaption(QString text) {
  // With "A & B" the "&" at index 2 stands before a blank, so a second one is inserted there,
  // giving "A && B". Stepping over the pair is essential: otherwise the next pass would meet the
  // original "&", still before its blank, and insert again without end.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (i + 1 < text.size() && text[i + 1] == u'&') {
      ++i;
    } else if (i + 1 == text.size() || text[i + 1].isSpace()) {
      text.insert(i, u'&');
      ++i;
    }
  }
  return text;
}
using cp1252::S8;

constexpr const char* kModule = "frmAssets";

// A row names what it sets; what it leaves out keeps the value given here.
struct ButtonRow {
  // Object name and key at once. BuildControls looks up the button's column under it with at(),
  // which throws for a name the column map lacks, so a new row here needs an entry there too.
  const char* name = nullptr;
  const char* caption = nullptr;
  int text = 0;        // language text, 0 = the design caption stays
  bool shown = true;   // at opening (the missing-assets buttons are decided by Form_Load)
  bool built = true;   // its command exists
};

// Buttons in the order of their columns.
const ButtonRow kButtons[] = {
    {.name = "Command1", .caption = "Add to List", .text = 87},
    {.name = "Command10", .caption = "Find Zero Length Files", .text = 292},
    {.name = "Command22", .caption = "List QD consists", .text = 379},
    {.name = "Command11", .caption = "Load List", .text = 373},
    {.name = "Command3", .caption = "Save List", .text = 90},
    {.name = "Command2", .caption = "Print List", .text = 89},
    {.name = "Command13", .caption = "Save Stock Index", .text = 374},
    {.name = "Command5", .caption = "Clear List", .text = 91},
    {.name = "Command6", .caption = "Delete Selected", .text = 92},
    {.name = "Command14", .caption = "Find", .text = 380},
    {.name = "Command8", .caption = "Show All", .text = 381},
    {.name = "Command15", .caption = "Select All", .text = 375},
    {.name = "Command16", .caption = "Unselect All", .text = 376},
    {.name = "Command17", .caption = "Rename Selected Asset", .text = 377},
    {.name = "Command18", .caption = "Restore", .text = 382},
    {.name = "Command19", .caption = "Process Missing Assets File", .text = 0, .shown = false},
    {.name = "Command21", .caption = "Package Missing Assets", .text = 0, .shown = false},
    {.name = "Command9", .caption = "Display Child Entries.", .text = 88},
    {.name = "Command12", .caption = " Remove Selected Child Entries.", .text = 93, .shown = false},
    {.name = "Command7", .caption = "Correct Selected Smoke Stack", .text = 94, .shown = false},
    {.name = "Command20", .caption = "Add LocoInformation", .text = 378},
    {.name = "Command4", .caption = "&Exit", .text = 9},
};

// An entry's `menu` must equal the `name` of a bar row. A `text` of 0 means that ApplyLanguage
// leaves the caption as written here.
struct MenuRow {
  const char* menu = nullptr;  // the owning menu; nullptr for a menu of the bar
  const char* name = nullptr;
  const char* caption = nullptr;
  int text = 0;
  bool shown = true;
  bool built = true;
};

// A menu's own row has to stand before the rows of its entries: BuildMenus goes through the table
// once and finds the owner with menus_.at, which throws while that menu has not been added.
const MenuRow kMenus[] = {
    {.name = "mnuFiles", .caption = "Files", .text = 1},
    {.menu = "mnuFiles", .name = "mnuExit", .caption = "Exit", .text = 9},
    {.name = "mnuEditRS", .caption = "Edit Rolling Stock", .text = 67},
    {.menu = "mnuEditRS", .name = "mnuCond", .caption = "Add Conductor to US Diesel", .text = 69},
    {.menu = "mnuEditRS", .name = "mnuAdd", .caption = "Add Passengers to Carriages", .text = 70},
    {.menu = "mnuEditRS", .name = "mnuDead", .caption = "Make Selected Stock Dead", .text = 71},
    {.menu = "mnuEditRS", .name = "mnuTail", .caption = "Add tail-lights", .text = 72},
    {.menu = "mnuEditRS", .name = "mnuHead", .caption = "Add head-lights", .text = 73},
    {.menu = "mnuEditRS", .name = "mnuClone", .caption = "Clone selected Asset",
     .text = 74, .shown = false},
    {.menu = "mnuEditRS", .name = "mnuCloneDefault", .caption = "Clone Selected rolling-stock", .text = 75},
    {.menu = "mnuEditRS", .name = "mnuMass", .caption = "Correct Mass/Capacity of Selected", .text = 438},
    {.menu = "mnuEditRS", .name = "mnuPhysics", .caption = "Edit rolling stock physics (Diesel && Electric)",
     .text = 76},
    {.menu = "mnuEditRS", .name = "mnuPhysSteam", .caption = "Edit rolling stock physics (Steam)",
     .text = 77},
    {.menu = "mnuEditRS", .name = "mnuSlip", .caption = "Add WheelSlip to Steam Loco", .text = 302},
    {.menu = "mnuEditRS", .name = "mnuUSAir", .caption = "Change US Diesel airbrake settings", .text = 439},
    {.menu = "mnuEditRS", .name = "mnuCProv", .caption = "Correct Provider", .text = 440},
    {.menu = "mnuEditRS", .name = "mnuLocoScript", .caption = "Add Loco Script (Diesel)", .text = 441},
    {.menu = "mnuEditRS", .name = "mnuWagScript", .caption = "Add Wagon Script", .text = 442},
    {.name = "mnuEdAss", .caption = "Edit Assets", .text = 78},
    {.menu = "mnuEdAss", .name = "mnuLod", .caption = "Change LODs", .text = 79},
    {.menu = "mnuEdAss", .name = "mnuCategory", .caption = "Change Category", .text = 507},
    {.menu = "mnuEdAss", .name = "mnuChangeName", .caption = "Change Name", .text = 508},
    {.menu = "mnuEdAss", .name = "mnuCNLK", .caption = "Change Loco Name/Localized/Key", .text = 0},
    {.menu = "mnuEdAss", .name = "mnuRB", .caption = "Clone for Reskin Blueprint", .text = 509},
    {.menu = "mnuEdAss", .name = "mnuCloneReskin", .caption = "Clone Scenery for ReSkinning", .text = 303},
    {.menu = "mnuEdAss", .name = "mnuDel", .caption = "Delete Selected", .text = 80},
    {.menu = "mnuEdAss", .name = "mnuSnow", .caption = "Make Better Snow", .text = 510},
    {.menu = "mnuEdAss", .name = "mnuEnglish", .caption = "Make English Only",
     .text = 81, .shown = false},
    {.menu = "mnuEdAss", .name = "mnuMakeSource", .caption = "Make Equivalent Source Folder",
     .text = 0, .shown = false},
    {.menu = "mnuEdAss", .name = "mnuInScene", .caption = "Use in Scenarios", .text = 82},
    {.menu = "mnuEdAss", .name = "mnuZero", .caption = "Zero EmissiveAsVec", .text = 0},
    {.name = "mnuCheckStock", .caption = "Check Assets", .text = 370},
    {.menu = "mnuCheckStock", .name = "mnuCheckLoco", .caption = "Check Loco for missing files", .text = 511},
    {.menu = "mnuCheckStock", .name = "mnuShowFiles", .caption = "Show Files Used by Locos", .text = 512},
    {.menu = "mnuCheckStock", .name = "mnuWag", .caption = "Show Files Used by Wagons", .text = 513},
    {.menu = "mnuCheckStock", .name = "mnuSFA", .caption = "Show files used by Asset", .text = 514},
    {.menu = "mnuCheckStock", .name = "mnuLoft", .caption = "Show files used by Lofts", .text = 515},
    {.menu = "mnuCheckStock", .name = "mnuWhere", .caption = "Where is it used?", .text = 516},
    {.name = "mnuDavurevov", .caption = "Update Sounds", .text = 371},
    {.menu = "mnuDavurevov", .name = "mnuMK1", .caption = "Add MK1 & Mk2a/b/c Coach Sounds", .text = 517},
    {.menu = "mnuDavurevov", .name = "mnuMk2", .caption = "Add Mk2d/e/f (air cond) Coach Sounds", .text = 518},
    {.menu = "mnuDavurevov", .name = "mnuMk3", .caption = "Add Mk3 Coach Sounds", .text = 519},
    {.menu = "mnuDavurevov", .name = "mnuApp", .caption = "Add Appropriate Coach Sounds",
     .text = 0, .shown = false},
    {.menu = "mnuDavurevov", .name = "mnuNewWag", .caption = "New Wagon Sounds", .text = 520},
    {.menu = "mnuDavurevov", .name = "mnuOldH", .caption = "Old heavy wagons", .text = 521},
    {.menu = "mnuDavurevov", .name = "mnuOHR", .caption = "Old Heavy Rattly", .text = 522},
    {.menu = "mnuDavurevov", .name = "mnuCntrFlats", .caption = "Container Flats", .text = 523},
    {.menu = "mnuDavurevov", .name = "mnu4WW", .caption = "4 Wheel Wagons", .text = 524},
    {.menu = "mnuDavurevov", .name = "mnuBacn", .caption = "Change BogieAudioControlName", .text = 525},
    {.menu = "mnuDavurevov", .name = "mnuSnd37", .caption = "Class 37 Sounds", .text = 526},
    {.menu = "mnuDavurevov", .name = "mnuHST", .caption = "Class 43/HST Sounds", .text = 527},
    {.menu = "mnuDavurevov", .name = "mnuCL47", .caption = "Class 47 Sounds", .text = 528},
    {.name = "mnuOcc", .caption = "Add Cab Occlusions", .text = 372},
    {.menu = "mnuOcc", .name = "mnuAdd37", .caption = "Add Class 37 Occlusions", .text = 545},
    {.menu = "mnuOcc", .name = "mnuAdd47", .caption = "Add Class 47 Occlusions", .text = 546},
};

// The grid's columns are those of the stock index it is saved as.
constexpr const auto& kColumns = stockindex::kHeadings;
// Read with the same index as kColumns, one width for each of the grid's eight columns. Another
// column would need a width here and a higher bound in the loops that run to 8.
const int kColumnWidths[] = {1995, 1995, 6000, 3000, 1020, 2505, 2505, 600};

// The grid's font: Courier New 8.25 pt, or where it is missing a monospace font of the
// same metrics (Liberation Mono) or any other the system has.
QFont GridFont() {
  // The first family in the list that is installed wins; with none of them the system's fixed font
  // stays.
  const QStringList families = QFontDatabase::families();
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (const char* family : {"Courier New", "Liberation Mono", "Cousine", "DejaVu Sans Mono", "Noto Sans Mono"}) {
    if (families.contains(QString::fromLatin1(family))) {
      font = QFont(QString::fromLatin1(family));
      break;
    }
  }
  // Set after the search because a match replaces the whole QFont object, which would lose a hint
  // or size given earlier.
  font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(8.25);
  return font;
}

}  // namespace

// A running scan: busy pointer, input held back (but for the Stop button and the
// prompts the scan shows), Stop offered.
class frmAssets::ScanScope {
 public:
  // The stop flags are cleared when a run begins and not when it ends, because Command1_Click
  // reads stopRequested_ and closedWhileRunning_ after the scope is gone to choose its message.
  // One scan's stop therefore cannot end the next one.
  explicit ScanScope(frmAssets& w) : w_(w), busy_(Options(w)) {
    w_.scanning_ = true;
    w_.stopRequested_ = false;
    w_.closedWhileRunning_ = false;
    w_.cmdStop->setEnabled(true);
  }
  // This body runs before the member busy_ is destroyed, so Stop is disabled and scanning_ is
  // false by the time the busy state ends. Being a destructor, it also runs when the scan leaves
  // by an exception.
  ~ScanScope() {
    w_.cmdStop->setEnabled(false);
    w_.scanning_ = false;
  }
  // A copy's destructor would disable Stop and clear scanning_ while the first scope's scan was
  // still running.
  ScanScope(const ScanScope&) = delete;
  ScanScope& operator=(const ScanScope&) = delete;

 private:
  // Static because it runs in the constructor's initializer list, before busy_ exists; it works
  // from the window passed in and not from members of the scope.
  static ui::BusyScope::Options Options(frmAssets& w) {
    ui::BusyScope::Options o;
    o.allowed = {w.cmdStop};
    o.allowDialogs = true;
    // Closing the window during a scan stops it; the window closes when it has stopped.
    o.stop = [&w] {
      // Marked before the stop request so that Command1_Click can tell a closed window from a
      // pressed Stop; both set stopRequested_.
      w.closedWhileRunning_ = true;
      w.cmdStop_Click();
    };
    return o;
  }
  frmAssets& w_;
  ui::BusyScope busy_;
};

// The first statement assigns only the AssetsCarried part of S, so the rest of S keeps its fresh
// values. Form_Load comes last because it sets texts and visibility on widgets that the Build
// functions create, and its changes are meant to reach the handlers connected before it.
frmAssets::frmAssets() : QMainWindow(nullptr) {
  static_cast<AssetsCarried&>(S) = AssetsCarriedOver;
  setWindowTitle("Build List of Assets");
  BuildControls();
  BuildMenus();
  ConnectListCommands();
  ConnectReportCommands();
  ConnectFileCommands();
  ConnectStockCommands();
  ConnectStockCommands2();
  ConnectLampCommands();
  ConnectChildCommands();
  ConnectFieldEdits();
  ConnectCloneCommands();
  ConnectReskinBlueprintAndSnow();
  ConnectGeometryEdits();
  ConnectReskinCommands();
  ConnectSoundCommands();
  resize(ui::TwipsToPixels(19770), ui::TwipsToPixels(13260));
  fEZPrint::RegisterGrid(fEZPrint::kAssetGrid, VSFG1);
  // The hook is kept outside the window, so it holds a QPointer, which turns null when the window
  // is destroyed; the call then returns without touching it.
  QPointer<frmAssets> self(this);
  assets::SetPointerHook([self](bool busy) {
    if (!self) return;
    if (busy) self->setCursor(Qt::WaitCursor);
    else self->unsetCursor();
  });
  Form_Load();
}

// The carried part of S is moved out for the next window to start from. The grid registration and
// the pointer hook are withdrawn here, while the grid still exists: Qt deletes child widgets in
// the base class destructor, which runs after this body.
frmAssets::~frmAssets() {
  AssetsCarriedOver = std::move(static_cast<AssetsCarried&>(S));
  fEZPrint::RegisterGrid(fEZPrint::kAssetGrid, nullptr);
  assets::SetPointerHook(nullptr);
}

// An unknown name gives nullptr, here and in the two lookups below, whereas the table code uses
// at() and throws. Callers with a name outside the tables must check the result.
QPushButton* frmAssets::Button(const std::string& name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

QAction* frmAssets::Entry(const std::string& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second;
}

QMenu* frmAssets::MenuNamed(const std::string& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

// Widgets get a parent at creation, so Qt deletes them with the window and the member pointers own
// nothing. Signals are connected at the end, after the starting values are set, so that filling
// the boxes does not run handlers on controls that do not exist yet.
void frmAssets::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* whole = new QVBoxLayout(central);
  auto* top = new QHBoxLayout;
  whole->addLayout(top, 1);

  // Folder picker.
  auto* picker = new QVBoxLayout;
  Drive1 = new ui::DriveListBox(central);
  Dir1 = new ui::DirListBox(central);
  Text2 = new QLineEdit(central);
  picker->addWidget(Drive1);
  picker->addWidget(Dir1, 1);
  picker->addWidget(Text2);
  top->addLayout(picker, 3);

  // Pattern, category and the scan options.
  auto* options = new QVBoxLayout;
  Label7 = new QLabel("Filter", central);
  Text1 = new QComboBox(central);
  Text1->setEditable(true);
  Text1->addItems({"*.bin", "*_WI*.TgPcDx", "*.xml", "*.cost*;*.tgt", "*.bak*"});
  // Filling an empty combo box selects its first item, so the text is cleared again. This has to
  // happen before the connection below, since Text1_Change replaces an empty text with "*.*".
  // Form_Load puts in the opening pattern.
  Text1->setEditText(QString());
  Label6 = new QLabel("Category", central);
  Text5 = new QLineEdit(central);
  Check1 = new QCheckBox("Rolling stock only", central);
  Check3 = new QCheckBox("Exclude PreLoad", central);
  Check3->setChecked(true);
  Check4 = new QCheckBox("Default folders", central);
  Check4->setVisible(false);
  for (QWidget* w : std::initializer_list<QWidget*>{Label7, Text1, Label6, Text5, Check1, Check3, Check4})
    options->addWidget(w);
  options->addStretch(1);
  top->addLayout(options, 2);

  // Three columns of buttons.
  std::array<QVBoxLayout*, 3> columns{new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
  const std::map<std::string, int> column = {
      {"Command1", 0}, {"Command10", 0}, {"Command22", 0}, {"Command11", 0}, {"Command3", 0}, {"Command2", 0},
      {"Command13", 0}, {"Command5", 1}, {"Command6", 1}, {"Command14", 1}, {"Command8", 1}, {"Command15", 1},
      {"Command16", 1}, {"Command17", 1}, {"Command18", 2}, {"Command19", 2}, {"Command21", 2},
      {"Command9", 2}, {"Command12", 2}, {"Command7", 2}, {"Command20", 2}, {"Command4", 2}};
  for (const ButtonRow& b : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.caption), central);
    button->setObjectName(b.name);
    button->setVisible(b.shown);
    button->setEnabled(b.built);
    buttons_[b.name] = button;
    columns[static_cast<size_t>(column.at(b.name))]->addWidget(button);
    // Stop is not a row of kButtons, so it is made here, right after Command1, to sit directly
    // under it in the first column. It starts disabled; ScanScope enables it for the length of a
    // run.
    if (std::string(b.name) == "Command1") {
      cmdStop = new QPushButton("Stop", central);
      cmdStop->setObjectName("cmdStop");
      cmdStop->setEnabled(false);
      columns[0]->addWidget(cmdStop);
    }
  }
  for (QVBoxLayout* c : columns) {
    c->addStretch(1);
    top->addLayout(c, 2);
  }
  // These members are shortcuts to the buttons just made. A name missing from kButtons would leave
  // a null pointer, and the connections below would then fail.
  Command1 = Button("Command1"), Command2 = Button("Command2"), Command3 = Button("Command3");
  Command4 = Button("Command4"), Command5 = Button("Command5"), Command6 = Button("Command6");
  Command7 = Button("Command7"), Command8 = Button("Command8"), Command9 = Button("Command9");
  Command10 = Button("Command10"), Command11 = Button("Command11"), Command12 = Button("Command12");
  Command13 = Button("Command13"), Command14 = Button("Command14"), Command15 = Button("Command15");
  Command16 = Button("Command16"), Command17 = Button("Command17"), Command18 = Button("Command18");
  Command19 = Button("Command19"), Command20 = Button("Command20"), Command21 = Button("Command21");
  Command22 = Button("Command22");

  // Hide-column boxes, counts and the level-of-detail boxes.
  auto* side = new QVBoxLayout;
  Frame1 = new QGroupBox("Hide Columns", central);
  auto* frameGrid = new QGridLayout(Frame1);
  for (int i = 0; i < 8; ++i) {
    Check2[static_cast<size_t>(i)] = new QCheckBox(QString::fromLatin1(kColumns[i]), Frame1);
    frameGrid->addWidget(Check2[static_cast<size_t>(i)], i / 2, i % 2);
  }
  side->addWidget(Frame1);
  auto* counts = new QGridLayout;
  Label8[0] = new QLabel("Total Items:", central);
  Label5 = new QLabel(central);
  Label8[1] = new QLabel("Selected Items:", central);
  Label11 = new QLabel(central);
  Label1 = new QLabel("Min LOD", central);
  Text3 = new QLineEdit("300", central);
  Label2 = new QLabel("Max LOD", central);
  Text4 = new QLineEdit("1500", central);
  counts->addWidget(Label8[0], 0, 0);
  counts->addWidget(Label5, 0, 1);
  counts->addWidget(Label8[1], 1, 0);
  counts->addWidget(Label11, 1, 1);
  counts->addWidget(Label1, 2, 0);
  counts->addWidget(Text3, 2, 1);
  counts->addWidget(Label2, 3, 0);
  counts->addWidget(Text4, 3, 1);
  side->addLayout(counts);
  side->addStretch(1);
  top->addLayout(side, 2);

  // Preview area with the child-entry controls under it.
  auto* preview = new QVBoxLayout;
  Picture1 = new ui::ZoomPicture(central);
  Picture1->SetQuickBar(true);
  Label4 = new QLabel("Child Entries For:-", central);
  Label3 = new QLabel(central);
  List1 = new QListWidget(central);
  List2 = new QListWidget(central);
  List2->setVisible(false);
  el = new QProgressBar(central);
  el->setRange(0, 100);
  el->setVisible(false);
  preview->addWidget(Picture1, 1);
  preview->addWidget(Label4);
  preview->addWidget(Label3);
  preview->addWidget(List1, 1);
  preview->addWidget(el);
  top->addLayout(preview, 3);

  // Find row.
  auto* find = new QHBoxLayout;
  Label9 = new QLabel("Find Entry:", central);
  Text6 = new QLineEdit(central);
  Label10 = new QLabel("In Column", central);
  Combo1 = new QComboBox(central);
  Combo1->setEditable(true);
  for (const char* c : kColumns) Combo1->addItem(QString::fromLatin1(c));
  // Adding the first item to an empty combo box selects it. The selection and the text are both
  // taken back so that no search column appears chosen at opening.
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(QString());
  find->addWidget(Label9);
  find->addWidget(Text6, 2);
  find->addWidget(Label10);
  find->addWidget(Combo1, 1);
  find->addStretch(3);
  whole->addLayout(find);

  // The grid fills the lower half.
  VSFG1 = new FlexGrid(central);
  VSFG1->SetCols(8);
  VSFG1->SetFixedRows(1);
  VSFG1->SetFixedCols(0);
  // The one row is the heading, so a grid of 1 row is an empty list. UpdateTotal and the row
  // numbers handed to RowAdded rely on this.
  VSFG1->SetRows(1);
  for (int c = 0; c < 8; ++c) {
    VSFG1->SetTextMatrix(0, c, kColumns[c]);
    VSFG1->SetColWidth(c, kColumnWidths[c]);
  }
  VSFG1->setFont(GridFont());
  whole->addWidget(VSFG1, 1);
  // The edit box is a child of the grid, so it lies over the cells and is deleted with the grid.
  // The event filter hides it when it loses the focus.
  txtScroll = new QLineEdit(VSFG1);
  txtScroll->setVisible(false);
  txtScroll->installEventFilter(this);
  Combo1->installEventFilter(this);

  // Handlers.
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The list is rebuilt when a folder opens: leave the click's own handling first.
    const std::string path = S8(item->data(Qt::UserRole).toString());
    // The queued call runs after the click has been dealt with, when the list item may already be
    // gone. For that reason the path is copied out of the item first and captured by value.
    QMetaObject::invokeMethod(this, [this, path] { Dir1_Click(path); }, Qt::QueuedConnection);
  });
  connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
  for (int i = 0; i < 8; ++i)
    connect(Check2[static_cast<size_t>(i)], &QCheckBox::stateChanged, this, [this, i] { Check2_Click(i); });
  connect(Combo1, &QComboBox::editTextChanged, this, [this] { Combo1_Change(); });
  connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
  connect(Text1, &QComboBox::editTextChanged, this, [this] { Text1_Change(); });
  connect(Text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
  connect(Text4, &QLineEdit::textChanged, this, [this] { Text4_Change(); });
  connect(Text6, &QLineEdit::textChanged, this, [this] { Text6_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
  ui::ClosesItsWindow(Command4);
  connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
  ConnectPreviewEvents();
}

// Rows without an owner become menus of the bar, the others actions inside them. Both are stored
// under their names, which is how ApplyLanguage finds them again to replace the caption.
void frmAssets::BuildMenus() {
  for (const MenuRow& r : kMenus) {
    if (!r.menu) {
      QMenu* menu = menuBar()->addMenu(MenuCaption(QString::fromLatin1(r.caption)));
      menu->setObjectName(r.name);
      menus_[r.name] = menu;
      continue;
    }
    QAction* action = menus_.at(r.menu)->addAction(MenuCaption(QString::fromLatin1(r.caption)));
    action->setObjectName(r.name);
    action->setVisible(r.shown);
    action->setEnabled(r.built);
    entries_[r.name] = action;
  }
  ui::ClosesItsWindow(Entry("mnuExit"), this);
}

void frmAssets::ApplyLanguage() {
  // Each caption on its own: a number the language table lacks is reported and leaves
  // that design text.
  auto caption = [](int number, const std::function<void(const QString&)>& set) {
    // RunStep encloses a single lookup and its setter, so one failing number does not keep the
    // later captions from being set.
    RunStep(kModule, "Form_Load", [&] { set(Q(LanguageText(number))); });
  };
  caption(429, [this](const QString& t) { setWindowTitle(t); });
  for (const MenuRow& r : kMenus) {
    if (!r.text) continue;
    if (!r.menu) {
      QMenu* menu = menus_.at(r.name);
      caption(r.text, [menu](const QString& t) { menu->setTitle(MenuCaption(t)); });
    } else {
      QAction* action = entries_.at(r.name);
      caption(r.text, [action](const QString& t) { action->setText(MenuCaption(t)); });
    }
  }
  for (const ButtonRow& b : kButtons) {
    if (!b.text) continue;
    QPushButton* button = buttons_.at(b.name);
    caption(b.text, [button](const QString& t) { button->setText(t); });
  }
  // Makes a setter for one label. The inner lambda captures the pointer by value, as the outer
  // call has ended by the time the setter runs.
  auto label = [](QLabel* l) { return [l](const QString& t) { l->setText(t); }; };
  caption(84, label(Label6));
  caption(85, label(Label1));
  caption(86, label(Label2));
  caption(95, label(Label4));
  caption(301, label(Label8[0]));
  caption(437, label(Label8[1]));
  caption(291, [this](const QString& t) { Check1->setText(t); });
  caption(293, [this](const QString& t) { Frame1->setTitle(t); });
  // Seven boxes take the texts 294 to 300. The eighth keeps its heading from kColumns, because the
  // next number, 301, already belongs to the total label.
  for (int i = 0; i < 7; ++i) {
    QCheckBox* box = Check2[static_cast<size_t>(i)];
    caption(294 + i, [box](const QString& t) { box->setText(t); });
  }
}

// Runs once, from the constructor, after the controls are connected. Work that depends on files or
// folders goes through `step`, while the plain widget settings between the steps are made
// directly.
void frmAssets::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  // Each step on its own: a failure is reported and the opening goes on.
  auto step = [](const std::function<void()>& action) {
    RunStep(kModule, "Form_Load", [&] {
      action();
    });
  };
  ApplyLanguage();
  step([this] {
    // Both buttons work on this report, so they are offered only if it exists when the window
    // opens; nothing here looks for it again later.
    const bool missingList = FileExists(paths::ProgramFile("Reports\\MissingAssets.csv"));
    Command19->setVisible(missingList);
    Command21->setVisible(missingList);
  });
  el->setValue(0);
  el->setVisible(false);
  List1->setVisible(false);
  List2->setVisible(false);
  Picture1->setVisible(true);
  Label3->setVisible(false);
  Label4->setVisible(false);
  Command12->setVisible(false);
  Command7->setVisible(false);
  step([this] { ui::OpenOnSimulatorAssets(*Drive1, *Dir1, SimulatorPath, [this] { Drive1_Change(); }); });
  Text1->setEditText("*.bin");
  step([] {
    workfolder::Fresh(kAssetsWorkFolder);
  });
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  unsetCursor();
}

// ---- folder navigation ----------------------------------------------------------------

std::string frmAssets::ChosenFolder() const {
  const QString text = Text2->text();
  const std::string raw = S8(text);
  // The box shows the native form; a path typed in the program's own form is taken as is.
  if (raw.size() >= 2 && raw[1] == ':') return raw;
  return paths::ToInternal(text);
}

void frmAssets::ShowFolderInPathBox() {
  const std::string& path = Dir1->Path();
  Text2->setText(paths::Display(path));
}

void frmAssets::Drive1_Change() {
  Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
  ShowFolderInPathBox();
}

void frmAssets::Dir1_Change() {
  ShowFolderInPathBox();
}

void frmAssets::Dir1_Click(const std::string& clickedPath) {
  if (!Dir1) return;
  const std::string& open = Dir1->Path();
  // Equal length plus a match at position 1 amounts to equality without regard to case, so
  // "C:\Assets" and "c:\assets" count as the same folder. A click on the folder already open ends
  // here and leaves strasset and stritem as they were.
  if (open.size() == clickedPath.size() && vb::InStr(1, open, clickedPath, vb::Compare::Text) == 1) return;
  if (!paths::InternalPath(clickedPath).IsFolder()) {
    ui::MsgBox("strasset = " + paths::DisplayText(S.strasset) + "\r\nstritem = " + S.stritem, ui::vbExclamation + ui::vbOKOnly);
    return;
  }
  Dir1->SetPath(clickedPath);
  ShowFolderInPathBox();
  S.strasset = Dir1->Path();
  // InStr counts from 1 and answers 0 for no match, hence the test and the "- 1". For "D:\Rail
  // Works\Assets" it gives 4, and substr(3) yields "Rail Works\Assets". Without a match stritem
  // keeps its earlier value.
  if (const long at = vb::InStr(1, S.strasset, "Rail Works", vb::Compare::Text))
    S.stritem = S.strasset.substr(static_cast<size_t>(at - 1));
}

// ---- boxes ------------------------------------------------------------------------------

void frmAssets::Check1_Click() {
  const Qt::CheckState state = Check1->checkState();
  if (state == Qt::Checked) Check4->setVisible(true);
  else if (state == Qt::Unchecked) Check4->setVisible(false);
}

void frmAssets::Check2_Click(int index) {
  const Qt::CheckState state = Check2[static_cast<size_t>(index)]->checkState();
  if (state == Qt::Checked) VSFG1->SetColHidden(index, true);
  else if (state == Qt::Unchecked) VSFG1->SetColHidden(index, false);
}

void frmAssets::Combo1_Change() {
  // The items were added in the order of kColumns, so the index found is the grid column to
  // search. A text that matches no item gives -1.
  S.intFindColumn = static_cast<int16_t>(Combo1->findText(Combo1->currentText(), Qt::MatchExactly));
}

void frmAssets::Combo1_Click() { Combo1_Change(); }

void frmAssets::Combo1_LostFocus() { Combo1_Change(); }

void frmAssets::Text1_Change() {
  // Setting the text raises the same signal again; the second call finds "*.*", which is not
  // empty, and so the recursion ends.
  if (Text1->currentText().isEmpty()) Text1->setEditText("*.*");
}

void frmAssets::Text3_Change() {
  // A typed 5000 becomes 4000. The change calls this handler once more, but 4000 is not greater
  // than 4000, so it stops there. The box for the highest level works the same way with 10000.
  if (vb::Val(S8(Text3->text())) > 4000) Text3->setText("4000");
}

void frmAssets::Text4_Change() {
  if (vb::Val(S8(Text4->text())) > 10000) Text4->setText("10000");
}

// A new search text starts again at row 1, the first row under the heading, instead of going on
// from the last place found.
void frmAssets::Text6_Change() { S.lngFindRow = 1; }

void frmAssets::txtScroll_LostFocus() { txtScroll->setVisible(false); }

bool frmAssets::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == txtScroll) txtScroll_LostFocus();
    else if (watched == Combo1) Combo1_LostFocus();
  }
  // The handlers above only react to the loss of focus. The event still goes to the base class and
  // on to the widget, which needs it for its own focus handling.
  return QMainWindow::eventFilter(watched, event);
}

// ---- closing ------------------------------------------------------------------------------

void frmAssets::Command4_Click() { close(); }

void frmAssets::mnuExit_Click() { close(); }

// ---- scans --------------------------------------------------------------------------------

std::unique_ptr<cScanPath> frmAssets::NewScanner(const std::string& pattern) {
  // Each scan gets a new scanner with these settings, so a limit put on one, such as the maximum
  // size in Command10_Click, does not carry over to the next. The caller owns it and must keep it
  // alive while Walk runs.
  auto scanner = std::make_unique<cScanPath>();
  scanner->SetArchive(true);
  scanner->SetCompressed(true);
  scanner->SetHidden(false);
  scanner->SetNormal(true);
  scanner->SetReadOnly(false);
  scanner->SetSystem(false);
  scanner->SetFilter(pattern);
  return scanner;
}

// The heading counts as a row, hence the "- 1": a grid of 1 row shows 0 items, one of 11 rows
// shows 10.
void frmAssets::UpdateTotal() { Label5->setText(QString::number(VSFG1->Rows() - 1)); }

// Runs one scanner over the chosen folder and adds a grid row for each accepted file. Files are
// either handled at once inside the scanner's call, or queued in `found` for reading on other
// threads and taken back in order. Both ways end in SQ_FileMatch or SP_FileMatch, which receive
// the state and the hooks.
void frmAssets::Walk(cScanPath& scanner) {
  QPointer<frmAssets> self(this);
  assets::ScanHooks hooks;
  hooks.defaultFolders = [self] { return self && self->Check4->isChecked(); };
  hooks.addRow = [self](const std::string& row) {
    if (!self) return;
    self->VSFG1->AddItem(row);
    self->UpdateTotal();
    // AddItem puts the row at the end, so its index is Rows() - 1. The total is updated first and
    // is therefore right when the listener runs.
    if (self->RowAdded) self->RowAdded(self->VSFG1->Rows() - 1);
  };
  hooks.invalidFile = [](const std::string& fileName) {
    ui::MsgBox(fileName + " is invalid and contains errors", ui::vbExclamation + ui::vbOKOnly);
  };
  frmAssetsState& state = S;
  // The route is chosen by comparing addresses, so a scanner for the SQ functions must already be
  // stored in S.SQ when Walk is called; any other scanner takes the SP functions.
  const bool quickDrive = &scanner == S.SQ.get();
  // With the built-in codec the blueprints are read and decoded ahead, several at once on
  // the shared pool, while the walk goes on; each file's row is still made here, on the
  // window's thread, in the order of the walk. A converter program converts each one in
  // turn when its row is made. Window events run where the scanner raises each file (at
  // its bounded rate), so a Stop lands between rows.
  const bool ahead = converter::CurrentKind() == converter::Kind::Native;
  // What one job hands back: the file as the scanner named it, the kind of row settled beforehand
  // and, for a blueprint, its text.
  struct Found {
    std::string name, path;
    assets::FileRow kind = assets::FileRow::None;
    assets::BlueprintText text;
  };
  work::InOrder<Found> found;
  auto take = [this, &state, &hooks, quickDrive](Found&& f) {
    // Jobs may still finish after Stop. Their results are dropped here, so the list does not go on
    // growing.
    if (stopRequested_) return;
    // The hooks are copied for each file because `convert` is replaced by one that hands over this
    // file's text, already read. It refers to `f` and moves the text out, so it is good for one
    // use during this call and must not be kept.
    assets::ScanHooks made = hooks;
    if (f.kind == assets::FileRow::Blueprint)
      made.convert = [&f](const std::string&, const std::string&) { return assets::TakeBlueprintText(std::move(f.text)); };
    if (quickDrive) assets::SQ_FileMatch(state, made, f.name, f.path);
    else assets::SP_FileMatch(state, made, f.name, f.path);
  };
  auto match = [&](const std::string& name, const std::string& path) {
    // The scanner ends its walk at its next check; files it still reports are passed by.
    if (stopRequested_) {
      found.Stop();
      return;
    }
    if (!ahead) {
      if (quickDrive) assets::SQ_FileMatch(state, hooks, name, path);
      else assets::SP_FileMatch(state, hooks, name, path);
      return;
    }
    // The kind is settled here, before a job is queued, because the check reads the shared state,
    // which the jobs must not touch. A file that gives no row costs no job.
    const assets::FileRow kind =
        quickDrive ? assets::SQ_RowKind(state, name, path) : assets::SP_RowKind(state, hooks, name, path);
    if (kind == assets::FileRow::None) return;
    found.Add(
        [name, path, kind](const work::StopFlag&) {
          Found f{name, path, kind, {}};
          // The job works on its own copies of name, path and kind and leaves S and the widgets
          // alone. Path and name are joined as they are, so the path must end in a separator.
          if (kind == assets::FileRow::Blueprint) f.text = assets::ReadBlueprintText(path + name);
          return f;
        },
        take);
    // Rows whose text is ready are added during the walk, so the list grows while folders are
    // still being searched; an unfinished earlier file holds back the later ones.
    found.TakeReady(take);
  };
  scanner.FileMatch = match;
  // The rows are made from what each file holds; no handler changes the tree.
  scanner.SetWalksAhead(true);
  std::string folder = ChosenFolder();
  bool recurse = true, sorted = false, masks = true, extended = false;
  // A failure is reported; the rows found so far stay.
  RunStep(kModule, [&] {
    scanner.StartScan(folder, recurse, sorted, masks, extended);
    // StartScan can return while jobs are still running, so the remaining results are collected
    // here. The call stands inside the step so that a failure in it is reported too.
    found.TakeAll(take);
  });
}

void frmAssets::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  // The row count before the scan gives the number added: from 11 rows to 14 the message says "3
  // items". The same value later shows whether the scan found anything.
  const long rowsBefore = VSFG1->Rows();
  ScanBlueprints(S.SP);
  if (stopRequested_) {
    // A stopped scan says so, and how far it got; one ended by closing the window says
    // that, as no Stop was pressed.
    const long added = std::max(0L, VSFG1->Rows() - rowsBefore);
    const std::string items = std::to_string(added) + (added == 1 ? " item" : " items");
    ui::MsgBox(closedWhileRunning_ ? "The window was closed during the scan, which stopped it: " + items +
                                         " had been added to the list."
                                   : "The scan was stopped: " + items + " added before Stop.",
               ui::vbInformation + ui::vbOKOnly);
    gridItemsRemoved_ = false;
  } else if (gridItemsRemoved_) {
    // This is asked before the row counts are compared, since a grid that lost rows would
    // otherwise be reported as a scan that found nothing. The flag is cleared so that the message
    // appears once.
    ui::MsgBox("Selected items have been removed from the grid.", ui::vbInformation + ui::vbOKOnly);
    gridItemsRemoved_ = false;
  } else if (VSFG1->Rows() <= rowsBefore && !relisting_) {
    ui::MsgBox("No items were added to the grid.\r\nNothing in " + paths::DisplayText(ChosenFolder()) +
                   " matches the mask and the filter set.",
               ui::vbInformation + ui::vbOKOnly);
  } else {
    ui::MsgBox("Selected items have been added to the grid.", ui::vbInformation + ui::vbOKOnly);
  }
}

void frmAssets::Command10_Click() {
  const ProcedureScope procedure("Command10_Click");
  ScanScope scope(*this);
  S.gridFromFullScan = true;
  scanPattern_ = "*.*";
  S.SP = NewScanner(scanPattern_);
  // The limit of 1 byte does the selecting; the pattern "*.*" lets all names through.
  S.SP->SetMaximumSize(1);
  // Every file of 0 or 1 byte is a plain row: converting them would only drop them.
  S.blnZeroLengthScan = true;
  // The flag lives in S and outlasts this command, and ScanBlueprints does not reset it. It must
  // be cleared on both ways out, or the next ordinary scan would still run as a zero length scan.
  try {
    Walk(*S.SP);
  } catch (...) {
    S.blnZeroLengthScan = false;
    throw;
  }
  S.blnZeroLengthScan = false;
  UpdateTotal();
}

void frmAssets::Command22_Click() {
  const ProcedureScope procedure("Command22_Click");
  // Storing the scanner in S.SQ is what makes Walk use the SQ functions. No closing message
  // follows here, unlike Command1_Click.
  ScanBlueprints(S.SQ);
}

// Lists the blueprints below the chosen folder with the filter and boxes as they are set,
// through a new scanner kept in `scanner`.
void frmAssets::ScanBlueprints(std::unique_ptr<cScanPath>& scanner) {
  // The scope opens first so that the stop flag is clear before the walk. The boxes are read once
  // at the start, and the walk uses these stored values.
  ScanScope scope(*this);
  CategoryFilter = S8(Text5->text());
  scanPattern_ = S8(Text1->currentText());
  S.blnConvertBin = true;
  S.blnRollingStockOnly = Check1->isChecked();
  S.blnExcludePreLoad = Check3->isChecked();
  S.lngItemCount = 0;
  // `scanner` is a reference to S.SP or S.SQ, so the new object is in place before Walk starts.
  // cmdStop_Click reaches it through S, and Walk compares its address with S.SQ.
  scanner = NewScanner(scanPattern_);
  Walk(*scanner);
  UpdateTotal();
}

// Runs a report under the same busy state as a scan. With reporting_ set, Stop only raises
// stopRequested_, so the body has to look at that flag itself between rows. The flag is cleared on
// an exception as well, or Stop would no longer reach the scanner in a later scan.
void frmAssets::RunBlocked(const std::function<void()>& body) {
  ScanScope scope(*this);
  reporting_ = true;
  try {
    body();
  } catch (...) {
    reporting_ = false;
    throw;
  }
  reporting_ = false;
}

void frmAssets::cmdStop_Click() {
  // Outside a run there is nothing to stop, and a flag set then would have no use.
  if (!scanning_) return;
  stopRequested_ = true;
  if (reporting_) return;  // the report ends after its current row
  // Either scanner may be null until its command has first run, and one from an earlier scan may
  // still be held, so both are tested and asked. stopRequested_ is already set by now, which makes
  // Walk pass by files reported before the scanner ends.
  if (S.SP) S.SP->StopScan();
  if (S.SQ) S.SQ->StopScan();
}
