/*
 * A small window that asks for a number of wagons and a randomness. OK checks both entries, stores
 * them through result_ and closes; Cancel closes without storing anything, so whoever opened the
 * window can tell the two apart by the result.
 */
#include "scenarios/dlgConGen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"
#include "scenarios/ConsistGrid.h"

dlgConGen::dlgConGen() : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("dlgConGen");
  setWindowTitle("Generate Consist");
  auto* grid = new QGridLayout(this);
  lblConGen = new QLabel("Number of Wagons in Consist", this);
  lblRandom = new QLabel("Randomness 0 - 10", this);
  Text1 = new QLineEdit("10", this);
  Text2 = new QLineEdit("10", this);
  OKButton = new QPushButton("OK", this);
  unl = new QPushButton("Cancel", this);
  // As the default button, OK also answers the Enter key.
  OKButton->setDefault(true);
  grid->addWidget(lblConGen, 0, 0);
  grid->addWidget(Text1, 0, 1);
  grid->addWidget(lblRandom, 1, 0);
  grid->addWidget(Text2, 1, 1);
  // Created without a parent; addLayout below hands it to the grid, which then owns it.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  buttons->addWidget(unl);
  grid->addLayout(buttons, 2, 0, 1, 2);
  resize(ui::TwipsToPixels(4800), ui::TwipsToPixels(1800));
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(unl);
}

void dlgConGen::OKButton_Click() {
  const ProcedureScope procedure("OKButton_Click");
  const std::optional<int> randomness = consistgrid::WholeNumber(cp1252::FromQString(Text2->text()));
  const std::optional<int> wagons = consistgrid::WholeNumber(cp1252::FromQString(Text1->text()));
  // One unusable entry is enough to store nothing, and the window stays open for a correction. The
  // range in the message is that of int16_t, to which both numbers are narrowed below.
  if (!randomness || !wagons) {
    ui::MsgBox("Please give numbers from -32768 to 32767.", ui::vbExclamation);
    return;
  }
  *result_ = Result{.wagons = static_cast<int16_t>(*wagons), .randomness = static_cast<int16_t>(*randomness)};
  close();
}

// Cancel, like the frame's close, answers no wagons.
void dlgConGen::unl_Click() { close(); }
