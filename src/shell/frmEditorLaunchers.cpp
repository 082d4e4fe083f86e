// The launchers of the main menu (rows: shell/Launchers.h): each runs its steps, shows
// its tool window modeless or modal, handing it the mode it opens in as a request (see
// platform/SingleWindow.h), and runs its remaining steps once a modal window has closed.
// A window takes its request only when it is created, so a launcher whose window is
// already open just brings it forward and runs no step.
//
// The mode a placeholder's window will take is named on its row: the subsystem that
// builds the window gives it a request with that field and its row a show that hands
// it over.
//
// The table here holds the main window's own rows and the rows of windows not built yet
// (no show function: the entry stays disabled). A subsystem that builds a window adds
// its row from its own folder (shell/Launchers.h), replacing the placeholder here.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/WorkFolder.h"
#include "foundation/frmReport.h"
#include "shell/Launchers.h"
#include "shell/dlgGUID.h"
#include "shell/dlgOptions.h"
#include "shell/dlgTime.h"
#include "shell/frmEditor.h"
#include "shell/frmEmail.h"

namespace {

using launch::IsOpen;
using launch::Launcher;
using launch::Show;

// "Open Reports": the report window loads with the open dialog; a report that was
// cancelled (or is empty) leaves no empty window behind.
void ShowSavedReport(bool) {
  frmReport* window = ui::LoadWindow<frmReport>(frmReport::Request{.openSavedReport = true});
  if (window->RTB1->document()->isEmpty()) {
    window->close();
    return;
  }
  ui::ShowModeless<frmReport>();
}

}  // namespace

void launch::ResetWorkFolder(const char* owner) {
  ui::BusyScope busy;
  RunQuietly([owner] { workfolder::Fresh(owner); });  // emptied as far as it goes; nothing to tell
}

namespace launch {
namespace {
std::vector<Launcher>& RegisteredRows() {
  static std::vector<Launcher> rows;
  return rows;
}
}  // namespace

Rows::Rows(std::initializer_list<Launcher> rows) {
  RegisteredRows().insert(RegisteredRows().end(), rows.begin(), rows.end());
}

const std::vector<Launcher>& Registered() { return RegisteredRows(); }

namespace {
const Launcher* RegisteredRow(const std::string& entry) {
  for (const Launcher& l : Registered())
    if (entry == l.entry) return &l;
  return nullptr;
}
}  // namespace

bool Open(const std::string& entry, const Request& request) {
  const Launcher* l = RegisteredRow(entry);
  if (!l || !l->open) return false;
  l->open(request);
  return true;
}

bool IsOpen(const std::string& entry) {
  const Launcher* l = RegisteredRow(entry);
  return l && l->isOpen && l->isOpen();
}
}  // namespace launch

bool launch::PreloadFolderSet() {
  if (!PreloadFolder.empty()) return true;
  ui::MsgBox("You have not set up a path for your\r\nPreLoad folder - See the Options Menu",
             ui::vbExclamation + ui::vbOKOnly);
  return false;
}

namespace {

// The main window's rows and the placeholders, in menu order.
const Launcher kLaunchers[] = {
    {.entry = "mnuAP", .window = "frmNewAP"},
    {.entry = "mnuTgpcdx", .window = "frmGFX2", .recordsName = true},
    {
        .entry = "mnuTime",
        .window = "dlgTime",
        .show = &Show<dlgTime>,
        .isOpen = &IsOpen<dlgTime>,
        .recordsName = true,
    },
    {.entry = "mnuCheckQD", .window = "frmCheckQD"},
    {
        .entry = "mnuAddProv",
        .window = "frmProvider",
        .recordsName = true,
        .before = [](frmEditor& w) { w.setCursor(Qt::WaitCursor); },
        .after = [](frmEditor& w) { w.unsetCursor(); },
    },
    {.entry = "mnuDRS", .window = "frmRoute", .recordsName = true},
    {
        .entry = "mnuMultiMarker",
        .window = "frmMarkers",
        .modal = true,
        .recordsName = true,
    },
    {
        .entry = "mnuMkrDCSV",
        .window = "frmMarkers",
        .modal = true,
        .recordsName = true,
    },
    {
        .entry = "mnuCSV2DCSV",
        .window = "frmMarkers",
        .modal = true,
        .recordsName = true,
    },
    {.entry = "mnuMkRW", .window = "frmMKRE", .recordsName = true},
    {.entry = "mnuUUID", .window = "dlgGUID", .show = &Show<dlgGUID>, .isOpen = &IsOpen<dlgGUID>},
    {.entry = "mnuAPEdit", .window = "frmAssetsAP"},
    {.entry = "mnuCnt", .window = "frmContent"},
    {.entry = "mnuAPCont", .window = "frmAPConsists"},
    {.entry = "mnuCorvistan", .window = "frmShowRoutes", .recordsName = true},
    {.entry = "mnuEC", .window = "frmConsistDupe"},
    {.entry = "mnuBuildCon", .window = "frmConsistBuilder"},
    {.entry = "mnuBuildQD", .window = "frmQD", .precondition = &launch::PreloadFolderSet},
    {.entry = "mnuRollingStock", .window = "frmIndex", .recordsName = true},
    {
        .entry = "mnuTxt",
        .window = "frmReport",
        .show = &ShowSavedReport,
        .isOpen = &IsOpen<frmReport>,
        .recordsName = true,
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

// The row of an entry: a subsystem's own first, then the main window's table.
const Launcher* FindLauncher(const std::string& entry) {
  for (const Launcher& l : launch::Registered())
    if (entry == l.entry) return &l;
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
  std::vector<const Launcher*> rows;
  for (const Launcher& l : kLaunchers) rows.push_back(&l);
  for (const Launcher& l : launch::Registered()) rows.push_back(&l);
  for (const Launcher* row : rows) {
    const Launcher& l = *row;
    if (FindLauncher(l.entry) != &l) continue;  // replaced by a subsystem's row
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
  // The menu click names itself for the log (a scope that ends at once: the outermost one
  // leaves its name); the window it opens then names itself in turn, and that name stays
  // after the opening, as the log expects.
  if (l->recordsName) {
    const std::string procedure = entry + "_Click";
    const ProcedureScope named(procedure);
  }
  // Launchers that catch failures report a failing step and go on with the next one.
  auto step = [&](auto&& action) {
    if (!l->catchesFailures) {
      action();
      return;
    }
    RunStep("frmEditor", action);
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
