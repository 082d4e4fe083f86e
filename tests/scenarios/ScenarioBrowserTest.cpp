/*
 * Checks the browser functions that list routes and scenarios, measure folders, name and copy
 * saves, and revert scenarios. The fixture lays out a simulator tree in temporary folders. Tests
 * write files there by native path, then call the functions with the internal spelling of the same
 * place and compare both the returned values and what is left on disk. The size text, saved-copy
 * name and deletable-folder checks work on plain values and need no fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "routetools/RouteListing.h"
#include "scenarios/ScenarioBrowser.h"
#include "scenarios/ScenariosDemo.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

using routelisting::Rgb;

// The colours the listing is expected to give: black for the standard class, red for career, blue
// for free roam, green for quick drive, magenta for timetable, and cyan for a standard scenario
// that carries a workshop id other than zero.
constexpr uint32_t kBlack = Rgb(0, 0, 0), kRed = Rgb(255, 0, 0), kCyan = Rgb(0, 255, 255),
                   kBlue = Rgb(0, 0, 255), kGreen = Rgb(0, 255, 0), kMagenta = Rgb(255, 0, 255);

// A ScenarioProperties.xml text: names per language (English, French, Italian, German,
// Spanish), its class (none when empty) and a workshop element spelt `workshopTag`.
std::string Properties(std::vector<std::string> names, const std::string& scenarioClass,
                       const std::string& workshopTag = "", const std::string& workshopId = "",
                       bool identifier = true) {
  demo::EditorProperties p;
  p.displayName = std::move(names);
  p.scenarioClass = scenarioClass;
  // A blank identifier is a case of its own. Such a scenario has a properties file, yet the
  // listing test expects it neither as a row nor as an invalid folder.
  p.devString = identifier ? "0b5a7e61-0c4e-4a8e-9d0a-5f0c2d1e3a4b" : "";
  p.workshopTag = workshopTag;
  p.workshopId = workshopId;
  return demo::EditorScenarioProperties(p);
}

// Route and RouteInternal must keep naming the same folder, since files are written through the
// first and read by the tested functions through the second.
class ScenarioBrowserFiles : public ::testing::Test {
 protected:
  TempFolders folders_;
  fs::path Route() const { return folders_.SimulatorNative() / "Content/Routes/R1"; }
  std::string RouteInternal() const { return folders_.Internal("RailWorks/Content/Routes/R1"); }
  void Scenario(const std::string& folder, const std::string& properties) const {
    // No test creates the scenario folder beforehand, so this relies on WriteFile making the
    // missing parent folders.
    TempFolders::WriteFile(Route() / "Scenarios" / folder / "ScenarioProperties.xml", properties);
  }
};

}  // namespace

// The scenarios are written as one sequence because colours carry over from row to row. Inserting
// or moving a folder can change the expected colour of the rows after it, not just its own.
TEST_F(ScenarioBrowserFiles, TheListingNamesColoursAndMeasuresEachScenarioInFolderOrder) {
  // Folders are listed by name, letter case aside; each row's colour is its class's, an
  // unknown or missing class keeping the colour of the row before.
  Scenario("a01", Properties({"Standard"}, "eStandardScenarioClass"));
  Scenario("A02", Properties({"Career"}, "ecareerscenarioclass"));  // any letter case
  // Red here comes from A02 before it, and a04 takes it on in turn. Placed after a05 instead, both
  // would be blue.
  Scenario("a03", Properties({"Unknown after career"}, "eSomethingElse"));
  Scenario("a04", Properties({"No class after that"}, ""));
  Scenario("a05", Properties({"Free roam"}, "eFreeRoamScenarioClass"));
  Scenario("a06", Properties({"Quick drive"}, "eTemplateScenarioClass"));
  Scenario("a07", Properties({"Timetable"}, "eTimetableScenarioClass"));
  // Both spellings of the workshop element count, so a08 and a09 turn cyan although their class is
  // the standard one. An id of "0" or an empty one counts as none, and a10 and a11 go back to
  // black.
  Scenario("a08", Properties({"Workshop ID"}, "eStandardScenarioClass", "WorkshopID", "4711"));
  Scenario("a09", Properties({"Workshop Id"}, "eStandardScenarioClass", "WorkshopId", "4712"));
  Scenario("a10", Properties({"Workshop zero"}, "eStandardScenarioClass", "WorkshopId", "0"));
  Scenario("a11", Properties({"Workshop empty"}, "eStandardScenarioClass", "WorkshopID", ""));
  Scenario("a12", Properties({"", "Le train du matin"}, "eStandardScenarioClass"));  // French only
  // A scenario without a name in any language still gets its row, with an empty name, because it
  // has an identifier.
  Scenario("a13", Properties({"", "", "", "", ""}, "eStandardScenarioClass"));          // no name at all
  // One leading line break is dropped, whether CR LF or a single LF. The two line feeds of a15
  // therefore leave one in the expected name.
  Scenario("a14", Properties({"\r\nLeading CR LF"}, "eStandardScenarioClass"));
  Scenario("a15", Properties({"\n\nTwo line feeds"}, "eStandardScenarioClass"));
  // This folder accounts for the difference between the sixteen properties files and the fifteen
  // expected rows.
  Scenario("a16", Properties({"No identifier"}, "eStandardScenarioClass", "", "", false));
  fs::create_directories(Route() / "Scenarios/a17 without properties");
  // The two files add up to 1572864 bytes, which is 1.5 MB. The last 1000 lie in a subfolder, so a
  // size that stopped at the top level would come out short.
  TempFolders::WriteFile(Route() / "Scenarios/a01/Scenario.bin", std::string(1572864 - 1000, 'x'));
  TempFolders::WriteFile(Route() / "Scenarios/a01/Sub/more.bin", std::string(1000, 'x'));

  const browser::ScenarioListing listing = browser::ListScenarios(RouteInternal(), "English");
  ASSERT_TRUE(listing.scenariosFolderFound);
  struct Row {
    std::string name, folder;
    uint32_t colour;
  };
  const std::vector<Row> expected{
      {"Standard", "a01", kBlack},          {"Career", "A02", kRed},
      {"Unknown after career", "a03", kRed}, {"No class after that", "a04", kRed},
      {"Free roam", "a05", kBlue},          {"Quick drive", "a06", kGreen},
      {"Timetable", "a07", kMagenta},       {"Workshop ID", "a08", kCyan},
      {"Workshop Id", "a09", kCyan},        {"Workshop zero", "a10", kBlack},
      {"Workshop empty", "a11", kBlack},    {"Le train du matin", "a12", kBlack},
      {"", "a13", kBlack},                  {"Leading CR LF", "a14", kBlack},
      {"\nTwo line feeds", "a15", kBlack},
  };
  // This has to be an ASSERT: the loop below indexes the rows by the expected count and would read
  // past the end of a shorter listing.
  ASSERT_EQ(listing.rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].folder);
    EXPECT_EQ(listing.rows[i].name, expected[i].name);
    EXPECT_EQ(listing.rows[i].folder, expected[i].folder);
    EXPECT_EQ(listing.rows[i].colour, expected[i].colour);
    EXPECT_FALSE(listing.rows[i].sizeFailed);
  }
  // The properties file lies in the measured folder too. Its real length is added here, so the
  // expectation survives changes to the demo text.
  const std::string propertiesSize = browser::SizeText(fs::file_size(Route() / "Scenarios/a01/ScenarioProperties.xml") +
                                                       1572864);
  EXPECT_EQ(listing.rows[0].size, propertiesSize);
  ASSERT_EQ(listing.invalidFolders.size(), 1u);
  // Unlike a row, which holds just the folder name, an invalid folder is reported by its whole
  // internal path.
  EXPECT_EQ(listing.invalidFolders[0], RouteInternal() + "\\Scenarios\\a17 without properties");
}

TEST_F(ScenarioBrowserFiles, NamesFallBackFromTheUsersLanguageAndRoutesWithoutScenariosSaySo) {
  // German is the fourth name. It is empty for s1, which falls back to English, and filled for s2,
  // which shows it.
  Scenario("s1", Properties({"English name", "", "", ""}, "eStandardScenarioClass"));
  Scenario("s2", Properties({"English name", "", "", "Deutscher Name"}, "eStandardScenarioClass"));
  const browser::ScenarioListing german = browser::ListScenarios(RouteInternal(), "German");
  ASSERT_EQ(german.rows.size(), 2u);
  EXPECT_EQ(german.rows[0].name, "English name");
  EXPECT_EQ(german.rows[1].name, "Deutscher Name");

  const browser::ScenarioListing none =
      browser::ListScenarios(folders_.Internal("RailWorks/Content/Routes/NoSuchRoute"), "English");
  // A route without a Scenarios folder is an ordinary result with its flag cleared, not an
  // exception, and it has no rows.
  EXPECT_FALSE(none.scenariosFolderFound);
  EXPECT_TRUE(none.rows.empty());
}

TEST_F(ScenarioBrowserFiles, RoutesNeedPropertiesWithAnIdentifierAndKeepItsLetterCase) {
  const fs::path routes = folders_.SimulatorNative() / "Content/Routes";
  // Writes the least a route needs to be listed: the identifier and the display names. The texts
  // go in as raw XML, so a caller must escape special characters itself, as "Alpha &amp; Co" does.
  auto route = [&](const std::string& folder, const std::string& devString, const std::string& english,
                   const std::string& french = "") {
    TempFolders::WriteFile(routes / folder / "RouteProperties.xml",
                           "<cRouteProperties><ID><cGUID><DevString>" + devString +
                               "</DevString></cGUID></ID><DisplayName><Localisation-cUserLocalisedString><English>" +
                               english + "</English><French>" + french +
                               "</French></Localisation-cUserLocalisedString></DisplayName></cRouteProperties>");
  };
  route("beta-route", "BETA-ROUTE", "Beta");
  // The empty English name makes the listing use the French one, and its entity must come back as
  // a plain ampersand.
  route("alpha-route", "something-else", "", "Alpha &amp; Co");
  // Neither of the next two folders may give a row: the first has no properties file, the second
  // has one without an identifier. That leaves two rows out of four folders.
  fs::create_directories(routes / "no-properties");
  TempFolders::WriteFile(routes / "no-identifier/RouteProperties.xml", "<cRouteProperties><DisplayName/></cRouteProperties>");
  const std::vector<browser::RouteRow> rows =
      browser::ListRoutes(folders_.Internal("RailWorks/Content/Routes"), "English");
  ASSERT_EQ(rows.size(), 2u);
  // Alpha is expected first although it was written second, so the rows are not in the order of
  // creation.
  EXPECT_EQ(rows[0].name, "Alpha & Co");
  EXPECT_EQ(rows[0].folder, "alpha-route") << "an identifier that differs is replaced by the folder name";
  EXPECT_EQ(rows[1].name, "Beta");
  EXPECT_EQ(rows[1].folder, "BETA-ROUTE") << "the identifier's letter case when the two agree";
}

TEST(ScenarioBrowser, SizesShowMegabytesWithTwoDecimals) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  // A megabyte is 1048576 bytes here: 1572864 / 1048576 = 1.50. The small cases pin the rounding,
  // as 10485 bytes are 0.00999 MB and show 0.01, while 1023 bytes show 0.00. The last case pins
  // the thousands separator.
  for (const Case& c : {Case{1572864, "1.50 MB"}, Case{0, "0.00 MB"}, Case{1023, "0.00 MB"},
                        Case{10485, "0.01 MB"}, Case{2147483648ULL, "2,048.00 MB"}})
    EXPECT_EQ(browser::SizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(ScenarioBrowserFiles, FolderSizesCountEveryFileBelowAndFollowNoLink) {
  const fs::path folder = folders_.Root() / "measure";
  TempFolders::WriteFile(folder / "a.bin", std::string(100, 'a'));
  TempFolders::WriteFile(folder / "deep/er/b.bin", std::string(50, 'b'));
  TempFolders::WriteFile(folders_.Root() / "elsewhere/big.bin", std::string(5000, 'c'));
  // Following this link would add the 5000 bytes of big.bin and give 5150 instead of 100 + 50 =
  // 150.
  fs::create_directory_symlink(folders_.Root() / "elsewhere", folder / "linked");
  EXPECT_EQ(browser::FolderBytes(paths::ToInternal(folder)), std::optional<uint64_t>(150));
  // A folder that does not exist gives no value, which keeps it apart from an empty folder of size
  // 0.
  EXPECT_EQ(browser::FolderBytes(paths::ToInternal(folders_.Root() / "missing")), std::nullopt);
}

// An empty result means the typed name is refused. Refused are path parts, drive prefixes,
// characters not allowed in file names, and the names CurrentSave, Scenario and
// ScenarioNetworkProperties, with or without the extension and in any letter case. An ending of
// .bin in any capitals is kept, while another ending such as "a.b" gets .bin added.
TEST(ScenarioBrowser, SavedCopyNamesArePlainNamesEndingInBin) {
  struct Case {
    const char* typed;
    const char* name;
  };
  for (const Case& c : {Case{"Before the junction", "Before the junction.bin"}, Case{"Kept.BIN", "Kept.BIN"},
                        Case{"a.b", "a.b.bin"}, Case{"", ""}, Case{"..\\..\\Scenario", ""}, Case{"sub/copy", ""},
                        Case{"C:copy", ""}, Case{"what?", ""}, Case{"a*b", ""}, Case{"<x>", ""}, Case{"a|b", ""},
                        Case{"quote\"d", ""}, Case{"..", ""}, Case{"CurrentSave", ""}, Case{"currentsave.bin", ""},
                        Case{"Scenario", ""}, Case{"ScenarioNetworkProperties.BIN", ""}})
    EXPECT_EQ(browser::SavedCopyName(c.typed), c.name) << c.typed;
}

TEST_F(ScenarioBrowserFiles, RevertPutsTheFirstBackupInPlaceAndDropsTheNumberedOnes) {
  const fs::path folder = Route() / "Scenarios/s1";
  TempFolders::WriteFile(folder / "Scenario.bin", "edited");
  TempFolders::WriteFile(folder / "Scenario.bak", "original");
  TempFolders::WriteFile(folder / "Scenario.bak1", "first edit");
  // The gap between 1 and 7 matters: a revert that counted upwards and stopped at the first
  // missing number would leave this file behind.
  TempFolders::WriteFile(folder / "Scenario.bak7", "later edit");
  TempFolders::WriteFile(folder / "ScenarioProperties.bak", "properties backup");
  std::vector<int> reported;
  // Collects the error numbers handed to the callback. It serves both reverts below, so the final
  // check that it is empty covers the two together.
  const auto report = [&](int number, const std::string&) { reported.push_back(number); };
  browser::RevertResult r = browser::RevertScenario(RouteInternal() + "\\Scenarios\\s1", report);
  EXPECT_TRUE(r.reverted);
  EXPECT_EQ(r.numberedDeleted, 2);
  EXPECT_EQ(TempFolders::ReadFile(folder / "Scenario.bin"), "original");
  EXPECT_FALSE(fs::exists(folder / "Scenario.bak"));
  EXPECT_FALSE(fs::exists(folder / "Scenario.bak1"));
  EXPECT_FALSE(fs::exists(folder / "Scenario.bak7"));
  EXPECT_TRUE(fs::exists(folder / "ScenarioProperties.bak")) << "the properties' backups are not touched";

  // Without Scenario.bak the numbered backups still go and Scenario.bin stays.
  TempFolders::WriteFile(folder / "Scenario.bak3", "numbered");
  r = browser::RevertScenario(RouteInternal() + "\\Scenarios\\s1", report);
  EXPECT_FALSE(r.reverted);
  // The count belongs to one call. It is 1 for Scenario.bak3 and does not include the two deleted
  // by the first revert.
  EXPECT_EQ(r.numberedDeleted, 1);
  EXPECT_EQ(TempFolders::ReadFile(folder / "Scenario.bin"), "original");
  EXPECT_TRUE(reported.empty());
}

TEST_F(ScenarioBrowserFiles, AFailedRevertLeavesScenarioBin) {
  const fs::path folder = Route() / "Scenarios/s1";
  TempFolders::WriteFile(folder / "Scenario.bin", "edited");
  fs::create_directories(folder / "Scenario.bak" / "not a file");  // a folder cannot replace the file
  std::vector<int> reported;
  const browser::RevertResult r = browser::RevertScenario(
      RouteInternal() + "\\Scenarios\\s1", [&](int number, const std::string&) { reported.push_back(number); });
  EXPECT_FALSE(r.reverted);
  // Scenario.bin must still hold the edited text, so a revert may not remove it before the backup
  // has taken its place.
  EXPECT_EQ(TempFolders::ReadFile(folder / "Scenario.bin"), "edited");
}

TEST(ScenarioBrowser, OnlyPlainFoldersDirectlyInsideTheScenariosFolderAreDeletable) {
  const std::string scenarios = "Z:\\RW\\Content\\Routes\\R\\Scenarios";
  EXPECT_TRUE(browser::DeletableScenarioFolder(scenarios, scenarios + "\\abc-123"));
  // The comparison ignores letter case, so a path spelt in small letters still lies inside the
  // scenarios folder.
  EXPECT_TRUE(browser::DeletableScenarioFolder(scenarios, "z:\\rw\\content\\routes\\r\\scenarios\\abc"));
  EXPECT_FALSE(browser::DeletableScenarioFolder(scenarios, scenarios + "\\.."));
  EXPECT_FALSE(browser::DeletableScenarioFolder(scenarios, scenarios + "\\a\\b"));
  EXPECT_FALSE(browser::DeletableScenarioFolder(scenarios, "Z:\\RW\\Content\\Routes\\R"));
  // With an empty scenarios folder the path "\abc" would match as a folder directly inside it, so
  // the empty case has to be refused on its own.
  EXPECT_FALSE(browser::DeletableScenarioFolder("", "\\abc"));
}

TEST_F(ScenarioBrowserFiles, AReplacementByCopyLeavesTheTargetWhenTheSourceIsMissing) {
  const fs::path folder = folders_.Root() / "saves";
  TempFolders::WriteFile(folder / "CurrentSave.bin", "the save");
  try {
    browser::ReplaceWithCopy(paths::ToInternal(folder / "gone.bin"), paths::ToInternal(folder / "CurrentSave.bin"));
    // Reached only when no exception was thrown. Without it, a call that quietly did nothing would
    // pass.
    ADD_FAILURE() << "a missing source is a failure";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), errnum::kFileNotFound);
  }
  EXPECT_EQ(TempFolders::ReadFile(folder / "CurrentSave.bin"), "the save");
  TempFolders::WriteFile(folder / "kept.bin", "a kept copy");
  browser::ReplaceWithCopy(paths::ToInternal(folder / "kept.bin"), paths::ToInternal(folder / "CurrentSave.bin"));
  EXPECT_EQ(TempFolders::ReadFile(folder / "CurrentSave.bin"), "a kept copy");
  // The kept file must still be there with its text, which shows that the source is copied and not
  // moved.
  EXPECT_EQ(TempFolders::ReadFile(folder / "kept.bin"), "a kept copy");
}
