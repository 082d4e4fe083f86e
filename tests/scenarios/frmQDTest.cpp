// The Quick Drive builder opened from its menu entry on the demo's stock index, PreLoad
// folder and routes: loading, the adds and the grid commands, the set-up dialog, and the
// consist and fragment builds read back through the converter.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/DialogOwner.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "scenarios/QuickDriveBuild.h"
#include "scenarios/QuickDriveCheckDemo.h"
#include "scenarios/QuickDriveDemo.h"
#include "scenarios/SavedConsistsFixture.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/frmQD.h"
#include "scenarios/frmQDSelect.h"
#include "support/FaultyConverter.h"
#include "support/LayoutCheck.h"
#include "support/NameCases.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Reads from the first row below the headings and takes hidden columns too, which is how the route
// grid's hidden index can be compared later. A grid with nothing but headings gives an empty list.
Rows GridRows(const FlexGrid* grid) {
  Rows rows;
  for (long r = grid->FixedRows(); r < grid->Rows(); ++r) {
    rows.emplace_back();
    for (long c = 0; c < grid->Cols(); ++c) rows.back().push_back(grid->TextMatrix(r, c));
  }
  return rows;
}

// Replaces the selection with the given rows and makes the last of them the current row. An empty
// list clears the selection but leaves the current row where it was, hence the size check before
// std::prev.
void SelectRows(FlexGrid* grid, std::initializer_list<long> rows) {
  // Goes backwards because SelectedRow(i) counts within the current selection, which shrinks with
  // each row let go; counting upwards would skip rows.
  for (long i = grid->SelectedRows() - 1; i >= 0; --i) grid->SetIsSelected(grid->SelectedRow(i), false);
  for (long r : rows) grid->SetIsSelected(r, true);
  if (rows.size()) grid->SetRow(*std::prev(rows.end()));
}

// Searches on from one character past the last hit, so overlapping hits count: "aa" in "aaa" gives
// 2. Callers pass "<cConsistEntry" without the closing bracket, so a start tag with attributes
// counts and an end tag does not.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // Keyed by file name, so comparing two snapshots reveals an added, a removed or a changed file.
  // The iterator does not go down into subfolders, so changes made there would not show.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = TempFolders::ReadFile(entry.path());
  return files;
}

// Fixture that puts the demo's program files and Quick Drive cases on disk, starts the editor and
// points it at the demo's PreLoad folder. Tests reach the builder through Open, fill its consist
// with Add, and build through BuildConsist, whose dialog is answered by a function such as the one
// SetUp returns.
class QuickDriveBuilder : public SavedConsistsFolders {
 protected:
  // The demo files are written before the editor starts. PreloadFolder is shared state that
  // matters when the menu entry is triggered, so a test can still change it, or the files, before
  // it calls Open.
  void SetUp() override {
    SavedConsistsFolders::SetUp();
    demo::WriteConsistBuilderProgramFiles(Program());
    demo::WriteQuickDriveCases(Sim());
    StartEditor();
    PreloadFolder = Internal(Preload());
  }
  // Closes the builder so that the next test does not find this one's window. OpenWindow gives
  // null where the builder was refused, so CloseForGood has to accept null.
  void TearDown() override {
    CloseForGood(ui::OpenWindow<frmQD>());
    Settle();
  }
  fs::path Preload() const { return Sim() / "Assets" / "Veldane" / "ConsistDemo" / "PreLoad"; }

  // Goes through the menu entry, not a constructor, so the entry's own checks run as well. It
  // returns a reference and therefore throws when no window appears; a test that expects a refusal
  // has to trigger the entry itself.
  frmQD& Open() {
    QAction* entry = frmEditor::Get().Entry("mnuBuildQD");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    frmQD* w = ui::OpenWindow<frmQD>();
    if (!w) throw std::runtime_error("the Quick Drive builder did not open");
    QApplication::processEvents();
    return *w;
  }
  // Looks for the exact name in column 3, starting below the heading, and returns the first match,
  // or -1 where no row has it. Names passed here must be spelled as in the demo index.
  static long StockRow(const FlexGrid* grid, const std::string& name) {
    for (long r = 1; r < grid->Rows(); ++r)
      if (grid->TextMatrix(r, 3) == name) return r;
    return -1;
  }
  // Adds the named stock in this order.
  static void Add(frmQD& w, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // One selection and one click for each name, so the consist follows the order of the list
      // and not the order of the sorted stock grid.
      SelectRows(w.VSFG1, {StockRow(w.VSFG1, name)});
      w.Command2_Click();
    }
  }
  // The set-up dialog answered by `act` while it is shown.
  static WhenShown<frmQDSelect> WhenSetUpShows(std::function<void(frmQDSelect&)> act) {
    return WhenShown<frmQDSelect>(std::move(act), Shown::Maybe);
  }
  // Fills the dialog: a name, names, routes (rows of the sorted route grid), then OK.
  static std::function<void(frmQDSelect&)> SetUp(const std::string& name, std::initializer_list<long> routes,
                                                 const std::string& display = "Coal empties") {
    // The lambda copies the initializer_list but not the numbers behind it, which last until the
    // end of the full expression. Write SetUp(...) directly in the call to BuildConsist and do not
    // keep its result in a variable.
    return [=](frmQDSelect& d) {
      d.Text3->setText(QString::fromStdString(name));
      d.Text1[0]->setText("Class 37");
      d.Text1[1]->setText(QString::fromStdString(display));
      // Route rows count from 1, since row 0 is the heading. In the demo 1 is the branch route, 2
      // the main route and 3 the spur.
      SelectRows(d.List1, routes);
      d.Command1->click();
    };
  }
  // Build QD Consist with the dialog answered by `act`; the messages it shows.
  std::vector<ui::ShownPrompt> BuildConsist(frmQD& w, std::function<void(frmQDSelect&)> act, const std::string& told) {
    // The message and the dialog's answer are both set up before the click, because the dialog is
    // shown and answered while mnuBQD_Click runs. An empty `told` means that no message is
    // expected.
    ui::Script script;
    if (!told.empty()) script.Answer(ui::vbOK, told);
    auto answer = WhenSetUpShows(act);
    w.mnuBQD_Click();
    // Catches a build that ended without the expected message.
    EXPECT_EQ(script.Remaining(), 0u);
    return script.Shown();
  }
  std::string Converted(const fs::path& bin) { return XmlOf(bin); }
};

TEST_F(QuickDriveBuilder, IsRefusedWithoutAPreloadFolder) {
  // The fixture has already set the path, so it is emptied here and the entry triggered directly:
  // Open would throw, as no window is to appear.
  PreloadFolder.clear();
  ui::Script script;
  script.Answer(ui::vbOK, "You have not set up a path for your\r\nPreLoad folder");
  frmEditor::Get().Entry("mnuBuildQD")->trigger();
  EXPECT_EQ(ui::OpenWindow<frmQD>(), nullptr);
}

TEST_F(QuickDriveBuilder, LoadsTheSortedStockAndThePreloadFragments) {
  frmQD& w = Open();
  EXPECT_EQ(w.windowTitle().toStdString(), "Build  Quick Drive Consists and Fragments");
  EXPECT_EQ(w.mnuBQD->text().toStdString(), "Build QD Consist");
  EXPECT_EQ(w.IndexFilePath(), paths::ProgramFile("Reports\\Index.csv"));
  std::vector<std::string> categories;
  // Column 5 holds the category. std::string compares by character code, so the sorted order
  // expected below puts "Z" before "a".
  for (long r = 1; r < w.VSFG1->Rows(); ++r) categories.push_back(w.VSFG1->TextMatrix(r, 5));
  EXPECT_TRUE(std::is_sorted(categories.begin(), categories.end())) << "Category, capitals first";
  EXPECT_EQ(w.PreloadProvider(), "Veldane");
  EXPECT_EQ(w.PreloadProduct(), "ConsistDemo");
  // The backup counts too: every file whose name holds "Fragment".
  const std::vector<std::string> fragment = {"Veldane", "ConsistDemo", "PreLoad\\Coal Fragment.xml", "eFalse"};
  // Both rows read the same because a backup is listed under the .xml path too: Coal Fragment's
  // file and its backup each give one row.
  EXPECT_EQ(GridRows(w.VSFG2), (Rows{fragment, fragment}));
  // Just the heading row: the consist starts empty. Its four columns are provider, product,
  // blueprint path and the flipped flag.
  EXPECT_EQ(w.VSFG->Rows(), 1);
  EXPECT_EQ(w.VSFG->Cols(), 4);
}

// A user's fragments kept in folders of their own and named as the user likes are listed
// by their blueprint: a .bin whose class is a consist fragment, in the PreLoad folder or
// below it. A consist, a file that is no binary, a fragment saved under another ending
// and a consist whose name spells the fragment's class stay out.
TEST_F(QuickDriveBuilder, FragmentsAreFoundByTheirBlueprintInFoldersBelowThePreloadFolder) {
  // Every blueprint below carries the same two wagons, so the files differ in class, display name,
  // place and ending, which is what the listing has to tell apart.
  const demo::QdVehicle wagon{"Veldane", "ConsistDemo", "RailVehicles\\Freight\\HTA\\HTA.xml"};
  auto blueprint = [&](bool fragment, const std::string& name) {
    demo::QdBlueprint b;
    b.fragment = fragment;
    b.displayName = name;
    b.vehicles = {wagon, wagon};
    return serz::Encode(demo::QuickDriveBlueprintXml(b));
  };
  TempFolders::WriteFile(Preload() / "Loose.bin", blueprint(true, "Loose"));
  TempFolders::WriteFile(Preload() / "frag_loco" / "BR 101 rood.bin", blueprint(true, "BR 101"));
  TempFolders::WriteFile(Preload() / "frag_loco" / "BR 101 rood.bak", blueprint(true, "BR 101"));
  // Plain text that spells the fragment class: a search for that word in the raw bytes would
  // wrongly take it.
  TempFolders::WriteFile(Preload() / "frag_loco" / "notes.bin", "cConsistFragmentBlueprint");
  // The ending in capitals has to be accepted, and is still listed as .xml.
  TempFolders::WriteFile(Preload() / "frag_trein" / "ICM 3.BIN", blueprint(true, "ICM"));
  TempFolders::WriteFile(Preload() / "frag_trein" / "deep" / "mP.bin", blueprint(true, "mP"));
  TempFolders::WriteFile(Preload() / "frag_trein" / "Whole.bin", blueprint(false, "Whole"));
  // The reverse trap: a real binary whose class is a whole consist and whose display name is the
  // fragment class.
  TempFolders::WriteFile(Preload() / "frag_trein" / "Spelled.bin", blueprint(false, "cConsistFragmentBlueprint"));

  frmQD& w = Open();
  auto row = [](const std::string& path) { return std::vector<std::string>{"Veldane", "ConsistDemo", path, "eFalse"}; };
  // The order is part of the check: files of the PreLoad folder come before those of its
  // subfolders, and "deep" follows the file beside it. Coal Fragment keeps its two rows.
  EXPECT_EQ(GridRows(w.VSFG2), (Rows{row("PreLoad\\Coal Fragment.xml"), row("PreLoad\\Coal Fragment.xml"),
                                     row("PreLoad\\Loose.xml"), row("PreLoad\\frag_loco\\BR 101 rood.xml"),
                                     row("PreLoad\\frag_trein\\ICM 3.xml"),
                                     row("PreLoad\\frag_trein\\deep\\mP.xml")}));
}

TEST_F(QuickDriveBuilder, WithoutAStockIndexTheListsStayEmpty) {
  fs::remove(Program() / "Reports" / "Index.csv");
  // The main window is shown and made active first, so that a message owned by the active window
  // and not by the builder would end up on it and fail the check at the end.
  frmEditor::Get().show();
  frmEditor::Get().activateWindow();
  ui::Script script;
  script.Answer(ui::vbOK, "You do not appear to have generated an Index.csv file.");
  frmQD& w = Open();
  EXPECT_EQ(w.VSFG1->Rows(), 1);
  // The fragment list stays empty as well, although the demo's PreLoad folder does hold fragments.
  EXPECT_EQ(w.VSFG2->Rows(), 1);
  // The message belonged to the builder: it closes onto the builder, not the main window.
  ASSERT_EQ(ui::ScriptedPromptOwners().size(), 1u);
  EXPECT_EQ(ui::ScriptedPromptOwners()[0].data(), &w);
}

TEST_F(QuickDriveBuilder, AddsStockAndFragmentsAndSharesTheGridCommands) {
  frmQD& w = Open();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected any rolling stock");
    // An empty selection leaves the current row alone, so this also shows that adding goes by the
    // selected rows.
    SelectRows(w.VSFG1, {});
    w.Command2_Click();
  }
  EXPECT_EQ(w.VSFG->Rows(), 1);
  // Three rows in one go, each unflipped, paths ending "bin" made "xml".
  SelectRows(w.VSFG1, {StockRow(w.VSFG1, "BR Class 37/4"), StockRow(w.VSFG1, "HTA hopper"),
                       StockRow(w.VSFG1, "TEA tank")});
  // A double-click adds the whole selection, not just the row under the pointer.
  w.VSFG1_DblClick();
  Rows rows = GridRows(w.VSFG);
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) EXPECT_EQ(row[3], "eFalse");
  const std::string last = w.VSFG->TextMatrix(3, 2);
  EXPECT_EQ(last.substr(last.size() - 4), ".xml");
  // The pending row is the last one added, its four columns joined by tabs.
  EXPECT_EQ(w.PendingStockRow(), "Veldane\tConsistDemo\t" + last + "\teFalse");
  // A double-click on the heading adds nothing.
  w.VSFG1->SetRow(0);
  w.VSFG1_DblClick();
  // Still the heading and three vehicles.
  EXPECT_EQ(w.VSFG->Rows(), 4);
  // A fragment row.
  SelectRows(w.VSFG2, {1});
  w.VSFG2_DblClick();
  // The fragment goes to the end, as row 4.
  EXPECT_EQ(w.VSFG->TextMatrix(4, 2), "PreLoad\\Coal Fragment.xml");

  // Flip exchanges eFalse and eTrue in any case; Insert repeats the vehicle unflipped.
  w.VSFG->SetTextMatrix(2, 3, "eTRUE");
  // Row 1 holds eFalse and row 2 the eTRUE just written, so a single Flip is checked in both
  // directions.
  SelectRows(w.VSFG, {1, 2});
  w.mnuFlip_Click();
  EXPECT_EQ(w.VSFG->TextMatrix(1, 3), "eTrue");
  EXPECT_EQ(w.VSFG->TextMatrix(2, 3), "eFalse");
  // Row 1 is now flipped to eTrue, so the eFalse in the new row 2 shows that Insert resets the
  // flag and does not copy it.
  SelectRows(w.VSFG, {1});
  w.mnuInsert_Click();
  // The heading, the four vehicles and the inserted one.
  EXPECT_EQ(w.VSFG->Rows(), 6);
  EXPECT_EQ(w.VSFG->TextMatrix(2, 2), w.VSFG->TextMatrix(1, 2));
  EXPECT_EQ(w.VSFG->TextMatrix(2, 3), "eFalse");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected an item to delete?");
    SelectRows(w.VSFG, {});
    w.mnuDel_Click();
  }
  {
    ui::Script script;
    script.Answer(ui::vbOK, "To build a new Quick Drive fragment");
    w.mnuQDF_Click();
  }
  EXPECT_EQ(w.VSFG->Rows(), 6) << "New QD Fragment clears nothing";
  w.mnuClear_Click();
  EXPECT_EQ(w.VSFG->Rows(), 1) << "Clear empties the consist";
  EXPECT_GT(w.VSFG1->Rows(), 1) << "and keeps the stock list";
}

TEST_F(QuickDriveBuilder, NextFindsNamesInAnyCase) {
  frmQD& w = Open();
  w.Text1->setText("class");
  w.Command3_Click();
  // SearchRow is the row of the last hit, from which the next click goes on downwards.
  const long first = w.SearchRow();
  ASSERT_GT(first, 0);
  EXPECT_NE(w.VSFG1->TextMatrix(first, 3).find("Class"), std::string::npos);
  w.Command3_Click();
  const long second = w.SearchRow();
  EXPECT_GT(second, first);
  // The demo stock has two names with "class", so the third click finds nothing further and stays
  // on the second.
  w.Command3_Click();
  EXPECT_EQ(w.SearchRow(), second) << "no further match: the last one is shown again, silently";
  // With no match in the whole list there is no earlier hit to fall back on, and the message
  // appears.
  w.Text1->setText("no such stock");
  ui::Script script;
  script.Answer(ui::vbOK, "Search did not find that item.");
  w.Command3_Click();
}

TEST_F(QuickDriveBuilder, TheSetUpDialogHandsBackItsValues) {
  // Set before the dialog is constructed, because the route names are already in the grid by the
  // time it is read.
  LanguageName = "German";
  frmQDSelect d;
  EXPECT_EQ(d.windowTitle().toStdString(), "Set up new QD consist");
  EXPECT_EQ(d.Combo2->count(), 25);
  EXPECT_EQ(d.Combo2->currentText().toStdString(), "Consist type passenger regional");
  EXPECT_TRUE(d.Check1->isChecked());
  // The routes sorted by name, each under its folder; a German name where there is one.
  Rows routes = GridRows(d.List1);
  ASSERT_EQ(routes.size(), 3u);
  std::set<std::string> indexes;  // the hidden index: the route's place in the listing
  for (auto& row : routes) {
    indexes.insert(row[2]);
    // Drops the index, the last of the three columns, so that name and folder can be compared
    // alone. The indexes are compared as a set because sorting by name separates them from the
    // listing order.
    row.pop_back();
  }
  EXPECT_EQ(indexes, (std::set<std::string>{"0", "1", "2"}));
  EXPECT_EQ(routes, (Rows{{"Nebenbahn", demo::QuickDriveBranchRouteFolder()},
                          {demo::kQuickDriveMainRoute, demo::QuickDriveMainRouteFolder()},
                          {demo::kQuickDriveSpurRoute, demo::QuickDriveSpurRouteFolder()}}));
  EXPECT_TRUE(d.List1->ColHidden(2));

  // Electric offers the supply boxes; Diesel withdraws them and keeps their ticks.
  for (QCheckBox* box : d.Check2) EXPECT_FALSE(box->isEnabled());
  d.Combo1->setCurrentIndex(1);
  d.Combo1_Click();
  for (QCheckBox* box : d.Check2) EXPECT_TRUE(box->isEnabled());
  // Ticked while Electric is chosen; the tick must survive the switch back to Diesel and reappear
  // as the pantograph value below.
  d.Check2[0]->setChecked(true);
  d.Combo1->setCurrentIndex(0);
  d.Combo1_Click();
  EXPECT_FALSE(d.Check2[0]->isEnabled());

  // No route: told, the values handed back all the same, the dialog not yet OK.
  d.Text3->setText("Coal run");
  // Emptied on purpose: the era's end must come back as the default 2050 and not as a blank.
  d.Text2[1]->clear();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected a route");
    d.Command1_Click();
  }
  // The dialog keeps writing to the object behind this pointer: the second OK below is read
  // through it without calling HandBack again.
  const std::shared_ptr<const frmQDSelect::Result> result = d.HandBack();
  EXPECT_FALSE(result->accepted);
  EXPECT_EQ(result->consistName, "Coal run");
  // Handed back as ticked although the box is disabled and the locomotive type is Diesel.
  EXPECT_EQ(result->values.pantograph, "eTrue");
  EXPECT_EQ(result->values.drivable, "eTrue");
  EXPECT_EQ(result->values.thirdRail, "eFalse");
  EXPECT_EQ(result->values.eraStart, "2000");
  EXPECT_EQ(result->values.eraEnd, "2050");
  EXPECT_EQ(d.Text2[0]->text().toStdString(), "2000") << "the box shows the default handed back";
  // The entry's text with its spaces removed and an "e" in front: "Consist type passenger
  // regional" becomes eConsisttypepassengerregional. Capitals are kept, so the first entry, chosen
  // further down, gives a value that differs from this one in capitals alone.
  EXPECT_EQ(result->values.consistType, "eConsisttypepassengerregional");
  EXPECT_EQ(result->values.locoType, "Diesel");

  // Three routes, in the order of their rows.
  d.Combo2->setCurrentIndex(0);
  SelectRows(d.List1, {1, 2, 3});
  d.Command1_Click();
  EXPECT_TRUE(result->accepted);
  EXPECT_EQ(result->values.routes, (std::vector<std::string>{demo::QuickDriveBranchRouteFolder(),
                                                             demo::QuickDriveMainRouteFolder(),
                                                             demo::QuickDriveSpurRouteFolder()}));
  EXPECT_EQ(result->values.consistType, "eConsistTypePassengerRegional");
}

TEST_F(QuickDriveBuilder, TheSetUpDialogRefusesANameThatCannotBeAFile) {
  frmQDSelect d;
  // A route is chosen first, so that the name is the one thing left to refuse.
  SelectRows(d.List1, {1});
  // An empty name, two characters Windows bars from file names, a path separator and a reserved
  // device name. The same dialog serves for all of them, so a refusal must leave it usable.
  for (const char* name : {"", "Coal|run", "Coal*", "a\\b", "CON"}) {
    d.Text3->setText(name);
    ui::Script script;
    script.Answer(ui::vbOK, "cannot be a file name");
    d.Command1_Click();
    EXPECT_FALSE(d.HandBack()->accepted) << name;
  }
  d.Text3->setText("Coal run");
  // No message is scripted here: a good name goes through without one.
  d.Command1_Click();
  EXPECT_TRUE(d.HandBack()->accepted);
}

TEST_F(QuickDriveBuilder, AConsistBuiltThreeTimesKeepsEachEarlierBlueprint) {
  frmQD& w = Open();
  // Two vehicles and, below, one fragment make the three entries counted in the first build.
  Add(w, {"BR Class 37/4", "HTA hopper"});
  SelectRows(w.VSFG2, {1});
  w.VSFG2_DblClick();
  const std::string ok = "Your new consist has been copied to\r\nyour PreLoad folder.";
  BuildConsist(w, SetUp("Test", {2, 3}), ok);
  std::string first = TempFolders::ReadFile(Preload() / "Test.bin");
  // What the checker reads of it.
  const std::string xml = Converted(Preload() / "Test.bin");
  // The first element after <Blueprint> whose name starts with "c" is the blueprint's class.
  // Cutting before the ">" leaves "<cConsistBlueprint" to compare.
  const size_t c = xml.find("<c", xml.find("<Blueprint>"));
  EXPECT_EQ(xml.substr(c, xml.find('>', c) - c), "<cConsistBlueprint");
  EXPECT_EQ(Count(xml, "<cConsistEntry"), 3u);
  EXPECT_NE(xml.find(">PreLoad\\Coal Fragment.xml<"), std::string::npos);
  EXPECT_NE(xml.find(">" + demo::QuickDriveMainRouteFolder() + "</RouteGUID>"), std::string::npos);
  EXPECT_NE(xml.find(">" + demo::QuickDriveSpurRouteFolder() + "</RouteGUID>"), std::string::npos);
  EXPECT_NE(xml.find(">Coal empties<"), std::string::npos);

  Add(w, {"TEA tank"});
  // Same name again: the file from the first build has to move to Test.bak before the new one
  // takes its place.
  BuildConsist(w, SetUp("Test", {1}), ok);
  EXPECT_EQ(TempFolders::ReadFile(Preload() / "Test.bak"), first);
  // Read before the third build, which moves these bytes to Test.bak1.
  const std::string second = TempFolders::ReadFile(Preload() / "Test.bin");
  EXPECT_EQ(Count(Converted(Preload() / "Test.bin"), "<cConsistEntry"), 4u);
  BuildConsist(w, SetUp("Test", {1}), ok);
  // The oldest backup is not overwritten. The backups run .bak for the first build and .bak1 for
  // the second, while Test.bin holds the third.
  EXPECT_EQ(TempFolders::ReadFile(Preload() / "Test.bak"), first);
  EXPECT_EQ(TempFolders::ReadFile(Preload() / "Test.bak1"), second);
  // The heading and four vehicles: building does not clear the grid.
  EXPECT_EQ(w.VSFG->Rows(), 5) << "the grid keeps its rows";

  // An empty grid still builds a consist, without entries.
  w.mnuClear_Click();
  BuildConsist(w, SetUp("Empty", {1}), ok);
  EXPECT_EQ(Count(Converted(Preload() / "Empty.bin"), "<cConsistEntry"), 0u);
}

TEST_F(QuickDriveBuilder, CancelBuildsNothingEvenAfterAnEarlierOk) {
  frmQD& w = Open();
  Add(w, {"HTA hopper"});
  BuildConsist(w, SetUp("First", {1}), "Your new consist has been copied");
  // Taken after a successful OK, so an acceptance left over from the first dialog would show up as
  // an extra or changed file.
  const auto before = Snapshot(Preload());
  BuildConsist(w, [](frmQDSelect& d) { d.Command2->click(); }, "");
  // Closing the window with a name already typed must count as a Cancel, not as an OK.
  BuildConsist(w, [](frmQDSelect& d) {
    d.Text3->setText("Closed");
    d.close();
  }, "");
  EXPECT_EQ(Snapshot(Preload()), before);
  // After a Cancel the next OK builds again.
  BuildConsist(w, SetUp("Second", {1}), "Your new consist has been copied");
  EXPECT_TRUE(fs::exists(Preload() / "Second.bin"));
}

TEST_F(QuickDriveBuilder, AFailedBuildLeavesThePreloadFolderAsItWas) {
  frmQD& w = Open();
  Add(w, {"HTA hopper"});
  // Leaves a good Coal.bin in place, so the failing build of the same name has something it could
  // damage.
  BuildConsist(w, SetUp("Coal", {1}), "Your new consist has been copied");
  const auto before = Snapshot(Preload());
  // The converter fails: the earlier Coal.bin stays, no backup appears.
  {
    // The fault lasts for this block, so the fragment build below sets up its own.
    FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, 1);
    const auto shown = BuildConsist(w, SetUp("Coal", {1}), "The consist Coal was not built");
    // at(0) throws when no message was shown, which fails the test cleanly where [0] would read
    // past the end.
    EXPECT_NE(shown.at(0).text.find("converter"), std::string::npos) << shown.at(0).text;
  }
  EXPECT_EQ(Snapshot(Preload()), before);
  // A fragment over an existing one: the old file stays until the new one converts.
  {
    FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, 1);
    ui::Script script;
    // The name of a fragment the demo already has, so this too is a build over an existing file.
    script.Input("Coal Fragment", "Enter a name for the new QD Fragment").Answer(ui::vbOK, "was not built");
    w.mnuBQDF_Click();
  }
  EXPECT_EQ(Snapshot(Preload()), before);
}

// The values of an element, decoded, in the order the text holds them.
std::vector<std::string> DecodedValues(const std::string& xml, const std::string& element) {
  // Gives the text between each start tag and its end tag: <Name d:type="x">A &amp; B</Name>
  // yields "A & B". The start is matched by prefix, which lets attributes through but also longer
  // names that begin alike, so pass names that no other element begins with.
  std::vector<std::string> values;
  for (size_t at = xml.find("<" + element); at != std::string::npos; at = xml.find("<" + element, at + 1)) {
    const size_t start = xml.find('>', at) + 1, end = xml.find("</" + element + ">", start);
    // An element without an end tag is passed over, and the search goes on behind it.
    if (end == std::string::npos) continue;
    std::string value = xml.substr(start, end - start);
    DecodeXmlText(value);
    values.push_back(value);
  }
  return values;
}

// The names typed in the set-up dialog and the grid's provider go into the blueprint
// encoded once: it converts and reads back as typed.
TEST_F(QuickDriveBuilder, NamesOfAnyCharactersAreBuiltEncodedAndReadBackAsTyped) {
  frmQD& w = Open();
  Add(w, {"HTA hopper"});
  for (const std::string& name : namecases::Names()) {
    SCOPED_TRACE(name);
    // Written straight into the consist grid, as the demo stock has no provider with such
    // characters.
    w.VSFG->SetTextMatrix(1, 0, name);
    BuildConsist(w, [&](frmQDSelect& d) {
      d.Text3->setText("Named");
      // The test names are Windows-1252 bytes, so they are converted for Qt; otherwise accented
      // letters would be typed wrongly.
      d.Text1[0]->setText(cp1252::ToQString(name));
      d.Text1[1]->setText(cp1252::ToQString(name + " run"));
      SelectRows(d.List1, {1});
      d.Command1->click();
    }, "Your new consist has been copied");
    // The same file name is built in every round, so Named.bin holds the latest name and the
    // earlier ones move to backups.
    const std::string xml = Converted(Preload() / "Named.bin");
    const std::vector<std::string> english = DecodedValues(xml, "English");
    EXPECT_NE(std::find(english.begin(), english.end(), name), english.end()) << xml;
    EXPECT_NE(std::find(english.begin(), english.end(), name + " run"), english.end()) << xml;
    // One vehicle, so exactly one provider. Decoding once exposes double encoding: "&" written as
    // "&amp;amp;" would come back as "&amp;" and not match.
    EXPECT_EQ(DecodedValues(xml, "Provider"), std::vector<std::string>{name});
  }
  // A fragment's name and entries likewise.
  {
    ui::Script script;
    script.Input("Smith & Sons' Fragment", "Enter a name for the new QD Fragment");
    w.mnuBQDF_Click();
  }
  const std::string xml = Converted(Preload() / "Smith & Sons' Fragment.bin");
  EXPECT_EQ(DecodedValues(xml, "Name"), std::vector<std::string>{"Smith & Sons' Fragment"});
}

TEST_F(QuickDriveBuilder, AFragmentNameIsAskedAgainUntilItFits) {
  frmQD& w = Open();
  Add(w, {"HTA hopper", "TEA tank"});
  {
    ui::Script script;
    // The first name lacks the word Fragment. The second has it but contains a barred character,
    // so it gets the other message. The third passes both checks.
    script.Input("Express", "Enter a name for the new QD Fragment")
        .Answer(ui::vbOK, "must contain the word Fragment,\r\ne.g. Scotsman Fragment")
        .Input("Bad|Fragment")
        .Answer(ui::vbOK, "cannot be a file name")
        .Input("Express Fragment");
    w.mnuBQDF_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  const std::string xml = Converted(Preload() / "Express Fragment.bin");
  EXPECT_NE(xml.find("<cConsistFragmentBlueprint>"), std::string::npos);
  EXPECT_EQ(Count(xml, "<cConsistEntry"), 2u);
  // Nothing of that name existed, so there was nothing to back up.
  EXPECT_FALSE(fs::exists(Preload() / "Express Fragment.bak"));
  // The list rebuilt: each fragment file once, the new one included.
  std::vector<std::string> paths;
  for (const auto& row : GridRows(w.VSFG2)) paths.push_back(row[2]);
  // Coal Fragment still has two rows, for the file and its backup; a list appended to and not
  // rebuilt would show more.
  EXPECT_EQ(paths, (std::vector<std::string>{"PreLoad\\Coal Fragment.xml", "PreLoad\\Coal Fragment.xml",
                                             "PreLoad\\Express Fragment.xml"}));
  // A lower-case name is a fragment too; Cancel at once builds and tells nothing.
  {
    ui::Script script;
    script.Input("my fragment");
    w.mnuBQDF_Click();
  }
  EXPECT_TRUE(fs::exists(Preload() / "my fragment.bin"));
  const auto before = Snapshot(Preload());
  {
    ui::Script script;
    // An empty input stands for Cancel.
    script.Input("");
    w.mnuBQDF_Click();
    // The one prompt shown is the input box itself; a message after it would make two.
    EXPECT_EQ(script.Shown().size(), 1u);
  }
  EXPECT_EQ(Snapshot(Preload()), before);
}

TEST_F(QuickDriveBuilder, TheLayoutsHoldAtTheSmallestAndALargeSize) {
  frmQD& w = Open();
  frmQDSelect d;
  d.show();
  // The dialog is shown on its own beside the builder, not through a build, so both windows can be
  // resized in turn.
  for (QWidget* window : std::initializer_list<QWidget*>{&w, &d}) {
    for (const QSize size : {window->minimumSizeHint(), QSize(1900, 1000)}) {
      window->resize(size);
      // Lets the resize reach the layouts before they are measured.
      Settle();
      EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(window)), "")
          << window->objectName().toStdString() << " " << size.width() << "x" << size.height();
    }
  }
  // The loop ends on the large size, so these heights are taken at 1900 by 1000 and show that the
  // lists get a real share of the room.
  EXPECT_GT(w.VSFG1->height(), 100);
  EXPECT_GT(w.VSFG2->height(), 50);
  EXPECT_GT(d.List1->height(), 100);
}

}  // namespace
