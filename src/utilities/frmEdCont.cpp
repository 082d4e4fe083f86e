/*
 * Edits one content file as text: the ending of its path picks how it is opened, and two menu
 * commands write the text back. Opening runs once, from the constructor, through Form_Load and
 * OpenInto, which makes the EditorDocument, reads or converts the file and fills the text box. The
 * saves share three things with it: the path box, which names the target, the document, which
 * holds what the converter needs to rebuild a binary, and opened_, which bars saving until a file
 * has opened. A converted save builds the new binary in the work folder and touches the target
 * only as its last step.
 */
#include "utilities/frmEdCont.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/RegAPI.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TextBox.h"
#include "platform/WorkFolder.h"
#include "platform/WindowExit.h"
#include "shell/EditorDocument.h"
#include "shell/Launchers.h"
#include "shell/MainEditor.h"
#include "shell/WindowRequests.h"

namespace {

constexpr const char* kModule = "frmEdCont";
const char* const kRecompressFailed =
    "Serz.exe was unable to recompress this file. The operation could\r\nnot be completed. The "
    "original file has not been altered.";

using cp1252::EndsWithNoCase;

// The picture viewer, shown modal on `path`; returns when it has closed.
void ShowInViewer(const std::string& path) { launch::Open("mnuTgpcdx", launch::PictureRequest{.path = path}); }

}  // namespace

frmEdCont::Kind frmEdCont::KindOf(const std::string& path) {
  // In this order: the first ending that matches decides.
  struct Row {
    std::initializer_list<const char*> endings;
    Kind kind;
  };
  // "x.proxybin" already matches "bin" in the first row, which gives the same kind as its own row;
  // "Map.TgPcDx" misses both binary rows and becomes Texture.
  static const Row kTable[] = {
      {{"bin", "XSec"}, Kind::Binary},
      {{"GeoPcDx", "proxybin"}, Kind::Binary},
      {{"TgPcDx"}, Kind::Texture},
      {{"xml", "txt", "lua", "lan"}, Kind::Text},
      {{"png", "dds", "jpg"}, Kind::Picture},
      {{"html"}, Kind::Page},
  };
  for (const Row& row : kTable)
    for (const char* ending : row.endings)
      if (EndsWithNoCase(path, ending)) return row.kind;
  return Kind::None;
}

void frmEdCont::Open(const std::string& path) {
  // Tested before the kind of file: while an editor is open, even a picture's path only brings
  // that window forward, and the new path is not used.
  if (ui::OpenWindow<frmEdCont>()) {
    ui::ShowModeless<frmEdCont>();
    return;
  }
  if (KindOf(path) == Kind::Picture) {
    ShowInViewer(path);
    return;
  }
  ui::ShowModeless<frmEdCont>(Request{path});
}

frmEdCont::frmEdCont(const Request& request) : QMainWindow(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmEdCont>() = this;
  setObjectName("frmEdCont");
  setWindowTitle("Content Editor");
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  RTB1 = new TextBox(central);
  RTB1->setObjectName("RTB1");
  RTB1->setFont(QFont("Arial", 10));
  Text1 = new QLineEdit(central);
  Text1->setObjectName("Text1");
  Command1 = new QPushButton("Display Image", central);
  Command1->setObjectName("Command1");
  Command1->hide();
  Command2 = new QPushButton("&Exit", central);
  Command2->setObjectName("Command2");
  column->addWidget(RTB1, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(Text1, 1);
  row->addWidget(Command1);
  row->addWidget(Command2);
  column->addLayout(row);
  setCentralWidget(central);

  mnuFiles = menuBar()->addMenu("Files");
  mnuSave = mnuFiles->addAction("Save TS2017 Files");
  mnuTG = mnuFiles->addAction("Save .xml/.html/.txt files");
  mnuExit = mnuFiles->addAction("Exit");
  connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });
  connect(mnuTG, &QAction::triggered, this, [this] { mnuTG_Click(); });
  ui::ClosesItsWindow(mnuExit, this);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  ui::ClosesItsWindow(Command2);
  resize(800, 600);
  // Must stay last: it fills the path box and the text box and may show the image button, so all
  // of them have to exist by now.
  Form_Load(request.path);
}

frmEdCont::~frmEdCont() = default;

std::string frmEdCont::PathBoxPath() const {
  return paths::FromDisplayText(cp1252::FromQString(Text1->text()));
}

// Empty until OpenInto has made the document, as for a window made without a path.
std::string frmEdCont::WorkFolder() const { return document_ ? document_->WorkFolder() : std::string(); }

void frmEdCont::Form_Load(const std::string& path) {
  // Filled before the switch because DisplayImage takes its path from this box, not from the
  // parameter.
  Text1->setText(cp1252::ToQString(paths::DisplayText(path)));
  if (path.empty()) return;
  switch (KindOf(path)) {
    case Kind::Binary:
      OpenBin(path);
      break;
    case Kind::Texture:
      OpenTexture(path);
      // Shown even when the conversion failed: the viewer gets the path in the box, not the
      // converted text.
      Command1->show();
      break;
    case Kind::Text:
      OpenXML(path);
      break;
    case Kind::Picture:
      // Open() shows pictures without an editor; a window made for one closes.
      DisplayImage();
      close();
      break;
    case Kind::Page:
      OpenXML(path);
      OpenURL(path);
      break;
    case Kind::None:
      break;
  }
}

void frmEdCont::OpenBin(const std::string& path) {
  const ProcedureScope procedure("OpenBin");
  OpenInto([] { return workfolder::Ensure(kContentEditorWorkFolder); }, path, true);
}

void frmEdCont::OpenTexture(const std::string& path) {
  const ProcedureScope procedure("mnuOpenTex_Click");
  OpenInto(
      [] {
        const std::string folder = paths::ProgramFile("TempDDS");
        fileops::MakeFolder(folder);
        return folder;
      },
      path, true);
}

void frmEdCont::OpenXML(const std::string& path) {
  const ProcedureScope procedure("OpenXML");
  OpenInto([] { return workfolder::Ensure(kContentEditorWorkFolder); }, path, false);
}

// The work folder comes as a function so that it is made inside RunStep, together with the
// opening, and not while the arguments are put together.
void frmEdCont::OpenInto(const std::function<std::string()>& workFolder, const std::string& path, bool converted) {
  RunStep(kModule, [&] {
    document_ = std::make_unique<EditorDocument>(workFolder());
    // This window converts a file of its own: a file the command line handed the main
    // window waits for the main window's next open no longer.
    if (converted) mainEditor::DropHandedFile();
    // One busy scope spans both the reading or converting and the filling of the text box; both
    // are handed it.
    ui::BusyScope busy;
    std::string text;
    const EditorDocument::Result opened = converted ? document_->OpenConverted(path, text, {.busy = &busy})
                                                    : document_->OpenText(path, text, {.busy = &busy});
    if (!opened) {
      RTB1->Clear();
      ShowFailure(opened, kModule);
      return;
    }
    RTB1->SetBytes(text, &busy);
    // Set only after the box is filled. A failed open returns above and leaves it false, so
    // neither save can write the emptied box over the file.
    opened_ = true;
  });
}

void frmEdCont::DisplayImage() { ShowInViewer(PathBoxPath()); }

void frmEdCont::Command1_Click() { DisplayImage(); }

// Both saves call this first. A true result also means document_ is set, since opened_ follows its
// creation; mnuSave_Click relies on that when it uses the document.
bool frmEdCont::HasOpenFile() const {
  if (opened_) return true;
  ui::MsgBox("No file was opened in the Content Editor, so nothing was saved.", ui::vbExclamation, ui::kProgramTitle);
  return false;
}

void frmEdCont::mnuSave_Click() {
  const ProcedureScope procedure("mnuSave_Click");
  if (!HasOpenFile()) return;
  const std::string target = PathBoxPath();
  if (target.empty()) return;
  std::string stem, extension;
  EditorDocument::SplitName(target, stem, extension);
  // The stem carries its "." so that endings can be added directly: "Loco.GeoPcDx" gives "Loco."
  // and work files "Loco.xml" and "Loco.bin". A plain "Loco" arrives as the extension alone, and
  // the stem becomes "Loco." here.
  if (stem.empty()) stem = extension + ".";  // a name without "." keeps it whole
  RunStep(kModule, [&] {
    ui::BusyScope busy;
    // The work files are named after the path box as it stands now, so a path edited since the
    // opening changes them as well as the target.
    const std::string work = paths::Join(workfolder::Ensure(kContentEditorWorkFolder), stem);
    fileops::ReplaceFileBytes(paths::ToNative(work + "xml"), RTB1->Bytes());
    // What the document kept of the opened file goes into the conversion along with the edited
    // text. A failure ends the save here, before the target has been touched.
    const converter::Result converted = converter::ToBin(work + "xml", work + "bin", document_->KeptOfFile());
    if (!converted) {
      const std::string details = converted.Details();
      ui::MsgBox(details.empty() ? kRecompressFailed : std::string(kRecompressFailed) + "\r\n\r\n" + details,
                 ui::vbCritical + ui::vbOKOnly, ui::kProgramTitle);
      return;
    }
    // The new binary takes the file's own ending before it goes in place.
    std::string made = work + "bin";
    // For "Loco.GeoPcDx" the new "Loco.bin" is renamed to "Loco.GeoPcDx". A target ending in "xml"
    // is left out because that name in the work folder belongs to the text just written as the
    // converter's input.
    if (!cp1252::EqualsNoCase(extension, "bin") && !cp1252::EqualsNoCase(extension, "xml")) {
      // Clears a file left by an earlier save, which would hold the name the rename needs.
      fileops::DeleteFile(work + extension);
      fileops::RenameFile(made, work + extension);
      made = work + extension;
    }
    // The first step that touches the target. Only a successful replacement clears the modified
    // mark; with noBackupName set no message is shown here and the mark stays.
    const converter::ReplaceResult placed = converter::ReplaceWithBackupOrAsk(target, made);
    if (placed) {
      RTB1->setModified(false);
    } else if (!placed.noBackupName) {
      ui::MsgBox(paths::DisplayText(target) + " could not be replaced. " + placed.problem + "\r\nIt has not been altered.",
                 ui::vbExclamation, ui::kProgramTitle);
    }
  });
}

void frmEdCont::mnuTG_Click() {
  const ProcedureScope procedure("mnuTG_Click");
  if (!HasOpenFile()) return;
  const std::string target = PathBoxPath();
  if (target.empty()) return;
  // Judged by the path now in the box, not by the file that was opened: a text opened from "a.xml"
  // is refused once the box says "a.bin", so plain text does not land in a binary.
  if (IsConverted(KindOf(target))) {
    ui::MsgBox(paths::DisplayText(target) +
                   "\r\nis a simulator file the converter reads: its text is saved back with 'Save TS2017 Files'.\r\n"
                   "Nothing was written.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  try {
    fileops::ReplaceFileBytes(paths::ToNative(target), RTB1->Bytes());
    // Reached only when the write did not throw; after a failure the text still counts as
    // modified.
    RTB1->setModified(false);
  } catch (const RuntimeError& e) {
    ui::MsgBox("The text could not be written to\r\n" + paths::DisplayText(target) + "\r\n" + e.Description(),
               ui::vbExclamation, ui::kProgramTitle);
  }
}
