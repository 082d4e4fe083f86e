/*
 * Lists a blueprint's values and those of the engine simulation it names in two grids, and writes
 * edited numbers back to the simulator's files. Form_Load fills the first grid and finds the
 * simulation's path; RunPass then converts that binary to XML and fills the second. Each Sheet
 * ties a grid to its text, its changed flag and its row list, and these must stay in step, because
 * WriteBack finds an element by the position stored with its row. Edits change only the text in
 * memory until a save button passes it to Save, which converts it and replaces the target.
 */
#include "physics/frmPhysics.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "foundation/ConvertWhileBusy.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "physics/frmGraphs.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TabPages.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/WindowExit.h"

namespace {
constexpr const char* kModule = "frmPhysics";
// The engine simulation's work files; the blueprint's are the opener's.
constexpr const char* kWorkFolder = "Physics";

// The heading cells; the runs of blanks give the columns their widths.
const std::string kHeadings[] = {"Item" + std::string(67, ' '), "Data" + std::string(174, ' '),
                                 "Key" + std::string(78, ' ')};

void Tell(const std::string& text, int icon = ui::vbExclamation) { ui::MsgBox(text, icon + ui::vbOKOnly); }
}  // namespace

// The order matters: the grids must exist before the sheets take their pointers, and Form_Load
// runs last because it fills those sheets. The blueprint's text is copied out of the request
// because request_ is const while edits change blueprintXml_.
frmPhysics::frmPhysics(const Request& request)
    : QWidget(nullptr, Qt::Window), request_(request), blueprintXml_(request.blueprintXml) {
  setObjectName("frmPhysics");
  setWindowTitle("Display Physics");
  resize(ui::TwipsToPixels(18000), ui::TwipsToPixels(9000));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  Label1 = new QLabel("Stock being checked", this);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(Label1);
  top->addWidget(Label2, 1);
  layout->addLayout(top);

  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    return b;
  };
  SSTab1 = new TabPages(this);
  SSTab1->setObjectName("SSTab1");
  layout->addWidget(SSTab1, 1);
  // The table holds the addresses of the member pointers, so the loop below can create both pages
  // alike and still set VSFG1, VSFG2, Command4 and Command5.
  const struct {
    const char* caption;
    FlexGrid** grid;
    const char* gridName;
    QPushButton** save;
    const char* saveName;
  } tabs[] = {{"Engine Data", &VSFG1, "VSFG1", &Command4, "Command4"},
              {"Engine Simulation Data", &VSFG2, "VSFG2", &Command5, "Command5"}};
  for (const auto& tab : tabs) {
    QWidget* page = SSTab1->AddPage(tab.caption);
    auto* pageLayout = new QVBoxLayout(page);
    // The top margin adds the tab bar's height, so that the grid starts below the bar.
    pageLayout->setContentsMargins(6, SSTab1->Bar()->sizeHint().height() + 6, 6, 6);
    *tab.grid = new FlexGrid(page);
    (*tab.grid)->setObjectName(tab.gridName);
    pageLayout->addWidget(*tab.grid, 1);
    *tab.save = button(tab.saveName, "Save Changes");
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(*tab.save);
    pageLayout->addLayout(row);
  }
  Command2 = button("Command2", "Add Simulation File to Grid");
  Command6 = button("Command6", "Steam Simulation");
  Command3 = button("Command3", "Show Graphs");
  Command1 = button("Command1", "&Exit");
  auto* buttons = new QHBoxLayout();
  for (QPushButton* b : {Command2, Command6, Command3}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(Command1);
  layout->addLayout(buttons);

  // The sheets point at members of this window, so WriteBack can serve both grids without knowing
  // which text or flag it changes.
  blueprintSheet_ = {VSFG1, &blueprintXml_, &blueprintChanged_, {}};
  engineSimSheet_ = {VSFG2, &engineSimXml_, &engineSimChanged_, {}};
  ui::ClosesItsWindow(Command1);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(VSFG1, &FlexGrid::CellChanged, this, [this](long r, long c) { VSFG1_CellChanged(r, c); });
  connect(VSFG2, &FlexGrid::CellChanged, this, [this](long r, long c) { VSFG2_CellChanged(r, c); });
  connect(VSFG1, &FlexGrid::Click, this, [] { const ProcedureScope procedure("VSFG1_Click"); });
  connect(VSFG2, &FlexGrid::Click, this, [] { const ProcedureScope procedure("VSFG2_Click"); });
  Form_Load();
}

// Leaves only the heading row and four columns: three shown, and a hidden one with each element's
// position in the text.
void frmPhysics::Format(FlexGrid& grid) {
  grid.SetCols(4);
  grid.SetRows(1);
  grid.SetFixedRows(1);
  grid.SetFixedCols(0);
  const QFontMetrics metrics(grid.font());
  for (long c = 0; c < 3; ++c) {
    grid.SetTextMatrix(0, c, vb::Trim(kHeadings[c]));
    // The untrimmed heading sets the width: its trailing blanks are measured in the grid's font, 8
    // pixels are added and the sum becomes twips. The cell itself shows the trimmed heading.
    grid.SetColWidth(c, ui::PixelsToTwips(metrics.horizontalAdvance(cp1252::ToQString(kHeadings[c])) + 8));
  }
  grid.SetColHidden(3, true);
  // Only Data can be typed into; WriteBack relies on Item and the hidden position staying as they
  // were filled.
  grid.SetEditableCols({1});
}

void frmPhysics::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] {
    SetCaptions({{this, 218}, {Label1, 221}, {Command2, 223}, {Command6, 222}, {Command3, 224},
                 {Command1, 9}, {Command4, 176}, {Command5, 176}});
    SSTab1->SetTabCaption(0, cp1252::ToQString(LangText(219)));
    SSTab1->SetTabCaption(1, cp1252::ToQString(LangText(220)));
  });
  Label2->setText(paths::Display(request_.blueprintPath));
  Format(*VSFG1);
  Format(*VSFG2);
  // Stays off until RunPass has a simulation path to work on.
  Command3->setEnabled(false);

  std::string engineSimId;
  const physics::Fill fill = physics::BlueprintFill(blueprintXml_, engineSimId);
  AddRows(blueprintSheet_, fill.rows);
  // Without an id the path stays empty, and RunPass then stops with a message instead of
  // converting.
  if (!engineSimId.empty()) engineSimPath_ = (paths::InternalPath(SimulatorPath) / "Assets" / engineSimId).Text();
  ReportFill(fill, "The blueprint");
  if (request_.steam) Command6_Click();
  else Command2_Click();
}

// Adds each row to the grid and to sheet.rows together, so that grid row r is always rows[r - 1];
// row 0 is the heading. The tabs split the text into columns 0 to 3, the last being the position.
void frmPhysics::AddRows(Sheet& sheet, const std::vector<physics::Row>& rows) {
  for (const physics::Row& row : rows) {
    sheet.grid->AddItem(row.item + "\t" + row.data + "\t" + row.key + "\t" + std::to_string(row.position));
    sheet.rows.push_back(row);
  }
}

// One message for what a fill could not read: where it lost its place, and the
// blueprint references it found incomplete.
void frmPhysics::ReportFill(const physics::Fill& fill, const std::string& what) {
  std::string text;
  if (!fill.lostAt.empty())
    text = what + " has no element <" + fill.lostAt + "> where it was looked for, so the values after it are not listed.";
  if (!fill.missingReferences.empty()) {
    // A fill can have both problems; a blank line then separates them within the one message.
    if (!text.empty()) text += "\r\n\r\n";
    text += what + " holds blueprint references without Provider, Product or BlueprintID:";
    for (const std::string& container : fill.missingReferences)
      text += "\r\n" + (container.empty() ? std::string("(a child entry)") : container);
  }
  if (!text.empty()) Tell(text);
}

void frmPhysics::Command1_Click() { close(); }

void frmPhysics::Command2_Click() { RunPass(false, "Command2_Click"); }

void frmPhysics::Command6_Click() { RunPass(true, "Command6_Click"); }

void frmPhysics::Command3_Click() {
  const ProcedureScope procedure("Command3_Click");
  HandCurvesToOpenGraphs();
  // Passes all curves gathered by the window's passes so far, not just those of the last one.
  ui::ShowModeless<frmGraphs>(frmGraphs::Request{request_.stockName, request_.steam, curves_});
}

void frmPhysics::HandCurvesToOpenGraphs() const {
  if (frmGraphs* graphs = ui::OpenWindow<frmGraphs>())
    graphs->Take(frmGraphs::Request{request_.stockName, request_.steam, curves_});
}

void frmPhysics::RunPass(bool steam, const char* name) {
  const ProcedureScope procedure(name);
  // Yes leaves without running the pass, so that the user can save first. Going on replaces the
  // simulation's text, and its unsaved edits with it; the blueprint's edits stay, as a pass does
  // not touch that text.
  if (blueprintChanged_ || engineSimChanged_) {
    if (ui::MsgBox("You have changed some Data, do you wish to SAVE it before\r\nadding the Simulation File to the grid?",
                   ui::vbYesNo + ui::vbExclamation) == ui::vbYes)
      return;
  }
  if (engineSimPath_.empty()) {
    Tell("There is apparently no Engine Simulation file called by this .bin file");
    return;
  }
  // Comes before the conversion, so the button stays enabled even when the conversion fails.
  Command3->setEnabled(true);
  RunStep(kModule, [&] {
    const size_t slash = engineSimPath_.rfind('\\');
    const std::string folder = engineSimPath_.substr(0, slash);
    const std::string name = engineSimPath_.substr(slash + 1);
    // Drops a three-letter extension but keeps the dot: "sim.xml" gives "sim.", from which
    // "sim.bin" and "sim.xml" are built. A name of three characters or fewer is kept whole.
    const std::string stem = name.size() > 3 ? name.substr(0, name.size() - 3) : name;
    // Kept for Command5_Click, which names its work files by it.
    engineSimStem_ = stem;
    const std::string binary = paths::Join(folder, stem + "bin");
    const std::string work = paths::Join(workfolder::Ensure(kWorkFolder), stem + "xml");
    // Converted on a worker while the window stays painted, the user's input held back.
    const converter::Result made = [&] {
      // The scope ends with this lambda, so the busy state is over before a failure message opens.
      const ui::BusyScope busy;
      return converter::ToXmlWhileBusy(binary, work);
    }();
    // Returning here leaves the text, rows and curves of an earlier pass as they were.
    if (!made) {
      Tell("The engine simulation\r\n" + paths::DisplayText(binary) + "\r\ncould not be converted to XML, so its values are not listed.\r\n" +
           made.Details());
      return;
    }
    std::string xml;
    ReadTextFile(work, xml);
    engineSimXml_ = std::move(xml);
    // Belongs to the text just read: Save needs it to turn that text back into a binary, so the
    // two are replaced together.
    engineSimKept_ = made.kept;
    engineSimChanged_ = false;
    physics::CurvePaths curves;
    const physics::Fill fill =
        steam ? physics::SteamPass(engineSimXml_, SimulatorPath, curves) : physics::DieselPass(engineSimXml_, SimulatorPath, curves);
    AddRows(engineSimSheet_, fill.rows);
    // A curve this pass found replaces what an earlier pass of the window found.
    for (const auto& [key, value] : curves) curves_[key] = value;
    HandCurvesToOpenGraphs();
    ReportFill(fill, "The engine simulation");
  });
}

// Only column 1 leads to a write, so a change in the hidden position column, which WriteBack
// itself rewrites, cannot start another.
void frmPhysics::VSFG1_CellChanged(long, long col) {
  const ProcedureScope procedure("VSFG1_CellChanged");
  if (col == 1) WriteBack(blueprintSheet_);
}

void frmPhysics::VSFG2_CellChanged(long, long col) {
  const ProcedureScope procedure("VSFG2_CellChanged");
  if (col == 1) WriteBack(engineSimSheet_);
}

// Writes the number in the current row's Data cell into the element the row shows.
// Rows after it keep pointing at their elements when the text's length changes.
void frmPhysics::WriteBack(Sheet& sheet) {
  FlexGrid& grid = *sheet.grid;
  const long row = grid.Row();
  // Row 0 is the heading and has no entry in sheet.rows.
  if (row < 1 || row >= grid.Rows()) return;
  const std::string value = vb::Trim(grid.TextMatrix(row, 1));
  // Anything that is not a number is ignored without a message; the text, the row list and the
  // changed flag stay untouched.
  if (!physics::IsSimulatorNumber(value)) return;
  const std::string item = grid.TextMatrix(row, 0);
  const long position = static_cast<long>(vb::Val(grid.TextMatrix(row, 3)));
  // The heading shifts the index by one: grid row 3 is rows[2].
  physics::Row& shown = sheet.rows[static_cast<size_t>(row - 1)];
  if (shown.kind == physics::Row::Reference || shown.kind == physics::Row::Empty) {
    Tell("The row " + (item.empty() ? std::string("shown") : item) +
         " has no value of its own to change (it shows a blueprint reference or an empty element), so nothing was written.");
    return;
  }
  const physics::WriteBack w = physics::PutDetail(*sheet.text, position, item, value);
  // Only Written gets past this switch; the other outcomes return before the row list or the
  // changed flag is touched.
  switch (w.outcome) {
    case physics::WriteBack::Written:
      break;
    case physics::WriteBack::NotAValue:
      Tell("The element " + item + " holds other elements, not a value, so nothing was written.");
      return;
    case physics::WriteBack::NotFound:
    case physics::WriteBack::Failed:
      ui::MsgBox("The Key " + item + " was not found", ui::vbCritical + ui::vbOKOnly);
      return;
  }
  shown.data = value;
  // A new value of another length moves what follows it. With w.at 400 and w.delta 2, a row at 520
  // becomes 522, while one at 400 or before stays.
  if (w.delta != 0) {
    // Each row is tested by its position, so the result does not depend on the grid listing
    // elements in the order of the text.
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
      physics::Row& later = sheet.rows[i];
      if (later.position > w.at) {
        later.position += w.delta;
        // The hidden cell must follow the row list, because the next edit reads its position from
        // the cell.
        grid.SetTextMatrix(static_cast<long>(i) + 1, 3, std::to_string(later.position));
      }
    }
  }
  *sheet.changed = true;
}

// Writes `text` to <workStem>xml, converts it to <workStem>bin and puts that in place of
// `target` with a numbered backup. On any failure the user is told and `target` stays.
bool frmPhysics::Save(const std::string& text, const serz::Kept& kept, const std::string& workStem,
                      const std::string& target) {
  // Checked before any work file is written, so an empty or incomplete text never reaches the
  // conversion.
  if (target.empty() || workStem.empty() || !converter::IsCompleteXml(text)) {
    Tell("There is no text to save; the file was left as it was.");
    return false;
  }
  const std::string xmlWork = workStem + "xml";
  const std::string binWork = workStem + "bin";
  if (FileExists(xmlWork)) fileops::DeleteFile(xmlWork);
  if (!WriteTextFile(xmlWork, text)) return false;
  const converter::Result made = [&] {
    const ui::BusyScope busy;
    return converter::ToBinWhileBusy(xmlWork, binWork, kept);
  }();
  // The target has not been touched up to here; only a finished binary goes on to replace it.
  if (!made) {
    Tell("The file\r\n" + paths::DisplayText(target) + "\r\ncould not be converted back; it was left as it was.\r\n" + made.Details());
    return false;
  }
  // With no free backup name the user is asked; No leaves the file as it was.
  const converter::ReplaceResult put = converter::ReplaceWithBackupOrAsk(target, binWork);
  if (!put.replaced) {
    Tell("The file\r\n" + paths::DisplayText(target) + "\r\ncould not be written; it was left as it was.\r\n" + put.problem);
    return false;
  }
  return true;
}

// A return inside the step leaves only the lambda, so the outcome travels in `saved`. The changed
// flag is cleared only once the file has been replaced, so after a failed save RunPass still asks
// about the edits.
bool frmPhysics::Command4_Click() {
  const ProcedureScope procedure("Command4_Click");
  bool saved = false;
  RunStep(kModule, [&] {
    if (!Save(blueprintXml_, request_.blueprintKept, request_.xmlStem, request_.blueprintPath)) return;
    blueprintChanged_ = false;
    saved = true;
  });
  return saved;
}

bool frmPhysics::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  bool saved = false;
  RunStep(kModule, [&] {
    // The text is empty until a pass has converted the simulation. The length test keeps the
    // subtraction of 3 below from wrapping around.
    if (engineSimXml_.empty() || engineSimPath_.size() < 3) {
      Tell("No engine simulation is listed, so there is nothing to save.");
      return;
    }
    // Swaps the last three characters, so a path ending in "sim.xml" gives the "sim.bin" that
    // RunPass read.
    const std::string target = engineSimPath_.substr(0, engineSimPath_.size() - 3) + "bin";
    if (!Save(engineSimXml_, engineSimKept_, paths::Join(workfolder::Ensure(kWorkFolder), engineSimStem_), target)) return;
    engineSimChanged_ = false;
    saved = true;
  });
  // Unlike the blueprint's save, a successful one here closes the window, after the step has
  // ended.
  if (saved) close();
  return saved;
}
