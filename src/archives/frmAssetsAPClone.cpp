// The archive asset browser's Edit Rolling Stock commands on the selected rows of the
// asset grid. Each row names a blueprint installed below the simulator's Assets folder
// (Provider\Product\Path); the row walk converts it to XML, the command edits it, and
// the result goes in place through the converter and a backup:
//
//   Clone selected Asset          copies the blueprint's folder under a new name
//   Clone Selected rolling-stock  copies the vehicle folder (the one above it)
//   Correct Provider              renames a provider in the blueprint's references
//
// A clone asks for its file name, internal name and folder (dlgNewName), copies the
// folder with do_clone.bat, gives the blueprint the new name, re-points the references
// of its own product into the copied folders, and puts the converted blueprint in the
// new folder where it replaces the copy of the source blueprint. The source asset is
// never changed. Every product a run changed loses its blueprint cache BluePrints.pak,
// so that the simulator rebuilds it; every blueprint left as it was is named at the end.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archives/ProviderCorrection.h"
#include "archives/frmAssetsAP.h"
#include "assets/AssetClone.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/StockTextEdits.h"
#include "assets/dlgNewName.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/FolderCopy.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"

namespace clones = assets::clones;

namespace {

constexpr const char* kWindow = "frmAssetsAP";

// One row of the asset grid made into the blueprint it names.
struct AssetRow {
  std::string provider, product, name;
  std::string productFolder;  // <SimulatorPath>\Assets\Provider\Product
  std::string blueprint;      // <SimulatorPath>\Assets\Provider\Product\Path
  std::string stem;           // the blueprint's file name without its extension
};

// What a row's edit did.
struct RowOutcome {
  enum Kind { Changed, Unchanged, LeftAsItWas, EndCommand } kind = Unchanged;
  std::string productChanged;  // Changed: the product folder whose content changed
  std::string why;             // LeftAsItWas: why, for the closing message
};
RowOutcome Left(const std::string& why) { return {RowOutcome::LeftAsItWas, {}, why}; }

// The two clones differ in data only.
struct CloneCommand {
  const char* procedure;
  // The folder copied, the folder offered, the old and new relative folders and markers,
  // and where the new blueprint goes follow from the kind (assets/AssetClone.h).
  clones::Kind kind;
  // A missing target folder is made with every missing level, or only its last one (the
  // folder that holds it must exist).
  bool everyMissingLevel;
};
constexpr CloneCommand kAssetClone{"mnuClone_Click", clones::Kind::Asset, true};
constexpr CloneCommand kStockClone{"mnuCloneDefault_Click", clones::Kind::RollingStock, false};

std::string AssetsFolder() { return paths::Join(SimulatorPath, "Assets"); }

std::string Text(int number) {
  std::string text;
  RunStep(kWindow, [&] { text = LanguageText(number); });
  return text;
}

void DeleteIfThere(const std::string& file) {
  RunStep(kWindow, [&] {
    if (FileExists(file)) fileops::DeleteFile(file);
  });
}

// The edited text converted in the work folder and put in place of `target` (a backup
// of a file already there is kept; with every backup name taken the user is asked).
RowOutcome PutInPlace(const std::string& xml, const std::string& workStem, const std::string& target,
                      const std::string& product, const std::string& what) {
  const std::string work = frmAssetsAP::EditsFolder();
  const std::string workBin = paths::Join(work, workStem + ".bin");
  const converter::Result toBin =
      converter::ToBinFromText(converter::CurrentKind(), xml + "\r\n", paths::Join(work, workStem + ".xml"), workBin);
  if (!toBin) return Left(what + " could not be converted back to a blueprint.\r\n" + toBin.Details());
  ui::LetEventsRunWhileBusy();
  const converter::ReplaceResult placed = converter::ReplaceWithBackupOrAsk(target, workBin);
  if (!placed) return Left(what + " could not be put in place: " + placed.problem);
  return {RowOutcome::Changed, product, {}};
}

RowOutcome CloneRow(frmAssetsAP& w, const CloneCommand& command, const AssetRow& row, std::string& xml) {
  const std::string assetsFolder = AssetsFolder();
  const clones::Source source = clones::SourceOf(command.kind, row.blueprint);
  dlgNewName::Request request{.fileName = row.stem, .internalName = row.name, .folder = source.offered};
  // The folder copied (or one inside it) can never be the target: the copy of the source
  // blueprint that the new one replaces would be the source itself.
  request.check = [&](const dlgNewName::Result& answer) {
    return clones::Refusal(answer.fileName, answer.folder, source.copied, assetsFolder);
  };
  const dlgNewName::Result answer = ui::ShowModalFor<dlgNewName>(request);
  if (!answer.accepted) return {RowOutcome::EndCommand, {}, {}};

  const std::string newRelative = clones::NewRelative(command.kind, answer.folder, source.blueprintFolderName);
  const std::string newUpper = clones::Upper(newRelative);
  const std::string folder = clones::WithoutTrailingSlash(answer.folder);
  const std::string target = clones::TargetFolder(command.kind, folder, source.blueprintFolderName);
  if (!paths::ResolvesInside(folder, assetsFolder))
    return Left("It was not cloned: its new folder leads out of the Assets folder through a link.");

  bool made = false;
  RunStep(kWindow, [&] { made = clones::MakeCloneFolder(folder, command.everyMissingLevel, kWindow); });
  if (made) ui::LetEventsRunWhileBusy();
  std::string problem;
  if (!foldercopy::Run(source.copied, folder, frmAssetsAP::EditsFolder(), problem))
    return Left("It was not cloned. " + problem);
  ui::LetEventsRunWhileBusy();

  // The internal name and the display names that follow it.
  std::string why;
  if (const long name = vb::InStr(xml, "<Name ", vb::Compare::Text); name > 0) {
    int32_t position = static_cast<int32_t>(name);
    const std::string value = assets::TypedText(answer.internalName);
    for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"})
      w.PutDetail(xml, position, tag, value);
  } else {
    why = "Its clone was made, but keeps the source's names: the blueprint has no name element.";
  }
  clones::RepointOwnReferences(xml, row.provider, row.product, source.oldRelative, newRelative, source.oldUpper,
                               newUpper);
  ui::LetEventsRunWhileBusy();

  const std::string newBlueprint = paths::Join(target, answer.fileName + ".bin");
  RowOutcome placed = PutInPlace(xml, answer.fileName, newBlueprint, clones::ProductFolderOf(folder, assetsFolder),
                                 "It was copied, but its clone's blueprint");
  if (placed.kind != RowOutcome::Changed) return placed;
  // The copy of the source blueprint goes once its replacement is there.
  const std::string copiedSource = paths::Join(target, paths::NameOf(row.blueprint));
  if (!cp1252::EqualsNoCase(copiedSource, newBlueprint)) DeleteIfThere(copiedSource);
  ui::LetEventsRunWhileBusy();
  if (!why.empty()) {
    // Named in the closing list; its product still changed.
    placed.kind = RowOutcome::LeftAsItWas;
    placed.why = why;
  }
  return placed;
}

}  // namespace

struct frmAssetsAP::RowCommand {
  const char* procedure;
  int nothingSelectedText;
  // Asked once a row is selected, before any is worked on; false ends the command.
  std::function<bool()> ask;
  std::function<RowOutcome(const AssetRow&, std::string& xml)> edit;
  // Shown when every row was handled.
  std::function<std::string(int changedRows)> closing;
};

std::string frmAssetsAP::EditsFolder() {
  std::string folder = workfolder::Path("AssetsAPEdits");
  RunStep(kWindow, [&] { folder = workfolder::Ensure("AssetsAPEdits"); });
  return folder;
}

void frmAssetsAP::WalkSelectedRows(const RowCommand& command) {
  if (working_ || ui::BusyScope::Active()) return;
  const ProcedureScope procedure(command.procedure);
  WorkScope work(*this);
  setCursor(Qt::WaitCursor);
  const long selected = VSFG1->SelectedRows();
  if (selected == 0) {
    ui::MsgBox(Text(command.nothingSelectedText), ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  if (command.ask && !command.ask()) return;
  RowList.clear();
  for (long i = 0; i < selected; ++i) RowList.push_back(static_cast<int32_t>(VSFG1->SelectedRow(i)));

  const std::string assetsFolder = AssetsFolder();
  FailedFiles failed;
  std::vector<std::string> changedProducts;
  int changedRows = 0;
  bool ended = false;
  for (const int32_t gridRow : RowList) {
    if (gridRow == -1) continue;
    std::string key;
    for (long c = 0; c <= 2; ++c) key += vb::Trim(VSFG1->TextMatrix(gridRow, c)) + "\\";
    if (key == "\\\\\\") {
      ui::MsgBox(Text(444), ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
      ended = true;
      break;
    }
    work.Busy().LetEventsRun();
    key.pop_back();
    AssetRow row;
    row.name = vb::Trim(VSFG1->TextMatrix(gridRow, 3));
    row.blueprint = paths::Join(assetsFolder, key);
    // The cells name a file below Assets in plain names only: no drive, no rooted or
    // empty part, no "..".
    const size_t first = key.find('\\'), second = key.find('\\', first == std::string::npos ? first : first + 1);
    if (!assets::KeyIsPlain(key) || second == std::string::npos) {
      failed.Add(row.blueprint, "Its Provider, Product and Path cells do not name a file inside the Assets folder.");
      continue;
    }
    row.provider = key.substr(0, first);
    row.product = key.substr(first + 1, second - first - 1);
    row.productFolder = paths::Join(paths::Join(assetsFolder, row.provider), row.product);
    CurrentFile = row.blueprint;
    const std::string fileName = paths::NameOf(row.blueprint);
    row.stem = fileName.substr(0, std::min(fileName.rfind('.'), fileName.size()));
    if (!paths::ResolvesInside(row.blueprint, assetsFolder)) {
      failed.Add(row.blueprint, "It lies outside the simulator's Assets folder (reached through a link); it was skipped.");
      continue;
    }
    std::string xml;
    if (const converter::Result toXml = converter::ToXmlText(converter::CurrentKind(), row.blueprint,
                                                             paths::Join(EditsFolder(), row.stem + ".xml"), xml);
        !toXml) {
      failed.Add(row.blueprint, "It could not be converted to XML.\r\n" + toXml.Details());
      continue;
    }
    work.Busy().LetEventsRun();
    const RowOutcome outcome = command.edit(row, xml);
    if (!outcome.productChanged.empty()) {
      ++changedRows;
      bool known = false;
      for (const std::string& p : changedProducts) known = known || cp1252::EqualsNoCase(p, outcome.productChanged);
      if (!known) changedProducts.push_back(outcome.productChanged);
    }
    if (outcome.kind == RowOutcome::LeftAsItWas) failed.Add(row.blueprint, outcome.why);
    if (outcome.kind == RowOutcome::EndCommand) {
      ended = true;
      break;
    }
  }

  // Every product that changed rebuilds its cache, also when the command ended early.
  for (const std::string& product : changedProducts) DeleteIfThere(paths::Join(product, "BluePrints.pak"));
  work.Busy().LetEventsRun();
  if (!failed.Empty()) {
    ui::MsgBox(failed.Text("Not every asset could be handled as requested. These " + std::to_string(failed.Count()) +
                           " file(s) need a look:"),
               ui::vbExclamation, ui::kProgramTitle);
  } else if (!ended) {
    ui::MsgBox(command.closing(changedRows), ui::vbInformation, ui::kProgramTitle);
  }
}

void frmAssetsAP::mnuClone_Click() {
  WalkSelectedRows({.procedure = kAssetClone.procedure,
                    .nothingSelectedText = 444,
                    .ask = {},
                    .edit = [this](const AssetRow& row, std::string& xml) { return CloneRow(*this, kAssetClone, row, xml); },
                    .closing = [](int) { return Text(445); }});
}

void frmAssetsAP::mnuCloneDefault_Click() {
  WalkSelectedRows({.procedure = kStockClone.procedure,
                    .nothingSelectedText = 444,
                    .ask = {},
                    .edit = [this](const AssetRow& row, std::string& xml) { return CloneRow(*this, kStockClone, row, xml); },
                    .closing = [](int) { return Text(445); }});
}

void frmAssetsAP::mnuCProv_Click() {
  std::string oldName, newName;
  const auto ask = [&] {
    oldName = ui::InputBox(Text(467), Text(468), "");
    ui::LetEventsRunWhileBusy();
    if (oldName.empty()) return false;
    newName = ui::InputBox(Text(469), Text(470), "");
    ui::LetEventsRunWhileBusy();
    return !newName.empty();
  };
  // Only values of Provider elements that read the old name whole change; an unchanged
  // blueprint is not rewritten.
  const auto edit = [&](const AssetRow& row, std::string& xml) {
    if (archives::CorrectProvider(xml, oldName, newName) == 0) return RowOutcome{};
    ui::LetEventsRunWhileBusy();
    return PutInPlace(xml, row.stem, row.blueprint, row.productFolder, "Its corrected blueprint");
  };
  const auto closing = [&](int changedRows) {
    if (changedRows > 0) return std::string("Your asset(s) has been modified as requested.");
    return "None of the selected blueprints names the provider \"" + oldName + "\": nothing was changed.";
  };
  WalkSelectedRows({.procedure = "mnuCProv_Click", .nothingSelectedText = 466, .ask = ask, .edit = edit,
                    .closing = closing});
}
