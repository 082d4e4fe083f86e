/*
 * Lists the installed routes, fills a second grid with the scenarios of the pressed route, and
 * runs the commands on the selected scenarios. A press on a route leads through List1_MouseDown to
 * Command1_Click, which records the route and the scenario folders; the selection lookups then
 * turn grid rows back into those folders, so a listing has to come before any scenario command.
 * HandOver gathers the texts of one scenario and passes them to the editor, details or work order
 * window. Other commands copy save files, start the simulator, repair, revert or delete, with long
 * work done under a BusyScope.
 */
#include "scenarios/frmShowRoutes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WalkJob.h"
#include "platform/WindowExit.h"
#include "platform/Worker.h"
#include "platform/WorkFolder.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteListing.h"
#include "scenarios/ScenarioBrowser.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenarioListGrids.h"
#include "scenarios/ScenarioRepair.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/frmScenario.h"
#include "scenarios/frmWorkOrder.h"

namespace {

constexpr const char* kModule = "frmShowRoutes";
// Heads the message for the save file and for its .MD5 checksum alike; the path shown with it
// tells which of the two failed.
constexpr const char* kSaveNotReplaced = "CurrentSave.bin was not replaced; it is as it was:";
using routelisting::Rgb;
using HandOverKind = frmShowRoutes::HandOverKind;

// Deletes `folders` with everything in them, one after another off the window's thread
// (walkjob): `deleted(i)` runs on the window's thread once folder i was worked on, and a
// failure is reported there under the procedure current, the walk going on. A folder
// that is not there (`onlyFolders`) is passed over. `done(i, stop)`, when set, runs
// off the window's thread after each folder. True when every folder was reached (no
// Abort ended the walk first).
bool DeleteFolders(const std::vector<std::string>& folders, bool onlyFolders,
                   const std::function<void(std::size_t)>& deleted,
                   const walkjob::After& done = {}) {
  const std::size_t reached = walkjob::Run<bool>(
      folders.size(),
      [&](std::size_t i, const work::StopFlag&) {
        // The false returned for a missing folder is not a failure: the step below ignores the
        // value and still calls `deleted(i)` for it.
        if (onlyFolders && !paths::InternalPath(folders[i]).IsFolder()) return false;
        DeleteFolder(folders[i]);
        return true;
      },
      [&](std::size_t i, bool&, const RuntimeError* failure) {
        if (failure) ReportError(kModule, CurrentProcedureName, failure->Number(), failure->Description());
        if (deleted) deleted(i);
        return true;
      },
      done);
  // Run gives the number of folders worked on. With five folders and a stop after the third it is
  // 3, so the result is false; a folder whose deletion failed still counts as reached.
  return reached == folders.size();
}

// The window each hand-over opens. A window not built yet has no show function: its
// button stays disabled.
struct Receiver {
  HandOverKind kind;
  // HandOver opens its ProcedureScope with this name, so an error on the shared path is reported
  // under the button that was pressed.
  const char* procedure;
  void (*show)(ScenarioRequest);
};
// Lambdas without captures turn into plain function pointers, which lets the table be constexpr.
// Each one drops the window pointer that Open returns.
constexpr Receiver kReceivers[] = {
    {HandOverKind::Edit, "Command10_Click", [](ScenarioRequest r) { frmCorvistan::Open(std::move(r)); }},
    {HandOverKind::Details, "Command7_Click", [](ScenarioRequest r) { frmScenario::Open(std::move(r)); }},
    {HandOverKind::WorkOrder, "Command12_Click", [](ScenarioRequest r) { frmWorkOrder::Open(std::move(r)); }},
};
// A kind that has no entry gets the first one, the editor's, so a new HandOverKind needs its own
// row here or its button would open the editor.
const Receiver& ReceiverOf(HandOverKind kind) {
  for (const Receiver& r : kReceivers)
    if (r.kind == kind) return r;
  return kReceivers[0];
}
// Decides whether the Details and Work Order buttons start enabled, and is asked again when they
// are pressed. An entry with a null `show` makes it false.
bool Built(HandOverKind kind) { return ReceiverOf(kind).show != nullptr; }


// Closes the open instance of W through its own closing (which may refuse) and destroys
// it at once, so the next use loads it afresh. False when it stays open.
template <class W>
bool CloseForGood() {
  // QPointer turns null by itself if closing already destroys the window; the delete below then
  // acts on null, which C++ allows, instead of freeing the window twice.
  QPointer<W> window = ui::OpenWindow<W>();
  if (!window) return true;
  if (!window->close()) return false;
  delete window.data();
  return true;
}

std::string NoSavedCopiesShown() {
  return "Show the saved copies of a scenario first\r\n(\"Show Saved Copies of Selected Scenario\").";
}

}  // namespace

// The controls have to exist before Form_Load, which sets their captions and fills List1 with the
// routes.
frmShowRoutes::frmShowRoutes() : QWidget(nullptr) {
  setWindowTitle("Select Route");
  BuildControls();
  Form_Load();
}

frmShowRoutes::~frmShowRoutes() = default;

// ---- controls -------------------------------------------------------------------------

void frmShowRoutes::BuildControls() {
  // Every control gets this window, directly or through a layout, as its Qt parent and is
  // destroyed with it, so the member pointers are not deleted by hand.
  auto* top = new QGridLayout(this);
  auto button = [this](const char* caption, bool enabled = true) {
    auto* b = new QPushButton(caption, this);
    b->setEnabled(enabled);
    return b;
  };
  List1 = scenariogrids::RouteGrid(this);
  List3 = scenariogrids::ScenarioGrid(this);
  Label5 = new QLabel("No. of Routes", this);
  Label6 = new QLabel(this);
  Label7 = new QLabel("No. of Scenarios", this);
  Label8 = new QLabel(this);
  Label2 = new QLabel("Saved Copies of Selected Scenario", this);
  File2 = new ui::FileListBox(this);

  const scenariogrids::Legend legend = scenariogrids::MakeLegend(this);
  Frame1 = legend.frame;
  Label1 = legend.freeRoam;
  Label3 = legend.standard;
  Label4 = legend.career;
  Label9 = legend.quickDrive;
  Label10 = legend.workshop;
  Label11 = legend.timetable;

  // Disabled until a scenario is pressed or its saved copies are asked for, when
  // EnableScenarioCommands turns it on together with Command3 and Command11.
  Command10 = button("Edit Selected Scenario", false);
  Command7 = button("Display Details of Selected Scenario", Built(HandOverKind::Details));
  Command12 = button("Display Work Order", Built(HandOverKind::WorkOrder));
  Command11 = button("Remove Empty Consists from selected Scenario", false);
  Command14 = button("Make Selected Career Scenarios 'Standard'");
  Command16 = button("Make Selected Timetable Scenarios 'Standard'");
  Command15 = button("Show Saved Copies of Selected Scenario");
  Command4 = button("Save CurrentSave.bin As");
  Command5 = button("Overwrite CurrentSave.bin with Selected file");
  Command6 = button("Run RailWorks using selected Save file");
  Command3 = button("Revert to Default for selected Scenario", false);
  Command8 = button("Delete Selected Scenario(s)");
  Command13 = button("Show Invalid Scenarios");
  Command9 = button("Exit");
  // The listing runs on a press in the route list; its own button is never shown.
  Command1 = button("List Scenarios in Selected Route");
  // Hidden, but its handler is still the listing routine that List1_MouseDown and Command8_Click
  // call directly.
  Command1->setVisible(false);
  Command2 = button("Revert to Default for selected Route", false);
  Command2->setVisible(false);

  auto* lists = new QGridLayout();
  lists->addWidget(List1, 0, 0, 1, 4);
  lists->addWidget(Label5, 1, 0);
  lists->addWidget(Label6, 1, 1);
  lists->addWidget(List3, 2, 0, 1, 4);
  lists->addWidget(Label7, 3, 0);
  lists->addWidget(Label8, 3, 1);
  lists->setRowStretch(0, 2);
  lists->setRowStretch(2, 3);
  auto* side = new QVBoxLayout();
  for (QPushButton* b : {Command10, Command7, Command12, Command11, Command14, Command16, Command3, Command8, Command13})
    side->addWidget(b);
  side->addWidget(Frame1);
  side->addWidget(Label2);
  side->addWidget(File2, 1);
  for (QPushButton* b : {Command15, Command4, Command5, Command6, Command9}) side->addWidget(b);
  top->addLayout(lists, 0, 0);
  top->addLayout(side, 0, 1);
  top->setColumnStretch(0, 3);
  top->setColumnStretch(1, 1);

  // The route grid passes on which button was pressed, since only one of them starts a listing;
  // the scenario grid reacts to every button.
  connect(List1, &FlexGrid::MouseDown, this, [this](int b, int, int, int) { List1_MouseDown(b); });
  connect(List3, &FlexGrid::MouseDown, this, [this](int, int, int, int) { List3_MouseDown(); });
  // This connection names no row, so the handler lists the route in listedRoute_ again.
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  ui::ClosesItsWindow(Command9);
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
  connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
  connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
  connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
  connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
}

// Pairs each control with the number of its text in the chosen language. The leading `::` picks
// the free function, which this member of the same name would otherwise hide. Controls left out,
// such as Command14, Command15, Command16 and Label11, keep the captions BuildControls gave them.
void frmShowRoutes::SetCaptions() {
  ::SetCaptions({{this, 274},
                 {Label5, 383},
                 {Label7, 505},
                 {Label2, 251},
                 {Frame1, 552},
                 {Command10, 245},
                 {Command7, 309},
                 {Command12, 385},
                 {Command11, 247},
                 {Command4, 248},
                 {Command5, 249},
                 {Command6, 310},
                 {Command3, 246},
                 {Command8, 129},
                 {Command13, 384},
                 {Command9, 9},
                 {Command1, 243},
                 {Command2, 244},
                 {Label1, 553},
                 {Label3, 554},
                 {Label4, 555},
                 {Label9, 556},
                 {Label10, 557}});
}

// ---- opening: the route list ----------------------------------------------------------

void frmShowRoutes::Form_Load() {
  ProcedureScope scope("Form_Load");
  RunStep(kModule, [&] { SetCaptions(); });
  // routes_ holds the data behind the grid rows, and Command1_Click reaches it through IndexOfRow.
  // A change to one without the other would list the wrong route.
  routes_ = scenariogrids::ListRoutes(List1, kModule);
  // One row is the heading: a grid of 13 rows shows 12 routes.
  Label6->setText(QString::number(List1->Rows() - 1));
  // Leaves only the heading row, as no route has been chosen yet.
  List3->SetRows(1);
}

// ---- the scenario listing -------------------------------------------------------------

void frmShowRoutes::List1_MouseDown(int button) {
  // Button 1 is the left one; a press with another button leaves the listing and the saved copies
  // as they are.
  if (button != 1) return;
  Command2->setEnabled(true);
  // A press below the rows or on the heading lists nothing.
  const long row = List1->MouseRow();
  if (row < List1->FixedRows() || row >= List1->Rows()) return;
  // File2 shows no folder until the saved copies of a scenario are asked for.
  File2->SetPath("");
  Command1_Click(row);
}

// Lists the scenarios of the route in grid row `row`, or of the route listed last when `row` is
// negative, as after a deletion. It fills List3, listedFolders_ and the two shared arrays in the
// same order, and sets the route members that the other commands build their paths from.
void frmShowRoutes::Command1_Click(long row) {
  ProcedureScope scope("Command1_Click");
  ui::BusyScope busy;
  RunStep(kModule, [] { workfolder::Ensure(kWorkFolder); });
  // Emptied before the route is checked, so an early return leaves an empty list and not scenarios
  // of another route.
  List3->SetRows(1);
  listedFolders_.clear();
  // The bounds 0 to 50 give 51 slots. Both arrays are always resized together, which lets the loop
  // below test the bound of just one.
  ScenarioListText.ReDim(0, 50);
  ScenarioListValues.ReDim(0, 50);

  // A grid row is not an index into routes_, because the grid has a heading; IndexOfRow translates
  // it. listedRoute_ already is such an index and is used as it stands.
  const long r = row >= 0 ? scenariogrids::IndexOfRow(List1, row) : listedRoute_;
  if (r < 0 || r >= static_cast<long>(routes_.size())) return;
  const browser::RouteRow& route = routes_[static_cast<size_t>(r)];
  const std::string routeFolder = (paths::InternalPath(SimulatorPath) / "content\\Routes" / route.folder).Text();
  // A route without a name is left before the members below change, so they go on describing the
  // route listed before.
  if (route.name.empty()) return;
  routeName_ = route.name;
  routeFolder_ = routeFolder;
  listedRoute_ = r;

  const browser::ScenarioListing listing = scenariogrids::ListScenarios(List3, busy, routeFolder, kModule, ScenarioListed);
  // A stopped listing is still taken over: after the message the rows read so far are stored below
  // like those of a full listing.
  if (busy.AbortRequested()) {
    // Only a close of the window stops the listing: the user is told how far it got
    // before the window goes.
    const std::size_t listed = listing.rows.size();
    ui::MsgBox("The window was closed during the listing, which stopped it: " + std::to_string(listed) +
                   (listed == 1 ? " scenario" : " scenarios") + " of " + route.name + " had been listed.",
               ui::vbInformation + ui::vbOKOnly);
  }
  // Stored ahead of the return below, so the invalid folders belong to this route even when it has
  // no scenarios folder.
  invalidFolders_ = listing.invalidFolders;
  if (!listing.scenariosFolderFound) return;
  scenariosFolder_ = listing.scenariosFolder;
  long c = 0;
  for (const browser::ScenarioRow& scenario : listing.rows) {
    // NameOfRow looks folders up here, so the entries have to follow the order in which
    // ListScenarios reported the rows.
    listedFolders_.push_back(scenario.folder);
    ScenarioListText(c) = scenario.folder;
    ScenarioListValues(c) = scenario.name;
    ++c;
    // Grows once the next index would lie past the end. After the 51st scenario c is 51 and the
    // bound 50, so both arrays go to 100 and slot 51 exists for the next one.
    if (c > ScenarioListValues.UBound()) {
      ScenarioListText.ReDimPreserve(ScenarioListText.UBound() + 50);
      ScenarioListValues.ReDimPreserve(ScenarioListValues.UBound() + 50);
    }
  }
  // With no scenarios there is nothing to trim to: c - 1 would be -1 as an upper bound.
  if (c == 0) return;
  // Cuts the spare slots off, so the upper bound is the last scenario: 60 scenarios end with
  // bounds 0 to 59 after having grown to 100.
  ScenarioListValues.ReDimPreserve(c - 1);
  ScenarioListText.ReDimPreserve(c - 1);
  Label8->setText(QString::number(List3->Rows() - 1));
}

void frmShowRoutes::List3_MouseDown() { EnableScenarioCommands(); }

// Turns the buttons on without looking at the selection. Each handler therefore looks the
// selection up again when pressed and has to cope with finding none.
void frmShowRoutes::EnableScenarioCommands() {
  Command10->setEnabled(Built(HandOverKind::Edit));
  Command3->setEnabled(true);
  Command11->setEnabled(true);
}

// Clears the selection in the route grid only; the listed scenarios and the remembered route stay.
void frmShowRoutes::Command2_Click() {
  for (long r = List1->FixedRows(); r < List1->Rows(); ++r) List1->SetIsSelected(r, false);
}

void frmShowRoutes::Command9_Click() { close(); }

// ---- the selected-scenario lookup -----------------------------------------------------

long frmShowRoutes::FirstSelectedScenarioRow() const { return scenariogrids::FirstSelectedRow(List3); }

// Gives the folder name recorded for a row, not the title the grid shows. Callers treat an empty
// result as a row without a scenario folder.
std::string frmShowRoutes::NameOfRow(long row) const { return scenariogrids::EntryOfRow(List3, row, listedFolders_); }

// Callers read an empty name as "nothing usable is selected", which covers both no selection and a
// selected row without a folder.
std::string frmShowRoutes::SelectedScenarioName() const { return NameOfRow(FirstSelectedScenarioRow()); }

// Gives one entry per selected row in selection order and keeps empty names, so entry i still
// belongs to selected row i. Callers have to test each name before making a path of it.
std::vector<std::string> frmShowRoutes::SelectedScenarioNames() const {
  std::vector<long> rows;
  for (long i = 0; i < List3->SelectedRows(); ++i) rows.push_back(List3->SelectedRow(i));
  std::vector<std::string> names;
  for (long r : rows) names.push_back(NameOfRow(r));
  return names;
}

// Expects a name that is not empty, and callers test for that first: the result goes to commands
// that rewrite or delete the folder, and it has to lie below scenariosFolder_.
std::string frmShowRoutes::ScenarioFolderOf(const std::string& name) const {
  return paths::Join(scenariosFolder_, name);
}

// ---- the hand-over --------------------------------------------------------------------

void frmShowRoutes::Command10_Click() { HandOver(HandOverKind::Edit, ReceiverOf(HandOverKind::Edit).show); }
void frmShowRoutes::Command7_Click() {
  if (Built(HandOverKind::Details)) HandOver(HandOverKind::Details, ReceiverOf(HandOverKind::Details).show);
}
void frmShowRoutes::Command12_Click() {
  if (Built(HandOverKind::WorkOrder)) HandOver(HandOverKind::WorkOrder, ReceiverOf(HandOverKind::WorkOrder).show);
}

// Checks the selection, settles what happens to an open editor, then collects the properties, the
// scenario XML and, for a work order, the network properties. `show` runs only when all of that
// succeeded, or when the editor already has this scenario and needs no texts.
void frmShowRoutes::HandOver(HandOverKind kind, const std::function<void(ScenarioRequest)>& show) {
  ProcedureScope scope(ReceiverOf(kind).procedure);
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
  // A scenario open in the editor is handed over as the editor holds it, with its edits;
  // another one is handed over only once the editor has closed (it asks about unsaved
  // changes; kept open, nothing is handed over). It closes before the command holds the
  // user's input, which would take a close for a Stop.
  const frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  // Kept as a flag because CloseForGood below destroys the window and leaves `editor` dangling.
  // The pointer is read afterwards only when editorsOwn is true, and in that case the editor was
  // not closed.
  const bool editorOpen = editor != nullptr;
  // Compared without regard to case, as Windows paths are: the same folder spelled differently is
  // still the same scenario.
  const bool editorsOwn = editorOpen && cp1252::EqualsNoCase(editor->Document().folder, folder);
  if (editorOpen && !editorsOwn && !CloseForGood<frmCorvistan>()) return;
  // The editor's scenario, as it holds it, when it is this one.
  const ScenarioDocument* edited = editorsOwn ? &editor->Document() : nullptr;
  scenarioFolder_ = folder;
  // Starts with the folder and route alone. The texts are added at the end, so for a scenario
  // already in the editor the request carries nothing more than this.
  ScenarioRequest request{.folder = folder, .routeName = routeName_, .routeFolder = routeFolder_};
  // The editor showing this scenario is only brought forward.
  bool handedOver = kind == HandOverKind::Edit && editorsOwn;
  if (!handedOver) {
    // Ends with this block, before `show` is called, so the receiving window does not open while
    // input is still held.
    ui::BusyScope busy;
    {
      if (kind == HandOverKind::Details)
        request.includeLooseConsists =
            ui::MsgBox("Do you wish to include the positions of Loose Consists in this report?",
                       ui::vbYesNo + ui::vbExclamation) == ui::vbYes;
      std::string properties;
      if (editorsOwn) properties = edited->properties;
      else RunStep(kModule, [&] { ReadTextFile(paths::Join(folder, "ScenarioProperties.xml"), properties); });
      // InStr counts from 1 and gives 0 when the text is absent. The career class only brings a
      // warning; the hand-over goes on after it.
      if (kind == HandOverKind::Edit && vb::InStr(1, properties, "eCareerScenarioClass", vb::Compare::Text) > 0)
        ui::MsgBox(
            "This is a Career Scenario and may not work if edited.\r\nIf it is a cloned career scenario, you may "
            "edit\r\nit to change it to a Standard scenario.",
            ui::vbExclamation);
      const std::string bin = paths::Join(folder, "Scenario.bin");
      // Read once before the worker starts, so both conversions of a work order use the same
      // converter.
      const converter::Kind converterKind = converter::CurrentKind();
      // One conversion on the worker: the XML text, or a message saying why there is none.
      auto convert = [&](const std::string& file, const std::string& workName, std::string& xml,
                         serz::Kept* kept = nullptr) {
        converter::Result result;
        RunStep(kModule, [&] {
          const std::string work = paths::Join(workfolder::Ensure(kWorkFolder), workName);
          result = work::Run(busy, [&](const work::StopFlag&) {
            converter::Result r = converter::ToXmlWith(converterKind, file, work);
            // The text is read back on the worker as well, and only after a successful conversion,
            // so a file left from an earlier run is not taken for this scenario.
            if (r) ReadTextFile(work, xml);
            return r;
          });
        });
        if (result) {
          // Moved out only for a caller that asks. The scenario passes a pointer for it; the
          // network properties do not.
          if (kept) *kept = std::move(result.kept);
          return true;
        }
        ui::MsgBox("This file could not be converted, so it cannot be shown:\r\n" + paths::DisplayText(file) +
                       (result.Details().empty() ? "" : "\r\n" + result.Details()),
                   ui::vbExclamation);
        return false;
      };
      bool ready = true;
      std::string xml;
      serz::Kept kept;
      if (editorsOwn) {
        // Copied and not moved, because the editor goes on working with its own document while the
        // request gives its texts away.
        xml = edited->xml;
        kept = edited->kept;
      } else {
        if (!FileExists(bin)) {
          const std::string packed =
              "There is no Scenario.bin file found for this scenario\r\nit may still be packed in the .ap file";
          ui::MsgBox(kind == HandOverKind::Details ? packed : packed + "\r\n\r\n" + paths::DisplayText(bin));
          return;
        }
        ready = convert(bin, "Scenario.xml", xml, &kept);
      }
      std::string network;
      if (ready && kind == HandOverKind::WorkOrder) {
        const std::string networkBin = paths::Join(folder, "ScenarioNetworkProperties.bin");
        // A scenario without this file is still handed over: `ready` stays true and the network
        // text stays empty. Only a file that exists and cannot be converted stops the work order.
        if (FileExists(networkBin)) ready = convert(networkBin, "ScenarioNetworkProperties.xml", network);
      }
      // No message is needed here, as `convert` has already named the file that failed.
      if (!ready) return;
      // Nothing is handed over until the scenario is read whole.
      request.propertiesText = std::move(properties);
      request.scenarioXml = std::move(xml);
      request.scenarioKept = std::move(kept);
      request.networkPropertiesText = std::move(network);
      request.stockListBuilt = false;
      handedOver = true;
    }
  }
  if (handedOver && show) show(std::move(request));
}

// ---- saved copies and the simulator ---------------------------------------------------

std::string frmShowRoutes::SavedCopiesFolder() const {
  // List1_MouseDown empties this path with each new route, so the copy commands cannot act on a
  // scenario of the route shown before. Callers stop on an empty result, the user having been told
  // here.
  if (File2->Path().empty()) ui::MsgBox(NoSavedCopiesShown(), ui::vbExclamation);
  return File2->Path();
}

void frmShowRoutes::Command15_Click() {
  ProcedureScope scope("Command15_Click");
  EnableScenarioCommands();
  const std::string name = SelectedScenarioName();
  if (name.empty()) return;
  scenarioFolder_ = (paths::InternalPath(routeFolder_) / "Scenarios" / name).Text();
  // The pattern keeps the checksum files out of the list, since a name such as CurrentSave.bin.MD5
  // does not end in .bin.
  File2->SetPattern("*.bin");
  File2->SetPath(scenarioFolder_);
}

// Copies the current save of the shown scenario under a typed name, with its checksum when there
// is one. Cancelling the input box or leaving it empty ends the command without a message.
void frmShowRoutes::Command4_Click() {
  ProcedureScope scope("Command4_Click");
  const std::string folder = SavedCopiesFolder();
  if (folder.empty()) return;
  const std::string typed = ui::InputBox("Save CurrentSave.bin as");
  if (typed.empty()) return;
  // An empty result means the typed name was refused. The message quotes what was typed, as there
  // is no accepted name to show.
  const std::string name = browser::SavedCopyName(typed);
  if (name.empty()) {
    ui::MsgBox("\"" + typed + "\" cannot be the name of a saved copy.\r\nType a plain file name other than the "
               "scenario's own files.",
               ui::vbExclamation);
    return;
  }
  const std::string current = paths::Join(folder, browser::kCurrentSave);
  // A folder that may not be written to is told, naming the copy and the reason.
  const std::string copy = paths::Join(folder, name);
  const char* notMade = "The saved copy was not made:";
  const bool copied = RunFileStep(kModule, notMade, copy, [&] { browser::ReplaceWithCopy(current, copy); });
  // The checksum follows only a save that was copied. Its name is the whole file name with .MD5
  // added: trip.bin goes with trip.bin.MD5.
  if (copied && FileExists(current + ".MD5"))
    RunFileStep(kModule, notMade, copy + ".MD5", [&] { browser::ReplaceWithCopy(current + ".MD5", copy + ".MD5"); });
  File2->Refresh();
}

void frmShowRoutes::Command5_Click() {
  ProcedureScope scope("Command5_Click");
  const std::string folder = SavedCopiesFolder();
  if (folder.empty()) return;
  const std::string selected = File2->FileName();
  // Taking CurrentSave.bin as the source would mean replacing the file with itself.
  if (selected.empty() || cp1252::EqualsNoCase(selected, browser::kCurrentSave)) {
    ui::MsgBox("Select a saved copy other than CurrentSave.bin first.", ui::vbExclamation);
    return;
  }
  if (ui::MsgBox("This operation will delete your CurrentSave.bin file for this Scenario and replace it\r\nwith the "
                 "selected file. Proceed?",
                 ui::vbYesNo + ui::vbExclamation) != ui::vbYes)
    return;
  const std::string current = paths::Join(folder, browser::kCurrentSave);
  const std::string source = paths::Join(folder, selected);
  // CurrentSave.bin and its checksum are each replaced by a complete copy, never
  // deleted first; a checksum that belonged to the old save goes once the save is in.
  if (RunFileStep(kModule, kSaveNotReplaced, current, [&] { browser::ReplaceWithCopy(source, current); })) {
    // A chosen trip.bin with trip.bin.MD5 brings its checksum along. Without one,
    // CurrentSave.bin.MD5 is deleted, because it would describe the save that has just been
    // replaced.
    if (FileExists(source + ".MD5"))
      RunFileStep(kModule, kSaveNotReplaced, current + ".MD5",
                  [&] { browser::ReplaceWithCopy(source + ".MD5", current + ".MD5"); });
    else RunFileStep(kModule, kSaveNotReplaced, current + ".MD5", [&] { fileops::DeleteFile(current + ".MD5"); });
  }
  File2->Refresh();
}

void frmShowRoutes::Command6_Click() {
  ProcedureScope scope("Command6_Click");
  // An empty list counts as no choice, which leads straight to the start of the simulator.
  const std::string selected = File2->ListCount() > 0 ? File2->FileName() : std::string();
  // A listed saved copy (not CurrentSave.bin itself) becomes the save the simulator
  // starts with; without one the simulator starts at once.
  if (!selected.empty() && !cp1252::EqualsNoCase(selected, browser::kCurrentSave)) {
    // Answering No ends the whole command: the save is kept and the simulator is not started
    // either.
    if (ui::MsgBox("This operation will delete your CurrentSave.bin file for this Scenario. If you have not saved "
                   "it,\r\nand wish to do so click NO and save it before proceeding. Proceed?",
                   ui::vbYesNo + ui::vbExclamation) != ui::vbYes)
      return;
    const std::string folder = File2->Path();
    const std::string current = paths::Join(folder, browser::kCurrentSave);
    RunFileStep(kModule, kSaveNotReplaced, current,
                [&] { browser::ReplaceWithCopy(paths::Join(folder, selected), current); });
    File2->Refresh();
  }
  const process::StartResult started = process::StartSimulator(SimulatorPath);
  if (!started.started)
    ui::MsgBox("The simulator could not be started.\r\n" + started.problem, ui::vbExclamation);
}

// ---- repairs --------------------------------------------------------------------------

void frmShowRoutes::Command11_Click() {
  ProcedureScope scope("Command11_Click");
  const std::string name = SelectedScenarioName();
  const bool listed = List3->Rows() > List3->FixedRows();
  if (listed && !name.empty()) scenarioFolder_ = ScenarioFolderOf(name);
  // With nothing selected the folder is passed on empty and not joined, so the repair receives a
  // missing selection as such and not as a path to the Scenarios folder.
  repair::RemoveEmptyConsists(kModule, listed, name.empty() ? name : ScenarioFolderOf(name));
}

// Shared by the career and timetable buttons; `change` selects the conversion and the procedure
// name for error reports. The repair receives the state of the list and the selection along with
// the folders, and the colours of the rows are refreshed afterwards.
void frmShowRoutes::MakeStandard(repair::ClassChange change) {
  ProcedureScope scope(change == repair::ClassChange::Career ? "Command14_Click" : "Command16_Click");
  // Noted before the repair runs, so the colours are refreshed on the rows that were selected at
  // the press, whatever happens to the selection meanwhile.
  std::vector<long> rows;
  for (long i = 0; i < List3->SelectedRows(); ++i) rows.push_back(List3->SelectedRow(i));
  std::vector<std::string> folders;
  // Empty names stay in the list as empty folders, which keeps one entry for each selected row.
  for (const std::string& name : SelectedScenarioNames()) folders.push_back(name.empty() ? name : ScenarioFolderOf(name));
  repair::MakeSelectedStandard(kModule, List3->Rows() > List3->FixedRows(), FirstSelectedScenarioRow() >= 0, folders,
                               change);
  // The list shows each scenario's class as its file now holds it.
  ShowClassesOf(rows);
}

// Reads each scenario's properties file again and recolours the first column of its row. It relies
// on the rows still matching listedFolders_, so it has to run before any new listing.
void frmShowRoutes::ShowClassesOf(const std::vector<long>& rows) {
  for (long r : rows) {
    if (r < List3->FixedRows() || r >= List3->Rows()) continue;
    const std::string name = NameOfRow(r);
    if (name.empty()) continue;
    std::string text;
    // An unreadable file is passed over without a message, and the row keeps the colour it had.
    if (!RunQuietly([&] { ReadTextFile(paths::Join(ScenarioFolderOf(name), "ScenarioProperties.xml"), text); })) continue;
    const browser::ScenarioFacts facts = browser::ScenarioOf(text, LanguageName);
    // The colour is optional; when the file yields none, the row is left alone.
    if (facts.colour) List3->SetCellForeColor(r, 0, *facts.colour);
  }
}

void frmShowRoutes::Command14_Click() { MakeStandard(repair::ClassChange::Career); }
void frmShowRoutes::Command16_Click() { MakeStandard(repair::ClassChange::Timetable); }

// ---- revert, delete, invalid scenarios ------------------------------------------------

void frmShowRoutes::Command3_Click() {
  ProcedureScope scope("Command3_Click");
  std::string name;
  for (long r = List3->FixedRows(); r < List3->Rows(); ++r) {
    if (!List3->IsSelected(r)) continue;
    name = NameOfRow(r);
    List3->SetIsSelected(r, false);
  }
  if (name.empty()) {
    LanguageMsgBox(kModule, {559}, ui::vbExclamation);
    return;
  }
  ui::BusyScope busy;
  // Problems come back through this callback and are reported one at a time under this command's
  // name.
  browser::RevertScenario((paths::InternalPath(routeFolder_) / "Scenarios" / name).Text(), [](int number, const std::string& text) {
    ReportError(kModule, "Command3_Click", number, text);
  });
}

// Deletes the selected scenarios after a confirmation and lists the route again. All folder names
// are gathered before the first deletion, so the walk does not depend on the grid while the disk
// changes.
void frmShowRoutes::Command8_Click() {
  ProcedureScope scope("Command8_Click");
  if (FirstSelectedScenarioRow() < 0) {
    LanguageMsgBox(kModule, {559}, ui::vbExclamation);
    return;
  }
  if (LanguageMsgBox(kModule, {558}, ui::vbYesNo + ui::vbExclamation) != ui::vbYes) return;
  const std::vector<std::string> names = SelectedScenarioNames();
  // The folders are named first; a row with no folder name ends the walk there.
  std::vector<std::string> folders;
  bool unnamed = false;
  for (const std::string& name : names) {
    // With the names A, B, empty and C, the folders of A and B are still deleted, C is not looked
    // at, and the message about the missing name follows the walk.
    if (name.empty()) {
      unnamed = true;
      break;
    }
    const std::string folder = ScenarioFolderOf(name);
    // A folder that is not accepted as deletable within scenariosFolder_ is left out without a
    // message.
    if (browser::DeletableScenarioFolder(scenariosFolder_, folder)) folders.push_back(folder);
  }
  {
    ui::BusyScope busy;
    // scenarioFolder_ follows the walk and ends on the last folder worked on. DeleteFolderDone
    // runs off the window's thread, so it may not touch the controls.
    DeleteFolders(folders, false, [&](std::size_t i) { scenarioFolder_ = folders[i]; }, DeleteFolderDone);
  }
  if (unnamed) LanguageMsgBox(kModule, {559}, ui::vbExclamation);
  // Lists the same route again through listedRoute_, so the grid and listedFolders_ match what is
  // left on disk.
  Command1_Click();
}

void frmShowRoutes::Command13_Click() {
  ProcedureScope scope("Command13_Click");
  // The result grid shows these folders in its plain mode, whatever list it showed last.
  if (!CloseForGood<frmListRS>()) return;
  frmListRS* list = frmListRS::Instance();
  list->SetInvalidScenarioMode(true);
  list->List1->SetRows(1);
  // The rows hold the display form of each path. DeleteInvalidScenarioFolders forms the same text
  // again to find the recorded folder, so both places have to use DisplayText.
  for (const std::string& folder : invalidFolders_) list->List1->AddItem(paths::DisplayText(folder));
  list->Label4->setText(QString::number(list->List1->Rows() - 1));
  frmListRS::ShowModal();
  // The window may be gone once the modal display ends. Only one that is still loaded is switched
  // back, so that its next use does not start in this mode.
  if (frmListRS::IsLoaded()) frmListRS::Instance()->SetInvalidScenarioMode(false);
}

// Carries out the delete button of the result grid while that shows the invalid scenarios. The
// folders come from the open route window, so without that window nothing is done.
void DeleteInvalidScenarioFolders(frmListRS& window) {
  ProcedureScope scope("Command12_Click");
  const frmShowRoutes* listed = ui::OpenWindow<frmShowRoutes>();
  if (!listed) return;
  if (ui::MsgBox("If you do not have a back-up of the folder you are about to alter, I suggest\r\n"
                 "you make one before carrying out this procedure!",
                 ui::vbOKCancel + ui::vbExclamation) != ui::vbOK)
    return;
  // Each row shows a folder the listing recorded; that recorded folder is deleted, never
  // a path read back from the grid.
  FlexGrid* grid = window.List1;
  std::vector<std::string> folders;
  for (long r = grid->FixedRows(); r < grid->Rows(); ++r) {
    if (!grid->IsSelected(r)) continue;
    const std::string shown = vb::Trim(grid->TextMatrix(r, 0));
    for (const std::string& folder : listed->InvalidFolders()) {
      // An empty row matches no folder. The first recorded folder with the same display text is
      // taken and the search ends there, so one row adds at most one folder.
      if (shown.empty() || paths::DisplayText(folder) != shown) continue;
      if (browser::DeletableScenarioFolder(listed->ScenariosFolder(), folder)) folders.push_back(folder);
      break;
    }
  }
  bool all = true;
  {
    ui::BusyScope busy;
    // Passing true skips folders that have disappeared since the listing. No callback is needed,
    // because no member follows this walk.
    all = DeleteFolders(folders, true, {});
  }
  // A close of the window during the walk ends it: not every folder was deleted then.
  if (all) ui::MsgBox("All selected folders have been deleted.", ui::vbInformation);
  window.Command12->hide();  // shown again when the window next becomes active in that mode
}
