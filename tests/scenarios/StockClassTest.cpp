/*
 * Checks how rolling stock is recognised, first from blueprint text, then from converted binary
 * files, then from paths alone, and last in a search over a folder tree. The file tests build XML
 * in memory, turn it into .bin files below a temporary simulator folder and let a StockReader
 * convert them back through its work file. A search narrows down in steps: the folders it enters,
 * the kinds of stock a path allows, the blueprint's own class and engine type, and finally the
 * entry with provider, product and blueprint id. The yes-or-no functions answer through a flag, -1
 * for yes and 0 for no, and change name and type only on a yes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "platform/Paths.h"
#include "scenarios/StockClass.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A blueprint's XML: its class element, localised names (English, French, Italian,
// German, Spanish), a Name value and extra elements.
std::string Blueprint(const std::string& kind, const std::string& names, const std::string& extra = "") {
  // The internal Name stands ahead of the DisplayName block, so a reader that simply took the
  // first name in the text would return "internal" in each case. The extra elements go between the
  // two.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
         "d:version=\"1.0\"><Blueprint><" + kind + "><Name d:type=\"cDeltaString\">internal</Name>" + extra +
         "<DisplayName><Localisation-cUserLocalisedString>" + names +
         "</Localisation-cUserLocalisedString></DisplayName></" + kind + "></Blueprint></cBlueprintLoader>";
}
// French, Italian and Spanish are written as empty elements, so a fallback through the languages
// can find text only in English or German.
std::string Names(const std::string& english, const std::string& german = "") {
  return "<English d:type=\"cDeltaString\">" + english + "</English><French/><Italian/><German d:type=\"cDeltaString\">" +
         german + "</German><Spanish/>";
}

}  // namespace

// The rows follow the fallback of StockName: the wanted language, then English, then the Name
// value, then the fixed word "Unnamed". The first row has a bare "&" that is not valid XML, which
// the reading has to put up with.
TEST(StockClass, NamesAndClassesReadFromTheText) {
  const struct {
    std::string xml, language, name;
  } names[] = {
      {Blueprint("cWagonBlueprint", Names("Coal & Ore", "Kohle")), "German", "Kohle"},
      {Blueprint("cWagonBlueprint", Names("Coal &amp; Ore")), "German", "Coal & Ore"},  // English, decoded
      {Blueprint("cWagonBlueprint", Names("", "")), "English", "internal"},             // the Name value
      {"<cWagonBlueprint><DisplayName/></cWagonBlueprint>", "English", "Unnamed"},
  };
  for (const auto& c : names) EXPECT_EQ(scenarios::StockName(c.xml, c.language), c.name) << c.xml;

  // Class elements are matched without regard to case, and an attribute after the element name, as
  // in the engine line below, does not prevent a match.
  EXPECT_TRUE(scenarios::IsTenderText("<CTENDERBLUEPRINT>"));
  EXPECT_FALSE(scenarios::IsWagonText("<cTenderBlueprint>"));
  EXPECT_EQ(scenarios::LocoKindOf("<cEngineComponentBlueprint d:id=\"1\">"), scenarios::LocoKind::Engine);
  EXPECT_EQ(scenarios::LocoKindOf("<Category>eLocomotoves</Category>"), scenarios::LocoKind::Reskin);
  EXPECT_EQ(scenarios::LocoKindOf("<Category>eLocomotives</Category>"), scenarios::LocoKind::None)
      << "only the reskin clone's spelling marks a reskin";
  // The base path is put together from the simulator folder, "Assets", provider, product and
  // blueprint id, with .xml turned into .bin because the base is read from its binary file. Text
  // without a ReskinAssetBpId gives an empty path.
  EXPECT_EQ(scenarios::ReskinBase("<ReskinAssetBpId><Provider>P</Provider><Product>Q</Product>"
                                  "<BlueprintID>RailVehicles\\Diesel\\Base.xml</BlueprintID></ReskinAssetBpId>",
                                  "Z:\\RW"),
            "Z:\\RW\\Assets\\P\\Q\\RailVehicles\\Diesel\\Base.bin");
  EXPECT_EQ(scenarios::ReskinBase("<Category>eLocomotoves</Category>", "Z:\\RW"), "");
}

TEST(StockClass, BlueprintFilesThroughTheConverter) {
  TempFolders folders;
  const fs::path assets = folders.SimulatorNative() / "Assets/Veld/Stock";
  // Returns the new file's path, which is why it uses EXPECT_TRUE: ASSERT_TRUE contains a plain
  // return and does not compile in a function with a result. All calls share one source.xml, which
  // the next call overwrites.
  auto make = [&](const std::string& relative, const std::string& xml) {
    const fs::path source = folders.Root() / "source.xml";
    TempFolders::WriteFile(source, xml);
    fs::create_directories((assets / relative).parent_path());
    EXPECT_TRUE(converter::ToBin(paths::ToInternal(source), paths::ToInternal(assets / relative))) << relative;
    return paths::ToInternal(assets / relative);
  };
  const std::string tender = make("Steam/Tender.bin", Blueprint("cTenderBlueprint", Names("Tender")));
  const std::string engine =
      make("Diesel/Base.bin", Blueprint("cEngineBlueprint", Names("Class 66"),
                                        "<EngineType d:type=\"cDeltaString\">Diesel</EngineType>"
                                        "<cEngineComponentBlueprint/>"));
  // Carries no EngineType of its own. Its ids lead to Veld\Stock\Diesel\Base.bin, the engine made
  // just above, so that file must exist before the reskin is examined.
  const std::string reskin = make(
      "Diesel/Reskin.bin",
      Blueprint("cReskinBlueprint", Names("Class 66 in blue"),
                "<Category d:type=\"cDeltaString\">eLocomotoves</Category><ReskinAssetBpId><iBlueprintLibrary-"
                "cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID><Provider "
                "d:type=\"cDeltaString\">Veld</Provider><Product d:type=\"cDeltaString\">Stock</Product></"
                "iBlueprintLibrary-cBlueprintSetID></BlueprintSetID><BlueprintID "
                "d:type=\"cDeltaString\">Diesel\\Base.xml</BlueprintID></iBlueprintLibrary-cAbsoluteBlueprintID></"
                "ReskinAssetBpId>"));
  TempFolders::WriteFile(assets / "Broken.bin", "not a blueprint");
  const scenarios::StockReader reader{converter::Kind::Native, folders.Program() + "\\TempFiles\\temp.xml",
                                      folders.Simulator(), "English"};

  // 7 is neither of the two answers, so a function that failed to set the flag would be noticed.
  // "kept" does the same for the texts, which a no must leave alone.
  int16_t flag = 7;
  std::string name = "kept", type = "kept";
  scenarios::IsItAWagon(reader, tender, flag, name);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(name, "kept") << "a no leaves the name";
  scenarios::IsItALoco(reader, tender, flag, name, type);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(type, "kept");
  scenarios::IsItATender(reader, tender, flag, name);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(name, "Tender");

  scenarios::IsItALoco(reader, engine, flag, name, type);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(name, "Class 66");
  EXPECT_EQ(type, "Diesel");
  // The engine before left "Diesel" here. Without this reset the check below would pass even if
  // the base blueprint had not been read.
  type = "kept";
  scenarios::IsItALoco(reader, reskin, flag, name, type);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(name, "Class 66 in blue") << "a reskin keeps its own name";
  EXPECT_EQ(type, "Diesel") << "and takes its base blueprint's engine type";

  // The whole decision: a wide search for electric stock refuses the diesel, a Steam
  // search takes the tender.
  EXPECT_FALSE(scenarios::MatchStockFile(reader, {"Electric", true}, engine));
  // The path splits at the folders after Assets: Veld is the provider, Stock the product, and the
  // rest becomes the id with .xml as its ending. The name comes from the blueprint and not from
  // the file name.
  const std::optional<scenarios::StockEntry> steam = scenarios::MatchStockFile(reader, {"Steam", true}, tender);
  ASSERT_TRUE(steam);
  EXPECT_EQ(steam->name, "Tender");
  EXPECT_EQ(steam->blueprintId, "Steam\\Tender.xml");
  EXPECT_EQ(steam->product, "Stock");

  // A file the converter cannot read is none of the three, without a message.
  for (int i = 0; i < 3; ++i) {
    // Set back in each round, or the 0 from the round before would hide a function that leaves the
    // flag untouched.
    flag = 7;
    if (i == 0) scenarios::IsItATender(reader, paths::ToInternal(assets / "Broken.bin"), flag, name);
    if (i == 1) scenarios::IsItAWagon(reader, paths::ToInternal(assets / "Broken.bin"), flag, name);
    if (i == 2) scenarios::IsItALoco(reader, paths::ToInternal(assets / "Broken.bin"), flag, name, type);
    EXPECT_EQ(flag, 0) << i;
  }
  EXPECT_FALSE(fs::exists(folders.ProgramNative() / "TempFiles/temp.xml")) << "the work file goes once read";
}

// Only the text of the path is judged here, so none of these files has to exist. The result lists
// the kinds to try in order, and an empty list means that the file need not be opened at all.
TEST(StockClass, WhichFilesTheSearchTestsByTheirPath) {
  using scenarios::StockTest;
  using Tests = std::vector<StockTest>;
  const Tests none, loco{StockTest::Locomotive}, wagon{StockTest::Wagon}, tender{StockTest::Tender},
      unit{StockTest::Locomotive, StockTest::Wagon}, steamWide{StockTest::Locomotive, StockTest::Tender};
  const std::string rv = "Z:\\RW\\Assets\\Veld\\Stock\\RailVehicles\\";
  // With wide off, the folder names decide. A file directly in Electric passes a Diesel search,
  // but one in Electric\Bogie passes only an Electric search. Names further up count as well: EMU
  // below DieselPack and DMU below ElectricPack give nothing, while DMU below Stock gives
  // locomotive and wagon.
  const struct {
    std::string path, type;
    bool wide;
    Tests tests;
  } cases[] = {
      {rv + "Electric\\Class90.bin", "Diesel", false, loco},  // the type is the folder's business
      {rv + "Electric\\Bogie\\Class90.bin", "Electric", false, loco},
      {rv + "Electric\\Bogie\\Class90.bin", "Diesel", false, none},
      {rv + "Electric\\Bogie\\Class90.bin", "Steam", false, none},
      {"Z:\\RW\\Assets\\Veld\\DieselPack\\RailVehicles\\EMU\\Car.bin", "EMU", false, none},
      {"Z:\\RW\\Assets\\Veld\\ElectricPack\\RailVehicles\\DMU\\Car.bin", "DMU", false, none},
      {rv + "DMU\\Car.bin", "DMU", false, unit},
      {rv + "Diesel\\class66DIGITS.bin", "Steam", false, none},  // "Digit" anywhere, any case
      {rv + "Diesel\\Cameras.bin", "Electric", false, none},
      {rv + "Diesel\\Simulation\\Engine.bin", "Diesel", false, none},
      {rv + "Diesel\\Simulation.bin", "Diesel", false, loco},  // "\Simulation\" needs its closing "\"
      {rv + "Steam\\Simulation.bin", "Tender", false, none},   // "\Simulation" does not
      {rv + "Steam\\Tender.bin", "Tender", false, tender},
      {rv + "Freight\\HTA.bin", "Freight", false, wagon},
      {rv + "Passenger\\Mk3.bin", "Freight", false, none},
      {rv + "Freight\\HTA.bin", "Passenger", false, none},
      {rv + "Freight\\HTA.bin.bak", "Freight", false, none},  // only names ending in ".bin"
      {rv + "Freight\\HTA.bin", "Hovercraft", false, none},
      {"C:\\Program Files\\Steam\\steamapps\\common\\RailWorks\\Assets\\V\\S\\RailVehicles\\DMU\\Car.bin", "DMU", false,
       unit},  // "Steam\" before steamapps excludes nothing
      {"Z:\\RW\\Assets\\Veld\\Stock\\Engines\\Loco.bin", "Steam", true, steamWide},
      {"Z:\\RW\\Assets\\Veld\\Stock\\Engines\\Loco.bin", "EMU", true, loco},
      {"Z:\\RW\\Assets\\Veld\\Stock\\Cars\\Coach.bin", "Passenger", true, wagon},
      {"Z:\\RW\\Assets\\Veld\\Stock\\Cars\\Textures\\Coach.bin", "Passenger", true, none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scenarios::StockTestsFor(c.path, {c.type, c.wide}), c.tests) << c.type << " " << c.path;

  // A wide search has no type folder to go by, so the blueprint's engine type decides, compared
  // without case: DMU accepts diesel, EMU does not.
  EXPECT_TRUE(scenarios::EngineTypeFits({"DMU", true}, "diesel"));
  EXPECT_FALSE(scenarios::EngineTypeFits({"EMU", true}, "Diesel"));
  EXPECT_TRUE(scenarios::EngineTypeFits({"Steam", false}, "Electric")) << "a RailVehicles search takes any";

  // The simulator folder is compared without case, but the parts of the entry keep the spelling of
  // the path. Paths outside that folder, or too short to hold both provider and product, give no
  // entry.
  const std::optional<scenarios::StockEntry> entry = scenarios::StockEntryOf(
      "z:\\rw\\assets\\Veld\\Stock\\RailVehicles\\Diesel\\Class 66.bin", "Z:\\RW", "Class 66");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->provider, "Veld");
  EXPECT_EQ(entry->product, "Stock");
  EXPECT_EQ(entry->blueprintId, "RailVehicles\\Diesel\\Class 66.xml");
  EXPECT_FALSE(scenarios::StockEntryOf("Z:\\Elsewhere\\Veld\\Stock\\Loco.bin", "Z:\\RW", "x"));
  EXPECT_FALSE(scenarios::StockEntryOf("Z:\\RW\\Assets\\Veld\\Loco.bin", "Z:\\RW", "x")) << "no product folder";
}

TEST(StockClass, TheSearchWalksLevelByLevelAndSkipsPartFolders) {
  TempFolders folders;
  const fs::path stock = folders.SimulatorNative() / "Assets/Veld/Stock/RailVehicles";
  auto make = [&](const std::string& relative, const std::string& english) {
    const fs::path source = folders.Root() / "source.xml";
    // Each file is a valid diesel engine, so a missing name in the result can be due only to the
    // folder it lies in.
    TempFolders::WriteFile(source,
                           Blueprint("cEngineBlueprint", Names(english),
                                     "<EngineType d:type=\"cDeltaString\">Diesel</EngineType><cEngineComponentBlueprint/>"));
    fs::create_directories((stock / relative).parent_path());
    // A failed ASSERT leaves just this lambda and not the test; the missing name then shows up in
    // the comparison below.
    ASSERT_TRUE(converter::ToBin(paths::ToInternal(source), paths::ToInternal(stock / relative)));
  };
  make("Diesel/b/Engine/Deep.bin", "Deep");
  make("Diesel/Top.bin", "Top");
  make("Diesel/a/Engine/Simulation/Below/No.bin", "Below it");  // below a Simulation folder: not entered
  make("Diesel/a/Engine/Textures/No.bin", "Textures");
  make("Diesel/a/DriverCab/No.bin", "Driver cab");
  make("Diesel/a/Engine/Loco.bin", "Loco");
  const scenarios::StockReader reader{converter::Kind::Native, folders.Program() + "\\TempFiles\\temp.xml",
                                      folders.Simulator(), "English"};
  // Top lies in the starting folder, Loco and Deep two levels below it in a\Engine and b\Engine.
  // Top therefore comes first, and Loco comes before Deep although Deep was written first.
  std::vector<std::string> names;
  scenarios::SearchStock(reader, {"Diesel", false}, paths::ToInternal(stock / "Diesel"), [] { return false; },
                         [&](scenarios::StockEntry e) { names.push_back(e.name); });
  EXPECT_EQ(names, (std::vector<std::string>{"Top", "Loco", "Deep"}));
  names.clear();
  // The first question is answered with go on, the second with stop. Not even Top may be reported,
  // so the walk has to ask again before it hands over its first entry.
  int asked = 0;
  scenarios::SearchStock(reader, {"Diesel", false}, paths::ToInternal(stock / "Diesel"), [&] { return ++asked > 1; },
                         [&](scenarios::StockEntry e) { names.push_back(e.name); });
  EXPECT_EQ(names, (std::vector<std::string>{})) << "a stop ends the walk";
  EXPECT_TRUE(scenarios::SkippedStockFolder("Z:\\A\\Cameras"));
  // A Simulation folder is not skipped by its name, unlike Cameras; the walk just does not go on
  // below it.
  EXPECT_FALSE(scenarios::SkippedStockFolder("Z:\\A\\Simulation"));
}
