// The archive asset browser's rules without its window: the entry filter, provider and
// product of a listed archive, the rows of classified files (and where they differ from
// the asset editor's) and the index lines.
#include <gtest/gtest.h>

#include "archives/ArchiveAssets.h"
#include "assets/AssetScan.h"
#include "assets/BlueprintText.h"
#include "foundation/SharedState.h"

namespace {

TEST(ArchiveAssets, TheEntryListShowsTheFilteredExtensionAndTheRollingStockRule) {
  struct Case {
    const char* name;
    const char* filter;
    bool rollingStockOnly;
    bool listed;
  } cases[] = {
      {"Assets\\K\\P\\RailVehicles\\Diesel\\Engine\\x.bin", "*.bin", true, true},
      {"Assets\\K\\P\\RailVehicles\\Diesel\\Engine\\x.BIN", "*.bin", false, true},
      {"Assets\\K\\P\\RailVehicles\\Diesel\\Bogies\\x.bin", "*.bin", true, false},
      {"Assets\\K\\P\\RailVehicles\\Diesel\\Engine\\FrontBogie\\x.bin", "*.bin", true, false},  // "bogie"
      {"Assets\\K\\P\\RailVehicles\\Freight\\Wagon\\Simulation\\x.bin", "*.bin", true, false},
      {"Assets\\K\\P\\Scenery\\Houses\\x.bin", "*.bin", true, false},
      {"Assets\\K\\P\\Scenery\\Houses\\x.bin", "*.bin", false, true},
      {"Assets\\K\\P\\RailVehicles\\Diesel\\x.bin", "*.bin", true, false},  // no engine folder
      {"Assets\\K\\P\\Scenery\\Interactive\\Crane.bin", "*.bin", true, true},
      {"Assets\\K\\P\\RailVehicles\\Diesel\\Engine\\x.bin", "*.*", false, false},  // "*" is no extension
      {"Assets\\K\\P\\RailVehicles\\Diesel\\Engine\\x.GeoPcDx", "*.bin", false, false},
      {"Assets\\K\\P\\RailVehicles\\Diesel\\Engine\\body.geopcdx", "*.GeoPcDx", true, true},
      {"Readme", "*.Readme", false, true},  // a name without a dot is its own extension
  };
  for (const Case& c : cases)
    EXPECT_EQ(archives::ListsEntry(c.name, archives::FilterExtension(c.filter), c.rollingStockOnly), c.listed)
        << c.name << " " << c.filter << " " << c.rollingStockOnly;
}

TEST(ArchiveAssets, ProviderAndProductComeFromTheLastAssetsFolder) {
  using archives::ProviderProduct;
  auto listed = [](const std::string& folder) {
    const ProviderProduct p = archives::FromListedFolder(folder);
    return p.provider + "|" + p.product;
  };
  EXPECT_EQ(listed("C:\\RW\\Assets\\Kuju\\Pack\\Sub"), "Kuju|Pack\\Sub");
  EXPECT_EQ(listed("C:\\Assets\\RW\\Assets\\Kuju\\Pack"), "Kuju|Pack");
  EXPECT_EQ(listed("C:\\RW\\assets\\Kuju"), "Kuju|");
  EXPECT_EQ(listed("C:\\RW\\Assets"), "|");
  EXPECT_EQ(listed("C:\\RW\\Content"), "|");
  auto archive = [](const std::string& path) {
    const ProviderProduct p = archives::FromArchivePath(path);
    return p.provider + "|" + p.product;
  };
  EXPECT_EQ(archive("C:\\RW\\Assets\\Kuju\\Pack\\Sub\\A.ap"), "Kuju|Pack");
  EXPECT_EQ(archive("C:\\RW\\Assets\\Kuju\\A.ap"), "Kuju|A.ap");
  EXPECT_EQ(archive("C:\\Downloads\\A.ap"), "|");
}

TEST(ArchiveAssets, AnExtractedFileTakesTheNameOfTheLastSelectedEntryOfItsName) {
  const std::vector<std::string> names = {"", "Assets\\A\\loco.bin", "Assets\\B\\LOCO.bin", "Assets\\B\\tex.TgPcDx"};
  EXPECT_EQ(archives::EntryPathFor("loco.bin", names), "Assets\\B\\LOCO.bin");
  EXPECT_EQ(archives::EntryPathFor("tex.tgpcdx", names), "Assets\\B\\tex.TgPcDx");
  EXPECT_EQ(archives::EntryPathFor("other.bin", names), "");
}

// A file extracted with its folders takes the entry of its own path; one extracted bare
// (or under a path no selected entry has) the last entry of its file name.
TEST(ArchiveAssets, AnExtractedFileTakesTheEntryOfItsPath) {
  const std::vector<std::string> names = {"", "Assets\\A\\loco.bin", "Assets\\B\\LOCO.bin", "Assets\\C\\loco.bin"};
  const struct {
    std::string at, entry;
  } cases[] = {
      {"Assets\\A\\loco.bin", "Assets\\A\\loco.bin"},
      {"assets/b/loco.BIN", "Assets\\B\\LOCO.bin"},
      {"\\Assets\\C\\loco.bin", "Assets\\C\\loco.bin"},
      {"loco.bin", "Assets\\C\\loco.bin"},
      {"Elsewhere\\loco.bin", "Assets\\C\\loco.bin"},
      {"Assets\\A\\other.bin", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(archives::EntryPathAt(c.at, names), c.entry) << c.at;
}

// Each case: the XML, the category filter before and after, and the row (empty: none).
TEST(ArchiveAssets, BlueprintsAreClassifiedIntoTheEightColumns) {
  ResetSharedState();
  const archives::RowKey key{"Kuju", "Pack", "RailVehicles\\Engine\\loco.bin"};
  const std::string wagon = Blueprint("cWagonBlueprint", Named("Coach, First") + Element("Note", "Passenger coach"));
  struct Case {
    std::string xml;
    std::string filter, filterAfter;
    std::string row;
  } cases[] = {
      {Blueprint("cEngineBlueprint", Named("Loco") + Element("Category", "eFreight")), "", "",
       "Kuju\tPack\tRailVehicles\\Engine\\loco.bin\tLoco\tNo\tFreight\tEngineBlueprint\t 1"},
      {Blueprint("cEngineBlueprint", Named("Loco") + Element("Category", "eFreight")), "Freight", "Freight Wagon", ""},
      {Blueprint("cEngineBlueprint", Named("Loco") + Element("EngineType", "Diesel")), "", "",
       "Kuju\tPack\tRailVehicles\\Engine\\loco.bin\tLoco\tYes\tDiesel\tEngineBlueprint\t 1"},
      {wagon, "", "", "Kuju\tPack\tRailVehicles\\Engine\\loco.bin\tCoach First\tYes\tPassenger\tWagonBlueprint\t 1"},
      {wagon, "passenger", "passenger",
       "Kuju\tPack\tRailVehicles\\Engine\\loco.bin\tCoach First\tYes\tPassenger\tWagonBlueprint\t 1"},
      {Blueprint("cSceneryBlueprint", Named("Hut") + Element("ValidInScenarios", "eTrue")), "", "",
       "Kuju\tPack\tRailVehicles\\Engine\\loco.bin\tHut\tYes\t\tSceneryBlueprint\t 1"},
      {Blueprint("cSceneryBlueprint", Named("Hut")), "", "",
       "Kuju\tPack\tRailVehicles\\Engine\\loco.bin\tHut\tNo\t\tSceneryBlueprint\t 1"},
      {Blueprint("cSceneryBlueprint", Named("Hut")), "Tender", "Tender", ""},
      {Blueprint("cSceneryBlueprint", Named("Hut") + Element("Category", "")), "", "", ""},
      {Blueprint("cSceneryBlueprint", Element("Note", "nameless")), "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string filter = c.filter;
    int32_t counter = 0;
    EXPECT_EQ(archives::BlueprintRow(c.xml, key, "English", filter, counter), c.row) << c.xml;
    EXPECT_EQ(filter, c.filterAfter);
  }
}

TEST(ArchiveAssets, ASimulationRowIsDroppedAfterItsNumberWasTaken) {
  ResetSharedState();
  std::string filter;
  int32_t counter = 0;
  const std::string xml = Blueprint("cEngineSimulationBlueprint", Named("Sim"));
  EXPECT_EQ(archives::BlueprintRow(xml, {"K", "P", "RailVehicles\\Simulation\\sim.bin"}, "English", filter, counter), "");
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(archives::BlueprintRow(xml, {"K", "P", "loco.bin"}, "English", filter, counter),
            "K\tP\tloco.bin\tSim\tNo\t\tEngineSimulationBlueprint\t 2");
  EXPECT_EQ(archives::OtherFileRow({"K", "P", "Readme.txt"}, counter), "K\tP\tReadme.txt\t\t\t\t\t 3");
  EXPECT_EQ(archives::ThreeFieldRow({"K", "P", "a.TgPcDx"}), "K\tP\ta.TgPcDx");
}

// Where the browser's rules differ from the asset list's, on the same input.
TEST(ArchiveAssets, DiffersFromTheAssetListWhereItsOwnRulesSay) {
  // An empty Category element: the asset list lists the blueprint, the browser does not.
  const std::string emptyCategory = Blueprint("cSceneryBlueprint", Named("Hut") + Element("Category", ""));
  EXPECT_EQ(assets::Classify(emptyCategory).category, "");
  std::string filter;
  int32_t counter = 0;
  EXPECT_EQ(archives::BlueprintRow(emptyCategory, {"K", "P", "x.bin"}, "English", filter, counter), "");
  // "bogie" in any spelling: the browser's rolling-stock rule drops it, the asset list's
  // word list does not hold it.
  const std::string bogie = "Assets\\K\\P\\RailVehicles\\Freight\\Wagon\\FrontBogie\\x.bin";
  EXPECT_FALSE(assets::HoldsExcludedWord(bogie, false));
  EXPECT_FALSE(archives::PassesRollingStockFilter(bogie));
  // The running number: with a leading blank in the browser.
  EXPECT_EQ(archives::Spaced(7), " 7");
  EXPECT_EQ(archives::Spaced(-1), "-1");
}

TEST(ArchiveAssets, AnIndexLineIsTheFolderACommaAndTheNameUnquoted) {
  EXPECT_EQ(archives::IndexLine("D:\\Archives\\Pack.ap"), "D:\\Archives,Pack.ap\r\n");
  EXPECT_EQ(archives::IndexLine("D:\\A, B\\Pack.ap"), "D:\\A, B,Pack.ap\r\n");
}

}  // namespace
