/*
 * Builds the lamp choice in its constructor, which ends with Form_Load to set the captions and
 * empty the grid, so rows can be added only once the object exists. OK reads the row number back
 * from the text of the second column, and both buttons end by closing the window.
 */
#include "assets/dlgTail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "assets/DialogParts.h"
#include "foundation/ErrorModule.h"
#include "platform/Cp1252.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WindowExit.h"

dlgTail::dlgTail() : QWidget(nullptr, Qt::Dialog) {
  setObjectName("dlgTail");
  setWindowTitle("Tail Light Templates Available");
  auto* box = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label2 = new QLabel("Select Template for above wagon:-", this);
  List1 = new FlexGrid(this);
  List1->setObjectName("List1");
  box->addWidget(Label1);
  box->addWidget(Label2);
  box->addWidget(List1, 1);
  QHBoxLayout* buttons = assets::OkCancelRow(this, OKButton, CancelButton);
  box->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(CancelButton);
  Form_Load();
}

void dlgTail::Form_Load() {
  auto caption = [](int number, const std::function<void(const QString&)>& set) {
    assets::LanguageCaption("dlgTail", number, set);
  };
  caption(448, [this](const QString& t) { setWindowTitle(t); });
  caption(449, [this](const QString& t) { Label2->setText(t); });
  // Names and their row numbers, no heading; whole rows are chosen as in a list box.
  List1->SetCols(2);
  List1->SetFixedRows(0);
  List1->SetFixedCols(0);
  List1->SetRows(0);
  List1->SetColWidth(0, 4000);
  List1->SetColWidth(1, 600);
  List1->SetGridSelectionMode(FlexGrid::SelectionListBox);
}

void dlgTail::OKButton_Click() {
  // The grid has no fixed rows, so its data starts at row 0. The loop leaves at the first selected
  // row: with rows 2 and 5 selected, row 2 gives the number. With none selected, or an empty grid,
  // lightRow keeps its initial 0.
  for (long r = 0; r < List1->Rows(); ++r) {
    if (!List1->IsSelected(r)) continue;
    result_->lightRow = vb::Clamped<int16_t>(vb::Val(List1->TextMatrix(r, 1)));
    break;
  }
  close();
}

// Like closing by the frame, Cancel leaves the result without a choice.
void dlgTail::CancelButton_Click() { close(); }
