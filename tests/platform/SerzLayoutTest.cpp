// Control records inside elements and child counts that are not the number of children
// (the layout of every initial save): the XML shows neither, a decode keeps both, and
// the encode of the same text, edited or not, writes them back where they stood.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/Converter.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SerzLayoutBytes.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

using layoutbytes::Records;

// `text` with the first `from` made `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// Each layout decodes to the text of its records alone (the converter's XML shows no
// trace of it) and comes back byte for byte from that text with what its decode kept,
// checked or not; from the text alone it comes back as a file of XML alone.
TEST(SerzLayout, ControlRecordsAndCountsComeBackWhereTheyStood) {
  // The fixture made as a user would make it is the file the simulator writes.
  ASSERT_EQ(layoutbytes::InitialSaveLike().size(), 95u);
  ASSERT_EQ(layoutbytes::InitialSaveLike(),
            Records().Open("Scenario_1", 0).Control(4).Open("Child", 1).Int("V", 5).Close("Child").Close("Scenario_1").Binary());
  const struct {
    const char* what;
    std::string bin;
  } cases[] = {
      {"an initial save: a record inside the root before its first child, the root's count 0",
       layoutbytes::InitialSaveLike()},
      {"a record at the end of an element, after its last child",
       Records().Open("R", 1).Open("A", 2).Int("x", 1).Int("y", 2).Control(8).Close("A").Close("R").Binary()},
      {"a record inside an element with no children",
       Records().Open("R", 1).Open("E", 0).Control(12).Close("E").Close("R").Binary()},
      {"records side by side and between children",
       Records().Open("R", 2).Control(1).Control(2).Int("a", 1).Control(3).Int("b", 2).Close("R").Binary()},
      {"a record after the root", Records().Open("R", 1).Int("a", 1).Close("R").Control(56).Binary()},
      {"a record before the root and one inside it",
       Records().Control(56).Open("R", 1).Control(4).Int("a", 1).Close("R").Binary()},
      {"a count above the children, no record",
       Records().Open("R", 1).Open("A", 5).Int("x", 1).Close("A").Close("R").Binary()},
      {"one name and d:id twice, the second holding a record and a count of 0",
       Records()
           .Open("R", 2)
           .Open("X", 1, 7)
           .Int("a", 1)
           .Close("X")
           .Open("X", 0, 7)
           .Control(4)
           .Int("a", 2)
           .Close("X")
           .Close("R")
           .Binary()},
      {"a child of one name and d:id given twice holding a record, deep in the file",
       Records()
           .Open("R", 3)
           .Int("a", 1)
           .Open("X", 1, 7)
           .Open("Y", 1)
           .Int("b", 1)
           .Close("Y")
           .Close("X")
           .Open("X", 1, 7)
           .Open("Y", 0)
           .Control(9)
           .Close("Y")
           .Close("X")
           .Close("R")
           .Binary()},
      {"a record in the first of one name and d:id given twice",
       Records().Open("R", 2).Open("X", 0, 7).Control(3).Close("X").Open("X", 1, 7).Int("a", 1).Close("X").Close("R").Binary()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    serz::Kept kept;
    std::string xml;
    ASSERT_NO_THROW(xml = serz::Decode(c.bin, &kept));
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(xml, serz::Decode(c.bin)) << "the text is the same whether kept or not";
    EXPECT_EQ(xml, serz::Decode(serz::Encode(xml))) << "the text is that of a file of XML alone";
    EXPECT_EQ(serz::Encode(xml, kept), c.bin);
    EXPECT_EQ(serz::EncodeChecked(xml, kept), c.bin);
    EXPECT_NE(serz::Encode(xml), c.bin) << "the text alone cannot say it";
    serz::Kept again;
    serz::Decode(serz::Encode(xml, kept), &again);
    EXPECT_EQ(again, kept);
  }
  // A file whose layout the text gives keeps none.
  serz::Kept none;
  serz::Decode(Records().Open("R", 1).Open("A", 0).Close("A").Close("R").Binary(), &none);
  EXPECT_TRUE(none.empty());
}

// An edit gives the elements it changes their true counts and leaves every record where
// it stood: children added to or removed from an element give it its number of children,
// an element whose children were not touched keeps the count it had, elements added
// before one move none of its records. Each edited binary is what the simulator would
// have written for the edited text, and comes back from its own decode.
TEST(SerzLayout, AnEditedFileGetsTrueCountsAndKeepsItsRecords) {
  // An initial save's root (count 0, a record before its first child) holding an element
  // whose count says 3 for its one child and a record at its end.
  const auto file = [](std::uint32_t rootCount, const std::function<void(Records&)>& children) {
    Records r;
    r.Open("Scenario_1", rootCount).Control(4);
    children(r);
    return r.Close("Scenario_1").Binary();
  };
  const auto block = [](Records& r, std::uint32_t count, int values) {
    r.Open("Block", count);
    for (int i = 0; i < values; ++i) r.Int("V", i + 5);
    r.Control(9).Close("Block");
  };
  const std::string bin = file(0, [&](Records& r) {
    block(r, 3, 1);
    r.Int("Tail", 1);
  });
  serz::Kept kept;
  const std::string xml = serz::Decode(bin, &kept);
  ASSERT_EQ(serz::EncodeChecked(xml, kept), bin);

  const struct {
    const char* what;
    std::string xml;
    std::string bin;
  } cases[] = {
      {"a child added to the root",
       Edited(xml, "\t<Tail", "\t<Added d:type=\"sInt32\">2</Added>\r\n\t<Tail"), file(3, [&](Records& r) {
         block(r, 3, 1);
         r.Int("Added", 2).Int("Tail", 1);
       })},
      {"a child of the root removed", Edited(xml, "\t<Tail d:type=\"sInt32\">1</Tail>\r\n", ""),
       file(1, [&](Records& r) { block(r, 3, 1); })},
      {"a child added to the element", Edited(xml, "</V>\r\n", "</V>\r\n\t\t<V d:type=\"sInt32\">6</V>\r\n"),
       file(0, [&](Records& r) {
         block(r, 2, 2);
         r.Int("Tail", 1);
       })},
      {"the element's child removed", Edited(xml, "\t\t<V d:type=\"sInt32\">5</V>\r\n", ""), file(0, [&](Records& r) {
         block(r, 0, 0);
         r.Int("Tail", 1);
       })},
      {"an element added before it",
       Edited(xml, "\t<Block>", "\t<New>\r\n\t\t<V d:type=\"sInt32\">1</V>\r\n\t</New>\r\n\t<Block>"),
       [&] {
         Records r;
         r.Open("Scenario_1", 3).Control(4).Open("New", 1).Int("V", 1).Close("New");
         block(r, 3, 1);
         return r.Int("Tail", 1).Close("Scenario_1").Binary();
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited;
    ASSERT_NO_THROW(edited = serz::EncodeChecked(c.xml, kept));
    EXPECT_EQ(edited, c.bin);
    EXPECT_EQ(serz::Encode(c.xml, kept), edited);
    serz::Kept keptOfEdited;
    const std::string text = serz::Decode(edited, &keptOfEdited);
    EXPECT_EQ(text, serz::Decode(serz::Encode(c.xml)));
    EXPECT_EQ(serz::EncodeChecked(text, keptOfEdited), edited);
  }
}

// The codec's file forms and the program's converter (to XML and back, in files and in
// memory) give an initial save back byte for byte.
TEST(SerzLayout, EveryRouteThroughTheConverterGivesAnInitialSaveBack) {
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string s = t.Simulator();
  const std::string bin = layoutbytes::InitialSaveLike();
  TempFolders::WriteFile(sim / "InitialSave.bin", bin);

  serz::Kept kept;
  std::string error;
  ASSERT_TRUE(serz::DecodeFile(sim / "InitialSave.bin", sim / "Codec.xml", &error, &kept)) << error;
  ASSERT_TRUE(serz::EncodeCheckedFile(sim / "Codec.xml", sim / "Codec.bin", &error, kept)) << error;
  EXPECT_EQ(TempFolders::ReadFile(sim / "Codec.bin"), bin);

  const converter::Result toXml = converter::ToXml(s + "\\InitialSave.bin", s + "\\InitialSave.xml");
  ASSERT_TRUE(toXml) << toXml.Details();
  ASSERT_TRUE(converter::ToBin(s + "\\InitialSave.xml", s + "\\Out.bin", toXml.kept)) << converter::LastError();
  EXPECT_EQ(TempFolders::ReadFile(sim / "Out.bin"), bin);

  std::string text, made;
  const converter::Result toText = converter::ToXmlText(converter::Kind::Native, s + "\\InitialSave.bin", {}, text);
  ASSERT_TRUE(toText);
  EXPECT_EQ(text, TempFolders::ReadFile(sim / "InitialSave.xml"));
  ASSERT_TRUE(converter::ToBinary(text, made, toText.kept));
  EXPECT_EQ(made, bin);
  ASSERT_TRUE(converter::ToBinFromText(converter::Kind::Native, text, s + "\\Work.xml", s + "\\FromText.bin",
                                       toText.kept));
  EXPECT_EQ(TempFolders::ReadFile(sim / "FromText.bin"), bin);
  serz::Kept inMemory;
  ASSERT_TRUE(converter::DecodeInMemory(bin, text, &inMemory));
  EXPECT_EQ(inMemory, toText.kept);
}

// Real save games give a definition in full again while a cache slot still holds it (the
// State and FromState of each pattern class). Each such file decodes to the text of its
// records alone and comes back byte for byte from that text with what its decode kept,
// checked or not, and through the converter's files; from the text alone it comes back
// shorter, each definition by its slot.
TEST(SerzLayout, DefinitionsGivenAgainComeBackWhereTheyStood) {
  const std::string smallest = layoutbytes::StateGivenAgain();
  EXPECT_EQ(smallest.size(), 120u);
  EXPECT_EQ(serz::Encode(serz::Decode(smallest)).size(), 120u - 5u) << "the text alone gives its slot";
  TempFolders t;
  const fs::path sim = t.SimulatorNative();
  const std::string s = t.Simulator();
  for (const auto& c : layoutbytes::SaveGameLayouts()) {
    SCOPED_TRACE(c.what);
    serz::Kept kept;
    std::string xml;
    ASSERT_NO_THROW(xml = serz::Decode(c.bin, &kept));
    EXPECT_EQ(xml, serz::Decode(c.bin)) << "the text is the same whether kept or not";
    EXPECT_EQ(xml, serz::Decode(serz::Encode(xml)));
    EXPECT_LT(serz::Encode(xml).size(), c.bin.size()) << "the text alone cannot say it";
    EXPECT_EQ(serz::Encode(xml, kept), c.bin);
    EXPECT_EQ(serz::EncodeChecked(xml, kept), c.bin);
    serz::Kept again;
    serz::Decode(serz::Encode(xml, kept), &again);
    EXPECT_EQ(again, kept);

    TempFolders::WriteFile(sim / "InitialSave.bin", c.bin);
    const converter::Result toXml = converter::ToXml(s + "\\InitialSave.bin", s + "\\InitialSave.xml");
    ASSERT_TRUE(toXml) << toXml.Details();
    ASSERT_TRUE(converter::ToBin(s + "\\InitialSave.xml", s + "\\Out.bin", toXml.kept)) << converter::LastError();
    EXPECT_EQ(TempFolders::ReadFile(sim / "Out.bin"), c.bin);
  }
}

// An edited save stays a file a reader decodes to the edited text, whatever the edit
// does around a definition given again: a value changed keeps every definition where it
// stood; children added before it or removed leave each one given again at its place
// among its element's children.
TEST(SerzLayout, AnEditedSaveWithDefinitionsGivenAgainStaysValid) {
  const auto file = [](std::string_view second, bool added) {
    return layoutbytes::SaveGameLike(added ? 3 : 0, [&](layoutbytes::Records& r) {
      layoutbytes::PatternClass(r, "DoubleSlip", "slippingState", false);
      if (added) r.Int("Added", 3);
      layoutbytes::PatternClass(r, "SingleSlip", second, true);
    });
  };
  const std::string bin = file("left", false);
  serz::Kept kept;
  const std::string xml = serz::Decode(bin, &kept);
  ASSERT_EQ(serz::EncodeChecked(xml, kept), bin);

  const struct {
    const char* what;
    std::string xml;
    std::string bin;  // empty: any valid file of the text
  } cases[] = {
      {"a value changed", Edited(xml, ">left<", ">right<"), file("right", false)},
      {"a child added before the class",
       Edited(xml, "\t<SingleSlip>", "\t<Added d:type=\"sInt32\">3</Added>\r\n\t<SingleSlip>"), file("left", true)},
      {"the first class removed", Edited(xml, xml.substr(xml.find("\t<DoubleSlip>"), xml.find("\t<SingleSlip>") - xml.find("\t<DoubleSlip>")), ""), ""},
      {"a value added before the one given again",
       Edited(xml, "\t\t<State d:type=\"cDeltaString\">left", "\t\t<New d:type=\"sInt32\">1</New>\r\n\t\t<State d:type=\"cDeltaString\">left"), ""},
      {"the class's first value removed",
       Edited(xml, "\t\t<Index d:type=\"sInt32\">1</Index>\r\n\t\t<State d:type=\"cDeltaString\">left", "\t\t<State d:type=\"cDeltaString\">left"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited;
    ASSERT_NO_THROW(edited = serz::EncodeChecked(c.xml, kept));
    if (!c.bin.empty()) { EXPECT_EQ(edited, c.bin); }
    EXPECT_EQ(serz::Encode(c.xml, kept), edited);
    EXPECT_EQ(serz::Decode(edited), serz::Decode(serz::Encode(c.xml)));
  }
}
