#pragma once
// The default printer, for a command that prints without a dialog.
class QPrinter;

namespace ui {

// Sets `printer` to the default printer; false when there is none. Under a Script
// (Dialogs.h) it takes the next print answer as PrintDialog does, with its PDF file.
bool DefaultPrinter(QPrinter* printer);

}  // namespace ui
