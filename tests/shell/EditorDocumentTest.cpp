// The editor document on its own, without a window: open, failed open, save back with a
// backup, line ends.
#include <filesystem>

#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "shell/EditorDocument.h"
#include "shell/EditorFixture.h"

namespace fs = std::filesystem;

namespace {

class EditorDocumentTest : public EditorTest {
 protected:
  EditorDocumentTest() {
    StandardProgram();
    fs::create_directories(Program() / "TempFiles" / "Editor");
  }
};

}  // namespace

TEST_F(EditorDocumentTest, OpenGivesTheTextAndStandsForTheFile) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Loco"));
  EditorDocument doc;
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
  EXPECT_EQ(text, SampleXml("Loco"));
  EXPECT_EQ(doc.Record, (EditorDocument::FileRecord{Internal(file), "Loco.", "bin", true}));
  EXPECT_EQ(doc.FileStem, "Loco.");
  EXPECT_EQ(doc.WorkPath, Internal(Program() / "TempFiles" / "Editor" / "Loco."));
  EXPECT_FALSE(doc.Edited);
  EXPECT_FALSE(doc.Saved);
}

// A file the converter cannot read leaves every value of the document as it was: the
// open file, its work path, its stem, its line ends and its edited and saved state.
TEST_F(EditorDocumentTest, AFailedOpenKeepsTheOldDocument) {
  const fs::path good = Sim() / "Good.bin";
  MakeBinary(good, SampleXml("Good"));
  const fs::path bad = Sim() / "Bad.bin";
  TempFolders::WriteFile(bad, "not a serialised file");
  EditorDocument doc;
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(good), text));
  ASSERT_EQ(doc.LineEnd, "\r\n");
  doc.SetEdited(true);
  const EditorDocument before = doc;
  std::string other = "untouched";
  {
    ui::Script script;
    script.Answer(ui::vbOK, "unable to convert this file");
    EXPECT_FALSE(doc.OpenConverted(Internal(bad), other));
  }
  EXPECT_EQ(other, "untouched");
  EXPECT_EQ(doc.Record, before.Record);
  EXPECT_EQ(doc.WorkPath, before.WorkPath);
  EXPECT_EQ(doc.FileStem, before.FileStem);
  EXPECT_EQ(doc.LineEnd, before.LineEnd);
  EXPECT_TRUE(doc.Edited);
  EXPECT_FALSE(doc.Saved);
  // A missing file fails the same way (its copy to the work folder fails, which is
  // reported), before any conversion.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "File not found");
    EXPECT_FALSE(doc.OpenConverted(Internal(Sim() / "Missing.bin"), other));
  }
  EXPECT_EQ(doc.Record, before.Record);
  EXPECT_EQ(doc.WorkPath, before.WorkPath);
}

TEST_F(EditorDocumentTest, SaveBackReplacesTheOpenFileThroughABackup) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old"));
  const std::string original = TempFolders::ReadFile(file);
  EditorDocument doc;
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
  doc.SetEdited(true);
  ASSERT_TRUE(doc.SaveBack(SampleXml("New")));
  EXPECT_EQ(XmlOf(file), SampleXml("New"));
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Loco.bin.bak"), original);
  EXPECT_TRUE(doc.Saved);
  EXPECT_FALSE(doc.Edited);
}

// Text the converter cannot read back is refused and the open file stays as it was.
TEST_F(EditorDocumentTest, ASaveThatCannotConvertLeavesTheFile) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old"));
  const std::string original = TempFolders::ReadFile(file);
  EditorDocument doc;
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
  doc.SetEdited(true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "unable to recompress");
    EXPECT_FALSE(doc.SaveBack("<broken"));
  }
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(Sim() / "Loco.bin.bak"));
  EXPECT_TRUE(doc.Edited);
  EXPECT_FALSE(doc.Saved);
}

TEST_F(EditorDocumentTest, TheViewTextGetsTheFileLineEndsBack) {
  struct Case {
    std::string file;
    std::string lineEnd;
  };
  for (const Case& c : {Case{"a\r\nb\r\n", "\r\n"}, Case{"a\nb\n", "\n"}, Case{"one line", "\r\n"},
                        Case{"mixed\nends\r\n", "\n"}}) {
    EXPECT_EQ(EditorDocument::LineEndOf(c.file), c.lineEnd);
    // The box keeps the bytes as they are and adds lines with the text's own line end.
    TextBox box;
    box.SetBytes(c.file);
    EXPECT_EQ(box.Bytes(), c.file);
    EXPECT_EQ(box.LineEnd(), c.lineEnd);
    box.SetCaret(box.Length());
    box.ReplaceSelectionBytes(box.TypedBytes("x\ny"));
    EXPECT_EQ(box.Bytes(), c.file + "x" + c.lineEnd + "y");
  }
}

// A large text is made a document on a worker while the window answers; the box then
// holds every byte as it was, a line end cut between the pieces it went in by included,
// and edits, undo and later texts work on that document as on any other.
TEST(TextBoxTest, ALargeTextIsMadeADocumentAsideWithEveryByteKept) {
  // The text goes in by two pieces, its first eighth and the rest: a CR LF lies across.
  constexpr size_t kSize = 3 * (1 << 20) + 24, kCut = kSize / 8;
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
  while (text.size() < kCut - 1) text += "\t<e>G\xC3\xBCterzug</e>\r\n";
  text.resize(kCut - 1);
  text += "\r\n\xC3\xA9";
  while (text.size() < kSize) text += "\t<e>\xFF\x80 x</e>\n";
  text.resize(kSize);
  TextBox box;
  box.setReadOnly(true);
  {
    ui::BusyScope busy;
    box.SetBytes(text, &busy);
  }
  EXPECT_TRUE(box.Bytes() == text);
  EXPECT_EQ(box.TextEncoding(), TextBox::Encoding::Utf8);
  EXPECT_EQ(box.LineEnd(), "\r\n");
  EXPECT_FALSE(box.isModified());
  EXPECT_FALSE(box.isUndoAvailable());
  EXPECT_TRUE(box.isReadOnly());
  // The CR LF across the cut is one line end: the next line starts right after it.
  const unsigned long after = kCut + 1;
  const long line = box.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, after);
  EXPECT_EQ(box.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)),
            static_cast<long>(after));
  EXPECT_EQ(box.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1)),
            static_cast<long>(after) - 2);

  box.setReadOnly(false);
  box.SetCaret(box.Length());
  box.ReplaceSelectionBytes(box.TypedBytes(QString::fromUtf8("\xC3\xA9")));
  EXPECT_TRUE(box.Bytes() == text + "\xC3\xA9");
  EXPECT_TRUE(box.isModified());
  box.undo();
  EXPECT_TRUE(box.Bytes() == text);

  // Another large text in its place, then a small one.
  const std::string second(2 << 20, 'z');
  {
    ui::BusyScope busy;
    box.SetBytes(second, &busy);
  }
  EXPECT_TRUE(box.Bytes() == second);
  EXPECT_EQ(box.TextEncoding(), TextBox::Encoding::Cp1252);
  box.SetBytes("a\nb");
  EXPECT_EQ(box.Bytes(), "a\nb");
  EXPECT_EQ(box.LineEnd(), "\n");
  EXPECT_FALSE(box.isUndoAvailable());
}
