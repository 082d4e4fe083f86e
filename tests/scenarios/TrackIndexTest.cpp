/*
 * Builds, reads and caches a track index, a text in which each line holds a ribbon's marker names,
 * a comma and the ribbon id. The first two tests work on strings alone: one turns network XML into
 * lines, the other reads lines back and looks names up by id. The fixture tests then prepare an
 * index file for a route inside a temporary program folder, with ui::Script holding the expected
 * questions and their answers. Index files decide the flow there: once one exists for a name, it
 * is used as it stands.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/BusyScope.h"
#include "scenarios/ScenarioDetailsDemo.h"
#include "scenarios/TrackIndex.h"
#include "shell/EditorFixture.h"

namespace fs = std::filesystem;

namespace {

using demo::DemoRibbon;
using demo::DemoTrackProperty;

// The two helpers differ only in the element name. The table writes out by hand the properties
// that need an empty name, another letter case or another kind.
DemoTrackProperty Marker(const std::string& name) { return {"Network-cTrackMarkerProperty", name, true}; }
DemoTrackProperty Portal(const std::string& name) { return {"Network-cPortalProperty", name, true}; }

TEST(TrackIndexBuild, OneLinePerRibbonWithNamedMarkers) {
  const struct {
    const char* what;
    std::vector<DemoRibbon> ribbons;
    std::string lines;
  } cases[] = {
      {"a marker and a portal, in document order", {{"r-1", {Marker("A"), Portal("B")}}}, "A - B,r-1\r\n"},
      {"a nameless marker adds nothing", {{"r-2", {{"Network-cTrackMarkerProperty", "", false}}}}, ""},
      {"a nameless marker beside a named one", {{"r-3", {{"Network-cTrackMarkerProperty", "", false}, Marker("C")}}},
       "C,r-3\r\n"},
      {"element names in any letter case",
       {{"r-4", {{"network-ctrackmarkerproperty", "Low", true}, {"NETWORK-CPORTALPROPERTY", "Up", true}}}},
       "Low - Up,r-4\r\n"},
      {"other properties add nothing", {{"r-5", {{"Network-cSpeedLimitProperty", "Speed", true}}}}, ""},
      {"ribbons without markers have no line, the others keep their order",
       {{"r-6", {}}, {"r-7", {Marker("Seven")}}, {"r-8", {Marker("Eight, west")}}},
       "Seven,r-7\r\nEight, west,r-8\r\n"},
      {"names are decoded", {{"r-9", {Marker("Dock & Quay")}}}, "Dock & Quay,r-9\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(trackindex::BuildTrackIndex(demo::TrackNetworkXml(c.ribbons)), c.lines) << c.what;
  // Empty and malformed input both give an empty text, so the result alone does not tell a bad
  // network from one without named markers.
  EXPECT_EQ(trackindex::BuildTrackIndex(""), "");
  EXPECT_EQ(trackindex::BuildTrackIndex("<not xml"), "");
}

TEST(TrackIndexRead, KeysOnTheTextAfterTheLastCommaWhateverItsCase) {
  std::string text = "A - B,abc-1\r\nEight, west , ABC-2 \r\n  Spaced  ,  abc-3\r\nno comma here\r\nFirst,dup\r\n"
                     "Second,DUP\r\n,empty-names\r\nno id,\r\n";
  // These lines take the text past 2,000 entries, and the lookup of id2499 below proves that the
  // last of them is still reached.
  for (int i = 0; i < 2500; ++i) text += "M" + std::to_string(i) + ",id" + std::to_string(i) + "\r\n";
  text += "Last line,no-break";
  const trackindex::TrackIndex index = trackindex::TrackIndex::Read(text);
  const struct {
    const char* id;
    const char* names;
  } cases[] = {{"ABC-1", "A - B"}, {"abc-2", "Eight, west"}, {"Abc-3", "Spaced"}, {"dup", "First"},
               {"empty-names", ""},  {"id2499", "M2499"},     {"no-break", "Last line"}, {"missing", ""},
               {"no comma here", ""}};
  // Lookup gives an empty string both for an unknown id and for a known one with empty names, so
  // callers cannot tell the two apart.
  for (const auto& c : cases) EXPECT_EQ(index.Lookup(c.id), c.names) << c.id;
  // The six are abc-1, ABC-2, abc-3, dup, empty-names and no-break. The second DUP, the line
  // without a comma and the line with an empty id add nothing.
  EXPECT_EQ(index.Count(), 2500u + 6u) << "every line is kept, past 2,000";
  EXPECT_EQ(trackindex::TrackIndex::Read("").Lookup("x"), "");
}

class TrackIndexFile : public EditorTest {
 protected:
  // ribbon-2 has no marker, so the index file must come out with the single line of ribbon-1.
  void SetUp() override {
    StandardProgram();
    MakeBinary(Route() / "Networks/Tracks.bin",
               demo::TrackNetworkXml({{"ribbon-1", {Marker("North Box"), Portal("Tunnel")}}, {"ribbon-2", {}}}));
  }
  fs::path Route() const { return Sim() / "Content/Routes/r1"; }
  fs::path Index(const std::string& name) const { return Program() / "Index" / (name + ".txt"); }
  trackindex::Prepared Prepare(const std::string& name, const fs::path& route) {
    ui::BusyScope busy;
    return trackindex::PrepareTrackIndex(busy, name, Internal(route));
  }
  static constexpr const char* kQuestion = "About to index this route's tracks.bin file.\r\nThis may take some time.";
};

TEST_F(TrackIndexFile, IsBuiltOnceAfterTheQuestionAndCancelWritesNothing) {
  {
    ui::Script script;
    // The colon and the slash of the name each become a hyphen in the file name; a slash kept as
    // it is would point into a subfolder.
    script.Answer(ui::vbCancel, kQuestion);
    EXPECT_EQ(Prepare("West: Main/Line", Route()), trackindex::Prepared::Cancelled);
  }
  // Cancelling still leaves the Index folder behind, so only the file itself shows whether an
  // index was built.
  EXPECT_TRUE(fs::is_directory(Program() / "Index"));
  EXPECT_FALSE(fs::exists(Index("West- Main-Line")));
  {
    ui::Script script;
    script.Answer(ui::vbOK, kQuestion);
    EXPECT_EQ(Prepare("West: Main/Line", Route()), trackindex::Prepared::Ready);
  }
  EXPECT_EQ(TempFolders::ReadFile(Index("West- Main-Line")), "North Box - Tunnel,ribbon-1\r\n")
      << "named safely inside Index";
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / trackindex::kWorkFolder / "Tracks.xml"));
  EXPECT_EQ(trackindex::IndexFile("West: Main/Line"), Internal(Index("West- Main-Line")));
  // A second scenario of the route: no question, no new build.
  TempFolders::WriteFile(Index("West- Main-Line"), "Kept,ribbon-1\r\n");
  {
    ui::Script script;  // nothing is asked
    EXPECT_EQ(Prepare("West: Main/Line", Route()), trackindex::Prepared::Ready);
  }
  // A rebuild would have put "North Box - Tunnel,ribbon-1" back in place of the text written by
  // hand.
  EXPECT_EQ(TempFolders::ReadFile(Index("West- Main-Line")), "Kept,ribbon-1\r\n");
}

TEST_F(TrackIndexFile, AFailedConversionWritesNoIndexAndAsksAgain) {
  // A route whose network is missing, after another route's network was converted:
  // the working file left behind is not taken for this route's.
  {
    ui::Script script;
    script.Answer(ui::vbOK, kQuestion);
    ASSERT_EQ(Prepare("First", Route()), trackindex::Prepared::Ready);
  }
  const fs::path other = Sim() / "Content/Routes/r2";
  fs::create_directories(other);
  // The second round proves that a failed attempt leaves nothing behind that would suppress the
  // question next time.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ui::Script script;
    // The answers are in the order of the dialogs: first the question, then a message naming the
    // network file of this route.
    script.Answer(ui::vbOK, kQuestion)
        .Answer(ui::vbOK, paths::DisplayText(Internal(other / "Networks/Tracks.bin")));
    EXPECT_EQ(Prepare("Second", other), trackindex::Prepared::NotBuilt);
    EXPECT_FALSE(fs::exists(Index("Second")));
  }
  // A network that converts but has no named marker gives an empty index, kept.
  MakeBinary(other / "Networks/Tracks.bin", demo::TrackNetworkXml({{"ribbon-9", {}}}));
  {
    ui::Script script;
    script.Answer(ui::vbOK, kQuestion);
    EXPECT_EQ(Prepare("Second", other), trackindex::Prepared::Ready);
  }
  ASSERT_TRUE(fs::exists(Index("Second")));
  // A file of zero bytes still counts as built, whereas the failed attempts above left no file at
  // all.
  EXPECT_EQ(fs::file_size(Index("Second")), 0u);
}

}  // namespace
