// The route window's commands on a route's own files: raising or lowering its track, its
// speed limits, the check of scenario properties, the route template's browse filtering,
// the terrain texture clearer and the description page.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "foundation/Converter.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmMix.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/WhenOpen.h"
#include "routetools/frmBrowse.h"
#include "routetools/frmDesc.h"
#include "support/ReadOnlyFolder.h"

namespace fs = std::filesystem;

namespace {

// Opens the cRecordSet element and leaves it open, so whatever text is put after it must end with
// "</cRecordSet>". It declares the d: prefix that the attributes in the track and terrain texts
// use. As a plain char pointer it has to be wrapped in std::string before another literal can be
// joined to it with +.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
    "d:version=\"1.0\">\r\n";

// A float element as the converter writes it, with the double's bytes in d:alt_encoding.
std::string FloatLine(const std::string& name, const std::string& text, const std::string& alt) {
  // Nothing is worked out here: the caller passes the number twice, as readable text and as the
  // hex of its eight bytes, and the two have to agree. A test that changes one must change the
  // other.
  return "<" + name + " d:type=\"sFloat32\" d:alt_encoding=\"" + alt + "\" d:precision=\"string\">" + text + "</" +
         name + ">\r\n";
}

// Track heights 1.5 and 10, a track-side object at 0.25 and three speed limits of 60.
std::string TracksXml() {
  // The elements opened here are closed in reverse order by the last line of the function, so
  // anything added between must close itself.
  std::string x = std::string(kHead) + "<Record>\r\n<Network-cTrackNetwork d:id=\"11\">\r\n<Ribbon>\r\n";
  // The hex is the double with its lowest byte first. 1.5 is 3FF8000000000000 as a number, so it
  // is written 000000000000F83F; 10 is 4024000000000000, written 0000000000002440.
  const std::pair<const char*, const char*> heights[] = {{"1.5", "000000000000F83F"}, {"10", "0000000000002440"}};
  // The heights get the ids 20 and 21, which keeps them apart from the network's 11 and the
  // object's 30.
  int id = 20;
  for (const auto& [text, alt] : heights) {
    x += "<Network-iRibbon-cHeight d:id=\"" + std::to_string(id++) + "\">\r\n";
    // The zero _position beside each height is there to be left alone:
    // RaiseChangesTrackAndAskedObjectsWithABackupChain looks for it unchanged after the heights
    // have moved.
    x += FloatLine("_position", "0", "0000000000000000") + FloatLine("_height", text, alt);
    x += "</Network-iRibbon-cHeight>\r\n";
  }
  // This element is "Height" where the track uses "_height". The raise command asks for a separate
  // amount for each, and the differing names and values let a test tell which of the two was
  // changed.
  x += "<Network-cTrackSideObject d:id=\"30\">\r\n" + FloatLine("Height", "0.25", "000000000000D03F") +
       "</Network-cTrackSideObject>\r\n";
  // Primary and Secondary both start at 60, so after a change the test can count three of each new
  // value and look for any ">60<" left over.
  for (int i = 0; i < 3; ++i)
    x += "<Network-iTrackNetworkSpeedLimit>\r\n<Primary d:type=\"sInt32\">60</Primary>\r\n"
         "<Secondary d:type=\"sInt32\">60</Secondary>\r\n</Network-iTrackNetworkSpeedLimit>\r\n";
  return x + "</Ribbon>\r\n</Network-cTrackNetwork>\r\n</Record>\r\n</cRecordSet>\r\n";
}

// A route template blueprint's XML; `inside` follows "<cRouteBlueprint>".
std::string TemplateXml(const std::string& inside) {
  // `inside` lands directly after the opening blueprint tag and before the Name element. The tests
  // use "Demo template" as the marker that must still follow an inserted section.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
         "d:version=\"1.0\">\r\n<Blueprint>\r\n<cRouteBlueprint>\r\n" +
         inside + "<Name d:type=\"cDeltaString\">Demo template</Name>\r\n</cRouteBlueprint>\r\n</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

std::string Filtering(const std::string& value) {
  // The image element stands after BrowseFiltering, not inside it. "Flag" and "old" are marker
  // texts: if either is still there after an edit, that part of the old section was not replaced.
  return "<BrowseFiltering>\r\n<Flag d:type=\"cDeltaString\">" + value +
         "</Flag>\r\n</BrowseFiltering>\r\n<BrowseImageTextureID>\r\n<Image d:type=\"cDeltaString\">old</Image>\r\n"
         "</BrowseImageTextureID>\r\n";
}

// Base for tests that run a window command on real binary files. A test writes XML, has the
// converter turn it into the binary, runs the command with its prompts answered by a script, then
// turns the binary back into XML and searches it. Exact bytes read beforehand serve to prove that
// a file was left alone or that a backup is a true copy.
class RouteTrackTest : public RouteWindowTest {
 protected:
  RouteTrackTest() {
    // The base class constructor has already run, so the temporary folders exist by now. Program()
    // makes the Templates folder as a side effect, which the copies below rely on because
    // copy_file does not create folders.
    LoadTestLanguage({{559, "Select a scenario first"}});
    // The templates beside the program, as the program ships them.
    for (const char* name : {"BrowseFilter.txt", "Description.txt", "BlankTerrain.txt"})
      fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / name, Program() / "Templates" / name,
                    fs::copy_options::overwrite_existing);
  }
  fs::path Program() const {
    // Making the folders on each call is harmless when they exist, and lets any test write or
    // remove a template without preparing the folder first.
    fs::create_directories(folders_.ProgramNative() / "Templates");
    return folders_.ProgramNative();
  }
  // The path is first made relative to the temporary root, so `native` has to lie under that root.
  std::string Internal(const fs::path& native) const {
    return folders_.Internal(fs::relative(native, folders_.Root()));
  }
  // Writes the XML as the binary file at `native` through the converter.
  void WriteBinary(const fs::path& native, const std::string& xml) {
    // One work file under the root serves every call, so its content is only meaningful until the
    // next call.
    const fs::path source = folders_.Root() / "source.xml";
    TempFolders::WriteFile(source, xml);
    // Makes folders such as Networks or MixMap, so callers can name a file in a folder that does
    // not exist yet.
    fs::create_directories(native.parent_path());
    // ASSERT leaves only this function when it fails. The calling test is marked as failed but
    // carries on with its next line.
    ASSERT_TRUE(converter::ToBin(Internal(source), Internal(native)));
  }
  // The binary file at `native` read back as XML.
  std::string ReadBack(const fs::path& native) {
    const fs::path out = folders_.Root() / "readback.xml";
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(converter::ToXml(Internal(native), Internal(out)));
    return TempFolders::ReadFile(out);
  }
  fs::path Tracks(char route) const { return Routes() / Folder(route) / "Networks" / "Tracks.bin"; }

  // One route "Line" with its track file, opened and selected.
  frmDelRoute* OpenWithTrack() {
    // The route and its track are on disk before the window opens. It is the single route, so row
    // 0 is certain to be it.
    WriteNamedRoute(Folder('a'), {{"English", "Line"}});
    WriteBinary(Tracks('a'), TracksXml());
    frmDelRoute* w = Open();
    Click(w, 0);
    return w;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search moves on by one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa". The element texts counted in these tests cannot overlap themselves.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// ---- raise or lower track ------------------------------------------------------------------

TEST_F(RouteTrackTest, RaiseChangesTrackAndAskedObjectsWithABackupChain) {
  // Runs the command twice on the same file: first the track alone, then the trackside objects
  // alone. That shows each amount reaches its own elements and that the second run does not
  // overwrite the first run's backup.
  frmDelRoute* w = OpenWithTrack();
  const std::string original = TempFolders::ReadFile(Tracks('a'));
  {
    ui::Script script;
    // The prompts are answered in the order the command shows them: the confirmation, the track
    // amount, then whether objects are to move too. No to the last one means no second amount is
    // asked for.
    script.Answer(ui::vbOK, "raise or lower ALL the track").Input("-0.2", "Enter amount to raise or lower track");
    script.Answer(ui::vbNo, "Switch Stands?");
    w->Logic().Command7_Click();
    // ASSERT, because the lines below index the first three prompts and would read past the end if
    // fewer were shown.
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[0].style, ui::vbOKCancel + ui::vbInformation);
    EXPECT_EQ(script.Shown()[1].title, "Track adjustment");
    EXPECT_EQ(script.Shown()[2].style, ui::vbYesNo + ui::vbQuestion);
  }
  std::string xml = ReadBack(Tracks('a'));
  // The stored values changed, not only their text: the file was read back.
  EXPECT_NE(xml.find(">1.3</_height>"), std::string::npos) << xml;
  // The amount is added to each height: 1.5 - 0.2 gives 1.3 and 10 - 0.2 gives 9.8. The object
  // stays at 0.25 because the question about objects was answered No.
  EXPECT_NE(xml.find(">9.8</_height>"), std::string::npos);
  EXPECT_NE(xml.find(">0.25</Height>"), std::string::npos);
  EXPECT_NE(xml.find(">0</_position>"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(fs::path(Tracks('a').string() + ".bak")), original);
  EXPECT_EQ(w->Controls().el->Caption(), "100 %");
  EXPECT_TRUE(w->Controls().el->isVisible());

  {
    ui::Script script;
    // A track amount of 0 together with Yes moves just the objects: 0.25 + 0.1 gives 0.35 while
    // the heights keep the 1.3 and 9.8 of the first run. The second amount is the fourth prompt,
    // hence index 3 below.
    script.Answer(ui::vbOK).Input("0").Answer(ui::vbYes).Input("0.1", "trackside objects");
    w->Logic().Command7_Click();
    EXPECT_EQ(script.Shown()[3].title, "Trackside object adjustment");
  }
  xml = ReadBack(Tracks('a'));
  EXPECT_NE(xml.find(">1.3</_height>"), std::string::npos);
  EXPECT_NE(xml.find(">0.35</Height>"), std::string::npos);
  // The name ending in .bak was taken by the first run, so this run's copy goes to .bak1 and .bak
  // still holds the file from before both runs.
  EXPECT_TRUE(fs::exists(Tracks('a').string() + ".bak1"));
  EXPECT_EQ(TempFolders::ReadFile(fs::path(Tracks('a').string() + ".bak")), original);
  // The pointer must be back to the arrow once the command has ended, not left in a busy shape.
  EXPECT_EQ(w->Controls().window->cursor().shape(), Qt::ArrowCursor);
}

// Goes through the ways the command can end without a change, on one track file. After each group
// the bytes are compared with the original and no .bak may exist, which shows that the backup is
// not made before the input has been accepted.
TEST_F(RouteTrackTest, CancelEmptyAmountNoRouteOrBadFileLeaveTheTrackAlone) {
  frmDelRoute* w = OpenWithTrack();
  const std::string original = TempFolders::ReadFile(Tracks('a'));
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "raise or lower ALL");
    w->Logic().Command7_Click();
  }
  {
    ui::Script script;
    script.Answer(ui::vbOK).Input("");
    w->Logic().Command7_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(Tracks('a')), original);
  EXPECT_FALSE(fs::exists(Tracks('a').string() + ".bak"));

  // An amount that is no number is refused as it is typed, before the next question: a
  // decimal comma would read as its whole part ("1,5" as 1 metre).
  struct Typed {
    // One entry means the track amount is the bad one; two mean the first is good and the second
    // is the bad one.
    std::vector<std::string> answers;  // the track amount, then, when given, the objects'
    std::string told;
  };
  for (const Typed& t : std::vector<Typed>{
           {{"-0,2"}, "The box \"Track adjustment\" holds \"-0,2\", which is not a number."},
           {{"1,5"}, "The box \"Track adjustment\" holds \"1,5\", which is not a number."},
           {{"up"}, "The box \"Track adjustment\" holds \"up\", which is not a number."},
           {{"0.1", "0,1"}, "The box \"Trackside object adjustment\" holds \"0,1\", which is not a number."}}) {
    SCOPED_TRACE(t.told);
    ui::Script script;
    script.Answer(ui::vbOK).Input(t.answers[0]);
    // With a single answer the script holds no reply for the question about objects, so the
    // refusal has to come straight after the first amount. The check on Remaining() below shows
    // that every scripted reply was used.
    if (t.answers.size() > 1) script.Answer(ui::vbYes).Input(t.answers[1]);
    script.Answer(ui::vbOK, t.told + "\r\nTracks.bin was left as it was");
    w->Logic().Command7_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // Amounts that are 0 have nothing to change: said, and nothing written.
  {
    ui::Script script;
    // The amounts are compared as numbers and not as text: "0.0000" counts as nothing to do. Both
    // have to be 0 for this message; the run with "0" and "0.1" above did write the file.
    script.Answer(ui::vbOK).Input("0.0000").Answer(ui::vbYes).Input("0.0000").Answer(ui::vbOK, "nothing to raise or lower");
    w->Logic().Command7_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(TempFolders::ReadFile(Tracks('a')), original);
  EXPECT_FALSE(fs::exists(Tracks('a').string() + ".bak"));

  // A track file the converter cannot read: told, and nothing changes.
  TempFolders::WriteFile(Tracks('a'), "not a track file");
  {
    ui::Script script;
    // The amount and the question about objects come before the file is converted, so the user
    // answers three prompts and the failure is the fourth.
    script.Answer(ui::vbOK).Input("1").Answer(ui::vbNo).Answer(ui::vbOK, "could not be converted; it was left as it was.");
    w->Logic().Command7_Click();
    // The message names the file as this system writes it.
    ASSERT_EQ(script.Shown().size(), 4u);
    EXPECT_NE(script.Shown()[3].text.find(Tracks('a').string()), std::string::npos) << script.Shown()[3].text;
  }
  EXPECT_EQ(TempFolders::ReadFile(Tracks('a')), "not a track file");
  EXPECT_FALSE(fs::exists(Tracks('a').string() + ".bak"));

  // Without a selected route the command does nothing (no prompt at all).
  w->Controls().List1->clearSelection();
  // The script is given no replies and just records. Each of these commands has to return before
  // its first prompt, and the terrain command must not open its window either.
  ui::Script script;
  w->Logic().Command7_Click();
  w->Logic().Command20_Click();
  w->Logic().Command25_Click();
  w->Logic().mnuTex_Click();
  w->Logic().Command24_Click();
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_FALSE(ui::OpenWindow<frmMix>());
}

// With .bak to .bak50 beside Tracks.bin the user is asked before it is replaced without a
// backup; No leaves it as it was and says so.
TEST_F(RouteTrackTest, RaiseAsksBeforeReplacingATrackFileThatHasNoFreeBackupName) {
  // The occupied names are .bak and .bak1 to .bak50, 51 in all. The command is run once with No
  // and once with Yes on the same file.
  frmDelRoute* w = OpenWithTrack();
  const std::string original = TempFolders::ReadFile(Tracks('a'));
  TempFolders::WriteFile(Tracks('a').string() + ".bak", "b");
  for (int n = 1; n <= 50; ++n) TempFolders::WriteFile(Tracks('a').string() + ".bak" + std::to_string(n), "b");
  {
    ui::Script script;
    script.Answer(ui::vbOK).Input("1").Answer(ui::vbNo, "Switch Stands?");
    // The two No replies belong to different questions: the first leaves the objects out, the
    // second refuses to go on without a backup. The closing message then has to repeat the reason,
    // which is checked below.
    script.Answer(ui::vbNo, "There is no free backup name").Answer(ui::vbOK, "could not be replaced; it was left as it was.");
    w->Logic().Command7_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_NE(script.Shown().back().text.find("no free backup name"), std::string::npos);
  }
  EXPECT_EQ(TempFolders::ReadFile(Tracks('a')), original);
  {
    ui::Script script;
    script.Answer(ui::vbOK).Input("1").Answer(ui::vbNo, "Switch Stands?").Answer(ui::vbYes, "There is no free backup name");
    w->Logic().Command7_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // 1.5 + 1 gives 2.5. Had the refused run changed the file after all, the height would now be
  // 3.5.
  EXPECT_NE(ReadBack(Tracks('a')).find(">2.5</_height>"), std::string::npos);
}

// ---- speed limits --------------------------------------------------------------------------------

TEST_F(RouteTrackTest, SpeedLimitGoesIntoEveryElement) {
  // The two refused inputs come first, so the original bytes are still in place when the accepted
  // one runs and its backup can be compared with them.
  frmDelRoute* w = OpenWithTrack();
  const std::string original = TempFolders::ReadFile(Tracks('a'));
  // Cancelled or not a number: nothing changes.
  {
    ui::Script script;
    script.Input("", "Enter Speed Limit");
    w->Logic().Command20_Click();
    // Just the input box itself was shown: cancelling gives no message, while text that is not a
    // number does.
    EXPECT_EQ(script.Shown().size(), 1u);
  }
  {
    ui::Script script;
    script.Input("fast").Answer(ui::vbOK, "\"fast\" is not a number");
    w->Logic().Command20_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(Tracks('a')), original);
  EXPECT_FALSE(fs::exists(Tracks('a').string() + ".bak"));

  // The command returns the path of the track file. It is kept outside the block so that it can be
  // checked after the script has ended.
  std::string tracksBinPath;
  {
    ui::Script script;
    script.Input("80").Answer(ui::vbOK, "Your Tracks.bin file has been altered as requested.");
    tracksBinPath = w->Logic().Command20_Click();
    EXPECT_EQ(script.Shown()[1].style, ui::vbInformation);
  }
  const std::string xml = ReadBack(Tracks('a'));
  // Three speed limit elements, each with a Primary and a Secondary, give three hits for either
  // name, and none of the old 60s may remain.
  EXPECT_EQ(Count(xml, "<Primary d:type=\"sInt32\">80</Primary>"), 3u);
  EXPECT_EQ(Count(xml, "<Secondary d:type=\"sInt32\">80</Secondary>"), 3u);
  EXPECT_EQ(Count(xml, ">60<"), 0u);
  EXPECT_NE(xml.find(">1.5</_height>"), std::string::npos);  // nothing else changed
  EXPECT_EQ(TempFolders::ReadFile(fs::path(Tracks('a').string() + ".bak")), original);
  // The returned path is in the program's own form, with backslashes and a lower-case "content",
  // unlike the native path that Routes() builds.
  EXPECT_EQ(tracksBinPath, folders_.Simulator() + "\\content\\Routes\\" + Folder('a') + "\\Networks\\Tracks.bin");
}

// ---- ScenarioProperties check ----------------------------------------------------------------

TEST_F(RouteTrackTest, PropertiesCheckOnGoodMalformedAndMissingFiles) {
  // Four scenarios, one for each outcome: s1 is good, s2 is malformed, s3 loses its file later and
  // s4 is not selected. s1 is built with the 900-character default description, which keeps it
  // clear of the size limit tested further down.
  WriteNamedRoute(Folder('a'), {{"English", "Line"}});
  WriteScenario(Folder('a'), "s1", PropertiesXml("cScenarioProperties", "d1", {{"English", "A good one"}}));
  std::string broken = ScenarioText("d2", "B broken", "eStandardScenarioClass");
  // Cutting the text from its closing root tag on leaves XML that is not well formed, though
  // everything before it is intact.
  broken.erase(broken.rfind("</cScenarioProperties>"));
  WriteScenario(Folder('a'), "s2", broken);
  WriteScenario(Folder('a'), "s3", ScenarioText("d3", "C gone", "eStandardScenarioClass"));
  WriteScenario(Folder('a'), "s4", ScenarioText("d4", "D unselected", "eStandardScenarioClass"));
  frmDelRoute* w = Open();
  Click(w, 0);
  FlexGrid* grid = w->Controls().List3;
  // The rows are addressed by number below, so the test stops here unless there is exactly one row
  // for each scenario.
  ASSERT_EQ(grid->Rows(), 4);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Select a scenario first");
    w->Logic().Command18_Click();
    EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  }
  // Removed after the window has listed the scenarios. Its row therefore exists and can be
  // selected although the file is gone.
  fs::remove(Routes() / Folder('a') / "Scenarios" / "s3" / "ScenarioProperties.xml");
  for (long row : {0, 1, 2}) grid->SetIsSelected(row, true);
  const std::string scenarios = folders_.Simulator() + "\\content\\Routes\\" + Folder('a') + "\\Scenarios\\";
  // The prompts follow the row order: s2, then s3, then the summary. The good s1 gets no message
  // of its own, and a missing file does not stop the rows after it or the summary.
  ui::Script script;
  // The message names the file as this system writes paths.
  script.Answer(ui::vbOK, "There is a format error in\r\n" + paths::DisplayText(scenarios + "s2\\ScenarioProperties.xml") +
                              "\r\nIt cannot be converted to the simulator's binary form.");
  script.Answer(ui::vbOK, paths::DisplayText(scenarios + "s3\\ScenarioProperties.xml") + "\r\nis missing.");
  script.Answer(ui::vbOK, "All selected ScenarioProperties.xml checked - at least one had a format error.");
  w->Logic().Command18_Click();
  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[1].style, ui::vbCritical);
  EXPECT_EQ(script.Shown()[2].style, ui::vbExclamation);
  // The check clears the selection of the rows it has handled, whether they were good, malformed
  // or missing.
  for (long row : {0, 1, 2}) EXPECT_FALSE(grid->IsSelected(row));
  EXPECT_FALSE(grid->IsSelected(3));
  // The stem ends with the dot, so the work files are made by adding an extension, as with the
  // ScenarioProperties.bin that the size test reads.
  EXPECT_EQ(w->Logic().State().WorkStem, folders_.Program() + "\\TempFiles\\Track\\ScenarioProperties.");
}

// The command judges a file by the size of the converter's output: 999 bytes is reported as a
// format error and 1000 passes. The test has to hit both sizes exactly, so it first measures the
// output and then pads the description.
TEST_F(RouteTrackTest, PropertiesCheckSizeThresholdIsAThousandBytes) {
  WriteNamedRoute(Folder('a'), {{"English", "Line"}});
  // The converter's output grows with the description: find its size for one length,
  // then write scenarios whose output is exactly 999 and 1000 bytes.
  const fs::path probe = folders_.Root() / "probe.xml";
  TempFolders::WriteFile(probe, PropertiesXml("cScenarioProperties", "d", {{"English", "S"}}, "", "x"));
  const fs::path out = folders_.Root() / "probe.bin";
  ASSERT_TRUE(converter::ToXml(Internal(probe), Internal(out)));
  // The probe's description is one character long, so taking 1 off its size gives the size with an
  // empty description. With a base of 700, for example, 299 characters would give 999 bytes and
  // 300 would give 1000.
  const long base = static_cast<long>(fs::file_size(out)) - 1;
  // Keeps the padding positive. With a base of 989 it would still be 10 characters; a base above
  // the target would turn into a huge length in the cast to size_t.
  ASSERT_LT(base, 990);
  for (long size : {999L, 1000L}) {
    SCOPED_TRACE(size);
    const std::string text =
        PropertiesXml("cScenarioProperties", "d", {{"English", "S"}}, "", std::string(static_cast<size_t>(size - base), 'x'));
    WriteScenario(Folder('a'), "s", text);
    frmDelRoute* w = Open();
    Click(w, 0);
    w->Controls().List3->SetIsSelected(0, true);
    ui::Script script;
    // The failing size gets a message for the file and then the summary, the passing size the
    // summary alone.
    if (size == 999) script.Answer(ui::vbOK, "There is a format error in");
    script.Answer(ui::vbOK, size == 999 ? "at least one had a format error" : "all formats OK.");
    w->Logic().Command18_Click();
    // Confirms that the command's own output had the intended size. Without this, a change in the
    // converter's layout could move both cases to the same side of the limit unnoticed.
    EXPECT_EQ(fs::file_size(folders_.ProgramNative() / "TempFiles" / "Track" / "ScenarioProperties.bin"),
              static_cast<uintmax_t>(size));
    // The scenario is rewritten under the same name for the next size, so each pass uses a fresh
    // window.
    CloseForGood(w);
  }
}

TEST_F(RouteTrackTest, PropertiesCheckLetsTheWindowPaintWhileALargeFileIsRead) {
  // A file of some megabytes: read and laid out again on a worker while the window's
  // events run; the check's outcome is the same.
  WriteNamedRoute(Folder('a'), {{"English", "Line"}});
  WriteScenario(Folder('a'), "s",
                PropertiesXml("cScenarioProperties", "d", {{"English", "S"}}, "", std::string(6'000'000, 'x')));
  frmDelRoute* w = Open();
  Click(w, 0);
  w->Controls().List3->SetIsSelected(0, true);
  bool ranWhileBusy = false;
  // A queued call waits until events are processed. Nothing in the test does that after this point
  // except the command itself, so the flag can only become true if the command lets events run
  // while its busy scope is active.
  QMetaObject::invokeMethod(w, [&] { ranWhileBusy = ui::BusyScope::Active(); }, Qt::QueuedConnection);
  ui::Script script;
  script.Answer(ui::vbOK, "All selected ScenarioProperties.xml checked - all formats OK.");
  w->Logic().Command18_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(ranWhileBusy);
  // The whole description must have come through: the output has to be larger than its 6,000,000
  // characters alone.
  EXPECT_GT(fs::file_size(folders_.ProgramNative() / "TempFiles" / "Track" / "ScenarioProperties.bin"), 6'000'000u);
}

// ---- route template check -----------------------------------------------------------------

class RouteTemplateTest : public RouteTrackTest {
 protected:
  // The path joins the provider, the product and the template id that OpenWithTemplate writes. The
  // id ends in .xml, while the file on disk is the .bin of the same name.
  fs::path Blueprint() const {
    return folders_.SimulatorNative() / "Assets" / "Kuju" / "RailSimulator" / "RouteTemplates" / "RouteTemplate.bin";
  }
  // A route "Line" whose properties name the template `id`, opened and selected.
  frmDelRoute* OpenWithTemplate(const std::string& id = "RouteTemplates\\RouteTemplate.xml") {
    // The outer BlueprintID is a container; the inner element of the same name holds the path. The
    // text is passed as `extra`, so it lands after the description in the route's properties.
    const std::string extra =
        "\t<InfrastructureModified d:type=\"bool\">0</InfrastructureModified>\r\n\t<BlueprintID>\r\n"
        "\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t<BlueprintSetID>\r\n"
        "\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
        "\t\t\t\t\t<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n"
        "\t\t\t\t\t<Product d:type=\"cDeltaString\">RailSimulator</Product>\r\n"
        "\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t</BlueprintSetID>\r\n"
        "\t\t\t<BlueprintID d:type=\"cDeltaString\">" + id + "</BlueprintID>\r\n"
        "\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t</BlueprintID>\r\n";
    WriteRoute(Folder('a'), PropertiesXml("cRouteProperties", "dev-a", {{"English", "Line"}}, extra));
    frmDelRoute* w = Open();
    Click(w, 0);
    return w;
  }
  // Answers the filter dialog when it shows: its defaults are checked, then `choose`
  // runs and OK (or Cancel) is pressed.
  static void AnswerBrowse(std::function<void(frmBrowse*)> choose, bool ok = true) {
    // Has to be called before the command that opens the dialog. The function returns before the
    // dialog shows, so `choose` and `ok` are captured by copy.
    WhenOpen<frmBrowse>([=](frmBrowse* d) {
      // The defaults are checked at each showing, also after an edit was saved. The dialog starts
      // from Europe and Modern each time and does not take over what the template already holds.
      EXPECT_TRUE(d->Option1[3]->isChecked());  // Europe
      EXPECT_TRUE(d->Option2[2]->isChecked());  // Modern
      for (QCheckBox* box : d->Check1) EXPECT_FALSE(box->isChecked());
      if (choose) choose(d);
      (ok ? d->OKButton : d->CancelButton)->click();
    });
  }
  std::string Backup(int n) const {
    // Number 0 is the plain .bak and n is .bak followed by n, the order in which the program takes
    // the names.
    return Blueprint().string() + ".bak" + (n == 0 ? "" : std::to_string(n));
  }
};

TEST_F(RouteTemplateTest, AddsTheSectionThenOffersToEditIt) {
  // Follows one template through its states: no section, section added, left alone after No,
  // Cancel and close, then edited again. The number of backups has to match the number of actual
  // writes.
  WriteBinary(Blueprint(), TemplateXml(""));
  const std::string original = TempFolders::ReadFile(Blueprint());
  frmDelRoute* w = OpenWithTemplate();
  {
    ui::Script script;
    script.Answer(ui::vbNo, "does not include a\r\nBrowseFiltering section");
    w->Logic().Command25_Click();
    EXPECT_EQ(script.Shown()[0].style, ui::vbYesNo + ui::vbExclamation);
  }
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), original);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Do you wish to add it?").Answer(ui::vbOK, "Your Route Template has been updated.");
    // Index 3 of the check boxes is Urban. Europe and Modern stay at their defaults.
    AnswerBrowse([](frmBrowse* d) { d->Check1[3]->setChecked(true); });
    w->Logic().Command25_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  std::string xml = ReadBack(Blueprint());
  EXPECT_NE(xml.find("<Europe d:type=\"cDeltaString\">eTrue</Europe>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Modern d:type=\"cDeltaString\">eTrue</Modern>"), std::string::npos);
  EXPECT_NE(xml.find("<Urban d:type=\"cDeltaString\">eTrue</Urban>"), std::string::npos);
  // Two defaults and Urban make 3 true flags, and the other 10 are written out as false, so the
  // section names all 13 whatever was chosen.
  EXPECT_EQ(Count(xml, "eTrue"), 3u);
  EXPECT_EQ(Count(xml, "eFalse"), 10u);
  EXPECT_LT(xml.find("<cRouteBlueprint>"), xml.find("<BrowseFiltering>"));
  EXPECT_LT(xml.find("</BrowseImageTextureID>"), xml.find("Demo template"));
  EXPECT_EQ(TempFolders::ReadFile(Backup(0)), original);

  // Again: the section holds "eTrue" now; No and Cancel change nothing.
  const std::string updated = TempFolders::ReadFile(Blueprint());
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Route Template appears to be OK, but you");
    w->Logic().Command25_Click();
    EXPECT_EQ(script.Shown()[0].style, ui::vbYesNo + ui::vbInformation);
    // The same script goes on for a second run of the command. No message that the template was
    // updated is expected, because Cancel ends the command without a write.
    script.Answer(ui::vbYes, "appears to be OK");
    AnswerBrowse(nullptr, false);
    w->Logic().Command25_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), updated) << "a Cancel writes nothing";
  // The frame's close box is Cancel too, even after an earlier OK left a block behind.
  {
    ui::Script script;
    script.Answer(ui::vbYes, "appears to be OK");
    WhenOpen<frmBrowse>([](frmBrowse* d) { d->close(); });
    w->Logic().Command25_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), updated);
  // Declining, Cancel and the close box must not use up a backup name either.
  EXPECT_FALSE(fs::exists(Backup(1)));
  // An edit replaces the section and makes the next backup.
  {
    ui::Script script;
    script.Answer(ui::vbYes, "appears to be OK").Answer(ui::vbOK, "has been updated");
    AnswerBrowse([](frmBrowse* d) {
      // Index 0 is Africa in the first group and Heritage in the second. Urban is not ticked again
      // and so is dropped, which leaves 2 true flags.
      d->Option1[0]->setChecked(true);
      d->Option2[0]->setChecked(true);
    });
    w->Logic().Command25_Click();
  }
  xml = ReadBack(Blueprint());
  EXPECT_EQ(Count(xml, "<BrowseFiltering>"), 1u);
  EXPECT_NE(xml.find("<Africa d:type=\"cDeltaString\">eTrue</Africa>"), std::string::npos);
  EXPECT_NE(xml.find("<Heritage d:type=\"cDeltaString\">eTrue</Heritage>"), std::string::npos);
  EXPECT_EQ(Count(xml, "eTrue"), 2u);
  EXPECT_EQ(TempFolders::ReadFile(Backup(0)), original);
  // The second backup holds the file as the first edit left it, while .bak still holds the
  // template from before any edit.
  EXPECT_EQ(TempFolders::ReadFile(Backup(1)), updated);
}

// A section without a single "eTrue" counts as empty and gets a question of its own. The replaced
// part has to reach to the end of the image element, since that element stands after the section:
// the old flag and the old image must both be gone, and the Name after them must stay.
TEST_F(RouteTemplateTest, EmptySectionIsReplacedThroughItsImageElement) {
  WriteBinary(Blueprint(), TemplateXml(Filtering("eFalse")));
  frmDelRoute* w = OpenWithTemplate();
  ui::Script script;
  script.Answer(ui::vbYes, "No location or filtering data is included.").Answer(ui::vbOK, "has been updated");
  AnswerBrowse(nullptr);
  w->Logic().Command25_Click();
  const std::string xml = ReadBack(Blueprint());
  EXPECT_EQ(xml.find("<Flag"), std::string::npos);
  EXPECT_EQ(xml.find(">old<"), std::string::npos);
  EXPECT_EQ(Count(xml, "<BrowseImageTextureID>"), 1u);
  EXPECT_EQ(Count(xml, "eTrue"), 2u);
  EXPECT_NE(xml.find("Demo template"), std::string::npos);
}

// Each case ends in one message, with no backup made and the filter dialog not opened.
TEST_F(RouteTemplateTest, TemplatesItCannotHandleAreLeftAlone) {
  // The three ".." steps of the second case climb from the product folder past the provider folder
  // and out of Assets. The last case has a template that converts well but lacks the tag after
  // which the section is inserted.
  struct Case {
    const char* what;
    std::string id;
    std::string xml;  // empty: no blueprint
    std::string expect;
  } cases[] = {
      {"missing", "RouteTemplates\\RouteTemplate.xml", "", "Could not be found."},
      {"outside Assets", "..\\..\\..\\RouteTemplate.xml", "", "names no Route Template in the Assets folder"},
      {"no id", "", "", "names no Route Template"},
      {"no blueprint tag",  "RouteTemplates\\RouteTemplate.xml",
       "<?xml version=\"1.0\"?>\r\n<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\">\r\n<Other>\r\n"
       "</Other>\r\n</cBlueprintLoader>\r\n",
       "holds no \"<cRouteBlueprint>\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the template of the previous case, so a case without XML really finds no file.
    fs::remove_all(folders_.SimulatorNative() / "Assets");
    if (!c.xml.empty()) WriteBinary(Blueprint(), c.xml);
    frmDelRoute* w = OpenWithTemplate(c.id);
    ui::Script script;
    // A template that can be read is first found to lack the section, so the offer to add it comes
    // before the missing tag is noticed. The other cases fail before that question.
    if (!c.xml.empty()) script.Answer(ui::vbYes, "Do you wish to add it?");
    script.Answer(ui::vbOK, c.expect);
    w->Logic().Command25_Click();
    EXPECT_FALSE(fs::exists(Backup(0)));
    CloseForGood(w);
  }
  EXPECT_FALSE(ui::OpenWindow<frmBrowse>());
}

// ---- terrain textures ----------------------------------------------------------------------------

TEST_F(RouteTrackTest, TerrainTexturesOpenTheClearerOnTheSelectedRoute) {
  // Two routes share one name, so the name cannot tell them apart. Just the second has terrain
  // files, and the folder handed over shows which route the command took.
  WriteNamedRoute(Folder('a'), {{"English", "Twin"}});
  WriteNamedRoute(Folder('b'), {{"English", "Twin"}});
  const fs::path mixMap = Routes() / Folder('b') / "MixMap";
  const std::string mixXml = std::string(kHead) +
                             "\t<Record>\r\n\t\t<cTerrainMixMap d:id=\"5\">\r\n\t\t\t<Name d:type=\"cDeltaString\">m</Name>\r\n"
                             "\t\t\t<MixData>\r\n\t\t\t\t<d:blob d:size=\"4\">0102FFFF</d:blob>\r\n\t\t\t\t</MixData>\r\n"
                             "\t\t\t</cTerrainMixMap>\r\n\t\t</Record>\r\n\t</cRecordSet>\r\n";
  WriteBinary(mixMap / "a.bin", mixXml);
  WriteBinary(mixMap / "b.bin", mixXml);
  // The list must leave this file out: the test expects a.bin and b.bin and nothing else.
  TempFolders::WriteFile(mixMap / ".hidden", "x");
  frmDelRoute* w = Open();
  Click(w, 1);
  {
    ui::Script script;
    script.Answer(ui::vbNo, "Do you really wish to remove terrain textures?");
    w->Logic().mnuTex_Click();
    EXPECT_EQ(script.Shown()[0].style, ui::vbYesNo + ui::vbExclamation);
  }
  EXPECT_FALSE(ui::OpenWindow<frmMix>());

  const std::string original = TempFolders::ReadFile(mixMap / "b.bin");
  std::vector<std::string> listed;
  // Filled inside the dialog's callback and checked after the command returns, by which time the
  // window is gone.
  std::string handed;
  ui::Script script;
  script.Answer(ui::vbYes).Answer(ui::vbOK, "All selected files have been modified.");
  WhenOpen<frmMix>([&](frmMix* m) {
    EXPECT_TRUE(m->isModal());
    handed = m->Handed().mixMapFolder;
    for (int i = 0; i < m->File1->count(); ++i) listed.push_back(m->File1->item(i)->text().toStdString());
    // Selects a.bin alone, so b.bin can show that files which are not selected keep their exact
    // bytes.
    m->File1->item(0)->setSelected(true);
    m->Command2->click();
    m->Command3->click();
  });
  // Runs the command through its menu action, where the refused run above called the handler
  // directly. This also covers the link between the two.
  w->Controls().mnuTex->trigger();
  // The row's own route, also when another route has the same name.
  EXPECT_EQ(handed, folders_.Simulator() + "\\content\\Routes\\" + Folder('b') + "\\MixMap");
  EXPECT_EQ(listed, (std::vector<std::string>{"a.bin", "b.bin"}));
  const std::string cleared = ReadBack(mixMap / "a.bin");
  EXPECT_EQ(cleared.find("0102FFFF"), std::string::npos);
  // The whole blob element is exchanged, its size included: 4 bytes of data become 64 bytes of
  // zeros. The Name beside it has to survive.
  EXPECT_NE(cleared.find("<d:blob d:size=\"64\">0000000000000000"), std::string::npos);
  EXPECT_NE(cleared.find("<Name d:type=\"cDeltaString\">m</Name>"), std::string::npos);
  EXPECT_TRUE(fs::exists(mixMap / "a.bin.bak"));
  EXPECT_EQ(TempFolders::ReadFile(mixMap / "b.bin"), original);  // not selected
}

TEST_F(RouteTrackTest, ClearerLeavesFilesItCannotBlankAsTheyWere) {
  // Two files that fail for different reasons: this one converts but has no blob, the other cannot
  // be converted at all.
  WriteBinary(Routes() / "mix" / "noblob.bin", std::string(kHead) + "<Record>\r\n</Record>\r\n</cRecordSet>\r\n");
  TempFolders::WriteFile(Routes() / "mix" / "junk.bin", "junk");
  frmMix* m = ui::LoadWindow<frmMix>(frmMix::Request{Internal(Routes() / "mix")});
  m->Command1_Click();
  EXPECT_EQ(m->File1->selectedItems().size(), 2);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "could not be modified and were left as they were:");
    m->Command2_Click();
    const std::string& message = script.Shown().at(0).text;
    // Each file is named with why.
    const size_t junk = message.find(paths::DisplayText(Internal(Routes() / "mix" / "junk.bin")));
    const size_t noblob = message.find(paths::DisplayText(Internal(Routes() / "mix" / "noblob.bin")));
    ASSERT_NE(junk, std::string::npos) << message;
    ASSERT_NE(noblob, std::string::npos) << message;
    EXPECT_NE(message.find("could not be converted to XML", junk), std::string::npos) << message;
    EXPECT_NE(message.find("holds no texture data", noblob), std::string::npos) << message;
  }
  EXPECT_EQ(TempFolders::ReadFile(Routes() / "mix" / "junk.bin"), "junk");
  // A file with nothing to blank must not leave a backup behind.
  EXPECT_FALSE(fs::exists(Routes() / "mix" / "noblob.bin.bak"));
  // Removed between two runs in the same window, so the command has to look at the template on
  // each run and not just when the window opens.
  fs::remove(Program() / "Templates" / "BlankTerrain.txt");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "BlankTerrain.txt\r\nis missing or empty");
    m->Command2_Click();
  }
  CloseForGood(m);
}

TEST_F(RouteTrackTest, ClearerKeepsABackupOfEachRunAndTellsOfAMissingFolder) {
  const std::string mixXml = std::string(kHead) +
                             "\t<Record>\r\n\t\t<cTerrainMixMap d:id=\"5\">\r\n\t\t\t<MixData>\r\n"
                             "\t\t\t\t<d:blob d:size=\"4\">0102FFFF</d:blob>\r\n\t\t\t\t</MixData>\r\n"
                             "\t\t\t</cTerrainMixMap>\r\n\t\t</Record>\r\n\t</cRecordSet>\r\n";
  const fs::path mix = Routes() / "mix";
  WriteBinary(mix / "a.bin", mixXml);
  WriteBinary(mix / "b.bin", mixXml);
  const std::string original = TempFolders::ReadFile(mix / "a.bin");
  for (int run = 0; run < 2; ++run) {
    // A new window for each run reads the folder again. The first run lists 2 files and the second
    // 4, as the two backups have joined them.
    frmMix* m = ui::LoadWindow<frmMix>(frmMix::Request{Internal(mix)});
    m->Command1_Click();  // Select All: the backups of the first run are processed too
    ui::Script script;
    script.Answer(ui::vbOK, "All selected files have been modified.");
    m->Command2_Click();
    CloseForGood(m);
  }
  // The second run's backup of a.bin is the blanked file of the first run; the first
  // run's backup was listed and processed like any file, so the original went on to its
  // own backup.
  EXPECT_EQ(ReadBack(mix / "a.bin.bak1").find("0102FFFF"), std::string::npos);
  EXPECT_EQ(ReadBack(mix / "a.bin").find("0102FFFF"), std::string::npos);
  EXPECT_EQ(ReadBack(mix / "a.bin.bak").find("0102FFFF"), std::string::npos);
  // Traced for a.bin: run 1 copies the original to .bak. Run 2 finds .bak taken and copies the
  // blanked a.bin to .bak1, then blanks .bak itself after copying it to .bak.bak, which is where
  // the original bytes end up.
  EXPECT_EQ(TempFolders::ReadFile(mix / "a.bin.bak.bak"), original);
  EXPECT_TRUE(fs::exists(mix / "b.bin.bak1"));

  // A folder that is not there: said, and nothing is listed.
  ui::Script script;
  // The reply is set before the window is loaded, because the message appears during loading.
  script.Answer(ui::vbOK, "cannot be found, so there are no terrain files to change.");
  frmMix* m = ui::LoadWindow<frmMix>(frmMix::Request{Internal(Routes() / "gone" / "MixMap")});
  EXPECT_EQ(m->File1->count(), 0);
  EXPECT_EQ(script.Shown().at(0).style, ui::vbExclamation);
  CloseForGood(m);
}

// ---- description page -------------------------------------------------------------------------------

TEST_F(RouteTrackTest, DescriptionPageFromTheTemplate) {
  // Each marker stands for one field, and the bars show where an empty field was put in. AAAAA
  // appears twice to prove that each occurrence is replaced, and the lower-case ccccc to prove
  // that case matters.
  TempFolders::WriteFile(Program() / "Templates" / "Description.txt", "<h1>AAAAA</h1>AAAAA|BBBBB|CCCCC|DDDDD|EEEEE|ccccc");
  WriteNamedRoute(Folder('a'), {{"English", "Line"}});
  frmDelRoute* w = Open();
  Click(w, 0);
  EXPECT_TRUE(w->Controls().Command[24]->isVisible());
  const fs::path page = Routes() / Folder('a') / "RouteInformation" / "En" / "Description.html";
  const std::string folder = folders_.Simulator() + "\\content\\Routes\\" + Folder('a') + "\\RouteInformation\\En";
  // Prepares the answer for the next showing of the dialog only, so it is called before each click
  // on the button. Title, folder and choice are copied because the function has returned by the
  // time the dialog opens.
  auto fill = [folder](const std::string& title, bool ok) {
    WhenOpen<frmDesc>([=](frmDesc* d) {
      EXPECT_EQ(d->windowTitle().toStdString(), "text 133");
      EXPECT_EQ(d->Handed().folder, folder);
      EXPECT_TRUE(d->Text1->text().isEmpty());  // each showing starts empty
      d->Text1->setText(QString::fromStdString(title));
      d->Text3->setPlainText("one\ntwo");
      (ok ? d->Command1 : d->Command2)->click();
    });
  };
  {
    ui::Script script;
    fill("Cancelled", false);
    w->Controls().Command[24]->click();
  }
  EXPECT_FALSE(fs::exists(page));
  // The folder is made before the dialog is answered, so it exists even though the page was
  // cancelled.
  EXPECT_TRUE(fs::is_directory(page.parent_path()));  // made when missing
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your Description file has been saved in the route's\r\nRouteInformation\\En folder.");
    fill("Tom & <Jerry>", true);
    w->Controls().Command[24]->click();
    EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  }
  // The title fills both AAAAA markers as typed and the line break becomes CR LF. The fields left
  // empty vanish between their bars: one before the text and two after it, and ccccc is untouched.
  EXPECT_EQ(TempFolders::ReadFile(page), "<h1>Tom & <Jerry></h1>Tom & <Jerry>||one\r\ntwo|||ccccc");
  // A second page keeps the first as its backup.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "has been saved");
    fill("Second", true);
    w->Controls().Command[24]->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(page).substr(0, 14), "<h1>Second</h1");
  EXPECT_EQ(TempFolders::ReadFile(fs::path(page.string() + ".bak")).substr(0, 12), "<h1>Tom & <J");
  // Without the template nothing is written, and the user is told.
  fs::remove(Program() / "Templates" / "Description.txt");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Description.txt\r\nis missing, so no description was written.");
    // With the template gone, OK does not close the dialog. The callback has to close it itself,
    // or the click that opened it would not return.
    WhenOpen<frmDesc>([](frmDesc* d) {
      d->Command1->click();  // refused: the window stays open with its text
      EXPECT_TRUE(d->isVisible());
      d->close();
    });
    w->Controls().Command[24]->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(page).substr(0, 14), "<h1>Second</h1");
  // The refused save must not have made a second backup of the page.
  EXPECT_FALSE(fs::exists(page.string() + ".bak1"));
}

// A page folder that cannot be written: one message naming the page and the system's
// reason, never the work file made on the way; the page stays as it was.
TEST_F(RouteTrackTest, ADescriptionPageInAReadOnlyFolderIsToldInOneMessageWithWhy) {
  TempFolders::WriteFile(Program() / "Templates" / "Description.txt", "<h1>AAAAA</h1>");
  WriteNamedRoute(Folder('a'), {{"English", "Line"}});
  const fs::path page = Routes() / Folder('a') / "RouteInformation" / "En" / "Description.html";
  // An existing page is needed to show that a failed write keeps the old text and makes no backup.
  TempFolders::WriteFile(page, "<h1>Kept</h1>");
  frmDelRoute* w = Open();
  Click(w, 0);
  GiveTreeToUnprivilegedUser(folders_.Root());  // all but the page's folder stays writable
  {
    // Locked for the length of this block; the page is read again after the lock has been
    // released.
    ReadOnlyFolder locked(page.parent_path());
    ui::Script script;
    script.Answer(ui::vbOK, "The description could not be written to\r\n" + page.string() + "\r\n");
    // A failed save leaves the dialog open with its text, so it is closed by hand once that has
    // been checked.
    WhenOpen<frmDesc>([](frmDesc* d) {
      d->Text1->setText("New");
      d->Command1->click();
      EXPECT_TRUE(d->isVisible());
      d->close();
    });
    w->Controls().Command[24]->click();
    EXPECT_EQ(script.Remaining(), 0u);
    // Exactly one prompt: the failed write must not be reported a second time by a later step or
    // when the dialog closes.
    ASSERT_EQ(script.Shown().size(), 1u);
    const std::string& told = script.Shown()[0].text;
    EXPECT_NE(told.find("Permission denied"), std::string::npos) << told;
    EXPECT_EQ(told.find("TempFiles"), std::string::npos) << told;
  }
  EXPECT_EQ(TempFolders::ReadFile(page), "<h1>Kept</h1>");
  EXPECT_FALSE(fs::exists(page.string() + ".bak"));
}

}  // namespace
