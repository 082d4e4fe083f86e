#pragma once
// "Save Rolling-Stock Item": the file name (Text1) and internal name (Text2) under which
// a changed rolling-stock blueprint is saved as a new item, with what the item now is
// (Option1, index 0 chosen on opening). The caller proposes both names in
// NewInternalName (file name, without folder and extension) and AssetItemName; each
// choice shows the proposals followed by its suffix ("Spare" keeps the boxes as they
// are). OK hands the boxes back in the same two values and answers `accepted` in its
// result; Cancel, and closing the dialog by its frame, leave the proposals and answer no.
// Shown modal: `ui::ShowModalFor<dlgCoachName>().accepted`.
//
// The file name must be one plain file name (paths::IsPlainName): a name with "\", "/",
// ":", a character a file name cannot hold, a trailing dot or blank, a device name, or
// none at all is refused with a message and the dialog stays open, so the item can only
// be written into the listed blueprint's folder.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgCoachName : public QWidget {
  Q_OBJECT

 public:
  dlgCoachName();

  // What the dialog hands back: true once OK has taken the names.
  struct Result {
    bool accepted = false;
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;  // file name
  QLabel* Label2 = nullptr;
  QLineEdit* Text2 = nullptr;  // internal name
  QGroupBox* Frame1 = nullptr;
  std::array<QRadioButton*, 8> Option1{};
  QPushButton* OKButton = nullptr;
  QPushButton* Command1 = nullptr;  // Cancel

  void Form_Load();
  void Option1_Click(int index);
  void OKButton_Click();
  void Command1_Click();

  // The suffix of option `index` ("_MT" … "_DEAD"; none for "Spare" and others).
  static std::string Suffix(int index);

 private:
  void ApplySuffix();
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
