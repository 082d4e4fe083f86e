// "Clone Selected rolling-stock" and "Clone selected Asset": for each selected row a copy
// of the asset under a new file name, internal name and folder. The source blueprints are
// read ahead on the worker pool; in each row's turn the user names the clone, and a job
// copies the folder with do_clone.bat, gives the blueprint the new name and its
// references to its own folders re-pointed, and converts it back into the new folder,
// where it takes the place of the copied source blueprint. The source asset is never
// changed.
#include <QAction>
#include <algorithm>
#include <vector>

#include "assets/AssetClone.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/RollingStockEdit.h"
#include "assets/RowJob.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/FolderCopy.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Worker.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;
namespace clones = assets::clones;

namespace {

constexpr const char* kModule = "frmAssets";

// The product folders that received a clone, each once.
struct Received {
  std::vector<std::string> folders;
  void Add(const std::string& folder) {
    if (folder.empty()) return;
    const std::string lower = cp1252::Lower(folder);
    for (const std::string& f : folders)
      if (cp1252::Lower(f) == lower) return;
    folders.push_back(folder);
  }
};

// What a run reads once before its walk, for the rows' jobs.
struct CloneRun {
  clones::Kind kind;
  std::string assetsFolder;
  converter::Kind converterKind;
  Received received;
};

// One row in its turn, its source read ahead: the dialog here, then the copy, the edits
// and the new blueprint in a job. False leaves the row (with why); Cancel ends the
// command.
bool CloneRow(CloneRun& run, StockRow& row, std::string& xml) {
  const clones::Kind kind = run.kind;
  const std::string& assetsFolder = run.assetsFolder;
  const clones::Source source = clones::SourceOf(kind, row.blueprintPath);

  dlgNewName::Request request{.fileName = row.stem, .internalName = row.name, .folder = source.offered};
  request.check = [&](const dlgNewName::Result& answer) {
    return clones::Refusal(answer.fileName, answer.folder, source.copied, assetsFolder);
  };
  const dlgNewName::Result answer = ui::ShowModalFor<dlgNewName>(request);
  if (!answer.accepted) {
    row.endCommand = true;
    row.passOver = true;
    return false;
  }
  const std::string newRelative = clones::NewRelative(kind, answer.folder, source.blueprintFolderName);
  const std::string newUpper = clones::Upper(newRelative);
  const std::string folder = clones::WithoutTrailingSlash(answer.folder);
  const std::string target = clones::TargetFolder(kind, folder, source.blueprintFolderName);
  const std::string workFolder = RollingStockEdit::WorkFolder();

  // The row's files are made in a job while the window stays painted; a clone once begun
  // is finished (the target may be a folder that holds the user's files).
  const std::string why = assets::RowJob::Run(run.converterKind, [&](assets::RowJob& job) -> std::string {
    if (!paths::ResolvesInside(folder, assetsFolder))
      return "was not cloned: its new folder leads out of the Assets folder through a link";
    // The asset clone makes every missing level of its folder; the rolling-stock clone
    // only the last one, below a folder that must exist.
    clones::MakeCloneFolder(folder, kind == clones::Kind::Asset,
                            [&job](const RuntimeError& e) { job.Report(kModule, e); });
    std::string problem, unwritten;
    const bool copied = foldercopy::Run(source.copied, folder, workFolder, problem,
                                        {.letEventsRun = false,
                                         .stopped = {},
                                         .tell = [&unwritten](const std::string& why) { unwritten = why; },
                                         .call = "Call xcopy"});
    if (!unwritten.empty()) job.Tell(unwritten, ui::vbExclamation);
    if (!copied) return "was not cloned. " + problem;

    assets::RenameBlueprint(xml, TypedTextForXml(answer.internalName), false);
    clones::RepointReferences(xml, source.oldRelative, newRelative, source.oldUpper, newUpper);

    // The new blueprint is made and checked in the work folder; only then does the copy
    // of the source blueprint in the new folder go.
    const std::string workBin = paths::Join(workFolder, answer.fileName + ".bin");
    if (const converter::Result toBin =
            job.ToBinFromText(xml + "\r\n", paths::Join(workFolder, answer.fileName + ".xml"), workBin);
        !toBin)
      return "was copied, but its clone's blueprint could not be converted.\r\n" + toBin.Details();
    const std::string fileName = paths::NameOf(row.blueprintPath);
    const std::string newBlueprint = paths::Join(target, answer.fileName + ".bin");
    const std::string copiedSource = paths::Join(target, fileName);
    if (cp1252::Lower(copiedSource) != cp1252::Lower(newBlueprint) && FileExists(copiedSource))
      job.Step(kModule, [&] { fileops::DeleteFile(copiedSource); });
    if (const converter::ReplaceResult placed = converter::ReplaceWithoutBackup(newBlueprint, workBin); !placed)
      return "was copied, but its clone's blueprint could not be put in place: " + placed.problem;
    return {};
  });
  if (!why.empty()) return RollingStockEdit::LeaveAsItWas(row, why);
  run.received.Add(clones::ProductFolderOf(folder, assetsFolder));
  return true;
}

void Clone(frmAssets& w, clones::Kind kind, const char* procedure) {
  RollingStockEdit frame(w, procedure);
  if (!frame.Started()) return;
  if (!frame.HasSelection(444)) return;
  frame.FillRowList();
  CloneRun run{kind, paths::Join(SimulatorPath, "Assets"), converter::CurrentKind(), {}};
  EditPlan plan;
  plan.rewriteBlueprint = false;
  // The sources are read ahead on the pool while the user answers a row's dialog; the
  // rest of each row waits for its turn.
  plan.editAhead = [](StockRow&, std::string&, assets::EditReports&) { return true; };
  plan.inTurn = [&run](StockRow& row, std::string& xml) { return CloneRow(run, row, xml); };
  // Besides the source's product (the frame's own step), every product that received a
  // clone rebuilds its blueprint cache.
  plan.afterLastEntry = [&] {
    for (const std::string& product : run.received.folders) {
      RunStep(kModule, [&] {
        const std::string cache = paths::Join(product, "BluePrints.pak");
        if (FileExists(cache)) fileops::DeleteFile(cache);
      });
    }
  };
  frame.Run(plan);
}

}  // namespace

void frmAssets::ConnectCloneCommands() {
  connect(Entry("mnuClone"), &QAction::triggered, this, [this] { mnuClone_Click(); });
  connect(Entry("mnuCloneDefault"), &QAction::triggered, this, [this] { mnuCloneDefault_Click(); });
}

void frmAssets::mnuClone_Click() { Clone(*this, clones::Kind::Asset, "mnuClone_Click"); }

void frmAssets::mnuCloneDefault_Click() { Clone(*this, clones::Kind::RollingStock, "mnuCloneDefault_Click"); }
