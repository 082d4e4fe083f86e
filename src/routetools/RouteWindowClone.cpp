// The route window's route and scenario commands that change what is installed: the
// route details window, deleting the selected scenarios, cloning a scenario and cloning
// a route. Deletes stay inside the simulator's Content folder and never pass through a
// link; a clone gets fresh identities, and a clone that could not be given its own
// identity is removed again (the source is never touched).
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "routetools/RouteClone.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindow.h"
#include "routetools/frmRouteDetails.h"
#include "platform/widgets/DlgFolder.h"

using namespace routeclone;

namespace {

constexpr const char* kWindow = "frmDelRoute";

void Tell(const std::string& text, int style = ui::vbExclamation) { ui::MsgBox(text, style, ui::kProgramTitle); }

// The clones' work folder emptied and made again, as every clone starts.
void FreshTempFiles() { workfolder::Fresh(kCloneWorkFolder); }

bool Exists(const std::string& path) { return paths::InternalPath(path).Exists(); }

// The name question: the new name, or nothing when the user gave none or cancelled.
std::optional<std::string> AskNewName(const std::string& prompt, const std::string& title,
                                      const std::string& current, const std::string& unchanged) {
  for (;;) {
    const std::string answer = ui::InputBox(prompt, title, current);
    if (answer.empty()) return std::nullopt;
    if (answer != current) return answer;
    if (ui::MsgBox(unchanged, ui::vbOKCancel + ui::vbExclamation, ui::kProgramTitle) != ui::vbOK) return std::nullopt;
  }
}

// What a clone's file work tells the user once it has ended.
struct Closing {
  std::string text;
  int style = ui::vbExclamation;
};

// A clone's file work, run as a job on a worker: it makes the copy's folder, copies,
// reads, edits and writes the files; its questions and the failure of a write are shown
// through the job's channel on the window's thread. It reads no shared value: the
// simulator's folder is handed to it.
class CloneJob {
 public:
  CloneJob(work::Channel<Closing>& out, std::string simulator) : out_(out), simulator_(std::move(simulator)) {}

  bool Stopped() const { return out_.Stopped(); }
  void Progress(int percent) { out_.Progress(percent); }

  // A question in a message box; after a stop it is not asked and answers No.
  int Ask(const std::string& text, int style) {
    return out_.Ask([&] { return ui::MsgBox(text, style, ui::kProgramTitle); }, ui::vbNo);
  }
  // A file that could not be written, told as the file layer tells it.
  void TellProblem(const std::string& problem) {
    out_.Ask([&] { return ui::MsgBox(problem, ui::vbExclamation); });
  }
  bool Write(const std::string& path, const std::string& text) {
    bool written = false;
    const std::string problem = WriteTextFileProblem(path, text, written);
    if (!problem.empty()) TellProblem(problem);
    return written;
  }

  // The copy's folder made fresh; else the closing message (it is there already).
  std::optional<Closing> MakeFolder(const std::string& target) {
    if (paths::InternalPath(target).CreateFolder()) return std::nullopt;
    return Closing{"The folder\r\n" + paths::DisplayText(target) +
                   "\r\ncould not be made for the copy. Nothing has been cloned."};
  }
  // Copies `source` into `target` through the copy batch file; a stop ends the copy.
  bool Copy(const std::string& source, const std::string& target, std::string& problem) {
    return RunCloneCopy(source, target, problem,
                        {.letEventsRun = false,
                         .stopped = [this] { return Stopped(); },
                         .tell = [this](const std::string& why) { TellProblem(why); }});
  }
  // Removes a clone that could not be completed. Only a folder inside Content is
  // deleted; one elsewhere is named for the user to remove.
  std::string Discard(const std::string& clone) {
    if (DeleteContentFolder(clone, nullptr, simulator_)) return "The incomplete copy has been removed.";
    if (!Exists(clone)) return "";
    return "Please remove the incomplete copy yourself:\r\n" + paths::DisplayText(clone);
  }
  bool DeleteInContent(const std::string& folder) { return DeleteContentFolder(folder, nullptr, simulator_); }
  Closing Failed(const std::string& problem, const std::string& clone) {
    std::string text = problem + "\r\nNothing has been cloned.";
    const std::string removal = Discard(clone);
    if (!removal.empty()) text += "\r\n" + removal;
    return Closing{text};
  }

 private:
  work::Channel<Closing>& out_;
  const std::string simulator_;
};

// Runs `body(job)` as a job under `busy` and tells its closing message. Exit, the one
// button the guard lets through, stops the job (and the copy) at once, and the command
// ends there: the window closes while the job, on its own, removes the incomplete copy;
// its closing message comes once it has ended. `body`
// keeps its own copies of what it uses, for it may outlive the command.
void RunClone(ui::BusyScope& busy, QPushButton* exitButton, const char* procedure,
              std::function<Closing(CloneJob&)> body) {
  QObject stopOnExit;
  QObject::connect(exitButton, &QPushButton::clicked, &stopOnExit, [&busy] { busy.RequestAbort(); });
  const std::optional<Closing> closing = work::RunJobOrLetGo<Closing>(
      busy,
      [simulator = SimulatorPath, body = std::move(body)](work::Channel<Closing>& out) {
        CloneJob job(out, simulator);
        return body(job);
      },
      [](std::vector<Closing>&) {},
      [procedure](const auto& result) {
        const ProcedureScope scope(procedure);
        RunStep(kWindow, [&] {
          const Closing told = result();
          Tell(told.text, told.style);
        });
      });
  if (!closing) return;  // let go of after Exit: it tells its end itself
  Tell(closing->text, closing->style);
}

// Runs a command's body; an unexpected run-time failure is reported under the name the
// command (or the helper it called last) stored, and the command ends there.
void Guarded(const std::function<void()>& body) { RunStep(kWindow, body); }

}  // namespace

// The window's own "select a scenario first" message, in the user's language.
void TellInLanguage(long number, const char* fallback) {
  std::string text;
  try {
    text = LanguageText(number);
  } catch (const RuntimeError&) {
    text = fallback;
  }
  Tell(text);
}

void TellNothingSelected() { TellInLanguage(559, "Please select a scenario first."); }

// ---- View Route Details ------------------------------------------------------------------

void RouteWindow::Command11_Click() {
  RunCommand([this] { Guarded([this] {
    const ProcedureScope procedure("Command11_Click");
    const std::optional<Route> route = SelectedRoute();
    if (!route) return;  // no route chosen: nothing to show
    // An open details window keeps the route it was loaded with; it is only brought forward.
    ui::ShowModeless<frmRouteDetails>(frmRouteDetails::Request{.routeName = route->name, .routePath = route->path});
  }); });
}

// ---- Delete Selected Scenario(s) ------------------------------------------------------------

void RouteWindow::Command2_Click() {
  RunCommand([this] { Guarded([this] {
    const ProcedureScope procedure("Command2_Click");
    FlexGrid* grid = c_.List3;
    if (grid->SelectedRows() == 0) {
      TellNothingSelected();
      return;
    }
    const frmDelRouteState& st = state_;
    const std::string scenarios = paths::Join(st.ListedRoutePath, "Scenarios");
    struct Doomed {
      std::string folder, shown;
    };
    std::vector<Doomed> doomed;
    for (long i = 0; i < grid->SelectedRows(); ++i) {
      const long row = grid->SelectedRow(i);
      const std::string name = grid->TextMatrix(row, 1);
      // Only a row that names a scenario folder of the listed route is deleted (not the
      // "No Scenarios folder found" row, nor anything else the grid may hold).
      std::string folder = paths::Join(scenarios, name);
      if (st.ListedRoutePath.empty() || !paths::IsPlainName(name) || !FolderExists(folder)) continue;
      doomed.push_back({folder, grid->TextMatrix(row, 0) + " (" + name + ")"});
    }
    if (doomed.empty()) {
      Tell("The selected rows name no scenario of this route: nothing was deleted.", ui::vbInformation);
      return;
    }
    if (ui::MsgBox("Do you really wish to delete the selected scenario(s)?", ui::vbYesNo + ui::vbExclamation,
                   ui::kProgramTitle) != ui::vbYes)
      return;
    // Each scenario goes whole or stays; every one that stays is named, with why.
    std::string deleted;
    FailedFiles kept;
    {
      ui::BusyScope busy = HoldInput();
      // The folders are deleted off the window's thread; each one's problem, if any, comes back.
      const std::string simulator = SimulatorPath;
      const std::vector<std::string> problems = work::Run(busy, [&](const work::StopFlag&) {
        std::vector<std::string> whys;
        for (const Doomed& d : doomed) {
          std::string why;
          DeleteContentFolder(d.folder, &why, simulator);
          whys.push_back(why);
        }
        return whys;
      });
      for (size_t i = 0; i < doomed.size(); ++i) {
        if (problems[i].empty()) deleted += "\r\n" + doomed[i].shown;
        else kept.Add(doomed[i].folder, doomed[i].shown + "\n" + problems[i]);
      }
      ListScenarios();
    }
    std::string told;
    if (!deleted.empty()) told = "Deleted:" + deleted;
    if (!kept.Empty())
      told += (told.empty() ? "" : "\r\n\r\n") + kept.Text("Could not be deleted (left as they were):");
    Tell(told, kept.Empty() ? ui::vbInformation : ui::vbExclamation);
  }); });
}

// ---- Clone Scenario ---------------------------------------------------------------------------

void RouteWindow::Command8_Click() {
  RunCommand([this] { Guarded([this] {
    const ProcedureScope procedure("Command8_Click");
    FreshTempFiles();
    FlexGrid* grid = c_.List3;
    if (grid->SelectedRows() == 0) {
      TellNothingSelected();
      return;
    }
    // Every selected row is deselected; the last one that names a scenario folder is cloned.
    std::string folderName, currentName;
    for (long r = 0; r < grid->Rows(); ++r) {
      if (!grid->IsSelected(r)) continue;
      grid->SetIsSelected(r, false);
      if (!paths::IsPlainName(grid->TextMatrix(r, 1))) continue;
      folderName = grid->TextMatrix(r, 1);
      currentName = grid->TextMatrix(r, 0);
    }
    const frmDelRouteState& st = state_;
    if (folderName.empty() || st.ListedRoutePath.empty()) {
      TellNothingSelected();
      return;
    }
    const std::string source = (paths::InternalPath(st.ListedRoutePath) / "Scenarios" / folderName).Text();
    if (!HasIdentity(ReadTextFileOrEmpty(paths::Join(source, "ScenarioProperties.xml")))) {
      Tell("The scenario \"" + currentName + "\" has no ScenarioProperties.xml with an identity to change.\r\n"
           "Nothing has been cloned.");
      return;
    }
    std::optional<std::string> name = AskNewName("Name of New Scenario", "Type name for new scenario", currentName,
                                                 "You have not selected a new name for your cloned scenario?");
    if (!name) return;
    *name = TypedTextForXml(*name);
    const Identity id = NewIdentity();
    const std::string key = NewIdentity().Lower();
    const std::string target = SiblingFolder(source, id.Lower());
    // The answers are in: from here the copy is made with the user's input held back
    // (the questions the copy may still ask take their answers).
    ui::BusyScope busy = HoldInput();
    RunClone(busy, c_.CancelButton, "Command8_Click", [=](CloneJob& job) -> Closing {
      if (std::optional<Closing> refused = job.MakeFolder(target)) return *refused;
      std::string problem;
      if (!job.Copy(source, target, problem)) return job.Failed(problem, target);
      const std::string properties = paths::Join(target, "ScenarioProperties.xml");
      std::string text = ReadTextFileOrEmpty(properties);
      if (!HasIdentity(text))
        return job.Failed("The copied ScenarioProperties.xml is missing or has no identity to change.", target);
      if (!EditIdentity(text, id, id.text) || !EditDisplayName(text, *name, key))
        return job.Failed("The copy's identity or name could not be changed.", target);

      // A Career scenario may become a Standard one.
      const long classAt = vb::InStr(1, text, "<ScenarioClass");
      if (classAt > 0) {
        int32_t from = static_cast<int32_t>(std::max(1L, classAt - 20));
        std::string scenarioClass;
        routetext::GetDetail(text, from, "ScenarioClass", scenarioClass);
        if (scenarioClass == "eCareerScenarioClass" &&
            job.Ask("This is a Career Scenario, do you wish to  clone it\r\nas a Standard Scenario?", ui::vbYesNo) ==
                ui::vbYes) {
          int32_t at = static_cast<int32_t>(std::max(1L, classAt - 100));
          routetext::PutDetail(text, at, "ScenarioClass", "eStandardScenarioClass");
        }
      }
      // So may a Workshop scenario (its identifier spelt in either letter case).
      std::string workshopTag;
      if (routelisting::IsWorkshopId(routelisting::WorkshopIdOf(text, &workshopTag)) &&
          job.Ask("This is a Workshop scenario, do you wish to\r\nconvert it to a Standard scenario?",
                  ui::vbYesNo + ui::vbExclamation) == ui::vbYes) {
        int32_t workshopAt = static_cast<int32_t>(vb::InStr(1, text, "<" + workshopTag));
        routetext::PutDetail(text, workshopAt, workshopTag, "0");
        routetext::PutDetail(text, workshopAt, "WorkshopBy", "0");
      }
      if (!job.Write(properties, text))
        return job.Failed("The copy's ScenarioProperties.xml could not be written.", target);
      RemoveChecksumAndBackups(target);
      return Closing{"Your Scenario has been Duplicated as requested.", ui::vbInformation};
    });
  }); });
}

// ---- Clone Route ----------------------------------------------------------------------------

void RouteWindow::Command9_Click() {
  RunCommand([this] { Guarded([this] {
    const ProcedureScope procedure("Command9_Click");
    FreshTempFiles();
    const std::optional<Route> route = SelectedRoute();
    if (!route) return;  // no route chosen: nothing to clone
    const std::string sourceText = ReadTextFileOrEmpty(paths::Join(route->path, "RouteProperties.xml"));
    if (!HasIdentity(sourceText)) {
      Tell("The route \"" + route->name + "\" has no RouteProperties.xml with an identity to change.\r\n"
           "Nothing has been cloned.");
      return;
    }
    std::optional<std::string> name = AskNewName("Name of New Route", "Type name for new route", route->name,
                                                 "You have not selected a new name for your cloned route?");
    if (!name) return;
    *name = TypedTextForXml(*name);
    const Identity id = NewIdentity();
    const std::string key = NewIdentity().Lower();
    std::string target;
    if (ui::MsgBox("Do you wish the Cloned Route to be in your normal Routes folder?\r\n",
                   ui::vbYesNo + ui::vbQuestion, ui::kProgramTitle) == ui::vbYes) {
      target = SiblingFolder(route->path, id.Lower());
    } else {
      // A picker closed without OK or Cancel hands back no folder.
      const std::string picked = ui::ShowModalFor<DlgFolder>().folder;
      if (picked.empty()) return;
      target = paths::Join(picked, id.Lower());
    }
    // The answers are in: from here the copy is made with the user's input held back.
    ui::BusyScope busy = HoldInput();
    const std::string source = route->path;
    RunClone(busy, c_.CancelButton, "Command9_Click", [=](CloneJob& job) -> Closing {
      if (std::optional<Closing> refused = job.MakeFolder(target)) return *refused;
      std::string problem;
      if (!job.Copy(source, target, problem)) return job.Failed(problem, target);
      std::string text = sourceText;
      if (!EditIdentity(text, id, id.Lower()) || !EditDisplayName(text, *name, key))
        return job.Failed("The copy's identity or name could not be changed.", target);
      if (!job.Write(paths::Join(target, "RouteProperties.xml"), text))
        return job.Failed("The copy's RouteProperties.xml could not be written.", target);

      // Every scenario of the copy gets a folder and an identity of its own; one that
      // cannot is removed from the copy. A copy stopped on the way is removed whole: its
      // scenarios would share their identities with the source's.
      std::vector<std::string> leftOver;
      const std::string scenarios = paths::Join(target, "Scenarios");
      const std::vector<std::string> folders = routelisting::FolderListing(scenarios);
      for (size_t k = 0; k < folders.size(); ++k) {
        if (job.Stopped()) return job.Failed(foldercopy::NotCompleted(source, target), target);
        const std::string& folder = folders[k];
        const Identity sid = NewIdentity();
        const std::string renamed = paths::Join(scenarios, sid.Lower());
        const bool moved = RunQuietly([&] { paths::InternalPath(folder).MoveTo(renamed); });
        const std::string inWork = moved ? renamed : folder;
        std::string scenarioText = moved ? ReadTextFileOrEmpty(paths::Join(renamed, "ScenarioProperties.xml")) : std::string();
        bool done = HasIdentity(scenarioText) && EditIdentity(scenarioText, sid, sid.Lower());
        if (done) done = job.Write(paths::Join(renamed, "ScenarioProperties.xml"), scenarioText);
        if (!done) {
          job.DeleteInContent(inWork);
          if (Exists(inWork)) leftOver.push_back(inWork);
        }
        job.Progress(static_cast<int>((k + 1) * 100 / folders.size()));
      }
      std::string closing = "Your Route has been Duplicated as requested.";
      if (!leftOver.empty()) {
        closing += "\r\n\r\nThese scenario folders of the copy have no identity of their own; please remove them:";
        for (const std::string& f : leftOver) closing += "\r\n" + paths::DisplayText(f);
      }
      return Closing{closing, ui::vbInformation};
    });
  }); });
}
