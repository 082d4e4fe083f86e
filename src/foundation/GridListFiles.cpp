/*
 * Links a grid to list files on disk and supports repeated searching in it. Saving runs from the
 * dialog through the format chosen by the file name to the grid's own writer, and a refused write
 * ends in a message instead of an exception. The search helpers build a pattern from the typed
 * text and rerun a search on F3.
 */
#include "foundation/GridListFiles.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "foundation/ErrorModule.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace gridlist {

namespace {

class FindAgainKey : public QObject {
 public:
  FindAgainKey(QObject* parent, std::function<void()> find) : QObject(parent), find_(std::move(find)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
      find_();
      // Returning true ends the event here, so the button never sees F3; other events take the
      // normal path.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> find_;
};

}  // namespace

std::optional<FlexGrid::FileFormat> FormatOfName(const std::string& fileName) {
  // Only the last three characters count and no dot is checked: "LIST.CSV" and "listcsv" both
  // select comma text.
  const std::string ending = cp1252::Lower(vb::Right(fileName, 3));
  if (ending == "csv") return FlexGrid::FileCommaText;
  if (ending == "txt" || ending == "tab") return FlexGrid::FileTabText;
  if (ending == "xls") return FlexGrid::FileExcel;
  return std::nullopt;
}

void TellNoListForm(const std::string& fileName, bool saving) {
  ui::MsgBox(std::string(saving ? "The list was not saved" : "No list was loaded") + " from the name \"" +
                 paths::DisplayText(fileName) + "\":\r\nonly names ending in csv, txt, tab or xls select a list format.",
             ui::vbExclamation + ui::vbOKOnly);
}

void SaveGridAs(FlexGrid& grid) {
  // ReportsFolder() runs before the dialog opens, so a missing folder is created even if the user
  // then cancels.
  const std::string file = ui::SaveFileDialog("Save Grid as File", kListFilter, ReportsFolder());
  if (file.empty()) return;
  const std::optional<FlexGrid::FileFormat> format = FormatOfName(file);
  if (!format) {
    TellNoListForm(file, true);
    return;
  }
  SaveGridTo(grid, file, *format);
}

// A grid's save fails only on its file: every failure is the file's, told as a refusal.
bool SaveGridTo(FlexGrid& grid, const std::string& file, FlexGrid::FileFormat format) {
  try {
    grid.SaveGrid(file, format);
    return true;
  } catch (const RuntimeError& e) {
    TellRefusal("The list was not saved to", file, e);
    return false;
  }
}

std::string ReportsFolder() {
  std::string folder = paths::ProgramFile("Reports");
  if (!FolderExists(folder)) fileops::MakeFolder(folder);
  return folder;
}

std::string SearchPattern(const std::string& findText) {
  // The empty case is split off because substr(1) on an empty string throws. "cat" gives
  // "(cat)|(Cat)|(cat)".
  const std::string rest = findText.empty() ? std::string() : findText.substr(1);
  const std::string first = findText.empty() ? std::string() : findText.substr(0, 1);
  return "(" + findText + ")|(" + cp1252::Upper(first) + rest + ")|(" + cp1252::Lower(first) + rest + ")";
}

void FindAgainOnF3(QWidget* button, std::function<void()> find) {
  // The button owns the filter as its parent, so whatever `find` captures must live as long as the
  // button.
  button->installEventFilter(new FindAgainKey(button, std::move(find)));
}

}  // namespace gridlist
