/*
 * Runs the asset window's field-editing commands (category, renames, English only, scenario use)
 * against blueprint files on disk and checks what ends up in those files, their backups and the
 * grid. A test stocks blueprints, opens the window with grid rows that point at them, selects
 * rows, queues the answers to the coming dialogs in a ui::Script, and then fires the command. The
 * script has to be filled before the command starts, because the dialogs use up its answers in
 * order while the command runs. Results are read back as XML when a field matters and as raw bytes
 * when a file must stay untouched.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QString>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/frmAssets.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "support/FaultyConverter.h"
#include "support/NameCases.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Builds one grid line, with tabs between the columns. Product lands in column 1, path in column 2
// and inScene in column 4, which is the column the tests read back with TextMatrix(row, 4). Veld,
// product and path together must match the path given to Stock, or the row points at no file:
// Row("Sheds", "a.bin") belongs to Veld\Sheds\a.bin.
std::string Row(const std::string& product, const std::string& path, const std::string& inScene = "No") {
  return "Veld\t" + product + "\t" + path + "\tItem\t" + inScene + "\tx\tcWagonBlueprint\t1";
}

// Gives every listed language the same value and always ends with a Key of key-1, so a test can
// tell whether a command kept the key or cleared it.
std::string Localised(const std::vector<std::string>& languages, const std::string& value) {
  std::string text = "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const std::string& l : languages)
    text += "\t\t\t\t\t<" + l + " d:type=\"cDeltaString\">" + value + "</" + l + ">\r\n";
  text += "\t\t\t\t\t<Key d:type=\"cDeltaString\">key-1</Key>\r\n";
  return text + "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n";
}

// A scenery blueprint with a name, its display names and `more`.
std::string Scenery(const std::string& more = "") {
  return Blueprint("cSceneryBlueprint", Element("Name", "Shed") + Localised({"English", "French", "German"}, "Shed") + more);
}

class FieldEdit : public AssetWindowTest {
 protected:
  // Lists the blueprints of `files` (below Veld) and selects them all.
  frmAssets& OpenSelected(const std::vector<std::string>& rows) {
    frmAssets& w = Open(rows);
    SelectAll(w);
    return w;
  }
  // Names a file in the folder where the commands keep their temporary copies. The name has no
  // product in it, so blueprints of the same file name in different products would share it.
  static std::string WorkFile(const fs::path& program, const std::string& name) {
    return (program / "TempFiles" / "Assets" / name).string();
  }
};

}  // namespace

// The three files differ in what the category can attach to: a.bin has a Category to overwrite,
// b.bin has only a Description, after which a new one is placed, and c.bin has neither. The XML of
// c.bin comes back the same, yet it still gets a backup like the other two.
TEST_F(FieldEdit, CategoryGoesIntoEachOfItsThreePlacesWithABackup) {
  Stock("Veld\\Sheds\\a.bin", Scenery(Element("Category", "eOld")));
  Stock("Veld\\Sheds\\b.bin",
        Blueprint("cSceneryBlueprint", "\t\t\t<Description>\r\n" + Localised({"English"}, "A shed") +
                                           "\t\t\t</Description>\r\n" + Element("Name", "b")));
  Stock("Veld\\Sheds\\c.bin", Scenery());
  const std::string plain = Xml("Veld\\Sheds\\c.bin");
  frmAssets& w = OpenSelected({Row("Sheds", "a.bin"), Row("Sheds", "b.bin"), Row("Sheds", "c.bin")});
  TempFolders::WriteFile(Assets() / "Veld/Sheds/BluePrints.pak", "cache");
  ui::Script script;
  // Three dialogs are expected in this order: the opening question, the prompt for the value, and
  // the closing message. A Remaining() of 0 afterwards shows that the command asked for all three.
  script.Answer(ui::vbOK, "text 477\r\ntext 475").Input("Locomotives", "text 478").Answer(ui::vbOK, "text 482");
  w.Entry("mnuCategory")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  // The typed "Locomotives" is stored with a leading e, while values typed with one, such as
  // "eNew" in later tests, are stored as they are.
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\a.bin"), ">eLocomotives</Category>"));
  EXPECT_FALSE(Has(Xml("Veld\\Sheds\\a.bin"), "eOld"));
  // (The line it is written on is checked on the text itself; the converter lays out its own.)
  const std::string b = Xml("Veld\\Sheds\\b.bin");
  EXPECT_LT(b.find("</Description>"), b.find(">eLocomotives</Category>")) << b;
  // The first and the last match are at the same position, so no second Category was written.
  EXPECT_EQ(b.find("<Category"), b.rfind("<Category"));
  EXPECT_EQ(Xml("Veld\\Sheds\\c.bin"), plain);
  for (const char* f : {"Veld\\Sheds\\a.bin", "Veld\\Sheds\\b.bin", "Veld\\Sheds\\c.bin"}) EXPECT_EQ(Backups(f), 1u) << f;
  // The cache stays, no row is marked, and the window is ready again.
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Sheds/BluePrints.pak"));
  EXPECT_EQ(w.VSFG1->TextMatrix(1, 4), "No");
  EXPECT_FALSE(Busy(w));
  EXPECT_FALSE(w.el->isVisible());
}

TEST_F(FieldEdit, CancelAnEmptyAnswerOrNoSelectionTouchNothing) {
  Stock("Veld\\Sheds\\a.bin", Scenery(Element("Category", "eOld")));
  const std::string before = Bytes("Veld\\Sheds\\a.bin");
  frmAssets& w = Open({Row("Sheds", "a.bin")});
  // Each case pairs the selection state of row 1 with the dialogs it should lead to. With nothing
  // selected, the second dialog is a message and not the prompt for a value, so the selection is
  // checked before the user has to type anything.
  struct Case {
    const char* what;
    bool selected;
    std::function<void(ui::Script&)> answers;
  } cases[] = {
      {"cancel", true, [](ui::Script& s) { s.Answer(ui::vbCancel, "text 477"); }},
      {"empty answer", true, [](ui::Script& s) { s.Answer(ui::vbOK, "text 477").Input("", "text 478"); }},
      {"nothing selected", false, [](ui::Script& s) { s.Answer(ui::vbOK, "text 477").Answer(ui::vbOK, "text 466"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.VSFG1->SetIsSelected(1, c.selected);
    ui::Script script;
    c.answers(script);
    w.mnuCategory_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_FALSE(Busy(w));
  }
  // Compared once after all the cases, since any one of them writing to the file would show here.
  EXPECT_EQ(Bytes("Veld\\Sheds\\a.bin"), before);
  EXPECT_EQ(Backups("Veld\\Sheds\\a.bin"), 0u);
  // Typed markup stands as text in the value.
  w.VSFG1->SetIsSelected(1, true);
  ui::Script script;
  script.Answer(ui::vbOK).Input("eA&B<C>").Answer(ui::vbOK, "text 482");
  w.mnuCategory_Click();
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\a.bin"), ">eA&amp;B&lt;C&gt;</Category>"));
}

// Both files are called shed.bin, so anything kept by bare file name could mix them up. The Marker
// exists only in the South file: finding it in North would mean that one result had overwritten
// the other.
TEST_F(FieldEdit, TwoBlueprintsOfOneFileNameEachGetTheirOwnResultAndBackupChain) {
  Stock("Veld\\North\\shed.bin", Scenery(Element("Category", "eNorth")));
  Stock("Veld\\South\\shed.bin", Scenery(Element("Category", "eSouth") + Element("Marker", "south")));
  TempFolders::WriteFile(Assets() / "Veld/North/shed.bin.bak", "older");
  frmAssets& w = OpenSelected({Row("North", "shed.bin"), Row("South", "shed.bin")});
  ui::Script script;
  script.Answer(ui::vbOK).Input("eX").Answer(ui::vbOK, "text 482");
  w.mnuCategory_Click();
  // North already has a .bak, so the new backup takes the next free name, .bak1, and the older one
  // keeps its content.
  EXPECT_TRUE(fs::exists(Assets() / "Veld/North/shed.bin.bak1"));
  EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/North/shed.bin.bak"), "older");
  EXPECT_FALSE(Has(Xml("Veld\\North\\shed.bin"), "south"));
  EXPECT_TRUE(Has(Xml("Veld\\South\\shed.bin"), ">south</Marker>"));
  EXPECT_TRUE(Has(Xml("Veld\\South\\shed.bin"), ">eX</Category>"));
}

// The converter fails on the first blueprint's way to XML, or back: that blueprint keeps
// its bytes and gets no backup, the second is changed; the failure is told as the walk
// reaches it, in the converter's words, and the end names the first again.
TEST_F(FieldEdit, AConverterThatWritesNothingLeavesTheBlueprintWhole) {
  for (const int call : {1, 2}) {
    SCOPED_TRACE(call);
    for (const char* f : {"Veld\\Sheds\\a.bin", "Veld\\Sheds\\b.bin"}) {
      // The second pass reuses the same paths, so the blueprints and the backups of the first pass
      // must go first; a leftover .bak would spoil the backup count below.
      for (const fs::path& p : {At(f), fs::path(At(f).string() + ".bak")}) fs::remove(p);
      Stock(f, Scenery(Element("Category", "eOld")));
    }
    const std::string first = Bytes("Veld\\Sheds\\a.bin");
    frmAssets& w = OpenSelected({Row("Sheds", "a.bin"), Row("Sheds", "b.bin")});
    {
      // Call 1 is a.bin on its way to XML and call 2 is a.bin on its way back, so both passes hit
      // the first blueprint only. The enclosing block destroys the faulty converter before the
      // files are read back.
      FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, call);
      ui::Script script;
      script.Answer(ui::vbOK).Input("eNew");
      script.Answer(ui::vbOK, "Serz.exe could not convert file a.bin");
      script.Answer(ui::vbOK, "Not every asset could be modified");
      w.mnuCategory_Click();
      EXPECT_EQ(script.Remaining(), 0u);
      // Question, prompt, failure and closing message make four. This is an ASSERT because the
      // lines below index into the list, where entry 2 is the failure.
      ASSERT_EQ(script.Shown().size(), 4u);
      EXPECT_EQ(script.Shown()[2].text,
                "Serz.exe could not convert file a.bin\r\nThis is a limitation of Serz.exe and out of my control.");
      EXPECT_EQ(script.Shown()[2].style, ui::vbExclamation);
      EXPECT_TRUE(Has(script.Shown().back().text, paths::DisplayText(Internal(At("Veld\\Sheds\\a.bin")))));
    }
    EXPECT_EQ(Bytes("Veld\\Sheds\\a.bin"), first);
    EXPECT_EQ(Backups("Veld\\Sheds\\a.bin"), 0u);
    EXPECT_TRUE(Has(Xml("Veld\\Sheds\\b.bin"), ">eNew</Category>"));
    // Each pass opens its own window, so this one is closed before the next pass.
    CloseForGood(&w);
  }
}

TEST_F(FieldEdit, AKeyLeadingOutOfAssetsIsNamedAndABlankProductPassesSilently) {
  Stock("Veld\\Sheds\\a.bin", Scenery(Element("Category", "eOld")));
  TempFolders::WriteFile(Sim() / "outside.bin", "outside");
  // From Assets\Veld, the product ".." leads back to Assets and the path's own ".." leads one
  // level higher, to the outside.bin written above. The second row has a single space as its
  // product.
  frmAssets& w = OpenSelected({Row("..", "..\\outside.bin"), "Veld\t \ta.bin\tItem\tNo\tx\tx\t1", Row("Sheds", "a.bin")});
  ui::Script script;
  script.Answer(ui::vbOK).Input("eNew").Answer(ui::vbOK, "Not every asset could be modified");
  w.mnuCategory_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string message = script.Shown().back().text;
  EXPECT_TRUE(Has(message, "outside.bin")) << message;
  EXPECT_TRUE(Has(message, "1 file(s)")) << message;  // the blank row is not named
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "outside.bin"), "outside");
  // The two unusable rows come first, so this also shows that the walk goes on past them.
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\a.bin"), ">eNew</Category>"));
}

// A row inside the Assets folder whose file name holds a letter Windows forbids is named
// with that letter as its reason, not as lying outside the folder.
TEST_F(FieldEdit, ARenameNamesTheLetterWindowsForbidsAsTheReason) {
  Stock("Veld\\Sheds\\a<b.bin", Scenery());
  Stock("Veld\\Sheds\\c.bin", Scenery());
  const std::string odd = Bytes("Veld\\Sheds\\a<b.bin");
  frmAssets& w = OpenSelected({Row("Sheds", "a<b.bin"), Row("Sheds", "c.bin")});
  ui::Script script;
  script.Input("Class 20", "text 480").Answer(ui::vbOK, "Not every asset could be modified");
  w.Command17->click();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string message = script.Shown().back().text;
  EXPECT_TRUE(Has(message, "\"a<b.bin\" holds \"<\", a letter Windows does not allow")) << message;
  EXPECT_FALSE(Has(message, "does not lie inside")) << message;
  EXPECT_TRUE(Has(message, "1 blueprint(s) were changed.")) << message;
  EXPECT_EQ(Bytes("Veld\\Sheds\\a<b.bin"), odd);
  // The refused row comes first but uses up no number, so c.bin becomes #1 and not #2.
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\c.bin"), ">Class 20 #1</Name>"));
}

// Numbers count the renamed blueprints and not the selected rows: a.bin gets #1, the row with a
// blank product is passed over, c.bin gets #2 and d.bin gets #3.
TEST_F(FieldEdit, RenamesAreNumberedAndTheButtonRunsTheSameCommand) {
  for (const char* f : {"Veld\\Sheds\\a.bin", "Veld\\Sheds\\b.bin", "Veld\\Sheds\\c.bin"}) Stock(f, Scenery());
  // Italian is missing and "Dutch" stands only in the description: the others change.
  Stock("Veld\\Sheds\\d.bin",
        Blueprint("cSceneryBlueprint", Element("Name", "Shed") + Localised({"English", "French"}, "Shed") +
                                           Element("Description", "Dutch barn")));
  frmAssets& w = OpenSelected({Row("Sheds", "a.bin"), "Veld\t\tb.bin\tItem\tNo\tx\tx\t1", Row("Sheds", "c.bin"),
                               Row("Sheds", "d.bin")});
  ui::Script script;
  script.Input("Class 20", "text 480").Answer(ui::vbOK, "text 482");
  w.Command17->click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\a.bin"), ">Class 20 #1</Name>"));
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\a.bin"), ">Class 20 #1</German>"));
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\a.bin"), ">key-1</Key>"));  // the plain rename keeps keys
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\b.bin"), ">Shed</Name>"));  // blank product: passed, no number
  EXPECT_EQ(Backups("Veld\\Sheds\\b.bin"), 0u);
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\c.bin"), ">Class 20 #2</Name>"));
  const std::string d = Xml("Veld\\Sheds\\d.bin");
  EXPECT_TRUE(Has(d, ">Class 20 #3</Name>"));
  EXPECT_TRUE(Has(d, ">Class 20 #3</French>"));
  EXPECT_TRUE(Has(d, ">Dutch barn</Description>"));
}

// A typed name of any characters goes into the blueprint in the simulator's form (its
// text UTF-8, "&", "<" and ">" as entities) and reads back as typed.
TEST_F(FieldEdit, RenamesOfAnyCharactersAreWrittenInTheSimulatorsForm) {
  Stock("Veld\\Sheds\\a.bin", Scenery());
  frmAssets& w = OpenSelected({Row("Sheds", "a.bin")});
  // The same blueprint is renamed again for each name, so every round also has to replace what the
  // round before wrote. With a single row selected the name goes in without a number, which is why
  // the value can be compared with the name itself.
  for (const std::string& name : namecases::Names()) {
    SCOPED_TRACE(name);
    {
      ui::Script script;
      script.Input(name, "text 480").Answer(ui::vbOK, "text 482");
      w.Command17->click();
    }
    const std::string xml = Xml("Veld\\Sheds\\a.bin");
    for (const char* element : {"Name", "English"}) {
      const size_t close = xml.find("</" + std::string(element) + ">");
      ASSERT_NE(close, std::string::npos) << element;
      // Takes the text between the opening tag and the closing one. A ">" inside the value is
      // stored as an entity, so the last raw ">" before the closing tag ends the opening tag. With
      // that ">" at 30 and the closing tag at 35, the four characters from 31 are taken.
      std::string value = xml.substr(xml.rfind('>', close) + 1, close - xml.rfind('>', close) - 1);
      // Decoding swaps malformed bytes for a replacement character, so only valid UTF-8 survives
      // the round trip unchanged. This must run before DecodeXmlText, which changes value in
      // place.
      EXPECT_EQ(QString::fromUtf8(value.c_str()).toUtf8().toStdString(), value) << "UTF-8: " << value;
      DecodeXmlText(value);
      EXPECT_EQ(value, name) << element;
    }
  }
}

// The engine holds its old name in four places (Name, EngineName and two English entries) and has
// two keys. Searching the whole XML for "GP38" and "key-1" therefore catches any place that was
// missed.
TEST_F(FieldEdit, LocoRenameClearsKeysOnAnEngineAndAWagon) {
  const std::string engine = "\t\t\t<EngineType d:type=\"cDeltaString\">eDiesel</EngineType>\r\n"
                             "\t\t\t<EngineName d:type=\"cDeltaString\">GP38</EngineName>\r\n" +
                             Localised({"English"}, "GP38");
  Stock("Veld\\Locos\\gp38.bin", Blueprint("cEngineBlueprint", Element("Name", "GP38") + Localised({"English"}, "GP38") + engine));
  Stock("Veld\\Locos\\hta.bin", Scenery());
  frmAssets& w = OpenSelected({Row("Locos", "gp38.bin")});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This option will change both the Name").Input("Big Loco").Answer(ui::vbOK, "text 482");
    w.mnuCNLK_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  const std::string loco = Xml("Veld\\Locos\\gp38.bin");
  EXPECT_FALSE(Has(loco, "GP38"));
  EXPECT_FALSE(Has(loco, "key-1"));
  EXPECT_TRUE(Has(loco, ">Big Loco</EngineName>"));

  // The new row becomes row 2. Row 1 is deselected so that the second run works on hta.bin alone,
  // a blueprint without EngineType or EngineName.
  w.VSFG1->AddItem(Row("Locos", "hta.bin"));
  w.VSFG1->SetIsSelected(1, false);
  w.VSFG1->SetIsSelected(2, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK).Input("Box").Answer(ui::vbOK, "text 482");
    w.mnuCNLK_Click();
  }
  const std::string wagon = Xml("Veld\\Locos\\hta.bin");
  EXPECT_TRUE(Has(wagon, ">Box</Name>"));
  // The Key element stays in place and only its text is emptied, unlike the plain rename, which
  // keeps the key.
  EXPECT_TRUE(Has(wagon, "<Key d:type=\"cDeltaString\"></Key>"));
  // Cancel at the question ends it at once.
  const std::string before = Bytes("Veld\\Locos\\hta.bin");
  ui::Script script;
  script.Answer(ui::vbCancel, "This option");
  w.mnuCNLK_Click();
  EXPECT_EQ(Bytes("Veld\\Locos\\hta.bin"), before);
}

TEST_F(FieldEdit, EnglishOnlyTwiceChangesOnceAndLeavesNoWorkFiles) {
  Stock("Veld\\Sheds\\a.bin", Scenery());
  frmAssets& w = Open({Row("Sheds", "a.bin")});
  EXPECT_FALSE(w.Entry("mnuEnglish")->isVisible());
  {
    ui::Script script;
    // No row is selected yet, so the confirmation is followed by a message instead of any work.
    script.Answer(ui::vbOK, "This will remove").Answer(ui::vbOK, "text 444");
    w.mnuEnglish_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  SelectAll(w);
  std::string once;
  for (int run = 1; run <= 2; ++run) {
    ui::Script script;
    script.Answer(ui::vbOK, "This will remove all non-English entries").Answer(ui::vbOK, "text 482");
    w.mnuEnglish_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    const std::string xml = Xml("Veld\\Sheds\\a.bin");
    EXPECT_TRUE(Has(xml, ">Shed</English>"));
    EXPECT_FALSE(Has(xml, "French"));
    if (run == 1) once = xml;
    else EXPECT_EQ(xml, once);
    // The second run finds nothing left to remove and yields the same XML, but it still makes a
    // backup, so the count follows the number of runs.
    EXPECT_EQ(Backups("Veld\\Sheds\\a.bin"), static_cast<size_t>(run));
  }
  EXPECT_FALSE(fs::exists(WorkFile(Program(), "a.xml")));
  EXPECT_FALSE(fs::exists(WorkFile(Program(), "a.bin")));
}

// Only the value eFalse is changed. eTrue and the unknown eSometimes keep their bytes and get no
// backup, unlike the category command, which backs up a file even if its XML stays the same. The
// empty Category in false.bin is filled with eUncategorised in the same run.
TEST_F(FieldEdit, UseInScenariosChangesFalseBlueprintsAndMarksTheirRows) {
  Stock("Veld\\Sheds\\false.bin", Scenery(Element("ValidInScenarios", "eFalse") + Element("Category", "")));
  Stock("Veld\\Sheds\\true.bin", Scenery(Element("ValidInScenarios", "eTrue")));
  Stock("Veld\\Sheds\\odd.bin", Scenery(Element("ValidInScenarios", "eSometimes")));
  const std::string trueBytes = Bytes("Veld\\Sheds\\true.bin"), oddBytes = Bytes("Veld\\Sheds\\odd.bin");
  frmAssets& w = OpenSelected({Row("Sheds", "false.bin"), Row("Sheds", "true.bin"), Row("Sheds", "odd.bin")});
  ui::Script script;
  script.Answer(ui::vbOK, "text 492\r\ntext 475").Answer(ui::vbOK, "text 482");
  w.Entry("mnuInScene")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string changed = Xml("Veld\\Sheds\\false.bin");
  EXPECT_TRUE(Has(changed, ">eTrue</ValidInScenarios>"));
  EXPECT_TRUE(Has(changed, ">eUncategorised</Category>"));
  EXPECT_EQ(Backups("Veld\\Sheds\\false.bin"), 1u);
  EXPECT_EQ(Bytes("Veld\\Sheds\\true.bin"), trueBytes);
  EXPECT_EQ(Bytes("Veld\\Sheds\\odd.bin"), oddBytes);
  EXPECT_EQ(Backups("Veld\\Sheds\\true.bin") + Backups("Veld\\Sheds\\odd.bin"), 0u);
  EXPECT_EQ(w.VSFG1->TextMatrix(1, 4), "Yes");
  // This row stays at "No" although its blueprint says eTrue: the column is updated for the
  // blueprints the command changed, not brought into line with every file.
  EXPECT_EQ(w.VSFG1->TextMatrix(2, 4), "No");
  EXPECT_EQ(w.VSFG1->TextMatrix(3, 4), "No");
}

TEST_F(FieldEdit, ProgressCountsTheRowsAndStopEndsAfterTheCurrentOne) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 4; ++i) {
    Stock("Veld\\Sheds\\s" + std::to_string(i) + ".bin", Scenery(Element("Category", "eOld")));
    rows.push_back(Row("Sheds", "s" + std::to_string(i) + ".bin"));
  }
  frmAssets& w = OpenSelected(rows);
  std::vector<int> shown;
  // Connected after the window has opened, so only the command's own progress is recorded. The
  // slot runs inside the bar's value change, so Stop is clicked before the work on the second row
  // is done. Values of 0 are left out, as they only reset the bar.
  QObject::connect(w.el, &QProgressBar::valueChanged, w.el, [&](int v) {
    if (v > 0) shown.push_back(v);
    // Stop while the second row is worked on.
    if (v == 50) w.cmdStop->click();
  });
  ui::Script script;
  script.Answer(ui::vbOK).Input("eNew").Answer(ui::vbOK, "The command was stopped");
  w.mnuCategory_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  // With four rows each step is 25, so row 2 shows 50. Neither 75 nor 100 follows, because the
  // stop takes effect before row 3 begins, while row 2 is still finished and saved.
  EXPECT_EQ(shown, (std::vector<int>{25, 50}));
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\s2.bin"), ">eNew</Category>"));
  EXPECT_TRUE(Has(Xml("Veld\\Sheds\\s3.bin"), ">eOld</Category>"));
  EXPECT_FALSE(w.cmdStop->isEnabled());
  EXPECT_FALSE(w.el->isVisible());
}
