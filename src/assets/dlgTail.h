#pragma once
// "Tail Light Templates Available": the tail-light command's choice of a lamp. The
// command adds one grid row per tail-light row of the light table (its name, a TAB and
// its row number). OK hands back the row number of the first selected grid row in
// LightDialogChoice (0 when none is selected); Cancel, and closing the dialog by its
// frame, set it to 0.
#include <QWidget>

class FlexGrid;
class QLabel;
class QPushButton;

class dlgTail : public QWidget {
  Q_OBJECT

 public:
  dlgTail();

  FlexGrid* List1 = nullptr;
  QLabel* Label1 = nullptr;  // the first selected row's name
  QLabel* Label2 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void OKButton_Click();
  void CancelButton_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool answered_ = false;
};
