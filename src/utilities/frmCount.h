#pragma once
// "Form1": lists the direct sub-folders and files of one fixed folder (the simulator's
// Assets folder of a Steam library on drive E:) and counts them. Each "Start" adds the
// paths again below what the lists hold. No menu opens it.
#include <QWidget>
#include <string>

class QListWidget;
class QPushButton;

class frmCount : public QWidget {
  Q_OBJECT

 public:
  frmCount();

  // The folder "Start" lists.
  static constexpr const char* kFolder = "E:\\Steam\\steamapps\\common\\railworks\\Assets\\";

  void Command1_Click();  // Start
  void Command2_Click();  // Close Program
  // Adds the full paths of the direct sub-folders of `folder` (internal form, ending in
  // "\") to List1 and of its files to List2, then the two count lines to List3. A folder
  // that cannot be read is named in a message and nothing is added.
  void ShowFolderList(const std::string& folder);

  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QListWidget* List1 = nullptr;
  QListWidget* List2 = nullptr;
  QListWidget* List3 = nullptr;
};
