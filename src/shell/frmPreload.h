#pragma once
// "Select your PreLoad folder": the folder into which the Quick Drive builder writes its
// blueprints. OK takes the folder in Text1; Cancel clears the setting.
#include <QWidget>

class QLineEdit;
class QPushButton;
namespace ui {
class DirListBox;
class DriveListBox;
}

class frmPreload : public QWidget {
  Q_OBJECT
 public:
  explicit frmPreload(QWidget* parent = nullptr);

  ui::DriveListBox* Drive1;
  ui::DirListBox* Dir1;
  QLineEdit* Text1;  // the folder to be taken
  QPushButton* OKButton;
  QPushButton* CancelButton;

  void Dir1_Change();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  void Form_Load();
};
