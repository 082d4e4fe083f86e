// The archive asset browser driven as a user drives it: opened through "AP Assets
// Editor", the pickers, "Find .ap files", the archive click and its entry list, the right
// press that classifies, "Open in Editor", the preview, the clears, "Save Grid" and the
// archive index, on archives made for each test.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QHeaderView>
#include <QMetaObject>
#include <QTableView>
#include <algorithm>
#include <filesystem>

#include "archives/frmAssetsAP.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintText.h"
#include "demo/DemoFolder.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Pictures.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/ZoomPicture.h"
#include "shell/EditorFixture.h"
#include "support/LaptopScreen.h"
#include "support/LayoutCheck.h"
#include "support/PictureChecks.h"
#include "support/TextureXml.h"
#include "support/WindowHelpers.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// The message shown both when a search has finished and when a right press has classified its
// entries, so one text serves the scripts for both commands.
constexpr const char* kAdded = "Selected items have been added to the grid.";

// Each test builds its own archives on disk, opens the browser through the editor's menu and calls
// the window's handlers directly. The helpers cover the usual path: search, archive click,
// selection, right press.
class AssetBrowser : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    fs::create_directories(Sim() / "Assets");
    StartEditor();
  }
  // Opening the browser while it is open only brings the same window forward, so one left behind
  // would carry its grids and counters into the next test. The report window is closed too,
  // because opening an XML entry loads it.
  void TearDown() override {
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    CloseForGood(ui::OpenWindow<frmAssetsAP>());
  }

  // The sample XML takes a detour over the disk: MakeBinary writes a file, and its bytes are read
  // back to become an archive entry. The counter gives each call its own file, b1.bin, then
  // b2.bin, so no call overwrites another's.
  std::string Bin(const std::string& xml) {
    const fs::path file = folders_.Root() / "bins" / ("b" + std::to_string(++made_) + ".bin");
    MakeBinary(file, xml);
    return TempFolders::ReadFile(file);
  }
  // The EngineType given here is what the results grid is later expected to show in column 5,
  // "Diesel". Further elements can be appended through the second argument.
  static std::string Loco(const std::string& name, const std::string& more = "") {
    return Blueprint("cEngineBlueprint", Named(name) + Element("EngineType", "Diesel") + more);
  }
  // A pack of rolling stock, scenery and parts in the product folder Kuju\Pack.
  fs::path MakePack() {
    // The two folders below Assets matter: the browser is expected to read "Kuju" as the provider
    // and "Pack" as the product from this path.
    const fs::path file = Sim() / "Assets/Kuju/Pack/Pack.ap";
    // Order counts, because the entry list shows each entry's index in the archive. The folder
    // entry is 0, so loco.bin is 1. Seven entries end in .bin, and the tests rely on that number:
    // loco, bogie, wagon, sim, house, crane and broken. Of these, the rolling stock box leaves
    // loco, wagon and crane.
    WriteZip(file, {
                       {.name = "RailVehicles/Diesel/Engine/", .folder = true},
                       {.name = "RailVehicles/Diesel/Engine/loco.bin", .bytes = Bin(Loco("Class 66"))},
                       {.name = "RailVehicles/Diesel/Engine/body.GeoPcDx", .bytes = "geometry"},
                       {.name = "RailVehicles/Diesel/Engine/Textures/body.TgPcDx", .bytes = "texture"},
                       {.name = "RailVehicles/Diesel/Bogies/bogie.bin",
                        .bytes = Bin(Blueprint("cBogieBlueprint", Named("Bogie")))},
                       {.name = "RailVehicles/Freight/Wagon/wagon.bin",
                        .bytes = Bin(Blueprint("cWagonBlueprint", Named("Box wagon")))},
                       {.name = "RailVehicles/Freight/Wagon/Simulation/sim.bin",
                        .bytes = Bin(Blueprint("cWagonSimulationBlueprint", Named("Sim")))},
                       {.name = "Scenery/Houses/house.bin",
                        .bytes = Bin(Blueprint("cSceneryBlueprint", Named("House") + Element("ValidInScenarios", "eTrue")))},
                       {.name = "Scenery/Interactive/crane.bin",
                        .bytes = Bin(Blueprint("cSceneryBlueprint", Named("Crane")))},
                       {.name = "Scenery/Houses/broken.bin", .bytes = "not a simulator file"},
                       {.name = "Scenario/ScenarioProperties.xml", .bytes = SampleXml("Scenario entry")},
                       {.name = "Readme.txt", .bytes = "read me"},
                   });
    return file;
  }

  // Returns null when the menu entry is missing, so callers check the result before using it. The
  // checks here are EXPECT because googletest's ASSERT macros can only be used in functions that
  // return void.
  frmAssetsAP* Open() {
    QAction* entry = frmEditor::Get().Entry("mnuAPEdit");
    EXPECT_NE(entry, nullptr);
    if (!entry) return nullptr;
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    return ui::OpenWindow<frmAssetsAP>();
  }
  // Opens the browser, finds the archives below Assets and lists the first one.
  frmAssetsAP* Listed(const std::string& filter = "*.bin", bool rollingStock = false) {
    frmAssetsAP* w = Open();
    if (!w) return nullptr;
    {
      // The script lives only as long as the search, so the caller can set up its own script for
      // the steps that follow.
      ui::Script script;
      script.Answer(ui::vbOK, kAdded);
      w->Command5_Click();
    }
    // The filter and the box have to be set before the archive click, which reads them while it
    // fills the list. A test that changes them later clicks the archive again.
    w->Text1->setEditText(cp1252::ToQString(filter));
    w->Check1->setChecked(rollingStock);
    // Row 0 holds the headings, so row 1 is the first archive found. The click handler works on
    // the selected row, hence the selection first.
    w->VSFG3->Select(1, 1);
    w->VSFG3_Click();
    return w;
  }
  // Reads one column downwards from the given row. Passing 1 leaves out the heading, or in the
  // entry list the blank first row; a start beyond the last row gives an empty result.
  static std::vector<std::string> Column(const FlexGrid* grid, long col, long from) {
    std::vector<std::string> cells;
    for (long r = from; r < grid->Rows(); ++r) cells.push_back(grid->TextMatrix(r, col));
    return cells;
  }
  // Compares the whole text of column 2, the entry's path with backslashes, and gives the first
  // match or -1. The search starts at row 0, so an empty name would find the blank first row.
  static long RowOf(const FlexGrid* grid, const std::string& name) {
    for (long r = 0; r < grid->Rows(); ++r)
      if (grid->TextMatrix(r, 2) == name) return r;
    return -1;
  }
  // Drops the whole selection first, so exactly the named entries end up selected. The order of
  // the names has no effect, since only rows are marked. A failed ASSERT leaves this helper but
  // not the calling test, which then goes on with a partial selection.
  static void SelectEntries(frmAssetsAP* w, std::initializer_list<std::string> names) {
    for (long r = 0; r < w->VSFG2->Rows(); ++r) w->VSFG2->SetIsSelected(r, false);
    for (const std::string& n : names) {
      const long r = RowOf(w->VSFG2, n);
      ASSERT_GE(r, 0) << n;
      w->VSFG2->SetIsSelected(r, true);
    }
  }
  // Presses the right button, 2, on the entry list, which extracts and classifies the selection.
  // The check on the script makes sure the closing message really came and was answered.
  void RightPress(frmAssetsAP* w) {
    ui::Script script;
    script.Answer(ui::vbOK, kAdded);
    w->VSFG2_MouseDown(2);
    EXPECT_EQ(script.Remaining(), 0u);
  }

  // Googletest builds a new fixture object for each test, so the numbering of the files begins at
  // 1 again every time.
  int made_ = 0;
};

TEST_F(AssetBrowser, OpensThroughItsMenuEntryAndLoads) {
  // Another window's work file in TempFiles survives the load.
  TempFolders::WriteFile(Program() / "TempFiles" / "other.xml", "kept");
  // A file left in the browser's own work folder, which has to be gone after loading, while
  // other.xml one level higher has to stay.
  TempFolders::WriteFile(Program() / "TempFiles" / "AssetsAP" / "old.bin", "left over");
  fs::create_directories(Sim() / "Assets");
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle(), "Build List of Assets in .AP files");
  EXPECT_EQ(w->Dir1->Path(), Internal(Sim() / "Assets"));
  EXPECT_EQ(cp1252::FromQString(w->Text2->text()), cp1252::FromQString(paths::Display(Internal(Sim() / "Assets"))));
  EXPECT_EQ(w->Text1->currentText(), "*.bin");
  EXPECT_TRUE(w->Label1->text().startsWith("INSTRUCTIONS\r\nSelect folder in top left box"));
  EXPECT_TRUE(w->Label1->text().endsWith("will show picture of item (if available)."));
  // isVisibleTo asks whether the control would show if the window did, so the result does not
  // depend on the state of the window itself.
  EXPECT_FALSE(w->List1->isVisibleTo(w));
  EXPECT_TRUE(w->Picture1->isVisibleTo(w));
  EXPECT_TRUE(TempFolders::ReadFile(Program() / "TempFiles" / "other.xml") == "kept");
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "AssetsAP" / "old.bin"));
  EXPECT_EQ(w->VSFG1->Cols(), 8);
  EXPECT_EQ(w->VSFG1->TextMatrix(0, 7), "Index");
  EXPECT_EQ(w->VSFG1->ColWidth(2), 6000);
  EXPECT_EQ(w->VSFG3->Cols(), 2);
  EXPECT_EQ(w->VSFG3->FixedRows(), 1);
  EXPECT_EQ(w->VSFG2->Rows(), 0);
  EXPECT_EQ(w->VSFG2->FixedRows(), 0);
  EXPECT_FALSE(w->mnuClone->isVisible());
  EXPECT_TRUE(w->mnuCloneDefault->isVisible());
  EXPECT_TRUE(w->mnuCProv->isVisible());
  // Emptying the filter puts "*.*" into it.
  w->Text1->setEditText("");
  EXPECT_EQ(w->Text1->currentText(), "*.*");
  // Opened again: the open window comes forward.
  frmEditor::Get().Entry("mnuAPEdit")->trigger();
  // The pointer is the same as before, so the second trigger made no second window.
  EXPECT_EQ(ui::OpenWindow<frmAssetsAP>(), w);
}

TEST_F(AssetBrowser, ATempFilesLinkedElsewhereKeepsWhatItPointsAt) {
  // TempFiles a link to a folder of the user's: what it points at is not the program's
  // to empty, neither as the window opens nor as an archive is chosen.
  TempFolders::WriteFile(folders_.Root() / "Mine" / "AssetsAP" / "mine.bin", "mine");
  fs::remove_all(Program() / "TempFiles");
  // The user's folder holds an AssetsAP folder of its own. Through the link it therefore lies
  // exactly where the browser's work folder would be, and emptying that path blindly would delete
  // mine.bin.
  fs::create_directory_symlink(folders_.Root() / "Mine", Program() / "TempFiles");
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  // Choosing an archive is the second moment at which the work folder gets emptied, so it is tried
  // as well as the opening.
  w->File1_Click();
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "Mine" / "AssetsAP" / "mine.bin"), "mine");
}

TEST_F(AssetBrowser, FindsArchivesBelowTheFolderAndAddsASecondSearchBelowTheFirst) {
  MakePack();
  WriteZip(Sim() / "Assets/Other/Set/Set.ap", {{.name = "a.bin", .bytes = "x"}});
  // The ending begins with the same letters as ".ap", so only a comparison of the whole ending
  // keeps this file out of the list.
  TempFolders::WriteFile(Sim() / "Assets/Other/Set/Set.apx", "not an archive");
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  // Set to something other than the default, so that the check after the searches can show that a
  // search leaves the filter alone.
  w->Text1->setEditText("*.GeoPcDx");
  for (int search = 0; search < 2; ++search) {
    ui::Script script;
    script.Answer(ui::vbOK, kAdded);
    w->Command5_Click();
    // The style is masked because it may carry other flags besides the information icon.
    EXPECT_EQ(script.Shown()[0].style & ui::vbInformation, ui::vbInformation);
  }
  EXPECT_FALSE(w->File1->isVisibleTo(w));
  // Two archives found twice, below one heading row: 1 + 2 + 2 = 5. The second search appends and
  // does not replace or merge duplicates.
  ASSERT_EQ(w->VSFG3->Rows(), 5);
  // The numbers in the first column begin at 0 again with every search.
  EXPECT_EQ(Column(w->VSFG3, 0, 1), (std::vector<std::string>{"0", "1", "0", "1"}));
  std::vector<std::string> paths = Column(w->VSFG3, 1, 1);
  // Only the two rows of the first search are sorted, since the test does not depend on the order
  // in which the folders are visited.
  std::sort(paths.begin(), paths.begin() + 2);
  EXPECT_EQ(paths[0], Internal(Sim() / "Assets/Kuju/Pack/Pack.ap"));
  EXPECT_EQ(paths[1], Internal(Sim() / "Assets/Other/Set/Set.ap"));
  // The label counts the archives of both searches, while ArchiveCounter below counts those of the
  // last search alone, which is 2. The leading blank is part of the expected text.
  EXPECT_EQ(w->Label5->text(), " 4");
  EXPECT_EQ(w->Text1->currentText(), "*.GeoPcDx");
  EXPECT_EQ(w->ArchiveCounter, 2);
  // A file the scanner hands over that does not end in ".ap" is not listed.
  w->SQ_FileMatch("Set.apx", Internal(Sim() / "Assets/Other/Set") + "\\");
  EXPECT_EQ(w->VSFG3->Rows(), 5);
}

TEST_F(AssetBrowser, TheClearsEmptyTheirGrids) {
  MakePack();
  frmAssetsAP* w = Listed();
  ASSERT_NE(w, nullptr);
  // Tabs separate the cells of a new row, so this fills the first three columns.
  w->VSFG1->AddItem("a\tb\tc");
  w->Command8_Click();  // Clear Results: no row at all, the label stays
  EXPECT_EQ(w->VSFG2->Rows(), 0);
  EXPECT_EQ(w->Label5->text(), " 1");
  // Clears the asset grid down to its headings and, unlike the clear before it, sets the label
  // back to "0".
  w->Command2_Click();
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  EXPECT_EQ(w->VSFG1->TextMatrix(0, 0), "Provider");
  EXPECT_EQ(w->Label5->text(), "0");
  w->Command6_Click();
  EXPECT_EQ(w->VSFG3->Rows(), 1);
  w->VSFG1->AddItem("a\tb\tc");
  w->Command7_Click();  // Clear All: each grid keeps one row
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  // One row is left here, where Clear Results leaves none. Code that walks the entry list has to
  // cope with both states.
  EXPECT_EQ(w->VSFG2->Rows(), 1);
  EXPECT_EQ(w->VSFG3->Rows(), 1);
  EXPECT_EQ(w->ArchiveCounter, 0);
  EXPECT_EQ(w->Label5->text(), "0");
  // An archive click on an empty archive list does nothing.
  ui::Script none;
  w->VSFG3_Click();
}

TEST_F(AssetBrowser, AnArchiveClickListsItsEntriesUnderTheFilters) {
  MakePack();
  frmAssetsAP* w = Listed("*.bin", true);
  ASSERT_NE(w, nullptr);
  // Provider and product come from the folders the archive lies in, Kuju\Pack, and not from
  // anything inside it.
  EXPECT_EQ(w->ArchiveProvider, "Kuju");
  EXPECT_EQ(w->ArchiveProduct, "Pack");
  ASSERT_GE(w->VSFG2->Rows(), 1);
  EXPECT_EQ(w->VSFG2->TextMatrix(0, 2), "") << "a blank first row";
  // Four of the seven .bin entries drop out: the bogie, the blueprint in a Simulation folder and
  // the two files in Scenery\Houses. The crane stays although it is scenery, because it lies below
  // Scenery\Interactive. The list shows backslashes where the archive has slashes.
  EXPECT_EQ(Column(w->VSFG2, 2, 1), (std::vector<std::string>{"RailVehicles\\Diesel\\Engine\\loco.bin",
                                                                "RailVehicles\\Freight\\Wagon\\wagon.bin",
                                                                "Scenery\\Interactive\\crane.bin"}));
  // Column 0 numbers the listed rows from 0, whatever was filtered out. Column 1 keeps the index
  // in the archive, and the two differ already in the first row.
  EXPECT_EQ(Column(w->VSFG2, 0, 1), (std::vector<std::string>{" 0", " 1", " 2"}));
  EXPECT_EQ(w->VSFG2->TextMatrix(1, 1), " 1") << "the entry's own index in the archive";
  // Without the box every .bin entry; with "*.*" none.
  w->Check1->setChecked(false);
  w->VSFG3_Click();
  // The blank first row plus the seven .bin entries of the pack.
  EXPECT_EQ(w->VSFG2->Rows(), 1 + 7);
  w->Text1->setEditText("*.*");
  w->VSFG3_Click();
  // Only the blank first row is left.
  EXPECT_EQ(w->VSFG2->Rows(), 1);
}

TEST_F(AssetBrowser, TheFileBoxListsAnArchiveAfterRenamingItsSplitVolumes) {
  MakePack();
  // Stands for a split volume beside the archive. Choosing the archive is expected to rename it
  // from Packz01 to Pack000, so the number drops by one.
  TempFolders::WriteFile(Sim() / "Assets/Kuju/Pack/Packz01", "volume 1");
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  // The folder has to be set first, because the file box can only select a name from the folder it
  // shows.
  w->Dir1->SetPath(Internal(Sim() / "Assets/Kuju/Pack"));
  ASSERT_TRUE(w->File1->SetFileName("Pack.ap"));
  w->File1_Click();
  EXPECT_TRUE(fs::exists(Sim() / "Assets/Kuju/Pack/Pack000"));
  EXPECT_EQ(w->ArchiveProvider, "Kuju");
  EXPECT_EQ(w->ArchiveProduct, "Pack");
  EXPECT_EQ(cp1252::FromQString(w->Text2->text()),
            cp1252::FromQString(paths::Display(Internal(Sim() / "Assets/Kuju/Pack/Pack.ap"))));
  EXPECT_EQ(w->VSFG2->Rows(), 1 + 7);
  // An archive that cannot be read is named with the reason.
  TempFolders::WriteFile(Sim() / "Assets/Kuju/Pack/Bad.ap", "not a zip");
  // Bad.ap was written after the box had read the folder, so the box has to read it again before
  // the name can be selected.
  w->File1->Refresh();
  ASSERT_TRUE(w->File1->SetFileName("Bad.ap"));
  ui::Script script;
  script.Answer(ui::vbOK, "Bad.ap cannot be opened:");
  w->File1_Click();
  // Not even the blank row remains: the entries of the archive shown before are gone and nothing
  // takes their place.
  EXPECT_EQ(w->VSFG2->Rows(), 0);
}

TEST_F(AssetBrowser, ARightPressExtractsAndClassifiesTheSelectedEntries) {
  MakePack();
  frmAssetsAP* w = Listed();
  ASSERT_NE(w, nullptr);
  // Five entries with three different outcomes: loco, wagon and house get a row, the simulation
  // blueprint is counted without one, and the broken file is neither counted nor listed.
  SelectEntries(w, {"RailVehicles\\Diesel\\Engine\\loco.bin", "RailVehicles\\Freight\\Wagon\\wagon.bin",
                    "Scenery\\Houses\\house.bin", "Scenery\\Houses\\broken.bin",
                    "RailVehicles\\Freight\\Wagon\\Simulation\\sim.bin"});
  RightPress(w);
  std::vector<std::string> rows;
  for (long r = 1; r < w->VSFG1->Rows(); ++r) {
    std::string row;
    for (long c = 0; c < 8; ++c) row += (c ? "|" : "") + w->VSFG1->TextMatrix(r, c);
    rows.push_back(row);
  }
  // Sorted because the order of the rows is not what is tested. Each row begins with the same
  // provider and product, so the paths decide the order.
  std::sort(rows.begin(), rows.end());
  // The simulation blueprint takes a number and gets no row; the broken file none at all.
  ASSERT_EQ(rows.size(), 3u);
  // The last cell is the row's running number, which depends on the order of classification. It is
  // taken from the row itself, so this comparison covers the other seven columns only.
  EXPECT_EQ(rows[0], "Kuju|Pack|RailVehicles\\Diesel\\Engine\\loco.bin|Class 66|Yes|Diesel|EngineBlueprint|" +
                         rows[0].substr(rows[0].rfind('|') + 1));
  EXPECT_NE(rows[1].find("|RailVehicles\\Freight\\Wagon\\wagon.bin|Box wagon|Yes|Freight Wagon|WagonBlueprint|"),
            std::string::npos);
  // The two bars after "Yes" enclose an empty cell: scenery has no kind in column 5, where the
  // loco has "Diesel" and the wagon "Freight Wagon".
  EXPECT_NE(rows[2].find("|Scenery\\Houses\\house.bin|House|Yes||SceneryBlueprint|"), std::string::npos);
  // Loco, wagon, house and the simulation blueprint make four, one more than the rows shown.
  EXPECT_EQ(w->MatchCounter, 4);
  // The XML beside each extracted blueprint is the user's to open, as the converter
  // writes it; a file that does not convert leaves none.
  const fs::path extracted = paths::ToNative(w->ExtractFolder);
  const fs::path engine = extracted / "RailVehicles" / "Diesel" / "Engine";
  // The same blueprint is converted a second time under another name, and the two files must agree
  // byte for byte.
  ASSERT_TRUE(converter::ToXml(paths::ToInternal(engine / "loco.bin"), paths::ToInternal(engine / "expected.xml")));
  EXPECT_EQ(TempFolders::ReadFile(engine / "loco.xml"), TempFolders::ReadFile(engine / "expected.xml"));
  EXPECT_FALSE(fs::exists(extracted / "Scenery" / "Houses" / "broken.xml"));
  // A second press classifies only what it extracted itself.
  SelectEntries(w, {"Scenery\\Houses\\house.bin"});
  RightPress(w);
  // The heading, three rows from the first press and one from the second. Had the second press
  // classified the earlier files again, there would be more.
  EXPECT_EQ(w->VSFG1->Rows(), 5);
  EXPECT_EQ(w->VSFG1->TextMatrix(4, 2), "Scenery\\Houses\\house.bin");
  // The running number starts again with each press, so the fourth row of the grid carries a 1.
  EXPECT_EQ(w->VSFG1->TextMatrix(4, 7), " 1");
  // Entries keep their folders below Extracted, so no copy lies directly in it.
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "AssetsAP" / "Extracted" / "loco.bin"));
}

// Entries of one file name in different folders of the archive, classified in one press:
// each is extracted under its own path and each gets its row, with its own path, name and
// class.
TEST_F(AssetBrowser, SameNamedEntriesOfDifferentFoldersEachGetTheirRow) {
  // Three entries called x.bin. If they were extracted into one flat folder, each would overwrite
  // the one before and only a single blueprint would be left to classify.
  WriteZip(Sim() / "Assets/Kuju/Same/Same.ap",
           {
               {.name = "RailVehicles/Diesel/Engine/x.bin", .bytes = Bin(Loco("Class 08"))},
               {.name = "RailVehicles/Diesel/Bogies/x.bin", .bytes = Bin(Blueprint("cBogieBlueprint", Named("Bogie")))},
               {.name = "Scenery/Houses/x.bin", .bytes = Bin(Blueprint("cSceneryBlueprint", Named("House")))},
           });
  frmAssetsAP* w = Listed();
  ASSERT_NE(w, nullptr);
  SelectEntries(w, {"RailVehicles\\Diesel\\Engine\\x.bin", "RailVehicles\\Diesel\\Bogies\\x.bin",
                    "Scenery\\Houses\\x.bin"});
  RightPress(w);
  std::vector<std::string> rows;
  for (long r = 1; r < w->VSFG1->Rows(); ++r)
    rows.push_back(w->VSFG1->TextMatrix(r, 2) + "|" + w->VSFG1->TextMatrix(r, 3) + "|" + w->VSFG1->TextMatrix(r, 6));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"RailVehicles\\Diesel\\Bogies\\x.bin|Bogie|BogieBlueprint",
                                            "RailVehicles\\Diesel\\Engine\\x.bin|Class 08|EngineBlueprint",
                                            "Scenery\\Houses\\x.bin|House|SceneryBlueprint"}));
  EXPECT_EQ(w->Label5->text().trimmed(), "3");
}

// The classification asks the file system the same questions for two blueprints as for
// six in one folder: the XML beside each is written without its folder looked up again.
TEST_F(AssetBrowser, ClassifyingMoreBlueprintsOfAFolderAsksNoMoreLookUps) {
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  w->Text1->setEditText("*.bin");
  std::vector<long long> asked;
  // A look-up made once per blueprint would make the two counts differ by at least four.
  for (const int count : {2, 6}) {
    const fs::path folder = folders_.Root() / ("extracted" + std::to_string(count));
    for (int i = 0; i < count; ++i)
      MakeBinary(folder / ("w" + std::to_string(i) + ".bin"),
                 Blueprint("cWagonBlueprint", Named("Wagon " + std::to_string(i))));
    // Empties the grid between the rounds, so the row count below belongs to the current round
    // alone.
    w->Command2_Click();
    // Points the classification straight at a prepared folder, so neither an archive nor an
    // extraction adds questions to the count.
    w->ExtractFolder = paths::ToInternal(folder);
    // The counter keeps running, so only the difference across GetStock counts.
    const long long before = paths::QuestionsAsked();
    w->GetStock();
    asked.push_back(paths::QuestionsAsked() - before);
    EXPECT_EQ(w->VSFG1->Rows() - 1, count);
    for (int i = 0; i < count; ++i)
      EXPECT_NE(TempFolders::ReadFile(folder / ("w" + std::to_string(i) + ".xml")).find("Wagon " + std::to_string(i)),
                std::string::npos);
  }
  EXPECT_EQ(asked[0], asked[1]);
}

TEST_F(AssetBrowser, SelectAllThenARightPressAlsoExtractsEntryZero) {
  // Entry 0 is a house the rolling-stock filter hides; the blank first row brings it in.
  const fs::path file = Sim() / "Assets/Kuju/Two/Two.ap";
  // The house has to be the first entry, because it is entry 0 that the blank row of the list
  // brings in.
  WriteZip(file, {
                     {.name = "Scenery/house.bin", .bytes = Bin(Blueprint("cSceneryBlueprint", Named("House")))},
                     {.name = "RailVehicles/Diesel/Engine/loco.bin", .bytes = Bin(Loco("Loco"))},
                 });
  frmAssetsAP* w = Listed("*.bin", true);
  ASSERT_NE(w, nullptr);
  // The blank row and the loco; the house is hidden by the filter.
  ASSERT_EQ(w->VSFG2->Rows(), 2);
  // Selects every row, the blank one included.
  w->Command13_Click();
  EXPECT_EQ(w->VSFG2->SelectedRows(), 2);
  RightPress(w);
  ASSERT_EQ(w->VSFG1->Rows(), 3);
  std::vector<std::string> paths = Column(w->VSFG1, 2, 1);
  std::sort(paths.begin(), paths.end());
  // The empty path belongs to the house, which was extracted through the blank row and so has no
  // listed path to show.
  EXPECT_EQ(paths, (std::vector<std::string>{"", "RailVehicles\\Diesel\\Engine\\loco.bin"}));
  EXPECT_EQ(w->Label5->text().trimmed(), "2");
}

TEST_F(AssetBrowser, TexturesGeometryAndOtherFilesGetTheArchivesProviderAndProduct) {
  MakePack();
  frmAssetsAP* w = Listed("*.GeoPcDx");
  ASSERT_NE(w, nullptr);
  SelectEntries(w, {"RailVehicles\\Diesel\\Engine\\body.GeoPcDx"});
  RightPress(w);
  ASSERT_EQ(w->VSFG1->Rows(), 2);
  EXPECT_EQ(w->VSFG1->TextMatrix(1, 0), "Kuju");
  EXPECT_EQ(w->VSFG1->TextMatrix(1, 2), "RailVehicles\\Diesel\\Engine\\body.GeoPcDx");
  // The geometry row has no running number, whereas the text file further down gets " 1".
  EXPECT_EQ(w->VSFG1->TextMatrix(1, 7), "");
  w->Text1->setEditText("*.txt");
  w->VSFG3_Click();
  SelectEntries(w, {"Readme.txt"});
  RightPress(w);
  // Results collect over several presses: the heading, the geometry row and now the text file.
  ASSERT_EQ(w->VSFG1->Rows(), 3);
  EXPECT_EQ(w->VSFG1->TextMatrix(2, 0), "Kuju");
  EXPECT_EQ(w->VSFG1->TextMatrix(2, 1), "Pack");
  EXPECT_EQ(w->VSFG1->TextMatrix(2, 2), "Readme.txt");
  EXPECT_EQ(w->VSFG1->TextMatrix(2, 7), " 1");
}

TEST_F(AssetBrowser, OpenInEditorShowsTheLastSelectedEntry) {
  MakePack();
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  {
    ui::Script script;
    // The text includes the line break and the run of blanks after it, exactly as the window shows
    // them.
    script.Answer(ui::vbOK, "You must Open an Archive before you can\r\n            Extract anything from it!");
    w->Command1_Click();
    EXPECT_EQ(script.Shown()[0].title, "Error");
  }
  // The browser is already open, so this goes on in the same window and now lists an archive.
  w = Listed("*.bin");
  // Three entries: all extracted with their folders, the last in the list's order shown.
  SelectEntries(w, {"Scenery\\Houses\\house.bin", "Scenery\\Interactive\\crane.bin",
                    "RailVehicles\\Diesel\\Engine\\loco.bin"});
  std::string extension;
  {
    ui::Script script;
    extension = w->Command1_Click();
  }
  // Entries opened for editing go to a folder of their own, apart from Extracted, where the right
  // press puts its files.
  const fs::path opened = Program() / "TempFiles" / "AssetsAP" / "Opened";
  EXPECT_TRUE(fs::exists(opened / "Scenery/Houses/house.bin"));
  EXPECT_TRUE(fs::exists(opened / "RailVehicles/Diesel/Engine/loco.bin"));
  // The crane was named second, but it is entry 8, after the loco (1) and the house (7), so it is
  // the last selected row.
  EXPECT_NE(frmEditor::Get().EditorText().find("Crane"), std::string::npos);
  EXPECT_EQ(frmEditor::Get().OpenFile().path, Internal(opened / "Scenery/Interactive/crane.bin"))
      << "a save writes to the extracted copy";
  EXPECT_EQ(extension, "bin");
  // An XML entry goes to the report window as text.
  w->Text1->setEditText("*.xml");
  w->VSFG3_Click();
  SelectEntries(w, {"Scenario\\ScenarioProperties.xml"});
  {
    ui::Script script;
    extension = w->Command1_Click();
  }
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_NE(frmReport::Instance()->Text().find("Scenario entry"), std::string::npos);
  EXPECT_EQ(extension, "xml");
  // Nothing selected: only says so.
  for (long r = 0; r < w->VSFG2->Rows(); ++r) w->VSFG2->SetIsSelected(r, false);
  ui::Script script;
  script.Answer(ui::vbOK, "Select the entries to open");
  w->Command1_Click();
}

TEST_F(AssetBrowser, SaveGridWritesByTheEndingAndTellsOfAnyOther) {
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  // One result row with all eight columns filled, below the headings the grid already has.
  w->VSFG1->AddItem("Kuju\tPack\ta.bin\tLoco, one\tYes\tDiesel\tEngineBlueprint\t 1");
  const fs::path reports = Program() / "Reports";
  struct Case {
    const char* name;
    // Only the beginning of each file is compared. "PK" opens every ordinary zip file, so the .xls
    // case is expected to hold a zip package.
    const char* starts;
  } cases[] = {{"grid.csv", "Provider,Product"}, {"grid.txt", "Provider\tProduct"}, {"grid.tab", "Provider\tProduct"},
               {"grid.xls", "PK"}};
  for (const Case& c : cases) {
    ui::Script script;
    // Answers the save dialog with this path; the ending of the name decides the format.
    script.File(Internal(reports / c.name));
    w->Command3_Click();
    ASSERT_TRUE(fs::exists(reports / c.name)) << c.name;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the file
    // begins with the text.
    EXPECT_EQ(TempFolders::ReadFile(reports / c.name).rfind(c.starts, 0), 0u) << c.name;
    EXPECT_EQ(script.Shown()[0].text, "Save Grid as File");
    EXPECT_EQ(script.Shown()[0].start, Internal(reports));
  }
  ui::Script script;
  // Two answers in the order they are needed: first the file name for the dialog, then the message
  // that nothing was saved.
  script.File(Internal(reports / "grid.doc")).Answer(ui::vbOK, "was not saved");
  w->Command3_Click();
  EXPECT_FALSE(fs::exists(reports / "grid.doc"));
}

TEST_F(AssetBrowser, TheArchiveIndexListsEveryArchiveRow) {
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  const fs::path index = Program() / "Data" / "AP-Index.csv";
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your AP-Index.csv file is in your Data folder");
    w->Command9_Click();
  }
  ASSERT_TRUE(fs::exists(index));
  // With no archive listed the file is still made, but it stays empty: the index has no heading
  // line.
  EXPECT_EQ(TempFolders::ReadFile(index), "");
  w->VSFG3->AddItem("0\tD:\\Archives\\Pack.ap");
  w->VSFG3->AddItem("1\tD:\\A, B\\Set.ap");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your AP-Index.csv file is in your Data folder");
    w->Command9_Click();
  }
  // Each path is cut at its last backslash into folder and file name, and each line ends with CR
  // LF.
  EXPECT_EQ(TempFolders::ReadFile(index), "D:\\Archives,Pack.ap\r\nD:\\A, B,Set.ap\r\n");
  // Writing the index moves the grid's selection along, so it ends on the last archive, row 2.
  EXPECT_EQ(w->VSFG3->Row(), 2);
  EXPECT_EQ(w->VSFG3->Col(), 1);
}

TEST_F(AssetBrowser, ZoomStepsStopAtTheirBoundsAndTheCountFollowsTheGrid) {
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  // Zoom moves in steps of 10. From 995 one step is still allowed and lands on 1005; the next is
  // refused. At the lower end 15 goes to 5 and stays there.
  w->Picture1->SetZoom(995);
  w->Picture1_ZoomIn();
  EXPECT_EQ(w->Picture1->Zoom(), 1005);
  w->Picture1_ZoomIn();
  EXPECT_EQ(w->Picture1->Zoom(), 1005);
  EXPECT_FALSE(w->Picture1->ZoomInAllowed());
  w->Picture1->SetZoom(15);
  w->Picture1_ZoomOut();
  EXPECT_EQ(w->Picture1->Zoom(), 5);
  w->Picture1_ZoomOut();
  EXPECT_EQ(w->Picture1->Zoom(), 5);
  EXPECT_FALSE(w->Picture1->ZoomOutAllowed());
  EXPECT_TRUE(w->Picture1->ZoomInAllowed());
  w->VSFG1->AddItem("a\tb\tc");
  // The label follows the grid only once window events have run, so they are let through before it
  // is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(w->Label5->text(), "1");
  w->Command2_Click();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->Label5->text(), "0");
}

}  // namespace

// ---- the asset grid's press and preview -------------------------------------------------------

namespace {

using picture_checks::Look;
using picture_checks::Shows;
using picture_checks::WritePicture;

// The four pictures differ in both size and colour, so the one that appears tells which source the
// preview took.
const Look kThumb{8, 6, QColor(255, 0, 0)};
const Look kItemPicture{10, 5, QColor(0, 0, 255)};
const Look kNoPicture{12, 9, QColor(0, 200, 0)};
const Look kTexture{8, 8, QColor(250, 200, 40)};

}  // namespace

TEST_F(AssetBrowser, ANamePressPreviewsTheFirstPictureThatExists) {
  // Lies directly in the program folder and is the last resort, shown when an item has no picture
  // of its own.
  WritePicture(Program() / "NoPicture.jpg", kNoPicture, "JPG");
  // The file name for the item called ' Class "66":red ': outer blanks are dropped, each double
  // quote becomes two single ones and the colon becomes a semicolon, since Windows allows neither
  // character in a file name.
  WritePicture(Program() / "Thumbnails" / "Class ''66'';red.jpg", kThumb, "JPG");
  const fs::path rv = Sim() / "Assets/Kuju/Pack/RailVehicles";
  // Found from the item's own path: for RailVehicles\Pic\x.bin the preview looks in
  // LocoInformation beside the blueprint.
  WritePicture(rv / "Pic/LocoInformation/image.png", kItemPicture, "PNG");
  // The longest route to a picture: the blueprint names its geometry without an ending, the
  // geometry names a texture, and the texture supplies the image.
  MakeBinary(rv / "Tex/loco.bin",
             Blueprint("cEngineBlueprint", Named("T") + Element("GeometryID", "Kuju\\Pack\\RailVehicles\\Tex\\loco")));
  // The texture is named Textures\[01]body, but the file below is body.TgPcDx, so the part in
  // brackets has to be dropped on the way.
  MakeBinary(rv / "Tex/loco.GeoPcDx",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/"
             "Delta\" d:version=\"1.0\"><TextureByName><e d:type=\"cDeltaString\">Textures\\[01]body</e>"
             "</TextureByName></cHcRGeometry>\r\n");
  texture_xml::Pixels px{kTexture.width, kTexture.height, {}};
  // One value for each of the 8 x 8 = 64 pixels.
  px.p.assign(64, {250, 200, 40, 255});
  MakeBinary(rv / "Tex/Textures/body.TgPcDx",
             texture_xml::Xml("HC_IMAGE_FORMAT_COLA8888", 8, 8, {texture_xml::Plain(px, 4)}));
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  const struct Case {
    const char* path;
    const char* name;
    Look shown;
    bool texture;
  } cases[] = {
      {"RailVehicles\\None\\x.bin", " Class \"66\":red ", kThumb, false},
      {"RailVehicles\\Pic\\x.bin", "Picture", kItemPicture, false},
      {"RailVehicles\\Tex\\loco.bin", "Texture", kTexture, true},
      {"RailVehicles\\None\\x.bin", "Nothing", kNoPicture, false},
  };
  for (const Case& c : cases) w->VSFG1->AddItem(std::string("Kuju\tPack\t") + c.path + "\t" + c.name);
  // An entry left from an earlier item, which the first preview has to remove.
  w->List1->addItem("child");
  long row = 0;
  for (const Case& c : cases) {
    ++row;
    SCOPED_TRACE(c.name);
    // Only a texture writes its format into the title, so a fixed title before each press shows
    // whether it was touched.
    w->setWindowTitle("before");
    // Without this, the picture of the previous case could pass for the result of this one.
    w->Picture1->Clear();
    w->VSFG1->Select(row, 3);
    ui::Script script;  // a preview asks nothing
    w->VSFG1_MouseDown(1);
    EXPECT_TRUE(Shows(*w->Picture1, c.shown)) << w->Picture1->Image().width() << "x" << w->Picture1->Image().height();
    EXPECT_EQ(cp1252::FromQString(w->windowTitle()), c.texture ? "Assets Listing ARGB 8.8.8.8 ( 8x 8x 32)" : "before");
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_FALSE(w->Working());
  }
  // Another column, the middle button, or no Thumbnails folder: no preview.
  w->Picture1->Clear();
  // Row 2 has a picture of its own, so an empty preview afterwards can only mean that the press
  // was not taken as a request for one.
  w->VSFG1->Select(2, 2);
  w->VSFG1_MouseDown(1);
  w->VSFG1->Select(2, 3);
  w->VSFG1_MouseDown(4);
  // With this folder gone the preview is off altogether, even for an item whose picture lies
  // beside its blueprint.
  fs::remove_all(Program() / "Thumbnails");
  w->VSFG1_MouseDown(1);
  EXPECT_TRUE(w->Picture1->Image().isNull());
  EXPECT_TRUE(ThumbnailFolder.empty());
}

TEST_F(AssetBrowser, APressEmptiesOnlyThePreviewFolderAndIsIgnoredWhileWorkRuns) {
  MakePack();
  frmAssetsAP* w = Listed();
  ASSERT_NE(w, nullptr);
  // Opening the house puts a file into Opened, which the later press must leave in place.
  SelectEntries(w, {"Scenery\\Houses\\house.bin"});
  {
    ui::Script script;
    w->Command1_Click();
  }
  const fs::path work = Program() / "TempFiles" / "AssetsAP";
  TempFolders::WriteFile(work / "Preview" / "old.xml", "old");
  TempFolders::WriteFile(Program() / "TempFiles" / "other.xml", "another window's");
  w->VSFG1->AddItem("Kuju\tPack\tScenery\\Houses\\house.bin\tHouse");
  w->VSFG1->Select(1, 0);
  w->VSFG1_MouseDown(2);  // a right press on a header cell selects nothing
  EXPECT_FALSE(fs::exists(work / "Preview" / "old.xml"));
  EXPECT_TRUE(fs::exists(work / "Opened" / "Scenery/Houses/house.bin")) << "the editor's document stays";
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "other.xml"));
  EXPECT_EQ(w->VSFG1->Col(), 0);
  // While a search runs, presses on the grids and the commands are ignored: posted now,
  // the presses arrive while the search lets window events run.
  bool sawWork = false;
  // An accepted press would empty the preview folder, so this file is the trace that shows whether
  // one got through.
  TempFolders::WriteFile(work / "Preview" / "held.xml", "held");
  const long rows = w->VSFG1->Rows();
  // A queued call runs only when events are processed, which first happens inside the search
  // below. It refers to local variables, so it has to run before the test ends.
  QMetaObject::invokeMethod(w, [&] {
    sawWork = w->Working();
    w->VSFG1_MouseDown(1);
    w->VSFG2_MouseDown(2);
    w->Command1_Click();
    w->Command7_Click();
  }, Qt::QueuedConnection);
  {
    ui::Script script;  // only the search's own message
    script.Answer(ui::vbOK, kAdded);
    w->Command5_Click();
  }
  // Proves that the presses arrived during the search; otherwise the checks below would say
  // nothing about it.
  EXPECT_TRUE(sawWork);
  // Clear All would have cut the grid down to its heading row.
  EXPECT_EQ(w->VSFG1->Rows(), rows);
  EXPECT_TRUE(fs::exists(work / "Preview" / "held.xml"));
}

TEST_F(AssetBrowser, APressWhileALargePictureIsConvertedIsIgnoredAndThePictureShown) {
  // A large thumbnail: read and written as the preview's bitmap on a worker, long enough
  // for the window's events to run meanwhile.
  const Look large{3000, 3000, QColor(255, 0, 0)};
  WritePicture(Program() / "Thumbnails" / "Large.jpg", large, "JPG");
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  w->VSFG1->AddItem("Kuju\tPack\tRailVehicles\\None\\x.bin\tLarge");
  w->VSFG1->Select(1, 3);
  bool sawWork = false;
  int listed = 0;
  // Queued before the press, so it runs while the preview is waiting for its worker.
  QMetaObject::invokeMethod(w, [&] {
    sawWork = w->Working();
    // A preview empties this list as it begins. If the nested press were accepted, the count taken
    // right after it would be 0 and not 1.
    w->List1->addItem("during the preview");
    w->VSFG1_MouseDown(1);
    listed = w->List1->count();
  }, Qt::QueuedConnection);
  ui::Script script;  // a preview asks nothing
  w->VSFG1_MouseDown(1);
  EXPECT_TRUE(sawWork);
  EXPECT_EQ(listed, 1);
  EXPECT_TRUE(Shows(*w->Picture1, large)) << w->Picture1->Image().width() << "x" << w->Picture1->Image().height();
  EXPECT_FALSE(w->Working());
}

TEST_F(AssetBrowser, StopEndsASearchWithTheArchivesFoundSoFar) {
  // Enough archives that the stop can arrive before the search has seen all of them.
  for (int i = 0; i < 40; ++i)
    WriteZip(Sim() / "Assets" / ("P" + std::to_string(i)) / "Set" / "Set.ap", {{.name = "a.bin", .bytes = "x"}});
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  w->Text1->setEditText("*.bin");
  // Pressed as soon as the search lets window events run.
  bool pressed = false;
  // The button works only while a search runs, so the click is queued and its state is noted just
  // before.
  QMetaObject::invokeMethod(w, [&] {
    pressed = w->cmdStop->isEnabled();
    w->cmdStop->click();
  }, Qt::QueuedConnection);
  ui::Script script;
  script.Answer(ui::vbOK, "The search was stopped: the ");
  w->Command5_Click();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(script.Remaining(), 0u);
  // This counts the heading row too, so the search had found one archive fewer, the number the
  // message has to give.
  const long found = w->VSFG3->Rows();
  // The message tells how many archives the search had found.
  ASSERT_FALSE(script.Shown().empty());
  EXPECT_NE(script.Shown().back().text.find("the " + std::to_string(found - 1) + " archive(s) found before it stopped"),
            std::string::npos)
      << script.Shown().back().text;
  // All 40 archives and the heading would make 41 rows, so fewer means that the search really
  // ended early.
  EXPECT_LT(found, 41);
  EXPECT_FALSE(w->cmdStop->isEnabled());
  EXPECT_FALSE(w->Working());
  // The next search runs whole, below what the first one found.
  script.Answer(ui::vbOK, kAdded);
  w->Command5_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  // The second search adds all 40 archives again, including those the stopped one had already
  // listed.
  EXPECT_EQ(w->VSFG3->Rows(), found + 40);
}

// ---- the demo folder, as a newcomer tries it --------------------------------------------------

TEST_F(AssetBrowser, OnTheDemoFolderThePackedStockIsClassifiedAndTheShunterHasItsThumbnail) {
  demo::WriteCases(Sim());
  fs::create_directories(Program() / "Thumbnails");
  // The demo's thumbnail comes from the real program folder, while the test runs in a temporary
  // one.
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Thumbnails" / "Packed shunter.jpg",
                Program() / "Thumbnails" / "Packed shunter.jpg");
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  w->Dir1->SetPath(Internal(Sim() / "Assets/Demo"));
  {
    ui::Script script;
    script.Answer(ui::vbOK, kAdded);
    w->Command5_Click();
  }
  // The row is looked up by its file name, so the test does not depend on how many archives the
  // demo has or on their order.
  long row = -1;
  for (long r = 1; r < w->VSFG3->Rows(); ++r)
    if (w->VSFG3->TextMatrix(r, 1).ends_with("PackedStock.ap")) row = r;
  ASSERT_GT(row, 0);
  w->Check1->setChecked(true);
  w->VSFG3->Select(row, 1);
  w->VSFG3_Click();
  EXPECT_EQ(Column(w->VSFG2, 2, 1),
            (std::vector<std::string>{"RailVehicles\\Diesel\\PackedShunter\\Default\\Engine\\PackedShunter.bin",
                                      "RailVehicles\\Freight\\PackedHopper\\Default\\Wagon\\PackedHopper.bin",
                                      "Scenery\\Interactive\\PackedCrane.bin"}));
  w->Command13_Click();
  RightPress(w);
  std::vector<std::string> names = Column(w->VSFG1, 3, 1);
  std::sort(names.begin(), names.end());
  // Exactly one row for each of the three listed items, although the blank row was selected with
  // them.
  EXPECT_EQ(names, (std::vector<std::string>{"Packed crane", "Packed hopper", "Packed shunter"}));
  long shunter = -1;
  for (long r = 1; r < w->VSFG1->Rows(); ++r)
    if (w->VSFG1->TextMatrix(r, 3) == "Packed shunter") shunter = r;
  ASSERT_GT(shunter, 0);
  EXPECT_EQ(w->VSFG1->TextMatrix(shunter, 0), "Demo");
  EXPECT_EQ(w->VSFG1->TextMatrix(shunter, 1), "PackedStock");
  EXPECT_EQ(w->VSFG1->TextMatrix(shunter, 5), "Diesel");
  w->VSFG1->Select(shunter, 3);
  w->VSFG1_MouseDown(1);
  // The width is what tells the thumbnail from any other picture the preview might have found.
  EXPECT_EQ(w->Picture1->Image().width(), 96) << "the thumbnail";
}

TEST_F(AssetBrowser, IsLegibleAtItsSizeAndAtASmallerOne) {
  frmAssetsAP* w = Open();
  ASSERT_NE(w, nullptr);
  // Rows of the results grid shown, from its first show on (before any find).
  auto rowsShown = [&] {
    // Whole rows that fit into the visible part of the grid: its height divided by the standard
    // row height, rounded down. The lower bound of 1 guards against a division by zero.
    const QTableView* view = w->VSFG1->View();
    return view->viewport()->height() / std::max(1, view->verticalHeader()->defaultSectionSize());
  };
  for (QSize size : {w->size(), QSize(1000, 700), laptop::Room()}) {
    w->resize(size);
    // Lets the layout settle after the change of size, so that the measurements below see the new
    // positions.
    QCoreApplication::processEvents();
    const auto problems = layoutcheck::Problems(w);
    EXPECT_TRUE(problems.empty()) << size.width() << "x" << size.height() << layoutcheck::Joined(problems);
    EXPECT_GE(rowsShown(), 6) << size.width() << "x" << size.height() << ": the results grid shows rows";
  }
  // Fitting is checked separately from plain resizing, since it may arrive at a size other than
  // the three tried above.
  laptop::Fit(w);
  QCoreApplication::processEvents();
  EXPECT_GE(rowsShown(), 6) << "fitted to the laptop " << w->width() << "x" << w->height();
}
