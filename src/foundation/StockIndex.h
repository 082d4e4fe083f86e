#pragma once
// The stock index Reports\Index.csv: the program's catalogue of installed rolling
// stock. The asset editor writes it ("Save Stock Index"); the scenario editor's stock
// picker and the consist builders read it back. Its name and layout live here alone so
// that the writer and every reader agree; they lie below the subsystems, so the scenario
// tools read the index without using the asset editor (which uses them).
//
// Layout: the asset grid saved as comma text by FlexGrid::SaveGrid (FileCommaText). The
// first line is the heading row (the eight column titles below); every further line is
// one data row with its eight cells in column order. A reader loads it with
// FlexGrid::LoadGrid into a grid with one fixed row, so row 0 is the heading and data
// row i of the writer's grid is data row i of the reader's.
#include <array>
#include <string>

class FlexGrid;

namespace stockindex {

// The index beside the program. Readers may name it "index.csv": the program's paths
// resolve a name without regard to case where the exact name is missing, so both forms
// reach this one file.
inline constexpr const char* kFileName = "Reports\\Index.csv";

enum Column : int {
  kProvider = 0,
  kProduct = 1,
  kPath = 2,        // below the product folder, file name included
  kName = 3,        // display name
  kInScene = 4,     // "Yes", "No" or the blueprint's own scenario-use value
  kCategory = 5,    // category value or kind text
  kBlueprint = 6,   // blueprint class name
  kIndex = 7,       // running number within one scan
  kColumnCount = 8,
};

// The heading row's cells, in column order (also the asset grid's column titles).
inline constexpr std::array<const char*, kColumnCount> kHeadings = {
    "Provider", "Product", "Path", "Name", "In Scene", "Category", "Blueprint", "Index"};

// Full internal path of the index in the program folder.
std::string FilePath();

// Writes `grid` (heading row first) as the index file `path`, replacing it.
void Save(FlexGrid& grid, const std::string& path);
// Fills `grid` from the index file `path` (row 0 = heading row). Run-time errors: 53
// when the file is missing, 75 when it cannot be read.
void Load(FlexGrid& grid, const std::string& path);

}  // namespace stockindex
