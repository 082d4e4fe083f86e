#pragma once
// The box ui::MsgBox shows. A message taller than its screen leaves room for (a list of
// every file a command could not handle, its lines wrapped) shows the lines that fit,
// never parting a line from the indented lines below it (a file from its reasons), and
// says that the rest is under Show Details, where the whole text scrolls. The box, its
// details opened, stays inside the screen's available area with a window frame around it.
#include <QMessageBox>
#include <memory>
#include <string>

namespace ui {

// At most this many lines of a long message are shown, whatever the screen's height.
inline constexpr int kMessageShownLines = 24;

// The box for `prompt` with `style`'s icon and buttons, titled `title`, belonging to `owner`.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& prompt, int style, const std::string& title,
                                            QWidget* owner);

}  // namespace ui
