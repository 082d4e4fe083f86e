#pragma once
// "Freight Wagon Sounds": which of their two optional edits the wagon-sound commands
// make. Both boxes are ticked each time it opens. OK hands them back in its Result
// (addBogie: an empty BogieAudioControlName gets the command's bogie sound; addEntry: an
// empty child list gets a "Wagon Sound" entry); closing it by its frame answers nothing,
// and the asset window runs the command with the choices of the last OK it kept (both off
// before the first).
// Shown modal: `ui::ShowModalFor<dlgFreightAudio>()`.
#include <QWidget>
#include <memory>

class QCheckBox;
class QPushButton;

class dlgFreightAudio : public QWidget {
  Q_OBJECT

 public:
  dlgFreightAudio();

  struct Result {
    bool accepted = false;
    bool addBogie = false, addEntry = false;  // the two boxes at OK
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  QCheckBox* Check1 = nullptr;  // add the bogie sound where it is blank
  QCheckBox* Check2 = nullptr;  // add a "Wagon Sound" entry where there is none
  QPushButton* OKButton = nullptr;

  void Form_Load();
  void OKButton_Click();

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
