// The archive commands of the result grid's archive lists (ArchiveListCommands.h): the
// selected-row walk they share, the batch files made from the templates in Templates,
// the route name folders and the archive listing.
#include "archives/ArchiveListCommands.h"

#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <optional>
#include <utility>

#include "archives/ArchiveBatchJob.h"
#include "archives/ArchivesShared.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/archive/SevenZipCommand.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "resultgrid/frmListRS.h"


namespace {

constexpr uint32_t kRed = 0x000000FF;  // RGB(255, 0, 0) as 0x00BBGGRR
constexpr const char* kWindow = "frmListRS";
constexpr const char* kUnpacked = "All selected folders have been unpacked and files made read/write.";
constexpr const char* kBackUpAsset =
    "If you do not have a back-up of the Asset folder you are about to alter,\r\n"
    "I suggest you make one before carrying out this procedure!";
constexpr const char* kBackUpContent =
    "If you do not have a back-up of the Content folder you are about to alter,\r\n"
    "I suggest you make one before carrying out this procedure!";
// Caps the lists in message boxes so that a long run cannot make a box taller than the screen.
// With 20 lines, ListedLines shows the first 15 and then "… and 5 more".
constexpr size_t kNamedAtMost = 15;

// The archive's folder: its path up to its last "\".
std::string FolderOfArchive(const std::string& path) {
  // Cuts at the last backslash and drops it, so "C:\Sim\Assets\A\b.ap" gives "C:\Sim\Assets\A". A
  // path without a backslash gives an empty folder.
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// A path and what became of it, as a line of a message.
std::string Told(const std::string& path, const std::string& what) { return paths::DisplayText(path) + ": " + what; }

// Lines of a list for a message, at most kNamedAtMost of them, then a count.
std::string ListedLines(const std::vector<std::string>& lines) {
  // Each entry starts with its own line break, so the result can be appended straight to a heading
  // and is empty for an empty list.
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kNamedAtMost; ++i) text += "\r\n" + lines[i];
  if (lines.size() > kNamedAtMost) text += "\r\n… and " + std::to_string(lines.size() - kNamedAtMost) + " more";
  return text;
}

bool IsFile(const std::string& path) { return paths::InternalPath(path).IsFile(); }

}  // namespace

namespace archives {

// Replaces each run of five a's in a template with `value`. The search goes on behind the
// placeholder in `text`, never in the output, so a folder name that itself contains "aaaaa" is not
// filled a second time. "cd aaaaa\x" with "C:\Sim" becomes "cd C:\Sim\x"; of seven a's in a row
// the first five are replaced and two stay.
std::string FillTemplate(const std::string& text, const std::string& value) {
  std::string out;
  size_t at = 0;
  for (size_t hit; (hit = text.find("aaaaa", at)) != std::string::npos; at = hit + 5) out += text.substr(at, hit - at) + value;
  return out + text.substr(at);
}

// Builds the folder name that shows a route's readable name beside its folder: the route's folder
// name, two blanks, then the name from the properties text. An unnamed route gives just the folder
// name and the two blanks, which Command13_Click reckons with when it checks the result.
std::string RouteNameFolder(const std::string& routesFolder, const std::string& routeFolderName,
                            const std::string& propertiesText) {
  std::string name;
  // The languages are tried in this order and the first one that yields text wins, so a route
  // named in both English and German gets the English name. The position starts at 1 again for
  // each language, because the entries may stand in any order.
  for (const char* language : {"English", "French", "German"}) {
    if (!name.empty()) break;
    int32_t pos = 1;
    frmListRS::GetDetail(propertiesText, pos, language, name);
  }
  name = XmlTextShown(name);
  std::string folder = routeFolderName + "  " + name;
  // A colon cannot stand in a Windows file name but is common in route titles, so it is dropped
  // here instead of having the whole name refused later.
  folder.erase(std::remove(folder.begin(), folder.end(), ':'), folder.end());
  // Keeps the full path near the classic Windows path limit. With a routes folder of 200
  // characters, a longer name is cut to its first 40. A routes folder of more than 240 leaves
  // negative room, which is raised to 0 because the conversion to size_t would turn it into a huge
  // length.
  const long room = 240 - static_cast<long>(routesFolder.size());
  if (static_cast<long>(routesFolder.size() + 1 + folder.size()) > 240)
    folder = folder.substr(0, static_cast<size_t>(std::max(0L, room)));
  return folder;
}

// Gives the reason a row must not be worked on, or an empty string when it may be. The commands
// rely on it: they dereference BatchPathText of the row's archive and folder without a test, which
// holds only for rows that came through here.
std::string RowRefusal(const std::string& archivePath, const std::string& simulatorPath) {
  const std::string upper = cp1252::Upper(archivePath);
  // Trailing backslashes go so that exactly one can be added for the comparison below; "C:\Sim\"
  // and "C:\Sim" then judge alike.
  std::string root = cp1252::Upper(simulatorPath);
  while (!root.empty() && root.back() == '\\') root.pop_back();
  if (!upper.ends_with(".AP")) return "it is not an .ap archive";
  // The added backslash keeps "C:\Sim2\a.ap" from counting as below "C:\Sim". A path with "\..\"
  // in it is refused because it can begin with the root and still lead out of it. An empty root
  // would match far too much, so it refuses every archive.
  if (root.empty() || !upper.starts_with(root + "\\") || upper.find("\\..\\") != std::string::npos)
    return "it is not below the simulator folder";
  if (!paths::BatchPathText(archivePath)) return "its path cannot be written into a command line";
  if (!IsFile(archivePath)) return "the archive does not exist";
  return {};
}

}  // namespace archives

// The window is the QObject parent, so it deletes this object with itself, and Of can find the
// object among the window's children.
ArchiveListCommands::ArchiveListCommands(frmListRS& window) : QObject(&window), w_(window) {}

// Creates the command object for a window and wires the archive buttons to it. Calling it twice
// for one window would connect a second object, and each click would then run its command twice.
void ArchiveListCommands::Attach(frmListRS& window) {
  auto* commands = new ArchiveListCommands(window);
  struct Entry {
    QPushButton* button;
    void (ArchiveListCommands::*handler)();
  };
  for (const Entry& e : {Entry{window.Command13, &ArchiveListCommands::Command13_Click},
                         Entry{window.Command14, &ArchiveListCommands::Command14_Click},
                         Entry{window.Command15, &ArchiveListCommands::Command15_Click},
                         Entry{window.Command16, &ArchiveListCommands::Command16_Click},
                         Entry{window.Command17, &ArchiveListCommands::Command17_Click},
                         Entry{window.Command18, &ArchiveListCommands::Command18_Click},
                         Entry{window.Command19, &ArchiveListCommands::Command19_Click},
                         Entry{window.Command20, &ArchiveListCommands::Command20_Click},
                         Entry{window.Command21, &ArchiveListCommands::Command21_Click},
                         Entry{window.Command22, &ArchiveListCommands::Command22_Click},
                         Entry{window.Command24, &ArchiveListCommands::Command24_Click}}) {
    e.button->setEnabled(true);
    // `commands` is the context object of the connection, so Qt drops the connection when that
    // object is destroyed and the captured pointer is not used afterwards.
    QObject::connect(e.button, &QPushButton::clicked, commands, [commands, h = e.handler] { (commands->*h)(); });
  }
}

// Gives null for a window that Attach has not been called for.
ArchiveListCommands* ArchiveListCommands::Of(frmListRS& window) { return window.findChild<ArchiveListCommands*>(); }

// ---- the frame the commands share -----------------------------------------------------------

bool ArchiveListCommands::Confirm(const std::string& text, int icon) {
  // Only OK counts as consent; Cancel, or closing the box, leaves everything untouched.
  return ui::MsgBox(text, ui::vbOKCancel + icon, ui::kProgramTitle) == ui::vbOK;
}

// One archive command at a time, under the busy guard: the window's other buttons are
// disabled, the user's input waits except on the progress panel's Cancel and in the
// message boxes the command shows; every way out restores the pointer and the buttons.
bool ArchiveListCommands::RunArchiveCommand(const std::function<void(Tally&)>& body) {
  // False means that another command was running and `body` was not called. True says only that
  // `body` was called, not that it succeeded or ran to its end.
  if (w_.CheckCommandRunning()) return false;
  w_.SetCheckCommandRunning(true);
  std::vector<std::pair<QPushButton*, bool>> states;
  for (QPushButton* b : w_.findChildren<QPushButton*>()) {
    // The Cancel button must stay usable while the command runs, so it is neither disabled nor
    // remembered. The others are kept with their present state, so that a button that was already
    // disabled does not come back enabled.
    if (b == w_.el->CancelButton) continue;
    states.emplace_back(b, b->isEnabled());
    b->setEnabled(false);
  }
  Tally tally;
  {
    ui::BusyScope::Options guard;
    // The pointer is set on the window itself below instead, so that CommonEnding can take it off
    // again before its message box, while the guard is still in force.
    guard.waitCursor = false;
    guard.allowed = {w_.el->CancelButton};
    ui::BusyScope busy(guard);
    // The panel's Cancel (and a close, which the grid turns into it) stops the running
    // job too.
    const struct Cancel {
      // The connected lambda holds a reference to `busy`. This object is declared after `busy` and
      // so is destroyed before it, which cuts the connection while the scope still exists, also
      // when an exception passes through.
      QMetaObject::Connection c;
      ~Cancel() { QObject::disconnect(c); }
    } cancel{QObject::connect(w_.el->CancelButton, &QPushButton::clicked, &w_, [&busy] { busy.RequestAbort(); })};
    w_.setCursor(Qt::WaitCursor);
    // Clears a cancel left over from an earlier command; otherwise this one would count as
    // cancelled from the start.
    w_.el->ResetCancel();
    w_.el->SetPercent(0);
    w_.el->SetCaption("");
    w_.el->CancelButton->show();
    // A failure of the body is reported here and goes no further, so the panel is hidden and the
    // buttons, the pointer and the running flag are restored below.
    try {
      body(tally);
    } catch (const RuntimeError& e) {
      ReportError(kWindow, e);
    } catch (const std::exception& e) {
      ReportError(kWindow, CurrentProcedureName, 0, e.what());
    }
    tally.cancelled = tally.cancelled || w_.el->CancelRequested();
    w_.el->CancelButton->hide();
    w_.el->hide();
  }
  for (auto& [b, enabled] : states) b->setEnabled(enabled);
  w_.unsetCursor();
  w_.SetCheckCommandRunning(false);
  return true;
}

namespace {

// Moves a batch result into a tally: each line the runner does not support becomes a failure
// entry, and a stopped run marks the tally as cancelled. An earlier cancel is kept, as the flag is
// only ever set here.
void Take(const batch::Result& result, ArchiveListCommands::Tally& tally) {
  for (const std::string& line : result.unsupported) tally.failed.push_back("not run: " + line);
  if (result.stopped) tally.cancelled = true;
}

}  // namespace

// What the walk's job hands to the window's thread, in order.
struct ArchiveListCommands::WalkHeard {
  // The kind decides which fields count: Reached fills gridRow and archive, Caption archive,
  // Percent percent and Failure failure. The rest keep their defaults.
  enum class Kind { Reached, Caption, Percent, Failure } kind = Kind::Percent;
  long gridRow = -1;
  std::string archive{};  // Reached: the row's archive; Caption: the archive a 7-Zip line ran on
  int percent = 0;
  std::optional<RuntimeError> failure{};  // a failure of the row's work, logged as RunStep logs it
};

// What a row's work is given to run commands with. It lives on the job's side of the walk, so it
// holds its own copies of the two folders, writes to the job's tally and reaches the window only
// through the channel. Code that uses it must not touch widgets or the window's tally.
class ArchiveListCommands::RowJob {
 public:
  RowJob(work::Channel<WalkHeard>& out, Tally& tally, std::string programFolder, std::string simulator)
      : tally(tally), programFolder(std::move(programFolder)), simulator(std::move(simulator)), out_(out) {}

  // Writes `<program folder>\<batchName>` and runs it; what it could not do goes to the tally.
  void RunBatch(const std::string& batchName, const std::string& text) {
    const std::string file = paths::Join(programFolder, batchName);
    try {
      // If the write fails, the method returns without running anything, since a batch file left
      // from an earlier row or run would otherwise be executed in place of this one.
      fileops::ReplaceFileBytes(paths::ToNative(file), text);
    } catch (const RuntimeError& e) {
      tally.failed.push_back(Told(file, "the batch file cannot be written (" + e.Description() + ")"));
      return;
    }
    const batch::Result result =
        Run(programFolder, [&](const batch::Options& options) { return batch::RunBatchFile(file, options); });
    if (!result.started) tally.failed.push_back(Told(file, "the batch file cannot be read"));
  }
  // Runs one command line as the command interpreter would, from `folder`.
  void RunLine(const std::string& line, const std::string& folder) {
    Run(folder, [&](const batch::Options& options) { return batch::RunCommandLine(line, options); });
  }

  Tally& tally;  // the job's own
  const std::string programFolder, simulator;

 private:
  // As ArchiveListCommands::RunBatchJob, here in the job: each 7-Zip line's archive is
  // named on the panel, a question asked on the window's thread, the panel's Cancel seen.
  batch::Result Run(const std::string& folder, const std::function<batch::Result(const batch::Options&)>& run) {
    // Work may change files in the working folder and below the simulator folder. Cancel is
    // honoured both between lines and inside an archive.
    const batch::Result result = archives::RunBatchHere(
        {.workingFolder = folder,
         .changeableFolders = {folder, simulator},
         .stopBetweenLines = true,
         .stopInsideArchive = true},
        run,
        {.heard =
             [this](const archive::CommandResult& r) {
               if (!r.archivePath.empty())
                 out_.Report({.kind = WalkHeard::Kind::Caption, .archive = r.archivePath});
               // 255 is 7-Zip's exit code for a process stopped by the user. It is also non-zero,
               // so a stopped archive appears among the failures as well as setting the cancelled
               // flag.
               if (r.exitCode == 255) tally.cancelled = true;  // the line was stopped
               if (r.exitCode != 0)
                 tally.failed.push_back(r.archivePath.empty() ? "7-Zip: " + r.problem : Told(r.archivePath, r.problem));
             },
         .ask = [this](std::function<int()> question) { return out_.Ask(std::move(question)); },
         .stopped = [this] { return out_.Stopped(); }});
    Take(result, tally);
    return result;
  }

  work::Channel<WalkHeard>& out_;
};

// Runs `perRow` for each usable selected row, in three parts: the paths are read from the grid on
// the window's thread, the rows are worked through in a job, and the job's reports come back to
// the window's thread in order. `perRow` therefore runs in the job and must leave widgets alone,
// while `reached` runs on the window's thread and may change the grid. A busy scope must be open,
// which RunArchiveCommand sees to.
void ArchiveListCommands::WalkSelectedRows(Tally& tally, const std::function<void(const Row&, RowJob&)>& perRow,
                                           const std::function<void(long gridRow)>& reached) {
  FlexGrid* grid = w_.List1;
  rowList_.clear();
  const long n = grid->SelectedRows();
  for (long i = 0; i < n; ++i) rowList_.push_back(grid->SelectedRow(i));
  // The paths are read here, where the grid lives (read in place: moving the grid's
  // current cell for each would repaint it per row); blank rows are passed over.
  struct Selected {
    // The place counts blank rows too, so that the percentage refers to the whole selection. With
    // four rows selected and the second blank, finishing the third gives (2 + 1) * 100 / 4 = 75.
    size_t place;  // in the row list
    long gridRow;
    std::string path;
  };
  std::vector<Selected> rows;
  for (size_t i = 0; i < rowList_.size(); ++i) {
    const long r = rowList_[i];
    // A row number that no longer fits the grid, or a row that is not selected any more, is passed
    // over without an entry in the tally.
    if (r < 0 || r >= grid->Rows() || !grid->IsSelected(r)) continue;
    std::string path = vb::Trim(grid->TextMatrix(r, 0));
    if (!path.empty()) rows.push_back({i, r, std::move(path)});
  }
  const size_t total = std::max<size_t>(1, rowList_.size());
  // The job writes to this separate tally, so that the two threads do not share the caller's. It
  // is merged after RunJob has returned, when the job no longer writes.
  Tally own;
  work::RunJob<WalkHeard>(
      *ui::BusyScope::Current(),
      [&, programFolder = paths::ProgramFolder(), simulator = std::string(SimulatorPath)](
          work::Channel<WalkHeard>& out) {
        RowJob job(out, own, programFolder, simulator);
        for (const Selected& s : rows) {
          // The stop is looked for before each row. A stop during the last row is not seen here;
          // it reaches the tally through the result of the command that was running.
          if (out.Stopped()) {
            own.cancelled = true;
            break;
          }
          // A refused row sends neither Reached nor Percent, so the bar stands still for it; the
          // next row that is worked on takes it into account through its place.
          if (const std::string why = archives::RowRefusal(s.path, simulator); !why.empty()) {
            own.skipped.push_back(Told(s.path, why));
            continue;
          }
          // Sent before the work starts, so that the panel and SelectedArchive name this row ahead
          // of any caption or failure that its work reports.
          out.Report({.kind = WalkHeard::Kind::Reached, .gridRow = s.gridRow, .archive = s.path});
          try {
            perRow({s.path, FolderOfArchive(s.path)}, job);
          } catch (const RuntimeError& e) {
            // A RuntimeError ends only this row: it is handed over to be reported and the loop
            // goes on with the next one. The percentage is still sent, so a failed row counts as
            // dealt with.
            out.Report({.kind = WalkHeard::Kind::Failure, .failure = e});
          }
          out.Report({.kind = WalkHeard::Kind::Percent, .percent = static_cast<int>((s.place + 1) * 100 / total)});
        }
      },
      [&](std::vector<WalkHeard>& heard) {
        for (const WalkHeard& h : heard) {
          switch (h.kind) {
            case WalkHeard::Kind::Reached:
              // The shared selection is set here and not in the job, because this callback runs on
              // the window's thread.
              SelectedArchive = h.archive;
              SelectedArchivePending = true;
              if (reached) reached(h.gridRow);
              w_.el->show();
              w_.el->SetCaption(paths::DisplayText(h.archive));
              break;
            case WalkHeard::Kind::Caption:
              w_.el->SetCaption(paths::DisplayText(h.archive));
              break;
            case WalkHeard::Kind::Percent:
              w_.el->SetPercent(h.percent);
              break;
            case WalkHeard::Kind::Failure:
              ReportError(kWindow, *h.failure);
              break;
          }
        }
      });
  // Appended, not assigned, so that entries the caller's tally already held survive the walk.
  tally.skipped.insert(tally.skipped.end(), own.skipped.begin(), own.skipped.end());
  tally.failed.insert(tally.failed.end(), own.failed.begin(), own.failed.end());
  tally.cancelled = tally.cancelled || own.cancelled;
}

// The counterpart of RowJob::Run for commands that run a single batch from the window's side. It
// returns when the batch has ended, and its reports write to the panel directly, where the row job
// has to go through the channel.
batch::Result ArchiveListCommands::RunBatchJob(const std::string& folder, Tally& tally,
                                               const std::function<batch::Result(const batch::Options&)>& run) {
  ListProgressPanel* panel = w_.el;
  // The batch files unpack into the simulator's folders and make their files writable. A
  // stop reaches into the archive in hand: it ends after its last whole file (the file
  // being written is dropped, whatever stood in its place stays as it was).
  const batch::Result result = archives::RunBatchJob(
      *ui::BusyScope::Current(),
      {.workingFolder = folder,
       .changeableFolders = {folder, SimulatorPath},
       .stopBetweenLines = true,
       .stopInsideArchive = true},
      run, [&](const archive::CommandResult& r) {
        if (!r.archivePath.empty()) panel->SetCaption(paths::DisplayText(r.archivePath));
        if (r.exitCode == 255) tally.cancelled = true;  // the line was stopped
        if (r.exitCode != 0)
          tally.failed.push_back(r.archivePath.empty() ? "7-Zip: " + r.problem : Told(r.archivePath, r.problem));
      });
  Take(result, tally);
  return result;
}

// Writes the batch file into the program folder and runs it from there. Failures land in the tally
// and are not thrown, so the caller has to look at the tally before it reports success.
void ArchiveListCommands::RunBatch(const std::string& batchName, const std::string& text, Tally& tally) {
  const std::string file = paths::ProgramFile(batchName);
  try {
    // An empty batch (no usable row) is written too: it stands for this run.
    fileops::ReplaceFileBytes(paths::ToNative(file), text);
  } catch (const RuntimeError& e) {
    tally.failed.push_back(Told(file, "the batch file cannot be written (" + e.Description() + ")"));
    return;
  }
  const batch::Result result = RunBatchJob(paths::ProgramFolder(), tally, [&](const batch::Options& options) {
    return batch::RunBatchFile(file, options);
  });
  if (!result.started) tally.failed.push_back(Told(file, "the batch file cannot be read"));
}

// An empty result means that the user has already been told, so callers just return. A missing
// file and an empty one are treated alike, since an empty template would run a batch that does
// nothing.
std::optional<std::string> ArchiveListCommands::ReadTemplate(const std::string& templateName) {
  const std::string file = paths::ProgramFile("Templates\\" + templateName);
  std::string text;
  if (IsFile(file)) ReadTextFile(file, text);
  if (text.empty()) {
    ui::MsgBox("The template " + paths::DisplayText(file) + " is missing or empty: nothing has been extracted.",
               ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return std::nullopt;
  }
  return text;
}

void ArchiveListCommands::CommonEnding(const std::string& message, const Tally& tally) {
  // The wait pointer goes first, because the message box below is answered while the command is
  // still open.
  w_.unsetCursor();
  std::string text = message;
  if (tally.cancelled)
    text += "\r\n\r\nCancelled: an archive stopped part way keeps the files it had written whole; the archives "
            "after it were not touched.";
  if (!tally.failed.empty())
    text += "\r\n\r\nThese archives or lines were not wholly done:" + ListedLines(tally.failed);
  if (!tally.skipped.empty())
    text += "\r\n\r\n" + std::to_string(tally.skipped.size()) + " selected rows were skipped:" + ListedLines(tally.skipped);
  // One failure, one skipped row or a cancel is enough to turn the information icon into a
  // warning.
  const bool clean = tally.failed.empty() && tally.skipped.empty() && !tally.cancelled;
  ui::MsgBox(text, ui::vbOKOnly + (clean ? ui::vbInformation : ui::vbExclamation), ui::kProgramTitle);
  w_.Command12->hide();
}

// ---- unpack ---------------------------------------------------------------------------------------

void ArchiveListCommands::Command14_Click() {
  const ProcedureScope procedure("Command14_Click");
  // Asked before the confirmation so that no question appears while another command runs.
  // RunArchiveCommand asks once more, since it is what actually claims the running flag.
  if (w_.CheckCommandRunning()) return;
  if (!Confirm("This will unpack all selected .ap files into their correct folders using 7zip\r\n"
               "If you do not have a back-up of the Asset and Content you are about to alter,\r\n"
               "I suggest you make one before carrying out this procedure!",
               ui::vbExclamation))
    return;
  RunArchiveCommand([&](Tally& tally) {
    // If the program's own path cannot be written into a command line, the bare name is used and
    // finding 7za.exe is left to the command search.
    const std::string sevenZip = paths::BatchPathText(paths::ProgramFile("7za.exe")).value_or("7za.exe");
    WalkSelectedRows(
        tally,
        [&sevenZip](const Row& row, RowJob& job) {
          // Both paths passed the batch-path rule with the row.
          const std::string archive = *paths::BatchPathText(row.path), folder = *paths::BatchPathText(row.folder);
          // The x command keeps the folder structure stored in the archive, -aoa overwrites
          // existing files without asking and -o sets the target. For "C:\Sim\Assets\A\b.ap" the
          // files go below "C:\Sim\Assets\A", the folder the archive lies in.
          job.RunLine("\"" + sevenZip + "\" x \"" + archive + "\" -aoa -o\"" + folder + "\" -r", row.folder);
          // A stopped archive's files are left as they are.
          if (job.tally.cancelled) return;
          // Clears the read-only attribute on everything below the archive's folder, subfolders
          // included, and not just on the files that were unpacked.
          job.RunLine("ATTRIB -R \"" + folder + "\\*.*\" /s /d", row.folder);
        },
        [this](long gridRow) {
          // The red mark is taken off when the row's turn comes, before its result is known.
          // Refused rows never get here and stay red.
          if (w_.List1->CellForeColor(gridRow, 0) == kRed) w_.List1->SetCellForeColor(gridRow, 0, 0);
        });
    CommonEnding(kUnpacked, tally);
  });
}

// ---- template batches ---------------------------------------------------------------------------

void ArchiveListCommands::PerArchiveTemplate(const char* procedureName, const std::string& confirmation,
                                             const std::string& templateName, const std::string& batchName) {
  // Runs a template once for each selected archive, with the placeholder standing for the
  // archive's folder. Each row overwrites the same batch file, so after the run it holds the text
  // of the last row worked on.
  const ProcedureScope procedure(procedureName);
  if (w_.CheckCommandRunning()) return;
  if (!Confirm(confirmation, ui::vbExclamation)) return;
  // This first read only checks that the template is there, so that a missing one is told once,
  // before any row is touched. Its text is not used further.
  const std::optional<std::string> text = ReadTemplate(templateName);
  if (!text) return;
  RunArchiveCommand([&](Tally& tally) {
    const std::string file = paths::ProgramFile("Templates\\" + templateName);
    WalkSelectedRows(tally, [&file, &batchName](const Row& row, RowJob& job) {
      // The template is read afresh for each archive, as a user may change it meanwhile.
      std::string again;
      ReadTextFile(file, again);
      job.RunBatch(batchName, archives::FillTemplate(again, *paths::BatchPathText(row.folder)));
    });
    CommonEnding(kUnpacked, tally);
  });
}

void ArchiveListCommands::AllArchivesTemplate(const std::string& confirmation, const std::string& templateName,
                                              const std::string& batchName) {
  // Runs a template a single time, with the placeholder standing for the simulator folder. The
  // rows selected in the grid play no part.
  if (w_.CheckCommandRunning()) return;
  if (!Confirm(confirmation, ui::vbInformation)) return;
  const std::optional<std::string> sim = paths::BatchPathText(SimulatorPath);
  // A blank simulator folder is refused as well, because it would fill the placeholders with
  // nothing and turn the template's paths into different ones.
  if (!sim || vb::Trim(SimulatorPath).empty()) {
    ui::MsgBox("The simulator folder " + paths::DisplayText(SimulatorPath) +
                   " cannot be written into a batch file: nothing has been extracted.",
               ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const std::optional<std::string> text = ReadTemplate(templateName);
  if (!text) return;
  RunArchiveCommand([&](Tally& tally) {
    w_.el->show();
    RunBatch(batchName, archives::FillTemplate(*text, *sim), tally);
    // The command itself ends without a message; what could not be done is still told.
    if (!tally.failed.empty() || tally.cancelled) {
      std::string message = tally.cancelled ? "Cancelled." : "The extraction has ended.";
      if (!tally.failed.empty()) message += "\r\n\r\nThese archives or lines were not wholly done:" + ListedLines(tally.failed);
      ui::MsgBox(message, ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    }
  });
}

void ArchiveListCommands::Command15_Click() {
  AllArchivesTemplate("This option will extract all Rolling-stock files from all .ap\r\n"
                      "files in Assets and place them in the appropriate \r\n"
                      "Railworks\\Assets\\Provider\\Product folder,\r\n"
                      "overwriting existing files without prompting",
                      "APBatch1.txt", "APBatch1.bat");
}

void ArchiveListCommands::Command16_Click() {
  AllArchivesTemplate("This option will extract all Scenario files from all .ap\r\n"
                      "files in Content and place them in the appropriate \r\n"
                      "Railworks\\Content\\Routes folder,\r\n"
                      "overwriting existing files without prompting",
                      "APBatch2.txt", "APBatch2.bat");
}

void ArchiveListCommands::Command17_Click() {
  PerArchiveTemplate("Command17_Click",
                     std::string("This will unpack all rolling-stock from selected .ap files into their correct folders\r\n") +
                         kBackUpAsset,
                     "APBatch3.txt", "APBatch3.bat");
}

void ArchiveListCommands::Command18_Click() {
  PerArchiveTemplate("Command18_Click",
                     std::string("This will unpack all Scenarios from selected .ap files into their correct folders\r\n") +
                         kBackUpContent,
                     "APBatch4.txt", "APBatch4.bat");
}

void ArchiveListCommands::Command20_Click() {
  PerArchiveTemplate(
      "Command20_Click",
      std::string("This will unpack all Locomotive .geopcdx files from .ap files into their correct folders\r\n") +
          kBackUpAsset,
      "APBatch6.txt", "APBatch6.bat");
}

void ArchiveListCommands::Command24_Click() {
  PerArchiveTemplate(
      "Command24_Click",
      std::string("This will unpack all rolling stock .bin files from .ap files into their correct folders\r\n") +
          kBackUpAsset,
      "apbatch8.txt", "apbatch8.bat");
}

// ---- route properties -------------------------------------------------------------------------------

void ArchiveListCommands::Command13_Click() {
  // Works in two stages: a batch extracts the property files below the simulator folder, then each
  // route folder's file is read and an empty folder carrying the route's name is made beside it.
  if (w_.CheckCommandRunning()) return;
  if (!Confirm("This option will extract RouteProperties.xml files from all .ap\r\n"
               "files in Content and place them in the appropriate \r\n"
               "Railworks\\Content\\Routes folder, plus add a \r\n"
               "'RouteName.txt' file for each route",
               ui::vbInformation))
    return;
  const std::optional<std::string> sim = paths::BatchPathText(SimulatorPath);
  if (!sim || vb::Trim(SimulatorPath).empty()) {
    ui::MsgBox("The simulator folder " + paths::DisplayText(SimulatorPath) +
                   " cannot be written into a batch file: nothing has been extracted.",
               ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const std::optional<std::string> text = ReadTemplate("APBatch9.txt");
  if (!text) return;
  RunArchiveCommand([&](Tally& tally) {
    w_.el->show();
    RunBatch("APBatch9.bat", archives::FillTemplate(*text, *sim), tally);
    // After a cancel the property files may be incomplete, so the naming stage is left out
    // altogether.
    if (tally.cancelled) {
      std::string message = "Cancelled: no route name has been added.";
      if (!tally.failed.empty()) message += "\r\n\r\nThese archives or lines were not wholly done:" + ListedLines(tally.failed);
      ui::MsgBox(message, ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
      return;
    }
    w_.Dir1->SetPath(paths::Join(SimulatorPath, "Content\\Routes"));
    const std::string routes = w_.Dir1->Path();
    // The extraction may have added route folders, so the list is read again before it is taken
    // over.
    w_.Dir1->Refresh();
    // The route folders (handed over whole, not copied out one by one) are read and the
    // name folders made off the window's thread.
    const ui::DirListBox::Listing subFolders = w_.Dir1->Listed();
    // Gives back one line for each route that got no name folder because of a failure. The stop
    // flag is not consulted, so once begun the loop goes through all the folders.
    const std::vector<std::string> notNamed = work::OffThread([&](const work::StopFlag&) {
      std::vector<std::string> refused;
      for (size_t i = 0; i < subFolders.count; ++i) {
        const std::string route = subFolders.Path(i);
        const std::string properties = paths::Join(route, "Routeproperties.xml");
        // A folder without a properties file is passed over silently. The name folders made by an
        // earlier run fall out here too, since they are created empty.
        if (!FileExists(properties)) continue;
        std::string xml;
        std::string name;
        try {
          ReadTextFile(properties, xml);
          name = archives::RouteNameFolder(routes, paths::NameOf(route), xml);
        } catch (const RuntimeError& e) {
          refused.push_back(Told(route, "its RouteProperties.xml cannot be read (" + e.Description() + ")"));
          continue;
        }
        // A route without a name gives "<folder>  " (the two blanks stay, as the name folders
        // are made); the rest must be a name Windows accepts.
        std::string core = name;
        while (!core.empty() && core.back() == ' ') core.pop_back();
        if (!paths::IsPlainName(core)) {
          refused.push_back(Told(route, "the folder name \"" + name + "\" cannot be made"));
          continue;
        }
        const paths::InternalPath folder = paths::InternalPath(routes) / name;
        std::error_code ec;
        // A folder that is there already is no failure, so the command can be repeated without
        // filling the message with routes that are named.
        if (folder.IsFolder()) continue;
        folder.CreateFolder(ec);
        // The error code form is used so that one folder that cannot be made is noted and the
        // remaining routes still get theirs.
        if (ec) refused.push_back(Told(route, "the folder \"" + name + "\" cannot be made (" + ec.message() + ")"));
      }
      return refused;
    });
    std::string message = "All RouteProperties.xml files have been extracted and\r\n"
                          "Route Names added in the Routes folder where possible";
    if (!tally.failed.empty()) message += "\r\n\r\nThese archives or lines were not wholly done:" + ListedLines(tally.failed);
    if (!notNamed.empty()) message += "\r\n\r\nThese routes got no name folder:" + ListedLines(notNamed);
    const bool clean = tally.failed.empty() && notNamed.empty();
    ui::MsgBox(message, ui::vbOKOnly + (clean ? ui::vbInformation : ui::vbExclamation), ui::kProgramTitle);
  });
}

void ArchiveListCommands::Command21_Click() {
  const ProcedureScope procedure("Command21_Click");
  if (w_.CheckCommandRunning()) return;
  if (!Confirm("This will unpack all RouteProperties.xml files from selected .ap files into their correct folders\r\n" +
                   std::string(kBackUpContent),
               ui::vbExclamation))
    return;
  RunArchiveCommand([&](Tally& tally) {
    // The walk only collects text here and runs nothing itself. The lambda appends to it in the
    // job, and it is read after WalkSelectedRows has returned, so the two do not overlap.
    std::string text;
    WalkSelectedRows(tally, [&text](const Row& row, RowJob&) {
      const std::string d = *paths::BatchPathText(row.folder);
      text += "\r\n";
      // The e command drops stored folder paths, so RouteProperties.xml lands directly in the
      // folder, and -y answers the overwrite question. The line names MainContent.ap in the row's
      // folder, not the selected archive; Command22_Click selects the rows this suits.
      text += "7za e -y -o\"" + d + "\" \"" + d + "\\MainContent.ap\" \"RouteProperties.xml\"\r\n";
      text += "ATTRIB -R \"" + d + "\\*.*\" /s\r\n";
    });
    // A cancelled walk leaves the text covering only some of the rows, so the batch is then
    // neither written nor run.
    if (!tally.cancelled) RunBatch("APBatch7.bat", text, tally);
    CommonEnding(kUnpacked, tally);
  });
}

void ArchiveListCommands::Command22_Click() {
  FlexGrid* grid = w_.List1;
  // The rows are collected first and the selection is changed afterwards, so that a list without a
  // match keeps the user's selection.
  std::vector<long> routeRows;
  const long first = grid->FixedRows();
  for (long r = first; r < grid->Rows(); ++r) {
    grid->SetRow(r);
    grid->SetCol(0);
    if (vb::Trim(grid->Text()).ends_with("MainContent.ap")) routeRows.push_back(r);
  }
  if (routeRows.empty()) return;  // nothing to select: the selection stays as it was
  for (long r = first; r < grid->Rows(); ++r) grid->SetIsSelected(r, false);
  for (long r : routeRows) grid->SetIsSelected(r, true);
}

// ---- listing ----------------------------------------------------------------------------------------

void ArchiveListCommands::Command19_Click() {
  const ProcedureScope procedure("Command19_Click");
  if (w_.CheckCommandRunning()) return;
  if (!Confirm("This will list all files in the selected .ap file.", ui::vbExclamation)) return;
  // These outlive the command: its own tally is gone once RunArchiveCommand returns, so the
  // refusal of the row is kept here for the message below. `listed` stays false on each early
  // return and is set only after the batch has been run.
  std::string listing;
  bool listed = false;
  Tally tally;
  RunArchiveCommand([&](Tally& t) {
    const std::string listFile = paths::Join(workfolder::Ensure(kWorkFolder), "List.txt");
    fileops::DeleteFile(listFile);  // never an earlier archive's listing
    FlexGrid* grid = w_.List1;
    if (grid->SelectedRows() < 1) return;
    // Just the first selected row is listed, however many are selected.
    const long r = grid->SelectedRow(0);
    if (r < 0 || r >= grid->Rows()) return;
    grid->SetRow(r);
    grid->SetCol(0);
    const std::string path = vb::Trim(grid->Text());
    if (!grid->IsSelected(r) || path.empty()) return;
    if (const std::string why = archives::RowRefusal(path, SimulatorPath); !why.empty()) {
      tally.skipped.push_back(Told(path, why));
      return;
    }
    SelectedArchive = path;
    SelectedArchivePending = true;
    // 7-Zip's listing, or its error text when it cannot list the archive, goes to List.txt.
    const std::string line = "\"" + *paths::BatchPathText(paths::ProgramFile("7za.exe")) + "\" l \"" +
                             *paths::BatchPathText(path) + "\" > \"" +
                             *paths::BatchPathText(listFile) + "\"\r\n";
    RunBatch("APBatch5.bat", line, t);
    std::string text;
    if (IsFile(listFile)) ReadTextFile(listFile, text);
    listing = text;
    listed = true;
  });
  if (!listed) {
    std::string message = "No archive has been listed: select the row of an .ap file first.";
    if (!tally.skipped.empty()) message = "No archive has been listed:" + ListedLines(tally.skipped);
    ui::MsgBox(message, ui::vbOKOnly + ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // The report is opened only now, after RunArchiveCommand has closed its busy scope; inside that
  // scope the user's input to the window would have been held back.
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(listing);
  ui::ShowModal<frmReport>();
}
