#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// The log's own version form: major, minor and the revision in four digits.
std::string Heading() {
  std::string revision = std::to_string(VELDANE_VERSION_REVISION);
  revision.insert(0, revision.size() < 4 ? 4 - revision.size() : 0, '0');
  return "Unexpected Error in Veldane V" + std::to_string(VELDANE_VERSION_MAJOR) + "." +
         std::to_string(VELDANE_VERSION_MINOR) + "." + revision;
}

// A fixed clock for the block's heading, put back at the end of the test.
class FixedClock {
 public:
  explicit FixedClock(QDateTime when) {
    SetErrorClock([when] { return when; });
  }
  ~FixedClock() { SetErrorClock(nullptr); }
};

std::string Block(const std::string& time, const std::string& number, const std::string& wrapped,
                  const std::string& procedure, const std::string& module) {
  return Heading() + " | " + time + "\r\n" + "Error:\r\n" + number + "\r\n\r\n" + "Description:\r\n" +
         wrapped + "\r\n\r\n" + "Procedure:\r\n" + procedure + "\r\n\r\n" + "Module:\r\n" + module +
         "\r\n" + std::string(80, '=') + "\r\n\r\n";
}

}  // namespace

// The error heading carries the version in the log's form, V<major>.<minor>.<revision in
// four digits> ("V1.0.0001"), in the message's title and in Errors.txt alike.
TEST(ErrorModule, TheHeadingCarriesTheVersionInTheLogsForm) {
  EXPECT_EQ(Heading().rfind("Unexpected Error in Veldane V", 0), 0u);
  TempFolders t;
  ui::Script script;
  script.Answer(ui::vbOK);
  ReportError("frmEditor", "Form_Load", 5, "x");
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].title, Heading());
  const std::string title = script.Shown()[0].title;
  const std::string version = title.substr(title.rfind(" V") + 2);
  const size_t lastDot = version.rfind('.');
  ASSERT_NE(lastDot, std::string::npos);
  EXPECT_EQ(version.size() - lastDot - 1, 4u) << version;
  EXPECT_EQ(std::stol(version.substr(lastDot + 1)), VELDANE_VERSION_REVISION) << version;
  EXPECT_EQ(version.substr(0, lastDot),
            std::to_string(VELDANE_VERSION_MAJOR) + "." + std::to_string(VELDANE_VERSION_MINOR));
  const std::string log = TempFolders::ReadFile(t.ProgramNative() / "Errors.txt");
  EXPECT_EQ(log.rfind(title + " | ", 0), 0u) << log;
}

TEST(ErrorModule, ReportAppendsExactBlocksAndShowsTheMessage) {
  TempFolders t;
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
  const fs::path log = t.ProgramNative() / "Errors.txt";
  ASSERT_FALSE(fs::exists(log));

  ui::Script script;
  script.Answer(ui::vbOK).Answer(ui::vbOK);
  ReportError("frmEditor", "Command1_Click", 53, "File not found");
  const std::string first =
      Block("March 05, 2024  at 02:07:09 PM", "53", "File not found", "Command1_Click", "frmEditor");
  EXPECT_EQ(TempFolders::ReadFile(log), first);

  ReportError("MyFile", "ReplaceApos", 6, "Overflow");
  EXPECT_EQ(TempFolders::ReadFile(log),
            first + Block("March 05, 2024  at 02:07:09 PM", "6", "Overflow", "ReplaceApos", "MyFile"));

  ASSERT_EQ(script.Shown().size(), 2u);
  const ui::ShownPrompt& box = script.Shown()[0];
  EXPECT_EQ(box.text, "Error: #53 File not found\r\n\r\nModule: frmEditor\r\nProcedure: Command1_Click\r\n");
  EXPECT_EQ(box.style, ui::vbCritical);
  EXPECT_EQ(box.title, Heading());
}

TEST(ErrorModule, TheTimeIsWrittenOnTheTwelveHourClock) {
  struct Case {
    QDateTime when;
    const char* text;
  } cases[] = {
      {QDateTime(QDate(2023, 12, 31), QTime(0, 5, 0)), "December 31, 2023  at 12:05:00 AM"},
      {QDateTime(QDate(2023, 1, 1), QTime(12, 0, 59)), "January 01, 2023  at 12:00:59 PM"},
      {QDateTime(QDate(2023, 9, 9), QTime(9, 30, 1)), "September 09, 2023  at 09:30:01 AM"},
      {QDateTime(QDate(2023, 5, 20), QTime(23, 59, 59)), "May 20, 2023  at 11:59:59 PM"},
  };
  for (const Case& c : cases) {
    TempFolders t;
    FixedClock clock(c.when);
    ui::Script script;
    script.Answer(ui::vbOK);
    ReportError("m", "p", 1, "d");
    const std::string log = TempFolders::ReadFile(t.ProgramNative() / "Errors.txt");
    EXPECT_EQ(log.substr(0, log.find("\r\n")), Heading() + " | " + c.text);
  }
}

TEST(ErrorModule, LineBreaksInTheDescriptionBecomeSpacesInTheLogOnly) {
  TempFolders t;
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)));
  ui::Script script;
  script.Answer(ui::vbOK);
  ReportError("frmListRS", "Form_Load", -2147024891, "Access is denied.\r\nCheck the   folder.");
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "Errors.txt"),
            Block("March 05, 2024  at 08:00:00 AM", "-2147024891", "Access is denied. Check the folder.",
                  "Form_Load", "frmListRS"));
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text,
            "Error: #-2147024891 Access is denied.\r\nCheck the   folder.\r\n\r\nModule: frmListRS\r\n"
            "Procedure: Form_Load\r\n");
}

TEST(ErrorModule, ALongDescriptionIsWrappedInTheLog) {
  TempFolders t;
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)));
  const std::string description = std::string(75, 'a') + " bbbb cccc";  // 85 characters
  ui::Script script;
  script.Answer(ui::vbOK, description);
  ReportError("frmEditor", "mnuSaveRS_Click", 75, description);
  EXPECT_EQ(TempFolders::ReadFile(t.ProgramNative() / "Errors.txt"),
            Block("March 05, 2024  at 08:00:00 AM", "75", std::string(75, 'a') + "\r\nbbbb cccc",
                  "mnuSaveRS_Click", "frmEditor"));
}

// The log is UTF-8: a path named in any script, and the code page's own letters, read as
// they are; a long name is wrapped between letters, never inside one.
TEST(ErrorModule, TheLogIsUtf8WhateverTheDescriptionNames) {
  TempFolders t;
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)));
  ui::Script script;
  script.Answer(ui::vbOK);
  std::string longName;
  for (int i = 0; i < 30; ++i) longName += "\xE8\xB2\xA8\xE8\xBB\x8A";  // 貨車, sixty letters
  const std::string utf8 = "Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA wagon.bin " + longName;
  ReportError("frmAssets", "Command1_Click", 53, cp1252::FromUtf8(utf8) + "\xFF");
  const std::string log = TempFolders::ReadFile(t.ProgramNative() / "Errors.txt");
  EXPECT_EQ(QString::fromUtf8(log).toUtf8().toStdString(), log) << "valid UTF-8";
  EXPECT_NE(log.find("Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA wagon.bin"), std::string::npos) << log;
  std::string joined = log;
  std::erase(joined, '\r');
  std::erase(joined, '\n');
  EXPECT_NE(joined.find(longName + "\xC3\xBF"), std::string::npos) << "every letter kept, whole";
}

TEST(ErrorModule, InAReadOnlyProgramFolderTheMessageIsStillShown) {
  TempFolders t;
  ReadOnlyFolder readOnly(t.ProgramNative());
  ui::Script script;
  script.Answer(ui::vbOK, "Error: #70 Permission denied");
  EXPECT_NO_THROW(ReportError("frmEditor", "Form_Load", 70, "Permission denied"));
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "Errors.txt"));
}

TEST(ErrorModule, AReportNamesTheLastOperationThatStoredItsName) {
  TempFolders t;
  auto operationB = [] { CurrentProcedureName = "ReadRouteList"; };
  ui::Script script;
  script.Answer(ui::vbOK);
  CurrentProcedureName = "Command4_Click";
  try {
    operationB();
    throw RuntimeError(9);
  } catch (const RuntimeError& e) {
    ReportError("frmEditor", e);
  }
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text,
            "Error: #9 Subscript out of range\r\n\r\nModule: frmEditor\r\nProcedure: ReadRouteList\r\n");
  EXPECT_NE(TempFolders::ReadFile(t.ProgramNative() / "Errors.txt").find("Procedure:\r\nReadRouteList\r\n"),
            std::string::npos);
}

// ---- WrapText ------------------------------------------------------------------------------

TEST(ErrorModule, WrapText) {
  const std::string a79(79, 'a');
  const std::string w30(30, 'w');
  struct Case {
    std::string name;
    std::string text;
    std::string wrapped;
  } cases[] = {
      {"short", "File not found", "File not found"},
      {"runs of spaces", "a   b \t  c", "a b \t c"},
      {"leading run", "   a", " a"},
      {"CR LF", "one\r\ntwo\r\n\r\nthree", "one two three"},
      {"lone LF stays", "one\ntwo", "one\ntwo"},
      {"CR takes the next character", "one\rxtwo", "one two"},
      {"final lone CR", "one\r", "one "},
      {"exactly 80", std::string(80, 'x'), std::string(80, 'x')},
      {"80 with spaces", a79 + " ", a79 + " "},
      {"81, space at 80", a79 + " b", a79 + "\r\nb"},
      {"81, step back", std::string(70, 'a') + " " + std::string(10, 'b'),
       std::string(70, 'a') + "\r\n" + std::string(10, 'b')},
      {"several lines", w30 + " " + w30 + " " + w30 + " " + w30 + " " + w30,
       w30 + " " + w30 + "\r\n" + w30 + " " + w30 + "\r\n" + w30},
      {"long word broken hard", std::string(200, 'p'),
       std::string(79, 'p') + "\r\n" + std::string(79, 'p') + "\r\n" + std::string(42, 'p')},
      {"long path after words", "Cannot open " + std::string(170, 'p'),
       "Cannot open\r\n" + std::string(79, 'p') + "\r\n" + std::string(79, 'p') + "\r\n" +
           std::string(12, 'p')},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, 80), c.wrapped) << c.name;
}

TEST(ErrorModule, WrappedLinesHoldAtMostSeventyNineCharactersAndLoseNothing) {
  uint32_t seed = 7;
  for (int round = 0; round < 50; ++round) {
    std::string text;
    const int words = 5 + round * 3;
    for (int w = 0; w < words; ++w) {
      seed = seed * 1103515245 + 12345;
      const int len = 1 + static_cast<int>((seed >> 16) % (round % 5 == 0 ? 120 : 15));
      text += std::string(static_cast<size_t>(len), static_cast<char>('a' + w % 26)) + " ";
    }
    const std::string wrapped = WrapText(text, 80);
    std::string joined, line;
    size_t start = 0;
    while (true) {
      const size_t end = wrapped.find("\r\n", start);
      line = wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (text.size() > 80) {
        EXPECT_LE(line.size(), 79u) << line;
      }
      joined += line;
      if (end == std::string::npos) break;
      start = end + 2;
    }
    std::string letters, original;
    for (char c : joined) if (c != ' ') letters.push_back(c);
    for (char c : text) if (c != ' ') original.push_back(c);
    EXPECT_EQ(letters, original) << "round " << round;
  }
}

// The one error step: a failing step is reported and the command goes on; the numbers
// it is told to pass over are dropped without a word; a step that runs through says so.
TEST(ErrorModule, RunStepReportsAFailureOrPassesOverTheNumbersItIsGiven) {
  TempFolders t;
  CurrentProcedureName = "Form_Load";
  struct Case {
    int number;
    bool reported;
  };
  for (const Case c : {Case{errnum::kFileNotFound, true}, Case{errnum::kInputPastEnd, false},
                       Case{errnum::kPathFileAccess, false}}) {
    SCOPED_TRACE(c.number);
    ui::Script script;
    if (c.reported) script.Answer(ui::vbOK, "Error: #53 File not found");
    // The failure does not leave RunStep: the caller goes on with its next step.
    EXPECT_FALSE(RunStep("frmEditor", [&] { throw RuntimeError(c.number); },
                         {errnum::kInputPastEnd, errnum::kPathFileAccess}));
    EXPECT_EQ(script.Shown().size(), c.reported ? 1u : 0u);
  }
  ui::Script none;
  int ran = 0;
  EXPECT_TRUE(RunStep("frmEditor", [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(none.Shown().empty());
  EXPECT_NE(TempFolders::ReadFile(t.ProgramNative() / "Errors.txt").find("Form_Load"), std::string::npos);
}

// The same step off the window's thread: a failure goes to the caller's hand-over, never
// to a message box or the log; the numbers passed over go nowhere.
TEST(ErrorModule, RunStepWithHandsAFailureOverInsteadOfReportingIt) {
  TempFolders t;
  ui::Script none;  // no message box at all
  std::vector<long> handed;
  const auto keep = [&](const RuntimeError& e) { handed.push_back(e.Number()); };
  EXPECT_FALSE(RunStepWith(keep, [] { throw RuntimeError(errnum::kFileNotFound); }, {errnum::kInputPastEnd}));
  EXPECT_FALSE(RunStepWith(keep, [] { throw RuntimeError(errnum::kInputPastEnd); }, {errnum::kInputPastEnd}));
  int ran = 0;
  EXPECT_TRUE(RunStepWith(keep, [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(handed, std::vector<long>{errnum::kFileNotFound});
  EXPECT_TRUE(none.Shown().empty());
  EXPECT_FALSE(fs::exists(t.ProgramNative() / "Errors.txt"));
}

TEST(ErrorModule, RunQuietlyDropsEveryFailure) {
  ui::Script none;
  EXPECT_FALSE(RunQuietly([] { throw RuntimeError(errnum::kFileNotFound); }));
  EXPECT_FALSE(RunQuietly([] { throw std::runtime_error("other"); }));
  EXPECT_TRUE(RunQuietly([] {}));
  EXPECT_TRUE(none.Shown().empty());
}

// A procedure called from another gives the caller's name back when it ends, so a
// failure after the call is logged under the caller; the outermost name stays.
TEST(ErrorModule, AProcedureScopeNamesTheProcedureUntilItEnds) {
  CurrentProcedureName = "before";
  {
    const ProcedureScope outer("mnuOpenRS_Click");
    EXPECT_EQ(CurrentProcedureName, "mnuOpenRS_Click");
    {
      const ProcedureScope inner("LoadXMLFile");
      EXPECT_EQ(CurrentProcedureName, "LoadXMLFile");
    }
    EXPECT_EQ(CurrentProcedureName, "mnuOpenRS_Click");
  }
  EXPECT_EQ(CurrentProcedureName, "mnuOpenRS_Click");
}

// Work on the pool runs helpers that open their own scope while the window's thread opens
// and ends others. The worker's scope opens before the window's inner one and ends before
// it: the window's names stay its own throughout, and no scope of the window's is left
// pointing at the worker's (gone) frame.
TEST(ErrorModule, AScopeOffTheWindowsThreadLeavesTheWindowsNamesAlone) {
  std::promise<void> workerOpened, windowOpened, workerClosed;
  std::shared_future<void> windowOpenedSeen = windowOpened.get_future().share();
  CurrentProcedureName = "before";
  {
    const ProcedureScope outer("mnuMass_Click");
    std::thread worker([&] {
      {
        const std::string name = "ReplaceApos2";
        const ProcedureScope onPool(name);
        workerOpened.set_value();
        windowOpenedSeen.wait();
      }
      workerClosed.set_value();
    });
    workerOpened.get_future().wait();
    EXPECT_EQ(CurrentProcedureName, "mnuMass_Click");
    {
      const ProcedureScope inner("LoadXMLFile");
      windowOpened.set_value();
      workerClosed.get_future().wait();
      EXPECT_EQ(CurrentProcedureName, "LoadXMLFile");
    }
    worker.join();
    EXPECT_EQ(CurrentProcedureName, "mnuMass_Click");
  }
  EXPECT_EQ(CurrentProcedureName, "mnuMass_Click");
}

// Text helpers that name themselves also run on the worker pool (a stock edit ahead of
// its row's turn): there they leave the window's procedure name and its chain alone.
TEST(ErrorModule, ProcedureScopesOnWorkersLeaveTheWindowsNameAlone) {
  const ProcedureScope command("mnuChangeName_Click");
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([] {
      for (int i = 0; i < 20000; ++i) {
        const ProcedureScope outer("ReplaceApos2");
        const ProcedureScope inner("EncodeCharacters");
      }
    });
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(CurrentProcedureName, "mnuChangeName_Click");
  {
    const ProcedureScope inner("LoadXMLFile");
    EXPECT_EQ(CurrentProcedureName, "LoadXMLFile");
  }
  EXPECT_EQ(CurrentProcedureName, "mnuChangeName_Click");
}
