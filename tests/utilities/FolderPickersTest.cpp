// The folder pickers: "Save In Folder" (Clone Route's) and "Save Unpacked Files in:-" in
// its normal and read/write forms, one window whose differences are data.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/LayoutCheck.h"
#include "platform/widgets/DlgFolder.h"
#include "utilities/frmFolder.h"
#include "utilities/frmSetAS.h"
#include "utilities/MenuCommandFixture.h"

namespace fs = std::filesystem;

namespace {

// Drives the folder picker directly, without going through the menu: a test opens one kind, sets
// its boxes, clicks its buttons and reads the answer from a result object shared with the window.
// That share outlives the window, so an answer can still be read after a confirm or a close.
// Folders are real ones under a temporary root, and SimulatorPath is passed in at opening, so a
// test that changes it does so first. The last test instead builds each folder window in turn and
// checks its layout at two sizes.
class FolderPickers : public MenuCommandTest {
 protected:
  void TearDown() override {
    CloseIfOpen<DlgFolder>();
    CloseIfOpen<frmSetAS>();
    CloseIfOpen<frmFolder>();
    Settle();
  }
  // A picker of `kind`, and the share its answer comes back in.
  DlgFolder* Open(DlgFolder::Kind kind) {
    auto* w = new DlgFolder(DlgFolder::Request{.kind = kind, .simulatorFolder = SimulatorPath});
    // Taken before any click, because a confirm can close the window and leave w unusable. Each
    // Open replaces the share, so Answer() speaks of the latest picker only.
    handedBack_ = w->HandBack();
    return w;
  }
  std::string Answer() const { return handedBack_->folder; }
  static std::string Text(const QLineEdit* box) { return cp1252::FromQString(box->text()); }

  std::shared_ptr<const DlgFolder::Result> handedBack_;
};

}  // namespace

TEST_F(FolderPickers, EachKindShowsItsCaptionButtonsAndStartFolder) {
  const std::string current = paths::ToInternal(fs::current_path());
  struct Case {
    DlgFolder::Kind kind;
    const char* caption;
    const char* label;
    const char* confirm;
    bool cancel, newFolderBox;
    std::string startFolder, pathBox;
  };
  // The flag newFolderBox governs both the name box and its label, and it is what separates the
  // two kinds that share a caption. Only kSaveIn starts on the current folder with an empty path
  // box.
  const Case cases[] = {
      {DlgFolder::kSaveIn, "Save In Folder", "Add New Folder", "OK", true, true, current, ""},
      {DlgFolder::kUnpacked, "Save Unpacked Files in:-", "Add new folder", "Confirm", false, true, SimulatorPath,
       SimulatorPath},
      {DlgFolder::kReadWrite, "Save Unpacked Files in:-", "Add new folder", "Confirm", false, false, SimulatorPath,
       SimulatorPath},
  };
  for (const Case& c : cases) {
    // Two rows have the same caption, so the suffix tells their failures apart.
    SCOPED_TRACE(c.caption + std::string(c.newFolderBox ? "" : " (read/write)"));
    DlgFolder* w = Open(c.kind);
    EXPECT_EQ(cp1252::FromQString(w->windowTitle()), c.caption);
    EXPECT_EQ(cp1252::FromQString(w->Label1->text()), c.label);
    EXPECT_EQ(cp1252::FromQString(w->OKButton->text()), c.confirm);
    // isVisibleTo asks whether the button would show along with its window, so the check does not
    // need the window on screen.
    EXPECT_EQ(w->CancelButton->isVisibleTo(w), c.cancel);
    EXPECT_EQ(w->Text2->isVisibleTo(w), c.newFolderBox);
    EXPECT_EQ(w->Label1->isVisibleTo(w), c.newFolderBox);
    EXPECT_EQ(w->Dir1->Path(), c.startFolder);
    EXPECT_EQ(Text(w->Text1), c.pathBox.empty() ? "" : paths::DisplayText(c.pathBox)) << "shown as a person reads it";
    CloseForGood(w);
    EXPECT_EQ(Answer(), "") << "a close by the title bar answers nothing";
  }
}

TEST_F(FolderPickers, UnpackedConfirmAsksAboutAnExistingFolderAndMakesEveryLevel) {
  // Made before the picker opens, since the list is searched as soon as Open returns.
  fs::create_directories(Sim() / "Kept");
  DlgFolder* w = Open(DlgFolder::kUnpacked);
  // One click on a folder opens it and shows it in the path box.
  QListWidgetItem* kept = w->Dir1->findItems("Kept", Qt::MatchContains).value(0);
  // value(0) gives null when nothing matched, and the signal below must not carry a null item.
  ASSERT_NE(kept, nullptr);
  emit w->Dir1->itemClicked(kept);
  EXPECT_EQ(Text(w->Text1), paths::DisplayText(Internal(Sim() / "Kept")));
  {
    ui::Script script;
    // An empty name box: the chosen folder itself exists; No answers nothing, stays open.
    script.Answer(ui::vbNo, "A folder with that name already exists. Do you wish to proceed?");
    // The name box is still empty here, so the question is about Kept itself.
    w->OKButton->click();
    EXPECT_EQ(ui::OpenWindow<DlgFolder>(), w);
    EXPECT_EQ(Answer(), "");
    // A name that leaves the chosen folder is refused, nothing made.
    for (const char* bad : {"..\\Out", "A\\..\\..\\Out", "C:\\Out", "\\Out", "a*b"}) {
      script.Answer(ui::vbOK, "must be one plain name");
      w->Text2->setText(bad);
      w->OKButton->click();
    }
    // From Kept, both climbing names would land on this one path.
    EXPECT_FALSE(fs::exists(Sim() / "Out"));
  }
  // Neither level exists yet, so one confirm has to make both.
  w->Text2->setText("Unpacked\\Line");
  w->OKButton->click();
  EXPECT_TRUE(fs::is_directory(Sim() / "Kept" / "Unpacked" / "Line"));
  EXPECT_EQ(Answer(), Internal(Sim() / "Kept") + "\\Unpacked\\Line");
  Settle();
  EXPECT_EQ(ui::OpenWindow<DlgFolder>(), nullptr);

  // Yes to the question hands back the chosen folder itself.
  w = Open(DlgFolder::kUnpacked);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "already exists");
    w->OKButton->click();
  }
  // No folder was clicked and no name typed, so the answer is the start folder.
  EXPECT_EQ(Answer(), SimulatorPath);
}

TEST_F(FolderPickers, ReadWriteHandsBackThePathBoxAsTypedWithoutMakingIt) {
  // Typed in either form, the folder comes back in the internal one.
  const std::string internal = Internal(folders_.Root() / "Not there");
  // The same folder is typed once in internal form and once as the file system library writes it;
  // both must give the same answer.
  for (const std::string& typed : {internal, (folders_.Root() / "Not there").string()}) {
    SCOPED_TRACE(typed);
    DlgFolder* w = Open(DlgFolder::kReadWrite);
    w->Text1->setText(cp1252::ToQString(typed));
    ui::Script script;  // no question
    w->OKButton->click();
    EXPECT_EQ(Answer(), internal);
    Settle();
  }
  EXPECT_FALSE(fs::exists(folders_.Root() / "Not there"));
}

TEST_F(FolderPickers, AMissingSimulatorFolderLeavesTheListsOnTheCurrentFolder) {
  // Set before Open, which copies SimulatorPath into the request.
  SimulatorPath = Internal(folders_.Root() / "Gone");
  DlgFolder* w = Open(DlgFolder::kUnpacked);
  EXPECT_EQ(w->Dir1->Path(), paths::ToInternal(fs::current_path()));
  CloseForGood(w);
}

TEST_F(FolderPickers, EveryFolderWindowsLayoutHoldsAtItsSmallestAndALargeSize) {
  // Factories rather than windows, so each window is built only after the one before it has been
  // closed.
  const std::vector<std::function<QWidget*()>> windows{
      [] { return new DlgFolder(DlgFolder::Request{.kind = DlgFolder::kSaveIn, .simulatorFolder = SimulatorPath}); },
      [] { return new DlgFolder(DlgFolder::Request{.kind = DlgFolder::kUnpacked, .simulatorFolder = SimulatorPath}); },
      [] { return new DlgFolder(DlgFolder::Request{.kind = DlgFolder::kReadWrite, .simulatorFolder = SimulatorPath}); },
      [] { return new frmSetAS; },
      [] { return new frmFolder; },
      [] { return new frmFolder(frmFolder::Request{.mode = frmFolder::kBackupFolderMode}); },
  };
  for (const auto& make : windows) {
    QWidget* w = make();
    SCOPED_TRACE(cp1252::FromQString(w->windowTitle()));
    w->show();
    // The smallest size is asked for after show() and before the first resize.
    for (QSize size : {w->minimumSizeHint(), QSize(1100, 800)}) {
      w->resize(size);
      Settle();
      // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
      // problems found.
      EXPECT_EQ(layoutcheck::Problems(w), std::vector<std::string>{}) << size.width();
    }
    CloseForGood(w);
  }
}
