/*
 * Tests the part of the assets window that lists the child entries of one blueprint and saves
 * changed versions of it. A test stocks a blueprint on disk, opens the window with a row for it,
 * selects the row and runs Command9_Click, which fills List1 and State().childList.
 * Command12_Click and Command7_Click then work from that listing: the first saves under a name
 * asked for in a dialog, the second rewrites the listed blueprint. Dialog answers and expected
 * messages have to be queued before the click that raises them. Results are read back from disk as
 * XML text.
 */
#include <QLabel>
#include <QMetaObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "assets/AssetsShared.h"
#include "assets/ChildEntries.h"
#include "assets/ChildStockFixture.h"
#include "assets/dlgCoachName.h"
#include "assets/dlgHead.h"
#include "assets/dlgTail.h"
#include "demo/DemoFolder.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "support/FaultyConverter.h"
#include "support/HeldWork.h"

namespace fs = std::filesystem;

namespace {

// Relative to the assets folder, in the backslash form that Stock, Xml, Bytes and Exists take. Its
// parts have to agree with the Row("Veld", "Locos", "class37.bin", ...) that the tests open.
const std::string kLoco = "Veld\\Locos\\class37.bin";

// A blueprint made some megabytes larger by an element of `entries` short texts ("part0"
// to "part999" in turn) before its end: its conversion always outlasts several of the
// window's waits for a worker, however fast the machine.
std::string Padded(std::string blueprint, int entries) {
  std::string padding = "\t\t<Padding>\r\n";
  // The text number starts again after 999, so entry 1000 is "part0" again. With 400000 entries
  // the last is 399999 % 1000 = 999, which the save test uses to see that the end of the text
  // survived.
  for (int i = 0; i < entries; ++i)
    padding += "\t\t\t<e d:type=\"cDeltaString\">part" + std::to_string(i % 1000) + "</e>\r\n";
  padding += "\t\t</Padding>\r\n";
  // The last "</" is the root's closing tag, so the padding becomes the root's last element and
  // adds nothing to the child names. Text without any "</" would make insert throw.
  blueprint.insert(blueprint.rfind("</"), padding);
  return blueprint;
}

// Holds the steps the tests share. Listed must come first: Entries and Choose read the List1 that
// it fills, and AnswerSaveAs only prepares an answer for the click that follows it.
class Children : public ChildStockTest {
 protected:
  // Selects the row before the listing, because Command9_Click with no row selected only shows a
  // message. Data rows of the grid count from 1.
  frmAssets& Listed(const std::vector<std::string>& children, const std::string& name = "Class 37") {
    Stock(kLoco, Loco(name, children));
    frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", name)});
    w.VSFG1->SetIsSelected(1, true);
    w.Command9_Click();
    return w;
  }
  // Gives the names from top to bottom as cp1252 bytes, so the result compares directly with
  // assets::ChildNames of a saved blueprint.
  static std::vector<std::string> Entries(const frmAssets& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.List1->count(); ++i) out.push_back(cp1252::FromQString(w.List1->item(i)->text()));
    return out;
  }
  // Replaces the selection, so an earlier choice does not add to the new one. Indexes count from 0
  // and have to be below List1->count(), since item() gives null beyond it.
  static void Choose(frmAssets& w, std::initializer_list<int> indexes) {
    w.List1->clearSelection();
    for (const int i : indexes) w.List1->item(i)->setSelected(true);
  }
  // Answers the save-as dialog when it shows: the option, a typed file name (none: keep),
  // then OK or Cancel.
  static void AnswerSaveAs(int option, const std::string& fileName = "", bool ok = true,
                           std::function<void(dlgCoachName&)> look = {}) {
    // Captures by value, because the lambda runs when the dialog shows, after AnswerSaveAs has
    // returned. The order matters: `look` sees the presets first, and the typed name follows the
    // option click because an option sets the name itself (option 6 alone saves class37_DEAD).
    WhenShown<dlgCoachName>([=](dlgCoachName& d) {
      if (look) look(d);
      d.Option1[static_cast<size_t>(option)]->click();
      if (!fileName.empty()) d.Text1->setText(cp1252::ToQString(fileName));
      (ok ? d.OKButton : d.Command1)->click();
    });
  }
};

}  // namespace

// ---- listing -------------------------------------------------------------------------------

TEST_F(Children, TheListingShowsEveryChildNameInOrder) {
  frmAssets& w = Listed({ChildBlock("HeadLamp2"), ChildBlock("Driver"), ChildBlock("Exhaust &amp; smoke")});
  EXPECT_EQ(Entries(w), (std::vector<std::string>{"HeadLamp2", "Driver", "Exhaust &amp; smoke"}))
      << "as written, entities not decoded";
  EXPECT_TRUE(w.List1->isVisible());
  EXPECT_TRUE(w.Label3->isVisible() && w.Label4->isVisible() && w.Command12->isVisible() && w.Command7->isVisible());
  EXPECT_FALSE(w.Picture1->isVisible());
  EXPECT_EQ(cp1252::FromQString(w.Label3->text()), "Class 37");
  EXPECT_EQ(AssetItemName, "Class 37");
  const std::string& listedPath = w.State().childList.blueprintPath;
  EXPECT_EQ(listedPath.substr(listedPath.rfind('.') + 1), "bin");
  // The window keeps the folder in the program's own path form, so the native test path goes
  // through Internal before it is compared.
  EXPECT_EQ(w.State().childList.productFolder, Internal(Assets() / "Veld" / "Locos"));
  // The stem keeps its dot: "class37.bin" gives "class37.".
  EXPECT_EQ(w.State().childList.ChildListStem, "class37.");
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "Assets" / "class37.xml"));
  EXPECT_FALSE(Busy(w));
}

// Takes one window through no rows, rows without a selection, two selected rows and an unusable
// key. Each Script sits in its own block, so that an expected message belongs to one click.
TEST_F(Children, ListingRefusalsAndTheFirstOfTwoRows) {
  Stock(kLoco, Loco("Class 37", {ChildBlock("Driver")}));
  Stock("Veld\\Locos\\class20.bin", Loco("Class 20", {ChildBlock("Cab")}));
  frmAssets& w = Open({});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have added any rolling stock to the list below?\r\n"
                            "Click the 'Add to List' button to enable your stock selection.");
    w.Command9_Click();
  }
  w.VSFG1->AddItem(Row("Veld", "Locos", "class20.bin", "Class 20"));
  w.VSFG1->AddItem(Row("Veld", "Locos", "class37.bin", "Class 37"));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 444");  // rows, none selected
    w.Command9_Click();
  }
  EXPECT_EQ(w.List1->count(), 0);
  w.VSFG1->SetIsSelected(2, true);
  w.VSFG1->SetIsSelected(1, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You can only select one item at a time for this option.\r\nOnly the first item will be shown");
    w.Command9_Click();
  }
  EXPECT_EQ(Entries(w).size(), 1u);
  // Which of the two rows counts as the first is left open. The label only has to belong to the
  // same row as the listed child: Cab goes with Class 20, Driver with Class 37.
  EXPECT_EQ(cp1252::FromQString(w.Label3->text()), Entries(w)[0] == "Cab" ? "Class 20" : "Class 37");

  // A key that would lead outside the product folder lists nothing.
  w.VSFG1->SetRows(1);
  // From Veld\Locos the two "..\" steps lead up to the assets folder, so this key means
  // Other\x.bin, beside the provider Veld.
  w.VSFG1->AddItem(Row("Veld", "Locos", "..\\..\\Other\\x.bin", "Escape"));
  w.VSFG1->SetIsSelected(1, true);
  ui::Script script;
  script.Answer(ui::vbOK, "text 444");
  w.Command9_Click();
  // The list held one entry from the listing above, so zero shows that it was emptied and not just
  // left alone.
  EXPECT_EQ(w.List1->count(), 0);
}

// ---- removal under a new name ---------------------------------------------------------------

TEST_F(Children, ALargeBlueprintIsListedWhileTheWindowsEventsRunAndSavedWhole) {
  // A blueprint of some megabytes: converted on a worker while the window's events run;
  // the listing and the copy saved from it are those of a small one.
  std::vector<std::string> children;
  for (int i = 0; i < 60000; ++i) children.push_back(ChildBlock("Part" + std::to_string(i)));
  Stock(kLoco, Padded(Loco("Class 37", children), 400000));
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
  w.VSFG1->SetIsSelected(1, true);
  bool listWaited = false;
  // Queued, so it runs only when the event loop turns. Run inside Command9_Click, it finds a
  // BusyScope active and sets the flag; if the click never let events through, the flag would
  // still be false at the check below.
  QMetaObject::invokeMethod(&w, [&] { listWaited = ui::BusyScope::Active(); }, Qt::QueuedConnection);
  w.Command9_Click();
  EXPECT_TRUE(listWaited);
  const std::vector<std::string> listed = Entries(w);
  // Stops the test here when the list is wrong, since back() on an empty vector is undefined.
  ASSERT_EQ(listed.size(), 60000u);
  EXPECT_EQ(listed.back(), "Part59999");
  Choose(w, {0});
  AnswerSaveAs(0);
  w.Command12_Click();
  const std::vector<std::string> kept = assets::ChildNames(Xml("Veld\\Locos\\class37_MT.bin"));
  // Entry 0, "Part0", is the only one chosen: 60000 - 1 = 59999 names stay, and "Part1" moves to
  // the front.
  ASSERT_EQ(kept.size(), 59999u);
  EXPECT_EQ(kept.front(), "Part1");
  EXPECT_FALSE(Busy(w));
}

TEST_F(Children, ALargeBlueprintsCopyIsSavedWhileTheWindowsEventsRun) {
  // A blueprint of some megabytes with two children: each button's text is edited,
  // written and converted on a worker, the window answering its events while the
  // conversion is held, and saved whole.
  struct Case {
    const char* what;
    void (frmAssets::*press)();
    bool saveAs;
    std::string saved;
    std::vector<std::string> children;
  };
  const std::vector<Case> cases = {
      {"removal", &frmAssets::Command12_Click, true, "Veld\\Locos\\class37_MT.bin", {"Driver"}},
      {"smoke stack", &frmAssets::Command7_Click, false, kLoco, {"Main Smoke Stack", "Driver"}},
  };
  constexpr int kPadding = 400000;
  const std::string loco = Padded(Loco("Class 37", {ChildBlock("Exhaust"), ChildBlock("Driver")}), kPadding);
  for (const Case& c : cases) {
    // Stocked on each pass, so that a case does not depend on what an earlier one wrote.
    Stock(kLoco, loco);
    frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
    w.VSFG1->SetIsSelected(1, true);
    w.Command9_Click();
    ASSERT_EQ(Entries(w), (std::vector<std::string>{"Exhaust", "Driver"})) << c.what;
    Choose(w, {0});
    if (c.saveAs) AnswerSaveAs(0);
    // Made after the listing and ended before Xml reads the result, so that it covers the button's
    // own work alone.
    HeldWork held(converter::SetCodecWatchForTests);
    (w.*c.press)();
    held.End();
    const std::string xml = Xml(c.saved);
    EXPECT_EQ(assets::ChildNames(xml), c.children) << c.what;
    size_t parts = 0;
    // Starting again at at + 1 counts each entry once, and the total has to equal the number
    // Padded wrote.
    for (size_t at = xml.find(">part"); at != std::string::npos; at = xml.find(">part", at + 1)) ++parts;
    EXPECT_EQ(parts, static_cast<size_t>(kPadding)) << c.what;
    // Checks the end of the text as well as the count. If no part999 were left, rfind would give
    // npos, the largest value, and the comparison would fail.
    EXPECT_LT(xml.rfind(">part999</e>"), xml.find("</Padding>")) << c.what;
    EXPECT_FALSE(Busy(w)) << c.what;
    EXPECT_TRUE(held.EventsRanWhileHeld()) << c.what << ": " << held;
    NextCase(w);
  }
}

TEST_F(Children, RemovalSavesANewItemWithTheChosenNames) {
  frmAssets& w = Listed({ChildBlock("Exhaust"), ChildBlock("Driver"), ChildBlock("Exhaust"), ChildBlock("Cab")});
  // Put there to see it deleted: a save into the product has to remove the product's cache file.
  TempFolders::WriteFile(Assets() / "Veld/Locos/BluePrints.pak", "cache");
  const std::string original = Bytes(kLoco);
  // Other commands change the shared item name; the removal keeps to the blueprint it listed.
  AssetItemName = "something else";
  Choose(w, {0, 2, 3});  // both Exhausts and the cab
  AnswerSaveAs(0, "", true, [](dlgCoachName& d) {
    EXPECT_EQ(cp1252::FromQString(d.Text1->text()), "class37_MT");
    EXPECT_EQ(cp1252::FromQString(d.Text2->text()), "Class 37_MT");
  });
  w.Command12_Click();  // no completion message
  ASSERT_TRUE(Exists("Veld\\Locos\\class37_MT.bin"));
  const std::string xml = Xml("Veld\\Locos\\class37_MT.bin");
  EXPECT_EQ(assets::ChildNames(xml), std::vector<std::string>{"Driver"});
  // The blueprint carries its name in six elements, the plain one and five languages, and the new
  // name has to reach each of them.
  for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"})
    EXPECT_TRUE(Has(xml, ">Class 37_MT</" + std::string(tag) + ">")) << tag;
  EXPECT_EQ(Bytes(kLoco), original);
  EXPECT_FALSE(Exists("Veld\\Locos\\BluePrints.pak"));
  EXPECT_EQ(Entries(w).size(), 4u) << "the list is left as it was";
  EXPECT_FALSE(Busy(w));

  // Nothing chosen: the copy differs from the blueprint only in its names.
  w.List1->clearSelection();
  // The list still holds the four old entries, because the removal above wrote to another file.
  // Option 6 gives both the file name and the item name the ending _DEAD.
  AnswerSaveAs(6);
  w.Command12_Click();
  const std::string dead = Xml("Veld\\Locos\\class37_DEAD.bin");
  EXPECT_EQ(assets::ChildNames(dead), (std::vector<std::string>{"Exhaust", "Driver", "Exhaust", "Cab"}));
  EXPECT_TRUE(Has(dead, ">Class 37_DEAD</Spanish>"));
}

TEST_F(Children, CancelWritesNothingAndKeepingTheNameReplacesTheListedBlueprint) {
  frmAssets& w = Listed({ChildBlock("Exhaust"), ChildBlock("Driver")});
  Choose(w, {0});
  // Leaves the dialog in two ways: the first pass presses Cancel, the second closes the window by
  // its frame.
  for (const bool byFrame : {false, true}) {
    if (byFrame) {
      WhenShown<dlgCoachName>([](dlgCoachName& d) { d.close(); });
    } else {
      AnswerSaveAs(0, "", false);
    }
    w.Command12_Click();
  }
  size_t files = 0;
  // Adding the comparison result counts the .bin files; one means that neither way out wrote a
  // copy beside the listed blueprint.
  for (const auto& e : fs::directory_iterator(At("Veld\\Locos"))) files += e.path().extension() == ".bin";
  EXPECT_EQ(files, 1u);

  AnswerSaveAs(7, "class37");  // Spare, and the listed blueprint's own name
  w.Command12_Click();
  EXPECT_EQ(assets::ChildNames(Xml(kLoco)), std::vector<std::string>{"Driver"});
  EXPECT_FALSE(Exists("Veld\\Locos\\class37.bin.bak")) << "replaced without a backup";
}

TEST_F(Children, AFileNameOutsideTheFolderIsRefusedAndAFailedConversionWritesNothing) {
  frmAssets& w = Listed({ChildBlock("Exhaust"), ChildBlock("Driver")});
  Choose(w, {0});
  WhenShown<dlgCoachName>([](dlgCoachName& d) {
    d.Text1->setText("..\\..\\Other\\class37");
    {
      // Answers a message raised while the dialog is still open. The refusal does not close the
      // dialog, so it is cancelled afterwards.
      ui::Script script;
      script.Answer(ui::vbOK, "cannot be the item's file name");
      d.OKButton->click();
    }
    d.Command1->click();
  });
  w.Command12_Click();
  EXPECT_FALSE(fs::exists(Assets() / "Other"));

  // The converter fails on the way back (its second call): nothing changes.
  const std::string original = Bytes(kLoco);
  WhenShown<dlgCoachName>([](dlgCoachName& d) {
    d.Option1[7]->click();
    d.Text1->setText("class37");
    d.Text2->setText("Class 37");
    d.OKButton->click();
  });
  // Made after Listed, so that the listing's own conversion is not counted. Call 1 then turns the
  // blueprint into XML and call 2 turns the edited XML back.
  FaultyConverter faulty(Program(), FaultyConverter::Fault::Crash, 2);
  ui::Script script;
  script.Answer(ui::vbOK, "Serz.exe could not convert file class37.bin\r\n"
                          "This is a limitation of Serz.exe and out of my control.");
  w.Command12_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Bytes(kLoco), original);
}

// ---- the smoke stack -----------------------------------------------------------------------

TEST_F(Children, SmokeStackRenamesOnlyChildNamesOfTheChosenNames) {
  // The button goes by name, not by row. Entries 0 and 3 are chosen, yet entry 2, "smoke", changes
  // too, because it equals "Smoke" with case ignored. The locomotive's own name and one
  // BlueprintID also hold "Smoke", to show that other elements stay as they are.
  frmAssets& w = Listed({ChildBlock("Smoke", "Scenery\\Smoke"), ChildBlock("Driver"), ChildBlock("smoke"),
                         ChildBlock("Chimney", "x")},
                        "Smoke");
  TempFolders::WriteFile(Assets() / "Veld/Locos/BluePrints.pak", "cache");
  {
    ui::Script none;  // nothing chosen: nothing happens
    w.List1->clearSelection();
    w.Command7_Click();
  }
  const std::string before = Bytes(kLoco);
  Choose(w, {0, 3});
  w.Command7_Click();
  EXPECT_EQ(Entries(w), (std::vector<std::string>{"Main Smoke Stack", "Driver", "Main Smoke Stack", "Main Smoke Stack"}));
  const std::string xml = Xml(kLoco);
  EXPECT_EQ(assets::ChildNames(xml), Entries(w)) << "the list shows what the blueprint holds";
  EXPECT_TRUE(Has(xml, ">Smoke</Name>")) << "the blueprint's own name is no child name";
  EXPECT_TRUE(Has(xml, ">Scenery\\Smoke</BlueprintID>"));
  EXPECT_NE(Bytes(kLoco), before);
  EXPECT_FALSE(Exists("Veld\\Locos\\class37.bin.bak"));
  EXPECT_FALSE(Exists("Veld\\Locos\\BluePrints.pak"));
}

TEST_F(Children, TheLaterButtonsNeedAListing) {
  Stock(kLoco, Loco("Class 37", {ChildBlock("Driver")}));
  frmAssets& w = Open({Row("Veld", "Locos", "class37.bin", "Class 37")});
  // Clears the record of the listing, so that both buttons meet the state of a window in which
  // nothing was listed.
  w.State().childList = {};
  for (const std::function<void()>& run : std::vector<std::function<void()>>{[&] { w.Command12_Click(); },
                                                                             [&] { w.Command7_Click(); }}) {
    ui::Script script;
    script.Answer(ui::vbOK, "Display Child Entries.");
    run();
  }
}

// ---- the demo folder, as a newcomer tries it ------------------------------------------------------

TEST_F(Children, TheDemoFolderHoldsStockWithChildLists) {
  // Builds the demo stock with the real converter, so serz.exe has to lie in the folder that the
  // build passes as VELDANE_PROGRAM_DIR.
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  const std::string K = "Kuju\\RailSimulator\\RailVehicles\\";
  const std::string diesel = "Diesel\\Class31\\Default\\Loco\\class31.bin";
  const std::string steam = "Steam\\Class4MT\\Default\\Loco\\class4mt.bin";
  const std::string van = "Freight\\BrakeVan\\Default\\Van\\brakevan.bin";
  // Row takes provider and product apart from the key, so the key starts at RailVehicles, while K
  // carries the whole prefix for reading the files back.
  auto row = [](const std::string& path, const std::string& name) {
    return Row("Kuju", "RailSimulator", "RailVehicles\\" + path, name);
  };
  // The order fixes the row numbers used below: diesel 1, steam 2, van 3, coach 4.
  frmAssets& w = Open({row(diesel, "Class31"), row(steam, "Class4MT"), row(van, "BrakeVan"),
                       row("Passenger\\Mk1BSK\\Default\\Coach\\mk1bsk.bin", "Mk1BSK")});

  // The diesel's children, with two exhausts of one name; both go into an empty copy.
  w.VSFG1->SetIsSelected(1, true);
  w.Command9_Click();
  EXPECT_EQ(Entries(w), (std::vector<std::string>{"HeadLamp2", "Driver", "Exhaust", "Exhaust", "Cab light"}));
  Choose(w, {2, 3});
  AnswerSaveAs(0);
  w.Command12_Click();
  EXPECT_EQ(assets::ChildNames(Xml(K + "Diesel\\Class31\\Default\\Loco\\class31_MT.bin")),
            (std::vector<std::string>{"HeadLamp2", "Driver", "Cab light"}));

  // Head lights on the diesel (the pack is merged first), a tail lamp on the van's empty list.
  WhenShown<dlgHead>([](dlgHead& d) {
    d.List1->item(0)->setSelected(true);
    d.List2->item(3)->setSelected(true);  // Express Freight
    d.OKButton->click();
  });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuHead_Click();
  }
  // The new lamps stand before the old children. Both exhausts are there, since this command works
  // from the row's own blueprint and not from the _MT copy saved above.
  EXPECT_EQ(assets::ChildNames(Xml(K + "Diesel\\Class31\\Default\\Loco\\class31_XP-Freight.bin")),
            (std::vector<std::string>{"HeadLamp4", "HeadLamp1", "HeadLamp2", "Driver", "Exhaust", "Exhaust",
                                      "Cab light"}));
  // The grid can hold several selected rows, so the old row is deselected before the next one is
  // chosen.
  w.VSFG1->SetIsSelected(1, false);
  w.VSFG1->SetIsSelected(3, true);
  WhenShown<dlgTail>([](dlgTail& d) {
    d.List1->SetIsSelected(2, true);  // the pair
    d.OKButton->click();
  });
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    w.mnuTail_Click();
  }
  EXPECT_EQ(assets::ChildNames(Xml(K + "Freight\\BrakeVan\\Default\\Van\\brakevan_TailLamps.bin")),
            (std::vector<std::string>{"TailLamp", "TailLamp"}));

  // The steam locomotive's smoke stacks.
  w.VSFG1->SetIsSelected(3, false);
  w.VSFG1->SetIsSelected(2, true);
  w.Command9_Click();
  EXPECT_EQ(Entries(w), (std::vector<std::string>{"Driver", "Fireman", "SmokeStack", "Chimney smoke", "Safety valve"}));
  Choose(w, {2, 3});
  w.Command7_Click();
  // No name dialog is answered here: the smoke stack button writes into the listed file itself, so
  // the result is read from the original path.
  EXPECT_EQ(assets::ChildNames(Xml(K + steam)),
            (std::vector<std::string>{"Driver", "Fireman", "Main Smoke Stack", "Main Smoke Stack", "Safety valve"}));
}
