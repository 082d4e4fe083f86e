#pragma once
// The main menu's launchers: each row names a menu entry, the window it opens, how it
// opens it and the steps around the show (frmEditor::Launch runs them).
//
// The main window's own rows, and the rows of entries whose window is not built yet,
// are in shell/frmEditorLaunchers.cpp. A subsystem adds the rows of its windows from its
// own folder, in a file named <Name>Launchers.cpp there, with one static value:
//
//   const launch::Rows kRows{{
//       {.entry = "mnuAE", .window = "frmAssets", .show = &launch::Show<frmAssets>,
//        .isOpen = &launch::IsOpen<frmAssets>, .recordsName = true},
//   }};
//
// The *Launchers.cpp files of the subsystems are built into the program (and the tests)
// whole, so their rows are registered before main() runs; the shell itself links none of
// them. A subsystem row replaces a row of the main window's table with the same entry
// (the placeholder of a window not built yet).
//
// A window reads its inputs when it loads, so a launcher whose window is already open
// just brings it forward and runs no step.
//
// A subsystem opens a window of another subsystem only through a row: launch::Open(entry,
// request) with one of the requests of shell/WindowRequests.h, so it includes neither
// that window's header nor its folder, and a change there rebuilds none of its own files. The window takes the
// request as its own `Request`; its row's `open` shows it.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/SingleWindow.h"

class frmEditor;

namespace launch {

using Step = void (*)(frmEditor&);
using Precondition = bool (*)();

// A request to a window opened from another subsystem (shell/WindowRequests.h).
struct Request;

// A row names what it sets; what it leaves out keeps the value given here. A row
// without a show function is a window not built yet: its entry stays disabled.
struct Launcher {
  const char* entry = nullptr;
  const char* window = nullptr;
  void (*show)(bool modal) = nullptr;  // nullptr: the window is not built yet
  bool (*isOpen)() = nullptr;
  bool modal = false;
  bool recordsName = false;      // records "<entry>_Click" as the current procedure
  bool catchesFailures = false;  // reports a failing step and goes on with the next
  Precondition precondition = nullptr;
  Step before = nullptr;
  Step after = nullptr;
  // Opens the window with a request handed by another subsystem (launch::Open); a row
  // that is only opened so needs no menu entry of that name.
  void (*open)(const Request& request) = nullptr;
};

// A subsystem's rows: a static value of this type in its *Launchers.cpp registers them.
struct Rows {
  Rows(std::initializer_list<Launcher> rows);
};
// Every row the subsystems registered, in the order they were registered.
const std::vector<Launcher>& Registered();

// Opens the window of the registered row `entry` with `request`; false when no such row
// takes a request (its subsystem is not linked in).
bool Open(const std::string& entry, const Request& request);
// Whether the window of the registered row `entry` is open.
bool IsOpen(const std::string& entry);

// Shows window W modeless or modal; W gets `request` (see platform/SingleWindow.h) when
// the show creates it. A row whose window takes a request shows it through a lambda:
//   .show = [](bool modal) { launch::Show<frmListRS>(modal, frmListRS::Request{.openCsvReport = true}); },
template <class W, class... Request>
void Show(bool modal, const Request&... request) {
  if (modal) ui::ShowModal<W>(request...);
  else ui::ShowModeless<W>(request...);
}

template <class W>
bool IsOpen() {
  return ui::OpenWindow<W>() != nullptr;
}

// Steps shared by several rows.
// Empties the work folder `owner` below TempFiles of the window a row opens, and only
// that one (workfolder::Fresh); one that cannot be emptied is emptied as far as it goes.
void ResetWorkFolder(const char* owner);
// A precondition: a PreLoad folder is set (else the user is told where to set one).
bool PreloadFolderSet();

}  // namespace launch
