// The main window's menu bar and the right-click menu of its text boxes, built from the
// table in frmEditorMenuTable.h.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "platform/Cp1252.h"
#include "shell/frmEditor.h"
#include "shell/frmEditorMenuTable.h"

namespace editormenu {

// Top-level menus in the order of the menu bar, and the one nested submenu (its row
// names the menu that holds it).
constexpr TopRow kTopMenus[] = {
    {.name = "mnuFiles", .caption = "&Files"},
    {.name = "mnuSearch", .caption = "Search and Replace"},
    {.name = "mnuConv", .caption = "Graphics Tools"},
    {.name = "mnuTools", .caption = "Route Building Tools"},
    {.name = "mnuLists", .caption = "Assets/Content"},
    {.name = "mnuScen", .caption = "Scenarios"},
    {.name = "mnuEB", .caption = "Packaging"},
    {.name = "mnuReports", .caption = "Reports"},
    {.name = "mnuOpt", .caption = "Options"},
    {.name = "mnuHelp", .caption = "Help"},
};

// Entries in design order. Launchers (frmEditorLaunchers.cpp) have no handler here:
// they are wired to their window when it is built. A row flagged kSubmenu opens the
// submenu of that name at its place.
constexpr EntryRow kEntries[] = {
    {.menu = "mnuFiles", .name = "mnuOpenRS", .caption = "Open TS 2019 File", .shortcut = "Ctrl+O",
     .handler = &frmEditor::mnuOpenRS_Click},
    {.menu = "mnuFiles", .name = "mnuSaveRS", .caption = "SaveTS 2019 File", .shortcut = "Ctrl+S",
     .flags = kDisabled, .handler = &frmEditor::mnuSaveRS_Click},
    {.menu = "mnuFiles", .name = "mnuItSaveAs", .caption = "Save TS2019 File As",
     .handler = &frmEditor::mnuItSaveAs_Click},
    {.menu = "mnuFiles", .name = "mnu2bin", .caption = "Open 2nd Window",
     .handler = &frmEditor::mnu2bin_Click},
    {.menu = "mnuFiles", .name = "mnuFile2", .caption = "Open 2nd .bin file", .flags = kHidden,
     .handler = &frmEditor::mnufile2_Click},
    {.menu = "mnuFiles", .name = "mnuXML", .caption = "Open .xml/.proxyxml file", .shortcut = "Ctrl+M",
     .handler = &frmEditor::mnuXML_Click},
    {.menu = "mnuFiles", .name = "mnuSavexml", .caption = "Save .xml file", .shortcut = "F2",
     .flags = kDisabled, .handler = &frmEditor::mnuSavexml_Click},
    {.menu = "mnuFiles", .name = "mnuSaveAs", .caption = "Save .xml As", .shortcut = "Ctrl+G",
     .flags = kDisabled, .handler = &frmEditor::mnuSaveAs_Click},
    {.menu = "mnuFiles", .name = "mnuOpenTex", .caption = "Open .TgPcDx Texture Files", .shortcut = "Ctrl+T"},
    {.menu = "mnuFiles", .name = "mnuFindAllAP", .caption = "Find all .AP files - full detail"},
    {.menu = "mnuFiles", .name = "mnuNoDet", .caption = "Find all .AP files - no detail"},
    {.menu = "mnuFiles", .name = "mnuMC", .caption = "Find all MainContent.ap files"},
    {.menu = "mnuFiles", .name = "mnuSce", .caption = "Find all Scenario.ap files"},
    {.menu = "mnuFiles", .name = "mnuFA", .caption = "Find all .ap files in Assets"},
    {.menu = "mnuFiles", .name = "mnuAP", .caption = "Open .ap FileManager"},
    {.menu = "mnuFiles", .name = "mnuListAP", .caption = "List files in .ap", .flags = kHidden},
    {.menu = "mnuFiles", .name = "mnuPrint", .caption = "Print", .shortcut = "Ctrl+P", .flags = kDisabled,
     .handler = &frmEditor::mnuPrint_Click},
    {.menu = "mnuFiles", .name = "mnuBackup", .caption = "Backup Train Simulator 2019", .shortcut = "Ctrl+B",
     .flags = kHidden},
    {.menu = "mnuFiles", .name = "mnuInc", .caption = "Incremental Backup", .shortcut = "Ctrl+I",
     .flags = kHidden},
    {.menu = "mnuFiles", .name = "mnuExit", .caption = "Exit", .shortcut = "Ctrl+E",
     .handler = &frmEditor::mnuExit_Click},

    {.menu = "mnuSearch", .name = "mnuFind", .caption = "&Find", .shortcut = "Ctrl+F",
     .handler = &frmEditor::mnuFind_Click},
    {.menu = "mnuSearch", .name = "mnuFindMult", .caption = "Find in Multiple Files"},

    {.menu = "mnuConv", .name = "mnuDDS", .caption = "Convert .TgPcDx to .dds", .flags = kDisabled},
    {.menu = "mnuConv", .name = "mnuView", .caption = "View .dds File", .flags = kDisabled},
    {.menu = "mnuConv", .name = "mnuEditDDS", .caption = "Edit .dds File", .flags = kDisabled},
    {.menu = "mnuConv", .name = "mnuDDStoKrs", .caption = "Convert .dds to .TgPcDx"},
    {.menu = "mnuConv", .name = "mnuEmpt", .caption = "Empty TempDDS Folder"},
    {.menu = "mnuConv", .name = "mnuKelvash", .caption = "Run Kelvash"},
    {.menu = "mnuConv", .name = "mnuBar", .caption = "-", .flags = kSeparator},
    {.menu = "mnuConv", .name = "mnuTgpcdx", .caption = "TgPcDx/DDS Viewer"},
    {.menu = "mnuConv", .name = "mnuTime", .caption = "Convert RW time to hrs/mins"},
    {.menu = "mnuConv", .name = "mnuThumb", .caption = "Add a route-picture thumbnail to TS2018"},

    {.menu = "mnuTools", .name = "mnuDelRoute", .caption = "Check Routes or Scenarios"},
    {.menu = "mnuTools", .name = "mnuCheckQD", .caption = "Check QD consists and fragments"},
    {.menu = "mnuTools", .name = "mnuAddProv", .caption = "Edit Providers"},
    {.menu = "mnuTools", .name = "mnuDRS", .caption = "Direct Route Setup"},
    {.menu = "mnuTools", .name = "mnuRouteInfo", .caption = "Add Route Description", .flags = kHidden},
    {.menu = "mnuTools", .name = "mnuMap", .caption = "Add Route Loading Picture", .flags = kHidden},
    {.menu = "mnuTools", .name = "mnuMarkers", .caption = "Marker Files", .flags = kSubmenu},
    {.menu = "mnuMarkers", .name = "mnuMultiMarker", .caption = "Convert  Marker files"},
    {.menu = "mnuMarkers", .name = "mnuMkrDCSV", .caption = "Convert Markers Direct to DCSV"},
    {.menu = "mnuMarkers", .name = "mnuCSV2DCSV", .caption = "Convert .csv Direct to DCSV"},
    {.menu = "mnuMarkers", .name = "mnuMkRW", .caption = "Set Markers from WorldEditor"},
    {.menu = "mnuTools", .name = "mnuDeveloper", .caption = "Set Up Developer Folders"},
    {.menu = "mnuTools", .name = "mnuDevFolders", .caption = "Set Up Sub- Folders", .flags = kHidden},
    {.menu = "mnuTools", .name = "mnuIdent", .caption = "Identify Object"},
    {.menu = "mnuTools", .name = "mnuUUID", .caption = "Generate GUID/UUID"},

    {.menu = "mnuLists", .name = "mnuAE", .caption = "Asset Editor"},
    {.menu = "mnuLists", .name = "mnuAPEdit", .caption = "AP Assets Editor"},
    {.menu = "mnuLists", .name = "mnuCnt", .caption = "Content Editor"},
    {.menu = "mnuLists", .name = "mnuAPCont", .caption = "AP Content Editor"},

    {.menu = "mnuScen", .name = "mnuClearTemp", .caption = "Clear Railworks\\Temp"},
    {.menu = "mnuScen", .name = "mnuCorvistan", .caption = "Edit Scenarios"},
    {.menu = "mnuScen", .name = "mnuEC", .caption = "Compare Consists"},
    {.menu = "mnuScen", .name = "mnuBuildCon", .caption = "Build or Edit Consists"},
    {.menu = "mnuScen", .name = "mnuBuildQD", .caption = "Build QD Consists or Fragments"},
    {.menu = "mnuScen", .name = "mnuRollingStock", .caption = "View Rolling-stock list"},

    {.menu = "mnuEB", .name = "mnuPackAss", .caption = "Package Assets"},
    {.menu = "mnuEB", .name = "mnuReskin", .caption = "Package Reskins"},
    {.menu = "mnuEB", .name = "mnuPack", .caption = "Package Route"},
    {.menu = "mnuEB", .name = "mnuPackSce", .caption = "Package Scenarios"},

    {.menu = "mnuReports", .name = "mnuCSV", .caption = "Open .csv Reports"},
    {.menu = "mnuReports", .name = "mnuExcel", .caption = "Open Excel Reports"},
    {.menu = "mnuReports", .name = "mnuTxt", .caption = "Open Reports"},

    {.menu = "mnuOpt", .name = "mnuClear", .caption = "Clear Screen", .handler = &frmEditor::mnuClear_Click},
    {.menu = "mnuOpt", .name = "mnuCTF", .caption = "Clear Temp Files", .handler = &frmEditor::mnuCTF_Click},
    {.menu = "mnuOpt", .name = "mnuDont", .caption = "Don't ask on closing down", .flags = kCheckable,
     .handler = &frmEditor::mnuDont_Click},
    {.menu = "mnuOpt", .name = "mnuNewVer", .caption = "Don't advise of new version on StartUp",
     .flags = kHidden | kDisabled | kCheckable | kTicked, .handler = &frmEditor::mnuNewVer_Click},
    {.menu = "mnuOpt", .name = "mnuReadWrite", .caption = "Make all RW files Read/Write"},
    {.menu = "mnuOpt", .name = "mnuSelRW", .caption = "Make files in Selected folder Read/Write"},
    {.menu = "mnuOpt", .name = "mnuNoMarkers", .caption = "No Markers in Scenario Editor",
     .flags = kHidden | kDisabled | kCheckable | kTicked},
    {.menu = "mnuOpt", .name = "mnuAcro", .caption = "PDF Reader Path", .handler = &frmEditor::mnuAcro_Click},
    {.menu = "mnuOpt", .name = "mnuQDPreload", .caption = "PreLoad Folder",
     .handler = &frmEditor::mnuQDPreload_Click},
    {.menu = "mnuOpt", .name = "mnuRWPath", .caption = "Railworks.exe  Path",
     .handler = &frmEditor::mnuRWPath_Click},
    {.menu = "mnuOpt", .name = "mnuRWB", .caption = "Railworks  Backup Path", .flags = kHidden},
    {.menu = "mnuOpt", .name = "mnuSP", .caption = "Register SuperPicture2.ocx"},
    {.menu = "mnuOpt", .name = "mnuLang", .caption = "Select Language", .handler = &frmEditor::mnuLang_Click},
    {.menu = "mnuOpt", .name = "mnuEdMax", .caption = "Start with Editor Maximised",
     .handler = &frmEditor::mnuEdMax_Click},
    {.menu = "mnuOpt", .name = "mnuIRF", .caption = "Texture Editor Path",
     .handler = &frmEditor::mnuIRF_Click},
    {.menu = "mnuOpt", .name = "mnuViewer", .caption = "Viewer Path", .handler = &frmEditor::mnuViewer_Click},
    {.menu = "mnuOpt", .name = "mnuPaths", .caption = "View All Paths"},
    {.menu = "mnuOpt", .name = "mnuWarn", .caption = "Warn if Edit not saved", .flags = kCheckable,
     .handler = &frmEditor::mnuWarn_Click},

    {.menu = "mnuHelp", .name = "mnuContents", .caption = "Contents",
     .handler = &frmEditor::mnuContents_Click},
    {.menu = "mnuHelp", .name = "mnuAbout", .caption = "About", .handler = &frmEditor::mnuAbout_Click},
    {.menu = "mnuHelp", .name = "mnuVer", .caption = "Check for Newer Version",
     .handler = &frmEditor::mnuVer_Click},
    {.menu = "mnuHelp", .name = "mnuWeb", .caption = "Go to My Web Site",
     .handler = &frmEditor::mnuWeb_Click},
    {.menu = "mnuHelp", .name = "mnuEmail", .caption = "Send me Email"},

    // The right-click menu of the text boxes (not on the menu bar).
    {.menu = "mnuPop1", .name = "mnuCopy", .caption = "Copy", .shortcut = "Ctrl+C",
     .handler = &frmEditor::mnuCopy_Click},
    {.menu = "mnuPop1", .name = "mnuCut", .caption = "Cut", .shortcut = "Ctrl+X",
     .handler = &frmEditor::mnuCut_Click},
    {.menu = "mnuPop1", .name = "mnuPaste", .caption = "Paste", .shortcut = "Ctrl+V",
     .handler = &frmEditor::mnuPaste_Click},
    {.menu = "mnuPop1", .name = "mnuDelete", .caption = "Delete", .handler = &frmEditor::mnuDelete_Click},
    {.menu = "mnuPop1", .name = "mnuSelAll", .caption = "Select All", .shortcut = "Ctrl+A",
     .handler = &frmEditor::mnuSelAll_Click},
};

// The returned span only points at kTopMenus. That is sound because the table is a namespace-scope
// constant that lives as long as the program, so a caller may keep the span but cannot change a
// row through it.
std::span<const TopRow> TopMenus() { return kTopMenus; }
// Rows come out exactly as the window adds them, separators and submenu rows included. A reader
// that wants only commands has to test the kSeparator and kSubmenu flags itself.
std::span<const EntryRow> Entries() { return kEntries; }

}  // namespace editormenu

// Adds a menu at the right end of the menu bar, so the order of the calls is the order on screen.
// The menu bar owns the new menu; menus_ holds a plain pointer to it. Submenus and the right-click
// menu do not come through here: BuildMenus makes them and records them in menus_ itself.
QMenu* frmEditor::AddMenu(const std::string& name, const QString& caption) {
  auto* menu = menuBar()->addMenu(caption);
  menu->setObjectName(cp1252::ToQString(name));
  // Rows find their menu by this key, so the name has to match the menu field of the rows exactly,
  // case included.
  menus_[name] = menu;
  return menu;
}

// Creates one command entry, connects its click and records it by name. A null handler is a normal
// case: it marks a launcher or a command not built yet, and the entry starts disabled. The tick,
// disabled and hidden flags are not known here; BuildMenus applies them to the returned action.
QAction* frmEditor::AddEntry(QMenu* menu, const std::string& name, const QString& caption,
                             const QKeySequence& shortcut, void (frmEditor::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(cp1252::ToQString(name));
  // Rows without a shortcut hold an empty string, which gives an empty key sequence and so no
  // shortcut.
  action->setShortcut(shortcut);
  // Remembers on the action itself whether there is anything to run. EnableEntry reads this
  // property before enabling, and WireLaunchers sets it to true for a launcher that has a window
  // to show.
  action->setProperty("built", handler != nullptr);
  if (handler) {
    // Whether the entry is checkable is asked at click time, not now, because the flag is set only
    // after this method returns, or later still by TickEntry. Example: a click on an unticked
    // mnuDont makes Qt tick it, the lambda unticks it, and mnuDont_Click starts from the unticked
    // state the user saw. Setting the tick emits no triggered signal, so the undo does not run the
    // lambda again.
    connect(action, &QAction::triggered, this, [this, action, handler] {
      // A ticked entry's command flips the tick itself; undo the flip the click made.
      if (action->isCheckable()) action->setChecked(!action->isChecked());
      (this->*handler)();
    });
  } else {
    action->setEnabled(false);
  }
  // Names must be unique across all menus: a second entry of the same name would take over this
  // slot, and the first would stay on screen but be out of reach of the calls by name.
  entries_[name] = action;
  return action;
}

// Builds everything from the two tables in a fixed order: the containers first, then the rows that
// go into them, and the launchers last, since they look up finished entries. Meant to run once per
// window, as each run adds a full set of menus.
void frmEditor::BuildMenus() {
  using namespace editormenu;
  for (const TopRow& top : kTopMenus) AddMenu(top.name, top.caption);
  // Has the window as parent, which therefore deletes it, and is not added to the menu bar. It
  // must be in menus_ before the loop below, or the rows that name mnuPop1 would find no menu.
  mnuPop1 = new QMenu("CopyMenu", this);
  mnuPop1->setObjectName("mnuPop1");
  menus_["mnuPop1"] = mnuPop1;
  // One pass is enough because a submenu's row stands before the rows inside it: mnuMarkers is
  // created under mnuTools, and the next row, mnuMultiMarker, already finds it. Moved above its
  // submenu row, an entry would be dropped by the check below.
  for (const EntryRow& row : kEntries) {
    QMenu* menu = MenuNamed(row.menu);
    if (!menu) continue;
    if (row.flags & kSeparator) {
      QAction* bar = menu->addSeparator();
      bar->setObjectName(row.name);
      // Recorded like a command so ShowEntry can hide or show it by name. It has no "built"
      // property, which reads as false.
      entries_[row.name] = bar;
      continue;
    }
    if (row.flags & kSubmenu) {
      QMenu* sub = menu->addMenu(row.caption);
      sub->setObjectName(row.name);
      // Goes into menus_ and not entries_, so its own rows can find it and EnableEntry and
      // ShowEntry reach it through their menu branch. Other flags on a submenu row are not looked
      // at.
      menus_[row.name] = sub;
      continue;
    }
    QAction* a = AddEntry(menu, row.name, row.caption, QKeySequence(row.shortcut), row.handler);
    // The flags are separate bits and are applied one by one. For mnuNewVer they add up to 1 + 2 +
    // 4 + 8 = 15, so it becomes checkable, ticked, disabled and hidden. Checkable comes before
    // ticked because a tick only counts on a checkable action.
    if (row.flags & kCheckable) a->setCheckable(true);
    if (row.flags & kTicked) a->setChecked(true);
    // Only the starting state: mnuSaveRS has a handler and so counts as built, and EnableEntry can
    // switch it on later.
    if (row.flags & kDisabled) a->setEnabled(false);
    if (row.flags & kHidden) a->setVisible(false);
  }
  // Has to follow the loop, since it finds actions through Entry and skips names it cannot find.
  // It also enables what it wires: mnuTime leaves the loop disabled for want of a handler and is
  // switched on here, because its launcher row has a show function.
  WireLaunchers();
}

// Gives null for an unknown name and also for a menu or submenu, which live in menus_. Uses find
// because indexing the map would insert an empty slot for each unknown name.
QAction* frmEditor::Entry(const std::string& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second;
}

QMenu* frmEditor::MenuNamed(const std::string& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

// Commands are tried first, then menus; a name found in neither is ignored.
void frmEditor::EnableEntry(const std::string& name, bool enabled) {
  // Enabling takes both the request and a built command. EnableEntry("mnuSaveRS", true) enables
  // the entry, while the same call for mnuOpenTex, which has no handler, leaves it grey unless a
  // launcher was wired to it. Disabling works on either. Menus have no such check.
  if (QAction* a = Entry(name)) a->setEnabled(enabled && a->property("built").toBool());
  else if (QMenu* m = MenuNamed(name)) m->menuAction()->setEnabled(enabled);
}

// Visibility does not depend on "built": a hidden entry without a command can be shown, but it
// stays disabled.
void frmEditor::ShowEntry(const std::string& name, bool visible) {
  if (QAction* a = Entry(name)) a->setVisible(visible);
  else if (QMenu* m = MenuNamed(name)) m->menuAction()->setVisible(visible);
}

// Sets the tick without running the entry's command. Menus and unknown names are ignored.
void frmEditor::TickEntry(const std::string& name, bool ticked) {
  if (QAction* a = Entry(name)) {
    // Lets an entry whose row lacks kCheckable, such as mnuEdMax, carry a tick. It stays checkable
    // from then on, even when the call clears the tick, and the click code in AddEntry then treats
    // it as a ticked entry.
    a->setCheckable(true);
    a->setChecked(ticked);
  }
}
