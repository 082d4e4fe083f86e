// The route window's text helpers: case-sensitive readers and writers of simulator XML
// text, the neighbour filter and the folder delete.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "routetools/RouteText.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;
using namespace routetext;

namespace {

// Exercises the string functions that read and write element values in simulator XML. GetDetail,
// PutDetail and their variants share one convention: the caller passes a 1-based position, the
// search starts there, and the position is moved to the match or set to 0 when nothing is found,
// so one variable can carry a walk through the text. They differ in whether they store their own
// name in the global CurrentProcedureName, which the error messages print. The last two tests
// cover thinning a list and removing a folder.
const std::string kReference =
    "<Blueprint><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID>"
    "<iBlueprintLibrary-cBlueprintSetID><Provider d:type=\"cDeltaString\">Kuju</Provider>"
    "<Product d:type=\"cDeltaString\">RailSimulator</Product></iBlueprintLibrary-cBlueprintSetID>"
    "</BlueprintSetID><BlueprintID d:type=\"cDeltaString\">Scenery\\House&amp;01.xml</BlueprintID>"
    "</iBlueprintLibrary-cAbsoluteBlueprintID>";

// CurrentProcedureName is global, so resetting on both sides keeps a name stored by one test out
// of the next.
class RouteText : public ::testing::Test {
 protected:
  void SetUp() override { ResetSharedState(); }
  void TearDown() override { ResetSharedState(); }
  TempFolders folders_;
};

TEST_F(RouteText, GetDetailCases) {
  struct Case {
    const char* what;
    std::string text;
    int32_t from;
    const char* tag;
    const char* value;    // expected value
    int32_t position;     // expected position; -1: the "<" of the closing tag found
  } cases[] = {
      {"path without the attribute", kReference, 1, "BlueprintID", "Scenery\\House&amp;01.xml", -1},
      {"no such element", kReference, 1, "Weather", "", 0},
      {"position past the end", kReference, static_cast<int32_t>(kReference.size()) + 5, "Provider", "", 0},
      {"letter case counts", kReference, 1, "provider", "", 0},
      {"prefix finds a longer name first", "<NameX>first</NameX><Name>second</Name>", 1, "Name", "first", -1},
      {"empty element", "<A><Key d:type=\"cDeltaString\"></Key></A>", 1, "Key", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentProcedureName = "Caller";
    int32_t position = c.from;
    // A failed search blanks this old value, and an empty element gives "" as well, so only the
    // position tells them apart: 0 against the place of the closing tag.
    std::string value = "old";
    GetDetail(c.text, position, c.tag, value);
    EXPECT_EQ(value, c.value);
    // Finds the opening tag, then its ">", then the closing tag after that; the + 1 turns the
    // 0-based index into a 1-based position. In "<NameX>first</NameX>" the closing tag is at index
    // 12, so 13 is expected.
    const int32_t expected = c.position == -1
                                 ? static_cast<int32_t>(c.text.find(std::string("</") + c.tag, c.text.find(">", c.text.find(std::string("<") + c.tag))) + 1)
                                 : c.position;
    EXPECT_EQ(position, expected);
    EXPECT_EQ(CurrentProcedureName, "Caller");  // it stores no name of its own
  }
}

// The position is left on the "<" of the closing tag, which a search for "<e" does not match, so
// the next call moves on to the next element. Here it goes 5, 13, 21 and then 0, which ends the
// loop.
TEST_F(RouteText, GetDetailWalksEveryElementOfOneName) {
  const std::string text = "<e>1</e><e>2</e><e>3</e>";
  std::vector<std::string> values;
  int32_t position = 1;
  for (;;) {
    std::string value;
    GetDetail(text, position, "e", value);
    if (position == 0) break;
    values.push_back(value);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(RouteText, GetDetailWithoutClosingTagReportsAndKeepsBoth) {
  CurrentProcedureName = "Command1_Click";
  ui::Script script;
  // GetDetail stores no name of its own, so the message carries the caller's.
  script.Answer(ui::vbOK, "Procedure: Command1_Click");
  int32_t position = 1;
  std::string value = "kept";
  GetDetail("<Name>open", position, "Name", value);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(script.Shown().size(), 1u);
  EXPECT_TRUE(fs::exists(folders_.ProgramNative() / "Errors.txt"));
}

TEST_F(RouteText, GetDetail2ReadsByTypeValue) {
  const std::string text = "<a d:type=\"sFloat32\">1.5</e><b d:type=\"cDeltaString\">x</e>";
  int32_t position = 1;
  std::string value = "kept";
  // "cDelta" is only the start of the type value, and it still matches cDeltaString; the sFloat32
  // element before it is passed over.
  GetDetail2(text, position, "cDelta", value);
  EXPECT_EQ(value, "x");
  EXPECT_EQ(position, static_cast<int32_t>(text.rfind("</e") + 1));
  // Nothing found sets the position to 0 but keeps the value, where GetDetail would blank it.
  GetDetail2(text, position, "sUInt", value);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(value, "x");
  EXPECT_EQ(CurrentProcedureName, "GetDetail2");
}

TEST_F(RouteText, GetProviderTakesTheReferenceBeforeThePosition) {
  const std::string second = "<Provider>Other</Provider><Product>Pack</Product>";
  const std::string text = kReference + "<Gap/>" + second;
  // This falls inside "<Gap/>", so the search has to run backwards to find Kuju; a forward one
  // would give Other. The position itself stays unchanged.
  int32_t position = static_cast<int32_t>(kReference.size() + 3);  // between the two
  std::string provider, product;
  GetProvider(position, provider, product, text);
  EXPECT_EQ(provider, "Kuju");
  EXPECT_EQ(product, "RailSimulator");
  EXPECT_EQ(position, static_cast<int32_t>(kReference.size() + 3));
  position = static_cast<int32_t>(text.size());
  GetProvider(position, provider, product, text);
  EXPECT_EQ(provider, "Other");
  EXPECT_EQ(product, "Pack");
}

TEST_F(RouteText, GetProviderWithoutProviderReportsEachStep) {
  ui::Script script;
  // A single call is expected to use all six answers: it carries on after a failed step and
  // reports again, leaving both outputs as they were.
  for (int i = 0; i < 6; ++i) script.Answer(ui::vbOK, "Procedure: GetProvider");
  int32_t position = 5;
  std::string provider = "p", product = "q";
  GetProvider(position, provider, product, "<Name>no reference</Name>");
  EXPECT_EQ(provider, "p");
  EXPECT_EQ(product, "q");
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(RouteText, PutDetailReplacesAndStaysOnTheOpeningTag) {
  std::string text = "<R><Name d:type=\"cDeltaString\">one</Name><Name>two</Name></R>";
  int32_t position = 1;
  PutDetail(text, position, "Name", "");
  EXPECT_EQ(text, "<R><Name d:type=\"cDeltaString\"></Name><Name>two</Name></R>");
  EXPECT_EQ(text[static_cast<size_t>(position) - 1], '>');
  // The quote is at index 29 and the ">" at 30, which is position 31. Staying there, behind the
  // first "<Name", lets the next call reach the second element.
  EXPECT_EQ(position, static_cast<int32_t>(text.find("\">") + 2));
  PutDetail(text, position, "Name", " 2 ");
  EXPECT_EQ(text, "<R><Name d:type=\"cDeltaString\"></Name><Name> 2 </Name></R>");
  EXPECT_EQ(CurrentProcedureName, "PutDetail");

  double place = 1;
  std::string other = "<A><B>old</B></A>";
  PutDetail3(other, place, "B", "newer");
  EXPECT_EQ(other, "<A><B>newer</B></A>");
  // "</B" was at index 9 before the longer value went in, hence 10; in the new text that place
  // lies inside "newer".
  EXPECT_EQ(place, 10.0);  // the old index of "</B"
}

TEST_F(RouteText, PutDetailOfAMissingTagReportsAndKeepsTheText) {
  ui::Script script;
  script.Answer(ui::vbOK, "Procedure: PutDetail");
  std::string text = "<A><B>old</B></A>";
  int32_t position = 1;
  PutDetail(text, position, "C", "x");
  EXPECT_EQ(text, "<A><B>old</B></A>");
  EXPECT_EQ(position, 0);
  // The same for the position kept as a number with a fraction.
  script.Answer(ui::vbOK, "Procedure: PutDetail");
  double place = 4;
  PutDetail3(text, place, "C", "x");
  EXPECT_EQ(text, "<A><B>old</B></A>");
  EXPECT_EQ(place, 0.0);
  EXPECT_EQ(script.Remaining(), 0u);
}

// An entry is dropped when it equals the one before it or is empty, but the first entry stays even
// if empty. Repeats that are not neighbours stay too, so a list has to be sorted to become free of
// duplicates.
TEST_F(RouteText, RemD2Cases) {
  struct Case {
    std::vector<std::string> source, expected;
  } cases[] = {
      {{"b", "b", "", "a", "a"}, {"b", "a"}},
      {{"a", "b", "a"}, {"a", "b", "a"}},
      {{"only"}, {"only"}},
      {{"", "a"}, {"", "a"}},
      {{"A", "a"}, {"A", "a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> target{"stale"};
    RemD2(c.source, target);
    EXPECT_EQ(target, c.expected);
  }
}

TEST_F(RouteText, VBDeleteFolderRemovesEverything) {
  const fs::path folder = folders_.SimulatorNative() / "Scenarios" / "gone";
  TempFolders::WriteFile(folder / "sub" / "file.txt", "x");
  // A read-only file must not stop the delete.
  fs::permissions(folder / "sub" / "file.txt", fs::perms::owner_read);
  VBDeleteFolder(paths::ToInternal(folder));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(folders_.SimulatorNative() / "Scenarios"));
  EXPECT_EQ(CurrentProcedureName, "VBDeleteFolder");
}

}  // namespace
