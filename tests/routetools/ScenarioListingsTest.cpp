// The route window's scenario grid and its two print lists.
#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTimer>

#include "platform/Paths.h"
#include "support/ShownText.h"
#include "platform/Dialogs.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowFixture.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;
using routelisting::Rgb;

namespace {

// Each test writes small routes and scenarios to disk, opens the route window on them and compares
// grid, labels, window state or report text with exact expected values. The files are in place
// before Open, so the window finds them when it lists its routes. Grid rows read "name|scenario
// folder", and a route is chosen by its row number. Commands run to their end inside the call that
// starts them, so answers to message boxes and hooks have to be set up beforehand.
class ScenarioListings : public RouteWindowTest {
 protected:
  // Route A "Classes" with a scenario of every class, one without a name and one
  // without an identifier; route B without a Scenarios folder; route C with an empty
  // Scenarios folder.
  void WriteClasses() {
    // Folder, identifier and name each give a different order, so an expected list shows which of
    // them it was sorted by.
    WriteNamedRoute(Folder('a'), {{"English", "Classes"}});
    WriteScenario(Folder('a'), "s1", ScenarioText("id-5", "standard run", "eStandardScenarioClass", "0"));
    // The class is the same as for s1; only the last value, 12345 instead of 0, makes this one
    // list as "Workshop".
    WriteScenario(Folder('a'), "s2", ScenarioText("id-2", "Workshop one", "eStandardScenarioClass", "12345"));
    WriteScenario(Folder('a'), "s3", ScenarioText("id-9", "Career day", "eCareerScenarioClass"));
    WriteScenario(Folder('a'), "s4", ScenarioText("id-1", "Roaming", "eFreeRoamScenarioClass"));
    WriteScenario(Folder('a'), "s5", ScenarioText("id-7", "Quick", "eTemplateScenarioClass"));
    WriteScenario(Folder('a'), "s6", ScenarioText("id-3", "Timetable", "eTimetableScenarioClass"));
    // A class the window doesn't know is still listed, in the default colour and with a blank
    // type.
    WriteScenario(Folder('a'), "s7", ScenarioText("id-8", "Odd one", "eOddScenarioClass"));
    WriteScenario(Folder('a'), "s8", ScenarioText("id-4", "", "eStandardScenarioClass"));
    WriteScenario(Folder('a'), "s9", ScenarioText("", "No identifier", "eCareerScenarioClass"));
    WriteNamedRoute(Folder('b'), {{"English", "Bare"}}, false);
    WriteNamedRoute(Folder('c'), {{"English", "Empty"}});
  }
  std::string ScenariosOf(char route) const {
    // Backslashes and no trailing separator, because the result is compared character for
    // character with ScenariosFolderPath and with message texts.
    return folders_.Simulator() + "\\content\\Routes\\" + Folder(route) + "\\Scenarios";
  }
};

TEST_F(ScenarioListings, AClickListsTheRoutesScenariosColouredByClass) {
  WriteClasses();
  frmDelRoute* w = Open();
  Click(w, 1);  // "Classes" (after "Bare")
  // Sorted by name without regard to case: "standard run" stands before "Timetable", where a plain
  // byte comparison would put it last. Of the nine scenarios, s8 (no name) and s9 (no identifier)
  // are left out.
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"Career day|s3", "Odd one|s7", "Quick|s5", "Roaming|s4",
                                               "standard run|s1", "Timetable|s6", "Workshop one|s2"}));
  const FlexGrid* g = w->Controls().List3;
  // The pairs have to stay in grid order, as the loop below compares row r with entry r.
  const std::pair<const char*, uint32_t> colours[] = {
      {"Career day", Rgb(255, 0, 0)},     {"Odd one", FlexGrid::kDefaultColour}, {"Quick", Rgb(0, 255, 0)},
      {"Roaming", Rgb(0, 0, 255)},        {"standard run", Rgb(0, 0, 0)},       {"Timetable", Rgb(255, 0, 255)},
      {"Workshop one", Rgb(0, 255, 255)}};
  for (long r = 0; r < g->Rows(); ++r) {
    EXPECT_EQ(g->TextMatrix(r, 0), colours[r].first);
    EXPECT_EQ(g->CellForeColor(r, 0), colours[r].second) << colours[r].first;
  }
  EXPECT_EQ(Text(w->Controls().Label[9]), "7");
  // List4 holds every scenario with an identifier, the unnamed one included.
  ASSERT_EQ(w->Controls().List4->count(), 8);
  EXPECT_EQ(w->Controls().List4->item(7)->text().toStdString(), "s8");
  EXPECT_EQ(w->Logic().State().ListedRouteName, "Classes");
  EXPECT_EQ(w->Logic().State().ListedRoutePath, folders_.Simulator() + "\\content\\Routes\\" + Folder('a'));
  EXPECT_EQ(w->Logic().State().ScenariosFolderPath, ScenariosOf('a'));
  // Seven rows counted from 0 end at 6.
  EXPECT_EQ(ScenarioListValues.UBound(), 6);
  EXPECT_EQ(CurrentProcedureName, "Command1_Click");

  // A route without a Scenarios folder, then one with an empty one.
  Click(w, 0);
  // The notice takes up a grid row with an empty folder part, yet the count stays 0.
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"No Scenarios folder found|"}));
  EXPECT_EQ(Text(w->Controls().Label[9]), "0");
  // Listing the full route again puts seven rows in the grid, so the empty grid after the next
  // click shows that old rows are cleared.
  Click(w, 1);
  Click(w, 2);
  EXPECT_TRUE(Grid(w).empty());
  EXPECT_EQ(Text(w->Controls().Label[9]), "0");
}

TEST_F(ScenarioListings, GridNamesInTheUsersLanguageOrTheFallback) {
  LanguageName = "German";
  WriteNamedRoute(Folder('a'), {{"English", "Line"}});
  // Identifier and class are fixed, so the scenarios differ only in their names.
  auto named = [](const NameList& names) {
    return PropertiesXml("cScenarioProperties", "id", names,
                         "\t<ScenarioClass d:type=\"cDeltaString\">eCareerScenarioClass</ScenarioClass>\r\n", "s");
  };
  // The file holds the umlaut as two UTF-8 bytes, C3 BC; the grid text holds it as the single byte
  // FC.
  WriteScenario(Folder('a'), "s1", named({{"English", "Goods"}, {"German", "G\xc3\xbcterzug"}}));
  // An empty name in the user's language counts as missing: English is used, with the entity
  // decoded to "&".
  WriteScenario(Folder('a'), "s2", named({{"English", "Fish &amp; Chips"}, {"German", ""}}));
  // Neither German nor English gives a name here, so the remaining language supplies it.
  WriteScenario(Folder('a'), "s3", named({{"English", ""}, {"French", "Train du soir"}}));
  frmDelRoute* w = Open();
  Click(w, 0);
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"Fish & Chips|s2", "G\xfcterzug|s1", "Train du soir|s3"}));
}

TEST_F(ScenarioListings, AnEmptyPropertiesFileEndsTheListingWithAMessage) {
  WriteNamedRoute(Folder('a'), {{"English", "Faulty"}});
  WriteScenario(Folder('a'), "s1", ScenarioText("id-1", "First", "eCareerScenarioClass"));
  WriteScenario(Folder('a'), "s2", "");
  // This file is sound, but it comes after the faulty one: the listing stops at s2, keeps the row
  // it already has and never reaches s3.
  WriteScenario(Folder('a'), "s3", ScenarioText("id-3", "Never read", "eCareerScenarioClass"));
  frmDelRoute* w = Open();
  ui::Script script;
  script.Answer(ui::vbOK, "File " + paths::DisplayText(ScenariosOf('a') + "\\s2\\ScenarioProperties.xml") + "\r\nappears to be incomplete or faulty.\r\nPlease check it.");
  Click(w, 0);
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"First|s1"}));
}

TEST_F(ScenarioListings, TwoRoutesWithOneNameListTheRouteOfTheSelectedRow) {
  // The trailing space is trimmed in the name the window reports. With equal names only the row
  // tells the routes apart; a lookup by name could return route A for row 1.
  WriteNamedRoute(Folder('a'), {{"English", "Twin "}});
  WriteNamedRoute(Folder('b'), {{"English", "Twin "}});
  WriteScenario(Folder('a'), "sa", ScenarioText("a", "From A", "eCareerScenarioClass"));
  WriteScenario(Folder('b'), "sb", ScenarioText("b", "From B", "eCareerScenarioClass"));
  frmDelRoute* w = Open();
  Click(w, 1);
  EXPECT_EQ(Grid(w), (std::vector<std::string>{"From B|sb"}));
  EXPECT_EQ(w->Logic().State().ListedRouteName, "Twin");
  const auto route = w->Logic().SelectedRoute();
  ASSERT_TRUE(route);
  EXPECT_EQ(route->folder, Folder('b'));
  EXPECT_EQ(route->name, "Twin");
}

TEST_F(ScenarioListings, NothingSelectedListsNothing) {
  WriteClasses();
  frmDelRoute* w = Open();
  // The handler is called directly, since a click on a row would select it.
  w->Logic().Command1_Click();
  EXPECT_TRUE(Grid(w).empty());
  EXPECT_FALSE(w->Logic().SelectedRoute());
}

TEST_F(ScenarioListings, PrintListOfAllRoutesAndScenarios) {
  WriteClasses();
  frmDelRoute* w = Open();
  // Listing a route first gives the print command a filled grid to clear and a current route to
  // leave unchanged.
  Click(w, 1);
  ui::Script script;
  script.Answer(ui::vbOK, "The folder " + paths::DisplayText(ScenariosOf('b')) + "\r\ncan't be found.");
  w->Controls().Command[12]->click();
  auto entry = [](const std::string& id, const std::string& name, const std::string& type) {
    // Names are padded to 70 characters: "Roaming" gets 63 spaces. A name longer than 70 would
    // make the unsigned subtraction wrap round, so keep test names shorter.
    return "\t" + id + "\t" + name + std::string(70 - name.size(), ' ') + type + "\r\n";
  };
  // Scenarios are sorted by identifier here, not by name. The unnamed id-4 is printed with 70
  // blanks, while s9, having no identifier, is missing. A blank line ends each route, also one
  // without scenarios.
  const std::string expected = "Bare\t" + Folder('b') + "\r\n\r\n" + "Classes\t" + Folder('a') + "\r\n" +
                               entry("id-1", "Roaming", "Free Roam") + entry("id-2", "Workshop one", "Workshop") +
                               entry("id-3", "Timetable", "Timetabled") + entry("id-4", "", "Standard") +
                               entry("id-5", "standard run", "Standard") + entry("id-7", "Quick", "Quick Drive") +
                               entry("id-8", "Odd one", "") + entry("id-9", "Career day", "Career") + "\r\n" +
                               "Empty\t" + Folder('c') + "\r\n\r\n";
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_EQ(InternalPathsIn(frmReport::Instance()->Text()), expected);
  EXPECT_TRUE(frmReport::Instance()->isVisible());
  EXPECT_TRUE(Grid(w).empty());  // the grid is cleared
  // The route the scenario commands act on stays the one the grid listed.
  EXPECT_EQ(w->Logic().State().ScenariosFolderPath, ScenariosOf('a'));
  EXPECT_EQ(CurrentProcedureName, "Command12_Click");
}

TEST_F(ScenarioListings, TableOfScenarioTypes) {
  WriteClasses();
  // Sixty characters, to show that the name column cuts at 50.
  WriteNamedRoute(Folder('d'), {{"English", std::string(60, 'L')}});
  WriteScenario(Folder('d'), "q", ScenarioText("q", "Q", "eTemplateScenarioClass"));
  frmDelRoute* w = Open();
  ui::Script script;
  script.Answer(ui::vbOK, "can't be found.");
  w->Controls().Command[26]->click();
  // Each name fills 50 columns, as in "Bare" plus 46 spaces. Classes has one Career although s3
  // and s9 share that class: the scenario without an identifier isn't counted. Bare keeps its row
  // of zeros after the message.
  const std::string expected = "Route Name" + std::string(40, ' ') + "Q.Drive\tCareer\t\tStandard\tFree Roam\tTimetabled\r\n" +
                               "Bare" + std::string(46, ' ') + "   0\t\t   0\t\t   0\t\t   0\t\t   0\r\n" +
                               "Classes" + std::string(43, ' ') + "   1\t\t   1\t\t   2\t\t   1\t\t   1\r\n" +
                               "Empty" + std::string(45, ' ') + "   0\t\t   0\t\t   0\t\t   0\t\t   0\r\n" +
                               std::string(50, 'L') + "   1\t\t   0\t\t   0\t\t   0\t\t   0\r\n";
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_EQ(InternalPathsIn(frmReport::Instance()->Text()), expected);
}

TEST_F(ScenarioListings, PrintListTakesEveryScenarioOfARoute) {
  WriteNamedRoute(Folder('a'), {{"English", "Busy"}});
  for (int i = 0; i < 205; ++i) {
    char id[8];
    // Three digits with leading zeros make text order equal number order, so 204 is the last
    // entry.
    std::snprintf(id, sizeof id, "%03d", i);
    WriteScenario(Folder('a'), std::string("s") + id, ScenarioText(id, "N", "eCareerScenarioClass"));
  }
  frmDelRoute* w = Open();
  w->Logic().Command12_Click();
  ASSERT_TRUE(frmReport::IsLoaded());
  const std::string listed = frmReport::Instance()->Text();
  EXPECT_NE(listed.find("\t204\tN"), std::string::npos);
  // One heading line, 205 scenarios and the closing blank line: 207 line ends.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1 + 205 + 1);
}

TEST_F(ScenarioListings, ExitDuringAPrintListStopsItAndThenCloses) {
  WriteClasses();
  frmDelRoute* w = Open();
  // A zero timer fires only when events are processed, so this runs inside Command12_Click, at its
  // first pause, and not before it.
  QTimer::singleShot(0, w, [w] {
    // A second command cannot start while one runs.
    w->Logic().Command26_Click();
    w->Controls().CancelButton->click();
  });
  // Exit arrives at the command's first pause for events: no route is read (so no message
  // about the first route's missing Scenarios folder), no list, no report.
  w->Logic().Command12_Click();
  EXPECT_EQ(w->Controls().List4->count(), 0);
  EXPECT_FALSE(frmReport::IsLoaded());
  EXPECT_TRUE(frmDelRoute::IsLoaded());  // not destroyed under the running command
  // processEvents alone doesn't carry out deleteLater when no event loop is running, so the
  // deferred deletions are sent explicitly. Repeating it gives events posted by one round their
  // turn in the next.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(frmDelRoute::IsLoaded());
}

// The user's own clicks during a print list: another command's button is held back,
// Exit gets through, stops the list and closes the window once it has ended.
TEST_F(ScenarioListings, DuringAPrintListOnlyExitTakesTheUsersClicks) {
  WriteClasses();
  frmDelRoute* w = Open();
  // Counts clicks that reach the button's signal, which shows whether the click was held back
  // before any handler ran.
  int typesClicks = 0;
  QObject::connect(w->Controls().Command[26], &QPushButton::clicked, [&] { ++typesClicks; });
  bool waitCursor = false;
  // The clicks land as the walk takes up its first route, before any route is read
  // (so no message about route B's missing Scenarios folder).
  w->Logic().RouteStarted = [&](long) {
    // The cursor is noted here because it is gone again once the command returns. The clicks below
    // need the leading "::", as the fixture's own Click, which takes a window and a row, hides the
    // global one. They act as user input, unlike the button's click(), which emits the signal
    // directly.
    waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    ::Click(w->Controls().Command[26]);    // held: no second command
    ::Click(w->Controls().CancelButton);   // Exit goes through
  };
  w->Logic().Command12_Click();
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(typesClicks, 0);
  EXPECT_FALSE(frmReport::IsLoaded());
  // Stopping early must also take the wait cursor back, or it would stay for the whole
  // application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The window outlives the command that was running in it, so its closing is checked only after
  // the pending events are dealt with.
  Settle();
  EXPECT_FALSE(frmDelRoute::IsLoaded());
}

}  // namespace
