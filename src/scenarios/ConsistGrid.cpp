/*
 * Carries out menu commands on a consist grid and searches, fills and previews a stock list. The
 * editing commands collect the selected rows first, stop with a message when there are none, then
 * change the grid row by row from the bottom up. The functions keep no state of their own: the
 * pending stock row, the last search hit and the index path belong to the caller and come in as
 * arguments. SetUpStockGrid must run before a stock list is loaded, as it cuts the grid to its
 * heading.
 */
#include "scenarios/ConsistGrid.h"

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/StockIndex.h"
#include "foundation/StockPicture.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace consistgrid {

namespace {

void Tell(const Text& text) { ui::MsgBox(text.Get(), ui::vbExclamation); }

// The selected rows, lowest on screen first; none (and the user told) when none is.
std::vector<long> SelectedOrTell(const FlexGrid& grid, const Text& nothingSelected) {
  std::vector<long> rows = SelectionFromBottom(grid);
  if (rows.empty()) Tell(nothingSelected);
  return rows;
}

}  // namespace

std::string Text::Get() const {
  // Number 0 means no language text exists. A lookup that leaves the text empty falls back to the
  // literal, so a message is not blank for want of a translation.
  if (number > 0) {
    std::string text;
    RunQuietly([&] { text = LangText(number); });
    if (!text.empty()) return text;
  }
  return literal;
}

std::vector<long> SelectionFromBottom(const FlexGrid& grid) {
  std::vector<long> rows;
  const long n = grid.SelectedRows();
  rows.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (long i = n - 1; i >= 0; --i) {
    const long row = grid.SelectedRow(i);
    // A selected heading row is dropped here, so the commands cannot delete, flip or insert after
    // it.
    if (row >= grid.FixedRows()) rows.push_back(row);
  }
  return rows;
}

void Clear(FlexGrid& grid) {
  grid.Clear(FlexGrid::ClearScrollable);
  grid.SetRows(grid.FixedRows());
}

bool Delete(const Kind& kind, FlexGrid& consist) {
  const ProcedureScope procedure("mnuDel_Click");
  const ui::BusyScope busy;
  const std::vector<long> rows = SelectedOrTell(consist, kind.nothingToDelete);
  if (rows.empty()) return false;
  // The row numbers were taken before the first removal. With rows 5 and 2 selected, removing 5
  // first leaves 2 valid; the other way round, 5 would name a different vehicle.
  for (const long row : rows) RunStep(kind.window, [&] { consist.RemoveItem(row); });
  return true;
}

bool Flip(const Kind& kind, FlexGrid& consist) {
  const ProcedureScope procedure("mnuFlip_Click");
  const ui::BusyScope busy;
  const std::vector<long> rows = SelectedOrTell(consist, kind.nothingToFlip);
  if (rows.empty()) return false;
  for (const long row : rows) {
    RunStep(kind.window, [&] {
      const std::string& text = consist.TextMatrix(row, kind.flipColumn);
      // The else matters: two separate tests could turn "0" into "1" and straight back again.
      if (cp1252::EqualsNoCase(text, kind.unflipped)) consist.SetTextMatrix(row, kind.flipColumn, kind.flipped);
      else if (cp1252::EqualsNoCase(text, kind.flipped)) consist.SetTextMatrix(row, kind.flipColumn, kind.unflipped);
    });
  }
  return true;
}

bool Insert(const Kind& kind, FlexGrid& consist, const std::string& pendingRow, long count) {
  const ui::BusyScope busy;
  const std::vector<long> rows = SelectedOrTell(consist, kind.noPlace);
  if (rows.empty()) return false;
  // A pending row is required even for a kind with its own insertedTail, where its text is not
  // inserted.
  if (pendingRow.empty()) {
    Tell(kind.noStock);
    return false;
  }
  long last = -1;
  for (const long row : rows) {
    RunStep(kind.window, [&] {
      const std::string text = consist.TextMatrix(row, 0) + '\t' + consist.TextMatrix(row, 1) + '\t' +
                               consist.TextMatrix(row, 2) + '\t' + (kind.insertedTail ? kind.insertedTail : pendingRow);
      // Each copy goes in at the same index and pushes the earlier ones down, which is harmless as
      // they are identical. With rows 6 and 3 selected and a count of 2, copies land at 7 and 8,
      // then at 4 and 5, and last ends as 4.
      for (long k = 0; k < count; ++k) consist.AddItem(text, row + 1);
      last = row + 1;
    });
  }
  // With a negative count nothing was added, so row + 1 may lie past the end when the last row was
  // selected; the current cell then stays where it is.
  if (last >= consist.FixedRows() && last < consist.Rows()) {
    consist.SetRow(last);
    consist.SetCol(0);
    consist.SetTopRow(last);
  }
  return true;
}

bool InsertMultiple(const Kind& kind, FlexGrid& consist, const std::string& pendingRow) {
  const ProcedureScope procedure("mnuMulti_Click");
  // Checked before the prompt so that nobody is asked for a number that cannot be used; Insert
  // collects the selection again for itself.
  if (SelectedOrTell(consist, kind.noPlace).empty()) return false;
  if (pendingRow.empty()) {
    Tell(kind.noStock);
    return false;
  }
  const std::string answer = ui::InputBox(kind.multiPrompt.Get(), kind.multiTitle.Get());
  const std::optional<int> count = WholeNumber(answer);
  if (!count) {
    ReportError(kind.window, RuntimeError(errnum::kOverflow));
    return false;
  }
  if (*count == 0) return false;
  // A negative count inserts nothing, yet moves the current cell as an insert does.
  return Insert(kind, consist, pendingRow, *count);
}

std::optional<int> WholeNumber(const std::string& text) {
  const double rounded = vb::BankersRound(vb::Val(text));
  // The range is tested after rounding: 32767.5 becomes 32768 and is refused, while -32768.5
  // becomes -32768 and passes. Likewise 2.5 gives 2 and 3.5 gives 4.
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<int>(rounded);
}

bool SelectIndexFile(FlexGrid& stock, std::string& indexFilePath) {
  const std::string chosen =
      ui::OpenFileDialog("Open Index file", "Index Files(*.csv)|*.csv", paths::ProgramFile("Reports"));
  if (chosen.empty()) return false;
  // The grid's reader replaces the rows only once the whole file was read: a file that
  // cannot be read leaves the list as it was.
  try {
    stockindex::Load(stock, chosen);
  } catch (const RuntimeError& failure) {
    ui::MsgBox("The index file " + paths::DisplayText(chosen) + " could not be read.\r\n" + failure.Description(),
               ui::vbExclamation);
    return false;
  }
  // Set only after a successful load, so the path keeps naming the file whose rows are in the
  // list.
  indexFilePath = chosen;
  return true;
}

long FindName(const FlexGrid& stock, const std::string& text, long from) {
  const std::string wanted = cp1252::Lower(text);
  // The start is raised to the first data row, so heading text cannot match. The search runs to
  // the end without wrapping, and an empty text matches the first row that has a name.
  for (long row = std::max(from, stock.FixedRows()); row < stock.Rows(); ++row) {
    const std::string& name = stock.TextMatrix(row, stockindex::kName);
    if (!name.empty() && cp1252::Lower(name).find(wanted) != std::string::npos) return row;
  }
  return 0;
}

void ShowRow(FlexGrid& stock, long row) {
  stock.SetRow(row);
  stock.SetCol(stockindex::kName);
  stock.ShowCell(row, stockindex::kName);
  stock.SetTopRow(row);
}

void Search(const Kind& kind, FlexGrid& stock, const std::string& text, long from, long& searchRow) {
  const ui::BusyScope busy;
  // A miss leaves searchRow alone, which is how an earlier match survives. Row 0 can stand for
  // "none" because it is the heading.
  if (const long row = FindName(stock, text, from)) searchRow = row;
  if (searchRow == 0) {
    ui::MsgBox("Search did not find that item.", ui::vbExclamation);
    return;
  }
  RunStep(kind.window, [&] { ShowRow(stock, searchRow); });
}

void PreviewCurrent(const FlexGrid& stock, ui::ZoomPicture* picture) {
  const long row = stock.Row();
  if (row < stock.FixedRows() || row >= stock.Rows()) return;
  auto cell = [&](long col) { return col < stock.Cols() ? vb::Trim(stock.TextMatrix(row, col)) : std::string(); };
  std::string folder = paths::Join(paths::Join(paths::Join(SimulatorPath, "Assets"), cell(stockindex::kProvider)),
                                   cell(stockindex::kProduct));
  folder = paths::Join(folder, cell(stockindex::kPath));
  // Drops the last part of the path, leaving the folder that holds the blueprint. Without a
  // backslash rfind gives npos and the whole text stays.
  folder = folder.substr(0, folder.rfind('\\'));
  const ui::BusyScope busy;
  pictures::PreviewStock(picture, cell(stockindex::kName), folder);
}

void SetUpStockGrid(FlexGrid& stock, int pathWidth, int nameWidth) {
  stock.SetCols(7);
  stock.SetRows(1);
  stock.SetFixedRows(1);
  // The order must agree with the stockindex column numbers, which the other functions use to read
  // cells.
  const std::pair<const char*, int> columns[] = {{"Provider", 1995}, {"Product", 1995},  {"Path", pathWidth},
                                                 {"Name", nameWidth}, {"In Scene", 960}, {"Category", 2505},
                                                 {"Blueprint", 2505}};
  for (long c = 0; c < 7; ++c) {
    stock.SetTextMatrix(0, c, columns[c].first);
    stock.SetColWidth(c, columns[c].second);
  }
  stock.SetColHidden(stockindex::kInScene, true);
  stock.SetColHidden(stockindex::kBlueprint, true);
  stock.SetGridSelectionMode(FlexGrid::SelectionListBox);
}

void ScrollToEnd(FlexGrid& consist) {
  if (consist.Rows() > consist.FixedRows()) {
    consist.ShowCell(consist.Rows() - 1, 0);
    consist.SetTopRow(consist.Rows() - 1);
  }
}

std::string TrimmedCell(const FlexGrid& grid, long row, long col) {
  // Only the column is checked; the row must be valid when the caller passes it.
  return col < grid.Cols() ? vb::Trim(grid.TextMatrix(row, col)) : std::string();
}

}  // namespace consistgrid
