/*
 * Checks how the scenarios code reads a scenario's XML and what it makes of it for display. Except
 * in the tip test, which fills its entries by hand, small builders fill the demo editor structs,
 * these are written out as XML text and the text is parsed again, so an expectation covers the
 * whole way from stored text to result. Disk lookups are passed in as predicates, some of which
 * record what they were asked, so that a test can count the lookups; only the last test puts real
 * files on disk. Stored names keep their XML entities while shown names have them decoded, and
 * many expectations rest on that difference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/ScenarioModel.h"
#include "support/TempFolders.h"
#include "support/ScriptNames.h"

namespace fs = std::filesystem;

namespace {

using demo::EditorConsist;
using demo::EditorVehicle;

// Provider and product are fixed, so a blueprint path given here is looked for under
// Assets\Veld\Stock; the expected paths further down depend on these two words.
EditorVehicle Vehicle(const std::string& path, const std::string& name, const std::string& number) {
  return demo::EditorStock("Veld", "Stock", path, name, number);
}

// The names go in by language: English, French, Italian, German, then Spanish. An empty or absent
// one means the consist has no name in that language. Fields not set here keep the builder's
// defaults until a test changes them.
EditorConsist Consist(const std::vector<std::string>& names, std::vector<EditorVehicle> vehicles) {
  EditorConsist c;
  c.names = names;
  c.vehicles = std::move(vehicles);
  return c;
}

// Goes through XML text rather than handing over the structs, so the escaping of names such as
// "G&ter" is part of what is tested.
scenarios::ScenarioTables Parse(const std::vector<EditorConsist>& consists, const std::string& language = "English") {
  return scenarios::ParseConsists(demo::EditorScenarioXml(consists), language);
}

// The two "At" consists stand on either side of the colour limit: a destination length of 250 is
// still black, 251 is red. The fourth has no English name, so its French one is shown although
// English was asked for.
TEST(ScenarioModel, ConsistsAreNamedColouredAndCutAtTheirClosingTags) {
  EditorConsist ai250 = Consist({"At 250"}, {});
  ai250.destinationLength = 250;
  EditorConsist ai251 = Consist({"At 251"}, {});
  ai251.destinationLength = 251;
  EditorConsist loose = Consist({}, {Vehicle("W\\A.xml", "A", "1")});
  loose.loose = true;
  EditorConsist driven = Consist({"", "Train du matin", "", "G&ter"}, {});
  driven.player = true;
  driven.dir = "0";
  driven.driverEngineIndex = "-1";
  EditorConsist later = Consist({"Later driven"}, {});
  later.player = true;
  const scenarios::ScenarioTables t = Parse({ai250, ai251, loose, driven, later});
  ASSERT_EQ(t.consists.size(), 5u);
  // Five consists give six entries, because the list opens with a 1 ahead of the first consist.
  // Code that walks the ends must allow for this extra entry.
  ASSERT_EQ(t.consistEnds.size(), 6u);
  EXPECT_EQ(t.consistEnds[0], 1);
  const struct {
    const char* name;
    uint32_t colour;
    const char* playerDriver;
    const char* dir;
  } expected[] = {{"At 250", scenarios::kBlack, "", "1"},
                  {"At 251", scenarios::kRed, "", "1"},
                  {"Loose Consist", scenarios::kBlack, "", ""},
                  {"Train du matin", scenarios::kBlack, "1", "0"},
                  {"Later driven", scenarios::kBlack, "1", "1"}};
  // The loose consist is the only row with an empty dir; the other undriven ones have "1", and the
  // driven one that was given "0" keeps it.
  for (size_t c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(t.consists[c].displayName, expected[c].name);
    EXPECT_EQ(t.consists[c].colour, expected[c].colour);
    EXPECT_EQ(t.consists[c].playerDriver, expected[c].playerDriver);
    EXPECT_EQ(t.consists[c].dir, expected[c].dir);
  }
  // Counted from 0. Consists 3 and 4 are both marked as the player's, and the later one wins.
  EXPECT_EQ(t.drivenConsist, 4) << "the last driven consist";
  EXPECT_EQ(t.consists[3].driverEngineIndex, "-1");
  EXPECT_EQ(t.consists[2].vehicles.size(), 1u) << "a loose consist has vehicles all the same";
  // German only, stored with an entity: the stored name keeps it, the shown one not.
  EXPECT_EQ(Parse({Consist({"", "", "", "G&ter"}, {})}).consists[0].storedName, "G&amp;ter");
  EXPECT_EQ(Parse({Consist({"", "", "", "G&ter"}, {})}).consists[0].displayName, "G&ter");
  // The two UTF-8 bytes of the c with cedilla come out as the single byte E7. The literals are
  // split before "ais" because an "a" is a hex digit and would otherwise be taken into the escape
  // before it.
  EXPECT_EQ(Parse({Consist({"English", "Fran\xc3\xa7" "ais"}, {})}, "French").consists[0].displayName,
            "Fran\xe7" "ais");
  EXPECT_TRUE(t.failures.empty());
}

// The two vehicles differ in load, direction and name, so a value read from the neighbouring
// vehicle would show up. The second consist has no destination name, which must not be filled from
// the consist before it.
TEST(ScenarioModel, VehiclesCarryTheirOwnReferenceNumberAndLoadAndTheConsistsTimeAndDestination) {
  EditorVehicle engine = Vehicle("Diesel\\Class66.xml", "Class 66", "66001");
  engine.engine = true;
  engine.flipped = true;
  EditorVehicle empty = Vehicle("Wagons\\Coal.xml", "Coal & Coke", "C1");
  empty.emptyLoad = true;
  empty.preloaded = "eFalse";
  // The vehicles are copied into the consist here, so their flags have to be set before this line.
  EditorConsist c = Consist({"Freight"}, {engine, empty});
  c.startTime = 35970;
  c.destination = "Harbour";
  EditorConsist none = Consist({"No time"}, {Vehicle("Wagons\\Coal.xml", "Coal", "C2")});
  none.destination = "";
  const scenarios::ScenarioTables t = Parse({c, none});
  // The first index is the consist, the second the slot within it, both from 0.
  const scenarios::VehicleEntry& a = t.Vehicle(0, 0);
  const scenarios::VehicleEntry& b = t.Vehicle(0, 1);
  EXPECT_EQ(a.name, "Class 66");
  EXPECT_EQ(a.provider + "|" + a.product + "|" + a.blueprintId, "Veld|Stock|Diesel\\Class66.xml");
  EXPECT_EQ(a.flipped, "1");
  EXPECT_EQ(a.number, "66001");
  EXPECT_EQ(a.preloaded, "eTrue");
  EXPECT_EQ(a.loaded, "True");
  EXPECT_EQ(b.name, "Coal &amp; Coke") << "stored as the XML holds it";
  // The load is held in two separate values: loaded follows the builder's emptyLoad flag,
  // preloaded is the text it was given. The tip later shows them on different labels.
  EXPECT_EQ(b.loaded, "False");
  EXPECT_EQ(b.preloaded, "eFalse");
  // Time and destination belong to the consist and are repeated on its vehicles. 35970 seconds are
  // 9 hours, 59 minutes and 30 seconds; the seconds are dropped, not rounded up to 1000.
  for (const scenarios::VehicleEntry* v : {&a, &b}) {
    EXPECT_EQ(v->startTime, "0959");
    EXPECT_EQ(v->destination, "Harbour");
  }
  EXPECT_EQ(t.Vehicle(1, 0).destination, "") << "an empty destination name";
  EXPECT_EQ(t.Vehicle(0, 2).name, "") << "a slot past the vehicles reads empty";
  EXPECT_EQ(t.Vehicle(7, 0).name, "");
}

// Parsing has no limit at these sizes, but listing does: the last consist, index 950, holds 950
// vehicles, of which ListVehicles returns the first 501.
TEST(ScenarioModel, LargeScenariosKeepEveryConsistAndVehicle) {
  std::vector<EditorConsist> consists;
  for (int i = 0; i < 950; ++i) consists.push_back(Consist({"C" + std::to_string(i)}, {}));
  std::vector<EditorVehicle> long_;
  for (int i = 0; i < 950; ++i) long_.push_back(Vehicle("W\\A.xml", "V" + std::to_string(i), std::to_string(i)));
  consists.push_back(Consist({"Long"}, long_));
  const scenarios::ScenarioTables t = Parse(consists);
  ASSERT_EQ(t.consists.size(), 951u);
  EXPECT_EQ(t.consists[949].displayName, "C949");
  EXPECT_EQ(t.consists[950].vehicles.size(), 950u);
  EXPECT_EQ(t.Vehicle(950, 949).name, "V949");
  std::string report;
  // The predicate says yes to every path, so no vehicle is missing and the length of the list
  // depends on the limit alone.
  const scenarios::VehicleList list =
      scenarios::ListVehicles(t.consists[950], "Z:\\Sim", [](const std::string&) { return true; }, report);
  EXPECT_EQ(list.items.size(), 501u) << "slots 0 to 500";
  EXPECT_EQ(list.items.back().text, "V500");
}

// The three vehicles take the three ways through the lookup: found only once its entity is
// decoded, never found, and found at the first try.
TEST(ScenarioModel, TheVehicleListMarksMissingBlueprintsAndGathersThemOnce) {
  EditorConsist c = Consist({"Mixed"}, {Vehicle("Wagons\\Ore & Stone.xml", "Ore & Stone", "1"),
                                        Vehicle("Wagons\\Lost.xml", "Lost", "2"), Vehicle("Wagons\\Coal.xml", "Coal", "3")});
  c.driverEngineIndex = "0";
  const scenarios::ScenarioTables t = Parse({c});
  // The scenario names its blueprints as .xml, but the files looked for on disk are .bin, with the
  // decoded "&" in the path.
  std::set<std::string> files = {"Z:\\Sim\\Assets\\Veld\\Stock\\Wagons\\Ore & Stone.bin",
                                 "Z:\\Sim\\Assets\\Veld\\Stock\\Wagons\\Coal.bin"};
  std::vector<std::string> tested;
  auto exists = [&](const std::string& path) {
    tested.push_back(path);
    return files.count(path) > 0;
  };
  std::string report;
  scenarios::VehicleList list = scenarios::ListVehicles(t.consists[0], "Z:\\Sim", exists, report);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].text, "Ore & Stone");
  EXPECT_FALSE(list.items[0].missing) << "found after decoding the path";
  EXPECT_TRUE(list.items[1].missing);
  EXPECT_FALSE(list.items[2].missing);
  EXPECT_TRUE(list.anyMissing);
  EXPECT_EQ(list.driverLabel, "Driven Loco Index 0");
  // Ore & Stone takes two lookups, first with "&amp;" and then decoded; Lost takes two that both
  // fail; Coal takes one. That makes 2 + 2 + 1 = 5.
  EXPECT_EQ(tested.size(), 5u) << "a second test only for what was not found";
  // The report drops the drive letter and turns the backslashes round, so Z:\Sim becomes /Sim.
  EXPECT_EQ(report, "Missing items:-\r\n\r\n/Sim/Assets/Veld/Stock/Wagons/Lost.bin\r\n");
  scenarios::ListVehicles(t.consists[0], "Z:\\Sim", exists, report);
  EXPECT_EQ(report, "Missing items:-\r\n\r\n/Sim/Assets/Veld/Stock/Wagons/Lost.bin\r\n/Sim/Assets/Veld/Stock/Wagons/Lost.bin\r\n")
      << "a second listing adds its lines under the one heading";
  // The heading is written only into an empty report. Text already there, whatever it is, gets
  // just the new lines.
  std::string other = "earlier report\r\n";
  scenarios::ListVehicles(t.consists[0], "Z:\\Sim", exists, other);
  EXPECT_EQ(other, "earlier report\r\n/Sim/Assets/Veld/Stock/Wagons/Lost.bin\r\n");
  // An index of -1 means no driver's engine, so the label stays empty instead of showing the
  // number.
  c.driverEngineIndex = "-1";
  EXPECT_EQ(scenarios::ListVehicles(Parse({c}).consists[0], "Z:\\Sim", exists, report).driverLabel, "");
  EXPECT_TRUE(scenarios::ListVehicles(Parse({Consist({"E"}, {})}).consists[0], "Z:\\Sim", exists, report).items.empty());
}

// The entries are filled by hand so that odd stored values can be tried. TipFor returns optional
// fields: one without a value tells the caller to leave the control as it was.
TEST(ScenarioModel, TheTipShowsTheVehicleAsStoredWithItsConsistsValues) {
  scenarios::ConsistEntry consist;
  consist.dir = "1";
  scenarios::VehicleEntry v;
  v.provider = "P";
  v.product = "Q";
  v.blueprintId = "W\\A.xml";
  v.name = "A &amp; B";
  v.number = "42";
  v.startTime = "0930";
  v.destination = "Not Shown";
  // Note the labels: the stored loaded value goes to "Loadable", preloaded to "Loaded". Only
  // "false", in any letter case, makes the first False, so even "x" reads True. An unknown
  // preloaded is left without a report, while a flipped value that is no number is left and
  // reported. An empty service class gives 0, "9.5" gives 10, and "11" is refused.
  struct Case {
    const char* loaded;
    const char* preloaded;
    const char* flipped;
    const char* serviceClass;
    const char* label2;
    const char* label3;  // nullptr: left as it was
    const char* label4;  // nullptr: left, and reported
    int serviceIndex;    // -1: left, and reported
  } cases[] = {
      {"False", "eTrue", "1", "", "Loadable = False", "Loaded = True", "Orientation = Reversed", 0},
      {"false", "EFALSE", "0", "6", "Loadable = False", "Loaded = False", "Orientation = Forward", 6},
      {"True", "", "2", "9.5", "Loadable = True", nullptr, "Orientation = Forward", 10},
      {"x", "eMaybe", "yes", "11", "Loadable = True", nullptr, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flipped);
    v.loaded = c.loaded;
    v.preloaded = c.preloaded;
    v.flipped = c.flipped;
    consist.serviceClass = c.serviceClass;
    int reports = 0;
    const scenarios::TipFields tip = scenarios::TipFor(consist, v, [&](const RuntimeError&) { ++reports; });
    EXPECT_EQ(tip.label1, "P\\Q\\W\\A.xml");
    EXPECT_EQ(tip.label2, c.label2);
    // "(left)" stands for an optional without a value, which keeps an untouched label apart from
    // one set to empty text.
    EXPECT_EQ(tip.label3.value_or("(left)"), c.label3 ? c.label3 : "(left)");
    EXPECT_EQ(tip.label4.value_or("(left)"), c.label4 ? c.label4 : "(left)");
    EXPECT_EQ(tip.serviceClass.value_or(-1), c.serviceIndex);
    // One report for each of the two reported fields that was left. The last case leaves both and
    // so expects 2; the third leaves only label3 and expects 0.
    EXPECT_EQ(reports, (c.label4 ? 0 : 1) + (c.serviceIndex < 0 ? 1 : 0));
    EXPECT_EQ(tip.label5, "Consist Dir. = 1");
    EXPECT_EQ(tip.label9, "A & B");
    // Three fields joined in one comparison: start time, destination and number, in that order.
    EXPECT_EQ(tip.text1 + tip.label7 + tip.text2, "0930Not Shown42");
  }
}

// The same base properties are read again and again with one thing changed: which weather folder
// exists, the provider's name, or the scenario class. Values not set here, such as the date, come
// from the builder's defaults.
TEST(ScenarioModel, DetailsAreReadInOrderAndQuickDriveStopsTheReading) {
  demo::EditorProperties p;
  p.displayName = {"Tour & more", "Visite"};
  p.startTime = "35999";
  p.weatherProvider = "Kuju";
  p.weatherProduct = "RailSimulator";
  p.weatherBlueprint = "Environment\\Weather\\W.xml";
  p.author = "A & B";
  std::vector<std::string> asked;
  // Makes a predicate for a disk on which one folder exists, noting each folder asked for. The
  // name is captured by value because the predicate is used after this call has returned. An empty
  // name means that no weather folder is there.
  auto only = [&](const std::string& existing) {
    return [&asked, existing](const std::string& folder) {
      asked.push_back(folder);
      return folder == existing;
    };
  };
  // Clears the record first, so that the counts below belong to one reading. An error reported
  // during a reading fails the test at once.
  auto read = [&](const demo::EditorProperties& props, const std::string& existing) {
    asked.clear();
    return scenarios::ReadDetails(demo::EditorScenarioProperties(props), "French", "Z:\\Sim", only(existing),
                                  [](const RuntimeError& e) { ADD_FAILURE() << e.what(); });
  };
  scenarios::ScenarioDetails d = read(p, "Z:\\Sim\\Assets\\Kuju\\RailSimulator\\Environment\\Weather");
  const std::array<std::string, 12> fields = {"Visite", "A scenario to try the editor on.", "Look at the consists.",
                                               "0959", "60", "14", "6", "2024", "SEASON_SUMMER", "Kuju",
                                               "RailSimulator", "Environment\\Weather\\W.xml"};
  EXPECT_EQ(d.fields, fields);
  EXPECT_EQ(d.startTime, "35999");
  EXPECT_EQ(d.weatherSubFolder, "\\Environment\\Weather");
  // The short folder \Weather is tried first and \Environment\Weather second, so finding the
  // second takes two lookups; further down, finding the first takes one.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(d.missingWeatherPath.empty());
  EXPECT_TRUE(d.showAuthor);
  EXPECT_FALSE(d.showStartLocation);
  EXPECT_EQ(d.author, "A &amp; B") << "as stored";
  EXPECT_EQ(scenarios::ClassOption(d.scenarioClass), 0);

  d = read(p, "Z:\\Sim\\Assets\\Kuju\\RailSimulator\\Weather");
  EXPECT_EQ(d.weatherSubFolder, "\\Weather");
  EXPECT_EQ(asked.size(), 1u);

  d = read(p, "");
  // With neither folder there, the path reported is the one tried last.
  EXPECT_EQ(d.missingWeatherPath, "Z:\\Sim\\Assets\\Kuju\\RailSimulator\\Environment\\Weather");
  EXPECT_EQ(d.fields[11], "") << "no weather folder: the blueprint is not read";
  EXPECT_TRUE(d.showAuthor) << "the author is read all the same";

  // The weather's names are read as a person reads them, and their folder is found so.
  demo::EditorProperties named = p;
  named.weatherProvider = "O'Neil & Co";
  // Makes sure the stored text really holds the entity, with the apostrophe left plain; without it
  // the decoding below would prove nothing.
  ASSERT_NE(demo::EditorScenarioProperties(named).find(">O'Neil &amp; Co<"), std::string::npos);
  d = read(named, "Z:\\Sim\\Assets\\O'Neil & Co\\RailSimulator\\Environment\\Weather");
  EXPECT_EQ(d.fields[9], "O'Neil & Co");
  EXPECT_TRUE(d.missingWeatherPath.empty());
  EXPECT_EQ(d.fields[11], "Environment\\Weather\\W.xml");

  demo::EditorProperties free = p;
  free.scenarioClass = "eFreeRoamScenarioClass";
  free.startLocation = "Yard & sheds";
  // No weather folder exists here either, yet the start location is still read, and decoded,
  // unlike the author.
  d = read(free, "");
  EXPECT_TRUE(d.showStartLocation);
  EXPECT_EQ(d.startLocation, "Yard & sheds");
  EXPECT_EQ(scenarios::ClassOption(d.scenarioClass), 1);

  demo::EditorProperties career = p;
  career.scenarioClass = "eCareerScenarioClass";
  d = read(career, "");
  EXPECT_FALSE(d.showAuthor);
  EXPECT_EQ(scenarios::ClassOption(d.scenarioClass), 2);
  EXPECT_EQ(scenarios::ClassOption("eUnknownScenarioClass"), -1);

  demo::EditorProperties quick = p;
  // The capital E is on purpose: the class is recognised in any letter case.
  quick.scenarioClass = "ETemplateScenarioClass";
  d = read(quick, "");
  EXPECT_TRUE(d.quickDrive);
  EXPECT_EQ(d.fields[0], "Visite");
  EXPECT_EQ(d.fields[3], "") << "nothing after the class is read";
  // The reading stops before the weather, so the disk is not asked at all.
  EXPECT_TRUE(asked.empty());
}

}  // namespace

// Vehicles whose blueprints are named in any script are found on disk by their own
// names and listed under the names a person reads; only the truly missing one is red
// and reported.
TEST(ScenarioModel, VehiclesNamedInAnyScriptAreFoundByTheirOwnNames) {
  TempFolders tmp;
  const std::string lodz = scriptnames::kLodz, wagon = scriptnames::kWagon;
  const struct Case {
    std::string provider, product, id, name;  // as the scenario writes them (UTF-8)
    bool onDisk;
  } cases[] = {{"Veld", "Stock", "Wagons\\" + lodz + " \xC3\xB3.xml", lodz + " \xC3\xB3", true},
               {"\xC5\x81" "ask", wagon, "Wagons\\" + wagon + ".xml", wagon, true},
               {"Veld", "Stock", "Wagons\\Ore & " + lodz + ".xml", "Ore & " + lodz, true},
               {"Veld", "Stock", "Wagons\\Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.xml", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", false}};
  std::vector<EditorVehicle> vehicles;
  std::string expectedReport = "Missing items:-\r\n\r\n";
  for (const Case& c : cases) {
    // Swaps the last three characters, "xml", for "bin", as the lookup does. The path is still
    // UTF-8 here.
    std::string file = c.provider + "\\" + c.product + "\\" + c.id.substr(0, c.id.size() - 3) + "bin";
    // The same file in two forms: this one, converted and with backslashes, is what the program
    // works with and reports; the UTF-8 one with forward slashes names the file on disk.
    std::string internal = tmp.Simulator() + "\\Assets\\" + cp1252::FromUtf8(file);
    std::replace(file.begin(), file.end(), '\\', '/');
    // The missing vehicle gets no file and adds its line to the expected report instead, so the
    // report and the red marks are checked against the same flag.
    if (c.onDisk) TempFolders::WriteFile(tmp.SimulatorNative() / "Assets" / fs::path(file), "x");
    else expectedReport += paths::DisplayText(internal) + "\r\n";
    vehicles.push_back(demo::EditorStock(c.provider, c.product, c.id, c.name, "1"));
  }
  const scenarios::ScenarioTables t = Parse({Consist({"Mixed"}, vehicles)});
  std::string report;
  const scenarios::VehicleList list =
      scenarios::ListVehicles(t.consists[0], tmp.Simulator(), [](const std::string& p) { return FileExists(p); }, report);
  ASSERT_EQ(list.items.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(list.items[i].text, cp1252::FromUtf8(cases[i].name));
    EXPECT_EQ(list.items[i].missing, !cases[i].onDisk);
  }
  EXPECT_EQ(report, expectedReport);
}
