/*
 * Checks the text-level scenario functions by giving them short XML strings and comparing the
 * edited text, the returned values and the positions. Positions count from 1, and 0 afterwards
 * means that nothing was found, so a caller can feed the position of one call into the next. The
 * fixture resets the program's shared state around each of its tests, because functions such as
 * GetName and PutName take the user's language from LanguageName and not from an argument.
 * Expected error boxes are queued in a ui::Script before the call that raises them. The last two
 * tests need no shared state and check the case-folding searches against a brute-force scan.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/codec/SerzCodec.h"
#include "scenarios/ScenarioText.h"
#include "support/TempFolders.h"

namespace {

// Turns the zero-based result of find into the 1-based position that the scenario functions use,
// or -1 when the marker is missing. Each further round starts one past the last hit, so
// overlapping matches count too.
int32_t At(const std::string& text, const std::string& marker, int nth = 1) {
  size_t p = std::string::npos;
  for (int i = 0; i < nth; ++i) p = text.find(marker, p == std::string::npos ? 0 : p + 1);
  return p == std::string::npos ? -1 : static_cast<int32_t>(p) + 1;
}

// An empty argument still writes its element, just without text, which is a different case from an
// element that is absent. Further languages go into rest, after the French one, and so stay inside
// the same ServiceName block.
std::string Names(const std::string& english, const std::string& french, const std::string& rest = "") {
  return "<ServiceName><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + english +
         "</English><French d:type=\"cDeltaString\">" + french + "</French>" + rest +
         "</Localisation-cUserLocalisedString></ServiceName>";
}

// Resets on both sides of a test: the constructor protects this test from what ran before it, the
// destructor protects later ones from the LanguageName and SimulatorPath set here. English is the
// language unless a test sets another.
class ScenarioText : public ::testing::Test {
 protected:
  TempFolders folders_;
  ScenarioText() {
    ResetSharedState();
    LanguageName = "English";
  }
  ~ScenarioText() override { ResetSharedState(); }
};

TEST_F(ScenarioText, GetDetailReadsFromTheStartForPositionZeroAndKeepsTheValueWhenTheTagIsMissing) {
  const std::string xml = "<R><NameX>x</NameX><Name>y</Name></R>";
  // Position goes in as start and comes out as the 1-based place of the closing tag. In this text
  // "<R>" and "<NameX>" take 10 characters and the value one, so "</NameX" stands at 12.
  struct Case {
    const char* what;
    int32_t start;
    const char* tag;
    std::string value;
    int32_t position;
    int reports;
  } cases[] = {
      {"position 0 reads the first element", 0, "Name", "x", At(xml, "</NameX"), 0},
      {"a longer name that begins with the tag matches", 1, "name", "x", At(xml, "</NameX"), 0},
      {"a missing tag keeps the value", 1, "Other", "old", 0, 0},
      {"a negative position is reported", -4, "Name", "old", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Script script;
    // Queues exactly as many answers as the case expects boxes. Remaining() must then be 0, which
    // fails the case if an expected box did not open.
    for (int i = 0; i < c.reports; ++i) script.Answer(ui::vbOK, "frmCorvistan");
    int32_t position = c.start;
    std::string value = "old";
    scenarios::GetDetail(xml, position, c.tag, value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // An opening tag without a closing one is reported in a box, unlike a tag that is missing
  // altogether, which gives position 0 silently. Both leave the value as it was.
  ui::Script script;
  script.Answer(ui::vbOK, "frmCorvistan");
  int32_t position = 1;
  std::string value = "old";
  scenarios::GetDetail("<R><Name>open", position, "Name", value);
  EXPECT_EQ(position, 0) << "a tag without its closing tag";
  EXPECT_EQ(value, "old");
}

TEST_F(ScenarioText, PutDetailTrimsTheValueAndReturnsTheOldClosingPosition) {
  std::string xml = "<R><A>1</A><B>22</B></R>";
  // Taken before the edit, since PutDetail answers in terms of the old text. Here that is 17,
  // while the new value of 14 characters moves the real closing tag to 29. A caller that goes on
  // from 17 therefore starts inside the new value, still ahead of whatever follows it.
  const int32_t oldClosing = At(xml, "</B");
  int32_t position = 1;
  scenarios::PutDetail(xml, position, "B", "  a longer value ");
  EXPECT_EQ(xml, "<R><A>1</A><B>a longer value</B></R>");
  EXPECT_EQ(position, oldClosing) << "the closing tag of the old text";
  std::string same = xml;
  position = 1;
  scenarios::PutDetail(same, position, "Missing", "x");
  EXPECT_EQ(same, xml);
  EXPECT_EQ(position, 0);
  // Position 0, the result of a failed search, is not a valid start for PutDetail, although
  // GetDetail reads from the beginning for it. Passing a failed position on therefore brings up a
  // message and leaves the text alone.
  ui::Script script;
  script.Answer(ui::vbOK, "Invalid procedure call");
  position = 0;
  scenarios::PutDetail(same, position, "A", "x");
  EXPECT_EQ(same, xml) << "position 0 is a failure: nothing changes";
}

TEST_F(ScenarioText, GetNameFallsBackThroughTheLanguagesAndNeverReadsAnotherBlock) {
  // A second block with filled names, placed after the first. A search for a missing language that
  // ran past the end of its own block would return "not this" or "pas ceci" from here.
  const std::string later = "<Description>" + Names("not this", "pas ceci") + "</Description>";
  struct Case {
    const char* what;
    const char* language;
    std::string text;
    std::string name;
  } cases[] = {
      {"the user's language first", "French", Names("English", "Fran&amp;ais"), "Fran&amp;ais"},
      {"an empty French text falls back to English", "French", Names("Engl", ""), "Engl"},
      {"every language empty", "French", Names("", ""), ""},
      {"English empty, French filled", "English", Names("", "Fr"), "Fr"},
      {"German after an empty French, Italian", "English",
       Names("", "", "<Italian d:type=\"cDeltaString\"></Italian><German d:type=\"cDeltaString\">De</German>"), "De"},
      {"a missing French element reads as empty", "French",
       "<ServiceName><Localisation-cUserLocalisedString><English>E</English></Localisation-cUserLocalisedString>"
       "</ServiceName>",
       "E"},
      {"a missing language is not taken from the next block", "Italian",
       "<ServiceName><Localisation-cUserLocalisedString><English></English></Localisation-cUserLocalisedString>"
       "</ServiceName>" + later,
       ""},
      {"a self-closing element is empty", "English",
       "<ServiceName><Localisation-cUserLocalisedString><English/><French>F</French></Localisation-cUserLocalisedString>"
       "</ServiceName>",
       "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LanguageName = c.language;
    // Starts from a value that no case expects. GetName has to overwrite it even when it finds no
    // text, where it gives an empty string; GetDetail, by contrast, keeps the old value for a
    // missing tag.
    std::string name = "old";
    scenarios::GetName(c.text, 1, name);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(ScenarioText, PutNameWritesEveryLanguageOrNothing) {
  const std::string rest = "<Italian>i</Italian><German>g</German><Spanish>s</Spanish>";
  // The English element after the ServiceName block must survive, which shows that the writing
  // stops at the end of the block. The new name is expected exactly as passed, with its "&amp;"
  // neither decoded nor escaped a second time.
  std::string text = "<X>" + Names("old", "vieux", rest) + "<English>after</English></X>";
  LanguageName = "German";
  scenarios::PutName(text, 1, "New &amp; name");
  EXPECT_EQ(text, "<X>" + Names("New &amp; name", "New &amp; name",
                                "<Italian>New &amp; name</Italian><German>New &amp; name</German>"
                                "<Spanish>New &amp; name</Spanish>") +
                      "<English>after</English></X>");
  LanguageName = "English";
  // A gap in the languages limits what is written: with French absent, only the English element
  // changes and the Italian one behind it keeps its text.
  std::string noFrench = "<ServiceName><English>a</English><Italian>i</Italian></ServiceName>";
  scenarios::PutName(noFrench, 1, "b");
  EXPECT_EQ(noFrench, "<ServiceName><English>b</English><Italian>i</Italian></ServiceName>")
      << "without French the other languages stay";
  LanguageName = "Spanish";
  // This block holds just English and French, so a Spanish user has no element to write to. The
  // whole call is then given up, and not even the two present languages are changed.
  const std::string withoutOwn = Names("a", "b");
  std::string unchanged = withoutOwn;
  scenarios::PutName(unchanged, 1, "c");
  EXPECT_EQ(unchanged, withoutOwn) << "no element of the user's language: nothing changes";
}

TEST_F(ScenarioText, PutTimeAddsSecondsAndWrapsOnceAfterMidnight) {
  // 85000 + 3600 = 88600 lies past 86400, so one day comes off and 2200 is written. 82800 + 3600
  // is exactly 86400 and stays, as the wrap needs a sum above it. 1800 - 3600 gives -1800, which
  // is not lifted into the previous day. Both 3599.5 and 3600.5 round to 3600, the even neighbour.
  struct Case {
    const char* old;
    double seconds;
    const char* written;
  } cases[] = {
      {"85000.0000", 3600, "02200.0000"},  {"82800", 3600, "86400.0000"},
      {"01800.0000", -3600, "-01800.0000"}, {"3599.5", 0, "03600.0000"},  // halves to even
      {"3600.5", 0, "03600.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    std::string xml = std::string("<S><StartTime d:type=\"sFloat32\">") + c.old + "</StartTime></S>";
    int32_t position = 1;
    double seconds = c.seconds;
    scenarios::PutTime(xml, position, "StartTime", seconds);
    EXPECT_EQ(xml, std::string("<S><StartTime d:type=\"sFloat32\">") + c.written + "</StartTime></S>");
    // The length of the opening part plus the old value, plus 1, is the 1-based place of the
    // closing tag before the edit, as with PutDetail.
    EXPECT_EQ(position, static_cast<int32_t>(std::string("<S><StartTime d:type=\"sFloat32\">").size() +
                                             std::string(c.old).size() + 1));
  }
  std::string none = "<S/>";
  int32_t position = 1;
  double seconds = 60;
  scenarios::PutTime(none, position, "StartTime", seconds);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(seconds, 60);
}

TEST_F(ScenarioText, ChangeTimesMovesEveryStartTimeAsPutTimeWould) {
  std::string xml = "<A><StartTime>100</StartTime><B><starttime d:type=\"x\">86000</starttime></B>"
                    "<StartTime>7</StartTime></A>";
  std::string expected = xml;
  int32_t position = 1;
  // Walks through the start times by handing each returned position to the next call, until 0 says
  // that none is left. The amount is set afresh in each round because PutTime receives a variable,
  // and a change to it must not carry over.
  while (position > 0) {
    double s = 600;
    scenarios::PutTime(expected, position, "StartTime", s);
  }
  int calls = 0;
  scenarios::ChangeTimes(xml, 600, [&] { ++calls; });
  EXPECT_EQ(xml, expected);
  EXPECT_EQ(calls, 3);
  // 86000 + 600 = 86600 wraps to 200. This fixed figure guards against both functions being wrong
  // in the same way, which comparing them with each other would not show. It also proves that the
  // lower-case starttime element is found.
  EXPECT_NE(xml.find(">00200.0000<"), std::string::npos);
  std::string without = "<A><Time>5</Time></A>";
  scenarios::ChangeTimes(without, 600);
  EXPECT_EQ(without, "<A><Time>5</Time></A>");
}

TEST_F(ScenarioText, SwapCoalExchangesTheFirstTwoLevelEntries) {
  // The two entries differ in their attributes as well as their text, so the test sees whether the
  // whole element moves. Exchanging only the numbers would leave alt_encoding beside the wrong
  // value. The line breaks and tabs between the entries stay in place.
  const std::string one = "<e d:type=\"sFloat32\" d:alt_encoding=\"000000000000F03F\">1</e>";
  const std::string half = "<e d:type=\"sFloat32\" d:alt_encoding=\"000000000000E03F\">0.5</e>";
  const std::string third = "<e d:type=\"sFloat32\">0</e>";
  std::string vehicle = "<V><InitialLevel>\r\n\t\t" + one + "\r\n\t\t" + half + "\r\n\t\t" + third + "</InitialLevel></V>";
  scenarios::SwapCoal(vehicle);
  EXPECT_EQ(vehicle, "<V><InitialLevel>\r\n\t\t" + half + "\r\n\t\t" + one + "\r\n\t\t" + third + "</InitialLevel></V>");
  // Fewer than two entries, or no InitialLevel at all, raises RuntimeError. The text is compared
  // afterwards because SwapCoal edits its argument in place and must not leave it half changed.
  for (std::string bad : {std::string("<V/>"), "<V><InitialLevel>" + one + "</InitialLevel></V>"}) {
    const std::string before = bad;
    EXPECT_THROW(scenarios::SwapCoal(bad), RuntimeError);
    EXPECT_EQ(bad, before);
  }
}

TEST_F(ScenarioText, NumberListsGiveANumberFromTheirEarlyPart) {
  // Each item with a one-digit number is 36 characters long and the text before the first takes
  // 24. The Name tags therefore begin at offsets 34, 70, 106, 142, 178 and 214. An offset of 19 *
  // 10 = 190 falls behind the fifth, so the sixth is next.
  auto list = [](int items) {
    std::string text = "<cCSVContainer><CsvItem>";
    for (int i = 1; i <= items; ++i) text += "<cCSVItem><Name>N" + std::to_string(i) + "</Name></cCSVItem>";
    return text + "</CsvItem></cCSVContainer>";
  };
  EXPECT_EQ(scenarios::NumberFromList(list(1), 0.0), "N1");
  EXPECT_EQ(scenarios::NumberFromList(list(1), 0.99), "N1");
  EXPECT_EQ(scenarios::NumberFromList(list(25), 0.0), "N1") << "k = 1";
  // 21 names counted: k = 19, and the first Name at or after 19 times the distance from
  // the first item to its name (10) is the sixth item's.
  EXPECT_EQ(scenarios::NumberFromList(list(25), 0.999), "N6");
  EXPECT_EQ(scenarios::NumberFromList("<cCSVContainer/>", 0.5), "");
}

TEST_F(ScenarioText, GetStockDetailsReadsMassNumberAndFuelOrderFromTheConvertedBlueprint) {
  SimulatorPath = folders_.Simulator();
  std::filesystem::create_directories(folders_.ProgramNative() / "TempFiles");
  // The list holds a single name, so 9001 is the result whatever fraction is drawn.
  TempFolders::WriteFile(folders_.SimulatorNative() / "Assets/P/Q/Numbers.dcsv",
                         "<cCSVContainer><cCSVItem><Name>9001</Name></cCSVItem></cCSVContainer>");
  // Writes a binary blueprint, so the call has to convert it back to XML first. The Mass of 1
  // ahead of the CsvFile is a decoy: taking the first Mass in the text would give 1 and not 84.
  auto blueprint = [&](const std::string& name, const std::string& fuel) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
        "d:version=\"1.0\"><Mass d:type=\"sFloat32\">1</Mass>"
        "<RailVehicleComponent><CsvFile d:type=\"cDeltaString\">P\\Q\\Numbers</CsvFile>"
        "<Mass d:type=\"sFloat32\">84</Mass></RailVehicleComponent><Fuel d:type=\"cDeltaString\">" + fuel +
        "</Fuel></cBlueprintLoader>\r\n";
    TempFolders::WriteFile(folders_.SimulatorNative() / ("Assets/P/Q/" + name + ".bin"), serz::Encode(xml));
    return folders_.Simulator() + "\\Assets\\P\\Q\\" + name + ".bin";
  };
  // Order 1 needs both fuels with coal first. Coal without water gives 2, the same as water before
  // coal, and a blueprint that names neither gives 0.
  struct Case {
    const char* fuel;
    int16_t order;
  } cases[] = {{"Diesel", 0}, {"CoalFuel WaterFuel", 1}, {"WaterFuel CoalFuel", 2}, {"CoalFuel", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fuel);
    std::string work = "Engine.BIN", mass = "old", number = "old";
    int16_t order = -1;
    scenarios::GetStockDetails(blueprint("Engine", c.fuel), work, mass, number, order);
    EXPECT_EQ(work, "Engine.xml");
    EXPECT_EQ(mass, "84") << "the mass after the number list";
    EXPECT_EQ(number, "9001");
    EXPECT_EQ(order, c.order);
  }
  // The work name tries to climb out of TempFiles by two levels. The blueprint does not exist
  // either, so mass keeps its old value while number is cleared and order set to 0.
  std::string work = "..\\..\\Elsewhere.bin", mass = "old", number = "old";
  int16_t order = -1;
  scenarios::GetStockDetails(folders_.Simulator() + "\\Assets\\P\\Q\\Missing.bin", work, mass, number, order);
  EXPECT_EQ(mass, "old") << "a blueprint that cannot be converted reads as empty";
  EXPECT_EQ(number, "");
  EXPECT_EQ(order, 0);
  EXPECT_FALSE(std::filesystem::exists(folders_.Root() / "Elsewhere.xml")) << "the work file stays in TempFiles";
}

TEST_F(ScenarioText, RemD2DropsRepeatsAndEmptyEntriesButKeepsTheFirst) {
  // Comparison ignores case and the first spelling wins. An empty entry survives only in first
  // place: {"", "", "x"} keeps one, {"a", "", "b", "b"} keeps none. The target starts with "stale"
  // to show that its former content is replaced, even by an empty source.
  struct Case {
    std::vector<std::string> source, target;
  } cases[] = {
      {{"Kuju|A", "kuju|a", "Kuju|B"}, {"Kuju|A", "Kuju|B"}},
      {{"", "", "x"}, {"", "x"}},
      {{"a", "", "b", "b"}, {"a", "b"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> target{"stale"};
    scenarios::RemD2(c.source, target);
    EXPECT_EQ(target, c.target);
  }
}

TEST_F(ScenarioText, FourDigitTimesNeverShowSixtyMinutes) {
  // 35970 seconds are 9 h 59.5 min and 35999 just under 10 h. Rounding the minutes alone would
  // show 0960, so both must give 0959. A full day reads as 2400 and not 0000, and empty text
  // counts as zero seconds.
  for (const auto& [seconds, text] : std::vector<std::pair<std::string, std::string>>{
           {"28800", "0800"}, {"35999", "0959"}, {"35970", "0959"}, {"", "0000"}, {"34200.0000", "0930"},
           {"86400", "2400"}}) {
    EXPECT_EQ(scenarios::FourDigitTime(seconds), text) << seconds;
  }
  std::string id;
  scenarios::NewRandomId(id);
  EXPECT_EQ(id.size(), 9u);
  EXPECT_NE(id[0], '0');
}

}  // namespace

// Both searches against the plain definition (every start tried, each byte folded), for a
// first byte of each kind: no letter, an ASCII letter, 1252 letters whose pairs lie far
// apart (Y and y with diaeresis, S and s with caron) and a letter with no other case
// (sharp s).
TEST(ScenarioSearch, BothWaysFindWhatEveryStartComparedFolded) {
  // The reference comparison folds both sides byte by byte. The length check comes first, so that
  // text[at + k] stays inside the text near its end.
  const auto same = [](std::string_view text, size_t at, std::string_view what) {
    if (at + what.size() > text.size()) return false;
    for (size_t k = 0; k < what.size(); ++k)
      if (cp1252::ToLower(static_cast<unsigned char>(text[at + k])) !=
          cp1252::ToLower(static_cast<unsigned char>(what[k])))
        return false;
    return true;
  };
  // The literals are split after the hex escapes because such an escape takes in every hex digit
  // that follows: "\x9Fes" would swallow the e. The text ends in an incomplete closing of cconsist
  // plus one single byte, so matches at the very end are covered too.
  const std::string text = "<a>x</A>\x9F" "es \xFF" "ES ssS \x8A" "elf \x9A" "ELF Stra\xDF" "e STRASSE "
                           "<cConsist><CCONSIST e</cconsist>\xFF";
  const std::vector<std::string> whats = {"<cconsist", "</CCONSIST", "\xFF" "es", "\x9F" "ES", "\x8A" "self",
                                          "\x9A" "ELF", "\xDF" "e", "strasse", "s", "e", "\xFF", "x<", "nothing",
                                          "<A>X</a>"};
  for (const std::string& what : whats)
    for (size_t from = 0; from <= text.size(); from += 3) {
      // The first match that begins at from or later, or npos. Stepping from by 3 varies the start
      // against the matches without trying each offset.
      size_t forward = std::string::npos;
      for (size_t at = from; at + what.size() <= text.size(); ++at)
        if (same(text, at, what)) {
          forward = at;
          break;
        }
      EXPECT_EQ(scenarios::FindFrom(text, what, from), forward) << what << " from " << from;
      // The last match that lies wholly before from: at + what.size() may equal from but not pass
      // it. The countdown tests at before lowering it, so from = 0 runs no round and leaves npos.
      size_t back = std::string::npos;
      for (size_t at = from; at-- > 0;)
        if (at + what.size() <= from && same(text, at, what)) {
          back = at;
          break;
        }
      EXPECT_EQ(scenarios::FindBack(text, what, from), back) << what << " before " << from;
    }
}

// A search's first byte is one of at most two bytes of the same lower case: the search
// looks for no third.
TEST(ScenarioSearch, NoLowerCaseHasMoreThanTwoBytes) {
  // Goes through each of the 256 values against each byte. A value that no byte folds to counts 0,
  // a character without a partner 1 and a pair of upper and lower case 2.
  for (int folded = 0; folded < 256; ++folded) {
    int bytes = 0;
    for (int c = 0; c < 256; ++c) bytes += cp1252::ToLower(static_cast<unsigned char>(c)) == folded;
    EXPECT_LE(bytes, 2) << folded;
  }
}
