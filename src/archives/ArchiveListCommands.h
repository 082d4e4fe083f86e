#pragma once
// The archive commands of the result grid's archive lists (modes 11 and 14), one set for
// each grid window (a child object of it), attached by ArchivesLaunchers.cpp as every
// grid window loads:
//   Command13  RouteProperties.xml of every route, and a folder named after each route
//   Command14  unpack the selected archives into their own folders
//   Command15  rolling stock of every archive below Assets       (APBatch1)
//   Command16  scenarios of every archive below Content          (APBatch2)
//   Command17  rolling stock of the selected archives' folders   (APBatch3)
//   Command18  scenarios of the selected archives' folders       (APBatch4)
//   Command19  list the first selected archive in the report window (APBatch5)
//   Command20  locomotive geometry of the selected archives' folders (APBatch6)
//   Command21  RouteProperties.xml of the selected route archives (APBatch7)
//   Command22  select the route archives (MainContent.ap)
//   Command24  rolling-stock blueprints of the selected archives' folders (apbatch8)
// The 7-Zip lines of the commands and of their batch files are carried out through the
// archive layer (platform/SevenZipCommand.h). Each command reaches only rows that name
// an existing .ap file below the simulator folder whose path a batch line can hold; the
// others are skipped and named at the end, with every archive that was not unpacked.
//
// One command runs at a time (RunArchiveCommand): a busy guard that lets only the
// progress panel's Cancel through, the grid's other buttons off and
// CheckCommandRunning() true, so a close of the grid is the command's Cancel. Each batch
// file and each row's line runs as a job through archives::RunBatchJob, in the program's
// folder or the archive's, changing files only there and in the simulator's folder; its
// questions are asked on the window's thread and each archive heard is named on the
// progress panel. Cancel is the guard's Abort: seen between the lines of a batch file,
// between the selected rows, and inside the archive in hand, which keeps the files it
// had written whole. One closing message names the cancel, the lines or archives not
// wholly done and the rows skipped.
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/batch/BatchRunner.h"

class frmListRS;

namespace archives {

// The name folder's name of a route: its folder's name, two blanks and its display
// name, every ":" removed, cut so that `<routesFolder>\<name>` has at most 241
// characters. The display name is the first non-empty English, French or German
// element of the properties text, decoded.
std::string RouteNameFolder(const std::string& routesFolder, const std::string& routeFolderName,
                            const std::string& propertiesText);

// The template text with every "aaaaa" replaced by `value`, left to right.
std::string FillTemplate(const std::string& text, const std::string& value);

// Why a grid row may not reach a batch or command line (empty when it may): it must
// name an existing ".ap" file below the simulator folder that a batch line can hold.
std::string RowRefusal(const std::string& archivePath, const std::string& simulatorPath);

}  // namespace archives

class ArchiveListCommands : public QObject {
  Q_OBJECT

 public:
  explicit ArchiveListCommands(frmListRS& window);

  // The commands' work folder below TempFiles (workfolder::): an archive's listing, List.txt.
  static constexpr const char* kWorkFolder = "ArchiveList";

  // Makes the window's set and connects and enables its buttons.
  static void Attach(frmListRS& window);
  // The window's set (nullptr when none was attached).
  static ArchiveListCommands* Of(frmListRS& window);

  void Command13_Click();
  void Command14_Click();
  void Command15_Click();
  void Command16_Click();
  void Command17_Click();
  void Command18_Click();
  void Command19_Click();
  void Command20_Click();
  void Command21_Click();
  void Command22_Click();
  void Command24_Click();

  // What one command met, told at its end.
  struct Tally {
    std::vector<std::string> skipped;  // rows that reached no command line, with the reason
    std::vector<std::string> failed;   // archives not (wholly) unpacked, lines not run
    bool cancelled = false;
  };

 private:
  struct Row {
    std::string path;    // the archive
    std::string folder;  // its folder
  };
  // Runs a command under the busy guard with the progress panel's Cancel let through;
  // false when an archive command runs already.
  bool RunArchiveCommand(const std::function<void(Tally&)>& body);
  // A selected row's work in the walk's job on a worker: its batch files and lines run
  // there (its RunBatch as RunBatch below, its RunLine one command line), what they met
  // kept in the job's own tally.
  class RowJob;
  struct WalkHeard;  // what the walk's job hands to the window's thread
  // The selected-row walk, one job on a worker: the row list and the rows' paths are read
  // off the grid here; in the job each row is tested (refused rows counted), handed over
  // (the window names it as the selected archive and on the progress panel, and runs
  // `reached` for its grid row) and worked by `perRow`, the share done reported after it.
  // The panel's Cancel ends the walk between rows and the line in hand inside its archive;
  // what the job's tally kept joins `tally` at the end.
  void WalkSelectedRows(Tally& tally, const std::function<void(const Row&, RowJob&)>& perRow,
                        const std::function<void(long gridRow)>& reached = {});
  // Writes `<program folder>\<batchName>` and runs it; what it could not do goes to the tally.
  void RunBatch(const std::string& batchName, const std::string& text, Tally& tally);
  // Runs `run` (a batch file or one line, given the options) as a job on a worker from
  // `folder`: its 7-Zip lines are carried out there, its questions asked on the window's
  // thread, each archive heard named on the progress panel and what failed kept in the
  // tally (with the lines not run, the result's); the guard's Abort (the panel's Cancel)
  // ends it after the current line, or inside the archive in hand after its last whole
  // file.
  batch::Result RunBatchJob(const std::string& folder, Tally& tally,
                            const std::function<batch::Result(const batch::Options&)>& run);
  // The per-archive template members.
  void PerArchiveTemplate(const char* procedure, const std::string& confirmation, const std::string& templateName,
                          const std::string& batchName);
  void AllArchivesTemplate(const std::string& confirmation, const std::string& templateName,
                           const std::string& batchName);
  // The template's text, or nothing (and the user told) when it is missing.
  std::optional<std::string> ReadTemplate(const std::string& templateName);
  void CommonEnding(const std::string& message, const Tally& tally);
  bool Confirm(const std::string& text, int icon);

  frmListRS& w_;
  std::vector<long> rowList_;
};
