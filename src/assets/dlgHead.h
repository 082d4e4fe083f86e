#pragma once
// "Head Light Templates Available": the head-light command's choice of a lamp (a
// head-light row of the light table, listed by the command in List1) and of one of the
// nine train types (List2). OK hands back HeadLightRow and LightDialogChoice, each the
// place of the chosen entry counted from 1 (0 for none); Cancel, and closing the dialog
// by its frame, set both to 0.
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

class dlgHead : public QWidget {
  Q_OBJECT

 public:
  dlgHead();

  QListWidget* List1 = nullptr;  // lamps
  QListWidget* List2 = nullptr;  // train types
  QLabel* Label1 = nullptr;      // the first selected row's name
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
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
