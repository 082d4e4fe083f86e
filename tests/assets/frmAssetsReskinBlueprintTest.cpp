/*
 * Tests the command that turns a selected asset row into a new reskin blueprint with copies of its
 * texture. The first test checks the text rules alone, while the others write assets to disk, open
 * the assets window on chosen rows and run the mnuRB command. A modal run leaves no room for later
 * input, so the dialog's answers and the expected messages are queued before the command starts.
 * The outcome is then read from the files made, the batch file in the work folder, the messages
 * shown and the report window.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/ChildStockFixture.h"
#include "assets/ReskinBlueprint.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "support/HeldWork.h"

namespace fs = std::filesystem;
namespace reskinbp = assets::reskinbp;

namespace {

QString Q(const std::string& text) { return cp1252::ToQString(text); }
// Delivers pending deleteLater() requests now. A closed dialog can otherwise still exist when a
// test asks whether one is open.
void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Builds one material with a single TextureByName block that holds the names in the order given.
// Names go in unescaped, so a caller has to pass text that is already valid XML.
std::string Geometry(const std::vector<std::string>& textures) {
  std::string entries;
  for (const std::string& t : textures) entries += "\t\t\t\t<e d:type=\"cDeltaString\">" + t + "</e>\r\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<TextureByName>\r\n" +
         entries + "\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
}

class ReskinBlueprint : public AssetWindowTest {
 protected:
  void SetUp() override { SetUpWith({"Templates"}); }

  // A scenery asset Veld\Scenery\<folder>\<stem>.bin whose geometry names `textures`,
  // and the texture files `files` (below the asset's folder).
  void MakeAsset(const std::string& folder, const std::string& stem, const std::vector<std::string>& textures,
                 const std::vector<std::string>& files) {
    const std::string base = "Veld\\Scenery\\" + folder + "\\";
    // The identifier carries the "[00]" marker before the stem but the geometry file does not:
    // folder Huts and stem hut give the identifier Veld\Scenery\Huts\[00]hut and the file
    // Veld\Scenery\Huts\hut.GeoPcDx.
    Stock(base + stem + ".bin",
          Blueprint("cSceneryBlueprint", Element("Name", "Hut") + Named("Hut") +
                                             Element("GeometryID", "Veld\\Scenery\\" + folder + "\\[00]" + stem)));
    MakeBinary(At(base + stem + ".GeoPcDx"), Geometry(textures));
    // Each file's content names its own path, so the bytes of a copy tell which source it came
    // from.
    for (const std::string& f : files) TempFolders::WriteFile(At(base + f), "texture " + f);
  }
  std::string In(const std::string& relative) const { return Internal(At(relative)); }
  // Answers dlgNewName22 with the boxes and category given (an empty text keeps the
  // preset), OK or Cancel; `offered` gets the presets.
  static void Answer(const std::string& file, const std::string& name, const std::string& folder,
                     const std::string& category, bool ok = true, std::string* offered = nullptr) {
    // The texts are captured by value because this function returns before the dialog appears.
    // Only the pointer `offered` is copied, so the caller's string must outlive the dialog.
    WhenShown<dlgNewName22>([=](dlgNewName22& d) {
      if (offered)
        *offered = cp1252::FromQString(d.Text1->text() + "|" + d.Text2->text() + "|" + d.Text3->text());
      if (!file.empty()) d.Text1->setText(Q(file));
      if (!name.empty()) d.Text2->setText(Q(name));
      if (!folder.empty()) d.Text3->setText(Q(folder));
      // Unlike the three text boxes, the category is written without a test, so an empty one
      // clears the box.
      d.Combo1->setEditText(Q(category));
      (ok ? d.OKButton : d.CancelButton)->click();
    });
  }
  static std::string Work(const std::string& name) {
    return TempFolders::ReadFile(fs::path(paths::ToNative(assets::RollingStockEdit::WorkFolder())) / name);
  }
};

}  // namespace

TEST(ReskinBlueprintRules, PlaceholdersAreFilledInOnePassAsElementText) {
  const reskinbp::Values v{.fileName = "hut2", .internalName = "Red & <hut>", .category = "Misc",
                           .provider = "Veld", .product = "Scenery", .path = "Huts\\hut.xml",
                           .identifier = "123456789", .textureStem = "hut", .newTexture = "Veld\\Scenery\\Red\\[00]hut"};
  // Both bbbbbb and cccccc take the internal name, with & and < escaped for XML. The category
  // gains a leading "e", so Misc becomes eMisc.
  EXPECT_EQ(reskinbp::FillTemplate("<a>AAAAAA</a><b>bbbbbb|cccccc</b><d>dddddd</d><e>eeeeee\\ffffff\\gggggg</e>"
                                   "<h>hhhhhh</h><i>iiiiii</i><j>jjjjjj</j>",
                                   v),
            "<a>hut2</a><b>Red &amp; &lt;hut&gt;|Red &amp; &lt;hut&gt;</b><d>eMisc</d>"
            "<e>Veld\\Scenery\\Huts\\hut.xml</e><h>123456789</h><i>hut</i><j>Veld\\Scenery\\Red\\[00]hut</j>");
  // A name holding a later placeholder stays as typed.
  EXPECT_EQ(reskinbp::FillTemplate("bbbbbb/cccccc", {.internalName = "x cccccc"}), "x cccccc/x cccccc");

  // The reference is the folder with the assets root cut off, then "\[00]" and the stem. The root
  // is matched without regard to case and as a whole folder name, so AssetsOld does not count as
  // lying below Assets. The root itself gives an empty reference.
  struct Case {
    std::string folder, reference;
  } cases[] = {
      {"Z:\\RW\\Assets\\Veld\\Scenery\\Red", "Veld\\Scenery\\Red\\[00]hut"},
      {"z:\\rw\\assets\\Veld\\Scenery\\Red", "Veld\\Scenery\\Red\\[00]hut"},
      {"Z:\\RW\\AssetsOld\\Veld\\Red", ""},
      {"Z:\\RW\\Assets", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reskinbp::NewTextureReference(c.folder, "Z:\\RW\\Assets", "hut"), c.reference) << c.folder;
  EXPECT_EQ(reskinbp::XmlPath("Huts\\hut.bin"), "Huts\\hut.xml");
  EXPECT_EQ(reskinbp::TextureStem("Z:\\A\\Textures\\hut.TgPcDx"), "hut");
}

TEST_F(ReskinBlueprint, TheFirstRowBecomesAReskinWithItsTextureAndVariants) {
  // Five names cover five outcomes: hut is the asset's own texture, sign lies outside its folder,
  // n1 sits in a Numbers subfolder and does not count as a second own texture, gone has no file,
  // and HUT repeats the first in other case.
  MakeAsset("Huts", "hut",
            {"[00]Textures\\hut", "..\\..\\Common\\Textures\\sign", "Textures\\Numbers\\n1", "Textures\\gone",
             "Textures\\HUT"},
            {"Textures\\hut.TgPcDx", "Textures\\hut_Wi.tgpcdx", "Textures\\hut_nm.tgpcdx",
             "Textures\\Numbers\\n1.TgPcDx"});
  MakeAsset("Sheds", "shed", {"Textures\\shed"}, {"Textures\\shed.TgPcDx"});
  TempFolders::WriteFile(At("Veld\\Scenery\\BluePrints.pak"), "cache");
  const std::string source = Bytes("Veld\\Scenery\\Huts\\hut.bin");
  frmAssets& w = Open({Row("Veld", "Scenery", "Huts\\hut.bin", "Hut"), Row("Veld", "Scenery", "Sheds\\shed.bin", "Shed")});
  ASSERT_TRUE(w.Entry("mnuRB")->isEnabled());
  // Both rows are selected, yet one dialog answer and one message are queued, because the command
  // takes just the first row.
  SelectAll(w);
  std::string offered;
  // The folder is typed with a trailing backslash. The DestTexture checked below shows that it is
  // not doubled before "[00]hut".
  Answer("hutred", "Red & hut", In("Veld\\Scenery\\HutRed") + "\\", "Misc", true, &offered);
  ui::Script script;
  script.Answer(ui::vbOK, "text 487");
  w.Entry("mnuRB")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  // The presets are the file stem and the name, each with "_" added, and the folder above the
  // asset's own.
  EXPECT_EQ(offered, "hut_|Hut_|" + At("Veld\\Scenery").string() + "/");

  const std::string reskin = Xml("Veld\\Scenery\\HutRed\\hutred.bin");
  for (const char* part : {"<cReskinBlueprint>", ">Red &amp; hut</Name>", ">Red &amp; hut</English>", ">eMisc</Category>",
                           ">Veld</Provider>", ">Scenery</Product>", ">Huts\\hut.xml</BlueprintID>",
                           ">hut</SourceTexture>", ">Veld\\Scenery\\HutRed\\[00]hut</DestTexture>", "Reskin hutred of"})
    EXPECT_NE(reskin.find(part), std::string::npos) << part << "\n" << reskin;
  // The surrounding ">" and "</Key>" make the pattern cover the whole value, so a tenth digit or a
  // leading zero would fail.
  EXPECT_TRUE(std::regex_search(reskin, std::regex(">[1-9][0-9]{8}</Key>"))) << "a new nine-digit identifier";

  // The texture and its variants, under the names the list writes; shared and missing
  // textures are not copied, and only the first row is cloned.
  for (const char* copied : {"hut.TgPcDx", "hut_WI.tgpcdx", "hut_nm.tgpcdx"})
    EXPECT_TRUE(fs::exists(At(std::string("Veld\\Scenery\\HutRed\\") + copied))) << copied;
  // The source was written as hut_Wi and the copy is named hut_WI, so the content is what ties the
  // two together.
  EXPECT_EQ(Bytes("Veld\\Scenery\\HutRed\\hut_WI.tgpcdx"), "texture Textures\\hut_Wi.tgpcdx");
  EXPECT_FALSE(fs::exists(At("Veld\\Scenery\\HutRed\\n1.TgPcDx")));
  EXPECT_FALSE(fs::exists(At("Veld\\Scenery\\HutRed\\shed.TgPcDx")));
  const std::string batch = Work("do_clone.bat");
  // Searching for the closing quote and line end finds the variant as the target of a copy line,
  // not as its source.
  const size_t bin = batch.find("hutred.bin\""), wi = batch.find("hut_WI.tgpcdx\"\r\n"),
               nm = batch.find("hut_nm.tgpcdx\"\r\n");
  // A failed search gives npos, the largest size_t. With the order rising and the last position
  // not npos, all three must have been found.
  EXPECT_TRUE(bin < wi && wi < nm && nm != std::string::npos) << batch;
  EXPECT_EQ(batch.find("copy /y \""), 0u) << batch;

  EXPECT_EQ(Bytes("Veld\\Scenery\\Huts\\hut.bin"), source);
  EXPECT_FALSE(fs::exists(At("Veld\\Scenery\\BluePrints.pak")));
  // The texture that exists nowhere is shown in a report of its own.
  frmReport* report = frmReport::Instance();
  EXPECT_TRUE(report->isVisible());
  EXPECT_NE(report->Text().find("gone.TgPcDx"), std::string::npos) << report->Text();
  // No file was made for sign either, but a texture outside the asset's folder is not reported as
  // missing.
  EXPECT_EQ(report->Text().find("sign"), std::string::npos);
  EXPECT_EQ(report->Text().find("HUT"), std::string::npos) << "the texture named again is the one found";
  report->close();
  EXPECT_FALSE(Busy(w));
}

TEST_F(ReskinBlueprint, ALargeGeometryIsReadWhileTheWindowsEventsRun) {
  // A geometry of tens of megabytes: decoded on a worker, the window answering its
  // events while the decode is held (decoded in place, nothing could answer); the reskin
  // is made as from a small one.
  MakeAsset("Huts", "hut", {"Textures\\hut"}, {"Textures\\hut.TgPcDx"});
  std::string geometry = Geometry({"Textures\\hut"});
  std::string padding = "\t<Padding>\r\n";
  // Each line is about 46 bytes, so 1,600,000 of them add roughly 73 MB.
  for (int i = 0; i < 1600000; ++i)
    padding += "\t\t<Part d:type=\"cDeltaString\">part" + std::to_string(i % 1000) + "</Part>\r\n";
  // The padding goes before the materials, so the texture names come only after all of it.
  geometry.insert(geometry.find("\t<Materials>"), padding + "\t</Padding>\r\n");
  MakeBinary(At("Veld\\Scenery\\Huts\\hut.GeoPcDx"), geometry);
  frmAssets& w = Open({Row("Veld", "Scenery", "Huts\\hut.bin", "Hut")});
  SelectAll(w);
  WhenShown<dlgNewName22>([&](dlgNewName22& d) {
    d.Text1->setText("hutred");
    d.Text3->setText(Q(In("Veld\\Scenery\\HutRed") + "\\"));
    d.Combo1->setEditText("Misc");
    d.OKButton->click();
  });
  ui::Script script;
  script.Answer(ui::vbOK, "text 487");
  // Installed once the assets are written and the window is open, so only the command's own
  // decoding is held.
  HeldWork held(converter::SetCodecWatchForTests);
  w.Entry("mnuRB")->trigger();
  held.End();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(held.EventsRanWhileHeld()) << held;
  EXPECT_NE(Xml("Veld\\Scenery\\HutRed\\hutred.bin").find(">hut</SourceTexture>"), std::string::npos);
  EXPECT_TRUE(fs::exists(At("Veld\\Scenery\\HutRed\\hut.TgPcDx")));
  EXPECT_FALSE(Busy(w));
}

TEST_F(ReskinBlueprint, RefusalsSkipsAndCancelWriteNothing) {
  MakeAsset("Huts", "hut", {"Textures\\hut"}, {"Textures\\hut.TgPcDx"});
  // A name ending in _nm that the geometry lists itself counts as a second texture, not as a
  // variant of the first.
  MakeAsset("Two", "two", {"Textures\\a", "Textures\\a_nm"}, {"Textures\\a.TgPcDx", "Textures\\a_nm.tgpcdx"});
  MakeAsset("Shared", "shared", {"..\\Common\\wall", "Textures\\missing"}, {"..\\Common\\wall.TgPcDx"});
  MakeAsset("Broken", "broken", {"Textures\\b"}, {"Textures\\b.TgPcDx"});
  // Overwrites the valid geometry that MakeAsset has just written, leaving a file that exists but
  // cannot be converted.
  TempFolders::WriteFile(At("Veld\\Scenery\\Broken\\broken.GeoPcDx"), "no geometry");
  Stock("Veld\\Proceduraltrees\\oak.bin", Blueprint("cSceneryBlueprint", Element("Name", "Oak")));
  frmAssets& w = Open({Row("Veld", "Scenery", "Huts\\hut.bin"), Row("Veld", "Scenery", "Two\\two.bin"),
                       Row("Veld", "Scenery", "Shared\\shared.bin"), Row("Veld", "Scenery", "Broken\\broken.bin"),
                       Row("Veld", "Proceduraltrees", "oak.bin")});
  struct Case {
    const char* what;
    // Grid row, counted from 1 because row 0 is the heading.
    long row;
    bool dialog;            // the naming dialog shows (and is cancelled)
    std::string message;    // a part of the one message; "" none
  } cases[] = {
      {"a procedural asset", 5, false, "text 484"},
      {"two textures of its own", 2, false, "text 485\r\ntext 486"},
      {"only shared textures", 3, false, "uses no texture of the asset's own"},
      {"a geometry that does not convert", 4, false, "broken.GeoPcDx"},
      {"cancel", 1, true, ""},
  };
  for (const Case& c : cases) {
    // Selects exactly one row and clears what the previous case left selected.
    for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, r == c.row);
    if (c.dialog) Answer("", "", "", "", false);
    ui::Script script;
    if (!c.message.empty()) script.Answer(ui::vbOK, c.message);
    w.mnuRB_Click();
    EXPECT_EQ(script.Remaining(), 0u) << c.what;
    // Remaining() shows that the expected message came; this count also catches an additional one.
    EXPECT_EQ(script.Shown().size(), c.message.empty() ? 0u : 1u) << c.what;
    Gone();
    EXPECT_EQ(ui::OpenWindow<dlgNewName22>(), nullptr) << c.what;
    EXPECT_EQ(Work("do_clone.bat"), "") << c.what << ": nothing was copied";
    EXPECT_FALSE(Busy(w)) << c.what;
  }

  // A missing template refuses before anything is converted.
  fs::remove(Program() / "Templates" / "ReSkinBluePrint.txt");
  // Row 1 is the asset that got as far as the dialog in the cancel case, so the missing template
  // is the only reason left to refuse it.
  w.VSFG1->SetIsSelected(1, true);
  ui::Script script;
  script.Answer(ui::vbOK, "ReSkinBluePrint.txt file was not found");
  w.mnuRB_Click();
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(ReskinBlueprint, TheDialogRefusesTheTexturesFolderAndTheSourcesOwnPlace) {
  MakeAsset("Huts", "hut", {"Textures\\hut"}, {"Textures\\hut.TgPcDx"});
  frmAssets& w = Open({Row("Veld", "Scenery", "Huts\\hut.bin")});
  w.VSFG1->SetIsSelected(1, true);
  const std::string source = Bytes("Veld\\Scenery\\Huts\\hut.bin");
  ui::Script script;
  WhenShown<dlgNewName22>([&](dlgNewName22& d) {
    const std::pair<std::string, std::string> refused[] = {
        {"hut2", In("Veld\\Scenery\\Huts\\Textures")},  // the texture would be copied onto itself
        {"hut", In("Veld\\Scenery\\Huts")},             // the source's own blueprint
        {"hut2", In("Veld")},                           // no product folder
    };
    for (const auto& [file, folder] : refused) {
      d.Text1->setText(Q(file));
      d.Text3->setText(Q(folder));
      d.OKButton->click();
      // After each refusal the same dialog object must still be open, ready for the next try.
      EXPECT_EQ(ui::OpenWindow<dlgNewName22>(), &d) << folder;
    }
    // Beside the source under another name is fine.
    d.Text1->setText("hut2");
    d.Text3->setText(Q(In("Veld\\Scenery\\Huts")));
    d.OKButton->click();
  });
  // The answers follow the order of `refused`, since the messages are matched in turn; text 487
  // closes the successful run.
  script.Answer(ui::vbOK, "copied from").Answer(ui::vbOK, "take the place").Answer(ui::vbOK, "inside a product folder");
  script.Answer(ui::vbOK, "text 487");
  w.mnuRB_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Bytes("Veld\\Scenery\\Huts\\hut.bin"), source);
  EXPECT_NE(Xml("Veld\\Scenery\\Huts\\hut2.bin").find("<cReskinBlueprint>"), std::string::npos);
  // The copy lands directly in Huts while its source stays in Huts\Textures, which is why this
  // folder is accepted and the Textures folder is not.
  EXPECT_TRUE(fs::exists(At("Veld\\Scenery\\Huts\\hut.TgPcDx")));
}
