// The grid's loaders: the first byte picks comma text, tab text or a workbook, the rest
// is the file. A file it cannot take is a run-time error and leaves the grid as it was.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::EnsureApplication();
  static const FlexGrid::FileFormat formats[] = {FlexGrid::FileCommaText, FlexGrid::FileTabText,
                                                 FlexGrid::FileExcel};
  const FlexGrid::FileFormat format = formats[data[0] % 3];
  const std::filesystem::path file = fuzz::ThrowAwayFolder() / "grid.in";
  fuzz::WriteFile(file, data + 1, size - 1);
  FlexGrid grid;
  grid.AddItem("kept");
  try {
    grid.LoadGrid(paths::ToInternal(file), format);
  } catch (const RuntimeError&) {
    if (grid.Rows() != 2 || grid.TextMatrix(1, 0) != "kept") std::abort();
  }
  for (long r = 0; r < grid.Rows() && r < 50; ++r)
    for (long c = 0; c < grid.Cols() && c < 50; ++c) (void)grid.TextMatrix(r, c);
  return 0;
}
