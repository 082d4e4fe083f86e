#include "utilities/WorkBatch.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"

namespace workbatch {

namespace {

// The progress window. The window manager's close (its title bar, Alt+F4) is its Cancel:
// the run ends after the line that runs, and the window stays until then, as the user
// who closes it means to stop the work, not to let it go on unseen.
class ProgressWindow : public QWidget {
 public:
  explicit ProgressWindow(std::function<void()> cancel)
      : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), cancel_(std::move(cancel)) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    cancel_();
  }

 private:
  std::function<void()> cancel_;
};

}  // namespace

bool Run::Clean(const std::function<bool(const Line&)>& failed) const {
  if (!written || !result.started || result.stopped || !result.unsupported.empty()) return false;
  for (const Line& line : lines)
    if (failed ? failed(line) : line.errorLevel != 0) return false;
  return true;
}

std::string Run::Report() const {
  std::string text;
  if (!written) return "The batch file could not be written: nothing was run.";
  if (!result.started) return "The batch file could not be read: nothing was run.";
  if (result.stopped) text += "The run was cancelled.\r\n";
  for (const Line& line : lines)
    if (line.errorLevel != 0) text += "Line " + line.text + " ended with error level " + std::to_string(line.errorLevel) + ".\r\n";
  if (!result.unsupported.empty()) text += batch::UnsupportedMessage(result) + "\r\n";
  // The end of what the commands wrote (a copy names every file it copied).
  constexpr size_t kShown = 3000;
  if (result.output.size() > kShown) text += "\r\n...\r\n" + result.output.substr(result.output.size() - kShown);
  else if (!result.output.empty()) text += "\r\n" + result.output;
  return text;
}

Run WriteAndRun(const char* owner, const char* fileName, const std::vector<std::string>& lines,
                const std::vector<std::string>& changeable, const std::string& waitingFor) {
  Run run;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::string file;
  RunStep("frmEditor", [&] {
    file = paths::Join(workfolder::Ensure(owner), fileName);
    run.written = WriteTextFile(file, text);
  });
  if (!run.written) return run;

  // The progress window: the line running, and Cancel.
  std::atomic<bool> cancelled{false};
  auto window = std::make_unique<ProgressWindow>([&cancelled] { cancelled = true; });
  window->setObjectName(kProgressWindow);
  window->setWindowTitle(cp1252::ToQString(ui::kProgramTitle));
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(new QLabel(cp1252::ToQString("Running " + waitingFor + "..."), window.get()));
  auto* progress = new QLabel(window.get());
  progress->setObjectName("progressLine");
  progress->setMinimumWidth(420);
  layout->addWidget(progress);
  auto* cancel = new QPushButton("Cancel", window.get());
  cancel->setObjectName("cancelBatch");
  layout->addWidget(cancel);
  QObject::connect(cancel, &QPushButton::clicked, [&cancelled] { cancelled = true; });
  window->show();

  // The run is a job: each line is named on the window (events run there before the line
  // runs, so a Cancel pressed then ends the run after it), and its questions are asked
  // there; the runner's steps run off the window's thread.
  ui::BusyScope busy(ui::BusyScope::Options{.allowed = {window.get()}});
  const std::string folder = paths::FolderOf(file);
  RunStep("frmEditor", [&] {
    run.result = work::RunJob<int>(
        busy,
        [&](work::Channel<int>& out) {
          batch::Options options;
          options.workingFolder = folder;
          options.changeableFolders = changeable;
          options.changeableFolders.push_back(options.workingFolder);
          options.ask = [&out](const std::string& prompt, int style) {
            return out.Ask([&] { return ui::MsgBox(prompt, style, ui::kProgramTitle); });
          };
          options.showUnsupported = false;  // the caller tells them (Run::Report)
          options.stopped = [&] { return cancelled || out.Stopped(); };
          options.lineEnded = [&](const std::string& line, int level) { run.lines.push_back({line, level}); };
          options.lineStarted = [&](const std::string& line) {
            out.Ask([&] {  // events: each line of the batch file named as it starts
              progress->setText(cp1252::ToQString(paths::DisplayTextIn(line)));
              busy.LetEventsRun();
              return 0;
            });
          };
          return batch::RunBatchFile(file, options);
        },
        [](std::vector<int>&) {});
  });
  return run;
}

}  // namespace workbatch
