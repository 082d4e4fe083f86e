/*
 * Converts a consist blueprint to XML on a worker, then lets the user edit that text in a modal
 * window and converts it back on Save. The working copy, text_, starts equal to request_.text; the
 * route buttons change it at once, while the typed fields are written into it during Save. The
 * changed_ flag records key presses and route edits, and it decides both whether Save writes the
 * fields and whether closing asks for confirmation. The kept data from the first conversion must
 * travel with the request, because the conversion back needs it.
 */
#include "scenarios/frmEdQD.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "scenarios/QuickDriveCheck.h"
#include "scenarios/QuickDriveEdit.h"
#include "scenarios/QuickDriveText.h"
#include "scenarios/ScenarioBrowser.h"

namespace {

constexpr const char* kModule = "frmEdQD";

using cp1252::S8;
using cp1252::Q;

// The rows of a grid marked selected, top first.
std::vector<long> SelectedRows(const FlexGrid* grid) {
  // Grid row numbers in selection order; callers read cells by these numbers, so they must be used
  // before rows are removed.
  std::vector<long> rows;
  for (long i = 0; i < grid->SelectedRows(); ++i) rows.push_back(grid->SelectedRow(i));
  return rows;
}

}  // namespace

// The busy scope covers the conversion alone and ends before the message or the modal window
// appears, so that either can take the user's input.
void frmEdQD::Edit(const std::string& path, const std::string& folder, const std::string& stem) {
  Request request{path, folder, stem, {}, {}};
  converter::Result converted;
  {
    ui::BusyScope busy;
    const converter::Kind kind = converter::CurrentKind();
    std::string work;
    // The stem still ends in its dot, so "Coal Run." + "xml" gives "Coal Run.xml".
    RunStep(kModule, [&] { work = paths::Join(workfolder::Ensure(kWorkFolder), stem + "xml"); });
    // The worker fills request and the local xml by reference. That holds because work::Run hands
    // back the conversion's result, so those locals outlive the work.
    converted = work::Run(busy, [&](const work::StopFlag&) {
      std::string xml;
      converter::Result r = converter::ToXmlText(kind, path, work, xml);
      request.text = std::move(xml);
      // Save passes this back to the converter; without it the conversion back would lack what the
      // first conversion set aside.
      request.kept = r.kept;
      return r;
    });
  }
  if (!converted) {
    ui::MsgBox("The consist " + paths::DisplayText(path) + " could not be opened:\r\n" + converted.Details(),
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  ui::ShowModal<frmEdQD>(request);
}

// The controls must exist before Form_Load fills them. The window deletes itself once a close is
// accepted, so it has to be created on the heap.
frmEdQD::frmEdQD(const Request& request) : QWidget(nullptr, Qt::Window), request_(request) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmEdQD>() = this;
  setObjectName("frmEdQD");
  setWindowTitle("QD Consist Editor");
  BuildControls();
  Form_Load();
}

frmEdQD::~frmEdQD() = default;

void frmEdQD::BuildControls() {
  auto button = [&](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(caption, this);
    b->setObjectName(name);
  };
  // Each box made here reports its key presses to eventFilter, which is how typing sets changed_.
  auto line = [&](QLineEdit*& box, const char* name) {
    box = new QLineEdit(this);
    box->setObjectName(name);
    box->installEventFilter(this);
  };
  Label4 = new QLabel(this);
  Label4->setObjectName("Label4");
  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  line(Text2, "Text2");
  line(Text3, "Text3");
  line(Text4, "Text4");
  line(Text5, "Text5");
  line(Text6, "Text6");
  Combo1 = new QComboBox(this);
  Combo1->setObjectName("Combo1");
  Combo1->setEditable(true);
  // An editable combo box has an inner line edit of its own, so both are watched and a key
  // delivered to either one counts as a change.
  Combo1->installEventFilter(this);
  Combo1->lineEdit()->installEventFilter(this);
  List2 = new FlexGrid(this);
  List2->setObjectName("List2");
  List2->SetCols(1);
  List2->SetFixedRows(0);
  List2->SetFixedCols(0);
  List2->SetRows(0);
  List2->SetColWidth(0, 5000);
  List2->SetGridSelectionMode(FlexGrid::SelectionListBox);
  List1 = new FlexGrid(this);
  List1->setObjectName("List1");
  List1->SetCols(3);
  List1->SetFixedRows(0);
  List1->SetFixedCols(0);
  List1->SetRows(0);
  List1->SetColWidth(0, 3000);
  List1->SetColWidth(1, 4000);
  List1->SetColWidth(2, 600);
  button(Command1, "Command1", "Exit");
  button(Command2, "Command2", "Remove Selected Route(s)");
  button(Command3, "Command3", "Add Selected Route(s)");
  button(Command4, "Command4", "Save");

  auto* fields = new QGridLayout;
  int row = 0;
  // The row counter is shared by reference and moves on after each box, so the order of the calls
  // below is the order on screen: Loco Name in row 0, Consist Type in row 5.
  auto field = [&](const char* caption, QWidget* box) {
    fields->addWidget(new QLabel(caption, this), row, 0);
    fields->addWidget(box, row++, 1);
  };
  field("Loco Name", Text2);
  field("Display Name", Text3);
  field("Era - Start year", Text4);
  field("Era - End Year", Text5);
  field("Drivable Consist", Text6);
  field("Consist Type", Combo1);
  fields->setColumnStretch(1, 1);

  auto* top = new QHBoxLayout;
  auto* contents = new QVBoxLayout;
  contents->addWidget(new QLabel("Contents of QD Consist:-", this));
  contents->addWidget(Text1);
  top->addLayout(contents, 1);
  top->addLayout(fields, 1);

  auto* routes = new QGridLayout;
  routes->addWidget(new QLabel("Routes Available to this QD Consist as an AI consist.", this), 0, 0);
  routes->addWidget(new QLabel("Installed Routes, click on headers to sort on columns.", this), 0, 1);
  routes->addWidget(List2, 1, 0);
  routes->addWidget(List1, 1, 1);
  routes->addWidget(Command2, 2, 0);
  routes->addWidget(Command3, 2, 1);
  routes->setColumnStretch(0, 1);
  routes->setColumnStretch(1, 2);
  routes->setRowStretch(1, 1);

  auto* commands = new QHBoxLayout;
  commands->addWidget(Command4);
  commands->addStretch(1);
  commands->addWidget(Command1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label4);
  layout->addLayout(top, 1);
  layout->addLayout(routes, 1);
  layout->addLayout(commands);

  ui::ClosesItsWindow(Command1);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  resize(1000, 700);
}

void frmEdQD::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  // Filled before the early return below, so the types are there even when the text holds no
  // consist.
  for (const char* type : quickdrive::kConsistTypes) Combo1->addItem(type);
  Label4->setText(Q(paths::DisplayText(request_.path)));
  // request_.text stays as converted, and Save compares text_ with it to tell whether anything
  // really changed.
  text_ = request_.text;
  const qdedit::Loaded loaded = qdedit::Load(text_, LanguageName, SimulatorPath);
  // Anything but a consist blueprint (a fragment) shows only its path and the types.
  if (!loaded.consist) return;
  {
    // Names and paths as the file holds them are shown decoded ("Coal & Ore"); the save
    // puts the typed names back in the file's form. A vehicle's file is made of its
    // decoded values, never by decoding the simulator folder's name again.
    auto decoded = [](const std::string& text) { return XmlTextShown(text); };
    std::string contents;
    for (const std::string& vehicle : qdcheck::VehicleFiles(text_, SimulatorPath))
      contents += paths::DisplayText(vehicle) + "\r\n";
    Text1->setPlainText(cp1252::ToQStringLineFeeds(contents));
    // These strings go back to RemoveRoutes as the routes' identifiers, so they are listed exactly
    // as loaded, without decoding.
    for (const std::string& route : loaded.routes) List2->AddItem(route);
    Text2->setText(Q(decoded(loaded.locoName)));
    Text3->setText(Q(decoded(loaded.displayName)));
    Text4->setText(Q(loaded.eraStart));
    Text5->setText(Q(loaded.eraEnd));
    Text6->setText(Q(loaded.drivable));
    // Set as text rather than by index, so a type that is not among the listed ones still shows as
    // the file has it.
    Combo1->setEditText(Q(loaded.consistType));
  }
  ListInstalledRoutes();
  // An empty grid has no cell to select. Selecting a cell puts the grid on column 0 for the sort,
  // and clearing the mark leaves no route selected at the start, so Remove cannot act on a row the
  // user never chose.
  if (List2->Rows() > 0) {
    List2->Select(0, 0);
    List2->SetIsSelected(0, false);
    List2->Sort(FlexGrid::SortStringAscending);
  }
}

void frmEdQD::ListInstalledRoutes() {
  std::vector<browser::RouteRow> routes;
  RunStep(kModule, [&] { routes = browser::ListRoutes((paths::InternalPath(SimulatorPath) / "content" / "Routes").Text(), LanguageName); });
  for (size_t k = 0; k < routes.size(); ++k) {
    // The tabs split the entry into the grid's three columns: name, folder, and the position in
    // the list as ListRoutes returned it. Command3_Click reads the folder from column 1.
    List1->AddItem(routes[k].name + "\t" + routes[k].folder + "\t" + std::to_string(k));
  }
  List1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  if (List1->Rows() > 0) {
    // The selected cell is in column 1, the folder, and its mark is cleared again before the sort
    // so that no route starts selected.
    List1->Select(0, 1);
    List1->SetIsSelected(0, false);
    List1->Sort(FlexGrid::SortStringAscending);
  }
}

bool frmEdQD::eventFilter(QObject* watched, QEvent* event) {
  // A key pressed in a field is a change; a type chosen with the mouse alone is not.
  if (event->type() == QEvent::KeyPress) changed_ = true;
  // The event is passed on, not consumed, so the key still reaches the field.
  return QWidget::eventFilter(watched, event);
}

// ---- Exit ------------------------------------------------------------------------------------

void frmEdQD::Command1_Click() { close(); }

void frmEdQD::closeEvent(QCloseEvent* event) {
  // closing_ is tested first, so a close after a successful Save asks nothing even though changed_
  // is still true.
  if (!closing_ && changed_ &&
      ui::MsgBox("File may have been modified but not\r\nsaved, do you really wish to exit?",
                 ui::vbYesNo | ui::vbExclamation, ui::kProgramTitle) != ui::vbYes) {
    // Ignoring the event keeps the window and its edits; accepting it would delete both.
    event->ignore();
    return;
  }
  closing_ = true;
  event->accept();
}

// ---- the routes ------------------------------------------------------------------------------

void frmEdQD::Command2_Click() {
  const std::vector<long> rows = SelectedRows(List2);
  if (rows.empty()) {
    ui::MsgBox("You have not selected any consists?", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::vector<std::string> guids;
  for (long row : rows) guids.push_back(List2->TextMatrix(row, 0));
  // The text is edited before the grid, and a refused edit returns early, so the list keeps
  // matching the text.
  const qdedit::Edit edit = qdedit::RemoveRoutes(text_, guids);
  if (!edit) {
    ui::MsgBox(edit.problem, ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // Removed from the bottom up because each removal shifts the rows below it: with rows 1 and 3
  // selected, removing 1 first would turn 3 into 2.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) List2->RemoveItem(*row);
  changed_ = true;
}

void frmEdQD::Command3_Click() {
  const std::vector<long> rows = SelectedRows(List1);
  if (rows.empty()) {
    ui::MsgBox("You have not selected any routes?", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const quickdrive::Templates templates = quickdrive::LoadTemplates();
  // Checked before any text is built, since the route entries are made from this template.
  if (templates.qd6.empty()) {
    ui::MsgBox("The route entry template " + paths::DisplayText(paths::ProgramFile("Templates\\QD6.txt")) +
                   " is missing or empty: no route was added.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::string block;
  std::vector<std::string> added;
  // The entries are joined into one block and inserted by a single call, so one result covers the
  // whole selection and the grid gains its rows after that result is known.
  for (long row : rows) {
    const std::string guid = List1->TextMatrix(row, 1);
    block += quickdrive::AddedRouteText(templates, guid);
    added.push_back(guid);
  }
  const qdedit::Edit edit = qdedit::AddRoutes(text_, block);
  if (!edit) {
    ui::MsgBox(edit.problem, ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  for (const std::string& guid : added) List2->AddItem(guid);
  changed_ = true;
}

// ---- Save ------------------------------------------------------------------------------------

void frmEdQD::Command4_Click() {
  std::vector<std::string> dropped;
  // Route edits set changed_ too, so the fields are also checked and written after a route was
  // added or removed. Without a change, the text is converted as it stands.
  if (changed_) {
    // Validated before WriteFields touches text_, so a wrong value leaves the text unaltered and
    // the window open for correction.
    const std::optional<std::string> drivable = qdedit::DrivableValue(S8(Text6->text()));
    if (!drivable) {
      ui::MsgBox("Drivable Consist must be either\r\neTrue or eFalse, please correct it", ui::vbExclamation,
                 ui::kProgramTitle);
      return;
    }
    Text6->setText(Q(*drivable));
    // The values go in by position: loco name, display name, start year, end year, drivable, type.
    // The call changes text_ in place and returns the fields it could not place. If a route edit
    // has already changed text_, the save goes on and these are reported at the end.
    dropped = qdedit::WriteFields(text_,
                                  {S8(Text2->text()), S8(Text3->text()), S8(Text4->text()), S8(Text5->text()),
                                   *drivable, qdedit::ConsistTypeValue(S8(Combo1->currentText()))},
                                  LanguageName);
    // Typed values that found no element to go into leave the text as it was: no
    // conversion, no backup, and the user told what was not saved.
    if (!dropped.empty() && text_ == request_.text) {
      ui::MsgBox(qdedit::DroppedFieldsText(dropped, false) + "\r\n" + paths::DisplayText(request_.path) +
                     " was left as it was.",
                 ui::vbExclamation, ui::kProgramTitle);
      return;
    }
  }
  converter::Result converted;
  converter::ReplaceResult replaced;
  {
    ui::BusyScope busy;
    std::string work;
    RunStep(kModule, [&] { work = workfolder::Ensure(kWorkFolder); });
    const std::string xml = paths::Join(work, request_.stem + "xml");
    const std::string bin = paths::Join(work, request_.stem + "bin");
    const converter::Kind kind = converter::CurrentKind();
    converted = work::Run(busy, [&](const work::StopFlag&) {
      // Converts into the work folder, so a failed conversion never touches the blueprint itself.
      return converter::ToBinFromText(kind, text_, xml, bin, request_.kept);
    });
    // Runs after a good conversion only; otherwise replaced keeps its default value, which is why
    // converted is tested first below.
    if (converted) replaced = converter::ReplaceWithBackupOrAsk(request_.path, bin);
  }
  if (!converted) {
    ui::MsgBox("The consist could not be converted, so " + paths::DisplayText(request_.path) +
                   " was left as it was:\r\n" + converted.Details(),
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (!replaced) {
    ui::MsgBox(paths::DisplayText(request_.path) + " was not changed:\r\n" + replaced.problem, ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  if (dropped.empty()) ui::MsgBox("File has been modified.", ui::vbInformation, ui::kProgramTitle);
  else
    ui::MsgBox("File has been modified.\r\n" + qdedit::DroppedFieldsText(dropped, true), ui::vbExclamation,
               ui::kProgramTitle);
  // Must be set before close(), because changed_ is not reset and closeEvent would otherwise ask
  // about unsaved changes.
  closing_ = true;
  close();
}
