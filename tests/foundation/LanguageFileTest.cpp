#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The English language file ships in data/Language and is the fallback for every
// other language, so it must hold one well-formed record for each text number the
// windows read, in order, or captions and messages go missing.

namespace {

constexpr int kHighestTextRead = 634;

std::string ReadShippedEnglishFile() {
  std::ifstream in(std::string(VELDANE_SOURCE_DIR) + "/data/Language/Lang_English.txt",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits on CR LF; a bare CR or LF stays inside a line so the record check catches it.
std::vector<std::string> SplitCrLfLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(content.substr(start, end - start));
  }
  if (start < content.size()) lines.push_back(content.substr(start));
  return lines;
}

// Bytes that Windows-1252 leaves undefined, plus control characters, which no text may hold.
bool IsPrintableCp1252(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

struct Record {
  int number = 0;
  std::string text;
};

// Parses `N,"text"`; returns false for anything else.
bool ParseRecord(const std::string& line, Record& record) {
  const std::size_t comma = line.find(',');
  if (comma == std::string::npos || comma == 0) return false;
  const std::string digits = line.substr(0, comma);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return false;
  }
  if (line.size() < comma + 3 || line[comma + 1] != '"' || line.back() != '"') return false;
  record.number = std::stoi(digits);
  record.text = line.substr(comma + 2, line.size() - comma - 3);
  return true;
}

std::map<int, std::string> LoadRecords() {
  std::map<int, std::string> texts;
  for (const std::string& line : SplitCrLfLines(ReadShippedEnglishFile())) {
    Record record;
    if (ParseRecord(line, record)) texts[record.number] = record.text;
  }
  return texts;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

TEST(LanguageFile, EnglishFileHoldsRecordsOneToHighestInOrderWithCrLf) {
  const std::string content = ReadShippedEnglishFile();
  ASSERT_FALSE(content.empty()) << "data/Language/Lang_English.txt is missing or empty";
  ASSERT_GE(content.size(), 2u);
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n") << "the last record needs its CR LF";

  const std::vector<std::string> lines = SplitCrLfLines(content);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kHighestTextRead));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int expected = static_cast<int>(i) + 1;
    Record record;
    ASSERT_TRUE(ParseRecord(lines[i], record)) << "record " << expected << " is malformed: " << lines[i];
    EXPECT_EQ(record.number, expected) << "records must be numbered in file order, never 0";
    EXPECT_EQ(record.text.find('"'), std::string::npos) << "record " << expected << " holds a double quote";
    EXPECT_FALSE(record.text.empty()) << "record " << expected << " has no text";
    for (unsigned char c : record.text) {
      EXPECT_TRUE(IsPrintableCp1252(c))
          << "record " << expected << " holds byte " << static_cast<int>(c);
    }
  }
}

TEST(LanguageFile, CaptionsThatCodeComparesKeepTheirStatesApart) {
  const std::map<int, std::string> texts = LoadRecords();
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kHighestTextRead));
  // The highlight button's caption is its only state record, compared without case.
  EXPECT_NE(Lower(texts.at(62)), Lower(texts.at(311)));
  // The provider list's Hide Unused button toggles between these two captions.
  EXPECT_NE(texts.at(357), texts.at(358));
  // The identification window's scan button starts a scan only while it reads "Scan".
  EXPECT_EQ(texts.at(364), "Scan");
}
