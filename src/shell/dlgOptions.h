#pragma once
// "Current Options Settings": a read-only overview of every path the program uses and
// of the converter that turns binary files into XML and back.
#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

class dlgOptions : public QDialog {
  Q_OBJECT
 public:
  explicit dlgOptions(QWidget* parent = nullptr);

  std::array<QLabel*, 8> Label2;  // the fixed captions
  std::array<QLabel*, 8> Label1;  // the values
  QPushButton* OKButton;

  void OKButton_Click();

 private:
  void Form_Load();
};
