/*
 * Exercises FlexGrid by building a grid, changing it through its public calls and reading cells,
 * formats, marks and row data back; clicks, scrolling and drawing are checked through the Qt view
 * inside it. A new grid already has one heading row, so the first row added is grid row 1 and row
 * 0 of the view's model. The view learns of added rows only when events run, so tests that ask the
 * view call processEvents first. Bulk operations are held against a simpler route to the same
 * result: AddRow against AddItem, ReplaceRowsFrom against SetRows with AddItem, and Sort against
 * std::stable_sort. No test shares a grid with another.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <random>

#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "support/TempFolders.h"

namespace {

// The texts of column `col` below the heading row, top to bottom.
std::vector<std::string> Column(const FlexGrid& g, long col) {
  std::vector<std::string> out;
  // Starting at FixedRows() leaves the heading out, so out[0] is grid row 1 in a grid with one
  // fixed row.
  for (long r = g.FixedRows(); r < g.Rows(); ++r) out.push_back(g.TextMatrix(r, col));
  return out;
}

void Fill(FlexGrid& g, const std::vector<std::string>& rows) {
  // Each string is one row with its cells parted by TAB, appended below the rows already there.
  for (const auto& r : rows) g.AddItem(r);
}

}  // namespace

// A row made ready elsewhere holds what AddItem makes of the same texts joined by TAB,
// with its row data; a row reused after removal starts empty.
TEST(FlexGrid, AddRowTakesItsTextsAsAddItemWouldAndItsRowData) {
  struct Case {
    std::vector<std::string> texts;
    std::string data;
  };
  const std::vector<Case> cases = {
      {{"a", "b", "c", "extra"}, "C:\\Routes\\a.bin"},
      {{"x"}, ""},
      {{"", "a text longer than any short string keeps", ""}, "d"},
      {{}, "nothing shown"},
  };
  FlexGrid added, joined;
  // With three columns the fourth text "extra" of the first case has no cell, so both routes must
  // drop it in the same way.
  for (FlexGrid* g : {&added, &joined}) g->SetCols(3);
  for (const Case& c : cases) {
    // AddRow gets a copy, so c.texts is still whole for the joined line below, whatever AddRow
    // does with its argument.
    std::vector<std::string> texts = c.texts;
    added.AddRow(texts, c.data);
    std::string line;
    // The TAB goes before each text but the first: {"x"} gives "x", and the case without texts
    // gives an empty line, which must still add a row.
    for (size_t i = 0; i < c.texts.size(); ++i) line += (i ? "\t" : "") + c.texts[i];
    joined.AddItem(line);
  }
  // An ASSERT, because the loop below uses the row number as an index into cases and must not run
  // on a wrong count.
  ASSERT_EQ(added.Rows(), joined.Rows());
  for (long r = 1; r < added.Rows(); ++r) {
    for (long col = 0; col < 3; ++col) EXPECT_EQ(added.TextMatrix(r, col), joined.TextMatrix(r, col)) << r << "," << col;
    // Row 0 is the heading, so row r was made from cases[r - 1].
    EXPECT_EQ(added.RowData(r), cases[static_cast<size_t>(r - 1)].data);
  }
  EXPECT_EQ(added.Row(), joined.Row());
  // Row 1 held "b" in its second column and a path as row data. Dropping it and adding a row with
  // one text shows whether anything of the old row is left over.
  added.SetRows(1);
  std::vector<std::string> one{"again"};
  added.AddRow(one);
  EXPECT_EQ(added.TextMatrix(1, 0), "again");
  EXPECT_EQ(added.TextMatrix(1, 1), "");
  EXPECT_EQ(added.RowData(1), "");
}

TEST(FlexGrid, AddItemSplitsTabsAndInsertsAtAnIndex) {
  FlexGrid g;
  g.SetCols(3);
  g.AddItem("a\tb\tc\textra");
  g.AddItem("x");
  // Inserting at 1 pushes the others down: the rows are now heading, "m", "a", "x", and the 4 rows
  // asked for below include the heading.
  g.AddItem("m\tn", 1);
  ASSERT_EQ(g.Rows(), 4);
  EXPECT_EQ(g.TextMatrix(1, 0), "m");
  EXPECT_EQ(g.TextMatrix(1, 1), "n");
  EXPECT_EQ(g.TextMatrix(2, 2), "c");
  EXPECT_EQ(g.TextMatrix(3, 0), "x");
  EXPECT_EQ(g.TextMatrix(3, 1), "");
  // Three rows stay, numbered 0 to 2, so row 3 in the next access is the first one past the end.
  g.RemoveItem(1);
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"a", "x"}));
  try {
    g.TextMatrix(3, 0);
    FAIL() << "a row outside the grid must fail";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 381);
  }
  // Row 1 last held "a", "b", "c"; a "b" left behind would show in the second column of the row
  // added next.
  g.SetRows(1);
  EXPECT_EQ(g.Rows(), 1);
  g.AddItem("again");  // a freed row is reused empty
  EXPECT_EQ(g.TextMatrix(1, 1), "");
}

// A grid filled row by row to many thousand rows never moves the cells it holds (a move
// of them all at once stalls the window filling it); rows let go and made again come
// back empty.
TEST(FlexGrid, AGrowingGridKeepsItsCellsWhereTheyAre) {
  FlexGrid g;
  g.SetCols(7);
  g.AddItem("first	b	c	d	e	f	g");
  g.SetRowData(1, "first data");
  // TextMatrix and RowData return references, so the addresses tell where the texts are stored.
  // The pointers are only compared later, never read through, so the check is well defined even if
  // the storage had moved.
  const std::string* cell = &g.TextMatrix(1, 6);
  const std::string* data = &g.RowData(1);
  for (int r = 0; r < 20000; ++r) g.AddItem("row " + std::to_string(r) + "	x	y");
  // The heading, the "first" row and 20000 more make 20002 rows, so the last is row 20001 and
  // holds "row 19999".
  ASSERT_EQ(g.Rows(), 20002);
  EXPECT_EQ(&g.TextMatrix(1, 6), cell);
  EXPECT_EQ(&g.RowData(1), data);
  EXPECT_EQ(g.TextMatrix(1, 6), "g");
  EXPECT_EQ(g.TextMatrix(20001, 0), "row 19999");
  // Keeps the heading and row 1. Rows 2 to 5001 are then made anew with a single text; most of
  // them held "x" in the second column before, so an empty cell there shows that the freed texts
  // were cleared.
  g.SetRows(2);
  g.SetCols(7);  // the storage laid out again, then grown anew
  for (int r = 0; r < 5000; ++r) g.AddItem("again");
  EXPECT_EQ(g.TextMatrix(5001, 0), "again");
  EXPECT_EQ(g.TextMatrix(5001, 1), "");
  EXPECT_EQ(g.RowData(5001), "");
  EXPECT_EQ(g.RowData(1), "first data");
}

// Takes one grid through SetRows and AddItem and a twin through ReplaceRowsFrom, then compares the
// two in texts, formats, marks, row data, hidden rows and current cell. The first grid serves as
// the expected value, so the cases need no result tables of their own.
TEST(FlexGrid, ReplaceRowsFromLeavesTheGridAsSetRowsThenAddItemDo) {
  struct Case {
    // Counts from row 0, heading included. The grid starts with 5 rows, so 2 keeps the heading and
    // "r1", and 7 puts two empty rows before the new ones.
    long keep;
    long currentRow;
    long fixedRows;
  };
  // Fewer rows kept than there are (the current row among those dropped), all of them,
  // more (empty rows added), none (the fixed rows go too).
  for (const Case c : {Case{2, 4, 1}, Case{5, 3, 1}, Case{7, 2, 2}, Case{0, 1, 1}}) {
    FlexGrid a, b;
    for (FlexGrid* g : {&a, &b}) {
      g->SetCols(3);
      g->SetTextMatrix(0, 0, "Heading");
      Fill(*g, {"r1\t1\tx", "r2\t2", "r3", "r4\t4\ty"});
      g->SetFixedRows(c.fixedRows);
      // The bold cell and row data sit on row 1, the hidden row is 3 and the mark is on 4. Keeping
      // 2 rows therefore has to save the first two and lose the others, while keeping 5 has to
      // save them all.
      g->SetCellFontBold(1, 1, true);
      g->SetRowData(1, "one");
      g->SetRowHidden(3, true);
      g->SetIsSelected(4, true);
      g->Select(c.currentRow, 1, c.currentRow, 2);
    }
    // One text too many for three columns, one too few, an empty line that must still become a
    // row, and an empty cell between two filled ones.
    const std::vector<std::string> texts{"n1\tA\tB\textra", "n2", "", "n4\t\tC"};
    a.SetRows(c.keep);
    for (const std::string& t : texts) a.AddItem(t);
    b.ReplaceRowsFrom(c.keep, texts);
    ASSERT_EQ(b.Rows(), a.Rows()) << "keep " << c.keep;
    // A check against a plain number as well, since two grids that were wrong in the same way
    // would still agree with each other.
    EXPECT_EQ(b.Rows(), c.keep + 4);
    EXPECT_EQ(b.FixedRows(), a.FixedRows());
    EXPECT_EQ(b.Row(), a.Row());
    EXPECT_EQ(b.RowSel(), a.RowSel());
    EXPECT_EQ(b.Col(), a.Col());
    EXPECT_EQ(b.SelectedRows(), a.SelectedRows());
    for (long r = 0; r < a.Rows(); ++r) {
      for (long col = 0; col < 3; ++col) {
        EXPECT_EQ(b.TextMatrix(r, col), a.TextMatrix(r, col)) << "keep " << c.keep << " row " << r;
        EXPECT_EQ(b.CellFontBold(r, col), a.CellFontBold(r, col)) << "keep " << c.keep << " row " << r;
      }
      EXPECT_EQ(b.RowData(r), a.RowData(r));
      EXPECT_EQ(b.RowHidden(r), a.RowHidden(r));
      EXPECT_EQ(b.IsSelected(r), a.IsSelected(r));
    }
  }
}

// A long list is sorted and refilled in a few ranges at once; an Abort the open guard
// was asked for (a Stop pressed while a command lets events run) drops none of them, so
// no row loses its place or its text.
TEST(FlexGrid, ALongSortAndRefillUnderAnAbortedGuardKeepEveryRow) {
  // Large enough for the work to be split into ranges; a short list might never reach that path.
  constexpr int kRows = 40000;
  std::vector<std::string> texts;
  // 7919 shares no factor with 40000, so i * 7919 % 40000 yields each number from 0 to 39999 once,
  // in scattered order: i = 1 gives item7919 and i = 6 gives item7514. The largest product,
  // 316752081, still fits an int. The second column keeps i, the row's place before sorting.
  for (int i = 0; i < kRows; ++i) texts.push_back("item" + std::to_string((i * 7919) % kRows) + "\t" + std::to_string(i));
  std::vector<std::string> sorted;
  for (const std::string& t : texts) sorted.push_back(t.substr(0, t.find('\t')));
  // Plain byte order, the order SortStringAscending must give: "item10" comes before "item2".
  std::sort(sorted.begin(), sorted.end());
  FlexGrid g;
  g.SetCols(2);
  // The guard has to stay open, with its abort already requested, during both the refill and the
  // sort below, so it lives to the end of the test.
  ui::BusyScope busy;
  busy.RequestAbort();
  g.ReplaceRowsFrom(1, texts);
  ASSERT_EQ(g.Rows(), kRows + 1);
  EXPECT_EQ(g.TextMatrix(kRows, 1), std::to_string(kRows - 1));
  std::vector<std::string> firsts = Column(g, 0);
  // Each text given has a first column, so an empty one could only come from a range that was
  // skipped. This is checked before the sort, so that a loss in the refill is not taken for a
  // sorting error.
  EXPECT_EQ(std::count(firsts.begin(), firsts.end(), std::string()), 0);
  // Sort works on the selected column, so this picks column 0 as the key.
  g.Select(1, 0);
  g.Sort(FlexGrid::SortStringAscending);
  EXPECT_EQ(Column(g, 0), sorted);
}

TEST(FlexGrid, ClearScrollableKeepsTheHeadingAndTheShape) {
  FlexGrid g;
  g.SetCols(2);
  g.SetTextMatrix(0, 0, "Name");
  Fill(g, {"a\t1", "b\t2"});
  // A colour is set so that the clear can be seen to reset formats as well as texts, while the
  // three rows stay.
  g.SetCellForeColor(1, 0, 255);
  g.Clear(FlexGrid::ClearScrollable);
  EXPECT_EQ(g.Rows(), 3);
  EXPECT_EQ(g.TextMatrix(0, 0), "Name");
  EXPECT_EQ(g.TextMatrix(1, 0), "");
  EXPECT_EQ(g.CellForeColor(1, 0), FlexGrid::kDefaultColour);
}

// Runs one list of cells through three sort kinds and checks that a row moves as a whole: its
// texts, its colour and its mark. Column 0 holds the starting position of each row, which ties a
// sorted row to where it came from.
TEST(FlexGrid, SortsOrderTheRowsBelowTheHeadingOnTheCurrentColumn) {
  struct Case {
    FlexGrid::SortKind kind;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> cells{"b", "10", "B", "9", "a", "2.5", "A", "-1", ""};
  const std::vector<Case> cases{
      // capitals before small letters, digits before both, empty first
      {FlexGrid::SortStringAscending, {"", "-1", "10", "2.5", "9", "A", "B", "a", "b"}},
      // numbers by value before text; text without regard to case, stable for equals
      {FlexGrid::SortGenericAscending, {"-1", "2.5", "9", "10", "", "a", "A", "b", "B"}},
      // by leading number, biggest first; text counts as 0 and keeps its order
      {FlexGrid::SortNumericDescending, {"10", "9", "2.5", "b", "B", "a", "A", "", "-1"}},
  };
  for (const Case& c : cases) {
    FlexGrid g;
    g.SetCols(2);
    g.SetTextMatrix(0, 1, "Heading");
    for (size_t i = 0; i < cells.size(); ++i) g.AddItem(std::to_string(i) + "\t" + cells[i]);
    g.SetCellForeColor(1, 1, 255);  // row "b" is red and marked: both move with it
    g.SetIsSelected(1, true);
    // The current cell is put in the heading row; only its column matters, and the heading must
    // stay in place all the same.
    g.Select(0, 1);
    int sorted = 0;
    QObject::connect(&g, &FlexGrid::AfterSort, [&](long, int) { ++sorted; });
    g.Sort(c.kind);
    EXPECT_EQ(Column(g, 1), c.expected) << "sort " << c.kind;
    EXPECT_EQ(g.TextMatrix(0, 1), "Heading");
    EXPECT_EQ(sorted, 1);
    // The cells are all different, so std::find gives the one position a text started at, and
    // column 0 must still show that number. Only the row with "b" may carry the red colour and the
    // mark.
    for (long r = 1; r < g.Rows(); ++r) {
      const bool isB = g.TextMatrix(r, 1) == "b";
      EXPECT_EQ(g.CellForeColor(r, 1), isB ? 255u : FlexGrid::kDefaultColour);
      EXPECT_EQ(g.IsSelected(r), isB);
      EXPECT_EQ(g.TextMatrix(r, 0), std::to_string(std::find(cells.begin(), cells.end(),
                                                              g.TextMatrix(r, 1)) - cells.begin()));
    }
  }
}

TEST(FlexGrid, SortOnTwoColumnsUsesTheSecondForEqualFirsts) {
  FlexGrid g;
  g.SetCols(2);
  Fill(g, {"x\t2", "y\t1", "x\t1"});
  // A block over columns 0 and 1 makes both of them keys, the left one first. "x 2", "y 1", "x 1"
  // becomes "x 1", "x 2", "y 1"; with column 0 alone the two "x" rows would keep their order, 2
  // before 1.
  g.Select(1, 0, 1, 1);
  g.Sort(FlexGrid::SortGenericAscending);
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"x", "x", "y"}));
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"1", "2", "1"}));
}

// Long lists are sorted a few bytes of each key at a time: the order must be the one the
// rules give, for keys that share a long start, differ only in case or past their first
// bytes, end where another goes on, mix numbers and texts, or are empty.
TEST(FlexGrid, LongListsSortAsTheRulesSay) {
  struct Cell {
    std::string text;
    bool number = false;  // a number to the generic sort
  };
  // A fixed seed gives the same lists on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Gives 0 to n - 1; n must be above 0, since the remainder by zero is undefined.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto flipCase = [&](std::string t) {
    // Flips about one letter in three. Bit 0x20 is the only difference between the two cases of an
    // ASCII letter, as in 'P' 0x50 and 'p' 0x70. The cast is needed because isalpha is undefined
    // for negative char values.
    for (char& ch : t)
      if (std::isalpha(static_cast<unsigned char>(ch)) && pick(3) == 0) ch = static_cast<char>(ch ^ 0x20);
    return t;
  };
  const std::string start = "Z:\\RailWorks\\Assets\\Provider";
  auto path = [&] {
    return flipCase(start + std::to_string(pick(40)) + "\\Product" + std::to_string(pick(7)) + "\\Scenery\\Item" +
                    std::to_string(pick(3000)) + (pick(4) ? ".bin" : ""));
  };
  // Only long paths with one start; and every kind of cell.
  std::vector<Cell> paths, mixed;
  // About a third of the paths repeat an earlier one with some letters in the other case, which
  // gives keys that are equal without regard to case. The test i > 0 comes first because pick(0)
  // is not allowed, and pick(i) stays below i, so it names a path already there.
  for (int i = 0; i < 3000; ++i) paths.push_back({i > 0 && pick(3) == 0 ? flipCase(paths[pick(i)].text) : path()});
  // "12" and "12.0", and "0" and "-0", are equal by value but not as texts, so their order depends
  // on the sort being stable.
  const std::vector<std::string> numbers{"12", "-3.5", "0", "-0", "1e3", "2.50", "007", "12.0"};
  // \xC9 and \xE9 are the two cases of one letter in Windows-1252, as are \x8A and \x9A, so
  // folding has to reach beyond ASCII. "\x8A" "a" is written in two pieces because a hex escape
  // takes in each hex digit that follows it.
  const std::vector<std::string> odd{"", "\xC9t\xE9", "\xE9T\xC9", "\x8A" "a", "\x9A" "A", "\xFFz", "\x9Fz", "a\x01", "a", "ab",
                                     "item", "Item10", "item1"};
  for (int i = 0; i < 3000; ++i) {
    // Roughly a quarter numbers, a quarter odd texts and half paths.
    const int kind = pick(4);
    if (kind == 0) mixed.push_back({numbers[static_cast<size_t>(pick(static_cast<int>(numbers.size())))], true});
    else if (kind == 1) mixed.push_back({odd[static_cast<size_t>(pick(static_cast<int>(odd.size())))]});
    else mixed.push_back({path()});
  }
  const std::vector<std::string> seconds{"b", "B", "a", "10", "9", ""};
  // The entries of seconds that the generic sort treats as numbers; isNumber looks them up here,
  // so the two lists must be changed together.
  const std::vector<std::string> secondNumbers{"10", "9"};

  struct Case {
    FlexGrid::SortKind kind;
    bool twoColumns;
  };
  const Case cases[] = {{FlexGrid::SortGenericAscending, false},   {FlexGrid::SortGenericDescending, true},
                        {FlexGrid::SortStringAscending, false},    {FlexGrid::SortStringNoCaseDescending, false},
                        {FlexGrid::SortStringNoCaseAscending, true}, {FlexGrid::SortNumericAscending, true}};
  for (const std::vector<Cell>* cells : {&paths, &mixed}) {
    // Drawn once per list, before the loop over the cases, so the six sorts work on the same rows.
    std::vector<std::string> second;
    for (size_t i = 0; i < cells->size(); ++i) second.push_back(seconds[static_cast<size_t>(pick(6))]);
    for (const Case& c : cases) {
      const bool generic = c.kind == FlexGrid::SortGenericAscending || c.kind == FlexGrid::SortGenericDescending;
      const bool numeric = c.kind == FlexGrid::SortNumericAscending;
      const bool noCase = generic || c.kind == FlexGrid::SortStringNoCaseAscending ||
                          c.kind == FlexGrid::SortStringNoCaseDescending;
      const bool descending = c.kind == FlexGrid::SortGenericDescending || c.kind == FlexGrid::SortStringNoCaseDescending;
      // The rules, one key at a time: numbers by value before texts, texts as bytes
      // (lower case first when without regard to case).
      auto compare = [&](const std::string& a, bool aNumber, const std::string& b, bool bNumber) {
        // Here the number flags play no part: vb::Val reads any text as a value, and many
        // different texts tie at 0.
        if (numeric) {
          const double x = vb::Val(a), y = vb::Val(b);
          return x < y ? -1 : x > y ? 1 : 0;
        }
        // Number against text. The result is for ascending order; the descending case is handled
        // once, in the stable_sort predicate.
        if (generic && aNumber != bNumber) return aNumber ? -1 : 1;
        if (generic && aNumber) {
          const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
          return x < y ? -1 : x > y ? 1 : 0;
        }
        // std::string compares chars as unsigned bytes, so those from 0x80 up come after the ASCII
        // ones, and a text comes before a longer one that begins with it.
        const std::string x = noCase ? cp1252::Lower(a) : a, y = noCase ? cp1252::Lower(b) : b;
        return x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
      };
      auto isNumber = [&](const std::string& t) {
        return std::find(secondNumbers.begin(), secondNumbers.end(), t) != secondNumbers.end();
      };
      // Sorts positions, not texts, so rows with equal keys can still be told apart in the result.
      std::vector<size_t> expected(cells->size());
      std::iota(expected.begin(), expected.end(), size_t{0});
      std::stable_sort(expected.begin(), expected.end(), [&](size_t x, size_t y) {
        int r = compare((*cells)[x].text, (*cells)[x].number, (*cells)[y].text, (*cells)[y].number);
        // The second column counts only where the first one ties.
        if (r == 0 && c.twoColumns) r = compare(second[x], isNumber(second[x]), second[y], isNumber(second[y]));
        // Descending asks for r > 0 where ascending asks for r < 0. Turning an ascending result
        // round would also turn round the equal rows, which must keep their starting order in both
        // directions.
        return descending ? r > 0 : r < 0;
      });

      FlexGrid g;
      g.SetCols(3);
      // The third column holds the starting position. It alone is compared at the end, so two
      // equal rows that changed places are noticed too.
      for (size_t i = 0; i < cells->size(); ++i) g.AddItem((*cells)[i].text + "\t" + second[i] + "\t" + std::to_string(i));
      if (c.twoColumns) g.Select(1, 0, 1, 1);
      else g.Select(1, 0);
      g.Sort(c.kind);
      std::vector<std::string> want;
      for (const size_t i : expected) want.push_back(std::to_string(i));
      EXPECT_EQ(Column(g, 2), want) << "sort " << c.kind << (c.twoColumns ? " on two columns" : "")
                                    << (cells == &paths ? " of paths" : " of mixed cells");
    }
  }
}

// The search covers the start row itself and the rows after it, in the given column only, and
// reports a miss as -1. A start row past the end and a pattern that does not compile count as a
// miss too, not as an error.
TEST(FlexGrid, RegexSearchFindsTheFirstMatchAtOrAfterTheStartRow) {
  FlexGrid g;
  g.SetCols(2);
  g.SetTextMatrix(0, 1, "Name");
  Fill(g, {"1\tSteam loco", "2\tcoach", "3\tClass 47", "4\tsteam crane"});
  const std::string pattern = "(steam)|(Steam)|(steam)";
  EXPECT_EQ(g.FindRowRegex(pattern, 1, 1), 1);
  EXPECT_EQ(g.FindRowRegex(pattern, 2, 1), 4);
  EXPECT_EQ(g.FindRowRegex(pattern, 5, 1), -1);
  EXPECT_EQ(g.FindRowRegex("^Class [0-9]+$", 0, 1), 3);
  EXPECT_EQ(g.FindRowRegex("Steam", 0, 0), -1);  // only the given column
  EXPECT_EQ(g.FindRowRegex("(unclosed", 0, 1), -1);
}

TEST(FlexGrid, ListBoxMarksCountAndListTheMarkedRowsInOrder) {
  FlexGrid g;
  g.SetGridSelectionMode(FlexGrid::SelectionListBox);
  for (int i = 0; i < 10; ++i) g.AddItem("r" + std::to_string(i));
  // Marked out of order on purpose: with 5 taken back, the rows must be listed as 2 and 7, top to
  // bottom, and an index past the last mark gives -1.
  g.SetIsSelected(7, true);
  g.SetIsSelected(2, true);
  g.SetIsSelected(5, true);
  g.SetIsSelected(5, false);
  EXPECT_EQ(g.SelectedRows(), 2);
  EXPECT_EQ(g.SelectedRow(0), 2);
  EXPECT_EQ(g.SelectedRow(1), 7);
  EXPECT_EQ(g.SelectedRow(2), -1);
  // Row 2 goes together with its mark, and the mark on row 7 moves up with its row to 6.
  g.RemoveItem(2);
  EXPECT_EQ(g.SelectedRows(), 1);
  EXPECT_EQ(g.SelectedRow(0), 6);
  EXPECT_TRUE(g.IsSelected(6));
}

TEST(FlexGrid, ClicksMarkRowsAsAListBoxDoes) {
  FlexGrid g;
  // The view needs a size and must be shown, and events must have run for the new rows, before
  // visualRect can give places to click on.
  g.resize(400, 300);
  g.show();
  g.SetGridSelectionMode(FlexGrid::SelectionListBox);
  for (int i = 0; i < 6; ++i) g.AddItem("r" + std::to_string(i));
  QCoreApplication::processEvents();
  QTableView* view = g.View();
  auto rowPoint = [&](int gridRow) {
    // The heading is not a row of the model, so grid row 1 is model row 0.
    return view->visualRect(view->model()->index(gridRow - 1, 0)).center();
  };
  int clicks = 0;
  QObject::connect(&g, &FlexGrid::Click, [&] { ++clicks; });
  auto click = [&](int gridRow, Qt::KeyboardModifiers mods) {
    // The events go straight to the viewport, without a real mouse. A press reports the left
    // button as held; the release below reports it as the cause, with no button held any more.
    QMouseEvent press(QEvent::MouseButtonPress, rowPoint(gridRow), view->viewport()->mapToGlobal(rowPoint(gridRow)),
                      Qt::LeftButton, Qt::LeftButton, mods);
    QMouseEvent release(QEvent::MouseButtonRelease, rowPoint(gridRow),
                        view->viewport()->mapToGlobal(rowPoint(gridRow)), Qt::LeftButton,
                        Qt::NoButton, mods);
    QApplication::sendEvent(view->viewport(), &press);
    QApplication::sendEvent(view->viewport(), &release);
  };
  // A plain click marks row 2 alone and Ctrl adds row 4. Shift then marks 4 to 6, counted from the
  // last clicked row, and lets go of row 2, which leaves three marks. The last plain click leaves
  // only row 1.
  click(2, Qt::NoModifier);
  click(4, Qt::ControlModifier);
  EXPECT_EQ(g.SelectedRows(), 2);
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.MouseRow(), 4);
  click(6, Qt::ShiftModifier);  // from the last clicked row
  EXPECT_EQ(g.SelectedRows(), 3);
  EXPECT_EQ(g.SelectedRow(0), 4);
  EXPECT_EQ(g.SelectedRow(2), 6);
  click(1, Qt::NoModifier);
  EXPECT_EQ(g.SelectedRows(), 1);
  EXPECT_EQ(g.SelectedRow(0), 1);
  EXPECT_EQ(clicks, 4);
}

TEST(FlexGrid, TopRowScrollsAndManyRowsReachTheView) {
  FlexGrid g;
  g.resize(300, 200);
  g.show();
  g.SetCols(2);
  for (int i = 0; i < 20000; ++i) g.AddItem(std::to_string(i) + "\tx");
  QCoreApplication::processEvents();
  EXPECT_EQ(g.View()->model()->rowCount(), 20000);  // the heading row is the view's header
  int scrolled = 0;
  QObject::connect(&g, &FlexGrid::AfterScroll, [&](long, long) { ++scrolled; });
  g.SetTopRow(5000);
  EXPECT_EQ(g.TopRow(), 5000);
  EXPECT_GE(scrolled, 1);
  // Two changes before events run again, so the view has to take them in together; 100 grid rows
  // without the heading are 99 model rows.
  g.RemoveItem(3);
  g.SetRows(100);
  QCoreApplication::processEvents();
  EXPECT_EQ(g.View()->model()->rowCount(), 99);
  g.SetColHidden(1, true);
  // The grid measures widths in twips, fifteen to a pixel here: 1500 becomes 100 pixels in the
  // view, while ColWidth still returns 1500.
  g.SetColWidth(0, 1500);
  EXPECT_TRUE(g.View()->isColumnHidden(1));
  EXPECT_EQ(g.View()->columnWidth(0), 100);
  EXPECT_EQ(g.ColWidth(0), 1500);
}

// Every save and load pair gives back the same cells, whatever they hold.
TEST(FlexGrid, SaveThenLoadGivesTheSameCellsInEachFormat) {
  TempFolders tmp;
  // The cells hold what a format could lose or misread: separators, quotes and line breaks inside
  // a text, spaces at either end, "007" and "3.50", which must not turn into numbers, "_x0041_",
  // which looks like an escaped character in spreadsheet XML, and bytes beyond ASCII.
  const std::vector<std::vector<std::string>> rows{
      {"Provider", "Product", "Name", "Note"},
      {"Kuju", "RailSimulator", "Class 66, blue", "say \"hi\""},
      {"Caf\xE9", "Gro\xDF" "e", " leading", "trailing "},
      {"", "line\r\nbreak", "tab\there", "\"quoted\""},
      {"3.50", "007", "_x0041_", "\x80\x81\x9F\xFF"},
      {"", "", "", ""},
      {"plain", "", "", "last"},
  };
  struct Format {
    FlexGrid::FileFormat code;
    const char* file;
  };
  for (const Format f : {Format{FlexGrid::FileCommaText, "grid.csv"},
                         Format{FlexGrid::FileTabText, "grid.txt"},
                         Format{FlexGrid::FileExcel, "grid.xls"}}) {
    FlexGrid g;
    g.SetCols(4);
    // The count includes row 0, so the first list goes into the heading row and is saved and
    // loaded like the rest.
    g.SetRows(static_cast<long>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < 4; ++c) g.SetTextMatrix(static_cast<long>(r), static_cast<long>(c), rows[r][c]);
    const std::string path = tmp.Internal(f.file);
    g.SaveGrid(path, f.code);
    g.SaveGrid(path, f.code);  // replaces the file

    FlexGrid back;
    // The target starts with more columns and a row of its own, so loading has to replace the old
    // shape and contents, not add to them.
    back.SetCols(9);
    back.AddItem("old row");
    back.LoadGrid(path, f.code);
    ASSERT_EQ(back.Cols(), 4) << f.file;
    // Excel leaves out empty cells, so a wholly empty last row is not kept; ours is not last.
    ASSERT_EQ(back.Rows(), static_cast<long>(rows.size())) << f.file;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < 4; ++c)
        EXPECT_EQ(back.TextMatrix(static_cast<long>(r), static_cast<long>(c)), rows[r][c])
            << f.file << " row " << r << " col " << c;
  }
}

TEST(FlexGrid, CommaTextQuotesOnlyWhereItMust) {
  FlexGrid g;
  g.SetCols(3);
  g.SetTextMatrix(0, 0, "Provider");
  g.SetTextMatrix(0, 1, "Path");
  g.SetTextMatrix(0, 2, "Name");
  // The comma and the quotes put the last cell in quotes, with each inner quote doubled. In the
  // TAB form the comma is harmless, yet the inner quotes still call for quoting; the path with its
  // backslashes stays bare in both.
  g.AddItem("Kuju\tRailVehicles\\Diesel\\Class66.bin\tClass 66, \"Shed\"");
  EXPECT_EQ(g.ToDelimitedText(','),
            "Provider,Path,Name\r\n"
            "Kuju,RailVehicles\\Diesel\\Class66.bin,\"Class 66, \"\"Shed\"\"\"\r\n");
  EXPECT_EQ(g.ToDelimitedText('\t'),
            "Provider\tPath\tName\r\n"
            "Kuju\tRailVehicles\\Diesel\\Class66.bin\t\"Class 66, \"\"Shed\"\"\"\r\n");
}

TEST(FlexGrid, LoadReadsLineEndsOfEveryKindAndShortLines) {
  FlexGrid g;
  // The lines end in LF, CR LF and a lone CR, and the last has no line end. The LF inside the
  // quotes belongs to its cell, so this makes four rows, and the cells missing from short lines
  // read as empty.
  g.FromDelimitedText("a,b,c\nd\r\n\"e\nf\",g\rh,", ',');
  ASSERT_EQ(g.Rows(), 4);
  ASSERT_EQ(g.Cols(), 3);
  EXPECT_EQ(g.TextMatrix(1, 0), "d");
  EXPECT_EQ(g.TextMatrix(1, 2), "");
  EXPECT_EQ(g.TextMatrix(2, 0), "e\nf");
  EXPECT_EQ(g.TextMatrix(2, 1), "g");
  EXPECT_EQ(g.TextMatrix(3, 0), "h");
  EXPECT_EQ(g.TextMatrix(3, 1), "");
}

TEST(FlexGrid, LoadFailuresAreRunTimeErrorsAndLeaveTheGrid) {
  TempFolders tmp;
  FlexGrid g;
  g.AddItem("kept");
  for (auto format : {FlexGrid::FileCommaText, FlexGrid::FileExcel}) {
    try {
      g.LoadGrid(tmp.Internal("missing.csv"), format);
      FAIL() << "a missing file must fail";
    } catch (const RuntimeError& e) {
      // 53 is Visual Basic's "File not found"; the file that exists but cannot be read as a
      // workbook gives 75, "Path/File access error", below.
      EXPECT_EQ(e.Number(), 53);
    }
  }
  TempFolders::WriteFile(tmp.Root() / "not.xls", "just text");
  try {
    g.LoadGrid(tmp.Internal("not.xls"), FlexGrid::FileExcel);
    FAIL() << "a text file is not a workbook";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 75);
  }
  // Read after all three failed loads: none of them may clear the grid before it knows that the
  // file can be used.
  EXPECT_EQ(g.TextMatrix(1, 0), "kept");
}

TEST(FlexGrid, CurrentCellBlockSelectionAndFormats) {
  FlexGrid g;
  g.SetCols(3);
  Fill(g, {"a\tb\tc", "d\te\tf", "g\th\ti"});
  int moves = 0;
  // Connected after the rows are added, so only the two moves below are counted, one for SetRow
  // and one for SetCol.
  QObject::connect(&g, &FlexGrid::RowColChange, [&] { ++moves; });
  g.SetRow(2);
  g.SetCol(1);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(g.Text(), "e");
  g.SetText("E");
  EXPECT_EQ(g.TextMatrix(2, 1), "E");
  // Both corners belong to the block, so the clear empties four cells, columns 1 and 2 of rows 1
  // and 2, and leaves column 0 and row 3 alone.
  g.Select(1, 1, 2, 2);
  g.Clear(FlexGrid::ClearSelection);
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"a", "d", "g"}));
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"", "", "h"}));
  EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"", "", "i"}));

  g.SetRowFontBold(3, true);
  g.SetCellBackColor(1, 2, 0x00FF0000);
  EXPECT_TRUE(g.CellFontBold(3, 0));
  EXPECT_TRUE(g.CellFontBold(3, 2));
  EXPECT_FALSE(g.CellFontBold(2, 0));
  EXPECT_EQ(g.CellBackColor(1, 2), 0x00FF0000u);
  g.Select(3, 0);  // the selected block is drawn highlighted; move it away
  QCoreApplication::processEvents();  // the view learns of new rows once per pass of the event loop
  // Model index (0, 2) is grid cell (1, 2), the one coloured above.
  const QVariant back = g.View()->model()->data(g.View()->model()->index(0, 2), Qt::BackgroundRole);
  EXPECT_EQ(back.value<QBrush>().color(), QColor(0, 0, 255));  // 0x00BBGGRR: blue
  g.SetCols(2);  // narrowing keeps the cells and formats of the columns that stay
  EXPECT_TRUE(g.CellFontBold(3, 1));
  EXPECT_EQ(g.TextMatrix(3, 1), "h");
  EXPECT_THROW(g.TextMatrix(3, 2), RuntimeError);
}

// A grid of paths shows them natively; its cells (what commands and list files use) keep
// the internal form.
TEST(FlexGrid, PathCellsAreShownNativelyWhenAsked) {
  FlexGrid g;
  g.SetCols(2);
  g.SetRows(1);
  g.SetFixedRows(1);
  g.AddItem("Z:\\no\\such\\Oak.bin\t(Scenery Item) on tile +000000+000000.bin");
  QCoreApplication::processEvents();
  QAbstractItemModel* model = g.View()->model();
  // Native display is off until asked for, so the cell is first shown as it is stored.
  EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString().toStdString(), "Z:\\no\\such\\Oak.bin");
  g.SetShowsPathsNatively(true);
  // Drive Z: stands for the root of the file system, so "Z:\no\such" is shown as "/no/such". The
  // second cell is not a path and must come through unchanged.
  EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString().toStdString(), "/no/such/Oak.bin");
  EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString().toStdString(),
            "(Scenery Item) on tile +000000+000000.bin");
  EXPECT_EQ(g.TextMatrix(1, 0), "Z:\\no\\such\\Oak.bin");
}

TEST(FlexGrid, RowDataMovesWithItsRowAndNeverReachesAFile) {
  FlexGrid g;
  g.SetCols(2);
  Fill(g, {"c\t3", "a\t1", "b\t2"});
  // The data is made from the row's own first cell, so after any move a row can be checked against
  // itself without knowing its old place.
  for (long r = 1; r <= 3; ++r) g.SetRowData(r, "file-" + g.TextMatrix(r, 0));
  // Narrows the selection to column 0, which makes it the only sort key.
  g.SetCol(0);
  g.SetColSel(0);
  g.Sort(FlexGrid::SortStringAscending);
  for (long r = 1; r <= 3; ++r) EXPECT_EQ(g.RowData(r), "file-" + g.TextMatrix(r, 0));
  g.RemoveItem(1);  // "a"
  EXPECT_EQ(g.RowData(1), "file-b");
  g.SetGridSelectionMode(FlexGrid::SelectionListBox);
  // The rows are now "b" and "c"; marking row 2 keeps "c", which moves up to row 1 with its data.
  g.SetIsSelected(2, true);
  g.RemoveUnmarkedRows(1);
  EXPECT_EQ(g.RowData(1), "file-c");
  g.AddItem("d\t4");  // a new row, in the place of a removed one, has none
  EXPECT_EQ(g.RowData(2), "");
  g.SetCols(3);  // the rows laid out again
  EXPECT_EQ(g.RowData(1), "file-c");
  EXPECT_EQ(g.RowData(2), "");
  const TempFolders folders;
  const std::string file = folders.Internal("grid.txt");
  g.SaveGrid(file, FlexGrid::FileTabText);
  // No cell contains "file-", so finding it in the file could only mean that row data had been
  // written.
  EXPECT_EQ(TempFolders::ReadFile(folders.Root() / "grid.txt").find("file-"), std::string::npos);
  g.LoadGrid(file, FlexGrid::FileTabText);
  // The same row held "file-c" before the load; rows read from a file start without data.
  EXPECT_EQ(g.RowData(1), "");
  EXPECT_THROW(g.RowData(9), RuntimeError);
}
