/*
 * Proposes a file name and an internal name with a state suffix, lets the user edit them and
 * writes the accepted pair back. NewInternalName and AssetItemName are shared values, not members:
 * the constructor already reads them, so the caller sets both before making the dialog. Each
 * choice rebuilds the boxes from those values, and only an accepted OK overwrites them. They then
 * include the suffix, so a later opening needs fresh proposals or it would add a second one.
 */
#include "assets/AssetsShared.h"
#include "assets/dlgCoachName.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string_view>

#include "assets/DialogParts.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/PlainName.h"
#include "platform/WindowExit.h"

namespace {

struct Choice {
  const char* caption;
  const char* suffix;
};
// The order is the index in Option1. "Spare" has to stay last, at index 7, because ApplySuffix
// searches only 0 to 6.
constexpr Choice kChoices[8] = {
    {"Empty", "_MT"},          {"Driver Only (EMU/DMU)", "_DO"}, {"Passengers Only (EMU/DMU)", "_PO"},
    {"No Driver", "_ND"},      {"Driver Front", "_DF"},          {"Driver Rear", "_DR"},
    {"Dead", "_DEAD"},         {"Spare", ""},
};

using cp1252::Q;

}  // namespace

dlgCoachName::dlgCoachName() : QWidget(nullptr, Qt::Dialog) {
  setObjectName("dlgCoachName");
  setWindowTitle("Save Rolling-Stock Item");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel("Item will be saved as:- ", this);
  Text1 = new QLineEdit(this);
  Text1->setObjectName("Text1");
  Label2 = new QLabel("File Internal Name as:-", this);
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Text1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Text2, 1, 1);
  Frame1 = new QGroupBox("Is this item now:-", this);
  auto* options = new QVBoxLayout(Frame1);
  for (int i = 0; i < 8; ++i) {
    Option1[static_cast<size_t>(i)] = new QRadioButton(kChoices[i].caption, Frame1);
    Option1[static_cast<size_t>(i)]->setObjectName(QString("Option1_%1").arg(i));
    options->addWidget(Option1[static_cast<size_t>(i)]);
    connect(Option1[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
  }
  grid->addWidget(Frame1, 2, 0, 1, 2);
  QHBoxLayout* buttons = assets::OkCancelRow(this, OKButton, Command1);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(Command1);
  Form_Load();
}

std::string dlgCoachName::Suffix(int index) {
  return index >= 0 && index < 8 ? kChoices[index].suffix : "";
}

void dlgCoachName::Form_Load() {
  Text1->setText(Q(NewInternalName));
  Text2->setText(Q(AssetItemName));
  // Setting the check in code emits no clicked signal, so the first suffix has to be applied by
  // the explicit call that follows.
  Option1[0]->setChecked(true);
  ApplySuffix();
}

// With the proposal "Wagon", option 0 shows "Wagon_MT" and option 1 then shows "Wagon_DO", not
// "Wagon_MT_DO". Text typed by hand is replaced as well.
void dlgCoachName::ApplySuffix() {
  // Always from the two proposals, so another choice replaces the suffix.
  for (int i = 0; i <= 6; ++i) {
    if (!Option1[static_cast<size_t>(i)]->isChecked()) continue;
    Text1->setText(Q(NewInternalName + Suffix(i)));
    Text2->setText(Q(AssetItemName + Suffix(i)));
    return;
  }
}

void dlgCoachName::Option1_Click(int index) {
  // ApplySuffix goes by the checked button, not by an index, so a direct call must check the
  // button first to act like a click.
  Option1[static_cast<size_t>(index)]->setChecked(true);
  ApplySuffix();
}

void dlgCoachName::OKButton_Click() {
  const std::string fileName = cp1252::FromQString(Text1->text());
  if (!paths::IsPlainFileName(fileName)) {
    ui::MsgBox("\"" + fileName +
                   "\" cannot be the item's file name: give one plain file name, without a folder, \"..\" or any of "
                   "the characters \\ / : * ? \" < > |.",
               ui::vbExclamation + ui::vbOKOnly);
    Text1->setFocus();
    return;
  }
  // Stored only after the name has passed; a refusal leaves the proposals intact for the next
  // choice.
  NewInternalName = fileName;
  AssetItemName = cp1252::FromQString(Text2->text());
  result_->accepted = true;
  close();
}

void dlgCoachName::Command1_Click() { close(); }
