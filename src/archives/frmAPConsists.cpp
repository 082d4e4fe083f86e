/*
 * Searches a folder tree for scenario property files or .ap archives, lists the finds in VSFG3 and
 * turns the selected ones into catalogue rows in VSFG1, which can be saved and loaded. Another
 * command has a batch extract route property files and then builds the route index, where the
 * catalogue rows look up their route names. Long work runs under a BusyScope: archives and
 * property files are read on a worker that touches no widget, while rows and messages are made on
 * the window's thread. Problems are gathered on the way and told in one closing message, so one
 * unreadable file does not end a run.
 */
#include "archives/frmAPConsists.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <exception>
#include <limits>
#include <optional>

#include "archives/ArchiveBatchJob.h"
#include "archives/CatalogueText.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "foundation/PeopleFiles.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Fonts.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/archive/SevenZipCommand.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "shell/RouteIndexFile.h"


namespace {

constexpr const char* kWindow = "frmAPConsists";
// The window's own folder below TempFiles (workfolder::).
constexpr const char* kWorkFolder = "APConsists";
// Label and pattern pairs, parted by "|". GridFormatOf must know each extension offered here, as
// Command3_Click and Command9_Click return without a message when it gives no format.
constexpr const char* kGridFilter = "Comma Separated (*.csv)|*.csv|Tabbed text file (*.txt)|*.txt";
constexpr const char* kAllAdded = "All selected Scenario details have been added to the main grid.";
constexpr size_t kNamedAtMost = 15;

using cp1252::Q;

bool IsFile(const std::string& path) { return paths::InternalPath(path).IsFile(); }

// Lines for a message, at most kNamedAtMost of them, then a count.
std::string Listed(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kNamedAtMost; ++i) text += "\r\n" + lines[i];
  // With 18 lines the first 15 are named and this adds "… and 3 more"; with exactly 15 nothing is
  // added.
  if (lines.size() > kNamedAtMost) text += "\r\n… and " + std::to_string(lines.size() - kNamedAtMost) + " more";
  return text;
}

// A scenario property file as one archive gives it: from the loose copy beside the
// archive when there is one (the file the simulator reads), else from the archive.
struct PackedScenario {
  std::string id;
  std::string text;
  std::string problem;  // why the text could not be read (the row is still added)
};

// What ReadArchive hands back to FindXML. When opened is false, reason tells why and scenarios is
// empty; otherwise a scenario with a problem still counts, and a stop leaves the ones read so far.
struct ArchiveReading {
  bool opened = false;
  std::string reason;  // why the archive could not be opened
  std::vector<PackedScenario> scenarios;
};

// Reads a property file; a file that cannot be read (an empty one among them) counts as
// an empty text and its reason goes to `problem`.
std::string ReadProperties(const std::string& path, std::string& problem) {
  std::string text;
  try {
    ReadTextFile(path, text);
  } catch (const RuntimeError& e) {
    // Only the past-end error means an empty file; other errors keep their own description.
    // Clearing the text afterwards drops whatever part was read before the failure, so a half-read
    // file cannot yield half a set of fields.
    problem = e.Number() == errnum::kInputPastEnd ? "the file is empty" : e.Description();
    text.clear();
  }
  return text;
}

// Runs on a worker: touches no widget and no shared value.
ArchiveReading ReadArchive(archives::ZipArchive& zip, const std::string& archivePath, const std::string& workFolder,
                           const work::StopFlag& stop) {
  ArchiveReading reading;
  // One ZipArchive serves archive after archive, so the former one is closed first. If Open fails,
  // the reading goes back with opened still false and the reason filled in by Open.
  zip.Close();
  if (!zip.Open(archivePath, reading.reason)) return reading;
  reading.opened = true;
  const std::string archiveFolder = paths::FolderOf(archivePath);
  // The stop flag is looked at before each entry, not during one, so a stop takes effect once the
  // entry in hand is finished, and the scenarios gathered until then are still returned.
  for (long i = 0; i < zip.EntryCount() && !stop; ++i) {
    const archive::Entry& entry = zip.Entry(i);
    if (entry.folder || !catalogue::IsScenarioEntry(entry.name)) continue;
    PackedScenario scenario;
    // For an entry Scenarios\abc\ScenarioProperties.xml the ID is abc, the text between the first
    // and the last "\".
    scenario.id = catalogue::ScenarioIdOfEntry(entry.name);
    // Entry names are taken as relative to the folder that holds the archive, so joining the two
    // gives the place where a loose copy would lie.
    const std::string loose = paths::Join(archiveFolder, entry.name);
    if (IsFile(loose)) {
      scenario.text = ReadProperties(loose, scenario.problem);
    } else {
      // Entries are written under their bare names, so scenario files from different folders land
      // on the same path in the work folder; replaceExisting lets a file left there by an earlier
      // entry be overwritten.
      archive::ExtractOptions options;
      options.keepPaths = false;
      options.replaceExisting = true;  // the window's own work folder
      const archive::ExtractResult result = zip.Extract({i}, workFolder, false, options);
      if (result.writtenFiles.empty()) {
        // Refusals take precedence over failures when there are both, and just the first reason is
        // kept. With neither list filled the fixed wording stands in, so a scenario without a
        // reason from the archive layer still gets a problem.
        const std::vector<archive::Problem>& why = result.refused.empty() ? result.failed : result.refused;
        scenario.problem = why.empty() ? "it could not be extracted" : why.front().reason;
      } else {
        scenario.text = ReadProperties(result.writtenFiles.front(), scenario.problem);
        std::error_code ec;
        paths::InternalPath(result.writtenFiles.front()).Remove(ec);
      }
    }
    reading.scenarios.push_back(std::move(scenario));
  }
  return reading;
}

}  // namespace

frmAPConsists::frmAPConsists() : QWidget(nullptr) {
  setWindowTitle("Build List of Routes & Scenarios  in .AP files");
  BuildControls();
  resize(1000, 680);
  Form_Load();
}

frmAPConsists::~frmAPConsists() = default;

std::string frmAPConsists::WorkFolder() { return workfolder::Path(kWorkFolder); }

void frmAPConsists::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  MenuBar = new QMenuBar(this);
  layout->setMenuBar(MenuBar);
  QMenu* files = MenuBar->addMenu("Files");
  files->setObjectName("mnuFiles");
  mnuRInd = files->addAction("Build Route Index");
  mnuRInd->setObjectName("mnuRInd");
  mnuExit = files->addAction("Exit");
  mnuExit->setObjectName("mnuExit");
  connect(mnuRInd, &QAction::triggered, this, [this] { mnuRInd_Click(); });
  ui::ClosesItsWindow(mnuExit, this);

  auto* top = new QHBoxLayout;
  auto* folders = new QVBoxLayout;
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  File1 = new ui::FileListBox(this);
  File1->setObjectName("File1");
  File1->SetPattern("*.ap");
  folders->addWidget(Drive1);
  folders->addWidget(Dir1, 2);
  folders->addWidget(File1, 1);
  top->addLayout(folders, 1);

  auto* right = new QVBoxLayout;
  auto* boxes = new QGridLayout;
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  Text1 = new QComboBox(this);
  Text1->setObjectName("Text1");
  Text1->setEditable(true);
  for (const char* p : {"*.bin", "*.TgPcDx", "*.GeoPcDx", "*.xml", "*.png"}) Text1->addItem(p);
  boxes->addWidget(new QLabel("Start folder", this), 0, 0);
  boxes->addWidget(Text2, 0, 1);
  boxes->addWidget(new QLabel("Pattern", this), 1, 0);
  boxes->addWidget(Text1, 1, 1);
  right->addLayout(boxes);

  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    return b;
  };
  Command1 = button("Command1", "Find Scenario Properties");
  Command5 = button("Command5", "Find .ap files");
  Command10 = button("Command10", "Select all above");
  Command6 = button("Command6", "Clear file list");
  Command11 = button("Command11", "Get Scenario details from .ap");
  Command8 = button("Command8", "Get Scenario details from .xml");
  Command2 = button("Command2", "Clear Grid");
  Command7 = button("Command7", "Clear All");
  Command3 = button("Command3", "Save Grid");
  Command9 = button("Command9", "Load Grid");
  Command4 = button("Command4", "&Exit");
  cmdStop = button("cmdStop", "Stop");
  cmdStop->hide();
  auto* buttons = new QGridLayout;
  // Filled two to a row: i / 2 is the row and i % 2 the column, so cmdStop at index 10 goes to row
  // 5, column 0, beside Command4 at index 11. The 12 in the loop must match the length of this
  // array.
  const QPushButton* order[] = {Command1, Command5, Command10, Command6, Command11, Command8,
                                Command2, Command7, Command3, Command9, cmdStop, Command4};
  for (int i = 0; i < 12; ++i) buttons->addWidget(const_cast<QPushButton*>(order[i]), i / 2, i % 2);
  right->addLayout(buttons);
  auto* count = new QHBoxLayout;
  Label7 = new QLabel("# Entries", this);
  Label7->setObjectName("Label7");
  Label5 = new QLabel("0", this);
  Label5->setObjectName("Label5");
  count->addWidget(Label7);
  count->addWidget(Label5, 1);
  right->addLayout(count);
  right->addStretch(1);
  top->addLayout(right, 1);

  auto* split = new QSplitter(Qt::Vertical, this);
  auto* upper = new QWidget(split);
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->addLayout(top, 1);
  VSFG3 = new FlexGrid(upper);
  VSFG3->setObjectName("VSFG3");
  VSFG3->SetCols(2);
  // VSFG3 has no heading row, so Rows() is the number of entries and row 0 is an entry like the
  // others. Column 0 holds the number AddMatch gives, column 1 the path SelectedPaths reads.
  VSFG3->SetFixedRows(0);
  VSFG3->SetFixedCols(0);
  VSFG3->SetRows(0);
  VSFG3->SetColWidth(0, 960);
  VSFG3->SetColWidth(1, 19005);
  VSFG3->SetGridSelectionMode(FlexGrid::SelectionListBox);
  VSFG3->SetShowsPathsNatively(true);
  VSFG3->setFont(ui::fonts::Text());
  upperLayout->addWidget(VSFG3, 1);
  VSFG1 = new FlexGrid(split);
  VSFG1->setObjectName("VSFG1");
  VSFG1->SetCols(10);
  // Row 0 is the heading, so an empty catalogue has one row and the number of entries is Rows() -
  // 1. The ten columns must stay in the order in which catalogue::CatalogueRow joins its cells.
  VSFG1->SetFixedRows(1);
  VSFG1->SetFixedCols(0);
  VSFG1->SetRows(1);
  const char* headings[] = {"Route ID", "Route Name", "Scenario ID", "AP",      "Scenario Name",
                            "Scen.Type", "Driver Loco", "Loco Class", "Weather", "Start"};
  const int widths[] = {4005, 1995, 4005, 300, 3000, 1500, 3000, 1605, 1605, 705};
  for (long c = 0; c < 10; ++c) {
    VSFG1->SetTextMatrix(0, c, headings[c]);
    VSFG1->SetColWidth(c, widths[c]);
  }
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionByRow);
  VSFG1->setFont(ui::fonts::Text());
  split->addWidget(upper);
  split->addWidget(VSFG1);
  layout->addWidget(split, 1);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  ui::ClosesItsWindow(Command4);
  connect(cmdStop, &QPushButton::clicked, this, [] {
    if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
  });
  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Text1, &QComboBox::editTextChanged, this, [this](const QString&) { Text1_Change(); });
}

// ---- load, folders, pattern, count ---------------------------------------------------------------

void frmAPConsists::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  ui::MsgBox("Before using you must have created a route index from\r\n"
             "the Files menu.\r\n"
             "2. The 'Find Scenario Properties' must be run BEFORE 'Find\r\n"
             ".ap files' - Otherwise you must rerun the program.",
             ui::vbInformation, ui::kProgramTitle);
  RunStep(kWindow, [&] {
    if (!SimulatorPath.empty()) {
      // Signals are blocked so that setting the drive does not run Drive1_Change, which would
      // first list the drive's current folder; the Content folder is set straight after. With
      // D:\Sim as the simulator folder, the two leftmost characters give the drive D:.
      Drive1->blockSignals(true);
      Drive1->SetDrive(vb::Left(SimulatorPath, 2));
      Drive1->blockSignals(false);
      Dir1->SetPath(paths::Join(SimulatorPath, "Content"));
    } else {
      Drive1->SetDrive("C:");
    }
  });
  SetPattern("*.bin");
  // The window's own work folder; TempFiles itself and what other windows keep there
  // stay as they are.
  RunStep(kWindow, [] { workfolder::Ensure(kWorkFolder); });
  unsetCursor();
}

void frmAPConsists::Dir1_Change() {
  std::string path = Dir1->Path();
  if (!path.ends_with("\\")) path += "\\";
  Text2->setText(Q(paths::DisplayText(path)));
  File1->SetPath(path);
}

void frmAPConsists::Drive1_Change() {
  try {
    Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
    Text2->setText(Q(paths::DisplayText(Dir1->Path())));
  } catch (const RuntimeError& e) {
    ui::MsgBox("Error " + e.Description() + " occurred in Drive1_change", ui::vbExclamation, ui::kProgramTitle);
  }
}

// Turns the shown text back into an internal path, the reverse of what Dir1_Change writes into
// Text2, so a folder typed by hand is read the same way as a chosen one.
std::string frmAPConsists::StartFolder() const {
  return paths::FromDisplayText(vb::Trim(cp1252::FromQString(Text2->text())));
}

void frmAPConsists::Text1_Change() {
  // Setting the text brings this handler up a second time, but the text is then *.* and no longer
  // empty, so it ends there.
  if (Text1->currentText().isEmpty()) Text1->setEditText("*.*");
}

void frmAPConsists::SetPattern(const std::string& pattern) {
  Text1->setEditText(Q(pattern));
  Text1->repaint();
}

void frmAPConsists::ShowCount(long count) { Label5->setText(QString::number(count)); }

// ---- searches ----------------------------------------------------------------------------------------

bool frmAPConsists::RunSearch(const std::string& pattern,
                              void (frmAPConsists::*match)(const std::string&, const std::string&), bool& stopped) {
  searchedPattern_ = pattern;
  std::string start = StartFolder();
  // Checked before the busy scope opens. A false answer leaves the stopped argument untouched and
  // has already told the user why, so the callers just return.
  if (vb::Trim(start).empty() || !paths::InternalPath(start).IsFolder()) {
    ui::MsgBox("The start folder " + paths::DisplayText(start) + " does not exist: choose a folder to search.",
               ui::vbExclamation, ui::kProgramTitle);
    return false;
  }
  ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdStop}});
  cmdStop->show();
  cScanPath scanner;
  scanner.SetArchive(true);
  scanner.SetCompressed(true);
  scanner.SetHidden(false);
  scanner.SetNormal(true);
  scanner.SetReadOnly(false);
  scanner.SetSystem(false);
  scanner.SetFilter(pattern);
  // Each hit goes to the handler the caller chose, SP_FileMatch or SQ_FileMatch, with name and
  // folder apart. Both join the two without adding a "\", so the folder has to arrive with one at
  // its end.
  scanner.FileMatch = [this, match](const std::string& name, const std::string& folder) { (this->*match)(name, folder); };
  bool subFolders = true, sorted = false, masks = true, extended = false;
  RunStep(kWindow, [&] { scanner.StartScan(start, subFolders, sorted, masks, extended); });
  stopped = busy.AbortRequested();
  cmdStop->hide();
  return true;
}

void frmAPConsists::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  if (ui::BusyScope::Active()) return;
  // Refused once an archive search has run; Command6_Click and Command7_Click empty the list
  // without resetting this flag.
  if (ArchiveSearchDone) {
    ui::MsgBox("You have already run 'Find .ap files'\r\n"
               "This will not work, you must use the\r\n"
               "'Find Scenario Properties' first.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  SetPattern("*.xml");
  PropertiesMatchCount = 0;
  bool stopped = false;
  // Text1 shows *.xml, but the walk looks for the one file name. Rows from an earlier search stay
  // in VSFG3, while the numbering begins at 0 again, so PropertiesMatchCount ends as the finds of
  // this walk alone.
  if (!RunSearch("ScenarioProperties.xml", &frmAPConsists::SP_FileMatch, stopped)) return;
  EndSearch("All selected .xml files have been added to the grid.", "file", PropertiesMatchCount, stopped);
}

void frmAPConsists::SP_FileMatch(const std::string& fileName, const std::string& folder) {
  const ProcedureScope procedure("SP_FileMatch");
  AddMatch(folder + fileName, "SCENARIOPROPERTIES.XML", PropertiesMatchCount);
}

void frmAPConsists::AddMatch(const std::string& path, const std::string& ending, int32_t& counter) {
  // The ending must be given in capitals, as only the path is raised. For .AP the last three
  // characters are compared, so Route.ap passes and Route.apx is dropped, even if the scanner's
  // filter let it through.
  if (cp1252::Upper(vb::Right(path, static_cast<long>(ending.size()))) != ending) return;
  // The number is taken before the increment: the first find gets 0, and after three finds the
  // counter is 3, the total that EndSearch reports after a stop. The TAB parts the number in
  // column 0 from the path in column 1.
  VSFG3->AddItem(std::to_string(counter) + "\t" + path);
  ShowCount(VSFG3->Rows());
  ++counter;
}

void frmAPConsists::EndSearch(const std::string& done, const std::string& what, long found, bool stopped) {
  ShowCount(VSFG3->Rows());
  unsetCursor();
  if (stopped)
    ui::MsgBox("The search was stopped: the list holds only the " + std::to_string(found) + " " + what +
                   "(s) found before the stop.",
               ui::vbExclamation, ui::kProgramTitle);
  else
    ui::MsgBox(done, ui::vbInformation, ui::kProgramTitle);
}

void frmAPConsists::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  if (ui::BusyScope::Active()) return;
  VSFG3->Clear();
  VSFG3->SetRows(0);
  ShowCount(0);
  // The user's pattern is put aside here and restored whether or not the walk ran, since *.ap
  // belongs to this search alone.
  const QString kept = Text1->currentText();
  SetPattern("*.ap");
  const std::string pattern = cp1252::FromQString(Text1->currentText());
  // Stays false until a walk has ended or been stopped: when the start folder is refused, the
  // early return below leaves it so, and Command1_Click remains available.
  ArchiveSearchDone = false;
  ArchiveMatchCount = 0;
  // The whole tree is walked (no limit of entries); Stop ends the walk and says so.
  bool stopped = false;
  const bool searched = RunSearch(pattern, &frmAPConsists::SQ_FileMatch, stopped);
  Text1->setEditText(kept);
  if (!searched) return;
  EndSearch("All selected .ap items have been added to the grid.", "archive", ArchiveMatchCount, stopped);
  ArchiveSearchDone = true;
}

void frmAPConsists::SQ_FileMatch(const std::string& fileName, const std::string& folder) {
  const ProcedureScope procedure("SQ_FileMatch");
  AddMatch(folder + fileName, ".AP", ArchiveMatchCount);
}

// ---- selection, clears ------------------------------------------------------------------------------

void frmAPConsists::Command10_Click() {
  if (VSFG3->Rows() == 0) return;
  VSFG3->Select(0, 0, VSFG3->Rows() - 1, VSFG3->Cols() - 1);
  VSFG3->repaint();
}

void frmAPConsists::Command2_Click() {
  // Clearing only the scrollable part and keeping one row preserves the headings, which
  // BuildControls writes once.
  VSFG1->Clear(FlexGrid::ClearScrollable);
  VSFG1->SetRows(1);
  ShowCount(0);
}

void frmAPConsists::Command6_Click() {
  VSFG3->Clear();
  VSFG3->SetRows(0);
  ShowCount(0);
}

void frmAPConsists::Command7_Click() {
  Command2_Click();
  Command6_Click();
  PropertiesMatchCount = 0;
  ArchiveMatchCount = 0;
}

// ---- save and load ---------------------------------------------------------------------------------

std::string frmAPConsists::ChooseGridFile(bool save) {
  const std::string reports = paths::ProgramFile("Reports");
  RunQuietly([&] { fileops::MakeFolder(reports); });
  return save ? ui::SaveFileDialog("Save Grid as File", kGridFilter, reports)
              : ui::OpenFileDialog("Load Grid from File", kGridFilter, reports);
}

namespace {

// The grid format a list file's name asks for; none for any other name.
std::optional<FlexGrid::FileFormat> GridFormatOf(const std::string& file) {
  // The last three characters decide, letter case aside: list.CSV gives comma text and list.txt
  // TAB text. TAB is accepted as an ending too, although the dialogs offer no filter for it.
  const std::string end = cp1252::Upper(vb::Right(file, 3));
  if (end == "CSV") return FlexGrid::FileCommaText;
  if (end == "TAB" || end == "TXT") return FlexGrid::FileTabText;
  return std::nullopt;
}

}  // namespace

void frmAPConsists::Command3_Click() {
  const std::string file = ChooseGridFile(true);
  if (file.empty()) return;
  const std::optional<FlexGrid::FileFormat> format = GridFormatOf(file);
  if (!format) return;
  try {
    VSFG1->SaveGrid(file, *format);
  } catch (const RuntimeError& e) {
    ui::MsgBox("The grid could not be saved to " + paths::DisplayText(file) + ":\r\n" + e.Description(),
               ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmAPConsists::Command9_Click() {
  const std::string file = ChooseGridFile(false);
  if (file.empty()) return;
  const std::optional<FlexGrid::FileFormat> format = GridFormatOf(file);
  if (!format) return;
  // A file that cannot be read leaves the grid as it was.
  const std::string before = VSFG1->ToDelimitedText('\t');
  try {
    VSFG1->LoadGrid(file, *format);
  } catch (const RuntimeError& e) {
    // A load that fails midway may already have changed cells, so the text kept beforehand is put
    // back before the message comes up.
    VSFG1->FromDelimitedText(before, '\t');
    ui::MsgBox("The grid could not be loaded from " + paths::DisplayText(file) + ":\r\n" + e.Description(),
               ui::vbExclamation, ui::kProgramTitle);
  }
  // A file without lines could leave no row at all. Row 0 is brought back so that new entries are
  // added below it and the count shown is 0 rather than -1.
  if (VSFG1->Rows() < 1) VSFG1->SetRows(1);
  ShowCount(VSFG1->Rows() - 1);
}

// ---- scenario details -----------------------------------------------------------------------------

std::vector<std::string> frmAPConsists::SelectedPaths() const {
  std::vector<std::string> list;
  // SelectedRow(i) turns the i-th selected entry into its row number, since selected rows need not
  // be adjacent. Rows whose path is blank are left out, so the list can be shorter than the
  // selection.
  const long n = VSFG3->SelectedRows();
  for (long i = 0; i < n; ++i) {
    const std::string path = vb::Trim(VSFG3->TextMatrix(VSFG3->SelectedRow(i), 1));
    if (!path.empty()) list.push_back(path);
  }
  return list;
}

void frmAPConsists::AddCatalogueRow(const std::string& row) {
  VSFG1->AddItem(row);
  ShowCount(VSFG1->Rows() - 1);
}

void frmAPConsists::Command11_Click() {
  if (ui::BusyScope::Active()) return;
  if (VSFG3->SelectedRows() == 0) {
    ui::MsgBox("You do not appear to have selected any .ap files?", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  FindXML();
}

void frmAPConsists::Command8_Click() {
  if (ui::BusyScope::Active()) return;
  if (VSFG3->SelectedRows() == 0) {
    ui::MsgBox("You do not appear to have selected any .xml files?", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  FillGridXML2();
}

void frmAPConsists::FindXML() {
  const ProcedureScope procedure("FindXML");
  SetPattern("*.xml");
  const std::vector<std::string> archives = SelectedPaths();
  const std::string work = WorkFolder();
  RunQuietly([] { workfolder::Ensure(kWorkFolder); });
  std::vector<std::string> problems;
  bool stopped = false;
  {
    ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdStop}});
    cmdStop->show();
    for (const std::string& path : archives) {  // events: each archive's scenarios listed as it is read
      if ((stopped = busy.AbortRequested())) break;
      // The folder that holds the archive is the route ID: Content\Routes\abc\MainContent.ap gives
      // abc. A path without such a folder is passed over.
      const std::string routeId = catalogue::HoldingFolderName(path);
      if (routeId.empty()) continue;
      // One object is made at the first need and kept for later runs; closeEvent closes whatever
      // archive it still holds.
      if (!zip_) zip_ = std::make_unique<archives::ZipArchive>();
      ArchiveReading reading;
      // ReadArchive runs on a worker and its result is assigned back here, where the rows are
      // made. When the step fails, read is false and the loop goes on with the next archive.
      const bool read = RunStep(kWindow, [&] {
        reading = work::Run(busy, [&](const work::StopFlag& stop) { return ReadArchive(*zip_, path, work, stop); });
      });
      if (!read) continue;
      if (!reading.opened) {
        problems.push_back(paths::DisplayText(path) + ": the archive cannot be opened (" + reading.reason + ")");
        continue;
      }
      const std::string routeName = routeindex::NameOf(routeId);
      for (const PackedScenario& s : reading.scenarios) {
        catalogue::ScenarioFields fields;
        // An unreadable scenario has an empty text, so its fields stay empty, yet its row is added
        // with both IDs; the problem goes into the closing message.
        catalogue::GetScenarioDetails(s.text, fields);
        AddCatalogueRow(catalogue::CatalogueRow(routeId, routeName, s.id, true, fields));
        if (!s.problem.empty())
          problems.push_back(paths::DisplayText(path) + ", scenario " + s.id + ": " + s.problem);
      }
      busy.LetEventsRun();
    }
    // Catches a Stop pressed during the last archive, after which the loop makes no further check.
    stopped = stopped || busy.AbortRequested();
    cmdStop->hide();
  }
  unsetCursor();
  std::string message = kAllAdded;
  if (stopped) message = "Stopped: the grid holds the scenarios of the archives read before the stop.";
  if (!problems.empty()) message += "\r\n\r\nThese were not wholly read:" + Listed(problems);
  ui::MsgBox(message, stopped || !problems.empty() ? ui::vbExclamation : ui::vbInformation, ui::kProgramTitle);
}

void frmAPConsists::FillGridXML2() {
  const ProcedureScope procedure("FillGridXML2");
  std::vector<std::string> problems;
  std::size_t read = 0;
  bool stopped = false;
  {
    ui::BusyScope busy;
    // The files are read in a job on a worker; the rows are made in the order selected.
    struct Read {
      std::size_t index = 0;
      std::string text, problem;
    };
    // Both lambdas use this copy: the worker reads the paths from it, and the window's thread
    // looks them up again by index. It must stay unchanged and outlive the job.
    const std::vector<std::string> selected = SelectedPaths();
    work::RunJob<Read>(
        busy,
        [&](work::Channel<Read>& out) {
          for (std::size_t i = 0; i < selected.size() && !out.Stopped(); ++i) {
            Read file{.index = i, .text = {}, .problem = {}};
            // A missing file is reported like the others, with an empty text and a problem, so it
            // is counted as read and gets its row.
            if (IsFile(selected[i])) file.text = ReadProperties(selected[i], file.problem);
            else file.problem = "the file does not exist";
            out.Report(std::move(file));
          }
        },
        [&](std::vector<Read>& handed) {
          for (const Read& file : handed) AddPropertiesRow(selected[file.index], file.text, file.problem, problems);
          read += handed.size();
        });
    // A close of the window stops the reading: the files after the last one read get no row.
    stopped = busy.AbortRequested() && read < selected.size();
  }
  unsetCursor();
  std::string message = kAllAdded;
  if (stopped)
    message = "Stopped: the grid holds the scenarios of the " + std::to_string(read) + " file(s) read before the stop.";
  if (!problems.empty()) message += "\r\n\r\nThese files could not be read; their rows are empty:" + Listed(problems);
  ui::MsgBox(message, problems.empty() && !stopped ? ui::vbInformation : ui::vbExclamation, ui::kProgramTitle);
}

void frmAPConsists::AddPropertiesRow(const std::string& path, const std::string& text, const std::string& problem,
                                     std::vector<std::string>& problems) {
  catalogue::ScenarioFields fields;
  RunStep(kWindow, [&] { catalogue::GetScenarioDetails(text, fields); });
  // For Content\Routes\abc\Scenarios\def\ScenarioProperties.xml the route ID is abc and the
  // scenario ID def; a path without one of the markers leaves that cell empty.
  const std::string routeId = catalogue::FolderAfter(path, "Routes\\");
  AddCatalogueRow(catalogue::CatalogueRow(routeId, routeindex::NameOf(routeId),
                                          catalogue::FolderAfter(path, "Scenarios\\"), false, fields));
  if (!problem.empty()) problems.push_back(paths::DisplayText(path) + ": " + problem);
}

// ---- route index ------------------------------------------------------------------------------------

void frmAPConsists::mnuRInd_Click() {
  const ProcedureScope procedure("mnuRInd_Click");
  if (ui::BusyScope::Active()) return;
  if (ui::MsgBox("This option will extract RouteProperties.xml files from all .ap\r\n"
                 "files in Content and place them in the appropriate \r\n"
                 "Railworks\\Content\\Routes folder, plus add a \r\n"
                 "'RouteIndex.csv' file in 'Reports'",
                 ui::vbOKCancel + ui::vbInformation, ui::kProgramTitle) != ui::vbOK)
    return;
  // The simulator folder enters the batch file only in a form a batch line holds as it is.
  const std::optional<std::string> sim = paths::BatchPathText(SimulatorPath);
  // No value means that a batch line cannot hold the path as it is. A blank folder is refused
  // besides, as the placeholder would be replaced by nothing. Both cases leave before a file is
  // touched.
  if (!sim || vb::Trim(SimulatorPath).empty()) {
    ui::MsgBox("The simulator folder " + paths::DisplayText(SimulatorPath) +
                   " cannot be written into a batch file: nothing has been extracted or written.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  std::vector<std::string> problems;
  bool stopped = false;
  {
    ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdStop}});
    cmdStop->show();
    const std::string templateFile = paths::ProgramFile("Templates\\APBatch9.txt");
    std::string templateText;
    // A missing template and an empty one end alike, with an empty text. No batch is run then, but
    // the index is still built from the property files already in the route folders.
    if (IsFile(templateFile)) RunStep(kWindow, [&] { ReadTextFile(templateFile, templateText); });
    if (templateText.empty()) {
      problems.push_back("The template " + paths::DisplayText(templateFile) +
                         " is missing or empty: no RouteProperties.xml has been extracted.");
    } else {
      const std::string batchFile = paths::ProgramFile("APBatch9.bat");
      // Every "aaaaa" in the template, whatever its letter case, becomes the simulator folder. The
      // result replaces APBatch9.bat on each such run, so lasting changes belong in the template,
      // not in the batch file.
      const std::string text = vb::Replace(templateText, "aaaaa", *sim, vb::Compare::Text);
      try {
        fileops::ReplaceFileBytes(paths::ToNative(batchFile), text);
        // The batch runs as a job on a worker: its 7-Zip lines are carried out there, its
        // questions asked on the window's thread; Stop ends it after the current entry.
        const batch::Result result = archives::RunBatchJob(
            busy,
            {.workingFolder = paths::ProgramFolder(), .changeableFolders = {}, .stopBetweenLines = true,
             .stopInsideArchive = true},
            [&](const batch::Options& options) { return batch::RunBatchFile(batchFile, options); },
            [&problems](const archive::CommandResult& r) {
              // 0 is success and 255 is what 7-Zip answers for a run the user stopped, so neither
              // counts as a problem. A result without an archive path is listed under the name
              // 7-Zip.
              if (r.exitCode != 0 && r.exitCode != 255)
                problems.push_back((r.archivePath.empty() ? std::string("7-Zip") : paths::DisplayText(r.archivePath)) +
                                   ": " + r.problem);
            });
        for (const std::string& line : result.unsupported) problems.push_back("not run: " + line);
        // A stop here skips the whole index part, so a RouteIndex.csv from an earlier run stays as
        // it is; nothing below takes back the files extracted by then.
        stopped = result.stopped || busy.AbortRequested();
      } catch (const RuntimeError& e) {
        problems.push_back(paths::DisplayText(batchFile) + ": the batch file cannot be written (" + e.Description() +
                           ")");
      }
    }
    std::string routes;  // the routes folder as the folder list reports it
    if (!stopped) {
      RunQuietly([] { fileops::MakeFolder(paths::ProgramFile("Reports")); });
      // The folder list shows the routes folder as it is now (the batch made its route
      // folders): setting it lists it.
      Dir1->SetPath(paths::Join(SimulatorPath, "Content\\Routes"));
      // RouteIndexLine measures its length limit against this folder: when it has 60 characters,
      // the "\" after it leaves 179 of the 240 for the line.
      routes = Dir1->Path();
      stopped = busy.AbortRequested();
    }
    if (!stopped) {
      // The folder list's sub-folders are handed over whole (thousands of routes: never
      // copied out one by one on the window's thread); the property files are read on a
      // worker, each route's path and line made there in the folder list's order. Stop
      // ends the walk before the next route, and nothing is written then.
      const ui::DirListBox::Listing folders = Dir1->Listed();
      // The index and the problems are filled on the worker by reference; the window's thread uses
      // them again once RunJob has returned. The job reports nothing through its channel and uses
      // it just for the stop, hence the plain int and the empty receiver.
      std::string index;
      stopped = !work::RunJob<int>(
          busy,
          [&](work::Channel<int>& out) {
            for (size_t i = 0; i < folders.count; ++i) {
              if (out.Stopped()) return false;
              const std::string route = folders.Path(i);
              const std::string properties = paths::Join(route, "Routeproperties.xml");
              if (!FileExists(properties)) continue;
              std::string text;
              try {
                ReadTextFile(properties, text);
              } catch (const RuntimeError& e) {
                text.clear();  // an empty file gives an empty name
                // An empty file is not listed as a problem, while other errors are. In both cases
                // the route still gets its line, with an empty name; only a folder without the
                // file gets none.
                if (e.Number() != errnum::kInputPastEnd)
                  problems.push_back(paths::DisplayText(properties) + ": " + e.Description());
              }
              index += catalogue::RouteIndexLine(routes, paths::NameOf(route), text) + "\r\n";
            }
            // Answers false also for a Stop that came during the last route; stopped is then true
            // and the index is not written.
            return !out.Stopped();
          },
          [](std::vector<int>&) {}) || busy.AbortRequested();
      if (!stopped) {
        index += "\r\n";
        // The index of many thousand routes is written, read back and parsed on a worker;
        // the window only tells a failure and stores the routes.
        const std::string file = routeindex::FilePath();
        struct Written {
          std::string writeProblem;
          std::exception_ptr readFailure;
          std::vector<routeindex::Route> routes;
        };
        Written result = work::Run(busy, [&](const work::StopFlag&) {
          Written w;
          bool done = false;
          w.writeProblem = WritePeopleFileProblem(file, index, done);
          // The shared lists follow the file just written, every route of it.
          std::string written;
          try {
            ReadPeopleFile(file, written);
          } catch (...) {
            // Kept instead of thrown on, so that the write problem still comes back with the
            // result; the window's thread rethrows the exception inside RunStep.
            w.readFailure = std::current_exception();
          }
          w.routes = routeindex::Parse(written, std::numeric_limits<size_t>::max());
          return w;
        });
        if (!result.writeProblem.empty()) ui::MsgBox(result.writeProblem, ui::vbExclamation);
        if (result.readFailure) RunStep(kWindow, [&] { std::rethrow_exception(result.readFailure); });
        routeindex::Store(std::move(result.routes));
      }
    }
    cmdStop->hide();
  }
  unsetCursor();
  std::string message = stopped ? std::string("Stopped: the route index has not been written.")
                                : std::string("All RouteProperties.xml files have been extracted and\r\n"
                                              "RouteIndex.csv written to 'Reports' folder");
  if (!problems.empty()) message += "\r\n\r\nNot everything was done:" + Listed(problems);
  ui::MsgBox(message, stopped || !problems.empty() ? ui::vbExclamation : ui::vbInformation, ui::kProgramTitle);
}

// ---- close ---------------------------------------------------------------------------------------------

void frmAPConsists::Command4_Click() { close(); }
void frmAPConsists::mnuExit_Click() { close(); }

void frmAPConsists::closeEvent(QCloseEvent* event) {
  // While cmdStop shows, a close is turned into a stop request and refused, so the user has to
  // close again once the command has ended. This also keeps zip_ from being closed while
  // ReadArchive uses it on the worker.
  if (ui::BusyScope::Active() && cmdStop->isVisible()) {  // a running search or reading ends first
    if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
    event->ignore();
    return;
  }
  // There is no object when no archive has been read; a failure to close one does not keep the
  // window open.
  if (zip_) RunQuietly([&] { zip_->Close(); });
  event->accept();
}
