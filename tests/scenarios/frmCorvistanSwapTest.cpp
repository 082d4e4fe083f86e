// The scenario editor's swaps of rolling stock in the scenario it holds: one vehicle,
// every vehicle of one name in the consist or in the scenario, with the stock found in
// the demo's stock tree or picked from the stock index.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "foundation/UltraBox.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/EditorWindows.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/StockSwap.h"
#include "scenarios/frmCorvistan.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"
#include "scenarios/ScenariosShared.h"

namespace fs = std::filesystem;

namespace {

using demo::EditorConsist;

// Qt text back as the program's Windows-1252 bytes, so that it compares directly with the
// std::string expectations.
std::string S8(const QString& text) { return cp1252::FromQString(text); }

// Relative to the simulator folder and ending in a backslash: Search and the refusal test put
// Internal(Sim()) + "\\" in front and append a folder or a blueprint file straight behind it.
const std::string kStock = "Assets\\Veldane\\StockDemo\\RailVehicles\\";

// The tests set up a swap through the window's own controls and then read the result from two
// sides: Lines shows what the vehicle list displays, while Names and Block read the scenario's XML
// in the global CorvistanState(). A swap has to change both, so most helpers are static and keep
// nothing themselves.
class EditorSwap : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    demo::WriteScenarioEditorCases(Sim());
    StartEditor();
  }
  void TearDown() override { editortest::CloseEditorWindows(); }

  // Three consists of the demo's stock: an engine and two coal wagons; a tank engine, a
  // coal wagon, a COAL WAGON and a hopper; one coal wagon alone.
  static std::vector<EditorConsist> Consists() {
    // The path is given below RailVehicles. These vehicles belong to the product EditorDemo, while
    // Search looks in StockDemo, so a swapped vehicle can also be recognised by its changed
    // Product.
    auto v = [](const std::string& path, const std::string& name, const std::string& number, bool engine = false) {
      return demo::EditorStock("Veldane", "EditorDemo", "RailVehicles\\" + path, name, number, engine);
    };
    EditorConsist first, second, third;
    first.names = {"First"};
    first.player = true;
    first.vehicles = {v("Diesel\\Class66.xml", "Class 66", "66001", true), v("Wagons\\Coal.xml", "Coal wagon", "C101"),
                      v("Wagons\\Coal.xml", "Coal wagon", "C102")};
    second.names = {"Second"};
    // The third vehicle differs from the second only in capitals; the bulk swap has to treat both
    // as one name. The hopper's ampersand is stored as &amp; in the XML but listed as a plain &,
    // which is why Names and Lines expect different spellings of it.
    second.vehicles = {v("Steam\\Tank.xml", "Tank engine", "47", true), v("Wagons\\Coal.xml", "Coal wagon", "C103"),
                       v("Wagons\\Coal.xml", "COAL WAGON", "C104"), v("Wagons\\Ore & Stone.xml", "Ore & Stone hopper", "O201")};
    second.vehicles[0].coalAndWater = true;
    third.names = {"Third"};
    third.vehicles = {v("Wagons\\Coal.xml", "Coal wagon", "C105")};
    return {first, second, third};
  }

  // The weather names point into the demo's own product, because an opening that finds no weather
  // folder brings up a message and no answer is queued for one here.
  frmCorvistan* OpenEditor() {
    demo::EditorProperties properties;
    properties.weatherProvider = "Veldane";
    properties.weatherProduct = "EditorDemo";
    frmCorvistan* w = frmCorvistan::Open({.propertiesText = demo::EditorScenarioProperties(properties),
                                          .scenarioXml = demo::EditorScenarioXml(Consists())});
    Settle();
    return w;
  }

  // Finds stock of a kind (Option1 index) below the demo's RailVehicles folder.
  void Search(frmCorvistan* w, const std::string& folder, int kind) {
    // The folder and the kind must both be set before the click, as Command6 searches with what
    // the controls hold at that moment. The kinds used here are 0 for diesels, 4 for freight, 5
    // for tenders and 6 for DMUs.
    w->Dir2->SetPath(Internal(Sim()) + "\\" + kStock + folder);
    w->Option1[static_cast<size_t>(kind)]->setChecked(true);
    w->Command6->click();
  }
  // Takes the first row whose text matches exactly, capitals included. A name that is not listed
  // is recorded as a failure without ending the test, so the steps after it still run with the old
  // selection.
  static void Choose(frmCorvistan* w, const std::string& name) {
    for (int i = 0; i < w->List3->count(); ++i) {
      if (S8(w->List3->item(i)->text()) != name) continue;
      w->List3->clearSelection();
      w->List3->setCurrentRow(i);
      w->List3->item(i)->setSelected(true);
      return;
    }
    ADD_FAILURE() << name << " is not listed";
  }
  // The vehicle on line `line` of consist `consist`, as a click on each.
  static void SelectVehicle(frmCorvistan* w, long consist, int line) {
    for (long r = 0; r < w->List1->Rows(); ++r) w->List1->SetIsSelected(r, r == consist);
    w->List1_Click();
    if (line > 0) w->VSG2->SetSelected(line, true);
  }
  // ItemText gives the text of the selected item, so each line is selected in turn. The line that
  // was current is selected again afterwards, since the next swap works on the selection; if there
  // was none, the last line read stays selected.
  static std::vector<std::string> Lines(frmCorvistan* w) {
    std::vector<std::string> lines;
    const int current = w->VSG2->ListIndex();
    for (int i = 1; i <= w->VSG2->ListCount(); ++i) {
      w->VSG2->SetSelected(i, true);
      lines.push_back(w->VSG2->ItemText());
    }
    if (current >= 1) w->VSG2->SetSelected(current, true);
    return lines;
  }
  // Each vehicle's name in the scenario, consist by consist.
  static std::vector<std::vector<std::string>> Names() {
    // Both walks end at the first index that is not found, so no counts are needed. The row is
    // added before its vehicles are read, which keeps row c equal to consist c. Names come as the
    // XML stores them, entities included.
    std::vector<std::vector<std::string>> names;
    for (long c = 0;; ++c) {
      const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(CorvistanState().scenario.xml, c);
      if (!consist.Found()) break;
      names.emplace_back();
      for (long k = 0;; ++k) {
        const scenarios::VehicleBlock b = scenarios::FindVehicleBlock(CorvistanState().scenario.xml, c, k);
        if (!b.Found()) break;
        names.back().push_back(scenarios::VehicleName(std::string_view(CorvistanState().scenario.xml).substr(b.start, b.end - b.start)));
      }
    }
    return names;
  }
  // Both indices count from 0. The block runs from start up to but not including end, hence the
  // length end - start; a vehicle that is not found gives an empty string.
  static std::string Block(long consist, long slot) {
    const scenarios::VehicleBlock b = scenarios::FindVehicleBlock(CorvistanState().scenario.xml, consist, slot);
    return b.Found() ? CorvistanState().scenario.xml.substr(b.start, b.end - b.start) : std::string();
  }
  static std::string Value(const std::string& text, const std::string& tag, int32_t from = 1) {
    std::string value;
    scenarios::GetDetail(text, from, tag, value);
    return value;
  }
  // The answer has to be queued before the click, because the message appears while the click is
  // still being handled and the test could not go on to answer it.
  static void Swap(QPushButton* command, const std::string& message) {
    ui::Script script;
    script.Answer(ui::vbOK, message);
    command->click();
  }
};

// The same text follows the swap of one vehicle (Command10) and the swap within one consist
// (Command7); the swap in the whole scenario (Command22) has its own.
const char* const kConsistMessage = "Your Consist's Rolling-Stock information will be updated once you save changes.";

TEST_F(EditorSwap, SwapSelectedItemChangesOnlyTheThirdVehicleOfTheSecondConsist) {
  frmCorvistan* w = OpenEditor();
  ASSERT_NE(w, nullptr);
  Search(w, "Freight", 4);
  Choose(w, "HTA hopper");
  SelectVehicle(w, 1, 3);
  const std::string before = CorvistanState().scenario.xml;
  const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(before, 1, 2);
  Swap(w->Command10, kConsistMessage);
  const std::string swapped = Block(1, 2);
  EXPECT_EQ(CorvistanState().scenario.xml.substr(0, block.start), before.substr(0, block.start));
  // The new block may differ in length from the old one, so the remainder starts at block.start
  // plus the new length in the new text, but at block.end in the old text.
  EXPECT_EQ(CorvistanState().scenario.xml.substr(block.start + swapped.size()), before.substr(block.end));
  EXPECT_EQ(scenarios::VehicleName(swapped), "HTA hopper");
  EXPECT_EQ(Value(swapped, "Provider"), "Veldane");
  EXPECT_EQ(Value(swapped, "Product"), "StockDemo");
  EXPECT_NE(swapped.find(">RailVehicles\\Freight\\HTA\\HTA.xml<"), std::string::npos);
  // The number now comes from the new stock and no longer is the wagon's C104; the second half of
  // the test shows the opposite, where C103 survives.
  EXPECT_EQ(Value(swapped, "UniqueNumber"), "D1001");
  EXPECT_EQ(Value(swapped, "TotalMass"), "25.5");
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Tank engine", "Coal wagon", "HTA hopper", "Ore & Stone hopper"}));
  EXPECT_TRUE(CorvistanState().ScenarioChanged);
  ASSERT_EQ(CorvistanState().SwappedProductCount, 1);
  EXPECT_EQ(CorvistanState().SwappedProducts[0], "Veldane|StockDemo");

  // Numbers kept: the number stays, the mass still changes.
  w->Check2->click();
  SelectVehicle(w, 1, 2);
  Swap(w->Command10, kConsistMessage);
  EXPECT_EQ(Value(Block(1, 1), "UniqueNumber"), "C103");
  EXPECT_EQ(Value(Block(1, 1), "TotalMass"), "25.5");
  // Both swaps bring in the same product and still count as two: the record is kept per swap and
  // does not merge duplicates.
  EXPECT_EQ(CorvistanState().SwappedProductCount, 2);
}

// Runs refused and accepted swaps on one open scenario, comparing the text and the product count
// with those taken just before each swap. An accepted swap adds one product, a refused one leaves
// both as they were.
TEST_F(EditorSwap, RefusalsChangeNothingAndRecordNoProduct) {
  struct Case {
    const char* what;
    std::string folder;
    int kind;
    std::string stock;
    long consist;
    int line;
    std::string message;  // empty: swapped
  };
  const Case cases[] = {
      {"a diesel for a wagon", "Diesel", 0, "Class 20", 0, 2, "Sorry, but you can not swap Locos for Wagons."},
      {"a tender for an engine", "Steam", 5, "Jinty tender", 1, 1, "Sorry, but you can not swap Wagons for Locos."},
      {"no vehicle selected", "Freight", 4, "HTA hopper", 0, 0, "You have not selected an item to swap?"},
      {"a DMU for a wagon", "DMU", 6, "Class 101 motor", 0, 2, ""},
      {"a DMU for an engine", "DMU", 6, "Class 101 trailer", 0, 1, ""},
  };
  frmCorvistan* w = OpenEditor();
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = CorvistanState().scenario.xml;
    const long recorded = CorvistanState().SwappedProductCount;
    Search(w, c.folder, c.kind);
    Choose(w, c.stock);
    SelectVehicle(w, c.consist, c.line);
    Swap(w->Command10, c.message.empty() ? kConsistMessage : c.message);
    if (c.message.empty()) {
      EXPECT_EQ(Names()[static_cast<size_t>(c.consist)][static_cast<size_t>(c.line - 1)], c.stock);
      EXPECT_EQ(CorvistanState().SwappedProductCount, recorded + 1);
      continue;
    }
    EXPECT_EQ(CorvistanState().scenario.xml, before);
    EXPECT_EQ(CorvistanState().SwappedProductCount, recorded);
  }
  // An index row whose category is "Freight Wagon" is compared whole: never refused.
  UseIndexPick = true;
  // While UseIndexPick is set, the swap takes its stock from this record and not from the row
  // still chosen in List3. The fields are provider, product, name, blueprint and category. The
  // blueprint ends in .bin here, yet the scenario has to receive it with .xml.
  w->State().IndexPick = {"Veldane", "StockDemo", "HTA hopper", "RailVehicles\\Freight\\HTA\\HTA.bin", "Freight Wagon"};
  SelectVehicle(w, 1, 1);
  Swap(w->Command10, kConsistMessage);
  const std::string engine = Block(1, 0);
  EXPECT_EQ(scenarios::VehicleName(engine), "HTA hopper");
  EXPECT_NE(engine.find(">RailVehicles\\Freight\\HTA\\HTA.xml<"), std::string::npos) << "written with .xml";
  // A blueprint the converter refuses, or one without a mass, changes no vehicle.
  UseIndexPick = false;
  for (const char* file : {"Freight\\Broken.bin", "Diesel\\Class20\\Simulation\\Class20 Engine.bin"}) {
    SCOPED_TRACE(file);
    // Fills entry 0 of the three stock tables by hand, as a search would. The list row and the
    // count of 1 below have to agree with it, because the swap goes from the chosen row to its
    // table entry.
    AvailableStockNames(0) = "Picked";
    AvailableStockFiles(0) = Internal(Sim()) + "\\" + kStock + file;
    AvailableStockBlueprintIDs(0) = std::string("RailVehicles\\") + file;
    w->List3->clear();
    w->List3->addItem("Picked");
    CorvistanState().AvailableStockCount = 1;
    Choose(w, "Picked");
    const std::string before = CorvistanState().scenario.xml;
    const long recorded = CorvistanState().SwappedProductCount;
    SelectVehicle(w, 2, 1);
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Picked cannot be swapped in");
      w->Command10->click();
    }
    EXPECT_EQ(CorvistanState().scenario.xml, before);
    EXPECT_EQ(CorvistanState().SwappedProductCount, recorded);
  }
}

// A reskin has no mass of its own to offer, so two blueprints take part: the base supplies the
// file named first and the mass of 73, the reskin supplies the name and the reference in
// ReskinBlueprintID.
TEST_F(EditorSwap, AReskinWritesItsBaseThenItselfAndItsOwnName) {
  frmCorvistan* w = OpenEditor();
  ASSERT_NE(w, nullptr);
  Search(w, "Diesel", 0);
  Choose(w, "Class 20 in blue");
  SelectVehicle(w, 0, 1);
  Swap(w->Command10, kConsistMessage);
  const std::string block = Block(0, 0);
  EXPECT_EQ(scenarios::VehicleName(block), "Class 20 in blue");
  const size_t reskin = block.find("<ReskinBlueprintID");
  ASSERT_NE(reskin, std::string::npos);
  // A base path that is missing gives npos, the largest size_t, so this comparison fails in that
  // case too and not only when the order is wrong.
  EXPECT_LT(block.find(">RailVehicles\\Diesel\\Class20\\Class20.xml<"), reskin);
  EXPECT_GT(block.find(">RailVehicles\\Diesel\\Class20\\Class20 Blue.xml<"), reskin);
  EXPECT_EQ(Value(block, "TotalMass"), "73") << "the base's mass";
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Class 20 in blue", "Coal wagon", "Coal wagon"}));
}

// Of the five coal wagons, Command7 replaces the two in the second consist, one of them written in
// capitals. Command22 later replaces the remaining three, two in the first consist and one in the
// third, with the selection unchanged after the refusal.
TEST_F(EditorSwap, BulkSwapsReplaceEveryVehicleOfTheNameInTheConsistOrEverywhere) {
  frmCorvistan* w = OpenEditor();
  ASSERT_NE(w, nullptr);
  Search(w, "Freight", 4);
  Choose(w, "HTA hopper");
  SelectVehicle(w, 1, 2);
  Swap(w->Command7, kConsistMessage);
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(Names(), (Rows{{"Class 66", "Coal wagon", "Coal wagon"},
                           {"Tank engine", "HTA hopper", "HTA hopper", "Ore &amp; Stone hopper"},
                           {"Coal wagon"}}));
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Tank engine", "HTA hopper", "HTA hopper", "Ore & Stone hopper"}));
  const std::string second = Block(1, 2);
  const size_t reskin = second.find("<ReskinBlueprintID");
  EXPECT_GT(second.find(">RailVehicles\\Freight\\HTA\\HTA.xml<", reskin), reskin)
      << "the consist's swap writes plain stock into the reskin reference too";

  // Diesel stock in the third consist (a coal wagon alone): refused there, not in the
  // whole scenario, which holds engines.
  Search(w, "Diesel", 0);
  Choose(w, "Class 20");
  SelectVehicle(w, 2, 1);
  const std::string before = CorvistanState().scenario.xml;
  Swap(w->Command7, "Sorry, but you can not swap Locos for Wagons.");
  EXPECT_EQ(CorvistanState().scenario.xml, before);
  Swap(w->Command22, "All Consists' Rolling-Stock information will be updated once you save changes.");
  EXPECT_EQ(Names(), (Rows{{"Class 66", "Class 20", "Class 20"},
                           {"Tank engine", "HTA hopper", "HTA hopper", "Ore &amp; Stone hopper"},
                           {"Class 20"}}));
  EXPECT_EQ(Lines(w), std::vector<std::string>{"Class 20"});
  EXPECT_EQ(CorvistanState().SwappedProductCount, 2) << "one entry per command, none for the refusal";
}

}  // namespace

// Stands outside the unnamed namespace but can still use its fixture and constants, as their names
// are visible in the rest of this file. It moves between consists so that their lists are built
// again after a swap.
TEST_F(EditorSwap, AfterASwapEveryConsistsListShowsWhatTheScenarioNowHoldsWithItsOwnCount) {
  frmCorvistan* w = OpenEditor();
  ASSERT_NE(w, nullptr);
  Search(w, "Freight", 4);
  Choose(w, "HTA hopper");
  struct Step {
    long consist;
    std::vector<std::string> lines;
  };
  SelectVehicle(w, 1, 3);
  Swap(w->Command10, kConsistMessage);
  // Another consist, then the swapped one again: each list is made anew from the editor's
  // tables, which follow the scenario's text, and the count is the list's own.
  for (const Step& step : {Step{2, {"Coal wagon"}},
                           Step{1, {"Tank engine", "Coal wagon", "HTA hopper", "Ore & Stone hopper"}},
                           Step{0, {"Class 66", "Coal wagon", "Coal wagon"}}}) {
    SCOPED_TRACE(step.consist);
    SelectVehicle(w, step.consist, 0);
    EXPECT_EQ(Lines(w), step.lines);
    EXPECT_EQ(S8(w->Label14->text()), std::to_string(step.lines.size()));
  }
  // The bulk swap of the first consist's coal wagons: both lines and the tables follow.
  SelectVehicle(w, 0, 2);
  // The hopper is still chosen in List3 from the search at the start, so no new search is needed.
  // The list is checked straight after the swap and again after leaving the consist and returning,
  // which shows that the tables changed along with the display.
  Swap(w->Command7, kConsistMessage);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Class 66", "HTA hopper", "HTA hopper"}));
  SelectVehicle(w, 2, 0);
  SelectVehicle(w, 0, 0);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Class 66", "HTA hopper", "HTA hopper"}));
  EXPECT_EQ(S8(w->Label14->text()), "3");
}
