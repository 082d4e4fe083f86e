/*
 * Runs the window's snow command, which overwrites the selected texture files with one snow
 * texture, and checks the outcome on disk. Each run test writes files, opens a window listing them
 * as rows, queues the answers to the message boxes and then starts the command. The queue has to
 * be filled first, since the boxes come up while the command runs. Handlers on the progress bar
 * act in the middle of a run, to deselect a row or press Stop. Afterwards the file bytes, the
 * closing message and the busy state are compared.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/ChildStockFixture.h"
#include "assets/RollingStockEdit.h"
#include "assets/frmAssets.h"
#include "foundation/PictureFiles.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Pictures.h"

namespace fs = std::filesystem;

namespace {

class Snow : public AssetWindowTest {
 protected:
  void SetUp() override { SetUpWith({"Templates"}); }
  std::string SnowBytes() const { return TempFolders::ReadFile(Program() / "Templates" / "Snow000_Deep.TgPcDx"); }
  // Tests use this file as a trace of the run: it holds the xcopy commands after a copy and must
  // be absent when nothing was copied.
  fs::path Batch() const { return fs::path(paths::ToNative(assets::RollingStockEdit::WorkFolder())) / "snow.bat"; }
};

std::string S(const QString& text) { return cp1252::FromQString(text); }

}  // namespace

TEST_F(Snow, TheShippedTextureIsASnowWhitePictureWithItsMipLevels) {
  const std::optional<std::string> xml =
      pictures::TextureXml(Internal(Program() / "Templates" / "Snow000_Deep.TgPcDx"), Internal(Sim()));
  ASSERT_TRUE(xml.has_value());
  const pictures::TextureText text = pictures::ReadTextureText(*xml, false);
  EXPECT_EQ(text.width, 64);
  EXPECT_EQ(text.height, 64);
  // Halving 64 gives 64, 32, 16, 8, 4, 2 and 1, hence seven levels.
  EXPECT_EQ(text.levels.size(), 7u) << "64 down to 1";
  pictures::ImageInfo info;
  const QImage image = pictures::DecodeTextureXml(*xml, info);
  ASSERT_FALSE(image.isNull());
  // Starts at the highest grey value, so the first darker pixel lowers it. An image without pixels
  // would leave 255 and pass, which the null check above rules out.
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  EXPECT_GE(darkest, 220) << "snow is white everywhere";
}

TEST_F(Snow, SelectedTexturesTakeTheSnowAndEveryOtherRowIsNamed) {
  for (const char* t : {"Veld\\Scenery\\Textures\\grass.TgPcDx", "Veld\\Scenery\\Textures\\road.TgPcDx"})
    TempFolders::WriteFile(At(t), "summer");
  TempFolders::WriteFile(At("Veld\\Scenery\\hut.bin"), "a blueprint");
  // One row is copied and two are named as left: hut.bin is no texture and gone.TgPcDx was never
  // written. The row without a product is in neither count, yet the progress includes it: five
  // rows make steps of 20 %.
  frmAssets& w = Open({Row("Veld", "Scenery", "Textures\\grass.TgPcDx"), Row("Veld", "Scenery", "hut.bin"),
                       Row("Veld", "Scenery", "Textures\\road.TgPcDx"), Row("Veld", "Scenery", "Textures\\gone.TgPcDx"),
                       Row("Veld", "", "Textures\\grass.TgPcDx")});
  ASSERT_TRUE(w.Entry("mnuSnow")->isEnabled());
  SelectAll(w);
  // The progress counts every row; the third row is deselected while the first runs.
  std::vector<std::string> captions;
  // The caption is read while the value changes, so the window must set the text before the value,
  // or each entry would lag one step behind.
  QObject::connect(w.el, &QProgressBar::valueChanged, &w, [&](int) {
    captions.push_back(S(w.el->format()));
    if (captions.size() == 1) w.VSFG1->SetIsSelected(3, false);
  });
  ui::Script script;
  script.Answer(ui::vbOK, "text 489\r\ntext 490\r\ntext 475");
  script.Answer(ui::vbOK, "1 texture(s) now show deep snow.");
  w.Entry("mnuSnow")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(captions, (std::vector<std::string>{"Processed 20 %", "Processed 40 %", "Processed 60 %",
                                                "Processed 80 %", "Processed 100 %"}));
  EXPECT_TRUE(w.el->isVisible()) << "the progress stays with its last caption";

  EXPECT_EQ(Bytes("Veld\\Scenery\\Textures\\grass.TgPcDx"), SnowBytes());
  EXPECT_EQ(Bytes("Veld\\Scenery\\Textures\\road.TgPcDx"), "summer") << "deselected during the run";
  EXPECT_EQ(Bytes("Veld\\Scenery\\hut.bin"), "a blueprint");
  EXPECT_FALSE(fs::exists(At("Veld\\Scenery\\Textures\\gone.TgPcDx")));
  // Stops the test here if a box is missing, because the next line indexes the second one.
  ASSERT_EQ(script.Shown().size(), 2u);
  const std::string closing = script.Shown()[1].text;
  EXPECT_NE(closing.find("2 selected row(s)"), std::string::npos) << closing;
  EXPECT_NE(closing.find("hut.bin"), std::string::npos) << closing;
  EXPECT_NE(closing.find("gone.TgPcDx"), std::string::npos) << closing;
  EXPECT_EQ(closing.find("road"), std::string::npos) << "a deselected row is not named";
  const std::string batch = TempFolders::ReadFile(Batch());
  EXPECT_EQ(batch.find("xcopy \""), 0u) << batch;
  EXPECT_NE(batch.find("grass.TgPcDx\" /I /Y\r\n\r\n"), std::string::npos) << batch;
  EXPECT_FALSE(Busy(w));
}

TEST_F(Snow, CancelNothingSelectedAndAMissingSnowTextureChangeNothing) {
  TempFolders::WriteFile(At("Veld\\Scenery\\Textures\\grass.TgPcDx"), "summer");
  frmAssets& w = Open({Row("Veld", "Scenery", "Textures\\grass.TgPcDx")});
  struct Case {
    const char* what;
    bool select, removeSnow;
    int confirm;
    std::vector<std::string> then;  // the messages after the confirmation
  } cases[] = {
      {"cancel", true, false, ui::vbCancel, {}},
      {"nothing selected", false, false, ui::vbOK, {"text 491"}},
      {"no snow texture", true, true, ui::vbOK,
       {"The Snow000_Deep.TgPcDx file was not found in your\r\nVeldane\\Templates folder."}},
  };
  // The cases share one window and one set of folders, so selection is set anew each time. The
  // case that deletes the snow texture has to stay last, as nothing puts it back.
  for (const Case& c : cases) {
    w.VSFG1->SetIsSelected(1, c.select);
    if (c.removeSnow) fs::remove(Program() / "Templates" / "Snow000_Deep.TgPcDx");
    ui::Script script;
    script.Answer(c.confirm, "text 489");
    for (const std::string& m : c.then) script.Answer(ui::vbOK, m);
    w.mnuSnow_Click();
    EXPECT_EQ(script.Remaining(), 0u) << c.what;
    EXPECT_EQ(Bytes("Veld\\Scenery\\Textures\\grass.TgPcDx"), "summer") << c.what;
    EXPECT_FALSE(fs::exists(Batch())) << c.what;
    EXPECT_FALSE(Busy(w)) << c.what;
  }
}

TEST_F(Snow, StopDuringTheCopiesOverwritesNothingMoreAndNamesTheRest) {
  constexpr int kTextures = 1000;
  std::vector<std::string> rows;
  for (int i = 0; i < kTextures; ++i) {
    const std::string name = "Textures\\t" + std::to_string(i) + ".TgPcDx";
    TempFolders::WriteFile(At("Veld\\Scenery\\" + name), "summer");
    rows.push_back(Row("Veld", "Scenery", name));
  }
  frmAssets& w = Open(rows);
  SelectAll(w);
  // The rows are counted up to 100 %; the copies then count again from the start, and
  // Stop is pressed as soon as they do.
  int last = -1;
  bool pressed = false;
  QObject::connect(w.el, &QProgressBar::valueChanged, &w, [&](int value) {
    // A value lower than the previous one marks the second count, for example 100 followed by 0.
    // The flag keeps later signals from pressing again.
    if (!pressed && value < last) {
      pressed = true;
      // A click on a disabled button does nothing, so this tells a held Stop button from a stop
      // that was ignored.
      EXPECT_TRUE(w.cmdStop->isEnabled());
      w.cmdStop->click();
    }
    last = value;
  });
  ui::Script script;
  script.Answer(ui::vbOK, "text 489");
  script.Answer(ui::vbOK, "texture(s) now show deep snow.");
  w.mnuSnow_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_TRUE(pressed);
  int snowy = 0;
  for (int i = 0; i < kTextures; ++i)
    snowy += Bytes("Veld\\Scenery\\Textures\\t" + std::to_string(i) + ".TgPcDx") == SnowBytes();
  // Both bounds matter: 0 would mean no copy was made at all, 1000 that Stop had no effect.
  EXPECT_GT(snowy, 0);
  EXPECT_LT(snowy, kTextures) << "the copies after the stop were not made";
  ASSERT_EQ(script.Shown().size(), 2u);
  const std::string closing = script.Shown()[1].text;
  // Searching backwards from position 0 matches only at the very start, so a count of 7 cannot be
  // found inside "17 texture(s)". With 7 copied, the next check expects 993 left.
  EXPECT_EQ(closing.rfind(std::to_string(snowy) + " texture(s) now show deep snow.", 0), 0u) << closing.substr(0, 200);
  EXPECT_NE(closing.find(std::to_string(kTextures - snowy) + " selected row(s) were left as they were:"),
            std::string::npos);
  EXPECT_NE(closing.find("The command was stopped before it was overwritten."), std::string::npos);
  EXPECT_FALSE(Busy(w));
}
