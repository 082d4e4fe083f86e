/*
 * Lets the user pick a route, then a scenario in it, and put consist listings of two scenarios
 * side by side, or have the empty consists removed from a scenario. A press in the route grid
 * fills the scenario grid and, with it, listedFolders_ and scenariosFolder_, from which the later
 * commands work out the folder of the selected scenario. Listing converts that scenario's
 * Scenario.bin to XML in a work folder and appends the text drawn from it to one of two panes. The
 * pane texts are kept apart from the route and scenario state, so choosing another route leaves
 * them standing for comparison.
 */
#include "scenarios/frmConsistDupe.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "scenarios/ScenariosShared.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "scenarios/ScenarioListGrids.h"
#include "scenarios/ScenarioRepair.h"

namespace {

constexpr const char* kModule = "frmConsistDupe";
// The window's work folder below TempFiles: Scenario1.xml and Scenario2.xml.
constexpr const char* kWorkFolder = "ConsistDupe";

}  // namespace

// BuildControls has to come before Form_Load, which writes to the grids and labels through
// pointers that are set there.
frmConsistDupe::frmConsistDupe() : QWidget(nullptr) {
  setWindowTitle("Select Route");
  BuildControls();
  Form_Load();
}

frmConsistDupe::~frmConsistDupe() = default;

void frmConsistDupe::BuildControls() {
  auto* top = new QGridLayout(this);
  auto button = [this](const char* caption) { return new QPushButton(caption, this); };
  List1 = scenariogrids::RouteGrid(this);
  List3 = scenariogrids::ScenarioGrid(this);
  Label5 = new QLabel("No. of Routes", this);
  Label6 = new QLabel(this);
  Label7 = new QLabel("No. of Scenarios", this);
  Label8 = new QLabel(this);
  const scenariogrids::Legend legend = scenariogrids::MakeLegend(this);
  Frame1 = legend.frame;
  Label1 = legend.freeRoam;
  Label3 = legend.standard;
  Label4 = legend.career;
  Label9 = legend.quickDrive;
  Label10 = legend.workshop;
  Label11 = legend.timetable;
  // Both panes are output only, and without wrapping a long consist line stays on one line, which
  // keeps the two listings comparable row by row.
  auto pane = [this] {
    auto* p = new QPlainTextEdit(this);
    p->setLineWrapMode(QPlainTextEdit::NoWrap);
    p->setReadOnly(true);
    return p;
  };
  RTB1 = pane();
  RTB2 = pane();
  Command5 = button("List Consists in Selected #1");
  Command2 = button("List Consists in Selected #2");
  Command4 = button("Clear List #1");
  Command6 = button("Clear List #2");
  Command8 = button("Clear Both");
  Command3 = button("Delete Empty Consists from Selected Scenario");
  Command9 = button("Exit");
  // The listing runs on a press in the route list; its own button is never shown.
  Command1 = button("List Scenarios in Selected Route");
  Command1->setVisible(false);

  auto* lists = new QGridLayout();
  lists->addWidget(List1, 0, 0, 1, 2);
  lists->addWidget(Label5, 1, 0);
  lists->addWidget(Label6, 1, 1);
  lists->addWidget(List3, 2, 0, 1, 2);
  lists->addWidget(Label7, 3, 0);
  lists->addWidget(Label8, 3, 1);
  // Spare height is shared 2 to 3 between the route grid and the scenario grid; the label rows
  // take no share.
  lists->setRowStretch(0, 2);
  lists->setRowStretch(2, 3);
  auto* side = new QVBoxLayout();
  side->addWidget(Frame1);
  side->addWidget(Command3);
  side->addStretch(1);
  side->addWidget(Command9);
  // Four columns, two under each pane: the list and clear buttons of #1 sit below RTB1, those of
  // #2 below RTB2, and Clear Both spans the full width.
  auto* panes = new QGridLayout();
  panes->addWidget(RTB1, 0, 0, 1, 2);
  panes->addWidget(RTB2, 0, 2, 1, 2);
  panes->addWidget(Command5, 1, 0);
  panes->addWidget(Command4, 1, 1);
  panes->addWidget(Command2, 1, 2);
  panes->addWidget(Command6, 1, 3);
  panes->addWidget(Command8, 2, 0, 1, 4);
  panes->setRowStretch(0, 1);
  top->addLayout(lists, 0, 0);
  top->addLayout(side, 0, 1);
  top->addLayout(panes, 1, 0, 1, 2);
  top->setColumnStretch(0, 3);
  top->setColumnStretch(1, 1);
  top->setRowStretch(0, 1);
  top->setRowStretch(1, 1);

  connect(List1, &FlexGrid::MouseDown, this, [this](int b, int, int, int) { List1_MouseDown(b); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  ui::ClosesItsWindow(Command9);
  // At the usual 15 twips to a pixel (96 dpi) this comes to 1000 by 700 pixels.
  resize(ui::TwipsToPixels(15000), ui::TwipsToPixels(10500));
}

// ---- opening and the scenario listing ---------------------------------------------------

void frmConsistDupe::Form_Load() {
  ProcedureScope scope("Form_Load");
  // Replaces the English texts given in BuildControls by numbered language texts. Controls missing
  // from this table, such as the list and clear buttons and Label11, keep the English text.
  RunStep(kModule, [&] {
    ::SetCaptions({{this, 274},
                   {Command1, 243},
                   {Command9, 9},
                   {Label5, 383},
                   {Label7, 505},
                   {Frame1, 552},
                   {Label1, 553},
                   {Label3, 554},
                   {Label4, 555},
                   {Label9, 556},
                   {Label10, 557}});
  });
  routes_ = scenariogrids::ListRoutes(List1, kModule);
  // The heading row is not counted: 13 grid rows show as 12 routes.
  Label6->setText(QString::number(List1->Rows() - 1));
  List3->SetRows(1);
}

void frmConsistDupe::List1_MouseDown(int button) {
  if (button != 1) return;
  // A press below the rows or on the heading lists nothing.
  const long row = List1->MouseRow();
  if (row < List1->FixedRows() || row >= List1->Rows()) return;
  Command1_Click(row);
}

// Fills the scenario grid for the route at the given grid row. A negative row means no row was
// pressed and lists the route in listedRoute_ again.
void frmConsistDupe::Command1_Click(long row) {
  ProcedureScope scope("Command1_Click");
  ui::BusyScope busy;
  List3->SetRows(1);
  // Emptied together with the grid and ahead of the early returns, so an abandoned listing can't
  // leave folders of the previous route behind for SelectedScenarioName to find.
  listedFolders_.clear();
  // The grid row is translated to an index into routes_, not used as one; the range check below
  // covers a row without a route as well as a listedRoute_ that doesn't fit.
  const long r = row >= 0 ? scenariogrids::IndexOfRow(List1, row) : listedRoute_;
  if (r < 0 || r >= static_cast<long>(routes_.size())) return;
  const browser::RouteRow& route = routes_[static_cast<size_t>(r)];
  if (route.name.empty()) return;
  // Remembered only once the route has proved usable, so a failed press keeps the earlier choice.
  listedRoute_ = r;
  const std::string routeFolder = (paths::InternalPath(SimulatorPath) / "content\\Routes" / route.folder).Text();
  const browser::ScenarioListing listing = scenariogrids::ListScenarios(List3, busy, routeFolder, kModule);
  if (!listing.scenariosFolderFound) return;
  // scenariosFolder_ and listedFolders_ must come from the same listing, as ScenarioFolderOf joins
  // an entry of the one to the other.
  scenariosFolder_ = listing.scenariosFolder;
  for (const browser::ScenarioRow& scenario : listing.rows) listedFolders_.push_back(scenario.folder);
  if (!listedFolders_.empty()) Label8->setText(QString::number(List3->Rows() - 1));
}

// ---- the selected scenario --------------------------------------------------------------

std::string frmConsistDupe::SelectedScenarioName() const {
  return scenariogrids::EntryOfRow(List3, scenariogrids::FirstSelectedRow(List3), listedFolders_);
}

std::string frmConsistDupe::ScenarioFolderOf(const std::string& name) const { return paths::Join(scenariosFolder_, name); }

// ---- the consist lists ------------------------------------------------------------------

void frmConsistDupe::Command5_Click() { ListSelected(1, "Command5_Click"); }
void frmConsistDupe::Command2_Click() { ListSelected(2, "Command2_Click"); }

// Shared by both list buttons; which selects the work file and the pane. An empty grid and a
// missing selection each get their own message, and nothing is converted.
void frmConsistDupe::ListSelected(int which, const char* procedure) {
  ProcedureScope scope(procedure);
  if (List3->Rows() <= List3->FixedRows()) {
    ui::MsgBox("No Scenarios were found.", ui::vbExclamation);
    return;
  }
  const std::string name = SelectedScenarioName();
  if (name.empty()) {
    LanguageMsgBox(kModule, {559}, ui::vbExclamation);
    return;
  }
  const std::string folder = ScenarioFolderOf(name);
  scenarioFolder_ = folder;
  std::string list;
  {
    // The inner block ends the busy state before the pane is filled.
    ui::BusyScope busy;
    // Kind and language are read before the work starts, so the job runs on these copies and not
    // on the shared settings.
    const converter::Kind kind = converter::CurrentKind();
    const std::string language = LanguageName;
    RunStep(kModule, [&] {
      // The pane's own work file, deleted by the conversion before it writes: a failed
      // conversion leaves no text and adds nothing.
      const std::string work =
          paths::Join(workfolder::Ensure(kWorkFolder), which == 1 ? "Scenario1.xml" : "Scenario2.xml");
      // If the step ends early, list stays empty and ListConsists leaves the pane as it was.
      list = work::Run(busy, [&](const work::StopFlag&) {
        std::string text;
        if (converter::ToXmlWith(kind, paths::Join(folder, "Scenario.bin"), work)) ReadTextFile(work, text);
        return repair::ConsistList(text, language);
      });
    });
  }
  ListConsists(which, list);
}

void frmConsistDupe::ListConsists(int which, const std::string& list) {
  if (list.empty()) return;
  std::string& text = paneText_[which == 1 ? 0 : 1];
  // Listings add up: scenario A and then B listed in #1 show A's text followed by B's. The pane is
  // refilled from the whole stored text, which is kept as Windows-1252 bytes and converted for
  // display.
  text += list;
  (which == 1 ? RTB1 : RTB2)->setPlainText(cp1252::ToQString(text));
}

void frmConsistDupe::Clear(int which) {
  // The stored text has to go along with the pane, or the next listing would bring the old text
  // back.
  paneText_[which == 1 ? 0 : 1].clear();
  (which == 1 ? RTB1 : RTB2)->clear();
}

void frmConsistDupe::Command4_Click() { Clear(1); }
void frmConsistDupe::Command6_Click() { Clear(2); }
void frmConsistDupe::Command8_Click() {
  Clear(1);
  Clear(2);
}

// ---- repair and exit ----------------------------------------------------------------------

void frmConsistDupe::Command3_Click() {
  ProcedureScope scope("Command3_Click");
  const std::string name = SelectedScenarioName();
  const bool listed = List3->Rows() > List3->FixedRows();
  if (listed && !name.empty()) scenarioFolder_ = ScenarioFolderOf(name);
  // The call is made even with no scenarios or no selection, and RemoveEmptyConsists is told of
  // both. An empty name is passed on as it is, since joining it to scenariosFolder_ would give a
  // path that names no scenario.
  repair::RemoveEmptyConsists(kModule, listed, name.empty() ? name : ScenarioFolderOf(name));
}

void frmConsistDupe::Command9_Click() { close(); }
