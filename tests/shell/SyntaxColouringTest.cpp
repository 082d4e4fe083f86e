#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "shell/SyntaxColouring.h"

namespace {

const QColor kBlack(0, 0, 0), kBlue(0, 0, 192), kMagenta(192, 0, 192), kGreen(0, 192, 0),
    kGrey(128, 128, 128);

void LoadCaptions() {
  LanguageText.ReDim(1, 634);
  LanguageText(62) = "Highlight XML";
  LanguageText(311) = "Plain Text";
}

QColor ColourAt(const QTextEdit& box, int offset) {
  QTextCursor c(box.document());
  c.setPosition(offset + 1);
  return c.charFormat().foreground().color();
}

// Checks each character of `part` (found in the box's text) against one colour.
void ExpectColour(const QTextEdit& box, const QString& part, const QColor& colour, int from = 0) {
  const QString text = box.toPlainText();
  const int at = static_cast<int>(text.indexOf(part, from));
  ASSERT_GE(at, 0) << part.toStdString();
  for (int i = at; i < at + part.size(); ++i) {
    EXPECT_EQ(ColourAt(box, i), colour) << "character " << i << " of \"" << part.toStdString() << "\"";
  }
}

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
  QTextEdit box;
  box.setPlainText("<a x=\"1\" y='v{}'>k = 5</a>\r\n<!-- c\r\nd --><b n=7>t</b>");
  syntax::ColourRange(&box, 0, box.document()->characterCount() - 1, syntax::kHighlightColours);
  EXPECT_EQ(box.toPlainText(), "<a x=\"1\" y='v{}'>k = 5</a>\n<!-- c\nd --><b n=7>t</b>");
  ExpectColour(box, "<a", kBlue);
  ExpectColour(box, " x=", kMagenta);
  ExpectColour(box, "\"1\"", kGreen);
  ExpectColour(box, " y=", kMagenta);
  ExpectColour(box, "'v{}'", kGreen);
  EXPECT_EQ(ColourAt(box, static_cast<int>(box.toPlainText().indexOf(">k"))), kBlue);
  ExpectColour(box, "k = 5", kBlack);  // element text that looked like an attribute
  ExpectColour(box, "</a>", kBlue);
  ExpectColour(box, "<!-- c\nd -->", kGrey);
  ExpectColour(box, "<b", kBlue);
  ExpectColour(box, " n=", kMagenta);
  ExpectColour(box, "7", kGreen);
  const int t = static_cast<int>(box.toPlainText().indexOf(">t<")) + 1;
  EXPECT_EQ(ColourAt(box, t), kBlack);
  EXPECT_EQ(ColourAt(box, t + 1), kBlue);
  // Colouring changes the colour only, never the font or its size.
  QTextCursor c(box.document());
  c.setPosition(1);
  EXPECT_FALSE(c.charFormat().hasProperty(QTextFormat::FontPointSize));
  EXPECT_FALSE(c.charFormat().hasProperty(QTextFormat::FontFamilies));
}

TEST(SyntaxColouring, SeveralCommentsAreMatchedEachOnTheirOwn) {
  QTextEdit box;
  box.setPlainText("<!-- one --><x>between</x><!-- two -->");
  syntax::ColourRange(&box, 0, box.document()->characterCount() - 1, syntax::kHighlightColours);
  ExpectColour(box, "<!-- one -->", kGrey);
  ExpectColour(box, "<x>", kBlue);
  ExpectColour(box, "between", kBlack);
  ExpectColour(box, "<!-- two -->", kGrey);
}

TEST(SyntaxColouring, LargeTextIsColouredInPiecesWithTheSameResult) {
  // Pieces are cut at line ends outside tags; a tag over several lines stays whole.
  QString text;
  for (int i = 0; i < 3000; ++i) {
    text += QStringLiteral("<e a=\"%1\"\r\n b='x'>v = %1</e>\r\n<!-- %1 -->\r\n").arg(i);
  }
  QTextEdit box;
  box.setPlainText(text);
  syntax::ColourRange(&box, 0, box.document()->characterCount() - 1, syntax::kHighlightColours);
  const QString plain = box.toPlainText();
  for (int at : {0, static_cast<int>(plain.size() / 2),
                 static_cast<int>(plain.lastIndexOf("<e"))}) {
    const int tag = static_cast<int>(plain.indexOf("<e", at));
    ASSERT_GE(tag, 0);
    EXPECT_EQ(ColourAt(box, tag), kBlue);
    EXPECT_EQ(ColourAt(box, static_cast<int>(plain.indexOf(" b=", tag)) + 1), kMagenta);
    EXPECT_EQ(ColourAt(box, static_cast<int>(plain.indexOf("'x'", tag))), kGreen);
    EXPECT_EQ(ColourAt(box, static_cast<int>(plain.indexOf("v = ", tag))), kBlack);
    EXPECT_EQ(ColourAt(box, static_cast<int>(plain.indexOf("<!--", tag)) + 5), kGrey);
  }
}

TEST(SyntaxColouring, TheButtonColoursAndMakesPlainBothBoxes) {
  LoadCaptions();
  QPushButton command1(cp1252::ToQString(LanguageText(62)));
  QTextEdit box1, box2;
  box1.setPlainText("<a b=\"c\">d</a>");
  box2.setPlainText("<x>y</x>");
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", true, &box1, &box2,
                          syntax::kHighlightColours);
  EXPECT_EQ(command1.text(), "Plain Text");
  EXPECT_EQ(ColourAt(box1, 0), kBlue);
  EXPECT_EQ(ColourAt(box2, 0), kBlue);
  EXPECT_EQ(box1.textCursor().position(), 1);
  EXPECT_FALSE(box1.textCursor().hasSelection());
  EXPECT_TRUE(box1.document()->isModified());

  command1.setText("PLAIN TEXT");  // captions compare without regard to case
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", true, &box1, &box2,
                          syntax::kHighlightColours);
  EXPECT_EQ(command1.text(), "Highlight XML");
  for (QTextEdit* box : {&box1, &box2}) {
    QTextCursor c(box->document());
    c.setPosition(2);
    EXPECT_FALSE(c.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(c.charFormat().hasProperty(QTextFormat::FontPointSize));
  }
  EXPECT_EQ(box1.toPlainText(), "<a b=\"c\">d</a>");

  // With the second window closed only the first box changes.
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", false, &box1, &box2,
                          syntax::kHighlightColours);
  EXPECT_EQ(ColourAt(box1, 0), kBlue);
  EXPECT_NE(ColourAt(box2, 0), kBlue);
}

TEST(SyntaxColouring, GeoAndTextureFilesAreRefusedAndAnEmptyBoxSaysSo) {
  LoadCaptions();
  QPushButton command1(cp1252::ToQString(LanguageText(62)));
  QTextEdit box1, box2;
  box1.setPlainText("<a/>");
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

  QTextEdit empty;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No text selected");
    syntax::ToggleHighlight(&command1, "Z:\\a\\b.xml", false, &empty, &box2,
                            syntax::kHighlightColours);
  }
  EXPECT_EQ(command1.text(), "Plain Text");  // the caption has changed all the same
  EXPECT_TRUE(empty.toPlainText().isEmpty());

  // colorhtml on a box without a selection.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No text selected");
    syntax::ColourSelection(&box1, syntax::kHighlightColours);
  }
}

TEST(SyntaxColouring, AColouredSelectionLeavesTheRestAsItWas) {
  QTextEdit box;
  box.setPlainText("<a>one</a>\n<b>two</b>");
  QTextCursor c(box.document());
  c.setPosition(11);
  c.setPosition(21, QTextCursor::KeepAnchor);
  box.setTextCursor(c);
  int replaced = 0;
  syntax::OnDocumentReplaced([&](QTextEdit* b) { replaced += b == &box; });
  syntax::ColourSelection(&box, syntax::kHighlightColours);
  syntax::OnDocumentReplaced({});
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(box.toPlainText(), "<a>one</a>\n<b>two</b>");
  EXPECT_NE(ColourAt(box, 0), kBlue);
  EXPECT_EQ(ColourAt(box, 11), kBlue);
  // The selection stands on the coloured range.
  EXPECT_EQ(box.textCursor().selectionStart(), 11);
  EXPECT_EQ(box.textCursor().selectionEnd(), 21);
}

// The user's font survives Highlight XML and Remove Highlight: the text is shown at the
// box's font size before, while and after it is coloured.
TEST(SyntaxColouring, HighlightingKeepsTheFontTheUserChose) {
  LoadCaptions();
  QPushButton command1(cp1252::ToQString(LanguageText(62)));
  QTextEdit box;
  QFont chosen("DejaVu Sans Mono");
  chosen.setPointSizeF(14.5);
  box.setFont(chosen);
  box.setPlainText("<a b=\"c\">d</a>");
  auto shownSize = [&](int at) {
    QTextCursor c(box.document());
    c.setPosition(at);
    // What is drawn: the text's own font properties over the box's font.
    return c.charFormat().font().resolve(box.document()->defaultFont()).pointSizeF();
  };
  const double before = shownSize(2);
  EXPECT_NEAR(before, 14.5, 0.5);
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", false, &box, nullptr, syntax::kHighlightColours);
  EXPECT_EQ(ColourAt(box, 0), kBlue);
  EXPECT_DOUBLE_EQ(shownSize(2), before);
  syntax::ToggleHighlight(&command1, "Z:\\data\\file.xml", false, &box, nullptr, syntax::kHighlightColours);
  EXPECT_DOUBLE_EQ(shownSize(2), before);
  EXPECT_EQ(box.font().pointSizeF(), 14.5);
}
