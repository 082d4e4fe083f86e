// The route check's text rules: texture references to candidate files, the shape and
// cross-section reading, decal and terrain names, the distinct list and report names.
#include <gtest/gtest.h>

#include <sstream>

#include "routetools/RouteCheckText.h"

using namespace routescan;

namespace {

struct RefCase {
  std::string shape, reference, carried;  // carried: the code before this reference
  std::vector<std::string> candidates;
};

std::vector<std::string> Resolve(const RefCase& c) {
  std::string r = c.reference;
  std::string code = c.carried;
  if (r.find('[') != std::string::npos) code = TakeSeasonCode(r);
  const std::string prefix = ReferencePrefix(c.shape, r);
  return TextureCandidates(prefix, r, code);
}

TEST(RouteCheckText, ReferencesBecomeCandidatesByDepthFolderNameAndSeason) {
  const std::string tree = "F\\Scenery\\Trees\\Tree.GeoPcDx";
  const RefCase cases[] = {
      {tree, "[09]..\\..\\Textures\\Tree", "",
       {"F\\Textures\\Tree.TgPcDx", "F\\Textures\\Tree_SP.TgPcDx", "F\\Textures\\Tree_WI.TgPcDx"}},
      {tree, "[00]Textures\\Leaf", "", {"F\\Scenery\\Trees\\Textures\\Leaf.TgPcDx"}},
      {tree, "..\\Bark", "", {"F\\Scenery\\Bark.TgPcDx"}},
      {tree, "Bark[08]", "", {"F\\Scenery\\Trees\\Bark.TgPcDx", "F\\Scenery\\Trees\\Bark_WI.TgPcDx"}},
      // No code of its own: the last one carries over; none yet gives the base alone.
      {tree, "Bark", "08", {"F\\Scenery\\Trees\\Bark.TgPcDx", "F\\Scenery\\Trees\\Bark_WI.TgPcDx"}},
      {tree, "Bark", "", {"F\\Scenery\\Trees\\Bark.TgPcDx"}},
      {tree, "[0c]Bark", "", {"F\\Scenery\\Trees\\Bark.TgPcDx", "F\\Scenery\\Trees\\Bark_AU.TgPcDx",
                              "F\\Scenery\\Trees\\Bark_WI.TgPcDx"}},
      {tree, "[0d]Bark", "", {"F\\Scenery\\Trees\\Bark.TgPcDx", "F\\Scenery\\Trees\\Bark_SP.TgPcDx",
                              "F\\Scenery\\Trees\\Bark_AU.TgPcDx", "F\\Scenery\\Trees\\Bark_WI.TgPcDx"}},
      {tree, "[0D]Bark", "", {"F\\Scenery\\Trees\\Bark.TgPcDx"}},  // codes count letter case
      // Three or more: the reference's first folder found in the shape's folder wins
      // (letter case ignored), whatever the count; else the count decides.
      {"A\\Kit\\Scenery\\Deep\\X\\S.GeoPcDx", "..\\..\\..\\scenery\\T", "", {"A\\Kit\\scenery\\T.TgPcDx"}},
      {"A\\Kit\\Scenery\\Deep\\X\\S.GeoPcDx", "..\\..\\..\\Textures\\T", "", {"A\\Kit\\Textures\\T.TgPcDx"}},
      // A folder name's letters outside ASCII fold as the simulator's names do (1252).
      {"A\\D\xE9" "cor\\B\\C\\D\\S.GeoPcDx", "..\\..\\..\\D\xC9" "COR\\T", "", {"A\\D\xC9" "COR\\T.TgPcDx"}},
      {"A\\B\\C\\D\\E\\F\\S.GeoPcDx", "..\\..\\..\\..\\..\\..\\T", "", {"A\\..\\T.TgPcDx"}},
      // Going above the top stands for the shape's own folder.
      {"A\\S.GeoPcDx", "..\\..\\T", "", {"A\\T.TgPcDx"}},
  };
  for (const RefCase& c : cases) EXPECT_EQ(Resolve(c), c.candidates) << c.shape << " " << c.reference;
}

TEST(RouteCheckText, AliasDepthTakesTheLongestRunUpToFive) {
  EXPECT_EQ(CheckAliasDepth("..\\a", 0), 1);
  EXPECT_EQ(CheckAliasDepth("..\\..\\..\\..\\..\\..\\a", 0), 5);
  EXPECT_EQ(CheckAliasDepth("a\\..\\b", 7), 7);
}

TEST(RouteCheckText, ShapeBlocksAreReadUpToTheMeshData) {
  std::istringstream shape(
      "<cHcRGeometry>\r\n<TEXTUREBYNAME>\r\n<e d:type=\"cDeltaString\">[09]Tree</e>\r\n"
      "<e d:type=\"cDeltaString\">Leaf_nm</e>\r\n</TextureByName>\r\n<e>NotInABlock</e>\r\n"
      "<TextureByName>\r\n<other>x</other>\r\n<e>After</e>\r\n<d:blob>\r\n<TextureByName>\r\n<e>Late</e>\r\n");
  EXPECT_EQ(ReadTextureReferences(shape, "<TextureByName", "</TextureByName", true),
            (std::vector<std::string>{"[09]Tree", "Leaf_nm"}));
  std::istringstream xsec("<Texture>\r\n<e>Ballast</e>\r\n</Texture>\r\n<texture>\r\n<e>Lower</e>\r\n");
  EXPECT_EQ(ReadTextureReferences(xsec, "<Texture>", "</Texture>", false), (std::vector<std::string>{"Ballast"}));
}

TEST(RouteCheckText, DecalAndTerrainNames) {
  std::string r;
  EXPECT_TRUE(ReadDecalTexture("<x><TextureID d:type=\"cDeltaString\">Kit\\Decals\\Sign</TextureID></x>", r));
  EXPECT_EQ(r, "Kit\\Decals\\Sign");
  EXPECT_FALSE(ReadDecalTexture("<x><Name>n</Name></x>", r));

  TerrainBlueprint tb;
  EXPECT_FALSE(ReadTerrainBlueprint("<RouteProperties/>", tb));
  EXPECT_TRUE(ReadTerrainBlueprint("<TerrainBlueprint><Provider>P</Provider><Product>Q</Product>"
                                   "<BlueprintID>T\\Texturing.xml</BlueprintID></TerrainBlueprint>",
                                   tb));
  EXPECT_EQ(tb.provider + "|" + tb.product + "|" + tb.blueprintId, "P|Q|T\\Texturing.xml");

  auto descriptor = [](const std::string& base, bool complete) {
    std::string d = "<cMixTexDescriptor><BaseTextureName>" + base + "</BaseTextureName>";
    d += "<BaseSpringTextureName></BaseSpringTextureName><BaseSummerTextureName>" + base +
         "S</BaseSummerTextureName><BaseAutumnTextureName></BaseAutumnTextureName>";
    if (complete) d += "<BaseWinterTextureName>" + base + "W</BaseWinterTextureName>";
    return d + "</cMixTexDescriptor>";
  };
  EXPECT_EQ(ReadTerrainTextureNames(descriptor("Grass", true) + descriptor("Rock", true)),
            (std::vector<std::string>{"Grass", "GrassS", "GrassW", "Rock", "RockS", "RockW"}));
  // A descriptor lacking a name ends the list: it never borrows the next one's name
  // nor starts again from the top.
  EXPECT_EQ(ReadTerrainTextureNames(descriptor("Grass", true) + descriptor("Mud", false) + descriptor("Rock", true)),
            (std::vector<std::string>{"Grass", "GrassS", "GrassW"}));
}

TEST(RouteCheckText, DistinctPathsKeepLetterCaseRepeats) {
  EXPECT_EQ(DistinctPaths({"b", "A", "", "a", "A", "b", "B", "a"}),
            (std::vector<std::string>{"A", "a", "B", "b"}));
}

TEST(RouteCheckText, ReportNamesStayInsideReports) {
  EXPECT_EQ(SafeReportName("Junction: North/South?"), "Junction- North-South-");
  EXPECT_EQ(SafeReportName("..\\..\\Windows"), "..-..-Windows");
  EXPECT_EQ(SafeReportName(".."), "-");
  EXPECT_EQ(SafeReportName("Plain Route"), "Plain Route");
}

}  // namespace
