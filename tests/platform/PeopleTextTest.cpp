// Text files for people and other programs: each letter as itself in the file (1252
// where every letter fits it, else UTF-8 behind its mark), each path as the system shows
// it, and such a file read back as UTF-8 or 1252, whichever it is; the letter counts that
// widths, cuts and padding use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/Xlsx.h"
#include "platform/Letters.h"
#include "platform/Paths.h"
#include "platform/PeopleText.h"
#include "support/TempFolders.h"

namespace {

// The program's own text of a UTF-8 literal: a letter 1252 lacks held as its escape.
std::string Own(const char8_t* utf8) { return cp1252::FromUtf8(reinterpret_cast<const char*>(utf8)); }
std::string Utf8(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

// Whether the file holds an escape of the program's text (the byte 81 and seven digits,
// in 1252 or in UTF-8 alike); a UTF-8 letter ending in the byte 81 ("Ł" is C5 81) is none.
bool HoldsEscapeLead(const std::string& bytes) { return cp1252::HasEscape(bytes); }

TEST(PeopleText, EachLetterIsWrittenAsItself) {
  struct Case {
    const char* what;
    std::string text;   // the program's own text
    std::string bytes;  // the file's
  };
  const std::string mark(peopletext::kUtf8Mark);
  const std::vector<Case> cases = {
      {"plain ASCII", "Kuju,Class 66\r\n", "Kuju,Class 66\r\n"},
      {"every letter in 1252: its bytes, as ever", Own(u8"café,Straße,O'Neil & Co\r\n"),
       "caf\xE9,Stra\xDF" "e,O'Neil & Co\r\n"},
      {"a letter 1252 lacks: the whole text UTF-8 with its mark", Own(u8"Śódź wagon.bin,é\r\n"),
       mark + Utf8(u8"Śódź wagon.bin,é\r\n")},
      {"letters of another script", Own(u8"貨車\tŁódź\r\n"), mark + Utf8(u8"貨車\tŁódź\r\n")},
      {"1252 bytes that would read as UTF-8 go as UTF-8", "\xC3\xA9", mark + Utf8(u8"Ã©")},
  };
  for (const Case& c : cases) {
    const std::string bytes = peopletext::FileBytes(c.text);
    EXPECT_EQ(bytes, c.bytes) << c.what;
    EXPECT_FALSE(HoldsEscapeLead(bytes)) << c.what;
    EXPECT_EQ(peopletext::FromFileBytes(bytes), c.text) << c.what << ": read back";
  }
}

TEST(PeopleText, PathsAreWrittenAsTheSystemShowsThem) {
  const TempFolders folders;
  const std::string path = folders.Internal("Assets/Kuju/" + Utf8(u8"Śódź wagon.bin"));
  ASSERT_EQ(path.rfind("Z:\\", 0), 0u);
  const std::string bytes = peopletext::FileBytes(path + ",Kuju\r\n");
  EXPECT_EQ(bytes.find("Z:\\"), std::string::npos) << bytes;
  EXPECT_EQ(bytes, std::string(peopletext::kUtf8Mark) + (folders.Root() / "Assets/Kuju").string() + "/" +
                       Utf8(u8"Śódź wagon.bin") + ",Kuju\r\n");
}

TEST(PeopleText, AFileIsReadAsUtf8WhenItIsAndAs1252Otherwise) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"UTF-8 made elsewhere, no mark", Utf8(u8"Śódź wagon.bin\r\né\r\n"), Own(u8"Śódź wagon.bin\r\né\r\n")},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + Utf8(u8"é"), Own(u8"é")},
      {"a lone é in UTF-8", Utf8(u8"é"), "\xE9"},
      {"1252", "caf\xE9\r\n\x80", "caf\xE9\r\n\x80"},
      {"1252 with bytes UTF-8 leaves out", "\x81\x8D\x90", "\x81\x8D\x90"},
      {"a cut UTF-8 letter: 1252", "\xC5", "\xC5"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(peopletext::FromFileBytes(c.bytes), c.text) << c.what;
}

TEST(PeopleText, LettersCountAnEscapeAsOneAndNeverCutIt) {
  const std::string name = Own(u8"Łódź & <O'Neil> 貨車");
  EXPECT_EQ(cp1252::Letters(name), 18u);
  EXPECT_EQ(cp1252::Letters(""), 0u);
  EXPECT_EQ(cp1252::LeftLetters(name, 1), Own(u8"Ł"));
  EXPECT_EQ(cp1252::LeftLetters(name, 17), Own(u8"Łódź & <O'Neil> 貨"));
  EXPECT_EQ(cp1252::LeftLetters(name, 50), name);
  EXPECT_TRUE(cp1252::HasEscape(name));
  EXPECT_FALSE(cp1252::HasEscape("caf\xE9 \x81" "12"));  // a bare 81 byte is no escape
}

// Every grid saved as comma or tab text: the rows of the fixture come back from the file
// read as UTF-8 by another program, and from the grid's own loader, cell for cell; the
// file holds no escape and no internal path.
TEST(PeopleText, AGridSavedAsTextHoldsEachLetterAndEveryPathAsShown) {
  const TempFolders folders;
  const std::string wagon = folders.Internal("Assets/" + Utf8(u8"Łódź") + "/" + Utf8(u8"Śódź wagon.bin"));
  const std::vector<std::vector<std::string>> rows = {
      {"Provider", "Name", "Path"},
      {Own(u8"Łódź"), Own(u8"Śódź wagon.bin"), wagon},
      {Own(u8"貨車"), Own(u8"é"), "O'Neil & Co"},
  };
  for (const auto& [format, file] : {std::pair{FlexGrid::FileCommaText, "grid.csv"}, std::pair{FlexGrid::FileTabText, "grid.txt"}}) {
    FlexGrid g;
    g.SetCols(3);
    g.SetRows(static_cast<long>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < 3; ++c) g.SetTextMatrix(static_cast<long>(r), static_cast<long>(c), rows[r][c]);
    g.SaveGrid(folders.Internal(file), format);
    const std::string bytes = TempFolders::ReadFile(folders.Root() / file);
    EXPECT_FALSE(HoldsEscapeLead(bytes)) << file;
    EXPECT_EQ(bytes.find("Z:\\"), std::string::npos) << file;
    ASSERT_TRUE(bytes.starts_with(peopletext::kUtf8Mark)) << file;
    const std::string sep = format == FlexGrid::FileCommaText ? "," : "\t";
    EXPECT_NE(bytes.find(Utf8(u8"Łódź") + sep + Utf8(u8"Śódź wagon.bin") + sep +
                         (folders.Root() / "Assets").string() + "/" + Utf8(u8"Łódź/Śódź wagon.bin")),
              std::string::npos)
        << file << ": " << bytes;
    FlexGrid back;
    back.LoadGrid(folders.Internal(file), format);
    ASSERT_EQ(back.Rows(), static_cast<long>(rows.size())) << file;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(back.TextMatrix(static_cast<long>(r), static_cast<long>(c)), rows[r][c]) << file << " " << r << "," << c;
  }
}

// A grid saved as a workbook: another program reads each letter and each path as the
// system shows it, and the grid's own loader gives back the cells as they were.
TEST(PeopleText, AGridSavedAsAWorkbookHoldsEveryPathAsShown) {
  const TempFolders folders;
  const std::string wagon = folders.Internal("Assets/" + Utf8(u8"Łódź") + "/" + Utf8(u8"Śódź wagon.bin"));
  const std::vector<std::vector<std::string>> rows = {
      {"Provider", "Path"},
      {Own(u8"貨車"), wagon},
  };
  FlexGrid g;
  g.SetCols(2);
  g.SetRows(static_cast<long>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < 2; ++c) g.SetTextMatrix(static_cast<long>(r), static_cast<long>(c), rows[r][c]);
  g.SaveGrid(folders.Internal("grid.xlsx"), FlexGrid::FileExcel);
  const auto read = xlsx::Read(folders.Root() / "grid.xlsx");
  ASSERT_EQ(read.size(), rows.size());
  EXPECT_EQ(cp1252::ToUtf8Text(read[1][1]), (folders.Root() / "Assets").string() + "/" + Utf8(u8"Łódź/Śódź wagon.bin"));
  EXPECT_EQ(read[1][0], rows[1][0]);
  FlexGrid back;
  back.LoadGrid(folders.Internal("grid.xlsx"), FlexGrid::FileExcel);
  ASSERT_EQ(back.Rows(), static_cast<long>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < 2; ++c) EXPECT_EQ(back.TextMatrix(static_cast<long>(r), static_cast<long>(c)), rows[r][c]);
}

}  // namespace
