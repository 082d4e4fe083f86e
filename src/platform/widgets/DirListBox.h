#pragma once
// The folder list, file list and drive list of the classic folder pickers. The folder list shows
// the open folder's ancestors (indented, the open one last) followed by its sub-folders;
// a double click on an entry, or Enter on the current one, opens it and raises the change
// notice, then the opened notice. Paths are internal (Windows-form) paths. A folder that
// does not exist can be set: it is shown with no sub-folders, nothing fails.
//
// Opening a folder lists it anew, so every entry of the list is deleted and made again:
// the list alone handles the double click and Enter, after the list's own signals have
// run, and windows react through OnChange and OnOpened, never through an entry of theirs
// kept across an open.
#include <QComboBox>
#include <QListWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class DirListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit DirListBox(QWidget* parent = nullptr);

  const std::string& Path() const { return path_; }
  // Opens `path` (a trailing "\" is dropped) and raises the change notice.
  void SetPath(const std::string& path);
  // The change notice (Dir1_Change): the path changed, by the user or by code.
  std::function<void()> OnChange;
  // The user opened an entry (a double click, or Enter on the current entry); raised
  // after OnChange, once the list shows the folder opened.
  std::function<void()> OnOpened;
  // Lists the open folder again.
  void Refresh() { Fill(); }
  // The open folder's sub-folders as listed (in the list's order) and their full paths.
  long SubFolderCount() const { return count() - ancestors_; }
  std::string SubFolder(long index) const;
  // The listed sub-folders handed over in one go, for work off the window's thread: the
  // open folder and the names the list was filled from, shared with the list rather than
  // copied out entry by entry. Entry i's full path is Path(i), as SubFolder(i) gives it.
  struct Listing {
    std::string folder;
    std::shared_ptr<const std::vector<std::string>> names;
    size_t count = 0;  // the names listed: the first `count` (fewer when a fill was stopped)
    std::string Path(size_t index) const;
  };
  Listing Listed() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill();
  // Sub-folders listed between looks at the clock: window events run at their bounded
  // rate (every few dozen milliseconds) whatever the machine's load, never after a fixed
  // count that a loaded machine takes too long over.
  static constexpr size_t kFillStep = 32;
  // Entries laid out at a time between window events.
  static constexpr int kLayoutBatch = 100;
  // Opens the folder of an entry the user pointed at: `path` was read from the entry
  // before anything could delete it.
  void OpenByUser(const std::string& path);
  std::string path_;
  int ancestors_ = 0;
  // The sub-folders of the last fill and the folder they are in.
  std::shared_ptr<const std::vector<std::string>> names_;
  std::string namesFolder_;
  // Counts the listings: a double click whose first click already opened a folder (a
  // window that opens on one click) lands on the new listing and is dropped, no click,
  // and a long fill outrun by another listing stops.
  unsigned listing_ = 0;
  unsigned listingAtPress_ = 0;
  bool dropRelease_ = false;  // the release of a double click dropped on a new listing
};

// The file list: the files of one folder whose names match its pattern, by name with
// letter case ignored. The pattern is one or more Like patterns split at ";" ("*.bin",
// "*.xml;*.bin"), letter case ignored; an empty folder lists nothing. The selected entry
// is a file name without its folder.
class FileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit FileListBox(QWidget* parent = nullptr);

  const std::string& Path() const { return path_; }
  // Lists the files of `path` (a trailing "\" is dropped).
  void SetPath(const std::string& path);
  const std::string& Pattern() const { return pattern_; }
  // Lists the files of the folder that match `pattern` ("*.*" when empty).
  void SetPattern(const std::string& pattern);
  // Lists the folder again, keeping the selected name when it is still there.
  void Refresh();

  int ListCount() const { return count(); }
  // The name of entry `index` (from 0); empty outside the list.
  std::string List(int index) const;
  // The selected file's name; empty when none is selected.
  std::string FileName() const;
  // Selects the entry named `name` (letter case ignored); false when it is not listed.
  bool SetFileName(const std::string& name);

  // True when `name` matches `pattern` as the list matches it.
  static bool Matches(const std::string& name, const std::string& pattern);

  // The click notice (File1_Click): a click on an entry, or a move to another entry with
  // the keys.
  std::function<void()> OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill();
  std::string path_;
  std::string pattern_ = "*.*";
  unsigned listing_ = 0;  // counts the listings: one outrun by another while listed ends
};

// The drive list: the drives the program can reach; Drive() gives the letter ("c:"),
// the list shows each as the system names it (the file system's root "/" here).
class DriveListBox : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveListBox(QWidget* parent = nullptr);
  std::string Drive() const;
  // Selects `drive` (such as "C:"), adding it when it is not in the list.
  void SetDrive(const std::string& drive);
};

// The process's current folder (internal path); empty when it cannot be read.
std::string CurrentFolder();

// The folder a drive box's change opens on `drive` ("C:"): the process's current folder
// when it lies on that drive, else the drive's root.
std::string DriveCurrentFolder(const std::string& drive);

// The pickers of an asset window at load: the drive box on the simulator folder's drive
// (else "C:"), then `driveChanged` (the window's drive change), then, with a simulator
// folder, the folder box on its Assets folder. Error 76 when that folder does not exist.
void OpenOnSimulatorAssets(DriveListBox& drive, DirListBox& folder, const std::string& simulatorPath,
                           const std::function<void()>& driveChanged);

}  // namespace ui
