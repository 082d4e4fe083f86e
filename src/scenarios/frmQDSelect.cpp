/*
 * Asks the user for the settings of a new consist and gathers them into one shared Result. The
 * constructor builds and lays out the controls, then calls Form_Load, which translates the
 * captions and fills the type and route lists. After that the window only reacts: choosing an
 * engine type switches the supply boxes on or off, and OK copies every control into the Result
 * before it checks the route and the name. A refused check leaves the window open for another try.
 * The caller reads the Result through HandBack after the window has closed.
 */
#include "scenarios/frmQDSelect.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "scenarios/QuickDriveBuild.h"
#include "scenarios/QuickDriveText.h"
#include "scenarios/ScenarioBrowser.h"
#include "platform/WindowExit.h"

namespace {

constexpr const char* kModule = "frmQDSelect";
enum RouteColumn : long { kRouteName = 0, kFolderName = 1, kIndex = 2 };

using cp1252::Q;
using cp1252::S8;
std::string Flag(const QCheckBox* box) { return box->isChecked() ? "eTrue" : "eFalse"; }

}  // namespace

frmQDSelect::frmQDSelect() : QWidget(nullptr, Qt::Dialog) {
  setObjectName(kModule);
  setWindowTitle("Set up new QD consist");
  auto* grid = new QGridLayout(this);
  Label = new QLabel("Consist Name (Must be unique)", this);
  Text3 = new QLineEdit(this);
  Label1 = new QLabel("Locomotive Name (appears in QD Select Loco screen)", this);
  Label2 = new QLabel("Display Name (appears in QD Select Consist screen)", this);
  // The loop variable is a reference to the pointer, so the new box is stored in the array itself
  // and not in a copy.
  for (QLineEdit*& box : Text1) box = new QLineEdit(this);
  Label3 = new QLabel("Locomotive Type (Diesel, Electric or Steam)", this);
  Combo1 = new QComboBox(this);
  Combo1->setEditable(true);
  Combo1->addItems({"Diesel", "Electric", "Steam"});
  Combo1->setEditText("Diesel");
  Check1 = new QCheckBox("Locomotive is drivable", this);
  Check1->setChecked(true);
  const char* supplies[] = {"Locomotive has Pantograph", "Locomotive has 3rd rail shoe",
                            "Locomotive requires 4th rail"};
  for (size_t i = 0; i < Check2.size(); ++i) {
    Check2[i] = new QCheckBox(supplies[i], this);
    Check2[i]->setEnabled(false);  // offered for an electric loco only
  }
  Label4 = new QLabel("Era (start year - end year)", this);
  for (QLineEdit*& box : Text2) box = new QLineEdit(this);
  Text2[1]->setText("2050");
  Label5 = new QLabel("Consist Type", this);
  Combo2 = new QComboBox(this);
  Combo2->setEditable(true);
  List1 = new FlexGrid(this);
  List1->SetCols(3);
  List1->SetRows(1);
  List1->SetFixedRows(1);
  const std::pair<const char*, int> columns[] = {{"Route Name", 7005}, {"Folder Name", 3000}, {"Index", 960}};
  for (long c = 0; c < 3; ++c) {
    List1->SetTextMatrix(0, c, columns[c].first);
    List1->SetColWidth(c, columns[c].second);
  }
  List1->SetColHidden(kIndex, true);
  List1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  Command1 = new QPushButton("OK", this);
  Command2 = new QPushButton("Cancel", this);
  Command1->setDefault(true);

  int row = 0;
  grid->addWidget(Label, row, 0);
  grid->addWidget(Text3, row++, 1, 1, 2);
  grid->addWidget(Label1, row, 0);
  grid->addWidget(Text1[0], row++, 1, 1, 2);
  grid->addWidget(Label2, row, 0);
  grid->addWidget(Text1[1], row++, 1, 1, 2);
  grid->addWidget(Label3, row, 0);
  grid->addWidget(Combo1, row++, 1, 1, 2);
  grid->addWidget(Check1, row++, 1, 1, 2);
  for (QCheckBox* box : Check2) grid->addWidget(box, row++, 1, 1, 2);
  grid->addWidget(Label4, row, 0);
  grid->addWidget(Text2[0], row, 1);
  grid->addWidget(Text2[1], row++, 2);
  grid->addWidget(Label5, row, 0);
  grid->addWidget(Combo2, row++, 1, 1, 2);
  grid->addWidget(List1, row++, 0, 1, 3);
  // The line above has already moved row on, so row - 1 is the route list: it sits in layout row
  // 10, row is now 11, and the list takes all spare height while the buttons go below it.
  grid->setRowStretch(row - 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  grid->addLayout(buttons, row, 0, 1, 3);
  resize(ui::TwipsToPixels(11000), ui::TwipsToPixels(9000));

  // The activated signal comes from the user's choice in the list, not from setEditText, so the
  // supply boxes have to start out disabled to match the initial "Diesel".
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { Combo1_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ui::ClosesItsWindow(Command2);
  Form_Load();
}

// Each caption keeps its English text from the constructor when its translation fails or is empty.
// All lookups share one string, so it is cleared first; otherwise a failed lookup would show the
// caption found before it.
void frmQDSelect::SetCaptions() {
  auto text = [](long number, std::string& out) {
    out.clear();
    RunQuietly([&] { out = LangText(number); });
    return !out.empty();
  };
  std::string t;
  if (text(604, t)) setWindowTitle(Q(t));
  const std::pair<QLabel*, long> labels[] = {{Label, 605},  {Label1, 606}, {Label2, 607},
                                             {Label3, 608}, {Label4, 613}, {Label5, 614}};
  for (const auto& [label, number] : labels)
    if (text(number, t)) label->setText(Q(t));
  const std::pair<QCheckBox*, long> boxes[] = {{Check1, 609}, {Check2[0], 610}, {Check2[1], 611}, {Check2[2], 612}};
  for (const auto& [box, number] : boxes)
    if (text(number, t)) box->setText(Q(t));
  if (text(103, t)) Command2->setText(Q(t));
}

void frmQDSelect::Form_Load() {
  SetCaptions();
  for (const char* type : quickdrive::kConsistTypes) Combo2->addItem(type);
  // Set after the items are added, because the first item added to an empty combo box becomes the
  // current one and would replace this text.
  Combo2->setEditText("Consist type passenger regional");
  ListRoutes();
}

void frmQDSelect::ListRoutes() {
  std::vector<browser::RouteRow> routes;
  // A failure while listing leaves the routes found so far.
  RunQuietly([&] { routes = browser::ListRoutes(paths::Join(SimulatorPath, "content\\Routes"), LanguageName); });
  long k = 0;
  for (const browser::RouteRow& route : routes) {
    // Tabs split the text into the grid's columns. The hidden number is the route's place in the
    // order found, from 0, and stays with its row through the sort below.
    List1->AddItem(route.name + '\t' + route.folder + '\t' + std::to_string(k));
    ++k;
  }
  // Puts the selection on the heading row, which Command1_Click counts as no route chosen, so the
  // user has to pick one.
  List1->Select(0, 0);
  if (List1->Rows() > List1->FixedRows()) {
    List1->SetCol(kRouteName);
    List1->Sort(FlexGrid::SortGenericAscending);
  }
}

void frmQDSelect::Combo1_Click() {
  const bool electric = cp1252::EqualsNoCase(S8(Combo1->currentText()), "Electric");
  for (QCheckBox* box : Check2) box->setEnabled(electric);
}

void frmQDSelect::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  // An empty era box takes its default, which it then shows.
  if (Text2[0]->text().isEmpty()) Text2[0]->setText("2000");
  if (Text2[1]->text().isEmpty()) Text2[1]->setText("2050");
  // The Result is shared with whoever called HandBack and can outlive this window, so it is filled
  // in place and not replaced by a new one.
  Result& r = *result_;
  r.accepted = false;
  r.consistName = S8(Text3->text());
  r.values.locoName = S8(Text1[0]->text());
  r.values.displayName = S8(Text1[1]->text());
  r.values.locoType = S8(Combo1->currentText());
  r.values.drivable = Flag(Check1);
  r.values.pantograph = Flag(Check2[0]);
  r.values.thirdRail = Flag(Check2[1]);
  r.values.fourthRail = Flag(Check2[2]);
  r.values.eraStart = S8(Text2[0]->text());
  r.values.eraEnd = S8(Text2[1]->text());
  r.values.consistType = quickdrive::ConsistTypeValue(S8(Combo2->currentText()));
  // With one heading row, a first selected row of 0 is below FixedRows and is refused like an
  // empty selection.
  if (List1->SelectedRows() == 0 || List1->SelectedRow(0) < List1->FixedRows()) {
    ui::MsgBox("You do not appear to have selected a route", ui::vbExclamation);
    return;
  }
  // The name becomes the blueprint's file name.
  if (const std::string problem = quickdrive::NameProblem(r.consistName); !problem.empty()) {
    ui::MsgBox(problem, ui::vbExclamation);
    Text3->setFocus();
    return;
  }
  // The row numbers are copied out of the grid first, then turned into folder names.
  std::vector<long> rows;
  for (long i = 0; i < List1->SelectedRows(); ++i) rows.push_back(List1->SelectedRow(i));
  r.values.routes.clear();
  for (const long row : rows) {
    if (row < 0) continue;
    const std::string folder = vb::Trim(List1->TextMatrix(row, kFolderName));
    // A selection that includes the heading row yields the text "Folder Name", which is no route;
    // rows without a folder are left out too.
    if (folder.empty() || cp1252::EqualsNoCase(folder, "Folder Name")) continue;
    r.values.routes.push_back(folder);
  }
  // Set only after both checks have passed and the routes are stored, and before close, since the
  // caller may read the Result once the window has gone.
  r.accepted = true;
  close();
}

// Cancel, like closing by the frame, leaves the Result not accepted.
void frmQDSelect::Command2_Click() { close(); }
