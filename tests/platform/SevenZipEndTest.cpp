// The 7-Zip back-end at 7-Zip's end: an extraction killed (kill -9) while 7-Zip writes
// takes 7-Zip with it and leaves what the next extraction there removes; a stop asked as
// 7-Zip has ended, while the staged tree of a large new folder is read by several
// threads, reaches every one of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/StagedFile.h"
#include "platform/StagedTree.h"
#include "support/TempFolders.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

// An archive of `count` empty files in folders of `perFolder` below one new folder.
void WriteManyFiles(const fs::path& file, long count, long perFolder) {
  std::vector<ZipItem> items;
  items.reserve(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i)
    items.push_back({.name = "Pack/F" + std::to_string(i / perFolder) + "/n" + std::to_string(i) + ".bin", .bytes = ""});
  WriteZip(file, items);
}

std::vector<long> AllOf(const archive::Archive& a) {
  std::vector<long> all(static_cast<size_t>(a.EntryCount()));
  for (long i = 0; i < a.EntryCount(); ++i) all[static_cast<size_t>(i)] = i;
  return all;
}

// The 7-Zip processes still running (not ended, nor waiting to be reaped) whose command
// line names `folder`.
std::vector<pid_t> SevenZipsWriting(const fs::path& folder) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string id = it->path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(it->path() / "cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (line.find("7za") == std::string::npos || line.find(folder.string()) == std::string::npos) continue;
    std::ifstream stat(it->path() / "stat");
    std::string state;
    std::getline(stat, state);
    const size_t close = state.rfind(')');
    if (close != std::string::npos && close + 2 < state.size() && state[close + 2] == 'Z') continue;
    found.push_back(static_cast<pid_t>(std::stol(id)));
  }
  return found;
}

long FilesBelow(const fs::path& root) {
  long files = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) ++files;
  return files;
}

class SevenZipEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (process::Find7za().empty()) GTEST_SKIP() << "7za is not installed";
  }
  TempFolders t_;
};

// A child process extracts through the program's own function and kills itself (kill
// -9) once 7-Zip has written a few hundred files: 7-Zip ends with it and writes no more,
// and the next extraction into that folder (a later run) leaves nothing behind but its
// own file: what the killed one left is gone.
TEST_F(SevenZipEnd, AKilledExtractionTakes7ZipWithItAndTheNextOneThereLeavesNothingBehind) {
  constexpr long kEntries = 40000;
  const fs::path archiveFile = t_.Root() / "in/many.ap", out = t_.Root() / "out";
  WriteManyFiles(archiveFile, kEntries, 100);
  fs::create_directories(out);
  auto a = archive::Archive::Create(archive::Backend::SevenZip);
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(archiveFile), reason)) << reason;
  const std::vector<long> all = AllOf(*a);

  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    archive::ExtractOptions options;
    options.cancelled = [&out] {
      // 7-Zip has written its fifth folder of files into the program's work folder.
      std::error_code ec;
      for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(".veldane", 0) == 0 &&
            (fs::exists(it->path() / "out/Pack/F5", ec) || fs::exists(it->path() / "Pack/F5", ec)))
          ::raise(SIGKILL);
      return false;
    };
    a->Extract(all, paths::ToInternal(out), options);
    ::_exit(3);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended otherwise: " << status;

  // 7-Zip is ended with the program: none writes on (the system is given time to end
  // one; one still running is ended here, by its id, as the child started it).
  std::vector<pid_t> running = SevenZipsWriting(out);
  for (int tries = 0; tries < 600 && !running.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = SevenZipsWriting(out);
  }
  for (const pid_t id : running) ::kill(id, SIGKILL);
  EXPECT_TRUE(running.empty()) << "7-Zip still runs after the program was killed";
  const long written = FilesBelow(out);
  EXPECT_GT(written, 0) << "killed while 7-Zip wrote";
  EXPECT_LT(written, kEntries) << "7-Zip ran on to its end after the program was killed";

  // A later run extracts into the same folder: only its own file is there afterwards.
  const fs::path small = t_.Root() / "in/small.ap";
  WriteZip(small, {{.name = "Readme.txt", .bytes = "read me"}});
  auto next = archive::Archive::Create(archive::Backend::SevenZip);
  ASSERT_TRUE(next->Open(paths::ToInternal(small), reason)) << reason;
  fileops::SetRunStartForTests(std::time(nullptr) + 2);
  const archive::ExtractResult r = next->Extract(AllOf(*next), paths::ToInternal(out), {});
  fileops::SetRunStartForTests(0);
  EXPECT_TRUE(r.Complete());
  next->Close();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Readme.txt"});
}

// The work folder of a live extraction is its own: another run's clearing of that
// folder's leftovers (its start later than the work folder) leaves it whole.
TEST_F(SevenZipEnd, ALiveExtractionsWorkFolderIsNeverTakenForALeftover) {
  const fs::path out = t_.Root() / "out";
  fs::create_directories(out);
  archive::staged::WorkFolder live = archive::staged::WorkFolder::In(out);
  ASSERT_TRUE(live.Made());
  EXPECT_TRUE(fileops::IsStagedName(live.Path().filename().string())) << live.Path();
  TempFolders::WriteFile(live.Out() / "Pack/a.bin", "staged");
  fileops::SetRunStartForTests(std::time(nullptr) + 2);
  fileops::ClearLeftoversBeside(out / "Other.bin");
  fileops::SetRunStartForTests(0);
  EXPECT_EQ(TempFolders::ReadFile(live.Out() / "Pack/a.bin"), "staged");
  const fs::path where = live.Path();
  live = archive::staged::WorkFolder();
  EXPECT_FALSE(fs::exists(where)) << "removed with what it held as it ends";
}

// A stop asked as 7-Zip has ended, as the first pool thread begins reading the staged
// tree of the new folder (6,000 files in 600 folders, shared out between threads): each
// pool thread that reads a folder after it waits (for a while at most) until the
// caller's thread has heard the stop, and then takes a millisecond over each folder it
// still reads. Every thread sees the stop within the folder it reads, so few folders are
// read after it (a tenth at most, whatever the caller's thread is held up by); nothing
// is placed, nothing is named as written, and once the reader is closed no staged file
// is left.
TEST_F(SevenZipEnd, AStopAsTheStagedTreeIsReadReachesEveryThreadReadingIt) {
  constexpr long kEntries = 6000, kFolders = 600;
  const fs::path archiveFile = t_.Root() / "in/many.ap", out = t_.Root() / "out";
  WriteManyFiles(archiveFile, kEntries, kEntries / kFolders);
  auto a = archive::Archive::Create(archive::Backend::SevenZip);
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(archiveFile), reason)) << reason;

  std::mutex lock;
  std::condition_variable heard;
  std::atomic<bool> asked{false}, answered{false}, gaveUp{false};
  std::atomic<int> readAfter{0}, poolReads{0};
  archive::staged::SetSurveyWatchForTests([&](bool callersThread) {
    if (!callersThread) ++poolReads;
    if (asked) ++readAfter;
    if (callersThread) return;
    if (answered) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return;
    }
    asked = true;
    std::unique_lock<std::mutex> hold(lock);
    if (!gaveUp && !heard.wait_for(hold, std::chrono::seconds(20), [&] { return answered.load(); })) gaveUp = true;
  });
  archive::ExtractOptions options;
  options.cancelled = [&] {
    if (!asked) return false;
    const std::lock_guard<std::mutex> hold(lock);
    answered = true;
    heard.notify_all();
    return true;
  };
  const archive::ExtractResult r = a->Extract(AllOf(*a), paths::ToInternal(out), options);
  archive::staged::SetSurveyWatchForTests({});
  ASSERT_GT(poolReads.load(), 0) << "the tree was read on the pool";
  EXPECT_TRUE(r.cancelled);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(gaveUp) << "a pool thread read on without seeing the stop";
  EXPECT_LT(readAfter.load(), kFolders / 10);
  EXPECT_EQ(r.written, static_cast<long>(r.writtenFiles.size()));
  a->Close();
  EXPECT_EQ(FilesBelow(out), static_cast<long>(r.writtenFiles.size()));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
  EXPECT_TRUE(r.writtenFiles.empty() ? left.empty() : left == std::vector<std::string>{"Pack"});
}

// A stop given the moment 7-Zip ends (its run made through the program's own, the end
// seen as it returns) is heard at the first question after it, before any step goes
// through the files; run to its end, each step through the 20,000 files asks every few
// hundred of them.
TEST_F(SevenZipEnd, AStopAsSevenZipEndsIsHeardBeforeTheStepsGoThroughTheFiles) {
  constexpr long kEntries = 20000;
  const fs::path archiveFile = t_.Root() / "in/many.ap", out = t_.Root() / "out";
  WriteManyFiles(archiveFile, kEntries, 100);
  auto a = archive::Archive::Create(archive::Backend::SevenZip);
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(archiveFile), reason)) << reason;
  bool ended = false;
  std::vector<size_t> asked;  // the files gone through at each question after 7-Zip's end
  struct Unhook {
    ~Unhook() {
      process::SetRunRecorder({});
      archive::staged::SetFileStopsWatchForTests({});
    }
  } unhook;
  process::SetRunRecorder([&](const std::string& line, const process::Options& options) -> std::optional<process::RunResult> {
    if (line.rfind("7za x ", 0) != 0) return std::nullopt;
    const std::vector<std::string> words = process::SplitCommandLine(line);
    std::vector<std::string> arguments;
    for (size_t k = 1; k < words.size(); ++k) arguments.push_back(process::NativeArgument(words[k]));
    process::RunResult result = process::RunProgram(process::Find7za(), arguments, options);
    ended = true;
    return result;
  });
  archive::staged::SetFileStopsWatchForTests([&](size_t passed) {
    if (ended) asked.push_back(passed);
  });
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped as 7-Zip ends" : "run to its end");
    ended = false;
    asked.clear();
    fs::remove_all(out);
    archive::ExtractOptions options;
    options.cancelled = [&] { return stop && ended; };
    const archive::ExtractResult r = a->Extract(AllOf(*a), paths::ToInternal(out), options);
    a->Close();
    ASSERT_TRUE(ended);
    ASSERT_FALSE(asked.empty()) << "no step asked for a stop once 7-Zip had ended";
    if (stop) {
      EXPECT_TRUE(r.cancelled);
      EXPECT_EQ(asked, std::vector<size_t>{0});
      EXPECT_EQ(r.written, 0);
      EXPECT_EQ(FilesBelow(out), 0);
    } else {
      EXPECT_TRUE(r.Complete());
      for (size_t i = 1; i < asked.size(); ++i) EXPECT_LE(asked[i] - asked[i - 1], archive::staged::FileStops::kEvery);
      // Where each file was put, the new folder's files, their status and each file's check.
      EXPECT_GE(asked.back() + archive::staged::FileStops::kEvery, 4 * static_cast<size_t>(kEntries));
      EXPECT_EQ(FilesBelow(out), kEntries);
    }
    ASSERT_TRUE(a->Open(paths::ToInternal(archiveFile), reason)) << reason;
  }
}

}  // namespace
