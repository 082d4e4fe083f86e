/*
 * Offers four fixed sound names as radio buttons and hands the chosen one back through a result
 * object shared with the caller. The constructor builds the buttons in table order, so a button's
 * index is also its name's index. OK fills the result and then closes; any other way of closing
 * leaves it at its default, not accepted.
 */
#include "assets/dlgBogie.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "assets/AssetsShared.h"

namespace {

// The position here is the index in Option1 and in Name(): index 2 is RA_BG_Mk1 in all three.
constexpr const char* kNames[4] = {"BG_Steam", "BG_Modern", "RA_BG_Mk1", "RA_BG_Mk3"};

}  // namespace

dlgBogie::dlgBogie() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowCloseButtonHint) {
  setObjectName("dlgBogie");
  setWindowTitle("Bogie Audio Control Name");
  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  Label1 = new QLabel("Change BogieAudioControlName to  'Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\........'",
                      this);
  column->addWidget(Label1);
  Frame1 = new QGroupBox(this);
  auto* options = new QVBoxLayout(Frame1);
  for (int i = 0; i < 4; ++i) {
    QRadioButton* option = new QRadioButton(kNames[i], Frame1);
    option->setObjectName(QString("Option1_%1").arg(i));
    options->addWidget(option);
    Option1[static_cast<size_t>(i)] = option;
  }
  Option1[0]->setChecked(true);
  column->addWidget(Frame1);
  auto* buttons = new QHBoxLayout();
  OKButton = new QPushButton("OK", this);
  OKButton->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  column->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
}

// An index outside 0 to 3 gives an empty name instead of reading past the table.
std::string dlgBogie::Name(int index) { return index >= 0 && index < 4 ? kNames[index] : ""; }

void dlgBogie::OKButton_Click() {
  for (int i = 0; i < 4; ++i) {
    if (!Option1[static_cast<size_t>(i)]->isChecked()) continue;
    *result_ = Result{.accepted = true, .name = Name(i)};
    break;
  }
  close();
}
