/*
 * Drives the asset window's commands that change rolling stock: passengers with an empty twin, a
 * conductor, air brakes, engine scripts, the hand-over to the physics window and the locomotive
 * picture. The tests write small blueprints or plain files into the fixture's simulator folders,
 * open the window on tab-separated rows naming them, select rows and call the click handlers
 * directly. A ui::Script must be alive before a handler runs, because it answers the message boxes
 * in the order they come. Results are read from disk: Xml gives the converted blueprint, Bytes the
 * exact content and Backups the number of copies kept.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/AssetsShared.h"
#include "assets/StockTextFixtures.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "physics/frmPhysics.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/HoldFirstFile.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;
using namespace stockfixtures;

namespace {

// The blueprint's name and its five language names.
std::string Names(const std::string& name) {
  // All six elements get the same text, so a test can tell whether a command renamed each of them,
  // as the passenger test does with Brake coach_MT.
  std::string t = "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
                  "\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const char* lang : {"English", "French", "Italian", "German", "Spanish"})
    t += std::string("\t\t\t\t<") + lang + " d:type=\"cDeltaString\">" + name + "</" + lang + ">\r\n";
  return t + "\t\t\t</Localisation-cUserLocalisedString>\r\n";
}

// The children come as ready XML, so a caller can pass a filled list, a self-closed Children
// element or nothing at all. The passenger tests use all three.
std::string Coach(const std::string& children) {
  return Blueprint("cWagonBlueprint", Names("Coach") + children + RailVehicle());
}

// A diesel: its controls, children and script component, and an engine simulation
// reference when `simulation` is given.
std::string Diesel(const std::string& controls, const std::string& children, const std::string& script,
                   const std::string& simulation = "") {
  // Controls, simulation and script leave out their whole section when they are empty, not just
  // its content. The children are added as they stand, so an empty string there gives a loco with
  // no Children element.
  std::string body = Names("Loco");
  if (!controls.empty()) body += "\t\t\t<ControlValues>\r\n" + controls + "\t\t\t</ControlValues>\r\n";
  // The reference is split into provider, product and a path below them, like the cells of a grid
  // row. The path names the XML form while the file on disk is the bin form: Sim\ASim.XML here
  // leads to Veld\Locos\Sim\ASim.bin.
  if (!simulation.empty())
    body += "\t\t\t<EngineSimulationContainer>\r\n\t\t\t\t<cEngineSimContainer>\r\n" +
            Element("Provider", "Veld") + Element("Product", "Locos") + Element("BlueprintID", simulation) +
            "\t\t\t\t</cEngineSimContainer>\r\n\t\t\t</EngineSimulationContainer>\r\n";
  body += children;
  if (!script.empty())
    body += "\t\t\t<ScriptComponent>\r\n\t\t\t\t<cScriptComponentBlueprint>\r\n" + Element("Name", script) +
            "\t\t\t\t</cScriptComponentBlueprint>\r\n\t\t\t</ScriptComponent>\r\n";
  return Blueprint("cEngineBlueprint", body + RailVehicle());
}

// The script sits in the simulation's own component. The engine script command reaches it through
// the loco's reference and replaces it with the audio template, apart from the script named by the
// loco itself.
std::string Simulation(const std::string& script) {
  return Blueprint("cEngineSimBlueprint",
                   Element("Name", "sim") + "\t\t\t<ScriptComponent>\r\n\t\t\t\t<cScriptComponentBlueprint>\r\n" +
                       Element("Name", script) + "\t\t\t\t</cScriptComponentBlueprint>\r\n\t\t\t</ScriptComponent>\r\n");
}

// The first three cells together name the file below Assets: Veld, Locos and a.bin give
// Veld\Locos\a.bin. The name cell matters only to some commands, for the twin's names, the
// thumbnail and the physics window. The type cell says cEngineBlueprint even for coaches, so the
// results here do not rest on it.
std::string Row(const std::string& provider, const std::string& product, const std::string& path,
                const std::string& name = "Item") {
  return provider + "\t" + product + "\t" + path + "\t" + name + "\tYes\tx\tcEngineBlueprint\t1";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// The search goes on one character after each hit, so overlapping hits count too. The part must
// not be empty, since an empty one is found at each position and would give the length plus one.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Fixture for the stock commands. It works on the Templates folder below Program(), which a test
// may empty or thin out, and it sees to it that a physics window opened by a test does not outlive
// that test.
class StockEdit2 : public AssetWindowTest {
 protected:
  void SetUp() override { SetUpWith({"Templates"}); }
  void TearDown() override {
    // A failed ASSERT can leave a test with the physics window still open. It is closed here,
    // before the base fixture is taken down, or the next hand-over would be refused because a
    // window is already there.
    if (frmPhysics* p = ui::OpenWindow<frmPhysics>()) CloseForGood(p);
    AssetWindowTest::TearDown();
  }

  std::string Shipped(const std::string& name) {
    // This reads the program directory set at build time, not the fixture's Program() folder, so
    // the text stays the shipped one when a test changes its own templates.
    return TempFolders::ReadFile(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / name);
  }
};

}  // namespace

// ---- the window's entries ---------------------------------------------------------------------

TEST_F(StockEdit2, TheCommandsAreOffered) {
  // The grid is empty here. The entries are offered whether or not a row is selected, and a
  // command has to find out for itself that it has nothing to work on, as the hand-over test shows
  // for mnuPhysics.
  frmAssets& w = Open({});
  for (const char* name : {"mnuAdd", "mnuCond", "mnuUSAir", "mnuLocoScript", "mnuPhysics", "mnuPhysSteam"})
    EXPECT_TRUE(w.Entry(name)->isEnabled()) << name;
  EXPECT_TRUE(w.Command20->isEnabled());
}

// ---- passengers -----------------------------------------------------------------------------

TEST_F(StockEdit2, PassengersGoInAndTheEmptyTwinKeepsTheOldChildren) {
  const std::string lamp = Child("Lamp", "lamp.xml", 0.5);
  // Both blueprints carry the name Coach inside, so that name cannot decide which template a coach
  // gets. The file name does: in the demo test all rows share one Name cell and Mk1_BCK still
  // receives a guard.
  Stock("Veld\\Coaches\\Mk1_BCK.bin", Coach(Children(lamp)));
  Stock("Veld\\Coaches\\Mk2_TSO.bin", Coach("\t\t\t<Children/>\r\n"));
  // A changed folder must lose its BluePrints.pak, so one is put there for the command to remove.
  TempFolders::WriteFile(Assets() / "Veld/Coaches/BluePrints.pak", "cache");
  const std::string original = Bytes("Veld\\Coaches\\Mk1_BCK.bin");
  frmAssets& w = Open({Row("Veld", "Coaches", "Mk1_BCK.bin", " Brake coach "), Row("Veld", "Coaches", "Mk2_TSO.bin", "Open")});
  SelectAll(w);
  {
    ui::Script script;
    // An answer's text only has to be a part of the message: text 446 alone is enough for the same
    // box further down. The first answer confirms the start, the second closes the final message,
    // and nothing left in the script proves that both boxes came.
    script.Answer(ui::vbOK, "text 446\r\ntext 447").Answer(ui::vbOK, "text 445");
    w.mnuAdd_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  // The brake coach got the brake template's entries ahead of its lamp.
  const std::string brake = Xml("Veld\\Coaches\\Mk1_BCK.bin");
  EXPECT_TRUE(Has(brake, ">Guard</ChildName>"));
  // Three entries come from the brake template and the fourth is the lamp the coach already had.
  EXPECT_EQ(Count(brake, "<cEntityContainerBlueprint-sChild>"), 4u);
  EXPECT_LT(brake.find(">Guard<"), brake.find(">Lamp<"));
  // A backup adds its ending to the full file name, so Mk1_BCK.bin is kept as Mk1_BCK.bin.bak. It
  // must hold the very bytes read before the window was opened.
  EXPECT_EQ(TempFolders::ReadFile(At("Veld\\Coaches\\Mk1_BCK.bin").string() + ".bak"), original);
  // Its twin: the lamp only, named after the Name cell.
  const std::string twin = Xml("Veld\\Coaches\\Mk1_BCK_MT.bin");
  EXPECT_EQ(Count(twin, "<cEntityContainerBlueprint-sChild>"), 1u);
  // The Name cell has a blank at either end. Both are cut before _MT is added, and the blueprint's
  // own name Coach is replaced in all six elements.
  for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"})
    EXPECT_TRUE(Has(twin, std::string(">Brake coach_MT</") + tag + ">")) << tag;
  // The open coach with an empty child list: exactly the other template's entries.
  const std::string open = Xml("Veld\\Coaches\\Mk2_TSO.bin");
  EXPECT_EQ(Count(open, "<cEntityContainerBlueprint-sChild>"), 4u);
  EXPECT_FALSE(Has(open, ">Guard<"));
  // This coach had no children to carry over, so its twin must not hold a single entry, least of
  // all the passengers just added to the coach itself.
  EXPECT_FALSE(Has(Xml("Veld\\Coaches\\Mk2_TSO_MT.bin"), "sChild"));
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Coaches/BluePrints.pak"));
  EXPECT_FALSE(Busy(w));

  // A second run: the template once more, a second backup, and the old twin kept.
  const std::string firstTwin = Bytes("Veld\\Coaches\\Mk1_BCK_MT.bin");
  // Data rows start at 1, so row 2 is the open coach. Without it the second run works on the brake
  // coach alone.
  w.VSFG1->SetIsSelected(2, false);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 446").Answer(ui::vbOK, "text 445");
    w.mnuAdd_Click();
  }
  // The command does not look for passengers added earlier. Each run puts in the whole template,
  // so the guard is there twice after two runs.
  EXPECT_EQ(Count(Xml("Veld\\Coaches\\Mk1_BCK.bin"), ">Guard<"), 2u);
  // The second backup takes the next free name and leaves the first alone, so the untouched
  // original can still be recovered after several runs.
  EXPECT_EQ(Backups("Veld\\Coaches\\Mk1_BCK.bin"), 2u);
  EXPECT_EQ(Backups("Veld\\Coaches\\Mk1_BCK_MT.bin"), 1u);
  EXPECT_EQ(TempFolders::ReadFile(At("Veld\\Coaches\\Mk1_BCK_MT.bin").string() + ".bak"), firstTwin);
}

TEST_F(StockEdit2, ACoachWithoutChildListIsSkippedAndCancelChangesNothing) {
  Stock("Veld\\Coaches\\odd.bin", Coach(""));
  // The good coach comes after the odd one, so that it is worked only if the walk goes on past a
  // skipped row.
  Stock("Veld\\Coaches\\mk1_fo.bin", Coach(Children(Child("Lamp", "lamp.xml", 0.5))));
  const std::string odd = Bytes("Veld\\Coaches\\odd.bin");
  const std::string fo = Bytes("Veld\\Coaches\\mk1_fo.bin");
  frmAssets& w = Open({Row("Veld", "Coaches", "odd.bin"), Row("Veld", "Coaches", "mk1_fo.bin")});
  SelectAll(w);
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "text 446");
    w.mnuAdd_Click();
  }
  EXPECT_EQ(Bytes("Veld\\Coaches\\mk1_fo.bin"), fo);
  // The window must leave its busy state on the way out through Cancel too, or the next command
  // could not be given.
  EXPECT_FALSE(Busy(w));
  {
    ui::Script script;
    // The closing message names the skipped file with the reason, in place of the plain text 445
    // that ends a run in which nothing was left out.
    script.Answer(ui::vbOK, "text 446").Answer(ui::vbOK, "odd.bin\r\n    It has neither <Children> nor <Children/>");
    w.mnuAdd_Click();
  }
  EXPECT_EQ(Bytes("Veld\\Coaches\\odd.bin"), odd);
  // A coach that cannot take passengers gets no twin and no backup either; the row is left as if
  // it had not been selected.
  EXPECT_FALSE(fs::exists(At("Veld\\Coaches\\odd_MT.bin")));
  EXPECT_EQ(Backups("Veld\\Coaches\\odd.bin"), 0u);
  // The Mk1 coach got the Mk1 template.
  EXPECT_EQ(Count(Xml("Veld\\Coaches\\mk1_fo.bin"), "<cEntityContainerBlueprint-sChild>"), 5u);
  // The count above rests on the shipped template holding child entries, so this is checked by
  // itself. Four of the five come from there and the fifth is the lamp.
  EXPECT_TRUE(Has(Shipped("AddPassengers.txt"), "<cEntityContainerBlueprint-sChild>"));
}

// ---- conductor --------------------------------------------------------------------------------

TEST_F(StockEdit2, TheConductorSitsOppositeTheDriverInTheWrittenBlueprint) {
  // The driver sits at 0.75 and uses US_WP_04_02.xml. The conductor is expected at -0.75 with
  // US_WP_04_01.xml, the other figure of the pair, while the driver's entry keeps both of its
  // values.
  Stock("Veld\\Locos\\sd40.bin", Diesel("", Children(Child("Driver", "Crew\\US_WP_04_02.xml", 0.75)), ""));
  Stock("Veld\\Locos\\bare.bin", Diesel("", Children(Child("Lamp", "lamp.xml", 0.5)), ""));
  const std::string bare = Bytes("Veld\\Locos\\bare.bin");
  frmAssets& w = Open({Row("Veld", "Locos", "sd40.bin"), Row("Veld", "Locos", "bare.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 443").Answer(ui::vbOK, "bare.bin\r\n    It has no driver entry");
  w.mnuCond_Click();
  const std::string xml = Xml("Veld\\Locos\\sd40.bin");
  // The conductor's entry follows the driver's, so the text is cut at this place and each half is
  // searched for its own value. A search through the whole text could not tell which of the two
  // entries holds which sign.
  const size_t conductor = xml.find(">Conductor<");
  ASSERT_NE(conductor, std::string::npos) << xml;
  EXPECT_TRUE(Has(xml, "Crew\\US_WP_04_01.xml"));
  EXPECT_TRUE(Has(xml, "Crew\\US_WP_04_02.xml"));
  // Read back through the converter: the value itself changed sign, not only its text.
  EXPECT_TRUE(Has(xml.substr(conductor), ">-0.75</e>")) << xml.substr(conductor);
  EXPECT_TRUE(Has(xml.substr(0, conductor), ">0.75</e>"));
  EXPECT_EQ(Bytes("Veld\\Locos\\bare.bin"), bare);
  EXPECT_EQ(Backups("Veld\\Locos\\sd40.bin"), 1u);
}

// ---- air brakes -------------------------------------------------------------------------------

// The locos after the one without the lever were read and edited ahead on the worker
// pool, but the command ends before their turn: each is left exactly as it was, with no
// backup and nothing staged beside it.
TEST_F(StockEdit2, AirBrakesStopAtALocoWithoutTheLever) {
  // The command is after the TrainBrakeControl entry with the irregular notched lever. The linear
  // Regulator stands beside it to show that other controls pass through unchanged.
  const std::string controls = Control("Regulator", "cInteriorLinearLever", "Throttle") +
                               Control("TrainBrakeControl", "cInteriorIrregularNotchedLever", "BrakeLever");
  Stock("Veld\\Locos\\gp9.bin", Diesel(controls, "", ""));
  // The lever type alone is not enough. This loco does have a notched lever, but it belongs to the
  // Regulator, so it counts as a loco without a train-brake lever.
  Stock("Veld\\Locos\\gp7.bin", Diesel(Control("Regulator", "cInteriorIrregularNotchedLever", "T"), "", ""));
  TempFolders::WriteFile(Assets() / "Veld/Locos/BluePrints.pak", "cache");
  const std::string gp7 = Bytes("Veld\\Locos\\gp7.bin");
  // The order of the rows carries the test: a loco that can be changed, then the one that ends the
  // command, then six that would be changed as well if the walk went on.
  std::vector<std::string> rows = {Row("Veld", "Locos", "gp9.bin"), Row("Veld", "Locos", "gp7.bin")};
  std::vector<std::string> after, untouched;
  for (int n = 0; n < 6; ++n) {
    const std::string file = "gp9_" + std::to_string(n) + ".bin";
    Stock("Veld\\Locos\\" + file, Diesel(controls, "", ""));
    rows.push_back(Row("Veld", "Locos", file));
    after.push_back("Veld\\Locos\\" + file);
    untouched.push_back(Bytes(after.back()));
  }
  frmAssets& w = Open(rows);
  SelectAll(w);
  ui::Script script;
  // Three boxes come in this order: the notice at the start, the message at the loco that stops
  // the command, and the closing one that names this loco with the reason.
  script.Answer(ui::vbOK, "This option will modify airbrakes on US Diesels")
      .Answer(ui::vbOK, "This loco does not appear to have a Notched Lever control\r\nno changes can be made.")
      .Answer(ui::vbOK, "gp7.bin\r\n    It has no notched train-brake lever");
  w.mnuUSAir_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string xml = Xml("Veld\\Locos\\gp9.bin");
  // The train-brake control is exchanged for the template's, but the animation name must still be
  // the loco's own BrakeLever. The filler aaaaaa must not reach the blueprint.
  EXPECT_TRUE(Has(xml, ">BrakeLever</AnimationName>"));
  EXPECT_FALSE(Has(xml, "aaaaaa"));
  EXPECT_TRUE(Has(xml, ">Emergency</Name>"));  // the shipped template's notches
  EXPECT_TRUE(Has(xml, ">Throttle</AnimationName>"));
  EXPECT_EQ(Backups("Veld\\Locos\\gp9.bin"), 1u);
  EXPECT_EQ(Bytes("Veld\\Locos\\gp7.bin"), gp7);
  EXPECT_TRUE(fs::exists(Assets() / "Veld/Locos/BluePrints.pak"));
  EXPECT_FALSE(Busy(w));
  for (size_t i = 0; i < after.size(); ++i) {
    // The bytes were read before the window was opened, so this also notices a file written back
    // with the same meaning but another content.
    EXPECT_EQ(Bytes(after[i]), untouched[i]) << after[i];
    EXPECT_EQ(Backups(after[i]), 0u) << after[i];
    EXPECT_FALSE(fs::exists(At(after[i]).string() + ".veldane-new")) << after[i];
  }
}

TEST_F(StockEdit2, AirBrakesWithoutTemplateLeaveEachRowUnwritten) {
  // An empty template is treated like a missing one. The loco itself has the right lever, so the
  // template is the only thing that can hold the command back.
  Template("US_AirBrakes.txt", "");
  Stock("Veld\\Locos\\gp9.bin", Diesel(Control("TrainBrakeControl", "cInteriorIrregularNotchedLever", "B"), "", ""));
  const std::string before = Bytes("Veld\\Locos\\gp9.bin");
  frmAssets& w = Open({Row("Veld", "Locos", "gp9.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "airbrakes").Answer(ui::vbOK, "US_AirBrakes.txt is missing or empty");
  w.mnuUSAir_Click();
  EXPECT_EQ(Bytes("Veld\\Locos\\gp9.bin"), before);
  EXPECT_EQ(Backups("Veld\\Locos\\gp9.bin"), 0u);
}

// ---- engine script ----------------------------------------------------------------------------

TEST_F(StockEdit2, EngineScriptsAreMadeForEachRowFromItsOwnNames) {
  // The flag starts as eFalse, so the eTrue checked further down can only come from the command.
  const std::string controls = FlagControl("Regulator", "eFalse");
  // Loco A: one exhaust and one clag, its own script and an engine simulation with one.
  Stock("Veld\\Locos\\a.bin",
        Diesel(controls, Children(Child("Exhaust1", "fx\\e.xml", 0) + Child("Clag1", "fx\\c.xml", 0)),
               "Veld\\Locos\\Scripts\\A", "Sim\\ASim.XML"));
  Stock("Veld\\Locos\\Sim\\ASim.bin", Simulation("Veld\\Locos\\Scripts\\ASound"));
  TempFolders::WriteFile(Assets() / "Veld/Locos/Scripts/A.lua", "old a");
  // The name A.lua.bak is taken beforehand, so the backup of A.lua has to go to A.lua.bak1.
  // ASound.lua has no backup yet and gets the plain ending.
  TempFolders::WriteFile(Assets() / "Veld/Locos/Scripts/A.lua.bak", "older a");
  TempFolders::WriteFile(Assets() / "Veld/Locos/Scripts/ASound.lua", "old sound");
  // Loco B: no exhaust or clag child; C: one exhaust, no script component.
  Stock("Veld\\Locos\\b.bin", Diesel(controls, Children(Child("Lamp", "l.xml", 0)), "Veld\\Locos\\Scripts\\B"));
  TempFolders::WriteFile(Assets() / "Veld/Locos/Scripts/B.lua", "old b");
  Stock("Veld\\Locos\\c.bin", Diesel("", Children(Child("Exhaust", "fx\\e.xml", 0)), ""));
  const std::string b = Bytes("Veld\\Locos\\b.bin");
  frmAssets& w = Open({Row("Veld", "Locos", "a.bin"), Row("Veld", "Locos", "b.bin"), Row("Veld", "Locos", "c.bin")});
  SelectAll(w);
  QCoreApplication::processEvents();  // the grid's own count first
  // The command counts down from what the label shows, so 10 and three rows give 7, written with a
  // blank in front. Events still waiting are handled before this, or the grid's own count could
  // overwrite the 10.
  w.Label5->setText("10");
  ui::Script script;
  // The refusal of b.bin is shown at its row and again in the closing list. The walk goes on after
  // the first of these boxes, which is why c.bin is changed all the same.
  script.Answer(ui::vbOK, "text 471\r\ntext 472")
      .Answer(ui::vbOK, "Unable to modify file as Exhaust names ambiguous.")
      .Answer(ui::vbOK, "b.bin\r\n    It was not changed: its exhaust names are ambiguous.");
  w.mnuLocoScript_Click();
  EXPECT_EQ(script.Remaining(), 0u);

  const std::string a = Xml("Veld\\Locos\\a.bin");
  EXPECT_TRUE(Has(a, ">RPMDelta</ControlName>"));  // the shipped control values went in
  const size_t regulator = a.find(">Regulator</ControlName>");
  ASSERT_NE(regulator, std::string::npos);
  // The part from the bracket to the end of eTrue is six characters long, so the first closing tag
  // after Regulator must lie exactly six further on. If the Regulator still said eFalse, the first
  // search would find a later control or nothing, and the two positions would differ.
  EXPECT_EQ(a.find(">eTrue</ApplyToConsist>", regulator), a.find("</ApplyToConsist>", regulator) - 6);
  const std::string script2 = TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts/A.lua");
  // The names of the loco's own children take the place of the template's fillers, so both names
  // must be there and neither filler may be left.
  EXPECT_TRUE(Has(script2, "\"Exhaust1\"") && Has(script2, "\"Clag1\"")) << script2;
  EXPECT_FALSE(Has(script2, "aaaaaa") || Has(script2, "bbbbbb"));
  EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts/A.lua.bak1"), "old a");
  // The audio script is a plain copy of its template with no names put in, so the whole text can
  // be compared.
  EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts/ASound.lua"), Shipped("DefaultAudio.lua"));
  EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts/ASound.lua.bak"), "old sound");
  // B untouched, script and all; C changed, with no script anywhere.
  EXPECT_EQ(Bytes("Veld\\Locos\\b.bin"), b);
  EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts/B.lua"), "old b");
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Locos/Scripts/B.lua.bak"));
  EXPECT_EQ(Backups("Veld\\Locos\\c.bin"), 1u);
  EXPECT_FALSE(fs::exists(Assets() / "Veld/Locos/Scripts/C.lua"));
  // One less per entry of the row list, the refused row included.
  EXPECT_EQ(w.Label5->text().toStdString(), " 7");
}

TEST_F(StockEdit2, EngineScriptRefusalsReplaceNothing) {
  const std::string children1 = Children(Child("Exhaust1", "fx\\e.xml", 0));
  Stock("Veld\\Locos\\out.bin", Diesel("", children1, "..\\..\\..\\Outside\\evil"));
  // Two exhausts and one clag make three children, one more than the command accepts. With them
  // the blueprint and its script both stay as they are.
  Stock("Veld\\Locos\\many.bin",
        Diesel("", Children(Child("Exhaust1", "e", 0) + Child("Exhaust2", "e", 0) + Child("Clag1", "c", 0)),
               "Veld\\Locos\\Scripts\\M"));
  // This file lies beside the Assets folder, not in it. It exists so that a script path leading
  // out of Assets can be shown to have replaced nothing.
  TempFolders::WriteFile(Sim() / "Outside/evil.lua", "keep");
  TempFolders::WriteFile(Assets() / "Veld/Locos/Scripts/M.lua", "keep m");
  const std::string out = Bytes("Veld\\Locos\\out.bin"), many = Bytes("Veld\\Locos\\many.bin");
  // The row without provider, product and path stands between the two refused locos, so the walk
  // has to get past it to reach the last one.
  frmAssets& w = Open({Row("Veld", "Locos", "out.bin"), Row("", "", ""), Row("Veld", "Locos", "many.bin")});
  SelectAll(w);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 471")
        .Answer(ui::vbOK, "outside the Assets folder");
    w.mnuLocoScript_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    // Both refusals share the one closing box. The scripted answer matched the first reason, and
    // the second is looked for in the same text.
    EXPECT_TRUE(Has(script.Shown().back().text, "more than two exhaust and clag children"));
  }
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Outside/evil.lua"), "keep");
  EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts/M.lua"), "keep m");
  EXPECT_EQ(Bytes("Veld\\Locos\\out.bin"), out);
  EXPECT_EQ(Bytes("Veld\\Locos\\many.bin"), many);

  // A missing engine script template refuses the row too.
  fs::remove(Program() / "Templates" / "EngScript1.lua");
  // The loco is the same kind as one that would be changed, and its script exists, so only the
  // removed template can be the reason for the refusal.
  Stock("Veld\\Locos\\one.bin", Diesel("", children1, "Veld\\Locos\\Scripts\\M"));
  const std::string one = Bytes("Veld\\Locos\\one.bin");
  // The window stays open from the first run. The old rows are deselected and the new one is added
  // at the end, so this run works on that row alone.
  for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, false);
  w.VSFG1->AddItem(Row("Veld", "Locos", "one.bin"));
  w.VSFG1->SetIsSelected(w.VSFG1->Rows() - 1, true);
  ui::Script script;
  script.Answer(ui::vbOK, "text 471").Answer(ui::vbOK, "EngScript1.lua is missing or empty");
  w.mnuLocoScript_Click();
  EXPECT_EQ(Bytes("Veld\\Locos\\one.bin"), one);
  EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts/M.lua"), "keep m");
}

TEST_F(StockEdit2, AnEmptyAudioTemplateOrAnUnsafeSimulationScriptReplacesNothing) {
  const std::string children = Children(Child("Exhaust1", "fx\\e.xml", 0));
  // A row is done as a whole or not at all. The loco's own script could be made from its template,
  // but the simulation's script cannot, and so A.lua and the blueprint have to stay as well.
  Stock("Veld\\Locos\\a.bin", Diesel("", children, "Veld\\Locos\\Scripts\\A", "Sim\\ASim.xml"));
  Stock("Veld\\Locos\\Sim\\ASim.bin", Simulation("Veld\\Locos\\Scripts\\ASound"));
  Stock("Veld\\Locos\\b.bin", Diesel("", children, "Veld\\Locos\\Scripts\\B", "Sim\\BSim.xml"));
  // The loco's own script path is in order here, and the path outside Assets comes only from its
  // simulation. The check has to cover that second path before B.lua is replaced.
  Stock("Veld\\Locos\\Sim\\BSim.bin", Simulation("C:\\Windows\\sound"));
  // Each script file holds just its own name, so the loop at the end can compare its content with
  // the name itself.
  for (const char* f : {"A", "ASound", "B"}) TempFolders::WriteFile(Assets() / "Veld/Locos/Scripts" / (std::string(f) + ".lua"), f);
  Template("DefaultAudio.lua", "");
  const std::string a = Bytes("Veld\\Locos\\a.bin"), b = Bytes("Veld\\Locos\\b.bin");
  frmAssets& w = Open({Row("Veld", "Locos", "a.bin"), Row("Veld", "Locos", "b.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 471")
      .Answer(ui::vbOK, "DefaultAudio.lua is missing or empty");
  w.mnuLocoScript_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(script.Shown().back().text, "engine simulation naming a script outside the Assets folder"));
  EXPECT_EQ(Bytes("Veld\\Locos\\a.bin"), a);
  EXPECT_EQ(Bytes("Veld\\Locos\\b.bin"), b);
  for (const char* f : {"A", "ASound", "B"})
    EXPECT_EQ(TempFolders::ReadFile(Assets() / "Veld/Locos/Scripts" / (std::string(f) + ".lua")), f) << f;
}

// Rows naming one loco twice, a file that is no blueprint and two locos whose scripts come
// from the same template with their own names: each script holds its own loco's names,
// the loco named twice is worked twice (two backups of its script), the unreadable file is
// named, and the window keeps the last row's script and names.
TEST_F(StockEdit2, EngineScriptsOverRepeatedAndUnreadableRowsKeepEachRowsOwnNames) {
  const std::string controls = FlagControl("Regulator", "eFalse");
  Stock("Veld\\Locos\\a.bin", Diesel(controls, Children(Child("Exhaust1", "fx\\e.xml", 0) + Child("Clag1", "fx\\c.xml", 0)),
                                   "Veld\\Locos\\Scripts\\A"));
  Stock("Veld\\Locos\\d.bin", Diesel("", Children(Child("Exhaust4", "fx\\e.xml", 0)), "Veld\\Locos\\Scripts\\D"));
  Stock("Veld\\Locos\\e.bin", Diesel("", Children(Child("Exhaust7", "fx\\e.xml", 0) + Child("Clag7", "fx\\c.xml", 0)),
                                   "Veld\\Locos\\Scripts\\E"));
  for (const char* f : {"A", "D", "E"})
    TempFolders::WriteFile(Assets() / "Veld/Locos/Scripts" / (std::string(f) + ".lua"), std::string("old ") + f);
  // The unreadable file stands before the last loco, so e.bin is only worked if the walk goes on
  // after it.
  TempFolders::WriteFile(At("Veld\\Locos\\bad.bin"), "no blueprint");
  frmAssets& w = Open({Row("Veld", "Locos", "a.bin"), Row("Veld", "Locos", "d.bin"), Row("Veld", "Locos", "a.bin"),
                       Row("Veld", "Locos", "bad.bin"), Row("Veld", "Locos", "e.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 471").Answer(ui::vbOK, "These 1 file(s) were left as they were:\r\n" +
                                                          paths::DisplayText(Internal(At("Veld\\Locos\\bad.bin"))));
  w.mnuLocoScript_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  // One set of expectations for each script: texts it must and must not hold, then the number of
  // backups of the script and of the blueprint. Both are 2 only for a.bin, which the rows name
  // twice.
  struct Expect {
    const char *script, *blueprint;
    std::vector<std::string> has, lacks;
    size_t scriptBackups, blueprintBackups;
  };
  for (const Expect& e : {Expect{"A", "a.bin", {"\"Exhaust1\"", "\"Clag1\""}, {"Exhaust4", "Exhaust7"}, 2, 2},
                          Expect{"D", "d.bin", {"\"Exhaust4\""}, {"Exhaust1", "Exhaust7", "Clag"}, 1, 1},
                          Expect{"E", "e.bin", {"\"Exhaust7\"", "\"Clag7\""}, {"Exhaust1", "Exhaust4"}, 1, 1}}) {
    SCOPED_TRACE(e.script);
    const std::string lua = "Veld/Locos/Scripts/" + std::string(e.script) + ".lua";
    const std::string text = TempFolders::ReadFile(Assets() / lua);
    for (const std::string& h : e.has) EXPECT_TRUE(Has(text, h)) << h;
    // D comes from a loco without a clag child, so for it even the bare word Clag must be absent.
    // For the others only the names belonging to other locos are ruled out.
    for (const std::string& l : e.lacks) EXPECT_FALSE(Has(text, l)) << l;
    // The first backup is taken before the first rewrite, so it holds the old text even for A. The
    // second backup of A is made between its two rows and gets the ending bak1.
    EXPECT_EQ(TempFolders::ReadFile(Assets() / (lua + ".bak")), std::string("old ") + e.script);
    EXPECT_EQ(fs::exists(Assets() / (lua + ".bak1")), e.scriptBackups == 2);
    EXPECT_EQ(Backups(std::string("Veld\\Locos\\") + e.blueprint), e.blueprintBackups);
  }
  EXPECT_EQ(TempFolders::ReadFile(At("Veld\\Locos\\bad.bin")), "no blueprint");
  EXPECT_EQ(Backups("Veld\\Locos\\bad.bin"), 0u);
}

// Locos sharing one script with their own names, two whose scripts have no free backup
// name and locos with scripts of their own between them: the shared script is rewritten
// in the rows' order (each backup holds the script of the row before), the questions come
// in the rows' order and their answers hold (Yes replaces without a backup, No leaves the
// script, named in the closing message), and every other loco gets its own script.
TEST_F(StockEdit2, SharedScriptsAndBackupQuestionsComeInTheRowsOrder) {
  const fs::path scripts = Assets() / "Veld/Locos/Scripts";
  std::vector<std::string> rows;
  // Writes a loco with one exhaust and adds its row in the same step, so the order of the calls is
  // the order of the rows.
  const auto loco = [&](const std::string& name, const std::string& exhaust, const std::string& script) {
    Stock("Veld\\Locos\\" + name + ".bin",
          Diesel("", Children(Child(exhaust, "fx\\e.xml", 0)), "Veld\\Locos\\Scripts\\" + script));
    rows.push_back(Row("Veld", "Locos", name + ".bin"));
  };
  for (const std::string full : {"Full1", "Full2"}) {
    TempFolders::WriteFile(scripts / (full + ".lua"), "old");
    TempFolders::WriteFile(scripts / (full + ".lua.bak"), "kept");
    // Together with the plain bak file this fills 51 names, bak and bak1 to bak50. After that the
    // command finds no free name and has to ask.
    for (int n = 1; n <= 50; ++n) TempFolders::WriteFile(scripts / (full + ".lua.bak" + std::to_string(n)), "kept");
  }
  TempFolders::WriteFile(scripts / "Shared.lua", "old shared");
  // The two locos that lead to a question are the first and the last of 26 rows, with the shared
  // and the separate scripts in between. Questions asked in any order but that of the rows would
  // meet the wrong answer.
  loco("full1", "ExhaustF1", "Full1");
  for (int n = 1; n <= 12; ++n) {
    const std::string number = std::to_string(n);
    loco("s" + number, "Exhaust" + number, "Shared");
    loco("own" + number, "ExhaustO" + number, "Own" + number);
    TempFolders::WriteFile(scripts / ("Own" + number + ".lua"), "old own");
  }
  loco("full2", "ExhaustF2", "Full2");
  frmAssets& w = Open(rows);
  SelectAll(w);
  const auto shown = [&](const std::string& name) { return paths::DisplayText(Internal(scripts / (name + ".lua"))); };
  ui::Script script;
  script.Answer(ui::vbOK, "text 471")
      .Answer(ui::vbYes, "There is no free backup name for\r\n" + shown("Full1"))
      .Answer(ui::vbNo, "There is no free backup name for\r\n" + shown("Full2"))
      .Answer(ui::vbOK, "These 1 file(s) were left as they were:\r\n" + shown("Full2"));
  w.mnuLocoScript_Click();
  EXPECT_EQ(script.Remaining(), 0u);

  EXPECT_TRUE(Has(TempFolders::ReadFile(scripts / "Full1.lua"), "\"ExhaustF1\""));
  EXPECT_EQ(TempFolders::ReadFile(scripts / "Full2.lua"), "old");
  for (const std::string full : {"Full1", "Full2"}) {
    // The last backup name still holds its old text, so no existing backup was sacrificed to make
    // room.
    EXPECT_EQ(TempFolders::ReadFile(scripts / (full + ".lua.bak50")), "kept") << full;
    // Both blueprints were written, also the one whose script stayed after the No. The script
    // names and the file names differ in their first letter, hence the choice here.
    EXPECT_EQ(Backups("Veld\\Locos\\" + std::string(full == "Full1" ? "full1" : "full2") + ".bin"), 1u) << full;
  }
  EXPECT_TRUE(Has(TempFolders::ReadFile(scripts / "Shared.lua"), "\"Exhaust12\""));
  EXPECT_EQ(TempFolders::ReadFile(scripts / "Shared.lua.bak"), "old shared");
  // Twelve rows write the shared script and make twelve backups: bak holds the old text, bak1 what
  // s1 wrote, and so on up to bak11 with the script of s11. That is why bak12 must not exist.
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(n);
    // The quotes belong to the text looked for. Without them Exhaust1 would also be found in a
    // script made for Exhaust10, Exhaust11 or Exhaust12.
    EXPECT_TRUE(Has(TempFolders::ReadFile(scripts / ("Shared.lua.bak" + std::to_string(n))),
                    "\"Exhaust" + std::to_string(n) + "\""));
    EXPECT_TRUE(Has(TempFolders::ReadFile(scripts / ("Own" + std::to_string(n) + ".lua")),
                    "\"ExhaustO" + std::to_string(n) + "\""));
    EXPECT_EQ(TempFolders::ReadFile(scripts / ("Own" + std::to_string(n) + ".lua.bak")), "old own");
  }
  EXPECT_FALSE(fs::exists(scripts / "Shared.lua.bak12"));
}

// ---- physics hand-over ------------------------------------------------------------------------

TEST_F(StockEdit2, OnlyTheFirstSelectedRowIsHandedOver) {
  Stock("Veld\\Locos\\class66.bin", Diesel("", "", ""));
  Stock("Veld\\Locos\\class47.bin", Diesel("", "", ""));
  // The first name has blanks around it, which must be gone when it is handed over. Rows 2 and 3
  // name the same file under different names, so the name tells later which of the two was taken.
  frmAssets& w = Open({Row("Veld", "Locos", "class66.bin", "  Class 66 "), Row("Veld", "Locos", "class47.bin", "47"),
                       Row("Veld", "Locos", "class47.bin", "47 again")});
  SelectAll(w);
  {
    // The small blueprint ends before the values the window lists, and names no engine
    // simulation: the window says both as it loads.
    ui::Script script;
    script.Answer(ui::vbOK, "where it was looked for").Answer(ui::vbOK, "no Engine Simulation file");
    w.mnuPhysSteam_Click();
  }
  const std::string blueprint = Internal(At("Veld\\Locos\\class66.bin"));
  frmPhysics* physics = ui::OpenWindow<frmPhysics>();
  ASSERT_NE(physics, nullptr);
  EXPECT_EQ(physics->Handed().stockName, "Class 66");
  EXPECT_EQ(physics->Handed().blueprintPath, blueprint);
  // The stem ends with the dot, so that an ending can be put straight behind it. It lies in the
  // program's TempFiles folder, away from the blueprint in Assets.
  EXPECT_EQ(physics->Handed().xmlStem, Internal(Program() / "TempFiles" / "Assets") + "\\class66.");
  EXPECT_TRUE(Has(physics->Handed().blueprintXml, "<cEngineBlueprint>"));
  EXPECT_TRUE(physics->Handed().steam);
  EXPECT_FALSE(Busy(w));
  // The checks on Handed() cover what was passed on. These ask the window what it made of it, as
  // the two could differ.
  EXPECT_EQ(physics->BlueprintPath(), blueprint);
  EXPECT_TRUE(physics->Steam());
  EXPECT_NE(physics->Label2->text().toStdString().find("class66.bin"), std::string::npos);

  // While it is open nothing more is handed over.
  w.VSFG1->SetIsSelected(1, false);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "The physics window is still open");
    w.mnuPhysics_Click();
  }
  EXPECT_EQ(physics->Handed().blueprintPath, blueprint);
  EXPECT_TRUE(physics->Handed().steam);

  // The window saves its own blueprint, not another one's.
  const std::string other = Bytes("Veld\\Locos\\class47.bin");
  // The grid's selection has moved on to class47 by now. Saving must still go by the path that was
  // handed over, so the backup has to appear beside class66.
  EXPECT_TRUE(physics->Command4_Click());
  EXPECT_EQ(Backups("Veld\\Locos\\class66.bin"), 1u);
  EXPECT_EQ(Bytes("Veld\\Locos\\class47.bin"), other);
  EXPECT_EQ(Backups("Veld\\Locos\\class47.bin"), 0u);
  CloseForGood(physics);

  // Closed, the next hand-over goes through, as diesel and electric physics.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "where it was looked for").Answer(ui::vbOK, "no Engine Simulation file");
    w.mnuPhysics_Click();
  }
  // The window has to be looked up again, as the earlier one was closed for good and its pointer
  // must no longer be used.
  physics = ui::OpenWindow<frmPhysics>();
  ASSERT_NE(physics, nullptr);
  // The name is 47 and not 47 again, so the first of the two selected rows was taken.
  EXPECT_EQ(physics->Handed().stockName, "47");
  EXPECT_FALSE(physics->Handed().steam);
}

TEST_F(StockEdit2, ABlueprintTheConverterCannotReadOpensNoPhysicsWindow) {
  // The file exists and its row has a full key, so the refusal can only come from the conversion.
  TempFolders::WriteFile(At("Veld\\Locos\\broken.bin"), "not a blueprint");
  frmAssets& w = Open({Row("Veld", "Locos", "broken.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "could not be converted to XML, so the physics window was not opened");
  w.mnuPhysics_Click();
  EXPECT_EQ(ui::OpenWindow<frmPhysics>(), nullptr);  // nothing handed over
  EXPECT_FALSE(Busy(w));
}

TEST_F(StockEdit2, AHandOverNeedsARowWithAKey) {
  // The row has a name but no provider, product or path. The same message must come twice, first
  // because no row is selected and then because the selected one has no key.
  frmAssets& w = Open({Row("", "", "", "nothing")});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 444");
    w.mnuPhysics_Click();
  }
  w.VSFG1->SetIsSelected(1, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 444");
    w.mnuPhysics_Click();
  }
  EXPECT_EQ(ui::OpenWindow<frmPhysics>(), nullptr);  // nothing handed over
  EXPECT_FALSE(Busy(w));
}

// ---- locomotive information picture -----------------------------------------------------------

class LocoPicture : public StockEdit2 {
 protected:
  // The picture command also needs show.exe, the program that makes a PNG from a thumbnail. Each
  // test gets a copy of its own in Program(), so one of them can delete it to see the conversion
  // fail.
  void SetUp() override {
    StockEdit2::SetUp();
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "show.exe", Program() / "show.exe",
                  fs::copy_options::overwrite_existing);
  }
  void Thumbnail(const std::string& name, Qt::GlobalColor colour) {
    fs::create_directories(Program() / "Thumbnails");
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    // A failed ASSERT only leaves this helper and not the test that called it, which then goes on
    // without its thumbnail.
    ASSERT_TRUE(image.save(QString::fromStdString((Program() / "Thumbnails" / (name + ".jpg")).string()), "JPG"));
  }
  // The locomotives' blueprint files below Veld\Locos (the command only needs their folders).
  void Blueprints(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) TempFolders::WriteFile(At("Veld\\Locos\\" + p), "blueprint");
  }
  QImage Picture(const std::string& relative) {
    // The image is null when there is no file or no readable picture in it, so callers check
    // isNull before they look at size or pixels.
    return QImage(QString::fromStdString(At(relative).string()), "PNG");
  }
};

TEST_F(LocoPicture, EachLocoGetsItsPictureAndTheThumbnailsStay) {
  Thumbnail("Class 66", Qt::red);
  Thumbnail("GP38 (Veld)", Qt::blue);
  Blueprints({"A\\a.bin", "B\\b.bin"});
  // Loco A already has a file under the picture's name, and it is no image. B has no
  // LocoInformation folder at all, so one picture has to be replaced and the other needs its
  // folder made first.
  TempFolders::WriteFile(Assets() / "Veld/Locos/A/LocoInformation/image.png", "old picture");
  frmAssets& w = Open({Row("Veld", "Locos", "A\\a.bin", " Class 66 "), Row("Veld", "Locos", "B\\b.bin", "GP38 (Veld)")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "Thumbnails folder, this option").Answer(ui::vbOK, "text 445");
  w.Command20_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  const QImage a = Picture("Veld\\Locos\\A\\LocoInformation\\image.png");
  const QImage b = Picture("Veld\\Locos\\B\\LocoInformation\\image.png");
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(a.size(), QSize(32, 24));
  // JPEG does not keep colours exactly, so the channel is compared with 200 and not with the full
  // 255.
  EXPECT_GT(qRed(a.pixel(5, 5)), 200);
  EXPECT_GT(qBlue(b.pixel(5, 5)), 200);
  EXPECT_TRUE(fs::exists(Program() / "Thumbnails" / "Class 66.jpg"));
  // The PNG is only a step on the way to the loco's folder. It must not stay beside the thumbnail,
  // while the JPG itself has to.
  EXPECT_FALSE(fs::exists(Program() / "Thumbnails" / "Class 66.png"));
  EXPECT_FALSE(fs::exists(Program() / "Thumbnails" / "GP38 (Veld).png"));
  EXPECT_FALSE(Busy(w));
}

TEST_F(LocoPicture, AMissingThumbnailEndsTheCommandAndBadNamesAreRefused) {
  Thumbnail("first", Qt::red);
  Thumbnail("third", Qt::red);
  Blueprints({"A\\a.bin", "Q\\q.bin", "B\\b.bin", "C\\c.bin"});
  // The four rows are a good one, a name that leads out of the folder, a name without a thumbnail
  // and another good one. The second costs only its own row, but the third ends the command, so C
  // gets no picture although its thumbnail exists.
  frmAssets& w = Open({Row("Veld", "Locos", "A\\a.bin", "first"), Row("Veld", "Locos", "Q\\q.bin", "..\\..\\x"),
                       Row("Veld", "Locos", "B\\b.bin", "second"), Row("Veld", "Locos", "C\\c.bin", "third")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "Thumbnails")
      .Answer(ui::vbOK, "cannot be used as a thumbnail's file name")
      .Answer(ui::vbOK, "There does not appear to be a thumbnail for\r\nthis loco in your Veldane\\Thumbnails folder?");
  w.Command20_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\A\\LocoInformation\\image.png")));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\C\\LocoInformation")));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\Q\\LocoInformation")));
  EXPECT_FALSE(Busy(w));
}

TEST_F(LocoPicture, CancelOrAConverterThatMakesNothing) {
  Thumbnail("first", Qt::red);
  Thumbnail("second", Qt::red);
  Blueprints({"A\\a.bin", "B\\b.bin"});
  frmAssets& w = Open({Row("Veld", "Locos", "A\\a.bin", "first"), Row("Veld", "Locos", "B\\b.bin", "second")});
  SelectAll(w);
  {
    ui::Script script;
    // Cancel is given to the first box, before any folder is made.
    script.Answer(ui::vbCancel, "Thumbnails");
    w.Command20_Click();
  }
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\A\\LocoInformation")));
  EXPECT_FALSE(Busy(w));
  // A converter that leaves no PNG: nothing written, and the end names both locos
  // instead of saying they were modified.
  fs::remove(Program() / "show.exe");
  // A PNG left over from earlier must not be taken for a new result. Without show.exe nothing
  // fresh can be made, so this file is the only thing that could make the first loco look
  // finished.
  TempFolders::WriteFile(Program() / "Thumbnails" / "first.png", "stale");
  ui::Script script;
  script.Answer(ui::vbOK, "Thumbnails").Answer(ui::vbOK, "Not every asset could be modified as requested");
  w.Command20_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  // The reason must be there twice, once for each loco: a failed conversion does not end the walk,
  // unlike a missing thumbnail.
  EXPECT_EQ(Count(script.Shown().back().text, "No picture was made from the thumbnail"), 2u);
  EXPECT_FALSE(Has(script.Shown().back().text, "text 445"));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\A\\LocoInformation\\image.png")));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\B\\LocoInformation\\image.png")));
}

// The pictures are made off the window's thread; Stop (its button, or a close of the
// window) ends the walk after the row under way: that row has its picture, the rows
// after it are left as they were and the closing message says so.
TEST_F(LocoPicture, ThePicturesAreMadeOffTheWindowsThreadAndStopEndsTheWalkAfterTheRowUnderWay) {
  for (const char* name : {"first", "second", "third"}) Thumbnail(name, Qt::red);
  Blueprints({"A\\a.bin", "B\\b.bin", "C\\c.bin"});
  frmAssets& w = Open({Row("Veld", "Locos", "A\\a.bin", "first"), Row("Veld", "Locos", "B\\b.bin", "second"),
                       Row("Veld", "Locos", "C\\c.bin", "third")});
  // Both ways of stopping go through the same checks. The empty function leaves nothing to click,
  // which stands for the close of the window.
  const struct {
    const char* how;
    std::function<void()> stop;
  } ways[] = {{"the Stop button", [&w] { Click(w.cmdStop); }}, {"a close of the window", {}}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    // The first pass leaves a picture for A. It has to go, or the second pass would find that one
    // even if it made none itself.
    fs::remove_all(At("Veld\\Locos\\A\\LocoInformation"));
    SelectAll(w);
    HoldFirstFile hold(way.stop);
    w.PictureDone = hold.Hook();
    ui::Script script;
    script.Answer(ui::vbOK, "Thumbnails folder, this option").Answer(ui::vbOK, "The command was stopped after 1 of 3");
    w.Command20_Click();
    // The hold object lives for one pass of the loop only, so its hook must not stay set in the
    // window after that.
    w.PictureDone = nullptr;
    EXPECT_EQ(script.Remaining(), 0u);
    // How far it got: the rows handled and changed, the last one named as the grid shows it.
    EXPECT_EQ(script.Shown().back().text,
              "The command was stopped after 1 of 3 row(s); 1 of them were changed.\r\nThe last row handled was " +
                  paths::DisplayText(Internal(Sim() / "Assets") + "\\Veld\\Locos\\A\\a.bin") +
                  ".\r\nThe rows after the last one handled were left as they were.");
    EXPECT_TRUE(hold.Aborted());
    // A default thread id belongs to no thread. This line therefore shows that the hook ran at
    // all, and the next one that it ran on another thread than the test.
    EXPECT_NE(hold.Worker(), std::thread::id());
    EXPECT_NE(hold.Worker(), std::this_thread::get_id()) << "the picture program runs off the window's thread";
    // The row under way when the stop came is finished and not cut off, so its picture must be
    // complete enough to be read.
    EXPECT_FALSE(Picture("Veld\\Locos\\A\\LocoInformation\\image.png").isNull());
    EXPECT_FALSE(fs::exists(At("Veld\\Locos\\B\\LocoInformation")));
    EXPECT_FALSE(fs::exists(At("Veld\\Locos\\C\\LocoInformation")));
    EXPECT_FALSE(fs::exists(Program() / "Thumbnails" / "first.png"));
    // The window is still used here after a close came in during the run, so such a close may end
    // the walk but must not take the window away beneath the command.
    EXPECT_FALSE(Busy(w));
  }
}

// ---- the demo folder --------------------------------------------------------------------------

TEST_F(StockEdit2, TheDemoCoachesAndUsDieselTakeEveryCommand) {
  // The commands now meet the demo folder's blueprints in place of the small ones built above,
  // with paths several folders deep.
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  const std::string coaches = "RailVehicles\\Passenger\\Coaches\\Default\\Coach\\";
  const std::string gp38 = "RailVehicles\\Diesel\\GP38\\Default\\";
  const std::string product = "Kuju\\RailSimulator\\";
  auto rows = [&](const std::vector<std::string>& paths) {
    std::vector<std::string> r;
    for (const std::string& p : paths) r.push_back(Row("Kuju", "RailSimulator", p, "Demo"));
    return r;
  };
  // Each command gets a window of its own, which is closed for good before the next one opens.
  // What one command leaves for the next is therefore only what it wrote to disk.
  auto run = [&](const std::vector<std::string>& paths, const std::function<void(frmAssets&)>& command) {
    frmAssets& w = Open(rows(paths));
    SelectAll(w);
    command(w);
    CloseForGood(&w);
  };
  run({coaches + "mk1_bso.bin", coaches + "Mk1_BCK.bin", coaches + "Mk2_TSO.bin"}, [](frmAssets& w) {
    ui::Script script;
    // Text 445 ends a run in which no row was left out, so this answer also checks that all three
    // coaches were changed.
    script.Answer(ui::vbOK, "text 446").Answer(ui::vbOK, "text 445");
    w.mnuAdd_Click();
  });
  EXPECT_TRUE(Has(Xml(product + coaches + "Mk1_BCK.bin"), ">Guard<"));
  EXPECT_TRUE(Has(Xml(product + coaches + "mk1_bso_MT.bin"), ">Demo_MT</English>"));
  run({gp38 + "Engine\\gp38.bin"}, [](frmAssets& w) {
    ui::Script script;
    script.Answer(ui::vbOK, "text 443").Answer(ui::vbOK, "text 445");
    w.mnuCond_Click();
  });
  run({gp38 + "Engine\\gp38.bin"}, [](frmAssets& w) {
    ui::Script script;
    script.Answer(ui::vbOK, "airbrakes").Answer(ui::vbOK, "text 445");
    w.mnuUSAir_Click();
  });
  run({gp38 + "Engine\\gp38.bin"}, [](frmAssets& w) {
    ui::Script script;
    script.Answer(ui::vbOK, "text 471").Answer(ui::vbOK, "text 445");
    w.mnuLocoScript_Click();
  });
  // The same loco went through three commands in turn. Finding the conductor, the brake notches
  // and the control values together shows that a later command kept what the earlier ones had
  // written.
  const std::string xml = Xml(product + gp38 + "Engine\\gp38.bin");
  EXPECT_TRUE(Has(xml, ">Conductor<"));
  EXPECT_TRUE(Has(xml, "WP_04_01"));
  EXPECT_TRUE(Has(xml, ">Emergency</Name>"));
  EXPECT_TRUE(Has(xml, ">RPMDelta</ControlName>"));
  const std::string script = TempFolders::ReadFile(At(product + gp38 + "Scripts\\GP38Engine.lua"));
  EXPECT_TRUE(Has(script, "\"Exhaust1\"") && Has(script, "\"Clag1\"")) << script;
  EXPECT_EQ(TempFolders::ReadFile(At(product + gp38 + "Scripts\\GP38Audio.lua")), Shipped("DefaultAudio.lua"));
  // The picture command is not run on the demo folder. Only the presence of a thumbnail for its
  // loco in the program directory is checked.
  EXPECT_TRUE(fs::exists(fs::path(VELDANE_PROGRAM_DIR) / "Thumbnails" / "GP38 (Kuju).jpg"));
}
