/*
 * Collects the selected grid rows, has a worker turn them into report lines, and gives the results
 * back to the window row by row. The worker fills one RowDone at a time and hands it over through
 * the channel; the window's side takes it, reports its failures and decides whether to go on. An
 * ending decided there reaches the worker through the busy guard, which must be open before
 * RunReportJob is called because its pointer is used unchecked.
 */
#include "assets/ReportJob.h"

#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "platform/BusyScope.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Worker.h"

namespace assets {

namespace {
constexpr const char* kModule = "frmAssets";
}  // namespace

std::vector<SelectedRow> SelectedRowsOf(frmAssets& w, const std::string& procedure) {
  std::vector<SelectedRow> rows;
  w.WalkSelectedRows(
      procedure,
      [&](const std::string& key) {
        // Fills the entry that the second callback appended for this row, so that callback has to
        // run first; a row that never gets here keeps no key.
        SelectedRow& row = rows.back();
        row.row = w.VSFG1->Row();
        row.name = w.VSFG1->TextMatrix(row.row, 3);
        row.key = key;
      },
      [&] {
        rows.emplace_back();
        return true;
      });
  return rows;
}

void ReportFailures(RowDone& done) {
  for (const RowDone::Failure& f : done.failures) ReportError(kModule, f.procedure, f.error.Number(), f.error.Description());
  done.failures.clear();
}

void RunReportJob(const std::vector<SelectedRow>& rows, const ReportWork& base, const std::function<bool()>& stopped,
                  const RowWork& rowWork, const TakeRow& take) {
  ui::BusyScope& busy = *ui::BusyScope::Current();
  const converter::Kind kind = converter::CurrentKind();  // read here: the job reads no setting
  bool ended = false;
  work::RunJob<RowDone>(
      busy,
      [&](work::Channel<RowDone>& out) {
        RowDone done;
        ReportWork work = base;
        // Holds `done` by reference, so a failure lands in the row being worked on even though
        // `done` is reset for each row.
        work.failed = [&done](const std::string& procedure, const RuntimeError& e) {
          done.failures.push_back({procedure, e});
        };
        work.toXml = [&out, kind](const std::string& in, const std::string& xml) {
          if (kind == converter::Kind::Native) return converter::ToXmlWith(kind, in, xml);
          converter::Result converted;  // not ok when stopped before it ran
          out.Ask([&] {
            converted = converter::ToXml(in, xml);
            return 0;
          });
          return converted;
        };
        for (std::size_t i = 0; i < rows.size() && !out.Stopped(); ++i) {
          done = RowDone{};
          done.index = i;
          if (rows[i].key)
            RunStepWith([&](const RuntimeError& e) { done.failures.push_back({base.procedure, e}); },
                        [&] { rowWork(rows[i], work, done); });
          // Read before the move below, after which `done` no longer holds the row's result.
          const bool goOn = done.goOn;
          out.Report(std::move(done));
          if (!goOn) break;
        }
      },
      [&](std::vector<RowDone>& handed) {
        for (RowDone& done : handed) {
          if (!ended && stopped()) ended = true;
          if (ended) break;
          bool goOn = true;
          RunStep(kModule, base.procedure, [&] { goOn = take(rows[done.index], done); });
          // Runs even when `take` failed, since RunStep has dealt with that error; failures `take`
          // already reported were cleared and do not show twice.
          ReportFailures(done);
          if (!goOn) ended = true;
        }
        if (ended) busy.RequestAbort();
      });
}

}  // namespace assets
