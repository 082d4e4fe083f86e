#pragma once
// "Generate Consist": asks how many wagons a random consist gets and how randomly they
// are picked (0 to 10). OK hands both back in its Result; a number beyond the 16-bit
// range is refused with a message and the dialog stays open. Cancel, or closing the
// dialog by its frame, answers a wagon count of 0, so nothing is added.
// Shown modal: `ui::ShowModalFor<dlgConGen>()`.
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

class dlgConGen : public QWidget {
  Q_OBJECT

 public:
  dlgConGen();

  struct Result {
    int16_t wagons = 0;      // the number of wagons; 0: none
    int16_t randomness = 0;  // how they are picked
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  QLabel *lblConGen = nullptr, *lblRandom = nullptr;
  QLineEdit* Text1 = nullptr;  // the number of wagons
  QLineEdit* Text2 = nullptr;  // the randomness
  QPushButton *OKButton = nullptr, *unl = nullptr;

  void OKButton_Click();
  void unl_Click();

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
