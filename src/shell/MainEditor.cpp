#include "shell/MainEditor.h"

#include <QLineEdit>

#include "platform/Cp1252.h"
#include "shell/frmEditor.h"

void mainEditor::ShowInPathBox(const std::string& text) {
  if (frmEditor* window = frmEditor::Existing()) window->Text1->setText(cp1252::ToQString(text));
}
