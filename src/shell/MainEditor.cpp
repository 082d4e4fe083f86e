#include "shell/MainEditor.h"

#include <QLineEdit>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "shell/frmEditor.h"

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

namespace {

// The main window's open step on `path`, as if it had been chosen in its dialog.
bool OpenWith(const std::string& path, void (frmEditor::*open)(const std::string&)) {
  frmEditor* window = frmEditor::Existing();
  if (!window || path.empty()) return false;
  window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  (window->*open)(path);
  const bool opened = window->OpenFile().path == path;
  window->raise();
  window->activateWindow();
  return opened;
}

}  // namespace

bool mainEditor::OpenSimulatorFile(const std::string& path) { return OpenWith(path, &frmEditor::OpenSimulatorFile); }

bool mainEditor::OpenXmlFile(const std::string& path) { return OpenWith(path, &frmEditor::OpenXmlFile); }
