#pragma once
// "Generate GUID": a new GUID in the forms the simulator's files use (its two 64-bit
// halves in decimal and its text form) and a new nine-digit identifier. Every opening
// makes new ones.
#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

class dlgGUID : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGUID(QWidget* parent = nullptr);

  QPlainTextEdit* Text1;
  QPushButton* OKButton;

  // A new nine-digit identifier, 100000000 to 999999999.
  static std::string RandomID();
  // The text the window shows for a GUID text, its two decimal halves and an identifier.
  static std::string GuidText(const std::string& guid, const std::string& lowHalf,
                              const std::string& highHalf, const std::string& identifier);

  void OKButton_Click();

 private:
  void Form_Load();
};
