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
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archives/ProviderCorrection.h"
#include "archives/frmAssetsAP.h"
#include "assets/AssetClone.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/RollingStockEdit.h"
#include "assets/StockTextEdits.h"
#include "assets/dlgNewName.h"
#include "foundation/Converter.h"
#include "foundation/StagedReplace.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/FolderCopy.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"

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

// A selected row as the window read it before the walk began.
struct SelectedRow {
  bool blank = false;    // its Provider, Product and Path cells are all empty: the walk ends there
  std::string refused;   // why its cells name no blueprint inside Assets (the walk goes on)
  AssetRow row;
};

// One row's result, handed from the walk's job to the window in row order.
struct RowDone {
  std::string blueprint;
  RowOutcome outcome;
  struct Failure {
    std::string procedure;  // empty: the command's own
    RuntimeError error;
  };
  std::vector<Failure> failures;  // steps that failed; the walk went on
};

// Where a row's edit runs: in the walk's job on a worker. A step that needs the window
// (a dialog, a question, a converter program with its wait window) runs on the window's
// thread through the job's channel; a file step's failure goes back with the row and
// is reported by the window under the command's name.
class RowWork {
 public:
  RowWork(work::Channel<RowDone>& out, converter::Kind kind, std::string editsFolder)
      : kind(kind), editsFolder(std::move(editsFolder)), out_(out) {}

  // Runs `step` on the window's thread and waits for it; false, without running it, once
  // the walk was stopped.
  bool OnWindow(const std::function<void()>& step) {
    return out_.Ask(
               [&] {
                 step();
                 return 1;
               },
               0) == 1;
  }
  // Shows `text` in a message box on the window's thread.
  void Tell(const std::string& text) {
    OnWindow([&] { ui::MsgBox(text, ui::vbExclamation); });
  }
  // Runs a file step; a failure is kept for the window and the row goes on.
  bool Step(const std::function<void()>& step) {
    return RunStepWith([this](const RuntimeError& e) { failures.push_back({{}, e}); }, step);
  }
  // Keeps failures for the window, reported under `procedure`.
  elementtext::FailureSink FailuresOf(const char* procedure) {
    return [this, procedure](const RuntimeError& e) { failures.push_back({procedure, e}); };
  }
  // The user's answer to a yes/no question, asked on the window's thread (No the default).
  bool AskYesNo(const std::string& question) {
    return out_.Ask([&] {
      return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle) ==
                     ui::vbYes
                 ? 1
                 : 0;
    }) == 1;
  }
  // The row's blueprint as XML; what the conversion kept of it goes to `kept`. `fd`: the
  // blueprint already open for reading (the built-in codec reads it from there).
  converter::Result ToXmlText(const std::string& blueprint, const std::string& workXml, std::string& xml,
                              int fd = -1) {
    converter::Result result;
    if (kind == converter::Kind::Native) {
      result = fd >= 0 ? converter::ToXmlTextFrom(fd, blueprint, xml)
                       : converter::ToXmlText(kind, blueprint, workXml, xml);
    } else {
      result.problem = "The command was stopped.";
      OnWindow([&] { result = converter::ToXmlText(kind, blueprint, workXml, xml); });
    }
    kept = result.kept;
    return result;
  }
  converter::Result ToBinFromText(const std::string& xml, const std::string& workXml, const std::string& bin,
                                  const serz::Kept& keptOfFile) {
    if (kind == converter::Kind::Native) return converter::ToBinFromText(kind, xml, workXml, bin, keptOfFile);
    converter::Result result;
    result.problem = "The command was stopped.";
    OnWindow([&] { result = converter::ToBinFromText(kind, xml, workXml, bin, keptOfFile); });
    return result;
  }

  const converter::Kind kind;  // read on the window's thread before the walk
  const std::string editsFolder;
  std::vector<RowDone::Failure> failures;
  // What the conversion of the row's blueprint to XML kept of it: an edit that puts the
  // blueprint back writes it into the new file.
  serz::Kept kept;

 private:
  work::Channel<RowDone>& out_;
};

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
// `kept`: what the conversion of the file the text was read from kept of it, when the
// text goes back into that file; a new file made from the text gets none.
RowOutcome PutInPlace(RowWork& work, const std::string& xml, const serz::Kept& kept, const std::string& workStem,
                      const std::string& target, const std::string& product, const std::string& what) {
  const converter::Ask ask = [&work](const std::string& question) { return work.AskYesNo(question); };
  if (work.kind == converter::Kind::Native) {
    // Encoded once with its check, staged beside the target and put in place in one step.
    std::string binary;
    converter::Result toBin = converter::ToBinary(xml + "\r\n", binary, kept);
    converter::ReplaceResult placed;
    if (toBin) {
      converter::Placed both = converter::StageAndReplaceOrAsk(binary, target, ask);
      toBin = std::move(both.stage);
      placed = std::move(both.replace);
    }
    if (!toBin) return Left(what + " could not be converted back to a blueprint.\r\n" + toBin.Details());
    if (!placed) return Left(what + " could not be put in place: " + placed.problem);
    return {RowOutcome::Changed, product, {}};
  }
  const std::string workBin = paths::Join(work.editsFolder, workStem + ".bin");
  const converter::Result toBin =
      work.ToBinFromText(xml + "\r\n", paths::Join(work.editsFolder, workStem + ".xml"), workBin, kept);
  if (!toBin) return Left(what + " could not be converted back to a blueprint.\r\n" + toBin.Details());
  const converter::ReplaceResult placed = converter::ReplaceWithBackupOrAsk(target, workBin, ask);
  if (!placed) return Left(what + " could not be put in place: " + placed.problem);
  return {RowOutcome::Changed, product, {}};
}

RowOutcome CloneRow(const CloneCommand& command, const AssetRow& row, std::string& xml,
                    RowWork& work) {
  const std::string assetsFolder = AssetsFolder();
  const clones::Source source = clones::SourceOf(command.kind, row.blueprint);
  dlgNewName::Request request{.fileName = row.stem, .internalName = row.name, .folder = source.offered};
  // The folder copied (or one inside it) can never be the target: the copy of the source
  // blueprint that the new one replaces would be the source itself.
  request.check = [&](const dlgNewName::Result& answer) {
    return clones::Refusal(answer.fileName, answer.folder, source.copied, assetsFolder);
  };
  // The dialog, and the new folder (a failure to make it is reported there), on the
  // window's thread.
  dlgNewName::Result answer;
  std::string folder;
  bool inside = false;
  if (!work.OnWindow([&] {
        answer = ui::ShowModalFor<dlgNewName>(request);
        if (!answer.accepted) return;
        folder = clones::WithoutTrailingSlash(answer.folder);
        inside = paths::ResolvesInside(folder, assetsFolder);
        if (inside) RunStep(kWindow, [&] { clones::MakeCloneFolder(folder, command.everyMissingLevel, kWindow); });
      }) ||
      !answer.accepted)
    return {RowOutcome::EndCommand, {}, {}};

  const std::string newRelative = clones::NewRelative(command.kind, answer.folder, source.blueprintFolderName);
  const std::string newUpper = clones::Upper(newRelative);
  const std::string target = clones::TargetFolder(command.kind, folder, source.blueprintFolderName);
  if (!inside) return Left("It was not cloned: its new folder leads out of the Assets folder through a link.");

  // A clone once begun is finished: a Stop ends the walk before its next row, never
  // halfway through a copy into a folder that may hold the user's files.
  std::string problem;
  std::string unwritten;
  const bool copied = foldercopy::Run(source.copied, folder, work.editsFolder, problem,
                                      {.letEventsRun = false,
                                       .stopped = {},
                                       .tell = [&unwritten](const std::string& why) { unwritten = why; },
                                       .call = "Call xcopy"});
  if (!unwritten.empty()) work.Tell(unwritten);
  if (!copied) return Left("It was not cloned. " + problem);

  // The internal name and the display names that follow it.
  std::string why;
  if (const long name = vb::InStr(xml, "<Name ", vb::Compare::Text); name > 0) {
    int32_t position = static_cast<int32_t>(name);
    const std::string encodedName = TypedTextForXml(answer.internalName);
    for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"})
      frmAssetsAP::PutDetailWith(xml, position, tag, encodedName, work.FailuresOf("PutDetail"));
  } else {
    why = "Its clone was made, but keeps the source's names: the blueprint has no name element.";
  }
  clones::RepointOwnReferences(xml, row.provider, row.product, source.oldRelative, newRelative, source.oldUpper,
                               newUpper);

  const std::string newBlueprint = paths::Join(target, answer.fileName + ".bin");
  RowOutcome placed = PutInPlace(work, xml, {}, answer.fileName, newBlueprint,
                                 clones::ProductFolderOf(folder, assetsFolder), "It was copied, but its clone's blueprint");
  if (placed.kind != RowOutcome::Changed) return placed;
  // The copy of the source blueprint goes once its replacement is there.
  const std::string copiedSource = paths::Join(target, paths::NameOf(row.blueprint));
  if (!cp1252::EqualsNoCase(copiedSource, newBlueprint)) work.Step([&] {
      if (FileExists(copiedSource)) fileops::DeleteFile(copiedSource);
    });
  if (!why.empty()) {
    // Named in the closing list; its product still changed.
    placed.kind = RowOutcome::LeftAsItWas;
    placed.why = why;
  }
  return placed;
}

// The selected rows in walk order, each made into the blueprint it names; the list ends
// at the first row whose three cells are empty.
std::vector<SelectedRow> ReadSelectedRows(FlexGrid& grid, const std::vector<int32_t>& rowList) {
  const std::string assetsFolder = AssetsFolder();
  std::vector<SelectedRow> rows;
  for (const int32_t gridRow : rowList) {
    if (gridRow == -1) continue;
    SelectedRow& selected = rows.emplace_back();
    std::string key;
    for (long c = 0; c <= 2; ++c) key += vb::Trim(grid.TextMatrix(gridRow, c)) + "\\";
    if (key == "\\\\\\") {
      selected.blank = true;
      break;
    }
    key.pop_back();
    AssetRow& row = selected.row;
    row.name = vb::Trim(grid.TextMatrix(gridRow, 3));
    row.blueprint = paths::Join(assetsFolder, key);
    // The cells name a file below Assets in plain names only: no drive, no rooted or
    // empty part, no "..".
    const size_t first = key.find('\\'), second = key.find('\\', first == std::string::npos ? first : first + 1);
    if (!assets::KeyIsPlain(key) || second == std::string::npos) {
      selected.refused = "Its Provider, Product and Path cells do not name a file inside the Assets folder.";
      continue;
    }
    row.provider = key.substr(0, first);
    row.product = key.substr(first + 1, second - first - 1);
    row.productFolder = paths::Join(paths::Join(assetsFolder, row.provider), row.product);
    const std::string fileName = paths::NameOf(row.blueprint);
    row.stem = fileName.substr(0, std::min(fileName.rfind('.'), fileName.size()));
  }
  return rows;
}

}  // namespace

struct frmAssetsAP::RowCommand {
  const char* procedure;
  int nothingSelectedText;
  // Asked once a row is selected, before any is worked on; false ends the command.
  std::function<bool()> ask;
  // Runs in the walk's job (RowWork says how it reaches the window).
  std::function<RowOutcome(const AssetRow&, std::string& xml, RowWork& work)> edit;
  // Shown when every row was handled.
  std::function<std::string(int changedRows)> closing;
  // Whether a stop is told with how far the walk got. A command that asks about each row
  // (the clones) has shown the user every row it handled and ends quietly.
  bool tellsStop = false;
};

std::string frmAssetsAP::EditsFolder() {
  std::string folder = workfolder::Path("AssetsAPEdits");
  RunStep(kWindow, [&] { folder = workfolder::Ensure("AssetsAPEdits"); });
  return folder;
}

// The selected rows are read on the window's thread; a job on a worker then converts
// each row's blueprint, runs the command's edit and puts the result in place, handing
// each row's outcome back in row order. Stop (or closing the window) ends the walk
// before its next row; the products changed so far still lose their cache.
void frmAssetsAP::WalkSelectedRows(const RowCommand& command) {
  if (Working()) return;
  const ProcedureScope procedure(command.procedure);
  ui::BusyScope::Options hold;
  hold.allowed = {cmdStop};
  hold.stop = [this] { cmdStop_Click(); };
  WorkScope work(*this, std::move(hold));
  setCursor(Qt::WaitCursor);
  const long selected = VSFG1->SelectedRows();
  if (selected == 0) {
    ui::MsgBox(Text(command.nothingSelectedText), ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
    return;
  }
  if (command.ask && !command.ask()) return;
  RowList.clear();
  for (long i = 0; i < selected; ++i) RowList.push_back(static_cast<int32_t>(VSFG1->SelectedRow(i)));
  const std::vector<SelectedRow> rows = ReadSelectedRows(*VSFG1, RowList);

  const std::string assetsFolder = AssetsFolder();
  const std::string editsFolder = EditsFolder();
  const converter::Kind kind = converter::CurrentKind();
  FailedFiles failed;
  std::vector<std::string> changedProducts;
  int changedRows = 0, handledRows = 0;
  std::string lastHandled;
  bool ended = false;
  cmdStop->setEnabled(true);
  work::RunJob<RowDone>(
      work.Busy(),
      [&](work::Channel<RowDone>& out) {
        // The Assets folder is resolved once for every row's test.
        const paths::InsideFolder assets(assetsFolder);
        for (const SelectedRow& selectedRow : rows) {
          if (out.Stopped()) break;
          RowDone done;
          if (selectedRow.blank) {
            out.Ask([&] { return ui::MsgBox(Text(444), ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle); });
            done.outcome.kind = RowOutcome::EndCommand;
            out.Report(std::move(done));
            break;
          }
          const AssetRow& row = selectedRow.row;
          done.blueprint = row.blueprint;
          if (!selectedRow.refused.empty()) {
            done.outcome = Left(selectedRow.refused);
            out.Report(std::move(done));
            continue;
          }
          RowWork rowWork(out, kind, editsFolder);
          std::string xml;
          // With the built-in codec the blueprint is opened once for the link test and its
          // read; one that does not open as written is tested and read by name.
          bool inside = false;
          converter::Result toXml;
          {
            const paths::InsideFolder::OpenFile file =
                kind == converter::Kind::Native ? assets.Open(row.blueprint) : paths::InsideFolder::OpenFile{};
            inside = file.opened ? file.inside : assets.Holds(row.blueprint);
            if (inside) toXml = rowWork.ToXmlText(row.blueprint, paths::Join(editsFolder, row.stem + ".xml"), xml, file.fd);
          }
          if (!inside) {
            done.outcome = Left("It lies outside the simulator's Assets folder (reached through a link); it was skipped.");
          } else if (!toXml) {
            done.outcome = Left("It could not be converted to XML.\r\n" + toXml.Details());
          } else {
            done.outcome = command.edit(row, xml, rowWork);
          }
          done.failures = std::move(rowWork.failures);
          const bool end = done.outcome.kind == RowOutcome::EndCommand;
          out.Report(std::move(done));
          if (end) break;
        }
      },
      [&](std::vector<RowDone>& handed) {
        for (RowDone& done : handed) {
          for (const RowDone::Failure& f : done.failures)
            ReportError(kWindow, f.procedure.empty() ? command.procedure : f.procedure, f.error.Number(),
                        f.error.Description());
          const RowOutcome& outcome = done.outcome;
          if (!outcome.productChanged.empty()) {
            ++changedRows;
            bool known = false;
            for (const std::string& p : changedProducts) known = known || cp1252::EqualsNoCase(p, outcome.productChanged);
            if (!known) changedProducts.push_back(outcome.productChanged);
          }
          if (outcome.kind == RowOutcome::LeftAsItWas) failed.Add(done.blueprint, outcome.why);
          if (outcome.kind == RowOutcome::EndCommand) {
            ended = true;
          } else {
            ++handledRows;
            lastHandled = done.blueprint;
          }
        }
      });
  cmdStop->setEnabled(false);
  const bool stopped = work.Busy().AbortRequested();
  if (stopped) ended = true;

  // Every product that changed rebuilds its cache, also when the command ended early.
  for (const std::string& product : changedProducts) DeleteIfThere(paths::Join(product, "BluePrints.pak"));
  if (!failed.Empty()) {
    ui::MsgBox(failed.Text("Not every asset could be handled as requested. These " + std::to_string(failed.Count()) +
                           " file(s) need a look:"),
               ui::vbExclamation, ui::kProgramTitle);
  } else if (!ended) {
    ui::MsgBox(command.closing(changedRows), ui::vbInformation, ui::kProgramTitle);
  }
  if (stopped && command.tellsStop)
    ui::MsgBox(assets::RollingStockEdit::StoppedText(handledRows, static_cast<long>(rows.size()), changedRows, lastHandled),
               ui::vbInformation, ui::kProgramTitle);
}

void frmAssetsAP::mnuClone_Click() {
  WalkSelectedRows({.procedure = kAssetClone.procedure,
                    .nothingSelectedText = 444,
                    .ask = {},
                    .edit = [](const AssetRow& row, std::string& xml,
                                  RowWork& work) { return CloneRow(kAssetClone, row, xml, work); },
                    .closing = [](int) { return Text(445); }});
}

void frmAssetsAP::mnuCloneDefault_Click() {
  WalkSelectedRows({.procedure = kStockClone.procedure,
                    .nothingSelectedText = 444,
                    .ask = {},
                    .edit = [](const AssetRow& row, std::string& xml,
                                  RowWork& work) { return CloneRow(kStockClone, row, xml, work); },
                    .closing = [](int) { return Text(445); }});
}

void frmAssetsAP::mnuCProv_Click() {
  std::string oldName, newName;
  const auto ask = [&] {
    oldName = ui::InputBox(Text(467), Text(468), "");
    if (oldName.empty()) return false;
    newName = ui::InputBox(Text(469), Text(470), "");
    return !newName.empty();
  };
  // Only values of Provider elements that read the old name whole change; an unchanged
  // blueprint is not rewritten.
  const auto edit = [&](const AssetRow& row, std::string& xml, RowWork& work) {
    if (archives::CorrectProvider(xml, oldName, newName) == 0) return RowOutcome{};
    return PutInPlace(work, xml, work.kept, row.stem, row.blueprint, row.productFolder, "Its corrected blueprint");
  };
  const auto closing = [&](int changedRows) {
    if (changedRows > 0) return std::string("Your asset(s) has been modified as requested.");
    return "None of the selected blueprints names the provider \"" + oldName + "\": nothing was changed.";
  };
  WalkSelectedRows({.procedure = "mnuCProv_Click", .nothingSelectedText = 466, .ask = ask, .edit = edit,
                    .closing = closing, .tellsStop = true});
}
