// What the scenario editor's save writes, without the window: the start and date checks,
// the properties text, the preload list, the driven consist and the weather choice.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "scenarios/ScenarioModel.h"
#include "scenarios/ScenarioSave.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/ScenariosDemo.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using namespace scenarios;

namespace {

// Moves on by one character after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The value of the first `tag` element after `after`.
std::string ValueAfter(const std::string& text, const std::string& after, const std::string& tag) {
  // The added 1 turns find's zero-based result into a position counted from 1. When `after` is
  // absent, npos + 1 wraps to 0. The starting value "(none)" differs from the values the tests
  // expect, so an element that was not read stands out.
  int32_t position = static_cast<int32_t>(text.find(after) + 1);
  std::string value = "(none)";
  GetDetail(text, position, tag, value);
  return value;
}

// Fixes the meaning of the field numbers used below: 0 to 2 are display name, description and
// briefing, 3 the start time, 4 the duration, 5 to 7 the date, 8 the season, 9 to 11 the weather's
// provider, product and blueprint. The start time is 0800 whatever the properties hold.
SaveBoxes BoxesOf(const demo::EditorProperties& p) {
  SaveBoxes b;
  b.fields = {p.displayName[0], p.description, p.briefing, "0800",  p.duration, p.day,
              p.month,          p.year,        p.season,   p.weatherProvider, p.weatherProduct, p.weatherBlueprint};
  b.author = p.author;
  b.startLocation = p.startLocation;
  b.scenarioClass = p.scenarioClass;
  return b;
}

// Template for a new start location. In the written block the encoded place stands where aaaaaa is
// and the identifier from Guid where BBBBBB is.
const std::string kBlock = "<StartLocation><English>aaaaaa</English><Key>BBBBBB</Key></StartLocation>";
// Returns a fixed identifier, so a test can tell a newly made block, which contains GUID-1, from
// one that kept its old key.
std::string Guid() { return "GUID-1"; }

// Resets the program-wide values before and after each test, so no test inherits the state of
// another. The language is set after the reset, and its name is also the element name the texts
// are read from.
class ScenarioSaveText : public ::testing::Test {
 protected:
  ScenarioSaveText() {
    ResetSharedState();
    LanguageName = "English";
  }
  ~ScenarioSaveText() override { ResetSharedState(); }
};

// Each refused row breaks one rule, so the expected message is unambiguous. The minutes are not
// held to 59: "0575" counts as 5 x 3600 + 75 x 60 = 22500 seconds. "2400" is the highest time
// accepted, while "530" and "12345" fail because they do not have four digits.
TEST_F(ScenarioSaveText, StartTimeDayAndMonthAreCheckedAsTyped) {
  const std::string time = "The time must be in 24hour format, e.g. 0530";
  const std::string day = "Invalid Start Day, must be between 1 and 31.";
  const std::string month = "Invalid Start Month, must be between 1 and 12.";
  struct Case {
    std::string start, day, month, refusal, seconds;
  };
  const Case cases[] = {
      {"530", "14", "6", time, ""},          {"2401", "14", "6", time, ""},
      {"2400", "14", "6", "", "86400.0000"}, {"0575", "14", "6", "", "22500.0000"},
      {"0630", "1", "12", "", "23400.0000"}, {"0800", "0", "6", day, ""},
      {"0800", "32", "6", day, ""},          {"0800", "31", "13", month, ""},
      {"0800", "14", "0", month, ""},        {"12345", "14", "6", time, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckStartAndDate(c.start, c.day, c.month), c.refusal) << c.start << " " << c.day << " " << c.month;
    if (!c.seconds.empty()) { EXPECT_EQ(StartTimeSeconds(c.start), c.seconds) << c.start; }
  }
  // The shift is the new time minus the old one: 25200 - 21600 = 3600, one hour later. The values
  // are compared as numbers, so "21600.0000" and "21600" are the same time, and without the flag
  // the result is 0.
  EXPECT_EQ(StartTimeShift("25200.0000", "21600", true), 3600);
  EXPECT_EQ(StartTimeShift("21600.0000", "21600", true), 0) << "the same time moves nothing";
  EXPECT_EQ(StartTimeShift("25200.0000", "21600", false), 0) << "not asked";
  EXPECT_EQ(StartTimeShift("18000.0000", "21600.0000", true), -3600);
}

// Changes some boxes and leaves others, then reads each element back from the saved text. 0930
// must come out as 9 x 3600 + 30 x 60 = 34200 seconds, and the untouched briefing must stay as it
// was.
TEST_F(ScenarioSaveText, TheBoxesAreWrittenEncodedIntoTheirElements) {
  demo::EditorProperties p;
  const std::string before = demo::EditorScenarioProperties(p);
  SaveBoxes b = BoxesOf(p);
  b.fields[0] = "Coal & <Ore>";
  b.fields[1] = "It's new";
  b.fields[3] = "0930";
  b.fields[8] = "SEASON_WINTER";
  b.fields[9] = "Veld & O'Neil";
  b.fields[11] = "";  // an empty blueprint box leaves the element
  b.author = "Smith & Sons";
  const std::string after = PropertiesForSave(before, b, kBlock, Guid);
  EXPECT_EQ(ValueAfter(after, "<DisplayName>", "English"), "Coal &amp; &lt;Ore&gt;");
  EXPECT_EQ(ValueAfter(after, "<Description>", "English"), "It&apos;s new");
  EXPECT_EQ(ValueAfter(after, "<Briefing>", "English"), "Look at the consists.");
  EXPECT_EQ(ValueAfter(after, "<Briefing>", "StartTime"), "34200.0000");
  EXPECT_EQ(ValueAfter(after, "<Briefing>", "Season"), "SEASON_WINTER");
  EXPECT_EQ(ValueAfter(after, "<WeatherBlueprint>", "Provider"), "Veld &amp; O&apos;Neil");
  EXPECT_EQ(ValueAfter(after, "<WeatherBlueprint>", "BlueprintID"), "Weather\\Summer.xml");
  // The anchor has no closing bracket, so it matches the element with or without attributes.
  EXPECT_EQ(ValueAfter(after, "<Season", "Author"), "Smith &amp; Sons") << "the author is encoded like the rest";
  EXPECT_EQ(b.fields[0], "Coal & <Ore>") << "the boxes' copy is not changed";

  demo::EditorProperties noName = p;
  std::string broken = before;
  // 13 is the length of "<DisplayName>". Without that opening tag the save has to throw, so a
  // caller gets no partly filled text to write.
  broken.replace(broken.find("<DisplayName>"), 13, "<Title>");
  EXPECT_THROW(PropertiesForSave(broken, b, kBlock, Guid), RuntimeError) << "no display name: nothing is saved";
}

// The first three cases have no author element: a new one goes in after the authored language or
// after the simulation time, and is dropped when neither is there. The career case must not take
// the new author at all. A start location is written only for the free-roam class, which the
// second half covers.
TEST_F(ScenarioSaveText, TheAuthorAndStartLocationFollowTheClass) {
  struct Case {
    const char* what;
    demo::EditorProperties p;
    std::string expectAuthorBefore;  // the text the new author element stands right before ("" none)
  };
  demo::EditorProperties language;
  language.authorElement = false;
  language.authoredLanguage = true;
  // An empty preload list gives the file a self-closed element, the fixed text that the new author
  // line must stand right before.
  language.preload = "empty";
  demo::EditorProperties simulation;
  simulation.authorElement = false;
  simulation.simulationTime = true;
  demo::EditorProperties neither;
  neither.authorElement = false;
  demo::EditorProperties career;
  career.scenarioClass = "eCareerScenarioClass";
  for (const Case& c : {Case{"after the authored language", language, "<RBlueprintSetPreLoad/>"},
                        Case{"after the simulation time", simulation, ""}, Case{"no place", neither, ""},
                        Case{"career", career, ""}}) {
    const std::string before = demo::EditorScenarioProperties(c.p);
    SaveBoxes b = BoxesOf(c.p);
    b.author = "New author";
    const std::string after = PropertiesForSave(before, b, kBlock, Guid);
    const std::string element = "<Author d:type=\"cDeltaString\">New author</Author>";
    // The last branch serves two cases, the properties without a place for the author and the
    // career scenario: in both the new name must not appear anywhere.
    if (!c.expectAuthorBefore.empty()) {
      EXPECT_NE(after.find(element + "\r\n" + c.expectAuthorBefore), std::string::npos) << c.what;
    } else if (c.p.simulationTime) {
      EXPECT_NE(after.find("</SimulationTime>\r\n" + element), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(after.find("New author"), std::string::npos) << c.what;
    }
    EXPECT_EQ(Count(after, "<StartLocation"), 0u) << c.what;
  }

  demo::EditorProperties freeRoam;
  freeRoam.scenarioClass = "eFreeRoamScenarioClass";
  SaveBoxes b = BoxesOf(freeRoam);
  b.startLocation = "Yard & sheds";
  std::string after = PropertiesForSave(demo::EditorScenarioProperties(freeRoam), b, kBlock, Guid);
  EXPECT_NE(after.find("</Briefing>\r\n<StartLocation><English>Yard &amp; sheds</English><Key>GUID-1</Key>"),
            std::string::npos)
      << "a new block from the template after the briefing";
  // The file now has a start location of its own, so only its text is replaced. There must still
  // be a single block, and the absence of GUID-1 shows that the existing key was kept.
  freeRoam.startLocation = "Old place";
  after = PropertiesForSave(demo::EditorScenarioProperties(freeRoam), b, kBlock, Guid);
  EXPECT_EQ(Count(after, "<StartLocation>"), 1u);
  EXPECT_EQ(ValueAfter(after, "<StartLocation>", "English"), "Yard &amp; sheds");
  EXPECT_EQ(after.find("GUID-1"), std::string::npos);
  EXPECT_EQ(ValueAfter(after, "<Season", "Author"), "Veldane");
}

TEST_F(ScenarioSaveText, ThePreloadListGainsOneSortedEntryPerSwappedProduct) {
  const std::string entry = "<e id=\"XXXXXXXX\"><P>aaaaaa</P><Q>bbbbbb</Q></e>";
  int ids = 0;
  // Numbers are handed out in call order. In the expected text 20000001 belongs to Acme, although
  // Veld comes first in `swapped`, so the entries are sorted before they get their ids.
  auto newId = [&] { return " " + std::to_string(20000000 + ++ids); };
  // Four swaps leave two entries: the three spellings of Veld|Stock count as one pair regardless
  // of case, and the first spelling is the one written.
  const std::vector<std::string> swapped = {"Veld|Stock", "Acme's|Wagons & Co", "veld|STOCK", "Veld|Stock"};
  const std::string opened = "<e id=\" 20000001\"><P>Acme&quot;s</P><Q>Wagons &amp; Co</Q></e>"
                             "<e id=\" 20000002\"><P>Veld</P><Q>Stock</Q></e>";

  demo::EditorProperties p;
  p.preload = "empty";
  std::string text = demo::EditorScenarioProperties(p);
  std::string after = RebuildPreloadList(text, swapped, entry, newId);
  const size_t at = text.find("<RBlueprintSetPreLoad/>");
  // 23 is the length of "<RBlueprintSetPreLoad/>". The self-closed element is replaced by an
  // opening and a closing tag around the new entries, and the text on both sides stays as it was.
  EXPECT_EQ(after, text.substr(0, at) + "<RBlueprintSetPreLoad>" + opened + "\r\n</RBlueprintSetPreLoad>\r\n" +
                       text.substr(at + 23));

  // Counting starts over so that the same `opened` text, with its ids 1 and 2, fits this run too.
  ids = 0;
  p.preload = "Veld|Stock";
  text = demo::EditorScenarioProperties(p);
  after = RebuildPreloadList(text, swapped, entry, newId);
  const size_t close = text.find("</RBlueprintSetPreLoad>");
  EXPECT_EQ(after, text.substr(0, close) + opened + "\r\n" + text.substr(close))
      << "the listed entries stay, the new ones follow (a pair listed already comes again)";

  p.preload.clear();
  text = demo::EditorScenarioProperties(p);
  EXPECT_EQ(RebuildPreloadList(text, swapped, entry, newId), text) << "no preload list";
  p.preload = "empty";
  text = demo::EditorScenarioProperties(p);
  // The good pair in front is not added either: one malformed entry leaves the whole text
  // unchanged.
  EXPECT_EQ(RebuildPreloadList(text, {"Veld|Stock", "no bar"}, entry, newId), text) << "an entry without |";
}

// Consists are counted from 0 in the order given: 0 is a, 1 the loose one, 2 is b. Index 1 has no
// driver and index 3 does not exist, so both must return false, and the refusal at index 1 is
// checked to leave the XML untouched.
TEST_F(ScenarioSaveText, DriveItMakesOnlyTheChosenConsistsOwnDriverTheDrivenOne) {
  demo::EditorConsist a, b, loose;
  a.player = true;
  b.player = true;
  loose.loose = true;
  std::string xml = demo::EditorScenarioXml({a, loose, b});
  // Goes before the first closing tag and so into consist 0. Choosing consist 2 later has to turn
  // this flag to 0 along with the first driver's.
  xml.insert(xml.find("</cConsist>"), "<PlayerControlled>1</PlayerControlled>");
  // Collects the first character after the tag of each PlayerDriver element. The string has one
  // digit per driver, not per consist, so choosing consist 2 gives "01": the loose consist adds no
  // digit.
  auto drivers = [](const std::string& text) {
    std::string values;
    for (size_t at = text.find("<PlayerDriver"); at != std::string::npos; at = text.find("<PlayerDriver", at + 1))
      values += text[text.find('>', at) + 1];
    return values;
  };
  ASSERT_EQ(drivers(xml), "11");
  const std::string before = xml;
  EXPECT_FALSE(SetDrivenConsist(xml, 1)) << "the loose consist has no driver";
  EXPECT_EQ(xml, before);
  EXPECT_FALSE(SetDrivenConsist(xml, 3));
  ASSERT_TRUE(SetDrivenConsist(xml, 2));
  EXPECT_EQ(drivers(xml), "01");
  EXPECT_NE(xml.find("<PlayerControlled>0</PlayerControlled>"), std::string::npos);
  // The flags are exchanged one digit for one digit, so the length must not change.
  EXPECT_EQ(xml.size(), before.size());
  ASSERT_TRUE(SetDrivenConsist(xml, 0));
  EXPECT_EQ(drivers(xml), "10");
}

TEST_F(ScenarioSaveText, TheWeatherChoiceIsSplitUnderTheSimulatorsAssets) {
  const std::string assets = "C:\\Games\\RailWorks\\Assets";
  struct Case {
    std::string folder, file, provider, product, blueprint;
    bool refused;
  };
  const Case cases[] = {
      {assets + "\\Kuju\\RailSimulator\\Weather", "Summer.bin", "Kuju", "RailSimulator", "Weather\\Summer.xml", false},
      {assets + "\\Kuju\\RailSimulator\\Weather", "Summer.BIN", "Kuju", "RailSimulator", "Weather\\Summer.BIN", false},
      {assets + "\\Kuju\\RailSimulator\\Environment\\Weather", "Fog.xml", "Kuju", "RailSimulator",
       "Environment\\Weather\\Fog.xml", false},
      {"c:\\games\\railworks\\assets\\Veld\\Assets\\Assets\\W", "a.bin", "Veld", "Assets", "Assets\\W\\a.xml", false},
      {assets + "\\Veld\\Stock", "Rain.bin", "Veld", "Stock", "Rain.xml", false},
      {assets + "\\Veld", "Rain.bin", "", "", "", true},
      {"C:\\Other\\Assets\\Veld\\Stock\\Weather", "Rain.bin", "", "", "", true},
      {assets + "\\Veld\\Stock\\Weather", "", "", "", "", true},
  };
  for (const Case& c : cases) {
    const WeatherChoice w = SplitWeatherBlueprint(assets, c.folder, c.file);
    EXPECT_EQ(!w.problem.empty(), c.refused) << c.folder << " " << c.file;
    // A refused choice is judged by its problem text alone; its other fields are not compared.
    if (c.refused) continue;
    EXPECT_EQ(w.provider, c.provider) << c.folder;
    EXPECT_EQ(w.product, c.product) << c.folder;
    EXPECT_EQ(w.blueprintId, c.blueprint) << c.folder;
  }
}

// The names are tried in the order .bak, .bak1, .bak2, so with the first two present the third is
// next. The replacement must then put the old text under exactly the name that was predicted and
// leave the earlier backups out of it.
TEST_F(ScenarioSaveText, ABackupReplacingTheExtensionTakesTheFirstFreeNumber) {
  TempFolders folders;
  const fs::path dir = folders.SimulatorNative() / "Scenario";
  const std::string file = folders.Internal("RailWorks/Scenario/ScenarioProperties.xml");
  TempFolders::WriteFile(dir / "ScenarioProperties.xml", "old");
  EXPECT_EQ(converter::NextBackupName(file, converter::BackupName::ReplaceExtension),
            folders.Internal("RailWorks/Scenario/ScenarioProperties.bak"));
  TempFolders::WriteFile(dir / "ScenarioProperties.bak", "1");
  TempFolders::WriteFile(dir / "ScenarioProperties.bak1", "2");
  EXPECT_EQ(converter::NextBackupName(file, converter::BackupName::ReplaceExtension),
            folders.Internal("RailWorks/Scenario/ScenarioProperties.bak2"));
  EXPECT_EQ(converter::NextBackupName(file), file + ".bak") << "the other form appends";
  TempFolders::WriteFile(dir / "new.xml", "new");
  const converter::ReplaceResult r = converter::ReplaceWithBackup(file, folders.Internal("RailWorks/Scenario/new.xml"),
                                                                  converter::BackupName::ReplaceExtension);
  ASSERT_TRUE(r.replaced) << r.problem;
  EXPECT_EQ(TempFolders::ReadFile(dir / "ScenarioProperties.bak2"), "old");
  EXPECT_EQ(TempFolders::ReadFile(dir / "ScenarioProperties.xml"), "new");
}

}  // namespace

// The boxes show the properties' names as a person reads them, whatever letters they
// hold, and an unedited save writes each back as the file held it: valid UTF-8, every
// letter in it, the entities as before.
TEST_F(ScenarioSaveText, NamesInAnyScriptAreShownAndWrittenBackAsTheFileHeldThem) {
  // The literals are split before a "d" because a hex escape takes in each hex digit that follows:
  // written together, \xB3 and d would be read as one escape too large for a character.
  const struct Case {
    std::string utf8;    // the name as the file holds it (UTF-8, the demo writes "&" as "&amp;")
    std::string stored;  // the element's text in the file
  } cases[] = {{"\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x80\x93 Krak\xC3\xB3w", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x80\x93 Krak\xC3\xB3w"},
               {"Belgi\xC3\xAB \xC2\xBD \xE8\xB2\xA8\xE8\xBB\x8A & Co", "Belgi\xC3\xAB \xC2\xBD \xE8\xB2\xA8\xE8\xBB\x8A &amp; Co"},
               {"Gr\xC3\xBCn \xC3\xA9t\xC3\xA9 \xC5\x9Al\xC4\x85sk", "Gr\xC3\xBCn \xC3\xA9t\xC3\xA9 \xC5\x9Al\xC4\x85sk"}};
  demo::EditorProperties p;
  p.displayName = {cases[0].utf8};
  p.description = cases[1].utf8;
  p.briefing = cases[2].utf8;
  p.author = cases[1].utf8;
  const std::string before = demo::EditorScenarioProperties(p);
  const ScenarioDetails d =
      ReadDetails(before, "English", SimulatorPath, [](const std::string&) { return true; }, [](const RuntimeError&) {});
  SaveBoxes b = BoxesOf(p);
  // Only the three names come from what ReadDetails returned, the way unedited boxes would hold
  // them; the other fields stay as BoxesOf filled them.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.fields[i], cp1252::FromUtf8(cases[i].utf8)) << "shown as a person reads it";
    b.fields[i] = d.fields[i];
  }
  // The author is turned into its shown form first, so the stored &amp; becomes a plain & in the
  // box. Saving encodes it again, and without this step the entity itself would be encoded a
  // second time.
  b.author = XmlTextShown(d.author);
  EXPECT_EQ(b.author, cp1252::FromUtf8(cases[1].utf8));
  const std::string after = PropertiesForSave(before, b, kBlock, Guid);
  // fromUtf8 puts a replacement character in place of an invalid sequence, so a text with broken
  // bytes would not survive the way there and back unchanged.
  EXPECT_EQ(QString::fromUtf8(after).toUtf8().toStdString(), after) << "valid UTF-8";
  EXPECT_EQ(ValueAfter(after, "<DisplayName>", "English"), cases[0].stored);
  EXPECT_EQ(ValueAfter(after, "<Description>", "English"), cases[1].stored);
  EXPECT_EQ(ValueAfter(after, "<Briefing>", "English"), cases[2].stored);
  EXPECT_EQ(ValueAfter(after, "<Season", "Author"), cases[1].stored);
}
