// The main window's menu bar and the right-click menu of its text boxes. The menus are
// built from one table in design order; an entry whose command is not built yet has no
// handler and stays disabled whatever the program asks of it.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "shell/frmEditor.h"

namespace {

enum Flags : unsigned {
  kHidden = 1, kDisabled = 2, kCheckable = 4, kTicked = 8, kSeparator = 16, kSubmenu = 32
};

struct TopRow {
  const char* name;
  const char* caption;
};

struct EntryRow {
  const char* menu;
  const char* name;
  const char* caption;
  const char* shortcut;
  unsigned flags;
  void (frmEditor::*handler)();
};

// Top-level menus in the order of the menu bar, and the one nested submenu (its row
// names the menu that holds it).
const TopRow kTopMenus[] = {
    {"mnuFiles", "&Files"},
    {"mnuSearch", "Search and Replace"},
    {"mnuConv", "Graphics Tools"},
    {"mnuTools", "Route Building Tools"},
    {"mnuLists", "Assets/Content"},
    {"mnuScen", "Scenarios"},
    {"mnuEB", "Packaging"},
    {"mnuReports", "Reports"},
    {"mnuOpt", "Options"},
    {"mnuHelp", "Help"},
};

// Entries in design order. Launchers (frmEditorLaunchers.cpp) have no handler here:
// they are wired to their window when it is built. A row flagged kSubmenu opens the
// submenu of that name at its place.
const EntryRow kEntries[] = {
    {"mnuFiles", "mnuOpenRS", "Open TS 2019 File", "Ctrl+O", 0, &frmEditor::mnuOpenRS_Click},
    {"mnuFiles", "mnuSaveRS", "SaveTS 2019 File", "Ctrl+S", kDisabled, &frmEditor::mnuSaveRS_Click},
    {"mnuFiles", "mnuItSaveAs", "Save TS2019 File As", "", 0, &frmEditor::mnuItSaveAs_Click},
    {"mnuFiles", "mnu2bin", "Open 2nd Window", "", 0, &frmEditor::mnu2bin_Click},
    {"mnuFiles", "mnuFile2", "Open 2nd .bin file", "", kHidden, &frmEditor::mnufile2_Click},
    {"mnuFiles", "mnuXML", "Open .xml/.proxyxml file", "Ctrl+M", 0, &frmEditor::mnuXML_Click},
    {"mnuFiles", "mnuSavexml", "Save .xml file", "F2", kDisabled, &frmEditor::mnuSavexml_Click},
    {"mnuFiles", "mnuSaveAs", "Save .xml As", "Ctrl+G", kDisabled, &frmEditor::mnuSaveAs_Click},
    {"mnuFiles", "mnuOpenTex", "Open .TgPcDx Texture Files", "Ctrl+T", 0, nullptr},
    {"mnuFiles", "mnuFindAllAP", "Find all .AP files - full detail", "", 0, nullptr},
    {"mnuFiles", "mnuNoDet", "Find all .AP files - no detail", "", 0, nullptr},
    {"mnuFiles", "mnuMC", "Find all MainContent.ap files", "", 0, nullptr},
    {"mnuFiles", "mnuSce", "Find all Scenario.ap files", "", 0, nullptr},
    {"mnuFiles", "mnuFA", "Find all .ap files in Assets", "", 0, nullptr},
    {"mnuFiles", "mnuAP", "Open .ap FileManager", "", 0, nullptr},
    {"mnuFiles", "mnuListAP", "List files in .ap", "", kHidden, nullptr},
    {"mnuFiles", "mnuPrint", "Print", "Ctrl+P", kDisabled, &frmEditor::mnuPrint_Click},
    {"mnuFiles", "mnuBackup", "Backup Train Simulator 2019", "Ctrl+B", kHidden, nullptr},
    {"mnuFiles", "mnuInc", "Incremental Backup", "Ctrl+I", kHidden, nullptr},
    {"mnuFiles", "mnuExit", "Exit", "Ctrl+E", 0, &frmEditor::mnuExit_Click},

    {"mnuSearch", "mnuFind", "&Find", "Ctrl+F", 0, &frmEditor::mnuFind_Click},
    {"mnuSearch", "mnuFindMult", "Find in Multiple Files", "", 0, nullptr},

    {"mnuConv", "mnuDDS", "Convert .TgPcDx to .dds", "", kDisabled, nullptr},
    {"mnuConv", "mnuView", "View .dds File", "", kDisabled, nullptr},
    {"mnuConv", "mnuEditDDS", "Edit .dds File", "", kDisabled, nullptr},
    {"mnuConv", "mnuDDStoKrs", "Convert .dds to .TgPcDx", "", 0, nullptr},
    {"mnuConv", "mnuEmpt", "Empty TempDDS Folder", "", 0, nullptr},
    {"mnuConv", "mnuKelvash", "Run Kelvash", "", 0, nullptr},
    {"mnuConv", "mnuBar", "-", "", kSeparator, nullptr},
    {"mnuConv", "mnuTgpcdx", "TgPcDx/DDS Viewer", "", 0, nullptr},
    {"mnuConv", "mnuTime", "Convert RW time to hrs/mins", "", 0, nullptr},

    {"mnuTools", "mnuDelRoute", "Check Routes or Scenarios", "", 0, nullptr},
    {"mnuTools", "mnuCheckQD", "Check QD consists and fragments", "", 0, nullptr},
    {"mnuTools", "mnuAddProv", "Edit Providers", "", 0, nullptr},
    {"mnuTools", "mnuDRS", "Direct Route Setup", "", 0, nullptr},
    {"mnuTools", "mnuRouteInfo", "Add Route Description", "", kHidden, nullptr},
    {"mnuTools", "mnuMap", "Add Route Loading Picture", "", kHidden, nullptr},
    {"mnuTools", "mnuMarkers", "Marker Files", "", kSubmenu, nullptr},
    {"mnuMarkers", "mnuMultiMarker", "Convert  Marker files", "", 0, nullptr},
    {"mnuMarkers", "mnuMkrDCSV", "Convert Markers Direct to DCSV", "", 0, nullptr},
    {"mnuMarkers", "mnuCSV2DCSV", "Convert .csv Direct to DCSV", "", 0, nullptr},
    {"mnuMarkers", "mnuMkRW", "Set Markers from WorldEditor", "", 0, nullptr},
    {"mnuTools", "mnuDeveloper", "Set Up Developer Folders", "", 0, nullptr},
    {"mnuTools", "mnuDevFolders", "Set Up Sub- Folders", "", kHidden, nullptr},
    {"mnuTools", "mnuIdent", "Identify Object", "", 0, nullptr},
    {"mnuTools", "mnuUUID", "Generate GUID/UUID", "", 0, nullptr},

    {"mnuLists", "mnuAE", "Asset Editor", "", 0, nullptr},
    {"mnuLists", "mnuAPEdit", "AP Assets Editor", "", 0, nullptr},
    {"mnuLists", "mnuCnt", "Content Editor", "", 0, nullptr},
    {"mnuLists", "mnuAPCont", "AP Content Editor", "", 0, nullptr},

    {"mnuScen", "mnuClearTemp", "Clear Railworks\\Temp", "", 0, nullptr},
    {"mnuScen", "mnuCorvistan", "Edit Scenarios", "", 0, nullptr},
    {"mnuScen", "mnuEC", "Compare Consists", "", 0, nullptr},
    {"mnuScen", "mnuBuildCon", "Build or Edit Consists", "", 0, nullptr},
    {"mnuScen", "mnuBuildQD", "Build QD Consists or Fragments", "", 0, nullptr},
    {"mnuScen", "mnuRollingStock", "View Rolling-stock list", "", 0, nullptr},

    {"mnuEB", "mnuPackAss", "Package Assets", "", 0, nullptr},
    {"mnuEB", "mnuReskin", "Package Reskins", "", 0, nullptr},
    {"mnuEB", "mnuPack", "Package Route", "", 0, nullptr},
    {"mnuEB", "mnuPackSce", "Package Scenarios", "", 0, nullptr},

    {"mnuReports", "mnuCSV", "Open .csv Reports", "", 0, nullptr},
    {"mnuReports", "mnuExcel", "Open Excel Reports", "", 0, nullptr},
    {"mnuReports", "mnuTxt", "Open Reports", "", 0, nullptr},

    {"mnuOpt", "mnuClear", "Clear Screen", "", 0, &frmEditor::mnuClear_Click},
    {"mnuOpt", "mnuCTF", "Clear Temp Files", "", 0, &frmEditor::mnuCTF_Click},
    {"mnuOpt", "mnuDont", "Don't ask on closing down", "", kCheckable, &frmEditor::mnuDont_Click},
    {"mnuOpt", "mnuNewVer", "Don't advise of new version on StartUp", "",
     kHidden | kDisabled | kCheckable | kTicked, &frmEditor::mnuNewVer_Click},
    {"mnuOpt", "mnuReadWrite", "Make all RW files Read/Write", "", 0, nullptr},
    {"mnuOpt", "mnuSelRW", "Make files in Selected folder Read/Write", "", 0, nullptr},
    {"mnuOpt", "mnuNoMarkers", "No Markers in Scenario Editor", "",
     kHidden | kDisabled | kCheckable | kTicked, nullptr},
    {"mnuOpt", "mnuAcro", "PDF Reader Path", "", 0, &frmEditor::mnuAcro_Click},
    {"mnuOpt", "mnuQDPreload", "PreLoad Folder", "", 0, &frmEditor::mnuQDPreload_Click},
    {"mnuOpt", "mnuRWPath", "Railworks.exe  Path", "", 0, &frmEditor::mnuRWPath_Click},
    {"mnuOpt", "mnuRWB", "Railworks  Backup Path", "", kHidden, nullptr},
    {"mnuOpt", "mnuSP", "Register SuperPicture2.ocx", "", 0, nullptr},
    {"mnuOpt", "mnuLang", "Select Language", "", 0, &frmEditor::mnuLang_Click},
    {"mnuOpt", "mnuEdMax", "Start with Editor Maximised", "", 0, &frmEditor::mnuEdMax_Click},
    {"mnuOpt", "mnuIRF", "Texture Editor Path", "", 0, &frmEditor::mnuIRF_Click},
    {"mnuOpt", "mnuViewer", "Viewer Path", "", 0, &frmEditor::mnuViewer_Click},
    {"mnuOpt", "mnuPaths", "View All Paths", "", 0, nullptr},
    {"mnuOpt", "mnuWarn", "Warn if Edit not saved", "", kCheckable, &frmEditor::mnuWarn_Click},

    {"mnuHelp", "mnuContents", "Contents", "", 0, &frmEditor::mnuContents_Click},
    {"mnuHelp", "mnuAbout", "About", "", 0, &frmEditor::mnuAbout_Click},
    {"mnuHelp", "mnuVer", "Check for Newer Version", "", 0, &frmEditor::mnuVer_Click},
    {"mnuHelp", "mnuWeb", "Go to My Web Site", "", 0, &frmEditor::mnuWeb_Click},
    {"mnuHelp", "mnuEmail", "Send me Email", "", 0, nullptr},

    // The right-click menu of the text boxes (not on the menu bar).
    {"mnuPop1", "mnuCopy", "Copy", "Ctrl+C", 0, &frmEditor::mnuCopy_Click},
    {"mnuPop1", "mnuCut", "Cut", "Ctrl+X", 0, &frmEditor::mnuCut_Click},
    {"mnuPop1", "mnuPaste", "Paste", "Ctrl+V", 0, &frmEditor::mnuPaste_Click},
    {"mnuPop1", "mnuDelete", "Delete", "", 0, &frmEditor::mnuDelete_Click},
    {"mnuPop1", "mnuSelAll", "Select All", "Ctrl+A", 0, &frmEditor::mnuSelAll_Click},
};

}  // namespace

QMenu* frmEditor::AddMenu(const std::string& name, const QString& caption) {
  auto* menu = menuBar()->addMenu(caption);
  menu->setObjectName(QString::fromStdString(name));
  menus_[name] = menu;
  return menu;
}

QAction* frmEditor::AddEntry(QMenu* menu, const std::string& name, const QString& caption,
                             const QKeySequence& shortcut, void (frmEditor::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromStdString(name));
  action->setShortcut(shortcut);
  action->setProperty("built", handler != nullptr);
  if (handler) {
    connect(action, &QAction::triggered, this, [this, action, handler] {
      // A ticked entry's command flips the tick itself; undo the flip the click made.
      if (action->isCheckable()) action->setChecked(!action->isChecked());
      (this->*handler)();
    });
  } else {
    action->setEnabled(false);
  }
  entries_[name] = action;
  return action;
}

void frmEditor::BuildMenus() {
  for (const TopRow& top : kTopMenus) AddMenu(top.name, top.caption);
  mnuPop1 = new QMenu("CopyMenu", this);
  mnuPop1->setObjectName("mnuPop1");
  menus_["mnuPop1"] = mnuPop1;
  for (const EntryRow& row : kEntries) {
    QMenu* menu = MenuNamed(row.menu);
    if (!menu) continue;
    if (row.flags & kSeparator) {
      QAction* bar = menu->addSeparator();
      bar->setObjectName(row.name);
      entries_[row.name] = bar;
      continue;
    }
    if (row.flags & kSubmenu) {
      QMenu* sub = menu->addMenu(row.caption);
      sub->setObjectName(row.name);
      menus_[row.name] = sub;
      continue;
    }
    QAction* a = AddEntry(menu, row.name, row.caption, QKeySequence(row.shortcut), row.handler);
    if (row.flags & kCheckable) a->setCheckable(true);
    if (row.flags & kTicked) a->setChecked(true);
    if (row.flags & kDisabled) a->setEnabled(false);
    if (row.flags & kHidden) a->setVisible(false);
  }
  WireLaunchers();
}

QAction* frmEditor::Entry(const std::string& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second;
}

QMenu* frmEditor::MenuNamed(const std::string& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void frmEditor::EnableEntry(const std::string& name, bool enabled) {
  if (QAction* a = Entry(name)) a->setEnabled(enabled && a->property("built").toBool());
  else if (QMenu* m = MenuNamed(name)) m->menuAction()->setEnabled(enabled);
}

void frmEditor::ShowEntry(const std::string& name, bool visible) {
  if (QAction* a = Entry(name)) a->setVisible(visible);
  else if (QMenu* m = MenuNamed(name)) m->menuAction()->setVisible(visible);
}

void frmEditor::TickEntry(const std::string& name, bool ticked) {
  if (QAction* a = Entry(name)) {
    a->setCheckable(true);
    a->setChecked(ticked);
  }
}
