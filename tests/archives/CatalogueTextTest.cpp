// The scenario catalogue's reading rules on texts: the tag reader, the route index line,
// the scenario fields, the start time and the names taken from paths.
#include <gtest/gtest.h>

#include <string>

#include "archives/CatalogueText.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "support/ScriptNames.h"

namespace {

using catalogue::ScenarioFields;

// All three language elements are written even when empty, so a test for a missing name has an
// empty English element in front of the French or German one. The names go in unescaped, so a
// caller that needs an ampersand passes the entity itself.
std::string Route(const std::string& english, const std::string& french = "", const std::string& german = "") {
  return "<cRouteProperties><DisplayName><Localisation-cUserLocalisedString>"
         "<English d:type=\"cDeltaString\">" + english + "</English>"
         "<French d:type=\"cDeltaString\">" + french + "</French>"
         "<German d:type=\"cDeltaString\">" + german + "</German>"
         "</Localisation-cUserLocalisedString></DisplayName></cRouteProperties>";
}

// The position is both input and output: each call resumes where the last one stopped, which is
// why the three calls below must keep this order. Tag letters match in any case.
TEST(CatalogueText, GetDetailReadsTheFirstElementStartingWithTheTagFromThePosition) {
  const std::string text = "<a><english x=\"1\">One</english><EnglishName>Two</EnglishName><German>Drei</German></a>";
  int32_t position = 0;  // 0 starts at the text's beginning
  std::string value = "kept";
  catalogue::GetDetail(text, position, "ENGLISH", value);
  EXPECT_EQ(value, "One");
  // The position left behind is the one-based index of the closing tag's "<", hence the + 1 on
  // find's zero-based result. The next search starts there and does not take the closing tag for a
  // new element, because a slash follows its "<".
  EXPECT_EQ(position, static_cast<int32_t>(text.find("</english") + 1));
  catalogue::GetDetail(text, position, "English", value);
  EXPECT_EQ(value, "Two");  // a longer name that starts with the tag
  catalogue::GetDetail(text, position, "English", value);
  EXPECT_EQ(position, 0);  // no further element: the value stays
  EXPECT_EQ(value, "Two");

  // An element without a closing tag raises one message box, answered here with OK. Remaining()
  // reaching zero proves that it was shown, while the position drops to 0 and the value is
  // untouched, as when nothing is found.
  ui::Script script;
  script.Answer(ui::vbOK, "Error: #5");
  position = 1;
  value = "kept";
  catalogue::GetDetail("<English>never closed", position, "English", value);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST(CatalogueText, RouteIndexLines) {
  const std::string routes = "C:\\RailWorks\\Content\\Routes";
  struct Case {
    // The texts are UTF-8 and the expected lines are in the single-byte code page, so the two
    // bytes C3 A9 become the one byte E9. A comma inside a name becomes a hyphen, since the comma
    // separates folder and name, and colons are dropped.
    std::string folder, text, line;
  } cases[] = {
      {"R1", Route("Coast Line"), "R1,Coast Line"},
      {"R2", Route("", "Ligne d\xc3\xa9t\xc3\xa8re"), "R2,Ligne d\xe9t\xe8re"},  // French alone, decoded
      {"R3", Route("", "", "Nur Deutsch"), "R3,Nur Deutsch"},
      {"R4", "<cRouteProperties/>", "R4,"},  // no name at all
      {"R5", "", "R5,"},                      // an empty file
      {"R6", Route("North, South: Express &amp; Co"), "R6,North- South Express & Co"},
      {"R:7", Route("Time 12:30"), "R7,Time 1230"},  // colons go from the folder too
  };
  for (const Case& c : cases) EXPECT_EQ(catalogue::RouteIndexLine(routes, c.folder, c.text), c.line) << c.folder;

  // The line is cut so that the routes folder, "\" and the line hold 240 characters.
  const std::string longName(300, 'x');
  const std::string line = catalogue::RouteIndexLine(routes, "R8", Route(longName));
  // The routes path has 27 characters, so the line is cut to 213: "R8," and 210 of the 300
  // letters.
  EXPECT_EQ(line.size(), 240 - routes.size());
  EXPECT_EQ(line.substr(0, 4), "R8,x");
  EXPECT_EQ(catalogue::RouteIndexLine(routes, "R9", Route(std::string(200, 'y'))).size(), 203u);  // fits
  // A short name after long ones gives just its own 13 characters, with no padding.
  EXPECT_EQ(catalogue::RouteIndexLine(routes, "R9", Route(std::string(10, 'y'))), "R9,yyyyyyyyyy");
  // A cut never halves a letter the code page lacks: the line keeps whole letters only.
  std::string polish;
  // This letter has no place in the code page, so each one is held as an escape of kEscapeSize
  // bytes and the cut could fall inside it.
  for (int i = 0; i < 100; ++i) polish += "\xC5\x81";  // "Ł"
  const std::string cut = catalogue::RouteIndexLine(routes, "R1", Route(polish));
  // Integer division drops the part of an escape that no longer fits; the 3 is the length of
  // "R1,".
  const size_t letters = (240 - routes.size() - 3) / cp1252::kEscapeSize;  // 26, one byte to spare
  EXPECT_EQ(cut.size(), 3 + letters * cp1252::kEscapeSize);
  std::string whole = "R1,";
  for (size_t i = 0; i < letters; ++i) whole += "\xC5\x81";
  // Converting back to UTF-8 shows that the kept escapes are intact, which the length check alone
  // would not.
  EXPECT_EQ(cp1252::ToUtf8(cut), whole);
}

// The French display name stands before the body on purpose: a search for the locomotive or
// service name that strayed outside its own element could pick it up.
std::string Scenario(const std::string& body) {
  return "<cScenarioProperties><ID><cGUID/></ID>"
         "<DisplayName><Localisation-cUserLocalisedString>"
         "<English d:type=\"cDeltaString\">Morning Freight</English>"
         "<French d:type=\"cDeltaString\">Fret du matin</French>"
         "</Localisation-cUserLocalisedString></DisplayName>" +
         body + "</cScenarioProperties>";
}

// Only the BlueprintID text supplies the weather, reduced from "Weather\Clear_Morning.xml" to
// "Clear_Morning". BlueprintSetID comes first but does not start with that tag, so prefix matching
// passes it by.
const std::string kWeather =
    "<WeatherBlueprint><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>"
    "<Provider d:type=\"cDeltaString\">Kuju</Provider><Product d:type=\"cDeltaString\">RailSimulator</Product>"
    "</iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>"
    "<BlueprintID d:type=\"cDeltaString\">Weather\\Clear_Morning.xml</BlueprintID>"
    "</iBlueprintLibrary-cAbsoluteBlueprintID></WeatherBlueprint>";

// These language elements carry no type attribute, unlike those in Route, so both spellings of an
// element are exercised.
std::string Loco(const std::string& english, const std::string& french, const std::string& german) {
  return "<LocoName><Localisation-cUserLocalisedString><English>" + english + "</English><French>" + french +
         "</French><German>" + german + "</German></Localisation-cUserLocalisedString></LocoName>";
}
const std::string kService =
    "<ServiceName><Localisation-cUserLocalisedString><English>1A23 to Ashby</English><French>Vers Ashby</French>"
    "</Localisation-cUserLocalisedString></ServiceName>";

// Fields that a case leaves out of its expected value keep their defaults, so each case also
// checks that nothing else was filled in. The scenario class loses its leading "e" and its
// "ScenarioClass" ending, while the locomotive class is kept as written.
TEST(CatalogueText, ScenarioFieldRules) {
  struct Case {
    const char* what;
    std::string text;
    ScenarioFields fields;
  } cases[] = {
      {"every field",
       Scenario("<ScenarioClass d:type=\"cDeltaString\">eStandardScenarioClass</ScenarioClass>" + kWeather +
                "<StartTime d:type=\"sInt32\">30600</StartTime>"
                "<FrontEndDriverList><sDriverFrontEndDetails>" + Loco("Class 66", "", "") +
                "<LocoClass d:type=\"cDeltaString\">eLocoClassDiesel</LocoClass>" + kService +
                "</sDriverFrontEndDetails></FrontEndDriverList>"),
       {.name = "Morning Freight", .scenarioClass = "Standard", .loco = "Class 66", .locoClass = "eLocoClassDiesel",
        .start = "0830", .weather = "Clear_Morning"}},
      {"a free-roam class and no weather",
       Scenario("<ScenarioClass>eFreeRoamScenarioClass</ScenarioClass>"),
       {.name = "Morning Freight", .scenarioClass = "FreeRoam"}},
      {"the locomotive's German name alone", Scenario(Loco("", "", "Baureihe 218")),
       {.name = "Morning Freight", .loco = "Baureihe 218"}},
      {"an empty locomotive name takes the service's", Scenario(Loco("", "", "") + kService),
       {.name = "Morning Freight", .loco = "1A23 to Ashby"}},
      {"no locomotive: the service's English name, not the scenario's French one", Scenario(kService),
       {.name = "Morning Freight", .loco = "1A23 to Ashby"}},
      {"neither locomotive nor service", Scenario(""), {.name = "Morning Freight"}},
      {"a French name alone, decoded",
       "<cScenarioProperties><DisplayName><English></English><French>L&apos;\xc3\xa9t\xc3\xa9</French>"
       "</DisplayName></cScenarioProperties>",
       {.name = "L'\xe9t\xe9"}},
      {"no display name: nothing is read", "<cScenarioProperties><StartTime>3600</StartTime></cScenarioProperties>",
       {}},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps one case's values from hiding a field that the next one
    // fails to set.
    ScenarioFields fields;
    catalogue::GetScenarioDetails(c.text, fields);
    EXPECT_EQ(fields.name, c.fields.name) << c.what;
    EXPECT_EQ(fields.scenarioClass, c.fields.scenarioClass) << c.what;
    EXPECT_EQ(fields.loco, c.fields.loco) << c.what;
    EXPECT_EQ(fields.locoClass, c.fields.locoClass) << c.what;
    EXPECT_EQ(fields.start, c.fields.start) << c.what;
    EXPECT_EQ(fields.weather, c.fields.weather) << c.what;
  }
}

TEST(CatalogueText, StartTimesAreHoursAndMinutesRoundedHalfToEven) {
  struct Case {
    std::string seconds, shown;
  } cases[] = {{"0", "0000"},       {"30600", "0830"}, {"30570", "0830"}, {"30510", "0828"},
               {"3570", "0060"},    {"86399", "2360"}, {"", "0000"},      {"45000.4", "1230"},
               {"7229.0", "0200"}, {"11.d35", "0000"}, {"-1e30", "0000"}, {"1e39", "0000"}};
  for (const Case& c : cases) {
    // FormatStartTime rewrites its argument in place, so it gets a copy and the case keeps its
    // seconds for the failure message.
    std::string value = c.seconds;
    catalogue::FormatStartTime(value);
    EXPECT_EQ(value, c.shown) << c.seconds;
  }
}

// Folder markers and file names match in any letter case, and a path without the wanted folder
// gives an empty name.
TEST(CatalogueText, NamesFromPathsAndEntries) {
  const std::string loose = "C:\\RW\\Content\\ROUTES\\r-1\\scenarios\\s-2\\ScenarioProperties.xml";
  EXPECT_EQ(catalogue::FolderAfter(loose, "Routes\\"), "r-1");
  EXPECT_EQ(catalogue::FolderAfter(loose, "Scenarios\\"), "s-2");
  EXPECT_EQ(catalogue::FolderAfter("C:\\Elsewhere\\ScenarioProperties.xml", "Routes\\"), "");
  EXPECT_EQ(catalogue::HoldingFolderName("C:\\RW\\Content\\Routes\\r-1\\MainContent.ap"), "r-1");
  EXPECT_EQ(catalogue::HoldingFolderName("C:\\MainContent.ap"), "");
  EXPECT_EQ(catalogue::HoldingFolderName(""), "");
  EXPECT_TRUE(catalogue::IsScenarioEntry("Scenarios\\s-2\\scenarioproperties.XML"));
  // An entry counts only below a folder and with the whole file name matching, so a longer name
  // with the same ending is refused too.
  EXPECT_FALSE(catalogue::IsScenarioEntry("ScenarioProperties.xml"));
  EXPECT_FALSE(catalogue::IsScenarioEntry("Scenarios\\s-2\\MyScenarioProperties.xml"));
  EXPECT_EQ(catalogue::ScenarioIdOfEntry("Scenarios\\s-2\\ScenarioProperties.xml"), "s-2");
  EXPECT_EQ(catalogue::ScenarioIdOfEntry("Scenarios\\ScenarioProperties.xml"), "");
  // Empty fields keep their tabs, so the start time stays in the tenth column after four blank
  // ones.
  EXPECT_EQ(catalogue::CatalogueRow("r", "Route", "s", true, {.name = "N", .start = "0830"}),
            "r\tRoute\ts\t*\tN\t\t\t\t\t0830");
}

}  // namespace

// Route, scenario and locomotive names in any script (UTF-8, a character reference, an
// entity) read as a person reads them in the route index and the scenario catalogue.
TEST(CatalogueText, NamesInAnyScriptReadAsAPersonReadsThem) {
  // Each name has the form written into the XML, value, and the text it must read as, utf8. A name
  // with a comma or colon, or too long for the index line, would fail here because RouteIndexLine
  // changes it.
  for (const scriptnames::Name& c : scriptnames::Names()) {
    SCOPED_TRACE(c.utf8);
    const std::string shown = cp1252::FromUtf8(c.utf8);
    EXPECT_EQ(catalogue::RouteIndexLine("C:\\RailWorks\\Content\\Routes", "R1", Route(c.value)), "R1," + shown);
    ScenarioFields fields;
    // One text carries the name twice, so the display name and the locomotive name are both
    // checked for decoding.
    catalogue::GetScenarioDetails(
        "<cScenarioProperties><DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" +
            c.value + "</English></Localisation-cUserLocalisedString></DisplayName>" + Loco(c.value, "", "") +
            "</cScenarioProperties>",
        fields);
    EXPECT_EQ(fields.name, shown);
    EXPECT_EQ(fields.loco, shown);
  }
}
