/*
 * Runs LoadLanguage on language files written to a temporary program folder and checks the shared
 * text table and the captions that follow from it. A test writes its file, passes the name in a
 * variable that the loader may change, then reads the result through Table(), LangText and the
 * recorded caption calls. Table, language name and caption target are shared state outside the
 * fixture, so they are reset before and after each test. Texts built as a prefix and a number let
 * a caption show which record it came from.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "platform/RuntimeError.h"
#include "shell/ShellShared.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A temporary program folder with language files, a clean table and a caption target
// that records every caption it is given.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSharedState();
    // The target captures this fixture, so TearDown has to unhook it before the fixture is
    // destroyed; otherwise a later load would call into a dead object.
    SetCaptionTarget([this](const std::string& control, const std::string& text) {
      calls.emplace_back(control, text);
      captions[control] = text;
    });
  }
  void TearDown() override {
    SetCaptionTarget(nullptr);
    ResetSharedState();
  }

  void WriteLanguage(const std::string& name, const std::string& bytes) {
    TempFolders::WriteFile(folders.ProgramNative() / "Language" / name, bytes);
  }
  // Records numbered 1..count whose text is "<prefix> <n>".
  void WriteNumbered(const std::string& name, int count, const std::string& prefix) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += std::to_string(n) + ",\"" + prefix + " " + std::to_string(n) + "\"\r\n";
    WriteLanguage(name, bytes);
  }
  std::vector<std::string> Table() const {
    std::vector<std::string> out;
    // A table that was never dimensioned comes back as an empty list. Indexes start at 1 and run
    // up to and including UBound().
    if (LanguageText.Dimensioned())
      for (long i = 1; i <= LanguageText.UBound(); ++i) out.push_back(LanguageText(i));
    return out;
  }

  TempFolders folders;
  // Keeps the calls in order with repeats, while the map below holds just the last text per
  // control. Tests need both, because one control can be set several times in a single load.
  std::vector<std::pair<std::string, std::string>> calls;
  std::map<std::string, std::string> captions;
};

// Gives the number of the RuntimeError raised by reading a text, or 0 when the read succeeds. Any
// other exception passes through and fails the test.
int ErrorOfReading(long number) {
  try {
    (void)LangText(number);
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace

// The position in the file decides the index: the record numbered 3 comes second, so it is read as
// LangText(2).
TEST_F(LanguageTest, RecordsCountInFileOrderWhateverTheirNumbers) {
  WriteLanguage("Lang_English.txt", "5,\"Five\"\r\n3,\"Three\"\r\n9,\"Nine\"\r\n");
  std::string name = "Lang_English.txt";
  LoadLanguage(name);
  EXPECT_EQ(name, "Lang_English.txt");
  EXPECT_EQ(Table(), (std::vector<std::string>{"Five", "Three", "Nine"}));
  EXPECT_EQ(LangText(2), "Three");
}

// Records 4 and 5 follow the zero and are not counted, so the table ends at 2 and reading text 3
// raises error 9, subscript out of range.
TEST_F(LanguageTest, ARecordNumberedZeroEndsTheTable) {
  WriteLanguage("Lang_English.txt", "1,\"One\"\r\n2,\"Two\"\r\n0,\"End\"\r\n4,\"Four\"\r\n5,\"Five\"\r\n");
  std::string name = "Lang_English.txt";
  LoadLanguage(name);
  EXPECT_EQ(Table(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(ErrorOfReading(3), 9);
}

TEST_F(LanguageTest, FieldReadingRules) {
  WriteLanguage("Lang_Test.txt",
                "1,\"Open, then save\"\r\n"       // a quoted comma belongs to the text
                "2,Plain text  \r\n"              // unquoted: to the line end
                "3,\"\"\r\n"                      // empty text
                "  4 , \"Spaced\"\n"              // blanks around fields; a lone LF ends a line
                "6,\"Closed\" dropped tail\r\n"   // what follows the closing quote is dropped
                "7,\"M\xFC" "ller \x80\"\r\n"     // 1252 bytes as they are
                "8\r\n\"Text on its own line\"\r\n"
                "9");                             // cut off: counted, its text stays empty
  std::string name = "Lang_Test.txt";
  LoadLanguage(name);
  // Eight records give eight entries. The gap between 4 and 6 leaves no hole, and a line end
  // closes a number field just as a comma does, so record 8 finds its text on the next line.
  EXPECT_EQ(Table(), (std::vector<std::string>{"Open, then save", "Plain text", "", "Spaced",
                                               "Closed", "M\xFC" "ller \x80", "Text on its own line", ""}));
}

TEST_F(LanguageTest, ANumberFieldThatIsEmptyOrNoNumberReadsAsZeroAndEndsTheTable) {
  // The four forms are an empty field before the comma, a field starting with a letter, a blank
  // line and a plain zero. Each one must stop the count at 1, before the third record.
  const char* secondRecords[] = {",\"No number\"\r\n", "x5,\"Letters\"\r\n", "\r\n", "0,\"Zero\"\r\n"};
  for (const char* second : secondRecords) {
    WriteLanguage("Lang_English.txt", std::string("1,\"One\"\r\n") + second + "3,\"Three\"\r\n");
    std::string name = "Lang_English.txt";
    LoadLanguage(name);
    EXPECT_EQ(Table(), (std::vector<std::string>{"One"})) << second;
  }
}

TEST_F(LanguageTest, AMissingFileFallsBackToEnglish) {
  WriteNumbered("Lang_English.txt", 3, "English");
  LanguageName = "Klingon";
  std::string languageFile = "Lang_" + LanguageName + ".txt";
  LoadLanguage(languageFile);
  // The caller's variable is changed to the file really used, while the language name the user
  // chose stays as it was.
  EXPECT_EQ(languageFile, "Lang_English.txt");
  EXPECT_EQ(LanguageName, "Klingon");
  EXPECT_EQ(Table(), (std::vector<std::string>{"English 1", "English 2", "English 3"}));
}

TEST_F(LanguageTest, WithNoFileAtAllTheTableStaysEmptyAndCaptionsStayAsDesigned) {
  std::string name = "Lang_French.txt";
  LoadLanguage(name);
  // The name moves on to the English file even though that one is missing too.
  EXPECT_EQ(name, "Lang_English.txt");
  EXPECT_FALSE(LanguageText.Dimensioned());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ErrorOfReading(1), 9);
}

TEST_F(LanguageTest, AFailedLoadKeepsTheTableLoadedEarlier) {
  WriteNumbered("Lang_English.txt", 70, "English");
  // The first record is numbered 0, so this file yields no records at all and has nothing to
  // replace the table with.
  WriteLanguage("Lang_Empty.txt", "0,\"nothing\"\r\n1,\"never read\"\r\n");
  std::string name = "Lang_English.txt";
  LoadLanguage(name);
  ASSERT_EQ(LanguageText.UBound(), 70);
  // Emptied so that calls found at the end can come only from the second load.
  calls.clear();
  name = "Lang_Empty.txt";
  LoadLanguage(name);
  EXPECT_EQ(LanguageText.UBound(), 70);
  EXPECT_EQ(LangText(64), "English 64");
  EXPECT_EQ(captions["frmEditor"], "English 64") << "captions are set again from the table kept";
  EXPECT_FALSE(calls.empty());
}

TEST_F(LanguageTest, CaptionsOfA330RecordFile) {
  WriteNumbered("Lang_English.txt", 330, "Text");
  std::string name = "Lang_English.txt";
  LoadLanguage(name);
  ASSERT_EQ(LanguageText.UBound(), 330);
  EXPECT_EQ(captions["mnuRollingStock"], "Text 327");
  EXPECT_EQ(captions["mnuBuildCon"], "Text 317");
  EXPECT_EQ(captions["mnuCSV"], "Text 328");
  EXPECT_EQ(captions["mnuBackup"], "Text 278");
  EXPECT_EQ(captions["mnuTxt"], "Text 330");
  // Checked with count because operator[] would add an empty entry for a control that was never
  // set.
  EXPECT_EQ(captions.count("mnuMkRW"), 0u) << "435 lies beyond the table";
  EXPECT_EQ(captions.count("mnuRWB"), 1u);
  EXPECT_EQ(captions["mnuRWB"], "Text 289") << "331 lies beyond the table";
  EXPECT_EQ(captions["Label1"], "Text 61");
  EXPECT_EQ(captions["Label3"], "Text 61");
  EXPECT_EQ(captions["SSTab1(0)"], "Text 65");
  EXPECT_EQ(captions["SSTab1(1)"], "Text 66");
  EXPECT_EQ(captions["Frame1"], "Text 65");
  EXPECT_EQ(captions["frmEditor"], "Text 64");
  EXPECT_EQ(captions["Command5"], "Text 320");

  // The table's entries in order, those above 330 passed over.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(std::string("mnuFiles"), std::string("Text 1")));
  // The same control is set again by a later entry, which is why its final caption above is text
  // 278 and not 322.
  EXPECT_EQ(calls[9], std::make_pair(std::string("mnuBackup"), std::string("Text 322")));
  EXPECT_EQ(calls.back(), std::make_pair(std::string("mnuTxt"), std::string("Text 330")));
  // Entries beyond the table make no call at all, which leaves 102 - 23 = 79.
  EXPECT_EQ(calls.size(), 79u) << "102 entries, 23 of them above 330";
}

TEST_F(LanguageTest, AllCaptionsOfAFullFile) {
  WriteNumbered("Lang_English.txt", 634, "T");
  std::string name = "Lang_English.txt";
  LoadLanguage(name);
  EXPECT_EQ(calls.size(), 102u);
  EXPECT_EQ(calls.back(), std::make_pair(std::string("mnuMkRW"), std::string("T 435")));
  // With 330 records this caption was text 327. Here a later entry with number 389 is within the
  // table too and wins.
  EXPECT_EQ(captions["mnuRollingStock"], "T 389");
  EXPECT_EQ(captions["Command6"], "T 414");
}

TEST_F(LanguageTest, SwitchingToAShorterFileKeepsCaptionsBeyondIt) {
  WriteNumbered("Lang_English.txt", 634, "English");
  WriteNumbered("Lang_German.txt", 300, "Deutsch");
  std::string name = "Lang_English.txt";
  LoadLanguage(name);
  name = "Lang_German.txt";
  LoadLanguage(name);
  EXPECT_EQ(LanguageText.UBound(), 300);
  // Text 328, which the 330-record file gives this menu, lies beyond 300, so the entry for 284
  // decides.
  EXPECT_EQ(captions["mnuCSV"], "Deutsch 284");
  EXPECT_EQ(captions["mnuBackup"], "Deutsch 278");
  EXPECT_EQ(captions["mnuFiles"], "Deutsch 1");
  // Texts 435, 367 and 320 are beyond the German table, so these controls are not touched and
  // still show the English captions of the first load.
  EXPECT_EQ(captions["mnuMkRW"], "English 435");
  EXPECT_EQ(captions["mnuUUID"], "English 367");
  EXPECT_EQ(captions["Command5"], "English 320");
  EXPECT_EQ(ErrorOfReading(301), 9);
}

// The file holds three records more than the largest signed 16-bit number, 32767. The surplus is
// dropped without an error and the last counted record stays readable.
TEST_F(LanguageTest, AtMost32767RecordsAreCounted) {
  WriteNumbered("Lang_English.txt", 32770, "T");
  std::string name = "Lang_English.txt";
  LoadLanguage(name);
  EXPECT_EQ(LanguageText.UBound(), 32767);
  EXPECT_EQ(LangText(32767), "T 32767");
}

TEST_F(LanguageTest, TheShippedEnglishFileLoadsWhole) {
  // copy_file does not create missing folders, so the target folder has to exist first.
  fs::create_directories(folders.ProgramNative() / "Language");
  fs::copy_file(fs::path(VELDANE_SOURCE_DIR) / "data" / "Language" / "Lang_English.txt",
                folders.ProgramNative() / "Language" / "Lang_English.txt");
  std::string languageFile = "Lang_English.txt";
  LoadLanguage(languageFile);
  ASSERT_TRUE(LanguageText.Dimensioned());
  EXPECT_EQ(LanguageText.UBound(), 634);
  EXPECT_EQ(calls.size(), 102u);
  for (long i = 1; i <= 634; ++i) EXPECT_FALSE(LangText(i).empty()) << "language text " << i;
  EXPECT_EQ(captions["mnuFiles"], LangText(1));
}
