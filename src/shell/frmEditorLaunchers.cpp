// The launchers of the main menu: each sets the mode values its tool window reads when
// it loads, shows the window modeless or modal, and runs its remaining steps once a
// modal window has closed. A window reads its mode values only when it loads, so a
// launcher whose window is already open just brings it forward and sets nothing: a mode
// value left set would otherwise surprise the window's next creation.
//
// A launcher whose window is not built yet has no show function: its entry stays
// disabled. Building a window means giving its row the show function.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "assets/frmAssets.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "foundation/frmReport.h"
#include "routes/frmListRS.h"
#include "routetools/frmDelRoute.h"
#include "shell/dlgGUID.h"
#include "shell/dlgOptions.h"
#include "shell/dlgTime.h"
#include "shell/frmEditor.h"
#include "shell/frmEmail.h"

namespace {

// Shows window W modeless or modal.
template <class W>
void Show(bool modal) {
  if (modal) ui::ShowModal<W>();
  else ui::ShowModeless<W>();
}

template <class W>
bool IsOpen() {
  return ui::OpenWindow<W>() != nullptr;
}

// "Open Reports": the report window loads with the open dialog; a report that was
// cancelled (or is empty) leaves no empty window behind.
void ShowSavedReport(bool) {
  frmReport* window = ui::LoadWindow<frmReport>();
  if (window->RTB1->document()->isEmpty()) {
    window->close();
    return;
  }
  ui::ShowModeless<frmReport>();
}

using Step = void (*)(frmEditor&);
using Precondition = bool (*)();

struct Launcher {
  const char* entry;
  const char* window;
  void (*show)(bool modal);  // nullptr: the window is not built yet
  bool (*isOpen)();
  bool modal;
  bool recordsName;      // records "<entry>_Click" as the current procedure
  bool catchesFailures;  // reports a failing step and goes on with the next
  Precondition precondition;
  Step before;
  Step after;
};

// Deletes and recreates the working folder TempFiles beside the program.
void ResetWorkFolder(frmEditor&) {
  std::string folder = paths::ProgramFile("TempFiles");
  try {
    DeleteFolder(folder);
  } catch (const RuntimeError&) {
    // A folder that cannot be deleted is emptied as far as it goes; nothing to tell.
  }
  ui::DoEvents();
  if (!FolderExists(folder)) MakeFolderPath(folder);
}

bool PreloadFolderSet() {
  if (!PreloadFolder.empty()) return true;
  ui::MsgBox("You have not set up a path for your\r\nPreLoad folder - See the Options Menu",
             ui::vbExclamation + ui::vbOKOnly);
  return false;
}

// The rows in menu order.
const Launcher kLaunchers[] = {
    {"mnuAP", "frmNewAP", nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr},
    {"mnuFindMult", "frmFolder5", nullptr, nullptr, true, false, false, nullptr, nullptr, nullptr},
    {"mnuTgpcdx", "frmGFX2", nullptr, nullptr, false, true, false, nullptr, nullptr, nullptr},
    {"mnuTime", "dlgTime", &Show<dlgTime>, &IsOpen<dlgTime>, false, true, false, nullptr, nullptr, nullptr},
    {"mnuDelRoute", "frmDelRoute", &Show<frmDelRoute>, &IsOpen<frmDelRoute>, false, true, false, nullptr,
     [](frmEditor&) {
       PackageRouteMode = false;
       // The route window puts the pointer back when it has loaded.
       QApplication::setOverrideCursor(Qt::WaitCursor);
     },
     nullptr},
    {"mnuCheckQD", "frmCheckQD", nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr},
    {"mnuAddProv", "frmProvider", nullptr, nullptr, false, true, false, nullptr,
     [](frmEditor& w) { w.setCursor(Qt::WaitCursor); },
     [](frmEditor& w) {
       ui::DoEvents();
       w.unsetCursor();
     }},
    {"mnuDRS", "frmRoute", nullptr, nullptr, false, true, false, nullptr, nullptr, nullptr},
    {"mnuRouteInfo", "frmDelRoute", &Show<frmDelRoute>, &IsOpen<frmDelRoute>, false, true, false, nullptr,
     [](frmEditor&) { PackageRouteMode = false; }, nullptr},
    {"mnuMap", "frmDelRoute", &Show<frmDelRoute>, &IsOpen<frmDelRoute>, false, true, false, nullptr,
     [](frmEditor&) { PackageRouteMode = false; }, nullptr},
    {"mnuMultiMarker", "frmMarkers", nullptr, nullptr, true, true, false, nullptr,
     [](frmEditor&) { MarkerMode = 1; }, nullptr},
    {"mnuMkrDCSV", "frmMarkers", nullptr, nullptr, true, true, false, nullptr,
     [](frmEditor&) { MarkerMode = 3; }, nullptr},
    {"mnuCSV2DCSV", "frmMarkers", nullptr, nullptr, true, true, false, nullptr,
     [](frmEditor&) { MarkerMode = 4; }, nullptr},
    {"mnuMkRW", "frmMKRE", nullptr, nullptr, false, true, false, nullptr, nullptr, nullptr},
    {"mnuDeveloper", "frmSetAS", nullptr, nullptr, true, true, true, nullptr, nullptr, nullptr},
    {"mnuDevFolders", "frmFolder", nullptr, nullptr, true, true, false, nullptr,
     [](frmEditor&) { FolderWindowMode = 0; }, nullptr},
    {"mnuIdent", "frmMain", nullptr, nullptr, false, true, false, nullptr, nullptr, nullptr},
    {"mnuUUID", "dlgGUID", &Show<dlgGUID>, &IsOpen<dlgGUID>, false, false, false, nullptr, nullptr, nullptr},
    {"mnuAE", "frmAssets", &Show<frmAssets>, &IsOpen<frmAssets>, false, true, false, nullptr, nullptr, nullptr},
    {"mnuAPEdit", "frmAssetsAP", nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr},
    {"mnuCnt", "frmContent", nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr},
    {"mnuAPCont", "frmAPConsists", nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr},
    {"mnuClearTemp", "frmFolder6", nullptr, nullptr, true, false, false, nullptr, nullptr, nullptr},
    {"mnuCorvistan", "frmShowRoutes", nullptr, nullptr, false, true, false, nullptr, nullptr, nullptr},
    {"mnuEC", "frmConsistDupe", nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr},
    {"mnuBuildCon", "frmConsistBuilder", nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr},
    {"mnuBuildQD", "frmQD", nullptr, nullptr, false, false, false, &PreloadFolderSet, nullptr, nullptr},
    {"mnuRollingStock", "frmIndex", nullptr, nullptr, false, true, false, nullptr, nullptr, nullptr},
    {"mnuPackAss", "frmFolder3", nullptr, nullptr, true, true, true, nullptr,
     [](frmEditor& w) {
       ResetWorkFolder(w);
       AssetsFolderMode = true;
     },
     [](frmEditor&) { PackageFolder.clear(); }},
    {"mnuReskin", "frmFolder4", nullptr, nullptr, true, true, true, nullptr,
     [](frmEditor& w) {
       ResetWorkFolder(w);
       AssetsFolderMode = true;
     },
     [](frmEditor&) { PackageFolder.clear(); }},
    {"mnuPack", "frmDelRoute", nullptr, nullptr, true, true, false, nullptr,
     [](frmEditor&) { PackageRouteMode = true; }, nullptr},
    {"mnuPackSce", "frmDelRoute", nullptr, nullptr, false, true, true, nullptr,
     [](frmEditor& w) {
       ResetWorkFolder(w);
       PackageRouteMode = false;
     },
     [](frmEditor&) { PackageFolder.clear(); }},
    {"mnuCSV", "frmListRS", &Show<frmListRS>, &IsOpen<frmListRS>, false, true, false, nullptr,
     [](frmEditor&) { OpenCsvReport = true; }, nullptr},
    {"mnuExcel", "frmListRS", &Show<frmListRS>, &IsOpen<frmListRS>, false, true, false, nullptr,
     [](frmEditor&) { OpenExcelReport = true; }, nullptr},
    {"mnuTxt", "frmReport", &ShowSavedReport, &IsOpen<frmReport>, false, true, false, nullptr,
     [](frmEditor&) { OpenSavedReport = true; }, nullptr},
    {"mnuPaths", "dlgOptions", &Show<dlgOptions>, &IsOpen<dlgOptions>, true, true, false, nullptr, nullptr, nullptr},
    {"mnuEmail", "frmEmail", &Show<frmEmail>, &IsOpen<frmEmail>, false, false, false, nullptr, nullptr, nullptr},
};

const Launcher* FindLauncher(const std::string& entry) {
  for (const Launcher& l : kLaunchers)
    if (entry == l.entry) return &l;
  return nullptr;
}

}  // namespace

bool frmEditor::LauncherBuilt(const std::string& entry) {
  const Launcher* l = FindLauncher(entry);
  return l && l->show;
}

void frmEditor::WireLaunchers() {
  for (const Launcher& l : kLaunchers) {
    QAction* action = Entry(l.entry);
    if (!action || !l.show) continue;
    const std::string entry = l.entry;
    action->setProperty("built", true);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this, entry] { Launch(entry); });
  }
}

void frmEditor::Launch(const std::string& entry) {
  const Launcher* l = FindLauncher(entry);
  if (!l || !l->show) return;
  if (l->recordsName) CurrentProcedureName = entry + "_Click";
  // Launchers that catch failures report a failing step and go on with the next one.
  auto step = [&](auto&& action) {
    if (!l->catchesFailures) {
      action();
      return;
    }
    try {
      action();
    } catch (const RuntimeError& e) {
      ReportError("frmEditor", e);
    }
  };
  if (l->isOpen && l->isOpen()) {
    l->show(false);  // brings the open window forward
    return;
  }
  if (l->precondition && !l->precondition()) return;
  if (l->before) step([&] { l->before(*this); });
  step([&] { l->show(l->modal); });
  if (l->after) step([&] { l->after(*this); });
}
