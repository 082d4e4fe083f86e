/*
 * Checks how lamp data becomes text inside a blueprint, and how a dialog names the item to be
 * saved. A comma-separated light table is split into fields, filtered by kind and stored in shared
 * rows; the columns of one row, put into a template, then give head or tail lamp entries, and a
 * blueprint is split at its child list to take them. Further tests list, remove and rename entries
 * of such a list. The dialog tests work through two shared names: they hold the proposals before
 * the dialog loads and receive the answers when OK is clicked, so a test must set them first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/AssetsShared.h"
#include "assets/ChildEntries.h"
#include "assets/LampEntries.h"
#include "assets/dlgCoachName.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/PlainName.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"

namespace lamps = assets::lamps;
using lamps::LightKind;

namespace {

// Fills the leading columns in order and leaves the rest empty, so a head lamp row can be given
// with eight fields. The index is not checked, so the list must not be longer than a row.
lamps::LightRow RowOf(const std::vector<std::string>& fields) {
  lamps::LightRow row{};
  for (size_t i = 0; i < fields.size(); ++i) row[i] = fields[i];
  return row;
}

// Stands in for the lamp file check where a missing lamp is not the point of the test.
auto Everything = [](const std::string&) { return true; };

}  // namespace

// ---- the light table -----------------------------------------------------------------

TEST(LightTable, FieldsKindsAndTheRestOfTheLine) {
  // The split stops at the tenth comma: field 10 takes the rest of the line, so
  // "_Rear,with,commas" stays one suffix instead of losing its end.
  lamps::LightFields f;
  ASSERT_TRUE(lamps::SplitLightRow("Tail, P\\Q\\lamp.bin ,0.5,1,2,0,0,0,0.9,2,_Rear,with,commas", f));
  EXPECT_EQ(f[0], "Tail");
  EXPECT_EQ(f[1], " P\\Q\\lamp.bin ");  // trimmed only when stored
  EXPECT_EQ(f[10], "_Rear,with,commas");
  EXPECT_EQ(lamps::KindOf(f), LightKind::Tail);

  // Rows with fewer commas than their kind needs are passed over.
  struct Case {
    const char* line;
    bool usable;
  } cases[] = {
      {"Head,a.bin,1,2,3,4,5,6", false},         // eight fields, seven commas: too short
      {"Head,a.bin,1,2,3,4,5,6,", true},         // eight commas
      {"Tail,a.bin,1,2,3,0,0,0,1,2", false},     // nine commas, field 6 "0"
      {"Tail,a.bin,1,2,3,0,0,0,1,2,", true},     // ten commas, an empty suffix
      {"", false},
      {"just a name", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lamps::SplitLightRow(c.line, f), c.usable) << c.line;
}

// One text is read three times: for heads, for tails, and with one lamp reported missing. The
// first line has eight commas, enough for a head row, so only its leading slashes keep it out.
// "Short tail" also has eight, but its field 6 is "0", so it counts as a tail row and needs ten.
TEST(LightTable, CommentsKindsTheLightCheckAndTheStoredForm) {
  const std::string text =
      "// a comment, never checked: Missing\\lamp.bin,1,2,3,4,5,6,7\r\n"
      " // a blank first: a data row too short for its kind\r\n"
      "Head one , Kuju\\RS\\lampA.bin ,0.6200,1.1000,7.9000,2.9,7.8,0.0000,\r\n"
      "Tail one,Kuju\\RS\\lampB.bin,0.5,1,2,0,0,0,1.0,2,_Rear\r\n"
      "Short tail,Missing\\lamp.bin,0.5,1,2,0,0,0,1.0\r\n"
      "Head two,Kuju\\RS\\lampC.bin,0.6,1.1,7.9,2.9,7.8,8.1,,,";  // no line break at the end
  std::vector<std::string> checked;
  // Records each lamp it is asked about and accepts it, so the read runs to the end and the list
  // shows which rows were checked and in what form.
  auto exists = [&](const std::string& lamp) {
    checked.push_back(lamp);
    return true;
  };
  // The rows come back trimmed and with ".bin" turned into ".xml": " Kuju\RS\lampA.bin " is
  // checked as written but returned as "Kuju\RS\lampA.xml".
  const lamps::LightTableRead heads = lamps::ReadLightTable(text, LightKind::Head, exists);
  ASSERT_EQ(heads.outcome, lamps::LightTableRead::Read);
  ASSERT_EQ(heads.rows.size(), 2u);
  EXPECT_EQ(heads.rows[0][0], "Head one");
  EXPECT_EQ(heads.rows[0][1], "Kuju\\RS\\lampA.xml");
  EXPECT_EQ(heads.rows[1][0], "Head two");
  // Every usable row is checked, tail rows too, with field 1 as written.
  EXPECT_EQ(checked, (std::vector<std::string>{" Kuju\\RS\\lampA.bin ", "Kuju\\RS\\lampB.bin", "Kuju\\RS\\lampC.bin"}));

  const lamps::LightTableRead tails = lamps::ReadLightTable(text, LightKind::Tail, Everything);
  ASSERT_EQ(tails.rows.size(), 1u);
  EXPECT_EQ(tails.rows[0][1], "Kuju\\RS\\lampB.xml");
  EXPECT_EQ(tails.rows[0][10], "_Rear");

  // Heads are asked for, yet the missing lamp belongs to a tail row. It still fails the whole
  // read, and "Head one", which had passed before it, is not returned either.
  const lamps::LightTableRead missing =
      lamps::ReadLightTable(text, LightKind::Head, [](const std::string& lamp) { return lamp != "Kuju\\RS\\lampB.bin"; });
  EXPECT_EQ(missing.outcome, lamps::LightTableRead::LampMissing);
  EXPECT_EQ(missing.missingLamp, "Kuju\\RS\\lampB.bin");
  EXPECT_TRUE(missing.rows.empty());
}

TEST(LightTable, StoredRowsGrowPastFiftyAndLaterRowsKeepOlderContents) {
  // The table is shared state that outlives a test, so it is emptied first; otherwise rows left by
  // another test would decide the sizes below.
  LightTable.clear();
  std::vector<lamps::LightFields> many(60);
  for (size_t i = 0; i < many.size(); ++i) many[i] = {"Lamp " + std::to_string(i + 1), "P\\Q\\x.xml", "1", "2", "3",
                                                       "4", "5", "6", "7", "8", "_S"};
  lamps::StoreLightTable(many, LightKind::Tail);
  // Rows are stored from index 1, so 60 lamps need 61 rows and lamp 60 sits at index 60.
  ASSERT_EQ(LightTable.size(), 61u);
  EXPECT_EQ(LightTable[60][0], "Lamp 60");
  EXPECT_EQ(LightTable[60][10], "_S");
  // Storing one row over sixty overwrites just what it covers. Column 8 still holds the "7" of the
  // old tail row although the new row brings "g", and row 2 is untouched, so a reader must not
  // take the table's size for the number of current lamps.
  lamps::StoreLightTable({{"Head", "P\\Q\\h.xml", "a", "b", "c", "d", "e", "f", "g", "h", "i"}}, LightKind::Head);
  EXPECT_EQ(LightTable[1][0], "Head");
  EXPECT_EQ(LightTable[1][7], "f");
  EXPECT_EQ(LightTable[1][8], "7") << "a head row stores columns 0 to 7 only";
  EXPECT_EQ(LightTable[2][0], "Lamp 2");
  LightTable.clear();
  // Even an empty list brings the table to 51 rows, so indexes 1 to 50 exist whatever was stored.
  lamps::StoreLightTable({}, LightKind::Head);
  EXPECT_EQ(LightTable.size(), 51u);
}

// ---- train types and lamp positions --------------------------------------------------

TEST(HeadLamps, TheNineTrainTypes) {
  const lamps::TrainTypeLampList TrainTypeLamps = lamps::TrainTypeLampTable();
  struct Type {
    const char* name;
    int16_t first, second;
    const char* suffix;
  } expected[] = {
      {"Express Passenger", 2, 4, "_XP-Pass"},      {"Stopping Passenger", 1, 0, "_Stop-Pass"},
      {"Express Perishable", 1, 2, "_XP-Perishable"}, {"Express Freight", 1, 4, "_XP-Freight"},
      {"Thru Freight", 1, 3, "_Thru-Freight"},       {"Light Engine", 3, 0, "_Light-Engine"},
      {"Parcels", 2, 3, "_Parcel"},                  {"Thru Mineral", 2, 0, "_Thru-Mineral"},
      {"Stopping Freight", 4, 0, "_Stop-Freight"},
  };
  // The name list counts from 0, while the lamp table and the suffix function count from 1, hence
  // the n - 1 for the names alone. Columns 1 and 2 of the lamp table hold the type's two numbers,
  // with 0 as the second for a type that has one.
  for (int n = 1; n <= 9; ++n) {
    const Type& t = expected[n - 1];
    EXPECT_STREQ(lamps::TrainTypes()[static_cast<size_t>(n - 1)].name, t.name);
    EXPECT_EQ(TrainTypeLamps[static_cast<size_t>(n)][1], t.first) << t.name;
    EXPECT_EQ(TrainTypeLamps[static_cast<size_t>(n)][2], t.second) << t.name;
    EXPECT_EQ(lamps::TrainTypeSuffix(n), t.suffix);
  }
  // Row 0 belongs to no train type and holds 0; numbers outside 1 to 9 give an empty suffix rather
  // than an error.
  EXPECT_EQ(TrainTypeLamps[0][1], 0);
  EXPECT_EQ(lamps::TrainTypeSuffix(0), "") << "no train type, no suffix";
  EXPECT_EQ(lamps::TrainTypeSuffix(10), "");
}

TEST(HeadLamps, PositionsFromTheRow) {
  // Columns 2 to 4 are the X, Y and Z of position 2. Position 4 uses the same three with X
  // mirrored, position 1 takes Y and Z from columns 5 and 6, and position 3 takes Y from column 3.
  const lamps::LightRow row = RowOf({"n", "P\\Q\\l.xml", "0.6200", "1.1000", "7.9000", "2.9500", "7.8500", "0.0000"});
  struct Case {
    int position;
    std::string x, y, z;
  } cases[] = {
      {1, "0.0000", "2.9500", "7.8500"},
      {2, "0.6200", "1.1000", "7.9000"},
      {3, "0.0000", "1.1000", "7.9000"},  // column 7 "0.0000": the Z of column 4
      {4, "-0.6200", "1.1000", "7.9000"},
  };
  for (const Case& c : cases) {
    const lamps::Position p = lamps::LampPosition(row, c.position);
    EXPECT_EQ(p.x + " " + p.y + " " + p.z, c.x + " " + c.y + " " + c.z) << c.position;
  }
  lamps::LightRow other = row;
  // A value other than "0.0000" in column 7 replaces the Z of column 4, so position 3 moves from
  // 7.9000 to 8.1000.
  other[7] = "8.1000";
  EXPECT_EQ(lamps::LampPosition(other, 3).z, "8.1000");
  // Mirroring works on the text: the blanks are trimmed and the minus sign is dropped, so " -0.5 "
  // becomes "0.5". The digits are not reformatted.
  other[2] = " -0.5 ";
  EXPECT_EQ(lamps::LampPosition(other, 4).x, "0.5") << "a negative X is mirrored, not given a second sign";
}

TEST(HeadLamps, EntryReplacementsInOrderIgnoringCase) {
  // "headlamp" in any case takes the number; the lamp's provider is cut at the first
  // backslash, its product at the second, the rest is the blueprint below the product.
  const std::string templ =
      "<ChildName>HEADLAMP</ChildName><P>444444</P><Q>555555</Q><B>666666</B>"
      "<S>777777 777777</S><X>111111</X><Y>222222</Y><Z>333333</Z>";
  const lamps::LightRow row = RowOf({"n", "Kuju\\RailSimulator\\Scenery\\Animated\\oillamp_white_drb.xml", "0.62",
                                     "1.1", "7.9", "2.9", "7.8", "0.0000"});
  // Position 4 gives both the number in the name and the mirrored X, "-0.62". Both 777777 marks
  // become "1.0000", so a mark is replaced wherever it occurs, not just the first time.
  EXPECT_EQ(lamps::HeadLampEntry(templ, row, 4),
            "<ChildName>HeadLamp4</ChildName><P>Kuju</P><Q>RailSimulator</Q>"
            "<B>Scenery\\Animated\\oillamp_white_drb.xml</B><S>1.0000 1.0000</S><X>-0.62</X><Y>1.1</Y><Z>7.9</Z>");
  EXPECT_EQ(lamps::HeadLampEntry("", row, 1), "") << "a missing template gives an empty entry";
}

// Column 8 gives the value for 777777, and "2" in column 9 asks for a second entry that differs in
// the sign of X alone. With "1" or nothing there, the second text is empty. Unlike head lamps,
// tail lamps get no number after the name.
TEST(TailLamps, SingleAndMirroredEntries) {
  const std::string templ = "<N>HeadLamp</N><S>777777</S><X>111111</X><Y>222222</Y><Z>333333</Z>";
  struct Case {
    std::string x, pair;
    std::string firstX, secondX;  // secondX empty: no mirrored entry
  } cases[] = {
      {"0.5000", "2", "0.5000", "-0.5000"},
      {"-0.5000", "2", "-0.5000", "0.5000"},
      {"0.5000", "", "0.5000", ""},
      {"0.5000", "1", "0.5000", ""},
  };
  for (const Case& c : cases) {
    const lamps::LightRow row = RowOf({"t", "P\\Q\\r.xml", c.x, "1.2", "-7.9", "0", "0", "0", "0.80", c.pair, "_R"});
    const auto [entry, mirrored] = lamps::TailLampEntries(templ, row);
    EXPECT_EQ(entry, "<N>TailLamp</N><S>0.80</S><X>" + c.firstX + "</X><Y>1.2</Y><Z>-7.9</Z>") << c.x << c.pair;
    if (c.secondX.empty()) {
      EXPECT_EQ(mirrored, "") << c.x << c.pair;
    } else {
      EXPECT_EQ(mirrored, "<N>TailLamp</N><S>0.80</S><X>" + c.secondX + "</X><Y>1.2</Y><Z>-7.9</Z>");
    }
  }
}

TEST(LampText, InsertionPointAndSuffixes) {
  // The search starts at the container component and ignores case, so the earlier list holding "x"
  // is skipped and "<CHILDREN>" is found. The head ends right behind that tag, and new text
  // between the two parts becomes the first thing in the list.
  std::string head, tail;
  const std::string open = "<a><Children>x</Children><ContainerComponent><c><CHILDREN>\r\n<e/></CHILDREN></c>";
  ASSERT_TRUE(lamps::SplitAtChildren(open, head, tail));
  EXPECT_EQ(head, "<a><Children>x</Children><ContainerComponent><c><CHILDREN>") << "the list after the component";
  EXPECT_EQ(tail, "\r\n<e/></CHILDREN></c>");
  // A self-closed list has no inside, so it is opened into a pair of tags first. The check joins
  // both parts around "NEW" and so does not depend on which part carries the line break.
  ASSERT_TRUE(lamps::SplitAtChildren("<ContainerComponent><Children/></ContainerComponent>", head, tail));
  EXPECT_EQ(head + "NEW" + tail, "<ContainerComponent><Children>\r\nNEW</Children></ContainerComponent>");
  EXPECT_FALSE(lamps::SplitAtChildren("<a><Children>x</Children></a>", head, tail)) << "no container component";
  EXPECT_FALSE(lamps::SplitAtChildren("<ContainerComponent><Lid/></ContainerComponent>", head, tail));

  // A light's suffix ends a blueprint's file name: it goes through the one plain-name check.
  for (const char* good : {"_Rear", "_XP-Pass", "_TailLamps (red)"}) EXPECT_TRUE(paths::IsPlainName(good)) << good;
  // Refused are an empty name, separators, a colon, a wildcard, a trailing dot and a control
  // character. Each could lead to another file or to a name Windows does not keep as written.
  for (const char* bad : {"", "\\..\\x", "_a/b", "_C:", "_..", "_a*", "_\t"})
    EXPECT_FALSE(paths::IsPlainName(bad)) << bad;
}

// ---- child entries --------------------------------------------------------------------

namespace {
// The tab before the block and the line break after it lie outside its tags. The removal test
// depends on that, because it expects exactly these characters to remain.
std::string Block(const std::string& name, const std::string& other = "x") {
  return "\t<cEntityContainerBlueprint-sChild>\r\n\t\t<ChildName d:type=\"cDeltaString\">" + name +
         "</ChildName>\r\n\t\t<Other>" + other + "</Other>\r\n\t</cEntityContainerBlueprint-sChild>\r\n";
}
// The "<Name>Lamp</Name>" before the component is a decoy: it holds a child's name but is not a
// child entry.
std::string Container(const std::string& blocks) {
  return "<Name>Lamp</Name><ContainerComponent>\r\n<Children>\r\n" + blocks + "</Children>\r\n</ContainerComponent>";
}
}  // namespace

TEST(ChildEntries, ListingRemovalAndRename) {
  // Decoys surround the real entries: a ChildName before the component, a Name and an Other value
  // of "Lamp", and two entries called "Exhaust".
  const std::string xml = "<ChildName>before</ChildName>" +
                          Container(Block("Lamp") + Block("Exhaust") + Block("Exhaust", "Lamp") + Block("Driver"));
  EXPECT_EQ(assets::ChildNames(xml), (std::vector<std::string>{"Lamp", "Exhaust", "Exhaust", "Driver"}))
      << "only entries after the container component, in order";
  EXPECT_TRUE(assets::ChildNames("<Children>" + Block("Lamp") + "</Children>").empty());

  // Two entries of one name: one block per pass; then the name is gone and is passed over.
  std::string cut = xml;
  EXPECT_TRUE(assets::RemoveChildEntry(cut, "exhaust"));
  EXPECT_TRUE(assets::RemoveChildEntry(cut, "Exhaust"));
  EXPECT_FALSE(assets::RemoveChildEntry(cut, "Exhaust"));
  // Each removal leaves its block's tab and line break, so two removals leave "\t\r\n" twice
  // between Lamp and Driver.
  EXPECT_EQ(cut, "<ChildName>before</ChildName>" + Container(Block("Lamp") + "\t\r\n\t\r\n" + Block("Driver")))
      << "the indentation before a block and the line break after it stay";
  std::string none = "<a>Lamp</a>";
  EXPECT_FALSE(assets::RemoveChildEntry(none, "Lamp")) << "no child list";

  // The rename touches ChildName values only, every one equal to a chosen name.
  std::string renamed = xml;
  // Three entries change: one "Lamp", matched by the lower-case "lamp", and both called "Exhaust".
  // The result counts entries, not chosen names.
  EXPECT_EQ(assets::RenameChildren(renamed, {"lamp", "Exhaust"}, "Main Smoke Stack"), 3);
  EXPECT_EQ(assets::ChildNames(renamed),
            (std::vector<std::string>{"Main Smoke Stack", "Main Smoke Stack", "Main Smoke Stack", "Driver"}));
  EXPECT_TRUE(renamed.find("<Other>Lamp</Other>") != std::string::npos);
  EXPECT_TRUE(renamed.find("<Name>Lamp</Name>") != std::string::npos);
  EXPECT_TRUE(renamed.find("<ChildName>before</ChildName>") != std::string::npos);

  // A chosen name matches in any case of the 1252 letters, whatever the system's locale.
  std::string accented = Container(Block("Caf\xC9") + Block("caf\xE9") + Block("Cafe"));
  // Bytes C9 and E9 are the capital and small e with acute accent in code page 1252, so both
  // spellings match. "Cafe" without the accent is another name and stays.
  EXPECT_EQ(assets::RenameChildren(accented, {"CAF\xC9"}, "Buffet"), 2);
  EXPECT_EQ(assets::ChildNames(accented), (std::vector<std::string>{"Buffet", "Buffet", "Cafe"}));
}

// ---- the save-as dialog ------------------------------------------------------------------

class CoachName : public EditorTest {
 protected:
  // Both proposals are set before the dialog loads, and a closed dialog still waiting for deletion
  // is removed first. The shared answer is taken before the dialog is shown and can be read even
  // after the dialog has been deleted.
  dlgCoachName& Show(const std::string& file, const std::string& internal) {
    NewInternalName = file;
    AssetItemName = internal;
    Gone();
    dlgCoachName* d = ui::LoadWindow<dlgCoachName>();
    answer_ = d->HandBack();
    d->show();
    return *d;
  }
  // The answer of the dialog Show opened last.
  std::shared_ptr<const dlgCoachName::Result> answer_;
  // Closed dialogs are deleted at the next turn of the event loop.
  static void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static std::string Boxes(const dlgCoachName& d) {
    return cp1252::FromQString(d.Text1->text()) + " | " + cp1252::FromQString(d.Text2->text());
  }
};

TEST_F(CoachName, TheSuffixRule) {
  dlgCoachName& d = Show("class390", "Class390Coach");
  EXPECT_EQ(d.windowTitle(), "Save Rolling-Stock Item");
  EXPECT_TRUE(d.Option1[0]->isChecked());
  EXPECT_EQ(Boxes(d), "class390_MT | Class390Coach_MT");
  const std::map<int, std::string> suffixes = {{0, "_MT"}, {1, "_DO"}, {2, "_PO"},  {3, "_ND"},
                                               {4, "_DF"}, {5, "_DR"}, {6, "_DEAD"}};
  for (const auto& [index, suffix] : suffixes) {
    // Typing over the first box proves that the suffix is added to the proposal, not to what the
    // box shows, so clicking through the options does not pile up suffixes.
    d.Text1->setText("typed over");
    d.Option1[static_cast<size_t>(index)]->click();
    EXPECT_EQ(Boxes(d), "class390" + suffix + " | Class390Coach" + suffix) << "replaced, not added";
  }
  d.Option1[3]->click();
  d.Option1[7]->click();  // Spare keeps what the boxes show
  EXPECT_EQ(Boxes(d), "class390_ND | Class390Coach_ND");
  d.Text2->clear();
  d.OKButton->click();
  // OK copies both boxes into the shared names, which is why they are read there and not from the
  // dialog.
  EXPECT_EQ(NewInternalName, "class390_ND");
  EXPECT_EQ(AssetItemName, "") << "an empty internal name is handed back as it is";
  EXPECT_TRUE(answer_->accepted);
  Gone();
  EXPECT_EQ(ui::OpenWindow<dlgCoachName>(), nullptr);
}

TEST_F(CoachName, CancelAndClosingByTheFrameKeepTheProposals) {
  for (const bool byFrame : {false, true}) {
    dlgCoachName& d = Show("class390", "Class390Coach");
    // Option 6 changes both boxes to the "_DEAD" names first, so unchanged shared names afterwards
    // prove that the edits were dropped and not that there were none.
    d.Option1[6]->click();
    if (byFrame) d.close();
    else d.Command1->click();
    EXPECT_FALSE(answer_->accepted) << byFrame;
    EXPECT_EQ(NewInternalName, "class390");
    EXPECT_EQ(AssetItemName, "Class390Coach");
  }
}

TEST_F(CoachName, OnlyOnePlainFileNameIsAccepted) {
  // "con" and "LPT1.txt" are device names, which Windows reserves in any case and also with an
  // extension.
  for (const char* bad : {"", "..\\..\\Kuju\\x", "sub/x", "C:x", "x.", "x*", "x?", "a|b", "a\"b", "a<b", "..", "con",
                          "LPT1.txt"}) {
    dlgCoachName& d = Show("class390", "Coach");
    d.Text1->setText(cp1252::ToQString(bad));
    {
      // The script is set up before the click because the message appears, and must be answered,
      // while the click is being handled.
      ui::Script script;
      script.Answer(ui::vbOK, "cannot be the item's file name");
      d.OKButton->click();
    }
    EXPECT_EQ(ui::OpenWindow<dlgCoachName>(), &d) << bad << ": the dialog stays open";
    EXPECT_EQ(NewInternalName, "class390") << bad;
    // Cancel closes the dialog that the refusal left open, so the next round starts with a new one
    // and fresh proposals.
    d.Command1->click();
  }
}
