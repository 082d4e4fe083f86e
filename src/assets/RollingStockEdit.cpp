#include "assets/AssetsShared.h"
#include "assets/RollingStockEdit.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <string_view>

#include "assets/InOrderSteps.h"
#include "assets/StockTextEdits.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/StagedReplace.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"

namespace assets {
namespace {

constexpr const char* kModule = "frmAssets";

// The window whose stock command runs now; a second command waits for none, it is
// refused (the commands share the row list and the working path).
bool running = false;

void Tell(const std::string& text, int icon) { ui::MsgBox(text, ui::vbOKOnly + icon); }

// A blueprint the converter could not read or write back: named in the closing message,
// and, where the plan asks for it, told at once in the converter's words.
void AddNotConverted(FailedFiles& failed, const StockRow& row, const EditPlan& plan, const std::string& why) {
  failed.Add(row.blueprintPath, why);
  if (plan.tellNotConverted)
    Tell("Serz.exe could not convert file " + row.stem + ".bin\r\nThis is a limitation of Serz.exe and out of my control.",
         ui::vbExclamation);
}

// How many entries of the row list the frame reads, tests or lets go of on the window's
// thread between two chances for window events (taken at the guard's rate).
constexpr size_t kRowsBetweenEvents = 256;

}  // namespace

std::string RollingStockEdit::Text(int number) {
  std::string text;
  RunStep(kModule, [&] { text = LanguageText(number); });
  return text;
}

bool RollingStockEdit::LeaveAsItWas(StockRow& row, const std::string& why) {
  row.leftBecause = "It " + why + ".";
  return false;
}

std::string RollingStockEdit::OutsideText(const std::string& root) {
  return "It lies outside the simulator's " + root + " folder (reached through a link); it was skipped.";
}

std::string RollingStockEdit::WorkFolder() { return workfolder::Ensure(kAssetsWorkFolder); }

std::string RollingStockEdit::Template(const std::string& name) {
  std::string text;
  try {
    ReadTextFile(paths::Join(paths::ProgramFile("Templates"), name), text);
  } catch (const RuntimeError& e) {
    // An empty file has nothing to read: it is an empty template, like a missing one.
    if (e.Number() != errnum::kInputPastEnd) throw;
    text.clear();
  }
  return text;
}

TemplateOnce::TemplateOnce(const std::string& name) {
  try {
    text_ = RollingStockEdit::Template(name);
  } catch (const RuntimeError& e) {
    failure_ = e;
  }
}

const std::string& TemplateOnce::Text() const {
  if (failure_) throw *failure_;
  return text_;
}

RollingStockEdit::RollingStockEdit(frmAssets& window, const std::string& procedure)
    : w_(window), procedure_(procedure) {
  if (running) return;
  running = true;
  started_ = true;
  w_.setCursor(Qt::WaitCursor);
  for (const char* name : {"mnuEditRS", "mnuEdAss", "mnuDavurevov", "mnuOcc"}) {
    if (QMenu* menu = w_.MenuNamed(name)) {
      menus_.emplace_back(menu->menuAction(), menu->menuAction()->isEnabled());
      menu->menuAction()->setEnabled(false);
    }
  }
}

RollingStockEdit::~RollingStockEdit() {
  if (!started_) return;
  for (auto& [menu, wasEnabled] : menus_)
    if (menu) menu->setEnabled(wasEnabled);
  w_.unsetCursor();
  running = false;
}

bool RollingStockEdit::HasSelection(int nothingText) {
  if (w_.VSFG1->SelectedRows() > 0) return true;
  Tell(Text(nothingText), ui::vbExclamation);
  return false;
}

void RollingStockEdit::FillRowList() {
  frmAssetsState& s = w_.State();
  const int32_t count = static_cast<int32_t>(w_.VSFG1->SelectedRows());
  if (count <= 0) {
    s.intSelRows.Erase();
    return;
  }
  s.intSelRows.ReDim(0, count - 1);
  for (int32_t i = 0; i < count; ++i) s.intSelRows(i) = static_cast<int32_t>(w_.VSFG1->SelectedRow(i));
}

// What was done ahead with one of a row's other files that is still to be done or told in
// its turn: it failed (`problem`), or it has no free backup name and is asked about (`ask`).
struct RollingStockEdit::Rewritten {
  size_t index = 0;  // in the row's rewrites
  bool ask = false;
  std::string problem;
};

// A row's other files rewritten ahead by its in-order step: whether the step ran, and what
// is left for the row's turn.
struct RollingStockEdit::RewrittenAhead {
  bool ran = false;
  std::vector<Rewritten> left;
};

// What the worker pool did with a row ahead of its turn (EditPlan::editAhead): the
// blueprint's text as read (and what its file was then), the edit with the
// failures it met, and the new binary.
struct RollingStockEdit::Ahead {
  bool made = false;  // the row's key was made and its work done
  std::string blueprintPath;
  fileops::FileStamp read;
  converter::Result toXml;
  bool edited = false;
  StockRow marks;  // the edit's marks on the row (why left, passed over, end, prepared)
  EditReports reports;
  std::string text;  // the edited text, for EditPlan::inTurn
  converter::Result toBin;
  std::string binary;
  // The blueprint's file when the row was handed to the pool; its new file was staged
  // there (beside it) when no other row on its way named the same file.
  std::optional<paths::InternalPath::DiskIdentity> file;
  bool stagedAhead = false;
  converter::Result stage;
  // The new file staged (and flushed) there for its turn to put in place; none: staged
  // and put in place in one step there (replacedAhead).
  std::optional<converter::Staging> staging;
  // Put in place there too (a walk that no Stop ends early), with what the replace said.
  bool replacedAhead = false;
  converter::ReplaceResult replace;
  bool placed = false;  // the staged file was handed to the replace
  bool workedInTurn = false;  // a row on its way whose file another row on its way names
  bool steppedAhead = false;  // its in-order step did its work before its turn
  std::exception_ptr failure;  // thrown again in the row's turn, after its reports
  // The plan's prepare run ahead, its answer (false: to be run again in the turn), what it
  // kept for the turn and the failure it threw there.
  bool prepared = false, preparedWhole = false;
  EditReports prepareReports;
  std::exception_ptr prepareFailure;
  // The other files the edit names, and what its in-order step did with them.
  std::vector<EditReports::Rewrite> rewrites;
  std::shared_ptr<RewrittenAhead> rewritten;

  // The row's turn is over (or will never come): its file is no longer on its way, and a
  // new file staged for it and not handed to the replace goes.
  void Done(OnTheirWay& onTheirWay) {
    if (file) {
      const auto it = onTheirWay.files.find(*file);
      if (it != onTheirWay.files.end() && --it->second <= 0) onTheirWay.files.erase(it);
      file.reset();
    }
    if (workedInTurn) --onTheirWay.workedInTurn;
    workedInTurn = false;
    if (stagedAhead && stage && !placed) {
      if (staging) converter::DropStaged(*staging);
      else paths::InternalPath(converter::StagingName(blueprintPath)).Remove();
    }
    stagedAhead = false;
  }
};

RollingStockEdit::RowKey RollingStockEdit::KeyOf(const EditPlan& plan, const std::string& simulator, Gathered& g) {
  StockRow& row = g.row;
  row = StockRow{};
  row.gridRow = g.gridRow;
  std::string& cells = g.keyCells;
  cells.clear();
  for (long c = 0; c <= 2; ++c) cells += vb::Trim(g.cells[c]) + "\\";
  if (cells == "\\\\\\") return RowKey::Refused;
  row.name = vb::Trim(g.cells[3]);
  row.key = cells.substr(0, cells.size() - 1);
  if (plan.acceptKey && !plan.acceptKey(row.key)) return RowKey::Refused;
  if (!KeyIsPlain(row.key)) return RowKey::Unsafe;
  const size_t first = row.key.find('\\');
  const size_t second = row.key.find('\\', first + 1);
  if (first == std::string::npos || second == std::string::npos) return RowKey::Unsafe;
  row.provider = row.key.substr(0, first);
  row.product = row.key.substr(first + 1, second - first - 1);
  const paths::InternalPath base = paths::InternalPath(simulator) / plan.root;
  row.productFolder = (base / row.provider / row.product).Text();
  row.blueprintPath = (base / row.key).Text();
  row.blueprintFolder = row.blueprintPath.substr(0, row.blueprintPath.rfind('\\') + 1);
  const std::string fileName = row.blueprintPath.substr(row.blueprintFolder.size());
  const size_t point = fileName.rfind('.');
  row.stem = point == std::string::npos ? fileName : fileName.substr(0, point);
  return RowKey::Made;
}

void RollingStockEdit::GatherRows(const EditPlan& plan) {
  frmAssetsState& s = w_.State();
  ReleaseGathered();
  const long first = s.intSelRows.Count() > 0 ? s.intSelRows.LBound() : 0;
  const long last = s.intSelRows.Count() > 0 ? s.intSelRows.UBound() : -1;
  if (last < first) return;
  // The cells are read here, where the grid lives; nothing else is. A long selection is
  // read a run of rows at a time, window events let run between the runs: the guard
  // holds the user's input back, so the grid and its selection stay as they are.
  gathered_.reserve(static_cast<size_t>(last - first + 1));
  FlexGrid& grid = *w_.VSFG1;
  for (long i = first; i <= last; ++i) {  // events: the selected rows read off the grid a run at a time
    if ((i - first) % kRowsBetweenEvents == 0) ui::LetEventsRunWhileBusy();
    Gathered& g = gathered_.emplace_back();
    const long gridRow = s.intSelRows(i);
    if (gridRow < 0 || gridRow >= grid.Rows()) continue;
    g.gridRow = gridRow;
    for (long c = 0; c <= 3; ++c) g.cells[c] = grid.TextMatrix(gridRow, c);
  }
  // The keys, paths, link tests and files: a job on the pool, in runs of rows that go
  // several at once; the window repaints meanwhile.
  const std::string simulator = SimulatorPath;
  const paths::InsideFolder tree(paths::Join(simulator, plan.root));
  constexpr size_t kRun = 64;
  auto make = [&plan, &simulator, &tree](Gathered& g) {
    g.made = true;
    g.key = KeyOf(plan, simulator, g);
    if (g.key != RowKey::Made) return;
    // A plain key can still lead elsewhere through a link in the tree (a provider folder
    // that is a link to another disk): such a blueprint is never rewritten. The test opens
    // the file once and tells which file it is from the same opening.
    std::optional<paths::InternalPath::DiskIdentity> file;
    if (!tree.Holds(g.row.blueprintPath, file)) {
      g.key = RowKey::Outside;
      return;
    }
    if (plan.outputSuffix.empty()) g.file = file;
  };
  {
    work::InOrder<bool> runs;
    for (size_t from = 0; from < gathered_.size(); from += kRun) {  // events: the runs handed to the pool
      ui::LetEventsRunWhileBusy();
      runs.Add(
          [this, &make, from, to = std::min(gathered_.size(), from + kRun)](const work::StopFlag&) {
            for (size_t i = from; i < to; ++i)
              if (gathered_[i].gridRow >= 0) make(gathered_[i]);
            return true;
          },
          [](bool) {});  // the runs done are taken while more wait to be added
    }
    runs.TakeAll([](bool) {});
  }
  // A run the guard's Abort dropped (the window closing) is made here.
  for (size_t i = 0; i < gathered_.size(); ++i) {  // events: the rows a dropped run left, a run at a time
    if (i % kRowsBetweenEvents == 0) ui::LetEventsRunWhileBusy();
    Gathered& g = gathered_[i];
    if (g.gridRow >= 0 && !g.made) make(g);
  }
  long turn = 0;
  for (Gathered& g : gathered_)
    if (g.key == RowKey::Made) g.row.turn = ++turn;
}

void RollingStockEdit::ReleaseGathered() {
  // From the end, a run at a time: no entry moves, and window events run between the runs.
  while (!gathered_.empty()) {  // events: the rows let go of a run at a time
    const size_t keep = gathered_.size() > kRowsBetweenEvents ? gathered_.size() - kRowsBetweenEvents : 0;
    gathered_.erase(gathered_.begin() + static_cast<std::ptrdiff_t>(keep), gathered_.end());
    ui::LetEventsRunWhileBusy();
  }
  std::vector<Gathered>().swap(gathered_);
}

RollingStockEdit::RowKey RollingStockEdit::MakeRow(long entry, StockRow& row) {
  frmAssetsState& s = w_.State();
  const Gathered& g = gathered_[static_cast<size_t>(entry)];
  row = g.row;
  s.strAssetFile = g.keyCells;
  if (s.strAssetFile == "\\\\\\") return g.key;
  if (g.key == RowKey::Refused || g.key == RowKey::Unsafe) return g.key;
  s.strAssetFile = row.blueprintPath;
  s.strBlueprintFolder = row.blueprintFolder;
  s.strFileStem = row.stem;
  return g.key;
}

bool RollingStockEdit::Usable(const Ahead* ahead, const StockRow& row) {
  return ahead && ahead->made && ahead->blueprintPath == row.blueprintPath;
}

std::function<RollingStockEdit::Ahead(const work::StopFlag&)> RollingStockEdit::AheadWork(
    long entry, const EditPlan& plan, bool placeAhead, bool prepareAhead, OnTheirWay& onTheirWay,
    const std::shared_ptr<InOrderSteps>& steps) {
  std::function<Ahead(const work::StopFlag&)> work = Work(entry, plan, placeAhead, prepareAhead, onTheirWay);
  if (!steps) return work;
  // The row's in-order step is handed in as its piece ends.
  return [work = std::move(work), steps, entry,
          assets = paths::Join(SimulatorPath, "Assets")](const work::StopFlag& stop) {
    Ahead a = work(stop);
    RewritesInOrder(a, assets);
    steps->Hand(entry, a.reports.TakeInOrder());
    return a;
  };
}

void RollingStockEdit::RewritesInOrder(Ahead& a, const std::string& assets) {
  if (!a.edited || a.rewrites.empty()) return;
  std::function<bool()> own = a.reports.TakeInOrder().run;
  if (!a.replacedAhead || !a.replace.replaced) {
    // Its other files are rewritten in its turn, if at all: the rows after it wait for it.
    a.reports.InOrder([own] {
      if (own) own();
      return false;
    });
    return;
  }
  a.rewritten = std::make_shared<RewrittenAhead>();
  a.reports.InOrder([own, rewrites = a.rewrites, done = a.rewritten, assets] {
    const bool ownDone = !own || own();
    std::vector<Rewritten> left;
    bool whole = true;
    for (size_t k = 0; k < rewrites.size(); ++k) {
      const EditReports::Rewrite& r = rewrites[k];
      if (!paths::ResolvesInside(r.file, assets)) {
        left.push_back({k, false, OutsideText()});
        continue;
      }
      const converter::ReplaceResult result = converter::ReplaceOneOfMany(r.file, r.newFile, r.keepBackup);
      if (result.replaced) continue;
      // No free backup name: asked about in the row's turn, where the user answers.
      const bool ask = result.noBackupName && r.keepBackup;
      left.push_back({k, ask, result.problem});
      whole = whole && !ask;
    }
    done->left = std::move(left);
    done->ran = true;
    return ownDone && whole;
  });
}

void RollingStockEdit::RewriteOthers() {
  if (rewrittenAhead_) {
    for (const Rewritten& w : *rewrittenAhead_) {
      const EditReports::Rewrite& r = rewrites_[w.index];
      if (!w.ask) {
        failed_.Add(r.file, w.problem);
        continue;
      }
      ReplaceOther(r.file, r.newFile, r.keepBackup);
    }
  } else {
    for (const EditReports::Rewrite& r : rewrites_) ReplaceOther(r.file, r.newFile, r.keepBackup);
  }
  rewrites_.clear();
  rewrittenAhead_ = nullptr;
}

std::function<RollingStockEdit::Ahead(const work::StopFlag&)> RollingStockEdit::Work(long entry,
                                                                                    const EditPlan& plan,
                                                                                    bool placeAhead,
                                                                                    bool prepareAhead,
                                                                                    OnTheirWay& onTheirWay) {
  // The row as gathered; the piece reads no widget and no shared value.
  const Gathered& g = gathered_[static_cast<size_t>(entry)];
  const RowKey key = g.gridRow < 0 ? RowKey::Outside : g.key;
  // A key that ends the command ends what is handed on, too.
  if (key == RowKey::Refused && plan.refusedKeyText != 0) onTheirWay.last = true;
  if (key != RowKey::Made) return [](const work::StopFlag&) { return Ahead{}; };
  // The new file is staged (and, where the walk puts rows in place ahead, put in place)
  // ahead only where it is the one file written there until the row's turn: a blueprint
  // replaced in place, named by no other row on its way (the same file twice, or through
  // a link), while no such row waits for its turn. Those rows do theirs in their turn.
  // The output's name may be chosen in the walk (a suffix answered for the first row).
  const std::optional<paths::InternalPath::DiskIdentity> file =
      plan.outputSuffix.empty() ? g.file : std::optional<paths::InternalPath::DiskIdentity>{};
  bool stageAhead = false, workedInTurn = false;
  if (file) {
    stageAhead = onTheirWay.files[*file]++ == 0 && onTheirWay.workedInTurn == 0;
    workedInTurn = !stageAhead;
    if (workedInTurn) ++onTheirWay.workedInTurn;
  }
  bool replaceAhead = stageAhead && placeAhead;
  return [row = g.row, &plan, file, stageAhead, replaceAhead, workedInTurn,
          prepareAhead](const work::StopFlag&) mutable {
    Ahead a;
    a.made = true;
    a.blueprintPath = row.blueprintPath;
    a.file = file;
    a.workedInTurn = workedInTurn;
    if (prepareAhead) {
      a.prepared = true;
      try {
        a.preparedWhole = plan.prepare(row, a.prepareReports, false);
      } catch (...) {
        a.prepareFailure = std::current_exception();
      }
    }
    // A row passed over is not read; one whose preparation comes again in its turn is not
    // put in place before it.
    if (plan.passOver && plan.passOver(row)) return a;
    if (a.prepared && !a.preparedWhole) replaceAhead = false;
    try {
      // The file's stamp as it was opened: the row's turn tells from it whether the file
      // changed since.
      std::string xml;
      a.toXml = converter::ToXmlTextAsRead(row.blueprintPath, xml, a.read);
      if (!a.toXml) return a;
      a.edited = plan.editAhead(row, xml, a.reports);
      a.rewrites = a.reports.TakeRewrites();
      a.marks = row;
      if (a.edited && plan.inTurn) a.text = std::move(xml);
      if (!a.edited || !plan.rewriteBlueprint) return a;
      if (plan.lineBreak) xml += "\r\n";
      a.toBin = converter::ToBinary(xml, a.binary, a.toXml.kept);
      if (a.toBin && stageAhead) {
        a.stagedAhead = true;
        if (replaceAhead) {
          // Staged and put in place in one step. A blueprint with no free backup name keeps
          // its staged file for the row's turn, which asks; one marked read-only is left.
          converter::Placed placed =
              converter::StageAndReplaceOneOfMany(a.binary, row.blueprintPath, plan.keepBackup);
          a.binary.clear();
          a.stage = std::move(placed.stage);
          if (a.stage) {
            a.replace = std::move(placed.replace);
            a.replacedAhead = true;
            return a;
          }
        } else {
          // Written and flushed here, beside the other rows' files: the row's turn only
          // renames it into place.
          a.staging = converter::StageBeside(a.binary, row.blueprintPath);
          a.stage = a.staging->stage;
          a.binary.clear();
        }
      }
      // The backup name looked up here lists the target's folder on the pool; the
      // listing, kept up to date as the new file is staged, serves the replace.
      if (a.toBin && plan.keepBackup)
        converter::NextBackupName(plan.outputSuffix.empty()
                                      ? row.blueprintPath
                                      : row.blueprintFolder + row.stem + plan.outputSuffix + ".bin");
    } catch (...) {
      a.failure = std::current_exception();
    }
    return a;
  };
}

namespace {

// A new file staged beside its target put in place in the row's turn, with its backup
// (keepBackup); a file with no free backup name keeps its staging name and is asked
// about as ReplaceOneOfManyOrAsk asks.
converter::ReplaceResult PutStagedOrAsk(const converter::Staging& staging, const std::string& target, bool keepBackup) {
  converter::ReplaceResult placed = converter::PutStaged(staging, target, keepBackup);
  if (placed.noBackupName && keepBackup) placed = converter::ReplaceOneOfManyOrAsk(target, converter::StagingName(target));
  return placed;
}

// Why a row's new file, converted back ahead, could not be staged, for the closing
// message: a flush that failed is told as the replace tells it, else why it could not be
// written.
std::string NotStaged(const converter::Result& stage, const std::error_code& flush) {
  if (flush) return converter::NotFlushedText(flush);
  return stage.problem.empty() ? stage.Details() : stage.problem;
}

// The edit of a plan that may run off the window's thread, run here with its failures
// told at once.
bool EditHere(const EditPlan& plan, StockRow& row, std::string& xml, std::vector<EditReports::Rewrite>& rewrites) {
  if (plan.edit) return plan.edit(row, xml);
  EditReports reports;
  const bool edited = plan.editAhead(row, xml, reports);
  rewrites = reports.TakeRewrites();
  reports.Tell();
  return edited;
}

}  // namespace

elementtext::FailureSink EditReports::Sink(const char* procedure) {
  return [this, procedure](const RuntimeError& e) { kept_.push_back({procedure, e.Number(), e.Description(), {}}); };
}

void EditReports::Tell() {
  if (std::function<bool()> step = TakeInOrder().run) step();
  std::vector<Kept> kept;
  kept.swap(kept_);
  for (const Kept& k : kept) {
    if (k.procedure) ReportError(kModule, k.procedure, k.number, k.description);
    else if (k.step) k.step();
    else assets::Tell(k.description, static_cast<int>(k.number));
  }
}

void RollingStockEdit::Prepare(const StockRow& row, const EditPlan& plan, Ahead* ahead) {
  if (!plan.prepare) return;
  if (Usable(ahead, row) && ahead->prepared) {
    ahead->prepared = false;
    if (ahead->preparedWhole || ahead->prepareFailure) {
      ahead->prepareReports.Tell();
      if (ahead->prepareFailure) std::rethrow_exception(ahead->prepareFailure);
      return;
    }
  }
  EditReports reports;
  plan.prepare(row, reports, true);
  reports.Tell();
}

bool RollingStockEdit::GatheredBlueprintNamed(const std::string& name) const {
  if (name.empty()) return false;
  for (size_t i = 0; i < gathered_.size(); ++i) {  // events: the rows looked through a run at a time
    if (i % kRowsBetweenEvents == 0) ui::LetEventsRunWhileBusy();
    const StockRow& row = gathered_[i].row;
    if (gathered_[i].key == RowKey::Made &&
        cp1252::EqualsNoCase(std::string_view(row.blueprintPath).substr(row.blueprintFolder.size()), name))
      return true;
  }
  return false;
}

bool RollingStockEdit::HandleRow(StockRow& row, const EditPlan& plan, Ahead* ahead) {
  rewrites_.clear();
  rewrittenAhead_ = nullptr;
  // Work done ahead stands only while the blueprint is the file it read: an earlier row
  // may have replaced it since (the same file selected twice).
  if (Usable(ahead, row) &&
      (ahead->replacedAhead || ahead->steppedAhead || ahead->read == fileops::StampOf(row.blueprintPath))) {
    rewrites_ = ahead->rewrites;
    if (ahead->rewritten && ahead->rewritten->ran) rewrittenAhead_ = &ahead->rewritten->left;
    if (!ahead->toXml) {
      AddNotConverted(failed_, row, plan, "It could not be converted to XML.\r\n" + ahead->toXml.Details());
      return false;
    }
    row.leftBecause = ahead->marks.leftBecause;
    row.passOver = ahead->marks.passOver;
    row.endCommand = ahead->marks.endCommand;
    ahead->reports.Tell();
    if (ahead->failure) std::rethrow_exception(ahead->failure);
    if (!ahead->edited) {
      if (!row.passOver)
        failed_.Add(row.blueprintPath, row.leftBecause.empty() ? "It was not edited." : row.leftBecause);
      return false;
    }
    if (plan.afterEdit) plan.afterEdit(row);
    if (plan.inTurn) {
      row.prepared = std::move(ahead->marks.prepared);
      return FinishInTurn(row, plan, ahead->text);
    }
    if (!plan.rewriteBlueprint) return true;
    if (!ahead->toBin) {
      AddNotConverted(failed_, row, plan, "The edited text could not be converted back.\r\n" + ahead->toBin.Details());
      return false;
    }
    if (!ahead->stagedAhead) return PutInPlace(row, plan, &ahead->binary);
    ahead->placed = true;
    if (!ahead->stage) {
      failed_.Add(row.blueprintPath, NotStaged(ahead->stage, ahead->staging ? ahead->staging->flush : std::error_code()));
      return false;
    }
    // Staged (and flushed) on the pool, not yet in place: only renamed into place here,
    // with its backup.
    if (!ahead->replacedAhead)
      return Placed(row, plan, row.blueprintPath, PutStagedOrAsk(*ahead->staging, row.blueprintPath, plan.keepBackup));
    // No free backup name: the replace is asked for again here, where the user is asked.
    if (ahead->replace.noBackupName && plan.keepBackup)
      ahead->replace = converter::ReplaceOneOfManyOrAsk(row.blueprintPath, converter::StagingName(row.blueprintPath));
    return Placed(row, plan, row.blueprintPath, ahead->replace);
  }

  // Step 5: the blueprint's XML. With the built-in codec it is decoded in memory and the
  // new binary is written straight to its staging name beside the blueprint (one rename
  // puts it in place); a converter program works through TempFiles, where the old work
  // file is gone first, so a blueprint it cannot read never brings in an earlier one's
  // text.
  const converter::Kind kind = converter::CurrentKind();
  const std::string work = WorkFolder();
  const std::string xmlWork = paths::Join(work, row.stem + ".xml");
  // With the built-in codec the file is read and decoded on a worker under the frame's
  // busy guard, and so is the edited text converted back below: the window stays painted
  // while a large blueprint is worked in its turn.
  const auto aside = [kind](auto step) {
    const work::StopFlag never{false};
    return kind == converter::Kind::Native ? work::OffThread(step) : step(never);
  };
  std::string xml;
  const converter::Result toXml =
      aside([&](const work::StopFlag&) { return converter::ToXmlText(kind, row.blueprintPath, xmlWork, xml); });
  if (!toXml) {
    AddNotConverted(failed_, row, plan, "It could not be converted to XML.\r\n" + toXml.Details());
    return false;
  }

  // Step 6.
  if (plan.edit || plan.editAhead) {
    if (!EditHere(plan, row, xml, rewrites_)) {
      if (!row.passOver)
        failed_.Add(row.blueprintPath, row.leftBecause.empty() ? "It was not edited." : row.leftBecause);
      return false;
    }
    if (plan.afterEdit) plan.afterEdit(row);
    if (plan.inTurn) return FinishInTurn(row, plan, xml);
  }
  if (!plan.rewriteBlueprint) return true;

  // Step 7: the edited text back to a blueprint file.
  const std::string outStem = row.stem + plan.outputSuffix;
  const std::string target =
      plan.outputSuffix.empty() ? row.blueprintPath : row.blueprintFolder + outStem + ".bin";
  if (plan.lineBreak) xml += "\r\n";
  if (kind == converter::Kind::Native) {
    std::string binary;
    if (const converter::Result toBin =
            aside([&](const work::StopFlag&) { return converter::ToBinary(xml, binary, toXml.kept); });
        !toBin) {
      AddNotConverted(failed_, row, plan, "The edited text could not be converted back.\r\n" + toBin.Details());
      return false;
    }
    return PutInPlace(row, plan, &binary);
  }
  const std::string outXml = paths::Join(work, outStem + ".xml");
  const std::string outBin = paths::Join(work, outStem + ".bin");
  if (const converter::Result toBin = converter::ToBinFromText(kind, xml, outXml, outBin, toXml.kept); !toBin) {
    AddNotConverted(failed_, row, plan, "The edited text could not be converted back.\r\n" + toBin.Details());
    return false;
  }
  return PutInPlace(row, plan, nullptr);
}

bool RollingStockEdit::FinishInTurn(StockRow& row, const EditPlan& plan, std::string& xml) {
  if (plan.inTurn(row, xml)) return true;
  if (!row.passOver) failed_.Add(row.blueprintPath, row.leftBecause.empty() ? "It was not edited." : row.leftBecause);
  return false;
}

bool RollingStockEdit::PutInPlace(StockRow& row, const EditPlan& plan, const std::string* binary) {
  const std::string outStem = row.stem + plan.outputSuffix;
  const std::string target =
      plan.outputSuffix.empty() ? row.blueprintPath : row.blueprintFolder + outStem + ".bin";
  if (binary) {
    // Step 7's end: a binary made in memory is written beside its target, and flushed
    // where it replaces a file, on a worker under the frame's busy guard (in place when
    // none is open); step 8 only renames it into place, with its backup.
    const converter::Staging staging =
        work::OffThread([&](const work::StopFlag&) { return converter::StageBeside(*binary, target); });
    if (!staging.stage) {
      failed_.Add(row.blueprintPath, NotStaged(staging.stage, staging.flush));
      return false;
    }
    return Placed(row, plan, target, PutStagedOrAsk(staging, target, plan.keepBackup));
  }
  // A converter program's new file is in TempFiles. Step 8: only the verified new file
  // is put in place, and a replaced blueprint always keeps its backup unless the user
  // says otherwise.
  const std::string outBin = paths::Join(WorkFolder(), outStem + ".bin");
  return Placed(row, plan, target,
                plan.keepBackup ? converter::ReplaceOneOfManyOrAsk(target, outBin)
                                : converter::ReplaceOneOfMany(target, outBin, false));
}

bool RollingStockEdit::Placed(StockRow& row, const EditPlan& plan, const std::string& target,
                              const converter::ReplaceResult& result) {
  if (!result.replaced) {
    failed_.Add(target, result.problem);
    return false;
  }
  if (placed_ >= 0) ++placed_;
  ++changed_;
  if (!plan.outputSuffix.empty() && std::find(written_.begin(), written_.end(), target) == written_.end())
    written_.push_back(target);
  RewriteOthers();
  if (plan.afterReplace) plan.afterReplace(row);
  return true;
}

bool RollingStockEdit::ReplaceOther(const std::string& file, const std::string& newFile, bool keepBackup) {
  if (!paths::ResolvesInside(file, paths::Join(SimulatorPath, "Assets"))) {
    failed_.Add(file, OutsideText());
    return false;
  }
  const converter::ReplaceResult result = keepBackup ? converter::ReplaceOneOfManyOrAsk(file, newFile)
                                                     : converter::ReplaceOneOfMany(file, newFile, false);
  if (!result.replaced) failed_.Add(file, result.problem);
  return result.replaced;
}

std::string RollingStockEdit::StoppedText(long handled, long total, long changed, const std::string& lastHandled) {
  std::string text = "The command was stopped after " + std::to_string(handled) + " of " + std::to_string(total) +
                     " row(s); " + std::to_string(changed) + " of them were changed.";
  if (handled > 0 && !lastHandled.empty())
    text += "\r\nThe last row handled was " + paths::DisplayText(lastHandled) + ".";
  return text + "\r\nThe rows after the last one handled were left as they were.";
}

std::string RollingStockEdit::FailureText() const {
  std::string text = failed_.Text("Not every asset could be modified as requested. These " +
                                  std::to_string(failed_.Count()) + " file(s) were left as they were:");
  // What did change is told too: a user reading only the refusals would not know.
  if (placed_ == 0) text += "\r\n\r\nNo blueprint was changed.";
  if (placed_ > 0) text += "\r\n\r\n" + std::to_string(placed_) + " blueprint(s) were changed.";
  return text;
}

void RollingStockEdit::TellFailures() const {
  if (failed_.Empty()) return;
  Tell(FailureText(), ui::vbExclamation);
}

void RollingStockEdit::TellOutcome(const std::string& successText) const {
  if (!failed_.Empty()) TellFailures();
  else Tell(successText, ui::vbInformation);
}

namespace {

// The closing message's own text, then the new files written and the plan's note.
std::string WithWhatWasWritten(std::string text, const std::vector<std::string>& written, const std::string& note) {
  auto part = [&text](const std::string& more) { text += (text.empty() ? "" : "\r\n\r\n") + more; };
  if (!written.empty()) {
    std::string list = written.size() == 1 ? "This new file was written:" : "These new files were written:";
    for (const std::string& file : written) list += "\r\n" + paths::DisplayText(file);
    part(list);
  }
  if (!note.empty()) part(note);
  return text;
}

}  // namespace

void RollingStockEdit::Run(const EditPlan& plan) {
  failed_ = FailedFiles{};
  written_.clear();
  placed_ = plan.rewriteBlueprint && plan.outputSuffix.empty() ? 0 : -1;
  handled_ = total_ = changed_ = 0;
  lastHandled_.clear();
  std::string lastProductFolder;
  RowWalk walk = RowWalk::Whole;
  auto rows = [&] {
    // The rows are worked with the user's input held back; the messages the work shows
    // take their answers, and the window repaints between steps.
    ui::BusyScope busy({.allowDialogs = true});
    walk = RunRows(plan, lastProductFolder);
    ReleaseGathered();
  };
  if (plan.progress) {
    w_.el->setValue(0);
    w_.el->setFormat("Processed 0 %");
    w_.el->setVisible(true);
    w_.RunStoppable(rows);
    if (!plan.progressStays) w_.el->setVisible(false);
  } else {
    rows();
  }
  if (walk == RowWalk::Ended) return;
  const bool whole = walk == RowWalk::Whole;
  // The rows' guard ended their batch: the files they put in place as one of many are
  // flushed together now, off the window's thread, as every many-file command's are.
  if (plan.afterLastEntry) plan.afterLastEntry();

  // Step 9.
  if (plan.deleteCache) {
    RunStep(kModule, CurrentProcedureName, [&] {
      if (!lastProductFolder.empty()) {
        const std::string cache = paths::Join(lastProductFolder, "BluePrints.pak");
        if (FileExists(cache)) {
          fileops::DeleteFile(cache);
        }
      }
    });
  }
  if (plan.finish) {
    plan.finish(failed_, !whole);
    return;
  }
  if (!whole) {
    TellFailures();
    Tell(WithWhatWasWritten(StoppedText(), written_, plan.closingNote),
         ui::vbInformation);
    return;
  }
  // The final message says the assets were modified only when every one was; either way
  // it names the new files written and what else the command did.
  if (!failed_.Empty()) {
    Tell(WithWhatWasWritten(FailureText(), {}, plan.closingNote), ui::vbExclamation);
    return;
  }
  Tell(WithWhatWasWritten(plan.finalMessage.empty() ? Text(445) : plan.finalMessage, written_, plan.closingNote),
       ui::vbInformation);
}

RollingStockEdit::RowWalk RollingStockEdit::RunRows(const EditPlan& plan, std::string& lastProductFolder) {
  GatherRows(plan);
  const long total = static_cast<long>(gathered_.size());
  total_ = total;
  // An edit that may run off this thread, with the built-in codec: the rows ahead are
  // read, decoded, edited and converted back on the worker pool while this walk goes on.
  const bool ahead = plan.editAhead && !plan.edit && converter::CurrentKind() == converter::Kind::Native;
  // The rows' preparations run ahead too, unless one writes over a selected blueprint.
  const bool prepareAhead = ahead && plan.prepare && !GatheredBlueprintNamed(plan.prepareWrites);
  // Rows are put in place ahead where nothing in a row's turn can end the command before
  // it (no question before the conversion), no Stop must find the rows after the current
  // one untouched and no row is prepared in its turn.
  const bool placeAhead =
      !plan.beforeConvert && (!plan.progress || plan.placeAhead) && (!plan.prepare || prepareAhead);
  // The rows go to the pool a few to a piece, worked one after the other there: a pool
  // thread is woken, and the window's thread given a piece, once for several small rows.
  // Twice as many pieces as pool threads are on their way: each thread finds the next
  // piece waiting when it ends one.
  constexpr long kRowsPerPiece = 4;
  const long window = static_cast<long>(2 * kRowsPerPiece * work::Pool::Shared().Size());
  // The window's thread only answers, shows and puts in place: it never reads a row itself
  // while it waits for one (a blueprint or shape of many megabytes read there would hold the
  // window for seconds, and a wait that begins just after the rows were handed on often
  // finds the front one not yet begun by the pool).
  work::InOrder<std::vector<Ahead>> pending(static_cast<size_t>((window + kRowsPerPiece - 1) / kRowsPerPiece),
                                            work::PoolOnly{});
  std::deque<long> pieceRows;  // how many rows each piece handed on holds, in order
  // The rows of the piece taken last whose turn is still to come (none: the guard's Abort
  // dropped the piece, the row is worked here).
  std::deque<std::optional<Ahead>> takenRows;
  OnTheirWay onTheirWay;
  // The rows' in-order steps run ahead where rows are put in place ahead.
  const std::shared_ptr<InOrderSteps> steps = ahead && placeAhead ? std::make_shared<InOrderSteps>() : nullptr;
  // However the walk ends, no step runs for a row whose turn never came, and the rows
  // still on their way leave nothing behind.
  struct Leftovers {
    work::InOrder<std::vector<Ahead>>& pending;
    std::deque<std::optional<Ahead>>& takenRows;
    OnTheirWay& onTheirWay;
    InOrderSteps* steps;
    ~Leftovers() {
      if (steps) steps->Close();
      pending.Stop();
      pending.TakeAll([this](std::vector<Ahead>&& piece) {
        for (Ahead& a : piece) a.Done(onTheirWay);
      });
      for (std::optional<Ahead>& a : takenRows)
        if (a) a->Done(onTheirWay);
    }
  } leftovers{pending, takenRows, onTheirWay, steps.get()};
  // The row taken in this turn, done with when the turn ends.
  struct Taken {
    std::optional<Ahead> ahead;
    OnTheirWay& onTheirWay;
    InOrderSteps* steps;
    long entry;
    ~Taken() {
      if (ahead) ahead->Done(onTheirWay);
      if (steps) steps->TurnOver(entry);
    }
  };
  long fed = 0;
  bool stopping = false;  // Stop seen: the rows already on their way have their turn, no more
  bool answered = !plan.aheadAfterFirstAnswer;  // rows may be handed to the pool
  // A close of the window asks the guard's Abort: it stops every command, also one that
  // offers no Stop, as Stop does.
  const auto stopAsked = [&] {
    const ui::BusyScope* busy = ui::BusyScope::Current();
    return (plan.progress && w_.StopRequested()) || (busy && busy->AbortRequested());
  };
  for (long i = 0; i < total; ++i) {  // events: each row's turn shown, at a bounded rate
    ui::LetEventsRunWhileBusy();
    if (!stopping && stopAsked()) {
      // Stop ends the command between rows, never inside one; where rows are put in place
      // ahead, after those already handed to the pool.
      if (!ahead || !placeAhead || fed <= i) return RowWalk::Stopped;
      stopping = true;
    }
    if (stopping && i >= fed) return RowWalk::Stopped;
    Taken taken{std::nullopt, onTheirWay, steps.get(), i};
    std::optional<Ahead>& done = taken.ahead;
    if (ahead && !answered) {
      fed = i + 1;  // this row is worked in its turn
    } else if (ahead) {
      // A piece is handed on once the window has room for all its rows.
      while (!stopping && !onTheirWay.last && fed < total &&
             fed + std::min(kRowsPerPiece, total - fed) <= i + window) {
        std::vector<std::function<Ahead(const work::StopFlag&)>> rows;
        for (; rows.size() < static_cast<size_t>(kRowsPerPiece) && fed < total && !onTheirWay.last; ++fed)
          rows.push_back(AheadWork(fed, plan, placeAhead, prepareAhead, onTheirWay, steps));
        pieceRows.push_back(static_cast<long>(rows.size()));
        pending.Add([rows = std::move(rows)](const work::StopFlag& stop) {
          std::vector<Ahead> worked;
          worked.reserve(rows.size());
          for (const auto& row : rows) worked.push_back(row(stop));
          return worked;
        });
      }
      if (takenRows.empty() && !pieceRows.empty()) {
        std::optional<std::vector<Ahead>> piece = pending.Next();
        if (piece) {
          for (Ahead& a : *piece) takenRows.emplace_back(std::move(a));
        } else {
          takenRows.resize(static_cast<size_t>(pieceRows.front()));  // dropped: its rows are worked here
        }
        pieceRows.pop_front();
      }
      if (!takenRows.empty()) {
        done = std::move(takenRows.front());
        takenRows.pop_front();
      }
    }
    if (steps) {
      const bool stepped = steps->TurnOf(i, done.has_value());
      if (done) done->steppedAhead = stepped;
    }
    if (plan.progress) {
      const int percent = static_cast<int>(vb::BankersRound(static_cast<double>(i + 1) * 100.0 / total));
      if (percent != w_.el->value()) {
        // The bar is painted when the window's events next run, at their bounded rate,
        // not at once for each new value.
        w_.el->setUpdatesEnabled(false);
        w_.el->setFormat(cp1252::ToQString("Processed " + std::to_string(percent) + " %"));
        w_.el->setValue(percent);
        w_.el->setUpdatesEnabled(true);
      }
    }
    const long gridRow = gathered_[static_cast<size_t>(i)].gridRow;
    bool end = false;
    std::string handling;  // the blueprint being worked on, for a failure's message
    try {
      if (gridRow >= 0) {
        StockRow row;
        const RowKey key = MakeRow(i, row);
        if (key == RowKey::Unsafe) {
          // A name the program will not touch: named with its reason, and the walk goes on.
          if (plan.refusedKeyText != 0 ||
              (plan.nameRefusedKeys && !vb::Trim(gathered_[static_cast<size_t>(i)].cells[1]).empty()))
            failed_.Add((paths::InternalPath(SimulatorPath) / plan.root / row.key).Text(), KeyRefusal(row.key));
        } else if (key == RowKey::Refused) {
          if (plan.refusedKeyText != 0) {
            TellFailures();
            Tell(Text(plan.refusedKeyText), ui::vbExclamation);
            return RowWalk::Ended;
          }
        } else if (key == RowKey::Outside) {
          failed_.Add(row.blueprintPath, OutsideText(plan.root));
        } else {
          Prepare(row, plan, done ? &*done : nullptr);
          if (plan.passOver && plan.passOver(row)) row.passOver = true;
          if (plan.beforeConvert && !plan.beforeConvert(row)) {
            TellFailures();
            return RowWalk::Ended;
          }
          answered = true;
          lastProductFolder = row.productFolder;
          handling = row.blueprintPath;
          if (!row.passOver) HandleRow(row, plan, done ? &*done : nullptr);
          end = row.endCommand;
        }
      }
    } catch (const RuntimeError& e) {
      ReportError(kModule, CurrentProcedureName, e.Number(), e.Description());
      if (!handling.empty()) failed_.Add(handling, "Error " + std::to_string(e.Number()) + ": " + e.Description());
    }
    if (plan.afterEntry) plan.afterEntry();
    handled_ = i + 1;
    if (!handling.empty()) lastHandled_ = handling;
    if (end) {
      TellFailures();
      return RowWalk::Ended;
    }
  }
  return RowWalk::Whole;
}

}  // namespace assets
