/*
 * Builds a window that shows a fixed contact note above a Close button and keeps both in
 * proportion as the window is resized. The constructor creates the controls, then places and fills
 * them; later each resize event runs the same placement again. Positions start from the design
 * rectangles every time, so rounding does not build up.
 */
#include "shell/frmEmail.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "platform/Fonts.h"
#include "platform/Cp1252.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"

namespace {
constexpr int kDesignWidth = 11790, kDesignHeight = 6735;  // client area, twips

// Places `w` from its design rectangle scaled to the container's present size.
void PlaceScaled(QWidget* w, const QSize& size, int left, int top, int width, int height) {
  // The cast to double keeps the fraction: a window 1.5 times the design width gives 1.5, where
  // whole-number division would give 1. Each product is then cut to whole pixels.
  const double sx = size.width() / double(ui::TwipsToPixels(kDesignWidth));
  const double sy = size.height() / double(ui::TwipsToPixels(kDesignHeight));
  w->setGeometry(int(ui::TwipsToPixels(left) * sx), int(ui::TwipsToPixels(top) * sy),
                 int(ui::TwipsToPixels(width) * sx), int(ui::TwipsToPixels(height) * sy));
}
}  // namespace

frmEmail::frmEmail(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("Send me an Email");
  resize(ui::TwipsToPixels(kDesignWidth), ui::TwipsToPixels(kDesignHeight));
  C1Elastic1 = new QWidget(this);
  C1Elastic1->setGeometry(rect());
  txtEmail = new QPlainTextEdit(C1Elastic1);
  txtEmail->setFont(ui::fonts::Caption(11.25));
  Command1 = new QPushButton("Close", C1Elastic1);
  ui::ClosesItsWindow(Command1);
  // Places the controls at once, since Qt holds back the resize event of a window not yet shown.
  // Layout uses all three pointers, so they must be set first.
  Layout();
  Form_Load();
}

std::string frmEmail::ContactNote() {
  return std::string("\r\n") +
         "If you have problems with this program, please email me at '" + kContactAddress +
         "'\r\n"
         "\r\n"
         "If the problem is related to swapping rolling stock within the Scenario Editor "
         "module,\r\n"
         "Please zip up the files scenario.bin - scenarioproperties.xml - scenario.bak - "
         "scenarioproperties.bak\r\n"
         "and send them as an email attachment to the above email address together with "
         "details of the error\r\n"
         "you have had.   -  " + kSignature;
}

void frmEmail::Form_Load() {
  txtEmail->setPlainText(cp1252::ToQString(ContactNote()).replace("\r\n", "\n"));
}

void frmEmail::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void frmEmail::Layout() {
  C1Elastic1->setGeometry(rect());
  PlaceScaled(txtEmail, size(), 360, 360, 10950, 5460);
  PlaceScaled(Command1, size(), 5160, 6120, 1335, 330);
}

void frmEmail::Command1_Click() { close(); }
