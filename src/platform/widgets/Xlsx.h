#pragma once
// Excel workbooks (Office Open XML) for the grid: one writer and one reader for every
// grid file of the program. Texts are 1252 on our side and UTF-8 inside the workbook.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace xlsx {

// Writes a workbook of one sheet holding `rows` x `cols` cells as text; empty cells are
// left out. Throws RuntimeError 75 when the file cannot be written.
void Write(const std::filesystem::path& file, long rows, long cols,
           const std::function<const std::string&(long row, long col)>& cell);

// The cells of the workbook's first sheet, row by row (short rows are not padded).
// Shared strings, inline strings, numbers, booleans and formula results are read.
// Throws RuntimeError 53 for a missing file, 75 for one that is not a workbook.
std::vector<std::vector<std::string>> Read(const std::filesystem::path& file);

}  // namespace xlsx
