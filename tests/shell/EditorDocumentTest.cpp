// The editor document on its own, without a window: open, failed open, save back with a
// backup, its signals, a document with its own work folder, line ends.
#include <filesystem>

#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/SerzLayoutBytes.h"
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

// What a view hears of a document: each signal in order, "modified"/"unmodified" and
// "file:<path>".
struct Heard {
  explicit Heard(EditorDocument& doc) {
    QObject::connect(&doc, &EditorDocument::ModifiedChanged, &doc,
                     [this](bool modified) { events.push_back(modified ? "modified" : "unmodified"); });
    QObject::connect(&doc, &EditorDocument::FileChanged, &doc,
                     [this, &doc] { events.push_back("file:" + doc.File().path); });
  }
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

using Signals = std::vector<std::string>;

}  // namespace

TEST_F(EditorDocumentTest, OpenGivesTheTextAndStandsForTheFile) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Loco"));
  EditorDocument doc;
  Heard heard(doc);
  std::string text;
  ui::BusyScope busy;  // the conversion and the read run on a worker under the caller's guard
  ASSERT_TRUE(doc.OpenConverted(Internal(file), text, {.busy = &busy}));
  EXPECT_EQ(text, SampleXml("Loco"));
  EXPECT_EQ(doc.File(), (EditorDocument::FileRecord{Internal(file), "Loco.", "bin", true}));
  EXPECT_EQ(doc.Stem(), "Loco.");
  EXPECT_EQ(doc.WorkPath(), Internal(Program() / "TempFiles" / "Editor" / "Loco."));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.IsSaved());
  EXPECT_EQ(heard.Take(), (Signals{"file:" + Internal(file)}));
}

// A file the converter cannot read leaves every value of the document as it was: the
// open file, its work path, its stem, its line ends and its modified and saved state.
// The document shows nothing itself: the failure comes back to the caller.
TEST_F(EditorDocumentTest, AFailedOpenKeepsTheOldDocumentAndReturnsTheFailure) {
  const fs::path good = Sim() / "Good.bin";
  MakeBinary(good, SampleXml("Good"));
  const fs::path bad = Sim() / "Bad.bin";
  TempFolders::WriteFile(bad, "not a serialised file");
  EditorDocument doc;
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(good), text));
  ASSERT_EQ(doc.LineEnd(), "\r\n");
  doc.SetModified(true);
  const EditorDocument::FileRecord record = doc.File();
  const std::string workPath = doc.WorkPath(), stem = doc.Stem(), lineEnd = doc.LineEnd();
  Heard heard(doc);
  ui::Script script;  // any box the document opened would fail the script
  std::string other = "untouched";
  const EditorDocument::Result converted = doc.OpenConverted(Internal(bad), other);
  EXPECT_FALSE(converted);
  EXPECT_NE(converted.message.find("unable to convert this file"), std::string::npos);
  EXPECT_NE(converted.message.find(paths::DisplayText(Internal(bad))), std::string::npos);
  EXPECT_EQ(converted.style, ui::vbCritical + ui::vbOKOnly);
  EXPECT_FALSE(converted.error);
  EXPECT_EQ(other, "untouched");
  EXPECT_EQ(doc.File(), record);
  EXPECT_EQ(doc.WorkPath(), workPath);
  EXPECT_EQ(doc.Stem(), stem);
  EXPECT_EQ(doc.LineEnd(), lineEnd);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.IsSaved());
  // A missing file fails the same way (its copy to the work folder fails, a run-time
  // error for the error reporter), before any conversion.
  const EditorDocument::Result missing = doc.OpenConverted(Internal(Sim() / "Missing.bin"), other);
  EXPECT_FALSE(missing);
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->Number(), errnum::kFileNotFound);
  EXPECT_EQ(doc.File(), record);
  EXPECT_EQ(doc.WorkPath(), workPath);
  EXPECT_TRUE(heard.Take().empty());
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(EditorDocumentTest, SaveBackReplacesTheOpenFileThroughABackup) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old"));
  const std::string original = TempFolders::ReadFile(file);
  EditorDocument doc;
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
  doc.SetModified(true);
  Heard heard(doc);
  std::vector<std::string> stages;
  const EditorDocument::Result saved =
      doc.SaveBack(SampleXml("New"), {.status = [&](const std::string& s) { stages.push_back(s); }});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved.path, Internal(file));
  EXPECT_EQ(XmlOf(file), SampleXml("New"));
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Loco.bin.bak"), original);
  EXPECT_TRUE(doc.IsSaved());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(stages, (std::vector<std::string>{"Making Backup of strBin", "Copying new .bin file"}));
  EXPECT_EQ(heard.Take(), (Signals{"unmodified"}));  // the same file: no file change
}

// A save game saved unchanged is the file the simulator wrote, byte for byte: its
// definitions given again while cached, its control records and its counts included.
TEST_F(EditorDocumentTest, AnUnchangedSaveGivesASaveGameBackByteForByte) {
  const fs::path file = Sim() / "InitialSave.bin";
  for (const auto& c : layoutbytes::SaveGameLayouts()) {
    SCOPED_TRACE(c.what);
    TempFolders::WriteFile(file, c.bin);
    fs::remove(Sim() / "InitialSave.bin.bak");
    EditorDocument doc;
    std::string text;
    ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
    doc.SetModified(true);
    ASSERT_TRUE(doc.SaveBack(text));
    EXPECT_EQ(TempFolders::ReadFile(file), c.bin);
  }
}

// Text the converter cannot read back is refused and the open file stays as it was.
TEST_F(EditorDocumentTest, ASaveThatCannotConvertLeavesTheFile) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old"));
  const std::string original = TempFolders::ReadFile(file);
  EditorDocument doc;
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
  doc.SetModified(true);
  Heard heard(doc);
  const EditorDocument::Result saved = doc.SaveBack("<broken");
  EXPECT_FALSE(saved);
  EXPECT_NE(saved.message.find("unable to recompress"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(file), original);
  EXPECT_FALSE(fs::exists(Sim() / "Loco.bin.bak"));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.IsSaved());
  EXPECT_TRUE(heard.Take().empty());
}

// A view hears each change once: edits, a save, another file, a failed text open that
// leaves the document with no file, and Forget.
TEST_F(EditorDocumentTest, ViewsHearOfEachChangeOnce) {
  const fs::path file = Sim() / "Loco.bin";
  MakeBinary(file, SampleXml("Old"));
  TempFolders::WriteFile(Sim() / "Plain.xml", "<a/>\n");
  EditorDocument doc;
  Heard heard(doc);
  std::string text;
  ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
  doc.SetModified(true);
  doc.SetModified(true);
  ASSERT_TRUE(doc.SaveBack(SampleXml("New")));
  EXPECT_TRUE(doc.IsSaved());
  doc.SetModified(true);  // an edit after the save: the save is stale
  EXPECT_FALSE(doc.IsSaved());
  EXPECT_EQ(heard.Take(), (Signals{"file:" + Internal(file), "modified", "unmodified", "modified"}));

  ASSERT_TRUE(doc.OpenText(Internal(Sim() / "Plain.xml"), text));
  EXPECT_EQ(doc.LineEnd(), "\n");
  EXPECT_FALSE(doc.File().converted);
  EXPECT_EQ(heard.Take(), (Signals{"unmodified", "file:" + Internal(Sim() / "Plain.xml")}));

  EXPECT_FALSE(doc.OpenText(Internal(Sim() / "Gone.xml"), text));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(doc.File().path, "");
  EXPECT_EQ(heard.Take(), (Signals{"file:"}));

  ASSERT_TRUE(doc.OpenConverted(Internal(file), text));
  heard.Take();
  doc.Forget();
  doc.Forget();
  EXPECT_EQ(heard.Take(), (Signals{"file:"}));
}

// Another window's document keeps its work files in its own folder, beside the main
// window's document on a file of the same name; a file already in that folder (an
// archive entry extracted there) is opened where it lies. Each save goes back to its own
// file, and a save that would replace a file with no backup name free asks its caller.
TEST_F(EditorDocumentTest, AnotherWindowsDocumentOpensAndSavesItsOwnFile) {
  const fs::path mine = Sim() / "A" / "Loco.bin";
  MakeBinary(mine, SampleXml("Main window"));
  const fs::path work = Program() / "TempFiles" / "archive";
  MakeBinary(work / "Loco.bin", SampleXml("Extracted entry"));
  EditorDocument main, other(Internal(work));
  std::string mainText, otherText;
  ASSERT_TRUE(main.OpenConverted(Internal(mine), mainText));
  ASSERT_TRUE(other.OpenConverted(Internal(work / "Loco.bin"), otherText));
  EXPECT_EQ(otherText, SampleXml("Extracted entry"));
  EXPECT_EQ(other.WorkPath(), Internal(work / "Loco."));
  EXPECT_EQ(other.File().path, Internal(work / "Loco.bin"));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "Editor" / "Loco.xml"), SampleXml("Main window"));

  ASSERT_TRUE(other.SaveBack(SampleXml("Entry edited")));
  ASSERT_TRUE(main.SaveBack(SampleXml("Main edited")));
  EXPECT_EQ(XmlOf(work / "Loco.bin"), SampleXml("Entry edited"));
  EXPECT_EQ(XmlOf(mine), SampleXml("Main edited"));
  EXPECT_EQ(XmlOf(work / "Loco.bin.bak"), SampleXml("Extracted entry"));

  // No backup name left: without a question nothing is replaced; a Yes replaces it.
  for (int n = 0; n <= 50; ++n) TempFolders::WriteFile(mine.string() + ".bak" + (n ? std::to_string(n) : ""), "b");
  const std::string before = TempFolders::ReadFile(mine);
  const EditorDocument::Result refused = main.SaveBack(SampleXml("No backup"));
  EXPECT_FALSE(refused);
  EXPECT_TRUE(refused.message.empty());
  EXPECT_FALSE(refused.error);
  EXPECT_EQ(TempFolders::ReadFile(mine), before);
  std::string asked;
  ASSERT_TRUE(main.SaveBack(SampleXml("No backup"), {.ask = [&](const std::string& q) {
                                                       asked = q;
                                                       return true;
                                                     }}));
  EXPECT_NE(asked.find("no free backup name"), std::string::npos);
  EXPECT_EQ(XmlOf(mine), SampleXml("No backup"));
}

// A file named on the command line waits for the next open, which takes it once.
TEST_F(EditorDocumentTest, AHandedFileIsTakenOnce) {
  EditorDocument doc;
  doc.HandOver("Z:\\x\\a.bin");
  EXPECT_EQ(doc.HandedFile(), "Z:\\x\\a.bin");
  EXPECT_EQ(doc.TakeHandedFile(), "Z:\\x\\a.bin");
  EXPECT_EQ(doc.TakeHandedFile(), "");
  doc.HandOver("Z:\\x\\b.bin");
  doc.DropHandedFile();
  EXPECT_EQ(doc.HandedFile(), "");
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
