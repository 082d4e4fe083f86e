/*
 * Drives the asset window as a user would and compares its widgets, its state object and the files
 * on disk with fixed expectations. A scan test writes blueprint files below a temporary Assets
 * folder, opens the window with Open, puts the start folder into Text2 and starts a scan with
 * Command1, Command10 or Command22. The grid VSFG1 is then read back as text rows. Files and
 * globals such as SimulatorPath, LanguageName and LanguageText are prepared before Open, because
 * the opening already reads some of them. Message boxes are answered by a ui::Script, which has to
 * exist, with its answers queued, before the action that reports.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintText.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Window texts are compared as cp1252 byte strings, the form the grid cells and the expected
// literals already have.
std::string S(const QString& text) { return cp1252::FromQString(text); }

// Fixture for the tests below: short writers for files under Assets, readers that turn the grid
// into comparable strings, and one shared set of sample files.
class AssetEditor : public AssetWindowTest {
 protected:
  // Blueprint below Assets in the stand-in converter's binary form.
  // `relative` is written with "\" as the program writes paths.
  static fs::path Below(const fs::path& root, std::string relative) {
    // The backslash is an ordinary character in file names on a POSIX system, so without this step
    // "Veld\Stock\a.bin" would become one oddly named file instead of two folders and a file.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return root / relative;
  }
  // Bin writes a well-formed blueprint through the converter's binary form, while Raw writes the
  // bytes as given, for damaged, empty or tiny files.
  void Bin(const std::string& relative, const std::string& xml) { MakeBinary(Below(Assets(), relative), xml); }
  void Raw(const std::string& relative, const std::string& bytes) {
    TempFolders::WriteFile(Below(Assets(), relative), bytes);
  }

  // Joins the eight cells of a grid row with bars, so a row added as A to G and 1 reads
  // "A|B|C|D|E|F|G|1". Row 0 holds the headings, hence the start at 1; a grid with headings alone
  // gives an empty list.
  static std::vector<std::string> Rows(const frmAssets& w) {
    std::vector<std::string> rows;
    for (long r = 1; r < w.VSFG1->Rows(); ++r) {
      std::string row;
      for (long c = 0; c < 8; ++c) row += (c ? "|" : "") + w.VSFG1->TextMatrix(r, c);
      rows.push_back(row);
    }
    return rows;
  }
  // The rows without their Index cells, sorted (the walk order inside a folder is the
  // file system's).
  static std::vector<std::string> SortedWithoutIndex(const frmAssets& w) {
    std::vector<std::string> rows = Rows(w);
    // Index is the last column, so cutting at the last bar removes just that number:
    // "Veld|...|SceneryBlueprint|3" becomes "Veld|...|SceneryBlueprint". An empty Blueprint cell
    // keeps its bar.
    for (std::string& r : rows) r = r.substr(0, r.rfind('|'));
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Sets the start folder only; no scan runs until the test presses a button or calls its handler.
  // Text2 takes the path in display form, so the internal path is converted first.
  void Scan(frmAssets& w, const fs::path& folder) { w.Text2->setText(paths::Display(Internal(folder))); }

  // Every kind of row the scan tells apart.
  void KindFixture() {
    // The first two folders below Assets become the Provider and Product cells, and the rest
    // becomes Path. The tests rely on this: "Veld\Stock\Road\lane.bin" is expected as
    // "Veld|Stock|Road\lane.bin".
    const std::string rv = "Veld\\Stock\\RailVehicles\\";
    // Carries an English name with a comma and a second name, which is the one expected when
    // LanguageName is "French". The comma in the HTA wagon below checks that commas are dropped
    // from the Name cell.
    Bin(rv + "Electric\\Class90\\Engine\\class90.bin",
        Blueprint("cEngineBlueprint", Named("Class 90, InterCity", "Classe 90") + RailVehicle() +
                                          Element("EngineType", "Electric")));
    // This blueprint uses up an index number but gets no row, which is why a full scan ends at
    // number 12 with 11 rows.
    Bin(rv + "Electric\\Class90\\Simulation\\class90sim.bin",
        Blueprint("cEngineSimBlueprint", Named("Class 90 simulation")));
    Bin(rv + "Freight\\HTA\\Wagon\\hta.bin",
        Blueprint("cWagonBlueprint", Named("HTA hopper, coal") + RailVehicle() + Element("WagonType", "eFreight")));
    Bin(rv + "Passenger\\Mk3\\Coach\\mk3.bin",
        Blueprint("cWagonBlueprint", Named("Mk3 coach") + RailVehicle() + Element("WagonType", "ePassenger")));
    Bin(rv + "Steam\\Tender\\tender.bin", Blueprint("cTenderBlueprint", Named("Tender") + RailVehicle()));
    Bin(rv + "Reskins\\class90red.bin", Blueprint("cReskinBlueprint", Named("Class 90 red")));
    // Track gets its own category, whereas road and loft sections are both expected as "Road
    // Section".
    Bin("Veld\\Stock\\Track\\main.bin", Blueprint("cTrackSectionBlueprint", Named("Main line")));
    Bin("Veld\\Stock\\Road\\lane.bin", Blueprint("cRoadSectionBlueprint", Named("Lane")));
    Bin("Veld\\Stock\\Loft\\hedge.bin", Blueprint("cLoftSectionBlueprint", Named("Hedge")));
    // The four scenery files cover the In Scene cell: eTrue gives Yes, eFalse gives No, and an
    // unknown value such as eSometimes is shown unchanged. The category loses its leading "e", so
    // eBuildings reads "Buildings".
    Bin("Veld\\Stock\\Scenery\\house.bin",
        Blueprint("cSceneryBlueprint", Named("House") + Element("Category", "eBuildings") +
                                           Element("ValidInScenarios", "eTrue")));
    Bin("Veld\\Stock\\Scenery\\shed.bin",
        Blueprint("cSceneryBlueprint", Named("Shed") + Element("ValidInScenarios", "eFalse")));
    Bin("Veld\\Stock\\Scenery\\Odd\\marker.bin",
        Blueprint("cSceneryBlueprint", Named("Marker") + Element("ValidInScenarios", "eSometimes")));
    // Has a bare Name element instead of the Named block. "Add to List" is expected to leave it
    // out, unlike the PreLoad scan, which lists such a consist as "No Name".
    Bin("Veld\\Stock\\Scenery\\unnamed.bin", Blueprint("cSceneryBlueprint", Element("Name", "x")));
    // A damaged file with the name of a good one converted just before it.
    Raw("Veld\\Stock\\Scenery\\Odd\\house.bin", "not a blueprint");
    // Zero bytes and one byte: both are expected from Command10 and neither from "Add to List".
    // The 15 bytes of the damaged house.bin are already too many for Command10.
    Raw("Veld\\Stock\\Scenery\\empty.bin", "");
    Raw("Veld\\Stock\\Scenery\\one.bin", "x");
    // Lies in PreLoad, so Command22 lists it and "Add to List" skips it while Check3 is ticked, as
    // it is after opening.
    Bin("Veld\\Stock\\PreLoad\\qd.bin", Blueprint("cConsistBlueprint", Named("QD consist") + RailVehicle()));
    Bin("Veld\\Stock\\Scenery\\locked.bin", Blueprint("cSceneryBlueprint", Named("Locked")));
    // Replaces the whole mode, leaving read access for owner and group and write access for
    // nobody. The expected rows of "Add to List" contain neither this file nor the dot file below.
    fs::permissions(Assets() / "Veld/Stock/Scenery/locked.bin", fs::perms::owner_read | fs::perms::group_read);
    Bin("Veld\\Stock\\Scenery\\.hidden.bin", Blueprint("cSceneryBlueprint", Named("Hidden")));
    // Sits directly in the provider folder, with no product folder between. A scan that starts at
    // Assets reports it as invalid, so such tests queue an answer for it; scans starting at
    // Veld\Stock never meet it.
    Bin("Veld\\loose.bin", Blueprint("cSceneryBlueprint", Named("Loose")));
  }
};

// ---- opening ---------------------------------------------------------------------------

TEST_F(AssetEditor, OpensWithItsCaptionsStatesAndAnEmptyWorkFolder) {
  // The leftovers must exist before Open, since the emptying of TempFiles\Assets is what the
  // opening is tested for. One lies in a subfolder, so removing loose files alone would not pass.
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "old" / "left.xml", "old");
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "left.bin", "old");
  // Another window's work files, and files in TempFiles itself, are not the window's own.
  TempFolders::WriteFile(Program() / "TempFiles" / "Editor" / "open.xml", "editor");
  TempFolders::WriteFile(Program() / "TempFiles" / "loose.bin", "loose");
  frmAssets& w = Open();
  EXPECT_EQ(CurrentProcedureName, "Form_Load");
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isModal());
  EXPECT_EQ(S(w.windowTitle()), "text 429");
  EXPECT_TRUE(fs::is_directory(Program() / "TempFiles" / "Assets"));
  EXPECT_TRUE(fs::is_empty(Program() / "TempFiles" / "Assets"));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Editor" / "open.xml"), "editor");
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "loose.bin"), "loose");

  // Buttons: captions, shown, and only the commands that exist can be pressed.
  struct B {
    // Visibility and enabling are checked apart because they differ: the hidden buttons are still
    // expected to be enabled, and cmdStop is shown but disabled until a scan runs.
    QPushButton* button;
    const char* caption;
    bool shown, enabled;
  } buttons[] = {
      {w.Command1, "text 87", true, true},     {w.Command10, "text 292", true, true},
      {w.Command22, "text 379", true, true},   {w.Command4, "text 9", true, true},
      {w.Command11, "text 373", true, true},   {w.Command5, "text 91", true, true},
      {w.Command17, "text 377", true, true},  {w.Command19, "Process Missing Assets File", false, true},
      {w.Command21, "Package Missing Assets", false, true}, {w.Command12, "text 93", false, true},
      {w.Command7, "text 94", false, true},    {w.Command9, "text 88", true, true},   {w.Command20, "text 378", true, true},
      {w.cmdStop, "Stop", true, false},
  };
  for (const B& b : buttons) {
    // Adds the caption to a failure message, as the loop would otherwise not tell which button
    // failed.
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(S(b.button->text()), b.caption);
    EXPECT_EQ(b.button->isVisible(), b.shown);
    EXPECT_EQ(b.button->isEnabled(), b.enabled);
  }
  // Menus: six on the bar.
  std::vector<std::string> bar;
  // Each action on the bar must own a menu, because its object name is read through the menu
  // pointer. Comparing the whole list also fixes the order and the count.
  for (QAction* a : w.menuBar()->actions()) bar.push_back(S(a->menu()->objectName()));
  EXPECT_EQ(bar, (std::vector<std::string>{"mnuFiles", "mnuEditRS", "mnuEdAss", "mnuCheckStock", "mnuDavurevov",
                                           "mnuOcc"}));
  EXPECT_EQ(S(w.MenuNamed("mnuOcc")->title()), "text 372");
  EXPECT_TRUE(w.Entry("mnuExit")->isEnabled());
  EXPECT_EQ(S(w.Entry("mnuPhysics")->text()), "text 76");
  EXPECT_EQ(S(w.Entry("mnuCNLK")->text()), "Change Loco Name/Localized/Key");
  for (const char* hidden : {"mnuClone", "mnuEnglish", "mnuMakeSource", "mnuApp"})
    EXPECT_FALSE(w.Entry(hidden)->isVisible()) << hidden;
  EXPECT_TRUE(w.Entry("mnuDel")->isEnabled());
  for (const char* built : {"mnuCheckLoco", "mnuShowFiles", "mnuWag", "mnuLoft", "mnuCond", "mnuSFA", "mnuWhere", "mnuPhysics",
                            "mnuCategory", "mnuChangeName", "mnuCNLK", "mnuInScene", "mnuLod", "mnuZero"})
    EXPECT_TRUE(w.Entry(built)->isEnabled()) << built;
  for (const char* built : {"mnuRB", "mnuSnow"}) {
    EXPECT_TRUE(w.Entry(built)->isVisible()) << built;
    EXPECT_TRUE(w.Entry(built)->isEnabled()) << built;
  }
  // Labels, boxes and the grid.
  EXPECT_EQ(S(w.Label6->text()), "text 84");
  EXPECT_EQ(S(w.Label8[1]->text()), "text 437");
  EXPECT_EQ(S(w.Frame1->title()), "text 293");
  EXPECT_EQ(S(w.Check2[6]->text()), "text 300");
  EXPECT_EQ(S(w.Check2[7]->text()), "Index");
  EXPECT_EQ(S(w.Check3->text()), "Exclude PreLoad");
  EXPECT_EQ(S(w.Label9->text()), "Find Entry:");
  EXPECT_FALSE(w.Check1->isChecked());
  EXPECT_TRUE(w.Check3->isChecked());
  EXPECT_FALSE(w.Check4->isVisible());
  EXPECT_EQ(S(w.Text1->currentText()), "*.bin");
  EXPECT_EQ(S(w.Text3->text()), "300");
  EXPECT_EQ(S(w.Text4->text()), "1500");
  EXPECT_TRUE(w.Text5->text().isEmpty());
  EXPECT_TRUE(w.Label5->text().isEmpty());
  EXPECT_TRUE(w.Picture1->isVisible());
  EXPECT_FALSE(w.List1->isVisible());
  EXPECT_FALSE(w.Label3->isVisible());
  EXPECT_FALSE(w.el->isVisible());
  // Both sizes are asserted rather than expected, because the loop below reads eight heading cells
  // and would go out of range in a smaller grid.
  ASSERT_EQ(w.VSFG1->Rows(), 1);
  ASSERT_EQ(w.VSFG1->Cols(), 8);
  const char* headings[] = {"Provider", "Product", "Path", "Name", "In Scene", "Category", "Blueprint", "Index"};
  const int widths[] = {1995, 1995, 6000, 3000, 1020, 2505, 2505, 600};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(w.VSFG1->TextMatrix(0, c), headings[c]);
    EXPECT_EQ(w.VSFG1->ColWidth(c), widths[c]);
  }
  EXPECT_EQ(w.VSFG1->GridSelectionMode(), FlexGrid::SelectionListBox);
  EXPECT_TRUE(QFontInfo(w.VSFG1->font()).fixedPitch());
  // The folder picker opens on the simulator's asset folder.
  EXPECT_EQ(w.Dir1->Path(), Internal(Assets()));
  // Dir1 holds the internal path and Text2 the display form of the same folder, so the two cannot
  // be compared with each other directly.
  EXPECT_EQ(S(w.Text2->text()), paths::DisplayText(Internal(Assets())));
}

// The buttons depend on whether Reports\MissingAssets.csv exists, which is looked up during
// opening. The window is therefore closed and opened again before they are expected to show.
TEST_F(AssetEditor, MissingAssetsButtonsFollowTheListAtEachOpening) {
  frmAssets* w = &Open();
  EXPECT_FALSE(w->Command19->isVisible());
  TempFolders::WriteFile(Program() / "Reports" / "MissingAssets.csv", "Z:\\x\\a.bin\r\n");
  EXPECT_FALSE(w->Command19->isVisible()) << "a list made while the window is open counts at the next opening";
  CloseForGood(w);
  w = &Open();
  EXPECT_TRUE(w->Command19->isVisible());
  EXPECT_TRUE(w->Command21->isVisible());
}

TEST_F(AssetEditor, WithoutASimulatorFolderTheDriveListShowsC) {
  SimulatorPath.clear();
  ui::Script script;  // nothing may be reported
  frmAssets& w = Open();
  // Compared in upper case so that the test does not depend on whether the drive is kept as "c:"
  // or "C:".
  EXPECT_EQ(S(QString::fromStdString(w.Drive1->Drive()).toUpper()), "C:");
  EXPECT_EQ(S(QString::fromStdString(w.Dir1->Path()).toUpper()), "C:\\");
  EXPECT_EQ(S(w.Text1->currentText()), "*.bin");
}

// The drive box and the folder tree show the drive and the folders as this system names
// them, never "z:" or "Z:\\".
TEST_F(AssetEditor, TheDriveBoxAndFolderTreeShowNativeNames) {
  frmAssets& w = Open();
  // An empty list would make item(0) a null pointer, so the test has to end here in that case.
  ASSERT_GT(w.Dir1->count(), 0);
  EXPECT_EQ(w.Dir1->item(0)->text(), "/");
  EXPECT_EQ(w.Drive1->currentText(), "/");
  // Only the shown text is native; the drive box still hands "Z:" to the code that builds internal
  // paths.
  EXPECT_EQ(S(QString::fromStdString(w.Drive1->Drive()).toUpper()), "Z:");
  for (int i = 0; i < w.Dir1->count(); ++i) EXPECT_FALSE(w.Dir1->item(i)->text().contains("Z:")) << i;
}

TEST_F(AssetEditor, ASimulatorFolderWithoutAssetsIsReportedOnceAndTheWindowOpens) {
  fs::remove_all(Assets());
  ui::Script script;
  // The answer is matched by a part of the message text. Zero answers remaining afterwards proves
  // that the report really appeared.
  script.Answer(ui::vbOK, "Path not found");
  frmAssets& w = Open();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(w.Dir1->Path(), paths::ToInternal(fs::current_path())) << "the current folder of the drive";
  EXPECT_EQ(S(w.Text1->currentText()), "*.bin") << "the opening went on";
  EXPECT_TRUE(fs::is_directory(Program() / "TempFiles" / "Assets"));
}

TEST_F(AssetEditor, CaptionsBeyondAShortLanguageTableKeepTheirDesignTexts) {
  // Shrinks the table to 500 entries before the opening reads it. Caption 79 is still found, so
  // mnuLod reads "text 79", while a caption with a number above 500 raises the error and keeps the
  // text it was designed with.
  LanguageText.ReDim(1, 500);
  for (long i = 1; i <= 500; ++i) LanguageText(i) = "text " + std::to_string(i);
  ui::Script script;
  // One answer for each of the 24 captions out of range. A caption added with a number above 500
  // changes this count.
  for (int i = 0; i < 24; ++i) script.Answer(ui::vbOK, "Subscript out of range");
  frmAssets& w = Open();
  EXPECT_EQ(script.Remaining(), 0u) << "one report per caption whose number is missing";
  EXPECT_EQ(S(w.Entry("mnuCategory")->text()), "Change Category");
  EXPECT_EQ(S(w.Entry("mnuAdd47")->text()), "Add Class 47 Occlusions");
  EXPECT_EQ(S(w.Entry("mnuLod")->text()), "text 79");
  EXPECT_EQ(S(w.Command1->text()), "text 87");
}

// ---- handlers --------------------------------------------------------------------------

TEST_F(AssetEditor, BoxesAndFindControlsBehaveAsTheUserExpects) {
  frmAssets& w = Open();
  frmAssetsState& st = w.State();
  w.Check1->setChecked(true);
  EXPECT_TRUE(w.Check4->isVisible());
  w.Check4->setChecked(true);
  w.Check1->setChecked(false);
  EXPECT_FALSE(w.Check4->isVisible());
  EXPECT_TRUE(w.Check4->isChecked()) << "hiding keeps the tick";

  w.VSFG1->AddItem("A\tB\tC\tD\tE\tF\tG\t1");
  // Box n hides column n and the cells stay in place, so column 2 still holds "C" once it is shown
  // again.
  w.Check2[2]->setChecked(true);
  EXPECT_TRUE(w.VSFG1->ColHidden(2));
  w.Check2[2]->setChecked(false);
  EXPECT_FALSE(w.VSFG1->ColHidden(2));
  EXPECT_EQ(w.VSFG1->TextMatrix(1, 2), "C");

  EXPECT_EQ(st.intFindColumn, 0) << "Provider before the column choice is touched";
  w.Combo1->setCurrentIndex(5);
  EXPECT_EQ(st.intFindColumn, 5);
  // Typed text that is no entry of the list leaves no column chosen, and that is stored as -1.
  w.Combo1->setEditText("Categ");
  EXPECT_EQ(st.intFindColumn, -1);

  // A new search text has to begin at the first data row; without the reset from 40 to 1, matches
  // above the old position would be passed over.
  st.lngFindRow = 40;
  w.Text6->setText("Class");
  EXPECT_EQ(st.lngFindRow, 1);

  // An empty pattern is replaced at once by "*.*", so the box is not left blank.
  w.Text1->setEditText("");
  EXPECT_EQ(S(w.Text1->currentText()), "*.*");

  // Only values above the limit are changed: 5000 becomes 4000, 4000 stays, and negative or
  // non-numeric text is left as typed. Text4 follows the same rule with a limit of 10000.
  for (const auto& [typed, shown] : std::vector<std::pair<std::string, std::string>>{
           {"5000", "4000"}, {"4000", "4000"}, {"-20", "-20"}, {"abc", "abc"}}) {
    w.Text3->setText(QString::fromStdString(typed));
    EXPECT_EQ(S(w.Text3->text()), shown) << typed;
  }
  w.Text4->setText("12000");
  EXPECT_EQ(S(w.Text4->text()), "10000");
  w.Text4->setText("10000");
  EXPECT_EQ(S(w.Text4->text()), "10000");

  w.txtScroll->setVisible(true);
  w.txtScroll->setFocus();
  w.Text6->setFocus();
  QApplication::processEvents();
  // Called by hand, so the check does not hang on a focus event reaching the window.
  w.txtScroll_LostFocus();
  EXPECT_FALSE(w.txtScroll->isVisible());
}

TEST_F(AssetEditor, ASingleClickOpensAFolder) {
  fs::create_directories(Assets() / "Rail Works Extra" / "Inner");
  frmAssets& w = Open();
  frmAssetsState& st = w.State();
  const std::string target = Internal(Assets() / "Rail Works Extra");
  // The click as the folder list reports it.
  QListWidgetItem* item = nullptr;
  // Items are found by the internal path stored under Qt::UserRole, because their visible text is
  // the native name.
  for (int i = 0; i < w.Dir1->count(); ++i)
    if (S(w.Dir1->item(i)->data(Qt::UserRole).toString()) == target) item = w.Dir1->item(i);
  ASSERT_NE(item, nullptr);
  emit w.Dir1->itemClicked(item);
  Settle();
  EXPECT_EQ(w.Dir1->Path(), target);
  EXPECT_EQ(S(w.Text2->text()), paths::DisplayText(target));
  EXPECT_EQ(st.strasset, target);
  EXPECT_EQ(st.stritem, "Rail Works Extra");

  // Another drive opens its current folder.
  w.Drive1->SetDrive("c:");
  w.Drive1->SetDrive(paths::ToInternal(fs::current_path()).substr(0, 2));
  EXPECT_EQ(w.Dir1->Path(), paths::ToInternal(fs::current_path()));
  EXPECT_EQ(S(w.Text2->text()), paths::DisplayText(w.Dir1->Path()));
  w.Dir1->SetPath(target);

  w.Dir1_Click(target);  // the open folder again: nothing happens
  EXPECT_EQ(w.Dir1->Path(), target);

  w.Dir1_Click(Internal(Assets()));
  EXPECT_EQ(st.stritem, "Rail Works Extra") << "a path without the words keeps the last value";
  {
    ui::Script script;
    // The report quotes the values from before the failed click: strasset is still Assets, and
    // stritem is still the folder opened earlier. The folder list also stays where it was.
    script.Answer(ui::vbOK, "strasset = " + paths::DisplayText(Internal(Assets())) + "\r\nstritem = Rail Works Extra");
    w.Dir1_Click(Internal(Assets() / "vanished"));
  }
  EXPECT_EQ(w.Dir1->Path(), Internal(Assets()));
}

// The State values outlive the window while the grid rows do not. The window is closed in three
// ways, by Command4, by mnuExit and by the title bar, and each time no open frmAssets may be left.
TEST_F(AssetEditor, ClosingLosesTheRowsButKeepsTheWindowVariables) {
  frmAssets* w = &Open();
  w->VSFG1->AddItem("A\tB\tC\tD\tE\tF\tG\t1");
  w->State().lngFindRow = 9;
  w->State().blnConvertBin = true;
  Click(w->Command4);
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmAssets>(), nullptr);
  w = &Open();
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  EXPECT_EQ(w->State().lngFindRow, 9);
  EXPECT_TRUE(w->State().blnConvertBin);
  w->Entry("mnuExit")->trigger();
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmAssets>(), nullptr);
  w = &Open();
  w->close();  // the title bar
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmAssets>(), nullptr);
}

// ---- scans -------------------------------------------------------------------------------

TEST_F(AssetEditor, AddToListListsEveryKindOfRow) {
  KindFixture();
  // Set before the scan so that class90.bin is listed as "Classe 90" instead of its English name.
  LanguageName = "French";
  frmAssets& w = Open();
  Scan(w, Assets());
  {
    ui::Script script;
    // Answers are queued in the order of the messages: the invalid file during the walk, then the
    // closing message.
    script.Answer(ui::vbOK, "loose.bin is invalid and contains errors");
    script.Answer(ui::vbOK, "Selected items have been added to the grid.");
    Click(w.Command1);
  }
  // Kept in byte order to match std::sort, where capitals come before small letters; that puts
  // Scenery\Odd ahead of Scenery\house.bin. A new sample file has to be inserted at its sorted
  // place.
  const std::vector<std::string> expected = {
      "Veld|Stock|Loft\\hedge.bin|Hedge|No|Road Section|LoftSectionBlueprint",
      "Veld|Stock|RailVehicles\\Electric\\Class90\\Engine\\class90.bin|Classe 90|Yes|Electric|EngineBlueprint",
      "Veld|Stock|RailVehicles\\Freight\\HTA\\Wagon\\hta.bin|HTA hopper coal|Yes|Freight Wagon|WagonBlueprint",
      "Veld|Stock|RailVehicles\\Passenger\\Mk3\\Coach\\mk3.bin|Mk3 coach|Yes|Passenger|WagonBlueprint",
      "Veld|Stock|RailVehicles\\Reskins\\class90red.bin|Class 90 red|No||ReskinBlueprint",
      "Veld|Stock|RailVehicles\\Steam\\Tender\\tender.bin|Tender|Yes|Tender|TenderBlueprint",
      "Veld|Stock|Road\\lane.bin|Lane|No|Road Section|RoadSectionBlueprint",
      "Veld|Stock|Scenery\\Odd\\marker.bin|Marker|eSometimes||SceneryBlueprint",
      "Veld|Stock|Scenery\\house.bin|House|Yes|Buildings|SceneryBlueprint",
      "Veld|Stock|Scenery\\shed.bin|Shed|No||SceneryBlueprint",
      "Veld|Stock|Track\\main.bin|Main line|No|Track Section|TrackSectionBlueprint",
  };
  EXPECT_EQ(SortedWithoutIndex(w), expected);
  EXPECT_EQ(S(w.Label5->text()), "11");
  // Numbers run from 1 in walk order; the simulation blueprint took one without a row.
  std::set<long> numbers;
  // A set shows that the numbers are distinct: 11 rows must give 11 different values, from 1 to 12
  // with one gap.
  for (const std::string& r : Rows(w)) numbers.insert(std::stol(r.substr(r.rfind('|') + 1)));
  EXPECT_EQ(numbers.size(), 11u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 12);
  const frmAssetsState& st = w.State();
  EXPECT_TRUE(st.blnConvertBin);
  EXPECT_FALSE(st.blnUnderContent);
  EXPECT_EQ(st.lngItemCount, 12);
  EXPECT_EQ(w.ScanPattern(), "*.bin");
  EXPECT_FALSE(w.Scanning());
  EXPECT_FALSE(w.cmdStop->isEnabled());
  // The built-in codec decodes the blueprints in memory: no working copies in the window's work folder.
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / "hta.bin"));
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / "hta.xml"));
}

TEST_F(AssetEditor, AddToListTwiceNumbersEachRunFromOneAndReportsARemoval) {
  Bin("Veld\\Stock\\Scenery\\house.bin", Blueprint("cSceneryBlueprint", Named("House")));
  frmAssets& w = Open();
  Scan(w, Assets());
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
    // Sets the flag for removed rows by hand. The next scan then ends with the removal message
    // instead of the usual one and clears the flag.
    w.SetGridItemsRemoved(true);
    script.Answer(ui::vbOK, "Selected items have been removed from the grid.");
    w.Command1_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(w.GridItemsRemoved());
  const std::vector<std::string> rows = Rows(w);
  ASSERT_EQ(rows.size(), 2u);
  // Rows are not checked for duplicates, and numbering restarts, so both runs give the same row
  // with index 1.
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(rows[0].substr(rows[0].rfind('|')), "|1");

  Scan(w, Assets() / "nowhere");
  ui::Script script;
  script.Answer(ui::vbOK, "added to the grid");
  w.Command1_Click();
  // Three rows are the heading and the two rows from before; the closing message appears even
  // though nothing was found.
  EXPECT_EQ(w.VSFG1->Rows(), 3) << "a missing folder adds nothing";
}

TEST_F(AssetEditor, RollingStockOnlyAndDefaultFolders) {
  KindFixture();
  frmAssets& w = Open();
  Scan(w, Assets());
  w.Check1->setChecked(true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "loose.bin is invalid");
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
  }
  // The five are class90, hta, mk3, the tender and the reskin; the simulation blueprint lies in
  // RailVehicles too but gives no row.
  EXPECT_EQ(SortedWithoutIndex(w).size(), 5u);
  for (const std::string& r : SortedWithoutIndex(w)) EXPECT_NE(r.find("RailVehicles"), std::string::npos) << r;

  w.VSFG1->SetRows(1);
  // Limits the walk to the default folders. That drops the reskin, and loose.bin is no longer met,
  // so only the closing message is queued.
  w.Check4->setChecked(true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
  }
  std::vector<std::string> paths;
  // "Veld|Stock|" is 11 characters long, so the Path cell starts at position 11 and runs to the
  // next bar.
  for (const std::string& r : SortedWithoutIndex(w)) paths.push_back(r.substr(11, r.find('|', 11) - 11));
  EXPECT_EQ(paths, (std::vector<std::string>{"RailVehicles\\Electric\\Class90\\Engine\\class90.bin",
                                             "RailVehicles\\Freight\\HTA\\Wagon\\hta.bin",
                                             "RailVehicles\\Passenger\\Mk3\\Coach\\mk3.bin",
                                             "RailVehicles\\Steam\\Tender\\tender.bin"}))
      << "the reskin lies outside the default folders";
  EXPECT_TRUE(w.State().blnRollingStockOnly);
}

TEST_F(AssetEditor, CategoryBoxKeepsOneCategory) {
  KindFixture();
  frmAssets& w = Open();
  Scan(w, Assets() / "Veld" / "Stock" / "RailVehicles");
  // Part of a category name is enough: "Freight" keeps the row whose category is "Freight Wagon".
  w.Text5->setText("Freight");
  ui::Script script;
  script.Answer(ui::vbOK, "added to the grid");
  w.Command1_Click();
  EXPECT_EQ(SortedWithoutIndex(w),
            std::vector<std::string>{
                "Veld|Stock|RailVehicles\\Freight\\HTA\\Wagon\\hta.bin|HTA hopper coal|Yes|Freight Wagon|WagonBlueprint"});
}

TEST_F(AssetEditor, FindZeroLengthFilesListsSmallFilesAsPlainRows) {
  KindFixture();
  // Not a .bin file, so it is listed only if the scan really uses the "*.*" pattern.
  Raw("Veld\\Stock\\Scenery\\notes.txt", "");
  frmAssets& w = Open();
  Scan(w, Assets() / "Veld" / "Stock");
  // Left on purpose in the state of an earlier scan: the rows must still have empty Name to
  // Blueprint cells, and the count must go from 4 to 7 for the three files found.
  w.State().blnConvertBin = true;  // as after an earlier "Add to List"
  w.State().lngItemCount = 4;
  {
    ui::Script script;  // no message at the end
    w.Command10_Click();
  }
  EXPECT_EQ(SortedWithoutIndex(w), (std::vector<std::string>{"Veld|Stock|Scenery\\empty.bin||||",
                                                             "Veld|Stock|Scenery\\notes.txt||||",
                                                             "Veld|Stock|Scenery\\one.bin||||"}));
  EXPECT_TRUE(w.State().gridFromFullScan);
  EXPECT_EQ(w.ScanPattern(), "*.*");
  EXPECT_EQ(w.State().lngItemCount, 7) << "the numbering goes on";
  EXPECT_FALSE(w.State().blnZeroLengthScan);
  EXPECT_EQ(S(w.Label5->text()), "3");
}

TEST_F(AssetEditor, ListQDConsistsTakesPreLoadFilesOnly) {
  KindFixture();
  Bin("Veld\\Stock\\PreLoad\\unnamed.bin", Blueprint("cConsistBlueprint", Element("Name", "x")));
  frmAssets& w = Open();
  Scan(w, Assets() / "Veld" / "Stock");
  {
    ui::Script script;  // no message at the end
    w.Command22_Click();
  }
  EXPECT_EQ(SortedWithoutIndex(w), (std::vector<std::string>{
                                       "Veld|Stock|PreLoad\\qd.bin|QD consist|No||ConsistBlueprint",
                                       "Veld|Stock|PreLoad\\unnamed.bin|No Name|No||ConsistBlueprint"}));
  // "Exclude PreLoad" keeps them out of "Add to List".
  w.VSFG1->SetRows(1);
  // Check3 is still ticked from the opening, so a scan started inside PreLoad itself also finds
  // nothing and only the heading row remains.
  Scan(w, Assets() / "Veld" / "Stock" / "PreLoad");
  ui::Script script;
  script.Answer(ui::vbOK, "added to the grid");
  w.Command1_Click();
  EXPECT_EQ(w.VSFG1->Rows(), 1);
}

TEST_F(AssetEditor, StopEndsTheWalkKeepsTheRowsAndInputWaitsMeanwhile) {
  // One item in each of six folders leaves plenty of the walk to come when Stop is pressed at the
  // second row.
  for (int i = 0; i < 6; ++i)
    Bin("Veld\\Stock\\Scenery\\F" + std::to_string(i) + "\\item.bin",
        Blueprint("cSceneryBlueprint", Named("Item " + std::to_string(i))));
  frmAssets& w = Open();
  Scan(w, Assets());
  bool gridPressed = false;
  QObject::connect(w.VSFG1, &FlexGrid::MouseDown, [&] { gridPressed = true; });
  bool stopEnabled = false;
  // Runs inside the scan, after a row has been added, which makes it the place to test input while
  // the walk is busy. Of the three clicks only the one on cmdStop may take effect.
  w.RowAdded = [&](long row) {
    if (row != 2) return;
    stopEnabled = w.cmdStop->isEnabled();
    Click(w.VSFG1->View()->viewport());  // held back
    Click(w.Command10);                  // held back: no second scan starts
    Click(w.cmdStop);
  };
  ui::Script script;
  // A stopped scan says so: not that every item was added.
  script.Answer(ui::vbOK, "The scan was stopped: 2 items added before Stop.");
  w.Command1_Click();
  EXPECT_TRUE(stopEnabled);
  EXPECT_FALSE(gridPressed);
  // Command10 leaves this flag set when it runs, so false confirms that the held click did not
  // start its scan.
  EXPECT_FALSE(w.State().gridFromFullScan);
  EXPECT_EQ(w.VSFG1->Rows() - 1, 2) << "the walk ended after the row in hand, keeping the rows found";
  EXPECT_FALSE(w.cmdStop->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  Click(w.VSFG1->View()->viewport());
  EXPECT_TRUE(gridPressed) << "input flows again once the scan is over";
}

// A scan ended by closing the window says so: no Stop was pressed.
TEST_F(AssetEditor, AScanEndedByClosingTheWindowSaysTheWindowWasClosed) {
  for (int i = 0; i < 6; ++i)
    Bin("Veld\\Stock\\Scenery\\F" + std::to_string(i) + "\\item.bin",
        Blueprint("cSceneryBlueprint", Named("Item " + std::to_string(i))));
  frmAssets& w = Open();
  Scan(w, Assets());
  // The callback holds a guarded pointer because the window may go away once closed; QPointer then
  // turns null and the call is skipped.
  QPointer<frmAssets> window(&w);
  w.RowAdded = [window](long row) {
    if (row == 2 && window) ui::BusyScope::CloseWhenDone(window.data());  // the title bar's close, input held
  };
  ui::Script script;
  script.Answer(ui::vbOK, "The window was closed during the scan, which stopped it: 2 items had been added");
  // The window is closed as this call finishes, so the checks below use the script alone and no
  // longer touch w.
  w.Command1_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  for (const ui::ShownPrompt& p : script.Shown()) EXPECT_EQ(p.text.find("before Stop"), std::string::npos) << p.text;
}

TEST_F(AssetEditor, TheDemoFolderListsEveryKindOfRow) {
  // Fills the simulator folder before the window opens. Text2 then already shows the asset folder,
  // so no Scan call is needed.
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  frmAssets& w = Open();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
  }
  std::set<std::string> categories, inScene, classes;
  bool commaFree = true;
  for (long r = 1; r < w.VSFG1->Rows(); ++r) {
    inScene.insert(w.VSFG1->TextMatrix(r, 4));
    categories.insert(w.VSFG1->TextMatrix(r, 5));
    classes.insert(w.VSFG1->TextMatrix(r, 6));
    commaFree = commaFree && w.VSFG1->TextMatrix(r, 3).find(',') == std::string::npos;
  }
  // Each listed category must occur at least once and others may too, whereas the In Scene values
  // below have to match exactly.
  for (const char* c : {"Diesel", "Electric", "Passenger", "Freight Wagon", "Tender", "Track Section", "Road Section",
                        "BuildingsAndStructures", ""})
    EXPECT_TRUE(categories.count(c)) << "category " << c;
  EXPECT_EQ(inScene, (std::set<std::string>{"No", "Yes"}));
  EXPECT_TRUE(classes.count("ReskinBlueprint"));
  EXPECT_TRUE(classes.count("LoftSectionBlueprint"));
  EXPECT_TRUE(commaFree);

  // Drops the rows but keeps the headings, so row 1 belongs to the scan that follows. The row
  // count is asserted before row 1 is read.
  w.VSFG1->SetRows(1);
  w.Command22_Click();
  ASSERT_GT(w.VSFG1->Rows(), 1) << "Quick Drive consists in PreLoad";
  EXPECT_EQ(w.VSFG1->TextMatrix(1, 6), "ConsistBlueprint");
  w.VSFG1->SetRows(1);
  w.Command10_Click();
  ASSERT_GT(w.VSFG1->Rows(), 1) << "an empty file";
  EXPECT_NE(w.VSFG1->TextMatrix(1, 2).find("unfinished.ace"), std::string::npos);
}

}  // namespace
