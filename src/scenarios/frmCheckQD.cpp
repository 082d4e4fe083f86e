/*
 * Scans a folder tree for Quick Drive files and shows one grid row for each file worth listing,
 * either in the check grid or in the spreadsheet grid. The three scan buttons all go through
 * RunScan, which sets up a scanner, and the scanner hands each match to CheckFile or ListFile.
 * Those convert the file to XML text, let the qdcheck functions judge it and add the resulting
 * row. The state of a run (missing vehicles, known files, converter kind, scanner pointer) lives
 * in members that are renewed at its start, so one scan at a time may run; the busy guard sees to
 * that.
 */
#include "scenarios/frmCheckQD.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/GridListFiles.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/WindowExit.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/WorkFolder.h"
#include "scenarios/QuickDriveCheck.h"
#include "scenarios/frmEdQD.h"

namespace {

constexpr const char* kModule = "frmCheckQD";

using cp1252::S8;

// N is taken from both arrays, so a header list and a width list of different lengths do not
// compile. The grid ends with its heading as the only row, which is what an empty grid looks like
// to the rest of the window.
template <size_t N>
void SetUpGrid(FlexGrid* grid, const std::array<const char*, N>& headers, const std::array<int, N>& widths) {
  grid->SetCols(static_cast<long>(N));
  grid->SetFixedRows(1);
  grid->SetFixedCols(0);
  grid->SetRows(1);
  for (size_t c = 0; c < N; ++c) {
    grid->SetTextMatrix(0, static_cast<long>(c), headers[c]);
    grid->SetColWidth(static_cast<long>(c), widths[c]);
  }
  grid->SetGridSelectionMode(FlexGrid::SelectionListBox);
}

}  // namespace

frmCheckQD::frmCheckQD() : QWidget(nullptr, Qt::Window) {
  // Qt deletes the window when it closes, so it has to be created with new and no pointer to it
  // may be used after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmCheckQD>() = this;
  setObjectName("frmCheckQD");
  setWindowTitle("Checking QD Consists and Fragments");
  BuildControls();
  // Loading comes last because it writes to the drive box, folder list and text boxes made by
  // BuildControls.
  Form_Load();
}

frmCheckQD::~frmCheckQD() = default;

void frmCheckQD::BuildControls() {
  auto button = [&](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(caption, this);
    b->setObjectName(name);
  };
  auto label = [&](QLabel*& l, const char* name) {
    l = new QLabel("0", this);
    l->setObjectName(name);
  };
  button(Command1, "Command1", "Check all QD Consists");
  button(Command2, "Command2", "Check all QD Fragments");
  button(Command7, "Command7", "List All QD Consists");
  button(Command6, "Command6", "Edit selected QD consist");
  button(Command4, "Command4", "Clear Grid");
  button(Command5, "Command5", "Save Grid");
  button(Command8, "Command8", "Save Spreadsheet");
  button(Command3, "Command3", "Exit");
  button(cmdAbort, "cmdAbort", "Abort");
  // Abort is enabled only while RunScan has a scanner to stop, and the spreadsheet button only
  // while ShowGrid shows the listing.
  cmdAbort->setEnabled(false);
  Command8->setEnabled(false);
  label(Label1, "Label1");
  label(Label2, "Label2");
  label(Label3, "Label3");
  Text1 = new QLineEdit("*.bin", this);
  Text1->setObjectName("Text1");
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  Dir1->setMaximumHeight(170);
  Grid1 = new FlexGrid(this);
  Grid1->setObjectName("Grid1");
  SetUpGrid(Grid1, qdcheck::kCheckHeaders, qdcheck::kCheckWidths);
  Grid2 = new FlexGrid(this);
  Grid2->setObjectName("Grid2");
  SetUpGrid(Grid2, qdcheck::kListingHeaders, qdcheck::kListingWidths);
  // Both grids sit in the same layout and ShowGrid swaps them, so the visible one takes the whole
  // space.
  Grid2->hide();

  auto* pick = new QGridLayout;
  pick->addWidget(Drive1, 0, 0);
  pick->addWidget(Dir1, 1, 0, 4, 1);
  pick->addWidget(new QLabel("File pattern", this), 0, 1);
  pick->addWidget(Text1, 0, 2);
  auto counted = [&](int row, QPushButton* command, QLabel* count) {
    pick->addWidget(command, row, 1, 1, 2);
    pick->addWidget(count, row, 3);
  };
  counted(1, Command1, Label1);
  counted(2, Command2, Label2);
  counted(3, Command7, Label3);
  pick->addWidget(Command6, 4, 1, 1, 2);
  pick->addWidget(new QLabel("Folder to check", this), 5, 0);
  pick->addWidget(Text2, 6, 0, 1, 4);
  pick->setColumnStretch(0, 2);
  pick->setColumnStretch(2, 1);

  auto* commands = new QHBoxLayout;
  for (QPushButton* b : {Command4, Command5, Command8, cmdAbort}) commands->addWidget(b);
  commands->addStretch(1);
  commands->addWidget(Command3);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pick);
  layout->addWidget(Grid1, 1);
  layout->addWidget(Grid2, 1);
  layout->addLayout(commands);

  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  ui::ClosesItsWindow(Command3);
  connect(cmdAbort, &QPushButton::clicked, this, [this] {
    // The scanner is a local of RunScan, and the pointer is set only during a scan; a click
    // outside one finds null and does nothing.
    if (scanner_) scanner_->StopScan();
  });
  resize(1000, 700);
}

void frmCheckQD::Form_Load() {
  RunStep(kModule, "Form_Load", [&] {
    ui::OpenOnSimulatorAssets(*Drive1, *Dir1, SimulatorPath, [this] { Drive1_Change(); });
  });
  Text1->setText("*.bin");
  // Only the checker's own work folder is emptied: other windows' work files stay.
  RunStep(kModule, "Form_Load", [&] { workXml_ = paths::Join(workfolder::Fresh(kWorkFolder), "blueprint.xml"); });
}

// ---- the folder ------------------------------------------------------------------------------

void frmCheckQD::Drive1_Change() {
  // An error while the drive is opened skips the last line of the block and is shown as a message
  // instead of leaving the handler.
  try {
    Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
    Text2->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path())));
  } catch (const RuntimeError& e) {
    ui::MsgBox("Error " + e.Description() + " occurred in Drive1_change", ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmCheckQD::Dir1_Change() { Text2->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path()))); }

// ---- the scans -------------------------------------------------------------------------------

void frmCheckQD::ShowGrid(bool spreadsheet) {
  // The spreadsheet button saves the second grid, so it is enabled together with that grid's
  // display.
  Grid1->setVisible(!spreadsheet);
  Grid2->setVisible(spreadsheet);
  Command8->setEnabled(spreadsheet);
}

void frmCheckQD::SetCount(QLabel* label, const FlexGrid* grid) {
  // Heading rows are not counted: 5 rows with 1 fixed row show "4".
  label->setText(QString::number(grid->Rows() - grid->FixedRows()));
}

void frmCheckQD::AddRow(FlexGrid* grid, const std::string& row, QLabel* count) {
  grid->AddItem(row);
  SetCount(count, grid);
  // Rows are numbered from 0 with the heading included, so the row just added is Rows() - 1.
  if (RowAdded) RowAdded(grid->Rows() - 1);
}

void frmCheckQD::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  // A second scan started inside a running one would clear its missing list and take over its
  // scanner pointer.
  if (ui::BusyScope::Active()) return;
  ShowGrid(false);
  // Remembered before the scan, so that Command6_Click knows what the check grid was last used
  // for, even when the scan is aborted.
  consistsListed_ = true;
  // The box may hold a typed folder, so the scan takes its text, turned back from display form,
  // and not the folder list's path.
  RunScan(Scan::Consists, paths::FromDisplayText(S8(Text2->text())));
}

void frmCheckQD::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  if (ui::BusyScope::Active()) return;
  ShowGrid(false);
  consistsListed_ = false;
  RunScan(Scan::Fragments, paths::FromDisplayText(S8(Text2->text())));
}

void frmCheckQD::Command7_Click() {
  const ProcedureScope procedure("Command7_Click");
  if (ui::BusyScope::Active()) return;
  if (ui::MsgBox("This option will display a spreadsheet covering all\r\n"
                 "QD Consists in your Assets folders. It may be saved\r\n"
                 "in Excel or .CSV format.      Continue ?",
                 ui::vbYesNo | ui::vbInformation, ui::kProgramTitle) != ui::vbYes)
    return;
  // The listing covers the whole Assets folder whatever the folder box says; the box and the
  // folder list are moved there to match.
  const std::string assets = paths::Join(SimulatorPath, "Assets");
  RunStep(kModule, [&] { Dir1->SetPath(assets); });
  Text2->setText(cp1252::ToQString(paths::DisplayText(assets)));
  // Each listing is the whole list once: the rows of an earlier one go.
  Grid2->SetRows(1);
  SetCount(Label3, Grid2);
  ShowGrid(true);
  consistsListed_ = true;
  RunScan(Scan::Listing, assets);
}

// Runs one scan from start to end: resets what belongs to a run, lets the scanner call the
// handlers, then updates the count and shows the report of missing vehicles. The function returns
// only after the scan has ended, so the lambdas may refer to its locals.
void frmCheckQD::RunScan(Scan scan, std::string folder) {
  missingText_.clear();
  // Files may have come or gone since the last scan, so what it found out about them is not
  // reused.
  vehicleThere_.clear();
  const std::string pattern = S8(Text1->text());
  // Read once for the run, so every file in it is converted in the same way.
  converterKind_ = static_cast<int>(converter::CurrentKind());
  // Declared before the busy guard so that it is destroyed after it: the guard's stop function
  // refers to the scanner.
  cScanPath scanner;
  ui::BusyScope busy({.allowed = {cmdAbort}, .stop = [&scanner] { scanner.StopScan(); }});
  scanner_ = &scanner;
  cmdAbort->setEnabled(true);
  // Hidden, read-only and system files are not examined, nor their folders entered.
  scanner.SetArchive(true);
  scanner.SetCompressed(true);
  scanner.SetNormal(true);
  scanner.SetHidden(false);
  scanner.SetReadOnly(false);
  scanner.SetSystem(false);
  scanner.SetFilter(pattern);
  // The handlers take only files below a PreLoad folder: the rest are not examined. They
  // change nothing in the tree, so the walk need not wait for them.
  scanner.SetFileTest([scan](const std::string& path, const std::string& name) {
    // The same functions decide again in CheckFile and ListFile, so the test lets through just
    // what the handlers would act on. It holds only a copy of the scan kind and touches no control
    // or member of the window.
    const qdcheck::Found found = scan == Scan::Listing ? qdcheck::ListingFound(name, path) : qdcheck::CheckFound(name, path);
    return found.action != qdcheck::Found::kIgnore;
  });
  scanner.SetWalksAhead(true);
  // The procedure name under which the handler's work is recorded, one for each kind of scan.
  const char* handler = scan == Scan::Consists ? "SQ_FileMatch" : scan == Scan::Fragments ? "SP_FileMatch" : "SR_FileMatch";
  scanner.FileMatch = [&](const std::string& name, const std::string& path) {
    const ProcedureScope procedure(handler);
    RunStep(kModule, [&] {
      if (scan == Scan::Listing) ListFile(name, path);
      else CheckFile(scan, name, path);
    });
  };
  bool subFolders = true, sorted = false, wildcards = true, extended = false;
  RunStep(kModule, [&] { scanner.StartScan(folder, subFolders, sorted, wildcards, extended); });
  // Cleared as soon as the scan returns, because the scanner goes when this function ends and a
  // later click on Abort must not reach it.
  scanner_ = nullptr;
  cmdAbort->setEnabled(false);
  // Written again here because AddRow only updates the label when a row is added; a scan that adds
  // none would leave the old text.
  if (scan == Scan::Consists) SetCount(Label1, Grid1);
  if (scan == Scan::Fragments) SetCount(Label2, Grid1);
  // A run ended by closing the window shows no report, as the window it belongs to goes:
  // the user is told how far it got.
  if (busy.AbortRequested()) {
    const long rows = scan == Scan::Listing ? Grid2->Rows() - Grid2->FixedRows() : Grid1->Rows() - Grid1->FixedRows();
    const char* what = scan == Scan::Listing ? " QD consist(s) had been listed."
                       : scan == Scan::Consists ? " consist(s) had been checked."
                                                : " fragment(s) had been checked.";
    ui::MsgBox(std::string("The window was closed during the ") + (scan == Scan::Listing ? "listing" : "check") +
                   ", which stopped it: " + std::to_string(rows) + what,
               ui::vbInformation + ui::vbOKOnly);
    return;
  }
  // The report text is empty when there is nothing to report, and then no window opens. After
  // Abort the vehicles gathered so far are still reported.
  const std::string report = qdcheck::MissingReport(missingText_);
  if (!report.empty()) {
    frmReport* window = frmReport::Instance();
    window->RTB1->setVisible(true);
    window->SetText(report);
    // Brought to the front: a box the check showed hands the front back to this window
    // as it closes, which would otherwise come over the report, and closing this window
    // would then hand the front to the main window, over it again.
    ui::ShowModeless<frmReport>();
  }
}

// Handles one match of a consist or fragment check. CheckFound sorts the file first, and only the
// convert case goes on to read it; the others end with nothing, a message or a row that is already
// complete.
void frmCheckQD::CheckFile(Scan scan, const std::string& name, const std::string& folder) {
  const qdcheck::Found found = qdcheck::CheckFound(name, folder);
  QLabel* count = scan == Scan::Consists ? Label1 : Label2;
  switch (found.action) {
    case qdcheck::Found::kIgnore:
      return;
    case qdcheck::Found::kInvalid:
      ui::MsgBox(found.message, ui::vbExclamation, ui::kProgramTitle);
      return;
    case qdcheck::Found::kRow:
      AddRow(Grid1, found.row, count);
      return;
    case qdcheck::Found::kConvert:
      break;
  }
  std::string xml;
  // The XML comes back in `xml`; the work file's path is handed along for a converter that needs
  // one. It is the same path for each file, so files have to be converted one after another.
  converter::ToXmlText(static_cast<converter::Kind>(converterKind_), found.fullPath, workXml_, xml);
  const qdcheck::Kind kind = scan == Scan::Consists ? qdcheck::Kind::Consists : qdcheck::Kind::Fragments;
  const auto there = [this](const std::string& path) {
    const auto known = vehicleThere_.find(path);
    // Both answers are kept, also "not there", so a missing vehicle is looked up on disk once per
    // scan however many consists name it.
    return known != vehicleThere_.end() ? known->second : (vehicleThere_[path] = FileExists(path));
  };
  const qdcheck::Checked checked = qdcheck::CheckText(kind, found, xml, LanguageName, SimulatorPath, there);
  // Missing vehicles go into the report text whether or not the file also gets a grid row, so the
  // two can differ.
  for (const std::string& vehicle : checked.missing) missingText_ += qdcheck::MissingLines(vehicle, found.fullPath);
  if (checked.listed) AddRow(Grid1, checked.row, count);
}

// Handles one match of the listing. It works like CheckFile but looks up no vehicles and fills the
// second grid; a file for which ListingRow gives no row is left out silently.
void frmCheckQD::ListFile(const std::string& name, const std::string& folder) {
  const qdcheck::Found found = qdcheck::ListingFound(name, folder);
  if (found.action == qdcheck::Found::kIgnore) return;
  if (found.action == qdcheck::Found::kInvalid) {
    ui::MsgBox(found.message, ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::string xml;
  converter::ToXmlText(static_cast<converter::Kind>(converterKind_), found.fullPath, workXml_, xml);
  const std::optional<std::string> row = qdcheck::ListingRow(found, xml, LanguageName);
  if (!row) return;
  AddRow(Grid2, *row, Label3);
}

// ---- the grids -------------------------------------------------------------------------------

void frmCheckQD::Command4_Click() {
  if (ui::BusyScope::Active()) return;
  // One row keeps the heading. Only the labels of the two checks are reset, as the third counts
  // the other grid.
  Grid1->SetRows(1);
  Label1->setText("0");
  Label2->setText("0");
}

// Shared by both save buttons. `spreadsheet` decides which file formats the chosen name may stand
// for, so it has to agree with the filter passed in.
void frmCheckQD::SaveGridAs(FlexGrid* grid, const char* filter, bool spreadsheet) {
  if (ui::BusyScope::Active()) return;
  std::string file;
  RunStep(kModule, [&] { file = ui::SaveFileDialog("Save Grid as File", filter, gridlist::ReportsFolder()); });
  // An empty name means that no file was chosen, and nothing is written.
  if (file.empty()) return;
  const std::optional<FlexGrid::FileFormat> format = qdcheck::SaveFormat(file, spreadsheet);
  if (!format) {
    ui::MsgBox(qdcheck::NoFormatMessage(file, spreadsheet), ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // A failed write, for example to a file that may not be replaced, ends in a message; the grid
  // keeps its rows and can be saved again.
  try {
    grid->SaveGrid(file, *format);
  } catch (const RuntimeError& e) {
    ui::MsgBox("The grid could not be saved to " + paths::DisplayText(file) + ":\r\n" + e.Description(),
               ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmCheckQD::Command5_Click() { SaveGridAs(Grid1, qdcheck::kCheckGridFilter, false); }

void frmCheckQD::Command8_Click() { SaveGridAs(Grid2, qdcheck::kSpreadsheetFilter, true); }

// ---- the hand-over to the editor ---------------------------------------------------------------

void frmCheckQD::Command6_Click() {
  if (ui::BusyScope::Active()) return;
  // The list of all QD consists, shown with a consist selected, edits that one (its first
  // column names the file below Assets, as the check grid's second does) and stays shown.
  if (!Grid2->isHidden() && Grid2->SelectedRows() > 0 && Grid2->SelectedRow(0) >= Grid2->FixedRows()) {
    EditRow(Grid2, Grid2->SelectedRow(0), 0);
    return;
  }
  ShowGrid(false);
  if (!consistsListed_) {
    ui::MsgBox("You have listed Fragments not Consists\r\nThis option is for full Consists only.", ui::vbCritical,
               ui::kProgramTitle);
    return;
  }
  // With nothing selected the row is -1, which is below FixedRows(), so the single test that
  // follows catches both a missing selection and the heading row.
  const long chosen = Grid1->SelectedRows() > 0 ? Grid1->SelectedRow(0) : -1;
  if (chosen < Grid1->FixedRows()) {
    ui::MsgBox("Select the QD consist to edit first: a row of the consist check, or of the list of all QD "
               "consists.",
               ui::vbInformation, ui::kProgramTitle);
    return;
  }
  EditRow(Grid1, chosen, 1);
}

void frmCheckQD::EditRow(FlexGrid* grid, long row, long pathColumn) {
  // Text() reads the current cell, so the row and column have to be set first.
  grid->SetRow(row);
  grid->SetCol(pathColumn);
  const qdcheck::EditTarget target = qdcheck::EditTargetOf(SimulatorPath, grid->Text());
  frmEdQD::Edit(target.path, target.folder, target.stem);
}
