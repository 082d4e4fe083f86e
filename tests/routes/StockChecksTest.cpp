/*
 * Tests a checker that converts a blueprint to text, follows the file names in it and reports
 * those not on disk. The first tests run its path helpers on plain strings. The StockCheck tests
 * write a complete locomotive with its shape, textures and references into temporary folders, then
 * remove or spoil files and compare what comes back: whether the blueprint converted, the missing
 * files and the missing textures. Engine(), Shape(), kFiles and SetUp describe one set of files
 * between them, so a name added to one needs its file in the others or the complete case starts to
 * report it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "foundation/SharedState.h"
#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "routes/StockChecks.h"
#include "routes/TileFixtures.h"
#include "support/TempFolders.h"
#include "support/ScriptNames.h"

namespace fs = std::filesystem;
using tilefix::Reference;
using tilefix::Text;

// A step counts only at the very front and only with a backslash: "a\..\b" and "../a" leave the
// number as it was, and six steps still give 5.
TEST(StockCheckLevels, CountsLeadingStepsUpToFive) {
  const std::pair<const char*, int16_t> cases[] = {
      {"..\\a", 1}, {"..\\..\\a", 2}, {"..\\..\\..\\a", 3}, {"..\\..\\..\\..\\a", 4},
      {"..\\..\\..\\..\\..\\a", 5}, {"..\\..\\..\\..\\..\\..\\a", 5}, {"a\\..\\b", 7}, {"../a", 7}, {"", 7}};
  for (const auto& [path, levels] : cases) {
    SCOPED_TRACE(path);
    // 7 lies outside the possible counts of 1 to 5, so a number left alone can't be mistaken for
    // one that was written.
    int16_t n = 7;  // kept when no step leads the path
    stockcheck::CountUpLevels(path, n);
    EXPECT_EQ(n, levels);
  }
}

// Each leading step takes one folder off the end of the shape's folder and one "..\" off the name.
// With "..\..\Shared\a", Body and Loco go, which leaves "Z:\Sim\Assets\P\Q\" and "Shared\a". The
// folder keeps its closing backslash, so folder and rest join into the texture's path without
// anything between them.
TEST(StockCheckLevels, TextureFoldersFollowTheSteps) {
  const std::string folder = "Z:\\Sim\\Assets\\P\\Q\\Loco\\Body\\";
  const std::string shape = folder + "body.GeoPcDx";
  struct Case {
    const char* name;
    const char* folder;
    const char* rest;
  };
  const Case cases[] = {
      {"Textures\\a", "Z:\\Sim\\Assets\\P\\Q\\Loco\\Body\\", "Textures\\a"},
      {"..\\Textures\\a", "Z:\\Sim\\Assets\\P\\Q\\Loco\\", "Textures\\a"},
      {"..\\..\\Shared\\a", "Z:\\Sim\\Assets\\P\\Q\\", "Shared\\a"},
      // three steps: the first folder of the rest, where the shape's folder passes it
      {"..\\..\\..\\Q\\Shared\\a", "Z:\\Sim\\Assets\\P\\", "Q\\Shared\\a"},
      {"..\\..\\..\\Other\\a", "Z:\\Sim\\Assets\\P\\", "Other\\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call shortens this string in place, so it has to be a copy made anew for each case; the
    // rest of the name is read from it after the call.
    std::string name = c.name;
    EXPECT_EQ(stockcheck::TextureFolder(name, folder, shape), c.folder);
    EXPECT_EQ(name, c.rest);
  }
}

TEST(StockCheckPaths, MissingStockPathPerMode) {
  EXPECT_EQ(stockcheck::MissingStockPath(4, "Z:\\S", "P\\Q\\a.xml"), "Z:\\S\\Assets\\P\\Q\\a.bin");
  EXPECT_EQ(stockcheck::MissingStockPath(6, "Z:\\S", "P\\Q\\a.bin"), "Z:\\S\\Assets\\P\\Q\\a.bin");
  EXPECT_EQ(stockcheck::MissingStockPath(9, "Z:\\S", "Z:\\X\\a.xml"), "Z:\\X\\a.xml");
}

namespace {

// A locomotive naming one file of every kind the check tests.
std::string Engine() {
  // The names are written in the different forms the check has to turn into files, and kFiles
  // holds the outcome: Front.xml is looked for as Front.bin, Rear.bin stays as it is, and Numbers,
  // which has no ending, gets .dcsv.
  std::string b = "\t<Blueprint>\r\n\t\t<cEngineBlueprint>\r\n";
  b += "\t\t\t<RenderComponent>\r\n\t\t\t\t<iBlueprintRenderComponent-cBlueprintRenderComponent>\r\n";
  // The number in square brackets is no part of the file's name: "[00]coll" stands for
  // coll.GeoPcDx in the same folder, and "[01]cab" further down works alike.
  b += Text(5, "GeometryID", "P\\Q\\Loco\\body") + Text(5, "CollisionGeometryID", "P\\Q\\Loco\\[00]coll");
  b += "\t\t\t\t</iBlueprintRenderComponent-cBlueprintRenderComponent>\r\n\t\t\t</RenderComponent>\r\n";
  b += "\t\t\t<NumberingList>\r\n\t\t\t\t<cCSVContainer>\r\n" + Text(5, "CsvFile", "P\\Q\\Loco\\Numbers") +
       "\t\t\t\t</cCSVContainer>\r\n\t\t\t</NumberingList>\r\n";
  b += Reference(3, "FrontCoupling", {"P", "Q", "Couplings\\Front.xml"});
  b += Reference(3, "RearCoupling", {"P", "Q", "Couplings\\Rear.bin"});
  b += Reference(3, "BogeyBlueprint", {"P", "Q", "Bogies\\Bogie.xml"});
  // The name is escaped as XML needs it; the file on disk has a plain "&", so the check must
  // decode the text before it looks.
  b += Text(3, "BogieAudioControlName", "P\\Q\\Audio\\Bogie &amp; Frame");
  b += Text(3, "CouplingAudioControlName", "P\\Q\\Audio\\Coupling");
  b += Reference(3, "HeadOutCameraBlueprint", {"P", "Q", "Cameras\\HeadOut.xml"});
  b += Reference(3, "PrimaryNamedTextureSet", {"P", "Q", "Sets\\First.xml"});
  b += Reference(3, "SecondaryNamedTextureSet", {"P", "Q", "Sets\\Second.xml"});
  // Two animations in one set and, below, two children in one list: kFiles has a row for both of
  // each pair, so a check that stopped at the first match would fail on Doors.ban or Horn.bin.
  b += "\t\t\t<AnimSet>\r\n" + Text(4, "AnimationName", "P\\Q\\Loco\\Wheels") +
       Text(4, "AnimationName", "P\\Q\\Loco\\Doors") + "\t\t\t</AnimSet>\r\n";
  b += Reference(3, "EngineSimFile", {"P", "Q", "Sim\\Engine.xml"});
  b += Text(3, "InteriorGeometryID", "P\\Q\\Loco\\[01]cab");
  b += Reference(3, "InteriorCamera", {"P", "Q", "Cameras\\Cab.xml"});
  b += Reference(3, "CabOcclusion", {"P", "Q", "Cab\\Occlusion.xml"});
  b += "\t\t\t<Children>\r\n\t\t\t\t<cEntityContainerBlueprint-sChild>\r\n" + Text(5, "ChildName", "Lamp") +
       Reference(5, "BlueprintID", {"P", "Q", "Lamps\\Lamp.xml"}) + "\t\t\t\t</cEntityContainerBlueprint-sChild>\r\n" +
       "\t\t\t\t<cEntityContainerBlueprint-sChild>\r\n" + Text(5, "ChildName", "Horn") +
       Reference(5, "BlueprintID", {"P", "Q", "Horns\\Horn.xml"}) + "\t\t\t\t</cEntityContainerBlueprint-sChild>\r\n" +
       "\t\t\t</Children>\r\n";
  // The script is named without an ending because either a .lua or a .out file satisfies it.
  b += "\t\t\t<ScriptComponent>\r\n\t\t\t\t<cScriptComponentBlueprint>\r\n" + Text(5, "Name", "P\\Q\\Loco\\Script") +
       "\t\t\t\t</cScriptComponentBlueprint>\r\n\t\t\t</ScriptComponent>\r\n";
  b += Reference(3, "CargoBlueprintID", {"P", "Q", "Cargo\\Coal.xml"});
  b += "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n";
  return tilefix::Document("cBlueprintLoader", b);
}

// Three textures the check must find, and one it must not ask for. From P\Q\Loco\,
// "..\Shared\roof" leads to P\Q\Shared\roof.TgPcDx, and "[04]Textures\tag" loses its bracketed
// number. "after\owner" stands behind the Owner element and has no file, so the complete case
// would report it if the search for names ran past Owner.
std::string Shape() {
  return tilefix::Document(
      "cHcRGeometry", "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<TextureByName>\r\n" +
                          Text(4, "e", "Textures\\body") + Text(4, "e", "..\\Shared\\roof") +
                          Text(4, "e", "[04]Textures\\tag") + "\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n\t</Materials>\r\n" +
                          Text(1, "Owner", "x") + "\t<TextureByName>\r\n" + Text(2, "e", "after\\owner") +
                          "\t</TextureByName>\r\n");
}

// Each file the locomotive names (below Assets) and the path the check lists when it
// is missing.
struct FileRow {
  // Path below Assets of the file that SetUp writes and the tests remove.
  const char* file;
  // Differs from file in two ways: the collision and interior shapes are listed with a lower-case
  // ending, and a missing script is listed as .out though the file removed was the .lua.
  const char* listed;
};
// body.GeoPcDx isn't here because its loss gives two entries, while the loop over this table
// expects exactly one for each row.
const FileRow kFiles[] = {
    {"P\\Q\\Loco\\Numbers.dcsv", "P\\Q\\Loco\\Numbers.dcsv"},
    {"P\\Q\\Couplings\\Front.bin", "P\\Q\\Couplings\\Front.bin"},
    {"P\\Q\\Couplings\\Rear.bin", "P\\Q\\Couplings\\Rear.bin"},
    {"P\\Q\\Bogies\\Bogie.bin", "P\\Q\\Bogies\\Bogie.bin"},
    {"P\\Q\\Audio\\Bogie & Frame.proxyxml", "P\\Q\\Audio\\Bogie & Frame.proxyxml"},
    {"P\\Q\\Audio\\Coupling.proxyxml", "P\\Q\\Audio\\Coupling.proxyxml"},
    {"P\\Q\\Cameras\\HeadOut.bin", "P\\Q\\Cameras\\HeadOut.bin"},
    {"P\\Q\\Sets\\First.bin", "P\\Q\\Sets\\First.bin"},
    {"P\\Q\\Sets\\Second.bin", "P\\Q\\Sets\\Second.bin"},
    {"P\\Q\\Loco\\coll.GeoPcDx", "P\\Q\\Loco\\coll.geopcdx"},
    {"P\\Q\\Loco\\Wheels.ban", "P\\Q\\Loco\\Wheels.ban"},
    {"P\\Q\\Loco\\Doors.ban", "P\\Q\\Loco\\Doors.ban"},
    {"P\\Q\\Sim\\Engine.bin", "P\\Q\\Sim\\Engine.bin"},
    {"P\\Q\\Loco\\cab.GeoPcDx", "P\\Q\\Loco\\cab.geopcdx"},
    {"P\\Q\\Cameras\\Cab.bin", "P\\Q\\Cameras\\Cab.bin"},
    {"P\\Q\\Cab\\Occlusion.bin", "P\\Q\\Cab\\Occlusion.bin"},
    {"P\\Q\\Lamps\\Lamp.bin", "P\\Q\\Lamps\\Lamp.bin"},
    {"P\\Q\\Horns\\Horn.bin", "P\\Q\\Horns\\Horn.bin"},
    {"P\\Q\\Loco\\Script.lua", "P\\Q\\Loco\\Script.out"},
    {"P\\Q\\Cargo\\Coal.bin", "P\\Q\\Cargo\\Coal.bin"},
};

class StockCheck : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so files removed by one test are back, in new
  // folders, for the next.
  void SetUp() override {
    // A global that outlives the fixture; TearDown empties it so that later tests don't keep a
    // path into folders that are gone.
    SimulatorPath = tmp.Simulator();
    fs::create_directories(tmp.ProgramNative() / "TempFiles" / "w");
    // The blueprint and the shape must be real binaries, since the check converts both to text.
    // The textures and the kFiles entries hold a single letter, as they only have to exist.
    tilefix::WriteBinary(Assets("P\\Q\\Loco\\Engine.bin"), Engine());
    tilefix::WriteBinary(Assets("P\\Q\\Loco\\body.GeoPcDx"), Shape());
    TempFolders::WriteFile(Assets("P\\Q\\Loco\\Textures\\body.TgPcDx"), "t");
    TempFolders::WriteFile(Assets("P\\Q\\Shared\\roof.TgPcDx"), "t");
    TempFolders::WriteFile(Assets("P\\Q\\Loco\\Textures\\tag.TgPcDx"), "t");
    for (const FileRow& f : kFiles) TempFolders::WriteFile(Assets(f.file), "x");
  }
  void TearDown() override { SimulatorPath.clear(); }
  fs::path Assets(const std::string& below) { return paths::ToNative(tmp.Simulator() + "\\Assets\\" + below); }
  // Tests that check more than once pass a new index with each call.
  stockcheck::BlueprintCheck Check(long index = 1) {
    return stockcheck::CheckBlueprint(Prefix(), "P\\Q\\Loco\\Engine.bin", tmp.Program() + "\\TempFiles\\w", index);
  }
  std::string Prefix() { return tmp.Simulator() + "\\Assets\\"; }
  TempFolders tmp;
};

}  // namespace

TEST_F(StockCheck, ACompleteBlueprintReportsNothing) {
  const auto check = Check();
  EXPECT_TRUE(check.converted);
  // front() is safe to write here: GoogleTest evaluates the message only when the expectation
  // fails, and then the list holds at least one entry.
  EXPECT_TRUE(check.missing.empty()) << check.missing.front();
  EXPECT_TRUE(check.textures.empty());
  EXPECT_EQ(stockcheck::RowReport("x", check), "");
}

// Every file the table tests is listed, with its own ending, once it is missing.
TEST_F(StockCheck, EachMissingFileIsListed) {
  long index = 1;
  for (const FileRow& f : kFiles) {
    SCOPED_TRACE(f.file);
    fs::remove(Assets(f.file));
    const auto check = Check(index++);
    // An ASSERT, because the next line reads the first entry. Exactly one entry also shows that
    // losing this file doesn't make the check report another.
    ASSERT_EQ(check.missing.size(), 1u);
    EXPECT_EQ(check.missing[0], Prefix() + f.listed);
    // Put back before the next row, or the following check would list two files.
    TempFolders::WriteFile(Assets(f.file), "x");
  }
  // A compiled script counts for its source.
  fs::remove(Assets("P\\Q\\Loco\\Script.lua"));
  // The loop has restored everything, so the .out now standing in for the .lua is the only
  // difference from a complete locomotive.
  TempFolders::WriteFile(Assets("P\\Q\\Loco\\Script.out"), "x");
  EXPECT_TRUE(Check(index++).missing.empty());
}

// The main shape keeps the spelling .GeoPcDx in its entries, unlike the collision and interior
// shapes, which are listed in lower case.
TEST_F(StockCheck, MissingShapeIsListedTwiceAndMissingTexturesNameTheShape) {
  fs::remove(Assets("P\\Q\\Shared\\roof.TgPcDx"));
  auto check = Check(1);
  ASSERT_EQ(check.textures.size(), 1u);
  EXPECT_EQ(check.textures[0], Prefix() + "P\\Q\\Shared\\roof.TgPcDx Called by " + Prefix() + "P\\Q\\Loco\\body.GeoPcDx");
  const std::string report = stockcheck::RowReport(Prefix() + "P\\Q\\Loco\\Engine.bin", check);
  EXPECT_NE(report.find("\r\n\r\nChecking: " + Prefix() + "P\\Q\\Loco\\Engine.bin\r\nMissing Files:-\r\n\r\n"),
            std::string::npos);
  // roof.TgPcDx is still missing at this point, yet no texture is listed afterwards: texture names
  // come out of the shape, and there is no shape left to read.
  fs::remove(Assets("P\\Q\\Loco\\body.GeoPcDx"));
  check = Check(2);
  ASSERT_EQ(check.missing.size(), 2u);
  EXPECT_EQ(check.missing[0], Prefix() + "P\\Q\\Loco\\body.GeoPcDx");
  EXPECT_EQ(check.missing[1], check.missing[0]);
  EXPECT_TRUE(check.textures.empty());
}

TEST_F(StockCheck, AnUnreadableBlueprintIsNotCheckedAndOneWithoutShapeReportsNothing) {
  TempFolders::WriteFile(Assets("P\\Q\\Loco\\Engine.bin"), "not a blueprint");
  auto check = Check(1);
  // A blueprint that can't be converted must not pass for a complete one, so its report says "Not
  // checked" where a complete one's is empty.
  EXPECT_FALSE(check.converted);
  EXPECT_NE(stockcheck::RowReport("b", check).find("Not checked"), std::string::npos);
  std::string noShape = Engine();
  // 11 and 12 are the lengths of the two strings searched for. The leading "<" and "</" keep the
  // search from stopping inside CollisionGeometryID or InteriorGeometryID, which stay in the
  // blueprint.
  noShape.replace(noShape.find("<GeometryID"), 11, "<OtherID");
  noShape.replace(noShape.find("</GeometryID"), 12, "</OtherID");
  // With every referenced file gone, an empty list shows that a blueprint without GeometryID isn't
  // searched for its other references at all.
  for (const FileRow& f : kFiles) fs::remove(Assets(f.file));
  tilefix::WriteBinary(Assets("P\\Q\\Loco\\Engine.bin"), noShape);
  check = Check(2);
  EXPECT_TRUE(check.converted);
  EXPECT_TRUE(check.missing.empty());
}

// A blueprint whose shape, textures and references are named in any script (UTF-8, or
// a character reference) finds each by its own name; only what is truly missing is
// listed, named as a person reads it.
TEST_F(StockCheck, FilesNamedInAnyScriptAreFoundAndOnlyTheMissingListed) {
  const std::string lodz = scriptnames::kLodz, wagon = scriptnames::kWagon;
  const std::string gone = scriptnames::kGone;
  // The shape's textures: the entry as written, the file (UTF-8, below the shape's folder).
  const struct Texture {
    // The second entry writes one character as a hexadecimal reference and the other as a decimal
    // one, so both forms must lead to the file's real name.
    std::string entry, file;
    bool onDisk;
  } textures[] = {{"Tekstury\\" + lodz + " \xC3\xB3", "Tekstury/" + lodz + " \xC3\xB3", true},
                  {"&#x8CA8;&#36554;", wagon, true},
                  {"Tekstury\\" + gone, "Tekstury/" + gone, false}};
  // The blueprint's references: the element, the reference as written, the file (UTF-8).
  const struct Named {
    const char* element;
    tilefix::Ref ref;
    std::string file;
    // In the table below, &#x141; is the letter whose UTF-8 bytes are C5 81. The literal is split
    // before "ask" because "a" is a hexadecimal digit and would otherwise be read as part of \x81.
    bool onDisk;
  } references[] = {{"FrontCoupling", {"P", wagon, "Sprz\xC4\x99g \xC3\xB3.xml"}, "P/" + wagon + "/Sprz\xC4\x99g \xC3\xB3.bin", true},
                    {"RearCoupling", {"P", "Q", "Couplings\\&#x141;ask &amp; " + lodz + ".xml"}, "P/Q/Couplings/\xC5\x81" "ask & " + lodz + ".bin", true},
                    {"BogeyBlueprint", {"P", "Q", "Bogies\\" + gone + ".xml"}, "P/Q/Bogies/" + gone + ".bin", false}};
  // Turns a UTF-8 path with forward slashes into the form the check reports, so the expected lists
  // are built from the same strings as the files on disk.
  const auto internal = [&](const std::string& utf8) {
    std::string shown = cp1252::FromUtf8(utf8);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return Prefix() + shown;
  };
  const std::string shape = "P/Q/" + lodz + "/kszta\xC5\x82t.GeoPcDx";
  std::string entries;
  std::vector<std::string> missingTextures;
  for (const Texture& t : textures) {
    entries += Text(4, "e", t.entry);
    if (t.onDisk) TempFolders::WriteFile(fs::path(paths::ToNative(Prefix())) / ("P/Q/" + lodz + "/" + t.file + ".TgPcDx"), "t");
    else missingTextures.push_back(internal("P/Q/" + lodz + "/" + t.file + ".TgPcDx") + " Called by " + internal(shape));
  }
  tilefix::WriteBinary(fs::path(paths::ToNative(Prefix())) / shape,
                       tilefix::Document("cHcRGeometry", "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<TextureByName>\r\n" +
                                                             entries + "\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n\t</Materials>\r\n"));
  // The shape must be named and present, or the references after it would not be checked and the
  // missing one would go unlisted.
  std::string body = "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n" + Text(3, "GeometryID", "P\\Q\\" + lodz + "\\kszta\xC5\x82t");
  std::vector<std::string> missing;
  for (const Named& r : references) {
    body += Reference(3, r.element, r.ref);
    if (r.onDisk) TempFolders::WriteFile(fs::path(paths::ToNative(Prefix())) / r.file, "x");
    else missing.push_back(internal(r.file));
  }
  tilefix::WriteBinary(Assets("P\\Q\\Wagon.bin"), tilefix::Document("cBlueprintLoader", body + "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n"));
  const auto check = stockcheck::CheckBlueprint(Prefix(), "P\\Q\\Wagon.bin", tmp.Program() + "\\TempFiles\\w", 1);
  ASSERT_TRUE(check.converted);
  EXPECT_EQ(check.missing, missing);
  EXPECT_EQ(check.textures, missingTextures);
}

// One checker over many blueprints keeps the room of their texts, never what they held:
// each row gives what a check of that blueprint alone gives, whatever came before it (a
// shape that cannot be read after one with missing textures, an unreadable blueprint
// after a whole one, a short text after a long one).
TEST_F(StockCheck, OneCheckerOverManyBlueprintsChecksEachAsAlone) {
  // Gives the locomotive's row one missing texture and one missing reference, so there is
  // something that could leak into the rows after it.
  fs::remove(Assets("P\\Q\\Shared\\roof.TgPcDx"));
  fs::remove(Assets("P\\Q\\Couplings\\Rear.bin"));
  const std::string wagon = tilefix::Document(
      "cBlueprintLoader", "\t<Blueprint>\r\n" + Text(2, "GeometryID", "P\\Q\\Odd\\shape") + "\t</Blueprint>\r\n");
  tilefix::WriteBinary(Assets("P\\Q\\Odd.bin"), wagon);
  TempFolders::WriteFile(Assets("P\\Q\\Odd\\shape.GeoPcDx"), "not a shape");
  TempFolders::WriteFile(Assets("P\\Q\\Broken.bin"), "not a blueprint");
  // The order matters: the odd wagon follows the locomotive, whose texture list must not stay
  // behind; the broken file follows a row that converted; and the locomotive comes again last,
  // after shorter texts.
  const char* const rows[] = {"P\\Q\\Loco\\Engine.bin", "P\\Q\\Odd.bin", "P\\Q\\Broken.bin",
                              "P\\Q\\Odd.bin",          "P\\Q\\Loco\\Engine.bin"};
  const std::string work = tmp.Program() + "\\TempFiles\\w";
  stockcheck::BlueprintChecker checker;
  long index = 1;
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    // CheckBlueprint is the yardstick, called for this row alone, while checker carries its state
    // through the whole loop.
    const auto alone = stockcheck::CheckBlueprint(Prefix(), row, work, index++);
    const auto inTurn = checker.Check(Prefix(), row, work, index++);
    EXPECT_EQ(inTurn.converted, alone.converted);
    EXPECT_EQ(inTurn.missing, alone.missing);
    EXPECT_EQ(inTurn.textures, alone.textures);
  }
  // What each row holds, so the comparison above compares something.
  EXPECT_EQ(checker.Check(Prefix(), rows[0], work, index++).textures.size(), 1u);
  // The wagon itself converts; its shape exists but can't be read, so it yields no texture names.
  EXPECT_TRUE(checker.Check(Prefix(), rows[1], work, index++).textures.empty());
  EXPECT_FALSE(checker.Check(Prefix(), rows[2], work, index++).converted);
}

// The textures of a shape in a folder that is in no letter case there are each listed,
// in the shape's order, for the questions of one: a shape naming eight asks no more than
// one naming two. A folder there in another letter case is no such folder.
TEST_F(StockCheck, TexturesInAFolderNotThereAreListedForOneQuestion) {
  const std::string folder = Prefix() + "P\\Q\\Loco\\";
  // MissingTextures takes the shape's converted text, so a bare TextureByName list is enough and
  // no binary is written.
  const auto shape = [](const std::vector<std::string>& names) {
    std::string entries;
    for (const std::string& n : names) entries += Text(4, "e", n);
    return "\t\t\t<TextureByName>\r\n" + entries + "\t\t\t</TextureByName>\r\n";
  };
  const auto listed = [&](const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(folder + n + ".TgPcDx");
    return paths;
  };
  // In the first case the existing Textures\body stands between missing ones and must drop out
  // without disturbing the order. In the second the folder on disk is Textures: body and tag are
  // found in spite of the case, and the two lost ones are listed in the spelling the shape used.
  const struct Case {
    std::vector<std::string> names, missing;
  } cases[] = {
      {{"Gone\\a", "Gone\\b", "Textures\\body", "Gone\\c", "Gone\\Deeper\\d"},
       {"Gone\\a", "Gone\\b", "Gone\\c", "Gone\\Deeper\\d"}},
      {{"TEXTURES\\lost", "TEXTURES\\body", "textures\\tag", "TEXTURES\\lost2"}, {"TEXTURES\\lost", "TEXTURES\\lost2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    EXPECT_EQ(stockcheck::MissingTextures(shape(c.names), folder, folder + "body.GeoPcDx"), listed(c.missing));
  }
  const auto questions = [&](int count) {
    std::vector<std::string> names;
    // The count is part of the folder's name, Gone8 or Gone2, so neither call can profit from an
    // answer kept for the other, whichever runs first.
    for (int i = 0; i < count; ++i) names.push_back("Gone" + std::to_string(count) + "\\t" + std::to_string(i));
    // QuestionsAsked is a running total, so only the difference around the call belongs to this
    // shape.
    const long long before = paths::QuestionsAsked();
    EXPECT_EQ(stockcheck::MissingTextures(shape(names), folder, folder + "body.GeoPcDx").size(), names.size());
    return paths::QuestionsAsked() - before;
  };
  // Asking once for each texture would make the first number larger; equal numbers mean the
  // missing folder settles the answer for all the names in it.
  EXPECT_EQ(questions(8), questions(2));
}
