/*
 * Checks edits to blueprint and geometry XML by building small texts with CRLF line ends and tab
 * indents, running an edit on them and comparing what comes back. Most edits change the string
 * passed in and return a count or an outcome, so the tests check both the return value and the
 * text. The local helpers build localised name blocks and LOD lists and read LOD values back;
 * Blueprint and Element supply the surrounding layout. Each test makes its own strings and shares
 * no state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/BlueprintFieldEdits.h"
#include "assets/BlueprintText.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"

using namespace assets;

namespace {

// A plain, case-sensitive substring search, so the tests pass markup along with a value, as in
// ">New</Name>", to tie the value to its element.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A localised block with the languages given, each holding `value`.
std::string Localised(const std::vector<std::string>& languages, const std::string& value, const std::string& key = "") {
  // The languages appear in the order given, and one left out has no element at all, which lets a
  // test show that an edit doesn't add missing languages.
  std::string text = "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const std::string& l : languages)
    text += "\t\t\t\t\t<" + l + " d:type=\"cDeltaString\">" + value + "</" + l + ">\r\n";
  // Every block ends with an element that is no language and with a Key, which is written even
  // when empty. Edits meant for languages have to leave these two alone or treat them on purpose.
  text += "\t\t\t\t\t<Other/>\r\n\t\t\t\t\t<Key d:type=\"cDeltaString\">" + key + "</Key>\r\n";
  return text + "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n";
}

// A geometry text with one <LOD> per value (a value of "" gives an element with no "e").
std::string Geometry(const std::vector<std::string>& values) {
  // Values go in unescaped and unchecked, so a test can pass text that is no number, such as
  // "abc", and still get an "e" element.
  std::string text = "<cGeometryEntity>\r\n";
  for (const std::string& v : values)
    text += v.empty() ? "\t<LOD>\r\n\t</LOD>\r\n" : "\t<LOD>\r\n\t\t<e d:type=\"sFloat32\">" + v + "</e>\r\n\t</LOD>\r\n";
  return text + "</cGeometryEntity>\r\n";
}

// The values of the "e" elements, in order.
std::vector<std::string> LodValues(const std::string& geometry) {
  // A LOD without an "e" adds nothing here, so the result can be shorter than the list given to
  // Geometry: four entries with one empty give three values.
  std::vector<std::string> out;
  // The space after "<e" keeps longer tag names that begin with e from matching. It also means
  // that only an "e" with attributes is found.
  for (size_t at = geometry.find("<e "); at != std::string::npos; at = geometry.find("<e ", at + 1)) {
    const size_t gt = geometry.find('>', at);
    // The text runs from just after the '>' of the opening tag up to "</e>", so the length leaves
    // out the '>' itself, hence the -1.
    out.push_back(geometry.substr(gt + 1, geometry.find("</e>", gt) - gt - 1));
  }
  return out;
}

}  // namespace

// Typed text is escaped so that it can stand inside an element. A category answer gets a leading
// "e" unless it already starts with one in either case: "x" becomes "ex", while "EFreight" keeps
// its capital.
TEST(BlueprintFieldEdits, TypedValuesAndCategoryAnswers) {
  EXPECT_EQ(TypedTextForXml("Fish & <Chips>"), "Fish &amp; &lt;Chips&gt;");
  EXPECT_EQ(TypedTextForXml("plain"), "plain");
  struct Case {
    const char* typed;
    const char* value;
  } cases[] = {{"Locomotives", "eLocomotives"}, {"eFreight", "eFreight"}, {"EFreight", "EFreight"}, {"x", "ex"}};
  for (const Case& c : cases) EXPECT_EQ(CategoryAnswer(c.typed), c.value) << c.typed;
}

// An existing category wins: only the first match gets the new value, and its tag keeps its own
// spelling. With none, a new element follows </Description>, indented by five tabs although its
// neighbours have three. With neither element the text stays as it was.
TEST(BlueprintFieldEdits, CategoryGoesIntoItsElementOrAfterTheDescription) {
  const std::string description = "\t\t\t<Description>\r\n\t\t\t</Description>\r\n";
  struct Case {
    std::string xml;
    CategoryPlace place;
    std::string expected;  // the whole text afterwards
  } cases[] = {
      {Blueprint("cSceneryBlueprint", Element("Category", "eOld") + Element("Category", "eSecond")),
       CategoryPlace::Replaced,
       Blueprint("cSceneryBlueprint", Element("Category", "eNew") + Element("Category", "eSecond"))},
      // The first element whose tag begins with Category, whatever its case.
      {Blueprint("cSceneryBlueprint", Element("CATEGORYname", "x") + Element("Category", "eOld")),
       CategoryPlace::Replaced,
       Blueprint("cSceneryBlueprint", Element("CATEGORYname", "eNew") + Element("Category", "eOld"))},
      {Blueprint("cSceneryBlueprint", description + Element("Name", "n")), CategoryPlace::Inserted,
       Blueprint("cSceneryBlueprint",
                 "\t\t\t<Description>\r\n\t\t\t</Description>\r\n\t\t\t\t\t<Category d:type=\"cDeltaString\">eNew"
                 "</Category>\r\n" + Element("Name", "n"))},
      {Blueprint("cSceneryBlueprint", Element("Name", "n")), CategoryPlace::Unchanged,
       Blueprint("cSceneryBlueprint", Element("Name", "n"))},
  };
  // The loop variable isn't const because ChangeCategory edits c.xml in place.
  for (Case& c : cases) {
    EXPECT_EQ(ChangeCategory(c.xml, "eNew"), c.place);
    EXPECT_EQ(c.xml, c.expected);
  }
}

// A '#' marks where the number goes. For several rows an answer without one gets " #" added, so
// "Class 20" gives "Class 20 #1"; for a single row it stays bare. A '#' that was typed is numbered
// even for one row.
TEST(BlueprintFieldEdits, NamesAreNumberedOverSeveralRows) {
  struct Case {
    const char* answer;
    bool several;
    std::vector<std::string> names;
  } cases[] = {
      {"Class 20", true, {"Class 20 #1", "Class 20 #2", "Class 20 #3"}},
      {"Loco#", true, {"Loco#1", "Loco#2"}},
      {"Class 20", false, {"Class 20", "Class 20"}},
      {"One#", false, {"One#1"}},
  };
  for (const Case& c : cases) {
    const std::string answer = NumberedAnswer(c.answer, c.several);
    // The loop never changes the counter, so RowName itself has to advance it for the second row
    // to get 2.
    int counter = 1;
    for (const std::string& expected : c.names) EXPECT_EQ(RowName(answer, counter), expected) << c.answer;
  }
}

TEST(BlueprintFieldEdits, RenameFillsEveryLanguageOfTheFirstBlockAfterTheName) {
  // Italian is missing and Dutch is named only in the description: the others change,
  // nothing outside the block does.
  std::string xml = Blueprint(
      "cWagonBlueprint",
      Element("Name", "Old") + Localised({"English", "French", "German", "Spanish", "Polish"}, "Old") +
          "\t\t\t<Description>\r\n" + Localised({"English"}, "Made in Dutch style") + "\t\t\t</Description>\r\n");
  // One name element and five languages make six. The empty Key isn't counted, as the last
  // argument is false.
  EXPECT_EQ(RenameBlueprint(xml, "New", false), 6);
  EXPECT_TRUE(Has(xml, ">New</Name>"));
  for (const char* l : {"English", "French", "German", "Spanish", "Polish"})
    EXPECT_TRUE(Has(xml, std::string(">New</") + l + ">")) << l;
  // This text sits in a localised block too, but in the second one after the name, so the rename
  // must not reach it.
  EXPECT_TRUE(Has(xml, ">Made in Dutch style</English>"));
  EXPECT_FALSE(Has(xml, "Italian"));

  // Without a name element the names stay.
  std::string nameless = Blueprint("cWagonBlueprint", Localised({"English"}, "Old"));
  // Kept because the rename works in place; a count of 0 alone wouldn't prove that the text is
  // untouched.
  const std::string before = nameless;
  EXPECT_EQ(RenameBlueprint(nameless, "New", false), 0);
  EXPECT_EQ(nameless, before);
}

// With the last argument true, cleared keys count as changes. The engine's six are the name, its
// English text, key-1, the engine name, that name's English text and key-2. The wagon has only the
// first three. Without a name element the first block keeps its "Old" text but still loses its
// key, which leaves four.
TEST(BlueprintFieldEdits, LocoRenameClearsTheKeyAndNamesTheEngine) {
  const std::string engine = "\t\t\t<EngineType d:type=\"cDeltaString\">eDiesel</EngineType>\r\n"
                             "\t\t\t<EngineName d:type=\"cDeltaString\">GP38</EngineName>\r\n" +
                             Localised({"English"}, "GP38", "key-2");
  struct Case {
    const char* what;
    std::string body;
    int changed;
  } cases[] = {
      {"engine", Element("Name", "Old") + Localised({"English"}, "Old", "key-1") + engine, 6},
      {"wagon", Element("Name", "Old") + Localised({"English"}, "Old", "key-1"), 3},
      {"nameless engine", Localised({"English"}, "Old", "key-1") + engine, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string xml = Blueprint("cEngineBlueprint", c.body);
    EXPECT_EQ(RenameBlueprint(xml, "Class 20", true), c.changed);
    EXPECT_FALSE(Has(xml, "key-1"));
    // The wagon body has no engine elements, so these checks would fail there for want of anything
    // to rename.
    if (Has(c.body, "EngineType")) {
      EXPECT_TRUE(Has(xml, ">Class 20</EngineName>"));
      // The brackets make this cover both places that held GP38, the EngineName element and the
      // English line of its localised block.
      EXPECT_FALSE(Has(xml, ">GP38<"));
      EXPECT_FALSE(Has(xml, "key-2"));
    }
  }
}

TEST(BlueprintFieldEdits, EnglishOnlyCutsEveryBlockToItsEnglishLine) {
  const std::string name = Localised({"English", "French", "German"}, "Loco");
  std::string xml = Blueprint("cWagonBlueprint", name + "\t\t\t<Description>\r\n" +
                                                     Localised({"English", "Italian"}, "A loco") +
                                                     "\t\t\t</Description>\r\n");
  // The count is of blocks, not of lines removed: the first block loses four lines (French,
  // German, Other and Key) and the second three, yet the result is 2.
  EXPECT_EQ(MakeEnglishOnly(xml), 2);
  // The wrapping elements stay and only the English line is left inside, so Other and Key go along
  // with the languages. The block nested in the description is cut in the same way.
  const std::string expected = Blueprint(
      "cWagonBlueprint",
      "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n"
      "\t\t\t\t\t<English d:type=\"cDeltaString\">Loco</English>\r\n"
      "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n"
      "\t\t\t<Description>\r\n\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n"
      "\t\t\t\t\t<English d:type=\"cDeltaString\">A loco</English>\r\n"
      "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n\t\t\t</Description>\r\n");
  EXPECT_EQ(xml, expected);
  // A second run has nothing left to cut.
  EXPECT_EQ(MakeEnglishOnly(xml), 0);
  EXPECT_EQ(xml, expected);

  // An English element outside any localised block is not a reason to cut anything.
  std::string loose = Blueprint("cWagonBlueprint", Element("English", "x") + Element("Name", "keep") + name);
  // The loose English element comes first in the text. A cut that started from it would take the
  // Name element along, so the count of 1 and the kept name show that only the real block was
  // touched.
  EXPECT_EQ(MakeEnglishOnly(loose), 1);
  EXPECT_TRUE(Has(loose, ">keep</Name>"));
  EXPECT_FALSE(Has(loose, "French"));
}

// The value is compared without regard to case, and a false one is written as "eTrue". Only then
// is an empty category filled with eUncategorised; a filled one stays, and a missing one isn't
// added. A value that is neither true nor false gives Other, as does a missing element.
TEST(BlueprintFieldEdits, ScenarioUseChangesOnlyAFalseValue) {
  struct Case {
    std::string body;
    ScenarioUse use;
    std::vector<std::string> after;
  } cases[] = {
      {Element("ValidInScenarios", "eFalse") + Element("Category", ""), ScenarioUse::Changed,
       {">eTrue</ValidInScenarios>", ">eUncategorised</Category>"}},
      {Element("ValidInScenarios", "EFALSE") + Element("Category", "eFreight"), ScenarioUse::Changed,
       {">eTrue</ValidInScenarios>", ">eFreight</Category>"}},
      {Element("ValidInScenarios", "eFalse"), ScenarioUse::Changed, {">eTrue</ValidInScenarios>"}},
      {Element("ValidInScenarios", "ETRUE") + Element("Category", ""), ScenarioUse::AlreadyValid,
       {">ETRUE</ValidInScenarios>", "\"></Category>"}},
      {Element("ValidInScenarios", "eMaybe"), ScenarioUse::Other, {">eMaybe</ValidInScenarios>"}},
      {Element("Category", ""), ScenarioUse::Other, {"\"></Category>"}},
  };
  for (const Case& c : cases) {
    std::string xml = Blueprint("cSceneryBlueprint", c.body);
    const std::string before = xml;
    EXPECT_EQ(UseInScenarios(xml), c.use) << c.body;
    for (const std::string& part : c.after) EXPECT_TRUE(Has(xml, part)) << part;
    // Any outcome but Changed promises an untouched text, so a blank category beside an already
    // true value stays blank.
    if (c.use != ScenarioUse::Changed) { EXPECT_EQ(xml, before); }
  }
}

// The name comes back without its bracketed part, with entities decoded and with UTF-8 turned into
// single bytes, so C3 A9 becomes E9. A path with "..", a drive or a leading backslash is still
// returned in full, as is an empty one; only plain being false sets these apart from a usable
// path.
TEST(BlueprintFieldEdits, GeometryReferencesStayInsideTheAssets) {
  struct Case {
    std::string body;
    bool found;
    std::string name;
    bool plain;
  } cases[] = {
      {Element("GeometryID", "Veld\\Wagons\\[ab]Model"), true, "Veld\\Wagons\\Model", true},
      {Element("GeometryID", "Veld\\Wagons\\Model"), true, "Veld\\Wagons\\Model", true},
      {Element("GeometryID", "Veld\\R&amp;D\\[ab]Model"), true, "Veld\\R&D\\Model", true},
      {Element("GeometryID", "Veld\\Caf\xC3\xA9\\Model"), true, "Veld\\Caf\xE9\\Model", true},
      {Element("GeometryID", "..\\..\\Windows\\Model"), true, "..\\..\\Windows\\Model", false},
      {Element("GeometryID", "C:\\Model"), true, "C:\\Model", false},
      {Element("GeometryID", "\\Rooted\\Model"), true, "\\Rooted\\Model", false},
      {Element("GeometryID", ""), true, "", false},
      {Element("Name", "n"), false, "", false},
  };
  for (const Case& c : cases) {
    const GeometryReference g = GeometryOf(Blueprint("cSceneryBlueprint", c.body));
    EXPECT_EQ(g.found, c.found) << c.body;
    EXPECT_EQ(g.name, c.name) << c.body;
    EXPECT_EQ(g.plain, c.plain) << c.body;
  }
}

TEST(BlueprintFieldEdits, FindMinMaxAndTheLodForm) {
  struct Case {
    std::vector<double> values;
    double smallest, largest;
    int32_t smallestAt, largestAt;
  } cases[] = {
      {{100, 500, 1000}, 100, 1000, 0, 2},
      {{1000, 500, 100}, 100, 1000, 2, 0},
      {{500, 500, 500}, 500, 500, 0, 2},  // the last position holds the largest
      {{0, 300, 200}, 0, 300, 0, 1},      // a first entry of 0 stays the smallest
      {{7}, 7, 7, 0, 0},
  };
  for (const Case& c : cases) {
    // None of the cases expects -1, so an output that FindMinMax leaves unset shows up as a
    // failure.
    double smallest = -1, largest = -1;
    int32_t smallestAt = -1, largestAt = -1;
    FindMinMax(c.values, smallest, largest, smallestAt, largestAt);
    EXPECT_EQ(smallest, c.smallest);
    EXPECT_EQ(largest, c.largest);
    EXPECT_EQ(smallestAt, c.smallestAt);
    EXPECT_EQ(largestAt, c.largestAt);
  }
  EXPECT_EQ(LodText(300), "300.0000");
  EXPECT_EQ(LodText(833.33333), "833.3333");
  EXPECT_EQ(LodText(0.5), ".5000");
}

// The smallest value maps to the first box and the largest to the second, with the others in
// proportion: 550 lies halfway from 100 to 1000 and becomes 900. For 500 the sum gives 833.33,
// written as 833.0000. When all values are equal there is no span to scale over, and the second
// box's text goes in as typed. A 0 keeps its text and doesn't count as the smallest, so 100 maps
// to 300.
TEST(BlueprintFieldEdits, LodsAreRescaledBetweenTheBoxes) {
  struct Case {
    std::vector<std::string> values;
    const char *minText, *maxText;
    std::vector<std::string> expected;
  } cases[] = {
      {{"100", "500", "1000"}, "300", "1500", {"300.0000", "833.0000", "1500.0000"}},
      {{"1000", "500", "100"}, "300", "1500", {"1500.0000", "833.0000", "300.0000"}},
      {{"100", "550", "1000"}, "300", "1500", {"300.0000", "900.0000", "1500.0000"}},
      {{"250"}, "300", "1500", {"1500"}},
      {{"250", "250"}, "300", "1500", {"1500", "1500"}},
      {{"100", "500", "1000"}, "4000", "1500", {"4000.0000", "4000", "1500.0000"}},
      {{"100", "550", "1000"}, "4000", "1500", {"4000.0000", "2750.0000", "1500.0000"}},
      {{"100", "500", "1000"}, "1500", "1500", {"1500.0000", "1500.0000", "1500.0000"}},
      // An element without a value neither takes one nor shifts the others.
      {{"100", "", "1000", "500"}, "300", "1500", {"300.0000", "1500.0000", "833.0000"}},
      {{"0", "100", "1000"}, "300", "1500", {"0", "300.0000", "1500.0000"}},
  };
  for (const Case& c : cases) {
    std::string geometry = Geometry(c.values);
    const LodOutcome outcome = RescaleLods(geometry, c.minText, c.maxText);
    EXPECT_FALSE(outcome.overLimit);
    // Compared as text, not as numbers, so "1500" taken straight from the box and a formatted
    // "1500.0000" count as different.
    EXPECT_EQ(LodValues(geometry), c.expected) << c.minText << " " << c.maxText << " " << c.values.size();
  }
}

TEST(BlueprintFieldEdits, LodEdgeCases) {
  // No value: nothing is read and nothing changes.
  std::string empty = Geometry({"", "abc"});
  const std::string emptyBefore = empty;
  // "abc" sits in an "e" element but is no number, so it counts as no value, just like the missing
  // element.
  EXPECT_EQ(RescaleLods(empty, "300", "1500").values, 0);
  EXPECT_EQ(empty, emptyBefore);

  // Past fifty values the rest keep theirs, and the outcome says so.
  std::vector<std::string> many;
  // The values run from 10 to 510, one more than the limit of fifty.
  for (int i = 1; i <= 51; ++i) many.push_back(std::to_string(i * 10));
  std::string geometry = Geometry(many);
  const LodOutcome outcome = RescaleLods(geometry, "300", "1500");
  EXPECT_EQ(outcome.values, 50);
  EXPECT_TRUE(outcome.overLimit);
  const std::vector<std::string> values = LodValues(geometry);
  EXPECT_EQ(values.front(), "300.0000");
  // The fiftieth value, 500, reaches the upper box, so the range was taken from the first fifty
  // only. Had 510 counted, 500 would have come out below 1500.
  EXPECT_EQ(values[49], "1500.0000");
  EXPECT_EQ(values[50], "510");

  // A float's stored value follows its new text.
  std::string stored = "<LOD>\r\n<e d:type=\"sFloat32\" d:alt_encoding=\"0000000000005940\" d:precision=\"string\">100"
                       "</e>\r\n</LOD>\r\n<LOD>\r\n<e d:type=\"sFloat32\" d:alt_encoding=\"0000000000408F40\" "
                       "d:precision=\"string\">1000</e>\r\n</LOD>\r\n";
  RescaleLods(stored, "300", "1500");
  // The expected tag is built from "300" while the text reads "300.0000"; both are the same
  // number, so the stored value must be the same.
  EXPECT_TRUE(Has(stored, elementtext::WithAltEncoding("<e d:type=\"sFloat32\" d:alt_encoding=\"0000000000005940\" "
                                                       "d:precision=\"string\">",
                                                       "300") + "300.0000</e>"));
  EXPECT_FALSE(Has(stored, "0000000000005940"));
}

TEST(BlueprintFieldEdits, EmissiveValuesAfterAmbientOnesBecomeZero) {
  auto pair = [](const std::string& gap) {
    return "<AmbientAsVec d:numElements=\"4\" d:elementType=\"sFloat32\">1 1 1 1</AmbientAsVec>\r\n" + gap +
           "<EmissiveAsVec d:numElements=\"4\" d:elementType=\"sFloat32\">0.5 0.5 0.5 1</EmissiveAsVec>\r\n";
  };
  // The padding alone is longer than 400 characters, so the next ambient value is far enough away
  // whether the distance is counted from the start or the end of the pair before it.
  const std::string far(420, ' ');
  std::string three = pair("") + far + pair("") + far + pair("<Other>x</Other>\r\n");
  // The third pair has another element between its two values, and its emissive one is still found
  // and zeroed.
  EXPECT_EQ(ZeroEmissive(three), 3);
  EXPECT_FALSE(Has(three, "0.5 0.5"));
  EXPECT_TRUE(Has(three, "<Other>x</Other>"));

  // An ambient value that begins within 400 characters is passed over with its emissive.
  std::string close = pair("") + std::string(100, ' ') + pair("");
  EXPECT_EQ(ZeroEmissive(close), 1);
  EXPECT_TRUE(Has(close, ">0.5 0.5 0.5 1</EmissiveAsVec>"));

  // An ambient value with no emissive after it ends the walk.
  std::string last = pair("") + far + "<AmbientAsVec>1 1 1 1</AmbientAsVec>\r\n";
  // The first pair was already done when the walk reached the lone ambient value, so its change
  // stands and is counted.
  EXPECT_EQ(ZeroEmissive(last), 1);
  std::string none = "<cGeometryEntity/>";
  EXPECT_EQ(ZeroEmissive(none), 0);
}
