#pragma once
// The editing commands the consist builders share (the saved-consist builder and the
// Quick Drive builder): an upper grid holds the consist being built, one row per vehicle
// from front to back, a lower grid lists the rolling stock of a stock index. Both
// windows offer one family of commands on their menus (clear, delete, flip, insert after
// the selected rows, insert several times, choose the index file) plus the search of the
// stock list by name. What differs between the windows is one row of data each
// (`Kind`), so the commands are written once.
//
// The commands work on the grids handed in and tell the user through message boxes;
// nothing is written to disk.
#include <optional>
#include <string>
#include <vector>

class FlexGrid;

namespace ui {
class ZoomPicture;
}

namespace consistgrid {

// A text of a message or prompt: a literal, or language text `number` when one is given.
struct Text {
  const char* literal = "";
  long number = 0;
  std::string Get() const;
};

// What differs between the two builders.
struct Kind {
  const char* window;           // the window's name, for the error reports
  long flipColumn;              // the consist grid's flip column
  const char* unflipped;        // its two texts, exchanged by Flip (letter case aside)
  const char* flipped;
  bool clearEmptiesStockList;   // Clear empties the stock list (else the consist grid)
  // The text after columns 0-2 of the selected row in an inserted row; nullptr: the
  // window's pending stock row (the last stock added).
  const char* insertedTail;
  bool addNeedsDataRow;         // a double-click adds only on a stock row below the heading
  Text nothingToDelete, nothingToFlip, noPlace, noStock, multiPrompt, multiTitle;
};

// The saved-consist builder's row.
inline const Kind kSavedConsists{
    .window = "frmConsistBuilder",
    .flipColumn = 6,
    .unflipped = "0",
    .flipped = "1",
    .clearEmptiesStockList = true,
    .insertedTail = nullptr,
    .addNeedsDataRow = false,
    .nothingToDelete = {"You do not appear to have selected an item to delete?"},
    .nothingToFlip = {"You do not appear to have selected any rolling stock"},
    .noPlace = {"You do not appear to have selected somewhere to place rolling stock"},
    .noStock = {"You do not appear to have selected any rolling stock"},
    .multiPrompt = {"How many instances do you wish to install?"},
    .multiTitle = {"Install multiple times"},
};

// The Quick Drive builder's row.
inline const Kind kQuickDrive{
    .window = "frmQD",
    .flipColumn = 3,
    .unflipped = "eFalse",
    .flipped = "eTrue",
    .clearEmptiesStockList = false,
    .insertedTail = "eFalse",
    .addNeedsDataRow = true,
    .nothingToDelete = {"You do not appear to have selected an item to delete?", 598},
    .nothingToFlip = {"You do not appear to have selected any rolling stock", 444},
    .noPlace = {"You do not appear to have selected somewhere to place rolling stock", 601},
    .noStock = {"You do not appear to have selected any rolling stock", 444},
    .multiPrompt = {"How many instances do you wish to install?", 602},
    .multiTitle = {"Install multiple times", 603},
};

// The selected data rows of a grid, lowest on screen first (the order the commands work
// in, so that a row removed or inserted below never moves a row still to come).
std::vector<long> SelectionFromBottom(const FlexGrid& grid);

// Empties the grid's rows below its heading row.
void Clear(FlexGrid& grid);
// Removes the selected rows of the consist grid; false (told) when none is selected.
bool Delete(const Kind& kind, FlexGrid& consist);
// Exchanges the flip texts of the selected rows (any other text stays); false (told) when
// none is selected.
bool Flip(const Kind& kind, FlexGrid& consist);
// Inserts `count` copies of the new row below each selected row (columns 0-2 of that row,
// then the kind's tail or `pendingRow`); the row below the topmost selected one becomes
// current, at the top of the view. False (told) when no row is selected or nothing was
// added yet (`pendingRow` empty).
bool Insert(const Kind& kind, FlexGrid& consist, const std::string& pendingRow, long count = 1);
// Insert after asking how many; an answer of 0, none or Cancel inserts nothing, one
// beyond the 16-bit range is reported as an overflow and inserts nothing.
bool InsertMultiple(const Kind& kind, FlexGrid& consist, const std::string& pendingRow);

// The whole number of a typed text: its leading number, halves to the even neighbour;
// nothing when it lies beyond the 16-bit signed range.
std::optional<int> WholeNumber(const std::string& text);

// Reloads the stock list from an index file the user picks (the comma text of the stock
// index). Cancelled, or a file that cannot be read (told), keeps the list as it was.
// True when the list was loaded; `indexFilePath` is then the file's path.
bool SelectIndexFile(FlexGrid& stock, std::string& indexFilePath);

// The first stock row from `from` on whose Name (column 3) holds `text`, letter case
// aside; 0 when none does.
long FindName(const FlexGrid& stock, const std::string& text, long from);
// Makes the row current, brings its Name into view and scrolls it to the top.
void ShowRow(FlexGrid& stock, long row);
// The search of the stock list (Enter in the search box from row 1, Next from the row
// after the last match): the first match from `from` on becomes `searchRow` and is
// shown; with none, an earlier match is shown again, and without one the user is told.
void Search(const Kind& kind, FlexGrid& stock, const std::string& text, long from, long& searchRow);

// The picture of the stock list's current row.
void PreviewCurrent(const FlexGrid& stock, ui::ZoomPicture* picture);

// The stock list's heading and columns as a stock index fills them (In Scene and
// Blueprint hidden), the Path and Name columns `pathWidth` and `nameWidth` twips wide;
// rows are picked as in a list box.
void SetUpStockGrid(FlexGrid& stock, int pathWidth, int nameWidth);
// The consist grid's last row brought into view, at the top.
void ScrollToEnd(FlexGrid& consist);
// The cell's text without its outer blanks; empty beyond the grid's columns.
std::string TrimmedCell(const FlexGrid& grid, long row, long col);

}  // namespace consistgrid
