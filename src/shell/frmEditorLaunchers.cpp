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
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/WorkFolder.h"
#include "foundation/frmReport.h"
#include "routes/frmListRS.h"
#include "routetools/RouteToolsState.h"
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

// A row names what it sets; what it leaves out keeps the value given here.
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
};

// Empties the work folder of the window a launcher opens (and only that one).
void ResetWorkFolder(const char* owner) {
  ui::BusyScope busy;
  RunQuietly([owner] { workfolder::Fresh(owner); });  // emptied as far as it goes; nothing to tell
  busy.LetEventsRun();
}

// Before a packaging tool that works on an assets folder: a fresh work folder.
void StartAssetsFolderTool(frmEditor&) {
  ResetWorkFolder("Packaging");
  AssetsFolderMode = true;
}

// After a packaging tool: the folder it packaged is forgotten.
void ForgetPackageFolder(frmEditor&) { PackageFolder.clear(); }

bool PreloadFolderSet() {
  if (!PreloadFolder.empty()) return true;
  ui::MsgBox("You have not set up a path for your\r\nPreLoad folder - See the Options Menu",
             ui::vbExclamation + ui::vbOKOnly);
  return false;
}

// The rows in menu order.
const Launcher kLaunchers[] = {
    {.entry = "mnuAP", .window = "frmNewAP"},
    {.entry = "mnuFindMult", .window = "frmFolder5", .modal = true},
    {.entry = "mnuTgpcdx", .window = "frmGFX2", .recordsName = true},
    {
        .entry = "mnuTime",
        .window = "dlgTime",
        .show = &Show<dlgTime>,
        .isOpen = &IsOpen<dlgTime>,
        .recordsName = true,
    },
    {
        .entry = "mnuDelRoute",
        .window = "frmDelRoute",
        .show = &Show<frmDelRoute>,
        .isOpen = &IsOpen<frmDelRoute>,
        .recordsName = true,
        .before = [](frmEditor&) {
            PackageRouteMode = false;
            // The route window puts the pointer back when it has loaded.
            QApplication::setOverrideCursor(Qt::WaitCursor);
        },
    },
    {.entry = "mnuCheckQD", .window = "frmCheckQD"},
    {
        .entry = "mnuAddProv",
        .window = "frmProvider",
        .recordsName = true,
        .before = [](frmEditor& w) { w.setCursor(Qt::WaitCursor); },
        .after = [](frmEditor& w) {
            ui::DoEvents();
            w.unsetCursor();
        },
    },
    {.entry = "mnuDRS", .window = "frmRoute", .recordsName = true},
    {
        .entry = "mnuRouteInfo",
        .window = "frmDelRoute",
        .show = &Show<frmDelRoute>,
        .isOpen = &IsOpen<frmDelRoute>,
        .recordsName = true,
        .before = [](frmEditor&) { PackageRouteMode = false; },
    },
    {
        .entry = "mnuMap",
        .window = "frmDelRoute",
        .show = &Show<frmDelRoute>,
        .isOpen = &IsOpen<frmDelRoute>,
        .recordsName = true,
        .before = [](frmEditor&) { PackageRouteMode = false; },
    },
    {
        .entry = "mnuMultiMarker",
        .window = "frmMarkers",
        .modal = true,
        .recordsName = true,
        .before = [](frmEditor&) { MarkerMode = 1; },
    },
    {
        .entry = "mnuMkrDCSV",
        .window = "frmMarkers",
        .modal = true,
        .recordsName = true,
        .before = [](frmEditor&) { MarkerMode = 3; },
    },
    {
        .entry = "mnuCSV2DCSV",
        .window = "frmMarkers",
        .modal = true,
        .recordsName = true,
        .before = [](frmEditor&) { MarkerMode = 4; },
    },
    {.entry = "mnuMkRW", .window = "frmMKRE", .recordsName = true},
    {
        .entry = "mnuDeveloper",
        .window = "frmSetAS",
        .modal = true,
        .recordsName = true,
        .catchesFailures = true,
    },
    {
        .entry = "mnuDevFolders",
        .window = "frmFolder",
        .modal = true,
        .recordsName = true,
        .before = [](frmEditor&) { FolderWindowMode = 0; },
    },
    {.entry = "mnuIdent", .window = "frmMain", .recordsName = true},
    {.entry = "mnuUUID", .window = "dlgGUID", .show = &Show<dlgGUID>, .isOpen = &IsOpen<dlgGUID>},
    {
        .entry = "mnuAE",
        .window = "frmAssets",
        .show = &Show<frmAssets>,
        .isOpen = &IsOpen<frmAssets>,
        .recordsName = true,
    },
    {.entry = "mnuAPEdit", .window = "frmAssetsAP"},
    {.entry = "mnuCnt", .window = "frmContent"},
    {.entry = "mnuAPCont", .window = "frmAPConsists"},
    {.entry = "mnuClearTemp", .window = "frmFolder6", .modal = true},
    {.entry = "mnuCorvistan", .window = "frmShowRoutes", .recordsName = true},
    {.entry = "mnuEC", .window = "frmConsistDupe"},
    {.entry = "mnuBuildCon", .window = "frmConsistBuilder"},
    {.entry = "mnuBuildQD", .window = "frmQD", .precondition = &PreloadFolderSet},
    {.entry = "mnuRollingStock", .window = "frmIndex", .recordsName = true},
    {
        .entry = "mnuPackAss",
        .window = "frmFolder3",
        .modal = true,
        .recordsName = true,
        .catchesFailures = true,
        .before = &StartAssetsFolderTool,
        .after = &ForgetPackageFolder,
    },
    {
        .entry = "mnuReskin",
        .window = "frmFolder4",
        .modal = true,
        .recordsName = true,
        .catchesFailures = true,
        .before = &StartAssetsFolderTool,
        .after = &ForgetPackageFolder,
    },
    {
        .entry = "mnuPack",
        .window = "frmDelRoute",
        .modal = true,
        .recordsName = true,
        .before = [](frmEditor&) { PackageRouteMode = true; },
    },
    {
        .entry = "mnuPackSce",
        .window = "frmDelRoute",
        .recordsName = true,
        .catchesFailures = true,
        .before = [](frmEditor&) {
            ResetWorkFolder(kRouteWorkFolder);
            PackageRouteMode = false;
        },
        .after = &ForgetPackageFolder,
    },
    {
        .entry = "mnuCSV",
        .window = "frmListRS",
        .show = &Show<frmListRS>,
        .isOpen = &IsOpen<frmListRS>,
        .recordsName = true,
        .before = [](frmEditor&) { OpenCsvReport = true; },
    },
    {
        .entry = "mnuExcel",
        .window = "frmListRS",
        .show = &Show<frmListRS>,
        .isOpen = &IsOpen<frmListRS>,
        .recordsName = true,
        .before = [](frmEditor&) { OpenExcelReport = true; },
    },
    {
        .entry = "mnuTxt",
        .window = "frmReport",
        .show = &ShowSavedReport,
        .isOpen = &IsOpen<frmReport>,
        .recordsName = true,
        .before = [](frmEditor&) { OpenSavedReport = true; },
    },
    {
        .entry = "mnuPaths",
        .window = "dlgOptions",
        .show = &Show<dlgOptions>,
        .isOpen = &IsOpen<dlgOptions>,
        .modal = true,
        .recordsName = true,
    },
    {.entry = "mnuEmail", .window = "frmEmail", .show = &Show<frmEmail>, .isOpen = &IsOpen<frmEmail>},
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
