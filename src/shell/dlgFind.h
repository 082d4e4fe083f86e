#pragma once
// The "found" dialog of the tree searches: "&Continue" goes on to the next match,
// "&OK" (or closing the dialog) ends the search.
#include <QDialog>

class QLabel;
class QPushButton;

class dlgFind : public QDialog {
 public:
  explicit dlgFind(QWidget* parent = nullptr);

  // Shows the dialog modal; answers whether the search ends (True: "&OK" or closed).
  static bool Ask(QWidget* parent);

  void FindButton_Click();
  void OKButton_Click();

  QLabel* Label1 = nullptr;
  QPushButton* FindButton = nullptr;
  QPushButton* OKButton = nullptr;

 private:
  bool endSearch_ = true;  // a close by the title bar ends the search as "&OK" does
};
