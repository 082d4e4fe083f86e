// Packaging > "Package Assets" and "Package Reskins": folders added and copied into a
// package beside the program with the installer and its data file; a reskin packaged
// without the files it shares byte for byte with its base, with the install batch that
// makes them again and the read-me; the zip window offered; and what both refuse.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>

#include "foundation/SharedState.h"
#include "packaging/PackageText.h"
#include "packaging/PackagingShared.h"
#include "packaging/clsCRC.h"
#include "packaging/frmFolder3.h"
#include "packaging/frmFolder4.h"
#include "packaging/frmNewZip.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routetools/WhenOpen.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// SetUp writes these bytes to Quarnel.exe in the program folder, and the tests look for the same
// bytes in the package's Pellowin.exe, so a match shows that the installer was copied whole and
// under its other name.
constexpr char kInstaller[] = "installer bytes";

// Shared ground of both packager fixtures: an editor started on a throw-away program, plus helpers
// that open a window from its menu entry, wait for it to go and list what a package holds.
class Packagers : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    TempFolders::WriteFile(Program() / "Quarnel.exe", kInstaller);
    StartEditor();
  }
  // A test that went through FromEntry has already closed its window, so OpenWindow may give null
  // here. The calls matter for tests that load a window directly and leave it open, as the layout
  // test does with both.
  void TearDown() override {
    CloseForGood(ui::OpenWindow<frmFolder3>());
    CloseForGood(ui::OpenWindow<frmFolder4>());
    Settle();
  }
  // Deferred deletes are sent by name because processEvents alone does not run deleteLater
  // requests outside a running event loop. Three rounds are made, since handling one event can
  // post another.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  fs::path Assets() const { return Sim() / "Assets"; }
  // The contents are C strings and end at the first zero byte, so bytes that may hold a zero, such
  // as a forged CRC tail, have to go through WriteFile as a std::string instead.
  static void Files(const fs::path& folder, std::initializer_list<std::pair<const char*, const char*>> files) {
    for (const auto& [name, bytes] : files) TempFolders::WriteFile(folder / name, bytes);
  }
  // Gives paths relative to the folder with forward slashes, folders marked by a trailing slash. A
  // missing folder gives the same empty set as an empty one. The iterator does not descend into
  // directory links, but is_directory looks through them, so a link copied into a package would
  // still show as one entry.
  static std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.insert(fs::relative(e.path(), folder).generic_string() + (e.is_directory() ? "/" : ""));
    return names;
  }
  // Opens window W from its menu entry and runs `inside` while it is shown; true when it
  // was shown modal and has closed by the end.
  template <class W>
  bool FromEntry(const char* entryName, const std::function<void(W*)>& inside) {
    QAction* entry = frmEditor::Get().Entry(entryName);
    EXPECT_TRUE(entry && entry->isEnabled()) << entryName;
    bool modal = false;
    // Registered before the trigger, because the window opens during it. The callback holds
    // references to this function's locals, so it has to run before the function returns.
    WhenOpen<W>([&](W* w) {
      modal = w->isModal();
      inside(w);
      // An ASSERT that fails in `inside` returns from that lambda alone, so this close is still
      // reached and the window does not stay open.
      w->close();
    });
    entry->trigger();
    Settle();
    return modal && ui::OpenWindow<W>() == nullptr;
  }
  // Closes the zip window once the script has no answer left and its work has ended (a
  // close while it zips is its Abort, not a close).
  static void CloseZipWhenDone(frmNewZip* zip, const ui::Script& script) {
    // Looks again every 10 ms by setting a new timer, so the event loop keeps running between
    // looks and the stack does not grow. With the zip window as context, the timer is dropped if
    // the window is destroyed first; the script is held by reference and must outlive the window.
    QTimer::singleShot(10, zip, [zip, &script] {
      if (script.Remaining() > 0 || ui::BusyScope::Active()) CloseZipWhenDone(zip, script);
      else zip->close();
    });
  }
  static std::string ListRow(const frmFolder3* w, int row) { return w->List1->item(row)->text().toStdString(); }
};

// ---- Package Assets -----------------------------------------------------------------------

class AssetPackager : public Packagers {
 protected:
  // The base SetUp comes first, since it makes the program and simulator folders that these files
  // are put into. Diesel has a subfolder so that the tests can see whether a copy goes deeper than
  // the folder itself.
  void SetUp() override {
    Packagers::SetUp();
    Files(Diesel(), {{"Diesel.bin", "engine"}, {"Textures/body.ace", "paint"}});
    Files(Electric(), {{"Electric.bin", "electric"}});
  }
  fs::path Diesel() const { return Assets() / "Kuju/RailSimulator/RailVehicles/Diesel"; }
  fs::path Electric() const { return Assets() / "Kuju/RailSimulator/RailVehicles/Electric"; }
  // Where a simulator folder lands in a package: its path below the simulator folder is kept under
  // RailWorks. Diesel in package "Diesel" gives
  // Diesel/RailWorks/Assets/Kuju/RailSimulator/RailVehicles/Diesel.
  fs::path PackageCopy(const char* package, const fs::path& folder) const {
    return Program() / package / "RailWorks" / fs::relative(folder, Sim());
  }
};

// Follows one folder through the whole path: click, Add, Process, the zip question answered Yes,
// then the zip window. The script's answers are listed in the order in which the questions come.
TEST_F(AssetPackager, TheDieselFolderIsPackagedWithInstallerDataLineAndZip) {
  ui::Script script;
  script.Answer(ui::vbYes, "Your Assets are now saved in " + (Program() / "Diesel").string() +
                               "\r\nDo you wish them to be automatically zipped up ready for distribution?");
  script.Answer(ui::vbOK, "Click OK to start processing zip file");
  std::string zipFolder;
  EXPECT_TRUE(FromEntry<frmFolder3>("mnuPackAss", [&](frmFolder3* w) {
    EXPECT_EQ(w->windowTitle().toStdString(), "Select Folder containing your Assets");
    EXPECT_EQ(w->Command1->text().toStdString(), "Add to Package");
    EXPECT_EQ(w->Dir1->Path(), Internal(Assets())) << "the assets mode starts at Assets";
    EXPECT_EQ(w->Text2->text().toStdString(), "*.*");
    w->Dir1_Click(Internal(Diesel()));
    EXPECT_EQ(w->Text1->text().toStdString(), Diesel().string());
    // One, not two: body.ace lies in the Textures subfolder, and the file list shows just what is
    // directly in the clicked folder.
    EXPECT_EQ(w->File1->ListCount(), 1);
    w->Command1->click();
    EXPECT_EQ(w->State().Package, "Diesel");
    ASSERT_EQ(w->List1->count(), 1);
    EXPECT_EQ(ListRow(w, 0), "RailWorks\\Assets\\Kuju\\RailSimulator\\RailVehicles\\Diesel");
    // Set up before Command3 is clicked, because the zip window opens while that click is still
    // being handled.
    WhenOpen<frmNewZip>([&](frmNewZip* zip) {
      zipFolder = zip->Handed().packageFolder;
      CloseZipWhenDone(zip, script);
    });
    w->Command3->click();
    // The folder last clicked keeps its full path: a further Add records it whole.
    EXPECT_EQ(AssetPackageFolder.path, Internal(Diesel()));
  }));
  // The zip window is handed the package's bare name, not its full path.
  EXPECT_EQ(zipFolder, "Diesel");
  EXPECT_TRUE(fs::exists(Program() / "Diesel.zip"));
  EXPECT_EQ(Listing(PackageCopy("Diesel", Diesel())),
            (std::set<std::string>{"Diesel.bin", "Textures/", "Textures/body.ace"}));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Diesel/Pellowin.exe"), kInstaller);
  // The data line is the folder's path below the simulator, cut after its third part: Assets, then
  // the two folder levels under it. RailVehicles and Diesel are dropped.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Diesel/Pellowin.ggg"), "Assets\\Kuju\\RailSimulator\r\n");
  // The batch is compared byte for byte, with its closing blank line. Xcopy's /I takes a missing
  // target as a folder, /C goes on after an error and /S takes subfolders that are not empty. This
  // packager leaves the batch in place after the run, unlike the reskin packager.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles/Packaging/do_read.bat"),
            "call Xcopy \"" + Internal(Diesel()) + "\\*.*\" \"" + Internal(Program() / "Diesel") +
                "\\RailWorks\\Assets\\Kuju\\RailSimulator\\RailVehicles\\Diesel\\*.*\" /I /C /S\r\n\r\n");
}

// The first folder added names this opening's package, and Process and the zip window
// use it.
TEST_F(AssetPackager, TheFirstFolderAddedNamesThePackage) {
  ui::Script script;
  script.Answer(ui::vbNo, "Your Assets are now saved in " + (Program() / "Diesel").string());
  EXPECT_TRUE(FromEntry<frmFolder3>("mnuPackAss", [&](frmFolder3* w) {
    w->Dir1_Click(Internal(Diesel()));
    w->Command1->click();
    w->Dir1_Click(Internal(Electric()));
    w->Command1->click();
    w->Command3->click();
  }));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(fs::exists(Program() / "Parcels evening"));
  // Electric was added second, so its copy lies inside the Diesel package rather than in one of
  // its own name.
  EXPECT_EQ(Listing(PackageCopy("Diesel", Electric())), std::set<std::string>{"Electric.bin"});
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Diesel/Pellowin.exe"), kInstaller);
}

TEST_F(AssetPackager, DataLinesAndRelativePathsFollowTheSimulatorFolder) {
  struct DataCase {
    const char* below;
    std::optional<std::string> line;
  };
  // A path of more than three parts is cut to three, and one of exactly three is kept whole.
  // "Assets\Kuju" has two and gives "Assets" alone. The letter case is kept, so "assets" stays
  // lower case, and a path that does not start with Assets gives no line.
  for (const DataCase& c : {DataCase{"Assets\\Kuju\\RailSimulator\\RailVehicles\\Diesel", "Assets\\Kuju\\RailSimulator"},
                            DataCase{"Assets\\Kuju\\RailSimulator", "Assets\\Kuju\\RailSimulator"},
                            DataCase{"Assets\\Kuju", "Assets"}, DataCase{"assets\\K\\P\\x", "assets\\K\\P"},
                            DataCase{"Content\\Routes\\x", std::nullopt}}) {
    SCOPED_TRACE(c.below);
    EXPECT_EQ(packaging::DataFileLine(c.below), c.line);
  }
  struct RelativeCase {
    const char* path;
    const char* simulator;
    std::optional<std::string> relative;
  };
  for (const RelativeCase& c : {
           // In the letter case of the path, from the simulator folder's own name.
           RelativeCase{"D:\\railworks\\Assets\\X", "D:\\RailWorks", "railworks\\Assets\\X"},
           RelativeCase{"D:\\RailWorks\\ASSETS\\Kuju\\", "d:\\railworks\\", "RailWorks\\ASSETS\\Kuju"},
           // Not from the first "RailWorks" of the path.
           RelativeCase{"D:\\RailWorks\\Backup\\Steam\\Assets\\K", "D:\\RailWorks\\Backup\\Steam", "Steam\\Assets\\K"},
           RelativeCase{"D:\\RailWorks\\Assets", "D:\\RailWorks", std::nullopt},
           RelativeCase{"D:\\RailWorks\\Content\\Routes\\R", "D:\\RailWorks", std::nullopt},
           RelativeCase{"D:\\RailWorks2\\Assets\\K", "D:\\RailWorks", std::nullopt},
           RelativeCase{"D:\\RailWorks\\Assets\\K", "", std::nullopt},
       }) {
    SCOPED_TRACE(c.path);
    // The simulator folder is matched without regard to letter case or a closing backslash, and
    // the match has to end at a separator: RailWorks2 is not RailWorks. The Assets folder itself
    // gives nothing, as a folder below it is needed, and so does an empty simulator path.
    EXPECT_EQ(packaging::BelowSimulator(c.path, c.simulator), c.relative);
  }
}

TEST_F(AssetPackager, RemoveDropsTheCopyAndANewOpeningStartsEmpty) {
  {
    // This script lives in its own block, so it is gone before the second opening sets up another
    // one.
    ui::Script script;
    script.Answer(ui::vbNo, "Your Assets are now saved in");
    EXPECT_TRUE(FromEntry<frmFolder3>("mnuPackAss", [&](frmFolder3* w) {
      w->Dir1_Click(Internal(Diesel()));
      w->Command1->click();
      w->Dir1_Click(Internal(Electric()));
      w->Command1->click();
      ASSERT_EQ(w->List1->count(), 2);
      // Command4 takes out the selected row, so the row is selected first. Row 0 is Diesel, the
      // folder that also gave the package its name.
      w->List1->item(0)->setSelected(true);
      w->Command4->click();
      ASSERT_EQ(w->List1->count(), 1);
      EXPECT_EQ(ListRow(w, 0), "RailWorks\\Assets\\Kuju\\RailSimulator\\RailVehicles\\Electric");
      w->Command3->click();
    }));
  }
  EXPECT_FALSE(fs::exists(PackageCopy("Diesel", Diesel()))) << "a removed folder is not copied";
  // The package is still called Diesel although that folder was removed: the name is set by the
  // first Add and is not taken back.
  EXPECT_EQ(Listing(PackageCopy("Diesel", Electric())), (std::set<std::string>{"Electric.bin"}));
  ui::Script script;
  script.Answer(ui::vbOK, "Nothing has been added to the package");
  EXPECT_TRUE(FromEntry<frmFolder3>("mnuPackAss", [&](frmFolder3* w) {
    EXPECT_EQ(w->List1->count(), 0);
    w->Command3->click();
  }));
  // With no package named, a path built from the empty name would end in the program folder
  // itself, so that is where stray files would turn up.
  EXPECT_FALSE(fs::exists(Program() / "Pellowin.exe"));
  EXPECT_FALSE(fs::exists(Program() / "Pellowin.ggg"));
}

TEST_F(AssetPackager, AnExistingPackageIsReusedAfterTheCopysOwnQuestion) {
  // Three files clash with the new package, but one Overwrite answer is enough: Diesel.bin is the
  // copy's clash, while the installer and the data file are replaced without a question. Extra.bin
  // has no counterpart in the source.
  Files(PackageCopy("Diesel", Diesel()), {{"Diesel.bin", "old engine"}, {"Extra.bin", "kept"}});
  TempFolders::WriteFile(Program() / "Diesel/Pellowin.ggg", "old line\r\n");
  TempFolders::WriteFile(Program() / "Diesel/Pellowin.exe", "old installer");
  ui::Script script;
  script.Answer(ui::vbYes, "Overwrite");
  script.Answer(ui::vbNo, "Your Assets are now saved in");
  EXPECT_TRUE(FromEntry<frmFolder3>("mnuPackAss", [&](frmFolder3* w) {
    w->Dir1_Click(Internal(Diesel()));
    w->Command1->click();
    w->Command3->click();
  }));
  EXPECT_EQ(TempFolders::ReadFile(PackageCopy("Diesel", Diesel()) / "Diesel.bin"), "engine");
  EXPECT_EQ(TempFolders::ReadFile(PackageCopy("Diesel", Diesel()) / "Extra.bin"), "kept");
  // The old line is gone: the data file is written anew, not added to.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Diesel/Pellowin.ggg"), "Assets\\Kuju\\RailSimulator\r\n");
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Diesel/Pellowin.exe"), kInstaller);
}

TEST_F(AssetPackager, RefusedFoldersAndAMissingInstaller) {
  // A percent sign starts a variable in a batch file, yet this folder must be accepted and copied
  // under its exact name. A double quote would end the quoted path in the copy line, so the next
  // folder must be refused.
  const fs::path percent = Assets() / "Kuju/RailSimulator/RailVehicles/100%Loco";
  const fs::path quoted = Assets() / "Kuju/Bad\"Product/Loco";
  Files(percent, {{"Loco.bin", "loco"}});
  Files(quoted, {{"Loco.bin", "loco"}});
  fs::create_directories(Sim() / "Content/Routes");
  // Without its source the installer cannot be copied. Process reports that and still goes on to
  // the data file and the closing question.
  fs::remove(Program() / "Quarnel.exe");
  ui::Script script;
  script.Answer(ui::vbOK, "Only a folder inside the simulator's Assets folder");
  script.Answer(ui::vbOK, "cannot be written into a copy batch");
  script.Answer(ui::vbOK, "File not found");  // the installer, through the error reporter
  script.Answer(ui::vbNo, "Your Assets are now saved in");
  EXPECT_TRUE(FromEntry<frmFolder3>("mnuPackAss", [&](frmFolder3* w) {
    w->Dir1_Click(Internal(Sim() / "Content/Routes"));
    w->Command1->click();
    w->Dir1_Click(Internal(quoted));
    w->Command1->click();
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->State().Package, "") << "a refused folder names no package";
    w->Dir1_Click(Internal(percent));
    w->Command1->click();
    w->Command3->click();
  }));
  // Index 2 is the third message, the missing installer. The two refusals before it take places 0
  // and 1.
  EXPECT_EQ(script.Shown()[2].style, ui::vbCritical);
  EXPECT_EQ(TempFolders::ReadFile(PackageCopy("100%Loco", percent) / "Loco.bin"), "loco") << "% is copied as written";
  EXPECT_FALSE(fs::exists(Program() / "100%Loco/Pellowin.exe"));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "100%Loco/Pellowin.ggg"), "Assets\\Kuju\\RailSimulator\r\n");
}

TEST_F(AssetPackager, AFolderGoneBeforeItsClickNamesTheLastFolderAsAPersonReadsIt) {
  ui::Script script;
  EXPECT_TRUE(FromEntry<frmFolder3>("mnuPackAss", [&](frmFolder3* w) {
    w->Dir1_Click(Internal(Diesel()));
    // Queued after the good click, as the message is to name the folder of that click and not the
    // missing one. The list then stays on the good folder.
    script.Answer(ui::vbOK, "strasset = " + paths::DisplayText(Internal(Diesel())) +
                                "\r\nstritem = RailWorks\\Assets\\Kuju\\RailSimulator\\RailVehicles\\Diesel");
    w->Dir1_Click(Internal(Diesel() / "gone"));
    EXPECT_EQ(w->Dir1->Path(), Internal(Diesel()));
  }));
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(AssetPackager, LayoutHoldsAtSmallAndLargeSizes) {
  ui::Script script;
  frmFolder3* w = ui::LoadWindow<frmFolder3>(frmFolder3::Request{.assetsFolderMode = true});
  w->show();
  for (const QSize size : {QSize(200, 300), QSize(1200, 900)}) {
    w->resize(size);
    Settle();
    // Only the large size is checked for layout problems; the 200 pixel width just has to be laid
    // out without failing.
    if (size.width() > 600) {
      const std::vector<std::string> problems = layoutcheck::Problems(w);
      EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
      EXPECT_GT(w->List1->height(), 250) << "the lists grow with the window";
    }
  }
  // At 96 dots per inch a pixel is 15 twips, so 40 pixels are 600 twips, below that limit.
  w->resize(40, 40);  // narrower than 1,000 twips: nothing is placed at a negative size
  EXPECT_GE(w->Drive1->width(), 0);
  frmFolder4* reskins = ui::LoadWindow<frmFolder4>(frmFolder4::Request{});
  reskins->show();
  Settle();
  const std::vector<std::string> fixed = layoutcheck::Problems(reskins);
  EXPECT_TRUE(fixed.empty()) << (fixed.empty() ? "" : fixed.front());
}

// ---- Package Reskins ----------------------------------------------------------------------

// Four bytes that, appended to `prefix`, give the CRC-32 `target`.
std::string ForgedTail(const std::string& prefix, uint32_t target) {
  // Works backwards from the target. A forward step is (reg >> 8) ^ table[j], so the register's
  // top byte comes from table[j] alone and tells which entry was used. After four steps nothing of
  // the starting register is left, so the four indices alone fix the result.
  const auto& table = clsCRC::Crc32Table();
  // Undoes the final inversion of CRC-32. For the target 0xFFFFFFFF the register is 0, each index
  // found is 0, and the tail is simply the prefix's own register, lowest byte first.
  uint32_t reg = target ^ 0xFFFFFFFFu;
  int index[4];
  // Filled from the last index to the first, since the last step is the one that can be read off
  // the target. The search ends because the 256 entries have different top bytes.
  for (int i = 3; i >= 0; --i) {
    int j = 0;
    while ((table[static_cast<size_t>(j)] >> 24) != (reg >> 24)) ++j;
    index[i] = j;
    // Takes the step back. The low byte of the earlier register is not known and stays 0, which
    // does no harm: the remaining rounds read just the bytes already recovered.
    reg = (reg ^ table[static_cast<size_t>(j)]) << 8;
  }
  uint32_t forward = clsCRC::Crc32ByTable(0xFFFFFFFFu, prefix);
  std::string tail;
  for (const int j : index) {
    // A step's index is the register's low byte xor the input byte, so the same xor turns the
    // wanted index back into the byte to append. Crc32ByTable has to give the raw register here,
    // without the final inversion.
    const char b = static_cast<char>((forward ^ static_cast<uint32_t>(j)) & 0xFF);
    tail += b;
    forward = clsCRC::Crc32ByTable(forward, std::string(1, b));
  }
  return tail;
}

// Fixture with a base and a reskin whose files each try one rule of the comparison. Of the
// reskin's ten files four are dropped from the package and six stay.
class ReskinPackager : public Packagers {
 protected:
  void SetUp() override {
    Packagers::SetUp();
    clsCRC crc;
    const std::string collide = "AAAAAAAA";
    // Both files are 8 bytes long and have the same CRC-32 but different bytes. A comparison by
    // size and checksum alone would take them for equal and lose the reskin's file.
    const std::string forged = "BBBB" + ForgedTail("BBBB", static_cast<uint32_t>(*crc.CalculateBytes(collide)));
    Files(Base(), {{"Body.ace", "BODY"},
                   {"changed.ace", "OLD"},
                   {"empty.bin", ""},
                   {"Description.html", "same"},
                   {"image.png", "same"},
                   {"A/twice.ace", "ONE"},
                   {"A/dup.ace", "ONE"},
                   {"B/dup.ace", "TWO"},
                   {"Textures/cab.ace", "CAB"}});
    TempFolders::WriteFile(Base() / "collide.bin", collide);
    // body.ACE matches Body.ace whatever the letter case, twice.ace matches a file in another
    // folder of the base, and two empty files are equal. Description.html and image.png stay in
    // the package although they are equal. Sub/dup.ace stays too: the base has two files of that
    // name, and A/dup.ace differs.
    Files(Reskin(), {{"body.ACE", "BODY"},
                     {"changed.ace", "NEW"},
                     {"empty.bin", ""},
                     {"Description.html", "same"},
                     {"image.png", "same"},
                     {"twice.ace", "ONE"},
                     {"unmatched.ace", "X"},
                     {"Sub/dup.ace", "TWO"},
                     {"Textures/cab.ace", "CAB"}});
    TempFolders::WriteFile(Reskin() / "collide.bin", forged);
    fs::create_directories(Reskin() / "Empty");
  }
  fs::path Base() const { return Assets() / "P/Prod/RailVehicles/Base"; }
  fs::path Reskin() const { return Assets() / "P/Prod/RailVehicles/Reskin"; }
  fs::path PackageReskin() const { return Program() / "Reskin/RailWorks/Assets/P/Prod/RailVehicles/Reskin"; }
  // Process on the two folders as the user clicks them, with the given answers.
  void Process(frmFolder4* w, const fs::path& reskin, const fs::path& base) {
    // The reskin has to be clicked first: that click also moves the base list, so a base chosen
    // earlier would no longer be the one shown.
    w->Dir1_Click(Internal(reskin));
    EXPECT_EQ(w->Dir2->Path(), Internal(reskin)) << "the base list moves to the reskin";
    w->Dir2_Click(Internal(base));
    w->Command5->click();
  }
  static constexpr char kReadMe[] =
      "Installation Instructions:-\r\n"
      "\r\n"
      "Unzip this package to a temporary folder, e.g. C:\\Temp and click on Pellowin.exe\r\n"
      "The installer will open and should display the path of your TrainSimulator 2019 folder\r\n"
      "If not click on the '....' button and navigate to your TrainSimulator 2019 folder in Steam\r\n"
      "Click the 'Install to TrainSimulator 2019' button and thats it\r\n"
      "\r\n";
};

TEST_F(ReskinPackager, UnchangedFilesLeaveThePackageForCopyLinesAndASecondProcessWritesTheSameFiles) {
  // The paths start below Assets, the folder InstallMe.bat lies in. The copy takes the base's
  // spelling, Body.ace for the reskin's body.ACE, and a blank line closes the block.
  const std::string block =
      "Copy \"P\\Prod\\RailVehicles\\Base\\Body.ace\" \"P\\Prod\\RailVehicles\\Reskin\\Body.ace\"\r\n"
      "Copy \"P\\Prod\\RailVehicles\\Base\\empty.bin\" \"P\\Prod\\RailVehicles\\Reskin\\empty.bin\"\r\n"
      "Copy \"P\\Prod\\RailVehicles\\Base\\A\\twice.ace\" \"P\\Prod\\RailVehicles\\Reskin\\twice.ace\"\r\n"
      "Copy \"P\\Prod\\RailVehicles\\Base\\Textures\\cab.ace\" \"P\\Prod\\RailVehicles\\Reskin\\Textures\\cab.ace\"\r\n"
      "\r\n";
  // Textures stays as an empty folder after its one file has left, and the reskin's own empty
  // folder is copied as well.
  const std::set<std::string> kept{"changed.ace", "collide.bin", "Description.html", "image.png", "unmatched.ace",
                                   "Sub/",        "Sub/dup.ace", "Empty/",           "Textures/"};
  ui::Script script;
  script.Answer(ui::vbNo, "Your Reskins are now saved in " + (Program() / "Reskin").string() +
                              "\r\nDo you wish them to be automatically zipped up ready for distribution?");
  // Six questions, because six of the ten files are still in the package after the first Process.
  // The four dropped ones are copied again without a clash.
  for (int i = 0; i < 6; ++i) script.Answer(ui::vbYes, "Overwrite");  // the second copy's own questions
  script.Answer(ui::vbNo, "Your Reskins are now saved in");
  EXPECT_TRUE(FromEntry<frmFolder4>("mnuReskin", [&](frmFolder4* w) {
    EXPECT_EQ(w->Command5->text().toStdString(), "Process");
    EXPECT_EQ(w->Label2->text().toStdString(), "Reskinned from:-");
    EXPECT_EQ(w->Dir1->Path(), Internal(Assets()));
    EXPECT_EQ(w->Dir2->Path(), Internal(Assets()));
    Process(w, Reskin(), Base());
    EXPECT_EQ(w->State().Package, "Reskin");
    EXPECT_EQ(Listing(PackageReskin()), kept);
    EXPECT_EQ(TempFolders::ReadFile(Program() / "Reskin/RailWorks/Assets/InstallMe.bat"), block);
    // Nine files from the list in SetUp and collide.bin, which is written apart.
    EXPECT_EQ(w->State().BaseFiles.size(), 10u);
    w->Command5->click();
  }));
  EXPECT_EQ(Listing(PackageReskin()), kept);
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Reskin/RailWorks/Assets/InstallMe.bat"), block);
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Reskin/ReadMe.txt"), kReadMe);
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Reskin/Pellowin.exe"), kInstaller);
  EXPECT_FALSE(fs::exists(Program() / "TempFiles/Packaging/do_read.bat")) << "the copy batch is deleted after its run";
}

// Links in the base (a loop, a folder outside) and in the reskin (a loop back up) are
// never followed: the base lists its own files once, and the package mirrors the
// reskin's own folders only.
TEST_F(ReskinPackager, LinksInTheBaseOrTheReskinAreNeverFollowed) {
  const fs::path outside = Sim().parent_path() / "Outside";
  Files(outside, {{"Body.ace", "BODY"}, {"Deep/cab.ace", "CAB"}});
  // A link to its own folder, which would repeat the base without end. The next one leads out of
  // the simulator to files equal to the reskin's, so following it would offer false sources for
  // copy lines.
  fs::create_directory_symlink(".", Base() / "self");
  fs::create_directory_symlink(outside, Base() / "ext");
  // The target is taken from the folder holding the link, so ".." means the reskin itself.
  fs::create_directory_symlink("..", Reskin() / "Textures" / "loop");
  const std::set<std::string> kept{"changed.ace", "collide.bin", "Description.html", "image.png", "unmatched.ace",
                                   "Sub/",        "Sub/dup.ace", "Empty/",           "Textures/"};
  ui::Script script;
  script.Answer(ui::vbNo, "Your Reskins are now saved in");
  EXPECT_TRUE(FromEntry<frmFolder4>("mnuReskin", [&](frmFolder4* w) {
    Process(w, Reskin(), Base());
    EXPECT_EQ(w->State().BaseFiles.size(), 10u);
  }));
  // The sets must be equal, so an entry "Textures/loop/" would fail this, even as a bare link.
  EXPECT_EQ(Listing(PackageReskin()), kept);
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Reskin/RailWorks/Assets/InstallMe.bat").find("\\ext\\"), std::string::npos);
}

// A package another packager named earlier (its window closed, the name left behind) is
// not this opening's: the reskin makes its own package, and every reskin processed into
// it keeps its lines in InstallMe.bat once, however often it is processed.
TEST_F(ReskinPackager, EachOpeningMakesItsOwnPackageHoldingEachReskinsLinesOnce) {
  const fs::path other = Assets() / "P/Prod/RailVehicles/Other";
  Files(other, {{"Body.ace", "BODY"}, {"new.ace", "NEW"}});
  const std::string reskinLine =
      "Copy \"P\\Prod\\RailVehicles\\Base\\Body.ace\" \"P\\Prod\\RailVehicles\\Reskin\\Body.ace\"\r\n";
  const std::string otherBlock =
      "Copy \"P\\Prod\\RailVehicles\\Base\\Body.ace\" \"P\\Prod\\RailVehicles\\Other\\Body.ace\"\r\n\r\n";
  ui::Script script;
  // Three Process runs give three closing questions, and all name the package Reskin, the first
  // one processed. The second run asks nothing about overwriting, because Other is new to the
  // package.
  script.Answer(ui::vbNo, "Your Reskins are now saved in " + (Program() / "Reskin").string());
  script.Answer(ui::vbNo, "Your Reskins are now saved in " + (Program() / "Reskin").string());
  for (int i = 0; i < 6; ++i) script.Answer(ui::vbYes, "Overwrite");  // the reskin's second copy
  script.Answer(ui::vbNo, "Your Reskins are now saved in " + (Program() / "Reskin").string());
  std::string afterOther;
  EXPECT_TRUE(FromEntry<frmFolder4>("mnuReskin", [&](frmFolder4* w) {
    Process(w, Reskin(), Base());
    Process(w, other, Base());
    afterOther = TempFolders::ReadFile(Program() / "Reskin/RailWorks/Assets/InstallMe.bat");
    Process(w, Reskin(), Base());
  }));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(fs::exists(Program() / "Parcels evening")) << "nothing goes into the other packager's package";
  const std::string installMe = TempFolders::ReadFile(Program() / "Reskin/RailWorks/Assets/InstallMe.bat");
  // Position 0: the first reskin's block keeps its place at the head of the file, also after it is
  // processed again behind Other's.
  EXPECT_EQ(installMe.find(reskinLine), 0u) << installMe;
  EXPECT_NE(installMe.find(otherBlock), std::string::npos) << installMe;
  EXPECT_EQ(installMe, afterOther) << "processing a reskin again writes the same lines";
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Reskin/ReadMe.txt"), kReadMe);
  EXPECT_EQ(Listing(Program() / "Reskin/RailWorks/Assets/P/Prod/RailVehicles/Other"),
            std::set<std::string>{"new.ace"});
}

TEST_F(ReskinPackager, NoEqualFileGivesAnEmptyLineAndYesOffersTheZipWindow) {
  const fs::path other = Assets() / "P/Prod/RailVehicles/Other";
  Files(other, {{"changed.ace", "CHANGED"}, {"unmatched.ace", "X"}});
  ui::Script script;
  script.Answer(ui::vbYes, "Your Reskins are now saved in");
  // Cancel turns the zipping down once its window is open, so this test covers the offer alone.
  script.Answer(ui::vbCancel, "Click OK to start processing zip file");
  std::string zipFolder;
  EXPECT_TRUE(FromEntry<frmFolder4>("mnuReskin", [&](frmFolder4* w) {
    // Has to be in place before Process, whose last click opens the zip window.
    WhenOpen<frmNewZip>([&](frmNewZip* zip) {
      zipFolder = zip->Handed().packageFolder;
      CloseZipWhenDone(zip, script);
    });
    Process(w, other, Base());
  }));
  EXPECT_EQ(zipFolder, "Other");
  // With no file to copy back the batch is still written, holding just the blank line that closes
  // a block.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "Other/RailWorks/Assets/InstallMe.bat"), "\r\n");
  EXPECT_EQ(Listing(Program() / "Other/RailWorks/Assets/P/Prod/RailVehicles/Other"),
            (std::set<std::string>{"changed.ace", "unmatched.ace"}));
}

// Opened from its menu entry, both boxes are empty; Process before the reskin folder is
// clicked names that folder, and then the base folder until it is clicked too.
TEST_F(ReskinPackager, ProcessNamesTheFolderNotYetChosen) {
  EXPECT_TRUE(FromEntry<frmFolder4>("mnuReskin", [&](frmFolder4* w) {
    EXPECT_EQ(w->Text1->text().toStdString(), "");
    EXPECT_EQ(w->Text2->text().toStdString(), "");
    {
      ui::Script script;
      script.Answer(ui::vbOK, "You do not appear to have selected the folder of your ReSkinned object.");
      w->Command5->click();
      ASSERT_EQ(script.Shown().size(), 1u);
      // An answer may be given as a mere part of the message, as other tests do, so the full text
      // is compared here.
      EXPECT_EQ(script.Shown()[0].text, "You do not appear to have selected the folder of your ReSkinned object.");
      EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
    }
    w->Dir1_Click(Internal(Reskin()));
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected the folder of your Original object.");
    w->Command5->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }));
  EXPECT_TRUE(Listing(Program() / "Reskin").empty());
}

TEST_F(ReskinPackager, AFolderGoneBeforeItsClickNamesTheReskinAsAPersonReadsIt) {
  frmFolder4* w = ui::LoadWindow<frmFolder4>(frmFolder4::Request{.assetsFolderMode = true});
  w->Dir1_Click(Internal(Reskin()));
  const std::string shown = "strasset = " + paths::DisplayText(Internal(Reskin())) + "\r\nstritem = ";
  ui::Script script;
  // Two answers with the same text: a missing folder in the base list is reported with the
  // reskin's path too, as no base has been chosen.
  script.Answer(ui::vbOK, shown).Answer(ui::vbOK, shown);
  w->Dir1_Click(Internal(Reskin() / "gone"));
  w->Dir2_Click(Internal(Base() / "gone"));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(w->Dir1->Path(), Internal(Reskin()));
  CloseForGood(w);
}

TEST_F(ReskinPackager, FoldersThatCannotMakeAPackageAreRefused) {
  const fs::path inside = Reskin() / "Textures";
  fs::create_directories(Sim() / "Content/Routes");
  struct Case {
    fs::path reskin, base;
    const char* message;
  };
  // Neither folder may be the other or lie inside it, in both directions, and both must lie inside
  // Assets. The message tells which of the two is at fault.
  const Case cases[] = {
      {Reskin(), Reskin(), "must be another folder"},
      {Reskin(), inside, "must be another folder"},
      {inside, Reskin(), "must be another folder"},
      {Reskin(), Sim() / "Content/Routes", "Original object must lie inside the simulator's Assets"},
      {Sim() / "Content/Routes", Base(), "ReSkinned object must lie inside the simulator's Assets"},
      // No base clicked: the base list shows the reskin, its box is still empty, and the
      // box is what counts.
      {Reskin(), fs::path(), "You do not appear to have selected the folder of your Original object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reskin.string() + " from " + c.base.string());
    // A new window for each case, so that no folder or package name is carried over from the case
    // before.
    frmFolder4* w = ui::LoadWindow<frmFolder4>(frmFolder4::Request{.assetsFolderMode = true});
    ui::Script script;
    script.Answer(ui::vbOK, c.message);
    w->Dir1_Click(Internal(c.reskin));
    if (!c.base.empty()) {
      // After the reskin's click the base list stands at the reskin, so it is sent back to Assets
      // before the case's own base is clicked.
      w->Dir2_Click(Internal(Assets()));
      w->Dir2_Click(Internal(c.base));
      EXPECT_EQ(w->BaseShown(), Internal(c.base));
    }
    w->Command5_Click();
    CloseForGood(w);
    // A refusal has to come before anything is written: no package folder, and no installer beside
    // the program, where an empty package name would put it.
    EXPECT_TRUE(Listing(Program() / "Reskin").empty());
    EXPECT_FALSE(fs::exists(Program() / "Pellowin.exe"));
  }
}

}  // namespace
