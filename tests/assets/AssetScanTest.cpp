/*
 * Checks the asset scan from its text helpers up to the handlers that turn one found file into a
 * row of the list. The first tests feed path splitting, word lists, display names and
 * classification directly from tables. The fixture tests then send found files through the two
 * handlers, with hooks that collect rows, invalid names and conversions in vectors. Switches are
 * kept in the fixture's state and in globals such as CategoryFilter, so they stay in force from
 * one file to the next. The order of calls matters too, because a row ends in a running number.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assets/AssetScan.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintText.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "support/ScriptNames.h"
#include "support/TempFolders.h"

namespace {

using assets::AssetPathParts;

TEST(AssetScanText, PathSplitsAfterAWholeAssetsOrContentFolder) {
  struct Case {
    const char* what;
    // The simulator folder decides which Assets counts. In the second case a split at the first
    // folder of that name would give provider "RW" and product "Assets" instead of "Kuju" and
    // "Rail".
    std::string path, simulator;
    bool allowContent;
    AssetPathParts::Result result;
    // These stay empty unless the result is Ok: "Z:\RW\Assets\Kuju\a.bin" has no product folder,
    // so even "Kuju" is not handed back as a provider.
    std::string provider, product, rest;
    bool underContent;
  } cases[] = {
      {"below the simulator's own Assets", "Z:\\RW\\Assets\\Kuju\\Rail\\RailVehicles\\a.bin", "Z:\\RW", true,
       AssetPathParts::Ok, "Kuju", "Rail", "RailVehicles\\a.bin", false},
      {"the simulator folder itself lies in a folder named Assets",
       "Z:\\Assets\\RW\\Assets\\Kuju\\Rail\\a.bin", "Z:\\Assets\\RW", true, AssetPathParts::Ok, "Kuju", "Rail",
       "a.bin", false},
      {"a folder merely holding the word never counts", "Z:\\MyAssets\\x\\Assets\\Kuju\\Rail\\a.bin", "", true,
       AssetPathParts::Ok, "Kuju", "Rail", "a.bin", false},
      {"case of the folder name", "Z:\\rw\\assets\\kuju\\rail\\A.BIN", "Z:\\RW", false, AssetPathParts::Ok,
       "kuju", "rail", "A.BIN", false},
      {"Content when there is no Assets", "Z:\\RW\\Content\\Prov\\Prod\\b.bin", "Z:\\RW", true,
       AssetPathParts::Ok, "Prov", "Prod", "b.bin", true},
      {"plain rows take Assets only", "Z:\\RW\\Content\\Prov\\Prod\\b.bin", "Z:\\RW", false,
       AssetPathParts::NotInAssetTree, "", "", "", false},
      {"a file named Assets is no folder", "Z:\\RW\\x\\Assets", "", true, AssetPathParts::NotInAssetTree, "", "",
       "", false},
      {"directly in a provider folder", "Z:\\RW\\Assets\\Kuju\\a.bin", "Z:\\RW", true,
       AssetPathParts::NoProductFolder, "", "", "", false},
      {"directly in Assets", "Z:\\RW\\Assets\\a.bin", "Z:\\RW", true, AssetPathParts::NoProductFolder, "", "",
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AssetPathParts p = assets::SplitAssetPath(c.path, c.allowContent, c.simulator);
    EXPECT_EQ(p.result, c.result);
    EXPECT_EQ(p.provider, c.provider);
    EXPECT_EQ(p.product, c.product);
    EXPECT_EQ(p.path, c.rest);
    EXPECT_EQ(p.underContent, c.underContent);
  }
}

TEST(AssetScanText, RollingStockWordListsAndDefaultFolders) {
  struct Case {
    std::string path;
    // The expected answers for the long list (second argument false) and the short one (true).
    // Words match inside a longer name and in any case, which is why "number_plate.bin" is
    // excluded.
    bool addToList, quickDrive;
  } cases[] = {
      {"Z:\\A\\Assets\\K\\P\\RailVehicles\\Bogies\\b.bin", true, true},
      {"Z:\\A\\Assets\\K\\P\\RailVehicles\\Engine\\number_plate.bin", true, true},  // "Number" in the name
      {"Z:\\A\\Assets\\K\\P\\Signs\\s.bin", true, false},  // "\Sign" is only in the long list
      {"Z:\\A\\Assets\\K\\P\\Station\\s.bin", true, false},  // the short list says "Stations"
      {"Z:\\A\\Assets\\K\\P\\Stations\\s.bin", true, true},
      {"Z:\\A\\Assets\\K\\P\\Bridge\\b.bin", true, false},
      {"Z:\\A\\Assets\\K\\P\\RailVehicles\\Engine\\loco.bin", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assets::HoldsExcludedWord(c.path, false), c.addToList) << c.path;
    EXPECT_EQ(assets::HoldsExcludedWord(c.path, true), c.quickDrive) << c.path;
  }
  // Both parts are needed: a RailVehicles folder and a known folder somewhere below it. Another
  // level between them does no harm, but "Wagons" is not a known folder, and "Freight" does not
  // count below "Stock".
  EXPECT_TRUE(assets::InDefaultRollingStockFolder("Z:\\A\\Assets\\K\\P\\RailVehicles\\X\\Freight\\w.bin"));
  EXPECT_TRUE(assets::InDefaultRollingStockFolder("Z:\\A\\assets\\K\\P\\railvehicles\\engine\\l.bin"));
  EXPECT_FALSE(assets::InDefaultRollingStockFolder("Z:\\A\\Assets\\K\\P\\RailVehicles\\Wagons\\w.bin"));
  EXPECT_FALSE(assets::InDefaultRollingStockFolder("Z:\\A\\Assets\\K\\P\\Stock\\Freight\\w.bin"));
}

TEST(AssetScanText, DisplayNameFallsBackToEnglishThenNoName) {
  TempFolders folders;  // error log
  std::string name;
  // The English text comes first and the French second. There is no German one, so asking for
  // German below must give the English text.
  const std::string both = Blueprint("cWagonBlueprint", Named("Coach &amp; Van", "Voiture \xC3\xA9t\xC3\xA9"));
  assets::GetName(both, name, "French");
  EXPECT_EQ(name, "Voiture \xE9t\xE9") << "decoded for display";
  assets::GetName(both, name, "German");
  EXPECT_EQ(name, "Coach & Van");
  // A Name element with bare text holds no language element, so there is nothing to fall back to
  // and the fixed text "No Name" results.
  assets::GetName(Blueprint("cWagonBlueprint", Element("Name", "x")), name, "English");
  EXPECT_EQ(name, "No Name");
  {
    // The unclosed element raises an error box that mentions GetName. The script has to exist
    // before the call, so that the box finds its answer.
    ui::Script script;
    script.Answer(ui::vbOK, "GetName");
    assets::GetName("<R><French>broken", name, "French");
    EXPECT_EQ(name, "No Name") << "an unreadable name counts as empty";
  }
  // There is no fixture here to clean up, so the test resets the globals itself. The checks above
  // are EXPECTs, which carry on after a failure, so a failed one does not skip this line.
  ResetSharedState();
}

// A display name in any script (UTF-8, a character reference, an entity) is listed as a
// person reads it.
TEST(AssetScanText, DisplayNamesInAnyScriptAreListedAsAPersonReadsThem) {
  TempFolders folders;  // error log
  for (const scriptnames::Name& c : scriptnames::Names()) {
    std::string name;
    assets::GetName(Blueprint("cWagonBlueprint", Named(c.value)), name, "English");
    // The name is stored as c.value, in whichever spelling the table has, while c.utf8 is the text
    // to be read. The list works in code page 1252, so the expected text is converted to it before
    // comparing.
    EXPECT_EQ(name, cp1252::FromUtf8(c.utf8)) << c.utf8;
  }
  ResetSharedState();
}

TEST(AssetScanText, BlueprintClassAndClassification) {
  // The leading "c" is dropped from the class, and text without a blueprint class gives an empty
  // string.
  EXPECT_EQ(assets::BlueprintClass(Blueprint("cWagonBlueprint", "")), "WagonBlueprint");
  EXPECT_EQ(assets::BlueprintClass(Blueprint("cEngineBlueprint d:id=\"5\"", "")), "EngineBlueprint d:id=\"5\"")
      << "attributes become part of the class";
  EXPECT_EQ(assets::BlueprintClass("<R><x/></R>"), "");

  struct Case {
    const char* what;
    std::string xml;
    // Only a lower-case "e" in front is cut off a category. Engines, wagons, tenders and sections
    // settle inScene by their kind, so a Diesel engine with "eFalse" still says "Yes"; other
    // blueprints take it from ValidInScenarios, and it stays empty when that is absent.
    std::string category, inScene;
  } cases[] = {
      {"category with a lower-case e", Blueprint("cSceneryBlueprint", Element("Category", "eBuildings")),
       "Buildings", ""},
      {"capital E stays", Blueprint("cSceneryBlueprint", Element("Category", "EBuildings")), "EBuildings", ""},
      {"category and scenario use",
       Blueprint("cSceneryBlueprint", Element("Category", "eTrees") + Element("ValidInScenarios", "eFALSE")),
       "Trees", "No"},
      {"scenario use true", Blueprint("cSceneryBlueprint", Element("ValidInScenarios", "etrue")), "", "Yes"},
      {"other scenario use shown as it is", Blueprint("cSceneryBlueprint", Element("ValidInScenarios", "eMaybe")),
       "", "eMaybe"},
      {"engine type", Blueprint("cEngineBlueprint", Element("EngineType", "Electric")), "Electric", "Yes"},
      {"a kind skips the scenario use",
       Blueprint("cEngineBlueprint", Element("EngineType", "Diesel") + Element("ValidInScenarios", "eFalse")),
       "Diesel", "Yes"},
      {"passenger wagon", Blueprint("cWagonBlueprint", Element("WagonType", "ePassenger")), "Passenger", "Yes"},
      {"freight wagon", Blueprint("cWagonBlueprint", Element("WagonType", "eFreight")), "Freight Wagon", "Yes"},
      {"tender", Blueprint("cTenderBlueprint", ""), "Tender", "Yes"},
      {"track section", Blueprint("cTrackSectionBlueprint", ""), "Track Section", "No"},
      {"road section", Blueprint("cRoadSectionBlueprint", ""), "Road Section", "No"},
      {"loft section shows as road section", Blueprint("cLoftSectionBlueprint", ""), "Road Section", "No"},
      {"nothing known", Blueprint("cSceneryBlueprint", ""), "", ""},
  };
  for (const Case& c : cases) {
    const assets::Classification k = assets::Classify(c.xml);
    EXPECT_EQ(k.category, c.category) << c.what;
    EXPECT_EQ(k.inScene, c.inScene) << c.what;
  }
}

// The file handlers with the window's parts replaced: converted text comes from a table.
class FileHandlers : public ::testing::Test {
 protected:
  FileHandlers() {
    // The reset comes before the settings so that it cannot undo them. Found and Xml build their
    // paths on this same "Z:\RW", and the three must agree.
    ResetSharedState();
    SimulatorPath = "Z:\\RW";
    LanguageName = "English";
    // The lambda reads the member at each call, so a test can switch default folders on between
    // two files.
    hooks_.defaultFolders = [this] { return defaultFolders_; };
    hooks_.addRow = [this](const std::string& row) { rows_.push_back(row); };
    hooks_.invalidFile = [this](const std::string& name) { invalid_.push_back(name); };
    hooks_.convert = [this](const std::string& full, const std::string&) {
      // The path is recorded before the lookup, so converted_ counts attempts, including those
      // that give nothing. A path without an entry yields an empty string, which stands for a
      // failed conversion.
      converted_.push_back(full);
      const auto it = xml_.find(full);
      return it == xml_.end() ? std::string() : it->second;
    };
  }
  ~FileHandlers() override { ResetSharedState(); }

  void SP(const std::string& relative) { Found(relative, false); }
  void SQ(const std::string& relative) { Found(relative, true); }
  void Found(const std::string& relative, bool quickDrive) {
    const std::string full = "Z:\\RW\\Assets\\" + relative;
    // The cut falls after the last backslash, so the folder keeps its trailing one: "K\P\x.bin"
    // becomes the name "x.bin" and the folder "Z:\RW\Assets\K\P\".
    const size_t cut = full.rfind('\\') + 1;
    if (quickDrive) assets::SQ_FileMatch(state_, hooks_, full.substr(cut), full.substr(0, cut));
    else assets::SP_FileMatch(state_, hooks_, full.substr(cut), full.substr(0, cut));
  }
  // The key must equal the path built in Found to the letter, since the map compares case.
  // Register the text before the file is handed to a handler.
  void Xml(const std::string& relative, const std::string& xml) { xml_["Z:\\RW\\Assets\\" + relative] = xml; }

  frmAssetsState state_;
  assets::ScanHooks hooks_;
  bool defaultFolders_ = false;
  std::map<std::string, std::string> xml_;
  std::vector<std::string> rows_, invalid_, converted_;
};

TEST_F(FileHandlers, BlueprintRowsCarryEveryColumn) {
  state_.blnConvertBin = true;
  Xml("K\\P\\RailVehicles\\Engine\\loco.bin",
      Blueprint("cEngineBlueprint", Named("Class 66, green") + Element("EngineType", "Diesel") + "\t\t\t<RailVehicleComponent/>\r\n"));
  Xml("K\\P\\RailVehicles\\Engine\\Simulation\\sim.bin", Blueprint("cEngineSimBlueprint", Named("Sim")));
  Xml("K\\P\\Scenery\\unnamed.bin", Blueprint("cSceneryBlueprint", Element("Category", "eTrees")));
  SP("K\\P\\RailVehicles\\Engine\\loco.bin");
  SP("K\\P\\RailVehicles\\Engine\\Simulation\\sim.bin");
  SP("K\\P\\Scenery\\unnamed.bin");
  SP("K\\P\\Scenery\\broken.bin");  // the converter gives nothing
  SP("K\\P\\Scenery\\LOUD.BIN");
  Xml("K\\P\\Scenery\\LOUD.BIN", "");
  SP("K\\P\\Scenery\\notes.txt");
  ASSERT_EQ(rows_.size(), 2u);
  // The columns are provider, product, path, name, scenario use, category, class and number,
  // parted by tabs. The comma in "Class 66, green" is gone from the name.
  EXPECT_EQ(rows_[0], "K\tP\tRailVehicles\\Engine\\loco.bin\tClass 66 green\tYes\tDiesel\tEngineBlueprint\t1");
  // A file that is no blueprint gets a plain row with four empty columns. The unnamed blueprint
  // and the two without converted text give no row and use up no number, so the count goes from 2
  // straight to 3.
  EXPECT_EQ(rows_[1], "K\tP\tScenery\\notes.txt\t\t\t\t\t3") << "the simulation blueprint took number 2";
  EXPECT_FALSE(state_.blnUnderContent);
  EXPECT_EQ(converted_.size(), 5u) << "upper-case .BIN is a blueprint too";
}

TEST_F(FileHandlers, CheapTestsRunBeforeAnyConversion) {
  state_.blnConvertBin = true;
  // Each file up to the first two checks is meant to be stopped by a different test, with the
  // switches turned on one after another. No text is registered for them, so only converted_ shows
  // how far a file came.
  state_.blnExcludePreLoad = true;
  SP("K\\P\\PreLoad\\consist.bin");
  SP("K\\P\\Pack.ap");
  state_.missingAssetsMode = true;
  state_.strMissingName = "wanted.bin";
  SP("K\\P\\Scenery\\other.bin");
  // Left on, the missing-name test would stop the following files before the tests they are meant
  // for.
  state_.missingAssetsMode = false;
  state_.blnRollingStockOnly = true;
  SP("K\\P\\RailVehicles\\Bogies\\bogie.bin");
  defaultFolders_ = true;
  SP("K\\P\\RailVehicles\\Wagons\\w.bin");
  EXPECT_TRUE(converted_.empty());
  EXPECT_TRUE(rows_.empty());
  // "Freight" is a default folder, so this file reaches the converter. It gets an empty text back,
  // and therefore only the attempt is counted.
  SP("K\\P\\RailVehicles\\Freight\\w.bin");
  EXPECT_EQ(converted_.size(), 1u);
}

TEST_F(FileHandlers, RollingStockOnlyKeepsRailVehiclesAndReskins) {
  state_.blnConvertBin = true;
  state_.blnRollingStockOnly = true;
  Xml("K\\P\\RailVehicles\\Freight\\w.bin",
      Blueprint("cWagonBlueprint", Named("Wagon") + "\t\t\t<RailVehicleComponent/>\r\n"));
  // The reskin has no RailVehicleComponent element, unlike the wagon, and is listed all the same;
  // the house has none either and is dropped.
  Xml("K\\P\\Skins\\r.bin", Blueprint("cReskinBlueprint", Named("Reskin")));
  Xml("K\\P\\Houses\\h.bin", Blueprint("cSceneryBlueprint", Named("House")));
  SP("K\\P\\RailVehicles\\Freight\\w.bin");
  SP("K\\P\\Skins\\r.bin");
  SP("K\\P\\Houses\\h.bin");
  ASSERT_EQ(rows_.size(), 2u);
  EXPECT_NE(rows_[0].find("Freight Wagon"), std::string::npos);
  EXPECT_EQ(rows_[1], "K\tP\tSkins\\r.bin\tReskin\tNo\t\tReskinBlueprint\t2");
}

TEST_F(FileHandlers, CategoryFilterWithFreightMeaningFreightWagons) {
  state_.blnConvertBin = true;
  CategoryFilter = "Freight";
  // No WagonType is given, and such a wagon counts as "Freight Wagon". That is why it passes the
  // filter while the passenger coach does not.
  Xml("K\\P\\a\\w.bin", Blueprint("cWagonBlueprint", Named("Wagon")));
  Xml("K\\P\\a\\c.bin", Blueprint("cWagonBlueprint", Named("Coach") + Element("WagonType", "ePassenger")));
  Xml("K\\P\\a\\e.bin", Blueprint("cSceneryBlueprint", Named("Empty") + Element("Category", "")));
  SP("K\\P\\a\\w.bin");
  SP("K\\P\\a\\c.bin");
  SP("K\\P\\a\\e.bin");
  // The handler rewrites the global itself, because the category is called "Freight Wagon" in the
  // rows and plain "Freight" would not equal it.
  EXPECT_EQ(CategoryFilter, "Freight Wagon");
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_NE(rows_[0].find("\tWagon\t"), std::string::npos);
  CategoryFilter.clear();
  SP("K\\P\\a\\e.bin");
  ASSERT_EQ(rows_.size(), 2u) << "an empty category is listed while no category is asked for";
  // The scenario use reads "No" although the blueprint does not mention it. The number is 2, as
  // the files turned away by the filter used none.
  EXPECT_EQ(rows_[1], "K\tP\ta\\e.bin\tEmpty\tNo\t\tSceneryBlueprint\t2");
}

TEST_F(FileHandlers, InvalidPlacesAndPlainRows) {
  SP("K\\direct.bin");  // directly in a provider folder
  EXPECT_EQ(invalid_, std::vector<std::string>{"direct.bin"});
  EXPECT_TRUE(rows_.empty());
  SP("K\\P\\x.bin");  // no converting scan yet: a plain row
  ASSERT_EQ(rows_.size(), 1u);
  // The number is 2 because the invalid file before it took 1, though it got no row.
  EXPECT_EQ(rows_[0], "K\tP\tx.bin\t\t\t\t\t2");
  state_.blnConvertBin = true;
  state_.blnZeroLengthScan = true;
  SP("K\\P\\y.bin");
  EXPECT_EQ(rows_.back(), "K\tP\ty.bin\t\t\t\t\t3") << "a zero-length scan never converts";
  EXPECT_TRUE(converted_.empty());
}

TEST_F(FileHandlers, QuickDriveListTakesOnlyPreLoadAndKeepsUnnamedBlueprints) {
  state_.blnConvertBin = true;
  state_.blnExcludePreLoad = true;
  Xml("K\\P\\PreLoad\\consist.bin", Blueprint("cConsistBlueprint", Element("Name", "x")));
  SQ("K\\P\\Scenery\\tree.bin");
  // The quick drive handler takes this file in spite of blnExcludePreLoad, and lists it as "No
  // Name" where the other handler drops an unnamed blueprint. Number 1 shows that tree.bin used
  // none.
  SQ("K\\P\\PreLoad\\consist.bin");
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_EQ(rows_[0], "K\tP\tPreLoad\\consist.bin\tNo Name\tNo\t\tConsistBlueprint\t1");
  // Rolling stock only: the short word list, skipped when the path holds the category.
  state_.blnRollingStockOnly = true;
  Xml("K\\P\\PreLoad\\Consist2\\c.bin",
      Blueprint("cConsistBlueprint", Named("QD") + "\t\t\t<RailVehicleComponent/>\r\n"));
  SQ("K\\P\\PreLoad\\Consist2\\c.bin");
  EXPECT_EQ(rows_.size(), 2u) << "\"Consist\" is only in the long word list";
  Xml("K\\P\\PreLoad\\Audio\\a.bin",
      Blueprint("cConsistBlueprint", Named("A") + "\t\t\t<RailVehicleComponent/>\r\n"));
  // Comparing with the count so far keeps the next two checks independent of how many conversions
  // came earlier.
  const size_t before = converted_.size();
  SQ("K\\P\\PreLoad\\Audio\\a.bin");
  EXPECT_EQ(converted_.size(), before) << "\"Audio\" is in the short list";
  CategoryFilter = "Audio";
  SQ("K\\P\\PreLoad\\Audio\\a.bin");
  EXPECT_EQ(converted_.size(), before + 1) << "the word test is skipped when the path holds the category";
  EXPECT_EQ(rows_.size(), 2u) << "and the category filter still applies";
}

}  // namespace
