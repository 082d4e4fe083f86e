/*
 * Shows the entries of a zip archive in a grid and creates, fills, extracts and searches archives.
 * writer_ creates and adds to an archive while reader_ lists and extracts it; stale_ marks the
 * reader as behind the writer, and Reopen brings it up to date before a listing. Adding and
 * extracting go through RunAdd and Extract, which run a job under a BusyScope, show the abort
 * button and pass entry names back to the window. The option controls are mirrored in members such
 * as FullPath and RelativePaths, which the menu handlers read. When first shown, the window asks
 * once and then zips the package folder it was handed.
 */
#include "packaging/frmNewZip.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "archives/ArchiveFinder.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "archives/ExtractJob.h"
#include "platform/Dialogs.h"
#include "platform/FileListDialog.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WindowExit.h"
#include "platform/Worker.h"

namespace {

// The grid's columns, as the window's format string gives them.
constexpr const char* kGridFormat =
    "<Index |<File Name                                                                                                       "
    "|<Compressed Size | <Uncompressed Size| Modification Date";
constexpr const char* kNoArchiveAdd = "You must Open an Archive before you can\r\n            Add anything to it!";
constexpr const char* kNoArchiveExtract = "You must Open an Archive before you can\r\n            Extract anything from it!";
constexpr const char* kNoArchiveFind = "You must Open an Archive before you can\r\n            Find anything in it!";
// The most problems ProblemList names in one call; the others appear as a count. With 20 problems
// it writes 15 of them and then "5 more".
constexpr size_t kProblemsNamed = 15;

using cp1252::Q;

// The text before the n-th "\" counted from the end (n = 1: the last).
std::string CutBeforeSeparator(const std::string& path, int n) {
  // Each round searches to the left of the separator found before. "C:\a\b\c.txt" gives "C:\a\b"
  // for n = 1 and "C:\a" for n = 2; a path with too few separators gives an empty string.
  size_t at = path.size();
  for (int k = 0; k < n; ++k) {
    // At 0 nothing is left to search, and at - 1 would wrap round to the largest size_t, which
    // makes rfind search the whole path again.
    if (at == 0) return {};
    at = path.rfind('\\', at - 1);
    if (at == std::string::npos) return {};
  }
  return path.substr(0, at);
}

// A typed folder: native on this system for the person, internal inside.
std::string TypedFolder(const std::string& typed) {
  return paths::FromDisplayText(typed);
}

// The problems of a zip or extraction, up to a count, each with its reason.
// Files are named as the person's system writes paths, entries as stored.
std::string ProblemList(const std::vector<archive::Problem>& problems, const std::string& what, bool files) {
  // Each problem starts with its own line break, so the list can follow a heading directly. No
  // problems give an empty string, which Extract uses to leave the heading out.
  std::string text;
  for (size_t i = 0; i < problems.size() && i < kProblemsNamed; ++i)
    text += "\r\n" + (files ? paths::DisplayText(problems[i].name) : problems[i].name) + ": " + what +
            problems[i].reason;
  if (problems.size() > kProblemsNamed) text += "\r\n… and " + std::to_string(problems.size() - kProblemsNamed) + " more";
  return text;
}

}  // namespace

frmNewZip::frmNewZip(const Request& request) : QWidget(nullptr), request_(request) {
  setWindowTitle("Zip");
  BuildControls();
  BuildMenus();
  resize(820, 560);
}

frmNewZip::~frmNewZip() {
  // The links to a split set's parts were made for this window, so their folder goes with it.
  if (!partLinks_.empty()) paths::InternalPath(partLinks_).RemoveTree();
}

// The boxes and the slider get their starting values before their signals are connected, so none
// of the handlers runs during the setup. Form_Load gives the mirrored members the matching values,
// and the two places must be changed together.
void frmNewZip::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  MenuBar = new QMenuBar(this);
  layout->setMenuBar(MenuBar);
  VSFG1 = new FlexGrid(this);
  VSFG1->SetGridSelectionMode(FlexGrid::SelectionListBox);
  layout->addWidget(VSFG1, 1);

  auto* row = new QHBoxLayout;
  Frame1 = new QGroupBox("Options", this);
  auto* options = new QHBoxLayout(Frame1);
  const char* captions[] = {"Fullpath", "Include Sub-Directories", "Use Relative Paths"};
  for (int i = 0; i < 3; ++i) {
    Check1[i] = new QCheckBox(captions[i], Frame1);
    // Fullpath is a plain on/off box. The other two can also show the partial mark, which
    // mnuProcess_Open sets.
    Check1[i]->setTristate(i > 0);
    options->addWidget(Check1[i]);
  }
  Check1[1]->setCheckState(Qt::Checked);
  Check1[2]->setCheckState(Qt::Checked);
  options->addWidget(new QLabel("Wildcards", Frame1));
  Text1 = new QLineEdit(Frame1);
  options->addWidget(Text1);
  row->addWidget(Frame1, 1);
  auto* level = new QVBoxLayout;
  Label2 = new QLabel("Compression Level  =   6", this);
  level->addWidget(Label2);
  auto* slider = new QHBoxLayout;
  slider->addWidget(new QLabel("Low", this));
  Slider1 = new QSlider(Qt::Horizontal, this);
  Slider1->setRange(0, 9);
  Slider1->setValue(6);
  Slider1->setToolTip("Adjust zip compression 0=None 9=Highest (but slow)");
  slider->addWidget(Slider1);
  slider->addWidget(new QLabel("High", this));
  level->addLayout(slider);
  row->addLayout(level);
  layout->addLayout(row);

  auto* buttons = new QHBoxLayout;
  PB1 = new QProgressBar(this);
  PB1->setRange(0, 100);
  PB1->setValue(0);
  PB1->hide();
  buttons->addWidget(PB1, 1);
  cmdAbort = new QPushButton("&Abort", this);
  cmdAbort->hide();
  buttons->addWidget(cmdAbort);
  Command1 = new QPushButton("Refresh", this);
  Command3 = new QPushButton("&Exit", this);
  buttons->addWidget(Command1);
  buttons->addWidget(Command3);
  layout->addLayout(buttons);

  SB1 = new QStatusBar(this);
  SB1->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(this);
    // PanelText and SetPanelText find the labels by these names, which count from 1 while the loop
    // counts from 0.
    panel->setObjectName(QString("Panel%1").arg(i + 1));
    // The second panel shows entry names, so it takes the spare width; the other three keep at
    // least 80 pixels.
    panel->setMinimumWidth(i == 1 ? 0 : 80);
    SB1->addWidget(panel, i == 1 ? 1 : 0);
  }
  layout->addWidget(SB1);
  SetPanelText(1, "Processing:");

  // The click only asks the running scope to stop. The job learns of it through its channel, and
  // without a running scope nothing happens.
  connect(cmdAbort, &QPushButton::clicked, this, [] {
    if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
  });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ui::ClosesItsWindow(Command3);
  // Full and relative paths exclude each other: checking one box unchecks the other, whose handler
  // then clears its own flag. Unchecking changes no other box, so the two handlers cannot call
  // each other without end.
  connect(Check1[0], &QCheckBox::stateChanged, this, [this](int state) {
    if (state == Qt::Checked) {
      FullPath = true;
      Check1[2]->setCheckState(Qt::Unchecked);
      RelativeBase.clear();
    } else {
      FullPath = false;
    }
  });
  // The partial mark counts as on, so opening the extract menu sets SubFolders even when the box
  // was unchecked before.
  connect(Check1[1], &QCheckBox::stateChanged, this, [this](int state) { SubFolders = state != Qt::Unchecked; });
  // Neither branch takes the partial mark, so opening the extract menu leaves RelativePaths,
  // RelativeBase and FullPath as they were.
  connect(Check1[2], &QCheckBox::stateChanged, this, [this](int state) {
    if (state == Qt::Checked) {
      RelativePaths = true;
      FullPath = false;
      Check1[0]->setCheckState(Qt::Unchecked);
    } else if (state == Qt::Unchecked) {
      RelativePaths = false;
      RelativeBase.clear();
    }
  });
  connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) { Wildcard = cp1252::FromQString(text); });
  connect(Slider1, &QSlider::valueChanged, this, [this](int value) {
    // The slider runs from 0 to 9, so the narrowing loses nothing.
    CompressionLevel = static_cast<int16_t>(value);
    Label2->setText(QString("Compression Level = %1").arg(value));
  });

  // The grid's header from the format string: "<" aligns left, the spaces widen.
  const QStringList columns = QString(kGridFormat).split('|');
  VSFG1->SetCols(columns.size());
  // Row 0 is the fixed heading, which is why ClearToHeader goes back to one row and not to none.
  VSFG1->SetRows(1);
  VSFG1->SetFixedRows(1);
  VSFG1->SetFixedCols(0);
  // Each narrow column is at least as wide as its heading, and the date column as a
  // date of the longest form, so no caption or date is cut.
  const QFontMetrics headingMetrics = VSFG1->View()->horizontalHeader()->fontMetrics();
  const QFontMetrics cellMetrics = VSFG1->View()->fontMetrics();
  const QDateTime longDate(QDate(2028, 12, 28), QTime(23, 58, 58));
  // The five leading blanks are the ones AddEntryRow puts before a date, so the text measured here
  // is as wide as a real cell.
  const QString dateCell = Q("     " + fileops::GeneralDate(longDate));
  constexpr int kPadding = 16;  // pixels: the cell's margins and the header's sort mark room
  for (int c = 0; c < columns.size(); ++c) {
    QString heading = columns[c].trimmed();
    if (heading.startsWith('<')) heading = heading.mid(1).trimmed();
    VSFG1->SetTextMatrix(0, c, cp1252::FromQString(heading));
    // The name column has a fixed width in twips, since the names to come are not known yet. The
    // blanks that widen its heading in the format string were trimmed off above and play no part.
    if (c == 1) {
      VSFG1->SetColWidth(c, 6000);
      continue;
    }
    int pixels = headingMetrics.horizontalAdvance(heading) + kPadding;
    if (c == 4) pixels = std::max(pixels, cellMetrics.horizontalAdvance(dateCell) + kPadding);
    // Widths are measured in pixels and set in twips. The floor of 1500 twips is 100 pixels at 96
    // pixels an inch, where a pixel is 15 twips.
    VSFG1->SetColWidth(c, std::max(1500, ui::PixelsToTwips(pixels)));
  }
}

void frmNewZip::BuildMenus() {
  // The handler is captured by value because this helper's parameters are gone by the time the
  // user picks an entry. The object name lets an action be found by name.
  auto entry = [this](QMenu* menu, const char* name, const char* caption, void (frmNewZip::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  mnuFiles = MenuBar->addMenu("Archives");
  mnuFiles->setObjectName("mnuFiles");
  mnuNew = entry(mnuFiles, "mnuNew", "New Archive", &frmNewZip::mnuNew_Click);
  mnuMulti = entry(mnuFiles, "mnuMulti", "New Multi-Part Archive", &frmNewZip::mnuMulti_Click);
  mnuOpen = entry(mnuFiles, "mnuOpen", "Open Archive", &frmNewZip::mnuOpen_Click);
  mnuClose = entry(mnuFiles, "mnuClose", "Close Archive", &frmNewZip::mnuClose_Click);
  mnuFiles->addSeparator();
  mnuExit = entry(mnuFiles, "mnuExit", "Exit", &frmNewZip::mnuExit_Click);
  mnuProcess = MenuBar->addMenu("Extract Files");
  mnuProcess->setObjectName("mnuProcess");
  mnuExt = entry(mnuProcess, "mnuExt", "Extract All", &frmNewZip::mnuExt_Click);
  mnuExtSel = entry(mnuProcess, "mnuExtSel", "Extract Selected", &frmNewZip::mnuExtSel_Click);
  mnuExtCur = entry(mnuProcess, "mnuExtCur", "Exract to Current Folder", &frmNewZip::mnuExtCur_Click);
  mnuAddFiles = MenuBar->addMenu("Add Files");
  mnuAddFiles->setObjectName("mnuAddFiles");
  mnuAdd = entry(mnuAddFiles, "mnuAdd", "Add File(s)", &frmNewZip::mnuAdd_Click);
  mnuAddFold = entry(mnuAddFiles, "mnuAddFold", "Add Folder", &frmNewZip::mnuAddFold_Click);
  mnuSearch = MenuBar->addMenu("Search");
  mnuSearch->setObjectName("mnuSearch");
  mnuFind = entry(mnuSearch, "mnuFind", "Find File", &frmNewZip::mnuFind_Click);
  mnuFindFiles = entry(mnuSearch, "mnuFindFiles", "Find Files(Pattern Match)", &frmNewZip::mnuFindFiles_Click);
  connect(mnuAddFiles, &QMenu::aboutToShow, this, [this] { mnuAddFiles_Open(); });
  connect(mnuProcess, &QMenu::aboutToShow, this, [this] { mnuProcess_Open(); });
}

std::string frmNewZip::PanelText(int panel) const {
  const auto* label = SB1->findChild<QLabel*>(QString("Panel%1").arg(panel));
  return label ? cp1252::FromQString(label->text()) : std::string();
}

void frmNewZip::SetPanelText(int panel, const std::string& text) {
  if (auto* label = SB1->findChild<QLabel*>(QString("Panel%1").arg(panel))) label->setText(Q(text));
}

// A reader object alone does not count: after a close or a failed open it still exists while
// opened_ is false.
bool frmNewZip::HasArchive() const { return reader_ != nullptr && opened_; }

// ---- opening, closing ---------------------------------------------------------------------------

void frmNewZip::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event again when a hidden window comes back, and the package must not be
  // zipped a second time.
  if (loaded_) return;
  loaded_ = true;
  // The package is zipped with the window on screen.
  QMetaObject::invokeMethod(this, [this] { Form_Load(); }, Qt::QueuedConnection);
}

void frmNewZip::Form_Load() {
  loaded_ = true;
  FullPath = false;
  SubFolders = true;
  RelativePaths = true;
  Wildcard = cp1252::FromQString(Text1->text());
  CompressionLevel = static_cast<int16_t>(Slider1->value());
  // Any answer but OK leaves the window open without an archive; the menus can still create or
  // open one.
  if (ui::MsgBox("Click OK to start processing zip file (may take a little time)", ui::vbOKCancel + ui::vbInformation,
                 ui::kProgramTitle) != ui::vbOK)
    return;
  mnuNew_Click();
}

void frmNewZip::closeEvent(QCloseEvent* event) {
  // Both conditions must hold. A BusyScope that is active while this window's abort button is
  // hidden does not keep the window open.
  if (ui::BusyScope::Active() && cmdAbort->isVisible()) {  // a running zip or extraction ends first
    event->ignore();
    return;
  }
  if (reader_) reader_->Close();
  writer_.Close();
  opened_ = false;
  event->accept();
}

void frmNewZip::mnuExit_Click() { close(); }
void frmNewZip::Command3_Click() { close(); }
void frmNewZip::Command1_Click() { ListArchive(); }

void frmNewZip::mnuClose_Click() {
  // This also keeps the lines below from using reader_ before it has been created.
  if (!HasArchive()) return;
  reader_->Close();
  writer_.Close();
  opened_ = false;
  readOnly_ = false;
  ClearToHeader();
}

void frmNewZip::ClearToHeader() { VSFG1->SetRows(1); }

void frmNewZip::Reopen() {
  // A reader that is open and up to date is kept. The add handlers set stale_ before their job
  // starts, so a stopped or failed job leads to a fresh open as well.
  if (!stale_ && reader_ && !reader_->ClosedState()) return;
  stale_ = false;
  // For an archive that can be written, the writer says which file to read. A split set keeps the
  // path and backend that mnuOpen_Click chose, because writer_ is closed for it.
  if (!readOnly_) {
    readPath_ = writer_.ReadablePath();
    readBackend_ = archive::Backend::ZipLibrary;
  }
  // The backend is handed over at construction, so a change of backend needs a new reader and not
  // just another Open.
  reader_ = std::make_unique<archives::ZipArchive>(readBackend_);
  if (readPath_.empty()) return;  // a new archive with nothing in it yet
  std::string reason;
  if (!reader_->Open(readPath_, reason))
    ui::MsgBox("The archive " + paths::DisplayText(writer_.IsOpen() ? writer_.Path() : readPath_) +
                   " cannot be opened:\r\n" + reason,
               ui::vbExclamation, ui::kProgramTitle);
}

void frmNewZip::AddEntryRow(long index) {
  // The index must be one of the open reader's entries. The tabs part the cells in the order of
  // the heading's columns, and the first cell carries the index so that mnuExtSel_Click can get
  // back from a row to its entry.
  const archive::Entry& e = reader_->Entry(index);
  VSFG1->AddItem(std::to_string(index) + "\t" + e.name + "\t" + std::to_string(e.packedSize) + "\t" +
                 std::to_string(e.size) + "\t     " + fileops::GeneralDate(e.modified));
}

// Clears the grid before anything else, so that without an archive just the heading remains. Every
// listing passes through Reopen, which makes this the step to call after the writer has changed
// something.
void frmNewZip::ListArchive() {
  ClearToHeader();
  if (!HasArchive()) return;
  Reopen();
  // A new archive without entries has no file to read yet, so Reopen returns with a closed reader
  // and both counts are shown as zero.
  if (reader_->ClosedState()) {
    SetPanelText(3, "0");
    SetPanelText(4, "0");
    return;
  }
  // Each row carries its own entry's index: two entries of one name extract apart.
  const long n = reader_->EntryCount();
  for (long i = 0; i < n; ++i) AddEntryRow(i);
  if (n > 0) SetPanelText(2, reader_->Entry(n - 1).name);
  SetPanelText(3, std::to_string(reader_->FolderCount()));
  SetPanelText(4, std::to_string(reader_->FileCount()));
  unsetCursor();
}

// ---- creating and adding ------------------------------------------------------------------------

void frmNewZip::Zip_OnAdd(const std::string& name) { SetPanelText(2, name); }

// Runs one add job with the abort button as the control left usable, then tells how it went. The
// caller passes the writer call itself, so files and folders share the same progress, stop and
// message handling.
archive::AddResult frmNewZip::RunAdd(const std::function<archive::AddResult(const archive::AddOptions&)>& add,
                                     const archive::AddOptions& given, bool tell) {
  archive::AddResult result;
  {
    ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdAbort}});
    cmdAbort->show();
    // The job reports each entry as it adds it; the window names the newest of each batch.
    result = work::RunJob<std::string>(
        busy,
        [&](work::Channel<std::string>& out) {
          // Works on a copy, so the report hook is added without touching the caller's options.
          archive::AddOptions options = given;
          // Called within the job for each entry, so it goes through the channel and leaves the
          // labels to the callback below. Returning false is how an abort reaches the add.
          options.onAdd = [&out](const std::string& name) {
            if (out.Stopped()) return false;
            out.Report(name);
            return true;
          };
          return add(options);
        },
        [this](std::vector<std::string>& names) { Zip_OnAdd(names.back()); });
    cmdAbort->hide();
  }
  unsetCursor();
  if (!tell) return result;
  std::string text;
  // A write error replaces the stop message when both apply, while files that could not be added
  // are listed after either. An add without any of the three shows nothing.
  if (result.cancelled) text = "The zip was stopped: the archive is as it was before.";
  if (!result.reason.empty()) text = "The archive could not be written:\r\n" + result.reason;
  if (!result.failed.empty())
    text += (text.empty() ? "" : "\r\n") + std::string("These files were not added:") + ProblemList(result.failed, "", true);
  if (!text.empty()) ui::MsgBox(text, ui::vbExclamation, ui::kProgramTitle);
  return result;
}

void frmNewZip::mnuNew_Click() {
  if (!reader_) reader_ = std::make_unique<archives::ZipArchive>();
  reader_->Close();
  // A split set opened earlier may have left this true, and Reopen would then go on reading that
  // set instead of the new archive.
  readOnly_ = false;
  const std::string program = paths::ProgramFolder();
  const std::string package = request_.packageFolder;
  if (package.empty()) {  // the program folder itself is never zipped
    ui::MsgBox("No package folder was handed to the zip window: there is nothing to zip.", ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  // The package "RedVan" becomes RedVan.zip beside its folder. The 0 stands where mnuMulti_Click
  // passes a section length.
  writer_.Create((paths::InternalPath(program) / (package + ".zip")).Text(), 0);
  opened_ = true;
  // The base is the program folder, one level above the package, so the entry names begin with the
  // package folder's name.
  writer_.SetBaseFolder(program + "\\");
  const std::string folder = paths::Join(program, package);
  stale_ = true;
  // The package is added with these fixed options, whatever the boxes, the wildcard and the slider
  // say.
  RunAdd([&](const archive::AddOptions& o) { return writer_.AddFolder(folder, o); },
         archive::AddOptions{.fullPath = false, .subfolders = true, .level = -1}, true);
  ListArchive();
}

// Turns typed megabytes of 1,000,000 bytes into a byte count, or 0 for a length that is refused.
// "10" gives 10000000 and "2.5" rounds to the even 2, so 2000000; "0.5" rounds to 0 and is
// refused. The upper limit of 2147 gives 2147000000, which still fits a signed 32-bit number.
int64_t frmNewZip::SectionBytes(const std::string& answer) {
  const double n = vb::BankersRound(vb::Val(answer));
  if (n < 1 || n > 2147) return 0;
  return static_cast<int64_t>(n) * 1000000;
}

void frmNewZip::mnuMulti_Click() {
  const std::string chosen = ui::SaveFileDialog("", "", DestinationFolder, PickedArchive);
  if (chosen.empty()) return;
  PickedArchive = chosen;
  const std::string answer =
      ui::InputBox("Enter approx. section length in Mb", "Multi-Part Zip", "10", ui::ScreenTwips{3360, 1080});
  if (answer.empty()) return;
  const int64_t bytes = SectionBytes(answer);
  if (bytes == 0) {
    ui::MsgBox("The section length must be a number of Mb from 1 to 2147.", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (!reader_) reader_ = std::make_unique<archives::ZipArchive>();
  reader_->Close();
  readOnly_ = false;
  // Only the writer is set up here. Nothing is in the archive until the user adds files, so the
  // reader stays closed and the grid shows its heading alone.
  writer_.Create(chosen, bytes);
  opened_ = true;
  stale_ = true;
  ClearToHeader();
}

// Runs each time the add menu opens and switches sub-folders and relative paths on again. Checking
// the relative box also clears FullPath through its handler, so the add commands start from that
// state.
void frmNewZip::mnuAddFiles_Open() {
  Check1[1]->setCheckState(Qt::Checked);
  Check1[2]->setCheckState(Qt::Checked);
}

// The partial marks leave FullPath alone, so the extract commands picked from this menu still
// follow the Fullpath box as the user set it.
void frmNewZip::mnuProcess_Open() {
  Check1[1]->setCheckState(Qt::PartiallyChecked);
  Check1[2]->setCheckState(Qt::PartiallyChecked);
}

// The add, extract and find handlers call this before they use reader_ or writer_, which may not
// be ready without an open archive.
bool frmNewZip::MustHaveArchive(const char* message) {
  if (HasArchive()) return true;
  ui::MsgBox(message, ui::vbExclamation, "Error");
  return false;
}

void frmNewZip::mnuAdd_Click() {
  PB1->hide();
  if (!MustHaveArchive(kNoArchiveAdd)) return;
  // For a split set mnuOpen_Click leaves writer_ closed, so there is nothing to add to.
  if (readOnly_) {
    ui::MsgBox("A split archive opened here can be read and extracted, not added to.", ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  const std::vector<std::string> picked = ui::OpenFilesDialog("Choose File(s) to Add", "", "", "*.*");
  if (picked.empty()) return;
  const archive::AddOptions options{.fullPath = FullPath, .subfolders = SubFolders, .level = CompressionLevel};
  if (picked.size() == 1) {
    // One file: its entry keeps the name of the folder it lies in.
    if (RelativePaths) {
      // For "C:\Mods\Van\a.dat" the base is "C:\Mods", and the entry is named "Van\a.dat".
      RelativeBase = CutBeforeSeparator(picked[0], 2);
      writer_.SetBaseFolder(RelativeBase);
    }
  } else {
    // Files of one folder picked together keep that folder's name and its parent's.
    PickedNames.clear();
    for (const std::string& p : picked) PickedNames.push_back(paths::NameOf(p));
    if (RelativePaths) {
      // The first file speaks for the whole pick, as the files come from one folder. For files in
      // "C:\Mods\Van\Tex" the base is "C:\Mods", so their entries begin with "Van\Tex".
      RelativeBase = CutBeforeSeparator(paths::FolderOf(picked[0]), 2);
      writer_.SetBaseFolder(RelativeBase);
    }
  }
  stale_ = true;
  RunAdd([&](const archive::AddOptions& o) { return writer_.AddFiles(picked, o); }, options, true);
  ListArchive();
}

void frmNewZip::mnuAddFold_Click() {
  PB1->hide();
  if (!MustHaveArchive(kNoArchiveAdd)) return;
  if (readOnly_) {
    ui::MsgBox("A split archive opened here can be read and extracted, not added to.", ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  std::string folder = ui::FolderDialog("Select folder to add");
  raise();
  if (folder.empty()) return;
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  // The base is the folder's parent, so entries from "C:\Mods\Van" begin with "Van". The loop
  // above stops at three characters to keep a root such as "C:\" whole.
  if (RelativePaths) writer_.SetBaseFolder(CutBeforeSeparator(folder, 1));
  // This is the one add that passes the wildcard; the files of mnuAdd_Click were already picked by
  // name.
  const archive::AddOptions options{
      .fullPath = FullPath, .subfolders = SubFolders, .wildcard = Wildcard, .level = CompressionLevel};
  stale_ = true;
  RunAdd([&](const archive::AddOptions& o) { return writer_.AddFolder(folder, o); }, options, true);
  ListArchive();
  unsetCursor();
}

// ---- opening an archive ---------------------------------------------------------------------------

void frmNewZip::mnuOpen_Click() {
  // Two routes lead on from the choice. A plain archive is opened by both the writer and the
  // reader, while a split set is opened by the reader alone and is read-only.
  const std::string chosen = ui::OpenFileDialog("", "", DestinationFolder, PickedArchive);
  if (chosen.empty()) return;
  PickedArchive = chosen;
  if (!reader_) reader_ = std::make_unique<archives::ZipArchive>();
  // Both let go of the earlier archive before the volumes are renamed, since the user may have
  // picked the very set that is open.
  reader_->Close();
  writer_.Close();
  setWindowTitle("Archive - " + paths::Display(chosen));
  // The parts of a split set, stem.z01 …, become stem.000 … for good.
  std::string problem;
  archives::RenameSplitVolumes(chosen, problem);
  if (!problem.empty()) ui::MsgBox(problem, ui::vbExclamation, ui::kProgramTitle);
  // A renamed set is read by 7-Zip under its standard names, linked in a work folder.
  const std::string stem = chosen.size() > 3 ? chosen.substr(0, chosen.size() - 3) : std::string();
  // Links of a set opened before are removed first, and the cleared name keeps the destructor from
  // going after a folder that is already gone.
  if (!partLinks_.empty()) paths::InternalPath(partLinks_).RemoveTree();
  partLinks_.clear();
  readOnly_ = !stem.empty() && paths::InternalPath(stem + "000").Exists();
  if (readOnly_) {
    // The process id keeps two running copies of the program apart. Within one process the folder
    // is removed and made anew, so no link of another set stays among the new ones.
    const paths::InternalPath work =
        paths::InternalPath::SystemTempFolder() / ("veldane-zip-parts-" + std::to_string(QCoreApplication::applicationPid()));
    work.RemoveTree();
    MakeFolderPath(work.Text());
    partLinks_ = work.Text();
    const std::string name = paths::NameOf(chosen);
    const std::string linkStem = name.substr(0, name.size() - 3);
    (work / name).MakeLinkTo(chosen);
    // The numbers shift by one: n = 0 links pack.000 as pack.z01, and n = 98 links pack.098 as
    // pack.z99. The first missing part ends the loop.
    for (int n = 0; n < 99; ++n) {
      char from[8], to[8];
      std::snprintf(from, sizeof from, "0%02d", n);
      std::snprintf(to, sizeof to, "z%02d", n + 1);
      const paths::InternalPath part = stem + from;
      if (!part.Exists()) break;
      (work / (linkStem + to)).MakeLinkTo(part);
    }
    readPath_ = (work / name).Text();
    readBackend_ = archive::Backend::SevenZip;
  } else {
    readPath_ = chosen;
    readBackend_ = archive::Backend::ZipLibrary;
    // The writer opens the same file so that entries can be added later, and Reopen then asks it
    // for the path to read.
    writer_.OpenExisting(chosen);
  }
  reader_ = std::make_unique<archives::ZipArchive>(readBackend_);
  // The reader was built just above. Were this still set, the Reopen within ListArchive would open
  // the archive a second time.
  stale_ = false;
  std::string reason;
  // The writer may be open already when the reader fails, so it is closed again, and opened_ goes
  // false so that HasArchive turns later commands away.
  if (!reader_->Open(readPath_, reason)) {
    ClearToHeader();
    writer_.Close();
    opened_ = false;
    ui::MsgBox("The archive " + paths::DisplayText(chosen) + " cannot be opened:\r\n" + reason, ui::vbExclamation,
               ui::kProgramTitle);
    return;
  }
  opened_ = true;
  ListArchive();
}

// ---- extraction ---------------------------------------------------------------------------------------

void frmNewZip::Zip_OnExtract(const std::string& name) {
  SetPanelText(2, name);
  const double files = static_cast<double>(reader_ ? reader_->FileCount() : 0);
  // ExtractCount starts at 1, so with 50 files the first name shows 2 percent and the fiftieth
  // 100. If more names come in than there are files, the bar stays where it is. No files give 0
  // instead of a division by zero.
  const double v = files > 0 ? ExtractCount * 100.0 / files : 0;
  if (v <= 100) PB1->setValue(static_cast<int>(v));
  ++ExtractCount;
}

bool frmNewZip::ChooseDestination(const char* prompt) {
  // The folder dialog only makes a proposal, and a cancelled one keeps the earlier folder. The
  // input box after it has the last word: its answer becomes DestinationFolder, and an empty one
  // makes the caller give up.
  const std::string folder = ui::FolderDialog("Select destination directory", DestinationFolder);
  if (!folder.empty()) DestinationFolder = folder;
  DestinationFolder = TypedFolder(ui::InputBox(prompt, "Confirm Save Path", DestinationFolder.empty() ? "" : paths::DisplayText(DestinationFolder),
                                               ui::ScreenTwips{3360, 1080}));
  return !DestinationFolder.empty();
}

// The indexes are entry positions in reader_, which must be the archive the grid was listed from.
// An entry's position tells two entries of the same name apart, which its name could not.
void frmNewZip::Extract(const std::vector<long>& indexes, const std::string& folder, bool keepPaths) {
  archive::ExtractResult r;
  {
    ui::BusyScope busy(ui::BusyScope::Options{.allowed = {cmdAbort}});
    cmdAbort->show();
    // The job reports each entry as it passes it and asks its questions through its
    // channel; the window shows the newest entry of each batch, counting the others.
    r = work::RunJob<std::string>(
        busy,
        [&](work::Channel<std::string>& out) {
          const archive::ExtractOptions options = archives::OptionsForJob(out);
          return reader_->Extract(indexes, folder, keepPaths, options);
        },
        [this](std::vector<std::string>& names) {
          // Zip_OnExtract counts the last name of the batch itself, so a batch of five adds four
          // here and one there.
          ExtractCount += static_cast<int32_t>(names.size() - 1);
          Zip_OnExtract(names.back());
        });
    cmdAbort->hide();
  }
  unsetCursor();
  // A complete extraction shows its result in the panel alone; anything less is also told in a
  // message built from the parts below.
  if (r.Complete()) {
    SetPanelText(2, "Extract Completed");
    return;
  }
  SetPanelText(2, r.cancelled ? "Extract cancelled" : "Extract incomplete");
  std::string text = r.cancelled ? "The extraction was stopped after " + std::to_string(r.written) + " entries." : "";
  // Refused and failed entries share one heading. Each call has its own limit of 15 names, so up
  // to 30 can appear.
  const std::string refused = ProblemList(r.refused, "not written, ", false) + ProblemList(r.failed, "", false);
  if (!refused.empty()) text += (text.empty() ? "" : "\r\n") + std::string("These entries were not extracted:") + refused;
  if (r.kept > 0) text += (text.empty() ? "" : "\r\n") + std::to_string(r.kept) + " existing files were kept as they were.";
  ui::MsgBox(text, ui::vbExclamation, ui::kProgramTitle);
}

void frmNewZip::mnuExt_Click() {
  ExtractCount = 1;
  PB1->show();
  if (!MustHaveArchive(kNoArchiveExtract)) return;
  if (!ChooseDestination("Save to: ")) return;
  // Every entry, folders included: the archive's own order.
  std::vector<long> all(static_cast<size_t>(reader_->EntryCount()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<long>(i);
  // The Fullpath box decides whether folders are kept here, whereas mnuExtCur_Click passes false
  // whatever the box says.
  Extract(all, DestinationFolder, FullPath);
}

void frmNewZip::mnuExtSel_Click() {
  ExtractCount = 1;
  PB1->show();
  if (!MustHaveArchive(kNoArchiveExtract)) return;
  if (!ChooseDestination("Save Selected Files to: ")) return;
  SelectedRows.clear();
  for (long i = 0; i < VSFG1->SelectedRows(); ++i) SelectedRows.push_back(static_cast<int32_t>(VSFG1->SelectedRow(i)));
  std::vector<long> indexes;
  // A row number is not an entry index: after a search the grid holds just the hits, and row 1 may
  // be entry 240.
  for (int32_t row : SelectedRows) {
    // A row's own entry; a row whose Index cell holds no number is passed over.
    const std::string cell = VSFG1->TextMatrix(row, 0);
    // The cast matters for bytes above 127, which may be negative as char and are not allowed as
    // an argument of isdigit. The heading row, whose cell reads "Index", is passed over by this
    // test too.
    if (cell.empty() || !std::all_of(cell.begin(), cell.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    const long index = static_cast<long>(vb::Val(cell));
    // An index beyond the reader's entries is dropped, so Extract is not asked for an entry that
    // does not exist.
    if (index < reader_->EntryCount()) indexes.push_back(index);
  }
  if (indexes.empty()) return;
  Extract(indexes, DestinationFolder, FullPath);
}

void frmNewZip::mnuExtCur_Click() {
  ExtractCount = 1;
  PB1->show();
  if (!MustHaveArchive(kNoArchiveExtract)) return;
  // mnuNew_Click does not set PickedArchive. If no archive has been picked in a dialog yet, there
  // is no current folder to extract to.
  if (PickedArchive.empty()) return;
  // "C:\z\pack.zip" gives "C:\z". The folder stays in DestinationFolder and is what the next
  // folder or file dialog is given.
  DestinationFolder = CutBeforeSeparator(PickedArchive, 1);
  std::vector<long> all(static_cast<size_t>(reader_->EntryCount()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<long>(i);
  Extract(all, DestinationFolder, false);
}

// ---- searches --------------------------------------------------------------------------------------------

void frmNewZip::mnuFind_Click() {
  if (!MustHaveArchive(kNoArchiveFind)) return;
  const std::string name = ui::InputBox("Filename: ", "Search For", "", ui::ScreenTwips{3360, 2080});
  if (name.empty()) return;
  long index = -1;
  // A closed reader, as after a new archive without entries, is not searched, and the name counts
  // as not found.
  if (reader_->ClosedState()) {
    index = -1;
  } else if (FullPath) {
    // Searches for the name as typed, folders included. The other branch drops the folders on both
    // sides, so "Van\a.dat" also matches "Tex\a.dat", and the first match in archive order wins.
    index = reader_->FindName(name, 0);
  } else {
    // The name alone, against each entry's file name without its folders.
    for (long i = 0; i < reader_->EntryCount() && index < 0; ++i)
      if (cp1252::EqualsNoCase(archive::Archive::TargetName(reader_->Entry(i), false), paths::NameOf(name)))
        index = i;
  }
  // From here the grid holds the hit alone, under its own index, so extracting the selected row
  // still works. Refresh brings the whole list back.
  ClearToHeader();
  if (index < 0) {
    ui::MsgBox("The file  " + name + "\r\nwas not found.", ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  SetPanelText(2, reader_->Entry(index).name);
  AddEntryRow(index);
}

void frmNewZip::mnuFindFiles_Click() {
  if (!MustHaveArchive(kNoArchiveFind)) return;
  const std::string pattern = ui::InputBox("Pattern: ", "Search For", "", ui::ScreenTwips{3360, 1080});
  if (pattern.empty()) return;
  std::vector<long> hits;
  if (!reader_->ClosedState()) {
    // A pattern without "\" is matched against the file names alone.
    const bool nameOnly = pattern.find('\\') == std::string::npos;
    for (long i = 0; i < reader_->EntryCount(); ++i) {
      const archive::Entry& e = reader_->Entry(i);
      // With the pattern "*.dat" the entry "Van\a.dat" is tested as "a.dat"; with "Van\*.dat" its
      // whole stored name is tested.
      const std::string subject = nameOnly ? archive::Archive::TargetName(e, false) : e.name;
      // An entry that gives no file name is passed over, so a mask such as "*" does not list it.
      if (!subject.empty() && batch::MatchesMask(subject, pattern)) hits.push_back(i);
    }
  }
  // Without hits the grid is left with its heading and no message appears, unlike in
  // mnuFind_Click. With several hits the panel ends up naming the last one.
  ClearToHeader();
  for (long index : hits) {
    SetPanelText(2, reader_->Entry(index).name);
    AddEntryRow(index);
  }
}
