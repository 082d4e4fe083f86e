// What the route window reads from properties files and the lines of its print lists.
#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <filesystem>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "routetools/RouteListing.h"
#include "support/ScriptNames.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using namespace routelisting;

namespace {

// A properties text: identifier, then a DisplayName with the given language elements
// (name, value; a value of nullptr leaves the closing tag out).
std::string Properties(const std::vector<std::pair<std::string, const char*>>& names, bool withId = true,
                       const std::string& before = "") {
  // The optional text goes in ahead of the identifier, to test where a search begins. The
  // Description at the end has English and French elements of its own, so a search that ran on
  // past the DisplayName would return "About it" as a name.
  std::string text = "<?xml version=\"1.0\"?>\r\n<cRouteProperties>" + before;
  if (withId) text += "<ID><cGUID><DevString d:type=\"cDeltaString\">abc-123</DevString></cGUID></ID>";
  text += "<DisplayName><Localisation-cUserLocalisedString>";
  for (const auto& [language, value] : names) {
    text += "<" + language + " d:type=\"cDeltaString\">";
    // With nullptr the element stays open, and the next language's element follows inside it.
    if (value) text += std::string(value) + "</" + language + ">";
  }
  text += "</Localisation-cUserLocalisedString></DisplayName>";
  text += "<Description><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">About it</English>"
          "<French d:type=\"cDeltaString\">A propos</French></Localisation-cUserLocalisedString></Description>";
  return text + "</cRouteProperties>";
}

TEST(RouteListing, LocalisedNameCases) {
  // The rows show the order of choice: the user's language if it has a value, then English, then
  // another language that has one. The last field is true only if the name came from the language
  // asked for, so English found for a German user gives false. Names are expected in code page
  // 1252, where the two UTF-8 bytes of the accented letter become one. The literals are split
  // before the last "e" because it would otherwise be read as a further hexadecimal digit.
  struct Case {
    const char* what;
    std::string text;
    const char* language;
    bool listed;
    const char* name;
    bool fromUser;
  } cases[] = {
      {"user language empty: English",
       Properties({{"English", "Valley"}, {"French", ""}, {"German", ""}}), "German", true, "Valley", false},
      {"user language named: it wins",
       Properties({{"English", "Valley"}, {"French", ""}, {"German", "Tal"}}), "German", true, "Tal", true},
      {"only French", Properties({{"English", ""}, {"French", "Vall\xc3\xa9" "e"}}), "English", true,
       "Vall\xe9" "e", false},
      {"an entity is decoded", Properties({{"English", "Smith &amp; Sons"}}), "English", true, "Smith & Sons",
       true},
      {"no DevString: not listed", Properties({{"English", "Valley"}}, false), "English", false, "", false},
      {"no name in any language", Properties({{"English", ""}, {"French", ""}}), "English", true, "", false},
      {"a closing tag missing gives no value",
       Properties({{"English", ""}, {"Italian", nullptr}, {"French", "Vallon"}}), "Italian", true, "Vallon", false},
      {"prefix: EnglishUS counts as English", Properties({{"EnglishUS", "Prairie"}}), "Spanish", true, "Prairie",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LocalisedName found = FindLocalisedName(c.text, c.language, NameAnchor::DevStringEnd);
    EXPECT_EQ(found.hasDevString, c.listed);
    EXPECT_EQ(found.name, c.name);
    EXPECT_EQ(found.fromUserLanguage, c.fromUser);
    // The identifier is compared only for listed texts; the others have none to find.
    if (c.listed) { EXPECT_EQ(found.devString, "abc-123"); }
  }
}

TEST(RouteListing, AnchorsOfTheScenarioListings) {
  // A French element before the DevString is no display name; the grid searches from the
  // DisplayName after the identifier, the print list from the first "<DisplayName>".
  const std::string text = Properties({{"English", "Real name"}, {"French", "Vrai nom"}}, true,
                                      "<Other><French d:type=\"cDeltaString\">Avant</French></Other>");
  EXPECT_EQ(FindLocalisedName(text, "French", NameAnchor::DisplayNameAfterDevString).name, "Vrai nom");
  EXPECT_EQ(FindLocalisedName(text, "French", NameAnchor::FirstDisplayNameTag).name, "Vrai nom");
  // Without a DisplayName tag to start from, the search still finds the English element. It is not
  // the French one asked for, so it does not count as the user's language.
  const std::string noDisplayName = "<ID><DevString>x</DevString></ID><English>Fallback</English>";
  const LocalisedName found = FindLocalisedName(noDisplayName, "French", NameAnchor::FirstDisplayNameTag);
  EXPECT_EQ(found.name, "Fallback");
  EXPECT_FALSE(found.fromUserLanguage);
}

// Builds a scenario text whose class lies well past the start, behind 120 blanks. An empty
// argument leaves its element out altogether, which differs from an element without a value.
std::string Scenario(const std::string& scenarioClass, const std::string& workshop = "") {
  std::string text = std::string(120, ' ') + "<ID><DevString>s</DevString></ID>";
  if (!scenarioClass.empty())
    text += "<ScenarioClass d:type=\"cDeltaString\">" + scenarioClass + "</ScenarioClass>";
  if (!workshop.empty()) text += "<WorkshopID d:type=\"sUInt64\">" + workshop + "</WorkshopID>";
  return text;
}

TEST(RouteListing, ScenarioClasses) {
  // A Workshop scenario is listed with a type and a colour but has no column among the counted
  // types. The identifier "0" means the same as none, so that row stays Standard. An unknown class
  // and a missing one are both left out of the list.
  struct Case {
    std::string text;
    bool listed;
    uint32_t colour;
    const char* type;
    int column;
  } cases[] = {
      {Scenario("eTemplateScenarioClass"), true, Rgb(0, 255, 0), "Quick Drive", kQuickDrive},
      {Scenario("eFreeRoamScenarioClass"), true, Rgb(0, 0, 255), "Free Roam", kFreeRoam},
      {Scenario("eCareerScenarioClass"), true, Rgb(255, 0, 0), "Career", kCareer},
      {Scenario("eStandardScenarioClass", "12345"), true, Rgb(0, 255, 255), "Workshop", kNoColumn},
      {Scenario("eStandardScenarioClass", "0"), true, Rgb(0, 0, 0), "Standard", kStandard},
      {Scenario("eStandardScenarioClass"), true, Rgb(0, 0, 0), "Standard", kStandard},
      {Scenario("eTimetableScenarioClass"), true, Rgb(255, 0, 255), "Timetabled", kTimetabled},
      {Scenario("eMysteryScenarioClass"), false, 0, "", kNoColumn},
      {Scenario(""), false, 0, "", kNoColumn},
      // The class near the start of the text is still read.
      {"<ScenarioClass d:type=\"cDeltaString\">eCareerScenarioClass</ScenarioClass>", true, Rgb(255, 0, 0),
       "Career", kCareer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ScenarioKind kind = ClassifyScenario(c.text);
    EXPECT_EQ(kind.listed, c.listed);
    // The colour has a meaning only for a listed scenario, so it is not compared for the others.
    if (c.listed) { EXPECT_EQ(kind.colour, c.colour); }
    EXPECT_EQ(kind.type, c.type);
    EXPECT_EQ(kind.column, c.column);
  }
}

TEST(RouteListing, WorkshopIdentifiersAreReadInEitherSpellingByBothListings) {
  // The route window's listing and clone and the scenario browser read one rule: a
  // standard scenario is a Workshop one when its identifier, "WorkshopID" or
  // "WorkshopId", is neither empty nor "0".
  const auto text = [](const std::string& tag, const std::string& id) {
    return std::string(120, ' ') + "<ID><DevString>s</DevString></ID><ScenarioClass d:type=\"cDeltaString\">" +
           "eStandardScenarioClass</ScenarioClass><" + tag + " d:type=\"sUInt64\">" + id + "</" + tag + ">";
  };
  // The struct has no name because a local one called Case, as in the tests above, would hide the
  // Case with Sensitive and Ignore that the loop needs. "WORKSHOPID" shows that the tag is found
  // in other letter cases too, and "WorkshopBy" that a similar name is not enough.
  const struct {
    std::string tag, id;
    bool workshop;
  } cases[] = {{"WorkshopID", "4711", true}, {"WorkshopId", "2718281828", true}, {"WORKSHOPID", "9", true},
               {"WorkshopId", "0", false},   {"WorkshopID", "", false},          {"WorkshopBy", "77", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag + "=" + c.id);
    std::string tag;
    // The second argument receives the tag as the text spells it. It is optional, as the last
    // check of this test shows.
    const std::string id = WorkshopIdOf(text(c.tag, c.id), &tag);
    EXPECT_EQ(IsWorkshopId(id), c.workshop);
    if (c.tag != "WorkshopBy") { EXPECT_EQ(tag, c.tag); }
    // The class is spelled exactly here, so both modes must agree; the mode must not affect how
    // the identifier is found.
    for (const Case letterCase : {Case::Sensitive, Case::Ignore})
      EXPECT_EQ(ClassifyScenario(text(c.tag, c.id), letterCase).type, c.workshop ? "Workshop" : "Standard");
  }
  EXPECT_EQ(WorkshopIdOf("<ScenarioClass>eStandardScenarioClass</ScenarioClass>"), "");
}

TEST(RouteListing, TheBrowserReadsNamesAndClassesWithoutLetterCase) {
  const std::string text = "<id><devstring>s</devstring></id><displayname><ENGLISH>Morning run</ENGLISH></displayname>"
                           "<scenarioclass d:type=\"cDeltaString\">ECAREERSCENARIOCLASS</scenarioclass>";
  // Without the last argument the tags must match in letter case, so the same text gives no
  // DevString here and a full result with Case::Ignore.
  EXPECT_FALSE(FindLocalisedName(text, "English", NameAnchor::DisplayNameAfterDevString).hasDevString);
  const LocalisedName found = FindLocalisedName(text, "English", NameAnchor::DisplayNameAfterDevString, Case::Ignore);
  EXPECT_TRUE(found.hasDevString);
  EXPECT_EQ(found.name, "Morning run");
  EXPECT_FALSE(ClassifyScenario(text).listed);
  EXPECT_EQ(ClassifyScenario(text, Case::Ignore).type, "Career");
}

TEST(RouteListing, PrintLines) {
  // The type starts 70 characters after the tab: 10 letters and 60 blanks. A name of 70 or more is
  // not cut but followed by two blanks, and these stay even when the type is empty.
  EXPECT_EQ(PrintEntry("id", std::string(10, 'n'), "Career"), "id\t" + std::string(10, 'n') + std::string(60, ' ') + "Career");
  EXPECT_EQ(PrintEntry("id", std::string(75, 'n'), "Free Roam"), "id\t" + std::string(75, 'n') + "  Free Roam");
  EXPECT_EQ(PrintEntry("id", std::string(70, 'n'), ""), "id\t" + std::string(70, 'n') + "  ");
  // "Route Name" and 40 blanks make 50 characters, the width TypesLine gives the name, so the
  // headings stand over their columns.
  EXPECT_EQ(TypesHeading(), "Route Name" + std::string(40, ' ') + "Q.Drive\tCareer\t\tStandard\tFree Roam\tTimetabled\r\n");

  // The blanks around the name are trimmed before it is cut from 60 letters to 50. Counts are
  // right-aligned to four places, so 7 becomes three blanks and a 7, while 56789 is wider and is
  // written whole.
  const std::string line = TypesLine("  " + std::string(60, 'R') + "  ", {7, 0, 12, 1234, 56789});
  EXPECT_EQ(line, std::string(50, 'R') + "   7\t\t   0\t\t  12\t\t1234\t\t56789");
  // Two tabs between neighbouring counts, with four gaps among five counts, make eight.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 8);
  // An empty list of counts is filled with zeros, and the short name gets 45 blanks to reach 50.
  EXPECT_EQ(TypesLine("Short", {}), "Short" + std::string(45, ' ') + "   0\t\t   0\t\t   0\t\t   0\t\t   0");
}

// A name with letters 1252 lacks (each held as an eight-byte escape) lines its next
// column up where a plain name of as many letters does, and a cut keeps whole letters.
TEST(RouteListing, ColumnsCountLettersNotBytes) {
  // The cast is needed because a u8 literal has its own character type, which does not convert to
  // a plain char pointer.
  const std::string odd = cp1252::FromUtf8(reinterpret_cast<const char*>(u8"Łódź & <O'Neil> 貨車"));
  const std::string plain = "Lodz & <O'Neil> AB";  // as many letters, all in 1252
  // Four of the 18 letters are not in 1252, the first, the fourth and the last two. Each takes
  // eight bytes instead of one, so the text is 4 times 7, or 28, bytes longer.
  ASSERT_EQ(odd.size(), plain.size() + 28);
  // The position is taken in the decoded text, where an escape is one letter again. In the stored
  // bytes the two positions would differ even when the columns line up.
  const auto column = [](const std::string& shown, const std::string& name) {
    return cp1252::ToQString(shown).indexOf(cp1252::ToQString(name));
  };
  // The folder after the row's name, the type after the entry's name.
  EXPECT_EQ(column(ShownRow(RouteRow(odd, "GUID"), 40), "GUID"), column(ShownRow(RouteRow(plain, "GUID"), 40), "GUID"));
  EXPECT_EQ(column(PrintEntry("id", odd, "Career"), "Career"), column(PrintEntry("id", plain, "Career"), "Career"));
  const std::array<long, kTypeColumns> counts{1, 2, 3, 4, 5};
  // The first tab follows the 50 letters of the name and the four places of the first count, so it
  // stands at index 54 for both names.
  EXPECT_EQ(cp1252::ToQString(TypesLine(odd, counts)).indexOf('\t'), cp1252::ToQString(TypesLine(plain, counts)).indexOf('\t'));
  // A cut at 50 letters falls between letters, never inside an escape.
  std::string longName;
  // Ten copies make 180 letters. One copy takes 46 bytes, so a cut at 50 bytes would fall four
  // bytes into the escape that starts the second copy.
  for (int i = 0; i < 10; ++i) longName += odd;
  const QString shown = cp1252::ToQString(TypesLine(longName, counts));
  EXPECT_EQ(shown.indexOf('\t'), cp1252::ToQString(TypesLine(plain, counts)).indexOf('\t'));
  // Two copies are 36 letters and fit into the 50 whole; the cut comes in the third copy, after
  // its 14th letter.
  EXPECT_TRUE(shown.startsWith(cp1252::ToQString(odd + odd)));
  EXPECT_EQ(shown.left(50), cp1252::ToQString(longName).left(50));
  EXPECT_EQ(shown.indexOf(QChar(0x81)), -1) << "no escape cut to its lead and digits";
}

TEST(RouteListing, RowsAndListBoxOrder) {
  std::string name, folder;
  // The row is split at its first tab only, so a further tab stays in the folder part.
  SplitRouteRow("Twin\tValley\tabc", name, folder);
  EXPECT_EQ(name, "Twin");
  EXPECT_EQ(folder, "Valley\tabc");
  // The name is filled up to the width given: "Line" gets four blanks to reach 8. The 11 letters
  // of the next name exceed the width, so it is kept whole and one blank parts it from the folder.
  EXPECT_EQ(ShownRow(RouteRow("Line", "f"), 8), "Line    f");
  EXPECT_EQ(ShownRow(RouteRow("A long name", "f"), 8), "A long name f");
  // By character codes "Beta" would come first, as capitals precede small letters; the list order
  // ignores letter case.
  EXPECT_LT(ListBoxCompare("alpha", "Beta"), 0);
  EXPECT_EQ(ListBoxCompare("ALPHA", "alpha"), 0);
}

TEST(RouteListing, FolderAndFileListings) {
  TempFolders t;
  const fs::path root = t.SimulatorNative() / "walk";
  for (const char* folder : {"beta", "Alpha", "gamma"}) fs::create_directories(root / folder);
  for (const char* file : {"b.BIN", "a.bin", "c.xml"}) TempFolders::WriteFile(root / file, "x");
  const std::string base = paths::ToInternal(root);
  // Only the folders are returned, with their full paths and ordered without regard to letter
  // case. The files beside them do not appear.
  EXPECT_EQ(FolderListing(base), (std::vector<std::string>{base + "\\Alpha", base + "\\beta", base + "\\gamma"}));
  // This listing takes the folder with its closing backslash, and the pattern matches "b.BIN"
  // although its letters are capitals.
  EXPECT_EQ(FileListing(base + "\\", "*.bin"), (std::vector<std::string>{base + "\\a.bin", base + "\\b.BIN"}));
  // A folder that does not exist gives an empty list, so a caller cannot tell it from an empty
  // folder.
  EXPECT_TRUE(FolderListing(base + "\\missing").empty());
}

}  // namespace

// A route's name in any script (UTF-8, a character reference, an entity) reads as a
// person reads it; asked not to decode, it stays as the file holds it.
TEST(RouteListing, NamesInAnyScriptAreDecodedOnce) {
  for (const scriptnames::Name& c : scriptnames::Names()) {
    SCOPED_TRACE(c.utf8);
    // Each sample pairs the value as a file holds it with the UTF-8 text a person should read; the
    // value goes into the properties text unchanged.
    const std::string text = Properties({{"English", c.value.c_str()}});
    EXPECT_EQ(FindLocalisedName(text, "English", NameAnchor::DevStringEnd).name, cp1252::FromUtf8(c.utf8));
    // With Decode::No the value comes back exactly as it was put in, including references and
    // entities.
    EXPECT_EQ(FindLocalisedName(text, "English", NameAnchor::DevStringEnd, Case::Sensitive, Decode::No).name, c.value);
  }
}
