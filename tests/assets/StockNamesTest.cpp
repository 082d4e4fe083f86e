// Names out of blueprints and into them in the asset editor's commands: folders and
// names holding "&", an apostrophe and letters in and beyond the code page. A blueprint
// holds them as XML text (UTF-8, entities); the grid and the reports hold the program's
// text. The rolling-stock reports find a referenced geometry under such a folder, and
// the commands that write a new name write one the converter reads back unchanged.
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/LampEntries.h"
#include "assets/frmAssets.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "support/ValuesRead.h"
#include "support/ScriptNames.h"
#include "support/ShownText.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// As the XML holds them (UTF-8, entities) and as a person reads them (UTF-8).
const std::string kOneil = "O'Neil & Co";
const std::string kOneilXml = "O'Neil &amp; Co";
const std::string kE = "\xC3\xA9";                               // é
const std::string kSodz = "\xC5\x9A\xC3\xB3" "d\xC5\xBA";        // Śódź
const std::string& kLodz = scriptnames::kLodz;                   // Łódź
const std::string& kWagon = scriptnames::kWagon;                 // 貨車

std::string Geometry(const std::string& texture) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<Name d:type=\"cDeltaString\">body</Name>\r\n"
         "\t\t\t<TextureByName>\r\n\t\t\t\t<e d:type=\"cDeltaString\">" +
         texture +
         "</e>\r\n\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
}

// The blueprint's name and its five language names, as the file holds them.
std::string Names(const std::string& name) {
  std::string t = Element("Name", name) + "\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const char* lang : {"English", "French", "Italian", "German", "Spanish"})
    t += std::string("\t\t\t\t<") + lang + " d:type=\"cDeltaString\">" + name + "</" + lang + ">\r\n";
  return t + "\t\t\t</Localisation-cUserLocalisedString>\r\n";
}

// A grid row (Provider, Product, Path, Name, …) from UTF-8 cells: the grid holds the
// program's text.
std::string Row(const std::string& provider, const std::string& product, const std::string& path,
                const std::string& name, const char* cls = "cWagonBlueprint") {
  return cp1252::FromUtf8(provider) + "\t" + cp1252::FromUtf8(product) + "\t" + cp1252::FromUtf8(path) + "\t" +
         cp1252::FromUtf8(name) + "\tYes\tx\t" + cls + "\t1";
}


class StockNames : public AssetWindowTest {
 protected:
  void SetUp() override {
    SetUpWith({"Templates"}, {{466, "Nothing selected"}, {495, "Files of "}, {496, "Missing:"}, {498, "Loft "},
                              {499, "Textures of "}});
  }
  void TearDown() override {
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    AssetWindowTest::TearDown();
  }
  // The report window's text, each path in internal form, as UTF-8.
  static std::string Shown() {
    if (!frmReport::IsLoaded() || !frmReport::Instance()->isVisible()) return "";
    return cp1252::ToUtf8Text(InternalPathsIn(frmReport::Instance()->Text()));
  }
  std::string AssetsText() const { return cp1252::ToUtf8Text(SimulatorPath) + "\\Assets\\"; }
};

}  // namespace

// Show Files Used by Wagons, Show Files Used by Locos and Check Loco for missing files on
// a wagon whose GeometryID names a folder with "&", an apostrophe and letters beyond the
// code page: the geometry is found, its texture listed (or, when missing, named), and no
// line calls it missing or names it garbled.
TEST_F(StockNames, RollingStockReportsFindAGeometryUnderAnyName) {
  const std::string folder = kOneil + "/" + kLodz + "/RailVehicles/Freight/" + kE + "/";
  const std::string geometryId = kOneilXml + "\\" + kLodz + "\\RailVehicles\\Freight\\" + kE + "\\" + kWagon;
  const std::string geometryShown =
      AssetsText() + kOneil + "\\" + kLodz + "\\RailVehicles\\Freight\\" + kE + "\\" + kWagon + ".GeoPcDx";
  struct Case {
    const char* entry;
    std::string present, absent;
  } cases[] = {
      {"mnuWag", kWagon + " body", "MISSING"},
      {"mnuShowFiles", kWagon + " body", "MISSING"},
      // The texture is missing: the check names it under the folder a person reads.
      {"mnuCheckLoco", kOneil + "\\" + kLodz + "\\RailVehicles\\Freight\\" + kE + "\\" + kWagon + " body", "&amp;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    MakeBinary(Assets() / (folder + kWagon + ".GeoPcDx"), Geometry("[00]" + kWagon + " body"));
    MakeBinary(Assets() / (folder + kSodz + " wagon.bin"),
               Blueprint("cWagonBlueprint", Element("GeometryID", geometryId) + Names("Wagon") + RailVehicle()));
    frmAssets& w = Open({Row(kOneil, kLodz, "RailVehicles\\Freight\\" + kE + "\\" + kSodz + " wagon.bin", "Wagon")});
    SelectAll(w);
    ui::Script script;
    w.Entry(c.entry)->trigger();
    const std::string shown = Shown();
    EXPECT_NE(shown.find(c.present), std::string::npos) << shown;
    EXPECT_EQ(shown.find(c.absent), std::string::npos) << shown;
    EXPECT_EQ(shown.find(geometryShown + "\r\n" + "MISSING"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xC3\x83"), std::string::npos) << "a UTF-8 byte shown as a letter:\n" << shown;
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    NextCase(w);
  }
}

// Make Selected Stock Dead and the "_MT" twin of Add Passengers write the grid's name
// with its suffix into the copy: a name holding "&", an apostrophe, an accent or a letter
// beyond the code page is written as XML text the converter takes, and reads back as
// the name the grid showed.
TEST_F(StockNames, DeadCopiesAndEmptyTwinsCarryTheirNamesWhole) {
  const std::vector<std::string> names = {"Smith & Co wagon", "C" + kE + "vennes wagon", kOneil + " " + kLodz,
                                          kWagon};
  std::vector<std::string> rows;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string file = "w" + std::to_string(i) + ".bin";
    Stock("Veld\\Coaches\\" + file,
          Blueprint("cWagonBlueprint", Names("Coach") + "\t\t\t<Children/>\r\n" + RailVehicle()));
    rows.push_back(Row("Veld", "Coaches", file, names[i]));
  }
  {
    frmAssets& w = Open(rows);
    SelectAll(w);
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuDead_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    for (const ui::ShownPrompt& p : script.Shown()) EXPECT_EQ(p.text.find("refused"), std::string::npos) << p.text;
    CloseForGood(&w);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string dead = "Veld\\Coaches\\w" + std::to_string(i) + "_Dead.bin";
    ASSERT_TRUE(fs::exists(At(dead))) << names[i];
    const std::string xml = Xml(dead);
    EXPECT_EQ(ValuesRead(xml, "Name"), std::vector<std::string>{names[i] + "_Dead"}) << xml;
    EXPECT_EQ(ValuesRead(xml, "Spanish"), std::vector<std::string>{names[i] + "_Dead"}) << xml;
  }
  // The twin Add Passengers makes of each coach.
  for (size_t i = 0; i < names.size(); ++i)
    Stock("Veld\\Coaches\\w" + std::to_string(i) + ".bin",
          Blueprint("cWagonBlueprint", Names("Coach") + "\t\t\t<Children/>\r\n" + RailVehicle()));
  {
    frmAssets& w = Open(rows);
    SelectAll(w);
    ui::Script script;
    script.Answer(ui::vbOK, "text 446").Answer(ui::vbOK, "text 445");
    w.mnuAdd_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string twin = "Veld\\Coaches\\w" + std::to_string(i) + "_MT.bin";
    ASSERT_TRUE(fs::exists(At(twin))) << names[i];
    EXPECT_EQ(ValuesRead(Xml(twin), "German"), std::vector<std::string>{names[i] + "_MT"});
  }
}

// The tail lights' copy is named by the same writer: the name goes in as XML text.
TEST(LampNames, TheCopysNameIsWrittenAsXmlText) {
  for (const std::string& name : {std::string("Smith & Co"), kOneil + " " + kLodz, "C" + kE + "vennes " + kWagon}) {
    std::string xml = Blueprint("cWagonBlueprint", Names("Coach"));
    assets::lamps::WriteNames(xml, cp1252::FromUtf8(name) + "_Tail");
    EXPECT_EQ(ValuesRead(xml, "Name"), std::vector<std::string>{name + "_Tail"});
    EXPECT_EQ(ValuesRead(xml, "Italian"), std::vector<std::string>{name + "_Tail"});
    EXPECT_EQ(xml.find("& "), std::string::npos) << xml;
  }
}

// Change Provider takes the typed names as a person types them: a provider the blueprint
// holds as XML text ("O'Neil &amp; Co", UTF-8 letters) is found and the new one written
// so that the converter takes it and it reads back as typed.
TEST_F(StockNames, ChangeProviderFindsAndWritesNamesAsTyped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kOneil, "Smith & Co"}, {kLodz, kWagon + " " + kE}, {"Smith & Co", kOneil}};
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(from + " -> " + to);
    Stock("Veld\\Wagons\\hta.bin",
          Blueprint("cWagonBlueprint", Element("Provider", TypedTextForXml(cp1252::FromUtf8(from))) +
                                           Element("Product", "Wagons") + RailVehicle()));
    frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin", "Wagon")});
    SelectAll(w);
    ui::Script script;
    script.Input(cp1252::FromUtf8(from), "text 467")
        .Input(cp1252::FromUtf8(to), "text 469")
        .Answer(ui::vbOK, "modified as requested");
    w.mnuCProv_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(ValuesRead(Xml("Veld\\Wagons\\hta.bin"), "Provider"), std::vector<std::string>{to});
    NextCase(w);
  }
}
