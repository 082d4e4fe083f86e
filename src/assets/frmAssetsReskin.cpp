// "Clone Scenery for ReSkinning": for each selected row a clone of a scenery asset whose
// new folder holds copies of its blueprint's shape and of every texture that shape uses
// (with their variants, in the clone's own Textures folder), so the copies can be
// repainted without touching the source. The source blueprint is converted, its shape
// read and its textures found (on a worker), the user names the clone, do_clone.bat
// copies the files (on a worker), and the blueprint gets the new name and a geometry
// identifier pointing at the copied shape before it is converted back into the new
// folder. Textures that cannot be found are listed in the report window at the end.
#include <QAction>
#include <QTextEdit>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "assets/AssetClone.h"
#include "assets/AssetText.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/ReskinClone.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Process.h"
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

// What the command gathers over its rows.
struct ReskinRun {
  std::string missing;                          // the report of textures not found
  std::map<std::string, std::string> received;  // the product folders that received a clone
};

// Copies each (from, to) pair through do_clone.bat in the work folder, changing files
// only below `folder` (and the work folder). False, with `problem`, when a path cannot
// stand in a batch line or a copy did not arrive.
bool CopyFiles(const std::vector<std::pair<std::string, std::string>>& copies, const std::vector<std::string>& arrived,
               const std::string& folder, std::string& problem) {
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
  const std::string work = RollingStockEdit::WorkFolder();
  const std::string batchFile = paths::Join(work, "do_clone.bat");
  if (!WriteTextFile(batchFile, text)) {
    problem = "The copy batch file could not be written:\r\n" + paths::DisplayText(batchFile);
    return false;
  }
  // The copies run on a worker while the window stays painted; each arrival is checked there.
  const std::vector<std::string> missed = work::OffThread([&](const work::StopFlag&) {
    process::Run("do_clone.bat", {.workingFolder = work, .letEventsRun = false, .changeableFolders = {work, folder}});
    std::vector<std::string> notArrived;
    for (const std::string& file : arrived)
      if (!FileExists(file)) notArrived.push_back(file);
    return notArrived;
  });
  std::string notThere;
  for (const std::string& file : missed) notThere += "\r\n" + paths::DisplayText(file);
  if (notThere.empty()) return true;
  problem = "These copies did not arrive:" + notThere;
  return false;
}

// One row after its blueprint was converted to `xml`: its shape and textures, the
// dialog, the copies, the edits, the new blueprint. False leaves the row (with why);
// Cancel ends the command.
bool ReskinRow(StockRow& row, std::string& xml, ReskinRun& run) {
  const std::string assetsFolder = paths::Join(SimulatorPath, "Assets");
  const assets::GeometryReference geometry = assets::GeometryOf(xml);
  if (!geometry.found) return RollingStockEdit::LeaveAsItWas(row, "has no GeometryID element; it was not cloned");
  const std::optional<reskin::Shape> shape = reskin::ShapeOf(geometry.reference, assetsFolder);
  if (!shape)
    return RollingStockEdit::LeaveAsItWas(
        row, "was not cloned: its GeometryID \"" + geometry.reference +
                 "\" has no \"[\" marker or does not name a shape inside the Assets folder");

  // The shape's textures are found before the user is asked: with the built-in codec the
  // shape is read and its textures looked for on a worker (a converter program shows its
  // wait window, so it runs on the window's thread).
  const std::string work = RollingStockEdit::WorkFolder();
  const converter::Kind kind = converter::CurrentKind();
  const std::string workXml = paths::Join(work, shape->stem + ".xml");
  std::string shapeXml;
  reskin::Textures textures;
  const auto readShape = [&] {
    converter::Result read = converter::ToXmlText(kind, shape->path, workXml, shapeXml);
    if (read) textures = reskin::FindTextures(shapeXml, *shape);
    return read;
  };
  const converter::Result toXml = kind == converter::Kind::Native
                                      ? work::OffThread([&](const work::StopFlag&) { return readShape(); })
                                      : readShape();
  if (!toXml)
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: its shape " + paths::DisplayText(shape->path) +
                                                   " could not be converted to XML.\r\n" + toXml.Details());

  const std::string blueprintFolder = clones::WithoutTrailingSlash(row.blueprintFolder);
  ui::LetEventsRunWhileBusy();
  dlgNewName::Request request{.fileName = row.stem, .internalName = row.name, .folder = paths::FolderOf(blueprintFolder)};
  request.check = [&](const dlgNewName::Result& answer) {
    std::string refusal = clones::Refusal(answer.fileName, answer.folder, blueprintFolder, assetsFolder);
    if (refusal.empty() && SameFolder(answer.folder, shape->folder))
      refusal = "The clone's folder cannot be the folder of the shape it copies:\r\n" + paths::DisplayText(shape->folder);
    return refusal;
  };
  const dlgNewName::Result answer = ui::ShowModalFor<dlgNewName>(request);
  if (!answer.accepted) {
    row.endCommand = true;
    row.passOver = true;
    return false;
  }
  const std::string folder = clones::WithoutTrailingSlash(answer.folder);
  if (!paths::ResolvesInside(folder, assetsFolder))
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: its new folder leads out of the Assets folder through a link");
  const std::string texturesFolder = paths::Join(folder, "Textures");
  if (std::string f = texturesFolder; !FolderExists(f)) MakeFolderPath(texturesFolder);
  ui::LetEventsRunWhileBusy();

  // The blueprint, the shape, then every texture in the order found, each variant after
  // its texture. A texture already in the clone's Textures folder stays where it is. The
  // copy of the blueprint gives way to the clone; a file of its name that the folder
  // already held (an earlier clone kept under the source's file name) is neither
  // overwritten nor deleted.
  const std::string fileName = paths::NameOf(row.blueprintPath);
  const std::string copiedBlueprint = paths::Join(folder, fileName);
  const std::string newBlueprint = paths::Join(folder, answer.fileName + ".bin");
  const bool sameName = cp1252::Lower(copiedBlueprint) == cp1252::Lower(newBlueprint);
  const bool heldAlready = !sameName && FileExists(copiedBlueprint);
  std::vector<std::pair<std::string, std::string>> copies;
  if (!heldAlready) copies.emplace_back(row.blueprintPath, copiedBlueprint);
  copies.emplace_back(shape->path, paths::Join(folder, paths::NameOf(shape->path)));
  std::vector<std::string> arrived = {copies.back().second};
  for (const std::string& texture : textures.found) {
    if (SameFolder(paths::FolderOf(texture), texturesFolder)) continue;
    copies.emplace_back(texture, texturesFolder);
    arrived.push_back(paths::Join(texturesFolder, paths::NameOf(texture)));
  }
  if (std::string problem; !CopyFiles(copies, arrived, folder, problem))
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned completely. " + problem);

  // The new name, and the geometry identifier of the copied shape.
  assets::RenameBlueprint(xml, assets::TypedText(answer.internalName), false);
  int32_t position = static_cast<int32_t>(vb::InStr(1, xml, "<GeometryID", vb::Compare::Text));
  assets::PutDetail(xml, position, "GeometryID", reskin::NewGeometryId(folder, assetsFolder, shape->markerTail));
  ui::LetEventsRunWhileBusy();

  // The new blueprint is made and checked in the work folder; only then does the copy of
  // the source blueprint in the new folder go.
  const std::string workBin = paths::Join(work, answer.fileName + ".bin");
  if (const converter::Result toBin = converter::ToBinFromText(converter::CurrentKind(), xml + "\r\n",
                                                               paths::Join(work, answer.fileName + ".xml"), workBin);
      !toBin)
    return RollingStockEdit::LeaveAsItWas(row, "was copied, but its clone's blueprint could not be converted.\r\n" +
                                                   toBin.Details());
  if (!sameName && !heldAlready && FileExists(copiedBlueprint))
    RunStep(kModule, [&] { fileops::DeleteFile(copiedBlueprint); });
  if (const converter::ReplaceResult placed = converter::ReplaceWithoutBackup(newBlueprint, workBin); !placed)
    return RollingStockEdit::LeaveAsItWas(row, "was copied, but its clone's blueprint could not be put in place: " +
                                                   placed.problem);
  if (const std::string product = clones::ProductFolderOf(folder, assetsFolder); !product.empty())
    run.received.emplace(cp1252::Lower(product), product);
  if (!textures.missing.empty()) {
    run.missing += "\r\n" + paths::DisplayText(newBlueprint) + " (cloned from " +
                   paths::DisplayText(row.blueprintPath) + "):\r\n";
    for (const std::string& texture : textures.missing) run.missing += "  " + paths::DisplayText(texture) + "\r\n";
  }
  ui::LetEventsRunWhileBusy();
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
  ReskinRun run;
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
  plan.edit = [&](StockRow& row, std::string& xml) { return ReskinRow(row, xml, run); };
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
