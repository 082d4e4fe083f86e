/*
 * Builds the route and scenario grids and fills them from listings read on a worker, so the disk
 * work stays off the thread that owns the widgets. A row's link to its listing entry is the number
 * in the hidden third column, written before the grid is sorted. After sorting, a row's position
 * says nothing about its entry, so callers go through IndexOfRow or EntryOfRow. The scenario
 * listing brings its failures back as data, and they are reported here once the worker is done.
 */
#include "scenarios/ScenarioListGrids.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"
#include "routetools/RouteListing.h"

namespace scenariogrids {
namespace {

using routelisting::Rgb;

// Needs at least three headings, with "Index" as the third: the widths below address columns 0 to
// 2, and IndexOfRow reads column 2. The grid starts with its heading row and no data rows.
FlexGrid* Grid(QWidget* parent, std::initializer_list<const char*> headings) {
  auto* g = new FlexGrid(parent);
  g->SetCols(static_cast<long>(headings.size()));
  g->SetFixedRows(1);
  g->SetRows(1);
  long c = 0;
  for (const char* h : headings) g->SetTextMatrix(0, c++, h);
  g->SetGridSelectionMode(FlexGrid::SelectionListBox);
  g->SetColWidth(0, 7005);
  g->SetColWidth(1, 3495);
  g->SetColWidth(2, 960);
  g->SetColHidden(2, true);
  return g;
}

}  // namespace

FlexGrid* RouteGrid(QWidget* parent) { return Grid(parent, {"Route Name", "Folder Name", "Index"}); }

FlexGrid* ScenarioGrid(QWidget* parent) {
  FlexGrid* g = Grid(parent, {"Scenario Name", "Folder Name", "Index", "Size"});
  g->SetColWidth(3, 960);
  return g;
}

long IndexOfRow(const FlexGrid* grid, long row) {
  if (row < grid->FixedRows() || row >= grid->Rows()) return -1;
  const std::string index = grid->TextMatrix(row, 2);
  // The check for an empty cell matters because Val gives 0 for empty text, which would point at
  // the first entry.
  return index.empty() ? -1 : static_cast<long>(vb::Val(index));
}

std::string EntryOfRow(const FlexGrid* grid, long row, const std::vector<std::string>& entries) {
  const long i = IndexOfRow(grid, row);
  if (i < 0 || i >= static_cast<long>(entries.size())) return {};
  return entries[static_cast<size_t>(i)];
}

long FirstSelectedRow(const FlexGrid* grid) {
  for (long r = grid->FixedRows(); r < grid->Rows(); ++r)
    if (grid->IsSelected(r)) return r;
  return -1;
}

Legend MakeLegend(QWidget* parent) {
  Legend legend;
  legend.frame = new QGroupBox("Legend", parent);
  auto* keys = new QVBoxLayout(legend.frame);
  auto key = [&](const char* caption, uint32_t colour) {
    auto* label = new QLabel(caption, legend.frame);
    // Colours hold red in the lowest byte, then green, then blue: 0xC00000 becomes rgb(0, 0, 192).
    // The default colour is not a real one to take apart, so its label gets no style and keeps the
    // window's text colour.
    if (colour != FlexGrid::kDefaultColour)
      label->setStyleSheet(QString("color: rgb(%1, %2, %3)")
                               .arg(colour & 0xff)
                               .arg((colour >> 8) & 0xff)
                               .arg((colour >> 16) & 0xff));
    keys->addWidget(label);
    return label;
  };
  legend.freeRoam = key("Free Roam Scenario", Rgb(0, 0, 192));
  legend.standard = key("Standard Scenario", FlexGrid::kDefaultColour);
  legend.career = key("Career Scenario", Rgb(255, 0, 0));
  legend.quickDrive = key("Quick Drive Scenario", Rgb(0, 255, 0));
  legend.workshop = key("Workshop Scenario", Rgb(0, 255, 255));
  legend.timetable = key("Timetable Scenario", Rgb(255, 0, 255));
  return legend;
}

// Rows are added to what the grid already holds, so a caller that lists again has to empty it
// first. If the reading fails, the returned list is empty and no row is added.
std::vector<browser::RouteRow> ListRoutes(FlexGrid* grid, const std::string& module) {
  std::vector<browser::RouteRow> routes;
  {
    ui::BusyScope busy;
    // The shared path and language are copied before the worker starts, so it reads these locals
    // and not the program-wide values.
    const std::string routesFolder = (paths::InternalPath(SimulatorPath) / "content" / "Routes").Text();
    const std::string language = LanguageName;
    RunStep(module, [&] {
      routes = work::Run(busy, [&](const work::StopFlag& stop) {
        return browser::ListRoutes(routesFolder, language, &stop);
      });
    });
  }
  // The numbers follow the order of `routes`, which the sort below leaves alone; it moves the
  // grid's rows only.
  long n = 0;
  for (const browser::RouteRow& route : routes)
    grid->AddItem(route.name + "\t" + route.folder + "\t" + std::to_string(n++));
  grid->SetCol(0);
  grid->SetColSel(0);
  grid->Sort(FlexGrid::SortGenericAscending);
  return routes;
}

browser::ScenarioListing ListScenarios(
    FlexGrid* grid, ui::BusyScope& busy, const std::string& routeFolder, const std::string& module,
    const std::function<void(std::size_t rows, const std::atomic<bool>& stop)>& listed) {
  grid->SetRows(1);
  browser::ScenarioListing listing;
  const std::string language = LanguageName;
  RunStep(module, [&] {
    listing = work::Run(busy, [&](const work::StopFlag& stop) {
      // Stays empty when the caller gave no callback, since wrapping an empty `listed` would throw
      // on the first row.
      std::function<void(std::size_t)> each;
      if (listed) each = [&](std::size_t rows) { listed(rows, stop); };
      return browser::ListScenarios(routeFolder, language, &stop, each);
    });
  });
  if (!listing.scenariosFolderFound) {
    // This row has no index cell, so IndexOfRow gives -1 for it.
    grid->AddItem("No Scenarios folder found");
    return listing;
  }
  // Errors 5, 9 and 62 (an invalid argument, an index out of range, input past the end)
  // pass without a message, as the listing always let them.
  for (const browser::ScenarioListing::Failure& failure : listing.failures)
    RunStep(module, [&] { throw RuntimeError(failure.number, failure.text); },
            {errnum::kInvalidProcedureCall, errnum::kSubscriptOutOfRange, errnum::kInputPastEnd});
  long c = 0;
  for (const browser::ScenarioRow& scenario : listing.rows) {
    grid->AddItem(scenario.name + "\t" + scenario.folder + "\t" + std::to_string(c++) + "\t" + scenario.size);
    // The last row is the one just added; this holds only while the grid is still unsorted.
    grid->SetCellForeColor(grid->Rows() - 1, 0, scenario.colour);
    if (scenario.sizeFailed) ui::MsgBox("Incorrect Path, Please Enter correct Path.", ui::vbCritical, "Error :");
  }
  if (c == 0) {
    ui::MsgBox("No Scenarios were found for this route.", ui::vbExclamation);
    return listing;
  }
  grid->SetCol(0);
  grid->SetColSel(0);
  grid->Sort(FlexGrid::SortGenericAscending);
  return listing;
}

}  // namespace scenariogrids
