#pragma once
// The asset window's reports as jobs. The selected rows are read on the window's thread
// first; a job on a worker then makes each row's lines from what it was given
// (ReportWork: texts, folders, the conversion), touching no widget and no shared value;
// the window takes each row's result in row order (its own state, the lines) and reports
// the failures the job met, each under the procedure that met it.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assets/StockReports.h"
#include "platform/RuntimeError.h"

class frmAssets;

namespace assets {

// A selected row: its grid row, its name (column 3) and its key (Provider\Product\Path);
// no key when the walk passed it over (a blank Product). Every selected row counts for
// the progress.
struct SelectedRow {
  long row = 0;
  std::string name;
  std::optional<std::string> key;
};

// The selected rows in the order the window's walks take them (`procedure` names a
// failure reading them).
std::vector<SelectedRow> SelectedRowsOf(frmAssets& w, const std::string& procedure);

// One row's result, handed from the job to the window.
struct RowDone {
  std::size_t index = 0;  // in the rows given
  std::string lines;
  bool named = true;  // the blueprint named what the report lists (a geometry, a cross-section)
  bool goOn = true;   // false: the run ends after this row
  struct Failure {
    std::string procedure;
    RuntimeError error;
  };
  std::vector<Failure> failures;
};

// Reports the row's failures now (the log and a message box each) and forgets them.
void ReportFailures(RowDone& done);

using RowWork = std::function<void(const SelectedRow& row, const ReportWork& work, RowDone& done)>;
using TakeRow = std::function<bool(const SelectedRow& row, RowDone& done)>;

// Runs `rowWork` for every row with a key as a job on a worker under the open busy
// guard. On the window's thread each row's result goes, in row order, to `take` (a
// failure there is reported under `base.procedure`); then the row's failures that `take`
// did not report itself (ReportFailures) are reported; `take` returns false to end the
// run. Once `stopped()` the rows not yet taken are dropped. An ended run's job stops
// before its next row. With a converter program each conversion runs on the window's
// thread (it shows its wait window), asked by the job; the built-in codec converts in
// the job.
void RunReportJob(const std::vector<SelectedRow>& rows, const ReportWork& base, const std::function<bool()>& stopped,
                  const RowWork& rowWork, const TakeRow& take);

}  // namespace assets
