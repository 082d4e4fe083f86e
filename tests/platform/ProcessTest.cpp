#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <signal.h>

#include "foundation/myfile.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

TEST(Process, SplitsCommandLinesAsWindowsDoes) {
  const struct {
    std::string line;
    Words words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"serz.exe", {"serz.exe"}},
      {"  serz.exe   a  b ", {"serz.exe", "a", "b"}},
      {"serz.exe \"C:\\a b\\in.bin\" xml:\"C:\\a b\\out.xml\"",
       {"serz.exe", "C:\\a b\\in.bin", "xml:C:\\a b\\out.xml"}},
      {"serz.exe \"in.bin\" /bin:\"out.bin\"", {"serz.exe", "in.bin", "/bin:out.bin"}},
      // The program name keeps its backslashes and may be quoted.
      {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
      {"C:\\dir\\x.exe\\ a", {"C:\\dir\\x.exe\\", "a"}},
      // Backslashes only escape when a quote follows.
      {"p a\\\\b \"c\\\\\" d", {"p", "a\\\\b", "c\\", "d"}},
      {"p a\\\"b", {"p", "a\"b"}},
      {"p \"a\\\\\\\"b\"", {"p", "a\\\"b"}},
      {"p \"\" x", {"p", "", "x"}},
      {"p \"a \"\"quoted\"\" word\"", {"p", "a \"quoted\" word"}},
      {"p\ta\t\"b c\"", {"p", "a", "b c"}},
      {"7za x \"arc.ap\" -o\"C:\\out dir\" -y", {"7za", "x", "arc.ap", "-oC:\\out dir", "-y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(process::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Process, NativeProgramsGetInternalPathsInNativeForm) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Z:\\no\\such\\file.bin", "/no/such/file.bin"},
      {"xml:Z:\\no\\such\\out.xml", "xml:/no/such/out.xml"},
      {"/bin:Z:\\no\\out.bin", "/bin:/no/out.bin"},
      {"-oZ:\\no\\dir\\", "-o/no/dir"},
      {"-y", "-y"},
      {"relative\\name.bin", "relative\\name.bin"},
      {"C:", "C:"},
      {"caf\xe9", "caf\xc3\xa9"},  // 1252 text becomes UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(process::NativeArgument(c.in), c.out) << c.in;
}

TEST(Process, OwnProgramNameMatchesOnlyThisProgram) {
  const struct {
    std::string name, own;
    bool match;
  } cases[] = {
      {"Veldane.exe", "veldane", true},
      {"VELDANE", "veldane", true},
      {"veldane.exe", "Veldane.exe", true},
      {"", "veldane", false},
      {"ldane.exe", "veldane", false},  // no suffix matching
      {"Corvistan.exe", "veldane", false},
      {"serz.exe", "veldane", false},
      {"veldane.exe.exe", "veldane", false},
      {"veldane.exe", "veldane.bin", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(process::IsOwnProgramName(c.name, c.own), c.match) << c.name << " / " << c.own;
  EXPECT_EQ(process::OwnProgramFileName(), "veldane_tests");
}

TEST(Process, RunsAProgramAndReportsItsRealExitStatus) {
  const process::RunResult ok = process::Run("true", {.letEventsRun = false});
  EXPECT_TRUE(ok.started);
  EXPECT_GT(ok.processId, 0);
  EXPECT_EQ(ok.exitCode, 0);

  const process::RunResult three = process::Run("sh -c \"exit 3\"", {.letEventsRun = true});
  EXPECT_TRUE(three.started);
  EXPECT_EQ(three.exitCode, 3);
}

TEST(Process, NothingStartsForMissingOrUnsupportedPrograms) {
  TempFolders t;
  TempFolders::WriteFile(t.ProgramNative() / "tool.exe", std::string("MZ\x90\0\3\0", 6));
  fs::permissions(t.ProgramNative() / "tool.exe", fs::perms::owner_exec, fs::perm_options::add);
  std::vector<std::string> lines = {
      "", "no-such-program-veldane", "\"" + t.Program() + "\\missing.exe\" a",
      "\"" + t.Program() + "\\missing.bat\"", "missing.bat"};
  // A Windows program needs Wine; without it nothing starts.
  if (QStandardPaths::findExecutable("wine").isEmpty()) lines.push_back("tool.exe");
  for (const std::string& line : lines) {
    // No wait begins: an event posted before the call has not run when it returns.
    bool waited = false;
    QTimer::singleShot(0, [&waited] { waited = true; });
    const process::RunResult r = process::Run(line, {.workingFolder = t.Program(), .letEventsRun = true});
    EXPECT_FALSE(r.started) << line;
    EXPECT_EQ(r.processId, 0) << line;
    EXPECT_FALSE(waited) << line << ": the call waited, letting events run";
    QCoreApplication::processEvents();
    EXPECT_TRUE(waited);
  }
}

TEST(Process, FindsProgramsByInternalPathAndInTheWorkingFolder) {
  TempFolders t;
  // A script that records its arguments and working folder.
  const fs::path script = t.ProgramNative() / "Record Args.sh";
  TempFolders::WriteFile(script, "#!/bin/sh\npwd > args.txt\nfor a in \"$@\"; do echo \"$a\" >> args.txt; done\n");
  fs::permissions(script, fs::perms::owner_all, fs::perm_options::add);
  const std::string sim = t.Simulator();

  // Named by its internal path, in another case than on disk.
  process::RunResult r = process::Run(
      "\"" + t.Program() + "\\record args.SH\" \"" + sim + "\\a b.bin\" xml:\"" + sim + "\\c.xml\" -y",
      {.workingFolder = t.Program(), .letEventsRun = true});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  const std::string expected = t.ProgramNative().string() + "\n" +
                               (t.SimulatorNative() / "a b.bin").string() + "\nxml:" +
                               (t.SimulatorNative() / "c.xml").string() + "\n-y\n";
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "args.txt"), expected);

  // A bare name is found in the working folder.
  fs::remove(t.ProgramNative() / "args.txt");
  r = process::Run("\"Record Args.sh\" x", {.workingFolder = t.Program(), .letEventsRun = false});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "args.txt"), t.ProgramNative().string() + "\nx\n");

  // Then in the program's own folder, with ".exe" added as Windows adds it.
  fs::rename(script, t.ProgramNative() / "recorder.exe");
  r = process::Run("recorder y", {.workingFolder = t.Simulator(), .letEventsRun = false});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(TempFolders::ReadFile(t.SimulatorNative() / "args.txt"), t.SimulatorNative().string() + "\ny\n");
}

TEST(Process, WaitLetsWindowEventsRunOnlyWhenAsked) {
  bool fired = false;
  QTimer::singleShot(20, [&] { fired = true; });
  process::Run("sleep 0.3", {.letEventsRun = false});
  EXPECT_FALSE(fired);  // no events ran during the wait
  QCoreApplication::processEvents();
  EXPECT_TRUE(fired);

  fired = false;
  bool seenWhileWaiting = false;
  QTimer::singleShot(20, [&] { fired = true; });
  QTimer::singleShot(150, [&] { seenWhileWaiting = fired; });
  const process::RunResult r = process::Run("sleep 0.6", {.letEventsRun = true});
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(seenWhileWaiting);  // both timers ran while the program was still running
}

TEST(Process, ShellAndWaitGivesTheProcessIdOrZero) {
  EXPECT_GT(ShellAndWait("true", true, 0), 0);
  EXPECT_EQ(ShellAndWait("no-such-program-veldane", true, 0), 0);
  EXPECT_EQ(ShellAndWait("", true, 0), 0);
}

TEST(Process, KillProcessByNameLeavesOtherProgramsAlone) {
  // None of these names this test program, so each call returns and the test goes on;
  // a program of a matching name keeps running to its natural end.
  QProcess sleeper;
  sleeper.start("sleep", {"0.3"});
  ASSERT_TRUE(sleeper.waitForStarted());
  for (const char* name : {"", "sleep", "SLEEP", "eep", "sh", "serz.exe", "Veldane.exe", "tests"})
    KillProcessByName(name);
  EXPECT_EQ(sleeper.state(), QProcess::Running);
  ASSERT_TRUE(sleeper.waitForFinished(5000));
  EXPECT_EQ(sleeper.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(sleeper.exitCode(), 0);
}

// ---- cancel, time limit and kept output ------------------------------------------------

// A wait ends early at the caller's Cancel, the wait window's Cancel button, or the time
// limit: only that program is ended, before its own end (a wait that saw the program end
// by itself says neither), and the result says which; its exit code is not taken for the
// program's own.
TEST(Process, CancelAndTimeLimitEndTheProgramSoonAndSaySo) {
  const std::string line = "sleep 30";
  struct Case {
    const char* what;
    process::Options options;
    bool cancelled, timedOut;
  };
  // The caller's cancel answers yes at its third question: the wait asks it as it goes.
  int asked = 0;
  std::vector<Case> cases;
  cases.push_back({"the caller's cancel",
                   {.letEventsRun = false, .cancelled = [&] { return ++asked >= 3; }},
                   true, false});
  cases.push_back({"the time limit", {.letEventsRun = false, .timeLimitMs = 150}, false, true});
  cases.push_back({"the time limit, events running",
                   {.letEventsRun = true, .timeLimitMs = 150}, false, true});
  for (const Case& c : cases) {
    const process::RunResult r = process::Run(line, c.options);
    EXPECT_TRUE(r.started) << c.what;
    EXPECT_EQ(r.cancelled, c.cancelled) << c.what;
    EXPECT_EQ(r.timedOut, c.timedOut) << c.what;
    EXPECT_EQ(r.exitCode, -1) << c.what;
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(r.processId))) << c.what << ": the program still runs";
  }
  EXPECT_EQ(asked, 3) << "the wait ended at the cancel's first yes";
  // The wait window's Cancel button, pressed once the window shows.
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "veldaneWaitWindow" && w->isVisible())
        if (auto* b = w->findChild<QPushButton*>("cancelWait")) b->click();
  });
  press.start(20);
  const process::RunResult byButton =
      process::Run(line, {.letEventsRun = true, .waitingFor = "the converter"});
  EXPECT_TRUE(byButton.cancelled);
  EXPECT_FALSE(byButton.timedOut);
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(byButton.processId)));
}

// A batch file runs in-process: the caller's cancel ends its run during a long copy and
// the result says so; a run the caller lets go on copies everything and was not cancelled.
TEST(Process, CancelEndsABatchRunDuringItsCopy) {
  TempFolders t;
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) TempFolders::WriteFile(t.ProgramNative() / "src" / (std::to_string(i) + ".bin"), "x");
  TempFolders::WriteFile(t.ProgramNative() / "copy.bat",
                         "xcopy \"" + t.Program() + "\\src\\*.*\" \"" + t.Program() + "\\dst\\*.*\" /s /y\r\n");
  for (const bool cancel : {false, true}) {
    fs::remove_all(t.ProgramNative() / "dst");
    int asked = 0;
    // Asked before the line and then every few files: the second time the caller cancels.
    const process::RunResult r = process::Run(
        "copy.bat", {.workingFolder = t.Program(), .letEventsRun = false, .cancelled = [&] { return cancel && ++asked > 1; }});
    EXPECT_TRUE(r.started) << cancel;
    EXPECT_EQ(r.cancelled, cancel) << cancel;
    int copied = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.ProgramNative() / "dst")) ++copied;
    if (cancel) EXPECT_LT(copied, kFiles);
    else EXPECT_EQ(copied, kFiles);
  }
}

// A wait that leaves the program running: Cancel and the time limit stop only the wait;
// without them the wait lasts until the program's end. The program ends only once the
// test lets it (a file it waits for), so what ended first does not hang on the clock.
TEST(Process, AWaitThatLeavesTheProgramRunningEndsOnlyTheWait) {
  TempFolders folders;
  const fs::path mark = folders.Root() / "done", go = folders.Root() / "go";
  const std::vector<std::string> args{"-c", "while [ ! -e \"" + go.string() + "\" ]; do sleep 0.02; done; echo done > \"" +
                                                mark.string() + "\""};
  int asked = 0;
  // Let go after a minute all the same: a wait that did not end at Cancel then ends
  // with the program, and the checks below name it.
  QTimer fallback;
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, [&] { TempFolders::WriteFile(go, ""); });
  fallback.start(60000);
  const process::RunResult cancelled = process::RunProgram(
      "/bin/sh", args, {.letEventsRun = true, .cancelled = [&] { return ++asked > 3; }, .endOnCancel = false});
  EXPECT_TRUE(cancelled.started);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_FALSE(fs::exists(mark)) << "the wait lasted until the program's end";
  TempFolders::WriteFile(go, "");
  for (int i = 0; i < 300 && !fs::exists(mark); ++i) QThread::msleep(100);
  EXPECT_TRUE(fs::exists(mark)) << "the program went on to its end";

  fs::remove(mark);
  fs::remove(go);
  fallback.stop();
  bool letGo = false;
  QTimer letGoLater;
  letGoLater.setSingleShot(true);
  QObject::connect(&letGoLater, &QTimer::timeout, [&] {
    letGo = true;
    TempFolders::WriteFile(go, "");
  });
  letGoLater.start(100);
  const process::RunResult waited = process::RunProgram("/bin/sh", args, {.letEventsRun = true, .endOnCancel = false});
  EXPECT_TRUE(waited.started);
  EXPECT_FALSE(waited.cancelled);
  EXPECT_TRUE(letGo) << "the wait ended before the program was let go";
  EXPECT_TRUE(fs::exists(mark));
  EXPECT_FALSE(process::RunProgram((folders.Root() / "none").string(), {}, {.endOnCancel = false}).started);
}

// Kept output holds what the program wrote to its output and its error, in order; past
// 64 KB only the last 64 KB; nothing when output is not kept.
TEST(Process, OutputIsKeptOnlyWhenAskedAndOnlyItsLastPart) {
  const process::RunResult both =
      process::Run("sh -c \"echo first; echo second 1>&2; echo third\"", {.letEventsRun = false, .captureOutput = true});
  EXPECT_EQ(both.exitCode, 0);
  EXPECT_EQ(both.output, "first\nsecond\nthird\n");

  const process::RunResult dropped =
      process::Run("sh -c \"echo first; echo second 1>&2\"", {.letEventsRun = false});
  EXPECT_EQ(dropped.exitCode, 0);
  EXPECT_TRUE(dropped.output.empty());

  // 200,000 numbered lines: far more than a pipe holds, so the program would stop if
  // its output were not read as it came.
  const process::RunResult large = process::Run("sh -c \"seq 1 200000; echo end\"",
                                                {.letEventsRun = true, .timeLimitMs = 20000, .captureOutput = true});
  EXPECT_EQ(large.exitCode, 0);
  EXPECT_FALSE(large.timedOut);
  EXPECT_EQ(large.output.size(), 64u * 1024u);
  EXPECT_TRUE(large.output.ends_with("199999\n200000\nend\n"));
  EXPECT_EQ(large.output.find("\n1\n"), std::string::npos) << "the start was kept";
}

// Output handed over in pieces comes whole and in order however it is cut, and apart
// from the error text, which is kept as ever; the program writes more error text than a
// pipe holds meanwhile, so it would stop if that were not read as it came. A program
// that ends while one it started still holds its output ends the wait at its own end.
TEST(Process, OutputInPiecesComesWholeApartFromTheErrorText) {
  std::string pieces;
  const auto take = [&pieces](std::string_view piece) { pieces += piece; };
  const process::RunResult r = process::RunProgram(
      "/bin/sh", {"-c", "seq 1 300000; seq 1 30000 1>&2; echo end; echo said 1>&2"},
      {.letEventsRun = false, .timeLimitMs = 60000, .captureOutput = true, .outputPieces = take});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.timedOut);
  std::string expected;
  for (int i = 1; i <= 300000; ++i) expected += std::to_string(i) + "\n";
  EXPECT_TRUE(pieces == expected + "end\n") << pieces.size() << " bytes of " << expected.size() + 4;
  EXPECT_TRUE(r.output.ends_with("\n29999\n30000\nsaid\n")) << r.output.substr(r.output.size() - 40);
  EXPECT_EQ(r.output.find("end"), std::string::npos) << "the output in pieces was kept with the error text";

  TempFolders folders;
  const fs::path pidFile = folders.Root() / "sleeper";
  pieces.clear();
  const process::RunResult left = process::RunProgram(
      "/bin/sh", {"-c", "sleep 60 & echo $! > \"" + pidFile.string() + "\"; echo out"},
      {.letEventsRun = false, .timeLimitMs = 30000, .outputPieces = take});
  EXPECT_EQ(left.exitCode, 0);
  EXPECT_FALSE(left.timedOut);
  EXPECT_EQ(pieces, "out\n");
  const pid_t sleeper = static_cast<pid_t>(std::stol("0" + TempFolders::ReadFile(pidFile)));
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(fs::exists("/proc/" + std::to_string(sleeper))) << "the wait lasted until the sleeper's end";
  ::kill(sleeper, SIGKILL);
}
