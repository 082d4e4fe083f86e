// The DDS conversions as the user runs them: "Convert .TgPcDx to .dds" and "Convert .dds
// to .TgPcDx" from Graphics Tools, the picture viewer's conversion button, and the route
// thumbnail builder.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/Converter.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"
#include "platform/codec/SerzCodec.h"
#include "platform/widgets/ZoomPicture.h"
#include "shell/MainEditor.h"
#include "textures/TextureDds.h"
#include "textures/TexturesFixture.h"
#include "textures/frmThumbnail.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

std::string S(const QString& text) { return cp1252::FromQString(text); }

class TextureDdsCommandsTest : public TexturesTest {
 protected:
  // Ctrl+T on `texture`.
  void OpenTexture(const fs::path& texture) {
    ui::Script script;
    script.File(Internal(texture));
    ASSERT_TRUE(Menu("mnuOpenTex"));
  }
  // "Convert .TgPcDx to .dds": the closing message (or a refusal) answered, its text kept.
  std::string ToDds() {
    ui::Script script;
    script.Answer(ui::vbOK);
    EXPECT_TRUE(Menu("mnuDDS"));
    return script.Shown().empty() ? std::string() : script.Shown().back().text;
  }
  // "Convert .dds to .TgPcDx" on `dds` ("" cancels the dialog), its message boxes
  // answered in turn; the messages shown, from the question on.
  std::vector<ui::ShownPrompt> ToTexture(const fs::path& dds, const std::vector<int>& answers) {
    ui::Script script;
    script.File(dds.empty() ? "" : Internal(dds));
    for (const int answer : answers) script.Answer(answer);
    EXPECT_TRUE(Menu("mnuDDStoKrs"));
    std::vector<ui::ShownPrompt> shown = script.Shown();
    if (!shown.empty()) shown.erase(shown.begin());  // the file dialog
    return shown;
  }
  // A texture whose levels are DXT1 pictures (16x8, then 8x4: 64 and 16 bytes).
  fs::path TwoLevelTexture(const fs::path& file) {
    const auto top = texture_xml::Compress(picture_checks::Blocks(16, 8, true), squish::kDxt1);
    const auto next = texture_xml::Compress(picture_checks::Blocks(8, 4, true), squish::kDxt1);
    MakeBinary(file, texture_xml::Xml("HC_IMAGE_FORMAT_COMPRESSED", 16, 8, {top, next}));
    return file;
  }
  static std::string Bytes(const fs::path& file) { return TempFolders::ReadFile(file); }
};

}  // namespace

TEST_F(TextureDdsCommandsTest, ATextureBecomesADdsFileAndItsHeaderFile) {
  const fs::path texture = TwoLevelTexture(Assets() / "Kuju" / "Main.Summer.TgPcDx");
  frmEditor& e = Editor();
  EXPECT_FALSE(e.Entry("mnuDDS")->isEnabled()) << "no texture open yet";
  OpenTexture(texture);
  ASSERT_TRUE(e.Entry("mnuDDS")->isEnabled());
  EXPECT_FALSE(e.Entry("mnuView")->isEnabled());
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    ASSERT_TRUE(Menu("mnuDDS"));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Editing .dds files");
    EXPECT_EQ(script.Shown()[0].style, ui::vbInformation);
    const std::string& text = script.Shown()[0].text;
    EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "3. Number of Mip-Maps - 2");
  }
  const textures::DdsFromTexture expected = textures::TextureToDds(XmlOf(texture), false);
  EXPECT_EQ(Bytes(TempDds() / "Main.Summer.dds"), expected.dds);
  EXPECT_EQ(Bytes(TempDds() / "Main.Summer.dat"),
            textures::HeaderFileText({expected.pieces, expected.sizes, Internal(texture)}));
  EXPECT_TRUE(e.Entry("mnuView")->isEnabled());
  EXPECT_TRUE(e.Entry("mnuEditDDS")->isEnabled());
  EXPECT_EQ(fs::file_size(TempDds() / "Main.Summer.dds"), 128u + 64 + 16) << "the header, then both levels";

  // A format it cannot convert: the older DDS file of the stem is gone, the entries stay.
  MakeBinary(Assets() / "Kuju" / "Main.Summer.TgPcDx",
             texture_xml::Xml("HC_IMAGE_FORMAT_LUMINANCE", 4, 4, {std::vector<uint8_t>(16, 1)}));
  OpenTexture(texture);
  EXPECT_EQ(ToDds(), "Sorry, unable to convert files of the following type at this time:- HC_IMAGE_FORMAT_LUMINANCE\r\n");
  EXPECT_FALSE(fs::exists(TempDds() / "Main.Summer.dds"));
  EXPECT_TRUE(e.Entry("mnuView")->isEnabled());

  // A path box that names no texture.
  e.Text1->setText("C:\\Sim\\Loco.bin");
  EXPECT_EQ(ToDds(), "You do not appear to have opened a .TgPcDx file?");
}

TEST_F(TextureDdsCommandsTest, AnEditedDdsFileBecomesTheTextureAndTheOldOneItsBackup) {
  const fs::path texture = TwoLevelTexture(Assets() / "Kuju" / "Rail.TgPcDx");
  const std::string original = Bytes(texture);
  frmEditor& e = Editor();
  OpenTexture(texture);
  ToDds();
  const fs::path dds = TempDds() / "Rail.dds";
  // A paint program turns the top level into other blocks.
  std::string edited = Bytes(dds);
  const auto other = texture_xml::Compress(picture_checks::Gradient(16, 8), squish::kDxt1);
  edited.replace(128, other.size(), std::string(other.begin(), other.end()));
  TempFolders::WriteFile(dds, edited);

  // Cancel, and No, change nothing.
  EXPECT_TRUE(ToTexture("", {}).empty());
  const auto no = ToTexture(dds, {ui::vbNo});
  ASSERT_EQ(no.size(), 1u);
  EXPECT_EQ(no[0].text, "This option will convert your modified file " + paths::DisplayText(Internal(dds)) + "\r\nto " +
                            paths::DisplayText(Internal(texture)) +
                            "\r\nand create a backup of the original file. Continue?");
  EXPECT_EQ(Bytes(texture), original);

  EXPECT_EQ(ToTexture(dds, {ui::vbYes}).size(), 1u) << "the question only: no message after success";
  EXPECT_EQ(Bytes(fs::path(texture.string() + ".bak")), original);
  const textures::DdsFromTexture now = textures::TextureToDds(XmlOf(texture), false);
  EXPECT_EQ(now.dds.substr(128), edited.substr(128));
  EXPECT_EQ(Bytes(TempDds() / "Rail.TgPcDx"), Bytes(texture));
  // The editor shows the new XML as a view no save writes.
  EXPECT_NE(e.EditorText().find(texture_xml::Hex(std::vector<uint8_t>(other.begin(), other.begin() + 8))),
            std::string::npos);
  EXPECT_TRUE(e.OpenFile().path.empty());
  EXPECT_FALSE(e.Entry("mnuSaveRS")->isEnabled());

  // The backup chain: ".bak" and ".bak1" taken, the next is ".bak2"; with all taken the
  // user is asked first: No leaves the texture and says so, Yes replaces it without one.
  TempFolders::WriteFile(texture.string() + ".bak1", "older");
  ToTexture(dds, {ui::vbYes});
  EXPECT_TRUE(fs::exists(texture.string() + ".bak2"));
  for (int i = 3; i <= 50; ++i) TempFolders::WriteFile(texture.string() + ".bak" + std::to_string(i), "older");
  TempFolders::WriteFile(texture, "kept");
  const auto kept = ToTexture(dds, {ui::vbYes, ui::vbNo, ui::vbOK});
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_NE(kept[1].text.find("There is no free backup name for"), std::string::npos);
  EXPECT_NE(kept[2].text.find("The texture is as it was"), std::string::npos);
  EXPECT_EQ(Bytes(texture), "kept");
  ToTexture(dds, {ui::vbYes, ui::vbYes});
  EXPECT_EQ(XmlOf(texture), XmlOf(TempDds() / "Rail.TgPcDx"));
  EXPECT_EQ(Bytes(fs::path(texture.string() + ".bak50")), "older");
}

TEST_F(TextureDdsCommandsTest, WhatCannotBeConvertedBackLeavesTheTextureAsItWas) {
  const fs::path texture = TwoLevelTexture(Assets() / "Rail.TgPcDx");
  const std::string original = Bytes(texture);
  OpenTexture(texture);
  ToDds();
  const fs::path dds = TempDds() / "Rail.dds", header = TempDds() / "Rail.dat";
  const std::string headerText = Bytes(header);
  const auto tell = [&](const fs::path& file, std::vector<int> answers) {
    answers.push_back(ui::vbOK);
    const auto shown = ToTexture(file, answers);
    return shown.empty() ? std::string() : shown.back().text;
  };

  // A DDS file without a header file beside it, wherever it is.
  const fs::path elsewhere = folders_.Root() / "mine" / "Rail.dds";
  TempFolders::WriteFile(elsewhere, Bytes(dds));
  EXPECT_EQ(tell(elsewhere, {}), "No header file found in TempFiles for this .dds file, cannot process further.");

  // Data shorter than the levels need: both lengths, nothing converted.
  TempFolders::WriteFile(dds, Bytes(dds).substr(0, 128 + 70));
  const std::string shortText = tell(dds, {ui::vbYes});
  EXPECT_NE(shortText.find("70 bytes"), std::string::npos) << shortText;
  EXPECT_NE(shortText.find("80"), std::string::npos) << shortText;
  TempFolders::WriteFile(dds, textures::TextureToDds(XmlOf(texture), false).dds);

  // A header file that names no texture, or one that is gone.
  std::string renamed = headerText;
  renamed.replace(renamed.rfind(".TgPcDx"), 7, ".bin");
  TempFolders::WriteFile(header, renamed);
  EXPECT_NE(tell(dds, {}).find("names no texture that can be replaced"), std::string::npos);

  // A converter that refuses the XML: the texture byte for byte, no backup.
  std::string broken = headerText;
  broken.replace(broken.find("</cTextureFile>"), 15, "</cTextureFil>");
  TempFolders::WriteFile(header, broken);
  const std::string failed = tell(dds, {ui::vbYes});
  EXPECT_EQ(failed.rfind("Serz.exe was unable to convert your new texture to\r\na .TgPcDx file - Sorry but this is out "
                         "of my control.", 0), 0u) << failed;
  EXPECT_EQ(Bytes(texture), original);
  EXPECT_FALSE(fs::exists(texture.string() + ".bak"));

  // A DDS file chosen elsewhere with its header file: the work files go to TempDDS only.
  TempFolders::WriteFile(elsewhere.parent_path() / "Rail.dat", headerText);
  TempFolders::WriteFile(elsewhere.parent_path() / "Rail.xml", "mine");
  TempFolders::WriteFile(elsewhere, textures::TextureToDds(XmlOf(texture), false).dds);
  EXPECT_EQ(ToTexture(elsewhere, {ui::vbYes}).size(), 1u);
  EXPECT_EQ(Bytes(elsewhere.parent_path() / "Rail.xml"), "mine");
  EXPECT_TRUE(fs::exists(texture.string() + ".bak"));
}

TEST_F(TextureDdsCommandsTest, TheViewersButtonShowsATexturesDdsFile) {
  const fs::path texture = TwoLevelTexture(Assets() / "Body.TgPcDx");
  frmGFX2& w = OpenViewer();
  ASSERT_TRUE(w.Command3->isEnabled());
  // The button pressed; a message expected unless `quiet`.
  const auto press = [&](bool quiet = false) {
    ui::Script script;
    if (!quiet) script.Answer(ui::vbOK);
    w.Command3->click();
    return script.Shown().empty() ? std::string() : script.Shown()[0].text;
  };
  // Nothing shown yet, or a picture that is no texture: the message, nothing written.
  EXPECT_EQ(press(), "This does not appear to be a .TgPcDx texture file?");
  const fs::path lower = Assets() / "Cab.tgpcdx";
  fs::copy_file(texture, lower);
  w.ShowPath(Internal(lower));
  EXPECT_EQ(press(), "This does not appear to be a .TgPcDx texture file?");
  EXPECT_FALSE(fs::exists(TempDds()));

  w.ShowPath(Internal(texture));
  EXPECT_EQ(press(true), "");
  EXPECT_EQ(S(w.windowTitle()), "PicView - DDS DXT1 ( 16x 8x 4)");
  picture_checks::ExpectPixels(w.SuperPicCtl1->Image(), picture_checks::Blocks(16, 8, true), "the DDS file");
  EXPECT_EQ(w.CurrentPicturePath, Internal(texture));
  for (const char* work : {"Body.bin", "Body.xml", "Body.dds", "Body.dat"}) EXPECT_TRUE(fs::exists(TempDds() / work)) << work;
  // The same bytes as the main window's conversion, the header file naming the texture.
  const textures::DdsFromTexture main = textures::TextureToDds(XmlOf(texture), false);
  EXPECT_EQ(Bytes(TempDds() / "Body.dds"), main.dds);
  EXPECT_EQ(Bytes(TempDds() / "Body.dat"), textures::HeaderFileText({main.pieces, main.sizes, Internal(texture)}));

  // A format text in another letter case is refused here, and the DDS file of the stem
  // is gone; the window keeps its picture.
  MakeBinary(texture, texture_xml::Xml("hc_image_format_compressed", 16, 8, {std::vector<uint8_t>(main.dds.begin() + 128, main.dds.begin() + 192)}));
  EXPECT_EQ(press(), "Sorry, unable to convert files of the following type at this time:- hc_image_format_compressed\r\n");
  EXPECT_FALSE(fs::exists(TempDds() / "Body.dds"));
  EXPECT_FALSE(w.SuperPicCtl1->Image().isNull());
}

namespace {

// The thumbnail builder from its entry at the end of Graphics Tools, with a PreLoad
// folder and the program's templates.
class ThumbnailTest : public TextureDdsCommandsTest {
 protected:
  void SetUp() override {
    TextureDdsCommandsTest::SetUp();
    fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    PreLoad(Assets() / "Kuju" / "RailSimulator" / "PreLoad");
  }
  void TearDown() override {
    if (frmThumbnail* w = ui::OpenWindow<frmThumbnail>()) CloseForGood(w);
    TextureDdsCommandsTest::TearDown();
  }
  void PreLoad(const fs::path& folder) {
    fs::create_directories(folder);
    PreloadFolder = Internal(folder);
  }
  fs::path PreLoadFolder() const { return paths::ToNative(PreloadFolder); }

  // The user's picture: 256x128 DXT1 with six levels (21,840 bytes after its header).
  std::string Picture(const std::string& name) {
    std::string dds(128, '\0');
    dds.replace(0, 4, "DDS ");
    int w = 256, h = 128;
    for (int level = 0; level < 6; ++level, w /= 2, h /= 2) {
      const auto blocks = texture_xml::Compress(picture_checks::Blocks(w, h, true), squish::kDxt1);
      dds.append(blocks.begin(), blocks.end());
    }
    TempFolders::WriteFile(TempDds() / name, dds);
    return dds;
  }

  frmThumbnail& Open() {
    if (!Menu("mnuThumb")) throw std::runtime_error("the thumbnail entry is not enabled");
    frmThumbnail* w = ui::OpenWindow<frmThumbnail>();
    if (!w) throw std::runtime_error("the thumbnail window did not open");
    return *w;
  }
  // "Process" with its closing message answered; the messages shown.
  std::vector<ui::ShownPrompt> Process(frmThumbnail& w, const std::string& name, const std::string& meta) {
    w.Text1[0]->setText(QString::fromStdString(name));
    w.Text2->setText(QString::fromStdString(meta));
    ui::Script script;
    script.Answer(ui::vbOK);
    w.Command1->click();
    return script.Shown();
  }
  std::string Metadata(const std::string& meta) { return XmlOf(PreLoadFolder() / (meta + ".bin")); }
};

}  // namespace

TEST_F(ThumbnailTest, APictureBecomesAThumbnailTextureAndItsMetadata) {
  Picture("Borders.dds");
  frmThumbnail& w = Open();
  EXPECT_EQ(S(w.windowTitle()), "Add a route-picture thumbnail to TS2018");
  EXPECT_EQ(paths::FromDisplayText(S(w.Text1[1]->text())), PreloadFolder);
  EXPECT_TRUE(w.Option1[3]->isChecked());
  EXPECT_TRUE(w.Option2[0]->isChecked());

  const auto shown = Process(w, "Borders.dds", "BordersMetadata");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Your new thumbnail and metadata files have been written\r\nto your PreLoad folder.");
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmThumbnail>(), nullptr) << "the window closed";
  for (const char* work : {"Borders.dat", "Borders.xml", "Borders.TgPcDx"}) EXPECT_TRUE(fs::exists(TempDds() / work)) << work;
  // The texture: the template's six levels filled from the picture, lines of 32 bytes,
  // the last level one line of two groups.
  const std::string xml = Bytes(TempDds() / "Borders.xml");
  EXPECT_NE(xml.find("<Name d:type=\"cDeltaString\">Borders</Name>"), std::string::npos);
  size_t lines = 0;
  for (char c : xml.substr(xml.find("<d:blob"))) lines += c == '\n';
  EXPECT_EQ(lines, 511u + 127 + 31 + 7 + 1 + 0 + 5 + 3) << "the hex lines but the last of each level, and the pieces'";
  const size_t last = xml.rfind("<d:blob d:size=\"16\">") + 20;
  EXPECT_EQ(xml.substr(last + 33, 10), " </d:blob>");
  EXPECT_EQ(Bytes(PreLoadFolder() / "Borders.tgpcdx"), Bytes(TempDds() / "Borders.TgPcDx"));
  EXPECT_EQ(textures::TextureToDds(XmlOf(PreLoadFolder() / "Borders.tgpcdx"), false).dds.substr(128),
            Bytes(TempDds() / "Borders.dds").substr(128));

  // The metadata: a nine-digit identifier, Europe and Modern, the thumbnail's asset path.
  const std::string meta = Metadata("BordersMetadata");
  EXPECT_NE(meta.find("<Europe d:type=\"cDeltaString\">eTrue</Europe>"), std::string::npos) << meta;
  EXPECT_NE(meta.find("<Africa d:type=\"cDeltaString\">eFalse</Africa>"), std::string::npos);
  EXPECT_NE(meta.find("<Modern d:type=\"cDeltaString\">eTrue</Modern>"), std::string::npos);
  EXPECT_NE(meta.find("<Heritage d:type=\"cDeltaString\">eFalse</Heritage>"), std::string::npos);
  EXPECT_NE(meta.find(">Kuju\\RailSimulator\\PreLoad\\[00]Borders</Thumbnail>"), std::string::npos) << meta;
  const size_t id = meta.find("d:id=\"") + 6;
  EXPECT_EQ(meta.find('"', id) - id, 9u);
}

// Every location and era of the shipped template is filled: the one chosen of each group
// reads "eTrue", every other "eFalse", and no placeholder is left.
TEST_F(ThumbnailTest, EveryLocationAndEraOfTheShippedTemplateIsFilled) {
  Picture("P.dds");
  const char* const locations[] = {"Africa", "Asia", "Australia", "Europe", "NorthAmerica", "SouthAmerica"};
  const char* const eras[] = {"Modern", "Historic", "Heritage"};
  const struct {
    int location, era;
  } choices[] = {{3, 0}, {0, 1}, {1, 2}, {2, 0}, {4, 1}, {5, 2}};
  for (const auto& choice : choices) {
    SCOPED_TRACE(std::to_string(choice.location) + "," + std::to_string(choice.era));
    frmThumbnail& w = Open();
    w.Option1[choice.location]->setChecked(true);
    w.Option2[choice.era]->setChecked(true);
    const std::string meta = "M" + std::to_string(choice.location);
    ASSERT_EQ(Process(w, "P.dds", meta).size(), 1u);
    Settle();
    const std::string xml = Metadata(meta);
    int falses = 0;
    auto check = [&](const char* element, bool chosen) {
      const std::string value = chosen ? "eTrue" : "eFalse";
      EXPECT_NE(xml.find(std::string("<") + element + " d:type=\"cDeltaString\">" + value + "</" + element + ">"),
                std::string::npos)
          << element << "\n" << xml;
      falses += !chosen;
    };
    for (int l = 0; l < 6; ++l) check(locations[l], l == choice.location);
    for (int e = 0; e < 3; ++e) check(eras[e], e == choice.era);
    size_t written = 0;
    for (size_t at = xml.find("eFalse"); at != std::string::npos; at = xml.find("eFalse", at + 1)) ++written;
    EXPECT_EQ(written, static_cast<size_t>(falses));
    for (const char* placeholder : {"ccc", "ddd", "eee", "fff", "ggg", "hhh", "iii", "jjj", "kkk", "llllll", "mmmmmm"})
      EXPECT_EQ(xml.find(placeholder), std::string::npos) << placeholder;
  }
}

TEST_F(ThumbnailTest, NamesOptionsAndFolders) {
  Picture("North.dds");
  // Two dots: the thumbnail is "North", the metadata path keeps "North.Wales"; another
  // location and era; a PreLoad folder without "Assets" starts at its seventh character.
  PreLoad(folders_.Root() / "preload");
  frmThumbnail& w = Open();
  w.Option1[4]->setChecked(true);
  w.Option2[2]->setChecked(true);
  ASSERT_EQ(Process(w, "North.Wales.dds", "NorthMeta").size(), 1u);
  Settle();
  EXPECT_TRUE(fs::exists(PreLoadFolder() / "North.tgpcdx"));
  const std::string meta = Metadata("NorthMeta");
  EXPECT_NE(meta.find("<NorthAmerica d:type=\"cDeltaString\">eTrue</NorthAmerica>"), std::string::npos);
  EXPECT_NE(meta.find("<Europe d:type=\"cDeltaString\">eFalse</Europe>"), std::string::npos);
  EXPECT_NE(meta.find("<Heritage d:type=\"cDeltaString\">eTrue</Heritage>"), std::string::npos);
  EXPECT_NE(meta.find("<Modern d:type=\"cDeltaString\">eFalse</Modern>"), std::string::npos);
  const std::string folder = PreloadFolder.substr(6) + "\\[00]North.Wales</Thumbnail>";
  EXPECT_NE(meta.find(folder), std::string::npos) << meta;

  // A name typed without ".dds".
  Picture("Plain.dds");
  frmThumbnail& again = Open();
  ASSERT_EQ(Process(again, "Plain", "PlainMeta").size(), 1u);
  EXPECT_TRUE(fs::exists(PreLoadFolder() / "Plain.tgpcdx"));
  Settle();
}

TEST_F(ThumbnailTest, WhatItCannotDoLeavesThePreLoadFolderAsItWas) {
  Picture("Borders.dds");
  frmThumbnail& w = Open();
  const fs::path folder = PreLoadFolder();
  const auto refused = [&](const std::string& name, const std::string& meta, const std::string& says) {
    const auto shown = Process(w, name, meta);
    ASSERT_EQ(shown.size(), 1u) << name;
    EXPECT_NE(shown[0].text.find(says), std::string::npos) << shown[0].text;
    EXPECT_EQ(ui::OpenWindow<frmThumbnail>(), &w) << "the window stays open";
    EXPECT_TRUE(fs::is_empty(folder)) << name;
  };
  refused("", "Meta", "Please enter the name of your DDS picture");
  refused("..\\Borders.dds", "Meta", "cannot be the name of a file");
  refused("Borders.dds", "", "cannot be the name of a file");
  refused("Borders.dds", "..\\Meta", "cannot be the name of a file");
  refused("Missing.dds", "Meta", "There is no picture");
  TempFolders::WriteFile(TempDds() / "Short.dds", std::string(128 + 100, '\0'));
  refused("Short.dds", "Meta", "21840");
  // A template the converter cannot convert: nothing reaches the PreLoad folder.
  std::string metaTemplate = Bytes(Program() / "Templates" / "MetaData.txt");
  TempFolders::WriteFile(Program() / "Templates" / "MetaData.txt", metaTemplate.substr(0, metaTemplate.size() / 2));
  refused("Borders.dds", "Meta", "unable to convert the metadata");
  fs::remove(Program() / "Templates" / "MetaData.txt");
  refused("Borders.dds", "Meta", "MetaData.txt");
  TempFolders::WriteFile(Program() / "Templates" / "MetaData.txt", metaTemplate);
  PreloadFolder.clear();
  refused("Borders.dds", "Meta", "Preload Folder");
}
