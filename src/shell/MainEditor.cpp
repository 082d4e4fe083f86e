#include "shell/MainEditor.h"

#include <QLineEdit>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "shell/frmEditor.h"

void mainEditor::ShowInPathBox(const std::string& text) {
  if (frmEditor* window = frmEditor::Existing()) window->Text1->setText(cp1252::ToQString(text));
}

namespace {

// The main window's open command on `path`, as if it had been chosen in its dialog.
bool OpenWith(const std::string& path, void (frmEditor::*open)()) {
  frmEditor* window = frmEditor::Existing();
  if (!window) return false;
  window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  const std::string fileBefore = CurrentFile;
  const bool withoutDialog = OpenWithoutDialog;
  CurrentFile = path;
  OpenWithoutDialog = true;
  (window->*open)();
  OpenWithoutDialog = withoutDialog;
  const bool opened = window->OpenFile().path == path;
  if (!opened) CurrentFile = fileBefore;
  window->raise();
  window->activateWindow();
  return opened;
}

}  // namespace

bool mainEditor::OpenSimulatorFile(const std::string& path) { return OpenWith(path, &frmEditor::mnuOpenRS_Click); }

bool mainEditor::OpenXmlFile(const std::string& path) { return OpenWith(path, &frmEditor::mnuXML_Click); }
