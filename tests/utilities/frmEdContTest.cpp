// The content editor: how each kind of file opens, the two saves (backups, the ending
// the new binary takes, a converter that fails), and what it refuses to write.
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <vector>

#include "foundation/RegAPI.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/TextBox.h"
#include "platform/WorkFolder.h"
#include "routetools/WhenOpen.h"
#include "support/FaultyConverter.h"
#include "utilities/ContentFixture.h"

namespace fs = std::filesystem;

namespace {

// Opens files of a prepared route in the content editor, edits the text box, triggers one of the
// two saves and reads the files back from disk. SetUp replaces the browser with a function that
// records addresses in opened_; TearDown takes it out again. Open starts the editor and looks up
// its window, Work names a file in the editor's work folder, and SetPathBox changes where the next
// save writes. Binaries pass through the converter when opened and when saved, so some tests swap
// in a faulty one that fails at a chosen call.
class ContentEditor : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    SetUrlOpener([this](const QUrl& url) {
      opened_.push_back(url.toString().toStdString());
      return true;
    });
  }
  void TearDown() override {
    // The recorder holds a pointer to this fixture, so it has to go before the fixture does.
    SetUrlOpener(nullptr);
    ContentTest::TearDown();
  }
  frmEdCont& Open(const fs::path& file) {
    frmEdCont::Open(Internal(file));
    frmEdCont* w = ui::OpenWindow<frmEdCont>();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  fs::path Work(const std::string& name) const { return paths::ToNative(workfolder::Path(kContentEditorWorkFolder)) / name; }
  static void SetPathBox(frmEdCont& w, const fs::path& file) { w.Text1->setText(paths::ToNativeQ(paths::ToInternal(file))); }

  std::vector<std::string> opened_;  // the browser's addresses
};

}  // namespace

TEST_F(ContentEditor, TheEndingOfThePathDecidesTheKind) {
  using K = frmEdCont::Kind;
  // Endings match in either case: Tracks.bin and TRACKS.BIN are both binary. GrainPlan has no
  // ending and counts as text by its name, while .htm, unlike .html, is no known kind.
  const std::pair<const char*, K> cases[] = {
      {"a\\Tracks.bin", K::Binary},     {"a\\TRACKS.BIN", K::Binary},     {"a\\x.XSec", K::Binary},
      {"a\\x.xsec", K::Binary},         {"a\\x.GeoPcDx", K::Binary},      {"a\\x.proxybin", K::Binary},
      {"a\\x.TgPcDx", K::Texture},      {"a\\x.xml", K::Text},            {"a\\x.TXT", K::Text},
      {"a\\x.lua", K::Text},            {"a\\x.lan", K::Text},            {"a\\GrainPlan", K::Text},
      {"a\\x.png", K::Picture},         {"a\\x.DDS", K::Picture},         {"a\\x.jpg", K::Picture},
      {"a\\x.html", K::Page},           {"a\\x.htm", K::None},            {"a\\x.bak", K::None},
      {"", K::None},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(frmEdCont::KindOf(path), kind) << path;
}

TEST_F(ContentEditor, EachKindOpensAsItsOwnKindDoes) {
  {
    SCOPED_TRACE("a binary, through the converter");
    frmEdCont& w = Open(RouteFile("Networks/Tracks.bin"));
    EXPECT_NE(w.RTB1->Bytes().find(">Tracks</Name>"), std::string::npos);
    // The binary is copied to the work folder and converted there, so the route's own file is not
    // touched by opening it.
    EXPECT_TRUE(fs::exists(Work("Tracks.bin")) && fs::exists(Work("Tracks.xml")));
    // isVisibleTo tells whether the button would show if the window did, whatever the state of the
    // window itself.
    EXPECT_FALSE(w.Command1->isVisibleTo(&w));
    EXPECT_EQ(w.PathBoxPath(), Internal(RouteFile("Networks/Tracks.bin")));
    CloseForGood(&w);
  }
  {
    SCOPED_TRACE("a geometry file: work files by its stem");
    frmEdCont& w = Open(RouteFile("Signal.GeoPcDx"));
    EXPECT_NE(w.RTB1->Bytes().find(">Signal</Name>"), std::string::npos);
    // The copy is named Signal.bin although the file is a .GeoPcDx; the save test below relies on
    // that name being changed back.
    EXPECT_TRUE(fs::exists(Work("Signal.bin")) && fs::exists(Work("Signal.xml")));
    CloseForGood(&w);
  }
  {
    SCOPED_TRACE("a texture: converted in TempDDS, Display Image shows it in the viewer");
    frmEdCont& w = Open(RouteFile("Signs/Sign.TgPcDx"));
    EXPECT_NE(w.RTB1->Bytes().find("cTextureFile"), std::string::npos);
    EXPECT_TRUE(fs::exists(Program() / "TempDDS" / "Sign.xml"));
    EXPECT_TRUE(w.Command1->isVisibleTo(&w));
    bool shownModal = false;
    QSize shownSize;
    // Set up before the click, because the viewer is modal and the click does not return until
    // this function has closed it.
    WhenOpen<frmGFX2>([&](frmGFX2* viewer) {
      shownModal = viewer->isModal();
      shownSize = viewer->Picture().size();
      viewer->close();
    });
    w.Command1->click();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(shownSize, QSize(4, 4));
    CloseForGood(&w);
  }
  {
    SCOPED_TRACE("a text file, as it is");
    frmEdCont& w = Open(RouteFile("Help/Notes.txt"));
    EXPECT_EQ(w.RTB1->Bytes(), "Notes on the line.\r\n");
    // No address recorded so far, so the single one expected in the next block comes from the
    // page.
    EXPECT_TRUE(opened_.empty());
    CloseForGood(&w);
  }
  {
    SCOPED_TRACE("a page: its text, and the browser");
    frmEdCont& w = Open(RouteFile("Help/Readme.html"));
    EXPECT_NE(w.RTB1->Bytes().find("<h1>Content Lister Line</h1>"), std::string::npos);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_NE(opened_[0].find("Readme.html"), std::string::npos);
    CloseForGood(&w);
  }
  {
    SCOPED_TRACE("an ending the table does not know: the path, an empty box");
    TempFolders::WriteFile(RouteFile("Help/Old.htm"), "<html></html>");
    frmEdCont& w = Open(RouteFile("Help/Old.htm"));
    EXPECT_TRUE(w.RTB1->Bytes().empty());
    EXPECT_EQ(w.PathBoxPath(), Internal(RouteFile("Help/Old.htm")));
    CloseForGood(&w);
  }
}

TEST_F(ContentEditor, APictureOpensInTheViewerAloneAndLeavesNoEditor) {
  bool shownModal = false;
  std::string shownPath;
  WhenOpen<frmGFX2>([&](frmGFX2* viewer) {
    shownModal = viewer->isModal();
    shownPath = paths::FromDisplayText(cp1252::FromQString(viewer->Text3->text()));
    viewer->close();
  });
  // Calls the editor directly, since the fixture's Open expects an editor window and a picture
  // leaves none.
  frmEdCont::Open(Internal(RouteFile("Pictures/Route.png")));
  Settle();
  EXPECT_TRUE(shownModal);
  EXPECT_EQ(shownPath, Internal(RouteFile("Pictures/Route.png")));
  EXPECT_EQ(ui::OpenWindow<frmEdCont>(), nullptr);
}

TEST_F(ContentEditor, SaveConvertsBackAndKeepsEveryOriginalInABackupChain) {
  const fs::path file = RouteFile("Networks/Tracks.bin");
  const std::string original = TempFolders::ReadFile(file);
  frmEdCont& w = Open(file);
  ReplaceInBox(w.RTB1, ">Tracks<", ">Tracks Edited<");
  w.mnuSave->trigger();
  EXPECT_NE(XmlOf(file).find(">Tracks Edited<"), std::string::npos);
  // The backup is the old file byte for byte, not a version converted again.
  EXPECT_EQ(TempFolders::ReadFile(fs::path(file.string() + ".bak")), original);
  // Kept because the second save backs up this state: .bak holds the original and .bak1 the first
  // save.
  const std::string firstSave = TempFolders::ReadFile(file);
  ReplaceInBox(w.RTB1, ">Tracks Edited<", ">Tracks Twice<");
  w.mnuSave->trigger();
  EXPECT_NE(XmlOf(file).find(">Tracks Twice<"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(fs::path(file.string() + ".bak1")), firstSave);

  // Every backup name taken: the user is asked, and No leaves the file as it was.
  for (int n = 2; n <= 50; ++n) TempFolders::WriteFile(fs::path(file.string() + ".bak" + std::to_string(n)), "old");
  const std::string beforeRefusal = TempFolders::ReadFile(file);
  ReplaceInBox(w.RTB1, ">Tracks Twice<", ">Tracks Thrice<");
  {
    ui::Script script;
    // The message about the missing backup is answered with No, so the third edit must not reach
    // the file.
    script.Answer(ui::vbNo, "backup");
    w.mnuSave->trigger();
  }
  EXPECT_EQ(TempFolders::ReadFile(file), beforeRefusal);
}

TEST_F(ContentEditor, SaveGivesTheNewBinaryTheFilesOwnEnding) {
  const fs::path file = RouteFile("Signal.GeoPcDx");
  const std::string original = TempFolders::ReadFile(file);
  frmEdCont& w = Open(file);
  ReplaceInBox(w.RTB1, ">Signal<", ">Signal Edited<");
  w.mnuSave->trigger();
  EXPECT_NE(XmlOf(file).find(">Signal Edited<"), std::string::npos);
  EXPECT_EQ(TempFolders::ReadFile(fs::path(file.string() + ".bak")), original);
  EXPECT_TRUE(fs::exists(Work("Signal.GeoPcDx")));  // the converted Signal.bin renamed
  EXPECT_FALSE(fs::exists(Work("Signal.bin")));

  // An edited path box is where the save writes.
  const fs::path other = RouteFile("Networks/Copy.XSec");
  // The box still holds the edited text of Signal.GeoPcDx; only the target path changes.
  SetPathBox(w, other);
  w.mnuSave->trigger();
  EXPECT_NE(XmlOf(other).find(">Signal Edited<"), std::string::npos);
}

TEST_F(ContentEditor, AFailingConverterLeavesTheFileByteForByte) {
  // Two ways to fail: the converter runs but gives garbage, or it crashes. The outcome for the
  // file has to be the same.
  for (const FaultyConverter::Fault fault : {FaultyConverter::Fault::Garbage, FaultyConverter::Fault::Crash}) {
    SCOPED_TRACE(FaultyConverter::Name(fault));
    const fs::path file = RouteFile("Networks/Tracks.bin");
    const std::string original = TempFolders::ReadFile(file);
    {
      // The open is call 1, the save's conversion call 2.
      FaultyConverter faulty(Program(), fault, 2);
      frmEdCont& w = Open(file);
      ReplaceInBox(w.RTB1, ">Tracks<", ">Tracks Lost<");
      ui::Script script;
      script.Answer(ui::vbOK, "Serz.exe was unable to recompress this file");
      w.mnuSave->trigger();
      EXPECT_EQ(script.Shown().at(0).style, ui::vbCritical + ui::vbOKOnly);
      CloseForGood(&w);
    }
    EXPECT_EQ(TempFolders::ReadFile(file), original);
    // No backup either, so the failure is noticed before anything is done to the route's file.
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".bak")));
  }
}

TEST_F(ContentEditor, AFileTheConverterCannotReadShowsWhyAndNothingIsSaved) {
  const fs::path file = RouteFile("Networks/Tracks.bin");
  const std::string original = TempFolders::ReadFile(file);
  FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, 1);
  ui::Script script;
  // Queued before Open, because the message appears while the file is being opened.
  script.Answer(ui::vbOK, "unable to convert this file");
  frmEdCont& w = Open(file);
  ASSERT_EQ(script.Shown().size(), 1u);
  // The message has to carry the converter's exit code, not just say that it failed.
  EXPECT_NE(script.Shown()[0].text.find("exit code"), std::string::npos) << script.Shown()[0].text;
  EXPECT_TRUE(w.RTB1->Bytes().empty());
  EXPECT_FALSE(fs::exists(Program() / "Errors.txt"));
  // One answer for each of the two saves below: with nothing converted, neither may write the
  // empty box over the binary.
  script.Answer(ui::vbOK, "nothing was saved").Answer(ui::vbOK, "nothing was saved");
  w.mnuSave->trigger();
  w.mnuTG->trigger();
  EXPECT_EQ(TempFolders::ReadFile(file), original);
}

TEST_F(ContentEditor, TheTextSaveWritesTextFilesAndNeverABinary) {
  const fs::path notes = RouteFile("Help/Notes.txt");
  frmEdCont& w = Open(notes);
  ReplaceInBox(w.RTB1, "Notes on", "More notes on");
  w.mnuTG->trigger();
  EXPECT_EQ(TempFolders::ReadFile(notes), "More notes on the line.\r\n");

  // A path the converter's kinds name is refused, whatever the box holds.
  for (const char* binary : {"Networks/Tracks.bin", "Signal.GeoPcDx", "Signs/Sign.TgPcDx"}) {
    SCOPED_TRACE(binary);
    // Read afresh for each path, as the three files differ.
    const std::string before = TempFolders::ReadFile(RouteFile(binary));
    SetPathBox(w, RouteFile(binary));
    ui::Script script;
    script.Answer(ui::vbOK, "Nothing was written");
    // The box holds plain text from Notes.txt, which would ruin a binary if it were written there.
    w.mnuTG->trigger();
    EXPECT_EQ(TempFolders::ReadFile(RouteFile(binary)), before);
  }
  // A new text file is written where the path box says.
  SetPathBox(w, RouteFile("Help/New.txt"));
  w.mnuTG->trigger();
  // The text is still the edit made at the start, so the three refusals changed neither the box
  // nor the editor's readiness to save.
  EXPECT_EQ(TempFolders::ReadFile(RouteFile("Help/New.txt")), "More notes on the line.\r\n");
}
