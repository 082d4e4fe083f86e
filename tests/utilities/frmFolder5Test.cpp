// "Find in Multiple Files": the searches of the shown text, Display, the batch replace
// (backups, other extensions, files without a match, a file the converter refuses
// either way), Save Selected as XML and the file list's mask.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/ShellShared.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/StagedReplace.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TextBox.h"
#include "platform/Worker.h"
#include "shell/EditorFixture.h"
#include "support/HeldWork.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"
#include "routetools/RouteToolsShared.h"
#include "utilities/frmFolder5.h"

namespace fs = std::filesystem;

namespace {

std::string Blueprint(const std::string& provider, const std::string& name) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Provider d:type=\"cDeltaString\">" + provider + "</Provider>\r\n"
         "\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "</cBlueprintLoader>\r\n";
}

class MultiFileSearch : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    fs::create_directories(Folder());
    StartEditor();
  }
  void TearDown() override {
    if (frmFolder5* w = ui::OpenWindow<frmFolder5>()) CloseForGood(w);
  }
  fs::path Folder() const { return Sim() / "Assets" / "Kuju" / "Work"; }
  frmFolder5* Open() {
    QAction* action = frmEditor::Get().Entry("mnuFindMult");
    EXPECT_TRUE(action && action->isEnabled());
    frmFolder5* w = ui::LoadWindow<frmFolder5>();
    w->Dir1->SetPath(Internal(Folder()));
    return w;
  }
  static void Select(frmFolder5* w, std::initializer_list<const char*> names) {
    for (int i = 0; i < w->File1->ListCount(); ++i) {
      bool chosen = false;
      for (const char* n : names) chosen = chosen || w->File1->List(i) == n;
      w->File1->item(i)->setSelected(chosen);
    }
  }
  static std::string Shown(frmFolder5* w) { return w->RichTextBox1->Bytes(); }
};

// The window closes by its button as by the frame's close.
TEST_F(MultiFileSearch, ClosingTheWindowEndsIt) {
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton);
    frmFolder5* w = Open();
    ASSERT_NE(ui::OpenWindow<frmFolder5>(), nullptr);
    if (byButton) w->OKButton->click();
    else w->close();
    Settle();
    EXPECT_EQ(ui::OpenWindow<frmFolder5>(), nullptr);
  }
}

TEST_F(MultiFileSearch, SearchesAndReplacesInTheShownText) {
  frmFolder5* w = Open();
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    const char* command;  // Find, FindNext (after a Find), Replace, ReplaceAll
    const char* result;   // the text after the command
    int selStart, selEnd; // the selection after it (replace: the caret twice)
  } cases[] = {
      {"Kuju and kuju", "KUJU", "", "Find", "Kuju and kuju", 0, 4},  // at index 0, case ignored
      {"Kuju and kuju", "kuju", "", "FindNext", "Kuju and kuju", 9, 13},
      {"Kuju Kuju", "Kuju", "KujuX", "ReplaceAll", "KujuX KujuX", 11, 11},  // never searches what it put in
      {"KujuKuju", "Kuju", "Ab", "ReplaceAll", "AbAb", 4, 4},             // adjacent matches both go
      {"a Kuju b Kuju", "Kuju", "", "ReplaceAll", "a  b ", 5, 5},        // an empty replacement deletes
      {"Kuju Kuju", "Kuju", "KujuX", "Replace", "KujuX Kuju", 5, 5},
      {"nothing here", "Kuju", "X", "ReplaceAll", "nothing here", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.text);
    w->RichTextBox1->SetBytes(c.text);
    w->RichTextBox1->SetCaret(0);
    w->Text2->setPlainText(c.search);
    w->Text3->setPlainText(c.replacement);
    const std::string command = c.command;
    if (command == "Find") {
      w->Command4->click();
      w->Command4->click();  // twice: the same match
    } else if (command == "FindNext") {
      w->Command4->click();
      w->Command2->click();
    } else if (command == "Replace") {
      w->Command5->click();
    } else {
      w->Command6->click();
    }
    EXPECT_EQ(Shown(w), c.result);
    EXPECT_EQ(w->RichTextBox1->SelectionStart(), c.selStart);
    EXPECT_EQ(w->RichTextBox1->SelectionEnd(), c.selEnd);
  }
  // With the search box empty no search runs; Clear All empties the three boxes.
  w->RichTextBox1->SetBytes("Kuju");
  w->Text2->clear();
  w->Text3->setPlainText("X");
  w->Command6->click();
  EXPECT_EQ(Shown(w), "Kuju");
  w->Command1->click();
  EXPECT_TRUE(Shown(w).empty());
  EXPECT_TRUE(w->Text3->toPlainText().isEmpty());
}

TEST_F(MultiFileSearch, TheListFollowsTheFolderAndMaskAndDisplayShowsTheFocusedFile) {
  MakeBinary(Folder() / "A.bin", Blueprint("Kuju", "a"));
  TempFolders::WriteFile(Folder() / "notes.txt", "n");
  frmFolder5* w = Open();
  EXPECT_EQ(w->File1->ListCount(), 1) << "the shown mask *.bin from the start";
  w->Text1->clear();
  EXPECT_EQ(w->Text1->text().toStdString(), "*.*");
  EXPECT_EQ(w->File1->ListCount(), 2);
  w->Text1->setText("*.bin");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "file list first");
    w->Command7->click();
  }
  w->File1->setCurrentRow(0);
  w->Command7->click();
  EXPECT_NE(Shown(w).find("<Provider d:type=\"cDeltaString\">Kuju</Provider>"), std::string::npos);
}

TEST_F(MultiFileSearch, ReplaceInAllSelectedFilesBacksUpWhatItChangesAndLeavesTheRest) {
  MakeBinary(Folder() / "A.bin", Blueprint("Acme", "a"));
  MakeBinary(Folder() / "B.bin", Blueprint("Other", "b"));
  MakeBinary(Folder() / "C.bin", Blueprint("Acme", "c"));
  TempFolders::WriteFile(Folder() / "C.bin.bak", "an older backup");
  MakeBinary(Folder() / "Track.XSec", Blueprint("acme", "track"));
  TempFolders::WriteFile(Folder() / "D.bin", "not a simulator file");
  MakeBinary(Folder() / "E.bin", Blueprint("Acme", "not selected"));
  const auto bDate = fs::last_write_time(Folder() / "B.bin");
  // "Acme", not "Kuju": the namespace of every file names kuju.com.
  frmFolder5* w = Open();
  w->Text1->setText("*.*");
  Select(w, {"A.bin", "B.bin", "C.bin", "D.bin", "Track.XSec"});
  w->Text2->setPlainText("Acme");
  w->Text3->setPlainText("AcmeX");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "D.bin");  // the file it could not read, named at the end
    w->Command8->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_NE(XmlOf(Folder() / "A.bin").find(">AcmeX<"), std::string::npos);
  EXPECT_NE(XmlOf(Folder() / "A.bin.bak").find(">Acme<"), std::string::npos);
  EXPECT_NE(XmlOf(Folder() / "C.bin").find(">AcmeX<"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(Folder() / "C.bin.bak"), "an older backup");
  EXPECT_TRUE(fs::exists(Folder() / "C.bin.bak1"));
  EXPECT_NE(XmlOf(Folder() / "Track.XSec").find(">AcmeX<"), std::string::npos);
  EXPECT_TRUE(fs::exists(Folder() / "Track.XSec.bak"));
  EXPECT_FALSE(fs::exists(Folder() / "Track.bin"));
  EXPECT_FALSE(fs::exists(Folder() / "B.bin.bak"));
  EXPECT_EQ(fs::last_write_time(Folder() / "B.bin"), bDate);
  EXPECT_EQ(TempFolders::ReadFile(Folder() / "D.bin"), "not a simulator file");
  EXPECT_NE(XmlOf(Folder() / "E.bin").find(">Acme<"), std::string::npos);

  // An empty search box converts each file for display and writes nothing back.
  w->Text2->clear();
  Select(w, {"A.bin"});
  const auto aDate = fs::last_write_time(Folder() / "A.bin");
  w->Command8->click();
  EXPECT_EQ(fs::last_write_time(Folder() / "A.bin"), aDate);
  EXPECT_FALSE(fs::exists(Folder() / "A.bin.bak1"));
  EXPECT_NE(Shown(w).find(">AcmeX<"), std::string::npos) << "shows the last file handled";
}

// A file that began with a control record (as a scenario or a tile does) is written back
// with it: byte for byte the file read but for the replaced text. A file without one
// gets none.
TEST_F(MultiFileSearch, ReplaceWritesEachFileBackWithTheControlRecordItHad) {
  const serz::Kept kept{std::string("\x00\x84\x06\x00\x00", 5)};
  const std::string withRecord = serz::Encode(Blueprint("Acme", "a"), kept);
  TempFolders::WriteFile(Folder() / "A.bin", withRecord);
  MakeBinary(Folder() / "B.bin", Blueprint("Acme", "b"));
  frmFolder5* w = Open();
  Select(w, {"A.bin", "B.bin"});
  w->Text2->setPlainText("Acme");
  w->Text3->setPlainText("Zeta");
  w->Command8->click();
  std::string expected = withRecord;
  expected.replace(expected.find("Acme"), 4, "Zeta");
  EXPECT_EQ(TempFolders::ReadFile(Folder() / "A.bin"), expected);
  EXPECT_EQ(TempFolders::ReadFile(Folder() / "A.bin.bak"), withRecord);
  EXPECT_EQ(TempFolders::ReadFile(Folder() / "B.bin"), serz::Encode(Blueprint("Zeta", "b")));
}

TEST_F(MultiFileSearch, AFileTheConverterCannotPutBackEndsTheRunAndStaysAsItWas) {
  MakeBinary(Folder() / "A.bin", Blueprint("Kuju", "a"));
  MakeBinary(Folder() / "B.bin", Blueprint("Kuju", "b"));
  const std::string before = TempFolders::ReadFile(Folder() / "A.bin");
  frmFolder5* w = Open();
  Select(w, {"A.bin", "B.bin"});
  // Taking a closing tag out leaves XML the converter refuses.
  w->Text2->setPlainText("</Provider>");
  w->Text3->clear();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Serz.exe was unable to recompress this file.");
    w->Command8->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(TempFolders::ReadFile(Folder() / "A.bin"), before);
  EXPECT_FALSE(fs::exists(Folder() / "A.bin.bak"));
  EXPECT_FALSE(fs::exists(Folder() / "B.bin.bak")) << "later files are not touched";
}

// The new files are made ahead of their turn, several at once, yet a file that cannot be
// put back in the middle of the list still ends the run there: the files before it are
// replaced, it and every later file stay byte for byte as they were, with no backup and
// nothing left beside them. Its new file either does not convert back or cannot be
// written beside it (a folder in the way of the new file's name).
TEST_F(MultiFileSearch, AFailureInTheMiddleLeavesEveryLaterFileUntouched) {
  const std::string suffix = converter::StagingName("x").substr(1);
  for (const bool folderInTheWay : {false, true}) {
    SCOPED_TRACE(folderInTheWay ? "its new file cannot be written" : "its text does not convert back");
    // A new file made with no name has no name for a folder to stand in the way of: the
    // files are staged under their staging names, as on a file system without unnamed
    // files.
    struct Refusing {
      explicit Refusing(bool refuse) {
        if (refuse) converter::SetUnnamedRefusal({.make = EOPNOTSUPP});
      }
      ~Refusing() { converter::SetUnnamedRefusal({}); }
    } refusing(folderInTheWay);
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const std::vector<std::string> names = {"F0.bin", "F1.bin", "F2.bin", "F3.bin", "F4.bin",
                                            "F5.bin", "F6.bin", "F7.bin", "F8.bin", "F9.bin"};
    for (const std::string& n : names) {
      std::string xml = Blueprint("AcmeQ", n);
      // F2 holds the searched text in an element's name too: removed, the element has none.
      if (n == "F2.bin" && !folderInTheWay)
        xml.insert(xml.find("</cBlueprintLoader>"), "\t<Q d:type=\"cDeltaString\">q</Q>\r\n");
      MakeBinary(Folder() / n, xml);
    }
    if (folderInTheWay) TempFolders::WriteFile(Folder() / ("F2.bin" + suffix) / "kept", "in the way");
    std::vector<std::string> before;
    for (const std::string& n : names) before.push_back(TempFolders::ReadFile(Folder() / n));
    frmFolder5* w = Open();
    w->Command3->click();  // Select All
    w->Text2->setPlainText("Q");
    w->Text3->clear();
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Serz.exe was unable to recompress this file.");
      w->Command8->click();
      EXPECT_EQ(script.Remaining(), 0u);
      ASSERT_EQ(script.Shown().size(), 1u);
      EXPECT_NE(script.Shown().front().text.find("F2.bin"), std::string::npos) << script.Shown().front().text;
    }
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const fs::path file = Folder() / names[i];
      if (i < 2) {
        EXPECT_NE(XmlOf(file).find(">Acme<"), std::string::npos);
        EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak"), before[i]);
      } else {
        EXPECT_EQ(TempFolders::ReadFile(file), before[i]);
        EXPECT_FALSE(fs::exists(file.string() + ".bak"));
      }
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Folder()))
      if (e.path().string().ends_with(suffix) && !(folderInTheWay && e.path().filename() == "F2.bin" + suffix))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "no new file made ahead is left beside its original";
    CloseForGood(w);
  }
}

// A replacement the files' XML cannot hold is refused before the first file is touched,
// saying what to type; one that can (entities typed as such, markup) goes to the files.
TEST_F(MultiFileSearch, AReplacementXmlCannotHoldIsRefusedBeforeTheFirstFileSayingWhatToType) {
  struct Case {
    std::string typed, told;  // told: what the message says to type; empty: accepted
  };
  for (const Case& c : std::vector<Case>{{"A&B", "Type \"A&amp;B\" as the replacement"},
                                         {"a < b & c", "Type \"a &lt; b &amp; c\" as the replacement"},
                                         {"&amp", "Type \"&amp;amp\""},
                                         {"&nbsp;", "Type \"&amp;nbsp;\""},
                                         {"A&amp;B", ""},
                                         {"&#38;&#x26;&lt;&gt;&quot;&apos;", ""},
                                         {"<b>", ""},
                                         {"a>b", ""}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(frmFolder5::ReplacementRefusal(c.typed).empty(), c.told.empty())
        << frmFolder5::ReplacementRefusal(c.typed);
    if (!c.told.empty()) {
      EXPECT_NE(frmFolder5::ReplacementRefusal(c.typed).find(c.told), std::string::npos)
          << frmFolder5::ReplacementRefusal(c.typed);
    }
  }
  MakeBinary(Folder() / "A.bin", Blueprint("Acme", "a"));
  MakeBinary(Folder() / "B.bin", Blueprint("Acme", "b"));
  const std::string a = TempFolders::ReadFile(Folder() / "A.bin");
  frmFolder5* w = Open();
  Select(w, {"A.bin", "B.bin"});
  w->Text2->setPlainText("Acme");
  w->Text3->setPlainText("A&B");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "\"&\" is written \"&amp;\". Type \"A&amp;B\" as the replacement");
    w->Command8->click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().size(), 1u);
  }
  EXPECT_EQ(TempFolders::ReadFile(Folder() / "A.bin"), a);
  EXPECT_FALSE(fs::exists(Folder() / "A.bin.bak"));
  EXPECT_FALSE(fs::exists(Folder() / "B.bin.bak"));
  // Typed as told, it goes into every file and reads back as the "&" it stands for.
  w->Text3->setPlainText("A&amp;B");
  w->Command8->click();
  for (const char* f : {"A.bin", "B.bin"}) EXPECT_NE(XmlOf(Folder() / f).find(">A&amp;B<"), std::string::npos) << f;
}

// A file the converter refuses ends the batch with one box that says in a sentence which
// value it refused and why, in the converter's words, and names every file not reached.
TEST_F(MultiFileSearch, AFileTheConverterRefusesNamesTheValueAndEveryFileNotReached) {
  const std::vector<std::string> names = {"F0.bin", "F1.bin", "F2.bin", "F3.bin"};
  for (const std::string& n : names) {
    std::string xml = Blueprint("Acme", n);
    xml.insert(xml.find("</cBlueprintLoader>"), "\t<Year d:type=\"sInt32\">1999</Year>\r\n");
    MakeBinary(Folder() / n, xml);
  }
  std::vector<std::string> before;
  for (const std::string& n : names) before.push_back(TempFolders::ReadFile(Folder() / n));
  frmFolder5* w = Open();
  w->Command3->click();  // Select All
  w->Text2->setPlainText("1999");
  w->Text3->setPlainText("abc");
  std::string told;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Serz.exe was unable to recompress this file.");
    w->Command8->click();
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_EQ(script.Shown().size(), 1u);
    told = script.Shown().front().text;
  }
  EXPECT_NE(told.find("The converter refused the value \"abc\" of <Year>: \"abc\" is not a valid sInt32."),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("wrote no output"), std::string::npos) << told;
  EXPECT_EQ(told.find("exit code"), std::string::npos) << told;
  const size_t notReached = told.find("these selected files were not reached and were left as they were:");
  ASSERT_NE(notReached, std::string::npos) << told;
  for (const char* later : {"F1.bin", "F2.bin", "F3.bin"})
    EXPECT_NE(told.find(later, notReached), std::string::npos) << later << "\n" << told;
  EXPECT_EQ(told.find("F0.bin", notReached), std::string::npos) << told;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(TempFolders::ReadFile(Folder() / names[i]), before[i]) << names[i];
    EXPECT_FALSE(fs::exists(Folder() / (names[i] + ".bak"))) << names[i];
  }
}

TEST_F(MultiFileSearch, SaveSelectedAsXmlReplacesTempXmlAndCancelKeepsIt) {
  MakeBinary(Folder() / "A.bin", Blueprint("Kuju", "a"));
  MakeBinary(Folder() / "B.bin", Blueprint("Kuju", "b"));
  const fs::path out = Program() / "TempXML";
  TempFolders::WriteFile(out / "old.xml", "old");
  frmFolder5* w = Open();
  Select(w, {"B.bin"});
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "will be deleted");
    w->Command9->click();
  }
  EXPECT_TRUE(fs::exists(out / "old.xml"));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This option will save all selected files in .xml format");
    w->Command9->click();
  }
  EXPECT_FALSE(fs::exists(out / "old.xml"));
  EXPECT_FALSE(fs::exists(out / "A.xml"));
  EXPECT_NE(TempFolders::ReadFile(out / "B.xml").find(">b<"), std::string::npos);
  EXPECT_FALSE(fs::exists(out / "B.bin"));
}

// The previous TempXML (many files, a read-only folder in it) goes at once and is
// removed on a job, with such a folder an earlier run moved aside and left; folders a
// user named alike stay.
TEST_F(MultiFileSearch, SaveSelectedAsXmlRemovesThePreviousTempXmlAndOneLeftBefore) {
  MakeBinary(Folder() / "B.bin", Blueprint("Kuju", "b"));
  const fs::path out = Program() / "TempXML";
  for (int n = 0; n < 200; ++n) TempFolders::WriteFile(out / (std::to_string(n) + ".xml"), "old");
  TempFolders::WriteFile(out / "Locked" / "old.xml", "old");
  fs::permissions(out / "Locked", fs::perms::owner_write, fs::perm_options::remove);
  TempFolders::WriteFile(Program() / "TempXML~7-3" / "left.xml", "an earlier run's");
  TempFolders::WriteFile(Program() / "TempXMLOld" / "kept.xml", "mine");
  TempFolders::WriteFile(Program() / "TempXML~mine" / "kept.xml", "mine");
  frmFolder5* w = Open();
  Select(w, {"B.bin"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This option will save all selected files in .xml format");
    w->Command9->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  std::vector<std::string> saved;
  for (const auto& e : fs::directory_iterator(out)) saved.push_back(e.path().filename().string());
  EXPECT_EQ(saved, std::vector<std::string>{"B.xml"});
  work::FinishJobsLeft();
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(Program()))
    if (e.path().filename().string().rfind("TempXML", 0) == 0) beside.push_back(e.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"TempXML", "TempXMLOld", "TempXML~mine"}));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempXML~mine" / "kept.xml"), "mine");
}

// Of files whose XML names differ only in letter case, one XML is left, the later file's
// in the list; each other file has its own.
TEST_F(MultiFileSearch, SaveSelectedAsXmlLeavesOneFileOfNamesAlikeButForCase) {
  for (const char* n : {"Case.bin", "CASE.XSec", "case.dat", "Other.bin"}) MakeBinary(Folder() / n, Blueprint("Kuju", n));
  frmFolder5* w = Open();
  w->Text1->setText("*.*");
  w->Command3->click();  // Select All
  ASSERT_EQ(w->File1->ListCount(), 4);
  std::string later;  // the last of the three in the list
  for (int i = 0; i < w->File1->ListCount(); ++i)
    if (w->File1->List(i) != "Other.bin") later = w->File1->List(i);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This option will save all selected files in .xml format");
    w->Command9->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  std::vector<std::string> saved;
  for (const auto& e : fs::directory_iterator(Program() / "TempXML")) saved.push_back(e.path().filename().string());
  ASSERT_EQ(saved.size(), 2u) << ::testing::PrintToString(saved);
  const auto other = std::find(saved.begin(), saved.end(), "Other.xml");
  ASSERT_NE(other, saved.end());
  saved.erase(other);
  EXPECT_NE(TempFolders::ReadFile(Program() / "TempXML" / saved[0]).find(">" + later + "<"), std::string::npos)
      << saved[0];
  EXPECT_NE(TempFolders::ReadFile(Program() / "TempXML" / "Other.xml").find(">Other.bin<"), std::string::npos);
}

// A blueprint with `padding` more named entries: large enough to take a while to read.
std::string PaddedBlueprint(const std::string& provider, const std::string& name, int padding) {
  std::string x = Blueprint(provider, name);
  std::string more;
  for (int i = 0; i < padding; ++i)
    more += "\t<Part d:type=\"cDeltaString\">" + std::string(600, 'p') + std::to_string(i) + "</Part>\r\n";
  x.insert(x.find("</cBlueprintLoader>"), more);
  return x;
}

// Many files: the batch reads and converts them off the window's thread (the window
// answers its events while a conversion is held), names the files it could not read in
// the list's order, and shows the last file handled; Save Selected as XML leaves, of two
// files of one stem, the later one in the list.
TEST_F(MultiFileSearch, ManyFilesAreWorkedOffTheWindowsThreadInTheListsOrder) {
  MakeBinary(Folder() / "A00.bin", Blueprint("Acme", "large"));
  for (int i = 1; i < 30; ++i) {
    const std::string name = "A" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    if (i == 7 || i == 21) TempFolders::WriteFile(Folder() / (name + ".bin"), "not a simulator file " + name);
    else MakeBinary(Folder() / (name + ".bin"), Blueprint(i % 2 ? "Acme" : "Other", name));
  }
  MakeBinary(Folder() / "A29.XSec", Blueprint("Acme", "section"));
  frmFolder5* w = Open();
  w->Text1->setText("*.*");
  w->Command3->click();  // Select All
  w->Text2->setPlainText("Acme");
  w->Text3->setPlainText("AcmeX");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "These files were not changed:");
    HeldWork held(converter::SetCodecWatchForTests);
    w->Command8->click();
    held.End();
    EXPECT_TRUE(held.EventsRanWhileHeld()) << held;
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_EQ(script.Shown().size(), 1u);
    const std::string closing = script.Shown().front().text;
    EXPECT_LT(closing.find("A07.bin"), closing.find("A21.bin")) << closing;
  }
  for (int i : {0, 1, 3, 29}) {
    const std::string name = "A" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bin";
    EXPECT_NE(XmlOf(Folder() / name).find(">AcmeX<"), std::string::npos) << name;
    EXPECT_TRUE(fs::exists(Folder() / (name + ".bak"))) << name;
  }
  EXPECT_FALSE(fs::exists(Folder() / "A02.bin.bak"));
  const int last = w->File1->ListCount() - 1;
  const std::string lastName = w->File1->List(last);
  EXPECT_NE(Shown(w).find(lastName == "A29.XSec" ? ">section<" : ">A29<"), std::string::npos) << lastName;
  EXPECT_EQ(w->LastSearch().found, -1);
  EXPECT_EQ(w->RichTextBox1->Caret(), w->LastSearch().start) << "the caret after the last replacement";

  {
    ui::Script script;
    script.Answer(ui::vbOK, "This option will save all selected files in .xml format");
    script.Answer(ui::vbOK, "These files could not be saved as XML:");
    w->Command9->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  const std::string saved = TempFolders::ReadFile(Program() / "TempXML" / "A29.xml");
  EXPECT_NE(saved.find(lastName == "A29.XSec" ? ">section<" : ">A29<"), std::string::npos)
      << "the later of the two in the list";
  EXPECT_NE(TempFolders::ReadFile(Program() / "TempXML" / "A00.xml").find(">large<"), std::string::npos);
  EXPECT_FALSE(fs::exists(Program() / "TempXML" / "A07.xml"));
}

// Closing the window during a batch ends it after the file in hand: the files before it
// are replaced and backed up, the rest untouched, and the window closes.
TEST_F(MultiFileSearch, ClosingTheWindowDuringABatchEndsItAfterTheFileInHand) {
  // Enough files that the batch is still going when the window first sees a backup, on a
  // machine busy with other work too.
  constexpr int kFiles = 200;
  auto named = [](int i) {
    const std::string n = std::to_string(1000 + i).substr(1);
    return "B" + n + ".bin";
  };
  for (int i = 0; i < kFiles; ++i) MakeBinary(Folder() / named(i), PaddedBlueprint("Acme", "b" + std::to_string(i), 1000));
  frmFolder5* w = Open();
  w->show();
  w->Command3->click();
  w->Text2->setPlainText("Acme");
  w->Text3->setPlainText("AcmeX");
  QPointer<frmFolder5> window(w);
  auto backups = [&] {
    std::vector<bool> made;
    for (int i = 0; i < kFiles; ++i) made.push_back(fs::exists(Folder() / (named(i) + ".bak")));
    return made;
  };
  long atClose = 0;
  bool closeAsked = false;
  QTimer look;
  look.setInterval(1);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!window || !fs::exists(Folder() / (named(0) + ".bak"))) return;
    look.stop();
    closeAsked = true;
    ui::BusyScope::CloseWhenDone(window);  // what the window's close button does while it works
    // Counted after the close is asked, so files put in place while counting are in the count.
    for (const bool made : backups()) atClose += made ? 1 : 0;
  });
  look.start();
  {
    ui::Script script;  // the last message says what was done and where it stopped
    script.Answer(ui::vbOK, " of 200 selected files; stopped before B");
    w->Command8->click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  ASSERT_TRUE(closeAsked);
  for (int i = 0; i < 3 && window; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(!window || !window->isVisible()) << "the window closed once the batch had ended";
  int replaced = 0;
  bool gap = false, afterGap = false;
  for (const bool made : backups()) {
    if (made) ++replaced, afterGap = afterGap || gap;
    else gap = true;
  }
  EXPECT_GE(replaced, 1);
  EXPECT_LE(replaced, atClose + 2) << "the batch stopped after the file in hand";
  EXPECT_FALSE(afterGap) << "the files replaced are the first ones, in the list's order";
}

// Select All over a folder of thousands of files selects every one at once, one change
// of the selection: a selection made a file at a time (a change per file) grows slower
// with each file.
TEST_F(MultiFileSearch, SelectAllOverThousandsOfFilesSelectsThemAllAtOnce) {
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) TempFolders::WriteFile(Folder() / ("F" + std::to_string(i) + ".bin"), "x");
  frmFolder5* w = Open();
  w->show();
  w->Text1->setText("*.*");
  ASSERT_EQ(w->File1->ListCount(), kFiles);
  Settle();
  int changes = 0;
  const QMetaObject::Connection counting =
      QObject::connect(w->File1, &QListWidget::itemSelectionChanged, [&changes] { ++changes; });
  w->Command3->click();
  QObject::disconnect(counting);
  EXPECT_EQ(w->File1->selectedItems().size(), kFiles);
  EXPECT_EQ(changes, 1) << "the files were selected one change at a time";
}

TEST_F(MultiFileSearch, LayoutHoldsAtItsSmallestAndALargeSize) {
  frmFolder5* w = Open();
  w->show();
  for (QSize size : {w->minimumSizeHint(), QSize(1300, 900)}) {
    w->resize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutcheck::Problems(w), std::vector<std::string>{}) << size.width();
  }
}

}  // namespace
