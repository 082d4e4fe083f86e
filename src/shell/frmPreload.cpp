/*
 * Lets the user pick a folder from a list or type one, and keeps it in the shared PreloadFolder. A
 * change in the folder list overwrites the text box, and OK reads only that box. Closing the
 * window without either button leaves PreloadFolder as it was.
 */
#include "shell/frmPreload.h"

#include <QLineEdit>
#include <QPushButton>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/DirListBox.h"
#include "platform/Ui.h"

frmPreload::frmPreload(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("Select your PreLoad folder");
  setFixedSize(ui::TwipsToPixels(6600), ui::TwipsToPixels(5400));
  Drive1 = new ui::DriveListBox(this);
  ui::PlaceTwips(Drive1, 240, 240, 6120, 315);
  Dir1 = new ui::DirListBox(this);
  ui::PlaceTwips(Dir1, 240, 660, 6120, 3360);
  Text1 = new QLineEdit(this);
  ui::PlaceTwips(Text1, 240, 4140, 6120, 375);
  OKButton = new QPushButton("OK", this);
  ui::PlaceTwips(OKButton, 1800, 4740, 1215, 375);
  CancelButton = new QPushButton("Cancel", this);
  ui::PlaceTwips(CancelButton, 3480, 4740, 1215, 375);
  // Set before Form_Load, so a change raised while the first path is set can already reach Text1.
  Dir1->OnChange = [this] { Dir1_Change(); };
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
  Form_Load();
}

void frmPreload::Form_Load() {
  // Another drive chosen later does not move the folder list. A missing simulator or
  // Assets folder is shown as it is, with no sub-folders.
  Drive1->SetDrive(SimulatorPath.substr(0, 2));
  Dir1->SetPath(SimulatorPath + "\\Assets");
}

void frmPreload::Dir1_Change() { Text1->setText(cp1252::ToQString(Dir1->Path())); }

void frmPreload::OKButton_Click() {
  // The text is taken as it stands, without a check that the folder exists; an empty box has the
  // same result as Cancel.
  PreloadFolder = cp1252::FromQString(Text1->text());
  close();
}

void frmPreload::CancelButton_Click() {
  PreloadFolder.clear();
  close();
}
