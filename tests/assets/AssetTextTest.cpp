/*
 * Checks the routines that read and replace element values in blueprint text, and some small
 * helpers for identifiers, relative paths and folder removal. The readers and writers share a
 * 1-based position: a call searches from it and leaves it where the next call can go on, or at 0
 * on failure. Error boxes are answered by a ui::Script set up before the call, and nothing
 * remaining in it proves that the expected boxes came up. The fixture supplies the folder for the
 * error log and resets the shared state after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "assets/AssetText.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "support/TempFolders.h"

namespace {

// The 1-based index of the nth occurrence of `marker` in `text`.
int32_t At(const std::string& text, const std::string& marker, int nth = 1) {
  // The first search starts at 0 and later ones just past the last hit. In "<R><Name>abc</Name>"
  // the marker "</Name" is found at offset 12, so the answer is 13. A missing marker gives -1,
  // which cannot be mistaken for the 0 that a failed call leaves.
  size_t p = std::string::npos;
  for (int i = 0; i < nth; ++i) p = text.find(marker, p == std::string::npos ? 0 : p + 1);
  return p == std::string::npos ? -1 : static_cast<int32_t>(p) + 1;
}

struct GetCase {
  const char* what;
  std::string xml;
  int32_t start;
  const char* tag;
  std::string value;     // expected value ("old" when it must stay as it was)
  const char* closing;   // marker of the expected position; nullptr: position 0
  int closingNth;
  int reports;           // error boxes expected
};

class AssetText : public ::testing::Test {
 protected:
  TempFolders folders_;  // the error log goes into this program folder
  // This body runs before folders_ is destroyed, so the reset happens while the program folder
  // still exists.
  ~AssetText() override { ResetSharedState(); }
};

TEST_F(AssetText, GetDetailReadsValuesAndMovesThePositionAsCallersRelyOn) {
  // The closing tags are at 13 and 29. A search from 13 passes the first element and finds the
  // second opening tag at 20, which is how callers walk through repeated elements.
  const std::string two = "<R><Name>abc</Name><Name>def</Name></R>";
  const GetCase cases[] = {
      {"tag in any case, opening tag with attributes, value not decoded",
       "<R>\r\n\t<NAME d:type=\"cDeltaString\">Kuju &amp; Co</NAME>\r\n</R>", 1, "name", "Kuju &amp; Co",
       "</NAME", 1, 0},
      {"an element whose name begins with the tag is taken when it comes first",
       "<R><NameX>x</NameX><Name>y</Name></R>", 1, "Name", "x", "</NameX", 1, 0},
      {"empty element", "<R><Name></Name></R>", 1, "Name", "", "</Name", 1, 0},
      {"a self-closing element runs to the next closing tag of the name",
       "<R><Name/><Other>o</Other><Name>n</Name></R>", 1, "Name", "<Other>o</Other><Name>n", "</Name", 1, 0},
      {"nested elements end at the inner closing tag", "<Name><Name>in</Name></Name>", 1, "Name", "<Name>in",
       "</Name", 1, 0},
      {"a later start finds the next element", two, At(two, "</Name"), "Name", "def", "</Name", 2, 0},
      {"tag missing: position 0, value kept, no report", "<R><Other>1</Other></R>", 1, "Name", "old", nullptr, 0, 0},
      {"start past the end: position 0, value kept, no report", two, 1000, "Name", "old", nullptr, 0, 0},
      {"start below 1 is reported", two, 0, "Name", "old", nullptr, 0, 1},
      {"no closing tag is reported", "<R><Name>x</R>", 1, "Name", "old", nullptr, 0, 1},
      {"no end of the opening tag is reported twice", "<R><Name", 1, "Name", "old", nullptr, 0, 2},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Script script;
    for (int i = 0; i < c.reports; ++i) script.Answer(ui::vbOK, "Invalid procedure call or argument");
    int32_t position = c.start;
    // A starting value that is not empty tells a value left alone from one set to "", as the empty
    // element does.
    std::string value = "old";
    assets::GetDetail(c.xml, position, c.tag, value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(position, c.closing ? At(c.xml, c.closing, c.closingNth) : 0);
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(CurrentProcedureName, "GetDetail") << "recorded and not restored";
  }
}

TEST_F(AssetText, PutDetailReplacesTheValueAndLeavesThePositionWhereTheClosingTagWas) {
  std::string xml = "<R><Name>abc</Name><Name>def</Name></R>";
  // Taken before the call, since the replacement moves the tag: it stands at 13 now and at 11 once
  // "abc" has become "x".
  const int32_t oldClosing = At(xml, "</Name");
  int32_t position = 1;
  assets::PutDetail(xml, position, "name", "x");
  EXPECT_EQ(xml, "<R><Name>x</Name><Name>def</Name></R>");
  EXPECT_EQ(position, oldClosing);
  EXPECT_EQ(position, At(xml, "</Name") + 2) << "two characters past the first closing tag";
  std::string value;
  // Position 13 is still ahead of the second opening tag, now at 18, so reading on from it gives
  // "def" and not the new value again.
  assets::GetDetail(xml, position, "Name", value);
  EXPECT_EQ(value, "def");

  std::string longer = "<R><Name d:type=\"s\">a</Name></R>";
  position = 1;
  assets::PutDetail(longer, position, "Name", "a & longer value");
  EXPECT_EQ(longer, "<R><Name d:type=\"s\">a & longer value</Name></R>") << "inserted as given";
  // With a longer value the old place of the closing tag, 22, lies inside the inserted text, which
  // starts at 21.
  EXPECT_EQ(position, At("<R><Name d:type=\"s\">a</Name></R>", "</Name"));
}

TEST_F(AssetText, PutDetailReportsEveryFailureAndLeavesTheTextAsItWas) {
  struct Case {
    const char* what;
    std::string xml;
    int32_t start;
  } cases[] = {
      {"tag missing", "<R><Other>1</Other></R>", 1},
      {"start past the end", "<R><Name>1</Name></R>", 500},
      {"start below 1", "<R><Name>1</Name></R>", 0},
      {"no closing tag", "<R><Name>1</R>", 1},
      {"no end of the opening tag", "<R><Name", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Script script;
    // One box is expected for each case. GetDetail differs: it stays silent when the tag is
    // missing or the start is past the end, and reports an unfinished opening tag twice.
    script.Answer(ui::vbOK, "PutDetail");
    std::string xml = c.xml;
    int32_t position = c.start;
    assets::PutDetail(xml, position, "Name", "new");
    EXPECT_EQ(xml, c.xml);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(std::filesystem::exists(folders_.ProgramNative() / "Errors.txt"));
}

TEST_F(AssetText, GetDetailShowsTheBusyPointerOnlyWhileItSearches) {
  std::vector<bool> seen;
  assets::SetPointerHook([&](bool busy) { seen.push_back(busy); });
  int32_t position = 1;
  std::string value;
  assets::GetDetail("<Name>x</Name>", position, "Name", value);
  // The assignment yields position itself, so it is set back to 1 and still passed by reference. A
  // tag that is not found must release the pointer as well.
  assets::GetDetail("<Name>x</Name>", position = 1, "Missing", value);
  // The hook refers to the local vector, so it has to be removed before the test ends.
  assets::SetPointerHook(nullptr);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AssetText, RandomIdsHaveNineDigitsAndDifferWhenDrawnTogether) {
  std::set<std::string> ids;
  for (int i = 0; i < 2000; ++i) {
    std::string id;
    assets::RandomID(id);
    ASSERT_EQ(id.size(), 9u) << id;
    ASSERT_NE(id[0], '0') << id;
    ASSERT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    ids.insert(id);
  }
  // Among nine-digit numbers 2000 fair draws hardly ever repeat, and the limit still allows nine
  // repeats, so chance will not fail the test.
  EXPECT_GT(ids.size(), 1990u) << "identifiers drawn in the same clock tick must differ";
}

TEST_F(AssetText, CountUpLevelsCountsLeadingBackslashSteps) {
  struct Case {
    std::string path;
    int16_t expected;
  } cases[] = {
      {"..\\Textures\\a.ace", 1},
      {"..\\..\\Textures\\a.ace", 2},
      {"..\\..\\..\\..\\..\\a.ace", 5},
      {"..\\..\\..\\..\\..\\..\\..\\a.ace", 5},
      {"../../Textures/a.ace", 7},  // forward slashes: unchanged
      {"Textures\\a.ace", 7},
      {"", 7},
  };
  for (const Case& c : cases) {
    // No case expects 7 from counting, so a 7 afterwards means the variable was not touched. Paths
    // without a leading "..\" leave it so, and callers need a starting value; longer runs of steps
    // stop at 5.
    int16_t levels = 7;
    assets::CountUpLevels(c.path, levels);
    EXPECT_EQ(levels, c.expected) << c.path;
  }
}

TEST_F(AssetText, VBDeleteFolderRemovesTheWholeTreeWithoutAsking) {
  const auto root = folders_.Root() / "gone";
  TempFolders::WriteFile(root / "a" / "b.txt", "b");
  TempFolders::WriteFile(root / "c.txt", "c");
  // The read-only file shows that such a file does not hold up the removal of the tree.
  std::filesystem::permissions(root / "c.txt", std::filesystem::perms::owner_read);
  ui::Script script;  // nothing may be asked
  assets::VBDeleteFolder(folders_.Internal("gone"));
  EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
