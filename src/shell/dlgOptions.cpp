#include "shell/dlgOptions.h"

#include <QLabel>
#include <QPushButton>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"
#include "shell/ShellShared.h"

namespace {
const char* const kCaptions[8] = {"Language:",         "PDF Reader",      "PreLoad folder",
                                  "Rail Works",        "Rail Works Backup", "Graphics Editor",
                                  "Graphics Viewer",   "Converter"};
}

dlgOptions::dlgOptions(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Current Options Settings");
  setFixedSize(ui::TwipsToPixels(9600), ui::TwipsToPixels(4290));
  int top = 240;
  for (int i = 0; i < 8; ++i) {
    Label2[i] = new QLabel(kCaptions[i], this);
    Label1[i] = new QLabel(this);
    Label1[i]->setTextFormat(Qt::PlainText);
    ui::PlaceTwips(Label2[i], 240, top, 1800, 300);
    ui::PlaceTwips(Label1[i], 2160, top, 7200, 300);
    if (i != 4) top += 390;  // the hidden backup row takes no room
  }
  // The backup folder has no entry the user can reach; its row stays hidden.
  Label2[4]->setVisible(false);
  Label1[4]->setVisible(false);
  OKButton = new QPushButton("&Exit", this);
  ui::PlaceTwips(OKButton, 4200, top + 120, 1215, 375);
  ui::ClosesItsWindow(OKButton);
  Form_Load();
}

void dlgOptions::Form_Load() {
  const std::string* values[7] = {&LanguageName,  &PdfReaderPath,     &PreloadFolder,
                                  &SimulatorPath, &BackupFolder,      &TextureEditorPath,
                                  &TextureViewerPath};
  // Every row but the language is a path: shown in the form a person reads here.
  Label1[0]->setText(cp1252::ToQString(*values[0]));
  for (int i = 1; i < 7; ++i) Label1[i]->setText(paths::Display(*values[i]));
  Label1[7]->setText(cp1252::ToQString(converter::Describe()));
}

void dlgOptions::OKButton_Click() { close(); }
