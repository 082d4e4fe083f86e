#include "foundation/GridListFiles.h"

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"

namespace gridlist {

std::optional<FlexGrid::FileFormat> FormatOfName(const std::string& fileName) {
  const std::string ending = cp1252::Lower(vb::Right(fileName, 3));
  if (ending == "csv") return FlexGrid::FileCommaText;
  if (ending == "txt" || ending == "tab") return FlexGrid::FileTabText;
  if (ending == "xls") return FlexGrid::FileExcel;
  return std::nullopt;
}

std::string ReportsFolder() {
  std::string folder = paths::ProgramFile("Reports");
  if (!FolderExists(folder)) fileops::MakeFolder(folder);
  return folder;
}

std::string SearchPattern(const std::string& findText) {
  const std::string rest = findText.empty() ? std::string() : findText.substr(1);
  const std::string first = findText.empty() ? std::string() : findText.substr(0, 1);
  return "(" + findText + ")|(" + cp1252::Upper(first) + rest + ")|(" + cp1252::Lower(first) + rest + ")";
}

}  // namespace gridlist
