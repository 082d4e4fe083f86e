// The Temp folder window: opened from Scenarios > "Clear Railworks\Temp", it deletes
// the files selected in the folder shown, or Temp whole, and closes after either.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <set>

#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "routetools/WhenOpen.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/LayoutCheck.h"
#include "support/ReadOnlyFolder.h"
#include "support/WindowHelpers.h"
#include "utilities/frmFolder6.h"

namespace fs = std::filesystem;

// Each test fills a real Temp folder below Sim(), works the delete window, and judges the result
// by what is left on disk. Files writes the starting content, FromEntry opens the window by its
// menu entry and runs the test's lambda inside it, and Listing reads back what remains. The lambda
// has to end with a click that closes the window, or FromEntry returns false. Where a message is
// expected, its answer is queued in a ui::Script before the window opens.
class TempFolderTest : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    // Without this folder the menu entry shows a message and opens no window, which the test
    // without Temp relies on after removing it again.
    fs::create_directories(Temp());
    StartEditor();
    LoadTestLanguage({{550, "Select Temp Folder"}, {80, "Delete Selected"}, {551, "Delete All"}, {9, "Exit"}});
  }
  void TearDown() override {
    // The layout test leaves its window open, and so may a test that failed halfway.
    if (frmFolder6* w = ui::OpenWindow<frmFolder6>()) CloseForGood(w);
    Settle();
  }
  // Deferred deletions are sent by name because processEvents alone does not deliver them here.
  // Three rounds let a deletion posted while one round handles its events be carried out in the
  // next.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  fs::path Temp() const { return Sim() / "Temp"; }
  // Each file holds its own name as content; a name may carry folders, as "sub/deeper/c.bin" does.
  void Files(const fs::path& folder, std::initializer_list<const char*> names) {
    for (const char* n : names) TempFolders::WriteFile(folder / n, n);
  }
  // Folders count as entries too and separators are forward slashes, so one file in a subfolder
  // gives two names: "locked" and "locked/kept.bin".
  static std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.insert(fs::relative(e.path(), folder).generic_string());
    return names;
  }
  // Opens the window from its menu entry and runs `inside` while it is shown; true when
  // it was shown modal and has closed by the end.
  bool FromEntry(const std::function<void(frmFolder6*)>& inside) {
    QAction* entry = frmEditor::Get().Entry("mnuClearTemp");
    EXPECT_TRUE(entry && entry->isEnabled());
    bool modal = false;
    // Registered before the trigger, so that the callback is already waiting when the window
    // appears. If no window opens, modal stays false and the test fails through the return value.
    WhenOpen<frmFolder6>([&](frmFolder6* w) {
      modal = w->isModal();
      inside(w);
    });
    entry->trigger();
    Settle();
    return modal && ui::OpenWindow<frmFolder6>() == nullptr;
  }
  // Adds to the selection one item at a time; an empty list selects nothing, and a name the window
  // does not list fails the test.
  static void Select(frmFolder6* w, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      bool found = false;
      for (int i = 0; i < w->File1->ListCount(); ++i)
        if (w->File1->List(i) == n) {
          w->File1->item(i)->setSelected(true);
          found = true;
        }
      EXPECT_TRUE(found) << n;
    }
  }
};

TEST_F(TempFolderTest, DeleteSelectedRemovesExactlyTheSelectedFilesAndCloses) {
  Files(Temp(), {"a.bin", "b.bin", "c.xml", "d.txt", "e.dat"});
  struct Case {
    std::initializer_list<const char*> selected;
    std::set<std::string> left;
  };
  // The second case starts from what the first left: five files less three are b.bin and d.txt.
  // Nothing is selected then, so both must stay while the window still closes.
  for (const Case& c : {Case{{"a.bin", "c.xml", "e.dat"}, {"b.bin", "d.txt"}}, Case{{}, {"b.bin", "d.txt"}}}) {
    ui::Script script;  // no question is asked
    EXPECT_TRUE(FromEntry([&](frmFolder6* w) {
      EXPECT_EQ(w->windowTitle().toStdString(), "Select Temp Folder");
      EXPECT_EQ(w->Command2->text().toStdString(), "Delete All");
      EXPECT_EQ(w->Dir1->Path(), Internal(Temp()));
      // The counts agree only because Temp has no subfolders here; Listing would count those as
      // well.
      EXPECT_EQ(w->File1->ListCount(), static_cast<int>(Listing(Temp()).size()));
      Select(w, c.selected);
      w->Command1->click();
    }));
    EXPECT_EQ(Listing(Temp()), c.left);
  }
}

TEST_F(TempFolderTest, DeleteAllLeavesAnEmptyTempWithoutSubfolders) {
  Files(Temp(), {"a.bin", "sub/b.bin", "sub/deeper/c.bin"});
  // Delete All must also get rid of a file that its owner may only read.
  fs::permissions(Temp() / "sub" / "deeper" / "c.bin", fs::perms::owner_read);
  ui::Script script;
  EXPECT_TRUE(FromEntry([](frmFolder6* w) { w->Command2->click(); }));
  EXPECT_TRUE(fs::is_directory(Temp()));
  // Folders would make this fail too, so "sub" and "sub/deeper" must be gone along with their
  // files.
  EXPECT_TRUE(fs::is_empty(Temp()));
}

// One file that cannot be deleted (its folder may not be changed by the user) keeps
// neither the others nor the user in the dark: the rest goes, and the message names the
// file and why it stayed.
TEST_F(TempFolderTest, DeleteAllDeletesWhatItCanAndNamesWhatStayed) {
  Files(Temp(), {"a.bin", "locked/kept.bin", "sub/b.bin", "z.bin"});
  for (const fs::path& open : {Temp(), Temp() / "sub"}) fs::permissions(open, fs::perms::all);
  ui::Script script;
  script.Answer(ui::vbOK, "kept.bin");
  {
    // The block ends the lifetime of this object before the checks below run.
    ReadOnlyFolder locked(Temp() / "locked");
    EXPECT_TRUE(FromEntry([](frmFolder6* w) { w->Command2->click(); }));
  }
  // An ASSERT, as the next line would index an empty list if no message had been shown.
  ASSERT_EQ(script.Shown().size(), 1u);
  const std::string& text = script.Shown()[0].text;
  EXPECT_NE(text.find("Everything else in the Temp folder was deleted"), std::string::npos) << text;
  EXPECT_NE(text.find((Temp() / "locked" / "kept.bin").string()), std::string::npos) << text;
  EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
  // The folder "locked" survives because it still holds a file, while "sub" goes with its content.
  EXPECT_EQ(Listing(Temp()), (std::set<std::string>{"locked", "locked/kept.bin"}));
}

TEST_F(TempFolderTest, ASubfolderShownDeletesItsOwnFilesNotSameNamedOnesInTemp) {
  Files(Temp(), {"same.bin", "sub/same.bin", "sub/other.bin"});
  ui::Script script;
  EXPECT_TRUE(FromEntry([&](frmFolder6* w) {
    // Moving Dir1 has to carry File1 and Text1 along. The lists hold the internal form of the
    // path, the text box the native one.
    w->Dir1->SetPath(Internal(Temp() / "sub"));
    EXPECT_EQ(w->File1->Path(), Internal(Temp() / "sub"));
    EXPECT_EQ(w->Text1->text().toStdString(), (Temp() / "sub").string());
    Select(w, {"same.bin"});
    w->Command1->click();
  }));
  // Had the names been joined to Temp instead of the folder shown, the upper same.bin would be
  // missing here and sub/same.bin would remain.
  EXPECT_EQ(Listing(Temp()), (std::set<std::string>{"same.bin", "sub", "sub/other.bin"}));
}

TEST_F(TempFolderTest, TheListsStayInsideTemp) {
  Files(Temp(), {"a.bin"});
  Files(Sim(), {"outside.bin"});
  ui::Script script;
  EXPECT_TRUE(FromEntry([&](frmFolder6* w) {
    EXPECT_FALSE(w->Drive1->isEnabled());
    // Sim() is the parent of Temp, so this is a step out of the folder; both lists must still show
    // Temp afterwards.
    w->Dir1->SetPath(Internal(Sim()));
    EXPECT_EQ(w->Dir1->Path(), Internal(Temp()));
    EXPECT_EQ(w->File1->Path(), Internal(Temp()));
    w->Command3->click();
  }));
  EXPECT_TRUE(fs::exists(Temp() / "a.bin"));
}

TEST_F(TempFolderTest, AFileThatCouldNotBeDeletedIsNamed) {
  Files(Temp(), {"gone.bin", "kept.bin"});
  ui::Script script;
  script.Answer(ui::vbOK, "gone.bin");
  EXPECT_TRUE(FromEntry([&](frmFolder6* w) {
    Select(w, {"gone.bin"});
    // The item stays selected in the list although its file is gone, so the deletion fails and the
    // message must name it.
    fs::remove(Temp() / "gone.bin");  // taken away after it was listed
    w->Command1->click();
  }));
  // Nothing left in the script means the queued answer was used, so the message did appear.
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(fs::exists(Temp() / "kept.bin"));
}

TEST_F(TempFolderTest, WithNoTempOrNoSimulatorFolderItSaysSoAndOpensNothing) {
  fs::remove_all(Temp());
  Files(Sim(), {"keep.bin"});
  // The order matters: the path is cleared in the second round and not set again within the loop.
  for (bool simulatorSet : {true, false}) {
    SCOPED_TRACE(simulatorSet);
    if (!simulatorSet) SimulatorPath.clear();
    ui::Script script;
    script.Answer(ui::vbOK, simulatorSet ? "no Temp folder" : "simulator folder is not set");
    // Triggered directly, since FromEntry would count a window that never opens as a failure.
    frmEditor::Get().Entry("mnuClearTemp")->trigger();
    Settle();
    EXPECT_EQ(ui::OpenWindow<frmFolder6>(), nullptr);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(fs::exists(Temp()));
  EXPECT_TRUE(fs::exists(Sim() / "keep.bin"));
}

TEST_F(TempFolderTest, LayoutHoldsAtItsSmallestAndALargeSize) {
  // Loaded without the menu entry and shown with show(), which returns at once, so the test can
  // resize the window itself.
  auto* w = ui::LoadWindow<frmFolder6>();
  w->show();
  for (QSize size : {w->minimumSizeHint(), QSize(1100, 800)}) {
    w->resize(size);
    Settle();
    EXPECT_EQ(layoutcheck::Problems(w), std::vector<std::string>{}) << size.width();
  }
}
