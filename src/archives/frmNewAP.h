#pragma once
// "Extract from .AP file": the archive manager. It opens one .ap archive at a time
// (renaming its split volumes), lists its entries, finds entries by name or pattern,
// extracts all or the selected ones, shows an entry's text in the main window (right
// click) and opens simulator files there ("Open .bin"); "Find .ap files" lists the
// archives of the simulator folder in the result grid window.
//
// Long work runs under a busy guard with the window's Cancel let through: extraction on
// a worker (work::Run), the finder's walk through the folder scanner. The window asks
// before an extraction replaces a file of the user's and tells what was not written.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archives/ZipArchive.h"

class FlexGrid;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;

class frmNewAP : public QWidget {
  Q_OBJECT

 public:
  frmNewAP();
  ~frmNewAP() override;

  // ---- controls ----------------------------------------------------------------------------
  FlexGrid* VSFG1 = nullptr;
  QStatusBar* SB1 = nullptr;
  QProgressBar* PB1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Command1 = nullptr;  // Refresh
  QPushButton* Command3 = nullptr;  // Exit
  QPushButton* cmdCancel = nullptr;  // stops a long extraction or search (shown while it runs)
  QGroupBox* Frame1 = nullptr;
  QCheckBox* Check1[2] = {nullptr, nullptr};  // "Fullpath", "Include Sub-Directories"
  QMenuBar* MenuBar = nullptr;
  QAction* mnuAPOpen = nullptr;
  QAction* mnuOpen = nullptr;
  QAction* mnuClose = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuExt = nullptr;
  QAction* mnuExtCur = nullptr;
  QAction* mnuExtSel = nullptr;
  QAction* mnuSelAP = nullptr;
  QAction* mnuFindAP = nullptr;
  QAction* mnuFind = nullptr;
  QAction* mnuFindFiles = nullptr;

  // Status panels 1 to 4.
  std::string PanelText(int panel) const;
  void SetPanelText(int panel, const std::string& text);

  // ---- members -------------------------------------------------------------------------------
  std::string ArchiveFolder;  // folder of the open archive, no trailing "\"
  std::string ExtractFolder;  // destination of the current extraction
  bool KeepPaths = true;
  std::vector<int32_t> RowList;
  long CurrentEntry = -1;     // index of the entry last read for a grid row
  int32_t ProgressCount = 0;
  // The archive object; none until the first open.
  archives::ZipArchive* Zip() const { return zip_.get(); }

  // ---- handlers --------------------------------------------------------------------------------
  void Form_Load();
  void Form_Unload();
  void mnuOpen_Click();
  void OpenArchive(const std::string& path);
  void FillEntryList();
  void Command1_Click();  // Refresh
  void mnuClose_Click();
  void mnuExit_Click();
  void Command3_Click();
  void mnuFindAP_Click();
  void Zip_OnExtract(const std::string& name);
  // Extraction and search.
  void mnuExt_Click();
  void mnuExtCur_Click();
  void mnuExtSel_Click();
  void mnuSelAP_Click();
  void mnuFind_Click();
  void mnuFindFiles_Click();
  // Viewing in the main window.
  void VSFG1_MouseDown(int button);
  void mnuAPOpen_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Destination { Chosen, ArchiveFolder };
  void BuildControls();
  void BuildMenus();
  // Opens the archive at `path` (steps after the dialog); ticks the options at its end.
  void OpenChosen(const std::string& path);
  void TickOptions();
  // The first steps of every extraction command: the progress bar, and whether an
  // archive is open (the message when not).
  bool StartExtraction();
  bool ChooseDestination(const char* prompt);
  bool TakeSelectedRows();
  std::vector<long> SelectedEntries() const;
  void ExtractEverything(Destination where);
  void ExtractSelected(Destination where);
  // Extracts under the busy guard on a worker; tells what was not written.
  archive::ExtractResult RunExtraction(const std::vector<long>& indexes, const std::string& folder,
                                       bool keepPaths, bool workFolder, bool sameFolderAll);
  void TellExtraction(const archive::ExtractResult& result, bool workFolder);
  void AddEntryRow(long index);
  void ClearToHeader();
  void ShowEntryInEditor(const std::string& name, const std::string& folder);

  std::unique_ptr<archives::ZipArchive> zip_;
  // The same-folder "Extract ALL" met a file that exists: it stopped with its message.
  bool metExisting_ = false;
};
