#include "scenarios/frmCorvistan.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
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
#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedNumber.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/StockPicture.h"
#include "foundation/UltraBox.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/DirListBox.h"
#include "platform/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/ZoomPicture.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenarioModel.h"
#include "scenarios/SavedConsists.h"
#include "scenarios/ScenarioSave.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/StockClass.h"
#include "scenarios/StockSwap.h"
#include "scenarios/VehicleEdits.h"
#include "scenarios/XmlElements.h"
#include "scenarios/dlgTips.h"
#include "scenarios/dlgWeather.h"
#include "scenarios/frmIndex.h"
#include "scenarios/frmShowRoutes.h"
#include "scenarios/ScenariosShared.h"

namespace {

constexpr const char* kModule = "frmCorvistan";
// The class values of the option buttons Option2(0) … Option2(4).
constexpr const char* kClassValues[5] = {"eStandardScenarioClass", "eFreeRoamScenarioClass", "eCareerScenarioClass",
                                         "eTutorialScenarioClass", "eTimetableScenarioClass"};
const char* const kUnsavedQuestion =
    "You have made changes to this Scenario, but have not saved them.\r\nDo you really wish to exit?";

QString Q(const std::string& text) { return cp1252::ToQString(text); }
std::string S8(const QString& text) { return cp1252::FromQString(text); }

QColor VbColour(uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

void SetTextColour(QWidget* w, uint32_t colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, VbColour(colour));
  palette.setColor(QPalette::Text, VbColour(colour));
  w->setPalette(palette);
}

int16_t ToTwips(int pixels) {
  const long twips = static_cast<long>(ui::PixelsToTwips(pixels));
  return static_cast<int16_t>(std::clamp<long>(twips, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
}

bool FolderThere(const std::string& folder) {
  std::string path = folder;
  return FolderExists(path);
}

}  // namespace

frmCorvistan::frmCorvistan(Request request)
    : QWidget(nullptr), S(CorvistanState()), document_(workfolder::Path(kScenarioEditorWorkFolder)) {
  S.scenario = {.folder = std::move(request.folder),
                .routeFolder = std::move(request.routeFolder),
                .xml = std::move(request.scenarioXml),
                .kept = std::move(request.scenarioKept),
                .properties = std::move(request.propertiesText)};
  setWindowTitle("Scenario Editor");
  BuildControls();
}

frmCorvistan::~frmCorvistan() = default;

frmCorvistan* frmCorvistan::Open(Request request) {
  if (frmCorvistan* open = ui::OpenWindow<frmCorvistan>()) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  QPointer<frmCorvistan> window = ui::LoadWindow<frmCorvistan>(std::move(request));
  window->Form_Load();
  if (window) {
    window->show();
    window->raise();
    window->activateWindow();
  }
  return window.data();
}

// ---- controls -------------------------------------------------------------------------

void frmCorvistan::BuildControls() {
  auto* top = new QGridLayout(this);
  menuBar = new QMenuBar(this);
  QMenu* mnuF = menuBar->addMenu("Files");
  mnuMFR = mnuF->addAction("Show Missing File report");
  connect(mnuMFR, &QAction::triggered, this, [this] { mnuMFR_Click(); });
  top->setMenuBar(menuBar);

  auto button = [this](const char* caption, bool built = false) {
    auto* b = new QPushButton(caption, this);
    b->setEnabled(built);
    return b;
  };

  // The consists.
  auto* consists = new QWidget(this);
  auto* cl = new QGridLayout(consists);
  cl->setContentsMargins(0, 0, 0, 0);
  Label8 = new QLabel("Consists", consists);
  List1 = new FlexGrid(consists);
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
    pressing_ = true;
    QTimer::singleShot(0, this, [this] { pressing_ = false; });
  });

  // The vehicles of the selected consist and the commands on them.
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
  Label14 = new QLabel(vehicles);
  vl->addWidget(Label9, 0, 0, 1, 2);
  vl->addWidget(VSG2, 1, 0, 1, 2);
  vl->addWidget(Label7, 2, 0, 1, 2);
  vl->addWidget(Label13, 3, 0);
  vl->addWidget(Label14, 3, 1);
  connect(VSG2, &UltraBox::MouseDown, this, [this](int index) { VSG2_MouseDown(index); });
  Command10 = button("Swap Selected Item", true);
  Command10->setToolTip("Just Swap Selected Item with one from Available Stock.");
  Command7 = button("Swap All Identical Stock", true);
  Command7->setToolTip(
      "Swap ALL this type of stock in this consist with one from Available Stock (all items with same name will change)");
  Command22 = button("Swap in EVERY consist", true);
  Command20 = button("Swap in ALL Scenarios for this route", true);
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
  connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
  Command11 = button("Duplicate Item", true);
  Command9 = button("Delete Item", true);
  Command21 = button("Flip Selected", true);
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
  Command15[0] = button("Load Selected  Wagon(s)", true);
  Command15[1] = button("Unload Selected Wagon(s)", true);
  Command14 = button("Change Number", true);
  Command17 = button("Change Start Time", true);
  Command19 = button("Change Service Class", true);
  Command18 = button("Delete Consist", true);
  connect(Command15[0], &QPushButton::clicked, this, [this] { Command15_Click(0); });
  connect(Command15[1], &QPushButton::clicked, this, [this] { Command15_Click(1); });
  connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
  connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
  connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
  connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
  Command23 = button("Rename Consist", true);
  connect(Command23, &QPushButton::clicked, this, [this] { Command23_Click(); });
  Command13 = button("Change start speed of Driven Consist", true);
  Command16 = button("Change start speed of selected AI Consist", true);
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
  Command27 = button(" Trigger distance of selected AI from Player consist in metres.", true);
  connect(Command27, &QPushButton::clicked, this, [this] { Command27_Click(); });
  Command28 = button("Save Selected Loose Consist", true);
  Command29 = button("Add Previously Saved Loose Consist", true);
  connect(Command28, &QPushButton::clicked, this, [this] { Command28_Click(); });
  connect(Command29, &QPushButton::clicked, this, [this] { Command29_Click(); });
  cmdConsist = button("Save as Named Consist", true);
  connect(cmdConsist, &QPushButton::clicked, this, [this] { cmdConsist_Click(); });
  QPushButton* const vehicleCommands[] = {Command10, Command7,     Command22,    Command20, Command11,
                                          Command9,  Command21,    Command15[0], Command15[1], Command14,
                                          Command17, Command19,    Command18,    Command23, Command13,
                                          Command16, Command27,    Command28,    Command29, cmdConsist};
  // Two to a row; the start speeds' and the trigger distance's long captions have a row
  // each, so a laptop's width shows them whole.
  int row = 4, column = 0;
  for (QPushButton* command : vehicleCommands) {
    command->setParent(vehicles);
    if (command == Command13 || command == Command16 || command == Command27) {
      if (column == 1) ++row;
      vl->addWidget(command, row++, 0, 1, 2);
      column = 0;
      continue;
    }
    vl->addWidget(command, row, column);
    if (++column == 2) {
      column = 0;
      ++row;
    }
  }
  if (column == 1) ++row;
  auto* triggerLabel = new QLabel("Trigger distance (metres):", vehicles);
  Text4 = new QLineEdit(vehicles);
  vl->addWidget(triggerLabel, row, 0);
  vl->addWidget(Text4, row++, 1);
  // Shown only while the swap walks the route's scenarios.
  lblSwapWalk = new QLabel(vehicles);
  lblSwapWalk->setWordWrap(true);
  lblSwapWalk->setVisible(false);
  cmdAbort = new QPushButton("&Abort", vehicles);
  cmdAbort->setVisible(false);
  vl->addWidget(lblSwapWalk, row, 0);
  vl->addWidget(cmdAbort, row, 1);

  // The scenario's details.
  auto* details = new QWidget(this);
  auto* dl = new QGridLayout(details);
  dl->setContentsMargins(0, 0, 0, 0);
  Label12 = new QLabel("Scenario Details", details);
  dl->addWidget(Label12, 0, 0, 1, 4);
  const char* const captions[12] = {"Display Name:", "Description", "Briefing", "Start Time (24 hour)",
                                    "Duration (mins)", "Day Month Year", nullptr, nullptr, "Season",
                                    "Weather Provider", "Weather Product", "Weather Blueprint"};
  for (int i = 0; i < 12; ++i) {
    if (captions[i]) Label1[static_cast<size_t>(i)] = new QLabel(captions[i], details);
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
  int r = 1;
  for (int i : {0, 1, 2, 3, 4}) {
    dl->addWidget(Label1[static_cast<size_t>(i)], r, 0);
    dl->addWidget(Text1[static_cast<size_t>(i)], r++, 1, 1, 3);
  }
  dl->addWidget(Label1[5], r, 0);
  dl->addWidget(Text1[5], r, 1);
  dl->addWidget(Text1[6], r, 2);
  dl->addWidget(Text1[7], r++, 3);
  Combo1 = new QComboBox(details);
  for (const char* season : {"SEASON_SPRING", "SEASON_SUMMER", "SEASON_AUTUMN", "SEASON_WINTER"})
    Combo1->addItem(season);
  // Nothing is chosen until the user picks a season; the list's text is then empty.
  Combo1->setCurrentIndex(-1);
  Combo1->setVisible(false);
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
    auto* option = new QRadioButton(classes[i], classBox);
    // A press asks first; the option is chosen only when the class changes.
    option->installEventFilter(this);
    option->setFocusPolicy(Qt::NoFocus);
    classLayout->addWidget(option, i / 2, i % 2);
    Option2[static_cast<size_t>(i)] = option;
  }
  dl->addWidget(classBox, r++, 0, 1, 4);
  Check1 = new QCheckBox("Change for all consists", details);
  Check1->setToolTip("Select if you want Start Time of all trains in the scenario to be altered by the same amount.");
  Check2 = new QCheckBox("Don't Change numbers when swapping stock.", details);
  chkMsg = new QCheckBox("Suppress messages re saving changes", details);
  connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
  connect(chkMsg, &QCheckBox::clicked, this, [this] { chkMsg_Click(); });
  Command3 = button("Set Weather", true);
  Command1 = button("Save Changes to Scenario", true);
  Command1->setToolTip("Save all changes made.");
  Command2 = button("Close without saving changes", true);
  Command4 = button("Drive It", true);
  Command4->setToolTip("Make Selected Consist/Loco the one you wish to start up in.");
  Command5 = button("Run RailWorks", true);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  for (QWidget* box : Text1) box->installEventFilter(this);
  dl->addWidget(Check1, r++, 0, 1, 4);
  dl->addWidget(Check2, r++, 0, 1, 4);
  dl->addWidget(chkMsg, r++, 0, 1, 4);
  // Two to a row, in their order.
  int place = 0;
  for (QPushButton* b : {Command3, Command4, Command5, Command1, Command2}) {
    b->setParent(details);
    dl->addWidget(b, r + place / 2, place % 2 == 0 ? 0 : 2, 1, 2);
    ++place;
  }
  r += (place + 1) / 2;
  dl->setRowStretch(r, 1);

  // The available stock.
  auto* stock = new QWidget(this);
  auto* sl = new QGridLayout(stock);
  sl->setContentsMargins(0, 0, 0, 0);
  Label10 = new QLabel("Available Stock", stock);
  Drive1 = new ui::DriveListBox(stock);
  Drive1->setVisible(false);
  Drive2 = new ui::DriveListBox(stock);
  Dir2 = new ui::DirListBox(stock);
  Dir2->setToolTip("Select the RailVehicles folder you wish to list stock from.");
  File2 = new ui::FileListBox(stock);
  Dir2->OnChange = [this] { Dir2_Change(); };
  connect(Drive2, &QComboBox::currentIndexChanged, this, [this] { Drive2_Change(); });
  const char* const kinds[8] = {"Diesel", "Electric", "Steam", "Passenger", "Freight", "Tender", "DMU", "EMU"};
  auto* kindBox = new QGroupBox(stock);
  auto* kindLayout = new QGridLayout(kindBox);
  for (int i = 0; i < 8; ++i) {
    Option1[static_cast<size_t>(i)] = new QRadioButton(kinds[i], kindBox);
    kindLayout->addWidget(Option1[static_cast<size_t>(i)], i / 4, i % 4);
  }
  Command6 = button("Find Available Rolling-Stock", true);
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  Label4 = new QLabel("\"Double-click to select Rail Vehicles\"", stock);
  List3 = new QListWidget(stock);
  // Several rows may be selected, to pin them.
  List3->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
  Command24 = button("Pin Selected", true);
  Command25 = button("Unpin all items", true);
  Command26 = button("Select All", true);
  Command8 = button("Use Index File", true);
  connect(Command24, &QPushButton::clicked, this, [this] { Command24_Click(); });
  connect(Command25, &QPushButton::clicked, this, [this] { Command25_Click(); });
  connect(Command26, &QPushButton::clicked, this, [this] { Command26_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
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
  for (QPushButton* b : {Command24, Command25, Command26, Command8}) b->setParent(stock);
  sl->addWidget(Command24, s, 0);
  sl->addWidget(Command25, s++, 1);
  sl->addWidget(Command26, s, 0);
  sl->addWidget(Command8, s++, 1);
  sl->addWidget(Label6, s++, 0, 1, 2);
  sl->addWidget(Label5, s++, 0, 1, 2);
  sl->addWidget(SuperPicCtl1, s++, 0, 1, 2);
  sl->addWidget(List4, s++, 0, 1, 2);

  top->addWidget(consists, 0, 0);
  top->addWidget(vehicles, 0, 1);
  top->addWidget(details, 0, 2);
  top->addWidget(stock, 0, 3);
  top->setColumnStretch(0, 2);
  top->setColumnStretch(1, 3);
  top->setColumnStretch(2, 3);
  top->setColumnStretch(3, 3);
}

std::string frmCorvistan::Text1Value(int index) const {
  QWidget* box = Text1.at(static_cast<size_t>(index));
  if (auto* line = qobject_cast<QLineEdit*>(box)) return S8(line->text());
  return S8(static_cast<QPlainTextEdit*>(box)->toPlainText());
}

void frmCorvistan::SetText1Value(int index, const std::string& text) {
  QWidget* box = Text1.at(static_cast<size_t>(index));
  if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(Q(text));
  else static_cast<QPlainTextEdit*>(box)->setPlainText(Q(text));
}

// The window's captions in the user's language, each time it opens.
void frmCorvistan::SetCaptions() {
  ::SetCaptions({{this, 155},          {Label8, 157},        {Label9, 158},       {Label10, 159},
                 {Label1[0], 161},     {Label1[1], 162},     {Label1[2], 163},    {Label1[3], 164},
                 {Check1, 165},        {Label1[4], 166},     {Label1[5], 167},    {Label1[8], 170},
                 {Label1[9], 171},     {Label1[10], 172},    {Label1[11], 173},   {Command1, 275},
                 {Command5, 178},      {Command2, 276},      {Label2, 179},       {Label12, 253},
                 {Command3, 181},      {Command4, 182},      {Command7, 183},     {Command22, 184},
                 {Command10, 185},     {Command9, 186},      {Command18, 187},    {Command11, 188},
                 {Command15[0], 189},  {Command15[1], 190},  {Command17, 193},    {Command19, 194},
                 {Command21, 196},     {Command6, 197},      {Label4, 198},       {Label6, 199},
                 {Option2[0], 174},    {Option2[1], 553},    {Option2[2], 555},   {Option2[3], 622},
                 {chkMsg, 623},        {Label15, 624},       {Command13, 625},    {Command16, 626},
                 {Command23, 627},     {cmdConsist, 628},    {Check2, 629},       {Command14, 630},
                 {Command24, 631},     {Command25, 632},     {Command26, 633},    {Command8, 634}});
}

// ---- opening ----------------------------------------------------------------------------

void frmCorvistan::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  ui::BusyScope busy;
  // Every opening starts its change record clear: the flags describe this scenario.
  S.ScenarioChanged = false;
  S.ScenarioSaved = false;
  S.ConsistDeleted = false;
  S.SwappedProducts.assign(21, std::string());
  S.SwappedProductCount = 0;
  S.tables = {};
  S.ConsistCount = 0;
  RunStep(kModule, [&] { SetCaptions(); });
  RunStep(kModule, [&] {
    if (ScenarioEditorLeft == 0) ScenarioEditorLeft = 1000;
    if (ScenarioEditorTop == 0) ScenarioEditorTop = 1000;
    if (ScenarioEditorWidth == 0) ScenarioEditorWidth = 10000;
    if (ScenarioEditorHeight == 0) ScenarioEditorHeight = 8000;
    move(ui::TwipsToPixels(ScenarioEditorLeft), ui::TwipsToPixels(ScenarioEditorTop));
    resize(ui::TwipsToPixels(ScenarioEditorWidth), ui::TwipsToPixels(ScenarioEditorHeight));
  });
  show();
  RunStep(kModule, [&] {
    const std::string drive = SimulatorPath.substr(0, 2);
    Drive1->SetDrive(drive);
    Drive2->SetDrive(drive);
    Dir2->SetPath(paths::Join(SimulatorPath, "Assets"));
  });
  const bool readScenario = !StockListBuilt;
  Command1->setEnabled(readScenario);
  if (readScenario) {
    bool editable = true;
    RunStep(kModule, [&] { editable = ReadScenario(); });
    if (!editable) return;  // a Quick Drive scenario: its message said why
    // The worker reads the scenario's text while the window waits: lent, not copied.
    ScenarioDocument::Loan lent = S.scenario.LendXml();
    const std::string language = LanguageName;
    RunStep(kModule, [&] {
      S.tables = work::Run(busy, [&](const work::StopFlag& stop) {
        return scenarios::ParseConsists(lent.text, language, &stop);
      });
    });
    for (const RuntimeError& failure : S.tables.failures) {
      const ProcedureScope procedure("GetDetail");  // "Form_Load" again after it
      scenarios::ReportToEditor(failure);
    }
    RunStep(kModule, [&] { FillConsists(); });
  }
  RunStep(kModule, [&] {
    if (StockPinned) {
      for (long i = 0; i < S.AvailableStockCount; ++i) List3->addItem(Q(AvailableStockNames(i)));
      SetTextColour(List3, scenarios::kRed);
    } else {
      SetTextColour(List3, scenarios::kBlack);
    }
  });
  // The options are the editor's, not this opening's: the boxes show them as the last
  // opening left them.
  RunQuietly([&] {
    chkMsg->setChecked(S.SuppressSaveMessages);
    if (S.KeepNumbers == 0) return;  // never changed, or unticked: the opening's caption stands
    Check2->setCheckState(S.KeepNumbers == 1 ? Qt::Checked : Qt::PartiallyChecked);
    ShowKeepNumbers();
  });
  S.SuppressSaveMessages = chkMsg->isChecked();
}

// The details from the properties text; false for a Quick Drive scenario, which ends the
// opening after its message.
bool frmCorvistan::ReadScenario() {
  const scenarios::ScenarioDetails d = scenarios::ReadDetails(S.scenario.properties, LanguageName, SimulatorPath,
                                                              FolderThere, scenarios::ReportToEditor);
  for (int i = 0; i < 3; ++i) SetText1Value(i, d.fields[static_cast<size_t>(i)]);
  S.ScenarioClass = d.scenarioClass;
  if (d.quickDrive) {
    ui::MsgBox("This is a Quick Drive scenario\r\nIt can't be edited by the user.", ui::vbCritical);
    return false;
  }
  const int option = scenarios::ClassOption(d.scenarioClass);
  if (option >= 0) Option2[static_cast<size_t>(option)]->setChecked(true);
  S.ScenarioStartTime = d.startTime;
  for (int i = 3; i < 12; ++i) SetText1Value(i, d.fields[static_cast<size_t>(i)]);
  S.WeatherSubFolder = d.weatherSubFolder;
  weatherPrepared_ = !d.weatherFolder.empty();
  if (!d.missingWeatherPath.empty()) {
    ui::MsgBox("The Weather folder for this scenario is missing\r\nMaybe it is packed in an .ap file? Missing item:-\r\n" +
                   paths::DisplayText(d.missingWeatherPath),
               ui::vbExclamation);
  }
  for (int i : {1, 2}) {
    const bool shown = i == 1 ? d.showAuthor : d.showStartLocation;
    if (!shown) continue;
    Label3[static_cast<size_t>(i)]->setVisible(true);
    Text3[static_cast<size_t>(i)]->setVisible(true);
  }
  // The author is shown as the user reads it and encoded again when saved.
  std::string author = d.author;
  DecodeXmlTextInPlace(author);
  if (d.showAuthor) Text3[1]->setText(Q(author));
  if (d.showStartLocation) Text3[2]->setText(Q(d.startLocation));
  return true;
}

// One row per consist in document order, red for AI traffic; the driven consist's name.
void frmCorvistan::FillConsists() {
  const std::vector<scenarios::ConsistEntry>& consists = S.tables.consists;
  for (size_t c = 0; c < consists.size(); ++c) {
    List1->AddItem(consists[c].displayName);
    List1->SetCellForeColor(static_cast<long>(c), 0, consists[c].colour);
    ++S.ConsistCount;
  }
  if (S.tables.drivenConsist >= 0)
    Text2->setText(Q(consists[static_cast<size_t>(S.tables.drivenConsist)].displayName));
}

// ---- the vehicles of a consist ----------------------------------------------------------

long frmCorvistan::SelectedConsist() const {
  for (long r = 0; r < List1->Rows(); ++r)
    if (List1->IsSelected(r)) return r;
  return -1;
}

long frmCorvistan::ConsistChosenOrSay() const {
  const long c = SelectedConsist();
  if (c >= 0 && c < static_cast<long>(S.tables.consists.size())) return c;
  ui::MsgBox("You do not appear to have selected a consist?", ui::vbExclamation);
  return -1;
}

void frmCorvistan::List1_Click() { RefillVehicles(); }

void frmCorvistan::List1_RowColChange() {
  if (pressing_) return;
  RefillVehicles();
}

void frmCorvistan::RefillVehicles() {
  const ProcedureScope procedure("List1_Click");
  ui::BusyScope busy;
  RunQuietly([&] {
    VSG2->Clear();
    VSG2->SetPaint(false);
  });
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) {
    VSG2->SetPaint(true);
    return;
  }
  const scenarios::ConsistEntry& consist = S.tables.consists[static_cast<size_t>(c)];
  scenarios::VehicleList list;
  // The click lets events run after each item, the row change before each file test; the
  // tests come first here, so both let them run between the tests, at a bounded rate.
  RunQuietly([&] {
    list = scenarios::ListVehicles(
        consist, SimulatorPath, [](const std::string& path) { return FileExists(path); }, ReportText,
        [&] { busy.LetEventsRunEvery(); });  // events: called before each vehicle's file test
  });
  for (const scenarios::VehicleItem& item : list.items) {  // events: the vehicles shown, at a bounded rate
    RunQuietly([&] {
      VSG2->AddItem(item.text, {.FCOLOR = static_cast<int>(item.missing ? scenarios::kRed : scenarios::kBlack),
                                .BCOLOR = 0xFFFFFF});
    });
    busy.LetEventsRunEvery();
  }
  RunQuietly([&] { SetTextColour(Label9, list.anyMissing ? scenarios::kRed : scenarios::kBlack); });
  RunQuietly([&] { Label7->setText(Q(list.driverLabel)); });
  if (list.items.empty())
    RunQuietly([&] { VSG2->AddItem("Empty Consist", {.FCOLOR = 0, .BCOLOR = 0xFFFFFF}); });
  RunQuietly([&] {
    if (ReportText.empty()) return;
    frmReport* report = frmReport::Instance();
    report->RTB1->setVisible(true);
    report->SetText(ReportText);
  });
  // The count of the consist now shown, not of the one before.
  RunQuietly([&] { Label14->setText(QString::number(list.items.size())); });
  VSG2->SetPaint(true);
}

void frmCorvistan::RereadConsists() {
  ui::BusyScope busy;
  ScenarioDocument::Loan lent = S.scenario.LendXml();
  const std::string language = LanguageName;
  RunStep(kModule, [&] {
    scenarios::ScenarioTables tables = work::Run(busy, [&](const work::StopFlag&) {
      return scenarios::ParseConsists(lent.text, language);
    });
    // What could not be read was told when the window opened.
    tables.failures.clear();
    S.tables = std::move(tables);
  });
}

void frmCorvistan::mnuMFR_Click() {
  const ProcedureScope procedure("mnuMFR_Click");
  if (!ReportText.empty()) {
    frmReport* report = frmReport::Instance();
    report->RTB1->setVisible(true);
    report->SetText(ReportText);
    ui::RunModal(report);
  }
  ReportText.clear();
}

void frmCorvistan::VSG2_MouseDown(int index) {
  const ProcedureScope procedure("VSG2_MouseDown");
  const long k = index - 1;
  if (VSG2->ListCount() == 0) return;
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) return;
  const scenarios::VehicleEntry& vehicle = S.tables.Vehicle(c, k);
  std::string shown = vehicle.name;
  DecodeXmlTextInPlace(shown);
  if (vehicle.name.empty() || !cp1252::EqualsNoCase(VSG2->ItemText(), shown)) return;
  const scenarios::TipFields tip =
      scenarios::TipFor(S.tables.consists[static_cast<size_t>(c)], vehicle, scenarios::ReportToEditor);
  dlgTips* tips = ui::LoadWindow<dlgTips>();
  tips->Label1->setText(Q(tip.label1));
  tips->Label2->setText(Q(tip.label2));
  if (tip.label3) tips->Label3->setText(Q(*tip.label3));
  if (tip.label4) tips->Label4->setText(Q(*tip.label4));
  tips->Label5->setText(Q(tip.label5));
  tips->Text1->setText(Q(tip.text1));
  tips->Label7->setText(Q(tip.label7));
  tips->Label9->setText(Q(tip.label9));
  tips->Text2->setText(Q(tip.text2));
  if (tip.serviceClass) tips->Combo1->setCurrentIndex(*tip.serviceClass);
  ui::ShowModeless<dlgTips>();
}

// ---- closing ----------------------------------------------------------------------------

bool frmCorvistan::Form_Unload() {
  const ProcedureScope procedure("Form_Unload");
  ScenarioEditorLeft = ToTwips(x());
  ScenarioEditorTop = ToTwips(y());
  ScenarioEditorWidth = ToTwips(width());
  ScenarioEditorHeight = ToTwips(height());
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return false;
  }
  S.scenario.xml.clear();
  S.scenario.kept = {};
  S.scenario.properties.clear();
  S.ConsistCount = 0;
  if (dlgTips* tips = ui::OpenWindow<dlgTips>()) tips->close();
  unsetCursor();
  return true;
}

// ---- the options ----------------------------------------------------------------------

void frmCorvistan::Check2_Click() {
  const Qt::CheckState state = Check2->checkState();
  S.KeepNumbers = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
  ShowKeepNumbers();
}

void frmCorvistan::ShowKeepNumbers() {
  if (S.KeepNumbers == 0) Check2->setText("Change Nos. when swapping stock");
  else if (S.KeepNumbers == 1) Check2->setText("Don't Change Nos. when swapping stock");
}

void frmCorvistan::chkMsg_Click() {
  const Qt::CheckState state = chkMsg->checkState();
  if (state == Qt::PartiallyChecked) return;
  S.SuppressSaveMessages = state == Qt::Checked;
}

// Choosing a season, or leaving the list, puts the list's text into the season box and
// hides the list again.
void frmCorvistan::Combo1_Change() {
  ProcedureScope scope("Combo1_Change");
  TakeSeason();
}

void frmCorvistan::Combo1_LostFocus() {
  ProcedureScope scope("Combo1_LostFocus");
  TakeSeason();
}

void frmCorvistan::TakeSeason() {
  SetText1Value(8, S8(Combo1->currentText()));
  Combo1->setVisible(false);
}

bool frmCorvistan::eventFilter(QObject* watched, QEvent* event) {
  // The list's own drop-down takes the focus while it is open: that is not leaving it.
  if (watched == Combo1 && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    Combo1_LostFocus();
  if (event->type() == QEvent::MouseButtonPress) {
    for (int i = 0; i < 5; ++i) {
      if (watched != Option2[static_cast<size_t>(i)]) continue;
      // The press is the command: the button does not change by itself.
      QTimer::singleShot(0, this, [this, i] { Option2_MouseDown(i); });
      return true;
    }
  } else if (event->type() == QEvent::FocusIn) {
    for (int i = 0; i < 12; ++i)
      if (watched == Text1[static_cast<size_t>(i)]) Text1_GotFocus(i);
  }
  return QWidget::eventFilter(watched, event);
}

void frmCorvistan::closeEvent(QCloseEvent* event) {
  if (!Form_Unload()) {
    event->ignore();
    return;
  }
  event->accept();
}

// ---- the available-stock search --------------------------------------------------------

// A press on a row chooses that stock for the swaps and shows its picture. The row's own
// entry is taken (rows with the same name are often reskins of one engine), else the
// first entry of that name; a row with none leaves the stock chosen before.
void frmCorvistan::List3_MouseDown() {
  ProcedureScope scope("List3_MouseDown");
  const QListWidgetItem* pressed = List3->currentItem();
  if (List3->count() == 0 || !pressed) return;
  const std::string name = S8(pressed->text());
  const long row = List3->row(pressed);
  long entry = -1;
  if (row < S.AvailableStockCount && cp1252::EqualsNoCase(AvailableStockNames(row), name)) entry = row;
  for (long k = 0; entry < 0 && k < S.AvailableStockCount; ++k)
    if (cp1252::EqualsNoCase(AvailableStockNames(k), name)) entry = k;
  if (entry >= 0) {
    S.ChosenStockFile = AvailableStockFiles(entry);
    Label5->setText(Q(paths::DisplayText(S.ChosenStockFile)));
    // Provider and product: the two folders after the simulator's Assets folder.
    if (const std::optional<scenarios::StockEntry> cut = scenarios::StockEntryOf(S.ChosenStockFile, SimulatorPath, name)) {
      S.StockProvider = cut->provider;
      S.StockProduct = cut->product;
      StockProductFolder = (paths::InternalPath(SimulatorPath) / "Assets" / cut->provider / cut->product).Text();
    }
  }
  const std::string folder = S.ChosenStockFile.empty() ? std::string() : paths::FolderOf(S.ChosenStockFile);
  ui::BusyScope busy;
  pictures::PreviewStock(SuperPicCtl1, name, folder);
}

void frmCorvistan::SuperPicCtl1_DblClick() {
  SuperPicCtl1->ShowPictureFile(pictures::BitmapPath());
}

void frmCorvistan::Drive2_Change() {
  // A drive that cannot be read lists no folders; nothing fails.
  RunQuietly([&] { Dir2->SetPath(Drive2->Drive() + "\\"); });
}

void frmCorvistan::Dir2_Change() {
  RunQuietly([&] { File2->SetPath(Dir2->Path()); });
}

void frmCorvistan::Command6_Click() {
  ProcedureScope scope("Command6_Click");
  UseIndexPick = false;
  if (!StockPinned) {
    AvailableStockNames.ReDim(0, 500);
    AvailableStockBlueprintIDs.ReDim(0, 500);
    AvailableStockFiles.ReDim(0, 500);
    S.AvailableStockCount = 0;
    List3->clear();
  }
  for (QRadioButton* option : Option1)
    if (option->isChecked()) {
      S.StockTypeFilter = cp1252::FromQString(option->text());
      break;
    }
  const std::string folder = Dir2->Path();
  WideStockSearch = vb::InStr(1, folder, "RailVehicles", vb::Compare::Text) == 0;
  // The search folder's provider and product, for the swaps.
  const long a = vb::InStr(1, folder, "Assets", vb::Compare::Text);
  const long b = a == 0 ? 0 : vb::InStr(a + 7, folder, "\\");
  if (a > 0 && b == 0) {
    S.StockProvider = vb::Mid(folder, a + 7);
  } else if (b > 0) {
    S.StockProvider = vb::Mid(folder, a + 7, b - a - 7);
    long c = vb::InStr(b + 1, folder, "\\");
    if (c == 0) c = static_cast<long>(folder.size()) + 1;
    S.StockProduct = vb::Mid(folder, b + 1, c - b - 1);
    StockProductFolder = (paths::InternalPath(SimulatorPath) / "Assets" / S.StockProvider / S.StockProduct).Text();
  }
  if (Check1->isChecked()) StockListBuilt = true;
  if (S.StockTypeFilter.empty()) return;  // no type chosen in this run: nothing to list
  const scenarios::StockReader reader{converter::CurrentKind(),
                                      paths::Join(workfolder::Path(kScenarioEditorWorkFolder), "temp.xml"),
                                      SimulatorPath, LanguageName};
  const scenarios::StockSearch search{S.StockTypeFilter, WideStockSearch};
  RunStep(kModule, [&] {
    workfolder::Ensure(kScenarioEditorWorkFolder);
    ui::BusyScope busy;
    work::RunJob<scenarios::StockEntry>(
        busy,
        [&](work::Channel<scenarios::StockEntry>& channel) {
          scenarios::SearchStock(reader, search, folder, [&] { return channel.Stopped(); },
                                 [&](scenarios::StockEntry entry) { channel.Report(std::move(entry)); });
          return 0;
        },
        [&](std::vector<scenarios::StockEntry>& entries) {
          for (scenarios::StockEntry& entry : entries) {
            const long n = S.AvailableStockCount;
            if (n > AvailableStockNames.UBound()) {
              AvailableStockNames.ReDimPreserve(AvailableStockNames.UBound() + 100);
              AvailableStockBlueprintIDs.ReDimPreserve(AvailableStockBlueprintIDs.UBound() + 100);
              AvailableStockFiles.ReDimPreserve(AvailableStockFiles.UBound() + 100);
            }
            AvailableStockNames(n) = entry.name;
            AvailableStockBlueprintIDs(n) = entry.blueprintId;
            AvailableStockFiles(n) = entry.file;
            S.AvailableStockCount = n + 1;
            List3->addItem(Q(entry.name));
          }
        });
  });
  SetTextColour(List3, scenarios::kBlack);
}

// ---- pinned stock and the index pick -------------------------------------------------------

// Keeps only the selected rows, in list order, and protects them from the next search,
// which appends to them. With none selected the whole list is emptied.
void frmCorvistan::Command24_Click() {
  const ProcedureScope procedure("Command24_Click");
  StockPinned = true;
  long k = 0;
  RunStep(kModule, [&] {
    for (long i = 0; i < List3->count(); ++i) {
      if (!List3->item(static_cast<int>(i))->isSelected() || i >= S.AvailableStockCount) continue;
      AvailableStockNames(k) = AvailableStockNames(i);
      AvailableStockFiles(k) = AvailableStockFiles(i);
      AvailableStockBlueprintIDs(k) = AvailableStockBlueprintIDs(i);
      ++k;
    }
  });
  if (k == 0) {
    ui::MsgBox("You have not selected any rolling-stock?", ui::vbExclamation);
    Command25_Click();
    return;
  }
  RunStep(kModule, [&] {
    for (int i = List3->count() - 1; i >= 0; --i)
      if (!List3->item(i)->isSelected()) delete List3->takeItem(i);
    AvailableStockNames.ReDimPreserve(k + 99);
    AvailableStockFiles.ReDimPreserve(k + 99);
    AvailableStockBlueprintIDs.ReDimPreserve(k + 99);
    S.AvailableStockCount = k;
    SetTextColour(List3, scenarios::kRed);
    List3->clearSelection();
  });
}

void frmCorvistan::Command25_Click() {
  const ProcedureScope procedure("Command25_Click");
  StockPinned = false;
  List3->clear();
  SetTextColour(List3, scenarios::kBlack);
}

void frmCorvistan::Command26_Click() {
  const ProcedureScope procedure("Command26_Click");
  List3->selectAll();
}

void frmCorvistan::Command8_Click() {
  const ProcedureScope procedure("Command8_Click");
  UseIndexPick = true;
  ui::ShowModeless<frmIndex>();
}

// ---- swapping rolling stock --------------------------------------------------------------

// The vehicle selected in the vehicle list: its consist, its slot in the consist's table
// (the list leaves out vehicles without a name), and its block in the scenario, whose
// stored name the bulk swaps match (earlier swaps included).
std::optional<frmCorvistan::ChosenVehicle> frmCorvistan::ChosenVehicleToSwap() {
  ChosenVehicle v;
  v.consist = ConsistChosenOrSay();
  if (v.consist < 0) return std::nullopt;
  v.slot = SlotOfLine(v.consist, VSG2->ListIndex());
  if (v.slot >= 0) v.block = scenarios::FindVehicleBlock(S.scenario.xml, v.consist, v.slot);
  if (!v.block.Found()) {
    ui::MsgBox("You have not selected an item to swap?\r\nNothing has been swapped.", ui::vbExclamation);
    return std::nullopt;
  }
  v.name = scenarios::VehicleName(std::string_view(S.scenario.xml).substr(v.block.start, v.block.end - v.block.start));
  return v;
}

// The stock chosen: the row picked in the stock index while the index pick is on, else
// the selected row of the available stock, its own entry (of two rows with one name,
// the one chosen). Each value comes from that row, never from an earlier press.
std::optional<scenarios::SwapStock> frmCorvistan::ChosenStock() {
  const char* const kNoStock = "You have not selected any rolling-stock from the Available Stock list?";
  scenarios::SwapStock stock;
  if (UseIndexPick) {
    if (IndexField3.empty()) {
      ui::MsgBox(kNoStock, ui::vbExclamation);
      return std::nullopt;
    }
    S.StockTypeFilter = IndexField5;
    stock = {IndexProvider, IndexProduct, IndexField3, scenarios::AsXmlBlueprintId(IndexBlueprintPath), IndexField5,
             (paths::InternalPath(SimulatorPath) / "Assets" / IndexProvider / IndexProduct /
              scenarios::AsBinFile(IndexBlueprintPath))
                 .Text()};
    return stock;
  }
  int row = -1;
  if (const QListWidgetItem* current = List3->currentItem(); current && current->isSelected()) row = List3->row(current);
  for (int i = 0; row < 0 && i < List3->count(); ++i)
    if (List3->item(i)->isSelected()) row = i;
  const std::string name = row < 0 ? std::string() : S8(List3->item(row)->text());
  if (name.empty()) {
    ui::MsgBox(kNoStock, ui::vbExclamation);
    return std::nullopt;
  }
  long entry = -1;
  if (row < S.AvailableStockCount && cp1252::EqualsNoCase(AvailableStockNames(row), name)) entry = row;
  for (long k = 0; entry < 0 && k < S.AvailableStockCount; ++k)
    if (cp1252::EqualsNoCase(AvailableStockNames(k), name)) entry = k;
  if (entry < 0) {
    ui::MsgBox("You do not appear to have selected a rolling-stock item from the Available Stock list?",
               ui::vbExclamation);
    return std::nullopt;
  }
  stock.name = AvailableStockNames(entry);
  stock.file = AvailableStockFiles(entry);
  stock.blueprintId = scenarios::AsXmlBlueprintId(AvailableStockBlueprintIDs(entry));
  stock.type = S.StockTypeFilter;
  if (const std::optional<scenarios::StockEntry> cut = scenarios::StockEntryOf(stock.file, SimulatorPath, stock.name)) {
    stock.provider = cut->provider;
    stock.product = cut->product;
  } else {
    stock.provider = S.StockProvider;
    stock.product = S.StockProduct;
  }
  return stock;
}

// The new stock's blueprint, converted once for the whole command; a blueprint that
// cannot be read or gives no mass is refused before any vehicle changes.
std::optional<scenarios::SwapBlueprint> frmCorvistan::ReadChosenBlueprint(const scenarios::SwapStock& stock) {
  const scenarios::StockReader reader{converter::CurrentKind(),
                                      paths::Join(workfolder::Ensure(kScenarioEditorWorkFolder), "temp.xml"),
                                      SimulatorPath, LanguageName};
  scenarios::SwapBlueprint blueprint;
  {
    ui::BusyScope busy;
    blueprint = work::Run(busy, [&](const work::StopFlag&) { return scenarios::ReadSwapBlueprint(stock, reader); });
  }
  if (!blueprint.problem.empty()) {
    ui::MsgBox(blueprint.problem, ui::vbExclamation);
    return std::nullopt;
  }
  return blueprint;
}

// Every swap starts from the keep-numbers box as it stands.
void frmCorvistan::CopyKeepNumbers() {
  const Qt::CheckState state = Check2->checkState();
  S.KeepNumbers = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

void frmCorvistan::Command10_Click() { SwapInScenario(SwapScope::Vehicle); }
void frmCorvistan::Command7_Click() { SwapInScenario(SwapScope::Consist); }
void frmCorvistan::Command22_Click() { SwapInScenario(SwapScope::Scenario); }

// One vehicle, every vehicle of its name in its consist, or in the whole scenario, in
// memory; the save writes it.
void frmCorvistan::SwapInScenario(SwapScope scope) {
  const ProcedureScope procedure(scope == SwapScope::Vehicle    ? "Command10_Click"
                                 : scope == SwapScope::Consist ? "Command7_Click"
                                                               : "Command22_Click");
  if (ui::BusyScope::Active()) return;
  CopyKeepNumbers();
  const std::optional<ChosenVehicle> vehicle = ChosenVehicleToSwap();
  if (!vehicle) return;
  const std::optional<scenarios::SwapStock> stock = ChosenStock();
  if (!stock) return;
  const std::optional<scenarios::SwapBlueprint> blueprint = ReadChosenBlueprint(*stock);
  if (!blueprint) return;
  scenarios::VehicleBlock range = vehicle->block;
  if (scope == SwapScope::Consist) range = scenarios::FindConsistBlock(S.scenario.xml, vehicle->consist);
  if (scope == SwapScope::Scenario) range = {0, S.scenario.xml.size()};
  const std::string refused = scenarios::ClassRefusal(
      std::string_view(S.scenario.xml).substr(range.start, range.end - range.start), stock->type);
  if (!refused.empty()) {
    ui::MsgBox(refused, ui::vbExclamation);
    return;
  }
  const long n = S.SwappedProductCount;
  if (n >= static_cast<long>(S.SwappedProducts.size())) S.SwappedProducts.resize(static_cast<size_t>(n) + 20);
  S.SwappedProducts[static_cast<size_t>(n)] = stock->provider + "|" + stock->product;
  S.SwappedProductCount = n + 1;
  const scenarios::SwapRules rules{.plainIntoReskinReference = scope == SwapScope::Consist,
                                   .keepNumbers = S.KeepNumbers == 1};
  RunStep(kModule, [&] {
    // The worker changes the scenario's text while the window waits: lent, not copied.
    ScenarioDocument::Loan lent = S.scenario.LendXml();
    ui::BusyScope busy;
    work::Run(busy, [&](const work::StopFlag&) {
      std::vector<scenarios::NumberPair> pairs;
      if (scope == SwapScope::Vehicle) {
        std::string block = lent.text.substr(range.start, range.end - range.start);
        scenarios::SwapVehicleBlock(block, *blueprint, rules, RandomFraction, pairs);
        lent.text.replace(range.start, range.end - range.start, block);
      } else {
        scenarios::SwapMatching(lent.text, range.start, range.end, vehicle->name, *blueprint, rules, RandomFraction,
                                pairs);
      }
      if (!rules.keepNumbers) scenarios::RenumberReferences(lent.text, pairs);
      return 0;
    });
  });
  // The tables and the list show the vehicles as the text now holds them: their names,
  // numbers and blueprints, for the lines swapped and for a later click on any consist.
  const int current = VSG2->ListIndex();
  RereadConsists();
  RefillVehicles();
  if (current >= 1 && current <= VSG2->ListCount()) VSG2->SetSelected(current, true);
  VSG2->SetPaint(true);
  S.ScenarioChanged = true;
  if (S.SuppressSaveMessages) return;
  ui::MsgBox(scope == SwapScope::Scenario
                 ? "All Consists' Rolling-Stock information will be updated once you save changes."
                 : "Your Consist's Rolling-Stock information will be updated once you save changes.",
             ui::vbInformation);
}

// Every vehicle of the selected vehicle's name in every scenario the scenario list shows,
// written to the scenarios' own files; the editor then closes without saving its own.
void frmCorvistan::Command20_Click() {
  const ProcedureScope procedure("Command20_Click");
  if (ui::BusyScope::Active()) return;
  CopyKeepNumbers();
  const std::optional<ChosenVehicle> vehicle = ChosenVehicleToSwap();
  if (!vehicle) return;
  const std::optional<scenarios::SwapStock> stock = ChosenStock();
  if (!stock) return;
  const std::optional<scenarios::SwapBlueprint> blueprint = ReadChosenBlueprint(*stock);
  if (!blueprint) return;
  // The walk ends with the editor closed: unsaved edits are asked about first.
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return;
    asked_ = true;
  }
  scenarios::RouteSwap swap;
  swap.routeFolder = S.scenario.routeFolder;
  if (const frmShowRoutes* routes = ui::OpenWindow<frmShowRoutes>()) {
    for (long r = routes->List3->FixedRows(); r < routes->List3->Rows(); ++r)
      swap.scenarioFolders.push_back(routes->List3->TextMatrix(r, 1));
  }
  swap.oldName = vehicle->name;
  swap.stock = *blueprint;
  swap.rules = {.plainIntoReskinReference = false, .keepNumbers = S.KeepNumbers == 1};
  swap.preloadEntry = stock->provider + "|" + stock->product;
  const std::string entryFile = paths::ProgramFile("Templates\\ProvHeader.txt");
  if (FileExists(entryFile)) ReadTextFile(entryFile, swap.preloadTemplate);
  swap.kind = converter::CurrentKind();
  swap.workXml = paths::Join(workfolder::Ensure(kScenarioEditorWorkFolder), "temp2.xml");
  scenarios::RouteSwapOutcome outcome;
  RunStep(kModule, [&] {
    ui::BusyScope busy({.allowed = {cmdAbort}});
    const QMetaObject::Connection abort =
        connect(cmdAbort, &QPushButton::clicked, this, [&busy] { busy.RequestAbort(); });
    lblSwapWalk->setVisible(true);
    cmdAbort->setVisible(true);
    struct Hide {
      frmCorvistan* w;
      QMetaObject::Connection c;
      ~Hide() {
        QObject::disconnect(c);
        w->lblSwapWalk->setVisible(false);
        w->cmdAbort->setVisible(false);
      }
    } hide{this, abort};
    outcome = work::RunJob<std::string>(
        busy,
        [&](work::Channel<std::string>& channel) {
          return scenarios::SwapThroughRoute(
              swap, [&] { return channel.Stopped(); }, [&](const std::string& folder) { channel.Report(folder); },
              [&](const std::string& question) {
                return channel.Ask([question] { return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation); },
                                   ui::vbNo) == ui::vbYes;
              },
              RandomFraction, [] { return NewRandomIdentifier(RandomIdForm::EightDigitsSpaced); });
        },
        [&](std::vector<std::string>& folders) {
          if (!folders.empty()) lblSwapWalk->setText(Q("Swapping in " + paths::DisplayText(folders.back())));
        });
  });
  unsetCursor();
  if (!outcome.failed.Empty()) {
    ui::MsgBox(outcome.failed.Text("These scenarios were left as they were (" + std::to_string(outcome.rewritten) +
                                   " were changed):"),
               ui::vbExclamation);
  } else if (outcome.stopped) {
    ui::MsgBox("The swap was stopped: " + std::to_string(outcome.rewritten) +
                   " scenario(s) had been changed and saved.",
               ui::vbInformation);
  } else {
    ui::MsgBox("All changed Scenario.bin & ScenarioProperties.xml files have been saved. ", ui::vbInformation);
  }
  S.ScenarioSaved = true;
  CloseDiscarding();
}

// ---- vehicle and consist edits -----------------------------------------------------------

long frmCorvistan::SlotOfLine(long consist, long line) const {
  if (consist < 0 || consist >= static_cast<long>(S.tables.consists.size()) || line < 1) return -1;
  const std::vector<scenarios::VehicleEntry>& vehicles = S.tables.consists[static_cast<size_t>(consist)].vehicles;
  long seen = 0;
  for (long j = 0; j < std::min<long>(scenarios::kListedSlots, static_cast<long>(vehicles.size())); ++j) {
    if (vehicles[static_cast<size_t>(j)].name.empty()) continue;
    if (++seen == line) return j;
  }
  return -1;
}

void frmCorvistan::ShowItemCount() { Label14->setText(QString::number(VSG2->ListCount())); }

void frmCorvistan::SavedLater() {
  if (!S.SuppressSaveMessages)
    ui::MsgBox("Your Scenario information will be updated once you save changes.", ui::vbInformation);
}

// Reverses every selected vehicle of the list ("0" forward, "1" reversed); the tip shows
// the last one's orientation.
void frmCorvistan::Command21_Click() {
  const ProcedureScope procedure("Command21_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  {
    ui::BusyScope busy;
    for (int n = 1; n <= VSG2->ListCount(); ++n) {
      if (!VSG2->IsSelected(n)) continue;
      const long slot = SlotOfLine(c, n);
      const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
      S.ScenarioChanged = true;
      if (!block.Found()) continue;
      const std::string now = scenarios::FlipVehicle(S.scenario.xml, block);
      if (now.empty()) continue;
      S.tables.consists[static_cast<size_t>(c)].vehicles[static_cast<size_t>(slot)].flipped = now;
      ui::LoadWindow<dlgTips>()->Label4->setText(now == "1" ? "Orientation = Reversed" : "Orientation = Forward");
    }
  }
  SavedLater();
}

// Removes the current vehicle; its line goes and the table follows, so every line still
// stands for its vehicle.
void frmCorvistan::Command9_Click() {
  const ProcedureScope procedure("Command9_Click");
  const int n = VSG2->ListIndex();
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const long slot = SlotOfLine(c, n);
  const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
  if (n < 1 || !block.Found()) {
    ui::MsgBox("You have not selected an item to delete?", ui::vbExclamation);
    return;
  }
  scenarios::DeleteVehicle(S.scenario.xml, block);
  std::vector<scenarios::VehicleEntry>& vehicles = S.tables.consists[static_cast<size_t>(c)].vehicles;
  vehicles.erase(vehicles.begin() + slot);
  VSG2->RemoveItem(n);
  ShowItemCount();
  S.ScenarioChanged = true;
  SavedLater();
}

// A copy of the current vehicle directly behind it, numbered 3 above it; its line and
// its table entry follow the vehicle copied.
void frmCorvistan::Command11_Click() {
  const ProcedureScope procedure("Command11_Click");
  const int k = VSG2->ListIndex();
  const std::string text = VSG2->ItemText();
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const long slot = SlotOfLine(c, k);
  const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
  if (k < 1 || !block.Found()) {
    ui::MsgBox("You have not selected an item to duplicate?", ui::vbExclamation);
    return;
  }
  const std::optional<std::string> number = scenarios::DuplicateVehicle(S.scenario.xml, block);
  std::vector<scenarios::VehicleEntry>& vehicles = S.tables.consists[static_cast<size_t>(c)].vehicles;
  scenarios::VehicleEntry copy = vehicles[static_cast<size_t>(slot)];
  if (number) copy.number = *number;
  vehicles.insert(vehicles.begin() + slot + 1, copy);
  // The lines behind the copied one move down by one; the copy's line follows it.
  VSG2->AddItem("  ", {.BCOLOR = 0xFFFFFF});
  for (int j = VSG2->ListCount() - 1; j >= k + 1; --j) {
    VSG2->SetSelected(j, true);
    VSG2->SetItemText(j + 1, VSG2->ItemText());
  }
  VSG2->SetItemText(k + 1, text);
  VSG2->SetSelected(k, true);
  VSG2->SetPaint(true);
  S.ScenarioChanged = true;
  ShowItemCount();
  SavedLater();
}

// A new name for the consist's service in every language, and for the same whole values
// of the properties; the consist's row shows it.
void frmCorvistan::Command23_Click() {
  const ProcedureScope procedure("Command23_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (!consist.Found() || !scenarios::FindElement(S.scenario.xml, "ServiceName", consist.start, consist.end).Found()) {
    ui::MsgBox("A loose consist has no service name to rename.", ui::vbExclamation);
    return;
  }
  scenarios::ConsistEntry& entry = S.tables.consists[static_cast<size_t>(c)];
  const std::string answer = vb::Trim(ui::InputBox("Type New Name for consist " + entry.displayName, "Rename Consist"));
  if (answer.empty()) return;
  const std::string name = scenarios::EncodedForScenario(answer);
  scenarios::RenameService(S.scenario.xml, consist, name);
  scenarios::ReplaceWholeValues(S.scenario.properties, entry.storedName, name);
  entry.storedName = name;
  entry.displayName = answer;
  List1->SetTextMatrix(c, 0, answer);
  if (c == S.tables.drivenConsist) Text2->setText(Q(answer));
  S.ScenarioChanged = true;
  SavedLater();
}

// The distance from the driven consist at which the selected AI consist starts; the
// scenario stores its square.
void frmCorvistan::Command27_Click() {
  if (ui::MsgBox("This option will alter the trigger distance of a selected AI consist to\r\n"
                 "start when the Driven consist is within that distance. Continue?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  for (int i = VSG2->ListCount(); i >= 1; --i) VSG2->RemoveItem(i);
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) return;
  const scenarios::ConsistEntry& entry = S.tables.consists[static_cast<size_t>(c)];
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (!consist.Found()) return;
  if (entry.playerDriver == "1") {
    ui::MsgBox("You have selected the Driven Consist, you must\r\nselect an AI consist.", ui::vbCritical);
    return;
  }
  if (!scenarios::FindElement(S.scenario.xml, "ServiceName", consist.start, consist.end).Found()) {
    ui::MsgBox("You have selected a Loose Consist, you must\r\nselect an AI consist.", ui::vbCritical);
    return;
  }
  const std::optional<scenarios::TriggerDistance> trigger = scenarios::FindTriggerDistance(S.scenario.xml, consist);
  if (!trigger) {
    ui::MsgBox("There is no option to change the 'Start Trigger Distance'\r\n"
               "in this consist, it must have been written on an earlier\r\n"
               "version of Train Simulator.",
               ui::vbExclamation);
    return;
  }
  if (ui::MsgBox("The Start Trigger Distance for this Consist is\r\ncurrently " +
                     scenarios::GeneralNumber(trigger->metres) + "  metres.Use new distance?\r\n",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  scenarios::WriteTriggerDistance(S.scenario.xml, *trigger, vb::Val(S8(Text4->text())));
  S.ScenarioChanged = true;
  if (!S.SuppressSaveMessages)
    ui::MsgBox("Your Scenario information will be updated once you save changes.", ui::vbInformation);
  ReportText.clear();
}

void frmCorvistan::AskStartSpeed(const scenarios::Element& speed, const std::string& prompt) {
  const long mph = scenarios::SpeedInMph(scenarios::ValueOf(S.scenario.xml, speed));
  const std::string answer = ui::InputBox("Current speed " + std::to_string(mph) + prompt);
  if (vb::Trim(answer).empty()) return;
  // A speed is a number of miles an hour, none below 0: anything else changes nothing and says so.
  const typednumber::Reading typed =
      typednumber::Read(answer, "start speed (mph)", 0, typednumber::kSinglePrecisionMax);
  if (!typed.Usable()) {
    ui::MsgBox(typed.refusal + "\r\nThe start speed was not changed.", ui::vbExclamation);
    return;
  }
  S.scenario.xml.replace(speed.valueStart, speed.valueEnd - speed.valueStart, scenarios::SpeedToStore(answer));
  S.ScenarioChanged = true;
  SavedLater();
  ReportText.clear();
}

// The start speed of the consist whose PlayerDriver is 1, kept after its first vehicle's
// mass.
void frmCorvistan::Command13_Click() {
  const ProcedureScope procedure("Command13_Click");
  if (ui::MsgBox("This option will alter the start speed of the Driven consist \r\nand may help in some instances. Continue?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  VSG2->Clear();
  VSG2->SetPaint(true);
  const long c = S.tables.drivenConsist;
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) {
    ui::MsgBox("This scenario has no driven consist.", ui::vbExclamation);
    return;
  }
  for (long r = 0; r < List1->Rows(); ++r) List1->SetIsSelected(r, r == c);
  List1->SetRow(c);
  const scenarios::Element speed = scenarios::FindDrivenSpeed(S.scenario.xml, c);
  if (!speed.Found()) {
    ui::MsgBox("The driven consist has no start speed to change.", ui::vbExclamation);
    return;
  }
  AskStartSpeed(speed, " mph Replace with");
}

// The start speed of the selected consist, kept after its start time.
void frmCorvistan::Command16_Click() {
  const ProcedureScope procedure("Command16_Click");
  if (ui::MsgBox("This option will alter the start speed of a selected AI consist (not\r\n"
                 "the Driven consist) and may help in some instances. Continue?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  VSG2->Clear();
  VSG2->SetPaint(true);
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) return;
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  const scenarios::Element speed = scenarios::FindStartSpeed(S.scenario.xml, consist);
  if (!consist.Found() || !speed.Found()) {
    ui::MsgBox("This consist has no start speed to change.", ui::vbExclamation);
    return;
  }
  AskStartSpeed(speed, "mph Replace with");
}

namespace {
const char* const kInvalidTemplates = "This Consist Template file appears to be invalid.";
}  // namespace

// Adds the selected consist to the simulator's saved consists under a name the user
// types; the scenario itself is not saved by it, so its changes still ask on closing.
void frmCorvistan::cmdConsist_Click() {
  const ProcedureScope procedure("cmdConsist_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const std::string typed =
      vb::Trim(ui::InputBox("Type Name for consist " + List1->TextMatrix(c, 0), "Rename Consist"));
  if (typed.empty()) return;
  std::string text, refusal;
  serz::Kept kept;  // what the conversion of the saved-consist file kept of it
  int icon = ui::vbCritical;
  {
    ui::BusyScope busy;
    refusal = [&]() -> std::string {
      savedconsists::Templates templates;
      if (std::string problem = savedconsists::LoadTemplates(templates); !problem.empty()) {
        icon = ui::vbExclamation;
        return problem;
      }
      std::vector<savedconsists::Vehicle> vehicles;
      for (const scenarios::VehicleEntry& v : S.tables.consists[static_cast<size_t>(c)].vehicles) {
        if (v.name.empty() || static_cast<long>(vehicles.size()) >= scenarios::kListedSlots) break;
        vehicles.push_back({v.provider, v.product, v.blueprintId, v.flipped});
      }
      const std::string file = paths::Join(SimulatorPath, savedconsists::kFileName);
      CurrentFile = file;
      // A file that is there but gives no text is refused, never started anew.
      std::string existing;
      if (FileExists(file)) {
        const std::string workXml = paths::Join(workfolder::Ensure(savedconsists::kWorkFolder), "Existing.xml");
        const converter::Result read = converter::ToXmlText(converter::CurrentKind(), file, workXml, existing);
        if (!read) return kInvalidTemplates + std::string("\r\n\r\n") + read.Details();
        if (existing.empty()) return kInvalidTemplates;
        kept = read.kept;
      }
      if (!savedconsists::Append(existing, savedconsists::EncodeName(typed), vehicles, templates, text))
        return kInvalidTemplates;
      return {};
    }();
  }
  if (!refusal.empty()) {
    ui::MsgBox(refusal, icon);
    return;
  }
  savedconsists::Save(CurrentFile, text, kept);
}

namespace {
const char* const kLooseFilter = "txt Files (*.txt)|*.txt";
std::string SavedFilesFolder() { return paths::ProgramFile("SavedFiles"); }
}  // namespace

// Writes the selected loose consist's block, as the scenario holds it, to a text file
// in SavedFiles beside the program.
void frmCorvistan::Command28_Click() {
  const ProcedureScope procedure("Command28_Click");
  std::string folder = SavedFilesFolder();
  if (!FolderExists(folder)) RunQuietly([] { MakeFolderPath(SavedFilesFolder()); });
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (!consist.Found() || scenarios::FindElement(S.scenario.xml, "ServiceName", consist.start, consist.end).Found()) {
    ui::MsgBox("You do not appear to have selected a Loose Consist?", ui::vbExclamation);
    return;
  }
  const std::string block = S.scenario.xml.substr(consist.start, consist.end - consist.start);
  const std::string file = ui::SaveFileDialog("Save Loose Consist", kLooseFilter, SavedFilesFolder());
  if (file.empty() || !WriteTextFile(file, block)) return;
  if (!S.SuppressSaveMessages) ui::MsgBox("Your Loose Consist has been saved. .", ui::vbInformation);
}

// Puts a saved loose consist behind the scenario's first consist; its row and its table
// entry come in behind the first consist's, so every row still stands for its consist.
void frmCorvistan::Command29_Click() {
  const ProcedureScope procedure("Command29_Click");
  if (ui::MsgBox("Note: A saved Loose Consist can only be inserted into\r\n"
                 "the same location as it was originally standing...\r\nDo you wish to do this?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  std::string folder = SavedFilesFolder();
  if (!FolderExists(folder)) {
    ui::MsgBox("You have no Saved Files to insert?", ui::vbCritical);
    return;
  }
  const std::string file = ui::OpenFileDialog("Get Loose Consist", kLooseFilter, SavedFilesFolder());
  if (file.empty()) return;
  std::string block;
  RunQuietly([&] { ReadTextFile(file, block); });
  if (!scenarios::IsOneConsistBlock(block)) {
    ui::MsgBox("This file does not hold one saved consist.\r\nNothing has been inserted.", ui::vbExclamation);
    return;
  }
  if (!scenarios::InsertAfterFirstConsist(S.scenario.xml, block)) {
    ui::MsgBox("This scenario has no consist to put it behind.\r\nNothing has been inserted.", ui::vbExclamation);
    return;
  }
  S.ScenarioChanged = true;
  const scenarios::VehicleBlock added = scenarios::FindConsistBlock(S.scenario.xml, 1);
  scenarios::ScenarioTables one =
      scenarios::ParseConsists(S.scenario.xml.substr(added.start, added.end - added.start), LanguageName);
  for (const RuntimeError& failure : one.failures) {
    const ProcedureScope detail("GetDetail");
    scenarios::ReportToEditor(failure);
  }
  if (!one.consists.empty()) {
    S.tables.consists.insert(S.tables.consists.begin() + 1, one.consists.front());
    if (S.tables.drivenConsist >= 1) ++S.tables.drivenConsist;
    if (one.drivenConsist == 0 && S.tables.drivenConsist < 1) S.tables.drivenConsist = 1;
    List1->AddItem(one.consists.front().displayName, 1);
    List1->SetCellForeColor(1, 0, one.consists.front().colour);
    ++S.ConsistCount;
  }
  ui::MsgBox("Your Loose Consist has been inserted, now save the scenario.", ui::vbInformation);
}

// The tip's number for the first selected vehicle, then numbers of the same beginning
// with three new digits for the others.
void frmCorvistan::Command14_Click() {
  const ProcedureScope procedure("Command14_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  std::string number = S8(ui::LoadWindow<dlgTips>()->Text2->text());
  for (int k = 1; k <= VSG2->ListCount(); ++k) {
    if (!VSG2->IsSelected(k) || vb::Trim(number).empty()) continue;
    const long slot = SlotOfLine(c, k);
    const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
    if (!block.Found() || !scenarios::SetVehicleNumber(S.scenario.xml, block, number)) continue;
    S.tables.consists[static_cast<size_t>(c)].vehicles[static_cast<size_t>(slot)].number = vb::Trim(number);
    S.ScenarioChanged = true;
    number = scenarios::NextVehicleNumber(number, RandomFraction());
  }
  ui::MsgBox("Your Scenario information will be updated once you save changes.", ui::vbInformation);
}

void frmCorvistan::Command15_Click(int index) {
  const ProcedureScope procedure("Command15_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const std::string value = index == 0 ? "eTrue" : "eFalse";
  for (int k = 1; k <= VSG2->ListCount(); ++k) {
    if (!VSG2->IsSelected(k)) continue;
    const long slot = SlotOfLine(c, k);
    const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
    if (!block.Found()) continue;
    if (!scenarios::SetPreloaded(S.scenario.xml, block, value)) {
      ui::MsgBox(VSG2->List(k) + " is not a loadable vehicle", ui::vbExclamation);
      return;
    }
    S.tables.consists[static_cast<size_t>(c)].vehicles[static_cast<size_t>(slot)].preloaded = value;
    S.ScenarioChanged = true;
  }
  SavedLater();
}

void frmCorvistan::Command17_Click() {
  const ProcedureScope procedure("Command17_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const std::string time = S8(ui::LoadWindow<dlgTips>()->Text1->text());
  if (time.size() != 4 || vb::Val(time) > 2400) {
    ui::MsgBox("The time must be in 24hour format, e.g. 0530", ui::vbExclamation);
    return;
  }
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (consist.Found() && scenarios::SetStartTime(S.scenario.xml, consist, scenarios::StartTimeSeconds(time)))
    for (scenarios::VehicleEntry& v : S.tables.consists[static_cast<size_t>(c)].vehicles) v.startTime = time;
  S.ScenarioChanged = true;
  Check1->setChecked(false);
  SavedLater();
}

// Removes the selected consist; its row and its table go too, so every row still stands
// for its consist. One consist may be deleted until the scenario is saved.
void frmCorvistan::Command18_Click() {
  const ProcedureScope procedure("Command18_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  if (S.ConsistDeleted) {
    ui::MsgBox("You have already deleted one consist, no more\r\ncan be deleted until you save the changes.",
               ui::vbExclamation);
    return;
  }
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (!consist.Found()) return;
  S.scenario.xml.erase(consist.start, consist.end - consist.start);
  S.tables.consists.erase(S.tables.consists.begin() + c);
  if (S.tables.drivenConsist == c) S.tables.drivenConsist = -1;
  else if (S.tables.drivenConsist > c) --S.tables.drivenConsist;
  List1->RemoveItem(c);
  --S.ConsistCount;
  VSG2->Clear();
  VSG2->SetPaint(true);
  S.ScenarioChanged = true;
  S.ConsistDeleted = true;
  SavedLater();
}

// The tip's class: a class name (letter case aside) becomes its number; anything else
// is written as it stands.
void frmCorvistan::Command19_Click() {
  const ProcedureScope procedure("Command19_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  std::string value = S8(ui::LoadWindow<dlgTips>()->Combo1->currentText());
  for (int i = 0; i < 11; ++i)
    if (cp1252::EqualsNoCase(value, scenarios::kServiceClasses[i])) {
      value = std::to_string(i);
      break;
    }
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (consist.Found() && scenarios::SetServiceClass(S.scenario.xml, consist, value))
    S.tables.consists[static_cast<size_t>(c)].serviceClass = vb::Trim(value);
  S.ScenarioChanged = true;
  SavedLater();
}

// ---- saving and closing -------------------------------------------------------------------

void frmCorvistan::Command1_Click() {
  ProcedureScope scope("Command1_Click");
  S.ConsistDeleted = false;
  // The boxes keep what the user typed: only the text written is encoded.
  scenarios::SaveBoxes boxes;
  for (int i = 0; i < 12; ++i) boxes.fields[static_cast<size_t>(i)] = Text1Value(i);
  boxes.author = S8(Text3[1]->text());
  boxes.startLocation = S8(Text3[2]->text());
  boxes.scenarioClass = S.ScenarioClass;
  const std::string refused = scenarios::CheckStartAndDate(boxes.fields[3], boxes.fields[5], boxes.fields[6]);
  if (!refused.empty()) {
    ui::MsgBox(refused, ui::vbExclamation);
    return;
  }
  const std::string folder = S.scenario.folder;
  bool saved = false;
  {
    ui::BusyScope busy;
    std::string properties;
    std::string missing;
    // Nothing has been written when this step fails: the window stays open with its edits.
    const bool prepared = RunStep(kModule, [&] {
      std::string block;
      const std::string blockFile = paths::ProgramFile("Templates\\StartLocation.txt");
      if (FileExists(blockFile)) ReadTextFile(blockFile, block);
      try {
        properties = scenarios::PropertiesForSave(S.scenario.properties, boxes, block, [] {
          std::string low, high;
          return NewGuidString(low, high);
        });
      } catch (const scenarios::MissingElement& e) {
        // Told once, in plain words, below.
        missing = e.Message(paths::Join(folder, "ScenarioProperties.xml"));
        return;
      }
      if (S.SwappedProductCount > 0) {
        std::string entry;
        const std::string entryFile = paths::ProgramFile("Templates\\ProvHeader.txt");
        if (FileExists(entryFile)) ReadTextFile(entryFile, entry);
        const auto count = std::min<size_t>(static_cast<size_t>(S.SwappedProductCount), S.SwappedProducts.size());
        properties = scenarios::RebuildPreloadList(
            properties, std::vector<std::string>(S.SwappedProducts.begin(), S.SwappedProducts.begin() + count), entry,
            [] { return NewRandomIdentifier(RandomIdForm::EightDigitsSpaced); });
      }
      workfolder::Ensure(kScenarioEditorWorkFolder);
    });
    if (!prepared) return;
    if (!missing.empty()) {
      unsetCursor();
      ui::MsgBox(missing, ui::vbExclamation);
      return;
    }
    // Every start time moves with the scenario's when asked; the scenario in memory
    // stays as it is until the files are in place.
    const long shift =
        scenarios::StartTimeShift(scenarios::StartTimeSeconds(boxes.fields[3]), S.ScenarioStartTime, Check1->isChecked());
    std::string shifted;
    if (shift != 0) {
      const ScenarioDocument::Loan lent = S.scenario.LendXml();
      shifted = work::Run(busy, [&](const work::StopFlag&) {
        std::string xml = lent.text;
        scenarios::ChangeTimes(xml, static_cast<double>(shift));
        return xml;
      });
    }
    const std::vector<EditorFileToSave> files = {
        {.target = paths::Join(folder, "ScenarioProperties.xml"),
         .text = properties,
         .ending = "\r\n",
         .backup = converter::BackupName::ReplaceExtension},
        {.target = paths::Join(folder, "Scenario.bin"),
         .text = shift != 0 ? shifted : S.scenario.xml,
         .ending = "\r\n",
         .converted = true,
         .workName = "Scenario.xml",
         .backup = converter::BackupName::ReplaceExtension,
         .kept = S.scenario.kept}};
    const EditorDocument::Result result = document_.SaveTogether(files, {.busy = &busy, .ask = AskInMessageBox});
    if (!result) {
      unsetCursor();
      ShowFailure(result, kModule);
      return;
    }
    S.scenario.properties = std::move(properties);
    saved = true;
  }
  if (!saved) return;
  Command2->setText("Exit");
  ui::MsgBox("Your Scenario.bin and ScenarioProperties.xml files have been updated.", ui::vbInformation);
  S.ScenarioSaved = true;
  CloseDiscarding();
}

void frmCorvistan::Command2_Click() {
  ProcedureScope scope("Command2_Click");
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return;
  }
  CloseDiscarding();
}

void frmCorvistan::CloseDiscarding() {
  asked_ = true;
  S.scenario.xml.clear();
  S.scenario.kept = {};
  S.scenario.properties.clear();
  S.ConsistCount = 0;
  UseIndexPick = false;
  unsetCursor();
  if (dlgTips* tips = ui::OpenWindow<dlgTips>()) tips->close();
  close();
}

// ---- class, season and weather -----------------------------------------------------------

void frmCorvistan::Option2_MouseDown(int index) {
  ProcedureScope scope("Option2_MouseDown");
  if (index < 0 || index >= 5) return;
  if (ui::MsgBox("If you wish to change a Career,Timetable or Tutorial scenario to\r\n"
                 "Standard or FreeRoam, make a Clone of the Scenario first.\r\n"
                 "You can't change from Career to Standard and back except\r\n"
                 "by renaming ScenarioProperties.bak to ScenarioProperties.xml",
                 ui::vbOKCancel + ui::vbInformation) == ui::vbCancel)
    return;
  S.ScenarioClass = kClassValues[index];
  Option2[static_cast<size_t>(index)]->setChecked(true);
  // The class reaches the disk only with a save, so closing asks about it.
  S.ScenarioChanged = true;
  int32_t position = static_cast<int32_t>(vb::InStr(1, S.scenario.properties, "<ScenarioClass", vb::Compare::Text)) - 10;
  scenarios::PutDetail(S.scenario.properties, position, "ScenarioClass", S.ScenarioClass);
  ShowClassBoxes();
}

// The author and start-location boxes of the class in force; a box shown for the first
// time takes its value from the properties.
void frmCorvistan::ShowClassBoxes() {
  const bool standard = cp1252::EqualsNoCase(S.ScenarioClass, "eStandardScenarioClass");
  const bool freeRoam = cp1252::EqualsNoCase(S.ScenarioClass, "eFreeRoamScenarioClass");
  const scenarios::ScenarioDetails d = scenarios::ReadDetails(S.scenario.properties, LanguageName, SimulatorPath,
                                                              FolderThere, [](const RuntimeError&) {});
  for (int i : {1, 2}) {
    const bool shown = i == 1 ? standard || freeRoam : freeRoam;
    QLineEdit* box = Text3[static_cast<size_t>(i)];
    if (shown && !box->isVisible() && box->text().isEmpty()) {
      std::string value = i == 1 ? d.author : d.startLocation;
      if (i == 1) DecodeXmlTextInPlace(value);
      box->setText(Q(value));
    }
    Label3[static_cast<size_t>(i)]->setVisible(shown);
    box->setVisible(shown);
  }
}

void frmCorvistan::Text1_GotFocus(int index) {
  if (index == 8) Combo1->setVisible(true);
}

void frmCorvistan::Command3_Click() {
  ProcedureScope scope("Command3_Click");
  const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets";
  std::string folder = (assets / Text1Value(9) / Text1Value(10)).Text() + S.WeatherSubFolder;
  if (!FolderThere(folder)) folder = assets.Text();
  const dlgWeather::Result chosen =
      ui::ShowModalFor<dlgWeather>(dlgWeather::Request{folder, weatherPrepared_ ? "*.bin" : "*.*"});
  if (!chosen.accepted) return;
  SetText1Value(9, chosen.provider);
  SetText1Value(10, chosen.product);
  SetText1Value(11, chosen.blueprintId);
}

// ---- the driven consist and the simulator ------------------------------------------------

void frmCorvistan::Command4_Click() {
  ProcedureScope scope("Command4_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  if (VSG2->ListIndex() < 1) {
    Text2->clear();
    ui::MsgBox("You have not selected a locomotive to drive?", ui::vbExclamation);
    return;
  }
  std::string vehicle = VSG2->ItemText();
  DecodeXmlTextInPlace(vehicle);
  bool driven = false;
  {
    ui::BusyScope busy;
    // The driver flags of the whole scenario in one pass.
    ScenarioDocument::Loan lent = S.scenario.LendXml();
    driven = work::Run(busy, [&](const work::StopFlag&) { return scenarios::SetDrivenConsist(lent.text, c); });
  }
  if (!driven) {
    ui::MsgBox("This consist has no driver of its own, so it cannot be driven.\r\nNothing has been changed.",
               ui::vbExclamation);
    return;
  }
  Text2->setText(Q(vehicle));
  for (size_t k = 0; k < S.tables.consists.size(); ++k)
    S.tables.consists[k].playerDriver = static_cast<long>(k) == c ? "1" : "";
  S.tables.drivenConsist = c;
  S.ScenarioChanged = true;
  if (!S.SuppressSaveMessages)
    ui::MsgBox("Your Scenario Driver information will be updated once you save changes.", ui::vbInformation);
}

void frmCorvistan::Command5_Click() {
  ProcedureScope scope("Command5_Click");
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return;
  }
  const process::StartResult started = process::StartSimulator(SimulatorPath);
  if (!started.started) {
    ui::MsgBox("The simulator could not be started.\r\n" + started.problem, ui::vbExclamation);
    return;
  }
  if (frmShowRoutes* routes = ui::OpenWindow<frmShowRoutes>()) routes->close();
  CloseDiscarding();
}
