#include "shell/dlgTime.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/Language.h"
#include "foundation/TimeText.h"
#include "foundation/TypedNumber.h"
#include "platform/Dialogs.h"
#include "platform/Cp1252.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"

namespace {

// The most seconds either way the window takes: whole hours of them stay a 32-bit number
// of seconds even in single precision.
constexpr double kTimeLimit = 2147400000;

}  // namespace

dlgTime::dlgTime(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Convert RailSimulator Time to Hrs/Mins");
  setFixedSize(ui::TwipsToPixels(6030), ui::TwipsToPixels(2115));
  Label1 = new QLabel("Enter Time:-", this);
  // Wider than its design (600, 360, 1095) so that the caption is not cut.
  ui::PlaceTwips(Label1, 480, 360, 1290, 375);
  Text1 = new QLineEdit(this);
  ui::PlaceTwips(Text1, 1800, 360, 3735, 375);
  Text2 = new QLineEdit(this);
  ui::PlaceTwips(Text2, 1800, 840, 3735, 375);
  OKButton = new QPushButton("Convert", this);
  ui::PlaceTwips(OKButton, 1800, 1320, 1215, 375);
  OKButton->setDefault(true);
  CancelButton = new QPushButton("Exit", this);
  ui::PlaceTwips(CancelButton, 3120, 1320, 1215, 375);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  ui::ClosesItsWindow(CancelButton);
  Form_Load();
}

void dlgTime::Form_Load() {
  LoadCaptions("dlgTime", {{this, 420}, {Label1, 421}, {OKButton, 422}, {CancelButton, 9}});
}

void dlgTime::OKButton_Click() {
  // One plain number of seconds within what the conversion holds (32-bit seconds of whole
  // hours, in round figures); anything else is refused in words and shows no result.
  const std::string typed = cp1252::FromQString(Text1->text());
  const typednumber::Reading reading = typednumber::Read(typed, "time in seconds", -kTimeLimit, kTimeLimit);
  const auto text = reading.Usable() ? ConvertSimulatorTime(typed) : std::nullopt;
  Text2->setText(text ? cp1252::ToQString(*text) : QString());
  if (!reading.Usable()) ui::MsgBox(reading.refusal, ui::vbExclamation, ui::kProgramTitle);
}

void dlgTime::CancelButton_Click() { close(); }
