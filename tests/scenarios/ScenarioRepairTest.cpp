/*
 * Checks the repairs made to a scenario's text: cutting consists without vehicles, turning a
 * career or timetable scenario into a standard one, and listing the consists with their vehicles.
 * Nearly all of it compares whole strings, so a byte changed outside the intended place fails a
 * test. The cutting tests write their XML by hand to control line ends and letter case, while the
 * others use the demo builders. The last test runs the removal on a real Scenario.bin in a
 * temporary folder and reads back the staged binary.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "scenarios/ScenarioRepair.h"
#include "scenarios/ScenariosDemo.h"
#include "support/TempFolders.h"

namespace {

// A consist as the converter lays it out, one line each: with `vehicles` rail vehicles.
std::string Consist(int id, int vehicles, const std::string& open = "<cConsist d:id",
                    const std::string& close = "</cConsist>", const std::string& vehicle = "<cOwnedEntity") {
  // The line end comes after the closing tag and so lies outside the consist; the cutting tests
  // depend on this to show exactly where a cut stops. The tags are parameters so that their letter
  // case can be varied.
  std::string x = open + "=\"" + std::to_string(id) + "\"><RailVehicles>";
  for (int v = 0; v < vehicles; ++v) x += vehicle + " d:id=\"9\"><Name>V</Name></cOwnedEntity>";
  return x + "</RailVehicles>" + close + "\r\n";
}

// The head ends its line and the tail starts right after the last consist's line end, so what a
// cut leaves behind can be read off between them.
const std::string kHead = "<cRecordSet><Record>\r\n";
const std::string kTail = "</Record></cRecordSet>";

// An empty consist followed by another is cut up to the character before the next
// consist (here its own line's LF); an empty last consist through its closing tag.
TEST(EmptyConsists, CutsEveryEmptyConsistAndNothingElse) {
  const std::string full1 = Consist(1, 2), full4 = Consist(4, 1);
  // For two empties between full consists, each cut takes the consist and its CR but leaves the
  // LF, which gives "\n\n". At the end of the record no consist follows, so the cut stops at the
  // closing tag and the whole CRLF stays. A consist that never closes is neither cut nor counted.
  const struct {
    const char* what;
    std::string xml, expected;
    long removed;
  } cases[] = {
      {"adjacent empties between full ones", kHead + full1 + Consist(2, 0) + Consist(3, 0) + full4 + kTail,
       kHead + full1 + "\n\n" + full4 + kTail, 2},
      {"an empty first consist", kHead + Consist(1, 0) + full4 + kTail, kHead + "\n" + full4 + kTail, 1},
      {"an empty last consist, through its closing tag", kHead + full1 + Consist(2, 0) + kTail,
       kHead + full1 + "\r\n" + kTail, 1},
      {"two empties at the end", kHead + full1 + Consist(2, 0) + Consist(3, 0) + kTail,
       kHead + full1 + "\n" + "\r\n" + kTail, 2},
      {"tags in other letter case",
       kHead + full1 + Consist(2, 0, "<CCONSIST D:ID", "</CCONSIST>") + Consist(3, 1, "<cconsist d:id", "</cconsist>",
                                                                              "<COWNEDENTITY") + kTail,
       kHead + full1 + "\n" + Consist(3, 1, "<cconsist d:id", "</cconsist>", "<COWNEDENTITY") + kTail, 1},
      {"nothing empty", kHead + full1 + full4 + kTail, kHead + full1 + full4 + kTail, 0},
      {"no consist at all", kHead + kTail, kHead + kTail, 0},
      {"an opening tag with no end stays", kHead + full1 + "<cConsist d:id=\"7\"><RailVehicles/>" + kTail,
       kHead + full1 + "<cConsist d:id=\"7\"><RailVehicles/>" + kTail, 0},
  };
  for (const auto& c : cases) {
    const repair::CutResult cut = repair::CutEmptyConsists(c.xml);
    EXPECT_EQ(cut.text, c.expected) << c.what;
    EXPECT_EQ(cut.removed, c.removed) << c.what;
  }
}

// A vehicle far beyond a run of empty consists belongs to the consist it stands in.
TEST(EmptyConsists, AVehicleCountsOnlyInsideItsOwnSpan) {
  // Fifty empties with ids 0 to 49, each followed by another consist, leave one LF apiece. Were
  // the search for a vehicle not to stop at the consist's own closing tag, the vehicles of consist
  // 50 would keep the empty ones alive.
  std::string xml = kHead;
  for (int i = 0; i < 50; ++i) xml += Consist(i, 0);
  xml += Consist(50, 3) + kTail;
  const repair::CutResult cut = repair::CutEmptyConsists(xml);
  EXPECT_EQ(cut.removed, 50);
  EXPECT_EQ(cut.text, kHead + std::string(50, '\n') + Consist(50, 3) + kTail);
}

// ---- make standard -----------------------------------------------------------------------

std::string Properties(const std::string& scenarioClass) {
  demo::EditorProperties p;
  p.scenarioClass = scenarioClass;
  return demo::EditorScenarioProperties(p);
}

// A change applies only when the stored class is the one asked for, compared without regard to
// letter case. Any other class in the table gives EndsRun, and so does one that is already
// standard.
TEST(MakeStandard, ChangesOnlyTheClassItWasAskedFor) {
  using repair::ClassChange;
  using repair::StandardStep;
  const struct {
    const char* scenarioClass;
    ClassChange change;
    StandardStep step;
  } cases[] = {
      {"eCareerScenarioClass", ClassChange::Career, StandardStep::Changed},
      {"eCareerScenarioClass", ClassChange::Timetable, StandardStep::EndsRun},
      {"eTimetableScenarioClass", ClassChange::Timetable, StandardStep::Changed},
      {"eTimetableScenarioClass", ClassChange::Career, StandardStep::EndsRun},
      {"ECAREERSCENARIOCLASS", ClassChange::Career, StandardStep::Changed},
      {"eStandardScenarioClass", ClassChange::Career, StandardStep::EndsRun},
      {"eStandardScenarioClass", ClassChange::Timetable, StandardStep::EndsRun},
      {"eFreeRoamScenarioClass", ClassChange::Career, StandardStep::EndsRun},
      {"eTemplateScenarioClass", ClassChange::Timetable, StandardStep::EndsRun},
  };
  for (const auto& c : cases) {
    const std::string before = Properties(c.scenarioClass);
    const repair::StandardText after = repair::MakeStandard(before, c.change);
    EXPECT_EQ(after.step, c.step) << c.scenarioClass;
    // The text is compared only for a change; for the other steps the test asks nothing of it.
    if (c.step != StandardStep::Changed) continue;
    // Everything but the value stays, the element's attribute with it.
    std::string expected = before;
    // Builds the expected text from the input by swapping the value alone, found as it was
    // written, so the capital spelling is replaced too.
    expected.replace(expected.find(c.scenarioClass), std::string(c.scenarioClass).size(), "eStandardScenarioClass");
    EXPECT_EQ(after.text, expected) << c.scenarioClass;
  }
}

// A text with no class element gives NoClass, a step of its own, so a caller can tell it from a
// class that does not fit.
TEST(MakeStandard, ATextWithoutAClassElementIsPassedOver) {
  EXPECT_EQ(repair::MakeStandard("<cScenarioProperties><Author>me</Author></cScenarioProperties>",
                                 repair::ClassChange::Career)
                .step,
            repair::StandardStep::NoClass);
  // A class element in other letter case, as the first thing in the text.
  const repair::StandardText lower =
      repair::MakeStandard("<scenarioclass>eCareerScenarioClass</SCENARIOCLASS>", repair::ClassChange::Career);
  EXPECT_EQ(lower.step, repair::StandardStep::Changed);
  // Only the value is replaced: the opening and closing tags keep their differing letter case.
  EXPECT_EQ(lower.text, "<scenarioclass>eStandardScenarioClass</SCENARIOCLASS>");
}

// ---- consist listing -----------------------------------------------------------------------

demo::EditorVehicle Vehicle(const std::string& name) {
  return demo::EditorStock("Veld", "Stock", "RailVehicles\\" + name + ".xml", name, "1");
}

// Headers count consists from 0 and have a blank line before them. A consist without vehicles
// still gets its header, and a loose one, having no name, gets a fixed one. The name keeps "&amp;"
// because the list shows it as stored.
TEST(ConsistList, HeaderPerConsistThenItsVehicleNamesAsStored) {
  demo::EditorConsist driven;
  driven.names = {"Coal & coke"};
  driven.vehicles = {Vehicle("Class 66"), Vehicle("Coal wagon")};
  demo::EditorConsist loose;
  loose.loose = true;
  loose.vehicles = {Vehicle("Brake van")};
  demo::EditorConsist noVehicle;
  noVehicle.names = {"Light engine path"};
  const std::string xml = demo::EditorScenarioXml({driven, loose, noVehicle});
  EXPECT_EQ(repair::ConsistList(xml, "English"),
            "\r\nConsist[0]: Coal &amp; coke\r\nClass 66\r\nCoal wagon\r\n"
            "\r\nConsist[1]: Loose Consist\r\nBrake van\r\n"
            "\r\nConsist[2]: Light engine path\r\n");
  // An empty text gives an empty list, without even the leading blank line.
  EXPECT_EQ(repair::ConsistList("", "English"), "");
}

// The language asked for comes first, then English ahead of French, and a name held only in
// Spanish is still found. With German asked for and empty, "Goods" wins over "Marchandises"; when
// every name is empty, the header ends after the colon and space.
TEST(ConsistList, ServiceNameFallsBackThroughTheLanguages) {
  const struct {
    std::vector<std::string> names;  // English, French, Italian, German, Spanish
    const char* language;
    const char* shown;
  } cases[] = {
      {{"Goods", "Marchandises", "", "Gueter"}, "German", "Gueter"},
      {{"Goods", "Marchandises", "", ""}, "German", "Goods"},
      {{"", "Marchandises", "", ""}, "German", "Marchandises"},
      {{"", "", "", "", "Mercancias"}, "English", "Mercancias"},
      {{"", "", "", "", ""}, "English", ""},
  };
  for (const auto& c : cases) {
    demo::EditorConsist consist;
    consist.names = c.names;
    EXPECT_EQ(repair::ConsistList(demo::EditorScenarioXml({consist}), c.language),
              std::string("\r\nConsist[0]: ") + c.shown + "\r\n")
        << c.language << " " << c.shown;
  }
}

}  // namespace

// The repaired Scenario.bin keeps the control record the scenario began with: it is the
// scenario's own binary without the cut consists, never a file made from XML alone.
TEST(EmptyConsists, TheStagedScenarioKeepsItsControlRecord) {
  TempFolders t;
  const std::filesystem::path folder = t.SimulatorNative() / "Content/Routes/R/Scenarios/S";
  // The length is given because the bytes contain zeros: without it the string would end at the
  // first one, which is the very first byte, and the record would be empty.
  const serz::Kept kept{std::string("\x00\x84\x06\x00\x00", 5)};
  const auto consist = [](int id, const std::string& vehicles) {
    return "<cConsist d:id=\"" + std::to_string(id) + "\"><RailVehicles>" + vehicles + "</RailVehicles></cConsist>";
  };
  const std::string vehicle = "<cOwnedEntity d:id=\"9\"><Name d:type=\"cDeltaString\">V</Name></cOwnedEntity>";
  // The empty consist stands between two full ones, so the cut has to join what lies on both sides
  // of it.
  const std::string xml =
      "<cRecordSet><Record>" + consist(1, vehicle) + consist(2, "") + consist(3, vehicle) + "</Record></cRecordSet>";
  TempFolders::WriteFile(folder / "Scenario.bin", serz::Encode(xml, kept));
  std::filesystem::create_directories(t.SimulatorNative() / "Work");
  // The folder written above, now in the program's internal path form; the last argument names a
  // working XML file in the folder just created.
  const repair::StagedRemoval staged = repair::StageRemoval(
      converter::Kind::Native, t.Internal("RailWorks/Content/Routes/R/Scenarios/S"), t.Internal("RailWorks/Work/Scenario.xml"));
  ASSERT_TRUE(staged.ok) << staged.problem;
  EXPECT_EQ(staged.removed, 1);
  const std::string made = TempFolders::ReadFile(paths::ToNative(staged.staged));
  serz::Kept back;
  const std::string cut = serz::Decode(made, &back);
  EXPECT_EQ(back, kept);
  // Encoding the decoded text again with the original record must give the same bytes, so the
  // staged file holds nothing beyond the cut text and that record.
  EXPECT_EQ(made, serz::Encode(cut, kept));
  EXPECT_EQ(cut.find("d:id=\"2\""), std::string::npos);
}
