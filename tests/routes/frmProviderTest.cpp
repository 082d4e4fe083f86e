/*
 * Drives the provider window through its grids and buttons against folders made on disk, and tests
 * the list functions on plain strings. A window test writes route files and product folders under
 * a temporary simulator folder, opens the window, chooses a route by its identifier, then compares
 * grid rows, the route file and its backups with exact text. Files and folders come first, because
 * the grids are filled while the window loads. The simulator path is a global and windows are
 * looked up by type, so the fixture resets the state and closes the windows around every test.
 * Message boxes are answered by a script that must exist before the click that raises them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <filesystem>
#include <regex>

#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routes/ProviderList.h"
#include "routes/RoutesShared.h"
#include "routes/frmProvider.h"
#include "support/LayoutCheck.h"
#include "routetools/RouteToolsShared.h"
#include "shell/EditorFixture.h"
#include "support/BuildDirs.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// The fixture writes this text as ProvHeader.txt and Block fills the same text, so a change here
// moves the input and the expected result together. The runs of x, a and b mark the places of
// identifier, provider and product. Each stands here once, as Block replaces just the first it
// finds.
const std::string kTemplate =
    "\t\t<iBlueprintLibrary-cBlueprintSetID d:id=\"xxxxxxxx\">\r\n"
    "\t\t\t<Provider d:type=\"cDeltaString\">aaaaaa</Provider>\r\n"
    "\t\t\t<Product d:type=\"cDeltaString\">bbbbbb</Product>\r\n"
    "\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n";

// One list entry without line breaks, unlike the entries made from the template, so a rewritten
// list can be told from the one the test put in. Values go in as given: the caller writes an
// ampersand as &amp; itself.
std::string Pair(const std::string& provider, const std::string& product) {
  return "<iBlueprintLibrary-cBlueprintSetID d:id=\"1\"><Provider d:type=\"cDeltaString\">" + provider +
         "</Provider><Product d:type=\"cDeltaString\">" + product + "</Product></iBlueprintLibrary-cBlueprintSetID>";
}

// The template's block for one product, its identifier written as N.
std::string Block(const std::string& provider, const std::string& product) {
  std::string b = kTemplate;
  // If a placeholder were gone from the template, find would return npos and replace would throw.
  // The provider goes in before bbbbbb is looked for, so a provider holding that text would
  // receive the product in its place.
  b.replace(b.find("xxxxxxxx"), 8, "N");
  b.replace(b.find("aaaaaa"), 6, provider);
  b.replace(b.find("bbbbbb"), 6, product);
  return b;
}

// The list goes in raw between the names and the tail. A caller can thus pass a whole list, one
// without its closing tag, or an empty string for a route that has none.
std::string RouteText(const std::string& devString, const std::string& english, const std::string& list) {
  return "<cRouteProperties><ID><cGUID><DevString d:type=\"cDeltaString\">" + devString +
         "</DevString></cGUID></ID><DisplayName><English d:type=\"cDeltaString\">" + english +
         "</English><French d:type=\"cDeltaString\">Nom</French></DisplayName>" + list +
         "<Tail>end</Tail></cRouteProperties>";
}

class ProviderWindowTest : public ::testing::Test {
 protected:
  // The reset comes first, so that it cannot undo the language, template and simulator path set
  // after it. Texts 357 and 358 are loaded because a test compares the caption of Command6 with
  // them.
  ProviderWindowTest() {
    ResetSharedState();
    LoadTestLanguage({{357, "Hide Unused"}, {358, "Show All"}});
    TempFolders::WriteFile(folders_.ProgramNative() / "Templates" / "ProvHeader.txt", kTemplate);
    UseSimulator(folders_.SimulatorNative());
  }
  // Windows are closed before the reset, while the state they were opened with still stands.
  // OpenWindow gives null when no provider window is open, and null is passed for the other two
  // when they are not loaded, so CloseForGood has to accept it.
  ~ProviderWindowTest() override {
    CloseForGood(ui::OpenWindow<frmProvider>());
    CloseForGood(frmReport::IsLoaded() ? frmReport::Instance() : nullptr);
    CloseForGood(fEZPrint::IsLoaded() ? fEZPrint::Instance() : nullptr);
    ResetSharedState();
  }
  // A test may call this again before opening the window to move the simulator elsewhere. Product
  // and Route build on sim_, while the program reads SimulatorPath in its internal form, so both
  // have to change together.
  void UseSimulator(const fs::path& native) {
    sim_ = native;
    fs::create_directories(sim_ / "Assets");
    SimulatorPath = paths::ToInternal(sim_);
  }
  fs::path Route(const std::string& folder) const { return sim_ / "Content" / "Routes" / folder / "RouteProperties.xml"; }
  // The folder sits two levels below Assets, the depth at which the window looks for products.
  // Names are given as they are on disk, with a plain ampersand and not &amp;.
  void Product(const std::string& provider, const std::string& product) {
    fs::create_directories(sim_ / "Assets" / provider / product);
  }
  frmProvider* Open() { return ui::LoadWindow<frmProvider>(); }
  // The route grid's row of `identifier`, clicked.
  void Choose(frmProvider* w, const std::string& identifier) {
    // Row 0 holds the headings, so the search starts at 1. The first match wins, which matters
    // when two routes carry the same identifier. Selecting alone is not relied on: the click
    // handler is called directly to show the route's list.
    for (long r = 1; r < w->List1->Rows(); ++r)
      if (w->List1->TextMatrix(r, 1) == identifier) {
        w->List1->Select(r, 0);
        w->List1_Click();
        return;
      }
    ADD_FAILURE() << identifier << " is not listed";
  }
  // Joins the cells of a row with a bar and leaves out the heading row. In the product grid the
  // first cell is the tick, so an unticked row starts with the bar, as in "|Alpha|Deep", and a
  // ticked one with "X|".
  static std::vector<std::string> Rows(const FlexGrid* g) {
    std::vector<std::string> rows;
    for (long r = 1; r < g->Rows(); ++r) {
      std::string row;
      for (long c = 0; c < g->Cols(); ++c) row += (c ? "|" : "") + g->TextMatrix(r, c);
      rows.push_back(row);
    }
    return rows;
  }
  TempFolders folders_;
  fs::path sim_;
};

TEST_F(ProviderWindowTest, LoadingListsRoutesByIdentifierAndProductFoldersTwoLevelsDown) {
  TempFolders::WriteFile(Route("b-folder"), RouteText("Bravo-ID", "Bravo &amp; Co", ""));
  TempFolders::WriteFile(Route("a-folder"), RouteText("Alpha-ID", "", ""));  // the French name stands in
  // This folder has no identifier, the next has a colon in its identifier, and the last has no
  // route file. All three stay out of the grid, which leaves two rows from five folders.
  TempFolders::WriteFile(Route("c-folder"), "<cRouteProperties>no identifier</cRouteProperties>");
  TempFolders::WriteFile(Route("d-folder"), RouteText("bad:name", "Refused", ""));
  fs::create_directories(sim_ / "Content" / "Routes" / "e-no-file");
  Product("Zeta", "One");
  // The names alpha and Alpha are meant as two folders, so the expected three rows need a file
  // system that tells letter case apart.
  Product("alpha", "Two");
  Product("Alpha", "Deep");
  fs::create_directories(sim_ / "Assets" / "Alpha" / "Deep" / "Below" / "Further");
  TempFolders::WriteFile(sim_ / "Assets" / "Zeta" / "file.txt", "not a folder");
  frmProvider* w = Open();
  EXPECT_EQ(Rows(w->List1), (std::vector<std::string>{"Bravo & Co|Bravo-ID", "Nom|Alpha-ID"}));
  // Exactly two levels below Assets, sorted by provider.
  auto products = Rows(w->List3);
  // std::sort compares bytes, so both capitalised names come before alpha. The grid orders without
  // regard to case: Zeta is in its row 3, below both spellings of Alpha, whose order between
  // themselves is left open by this sort.
  std::sort(products.begin(), products.end());
  EXPECT_EQ(products, (std::vector<std::string>{"|Alpha|Deep", "|Zeta|One", "|alpha|Two"}));
  EXPECT_EQ(w->List3->TextMatrix(3, 1), "Zeta");
  // The bar has to end full whatever the estimate was: ProgressFigure gives 33 for three products
  // under three providers.
  EXPECT_EQ(w->el->value(), 100);
  EXPECT_EQ(frmProvider::Kept().ProductFolderCount, 3);
}

// The count of product folders found belongs to the window object: a window opened
// again in the same run goes on from the count the last one reached.
TEST_F(ProviderWindowTest, TheProductCountGoesOnWhenTheWindowIsOpenedAgain) {
  Product("Alpha", "One");
  Product("Beta", "Two");
  CloseForGood(Open());
  // Read after the window is closed, so the count has to live longer than the window. The second
  // opening finds the same two folders and adds them again, 2 + 2 = 4, while the grid starts empty
  // and shows two rows.
  EXPECT_EQ(frmProvider::Kept().ProductFolderCount, 2);
  frmProvider* w = Open();
  EXPECT_EQ(frmProvider::Kept().ProductFolderCount, 4);
  EXPECT_EQ(w->List3->Rows() - 1, 2) << "the rows are this opening's own";
}

TEST_F(ProviderWindowTest, ADeepSimulatorFolderStillFindsItsProducts) {
  // Nine levels and more below the root, as under a Linux game library.
  UseSimulator(folders_.Root() / "a" / "b" / "c" / "d" / "e" / "f" / "g" / "h" / "RailWorks");
  Product("Kuju", "RailSimulator");
  // A folder below the product must not add a row of its own. The depth therefore has to be
  // counted from Assets and not from the root of the disk.
  fs::create_directories(sim_ / "Assets" / "Kuju" / "RailSimulator" / "Scenery");
  frmProvider* w = Open();
  EXPECT_EQ(Rows(w->List3), (std::vector<std::string>{"|Kuju|RailSimulator"}));
}

TEST_F(ProviderWindowTest, ShowProvidersTicksWhatIsThereAndReportsWhatIsNot) {
  // The list covers the ways a pair can meet the disk. Kuju in two spellings ticks one row, &amp;
  // is decoded before the comparison, a missing pair named twice is reported twice, and a pair
  // with an empty provider is neither ticked nor reported.
  const std::string list = "<RBlueprintSetPreLoad>" + Pair("Kuju", "RailSimulator") + Pair("KUJU", "railsimulator") +
                           Pair("Smith &amp; Sons", "Lines") + Pair("Lost", "Gone") + Pair("Lost", "Gone") +
                           Pair("", "Empty") + "</RBlueprintSetPreLoad>";
  TempFolders::WriteFile(Route("RouteA"), RouteText("RouteA", "Line", list));
  // A copy in a folder of another name: it names RouteA's folder, and so shows RouteA's list.
  TempFolders::WriteFile(Route("Copy of A"), RouteText("RouteA", "Copy", ""));
  TempFolders::WriteFile(Route("RouteB"), RouteText("RouteB", "Other", "<RBlueprintSetPreLoad>" + Pair("Other", "Pack") + "</RBlueprintSetPreLoad>"));
  Product("Kuju", "RailSimulator");
  Product("Smith & Sons", "Lines");
  Product("Other", "Pack");
  Product("Spare", "Unused");
  frmProvider* w = Open();
  Choose(w, "RouteA");  // the copy's row comes first by name
  w->Command7_Click();  // the chosen route's name is the printed grid's footer
  EXPECT_EQ(fEZPrint::Instance()->Handed().heading, "Copy");
  CloseForGood(fEZPrint::Instance());
  EXPECT_EQ(Rows(w->List3), (std::vector<std::string>{"X|Kuju|RailSimulator", "|Other|Pack", "X|Smith & Sons|Lines",
                                                      "|Spare|Unused"}));
  // An assertion and not an expectation, so that the lines below do not ask for a report window
  // that was not opened.
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_TRUE(frmReport::Instance()->isVisible());
  EXPECT_EQ(frmReport::Instance()->Text(),
            "The following folders listed in RouteProperties.xml don't exist in Assets\r\nLost\\Gone\r\nLost\\Gone\r\n");
  // Another route: the ticks of the first are cleared first.
  Choose(w, "RouteB");
  EXPECT_EQ(Rows(w->List3), (std::vector<std::string>{"|Kuju|RailSimulator", "X|Other|Pack", "|Smith & Sons|Lines",
                                                      "|Spare|Unused"}));
}

TEST_F(ProviderWindowTest, UpdateRewritesTheListFromTheTicksWithBackups) {
  // head ends with the opening tag of the list and tail begins with the closing one. Whatever
  // Update writes between them can be compared exactly, and any change outside the list shows up
  // as well.
  const std::string head = "<cRouteProperties><ID><cGUID><DevString d:type=\"cDeltaString\">R</DevString></cGUID></ID>"
                           "<DisplayName><English>Line</English></DisplayName><RBlueprintSetPreLoad>";
  const std::string tail = "</RBlueprintSetPreLoad><Tail>end</Tail></cRouteProperties>";
  const std::string original = head + Pair("Kuju", "RailSimulator") + tail;
  TempFolders::WriteFile(Route("R"), original);
  Product("Kuju", "RailSimulator");
  Product("O'Neil & Co", "Pack");
  frmProvider* w = Open();
  Choose(w, "R");
  // Kuju sorts first, so row 2 is the other provider. The lower-case x has to count as a tick, and
  // the grid shows it as X once the rewritten file is read again.
  w->List3->SetTextMatrix(2, 0, "x");  // O'Neil & Co, ticked in lower case
  w->Command2_Click();
  const std::string rebuilt = TempFolders::ReadFile(Route("R"));
  // The identifiers differ from run to run. The pattern takes a space, a 1 or 2 and seven more
  // digits, and turns them into the N that Block writes. An identifier of another form would stay
  // in the text and fail the comparison.
  const std::regex id("d:id=\" [12][0-9]{7}\"");
  EXPECT_EQ(std::regex_replace(rebuilt, id, "d:id=\"N\""),
            head + "\r\n" + Block("Kuju", "RailSimulator") + Block("O&quot;Neil &amp; Co", "Pack") + tail);
  EXPECT_EQ(TempFolders::ReadFile(Route("R").string() + ".bak"), original);
  // Shown again from the new file: both still ticked, nothing missing.
  EXPECT_EQ(Rows(w->List3), (std::vector<std::string>{"X|Kuju|RailSimulator", "X|O'Neil & Co|Pack"}));

  // No tick: the list keeps only its line break; the earlier text goes to .bak1.
  w->Command5_Click();
  // The first update already used .bak, so this one has to take the next free name. The original
  // text in .bak is kept, and .bak1 receives the text the first update wrote.
  w->Command2_Click();
  EXPECT_EQ(TempFolders::ReadFile(Route("R")), head + "\r\n" + tail);
  EXPECT_EQ(TempFolders::ReadFile(Route("R").string() + ".bak1"), rebuilt);
  EXPECT_FALSE(fs::exists(Route("R").string() + ".bak2"));
}

TEST_F(ProviderWindowTest, UpdateRefusesWhatWouldCutOrEmptyTheList) {
  Product("Kuju", "RailSimulator");
  const std::string whole = RouteText("R", "Line", "<RBlueprintSetPreLoad>" + Pair("Kuju", "RailSimulator") + "</RBlueprintSetPreLoad>");
  struct Case {
    const char* what;
    std::string fileAfterShow;  // the route file as it stands when Update runs
    bool templatePresent;
    bool choose;
    const char* message;
  };
  // Every case must end in one message, an untouched route file and no backup. The second case has
  // a list whose closing tag is missing, so Update cannot tell where the list ends.
  const Case cases[] = {
      {"no route shown", whole, true, false, "No route is shown"},
      {"closing tag gone", RouteText("R", "Line", "<RBlueprintSetPreLoad>" + Pair("Kuju", "RailSimulator")), true, true,
       "has no complete provider list"},
      {"template missing", whole, false, true, "ProvHeader.txt is missing or empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case may have changed the route file or removed the template, so both are set
    // up anew before the window opens.
    TempFolders::WriteFile(Route("R"), whole);
    if (c.templatePresent) TempFolders::WriteFile(folders_.ProgramNative() / "Templates" / "ProvHeader.txt", kTemplate);
    else fs::remove(folders_.ProgramNative() / "Templates" / "ProvHeader.txt");
    frmProvider* w = Open();
    if (c.choose) Choose(w, "R");
    // Written after the route is chosen, so the window shows the whole list while Update meets the
    // changed file. This proves that Update reads the file again and does not rely on what was
    // shown earlier.
    TempFolders::WriteFile(Route("R"), c.fileAfterShow);
    {
      ui::Script script;
      script.Answer(ui::vbOK, c.message);
      w->Command2_Click();
      EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_EQ(TempFolders::ReadFile(Route("R")), c.fileAfterShow);
    EXPECT_FALSE(fs::exists(Route("R").string() + ".bak"));
    CloseForGood(w);
  }
}

TEST_F(ProviderWindowTest, TicksHideUnusedAndPrintTheRowsShown) {
  for (const char* p : {"A", "B", "C", "D"}) Product(p, "P");
  frmProvider* w = Open();
  // Select All writes X over any text, but Clear All takes away ticks and leaves other text alone.
  // The same row is therefore set to "keep" twice, once before each button.
  w->List3->SetTextMatrix(3, 0, "keep");  // text other than a tick
  w->Command4_Click();  // Select All overwrites it
  EXPECT_EQ(Rows(w->List3), (std::vector<std::string>{"X|A|P", "X|B|P", "X|C|P", "X|D|P"}));
  w->List3->SetTextMatrix(3, 0, "keep");
  w->Command5_Click();  // Clear All leaves it
  EXPECT_EQ(Rows(w->List3), (std::vector<std::string>{"|A|P", "|B|P", "keep|C|P", "|D|P"}));
  // A left press on a tick cell toggles it; other columns and buttons do nothing.
  w->show();
  QApplication::processEvents();
  // Sends a real press and release to the cell's centre. Mouse events go to the viewport of an
  // item view, and visualRect is in its coordinates. The cell is scrolled into sight first, and
  // the row is lowered by one because the heading row is not part of the model.
  auto press = [&](long row, long col, Qt::MouseButton button) {
    w->List3->ShowCell(row, col);
    QApplication::processEvents();
    const QRect cell = w->List3->View()->visualRect(w->List3->View()->model()->index(static_cast<int>(row - 1), static_cast<int>(col)));
    QMouseEvent e(QEvent::MouseButtonPress, cell.center(), w->List3->View()->viewport()->mapToGlobal(cell.center()), button,
                  button, Qt::NoModifier);
    QApplication::sendEvent(w->List3->View()->viewport(), &e);
    QMouseEvent up(QEvent::MouseButtonRelease, cell.center(), w->List3->View()->viewport()->mapToGlobal(cell.center()),
                   button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->List3->View()->viewport(), &up);
  };
  press(1, 0, Qt::LeftButton);
  press(2, 1, Qt::LeftButton);
  press(4, 0, Qt::RightButton);
  // This cell holds "keep", so even a left press in the tick column leaves it. Of the four presses
  // just the first changes anything: it ticks A.
  press(3, 0, Qt::LeftButton);
  EXPECT_EQ(Rows(w->List3), (std::vector<std::string>{"X|A|P", "|B|P", "keep|C|P", "|D|P"}));

  w->Command6_Click();
  EXPECT_EQ(w->Command6->text().toStdString(), "Show All");
  std::vector<bool> hidden;
  for (long r = 1; r < w->List3->Rows(); ++r) hidden.push_back(w->List3->RowHidden(r));
  // A row counts as unused when its first cell is empty, not when it lacks an X. The "keep" row
  // therefore stays in sight together with the ticked one.
  EXPECT_EQ(hidden, (std::vector<bool>{false, true, false, true}));
  w->Command7_Click();
  EXPECT_EQ(fEZPrint::Instance()->Handed().source, fEZPrint::kProviderGrid);
  fEZPrint* preview = fEZPrint::Instance();
  preview->Command1->click();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(paths::ToNativeQ(folders_.Internal("providers.pdf")));
  const auto pages = preview->Document().Layout(printer);
  ASSERT_EQ(pages.size(), 1u);
  // endRow lies one past the last row of the page, so the difference is the number of rows. It has
  // to be 2 and not 4, which shows that hidden rows are left out of the print.
  EXPECT_EQ(pages[0].endRow - pages[0].firstRow, 2);  // the two rows shown
  EXPECT_EQ(preview->Document().Print(printer), 1);
  EXPECT_EQ(PdfPageCount(folders_.Root() / "providers.pdf"), 1);
  w->Command6_Click();
  EXPECT_EQ(w->Command6->text().toStdString(), "Hide Unused");
  for (long r = 1; r < w->List3->Rows(); ++r) EXPECT_FALSE(w->List3->RowHidden(r));
}

TEST(ProviderList, PairsAreReadFromTheListOnToTheEndOfTheText) {
  struct Case {
    const char* what;
    std::string text;
    bool hasList;
    std::vector<providers::Product> pairs;
  };
  // The opening tag is found in any letter case, and the scan does not stop at the closing tag, so
  // C and D count in the second case. Without an opening tag nothing is read, even when a pair is
  // there.
  const Case cases[] = {
      {"no list", Pair("A", "B"), false, {}},
      {"pairs after the list count too", "<rblueprintsetpreload>" + Pair("A", "B") + "</RBlueprintSetPreLoad>" + Pair("C", "D"),
       true, {{"A", "B"}, {"C", "D"}}},
      {"a provider without a product ends the scan",
       "<RBlueprintSetPreLoad><Provider d:type=\"x\">A</Provider></RBlueprintSetPreLoad>", true, {}},
      {"empty values are passed over", "<RBlueprintSetPreLoad>" + Pair("A", "") + Pair("E", "F"), true, {{"E", "F"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const providers::NamedPairs got = providers::PairsOf(c.text);
    EXPECT_EQ(got.hasList, c.hasList);
    EXPECT_EQ(got.pairs, c.pairs);
  }
  // Rounded half to even, over three products per provider.
  EXPECT_EQ(providers::ProgressFigure(1, 200), 0);   // 0.1667 %
  EXPECT_EQ(providers::ProgressFigure(3, 2), 50);
  EXPECT_EQ(providers::ProgressFigure(1, 600), 0);   // 0.0556
  EXPECT_EQ(providers::ProgressFigure(3, 200), 0);   // 0.5 goes to 0
  EXPECT_EQ(providers::ProgressFigure(9, 200), 2);   // 1.5 goes to 2
  // Five products under one provider exceed the assumed three: 500 / 3 = 166.67, rounded to 167.
  // The figure is not capped at 100.
  EXPECT_EQ(providers::ProgressFigure(5, 1), 167);
}

TEST(ProviderList, APlaceholderInAValueIsNotReplacedAgain) {
  // The provider itself contains the product's placeholder. Replacing one after the other would
  // turn "bbbbbb Rail" into "P Rail", so the template has to be filled in one pass. The line break
  // after the opening tag comes from RebuildList, as this template has none.
  const providers::Rebuilt r = providers::RebuildList("<RBlueprintSetPreLoad></RBlueprintSetPreLoad>", "[aaaaaa/bbbbbb/xxxxxxxx]",
                                                      {{"bbbbbb Rail", "P"}}, [] { return std::string(" 12345678"); });
  EXPECT_EQ(r.text, "<RBlueprintSetPreLoad>\r\n[bbbbbb Rail/P/ 12345678]</RBlueprintSetPreLoad>");
}

class ProviderMenuTest : public EditorTest {};

TEST_F(ProviderMenuTest, EditProvidersOpensTheEditorModeless) {
  StandardProgram();
  StartEditor();
  // With no texts loaded, a caption shows its number, so the title "text 115" proves which text
  // the window asks for.
  LoadTestLanguage({});
  QAction* action = frmEditor::Get().Entry("mnuAddProv");
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  action->trigger();
  frmProvider* w = ui::OpenWindow<frmProvider>();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle().toStdString(), "text 115");
  // Any wait cursor set while the window loads has to be taken back by the time the menu action
  // returns.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  w->CancelButton->click();
  // A window closed with deleteLater goes away when its DeferredDelete event is handled. No event
  // loop runs in the test, so the event is sent by hand before the window is looked up again.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::OpenWindow<frmProvider>(), nullptr);
}

TEST_F(ProviderWindowTest, TheWindowLaysOutAtItsSmallestAndALargeSize) {
  Product("Veldane", "Line");
  TempFolders::WriteFile(Route("a-folder"), RouteText("Alpha-ID", "Alpha", Pair("Veldane", "Line")));
  frmProvider* w = Open();
  // The check returns its findings as text, so an empty string means none. The height below is
  // read afterwards and depends on the size the check leaves the window at.
  EXPECT_EQ(layoutcheck::AtSmallestAndLargeSize(w), "");
  EXPECT_GT(w->List1->height(), 300) << "the route grid takes the height it is given";
}

}  // namespace
