#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "assets/TextureListers.h"
#include "platform/Dialogs.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = "C:\\RW\\Assets\\Kuju\\RailSimulator\\";
const std::string kF = kAssets + "RailVehicles\\Diesel\\ModelA\\Engine";  // the geometry folder
const std::string kG = kF + "\\modela.GeoPcDx";                          // the geometry file

// One texture block in the converter's layout.
std::string Block(const std::vector<std::string>& names, const std::string& tag = "TextureByName") {
  std::string x = "\t\t\t<" + tag + ">\r\n";
  for (const std::string& n : names) x += "\t\t\t\t<e d:type=\"cDeltaString\">" + n + "</e>\r\n";
  return x + "\t\t\t</" + tag + ">\r\n";
}

std::string Geometry(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<Name d:type=\"cDeltaString\">body</Name>\r\n" +
         body + "\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
}

// The blueprint a report names after each missing texture.
const std::string kCalledBy = "C:\\RW\\Assets\\Kuju\\RailSimulator\\modela.bin";

// The scan of `kind` appended to `lines`, a failure reported at once under the asset
// editor's name, as the window's own reports do.
void List(assets::TextureLines kind, const std::string& xmlPath, const std::string& f, const std::string& g,
          std::string& lines) {
  assets::ListTextures(kind, xmlPath, f, g, kCalledBy, lines, assets::ReportStepFailuresAtOnce());
}

// A program folder whose TempFiles holds the geometry's XML.
struct ListerFixture : TempFolders {
  std::string Xml(const std::string& text) {
    WriteFile(ProgramNative() / "TempFiles" / "modela.xml", text);
    return Program() + "\\TempFiles\\modela.xml";
  }
  std::string Show(const std::string& xmlPath, const std::string& f = kF, const std::string& g = kG) {
    std::string listing = "before\r\n";
    List(assets::TextureLines::Show, xmlPath, f, g, listing);
    return listing.substr(8);
  }
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

TEST(TextureListers, ResolvesNamesAgainstTheGeometryFolder) {
  const std::string rv = kAssets + "RailVehicles\\";
  const struct {
    std::string name, path;
  } cases[] = {
      {"Textures\\body", kF + "\\Textures\\body.TgPcDx"},
      {"..\\Textures\\body", rv + "Diesel\\ModelA\\Textures\\body.TgPcDx"},
      {"..\\..\\Common\\body", rv + "Diesel\\Common\\body.TgPcDx"},
      // three steps and more: anchored where the geometry folder holds the first folder …
      {"..\\..\\..\\RailVehicles\\Common\\body", rv + "Common\\body.TgPcDx"},
      {"..\\..\\..\\railvehicles\\Common\\body", kAssets + "railvehicles\\Common\\body.TgPcDx"},
      // … else climbed that many folders
      {"..\\..\\..\\Shared\\body", rv + "Shared\\body.TgPcDx"},
      {"..\\..\\..\\..\\Shared\\body", kAssets + "Shared\\body.TgPcDx"},
      // a remainder without a folder, or a climb past the root, stays in the geometry folder
      {"..\\..\\..\\body", kF + "\\body.TgPcDx"},
      {"..\\..\\..\\..\\..\\X\\body", "C:\\RW\\Assets\\Kuju\\X\\body.TgPcDx"},
      // more than five steps: the sixth and seventh stay in the name
      {"..\\..\\..\\..\\..\\..\\..\\x\\body", "C:\\RW\\Assets\\Kuju\\..\\..\\x\\body.TgPcDx"},
      // the four-character tag, at the start and inside the name
      {"[00]Textures\\body", kF + "\\Textures\\body.TgPcDx"},
      {"[01]..\\Textures\\body", rv + "Diesel\\ModelA\\Textures\\body.TgPcDx"},
      {"Textures\\bo[02]dy", kF + "\\Textures\\body.TgPcDx"},
      {"Textures\\body[1]", kF + "\\Textures\\body.TgPcDx"},
      {"Textures\\a[b]c[d]e", kF + "\\Textures\\a[d]e.TgPcDx"},
      // only backslashes climb
      {"../Textures/body", kF + "\\../Textures/body.TgPcDx"},
      {"", kF + "\\.TgPcDx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assets::ResolveTexturePath(c.name, kF, kG), c.path) << c.name;
    EXPECT_EQ(assets::ResolveTexturePath(c.name, kF + "\\", kG), c.path) << c.name << " (folder with its \\)";
  }
  // Climbs past the top of a short folder stay in the geometry folder.
  for (const std::string& f : {std::string("C:\\G"), std::string("C:\\G\\")}) {
    EXPECT_EQ(assets::ResolveTexturePath("..\\t", f, "C:\\G\\g.GeoPcDx"), "C:\\t.TgPcDx");
    EXPECT_EQ(assets::ResolveTexturePath("..\\..\\t", f, "C:\\G\\g.GeoPcDx"), "C:\\G\\t.TgPcDx");
    EXPECT_EQ(assets::ResolveTexturePath("..\\..\\..\\S\\t", f, "C:\\G\\g.GeoPcDx"), "C:\\G\\S\\t.TgPcDx");
  }
}

TEST(TextureListers, ListEveryBlockInFileOrderUpToTheirStops) {
  ListerFixture t;
  const std::string xml = t.Xml(Geometry(
      Block({"Textures\\body", "[00]Textures\\roof"}) + Block({"..\\Textures\\body"}, "TEXTUREBYNAME") +
      Block({"Textures\\body"}) +
      // a block that ends at a line that is no entry; the line after it is scanned again
      "\t\t\t<TextureByName>\r\n\t\t\t\t<e>Textures\\one</e>\r\n\t\t\t\t<Other/>\r\n" + Block({"Textures\\two"}) +
      "\t\t\t<d:blob d:size=\"4\">00000000</d:blob>\r\n" + Block({"Textures\\after blob"}) +
      "\t<Owner d:type=\"cDeltaString\">demo</Owner>\r\n" + Block({"Textures\\after owner"})));
  const std::string f = kF + "\\";
  const std::vector<std::string> beforeBlob = {f + "Textures\\body.TgPcDx", f + "Textures\\roof.TgPcDx",
                                               kAssets + "RailVehicles\\Diesel\\ModelA\\Textures\\body.TgPcDx",
                                               f + "Textures\\body.TgPcDx", f + "Textures\\one.TgPcDx",
                                               f + "Textures\\two.TgPcDx"};
  std::vector<std::string> beforeOwner = beforeBlob;
  beforeOwner.push_back(f + "Textures\\after blob.TgPcDx");

  EXPECT_EQ(t.Show(xml), Lines(beforeBlob));
  EXPECT_EQ(t.Show(xml, f), Lines(beforeBlob));
  std::string report;
  List(assets::TextureLines::Check, xml, kF, kG, report);
  EXPECT_EQ(report, Lines(beforeOwner));
  report.clear();
  List(assets::TextureLines::CheckMissing, xml, kF, kG, report);
  std::vector<std::string> missing;
  for (const std::string& p : beforeOwner) missing.push_back(p + " Called by " + kCalledBy);
  EXPECT_EQ(report, Lines(missing));

  // Lines end in CR LF or LF alone; an Owner line first ends the scan before any block.
  const std::string lf = t.Xml("<a>\n<TextureByName>\n<e>x</e>\n</TextureByName>\n");
  EXPECT_EQ(t.Show(lf), Lines({f + "x.TgPcDx"}));
  const std::string ownerFirst = t.Xml("<a>\r\n<Owner d:type=\"x\">o</Owner>\r\n" + Block({"x"}));
  EXPECT_EQ(t.Show(ownerFirst), "");
  // A file that ends inside a block lists what it holds.
  const std::string cut = t.Xml("<a>\r\n<TextureByName>\r\n<e>x</e>\r\n<e>y</e>");
  EXPECT_EQ(t.Show(cut), Lines({f + "x.TgPcDx", f + "y.TgPcDx"}));
}

TEST(TextureListers, CheckersTestEachTextureAndDecodeMissingOnes) {
  ListerFixture t;
  // The geometry folder in the simulator folder, with two of the textures on disk: one
  // under its name as written, one only under its decoded name.
  const fs::path folder = t.SimulatorNative() / "Assets" / "P" / "Q" / "Engine";
  TempFolders::WriteFile(folder / "Textures" / "body.TgPcDx", "t");
  TempFolders::WriteFile(folder / "Textures" / "R&D.TgPcDx", "t");
  const std::string f = t.Simulator() + "\\Assets\\P\\Q\\Engine";
  const std::string g = f + "\\engine.GeoPcDx";
  const std::string xml =
      t.Xml(Geometry(Block({"Textures\\body", "Textures\\R&amp;D", "Textures\\L&amp;M", "Textures\\gone"})));

  std::string report;
  List(assets::TextureLines::Check, xml, f, g, report);
  EXPECT_EQ(report, Lines({f + "\\Textures\\body.TgPcDx", f + "\\Textures\\R&D.TgPcDx",
                           f + "\\Textures\\L&M.TgPcDx", f + "\\Textures\\gone.TgPcDx"}));
  report = "kept\r\n";
  List(assets::TextureLines::CheckMissing, xml, f, g, report);
  EXPECT_EQ(report, Lines({"kept", f + "\\Textures\\L&M.TgPcDx Called by " + kCalledBy,
                           f + "\\Textures\\gone.TgPcDx Called by " + kCalledBy}));
  // Show names each texture as a person reads it: the file found, else the decoded name.
  EXPECT_EQ(t.Show(xml, f, g), Lines({f + "\\Textures\\body.TgPcDx", f + "\\Textures\\R&D.TgPcDx",
                                      f + "\\Textures\\L&M.TgPcDx", f + "\\Textures\\gone.TgPcDx"}));
}

TEST(TextureListers, AnXmlFileThatCannotBeOpenedIsReportedOnce) {
  ListerFixture t;
  const std::string missing = t.Program() + "\\TempFiles\\none.xml";
  fs::create_directories(t.ProgramNative() / "TempFiles" / "folder.xml");
  const struct {
    std::string path;
    bool show;
  } cases[] = {{missing, false}, {missing, true}, {t.Program() + "\\TempFiles\\folder.xml", false}};
  for (const auto& c : cases) {
    std::string lines = "kept\r\n";
    {
      ui::Script script;
      script.Answer(ui::vbOK, "File not found");
      List(c.show ? assets::TextureLines::Show : assets::TextureLines::Check, c.path, kF, kG, lines);
      EXPECT_EQ(script.Remaining(), 0u);
    }
    EXPECT_EQ(lines, "kept\r\n");
    const std::string log = TempFolders::ReadFile(t.ProgramNative() / "Errors.txt");
    EXPECT_NE(log.find(c.show ? "ShowTexture" : "CheckTexture"), std::string::npos);
    EXPECT_NE(log.find("frmAssets"), std::string::npos);
  }
}

// A texture named in any script (UTF-8 in the geometry's XML, or a character reference)
// is found by its own name; only one truly missing is reported, named as a person reads
// it, and the checker lists each under that name.
TEST(TextureListers, TexturesNamedInAnyScriptAreFoundByTheirOwnNames) {
  ListerFixture t;
  const fs::path folder = t.SimulatorNative() / "Assets" / "P" / "Q" / "Engine";
  const std::string f = t.Simulator() + "\\Assets\\P\\Q\\Engine";
  const struct Case {
    std::string entry;  // as the geometry's XML holds it
    std::string file;   // the file's own name (UTF-8), below the geometry folder
    bool onDisk;
  } cases[] = {
      {"Textures\\\xC5\x81\xC3\xB3" "d\xC5\xBA \xC3\xB3", "Textures/\xC5\x81\xC3\xB3" "d\xC5\xBA \xC3\xB3", true},
      {"Textures\\\xE8\xB2\xA8\xE8\xBB\x8A", "Textures/\xE8\xB2\xA8\xE8\xBB\x8A", true},
      {"Textures\\&#x8CA8;&#36554; b", "Textures/\xE8\xB2\xA8\xE8\xBB\x8A b", true},
      {"Textures\\Wag&#xF3;n &amp; \xC5\x9A", "Textures/Wag\xC3\xB3n & \xC5\x9A", true},
      {"Textures\\Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "Textures/Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", false},
  };
  std::vector<std::string> entries, listed, missing;
  for (const Case& c : cases) {
    if (c.onDisk) TempFolders::WriteFile(folder / (c.file + ".TgPcDx"), "t");
    entries.push_back(c.entry);
    std::string shown = cp1252::FromUtf8(c.file + ".TgPcDx");
    std::replace(shown.begin(), shown.end(), '/', '\\');
    listed.push_back(f + "\\" + shown);
    if (!c.onDisk) missing.push_back(listed.back() + " Called by " + kCalledBy);
  }
  const std::string xml = t.Xml(Geometry(Block(entries)));
  std::string report;
  List(assets::TextureLines::CheckMissing, xml, f, f + "\\engine.GeoPcDx", report);
  EXPECT_EQ(report, Lines(missing));
  report.clear();
  List(assets::TextureLines::Check, xml, f, f + "\\engine.GeoPcDx", report);
  EXPECT_EQ(report, Lines(listed));
}
