#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/Language.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"

namespace {

enum State : unsigned { kShown = 0, kHidden = 1, kDisabled = 2, kTicked = 4, kBar = 8 };

struct MenuRow {
  const char* menu;      // the owning menu
  const char* name;      // the entry
  const char* caption;   // design caption
  const char* shortcut;  // "" for none
  unsigned state;        // at start, with no preferences file
  int text;              // language text shown at run time, 0 = the design caption stays
  bool built;            // its command exists in this edition
};

// The menu bar and the right-click menu, entries in design order.
const MenuRow kMenu[] = {
    {"mnuFiles", "mnuOpenRS", "Open TS 2019 File", "Ctrl+O", kShown, 2, true},
    {"mnuFiles", "mnuSaveRS", "SaveTS 2019 File", "Ctrl+S", kDisabled, 3, true},
    {"mnuFiles", "mnuItSaveAs", "Save TS2019 File As", "", kShown, 0, true},
    {"mnuFiles", "mnu2bin", "Open 2nd Window", "", kShown, 333, true},
    {"mnuFiles", "mnuFile2", "Open 2nd .bin file", "", kHidden, 336, true},
    {"mnuFiles", "mnuXML", "Open .xml/.proxyxml file", "Ctrl+M", kShown, 4, true},
    {"mnuFiles", "mnuSavexml", "Save .xml file", "F2", kDisabled, 5, true},
    {"mnuFiles", "mnuSaveAs", "Save .xml As", "Ctrl+G", kDisabled, 6, true},
    {"mnuFiles", "mnuOpenTex", "Open .TgPcDx Texture Files", "Ctrl+T", kShown, 7, false},
    {"mnuFiles", "mnuFindAllAP", "Find all .AP files - full detail", "", kShown, 334, false},
    {"mnuFiles", "mnuNoDet", "Find all .AP files - no detail", "", kShown, 0, false},
    {"mnuFiles", "mnuMC", "Find all MainContent.ap files", "", kShown, 0, false},
    {"mnuFiles", "mnuSce", "Find all Scenario.ap files", "", kShown, 0, false},
    {"mnuFiles", "mnuFA", "Find all .ap files in Assets", "", kShown, 0, false},
    {"mnuFiles", "mnuAP", "Open .ap FileManager", "", kShown, 335, true},
    {"mnuFiles", "mnuListAP", "List files in .ap", "", kHidden, 0, false},
    {"mnuFiles", "mnuPrint", "Print", "Ctrl+P", kDisabled, 8, true},
    {"mnuFiles", "mnuBackup", "Backup Train Simulator 2019", "Ctrl+B", kHidden, 278, false},
    {"mnuFiles", "mnuInc", "Incremental Backup", "Ctrl+I", kHidden, 279, false},
    {"mnuFiles", "mnuExit", "Exit", "Ctrl+E", kShown, 9, true},

    {"mnuSearch", "mnuFind", "&Find", "Ctrl+F", kShown, 11, true},
    {"mnuSearch", "mnuFindMult", "Find in Multiple Files", "", kShown, 337, false},

    {"mnuConv", "mnuDDS", "Convert .TgPcDx to .dds", "", kDisabled, 14, false},
    {"mnuConv", "mnuView", "View .dds File", "", kDisabled, 15, false},
    {"mnuConv", "mnuEditDDS", "Edit .dds File", "", kDisabled, 16, false},
    {"mnuConv", "mnuDDStoKrs", "Convert .dds to .TgPcDx", "", kShown, 17, false},
    {"mnuConv", "mnuEmpt", "Empty TempDDS Folder", "", kShown, 368, false},
    {"mnuConv", "mnuKelvash", "Run Kelvash", "", kHidden, 0, false},
    {"mnuConv", "mnuBar", "-", "", kBar, 0, true},
    {"mnuConv", "mnuTgpcdx", "TgPcDx/DDS Viewer", "", kShown, 18, false},
    {"mnuConv", "mnuTime", "Convert RW time to hrs/mins", "", kShown, 19, true},

    {"mnuTools", "mnuDelRoute", "Check Routes or Scenarios", "", kShown, 21, true},
    {"mnuTools", "mnuCheckQD", "Check QD consists and fragments", "", kShown, 0, false},
    {"mnuTools", "mnuAddProv", "Edit Providers", "", kShown, 280, false},
    {"mnuTools", "mnuDRS", "Direct Route Setup", "", kShown, 27, false},
    {"mnuTools", "mnuRouteInfo", "Add Route Description", "", kHidden, 28, true},
    {"mnuTools", "mnuMap", "Add Route Loading Picture", "", kHidden, 126, true},
    {"mnuMarkers", "mnuMultiMarker", "Convert  Marker files", "", kShown, 31, false},
    {"mnuMarkers", "mnuMkrDCSV", "Convert Markers Direct to DCSV", "", kShown, 32, false},
    {"mnuMarkers", "mnuCSV2DCSV", "Convert .csv Direct to DCSV", "", kShown, 281, false},
    {"mnuMarkers", "mnuMkRW", "Set Markers from WorldEditor", "", kShown, 435, false},
    {"mnuTools", "mnuDeveloper", "Set Up Developer Folders", "", kShown, 35, false},
    {"mnuTools", "mnuDevFolders", "Set Up Sub- Folders", "", kHidden, 36, false},
    {"mnuTools", "mnuIdent", "Identify Object", "", kShown, 282, false},
    {"mnuTools", "mnuUUID", "Generate GUID/UUID", "", kShown, 367, true},

    {"mnuLists", "mnuAE", "Asset Editor", "", kShown, 369, true},
    {"mnuLists", "mnuAPEdit", "AP Assets Editor", "", kShown, 0, false},
    {"mnuLists", "mnuCnt", "Content Editor", "", kShown, 0, false},
    {"mnuLists", "mnuAPCont", "AP Content Editor", "", kShown, 0, false},

    {"mnuScen", "mnuClearTemp", "Clear Railworks\\Temp", "", kShown, 386, false},
    {"mnuScen", "mnuCorvistan", "Edit Scenarios", "", kShown, 38, true},
    {"mnuScen", "mnuEC", "Compare Consists", "", kShown, 0, false},
    {"mnuScen", "mnuBuildCon", "Build or Edit Consists", "", kShown, 388, false},
    {"mnuScen", "mnuBuildQD", "Build QD Consists or Fragments", "", kShown, 387, false},
    {"mnuScen", "mnuRollingStock", "View Rolling-stock list", "", kShown, 389, false},

    {"mnuEB", "mnuPackAss", "Package Assets", "", kShown, 40, false},
    {"mnuEB", "mnuReskin", "Package Reskins", "", kShown, 41, false},
    {"mnuEB", "mnuPack", "Package Route", "", kShown, 42, false},
    {"mnuEB", "mnuPackSce", "Package Scenarios", "", kShown, 43, false},

    {"mnuReports", "mnuCSV", "Open .csv Reports", "", kShown, 328, true},
    {"mnuReports", "mnuExcel", "Open Excel Reports", "", kShown, 329, true},
    {"mnuReports", "mnuTxt", "Open Reports", "", kShown, 330, true},

    {"mnuOpt", "mnuClear", "Clear Screen", "", kShown, 48, true},
    {"mnuOpt", "mnuCTF", "Clear Temp Files", "", kShown, 49, true},
    {"mnuOpt", "mnuDont", "Don't ask on closing down", "", kShown, 319, true},
    {"mnuOpt", "mnuNewVer", "Don't advise of new version on StartUp", "",
     kHidden | kDisabled | kTicked, 0, true},
    {"mnuOpt", "mnuReadWrite", "Make all RW files Read/Write", "", kShown, 50, false},
    {"mnuOpt", "mnuSelRW", "Make files in Selected folder Read/Write", "", kShown, 402, false},
    {"mnuOpt", "mnuNoMarkers", "No Markers in Scenario Editor", "", kHidden | kDisabled | kTicked,
     0, false},
    {"mnuOpt", "mnuAcro", "PDF Reader Path", "", kShown, 51, true},
    {"mnuOpt", "mnuQDPreload", "PreLoad Folder", "", kShown, 403, true},
    {"mnuOpt", "mnuRWPath", "Railworks.exe  Path", "", kShown, 53, true},
    {"mnuOpt", "mnuRWB", "Railworks  Backup Path", "", kHidden, 331, false},
    {"mnuOpt", "mnuSP", "Register SuperPicture2.ocx", "", kShown, 404, false},
    {"mnuOpt", "mnuLang", "Select Language", "", kShown, 54, true},
    {"mnuOpt", "mnuEdMax", "Start with Editor Maximised", "", kShown, 405, true},
    {"mnuOpt", "mnuIRF", "Texture Editor Path", "", kShown, 55, true},
    {"mnuOpt", "mnuViewer", "Viewer Path", "", kShown, 56, true},
    {"mnuOpt", "mnuPaths", "View All Paths", "", kShown, 332, true},
    {"mnuOpt", "mnuWarn", "Warn if Edit not saved", "", kShown, 406, true},

    {"mnuHelp", "mnuContents", "Contents", "", kShown, 58, true},
    {"mnuHelp", "mnuAbout", "About", "", kShown, 59, true},
    {"mnuHelp", "mnuVer", "Check for Newer Version", "", kShown, 407, true},
    {"mnuHelp", "mnuWeb", "Go to My Web Site", "", kShown, 60, true},
    {"mnuHelp", "mnuEmail", "Send me Email", "", kShown, 0, true},

    {"mnuPop1", "mnuCopy", "Copy", "Ctrl+C", kShown, 0, true},
    {"mnuPop1", "mnuCut", "Cut", "Ctrl+X", kShown, 0, true},
    {"mnuPop1", "mnuPaste", "Paste", "Ctrl+V", kShown, 0, true},
    {"mnuPop1", "mnuDelete", "Delete", "", kShown, 0, true},
    {"mnuPop1", "mnuSelAll", "Select All", "Ctrl+A", kShown, 0, true},
};

struct TopRow {
  const char* name;
  const char* caption;
  int text;
};

// The menu bar in order; the submenu Marker Files sits in the Route menu.
const TopRow kTop[] = {
    {"mnuFiles", "&Files", 1},          {"mnuSearch", "Search and Replace", 10},
    {"mnuConv", "Graphics Tools", 13},  {"mnuTools", "Route Building Tools", 20},
    {"mnuLists", "Assets/Content", 37}, {"mnuScen", "Scenarios", 413},
    {"mnuEB", "Packaging", 39},         {"mnuReports", "Reports", 283},
    {"mnuOpt", "Options", 47},          {"mnuHelp", "Help", 57},
};

std::string S(const QString& text) { return cp1252::FromQString(text); }

class MainMenu : public EditorTest {
 protected:
  // A language file whose text N reads "Text N", so every caption shows its number.
  void NumberedLanguage() {
    std::filesystem::create_directories(Program() / "Language");
    std::ofstream out(Program() / "Language" / "Lang_Numbered.txt", std::ios::binary);
    for (int n = 1; n <= 634; ++n) out << n << ",\"Text " << n << "\"\r\n";
  }
};

TEST_F(MainMenu, EveryEntryHasItsPlaceCaptionShortcutAndStartState) {
  StandardProgram();
  frmEditor& e = StartEditor();

  // The menu bar.
  std::vector<std::string> bar;
  for (QAction* a : e.menuBar()->actions()) bar.push_back(a->menu() ? S(a->menu()->objectName()) : "?");
  std::vector<std::string> expectedBar;
  for (const TopRow& t : kTop) expectedBar.push_back(t.name);
  EXPECT_EQ(bar, expectedBar);
  for (const TopRow& t : kTop) {
    ASSERT_NE(e.MenuNamed(t.name), nullptr) << t.name;
    EXPECT_EQ(S(e.MenuNamed(t.name)->title()), t.caption) << t.name;
  }
  ASSERT_NE(e.MenuNamed("mnuMarkers"), nullptr);
  EXPECT_EQ(S(e.MenuNamed("mnuMarkers")->title()), "Marker Files");

  // Each menu's entries in design order.
  std::map<std::string, std::vector<std::string>> expectedOrder, order;
  for (const MenuRow& r : kMenu) expectedOrder[r.menu].push_back(r.name);
  expectedOrder["mnuTools"].insert(expectedOrder["mnuTools"].begin() + 6, "mnuMarkers");
  for (const auto& [menu, names] : expectedOrder) {
    QMenu* m = e.MenuNamed(menu);
    ASSERT_NE(m, nullptr) << menu;
    for (QAction* a : m->actions())
      order[menu].push_back(a->menu() ? S(a->menu()->objectName()) : S(a->objectName()));
    EXPECT_EQ(order[menu], names) << menu;
  }

  for (const MenuRow& r : kMenu) {
    SCOPED_TRACE(r.name);
    QAction* a = e.Entry(r.name);
    ASSERT_NE(a, nullptr);
    if (r.state & kBar) {
      EXPECT_TRUE(a->isSeparator());
      continue;
    }
    EXPECT_EQ(S(a->text()), r.caption);
    EXPECT_EQ(a->shortcut(), QKeySequence(r.shortcut));
    EXPECT_EQ(a->isVisible(), !(r.state & kHidden));
    EXPECT_EQ(a->isEnabled(), !(r.state & (kDisabled | kHidden)) && r.built)
        << "an entry can be chosen only when it is shown, not disabled, and its command exists";
    EXPECT_EQ(a->isChecked(), bool(r.state & kTicked));
  }
}

TEST_F(MainMenu, LanguageTextsReplaceTheCaptions) {
  StandardProgram();
  NumberedLanguage();
  LanguageName = "Numbered";
  StorePreferences();
  frmEditor& e = StartEditor();
  for (const TopRow& t : kTop)
    EXPECT_EQ(S(e.MenuNamed(t.name)->title()), "Text " + std::to_string(t.text)) << t.name;
  EXPECT_EQ(S(e.MenuNamed("mnuMarkers")->title()), "Text 30");
  for (const MenuRow& r : kMenu) {
    if (r.state & kBar) continue;
    const std::string expected = r.text ? "Text " + std::to_string(r.text) : r.caption;
    EXPECT_EQ(S(e.Entry(r.name)->text()), expected) << r.name;
  }
}

}  // namespace
