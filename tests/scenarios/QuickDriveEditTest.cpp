// The Quick Drive consist editor's text work on consist blueprint texts: loading, the
// fields written back, and the route entries removed and added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "scenarios/QuickDriveCheckDemo.h"
#include "scenarios/QuickDriveEdit.h"
#include "scenarios/QuickDriveText.h"

namespace {

using demo::QdBlueprint;

// Checks the editor's text functions on blueprint texts held in memory.
// demo::QuickDriveBlueprintXml builds a text from a QdBlueprint, qdedit::WriteFields, RemoveRoutes
// or AddRoutes changes it in place, and qdedit::Load reads it again so the outcome can be compared
// as fields and lists. Because Load is the measure for the edits, its own test comes first and
// compares with literal values. The edit tests also ask converter::IsCompleteXml whether the
// result is still well formed, and refused edits are checked for leaving the text alone.
const std::string kSim = "Z:\\sim";
// A route entry as the template gives it, in the converter's layout.
const std::string kEntry =
    "\t\t\t\t<cConsistRoute d:id=\"nnnnnn\">\r\n"
    "\t\t\t\t\t<RouteGUID d:type=\"cDeltaString\">dddddd</RouteGUID>\r\n"
    "\t\t\t\t</cConsistRoute>\r\n";

// The vehicles differ in how their blueprint path ends (.xml, .XML, .bin) and one product holds a
// bare ampersand, so one blueprint covers the path cases of Load. Six routes leave room to remove
// some from the middle and still have neighbours on both sides.
QdBlueprint SixRoutes() {
  QdBlueprint b;
  b.vehicles = {{"P", "Q", "Loco\\loco.xml"}, {"P", "Q", "Caps\\wagon.XML"}, {"P", "Coal & Ore", "w.bin"}};
  b.germanDisplayName = "Kohlezug";
  b.routes = {"r1", "r2", "r3", "r4", "r5", "r6"};
  return b;
}

TEST(QuickDriveEditText, LoadingReadsVehiclesRoutesAndFieldsAsStored) {
  const qdedit::Loaded english = qdedit::Load(demo::QuickDriveBlueprintXml(SixRoutes()), "English", kSim);
  EXPECT_TRUE(english.consist);
  // Only the lower-case .xml becomes .bin: loco.xml turns into loco.bin, while wagon.XML and w.bin
  // keep their endings. The ampersand comes back as the entity, since Load hands over the stored
  // text without decoding it.
  EXPECT_EQ(english.vehicles, (std::vector<std::string>{kSim + "\\Assets\\P\\Q\\Loco\\loco.bin",
                                                         kSim + "\\Assets\\P\\Q\\Caps\\wagon.XML",
                                                         kSim + "\\Assets\\P\\Coal &amp; Ore\\w.bin"}));
  EXPECT_EQ(english.routes, (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6"}));
  EXPECT_EQ(english.locoName, "Class 37");
  EXPECT_EQ(english.displayName, "Coal run");
  EXPECT_EQ(english.eraStart, "1960");
  EXPECT_EQ(english.eraEnd, "2050");
  EXPECT_EQ(english.drivable, "eTrue");
  EXPECT_EQ(english.consistType, "eConsistTypeFreightCoal");
  // The user's language only: an empty German loco name stays empty.
  const qdedit::Loaded german = qdedit::Load(demo::QuickDriveBlueprintXml(SixRoutes()), "German", kSim);
  EXPECT_EQ(german.locoName, "");
  EXPECT_EQ(german.displayName, "Kohlezug");
  EXPECT_EQ(german.consistType, "eConsistTypeFreightCoal");
  EXPECT_TRUE(qdedit::Load(demo::QuickDriveBlueprintXml(QdBlueprint{}), "English", kSim).routes.empty());
  // The same three vehicles and six routes, now as a fragment: Load must report that it is no
  // consist and list no vehicles, although the blueprint was given some.
  QdBlueprint fragment = SixRoutes();
  fragment.fragment = true;
  const qdedit::Loaded none = qdedit::Load(demo::QuickDriveBlueprintXml(fragment), "English", kSim);
  EXPECT_FALSE(none.consist);
  EXPECT_TRUE(none.vehicles.empty());
  EXPECT_FALSE(qdedit::Load("", "English", kSim).consist);
}

TEST(QuickDriveEditText, WrittenFieldsReadBackAndLeaveTheRestAsItWas) {
  const std::string before = demo::QuickDriveBlueprintXml(SixRoutes());
  std::string xml = before;
  // The values go in the order loco name, display name, era start, era end, drivable, consist
  // type. They are longer than, shorter than and as long as the old ones, and one is empty, so a
  // position found before an earlier replacement would no longer fit and the fields read back
  // below would show it.
  qdedit::WriteFields(xml, {"A much longer loco name than before", "X", "", "2100", "eFalse", "eConsistTypeCustom1"},
                      "English");
  const qdedit::Loaded loaded = qdedit::Load(xml, "English", kSim);
  EXPECT_EQ(loaded.locoName, "A much longer loco name than before");
  EXPECT_EQ(loaded.displayName, "X");
  EXPECT_EQ(loaded.eraStart, "");
  EXPECT_EQ(loaded.eraEnd, "2100");
  EXPECT_EQ(loaded.drivable, "eFalse");
  EXPECT_EQ(loaded.consistType, "eConsistTypeCustom1");
  EXPECT_EQ(loaded.routes, qdedit::Load(before, "English", kSim).routes);
  EXPECT_TRUE(converter::IsCompleteXml(xml));
  // Written back unchanged, the text is the same.
  std::string same = before;
  qdedit::WriteFields(same, {"Class 37", "Coal run", "1960", "2050", "eTrue", "eConsistTypeFreightCoal"}, "English");
  EXPECT_EQ(same, before);
  // The German display name is written into the German element.
  qdedit::WriteFields(same, {"", "Gueterzug", "1960", "2050", "eTrue", "eConsistTypeFreightCoal"}, "German");
  EXPECT_EQ(qdedit::Load(same, "German", kSim).displayName, "Gueterzug");
  EXPECT_EQ(qdedit::Load(same, "English", kSim).displayName, "Coal run");
}

TEST(QuickDriveEditText, DrivableAndConsistTypeAreMadeWhatTheBlueprintStores) {
  // The match is exact: case counts and blanks are not trimmed, so "true" and " eTrue" give no
  // value instead of a guess.
  const std::pair<const char*, std::optional<std::string>> drivable[] = {
      {"True", "eTrue"}, {"False", "eFalse"}, {"eTrue", "eTrue"}, {"eFalse", "eFalse"},
      {"true", std::nullopt}, {"", std::nullopt}, {" eTrue", std::nullopt}};
  for (const auto& [typed, stored] : drivable) EXPECT_EQ(qdedit::DrivableValue(typed), stored) << typed;
  // Unlike the drivable value, any text gives a result here: blanks inside and around it go, and
  // an "e" is put in front unless the stored form was typed already. Empty input therefore gives a
  // lone "e", not an error.
  const std::pair<const char*, const char*> types[] = {
      {"Consist Type Freight Coal", "eConsistTypeFreightCoal"},
      {"eConsistTypePreserved", "eConsistTypePreserved"},
      {" Consist Type Custom 8 ", "eConsistTypeCustom8"},
      {"", "e"}};
  for (const auto& [typed, stored] : types) EXPECT_EQ(qdedit::ConsistTypeValue(typed), stored) << typed;
}

TEST(QuickDriveEditText, RemovedRoutesLeaveTheOthersAndTheLayoutWhole) {
  const std::string before = demo::QuickDriveBlueprintXml(SixRoutes());
  std::string xml = before;
  EXPECT_TRUE(qdedit::RemoveRoutes(xml, {"r2", "r5"}));
  EXPECT_EQ(qdedit::Load(xml, "English", kSim).routes, (std::vector<std::string>{"r1", "r3", "r4", "r6"}));
  EXPECT_TRUE(converter::IsCompleteXml(xml));
  EXPECT_EQ(xml.find("\r\n\r\n"), std::string::npos);
  // The second search finds the first RouteGUID with at least five TABs before it, the first one
  // with exactly five after a line break. Lying one character apart means the first remaining
  // entry kept its indentation.
  EXPECT_EQ(xml.find("\n\t\t\t\t\t<RouteGUID"), xml.find("\t\t\t\t\t<RouteGUID") - 1);
  // All of them: the list element stays, empty.
  EXPECT_TRUE(qdedit::RemoveRoutes(xml, {"r1", "r3", "r4", "r6"}));
  EXPECT_TRUE(qdedit::Load(xml, "English", kSim).routes.empty());
  EXPECT_TRUE(converter::IsCompleteXml(xml));
  // A route the text no longer holds changes nothing, not even the routes before it.
  xml = before;
  // "r1" is in the list and comes before the missing route, so an edit that removed routes one by
  // one without checking them all first would fail the comparison with the text before.
  const qdedit::Edit edit = qdedit::RemoveRoutes(xml, {"r1", "gone"});
  EXPECT_FALSE(edit);
  EXPECT_NE(edit.problem.find("gone"), std::string::npos);
  EXPECT_EQ(xml, before);
  std::string noList = "<Blueprint><cConsistBlueprint></cConsistBlueprint></Blueprint>";
  EXPECT_FALSE(qdedit::RemoveRoutes(noList, {"r1"}));
}

TEST(QuickDriveEditText, AddedRoutesGoAtTheEndOfTheListOrOpenAnEmptyOne) {
  quickdrive::Templates templates;
  templates.qd6 = kEntry;
  // Fixed identifiers replace the random ones, so the second entry can be looked up by 99999999
  // below. The block holds two entries in one string, as AddRoutes takes finished text and not
  // route names.
  const std::string block = quickdrive::AddedRouteText(templates, "new", [] { return std::string("10000001"); }) +
                            quickdrive::AddedRouteText(templates, "r1", [] { return std::string("99999999"); });
  struct Case {
    const char* name;
    std::vector<std::string> routes;
  };
  for (const Case& c : {Case{"empty element", {}}, Case{"two routes", {"r1", "r2"}}}) {
    SCOPED_TRACE(c.name);
    QdBlueprint b;
    b.routes = c.routes;
    std::string xml = demo::QuickDriveBlueprintXml(b);
    EXPECT_TRUE(qdedit::AddRoutes(xml, block));
    std::vector<std::string> expected = c.routes;
    // "r1" is added even where the list has it already: the second case ends as r1, r2, new, r1.
    // AddRoutes does not filter duplicates.
    expected.insert(expected.end(), {"new", "r1"});
    EXPECT_EQ(qdedit::Load(xml, "English", kSim).routes, expected);
    EXPECT_TRUE(converter::IsCompleteXml(xml)) << xml;
    // The closing tag must stand on its own line with three TABs and the next element must follow
    // directly, whether the list was empty or filled before.
    EXPECT_NE(xml.find("\t\t\t</ValidBuildAndDriveRoutes>\r\n\t\t\t<DrivableConsist"), std::string::npos);
    EXPECT_NE(xml.find("<cConsistRoute d:id=\"99999999\">"), std::string::npos);
  }
  std::string noList = "<Blueprint><cConsistBlueprint></cConsistBlueprint></Blueprint>";
  const std::string before = noList;
  EXPECT_FALSE(qdedit::AddRoutes(noList, block));
  EXPECT_EQ(noList, before);
}

}  // namespace
