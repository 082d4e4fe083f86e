/*
 * Ties the index's fixed file name to the program folder and passes saving and loading to the grid
 * in one shared comma-text format.
 */
#include "foundation/StockIndex.h"

#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"

namespace stockindex {

std::string FilePath() { return paths::ProgramFile(kFileName); }

void Save(FlexGrid& grid, const std::string& path) { grid.SaveGrid(path, FlexGrid::FileCommaText); }

void Load(FlexGrid& grid, const std::string& path) { grid.LoadGrid(path, FlexGrid::FileCommaText); }

}  // namespace stockindex
