/*
 * Runs the head-light and tail-light menu commands of the assets window from the click to the
 * files they leave behind. A test stocks blueprints in a temporary asset folder, opens the grid
 * with rows naming them and queues the dialog's answer and the expected message texts before it
 * calls the menu handler, since the dialog and boxes are answered while the handler runs. The new
 * copies are then read back as XML and checked for child order, lamp names, positions and display
 * names. The shared name NewInternalName, the BluePrints.pak cache file and the busy state are
 * checked as side effects.
 */
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <regex>

#include "assets/AssetsShared.h"
#include "assets/ChildEntries.h"
#include "assets/LampEntries.h"
#include "assets/ChildStockFixture.h"
#include "assets/dlgHead.h"
#include "assets/dlgTail.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"

namespace fs = std::filesystem;

namespace {

const std::string kLoco = "Veld\\Locos\\class37.bin";
// The two reference lamps. The head command looks for the first and the tail command for the
// second; when its own one is missing, a command merges the whole light pack before it goes on.
const std::string kHeadLamp = "Kuju\\RailSimulator\\Scenery\\Animated\\oillamp_white_drb.bin";
const std::string kTailLamp = "Kuju\\RailSimulator\\Scenery\\Animated\\Zugschlusslaterne.bin";

// The 16 matrix elements of the child entry `name` (its `occurrence`-th), read back.
std::vector<double> MatrixOf(const std::string& xml, const std::string& name, int occurrence = 1) {
  size_t at = 0;
  for (int i = 0; i < occurrence; ++i) {
    // Searching for the closing tag together with the opening bracket matches the whole name, so
    // "TailLamp" is not found inside a longer child name.
    at = xml.find(">" + name + "</ChildName>", at);
    if (at == std::string::npos) return {};
    // Moves past the start of this match, or the next round would find the same entry again. For
    // occurrence 2 the loop therefore ends on the second entry of that name.
    at += 1;
  }
  // The block runs from the name to the end of that child, which keeps the matrix numbers of later
  // entries out. If no end tag follows, the count wraps to a large number and substr takes the
  // rest of the text.
  const size_t end = xml.find("</cEntityContainerBlueprint-sChild>", at);
  const std::string block = xml.substr(at, end - at);
  // Static, so the pattern is compiled once for all calls. It wants a space after the e, so it
  // matches elements that carry attributes; the captured group is the number between the tags.
  static const std::regex element("<e [^>]*>([^<]*)</e>");
  std::vector<double> values;
  for (auto it = std::sregex_iterator(block.begin(), block.end(), element); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod((*it)[1].str()));
  // Any other count gives an empty vector, the same result as an entry that is not found, so
  // callers need to test for just one kind of failure.
  if (values.size() != 16) return {};
  return values;
}
// X, Y and Z of the entry: the 13th to 15th elements.
std::vector<double> PlaceOf(const std::string& xml, const std::string& name, int occurrence = 1) {
  const std::vector<double> m = MatrixOf(xml, name, occurrence);
  // Passed on as empty, which Near then rejects against three expected numbers, so an absent lamp
  // fails the test instead of reading outside the vector.
  if (m.empty()) return {};
  return {m[12], m[13], m[14]};
}
bool Near(const std::vector<double>& got, const std::vector<double>& want) {
  // Compared first, because the loop below would find no difference in an empty result and would
  // index past the end of a shorter want.
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::abs(got[i] - want[i]) > 1e-4) return false;
  return true;
}

// The lamp blueprint an entry names: provider, product and the rest.
bool NamesLamp(const std::string& xml, const std::string& provider, const std::string& product, const std::string& rest) {
  // The three parts are looked for anywhere in the text. The result says that they occur in the
  // blueprint, not that they stand in the same entry.
  return Has(xml, ">" + provider + "</Provider>") && Has(xml, ">" + product + "</Product>") &&
         Has(xml, ">" + rest + "</BlueprintID>");
}

// Queues answers for the two lamp dialogs. Call a helper before the menu handler: it registers
// what to do when the dialog shows and returns at once.
class Lamps : public ChildStockTest {
 protected:
  // Answers the head-light dialog when it shows: the light row and the train type
  // (places from 1; 0 chooses none), then OK or Cancel.
  static void AnswerHead(int light, int type, bool ok = true, std::function<void(dlgHead&)> look = {}) {
    // Captured by value, because the lambda runs after AnswerHead has returned and its parameters
    // are gone. References held inside look must still live until the menu call.
    WhenShown<dlgHead>([=](dlgHead& d) {
      // Runs before anything is selected, so the checks see the dialog as the command filled it.
      if (look) look(d);
      // Places count from 1 and list items from 0: light 2 selects item 1, and 0 leaves the list
      // without a choice.
      if (light) d.List1->item(light - 1)->setSelected(true);
      if (type) d.List2->item(type - 1)->setSelected(true);
      (ok ? d.OKButton : d.CancelButton)->click();
    });
  }
  // Unlike the places of AnswerHead, gridRow counts from 0, and a negative value chooses no row.
  static void AnswerTail(long gridRow, bool ok = true, std::function<void(dlgTail&)> look = {}) {
    WhenShown<dlgTail>([=](dlgTail& d) {
      if (look) look(d);
      if (gridRow >= 0) d.List1->SetIsSelected(gridRow, true);
      (ok ? d.OKButton : d.CancelButton)->click();
    });
  }
  // The path the command is expected to write for kLoco: the suffix goes between the stem and the
  // ending, so "_Rear" gives class37_Rear.bin in the same folder.
  std::string Copy(const std::string& suffix) { return "Veld\\Locos\\class37" + suffix + ".bin"; }
};

}  // namespace

// ---- head lights ----------------------------------------------------------------------------

TEST_F(Lamps, HeadLightsOfEveryTrainType) {
  // One row is selected once and the command is run nine times, once for each train type, so a run
  // must leave the selection and the source blueprint usable for the next one.
  Stock(kLoco, Loco("Class 37", {ChildBlock("Driver")}));
  const std::string original = Bytes(kLoco);
  // A planted cache file. Writing a copy into the folder must remove it, which is checked after
  // the nine runs.
  TempFolders::WriteFile(Assets() / "Veld/Locos/BluePrints.pak", "cache");
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
  w.VSFG1->SetIsSelected(1, true);
  // The order of this table is the order of the dialog's type list, since n picks from both: n = 2
  // chooses the second list item and expects the suffix _Stop-Pass.
  struct Type {
    std::string suffix;
    std::vector<std::string> children;  // the new entries, then the blueprint's own
  } types[] = {
      {"_XP-Pass", {"HeadLamp4", "HeadLamp2", "Driver"}},     {"_Stop-Pass", {"HeadLamp1", "Driver"}},
      {"_XP-Perishable", {"HeadLamp2", "HeadLamp1", "Driver"}}, {"_XP-Freight", {"HeadLamp4", "HeadLamp1", "Driver"}},
      {"_Thru-Freight", {"HeadLamp3", "HeadLamp1", "Driver"}}, {"_Light-Engine", {"HeadLamp3", "Driver"}},
      {"_Parcel", {"HeadLamp3", "HeadLamp2", "Driver"}},       {"_Thru-Mineral", {"HeadLamp2", "Driver"}},
      {"_Stop-Freight", {"HeadLamp4", "Driver"}},
  };
  for (int n = 1; n <= 9; ++n) {
    const Type& t = types[n - 1];
    SCOPED_TRACE(t.suffix);
    // Capturing by reference works here because the dialog is answered inside mnuHead_Click below,
    // while t and n of this round still exist.
    AnswerHead(1, n, true, [&](dlgHead& d) {
      EXPECT_EQ(cp1252::FromQString(d.windowTitle()), "text 450");
      EXPECT_EQ(cp1252::FromQString(d.Label1->text()), "Class 37");
      EXPECT_EQ(d.List2->count(), 9);
      EXPECT_EQ(cp1252::FromQString(d.List2->item(n - 1)->text()), assets::lamps::TrainTypes()[static_cast<size_t>(n - 1)].name);
      // A failed ASSERT leaves just this lambda. It keeps item(0) from being read in an empty
      // list, and AnswerHead still goes on to click the button.
      ASSERT_EQ(d.List1->count(), 2) << "the shipped table's two head lamps";
      EXPECT_EQ(cp1252::FromQString(d.List1->item(0)->text()), "Oil lamp white (DRB)");
    });
    // Must exist before the click: the closing message comes up inside the handler and takes its
    // answer from this script.
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuHead_Click();
    ASSERT_TRUE(Exists(Copy(t.suffix)));
    const std::string xml = Xml(Copy(t.suffix));
    EXPECT_EQ(assets::ChildNames(xml), t.children);
    EXPECT_TRUE(NamesLamp(xml, "Kuju", "RailSimulator", "Scenery\\Animated\\oillamp_white_drb.xml"));
    for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"})
      EXPECT_TRUE(Has(xml, ">Class 37" + t.suffix + "</" + tag + ">")) << tag;
    EXPECT_EQ(NewInternalName, "Class 37" + t.suffix);
    EXPECT_FALSE(Busy(w));
  }
  EXPECT_EQ(Bytes(kLoco), original) << "the selected blueprint stays as it was";
  EXPECT_FALSE(Exists("Veld\\Locos\\BluePrints.pak"));
  for (const auto& e : fs::directory_iterator(At("Veld\\Locos")))
    EXPECT_EQ(e.path().string().find(".bak"), std::string::npos) << "no backups: " << e.path();

  // The positions of the shipped first row: 0.6200, 1.1000, 7.9000, top 2.9500 / 7.8500.
  const std::string pass = Xml(Copy("_XP-Pass"));
  // Positions 4 and 2 share height and depth and differ in the sign of X: the row's 0.6200 becomes
  // -0.62 for HeadLamp4 and stays 0.62 for HeadLamp2.
  EXPECT_TRUE(Near(PlaceOf(pass, "HeadLamp4"), {-0.62, 1.1, 7.9}));
  EXPECT_TRUE(Near(PlaceOf(pass, "HeadLamp2"), {0.62, 1.1, 7.9}));
  // Position 1 is the top lamp: X is 0, and height and depth come from the row's separate top
  // pair, 2.95 and 7.85.
  EXPECT_TRUE(Near(PlaceOf(Xml(Copy("_Stop-Pass")), "HeadLamp1"), {0.0, 2.95, 7.85}));
  // Position 3 is the lower middle lamp. As column 7 is zero here, its depth falls back to the
  // row's ordinary 7.9; the next test has a row where column 7 is used.
  EXPECT_TRUE(Near(PlaceOf(Xml(Copy("_Light-Engine")), "HeadLamp3"), {0.0, 1.1, 7.9})) << "column 7 is 0.0000";
  // The scale placeholder of every entry is 1.
  EXPECT_EQ(pass.find("777777"), std::string::npos);
}

TEST_F(Lamps, TheSecondLightRowTwoRowsAndARepeatedRun) {
  // An empty child list and a filled one go through the same run, so both ways of putting an entry
  // in front are covered.
  Stock(kLoco, Loco("Class 37", {}, true));  // <Children/>
  Stock("Veld\\Locos\\class20.bin", Loco("Class 20", {ChildBlock("Cab")}));
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37"), Row("Veld", "Locos", "class20.bin", "Class 20")});
  SelectAll(w);
  int shown = 0;
  for (int run = 0; run < 2; ++run) {
    AnswerHead(2, 6, true, [&](dlgHead& d) {
      ++shown;
      EXPECT_EQ(cp1252::FromQString(d.Label1->text()), "Class 37") << "the first selected row's name";
      EXPECT_EQ(d.List1->count(), 2) << "a new dialog each run";
    });
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuHead_Click();
  }
  EXPECT_EQ(shown, 2) << "one dialog per run, for both rows";
  // Column 7 of the second row is 8.1000: position 3 takes it; the pack's lamp is named.
  const std::string empty = Xml(Copy("_Light-Engine"));
  EXPECT_EQ(assets::ChildNames(empty), std::vector<std::string>{"HeadLamp3"}) << "the empty list was opened";
  EXPECT_TRUE(NamesLamp(empty, "Tamsel", "Lamps", "Scenery\\Animated\\marker_white.xml"));
  const std::vector<double> place = PlaceOf(empty, "HeadLamp3");
  // Stops the test before place[2] is read if the entry or its matrix was not found.
  ASSERT_EQ(place.size(), 3u);
  EXPECT_NEAR(place[2], 8.1, 1e-4);
  EXPECT_EQ(assets::ChildNames(Xml("Veld\\Locos\\class20_Light-Engine.bin")),
            (std::vector<std::string>{"HeadLamp3", "Cab"}));
  // Two stocked blueprints with one copy each make 4. A second run that chose fresh names instead
  // of replacing would raise the count.
  size_t copies = 0;
  for (const auto& e : fs::directory_iterator(At("Veld\\Locos"))) copies += e.path().extension() == ".bin";
  EXPECT_EQ(copies, 4u) << "the second run replaced the first run's copies";
}

TEST_F(Lamps, CancelFrameCloseAndALightWithoutTrainTypeWriteNothing) {
  Stock(kLoco, Loco("Class 37", {ChildBlock("Driver")}));
  TempFolders::WriteFile(Assets() / "Veld/Locos/BluePrints.pak", "cache");
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
  w.VSFG1->SetIsSelected(1, true);
  // Four ways to leave the dialog without a full choice. Each answer is a function, because it has
  // to be queued just before its own run and not when the table is built.
  struct Case {
    const char* what;
    std::function<void()> answer;
  } cases[] = {
      {"Cancel", [] { AnswerHead(1, 1, false); }},
      {"closed by its frame", [] { WhenShown<dlgHead>([](dlgHead& d) { d.close(); }); }},
      {"a light but no train type", [] { AnswerHead(1, 0); }},
      {"a train type but no light", [] { AnswerHead(0, 3); }},
  };
  for (const Case& c : cases) {
    c.answer();
    ui::Script script;  // no final message
    w.mnuHead_Click();
    EXPECT_FALSE(Busy(w)) << c.what;
    // A closed dialog may be destroyed or merely hidden; both count as gone.
    EXPECT_TRUE(!ui::OpenWindow<dlgHead>() || !ui::OpenWindow<dlgHead>()->isVisible()) << c.what;
  }
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(At("Veld\\Locos"))) files += e.path().extension() == ".bin";
  EXPECT_EQ(files, 1u) << "nothing written, not even over the selected blueprint";
  // The cache file goes when a copy is written, so it has to survive runs that write nothing.
  EXPECT_TRUE(Exists("Veld\\Locos\\BluePrints.pak"));
}

// The closing message keeps its own text and says what else was done: the new file
// written beside the selected blueprint and, the first time, the light pack installed.
TEST_F(Lamps, TheClosingMessageNamesTheNewFileAndThePackInstalled) {
  Stock(kLoco, Loco("Class 37", {ChildBlock("Driver")}));
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
  // The order matters: the first round installs the pack, and that is what makes the second round
  // start with the lamp present.
  for (bool packMissing : {true, false}) {
    SCOPED_TRACE(packMissing);
    EXPECT_EQ(Exists(kHeadLamp), !packMissing);
    w.VSFG1->SetIsSelected(1, true);
    AnswerHead(1, 6);
    ui::Script script;
    // The path is that of the copy. The second round writes the same file again and its message
    // still lists it as new.
    script.Answer(ui::vbOK, "text 445\r\n\r\nThis new file was written:\r\n" + At(Copy("_Light-Engine")).string());
    w.mnuHead_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    const std::string told = script.Shown().back().text;
    // Compared with packMissing instead of just expected, so the second round also proves that the
    // sentence is absent.
    EXPECT_EQ(Has(told, "was missing, so the light pack was installed into\r\n" + Assets().string()), packMissing)
        << told;
  }
}

TEST_F(Lamps, ThePackIsMergedOnlyWhenItsReferenceLampIsMissing) {
  Stock(kLoco, Loco("Class 37", {ChildBlock("Driver")}));
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
  ASSERT_FALSE(Exists(kHeadLamp));
  {
    ui::Script script;
    // No row is marked, so the command ends with this message, yet the lamps are there afterwards.
    script.Answer(ui::vbOK, "text 444");  // merged before the selection is read
    w.mnuHead_Click();
  }
  ASSERT_TRUE(Exists(kHeadLamp));
  // The pack's lamps are blueprints made by the converter.
  EXPECT_TRUE(Has(Xml(kHeadLamp), ">oillamp_white_drb</Name>"));
  EXPECT_TRUE(Has(Xml(kTailLamp), ">Zugschlusslaterne</Name>"));
  EXPECT_TRUE(Has(Xml("Tamsel\\Lamps\\Scenery\\Animated\\tail_red_pair.bin"), "tail_red_pair"));

  // With the reference lamp there, nothing is copied: a lamp removed since stays away,
  // and the light check then names it.
  fs::remove(At("Tamsel\\Lamps\\Scenery\\Animated\\marker_white.bin"));
  w.VSFG1->SetIsSelected(1, true);
  {
    ui::Script script;
    // No dialog answer is queued, because the light check ends the command before the dialog would
    // open.
    script.Answer(ui::vbOK, "You do not appear to have the Light files installed:-\r\n"
                            "Tamsel\\Lamps\\Scenery\\Animated\\marker_white.bin");
    w.mnuHead_Click();
  }
  EXPECT_FALSE(Exists("Tamsel\\Lamps\\Scenery\\Animated\\marker_white.bin"));
  EXPECT_EQ(ui::OpenWindow<dlgHead>(), nullptr) << "the dialog is not shown";

  // The tail command tests its own reference lamp: missing, the pack comes again.
  fs::remove(At(kTailLamp));
  // Cancelled without a row: the pack is merged before the dialog is answered, so cancelling does
  // not undo it.
  AnswerTail(-1, false);
  w.mnuTail_Click();
  EXPECT_TRUE(Exists(kTailLamp));
  EXPECT_TRUE(Exists("Tamsel\\Lamps\\Scenery\\Animated\\marker_white.bin")) << "the whole pack was merged";
}

// ---- tail lights ----------------------------------------------------------------------------

TEST_F(Lamps, TailLightsSingleAndMirroredFromTheShippedTable) {
  Stock("Veld\\Wagons\\van.bin", Loco("Brake van", {ChildBlock("Guard")}, false, "cWagonBlueprint"));
  Stock("Veld\\Wagons\\open.bin", Loco("Open", {}, true, "cWagonBlueprint"));
  frmAssets& w = Open({Row("Veld", "Wagons", "van.bin", "Brake van"), Row("Veld", "Wagons", "open.bin", "Open")});
  SelectAll(w);
  // Grid row 1 holds a single lamp with suffix _Rear and row 2 a mirrored pair with suffix
  // _TailLamps. The suffixes differ, so both sets of copies remain for the checks below.
  for (const long gridRow : {1L, 2L}) {
    AnswerTail(gridRow, true, [](dlgTail& d) {
      EXPECT_EQ(cp1252::FromQString(d.windowTitle()), "text 448");
      EXPECT_EQ(cp1252::FromQString(d.Label2->text()), "text 449");
      EXPECT_EQ(cp1252::FromQString(d.Label1->text()), "Brake van");
      ASSERT_EQ(d.List1->Rows(), 3) << "the tail rows only";
      // The grid has no heading row: its row 0 carries number 1, and the numbering counts the tail
      // rows alone.
      for (long r = 0; r < 3; ++r) EXPECT_EQ(d.List1->TextMatrix(r, 1), std::to_string(r + 1));
      EXPECT_EQ(d.List1->TextMatrix(1, 0), "Oil tail lamp red");
    });
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuTail_Click();
  }
  const std::string rear = Xml("Veld\\Wagons\\van_Rear.bin");
  EXPECT_EQ(assets::ChildNames(rear), (std::vector<std::string>{"TailLamp", "Guard"}));
  EXPECT_TRUE(NamesLamp(rear, "Tamsel", "Lamps", "Scenery\\Animated\\oillamp_red.xml"));
  EXPECT_TRUE(Near(PlaceOf(rear, "TailLamp"), {0.55, 1.1, -7.9}));
  for (const char* tag : {"Name", "English", "Spanish"}) EXPECT_TRUE(Has(rear, ">Brake van_Rear</" + std::string(tag) + ">"));
  EXPECT_EQ(assets::ChildNames(Xml("Veld\\Wagons\\open_Rear.bin")), std::vector<std::string>{"TailLamp"});

  const std::string pair = Xml("Veld\\Wagons\\van_TailLamps.bin");
  // A mirrored row adds two entries of the same name in front of the blueprint's own children,
  // which is why MatrixOf takes an occurrence.
  EXPECT_EQ(assets::ChildNames(pair), (std::vector<std::string>{"TailLamp", "TailLamp", "Guard"}));
  EXPECT_TRUE(Near(PlaceOf(pair, "TailLamp", 1), {0.6, 1.05, -7.95}));
  EXPECT_TRUE(Near(PlaceOf(pair, "TailLamp", 2), {-0.6, 1.05, -7.95})) << "the mirrored lamp";
  const std::vector<double> m = MatrixOf(pair, "TailLamp");
  ASSERT_EQ(m.size(), 16u);
  EXPECT_NEAR(m[0], 0.8, 1e-4) << "column 8 in place of 777777";
  // Left by the last copy of the last run: the second selected row with the suffix of grid row 2.
  EXPECT_EQ(NewInternalName, "Open_TailLamps");
}

TEST_F(Lamps, TailTableRowsSuffixesAndAMissingTable) {
  Stock("Veld\\Wagons\\van.bin", Loco("Brake van", {ChildBlock("Guard")}, false, "cWagonBlueprint"));
  const std::string lamp = "Kuju\\RailSimulator\\Scenery\\Animated\\Zugschlusslaterne.bin";
  // Replaces the shipped table. Three of its six lines reach the grid: Left pair as row 0, No
  // suffix as row 1 and Escape as row 2. The comment, the head row and the row with nine fields
  // are left out.
  Template("UKLights.txt",
           "// tail rows around a head row; a short row is passed over\r\n"
           "Left pair," + lamp + ",-0.5000,1.2,-8,0,0,0,1.5,2,_Left\r\n"
           "Head,Kuju\\RailSimulator\\Scenery\\Animated\\oillamp_white_drb.bin,0.6,1.1,7.9,2.9,7.8,0.0000,\r\n"
           "Too short,Missing\\lamp.bin,0.5,1,2,0,0,0,1.0\r\n"
           "No suffix," + lamp + ",0.5,1.2,-8,0,0,0,1.0,1,\r\n"
           "Escape," + lamp + ",0.5,1.2,-8,0,0,0,1.0,1,\\..\\..\\x\r\n");
  frmAssets& w = Open({Row("Veld", "Wagons", "van.bin", "Brake van")});
  w.VSFG1->SetIsSelected(1, true);

  AnswerTail(0, true, [](dlgTail& d) {
    ASSERT_EQ(d.List1->Rows(), 3);
    EXPECT_EQ(d.List1->TextMatrix(2, 0), "Escape");
  });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuTail_Click();
  }
  // The row's own position comes first and the mirrored one second, whatever the sign of X.
  const std::string left = Xml("Veld\\Wagons\\van_Left.bin");
  EXPECT_TRUE(Near(PlaceOf(left, "TailLamp", 1), {-0.5, 1.2, -8}));
  EXPECT_TRUE(Near(PlaceOf(left, "TailLamp", 2), {0.5, 1.2, -8})) << "a negative X mirrors to a positive one";

  struct Case {
    long gridRow;
    const char* message;  // empty: none
  } cases[] = {
      {1, "has no suffix"},
      {2, "which cannot end a file name"},
      {-1, ""},  // OK with no row chosen
  };
  for (const Case& c : cases) {
    const std::string before = Bytes("Veld\\Wagons\\van.bin");
    AnswerTail(c.gridRow);
    ui::Script script;
    // An empty text means that no message is expected, so nothing is queued for that case.
    if (*c.message) script.Answer(ui::vbOK, c.message);
    w.mnuTail_Click();
    EXPECT_EQ(Bytes("Veld\\Wagons\\van.bin"), before) << c.gridRow;
  }
  size_t files = 0;
  // Appended to van, the suffix \..\..\x would climb out of Wagons and give Veld\x.bin, so the
  // whole simulator folder is searched and not just the wagon folder.
  for (const auto& e : fs::recursive_directory_iterator(Sim())) files += e.path().filename() == "x.bin";
  EXPECT_EQ(files, 0u);

  // Both commands read this one table, so with it gone each must stop with a message, before a
  // dialog, and must not stay busy.
  fs::remove(Program() / "Templates" / "UKLights.txt");
  for (const std::function<void()>& run : std::vector<std::function<void()>>{[&] { w.mnuTail_Click(); },
                                                                             [&] { w.mnuHead_Click(); }}) {
    ui::Script script;
    script.Answer(ui::vbOK, "could not be found");
    run();
    EXPECT_FALSE(Busy(w));
  }
}

TEST_F(Lamps, ABlueprintWithoutAChildListGetsNoCopy) {
  // This blueprint has no Children element at all, unlike van.bin, whose list exists but is empty.
  // It stands first, so the copy of van.bin proves that the loop goes on after a refusal.
  Stock("Veld\\Wagons\\plain.bin", Blueprint("cWagonBlueprint", Element("Name", "Plain") + RailVehicle()));
  Stock("Veld\\Wagons\\van.bin", Loco("Brake van", {}, true, "cWagonBlueprint"));
  frmAssets& w = Open({Row("Veld", "Wagons", "plain.bin", "Plain"), Row("Veld", "Wagons", "van.bin", "Brake van")});
  SelectAll(w);
  AnswerTail(1);
  ui::Script script;
  script.Answer(ui::vbOK, "plain.bin\r\n    It has no child list");
  w.mnuTail_Click();
  EXPECT_FALSE(Exists("Veld\\Wagons\\plain_Rear.bin"));
  EXPECT_TRUE(Exists("Veld\\Wagons\\van_Rear.bin")) << "the next row is handled";
}

TEST_F(Lamps, WithoutAnEntryTemplateTheCopyGetsOnlyItsNewNames) {
  Stock(kLoco, Loco("Class 37", {}, true));
  // The new child entries are built from this template. Without it the command still writes the
  // copy and renames it, but puts no lamp in.
  fs::remove(Program() / "Templates" / "UKCode.txt");
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
  w.VSFG1->SetIsSelected(1, true);
  AnswerHead(1, 2);
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuHead_Click();
  const std::string xml = Xml(Copy("_Stop-Pass"));
  EXPECT_TRUE(assets::ChildNames(xml).empty());
  EXPECT_TRUE(Has(xml, ">Class 37_Stop-Pass</German>"));
}

// ---- both commands over many rows ---------------------------------------------------------

// Each lamp command over one selection keeps what it wrote row by row: every copy beside
// its blueprint with the lamps and its row's name, the blueprint on two rows copied twice
// (the copy as the one row makes it), a copy a later row selects read as the earlier row
// wrote it, no backup and nothing staged anywhere, the window's name that of the last
// copy, and the closing list naming the blueprint that cannot be read and the one
// without a child list, in row order.
TEST_F(Lamps, EveryRowGetsItsCopyInTurnAndTheClosingListKeepsRowOrder) {
  struct Case {
    const char* what;
    // A pointer to the menu handler lets one test body run both commands over the same seven rows.
    void (frmAssets::*command)();
    std::function<void()> answer;
    std::string suffix;
    std::vector<std::string> lamps;  // the new entries of one copy
  };
  const std::vector<Case> cases = {
      {"head lights", &frmAssets::mnuHead_Click, [] { AnswerHead(1, 6); }, "_Light-Engine", {"HeadLamp3"}},
      {"tail lights", &frmAssets::mnuTail_Click, [] { AnswerTail(1); }, "_Rear", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stock("Veld\\Locos\\a.bin", Loco("Loco A", {ChildBlock("Cab")}));
    Stock("Veld\\Locos\\twice.bin", Loco("Loco T", {}, true));
    Stock("Veld\\Locos\\plain.bin", Blueprint("cEngineBlueprint", Element("Name", "Plain") + RailVehicle()));
    TempFolders::WriteFile(At("Veld\\Locos\\broken.bin"), "no blueprint");
    Stock("Veld\\Locos\\z.bin", Loco("Loco Z", {ChildBlock("Driver")}));
    std::vector<std::string> originals;
    for (const char* f : {"a", "twice", "plain", "z"}) originals.push_back(Bytes(std::string("Veld\\Locos\\") + f + ".bin"));
    // Row 6 names a file that does not exist until row 1 has been worked, so the rows must be read
    // one at a time and in order. Rows 2 and 5 share a blueprint and therefore write the same
    // copy.
    frmAssets& w = Open({Row("Veld", "Locos", "a.bin", "A1"), Row("Veld", "Locos", "twice.bin", "T1"),
                         Row("Veld", "Locos", "broken.bin", "B"), Row("Veld", "Locos", "plain.bin", "P"),
                         Row("Veld", "Locos", "twice.bin", "T2"), Row("Veld", "Locos", "a" + c.suffix + ".bin", "A2"),
                         Row("Veld", "Locos", "z.bin", "Z")});
    SelectAll(w);
    c.answer();
    ui::Script script;
    // The two are broken.bin, which cannot be read, and plain.bin, which has no child list.
    script.Answer(ui::vbOK, "These 2 file(s) were left as they were");
    (w.*c.command)();
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_FALSE(script.Shown().empty());
    const std::string closing = script.Shown().back().text;
    // If broken.bin is not named at all, find gives the largest value there is and the comparison
    // fails as well.
    EXPECT_LT(closing.find("broken.bin"), closing.find("plain.bin")) << closing;
    EXPECT_NE(closing.find("It has no child list"), std::string::npos) << closing;
    EXPECT_EQ(closing.find("twice"), std::string::npos) << closing;

    const std::string a = Xml("Veld\\Locos\\a" + c.suffix + ".bin");
    const std::string twice = Xml("Veld\\Locos\\twice" + c.suffix + ".bin");
    const std::string again = Xml("Veld\\Locos\\a" + c.suffix + c.suffix + ".bin");
    const std::string z = Xml("Veld\\Locos\\z" + c.suffix + ".bin");
    // The lamp entries each copy gains (the tail light's come from the shipped table).
    const size_t added = assets::ChildNames(a).size() - 1;
    ASSERT_GT(added, 0u);
    if (!c.lamps.empty()) { EXPECT_EQ(assets::ChildNames(a), (std::vector<std::string>{"HeadLamp3", "Cab"})); }
    EXPECT_EQ(assets::ChildNames(twice).size(), added) << "the blueprint's own list was empty";
    // Row 6 copies the copy of row 1, so lamps are added twice to the one original child. With one
    // lamp a run that gives 3 names.
    EXPECT_EQ(assets::ChildNames(again).size(), 2 * added + 1) << "read as the earlier row wrote it";
    EXPECT_EQ(assets::ChildNames(z).size(), added + 1);
    // The new name is built from the grid's Name column, A1, and not from the blueprint's own
    // name, Loco A.
    EXPECT_TRUE(Has(a, ">A1" + c.suffix + "</English>"));
    EXPECT_TRUE(Has(twice, ">T2" + c.suffix + "</English>")) << "the later row's copy stands";
    EXPECT_TRUE(Has(again, ">A2" + c.suffix + "</English>"));
    EXPECT_TRUE(Has(z, ">Z" + c.suffix + "</German>"));
    EXPECT_EQ(NewInternalName, "Z" + c.suffix);
    EXPECT_FALSE(Exists("Veld\\Locos\\plain" + c.suffix + ".bin"));
    EXPECT_FALSE(Exists("Veld\\Locos\\broken" + c.suffix + ".bin"));
    // Walks originals in step with the names, so this list must keep the order in which the bytes
    // were collected above.
    size_t i = 0;
    for (const char* f : {"a", "twice", "plain", "z"})
      EXPECT_EQ(Bytes(std::string("Veld\\Locos\\") + f + ".bin"), originals[i++]) << f;
    EXPECT_EQ(Bytes("Veld\\Locos\\broken.bin"), "no blueprint");
    for (const auto& e : fs::directory_iterator(At("Veld\\Locos"))) {
      EXPECT_EQ(e.path().string().find(".bak"), std::string::npos) << e.path();
      EXPECT_EQ(e.path().string().find(".veldane-new"), std::string::npos) << e.path();
    }
    EXPECT_FALSE(Busy(w));
    NextCase(w);
  }
}
