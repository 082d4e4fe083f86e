// The swap of rolling stock on scenario texts: one vehicle block, the refusals, the
// vehicles of one name in a range, the references to renumbered vehicles, the new
// stock's blueprint read through the converter, and the walk through a route's
// scenarios.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "platform/Paths.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/StockSwap.h"
#include "demo/DemoWriter.h"
#include "scenarios/ScenariosDemo.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using scenarios::NumberPair;
using scenarios::SwapBlueprint;
using scenarios::SwapRules;

namespace {

// A vehicle block as the converter writes it, small: its number, mass, two initial
// levels, its blueprint, its reskin reference and its name.
std::string Block(const std::string& name, const std::string& number, const std::string& levels = "3000|1500",
                  const std::string& reskin = "", const std::string& kind = "cWagon") {
  // The two levels are split at the bar: "3000|1500" gives a = "3000" and b = "1500". Without a
  // bar, both would be the whole text.
  const std::string a = levels.substr(0, levels.find('|')), b = levels.substr(levels.find('|') + 1);
  // `kind` decides whether the block counts as a wagon or an engine. BlueprintID occurs as an
  // outer element and again inside itself, and only the inner one has a d:type attribute, which
  // the tests use to tell them apart. An empty `reskin` also empties the provider and product of
  // that reference, though their elements stay.
  return "<cOwnedEntity d:id=\"1\"><Component><" + kind + " d:id=\"2\"><UniqueNumber d:type=\"cDeltaString\">" + number +
         "</UniqueNumber><TotalMass d:type=\"sFloat32\">20</TotalMass></" + kind +
         "><cCargoComponent><InitialLevel><e d:type=\"sFloat32\">" + a + "</e><e d:type=\"sFloat32\">" + b +
         "</e></InitialLevel></cCargoComponent></Component>"
         "<BlueprintID><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>"
         "<Provider d:type=\"cDeltaString\">Old</Provider><Product d:type=\"cDeltaString\">Pack</Product>"
         "</iBlueprintLibrary-cBlueprintSetID></BlueprintSetID><BlueprintID d:type=\"cDeltaString\">RV\\Old.xml"
         "</BlueprintID></iBlueprintLibrary-cAbsoluteBlueprintID></BlueprintID>"
         "<ReskinBlueprintID><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID>"
         "<iBlueprintLibrary-cBlueprintSetID><Provider d:type=\"cDeltaString\">" +
         std::string(reskin.empty() ? "" : "Old") + "</Provider><Product d:type=\"cDeltaString\">" +
         (reskin.empty() ? "" : "Pack") + "</Product></iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>"
         "<BlueprintID d:type=\"cDeltaString\">" + reskin + "</BlueprintID></iBlueprintLibrary-cAbsoluteBlueprintID>"
         "</ReskinBlueprintID><Name d:type=\"cDeltaString\">" + name + "</Name></cOwnedEntity>";
}

// The values of every element `tag` in order.
std::vector<std::string> Values(const std::string& text, const std::string& tag) {
  std::vector<std::string> values;
  // Positions count from 1, because GetDetail reports 0 through `at` when no further element is
  // found.
  int32_t at = 1;
  for (;;) {
    std::string value;
    scenarios::GetDetail(text, at, tag, value);
    if (at == 0) break;
    values.push_back(value);
    // Steps past the start of the element just read; otherwise the next call would find the same
    // one again and the loop would not end. Empty elements are kept as empty strings, so the
    // positions in the result stay meaningful.
    at += 1;
  }
  return values;
}

// Ordinary stock, with the reskin fields and the fuel order left at their defaults. Without a
// number list the vehicle keeps the number it has.
SwapBlueprint Plain(const std::string& numbers = "") {
  SwapBlueprint b;
  b.name = "HTA hopper";
  b.provider = "New";
  b.product = "Stock";
  b.blueprintId = "RV\\HTA.xml";
  b.mass = "31.5";
  b.numberList = numbers;
  return b;
}

// A number list with two entries, N1 and N2, in the form the blueprint reader also finds in a
// file.
const std::string kNumbers =
    "<cCSVContainer><CsvItem><cCSVItem><Name>N1</Name></cCSVItem><cCSVItem><Name>N2</Name></cCSVItem></CsvItem>"
    "</cCSVContainer>";

// A constant draw, so that the choice from a number list is the same on each run. With kNumbers,
// 0.5 gives N1 in the block test.
double Half() { return 0.5; }

}  // namespace

// Each case swaps one fresh block and then reads every changed part back out of the text: both
// references, the name, the number, the mass and the two levels.
TEST(StockSwap, OneVehicleBlockTakesTheReferenceNameNumberMassAndFuelOrder) {
  SwapBlueprint reskin = Plain(kNumbers);
  // For a reskin, the plain fields describe the stock underneath and the reskin fields describe
  // the reskin itself. The name is the reskin's.
  reskin.reskin = true;
  reskin.name = "HTA in red";
  reskin.reskinProvider = "New";
  reskin.reskinProduct = "Stock";
  reskin.reskinBlueprintId = "RV\\HTA Red.xml";
  SwapBlueprint coal = Plain();
  // Fuel order 1 expects the smaller level first and order 2 the larger first, so 3000 and 1500
  // become 1500 and 3000 under order 1. Levels already in that order stay as they are.
  coal.fuelOrder = 1;
  SwapBlueprint water = Plain();
  water.fuelOrder = 2;
  struct Case {
    const char* what;
    SwapBlueprint stock;
    // Empty braces leave the rules at their defaults; the cases that name a rule switch on just
    // that one.
    SwapRules rules;
    std::string oldReskin;
    std::string levels;
    std::vector<std::string> providers, ids;  // blueprint, then reskin reference
    std::string number;
    // The renumberings the swap should report. The list is empty when the number stays W1, either
    // because the rules keep it or because the stock has no number list.
    std::vector<NumberPair> pairs;
    std::string levelsAfter;
  };
  const Case cases[] = {
      {"plain stock empties an old reskin reference", Plain(kNumbers), {}, "RV\\Old Red.xml", "3000|1500",
       {"New", ""}, {"RV\\HTA.xml", ""}, "N1", {{"W1", "N1"}}, "3000|1500"},
      {"Swap All Identical Stock writes plain stock twice", Plain(), {.plainIntoReskinReference = true}, "", "1|2",
       {"New", "New"}, {"RV\\HTA.xml", "RV\\HTA.xml"}, "W1", {}, "1|2"},
      {"a reskin: its base, then itself", reskin, {}, "", "1|2", {"New", "New"}, {"RV\\HTA.xml", "RV\\HTA Red.xml"},
       "N1", {{"W1", "N1"}}, "1|2"},
      {"numbers kept", Plain(kNumbers), {.keepNumbers = true}, "", "1|2", {"New", ""}, {"RV\\HTA.xml", ""}, "W1", {},
       "1|2"},
      {"fuel order 1 on 3000 and 1500", coal, {}, "", "3000|1500", {"New", ""}, {"RV\\HTA.xml", ""}, "W1", {},
       "1500|3000"},
      {"fuel order 1 already in order", coal, {}, "", "1500|3000", {"New", ""}, {"RV\\HTA.xml", ""}, "W1", {},
       "1500|3000"},
      {"fuel order 2 on 1500 and 3000", water, {}, "", "1500|3000", {"New", ""}, {"RV\\HTA.xml", ""}, "W1", {},
       "3000|1500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string block = Block("Coal wagon", "W1", c.levels, c.oldReskin);
    std::vector<NumberPair> pairs;
    // Changes `block` in place and reports an old and new number in `pairs`, which
    // RenumberReferences can later apply to the rest of a scenario.
    scenarios::SwapVehicleBlock(block, c.stock, c.rules, Half, pairs);
    // The blueprint reference stands before the reskin reference in the block, so the first
    // provider belongs to the blueprint. An emptied reskin reference shows up as "" rather than as
    // a missing entry.
    EXPECT_EQ(Values(block, "Provider"), c.providers);
    EXPECT_EQ(scenarios::VehicleName(block), c.stock.name);
    EXPECT_EQ(Values(block, "UniqueNumber"), std::vector<std::string>{c.number});
    EXPECT_EQ(Values(block, "TotalMass"), std::vector<std::string>{"31.5"});
    // The levels are the only `e` elements in the block, so exactly two are expected before they
    // are indexed.
    const std::vector<std::string> levels = Values(block, "e");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0] + "|" + levels[1], c.levelsAfter);
    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].oldNumber, c.pairs[i].oldNumber);
      EXPECT_EQ(pairs[i].newNumber, c.pairs[i].newNumber);
    }
    // The inner BlueprintID of each reference (the outer one holds the whole reference).
    const size_t first = block.find("RV\\"), reskinGroup = block.find("<ReskinBlueprintID");
    // The first path in the block is the blueprint's, since its reference comes before the
    // reskin's.
    EXPECT_EQ(block.substr(first, c.ids[0].size()), c.ids[0]);
    // The search includes the attribute so that it passes over the outer BlueprintID and lands on
    // the one that holds the path.
    const size_t groupId = block.find("<BlueprintID d:type", reskinGroup);
    const size_t value = block.find('>', groupId) + 1;
    // Cuts out the text between the tags. For an emptied reference the closing tag follows at once
    // and the result is "".
    EXPECT_EQ(block.substr(value, block.find("</BlueprintID>", value) - value), c.ids[1]);
  }
}

// A refusal needs a text with vehicles of one class only and a type of the other class. Wagons and
// engines together are accepted for either. The type is compared as a whole with letter case
// aside: "freight" is refused for engines, "Freight Wagon" is not.
TEST(StockSwap, LocomotivesAndWagonsAreRefusedByTheWholeStockType) {
  const std::string wagons = Block("W", "1"), engines = Block("E", "2", "1|2", "", "cEngine");
  const struct {
    std::string text, type, refusal;
  } cases[] = {
      {wagons, "Diesel", "Sorry, but you can not swap Locos for Wagons."},
      {wagons, "STEAM", "Sorry, but you can not swap Locos for Wagons."},
      {engines, "Tender", "Sorry, but you can not swap Wagons for Locos."},
      {engines, "freight", "Sorry, but you can not swap Wagons for Locos."},
      {engines, "Freight Wagon", ""},  // an index row's category: never refused
      {wagons, "DMU", ""},
      {engines, "EMU", ""},
      {wagons + engines, "Diesel", ""},
      {wagons + engines, "Passenger", ""},
      {engines, "Electric", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(scenarios::ClassRefusal(c.text, c.type), c.refusal) << c.type;
}

TEST(StockSwap, VehiclesOfOneNameAreReplacedWithinTheRangeLetterCaseAside) {
  // The first consist has an engine between two wagons of the same name in different letter case;
  // the second has one more such wagon. A swap limited to the first consist should therefore
  // change two vehicles, and a swap of the whole text three.
  const std::string first = "<cConsist d:id=\"1\">" + Block("Coal wagon", "A1") + Block("Tank", "A2", "1|2", "", "cEngine") +
                            Block("COAL WAGON", "A3") + "</cConsist>";
  const std::string second = "<cConsist d:id=\"2\">" + Block("coal wagon", "B1") + "</cConsist>";
  const std::string xml = "<Record>" + first + second + "</Record>";
  // Consists and vehicles are counted from 0. A found block runs from `start` up to but not
  // including `end`, so the difference is its length.
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(xml, 0);
  ASSERT_TRUE(consist.Found());
  EXPECT_EQ(xml.substr(consist.start, consist.end - consist.start), first);
  // Vehicle 2 of consist 0 is the last of its three, past the tank.
  const scenarios::VehicleBlock third = scenarios::FindVehicleBlock(xml, 0, 2);
  ASSERT_TRUE(third.Found());
  EXPECT_EQ(scenarios::VehicleName(xml.substr(third.start, third.end - third.start)), "COAL WAGON");
  EXPECT_FALSE(scenarios::FindVehicleBlock(xml, 1, 1).Found()) << "the second consist has one vehicle";
  EXPECT_FALSE(scenarios::FindVehicleBlock(xml, 2, 0).Found());

  // SwapMatching rewrites the text it is given, so each run works on a copy. The offsets found in
  // `xml` are valid here because the copy is still identical.
  std::string inConsist = xml;
  std::vector<NumberPair> pairs;
  // The first replacement changes the length of the text, for example through the mass going from
  // 20 to 31.5. The second match in the range has to be found all the same, and the range must not
  // spill over into the next consist.
  EXPECT_EQ(scenarios::SwapMatching(inConsist, consist.start, consist.end, "Coal Wagon", Plain(kNumbers), {}, Half,
                                    pairs),
            2);
  EXPECT_EQ(Values(inConsist, "Name"), (std::vector<std::string>{"HTA hopper", "Tank", "HTA hopper", "coal wagon"}));
  // One pair for each swapped vehicle, since this stock has a number list.
  EXPECT_EQ(pairs.size(), 2u);
  // Everything from the second consist onwards must be byte for byte as before, although its
  // vehicle has a matching name.
  EXPECT_EQ(inConsist.substr(inConsist.find("<cConsist d:id=\"2\">")), second + "</Record>");

  std::string everywhere = xml;
  pairs.clear();
  EXPECT_EQ(scenarios::SwapMatching(everywhere, 0, everywhere.size(), "coal wagon", Plain(), {}, Half, pairs), 3);
  EXPECT_EQ(Values(everywhere, "Name"), (std::vector<std::string>{"HTA hopper", "Tank", "HTA hopper", "HTA hopper"}));
  std::string none = xml;
  // A name that matches nothing returns 0 and leaves the text exactly as it was.
  EXPECT_EQ(scenarios::SwapMatching(none, 0, none.size(), "Brake van", Plain(), {}, Half, pairs), 0);
  EXPECT_EQ(none, xml);
}

TEST(StockSwap, OnlyVehicleNumbersAndTheirListsFollowARenumbering) {
  // The number 66001 also stands in Speed and in Other/e, where it is not a reference to a vehicle
  // and must survive. The text also holds an empty list, an empty number and a lower-case c1.
  const std::string text =
      "<UniqueNumber>66001</UniqueNumber><UniqueNumber>66001</UniqueNumber><Speed>66001</Speed>"
      "<RailVehicleNumber><e d:type=\"cDeltaString\">66001</e><e d:type=\"cDeltaString\">C1</e></RailVehicleNumber>"
      "<Other><e>66001</e></Other><RailVehicleNumber/><UniqueNumber></UniqueNumber><UniqueNumber>c1</UniqueNumber>";
  const struct {
    const char* what;
    // Pairs are applied in order, each to the result of the one before. C1 to 66001 followed by
    // 66001 to X therefore turns both numbers into X. With C1 to P followed by C1 to Q, the first
    // pair uses up each C1 and Q never appears.
    std::vector<NumberPair> pairs;
    std::string expected;
  } cases[] = {
      {"a number and its references",
       {{"66001", "N7"}},
       "<UniqueNumber>N7</UniqueNumber><UniqueNumber>N7</UniqueNumber><Speed>66001</Speed>"
       "<RailVehicleNumber><e d:type=\"cDeltaString\">N7</e><e d:type=\"cDeltaString\">C1</e></RailVehicleNumber>"
       "<Other><e>66001</e></Other><RailVehicleNumber/><UniqueNumber></UniqueNumber><UniqueNumber>c1</UniqueNumber>"},
      {"an empty old number changes nothing", {{"", "N7"}}, text},
      {"letter case aside, then the pairs one after another",
       {{"C1", "66001"}, {"66001", "X"}},
       "<UniqueNumber>X</UniqueNumber><UniqueNumber>X</UniqueNumber><Speed>66001</Speed>"
       "<RailVehicleNumber><e d:type=\"cDeltaString\">X</e><e d:type=\"cDeltaString\">X</e></RailVehicleNumber>"
       "<Other><e>66001</e></Other><RailVehicleNumber/><UniqueNumber></UniqueNumber><UniqueNumber>X</UniqueNumber>"},
      {"two vehicles of one old number: the second finds nothing left",
       {{"C1", "P"}, {"C1", "Q"}},
       "<UniqueNumber>66001</UniqueNumber><UniqueNumber>66001</UniqueNumber><Speed>66001</Speed>"
       "<RailVehicleNumber><e d:type=\"cDeltaString\">66001</e><e d:type=\"cDeltaString\">P</e></RailVehicleNumber>"
       "<Other><e>66001</e></Other><RailVehicleNumber/><UniqueNumber></UniqueNumber><UniqueNumber>P</UniqueNumber>"},
  };
  for (const auto& c : cases) {
    std::string changed = text;
    scenarios::RenumberReferences(changed, c.pairs);
    EXPECT_EQ(changed, c.expected) << c.what;
  }
}

namespace {

// A blueprint's XML: its class, English display name and extra elements.
std::string BlueprintXml(const std::string& kind, const std::string& name, const std::string& extra) {
  // `name` and `extra` go into the XML unchanged, so a caller has to escape them itself, as the
  // reskin does with "&amp;".
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader "
         "xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"><Blueprint><" + kind + ">" + extra +
         "<DisplayName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + name +
         "</English></Localisation-cUserLocalisedString></DisplayName></" + kind + "></Blueprint></cBlueprintLoader>";
}

// The number list is named without an extension; the fixture stores it as Numbers.dcsv in the
// folder given here.
const char* const kWagonParts =
    "<RailVehicleComponent><cRailVehicleComponentBlueprint><NumberingList><cCSVContainer>"
    "<CsvFile d:type=\"cDeltaString\">New\\Stock\\RV\\Numbers</CsvFile></cCSVContainer></NumberingList>"
    "<Mass d:type=\"sFloat32\">31.5</Mass></cRailVehicleComponentBlueprint></RailVehicleComponent>";

// Builds a small simulator folder with one blueprint for each outcome of the reader: a wagon, an
// engine with fuel, a reskin, one without a mass and one that cannot be converted.
class StockSwapFiles : public ::testing::Test {
 protected:
  TempFolders folders_;
  // Members are initialised in the order they are declared, so `folders_` must stay above the
  // writer that takes its path from it.
  demo::Writer w_{folders_.SimulatorNative()};

  StockSwapFiles() {
    w_.Binary("Assets\\New\\Stock\\RV\\HTA.bin", BlueprintXml("cWagonBlueprint", "HTA hopper", kWagonParts));
    w_.Binary("Assets\\New\\Stock\\RV\\Tank.bin",
              BlueprintXml("cEngineBlueprint", "Tank", std::string(kWagonParts) + "<Fuel d:type=\"cDeltaString\">CoalFuel WaterFuel</Fuel>"));
    // The reskin has neither a mass nor a number list of its own. It only points to RV\HTA.xml, so
    // the reader has to follow that reference to get 31.5 and the numbers.
    w_.Binary("Assets\\New\\Stock\\RV\\HTA Red.bin",
              BlueprintXml("cReskinBlueprint", "HTA in red &amp; white",
                           "<ReskinAssetBpId><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID>"
                           "<iBlueprintLibrary-cBlueprintSetID><Provider d:type=\"cDeltaString\">New</Provider><Product "
                           "d:type=\"cDeltaString\">Stock</Product></iBlueprintLibrary-cBlueprintSetID></BlueprintSetID>"
                           "<BlueprintID d:type=\"cDeltaString\">RV\\HTA.xml</BlueprintID>"
                           "</iBlueprintLibrary-cAbsoluteBlueprintID></ReskinAssetBpId>"));
    // The value stands in a Weight element, not in Mass, so the reader finds no mass here.
    w_.Binary("Assets\\New\\Stock\\RV\\Light.bin", BlueprintXml("cWagonBlueprint", "Light", "<Weight d:type=\"sFloat32\">1</Weight>"));
    // Written as raw bytes instead of through the converter format, so that conversion fails.
    w_.Bytes("Assets\\New\\Stock\\RV\\Broken.bin", "not a blueprint");
    w_.Bytes("Assets\\New\\Stock\\RV\\Numbers.dcsv", kNumbers);
  }

  scenarios::StockReader Reader() const {
    // "English" matches the element that BlueprintXml puts the display name in. The temp.xml path
    // is the reader's working file.
    return {converter::Kind::Native, folders_.Program() + "\\temp.xml", folders_.Simulator(), "English"};
  }
  scenarios::SwapStock Stock(const std::string& name, const std::string& file, const std::string& id = "") const {
    // Without an explicit id, the last four characters of the file name are replaced: "HTA.bin"
    // becomes "RV\HTA.xml". The file name therefore needs an extension of three letters.
    return {"New", "Stock", name, id.empty() ? "RV\\" + file.substr(0, file.size() - 4) + ".xml" : id, "Freight",
            folders_.Simulator() + "\\Assets\\New\\Stock\\RV\\" + file};
  }
};

}  // namespace

TEST_F(StockSwapFiles, TheNewStocksBlueprintGivesNameMassNumbersAndFuelOrReasonsToRefuse) {
  // A non-empty `problem` marks a stock that must be refused; the fields beside it are then not
  // checked.
  const struct {
    scenarios::SwapStock stock;
    std::string name, blueprintId, reskinId, mass, problem;
    int16_t fuel;
    bool numbers;
  } cases[] = {
      {Stock("Ore & 'Stone'", "HTA.bin"), "Ore &amp; &apos;Stone&apos;", "RV\\HTA.xml", "", "31.5", "", 0, true},
      {Stock("HTA", "HTA.bin", "RV\\HTA.bin"), "HTA", "RV\\HTA.xml", "", "31.5", "", 0, true},  // an index row's path
      {Stock("Tank", "Tank.bin"), "Tank", "RV\\Tank.xml", "", "31.5", "", 1, true},
      {Stock("Red", "HTA Red.bin"), "HTA in red &amp; white", "RV\\HTA.xml", "RV\\HTA Red.xml", "31.5", "", 0, true},
      {Stock("Light", "Light.bin"), "", "", "", "", "Light cannot be swapped in: its blueprint gives no mass.", 0, false},
      {Stock("Broken", "Broken.bin"), "", "", "", "", "Broken cannot be swapped in: its blueprint could not be converted.",
       0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stock.name);
    const SwapBlueprint b = scenarios::ReadSwapBlueprint(c.stock, Reader());
    if (!c.problem.empty()) {
      // Only the start of the message is compared, because the path of the file appears in it too
      // and depends on the temporary folder. The next check looks for that path.
      EXPECT_EQ(b.problem.substr(0, c.problem.size()), c.problem);
      EXPECT_NE(b.problem.find(paths::DisplayText(c.stock.file)), std::string::npos) << "names the file";
      continue;
    }
    EXPECT_EQ(b.problem, "");
    EXPECT_EQ(b.name, c.name);
    EXPECT_EQ(b.blueprintId, c.blueprintId);
    EXPECT_EQ(b.reskin, !c.reskinId.empty());
    EXPECT_EQ(b.reskinBlueprintId, c.reskinId);
    EXPECT_EQ(b.mass, c.mass);
    EXPECT_EQ(b.fuelOrder, c.fuel);
    EXPECT_EQ(!b.numberList.empty(), c.numbers);
  }
}

namespace {

// A route's scenario folder with its Scenario.bin (vehicles named as given) and its
// properties with an empty preload list.
void Scenario(demo::Writer& w, const std::string& folder, const std::vector<std::string>& names) {
  demo::EditorConsist consist;
  // Vehicles are numbered V1, V2 and so on in the order of the names, so no two in a scenario
  // share a number.
  long number = 1;
  for (const std::string& name : names)
    consist.vehicles.push_back(demo::EditorStock("Old", "Pack", "RV\\Old.xml", name, "V" + std::to_string(number++)));
  // Scenario.bin is written in the converter's binary form, while the properties beside it are
  // plain XML.
  w.Binary("Route\\Scenarios\\" + folder + "\\Scenario.bin", demo::EditorScenarioXml({consist}));
  demo::EditorProperties properties;
  properties.preload = "empty";
  w.Bytes("Route\\Scenarios\\" + folder + "\\ScenarioProperties.xml", demo::EditorScenarioProperties(properties));
}

}  // namespace

TEST_F(StockSwapFiles, TheRouteWalkRewritesOnlyScenariosWithTheVehicleAndLeavesFailuresAsTheyWere) {
  // This writer starts at the temporary root and not at the simulator folder, so the route lies
  // beside the stock files.
  demo::Writer route(folders_.Root());
  Scenario(route, "One", {"Coal wagon", "Tank", "coal wagon"});
  Scenario(route, "Two", {"COAL WAGON"});
  Scenario(route, "Three", {"Tank"});
  route.Bytes("Route\\Scenarios\\Four\\Scenario.bin", "not a scenario");
  route.Bytes("Route\\Scenarios\\Four\\ScenarioProperties.xml", "<cScenarioProperties/>");
  fs::create_directories(folders_.Root() / "Route/Scenarios/Empty");
  const fs::path one = folders_.Root() / "Route/Scenarios/One";
  // With .bak and .bak1 already taken, the next backup has to become .bak2 instead of overwriting
  // one of them.
  TempFolders::WriteFile(one / "Scenario.bak", "first backup");
  TempFolders::WriteFile(one / "Scenario.bak1", "second backup");
  // The bytes before the walk, for comparing with the backup of One and with Three, which must
  // stay the same.
  const std::string oldOne = TempFolders::ReadFile(one / "Scenario.bin");
  const std::string oldThree = TempFolders::ReadFile(folders_.Root() / "Route/Scenarios/Three/Scenario.bin");

  scenarios::RouteSwap swap;
  swap.routeFolder = folders_.Internal("Route");
  // Usable folders are mixed with entries to pass over. The empty name and the folder without
  // files are skipped without a failure, while ".." and "a:b" are reported as failures and never
  // opened.
  swap.scenarioFolders = {"One", "", "Empty", "Two", "Three", "Four", "..", "a:b"};
  swap.oldName = "Coal Wagon";
  swap.stock = Plain(kNumbers);
  swap.preloadEntry = "New|Stock";
  // The provider and product texts here are placeholders: the walk puts in the two halves of
  // "New|Stock", as the check on One's properties shows.
  swap.preloadTemplate =
      "<iBlueprintLibrary-cBlueprintSetID d:id=\"xxxxxxxx\"><Provider>aaaaaa</Provider><Product>bbbbbb</Product>"
      "</iBlueprintLibrary-cBlueprintSetID>";
  swap.workXml = folders_.Program() + "\\temp2.xml";
  std::vector<std::string> walked;
  // The first callback is asked whether to stop, and the second is told each scenario folder as
  // the walk reaches it. The last one returns fixed text so that the run is repeatable.
  const scenarios::RouteSwapOutcome outcome = scenarios::SwapThroughRoute(
      swap, [] { return false; }, [&](const std::string& f) { walked.push_back(paths::ToNative(f).filename()); },
      [](const std::string&) { return false; }, Half, [] { return std::string(" 20000001"); });
  // One holds two matching vehicles and Two holds one, which makes three vehicles in two rewritten
  // files.
  EXPECT_EQ(outcome.rewritten, 2);
  EXPECT_EQ(outcome.vehicles, 3);
  EXPECT_FALSE(outcome.stopped);
  // Four is in the list because its failure only shows once its file is read; the skipped and
  // rejected names never reach this callback.
  EXPECT_EQ(walked, (std::vector<std::string>{"One", "Two", "Three", "Four"}));
  const std::string failed = outcome.failed.Text("left");
  EXPECT_NE(failed.find(paths::DisplayText(folders_.Internal("Route/Scenarios/Four/Scenario.bin"))), std::string::npos);
  EXPECT_NE(failed.find("a:b"), std::string::npos);
  EXPECT_EQ(outcome.failed.Count(), 3u) << failed;  // Four, ".." and "a:b"

  // The backup holds the file as it was before the swap.
  EXPECT_EQ(TempFolders::ReadFile(one / "Scenario.bak2"), oldOne);
  EXPECT_TRUE(fs::exists(one / "ScenarioProperties.xml.bak"));
  EXPECT_TRUE(fs::exists(folders_.Root() / "Route/Scenarios/Two/Scenario.bak"));
  std::string xml;
  // The rewritten scenario is binary again, so it is converted back to XML before its vehicles are
  // checked.
  ASSERT_TRUE(converter::ToXmlText(converter::Kind::Native, folders_.Internal("Route/Scenarios/One/Scenario.bin"),
                                   swap.workXml, xml));
  EXPECT_EQ(Values(xml, "Name").size(), 3u);
  // The last vehicle of One was "coal wagon", so its new name shows that the walk did not stop at
  // the first match.
  EXPECT_EQ(scenarios::VehicleName(xml.substr(xml.rfind("<cOwnedEntity"))), "HTA hopper");
  EXPECT_NE(xml.find(">Tank<"), std::string::npos);
  const std::string properties = TempFolders::ReadFile(one / "ScenarioProperties.xml");
  EXPECT_NE(properties.find("<Provider>New</Provider><Product>Stock</Product>"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "Route/Scenarios/Three/Scenario.bin"), oldThree)
      << "no vehicle matched: not rewritten";
  // A backup is made only for a scenario that is rewritten, so neither Three nor the unreadable
  // Four gets one.
  EXPECT_FALSE(fs::exists(folders_.Root() / "Route/Scenarios/Three/Scenario.bak"));
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "Route/Scenarios/Four/Scenario.bin"), "not a scenario");
  EXPECT_FALSE(fs::exists(folders_.Root() / "Route/Scenarios/Four/Scenario.bak"));

  // Abort after the first scenario: the rest stay as they are.
  Scenario(route, "Two", {"COAL WAGON"});
  // Two has just been written anew with a matching vehicle, so there is again something that a
  // walk without a stop would change.
  const std::string oldTwo = TempFolders::ReadFile(folders_.Root() / "Route/Scenarios/Two/Scenario.bin");
  bool stop = false;
  // The second callback raises the flag when the first folder is reported, and the first callback
  // then answers true before Two is changed.
  const scenarios::RouteSwapOutcome stopped = scenarios::SwapThroughRoute(
      swap, [&] { return stop; }, [&](const std::string&) { stop = true; }, [](const std::string&) { return false; },
      Half, [] { return std::string(" 20000002"); });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.rewritten, 0) << "One has no coal wagon left";
  // Had the walk gone on, this file would differ and the count above would be 1.
  EXPECT_EQ(TempFolders::ReadFile(folders_.Root() / "Route/Scenarios/Two/Scenario.bin"), oldTwo);
}
