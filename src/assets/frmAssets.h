#pragma once
// "Build List of Assets": the asset editor. The user picks a folder of the simulator's
// asset tree, lists its blueprints in the grid VSFG1 (one row per file: provider,
// product, path, display name, scenario use, category, blueprint class, running
// number) and works on the selected rows with the window's commands.
//
// The window exists at most once; closing it destroys its controls and its state, but its
// window variables are handed on (AssetsCarriedOver): the next opening finds them as they
// were. The scan
// commands hold back the user's input while they run, except for the Stop button,
// which ends the walk and keeps the rows found.
#include <QMainWindow>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "assets/AssetsShared.h"
#include "platform/Pictures.h"
#include "platform/widgets/ZoomPicture.h"

class FlexGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
namespace ui {
class DirListBox;
class DriveListBox;
}  // namespace ui

class frmAssets : public QMainWindow {
  Q_OBJECT

 public:
  frmAssets();
  ~frmAssets() override;

  // ---- controls ----------------------------------------------------------------------
  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  QLineEdit* Text2 = nullptr;  // the folder the scans walk
  QLabel* Label7 = nullptr;
  QComboBox* Text1 = nullptr;  // file pattern
  QLabel* Label6 = nullptr;
  QLineEdit* Text5 = nullptr;  // category
  QCheckBox* Check1 = nullptr;  // Rolling stock only
  QCheckBox* Check3 = nullptr;  // Exclude PreLoad
  QCheckBox* Check4 = nullptr;  // Default folders
  QGroupBox* Frame1 = nullptr;
  std::array<QCheckBox*, 8> Check2{};  // hide column i
  QLabel* Label1 = nullptr;
  QLineEdit* Text3 = nullptr;  // Min LOD
  QLabel* Label2 = nullptr;
  QLineEdit* Text4 = nullptr;  // Max LOD
  std::array<QLabel*, 2> Label8{};
  QLabel* Label5 = nullptr;   // total items
  QLabel* Label11 = nullptr;  // selected items
  QLabel* Label9 = nullptr;
  QLineEdit* Text6 = nullptr;  // find entry
  QLabel* Label10 = nullptr;
  QComboBox* Combo1 = nullptr;  // find column
  FlexGrid* VSFG1 = nullptr;
  QLineEdit* txtScroll = nullptr;
  ui::ZoomPicture* Picture1 = nullptr;  // the item preview
  QListWidget* List1 = nullptr;
  QListWidget* List2 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label3 = nullptr;
  QProgressBar* el = nullptr;
  QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
              *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr,
              *Command9 = nullptr, *Command10 = nullptr, *Command11 = nullptr, *Command12 = nullptr,
              *Command13 = nullptr, *Command14 = nullptr, *Command15 = nullptr, *Command16 = nullptr,
              *Command17 = nullptr, *Command18 = nullptr, *Command19 = nullptr, *Command20 = nullptr,
              *Command21 = nullptr, *Command22 = nullptr;
  QPushButton* cmdStop = nullptr;  // ends a running scan

  // A button or menu entry by its control name; nullptr when there is none.
  QPushButton* Button(const std::string& name) const;
  QAction* Entry(const std::string& name) const;
  QMenu* MenuNamed(const std::string& name) const;

  // ---- handlers ----------------------------------------------------------------------
  void Form_Load();
  void Drive1_Change();
  void Dir1_Change();
  // A single click on the folder list entry for `clickedPath` (internal form).
  void Dir1_Click(const std::string& clickedPath);
  void Check1_Click();
  void Check2_Click(int index);
  void Combo1_Change();
  void Combo1_Click();
  void Combo1_LostFocus();
  void Text1_Change();
  void Text3_Change();
  void Text4_Change();
  void Text6_Change();
  void txtScroll_LostFocus();
  void Command4_Click();
  void mnuExit_Click();
  // Add to List: the folder scan walks ahead of its handlers (cScanPath::SetWalksAhead,
  // they only read); with the built-in codec the blueprints found are read and decoded
  // ahead on the pool (work::InOrder) while the walk goes on, and each row is made on the
  // window's thread in walk order. Stop ends the walk and keeps the rows found.
  void Command1_Click();
  void Command10_Click();  // Find Zero Length Files
  void Command22_Click();  // List QD consists
  void cmdStop_Click();

  // List commands (frmAssetsList.cpp).
  void Command3_Click();   // Save List
  void Command11_Click();  // Load List
  void Command2_Click();   // Print List
  void Command13_Click();  // Save Stock Index
  void Command14_Click();  // Find (F3 on the button repeats it)
  void Command8_Click();   // Show All
  void Command15_Click();  // Select All
  void Command16_Click();  // Unselect All
  void Command17_Click();  // Rename Selected Asset: the "Change Name" entry's command
  void Command18_Click();  // Restore
  void Command5_Click();   // Clear List
  // Delete Selected: the selected rows' keys are read first, then their files deleted
  // one after another off the window's thread (walkjob::Run), each key's plain-name test
  // and link test (paths::ResolvesInside) made there; rows naming nothing inside Assets
  // are named once at the end, never deleted.
  void Command6_Click();   // Delete Selected
  void mnuDel_Click();     // Delete Selected (Edit Assets menu)

  // File reports of the Check Assets menu (frmAssetsReports.cpp).
  void mnuShowFiles_Click();  // Show Files Used by Locos
  void mnuWag_Click();        // Show Files Used by Wagons
  void mnuCheckLoco_Click();  // Check Loco for missing files
  void mnuLoft_Click();       // Show files used by Lofts
  // The loft lines of one grid row into the shared report (the missing-assets path shows them).
  void GetLoftBits(long row);
  // Files used by an asset, the missing-assets list and package, and "Where is it
  // used?" (frmAssetsFiles.cpp).
  void mnuSFA_Click();     // Show files used by Asset
  void GetAssetBits();     // the missing-files list of the selected rows
  void Command19_Click();  // Process Missing Assets File
  // Package Missing Assets: Reports\MissingFiles.txt is read and NewPackage\Assets made
  // on the window's thread, then the listed files are copied off it (work::Run); Stop (or
  // a close of the window) is the guard's Abort, seen between lines.
  void Command21_Click();
  void mnuWhere_Click();   // Where is it used?
  // The Edit Rolling Stock, field, geometry, lamp, clone and sound commands each run the
  // rolling-stock edit frame (assets/RollingStockEdit.h) with a plan of their own: their
  // edits run ahead on the pool (EditPlan::editAhead) where they read only the row and
  // its text. Correct Mass and the geometry edits also put rows in place ahead with Stop
  // shown (placeAhead: Stop lets the rows on their way finish); the field edits keep Stop
  // without it, each row put in place in its turn, so the rows after a Stop are found as
  // they were.
  // Edit Rolling Stock commands (frmAssetsStock.cpp).
  void mnuMass_Click();       // Correct Mass/Capacity of Selected
  void mnuDead_Click();       // Make Selected Stock Dead
  void mnuCProv_Click();      // Correct Provider
  void mnuSlip_Click();       // Add WheelSlip to Steam Loco
  void mnuWagScript_Click();  // Add Wagon Script
  // Edit Rolling Stock commands for carriages and locomotives (frmAssetsStock2.cpp).
  void mnuAdd_Click();         // Add Passengers to Carriages
  void mnuCond_Click();        // Add Conductor to US Diesel
  void mnuUSAir_Click();       // Change US Diesel airbrake settings
  // Add Loco Script (Diesel): the engine simulation is read in memory and the new script
  // written in the work folder under a name of the row's own (<turn>_EngScript1.lua),
  // gone once the row's turn is over; the scripts are replaced after the blueprint
  // (EditReports::Rewrites).
  void mnuLocoScript_Click();
  void mnuPhysics_Click();     // Edit rolling stock physics (Diesel & Electric)
  void mnuPhysSteam_Click();   // Edit rolling stock physics (Steam)
  // Add LocoInformation: the rows' keys and names are read first, up to a refused key;
  // then a walk (walkjob::Run, a job even for one row) tests each row's name, thumbnail
  // and folder, runs the picture program with no event runs and puts its PNG in place,
  // one row at a time (two rows may share a thumbnail or a LocoInformation folder). A row
  // without a thumbnail ends the walk there; Stop ends it after the row under way.
  void Command20_Click();
  // Field edits of the selected blueprints (frmAssetsFieldEdits.cpp).
  void mnuCategory_Click();    // Change Category
  void mnuChangeName_Click();  // Change Name
  void mnuCNLK_Click();        // Change Loco Name/Localized/Key
  void mnuEnglish_Click();     // Make English Only (the entry stays hidden)
  void mnuInScene_Click();     // Use in Scenarios
  void mnuMakeSource_Click();  // Make Equivalent Source Folder (the entry stays hidden)
  // Clones under new names (frmAssetsClone.cpp).
  void mnuCloneDefault_Click();  // Clone Selected rolling-stock
  void mnuClone_Click();         // Clone selected Asset (the entry stays hidden)
  void mnuRB_Click();            // Clone for Reskin Blueprint (frmAssetsReskinBlueprint.cpp)
  // Make Better Snow (frmAssetsSnow.cpp): the frame gathers the rows and their copy
  // lines; snow.bat then runs them through the batch runner in a job, one texture each,
  // the progress bar counting them. Stop ends the run after the texture being copied and
  // the rest are named as not reached.
  void mnuSnow_Click();
  // Geometry edits of the selected blueprints' shapes (frmAssetsGeometry.cpp). With the
  // built-in codec each row's shape is read, edited, converted back and staged ahead on
  // the pool and put in place there (EditReports::InOrder): a shape several rows name in
  // the rows' order, the others at once, each shape's staging and replace under a lock of
  // its own. A shape another row replaced since it was read, or one with no free backup
  // name, is left to its row's turn; the report lines come in the rows' order.
  void mnuLod_Click();   // Change LODs
  void mnuZero_Click();  // Zero EmissiveAsVec
  // Clone Scenery for ReSkinning (frmAssetsReskin.cpp). It and the clones above ask in
  // every row's turn before their files are written (EditPlan::inTurn): the sources are
  // read ahead on the pool while the user answers an earlier row's dialog; in the row's
  // turn the naming dialog shows, then the copy, edits, conversion and placing run as a
  // job (assets/RowJob.h), so each row is finished before the next row's dialog shows.
  void mnuCloneReskin_Click();
  // The smallest and largest of `values` with their positions (LBound-based).
  void FindMinMax(const VbArray<double>& values, double& smallest, double& largest, int32_t& smallestPosition,
                  int32_t& largestPosition) const;
  // Head and tail lamps (frmAssetsLamps.cpp): each row's copy written beside it as
  // <stem><suffix>.bin. The light (and train type) is chosen in the first row's turn
  // (EditPlan::aheadAfterFirstAnswer): no row goes to the pool before that answer.
  void mnuHead_Click();  // Add head-lights
  void mnuTail_Click();  // Add tail-lights
  // Update Sounds commands (frmAssetsSounds.cpp), each a row of assets::SoundCommands().
  void mnuMK1_Click();        // Add MK1 & Mk2a/b/c Coach Sounds
  void mnuMK2_Click();        // Add Mk2d/e/f (air cond) Coach Sounds
  void mnuMK3_Click();        // Add Mk3 Coach Sounds
  void mnuApp_Click();        // Add Appropriate Coach Sounds
  void mnuNewWag_Click();     // New Wagon Sounds
  void mnuOldH_Click();       // Old heavy wagons
  void mnuOHR_Click();        // Old Heavy Rattly
  void mnuCntrFlats_Click();  // Container Flats
  void mnu4WW_Click();        // 4 Wheel Wagons
  void mnuBacn_Click();       // Change BogieAudioControlName
  void mnuSnd37_Click();      // Class 37 Sounds
  void mnuCL47_Click();       // Class 47 Sounds
  void mnuHST_Click();        // Class 43/HST Sounds
  void mnuAdd37_Click();      // Add Class 37 Occlusions
  void mnuAdd47_Click();      // Add Class 47 Occlusions
  // Runs the sound command of the menu entry `entry`.
  void RunSoundCommand(const std::string& entry);
  // Child entries of one blueprint (frmAssetsChildren.cpp).
  void Command9_Click();   // Display Child Entries.
  void Command12_Click();  // Remove Selected Child Entries.
  void Command7_Click();   // Correct Selected Smoke Stack

  // The selected-row walk every command on the selected rows uses: copies the marked
  // rows into intSelRows, then hands `step` the key Provider\Product\Path of each row
  // that is still marked and has a Product (cells trimmed of spaces). A run-time failure
  // in `step` is reported under `procedure` and the walk goes on with the next row.
  // `beforeRow`, when given, runs for every entry of the list before its row is looked
  // at (dropped rows too); when it answers false the walk ends there.
  void WalkSelectedRows(const std::string& procedure, const std::function<void(const std::string& key)>& step,
                        const std::function<bool()>& beforeRow = {});
  // The search pattern Find and Show All build from the find box's text.
  static std::string SearchPattern(const std::string& findText);
  // Grid interaction and previews (frmAssetsPreview.cpp). A press on the grid is
  // handled after the grid has made the clicked cell current.
  void VSFG1_MouseDown(int button, int shift, int x, int y);
  void VSFG1_AfterScroll();
  void VSFG1_AfterUserResize();
  void VSFG1_SelChange();
  void VSFG1_RowCountChanged();
  void PositionScrollBox();
  void Picture1_DblClick();
  void Picture1_ZoomIn();
  void Picture1_ZoomOut();
  void Picture1_ZoomChanged(int newZoom);
  // True while a press on the grid is being handled (a preview is built).
  bool Previewing() const { return pressRunning_; }

  // True while a scan command walks a folder or a report runs.
  bool Scanning() const { return scanning_; }
  // The window's values, which its commands share (its edit frame and tests reach them).
  frmAssetsState& State() { return S; }
  // Runs a long command on the selected rows as the reports run (input held, Stop
  // offered); the command reads StopRequested() between rows.
  void RunStoppable(const std::function<void()>& body) { RunBlocked(body); }
  bool StopRequested() const { return stopRequested_; }
  // Whether the next "Add to List" tells that rows were removed (a delete from the grid
  // sets it before it lists the folder again); that Add to List clears it.
  bool GridItemsRemoved() const { return gridItemsRemoved_; }
  void SetGridItemsRemoved(bool removed) { gridItemsRemoved_ = removed; }
  // The window's shared report: the sound commands that report into it add their lines,
  // show it and empty it; the file, loft and missing-assets reports empty it as they
  // start, and the loft lines of one row (GetLoftBits) are added to it.
  std::string& SharedReport() { return sharedReport_; }
  // The file pattern of the last scan, as typed ("*.*" for Find Zero Length Files).
  const std::string& ScanPattern() const { return scanPattern_; }
  // Called after each row a scan adds (progress displays and tests).
  std::function<void(long row)> RowAdded;
  // Called by Package Missing Assets after each line of its list, on the worker that
  // copies the files, with the line's number and the job's stop flag (tests).
  std::function<void(long line, const std::atomic<bool>& stop)> PackageLineDone;
  // Called by "Delete Selected" after each selected row's file, on the worker that
  // deletes them, with the row's place among the rows and the job's stop flag (tests).
  std::function<void(std::size_t row, const std::atomic<bool>& stop)> DeleteFileDone;
  // Called by "Add LocoInformation" after each row's picture, on the worker that runs
  // the picture program, with the row's place among the rows and the job's stop flag (tests).
  std::function<void(std::size_t row, const std::atomic<bool>& stop)> PictureDone;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ScanScope;
  void BuildControls();
  void BuildMenus();
  void ApplyLanguage();
  // The folder in the path box, in internal form.
  std::string ChosenFolder() const;
  void ShowFolderInPathBox();
  // A new scanner with the attribute filter of the scans and the given pattern.
  static std::unique_ptr<cScanPath> NewScanner(const std::string& pattern);
  void ScanBlueprints(std::unique_ptr<cScanPath>& scanner);
  void Walk(cScanPath& scanner);
  void UpdateTotal();
  void ConnectListCommands();
  void ConnectStockCommands();
  void ConnectStockCommands2();
  // The physics commands: the first selected row's blueprint handed to frmPhysics.
  void HandOverPhysics(bool steam, const std::string& procedure);
  void ConnectLampCommands();
  void ConnectFieldEdits();
  void ConnectCloneCommands();
  void ConnectReskinBlueprintAndSnow();
  void ConnectGeometryEdits();
  void ConnectReskinCommands();
  void ConnectChildCommands();
  void ConnectSoundCommands();
  // One search of Find and Show All: marks and shows the found row; the row or -1.
  // A failing search is reported, counts as row 0 and sets *failed.
  long FindNext(const std::string& procedure, bool* failed);
  void DeleteSelected(bool fromMenu);
  void ConnectPreviewEvents();
  void PreviewCurrentRow();
  void PreviewGeometryTexture(const std::string& itemKey);
  bool DisplayPicture(const std::string& file, pictures::ImageInfo* info = nullptr);
  void ConnectReportCommands();
  // Runs a report with the window's input held back and Stop offered (a busy guard);
  // Stop sets stopRequested_, which the report reads between rows. At each step the
  // report calls ui::LetEventsRunWhileBusy(): the window repaints and takes Stop at the
  // guard's bounded rate.
  void RunBlocked(const std::function<void()>& body);
  void RunStockReport(int member, const char* procedure);
  void SetReportPanel();
  void ConnectFileCommands();
  // The walk of "Show files used by Asset" (or, with `missingList`, of the missing-files
  // list) over the selected rows; Stop ends it between rows.
  void AssetFilesWalk(bool missingList, std::string& report);
  void ShowAssetBits(const std::string& report);

  frmAssetsState S;
  std::map<std::string, QPushButton*> buttons_;
  std::map<std::string, QAction*> entries_;
  std::map<std::string, QMenu*> menus_;
  bool scanning_ = false;
  bool stopRequested_ = false;
  bool closedWhileRunning_ = false;  // the Stop came from closing the window
  bool pressRunning_ = false;
  long shownRowCount_ = 1;
  bool reporting_ = false;
  // Add to List runs as the last step of another command (a delete from the menu, Where
  // Is It Used): its closing message is that command's, as ever.
  bool relisting_ = false;
  bool gridItemsRemoved_ = false;  // see GridItemsRemoved()
  std::string sharedReport_;       // see SharedReport()
  std::string scanPattern_;        // see ScanPattern()
};
