/*
 * Shows a list of lamps beside a list of train types and returns the chosen position in each. The
 * dialog fills the train types itself while it is constructed; the lamp list stays empty until the
 * caller fills it. OK turns both selections into places counted from 1 and stores them in the
 * shared result before closing. There is no separate accepted flag: OK without any selection gives
 * the same two zeros as Cancel.
 */
#include "assets/AssetsShared.h"
#include "assets/dlgHead.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "assets/DialogParts.h"
#include "assets/LampEntries.h"
#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"
#include "platform/WindowExit.h"

dlgHead::dlgHead() : QWidget(nullptr, Qt::Dialog) {
  setObjectName("dlgHead");
  setWindowTitle("Head Light Templates Available");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel(this);
  Label2 = new QLabel("Select Template for above Loco.", this);
  Label3 = new QLabel("Select Train Type", this);
  List1 = new QListWidget(this);
  List1->setObjectName("List1");
  List2 = new QListWidget(this);
  List2->setObjectName("List2");
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Label3, 1, 1);
  grid->addWidget(List1, 2, 0);
  grid->addWidget(List2, 2, 1);
  QHBoxLayout* buttons = assets::OkCancelRow(this, OKButton, CancelButton);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(CancelButton);
  Form_Load();
}

void dlgHead::Form_Load() {
  auto caption = [](int number, const std::function<void(const QString&)>& set) {
    assets::LanguageCaption("dlgHead", number, set);
  };
  caption(450, [this](const QString& t) { setWindowTitle(t); });
  caption(451, [this](const QString& t) { Label2->setText(t); });
  caption(452, [this](const QString& t) { Label3->setText(t); });
  caption(103, [this](const QString& t) { CancelButton->setText(t); });
  // Added in table order, so place n in the result is entry n - 1 of TrainTypes(); sorting the
  // list would break that link.
  for (const assets::lamps::TrainType& type : assets::lamps::TrainTypes()) List2->addItem(cp1252::ToQString(type.name));
}

void dlgHead::OKButton_Click() {
  // Rows count from 0, so the first row gives 1 and the third gives 3, which leaves 0 free to mean
  // that nothing is selected.
  auto place = [](const QListWidget* list) {
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    return static_cast<int16_t>(chosen.isEmpty() ? 0 : list->row(chosen.first()) + 1);
  };
  *result_ = Result{.lightRow = place(List1), .trainType = place(List2)};
  close();
}

// Like closing by the frame, Cancel leaves the result without a choice.
void dlgHead::CancelButton_Click() { close(); }
