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
#include <QTextDocument>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Fonts.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/TextBox.h"
#include "platform/Ui.h"
#include "platform/Worker.h"
#include "shell/EditorDocument.h"
#include "shell/ShellShared.h"
#include "shell/frmEditor.h"
#include "shell/SyntaxColouring.h"
#include "shell/XmlTreeTab.h"

namespace {

const char* const kModule = "frmEditor";
const char* const kRsFilter = "RS Files(*.bin;*.XSec;*.GeoPcDx;*.proxybin)|*.bin;*.XSec*;*.GeoPcDx;*.proxybin";

std::string Now() { return fileops::GeneralDate(QDateTime::currentDateTime()); }

}  // namespace

// ---- text of the boxes ------------------------------------------------------------------

std::string frmEditor::BoxText(const TextBox* box) const { return box->Bytes(); }

// The box takes the file's bytes as they are: no line-end or character conversion, no
// copy beside the one the box keeps.
void frmEditor::SetBoxText(TextBox* box, const std::string& text) {
  // A large file is made a document on a worker, the window answering meanwhile (input
  // held back).
  constexpr size_t kLargeText = 4 << 20;
  if (text.size() < kLargeText) {
    box->SetBytes(text);
    return;
  }
  ui::BusyScope busy;
  box->SetBytes(text, &busy);
}

std::string frmEditor::EditorText() const { return BoxText(RichTextBox1); }
void frmEditor::SetEditorText(const std::string& text) { SetBoxText(RichTextBox1, text); }

void frmEditor::ShowFileText(const std::string& path, const std::string& text) {
  document_.Forget();  // the save entry follows
  Text1->setText(paths::Display(path));
  Label2->setText(paths::Display(path));
  SetEditorText(text);
  ResetModified();
}

// The path box shows the open file in the form a person reads (native on Linux); it may
// also hold the internal form when another window wrote it.
bool frmEditor::PathBoxNamesOpenFile() const {
  const QString shown = Text1->text();
  const std::string& open = document_.File().path;
  if (shown.isEmpty() || open.empty()) return false;
  return cp1252::FromQString(shown) == open || shown == paths::Display(open);
}

void frmEditor::ResetModified() {
  RichTextBox1->setModified(false);
  document_.SetModified(false);
}

EditorDocument::Options frmEditor::DocumentOptions(ui::BusyScope& busy) {
  return {.busy = &busy, .ask = AskInMessageBox};
}

void frmEditor::SetNormalState() {
  setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// Before an open replaces edited text: asks when the text holds unsaved edits and the
// warning is on. False keeps the text (the command ends).
bool frmEditor::AskBeforeReplacingEdit(const char* action) {
  if (!(document_.IsModified() && WarnIfNotSaved && !document_.IsSaved())) return true;
  const std::string prompt = std::string("You edited a file in the .bin file editor but do\r\nnot appear to "
                                         "have saved it. Do you really\r\nwant to ") + action + "?";
  return ui::MsgBox(prompt, ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle) == ui::vbYes;
}

// ---- open through the converter ----------------------------------------------------------

void frmEditor::EnableSaveEntries(bool converted) {
  EnableEntry("mnuSaveRS", converted);
  EnableEntry("mnuSavexml", !converted);
  EnableEntry("mnuSaveAs", true);
  EnableEntry("mnuPrint", true);
  EnableEntry("mnuFind", true);
}

void frmEditor::mnuOpenRS_Click() { OpenSimulatorFile({}); }

void frmEditor::OpenSimulatorFile(const std::string& path) {
  const ProcedureScope procedure("mnuOpenRS_Click");
  if (!AskBeforeReplacingEdit("open another file")) return;

  // The file is chosen first: Cancel leaves the editor's text, its undo steps and the
  // open file as they were. A file given, or handed to the document, needs no dialog.
  std::string chosen = path.empty() ? document_.TakeHandedFile() : path;
  for (;;) {
    if (!chosen.empty()) break;
    chosen = ui::OpenFileDialog("Open RailSim file", kRsFilter, SimulatorPath);
    if (chosen.empty()) return;
    if (FileExists(chosen)) {
      SetNormalState();
      break;
    }
    const char* problem = fileops::ExistsUnreadable(chosen) ? "The file selected cannot be read (access is denied)."
                                                            : "The file selected does not exist?";
    if (ui::MsgBox(problem, ui::vbRetryCancel + ui::vbExclamation, ui::kProgramTitle) != ui::vbRetry) return;
    chosen.clear();
  }
  TreeBuilt = false;
  EnableSaveEntries(true);
  ClearCurrentFile(document_.WorkPath() + "xml");

  // An XML text file is not the converter's input: it is opened as the XML opener opens
  // it, instead of failing in the converter.
  if (EditorDocument::IsXmlTextName(chosen)) {
    RichTextBox1->Clear();
    Text1->clear();
    Label2->clear();
    OpenXmlText(chosen);
    return;
  }

  ui::BusyScope busy;
  const QString shownBefore = Text1->text(), labelBefore = Label2->text();
  RunStep(kModule, [&] { SetPanelText(4, "File Opened: " + Now()); });
  Text1->setText(paths::Display(chosen));
  RunStep(kModule, [&] { SetPanelText(3, "File last Modified: " + fileops::GeneralDate(fileops::FileDateTime(chosen))); });
  Label2->setText(paths::Display(chosen));

  std::string xml;
  const EditorDocument::Result opened = document_.OpenConverted(chosen, xml, DocumentOptions(busy));
  if (!opened) {
    ShowFailure(opened, kModule);
    // The document is as it was, and so is its text in the box: only the path shown
    // while converting goes back.
    Text1->setText(shownBefore);
    Label2->setText(labelBefore);
    return;
  }
  SetEditorText(xml);
  ResetModified();
  RunStep(kModule, [&] { SetPanelText(5, "File Loaded: " + Now()); });
}

// ---- open XML text ----------------------------------------------------------------------

void frmEditor::mnuXML_Click() {
  const ProcedureScope procedure("mnuXML_Click");
  if (!AskBeforeReplacingEdit("open another file")) return;
  std::string chosen = document_.TakeHandedFile();
  if (chosen.empty()) {
    chosen = ui::OpenFileDialog("Open .xml file",
                                "XML Files (*.xml;*.cost;*.tgt;*.proxyxml)|*.xml;*.cost;*.tgt;*.proxyxml", SimulatorPath);
    if (chosen.empty()) return;
  }
  OpenXmlText(chosen);
}

void frmEditor::OpenXmlFile(const std::string& path) {
  if (path.empty()) {
    mnuXML_Click();
    return;
  }
  const ProcedureScope procedure("mnuXML_Click");
  if (!AskBeforeReplacingEdit("open another file")) return;
  OpenXmlText(path);
}

void frmEditor::OpenXmlText(const std::string& file) {
  ui::BusyScope busy;
  EnableSaveEntries(false);
  Text1->setText(paths::Display(file));
  Label2->setText(paths::Display(file));

  SetNormalState();
  std::string text;
  const EditorDocument::Result opened = document_.OpenText(file, text, DocumentOptions(busy));
  if (!opened) ShowFailure(opened, kModule);
  SetEditorText(text);
  if (opened) {
    // The tree of this file, read at once.
    TreeTab()->SelectedNode = NewEmptyNode();
    TreeTab()->TreeFilePath = document_.WorkPath() + "xml";
    LoadXMLFile();
  }
  ResetModified();
}

// ---- save back through the converter ----------------------------------------------------

void frmEditor::mnuSaveRS_Click() {
  const ProcedureScope procedure("mnuSaveRS_Click");
  // Only the file the editor itself opened is ever replaced, and only while the path box
  // still names it: text another window put into the boxes is not saved over a file.
  if (document_.File().path.empty() || !document_.File().converted) {
    ui::MsgBox("No TS 2019 file has been opened in the editor, so there is nothing to save.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  if (!PathBoxNamesOpenFile()) {
    ui::MsgBox("The text shown is not the file the editor opened:\r\n" + paths::DisplayText(document_.File().path) +
                   "\r\nOpen the file again before saving it.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  ui::BusyScope busy;
  EditorDocument::Options options = DocumentOptions(busy);
  options.status = [this](const std::string& stage) { RunStep(kModule, [&] { SetPanelText(3, stage); }); };
  const EditorDocument::Result saved = document_.SaveBack(EditorText(), options);
  if (!saved) {
    ShowFailure(saved, kModule);
    // The status bar ends with the outcome, not the stage the save stopped at.
    RunStep(kModule, [&] { SetPanelText(3, "Not saved: " + paths::DisplayText(document_.File().path)); });
    return;
  }
  // The document is unmodified now, and the box with it.
  RunStep(kModule, [&] { SetPanelText(3, "Finished at " + Now()); });
}

void frmEditor::mnuItSaveAs_Click() {
  const ProcedureScope procedure("mnuItSaveAs_Click");
  std::string proposed;
  const std::string chosen =
      ui::SaveFileDialog("Save as xml format files", "xml Files (*.xml)|*.xml", SaveDialogStart(false, proposed));
  if (chosen.empty()) return;
  const auto slash = chosen.rfind('\\');
  const auto dot = chosen.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
  ui::BusyScope busy;
  const EditorDocument::Result saved =
      document_.SaveConvertedAs(chosen.substr(0, dot + 1), EditorText(), DocumentOptions(busy));
  if (!saved) {
    ShowFailure(saved, kModule);
    return;
  }
  ui::MsgBox("Your file has been saved as:-\r\n" + paths::DisplayText(saved.path) + "\r\n\r\n",
             ui::vbInformation + ui::vbOKOnly, ui::kProgramTitle);
}

// ---- plain text saves, clearing ---------------------------------------------------------

// Where a save dialog starts: beside the file the editor opened, else in the simulator
// folder; never in TempFiles, which is emptied when the program ends. With
// `proposeOpenFile` the open XML text file itself is proposed, so accepting the dialog
// saves it in place.
std::string frmEditor::SaveDialogStart(bool proposeOpenFile, std::string& file) const {
  file.clear();
  const EditorDocument::FileRecord& open = document_.File();
  if (open.path.empty()) return SimulatorPath;
  if (proposeOpenFile && !open.converted) file = paths::NameOf(open.path);
  return paths::FolderOf(open.path);
}

bool frmEditor::SaveTextAs(const std::string& title, const std::string& filter, bool proposeOpenFile) {
  std::string file;
  const std::string folder = SaveDialogStart(proposeOpenFile, file);
  const std::string chosen = ui::SaveFileDialog(title, filter, folder, file);
  if (chosen.empty()) return false;
  // Only a save that wrote the file clears the edit: a file left from before, or one the
  // write could not replace, still holds other text.
  if (!WriteTextFile(chosen, EditorText())) return false;
  ResetModified();
  return true;
}

void frmEditor::mnuSaveAs_Click() {
  const ProcedureScope procedure("mnuSaveAs_Click");
  SaveTextAs("Save KRS format files", "KRS Files (*.xml)|*.xml", false);
}

void frmEditor::mnuSavexml_Click() {
  const ProcedureScope procedure("mnuSavexml_Click");
  SaveTextAs("Save .xml format files", "xml Files (*.xml;*.cost;*.tgt;*.proxyxml)|*.xml;*.cost;*.tgt;*.proxyxml",
             true);
}

void frmEditor::mnuClear_Click() {
  const ProcedureScope procedure("mnuClear_Click");
  RichTextBox1->Clear();
  Text1->clear();
  Label2->clear();
  // Nothing is shown any more, so there is no edit left to warn about.
  ResetModified();
}

void frmEditor::mnuCTF_Click() {
  const ProcedureScope procedure("mnuCTF_Click");
  ui::BusyScope busy;
  // The editor's own work files: another window's stay where that window keeps them.
  RunStep(kModule, [] { workfolder::Fresh(kEditorWorkFolder); });
}

void frmEditor::Text1_Change() {
  const std::string text = cp1252::Lower(cp1252::FromQString(Text1->text()));
  if (text.size() >= 6 && text.compare(text.size() - 6, 6, "tgpcdx") == 0) Command7->setVisible(true);
}

// ---- second text window ---------------------------------------------------------------------

void frmEditor::mnu2bin_Click() {
  // A window too small for the boxes keeps their earlier sizes.
  RunStep(kModule, [&] {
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
  }, {errnum::kInvalidPropertyValue});
}

void frmEditor::mnufile2_Click() {
  const ProcedureScope procedure("mnufile2_Click");
  RTB2->Clear();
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
  Text3->setText(paths::Display(chosen));
  ui::BusyScope busy;
  std::string xml;
  const EditorDocument::Result opened = second_.OpenConverted(chosen, xml, DocumentOptions(busy));
  if (!opened) {
    ShowFailure(opened, kModule);
    return;
  }
  SetBoxText(RTB2, xml);
}

// ---- font, clear screen ---------------------------------------------------------------

void frmEditor::Command5_Click() {
  const ProcedureScope procedure("Command5_Click");
  QFont chosen = ui::fonts::Text();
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
    RTB2->Clear();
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
  const ProcedureScope procedure("mnuPrint_Click");
  const bool selection = RichTextBox1->HasSelection();
  QString text = RichTextBox1->ToText(selection ? std::string_view(RichTextBox1->SelectedBytes())
                                                : RichTextBox1->View());
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\t'));
  QPrinter& printer = Printer();
  printer.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
  if (!ui::PrintDialog(&printer)) return;
  RunStep(kModule, [&] {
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
QWidget* EditTarget(TextBox* fallback) {
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<TextBox*>(focus) || qobject_cast<QLineEdit*>(focus)) return focus;
  return fallback;
}

QString SelectedText(QWidget* w) {
  if (auto* t = qobject_cast<TextBox*>(w)) return t->ToText(t->SelectedBytes());
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->selectedText();
  return {};
}

void ReplaceSelection(QWidget* w, const QString& with) {
  if (auto* t = qobject_cast<TextBox*>(w)) {
    t->ReplaceSelectionBytes(t->TypedBytes(with));
  } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
    l->insert(with);
  }
}

}  // namespace

void frmEditor::mnuCopy_Click() {
  const ProcedureScope procedure("mnuCopy_Click");
  QWidget* target = EditTarget(RichTextBox1);
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setText(SelectedText(target));
}

void frmEditor::mnuCut_Click() {
  const ProcedureScope procedure("mnuCut_Click");
  QWidget* target = EditTarget(RichTextBox1);
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setText(SelectedText(target));
  ReplaceSelection(target, QString());
}

void frmEditor::mnuPaste_Click() {
  const ProcedureScope procedure("mnuPaste_Click");
  ReplaceSelection(EditTarget(RichTextBox1), QApplication::clipboard()->text());
}

void frmEditor::mnuDelete_Click() {
  const ProcedureScope procedure("mnuDelete_Click");
  ReplaceSelection(EditTarget(RichTextBox1), QString());
}

void frmEditor::mnuSelAll_Click() {
  const ProcedureScope procedure("mnuSelAll_Click");
  RichTextBox1->Select(0, RichTextBox1->Length());
}
