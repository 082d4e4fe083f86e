// The stock scanners' text work without a window: vehicle entries of a scenario, the
// parts of an identifier, the lamp reader and the packager's rows, the all-routes
// entries and their distinct list.
#include <gtest/gtest.h>

#include <optional>

#include "foundation/SharedState.h"
#include "foundation/StringOrder.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/StockScan.h"

using namespace stockscan;

namespace {

std::string Ref(const std::string& provider, const std::string& product, const std::string& id) {
  return "<BlueprintID>\r\n<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n<BlueprintSetID>\r\n"
         "<iBlueprintLibrary-cBlueprintSetID>\r\n<Provider d:type=\"cDeltaString\">" + provider +
         "</Provider>\r\n<Product d:type=\"cDeltaString\">" + product +
         "</Product>\r\n</iBlueprintLibrary-cBlueprintSetID>\r\n</BlueprintSetID>\r\n"
         "<BlueprintID d:type=\"cDeltaString\">" + id +
         "</BlueprintID>\r\n</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n</BlueprintID>\r\n";
}

// A child of a vehicle blueprint in the converter's layout; `place` holds matrix values
// 13, 14 and 15.
std::string Child(const std::string& name, const std::string& lamp, const std::array<std::string, 3>& place) {
  std::string x = "<cEntityContainerBlueprint-sChild>\r\n<ChildName d:type=\"cDeltaString\">" + name +
                  "</ChildName>\r\n" + Ref("Lampco", "Lamps", lamp) + "<Matrix>\r\n<cHcRMatrix4x4>\r\n<Element>\r\n";
  const std::string values[16] = {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0",
                                  place[0], place[1], place[2], "1"};
  for (const std::string& v : values)
    x += "<e d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\" d:precision=\"string\">" + v + "</e>\r\n";
  return x + "</Element>\r\n</cHcRMatrix4x4>\r\n</Matrix>\r\n</cEntityContainerBlueprint-sChild>\r\n";
}

std::string Blueprint(const std::string& children) {
  return "<?xml version=\"1.0\"?>\r\n<cBlueprintLoader>\r\n<Name d:type=\"cDeltaString\">Van</Name>\r\n<Children>\r\n" +
         children + "</Children>\r\n</cBlueprintLoader>\r\n";
}

const std::string kHead1 = Child("HeadLamp 4", "Lamps\\Head.xml", {"0.75", "1.5", "10.25"});
const std::string kHead2 = Child("Headlamp 5", "Lamps\\Head2.xml", {"-0.75", "1.5", "10.25"});
const std::string kTail = Child("TailLamp", "Lamps\\Tail.xml", {"0.25", "1.75", "-4.5"});

class StockScanTest : public ::testing::Test {
 protected:
  StockScanTest() { ResetSharedState(); }
  ~StockScanTest() override { ResetSharedState(); }
};

TEST_F(StockScanTest, VehicleEntriesSkipEmptyValuesAndKeepTheirOwnProvider) {
  const std::string xml = "<cRecordSet>\r\n" + Ref("Alpha", "One", "RailVehicles\\A.xml") +
                          Ref("Beta", "Two", "") + Ref("Gamma &amp; Co", "Thr&amp;ee", "RailVehicles\\B &amp; C.XML") +
                          "</cRecordSet>\r\n";
  const std::vector<VehicleEntry> entries = ReadVehicleEntries(xml);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].provider + "|" + entries[0].product + "|" + entries[0].value, "Alpha|One|RailVehicles\\A.xml");
  EXPECT_EQ(entries[1].provider + "|" + entries[1].product + "|" + entries[1].value,
            "Gamma &amp; Co|Thr&amp;ee|RailVehicles\\B &amp; C.XML");
  // The stock list of the listed scenarios decodes product and identifier, not the
  // provider, and keeps an upper-case extension.
  EXPECT_EQ(ScenarioStockRow(entries[1], "Name\twith tab", "f1"),
            "Gamma &amp; Co\\Thr&ee\\RailVehicles\\B & C.XML\tName\twith tab\tf1");
  EXPECT_EQ(ScenarioStockRow(entries[0], "S", "f"), "Alpha\\One\\RailVehicles\\A.bin\tS\tf");
  // An unfinished element ends the walk.
  EXPECT_TRUE(ReadVehicleEntries("<BlueprintID d:type=\"cDeltaString\">never closed").empty());
}

// The worker's reader gives the same entries as the reporting one, and nothing where a
// reference's provider or product cannot be cut (the reporting reader then names it).
TEST_F(StockScanTest, QuietReaderMatchesTheReportingOneOrGivesUp) {
  const std::string good = Ref("Alpha", "One", "RailVehicles\\A.xml") + Ref("Beta", "Two", "") +
                           Ref("Gamma", "Three", "RailVehicles\\B.xml");
  const std::optional<std::vector<VehicleEntry>> quiet = ReadVehicleEntriesQuietly(good);
  ASSERT_TRUE(quiet.has_value());
  const std::vector<VehicleEntry> reported = ReadVehicleEntries(good);
  ASSERT_EQ(quiet->size(), 2u);
  ASSERT_EQ(reported.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*quiet)[i].value, reported[i].value);
    EXPECT_EQ((*quiet)[i].position, reported[i].position);
    EXPECT_EQ((*quiet)[i].provider, reported[i].provider);
    EXPECT_EQ((*quiet)[i].product, reported[i].product);
  }
  EXPECT_EQ(ReadVehicleEntriesQuietly("no vehicles")->size(), 0u);

  const std::string noProvider = "<BlueprintID d:type=\"cDeltaString\">RailVehicles\\A.xml</BlueprintID>";
  const std::string noProduct =
      "<Provider d:type=\"cDeltaString\">Alpha</Provider><BlueprintID d:type=\"cDeltaString\">A.xml</BlueprintID>";
  for (const std::string& broken : {noProvider, noProduct, noProvider + good}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(ReadVehicleEntriesQuietly(broken).has_value());
  }

  // The reader that goes on past such a reference lists every entry and names those the
  // window must read again.
  std::vector<std::size_t> unread;
  EXPECT_EQ(ReadVehicleEntriesQuietly(good, unread).size(), 2u);
  EXPECT_TRUE(unread.empty());
  const std::vector<VehicleEntry> marked = ReadVehicleEntriesQuietly(good + noProvider + good, unread);
  ASSERT_EQ(marked.size(), 5u);
  EXPECT_EQ(unread, (std::vector<std::size_t>{}));  // the earlier reference's provider stands before it
  unread.clear();
  const std::vector<VehicleEntry> first = ReadVehicleEntriesQuietly(noProvider + good + noProduct, unread);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(unread, (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(first[1].provider + "|" + first[1].product, "Alpha|One");
  EXPECT_EQ(first[2].value, "RailVehicles\\B.xml");
}

TEST_F(StockScanTest, IdentifierPartsAndSuffixLists) {
  struct Case {
    std::string id, stem, suffix;
    bool excluded, lamp;
  };
  const Case cases[] = {
      {"RailVehicles\\Coal\\HTA_DEAD.xml", "HTA_DEAD", "_DEAD", true, false},
      {"RailVehicles\\Coal\\HTA_dead.xml", "HTA_dead", "_dead", false, false},
      {"RailVehicles\\Vans\\Van_Rear.xml", "Van_Rear", "_Rear", false, true},
      {"RailVehicles\\Vans\\Van_XP-Perishable.xml", "Van_XP-Perishable", "_XP-Perishable", false, true},
      {"RailVehicles\\Wagons\\HTA.xml", "HTA", "", false, false},
      {"Rail_Vehicles\\Wagons\\HTA.xml", "HTA", "_Vehicles\\Wagons\\HTA", false, false},
      {"V\\W_MT.xml", "W_MT", "_MT", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const IdentifierParts parts = SplitIdentifier(c.id);
    EXPECT_EQ(parts.base, c.id.substr(0, c.id.size() - 4));
    EXPECT_EQ(parts.stem, c.stem);
    EXPECT_EQ(parts.suffix, c.suffix);
    EXPECT_EQ(IsExcludedSuffix(parts.suffix), c.excluded);
    EXPECT_EQ(IsLampSuffix(parts.suffix), c.lamp);
  }
}

// The packager's row of each kind of vehicle, as CheckStock builds it: the excluded
// "_DEAD" vehicle is not read, "_Rear" takes its tail lamp, two head lamps fill both
// numbers and six values, a lamp code without lamps gives empty fields, and a plain
// vehicle gets nothing even though its blueprint carries lamps.
struct RowCase {
  std::string id, blueprint, row;
  bool lightPack;
};
const std::vector<RowCase>& RowCases() {
  static const std::vector<RowCase> cases = {
      {"W\\HTA_DEAD.xml", Blueprint(kHead1 + kHead2 + kTail), "P\\Q\\W\\HTA_DEAD.xml,0,0,,,,,,,,,", false},
      {"W\\Van_Rear.xml", Blueprint(kTail),
       "P\\Q\\W\\Van_Rear.xml,0,0,0.25,1.75,-4.5,0,0,0,Lampco,Lamps,Lamps\\Tail.xml", true},
      {"W\\Mk1_XP-Pass.xml", Blueprint(kHead1 + kHead2 + kTail),
       "P\\Q\\W\\Mk1_XP-Pass.xml,4,5,0.75,1.5,10.25,-0.75,1.5,10.25,Lampco,Lamps,Lamps\\Head.xml", true},
      {"W\\Parcels_Parcel.xml", Blueprint(""), "P\\Q\\W\\Parcels_Parcel.xml,0,0,,,,,,,,,", true},
      {"W\\Parcels_Parcel.xml", "", "P\\Q\\W\\Parcels_Parcel.xml,0,0,,,,,,,,,", true},  // blueprint missing
      {"W\\HTA.xml", Blueprint(kHead1 + kHead2 + kTail), "P\\Q\\W\\HTA.xml,0,0,,,,,,,,,", false},
      {"W\\HTA_dead.xml", Blueprint(kHead1 + kTail), "P\\Q\\W\\HTA_dead.xml,0,0,,,,,,,,,", false},
      // One head lamp and a tail lamp: the tail lamp replaces the head lamp's data.
      {"W\\Coach_Stop-Pass.xml", Blueprint(kHead1 + kTail),
       "P\\Q\\W\\Coach_Stop-Pass.xml,0,0,0.25,1.75,-4.5,0,0,0,Lampco,Lamps,Lamps\\Tail.xml", true},
      // A second lamp also written "HeadLamp" is no second head lamp; without a tail lamp
      // the first lamp's data stays.
      {"W\\Coach_Parcel.xml", Blueprint(kHead1 + Child("HeadLamp 6", "Lamps\\Other.xml", {"9", "9", "9"})),
       "P\\Q\\W\\Coach_Parcel.xml,4,0,0.75,1.5,10.25,,,,Lampco,Lamps,Lamps\\Head.xml", true},
  };
  return cases;
}

TEST_F(StockScanTest, RowsOfEachKindOfVehicle) {
  for (const RowCase& c : RowCases()) {
    SCOPED_TRACE(c.id);
    LightPackNeeded = false;
    const IdentifierParts parts = SplitIdentifier(c.id);
    LampOutputs lamps;
    if (!IsExcludedSuffix(parts.suffix)) HasItLights(c.blueprint, parts.suffix, lamps);
    EXPECT_EQ(StockRow("P", "Q", c.id, lamps), c.row);
    EXPECT_EQ(LightPackNeeded, c.lightPack);
  }
}

// The worker's lamp read gives every kind of vehicle the same row, reports nothing and
// leaves the light-pack flag to its caller; where a step fails it gives up, and the
// reporting read of the same text reports that step.
TEST_F(StockScanTest, QuietLampReadMatchesTheReportingOneOrGivesUp) {
  for (const RowCase& c : RowCases()) {
    SCOPED_TRACE(c.id);
    const IdentifierParts parts = SplitIdentifier(c.id);
    if (IsExcludedSuffix(parts.suffix)) continue;
    LightPackNeeded = false;
    LampOutputs lamps;
    ui::Script script;
    EXPECT_TRUE(ReadLampsQuietly(c.blueprint, parts.suffix, lamps));
    EXPECT_EQ(StockRow("P", "Q", c.id, lamps), c.row);
    EXPECT_FALSE(LightPackNeeded);
    EXPECT_TRUE(script.Shown().empty());
  }

  // A tail lamp without its blueprint reference (no "Provider" after it), a lamp whose
  // 13th matrix value is never closed, and a lamp reference whose identifier is never
  // closed.
  const std::string noReference =
      "<ChildName d:type=\"cDeltaString\">TailLamp</ChildName>\r\n" +
      kTail.substr(kTail.find("<Matrix>"));
  std::string unclosed = kHead1;
  unclosed = unclosed.substr(0, unclosed.find("0.75") + 4);
  std::string noIdentifierEnd = kTail;
  for (std::size_t at; (at = noIdentifierEnd.find("</BlueprintID>")) != std::string::npos;)
    noIdentifierEnd.erase(at, std::string("</BlueprintID>").size());
  struct Broken {
    std::string name, text;
  };
  for (const Broken& b : {Broken{"no reference", Blueprint(noReference)}, Broken{"unclosed value", unclosed},
                          Broken{"no identifier end", Blueprint(noIdentifierEnd)}}) {
    SCOPED_TRACE(b.name);
    {
      LampOutputs quiet;
      ui::Script none;
      EXPECT_FALSE(ReadLampsQuietly(b.text, "_Rear", quiet));
      EXPECT_TRUE(none.Shown().empty());
    }
    // The reporting read tells the one failing step, under its own name.
    ui::Script script;
    script.Answer(ui::vbOK, "HasItLights");
    LampOutputs reported;
    HasItLights(b.text, "_Rear", reported);
    EXPECT_EQ(script.Remaining(), 0u);
  }
}

TEST_F(StockScanTest, AllRoutesEntryDecodesOnlyWhenTheStoredNameIsMissing) {
  const VehicleEntry stored{"RailVehicles\\Tank &amp; Co.xml", 1, "Smith &amp; Co", "Heritage"};
  // Only the decoded provider exists: the entry names it.
  EXPECT_EQ(AllRoutesStockEntry(stored, "C:\\Sim",
                                [](const std::string& p) { return p == "C:\\Sim\\Assets\\Smith & Co\\Heritage\\RailVehicles\\Tank & Co.bin"; }),
            "Smith & Co\\Heritage\\RailVehicles\\Tank & Co.bin");
  // The stored name exists: kept as written (only the identifier is decoded).
  EXPECT_EQ(AllRoutesStockEntry(stored, "C:\\Sim", [](const std::string&) { return true; }),
            "Smith &amp; Co\\Heritage\\RailVehicles\\Tank & Co.bin");
  // An upper-case extension is kept.
  const VehicleEntry upper{"RailVehicles\\HTA.XML", 1, "P", "Q"};
  EXPECT_EQ(AllRoutesStockEntry(upper, "C:\\Sim", [](const std::string&) { return true; }), "P\\Q\\RailVehicles\\HTA.XML");
}

TEST_F(StockScanTest, DistinctStockKeepsOneOfEveryEntryIgnoringLetterCase) {
  std::vector<std::string> raw;
  for (int i = 0; i < 1200; ++i) raw.push_back("P\\Q\\Wagon" + std::to_string(i % 600) + ".bin");
  raw.push_back("p\\q\\WAGON5.bin");
  raw.push_back("A\\B\\First.bin");
  const std::vector<std::string> distinct = DistinctStock(raw);
  ASSERT_EQ(distinct.size(), 601u);  // more than the first 501 slots
  EXPECT_EQ(distinct.front(), "A\\B\\First.bin");
  int wagon5 = 0;
  for (const std::string& d : distinct)
    if (d == "P\\Q\\Wagon5.bin" || d == "p\\q\\WAGON5.bin") ++wagon5;
  EXPECT_EQ(wagon5, 1);
  EXPECT_TRUE(DistinctStock({}).empty());
}

// Thousands of entries of a few dozen vehicles: the names are sorted, not every entry.
TEST_F(StockScanTest, DistinctStockSortsTheNamesOnceEachWhereNoTwoSortAlike) {
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("P\\Q\\Wagon" + std::to_string((i * 37) % 50) + ".bin");
  std::vector<std::string> raw;
  for (int i = 0; i < 13000; ++i) raw.push_back(names[static_cast<std::size_t>((i * 7) % 50)]);
  std::vector<std::string> sorted = names;
  QuickSortStrings(sorted, 0, static_cast<long>(sorted.size()) - 1);
  const long long before = StringComparisons();
  EXPECT_EQ(DistinctStock(raw), sorted);
  EXPECT_LT(StringComparisons() - before, 50 * 50);
}

}  // namespace
