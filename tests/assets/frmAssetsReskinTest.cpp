#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/ChildStockFixture.h"
#include "assets/NameDialogAnswers.h"
#include "assets/ReskinBlueprint.h"
#include "assets/ReskinClone.h"
#include "assets/ReskinDemo.h"
#include "assets/TextureListers.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "support/ScriptNames.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
namespace reskin = assets::reskin;

namespace {

using namedialog::AnswerInTurn;
using namedialog::Typed;

std::string S(const QString& text) { return cp1252::FromQString(text); }
QString Q(const std::string& text) { return cp1252::ToQString(text); }
void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A shape whose materials each name their textures in a TextureByName block, and an "e"
// element elsewhere that names no texture.
std::string ShapeXml(const std::vector<std::vector<std::string>>& materials) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                     "\t<Materials>\r\n";
  for (const std::vector<std::string>& names : materials) {
    text += "\t\t<cMaterial>\r\n\t\t\t<TextureByName>\r\n";
    for (const std::string& n : names) text += "\t\t\t\t<e d:type=\"cDeltaString\">" + n + "</e>\r\n";
    text += "\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n";
  }
  return text + "\t</Materials>\r\n\t<Names>\r\n\t\t<e d:type=\"cDeltaString\">notatexture</e>\r\n\t</Names>\r\n"
                "</cHcRGeometry>\r\n";
}

std::string Scenery(const std::string& name, const std::string& geometryId) {
  std::string body = Element("Name", name) + "\t\t\t<Localisation-cUserLocalisedString>\r\n" +
                     "\t\t\t\t<English d:type=\"cDeltaString\">" + name + "</English>\r\n" +
                     "\t\t\t</Localisation-cUserLocalisedString>\r\n";
  if (!geometryId.empty())
    body += "\t\t\t<RenderComponent>\r\n" + Element("GeometryID", geometryId) + "\t\t\t</RenderComponent>\r\n";
  return Blueprint("cSceneryBlueprint", body);
}

}  // namespace

// ---- the rules ----------------------------------------------------------------------------

TEST(ReskinRules, TheShapeAndTheNewIdentifierFromTheGeometryId) {
  const std::string a = "Z:\\RW\\Assets";
  const auto shape = reskin::ShapeOf("P\\Q\\A\\B\\[00]g", a);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->markerTail, "[00]g");
  EXPECT_EQ(shape->path, "Z:\\RW\\Assets\\P\\Q\\A\\B\\g.GeoPcDx");
  EXPECT_EQ(shape->folder, "Z:\\RW\\Assets\\P\\Q\\A\\B\\");
  EXPECT_EQ(shape->stem, "g");
  // The four characters from "[" go wherever they stand.
  EXPECT_EQ(reskin::ShapeOf("[01]P\\Q\\house", a)->path, "Z:\\RW\\Assets\\P\\Q\\house.GeoPcDx");
  EXPECT_EQ(reskin::ShapeOf("[01]P\\Q\\house", a)->markerTail, "[01]P\\Q\\house");
  for (const char* refused : {"", "P\\Q\\A\\g", "P\\Q\\[00]", "..\\..\\Windows\\[00]g", "C:\\X\\[00]g",
                              "P\\\\Q\\[00]g"})
    EXPECT_FALSE(reskin::ShapeOf(refused, a)) << refused;

  const struct {
    std::string folder, id;
  } ids[] = {
      {"Z:\\RW\\Assets\\P\\Q\\A\\N", "P\\Q\\A\\N\\[00]g"},
      {"z:\\rw\\assets\\P\\Q\\N", "P\\Q\\N\\[00]g"},
      // a folder named Assets further down is a folder like any other
      {"Z:\\RW\\Assets\\P\\Q\\Assets\\N", "P\\Q\\Assets\\N\\[00]g"},
      {"Z:\\RW\\Assets\\P\\Q\\Fish & Chips", "P\\Q\\Fish &amp; Chips\\[00]g"},
      {"Z:\\RW\\AssetsOld\\P\\Q\\N", ""},
  };
  for (const auto& c : ids) EXPECT_EQ(reskin::NewGeometryId(c.folder, a, "[00]g"), c.id) << c.folder;

  EXPECT_EQ(reskin::CopyLine("Z:\\A\\100%.bin", "Z:\\B & C\\Textures"),
            "Copy \"Z:\\A\\100%%.bin\" \"Z:\\B & C\\Textures\"\r\n");
  EXPECT_FALSE(reskin::CopyLine("Z:\\A\\x\".bin", "Z:\\B"));
  EXPECT_FALSE(reskin::CopyLine("Z:\\A\\x.bin", "Z:\\B\r\nDEL x"));
}

TEST(ReskinRules, TextureNamesComeFromEveryTextureBlockOnly) {
  const std::string xml = ShapeXml({{"[00]Textures\\wall", "..\\roof"}, {"Textures\\door"}}) +
                          "<TEXTUREBYNAME><e>one</e><E d:type=\"x\">two</E><e/><eX>no</eX></TEXTUREBYNAME>";
  EXPECT_EQ(reskin::TextureNames(xml),
            (std::vector<std::string>{"[00]Textures\\wall", "..\\roof", "Textures\\door", "one", "two"}));
  EXPECT_EQ(reskin::TextureNames("<Materials><e>x</e></Materials>"), std::vector<std::string>{});
}

// Texture files resolved as the texture listers resolve them; where this command differs
// the table says so.
TEST(ReskinRules, TexturesAreResolvedFoundDecodedOrMissingWithTheirVariants) {
  TempFolders t;
  const std::string assets = t.Internal("Assets");
  const auto shape = reskin::ShapeOf("P\\Q\\Scenery\\House\\[00]house", assets);
  ASSERT_TRUE(shape);
  const std::string g = shape->folder, q = assets + "\\P\\Q\\";
  for (const char* file : {"P/Q/Scenery/House/Textures/wall.TgPcDx", "P/Q/Scenery/House/Textures/wall_Wi.TgPcDx",
                           "P/Q/Scenery/House/Textures/wall_nm.TgPcDx", "P/Q/Scenery/House/Textures/wallnight.TgPcDx",
                           "P/Q/Common/roof.TgPcDx", "P/Q/Scenery/Shared/door.TgPcDx", "P/Q/Scenery/House/Fish&Chips.TgPcDx"})
    t.WriteFile(t.Root() / "Assets" / file, "t");
  const struct {
    std::string name;
    std::vector<std::string> found;  // what the command copies, in order
    std::string missing;             // or the path it reports
    bool asListers;                  // the first path is ResolveTexturePath's
  } cases[] = {
      {"[00]Textures\\wall",
       {g + "Textures\\wall.TgPcDx", g + "Textures\\wall_WI.tgpcdx", g + "Textures\\wall_nm.tgpcdx",
        g + "Textures\\wallnight.tgpcdx"},
       "",
       true},
      {"..\\..\\Common\\roof", {q + "Common\\roof.TgPcDx"}, "", true},
      // three or more steps are anchored where the shape's folder holds the first name
      {"..\\..\\..\\Scenery\\Shared\\door", {q + "Scenery\\Shared\\door.TgPcDx"}, "", true},
      // found only under its decoded path, and copied from there
      {"Fish&amp;Chips", {g + "Fish&Chips.TgPcDx"}, "", false},
      {"Textures\\sign", {}, g + "Textures\\sign.TgPcDx", true},
      {"Textures\\A&amp;B", {}, g + "Textures\\A&B.TgPcDx", false},
  };
  for (const auto& c : cases) {
    const reskin::Textures found = reskin::FindTextures(ShapeXml({{c.name}}), *shape);
    EXPECT_EQ(found.found, c.found) << c.name;
    EXPECT_EQ(found.missing, c.missing.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.missing})
        << c.name;
    const std::string first = c.found.empty() ? c.missing : c.found.front();
    EXPECT_EQ(assets::ResolveTexturePath(c.name, shape->folder, shape->path) == first, c.asListers) << c.name;
  }
}

// Textures named in any script (UTF-8, a character reference) are found by their own
// names, by the reskin's copy and by the reskin blueprint's scan; only the truly
// missing one is reported, named as a person reads it.
TEST(ReskinRules, TexturesNamedInAnyScriptAreFoundByTheirOwnNames) {
  TempFolders t;
  const std::string assets = t.Internal("Assets");
  const auto shape = reskin::ShapeOf("P\\Q\\Scenery\\House\\[00]house", assets);
  ASSERT_TRUE(shape);
  const struct Case {
    std::string entry;  // as the shape's XML holds it
    std::string file;   // the texture's own name in the shape's folder (UTF-8)
    bool onDisk;
  } cases[] = {{scriptnames::kLodz + " \xC3\xB3", scriptnames::kLodz + " \xC3\xB3", true},
               {scriptnames::kGone, scriptnames::kGone, false},
               {"&#x8CA8;&#36554;", scriptnames::kWagon, true}};
  std::vector<std::string> entries, found, missing;
  for (const Case& c : cases) {
    entries.push_back(c.entry);
    const std::string path = shape->folder + cp1252::FromUtf8(c.file) + ".TgPcDx";
    if (c.onDisk) t.WriteFile(t.Root() / "Assets" / "P" / "Q" / "Scenery" / "House" / (c.file + ".TgPcDx"), "t");
    (c.onDisk ? found : missing).push_back(path);
  }
  const reskin::Textures copied = reskin::FindTextures(ShapeXml({entries}), *shape);
  EXPECT_EQ(copied.found, found);
  EXPECT_EQ(copied.missing, missing);
  const assets::reskinbp::OwnTextures own = assets::reskinbp::ScanOwnTextures(ShapeXml({entries}), shape->folder, shape->path);
  EXPECT_EQ(own.list, std::vector<std::string>{found.front()});
  EXPECT_EQ(own.missing, missing);
  EXPECT_TRUE(own.moreThanOne) << "the third names a second texture of its own";
}

// ---- the command ----------------------------------------------------------------------------

namespace {

class Reskins : public AssetWindowTest {
 protected:
  void TearDown() override {
    if (frmReport::IsLoaded()) frmReport::Instance()->close();
    AssetWindowTest::TearDown();
  }
  // A house in <provider>\<product>\Buildings\House whose shape names a texture with
  // three variants, one reached through "..\", one written with an entity and one that
  // exists nowhere.
  void MakeHouse(const std::string& product = "Veld\\Scenery") {
    const std::string house = product + "\\Buildings\\House\\";
    Stock(house + "house.bin", Scenery("House", product + "\\Buildings\\House\\[00]house"));
    Stock(house + "house.GeoPcDx",
          ShapeXml({{"[00]Textures\\wall", "[00]..\\..\\Common\\roof"}, {"Textures\\sign", "Fish&amp;Chips"}}));
    for (const char* t : {"wall", "wall_Wi", "wall_nm", "wallnight", "wall_spare"})
      TempFolders::WriteFile(At(house + "Textures\\" + t + ".TgPcDx"), t);
    TempFolders::WriteFile(At(product + "\\Common\\roof.TgPcDx"), "roof");
    TempFolders::WriteFile(At(house + "Fish&Chips.TgPcDx"), "fish");
    TempFolders::WriteFile(At(product + "\\BluePrints.pak"), "cache");
  }
  using Act = namedialog::Act;
  std::string In(const std::string& relative) const { return Internal(At(relative)); }
  bool Exists(const std::string& relative) const { return fs::exists(At(relative)); }
  static std::string Report() {
    frmReport* report = ui::OpenWindow<frmReport>();
    return report && report->isVisible() ? S(report->RTB1->toPlainText()) : std::string();
  }
};

}  // namespace

TEST_F(Reskins, TheCloneGetsTheShapeAndEveryTextureFoundAndNamesTheMissingOnes) {
  MakeHouse();
  const std::string sourceBytes = Bytes("Veld\\Scenery\\Buildings\\House\\house.bin");
  frmAssets& w = Open({Row("Veld", "Scenery", "Buildings\\House\\house.bin", "House")});
  ASSERT_TRUE(w.Entry("mnuCloneReskin")->isEnabled());
  w.VSFG1->SetIsSelected(1, true);
  std::string offered;
  // The blueprint's own folder is refused and the dialog asks again.
  const Act answer = [&](dlgNewName& d) {
    offered = S(d.Text1->text()) + "|" + S(d.Text2->text()) + "|" + S(d.Text3->text());
    d.Text3->setText(Q(In("Veld\\Scenery\\Buildings\\House")));
    d.OKButton->click();
    EXPECT_EQ(ui::OpenWindow<dlgNewName>(), &d);
    Typed("house_red", "Red & House", In("Veld\\Scenery\\Buildings\\HouseRed\\"))(d);
  };
  AnswerInTurn({answer});
  ui::Script script;
  script.Answer(ui::vbOK, "copied from").Answer(ui::vbOK, "text 487");
  w.Entry("mnuCloneReskin")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(offered, "house_|House_|" + At("Veld\\Scenery\\Buildings").string() + "/");

  // do_clone.bat: the blueprint, the shape, each texture with its variants after it.
  const std::string from = In("Veld\\Scenery\\Buildings\\House"), to = In("Veld\\Scenery\\Buildings\\HouseRed");
  const std::string textures = " \"" + to + "\\Textures\"\r\n";
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Assets" / "do_clone.bat"),
            "Copy \"" + from + "\\house.bin\" \"" + to + "\\house.bin\"\r\n" +
                "Copy \"" + from + "\\house.GeoPcDx\" \"" + to + "\\house.GeoPcDx\"\r\n" +
                "Copy \"" + from + "\\Textures\\wall.TgPcDx\"" + textures +
                "Copy \"" + from + "\\Textures\\wall_WI.tgpcdx\"" + textures +
                "Copy \"" + from + "\\Textures\\wall_nm.tgpcdx\"" + textures +
                "Copy \"" + from + "\\Textures\\wallnight.tgpcdx\"" + textures +
                "Copy \"" + In("Veld\\Scenery\\Common\\roof.TgPcDx") + "\"" + textures +
                "Copy \"" + from + "\\Fish&Chips.TgPcDx\"" + textures + "\r\n");
  for (const char* copied : {"house.GeoPcDx", "Textures\\wall.TgPcDx", "Textures\\wall_Wi.TgPcDx",
                             "Textures\\wall_nm.TgPcDx", "Textures\\wallnight.TgPcDx", "Textures\\roof.TgPcDx",
                             "Textures\\Fish&Chips.TgPcDx"})
    EXPECT_TRUE(Exists(std::string("Veld\\Scenery\\Buildings\\HouseRed\\") + copied)) << copied;
  EXPECT_FALSE(Exists("Veld\\Scenery\\Buildings\\HouseRed\\Textures\\wall_spare.TgPcDx"));
  EXPECT_FALSE(Exists("Veld\\Scenery\\Buildings\\HouseRed\\house.bin")) << "the copied source blueprint gave way";
  const std::string clone = Xml("Veld\\Scenery\\Buildings\\HouseRed\\house_red.bin");
  EXPECT_TRUE(Has(clone, ">Red &amp; House</Name>")) << clone;
  EXPECT_TRUE(Has(clone, ">Red &amp; House</English>"));
  // Built from the folder without its trailing "\".
  EXPECT_TRUE(Has(clone, ">Veld\\Scenery\\Buildings\\HouseRed\\[00]house</GeometryID>")) << clone;
  EXPECT_EQ(Bytes("Veld\\Scenery\\Buildings\\House\\house.bin"), sourceBytes);
  EXPECT_FALSE(Exists("Veld\\Scenery\\BluePrints.pak"));

  // The texture found nowhere is in a report of its own; an "e" outside the texture
  // blocks is no texture.
  const std::string report = Report();
  EXPECT_TRUE(Has(report, paths::DisplayText(from + "\\Textures\\sign.TgPcDx"))) << report;
  EXPECT_TRUE(Has(report, "house_red.bin"));
  EXPECT_FALSE(Has(report, "notatexture"));
  EXPECT_FALSE(Has(report, "wall"));
  EXPECT_EQ(w.SharedReport(), "");
}

// A folder name with an "&" stands in the blueprint's XML as "&amp;": the identifier is
// read as the path it names, so the shape is found, converted and cloned.
TEST_F(Reskins, AGeometryIdWithAnAmpersandNamesItsShapeLikeAnyOther) {
  Stock("Veld\\R&D\\Shed\\shed.bin", Scenery("Shed", "Veld\\R&amp;D\\Shed\\[00]shed"));
  Stock("Veld\\R&D\\Shed\\shed.GeoPcDx", ShapeXml({{"Textures\\plank"}}));
  TempFolders::WriteFile(At("Veld\\R&D\\Shed\\Textures\\plank.TgPcDx"), "plank");
  frmAssets& w = Open({Row("Veld", "R&D", "Shed\\shed.bin", "Shed")});
  w.VSFG1->SetIsSelected(1, true);
  AnswerInTurn({Typed("shed_blue", "Blue Shed", In("Veld\\R&D\\ShedBlue\\"))});
  ui::Script script;
  script.Answer(ui::vbOK);
  w.mnuCloneReskin_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  for (const ui::ShownPrompt& shown : script.Shown()) {
    EXPECT_FALSE(Has(shown.text, "could not be converted")) << shown.text;
    EXPECT_FALSE(Has(shown.text, "was not cloned")) << shown.text;
  }
  EXPECT_TRUE(Exists("Veld\\R&D\\ShedBlue\\shed.GeoPcDx"));
  EXPECT_TRUE(Exists("Veld\\R&D\\ShedBlue\\Textures\\plank.TgPcDx"));
  ASSERT_TRUE(Exists("Veld\\R&D\\ShedBlue\\shed_blue.bin"));
  EXPECT_TRUE(Has(Xml("Veld\\R&D\\ShedBlue\\shed_blue.bin"), ">Veld\\R&amp;D\\ShedBlue\\[00]shed</GeometryID>"));
}

TEST_F(Reskins, RowsWithoutAShapeAreNamedEachRowHasItsOwnTexturesAndTwoProductsLoseTheirCaches) {
  MakeHouse();
  // A second product whose shape lies apart from its blueprint and names one texture.
  Stock("Veld\\Town\\Buildings\\Shop\\shop.bin", Scenery("Shop", "Veld\\Town\\Shapes\\[00]shop"));
  Stock("Veld\\Town\\Shapes\\shop.GeoPcDx", ShapeXml({{"Textures\\shop"}}));
  TempFolders::WriteFile(At("Veld\\Town\\Shapes\\Textures\\shop.TgPcDx"), "shop");
  TempFolders::WriteFile(At("Veld\\Town\\BluePrints.pak"), "cache");
  TempFolders::WriteFile(At("Other\\Pack\\BluePrints.pak"), "cache");
  Stock("Veld\\Scenery\\Bare\\bare.bin", Scenery("Bare", ""));
  Stock("Veld\\Scenery\\Odd\\odd.bin", Scenery("Odd", "Veld\\Scenery\\Odd\\odd"));
  Stock("Veld\\Scenery\\Lost\\lost.bin", Scenery("Lost", "Veld\\Scenery\\Lost\\[00]lost"));
  frmAssets& w = Open({Row("Veld", "Scenery", "Buildings\\House\\house.bin", "House"),
                       Row("Veld", "Scenery", "Bare\\bare.bin", "Bare"), Row("Veld", "Scenery", "Odd\\odd.bin", "Odd"),
                       Row("Veld", "Scenery", "Lost\\lost.bin", "Lost"),
                       Row("Veld", "Town", "Buildings\\Shop\\shop.bin", "Shop")});
  SelectAll(w);
  std::vector<std::string> offered;
  const Act look = [&](dlgNewName& d) { offered.push_back(S(d.Text1->text())); };
  // The shop's shape folder is refused; then it goes into its own product.
  const Act shop = [&](dlgNewName& d) {
    look(d);
    d.Text3->setText(Q(In("Veld\\Town\\Shapes")));
    d.OKButton->click();
    Typed("", "", In("Veld\\Town\\Buildings\\ShopBlue"))(d);
  };
  AnswerInTurn({Typed("", "", In("Other\\Pack\\HouseRed"), true, look), shop});
  ui::Script script;
  script.Answer(ui::vbOK, "shape it copies");
  script.Answer(ui::vbOK, "bare.bin");  // the closing list, not text 487
  w.mnuCloneReskin_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_EQ(script.Shown().size(), 2u);
  const std::string closing = script.Shown().back().text;
  for (const char* named : {"bare.bin", "odd.bin", "lost.bin", "GeometryID", "could not be converted"})
    EXPECT_TRUE(Has(closing, named)) << named << ": " << closing;
  EXPECT_EQ(offered, (std::vector<std::string>{"house_", "shop_"}));

  EXPECT_TRUE(Exists("Other\\Pack\\HouseRed\\house_.bin"));
  EXPECT_TRUE(Has(Xml("Other\\Pack\\HouseRed\\house_.bin"), ">Other\\Pack\\HouseRed\\[00]house</GeometryID>"));
  EXPECT_TRUE(Exists("Veld\\Town\\Buildings\\ShopBlue\\shop.GeoPcDx"));
  // The shop's clone has its own texture only, none of the house's.
  std::vector<std::string> shopTextures;
  for (const auto& e : fs::directory_iterator(At("Veld\\Town\\Buildings\\ShopBlue\\Textures")))
    shopTextures.push_back(e.path().filename().string());
  EXPECT_EQ(shopTextures, std::vector<std::string>{"shop.TgPcDx"});
  // The last row's product and every product that received a clone rebuild their cache.
  EXPECT_FALSE(Exists("Veld\\Town\\BluePrints.pak"));
  EXPECT_FALSE(Exists("Other\\Pack\\BluePrints.pak"));
  EXPECT_TRUE(Exists("Veld\\Scenery\\BluePrints.pak"));
}

TEST_F(Reskins, NothingSelectedCancelInASecondRowAndAProceduralRowEndTheCommand) {
  MakeHouse();
  Stock("Veld\\Scenery\\Buildings\\Barn\\barn.bin", Scenery("Barn", "Veld\\Scenery\\Buildings\\House\\[00]house"));
  Stock("Veld\\Procedural\\Fences\\fence.bin", Scenery("Fence", "Veld\\Procedural\\Fences\\[00]fence"));
  frmAssets& w = Open({Row("Veld", "Scenery", "Buildings\\House\\house.bin", "House"),
                       Row("Veld", "Scenery", "Buildings\\Barn\\barn.bin", "Barn"),
                       Row("Veld", "procedural", "Fences\\fence.bin", "Fence")});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 483");
    w.mnuCloneReskin_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  w.VSFG1->SetIsSelected(1, true);
  w.VSFG1->SetIsSelected(2, true);
  {
    ui::Script script;  // no message at all
    AnswerInTurn({Typed("", "", In("Veld\\Scenery\\Buildings\\HouseRed")), Typed("", "", "", false)});
    w.mnuCloneReskin_Click();
    EXPECT_EQ(script.Shown().size(), 0u);
  }
  EXPECT_TRUE(Exists("Veld\\Scenery\\Buildings\\HouseRed\\house_.bin"));
  EXPECT_FALSE(Exists("Veld\\Scenery\\Buildings\\Barn_"));
  EXPECT_TRUE(Exists("Veld\\Scenery\\BluePrints.pak")) << "no cache deleted after Cancel";
  frmReport::Instance()->close();

  // The procedural row ends the command before its dialog: the row before it is cloned.
  // A file of the source blueprint's name that the folder held already stays as it was.
  TempFolders::WriteFile(At("Veld\\Scenery\\Buildings\\HouseBlue\\house.bin"), "an earlier clone");
  w.VSFG1->SetIsSelected(2, false);
  w.VSFG1->SetIsSelected(3, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 484");
    AnswerInTurn({Typed("", "", In("Veld\\Scenery\\Buildings\\HouseBlue"))});
    w.mnuCloneReskin_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().size(), 1u);
  }
  EXPECT_TRUE(Exists("Veld\\Scenery\\Buildings\\HouseBlue\\house_.bin"));
  EXPECT_EQ(Bytes("Veld\\Scenery\\Buildings\\HouseBlue\\house.bin"), "an earlier clone");
  EXPECT_TRUE(Exists("Veld\\Scenery\\BluePrints.pak"));
  Gone();
  EXPECT_EQ(ui::OpenWindow<dlgNewName>(), nullptr);
}

// As a newcomer tries it: the demo product listed by a scan, the station house and the
// procedural fence selected, and the clone listed by the next scan under its new name.
TEST_F(Reskins, OnTheDemoSceneryTheStationHouseTakesItsTexturesAndTheProceduralFenceIsRefused) {
  demo::WriteReskinCases(Sim());
  frmAssets& w = Open();
  const auto scan = [&w] {
    w.VSFG1->SetRows(1);
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
    std::map<std::string, long> rows;
    for (long r = 1; r < w.VSFG1->Rows(); ++r) rows[w.VSFG1->TextMatrix(r, 3)] = r;
    return rows;
  };
  std::map<std::string, long> rows = scan();
  ASSERT_TRUE(rows.count("Station House") && rows.count("Picket Fence")) << rows.size();
  w.VSFG1->SetIsSelected(rows["Station House"], true);
  w.VSFG1->SetIsSelected(rows["Picket Fence"], true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 484");
    AnswerInTurn({Typed("station_house_red", "Red Station House", In("DemoReskin\\Scenery\\Buildings\\StationRed"))});
    w.Entry("mnuCloneReskin")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  const std::string red = "DemoReskin\\Scenery\\Buildings\\StationRed\\";
  for (const char* t : {"walls", "walls_Wi", "walls_nm", "wallsnight", "slate_roof", "bricks"})
    EXPECT_TRUE(Exists(red + "Textures\\" + t + ".TgPcDx")) << t;
  EXPECT_TRUE(Has(Xml(red + "station_house_red.bin"), ">DemoReskin\\Scenery\\Buildings\\StationRed\\[00]station_house<"));
  EXPECT_TRUE(Has(Report(), "station_sign.TgPcDx"));
  EXPECT_FALSE(Exists("DemoReskin\\Scenery\\Procedural\\Fences_"));
  rows = scan();
  ASSERT_TRUE(rows.count("Red Station House"));
  EXPECT_EQ(w.VSFG1->TextMatrix(rows["Red Station House"], 2), "Buildings\\StationRed\\station_house_red.bin");
}

// ---- many rows: shapes read ahead, each row's files made in a job in its turn -----------------

namespace {

class ManyReskins : public Reskins {
 protected:
  // A shed <n> in Veld\Scenery\<n>: its shape, in `shapeFolder` (its own folder by
  // default), names the texture <n>tex, present beside the shape unless `texture` is
  // false, `more` further textures that exist (a large shape), and <n>gone, found nowhere.
  void MakeShed(const std::string& n, int more = 0, const std::string& shapeFolder = "", bool texture = true) {
    const std::string folder = shapeFolder.empty() ? "Veld\\Scenery\\" + n : shapeFolder;
    Stock("Veld\\Scenery\\" + n + "\\" + n + ".bin", Scenery(n, folder + "\\[00]" + n));
    std::vector<std::string> names = {"Textures\\" + n + "tex", "Textures\\" + n + "gone"};
    for (int i = 0; i < more; ++i) names.push_back("Textures\\" + n + "more" + std::to_string(i));
    Stock(folder + "\\" + n + ".GeoPcDx", ShapeXml({names}));
    if (texture) TempFolders::WriteFile(At(folder + "\\Textures\\" + n + "tex.TgPcDx"), n);
    for (int i = 0; i < more; ++i)
      TempFolders::WriteFile(At(folder + "\\Textures\\" + n + "more" + std::to_string(i) + ".TgPcDx"), "more");
  }
  static std::string ShedRow(const std::string& n) { return Row("Veld", "Scenery", n + "\\" + n + ".bin", n); }
};

}  // namespace

TEST_F(ManyReskins, RowsReadAheadOutOfOrderKeepTheirDialogsReportsAndClosingListInRowOrder) {
  // The first shape is large (the pool reads it last); the second row has no shape, the
  // fourth a shape that is not there: both are met on the pool before the first is read.
  MakeShed("Alpha", 400);
  Stock("Veld\\Scenery\\Bare\\Bare.bin", Scenery("Bare", ""));
  MakeShed("Gamma");
  Stock("Veld\\Scenery\\Lost\\Lost.bin", Scenery("Lost", "Veld\\Scenery\\Lost\\[00]lost"));
  MakeShed("Epsilon");
  frmAssets& w = Open({ShedRow("Alpha"), ShedRow("Bare"), ShedRow("Gamma"), ShedRow("Lost"), ShedRow("Epsilon")});
  SelectAll(w);
  std::vector<std::string> offered;
  std::vector<Act> answers;
  for (const char* n : {"Alpha", "Gamma", "Epsilon"})
    answers.push_back(Typed("", "", In(std::string("Veld\\Scenery\\") + n + "Red"), true,
                            [&offered](dlgNewName& d) { offered.push_back(S(d.Text1->text())); }));
  AnswerInTurn(answers);
  ui::Script script;
  script.Answer(ui::vbOK, "Bare.bin");
  w.mnuCloneReskin_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(offered, (std::vector<std::string>{"Alpha_", "Gamma_", "Epsilon_"}));
  ASSERT_EQ(script.Shown().size(), 1u);
  const std::string closing = script.Shown().front().text;
  EXPECT_LT(closing.find("Bare.bin"), closing.find("Lost.bin")) << closing;
  // Each clone has its own textures, and the report names the missing ones clone by clone.
  for (const char* n : {"Alpha", "Gamma", "Epsilon"}) {
    const std::string red = std::string("Veld\\Scenery\\") + n + "Red\\";
    EXPECT_TRUE(Exists(red + "Textures\\" + n + "tex.TgPcDx")) << n;
    EXPECT_TRUE(Has(Xml(red + n + "_.bin"), ">" + red + "[00]" + n + "<")) << n;
  }
  EXPECT_TRUE(Exists("Veld\\Scenery\\AlphaRed\\Textures\\Alphamore399.TgPcDx"));
  const std::string report = Report();
  const size_t alpha = report.find("Alphagone"), gamma = report.find("Gammagone"),
               epsilon = report.find("Epsilongone");
  EXPECT_TRUE(alpha < gamma && gamma < epsilon && epsilon != std::string::npos) << report;
}

TEST_F(ManyReskins, ARowLooksAgainWhereAnEarlierRowsCloneWasCopied) {
  // The second shed's shape lies in the folder the first row's clone goes to, and the
  // texture it names is there only once the first clone has copied its own in.
  MakeShed("Alpha");
  MakeShed("Beta", 0, "Veld\\Scenery\\AlphaRed", false);
  TempFolders::WriteFile(At("Veld\\Scenery\\Alpha\\Textures\\Betatex.TgPcDx"), "Beta's, from Alpha");
  Stock("Veld\\Scenery\\Alpha\\Alpha.GeoPcDx", ShapeXml({{"Textures\\Alphatex", "Textures\\Betatex"}}));
  frmAssets& w = Open({ShedRow("Alpha"), ShedRow("Beta")});
  SelectAll(w);
  AnswerInTurn({Typed("", "", In("Veld\\Scenery\\AlphaRed")), Typed("", "", In("Veld\\Scenery\\BetaRed"))});
  ui::Script script;
  script.Answer(ui::vbOK, "text 487");
  w.mnuCloneReskin_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Bytes("Veld\\Scenery\\BetaRed\\Textures\\Betatex.TgPcDx"), "Beta's, from Alpha");
  const std::string report = Report();
  EXPECT_TRUE(Has(report, "Betagone")) << report;
  EXPECT_FALSE(Has(report, "Betatex")) << report;
}

TEST_F(ManyReskins, CancelInTheSecondOfManyRowsLeavesTheFirstClonedAndTheRestUntouched) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 12; ++i) {
    const std::string n = "Shed" + std::to_string(i);
    MakeShed(n);
    rows.push_back(ShedRow(n));
  }
  TempFolders::WriteFile(At("Veld\\BluePrints.pak"), "not this one");
  TempFolders::WriteFile(At("Veld\\Scenery\\BluePrints.pak"), "cache");
  frmAssets& w = Open(rows);
  SelectAll(w);
  int shown = 0;
  const Act count = [&shown](dlgNewName&) { ++shown; };
  AnswerInTurn({Typed("", "", In("Veld\\Scenery\\Copies\\Shed1Red"), true, count), Typed("", "", "", false, count)});
  ui::Script script;  // no message at all
  w.mnuCloneReskin_Click();
  EXPECT_EQ(script.Shown().size(), 0u);
  EXPECT_EQ(shown, 2);
  std::vector<std::string> made;
  for (const auto& e : fs::recursive_directory_iterator(At("Veld\\Scenery\\Copies")))
    if (e.is_regular_file()) made.push_back(fs::relative(e.path(), At("Veld\\Scenery\\Copies")).generic_string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"Shed1Red/Shed1.GeoPcDx", "Shed1Red/Shed1_.bin",
                                            "Shed1Red/Textures/Shed1tex.TgPcDx"}));
  for (int i = 2; i <= 12; ++i) {
    const std::string n = "Shed" + std::to_string(i);
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(At("Veld\\Scenery\\" + n)))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), At("Veld\\Scenery\\" + n)).generic_string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{n + ".GeoPcDx", n + ".bin", "Textures/" + n + "tex.TgPcDx"})) << n;
  }
  EXPECT_TRUE(Exists("Veld\\Scenery\\BluePrints.pak")) << "no cache deleted after Cancel";
  // The first clone's missing texture is still reported.
  EXPECT_TRUE(Has(Report(), "Shed1gone"));
  EXPECT_FALSE(Has(Report(), "Shed2gone"));
}
