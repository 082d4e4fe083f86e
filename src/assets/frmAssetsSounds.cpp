// The asset editor's Update Sounds commands: the table of commands and the frame each
// runs (SoundCommands.h).
#include <QAction>
#include <atomic>
#include <optional>
#include <system_error>
#include <QTextEdit>

#include "assets/AssetText.h"
#include "assets/AssetsShared.h"
#include "assets/RollingStockEdit.h"
#include "assets/SoundCommands.h"
#include "assets/LocoSoundEdits.h"
#include "assets/SoundEdits.h"
#include "assets/dlgBogie.h"
#include "assets/dlgFreightAudio.h"
#include "assets/frmAssets.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"

namespace assets {
namespace {

using Edit = std::function<bool(const SoundRun&, StockRow&, std::string& xml, EditReports& reports)>;

// The name a report line gives a blueprint: its file name up to and including its last
// point.
std::string BaseName(const StockRow& row) {
  const std::string fileName = row.blueprintPath.substr(row.blueprintFolder.size());
  const size_t point = fileName.rfind('.');
  return point == std::string::npos ? fileName : fileName.substr(0, point + 1);
}

// The message that ends a command whose template `name` is missing or empty.
std::string MissingText(const std::string& name) {
  return "Unable to convert files, the file\r\n" + name + " is missing.";
}
void TellMissing(const std::string& name) { ui::MsgBox(MissingText(name), ui::vbExclamation + ui::vbOKOnly); }

// Why a blueprint whose bogie element an edit reads or writes was left as it was: its
// lack of that element, else `otherwise`.
bool HasBogieElement(const std::string& xml) {
  return vb::InStr(xml, "<" + sounds::kBogieElement, vb::Compare::Text) > 0;
}
bool LeftWithoutBogie(StockRow& row) {
  row.leftBecause = "It has no " + sounds::kBogieElement + " element.";
  return false;
}
// A row the command leaves unwritten by its own rule (it holds the command's change
// already, or is not of the kind the command changes): passed over, told in the report
// where the command reports it, and no failure: the closing message stays the command's.
bool PassOver(StockRow& row) {
  row.passOver = true;
  return false;
}

Edit Coach(const char* coachSound) {
  return [coachSound](const SoundRun&, StockRow& row, std::string& xml, EditReports&) {
    // Written back with its backup also when it holds these sounds already; one without
    // the bogie element (the writer reports it) is left as it was.
    sounds::SetCoachSounds(xml, coachSound);
    return HasBogieElement(xml) || LeftWithoutBogie(row);
  };
}

// Only coaches with a "BG_Modern" bogie sound are changed; the others are named with
// `unchangedText` (a language text, or the text itself when the number is 0).
Edit Mk3(int unchangedNumber, const char* unchangedText) {
  return [unchangedNumber, unchangedText](const SoundRun& run, StockRow& row, std::string& xml,
                                          EditReports& reports) {
    // The value read shows the default pointer and stays for the rows after; a row that
    // reads none has the value an earlier row left, which never names BG_Modern (such a
    // value is changed), so its outcome is the same read alone.
    static const std::string noneRead(1, '\0');
    std::string value = noneRead;
    const bool changed = sounds::SetMk3Bogie(xml, value);
    reports.InTurn([&run, value] {
      PointerAfterRead();
      if (value != noneRead) run.bogieValue = value;
    });
    if (changed) return true;
    if (unchangedNumber != 0) run.ReportUnchanged(row, unchangedNumber, reports);
    else run.ReportUnchanged(row, unchangedText, reports);
    return HasBogieElement(xml) ? PassOver(row) : LeftWithoutBogie(row);
  };
}

bool BogieName(const SoundRun& run, StockRow& row, std::string& xml, EditReports&) {
  // Written back with its backup also when it holds the chosen value already; one without
  // the bogie element (the writer reports it) is left as it was.
  sounds::SetBogieName(xml, run.bogieName);
  return HasBogieElement(xml) || LeftWithoutBogie(row);
}

Edit Wagon(const char* bogie, const char* entrySound, const char* mainSound) {
  const sounds::WagonSound sound{sounds::kBogies + bogie, entrySound,
                                 std::string("Audio\\RailVehicles\\Wagons\\AP\\") + mainSound};
  return [sound](const SoundRun& run, StockRow& row, std::string& xml, EditReports& reports) {
    const std::string entryTemplate = run.choices.addEntry ? run.templates.at("WagonSounds.txt").Text() : "";
    const sounds::WagonOutcome outcome = sounds::SetWagonSounds(
        xml, sound, run.choices, entryTemplate, [] { return NewRandomIdentifier(RandomIdForm::EightDigitsLow); });
    if (run.choices.addBogie) reports.InTurn(PointerAfterRead);
    if (outcome.noTemplate) {
      reports.InTurn([&run] {
        if (run.noTemplateTold) return;
        run.noTemplateTold = true;
        ui::MsgBox("The template Templates\\WagonSounds.txt is missing or empty, so no \"Wagon Sound\" entry can be "
                   "added: empty child lists are left as they are.",
                   ui::vbExclamation + ui::vbOKOnly);
      });
    }
    if (outcome.changed) return true;
    // Nothing of the chosen edits applies: reported with its report line, no failure,
    // unless the bogie sound it was to get has no element to go into.
    run.ReportUnchanged(row, 535, reports);
    return run.choices.addBogie && !HasBogieElement(xml) ? LeftWithoutBogie(row) : PassOver(row);
  };
}

// A blueprint that lacks a place an edit needs is named in the report and left as it was.
bool LeaveWithout(const SoundRun& run, StockRow& row, const std::string& what, EditReports& reports) {
  run.ReportUnchanged(row, " was left unchanged: it has no " + what + ".", reports);
  return RollingStockEdit::LeaveAsItWas(row, "has no " + what);
}

bool Class37(const SoundRun& run, StockRow& row, std::string& xml, EditReports& reports) {
  if (vb::InStr(xml, sounds::kClass37Done, vb::Compare::Text) > 0) {
    reports.Message("This Loco file appears to have already been modified.", ui::vbExclamation);
    return PassOver(row);
  }
  if (const std::string missing = sounds::MissingClass37Places(xml); !missing.empty())
    return LeaveWithout(run, row, missing, reports);
  sounds::Class37Sounds s{.provider = row.provider, .product = row.product,
                          .identifier = NewRandomIdentifier(RandomIdForm::NineDigits)};
  s.childTemplate = run.Needed("ChildAudio37.txt", row, reports);
  if (row.endCommand) return false;
  if (sounds::Class37NeedsBell(xml)) {
    s.bellControl = run.Needed("Bell37.txt", row, reports);
    if (row.endCommand) return false;
  }
  sounds::SetClass37Sounds(xml, s);
  return true;
}

bool Class47(const SoundRun& run, StockRow& row, std::string& xml, EditReports& reports) {
  // A converted blueprint is passed over without a message of its own.
  if (vb::InStr(xml, sounds::kClass47Done, vb::Compare::Text) > 0) return PassOver(row);
  if (const std::string missing = sounds::MissingClass47Places(xml); !missing.empty())
    return LeaveWithout(run, row, missing, reports);
  sounds::Class47Sounds s;
  s.childTemplate = run.Needed("ChildAudio.txt", row, reports);
  if (row.endCommand) return false;
  if (sounds::Class47NeedsBell(xml)) {
    s.bellControl = run.Needed("BellControl.txt", row, reports);
    if (row.endCommand) return false;
  }
  for (int i = 0; i < 3; ++i) s.identifiers.push_back(NewRandomIdentifier(RandomIdForm::NineDigits));
  sounds::SetClass47Sounds(xml, s);
  return true;
}

bool Hst(const SoundRun& run, StockRow& row, std::string& xml, EditReports& reports) {
  const bool controls = sounds::NeedsHstControls(xml);
  if (controls && !sounds::HasHstControlsPlace(xml))
    return LeaveWithout(run, row, "\"</ControlValues>\" element", reports);
  sounds::SetHstSounds(xml);
  if (controls) {
    const std::string text = run.Needed("HST_Controls.txt", row, reports);
    if (row.endCommand) return false;
    sounds::InsertHstControls(xml, text);
  }
  return true;
}

// ---- cab occlusions ------------------------------------------------------------------------

// Writes `line` as the one line of the work folder's do_read.bat and runs it there; the
// copy may change files below `target` alone.
void RunCopyBatch(const std::string& line, const std::string& target) {
  const std::string work = RollingStockEdit::WorkFolder();
  if (!WriteTextFile(paths::Join(work, "do_read.bat"), line + "\r\n")) return;
  process::Options options;
  options.workingFolder = work;
  options.letEventsRun = true;
  options.ask = [](const std::string& prompt, int style) { return ui::MsgBox(prompt, style); };
  options.changeableFolders = {work, target};
  process::Run("do_read.bat", options);
}

// The class's occlusion pack and cab shadow must lie beside the program (else the
// command ends naming the missing one); the pack is installed into Assets\Zirodir when
// it is not there yet, before the question, so also when the user then cancels.
std::function<bool(SoundRun&)> InstallOcclusions(const std::string& nn) {
  return [nn](SoundRun&) {
    const std::string pack = "Occlusions\\Zirodir\\" + nn + "Occ", shadow = "Occlusions\\" + nn + "CabShadow.bin";
    std::string packFolder = paths::ProgramFile(pack);
    for (const auto& [name, there] : {std::pair{pack, FolderExists(packFolder)},
                                      std::pair{shadow, FileExists(paths::ProgramFile(shadow))}}) {
      if (!there) {
        TellMissing(name);
        return false;
      }
    }
    const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets";
    std::string installed = (assets / "Zirodir" / (nn + "Occ")).Text();
    if (FolderExists(installed)) return true;
    const std::optional<std::string> from = paths::BatchPathText(packFolder + "\\*.*");
    const std::optional<std::string> to = paths::BatchPathText(installed + "\\*.*");
    if (!from || !to) {
      ui::MsgBox("The occlusion assets cannot be installed: the path\r\n" +
                     paths::DisplayText(from ? installed : packFolder) +
                     "\r\nholds a double quote or a line break, which a copy command cannot hold.",
                 ui::vbExclamation + ui::vbOKOnly);
      return false;
    }
    RunCopyBatch("call XCopy \"" + *from + "\" \"" + *to + "\"/s /y", assets.Text());
    return true;
  };
}

// The line that copies the class's cab shadow into the row's folder (`folder`, without
// its last "\"); none when a path holds what a copy command cannot hold.
std::optional<std::string> CabShadowLine(const std::string& nn, const StockRow& row, std::string& folder) {
  folder = row.blueprintFolder;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const std::optional<std::string> from = paths::BatchPathText(paths::ProgramFile("Occlusions\\" + nn + "CabShadow.bin"));
  const std::optional<std::string> to = paths::BatchPathText(folder + "\\*.*");
  if (!from || !to) return std::nullopt;
  return "call Xcopy \"" + *from + "\" \"" + *to + "\" /s /y";
}

// The copy off the window's thread: `line` is the one line of a do_read.bat of the
// thread's own (in a folder of its own below the work folder `work`, so rows copying at
// once never share a batch file), run with no window events; its notices are kept for
// the row's turn. False, with nothing kept, when the copy asks a question: it then runs
// again in the row's turn, where the user answers.
bool CopyAhead(const std::string& line, const std::string& folder, const std::string& work, const SoundRun& run,
               EditReports& reports) {
  static std::atomic<int> threads{0};
  thread_local const int thread = ++threads;
  const paths::InternalPath own = paths::InternalPath(work) / ("Copy" + std::to_string(thread));
  if (!own.IsFolder()) {
    std::error_code ignored;  // a folder that cannot be made fails the write below
    own.CreateFolder(ignored);
  }
  bool written = false;
  if (const std::string problem = WriteTextFileProblem((own / "do_read.bat").Text(), line + "\r\n", written);
      !problem.empty())
    reports.Message(problem, ui::vbExclamation);
  if (!written) return true;
  bool question = false;
  process::Options options;
  options.workingFolder = own.Text();
  options.letEventsRun = false;
  options.ask = [&](const std::string& prompt, int style) {
    if (style % 8 != ui::vbOKOnly) {
      question = true;
      return static_cast<int>(ui::vbNo);
    }
    reports.Message(prompt, style);
    return static_cast<int>(ui::vbOK);
  };
  options.changeableFolders = {own.Text(), folder};
  process::Run("do_read.bat", options);
  if (question) return false;
  reports.InTurn([&run, line] { run.copiedAhead = line; });
  return true;
}

// Every row's folder gets a fresh copy of the class's cab shadow: ahead on the worker
// pool while no edit can end the command (the template is there), else in the row's
// turn through the work folder's do_read.bat.
// Whether a row's edit may end the command: a template it needs is missing or empty (one
// that could not be read fails its rows, which do not end it).
bool MayEndTheCommand(const SoundRun& run) {
  for (const auto& [name, text] : run.templates) {
    try {
      if (text.Text().empty()) return true;
    } catch (const RuntimeError&) {
    }
  }
  return false;
}

// A row whose path a copy command cannot hold is skipped, named in the closing list.
std::function<bool(const StockRow&, EditReports&, bool)> CopyCabShadow(const std::string& nn, const SoundRun& run) {
  return [nn, &run, ahead = !MayEndTheCommand(run), work = RollingStockEdit::WorkFolder()](
             const StockRow& row, EditReports& reports, bool inTurn) {
    if (!inTurn && !ahead) return false;
    std::string folder;
    const std::optional<std::string> line = CabShadowLine(nn, row, folder);
    if (!line) {
      reports.InTurn([&run, file = row.blueprintPath] {
        run.frame->NoteFailure(file, "Its path holds a double quote or a line break, which a copy command cannot "
                                     "hold; it was skipped.");
      });
      return true;
    }
    if (!inTurn) return CopyAhead(*line, folder, work, run, reports);
    RunCopyBatch(*line, folder);
    run.copiedAhead.clear();
    return true;
  };
}

// The class's child entries after the last child entry of the first child list; a
// blueprint that names the cab shadow already is passed over in silence.
Edit Occlusion(const std::string& nn) {
  return [nn](const SoundRun& run, StockRow& row, std::string& xml, EditReports& reports) {
    if (vb::InStr(xml, nn + "CabShadow.xml", vb::Compare::Text) > 0) return PassOver(row);
    if (!sounds::HasOcclusionPlace(xml))
      return LeaveWithout(run, row, "child entry in its first child list", reports);
    const std::string text = run.Needed("Class" + nn + "Children.txt", row, reports);
    if (row.endCommand) return false;
    const std::string first = NewRandomIdentifier(RandomIdForm::NineDigits);
    const std::string second = NewRandomIdentifier(RandomIdForm::NineDigits);
    sounds::InsertOcclusionEntries(
        xml, sounds::OcclusionEntries(text, first, second, row.provider, row.product,
                                      sounds::OcclusionSubFolder(row.blueprintFolder, row.productFolder)));
    return true;
  };
}

const std::vector<SoundCommand>& Table() {
  static const std::vector<SoundCommand> table = {
      {.entry = "mnuMK1", .procedure = "mnuMK1_Click", .secondText = 530,
       .edit = Coach("Audio\\RailVehicles\\Passenger\\AP\\AP_Mk1-2a_Sound.xml")},
      {.entry = "mnuMk2", .procedure = "mnuMK2_Click", .secondText = 531,
       .edit = Coach("Audio\\RailVehicles\\Passenger\\AP\\AP_Mk2f_Sound.xml")},
      {.entry = "mnuMk3", .procedure = "mnuMK3_Click", .secondText = 532, .edit = Mk3(533, nullptr)},
      {.entry = "mnuApp", .procedure = "mnuApp_Click", .fixedSecondText = "Mk3 Coach Packs as appropriate",
       .edit = Mk3(0, " was not using the BG_Modern audio files. No change was made to it."),
       .report = SoundReport::Own},
      {.entry = "mnuNewWag", .procedure = "mnuNewWag_Click", .secondText = 534,
       .dialog = SoundDialog::FreightAudioBusy, .edit = Wagon("BG_Modern", "AP_Old_1_Sound.xml", "AP_New_Sound.xml"), .templates = {"WagonSounds.txt"}},
      {.entry = "mnuOldH", .procedure = "mnuOldH_Click", .secondText = 534, .dialog = SoundDialog::FreightAudio,
       .edit = Wagon("BG_Steam", "AP_Old_1_Sound.xml", "AP_Old_1_Sound.xml"), .templates = {"WagonSounds.txt"}},
      {.entry = "mnuOHR", .procedure = "mnuOHR_Click", .secondText = 534, .dialog = SoundDialog::FreightAudio,
       .edit = Wagon("BG_Steam", "AP_Old_2_Sound.xml", "AP_Old_1_Sound.xml"), .templates = {"WagonSounds.txt"}},
      {.entry = "mnuCntrFlats", .procedure = "mnuCntrFlats_Click", .secondText = 534,
       .dialog = SoundDialog::FreightAudio,
       .edit = Wagon("BG_Modern", "AP_Old_1_Sound.xml", "AP_Containers_Sound.xml"), .templates = {"WagonSounds.txt"},
       .pointerBackBeforeMessage = false},
      {.entry = "mnu4WW", .procedure = "mnu4WW_Click", .secondText = 534, .dialog = SoundDialog::FreightAudio,
       .edit = Wagon("BG_Steam", "AP_4Wheel_Sound.xml", "AP_4Wheel_Sound.xml"), .templates = {"WagonSounds.txt"}},
      {.entry = "mnuBacn", .procedure = "mnuBacn_Click", .firstText = 540, .secondText = 541,
       .dialog = SoundDialog::BogieName, .edit = BogieName},
      {.entry = "mnuSnd37", .procedure = "mnuSnd37_Click", .secondText = 542, .edit = Class37, .templates = {"ChildAudio37.txt", "Bell37.txt"},
       .skipWithoutBaseName = true},
      {.entry = "mnuHST", .procedure = "mnuHST_Click", .secondText = 543, .edit = Hst, .templates = {"HST_Controls.txt"}, .skipWithoutBaseName = true},
      {.entry = "mnuCL47", .procedure = "mnuCL47_Click", .secondText = 544, .edit = Class47, .templates = {"ChildAudio.txt", "BellControl.txt"},
       .skipWithoutBaseName = true},
      {.entry = "mnuAdd37", .procedure = "mnuAdd37_Click", .firstText = 547, .secondText = 548,
       .edit = Occlusion("37"), .templates = {"Class37Children.txt"}, .beforeConfirmation = InstallOcclusions("37"), .cabShadow = "37",
       .skipWithoutBaseName = true},
      {.entry = "mnuAdd47", .procedure = "mnuAdd47_Click", .firstText = 547, .secondText = 549,
       .edit = Occlusion("47"), .templates = {"Class47Children.txt"}, .beforeConfirmation = InstallOcclusions("47"), .cabShadow = "47",
       .skipWithoutBaseName = true},
  };
  return table;
}

}  // namespace

void SoundRun::ReportUnchanged(const StockRow& row, const std::string& text, EditReports& reports) const {
  const std::string base = BaseName(row);
  if (base.empty() || !report) return;
  reports.InTurn([target = report, line = "\r\n" + base + text] { *target += line; });
}

void SoundRun::ReportUnchanged(const StockRow& row, int number, EditReports& reports) const {
  const std::string base = BaseName(row);
  if (base.empty() || !report) return;
  reports.InTurn([target = report, start = "\r\n" + base, number] { *target += start + RollingStockEdit::Text(number); });
}

std::string SoundRun::Needed(const std::string& name, StockRow& row, EditReports& reports) const {
  std::string text = templates.at(name).Text();
  if (text.empty()) {
    reports.Message(MissingText("Templates\\" + name), ui::vbExclamation);
    row.endCommand = true;
  }
  return text;
}

const std::vector<SoundCommand>& SoundCommands() { return Table(); }

const SoundCommand* SoundCommandFor(const std::string& entry) {
  for (const SoundCommand& c : Table())
    if (entry == c.entry) return &c;
  return nullptr;
}

}  // namespace assets

using assets::RollingStockEdit;
using assets::SoundCommand;
using assets::SoundDialog;

void frmAssets::ConnectSoundCommands() {
  for (const SoundCommand& c : assets::SoundCommands()) {
    const std::string entry = c.entry;
    connect(Entry(entry), &QAction::triggered, this, [this, entry] { RunSoundCommand(entry); });
  }
}

void frmAssets::mnuMK1_Click() { RunSoundCommand("mnuMK1"); }
void frmAssets::mnuMK2_Click() { RunSoundCommand("mnuMk2"); }
void frmAssets::mnuMK3_Click() { RunSoundCommand("mnuMk3"); }
void frmAssets::mnuApp_Click() { RunSoundCommand("mnuApp"); }
void frmAssets::mnuNewWag_Click() { RunSoundCommand("mnuNewWag"); }
void frmAssets::mnuOldH_Click() { RunSoundCommand("mnuOldH"); }
void frmAssets::mnuOHR_Click() { RunSoundCommand("mnuOHR"); }
void frmAssets::mnuCntrFlats_Click() { RunSoundCommand("mnuCntrFlats"); }
void frmAssets::mnu4WW_Click() { RunSoundCommand("mnu4WW"); }
void frmAssets::mnuBacn_Click() { RunSoundCommand("mnuBacn"); }
void frmAssets::mnuSnd37_Click() { RunSoundCommand("mnuSnd37"); }
void frmAssets::mnuCL47_Click() { RunSoundCommand("mnuCL47"); }
void frmAssets::mnuHST_Click() { RunSoundCommand("mnuHST"); }
void frmAssets::mnuAdd37_Click() { RunSoundCommand("mnuAdd37"); }
void frmAssets::mnuAdd47_Click() { RunSoundCommand("mnuAdd47"); }

void frmAssets::RunSoundCommand(const std::string& entry) {
  const SoundCommand* command = assets::SoundCommandFor(entry);
  if (!command) return;
  const SoundCommand& c = *command;
  RollingStockEdit frame(*this, c.procedure);
  if (!frame.Started()) return;
  assets::SoundRun run;
  run.frame = &frame;
  if (c.beforeConfirmation && !c.beforeConfirmation(run)) return;
  const std::string second = c.fixedSecondText ? c.fixedSecondText : RollingStockEdit::Text(c.secondText);
  if (ui::MsgBox(RollingStockEdit::Text(c.firstText) + "\r\n" + second, ui::vbOKCancel + ui::vbExclamation) !=
      ui::vbOK) {
    return;
  }

  std::string ownReport;
  run.report = c.report == assets::SoundReport::Own ? &ownReport : &sharedReport_;
  switch (c.dialog) {
    case SoundDialog::None:
      break;
    case SoundDialog::BogieName: {
      // Closed by its frame, the dialog chose nothing: the command ends unchanged.
      const dlgBogie::Result bogie = ui::ShowModalFor<dlgBogie>();
      if (!bogie.accepted) return;
      run.bogieName = bogie.name;
      break;
    }
    case SoundDialog::FreightAudio:
    case SoundDialog::FreightAudioBusy: {
      if (c.dialog == SoundDialog::FreightAudio) unsetCursor();
      const dlgFreightAudio::Result freight = ui::ShowModalFor<dlgFreightAudio>();
      if (c.dialog == SoundDialog::FreightAudio) setCursor(Qt::WaitCursor);
      // Closed by its frame, the freight dialog leaves the choices of its last OK.
      if (freight.accepted) State().freightChoices = {freight.addBogie, freight.addEntry};
      break;
    }
  }
  run.choices = {.addBogie = State().freightChoices[0], .addEntry = State().freightChoices[1]};
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  assets::EditPlan plan;
  // A command with nothing to do before a row (no copy, no base-name test) has its rows
  // put in place ahead on the pool too.
  // The templates are read before the walk; the edits run ahead on the worker pool, the
  // element writers' failures kept for the row's turn.
  for (const std::string& name : c.templates) run.templates.try_emplace(name, name);
  if (c.cabShadow || c.skipWithoutBaseName) {
    // A row whose path a copy command cannot hold (named by the copy) or that has no base
    // name (the file name up to its last point: without a point there is none) is passed
    // over. Where no edit can end the command, its rows are put in place ahead too.
    auto skip = [&c](const assets::StockRow& row) {
      std::string folder;
      return (c.cabShadow && !assets::CabShadowLine(c.cabShadow, row, folder)) ||
             (c.skipWithoutBaseName &&
              row.blueprintPath.substr(row.blueprintFolder.size()).find('.') == std::string::npos);
    };
    if (!assets::MayEndTheCommand(run)) {
      plan.passOver = skip;
    } else {
      plan.beforeConvert = [skip](assets::StockRow& row) {
        if (skip(row)) row.passOver = true;
        return true;
      };
    }
  }
  if (c.cabShadow) {
    plan.prepare = assets::CopyCabShadow(c.cabShadow, run);
    plan.prepareWrites = std::string(c.cabShadow) + "CabShadow.bin";
  }
  // A row the edit writes is converted back and put in place with its backup, also when
  // its text came out as it was. A row the command's own rule leaves unwritten is passed
  // over (no failure); one that lacked what the edit needs is left as it was and named
  // with why in the closing message, in place of the message of success.
  plan.editAhead = [&](assets::StockRow& row, std::string& xml, assets::EditReports& reports) {
    const assets::DetailFailuresTo failures(reports.Sink("GetDetail"), reports.Sink("PutDetail"));
    if (c.edit(run, row, xml, reports)) return true;
    if (row.endCommand) row.passOver = true;
    return false;
  };
  plan.afterLastEntry = [&] {
    if (!run.report->empty()) {
      frmReport* report = frmReport::Instance();
      report->RTB1->setVisible(true);
      report->SetText(*run.report);
      report->show();
    }
    if (c.pointerBackBeforeMessage) unsetCursor();
    run.report->clear();
  };
  frame.Run(plan);
  // The work folder's do_read.bat is left holding the last row's copy line, as when each
  // row's copy runs through it.
  if (!run.copiedAhead.empty())
    WriteTextFile(paths::Join(RollingStockEdit::WorkFolder(), "do_read.bat"), run.copiedAhead + "\r\n");
}
