#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codec/SerzCodec.h"
#include "routes/TileEdits.h"
#include "routes/TileFixtures.h"
#include "platform/Cp1252.h"
#include "support/ScriptNames.h"
#include "support/TempFolders.h"

using tilefix::Ref;
using tileedit::Item;

namespace {

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(TileItemCell, SplitsProviderProductPathAndLabel) {
  struct Case {
    const char* cell;
    bool ok;
    const char* provider;
    const char* product;
    const char* id;
    const char* label;
  };
  const Case cases[] = {
      {"Z:\\Sim\\Assets\\Kuju\\RailSimulator\\Scenery\\Tree.bin (Scenery Item)", true, "Kuju", "RailSimulator",
       "Scenery\\Tree.xml", "(Scenery Item)"},
      {"Z:\\Sim\\Assets\\P\\Q\\a\\b.bin", true, "P", "Q", "a\\b.xml", ""},
      {"Z:\\Sim\\Assets\\P\\Q\\x.bin  (Loft Item) ", true, "P", "Q", "x.xml", "(Loft Item)"},
      {"Z:\\Sim\\Assets\\P\\x.bin", false, "", "", "", ""},  // no product folder
      {"Z:\\Sim\\Assets\\P\\Q\\x.xml", false, "", "", "", ""},  // no ".bin"
      {"Z:\\Sim\\Content\\x.bin", false, "", "", "", ""},  // no "Assets"
      {"", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const auto item = tileedit::ParseItemCell(c.cell);
    ASSERT_EQ(item.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(item->provider, c.provider);
    EXPECT_EQ(item->product, c.product);
    EXPECT_EQ(item->blueprintId, c.id);
    EXPECT_EQ(item->kindLabel, c.label);
  }
  EXPECT_EQ(tileedit::KindOfLabel("(Scenery Item)"), 1);
  EXPECT_EQ(tileedit::KindOfLabel("(Loft Item)"), 2);
  EXPECT_EQ(tileedit::KindOfLabel("(Road Item)"), 3);
  EXPECT_EQ(tileedit::KindOfLabel("(Track Item)"), 4);
  EXPECT_EQ(tileedit::KindOfLabel("(scenery item)"), 0);
  EXPECT_EQ(tileedit::TileFolderOfKind(2), "\\Networks\\Loft Tiles");
}

// Only the references whose whole path, provider and product name the item change;
// a reference of another provider, a longer path holding the item's, and a path in
// other letter cases are told apart.
TEST(TileReferences, SubstituteChangesOnlyTheItemsOwnReferences) {
  const std::string longProvider = "AVeryLongProviderNameOfMoreThanSixteen";
  std::string xml = tilefix::Tile({{"Kuju", "RS", "Scenery\\Tree.xml"},
                                   {"Other", "RS", "Scenery\\Tree.xml"},
                                   {"Kuju", "RS", "Scenery\\Tree.xml.old\\Scenery\\Tree.xml"},
                                   {"kuju", "rs", "SCENERY\\tree.XML"},
                                   {longProvider, "P2", "Scenery\\Tree.xml"}});
  const int changed = tileedit::Substitute(xml, {"Kuju", "RS", "Scenery\\Tree.xml", ""},
                                           {"New & Co", "NP", "Scenery\\Oak.xml", ""});
  EXPECT_EQ(changed, 2);
  const auto refs = tileedit::References(xml);
  ASSERT_EQ(refs.size(), 5u);
  EXPECT_EQ(refs[0].provider, "New & Co");  // decoded from its entity
  EXPECT_EQ(refs[0].blueprintId, "Scenery\\Oak.xml");
  EXPECT_EQ(refs[1].provider, "Other");
  EXPECT_EQ(refs[2].blueprintId, "Scenery\\Tree.xml.old\\Scenery\\Tree.xml");
  EXPECT_EQ(refs[3].product, "NP");
  EXPECT_EQ(refs[4].provider, longProvider);
  EXPECT_NE(xml.find(">New &amp; Co</Provider>"), std::string::npos);
  // The long provider's own reference changes when it is the item.
  EXPECT_EQ(tileedit::Substitute(xml, {longProvider, "P2", "Scenery\\Tree.xml", ""}, {"A", "B", "C.xml", ""}), 1);
  EXPECT_EQ(tileedit::References(xml)[4].provider, "A");
  EXPECT_EQ(tileedit::References(xml)[3].provider, "New & Co");
}

TEST(TileReferences, EncodedPathsAndAccentsAreMatchedDecoded) {
  std::string xml = tilefix::Tile({{"Kuju", "RS", "Scenery\\Fish &amp; Chips \xc3\xa9t\xc3\xa9.xml"}});
  EXPECT_EQ(tileedit::EmptyReferences(xml, {"Kuju", "RS", "Scenery\\Fish & Chips \xe9t\xe9.xml", ""}), 1);
  EXPECT_EQ(tileedit::References(xml)[0].blueprintId, "");
  EXPECT_EQ(Count(xml, "<Provider d:type=\"cDeltaString\"></Provider>"), 1);
}

TEST(TileReferences, RemovalCutsOnlyTheHoldingEntity) {
  std::string xml = tilefix::Tile({{"Kuju", "RS", "a.xml"}, {"Kuju", "RS", "b.xml"}, {"Kuju", "RS", "a.xml"}});
  EXPECT_EQ(tileedit::RemoveEntities(xml, {"Kuju", "RS", "a.xml", ""}), 2);
  const auto refs = tileedit::References(xml);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].blueprintId, "b.xml");
  EXPECT_EQ(Count(xml, "<cDynamicEntity "), 1);
  EXPECT_EQ(Count(xml, "</cDynamicEntity>"), 1);
  // A reference outside any entity block is left alone, and nothing loops.
  std::string loose = tilefix::Tile({{"Kuju", "RS", "a.xml"}}, "Network-cLoftRibbon");
  const std::string before = loose;
  EXPECT_EQ(tileedit::RemoveEntities(loose, {"Kuju", "RS", "a.xml", ""}), 0);
  EXPECT_EQ(loose, before);
}

// A grid row names an item as a person reads it; a tile's reference to it holding
// letters in any script (UTF-8, character references, an entity) is substituted and
// removed, and a substitute so named is written in UTF-8 with its entities.
TEST(TileReferences, NamesInAnyScriptAreMatchedAndWrittenAsUtf8) {
  const std::string substitute = scriptnames::kWagon + " & " + scriptnames::kLodz;
  for (const scriptnames::Name& c : scriptnames::Names()) {
    SCOPED_TRACE(c.utf8);
    const std::string shown = cp1252::FromUtf8(c.utf8);
    const Item item{shown, "RS", "Scenery\\" + shown + ".xml", ""};
    const std::vector<Ref> refs = {{c.value, "RS", "Scenery\\" + c.value + ".xml"}, {"Kuju", "RS", "a.xml"}};
    std::string xml = tilefix::Tile(refs);
    EXPECT_EQ(tileedit::References(xml)[0].provider, shown);
    EXPECT_EQ(tileedit::Substitute(xml, item, {cp1252::FromUtf8(substitute), "RS", "Scenery\\Oak.xml", ""}), 1);
    EXPECT_EQ(tileedit::References(xml)[0].provider, cp1252::FromUtf8(substitute));
    EXPECT_EQ(tileedit::References(xml)[1].provider, "Kuju");
    EXPECT_NE(xml.find(">" + scriptnames::kWagon + " &amp; " + scriptnames::kLodz + "</Provider>"), std::string::npos);
    std::string removed = tilefix::Tile(refs);
    EXPECT_EQ(tileedit::RemoveEntities(removed, item), 1);
    ASSERT_EQ(tileedit::References(removed).size(), 1u);
    EXPECT_EQ(tileedit::References(removed)[0].blueprintId, "a.xml");
  }
}

TEST(TilePreload, RebuildsTheBlockFromRowsWithWeatherAndTemplate) {
  const std::string props = tilefix::Document(
      "cRouteProperties",
      tilefix::Reference(1, "WeatherBlueprint", {"Kuju", "Weather", "w.xml"}) +
          "\t<RBlueprintSetPreLoad>\r\n\t\t<old>Gone</old>\r\n\t</RBlueprintSetPreLoad>\r\n"
          "\t<InfrastructureModified d:type=\"bool\">0</InfrastructureModified>\r\n" +
          tilefix::Reference(1, "BlueprintID", {"Tmpl", "Base", "t.xml"}));
  const std::string entry = "<e id=\"xxxxxxxx\"><P>aaaaaa</P><Q>bbbbbb</Q></e>\r\n";
  int next = 0;
  const auto rebuilt = tileedit::RebuildPreload(props, entry, {"Kuju\\RailSimulator", "Smith & Sons\\Line\\Two", "NoSlash", ""},
                                                [&] { return " 1000000" + std::to_string(next++); });
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->find("Gone"), std::string::npos);
  EXPECT_NE(rebuilt->find("<e id=\" 10000000\"><P>Kuju</P><Q>RailSimulator</Q></e>"), std::string::npos);
  EXPECT_NE(rebuilt->find("<P>Smith &amp; Sons</P><Q>Line\\Two</Q>"), std::string::npos);
  EXPECT_EQ(rebuilt->find("NoSlash"), std::string::npos);
  // The weather product follows its provider only before it: an entry of its own.
  EXPECT_NE(rebuilt->find("<P>Kuju</P><Q>Weather</Q>"), std::string::npos);
  EXPECT_NE(rebuilt->find("<P>Tmpl</P><Q>Base</Q>"), std::string::npos);
  EXPECT_EQ(next, 4);
  // Without the block nothing is rebuilt.
  EXPECT_FALSE(tileedit::RebuildPreload(tilefix::Document("cRouteProperties", ""), entry, {"A\\B"}, [] {
    return std::string(" 12345678");
  }));
}

// A tile folder lists its ".bin" files in any letter case, by name with the letter case
// ignored; hidden files, other files and folders are not tiles. A missing folder has none.
TEST(TileFolder, ListsTheBinFilesByNameWithoutHiddenOnes) {
  TempFolders folders;
  const std::filesystem::path tiles = folders.Root() / "Scenery";
  for (const char* name : {"b+000002.bin", "A+000003.BIN", "a+000001.bin", ".hidden.bin", "notes.txt", "c.bin.bak"})
    TempFolders::WriteFile(tiles / name, "x");
  std::filesystem::create_directories(tiles / "folder.bin");
  const std::string folder = folders.Internal("Scenery");
  EXPECT_EQ(tileedit::TileFiles(folder),
            (std::vector<std::string>{folder + "\\a+000001.bin", folder + "\\A+000003.BIN", folder + "\\b+000002.bin"}));
  EXPECT_TRUE(tileedit::TileFiles(folders.Internal("Gone")).empty());
}

// A tile begins with a control record its XML cannot show: the edited tile put in place
// keeps it, and differs from the tile read in the edited reference alone; converted in
// memory or through work files, none of which is left behind.
TEST(TileFolder, AnEditedTileKeepsItsControlRecordAndChangesOnlyTheEdit) {
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "through work files");
    TempFolders t;
    const std::filesystem::path tiles = t.SimulatorNative() / "Content/Routes/R/Scenery";
    const std::string original =
        serz::Encode(tilefix::Tile({{"Acme", "Trees", "Scenery\\Oak.xml"}, {"Acme", "Trees", "Scenery\\Ash.xml"}}),
                     serz::Kept{std::string("\x00\x14\x04\x00\x00", 5)});
    TempFolders::WriteFile(tiles / "+000000+000000.bin", original);
    std::filesystem::create_directories(t.SimulatorNative() / "Work");
    std::string problem;
    tileedit::TileSteps steps;
    steps.inMemory = inMemory;
    if (!inMemory) steps.toXml = [](const std::string& in, const std::string& xml) { return converter::ToXml(in, xml); };
    const tileedit::TileResult result = tileedit::EditTile(
        t.Internal("RailWorks/Content/Routes/R/Scenery/+000000+000000.bin"), t.Internal("RailWorks/Work"), 1,
        [](std::string& text) {
          const size_t at = text.find("Scenery\\Oak.xml");
          if (at == std::string::npos) return 0;
          text.replace(at + 8, 3, "Elm");
          return 1;
        },
        &problem, steps);
    ASSERT_EQ(result, tileedit::TileResult::Replaced) << problem;
    std::string expected = original;
    expected.replace(expected.find("Scenery\\Oak.xml") + 8, 3, "Elm");
    EXPECT_EQ(TempFolders::ReadFile(tiles / "+000000+000000.bin"), expected);
    EXPECT_EQ(TempFolders::ReadFile(tiles / "+000000+000000.bin.bak"), original);
    EXPECT_TRUE(std::filesystem::is_empty(t.SimulatorNative() / "Work"));
  }
}
