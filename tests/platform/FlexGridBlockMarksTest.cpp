#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/FlexGrid.h"

namespace {

// A list-box grid with a heading row and `rows` data rows "r1" … "rN".
void ListGrid(FlexGrid& g, long rows) {
  g.SetCols(2);
  g.SetFixedRows(1);
  g.SetRows(1);
  g.SetTextMatrix(0, 0, "Heading");
  for (long r = 1; r <= rows; ++r) g.AddItem("r" + std::to_string(r) + "\tx");
  g.SetGridSelectionMode(FlexGrid::SelectionListBox);
}

std::vector<long> Marked(const FlexGrid& g) {
  std::vector<long> rows;
  for (long i = 0; i < g.SelectedRows(); ++i) rows.push_back(g.SelectedRow(i));
  return rows;
}

std::vector<std::string> FirstColumn(const FlexGrid& g) {
  std::vector<std::string> out;
  for (long r = 0; r < g.Rows(); ++r) out.push_back(g.TextMatrix(r, 0));
  return out;
}

}  // namespace

TEST(FlexGridBlockMarks, ABlockSelectionMarksTheDataRowsItCoversButNeverTheHeading) {
  FlexGrid g;
  ListGrid(g, 6);
  g.SetIsSelected(6, true);
  g.Select(0, 0, 3, 0);  // from the heading down: rows 1 to 3, the earlier mark stays
  EXPECT_EQ(Marked(g), (std::vector<long>{1, 2, 3, 6}));
  EXPECT_FALSE(g.IsSelected(0));
  EXPECT_EQ(g.Row(), 0);
  EXPECT_EQ(g.RowSel(), 3);
  g.Select(5, 1, 4, 0);  // corners in any order
  EXPECT_EQ(Marked(g), (std::vector<long>{1, 2, 3, 4, 5, 6}));

  // Moving the cursor marks nothing.
  FlexGrid h;
  ListGrid(h, 3);
  h.SetRow(2);
  h.SetCol(1);
  EXPECT_EQ(h.SelectedRows(), 0);
  // Outside list-box mode a block selection leaves the marks alone.
  h.SetGridSelectionMode(FlexGrid::SelectionFree);
  h.Select(1, 0, 3, 1);
  EXPECT_EQ(h.SelectedRows(), 0);
}

TEST(FlexGridBlockMarks, RemovingUnmarkedRowsKeepsTheMarkedOnesInOrder) {
  FlexGrid g;
  ListGrid(g, 7);
  for (long r : {2, 5, 7}) g.SetIsSelected(r, true);
  g.SetIsSelected(0, false);
  EXPECT_EQ(g.RemoveUnmarkedRows(1), 4);
  EXPECT_EQ(FirstColumn(g), (std::vector<std::string>{"Heading", "r2", "r5", "r7"}));
  EXPECT_EQ(Marked(g), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(g.RemoveUnmarkedRows(1), 0);
  // From a later row on only; with nothing marked all of them go.
  FlexGrid h;
  ListGrid(h, 4);
  h.SetRow(4);
  EXPECT_EQ(h.RemoveUnmarkedRows(3), 2);
  EXPECT_EQ(FirstColumn(h), (std::vector<std::string>{"Heading", "r1", "r2"}));
  EXPECT_LT(h.Row(), h.Rows());
  h.AddItem("new\ty");  // the freed places are used again
  EXPECT_EQ(FirstColumn(h).back(), "new");
  EXPECT_EQ(h.TextMatrix(3, 1), "y");
}

TEST(FlexGridBlockMarks, PatternValidTellsAnUnusablePattern) {
  EXPECT_TRUE(FlexGrid::PatternValid("()|()|()"));
  EXPECT_TRUE(FlexGrid::PatternValid("(class)|(Class)|(class)"));
  EXPECT_FALSE(FlexGrid::PatternValid("(()|(()|(()"));
  EXPECT_FALSE(FlexGrid::PatternValid("([)|([)|([)"));
}

TEST(FlexGridBlockMarks, SearchesWithChangingPatternsEachUseTheirOwn) {
  FlexGrid g;
  ListGrid(g, 4);  // r1 … r4
  EXPECT_EQ(g.FindRowRegex("r3", 1, 0), 3);
  EXPECT_EQ(g.FindRowRegex("r[12]", 1, 0), 1);
  EXPECT_EQ(g.FindRowRegex("r[12]", 2, 0), 2);
  EXPECT_EQ(g.FindRowRegex("r3", 4, 0), -1);
  EXPECT_EQ(g.FindRowRegex("(", 1, 0), -1);
  EXPECT_EQ(g.FindRowRegex("4", 1, 0), 4);
  EXPECT_EQ(g.FindRowRegex("4", 1, 1), -1);
}
