// The check made beside a text written in pieces: it gives the verdict of the check of
// the whole text, and the file it writes holds every byte added, in order, however the
// pieces fall and whichever of the two threads writes a block.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/XmlCheckAlong.h"
#include "platform/OpenFolder.h"
#include "platform/codec/SerzXmlCheck.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A document of about `bytes` bytes: many blocks of the check's, each row different, so
// a block written at the wrong place or twice shows.
std::string Document(std::size_t bytes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet d:id=\"1\">\r\n";
  for (unsigned n = 0; xml.size() < bytes; ++n)
    xml += "\t<Row d:id=\"" + std::to_string(n) + "\" d:type=\"sInt32\">" + std::to_string(n * 7919u) +
           " &amp; more</Row>\r\n";
  return xml + "</cRecordSet>\r\n";
}

}  // namespace

TEST(XmlCheckAlong, GivesTheWholeTextsVerdictAndWritesEveryByteInOrder) {
  TempFolders t;
  const std::string whole = Document(std::size_t{3} << 20);
  struct Case {
    const char* what;
    std::string text;
  };
  std::vector<Case> cases = {
      {"whole", whole},
      {"cut short", whole.substr(0, whole.size() - 5)},
      {"broken near its start", "<cRecordSet><Row>1</Wor>" + whole.substr(whole.find("<Row"))},
      {"a second root at its end", whole + "<cRecordSet/>"},
      {"small", "<a/>"},
  };
  // Pieces from a byte to more than a block, so that block ends fall anywhere.
  const std::size_t sizes[] = {1, 7, 65536, 300001, 4093};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path native = t.Root() / "Out.xml";
    fs::remove(native);
    fileops::NewFileInPieces file;
    bool wellFormed = false;
    {
      converter::XmlCheckAlong check(&file);
      ASSERT_EQ(file.Make(fileops::OpenFolder(), paths::ResolvedPath(native)), 0);
      std::size_t at = 0;
      for (std::size_t i = 0; at < c.text.size(); ++i) {
        const std::size_t n = std::min(sizes[i % std::size(sizes)], c.text.size() - at);
        check.Add(std::string_view(c.text).substr(at, n));
        at += n;
      }
      wellFormed = check.End();
    }
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(wellFormed, serz::XmlFormCheck::Whole(c.text));
    EXPECT_TRUE(TempFolders::ReadFile(native) == c.text);  // not printed: megabytes
  }
  EXPECT_TRUE(serz::XmlFormCheck::Whole(whole));  // the table holds both verdicts
}
