// "Clone for Reskin Blueprint": a reskin blueprint for the first selected asset. The
// asset's blueprint and geometry are converted, the one texture of its own that the
// geometry uses is found with its variants, the user names the reskin (dlgNewName22),
// the template ReSkinBluePrint.txt is filled and made into a blueprint by the converter,
// and do_clone.bat copies that blueprint and the textures into the new folder. The
// source asset is never changed.
#include <QAction>
#include <QTextEdit>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetClone.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/ReskinBlueprint.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "assets/AssetsShared.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"
#include "platform/Worker.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;
namespace clones = assets::clones;
namespace reskinbp = assets::reskinbp;

namespace {

constexpr const char* kTemplate = "ReSkinBluePrint.txt";

// What the command keeps between its row and its end.
struct Run {
  std::string templateText;
  std::vector<std::string> missing;  // textures named but not found
  std::string receivedProduct;       // the product folder the reskin went into
};

// The row list holds the first selected row alone: one asset is cloned per run.
void KeepFirstRow(frmAssetsState& s) {
  if (s.intSelRows.Count() > 1) s.intSelRows.ReDimPreserve(s.intSelRows.LBound());
}

// The copy lines of do_clone.bat: the new blueprint, then each texture under its own
// file name. Nothing when a path cannot stand in a batch line (`refused` names it).
std::optional<std::string> CopyLines(const std::vector<std::pair<std::string, std::string>>& copies,
                                     std::string& refused) {
  std::string lines;
  for (const auto& [from, to] : copies) {
    const std::optional<std::string> a = batch::QuotedPath(from), b = batch::QuotedPath(to);
    if (!a || !b) {
      refused = a ? to : from;
      return std::nullopt;
    }
    lines += "copy /y " + *a + " " + *b + "\r\n";
  }
  return lines + "\r\n";
}

bool MakeReskin(StockRow& row, std::string& xml, Run& run) {
  const std::string assetsFolder = paths::Join(SimulatorPath, "Assets");
  // The folder offered: the one that holds the blueprint's own folder.
  const std::string blueprintFolder = clones::WithoutTrailingSlash(row.blueprintFolder);
  const std::string offered = paths::FolderOf(blueprintFolder);

  // The geometry the blueprint names, and its texture.
  const assets::GeometryReference geometry = assets::GeometryOf(xml);
  if (!geometry.found || geometry.reference.find('[') == std::string::npos)
    return RollingStockEdit::LeaveAsItWas(row, "names no geometry (a GeometryID with its \"[\" marker); a reskin "
                                               "blueprint replaces a texture of the asset's geometry");
  if (!geometry.plain)
    return RollingStockEdit::LeaveAsItWas(row, "names a geometry outside the Assets folder: " + geometry.reference);
  const std::string geometryPath = paths::Join(assetsFolder, geometry.name + ".GeoPcDx");
  const std::string geometryFolder = paths::FolderOf(geometryPath) + "\\";
  if (!paths::ResolvesInside(geometryPath, assetsFolder))
    return RollingStockEdit::LeaveAsItWas(row, "names a geometry that lies outside the Assets folder (reached "
                                               "through a link)");
  std::string geometryXml;
  const std::string work = RollingStockEdit::WorkFolder();
  const std::string geometryWork = paths::Join(work, paths::PlainWorkName(geometry.name + ".", "geometry.") + "xml");
  const converter::Kind kind = converter::CurrentKind();
  // The geometry, often many megabytes, is decoded on a worker under the frame's busy
  // guard with the built-in codec; a converter program runs here.
  const auto decode = [&](const work::StopFlag&) {
    return converter::ToXmlText(kind, geometryPath, geometryWork, geometryXml);
  };
  const work::StopFlag never{false};
  if (const converter::Result toXml = kind == converter::Kind::Native ? work::OffThread(decode) : decode(never);
      !toXml)
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: its geometry " + paths::DisplayText(geometryPath) +
                                               " could not be converted to XML.\r\n" + toXml.Details());

  const reskinbp::OwnTextures textures = reskinbp::ScanOwnTextures(geometryXml, geometryFolder, geometryPath);
  run.missing = textures.missing;
  if (textures.moreThanOne) {
    ui::MsgBox(RollingStockEdit::Text(485) + "\r\n" + RollingStockEdit::Text(486), ui::vbOKOnly + ui::vbCritical);
    row.endCommand = row.passOver = true;
    return false;
  }
  if (textures.list.empty())
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: its geometry uses no texture of the asset's own "
                                               "that could be found, and a reskin blueprint replaces one");
  const std::string& texture = textures.list.front();
  const std::string textureFolder = paths::FolderOf(texture);

  // The names. The reskin's folder lies in a product folder; its textures are not
  // copied onto themselves and the reskin never takes the source blueprint's place.
  dlgNewName::Request request{.fileName = row.stem, .internalName = row.name, .folder = offered};
  request.check = [&](const dlgNewName::Result& answer) {
    std::string refusal = clones::Refusal(answer.fileName, answer.folder, textureFolder, assetsFolder);
    if (refusal.empty() && cp1252::EqualsNoCase(clones::WithoutTrailingSlash(answer.folder), blueprintFolder) &&
        cp1252::EqualsNoCase(answer.fileName + ".bin", paths::NameOf(row.blueprintPath)))
      refusal = "The reskin blueprint cannot take the place of the blueprint it reskins: give it another file name "
                "or folder.";
    return refusal;
  };
  const dlgNewName::Result answer = ui::ShowModalFor<dlgNewName22>(request);
  if (!answer.accepted) {
    row.endCommand = row.passOver = true;
    return false;
  }
  const std::string folder = clones::WithoutTrailingSlash(answer.folder);
  if (!paths::ResolvesInside(folder, assetsFolder))
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: its new folder leads out of the Assets folder "
                                               "through a link");

  // The template filled and made into the reskin blueprint in the work folder.
  const std::string path = row.key.substr(row.provider.size() + row.product.size() + 2);
  const std::string textureStem = reskinbp::TextureStem(texture);
  const std::string filled = reskinbp::FillTemplate(
      run.templateText, {.fileName = answer.fileName,
                         .internalName = answer.internalName,
                         .category = answer.category,
                         .provider = row.provider,
                         .product = row.product,
                         .path = reskinbp::XmlPath(path),
                         .identifier = NewRandomIdentifier(RandomIdForm::NineDigits),
                         .textureStem = textureStem,
                         .newTexture = reskinbp::NewTextureReference(folder, assetsFolder, textureStem)});
  const std::string workXml = paths::Join(work, answer.fileName + ".xml");
  const std::string workBin = paths::Join(work, answer.fileName + ".bin");
  const auto encode = [&](const work::StopFlag&) {
    return converter::ToBinFromText(kind, filled, workXml, workBin);
  };
  if (const converter::Result toBin = kind == converter::Kind::Native ? work::OffThread(encode) : encode(never);
      !toBin)
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: its reskin blueprint could not be converted from "
                                               "the template " + std::string(kTemplate) + ".\r\n" + toBin.Details());

  // The copies, through do_clone.bat.
  std::vector<std::pair<std::string, std::string>> copies{{workBin, paths::Join(folder, answer.fileName + ".bin")}};
  for (const std::string& t : textures.list) copies.emplace_back(t, paths::Join(folder, paths::NameOf(t)));
  std::string refused;
  const std::optional<std::string> lines = CopyLines(copies, refused);
  if (!lines)
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: this path cannot be written into a batch line (it "
                                               "holds a quote or a line break): " + paths::DisplayText(refused));
  MakeFolderPath(folder);
  const std::string batchFile = paths::Join(work, "do_clone.bat");
  if (!WriteTextFile(batchFile, *lines))
    return RollingStockEdit::LeaveAsItWas(row, "was not cloned: the batch file " + paths::DisplayText(batchFile) +
                                               " could not be written");
  process::Run("do_clone.bat", {.workingFolder = work,
                                .letEventsRun = true,
                                .ask = [](const std::string& prompt, int style) { return ui::MsgBox(prompt, style); },
                                .changeableFolders = {work, folder}});
  run.receivedProduct = clones::ProductFolderOf(folder, assetsFolder);
  std::string notCopied;
  for (const auto& [from, to] : copies)
    if (!FileExists(to)) notCopied += "\r\n" + paths::DisplayText(to);
  if (!notCopied.empty())
    return RollingStockEdit::LeaveAsItWas(row, "was cloned only in part: these files were not copied:" + notCopied);
  return true;
}

}  // namespace

void frmAssets::ConnectReskinBlueprintAndSnow() {
  connect(Entry("mnuRB"), &QAction::triggered, this, [this] { mnuRB_Click(); });
  connect(Entry("mnuSnow"), &QAction::triggered, this, [this] { mnuSnow_Click(); });
}

void frmAssets::mnuRB_Click() {
  RollingStockEdit frame(*this, "mnuRB_Click");
  if (!frame.Started()) return;
  if (!frame.HasSelection(483)) return;
  Run run;
  run.templateText = RollingStockEdit::Template(kTemplate);
  if (run.templateText.empty()) {
    ui::MsgBox(std::string("The ") + kTemplate + " file was not found in your\r\nVeldane\\Templates folder, or it is "
                                                 "empty.",
               ui::vbOKOnly + ui::vbExclamation);
    return;
  }
  frame.FillRowList();
  KeepFirstRow(S);

  EditPlan plan;
  plan.refusedKeyText = 483;
  plan.rewriteBlueprint = false;
  plan.finalMessage = RollingStockEdit::Text(487);
  plan.beforeConvert = [](StockRow& row) {
    if (cp1252::Lower(row.key).find("procedural") == std::string::npos) return true;
    ui::MsgBox(RollingStockEdit::Text(484), ui::vbOKOnly + ui::vbExclamation);
    return false;
  };
  plan.edit = [&run](StockRow& row, std::string& xml) { return MakeReskin(row, xml, run); };
  plan.afterLastEntry = [&run] {
    // The product that received the reskin rebuilds its blueprint cache too.
    if (!run.receivedProduct.empty())
      RunStep("frmAssets", [&] {
        const std::string cache = paths::Join(run.receivedProduct, "BluePrints.pak");
        if (FileExists(cache)) fileops::DeleteFile(cache);
      });
    if (run.missing.empty()) return;
    std::string report = "These textures named by the asset's geometry could not be found; they were not copied:";
    for (const std::string& m : run.missing) report += "\r\n" + paths::DisplayText(m);
    frmReport* window = frmReport::Instance();
    window->RTB1->setVisible(true);
    window->SetText(report);
    window->show();
  };
  frame.Run(plan);
}
