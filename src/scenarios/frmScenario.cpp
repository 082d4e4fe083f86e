/*
 * Shows one scenario's properties, consists and services in a window that exists at most once.
 * Open creates the window and calls Form_Load, which prepares the track index, reads the scenario
 * texts from the request and only then fills the boxes, the grid and the service list. The grid is
 * registered with the print module for as long as the window lives. A hidden text box is laid over
 * a right-clicked cell to show its whole text, and typing in it writes back to that cell.
 * Switching to a timetable scenario changes the request's XML in memory and tells the scenario
 * editor.
 */
#include "scenarios/frmScenario.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/ErrorModule.h"
#include "foundation/GridListFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "scenarios/ScenarioDetails.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/TrackIndex.h"
#include "scenarios/frmCorvistan.h"

namespace {

constexpr const char* kModule = "frmScenario";
constexpr uint32_t kRed = 0x0000FF;   // colours as 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;

}  // namespace

frmScenario::frmScenario(Request request) : QWidget(nullptr), request_(std::move(request)) {
  setWindowTitle("Scenario Details");
  BuildControls();
  fEZPrint::RegisterGrid(fEZPrint::kScenarioGrid, VSFG1);
}

// Withdraws the grid before Qt deletes it with the window's other children, so the print module
// keeps no pointer to a destroyed grid.
frmScenario::~frmScenario() { fEZPrint::RegisterGrid(fEZPrint::kScenarioGrid, nullptr); }

// A window that is already open is brought forward with the contents it has; the request passed in
// is then not applied. The result can be null when the new window was closed while it was loading.
frmScenario* frmScenario::Open(Request request) {
  if (frmScenario* open = ui::OpenWindow<frmScenario>()) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  // Loading can show message boxes, and events handled meanwhile may close and delete the window.
  // The QPointer then turns null, which a plain pointer would not.
  QPointer<frmScenario> window = ui::ShowModeless<frmScenario>(std::move(request));
  window->Form_Load();
  // The questions asked while loading hand the focus back to the browser: the details
  // come to the front again once they are filled.
  if (window) {
    window->raise();
    window->activateWindow();
  }
  return window.data();
}

// ---- controls -------------------------------------------------------------------------

void frmScenario::BuildControls() {
  auto* top = new QVBoxLayout(this);
  auto* boxes = new QGridLayout;
  // The index is the key under which Label1 and Text1 keep a row's controls, and it has gaps; the
  // place in the layout is counted separately. The date, for example, has index 7 but stands in
  // layout row 5.
  const struct {
    int index;
    const char* caption;
    bool multiLine;
  } rows[] = {{0, "Display Name:", false},       {1, "Description", true},   {2, "Briefing", true},
              {3, "Start Time (24 hour)", false}, {4, "Duration (mins)", false}, {7, "Date (dd/mm/yyyy)", false},
              {8, "Season", false},              {11, "Weather Blueprint", false}};
  int line = 0;
  for (const auto& r : rows) {
    Label1[r.index] = new QLabel(r.caption, this);
    QWidget* box = nullptr;
    if (r.multiLine) {
      auto* edit = new QPlainTextEdit(this);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      edit->setMaximumHeight(ui::TwipsToPixels(900));
      box = edit;
    } else {
      box = new QLineEdit(this);
    }
    Text1[r.index] = box;
    boxes->addWidget(Label1[r.index], line, 0);
    boxes->addWidget(box, line, 1);
    ++line;
  }
  Text1[3]->setToolTip("Change the Start Time of the main Consist.");
  Text1[8]->setToolTip("Select the Season to use.");
  auto* side = new QVBoxLayout;
  Option2[0] = new QRadioButton("Standard Scenario", this);
  Option2[1] = new QRadioButton("Timetable Scenario", this);
  Option2[0]->setChecked(true);
  side->addWidget(Option2[0]);
  side->addWidget(Option2[1]);
  Label2 = new QLabel("Players Consist:-", this);
  Label3 = new QLabel(this);
  Label3->setToolTip("Displays the Consist which currently has the Driver.");
  side->addWidget(Label2);
  side->addWidget(Label3);
  List1 = new QListWidget(this);
  side->addWidget(List1, 1);
  auto* head = new QHBoxLayout;
  head->addLayout(boxes, 3);
  head->addLayout(side, 1);
  top->addLayout(head);

  Label1[5] = new QLabel("Right click on any cell to see its contents in a scrollable window.", this);
  top->addWidget(Label1[5]);
  VSFG1 = new FlexGrid(this);
  VSFG1->SetCols(2);
  VSFG1->SetFixedRows(1);
  VSFG1->SetFixedCols(0);
  VSFG1->SetRows(2);
  VSFG1->SetTextMatrix(0, 0, "Item");
  VSFG1->SetTextMatrix(0, 1, "Properties");
  VSFG1->SetColWidth(0, 2505);
  VSFG1->SetColWidth(1, 13005);
  top->addWidget(VSFG1, 1);
  // The box is a child of the grid, so its position is given in the grid's own coordinates, as
  // PositionControl needs.
  txtScroll = new QPlainTextEdit(VSFG1);
  txtScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtScroll->hide();
  txtScroll->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  Command2 = new QPushButton("Save to Excel", this);
  Command3 = new QPushButton("&Print", this);
  Command1 = new QPushButton("&Exit", this);
  buttons->addStretch(1);
  for (QPushButton* b : {Command2, Command3, Command1}) buttons->addWidget(b);
  top->addLayout(buttons);
  resize(ui::TwipsToPixels(16500), ui::TwipsToPixels(11000));

  ui::ClosesItsWindow(Command1);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  // The clicked signal is sent for the user's clicks and not for setChecked, so Form_Load can mark
  // a timetable scenario without raising the warning. The button is already checked when the
  // handler runs.
  connect(Option2[1], &QRadioButton::clicked, this, [this] { Option2_MouseDown(1); });
  connect(VSFG1, &FlexGrid::MouseDown, this,
          [this](int button, int, int, int) { VSFG1_MouseDown(button, VSFG1->MouseRow(), VSFG1->MouseCol()); });
  // Only a visible box writes back. VSFG1_MouseDown fills it while hidden, and that change of text
  // must not be taken for typing. The text goes to the grid's current cell, the one that was
  // right-clicked.
  connect(txtScroll, &QPlainTextEdit::textChanged, this, [this] {
    if (txtScroll->isVisible()) VSFG1->SetText(cp1252::FromQString(txtScroll->toPlainText()));
  });
  // Scrolling moves the cell away from under the box, so the box is hidden; after a column or row
  // is resized it is fitted to the cell again instead.
  connect(VSFG1, &FlexGrid::AfterScroll, this, [this](long, long) { txtScroll->hide(); });
  connect(VSFG1, &FlexGrid::AfterUserResize, this, [this](long, long) {
    if (txtScroll->isVisible()) PositionControl();
  });
}

// The leading :: calls the shared function; without it the name would mean this method.
void frmScenario::SetCaptions() {
  ::SetCaptions({{this, 253},
                 {Label1[0], 161},
                 {Label1[1], 162},
                 {Label1[2], 163},
                 {Label1[3], 164},
                 {Label1[4], 166},
                 {Label1[8], 170},
                 {Label1[11], 173},
                 {Label1[5], 271},
                 {Option2[0], 174},
                 {Option2[1], 175},
                 {Label2, 255},
                 {Command2, 270},
                 {Command3, 8},
                 {Command1, 9}});
}

// The index must be one that BuildControls gave a box, since at() throws for any other. Line boxes
// and multi-line boxes need different calls, hence the casts.
void frmScenario::SetText1(int index, const std::string& text) {
  QWidget* box = Text1.at(index);
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->setText(cp1252::ToQString(text));
    // Shows the start of a text that is longer than its box; setText leaves the cursor at the end.
    line->setCursorPosition(0);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
    edit->setPlainText(cp1252::ToQStringLineFeeds(text));
  }
}

// Unlike SetText1, an index without a box is allowed here and gives an empty string.
std::string frmScenario::Text1Value(int index) const {
  const auto found = Text1.find(index);
  if (found == Text1.end()) return {};
  if (auto* line = qobject_cast<QLineEdit*>(found->second)) return cp1252::FromQString(line->text());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(found->second)) return cp1252::FromQString(edit->toPlainText());
  return {};
}

// ---- opening --------------------------------------------------------------------------

void frmScenario::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  // The flag is set before the work begins, so a second call returns at once, even one made while
  // the first is still loading.
  if (loaded_) return;
  loaded_ = true;
  ui::BusyScope busy;
  RunStep(kModule, [&] { SetCaptions(); });
  // Declared outside the step because the listing below uses it. It stays empty when the track
  // index is not ready, and the consists are then listed with an empty index.
  trackindex::TrackIndex index;
  bool go = true;
  RunStep(kModule, [&] {
    const trackindex::Prepared prepared =
        trackindex::PrepareTrackIndex(busy, request_.routeName, request_.routeFolder);
    // Cancelling ends the whole load and leaves the window open with nothing filled in. Any other
    // result short of Ready only skips reading the index file.
    if (prepared == trackindex::Prepared::Cancelled) {
      go = false;
      return;
    }
    if (prepared != trackindex::Prepared::Ready) return;
    trackindex::IndexRead read = trackindex::ReadIndexFile(trackindex::IndexFile(request_.routeName));
    // A problem with the file is reported, but whatever was read is still used.
    if (!read.problem.empty()) ui::MsgBox(read.problem, ui::vbExclamation);
    index = std::move(read.index);
  });
  if (!go) return;
  const std::string& properties = request_.propertiesText;
  // Copied before the work starts, so the work function uses this copy and not the shared setting.
  const std::string language = LanguageName;
  const bool includeLoose = request_.includeLooseConsists;
  const std::string& xml = request_.scenarioXml;
  scenariodetails::Properties shown;
  scenariodetails::Listing listing;
  RunStep(kModule, [&] {
    // The work function touches no controls. It only fills shown and listing, which are put into
    // the window after Run has returned.
    work::Run(busy, [&](const work::StopFlag&) {
      shown = scenariodetails::ReadProperties(properties, language);
      listing = scenariodetails::ListConsists(xml, includeLoose, index, language);
      return true;
    });
  });
  if (shown.timetable) Option2[1]->setChecked(true);
  SetText1(0, shown.displayName);
  SetText1(1, shown.description);
  SetText1(2, shown.briefing);
  SetText1(3, shown.startTime);
  SetText1(4, shown.duration);
  SetText1(7, shown.date);
  SetText1(8, shown.season);
  SetText1(11, shown.weather);
  for (const scenariodetails::Row& row : listing.rows) {
    VSFG1->AddItem(row.label + "\t" + row.value);
    if (row.look == scenariodetails::Look::Plain) continue;
    // AddItem appends, so the new row is the last one; both of its cells get the same look.
    const long r = VSFG1->Rows() - 1;
    const uint32_t colour = row.look == scenariodetails::Look::BoldRed ? kRed : kBlue;
    for (long c = 0; c < 2; ++c) {
      VSFG1->SetCellFontBold(r, c, true);
      VSFG1->SetCellForeColor(r, c, colour);
    }
  }
  for (const std::string& service : listing.services) List1->addItem(cp1252::ToQString(service));
  Label3->setText(cp1252::ToQString(listing.player));
}

// ---- the buttons ----------------------------------------------------------------------

void frmScenario::Command1_Click() { close(); }

void frmScenario::closeEvent(QCloseEvent* event) {
  unsetCursor();
  event->accept();
}

void frmScenario::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  RunStep(kModule, [&] { gridlist::SaveGridAs(*VSFG1); });
}

void frmScenario::Command3_Click() {
  fEZPrint::Show({.source = fEZPrint::kScenarioGrid})->raise();
}

// The warning is asked until it is accepted once; the answer is kept in shared state, so later
// changes go through without it. Refusing leaves that flag unset, and the next click asks again.
void frmScenario::Option2_MouseDown(int index) {
  if (index != 1) return;
  if (!TimetableWarningAccepted) {
    if (ui::MsgBox("Changing Scenario type from Standard to Timetable may cause strange effects when running the "
                   "scenario, this option is for experimental purposes by experienced users. Continue?",
                   ui::vbOKCancel + ui::vbExclamation) != ui::vbOK) {
      // Radio buttons with the same parent exclude each other, so checking this one also takes the
      // mark off the timetable button that was just clicked.
      Option2[0]->setChecked(true);
      return;
    }
    TimetableWarningAccepted = true;
  }
  Option2[1]->setChecked(true);
  scenariodetails::SetTimetabled(request_.scenarioXml);
  // The scenario editor showing the same scenario takes the change too: its save is
  // what writes it into the scenario's files.
  frmCorvistan::TakeTimetabled(request_.folder);
}

// ---- the scroll box -------------------------------------------------------------------

void frmScenario::VSFG1_MouseDown(int button, long row, long col) {
  // Button 2 is the right button. Headings are refused: with one fixed row and no fixed column,
  // row 0 is out but column 0 is allowed. A negative row or column is refused as well.
  if (button != 2 || row < VSFG1->FixedRows() || col < VSFG1->FixedCols()) return;
  // The cell is made current first, because PositionControl measures the current cell and typing
  // is written to it.
  VSFG1->SetRow(row);
  VSFG1->SetCol(col);
  // Hidden before it is filled, so that the write-back stays off while the text is replaced, even
  // when the box was open on another cell.
  txtScroll->hide();
  txtScroll->setPlainText(cp1252::ToQStringLineFeeds(VSFG1->TextMatrix(row, col)));
  PositionControl();
  txtScroll->show();
  txtScroll->raise();
  // The box needs the focus for typing, and also so that losing it later hides the box through
  // eventFilter.
  txtScroll->setFocus();
}

void frmScenario::PositionControl() {
  // One arrow of a horizontal scroll bar is as wide as the bar is high.
  const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VSFG1);
  // The width gains one scroll bar arrow so the bar covers less of the text. The height is one
  // pixel less than the cell but at least 1: 20 pixels give 19, and 0 gives 1.
  txtScroll->setGeometry(ui::TwipsToPixels(VSFG1->CellLeft()), ui::TwipsToPixels(VSFG1->CellTop()),
                         ui::TwipsToPixels(VSFG1->CellWidth()) + arrow,
                         std::max(ui::TwipsToPixels(VSFG1->CellHeight()) - 1, 1));
}

// Hides the box when the user goes elsewhere. The event is still passed on, so the box does its
// own handling of the lost focus.
bool frmScenario::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtScroll && event->type() == QEvent::FocusOut) txtScroll->hide();
  return QWidget::eventFilter(watched, event);
}
