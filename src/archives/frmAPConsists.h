#pragma once
// "Build List of Routes & Scenarios  in .AP files": the scenario catalogue. The user
// picks a start folder, searches the tree below it for loose ScenarioProperties.xml
// files or for .ap archives (the file list), and reads the selected entries into the
// catalogue grid, one row per scenario: route, scenario, class, locomotive, weather and
// start time. The grid is saved and loaded as comma or tab text. Its Files menu builds
// the route index Reports\RouteIndex.csv, whose names the catalogue shows.
//
// The searches walk on the folder scanner's worker, the archives are read on a worker;
// both run under a busy guard with the window's Stop let through. Work files go to the
// window's own folder TempFiles\APConsists.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archives/ZipArchive.h"

class FlexGrid;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace ui {
class DirListBox;
class DriveListBox;
class FileListBox;
}  // namespace ui

class frmAPConsists : public QWidget {
  Q_OBJECT

 public:
  frmAPConsists();
  ~frmAPConsists() override;

  // ---- controls ------------------------------------------------------------------------
  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;  // the archives of the folder chosen in Dir1
  QLineEdit* Text2 = nullptr;        // the start folder of the searches
  QComboBox* Text1 = nullptr;        // the pattern box
  QPushButton* Command1 = nullptr;   // Find Scenario Properties
  QPushButton* Command5 = nullptr;   // Find .ap files
  QPushButton* Command10 = nullptr;  // Select all above
  QPushButton* Command6 = nullptr;   // Clear file list
  QPushButton* Command11 = nullptr;  // Get Scenario details from .ap
  QPushButton* Command8 = nullptr;   // Get Scenario details from .xml
  QPushButton* Command2 = nullptr;   // Clear Grid
  QPushButton* Command7 = nullptr;   // Clear All
  QPushButton* Command3 = nullptr;   // Save Grid
  QPushButton* Command9 = nullptr;   // Load Grid
  QPushButton* Command4 = nullptr;   // Exit
  QPushButton* cmdStop = nullptr;    // ends a running search or reading (shown while it runs)
  FlexGrid* VSFG3 = nullptr;         // the file list: number, full path
  FlexGrid* VSFG1 = nullptr;         // the catalogue
  QLabel* Label7 = nullptr;
  QLabel* Label5 = nullptr;          // the count
  QMenuBar* MenuBar = nullptr;
  QAction* mnuRInd = nullptr;
  QAction* mnuExit = nullptr;

  // ---- window state --------------------------------------------------------------------
  bool ArchiveSearchDone = false;
  int32_t ArchiveMatchCount = 0;
  int32_t PropertiesMatchCount = 0;
  // The file pattern the last search walked for ("ScenarioProperties.xml", "*.ap").
  const std::string& SearchedPattern() const { return searchedPattern_; }

  // The window's work folder inside TempFiles (internal path).
  static std::string WorkFolder();
  // The start folder as typed or shown in Text2 (internal path).
  std::string StartFolder() const;

  // ---- handlers ------------------------------------------------------------------------
  void Form_Load();
  void Command1_Click();
  void Command5_Click();
  void SP_FileMatch(const std::string& fileName, const std::string& folder);
  void SQ_FileMatch(const std::string& fileName, const std::string& folder);
  void Command10_Click();
  void Command6_Click();
  void Command7_Click();
  void Command2_Click();
  // Get Scenario details from .ap: each selected archive's scenario property files read
  // on a worker, each from the loose copy beside the archive when there is one (the file
  // the simulator reads), else from the archive; a file that cannot be read still gives
  // its row and is named at the end.
  void Command11_Click();
  void Command8_Click();
  void Command3_Click();
  void Command9_Click();
  void Dir1_Change();
  void Drive1_Change();
  void Text1_Change();
  void Command4_Click();
  void mnuExit_Click();
  // Build Route Index: APBatch9.bat (from its template, the simulator folder in a form a
  // batch line holds) runs as a job through archives::RunBatchJob, extracting each route
  // archive's RouteProperties.xml; the route folders are then read from the folder list
  // and each route's line made in a job in the list's order. Stop stays shown throughout
  // and ends the build before the next entry or route; the index is then not written.
  // Once written, Reports\RouteIndex.csv is read back into the shared route-index lists.
  void mnuRInd_Click();
  void FindXML();
  void FillGridXML2();
  // The catalogue row of one ScenarioProperties.xml read as `text` (`problem`: why it
  // could not be read, named in `problems`).
  void AddPropertiesRow(const std::string& path, const std::string& text, const std::string& problem,
                        std::vector<std::string>& problems);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void SetPattern(const std::string& pattern);
  void ShowCount(long count);
  // Walks the start folder for `pattern`; each match goes to `match`. False when the
  // start folder is not there (the user told); `stopped` tells whether Stop ended it.
  bool RunSearch(const std::string& pattern, void (frmAPConsists::*match)(const std::string&, const std::string&),
                 bool& stopped);
  // A match of a search: a row of its running number and its path, when the path ends in
  // `ending` (upper case).
  void AddMatch(const std::string& path, const std::string& ending, int32_t& counter);
  // The end of a search: the count and what the user is told; a stopped search names how
  // many `what`s (file, archive) it had `found`.
  void EndSearch(const std::string& done, const std::string& what, long found, bool stopped);
  // The paths of the file list's selected rows, empty ones passed over.
  std::vector<std::string> SelectedPaths() const;
  void AddCatalogueRow(const std::string& row);
  // Save Grid and Load Grid: the file chosen (empty: cancelled).
  std::string ChooseGridFile(bool save);

  std::unique_ptr<archives::ZipArchive> zip_;
  std::string searchedPattern_;  // see SearchedPattern()
};
