// "Make Better Snow": every selected texture is overwritten with the deep-snow texture
// that comes with the program (Templates\Snow000_Deep.TgPcDx). The copy lines are
// gathered row by row, the progress display counting the rows, and snow.bat runs them
// once at the end as a job on a worker, the progress display counting the copies. Only
// existing .TgPcDx files inside the simulator's Assets folder are overwritten; every
// other selected row is named in the closing message.
#include <QAction>
#include <QProgressBar>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "assets/RollingStockEdit.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/batch/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;

namespace {

bool IsTexture(const std::string& path) {
  const std::string lower = cp1252::Lower(path);
  return lower.size() > 7 && lower.ends_with(".tgpcdx");
}

}  // namespace

void frmAssets::mnuSnow_Click() {
  RollingStockEdit frame(*this, "mnuSnow_Click");
  if (!frame.Started()) return;
  if (ui::MsgBox(RollingStockEdit::Text(489) + "\r\n" + RollingStockEdit::Text(490) + "\r\n" +
                     RollingStockEdit::Text(475),
                 ui::vbOKCancel + ui::vbExclamation) != ui::vbOK)
    return;
  if (!frame.HasSelection(491)) return;
  frame.FillRowList();

  const std::string snow = paths::Join(paths::ProgramFile("Templates"), "Snow000_Deep.TgPcDx");
  std::string lines;
  std::vector<std::string> targets;
  EditPlan plan;
  plan.refusedKeyText = 0;
  plan.nameRefusedKeys = true;
  plan.progress = true;
  plan.progressStays = true;
  plan.deleteCache = false;
  plan.beforeConvert = [&](StockRow& row) {
    row.passOver = true;  // the file is overwritten by the batch file, never converted
    // A row the user deselected meanwhile, or one without a product, is left alone.
    if (!VSFG1->IsSelected(row.gridRow) || row.product.empty()) return true;
    const std::string& file = row.blueprintPath;
    if (!IsTexture(file)) {
      frame.NoteFailure(file, "It is no texture (.TgPcDx); it was skipped.");
      return true;
    }
    if (!FileExists(file)) {
      frame.NoteFailure(file, "It does not exist; it was skipped.");
      return true;
    }
    if (!FileExists(snow)) {
      ui::MsgBox("The Snow000_Deep.TgPcDx file was not found in your\r\nVeldane\\Templates folder.",
                 ui::vbOKOnly + ui::vbExclamation);
      return false;
    }
    const std::optional<std::string> from = batch::QuotedPath(snow), to = batch::QuotedPath(file);
    if (!from || !to) {
      frame.NoteFailure(file, "Its path cannot be written into a batch line (it holds a quote or a line break); it "
                              "was skipped.");
      return true;
    }
    lines += "xcopy " + *from + " " + *to + " /I /Y\r\n";
    targets.push_back(file);
    return true;
  };
  bool stopped = false;
  plan.afterLastEntry = [&] {
    // Stop leaves every texture as it was: nothing has been overwritten yet.
    if (StopRequested()) {
      stopped = true;
      return;
    }
    const std::string work = RollingStockEdit::WorkFolder();
    const std::string batchFile = paths::Join(work, "snow.bat");
    if (!WriteTextFile(batchFile, lines + "\r\n")) {
      for (const std::string& t : targets) frame.NoteFailure(t, "The batch file snow.bat could not be written.");
      targets.clear();
      return;
    }
    // The copies run as a job on a worker: snow.bat's lines overwrite the textures one by
    // one while the progress bar counts them, and each texture is then judged by what it
    // holds now. Stop (or closing the window) ends the run after the texture being
    // copied: the rest stay as they were.
    std::vector<char> overwritten;
    bool stoppedCopying = false;
    const std::string assets = paths::Join(SimulatorPath, "Assets");
    RunStoppable([&] {
      ui::BusyScope& busy = *ui::BusyScope::Current();
      const std::size_t total = targets.size();
      overwritten = work::RunJob<std::size_t>(
          busy,
          [&](work::Channel<std::size_t>& out) {
            batch::Options options;
            options.workingFolder = work;
            options.changeableFolders = {work, assets};
            options.ask = [&out](const std::string& prompt, int style) {
              return out.Ask([&] { return ui::MsgBox(prompt, style); });
            };
            options.stopped = [&out] { return out.Stopped(); };
            std::size_t copied = 0;
            options.lineEnded = [&](const std::string& line, int) {
              if (!vb::Trim(line).empty()) out.Report(++copied);
            };
            batch::RunBatchFile(batchFile, options);
            // One line per texture, in order: those after the lines that ran were not
            // reached (a stop).
            const std::optional<std::string> snowBytes = fileops::ReadFileBytes(snow);
            std::vector<char> judged(targets.size(), 0);
            for (std::size_t i = 0; i < targets.size() && (i < copied || !out.Stopped()); ++i)
              judged[i] = snowBytes && fileops::ReadFileBytes(targets[i]) == snowBytes;
            return judged;
          },
          [&](std::vector<std::size_t>& handed) {
            if (StopRequested()) busy.RequestAbort();
            const int percent =
                static_cast<int>(vb::BankersRound(static_cast<double>(std::min(handed.back(), total)) * 100.0 / total));
            el->setFormat(cp1252::ToQString("Processed " + std::to_string(percent) + " %"));
            el->setValue(percent);
          });
      stoppedCopying = StopRequested();
    });
    std::vector<std::string> done;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (i < overwritten.size() && overwritten[i]) done.push_back(targets[i]);
      else if (stoppedCopying) frame.NoteFailure(targets[i], "The command was stopped before it was overwritten.");
      else frame.NoteFailure(targets[i], "It could not be overwritten.");
    }
    targets = done;
  };
  plan.finish = [&](const FailedFiles& failed, bool) {
    if (stopped) {
      ui::MsgBox("The command was stopped; no texture was overwritten.", ui::vbOKOnly + ui::vbInformation);
      return;
    }
    std::string text = std::to_string(targets.size()) + " texture(s) now show deep snow.";
    if (failed.Empty()) {
      ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation);
      return;
    }
    ui::MsgBox(text + "\r\n\r\n" + failed.Text(std::to_string(failed.Count()) + " selected row(s) were left as they were:"),
               ui::vbOKOnly + ui::vbExclamation);
  };
  frame.Run(plan);
}
