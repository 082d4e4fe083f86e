#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include "foundation/SharedState.h"
#include "foundation/cScanPath.h"
#include "platform/BusyScope.h"
#include "platform/RuntimeError.h"
#include "support/ScanFixtures.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A scanner set up as the program's windows set theirs before a scan.
struct Scan {
  cScanPath sp;
  std::vector<std::string> events;  // "D:<path><name>" / "F:<path><name>"
  Scan() {
    UseWindowScanSettings(sp);
    sp.DirMatch = [this](const std::string& n, const std::string& p) { events.push_back("D:" + p + n); };
    sp.FileMatch = [this](const std::string& n, const std::string& p) { events.push_back("F:" + p + n); };
  }
  void Run(std::string folder, bool wildcard = true, bool sorted = false) {
    bool sub = true, ext = false;
    sp.StartScan(folder, sub, sorted, wildcard, ext);
  }
  std::vector<std::string> Names(char kind) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e[0] == kind) out.push_back(e.substr(e.find_last_of('\\') + 1));
    std::sort(out.begin(), out.end());
    return out;
  }
};

void Touch(const fs::path& p, size_t bytes = 0) { TempFolders::WriteFile(p, std::string(bytes, 'x')); }

class ScanTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSharedState();
    root = t.Root() / "scan";
    for (const char* f : {"A.ap", "b.AP", "c.apx", "d.txt", "noext", ".hidden.ap", "ro.ap",
                          "Sub/x.AP", "Sub/Deeper/y.ap", ".HiddenDir/z.ap", "ReadOnlyDir/w.ap"})
      Touch(root / f, 5);
    Touch(root / "zero.ap", 0);
    Touch(root / "one.ap", 1);
    fs::permissions(root / "ro.ap", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::permissions(root / "ReadOnlyDir", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    start = t.Internal("scan");
  }
  TempFolders t;
  fs::path root;
  std::string start;
};

}  // namespace

TEST_F(ScanTree, MaskMatchesInAnyCaseAndSkipsHiddenAndReadOnly) {
  Scan s;
  s.sp.SetFilter("*.ap");
  std::string folder = start;  // without "\"
  bool sub = true, sorted = false, wild = true, ext = false;
  s.sp.StartScan(folder, sub, sorted, wild, ext);
  EXPECT_EQ(folder, start + "\\");
  EXPECT_EQ(s.Names('F'), (std::vector<std::string>{"A.ap", "b.AP", "one.ap", "x.AP", "y.ap", "zero.ap"}));
  EXPECT_EQ(s.Names('D'), (std::vector<std::string>{"Deeper", "Sub"}));
  EXPECT_EQ(s.sp.FileCount(), 6);
  EXPECT_EQ(s.sp.DirCount(), 2);
  // Paths are the holding folder with its "\"; a folder comes before its content.
  const auto sub_it = std::find(s.events.begin(), s.events.end(), "D:" + start + "\\Sub");
  const auto x_it = std::find(s.events.begin(), s.events.end(), "F:" + start + "\\Sub\\x.AP");
  ASSERT_NE(sub_it, s.events.end());
  ASSERT_NE(x_it, s.events.end());
  EXPECT_LT(sub_it, x_it);
  // Every entry of the start folder comes before anything of its subfolders (queue order).
  const auto a_it = std::find(s.events.begin(), s.events.end(), "F:" + start + "\\A.ap");
  EXPECT_LT(a_it, x_it);
  // The filter keeps its prepared form.
  EXPECT_EQ(s.sp.Filter(), "*.AP");
}

TEST_F(ScanTree, FilterVariants) {
  struct Case {
    std::string filter;
    bool wildcard;
    std::vector<std::string> files;  // top folder and below, sorted
  };
  const std::vector<Case> cases = {
      // By extension: any name ending in one of the listed extensions, in any case.
      {"MainContent.ap;notes.TXT", false, {"A.ap", "b.AP", "d.txt", "one.ap", "x.AP", "y.ap", "zero.ap"}},
      // An empty filter reports every entry, files without an extension included.
      {"", true, {"A.ap", "b.AP", "c.apx", "d.txt", "noext", "one.ap", "x.AP", "y.ap", "zero.ap"}},
      // "*.*" next to another mask needs a dot.
      {"*.*;*.ap", true, {"A.ap", "b.AP", "c.apx", "d.txt", "one.ap", "x.AP", "y.ap", "zero.ap"}},
      {"  ?.ap  ", true, {"A.ap", "b.AP", "x.AP", "y.ap"}},
      {"[a-c].*", true, {"A.ap", "b.AP", "c.apx"}},
  };
  for (const Case& c : cases) {
    Scan s;
    s.sp.SetFilter(c.filter);
    s.Run(start, c.wildcard);
    EXPECT_EQ(s.Names('F'), c.files) << "filter '" << c.filter << "'";
  }
}

TEST_F(ScanTree, AttributeFilters) {
  Scan s;
  s.sp.SetFilter("*.ap");
  s.sp.SetHidden(true);
  s.sp.SetReadOnly(true);
  s.Run(start);
  EXPECT_EQ(s.Names('F'), (std::vector<std::string>{".hidden.ap", "A.ap", "b.AP", "one.ap", "ro.ap", "w.ap",
                                                     "x.AP", "y.ap", "z.ap", "zero.ap"}));
  Scan noFolders;
  noFolders.sp.SetFolder(false);
  noFolders.Run(start);
  EXPECT_TRUE(noFolders.Names('D').empty());
  EXPECT_EQ(noFolders.Names('F').size(), 7u);  // the start folder only
}

TEST_F(ScanTree, SizeLimits) {
  Scan s;
  s.sp.SetFilter("*.ap");
  s.sp.SetMaximumSize(1);
  s.Run(start);
  EXPECT_EQ(s.Names('F'), (std::vector<std::string>{"one.ap", "zero.ap"}));
  Scan m;
  m.sp.SetFilter("*.ap");
  m.sp.SetMinimumSize(1);
  m.sp.SetMaximumSize(4);
  m.Run(start);
  EXPECT_EQ(m.Names('F'), (std::vector<std::string>{"one.ap"}));
}

TEST_F(ScanTree, ExtendedEventsAndDateRange) {
  cScanPath sp;
  sp.SetFilter("*.ap");
  std::vector<std::pair<std::string, int32_t>> files;
  sp.FileMatchEx = [&](const std::string& n, const std::string&, const int32_t& size, const int32_t& attr,
                       const std::string& written, const std::string&, const std::string&) {
    files.emplace_back(n, size);
    EXPECT_EQ(attr & cScanPath::kDirectory, 0);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(sp.WFDPointer()->name, n);
  };
  int dirs = 0;
  sp.DirMatchEx = [&](const std::string&, const std::string&, const int32_t& attr, const std::string&,
                      const std::string&, const std::string&) {
    EXPECT_NE(attr & cScanPath::kDirectory, 0);
    ++dirs;
  };
  std::string folder = start;
  bool sub = false, sorted = false, wild = true, ext = true;
  sp.StartScan(folder, sub, sorted, wild, ext);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::pair<std::string, int32_t>>{
                       {"A.ap", 5}, {"b.AP", 5}, {"one.ap", 1}, {"ro.ap", 5}, {"zero.ap", 0}}));
  EXPECT_EQ(dirs, 2);  // Sub and ReadOnlyDir; not entered without subfolders

  // A date range after today passes nothing; one around today everything.
  const double today = 25569.0 + static_cast<double>(time(nullptr)) / 86400.0;
  Scan later;
  later.sp.SetFilter("*.ap");
  later.sp.SetFromDate(today + 2);
  later.Run(start);
  EXPECT_TRUE(later.Names('F').empty());
  Scan around;
  around.sp.SetFilter("*.ap");
  around.sp.SetFromDate(today - 2);
  around.sp.SetToDate(today + 2);
  around.Run(start);
  EXPECT_EQ(around.Names('F').size(), 6u);
}

TEST_F(ScanTree, StopFromAHandlerEndsWithinTenEntries) {
  const fs::path r = t.Root() / "many";
  for (int i = 0; i < 200; ++i) Touch(r / ("f" + std::to_string(i) + ".bin"));
  Scan s;
  s.sp.FileMatch = [&](const std::string& n, const std::string& p) {
    s.events.push_back("F:" + p + n);
    if (s.events.size() == 5) s.sp.StopScan();
  };
  s.Run(t.Internal("many"));
  EXPECT_GE(s.events.size(), 5u);
  EXPECT_LE(s.events.size(), 15u);
  EXPECT_EQ(s.sp.FileCount(), static_cast<int32_t>(s.events.size()));
}

TEST_F(ScanTree, AFolderThatCannotBeListedIsSkipped) {
  const fs::path r = t.Root() / "skip";
  for (const char* f : {"Gone/a.bin", "Gone/b.bin", "Later/c.bin", "Later/Deep/d.bin"}) Touch(r / f);
  Scan s;
  // The folder vanishes between being queued and being listed.
  s.sp.DirMatch = [&](const std::string& n, const std::string& p) {
    s.events.push_back("D:" + p + n);
    if (n == "Gone") fs::remove_all(r / "Gone");
  };
  s.Run(t.Internal("skip"));
  EXPECT_EQ(s.Names('F'), (std::vector<std::string>{"c.bin", "d.bin"}));

  if (::geteuid() != 0) {  // permissions do not stop root
    Touch(r / "Locked/e.bin");
    fs::permissions(r / "Locked", fs::perms::none);
    Scan u;
    u.Run(t.Internal("skip"));
    fs::permissions(r / "Locked", fs::perms::owner_all);
    EXPECT_EQ(u.Names('F'), (std::vector<std::string>{"c.bin", "d.bin"}));
  }
}

// A scan has no limit of entries: a tree of more than 60,000 files (a whole simulator
// folder holds many more) is walked to its end.
TEST(ScanPath, ALargeTreeIsScannedToItsEnd) {
  TempFolders t;
  ResetSharedState();
  const fs::path r = t.Root() / "big";
  WriteManyFiles(r, 7, 9000, [](int d) { return "d" + std::to_string(d); },
                 [](int f) { return "f" + std::to_string(f); });
  Scan all;
  all.Run(t.Internal("big"));
  EXPECT_EQ(all.sp.FileCount(), 63000);
  EXPECT_EQ(all.sp.DirCount(), 7);
}

TEST(ScanAbort, AnAbortStopsTheScanAndKeepsWhatItFound) {
  TempFolders t;
  ResetSharedState();
  WriteManyFiles(t.Root() / "wide", 20, 300, [](int d) { return "d" + std::to_string(d); },
                 [](int f) { return "f" + std::to_string(f) + ".bin"; });
  ui::BusyScope busy;
  Scan s;
  int timerRuns = 0;
  size_t files = 0;
  s.sp.FileMatch = [&](const std::string& n, const std::string& p) {
    s.events.push_back("F:" + p + n);
    // The Stop button is pressed while the scan lets the window's events run. The scan
    // lets them run only every so often; a walk of small files can end sooner, so this
    // handler takes its time once, as a slow one would.
    if (++files == 5) {
      QTimer::singleShot(0, [&] {
        ++timerRuns;
        busy.RequestAbort();
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  };
  s.Run(t.Internal("wide"));
  EXPECT_EQ(timerRuns, 1);  // window events ran during the scan
  EXPECT_GE(files, 5u);
  EXPECT_LT(files, 6000u);
  // What was reported before the stop stays, counted; nothing came after it.
  EXPECT_EQ(s.sp.FileCount(), static_cast<int32_t>(files));
  EXPECT_EQ(s.Names('F').size(), files);
  const size_t kept = s.events.size();
  QCoreApplication::processEvents();
  EXPECT_EQ(s.events.size(), kept);
}

TEST(ScanAbort, WithoutABusyGuardTheScanLetsNoWindowEventsRun) {
  TempFolders t;
  ResetSharedState();
  WriteManyFiles(t.Root() / "wide", 20, 300, [](int d) { return "d" + std::to_string(d); },
                 [](int f) { return "f" + std::to_string(f) + ".bin"; });
  Scan s;
  int timerRuns = 0;
  size_t files = 0;
  s.sp.FileMatch = [&](const std::string& n, const std::string& p) {
    s.events.push_back("F:" + p + n);
    if (++files == 5) QTimer::singleShot(0, [&] { ++timerRuns; });
  };
  s.Run(t.Internal("wide"));
  // Every file was reported and nothing ran in between: the command decides when.
  EXPECT_EQ(files, 6000u);
  EXPECT_EQ(timerRuns, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(timerRuns, 1);
}

TEST_F(ScanTree, AFailingHandlerEndsTheScanAndTheScannerRunsAgain) {
  Scan s;
  s.sp.SetFilter("*.ap");
  s.sp.FileMatch = [&](const std::string& n, const std::string& p) {
    s.events.push_back("F:" + p + n);
    throw RuntimeError(53);
  };
  EXPECT_THROW(s.Run(start), RuntimeError);
  EXPECT_EQ(s.Names('F').size(), 1u);
  s.events.clear();
  s.sp.FileMatch = [&](const std::string& n, const std::string& p) { s.events.push_back("F:" + p + n); };
  s.Run(start);
  EXPECT_EQ(s.Names('F').size(), 6u);
}

// A scan whose walk goes ahead of its events reports what a waiting one reports, in the
// same order and with the same counts, sorted asked or not; a handler's Stop still ends it
// within a few entries, the entries found ahead passed by uncounted.
TEST_F(ScanTree, AWalkAheadReportsWhatAWaitingWalkReportsAndStillStops) {
  const fs::path r = t.Root() / "ahead";
  for (int p = 0; p < 30; ++p)
    for (int f = 0; f < 4; ++f) Touch(r / ("P" + std::to_string(p)) / ("Sub" + std::to_string(f % 2)) / ("f" + std::to_string(f) + ".bin"));
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted asked" : "unsorted");
    Scan waiting, ahead;
    ahead.sp.SetWalksAhead(true);
    waiting.Run(t.Internal("ahead"), true, sorted);
    ahead.Run(t.Internal("ahead"), true, sorted);
    EXPECT_EQ(ahead.events.size(), 30u * 2 + 30u * 4 + 30u);
    EXPECT_EQ(ahead.events, waiting.events);
    EXPECT_EQ(ahead.sp.FileCount(), waiting.sp.FileCount());
    EXPECT_EQ(ahead.sp.DirCount(), waiting.sp.DirCount());

    Scan stopped;
    stopped.sp.SetWalksAhead(true);
    stopped.sp.FileMatch = [&](const std::string& n, const std::string& p) {
      stopped.events.push_back("F:" + p + n);
      if (stopped.Names('F').size() == 5) stopped.sp.StopScan();
    };
    stopped.Run(t.Internal("ahead"), true, sorted);
    EXPECT_EQ(stopped.Names('F').size(), 5u);
    EXPECT_EQ(stopped.sp.FileCount(), 5);
  }
}

TEST_F(ScanTree, AFileTestSeesEachNamedFileWithItsFolderAndRefusedFilesAreNotReported) {
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted asked" : "unsorted");
    Scan s;
    s.sp.SetFilter("*.ap");
    std::vector<std::string> asked;
    // Takes the files of the start folder whose names begin with a letter from a to r
    // (in any case), and whatever lies in Sub itself.
    s.sp.SetFileTest([&](const std::string& path, const std::string& name) {
      asked.push_back(path + name);
      const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
      return path == start + "\\Sub\\" || (path == start + "\\" && first >= 'a' && first <= 'r');
    });
    s.Run(start, true, sorted);
    // Folders are reported as before; read-only "ro.ap" is still left out after the test took it.
    EXPECT_EQ(s.Names('D'), (std::vector<std::string>{"Deeper", "Sub"}));
    EXPECT_EQ(s.Names('F'), (std::vector<std::string>{"A.ap", "b.AP", "one.ap", "x.AP"}));
    EXPECT_EQ(s.sp.FileCount(), 4);
    // Asked only about names the mask passed (in the folders the walk enters), each with its
    // holding folder.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{start + "\\.hidden.ap", start + "\\A.ap", start + "\\Sub\\Deeper\\y.ap", start + "\\Sub\\x.AP",
                                               start + "\\b.AP", start + "\\one.ap", start + "\\ro.ap",
                                               start + "\\zero.ap"}));
  }
}

// A walk far ahead of a slow handler hands its entries over in many batches, each given
// back and filled again: every entry still comes once, in the waiting walk's order, with
// its own holding folder.
TEST(ScanAhead, AWalkFarAheadOfItsEventsReportsEachEntryOnceInTheWaitingWalksOrder) {
  TempFolders t;
  ResetSharedState();
  WriteManyFiles(t.Root() / "far", 12, 400, [](int d) { return "d" + std::to_string(d); },
                 [](int f) { return "f" + std::to_string(f) + ".bin"; });
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted asked" : "unsorted");
    Scan waiting, ahead;
    ahead.sp.SetWalksAhead(true);
    size_t seen = 0;
    ahead.sp.FileMatch = [&](const std::string& n, const std::string& p) {
      ahead.events.push_back("F:" + p + n);
      // Now and then the handler takes its time, and the walk goes on meanwhile.
      if (++seen % 1000 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    waiting.Run(t.Internal("far"), true, sorted);
    ahead.Run(t.Internal("far"), true, sorted);
    EXPECT_EQ(waiting.events.size(), 12u + 12u * 400u);
    EXPECT_EQ(ahead.events, waiting.events);
    EXPECT_EQ(ahead.sp.FileCount(), 4800);
    EXPECT_EQ(ahead.sp.DirCount(), waiting.sp.DirCount());
  }
}

// The walk on several threads hands over what the single walk hands over, entry for
// entry in its order, with the same counts: over folders of very different sizes and
// depths, read-only and hidden files, a link back to a folder entered before (not
// entered again), a link ahead to one not yet entered (entered through it), and a
// dangling link. Several runs, since the walkers finish their folders in any order.
TEST(ScanWalkers, SeveralWalkersReportWhatTheSingleWalkReportsInItsOrder) {
  TempFolders t;
  ResetSharedState();
  const fs::path r = t.Root() / "walkers";
  for (int d = 0; d < 7; ++d) {
    fs::path folder = r / ("d" + std::to_string(d));
    for (int depth = 0; depth <= d % 4; ++depth) {
      for (int f = 0; f < (d * 13 + depth * 7) % 40; ++f) Touch(folder / ("f" + std::to_string(f) + (f % 3 ? ".bin" : ".txt")));
      folder /= "s" + std::to_string(depth);
    }
    fs::create_directories(folder);
  }
  Touch(r / "d2" / ".hidden.bin");
  Touch(r / "d3" / "ro.bin");
  fs::permissions(r / "d3" / "ro.bin", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directory_symlink(r, r / "d1" / "up");                          // entered before: not again
  fs::create_directory_symlink(r / "d3" / "s0" / "s1" / "s2", r / "d0" / "ahead");  // not yet entered
  fs::create_symlink(r / "nowhere", r / "d4" / "dangling");
  for (const std::string mask : {"*.*", "*.bin"}) {
    SCOPED_TRACE(mask);
    Scan single;
    single.sp.SetWalksAhead(true);
    single.sp.SetFilter(mask);
    single.Run(t.Internal("walkers"));
    ASSERT_GT(single.Names('F').size(), 100u);
    EXPECT_EQ(std::count(single.events.begin(), single.events.end(), "D:" + t.Internal("walkers") + "\\d1\\up"), 1);
    for (const std::size_t walkers : {2u, 4u}) {
      for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(std::to_string(walkers) + " walkers, run " + std::to_string(run));
        Scan several;
        several.sp.SetWalksAhead(true);
        several.sp.SetWalkThreads(walkers);
        several.sp.SetFilter(mask);
        several.Run(t.Internal("walkers"));
        EXPECT_EQ(several.events, single.events);
        EXPECT_EQ(several.sp.FileCount(), single.sp.FileCount());
        EXPECT_EQ(several.sp.DirCount(), single.sp.DirCount());
      }
    }
  }
}

// A scan that prepares its files has each one's work made off the calling thread, by one
// of its walkers, and handed to FileMatchPrepared with that file, in the single walk's
// order; a file left without work still has its event; a handler's Stop still ends the
// scan within a few files. A caller asking for a sorted walk gets the same walk.
TEST(ScanWalkers, PreparedWorkComesWithItsFileInTheWalksOrder) {
  TempFolders t;
  ResetSharedState();
  WriteManyFiles(t.Root() / "prep", 9, 120, [](int d) { return "d" + std::to_string(d % 3) + "/e" + std::to_string(d); },
                 [](int f) { return "f" + std::to_string(f) + ".bin"; });
  struct Work : cScanPath::Prepared {
    std::string file;
    std::size_t walker = 0;
    std::thread::id thread;
  };
  const std::thread::id caller = std::this_thread::get_id();
  for (const bool sorted : {false, true}) {
    for (const std::size_t walkers : {1u, 3u}) {
      SCOPED_TRACE(std::string(sorted ? "sorted asked" : "unsorted") + ", walkers " + std::to_string(walkers));
      Scan plain, prepared;
      plain.sp.SetWalksAhead(true);
      plain.Run(t.Internal("prep"), true, sorted);
      prepared.sp.SetWalksAhead(true);
      prepared.sp.SetWalkThreads(walkers);
      prepared.sp.SetFilePrepare([](std::size_t walker, const std::string& name, const std::string& path,
                                    std::unique_ptr<cScanPath::Prepared>& work) {
        if (name == "f7.bin") {
          work.reset();
          return;
        }
        // Work left by an earlier file is filled again.
        if (!work) work = std::make_unique<Work>();
        Work& w = static_cast<Work&>(*work);
        w.file = path + name;
        w.walker = walker;
        w.thread = std::this_thread::get_id();
      });
      std::size_t unprepared = 0;
      prepared.sp.FileMatchPrepared = [&](const std::string& n, const std::string& p,
                                          std::unique_ptr<cScanPath::Prepared>& work) {
        prepared.events.push_back("F:" + p + n);
        if (!work) {
          ++unprepared;
          EXPECT_EQ(n, "f7.bin");
          return;
        }
        const Work& w = static_cast<const Work&>(*work);
        EXPECT_EQ(w.file, p + n);
        EXPECT_LT(w.walker, walkers);
        EXPECT_NE(w.thread, caller);
      };
      prepared.sp.FileMatch = [&](const std::string&, const std::string&) { ADD_FAILURE() << "FileMatch raised"; };
      prepared.Run(t.Internal("prep"), true, sorted);
      EXPECT_EQ(prepared.events, plain.events);
      EXPECT_EQ(unprepared, 9u);

      Scan stopped;
      stopped.sp.SetWalksAhead(true);
      stopped.sp.SetWalkThreads(walkers);
      stopped.sp.SetFilePrepare([](std::size_t, const std::string&, const std::string&,
                                   std::unique_ptr<cScanPath::Prepared>& work) {
        if (!work) work = std::make_unique<cScanPath::Prepared>();
      });
      stopped.sp.FileMatchPrepared = [&](const std::string& n, const std::string& p, std::unique_ptr<cScanPath::Prepared>&) {
        stopped.events.push_back("F:" + p + n);
        if (stopped.Names('F').size() == 5) stopped.sp.StopScan();
      };
      stopped.Run(t.Internal("prep"), true, sorted);
      EXPECT_EQ(stopped.Names('F').size(), 5u);
      EXPECT_EQ(stopped.sp.FileCount(), 5);
    }
  }
}

// A link back up the tree ("Pack/Up" naming "..") is reported as a folder but never
// walked into again, whatever order the caller asks for: each file comes once and the
// scan ends.
TEST(ScanLinks, ALinkBackUpTheTreeIsReportedButNotWalkedAgain) {
  TempFolders t;
  ResetSharedState();
  const fs::path r = t.Root() / "loop";
  Touch(r / "top.bin");
  Touch(r / "Pack" / "a.bin");
  fs::create_directory_symlink("..", r / "Pack" / "Up");
  const std::string p = t.Internal("loop") + "\\";
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted asked" : "unsorted");
    Scan s;
    s.Run(t.Internal("loop"), true, sorted);
    EXPECT_EQ(s.Names('F'), (std::vector<std::string>{"a.bin", "top.bin"}));
    EXPECT_EQ(s.Names('D'), (std::vector<std::string>{"Pack", "Up"}));
    EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "F:" + p + "Pack\\a.bin"), 1);
    EXPECT_EQ(s.sp.FileCount(), 2);
  }
}
