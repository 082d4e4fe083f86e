/*
 * Checks text edits on blueprint XML by building small documents from the fixture helpers, running
 * one edit and comparing the resulting string exactly. Expected text comes from the same builders
 * as the input, so a changed entry must match down to its tabs, line breaks and encoded numbers.
 * Edits that cannot apply must report why and leave the string as it was, which is why several
 * tests keep the original beside the edited copy. The engine script tests also touch process-wide
 * state, the simulator path and queued dialog answers, so they run under a fixture that resets it
 * afterwards.
 */
#include "assets/StockTextEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/StockTextFixtures.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/PlainName.h"
#include "support/TempFolders.h"

using namespace stockfixtures;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after the last hit, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A child entry as the edit copies it: from its opening tag through its end tag.
std::string Block(const std::string& child) {
  // Child() puts tabs before the entry and a line break after it. Cutting from the first '<' to
  // the last '>' drops both, so two blocks can be joined and compared as directly adjacent text.
  const size_t from = child.find('<');
  return child.substr(from, child.rfind('>') + 1 - from);
}

// The error log and the simulator folder of these tests are their own.
class EngineScriptEdits : public ::testing::Test {
 protected:
  TempFolders folders_;
  // A destructor body runs before the members are destroyed, so the shared state is reset while
  // folders_ still exists.
  ~EngineScriptEdits() override { ResetSharedState(); }
};

}  // namespace

// ---- passengers ------------------------------------------------------------------------

TEST(PassengerEdits, TemplateIsChosenByTheFileNameAlone) {
  struct Case {
    const char* stem;
    const char* file;
  };
  // Mk1_BCK carries two marks and expects AddPassengers3.txt, so BCK outranks Mk1. The mixed
  // spellings show that case does not matter, and "coach", which has no mark, gets the same
  // template as Mk2_TSO.
  for (const Case& c : {Case{"BFK_green", "AddPassengers3.txt"}, Case{"mk1_bso", "AddPassengers.txt"},
                        Case{"MK1_bso", "AddPassengers.txt"}, Case{"Mk1_BCK", "AddPassengers3.txt"},
                        Case{"Mk2_TSO", "AddPassengers2.txt"}, Case{"guard_van", "AddPassengers3.txt"},
                        Case{"bck_blue", "AddPassengers3.txt"}, Case{"coach", "AddPassengers2.txt"}})
    EXPECT_EQ(assets::PassengerTemplateFor(c.stem), c.file) << c.stem;
}

TEST(PassengerEdits, PassengersGoFirstInsideTheChildren) {
  // The line break after the opening tag stays in front of the inserted text, so the passengers
  // start on a line of their own, ahead of the existing child.
  std::string xml = "<a>\r\n\t<Children>\r\n\t\t<old/>\r\n\t</Children>\r\n</a>";
  ASSERT_TRUE(assets::InsertPassengers(xml, "<p/>\r\n"));
  EXPECT_EQ(xml, "<a>\r\n\t<Children>\r\n<p/>\r\n\t\t<old/>\r\n\t</Children>\r\n</a>");

  // A self-closing element has no inside, so it must be opened into a pair first. The lower-case
  // spelling of the tag is kept, and no line break is added around the insertion.
  std::string empty = "<a>\r\n\t<children/>\r\n</a>";
  ASSERT_TRUE(assets::InsertPassengers(empty, "<p/>"));
  EXPECT_EQ(empty, "<a>\r\n\t<Children><p/></Children>\r\n</a>");

  // "<Childless/>" shares its first letters with the wanted tag but must not match it.
  std::string none = "<a>\r\n\t<Childless/>\r\n</a>";
  EXPECT_FALSE(assets::InsertPassengers(none, "<p/>"));
  EXPECT_EQ(none, "<a>\r\n\t<Childless/>\r\n</a>");
}

// ---- conductor -------------------------------------------------------------------------

TEST(ConductorEdits, TheCopyFollowsTheDriverWithItsSideInverted) {
  // Both signs are tried because the side is negated, not forced to one sign. 0.55 has no exact
  // binary form, so the hex in d:alt_encoding has to be rewritten along with the short text for
  // the copy to match.
  for (const double x : {0.55, -0.55}) {
    // Neighbours on both sides of the driver have their own matrices, so an edit that picked up
    // the wrong entry's 13th element would show.
    std::string xml = Blueprint("cEngineBlueprint", Children(Child("Lamp", "lamp.xml", 1.0) +
                                                             Child("Driver", "Crew\\Driver_WP_04_02.xml", x) +
                                                             Child("Exhaust1", "exhaust.xml", 0.0)));
    const std::string driver = Block(Child("Driver", "Crew\\Driver_WP_04_02.xml", x));
    ASSERT_EQ(assets::AddConductor(xml), assets::ConductorResult::Added);
    // Three things differ from the driver: the name, the waypoint ending 04_02 turned into 04_01,
    // and the sign of the 13th matrix element.
    const std::string conductor = Block(Child("Conductor", "Crew\\Driver_WP_04_01.xml", -x));
    EXPECT_TRUE(Has(xml, driver + conductor)) << xml;  // the driver unchanged, the copy right after it
    EXPECT_EQ(Count(xml, ">Conductor<"), 1u);
  }
}

TEST(ConductorEdits, WithoutTheWaypointTextOnlyNameAndSideDiffer) {
  std::string xml = Blueprint("cEngineBlueprint", Children(Child("Driver", "Crew\\Driver.xml", 2.0)));
  ASSERT_EQ(assets::AddConductor(xml), assets::ConductorResult::Added);
  const std::string driver = Block(Child("Driver", "Crew\\Driver.xml", 2.0));
  const std::string conductor = Block(Child("Conductor", "Crew\\Driver.xml", -2.0));
  // Block() drops the line break, so the one expected here is the driver's own, now standing after
  // the conductor. Nothing separates the two entries.
  EXPECT_TRUE(Has(xml, driver + conductor + "\r\n"));
  // Twice: the second conductor stands right after the driver, ahead of the first.
  ASSERT_EQ(assets::AddConductor(xml), assets::ConductorResult::Added);
  EXPECT_TRUE(Has(xml, driver + conductor + conductor + "\r\n"));
}

TEST(ConductorEdits, NoDriverOrAShortMatrixLeavesTheTextAlone) {
  struct Case {
    std::string xml;
    assets::ConductorResult result;
  };
  // The second case has a Driver entry but no Children element around it, which counts as no
  // driver. The last has 12 matrix elements, so the 13th, which holds the side, does not exist.
  const std::vector<Case> cases = {
      {Blueprint("cEngineBlueprint", Children(Child("Lamp", "lamp.xml", 1.0))), assets::ConductorResult::NoDriver},
      {Blueprint("cEngineBlueprint", Child("Driver", "d.xml", 1.0)), assets::ConductorResult::NoDriver},
      // "Driver" only as part of a longer name is not the driver.
      {Blueprint("cEngineBlueprint", Children(Child("DriverSeat", "d.xml", 1.0))), assets::ConductorResult::NoDriver},
      {Blueprint("cEngineBlueprint", Children(Child("Driver", "d.xml", 1.0, 12))), assets::ConductorResult::ShortMatrix},
  };
  for (const Case& c : cases) {
    // The edit works in place, so each case runs on a copy and the original stays available for
    // the comparison.
    std::string xml = c.xml;
    EXPECT_EQ(assets::AddConductor(xml), c.result);
    EXPECT_EQ(xml, c.xml);
  }
}

// ---- air brakes ------------------------------------------------------------------------

TEST(AirBrakeEdits, TheTrainBrakeLeverIsReplacedByTheFilledTemplate) {
  std::string xml = Blueprint("cEngineBlueprint",
                              "<ControlValues>\r\n" + Control("Regulator", "cInteriorLinearLever", "Throttle") +
                                  Control("TrainBrakeControl", "cInteriorIrregularNotchedLever", "BrakeHandle") +
                                  Control("EngineBrakeControl", "cInteriorIrregularNotchedLever", "Independent") +
                                  "</ControlValues>\r\n");
  // The search starts at the control's name, so the InterfaceElements of the Regulator before it
  // is passed over. Both halves must be cut out before the edit changes xml.
  const std::string before = xml.substr(0, xml.find("<InterfaceElements>", xml.find(">TrainBrakeControl<")));
  // 20 is the length of "</InterfaceElements>", so the remainder begins just behind the closing
  // tag.
  const std::string after = xml.substr(xml.find("</InterfaceElements>", xml.find(">TrainBrakeControl<")) + 20);
  ASSERT_EQ(assets::ReplaceTrainBrakeLever(xml, "<InterfaceElements><Lever>aaaaaa AAAAAA</Lever></InterfaceElements>"),
            assets::LeverResult::Replaced);
  // Both placeholder spellings, aaaaaa and AAAAAA, receive the animation name read from the lever
  // being replaced, here BrakeHandle.
  EXPECT_EQ(xml, before + "<InterfaceElements><Lever>BrakeHandle BrakeHandle</Lever></InterfaceElements>" + after);
  EXPECT_TRUE(Has(xml, ">Independent<"));
}

TEST(AirBrakeEdits, OnlyTheTrainBrakeControlsOwnLeverCounts) {
  const std::string lever = "<InterfaceElements>aaaaaa</InterfaceElements>";
  struct Case {
    std::string controls;
    assets::LeverResult result;
  };
  // Each case stops at a different stage: no train brake control, a control without a notched
  // lever, and a notched lever without an animation name to put in the template.
  const std::vector<Case> cases = {
      {Control("Regulator", "cInteriorIrregularNotchedLever", "Throttle"), assets::LeverResult::NoControl},
      // The train brake has a plain lever; the next control's notched lever is not its own.
      {Control("TrainBrakeControl", "cInteriorLinearLever", "Brake") +
           Control("EngineBrakeControl", "cInteriorIrregularNotchedLever", "Independent"),
       assets::LeverResult::NoLever},
      {Control("TrainBrakeControl", "cInteriorIrregularNotchedLever", ""), assets::LeverResult::NoAnimationName},
  };
  for (const Case& c : cases) {
    const std::string original = Blueprint("cEngineBlueprint", "<ControlValues>\r\n" + c.controls + "</ControlValues>\r\n");
    std::string xml = original;
    EXPECT_EQ(assets::ReplaceTrainBrakeLever(xml, lever), c.result) << c.controls;
    EXPECT_EQ(xml, original);
  }
  const std::string original = Blueprint(
      "cEngineBlueprint", "<ControlValues>\r\n" + Control("TrainBrakeControl", "cInteriorIrregularNotchedLever", "B") +
                              "</ControlValues>\r\n");
  std::string xml = original;
  // The control here is complete, so the empty template alone causes the refusal.
  EXPECT_EQ(assets::ReplaceTrainBrakeLever(xml, ""), assets::LeverResult::NoTemplate);
  EXPECT_EQ(xml, original);
}

// ---- engine script ---------------------------------------------------------------------

TEST_F(EngineScriptEdits, ControlValuesGoFirstAndTheThreeFlagsAreSet) {
  // Each flag starts at the opposite of its expected value, so one that was never written fails
  // the test.
  std::string xml = "<ControlValues>\r\n" + FlagControl("EngineRPM", "eTrue") + FlagControl("RPMDelta", "eFalse") +
                    FlagControl("Regulator", "eFalse") + "</ControlValues>";
  ASSERT_TRUE(assets::InsertControlValues(xml, "<New/>\r\n"));
  // rfind with position 0 can match only at the start, which makes this a "begins with" check.
  // Five tabs are expected before the inserted text, although the caller passes none.
  EXPECT_EQ(xml.rfind("<ControlValues>\r\n\t\t\t\t\t<New/>\r\n", 0), 0u) << xml;
  // EngineRPM holds "RPM</ControlName>", so it is the one set to eFalse.
  EXPECT_TRUE(Has(xml, FlagControl("EngineRPM", "eFalse")));
  EXPECT_TRUE(Has(xml, FlagControl("RPMDelta", "eTrue")));
  EXPECT_TRUE(Has(xml, FlagControl("Regulator", "eTrue")));

  std::string none = "<Other/>";
  EXPECT_FALSE(assets::InsertControlValues(none, "<New/>"));
  EXPECT_EQ(none, "<Other/>");
}

TEST_F(EngineScriptEdits, AMissingControlIsReportedAndTheOthersAreStillSet) {
  // RPMDelta is left out. Regulator is still expected to change, so the edit must carry on after
  // reporting the gap.
  std::string xml = "<ControlValues>\r\n" + FlagControl("RPM", "eTrue") + FlagControl("Regulator", "eFalse") +
                    "</ControlValues>";
  // The answer has to be queued before the edit runs. Remaining() being 0 afterwards proves that
  // the message was shown.
  ui::Script script;
  script.Answer(ui::vbOK, "PutDetail");
  assets::InsertControlValues(xml, "");
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(xml, FlagControl("RPM", "eFalse")));
  EXPECT_TRUE(Has(xml, FlagControl("Regulator", "eTrue")));
}

TEST_F(EngineScriptEdits, ExhaustNamesComeFirstThenClagNames) {
  struct Case {
    std::string children;
    std::vector<std::string> names;
  };
  // A child qualifies by its name or by its blueprint: SmokeFront matches only through
  // exhaust.xml, Exhaust2 only through its name. The order is exhausts before clags even when the
  // text has them reversed, and the third exhaust is dropped.
  const std::vector<Case> cases = {
      {Child("Exhaust1", "fx\\exhaust.xml", 0), {"Exhaust1"}},
      {Child("Clag1", "fx\\clag.xml", 0) + Child("Exhaust1", "fx\\exhaust.xml", 0), {"Exhaust1", "Clag1"}},
      {Child("SmokeFront", "fx\\exhaust.xml", 0) + Child("SmokeRear", "fx\\exhaust.xml", 0),
       {"SmokeFront", "SmokeRear"}},
      {Child("Exhaust1", "e.xml", 0) + Child("Exhaust2", "e.xml", 0) + Child("Exhaust3", "e.xml", 0) +
           Child("Clag1", "c.xml", 0),
       {"Exhaust1", "Exhaust2", "Clag1"}},
      {Child("Lamp", "lamp.xml", 0), {}},
  };
  for (const Case& c : cases) {
    // An exhaust control after the children is not a child.
    const std::string xml = Blueprint("cEngineBlueprint", Children(c.children) + FlagControl("ExhaustRate", "eTrue"));
    EXPECT_EQ(assets::ExhaustAndClagNames(xml), c.names) << c.children;
  }
  // Without a Children element the result is empty, even though a control is named Exhaust.
  EXPECT_TRUE(assets::ExhaustAndClagNames(Blueprint("cEngineBlueprint", FlagControl("Exhaust", "eTrue"))).empty());
}

TEST_F(EngineScriptEdits, ScriptNamesAndPaths) {
  // This is shared state that the path functions read. The fixture's destructor resets it for
  // later tests.
  SimulatorPath = "Z:\\RW";
  EXPECT_EQ(assets::ScriptNameOf("<ScriptComponent><c><Name d:type=\"cDeltaString\">P\\Q\\engine</Name></c>"),
            "P\\Q\\engine");
  // A Name counts only inside a ScriptComponent; elsewhere the result is empty.
  EXPECT_EQ(assets::ScriptNameOf("<Name>x</Name>"), "");
  EXPECT_EQ(assets::ScriptPathOf("P/Q\\engine"), "Z:\\RW\\Assets\\P\\Q\\engine.lua");
  for (const char* safe : {"P\\Q\\engine", "P/Q/engine", "engine"}) EXPECT_TRUE(assets::ScriptNameIsSafe(safe)) << safe;
  // Refused are an empty name, a leading separator, a drive, a ".." step with either slash, and an
  // empty part between two separators.
  for (const char* unsafe : {"", "\\P\\engine", "C:\\engine", "P\\..\\..\\engine", "../engine", "P\\\\engine"})
    EXPECT_FALSE(assets::ScriptNameIsSafe(unsafe)) << unsafe;

  const std::string container = "<EngineSimulationContainer><c><Provider>P</Provider><Product>Q</Product>"
                                "<BlueprintID>Sim\\GP38Sim.XML</BlueprintID></c></EngineSimulationContainer>";
  // The extension is replaced whatever its case, so GP38Sim.XML becomes GP38Sim.bin.
  EXPECT_EQ(assets::EngineSimulationPathOf(container), "Z:\\RW\\Assets\\P\\Q\\Sim\\GP38Sim.bin");
  EXPECT_EQ(assets::EngineSimulationPathOf("<Provider>P</Provider>"), "");
  // The path parts come from the blueprint text, so a ".." as provider yields no path at all.
  EXPECT_EQ(assets::EngineSimulationPathOf("<EngineSimulationContainer><Provider>..</Provider><Product>Q</Product>"
                                           "<BlueprintID>x.xml</BlueprintID>"),
            "");
}

TEST_F(EngineScriptEdits, ScriptTemplatesAndTheItemCount) {
  // The position in the list picks the letter: the first name fills the a placeholders, the second
  // the b ones. With one name, bbbbbb stays as it is.
  EXPECT_EQ(assets::FillEngineScript("a=aaaaaa A=AAAAAA b=bbbbbb", {"Exhaust1"}), "a=Exhaust1 A=Exhaust1 b=bbbbbb");
  EXPECT_EQ(assets::FillEngineScript("a=aaaaaa b=BBBBBB", {"Exhaust1", "Clag1"}), "a=Exhaust1 b=Clag1");
  // Results that are not negative carry a leading blank in the sign's place, so 12 gives " 11"
  // while 0 gives "-1".
  EXPECT_EQ(assets::LoweredItemCount("12"), " 11");
  EXPECT_EQ(assets::LoweredItemCount(" 1"), " 0");
  EXPECT_EQ(assets::LoweredItemCount("0"), "-1");
  EXPECT_EQ(assets::LoweredItemCount("-1"), "-2");
  // A count past any integer is held at the largest one first, never cast as it is.
  EXPECT_EQ(assets::LoweredItemCount("22222222222222222222"), " 2147483646");
  // The value is held at -2147483648 and then lowered by one, so the subtraction needs a type
  // wider than 32 bits.
  EXPECT_EQ(assets::LoweredItemCount("-1e300"), "-2147483649");
}

TEST(LocoPictureNames, OnlyOnePlainFileNameIsTaken) {
  // The Name cell becomes the picture's file name through the one plain-name check.
  for (const char* plain : {"GP38 (Kuju)", "Class 66", "my.loco", "a..b"}) EXPECT_TRUE(paths::IsPlainName(plain)) << plain;
  // ".." is refused only as the whole name, since "a..b" passes above. A lone blank is refused,
  // though blanks inside a name are accepted.
  for (const char* bad : {"", "a\"b", "a\\b", "a/b", "C:x", "..", " "})
    EXPECT_FALSE(paths::IsPlainName(bad)) << bad;
}
