/*
 * Checks that the preferences file and the shared variables it fills agree in both directions.
 * Tests plant a file in a temporary program folder, read it through ReadPreferences, look at the
 * shared variables, and often write them back to compare the bytes. Those variables outlive a
 * test, so ResetSharedState comes before a read whose result must not rest on earlier values. The
 * holder argument decides which variable receives preference 14 and, with the error callback, what
 * a bad value does to the rest of the reading.
 */
#include <gtest/gtest.h>

#include "foundation/SharedState.h"
#include "shell/Preferences.h"
#include "shell/ShellShared.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// 31 values in fixed order, one to a line ending in CR LF: numbers bare, texts in quotes, truth
// values as #TRUE# or #FALSE#. Values 28 and 29 are the two ends of the signed 16-bit range. Later
// tests edit this text by position, relying on a first value of five characters and on the first
// #TRUE# being preference 8.
const char* kFile =
    "10500\r\n8200\r\n-120\r\n1000\r\n\"Z:\\usr\\bin\\gimp\"\r\n\"\"\r\n\"Z:\\games\\RailWorks\"\r\n"
    "#TRUE#\r\n\"kept nine\"\r\n\"Z:\\usr\\bin\\evince\"\r\n\"\"\r\n\"English\"\r\n\"Z:\\backup\"\r\n"
    "#TRUE#\r\n#FALSE#\r\n\"12\"\r\n\"kept 17\"\r\n2\r\n9000\r\n7000\r\n500\r\n600\r\n#TRUE#\r\n"
    "#FALSE#\r\n\"Z:\\preload\"\r\n#TRUE#\r\n#TRUE#\r\n32767\r\n-32768\r\n0\r\n15\r\n";

fs::path FileIn(const TempFolders& t) { return t.ProgramNative() / "Veldanepreferences.txt"; }

}  // namespace

TEST(Preferences, ReadingThenWritingReproducesTheFileByteForByte) {
  TempFolders t;
  ResetSharedState();
  TempFolders::WriteFile(FileIn(t), kFile);
  ReadPreferences(Preference14Holder::MainWindow);
  EXPECT_EQ(EditorWidth, 10500);
  EXPECT_EQ(EditorTop, -120);
  EXPECT_EQ(TextureEditorPath, "Z:\\usr\\bin\\gimp");
  EXPECT_EQ(SimulatorPath, "Z:\\games\\RailWorks");
  EXPECT_TRUE(KeptPreference8);
  EXPECT_EQ(KeptPreference9, "kept nine");
  EXPECT_EQ(LanguageName, "English");
  EXPECT_TRUE(StoredSkipStartWindow);
  EXPECT_FALSE(SkipStartWindow);  // the main window's reading leaves the start window's value
  EXPECT_EQ(EditorFontSize, "12");
  EXPECT_EQ(EditorWindowState, 2);
  EXPECT_EQ(ScenarioEditorLeft, 600);
  EXPECT_TRUE(WarnIfNotSaved);
  EXPECT_EQ(PreloadFolder, "Z:\\preload");
  EXPECT_TRUE(NoNewVersionAdvice);
  EXPECT_TRUE(KeptPreference27);
  EXPECT_EQ(ListWindowWidth, 32767);
  EXPECT_EQ(ListWindowHeight, -32768);
  EXPECT_EQ(ListWindowLeft, 15);
  // With the planted file gone, the bytes compared below can only come from the write.
  fs::remove(FileIn(t));
  WritePreferences(Preference14Holder::MainWindow);
  EXPECT_EQ(TempFolders::ReadFile(FileIn(t)), kFile);

  // The start window's holder of preference 14 is written by the main window's close.
  ResetSharedState();
  // Same file, other holder: the #TRUE# of preference 14 now lands in SkipStartWindow and leaves
  // StoredSkipStartWindow at its reset value.
  ReadPreferences(Preference14Holder::StartWindow);
  EXPECT_TRUE(SkipStartWindow);
  EXPECT_FALSE(StoredSkipStartWindow);
}

TEST(Preferences, MissingFileKeepsValuesAndWritingCreatesAllLines) {
  TempFolders t;
  ResetSharedState();
  SimulatorPath = "Z:\\kept";
  ReadPreferences(Preference14Holder::MainWindow);
  EXPECT_EQ(SimulatorPath, "Z:\\kept");
  EditorWidth = 10000;
  EditorHeight = 8000;
  EditorTop = 1000;
  EditorLeft = 1000;
  LanguageName = "English";
  WritePreferences(Preference14Holder::MainWindow);
  const std::string text = TempFolders::ReadFile(FileIn(t));
  EXPECT_EQ(text,
            "10000\r\n8000\r\n1000\r\n1000\r\n\"\"\r\n\"\"\r\n\"Z:\\kept\"\r\n#FALSE#\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
            "\"English\"\r\n\"\"\r\n#FALSE#\r\n#FALSE#\r\n\"\"\r\n\"\"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n#FALSE#\r\n"
            "#FALSE#\r\n\"\"\r\n#FALSE#\r\n#FALSE#\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST(Preferences, AShortFileKeepsTheDefaultsOfTheRest) {
  TempFolders t;
  ResetSharedState();
  // Set away from the reset value, so that a reader clearing absent preferences would be noticed.
  DontAskOnExit = true;  // preference 15, not in the file
  ListWindowTop = 77;
  std::string first14;
  const std::string all = kFile;
  size_t pos = 0;
  for (int i = 0; i < 14; ++i) pos = all.find("\r\n", pos) + 2;
  TempFolders::WriteFile(FileIn(t), all.substr(0, pos));
  ReadPreferences(Preference14Holder::StartWindow);
  EXPECT_EQ(EditorWidth, 10500);
  EXPECT_EQ(BackupFolder, "Z:\\backup");
  EXPECT_TRUE(SkipStartWindow);
  EXPECT_TRUE(DontAskOnExit);
  EXPECT_EQ(ListWindowTop, 77);
  EXPECT_EQ(EditorFontSize, "");
}

TEST(Preferences, AValueOfTheWrongTypeStopsOrIsReportedAndPassedOver) {
  TempFolders t;
  std::string bad = kFile;
  bad.replace(0, 5, "wide!");  // preference 1 is not a number
  TempFolders::WriteFile(FileIn(t), bad);
  // The start window stops reading at the failure.
  ResetSharedState();
  // No callback is passed here, and the error does not leave the call; preference 2 stays 0
  // although its line is good.
  ReadPreferences(Preference14Holder::StartWindow);
  EXPECT_EQ(EditorWidth, 0);
  EXPECT_EQ(EditorHeight, 0);
  // The main window hears of it and goes on with the next value.
  ResetSharedState();
  std::vector<int> failures;
  // Returning true lets the reading continue: only error 13 is recorded, and 8200 still reaches
  // EditorHeight.
  ReadPreferences(Preference14Holder::MainWindow, [&](const RuntimeError& e) {
    failures.push_back(e.Number());
    return true;
  });
  EXPECT_EQ(failures, std::vector<int>{13});
  EXPECT_EQ(EditorWidth, 0);
  EXPECT_EQ(EditorHeight, 8200);
  EXPECT_EQ(ListWindowLeft, 15);
  // A number beyond 16 bits overflows.
  bad = kFile;
  // 40000 is above 32767, so it is reported as error 6 rather than as the wrong type, 13.
  bad.replace(0, 5, "40000");
  TempFolders::WriteFile(FileIn(t), bad);
  failures.clear();
  ReadPreferences(Preference14Holder::MainWindow, [&](const RuntimeError& e) {
    failures.push_back(e.Number());
    return true;
  });
  EXPECT_EQ(failures, std::vector<int>{6});
}

TEST(Preferences, AFileThatCannotBeWrittenRaisesAndKeepsTheValues) {
  TempFolders t;
  ResetSharedState();
  DontAskOnExit = true;
  // A directory under the file's name makes opening it for writing fail, which must surface as
  // error 75.
  fs::create_directories(FileIn(t));  // a folder where the file should be
  try {
    WritePreferences(Preference14Holder::MainWindow);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 75);
  }
  EXPECT_TRUE(DontAskOnExit);
}

// The converter choice is a 32nd value: a file of 31 values reads and writes as before
// (native converter), a chosen converter program is kept after them.
TEST(Preferences, ConverterChoiceFollowsTheOriginalValues) {
  TempFolders t;
  ResetSharedState();
  TempFolders::WriteFile(FileIn(t), kFile);
  ReadPreferences(Preference14Holder::MainWindow);
  EXPECT_EQ(ConverterChoice, "");
  WritePreferences(Preference14Holder::MainWindow);
  EXPECT_EQ(TempFolders::ReadFile(FileIn(t)), kFile);

  for (const char* choice : {"Proton", "Wine"}) {
    ConverterChoice = choice;
    WritePreferences(Preference14Holder::MainWindow);
    EXPECT_EQ(TempFolders::ReadFile(FileIn(t)), std::string(kFile) + "\"" + choice + "\"\r\n");
    ResetSharedState();
    ReadPreferences(Preference14Holder::MainWindow);
    EXPECT_EQ(ConverterChoice, choice);
    EXPECT_EQ(ListWindowLeft, 15);
  }
  ConverterChoice = "Native";
  WritePreferences(Preference14Holder::MainWindow);
  EXPECT_EQ(TempFolders::ReadFile(FileIn(t)), kFile);
  ResetSharedState();
}

TEST(Preferences, NotANumberAndInfinityAreBadNumbers) {
  TempFolders t;
  for (const char* word : {"nan", "NaN", "inf", "-INF", "infinity", "-nan"}) {
    SCOPED_TRACE(word);
    // In a number slot (preference 1) and in a true/false slot (preference 8).
    std::string bad = kFile;
    // The words differ in length from what they replace, but only the value is swapped and the
    // line ends stay, so later values keep their places.
    bad.replace(bad.find("#TRUE#"), 6, word);
    bad.replace(0, 5, word);
    TempFolders::WriteFile(FileIn(t), bad);
    ResetSharedState();
    std::vector<int> failures;
    ReadPreferences(Preference14Holder::MainWindow, [&](const RuntimeError& e) {
      failures.push_back(e.Number());
      return true;
    });
    // One error 13 for each of the two slots; common number parsers accept these words, so they
    // have to be refused explicitly.
    EXPECT_EQ(failures, (std::vector<int>{13, 13}));
    EXPECT_EQ(EditorWidth, 0);
    EXPECT_FALSE(KeptPreference8);
    EXPECT_EQ(EditorHeight, 8200);
  }
}
