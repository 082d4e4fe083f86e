// The scenario editor's controls, made once with the window.
#include "scenarios/frmCorvistan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "foundation/UltraBox.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"
#include "platform/widgets/ZoomPicture.h"

// ---- controls -------------------------------------------------------------------------

namespace {

// A command button of the window, placed later in its panel.
QPushButton* Button(QWidget* window, const char* caption) {
  auto* b = new QPushButton(caption, window);
  b->setEnabled(true);
  return b;
}

}  // namespace

// The menu and the four panels side by side: the consists, the vehicles of the selected
// consist with their commands, the scenario's details, the available stock.
void frmCorvistan::BuildControls() {
  // Constructing the layout with the window as its parent also installs it as the window's layout.
  // The four Build calls each return a finished panel that is a child of the window; the handlers
  // they connect run later, when the user acts on a control.
  auto* top = new QGridLayout(this);
  menuBar = new QMenuBar(this);
  QMenu* mnuF = menuBar->addMenu("Files");
  mnuMFR = mnuF->addAction("Show Missing File report");
  // Here and in the panels the window is passed as the connection's context object, so Qt drops
  // the connection when either the sender or the window is destroyed and the captured pointer is
  // not used afterwards.
  connect(mnuMFR, &QAction::triggered, this, [this] { mnuMFR_Click(); });
  // The layout keeps the menu bar above its cells, so row 0 stays free for the panels.
  top->setMenuBar(menuBar);
  top->addWidget(BuildConsistPanel(), 0, 0);
  top->addWidget(BuildVehiclePanel(), 0, 1);
  top->addWidget(BuildDetailsPanel(), 0, 2);
  top->addWidget(BuildStockPanel(), 0, 3);
  // Spare width is shared 2:3:3:3. Of 1100 pixels to hand out, the consists would get 200 and the
  // other panels 300 each, as far as their minimum widths allow.
  top->setColumnStretch(0, 2);
  top->setColumnStretch(1, 3);
  top->setColumnStretch(2, 3);
  top->setColumnStretch(3, 3);
}

// The consists.
QWidget* frmCorvistan::BuildConsistPanel() {
  auto* consists = new QWidget(this);
  auto* cl = new QGridLayout(consists);
  cl->setContentsMargins(0, 0, 0, 0);
  Label8 = new QLabel("Consists", consists);
  List1 = new FlexGrid(consists);
  // With no heading row, grid row r stands for consist r of the tables. The edits rely on this
  // when they pass a consist's index straight to SetTextMatrix, RemoveItem or SetRow, so a fixed
  // row added here would shift them by one.
  List1->SetFixedRows(0);
  List1->SetRows(0);
  List1->SetCols(1);
  List1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  List1->SetColWidth(0, 4500);
  Label15 = new QLabel(
      "Consists shown in red in Free Roam Scenarios are AI traffic. In Standard or Career scenarios they are AI or Driven",
      consists);
  Label15->setWordWrap(true);
  Label2 = new QLabel("Current Driven Consist:-", consists);
  Text2 = new QLineEdit(consists);
  // The user cannot type here; the name is put in by code, for instance by Command23_Click when
  // the driven consist is renamed.
  Text2->setReadOnly(true);
  cl->addWidget(Label8, 0, 0);
  cl->addWidget(List1, 1, 0);
  cl->addWidget(Label15, 2, 0);
  cl->addWidget(Label2, 3, 0);
  cl->addWidget(Text2, 4, 0);
  connect(List1, &FlexGrid::Click, this, [this] { List1_Click(); });
  connect(List1, &FlexGrid::RowColChange, this, [this] { List1_RowColChange(); });
  // A press on a row moves the current row and then clicks: that one action refills the
  // vehicles once, at the click. The row change is passed over while the press is
  // handled.
  connect(List1, &FlexGrid::MouseDown, this, [this] {
    // The flag is raised at the press, before the row change and the click that follow from it. A
    // row change made with the keyboard has no press before it and finds the flag down.
    pressing_ = true;
    // A zero timer fires once control is back in the event loop, so the flag stays up while the
    // signals of this press are being delivered. Lowering it directly here would end it before
    // they arrive.
    QTimer::singleShot(0, this, [this] { pressing_ = false; });
  });
  return consists;
}

// The vehicles of the selected consist and the commands on them.
QWidget* frmCorvistan::BuildVehiclePanel() {
  auto* vehicles = new QWidget(this);
  auto* vl = new QGridLayout(vehicles);
  vl->setContentsMargins(0, 0, 0, 0);
  Label9 = new QLabel("Selected Consist Details", vehicles);
  VSG2 = new UltraBox(vehicles);
  // Several vehicles may be selected (Ctrl or Shift held) for the number and load
  // commands; the commands on one vehicle work on the current line.
  VSG2->SetMultiSelect(true);
  Label7 = new QLabel(vehicles);
  Label13 = new QLabel("Total items:", vehicles);
  // Starts empty and is filled by ShowItemCount, which has to be called after an edit that adds or
  // removes a line.
  Label14 = new QLabel(vehicles);
  vl->addWidget(Label9, 0, 0, 1, 2);
  vl->addWidget(VSG2, 1, 0, 1, 2);
  vl->addWidget(Label7, 2, 0, 1, 2);
  vl->addWidget(Label13, 3, 0);
  vl->addWidget(Label14, 3, 1);
  connect(VSG2, &UltraBox::MouseDown, this, [this](int index) { VSG2_MouseDown(index); });
  // Button makes the command a child of the window; the loop over vehicleCommands further down
  // moves it into this panel and gives it its cell.
  Command10 = Button(this, "Swap Selected Item");
  Command10->setToolTip("Just Swap Selected Item with one from Available Stock.");
  Command7 = Button(this, "Swap All Identical Stock");
  Command7->setToolTip(
      "Swap ALL this type of stock in this consist with one from Available Stock (all items with same name will change)");
  Command22 = Button(this, "Swap in EVERY consist");
  Command20 = Button(this, "Swap in ALL Scenarios for this route");
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
  connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
  Command11 = Button(this, "Duplicate Item");
  Command9 = Button(this, "Delete Item");
  Command21 = Button(this, "Flip Selected");
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
  // The position in the array is the argument of Command15_Click: 0 loads the selected wagons and
  // 1 unloads them, so buttons and connections must keep the same order.
  Command15[0] = Button(this, "Load Selected  Wagon(s)");
  Command15[1] = Button(this, "Unload Selected Wagon(s)");
  Command14 = Button(this, "Change Number");
  Command17 = Button(this, "Change Start Time");
  Command19 = Button(this, "Change Service Class");
  Command18 = Button(this, "Delete Consist");
  connect(Command15[0], &QPushButton::clicked, this, [this] { Command15_Click(0); });
  connect(Command15[1], &QPushButton::clicked, this, [this] { Command15_Click(1); });
  connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
  connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
  connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
  connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
  Command23 = Button(this, "Rename Consist");
  connect(Command23, &QPushButton::clicked, this, [this] { Command23_Click(); });
  Command13 = Button(this, "Change start speed of Driven Consist");
  Command16 = Button(this, "Change start speed of selected AI Consist");
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
  Command27 = Button(this, " Trigger distance of selected AI from Player consist in metres.");
  connect(Command27, &QPushButton::clicked, this, [this] { Command27_Click(); });
  Command28 = Button(this, "Save Selected Loose Consist");
  Command29 = Button(this, "Add Previously Saved Loose Consist");
  connect(Command28, &QPushButton::clicked, this, [this] { Command28_Click(); });
  connect(Command29, &QPushButton::clicked, this, [this] { Command29_Click(); });
  cmdConsist = Button(this, "Save as Named Consist");
  connect(cmdConsist, &QPushButton::clicked, this, [this] { cmdConsist_Click(); });
  // The order here is the order on screen. A command of this panel that is made above but left out
  // of this array would stay a child of the window with no place in a layout.
  QPushButton* const vehicleCommands[] = {Command10, Command7,     Command22,    Command20, Command11,
                                          Command9,  Command21,    Command15[0], Command15[1], Command14,
                                          Command17, Command19,    Command18,    Command23, Command13,
                                          Command16, Command27,    Command28,    Command29, cmdConsist};
  // Two to a row; the start speeds' and the trigger distance's long captions have a row
  // each, so a laptop's width shows them whole.
  int row = 4, column = 0;
  // Rows 0 to 3 hold the title, the list, Label7 and the item count, so the buttons begin at row
  // 4. The first fourteen fill rows 4 to 10 in pairs, the three wide ones take rows 11 to 13, and
  // the last three start at row 14.
  for (QPushButton* command : vehicleCommands) {
    command->setParent(vehicles);
    if (command == Command13 || command == Command16 || command == Command27) {
      // A row with a button in its left cell is closed first, because the wide button spans both
      // columns and would otherwise lie over it. In the present order an even number of buttons
      // comes before, so this matters when the array is changed.
      if (column == 1) ++row;
      vl->addWidget(command, row++, 0, 1, 2);
      column = 0;
      continue;
    }
    vl->addWidget(command, row, column);
    // The row advances after the right-hand cell is filled; a left-hand button leaves it where it
    // is for its neighbour.
    if (++column == 2) {
      column = 0;
      ++row;
    }
  }
  // The last button, cmdConsist, stands alone in row 15, so the row moves on to 16 for the trigger
  // distance. The progress text and the abort button then share row 17.
  if (column == 1) ++row;
  auto* triggerLabel = new QLabel("Trigger distance (metres):", vehicles);
  // Command27_Click reads this box after its questions are answered and has no input box of its
  // own, so the metres have to be typed here beforehand.
  Text4 = new QLineEdit(vehicles);
  vl->addWidget(triggerLabel, row, 0);
  vl->addWidget(Text4, row++, 1);
  // Shown only while the swap walks the route's scenarios.
  lblSwapWalk = new QLabel(vehicles);
  lblSwapWalk->setWordWrap(true);
  lblSwapWalk->setVisible(false);
  // No click handler is connected here. Command20_Click connects the button to its own running job
  // and disconnects it when the job ends, since the handler refers to an object that lives just as
  // long as that job.
  cmdAbort = new QPushButton("&Abort", vehicles);
  cmdAbort->setVisible(false);
  vl->addWidget(lblSwapWalk, row, 0);
  vl->addWidget(cmdAbort, row, 1);
  return vehicles;
}

// The scenario's details.
QWidget* frmCorvistan::BuildDetailsPanel() {
  auto* details = new QWidget(this);
  auto* dl = new QGridLayout(details);
  dl->setContentsMargins(0, 0, 0, 0);
  Label12 = new QLabel("Scenario Details", details);
  dl->addWidget(Label12, 0, 0, 1, 4);
  // The two null captions belong to boxes 6 and 7, which share the caption of box 5: day, month
  // and year stand side by side in one row. Label1[6] and Label1[7] therefore get no label here,
  // and code that walks over Label1 has to pass them over.
  const char* const captions[12] = {"Display Name:", "Description", "Briefing", "Start Time (24 hour)",
                                    "Duration (mins)", "Day Month Year", nullptr, nullptr, "Season",
                                    "Weather Provider", "Weather Product", "Weather Blueprint"};
  for (int i = 0; i < 12; ++i) {
    if (captions[i]) Label1[static_cast<size_t>(i)] = new QLabel(captions[i], details);
    // Description and Briefing run over several lines and get a different widget class from the
    // rest. Text1 holds them as plain widgets, so code that reads or writes a box has to know from
    // its index which class it is dealing with.
    if (i == 1 || i == 2) {
      auto* box = new QPlainTextEdit(details);
      box->setMaximumHeight(ui::TwipsToPixels(900));
      Text1[static_cast<size_t>(i)] = box;
    } else {
      Text1[static_cast<size_t>(i)] = new QLineEdit(details);
    }
  }
  Text1[3]->setToolTip("Change the Start Time of the main Consist.");
  Text1[8]->setToolTip("Select the Season to use.");
  // The counter r is the next free row. Where a label and a box share a row, the label is placed
  // with r and the last box with r++, so the increment belongs to the last widget of the row.
  int r = 1;
  for (int i : {0, 1, 2, 3, 4}) {
    dl->addWidget(Label1[static_cast<size_t>(i)], r, 0);
    dl->addWidget(Text1[static_cast<size_t>(i)], r++, 1, 1, 3);
  }
  // The date takes one row: the caption in column 0 and boxes 5, 6 and 7 in columns 1, 2 and 3.
  // This is why the other boxes span three columns.
  dl->addWidget(Label1[5], r, 0);
  dl->addWidget(Text1[5], r, 1);
  dl->addWidget(Text1[6], r, 2);
  dl->addWidget(Text1[7], r++, 3);
  Combo1 = new QComboBox(details);
  for (const char* season : {"SEASON_SPRING", "SEASON_SUMMER", "SEASON_AUTUMN", "SEASON_WINTER"})
    Combo1->addItem(season);
  // Nothing is chosen until the user picks a season; the list's text is then empty.
  Combo1->setCurrentIndex(-1);
  // The season list and box 8 are placed in the same cell below, so one of them has to be hidden;
  // at the start the text box is the one in view.
  Combo1->setVisible(false);
  // This signal comes from a choice made by the user, also when the same season is picked again,
  // and not from setCurrentIndex, so setting the list from code does not run the handler.
  connect(Combo1, &QComboBox::textActivated, this, [this] { Combo1_Change(); });
  Combo1->installEventFilter(this);
  dl->addWidget(Label1[8], r, 0);
  dl->addWidget(Text1[8], r, 1, 1, 3);
  dl->addWidget(Combo1, r++, 1, 1, 3);
  for (int i : {9, 10, 11}) {
    dl->addWidget(Label1[static_cast<size_t>(i)], r, 0);
    dl->addWidget(Text1[static_cast<size_t>(i)], r++, 1, 1, 3);
  }
  Label3[1] = new QLabel("Author", details);
  Text3[1] = new QLineEdit(details);
  Label3[2] = new QLabel("Start Location(Freeroam)", details);
  Text3[2] = new QLineEdit(details);
  // Both arrays are used from index 1. While a pair is hidden its grid row takes no height, so the
  // form closes up until the author and start location are shown.
  for (int i : {1, 2}) {
    Label3[static_cast<size_t>(i)]->setVisible(false);
    Text3[static_cast<size_t>(i)]->setVisible(false);
    dl->addWidget(Label3[static_cast<size_t>(i)], r, 0);
    dl->addWidget(Text3[static_cast<size_t>(i)], r++, 1, 1, 3);
  }
  const char* const classes[5] = {"Standard Scenario", "FreeRoam Scenario", "Career Scenario", "Tutorial Scenario",
                                  "Timetable Scenario"};
  // Two to a row: the five classes in the height a laptop's screen leaves them.
  auto* classBox = new QGroupBox(details);
  auto* classLayout = new QGridLayout(classBox);
  for (int i = 0; i < 5; ++i) {
    // Radio buttons with the same parent exclude one another, so the box around the five classes
    // makes them one group. The position in Option2 is the class's position in the captions: 0 is
    // Standard and 4 is Timetable.
    auto* option = new QRadioButton(classes[i], classBox);
    // A press asks first; the option is chosen only when the class changes.
    option->installEventFilter(this);
    // Without keyboard focus the options cannot be reached with Tab or changed with the arrow
    // keys, so a choice goes through the mouse press that the event filter sees.
    option->setFocusPolicy(Qt::NoFocus);
    classLayout->addWidget(option, i / 2, i % 2);
    Option2[static_cast<size_t>(i)] = option;
  }
  dl->addWidget(classBox, r++, 0, 1, 4);
  Check1 = new QCheckBox("Change for all consists", details);
  Check1->setToolTip("Select if you want Start Time of all trains in the scenario to be altered by the same amount.");
  Check2 = new QCheckBox("Don't Change numbers when swapping stock.", details);
  chkMsg = new QCheckBox("Suppress messages re saving changes", details);
  // The clicked signal follows a user's click and not a setChecked call from code. The swaps do
  // not depend on this handler having run, as CopyKeepNumbers reads the box again at the start of
  // each one.
  connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
  connect(chkMsg, &QCheckBox::clicked, this, [this] { chkMsg_Click(); });
  Command3 = Button(this, "Set Weather");
  Command1 = Button(this, "Save Changes to Scenario");
  Command1->setToolTip("Save all changes made.");
  Command2 = Button(this, "Close without saving changes");
  // The editor's Exit: pressed while a search or a swap runs, it stops the work and closes
  // the window once it has ended, as the title bar does (with the unsaved-changes question).
  ui::ExitOfWindow(Command2);
  Command4 = Button(this, "Drive It");
  Command4->setToolTip("Make Selected Consist/Loco the one you wish to start up in.");
  Command5 = Button(this, "Run RailWorks");
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  // This has to come after the loop that creates the boxes, because the filter is installed
  // through the pointers stored there.
  for (QWidget* box : Text1) box->installEventFilter(this);
  dl->addWidget(Check1, r++, 0, 1, 4);
  dl->addWidget(Check2, r++, 0, 1, 4);
  dl->addWidget(chkMsg, r++, 0, 1, 4);
  // Two to a row, in their order.
  int place = 0;
  for (QPushButton* b : {Command3, Command4, Command5, Command1, Command2}) {
    b->setParent(details);
    // Each button spans two of the four columns. With r at 17 the first two stand in row 17 at
    // columns 0 and 2, the next two in row 18, and the fifth alone in row 19.
    dl->addWidget(b, r + place / 2, place % 2 == 0 ? 0 : 2, 1, 2);
    ++place;
  }
  // Rounds up to whole rows: five buttons take (5 + 1) / 2 = 3 rows. The empty row after them then
  // gets the stretch and takes up the spare height, which keeps the fields together at the top.
  r += (place + 1) / 2;
  dl->setRowStretch(r, 1);
  return details;
}

// The available stock.
QWidget* frmCorvistan::BuildStockPanel() {
  auto* stock = new QWidget(this);
  auto* sl = new QGridLayout(stock);
  sl->setContentsMargins(0, 0, 0, 0);
  Label10 = new QLabel("Available Stock", stock);
  Drive1 = new ui::DriveListBox(stock);
  // Drive1 is hidden and is not added to the layout below; Drive2 is the drive list the user sees.
  Drive1->setVisible(false);
  Drive2 = new ui::DriveListBox(stock);
  Dir2 = new ui::DirListBox(stock);
  Dir2->setToolTip("Select the RailVehicles folder you wish to list stock from.");
  File2 = new ui::FileListBox(stock);
  Dir2->OnChange = [this] { Dir2_Change(); };
  // Connected after the list has been constructed, so a change made during construction does not
  // reach the handler. Later changes do, whether they come from the user or from code.
  connect(Drive2, &QComboBox::currentIndexChanged, this, [this] { Drive2_Change(); });
  const char* const kinds[8] = {"Diesel", "Electric", "Steam", "Passenger", "Freight", "Tender", "DMU", "EMU"};
  auto* kindBox = new QGroupBox(stock);
  auto* kindLayout = new QGridLayout(kindBox);
  for (int i = 0; i < 8; ++i) {
    // The box groups the eight kinds, so choosing one clears the others without touching the
    // scenario classes. They stand four to a row: Freight, number 4, begins the second row and
    // EMU, number 7, ends it. None is chosen at the start.
    Option1[static_cast<size_t>(i)] = new QRadioButton(kinds[i], kindBox);
    kindLayout->addWidget(Option1[static_cast<size_t>(i)], i / 4, i % 4);
  }
  Command6 = Button(this, "Find Available Rolling-Stock");
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  Label4 = new QLabel("\"Double-click to select Rail Vehicles\"", stock);
  List3 = new QListWidget(stock);
  // Several rows may be selected, to pin them.
  List3->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The handler is not given the pressed item, so it has to look at the list's own state.
  connect(List3, &QListWidget::itemPressed, this, [this] { List3_MouseDown(); });
  List4 = new QListWidget(stock);
  List4->setVisible(false);
  Label6 = new QLabel("Path of selected available stock", stock);
  Label5 = new QLabel(stock);
  Label5->setWordWrap(true);
  // Room for a path on two lines from the start, so choosing stock does not move the panel.
  Label5->setMinimumHeight(2 * Label5->fontMetrics().lineSpacing());
  SuperPicCtl1 = new ui::ZoomPicture(stock);
  SuperPicCtl1->setMinimumHeight(ui::TwipsToPixels(1500));
  connect(SuperPicCtl1, &ui::ZoomPicture::DblClick, this, [this] { SuperPicCtl1_DblClick(); });
  Command24 = Button(this, "Pin Selected");
  Command25 = Button(this, "Unpin all items");
  Command26 = Button(this, "Select All");
  Command8 = Button(this, "Use Index File");
  connect(Command24, &QPushButton::clicked, this, [this] { Command24_Click(); });
  connect(Command25, &QPushButton::clicked, this, [this] { Command25_Click(); });
  connect(Command26, &QPushButton::clicked, this, [this] { Command26_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  // The counter s is the next free row. For two buttons side by side the left one uses s and the
  // right one s++, which puts the pin buttons in row 8 and the other two in row 9.
  int s = 0;
  sl->addWidget(Label10, s++, 0, 1, 2);
  sl->addWidget(Drive2, s++, 0, 1, 2);
  sl->addWidget(Dir2, s++, 0, 1, 2);
  sl->addWidget(File2, s++, 0, 1, 2);
  sl->addWidget(kindBox, s++, 0, 1, 2);
  Command6->setParent(stock);
  sl->addWidget(Command6, s++, 0, 1, 2);
  sl->addWidget(Label4, s++, 0, 1, 2);
  sl->addWidget(List3, s++, 0, 1, 2);
  // These commands were made as children of the window; they move into this panel so that they are
  // shown and destroyed with it.
  for (QPushButton* b : {Command24, Command25, Command26, Command8}) b->setParent(stock);
  sl->addWidget(Command24, s, 0);
  sl->addWidget(Command25, s++, 1);
  sl->addWidget(Command26, s, 0);
  sl->addWidget(Command8, s++, 1);
  sl->addWidget(Label6, s++, 0, 1, 2);
  sl->addWidget(Label5, s++, 0, 1, 2);
  sl->addWidget(SuperPicCtl1, s++, 0, 1, 2);
  // The list is hidden, so this last row takes no height.
  sl->addWidget(List4, s++, 0, 1, 2);
  return stock;
}
