#pragma once
// The main window's menu bar and the right-click menu of its text boxes as one table in
// design order: the window builds its menus from it, and its tests read it. An entry
// whose command is not built yet has no handler (a launcher's is wired through the
// launcher table) and stays disabled whatever the program asks of it.
#include <span>

class frmEditor;

namespace editormenu {

enum Flags : unsigned {
  kHidden = 1, kDisabled = 2, kCheckable = 4, kTicked = 8, kSeparator = 16, kSubmenu = 32
};

// A top-level menu of the menu bar.
struct TopRow {
  const char* name;
  const char* caption;
};

// An entry of a menu; a row flagged kSubmenu opens the submenu of that name at its
// place, and that submenu's rows name it as their menu.
struct EntryRow {
  const char* menu;
  const char* name;
  const char* caption;
  const char* shortcut = "";
  unsigned flags = 0;
  void (frmEditor::*handler)() = nullptr;
};

// The menu bar in order, and every entry in design order (the right-click menu's are
// those of "mnuPop1").
std::span<const TopRow> TopMenus();
std::span<const EntryRow> Entries();

}  // namespace editormenu
