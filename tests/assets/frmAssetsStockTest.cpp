/*
 * Drives the rolling stock commands of the frmAssets window (mass and capacity, dead copies,
 * provider, wheel slip, wagon script) against blueprint binaries in temporary folders. A test
 * builds blueprint text with the helpers below, stores it as a binary, opens the window on
 * tab-separated rows, selects them and calls the menu handler directly. The handler shows its
 * dialogs and messages before it returns, so the dialog answer and the scripted replies must be
 * set up before the call. Afterwards the test reads the blueprint back as XML or raw bytes and
 * looks at its backups, the BluePrints.pak cache and the busy state.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintText.h"
#include "assets/dlgMass.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "platform/Paths.h"
#include "shell/EditorFixture.h"
#include "support/FaultyConverter.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

const std::string kClosing = "</ContainerComponent>\r\n\t\t</cWagonBlueprint>";

// A wagon: mass 20, a cargo component holding `cargo`, closed by its container component.
std::string Wagon(const std::string& cargo) {
  return Blueprint("cWagonBlueprint",
                   Element("Name", "HTA") + Named("HTA") + RailVehicle() +
                       "\t\t\t<CargoComponent>\r\n\t\t\t\t<cCargoComponentBlueprint>\r\n" + cargo +
                       "\t\t\t\t</cCargoComponentBlueprint>\r\n\t\t\t</CargoComponent>\r\n"
                       "\t\t\t<ContainerComponent>\r\n"
                       "\t\t\t\t<Lid d:type=\"cDeltaString\">none</Lid>\r\n"
                       "\t\t\t</ContainerComponent>\r\n");
}
// A capacity entry at the depth of the cargo component's content, for passing to Wagon.
// Capacity("10") gives a wagon whose capacity the mass command can overwrite; Wagon("") gives one
// with no capacity entry at all.
std::string Capacity(const std::string& value) {
  return "\t\t\t\t\t<Capacity d:type=\"sFloat32\">" + value + "</Capacity>\r\n";
}

// An engine with a child entry (whose own Name must stay) and five language names.
std::string Engine(bool withChildren = true) {
  std::string names = "\t\t\t<Name d:type=\"cDeltaString\">Class 66</Name>\r\n"
                      "\t\t\t<Localisation-cUserLocalisedString>\r\n";
  // The language elements repeat the engine's own name, so the dead copy test can tell whether the
  // renaming reached each of the five and not just the Name element.
  for (const char* lang : {"English", "French", "Italian", "German", "Spanish"})
    names += std::string("\t\t\t\t<") + lang + " d:type=\"cDeltaString\">Class 66</" + lang + ">\r\n";
  names += "\t\t\t</Localisation-cUserLocalisedString>\r\n";
  const std::string children =
      "\t\t\t<Children>\r\n\t\t\t\t<cEntityContainerBlueprint-sChild>\r\n"
      "\t\t\t\t\t<Name d:type=\"cDeltaString\">Cab light</Name>\r\n"
      "\t\t\t\t</cEntityContainerBlueprint-sChild>\r\n\t\t\t</Children>\r\n";
  // The child block goes in front of the engine's own Name, so the first Name in the text is the
  // child's "Cab light". Code that renamed the first Name it met would hit the child instead of
  // the engine.
  return Blueprint("cEngineBlueprint", (withChildren ? children : "") + names + RailVehicle());
}

// A bogie: an animation entry followed by `afterAnimation` and an axle.
std::string Bogie(const std::string& afterAnimation) {
  // The caller's text sits between the animation entry and the axle, which is the place where the
  // slip test expects a missing Powered flag to be inserted.
  return Blueprint("cBogieBlueprint",
                   "\t\t\t<Animation d:type=\"cDeltaString\">wheels</Animation>\r\n" + afterAnimation +
                       "\t\t\t<Axle>\r\n\t\t\t\t<Radius d:type=\"sFloat32\">0.5</Radius>\r\n\t\t\t</Axle>\r\n");
}
const std::string kPoweredTrue = "\t\t\t<Powered d:type=\"cDeltaString\">eTrue</Powered>\r\n";

// Fixture for the stock commands: the folders, window and conversion helpers come from
// AssetWindowTest, and this class adds the scripted answer to the mass dialog.
class StockEdit : public AssetWindowTest {
 protected:
  void TearDown() override {
    AssetWindowTest::TearDown();
  }

  // Answers the mass dialog once it shows: the two boxes, then OK (or Cancel).
  static WhenShown<dlgMass> AnswerMass(const std::string& mass, const std::string& capacity, bool ok = true,
                                       std::function<void()> whileOpen = nullptr) {
    // Captures by value because the handler runs later, inside the menu command, when the
    // arguments of AnswerMass are gone. Copying also copies the strings behind the reference
    // parameters. The tests hold the returned object in a local across the command call.
    return WhenShown<dlgMass>([=](dlgMass& d) {
      // Runs before the boxes are filled and a button is clicked, so the callback sees the window
      // while the command is still waiting on its dialog.
      if (whileOpen) whileOpen();
      d.Text1[0]->setText(QString::fromLatin1(mass.c_str()));
      d.Text1[1]->setText(QString::fromLatin1(capacity.c_str()));
      (ok ? d.OKButton : d.CancelButton)->click();
    });
  }
};

std::string Row(const std::string& provider, const std::string& product, const std::string& path,
                const std::string& name = "Item") {
  // The first three cells form the key of the file: Row("Veld", "Wagons", "hta.bin") stands for
  // Veld\Wagons\hta.bin. The fourth is the display name, from which the dead copy takes its new
  // name. The remaining cells are fixed, so rows for engines and bogies carry cWagonBlueprint too.
  return provider + "\t" + product + "\t" + path + "\t" + name + "\tYes\tx\tcWagonBlueprint\t1";
}

// The search is exact and case-sensitive. Expected values are therefore written with the bracket
// before them and the closing tag after: ">9</Mass>" does not match a mass of 19 or 9.5.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// ---- the frame ----------------------------------------------------------------------------

TEST_F(StockEdit, NothingSelectedTellsAndTouchesNothing) {
  // SelectAll is left out on purpose here; the row exists, but none is selected.
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin")});
  struct Case {
    std::function<void()> run;
    std::string text;
  };
  // The three commands run one after another on the same window, so each has to leave it idle for
  // the next. The provider command has its own message, text 466, where the other two share text
  // 444.
  for (const Case& c : std::vector<Case>{{[&] { w.mnuMass_Click(); }, "text 444"},
                                         {[&] { w.mnuDead_Click(); }, "text 444"},
                                         {[&] { w.mnuCProv_Click(); }, "text 466"}}) {
    ui::Script script;
    script.Answer(ui::vbOK, c.text);
    c.run();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_FALSE(Busy(w));
  }
  // No XML work file for the listed row may appear, which shows that the commands stopped before
  // they started converting.
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / "hta.xml"));
}

// The second row's cells are blank once trimmed, and its empty product ends the walk. The first
// row has been written by then and stays changed, but the command closes with text 444 instead of
// text 445 and never reaches the cache removal. The wagon script command treats such a row
// differently: its test has an empty row in the middle and the rows after it are still edited.
TEST_F(StockEdit, AnEmptySecondKeyEndsTheCommandAfterTheFirstRow) {
  Stock("Veld\\Wagons\\hta.bin", Wagon(""));
  TempFolders::WriteFile(Assets() / "Veld/Wagons/BluePrints.pak", "cache");
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin"), Row(" ", "", " ")});
  SelectAll(w);
  auto answer = AnswerMass("33", "0");
  ui::Script script;
  script.Answer(ui::vbOK, "text 444");
  w.mnuMass_Click();
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\hta.bin"), ">33</Mass>"));
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Wagons/BluePrints.pak"));  // step 9 did not run
  EXPECT_FALSE(Busy(w));
}

// The cache is removed once, after the walk, for the product of the last row. With rows
// Veld/Wagons, Veld/Wagons, Acme/Freight that is Acme/Freight, and the Veld cache stays although
// two of its blueprints changed.
TEST_F(StockEdit, TwoProductsAreChangedAndOnlyTheLastProductsCacheGoes) {
  Stock("Veld\\Wagons\\a.bin", Wagon(""));
  Stock("Veld\\Wagons\\b.bin", Wagon(""));
  Stock("Acme\\Freight\\c.bin", Wagon(""));
  TempFolders::WriteFile(Assets() / "Veld/Wagons/BluePrints.pak", "cache");
  TempFolders::WriteFile(Assets() / "Acme/Freight/BluePrints.pak", "cache");
  frmAssets& w = Open({Row("Veld", "Wagons", "a.bin"), Row("Veld", "Wagons", "b.bin"),
                       Row("Acme", "Freight", "c.bin")});
  SelectAll(w);
  auto answer = AnswerMass("41.5", "");
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuMass_Click();
  for (const char* f : {"Veld\\Wagons\\a.bin", "Veld\\Wagons\\b.bin", "Acme\\Freight\\c.bin"}) {
    EXPECT_TRUE(Has(Xml(f), ">41.5</Mass>")) << f;
    EXPECT_TRUE(fs::exists(At(f).string() + ".bak")) << f;  // each its own backup
  }
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Wagons/BluePrints.pak"));
  EXPECT_FALSE(fs::exists(Assets() / "Acme/Freight/BluePrints.pak"));
}

TEST_F(StockEdit, BackupChainTakesTheFirstFreeNumberAndAfterFiftyAsksFirst) {
  Stock("Veld\\Locos\\class66.bin", Wagon(""));
  // Taken before the command runs, since the backup must equal the blueprint as it was and not as
  // it became.
  const std::string original = Bytes("Veld\\Locos\\class66.bin");
  const fs::path bin = At("Veld\\Locos\\class66.bin");
  // With .bak and .bak1 taken, the first free name is .bak2, and that is where the original is
  // expected below.
  TempFolders::WriteFile(bin.string() + ".bak", "b0");
  TempFolders::WriteFile(bin.string() + ".bak1", "b1");
  frmAssets& w = Open({Row("Veld", "Locos", "class66.bin")});
  SelectAll(w);
  {
    // Each run has its own block, so its dialog answer and script are gone before the next run
    // sets up new ones.
    auto answer = AnswerMass("50", "");
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuMass_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(bin.string() + ".bak2"), original);
  EXPECT_TRUE(Has(Xml("Veld\\Locos\\class66.bin"), ">50</Mass>"));

  // With .bak to .bak50 all there the user is asked: No keeps the blueprint and names it
  // at the end, without the message of success; Yes replaces it without a backup.
  for (int n = 3; n <= 50; ++n) TempFolders::WriteFile(bin.string() + ".bak" + std::to_string(n), "b");
  // The state after the first run, with mass 50. Answering No must leave exactly these bytes.
  const std::string at50 = Bytes("Veld\\Locos\\class66.bin");
  {
    auto answer = AnswerMass("60", "");
    ui::Script script;
    // Replies are queued in the order the messages appear: first the question about the missing
    // backup name, then the closing message.
    script.Answer(ui::vbNo, "There is no free backup name").Answer(ui::vbOK, "Not every asset could be modified");
    w.mnuMass_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_TRUE(Has(script.Shown().back().text, paths::DisplayText(Internal(bin))));
    EXPECT_TRUE(Has(script.Shown().back().text, "no free backup name"));
  }
  EXPECT_EQ(Bytes("Veld\\Locos\\class66.bin"), at50);
  {
    auto answer = AnswerMass("60", "");
    ui::Script script;
    script.Answer(ui::vbYes, "There is no free backup name").Answer(ui::vbOK, "text 445");
    w.mnuMass_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(Has(Xml("Veld\\Locos\\class66.bin"), ">60</Mass>"));
  // The 51 are .bak plus .bak1 to .bak50. The count shows that the Yes run added no .bak51, and
  // the next check that it did not overwrite the first run's backup either.
  EXPECT_EQ(Backups("Veld\\Locos\\class66.bin"), 51u);
  EXPECT_EQ(TempFolders::ReadFile(bin.string() + ".bak2"), original);
}

// The converter fails on the second of three blueprints, on its way to XML or back:
// that blueprint stays whole with no backup, the others change, and the command ends by
// naming it with what the converter did, never with its message of success.
TEST_F(StockEdit, AConverterFailingOnTheSecondRowLeavesItWholeAndNamesIt) {
  // Names the fault and the converter call it strikes. Each row takes three calls, so row 1 uses
  // calls 1 to 3 and row 2 begins with call 4.
  struct Case {
    FaultyConverter::Fault fault;
    int call;  // row 2's to-XML call is the 4th, its conversion back the 5th
  };
  // Garbage and Hang strike on the way to XML, Crash and HalfFile on the way back. The expected
  // outcome is the same for all four.
  for (const Case& c : {Case{FaultyConverter::Fault::Garbage, 4}, Case{FaultyConverter::Fault::Crash, 5},
                        Case{FaultyConverter::Fault::Hang, 4}, Case{FaultyConverter::Fault::HalfFile, 5}}) {
    SCOPED_TRACE(FaultyConverter::Name(c.fault));
    for (const char* f : {"Veld\\Wagons\\a.bin", "Veld\\Wagons\\b.bin", "Veld\\Wagons\\c.bin"}) {
      // Clears what the previous pass left. Without it a backup from that pass would still be
      // there and the count of exactly one backup per changed file would fail from the second pass
      // on.
      for (const fs::path& p : {At(f), fs::path(At(f).string() + ".bak")}) fs::remove(p);
      Stock(f, Wagon(""));
    }
    const std::string second = Bytes("Veld\\Wagons\\b.bin");
    frmAssets& w = Open({Row("Veld", "Wagons", "a.bin"), Row("Veld", "Wagons", "b.bin"), Row("Veld", "Wagons", "c.bin")});
    SelectAll(w);
    auto answer = AnswerMass("33", "");
    // Declared outside the block because it is also printed by the checks further down. Those run
    // after the block has ended the faulty converter, so that reading the results back does not go
    // through it.
    std::string message;
    {
      FaultyConverter faulty(Program(), c.fault, c.call);
      ui::Script script;
      script.Answer(ui::vbOK, "Not every asset could be modified as requested");
      w.mnuMass_Click();
      EXPECT_EQ(script.Remaining(), 0u);
      // ASSERT and not EXPECT, because the next line indexes the first message and must not run
      // when there is none.
      ASSERT_EQ(script.Shown().size(), 1u);
      message = script.Shown()[0].text;
      EXPECT_TRUE(Has(message, paths::DisplayText(Internal(At("Veld\\Wagons\\b.bin")))));
      // The first row succeeded, so its file must not be listed among those left alone.
      EXPECT_FALSE(Has(message, "a.bin")) << message;
      EXPECT_FALSE(Has(message, "text 445"));
      // A hang is ended by its time limit, and the message says so.
      if (c.fault == FaultyConverter::Fault::Hang) { EXPECT_TRUE(Has(message, "took longer than 2 seconds")) << message; }
      // A count no higher than the failing call would mean that the walk had stopped at the fault.
      EXPECT_GT(faulty.Calls(), c.call);  // the third row was converted after the fault
    }
    EXPECT_EQ(Bytes("Veld\\Wagons\\b.bin"), second);
    EXPECT_EQ(Backups("Veld\\Wagons\\b.bin"), 0u);
    for (const char* f : {"Veld\\Wagons\\a.bin", "Veld\\Wagons\\c.bin"}) {
      EXPECT_TRUE(Has(Xml(f), ">33</Mass>")) << f << "\n" << message;
      EXPECT_EQ(Backups(f), 1u) << f;
    }
    // The next pass opens a window of its own on restored files, so this one has to be gone first.
    CloseForGood(&w);
  }
}

// A provider folder below Assets that is a link to a folder outside the simulator: its
// blueprint is named and skipped, nothing is written there, not even a backup.
TEST_F(StockEdit, ABlueprintReachedThroughALinkOutOfAssetsIsNamedAndSkipped) {
  // Below the temporary root but not below Assets, so a path is led here only through the link.
  const fs::path outside = folders_.Root() / "Outside";
  MakeBinary(outside / "Wagons" / "x.bin", Wagon(""));
  TempFolders::WriteFile(outside / "canary.txt", "canary");
  const std::string before = TempFolders::ReadFile(outside / "Wagons" / "x.bin");
  // The link stands in the provider's place: the key Linked\Wagons\x.bin looks like a path inside
  // Assets but resolves to Outside/Wagons/x.bin.
  fs::create_directory_symlink(outside, Assets() / "Linked");
  Stock("Veld\\Wagons\\hta.bin", Wagon(""));
  // The linked row comes first, so the change to hta.bin also proves that a skipped row does not
  // end the walk.
  frmAssets& w = Open({Row("Linked", "Wagons", "x.bin"), Row("Veld", "Wagons", "hta.bin")});
  SelectAll(w);
  auto answer = AnswerMass("12", "");
  ui::Script script;
  script.Answer(ui::vbOK, "Not every asset could be modified as requested");
  w.mnuMass_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(script.Shown().at(0).text, "Linked"));
  EXPECT_TRUE(Has(script.Shown().at(0).text, "reached through a link"));
  EXPECT_EQ(TempFolders::ReadFile(outside / "Wagons" / "x.bin"), before);
  EXPECT_EQ(TempFolders::ReadFile(outside / "canary.txt"), "canary");
  EXPECT_FALSE(fs::exists(outside / "Wagons" / "x.bin.bak"));
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\hta.bin"), ">12</Mass>"));
}

// Two rules in one row: blanks around each key cell are dropped, giving Veld\Locos\my.loco.bin,
// and the stem loses just its last extension, so my.loco.bin becomes "my.loco" and not "my".
TEST_F(StockEdit, TrimmedCellsAndADottedStem) {
  Stock("Veld\\Locos\\my.loco.bin", Wagon(""));
  frmAssets& w = Open({Row(" Veld ", "Locos  ", "  my.loco.bin ")});
  SelectAll(w);
  auto answer = AnswerMass("7", "");
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuMass_Click();
  EXPECT_TRUE(Has(Xml("Veld\\Locos\\my.loco.bin"), ">7</Mass>"));
  // The built-in codec edits in memory: no work file, and the new binary was staged
  // beside the blueprint and renamed into place.
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / "my.loco.xml"));
  // The staging file must be gone once it has been renamed into place; one left over would mean
  // that the last step did not finish.
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\my.loco.bin.veldane-new")));
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\my.loco.bin.bak")));
  EXPECT_EQ(w.State().strFileStem, "my.loco");
}

// A row naming a file the program will not touch (a letter Windows forbids in names, a
// key leading out of its product folder) is named with its own reason in the closing
// message, beside how many blueprints changed, and the rows after it are still worked.
TEST_F(StockEdit, ARowTheProgramWillNotTouchIsNamedWithItsReasonAndTheWalkGoesOn) {
  // A blueprint and a cache outside Assets that a crafted key would reach.
  MakeBinary(Sim() / "Outside/x.bin", Wagon(""));
  TempFolders::WriteFile(Sim() / "Outside/BluePrints.pak", "cache");
  const std::string before = TempFolders::ReadFile(Sim() / "Outside/x.bin");
  // The product holds a file whose name Windows could not hold.
  Stock("Veld\\Wagons\\a<b.bin", Wagon(""));
  // The file does exist on disk, so the refusal must come from its name and not from a failed
  // lookup. The bytes are compared after all the passes.
  const std::string odd = Bytes("Veld\\Wagons\\a<b.bin");
  struct Case {
    std::string row, reason;
  };
  // The cases put the bad part in each of the three key cells. With Assets directly below the
  // simulator folder, ".." as provider, "..\..\Outside" as product and "..\..\..\Outside\x.bin" as
  // path would each lead to Outside/x.bin. The others cover a forbidden letter, a drive, a leading
  // backslash that makes an empty part, and a device name, which is refused even with an
  // extension.
  for (const Case& c : std::vector<Case>{
           {Row("Veld", "Wagons", "a<b.bin"), "\"a<b.bin\" holds \"<\", a letter Windows does not allow"},
           {Row("..", "Outside", "x.bin"), "\"..\" names the folder above"},
           {Row("Veld", "..\\..\\Outside", "x.bin"), "\"..\" names the folder above"},
           {Row("Veld", "Wagons", "..\\..\\..\\Outside\\x.bin"), "\"..\" names the folder above"},
           {Row("C:", "Outside", "x.bin"), "\"C:\" holds \":\""},
           {Row("Veld", "Wagons", "\\Outside\\x.bin"), "Its path has an empty part"},
           {Row("Veld", "Wagons", "CON.bin"), "\"CON.bin\" is a name Windows keeps for a device"}}) {
    for (const char* f : {"Veld\\Wagons\\hta.bin", "Veld\\Wagons\\hta2.bin", "Veld\\Wagons\\hta3.bin"})
      Stock(f, Wagon(""));
    // The bad row is second of four, with good rows on both sides. That gives the numbers in the
    // closing message: 1 file left as it was, 3 blueprints changed.
    frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin"), c.row, Row("Veld", "Wagons", "hta2.bin"),
                         Row("Veld", "Wagons", "hta3.bin")});
    SelectAll(w);
    auto answer = AnswerMass("20", "");
    ui::Script script;
    script.Answer(ui::vbOK, "Not every asset could be modified as requested. These 1 file(s) were left as they were:");
    w.mnuMass_Click();
    EXPECT_EQ(script.Remaining(), 0u) << c.row;
    ASSERT_EQ(script.Shown().size(), 1u) << c.row;
    const std::string& closing = script.Shown().at(0).text;
    EXPECT_TRUE(Has(closing, c.reason)) << closing;
    // The row must be refused for its specific reason, not with the general wording about lying
    // outside the folder.
    EXPECT_FALSE(Has(closing, "does not lie inside")) << closing;
    EXPECT_TRUE(Has(closing, "3 blueprint(s) were changed.")) << closing;
    for (const char* f : {"Veld\\Wagons\\hta.bin", "Veld\\Wagons\\hta2.bin", "Veld\\Wagons\\hta3.bin"})
      EXPECT_TRUE(Has(Xml(f), ">20</Mass>")) << c.row << " " << f;
    EXPECT_FALSE(Busy(w));
    CloseForGood(&w);
  }
  EXPECT_EQ(Bytes("Veld\\Wagons\\a<b.bin"), odd);
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Outside/x.bin"), before);
  // The cache beside the outside blueprint must survive too: a crafted provider or product could
  // otherwise direct the cache removal there.
  EXPECT_TRUE(fs::exists(Sim() / "Outside/BluePrints.pak"));
  EXPECT_FALSE(fs::exists(Sim() / "Outside/x.bin.bak"));
}

TEST_F(StockEdit, AConverterThatWritesNothingLeavesTheBlueprintWithoutBackup) {
  Stock("Veld\\Wagons\\hta.bin", Wagon(""));
  const std::string before = Bytes("Veld\\Wagons\\hta.bin");
  // A stale work file of the same stem must not be read or installed either.
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "hta.xml", Wagon(""));
  // The added "stale" makes this file differ from the blueprint, so the byte comparison at the end
  // would notice if it had been installed.
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "hta.bin", before + "stale");
  // Selects the external converter in place of the built-in codec, so that the script written next
  // is what gets run.
  ConverterChoice = "Wine";
  // Stands in for the converter: a shell script that ends with status 1 and writes no output file.
  TempFolders::WriteFile(Program() / "serz.exe", "#!/bin/sh\nexit 1\n");
  // Gives the script its execute permission; a newly written file normally has none and could not
  // be started.
  fs::permissions(Program() / "serz.exe", fs::perms::owner_all);
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin")});
  SelectAll(w);
  auto answer = AnswerMass("10", "");
  ui::Script script;
  script.Answer(ui::vbOK, "hta.bin");
  w.mnuMass_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(script.Shown().at(0).text, "could not be converted"));
  EXPECT_FALSE(Has(script.Shown().at(0).text, "text 445"));
  EXPECT_EQ(Bytes("Veld\\Wagons\\hta.bin"), before);
  EXPECT_EQ(Backups("Veld\\Wagons\\hta.bin"), 0u);
}

TEST_F(StockEdit, AFailedConversionBackLeavesTheBlueprintWithoutBackup) {
  // The converter fails on the way back (its second call): no blueprint is made.
  Stock("Veld\\Wagons\\hta.bin", Blueprint("cWagonBlueprint", Element("Provider", "OldProv")));
  const std::string before = Bytes("Veld\\Wagons\\hta.bin");
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin")});
  SelectAll(w);
  // With a single row, call 1 is the conversion to XML and call 2 the conversion back, so the
  // crash comes after the text has been edited but before a new binary exists.
  FaultyConverter faulty(Program(), FaultyConverter::Fault::Crash, 2);
  ui::Script script;
  // The provider command asks with two input boxes, the old name and then the new one, so no mass
  // dialog has to be answered here.
  script.Input("OldProv").Input("NewProv").Answer(ui::vbOK, "could not be converted back");
  w.mnuCProv_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(script.Shown().back().text, "Not every asset could be modified as requested"));
  EXPECT_EQ(Bytes("Veld\\Wagons\\hta.bin"), before);
  EXPECT_EQ(Backups("Veld\\Wagons\\hta.bin"), 0u);
  EXPECT_FALSE(fs::exists(At("Veld\\Wagons\\hta.bin.veldane-new"))) << "no half-made binary is left beside it";
}

TEST_F(StockEdit, OtherStockCommandsAreDisabledWhileOneRuns) {
  Stock("Veld\\Wagons\\hta.bin", Wagon(""));
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin")});
  SelectAll(w);
  // The action that opens the whole submenu. Disabling it blocks the stock commands together,
  // while the individual entries are checked at the end of the test.
  QAction* menu = w.MenuNamed("mnuEditRS")->menuAction();
  bool disabledWhileOpen = false, busyWhileOpen = false;
  // Capturing the locals by reference is fine here, since the callback runs inside mnuMass_Click
  // while they are still alive. The values are recorded there and checked after the command has
  // returned.
  auto answer = AnswerMass("1", "", true, [&] {
    disabledWhileOpen = !menu->isEnabled();
    busyWhileOpen = Busy(w);
  });
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuMass_Click();
  EXPECT_TRUE(disabledWhileOpen);
  EXPECT_TRUE(busyWhileOpen);
  EXPECT_TRUE(menu->isEnabled());
  EXPECT_FALSE(Busy(w));
  for (const char* entry : {"mnuMass", "mnuDead", "mnuCProv", "mnuSlip", "mnuWagScript"})
    EXPECT_TRUE(w.Entry(entry)->isEnabled()) << entry;
}

// ---- mass and capacity ------------------------------------------------------------------

TEST(MassDialog, BoxesAreReadAsTheirLeadingNumberAndWrittenWithSevenDigits) {
  // Tests the two static conversions alone, so neither a window nor files are needed.
  struct Case {
    const char* typed;
    const char* written;
  };
  // Reading stops at the first character that cannot continue a number: "85,5" gives 85 and "  80
  // t" gives 80, while text without a leading number gives 0. Writing keeps seven significant
  // digits, so 12.34567891 becomes 12.34568, and an exponent is written out, 1.5E3 as 1500.
  for (const Case& c : {Case{"", "0"}, Case{"85,5", "85"}, Case{"85.5", "85.5"}, Case{"12.34567891", "12.34568"},
                        Case{"  80 t", "80"}, Case{"-3", "-3"}, Case{"abc", "0"}, Case{"1.5E3", "1500"}}) {
    EXPECT_EQ(dlgMass::ValueText(dlgMass::BoxValue(c.typed)), c.written) << c.typed;
  }
}

TEST_F(StockEdit, MassCargoTemplateAndCapacity) {
  // This template takes the place of an empty CargoDef element. It holds a capacity of 0, which
  // gives the command an entry to write the typed 40 into.
  Template("CargoDef.txt", "<CargoDef>\r\n" + Capacity("0") + "\t\t\t\t\t</CargoDef>");
  // Three kinds of wagon: an empty cargo definition, filled from the template; an existing
  // capacity, overwritten from 10 to 40; and no cargo entry, where only the mass changes and no
  // capacity may be added.
  Stock("Veld\\Wagons\\empty.bin", Wagon("\t\t\t\t\t<CargoDef/>\r\n"));
  Stock("Veld\\Wagons\\full.bin", Wagon(Capacity("10")));
  Stock("Veld\\Wagons\\plain.bin", Wagon(""));
  frmAssets& w = Open({Row("Veld", "Wagons", "empty.bin"), Row("Veld", "Wagons", "full.bin"),
                       Row("Veld", "Wagons", "plain.bin")});
  SelectAll(w);
  auto answer = AnswerMass("85.5", "40");
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuMass_Click();
  const std::string empty = Xml("Veld\\Wagons\\empty.bin"), full = Xml("Veld\\Wagons\\full.bin"),
                    plain = Xml("Veld\\Wagons\\plain.bin");
  for (const std::string* x : {&empty, &full, &plain}) EXPECT_TRUE(Has(*x, ">85.5</Mass>"));
  EXPECT_TRUE(Has(empty, ">40</Capacity>"));
  EXPECT_FALSE(Has(empty, "<CargoDef/>"));
  EXPECT_TRUE(Has(full, ">40</Capacity>"));
  EXPECT_FALSE(Has(plain, "Capacity"));
}

// A box holding no number of its range ("24,5" once read as 24, a negative mass) is
// refused, naming the box, with the dialog still open and nothing written; both boxes
// empty are refused too. A box left empty keeps that value: it no longer writes 0.
TEST_F(StockEdit, MassDialogRefusesWhatIsNoNumberAndAnEmptyBoxKeepsItsValue) {
  Stock("Veld\\Wagons\\a.bin", Wagon(Capacity("10")));
  Stock("Veld\\Wagons\\b.bin", Wagon(Capacity("12")));
  // The refused entries must not touch the file, so it is compared with these bytes after each of
  // them.
  const std::string before = Bytes("Veld\\Wagons\\a.bin");
  frmAssets& w = Open({Row("Veld", "Wagons", "a.bin"), Row("Veld", "Wagons", "b.bin")});
  SelectAll(w);
  struct Case {
    const char *mass, *capacity, *message;
  };
  // Tried one after another in the same open dialog. "4O" ends in the letter O, 1e39 lies above
  // the largest 32-bit float, about 3.4e38, and a box holding just a blank counts as empty. Unlike
  // BoxValue, which reads "24,5" as 24, the OK button refuses the whole entry.
  const Case refused[] = {
      {"24,5", "40", "The box \"text 458\" holds \"24,5\", which is not a number.\r\nNothing has been changed."},
      {"24.5", "4O", "The box \"text 459\" holds \"4O\", which is not a number."},
      {"-1", "40", "The box \"text 458\" holds -1: it takes a number from 0 to 3.402823466e+38."},
      {"1e39", "", "The box \"text 458\" holds 1e39: it takes a number from 0"},
      {" ", "", "Type a new mass, a new capacity or both"},
  };
  // Declared before the dialog handler, which refers to it and queues the expected messages as it
  // goes.
  ui::Script script;
  bool stayedOpen = true;
  WhenShown<dlgMass> answer([&](dlgMass& d) {
    for (const Case& c : refused) {
      d.Text1[0]->setText(c.mass);
      d.Text1[1]->setText(c.capacity);
      // Queued before the click, because the message appears and is answered while click() is
      // still running.
      script.Answer(ui::vbOK, c.message);
      d.OKButton->click();
      // Accumulated over the cases, so a dialog that closed after any one of them is still noticed
      // at the end.
      stayedOpen = stayedOpen && d.isVisible();
      EXPECT_EQ(Bytes("Veld\\Wagons\\a.bin"), before) << c.message;
    }
    // The last entry is valid: an empty mass box with a capacity of 40. It closes the dialog and
    // lets the command run, so the closing message must be queued before this click.
    d.Text1[0]->setText("");
    d.Text1[1]->setText("40");
    script.Answer(ui::vbOK, "text 445");
    d.OKButton->click();
  });
  w.mnuMass_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(stayedOpen);
  for (const char* wagon : {"Veld\\Wagons\\a.bin", "Veld\\Wagons\\b.bin"}) {
    const std::string xml = Xml(wagon);
    EXPECT_TRUE(Has(xml, ">20</Mass>")) << wagon << ": the empty mass box keeps the mass";
    EXPECT_TRUE(Has(xml, ">40</Capacity>")) << wagon;
  }
}

// With no CargoDef.txt in place the empty definition cannot be filled. The mass is still written,
// the definition stays in the file, and the command ends with its usual message.
TEST_F(StockEdit, MassWithoutTemplateKeepsTheEmptyCargoDefinition) {
  Stock("Veld\\Wagons\\empty.bin", Wagon("\t\t\t\t\t<CargoDef/>\r\n"));
  frmAssets& w = Open({Row("Veld", "Wagons", "empty.bin")});
  SelectAll(w);
  auto answer = AnswerMass("12", "5");
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuMass_Click();
  const std::string xml = Xml("Veld\\Wagons\\empty.bin");
  EXPECT_TRUE(Has(xml, ">12</Mass>"));
  EXPECT_TRUE(Has(xml, "CargoDef")) << xml;
}

TEST_F(StockEdit, MassCancelAndClosingTheDialogChangeNothing) {
  Stock("Veld\\Wagons\\hta.bin", Wagon(""));
  const std::string before = Bytes("Veld\\Wagons\\hta.bin");
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin")});
  SelectAll(w);
  // Pass 0 presses Cancel with both boxes filled in, pass 1 closes the dialog window. Both must
  // end the command without any message and leave the window idle.
  for (int way = 0; way < 2; ++way) {
    WhenShown<dlgMass> answer =
        way == 0 ? AnswerMass("9", "9", false) : WhenShown<dlgMass>([](dlgMass& d) { d.close(); });
    ui::Script script;
    w.mnuMass_Click();
    EXPECT_EQ(script.Shown().size(), 0u);
    EXPECT_FALSE(Busy(w));
    EXPECT_EQ(Bytes("Veld\\Wagons\\hta.bin"), before);
  }
  // The next use shows the dialog again and goes on after OK.
  auto answer = AnswerMass("9", "");
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuMass_Click();
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\hta.bin"), ">9</Mass>"));
}

// ---- dead copies --------------------------------------------------------------------------

TEST_F(StockEdit, DeadCopyIsWrittenBesideWithoutChildrenAndRenamed) {
  Stock("Veld\\Locos\\class66.bin", Engine());
  // An engine without a child block, to show that a missing block does not keep the copy from
  // being made.
  Stock("Veld\\Locos\\bare.bin", Engine(false));
  TempFolders::WriteFile(Assets() / "Veld/Locos/BluePrints.pak", "cache");
  const std::string before = Bytes("Veld\\Locos\\class66.bin");
  // The blanks around " Class 66 " are dropped before the suffix is added, giving "Class 66_Dead".
  // The file name comes from the blueprint's own stem instead: class66.bin becomes
  // class66_Dead.bin.
  frmAssets& w = Open({Row("Veld", "Locos", "class66.bin", " Class 66 "), Row("Veld", "Locos", "bare.bin", "Bare")});
  SelectAll(w);
  for (int run = 0; run < 2; ++run) {  // the second run replaces the copies, no backup
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuDead_Click();
  }
  const std::string dead = Xml("Veld\\Locos\\class66_Dead.bin");
  EXPECT_FALSE(Has(dead, "Children"));
  EXPECT_FALSE(Has(dead, "Cab light"));
  EXPECT_TRUE(Has(dead, ">Class 66_Dead</Name>"));
  for (const char* lang : {"English", "French", "Italian", "German", "Spanish"})
    EXPECT_TRUE(Has(dead, std::string(">Class 66_Dead</") + lang + ">")) << lang;
  // The source blueprint is only read, so it must be unchanged and have no backup.
  EXPECT_EQ(Bytes("Veld\\Locos\\class66.bin"), before);
  EXPECT_EQ(Backups("Veld\\Locos\\class66_Dead.bin"), 0u);
  EXPECT_EQ(Backups("Veld\\Locos\\class66.bin"), 0u);
  // Without a child block the copy is made uncut, names changed.
  EXPECT_TRUE(Has(Xml("Veld\\Locos\\bare_Dead.bin"), ">Bare_Dead</Spanish>"));
  // Shared state that keeps the name made for the last row handled, here "Bare".
  EXPECT_EQ(NewInternalName, "Bare_Dead");
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Locos/BluePrints.pak"));
}

// ---- provider --------------------------------------------------------------------------

TEST_F(StockEdit, ProviderReplacedAtTheStartOfValuesInAnyCase) {
  // Four values for the matching rule: equal, equal but for case, a longer value that starts with
  // the old name, and the old name after a backslash. The match is made at the start of the value
  // and the rest is kept, so OldProvider becomes NewProvider, while the fourth value stays as it
  // is.
  Stock("Veld\\Wagons\\hta.bin",
        Blueprint("cWagonBlueprint", Element("A", "OldProv") + Element("B", "OLDPROV") + Element("C", "OldProvider") +
                                         Element("D", "Kuju\\oldprov")));
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin")});
  SelectAll(w);
  ui::Script script;
  script.Input("oldprov", "text 467").Input("NewProv", "text 469").Answer(ui::vbOK, "modified as requested");
  w.mnuCProv_Click();
  const std::string xml = Xml("Veld\\Wagons\\hta.bin");
  EXPECT_TRUE(Has(xml, ">NewProv</A>"));
  EXPECT_TRUE(Has(xml, ">NewProv</B>"));
  EXPECT_TRUE(Has(xml, ">NewProvider</C>"));
  EXPECT_TRUE(Has(xml, ">Kuju\\oldprov</D>"));
  // Unlike the mass and wagon script commands, the provider command replaces the blueprint without
  // making a backup.
  EXPECT_EQ(Backups("Veld\\Wagons\\hta.bin"), 0u);
  EXPECT_EQ(script.Shown().at(0).title, "text 468");
}

TEST_F(StockEdit, ProviderCancelledChangesNothingAndContentTreeIsUsed) {
  Stock("Veld\\Wagons\\hta.bin", Blueprint("cWagonBlueprint", Element("A", "OldProv")));
  const std::string before = Bytes("Veld\\Wagons\\hta.bin");
  frmAssets& w = Open({Row("Veld", "Wagons", "hta.bin")});
  SelectAll(w);
  {
    ui::Script script;
    // An empty second answer counts as cancelling: the old name is known by then, but nothing has
    // been written.
    script.Input("OldProv").Input("");
    w.mnuCProv_Click();
    EXPECT_FALSE(Busy(w));
  }
  EXPECT_EQ(Bytes("Veld\\Wagons\\hta.bin"), before);

  // The same key now exists in both trees, Assets and Content, so the checks can tell which of the
  // two was edited.
  MakeBinary(Sim() / "Content/Veld/Wagons/hta.bin", Blueprint("cWagonBlueprint", Element("A", "OldProv")));
  // Switches the command from the Assets tree to the Content tree for the same row. The copy below
  // Assets must keep its old provider.
  w.State().blnUnderContent = true;
  ui::Script script;
  script.Input("OldProv").Input("NewProv").Answer(ui::vbOK, "modified as requested");
  w.mnuCProv_Click();
  EXPECT_TRUE(Has(XmlOf(Sim() / "Content/Veld/Wagons/hta.bin"), ">NewProv</A>"));
  EXPECT_EQ(Bytes("Veld\\Wagons\\hta.bin"), before);
}

// ---- wheel slip --------------------------------------------------------------------------

TEST_F(StockEdit, SlipSetsOrInsertsThePoweredFlag) {
  // The two possible starting points: the front bogie has a Powered flag to turn from eTrue to
  // eFalse, the rear one has none and must be given one.
  Stock("Veld\\Steam\\Bogie\\FrontBogie.bin", Bogie(kPoweredTrue));
  Stock("Veld\\Steam\\Bogie\\RearBogie.bin", Bogie(""));
  frmAssets& w = Open({Row("Veld", "Steam", "Bogie\\FrontBogie.bin"), Row("Veld", "Steam", "Bogie\\RearBogie.bin")});
  SelectAll(w);
  ui::Script script;
  // Two rows are worked, but the introduction and the question are each expected just once.
  script.Answer(ui::vbOK, "text 461\r\ntext 462").Answer(ui::vbYes, "text 464\r\ntext 465\r\nContinue");
  script.Answer(ui::vbOK, "text 445");
  w.mnuSlip_Click();
  EXPECT_TRUE(Has(Xml("Veld\\Steam\\Bogie\\FrontBogie.bin"), ">eFalse</Powered>"));
  EXPECT_FALSE(Has(Xml("Veld\\Steam\\Bogie\\FrontBogie.bin"), "eTrue"));
  const std::string rear = Xml("Veld\\Steam\\Bogie\\RearBogie.bin");
  // The inserted flag must stand directly before the axle with matching indentation and line ends,
  // so the check includes the line that follows it.
  EXPECT_TRUE(Has(rear, "<Powered d:type=\"cDeltaString\">eFalse</Powered>\r\n\t\t\t<Axle>")) << rear;
  EXPECT_EQ(Backups("Veld\\Steam\\Bogie\\RearBogie.bin"), 0u);
}

// Three ways a row can stop the slip command or be passed over. A bogie without an animation entry
// is named and skipped, a wagon row ends the walk with text 463, and No to the question ends it
// before the rear bogie is written. The cache survives both runs.
TEST_F(StockEdit, SlipEndsOnNoOnAWagonRowAndSkipsABogieWithoutAnimation) {
  Stock("Veld\\Steam\\Bogie\\FrontBogie.bin", Bogie(kPoweredTrue));
  Stock("Veld\\Steam\\Bogie\\FrontBogieNoAnim.bin", Blueprint("cBogieBlueprint", Element("Other", "x")));
  Stock("Veld\\Steam\\Bogie\\RearBogie.bin", Bogie(kPoweredTrue));
  Stock("Veld\\Wagons\\hta.bin", Wagon(""));
  TempFolders::WriteFile(Assets() / "Veld/Steam/BluePrints.pak", "cache");
  const std::string rear = Bytes("Veld\\Steam\\Bogie\\RearBogie.bin");
  {
    // The wagon comes last, so the front bogie before it has been changed already and keeps that
    // change. No "Continue" question is queued for this list, which has no RearBogie.bin in it.
    frmAssets& w = Open({Row("Veld", "Steam", "Bogie\\FrontBogieNoAnim.bin"), Row("Veld", "Steam", "Bogie\\FrontBogie.bin"),
                         Row("Veld", "Wagons", "hta.bin")});
    SelectAll(w);
    ui::Script script;
    script.Answer(ui::vbOK, "text 461").Answer(ui::vbOK, "FrontBogieNoAnim.bin\r\n    It has no animation entry.");
    script.Answer(ui::vbOK, "text 463");
    w.mnuSlip_Click();
    EXPECT_TRUE(Has(Xml("Veld\\Steam\\Bogie\\FrontBogie.bin"), ">eFalse</Powered>"));
    CloseForGood(&w);
  }
  // A new window whose single row is the rear bogie. The question comes before the file is
  // written, so answering No leaves its bytes as they were.
  frmAssets& w = Open({Row("Veld", "Steam", "Bogie\\RearBogie.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 461").Answer(ui::vbNo, "Continue");
  w.mnuSlip_Click();
  EXPECT_EQ(Bytes("Veld\\Steam\\Bogie\\RearBogie.bin"), rear);
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Steam/BluePrints.pak"));
  EXPECT_FALSE(Busy(w));
}

// ---- wagon script ------------------------------------------------------------------------

TEST_F(StockEdit, WagonScriptReplacesTheClosingTextOrNamesTheScript) {
  // The template begins and ends with the same tags as the text it replaces, so the script
  // component lands between the end of the container and the end of the blueprint, and the result
  // is still well formed.
  Template("WagScript1.txt", "</ContainerComponent>\r\n\t\t\t<ScriptComponent>\r\n"
                             "\t\t\t\t<Name d:type=\"cDeltaString\">from template</Name>\r\n"
                             "\t\t\t</ScriptComponent>\r\n\t\t</cWagonBlueprint>");
  Stock("Veld\\Wagons\\closed.bin", Wagon(""));
  // This wagon already has a script component, and its container is a self-closing tag, so the
  // closing text is not found. The command changes the script's name instead of adding a second
  // component.
  Stock("Veld\\Wagons\\scripted.bin",
        Blueprint("cWagonBlueprint", "\t\t\t<ContainerComponent/>\r\n\t\t\t<ScriptComponent>\r\n" +
                                         Element("Name", "old/script") + "\t\t\t</ScriptComponent>\r\n"));
  Stock("Veld\\Wagons\\other.bin", Blueprint("cWagonBlueprint", Element("A", "x")));
  const std::string other = Xml("Veld\\Wagons\\other.bin");
  // The empty second row is passed over here, and both rows after it are still worked.
  frmAssets& w = Open({Row("Veld", "Wagons", "closed.bin"), Row("", "", ""), Row("Veld", "Wagons", "scripted.bin"),
                       Row("Veld", "Wagons", "other.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 473").Answer(ui::vbOK, "text 445");
  w.mnuWagScript_Click();
  const std::string closed = Xml("Veld\\Wagons\\closed.bin");
  EXPECT_TRUE(Has(closed, ">from template</Name>")) << closed;
  // The Lid entry lies inside the container, ahead of the replaced text, and has to survive the
  // replacement.
  EXPECT_TRUE(Has(closed, ">none</Lid>"));
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\scripted.bin"), ">1_WagonScript/wag_script_drb</Name>"));
  // A wagon with neither a container nor a script keeps its content. It is still written again,
  // which is why the loop below expects one backup for this file as well.
  EXPECT_EQ(Xml("Veld\\Wagons\\other.bin"), other);
  for (const char* f : {"Veld\\Wagons\\closed.bin", "Veld\\Wagons\\scripted.bin", "Veld\\Wagons\\other.bin"})
    EXPECT_EQ(Backups(f), 1u) << f;
}

// A missing template is reported for the row with its own reason. The file stays byte for byte the
// same, no backup is made, and text 445 must not appear.
TEST_F(StockEdit, WagonScriptWithoutTemplateRefusesTheRow) {
  Stock("Veld\\Wagons\\closed.bin", Wagon(""));
  const std::string before = Bytes("Veld\\Wagons\\closed.bin");
  frmAssets& w = Open({Row("Veld", "Wagons", "closed.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 473").Answer(ui::vbOK, "closed.bin\r\n    It was not given a script: the template");
  w.mnuWagScript_Click();
  EXPECT_FALSE(Has(script.Shown().back().text, "text 445"));
  EXPECT_EQ(Bytes("Veld\\Wagons\\closed.bin"), before);
  EXPECT_EQ(Backups("Veld\\Wagons\\closed.bin"), 0u);
}

// ---- the demo folder ------------------------------------------------------------------------

TEST_F(StockEdit, TheDemoFolderHoldsWhatTheCommandsEdit) {
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  // Uses the program's own templates, so this test also checks that they fit the blueprints the
  // generator makes.
  fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The first product with rolling stock, and its blueprints by kind.
  std::string provider, product;
  std::vector<std::string> wagons, engines, bogies;
  // Sorts the generated binaries by the folder they lie in. The first path containing RailVehicles
  // settles the provider and product, and files of other products are then skipped.
  for (const auto& e : fs::recursive_directory_iterator(Assets())) {
    const fs::path rel = fs::relative(e.path(), Assets());
    if (e.path().extension() != ".bin" || rel.begin() == rel.end()) continue;
    auto part = rel.begin();
    const std::string prov = (part++)->string(), prod = (part++)->string();
    if (provider.empty() && rel.string().find("RailVehicles") != std::string::npos) provider = prov, product = prod;
    if (prov != provider || prod != product) continue;
    std::string inside;
    // Joins the path below the product with backslashes, the form row keys use: RailVehicles,
    // Wagon and x.bin become RailVehicles\Wagon\x.bin. The kinds below are then found as whole
    // folder names between two backslashes.
    for (; part != rel.end(); ++part) inside += (inside.empty() ? "" : "\\") + part->string();
    if (inside.find("\\Wagon\\") != std::string::npos) wagons.push_back(inside);
    if (inside.find("\\Engine\\") != std::string::npos) engines.push_back(inside);
    if (inside.find("\\Bogie\\") != std::string::npos) bogies.push_back(inside);
  }
  // These must hold before going on, because engines[0] is used further down and the loops over
  // wagons and bogies would check nothing on empty lists.
  ASSERT_GE(wagons.size(), 2u);
  ASSERT_FALSE(engines.empty());
  ASSERT_EQ(bogies.size(), 2u);
  auto rows = [&](const std::vector<std::string>& paths) {
    std::vector<std::string> r;
    for (const std::string& path : paths) r.push_back(Row(provider, product, path, "Demo"));
    return r;
  };
  auto file = [&](const std::string& path) { return provider + "\\" + product + "\\" + path; };
  // Gives each command a new window on its own rows and closes it afterwards, so no selection or
  // state is carried over from one command to the next.
  auto run = [&](const std::vector<std::string>& paths, const std::function<void(frmAssets&)>& command) {
    frmAssets& w = Open(rows(paths));
    SelectAll(w);
    command(w);
    CloseForGood(&w);
  };

  run(wagons, [&](frmAssets& w) {
    auto answer = AnswerMass("85.5", "40");
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuMass_Click();
  });
  // Runs on the wagons the mass command has just edited. The files are checked after both
  // commands, so the script edit must also keep the new mass and capacity.
  run(wagons, [&](frmAssets& w) {
    ui::Script script;
    script.Answer(ui::vbOK, "text 473").Answer(ui::vbOK, "text 445");
    w.mnuWagScript_Click();
  });
  for (const std::string& wagon : wagons) {
    const std::string xml = Xml(file(wagon));
    EXPECT_TRUE(Has(xml, ">85.5</Mass>")) << wagon;
    EXPECT_TRUE(Has(xml, ">40</Capacity>")) << wagon;
    EXPECT_TRUE(Has(xml, ">1_WagonScript/wag_script_drb</Name>")) << wagon;
  }
  run({engines[0]}, [&](frmAssets& w) {
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuDead_Click();
  });
  const std::string engine = file(engines[0]);
  // Cuts the four characters of ".bin" and adds the ending of the dead copy: x.bin becomes
  // x_Dead.bin.
  const std::string dead = Xml(engine.substr(0, engine.size() - 4) + "_Dead.bin");
  EXPECT_FALSE(Has(dead, "Children"));
  // "Demo" is the display name the rows helper gives to each row.
  EXPECT_TRUE(Has(dead, ">Demo_Dead</Spanish>"));
  run(bogies, [&](frmAssets& w) {
    ui::Script script;
    script.Answer(ui::vbOK, "text 461").Answer(ui::vbYes, "Continue").Answer(ui::vbOK, "text 445");
    w.mnuSlip_Click();
  });
  for (const std::string& bogie : bogies) EXPECT_TRUE(Has(Xml(file(bogie)), ">eFalse</Powered>")) << bogie;
}
