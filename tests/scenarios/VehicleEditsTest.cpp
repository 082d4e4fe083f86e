// The scenario editor's vehicle and consist edits on scenario texts: flip, delete and
// duplicate a vehicle, rename a service, replace whole values, the trigger distance.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scenarios/ScenariosDemo.h"
#include "scenarios/StockSwap.h"
#include "scenarios/VehicleEdits.h"
#include "scenarios/XmlElements.h"

namespace {

using demo::EditorConsist;

// An empty number leaves the UniqueNumber element out altogether, which is how the vehicle without
// a number is made. The vehicle's Name stands outside cWagon, as a sibling of it.
std::string Vehicle(const std::string& flipped, const std::string& number, const std::string& name) {
  std::string v = "<cOwnedEntity><cWagon><Flipped d:type=\"bool\">" + flipped + "</Flipped>";
  if (!number.empty()) v += "<UniqueNumber d:type=\"cDeltaString\">" + number + "</UniqueNumber>";
  return v + "</cWagon><Name d:type=\"cDeltaString\">" + name + "</Name></cOwnedEntity>";
}

// Collects the names by asking for slot 0, 1, 2 and so on until no block is found. The loop has no
// other end, so FindVehicleBlock must report a slot past the consist's last vehicle as not found,
// and not run on into the next consist.
std::vector<std::string> NamesOf(const std::string& xml, long consist) {
  std::vector<std::string> names;
  for (long k = 0;; ++k) {
    const scenarios::VehicleBlock b = scenarios::FindVehicleBlock(xml, consist, k);
    if (!b.Found()) break;
    names.push_back(scenarios::VehicleName(xml.substr(b.start, b.end - b.start)));
  }
  return names;
}

}  // namespace

// A block holds positions in the text it was found in. An edit can move what follows, so blocks
// are looked up again after each change and not reused.
TEST(VehicleEdits, FlipDeleteAndDuplicateActOnTheVehicleBlockAlone) {
  const std::string xml = "<cConsist d:id=\"1\">" + Vehicle("0", "41", "A") + Vehicle("1", "D1015", "B") +
                          Vehicle("2", "", "C") + "</cConsist><cConsist d:id=\"2\">" + Vehicle("0", "7", "D") +
                          "</cConsist>";
  const struct {
    long slot;
    // An empty string stands for a flip that is refused: the value is neither 0 nor 1 and the text
    // stays untouched.
    std::string flippedTo;
  } flips[] = {{0, "1"}, {1, "0"}, {2, ""}};
  for (const auto& f : flips) {
    std::string text = xml;
    EXPECT_EQ(scenarios::FlipVehicle(text, scenarios::FindVehicleBlock(text, 0, f.slot)), f.flippedTo);
    if (!f.flippedTo.empty()) {
      EXPECT_NE(text, xml);
      // The second flip has to restore the text exactly, which also shows that the first one
      // changed nothing beside the value.
      scenarios::FlipVehicle(text, scenarios::FindVehicleBlock(text, 0, f.slot));
    }
    EXPECT_EQ(text, xml) << "flipped twice, or a value that is neither 0 nor 1: as before";
  }

  std::string deleted = xml;
  // With slot 0 gone, B and C move up to slots 0 and 1, and the second consist must still be found
  // as consist 1.
  scenarios::DeleteVehicle(deleted, scenarios::FindVehicleBlock(deleted, 0, 0));
  EXPECT_EQ(NamesOf(deleted, 0), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(NamesOf(deleted, 1), std::vector<std::string>{"D"});

  const struct {
    long slot;
    // The number DuplicateVehicle returns for the copy. 41 becomes 44, which is 41 + 3, while
    // D1015, which starts with a letter, becomes a plain 3, as if counted from 0. A vehicle
    // without a number gives nullopt.
    std::optional<std::string> number;
    std::vector<std::string> names;
  } copies[] = {
      {0, "44", {"A", "A", "B", "C"}},
      {1, "3", {"A", "B", "B", "C"}},
      {2, std::nullopt, {"A", "B", "C", "C"}},  // no number: copied as it is, the last one inside the consist
  };
  for (const auto& c : copies) {
    std::string text = xml;
    const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(text, 0, c.slot);
    const std::string original = text.substr(block.start, block.end - block.start);
    EXPECT_EQ(scenarios::DuplicateVehicle(text, block), c.number);
    EXPECT_EQ(NamesOf(text, 0), c.names);
    EXPECT_EQ(NamesOf(text, 1), std::vector<std::string>{"D"});
    // The copy stands directly behind its original, so it is found at the next slot and the later
    // vehicles move down by one.
    const scenarios::VehicleBlock copy = scenarios::FindVehicleBlock(text, 0, c.slot + 1);
    const std::string copied = text.substr(copy.start, copy.end - copy.start);
    // Without a number the copy must match the original character for character; otherwise the
    // number written into it must be the one returned.
    if (!c.number) EXPECT_EQ(copied, original);
    else EXPECT_EQ(scenarios::ValueOf(copied, scenarios::FindElement(copied, "UniqueNumber", 0)), *c.number);
  }
}

TEST(VehicleEdits, ARenameWritesEveryLanguageOfTheConsistsOwnServiceAndWholeValuesOnly) {
  EditorConsist ai, loose;
  // The five names all differ at the start, so a language that the rename passes over would keep
  // its old name and show up below.
  ai.names = {"Coal", "Charbon", "Carbone", "Kohle", "Carbon"};
  loose.loose = true;
  // This wagon bears the same name as the service, so a rename reaching beyond its own consist
  // would be caught.
  loose.vehicles = {demo::EditorStock("P", "Q", "RV\\W.xml", "Coal", "1")};
  std::string xml = demo::EditorScenarioXml({loose, ai});
  // The loose consist comes first and has no service to rename, so the call reports false.
  EXPECT_FALSE(scenarios::RenameService(xml, scenarios::FindConsistBlock(xml, 0), "X"));
  // The new name loses its outer blanks and is taken as XML text already: the &amp; goes in as it
  // is, without being escaped a second time.
  ASSERT_TRUE(scenarios::RenameService(xml, scenarios::FindConsistBlock(xml, 1), "  Coal &amp; Ore "));
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(xml, 1);
  // The search is limited to the consist, and the language elements are then sought only inside
  // the value of the service name found there.
  const scenarios::Element service = scenarios::FindElement(xml, "ServiceName", consist.start, consist.end);
  for (const char* language : {"English", "French", "Italian", "German", "Spanish"})
    EXPECT_EQ(scenarios::ValueOf(xml, scenarios::FindElement(xml, language, service.valueStart, service.valueEnd)),
              "Coal &amp; Ore")
        << language;
  EXPECT_EQ(scenarios::VehicleName(xml.substr(scenarios::FindVehicleBlock(xml, 0, 0).start)), "Coal")
      << "the loose consist's wagon keeps its name";

  std::string properties = "<a>Coal</a><b>coal</b><c>Coal train</c><d>The Coal</d>";
  // The old value is compared without regard to letter case, but it must fill the whole element.
  // Coal and coal are replaced, which makes the count 2, while "Coal train" and "The Coal" merely
  // contain it.
  EXPECT_EQ(scenarios::ReplaceWholeValues(properties, "COAL", "Ore"), 2);
  EXPECT_EQ(properties, "<a>Ore</a><b>Ore</b><c>Coal train</c><d>The Coal</d>");
}

TEST(VehicleEdits, TheTriggerDistanceIsShownAsTheRootAndStoredAsTheSquare) {
  // A stored 10000 is shown as 100, and a typed 150 is written as 22500. A negative square has no
  // root and is shown as 0, 2.5e3 is read with its exponent as 2500, and 12.345 squared keeps all
  // its decimals.
  const struct {
    std::string stored;
    double shown;
    double typed;
    std::string written;
  } cases[] = {
      {"10000", 100, 150, "22500"}, {"0", 0, 0, "0"}, {"-25", 0, 1.5, "2.25"}, {"2.5e3", 50, 12.345, "152.399025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    std::string xml = "<cConsist d:id=\"1\"><StartTriggerDistanceFromPlayerSquared d:type=\"sFloat32\">" + c.stored +
                      "</StartTriggerDistanceFromPlayerSquared></cConsist>";
    const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(xml, 0);
    const std::optional<scenarios::TriggerDistance> trigger = scenarios::FindTriggerDistance(xml, consist);
    ASSERT_TRUE(trigger);
    EXPECT_DOUBLE_EQ(trigger->metres, c.shown);
    scenarios::WriteTriggerDistance(xml, *trigger, c.typed);
    // The angle brackets on both sides pin the whole value; without them 2.25 would also be found
    // inside a longer number.
    EXPECT_NE(xml.find(">" + c.written + "<"), std::string::npos) << xml;
  }
  // The element stands behind the consist's end tag, so a search that is not limited to the block
  // would wrongly find it.
  const std::string none = "<cConsist d:id=\"1\"></cConsist><StartTriggerDistanceFromPlayerSquared>4"
                           "</StartTriggerDistanceFromPlayerSquared>";
  EXPECT_FALSE(scenarios::FindTriggerDistance(none, scenarios::FindConsistBlock(none, 0)))
      << "another consist's element is not this one's";
}

TEST(VehicleEdits, FurtherRenumberedVehiclesKeepTheBeginningAndDrawThreeDigits) {
  // The last three digits are replaced: 12345 keeps 12 and gets 002 for a draw of 0 and 501 for
  // 0.5. A draw just below 1 gives 1000, which has four digits, so the result grows to 121000. The
  // number 12 is too short to lose three digits and comes back unchanged. The draw is passed in,
  // which makes the outcome repeatable.
  const struct {
    std::string number;
    double draw;
    std::string next;
  } cases[] = {{"12345", 0, "12002"}, {"12345", 0.5, "12501"}, {"12345", 0.9999999, "121000"}, {"12", 0.5, "12"}};
  for (const auto& c : cases) EXPECT_EQ(scenarios::NextVehicleNumber(c.number, c.draw), c.next) << c.number;
}

TEST(VehicleEdits, StartSpeedsAreShownInMphAndStoredInMetresPerSecondRoundedDown) {
  // 13 metres per second are about 29.08 mph and are shown as 29, while 13.4112 must give 30 and
  // not fall to 29 through a rounding error. Empty and non-numeric texts count as 0.
  const struct {
    const char* stored;
    long mph;
  } shown[] = {{"13", 29}, {"8.9408", 20}, {"0", 0}, {"", 0}, {"fast", 0}, {"13.4112", 30}};
  for (const auto& s : shown) EXPECT_EQ(scenarios::SpeedInMph(s.stored), s.mph) << s.stored;
  // 30 mph are about 13.41 metres per second and are stored as 13, and 29 mph, about 12.96, as 12.
  // The two directions are therefore not inverse: a typed 30 is shown as 29 afterwards. In "45
  // mph" the leading number counts.
  const struct {
    const char* typed;
    const char* stored;
  } typed[] = {{"30", "13"}, {"29", "12"}, {"0", "0"}, {"abc", "0"}, {"45 mph", "20"}};
  for (const auto& t : typed) EXPECT_EQ(scenarios::SpeedToStore(t.typed), t.stored) << t.typed;
}

TEST(VehicleEdits, StartSpeedsAreFoundInTheirOwnConsist) {
  auto stock = [](const std::string& name, const std::string& speed) {
    demo::EditorVehicle v = demo::EditorStock("P", "Q", "RV\\" + name + ".xml", name, name + "1");
    v.speed = speed;
    return v;
  };
  // Each consist has different speeds, so a value taken from the wrong place can be recognised by
  // its number alone.
  EditorConsist driven, ai, loose, bare;
  driven.player = true;
  driven.vehicles = {stock("Loco", "13"), stock("Wagon", "5")};
  ai.names = {"Ore train"};
  ai.startSpeed = "8.9408";
  ai.vehicles = {stock("Ore", "7")};
  loose.loose = true;
  loose.vehicles = {stock("Loose", "3")};
  bare.names = {"No speeds"};
  const std::string xml = demo::EditorScenarioXml({driven, ai, loose, bare});
  auto value = [&](const scenarios::Element& e) { return e.Found() ? scenarios::ValueOf(xml, e) : "<none>"; };
  EXPECT_EQ(value(scenarios::FindDrivenSpeed(xml, 0)), "13") << "the first vehicle's";
  EXPECT_EQ(value(scenarios::FindDrivenSpeed(xml, 1)), "7");
  EXPECT_EQ(value(scenarios::FindDrivenSpeed(xml, 3)), "<none>") << "no vehicle";
  // Only the ai consist was given a start speed. The vehicle speeds of the driven and loose
  // consists must not be taken for one.
  const struct {
    long consist;
    const char* speed;
  } starts[] = {{0, "<none>"}, {1, "8.9408"}, {2, "<none>"}, {3, "<none>"}};
  for (const auto& s : starts)
    EXPECT_EQ(value(scenarios::FindStartSpeed(xml, scenarios::FindConsistBlock(xml, s.consist))), s.speed) << s.consist;
}

TEST(VehicleEdits, ASavedLooseConsistIsOneWholeBlockAndGoesBehindTheFirstConsist) {
  const std::string block = "<cConsist d:id=\"9\"><Name>L</Name></cConsist>";
  // Blanks and line breaks around the block are allowed. Refused are a second block, other
  // elements before or after, a missing end tag and an inner element left open, since each of
  // these would spoil the scenario it is inserted into.
  const struct {
    std::string text;
    bool one;
  } files[] = {
      {block, true},
      {"\r\n  " + block + "\r\n", true},
      {"", false},
      {"plain text", false},
      {"<cConsist d:id=\"9\"><Name>L</Name>", false},
      {block + block, false},
      {"<x/>" + block, false},
      {block + "<x/>", false},
      {"<cConsist d:id=\"9\"><Name>L</cConsist>", false},
  };
  for (const auto& f : files) EXPECT_EQ(scenarios::IsOneConsistBlock(f.text), f.one) << f.text;

  // The block comes with a line break at both ends and the first consist is followed by one too.
  // The result has a single break on either side of the block, so no blank line appears.
  std::string xml = "<Record>\r\n<cConsist d:id=\"1\">A</cConsist>\r\n<cConsist d:id=\"2\">B</cConsist>\r\n</Record>";
  ASSERT_TRUE(scenarios::InsertAfterFirstConsist(xml, "\r\n" + block + "\r\n"));
  EXPECT_EQ(xml, "<Record>\r\n<cConsist d:id=\"1\">A</cConsist>\r\n" + block +
                     "\r\n<cConsist d:id=\"2\">B</cConsist>\r\n</Record>");
  // With no break in the text or the block, none is added.
  std::string tight = "<cConsist d:id=\"1\">A</cConsist><cConsist d:id=\"2\">B</cConsist>";
  ASSERT_TRUE(scenarios::InsertAfterFirstConsist(tight, block));
  EXPECT_EQ(tight, "<cConsist d:id=\"1\">A</cConsist>" + block + "<cConsist d:id=\"2\">B</cConsist>");
  // Without a consist there is no place to insert at: the call reports false and leaves the text
  // alone.
  std::string none = "<Record></Record>";
  EXPECT_FALSE(scenarios::InsertAfterFirstConsist(none, block));
  EXPECT_EQ(none, "<Record></Record>");
}
