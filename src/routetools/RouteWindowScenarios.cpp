// The scenario listings of the route window: the selected route's scenarios in the grid,
// coloured by class, and the two print lists of every route shown in the report window.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/JobAhead.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindow.h"
#include "routetools/ScanJob.h"

using namespace routelisting;

namespace {

constexpr const char* kWindow = "frmDelRoute";

using cp1252::Q;

// The Scenarios folder of a route folder when it exists (tested as the listings always
// have, by writing into it).
bool ScenariosFolderExists(std::string folder) { return FolderExists(folder); }

// A properties file read in a walk, ahead of its turn: its text (empty for a missing
// file), or the failure the read threw, raised again in the file's turn.
struct TextRead {
  std::string text;
  std::optional<RuntimeError> failure;
};
TextRead ReadAhead(const std::string& file) {
  TextRead read;
  try {
    ReadTextFile(file, read.text);
  } catch (const RuntimeError& e) {
    read.failure = e;
  }
  return read;
}

// The steps of a listing's walk, made ahead on the pool (the reads of the properties
// files) or ready at once, handed to the window's thread in the order added.
class StepsAhead {
 public:
  explicit StepsAhead(scanjob::Link& link) : link_(link), ahead_(link.Stop()) {}
  template <typename Piece>
  void Add(Piece piece) {
    ahead_.Add(std::move(piece));
    Hand(kAhead);
  }
  void AddReady(scanjob::Step step) {
    ahead_.AddReady(std::move(step));
    Hand(kAhead);
  }
  // Hands every step still waiting.
  void Finish() { Hand(0); }

 private:
  void Hand(std::size_t keep) {
    while (ahead_.Pending() > keep) {
      std::optional<scanjob::Step> step = ahead_.Next();
      if (step && !link_.Stopped()) link_.Window(std::move(*step));
    }
  }
  const std::size_t kAhead = 4 * work::Pool::Shared().Size();
  scanjob::Link& link_;
  work::JobAhead<scanjob::Step> ahead_;
};

}  // namespace

std::unique_ptr<QObject> RouteWindow::ExitStopsTheWalk(ui::BusyScope& busy) const {
  auto context = std::make_unique<QObject>();
  QObject::connect(c_.CancelButton, &QPushButton::clicked, context.get(), [&busy] { busy.RequestAbort(); });
  return context;
}

// Empties the grid from its last row up, with the List4 entry of the same index, and
// dimensions the listing tables anew (the grid listing 0..50, the text commands 0..200).
void RouteWindow::ClearListing() {
  for (long row = c_.List3->Rows() - 1; row >= 0; --row) {
    c_.List3->RemoveItem(row);
    if (row < c_.List4->count()) delete c_.List4->takeItem(static_cast<int>(row));
  }
}

void RouteWindow::Command1_Click() {
  RunCommand([this] {
    ui::BusyScope busy = HoldInput();
    const std::unique_ptr<QObject> exitStops = ExitStopsTheWalk(busy);
    ListScenarios();
  });
}

void RouteWindow::ListScenarios() {
  const ProcedureScope procedure("Command1_Click");
  frmDelRouteState& st = state_;
  // A command that needs a route does nothing without one.
  const std::optional<Route> route = SelectedRoute();
  if (!route) return;
  listedRow_ = c_.List1->currentRow();
  bool ended = false;
  // One step with the listing's failure handling: 5 and 9 passed over; any other
  // reported, then the user chooses to go on (Retry) or end the listing (Cancel).
  auto step = [&](auto&& action) {
    if (ended) return;
    try {
      action();
    } catch (const RuntimeError& e) {
      if (e.Number() == errnum::kInvalidProcedureCall || e.Number() == errnum::kSubscriptOutOfRange) return;
      if (e.Number() == errnum::kInputPastEnd) {
        ui::MsgBox("File " + paths::DisplayText(st.strRoutexml) + "\r\nappears to be incomplete or faulty.\r\nPlease check it.",
                   ui::vbOKOnly, ui::kProgramTitle);
        ended = true;
        return;
      }
      ReportError(kWindow, "Command1_Click", e.Number(), e.Description());
      if (ui::MsgBox("Continue or Cancel?", ui::vbRetryCancel + ui::vbExclamation, ui::kProgramTitle) ==
          ui::vbCancel)
        ended = true;
    }
  };
  ClearListing();
  ScenarioListText.ReDim(0, 50);
  ScenarioListValues.ReDim(0, 50);

  st.ListedRouteName = route->name;
  st.ListedRoutePath = route->path;
  const std::string scenarios = paths::Join(route->path, "Scenarios");
  if (!ScenariosFolderExists(scenarios)) {
    c_.List3->AddItem("No Scenarios folder found");
    c_.Label[9]->setText("0");
    return;
  }
  long counter = 0;
  const std::vector<std::string> folders = FolderListing(scenarios);
  // The properties files are read as a job, ahead on the pool; the window's thread takes
  // each scenario in its turn, in the folders' order.
  scanjob::Run(folders.size(), [&](scanjob::Link& link) {
    StepsAhead ahead(link);
    for (const std::string& folder : folders) {
      if (link.Stopped()) return;
      ahead.Add([&, folder]() -> scanjob::Step {
        const std::string file = paths::Join(folder, "ScenarioProperties.xml");
        return [&, folder, file, read = ReadAhead(file)]() mutable {  // events: each scenario's row shown as it is taken
          if (ended || stopRequested_) return false;
          std::string text;
          step([&] {
            st.strRoutexml = file;
            st.ScenariosFolderPath = scenarios;
            if (read.failure) throw *read.failure;
            text = std::move(read.text);
          });
          if (ended || text.empty()) return !ended;
          ui::LetEventsRunWhileBusy();
          step([&] {
            LocalisedName found = FindLocalisedName(text, LanguageName, NameAnchor::DisplayNameAfterDevString);
            if (!found.hasDevString) return;
            const std::string folderName = paths::NameOf(folder);
            ScenarioListText(counter) = folderName;
            c_.List4->addItem(Q(folderName));
            const std::string& name = found.name;  // decoded once, as found
            if (name.empty()) return;
            c_.List3->AddItem(name + "\t" + folderName);
            const long row = c_.List3->Rows() - 1;
            const ScenarioKind kind = ClassifyScenario(text);
            c_.List3->SetCellForeColor(row, 0, kind.listed ? kind.colour : FlexGrid::kDefaultColour);
            ScenarioListValues(counter) = name;
            c_.Label[9]->setText(QString::number(c_.List3->Rows()));
            ++counter;
            if (counter > ScenarioListValues.UBound()) {
              ScenarioListText.ReDimPreserve(ScenarioListText.UBound() + 50);
              ScenarioListValues.ReDimPreserve(ScenarioListValues.UBound() + 50);
            }
          });
          return !ended;
        };
      });
    }
    ahead.Finish();
  });
  if (ended) return;
  step([&] {
    if (counter > 0) {
      ScenarioListText.ReDimPreserve(counter - 1);
      ScenarioListValues.ReDimPreserve(counter - 1);
    } else {
      ScenarioListText.Erase();
      ScenarioListValues.Erase();
    }
  });
  c_.List3->SetCol(0);
  c_.List3->SetColSel(0);
  c_.List3->Sort(FlexGrid::SortGenericAscending);
  c_.Label[9]->setText(QString::number(c_.List3->Rows()));
}

bool RouteWindow::WalkAllRoutes(const std::function<void(const std::string& text)>& perScenario,
                                const std::function<void(const std::string& row)>& perRoute) {
  // The text commands read every route without changing the route the grid lists: the
  // scenario commands keep acting on that one.
  auto step = [](auto&& action) {
    RunStep(kWindow, action, {errnum::kInvalidProcedureCall, errnum::kSubscriptOutOfRange, errnum::kInputPastEnd});
  };
  if (stopRequested_) return false;
  std::vector<std::string> rows;
  for (int r = 0; r < RouteRowCount(); ++r) rows.push_back(RouteRow(r));
  const std::string simulator = SimulatorPath;
  // The scenario folders are listed and their properties read as a job, ahead on the
  // pool; the window's thread takes each scenario and each route's end in its turn, in
  // the rows' order, and tells of a missing Scenarios folder there.
  scanjob::Run([&](scanjob::Link& link) {
    StepsAhead ahead(link);
    for (std::size_t index = 0; index < rows.size(); ++index) {
      const std::string& row = rows[index];
      if (link.Stopped()) return;
      ahead.AddReady([this, index] {
        if (RouteStarted && !stopRequested_) RouteStarted(static_cast<long>(index));
        return !stopRequested_;
      });
      std::string name, folder;
      SplitRouteRow(row, name, folder);
      const std::string scenarios = (paths::InternalPath(simulator) / "content\\Routes" / vb::Trim(folder) / "Scenarios").Text();
      if (!ScenariosFolderExists(scenarios)) {
        // Told in its turn unless the walk was stopped meanwhile: an Exit seen in the
        // events run after the route's start shows no message of the route.
        ahead.AddReady([this, scenarios] {
          if (stopRequested_) return false;
          ui::MsgBox("The folder " + paths::DisplayText(scenarios) + "\r\ncan't be found.", ui::vbExclamation, ui::kProgramTitle);
          return true;
        });
      } else {
        for (const std::string& sub : FolderListing(scenarios)) {
          if (link.Stopped()) return;
          ahead.Add([&, sub]() -> scanjob::Step {
            return [&, read = ReadAhead(paths::Join(sub, "ScenarioProperties.xml"))] {  // events: each scenario's row shown
              if (stopRequested_) return false;
              step([&] {
                if (read.failure) throw *read.failure;
              });
              if (read.text.empty()) return true;
              ui::LetEventsRunWhileBusy();
              if (vb::InStr(1, read.text, "<DevString") == 0) return true;
              step([&] { perScenario(read.text); });
              return true;
            };
          });
        }
      }
      ahead.AddReady([&, row] {
        if (stopRequested_) return false;
        step([&] { perRoute(row); });
        return true;
      });
    }
    ahead.Finish();
  });
  return !stopRequested_;
}

void RouteWindow::ShowReport(const std::string& text) {
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(text);
  ui::ShowModeless<frmReport>();
}

void RouteWindow::Command12_Click() {
  RunCommand([this] {
    const ProcedureScope procedure("Command12_Click");
    ui::BusyScope busy = HoldInput();
    const std::unique_ptr<QObject> exitStops = ExitStopsTheWalk(busy);
    ClearListing();
    ScenarioListText.ReDim(0, 50);
    ScenarioListValues.ReDim(0, 200);
    std::string list;
    std::vector<std::string> entries;  // one route's entries; every scenario, also beyond 201
    const bool done = WalkAllRoutes(
        [&](const std::string& text) {
          const LocalisedName found = FindLocalisedName(text, LanguageName, NameAnchor::FirstDisplayNameTag);
          ScenarioListText(0) = found.devString;
          c_.List4->addItem(Q(found.devString));
          const ScenarioKind kind = ClassifyScenario(text);
          entries.push_back(PrintEntry(found.devString, found.name, kind.type));
          const long index = static_cast<long>(entries.size()) - 1;
          ScenarioListValues.GrowToFit(index, 50);
          ScenarioListValues(index) = entries.back();
        },
        [&](const std::string& row) {
          list += row + "\r\n";
          QuickSortStrings(entries, 0, static_cast<long>(entries.size()) - 1);
          for (const std::string& entry : entries) list += "\t" + entry + "\r\n";
          list += "\r\n";
          entries.clear();
        });
    if (!done) return;
    ShowReport(list);
  });
}

void RouteWindow::Command26_Click() {
  RunCommand([this] {
    const ProcedureScope procedure("Command26_Click");
    ui::BusyScope busy = HoldInput();
    const std::unique_ptr<QObject> exitStops = ExitStopsTheWalk(busy);
    ClearListing();
    ScenarioListText.ReDim(0, 50);
    ScenarioListValues.ReDim(0, 200);
    std::string table = TypesHeading();
    std::array<long, kTypeColumns> counts{};
    const bool done = WalkAllRoutes(
        [&](const std::string& text) {
          const LocalisedName found = FindLocalisedName(text, "", NameAnchor::DevStringEnd);
          ScenarioListText(0) = found.devString;
          c_.List4->addItem(Q(found.devString));
          const ScenarioKind kind = ClassifyScenario(text);
          if (kind.column != kNoColumn) ++counts[static_cast<size_t>(kind.column)];
        },
        [&](const std::string& row) {
          std::string name, folder;
          SplitRouteRow(row, name, folder);
          const std::string line = TypesLine(name, counts);
          ScenarioListValues(0) = line;
          table += line + "\r\n";
          counts.fill(0);
        });
    if (!done) return;
    ShowReport(table);
  });
}
