#pragma once
// "Report": the one list window of the suite. Route checks, stock and scenario listings
// and the archive finders show their rows in its grid; the user removes duplicates,
// sorts, finds, saves and prints them, and a saved list opens again from the Reports
// menu. What the window offers, builds and hands back hangs on its mode, read when it
// loads, becomes active, gets the focus and unloads.
//
// The mode is the window's own: each opening hands it over in its Request, with the
// other inputs the load step needs (a saved report to open, the scenario text of modes 6
// and 7, the stock list of mode 10, whether a used list saves as a batch file), and
// starts from that request alone: Open(request) unloads a window still open first, and
// Exit unloads the window in every mode. An opener that fills the loaded grid may set
// another mode before it shows the window (InMode(mode), ShowModal()); Instance() loads
// a window with an empty request (mode 0). The lists the window hands back as it unloads
// (modes 8 and 12) are its Result, read through the share HandBack() gives. A few of its
// fields carry through unloading for the whole run (frmListRSCarried, Carried()).
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/VbArray.h"
#include "resultgrid/ResultGridShared.h"

namespace resultgrid {
class ArchiveMeasures;
}

namespace ui {
class DirListBox;
}
class QAction;
class FlexGrid;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;

// The window's fields that keep their values through unloading, for the rest of the
// run, as the program has always had them: the row the next find starts at (it carries
// over from one list to the next), the archive date GetTime read last (the archive list
// starts from it) and whether duplicates were removed (once set it stays set, and the
// scenery commands refuse to run before). They are the class's, not the window
// object's; the one reset puts them back.
struct frmListRSCarried {
  int32_t findStartRow = 0;
  std::string fileDate;
  bool duplicatesRemoved = false;

  bool operator==(const frmListRSCarried&) const = default;
};
inline void ChangeValue(frmListRSCarried& c) { c.findStartRow += 7; }

// The progress panel: a whole-number percentage and a caption.
class ListProgressPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ListProgressPanel(QWidget* parent = nullptr);
  int Percent() const { return percent_; }
  void SetPercent(int percent);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The panel's Cancel: a running command stops after its current row or tile.
  QPushButton* CancelButton = nullptr;
  bool CancelRequested() const { return cancelRequested_; }
  void ResetCancel() { cancelRequested_ = false; }

 private:
  bool cancelRequested_ = false;
  int percent_ = 0;
  std::string caption_;
  QProgressBar* bar_ = nullptr;
  QLabel* label_ = nullptr;
};

class frmListRS : public QWidget {
  Q_OBJECT

 public:
  // What an opener hands over when its access creates the window.
  struct Request {
    int16_t mode = 0;              // what the window offers, builds and hands back
    bool saveAsBatch = false;      // mode 12: Save writes the rows as a batch of "DEL " lines
    bool openCsvReport = false;    // "Open .csv Reports": the load opens a saved .csv list (OpenCsvReport)
    bool openExcelReport = false;  // "Open Excel Reports": the same for an .xls list (OpenExcelReport)
    // Modes 6 and 7: the converter's XML of the scenario whose stock the load lists
    // (ScenarioStockText); mode 6: the route or scenario named in the heading and the
    // caption (ReportRouteName).
    std::string scenarioStockText{};
    std::string reportRouteName{};
    std::vector<std::string> stockList{};  // mode 10: the rows the load lists (StockList)
    // Mode 11: the found archives' measures, begun as the finder's walk kept each one;
    // the load takes them when they are of the archives it lists (else it measures).
    std::shared_ptr<resultgrid::ArchiveMeasures> archiveMeasures{};
  };
  // What the window hands back as it unloads in modes 8 and 12 (GeometryFiles,
  // UsedItems): the text of its first column, heading row included, 0 .. lastRow.
  struct Result {
    bool handedBack = false;  // set as the window hands the list back (ListGridReturned)
    VbArray<std::string> rows;
    int32_t lastRow = -1;
    bool tilesEdited = false;  // a command of the window edited the route's tiles
  };

  // The single instance; the first call creates (loads) it.
  static frmListRS* Instance();
  // The single instance; the call that creates it hands `request` to its load. A request
  // handed over moved (a scenario of tens of megabytes) reaches the load without a copy
  // of its text on the window's thread, which ui::LoadWindow would make.
  static frmListRS* Load(Request request);
  // A window made for `request` alone: one still open is unloaded first (its rows, mode
  // and save choice are never those of the new one).
  static frmListRS* Open(Request request);
  // The open window with `mode` for the showing to come, or one loaded in that mode.
  static frmListRS* InMode(int16_t mode);
  static bool IsLoaded();
  // Shows the window modeless (to the front) or modal, as a menu row asks.
  static void Show(frmListRS* window, bool modal);
  // Shows the window modal (loaded when needed); returns when it is hidden or unloaded.
  static void ShowModal();

  // ---- fields kept for the whole run ------------------------------------------------------
  static frmListRSCarried& Carried() { return carried_; }

  // ---- text routines (case-sensitive; never touch the mouse pointer) ----------------------
  // Value of the first element `tag` at or after `pos` (1-based); pos moves to its closing
  // text, or becomes 0 (value unchanged) when there is none. A pos below 1 or a missing
  // ">" or closing text raises error 5.
  static void GetDetail(const std::string& txt, int32_t& pos, const std::string& tag, std::string& value);
  // The same cut naming no procedure, so that a worker may run it.
  static void CutDetail(const std::string& txt, int32_t& pos, const std::string& tag, std::string& value);
  // Replaces that value by `newValue` without its outer blanks; pos := the closing text's
  // position in the old text. Any failure leaves txt unchanged and pos 0, silently.
  static void PutDetail(std::string& txt, int32_t& pos, const std::string& tag, const std::string& newValue);
  // Provider and product of the blueprint reference that holds `pos` (error 5 when a
  // part is missing; results not yet reached keep their values).
  static void GetProvider(int32_t& pos, std::string& provider, std::string& product, const std::string& txt);
  // Carried().fileDate := the file's date as YYYYmmdd (error 53 when it is missing).
  static void GetTime(const std::string& path);
  // Total bytes below `folder`; size unchanged when the folder cannot be read.
  static void ShowFolderSize(const std::string& folder, double& size);
  // The batch line for one grid row of a deletion list, or "" when the row is not one
  // "DEL " command naming one file below the simulator folder.
  static std::string BatchDeleteLine(const std::string& row);

  // ---- the window's own steps and handlers -------------------------------------------------
  // The load lists what the mode asks: mode 6's scenario stock made into rows off the
  // window's thread (ScenarioStockRows under work::Run, the text moved in, not copied),
  // the archive lists' sizes and dates measured off it; the rows are then added with
  // events let run at a bounded rate.
  void Form_Load();
  void Form_Activate();
  void Form_GotFocus();
  void Form_Unload();
  // Remove duplicates: sorted, then of a run of equal first columns (letter case aside)
  // the topmost row kept with its first two cells. A long list is folded off the window's
  // thread in a few ranges at once (work::InPieces, a short one in place) and the grid
  // refilled in one step.
  void Command1_Click();
  void Command2_Click();  // exit
  void Command4_Click();  // print
  void Command5_Click();  // providers and products
  void Command7_Click();  // save
  void Command9_Click();  // find
  void Text1_KeyDown(int keyCode);
  void mnuSF_Click();
  void mnuSD_Click();
  // Right-button read-out and clipboard copy; List1_MouseDown passes the grid's mouse cell.
  void List1_MouseDown(int button, int shift, int x, int y);
  void CellReadOut(int button, long mouseRow, long mouseCol);
  void List1_AfterScroll();
  void List1_AfterUserResize();
  void txtScroll_LostFocus();
  void PositionScrollBox();

  // ---- commands a subsystem adds --------------------------------------------------------------
  // The window is below the subsystems: a subsystem that offers commands on its rows
  // attaches them from its own folder with a static `frmListRS::Commands` in its
  // *Launchers.cpp. Each window runs every attach function once, after wiring its own
  // buttons and before its load step; the function connects and enables the buttons it
  // owns.
  using Attach = void (*)(frmListRS&);
  struct Commands {
    explicit Commands(Attach attach);
  };

  // True while an attached command runs (the window's other buttons are disabled); a
  // close then presses the progress panel's Cancel instead. The command sets it.
  bool CheckCommandRunning() const { return checkRunning_; }
  void SetCheckCommandRunning(bool running) { checkRunning_ = running; }

  // The lists the load step builds (modes 6, 7, 10, 11 and 14).
  void BuildScenarioStockList();
  void BuildWagonNumberList();
  void BuildStockList();
  void BuildArchiveList();
  void BuildArchivePathList();

  // ---- controls ---------------------------------------------------------------------------
  FlexGrid* List1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* txtScroll = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ListProgressPanel* el = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command6 = nullptr;
  QPushButton* Command7 = nullptr;
  QPushButton* Command8 = nullptr;
  QPushButton* Command9 = nullptr;
  QPushButton* Command10 = nullptr;
  QPushButton* Command11 = nullptr;
  QPushButton* Command12 = nullptr;
  QPushButton* Command13 = nullptr;
  QPushButton* Command14 = nullptr;
  QPushButton* Command15 = nullptr;
  QPushButton* Command16 = nullptr;
  QPushButton* Command17 = nullptr;
  QPushButton* Command18 = nullptr;
  QPushButton* Command19 = nullptr;
  QPushButton* Command20 = nullptr;
  QPushButton* Command21 = nullptr;
  QPushButton* Command22 = nullptr;
  QPushButton* Command23 = nullptr;
  QPushButton* Command24 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QMenuBar* MenuBar = nullptr;
  QMenu* mnuSort = nullptr;
  QAction* mnuSF = nullptr;
  QAction* mnuSD = nullptr;

  int16_t Mode() const { return mode_; }
  void SetMode(int16_t mode) { mode_ = mode; }
  bool SavesAsBatch() const { return request_.saveAsBatch; }

  // The name the save dialog holds (kept while the window is loaded).
  const std::string& DialogFileName() const { return dialogFileName_; }
  // The report file the save dialog proposes in modes 4 and 8 (the route check names it
  // after the route and the list).
  void ProposeReportFile(std::string name) { reportFile_ = std::move(name); }
  const std::string& ProposedReportFile() const { return reportFile_; }
  // Whether the window offers the deletion of invalid scenario folders (the scenario
  // browser's list of them); taken at the window's next activation.
  void SetInvalidScenarioMode(bool on) { invalidScenarioMode_ = on; }
  // A command of the window edited the route's tiles: its opener's check ends.
  void NoteTilesEdited() { result_->tilesEdited = true; }

  // What the window was handed when it was created; the load empties the scenario text
  // once it has listed it.
  const Request& Handed() const { return request_; }
  // The list this window hands back as it unloads: an opener takes the share before it
  // shows the window and reads it once the window has unloaded.
  std::shared_ptr<const Result> HandBack() const { return result_; }

  // Creates and loads the window; use Instance() or ui::LoadWindow<frmListRS>(request)
  // so that it exists at most once.
  frmListRS() : frmListRS(Request{}) {}
  // The request is taken by value: one handed over moved keeps its scenario text.
  explicit frmListRS(Request request);
  ~frmListRS() override;

 signals:
  void Hidden();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void LoadModeWork();
  void KeepFirstRowOfAListWithoutHeading();
  void ActivateModeWork();
  void ClearToHeading();
  void SortCurrentColumnText();
  // The grid's change count when activation last sorted it (none yet: never equal).
  uint64_t sortedAt_ = UINT64_MAX;
  void ShowCount(long count);
  void SaveBatch();
  void SaveGridFile();
  void Form_Resize();
  std::vector<QPushButton*> LargeButtons() const;


  Request request_;
  int16_t mode_ = 0;
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
  std::string dialogFileName_;
  std::string reportFile_;
  bool invalidScenarioMode_ = false;
  bool checkRunning_ = false;
  bool unloaded_ = false;
  bool laying_ = false;
  static inline frmListRSCarried carried_{};
  static inline const bool carriedInList_ =
      ResultGridValues().AddState<frmListRSCarried>("frmListRS::carried_", carried_);
};
