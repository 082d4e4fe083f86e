#pragma once
// "Convert RailSimulator Time to Hrs/Mins": turns a time of day in seconds, as the
// simulator's files hold it, into hours and minutes ("hhmm"). A box holding no plain
// number of the conversion's range is refused in words naming the box and the range.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class dlgTime : public QDialog {
  Q_OBJECT
 public:
  explicit dlgTime(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* Text1;  // the time in seconds
  QLineEdit* Text2;  // the result
  QPushButton* OKButton;
  QPushButton* CancelButton;

  void OKButton_Click();
  void CancelButton_Click();

 private:
  void Form_Load();
};
