/*
 * Drives the route list tab on temporary program and simulator folders. A test writes the
 * comma-separated index, calls ShowRoutePage to fill the grid, selects a row where one is needed
 * and then calls the tab's button handlers directly. RouteFixture builds the controls and the tab,
 * and its callbacks append to a single string, so a test can check which opener ran, with which
 * path and in what order. Message boxes and file dialogs are answered by a ui::Script, which has
 * to be in scope before the handler runs.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "shell/RouteListTab.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace {

// The callbacks given to the tab capture this, so a fixture must stay where it was constructed and
// not be copied or moved.
struct RouteFixture {
  RouteFixture() {
    // The reset comes before the folders are set, so that it cannot undo them.
    ResetSharedState();
    LoadTestLanguage({});
    paths::SetProgramFolder(folders.Program());
    SimulatorPath = folders.Simulator();
    c.VSFG1 = new FlexGrid(&window);
    // The buttons are children of window, so Qt deletes them with it.
    c.Command8 = new QPushButton(&window);
    c.Command9 = new QPushButton(&window);
    c.Command10 = new QPushButton(&window);
    RouteListActions actions;
    actions.showEditorPage = [this] { calls += "page;"; };
    actions.openSimulatorFile = [this](const std::string& path) { Opened("converter", path); };
    actions.openXmlFile = [this](const std::string& path) { Opened("xml", path); };
    actions.openTexture = [this](const std::string& path) { Opened("texture", path); };
    tab = new RouteListTab(c, actions);
  }
  ~RouteFixture() {
    CloseForGood(fEZPrint::IsLoaded() ? fEZPrint::Instance() : nullptr);
    // 15 is the source number under which the print window knows this grid. The grid goes away
    // with the fixture, so its entry is cleared to leave no pointer to it for the next test.
    fEZPrint::RegisterGrid(15, nullptr);
  }
  // Each opener is given the chosen file, which it opens without a dialog of its own.
  void Opened(const std::string& opener, const std::string& path) { calls += opener + ":" + path + ";"; }
  void WriteIndex(const std::string& text) {
    TempFolders::WriteFile(folders.ProgramNative() / "Reports" / "RouteIndex.csv", text);
  }
  // Starts at row 1 because row 0 holds the headings; an empty list therefore gives an empty
  // vector.
  std::vector<std::string> Column(long col) {
    std::vector<std::string> cells;
    for (long r = 1; r < c.VSFG1->Rows(); ++r) cells.push_back(c.VSFG1->TextMatrix(r, col));
    return cells;
  }

  // Members are destroyed in reverse order, so the window and its controls go before the temporary
  // folders.
  TempFolders folders;
  QWidget window;
  RouteListControls c;
  RouteListTab* tab = nullptr;
  std::string calls;
};

using Names = std::vector<std::string>;

}  // namespace

TEST(RouteListTab, TheIndexIsListedSortedCaseSensitivelyByName) {
  RouteFixture f;
  EXPECT_EQ(f.c.VSFG1->TextMatrix(0, 0), "Route Name");
  EXPECT_EQ(f.c.VSFG1->TextMatrix(0, 1), "Folder Name");
  EXPECT_EQ(f.c.VSFG1->ColWidth(0), 4500);
  // The records cover a plain line, blanks around both fields and a quoted name that contains a
  // comma. The file has the folder first, while the grid shows the name first.
  f.WriteIndex("f-alpha,alpha line\r\n  f-zeta , Zeta Line \r\n\"f-q\",\"Quoted, Name\"\r\n");
  f.tab->ShowRoutePage();
  // By character code Q (81) and Z (90) come before a (97), so "alpha line" is last; a sort that
  // ignored case would put it first.
  EXPECT_EQ(f.Column(0), (Names{"Quoted, Name", "Zeta Line", "alpha line"}));
  EXPECT_EQ(f.Column(1), (Names{"f-q", "f-zeta", "f-alpha"}));

  // Load List appends; the page switch lists each route once.
  f.tab->Command9_Click();
  // One heading row plus three routes listed twice makes 7; after the page switch it is 1 + 3 = 4.
  EXPECT_EQ(f.c.VSFG1->Rows(), 7);
  f.tab->ShowRoutePage();
  EXPECT_EQ(f.c.VSFG1->Rows(), 4);

  // A header click sorts that column; a second click the other way round.
  emit f.c.VSFG1->View()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(f.Column(1), (Names{"f-alpha", "f-q", "f-zeta"}));
  emit f.c.VSFG1->View()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(f.Column(1), (Names{"f-zeta", "f-q", "f-alpha"}));
}

TEST(RouteListTab, AMissingOrMalformedIndexEndsTheLoadingQuietly) {
  RouteFixture f;
  f.tab->ShowRoutePage();  // no index file: no rows, no message box
  EXPECT_EQ(f.c.VSFG1->Rows(), 1);
  // The empty grid says why it is empty.
  ASSERT_NE(f.tab->EmptyNote(), nullptr);
  EXPECT_FALSE(f.tab->EmptyNote()->isHidden());
  const std::string note = cp1252::FromQString(f.tab->EmptyNote()->text());
  EXPECT_NE(note.find("no route list yet"), std::string::npos) << note;
  EXPECT_NE(note.find(paths::DisplayText(f.folders.Program() + "\\Reports\\RouteIndex.csv")), std::string::npos)
      << note;
  // No dead end: the note says what the list is and which command makes it, and the
  // buttons that need listed routes are off until routes are listed.
  EXPECT_NE(note.find("lists the simulator's routes"), std::string::npos) << note;
  EXPECT_NE(note.find("AP Content Editor (Assets/Content menu) builds it"), std::string::npos) << note;
  EXPECT_FALSE(f.c.Command8->isEnabled());
  EXPECT_FALSE(f.c.Command10->isEnabled());
  // A file that exists but is empty gets a different note from a missing one.
  f.WriteIndex("");
  f.tab->ShowRoutePage();
  EXPECT_NE(cp1252::FromQString(f.tab->EmptyNote()->text()).find("lists no routes"), std::string::npos);
  f.WriteIndex("b-folder,B route\r\na-folder");  // the last record lacks its name
  f.tab->ShowRoutePage();
  // The complete record before the broken one stays listed.
  EXPECT_EQ(f.Column(0), (Names{"B route"}));
  EXPECT_TRUE(f.tab->EmptyNote()->isHidden());
  EXPECT_TRUE(f.c.Command8->isEnabled());
  EXPECT_TRUE(f.c.Command10->isEnabled());
}

TEST(RouteListTab, AChosenFileOpensWithTheOpenerOfItsKind) {
  struct Case {
    const char* file;
    const char* opener;  // "" for none
  };
  // Endings in capitals such as .XSEC and .TGT show that letter case does not matter when the
  // opener is picked.
  const Case cases[] = {
      {"Tile.bin", "converter"},  {"Track.XSEC", "converter"}, {"Model.GeoPcDx", "converter"},
      {"Scenery.proxybin", "converter"}, {"Route.xml", "xml"}, {"Deck.cost", "xml"},
      {"Target.TGT", "xml"},      {"Scenery.proxyxml", "xml"}, {"Notes.txt", "xml"},
      {"Sky.TgPcDx", "texture"},  {"Readme", ""},               {"Picture.dds", ""},
  };
  for (const Case& c : cases) {
    RouteFixture f;
    f.WriteIndex("Folder1,One\r\nFolder2,Two\r\n");
    f.tab->ShowRoutePage();
    // The rows are sorted by name, One then Two, so row 2 is the route in Folder2.
    f.c.VSFG1->Select(2, 0);  // "Two"
    const std::string chosen = f.folders.Simulator() + "\\Content\\Routes\\Folder2\\" + c.file;
    {
      ui::Script script;
      script.File(chosen);
      f.tab->Command8_Click();
      ASSERT_EQ(script.Shown().size(), 1u);
      EXPECT_EQ(script.Shown()[0].text, "Open TrainSim file");
    }
    // For Tile.bin this gives "page;converter:" followed by the path and ";". For Readme it is
    // just "page;", as the page is switched even when no opener fits.
    const std::string expected =
        std::string("page;") + (*c.opener ? std::string(c.opener) + ":" + chosen + ";" : "");
    EXPECT_EQ(f.calls, expected) << c.file;
    // Column 0 was selected above; the handler has moved the current cell to column 1, which holds
    // the folder name.
    EXPECT_EQ(f.c.VSFG1->Row(), 2);  // the selected row's folder cell is current
    EXPECT_EQ(f.c.VSFG1->Col(), 1);
  }
}

TEST(RouteListTab, ACancelledDialogOpensNothingAndAFailingOpenerIsReported) {
  RouteFixture f;
  {
    // An empty list: the user is told why, and no dialog opens.
    ui::Script script;
    script.Answer(ui::vbOK, "no route list yet");
    f.tab->Command8_Click();
  }
  // With no routes listed the handler stops before it even switches the page.
  EXPECT_EQ(f.calls, "");
  f.WriteIndex("Folder1,One\r\n");
  f.tab->ShowRoutePage();
  f.c.VSFG1->Select(1, 0);
  {
    ui::Script script;
    // An empty answer stands for Cancel. The page switch has already happened by then, so "page;"
    // remains.
    script.File("");
    f.tab->Command8_Click();  // dialog cancelled
  }
  EXPECT_EQ(f.calls, "page;");

  RouteListActions failing;
  // Error 53 has to reach the user as the text "File not found" and must not escape from the click
  // handler.
  failing.openXmlFile = [](const std::string&) { throw RuntimeError(53); };
  RouteListTab other(f.c, failing);
  other.ShowRoutePage();
  // ShowRoutePage has filled the grid again for the second tab, so the row is selected anew.
  f.c.VSFG1->Select(1, 0);
  {
    ui::Script script;
    script.File("Z:\\x\\a.xml").Answer(ui::vbOK, "File not found");
    other.Command8_Click();
    EXPECT_EQ(script.Remaining(), 0u);  // the opener's failure is reported
  }
}

TEST(RouteListTab, PrintListShowsThePreviewOfThisGrid) {
  RouteFixture f;
  f.WriteIndex("Folder1,One\r\n");
  f.tab->ShowRoutePage();
  f.tab->Command10_Click();
  ASSERT_TRUE(fEZPrint::IsLoaded());
  EXPECT_EQ(fEZPrint::Instance()->Handed().source, 15);
  EXPECT_TRUE(fEZPrint::Instance()->isVisible());
  // The window is handed the grid when it opens; the document is checked after the preview button
  // has been pressed.
  fEZPrint::Instance()->Command1_Click();  // Preview
  EXPECT_FALSE(fEZPrint::Instance()->Document().IsEmpty());
}
