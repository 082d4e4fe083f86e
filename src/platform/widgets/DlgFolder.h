#pragma once
// The folder pickers: a drive list, a folder list (one click on a folder opens it), a
// path box that follows them (the user may type into it) and a box for a new folder
// below the chosen one. What differs between the pickers is one row of data
// (`DlgFolder::Kind`, table in DlgFolder.cpp):
// - "Save In Folder" (kSaveIn), Clone Route's picker: starts on the process's current
//   folder with an empty path box; OK makes one new folder level and hands it back,
//   Cancel hands back nothing.
// - "Save Unpacked Files in:-" (kUnpacked): starts on the simulator folder; Confirm
//   makes every missing level of the new folder and hands it back.
// - the same window for "Make files in Selected folder Read/Write" (kReadWrite): no
//   new-folder box; Confirm hands back the path box as it stands, checked by the caller.
// Declining the "already exists" question keeps the window open. A close by the title
// bar hands back nothing. Shown modal:
//   ui::ShowModalFor<DlgFolder>(DlgFolder::Request{.kind = DlgFolder::kReadWrite,
//                                                  .simulatorFolder = SimulatorPath}).folder
#include <QWidget>
#include <memory>
#include <string>

#include "platform/widgets/DirListBox.h"

class QLabel;
class QLineEdit;
class QPushButton;

class DlgFolder : public QWidget {
  Q_OBJECT

 public:
  enum Kind { kSaveIn, kUnpacked, kReadWrite };
  struct Request {
    Kind kind = kSaveIn;
    std::string simulatorFolder;  // where the kinds that start at the simulator folder start
  };
  DlgFolder();  // "Save In Folder"
  explicit DlgFolder(const Request& request);

  // What the picker hands back.
  struct Result {
    std::string folder;  // the confirmed folder (made when missing); empty: no answer
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }
  const Request& Handed() const { return request_; }

  void Drive1_Change();
  void Dir1_Change();
  void OKButton_Click();  // OK, or Confirm (Command1)
  void CancelButton_Click();

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QPushButton* OKButton = nullptr;      // "OK", or "Confirm" where the picker has no Cancel
  QPushButton* CancelButton = nullptr;  // hidden where the picker has none

 private:
  void ShowInPathBox(const std::string& folder);

  const Request request_;
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
