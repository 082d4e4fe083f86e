#pragma once
// "Save In Folder": the folder picker of Clone Route. The user walks to a folder with the
// drive and folder lists (or types it into the path box), may name one new subfolder,
// and confirms with OK: the folder is made when missing and handed back as the result
// (DlgFolderPath). Cancel, or a close by the title bar, hands back an empty folder.
// Shown modal: `ui::ShowModalFor<DlgFolder>().folder`.
#include <QWidget>
#include <memory>
#include <string>

#include "platform/DirListBox.h"

class QLabel;
class QLineEdit;
class QPushButton;

class DlgFolder : public QWidget {
  Q_OBJECT

 public:
  DlgFolder();

  // What the picker hands back.
  struct Result {
    std::string folder;  // the chosen folder, made when missing; empty when cancelled
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  void Drive1_Change();
  void Dir1_Change();
  void OKButton_Click();
  void CancelButton_Click();

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
