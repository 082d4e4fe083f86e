// The saved-consist file without the window: reading every record into rows, rebuilding
// the whole text, appending one record, the name encoder and the save with its backups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/SerzCodec.h"
#include "foundation/Converter.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "scenarios/SavedConsists.h"
#include "scenarios/SavedConsistsDemo.h"
#include "scenarios/SavedConsistsFixture.h"
#include "support/FaultyConverter.h"
#include "support/ScriptNames.h"

namespace fs = std::filesystem;
using savedconsists::Row;

namespace savedconsists {
void PrintTo(const Row& r, std::ostream* out) {
  *out << "{" << r.name << "|" << r.key << "|" << r.id << "|" << r.provider << "|" << r.product << "|" << r.path
       << "|" << r.flip << "|" << r.entryId << "}";
}
}  // namespace savedconsists

namespace {

const std::string kEngine = "RailVehicles\\Diesel\\Class37\\Class37.xml";
const std::string kHta = "RailVehicles\\Freight\\HTA\\HTA.xml";
const std::string kTea = "RailVehicles\\xmlTanks\\TEA\\TEA.xml";
const std::string kMgr = "RailVehicles\\Coal &amp; Ore\\MGR\\MGR.xml";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Name, path and flip of each row: what tells the vehicles apart.
struct Vehicle {
  std::string name, path, flip;
  bool operator==(const Vehicle&) const = default;
};
std::vector<Vehicle> Vehicles(const std::vector<Row>& rows) {
  std::vector<Vehicle> v;
  for (const Row& r : rows) v.push_back({r.name, r.path, r.flip});
  return v;
}

class SavedConsistsFile : public SavedConsistsFolders {
 protected:
  void SetUp() override {
    SavedConsistsFolders::SetUp();
    ASSERT_EQ(savedconsists::LoadTemplates(templates_), "");
  }
  std::string SimPath() const { return Internal(Sim()); }
  std::string File() const { return Internal(Sim() / "Content" / "ConsistTemplates.bin"); }
  savedconsists::Contents Fixture() {
    savedconsists::Contents c;
    EXPECT_TRUE(savedconsists::Parse(demo::SavedConsistsXml(), SimPath(), c));
    return c;
  }
  // The text converted to binary and back, as the simulator would keep it.
  std::string ThroughConverter(const std::string& xml) {
    const fs::path bin = folders_.Root() / "round.bin";
    MakeBinary(bin, xml);
    return XmlOf(bin);
  }

  savedconsists::Templates templates_;
};

TEST_F(SavedConsistsFile, ReadsEveryVehicleOfTheListedRecordsAndKeepsTheOthers) {
  const std::string xml = demo::SavedConsistsXml();
  const savedconsists::Contents c = Fixture();
  const std::vector<Vehicle> expected = {
      {"Coal train", kEngine, "0"},
      {"Coal train", kHta, "0"},
      {"Coal train", kHta, "1"},
      {"COAL TRAIN", kTea, "0"},
      {"Kohlezug", kEngine, "0"},  // named in German only
      {"Kohlezug", kTea, "0"},
      {"Ore &amp; coal", kMgr, "0"},  // entities as stored
      {"Missing stock", "RailVehicles\\Freight\\Gone\\Gone1.xml", "0"},
      {"Missing stock", "RailVehicles\\Freight\\Gone\\Gone2.xml", "0"},
  };
  EXPECT_EQ(Vehicles(c.rows), expected);
  EXPECT_EQ(c.head, xml.substr(0, xml.find("<cConsistTemplate")));
  EXPECT_EQ(c.tail, "\t</Record>\r\n</cRecordSet>");
  const Row& first = c.rows.front();
  EXPECT_EQ(first.id, "310000001");
  EXPECT_EQ(first.entryId, "320000011");
  EXPECT_EQ(first.provider, "Veldane");
  EXPECT_EQ(first.product, "ConsistDemo");
  ASSERT_EQ(first.key.size(), 36u);
  EXPECT_EQ(Count(xml, ">" + first.key + "</Key>"), 1u);
  EXPECT_EQ(c.rows[2].key, first.key);
  EXPECT_EQ(c.rows[3].id, "310000002");
  // Only the two wagons that are not there: the folder named "xml…" and the entity in
  // a folder name do not count as missing.
  const std::string gone = SimPath() + "\\Assets\\Veldane\\ConsistDemo\\RailVehicles\\Freight\\Gone\\";
  EXPECT_EQ(c.missing, (std::vector<std::string>{gone + "Gone1.bin", gone + "Gone2.bin"}));
  // The consist without vehicles and the record without a name, as read.
  ASSERT_EQ(c.kept.size(), 2u);
  EXPECT_NE(c.kept[0].find("Empty consist"), std::string::npos);
  EXPECT_EQ(c.kept[0].rfind("<cConsistTemplate d:id=\"310000006\">", 0), 0u);
  EXPECT_EQ(c.kept[1].rfind("<cConsistTemplate d:id=\"310000007\">", 0), 0u);
  EXPECT_EQ(c.kept[1].substr(c.kept[1].size() - 19), "</cConsistTemplate>");
}

TEST_F(SavedConsistsFile, RecordsMissingAnElementAreKeptAndTextsWithoutRecordsAreTold) {
  const std::string head = "<?xml version=\"1.0\"?>\r\n<cRecordSet>\r\n\t<Record>\r\n";
  const std::string name = "<Name><English>N</English><Key>K</Key></Name>";
  const std::string entry = "<cConsistTemplateEntry d:id=\"5\"><Provider>P</Provider><Product>Q</Product>"
                            "<BlueprintID>a.xml</BlueprintID><Flipped>0</Flipped></cConsistTemplateEntry>";
  struct Case {
    const char* what;
    std::string record;
    size_t rows;
  };
  const Case cases[] = {
      {"complete", "<cConsistTemplate d:id=\"1\">" + name + entry + "</cConsistTemplate>", 1},
      {"no key", "<cConsistTemplate d:id=\"1\"><Name><English>N</English></Name>" + entry + "</cConsistTemplate>", 0},
      {"no flipped", "<cConsistTemplate d:id=\"1\">" + name +
                         "<cConsistTemplateEntry d:id=\"5\"><Provider>P</Provider><Product>Q</Product>"
                         "<BlueprintID>a.xml</BlueprintID></cConsistTemplateEntry></cConsistTemplate>", 0},
      {"no identifier", "<cConsistTemplate d:id=\"1\">" + name +
                            "<cConsistTemplateEntry><Provider>P</Provider></cConsistTemplateEntry></cConsistTemplate>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    savedconsists::Contents contents;
    ASSERT_TRUE(savedconsists::Parse(head + c.record + "\r\n\t</Record>\r\n</cRecordSet>", SimPath(), contents));
    EXPECT_EQ(contents.rows.size(), c.rows);
    EXPECT_EQ(contents.kept.size(), 1 - c.rows);
    if (c.rows == 0) { EXPECT_EQ(contents.kept[0], c.record); }
  }
  // A record set with no consists left reads as empty; anything else is refused.
  savedconsists::Contents contents;
  EXPECT_TRUE(savedconsists::Parse(head + "\t</Record>\r\n</cRecordSet>", SimPath(), contents));
  EXPECT_EQ(contents.head, head + "\t");
  EXPECT_TRUE(contents.rows.empty());
  EXPECT_TRUE(savedconsists::Parse("<cRecordSet>\r\n\t<Record/>\r\n</cRecordSet>", SimPath(), contents));
  EXPECT_EQ(contents.head, "<cRecordSet>\r\n\t<Record>\r\n\t\t");
  EXPECT_FALSE(savedconsists::Parse("<cBlueprintLoader><Blueprint/></cBlueprintLoader>", SimPath(), contents));
}

TEST_F(SavedConsistsFile, RebuildWritesTheGridsRecordsAndTheKeptOnesBack) {
  const savedconsists::Contents c = Fixture();
  const std::string text = savedconsists::Rebuild(c.head, c.tail, c.rows, c.kept, templates_);
  EXPECT_EQ(text.rfind(c.head, 0), 0u);
  const std::string end = "</cConsistTemplate>\r\n\t\t</Record>\r\n</cRecordSet>";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // Names differing only in case are one record now, under the first one's identifier.
  EXPECT_EQ(Count(text, "<cConsistTemplate d:id="), 6u);  // 4 rebuilt, 2 kept
  EXPECT_EQ(Count(text, "COAL TRAIN"), 0u);
  EXPECT_EQ(Count(text, "<English d:type=\"cDeltaString\">Kohlezug</English>"), 1u);
  EXPECT_EQ(Count(text, "Ore &amp; coal"), 1u);
  EXPECT_EQ(Count(text, "&amp;amp;"), 0u);

  const std::string back = ThroughConverter(text);
  savedconsists::Contents again;
  ASSERT_TRUE(savedconsists::Parse(back, SimPath(), again));
  std::vector<Row> expected = c.rows;
  expected[3].name = "Coal train";
  expected[3].id = c.rows[0].id;
  expected[3].key = c.rows[0].key;
  EXPECT_EQ(again.rows, expected);
  ASSERT_EQ(again.kept.size(), 2u);
  EXPECT_NE(again.kept[0].find("Empty consist"), std::string::npos);
  EXPECT_EQ(again.missing, c.missing);

  // No rows at all: the head, then the tail.
  EXPECT_EQ(savedconsists::Rebuild(c.head, c.tail, {}, {}, templates_), c.head + c.tail);
}

// The text made as it is read: whatever the pieces asked for, the bytes Rebuild gives,
// each row asked for once and in order; the rest taken at once after a first piece.
TEST_F(SavedConsistsFile, ARebuiltTextReadInPiecesIsTheRebuiltText) {
  const savedconsists::Contents c = Fixture();
  // Enough rows for the text to run over several of its pieces, with names that start
  // records and names that continue them.
  std::vector<Row> rows;
  for (int copy = 0; copy < 60; ++copy)
    for (Row row : c.rows) {
      row.name += " " + std::to_string(copy / 2);
      rows.push_back(std::move(row));
    }
  const std::string whole = savedconsists::Rebuild(c.head, c.tail, rows, c.kept, templates_);
  ASSERT_GT(whole.size(), size_t{256} << 10);
  struct Case {
    size_t piece;   // bytes asked for by each Read
    size_t before;  // bytes read before Rest, or all of them when npos
  };
  const Case cases[] = {{1, std::string::npos},    {7, std::string::npos},  {4096, std::string::npos},
                        {size_t{1} << 20, std::string::npos}, {100, 100},    {65536, 200000},
                        {4096, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.piece) + " / " + std::to_string(k.before));
    std::vector<size_t> asked;
    savedconsists::RebuiltText text(
        c.head, c.tail, rows.size(),
        [&](size_t i) -> const Row& {
          asked.push_back(i);
          return rows[i];
        },
        c.kept, templates_);
    std::string read, buffer(k.piece, '\0');
    while (read.size() < k.before) {
      const size_t n = text.Read(buffer.data(), std::min(k.piece, k.before - read.size()));
      if (n == 0) break;
      read.append(buffer, 0, n);
    }
    if (k.before != std::string::npos) read += text.Rest();
    EXPECT_EQ(read.size(), whole.size());
    EXPECT_TRUE(read == whole);
    EXPECT_EQ(text.Read(buffer.data(), buffer.size()), 0u);
    std::vector<size_t> inOrder(rows.size());
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    EXPECT_EQ(asked, inOrder);
  }
}

TEST_F(SavedConsistsFile, TemplatesAreFilledOnceAndTypedNamesAreEncodedOnce) {
  EXPECT_EQ(savedconsists::Fill("<a>ZZZZZ</a><b>xxxxx</b><c>yyyyy</c>", {{"zzzzz", "1"}, {"xxxxx", "Hyyyyy"}, {"yyyyy", "K"}}),
            "<a>1</a><b>Hyyyyy</b><c>K</c>");
  const std::pair<std::string, std::string> names[] = {
      {"Coal & ore", "Coal &amp; ore"},
      {"a<b>", "a&lt;b&gt;"},
      {"it's", "it&apos;s"},
      {"&amp; typed", "&amp;amp; typed"},
      {"&apox", "&amp;apox"},
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"", ""},
  };
  std::vector<Row> rows;
  for (const auto& [typed, stored] : names) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(savedconsists::EncodeName(typed), stored);
    rows.push_back(Row{savedconsists::EncodeName(typed), savedconsists::NewKey(), savedconsists::NewIdentifier(),
                       "Veldane", "ConsistDemo", kHta, "0", savedconsists::NewIdentifier()});
  }
  // Every such name converts, and reads back as it was stored (the apostrophe's entity
  // comes back as the character, as the converter writes text).
  const std::string back = ThroughConverter(
      savedconsists::Rebuild(savedconsists::NewHead(templates_), savedconsists::kTail, rows, {}, templates_));
  savedconsists::Contents c;
  ASSERT_TRUE(savedconsists::Parse(back, SimPath(), c));
  rows[2].name = "it's";
  EXPECT_EQ(c.rows, rows);
  EXPECT_EQ(savedconsists::NewIdentifier().size(), 9u);
  EXPECT_NE(savedconsists::NewIdentifier(), savedconsists::NewIdentifier());
}

// A vehicle whose provider and blueprint are named in any script is found where it is,
// and one that is not there is named as a person reads it.
TEST_F(SavedConsistsFile, VehiclesNamedInAnyScriptAreFoundAndMissingOnesNamedAsRead) {
  for (const scriptnames::Name& n : scriptnames::Names()) {
    SCOPED_TRACE(n.utf8);
    const std::string shown = cp1252::FromUtf8(n.utf8);
    TempFolders::WriteFile(Sim() / "Assets" / n.utf8 / "Stock" / "Wagon" / (n.utf8 + ".bin"), "x");
    std::vector<Row> rows;
    for (const std::string& file : {n.value, n.value + " gone"})
      rows.push_back(Row{"Consist", savedconsists::NewKey(), savedconsists::NewIdentifier(), n.value, "Stock",
                         "Wagon\\" + file + ".xml", "0", savedconsists::NewIdentifier()});
    savedconsists::Contents c;
    ASSERT_TRUE(savedconsists::Parse(
        savedconsists::Rebuild(savedconsists::NewHead(templates_), savedconsists::kTail, rows, {}, templates_),
        SimPath(), c));
    EXPECT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.missing,
              (std::vector<std::string>{SimPath() + "\\Assets\\" + shown + "\\Stock\\Wagon\\" + shown + " gone.bin"}));
  }
}

TEST_F(SavedConsistsFile, AppendAddsOneRecordAndLeavesTheOthers) {
  const std::string xml = demo::SavedConsistsXml();
  const std::vector<savedconsists::Vehicle> vehicles = {{"Veldane", "ConsistDemo", kEngine, "0"},
                                                        {"Veldane", "ConsistDemo", kHta, "1"}};
  std::string text;
  ASSERT_TRUE(savedconsists::Append(xml, "Appended", vehicles, templates_, text));
  EXPECT_EQ(text.rfind(xml.substr(0, xml.find("</Record")), 0), 0u);
  savedconsists::Contents before = Fixture(), after;
  ASSERT_TRUE(savedconsists::Parse(ThroughConverter(text), SimPath(), after));
  ASSERT_EQ(after.rows.size(), before.rows.size() + 2);
  EXPECT_TRUE(std::equal(before.rows.begin(), before.rows.end(), after.rows.begin()));
  EXPECT_EQ(Vehicles({after.rows.end() - 2, after.rows.end()}),
            (std::vector<Vehicle>{{"Appended", kEngine, "0"}, {"Appended", kHta, "1"}}));
  EXPECT_EQ(after.kept.size(), 2u);

  // A file that is not there yet starts from the header template.
  ASSERT_TRUE(savedconsists::Append("", "First", vehicles, templates_, text));
  EXPECT_EQ(Count(text, "qqqqq"), 0u);
  ASSERT_TRUE(savedconsists::Parse(ThroughConverter(text), SimPath(), after));
  EXPECT_EQ(after.rows.size(), 2u);
  EXPECT_FALSE(savedconsists::Append("<cRecordSet/>", "x", vehicles, templates_, text));
}

TEST_F(SavedConsistsFile, SavesKeepNumberedBackupsAndAFailedSaveChangesNothing) {
  const std::string file = File();
  const fs::path native = Sim() / "Content" / "ConsistTemplates.bin";
  const std::string original = TempFolders::ReadFile(native);
  const savedconsists::Contents c = Fixture();
  const std::string text = savedconsists::Rebuild(c.head, c.tail, c.rows, c.kept, templates_);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "is now ready for use").Answer(ui::vbOK, "is now ready for use");
    ASSERT_TRUE(savedconsists::Save(file, text));
    EXPECT_EQ(TempFolders::ReadFile(Sim() / "Content" / "ConsistTemplates.bin.bak"), original);
    const std::string first = TempFolders::ReadFile(native);
    ASSERT_TRUE(savedconsists::Save(file, savedconsists::Rebuild(c.head, c.tail, {}, c.kept, templates_)));
    EXPECT_EQ(TempFolders::ReadFile(Sim() / "Content" / "ConsistTemplates.bin.bak1"), first);
  }
  savedconsists::Contents saved = Saved();
  EXPECT_TRUE(saved.rows.empty());
  EXPECT_EQ(saved.kept.size(), 2u);

  // A converter that fails: the file stays byte for byte, and no backup is made.
  const std::string before = TempFolders::ReadFile(native);
  {
    FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, 1);
    ui::Script script;
    script.Answer(ui::vbOK, "was not written");
    EXPECT_FALSE(savedconsists::Save(file, text));
  }
  EXPECT_EQ(TempFolders::ReadFile(native), before);
  EXPECT_FALSE(fs::exists(Sim() / "Content" / "ConsistTemplates.bin.bak2"));

  // A first file: put in place, with nothing to back up.
  fs::remove_all(Sim() / "Content");
  fs::create_directories(Sim() / "Content");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "is now ready for use");
    ASSERT_TRUE(savedconsists::Save(file, text));
  }
  EXPECT_FALSE(fs::exists(Sim() / "Content" / "ConsistTemplates.bin.bak"));
  saved = Saved();
  EXPECT_EQ(saved.rows.size(), c.rows.size());
}

// Saving a text made as it is read writes the bytes the whole text's save writes (the
// kept control record first), with the built-in converter and with a converter program;
// a text the converter refuses changes nothing.
TEST_F(SavedConsistsFile, ATextMadeAsItIsReadSavesAsTheWholeText) {
  const std::string file = File();
  const fs::path native = Sim() / "Content" / "ConsistTemplates.bin";
  const savedconsists::Contents c = Fixture();
  const std::string whole = savedconsists::Rebuild(c.head, c.tail, c.rows, c.kept, templates_);
  serz::Kept kept;
  kept.control = std::string("\x00\x84\x06\x00\x00", 5);
  auto made = [&](const std::vector<std::string>& keptRecords) {
    return std::make_unique<savedconsists::RebuiltText>(
        c.head, c.tail, c.rows.size(), [&](size_t i) -> const Row& { return c.rows[i]; }, keptRecords, templates_);
  };
  for (const bool program : {false, true}) {
    SCOPED_TRACE(program ? "converter program" : "built-in converter");
    std::unique_ptr<FaultyConverter> converter;
    if (program) converter = std::make_unique<FaultyConverter>(Program(), FaultyConverter::Fault::Garbage, 0);
    ui::Script script;
    script.Answer(ui::vbOK, "is now ready for use").Answer(ui::vbOK, "is now ready for use");
    ASSERT_TRUE(savedconsists::Save(file, whole, kept));
    const std::string fromWhole = TempFolders::ReadFile(native);
    const auto text = made(c.kept);
    ASSERT_TRUE(savedconsists::Save(file, *text, kept));
    const std::string fromPieces = TempFolders::ReadFile(native);
    EXPECT_TRUE(fromPieces == fromWhole);
    // The built-in converter writes the control record first; a converter program has
    // no way to be handed it.
    if (!program) {
      EXPECT_EQ(fromPieces.find("\xFF\x43" + kept.control), serz::kMagic.size());
    }
    EXPECT_EQ(Saved().rows.size(), c.rows.size());
  }

  // A kept record left open: nothing is written and the file stays as it was.
  const std::string before = TempFolders::ReadFile(native);
  const std::vector<std::string> broken = {"<cConsistTemplate d:id=\"1\"><Name>"};
  const auto text = made(broken);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "was not written");
    EXPECT_FALSE(savedconsists::Save(file, *text, kept));
  }
  EXPECT_TRUE(TempFolders::ReadFile(native) == before);
}

}  // namespace
