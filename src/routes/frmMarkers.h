#pragma once
// "Marker Files": converts the marker files a user selects in a folder into marker .csv
// files (mode 1, "Process") or straight into a route's marker list and marker blueprint
// (modes 3 and 4, "Convert Fully"). The user first picks the folder that receives the
// results, then, after "Proceed", the folder of the marker files.
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/FailedFiles.h"
#include "routes/MarkerFiles.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
namespace ui {
class BusyScope;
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
  QProgressBar* Progress = nullptr;  // the files of a run, while it works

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
  // How a run over the selected files ended.
  enum class RunEnd {
    Finished,    // every selected file was taken
    EndedEarly,  // a KML file with several lines ends the run
    Refused,     // a file of the wrong type, No to a question, a failed conversion: said at once
    Stopped,     // Exit or a close of the window
  };
  // What a run tells at its end: files it did not convert (and why), and files it
  // converted with points left out.
  struct RunNotes {
    FailedFiles notConverted, partly;
  };
  // One selected file's turn on the window's thread, given what was read of it.
  using FileStep = std::function<RunEnd(const std::string& source, const markers::FileRows& file)>;
  std::vector<std::string> SelectedFiles() const;
  // Reads each selected file off the window's thread and hands it to `step` in list
  // order; the files not reached go into `notes`, with why.
  RunEnd RunFiles(markers::Run run, RunNotes& notes, const FileStep& step);
  void ShowFolder();
  void SetRunning(bool running);
  void EndRun(const RunNotes& notes, RunEnd end);  // the closing messages of a run
  bool HasDestination() const;  // false (and said) while "Save In:" is empty
  const Request request_;
  bool pickingSource_ = false;
  bool running_ = false;
  bool closeAfterRun_ = false;
  ui::BusyScope* busy_ = nullptr;  // the run's guard while it works
};
