/*
 * Tests the window that collects markers for a route and saves them as a .dcsv list with a .bin
 * blueprint beside it. The main fixture builds a program folder and a simulator with three routes
 * in temporary folders, and its helpers drive the window in the order the work needs: Open,
 * Choose, Add, Save. Results are read back from disk, the blueprint after conversion to XML.
 * Message boxes are answered by a ui::Script, which has to exist before the click that shows the
 * box. A second, smaller fixture opens the same window through the editor's menu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <filesystem>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "routes/RoutesShared.h"
#include "routes/frmMKRE.h"
#include "support/LayoutCheck.h"
#include "support/NameCases.h"
#include "routetools/RouteToolsShared.h"
#include "shell/EditorFixture.h"
#include "support/BuildDirs.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Builds the text of a RouteProperties.xml. The values go in unescaped, so a caller passes "&amp;"
// where the file should hold an ampersand. An empty provider drops the whole BlueprintID block,
// whatever the product is, which gives a route without a provider and product of its own.
std::string RouteText(const std::string& devString, const std::string& english, const std::string& provider,
                      const std::string& product) {
  std::string own;
  if (!provider.empty())
    own = "<BlueprintID><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>"
          "<Provider d:type=\"cDeltaString\">" + provider + "</Provider><Product d:type=\"cDeltaString\">" + product +
          "</Product></iBlueprintLibrary-cBlueprintSetID></BlueprintSetID></iBlueprintLibrary-cAbsoluteBlueprintID>"
          "</BlueprintID>";
  return "<cRouteProperties>" + own + "<ID><cGUID><DevString d:type=\"cDeltaString\">" + devString +
         "</DevString></cGUID></ID><DisplayName><English d:type=\"cDeltaString\">" + english +
         "</English></DisplayName></cRouteProperties>";
}

// The folders are a member, so they exist before the constructor body runs and outlast the
// destructor body: a window still open is closed while its files are there, and the shared state
// is reset only after that.
class WorldEditorMarkersTest : public ::testing::Test {
 protected:
  WorldEditorMarkersTest() {
    ResetSharedState();
    LoadTestLanguage({});
    fs::create_directories(folders_.ProgramNative() / "Templates");
    // copy_file without options fails if the target exists, so this counts on a program folder
    // that holds no templates yet.
    for (const char* name : {"DCSVHeader.txt", "DCSVBody.txt", "routemarker.txt"})
      fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / name, folders_.ProgramNative() / "Templates" / name);
    SimulatorPath = folders_.Simulator();
    // Each in the folder its identifier names.
    Write("RouteB", RouteText("RouteB", "Tom &amp; Jerry", "Veldane", "Line"));
    // RouteB is written before RouteA, so a list in the order of writing would be noticed. In the
    // list RouteA is row 0, RouteB row 1 and RouteC row 2, and the tests choose by these numbers.
    Write("RouteA", RouteText("RouteA", "No Own Blueprint", "", ""));
    Write("RouteC", RouteText("RouteC", "Bad Provider", "Bad:Name", "Line"));
  }
  ~WorldEditorMarkersTest() override {
    CloseForGood(ui::OpenWindow<frmMKRE>());
    ResetSharedState();
  }
  void Write(const std::string& folder, const std::string& text) {
    TempFolders::WriteFile(folders_.SimulatorNative() / "Content" / "Routes" / folder / "RouteProperties.xml", text);
  }
  // Fits RouteB only, the one route here with provider "Veldane" and product "Line".
  fs::path Markers() const { return folders_.SimulatorNative() / "Assets" / "Veldane" / "Line" / "RouteMarkers"; }
  frmMKRE* Open() { return ui::LoadWindow<frmMKRE>(); }
  // Selecting the row is not enough: the button's handler has to run for the route to count as
  // chosen.
  static void Choose(frmMKRE* w, int row) {
    w->List1->setCurrentRow(row);
    w->Command1_Click();
  }
  // Takes longitude first, then latitude. The handler may show a warning, so a test that expects
  // one sets up its script before calling this.
  static void Add(frmMKRE* w, const std::string& lon, const std::string& lat, const std::string& name) {
    w->Text1->setText(QString::fromStdString(lon));
    w->Text2->setText(QString::fromStdString(lat));
    w->Text3->setText(QString::fromStdString(name));
    w->Command3_Click();
  }
  // Runs one save that ends in a single OK message. The expected text may be just a part of the
  // message, as "cannot be a folder name" is.
  static void Save(frmMKRE* w, const std::string& expect) {
    ui::Script script;
    script.Answer(ui::vbOK, expect);
    w->Command4_Click();
  }
  // The stem includes any number the save added, such as "Tom & Jerry1". Each call writes over the
  // same back.xml, so the text is read at once. A failed conversion is reported with EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  std::string BlueprintXml(const std::string& stem) {
    const std::string back = folders_.Internal("back.xml");
    EXPECT_TRUE(converter::ToXml(paths::ToInternal(Markers() / (stem + ".bin")), back));
    return TempFolders::ReadFile(folders_.Root() / "back.xml");
  }
  TempFolders folders_;
};

TEST_F(WorldEditorMarkersTest, TheRouteListKeepsNamesAsTheFileHoldsThem) {
  frmMKRE* w = Open();
  ASSERT_EQ(w->List1->count(), 3);
  std::vector<std::string> rows, ids;
  for (int i = 0; i < 3; ++i) {
    // The row's user data keeps the name as the file spells it, a tab and the folder, "Tom &amp;
    // Jerry\tRouteB", while its visible text is decoded. List2 runs parallel to List1 and holds
    // the identifier at the same index.
    rows.push_back(w->List1->item(i)->data(Qt::UserRole).toString().toStdString());
    ids.push_back(w->List2->item(i)->text().toStdString());
  }
  // The folders' order, not sorted by name.
  EXPECT_EQ(rows, (std::vector<std::string>{"No Own Blueprint\tRouteA", "Tom &amp; Jerry\tRouteB", "Bad Provider\tRouteC"}));
  EXPECT_EQ(ids, (std::vector<std::string>{"RouteA", "RouteB", "RouteC"}));
  // What the list shows is the name a person reads, decoded once.
  EXPECT_EQ(w->List1->item(1)->text().toStdString().substr(0, 12), "Tom & Jerry ");
  Choose(w, 1);
  // Shown as a person reads the name: the label marks no shortcut, so "&" stands alone.
  EXPECT_EQ(w->Label6->text().toStdString(), "Adding Markers to Tom & Jerry");
  // QLabel takes "&" as a shortcut mark only when it has a buddy, so setting one would change how
  // this name is shown.
  EXPECT_EQ(w->Label6->buddy(), nullptr);
  // Choosing the route already creates the marker folder, before anything is saved.
  EXPECT_TRUE(fs::is_directory(Markers()));
}

TEST_F(WorldEditorMarkersTest, AddToListWarnsOfEachEmptyBoxAndRefusesWhatIsNoNumberOfItsRange) {
  frmMKRE* w = Open();
  struct Case {
    const char *lon, *lat, *name, *warning;
  };
  const Case cases[] = {
      {"", "53.2", "A", "You have not given a longitude"},
      {"-1.5", "", "A", "You have not given a latitude"},
      {"-1.5", "53.2", "", "You have not given a name"},
      // A decimal comma would split the row into other numbers: refused, never cut.
      {"1,5", "abc", "A", "The box \"Latitude\" holds \"abc\", which is not a number.\r\nNo marker was added."},
      {"1,5", "53.2", "A", "The box \"Longitude\" holds \"1,5\", which is not a number."},
      {"-1.5", "999", "A", "The box \"Latitude\" holds 999: it takes a number from -90 to 90."},
      {"1e23", "53.2", "A", "The box \"Longitude\" holds 1e23: it takes a number from -180 to 180."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    ui::Script script;
    script.Answer(ui::vbOK, c.warning);
    Add(w, c.lon, c.lat, c.name);
    EXPECT_EQ(script.Shown().at(0).style, ui::vbExclamation);
  }
  // Checked once after all seven refusals, so a marker let in by any of them shows up here.
  EXPECT_EQ(w->List3->count(), 0);
  // Blanks around the numbers are dropped. The name may hold a comma because it comes last in the
  // row: "-1.5,53.2,Mill, north" still has its two numbers before the second comma.
  Add(w, " -1.5", "53.2 ", "Mill, north");
  // Enter in the name box adds too.
  w->Text1->setText("180");
  w->Text2->setText("-90");
  w->Text3->setText("Halt");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the new row can be checked straight away.
  QApplication::sendEvent(w->Text3, &enter);
  ASSERT_EQ(w->List3->count(), 2);
  EXPECT_EQ(w->List3->item(0)->text().toStdString(), "-1.5,53.2,Mill, north");
  EXPECT_EQ(w->List3->item(1)->text().toStdString(), "180,-90,Halt");
  EXPECT_TRUE(w->Text1->text().isEmpty() && w->Text2->text().isEmpty() && w->Text3->text().isEmpty());
}

TEST_F(WorldEditorMarkersTest, SaveNumbersTheStemNamesTheRawListAndClearsEveryCache) {
  // Caches at two depths below Assets, one of them under a folder that has a cache itself, show
  // that the clearing goes all the way down and beyond the route's own provider.
  for (const char* product : {"Veldane/Line", "Other/Pack", "Other/Pack/Deeper"})
    TempFolders::WriteFile(folders_.SimulatorNative() / "Assets" / product / "Blueprints.PAK", "cache");
  TempFolders::WriteFile(folders_.SimulatorNative() / "Assets" / "Other" / "Pack" / "Keep.bin", "kept");
  TempFolders::WriteFile(folders_.ProgramNative() / "TempFiles" / "Other" / "open.xml", "another window's");
  // With this name taken, the first save has to use "Tom & Jerry1" and leave the older list as it
  // is.
  TempFolders::WriteFile(Markers() / "Tom & Jerry.dcsv", "older list");
  frmMKRE* w = Open();
  Choose(w, 1);
  Add(w, "-1.5", "53.2", "Mill, north");
  Add(w, "-1.6", "53.3", "Halt");
  Save(w, "All selected Marker files have been converted to .csv files and are located\r\nin folder " +
              paths::DisplayText(paths::ToInternal(Markers())));
  const std::string list = TempFolders::ReadFile(Markers() / "Tom & Jerry1.dcsv");
  EXPECT_EQ(list.find("ccccc"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(Markers() / "Tom & Jerry.dcsv"), "older list");
  // The angle brackets make each match cover the whole value: ">-1.5<" would not be found in
  // ">-1.55<".
  for (const char* part : {">-1.5<", ">53.2<", ">Mill, north<", ">-1.6<", ">53.3<", ">Halt<", "d:id=\"2\"", "d:id=\"3\""})
    EXPECT_NE(list.find(part), std::string::npos) << part << "\n" << list;
  const std::string blueprint = BlueprintXml("Tom & Jerry1");
  // The number belongs to the file name alone: inside the blueprint the name and the MarkerFile
  // path stay "Tom & Jerry", escaped for XML.
  EXPECT_NE(blueprint.find(">Tom &amp; Jerry</Name>"), std::string::npos) << blueprint;
  EXPECT_NE(blueprint.find(">Veldane\\Line\\RouteMarkers\\Tom &amp; Jerry</MarkerFile>"), std::string::npos) << blueprint;
  // Every cache below Assets, of all providers; nothing else.
  for (const char* product : {"Veldane/Line", "Other/Pack", "Other/Pack/Deeper"})
    EXPECT_FALSE(fs::exists(folders_.SimulatorNative() / "Assets" / product / "Blueprints.PAK")) << product;
  EXPECT_TRUE(fs::exists(folders_.SimulatorNative() / "Assets" / "Other" / "Pack" / "Keep.bin"));
  EXPECT_FALSE(fs::exists(folders_.SimulatorNative() / "Assets" / "del_blueprints.bat"));
  EXPECT_EQ(TempFolders::ReadFile(folders_.ProgramNative() / "TempFiles" / "Other" / "open.xml"), "another window's");

  // Saved again without choosing the route: the number stays part of the name.
  Save(w, "All selected Marker files");
  // The stem is "Tom & Jerry1" after the first save and that file now exists, so another 1 is
  // appended, giving 11 and not 2.
  EXPECT_TRUE(fs::exists(Markers() / "Tom & Jerry11.dcsv"));
  EXPECT_TRUE(fs::exists(Markers() / "Tom & Jerry11.bin"));
  EXPECT_NE(BlueprintXml("Tom & Jerry11").find(">Veldane\\Line\\RouteMarkers\\Tom &amp; Jerry</MarkerFile>"),
            std::string::npos);
  EXPECT_EQ(w->List3->count(), 2);  // the list stays
}

// Marker names hold whatever the user types: each goes into the list's XML in its form,
// so the list stays well-formed and reads back as typed.
TEST_F(WorldEditorMarkersTest, MarkerNamesOfAnyCharactersKeepTheListWellFormed) {
  std::vector<std::string> names = namecases::Names();
  names.push_back("Smith & Co <halt>");
  frmMKRE* w = Open();
  Choose(w, 1);
  for (const std::string& name : names) {
    w->Text1->setText("-1.5");
    w->Text2->setText("53.2");
    // fromLatin1 turns each byte into one character. Add would read the name as UTF-8 and spoil
    // accented letters held as single bytes, so the boxes are filled by hand here.
    w->Text3->setText(QString::fromLatin1(name.c_str()));  // as typed, accented letters too
    w->Command3_Click();
  }
  Save(w, "All selected Marker files");
  const std::string list = TempFolders::ReadFile(Markers() / "Tom & Jerry.dcsv");
  EXPECT_TRUE(serz::IsWellFormedXml(list)) << list;
  const std::string open = "<Name d:type=\"cDeltaString\">";
  std::vector<std::string> read;
  // Each value runs from the end of the opening tag to the next "</Name>", hence the tag's length
  // is taken off as well as the start. Searching on from at + 1 finds the following marker.
  for (size_t at = list.find(open); at != std::string::npos; at = list.find(open, at + 1)) {
    std::string value = list.substr(at + open.size(), list.find("</Name>", at) - at - open.size());
    DecodeXmlText(value);
    read.push_back(value);
  }
  // Comparing whole vectors also catches a lost, doubled or reordered marker.
  EXPECT_EQ(read, names);
}

// The route chosen belongs to the window object: a window opened again in the same run
// saves into it without a new choice, while its marker list starts empty.
TEST_F(WorldEditorMarkersTest, TheRouteChosenLastStaysWhenTheWindowIsOpenedAgain) {
  frmMKRE* w = Open();
  Choose(w, 1);
  Add(w, "-1.6", "53.3", "Left behind");
  CloseForGood(w);
  w = Open();
  EXPECT_EQ(w->List3->count(), 0);
  Add(w, "-1.5", "53.2", "Halt");
  Save(w, "All selected Marker files");
  // The name has no number because the first window was closed without saving.
  const std::string list = TempFolders::ReadFile(Markers() / "Tom & Jerry.dcsv");
  EXPECT_NE(list.find(">Halt<"), std::string::npos) << list;
  EXPECT_EQ(list.find("Left behind"), std::string::npos) << list;
}

TEST_F(WorldEditorMarkersTest, SaveRefusesWithoutARouteItCanWriteInto) {
  struct Case {
    const char* what;
    int row;  // -1: none chosen
    const char* message;
  };
  // The case without a route has to stay first: a chosen route outlives the closing of the window,
  // so after another case it would no longer be true that none is chosen.
  const Case cases[] = {
      {"no route chosen", -1, "Choose the route the markers belong to in the list first."},
      {"no BlueprintSetID", 0, "names no provider and product of its own"},
      {"provider that is no folder name", 2, "cannot be a folder name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmMKRE* w = Open();
    if (c.row >= 0) Choose(w, c.row);
    Add(w, "1", "2", "A");
    Save(w, c.message);
    CloseForGood(w);
  }
  // Not even the Assets folder may appear, so neither choosing nor saving may create folders for a
  // route that is refused.
  EXPECT_FALSE(fs::exists(folders_.SimulatorNative() / "Assets"));
}

// Adds nothing to EditorTest but a suite name of its own, as tests in one suite must share one
// fixture class.
class WorldEditorMenuTest : public EditorTest {};

TEST_F(WorldEditorMenuTest, SetMarkersFromWorldEditorOpensTheWindowModeless) {
  StandardProgram();
  StartEditor();
  // The text has to be loaded before the window opens, since the caption of its save button is
  // checked against entry 217.
  LoadTestLanguage({{217, "Save Markers"}});
  QAction* action = frmEditor::Get().Entry("mnuMkRW");
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  action->trigger();
  frmMKRE* w = ui::OpenWindow<frmMKRE>();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->Command4->text().toStdString(), "Save Markers");
  w->CancelButton->click();
  // Qt deletes such a window through a deferred event, which a test without a running event loop
  // has to deliver itself before the window counts as gone.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::OpenWindow<frmMKRE>(), nullptr);
}

TEST_F(WorldEditorMarkersTest, TheWindowLaysOutAtItsSmallestAndALargeSize) {
  frmMKRE* w = Open();
  // The check returns its findings as text, so an empty string means there were none and a failure
  // prints what is out of place.
  EXPECT_EQ(layoutcheck::AtSmallestAndLargeSize(w), "");
  EXPECT_GT(w->List1->height(), 300) << "the route list takes the height it is given";
  // "Route Folder" stands over the rows' folder column, at either size.
  for (const QSize size : {w->minimumSizeHint(), QSize(1366 - 8, 768 - 36)}) {
    w->resize(size);
    EXPECT_EQ(layoutcheck::ColumnProblems(w->List1, w->Label2), "") << size.width() << "x" << size.height();
  }
}

}  // namespace

// A route named in any script whose own provider and product are too (UTF-8, character
// references): the markers are saved in the folder and under the name the simulator
// reads, and the list shows the name a person reads.
TEST_F(WorldEditorMarkersTest, RoutesNamedInAnyScriptSaveUnderTheirOwnNames) {
  // The literal is split before "d" because a hex escape takes in every hex digit that follows:
  // "\xB3d" would be read as one number. "ask" below is split off for the same reason.
  const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC3\xB3", wagon = "\xE8\xB2\xA8\xE8\xBB\x8A";  // Łódź ó, 貨車
  // The provider is plain UTF-8, while the product is written as one hexadecimal and one decimal
  // reference: 8CA8 is the first character of wagon, and 36554, which is 8ECA in hexadecimal, the
  // second.
  Write("RouteD", RouteText("RouteD", lodz, "\xC5\x81" "ask", "&#x8CA8;&#36554;"));
  frmMKRE* w = Open();
  ASSERT_EQ(w->List1->count(), 4);
  // The expected name passes through the same code page as the text read from the window, so
  // letters which that code page lacks do not make the two differ.
  const std::string shown = cp1252::FromUtf8(lodz) + " ";
  EXPECT_EQ(cp1252::FromQString(w->List1->item(3)->text()).substr(0, shown.size()), shown);
  Choose(w, 3);
  EXPECT_EQ(cp1252::FromQString(w->Label6->text()), "Adding Markers to " + cp1252::FromUtf8(lodz));
  Add(w, "19.9", "50.1", "Halt");
  Save(w, "All selected Marker files");
  // The folders carry the decoded names, not the references as the route file spells them.
  const fs::path markers = folders_.SimulatorNative() / "Assets" / ("\xC5\x81" "ask") / wagon / "RouteMarkers";
  EXPECT_TRUE(fs::exists(markers / (lodz + ".dcsv")));
  EXPECT_TRUE(fs::exists(markers / (lodz + ".bin")));
}
