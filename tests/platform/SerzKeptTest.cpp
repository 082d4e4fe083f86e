// What a decode keeps beside the XML text (names that read back as others, values whose
// text gives other bytes) and how the encode of the same text, edited or not, uses it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/codec/SerzCodec.h"
#include "support/KeptBytes.h"
#include "support/SerzBytes.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

using serzbytes::Bytes;
using serzbytes::NewString;
using serzbytes::U32;
std::string F64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// A binary of one open root `root` holding `children` (records made by the test), closed.
std::string Document(std::string_view root, std::uint32_t count, const std::string& children) {
  return std::string(serz::kMagic) + Bytes({0xFF, 0x50}) + NewString(root) + U32(0) + U32(count) + children +
         Bytes({0xFF, 0x70, 0x00, 0x00});
}

// A new value record: name, type, payload.
std::string Value(std::string_view name, std::string_view type, const std::string& payload) {
  return Bytes({0xFF, 0x56}) + NewString(name) + NewString(type) + payload;
}
std::string Vector(std::string_view name, std::string_view type, int count, const std::string& payload) {
  return Bytes({0xFF, 0x41}) + NewString(name) + NewString(type) + Bytes({count}) + payload;
}

// The round trips every kept binary must make: the text alone gives other bytes, the
// text with what its decode kept gives the binary back, checked or not.
void ExpectKeptRoundTrip(const std::string& bin, const char* what) {
  serz::Kept kept;
  std::string xml;
  ASSERT_NO_THROW(xml = serz::Decode(bin, &kept)) << what;
  EXPECT_FALSE(kept.empty()) << what;
  EXPECT_EQ(serz::Encode(xml, kept), bin) << what;
  EXPECT_EQ(serz::EncodeChecked(xml, kept), bin) << what;
  EXPECT_NE(serz::Encode(xml), bin) << what << ": the text alone cannot say it";
  EXPECT_EQ(serz::Decode(serz::Encode(xml)), xml) << what << ": the text alone gives the same text";
}

}  // namespace

// An initial save's root is "Scenario_<GUID>", '-' and all. It opens and shows its text;
// the encode with what the decode kept writes it as it was read; the text alone (a file
// made elsewhere) takes '-' for "::" as it always did.
TEST(SerzKept, ANameWithADashOpensAndIsWrittenBackAsRead) {
  const std::string root = "Scenario_96666372-7dd5-4a0c-9b1e-2f3d4c5b6a79";
  const std::string bin = Document(root, 3,
                                   Value("Network::cTrackFollower", "bool", Bytes({1})) +
                                       Value("e", "sInt32", U32(7)) +
                                       // "sInt32" again by its index, as the simulator writes it
                                       Bytes({0xFF, 0x56}) + NewString("Flip-Flop") + Bytes({0x04, 0x00}) + U32(9));
  serz::Kept kept;
  std::string xml;
  ASSERT_NO_THROW(xml = serz::Decode(bin, &kept));
  EXPECT_NE(xml.find("<" + root + " xmlns:d="), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Network-cTrackFollower d:type=\"bool\">1</Network-cTrackFollower>"), std::string::npos);
  EXPECT_NE(xml.find("<e d:type=\"sInt32\">7</e>"), std::string::npos);
  EXPECT_NE(xml.find("<Flip-Flop d:type=\"sInt32\">9</Flip-Flop>"), std::string::npos);
  // Only the names whose form reads back as another are kept.
  const std::vector<std::pair<std::string, std::string>> renamed = {
      {root, root}, {"e", "e"}, {"Flip-Flop", "Flip-Flop"}};
  EXPECT_EQ(kept.names, renamed);
  EXPECT_EQ(kept.values, nullptr);
  ExpectKeptRoundTrip(bin, "names");
  EXPECT_EQ(serz::Decode(bin), xml) << "the text is the same whether kept or not";
  const std::string alone = serz::Encode(xml);
  EXPECT_NE(alone.find("Scenario_96666372::7dd5::4a0c"), std::string::npos);
  EXPECT_NE(alone.find("Network::cTrackFollower"), std::string::npos);

  // Two names of one file with the same form cannot both be written back: refused,
  // naming both, rather than one saved as the other.
  const std::string twice = Document("Root", 2, Value("A::B", "sInt32", U32(1)) + Value("A-B", "sInt32", U32(2)));
  try {
    serz::Decode(twice);
    ADD_FAILURE() << "two names read as one were accepted";
  } catch (const serz::FormatError& e) {
    EXPECT_NE(e.reason().find("\"A::B\" and \"A-B\""), std::string::npos) << e.reason();
  }
  // Names that are no XML name stay refused.
  EXPECT_THROW(serz::Decode(Document("Root", 1, Value("-Lead", "sInt32", U32(1)))), serz::FormatError);
  EXPECT_THROW(serz::Decode(Document("Root", 1, Value("two words", "sInt32", U32(1)))), serz::FormatError);
}

// Values whose XML text reads back as other bytes: bool bytes other than 0 and 1, vector
// floats that seven decimals do not pin down (one unit in the last place, tiny numbers, a
// double), a single's signalling NaN. Each comes back with what its decode kept.
TEST(SerzKept, ValuesWhoseTextGivesOtherBytesComeBackAsTheyWere) {
  float below = 0.9657443f;
  std::uint32_t bits;
  std::memcpy(&bits, &below, 4);
  --bits;
  std::memcpy(&below, &bits, 4);
  const std::string signalling = Bytes({0x01, 0x00, 0x80, 0x7F});
  const struct {
    const char* what;
    std::string record;
  } cases[] = {
      {"bool 0x2D", Value("TravelForwards", "bool", Bytes({0x2D}))},
      {"bool 0x20", Value("TravelForwards", "bool", Bytes({0x20}))},
      {"bool 0x0A", Value("TravelForwards", "bool", Bytes({0x0A}))},
      {"bool vector", Vector("Flags", "bool", 3, Bytes({0x01, 0x2D, 0x00}))},
      {"single a unit below", Vector("RXAxis", "sFloat32", 4,
                                     keptbytes::Single(below) + keptbytes::Single(0) + keptbytes::Single(-0.25f) +
                                         keptbytes::Single(1))},
      {"tiny singles", Vector("RYAxis", "sFloat32", 3,
                              keptbytes::Single(1.04e-7f) + keptbytes::Single(-1e-9f) + keptbytes::Single(3e-12f))},
      {"double", Vector("Position", "sFloat64", 2, F64(0.123456789012) + F64(2.5))},
      {"signalling NaN", Value("Height", "sFloat32", signalling)},
  };
  for (const auto& c : cases) {
    const std::string bin = Document("cRecordSet", 1, c.record);
    ExpectKeptRoundTrip(bin, c.what);
    serz::Kept kept;
    serz::Decode(bin, &kept);
    EXPECT_NE(kept.values, nullptr) << c.what;
  }
  // A file whose text says everything keeps nothing.
  serz::Kept kept{"left from before"};
  serz::Decode(Document("cRecordSet", 2,
                        Value("Flipped", "bool", Bytes({1})) +
                            Vector("RXAxis", "sFloat32", 2, keptbytes::Single(0.5f) + keptbytes::Single(-2))),
               &kept);
  EXPECT_TRUE(kept.empty());
}

// A kept value is written only where its element's text is exactly what was decoded at
// its place: an edited value changes its own bytes alone; values changed, elements added
// or removed elsewhere leave every other value its bytes; two elements whose text reads
// the same take each its own bytes.
TEST(SerzKept, AnEditChangesOnlyTheBytesOfWhatWasEdited) {
  const std::string doc = "<cRecordSet d:id=\"1\"><Record>" + keptbytes::BlockXml() +
                          "<Count d:type=\"sInt32\">5</Count></Record></cRecordSet>";
  const std::string bin = keptbytes::Binary(doc, std::string("\x00\x84\x06\x00\x00", 5));
  serz::Kept kept;
  const std::string xml = serz::Decode(bin, &kept);
  ASSERT_EQ(serz::EncodeChecked(xml, kept), bin);
  const std::string row(keptbytes::kRow);
  ASSERT_NE(xml.find(">" + row + "<"), xml.rfind(">" + row + "<")) << "both rows read the same";

  const auto edited = [&](std::string text, const std::string& from, const std::string& to, std::size_t nth = 0) {
    std::size_t at = text.find(from);
    for (; nth > 0; --nth) at = text.find(from, at + 1);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // One item of the first row: its four bytes alone.
  const std::string one = serz::EncodeChecked(edited(xml, ">0.9657443 ", ">0.5 "), kept);
  const long differing = keptbytes::Differing(one, bin);
  EXPECT_GT(differing, 0);
  EXPECT_LE(differing, 4);
  EXPECT_NE(one.find(keptbytes::Single(0.5f) + keptbytes::FirstRow().substr(4)), std::string::npos);
  EXPECT_NE(one.find(keptbytes::SecondRow()), std::string::npos);
  // The bool to 0: its byte alone.
  EXPECT_EQ(keptbytes::Differing(serz::EncodeChecked(edited(xml, "\">1</TravelForwards>", "\">0</TravelForwards>"), kept),
                                 bin),
            1);
  // The same value in other words is an edit: read from its text.
  const std::string reworded = serz::EncodeChecked(edited(xml, ">0.9657443 ", ">0.96574430 "), kept);
  EXPECT_EQ(reworded.find(keptbytes::FirstRow()), std::string::npos);
  EXPECT_NE(reworded.find(keptbytes::Single(0.9657443f) + keptbytes::Single(1.04e-7f)), std::string::npos);
  // Edited away and back: the original bytes again.
  EXPECT_EQ(serz::EncodeChecked(edited(edited(xml, ">1</TravelForwards>", ">0</TravelForwards>"),
                                       ">0</TravelForwards>", ">1</TravelForwards>"),
                                kept),
            bin);

  // The first row's element removed: the second keeps its own bytes, not the first's.
  const std::size_t first = xml.find("\t\t\t<First");
  const std::size_t firstEnd = xml.find("</First>\r\n") + 10;
  const std::string removed = serz::EncodeChecked(std::string(xml).erase(first, firstEnd - first), kept);
  EXPECT_EQ(removed.find(keptbytes::FirstRow()), std::string::npos);
  EXPECT_NE(removed.find(keptbytes::SecondRow()), std::string::npos);
  // Elements added before them, of other names and in other parents, a value changed
  // elsewhere: every kept value still has its bytes.
  std::string added = edited(xml, "\t\t\t<TravelForwards",
                             "\t\t\t<Added d:type=\"bool\">1</Added>\r\n\t\t\t<Other><RXAxis d:numElements=\"4\" "
                             "d:elementType=\"sFloat32\" d:precision=\"string\">" + row + "</RXAxis></Other>\r\n"
                             "\t\t\t<TravelForwards");
  added = edited(added, ">5</Count>", ">6</Count>");
  const std::string grown = serz::EncodeChecked(added, kept);
  EXPECT_NE(grown.find(keptbytes::FirstRow()), std::string::npos);
  EXPECT_NE(grown.find(keptbytes::SecondRow()), std::string::npos);
  EXPECT_NE(grown.find(keptbytes::RowFromText()), std::string::npos) << "the new row from its text";
  EXPECT_EQ(serz::Decode(grown), serz::Decode(serz::Encode(added))) << "the text says what the edit says";
}

// The file forms keep it too: binary to XML file to binary, byte for byte.
TEST(SerzKept, FileFormsGiveTheBinaryBack) {
  TempFolders t;
  const fs::path root = t.SimulatorNative();
  const std::string bin = keptbytes::Binary("<cRecordSet>" + keptbytes::BlockXml() + "</cRecordSet>",
                                            std::string("\x00\x14\x04\x00\x00", 5));
  TempFolders::WriteFile(root / "in.bin", bin);
  serz::Kept kept;
  std::string error;
  ASSERT_TRUE(serz::DecodeFile(root / "in.bin", root / "in.xml", &error, &kept)) << error;
  ASSERT_TRUE(serz::EncodeCheckedFile(root / "in.xml", root / "out.bin", &error, kept)) << error;
  EXPECT_EQ(TempFolders::ReadFile(root / "out.bin"), bin);
  ASSERT_TRUE(serz::EncodeFile(root / "in.xml", root / "plain.bin", &error)) << error;
  EXPECT_NE(TempFolders::ReadFile(root / "plain.bin"), bin);
}
