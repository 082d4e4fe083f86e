#pragma once
// "Build List of Assets in .AP files": the archive asset browser. The user picks a
// folder, finds the .ap archives below it (archive grid VSFG3), clicks one to list its
// entries under the filter and "Rolling stock only" (entry grid VSFG2), and right-clicks
// entries to extract them and classify them into the asset grid VSFG1, in the asset
// editor's eight columns. "Open in Editor" shows the selected entries' last one in the
// main window (XML in the report window); a left click on a Name cell previews the
// asset's picture; the asset grid is saved as a file and the archive list as
// Data\AP-Index.csv.
//
// The window keeps its work files in a folder of its own inside TempFiles
// (TempFiles\AssetsAP): the entries a right press extracts go to a fresh "Extracted"
// folder each time, those "Open in Editor" extracts to "Opened", the preview's
// conversions to "Preview". Emptying them never touches other windows' work files.
// Long work (the search, an extraction, the classification, a preview) runs under a
// busy guard; a press that arrives meanwhile is ignored.
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archives/ZipArchive.h"
#include "platform/BusyScope.h"
#include "platform/RuntimeError.h"

class FlexGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace ui {
class DirListBox;
class DriveListBox;
class FileListBox;
class ZoomPicture;
}  // namespace ui

class frmAssetsAP : public QMainWindow {
  Q_OBJECT

 public:
  frmAssetsAP();
  ~frmAssetsAP() override;

  // ---- controls ----------------------------------------------------------------------------
  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;
  QLineEdit* Text2 = nullptr;      // the folder (or archive) the commands work on
  QComboBox* Text1 = nullptr;      // the file filter
  QLineEdit* Text5 = nullptr;      // the category filter
  QCheckBox* Check1 = nullptr;     // "Rolling stock only"
  QLabel* Label1 = nullptr;        // the instructions
  QLabel* Label5 = nullptr;        // a count
  QLabel* Label6 = nullptr;        // "Category"
  QLabel* Label7 = nullptr;        // "Filter"
  FlexGrid* VSFG3 = nullptr;       // the archives found
  FlexGrid* VSFG2 = nullptr;       // the entries of the archive listed
  FlexGrid* VSFG1 = nullptr;       // the classified files
  QPushButton* Command1 = nullptr;   // "Open in Editor"
  QPushButton* Command2 = nullptr;   // "Clear Grid"
  QPushButton* Command3 = nullptr;   // "Save Grid"
  QPushButton* Command4 = nullptr;   // "&Exit"
  QPushButton* Command5 = nullptr;   // "Find .ap files"
  QPushButton* Command6 = nullptr;   // "Clear .ap list"
  QPushButton* Command7 = nullptr;   // "Clear All"
  QPushButton* Command8 = nullptr;   // "Clear Results"
  QPushButton* Command9 = nullptr;   // "Save .ap index"
  QPushButton* Command13 = nullptr;  // "Select All Results"
  QPushButton* cmdStop = nullptr;    // stops a search (enabled while one runs)
  ui::ZoomPicture* Picture1 = nullptr;
  QListWidget* List1 = nullptr;
  QListWidget* List2 = nullptr;
  QProgressBar* el = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuClone = nullptr;
  QAction* mnuCloneDefault = nullptr;
  QAction* mnuCProv = nullptr;

  // ---- members -------------------------------------------------------------------------------
  int16_t ArchiveCounter = 0;
  std::string SavedFilter;
  std::string ArchiveProvider, ArchiveProduct;
  int32_t MatchCounter = 0;
  std::vector<int32_t> RowList;
  std::vector<std::string> SelectedNames;
  int32_t SelectedCount = 0;
  std::string ExtractFolder;
  bool BlueprintMode = true;
  // The archive object; none until the first archive is opened.
  archives::ZipArchive* Zip() const { return zip_.get(); }

  // The window's work folders (internal paths): its own folder below TempFiles
  // (workfolder::), emptied as it opens and as an archive is chosen, and three inside it.
  static constexpr const char* kWorkFolder = "AssetsAP";
  static std::string WorkFolder();
  // Empties the window's own work folder (only that one) and makes it again.
  static void RenewWorkFolder();
  static std::string ExtractedFolder();
  static std::string OpenedFolder();
  static std::string PreviewFolder();

  // ---- handlers --------------------------------------------------------------------------------
  void Form_Load();
  void Drive1_Change();
  void Dir1_Change();
  void Dir1_Click(const std::string& clickedPath);
  void File1_Click();
  void Text1_Change();
  void Command5_Click();  // Find .ap files
  void SQ_FileMatch(const std::string& fileName, const std::string& folder);
  void cmdStop_Click();
  void Command6_Click();  // Clear .ap list
  void Command8_Click();  // Clear Results
  void Command2_Click();  // Clear Grid
  void Command7_Click();  // Clear All
  void Command13_Click();  // Select All Results
  void Command3_Click();  // Save Grid
  void Command9_Click();  // Save .ap index
  void Command4_Click();  // Exit
  void mnuExit_Click();

  // The archive grid and the entry grid (frmAssetsAPEntries.cpp).
  void VSFG3_Click();
  void FillEntryList();
  void VSFG2_MouseDown(int button);
  void GetStock();
  // The rows of the files found below the extraction folder, in the order given; their
  // blueprints converted and the rows made in a job on a worker under the open busy
  // guard, the grid filled and the failures told on the window's thread.
  void AddStockRows(const std::vector<std::string>& found);
  // The XML value readers of the window, for its commands and the clone menus.
  void GetDetail(const std::string& xml, int32_t& position, const std::string& tag, std::string& value);
  void PutDetail(std::string& xml, int32_t& position, const std::string& tag, const std::string& value);
  // PutDetail with its failures handed to `failed` (off the window's thread: names no
  // procedure and reports nothing itself).
  static void PutDetailWith(std::string& xml, int32_t& position, const std::string& tag, const std::string& value,
                            const std::function<void(const RuntimeError&)>& failed);

  // "Open in Editor" (frmAssetsAPOpen.cpp); returns the extension of the entry it opened
  // (its whole path when it has none), empty when it opened none.
  std::string Command1_Click();
  void OpenInEditor(const std::string& path);

  // The asset grid's press and the preview (frmAssetsAPPreview.cpp).
  void VSFG1_MouseDown(int button);
  void Picture1_DblClick();
  void Picture1_ZoomIn();
  void Picture1_ZoomOut();
  void Picture1_ZoomChanged(int newZoom);
  void VSFG1_RowCountChanged();

  // The Edit Rolling Stock commands on the asset grid's selected rows
  // (frmAssetsAPClone.cpp): "Clone selected Asset", "Clone Selected rolling-stock" and
  // "Correct Provider". They work on the blueprints installed below the simulator's
  // Assets folder at each row's Provider, Product and Path. Each is a RowCommand run by
  // one row walk (WalkSelectedRows); the clones share the asset editor's rules
  // (assets/AssetClone.h). The walk is a job: the selected rows are read first, the job
  // converts, edits, copies and puts each blueprint in place (with its backup, a file
  // with no free backup name asked about), and the naming dialog, the new folder and any
  // question run on the window's thread through the job's Ask; failures a row meets are
  // reported by the window after the row. Stop (or a close of the window) ends the walk
  // before its next row, a clone under way being finished.
  void mnuClone_Click();
  void mnuCloneDefault_Click();
  void mnuCProv_Click();
  // The work folder of those commands (TempFiles\AssetsAPEdits, beside the window's own
  // folder): the work XML, the converted clones and do_clone.bat.
  static std::string EditsFolder();
  // True while a command runs (a press, an extraction or a search): its busy guard is
  // open, and presses arriving meanwhile are ignored.
  static bool Working() { return ui::BusyScope::Active(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // A command's busy guard: it holds the user's input (presses arriving meanwhile are
  // ignored, see Working()) and leaves the window's own cursor unset when it ends.
  class WorkScope {
   public:
    explicit WorkScope(frmAssetsAP& w, ui::BusyScope::Options options = {}) : w_(w), busy_(std::move(options)) {}
    ~WorkScope() { w_.unsetCursor(); }
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;
    ui::BusyScope& Busy() { return busy_; }

   private:
    frmAssetsAP& w_;
    ui::BusyScope busy_;
  };
  void BuildControls();
  void BuildMenus();
  void ConnectPreviewEvents();
  std::string ChosenFolder() const;
  void ShowFolderInPathBox();
  // Opens `path` in the window's archive object (closing the one open); false with a
  // message naming the archive and the reason when it cannot be read.
  bool OpenArchive(const std::string& path);
  void ClearGrid(FlexGrid* grid, long rows);
  std::vector<long> SelectedEntryRows();
  // Extracts the entries into `folder` (with their archive folders or by bare names) on
  // a worker under the open busy guard, replacing the window's own earlier files there.
  // The archive layer refuses names that would land outside `folder`.
  archive::ExtractResult Extract(const std::vector<long>& indexes, const std::string& folder, bool keepPaths);
  // Names the entries an extraction refused or could not write.
  void TellNotExtracted(const archive::ExtractResult& result);
  // Clears the read-only mark of `target` (a file, or "<folder>\*.*" with everything below).
  void MakeWritable(const std::string& target);
  void PreviewCurrentRow();
  // One Edit Rolling Stock command as data, and the row walk that runs it
  // (frmAssetsAPClone.cpp).
  struct RowCommand;
  void WalkSelectedRows(const RowCommand& command);

  std::unique_ptr<archives::ZipArchive> zip_;
  long shownRowCount_ = -1;
  std::string strasset_, stritem_;
};
