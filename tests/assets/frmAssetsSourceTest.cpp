/*
 * Checks how a chosen folder below Assets is turned into the matching folder below Source, first
 * as a plain path calculation and then through the window's menu command on real folders. The
 * command takes the folder from Text2 and asks before it creates anything, so the scripted answers
 * have to be in place before the click handler is called.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <filesystem>
#include <string>

#include "assets/AssetScan.h"
#include "assets/AssetWindowFixture.h"
#include "assets/frmAssets.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

TEST(SourceFolder, FollowsTheFolderBelowAssets) {
  const std::string sim = "C:\\Games\\RailWorks";
  struct Case {
    std::string chosen;
    bool made;
    std::string target;
  } cases[] = {
      {sim + "\\Assets\\Veld\\Shed\\Textures", true, sim + "\\Source\\Veld\\Shed\\Textures"},
      {sim + "\\Assets\\Veld\\Shed\\Textures\\", true, sim + "\\Source\\Veld\\Shed\\Textures"},
      {sim + "\\ASSETS", true, sim + "\\Source"},
      // Another installation's asset folder still gives a folder of this simulator.
      {"D:\\Other\\Assets\\Veld\\Shed", true, sim + "\\Source\\Veld\\Shed"},
      // Only a whole folder named Assets counts, never one whose name holds the word.
      {"D:\\MyAssetsOld\\Assets\\Veld", true, sim + "\\Source\\Veld"},
      {"D:\\MyAssetsOld\\Veld", false, ""},
      {sim + "\\Assets\\..\\..\\Windows", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string target;
    EXPECT_EQ(assets::SourceFolderFor(c.chosen, sim, target), c.made) << c.chosen;
    // The target is compared only where a folder is expected; after a refusal its content is left
    // open.
    if (c.made) { EXPECT_EQ(target, c.target) << c.chosen; }
  }
}

class SourceTree : public AssetWindowTest {};

TEST_F(SourceTree, MakesTheMatchingFoldersOnceAndAsksFirst) {
  fs::create_directories(Assets() / "Veld" / "Shed" / "Textures");
  frmAssets& w = Open();
  EXPECT_FALSE(w.Entry("mnuMakeSource")->isVisible());
  w.Text2->setText(paths::Display(Internal(Assets() / "Veld" / "Shed" / "Textures")));
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You must have selected the Asset folder");
    w.mnuMakeSource_Click();
  }
  EXPECT_FALSE(fs::exists(Sim() / "Source"));
  // The second run meets folders that already exist, and it must ask once and end as quietly as
  // the first.
  for (int run = 0; run < 2; ++run) {
    ui::Script script;
    script.Answer(ui::vbYes);
    w.mnuMakeSource_Click();
    EXPECT_EQ(script.Shown().size(), 1u);  // no message at the end, either time
  }
  EXPECT_TRUE(fs::is_directory(Sim() / "Source" / "Veld" / "Shed" / "Textures"));
  EXPECT_TRUE(fs::is_empty(Sim() / "Source" / "Veld" / "Shed" / "Textures"));

  // Content lies outside Assets, so even a Yes has to end in the message about the path.
  w.Text2->setText(paths::Display(Internal(Sim() / "Content")));
  ui::Script script;
  script.Answer(ui::vbYes).Answer(ui::vbOK, "You don't appear to have selected a path?");
  w.mnuMakeSource_Click();
  EXPECT_EQ(script.Remaining(), 0u);
}
