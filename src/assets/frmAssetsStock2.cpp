// The asset editor's Edit Rolling Stock commands for carriages and US and diesel
// locomotives: passengers with an empty "_MT" twin, the conductor, the air-brake lever,
// the engine script; the physics hand-over; and the locomotive information picture.
// The text edits themselves are in StockTextEdits.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <map>
#include <mutex>

#include "assets/AssetText.h"
#include "assets/AssetsShared.h"
#include "assets/RollingStockEdit.h"
#include "assets/StockTextEdits.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/batch/Process.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WalkJob.h"
#include "shell/Launchers.h"
#include "shell/WindowRequests.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;

namespace {

constexpr const char* kModule = "frmAssets";
constexpr vb::Compare kAnyCase = vb::Compare::Text;

void Tell(const std::string& text, int icon) { ui::MsgBox(text, ui::vbOKOnly + icon); }

std::string WorkFile(const std::string& name) { return paths::Join(RollingStockEdit::WorkFolder(), name); }

// The key Provider\Product\Path of a grid row (cells trimmed) and its Name cell.
std::string RowKey(FlexGrid& grid, long row) {
  std::string key;
  for (long c = 0; c <= 2; ++c) key += vb::Trim(grid.TextMatrix(row, c)) + "\\";
  return key;
}

}  // namespace

void frmAssets::ConnectStockCommands2() {
  connect(Entry("mnuAdd"), &QAction::triggered, this, [this] { mnuAdd_Click(); });
  connect(Entry("mnuCond"), &QAction::triggered, this, [this] { mnuCond_Click(); });
  connect(Entry("mnuUSAir"), &QAction::triggered, this, [this] { mnuUSAir_Click(); });
  connect(Entry("mnuLocoScript"), &QAction::triggered, this, [this] { mnuLocoScript_Click(); });
  connect(Entry("mnuPhysics"), &QAction::triggered, this, [this] { mnuPhysics_Click(); });
  connect(Entry("mnuPhysSteam"), &QAction::triggered, this, [this] { mnuPhysSteam_Click(); });
  connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
}

// ---- passengers ------------------------------------------------------------------------

void frmAssets::mnuAdd_Click() {
  RollingStockEdit frame(*this, "mnuAdd_Click");
  if (!frame.Started()) return;
  if (ui::MsgBox(RollingStockEdit::Text(446) + "\r\n" + RollingStockEdit::Text(447),
                 ui::vbOKCancel + ui::vbExclamation) == ui::vbCancel)
    return;
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  // The passenger templates are read once; each row's edit runs ahead on the worker pool
  // and makes its "_MT" twin there too (a converter program makes it in the row's turn,
  // through TempFiles), kept by the row's turn until its blueprint is in place.
  std::map<std::string, assets::TemplateOnce> passengerTemplates;
  for (const char* name : {"AddPassengers.txt", "AddPassengers2.txt", "AddPassengers3.txt"})
    passengerTemplates.emplace(name, assets::TemplateOnce(name));
  const converter::Kind kind = converter::CurrentKind();
  std::mutex twinsLock;
  std::map<long, std::string> twins;  // the twin's binary, or a converter program's work file
  EditPlan plan;
  plan.lineBreak = false;
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports& reports) {
    std::string withPassengers = xml;
    if (!assets::InsertPassengers(withPassengers,
                                  passengerTemplates.at(assets::PassengerTemplateFor(row.stem)).Text())) {
      return RollingStockEdit::LeaveAsItWas(
          row, "has neither <Children> nor <Children/>, so there is no place for passengers");
    }
    // The "_MT" twin: the blueprint as it was, under the Name cell followed by "_MT".
    std::string empty = xml;
    const long name = vb::InStr(empty, "<Name ", kAnyCase);
    if (name == 0) {
      return RollingStockEdit::LeaveAsItWas(row, "has no name element, so no _MT copy could be named");
    }
    const std::string emptyName = row.name + "_MT";
    int32_t position = static_cast<int32_t>(name);
    for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"}) {
      assets::PutNameOffThread(empty, position, tag, emptyName, reports.Sink("PutDetail"));
    }
    std::string twin;
    bool made;
    if (kind == converter::Kind::Native) {
      made = converter::ToBinary(empty, twin);
    } else {
      const std::string emptyXml = WorkFile(row.stem + "_MT.xml");
      twin = WorkFile(row.stem + "_MT.bin");
      if (!WriteTextFile(emptyXml, empty)) return false;
      made = converter::ToBin(emptyXml, twin);
    }
    if (!made) {
      return RollingStockEdit::LeaveAsItWas(row, "could not be given an _MT copy (the converter refused it)");
    }
    {
      const std::lock_guard<std::mutex> hold(twinsLock);
      twins[row.turn] = std::move(twin);
    }
    xml = withPassengers;
    return true;
  };
  plan.afterReplace = [&](StockRow& row) {
    const std::string twinFile = row.blueprintFolder + row.stem + "_MT.bin";
    std::string twin;
    {
      const std::lock_guard<std::mutex> hold(twinsLock);
      twin = std::move(twins[row.turn]);
      twins.erase(row.turn);
    }
    std::string emptyBin = twin;
    if (kind == converter::Kind::Native) {
      // Written into TempFiles as a converter program's twin is, and put in place from there.
      emptyBin = WorkFile(row.stem + "_MT.bin");
      if (const converter::Result staged = converter::StageBinary(twin, emptyBin); !staged) {
        frame.NoteFailure(twinFile, "The edited text could not be converted back.\r\n" + staged.Details());
        return;
      }
      emptyBin = converter::StagingName(emptyBin);
    }
    frame.ReplaceOther(twinFile, emptyBin);
  };
  frame.Run(plan);
}

// ---- conductor -------------------------------------------------------------------------

void frmAssets::mnuCond_Click() {
  RollingStockEdit frame(*this, "mnuCond_Click");
  if (!frame.Started()) return;
  if (ui::MsgBox(RollingStockEdit::Text(443) + "\r\n", ui::vbOKCancel + ui::vbExclamation) == ui::vbCancel) return;
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  EditPlan plan;
  plan.lineBreak = false;
  plan.editAhead = [](StockRow& row, std::string& xml, assets::EditReports&) {
    switch (assets::AddConductor(xml)) {
      case assets::ConductorResult::Added:
        return true;
      case assets::ConductorResult::NoDriver:
        return RollingStockEdit::LeaveAsItWas(row, "has no driver entry after <Children>, so no conductor was added");
      case assets::ConductorResult::ShortMatrix:
        return RollingStockEdit::LeaveAsItWas(
            row, "has a driver entry with fewer than 13 matrix values, so no conductor was added");
    }
    return false;
  };
  frame.Run(plan);
}

// ---- air brakes ------------------------------------------------------------------------

void frmAssets::mnuUSAir_Click() {
  RollingStockEdit frame(*this, "mnuUSAir_Click");
  if (!frame.Started()) return;
  if (ui::MsgBox("This option will modify airbrakes on US Diesels", ui::vbOKCancel + ui::vbExclamation) == ui::vbCancel)
    return;
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  // The template is read once, before the walk; a read that fails is reported in each
  // row's turn, before the row is converted.
  const assets::TemplateOnce airBrakes("US_AirBrakes.txt");
  EditPlan plan;
  plan.lineBreak = false;
  // A row without the lever ends the command: no row is put in place before its turn.
  plan.beforeConvert = [&](const StockRow&) {
    airBrakes.Text();  // a read that failed is reported here, in the row's turn
    return true;
  };
  // The edit runs ahead on the worker pool; its message is shown in the row's turn.
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports& reports) {
    switch (assets::ReplaceTrainBrakeLever(xml, airBrakes.Text())) {
      case assets::LeverResult::Replaced:
        return true;
      case assets::LeverResult::NoControl:
      case assets::LeverResult::NoLever:
        reports.Message("This loco does not appear to have a Notched Lever control\r\nno changes can be made.",
                        ui::vbExclamation);
        row.endCommand = true;
        return RollingStockEdit::LeaveAsItWas(row, "has no notched train-brake lever; the command ended there");
      case assets::LeverResult::NoAnimationName:
        return RollingStockEdit::LeaveAsItWas(row, "has a train-brake lever without an animation name");
      case assets::LeverResult::NoTemplate:
        return RollingStockEdit::LeaveAsItWas(
            row, "was not changed: the template Templates\\US_AirBrakes.txt is missing or empty");
    }
    return false;
  };
  frame.Run(plan);
}

// ---- engine script ---------------------------------------------------------------------

void frmAssets::mnuLocoScript_Click() {
  RollingStockEdit frame(*this, "mnuLocoScript_Click");
  if (!frame.Started()) return;
  Tell(RollingStockEdit::Text(471) + "\r\n" + RollingStockEdit::Text(472), ui::vbExclamation);
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  // The two script files of the row being handled and the new locomotive script made for
  // it; all three are worked out anew for each row and stay empty where it has none.
  struct Scripts {
    std::string loco, newLoco, simulation;
  } scripts;
  const std::string defaultAudio = paths::Join(paths::ProgramFile("Templates"), "DefaultAudio.lua");
  // The rows are read and edited ahead on the worker pool with the templates read once
  // here; each row's new script is written in the window's work folder under a name of
  // its own (rows on their way at once may need the same template), the engine
  // simulation is read in memory with the built-in codec (through its work file with a
  // converter program, in the row's turn), and the window's values are set in the row's
  // turn.
  const converter::Kind kind = converter::CurrentKind();
  const std::string work = RollingStockEdit::WorkFolder();
  const assets::TemplateOnce controlValues("locoScript1.txt"), engineScript1("EngScript1.lua"),
      engineScript2("EngScript2.lua"), audio("DefaultAudio.lua");

  EditPlan plan;
  plan.refusedKeyText = 0;  // rows without a key are passed over
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports& reports) {
    const assets::DetailFailuresTo failures(reports.Sink("GetDetail"), reports.Sink("PutDetail"));
    Scripts made;
    if (vb::InStr(xml, "<ControlValues>", kAnyCase) > 0) assets::InsertControlValues(xml, controlValues.Text());
    const std::vector<std::string> names = assets::ExhaustAndClagNames(xml);
    if (names.empty()) {
      reports.Message("Unable to modify file as Exhaust names ambiguous.\r\n" + paths::DisplayText(row.blueprintFolder),
                      ui::vbExclamation);
      return RollingStockEdit::LeaveAsItWas(row, "was not changed: its exhaust names are ambiguous");
    }
    if (names.size() > 2) {
      return RollingStockEdit::LeaveAsItWas(
          row, "has more than two exhaust and clag children, and the scripts take one or two");
    }
    const std::string templateName = names.size() == 1 ? "EngScript1.lua" : "EngScript2.lua";
    const std::string& engineScript = (names.size() == 1 ? engineScript1 : engineScript2).Text();
    if (engineScript.empty()) {
      return RollingStockEdit::LeaveAsItWas(
          row, "was not given a script: the template Templates\\" + templateName + " is missing or empty");
    }

    // The locomotive's own script.
    const std::string locoScript = assets::ScriptNameOf(xml);
    if (!locoScript.empty()) {
      if (!assets::ScriptNameIsSafe(locoScript)) {
        return RollingStockEdit::LeaveAsItWas(row, "names a script outside the Assets folder (" + locoScript + ")");
      }
      made.loco = assets::ScriptPathOf(locoScript);
    }

    // The engine simulation's script, read from the simulation blueprint.
    if (vb::InStr(xml, "<EngineSimulationContainer>", kAnyCase) > 0) {
      const std::string simulation = assets::EngineSimulationPathOf(xml);
      if (!simulation.empty()) {
        const std::string simName = paths::NameOf(simulation);
        const size_t point = simName.rfind('.');
        const std::string simXml =
            paths::Join(work, (point == std::string::npos ? simName : simName.substr(0, point)) + ".xml");
        std::string simText;
        if (kind == converter::Kind::Native) {
          if (!converter::ToXmlText(kind, simulation, {}, simText)) simText.clear();
        } else if (converter::ToXml(simulation, simXml)) {
          ReadTextFile(simXml, simText);
        }
        const std::string simScript = assets::ScriptNameOf(simText);
        if (!simScript.empty()) {
          if (!assets::ScriptNameIsSafe(simScript)) {
            return RollingStockEdit::LeaveAsItWas(
                row, "has an engine simulation naming a script outside the Assets folder (" + simScript + ")");
          }
          if (audio.Text().empty()) {
            return RollingStockEdit::LeaveAsItWas(
                row, "was not given a script: the template Templates\\DefaultAudio.lua is missing or empty");
          }
          made.simulation = assets::ScriptPathOf(simScript);
        }
      }
    }

    if (!made.loco.empty()) {
      made.newLoco = paths::Join(work, std::to_string(row.turn) + "_" + templateName);
      if (!WriteTextFile(made.newLoco, assets::FillEngineScript(engineScript, names))) return false;
    }
    reports.InTurn([&scripts, made] { scripts = made; });
    // Once the blueprint is in place, the engine simulation's script gets the default
    // audio script and the locomotive's its new script (ahead on the pool where no row
    // before names the same script; a question in the row's turn).
    if (!made.simulation.empty()) reports.Rewrites(made.simulation, defaultAudio);
    if (!made.loco.empty()) reports.Rewrites(made.loco, made.newLoco);
    return true;
  };
  plan.afterEntry = [this, &scripts] {
    // The row's own new script has been put in place or left: it goes.
    if (!scripts.newLoco.empty()) {
      paths::InternalPath(scripts.newLoco).Remove();
      scripts.newLoco.clear();
    }
    Label5->setText(cp1252::ToQString(assets::LoweredItemCount(cp1252::FromQString(Label5->text()))));
  };
  frame.Run(plan);
}

// ---- physics hand-over -----------------------------------------------------------------

void frmAssets::mnuPhysics_Click() { HandOverPhysics(false, "mnuPhysics_Click"); }

void frmAssets::mnuPhysSteam_Click() { HandOverPhysics(true, "mnuPhysSteam_Click"); }

void frmAssets::HandOverPhysics(bool steam, const std::string& procedure) {
  RollingStockEdit frame(*this, procedure);
  if (!frame.Started()) return;
  // An open physics window holds another blueprint's values, and its save writes them
  // back: nothing is handed over until it is closed.
  if (launch::IsOpen("frmPhysics")) {
    Tell("The physics window is still open.\r\nPlease close it first, then choose this command again.",
         ui::vbExclamation);
    return;
  }
  if (!frame.HasSelection()) return;
  frame.FillRowList();
  RunStep(kModule, [&] {
    const long gridRow = S.intSelRows.Count() > 0 ? S.intSelRows(S.intSelRows.LBound()) : -1;
    if (gridRow < 0 || gridRow >= VSFG1->Rows()) return;
    const std::string cells = RowKey(*VSFG1, gridRow);
    const std::string key = cells.substr(0, cells.size() - 1);
    const size_t first = key.find('\\');
    const size_t second = first == std::string::npos ? first : key.find('\\', first + 1);
    if (cells == "\\\\\\" || !assets::KeyIsPlain(key) || second == std::string::npos) {
      Tell(RollingStockEdit::Text(444), ui::vbExclamation);
      return;
    }
    launch::PhysicsRequest request;
    request.stockName = vb::Trim(VSFG1->TextMatrix(gridRow, 3));
    const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets";
    const std::string blueprint = (assets / key).Text();
    // The physics window's save writes the blueprint back: one reached through a link
    // that leads out of the tree is not handed over.
    if (!paths::ResolvesInside(blueprint, assets.Text())) {
      Tell("The blueprint\r\n" + paths::DisplayText(blueprint) +
               "\r\nwas not handed over: " + RollingStockEdit::OutsideText(),
           ui::vbExclamation);
      return;
    }
    const std::string fileName = paths::NameOf(blueprint);
    const size_t point = fileName.rfind('.');
    const std::string stem = point == std::string::npos ? fileName : fileName.substr(0, point);
    const std::string xmlWork = WorkFile(stem + ".xml");
    std::string xml;
    const converter::Result toXml = converter::ToXml(blueprint, xmlWork);
    if (!toXml) {
      Tell("The blueprint\r\n" + paths::DisplayText(blueprint) +
               "\r\ncould not be converted to XML, so the physics window was not opened.",
           ui::vbExclamation);
      return;
    }
    ReadTextFile(xmlWork, xml);
    request.blueprintXml = xml;
    request.blueprintKept = toXml.kept;
    request.blueprintPath = blueprint;
    request.xmlStem = xmlWork.substr(0, xmlWork.size() - 3);
    request.steam = steam;
    launch::Open("frmPhysics", request);
  });
}

// ---- locomotive information picture -------------------------------------------------------

void frmAssets::Command20_Click() {
  const ProcedureScope procedure("Command20_Click");
  if (ui::MsgBox("If you have a thumbnail for this loco in the \r\nThumbnails folder, this option will allow you to"
                 "\r\nconvert it to .png and save in the LocoInformation\r\nfolder.",
                 ui::vbOKCancel + ui::vbInformation) == ui::vbCancel)
    return;
  RollingStockEdit frame(*this, "Command20_Click");
  if (!frame.Started() || !frame.HasSelection()) return;
  frame.FillRowList();
  const std::string thumbnails = paths::ProgramFile("Thumbnails");
  const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets";
  std::string converterProgram = paths::ProgramFile("show.exe");
  if (converterProgram.find(' ') != std::string::npos) converterProgram = "\"" + converterProgram + "\"";

  // The rows are read first, up to one whose key is refused: that ends the command once
  // the rows before it are done.
  struct Loco {
    std::string key, name;
  };
  std::vector<Loco> locos;
  bool refused = false;
  // Each row's picture is made off the window's thread: the picture program run on its
  // thumbnail, its PNG put in place of the row's LocoInformation\image.png. What a row
  // leaves as it was comes back with the row and is named in the closing message.
  struct Picture {
    enum Kind { Made, NoThumbnail, NotReached } kind = Made;
    std::vector<std::pair<std::string, std::string>> left{};  // file, why
  };
  const std::string outside = RollingStockEdit::OutsideText();
  const auto pictureDone = PictureDone;
  std::atomic<bool> noThumbnail{false};  // the walk ends at the first row without one
  auto make = [&](const Loco& loco) {
    Picture picture;
    if (noThumbnail) return Picture{Picture::NotReached};
    if (!paths::IsPlainName(loco.name)) {
      const std::string why = "The name \"" + loco.name + "\" cannot be used as a thumbnail's file name";
      picture.left.emplace_back((assets / loco.key).Text(), why + ", so no picture was made.");
      return picture;
    }
    const std::string jpg = paths::Join(thumbnails, loco.name + ".jpg");
    if (!FileExists(jpg)) {
      noThumbnail = true;
      return Picture{Picture::NoThumbnail};
    }
    std::string information = ((assets / loco.key).Parent() / "LocoInformation").Text();
    if (!paths::ResolvesInside(information, assets.Text())) {
      picture.left.emplace_back(information, outside);
      return picture;
    }
    if (!FolderExists(information)) fileops::MakeFolder(information);
    // A picture left by an earlier run must not stand in for this one.
    const std::string png = paths::Join(thumbnails, loco.name + ".png");
    if (FileExists(png)) fileops::DeleteFile(png);
    process::Run(converterProgram + " \"" + jpg + "\"", {.letEventsRun = false});
    if (!FileExists(png)) {
      picture.left.emplace_back(information, "No picture was made from the thumbnail " + paths::DisplayText(jpg) + ".");
      return picture;
    }
    // Put in place as the frame puts another file of a row: inside the Assets folder
    // with its links followed, without a backup.
    const std::string target = paths::Join(information, "image.png");
    if (!paths::ResolvesInside(target, assets.Text())) {
      picture.left.emplace_back(target, outside);
    } else if (const converter::ReplaceResult placed = converter::ReplaceWithoutBackup(target, png); !placed.replaced) {
      picture.left.emplace_back(target, placed.problem);
    }
    fileops::DeleteFile(png);
    return picture;
  };
  bool ended = false;  // a row without a thumbnail ended the command
  std::size_t taken = 0;
  long changed = 0;  // rows whose picture was put in place
  RunStoppable([&] {
    // Stop ends the walk after the row under way: the job sees it at once.
    const QMetaObject::Connection stop = connect(cmdStop, &QPushButton::clicked, this, [] {
      if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
    });
    const struct Disconnect {
      const QMetaObject::Connection& c;
      ~Disconnect() { QObject::disconnect(c); }
    } disconnect{stop};
    const long firstEntry = S.intSelRows.Count() > 0 ? S.intSelRows.LBound() : 0;
    const long lastEntry = S.intSelRows.Count() > 0 ? S.intSelRows.UBound() : -1;
    for (long i = firstEntry; i <= lastEntry && !refused; ++i) {  // events: the selected rows read off the grid
      const long gridRow = S.intSelRows(i);
      ui::LetEventsRunWhileBusy();
      if (gridRow < 0 || gridRow >= VSFG1->Rows()) continue;
      RunStep(kModule, [&] {
        const std::string cells = RowKey(*VSFG1, gridRow);
        const std::string key = cells.substr(0, cells.size() - 1);
        if (cells == "\\\\\\" || !assets::KeyIsPlain(key) || key.find('\\') == std::string::npos) {
          refused = true;
          return;
        }
        locos.push_back({key, vb::Trim(VSFG1->TextMatrix(gridRow, 3))});
      });
    }
    taken = walkjob::Run<Picture>(
        locos.size(), [&](std::size_t i, const work::StopFlag&) { return make(locos[i]); },
        [&](std::size_t, Picture& picture, const RuntimeError* failure) {
          if (failure) ReportError(kModule, CurrentProcedureName, failure->Number(), failure->Description());
          if (!failure && picture.kind == Picture::Made && picture.left.empty()) ++changed;
          for (const auto& [file, why] : picture.left) frame.NoteFailure(file, why);
          if (picture.kind != Picture::NoThumbnail) return true;
          ended = true;
          return false;
        },
        pictureDone, 0);
  });
  const bool stopped = !ended && taken < locos.size();
  if (ended) {
    frame.TellFailures();
    Tell("There does not appear to be a thumbnail for\r\nthis loco in your Veldane\\Thumbnails folder?",
         ui::vbExclamation);
    return;
  }
  if (stopped) {
    frame.TellFailures();
    Tell(RollingStockEdit::StoppedText(static_cast<long>(taken), static_cast<long>(locos.size()), changed,
                                       taken > 0 ? (assets / locos[taken - 1].key).Text() : std::string()),
         ui::vbInformation);
    return;
  }
  if (refused) {
    frame.TellFailures();
    Tell(RollingStockEdit::Text(444), ui::vbExclamation);
    return;
  }
  frame.TellOutcome(RollingStockEdit::Text(445));
}
