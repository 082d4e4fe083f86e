#pragma once
// The zip window: zips a finished package folder (<program folder>\<package>) into
// <program folder>\<package>.zip as it opens, and then serves as a small archive
// manager: new archives, whole or split into parts, files and folders added with path,
// wildcard and compression options, the listing, opening (with the renaming of a split
// set's parts), extraction and searches.
//
// Zipping and extraction run on a worker under a busy guard, the window on screen with
// status panel 2 naming each entry; Abort stops between entries. An archive is written
// beside and renamed into place when complete, so a failed or stopped zip leaves no
// partial file and an earlier archive as it was. Entries are stored with "/" and shown
// and searched with "\".
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archives/ZipArchive.h"
#include "platform/archive/ArchiveWriter.h"

class FlexGrid;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;

class frmNewZip : public QWidget {
  Q_OBJECT

 public:
  // What a packager hands the window: the name (not the path) of its package folder
  // beside the program.
  struct Request {
    std::string packageFolder;
  };
  explicit frmNewZip(const Request& request = {});
  ~frmNewZip() override;
  const Request& Handed() const { return request_; }

  // ---- controls ------------------------------------------------------------------------
  FlexGrid* VSFG1 = nullptr;
  QCheckBox* Check1[3] = {nullptr, nullptr, nullptr};  // Fullpath, Include Sub-Directories, Use Relative Paths
  QGroupBox* Frame1 = nullptr;
  QLineEdit* Text1 = nullptr;  // Wildcards
  QSlider* Slider1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command1 = nullptr;  // Refresh
  QPushButton* Command3 = nullptr;  // Exit
  QPushButton* cmdAbort = nullptr;  // stops a running zip or extraction (shown while it runs)
  QProgressBar* PB1 = nullptr;
  QStatusBar* SB1 = nullptr;
  QMenuBar* MenuBar = nullptr;
  QMenu* mnuFiles = nullptr;
  QMenu* mnuProcess = nullptr;
  QMenu* mnuAddFiles = nullptr;
  QMenu* mnuSearch = nullptr;
  QAction *mnuNew = nullptr, *mnuMulti = nullptr, *mnuOpen = nullptr, *mnuClose = nullptr, *mnuExit = nullptr;
  QAction *mnuExt = nullptr, *mnuExtSel = nullptr, *mnuExtCur = nullptr;
  QAction *mnuAdd = nullptr, *mnuAddFold = nullptr;
  QAction *mnuFind = nullptr, *mnuFindFiles = nullptr;

  std::string PanelText(int panel) const;
  void SetPanelText(int panel, const std::string& text);

  // ---- window state ----------------------------------------------------------------------
  bool FullPath = false;
  bool SubFolders = true;
  bool RelativePaths = true;
  std::string Wildcard;
  int16_t CompressionLevel = 6;
  std::string RelativeBase;
  std::vector<std::string> PickedNames;
  int32_t ExtractCount = 0;
  std::string DestinationFolder;
  std::vector<int32_t> SelectedRows;
  std::string PickedArchive;  // the file last picked through the archive dialog (CDL1)

  // True while the window holds an open archive.
  bool HasArchive() const;
  const archives::ZipArchive* Reader() const { return reader_.get(); }
  const archive::ZipWriter& Writer() const { return writer_; }

  // ---- handlers ----------------------------------------------------------------------------
  void Form_Load();  // runs once as the window is first shown
  void mnuNew_Click();
  void mnuMulti_Click();
  void mnuOpen_Click();
  void mnuClose_Click();
  void mnuExit_Click();
  void Command1_Click();  // Refresh
  void Command3_Click();  // Exit
  void mnuAdd_Click();
  void mnuAddFold_Click();
  void mnuAddFiles_Open();  // the "Add Files" menu opens
  void mnuProcess_Open();   // the "Extract Files" menu opens
  void mnuExt_Click();
  void mnuExtSel_Click();
  void mnuExtCur_Click();
  void mnuFind_Click();
  void mnuFindFiles_Click();
  void ListArchive();
  void Zip_OnAdd(const std::string& name);
  void Zip_OnExtract(const std::string& name);

  // The part size in bytes a typed section length (in MB) gives; 0 when it is refused.
  static int64_t SectionBytes(const std::string& answer);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void ClearToHeader();
  void AddEntryRow(long index);
  bool MustHaveArchive(const char* message);
  // Opens the reading side on what the writer wrote last (or the opened archive).
  void Reopen();
  // Runs an add on the worker, panel 2 following; tells what could not be added.
  archive::AddResult RunAdd(const std::function<archive::AddResult(const archive::AddOptions&)>& add,
                            const archive::AddOptions& options, bool tell);
  bool ChooseDestination(const char* prompt);
  void Extract(const std::vector<long>& indexes, const std::string& folder, bool keepPaths);

  Request request_;
  bool loaded_ = false;
  std::unique_ptr<archives::ZipArchive> reader_;
  archive::ZipWriter writer_;
  bool opened_ = false;        // an archive is open (created or opened)
  std::string readPath_;       // what the reading side reads
  archive::Backend readBackend_ = archive::Backend::ZipLibrary;
  bool stale_ = false;         // written since the reading side last opened
  bool readOnly_ = false;      // an opened split set: read, never added to
  std::string partLinks_;      // work folder of an opened split set's standard names
};
