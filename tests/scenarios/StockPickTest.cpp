// The scenario editor's pinned stock and the stock index picker, from the menu and from
// "Use Index File".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/EditorWindows.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/frmIndex.h"
#include "shell/EditorFixture.h"
#include "shell/frmEditor.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"
#include "scenarios/ScenariosShared.h"

namespace fs = std::filesystem;

namespace {

// Widget text is turned into the Windows-1252 byte strings that the grid and the shared arrays
// hold, so that both sides of a check compare byte for byte.
std::string S8(const QString& text) { return cp1252::FromQString(text); }

// Each test starts with the standard program folder and a running editor. The helpers fill the
// editor's list or the index file directly, so no real search has to run first.
class StockPick : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    StartEditor();
  }
  // The picker goes before the editor windows. The pin test never opens a picker, so this also
  // runs when there is none.
  void TearDown() override {
    CloseForGood(ui::OpenWindow<frmIndex>());
    editortest::CloseEditorWindows();
  }

  // Opens an editor on a scenario with a single vehicle. The weather folder has to exist under the
  // same provider and product as the properties name, so it is made before the window opens.
  // Callers check the result for null before using it.
  frmCorvistan* OpenEditor() {
    demo::EditorConsist consist;
    consist.vehicles = {demo::EditorStock("Veld", "Stock", "Wagons\\Coal.xml", "Coal", "C1")};
    demo::EditorProperties properties;
    properties.weatherProvider = "Veld";
    properties.weatherProduct = "Stock";
    fs::create_directories(Sim() / "Assets/Veld/Stock/Weather");
    frmCorvistan* w = frmCorvistan::Open({.propertiesText = demo::EditorScenarioProperties(properties),
                                          .scenarioXml = demo::EditorScenarioXml({consist})});
    Settle();
    return w;
  }

  // The list as a search leaves it: one row and one entry per name.
  static void Found(frmCorvistan* w, const std::vector<std::string>& names) {
    // The three arrays run in parallel: entry n of each belongs to row n of List3. They are made
    // larger than needed, with an upper bound of 500, so their size does not tell how many entries
    // are in use.
    AvailableStockNames.ReDim(0, 500);
    AvailableStockBlueprintIDs.ReDim(0, 500);
    AvailableStockFiles.ReDim(0, 500);
    w->List3->clear();
    for (size_t i = 0; i < names.size(); ++i) {
      const long n = static_cast<long>(i);
      AvailableStockNames(n) = names[i];
      AvailableStockBlueprintIDs(n) = "RailVehicles\\" + names[i] + ".xml";
      AvailableStockFiles(n) = "C:\\Assets\\P\\Q\\RailVehicles\\" + names[i] + ".bin";
      w->List3->addItem(cp1252::ToQString(names[i]));
    }
    // The count marks the used part of the arrays. For {"B0", "B1"} it is 2, while the upper bound
    // stays 500.
    CorvistanState().AvailableStockCount = static_cast<long>(names.size());
  }

  static std::vector<std::string> Rows(frmCorvistan* w) {
    std::vector<std::string> rows;
    for (int i = 0; i < w->List3->count(); ++i) rows.push_back(S8(w->List3->item(i)->text()));
    return rows;
  }

  void WriteIndex(const std::string& text) { TempFolders::WriteFile(Program() / "Reports" / "Index.csv", text); }

  // Reads a whole column from row 0, so the heading comes first in the result.
  static std::vector<std::string> Column(FlexGrid* grid, long col) {
    std::vector<std::string> cells;
    for (long r = 0; r < grid->Rows(); ++r) cells.push_back(grid->TextMatrix(r, col));
    return cells;
  }

  // Acts out a mouse click in the order a handler relies on: the selection and the current row are
  // set first, then the signal is sent. The loop sets each data row, which drops an earlier
  // selection. Row 1 is the first row under a single heading row.
  static void ClickRow(frmIndex* w, long row) {
    for (long r = w->VSFG1->FixedRows(); r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, r == row);
    w->VSFG1->SetRow(row);
    emit w->VSFG1->Click();
  }
};

TEST_F(StockPick, PinSelectedKeepsTheSelectedRowsInRedUnpinEmptiesTheList) {
  const std::vector<std::string> ten = {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"};
  // An empty `rows` marks the refusal case. It decides whether a message is awaited and whether
  // the pin is expected to be set.
  struct Case {
    const char* what;
    std::vector<int> selected;
    bool selectAll;
    std::vector<std::string> rows;  // after the pin
  };
  const Case cases[] = {
      {"rows 2, 5 and 7 of ten", {2, 5, 7}, false, {"A2", "A5", "A7"}},
      {"Select All then Pin", {}, true, ten},
      {"nothing selected: the message, then every row goes", {}, false, {}},
  };
  frmCorvistan* w = OpenEditor();
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag is shared and the first two cases leave it true, so without this reset the refusal
    // case could not show that it stays false.
    StockPinned = false;
    Found(w, ten);
    for (int i : c.selected) w->List3->item(i)->setSelected(true);
    if (c.selectAll) w->Command26->click();
    {
      // The answer is prepared only for the refusal; in the other cases the pin has to go through
      // without a message.
      ui::Script script;
      if (c.rows.empty()) script.Answer(ui::vbOK, "You have not selected any rolling-stock?");
      w->Command24->click();
    }
    EXPECT_EQ(Rows(w), c.rows);
    EXPECT_EQ(StockPinned, !c.rows.empty());
    EXPECT_TRUE(w->List3->selectedItems().isEmpty());
    if (c.rows.empty()) continue;
    EXPECT_EQ(w->List3->palette().color(QPalette::Text), QColor(255, 0, 0));
    ASSERT_EQ(CorvistanState().AvailableStockCount, static_cast<long>(c.rows.size()));
    // Pinning closes the gaps in all three arrays together. With rows 2, 5 and 7 selected, "A5"
    // moves from entry 5 to entry 1, along with its blueprint path and its file.
    for (size_t k = 0; k < c.rows.size(); ++k) {
      const long n = static_cast<long>(k);
      EXPECT_EQ(AvailableStockNames(n), c.rows[k]);
      EXPECT_EQ(AvailableStockBlueprintIDs(n), "RailVehicles\\" + c.rows[k] + ".xml");
      EXPECT_EQ(AvailableStockFiles(n), "C:\\Assets\\P\\Q\\RailVehicles\\" + c.rows[k] + ".bin");
    }
    // The arrays keep at least 100 free entries after the pinned ones: three pinned rows need an
    // upper bound of 102 or more, ten need 109.
    EXPECT_GE(AvailableStockNames.UBound(), static_cast<long>(c.rows.size()) + 99) << "room for the next search";
  }
  // Unpin: the list empties and turns black; on an empty list it only clears the pin.
  for (int round = 0; round < 2; ++round) {
    StockPinned = true;
    // Only the first round fills the list. The second presses the button on the list that the
    // first has emptied.
    if (round == 0) Found(w, {"B0", "B1"});
    w->Command25->click();
    EXPECT_TRUE(Rows(w).empty());
    EXPECT_FALSE(StockPinned);
    EXPECT_EQ(w->List3->palette().color(QPalette::Text), QColor(0, 0, 0));
  }
}

TEST_F(StockPick, TheMenuOpensThePickerAsAViewSortedOnTheProviderWithTheFilesHeadings) {
  WriteIndex("Provider,Product,Path,Name,In Scene,Category,Blueprint,Index\r\n"
             "zeta,Pack,RailVehicles\\Z.bin,Zed,Yes,Freight Wagon,cWagonBlueprint,1\r\n"
             "Alpha,Pack,RailVehicles\\A.bin,Ay,Yes,Diesel,cEngineBlueprint,2\r\n"
             "Beta,Pack,RailVehicles\\B.bin,Bee,Yes,Passenger,cWagonBlueprint,3\r\n");
  // Triggering the action takes the same route as choosing the entry in the menu.
  QAction* entry = frmEditor::Get().Entry("mnuRollingStock");
  ASSERT_TRUE(entry && entry->isEnabled());
  entry->trigger();
  frmIndex* w = ui::OpenWindow<frmIndex>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->VSFG1->FixedRows(), 1);
  // The file lists zeta first, but the picker shows it last. The heading is a fixed row and stays
  // out of the sort.
  EXPECT_EQ(Column(w->VSFG1, 0), (std::vector<std::string>{"Provider", "Alpha", "Beta", "zeta"}))
      << "upper and lower case told apart";
  EXPECT_EQ(w->VSFG1->TextMatrix(0, 5), "Category");
  // This flag is what tells a plain view from a picker opened through "Use Index File".
  EXPECT_FALSE(UseIndexPick);
  ui::Script script;  // a plain view: the click picks nothing, and says nothing
  ClickRow(w, 2);
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(StockPick, UseIndexFilePicksTheClickedRowTrimmedAndShowsItsFileInTheEditor) {
  // The first row's quoted fields carry spaces at both ends, so the pick below can match only if
  // they are trimmed.
  WriteIndex("Provider,Product,Path,Name,In Scene,Category,Blueprint,Index\r\n"
             "\" Veld \",\" Stock \",\" RailVehicles\\Wagons\\HTA.bin \",\" HTA hopper \",Yes,\" Freight Wagon \","
             "cWagonBlueprint,1\r\n"
             "Other,Pack,RailVehicles\\X.bin,X,Yes,Diesel,cEngineBlueprint,2\r\n");
  frmCorvistan* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  editor->Command8->click();
  EXPECT_TRUE(UseIndexPick);
  frmIndex* w = ui::OpenWindow<frmIndex>();
  ASSERT_NE(w, nullptr);
  ClickRow(w, 2);
  ClickRow(w, 1);  // each click replaces the pick
  EXPECT_EQ(editor->State().IndexPick,
            (StockIndexPick{"Veld", "Stock", "HTA hopper", "RailVehicles\\Wagons\\HTA.bin", "Freight Wagon"}));
  // The label joins the simulator folder, "Assets", the picked provider and product, and the row's
  // own path.
  EXPECT_EQ(S8(editor->Label5->text()),
            paths::DisplayText(SimulatorPath + "\\Assets\\Veld\\Stock\\RailVehicles\\Wagons\\HTA.bin"));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected any rolling stock");
    // With no row selected the handler has nothing to take, so it shows the message and leaves the
    // stored pick alone.
    for (long r = 0; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, false);
    w->Command1_Click();
  }
  EXPECT_EQ(editor->State().IndexPick.name, "HTA hopper") << "a refused pick keeps the last one";
  // A search turns the index pick off again.
  editor->Command6->click();
  EXPECT_FALSE(UseIndexPick);
}

TEST_F(StockPick, WithoutTheIndexFileThePickerSaysSoOnceAndShowsOnlyItsHeadings) {
  frmCorvistan* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have generated an Index.csv file.");
    editor->Command8->click();
    EXPECT_EQ(script.Shown().size(), 1u);
  }
  frmIndex* w = ui::OpenWindow<frmIndex>();
  ASSERT_NE(w, nullptr);
  // The picker still opens in picking mode without a file; its one row is the heading row, which
  // therefore does not depend on the file.
  EXPECT_TRUE(UseIndexPick);
  EXPECT_EQ(w->VSFG1->Rows(), 1);
  EXPECT_EQ(w->VSFG1->TextMatrix(0, 0), "Provider");
  {
    ui::Script script;  // opening again only brings it forward: no second message
    editor->Command8->click();
  }
}

}  // namespace
