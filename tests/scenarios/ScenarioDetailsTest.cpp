/*
 * Checks how scenario XML is turned into what the details window shows, without opening a window.
 * Demo builders make the XML from small structures, and the tests compare the resulting property
 * values, consist rows and clock texts exactly. The listing takes a track index as well, which
 * supplies the Origin text when a consist's ribbon is found in it. The last test covers the one
 * function here that edits the XML in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/ScenarioDetails.h"
#include "scenarios/ScenarioDetailsDemo.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/TrackIndex.h"

namespace {

using scenariodetails::Look;
using scenariodetails::Row;

// Clock values are seconds since midnight, due times are seconds added to an hhmm start.
TEST(ScenarioDetailsTimes, ClockTimesRoundMinutesHalvesToEvenAndCarry) {
  const struct {
    const char* seconds;
    // 27030 s are 450.5 minutes and round down to the even 450, giving 0730. 27090 s are 451.5 and
    // round up to 452, giving 0732.
    const char* hhmm;
  } clock[] = {{"34200", "0930"}, {"27000", "0730"}, {"27030", "0730"}, {"27090", "0732"},
               {"35970", "1000"},  // 59.5 minutes round to 60 and carry into the hour
               {"86400", "2400"}, {"0", "0000"}};
  for (const auto& c : clock) EXPECT_EQ(scenariodetails::ClockTime(c.seconds), c.hhmm) << c.seconds;
  const struct {
    const char* start;
    const char* due;
    // The hours do not wrap at midnight: 2330 plus 5400 s, or 90 minutes, is 2500. The due time is
    // rounded by the same rule, so 90 s add 2 minutes and 30 s add none. An empty one adds
    // nothing, and the sign is ignored, so -150 s add 2 minutes.
    const char* arrival;
  } arrival[] = {{"2330", "5400", "2500"}, {"0800", "90", "0802"}, {"0800", "30", "0800"}, {"0800", "", "0800"},
                 {"0800", "-150", "0802"}, {"0859", "120", "0901"}, {"0930", "86400", "3330"}};
  for (const auto& a : arrival)
    EXPECT_EQ(scenariodetails::AddDueTime(a.start, a.due), a.arrival) << a.start << " + " << a.due;
}

TEST(ScenarioDetailsProperties, ReadsTheBoxesAndSeesATimetable) {
  demo::EditorProperties p;
  p.displayName = {"", "Nom seulement"};
  p.description = "Timetable practice & more";
  p.startTime = "34200";
  const scenariodetails::Properties shown = scenariodetails::ReadProperties(demo::EditorScenarioProperties(p), "English");
  EXPECT_EQ(shown.displayName, "Nom seulement") << "falls back to French";
  EXPECT_EQ(shown.description, "Timetable practice & more");
  // The briefing, duration, date, season and weather are not set in this test. They come from the
  // defaults of EditorProperties, so changing those defaults breaks these lines.
  EXPECT_EQ(shown.briefing, "Look at the consists.");
  EXPECT_EQ(shown.startTime, "0930");
  EXPECT_EQ(shown.duration, "60");
  EXPECT_EQ(shown.date, "14/6/2024");
  EXPECT_EQ(shown.season, "SEASON_SUMMER");
  EXPECT_EQ(shown.weather, "Kuju/RailSimulator/Weather\\Summer.xml");
  EXPECT_TRUE(shown.timetable) << "\"timetable\" anywhere, here in the description";
  p.description = "A plain one";
  // The description is the only thing changed, which shows that the word in it alone had set the
  // flag.
  EXPECT_FALSE(scenariodetails::ReadProperties(demo::EditorScenarioProperties(p), "English").timetable);
  const scenariodetails::Properties empty = scenariodetails::ReadProperties("", "English");
  EXPECT_EQ(empty.startTime, "");
  // Missing day, month and year still leave their two separators, whereas a missing start time
  // gives an empty text.
  EXPECT_EQ(empty.date, "//");
}

// The player's consist for the row test. Its three instructions cover a trigger without a stop, a
// stop with a due time and a stop without one. 84600 s is 1410 minutes, so the start is 2330, and
// the 5400 s due at the mill make the arrival 2500.
demo::DemoConsist PlayerService() {
  demo::DemoConsist c;
  c.serviceName = "Coal & Ore";
  c.player = true;
  c.serviceClass = "4";
  c.destination = "Port";
  c.ribbon = "RIB-1";
  c.startTime = "84600";
  demo::DemoInstruction start{"cTriggerInstruction", "T1", "U1", "D1", {}};
  demo::DemoInstruction mill{"cPickUpPassengers", "T2", "", "D2", {}};
  // The "1" becomes "Picking Up Here" Yes, while the "0" of the town becomes No. The "5400" gives
  // the Departure Time row, and the town's empty value gives none.
  mill.targets.push_back({"Mill", "Mill siding", "Default", "1", "5400", {"W1"}});
  demo::DemoInstruction town{"cPickUpPassengers", "T3", "", "", {}};
  town.targets.push_back({"Town", "Town platform", "Default", "0", "", {}});
  c.instructions = {start, mill, town};
  return c;
}

TEST(ScenarioDetailsRows, ListsEveryConsistWithItsOriginTimesAndInstructions) {
  demo::DemoConsist ai;
  ai.serviceName = "Empty stock";
  ai.serviceClass = "9";
  // This ribbon is not in the index, so the Origin falls back to the tile, written with a sign and
  // six digits: -5 and 12 become -000005+000012.
  ai.ribbon = "rib-unknown";
  ai.tileX = "-5";
  ai.tileZ = "12";
  ai.withInstructions = false;
  // 30000 s is 500 minutes, or 0820. With no instructions there is no due time to add, so the
  // arrival shows the same.
  ai.startTime = "30000";
  demo::DemoConsist loose;
  loose.ribbon = "rib-1";  // loose consists have no driver: no service, times or instructions
  const std::string xml = demo::DetailsScenarioXml({PlayerService(), ai, loose});
  // An index line is the place text, a comma and the ribbon, ended by CR LF. The player's RIB-1 is
  // found under rib-1, so ribbons are compared without regard to case.
  const trackindex::TrackIndex index = trackindex::TrackIndex::Read("North Box - Tunnel,rib-1\r\n");

  const scenariodetails::Listing all = scenariodetails::ListConsists(xml, true, index, "English");
  // The order of the rows is part of the check. For the mill the instruction texts follow the
  // stop, while for the town, which has no due time, T3 comes before the location. Empty texts
  // give no row. Some labels end in a space, which counts in the comparison.
  const std::vector<Row> expected = {
      {"Service Name", "Coal & Ore", Look::BoldRed},
      {"Service Class", "Hight-speed Freight"},
      {"Final Destination", "Port", Look::BoldBlue},
      {"Picking Up ", "Yes"},
      {"Origin", "North Box - Tunnel"},
      {"Start Time", "2330"},
      {"Arrival Time ", "2500"},
      {"Triggered Instructions", "T1"},
      {"Untriggered Instructions", "U1"},
      {"Drivers Instructions", "D1"},
      {"Location", "Mill siding", Look::BoldBlue},
      {"Picking Up Here", "Yes"},
      {"Departure Time ", "2500"},
      {"Triggered Instructions", "T2"},
      {"Drivers Instructions", "D2"},
      {"Triggered Instructions", "T3"},
      {"Location", "Town platform", Look::BoldBlue},
      {"Picking Up Here", "No"},
      {"Service Name", "Empty stock", Look::BoldRed},
      {"Service Class", "Empty Stock"},
      {"Final Destination", "Yard", Look::BoldBlue},
      {"Picking Up ", "No"},
      {"Origin", "On Track in tile -000005+000012"},
      {"Start Time", "0820"},
      {"Arrival Time ", "0820"},
      {"Service Name", "Loose Consist"},
      {"Final Destination", "Not Shown", Look::BoldBlue},
      {"Picking Up ", "No"},
      {"Origin", "North Box - Tunnel"},
  };
  EXPECT_EQ(all.rows, expected);
  EXPECT_EQ(all.services, (std::vector<std::string>{"Coal & Ore", "Empty stock", "Loose Consist"}));
  EXPECT_EQ(all.player, "Coal & Ore");

  const scenariodetails::Listing services = scenariodetails::ListConsists(xml, false, index, "English");
  // The last four expected rows are those of the loose consist. The 4 must change with them, and
  // the loose consist must stay last in the XML.
  EXPECT_EQ(services.rows, std::vector<Row>(expected.begin(), expected.end() - 4));
  EXPECT_EQ(services.services, (std::vector<std::string>{"Coal & Ore", "Empty stock"}));
  EXPECT_TRUE(scenariodetails::ListConsists("<cRecordSet/>", true, index, "English").rows.empty())
      << "no </cConsist>, no consist";
}

TEST(ScenarioDetailsRows, ServiceClassNamesAndWhatHasNoRow) {
  // Runs one step beyond both ends: 0 to 10 have a name, while -1 and 11 get no Service Class row,
  // so Final Destination moves up to second place.
  for (int value = -1; value <= 11; ++value) {
    demo::DemoConsist c;
    c.serviceName = "S";
    c.serviceClass = std::to_string(value);
    c.tileX = "";  // no tile and no index entry: no Origin row
    c.withInitialRV = false;
    const scenariodetails::Listing l =
        scenariodetails::ListConsists(demo::DetailsScenarioXml({c}), false, trackindex::TrackIndex(), "English");
    ASSERT_GE(l.rows.size(), 2u);
    const bool named = value >= 0 && value <= 10;
    EXPECT_EQ(l.rows[1].label, named ? "Service Class" : "Final Destination") << value;
    if (named) { EXPECT_EQ(l.rows[1].value, scenariodetails::ServiceClassNames[value]); }
    for (const Row& r : l.rows) EXPECT_NE(r.label, "Origin") << value;
    EXPECT_EQ(l.rows[l.rows.size() - 2], (Row{"Start Time", ""})) << "no InitialRV: no start time";
  }
  EXPECT_STREQ(scenariodetails::ServiceClassNames[4], "Hight-speed Freight");
  // A service named Loose Consist in any capitals is a loose one.
  demo::DemoConsist named;
  named.serviceName = "LOOSE consist";
  // The true asks for loose consists. With false this one would be left out and the rows would be
  // empty, so front() and back() could not be used.
  const scenariodetails::Listing l =
      scenariodetails::ListConsists(demo::DetailsScenarioXml({named}), true, trackindex::TrackIndex(), "English");
  EXPECT_EQ(l.rows.front(), (Row{"Service Name", "LOOSE consist"}));
  // Origin comes last only when no time rows follow it. The index is empty here, so the text comes
  // from the consist's default tile.
  EXPECT_EQ(l.rows.back().label, "Origin") << "no times or instructions";
}

TEST(ScenarioDetailsTimetable, SetsEveryTimetabledValue) {
  std::string xml = "<a><Timetabled d:type=\"bool\">0</Timetabled><TIMETABLED>0</TIMETABLED><Timetabled/>"
                    "<b>keep</b><Timetabled>1</Timetabled></a>";
  // The count takes in each element that has a value, even the one already at 1, which makes
  // three. The self-closed one has no value to set and is neither counted nor changed. Attributes
  // and the capitals of the tag are kept.
  EXPECT_EQ(scenariodetails::SetTimetabled(xml), 3);
  EXPECT_EQ(xml, "<a><Timetabled d:type=\"bool\">1</Timetabled><TIMETABLED>1</TIMETABLED><Timetabled/>"
                 "<b>keep</b><Timetabled>1</Timetabled></a>");
  std::string none = "<a/>";
  EXPECT_EQ(scenariodetails::SetTimetabled(none), 0);
  EXPECT_EQ(none, "<a/>");
}

}  // namespace
