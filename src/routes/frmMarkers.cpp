/*
 * Takes the marker files a user selects in one folder and writes what they hold to another, either
 * as .csv files or through a direct build into route output. One folder list serves both choices:
 * pickingSource_ says whether a folder click fills the source box or the destination box, and
 * Proceed switches it to the source. Both convert buttons hand a per-file step to RunFiles, which
 * reads the files, calls the step in list order and reports how the run ended; EndRun then shows
 * the closing messages. While a run works, running_, busy_ and closeAfterRun_ let Exit ask for a
 * stop and leave the closing of the window to EndRun.
 */
#include "routes/frmMarkers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WalkJob.h"
#include "platform/WorkFolder.h"
#include "platform/WindowExit.h"
#include "routes/MarkerFiles.h"
#include "routetools/RouteToolsShared.h"

namespace {

const char* const kModule = "frmMarkers";

std::string TextOf(const QLineEdit* box) { return cp1252::FromQString(box->text()); }
// The folder boxes show a folder as a person reads it here and take either form back.
std::string FolderIn(const QLineEdit* box) { return paths::FromDisplayText(TextOf(box)); }

// The closing message of both runs.
void ShowConverted(const std::string& destination) {
  // The destination is expected in display form already; EndRun converts it before the call.
  ui::MsgBox("All selected Marker files have been converted to .csv files and are located\r\nin folder " +
                 destination,
             ui::vbInformation, ui::kProgramTitle);
}

// What a run left out or could not write, once per file, after its closing message.
void ShowLeftOut(const FailedFiles& notes) {
  // Says nothing when there are no notes, so EndRun can call it without a test of its own.
  if (!notes.Empty())
    ui::MsgBox(notes.Text("Some marker files were not converted in full:"), ui::vbExclamation, ui::kProgramTitle);
}

// A file's points left out, told once for the file. True when the file ends the run.
bool NoteFileDone(FailedFiles& notes, const std::string& source, int skipped, bool endsRun) {
  // With skipped at 1 the note reads "1 point did not follow...", with 3 it reads "3 points did
  // not follow...", and with 0 no note is added.
  if (skipped > 0)
    notes.Add(source, std::to_string(skipped) + (skipped == 1 ? " point did not follow the file's format and was left out."
                                                              : " points did not follow the file's format and were left out."));
  // Handed back unchanged, so a step can write its note and choose its RunEnd in a single
  // expression.
  return endsRun;
}

}  // namespace

// A default Request has markerMode 1, so a window made without a request converts to .csv.
frmMarkers::frmMarkers() : frmMarkers(Request{}) {}

frmMarkers::frmMarkers(const Request& request) : QWidget(nullptr), request_(request) {
  // Qt deletes the window once a close is accepted, so it has to be created with new and must not
  // be used by its opener after that.
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmMarkers>() = this;
  auto* grid = new QGridLayout(this);
  Drive1 = new ui::DriveListBox(this);
  Dir1 = new ui::DirListBox(this);
  File1 = new ui::FileListBox(this);
  // Several files can be selected at once; Select All and SelectedFiles depend on this mode.
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Text1 = new QLineEdit(this);
  Text2 = new QLineEdit("*.*", this);
  Text3 = new QLineEdit(this);
  Label1 = new QLabel("Save In:", this);
  Command4 = new QPushButton("Proceed", this);
  Command1 = new QPushButton("Select All", this);
  Command3 = new QPushButton("Process", this);
  Command6 = new QPushButton("Convert Fully", this);
  // Stays disabled until Command4_Click, because before Proceed the folder shown is the
  // destination and not the source.
  Command6->setEnabled(false);
  Command2 = new QPushButton("Exit", this);
  Label5 = new QLabel("Red", this);
  Label6 = new QLabel("Green", this);
  Label7 = new QLabel("Blue", this);
  Label4 = new QLabel("Move sliders to select color of Series Marker lines  (Defaults to Black)", this);
  Label2 = new QLabel(this);
  // Without this the label would not paint the palette's Window colour, which is how
  // HScroll1_Change shows the chosen colour.
  Label2->setAutoFillBackground(true);
  Label2->setMinimumSize(40, 20);
  grid->addWidget(Drive1, 0, 0, 1, 2);
  grid->addWidget(Dir1, 1, 0, 1, 2);
  grid->addWidget(File1, 0, 2, 2, 2);
  grid->addWidget(new QLabel("Marker files:", this), 2, 0);
  grid->addWidget(Text1, 2, 1, 1, 3);
  grid->addWidget(Label1, 3, 0);
  grid->addWidget(Text3, 3, 1, 1, 3);
  grid->addWidget(Text2, 4, 2, 1, 2);
  QLabel* const colourNames[] = {Label5, Label6, Label7};
  for (int i = 0; i < 3; ++i) {
    HScroll1[i] = new QSlider(Qt::Horizontal, this);
    // The same 0 to 255 range serves QColor directly and is divided by 255 for the figure shown
    // beside the slider.
    HScroll1[i]->setRange(0, 255);
    // Written by hand because a slider that starts at 0 sends no valueChanged, so the handler has
    // not run yet.
    Label3[i] = new QLabel("0.0000", this);
    grid->addWidget(colourNames[i], 5 + i, 0);
    grid->addWidget(HScroll1[i], 5 + i, 1, 1, 2);
    grid->addWidget(Label3[i], 5 + i, 3);
    connect(HScroll1[i], &QSlider::valueChanged, this, [this](int) { HScroll1_Change(); });
  }
  grid->addWidget(Label4, 8, 0, 1, 3);
  grid->addWidget(Label2, 8, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {Command4, Command1, Command3, Command6, Command2}) buttons->addWidget(b);
  grid->addLayout(buttons, 9, 0, 1, 4);
  Progress = new QProgressBar(this);  // the files of a run, shown while it works
  Progress->setVisible(false);
  grid->addWidget(Progress, 10, 0, 1, 4);

  // One click on a folder opens it; the folder shown feeds the file list.
  Dir1->OnChange = [this] { ShowFolder(); };
  // The path comes from the item's UserRole data and not from its visible text.
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    Dir1_Click(cp1252::FromQString(item->data(Qt::UserRole).toString()));
  });
  // This signal also fires when code changes the drive, which is why Form_Load blocks it while it
  // sets the first one.
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  ui::ExitOfWindow(Command2);  // it closes the window (during a run, once the run has stopped)
  resize(640, 520);
  // Comes last because it uses the widgets, the folder callback and the connections made above.
  Form_Load();
}

void frmMarkers::Form_Load() {
  ProcedureScope scope("Form_Load");
  // Mode 1 shows Process, ready at once; the other modes show Convert Fully, which waits for
  // Proceed, as Select All does there.
  const bool csvMode = request_.markerMode == 1;
  RunStep(kModule, [&] {
    SetCaptions({{Command2, 9}, {Label1, 205}, {Command4, 206}, {Command1, 207}, {Command6, 208}, {Label4, 209},
                 {Label5, 210}, {Label6, 211}, {Label7, 212}, {Command3, 433}});
    if (!csvMode) setWindowTitle(cp1252::ToQString(LangText(428)));
  });
  if (csvMode) setWindowTitle("Select Folder for saving your Markers");
  Command1->setEnabled(csvMode);
  Command3->setEnabled(csvMode);
  Command3->setVisible(csvMode);
  Command6->setVisible(!csvMode);
  const std::string simulator = SimulatorPath;
  // The drive is the first two characters: "D:\Sim" gives "D:". An empty or one-character path
  // falls back to "C:".
  const std::string drive = simulator.size() >= 2 ? simulator.substr(0, 2) : "C:";
  // With its signals on, the change would run Drive1_Change, which puts a folder into one of the
  // boxes before the user has chosen anything.
  Drive1->blockSignals(true);
  Drive1->SetDrive(drive);
  Drive1->blockSignals(false);
  // With the simulator in "D:\Sim", modes 3 and 4 start in "D:\Sim\Assets". Mode 1 does so only
  // when the opener set assetsFolderMode, and otherwise starts in the drive's current folder.
  if (!simulator.empty() && (!csvMode || request_.assetsFolderMode))
    Dir1->SetPath(paths::Join(simulator, "Assets"));
  else
    Dir1->SetPath(ui::DriveCurrentFolder(drive));
  RunStep(kModule, [&] {
    // Three consecutive language texts make up the message: 424 to 426 in mode 1, 430 to 432
    // otherwise.
    const int first = csvMode ? 424 : 430;
    ui::MsgBox(LangText(first) + "\r\n" + LangText(first + 1) + "\r\n" + LangText(first + 2), ui::vbInformation,
               ui::kProgramTitle);
  });
}

void frmMarkers::ShowFolder() { File1->SetPath(Dir1->Path()); }

void frmMarkers::Drive1_Change() {
  ProcedureScope scope("Drive1_Change");
  // The folder list moves first, since the text box is then filled from the path it reports.
  Dir1->SetPath(ui::DriveCurrentFolder(Drive1->Drive()));
  QLineEdit* box = request_.markerMode == 3 && !pickingSource_ ? Text3 : Text1;
  box->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path())));
}

void frmMarkers::Dir1_Click(const std::string& path) {
  ProcedureScope scope("Dir1_Click");
  // A click on the folder already open does not load it again, but the box below is still filled,
  // so the starting folder can be chosen by clicking it.
  if (!cp1252::EqualsNoCase(path, Dir1->Path())) Dir1->SetPath(path);
  (pickingSource_ ? Text1 : Text3)->setText(cp1252::ToQString(paths::DisplayText(Dir1->Path())));
}

void frmMarkers::Text2_Change() {
  ProcedureScope scope("Text2_Change");
  if (Text2->text().isEmpty()) {
    Text2->setText("*.*");  // runs this handler again with the pattern
    // The nested call has already passed "*.*" to the file list; going on from here would only set
    // it a second time.
    return;
  }
  File1->SetPattern(TextOf(Text2));
}

void frmMarkers::Command4_Click() {
  ProcedureScope scope("Command4_Click");
  // From here on folder clicks go to the source box, and the destination in Text3 stays as it was
  // chosen.
  pickingSource_ = true;
  // The change of text runs Text2_Change, which hands these patterns to the file list.
  Text2->setText("*.kml;*.gpx;*.wpt;*.mkr;*.csv");
  RunStep(kModule, [] { workfolder::Ensure(markers::kWorkFolder); });
  Command1->setEnabled(true);
  if (request_.markerMode == 1) {
    Command3->setVisible(true);
    Command6->setVisible(false);
    Command6->setEnabled(false);
  } else {
    // Outside mode 1 this is the point where a conversion can first be started.
    Command6->setEnabled(true);
  }
  setWindowTitle("Select folder for your Marker Files");
  ui::MsgBox("Now select your Marker Files\r\n(Must NOT be in the folder you are saving to).", ui::vbOKOnly,
             ui::kProgramTitle);
}

void frmMarkers::Command1_Click() {
  ProcedureScope scope("Command1_Click");
  File1->selectAll();
}

// Brackets a run: the click handlers call it with true before the work and EndRun calls it with
// false. The buttons get back the state that suits the mode, so Convert Fully returns only if
// Proceed has been pressed.
void frmMarkers::SetRunning(bool running) {
  running_ = running;
  const bool picking = pickingSource_;
  Command3->setEnabled(!running && (request_.markerMode == 1));
  Command6->setEnabled(!running && request_.markerMode != 1 && picking);
  Progress->setVisible(running);
}

std::vector<std::string> frmMarkers::SelectedFiles() const {
  std::vector<std::string> names;
  // Goes by position in the list, so files are converted in the order shown and not in the order
  // they were clicked.
  for (int i = 0; i < File1->count(); ++i)
    if (File1->item(i)->isSelected()) names.push_back(File1->List(i));
  return names;
}

frmMarkers::RunEnd frmMarkers::RunFiles(markers::Run run, RunNotes& notes, const FileStep& step) {
  const std::vector<std::string> names = SelectedFiles();
  // Input is held while the run works, so the folder boxes cannot change under it.
  const std::string folder = FolderIn(Text1);
  std::vector<std::string> sources;
  // The full paths are built before the work starts, so the reading callback needs only this
  // vector and touches no widget off the window's thread.
  for (const std::string& name : names) sources.push_back(paths::Join(folder, name));
  Progress->setRange(0, static_cast<int>(sources.size()));
  Progress->setValue(0);
  RunEnd end = RunEnd::Finished;
  // Counts the files handed back so far, so it is also the index of the first file not reached. If
  // the third of five files ends the run, taken is 3: indexes 3 and 4 are named as left over and
  // sources[2] is given as the cause.
  std::size_t taken = 0;
  {
    // Each file is read off the window's thread (a large track file takes a while), and
    // written in its turn here, where questions and the converter program run. Exit stops
    // the run after the file in hand; so does a close of the window.
    ui::BusyScope busy({.allowed = {Command2}});
    // Points to a local object, so it is set only for this block and cleared before the guard
    // goes; Command2_Click uses it to ask for a stop.
    busy_ = &busy;
    walkjob::Run<markers::FileRows>(
        sources.size(),
        [&](std::size_t i, const work::StopFlag&) {
          // A file the run does not take is refused in its turn, unread.
          return markers::IsMarkerFile(sources[i], run) ? markers::ReadMarkerFile(sources[i], run) : markers::FileRows{};
        },
        [&](std::size_t i, markers::FileRows& file, const RuntimeError* failure) {
          // Set before the failure test, so an unreadable file counts as reached and is not named
          // a second time below.
          taken = i + 1;
          Progress->setValue(static_cast<int>(taken));
          if (failure) {
            notes.notConverted.Add(sources[i], "It could not be read: " + failure->Description());
            // A file that cannot be read does not end the run; the next one still gets its turn.
            return true;
          }
          end = step(sources[i], file);
          // False ends the walk, so one step that answers EndedEarly or Refused keeps the later
          // files from being converted.
          return end == RunEnd::Finished;
        },
        {}, 0);
    busy_ = nullptr;
    // No step ended the run, yet files remain, so it was stopped from outside. A stop that comes
    // during the last file leaves taken equal to the size, and the run still counts as finished.
    if (end == RunEnd::Finished && taken < sources.size()) end = RunEnd::Stopped;
  }
  // Every selected file the run did not reach is named, with why.
  for (std::size_t i = taken; i < sources.size() && end != RunEnd::Refused; ++i)
    notes.notConverted.Add(sources[i], end == RunEnd::Stopped
                                           ? "The run was stopped before this file was reached."
                                           : "It was not converted: the run ends after " +
                                                 paths::DisplayText(sources[taken - 1]) +
                                                 ", a KML file with several lines.");
  return end;
}

bool frmMarkers::HasDestination() const {
  // An empty "Save In:" (Proceed pressed without a folder clicked first) would put the
  // results at the top of the drive: nothing is written until a folder is chosen.
  if (!vb::Trim(TextOf(Text3)).empty()) return true;
  ui::MsgBox("No folder to save in: \"Save In:\" is empty. Close this window and open it again, then click the "
             "folder that is to receive the files before you press Proceed, or type it into \"Save In:\".",
             ui::vbExclamation, ui::kProgramTitle);
  return false;
}

void frmMarkers::Command3_Click() {
  ProcedureScope scope("Command3_Click");
  // running_ keeps a second run from starting inside the first, and the destination is tested
  // before any state changes.
  if (running_ || !HasDestination()) return;
  SetRunning(true);
  RunNotes notes;
  // Lives outside the step, so the numbers go on across calls and do not restart with each file.
  int lineNumber = 0;
  const std::string destination = FolderIn(Text3);
  const RunEnd end = RunFiles(markers::Run::Csv, notes, [&](const std::string& source, const markers::FileRows& file) {
    // RunFiles passes such a file on unread, so the refusal is shown here, and it ends the run.
    if (!markers::IsMarkerFile(source, markers::Run::Csv)) {
      ui::MsgBox("You have not selected a .kml,.wpt,.mkr or .gpx file?", ui::vbExclamation, ui::kProgramTitle);
      return RunEnd::Refused;
    }
    // A problem does not end the file's turn: whatever rows were read are still written below.
    if (!file.problem.empty()) notes.notConverted.Add(source, "It " + file.problem + ".");
    const std::string base = markers::BaseName(source);
    int skipped = 0;
    for (const markers::Rows& rows : file.lines) {
      skipped += rows.skipped;
      // A file "Track" with several lines gives "Track1", "Track2" and so on; a file without them
      // keeps its plain name.
      const std::string name = file.severalLines ? base + std::to_string(++lineNumber) : base;
      const markers::CsvWritten out = markers::WriteMarkerCsv(destination, name, rows);
      if (!out.written) notes.notConverted.Add(out.path, "It " + out.problem + ".");
      // With hadOld set one more number is passed over: if that happens on "Track1", the counter
      // goes to 2 and the next line becomes "Track3".
      if (file.severalLines && out.hadOld) ++lineNumber;
    }
    return NoteFileDone(notes.partly, source, skipped, file.endsRun) ? RunEnd::EndedEarly : RunEnd::Finished;
  });
  EndRun(notes, end);
}

void frmMarkers::Command6_Click() {
  ProcedureScope scope("Command6_Click");
  if (running_ || !HasDestination()) return;
  SetRunning(true);
  // One object is passed to each Build call of the run, so the templates are read once and not per
  // file.
  markers::BuildRun run;
  RunStep(kModule, [&] { run.templates = markers::Templates::Read(); });
  // The colour is taken before the first file and holds for the whole run.
  const markers::Colour colour{markers::Fraction(HScroll1[0]->value()), markers::Fraction(HScroll1[1]->value()),
                               markers::Fraction(HScroll1[2]->value())};
  RunNotes notes;
  int lineNumber = 0;
  const std::string destination = FolderIn(Text3);
  const RunEnd end = RunFiles(markers::Run::Direct, notes, [&](const std::string& source, const markers::FileRows& file) {
    const std::string base = markers::BaseName(source);
    std::string reference = destination;
    // The test ignores case: "D:\Sim\ASSETS\Me" passes and gets its reference from
    // ReferenceInAssets. For "D:\Test" the user is asked, and after Yes the plain destination is
    // the reference. This sits in the step, so the question comes again with each file.
    if (cp1252::Lower(destination).find("assets\\") != std::string::npos) {
      reference = markers::ReferenceInAssets(destination);
    } else if (ui::MsgBox("You are not saving into your Assets folder? If this is only a Test your .bin file will "
                          "be invalid.\r\nDo you wish to continue?",
                          ui::vbYesNo + ui::vbCritical, ui::kProgramTitle) != ui::vbYes) {
      // No ends the whole run, not just this file.
      return RunEnd::Refused;
    }
    if (!markers::IsMarkerFile(source, markers::Run::Direct)) {
      ui::MsgBox("You have not selected a .kml,.wpt,.mkr,.csv or .gpx file?", ui::vbExclamation, ui::kProgramTitle);
      return RunEnd::Refused;
    }
    if (!file.problem.empty()) notes.notConverted.Add(source, "It " + file.problem + ".");
    int skipped = 0;
    for (const markers::Rows& rows : file.lines) {
      skipped += rows.skipped;
      const std::string stem = file.severalLines ? base + std::to_string(++lineNumber) : base;
      // Build gets both names: base stays the same for the file, while stem carries the line
      // number when there are several lines.
      const markers::BuildResult built = markers::Build(run, rows, destination, base, stem, reference, colour);
      // Two grades of failure: endsRun is shown at once and stops the run, while a result that is
      // merely not ok is noted and the next line is still built.
      if (built.endsRun) {
        ui::MsgBox(built.problem, ui::vbExclamation, ui::kProgramTitle);
        return RunEnd::Refused;
      }
      if (!built.ok) notes.notConverted.Add(paths::Join(destination, stem), built.problem);
    }
    return NoteFileDone(notes.partly, source, skipped, file.endsRun) ? RunEnd::EndedEarly : RunEnd::Finished;
  });
  EndRun(notes, end);
}

void frmMarkers::EndRun(const RunNotes& notes, RunEnd end) {
  // Done before the messages, so the window is out of its running state by the time they are
  // shown.
  SetRunning(false);
  // A run refused on the way (a file of the wrong type, No to the Assets question, a
  // blueprint that could not be converted) has said why; it names only what it left.
  if (end != RunEnd::Refused) {
    const std::string destination = paths::DisplayText(FolderIn(Text3));
    // Notes on points left out do not count here: a run in which files only lost some points still
    // gets the plain closing message, and the points are told separately afterwards.
    if (notes.notConverted.Empty())
      ShowConverted(destination);
    else
      ui::MsgBox(notes.notConverted.Text("Not every selected Marker file was converted. The files converted are "
                                         "located in folder " +
                                         destination + "\r\nThese were not converted:"),
                 ui::vbExclamation, ui::kProgramTitle);
  } else {
    ShowLeftOut(notes.notConverted);
  }
  ShowLeftOut(notes.partly);
  // Exit during a run could not close the window while the run was still working; it is closed
  // here, after the messages. The flag is cleared first so that the request is used once.
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

void frmMarkers::HScroll1_Change() {
  ProcedureScope scope("HScroll1_Change");
  // Shown in the user's number format; the blueprint takes its own form (Fraction).
  const QLocale locale = QLocale::system();
  // The three figures are refreshed whichever slider moved. A slider at 128 gives 128 / 255 =
  // 0.50196, shown as 0.5020 or 0,5020 depending on the locale.
  for (int i = 0; i < 3; ++i) Label3[i]->setText(locale.toString(HScroll1[i]->value() / 255.0, 'f', 4));
  // palette is a copy, so the new colour takes effect only through setPalette.
  QPalette palette = Label2->palette();
  palette.setColor(QPalette::Window, QColor(HScroll1[0]->value(), HScroll1[1]->value(), HScroll1[2]->value()));
  Label2->setPalette(palette);
}

void frmMarkers::Command2_Click() {
  ProcedureScope scope("Command2_Click");
  if (running_) {  // Exit during a run stops it after the file in hand, then closes
    closeAfterRun_ = true;
    // busy_ is null while a run is being prepared, for example while the templates are read; then
    // only the wish to close is recorded.
    if (busy_) busy_->RequestAbort();
    return;
  }
  pickingSource_ = false;
  close();
}

void frmMarkers::closeEvent(QCloseEvent* event) {
  // Reached by Exit and by the window's own close button alike. The close is accepted without
  // conditions, after which Qt deletes the window.
  ProcedureScope scope("Form_Unload");
  pickingSource_ = false;
  event->accept();
}
