/*
 * Asks whether a tree search should stop at the present match: Ask runs the dialog modally, a
 * button handler records the answer in endSearch_ and takes the dialog off the screen, and Ask
 * then reads the flag.
 */
#include "shell/dlgFind.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

dlgFind::dlgFind(QWidget* parent) : QDialog(parent) {
  setObjectName("dlgFind");
  setWindowTitle("Search");
  setModal(true);
  Label1 = new QLabel("Is this the item you wished to find?", this);
  FindButton = new QPushButton("&Continue", this);
  FindButton->setObjectName("FindButton");
  OKButton = new QPushButton("&OK", this);
  OKButton->setObjectName("OKButton");
  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  auto* row = new QHBoxLayout;
  row->addWidget(FindButton);
  row->addWidget(OKButton);
  column->addLayout(row);
  connect(FindButton, &QPushButton::clicked, this, [this] { FindButton_Click(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
}

bool dlgFind::Ask(QWidget* parent) {
  dlgFind dialog(parent);
  dialog.exec();
  return dialog.endSearch_;
}

void dlgFind::FindButton_Click() {
  endSearch_ = false;
  // Hiding a modal dialog also ends its exec(), so Ask goes on with the false just stored.
  hide();
}

void dlgFind::OKButton_Click() {
  endSearch_ = true;
  close();
}
