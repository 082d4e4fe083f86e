#pragma once
// The route list and scenario list that the scenario browser (frmShowRoutes) and the
// consist comparison (frmConsistDupe) both show: the two grids with their hidden "Index"
// column, the legend of class colours, and the listings that fill them. Each window
// keeps the rows' routes and folder names itself; what else a listing fills (the
// browser's shared values) is the window's own business.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "scenarios/ScenarioBrowser.h"

class FlexGrid;
class QGroupBox;
class QLabel;
class QWidget;

namespace ui {
class BusyScope;
}

namespace scenariogrids {

// "Route Name", "Folder Name", "Index" (hidden); rows marked as in a list box.
FlexGrid* RouteGrid(QWidget* parent);
// "Scenario Name", "Folder Name", "Index" (hidden), "Size".
FlexGrid* ScenarioGrid(QWidget* parent);

// The entry of `entries` that data row `row` of a grid points at through its hidden
// "Index" column; empty for a row outside the data rows, without an index ("No
// Scenarios folder found") or with one outside `entries`.
std::string EntryOfRow(const FlexGrid* grid, long row, const std::vector<std::string>& entries);
// The place in the listing that data row `row` of a grid names in its "Index" column;
// -1 for a row outside the data rows or without an index.
long IndexOfRow(const FlexGrid* grid, long row);
// The first data row the grid reports as selected; -1 when none is.
long FirstSelectedRow(const FlexGrid* grid);

// "Legend" with each class's key in its colour (the standard one in the window's own
// text colour).
struct Legend {
  QGroupBox* frame = nullptr;
  QLabel *freeRoam = nullptr, *standard = nullptr, *career = nullptr, *quickDrive = nullptr, *workshop = nullptr,
         *timetable = nullptr;
};
Legend MakeLegend(QWidget* parent);

// The installed routes below <SimulatorPath>\content\Routes, read on a worker (failures
// reported under `module`), as rows of `grid` sorted by name; each row's "Index" is its
// route's place in the list returned.
std::vector<browser::RouteRow> ListRoutes(FlexGrid* grid, const std::string& module);

// The scenarios of the route in `routeFolder` as rows of `grid` (emptied first), read on
// a worker under `busy`: each name in its class colour, sorted by name, "Index" its
// place in the listing's rows. The listing's failures are reported under `module`
// (errors 5, 9 and 62 pass silently); a route without a Scenarios folder shows the one
// row "No Scenarios folder found"; a route without a listed scenario says so. `listed`
// (when given) is called on the worker after each row with the rows so far and the stop flag.
browser::ScenarioListing ListScenarios(
    FlexGrid* grid, ui::BusyScope& busy, const std::string& routeFolder, const std::string& module,
    const std::function<void(std::size_t rows, const std::atomic<bool>& stop)>& listed = {});

}  // namespace scenariogrids
