// The editor's file commands: open a simulator file through the converter, open XML
// text, save back with a numbered backup, save as; the second text window, printing,
// the font and the edit commands of the right-click menu.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "shell/frmEditor.h"
#include "shell/SyntaxColouring.h"
#include "shell/XmlTreeTab.h"

namespace {

const char* const kModule = "frmEditor";
const char* const kRsFilter = "RS Files(*.bin;*.XSec;*.GeoPcDx;*.proxybin)|*.bin;*.XSec*;*.GeoPcDx;*.proxybin";
// A file the converter cannot read (a text file, a picture, a damaged .bin) is an
// expected failure: the user is told in these words, nothing goes to the error log.
const char* const kConvertFailed =
    "Serz.exe was unable to convert this file to XML. The operation could\r\nnot be completed. The "
    "original file has not been altered.";
const char* const kRecompressFailed =
    "Serz.exe was unable to recompress this file. The operation could\r\nnot be completed. The "
    "original file has not been altered.";

std::string TempFilesFolder() { return paths::ProgramFile("TempFiles"); }

std::string TempFile(const std::string& name) {
  return paths::ProgramFile("TempFiles\\" + name);
}

// The extensions of the XML text opener (Open .xml/.proxyxml file).
bool IsXmlTextName(const std::string& path) {
  const std::string lower = cp1252::Lower(path);
  for (const char* ending : {".xml", ".cost", ".tgt", ".proxyxml"}) {
    const std::string e(ending);
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// Stem (up to and including the last "." of the file name) and extension (after it; the
// whole name when there is no ".").
void SplitName(const std::string& path, std::string& stem, std::string& extension) {
  const auto slash = path.rfind('\\');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) {
    stem.clear();
    extension = name;
  } else {
    stem = name.substr(0, dot + 1);
    extension = name.substr(dot + 1);
  }
}

// Runs one step of a command that reports a failure and goes on with its next step.
template <typename F>
void Step(F&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    ReportError(kModule, e);
  }
}

// The hourglass while a command works.
struct Hourglass {
  Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
};

std::string Now() { return fileops::GeneralDate(QDateTime::currentDateTime()); }

// A file that is there but that this user may not read (told apart from a missing one).
bool ExistsUnreadable(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path native = paths::ToNative(path);
  return std::filesystem::is_regular_file(native, ec) && ::faccessat(AT_FDCWD, native.c_str(), R_OK, AT_EACCESS) != 0;
}

// Before a save replaces `target` with no backup (".bak" to ".bak50" all taken): asks,
// with No the default. False: nothing is replaced.
bool MayReplaceWithoutBackup(const std::string& target) {
  std::error_code ec;
  if (!std::filesystem::exists(paths::ToNative(target), ec) || !converter::NextBackupName(target).empty()) return true;
  return ui::MsgBox("There is no free backup name for\r\n" + paths::DisplayText(target) +
                        "\r\n(.bak to .bak50 all exist). Replace it without a backup?",
                    ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle) == ui::vbYes;
}

// What the converter said when its last run failed (exit code, output, the reason its
// output was refused), shown with the failure message.
std::string lastConverterFailure;

std::string WithConverterDetails(const std::string& message) {
  return lastConverterFailure.empty() ? message : message + "\r\n\r\n" + lastConverterFailure;
}

// Plain text of a document or selection: paragraph breaks become "\n"; every other
// character (non-breaking spaces included) is kept as it is.
QString RawLines(QString raw) {
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return raw;
}

std::string WithLineEnds(const QString& text, const std::string& lineEnd) {
  std::string bytes = cp1252::FromQString(text);
  if (lineEnd == "\n") return bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\n') out += lineEnd;
    else out += c;
  }
  return out;
}

// Text for a box: CR LF line ends become single breaks; the style is remembered.
QString ForBox(const std::string& text, std::string& lineEnd) {
  lineEnd = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos ? "\r\n" : "\n";
  if (lineEnd == "\n") return cp1252::ToQString(text);
  std::string flat;
  flat.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    flat += text[i];
  }
  return cp1252::ToQString(flat);
}

}  // namespace

// ---- text of the boxes ------------------------------------------------------------------

std::string frmEditor::BoxText(const QTextEdit* box) const {
  return WithLineEnds(RawLines(box->document()->toRawText()), box == RTB2 ? lineEnd2_ : lineEnd_);
}

void frmEditor::SetBoxText(QTextEdit* box, const std::string& text) {
  // A large file (a 20 MB scenario) is filled in piece by piece so the window keeps
  // answering; the one-call fill freezes it for seconds.
  constexpr size_t kLargeText = 1 << 20;
  if (text.size() > kLargeText) syntax::FillBoxInPieces(box, ForBox(text, box == RTB2 ? lineEnd2_ : lineEnd_));
  else box->setPlainText(ForBox(text, box == RTB2 ? lineEnd2_ : lineEnd_));
}

std::string frmEditor::EditorText() const { return BoxText(RichTextBox1); }
void frmEditor::SetEditorText(const std::string& text) { SetBoxText(RichTextBox1, text); }

void frmEditor::ShowFileText(const std::string& path, const std::string& text) {
  openFile_ = {};
  EnableEntry("mnuSaveRS", false);
  Text1->setText(paths::Display(path));
  Label2->setText(paths::Display(path));
  SetEditorText(text);
  ResetModified();
}

// The path box shows the open file in the form a person reads (native on Linux); it may
// also hold the internal form when another window wrote it.
bool frmEditor::PathBoxNamesOpenFile() const {
  const QString shown = Text1->text();
  if (shown.isEmpty() || openFile_.path.empty()) return false;
  return cp1252::FromQString(shown) == openFile_.path || shown == paths::Display(openFile_.path);
}

void frmEditor::ResetModified() {
  RichTextBox1->document()->setModified(false);
  FileEdited = false;
}

void frmEditor::SetNormalState() {
  setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// Before an open replaces edited text: asks when the text holds unsaved edits and the
// warning is on. False keeps the text (the command ends).
bool frmEditor::AskBeforeReplacingEdit(const char* action) {
  if (!(FileEdited && WarnIfNotSaved && !FileSaved)) return true;
  const std::string prompt = std::string("You edited a file in the .bin file editor but do\r\nnot appear to "
                                         "have saved it. Do you really\r\nwant to ") + action + "?";
  return ui::MsgBox(prompt, ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) == ui::vbYes;
}

// Copies `source` into TempFiles as <stem>bin and has the converter write <stem>xml.
// The working copy of an earlier file of the same stem is removed first (it may be
// read-only, as its source was), and nothing is converted unless the copy of this file
// is in place; the converter deletes the old XML first. So a failed open never yields the
// text of an earlier file; false when no XML came out.
bool frmEditor::ConvertToXml(const std::string& source, const std::string& stem, std::string& xmlText) {
  const std::string bin = TempFile(stem + "bin");
  const std::string xml = TempFile(stem + "xml");
  bool copied = false;
  Step([&] {
    fileops::DeleteFile(bin);
    fileops::CopyFile(source, bin);
    copied = true;
  });
  ui::DoEvents();
  if (!copied) return false;
  bool ok = false;
  lastConverterFailure.clear();
  Step([&] {
    const converter::Result r = converter::ToXml(bin, xml);
    ok = r.ok;
    if (!ok) lastConverterFailure = r.Details();
  });
  ui::DoEvents();
  if (!ok) {
    ui::MsgBox(WithConverterDetails(std::string(kConvertFailed) + "\r\n\r\n" + paths::DisplayText(source)),
               ui::vbCritical + ui::vbOKOnly, ui::kProgramTitle);
    return false;
  }
  xmlText.clear();
  Step([&] { ReadTextFile(xml, xmlText); });
  return true;
}

// ---- open through the converter ----------------------------------------------------------

void frmEditor::EnableSaveEntries(bool converted) {
  EnableEntry("mnuSaveRS", converted);
  EnableEntry("mnuSavexml", !converted);
  EnableEntry("mnuSaveAs", true);
  EnableEntry("mnuPrint", true);
  EnableEntry("mnuFind", true);
}

void frmEditor::TakeCurrentFileName(std::string& stem, std::string& extension) {
  SplitName(CurrentFile, stem, extension);
  FileStem = stem;
  CurrentFileExtension = extension;
}

void frmEditor::mnuOpenRS_Click() {
  CurrentProcedureName = "mnuOpenRS_Click";
  if (!AskBeforeReplacingEdit("open another file")) return;

  // What the editor showed, put back when the conversion fails.
  struct Before {
    QString text, text1, label2;
    std::string lineEnd, workPath, fileStem, extension;
    OpenFileRecord record;
    bool edited, saved;
  } before{RichTextBox1->document()->toRawText(), Text1->text(), Label2->text(), lineEnd_, WorkPath,
           FileStem, CurrentFileExtension, openFile_, FileEdited, FileSaved};

  // The file is chosen first: Cancel leaves the editor's text, its undo steps and the
  // open file as they were.
  std::string chosen = CurrentFile;
  for (;;) {
    if (OpenedFromCommandLine || OpenWithoutDialog) break;
    chosen = ui::OpenFileDialog("Open RailSim file", kRsFilter, SimulatorPath);
    if (chosen.empty()) return;
    if (FileExists(chosen)) {
      SetNormalState();
      break;
    }
    const char* problem = ExistsUnreadable(chosen) ? "The file selected cannot be read (access is denied)."
                                                   : "The file selected does not exist?";
    if (ui::MsgBox(problem, ui::vbRetryCancel + ui::vbExclamation, ui::kProgramTitle) != ui::vbRetry) return;
  }
  CurrentFile = chosen;
  TreeBuilt = false;
  EnableSaveEntries(true);
  RichTextBox1->clear();
  Text1->clear();
  Label2->clear();
  ClearCurrentFile(WorkPath + "xml");

  // An XML text file is not the converter's input: it is opened as the XML opener opens
  // it, instead of failing in the converter.
  if (IsXmlTextName(CurrentFile)) {
    OpenedFromCommandLine = false;
    OpenXmlText();
    return;
  }

  Hourglass hourglass;
  Step([&] { SetPanelText(4, "File Opened: " + Now()); });
  Text1->setText(paths::Display(CurrentFile));
  Step([&] { SetPanelText(3, "File last Modified: " + fileops::GeneralDate(fileops::FileDateTime(CurrentFile))); });
  Label2->setText(paths::Display(CurrentFile));
  OpenedFromCommandLine = false;
  ui::DoEvents();

  std::string stem, extension;
  TakeCurrentFileName(stem, extension);
  WorkPath = TempFile(stem);
  std::string xml;
  if (!ConvertToXml(CurrentFile, stem, xml)) {
    // Nothing to show: the editor keeps what it had, and the user is told.
    RichTextBox1->setPlainText(RawLines(before.text));
    Text1->setText(before.text1);
    Label2->setText(before.label2);
    lineEnd_ = before.lineEnd;
    WorkPath = before.workPath;
    FileStem = before.fileStem;
    CurrentFileExtension = before.extension;
    openFile_ = before.record;
    RichTextBox1->document()->setModified(before.edited);
    FileEdited = before.edited;
    FileSaved = before.saved;
    return;
  }
  SetEditorText(xml);
  openFile_ = {CurrentFile, stem, extension, true};
  ResetModified();
  FileSaved = false;
  Step([&] { SetPanelText(5, "File Loaded: " + Now()); });
}

// ---- open XML text ----------------------------------------------------------------------

void frmEditor::mnuXML_Click() {
  CurrentProcedureName = "mnuXML_Click";
  if (!AskBeforeReplacingEdit("open another file")) return;
  if (!(OpenedFromCommandLine || OpenWithoutDialog)) {
    const std::string chosen = ui::OpenFileDialog(
        "Open .xml file", "XML Files (*.xml;*.cost;*.tgt;*.proxyxml)|*.xml;*.cost;*.tgt;*.proxyxml", SimulatorPath);
    if (chosen.empty()) return;
    CurrentFile = chosen;
  }
  OpenXmlText();
}

void frmEditor::OpenXmlText() {
  Hourglass hourglass;
  EnableSaveEntries(false);
  Text1->setText(paths::Display(CurrentFile));
  Label2->setText(paths::Display(CurrentFile));
  OpenedFromCommandLine = false;
  ui::DoEvents();

  std::string stem, extension;
  TakeCurrentFileName(stem, extension);
  SetNormalState();
  const std::string work = TempFile(stem + "xml");
  // An earlier working copy of the same name must never stand in for this file.
  Step([&] { fileops::DeleteFile(work); });
  bool copied = false;
  Step([&] {
    fileops::CopyFile(CurrentFile, work);
    copied = true;
  });
  ui::DoEvents();
  WorkPath = TempFile(stem);
  if (!copied) {
    // Without a copy of this file nothing is read: whatever stands under the working
    // name belongs to another file, and the text shown must not pass for this one.
    SetEditorText("");
    openFile_ = {};
    ResetModified();
    return;
  }
  std::string text;
  Step([&] { ReadTextFile(work, text); });
  SetEditorText(text);
  // 10: the tree of this file, read at once.
  TreeTab()->SelectedNode = NewEmptyNode();
  TreeTab()->TreeFilePath = WorkPath + "xml";
  LoadXMLFile();
  openFile_ = {CurrentFile, stem, extension, false};
  ResetModified();
  FileSaved = false;
  ui::DoEvents();
}

// ---- save back through the converter ----------------------------------------------------

// Writes the text to TempFiles\<name of base>xml, converts it and gives the result the
// open file's extension: <base><extension>. The converter always writes into TempFiles, so a base
// elsewhere (Save TS2019 File As) never loses an unrelated <base>bin there; with
// `backUpExisting` a file already at <base><extension> is kept as its backup. Without
// it, <base><extension> is never the open file itself: that is replaced only by the
// save, through its backup. The path of the complete converted file; empty (with the
// message) when the text could not be written or nothing was converted.
std::string frmEditor::ConvertBack(const std::string& base, bool backUpExisting) {
  // The XML work file is written in TempFiles, never beside the target, where it would
  // replace a user's file of that name. A text that was not written must not let an
  // older file of that name be converted.
  const std::string work = TempFile(paths::NameOf(base));
  if (!WriteTextFile(work + "xml", EditorText())) return {};
  bool ok = false;
  lastConverterFailure.clear();
  Step([&] {
    const converter::Result r = converter::ToBin(work + "xml", work + "bin");
    ok = r.ok;
    if (!ok) lastConverterFailure = r.Details();
  });
  ui::DoEvents();
  if (!ok) {
    ui::MsgBox(WithConverterDetails(kRecompressFailed), ui::vbCritical + ui::vbOKOnly, ui::kProgramTitle);
    return {};
  }
  const std::string extension = openFile_.extension.empty() ? "bin" : openFile_.extension;
  const bool binExtension = cp1252::EqualsNoCase(extension, "bin");
  const std::string target = base + (binExtension ? std::string("bin") : extension);
  const std::string converted = work + "bin";
  auto same = [](const std::string& a, const std::string& b) {
    std::error_code ec;
    return cp1252::EqualsNoCase(a, b) || std::filesystem::equivalent(paths::ToNative(a), paths::ToNative(b), ec);
  };
  if (same(target, converted) || (!backUpExisting && same(target, openFile_.path))) return converted;
  if (backUpExisting) {
    if (!MayReplaceWithoutBackup(target)) return {};
    converter::ReplaceResult placed;
    Step([&] { placed = converter::ReplaceWithBackup(target, converted); });
    if (!placed.replaced) ReportError(kModule, CurrentProcedureName, 75, RuntimeError::StandardText(75));
    return placed.replaced ? target : std::string();
  }
  bool placed = false;
  Step([&] {
    fileops::DeleteFile(target);
    if (paths::FolderOf(target) == paths::FolderOf(converted)) fileops::RenameFile(converted, target);
    else fileops::CopyFile(converted, target);
    placed = true;
  });
  ui::DoEvents();
  return placed ? target : std::string();
}

void frmEditor::mnuSaveRS_Click() {
  CurrentProcedureName = "mnuSaveRS_Click";
  // Only the file the editor itself opened is ever replaced, and only while the path box
  // still names it: text another window put into the boxes is not saved over a file.
  if (openFile_.path.empty() || !openFile_.converted) {
    ui::MsgBox("No TS 2019 file has been opened in the editor, so there is nothing to save.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (!PathBoxNamesOpenFile()) {
    ui::MsgBox("The text shown is not the file the editor opened:\r\n" + paths::DisplayText(openFile_.path) +
                   "\r\nOpen the file again before saving it.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // The file this save started with: whatever happens while the converter runs, only
  // this file is replaced.
  const OpenFileRecord started = openFile_;
  const std::string startedWorkPath = WorkPath;
  // The work file only: after a Save As the base names a folder of the user's.
  Step([&] { fileops::DeleteFile(TempFile(paths::NameOf(WorkPath)) + "xml"); });
  ui::DoEvents();
  Hourglass hourglass;
  const std::string newFile = ConvertBack(startedWorkPath, false);
  if (newFile.empty()) return;
  if (openFile_.path != started.path || WorkPath != startedWorkPath) {
    ui::MsgBox("Another file was opened while this one was being saved:\r\n" + paths::DisplayText(started.path) +
                   "\r\nhas not been altered.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }

  Step([&] { SetPanelText(3, "Making Backup of strBin"); });
  ui::DoEvents();
  Step([&] { SetPanelText(3, "Copying new .bin file"); });
  ui::DoEvents();
  if (!MayReplaceWithoutBackup(started.path)) return;
  converter::ReplaceResult result;
  Step([&] { result = converter::ReplaceWithBackup(started.path, newFile); });
  if (!result.replaced) {
    // The original stays as it was.
    ReportError(kModule, CurrentProcedureName, 75, RuntimeError::StandardText(75));
    return;
  }
  Step([&] { SetPanelText(3, "Finished at " + Now()); });
  ui::DoEvents();
  ResetModified();
  FileSaved = true;
}

void frmEditor::mnuItSaveAs_Click() {
  CurrentProcedureName = "mnuItSaveAs_Click";
  std::string proposed;
  const std::string chosen =
      ui::SaveFileDialog("Save as xml format files", "xml Files (*.xml)|*.xml", SaveDialogStart(false, proposed));
  if (chosen.empty()) return;
  const auto slash = chosen.rfind('\\');
  const auto dot = chosen.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
  Hourglass hourglass;
  const std::string base = chosen.substr(0, dot + 1);
  WorkPath = base;
  const std::string saved = ConvertBack(base, true);
  if (saved.empty()) return;
  ui::MsgBox("Your file has been saved as:-\r\n" + paths::DisplayText(saved) + "\r\n\r\n", ui::vbInformation + ui::vbOKOnly,
             ui::kProgramTitle);
  ResetModified();
  FileSaved = true;
}

// ---- plain text saves, clearing ---------------------------------------------------------

// Where a save dialog starts: beside the file the editor opened, else in the simulator
// folder; never in TempFiles, which is emptied when the program ends. With
// `proposeOpenFile` the open XML text file itself is proposed, so accepting the dialog
// saves it in place.
std::string frmEditor::SaveDialogStart(bool proposeOpenFile, std::string& file) const {
  file.clear();
  if (openFile_.path.empty()) return SimulatorPath;
  if (proposeOpenFile && !openFile_.converted) file = paths::NameOf(openFile_.path);
  return paths::FolderOf(openFile_.path);
}

bool frmEditor::SaveTextAs(const std::string& title, const std::string& filter, bool proposeOpenFile) {
  std::string file;
  const std::string folder = SaveDialogStart(proposeOpenFile, file);
  const std::string chosen = ui::SaveFileDialog(title, filter, folder, file);
  if (chosen.empty()) return false;
  WriteTextFile(chosen, EditorText());
  if (FileExists(chosen)) ResetModified();
  return true;
}

void frmEditor::mnuSaveAs_Click() {
  CurrentProcedureName = "mnuSaveAs_Click";
  SaveTextAs("Save KRS format files", "KRS Files (*.xml)|*.xml", false);
}

void frmEditor::mnuSavexml_Click() {
  CurrentProcedureName = "mnuSavexml_Click";
  if (SaveTextAs("Save .xml format files",
                 "xml Files (*.xml;*.cost;*.tgt;*.proxyxml)|*.xml;*.cost;*.tgt;*.proxyxml", true))
    ui::DoEvents();
}

void frmEditor::mnuClear_Click() {
  CurrentProcedureName = "mnuClear_Click";
  RichTextBox1->clear();
  Text1->clear();
  Label2->clear();
  // Nothing is shown any more, so there is no edit left to warn about.
  ResetModified();
}

void frmEditor::mnuCTF_Click() {
  CurrentProcedureName = "mnuCTF_Click";
  Step([] { DeleteFolder(TempFilesFolder()); });
  ui::DoEvents();
  Step([] { fileops::MakeFolder(TempFilesFolder()); });
}

void frmEditor::Text1_Change() {
  const std::string text = cp1252::Lower(cp1252::FromQString(Text1->text()));
  if (text.size() >= 6 && text.compare(text.size() - 6, 6, "tgpcdx") == 0) Command7->setVisible(true);
}

// ---- second text window ---------------------------------------------------------------------

void frmEditor::mnu2bin_Click() {
  try {
    if (!SecondWindowOpen) {
      SecondWindowOpen = true;
      Text3->show();
      SetLeft(Text3, Left(Text1));
      SetWidth(Text3, Width(Text1));
      Label4->show();
      SetTop(Label4, Top(Text3));
      SetLeft(Label4, Left(Label1));
      SetWidth(Label4, Width(Label1));
      ShowEntry("mnuFile2", true);
      SetWidth(RichTextBox1, Width(Frame1) - 1200);
      SetHeight(RichTextBox1, static_cast<float>((Height(Frame1) - 2000) / 2));
      RTB2->show();
      SetWidth(RTB2, Width(RichTextBox1));
      SetHeight(RTB2, Height(RichTextBox1));
      SetTop(RTB2, Top(RichTextBox1) + Height(RichTextBox1) + 50);
      SetLeft(RTB2, Left(RichTextBox1));
      if (QAction* a = Entry("mnu2bin")) a->setText("Close 2nd Window");
    } else {
      SecondWindowOpen = false;
      Text3->hide();
      Label4->hide();
      ShowEntry("mnuFile2", false);
      SetWidth(RichTextBox1, Width(Frame1) - 1200);
      SetHeight(RichTextBox1, Height(Frame1) - 2000);
      RTB2->hide();
      if (QAction* a = Entry("mnu2bin")) a->setText("Open 2nd Window");
    }
  } catch (const RuntimeError& e) {
    // A window too small for the boxes keeps their earlier sizes.
    if (e.Number() != 380) ReportError(kModule, e);
  }
}

void frmEditor::mnufile2_Click() {
  CurrentProcedureName = "mnufile2_Click";
  RTB2->clear();
  Text3->clear();
  std::string chosen;
  for (;;) {
    TreeBuilt = false;
    chosen = ui::OpenFileDialog("Open RailSim file", kRsFilter, SimulatorPath);
    if (chosen.empty()) return;
    if (FileExists(chosen)) break;
    if (ui::MsgBox("The file selected does not exist?", ui::vbRetryCancel + ui::vbExclamation,
                   ui::kProgramTitle) != ui::vbRetry)
      return;
  }
  SetNormalState();
  std::string stem, extension;
  SplitName(chosen, stem, extension);
  Text3->setText(paths::Display(chosen));
  Hourglass hourglass;
  std::string xml;
  if (!ConvertToXml(chosen, stem, xml)) return;
  SetBoxText(RTB2, xml);
}

// ---- font, clear screen ---------------------------------------------------------------

void frmEditor::Command5_Click() {
  CurrentProcedureName = "Command5_Click";
  QFont chosen("Courier New");
  chosen.setPointSizeF(RichTextBox1->font().pointSizeF());
  if (!ui::FontDialog(chosen, "Font")) return;
  QFont font = RichTextBox1->font();
  if (!chosen.family().isEmpty()) font.setFamily(chosen.family());
  font.setPointSizeF(chosen.pointSizeF());
  font.setBold(chosen.bold());
  // The size as text with a leading blank, as the preferences keep it (" 10", " 9.75").
  EditorFontSize = " " + cp1252::FromQString(QString::number(font.pointSizeF(), 'g', 7));
  font.setItalic(chosen.italic());
  RichTextBox1->setFont(font);
  if (SecondWindowOpen) RTB2->setFont(ui::WithChosenFont(RTB2->font(), chosen));
}

void frmEditor::Command6_Click() {
  mnuClear_Click();
  if (SecondWindowOpen) {
    RTB2->clear();
    Text3->clear();
  }
}

// ---- printing -----------------------------------------------------------------------------

QPrinter& frmEditor::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

// Prints a copy of the editor's text (its selection when there is one) without TAB
// characters; the editor's own text is never changed.
void frmEditor::mnuPrint_Click() {
  CurrentProcedureName = "mnuPrint_Click";
  const QTextCursor cursor = RichTextBox1->textCursor();
  const bool selection = cursor.hasSelection();
  QString text = RawLines(selection ? cursor.selectedText() : RichTextBox1->document()->toRawText());
  text.remove(QLatin1Char('\t'));
  QPrinter& printer = Printer();
  printer.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
  if (!ui::PrintDialog(&printer)) return;
  Step([&] {
    QTextDocument copy;
    copy.setDefaultFont(RichTextBox1->font());
    copy.setPlainText(text);
    printer.setPrintRange(QPrinter::AllPages);
    copy.print(&printer);
  });
}

// ---- right-click menu -------------------------------------------------------------------

namespace {

// The text control the edit commands act on: the one with the input focus, else the
// editor box.
QWidget* EditTarget(QTextEdit* fallback) {
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QTextEdit*>(focus) || qobject_cast<QLineEdit*>(focus)) return focus;
  return fallback;
}

QString SelectedText(QWidget* w) {
  if (auto* t = qobject_cast<QTextEdit*>(w)) return RawLines(t->textCursor().selectedText());
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->selectedText();
  return {};
}

void ReplaceSelection(QWidget* w, const QString& with) {
  if (auto* t = qobject_cast<QTextEdit*>(w)) {
    QTextCursor c = t->textCursor();
    c.insertText(with);
    t->setTextCursor(c);
  } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
    l->insert(with);
  }
}

}  // namespace

void frmEditor::mnuCopy_Click() {
  CurrentProcedureName = "mnuCopy_Click";
  QWidget* target = EditTarget(RichTextBox1);
  QApplication::clipboard()->clear();
  ui::DoEvents();
  QApplication::clipboard()->setText(SelectedText(target));
}

void frmEditor::mnuCut_Click() {
  CurrentProcedureName = "mnuCut_Click";
  QWidget* target = EditTarget(RichTextBox1);
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setText(SelectedText(target));
  ReplaceSelection(target, QString());
}

void frmEditor::mnuPaste_Click() {
  CurrentProcedureName = "mnuPaste_Click";
  ReplaceSelection(EditTarget(RichTextBox1), QApplication::clipboard()->text());
}

void frmEditor::mnuDelete_Click() {
  CurrentProcedureName = "mnuDelete_Click";
  ReplaceSelection(EditTarget(RichTextBox1), QString());
}

void frmEditor::mnuSelAll_Click() {
  CurrentProcedureName = "mnuSelAll_Click";
  QTextCursor c(RichTextBox1->document());
  c.setPosition(0);
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  RichTextBox1->setTextCursor(c);
}
