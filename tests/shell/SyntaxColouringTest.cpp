#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>

#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/TextBox.h"
#include "shell/SyntaxColouring.h"

namespace {

const QColor kBlack(0, 0, 0), kBlue(0, 0, 192), kMagenta(192, 0, 192), kGreen(0, 192, 0),
    kGrey(128, 128, 128);

void LoadCaptions() {
  LanguageText.ReDim(1, 634);
  LanguageText(62) = "Highlight XML";
  LanguageText(311) = "Plain Text";
}

// The colour the box shows at a byte offset (styled first while it is coloured).
QColor ColourAt(TextBox& box, int offset) {
  if (syntax::XmlLexer* lexer = syntax::HighlightOf(&box)) return lexer->ColourAt(offset);
  const long style = box.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<long>(offset));
  const long bgr = box.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style);
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// The point size the box shows at a byte offset.
double ShownSize(TextBox& box, int offset) {
  if (syntax::XmlLexer* lexer = syntax::HighlightOf(&box)) lexer->StyleRange(offset, offset + 1);
  const long style = box.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<long>(offset));
  return static_cast<double>(box.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, style)) / 100.0;
}

// Checks each byte of `part` (found in the box's text) against one colour.
void ExpectColour(TextBox& box, const std::string& part, const QColor& colour, size_t from = 0) {
  const std::string text = box.Bytes();
  const size_t at = text.find(part, from);
  ASSERT_NE(at, std::string::npos) << part;
  for (size_t i = at; i < at + part.size(); ++i) {
    EXPECT_EQ(ColourAt(box, static_cast<int>(i)), colour) << "byte " << i << " of \"" << part << "\"";
  }
}

void ColourAll(TextBox& box) { syntax::ColourRange(&box, 0, box.Length(), syntax::kHighlightColours); }

}  // namespace

TEST(SyntaxColouring, RtfColoursAndReplacements) {
  EXPECT_EQ(syntax::fcnGetRTFColor(0xC000C0u), "\\red192\\green0\\blue192;");
  EXPECT_EQ(syntax::fcnGetRTFColor(0xC00000u), "\\red0\\green0\\blue192;");
  EXPECT_EQ(syntax::fcnGetRTFColor(std::string_view("&H00c000c0")), "\\red192\\green0\\blue192;");
  EXPECT_EQ(syntax::fcnGetRTFColor(std::string_view("0080FF")), "\\red0\\green128\\blue255;");
  EXPECT_EQ(syntax::ColourTableRtf(syntax::kHighlightColours),
            "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue192;\\red192\\green0\\blue192;"
            "\\red0\\green192\\blue0;\\red128\\green128\\blue128;}");
  EXPECT_EQ(syntax::ReplaceText("(A)", "[$1]", "aXA"), "[a]X[A]");
  EXPECT_EQ(syntax::ReplaceText("([{}\\\\])", "\\$1", "a{b}\\"), "a\\{b\\}\\\\");
  EXPECT_EQ(syntax::ReplaceText("( \\w+ *= *)(\"[^\"]+\")", "<$2|$1>", "<t x = \"1\">"),
            "<t<\"1\"| x = >>");
}

TEST(SyntaxColouring, TagsAttributesElementTextAndCommentsGetTheirColours) {
  TextBox box;
  const std::string text = "<a x=\"1\" y='v{}'>k = 5</a>\r\n<!-- c\r\nd --><b n=7>t</b>";
  box.SetBytes(text);
  ColourAll(box);
  EXPECT_EQ(box.Bytes(), text);
  ExpectColour(box, "<a", kBlue);
  ExpectColour(box, " x=", kMagenta);
  ExpectColour(box, "\"1\"", kGreen);
  ExpectColour(box, " y=", kMagenta);
  ExpectColour(box, "'v{}'", kGreen);
  EXPECT_EQ(ColourAt(box, static_cast<int>(text.find(">k"))), kBlue);
  ExpectColour(box, "k = 5", kBlack);  // element text that looked like an attribute
  ExpectColour(box, "</a>", kBlue);
  ExpectColour(box, "<!-- c\r\nd -->", kGrey);
  ExpectColour(box, "<b", kBlue);
  ExpectColour(box, " n=", kMagenta);
  ExpectColour(box, "7", kGreen);
  const int t = static_cast<int>(text.find(">t<")) + 1;
  EXPECT_EQ(ColourAt(box, t), kBlack);
  EXPECT_EQ(ColourAt(box, t + 1), kBlue);
  // Colouring changes the colour only, never the font or its size.
  for (int style = 0; style < syntax::kSlotCount; ++style) {
    EXPECT_EQ(syntax::HighlightOf(&box)->font(style).family(), box.font().family());
    EXPECT_EQ(syntax::HighlightOf(&box)->font(style).pointSizeF(), box.font().pointSizeF());
  }
}

TEST(SyntaxColouring, SeveralCommentsAreMatchedEachOnTheirOwn) {
  TextBox box;
  box.SetBytes("<!-- one --><x>between</x><!-- two -->");
  ColourAll(box);
  ExpectColour(box, "<!-- one -->", kGrey);
  ExpectColour(box, "<x>", kBlue);
  ExpectColour(box, "between", kBlack);
  ExpectColour(box, "<!-- two -->", kGrey);
}

TEST(SyntaxColouring, LargeTextIsColouredInPiecesWithTheSameResult) {
  // Pieces are cut at line ends outside tags; a tag over several lines stays whole.
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    text += "<e a=\"" + n + "\"\r\n b='x'>v = " + n + "</e>\r\n<!-- " + n + " -->\r\n";
  }
  TextBox box;
  box.SetBytes(text);
  ColourAll(box);
  for (size_t at : {size_t{0}, text.size() / 2, text.rfind("<e")}) {
    const size_t tag = text.find("<e", at);
    ASSERT_NE(tag, std::string::npos);
    EXPECT_EQ(ColourAt(box, static_cast<int>(tag)), kBlue);
    EXPECT_EQ(ColourAt(box, static_cast<int>(text.find(" b=", tag)) + 1), kMagenta);
    EXPECT_EQ(ColourAt(box, static_cast<int>(text.find("'x'", tag))), kGreen);
    EXPECT_EQ(ColourAt(box, static_cast<int>(text.find("v = ", tag))), kBlack);
    EXPECT_EQ(ColourAt(box, static_cast<int>(text.find("<!--", tag)) + 5), kGrey);
  }
}

// A large text is loaded without a style per byte while nothing colours it; colouring it
// then gives it its styles with its text, caret, selection, line ends and read-only
// state as they were, and a text loaded while the box is coloured keeps them at once.
TEST(SyntaxColouring, ATextLoadedWithoutStylesIsColouredAsAnyOther) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "<e a=\"" + std::to_string(i) + "\">v</e>\n";
  TextBox box;
  {
    ui::BusyScope busy;
    box.SetBytes(text, &busy);
  }
  EXPECT_FALSE(box.KeepsStyles());
  box.Select(10, 30);
  box.setReadOnly(true);
  ColourAll(box);
  EXPECT_TRUE(box.KeepsStyles());
  EXPECT_EQ(box.Bytes(), text);
  EXPECT_EQ(box.SelectionStart(), 10);
  EXPECT_EQ(box.SelectionEnd(), 30);
  EXPECT_TRUE(box.isReadOnly());
  EXPECT_EQ(box.LineEnd(), "\n");
  const size_t last = text.rfind("<e");
  EXPECT_EQ(ColourAt(box, static_cast<int>(last)), kBlue);
  EXPECT_EQ(ColourAt(box, static_cast<int>(text.find(" a=", last)) + 1), kMagenta);
  EXPECT_EQ(ColourAt(box, static_cast<int>(text.find(">v<", last)) + 1), kBlack);

  box.setReadOnly(false);
  const std::string again = "<x b=\"1\">w</x>\r\n" + text;
  {
    ui::BusyScope busy;
    box.SetBytes(again, &busy);
  }
  EXPECT_TRUE(box.KeepsStyles());
  EXPECT_EQ(box.Bytes(), again);
  ExpectColour(box, "<x", kBlue);
  ExpectColour(box, " b=", kMagenta);
  ExpectColour(box, "\"1\"", kGreen);
}

// Styled part by part, in any order, as the user scrolls, the box shows what the colour
// slots of the whole text give, also where a colour reaches over many lines: comments,
// element text with "=" over several lines, attribute-like text after a stray ">", tags
// spread over lines, and bytes of UTF-8 text.
TEST(SyntaxColouring, StylingOnDemandGivesTheSlotsOfTheWholeText) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n";
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    text += "\t<e a=\"" + n + "\"\r\n\t  b='x'>v = " + n + "</e>\r\n";
    if (i % 7 == 0) text += "\t<!-- a comment\r\n over <two> lines = " + n + " -->\r\n";
    if (i % 11 == 0) text += "\t<t>x\r\n\t = 5\r\n\t</t>\r\n";
    if (i % 13 == 0) text += "\t<u>x = 5 > y\r\n\t</u>\r\n";
    if (i % 17 == 0) text += "\t<G\xC3\xBCterzug k=\"\xC3\xA9\">caf\xC3\xA9</G\xC3\xBCterzug>\r\n";
    if (i % 19 == 0) text += "\t<v>{a} \\ b</v>\r\n";
  }
  text += "</root>\r\n";
  const std::vector<uint8_t> whole = syntax::ComputeColourSlots(std::string_view(text));
  const std::array<QColor, 7> colourOf{kBlack, kBlue, kMagenta, kGreen, kGrey, kBlack, kGrey};

  for (int order = 0; order < 2; ++order) {
    TextBox box;
    box.resize(400, 200);
    box.SetBytes(text);
    ColourAll(box);
    syntax::XmlLexer* lexer = syntax::HighlightOf(&box);
    ASSERT_NE(lexer, nullptr);
    // From the end backwards, or from the middle outwards, in steps of a few lines.
    const int n = static_cast<int>(text.size());
    std::vector<int> starts;
    for (int at = 0; at < n; at += 997) starts.push_back(at);
    if (order == 0) std::reverse(starts.begin(), starts.end());
    else std::rotate(starts.begin(), starts.begin() + static_cast<long>(starts.size() / 2), starts.end());
    for (int at : starts) lexer->StyleRange(at, std::min(n, at + 997));
    int wrong = 0;
    for (int i = 0; i < n && wrong < 5; ++i) {
      const long style = box.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<long>(i));
      if (lexer->defaultColor(static_cast<int>(style)) != colourOf[whole[static_cast<size_t>(i)]]) {
        ADD_FAILURE() << "order " << order << ", byte " << i << ": " << text.substr(static_cast<size_t>(std::max(0, i - 20)), 40);
        ++wrong;
      }
    }
  }
}

// Colouring never touches the text, its undo history or its modified state; an edit of
// the coloured text is coloured again as it now stands.
TEST(SyntaxColouring, ColouringIsNoEditAndFollowsEdits) {
  TextBox box;
  const std::string text = "<a>one</a>\r\n<b>two</b>\r\n<c>three</c>\r\n";
  box.SetBytes(text);
  ColourAll(box);
  EXPECT_EQ(box.Bytes(), text);
  EXPECT_FALSE(box.isModified());
  EXPECT_FALSE(box.isUndoAvailable());
  ExpectColour(box, "two", kBlack);
  box.SetCaret(static_cast<int>(text.find("<b>")));
  box.ReplaceSelectionBytes("<!--");
  // No comment end yet: a tag like any other.
  ExpectColour(box, "<!--<b>", kBlue);
  ExpectColour(box, "two", kBlack);
  box.SetCaret(static_cast<int>(box.Bytes().find("</c>")));
  box.ReplaceSelectionBytes("-->");
  ExpectColour(box, "<!--<b>two</b>\r\n<c>three-->", kGrey);
  EXPECT_TRUE(box.isModified());
  box.undo();
  ExpectColour(box, "three", kBlack);
}

TEST(SyntaxColouring, TheButtonColoursAndMakesPlainBothBoxes) {
  LoadCaptions();
  QPushButton command1(cp1252::ToQString(LanguageText(62)));
  TextBox box1, box2;
  box1.SetBytes("<a b=\"c\">d</a>");
  box2.SetBytes("<x>y</x>");
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", true, &box1, &box2,
                          syntax::kHighlightColours);
  EXPECT_EQ(command1.text(), "Plain Text");
  EXPECT_EQ(ColourAt(box1, 0), kBlue);
  EXPECT_EQ(ColourAt(box2, 0), kBlue);
  EXPECT_EQ(box1.Caret(), 1);
  EXPECT_FALSE(box1.HasSelection());
  EXPECT_FALSE(box1.isModified());

  command1.setText("PLAIN TEXT");  // captions compare without regard to case
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", true, &box1, &box2,
                          syntax::kHighlightColours);
  EXPECT_EQ(command1.text(), "Highlight XML");
  for (TextBox* box : {&box1, &box2}) {
    EXPECT_EQ(syntax::HighlightOf(box), nullptr);
    EXPECT_EQ(ColourAt(*box, 0), kBlack);
    EXPECT_EQ(ColourAt(*box, 2), kBlack);
    EXPECT_DOUBLE_EQ(ShownSize(*box, 2), box->font().pointSizeF());
  }
  EXPECT_EQ(box1.Bytes(), "<a b=\"c\">d</a>");

  // With the second window closed only the first box changes.
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", false, &box1, &box2,
                          syntax::kHighlightColours);
  EXPECT_EQ(ColourAt(box1, 0), kBlue);
  EXPECT_NE(ColourAt(box2, 0), kBlue);
}

TEST(SyntaxColouring, GeoAndTextureFilesAreRefusedAndAnEmptyBoxSaysSo) {
  LoadCaptions();
  QPushButton command1(cp1252::ToQString(LanguageText(62)));
  TextBox box1, box2;
  box1.SetBytes("<a/>");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "GeoPcDx or TgPcDx").Answer(ui::vbOK, "GeoPcDx or TgPcDx");
    syntax::ToggleHighlight(&command1, "Z:\\a\\b.GEOPCDX", false, &box1, &box2,
                            syntax::kHighlightColours);
    // Only the last characters count, with or without a dot.
    syntax::ToggleHighlight(&command1, "Z:\\a\\btgpcdx", false, &box1, &box2,
                            syntax::kHighlightColours);
    EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  }
  EXPECT_EQ(command1.text(), "Highlight XML");
  EXPECT_NE(ColourAt(box1, 0), kBlue);

  TextBox empty;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No text selected");
    syntax::ToggleHighlight(&command1, "Z:\\a\\b.xml", false, &empty, &box2,
                            syntax::kHighlightColours);
  }
  EXPECT_EQ(command1.text(), "Plain Text");  // the caption has changed all the same
  EXPECT_EQ(empty.Length(), 0);

  // colorhtml on a box without a selection.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No text selected");
    syntax::ColourSelection(&box1, syntax::kHighlightColours);
  }
}

TEST(SyntaxColouring, AColouredSelectionLeavesTheRestAsItWas) {
  TextBox box;
  box.SetBytes("<a>one</a>\n<b>two</b>");
  box.Select(11, 21);
  syntax::ColourSelection(&box, syntax::kHighlightColours);
  EXPECT_EQ(box.Bytes(), "<a>one</a>\n<b>two</b>");
  EXPECT_NE(ColourAt(box, 0), kBlue);
  EXPECT_EQ(ColourAt(box, 11), kBlue);
  // The selection stands on the coloured range.
  EXPECT_EQ(box.SelectionStart(), 11);
  EXPECT_EQ(box.SelectionEnd(), 21);
  // With a comment in it, on the last range coloured directly.
  box.SetBytes("<a>x</a><!-- c --><b>y</b>");
  box.Select(0, box.Length());
  syntax::ColourSelection(&box, syntax::kHighlightColours);
  EXPECT_EQ(box.SelectedBytes(), "<!-- c -->");
}

// The user's font survives Highlight XML and Remove Highlight: the text is shown at the
// box's font size before, while and after it is coloured.
TEST(SyntaxColouring, HighlightingKeepsTheFontTheUserChose) {
  LoadCaptions();
  QPushButton command1(cp1252::ToQString(LanguageText(62)));
  TextBox box;
  QFont chosen("DejaVu Sans Mono");
  chosen.setPointSizeF(14.5);
  box.setFont(chosen);
  box.SetBytes("<a b=\"c\">d</a>");
  const double before = ShownSize(box, 2);
  EXPECT_NEAR(before, 14.5, 0.5);
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", false, &box, nullptr, syntax::kHighlightColours);
  EXPECT_EQ(ColourAt(box, 0), kBlue);
  EXPECT_DOUBLE_EQ(ShownSize(box, 2), before);
  // A font chosen while the text is coloured is taken as well.
  QFont larger = chosen;
  larger.setPointSizeF(16);
  box.setFont(larger);
  EXPECT_NEAR(ShownSize(box, 2), 16, 0.5);
  box.setFont(chosen);
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", false, &box, nullptr, syntax::kHighlightColours);
  EXPECT_DOUBLE_EQ(ShownSize(box, 2), before);
  EXPECT_EQ(box.font().pointSizeF(), 14.5);
}
