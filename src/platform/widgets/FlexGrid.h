#pragma once
// The grid control every window of the program uses: rows and columns of 1252 text
// cells with fixed heading rows, per-cell colours and bold, hidden columns, a current
// cell and a block selection, list-box style row marks, sorts, a regular-expression
// row search, and save and load as comma text, tab text and Excel workbooks.
//
// Row and column numbers are 0-based and count the fixed rows and columns, as the
// windows' algorithms expect ("Rows" includes the heading row). The cells live in one
// table addressed through a row order, so adding, removing and sorting rows never
// copies cell text, and a grid of 100,000+ rows stays quick; the table grows by blocks,
// so a grid filled row by row never stops the window to move what it holds. The view learns about new
// or removed rows once per pass of the event loop, not once per row.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ChunkedVector.h"

class QRegularExpression;
class QTableView;
class FlexGridModel;
class FlexGridView;

class FlexGrid : public QWidget {
  Q_OBJECT

 public:
  // Sort orders, numbered as the classic grid numbers them.
  enum SortKind : int {
    SortNone = 0,
    SortGenericAscending = 1,   // numbers by value before text; text without regard to case
    SortGenericDescending = 2,
    SortNumericAscending = 3,   // every cell by its leading number (Val)
    SortNumericDescending = 4,
    SortStringNoCaseAscending = 5,
    SortStringNoCaseDescending = 6,
    SortStringAscending = 7,    // text, upper and lower case distinct
    SortStringDescending = 8,
  };
  // File formats of SaveGrid and LoadGrid.
  enum FileFormat : int { FileCommaText = 3, FileTabText = 4, FileExcel = 6 };
  enum SelectionMode : int { SelectionFree = 0, SelectionByRow = 1, SelectionListBox = 3 };
  enum ClearWhere : int { ClearEverywhere = 0, ClearScrollable = 1, ClearSelection = 2 };

  // A cell without a colour of its own uses the grid's.
  static constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;

  explicit FlexGrid(QWidget* parent = nullptr);
  ~FlexGrid() override;

  // ---- shape ----------------------------------------------------------------------------
  long Rows() const { return static_cast<long>(order_.size()); }
  void SetRows(long rows);
  long Cols() const { return cols_; }
  void SetCols(long cols);
  long FixedRows() const { return fixedRows_; }
  void SetFixedRows(long rows);
  long FixedCols() const { return fixedCols_; }
  void SetFixedCols(long cols);

  // Adds a row whose cells are the TAB-separated parts of `text` (extra parts are
  // dropped); at the end, or before row `index` when it is given.
  void AddItem(const std::string& text, long index = -1);
  // Adds a row at the end whose cells take the texts given, moved in (texts past the last
  // column are dropped, columns past the last text stay empty), with `data` as its row
  // data: a row made ready elsewhere, its texts never joined and split again.
  void AddRow(std::span<std::string> cells, std::string data = {});
  // SetRows(keep), then AddItem of each text at the end, in one step: a list refilled
  // whole tells the view once.
  void ReplaceRowsFrom(long keep, const std::vector<std::string>& texts);
  void RemoveItem(long row);
  // Empties cell texts and formatting (the shape stays).
  void Clear(ClearWhere where = ClearEverywhere);

  // ---- cells (error 381 for a row or column outside the grid) ---------------------------
  const std::string& TextMatrix(long row, long col) const;
  void SetTextMatrix(long row, long col, const std::string& text);
  // The current cell's text.
  const std::string& Text() const { return TextMatrix(row_, col_); }
  void SetText(const std::string& text) { SetTextMatrix(row_, col_, text); }

  // Colours are 0x00BBGGRR; kDefaultColour gives the cell back the grid's colour.
  uint32_t CellForeColor(long row, long col) const;
  void SetCellForeColor(long row, long col, uint32_t colour);
  uint32_t CellBackColor(long row, long col) const;
  void SetCellBackColor(long row, long col, uint32_t colour);
  bool CellFontBold(long row, long col) const;
  void SetCellFontBold(long row, long col, bool bold);
  void SetRowFontBold(long row, bool bold);

  // ---- columns --------------------------------------------------------------------------
  bool ColHidden(long col) const;
  void SetColHidden(long col, bool hidden);
  int ColWidth(long col) const;  // twips
  void SetColWidth(long col, int twips);

  // ---- rows -----------------------------------------------------------------------------
  // A hidden row keeps its cells and its place (sorts move it like any other); it is not
  // shown and not printed.
  bool RowHidden(long row) const;
  void SetRowHidden(long row, bool hidden);

  // ---- current cell, block selection and view --------------------------------------------
  long Row() const { return row_; }
  void SetRow(long row);
  long Col() const { return col_; }
  void SetCol(long col);
  long RowSel() const { return rowSel_; }
  void SetRowSel(long row);
  long ColSel() const { return colSel_; }
  void SetColSel(long col);
  // Makes (row, col) current and selects the block up to (rowSel, colSel); -1 = same cell.
  // In list-box mode the data rows the block covers are marked as well (marks of other
  // rows stay; fixed rows are never marked). SetRow and SetCol only move the cursor.
  void Select(long row, long col, long rowSel = -1, long colSel = -1);
  // First scrollable row shown at the top; setting it scrolls.
  long TopRow() const;
  void SetTopRow(long row);
  void ShowCell(long row, long col);
  // Row and column under the mouse at the last press (-1 outside the cells).
  long MouseRow() const { return mouseRow_; }
  long MouseCol() const { return mouseCol_; }
  // The current cell's place and size in twips, relative to the grid.
  int CellLeft() const;
  int CellTop() const;
  int CellWidth() const;
  int CellHeight() const;

  // ---- list-box style row marks ---------------------------------------------------------
  SelectionMode GridSelectionMode() const { return selectionMode_; }
  void SetGridSelectionMode(SelectionMode mode);
  // Cells holding internal paths are shown in the native form ("/home/me/RailWorks/…");
  // the cells themselves (what the commands read and the list files save) keep theirs.
  void SetShowsPathsNatively(bool native);
  bool ShowsPathsNatively() const { return nativePaths_; }
  // A cell as the grid shows it (and prints it): its text, with paths in the native form
  // when the grid shows them so.
  std::string ShownText(long row, long col) const;
  // Lets the user type into the cells of the columns given (double-click, F2 or typing
  // on the current cell); a finished entry that changes a cell raises CellChanged.
  // No column is editable until this is called.
  void SetEditableCols(std::vector<long> cols);
  bool ColEditable(long col) const;
  bool IsSelected(long row) const;
  void SetIsSelected(long row, bool selected);
  long SelectedRows() const;
  // Row number of the i-th marked row, in ascending row order (0-based i).
  long SelectedRow(long index) const;
  // Removes every row from `firstRow` on whose mark is not set, in one pass (the rows
  // left keep their order); the number of rows removed.
  long RemoveUnmarkedRows(long firstRow);

  // ---- row data -------------------------------------------------------------------------
  // A text a window keeps with a row and shows nowhere (the file a row was made from): it
  // moves with the row when rows are sorted or removed, is empty for a new row, and is
  // neither saved nor loaded with the grid's files.
  const std::string& RowData(long row) const;
  void SetRowData(long row, std::string data);

  // ---- sort and search ------------------------------------------------------------------
  // Orders the rows below the fixed rows on the columns Col..ColSel; equal keys keep their
  // order, and each row's marks and formatting move with it.
  void Sort(SortKind kind);
  // The first row at or after `startRow` whose cell in `col` matches the regular
  // expression anywhere; -1 when none does or the pattern is not valid.
  long FindRowRegex(const std::string& pattern, long startRow, long col) const;
  // True when FindRowRegex can search with `pattern`.
  static bool PatternValid(const std::string& pattern);

  // ---- files ----------------------------------------------------------------------------
  // Writes every row (fixed rows first) to the file, replacing it. Comma and tab text
  // quote a cell only when it holds the separator, a quote, a line break or a leading or
  // trailing blank; Excel is an Office Open XML workbook whatever the file's name.
  // Failures throw RuntimeError (75 for a file that cannot be written).
  void SaveGrid(const std::string& path, FileFormat format);
  // Replaces the grid's rows by the file's, from row 0 (53 for a missing file, 75 for a
  // file that cannot be read as the format).
  void LoadGrid(const std::string& path, FileFormat format);

  // Comma / tab text of the whole grid and its reader, as SaveGrid and LoadGrid use them
  // (the reader refuses a text asking for more cells than the grid holds, as LoadGrid).
  std::string ToDelimitedText(char separator) const;
  void FromDelimitedText(const std::string& text, char separator);

  QTableView* View() const;
  // Counts the changes of the grid's cells, rows, order and current cell: a window that
  // sorts when it is activated sorts again only when this moved since.
  uint64_t Changes() const { return changes_; }

 signals:
  void Click();
  void DblClick();
  void SelChange();
  void RowColChange();
  void AfterSort(long col, int order);
  void AfterScroll(long oldTopRow, long newTopRow);
  void AfterUserResize(long row, long col);
  void MouseDown(int button, int shift, int x, int y);
  // The user's entry changed the cell (the current cell is the one changed).
  void CellChanged(long row, long col);

 private:
  friend class FlexGridModel;
  friend class FlexGridView;

  struct CellFormat {
    uint32_t fore = kDefaultColour;
    uint32_t back = kDefaultColour;
    bool bold = false;
  };

  size_t Slot(long row) const { return order_[static_cast<size_t>(row)]; }
  size_t CellIndex(long row, long col) const {
    return Slot(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
  }
  void CheckCell(long row, long col) const;
  uint32_t NewSlot();
  void FreeSlot(uint32_t slot);
  void Rebuild(long newCols);
  CellFormat& FormatOf(long row, long col);
  const CellFormat* FindFormat(long row, long col) const;
  // One field of a cell's format: its value (the default while no cell has a format),
  // and setting it.
  template <typename T>
  T FormatField(long row, long col, T CellFormat::*field) const;
  template <typename T>
  void SetFormatField(long row, long col, T CellFormat::*field, T value);
  void ClampCurrent();
  void MoveCurrent(long row, long col, long rowSel, long colSel);
  void ReplaceRows(std::vector<std::vector<std::string>>& rows);

  // View bookkeeping.
  void StructureChanged();
  void CellsChanged();
  void Flush();
  void ApplyColumnLayout();
  void ApplyHiddenRows();
  void MarksChanged();
  void SetCurrentFromUser(long row, long col, Qt::KeyboardModifiers mods, bool extend);

  long cols_ = 2;
  long fixedRows_ = 1;
  long fixedCols_ = 0;
  // The cells and the values kept per cell or per slot grow by blocks: a grid filled
  // row by row never moves the cells it holds.
  ChunkedVector<std::string> cells_;   // slot-major, cols_ per slot
  ChunkedVector<CellFormat> formats_;  // empty until a cell gets a format, then as cells_
  std::vector<uint8_t> marks_;         // per slot
  ChunkedVector<std::string> rowData_; // per slot
  std::vector<uint8_t> hidden_;      // per slot: the row is hidden
  bool rowsHidden_ = false;          // a row was hidden at some time (the view is told)
  std::vector<uint32_t> order_;      // grid row -> slot
  std::vector<uint32_t> free_;       // slots of removed rows
  mutable std::vector<long> markedRows_;
  mutable std::unique_ptr<QRegularExpression> searchRe_;  // the last search's pattern
  mutable std::string searchPattern_;
  mutable bool markedValid_ = false;
  bool nativePaths_ = false;
  std::vector<long> editableCols_;

  long row_ = -1, col_ = 0, rowSel_ = -1, colSel_ = 0;
  long mouseRow_ = -1, mouseCol_ = -1;
  long anchorRow_ = -1;
  SelectionMode selectionMode_ = SelectionFree;
  std::vector<int> colWidths_;  // twips; -1 = default
  std::vector<bool> colHidden_;

  FlexGridModel* model_ = nullptr;
  FlexGridView* view_ = nullptr;
  bool flushPending_ = false;
  uint64_t changes_ = 0;
  bool structureDirty_ = false;
  bool applyingLayout_ = false;
  long lastTopRow_ = 0;
};
