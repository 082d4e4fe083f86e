// A Stop asked of an extraction of 100,000 entries (made here once, in folders of 100
// below one new top folder, as a content pack is; empty, so that the many files are
// quickly removed again on a disk that discards each file's blocks) at three moments: while the
// entries are planned, while the files are written (7-Zip running, or libzip writing),
// and once the files are being placed (the 1,000th one heard). Each back-end answers
// at once: after the stop it asks the question at most a few times more and places no
// further entry (the benchmark measures the time), and the target then holds exactly the
// files the result names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "support/TempFolders.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr long kEntries = 100000;
// Questions a back-end may still ask once the stop is answered (each level of its work
// asks once on its way out).
constexpr long kQuestionsAfterStop = 3;

class ArchiveStopTimes : public ::testing::TestWithParam<archive::Backend> {
 protected:
  static void SetUpTestSuite() {
    folders_ = std::make_unique<TempFolders>();
    std::vector<ZipItem> items;
    items.reserve(kEntries);
    for (long i = 0; i < kEntries; ++i)
      items.push_back({.name = "Pack/F" + std::to_string(i / 100) + "/n" + std::to_string(i) + ".bin", .bytes = ""});
    WriteZip(folders_->Root() / "many.ap", items);
  }
  static void TearDownTestSuite() { folders_.reset(); }
  void SetUp() override {
    if (GetParam() == archive::Backend::SevenZip && process::Find7za().empty())
      GTEST_SKIP() << "7za is not installed";
  }
  static std::unique_ptr<TempFolders> folders_;
};
std::unique_ptr<TempFolders> ArchiveStopTimes::folders_;

TEST_P(ArchiveStopTimes, AStopIsAnsweredAtOnceAndLeavesOnlyTheFilesItNames) {
  auto a = archive::Archive::Create(GetParam());
  std::string reason;
  ASSERT_TRUE(a->Open(paths::ToInternal(folders_->Root() / "many.ap"), reason)) << reason;
  ASSERT_EQ(a->EntryCount(), kEntries);
  std::vector<long> all(kEntries);
  for (long i = 0; i < kEntries; ++i) all[static_cast<size_t>(i)] = i;
  // The stop is asked at the n-th question (the planning asks once an entry, the
  // writing later on), or as the n-th entry is heard.
  struct Moment {
    const char* what;
    long atQuestion, atHeard;
  };
  const Moment moments[] = {{"while the entries are planned", kEntries / 2, 0},
                            {"while the files are written", kEntries + 12, 0},
                            {"while the files are placed", 0, 1000}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    const fs::path out = folders_->Root() / "out";
    fs::remove_all(out);
    long questions = 0, heard = 0;
    long questionsAtStop = 0, heardAtStop = 0;
    bool stop = false;
    auto ask = [&] {
      if (!stop) questionsAtStop = questions, heardAtStop = heard;
      stop = true;
    };
    archive::ExtractOptions o;
    o.progress = [&](const archive::Entry&) {
      if (++heard == m.atHeard) ask();
      return true;
    };
    o.cancelled = [&] {
      if (++questions == m.atQuestion) ask();
      return stop;
    };
    const archive::ExtractResult r = a->Extract(all, paths::ToInternal(out), o);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(r.cancelled);
    // Answered at once: the stop is heard at the next question, and no entry is placed
    // after it.
    EXPECT_LE(questions - questionsAtStop, kQuestionsAfterStop) << "questions asked after the stop";
    EXPECT_EQ(heard, heardAtStop) << "entries placed after the stop";
    // What a stopped run left in its staging folder is gone once the reader is closed.
    a->Close();
    std::vector<std::string> named;
    for (const std::string& file : r.writtenFiles) named.push_back(paths::ToNative(file).lexically_relative(out).generic_string());
    std::sort(named.begin(), named.end());
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(out))
      if (!e.is_directory()) left.push_back(fs::relative(e.path(), out).generic_string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left.size(), named.size());
    EXPECT_TRUE(left == named);
    EXPECT_EQ(r.written, static_cast<long>(r.writtenFiles.size()));
    if (m.atHeard) {
      EXPECT_GE(r.written, m.atHeard);
    } else {
      EXPECT_LT(r.written, kEntries);
    }
    ASSERT_TRUE(a->Open(paths::ToInternal(folders_->Root() / "many.ap"), reason)) << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveStopTimes,
                         ::testing::Values(archive::Backend::ZipLibrary, archive::Backend::SevenZip),
                         [](const ::testing::TestParamInfo<archive::Backend>& info) {
                           return info.param == archive::Backend::ZipLibrary ? "ZipLibrary" : "SevenZip";
                         });

}  // namespace
