/*
 * Checks how a Steam client folder is searched for the simulator's prefix and a Proton launcher,
 * and how a Windows program is then run through that launcher. The search and run tests build a
 * throwaway Steam tree with the client in one library and the simulator, app 24010, in a second,
 * so finding it proves that libraryfolders.vdf was followed. The run test replaces the launcher
 * with a shell script that records what it was given.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/batch/Proton.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A Steam client in `root` with a second library that holds the simulator.
struct FakeSteam {
  explicit FakeSteam(const fs::path& base) : root(base / "Steam"), library(base / "games lib") {
    TempFolders::WriteFile(root / "steamapps" / "libraryfolders.vdf",
                           "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + root.string() +
                               "\"\n\t\t\"apps\" { \"228980\" \"1\" }\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                               library.string() + "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"24010\"\t\t\"5\"\n\t\t}\n\t}\n}\n");
    // The manifest is what marks the simulator as installed here: the prefix folder alone does not
    // satisfy the search.
    TempFolders::WriteFile(library / "steamapps" / "appmanifest_24010.acf", "\"AppState\" {}");
    fs::create_directories(library / "steamapps" / "compatdata" / "24010" / "pfx");
  }
  // Does not mark the launcher executable; a test that really runs it has to do that itself.
  void AddProton(const fs::path& lib, const std::string& name) {
    TempFolders::WriteFile(lib / "steamapps" / "common" / name / "proton", "#!/bin/sh\n");
  }
  fs::path root, library;
};

}  // namespace

TEST(Proton, ReadsLibraryFoldersFromTheVdfText) {
  // The plain value before the first library is no folder, the path in the comment must be
  // skipped, PATH matches in capitals, and \" becomes a bare quote.
  const auto folders = proton::LibraryFoldersIn(
      "\"libraryfolders\" { \"contentstatsid\" \"1\" \"0\" { \"path\" \"/home/u/.local/share/Steam\" }\n"
      "// a comment \"path\" \"/nowhere\"\n"
      "\"1\" { \"label\" \"\" \"PATH\" \"/mnt/x \\\"q\\\"\" } }");
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], fs::path("/home/u/.local/share/Steam"));
  EXPECT_EQ(folders[1], fs::path("/mnt/x \"q\""));
  EXPECT_TRUE(proton::LibraryFoldersIn("").empty());
}

TEST(Proton, FindsTheSimulatorsPrefixAndTheLastProton) {
  TempFolders t;
  FakeSteam steam(t.Root());
  // No Proton yet: nothing to run with.
  EXPECT_FALSE(proton::Find({steam.root}));
  // Version 8.0 in the second library must win over 7.0 in the client's own. The third folder has
  // a launcher but no Proton name, and 9.0 has the name but no launcher.
  steam.AddProton(steam.root, "Proton 7.0");
  steam.AddProton(steam.library, "Proton 8.0");
  steam.AddProton(steam.library, "Not a tool");
  fs::create_directories(steam.library / "steamapps" / "common" / "Proton 9.0");  // no launcher
  // The first candidate does not exist, so the search has to go on to the next.
  const auto setup = proton::Find({t.Root() / "elsewhere", steam.root});
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->steamRoot, steam.root);
  EXPECT_EQ(setup->compatData, steam.library / "steamapps" / "compatdata" / "24010");
  EXPECT_EQ(setup->launcher, steam.library / "steamapps" / "common" / "Proton 8.0" / "proton");

  // Without the simulator's manifest there is no prefix to use.
  fs::remove(steam.library / "steamapps" / "appmanifest_24010.acf");
  EXPECT_FALSE(proton::Find({steam.root}));
}

TEST(Proton, RunsThroughTheLauncherWithSteamsVariables) {
  TempFolders t;
  FakeSteam steam(t.Root());
  const fs::path log = t.Root() / "launcher.log";
  const fs::path launcher = steam.library / "steamapps" / "common" / "Proton 8.0" / "proton";
  // Each value is printed with a bar after it, so an argument with a space, such as Z:\a b\in.bin,
  // shows up as one. Status 3 tells a passed-on exit code from plain success.
  TempFolders::WriteFile(launcher, "#!/bin/sh\nprintf '%s|' \"$STEAM_COMPAT_DATA_PATH\" \"$STEAM_COMPAT_CLIENT_INSTALL_PATH\" \"$@\" > \"" +
                                       log.string() + "\"\nexit 3\n");
  fs::permissions(launcher, fs::perms::owner_all);
  const auto setup = proton::Find({steam.root});
  ASSERT_TRUE(setup);
  process::Options options;
  options.letEventsRun = false;
  const process::RunResult r =
      proton::Run(*setup, "Z:\\p\\serz.exe", {"Z:\\a b\\in.bin", "xml:Z:\\out.xml"}, options);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(TempFolders::ReadFile(log), setup->compatData.string() + "|" + steam.root.string() +
                                            "|run|Z:\\p\\serz.exe|Z:\\a b\\in.bin|xml:Z:\\out.xml|");
}
