/*
 * Passes requests from tool windows on to the main window and its document. The window is looked
 * up afresh through frmEditor::Existing() on each call, so no pointer is kept that could outlive
 * it. With no window a call does nothing or returns an empty string or false, except
 * MayReplaceEdit, which returns true.
 */
#include "shell/MainEditor.h"

#include <QLineEdit>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "shell/Preferences.h"
#include "shell/frmEditor.h"

namespace {

// The main window's name in the error log.
const char* const kModule = "frmEditor";

}  // namespace

void mainEditor::ShowInPathBox(const std::string& text) {
  if (frmEditor* window = frmEditor::Existing()) window->Text1->setText(cp1252::ToQString(text));
}

void mainEditor::DropHandedFile() {
  if (frmEditor* window = frmEditor::Existing()) window->Document().DropHandedFile();
}

std::string mainEditor::TakeHandedFile() {
  frmEditor* window = frmEditor::Existing();
  return window ? window->Document().TakeHandedFile() : std::string();
}

std::string mainEditor::PathBoxPath() {
  frmEditor* window = frmEditor::Existing();
  // The box's text goes to Windows-1252 bytes first, because the path conversion works on
  // std::string.
  return window ? paths::FromDisplayText(cp1252::FromQString(window->Text1->text())) : std::string();
}

std::string mainEditor::EditorText() {
  frmEditor* window = frmEditor::Existing();
  return window ? window->EditorText() : std::string();
}

std::string mainEditor::FileStem() {
  frmEditor* window = frmEditor::Existing();
  return window ? window->Document().Stem() : std::string();
}

void mainEditor::EnableEntry(const std::string& entry, bool enabled) {
  if (frmEditor* window = frmEditor::Existing()) window->EnableEntry(entry, enabled);
}

void mainEditor::ShowImageButton() {
  if (frmEditor* window = frmEditor::Existing()) window->Command7->setVisible(true);
}

bool mainEditor::MayReplaceEdit() {
  frmEditor* window = frmEditor::Existing();
  // Without a window there is no edit to lose, so the caller may go on.
  return !window || window->AskBeforeReplacingEdit("open another file");
}

void mainEditor::ShowTexture(const std::string& path, const std::string& stem, const std::string& xml) {
  frmEditor* window = frmEditor::Existing();
  if (!window) return;
  window->ShowFileText(path, xml);
  RunStep(kModule, [&] {
    window->SetPanelText(3, "File last Modified: " + fileops::GeneralDate(fileops::FileDateTime(path)));
  });
  // Sets the stem alone and leaves the document's file record as it is, so FileStem() answers for
  // the texture without giving a save a target.
  window->Document().UseStem(stem);
  window->SetNormalState();
}

void mainEditor::ShowTextureXml(const std::string& xml) {
  frmEditor* window = frmEditor::Existing();
  if (!window) return;
  // The document lets go of its file before the text changes, so the new XML is not taken for that
  // file's contents.
  window->Document().Forget();
  window->EnableEntry("mnuSaveRS", false);
  window->SetEditorText(xml);
  // Comes after SetEditorText, so that the replacement does not count as an edit by the user.
  window->ResetModified();
}
namespace {

// The main window's open step on `path`, as if it had been chosen in its dialog.
bool OpenWith(const std::string& path, void (frmEditor::*open)(const std::string&)) {
  frmEditor* window = frmEditor::Existing();
  if (!window || path.empty()) return false;
  // Clears just these two bits; other state flags, such as full screen, are kept.
  window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  (window->*open)(path);
  // The open step returns nothing, so the result is read from the file record. With a.bin open, a
  // failed open of b.bin leaves a.bin there and gives false.
  const bool opened = window->OpenFile().path == path;
  window->raise();
  window->activateWindow();
  return opened;
}

}  // namespace

bool mainEditor::OpenSimulatorFile(const std::string& path) { return OpenWith(path, &frmEditor::OpenSimulatorFile); }

bool mainEditor::OpenXmlFile(const std::string& path) { return OpenWith(path, &frmEditor::OpenXmlFile); }

void mainEditor::BringForward() {
  if (frmEditor* window = frmEditor::Existing()) {
    window->show();
    window->raise();
    window->activateWindow();
  }
}

void mainEditor::StoreSettings() {
  frmEditor* window = frmEditor::Existing();
  if (!window) return;
  window->SetMainCaption();
  window->StoreGeometry();
  // Written last, once the window's place and size are stored.
  RunStep(kModule, [] { WritePreferences(Preference14Holder::MainWindow); });
}
