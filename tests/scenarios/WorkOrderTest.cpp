/*
 * Checks the work order text that BuildWorkOrder makes from a scenario's properties, its XML, the
 * route name, the network names and a language. Properties and QuarryRun supply the input, kHeader
 * and Body the expected text; the comparison is character by character, so a change of the demo
 * data must be followed here. A refused scenario gives a reason and an empty text. The last test
 * calls the wording of operations and the reading of network names directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/ScenarioDetailsDemo.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/WorkOrder.h"

namespace {

using demo::QuarryRun;

std::string Properties(const std::string& scenarioClass = "eStandardScenarioClass") {
  demo::EditorProperties p;
  p.displayName = {"Quarry work"};
  p.description = "Move the hoppers.";
  p.briefing = "Couple, then drop off.";
  // 35970 seconds are 9:59:30, which the expected header shows as 1000: the half minute is rounded
  // up and carries into the hour.
  p.startTime = "35970";
  p.scenarioClass = scenarioClass;
  return demo::EditorScenarioProperties(p);
}

// Duration and season are not set in Properties; these values come from the demo's defaults.
const std::string kHeader =
    "Route:- Quarry Line\r\n\r\nScenario:- Quarry work\r\n\r\nDescription: Move the hoppers.\r\n\r\n\r\nBriefing:\r\n"
    "Couple, then drop off.\r\n\r\nStart Time: 1000\r\nDuration: 60\r\nSeason: SEASON_SUMMER\r\n\r\n";

// Only the two places that the network names can change are parameters. The blanks after "Wagon
// Numbers:-" and after each list of numbers belong to the format and must stay.
std::string Body(const std::string& townName, const std::string& destination) {
  return "Service: Quarry run\r\n\r\n"
         "Initial Rolling Stock:-\r\n     66001       H1  \r\n\r\n"
         "Instruction: Depart on time\r\n\r\n"
         "Instruction: Pick up the hoppers\r\n\r\n"
         "At Location: Quarry\r\nOperation: Couple to back of train\r\nWagon Numbers:- \r\n     H1       H2  \r\n\r\n"
         "\r\nInstruction: Coupled up\r\n\r\n"
         "At Location: Quarry loop\r\nOperation: DropOffRailVehicle\r\n"
         "At Location: " + townName + "\r\n\r\nInstruction: Well done\r\n\r\n"
         "At Location: Town platform\r\nOperation: Default\r\nWagon Numbers:- \r\n     P9  \r\n\r\n"
         "\r\nInstruction: Well done\r\n\r\n"
         "Instruction: Head for the port\r\n\r\n"
         "\r\nFinal Destination: " + destination + "\r\n\r\n";
}

TEST(WorkOrderReport, WalksEveryKindOfInstructionOfThePlayersService) {
  demo::DemoConsist ai;
  ai.serviceName = "Someone else";
  // The other service comes first in the scenario, so a report that simply took the first consist
  // would show its texts and wagon X1.
  ai.instructions = {{"cTriggerInstruction", "", "", "Not ours", {{"Elsewhere", "", "Default", "0", "", {"X1"}}}}};
  workorder::Inputs in{Properties(), demo::DetailsScenarioXml({ai, QuarryRun()}), "Quarry Line", "", "English"};
  const workorder::Report plain = workorder::BuildWorkOrder(in);
  EXPECT_EQ(plain.refusal, workorder::Refusal::None);
  EXPECT_EQ(plain.text, kHeader + Body("town", "port"));
  // With network names: a stored name equal to a pair's display name in another case
  // takes the pair's English name, the first pair winning.
  in.networkProperties = demo::NetworkPropertiesXml({{"Harbour Port", "PORT"}, {"Town Station", "Town"}, {"Second", "town"}});
  // The stored town matches both "Town" and "town", and the earlier pair wins although the later
  // one has the same spelling. "Town platform" is not replaced, because the whole name has to
  // match.
  EXPECT_EQ(workorder::BuildWorkOrder(in).text, kHeader + Body("Town Station", "Harbour Port"));
}

TEST(WorkOrderReport, RefusesFreeRoamAndAServiceWithoutTargets) {
  demo::DemoConsist noTargets = QuarryRun();
  noTargets.withInstructions = false;
  demo::DemoConsist notPlayer = QuarryRun();
  notPlayer.player = false;
  const struct {
    const char* what;
    std::string properties, xml;
    workorder::Refusal refusal;
  } cases[] = {
      {"free roam in any letter case", Properties("EFREEROAMSCENARIOCLASS"), demo::DetailsScenarioXml({QuarryRun()}),
       workorder::Refusal::FreeRoam},
      {"no instruction target", Properties(), demo::DetailsScenarioXml({noTargets}), workorder::Refusal::NoWagonNumbers},
      {"no player's consist", Properties(), demo::DetailsScenarioXml({notPlayer}), workorder::Refusal::NoWagonNumbers},
      {"nothing at all", "", "", workorder::Refusal::NoWagonNumbers},
  };
  for (const auto& c : cases) {
    const workorder::Report r = workorder::BuildWorkOrder({c.properties, c.xml, "R", "", "English"});
    EXPECT_EQ(r.refusal, c.refusal) << c.what;
    // A refusal comes with no text at all, so no half-finished order can be taken for a result.
    EXPECT_EQ(r.text, "") << c.what;
  }
}

TEST(WorkOrderReport, ServiceWithoutInitialStockOrTexts) {
  demo::DemoConsist c = QuarryRun();
  c.withInitialRV = false;
  c.instructions = {{"cTriggerInstruction", "", "", "", {{"Yard", "", "AddToFront", "0", "", {"Z1"}}}}};
  c.destination = "";
  const std::string text = workorder::BuildWorkOrder({Properties(), demo::DetailsScenarioXml({c}), "Quarry Line", "", "English"}).text;
  // Without initial stock its heading is left out, and without a destination that line is missing
  // too. An empty instruction text, by contrast, still gets its "Instruction:" line.
  EXPECT_EQ(text, kHeader + "Service: Quarry run\r\n\r\nInstruction: \r\n\r\n"
                            "At Location: Yard\r\nOperation: Couple to Front of train\r\nWagon Numbers:- \r\n     Z1  \r\n\r\n\r\n\r\n");
}

TEST(WorkOrderReport, OperationsAndNetworkNames) {
  // The two expected wordings belong to the second argument, true and then false. They differ only
  // for the drop-off, which stays as stored when it is false. Stored words are matched in any
  // letter case, and unknown ones come back unchanged.
  const struct {
    const char* stored;
    const char* operation;
    const char* target;
  } words[] = {{"AddToBack", "Couple to back of train", "Couple to back of train"},
               {"addtofront", "Couple to Front of train", "Couple to Front of train"},
               {"DROPOFFRAILVEHICLE", "Drop off wagon(s)", "DROPOFFRAILVEHICLE"},
               {"Marshall", "Marshall", "Marshall"},
               {"Default", "Default", "Default"}};
  for (const auto& w : words) {
    EXPECT_EQ(workorder::OperationWording(w.stored, true), w.operation) << w.stored;
    EXPECT_EQ(workorder::OperationWording(w.stored, false), w.target) << w.stored;
  }
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 120; ++i) many.emplace_back("E" + std::to_string(i), "D" + std::to_string(i));
  // Comparing the whole list also checks the order, which matters because the first matching pair
  // wins.
  EXPECT_EQ(workorder::ReadNetworkNames(demo::NetworkPropertiesXml(many)), many) << "past the first block of 50";
  EXPECT_TRUE(workorder::ReadNetworkNames("<English>Lonely</English>").empty()) << "a name without display name";
}

}  // namespace
