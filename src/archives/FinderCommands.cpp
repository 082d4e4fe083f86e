#include "archives/FinderCommands.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "resultgrid/ArchiveMeasures.h"
#include "resultgrid/frmListRS.h"

namespace archives {

namespace {

constexpr int32_t kFullDetailMode = 11;  // the result grid's list with sizes and dates

// The small box that stands while a finder walks: its Stop ends the walk.
class FinderStopBox : public QWidget {
 public:
  FinderStopBox() : QWidget(nullptr, Qt::Dialog) {
    setObjectName("FinderStopBox");
    setWindowTitle(ui::kProgramTitle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Finding .ap files in the simulator folder ...", this));
    stop = new QPushButton("Stop", this);
    stop->setObjectName("cmdStop");
    layout->addWidget(stop);
    connect(stop, &QPushButton::clicked, this, [] {
      if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
    });
  }
  QPushButton* stop = nullptr;
};

// A result grid left open would keep showing the old list (its unload empties the
// lists): it goes first, at once, so the next touch loads the new list.
void CloseResultGrid() {
  if (!frmListRS::IsLoaded()) return;
  frmListRS* w = frmListRS::Instance();
  w->close();
  delete w;
}

}  // namespace

void RunFinder(const FinderRow& row) {
  const ProcedureScope procedure(row.entry);
  if (ui::BusyScope::Active()) return;
  CloseResultGrid();
  FinderOutcome outcome;
  // The full-detail list's sizes and dates: the walk hands each archive over as it keeps
  // it, and the pool measures them from the walk's end, while the grid opens.
  frmListRS::Request request;
  if (row.mode == kFullDetailMode) request.archiveMeasures = std::make_shared<resultgrid::ArchiveMeasures>();
  {
    FinderStopBox box;
    box.show();
    ui::BusyScope busy(ui::BusyScope::Options{.allowed = {&box}});
    const std::string start = SimulatorPath.empty() ? std::string() : SimulatorPath + row.startBelow;
    std::function<void(const std::string&, uint64_t, int64_t)> kept;
    if (request.archiveMeasures)
      kept = [measures = request.archiveMeasures.get()](const std::string& path, uint64_t size, int64_t written) {
        measures->Add(path, resultgrid::ArchiveMeasures::Seen{static_cast<double>(size), written});
      };
    outcome = FindArchives(start, row.pattern, row.filters, "frmEditor", kept);
  }
  if (request.archiveMeasures) request.archiveMeasures->Begin();
  if (outcome.stopped)
    ui::MsgBox("The search was stopped: the list is incomplete. It holds only the " +
                   std::to_string(outcome.found) + " archives found before it stopped.",
               ui::vbInformation, ui::kProgramTitle);
  request.mode = static_cast<int16_t>(row.mode);
  RunStep("frmEditor", [&request] { ui::ShowModeless<frmListRS>(std::move(request)); });
}

}  // namespace archives
