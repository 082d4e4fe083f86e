#pragma once
// "Bogie Audio Control Name": the bogie sound control that "Change BogieAudioControlName"
// writes into every selected blueprint, one of four below the simulator's bogie sound
// folder. It opens with "BG_Steam" chosen, whatever was chosen before. OK answers
// `accepted` with the choice in `name`; closing the dialog by its frame answers no.
// Shown modal: `ui::ShowModalFor<dlgBogie>()`.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class dlgBogie : public QWidget {
  Q_OBJECT

 public:
  dlgBogie();

  struct Result {
    bool accepted = false;
    std::string name;  // the chosen control's name
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  QLabel* Label1 = nullptr;
  QGroupBox* Frame1 = nullptr;
  std::array<QRadioButton*, 4> Option1{};  // BG_Steam, BG_Modern, RA_BG_Mk1, RA_BG_Mk3
  QPushButton* OKButton = nullptr;

  void OKButton_Click();

  // The name option `index` stands for.
  static std::string Name(int index);

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
