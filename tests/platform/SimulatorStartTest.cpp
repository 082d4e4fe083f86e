#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/BusyScope.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

TEST(SimulatorStart, TheApplicationNumberFollowsTheSimulatorFolder) {
  const struct {
    const char* path;
    const char* number;
  } cases[] = {
      {"C:\\Program Files (x86)\\Steam\\steamapps\\common\\RailWorks", "24010"},
      {"D:\\Games\\RAILWORKS BETA", "24000"},
      {"D:\\railworks dev\\RailWorks Beta", "24000"},  // beta wins over dev
      {"D:\\RailWorks Dev", "24020"},
      {"D:\\RailWorksDev", "24010"},
  };
  for (const auto& c : cases) EXPECT_EQ(process::SimulatorAppId(c.path), c.number) << c.path;
}

TEST(SimulatorStart, SteamIsTheClientWhoseLibraryHoldsTheSimulator) {
  TempFolders folders;
  const fs::path root = folders.Root();
  auto file = [](const fs::path& p) { TempFolders::WriteFile(p, "MZ"); };
  // A Windows client with the simulator in its own library.
  file(root / "Program Files/Steam/Steam.exe");
  fs::create_directories(root / "Program Files/Steam/steamapps/common/RailWorks");
  // A library elsewhere, listed by a client that is not its parent folder.
  fs::create_directories(root / "Games/SteamLibrary/steamapps/common/RailWorks");
  file(root / "home/.steam/steam/Steam.exe");
  TempFolders::WriteFile(root / "home/.steam/steam/steamapps/libraryfolders.vdf",
                         "\"libraryfolders\"\n{\n \"0\" { \"path\" \"" + (root / "home/.steam/steam").string() +
                             "\" }\n \"1\" { \"path\" \"" + (root / "Games/SteamLibrary").string() + "\" }\n}\n");
  // A library no client lists.
  fs::create_directories(root / "Orphan/SteamLibrary/steamapps/common/RailWorks");
  const std::vector<fs::path> roots{root / "home/.steam/steam"};
  auto found = [&](const fs::path& simulator) {
    const std::optional<fs::path> exe = process::FindSteamExe(paths::ToInternal(simulator), roots);
    return exe ? fs::weakly_canonical(*exe) : fs::path();
  };
  EXPECT_EQ(found(root / "Program Files/Steam/steamapps/common/RailWorks"),
            fs::weakly_canonical(root / "Program Files/Steam/Steam.exe"));
  // Not cut after the first "Steam" of the path: "SteamLibrary" holds no Steam.exe.
  EXPECT_EQ(found(root / "Games/SteamLibrary/steamapps/common/RailWorks"),
            fs::weakly_canonical(root / "home/.steam/steam/Steam.exe"));
  // Nor ".steam" as the client's folder when the simulator is in its own library.
  fs::create_directories(root / "home/.steam/steam/steamapps/common/RailWorks");
  EXPECT_EQ(found(root / "home/.steam/steam/steamapps/common/RailWorks"),
            fs::weakly_canonical(root / "home/.steam/steam/Steam.exe"));
  EXPECT_EQ(found(root / "Orphan/SteamLibrary/steamapps/common/RailWorks"), fs::path());
  EXPECT_EQ(found(root / "RailWorks"), fs::path()) << "outside any library";
}

TEST(SimulatorStart, StartsRecordOrSayWhyNothingStarted) {
  TempFolders folders;
  const fs::path root = folders.Root();
  TempFolders::WriteFile(root / "Steam/Steam.exe", "MZ");
  fs::create_directories(root / "Steam/steamapps/common/RailWorks Beta");
  std::vector<std::vector<std::string>> started;
  process::SetStartRecorder([&](const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> line{fs::path(program).filename().string()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    started.push_back(line);
  });
  const process::StartResult r =
      process::StartSimulator(paths::ToInternal(root / "Steam/steamapps/common/RailWorks Beta"), {"-load", "x"});
  EXPECT_TRUE(r.started);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"Steam.exe", "-applaunch", "24000", "-load", "x"}));

  // No client and no desktop Steam on the search path: nothing starts, and the reason.
  const QByteArray path = qgetenv("PATH");
  fs::create_directories(root / "empty");
  qputenv("PATH", QByteArray::fromStdString((root / "empty").string()));
  const process::StartResult none = process::StartSimulator(paths::ToInternal(root / "RailWorks"));
  EXPECT_FALSE(none.started);
  EXPECT_NE(none.problem.find("Steam was not found"), std::string::npos);
  // The desktop's steam takes the same arguments.
  TempFolders::WriteFile(root / "empty/steam", "#!/bin/sh\n");
  fs::permissions(root / "empty/steam", fs::perms::owner_all);
  const process::StartResult desktop = process::StartSimulator(paths::ToInternal(root / "RailWorks"));
  qputenv("PATH", path);
  process::SetStartRecorder({});
  EXPECT_TRUE(desktop.started);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], (std::vector<std::string>{"steam", "-applaunch", "24010"}));
}

TEST(FileListBox, ListsTheMatchingFilesOfOneFolderByName) {
  TempFolders folders;
  const fs::path folder = folders.Root() / "saves";
  for (const char* name : {"b.bin", "A.BIN", "c.bin.MD5", "notes.txt", "Scenario.xml"})
    TempFolders::WriteFile(folder / name, "x");
  fs::create_directories(folder / "sub.bin");
  ui::FileListBox box;
  EXPECT_EQ(box.ListCount(), 0) << "no folder, no files";
  box.SetPattern("*.bin");
  box.SetPath(paths::ToInternal(folder));
  ASSERT_EQ(box.ListCount(), 2);
  EXPECT_EQ(box.List(0), "A.BIN");
  EXPECT_EQ(box.List(1), "b.bin");
  EXPECT_EQ(box.FileName(), "") << "nothing selected";
  EXPECT_TRUE(box.SetFileName("B.bin"));
  EXPECT_EQ(box.FileName(), "b.bin");
  TempFolders::WriteFile(folder / "a0.bin", "x");
  box.Refresh();
  EXPECT_EQ(box.ListCount(), 3);
  EXPECT_EQ(box.FileName(), "b.bin") << "the selection is kept";
  box.SetPattern("*.xml;*.txt");
  EXPECT_EQ(box.ListCount(), 2);
  box.SetPath("");
  EXPECT_EQ(box.ListCount(), 0);
}

// Under an open command the folder is read on a worker: the same files, in the same
// order, and a folder set while another is read wins.
TEST(FileListBox, ListsTheSameUnderAnOpenCommandAndTheLastFolderSetWins) {
  TempFolders folders;
  const fs::path many = folders.Root() / "many", few = folders.Root() / "few";
  std::vector<std::string> expected;
  for (int n = 0; n < 600; ++n) {
    const std::string name = std::string(n % 2 ? "s" : "S") + std::to_string(1000 + n) + ".bin";
    TempFolders::WriteFile(many / name, "x");
    expected.push_back(name);
  }
  TempFolders::WriteFile(many / "notes.txt", "x");
  fs::create_directories(many / "folder.bin");
  TempFolders::WriteFile(few / "b.bin", "x");
  TempFolders::WriteFile(few / "A.bin", "x");
  ui::FileListBox box;
  box.SetPattern("*.bin");
  {
    ui::BusyScope busy;
    box.SetPath(paths::ToInternal(many));
  }
  std::vector<std::string> listed;
  for (int i = 0; i < box.ListCount(); ++i) listed.push_back(box.List(i));
  EXPECT_EQ(listed, expected);
  {
    // The second folder is set from an event run while the first is read (a queued call
    // runs at the first event run); whichever order the reads end in, the second stays.
    ui::BusyScope busy;
    QTimer::singleShot(0, [&] { box.SetPath(paths::ToInternal(few)); });
    box.SetPath(paths::ToInternal(many));
    busy.LetEventsRun();
  }
  EXPECT_EQ(box.Path(), paths::ToInternal(few));
  ASSERT_EQ(box.ListCount(), 2);
  EXPECT_EQ(box.List(0), "A.bin");
  EXPECT_EQ(box.List(1), "b.bin");
}
