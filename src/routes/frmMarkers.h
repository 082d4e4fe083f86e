#pragma once
// "Marker Files": converts the marker files a user selects in a folder into marker .csv
// files (mode 1, "Process") or straight into a route's marker list and marker blueprint
// (modes 3 and 4, "Convert Fully"). The user first picks the folder that receives the
// results, then, after "Proceed", the folder of the marker files.
#include <QWidget>
#include <array>
#include <string>

class FailedFiles;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
namespace ui {
class DirListBox;
class DriveListBox;
class FileListBox;
}  // namespace ui

class frmMarkers : public QWidget {
  Q_OBJECT

 public:
  // What the opener hands over: the mode (1 the .csv conversion, 3 and 4 the direct
  // conversion) and whether the folder list starts in the simulator's Assets in mode 1.
  struct Request {
    int markerMode = 1;
    bool assetsFolderMode = false;
  };
  // Shown modal: ui::ShowModal<frmMarkers>(request).
  explicit frmMarkers(const Request& request);
  frmMarkers();  // mode 1
  const Request& Handed() const { return request_; }

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;
  QLineEdit* Text1 = nullptr;  // the folder of the marker files
  QLineEdit* Text2 = nullptr;  // the file pattern
  QLineEdit* Text3 = nullptr;  // the folder that receives the results
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;  // the line colour
  std::array<QLabel*, 3> Label3{};
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  std::array<QSlider*, 3> HScroll1{};
  QPushButton* Command1 = nullptr;  // Select All
  QPushButton* Command2 = nullptr;  // Exit
  QPushButton* Command3 = nullptr;  // Process
  QPushButton* Command4 = nullptr;  // Proceed
  QPushButton* Command6 = nullptr;  // Convert Fully

  bool PickingSource() const { return pickingSource_; }

  void Form_Load();
  void Drive1_Change();
  void Dir1_Click(const std::string& path);
  void Text2_Change();
  void Command4_Click();
  void Command1_Click();
  void Command3_Click();
  void Command6_Click();
  void HScroll1_Change();
  void Command2_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowFolder();
  void SetRunning(bool running);
  void EndRun(const FailedFiles& notes);  // the closing messages of a run that went through
  const Request request_;
  bool pickingSource_ = false;
  bool running_ = false;
};
