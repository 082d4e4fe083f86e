// The Quick Drive blueprints' text without the window: the templates filled, the whole
// consist and fragment texts, and each converted and read back as the checker reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "scenarios/QuickDriveText.h"
#include "shell/EditorFixture.h"

namespace fs = std::filesystem;
using quickdrive::Entry;

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Identifiers 10000001, 10000002 … in the order drawn.
quickdrive::NewId Counting() {
  return [n = 10000000]() mutable { return std::to_string(++n); };
}

// The blueprint's class as the checker reads it: from "<c" after "<Blueprint>" to ">".
std::string ClassOf(const std::string& xml) {
  const size_t blueprint = xml.find("<Blueprint>");
  if (blueprint == std::string::npos) return "<none>";
  const size_t c = xml.find("<c", blueprint + 5);
  return xml.substr(c + 2, xml.find('>', c) - c - 2);
}

class QuickDriveText : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    t_ = quickdrive::LoadTemplates();
    ASSERT_FALSE(t_.qd1.empty());
    ASSERT_FALSE(t_.qd6.empty());
  }
  // The text through the converter and back.
  std::string Converted(const std::string& xml) {
    const fs::path bin = folders_.Root() / "qd.bin";
    MakeBinary(bin, xml);
    return XmlOf(bin);
  }
  quickdrive::ConsistValues Values() const {
    quickdrive::ConsistValues v;
    v.locoName = "Class 37";
    v.displayName = "Coal &amp; more";
    v.locoType = "Diesel";
    v.eraStart = "1960";
    v.eraEnd = "1990";
    v.drivable = "eTrue";
    v.consistType = "eConsistTypeFreightCoal";
    v.pantograph = "eTrue";
    return v;
  }

  quickdrive::Templates t_;
  const std::vector<Entry> entries_ = {{" Veld ", "Stock", "RailVehicles\\Class37.xml ", "eFalse"},
                                       {"Veld", "Stock", "RailVehicles\\HTA.xml", " eTrue"},
                                       {"Veld", "QD", "PreLoad\\Coal Fragment.xml", "eFalse"}};
};

TEST_F(QuickDriveText, AConsistJoinsItsPiecesInOrderAndConvertsBack) {
  quickdrive::ConsistValues v = Values();
  v.routes = {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000002"};
  const std::string text = quickdrive::ConsistText(t_, entries_, v, Counting());
  // The head, the entries (one identifier each, cells trimmed, each ended by CR LF), the
  // names, the routes side by side, the tail.
  EXPECT_EQ(text.rfind(t_.qd1, 0), 0u);
  EXPECT_EQ(Count(text, "<cConsistEntry d:id=\"1000000"), 3u);
  EXPECT_EQ(Count(text, "</cConsistEntry>\r\n"), 3u);
  EXPECT_EQ(Count(text, ">Veld</Provider>"), 3u);
  EXPECT_NE(text.find(">RailVehicles\\Class37.xml</BlueprintID>"), std::string::npos);
  EXPECT_NE(text.find(">eTrue</Flipped>"), std::string::npos);
  EXPECT_LT(text.find("10000003"), text.find("<LocoName>"));
  EXPECT_LT(text.find("<LocoName>"), text.find("<cConsistRoute d:id=\"10000004\">"));
  EXPECT_NE(text.find("</cConsistRoute>\r\n\t\t\t\t<cConsistRoute d:id=\"10000005\">"), std::string::npos)
      << "nothing between the routes";
  EXPECT_LT(text.find("10000005"), text.find("</ValidBuildAndDriveRoutes>"));
  EXPECT_EQ(text.substr(text.size() - 20), t_.qd5.substr(t_.qd5.size() - 20));

  // What the checker and the listing read of the converted blueprint.
  const std::string back = Converted(text);
  EXPECT_EQ(ClassOf(back), "ConsistBlueprint");
  EXPECT_EQ(Count(back, "<cConsistEntry"), 3u);
  EXPECT_EQ(Count(back, "<RouteGUID"), 2u);
  EXPECT_NE(back.find(">00000000-0000-0000-0000-000000000002</RouteGUID>"), std::string::npos);
  const std::pair<const char*, const char*> fields[] = {
      {"<English d:type=\"cDeltaString\">", "Class 37<"}, {"<EngineType", ">Diesel<"},
      {"<EraStartYear", ">1960<"},  {"<EraEndYear", ">1990<"},
      {"<DrivableConsist", ">eTrue<"}, {"<ConsistType", ">eConsistTypeFreightCoal<"},
      {"<HasPantograph", ">eTrue<"},   {"<HasThirdRailShoe", ">eFalse<"}};
  for (const auto& [tag, value] : fields) {
    const size_t at = back.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    EXPECT_EQ(back.find(value, at), back.find('>', at) + (value[0] == '>' ? 0 : 1)) << tag;
  }
  EXPECT_NE(back.find("<DisplayName>"), std::string::npos);
  EXPECT_NE(back.find(">Coal &amp; more<"), std::string::npos);
}

TEST_F(QuickDriveText, EdgesOfTheConsistText) {
  // No entries: the head is followed at once by the names.
  quickdrive::ConsistValues v = Values();
  const std::string empty = quickdrive::ConsistText(t_, {}, v, Counting());
  EXPECT_EQ(empty.substr(t_.qd1.size(), 30), t_.qd3.substr(0, 30));
  EXPECT_EQ(Count(empty, "<RouteGUID"), 0u);
  const std::string back = Converted(empty);
  EXPECT_EQ(ClassOf(back), "ConsistBlueprint");
  EXPECT_EQ(Count(back, "<cConsistEntry"), 0u);
  EXPECT_NE(back.find("ValidBuildAndDriveRoutes"), std::string::npos);

  // Tokens are filled in order, letters in any case: a loco name holding the engine
  // type's token gets the engine type there; one holding an earlier token keeps it.
  v.locoName = "Loco CcCcCc bbbbbb";
  v.locoType = "Electric";
  const std::string text = quickdrive::ConsistText(t_, {}, v, Counting());
  EXPECT_NE(text.find(">Loco Electric Coal &amp; more<"), std::string::npos);
  v.locoName = "aaaaaa";
  EXPECT_NE(quickdrive::ConsistText(t_, {}, v, Counting()).find(">aaaaaa</English>"), std::string::npos);

  const std::pair<const char*, const char*> types[] = {
      {"Consist Type Freight Nuclear Flask", "eConsistTypeFreightNuclearFlask"},
      {" Consist Type Custom 8 ", "eConsistTypeCustom8"},
      {"Consist type passenger regional", "eConsisttypepassengerregional"},
      {"", "e"}};
  for (const auto& [typed, value] : types) EXPECT_EQ(quickdrive::ConsistTypeValue(typed), value) << typed;
}

TEST_F(QuickDriveText, AFragmentHoldsItsNameAndEntries) {
  const std::string text = quickdrive::FragmentText(t_, "my fragment", entries_, Counting());
  EXPECT_EQ(text.substr(text.size() - t_.qdf3.size()), t_.qdf3);
  EXPECT_EQ(Count(text, "</cConsistEntry>\r\n"), 3u);
  const std::string back = Converted(text);
  EXPECT_EQ(ClassOf(back), "ConsistFragmentBlueprint");
  EXPECT_NE(back.find(">my fragment<"), std::string::npos);
  EXPECT_EQ(Count(back, "<cConsistEntry"), 3u);
  EXPECT_NE(back.find(">PreLoad\\Coal Fragment.xml<"), std::string::npos);

  const std::pair<const char*, bool> names[] = {
      {"my FRAGMENT.bin", true}, {"Coal Fragment.bak", true}, {"Coal train.bin", false}, {"Frag.bin", false}};
  for (const auto& [name, fragment] : names) EXPECT_EQ(quickdrive::IsFragmentFile(name), fragment) << name;
  EXPECT_EQ(quickdrive::FragmentBlueprintId("Coal Fragment.bin"), "PreLoad\\Coal Fragment.xml");
  EXPECT_EQ(quickdrive::FragmentBlueprintId("Coal Fragment.bak"), "PreLoad\\Coal Fragment.xml");
}

TEST_F(QuickDriveText, TheEditorsRouteEntryFitsAConvertedConsist) {
  quickdrive::ConsistValues v = Values();
  v.routes = {"guid-1"};
  std::string xml = Converted(quickdrive::ConsistText(t_, entries_, v, Counting()));
  const std::string route = quickdrive::AddedRouteText(t_, "guid-2", Counting());
  EXPECT_EQ(route.rfind("\t\t\t\t<cConsist", 0), 0u);
  EXPECT_NE(route.find("<cConsistRoute d:id=\"10000001\">"), std::string::npos);
  EXPECT_NE(route.find(">guid-2</RouteGUID>"), std::string::npos);
  // The editor's entry goes before the list's closing tag, on a line of three TABs.
  const size_t close = xml.find("\t\t\t</ValidBuildAnd");
  ASSERT_NE(close, std::string::npos) << xml;
  xml.insert(close, route);
  const std::string back = Converted(xml);
  EXPECT_EQ(Count(back, "<RouteGUID"), 2u);
  EXPECT_LT(back.find(">guid-1<"), back.find(">guid-2<"));
  EXPECT_EQ(back, xml) << "the entry has the converter's own layout";
  // The editor matches the tokens in exact case.
  quickdrive::Templates upper = t_;
  upper.qd6 = "DDDDDD dddddd";
  EXPECT_EQ(quickdrive::AddedRouteText(upper, "g", Counting()), "DDDDDD g");
}

TEST_F(QuickDriveText, ABareAmpersandIsRefusedByTheConverter) {
  // Values go in unchanged (the builder encodes what it hands over); the converter refuses
  // a text that holds a bare ampersand.
  quickdrive::ConsistValues v = Values();
  v.displayName = "Coal & more";
  const std::string text = quickdrive::ConsistText(t_, entries_, v, Counting());
  EXPECT_NE(text.find(">Coal & more<"), std::string::npos);
  const fs::path source = folders_.Root() / "bare.xml";
  TempFolders::WriteFile(source, text);
  EXPECT_FALSE(converter::ToBin(Internal(source), Internal(folders_.Root() / "bare.bin")));
}

TEST(QuickDriveIdentifiers, EightDigitsNeverStartingWithZero) {
  for (int i = 0; i < 200; ++i) {
    const std::string id = quickdrive::NewIdentifier();
    ASSERT_EQ(id.size(), 8u) << id;
    EXPECT_NE(id[0], '0');
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
  }
}

}  // namespace
