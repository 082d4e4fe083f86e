// "Clone Scenery for ReSkinning": for each selected row a clone of a scenery asset whose
// new folder holds copies of its blueprint's shape and of every texture that shape uses
// (with their variants, in the clone's own Textures folder), so the copies can be
// repainted without touching the source. The source blueprints are converted, their shapes
// read and their textures found ahead on the worker pool; in each row's turn the user
// names the clone, and a job copies the files with do_clone.bat and gives the blueprint
// the new name and a geometry identifier pointing at the copied shape before it is
// converted back into the new folder. Textures that cannot be found are listed in the
// report window at the end.
#include <QAction>
#include <QTextEdit>
#include <any>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <utility>
#include <vector>

#include "assets/AssetClone.h"
#include "assets/AssetText.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/ReskinClone.h"
#include "assets/RollingStockEdit.h"
#include "assets/RowJob.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;
namespace clones = assets::clones;
namespace reskin = assets::reskin;

namespace {

constexpr const char* kModule = "frmAssets";

bool SameFolder(const std::string& a, const std::string& b) {
  return cp1252::Lower(clones::WithoutTrailingSlash(a)) == cp1252::Lower(clones::WithoutTrailingSlash(b));
}

// What the command reads once before its walk and gathers over its rows.
struct ReskinRun {
  std::string assetsFolder;
  converter::Kind kind;
  std::string missing;                          // the report of textures not found
  std::map<std::string, std::string> received;  // the product folders that received a clone
  std::set<std::string> written;                // the folders clones were copied into, lower case
};

// What a row's shape gives, read ahead of the row's turn.
struct ReskinShape {
  reskin::Shape shape;
  reskin::Textures textures;
};

// The shape's XML and the textures it uses: with the built-in codec read in memory (on the
// pool when read ahead), with a converter program through its work file.
converter::Result ReadShape(const std::function<converter::Result(const std::string& file, const std::string& workXml,
                                                                  std::string& xml)>& toXml,
                            const std::string& work, ReskinShape& read) {
  std::string shapeXml;
  converter::Result result = toXml(read.shape.path, paths::Join(work, read.shape.stem + ".xml"), shapeXml);
  if (result) read.textures = reskin::FindTextures(shapeXml, read.shape);
  return result;
}

std::string ShapeFailure(const reskin::Shape& shape, const converter::Result& toXml) {
  return "was not cloned: its shape " + paths::DisplayText(shape.path) + " could not be converted to XML.\r\n" +
         toXml.Details();
}

// Ahead of the row's turn (on the pool with the built-in codec): the blueprint's shape,
// read, and the textures it uses, looked for. False leaves the row (with why) before its
// dialog.
bool ReadRowShape(const ReskinRun& run, const std::string& work, StockRow& row, const std::string& xml) {
  const assets::GeometryReference geometry = assets::GeometryOf(xml);
  if (!geometry.found) return RollingStockEdit::LeaveAsItWas(row, "has no GeometryID element; it was not cloned");
  const std::optional<reskin::Shape> shape = reskin::ShapeOf(geometry.reference, run.assetsFolder);
  if (!shape)
    return RollingStockEdit::LeaveAsItWas(
        row, "was not cloned: its GeometryID \"" + geometry.reference +
                 "\" has no \"[\" marker or does not name a shape inside the Assets folder");
  ReskinShape read{*shape, {}};
  const converter::Result toXml = ReadShape(
      [&run](const std::string& file, const std::string& workXml, std::string& text) {
        return converter::ToXmlText(run.kind, file, workXml, text);
      },
      work, read);
  if (!toXml) return RollingStockEdit::LeaveAsItWas(row, ShapeFailure(*shape, toXml));
  row.prepared = std::move(read);
  return true;
}

// Whether a clone made earlier in the run was copied into a folder the row's look-ups
// read ahead looked in (its shape's folder, a texture's): they are made again.
bool LookedInWritten(const ReskinRun& run, const ReskinShape& read) {
  if (run.written.empty()) return false;
  const auto written = [&run](const std::string& file) {
    return run.written.count(cp1252::Lower(clones::WithoutTrailingSlash(paths::FolderOf(file)))) > 0;
  };
  if (written(read.shape.path)) return true;
  for (const std::string& texture : read.textures.found)
    if (written(texture)) return true;
  for (const std::string& texture : read.textures.missing)
    if (written(texture)) return true;
  return false;
}

// Copies each (from, to) pair through do_clone.bat in the work folder, changing files
// only below `folder` (and the work folder). False, with `problem`, when a path cannot
// stand in a batch line or a copy did not arrive. Runs in the row's job.
bool CopyFiles(const std::vector<std::pair<std::string, std::string>>& copies, const std::vector<std::string>& arrived,
               const std::string& folder, const std::string& work, std::string& problem) {
  std::string text;
  for (const auto& [from, to] : copies) {
    const std::optional<std::string> line = reskin::CopyLine(from, to);
    if (!line) {
      problem = "The path cannot be copied safely (it holds a quote or a line break):\r\n" +
                paths::DisplayText(batch::QuotedPath(from) ? to : from);
      return false;
    }
    text += *line;
  }
  text += "\r\n";
  const std::string batchFile = paths::Join(work, "do_clone.bat");
  if (!WriteTextFile(batchFile, text)) {
    problem = "The copy batch file could not be written:\r\n" + paths::DisplayText(batchFile);
    return false;
  }
  process::Run("do_clone.bat", {.workingFolder = work, .letEventsRun = false, .changeableFolders = {work, folder}});
  std::string notThere;
  for (const std::string& file : arrived)
    if (!FileExists(file)) notThere += "\r\n" + paths::DisplayText(file);
  if (notThere.empty()) return true;
  problem = "These copies did not arrive:" + notThere;
  return false;
}

// One row in its turn, its shape and textures found ahead: the dialog here, then the
// copies, the edits and the new blueprint in a job. False leaves the row (with why);
// Cancel ends the command.
bool ReskinRow(ReskinRun& run, StockRow& row, std::string& xml) {
  const std::string& assetsFolder = run.assetsFolder;
  ReskinShape read = std::any_cast<ReskinShape>(std::move(row.prepared));
  row.prepared.reset();
  const reskin::Shape& shape = read.shape;

  const std::string blueprintFolder = clones::WithoutTrailingSlash(row.blueprintFolder);
  dlgNewName::Request request{.fileName = row.stem, .internalName = row.name, .folder = paths::FolderOf(blueprintFolder)};
  request.check = [&](const dlgNewName::Result& answer) {
    std::string refusal = clones::Refusal(answer.fileName, answer.folder, blueprintFolder, assetsFolder);
    if (refusal.empty() && SameFolder(answer.folder, shape.folder))
      refusal = "The clone's folder cannot be the folder of the shape it copies:\r\n" + paths::DisplayText(shape.folder);
    return refusal;
  };
  const dlgNewName::Result answer = ui::ShowModalFor<dlgNewName>(request);
  if (!answer.accepted) {
    row.endCommand = true;
    row.passOver = true;
    return false;
  }
  const std::string folder = clones::WithoutTrailingSlash(answer.folder);
  const std::string texturesFolder = paths::Join(folder, "Textures");
  const std::string work = RollingStockEdit::WorkFolder();
  const std::string fileName = paths::NameOf(row.blueprintPath);
  const std::string copiedBlueprint = paths::Join(folder, fileName);
  const std::string newBlueprint = paths::Join(folder, answer.fileName + ".bin");
  const bool stale = LookedInWritten(run, read);

  // The row's files are made in a job while the window stays painted.
  const std::string why = assets::RowJob::Run(run.kind, [&](assets::RowJob& job) -> std::string {
    if (!paths::ResolvesInside(folder, assetsFolder))
      return "was not cloned: its new folder leads out of the Assets folder through a link";
    if (stale) {
      const converter::Result toXml = ReadShape(
          [&job](const std::string& file, const std::string& workXml, std::string& text) {
            return job.ToXmlText(file, workXml, text);
          },
          work, read);
      if (!toXml) return ShapeFailure(shape, toXml);
    }
    if (std::string f = texturesFolder; !FolderExists(f)) MakeFolderPath(texturesFolder);

    // The blueprint, the shape, then every texture in the order found, each variant
    // after its texture. A texture already in the clone's Textures folder stays where it
    // is. The copy of the blueprint gives way to the clone; a file of its name that the
    // folder already held (an earlier clone kept under the source's file name) is
    // neither overwritten nor deleted.
    const bool sameName = cp1252::Lower(copiedBlueprint) == cp1252::Lower(newBlueprint);
    const bool heldAlready = !sameName && FileExists(copiedBlueprint);
    std::vector<std::pair<std::string, std::string>> copies;
    if (!heldAlready) copies.emplace_back(row.blueprintPath, copiedBlueprint);
    copies.emplace_back(shape.path, paths::Join(folder, paths::NameOf(shape.path)));
    std::vector<std::string> arrived = {copies.back().second};
    for (const std::string& texture : read.textures.found) {
      if (SameFolder(paths::FolderOf(texture), texturesFolder)) continue;
      copies.emplace_back(texture, texturesFolder);
      arrived.push_back(paths::Join(texturesFolder, paths::NameOf(texture)));
    }
    if (std::string problem; !CopyFiles(copies, arrived, folder, work, problem))
      return "was not cloned completely. " + problem;

    // The new name, and the geometry identifier of the copied shape.
    assets::RenameBlueprint(xml, TypedTextForXml(answer.internalName), false);
    int32_t position = static_cast<int32_t>(vb::InStr(1, xml, "<GeometryID", vb::Compare::Text));
    assets::PutDetailOffThread(xml, position, "GeometryID", reskin::NewGeometryId(folder, assetsFolder, shape.markerTail),
                               job.FailuresOf(kModule, "PutDetail"));

    // The new blueprint is made and checked in the work folder; only then does the copy
    // of the source blueprint in the new folder go.
    const std::string workBin = paths::Join(work, answer.fileName + ".bin");
    if (const converter::Result toBin =
            job.ToBinFromText(xml + "\r\n", paths::Join(work, answer.fileName + ".xml"), workBin);
        !toBin)
      return "was copied, but its clone's blueprint could not be converted.\r\n" + toBin.Details();
    if (!sameName && !heldAlready && FileExists(copiedBlueprint))
      job.Step(kModule, [&] { fileops::DeleteFile(copiedBlueprint); });
    if (const converter::ReplaceResult placed = converter::ReplaceWithoutBackup(newBlueprint, workBin); !placed)
      return "was copied, but its clone's blueprint could not be put in place: " + placed.problem;
    return {};
  });
  // Whatever the job copied, the folders it copied into are looked in again by later rows.
  run.written.insert(cp1252::Lower(folder));
  run.written.insert(cp1252::Lower(texturesFolder));
  if (!why.empty()) return RollingStockEdit::LeaveAsItWas(row, why);
  if (const std::string product = clones::ProductFolderOf(folder, assetsFolder); !product.empty())
    run.received.emplace(cp1252::Lower(product), product);
  if (!read.textures.missing.empty()) {
    run.missing += "\r\n" + paths::DisplayText(newBlueprint) + " (cloned from " +
                   paths::DisplayText(row.blueprintPath) + "):\r\n";
    for (const std::string& texture : read.textures.missing) run.missing += "  " + paths::DisplayText(texture) + "\r\n";
  }
  return true;
}

}  // namespace

void frmAssets::ConnectReskinCommands() {
  connect(Entry("mnuCloneReskin"), &QAction::triggered, this, [this] { mnuCloneReskin_Click(); });
}

void frmAssets::mnuCloneReskin_Click() {
  RollingStockEdit frame(*this, "mnuCloneReskin_Click");
  if (!frame.Started()) return;
  if (!frame.HasSelection(483)) return;
  frame.FillRowList();
  ReskinRun run{paths::Join(SimulatorPath, "Assets"), converter::CurrentKind(), {}, {}, {}};
  const std::string work = RollingStockEdit::WorkFolder();
  EditPlan plan;
  plan.refusedKeyText = 0;
  plan.nameRefusedKeys = true;
  plan.rewriteBlueprint = false;
  plan.finalMessage = RollingStockEdit::Text(487);
  // Procedural assets are made by the simulator from rules, not from a shape of their
  // own: such a row ends the command, the rows before it cloned.
  plan.beforeConvert = [](StockRow& row) {
    if (vb::InStr(1, row.key, "Procedural", vb::Compare::Text) == 0) return true;
    ui::MsgBox(RollingStockEdit::Text(484), ui::vbOKOnly + ui::vbExclamation);
    return false;
  };
  // Each row's shape is read and its textures looked for ahead on the pool while the user
  // answers an earlier row's dialog; the rest of the row waits for its turn.
  plan.editAhead = [&run, work](StockRow& row, std::string& xml, assets::EditReports&) {
    return ReadRowShape(run, work, row, xml);
  };
  plan.inTurn = [&run](StockRow& row, std::string& xml) { return ReskinRow(run, row, xml); };
  // Besides the source's product (the frame's own step), every product that received a
  // clone rebuilds its blueprint cache.
  plan.afterLastEntry = [&] {
    for (const auto& entry : run.received) {
      RunStep(kModule, [&] {
        const std::string cache = paths::Join(entry.second, "BluePrints.pak");
        if (FileExists(cache)) fileops::DeleteFile(cache);
      });
    }
  };
  frame.Run(plan);
  if (run.missing.empty()) return;
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText("These textures named by the cloned shapes could not be found; the clones' Textures folders "
                  "have no copy of them.\r\n" + run.missing);
  report->show();
}
