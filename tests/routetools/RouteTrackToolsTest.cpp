// The text work behind the route window's track, template and description commands.
#include <gtest/gtest.h>

#include "routetools/RouteTrackTools.h"

using namespace routetrack;

namespace {

// Checks the pure text functions behind the track, speed limit, template and description commands,
// with strings in and strings out and no window or file involved. The heights build on each other:
// a raised value is formatted to four decimals, and the binary copy of a number kept in a tag's
// attribute is recomputed from that new text. The template tests follow the order of use, where
// the state found by the check decides how the text is split.
struct HeightCase {
  double old;
  float amount;
  const char* expected;
};

// The sum is cut to a single's seven significant digits before the four decimals are written:
// 1234.5678 becomes 1234.568 and so "1234.5680". A result that rounds to zero loses its minus
// sign, as 0.00001 - 0.00002 gives ".0000".
TEST(RouteTrackTools, HeightTextHasFourDecimalsAndNoLeadingZero) {
  const HeightCase cases[] = {
      {1.5, -0.2f, "1.3000"},       {0.1, 0.15f, ".2500"},       {1234.5678, 0, "1234.5680"},
      {12.34567891, 0, "12.3457"},  {-0.3, -0.2f, "-.5000"},     {10, 0.1f, "10.1000"},
      {-12.5, 0, "-12.5000"},       {0, 0, ".0000"},             {0.00001, -0.00002f, ".0000"},
      {123456.7, 0, "123456.7000"}, {99999999, 1, "100000000.0000"},
  };
  for (const HeightCase& c : cases) EXPECT_EQ(HeightText(c.old, c.amount), c.expected) << c.old << " + " << c.amount;
}

TEST(RouteTrackTools, AltEncodingFollowsTheNewValue) {
  const std::string tag = "<_height d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\" d:precision=\"string\">";
  // The attribute holds the number as a double, its eight bytes in hex with the lowest first: 1.0
  // is 3FF0000000000000, written 000000000000F03F.
  EXPECT_EQ(WithAltEncoding(tag, "1.0000"),
            "<_height d:type=\"sFloat32\" d:alt_encoding=\"000000000000F03F\" d:precision=\"string\">");
  // A single's value is the float nearest the text, as the converter would store it.
  EXPECT_EQ(WithAltEncoding(tag, "1.3000").substr(43, 16), "000000C0CCCCF43F");
  // With sFloat64 the value is not narrowed to a float first, so 1.3 ends in different digits than
  // above. The old attribute value is replaced whatever its length.
  EXPECT_EQ(WithAltEncoding("<x d:type=\"sFloat64\" d:alt_encoding=\"0\">", "1.3"),
            "<x d:type=\"sFloat64\" d:alt_encoding=\"CDCCCCCCCCCCF43F\">");
  // A tag without the attribute comes back unchanged; none is added.
  EXPECT_EQ(WithAltEncoding("<Primary d:type=\"sInt32\">", "80"), "<Primary d:type=\"sInt32\">");
}

TEST(RouteTrackTools, RaiseChangesTrackHeightsAndOnlyAskedObjects) {
  const std::string xml =
      "<a>\r\n"
      "<_height d:type=\"sFloat32\">1.5</_height>\r\n"
      "<_height d:type=\"sFloat32\">12.34567891</_height>  \r\n"  // trailing blanks: stays
      "<Height d:type=\"sFloat32\">0.1</Height>\r\n"
      "<Height>\r\n"
      "<_height>abc</_height>\r\n"
      "</a>";
  // Text that is no number counts as 0, so "abc" becomes -.2000 and is one of the two track lines
  // counted. The last line gains a CR LF that the input did not have.
  const RaiseResult no = RaiseTrack(xml, -0.2f, false, 0);
  EXPECT_EQ(no.text,
            "<a>\r\n<_height d:type=\"sFloat32\">1.3000</_height>\r\n"
            "<_height d:type=\"sFloat32\">12.34567891</_height>  \r\n"
            "<Height d:type=\"sFloat32\">0.1</Height>\r\n<Height>\r\n<_height>-.2000</_height>\r\n</a>\r\n");
  EXPECT_EQ(no.trackLines, 2);
  EXPECT_EQ(no.objectLines, 0);
  // An amount of 0 still rewrites the line, turning 1.5 into 1.5000. The bare "<Height>" line
  // holds no value, so it is neither changed nor counted.
  const RaiseResult yes = RaiseTrack(xml, 0, true, 0.15f);
  EXPECT_NE(yes.text.find("<Height d:type=\"sFloat32\">.2500</Height>\r\n<Height>\r\n"), std::string::npos);
  EXPECT_NE(yes.text.find(">1.5000</_height>"), std::string::npos);
  EXPECT_EQ(yes.objectLines, 1);
  // LF line ends are read too; the text is written with CR LF.
  EXPECT_EQ(RaiseTrack("<_height>2</_height>\n<b/>\n", 1, false, 0).text, "<_height>3.0000</_height>\r\n<b/>\r\n");
}

TEST(RouteTrackTools, SpeedLimitGoesIntoEveryElementAndOnlyItsOwnValues) {
  auto element = [](const std::string& inside) {
    return "<Network-iTrackNetworkSpeedLimit>\r\n" + inside + "</Network-iTrackNetworkSpeedLimit>\r\n";
  };
  const std::string both = "<Primary d:type=\"sInt32\">60</Primary><Secondary d:type=\"sInt32\">40</Secondary>";
  const std::string xml = "<r>" + element(both) + element("<Primary d:type=\"sInt32\">50</Primary>") +
                          element(both) + "<Primary d:type=\"sInt32\">7</Primary></r>";
  const SpeedResult r = SetSpeedLimits(xml, "80");
  // All three elements are counted, but the middle one has no Secondary and keeps its 50, so only
  // two are changed. The Primary with 7 lies outside any element and stays.
  EXPECT_EQ(r.elements, 3);
  EXPECT_EQ(r.changed, 2);
  const std::string changed = "<Primary d:type=\"sInt32\">80</Primary><Secondary d:type=\"sInt32\">80</Secondary>";
  EXPECT_EQ(r.text, "<r>" + element(changed) + element("<Primary d:type=\"sInt32\">50</Primary>") + element(changed) +
                        "<Primary d:type=\"sInt32\">7</Primary></r>");
  const SpeedResult none = SetSpeedLimits("<r><Primary>1</Primary></r>", "80");
  EXPECT_EQ(none.text, "<r><Primary>1</Primary></r>");
  EXPECT_EQ(none.elements, 0);
}

// Blanks around the number, one sign and one point are allowed, but at least one digit is needed;
// exponents, units and inner blanks are refused.
TEST(RouteTrackTools, PlainNumbers) {
  for (const char* yes : {"80", " 80 ", "-5", "+5", "12.5", ".5", "5."}) EXPECT_TRUE(IsPlainNumber(yes)) << yes;
  for (const char* no : {"", " ", "fast", "80mph", "1e3", "1.2.3", "-", ".", "8 0"}) EXPECT_FALSE(IsPlainNumber(no)) << no;
}

TEST(RouteTrackTools, BrowseBlockMarksTheChoices) {
  const std::string text = "aaabbb aaaccc aaaddd aaaeee aaafff aaaggg|bbbccc bbbddd bbbeee|cccddd ccceee cccfff cccggg|aaaeee";
  BrowseChoice choice;
  // The other members keep their defaults, which pick the fourth entry of the first group and the
  // third of the second. The lone aaaeee at the end follows the fourth entry, since every
  // occurrence of a placeholder is replaced.
  choice.terrain[3] = true;
  EXPECT_EQ(BrowseBlock(text, choice),
            "eFalse eFalse eFalse eTrue eFalse eFalse|eFalse eFalse eTrue|eFalse eFalse eFalse eTrue|eTrue");
  // The first two members are indexes that mark one entry in their group, here the first; the four
  // flags are independent of each other.
  choice = BrowseChoice{0, 0, {true, true, true, false}};
  EXPECT_EQ(BrowseBlock(text, choice),
            "eTrue eFalse eFalse eFalse eFalse eFalse|eTrue eFalse eFalse|eTrue eTrue eTrue eFalse|eFalse");
  EXPECT_EQ(BrowseBlock("AAABBB", choice), "AAABBB");  // letter case counts
}

TEST(RouteTrackTools, TemplateStatesAndSplits) {
  const std::string bare = "<x><cRouteBlueprint><Name>n</Name></cRouteBlueprint></x>";
  EXPECT_EQ(CheckTemplate(bare), TemplateState::NoSection);
  std::string head, tail;
  // The cut falls right after the opening cRouteBlueprint tag, so a new block can be put between
  // head and tail.
  ASSERT_TRUE(SplitTemplate(bare, TemplateState::NoSection, head, tail));
  EXPECT_EQ(head, "<x><cRouteBlueprint>");
  EXPECT_EQ(tail, "<Name>n</Name></cRouteBlueprint></x>");

  const std::string empty =
      "<x><cRouteBlueprint><BrowseFiltering><a>eFalse</a></BrowseFiltering><BrowseImageTextureID>i"
      "</BrowseImageTextureID><Name>eTRUE</Name></cRouteBlueprint></x>";
  EXPECT_EQ(CheckTemplate(empty), TemplateState::SectionWithoutData);  // other letter case: no data
  // Here everything from BrowseFiltering through the closing BrowseImageTextureID is left out of
  // both halves, so a new block takes its place.
  ASSERT_TRUE(SplitTemplate(empty, TemplateState::SectionWithoutData, head, tail));
  EXPECT_EQ(head, "<x><cRouteBlueprint>");
  EXPECT_EQ(tail, "<Name>eTRUE</Name></cRouteBlueprint></x>");
  // "eTrue" anywhere counts as filtering data.
  EXPECT_EQ(CheckTemplate("<BrowseFiltering></BrowseFiltering><Other>eTrue</Other>"), TemplateState::SectionWithData);

  // The split fails when cRouteBlueprint is absent, when the old section has no end, or when that
  // end comes before the start.
  EXPECT_FALSE(SplitTemplate("<x><BrowseFiltering/></x>", TemplateState::NoSection, head, tail));
  EXPECT_FALSE(SplitTemplate("<cRouteBlueprint><BrowseFiltering>", TemplateState::SectionWithData, head, tail));
  EXPECT_FALSE(SplitTemplate("</BrowseImageTextureID><cRouteBlueprint>", TemplateState::SectionWithData, head, tail));
}

TEST(RouteTrackTools, DescriptionFillsEveryPlaceholder) {
  const std::string page = "<h1>AAAAA</h1><title>AAAAA</title>BBBBB|CCCCC|DDDDD|EEEEE|aaaaa";
  // Both AAAAA places get the title exactly as given, line breaks in a paragraph are kept, and an
  // empty field just removes its placeholder.
  EXPECT_EQ(ComposeDescription(page, {"Tom & <Jerry>", "sub", "p1\r\np1", "", "p3"}),
            "<h1>Tom & <Jerry></h1><title>Tom & <Jerry></title>sub|p1\r\np1||p3|aaaaa");
  EXPECT_EQ(ComposeDescription(page, {}), "<h1></h1><title></title>||||aaaaa");
}

}  // namespace
