#include "scenarios/dlgTips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "scenarios/ScenarioModel.h"
#include "scenarios/frmCorvistan.h"

// The editor's own tool window: it stays in front of the editor (the window manager keeps
// a window's tool windows above it), also when it opens from a click in the editor.
dlgTips::dlgTips()
    : QWidget(ui::OpenWindow<frmCorvistan>(), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
  auto* grid = new QGridLayout(this);
  Label1 = new QLineEdit(this);
  Label2 = new QLabel(this);
  Label3 = new QLabel(this);
  Label4 = new QLabel(this);
  Label5 = new QLabel(this);
  Label6 = new QLabel("Start Time:", this);
  Text1 = new QLineEdit(this);
  Label8 = new QLabel("Destination:", this);
  Label7 = new QLabel(this);
  Label10 = new QLabel("Number", this);
  Text2 = new QLineEdit(this);
  Label11 = new QLabel("Service Class", this);
  Combo1 = new QComboBox(this);
  Combo1->setEditable(true);  // a class may be typed, as a name or as its number
  for (const char* entry : scenarios::kServiceClasses) Combo1->addItem(entry);
  Label12 = new QLabel("Name:", this);
  Label9 = new QLabel(this);
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Label3, 1, 1);
  grid->addWidget(Label4, 2, 0);
  grid->addWidget(Label5, 2, 1);
  grid->addWidget(Label6, 3, 0);
  grid->addWidget(Text1, 3, 1);
  grid->addWidget(Label8, 4, 0);
  grid->addWidget(Label7, 4, 1);
  grid->addWidget(Label10, 5, 0);
  grid->addWidget(Text2, 5, 1);
  grid->addWidget(Label11, 6, 0);
  grid->addWidget(Combo1, 6, 1);
  grid->addWidget(Label12, 7, 0);
  grid->addWidget(Label9, 7, 1);
  resize(ui::TwipsToPixels(4800), ui::TwipsToPixels(3600));
  Form_Load();
}

// Beside the editor: its left edge 100 twips left of the editor's, at its own height.
void dlgTips::Form_Load() {
  if (const frmCorvistan* editor = ui::OpenWindow<frmCorvistan>())
    move(editor->x() - ui::TwipsToPixels(100), y());
}
