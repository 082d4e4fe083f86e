#pragma once
// "Set Weather": picks the weather blueprint of the scenario open in the scenario
// editor. The editor hands the folder to start in (and the file pattern); the drive
// box, the folder list (one click opens an entry) and the file list then browse freely.
// OK splits the chosen file's place under the simulator's Assets folder into provider,
// product and blueprint path ("bin" at its end made "xml") and hands them back; a
// choice that is no file, or no file under a provider and product there, is refused
// with a message and the dialog stays open. Cancel, or closing the dialog, answers
// nothing. Shown modal: `ui::ShowModalFor<dlgWeather>(dlgWeather::Request{…})`.
#include <QWidget>
#include <memory>
#include <string>

class QPushButton;

namespace ui {
class DirListBox;
class DriveListBox;
class FileListBox;
}  // namespace ui

class dlgWeather : public QWidget {
  Q_OBJECT

 public:
  struct Request {
    std::string folder;             // the folder the lists open at
    std::string pattern = "*.*";    // the file list's pattern until another folder is opened
  };
  struct Result {
    bool accepted = false;
    std::string provider, product, blueprintId;
  };

  explicit dlgWeather(const Request& request);
  std::shared_ptr<const Result> HandBack() const { return result_; }
  const Request& Handed() const { return request_; }

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void Drive1_Change();
  // A click on the folder list's entry for `folder`: another folder than the open one
  // is opened and its files listed.
  void Dir1_Click(const std::string& folder);
  void OKButton_Click();
  void CancelButton_Click();

 private:
  Request request_;
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
