// The route window's route details, scenario delete, scenario clone and route clone,
// driven from the window on a small generated simulator folder.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <unistd.h>

#include <atomic>

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/Worker.h"
#include "routetools/RouteWindowFixture.h"
#include "support/NameCases.h"
#include "support/ReadOnlyFolder.h"
#include "routetools/frmRouteDetails.h"
#include "platform/widgets/DlgFolder.h"

namespace fs = std::filesystem;

namespace {

// The value goes in as it stands, without encoding, so a caller has to pass text that is already
// valid XML. Leaf("Lat", "52.5", "sFloat64") gives a Lat element with the d:type sFloat64 around
// 52.5.
std::string Leaf(const std::string& element, const std::string& value, const std::string& type = "cDeltaString") {
  return "<" + element + " d:type=\"" + type + "\">" + value + "</" + element + ">";
}
// Provider, product and blueprint path are written in this order, the order in which the details
// window's Text2 boxes are expected to show each reference as a group of three.
std::string Ref(const std::string& provider, const std::string& product, const std::string& id) {
  return "<iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>" +
         Leaf("Provider", provider) + Leaf("Product", product) +
         "</iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>" + Leaf("BlueprintID", id) +
         "</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n";
}
// Route properties with template, four skies, weather, terrain and position.
std::string DetailedRoute(const std::string& dev, const std::string& english, bool withWeather = true) {
  // The outer BlueprintID element wraps a whole reference, which ends in a leaf that is also named
  // BlueprintID. A plain search for that name meets the wrapper first.
  std::string extra = "\t<BlueprintID>" + Ref("Kuju", "RailSimulator", "RouteTemplates\\T.xml") + "</BlueprintID>\r\n";
  extra += "\t<Skies>";
  // The seasons fix the box numbers the details tests rely on: the template fills Text2 boxes 0 to
  // 2, Spring 3 to 5, Summer 6 to 8, Autumn 9 to 11 and Winter 12 to 14. Weather and terrain
  // follow as 15 to 17 and 18 to 20.
  for (const char* season : {"Spring", "Summer", "Autumn", "Winter"})
    extra += Ref("Kuju", "Skies", std::string("Sky\\") + season + ".xml");
  extra += "</Skies>\r\n";
  // The flag leaves out the weather element alone; terrain and position are still written after
  // it.
  if (withWeather) extra += "\t<WeatherBlueprint>" + Ref("Kuju", "Weather", "W\\Rain.xml") + "</WeatherBlueprint>\r\n";
  extra += "\t<TerrainBlueprint>" + Ref("Kuju", "Terrain", "T\\Grass.xml") + "</TerrainBlueprint>\r\n";
  // The latitude has 17 significant digits, so a reader that turned it into a floating-point
  // number and printed it with fewer digits would be caught by the tests that compare the text.
  extra += "\t<MapProjection><sGeoPosition>" + Leaf("Lat", "51.123456789012345", "sFloat64") +
           Leaf("Long", "-1.5", "sFloat64") + "</sGeoPosition></MapProjection>\r\n";
  // Each language has a different name, so a box filled from the wrong language shows up. The
  // details test expects Text1 in this same order.
  return PropertiesXml("cRouteProperties", dev,
                       {{"English", english}, {"French", "Ligne"}, {"Italian", "Linea"}, {"German", "Strecke"},
                        {"Spanish", "Via"}},
                       extra);
}
// A workshop ID of "0" makes the scenario one that brings up no workshop question when it is
// cloned. The class alone decides whether the career question comes.
std::string Scenario(const std::string& dev, const std::string& english, const std::string& scenarioClass,
                     const std::string& workshopId = "0") {
  // WorkshopBy is 77 even for scenarios with the workshop ID 0, which lets the clone test see that
  // the value is set back to 0.
  const std::string extra = "\t" + Leaf("ScenarioClass", scenarioClass) + "\r\n\t" +
                            Leaf("IsTemplateGenerated", "0", "bool") + "\r\n\t" +
                            Leaf("WorkshopId", workshopId, "sUInt64") + "\r\n\t" + Leaf("WorkshopBy", "77", "sUInt64") +
                            "\r\n";
  // Only English has a name here. The clone tests then show that a new name is written into all
  // five languages and not just into the one that was filled.
  return PropertiesXml("cScenarioProperties", dev,
                       {{"English", english}, {"French", ""}, {"Italian", ""}, {"German", ""}, {"Spanish", ""}}, extra,
                       "s");
}

// The two decimal halves of <UUID> that belong to a GUID text.
std::pair<std::string, std::string> HalvesOf(const std::string& guid) {
  // Positions count in the 36-character GUID text: groups start at 0, 9, 14, 19 and 24, with a
  // hyphen before each of the last four.
  auto hex = [&](size_t at, size_t n) { return guid.substr(at, n); };
  // The first three groups are put together in reverse, each keeping its own digits. For
  // 00112233-4455-6677-8899-AABBCCDDEEFF the low half is 6677445500112233.
  const std::string low = hex(14, 4) + hex(9, 4) + hex(0, 8);
  // The last two groups are taken as one run of eight bytes, 8899AABBCCDDEEFF in the same example;
  // "high" starts empty and is filled by the loop below.
  std::string bytes = hex(19, 4) + hex(24, 12), high;
  // Pairs of digits are taken from the end, so 8899AABBCCDDEEFF becomes FFEEDDCCBBAA9988. With 16
  // digits the index runs 16, 14 and so on to 2 and stops at 0, so the unsigned subtraction does
  // not wrap.
  for (size_t i = bytes.size(); i >= 2; i -= 2) high += bytes.substr(i - 2, 2);
  return {HexToDecimal(low), HexToDecimal(high)};
}
// Returns the raw, still encoded text of the first such element at or after "from". The name is
// matched as a prefix of the tag, so a longer element name with the same start would match too. A
// missing element gives a marker text, which keeps it apart from an element that is present but
// empty.
std::string Value(const std::string& text, const std::string& element, size_t from = 0) {
  const size_t open = text.find("<" + element, from);
  if (open == std::string::npos) return "<none>";
  // Searching for the closing bracket of the tag skips its attributes, such as d:type.
  const size_t start = text.find('>', open) + 1;
  return text.substr(start, text.find("</" + element, start) - start);
}
std::vector<std::string> UuidHalves(const std::string& text) {
  const size_t uuid = text.find("<UUID>");
  // The search for the second half starts one character after the start of the first, so it cannot
  // find the same tag again.
  const size_t second = text.find("<e", text.find("<e", uuid) + 1);
  return {Value(text, "e", uuid), Value(text, "e", second)};
}
// Runs `action` on the folder picker once it is shown (the command lets events run
// before it opens the picker).
void WhenPickerShown(std::function<void(DlgFolder*)> action) {
  // Call this before the click that leads to the picker: in the tests that click returns only
  // after the picker has been answered, so the action has to run from the event loop in the
  // meantime.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    DlgFolder* dlg = ui::OpenWindow<DlgFolder>();
    // A picker that is missing or not yet visible is no failure; the timer repeats and looks again
    // on the next round.
    if (!dlg || !dlg->isVisible()) return;
    // The timer is stopped before the action, because the action may let events run, and a
    // repeating timer would then start it a second time. It is deleted later since it is still
    // sending the signal that this code handles.
    timer->stop();
    timer->deleteLater();
    action(dlg);
  });
  timer->start(0);
}

// Lists files and folders of one level, without going into subfolders. Directory iteration has no
// fixed order, so the names are sorted to make comparisons stable. A folder that does not exist
// throws, which fails the test.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RouteCommands : public RouteWindowTest {
 protected:
  // Text 559 is loaded with its number in it, so a test can recognise the message by "(559)".
  RouteCommands() { LoadTestLanguage({{559, "Please select a scenario (559)"}}); }
  ~RouteCommands() override {
    // A details window left open keeps the route it was opened with, so it is closed here;
    // otherwise the next test could find the old window and read the wrong route from it.
    if (ui::OpenWindow<frmRouteDetails>()) CloseForGood(ui::OpenWindow<frmRouteDetails>());
  }
  fs::path Scenarios(const std::string& route) const { return Routes() / route / "Scenarios"; }
  // Opens the window and lists the scenarios of route row `row`.
  frmDelRoute* OpenOn(int row) {
    frmDelRoute* w = Open();
    Click(w, row);
    return w;
  }
  // Adds to the selection and does not clear rows that are already chosen. Both clone and scenario
  // tests rely on the command itself to clear the row it has worked on.
  static void Select(frmDelRoute* w, std::initializer_list<long> rows) {
    for (long r : rows) w->Controls().List3->SetIsSelected(r, true);
  }
  // The details window of route a ("Alpha Line", with its position).
  frmRouteDetails* AlphaDetails() {
    // The route file has to exist before the window opens, since the list is made from the folder.
    // The result is null when no details window came up, so callers assert on it.
    WriteRoute(Folder('a'), DetailedRoute("dev-a", "Alpha Line"));
    OpenOn(0)->Controls().Command[11]->click();
    return ui::OpenWindow<frmRouteDetails>();
  }
  static std::string Properties(const fs::path& folder, const char* file = "ScenarioProperties.xml") {
    return TempFolders::ReadFile(folder / file);
  }
};

// ---- route details ---------------------------------------------------------------------

TEST_F(RouteCommands, DetailsShowTheRouteAndLatLongUpdatesKeepEachEarlierText) {
  // The test follows three states of one file: the original, the text after the first update and
  // the text after the second. Each update is expected to leave the state before it in a backup of
  // its own.
  WriteRoute(Folder('a'), DetailedRoute("dev-a", "Alpha Line"));
  frmDelRoute* w = OpenOn(0);
  w->Controls().Command[11]->click();
  frmRouteDetails* d = ui::OpenWindow<frmRouteDetails>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Label3->text().toStdString(), "Alpha Line");
  // The route's folder as this system writes it, in the letter case it has on the disk.
  EXPECT_EQ(d->Label2->text().toStdString(), (Routes() / Folder('a')).string());
  std::vector<std::string> names, blueprints;
  for (QLineEdit* box : d->Text1) names.push_back(box->text().toStdString());
  for (QLineEdit* box : d->Text2) blueprints.push_back(box->text().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha Line", "Ligne", "Linea", "Strecke", "Via"}));
  // Seven references of three boxes each make 21 entries: template, four skies, weather and
  // terrain.
  EXPECT_EQ(blueprints, (std::vector<std::string>{
                            "Kuju", "RailSimulator", "RouteTemplates\\T.xml", "Kuju", "Skies", "Sky\\Spring.xml",
                            "Kuju", "Skies", "Sky\\Summer.xml", "Kuju", "Skies", "Sky\\Autumn.xml", "Kuju", "Skies",
                            "Sky\\Winter.xml", "Kuju", "Weather", "W\\Rain.xml", "Kuju", "Terrain", "T\\Grass.xml"}));
  EXPECT_EQ(d->Text3[0]->text().toStdString(), "51.123456789012345");
  EXPECT_EQ(d->Text3[1]->text().toStdString(), "-1.5");

  const fs::path file = Routes() / Folder('a') / "RouteProperties.xml";
  const std::string original = TempFolders::ReadFile(file);
  // A much shorter latitude with a new longitude: both land under <sGeoPosition>.
  d->Text1[0]->setText("Typed but never saved");
  d->Text3[0]->setText("52.5");
  d->Text3[1]->setText("-2.25");
  d->Command2->click();
  const std::string first = TempFolders::ReadFile(file);
  // Only the latitude is typed again. The longitude box still holds -2.25, so the second update
  // writes that value once more.
  d->Text3[0]->setText("53");
  d->Command2->click();
  const std::string second = TempFolders::ReadFile(file);
  // The first update saves the original as .bak. The second finds that name taken and uses .bak1,
  // so the original is not overwritten.
  EXPECT_EQ(TempFolders::ReadFile(Routes() / Folder('a') / "RouteProperties.xml.bak"), original);
  EXPECT_EQ(TempFolders::ReadFile(Routes() / Folder('a') / "RouteProperties.xml.bak1"), first);
  EXPECT_EQ(Value(first, "Lat"), "52.5");
  EXPECT_EQ(Value(first, "Long"), "-2.25");
  EXPECT_EQ(Value(second, "Lat"), "53");
  EXPECT_EQ(Value(second, "Long"), "-2.25");
  // The first name box held other text during both updates, yet the name in the file is unchanged:
  // the command saves the position and not the name boxes.
  EXPECT_EQ(Value(second, "English"), "Alpha Line");
  std::string expected = original;
  // 18 is the length of the old latitude: two digits, a point and fifteen decimals.
  expected.replace(expected.find("51.123456789012345"), 18, "53");
  // The old longitude is searched with the brackets around it so that it cannot match inside
  // another number; adding 1 steps over the first bracket, and 4 is the length of -1.5.
  expected.replace(expected.find(">-1.5<") + 1, 4, "-2.25");
  EXPECT_EQ(second, expected);  // nothing else changed
  // The update goes through a work file ending in .latlong, which must not stay behind.
  EXPECT_FALSE(fs::exists(Routes() / Folder('a') / "RouteProperties.xml.latlong"));
}

// Update Lat/Long writes only numbers of their range into the route's sFloat64 values:
// anything else is refused, naming the box and the range, and the file stays as it was.
TEST_F(RouteCommands, DetailsRefuseALatitudeOrLongitudeThatIsNoNumberOfItsRange) {
  frmRouteDetails* d = AlphaDetails();
  ASSERT_NE(d, nullptr);
  const fs::path file = Routes() / Folder('a') / "RouteProperties.xml";
  const std::string original = TempFolders::ReadFile(file);
  struct Case {
    const char *lat, *lon, *message;
  };
  // One box is wrong in each case and the other is valid, so the message has to name the right
  // one. A decimal comma counts as no number, while 1e23 is read as a number and then refused for
  // its range, as 90.5 is.
  const Case cases[] = {
      {"52,3 north", "-1.5", "The box \"Latitude\" holds \"52,3 north\", which is not a number."},
      {"52,3", "-1.5", "The box \"Latitude\" holds \"52,3\", which is not a number."},
      {"90.5", "-1.5", "The box \"Latitude\" holds 90.5: it takes a number from -90 to 90."},
      {"", "-1.5", "The box \"Latitude\" is empty: type a number from -90 to 90."},
      {"52.5", "1e23", "The box \"Longitude\" holds 1e23: it takes a number from -180 to 180."},
      {"52.5", "west", "The box \"Longitude\" holds \"west\", which is not a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    d->Text3[0]->setText(c.lat);
    d->Text3[1]->setText(c.lon);
    // A new script for each case makes entry 0 of the shown messages belong to this case.
    ui::Script script;
    script.Answer(ui::vbOK, c.message);
    d->Command2->click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_NE(script.Shown().at(0).text.find(file.string() + " has not been altered."), std::string::npos);
  }
  // One comparison after the loop covers all six cases, and the missing backup shows that no
  // update was even begun on the file.
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(Routes() / Folder('a') / "RouteProperties.xml.bak"));
  // Spaces around a number are accepted but not stored. The limit -180 itself belongs to the
  // range.
  d->Text3[0]->setText(" 52.25 ");
  d->Text3[1]->setText("-180");
  d->Command2->click();
  EXPECT_EQ(Value(TempFolders::ReadFile(file), "Lat"), "52.25");
  EXPECT_EQ(Value(TempFolders::ReadFile(file), "Long"), "-180");
}

// A route folder that cannot be written: one message, naming the route's own file and
// the system's reason, never the work file made on the way.
TEST_F(RouteCommands, DetailsInAReadOnlyFolderTellOneMessageNamingTheRoutesFileAndWhy) {
  frmRouteDetails* d = AlphaDetails();
  ASSERT_NE(d, nullptr);
  // Permission bits do not hold back the root account, so a locked folder would prove nothing if
  // the test ran as root. The tree is handed over before the folder is locked.
  GiveTreeToUnprivilegedUser(folders_.Root());
  const fs::path file = Routes() / Folder('a') / "RouteProperties.xml";
  const std::string original = TempFolders::ReadFile(file);
  d->Text3[0]->setText("52.5");
  {
    // The block keeps the folder locked for the click only; the checks after it read the folder in
    // its normal state.
    ReadOnlyFolder locked(Routes() / Folder('a'));
    ui::Script script;
    script.Answer(ui::vbOK, "The position could not be written to\r\n" + file.string() +
                                "\r\nPermission denied.\r\nThe file has not been altered.");
    d->Command2->click();
    EXPECT_EQ(script.Remaining(), 0u);
    // Exactly one message may appear: a failed work file must not be reported first on its own and
    // then again as a failed update.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text.find(".latlong"), std::string::npos) << script.Shown()[0].text;
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(file.string() + ".latlong"));
}

TEST_F(RouteCommands, DetailsWindowKeepsItsRouteAndOpensOnlyForASelectedRoute) {
  WriteRoute(Folder('a'), DetailedRoute("dev-a", "Alpha Line"));
  WriteRoute(Folder('b'), DetailedRoute("dev-b", "Beta Line"));
  frmDelRoute* w = Open();
  w->Controls().Command[11]->click();  // nothing chosen: nothing opens
  EXPECT_EQ(ui::OpenWindow<frmRouteDetails>(), nullptr);
  Click(w, 0);
  w->Controls().Command[11]->click();
  // The details window is still open when another row is chosen and the command is clicked again.
  // It is expected to keep showing the first route.
  Click(w, 1);
  w->Controls().Command[11]->click();
  ASSERT_NE(ui::OpenWindow<frmRouteDetails>(), nullptr);
  EXPECT_EQ(ui::OpenWindow<frmRouteDetails>()->Label3->text().toStdString(), "Alpha Line");
}

// A route without weather, terrain or position is no error: those boxes stay empty
// without a message (the file is read, not refused).
TEST_F(RouteCommands, DetailsWithoutWeatherLeaveItsBoxesEmptyAndUpdateWritesNothingWithoutAPosition) {
  WriteRoute(Folder('a'), DetailedRoute("dev-a", "Alpha Line", false));
  frmDelRoute* w = OpenOn(0);
  {
    ui::Script script;  // no message
    w->Controls().Command[11]->click();
    EXPECT_TRUE(script.Shown().empty());
  }
  frmRouteDetails* d = ui::OpenWindow<frmRouteDetails>();
  ASSERT_NE(d, nullptr);
  // Box 14 is the last one of the four skies: 3 template boxes plus 4 times 3 sky boxes fill 0 to
  // 14. It proves that the file was read up to that point.
  EXPECT_EQ(d->Text2[14]->text().toStdString(), "Sky\\Winter.xml");
  for (size_t b = 15; b < 21; ++b) EXPECT_EQ(d->Text2[b]->text().toStdString(), "") << b;
  EXPECT_EQ(d->Text3[0]->text().toStdString(), "");
  const fs::path file = Routes() / Folder('a') / "RouteProperties.xml";
  const std::string before = TempFolders::ReadFile(file);
  {
    ui::Script script;
    // With empty position boxes the update ends in this message, and neither the file nor a backup
    // is written.
    script.Answer(ui::vbOK, "Nothing has been written");
    d->Command2->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(file), before);
  EXPECT_FALSE(fs::exists(Routes() / Folder('a') / "RouteProperties.xml.bak"));
}

// ---- delete scenarios ------------------------------------------------------------------------

class DeleteScenarios : public RouteCommands {
 protected:
  // The five scenarios are named so that row number, folder name and title share the same digit:
  // row 2 is s2, "Scenario 2". A test can therefore work out the expected message from the row.
  DeleteScenarios() {
    WriteNamedRoute(Folder('a'), {{"English", "Alpha"}});
    for (int i = 0; i < 5; ++i) {
      const std::string name = "s" + std::to_string(i);
      WriteScenario(Folder('a'), name, Scenario("dev-" + name, "Scenario " + std::to_string(i), "eStandardScenarioClass"));
      // A file in a subfolder makes each scenario folder nested, so a delete that handles only a
      // flat folder would fail.
      TempFolders::WriteFile(Scenarios(Folder('a')) / name / "sub" / "Scenario.bin", "b");
    }
  }
};

TEST_F(DeleteScenarios, SelectedRowsAreDeletedAfterTheQuestionAndTheGridIsListedAgain) {
  struct Case {
    std::vector<long> rows;
    int answer;
    std::vector<std::string> left;
  };
  // The answer 0 in the first case is not given to any question; without a selected row, only the
  // request to choose a scenario is expected.
  const Case cases[] = {
      {{}, 0, {"s0", "s1", "s2", "s3", "s4"}},
      {{1}, ui::vbNo, {"s0", "s1", "s2", "s3", "s4"}},
      {{1}, ui::vbYes, {"s0", "s2", "s3", "s4"}},
      {{0, 2, 4}, ui::vbYes, {"s1", "s3"}},
  };
  for (const Case& c : cases) {
    // Each case starts from the five scenarios again.
    for (int i = 0; i < 5; ++i) {
      // Only folders removed by an earlier case are written again. They come back without their
      // "sub" folder, which the later checks do not look at.
      const std::string name = "s" + std::to_string(i);
      if (!fs::exists(Scenarios(Folder('a')) / name))
        WriteScenario(Folder('a'), name,
                      Scenario("dev-" + name, "Scenario " + std::to_string(i), "eStandardScenarioClass"));
    }
    // The window is opened afresh for each case so that its list includes the scenarios just
    // restored.
    frmDelRoute* w = OpenOn(0);
    ASSERT_EQ(w->Controls().List3->Rows(), 5);
    for (long r : c.rows) w->Controls().List3->SetIsSelected(r, true);
    {
      ui::Script script;
      // A selection leads to the question first, and only Yes adds a second message. For rows 0, 2
      // and 4 that message must contain "Deleted:" followed directly by "Scenario 0 (s"; the later
      // names are not checked here.
      if (c.rows.empty()) script.Answer(ui::vbOK, "(559)");
      else script.Answer(c.answer, "Do you really wish to delete the selected scenario(s)?");
      // What was deleted is said, naming each scenario.
      if (c.answer == ui::vbYes) script.Answer(ui::vbOK, "Deleted:\r\nScenario " + std::to_string(c.rows[0]) + " (s");
      w->Controls().Command[2]->click();
      EXPECT_EQ(script.Remaining(), 0u);
    }
    // The disk and the grid are checked separately: a delete that forgot to list the folder again
    // would pass the first check and fail the second.
    EXPECT_EQ(Names(Scenarios(Folder('a'))), c.left);
    EXPECT_EQ(w->Controls().List3->Rows(), static_cast<long>(c.left.size()));
    CloseForGood(w);
  }
}

TEST_F(DeleteScenarios, ARowNamingNoScenarioFolderDeletesNothing) {
  // Route b has no Scenarios folder, so its grid holds a single row of explanation with an empty
  // folder column.
  WriteRoute(Folder('b'), PropertiesXml("cRouteProperties", "dev-b", {{"English", "Beta"}}));  // no Scenarios folder
  frmDelRoute* w = OpenOn(1);
  ASSERT_EQ(Grid(w), (std::vector<std::string>{"No Scenarios folder found|"}));
  // The row can be selected like a real one. A path built from its empty folder column would name
  // the Scenarios folder and no single scenario, so the command has to refuse it.
  Select(w, {0});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "nothing was deleted");  // said at once, without the question
    w->Controls().Command[2]->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(fs::exists(Routes() / Folder('b')));
  // The scenarios of the other route are counted as well, to show that the delete did not reach
  // beyond the chosen route.
  EXPECT_EQ(Names(Scenarios(Folder('a'))).size(), 5u);
}

// A scenario with a folder the user may not change is left whole (not half deleted) and
// named; the other selected scenarios go.
TEST_F(DeleteScenarios, AScenarioThatCannotBeDeletedIsLeftWholeAndNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs the root account to make";
  const fs::path scenarios = Scenarios(Folder('a'));
  // Everything may be changed by anyone but s1's "sub" folder, which no one but its
  // owner (root) may change while the unprivileged user deletes.
  const fs::perms all = fs::perms::all;
  // Rights are opened on folders only, since removing a file takes write permission on the folder
  // that holds it, not on the file.
  fs::permissions(scenarios, all);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(scenarios))
    if (e.is_directory()) fs::permissions(e.path(), all);
  const std::vector<std::string> before = Names(scenarios / "s1");
  frmDelRoute* w = OpenOn(0);
  Select(w, {0, 1, 2});
  {
    // The locked "sub" folder holds a file that cannot be removed, so s1 cannot be removed
    // completely. The command must find this out before it deletes anything else in s1.
    ReadOnlyFolder locked(scenarios / "s1" / "sub");
    ui::Script script;
    script.Answer(ui::vbYes, "delete the selected").Answer(ui::vbOK, "Could not be deleted");
    w->Controls().Command[2]->click();
    EXPECT_EQ(script.Remaining(), 0u);
    // The message names what went and, apart, what stayed with why.
    const std::string& message = script.Shown().back().text;
    // The message is cut at this phrase so that each name can be checked in the right half: s0 and
    // s2 before it, s1 after it.
    const size_t keptAt = message.find("Could not be deleted");
    ASSERT_NE(keptAt, std::string::npos) << message;
    const std::string gone = message.substr(0, keptAt), kept = message.substr(keptAt);
    EXPECT_NE(gone.find("(s0)"), std::string::npos) << message;
    EXPECT_NE(gone.find("(s2)"), std::string::npos) << message;
    EXPECT_EQ(gone.find("(s1)"), std::string::npos) << message;
    // The path is turned into the program's internal form and back into display form, because the
    // message shows the result of that conversion.
    EXPECT_NE(kept.find(paths::DisplayText(paths::ToInternal(scenarios / "s1"))), std::string::npos) << message;
    EXPECT_EQ(kept.find("s0"), std::string::npos) << message;
  }
  EXPECT_EQ(Names(scenarios), (std::vector<std::string>{"s1", "s3", "s4"}));
  // The same list of names as before the click shows that s1 was not partly emptied; the file
  // inside "sub" is checked on its own, as the list covers one level only.
  EXPECT_EQ(Names(scenarios / "s1"), before);
  EXPECT_EQ(TempFolders::ReadFile(scenarios / "s1" / "sub" / "Scenario.bin"), "b");
  EXPECT_EQ(w->Controls().List3->Rows(), 3);
}

// ---- clone scenario ----------------------------------------------------------------------------

class CloneScenario : public RouteCommands {
 protected:
  CloneScenario() {
    WriteNamedRoute(Folder('a'), {{"English", "Alpha"}});
    // Identities are in upper case and folder names are not derived from them, so a clone that
    // merely reused either would be noticed.
    WriteScenario(Folder('a'), "career", Scenario("DEV-CAREER", "Career run", "eCareerScenarioClass"));
    // The checksum and the two backups must not appear in a clone, while Scenario.bin must. The
    // list of the clone's files checks both.
    for (const char* extra : {"ScenarioProperties.xml.MD5", "Scenario.bak", "Scenario.bak3", "Scenario.bin"})
      TempFolders::WriteFile(Scenarios(Folder('a')) / "career" / extra, "x");
    TempFolders::WriteFile(Scenarios(Folder('a')) / "career" / "Sub" / "Track.bin", "t");
    // The nonzero workshop ID is what makes this scenario bring up the workshop question.
    WriteScenario(Folder('a'), "workshop", Scenario("DEV-WS", "Workshop special", "eStandardScenarioClass", "12345"));
  }
  // The scenario folders other than the two sources.
  std::vector<std::string> Clones() const {
    std::vector<std::string> out;
    for (const std::string& n : Names(Scenarios(Folder('a'))))
      if (n != "career" && n != "workshop") out.push_back(n);
    return out;
  }
};

TEST_F(CloneScenario, CareerScenarioClonedAsStandardWithANewIdentityAndName) {
  frmDelRoute* w = OpenOn(0);
  ASSERT_EQ(Grid(w), (std::vector<std::string>{"Career run|career", "Workshop special|workshop"}));
  Select(w, {0});
  const std::string source = Properties(Scenarios(Folder('a')) / "career");
  {
    ui::Script script;
    // The apostrophe in the name shows that the text is encoded when it is written to the
    // properties.
    script.Input("Smith's Run", "Name of New Scenario");
    script.Answer(ui::vbYes, "This is a Career Scenario, do you wish to  clone it\r\nas a Standard Scenario?");
    script.Answer(ui::vbOK, "Your Scenario has been Duplicated as requested.");
    w->Controls().Command[8]->click();
    // Shown entries follow the order of the dialogs: 0 is the name box, 1 the career question and
    // 2 the closing message.
    EXPECT_EQ(script.Shown()[0].title, "Type name for new scenario");
    EXPECT_EQ(script.Shown()[1].style, ui::vbYesNo);
  }
  // The command clears the selection after its work, so a second click does not clone the same row
  // again by accident.
  EXPECT_FALSE(w->Controls().List3->IsSelected(0));
  const std::vector<std::string> clones = Clones();
  ASSERT_EQ(clones.size(), 1u);
  const fs::path clone = Scenarios(Folder('a')) / clones[0];
  const std::string text = Properties(clone);
  const std::string dev = Value(text, "DevString");
  EXPECT_EQ(clones[0], cp1252::Lower(dev));  // folder named by the lower-case identity
  EXPECT_NE(dev, cp1252::Lower(dev));        // DevString as the GUID text gives it
  // The identity is stored twice, as the DevString text and as two decimal numbers under UUID.
  // Both have to describe the same GUID, so the halves are worked out from the text and compared.
  const auto [low, high] = HalvesOf(dev);
  EXPECT_EQ(UuidHalves(text), (std::vector<std::string>{low, high}));
  for (const char* language : {"English", "French", "Italian", "German", "Spanish"})
    EXPECT_EQ(Value(text, language), "Smith&apos;s Run") << language;
  // The key is a second GUID of its own, in lower case: 32 hex digits and 4 hyphens make 36
  // characters. It must differ from the identity even when letter case is ignored.
  const std::string key = Value(text, "Key");
  EXPECT_EQ(key.size(), 36u);
  EXPECT_EQ(key, cp1252::Lower(key));
  EXPECT_NE(cp1252::Lower(dev), key);
  EXPECT_EQ(Value(text, "ScenarioClass"), "eStandardScenarioClass");
  // The copy command takes every file, so the checksum and the backups have to be removed from the
  // clone afterwards; this exact list shows that they are gone and nothing else is.
  EXPECT_EQ(Names(clone), (std::vector<std::string>{"Scenario.bin", "ScenarioProperties.xml", "Sub"}));
  EXPECT_TRUE(fs::exists(clone / "Sub" / "Track.bin"));
  // The source is as it was, checksum and backups included.
  EXPECT_EQ(Properties(Scenarios(Folder('a')) / "career"), source);
  EXPECT_TRUE(fs::exists(Scenarios(Folder('a')) / "career" / "ScenarioProperties.xml.MD5"));
  const std::string batch = TempFolders::ReadFile(folders_.ProgramNative() / "TempFiles" / "Clone" / "do_clone.bat");
  const std::string from = SimulatorPath + "\\content\\Routes\\" + Folder('a') + "\\Scenarios\\career";
  // The target is the parent of the source folder plus the new identity. The switch /s takes
  // subfolders along and /y suppresses the question about overwriting, which nobody could answer
  // here.
  EXPECT_EQ(batch, "call xcopy \"" + from + "\\*.*\" \"" + paths::FolderOf(from) + "\\" + clones[0] + "\\*.*\" /s /y\r\n");
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

// A clone's typed name goes into its properties encoded, "<" and ">" included, so the
// file stays well-formed, and the scenario list shows it as typed.
TEST_F(CloneScenario, NamesOfAnyCharactersAreWrittenEncodedAndListedAsTyped) {
  frmDelRoute* w = OpenOn(0);
  std::vector<std::string> expected;  // the rows the list is to show
  for (const std::string& name : namecases::Names()) {
    SCOPED_TRACE(name);
    // The folders before the click are kept so that the new one can be told from the clones of
    // earlier passes.
    const std::vector<std::string> before = Clones();
    // The row is selected again in each pass, because the command clears the selection when it is
    // done.
    Select(w, {0});
    {
      ui::Script script;
      script.Input(name, "Name of New Scenario");
      script.Answer(ui::vbNo, "This is a Career Scenario");
      script.Answer(ui::vbOK, "Your Scenario has been Duplicated as requested.");
      w->Controls().Command[8]->click();
    }
    std::vector<std::string> clone;
    for (const std::string& c : Clones())
      if (std::find(before.begin(), before.end(), c) == before.end()) clone.push_back(c);
    ASSERT_EQ(clone.size(), 1u);
    std::string stored = Value(Properties(Scenarios(Folder('a')) / clone[0]), "English");
    EXPECT_EQ(stored.find_first_of("<>"), std::string::npos) << stored;
    // Decoding changes the string in place, so the check for raw brackets has to come before it.
    DecodeXmlText(stored);
    EXPECT_EQ(stored, name);
    expected.push_back(name + "|" + clone[0]);
  }
  // The window is opened again so that the list is read from the files and not left over from
  // before the clones.
  CloseForGood(w);
  const std::vector<std::string> listed = Grid(OpenOn(0));
  // Each row is looked up singly, since the list also holds the two sources and its order depends
  // on the names.
  for (const std::string& row : expected)
    EXPECT_NE(std::find(listed.begin(), listed.end(), row), listed.end()) << row;
}

TEST_F(CloneScenario, CareerAnsweredNoStaysCareerAndWorkshopAnsweredYesBecomesStandard) {
  frmDelRoute* w = OpenOn(0);
  Select(w, {0});
  {
    ui::Script script;
    script.Input("Career copy").Answer(ui::vbNo, "Career").Answer(ui::vbOK, "Duplicated");
    w->Controls().Command[8]->click();
  }
  ASSERT_EQ(Clones().size(), 1u);
  const std::string careerClone = Clones()[0];
  EXPECT_EQ(Value(Properties(Scenarios(Folder('a')) / careerClone), "ScenarioClass"), "eCareerScenarioClass");
  // Row 0 was deselected by the first clone, so only the workshop scenario is selected now.
  Select(w, {1});
  {
    ui::Script script;
    script.Input("Workshop copy");
    script.Answer(ui::vbYes, "This is a Workshop scenario, do you wish to\r\nconvert it to a Standard scenario?");
    script.Answer(ui::vbOK, "Duplicated");
    w->Controls().Command[8]->click();
    EXPECT_EQ(script.Shown()[1].style, ui::vbYesNo + ui::vbExclamation);
  }
  ASSERT_EQ(Clones().size(), 2u);
  // Clones are sorted by their generated names, so the new one may come before or after the first.
  const std::string wsClone = Clones()[0] == careerClone ? Clones()[1] : Clones()[0];
  const std::string text = Properties(Scenarios(Folder('a')) / wsClone);
  // Turning the clone into a standard scenario sets both workshop values to 0, from 12345 and 77,
  // while the source keeps its own.
  EXPECT_EQ(Value(text, "WorkshopId"), "0");
  EXPECT_EQ(Value(text, "WorkshopBy"), "0");
  EXPECT_EQ(Value(Properties(Scenarios(Folder('a')) / "workshop"), "WorkshopId"), "12345");
}

TEST_F(CloneScenario, AnUnchangedNameIsAskedAgainAndCancelOrAnEmptyNameCopiesNothing) {
  frmDelRoute* w = OpenOn(0);
  Select(w, {1});
  {
    ui::Script script;
    // OK after the warning brings the name box back, and Cancel gives up. The four dialogs are
    // therefore name, warning, name, warning, with the second name box at index 2.
    script.Input("Workshop special").Answer(ui::vbOK, "You have not selected a new name for your cloned scenario?");
    script.Input("Workshop special").Answer(ui::vbCancel, "You have not selected");
    w->Controls().Command[8]->click();
    EXPECT_EQ(script.Shown()[2].text, "Name of New Scenario");
    EXPECT_EQ(script.Shown()[1].style, ui::vbOKCancel + ui::vbExclamation);
  }
  Select(w, {1});
  {
    ui::Script script;
    // An empty name ends the command without a further message.
    script.Input("");
    w->Controls().Command[8]->click();
  }
  {
    ui::Script script;  // nothing selected
    // This message comes without any deselecting in the test, so the empty name before it has also
    // cleared the selection.
    script.Answer(ui::vbOK, "(559)");
    w->Controls().Command[8]->click();
  }
  EXPECT_TRUE(Clones().empty());
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CloneScenario, AScenarioWithoutAnIdentityIsNotCloned) {
  // The empty identity is what the command must refuse. The script holds no name input, so the
  // refusal has to come before the user is asked for a name.
  WriteScenario(Folder('a'), "plain", PropertiesXml("cScenarioProperties", "", {{"English", "Plain"}}));
  frmDelRoute* w = OpenOn(0);
  w->Controls().List3->SetRows(0);  // the listing needs a DevString: show the row as a hand-made grid would
  // A tab separates the title from the folder name, the column from which the command takes the
  // scenario.
  w->Controls().List3->AddItem("Plain\tplain");
  Select(w, {0});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "has no ScenarioProperties.xml with an identity");
    w->Controls().Command[8]->click();
  }
  EXPECT_EQ(Clones(), (std::vector<std::string>{"plain"}));
}

TEST_F(CloneScenario, ACloneWhoseNameCannotBeChangedIsRemovedAndTheSourceKept) {
  std::string text = Scenario("DEV-NAMELESS", "x", "eStandardScenarioClass");
  // The whole DisplayName element is cut out, from its leading tab to its line end. The 16 added
  // to the end position covers the closing tag of 14 characters and the two characters of the line
  // break.
  text.erase(text.find("\t<DisplayName>"), text.find("</DisplayName>\r\n") + 16 - text.find("\t<DisplayName>"));
  // Guards the set-up: if the file layout changed and the cut missed, the test would stop here and
  // not pass for the wrong reason.
  ASSERT_EQ(text.find("DisplayName"), std::string::npos);
  WriteScenario(Folder('a'), "nameless", text);
  frmDelRoute* w = OpenOn(0);
  w->Controls().List3->AddItem("Nameless\tnameless");
  // The row was added at the end of the grid, so it is the last one.
  Select(w, {w->Controls().List3->Rows() - 1});
  {
    ui::Script script;
    script.Input("Named at last");
    // The failure shows only after the folder has been copied, because the name is changed in the
    // copy. The half-made clone therefore has to be taken away again.
    script.Answer(ui::vbOK, "The incomplete copy has been removed.");
    w->Controls().Command[8]->click();
  }
  EXPECT_EQ(Clones(), (std::vector<std::string>{"nameless"}));
  EXPECT_EQ(Properties(Scenarios(Folder('a')) / "nameless"), text);
}

// ---- clone route ------------------------------------------------------------------------------

class CloneRoute : public RouteCommands {
 protected:
  CloneRoute() {
    WriteRoute(Folder('a'), DetailedRoute("dev-a", "Alpha Line"));
    WriteScenario(Folder('a'), "one", Scenario("DEV-ONE", "One", "eStandardScenarioClass"));
    WriteScenario(Folder('a'), "two", Scenario("DEV-TWO", "Two", "eCareerScenarioClass"));
    TempFolders::WriteFile(Scenarios(Folder('a')) / "two" / "ScenarioProperties.xml.MD5", "m");
    // Scenario "three" has no properties file and so nothing to write a new identity into. It is
    // the case in which a clone inside Content differs from one outside.
    TempFolders::WriteFile(Scenarios(Folder('a')) / "three" / "Scenario.bin", "no properties");
  }
  // Checks a cloned route at `clone` (native).
  // Outside Content the scenario folder without properties is left (named to the user),
  // as nothing is deleted there.
  void ExpectClone(const fs::path& clone, bool insideContent = true) {
    const std::string text = TempFolders::ReadFile(clone / "RouteProperties.xml");
    const std::string dev = Value(text, "DevString");
    // For a route, the folder name and the DevString are the same lower-case text, unlike a
    // scenario clone, whose DevString keeps its upper-case letters.
    EXPECT_EQ(clone.filename().string(), dev);
    EXPECT_EQ(dev, cp1252::Lower(dev));
    // The route's identity is stored in lower case, so it is raised to upper case before the two
    // decimal halves are worked out; the number it stands for is the same.
    const auto [low, high] = HalvesOf(cp1252::Upper(dev));
    EXPECT_EQ(UuidHalves(text), (std::vector<std::string>{low, high}));
    for (const char* language : {"English", "French", "Italian", "German", "Spanish"})
      EXPECT_EQ(Value(text, language), "Gamma Line") << language;
    EXPECT_NE(Value(text, "Key"), "k");
    EXPECT_EQ(Value(text, "Lat"), "51.123456789012345");
    const std::vector<std::string> scenarios = Names(clone / "Scenarios");
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_EQ(scenarios.size(), insideContent ? 2u : 3u);  // inside Content the one without properties is gone
    std::vector<std::string> names;
    for (const std::string& s : scenarios) {
      // Even where the folder without properties stays in the copy, it is expected to have been
      // given another name.
      EXPECT_NE(s, "three");
      // Without a properties file there is no identity to compare, so the folder only counts
      // towards the total above.
      if (!fs::exists(clone / "Scenarios" / s / "ScenarioProperties.xml")) continue;
      const std::string st = TempFolders::ReadFile(clone / "Scenarios" / s / "ScenarioProperties.xml");
      EXPECT_EQ(Value(st, "DevString"), s);
      EXPECT_EQ(s.size(), 36u);
      const auto [sl, sh] = HalvesOf(cp1252::Upper(s));
      EXPECT_EQ(UuidHalves(st), (std::vector<std::string>{sl, sh}));
      names.push_back(Value(st, "English"));
    }
    // The folders come in the order of their generated names, so the titles are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));  // scenario names stay
    // The source is untouched.
    EXPECT_EQ(Names(Scenarios(Folder('a'))), (std::vector<std::string>{"one", "three", "two"}));
    // The source route must keep its own identity, since two routes with the same one could not be
    // told apart.
    EXPECT_EQ(Value(TempFolders::ReadFile(Routes() / Folder('a') / "RouteProperties.xml"), "DevString"), "dev-a");
  }
};

TEST_F(CloneRoute, YesPutsTheCloneBesideTheSourceInTheRoutesFolder) {
  frmDelRoute* w = OpenOn(0);
  {
    ui::Script script;
    script.Input("Alpha Line", "Name of New Route").Answer(ui::vbOK, "You have not selected a new name for your cloned route?");
    script.Input("Gamma Line", "Name of New Route");
    script.Answer(ui::vbYes, "Do you wish the Cloned Route to be in your normal Routes folder?");
    script.Answer(ui::vbOK, "Your Route has been Duplicated as requested.");
    w->Controls().Command[9]->click();
    EXPECT_EQ(script.Shown()[0].title, "Type name for new route");
    // Index 3 is the question about the folder: before it come the name box, the warning about the
    // unchanged name and the name box again.
    EXPECT_EQ(script.Shown()[3].style, ui::vbYesNo + ui::vbQuestion);
  }
  const std::vector<std::string> routes = Names(Routes());
  ASSERT_EQ(routes.size(), 2u);
  // The clone's generated name can sort before or after the source folder, so it is picked as the
  // one that is not the source.
  const std::string clone = routes[0] == Folder('a') ? routes[1] : routes[0];
  ExpectClone(Routes() / clone);
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CloneRoute, NamesOfAnyCharactersAreWrittenEncoded) {
  frmDelRoute* w = OpenOn(0);
  for (const std::string& name : namecases::Names()) {
    SCOPED_TRACE(name);
    // Clones pile up in the Routes folder from pass to pass, so the new one is found by comparing
    // with the names before the click.
    const std::vector<std::string> before = Names(Routes());
    {
      ui::Script script;
      script.Input(name, "Name of New Route");
      script.Answer(ui::vbYes, "Do you wish the Cloned Route to be in your normal Routes folder?");
      script.Answer(ui::vbOK, "Your Route has been Duplicated as requested.");
      w->Controls().Command[9]->click();
    }
    std::vector<std::string> clone;
    for (const std::string& r : Names(Routes()))
      if (std::find(before.begin(), before.end(), r) == before.end()) clone.push_back(r);
    ASSERT_EQ(clone.size(), 1u);
    std::string stored = Value(TempFolders::ReadFile(Routes() / clone[0] / "RouteProperties.xml"), "English");
    EXPECT_EQ(stored.find_first_of("<>"), std::string::npos) << stored;
    DecodeXmlText(stored);
    EXPECT_EQ(stored, name);
  }
}

// Exit while the copy runs stops it at once: the incomplete copy is removed and the user
// told so; the source is untouched.
TEST_F(CloneRoute, ExitWhileTheCopyRunsStopsItAndRemovesTheIncompleteCopy) {
  frmDelRoute* w = OpenOn(0);
  QPushButton* exitButton = w->Controls().CancelButton;
  // Written by the recorder through a reference and read after the click, so it is declared before
  // the guard that takes the recorder away.
  bool stopSeen = false;
  // The guard removes the recorder whenever the test is left, also by a failed assertion. The
  // recorder refers to local variables and must not be called after they are gone.
  struct Recording {
    ~Recording() { process::SetRunRecorder(nullptr); }
  } recording;
  process::SetRunRecorder([&](const std::string& line, const process::Options& options)
                              -> std::optional<process::RunResult> {
    // Returning no result lets a command run as usual, so commands other than the copy pass
    // through untouched.
    if (line != "do_clone.bat") return std::nullopt;
    // On the job's worker: Exit is pressed on the window's thread; the copy then runs
    // once the job has seen the stop (the minute ends only a stop never seen).
    QMetaObject::invokeMethod(exitButton, [exitButton] { exitButton->click(); }, Qt::BlockingQueuedConnection);
    QElapsedTimer waited;
    waited.start();
    while (!(stopSeen = options.cancelled && options.cancelled()) && waited.elapsed() < 60000) QThread::msleep(1);
    // The copy is not replaced by a made-up result: it really starts, with the stop already
    // requested, and has to end by itself.
    return std::nullopt;
  });
  {
    ui::Script script;
    script.Input("Gamma Line").Answer(ui::vbYes, "normal Routes folder");
    script.Answer(ui::vbOK, "did not complete.\r\nNothing has been cloned.\r\nThe incomplete copy has been removed.");
    w->Controls().Command[9]->click();
    work::FinishJobsLeft();  // the removal may end after the window has let go of it
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // Tells a real stop from the wait simply running out after a minute, in which case the flag
  // would still be false.
  EXPECT_TRUE(stopSeen);
  EXPECT_EQ(Names(Routes()), (std::vector<std::string>{Folder('a')}));
  EXPECT_EQ(Names(Scenarios(Folder('a'))), (std::vector<std::string>{"one", "three", "two"}));
}

// Exit while a clone's copy runs answers at once: the window closes without waiting for
// the removal of the incomplete copy, which the clone finishes on its own (held here until
// the window has closed); then the copy is gone, the user is told so and the source is
// untouched.
TEST_F(CloneRoute, ExitMidCopyClosesTheWindowFirstAndTheIncompleteCopyIsRemovedAfter) {
  struct Case {
    const char* what;
    int command;
    std::vector<std::string> answers;  // after the name
  };
  // The route clone asks where to put the copy, so it needs one more answer. Scenario "one" is a
  // standard scenario with workshop ID 0, so its clone goes from the name straight to the copy.
  const Case cases[] = {{"clone route", 9, {"normal Routes folder"}}, {"clone scenario", 8, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmDelRoute* w = OpenOn(0);
    if (c.command == 8) {
      // The row is found by its folder name in column 1, so the test does not depend on how the
      // list is sorted.
      for (long r = 0; r < w->Controls().List3->Rows(); ++r)
        if (w->Controls().List3->TextMatrix(r, 1) == "one") Select(w, {r});
    }
    QPushButton* exitButton = w->Controls().CancelButton;
    // Set on the window's thread as the window closes; read by the job's.
    struct ClosedFlag : QObject {
      // The flag is atomic because one thread writes it while another polls it in the loop below.
      std::atomic<bool> closed{false};
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) closed = true;
        // Returning false passes the event on, so the window still handles its own hiding.
        return false;
      }
    } flag;
    w->installEventFilter(&flag);
    bool closedBeforeTheCopyWent = false;
    struct Recording {
      ~Recording() { process::SetRunRecorder(nullptr); }
    } recording;
    process::SetRunRecorder([&](const std::string& line, const process::Options&) -> std::optional<process::RunResult> {
      if (line != "do_clone.bat") return std::nullopt;
      // The call blocks the worker until the click has been handled on the window's thread. It
      // works only from another thread; on the window's own thread it would wait for itself.
      QMetaObject::invokeMethod(exitButton, [exitButton] { exitButton->click(); }, Qt::BlockingQueuedConnection);
      QElapsedTimer waited;  // the minute ends only a close that never comes
      waited.start();
      while (!flag.closed && waited.elapsed() < 60000) QThread::msleep(1);
      // The state is kept at the moment the copy is let go. Checking the flag after the click
      // would not show which of the two came first.
      closedBeforeTheCopyWent = flag.closed;
      return std::nullopt;  // the copy runs and stops at once: the job has seen the stop
    });
    ui::Script script;
    script.Input("Gamma Line");
    for (const std::string& answer : c.answers) script.Answer(ui::vbYes, answer);
    script.Answer(ui::vbOK, "did not complete.\r\nNothing has been cloned.\r\nThe incomplete copy has been removed.");
    w->Controls().Command[c.command]->click();
    // The closing message and the removal can come after the click has returned, so the remaining
    // jobs are finished before the script and the folders are checked. The script stays alive
    // until then to answer that message.
    work::FinishJobsLeft();
    EXPECT_TRUE(closedBeforeTheCopyWent);
    EXPECT_EQ(work::JobsLeft(), 0u);
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(ui::OpenWindow<frmDelRoute>(), nullptr);
    EXPECT_EQ(Names(Routes()), (std::vector<std::string>{Folder('a')}));
    EXPECT_EQ(Names(Scenarios(Folder('a'))), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(Value(Properties(Scenarios(Folder('a')) / "one"), "DevString"), "DEV-ONE");
  }
}

TEST_F(CloneRoute, NoWithAPickedFolderClonesThereAndACancelledPickerCopiesNothing) {
  const fs::path picked = folders_.Root() / "MyRoutes";
  fs::create_directories(picked);
  frmDelRoute* w = OpenOn(0);
  // Cancel in the picker is arranged before the click, and no closing message is scripted, as
  // nothing is to be cloned.
  WhenPickerShown([](DlgFolder* dlg) { dlg->CancelButton_Click(); });
  {
    ui::Script script;
    script.Input("Gamma Line").Answer(ui::vbNo, "normal Routes folder");
    w->Controls().Command[9]->click();
  }
  // One entry means that only the source route is there.
  EXPECT_EQ(Names(Routes()).size(), 1u);
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  // Closed by its title bar: no folder is taken for an answer either.
  WhenPickerShown([](DlgFolder* dlg) { dlg->close(); });
  {
    ui::Script script;
    script.Input("Gamma Line").Answer(ui::vbNo, "normal Routes folder");
    w->Controls().Command[9]->click();
  }
  EXPECT_TRUE(Names(picked).empty());

  const std::string pickedInternal = folders_.Internal("MyRoutes");
  // The shared result outlives the picker, so the chosen folder can still be read after the dialog
  // has gone.
  std::shared_ptr<const DlgFolder::Result> handedBack;
  WhenPickerShown([pickedInternal, &handedBack](DlgFolder* dlg) {
    // The result is fetched before OK is pressed, while the dialog certainly exists.
    handedBack = dlg->HandBack();
    dlg->Dir1->SetPath(pickedInternal);
    // The new name is added to the folder chosen in the list, so the clone goes into
    // MyRoutes\Clones and not into MyRoutes itself.
    dlg->Text2->setText("Clones");
    dlg->OKButton_Click();
  });
  {
    ui::Script script;
    script.Input("Gamma Line").Answer(ui::vbNo, "normal Routes folder").Answer(ui::vbOK, "have no identity of their own");
    w->Controls().Command[9]->click();
    EXPECT_NE(script.Shown().back().text.find("Your Route has been Duplicated as requested."), std::string::npos);
    // The scenario folders left in the copy are named in the form a person reads.
    const std::string told = script.Shown().back().text;
    // The slash at the end shows that something inside Clones is named, and that the path is in
    // the system's form and not in the internal one with backslashes.
    EXPECT_NE(told.find((picked / "Clones").string() + "/"), std::string::npos) << told;
    EXPECT_EQ(told.find(pickedInternal), std::string::npos) << told;
  }
  ASSERT_TRUE(handedBack);
  EXPECT_EQ(handedBack->folder, pickedInternal + "\\Clones");
  ASSERT_EQ(Names(picked / "Clones").size(), 1u);
  // The target lies outside Content, so the scenario folder without properties is expected to
  // remain and three folders are counted.
  ExpectClone(picked / "Clones" / Names(picked / "Clones")[0], false);
  EXPECT_EQ(Names(Routes()).size(), 1u);
}

TEST_F(CloneRoute, NoRouteSelectedDoesNothing) {
  // The window is opened without choosing a row, and the script has no answers for a question that
  // should not come.
  frmDelRoute* w = Open();
  ui::Script script;  // no question at all
  w->Controls().Command[9]->click();
  EXPECT_EQ(Names(Routes()).size(), 1u);
}

// ---- the folder picker ---------------------------------------------------------------------------

TEST_F(RouteCommands, FolderPickerMakesOnePlainNewFolderAndAsksAboutAnExistingOne) {
  fs::create_directories(folders_.Root() / "Pick" / "There");
  const std::string pick = folders_.Internal("Pick");
  auto* dlg = new DlgFolder;
  // The result is taken while the dialog exists, because the dialog deletes itself once a folder
  // has been accepted.
  const std::shared_ptr<const DlgFolder::Result> handedBack = dlg->HandBack();
  dlg->Dir1->SetPath(pick);
  EXPECT_EQ(dlg->Text1->text().toStdString(), paths::DisplayText(pick));
  // One click on a folder opens it and shows it in the path box.
  QListWidgetItem* there = dlg->Dir1->findItems("There", Qt::MatchContains).value(0);
  ASSERT_NE(there, nullptr);
  emit dlg->Dir1->itemClicked(there);
  EXPECT_EQ(dlg->Text1->text().toStdString(), paths::DisplayText(pick + "\\There"));
  // The click has moved the picker into "There", so it is set back to "Pick" before names for a
  // new folder are tried.
  dlg->Dir1->SetPath(pick);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "one plain name");
    // Taken as a path, this name would lead out of "Pick" and create a folder beside it. The check
    // after the block looks for it in exactly that place.
    dlg->Text2->setText("..\\Escape");
    dlg->OKButton_Click();
  }
  EXPECT_FALSE(fs::exists(folders_.Root() / "Escape"));
  {
    ui::Script script;
    script.Answer(ui::vbNo, "A folder with that name already exists. Do you wish to proceed adding\r\nany missing sub-folders ?");
    dlg->Text2->setText("There");
    dlg->OKButton_Click();
  }
  ASSERT_NE(ui::OpenWindow<DlgFolder>(), nullptr);  // No keeps the picker open
  // The same dialog is used again after the refused name and after No, which shows that neither of
  // them ends it. "New" does not exist yet, so no question is expected.
  dlg->Text2->setText("New");
  dlg->OKButton_Click();
  EXPECT_TRUE(fs::is_directory(folders_.Root() / "Pick" / "New"));
  EXPECT_EQ(handedBack->folder, pick + "\\New");
  // A deletion asked for with deleteLater waits for the event loop. No loop runs here, so the
  // pending deletions are carried out by hand before the check that the picker is gone.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::OpenWindow<DlgFolder>(), nullptr);
}

}  // namespace
