/*
 * Makes a new GUID and identifier and shows them as text that can be copied. The constructor
 * builds the window and ends with Form_Load, which gets the values, has GuidText join them and
 * fills the box.
 */
#include "shell/dlgGUID.h"

#include <cctype>

#include <QFont>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>

#include "foundation/Language.h"
#include "foundation/RandomId.h"
#include "foundation/myfile.h"
#include "platform/Fonts.h"
#include "platform/Cp1252.h"
#include "platform/Ui.h"
#include "platform/WindowExit.h"

dlgGUID::dlgGUID(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Generate GUID");
  setFixedSize(ui::TwipsToPixels(6030), ui::TwipsToPixels(2760));
  Text1 = new QPlainTextEdit(this);
  Text1->setFont(ui::fonts::Window(9.75));
  Text1->document()->setDocumentMargin(2);
  ui::PlaceTwips(Text1, 120, 360, 5775, 1815);
  OKButton = new QPushButton("&Close", this);
  ui::PlaceTwips(OKButton, 2400, 2280, 1215, 375);
  ui::ClosesItsWindow(OKButton);
  // Must come last: Text1 and OKButton have no initial value, and Form_Load uses both.
  Form_Load();
}

void dlgGUID::Form_Load() {
  LoadCaptions("dlgGUID", {{this, 436}, {OKButton, 9}});
  std::string lowHalf, highHalf;
  std::string guid = NewGuidString(lowHalf, highHalf);
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  for (char& c : guid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  QString text = cp1252::ToQString(GuidText(guid, lowHalf, highHalf, RandomID()));
  Text1->setPlainText(text.replace("\r\n", "\n"));
}

std::string dlgGUID::RandomID() { return NewRandomIdentifier(RandomIdForm::NineDigits); }

std::string dlgGUID::GuidText(const std::string& guid, const std::string& lowHalf,
                              const std::string& highHalf, const std::string& identifier) {
  // "   ID" is padded to five characters, the width of "UUID1" and "cGUID".
  return "UUID1 = " + lowHalf + "\r\n\r\nUUID2 = " + highHalf + "\r\n\r\ncGUID = " + guid +
         "\r\n\r\n   ID = " + identifier;
}

void dlgGUID::OKButton_Click() { close(); }
