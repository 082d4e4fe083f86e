/*
 * Reads a mass and a capacity as text, checks them and hands them back as single-precision numbers
 * with a flag for each. OK works through both boxes before it touches the shared result, so a
 * refusal in the second box also discards the first value. The static helpers convert between text
 * and number: BoxValue for the input here, ValueText for writing a value out.
 */
#include "assets/dlgMass.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "assets/DialogParts.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedNumber.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WindowExit.h"

dlgMass::dlgMass() : QWidget(nullptr, Qt::Dialog) {
  setObjectName("dlgMass");
  setWindowTitle("Change Mass/Capacity");
  auto* grid = new QGridLayout(this);
  // English captions by box index, 0 for mass and 1 for capacity; Form_Load looks up the language
  // texts for them afterwards.
  const char* designed[2] = {"New Mass", "New Capacity"};
  for (int i = 0; i < 2; ++i) {
    Label1[i] = new QLabel(designed[i], this);
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QString("Text1_%1").arg(i));
    grid->addWidget(Label1[i], i, 0);
    grid->addWidget(Text1[i], i, 1);
  }
  Label2 = new QLabel(
      "This option is only for changing the Mass and Capacity settings of selected freight cars. "
      "The same values will be applied to ALL selected cars.",
      this);
  Label2->setWordWrap(true);
  grid->addWidget(Label2, 2, 0, 1, 2);
  QHBoxLayout* buttons = assets::OkCancelRow(this, OKButton, CancelButton);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(CancelButton);
  Form_Load();
}

void dlgMass::Form_Load() {
  auto caption = [](int number, const std::function<void(const QString&)>& set) {
    assets::LanguageCaption("dlgMass", number, set);
  };
  caption(457, [this](const QString& t) { setWindowTitle(t); });
  caption(458, [this](const QString& t) { Label1[0]->setText(t); });
  caption(459, [this](const QString& t) { Label1[1]->setText(t); });
  caption(460, [this](const QString& t) { Label2->setText(t); });
  caption(103, [this](const QString& t) { CancelButton->setText(t); });
}

float dlgMass::BoxValue(const std::string& text) {
  const double value = vb::Val(text);
  // The range is tested while the value is still a double, because converting one beyond the float
  // range is undefined: "1E39" raises the overflow error here.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) throw RuntimeError(errnum::kOverflow);  // Overflow
  return static_cast<float>(value);
}

std::string dlgMass::ValueText(float value) {
  // Catches negative zero too, which the format below would write as "-0".
  if (value == 0) return "0";
  char buffer[32];
  // Seven digits hide the float's rounding tail: 0.1 comes out as "0.1". From eight digits before
  // the point the form turns exponential, so 12345678 becomes "1.234568E+07".
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
  return buffer;
}

void dlgMass::OKButton_Click() {
  // Each box holds one plain number from 0 to the largest a single-precision field holds,
  // or nothing: an empty box leaves that value of every blueprint as it is. Anything
  // else ("24,5", "abc") is refused, naming the box, and the dialog stays open.
  std::array<std::string, 2> typed;
  // An empty box keeps 0 here, and so does a typed "0"; only the typed flags in the result tell
  // them apart.
  std::array<float, 2> value{};
  for (size_t i = 0; i < 2; ++i) {
    // Trimmed first, so a box holding only blanks counts as empty.
    typed[i] = vb::Trim(cp1252::FromQString(Text1[i]->text()));
    if (typed[i].empty()) continue;
    // The label's current text is passed as the box's name, so a refusal uses the caption the user
    // sees.
    const typednumber::Reading reading = typednumber::Read(
        typed[i], cp1252::FromQString(Label1[i]->text()), 0, typednumber::kSinglePrecisionMax);
    if (!reading.Usable()) {
      ui::MsgBox(reading.refusal + "\r\nNothing has been changed.", ui::vbExclamation + ui::vbOKOnly);
      Text1[i]->setFocus();
      return;
    }
    value[i] = BoxValue(typed[i]);
  }
  // With both boxes empty there would be nothing to change, so OK asks for a value instead of
  // accepting.
  if (typed[0].empty() && typed[1].empty()) {
    ui::MsgBox("Type a new mass, a new capacity or both: a box left empty keeps that value of each blueprint.",
               ui::vbExclamation + ui::vbOKOnly);
    Text1[0]->setFocus();
    return;
  }
  *result_ = Result{.massTyped = !typed[0].empty(), .capacityTyped = !typed[1].empty(), .mass = value[0],
                    .capacity = value[1]};
  close();
}

// Cancel, like closing by the frame, leaves the result without an answer: the command
// does not go on with old values.
void dlgMass::CancelButton_Click() { close(); }
