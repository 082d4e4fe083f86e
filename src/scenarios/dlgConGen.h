#pragma once
// "Generate Consist": asks how many wagons a random consist gets and how randomly they
// are picked (0 to 10). OK stores both (GenWagonCount, GenRandomness); a number beyond
// the 16-bit range is refused with a message and the dialog stays open. Cancel, or
// closing the dialog by its frame, sets the wagon count to 0, so nothing is added.
// Shown modal: `ui::ShowModal<dlgConGen>()`.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class dlgConGen : public QWidget {
  Q_OBJECT

 public:
  dlgConGen();

  QLabel *lblConGen = nullptr, *lblRandom = nullptr;
  QLineEdit* Text1 = nullptr;  // the number of wagons
  QLineEdit* Text2 = nullptr;  // the randomness
  QPushButton *OKButton = nullptr, *unl = nullptr;

  void OKButton_Click();
  void unl_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool answered_ = false;
};
