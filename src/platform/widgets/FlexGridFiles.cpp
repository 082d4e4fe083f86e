// The grid's files: comma or tab separated text and Excel workbooks, saved and loaded
// whole (the rows a file holds replace the grid's).
#include "platform/widgets/FlexGrid.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/PeopleText.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/Xlsx.h"

namespace {

bool NeedsQuotes(const std::string& cell, char separator) {
  if (cell.empty()) return false;
  if (cell.front() == ' ' || cell.back() == ' ') return true;
  for (char c : cell)
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

void AppendField(std::string& out, const std::string& cell, char separator) {
  if (!NeedsQuotes(cell, separator)) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Lines of separated fields. A field that starts with a quote runs to the matching
// quote ("" inside stands for one quote) and may hold separators and line breaks; any
// other field runs to the next separator or line end. Lines end in CR LF, LF or CR.
std::vector<std::vector<std::string>> ParseDelimited(const std::string& text, char separator) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> line;
  std::string field;
  size_t i = 0;
  const size_t n = text.size();
  bool lineOpen = false;
  while (i < n) {
    lineOpen = true;
    field.clear();
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    }
    while (i < n && text[i] != separator && text[i] != '\r' && text[i] != '\n') field += text[i++];
    line.push_back(std::move(field));
    field = std::string();
    if (i < n && text[i] == separator) {
      ++i;
      if (i == n) line.emplace_back();
      continue;
    }
    if (i < n && text[i] == '\r') {
      ++i;
      if (i < n && text[i] == '\n') ++i;
    } else if (i < n && text[i] == '\n') {
      ++i;
    }
    rows.push_back(std::move(line));
    line = {};
    lineOpen = false;
  }
  if (lineOpen) rows.push_back(std::move(line));
  return rows;
}

}  // namespace

namespace {

// The grid's comma or tab text; with `shown`, each internal path in a cell as the system
// shows it, cell by cell, so a path ends with its cell.
std::string DelimitedText(const FlexGrid& grid, char separator, bool shown) {
  std::string out;
  out.reserve(static_cast<size_t>(grid.Rows()) * static_cast<size_t>(grid.Cols()) * 8);
  for (long r = 0; r < grid.Rows(); ++r) {
    for (long c = 0; c < grid.Cols(); ++c) {
      if (c > 0) out += separator;
      const std::string& cell = grid.TextMatrix(r, c);
      AppendField(out, shown ? peopletext::PathsAsShown(cell) : cell, separator);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace

std::string FlexGrid::ToDelimitedText(char separator) const { return DelimitedText(*this, separator, false); }

void FlexGrid::ReplaceRows(std::vector<std::vector<std::string>>& rows) {
  long newCols = rows.empty() ? cols_ : 0;
  for (const auto& r : rows) newCols = std::max(newCols, static_cast<long>(r.size()));
  const long newRows = std::max(static_cast<long>(rows.size()), fixedRows_);
  cells_.assign_default(static_cast<size_t>(newRows) * static_cast<size_t>(newCols));
  formats_.clear();
  marks_.assign(static_cast<size_t>(newRows), 0);
  rowData_.assign_default(static_cast<size_t>(newRows));
  hidden_.assign(static_cast<size_t>(newRows), 0);
  order_.resize(static_cast<size_t>(newRows));
  std::iota(order_.begin(), order_.end(), 0u);
  free_.clear();
  cols_ = newCols;
  colWidths_.resize(static_cast<size_t>(newCols), -1);
  colHidden_.resize(static_cast<size_t>(newCols), false);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      cells_[r * static_cast<size_t>(newCols) + c] = std::move(rows[r][c]);
  fixedCols_ = std::min(fixedCols_, cols_);
  markedValid_ = false;
  anchorRow_ = -1;
  ClampCurrent();
  StructureChanged();
}

void FlexGrid::SaveGrid(const std::string& path, FileFormat format) {
  const auto native = paths::ToNative(path);
  if (format != FileExcel && format != FileCommaText && format != FileTabText)
    throw RuntimeError(errnum::kInvalidProcedureCall);
  // Comma and tab text and workbooks are files for people and other programs
  // (platform/PeopleText.h): each letter as itself (in text, 1252 where every letter fits
  // it, else UTF-8 with its mark) and each path as the system shows it; LoadGrid reads
  // either form back.
  const std::string text = format == FileExcel ? std::string()
                                               : peopletext::FileBytes(DelimitedText(*this, format == FileCommaText ? ',' : '\t', true));
  // The old file stays until the new one is complete. A failure names the file and,
  // where the system gave one, its reason ("... list.csv (Permission denied)").
  try {
    if (format == FileExcel)
      xlsx::Write(native, Rows(), cols_, [this, shown = std::string()](long r, long c) mutable -> const std::string& {
        shown = peopletext::PathsAsShown(cells_[CellIndex(r, c)]);
        return shown;
      });
    else
      fileops::ReplaceFileBytes(native, text);
  } catch (const RuntimeError& e) {
    const std::string standard = RuntimeError::StandardText(errnum::kPathFileAccess);
    const std::string named = standard + ": " + cp1252::FromUtf8(native.string());
    std::string why = e.Description();
    if (why.starts_with(named)) throw RuntimeError(errnum::kPathFileAccess, why);
    if (why.starts_with(standard + " (") && why.ends_with(")"))
      why = why.substr(standard.size() + 2, why.size() - standard.size() - 3);
    throw RuntimeError(errnum::kPathFileAccess, why.empty() || why == standard ? named : named + " (" + why + ")");
  }
}

namespace {

// The most cells a loaded file may fill: the grid is made to hold 100,000 rows, here of
// up to 100 columns. A file that asks for more (a few KB of separators can ask for
// gigabytes) is refused before anything is allocated for it.
constexpr size_t kMaxLoadedCells = 100000u * 100u;

void CheckLoadedSize(const std::vector<std::vector<std::string>>& rows, long fixedRows) {
  size_t cols = 0;
  for (const auto& r : rows) cols = std::max(cols, r.size());
  const size_t height = std::max(rows.size(), static_cast<size_t>(std::max(0L, fixedRows)));
  if (cols != 0 && height > kMaxLoadedCells / cols)
    throw RuntimeError(errnum::kPathFileAccess, "Path/File access error (the file asks for " + std::to_string(height) + " rows of " +
                               std::to_string(cols) + " columns, more than the grid can hold)");
}

}  // namespace

void FlexGrid::FromDelimitedText(const std::string& text, char separator) {
  auto rows = ParseDelimited(text, separator);
  CheckLoadedSize(rows, fixedRows_);
  ReplaceRows(rows);
}

void FlexGrid::LoadGrid(const std::string& path, FileFormat format) {
  const auto native = paths::ToNative(path);
  std::vector<std::vector<std::string>> rows;
  if (format == FileExcel) {
    rows = xlsx::Read(native);
  } else {
    if (format != FileCommaText && format != FileTabText) throw RuntimeError(errnum::kInvalidProcedureCall);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) throw RuntimeError(errnum::kFileNotFound);
    const std::optional<std::string> text = fileops::ReadFileBytes(path);
    if (!text) throw RuntimeError(errnum::kPathFileAccess);
    rows = ParseDelimited(peopletext::FromFileBytes(*text), format == FileCommaText ? ',' : '\t');
  }
  CheckLoadedSize(rows, fixedRows_);
  // A path written as the system shows it comes back in the program's own form.
  for (auto& row : rows)
    for (std::string& cell : row)
      if (cell.size() > 1 && cell[0] == '/' && cell[1] != '/' && cell[1] != ' ') cell = paths::FromDisplayText(cell);
  ReplaceRows(rows);
}
