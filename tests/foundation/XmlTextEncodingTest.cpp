/*
 * Checks the text conversions between values held in simulator XML and the program's single-byte
 * code page text, in both directions. Small wrappers turn the in-place converters into functions
 * that return a string, so tables of input and expected bytes can drive them, and encoder output
 * is fed back through the decoders to prove the round trip. Separate tests cover what the
 * conversions do besides changing text: whether pending Qt events run and whether the shared
 * procedure name changes. The last two tests cover the pair for what a person reads and types,
 * which handles letters beyond the fixed tables.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "support/NameCases.h"

namespace {

// Takes its argument by value because both decoders change the string they are given. A
// disagreement is reported without stopping the test, and the caller still gets the in-place
// decoder's result to compare with its own expectation.
std::string Decoded(std::string text) {
  std::string copy = text;
  DecodeXmlText(copy);
  DecodeXmlTextInPlace(text);
  EXPECT_EQ(copy, text) << "both decoders agree";
  return text;
}
// The by-value parameter lets a caller pass a literal or keep its own string unchanged for a later
// round-trip comparison.
std::string Encoded(std::string text) {
  ReplaceApos(text);
  return text;
}
std::string Encoded2(std::string text) {
  ReplaceApos2(text);
  return text;
}

// Counts the events delivered to it, to see whether a call let pending events run.
class EventCounter : public QObject {
 public:
  int seen = 0;
  // Counts only the plain user event that Post queues. Other events a QObject receives go on to
  // the base class, so they cannot disturb the count.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      ++seen;
      return true;
    }
    return QObject::event(e);
  }
  // The event must come from new: postEvent takes ownership and Qt deletes it after delivery.
  // Posting only queues it, so seen stays unchanged until something processes events.
  void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

}  // namespace

// The byte forms follow from UTF-8: C3 9F is U+00DF and becomes DF, while the three-byte EF BF 9F
// is U+FFDF, of which the low byte DF is kept. EF BE BD is U+FFBD and gives BD in the same way.
TEST(XmlTextEncoding, EveryRowOfTheDecodingTable) {
  struct Row {
    const char* sequence;
    char becomes;
  } rows[] = {
      {"&amp;apos;", '\''}, {"&apos;", '\''},         {"&amp;", '&'},          {"&quot;", '\''},
      {"\xC3\x9F", '\xDF'}, {"\xC3\xBC", '\xFC'},     {"\xC3\xA4", '\xE4'},    {"\xC3\x84", '\xC4'},
      {"\xC3\x96", '\xD6'}, {"\xC3\x9C", '\xDC'},     {"\xC3\xB6", '\xF6'},    {"\xC3\xA6", '\xE6'},
      {"\xC3\xB1", '\xF1'}, {"\xC3\xA7", '\xE7'},     {"\xC3\xA8", '\xE8'},    {"\xC3\xA9", '\xE9'},
      {"\xC3\xA0", '\xE0'}, {"\xC3\xB9", '\xF9'},     {"\xEF\xBF\x9F", '\xDF'}, {"\xEF\xBF\xBC", '\xFC'},
      {"\xEF\xBF\xA4", '\xE4'}, {"\xEF\xBF\x84", '\xC4'}, {"\xEF\xBF\x96", '\xD6'}, {"\xEF\xBF\x9C", '\xDC'},
      {"\xEF\xBF\xB6", '\xF6'}, {"\xEF\xBF\xA6", '\xE6'}, {"\xEF\xBF\xB1", '\xF1'}, {"\xEF\xBF\xA7", '\xE7'},
      {"\xEF\xBF\xA8", '\xE8'}, {"\xEF\xBF\xA9", '\xE9'}, {"\xEF\xBF\xA0", '\xE0'}, {"\xEF\xBF\xB9", '\xF9'},
      {"\xEF\xBF\xA1", '\xE1'}, {"\xEF\xBE\xBD", '\xBD'}, {"\xC3\xAA", '\xEA'},    {"\xC3\xA5", '\xE5'},
      {"\xC3\xBD", '\xFD'}, {"\xC3\xAD", '\xED'},     {"\xC3\xA1", '\xE1'},
  };
  // Guards against a row being dropped from the table unnoticed; a wrong count ends the test here.
  ASSERT_EQ(std::size(rows), 39u);
  int n = 0;
  for (const Row& r : rows) {
    ++n;
    // The sequence stands twice, once inside the text and once at its very end, so a decoder that
    // stops after one replacement or misses the last bytes fails.
    const std::string in = std::string("x") + r.sequence + "y" + r.sequence;
    const std::string out = std::string("x") + r.becomes + "y" + r.becomes;
    EXPECT_EQ(Decoded(in), out) << "row " << n;
  }
}

// Results of one replacement can take part in the next. &amp;amp; turns into &amp; and then &, and
// C3 EF BE BD first shrinks to C3 BD, which is itself the pair for FD. Input that cannot be
// resolved must come back byte for byte, such as a reference with no digits or no semicolon. Some
// literals are split, as in "\x80" "5", because a hex escape would otherwise swallow the following
// digit.
TEST(XmlTextEncoding, DecodingCases) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text", "Class 66 Freight", "Class 66 Freight"},
      {"an ampersand entity formed by a replacement", "&amp;amp;", "&"},
      {"nested three times", "a &amp;amp;amp; b", "a & b"},
      {"quot becomes an apostrophe", "&quot;", "'"},
      {"apos", "&apos;", "'"},
      {"amp apos", "&amp;apos;", "'"},
      {"amp followed by quot;", "&amp;quot;", "'"},
      {"entities in capitals", "&AMP; &Quot; &APOS;", "& ' '"},
      {"lower-case lead of a pair", "\xE3\xA9", "\xE9"},
      {"capital lead of a three-character form", "\xCF\xBF\x9F", "\xDF"},
      {"case folded second character", "\xC3\xFF", "\xDF"},  // ÿ folds with Ÿ (9F)
      {"two forms of sharp s", "\xC3\x9F \xEF\xBF\x9F", "\xDF \xDF"},
      {"one half", "\xEF\xBE\xBD", "\xBD"},
      {"C2 BD stays", "\xC2\xBD", "\xC2\xBD"},
      {"a half made after an A tilde is read as y acute", "\xC3\xEF\xBE\xBD", "\xFD"},
      {"an ampersand alone", "Tom & Jerry", "Tom & Jerry"},
      {"an unknown pair stays", "\xC3\x80", "\xC3\x80"},
      {"two equal letters", "\xC3\xA4\xC3\xA4", "\xE4\xE4"},
      {"a decimal reference", "Caf&#233;", "Caf\xE9"},
      {"a hexadecimal reference", "Caf&#xE9; &#XE9; &#xe9;", "Caf\xE9 \xE9 \xE9"},
      {"references to an ampersand and an apostrophe", "R&#38;D &#x27;s", "R&D 's"},
      {"a reference to a character the code page holds above 7F", "&#8364;5 &#x152;", "\x80" "5 \x8C"},
      {"a reference after an escaped ampersand", "&amp;#233;", "\xE9"},
      {"a reference next to a UTF-8 pair", "&#201;l\xC3\xA8ve", "\xC9l\xE8ve"},
      {"no semicolon: stays", "&#233 and &#x;", "&#233 and &#x;"},
      {"no digits: stays", "&#; &#x; &#a;", "&#; &#x; &#a;"},
      {"a character the code page lacks: stays", "&#x4E2D;&#1071;", "&#x4E2D;&#1071;"},
      {"NUL and numbers past Unicode: stay", "&#0;&#x110000;&#99999999999;", "&#0;&#x110000;&#99999999999;"},
      {"an ampersand before a reference", "&&#233;", "&\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.in), c.out) << c.name;
}

// The decoders are low-level helpers: they never let window events run (the command
// that calls them decides when its window repaints), whether or not they decode.
TEST(XmlTextEncoding, DecodersNeverLetEventsRun) {
  EventCounter counter;
  // Queued before the decoders are called, so a decoder that processed events would deliver it and
  // raise the count.
  counter.Post();
  std::string plain = "Nothing to do here";
  DecodeXmlTextInPlace(plain);
  DecodeXmlText(plain);
  std::string entity = "R&amp;D";
  DecodeXmlTextInPlace(entity);
  EXPECT_EQ(entity, "R&D");
  std::string pair = "Caf\xC3\xA9";
  DecodeXmlText(pair);
  EXPECT_EQ(pair, "Caf\xE9");
  EXPECT_EQ(counter.seen, 0);
  // Shows that the event really was deliverable; without this step the zero above would also hold
  // if it had never been queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.seen, 1) << "the posted event runs once the caller lets events run";
}

// The column first is what ReplaceApos writes and second what ReplaceApos2 writes. They differ in
// the first five rows, where ReplaceApos uses the three-byte form, and for BD, which ReplaceApos2
// leaves as a single byte.
TEST(XmlTextEncoding, EveryRowOfTheEncodingTable) {
  struct Row {
    char character;
    const char* first;
    const char* second;
  } rows[] = {
      {'\xDF', "\xEF\xBF\x9F", "\xC3\x9F"}, {'\xFC', "\xEF\xBF\xBC", "\xC3\xBC"},
      {'\xE4', "\xEF\xBF\xA4", "\xC3\xA4"}, {'\xE1', "\xEF\xBF\xA1", "\xC3\xA1"},
      {'\xE6', "\xEF\xBF\xA6", "\xC3\xA6"}, {'\xC4', "\xC3\x84", "\xC3\x84"},
      {'\xD6', "\xC3\x96", "\xC3\x96"},     {'\xDC', "\xC3\x9C", "\xC3\x9C"},
      {'\xF6', "\xC3\xB6", "\xC3\xB6"},     {'\xFD', "\xC3\xBD", "\xC3\xBD"},
      {'\xED', "\xC3\xAD", "\xC3\xAD"},     {'\xF1', "\xC3\xB1", "\xC3\xB1"},
      {'\xE7', "\xC3\xA7", "\xC3\xA7"},     {'\xE8', "\xC3\xA8", "\xC3\xA8"},
      {'\xE9', "\xC3\xA9", "\xC3\xA9"},     {'\xE0', "\xC3\xA0", "\xC3\xA0"},
      {'\xF9', "\xC3\xB9", "\xC3\xB9"},     {'\xEA', "\xC3\xAA", "\xC3\xAA"},
      {'\xE5', "\xC3\xA5", "\xC3\xA5"},     {'\xBD', "\xC2\xBD", "\xBD"},
  };
  for (const Row& r : rows) {
    const std::string in = std::string("a") + r.character + r.character + "b";  // two in a row
    // The cast makes a failure print the byte as 0 to 255; where char is signed, DF would
    // otherwise show as -33 instead of 223.
    EXPECT_EQ(Encoded(in), std::string("a") + r.first + r.first + "b") << int(static_cast<unsigned char>(r.character));
    EXPECT_EQ(Encoded2(in), std::string("a") + r.second + r.second + "b")
        << int(static_cast<unsigned char>(r.character));
    // What the encoders write reads back, except the C2 BD of a half.
    if (r.character != '\xBD') {
      EXPECT_EQ(Decoded(Encoded(in)), in);
      EXPECT_EQ(Decoded(Encoded2(in)), in);
    }
  }
}

// Encoding is not repeatable without change: &amp; gains another amp; on a second run, while
// &apos; is left alone by both encoders and &quot; only by the first. In &apo&x the match at
// position 0 moves the search to position 5, past the second ampersand at position 4, which
// therefore stays bare. For FD BD, the BD byte produced by encoding FD must not be taken for a
// half and encoded again.
TEST(XmlTextEncoding, EncodingCases) {
  struct Case {
    const char* name;
    std::string in;
    std::string first;
    std::string second;
  } cases[] = {
      {"apostrophe and ampersand", "Tom's & Jerry", "Tom&quot;s &amp; Jerry", "Tom&apos;s &amp; Jerry"},
      {"encoded again", "Tom&quot;s &amp; Jerry", "Tom&quot;s &amp;amp; Jerry", "Tom&amp;quot;s &amp;amp; Jerry"},
      {"encoded again (second form)", "Tom&apos;s &amp; Jerry", "Tom&apos;s &amp;amp; Jerry",
       "Tom&apos;s &amp;amp; Jerry"},
      {"APO in capitals stays", "&APOs", "&APOs", "&APOs"},
      {"quo stays only in the first", "&quot", "&quot", "&amp;quot"},
      {"the search resumes five characters on", "&apo&x", "&apo&x", "&apo&x"},
      {"an ampersand at the end", "R&", "R&amp;", "R&amp;"},
      {"y acute then a half", "\xFD\xBD", "\xC3\xBD\xC2\xBD", "\xC3\xBD\xBD"},
      {"unlisted capitals stay", "\xC1\xC9\xC0", "\xC1\xC9\xC0", "\xC1\xC9\xC0"},
      {"e circumflex", "\xEA", "\xC3\xAA", "\xC3\xAA"},
      {"plain", "Class 66", "Class 66", "Class 66"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(c.in), c.first) << c.name;
    EXPECT_EQ(Encoded2(c.in), c.second) << c.name;
  }
  EXPECT_EQ(Decoded(Encoded("\xEA")), "\xEA");
}

TEST(XmlTextEncoding, EncodersRecordTheirNames) {
  std::string text = "x";
  // A different name is set first so that the encoder's own write to this shared variable is
  // visible.
  CurrentProcedureName = "Command1_Click";
  ReplaceApos(text);
  EXPECT_EQ(CurrentProcedureName, "ReplaceApos");
  ReplaceApos2(text);
  EXPECT_EQ(CurrentProcedureName, "ReplaceApos2");
  // Put back to a value neither encoder writes, so that a change made by the decoder would show.
  CurrentProcedureName = "Command1_Click";
  DecodeXmlText(text);
  EXPECT_EQ(CurrentProcedureName, "Command1_Click") << "the decoders leave the name alone";
}

TEST(XmlTextEncoding, ValuesLongerThan32767CharactersAreHandled) {
  std::string text;
  // Three characters a round make 60000 in all. After encoding, a round takes 13 bytes: two for
  // E9, six for &quot; and five for &amp;, or 260000 together.
  for (int i = 0; i < 20000; ++i) text += "\xE9'&";
  const std::string original = text;
  ReplaceApos(text);
  EXPECT_EQ(text.size(), 20000u * (2 + 6 + 5));
  DecodeXmlTextInPlace(text);
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "\xE9'&";
  EXPECT_EQ(text, expected);

  std::string nested;
  // Ten characters a round make 400000, and a round needs two replacements, &amp;amp; to &amp; to
  // &. The space keeps one round's result from joining the next.
  for (int i = 0; i < 40000; ++i) nested += "&amp;amp; ";
  DecodeXmlText(nested);
  std::string plain;
  for (int i = 0; i < 40000; ++i) plain += "& ";
  EXPECT_EQ(nested, plain);
}

// The one way from a value of a simulator file to the text a person reads: every UTF-8
// letter (one the code page lacks as its escape), the simulator's three-character forms
// and the entities, each decoded once.
TEST(XmlTextEncoding, ShownTextDecodesEveryLetterAndEntity) {
  // Unlike the table decoders, this conversion also turns C3 80 into C0 and C2 BD into BD. A
  // letter outside the code page becomes byte 81 and its code point in seven decimal digits: C5 81
  // is U+0141, so 0000321 follows. References &#195;&#169; give the two characters C3 A9 and are
  // not merged into E9.
  struct Case {
    const char* name;
    std::string value;
    std::string shown;
  } cases[] = {
      {"e diaeresis", "6400 (DB, Belgi\xC3\xAB)", "6400 (DB, Belgi\xEB)"},
      {"an apostrophe entity", "[RL&apos;22] 7059 Apeldoorn - Almelo", "[RL'22] 7059 Apeldoorn - Almelo"},
      {"O and u diaeresis", "D-trein DB/\xC3\x96" "BB/FS Gr\xC3\xBC" "n", "D-trein DB/\xD6" "BB/FS Gr\xFC" "n"},
      {"letters the table does not list", "\xC3\x80 \xC3\xB3 \xC2\xBD \xC3\x8B", "\xC0 \xF3 \xBD \xCB"},
      {"a letter the code page lacks", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\x81" "0000321\xF3" "d\x81" "0000378"},
      {"a three-character form", "Stra\xEF\xBF\x9F" "e \xEF\xBE\xBD", "Stra\xDF" "e \xBD"},
      {"entities", "Coal &amp; Ore &lt;b&gt; &quot;x&quot; &amp;amp;", "Coal & Ore <b> 'x' &"},
      {"numeric references", "&#233;&#x141;", "\xE9\x81" "0000321"},
      {"a reference is never part of a UTF-8 letter", "&#195;&#169;", "\xC3\xA9"},
      {"a byte that is no UTF-8 stays the character it is", "Caf\xE9 \x80", "Caf\xE9 \x80"},
      {"plain", "Class 66", "Class 66"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlTextShown(c.value), c.shown) << c.name;
}

// What a person types goes into the file in UTF-8 with its entities, and reads back as
// typed: the names every window is tried with, and letters in and outside the code page.
TEST(XmlTextEncoding, TypedTextGoesInAsUtf8AndReadsBackAsTyped) {
  std::vector<std::string> names = namecases::Names();
  // The literals are UTF-8 and are converted first, because typed text is held in code page form,
  // with escapes for letters the page lacks.
  for (const char* utf8 : {"6400 (DB, Belgi\xC3\xAB)", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE8\xB2\xA8\xE8\xBB\x8A",
                           "\xC2\xBD \xE2\x82\xAC \xC3\x80\xC3\x89"})
    names.push_back(cp1252::FromUtf8(utf8));
  for (const std::string& typed : names) {
    const std::string value = TypedTextForXml(typed);
    // QString replaces malformed UTF-8 with U+FFFD, so the bytes survive this round trip only if
    // the value was valid.
    EXPECT_EQ(QString::fromUtf8(value).toUtf8().toStdString(), value) << typed << ": valid UTF-8";
    // Ampersands are left out of this search because the entities themselves contain them.
    EXPECT_EQ(value.find_first_of("<>'"), std::string::npos) << value;
    EXPECT_EQ(XmlTextShown(value), typed) << value;
  }
  EXPECT_EQ(TypedTextForXml(cp1252::FromUtf8("Belgi\xC3\xAB")), "Belgi\xC3\xAB");
  // The encoders of the simulator's form write a letter the code page lacks in UTF-8 too.
  std::string lask = cp1252::FromUtf8("\xC5\x81" "ask \xE8\xB2\xA8");
  // The string holds escapes for its first and last letters here; the encoder must turn them back
  // into UTF-8 and not write the marker byte and digits to the file.
  ReplaceApos2(lask);
  EXPECT_EQ(lask, "\xC5\x81" "ask \xE8\xB2\xA8");
  lask = cp1252::FromUtf8("\xC5\x81" "ask");
  ReplaceApos(lask);
  EXPECT_EQ(lask, "\xC5\x81" "ask");
}
