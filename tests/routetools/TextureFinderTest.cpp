// The texture finder over a small asset tree: shapes with seasonal codes, "..\" depths
// and a normal map, a cross section, a decal, a missing entry, a skipped animation and
// the route's terrain with a plain and a lettered texture set.
#include <QApplication>
#include <filesystem>

#include "foundation/Converter.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteCheck.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowFixture.h"
#include "support/ScriptNames.h"

namespace fs = std::filesystem;

namespace {

const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

std::string Shape(const std::string& block, const std::vector<std::string>& refs) {
  std::string x = std::string(kHead) + "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                  "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<" + block + ">\r\n";
  for (const std::string& r : refs) x += "\t\t\t\t<e d:type=\"cDeltaString\">" + r + "</e>\r\n";
  return x + "\t\t\t</" + block + ">\r\n\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
}

class TextureFinderTest : public RouteWindowTest {
 protected:
  std::string Kit(const std::string& rel) const { return SimulatorPath + "\\Assets\\Kit\\Pack\\" + rel; }
  fs::path Native(const std::string& internal) const { return paths::ToNative(internal); }
  void Touch(const std::string& rel) { TempFolders::WriteFile(Native(Kit(rel)), "tex"); }
  // Writes the XML as the binary file `rel` through the converter.
  void Binary(const std::string& rel, const std::string& xml) {
    const fs::path work = folders_.ProgramNative() / "work.xml";
    TempFolders::WriteFile(work, xml);
    fs::create_directories(Native(Kit(rel)).parent_path());
    ASSERT_TRUE(converter::ToBin(paths::ToInternal(work), Kit(rel)).ok) << rel;
  }
  // The used textures the route window `w` holds.
  static std::vector<std::string> Used(frmDelRoute* w) {
    std::vector<std::string> out;
    for (long i = 1; i <= w->Logic().CheckState().UsedTextureCount; ++i)
      out.push_back(std::get<std::string>(w->Logic().State().UsedTextures(i)));
    return out;
  }
};

TEST_F(TextureFinderTest, ShapesCrossSectionsDecalsAndTerrain) {
  fs::create_directories(folders_.ProgramNative() / "TempFiles" / "Routes");
  Binary("Scenery\\Trees\\Tree.GeoPcDx", Shape("TextureByName", {"[09]..\\..\\Textures\\Tree", "Bark_nm", "[00]Leaf"}));
  Binary("Scenery\\Trees\\Pine.GeoPcDx", Shape("TextureByName", {"Needle_nm"}));
  Binary("Track\\Rail.XSec", Shape("Texture", {"[0d]Ballast"}));
  for (const char* t : {"Textures\\Tree.TgPcDx", "Textures\\Tree_WI.TgPcDx", "Scenery\\Trees\\Bark_nm.TgPcDx",
                        "Scenery\\Trees\\Bark_nm_SP.TgPcDx", "Scenery\\Trees\\Bark_nm_WI.TgPcDx",
                        "Scenery\\Trees\\Leaf.TgPcDx", "Track\\Ballast.TgPcDx", "Terrain\\Grass.TgPcDx"})
    Touch(t);
  for (const char* letter : {"A", "B", "D", "E", "F", "G", "H"}) Touch(std::string("Terrain\\Rock_") + letter + ".TgPcDx");
  // The decal's XML as the geometry finder leaves it in TempFiles under its stem.
  Touch("Decals\\Sign.GeoPcDx");
  TempFolders::WriteFile(folders_.ProgramNative() / "TempFiles" / "Routes" / "Sign.xml",
                         "<x><TextureID d:type=\"cDeltaString\">Kit\\Pack\\Decals\\[00]SignTex</TextureID></x>");
  // The terrain blueprint: a plain set, a lettered set, then a name missing entirely.
  std::string terrain = std::string(kHead) + "<cTerrainBlueprint xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n";
  for (const char* base : {"Grass", "Rock", "Mud"}) {
    terrain += "<cMixTexDescriptor d:id=\"1\">\r\n";
    for (const char* tag : {"BaseTextureName", "BaseSpringTextureName", "BaseSummerTextureName",
                            "BaseAutumnTextureName", "BaseWinterTextureName"})
      terrain += std::string("<") + tag + " d:type=\"cDeltaString\">" +
                 (std::string(tag) == "BaseTextureName" ? std::string("Kit\\Pack\\Terrain\\") + base : "") + "</" +
                 tag + ">\r\n";
    terrain += "</cMixTexDescriptor>\r\n";
  }
  Binary("Terrain\\Texturing.bin", terrain + "</cTerrainBlueprint>\r\n");
  const fs::path route = folders_.SimulatorNative() / "TerrainRoute";  // outside the route list
  TempFolders::WriteFile(route / "RouteProperties.xml",
                         "<TerrainBlueprint><Provider>Kit</Provider><Product>Pack</Product>"
                         "<BlueprintID>Terrain\\Texturing.xml</BlueprintID></TerrainBlueprint>");
  RoutePath = paths::ToInternal(route);

  frmDelRoute* w = Open();
  GeometryFiles.ReDim(0, 10);
  const std::vector<std::string> entries = {Kit("Scenery\\Trees\\Tree.GeoPcDx"), Kit("Scenery\\Trees\\Tree.ban"),
                                            "", Kit("Gone.GeoPcDx"), Kit("Track\\Rail.XSec"),
                                            Kit("Decals\\Sign.GeoPcDx"), Kit("Scenery\\Trees\\Pine.GeoPcDx")};
  for (std::size_t i = 0; i < entries.size(); ++i) GeometryFiles(static_cast<long>(i)) = entries[i];
  GeometryFileCount = static_cast<int32_t>(entries.size() - 1);
  w->Check().FindTextures();

  EXPECT_EQ(Used(w), (std::vector<std::string>{
                        Kit("Textures\\Tree.TgPcDx"), Kit("Textures\\Tree_WI.TgPcDx"),
                        // "Bark_nm" carries the code 09; its last candidate exists, so "_nmc" is tried.
                        Kit("Scenery\\Trees\\Bark_nm.TgPcDx"), Kit("Scenery\\Trees\\Bark_nm_SP.TgPcDx"),
                        Kit("Scenery\\Trees\\Bark_nm_WI.TgPcDx"), Kit("Scenery\\Trees\\Leaf.TgPcDx"),
                        Kit("Track\\Ballast.TgPcDx"),
                        // The decal's texture is listed though missing.
                        SimulatorPath + "\\Assets\\Kit\\Pack\\Decals\\SignTex.TgPcDx",
                        // Needle_nm is missing: no "_nmc" test after it.
                        Kit("Terrain\\Grass.TgPcDx"), Kit("Terrain\\Rock_A.TgPcDx"), Kit("Terrain\\Rock_B.TgPcDx"),
                        Kit("Terrain\\Rock_C.TgPcDx"), Kit("Terrain\\Rock_D.TgPcDx"), Kit("Terrain\\Rock_E.TgPcDx"),
                        Kit("Terrain\\Rock_F.TgPcDx"), Kit("Terrain\\Rock_G.TgPcDx"), Kit("Terrain\\Rock_H.TgPcDx")}));
  EXPECT_EQ(w->Check().Report(), Kit("Textures\\Tree_SP.TgPcDx") + " Called by Tree.GeoPcDx\r\n" +
                            Kit("Scenery\\Trees\\Bark_nmc.TgPcDx") + " Called by Tree.GeoPcDx\r\n" +
                            Kit("Gone.GeoPcDx") + "\r\n" +
                            SimulatorPath + "\\Assets\\Kit\\Pack\\Decals\\SignTex.TgPcDx Called by Sign.GeoPcDx\r\n" +
                            Kit("Scenery\\Trees\\Needle_nm.TgPcDx") + " Called by Pine.GeoPcDx\r\n" +
                            Kit("Terrain\\Rock_C.TgPcDx") + " Called by Texturing.bin\r\n" +
                            Kit("Terrain\\Mud.TgPcDx") + " Called by Texturing.bin\r\n");
  // Shapes' working files are gone; the terrain blueprint's stay.
  EXPECT_FALSE(fs::exists(folders_.ProgramNative() / "TempFiles" / "Routes" / "Tree.xml"));
  EXPECT_TRUE(fs::exists(folders_.ProgramNative() / "TempFiles" / "Routes" / "Texturing.xml"));
}

TEST_F(TextureFinderTest, AbortBeforeTheWalkSkipsTheTerrainAndNoTerrainIsNoError) {
  frmDelRoute* w = Open();
  RoutePath = paths::ToInternal(Routes() / Folder('n'));  // no properties at all
  GeometryFiles.ReDim(0, 1);
  GeometryFiles(0) = Kit("Gone.GeoPcDx");
  GeometryFileCount = 0;
  {
    ui::Script script;  // no error box
    w->Check().FindTextures();
  }
  EXPECT_EQ(w->Check().Report(), Kit("Gone.GeoPcDx") + "\r\n");
  w->Check().Report().clear();
  ScanAborted = true;
  w->Check().FindTextures();
  EXPECT_EQ(w->Check().Report(), "");
  ScanAborted = false;
}

}  // namespace

// A shape in a folder named in any script whose textures are named in any script (UTF-8,
// or a character reference) finds each by its own name; only the truly missing one is
// reported, named as a person reads it.
TEST_F(TextureFinderTest, TexturesNamedInAnyScriptAreFound) {
  fs::create_directories(folders_.ProgramNative() / "TempFiles" / "Routes");
  const std::string lodz = scriptnames::kLodz, wagon = scriptnames::kWagon;
  const struct Case {
    std::string entry;  // as the shape's XML holds it
    std::string file;   // the texture's own name below the shape's folder (UTF-8)
    bool onDisk;
  } cases[] = {{"Tekstury\\" + lodz + " \xC3\xB3", "Tekstury\\" + lodz + " \xC3\xB3", true},
               {"&#x8CA8;&#36554;", wagon, true},
               {"Coal &amp; " + wagon, "Coal & " + wagon, true},
               {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", false}};
  const std::string folder = "Scenery\\" + cp1252::FromUtf8(lodz) + "\\";
  std::vector<std::string> entries, used;
  std::string report;
  for (const Case& c : cases) {
    entries.push_back(c.entry);
    const std::string texture = Kit(folder + cp1252::FromUtf8(c.file) + ".TgPcDx");
    if (c.onDisk) {
      TempFolders::WriteFile(Native(texture), "tex");
      used.push_back(texture);
    } else {
      report += texture + " Called by Wagon.GeoPcDx\r\n";
    }
  }
  Binary(folder + "Wagon.GeoPcDx", Shape("TextureByName", entries));
  RoutePath = paths::ToInternal(Routes() / Folder('n'));  // no properties: no terrain
  frmDelRoute* w = Open();
  GeometryFiles.ReDim(0, 1);
  GeometryFiles(0) = Kit(folder + "Wagon.GeoPcDx");
  GeometryFileCount = 0;
  w->Check().FindTextures();
  EXPECT_EQ(Used(w), used);
  EXPECT_EQ(w->Check().Report(), report);
}
