// The folder counter: lists and counts the direct sub-folders and files of its fixed
// folder on drive E:, adding them again at each Start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "utilities/frmCount.h"

namespace fs = std::filesystem;

namespace {

// Points drive E: at a scratch folder and checks what the counter lists there. SetUp makes the
// link before a test opens the window; the tests then fill Folder(), click Start and read the
// three lists: folders, files and count lines. The window works on a fixed path, so Folder() has
// to spell the same place as frmCount::kFolder through the link's target. TearDown closes a window
// left open.
class FolderCounter : public EditorTest {
 protected:
  void SetUp() override {
    // Drive E: of the Wine prefix leads to a folder of the test.
    fs::create_directories(Root() / "wine" / "dosdevices");
    fs::create_directories(Root() / "E");
    fs::create_directory_symlink(Root() / "E", Root() / "wine" / "dosdevices" / "e:");
    // Drive letters may have been looked up before the link was made; clearing the cache makes the
    // new e: count.
    paths::ClearCache();
  }
  void TearDown() override {
    if (frmCount* w = ui::OpenWindow<frmCount>()) CloseForGood(w);
  }
  fs::path Root() const { return Sim().parent_path(); }
  fs::path Folder() const { return Root() / "E" / "Steam" / "steamapps" / "common" / "railworks" / "Assets"; }
  static std::vector<std::string> Items(QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
  }
};

TEST_F(FolderCounter, StartListsAndCountsAndASecondStartAddsAgain) {
  // RailSimulator lies one level further down and must be neither listed nor counted.
  fs::create_directories(Folder() / "Kuju" / "RailSimulator");
  fs::create_directories(Folder() / "alpha");
  TempFolders::WriteFile(Folder() / "readme.txt", "r");
  frmCount* w = ui::LoadWindow<frmCount>();
  EXPECT_EQ(w->windowTitle().toStdString(), "Form1");
  EXPECT_EQ(w->Command1->text().toStdString(), "Start");
  EXPECT_EQ(w->Command2->text().toStdString(), "Close Program");
  const std::string base = frmCount::kFolder;
  ui::Script script;
  w->Command1->click();
  // Each full path as a person reads it on this system.
  auto shown = [&](const char* name) { return paths::DisplayText(base + name); };
  // "alpha" comes before "Kuju", so the order ignores case; by character code the capital K would
  // come first.
  EXPECT_EQ(Items(w->List1), (std::vector<std::string>{shown("alpha"), shown("Kuju")}));
  EXPECT_EQ(Items(w->List2), (std::vector<std::string>{shown("readme.txt")}));
  EXPECT_EQ(Items(w->List3), (std::vector<std::string>{"There are 2 Folders", "There are 1 Files"}));
  w->Command1->click();
  // Start does not empty the lists: two folders listed twice make 4 entries, and the new count
  // lines give these running totals, 4 and 2.
  EXPECT_EQ(w->List1->count(), 4);
  EXPECT_EQ(Items(w->List3), (std::vector<std::string>{"There are 2 Folders", "There are 1 Files",
                                                       "There are 4 Folders", "There are 2 Files"}));
  w->Command2->click();
  CloseForGood(nullptr);
  EXPECT_EQ(ui::OpenWindow<frmCount>(), nullptr);
}

TEST_F(FolderCounter, AFolderWithoutSubfoldersCountsNoneAndAMissingOneIsNamed) {
  frmCount* w = ui::LoadWindow<frmCount>();
  {
    ui::Script script;
    // SetUp makes only the root of drive E:, so the counted folder is not there yet.
    script.Answer(ui::vbOK, "does not exist");
    w->Command1->click();
  }
  EXPECT_EQ(w->List3->count(), 0);
  // Writing the file also creates the folders above it, so the second Start finds the folder with
  // one file and no sub-folders.
  TempFolders::WriteFile(Folder() / "only.txt", "o");
  {
    ui::Script script;
    w->Command1->click();
  }
  EXPECT_EQ(Items(w->List3), (std::vector<std::string>{"There are 0 Folders", "There are 1 Files"}));
}

TEST_F(FolderCounter, LayoutHoldsAtItsSmallestAndALargeSize) {
  frmCount* w = ui::LoadWindow<frmCount>();
  w->show();
  for (QSize size : {w->minimumSizeHint(), QSize(1100, 800)}) {
    w->resize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutcheck::Problems(w), std::vector<std::string>{}) << size.width();
  }
}
}  // namespace
