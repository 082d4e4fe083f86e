// The physics window's rows and write-backs, on the demo stock's texts and on small
// texts that show one rule each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ElementText.h"
#include "physics/PhysicsDemo.h"
#include "physics/PhysicsText.h"

using physics::Row;

namespace {

// The position is the zero-based offset of the tag's "<". It is tested for being negative first,
// because the cast would turn -1 into a huge offset and compare would throw. Only the start of the
// tag is compared, so item "Mass" also accepts "<MassX".
bool StartsAt(const std::string& xml, long position, const std::string& item) {
  return position >= 0 && xml.compare(static_cast<size_t>(position), item.size() + 1, "<" + item) == 0;
}

// Gives the rows of one item in fill order, so an index into the result is the occurrence in the
// fill. The pointers lead into fill.rows and go stale once that fill is assigned again. Letter
// case counts.
std::vector<const Row*> Named(const physics::Fill& fill, const std::string& item) {
  std::vector<const Row*> found;
  for (const Row& r : fill.rows)
    if (r.item == item) found.push_back(&r);
  return found;
}

// Changes the first occurrence only, so an element renamed at both ends takes two calls. When the
// text is not found, the test is marked failed but goes on with the text unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

const std::string kSim = "C:\\Sim";

}  // namespace

TEST(PhysicsText, TheBlueprintFillListsTheDieselsValuesInOrder) {
  const std::string xml = demo::PhysicsDieselXml();
  std::string sim;
  // The fill returns the rows and also writes the engine simulation's identifier to sim, the same
  // text that the EngineSimulationContainer row shows below.
  const physics::Fill fill = physics::BlueprintFill(xml, sim);
  EXPECT_TRUE(fill.lostAt.empty());
  EXPECT_TRUE(fill.missingReferences.empty());
  EXPECT_EQ(sim, "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Simulation\\PD66Sim.xml");

  // Every row that found its element points at it; every key stands on its group's first row.
  for (const Row& r : fill.rows) {
    // Value rows point at their own element, Reference rows at the Provider element inside the
    // reference; both offsets are checked against the same text that was filled from.
    if (r.kind == Row::Value) { EXPECT_TRUE(StartsAt(xml, r.position, r.item)) << r.item; }
    if (r.kind == Row::Reference) { EXPECT_TRUE(StartsAt(xml, r.position, "Provider")) << r.item; }
  }
  // One expected row, found by item and zero-based occurrence. An empty key means that the row is
  // not the first of its group: the second BogeyPivotX has none because both pivots lie in one
  // Bogey group.
  struct Case {
    const char* item;
    size_t index;  // which occurrence
    const char* data;
    const char* key;
  };
  const Case cases[] = {
      {"Name", 0, "PD66", "cEngineBlueprint"},
      {"English", 0, "PD66", ""},
      {"CsvFile", 0, "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Numbers", "NumberingList"},
      {"FrontCouplingBlueprintID", 0, "Veldane\\PhysicsDemo\\RailVehicles\\Couplings\\Buckeye.xml", ""},
      {"Mass", 0, "126", ""},
      {"BogeyPivotX", 0, "6.5", "Bogey"},
      {"BogeyPivotX", 1, "-6.5", ""},
      {"BogeyBlueprint", 1, "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Bogie\\Rear.xml", ""},
      {"TextureID", 0, "Veldane\\PhysicsDemo\\Lights\\Headlight", "ProjectedLightElement"},
      {"FOV", 1, "30", ""},
      {"Instancable", 0, "1", ""},
      {"AnimationID", 1, "Doors", ""},
      {"EngineSimulationContainer", 0, "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Simulation\\PD66Sim.xml", ""},
      {"InteriorGeometryID", 1, "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Cab\\cab", "CarriageInteriorInterface"},
      {"ControlName", 2, "Reverser", ""},
      {"ChildName", 1, "Exhaust1", ""},
      {"Name", 1, "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Scripts\\Engine", "ScriptComponent"},
      {"CargoBlueprintID", 0, "Veldane\\PhysicsDemo\\Cargo\\Diesel.xml", ""},
  };
  for (const Case& c : cases) {
    const auto rows = Named(fill, c.item);
    // This has to be the fatal form: index 1 needs at least two rows, and going on without them
    // would read past the end of the vector.
    ASSERT_GT(rows.size(), c.index) << c.item;
    EXPECT_EQ(rows[c.index]->data, c.data) << c.item << " " << c.index;
    EXPECT_EQ(rows[c.index]->key, c.key) << c.item << " " << c.index;
  }
  // The table proves only that a row exists at an index; these counts also catch surplus rows.
  EXPECT_EQ(Named(fill, "BogeyPivotX").size(), 2u);
  EXPECT_EQ(Named(fill, "AnimationID").size(), 3u);  // two animations, then the cargo's
  EXPECT_EQ(Named(fill, "ControlName").size(), 3u);
  // A child's reference row has no item: the read before it emptied the key.
  const auto child = std::find_if(fill.rows.begin(), fill.rows.end(), [](const Row& r) { return r.item == "ChildName"; });
  ASSERT_NE(child + 1, fill.rows.end());
  // child[1] is the row right after the first ChildName.
  EXPECT_EQ(child[1].kind, Row::Reference);
  EXPECT_EQ(child[1].item, "");
}

TEST(PhysicsText, TheFillReadsEmptyAndOtherCaseElementsAndEndsWhereItLosesItsPlace) {
  // <Mass/>, tags in other letter case, and an empty engine-simulation identifier.
  const std::string odd = demo::PhysicsOddXml();
  // Starts filled so that the empty result shows the fill clearing sim, not merely leaving it
  // alone.
  std::string sim = "stale";
  physics::Fill fill = physics::BlueprintFill(odd, sim);
  EXPECT_EQ(sim, "");
  // The vector from Named is gone after this statement, but the pointer stays good because the row
  // belongs to fill. It must not be used after fill is assigned again further down.
  const Row* mass = Named(fill, "Mass").at(0);
  EXPECT_EQ(mass->kind, Row::Empty);
  EXPECT_EQ(mass->data, "");
  // Even without a value the row keeps its place: the offset leads to the whole seven characters
  // of the empty element.
  EXPECT_EQ(odd.compare(static_cast<size_t>(mass->position), 7, "<Mass/>"), 0);
  EXPECT_EQ(Named(fill, "EaseOfDerailment").at(0)->data, "1");
  EXPECT_EQ(Named(fill, "DragCoefficient").at(0)->data, "16");
  EXPECT_EQ(Named(fill, "BogeyPivotX").size(), 1u);

  // An empty projected light adds no rows, Instancable included.
  const std::string noLight = demo::PhysicsDieselXml();
  const size_t open = noLight.find("<ProjectedLightElement>");
  // Moves past the closing tag, so that the text before open and the text from close on leave out
  // the whole element and the empty form can stand in its place.
  const size_t close = noLight.find("</ProjectedLightElement>") + std::string("</ProjectedLightElement>").size();
  fill = physics::BlueprintFill(noLight.substr(0, open) + "<ProjectedLightElement/>" + noLight.substr(close), sim);
  EXPECT_TRUE(Named(fill, "TextureID").empty());
  EXPECT_TRUE(Named(fill, "Instancable").empty());
  // Other rows are still listed, so the two empty results above do not come from a fill that found
  // nothing.
  EXPECT_FALSE(Named(fill, "HighestLevel_1isHighest").empty());

  // A wagon is no engine: no rows, one place lost.
  fill = physics::BlueprintFill(demo::PhysicsWagonXml(), sim);
  EXPECT_TRUE(fill.rows.empty());
  EXPECT_EQ(fill.lostAt, "cEngineBlueprint");

  // A missing container ends the fill there.
  fill = physics::BlueprintFill(Replaced(demo::PhysicsDieselXml(), "<DetailLevelGenerationRange>", "<Range>"), sim);
  EXPECT_EQ(fill.lostAt, "DetailLevelGenerationRange");
  EXPECT_EQ(fill.rows.back().item, "Instancable");
  // A reference without its Provider is named and skipped; the fill goes on.
  std::string cut = demo::PhysicsDieselXml();
  // The last Provider in the text belongs to the cargo reference. The 9 is the length of
  // "<Provider", so only the tag name changes and its attributes stay.
  const size_t provider = cut.rfind("<Provider d:type=\"cDeltaString\">");
  cut.replace(provider, 9, "<Maker");
  fill = physics::BlueprintFill(cut, sim);
  EXPECT_TRUE(fill.lostAt.empty());
  EXPECT_EQ(fill.missingReferences, std::vector<std::string>{"CargoBlueprintID"});
  // The failed reference leaves no row behind, so the cargo's AnimationID is the last one.
  EXPECT_EQ(fill.rows.back().item, "AnimationID");

  // An identifier that leaves the Assets folder is no engine simulation.
  fill = physics::BlueprintFill(Replaced(demo::PhysicsDieselXml(), "RailVehicles\\Diesel\\PD66\\Simulation\\PD66Sim.xml",
                                         "..\\..\\PD66Sim.xml"),
                                sim);
  // A ".." folder in the identifier is enough to empty sim. StaysInAssets is as strict below,
  // where it refuses even "a/../b".
  EXPECT_EQ(sim, "");
}

TEST(PhysicsText, ThePassesListTheirSectionsAndSetTheirCurves) {
  const std::string root = kSim + "\\Assets\\Veldane\\PhysicsDemo\\RailVehicles\\";
  physics::CurvePaths curves;
  physics::Fill fill = physics::DieselPass(demo::PhysicsDieselSimXml(), kSim, curves);
  EXPECT_TRUE(fill.lostAt.empty());
  // The whole map is compared, so a surplus key fails as well as a missing or wrong path. Each
  // path is the simulator folder, then Assets, then the curve's own path with .dcsv at the end.
  EXPECT_EQ(curves, (physics::CurvePaths{
                        {"TractiveEffortVsSpeedPath", root + "Diesel\\PD66\\Simulation\\TractiveEffortVsSpeed.dcsv"},
                        {"TractiveEffortVsThrottlePath", root + "Diesel\\PD66\\Simulation\\TractiveEffortVsThrottle.dcsv"},
                        {"DynamicBrakeEffortVsSpeedPath", root + "Diesel\\PD66\\Simulation\\DynamicBrakeEffortVsSpeed.dcsv"},
                        {"TractiveEffortVFieldDivertProportionPath", root + "Diesel\\PD66\\Simulation\\FieldDivert.dcsv"}}));
  EXPECT_EQ(fill.rows.front().key, "cEngineSimBlueprint");
  EXPECT_EQ(Named(fill, "CabControlName").size(), 2u);
  EXPECT_EQ(Named(fill, "ActivationSpeed").at(0)->kind, Row::Value);
  // The script's name, not the blueprint's.
  EXPECT_EQ(fill.rows.back().key, "ScriptComponent");
  EXPECT_EQ(fill.rows.back().data, "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Simulation\\Scripts\\Sim");

  // The electric's empty CsvFile empties its path; the steam pass sets the steam set only.
  curves = {{"TractiveEffortVsSpeedPath", "earlier"}};
  // The earlier path is put in first to show that the pass replaces what an earlier loco left in
  // the map.
  physics::DieselPass(demo::PhysicsElectricSimXml(), kSim, curves);
  EXPECT_EQ(curves["TractiveEffortVsSpeedPath"], "");
  // Without this the diesel key would still be there and be counted among the four.
  curves.clear();
  fill = physics::SteamPass(demo::PhysicsSteamSimXml(), kSim, curves);
  EXPECT_TRUE(fill.lostAt.empty());
  // The size is read before the lookup below, since indexing a map by a key it lacks would add
  // that key.
  EXPECT_EQ(curves.size(), 4u);
  EXPECT_EQ(curves["BurnRateVsSteamUsageRatePath"], root + "Steam\\Merlin\\Simulation\\BurnRateVsSteamUsageRate.dcsv");
  EXPECT_EQ(Named(fill, "SteamUsageMultiplier").size(), 2u);  // two injectors
  EXPECT_EQ(Named(fill, "PressureForOpen").size(), 2u);       // two safety valves
  EXPECT_EQ(Named(fill, "MaxForce").at(1)->key, "HandBrake");
  EXPECT_EQ(Named(fill, "TenderRequired").size(), 1u);

  // Each pass on the other kind lists what exists and sets none of its own curves.
  curves.clear();
  // A section the text lacks adds no rows here, so a diesel read as steam shows no safety valves.
  fill = physics::SteamPass(demo::PhysicsDieselSimXml(), kSim, curves);
  EXPECT_TRUE(curves.empty());
  EXPECT_TRUE(Named(fill, "PressureForOpen").empty());
  fill = physics::DieselPass(demo::PhysicsSteamSimXml(), kSim, curves);
  EXPECT_TRUE(curves.empty());
  EXPECT_TRUE(Named(fill, "IdleRPM").empty());
}

TEST(PhysicsText, SectionRulesOnSmallTexts) {
  physics::CurvePaths curves{{"TractiveEffortVsSpeedPath", "kept"}};
  // A prefix match, an empty CsvFile form that keeps its path, a value leaving Assets.
  physics::Fill fill = physics::DieselPass(
      "<cEngineSimBlueprint><Name>s</Name><English>s</English>"
      "<Handbrake><MaxForcePercentOfVehicleWeight>3</MaxForcePercentOfVehicleWeight><MaxForce>5</MaxForce></Handbrake>"
      "<TractiveForceVSpeed><CsvFile/></TractiveForceVSpeed>"
      "<TractiveEffortVThrottle><CsvFile>..\\x</CsvFile></TractiveEffortVThrottle></cEngineSimBlueprint>",
      kSim, curves);
  // The search for "<MaxForce" stops at "<MaxForcePercentOfVehicleWeight>", which comes first and
  // begins the same way. The row therefore holds 3, not the 5 of the exact element.
  EXPECT_EQ(Named(fill, "MaxForce").at(0)->data, "3");
  EXPECT_EQ(curves["TractiveEffortVsSpeedPath"], "kept");
  // "..\x" climbs out of Assets, so no path comes out of it.
  EXPECT_EQ(curves["TractiveEffortVsThrottlePath"], "");
  // No engine simulation element: the pass ends at once.
  fill = physics::DieselPass("<cBlueprintLoader><Name>x</Name></cBlueprintLoader>", kSim, curves);
  // The loader's Name is not listed either: nothing is read before the engine simulation element
  // is found.
  EXPECT_TRUE(fill.rows.empty());
  EXPECT_EQ(fill.lostAt, "cEngineSimBlueprint");
  // Steam without "<HandBrake" in its second control section ends there.
  const std::string steam = Replaced(demo::PhysicsSteamSimXml(), "<HandBrake>", "<Brake>");
  // The closing tag needs its own call, as Replaced changes one occurrence at a time.
  fill = physics::SteamPass(Replaced(steam, "</HandBrake>", "</Brake>"), kSim, curves);
  EXPECT_EQ(fill.lostAt, "HandBrake");
  EXPECT_EQ(fill.rows.back().item, "MinContinuousServiceReleaseRate");
}

TEST(PhysicsText, WriteBacks) {
  const std::string xml =
      "<a><Mass d:type=\"sFloat32\" d:alt_encoding=\"0000000000805F40\" d:precision=\"string\">126</Mass>"
      "<Empty/><Box><v>1</v></Box><Name>x</Name></a>";
  struct Case {
    const char* item;
    // Where the search for the element begins. Mass opens at offset 3, so 0 and 3 both reach it,
    // while 10 is already past its "<" and finds nothing.
    long position;
    const char* value;
    physics::WriteBack::Outcome outcome;
    const char* after;  // the text after, "" when unchanged
  };
  const std::string mass125 = elementtext::WithAltEncoding(
      "<Mass d:type=\"sFloat32\" d:alt_encoding=\"0000000000805F40\" d:precision=\"string\">", "12.5");
  // Names match in any letter case, as "mass" shows. Empty has no text to replace and Box holds a
  // child element, so both are refused as not being values.
  const Case cases[] = {
      {"Mass", 0, "12.5", physics::WriteBack::Written, ""},
      {"mass", 3, "7", physics::WriteBack::Written, ""},
      {"Name", 0, "9", physics::WriteBack::Written, ""},
      {"Empty", 0, "1", physics::WriteBack::NotAValue, ""},
      {"Box", 0, "1", physics::WriteBack::NotAValue, ""},
      {"Mass", -1, "1", physics::WriteBack::NotFound, ""},
      {"Mass", 10, "1", physics::WriteBack::NotFound, ""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh copy, so the offsets and the old length hold whatever the case before
    // wrote.
    std::string text = xml;
    const physics::WriteBack w = physics::PutDetail(text, c.position, c.item, c.value);
    EXPECT_EQ(w.outcome, c.outcome) << c.item << " " << c.position;
    if (c.outcome != physics::WriteBack::Written) {
      EXPECT_EQ(text, xml);
      continue;
    }
    // The delta is the new length less the old, and any offset behind the element moves by it.
    // Both sizes are made signed first, because a shorter value such as 7 for 126 gives a negative
    // result.
    EXPECT_EQ(static_cast<long>(text.size()) - static_cast<long>(xml.size()), w.delta);
    EXPECT_NE(text.find(std::string(">") + c.value + "</"), std::string::npos) << c.item;
  }
  // A float's exact value follows its new text.
  std::string text = xml;
  physics::PutDetail(text, 0, "Mass", "12.5");
  // The element still starts at 3, right after "<a>", and its new opening tag is directly followed
  // by the new text.
  EXPECT_EQ(text.find(mass125 + "12.5</Mass>"), 3u);
  // Checks the digits for 12.5 literally, so the expected tag does not rest on WithAltEncoding
  // alone.
  EXPECT_NE(mass125.find("0000000000002940"), std::string::npos);
}

TEST(PhysicsText, NumbersAndPaths) {
  // Digits may be missing on one side of the point but not on both, and an exponent needs digits
  // of its own. The point is the only decimal sign, and spaces or units are refused.
  for (const char* yes : {"12.5", "-3", "+0.5", ".5", "5.", "1e5", "1.5E-3", "0"})
    EXPECT_TRUE(physics::IsSimulatorNumber(yes)) << yes;
  for (const char* no : {"", "-", ".", "1,5", "12 kN", "abc", "1e", "1.2.3", "&H10", " 1"})
    EXPECT_FALSE(physics::IsSimulatorNumber(no)) << no;
  // Two dots count only as a whole folder name, so "b..c" and "..x" pass. An empty path passes
  // too.
  for (const char* yes : {"", "Kuju\\RailSimulator\\x.xml", "a/b..c/d", "..x\\y"})
    EXPECT_TRUE(physics::StaysInAssets(yes)) << yes;
  // Refused with either slash: a ".." folder anywhere, a leading slash and a drive letter.
  for (const char* no : {"..\\x", "a\\..\\..\\b", "\\x", "/x", "C:\\x", "a/../b"})
    EXPECT_FALSE(physics::StaysInAssets(no)) << no;
}
