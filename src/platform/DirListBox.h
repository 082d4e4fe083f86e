#pragma once
// The folder list and drive list of the classic folder pickers. The folder list shows
// the open folder's ancestors (indented, the open one last) followed by its sub-folders;
// a double click on an entry opens it and raises the change notice. Paths are internal
// (Windows-form) paths. A folder that does not exist can be set: it is shown with no
// sub-folders, nothing fails.
#include <QComboBox>
#include <QListWidget>
#include <functional>
#include <string>

namespace ui {

class DirListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit DirListBox(QWidget* parent = nullptr);

  const std::string& Path() const { return path_; }
  // Opens `path` (a trailing "\" is dropped) and raises the change notice.
  void SetPath(const std::string& path);
  // The change notice (Dir1_Change).
  std::function<void()> OnChange;

 private:
  void Fill();
  std::string path_;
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

}  // namespace ui
