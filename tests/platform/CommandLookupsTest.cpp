#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/myfile.h"
#include "platform/CommandLookups.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

class CommandLookups : public ::testing::Test {
 protected:
  TempFolders t_;
  std::string assets_;  // internal
  CommandLookups() {
    paths::ClearCache();
    TempFolders::WriteFile(t_.SimulatorNative() / "Assets" / "Kuju" / "RailSimulator" / "Loco.bin", "x");
    assets_ = t_.Simulator() + "\\Assets";
  }
  // The questions asked of the system while `ask` runs.
  template <typename Ask>
  static long long Asked(Ask&& ask) {
    const long long before = paths::QuestionsAsked();
    ask();
    return paths::QuestionsAsked() - before;
  }
};

}  // namespace

// A command asks each path once, whatever its spelling's case, and a second asking of
// any of them asks nothing; without a command alive every asking asks again.
TEST_F(CommandLookups, ARepeatedQuestionIsAnsweredFromWhatTheCommandLearnt) {
  const std::vector<std::string> asked = {assets_ + "\\Kuju\\RailSimulator\\Loco.bin",       // there as written
                                          assets_ + "\\KUJU\\railsimulator\\LOCO.BIN",       // in another case
                                          assets_ + "\\Kuju\\RailSimulator\\Missing.bin",    // not there
                                          assets_ + "\\NoProvider\\NoProduct\\Wagon.bin"};  // no folder either
  const std::vector<bool> there = {true, true, false, false};
  const auto askAll = [&] {
    for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(FileExists(asked[i]), there[i]) << asked[i];
  };
  EXPECT_GT(Asked(askAll), 0);
  EXPECT_GT(Asked(askAll), 0) << "no command alive: asked again";
  {
    const paths::CommandLookups command;
    EXPECT_GT(Asked(askAll), 0);
    for (int round = 0; round < 3; ++round) EXPECT_EQ(Asked(askAll), 0) << round;
    // ToNative of a path asked before asks nothing either.
    EXPECT_EQ(Asked([&] {
                EXPECT_EQ(paths::ToNative(asked[1]),
                          t_.SimulatorNative() / "Assets" / "Kuju" / "RailSimulator" / "Loco.bin");
              }),
              0);
  }
  EXPECT_GT(Asked(askAll), 0) << "the command ended: what it learnt is gone";
}

// A file there as written, this user's own, costs one question; no walk of its folders.
TEST_F(CommandLookups, AFileSpeltAsItIsCostsOneQuestion) {
  const std::string loco = assets_ + "\\Kuju\\RailSimulator\\Loco.bin";
  EXPECT_EQ(Asked([&] { EXPECT_TRUE(paths::IsReadableFile(loco)); }), 1);
  EXPECT_EQ(Asked([&] { EXPECT_FALSE(paths::IsReadableFile(assets_ + "\\Kuju")); }), 1) << "a folder is no file";
}

// Under a command, one missing beside others asks of its own name once; a file read
// there as written is opened with no question before its open.
TEST_F(CommandLookups, AFileReadOrMissingAsksOfItsNameOnce) {
  const paths::CommandLookups command;
  EXPECT_FALSE(FileExists(assets_ + "\\Kuju\\RailSimulator\\Other.bin"));  // the folder's names learnt
  EXPECT_EQ(Asked([&] { EXPECT_FALSE(FileExists(assets_ + "\\Kuju\\RailSimulator\\Missing.bin")); }), 1);
  EXPECT_EQ(Asked([&] {
              std::string text;
              ReadTextFile(assets_ + "\\Kuju\\RailSimulator\\Loco.bin", text);
              EXPECT_EQ(text, "x");
            }),
            0);
}

// What the program changes through the file layer while a command runs is never answered
// from before the change; what others change is seen by the next command.
TEST_F(CommandLookups, ChangesTheProgramMakesAreSeenAtOnceOthersByTheNextCommand) {
  const std::string made = assets_ + "\\Kuju\\RailSimulator\\Made.bin";
  const std::string loco = assets_ + "\\Kuju\\RailSimulator\\Loco.bin";
  const std::string byOthers = assets_ + "\\Kuju\\RailSimulator\\Others.bin";
  {
    const paths::CommandLookups command;
    EXPECT_FALSE(FileExists(made));
    EXPECT_FALSE(FileExists(assets_ + "\\kuju\\RAILSIMULATOR\\made.BIN"));
    ASSERT_TRUE(WriteTextFile(made, "new"));
    EXPECT_TRUE(FileExists(made));
    EXPECT_TRUE(FileExists(assets_ + "\\kuju\\RAILSIMULATOR\\made.BIN"));
    EXPECT_TRUE(FileExists(loco));
    fileops::DeleteFile(loco);
    EXPECT_FALSE(FileExists(loco));
    EXPECT_FALSE(FileExists(byOthers));
    TempFolders::WriteFile(t_.SimulatorNative() / "Assets" / "Kuju" / "RailSimulator" / "Others.bin", "x");
    EXPECT_FALSE(FileExists(byOthers)) << "learnt for this command";
  }
  const paths::CommandLookups next;
  EXPECT_TRUE(FileExists(byOthers));
}

// Workers of one command ask together: every answer is right, and each path is asked
// of the system about once however many workers ask it.
TEST_F(CommandLookups, WorkersShareWhatTheCommandLearns) {
  std::vector<std::string> files;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "Wagon" + std::to_string(i) + ".bin";
    if (i % 2 == 0) TempFolders::WriteFile(t_.SimulatorNative() / "Assets" / "Kuju" / "Wagons" / name, "x");
    files.push_back(assets_ + "\\KUJU\\wagons\\" + name);
  }
  const paths::CommandLookups command;
  std::atomic<int> wrong{0};
  const long long asked = Asked([&] {
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
      workers.emplace_back([&] {
        for (int round = 0; round < 50; ++round)
          for (std::size_t i = 0; i < files.size(); ++i)
            if (FileExists(files[i]) != (i % 2 == 0)) ++wrong;
      });
    for (std::thread& w : workers) w.join();
  });
  EXPECT_EQ(wrong.load(), 0);
  // 8 workers x 50 rounds x 20 files asked; at most each worker's first asking of each
  // path (and of the folders on its way) reaches the system.
  EXPECT_LT(asked, 8 * 20 * 8);
}

// A report of many missing files, each "<file> Called by <shape>", shown natively: once
// the folders are known, a line costs no question, whatever the report's length, and
// each path is shown as a look-up of its own shows it.
TEST_F(CommandLookups, AReportOfMissingFilesAsksPerFolderNotPerLine) {
  const std::string shape = assets_ + "\\KUJU\\RailSimulator\\loco.bin";
  const auto report = [&](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
      text += assets_ + "\\Kuju\\RailSimulator\\Tex" + std::to_string(i) + ".TgPcDx Called by " + shape + "\r\n";
    return text;
  };
  const auto shownAlone = [&](int lines) {
    paths::ClearCache();
    return paths::DisplayTextIn(report(lines));
  };
  std::vector<long long> asked;
  for (const int lines : {10, 1000}) {
    const std::string alone = shownAlone(lines);
    paths::ClearCache();
    const paths::CommandLookups command;
    std::string shown;
    asked.push_back(Asked([&] { shown = paths::DisplayTextIn(report(lines)); }));
    EXPECT_EQ(shown, alone) << lines;
    EXPECT_NE(shown.find("/Kuju/RailSimulator/Loco.bin\r\n"), std::string::npos) << "the shape as the disk spells it";
  }
  EXPECT_EQ(asked[0], asked[1]) << "a question per line";
}

// A report may spell a folder in another letter case than the disk, or name files in a
// folder that is not there: once each folder is known a line still costs no question,
// and every path is shown as a look-up of its own shows it, whatever its last name.
TEST_F(CommandLookups, AReportAsksPerFolderWhateverTheSpellingOfItsFolders) {
  TempFolders::WriteFile(t_.SimulatorNative() / "Assets" / "Kuju" / "RailSimulator" / "Caf\xC3\xA9.bin", "x");
  const std::string rail = assets_ + "\\Kuju\\RailSimulator";
  const auto report = [&](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      const std::string n = std::to_string(i);
      text += assets_ + "\\KUJU\\railsimulator\\Tex" + n + ".TgPcDx Called by " + assets_ + "\\kuju\\RAILSIMULATOR\\loco.BIN\r\n";
      text += assets_ + "\\Kuju\\Gone\\Tex" + n + ".TgPcDx\t" + rail + "\\Caf\xE9" + n + ".bin\t" + assets_ +
              "\\KUJU\\RailSimulator\\CAF\xC9.BIN\r\n";
      // Last names the walk of a path takes otherwise, and a folder named through "..".
      text += rail + "\\..\t" + rail + "\\\t" + rail + "\\a/b\t\"" + rail + "\\..\\RailSimulator\\loco.bin\"\r\n";
    }
    return text;
  };
  std::vector<long long> asked;
  for (const int lines : {10, 1000}) {
    paths::ClearCache();
    const std::string alone = paths::DisplayTextIn(report(lines));  // no command: each path looked up whole
    paths::ClearCache();
    const paths::CommandLookups command;
    std::string shown;
    asked.push_back(Asked([&] { shown = paths::DisplayTextIn(report(lines)); }));
    EXPECT_EQ(shown, alone) << lines;
    for (const char* spelt : {"/Kuju/RailSimulator/Tex7.TgPcDx Called by ", "/Kuju/RailSimulator/Loco.bin\r\n",
                              "/Kuju/Gone/Tex7.TgPcDx\t", "/Kuju/RailSimulator/Caf\xE9.bin\r\n"})
      EXPECT_NE(shown.find(spelt), std::string::npos) << spelt;
  }
  EXPECT_EQ(asked[0], asked[1]) << "a question per line";
}
