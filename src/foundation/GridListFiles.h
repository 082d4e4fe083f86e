#pragma once
// What the list windows share about their grids' list files and their find text: the
// file form a list file's name selects, the folder the file dialogs start in, and the
// search expression a find text becomes.
#include <functional>
#include <optional>
#include <string>

#include "platform/widgets/FlexGrid.h"

class QWidget;

namespace gridlist {

// The file dialogs' types of a list file.
inline constexpr const char* kListFilter =
    "Comma Separated (*.csv)|*.csv|Excel file (*.xls)|*.xls|Tabbed text file (*.txt)|*.txt";

// The form the last three characters of a list file's name select (any case): "csv"
// comma text, "tab" or "txt" tab text, "xls" an Excel workbook; none for any other name.
std::optional<FlexGrid::FileFormat> FormatOfName(const std::string& fileName);

// Tells that a list file's name selects no form, so nothing was saved (or loaded).
void TellNoListForm(const std::string& fileName, bool saving);

// "Save Grid as File": asks for a list file (starting in Reports) and saves the whole
// grid in the form its name selects; a name that selects none saves nothing and says so,
// a cancelled dialog does nothing. The grid's failures are thrown.
void SaveGridAs(FlexGrid& grid);

// Saves the whole grid as `file` in `format`; when the file cannot be written (a
// read-only folder, a full disk) says so, naming the file and the reason, and the file
// stays as it was. True when the file was written.
bool SaveGridTo(FlexGrid& grid, const std::string& file, FlexGrid::FileFormat format);

// The Reports folder beside the program, made when missing (internal path).
std::string ReportsFolder();

// The regular expression a find text becomes: the text as typed, or with its first
// letter in upper or in lower case; the rest is taken as an expression unchanged.
std::string SearchPattern(const std::string& findText);

// F3 pressed while `button` (a Find button) has the focus runs `find` again.
void FindAgainOnF3(QWidget* button, std::function<void()> find);

}  // namespace gridlist
