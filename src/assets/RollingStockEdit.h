#pragma once
// The frame every Edit Rolling Stock command of the asset editor runs: the selected rows
// of the asset grid are collected once, each row's key becomes a blueprint path, the
// blueprint is converted to XML in TempFiles, edited as text, converted back and put in
// place (over the blueprint, with or without a backup, or as a new file beside it), and
// at the end the blueprint cache of the last product handled is deleted.
//
// Nothing a user owns is touched before its replacement exists: a blueprint whose XML
// cannot be made, whose edited text does not convert back or that has no free backup
// name (unless the user says to replace it without one) is left as it was, and the
// command ends by naming every such blueprint with why, never with its message of
// success. A key that would lead outside its product folder (a rooted part, a drive,
// "..") is refused like an empty key; a blueprint reached through a link that leads out
// of the tree is named and skipped.
//
// The rows' cells are read on the window's thread in runs, window events let run between
// them, and their keys, paths, link tests and files made on the pool before the walk
// (GatherRows); once the walk is over they are let go of the same way
// (ReleaseGathered). A plan whose edit may run off the window's thread (editAhead) has
// its rows read, edited and converted back ahead on the pool with the built-in codec.
// Still edited in their turn on the window's thread are the rows of a plan with an edit
// of its own (`edit`: one that shows a dialog in the middle of a row or works on other
// files through the shared work files, as the reskin blueprint does), every row under a
// converter program, the first row of a plan whose rows read its answer
// (aheadAfterFirstAnswer) and a row whose blueprint changed after it was read ahead;
// with the built-in codec their conversions both ways and the staging of the new file
// still run on a worker under the frame's busy guard.
#include <QPointer>
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets/InOrderSteps.h"
#include "foundation/ElementText.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "platform/InternalPath.h"
#include "platform/RuntimeError.h"

class frmAssets;
class QAction;

namespace assets {

// One row's key and the paths made from it.
struct StockRow {
  long gridRow = 0;
  std::string key;              // Provider\Product\Path, cells trimmed
  std::string provider, product, name;
  std::string productFolder;    // <SimulatorPath>\<root>\<Provider>\<Product>
  std::string blueprintPath;    // <SimulatorPath>\<root>\<key>
  std::string blueprintFolder;  // the blueprint path up to and including its last "\"
  std::string stem;             // file name without the text from its last point on
  // Set by an edit that ends the whole command (no cache deletion, no final message).
  bool endCommand = false;
  // Why an edit left the row as it was (for the command's closing message).
  std::string leftBecause;
  // Set by an edit (or beforeConvert) that has nothing to do for the row: it is left as
  // it was without being named as a failure.
  bool passOver = false;
  // Which of the rows the command works on this one is (1 for the first row whose key
  // makes a blueprint path inside the tree), known before the walk begins.
  long turn = 0;
  // What an edit made ahead for the rest of the row's work in its turn (EditPlan::inTurn):
  // the files it read and looked up beside the blueprint.
  std::any prepared;
};

// The failures an edit that may run off the window's thread meets (an element writer's
// reports), kept in the order met and told on the window's thread when the row's turn
// comes, each under the name of the procedure that met it, as the writer would have told
// it itself; and the messages the edit would have shown, shown there in the same order.
class EditReports {
 public:
  // A sink for the element writers: each failure it takes is kept under `procedure`.
  elementtext::FailureSink Sink(const char* procedure);
  // A message (OK only, with `icon`) to show in the row's turn.
  void Message(const std::string& text, int icon) { kept_.push_back({nullptr, icon, text, {}}); }
  // A step on the window's thread in the row's turn, in its place among the failures and
  // messages: what the edit would have kept in the command's run (a report line, a value
  // later rows see, a message told once per run).
  void InTurn(std::function<void()> step) { kept_.push_back({nullptr, 0, {}, std::move(step)}); }
  // What the row made ahead put in place off the window's thread before the row's turn,
  // in the rows' order: in a walk that puts rows in place ahead it runs once every row
  // before it has had its own, and false leaves its work to the row's turn (the rows
  // after it then wait for that turn to be over); elsewhere it runs in the row's turn,
  // first of what is kept here. One per row; it touches no widget and no shared value.
  // Given `writes` (keys of the files it writes, the same key for every name of one
  // file), it waits only for the rows before it whose steps may write one of them: it
  // runs at once, beside others, when every row before it still to run has handed its
  // step in naming none of them.
  using Ordered = OrderedStep;
  void InOrder(std::function<bool()> step, std::vector<std::string> writes = {}) {
    inOrder_ = {std::move(step), std::move(writes)};
  }
  Ordered TakeInOrder() { return std::exchange(inOrder_, Ordered{}); }
  // Runs the step above when it is still here, then tells every failure kept (the error
  // log and its message), shows every message and runs every step, in order, and forgets
  // them.
  void Tell();
  bool Empty() const { return kept_.empty() && !inOrder_.run; }

  // A file other than the blueprint that the row rewrites once its new file is in place
  // (a script): `newFile` put in place of `file` as RollingStockEdit::ReplaceOther does,
  // in the order named. The frame does it (EditPlan::editAhead).
  struct Rewrite {
    std::string file, newFile;
    bool keepBackup = true;
  };
  void Rewrites(std::string file, std::string newFile, bool keepBackup = true) {
    rewrites_.push_back({std::move(file), std::move(newFile), keepBackup});
  }
  std::vector<Rewrite> TakeRewrites() { return std::exchange(rewrites_, {}); }

 private:
  struct Kept {
    const char* procedure;  // none: a message, `number` its icon, or a step
    long number;
    std::string description;
    std::function<void()> step;
  };
  std::vector<Kept> kept_;
  Ordered inOrder_;
  std::vector<Rewrite> rewrites_;
};

struct EditPlan {
  // Shown when a key is empty or not accepted; 0 passes such rows over instead of ending
  // the command. A key that is not empty but names no file Windows can hold, or would
  // lead outside its product folder (a "<" in a name, ".."), never ends the command: its
  // row is named in the closing message with the reason and passed over.
  int refusedKeyText = 444;
  // The tree the keys lie in, below the simulator folder.
  std::string root = "Assets";
  bool keepBackup = true;
  // Appended to the stem for the work files and the output written beside the
  // blueprint ("_Dead"); empty replaces the blueprint itself.
  std::string outputSuffix;
  // A further test of the key (false: refused as above).
  std::function<bool(const std::string& key)> acceptKey;
  // Asked before the row is converted; false ends the command (no cache deletion, no
  // final message). A row it marks passOver is not converted (its product still counts
  // for the cache deletion). With editAhead the row may have been read and edited ahead
  // already: beforeConvert then prepares nothing the edit reads (what it does to the
  // blueprint's file is seen, and the row worked again in its turn).
  std::function<bool(StockRow&)> beforeConvert;
  // Work a row needs before it is converted (a copy into its folder), run before
  // beforeConvert for every row whose key is made. With editAhead it runs ahead on the
  // worker pool, before the row's blueprint is read there, and is then not run again in
  // the row's turn; with a converter program it runs in the turn (`inTurn`). It changes
  // only files of its own row, shows nothing and sets no shared value: what it would tell
  // it keeps in `reports`, told in the row's turn. Ahead it answers false when it meets a
  // question only the user can answer: what it kept is dropped and it runs again in the
  // row's turn. A row on its way is never taken back, so a plan gives it only where no
  // edit ends the command (no endCommand).
  std::function<bool(const StockRow&, EditReports& reports, bool inTurn)> prepare;
  // A row this answers true for is passed over, not converted (its product still counts
  // for the cache deletion): decided from the row alone, after prepare, on the pool for a
  // row read ahead and in its turn. Unlike beforeConvert it asks nothing and never ends
  // the command, so rows are still put in place ahead.
  std::function<bool(const StockRow&)> passOver;
  // The name of the file `prepare` writes in the row's folder: where a selected row's
  // blueprint has that name, every row's prepare runs in its turn (and no row is put in
  // place ahead), so that a copy over a blueprint comes where the rows' order puts it.
  std::string prepareWrites;
  // The edit of the XML text; false leaves the row as it is (the edit says why in the
  // row's leftBecause, see LeaveAsItWas).
  std::function<bool(StockRow&, std::string& xml)> edit;
  // The final message; empty: language text 445.
  std::string finalMessage;
  // A blueprint the converter cannot read or write back is also told at once, in a
  // message of its own ("Serz.exe could not convert file <stem>.bin"), before the walk
  // goes on; the closing message names it either way.
  bool tellNotConverted = false;
  // An edit that may run off the window's thread, used in place of `edit`: it reads only
  // its row and its text (and what the command gave it before the walk), touches no
  // widget, shared value or file, asks nothing and hands its failures to `reports`. With
  // the built-in codec the rows' blueprints are then read, decoded, edited and converted
  // back in memory ahead, several at once on the worker pool, and taken here in the
  // user's order, where each row's new file is put in place and its failures told; a
  // blueprint that changed after it was read ahead (the same file on two selected rows)
  // is read and edited again in its turn. In a plan with no beforeConvert whose walk
  // puts rows in place ahead (no progress, or placeAhead), a row's new file is put in
  // place on the pool too, once every row before it that could end the command has been
  // seen (the edit itself never ends it: no endCommand); its failures, the question when
  // no backup name is free, afterEdit, afterReplace and afterEntry still come in its
  // turn. A converter program runs the edit here, row by row.
  // The other files an edit names (EditReports::Rewrites) are rewritten once the row's
  // new file is in place, before afterReplace: where that was done on the pool, as the
  // row's in-order step (EditReports::InOrder), so that a file several rows name is
  // rewritten in their order; a rewrite that fails is named in the closing message in the
  // row's turn, and one with no free backup name is asked about there.
  std::function<bool(StockRow&, std::string& xml, EditReports& reports)> editAhead;
  // With editAhead, for a command whose rows each ask the user before their files are
  // written (the clones' naming dialog): the rest of the row's work, run in its turn on
  // the window's thread with the text the edit left and what it prepared
  // (StockRow::prepared), once the edit's reports were told. It asks what it must there
  // and hands the row's file work to a job (assets/RowJob.h), so the rows after it are
  // read ahead on the pool while the user answers. False leaves the row as it is (why in
  // leftBecause, or passOver); endCommand ends the command. The plan keeps
  // rewriteBlueprint false: inTurn writes the row's files itself.
  std::function<bool(StockRow&, std::string& xml)> inTurn;
  // With editAhead: the edit reads what beforeConvert answers for the first row it is
  // asked about (a choice made once per run), so no row is handed to the pool before that
  // answer; that row is worked in its turn, the rows after it ahead.
  bool aheadAfterFirstAnswer = false;
  // Runs on the window's thread in the row's turn once its edit has succeeded, before its
  // output is written (what the edit would have set in the window's shared values).
  std::function<void(StockRow&)> afterEdit;
  // The edited text is written followed by a line break (false: as it is).
  bool lineBreak = true;
  // Runs once the row's output is in place (not for a row left as it was).
  std::function<void(StockRow&)> afterReplace;
  // Runs after every entry of the row list, passed over or handled alike.
  std::function<void()> afterEntry;
  // Runs once after the last entry, before the cache is deleted and the final message
  // shown (not when the command ended early).
  std::function<void()> afterLastEntry;
  // The blueprint cache of the last product handled is deleted at the end.
  bool deleteCache = true;
  // The edited text is converted back and put over the blueprint; false: the edit does
  // all the row's work itself (it changes other files) and the blueprint stays as it is.
  bool rewriteBlueprint = true;
  // With refusedKeyText 0: a row whose Product cell is not blank but whose key names no
  // file Windows can hold or leads outside the tree is named in the closing message too
  // (without it such rows pass silently, as blank rows always do).
  bool nameRefusedKeys = false;
  // The window's progress bar counts the entries, and its Stop ends the command after
  // the current row.
  bool progress = false;
  // With progress and editAhead: rows are still put in place ahead on the pool, and Stop
  // ends the command once the rows already handed to the pool have had their turn (each
  // blueprint is then either replaced with its backup or untouched, and no row after the
  // last one handled was written). An edit that puts another file in place (a shape) does
  // it through EditReports::InOrder, off the window's thread in the rows' order.
  bool placeAhead = false;
  // The progress bar stays shown with its last percentage once the command has ended.
  bool progressStays = false;
  // Replaces the closing message: hands over every file left as it was (none: all went
  // well) and whether Stop ended the command early.
  std::function<void(const FailedFiles& failed, bool stopped)> finish;
  // What the command did besides its rows (a pack it installed), told after the closing
  // message's own text and the new files it names, success or not.
  std::string closingNote;
};

// A template an edit that runs ahead needs, read once before the walk: its text, or the
// failure of its read, thrown again where a row needs the text.
class TemplateOnce {
 public:
  explicit TemplateOnce(const std::string& name);
  // The template's text (empty when missing or empty); throws the read's failure.
  const std::string& Text() const;

 private:
  std::string text_;
  std::optional<RuntimeError> failure_;
};

class RollingStockEdit {
 public:
  // Records the command's name, shows the busy pointer and disables the window's other
  // stock commands (the Edit Rolling Stock, Edit Assets, Update Sounds and Add Cab
  // Occlusions menus) until the frame ends.
  RollingStockEdit(frmAssets& window, const std::string& procedure);
  ~RollingStockEdit();
  RollingStockEdit(const RollingStockEdit&) = delete;
  RollingStockEdit& operator=(const RollingStockEdit&) = delete;

  // False (and no frame) while another stock command of the window runs.
  bool Started() const { return started_; }

  // The selection count test: false, after `nothingText` was shown, when no row is
  // selected.
  bool HasSelection(int nothingText = 444);
  // Stores the grid's selected rows in the window's row list, in selection order.
  void FillRowList();
  // Steps 4 to 9 over the row list.
  void Run(const EditPlan& plan);

  // Puts `newFile` in place of `file`, another file a row's edit rewrites (a script, an
  // "_MT" twin), with a backup (asking the user when no backup name is free) or without
  // one, and only where `file` lies inside the simulator's Assets folder with its links
  // followed. False, with the file named in the closing message, when it stays as it was.
  bool ReplaceOther(const std::string& file, const std::string& newFile, bool keepBackup = true);
  // Names a file the command left as it was, with why, in the closing message.
  void NoteFailure(const std::string& file, const std::string& why) { failed_.Add(file, why); }
  // The closing message of a command with its own loop: `successText` (information
  // icon) when every file was handled, else the list of those left as they were.
  void TellOutcome(const std::string& successText) const;
  // The message naming every file left as it was, when there is one (a command that
  // ends early).
  void TellFailures() const;
  // The text of that message.
  std::string FailureText() const;

  // The message of a walk over the row list that Stop (or a close of the window) ended:
  // how many of the `total` rows had their turn, how many of them were changed and the
  // last row handled (none: no row had its turn), as a person checks the grid against it.
  static std::string StoppedText(long handled, long total, long changed, const std::string& lastHandled);
  // That message for the walk this frame ran last.
  std::string StoppedText() const { return StoppedText(handled_, total_, changed_, lastHandled_); }

  // For an edit that leaves its row as it was: notes why ("has no name element" reads
  // "It has no name element." in the closing message) and answers false.
  static bool LeaveAsItWas(StockRow& row, const std::string& why);

  // Why a file reached through a link that leads out of the simulator's `root` folder
  // was skipped.
  static std::string OutsideText(const std::string& root = "Assets");

  // A language text; an unknown number is reported and gives empty text.
  static std::string Text(int number);
  // The asset window's work folder, TempFiles\Assets (made when missing).
  static std::string WorkFolder();
  // Text of a template in the Templates folder beside the program; empty when missing
  // or empty.
  static std::string Template(const std::string& name);

 private:
  enum class RowKey { Made, Refused, Unsafe, Outside };
  // One entry of the row list as gathered before the walk: its grid row (-1: none), its
  // cells, and the key, paths, link test and file made from them in a job on the pool.
  // Refused: an empty or not accepted key; Unsafe: a key with a part that is no plain
  // name (rooted, a drive, ".."); Outside: a plain key whose blueprint lies outside the
  // tree through a link.
  struct Gathered {
    long gridRow = -1;
    std::string cells[4];  // Provider, Product, Path, Name as the grid shows them
    RowKey key = RowKey::Refused;
    StockRow row;
    std::string keyCells;  // the three key cells, trimmed, each followed by "\\"
    std::optional<paths::InternalPath::DiskIdentity> file;  // a blueprint replaced in place
    bool made = false;  // the job made the key (a guard's Abort may drop its run)
  };
  // Reads the cells of the row list's entries here (read in place: moving the grid's
  // current cell for each would repaint it per row), then makes every entry's key, paths,
  // link test and file in a job on the worker pool. Window events run between runs of
  // rows, so a long selection holds the window no longer than a short one.
  void GatherRows(const EditPlan& plan);
  // Lets go of the entries gathered, a run at a time with window events between.
  void ReleaseGathered();
  // The key and paths alone, from the cells (no shared value set, no link test).
  static RowKey KeyOf(const EditPlan& plan, const std::string& simulator, Gathered& g);
  struct Ahead;
  // Sets the window's values of the entry's row (the file being handled) and gives its
  // key, as gathered.
  RowKey MakeRow(long entry, StockRow& row);
  // The work of the row list's entry `entry` to be done ahead on the worker pool
  // (EditPlan::editAhead); the piece of an entry with no key does nothing.
  // The rows handed to the pool whose turn is still to come: how many name each blueprint
  // file, how many of them are worked in their turn (their file named by another), and
  // whether one ends the command (nothing after it is handed on).
  struct OnTheirWay {
    std::map<paths::InternalPath::DiskIdentity, int> files;
    int workedInTurn = 0;
    bool last = false;
  };
  std::function<Ahead(const std::atomic<bool>& stop)> Work(long entry, const EditPlan& plan, bool placeAhead,
                                                           bool prepareAhead, OnTheirWay& onTheirWay);
  // The same, handing the row's in-order step to `steps` as the piece ends, where the
  // rows' in-order steps run ahead (a walk that puts rows in place ahead), else none.
  std::function<Ahead(const std::atomic<bool>& stop)> AheadWork(long entry, const EditPlan& plan, bool placeAhead,
                                                                bool prepareAhead, OnTheirWay& onTheirWay,
                                                                const std::shared_ptr<InOrderSteps>& steps);
  // The row's in-order step for its other files (EditReports::Rewrites): rewritten there
  // once its file is in place ahead, else left to its turn, the rows after it waiting.
  static void RewritesInOrder(Ahead& a, const std::string& assets);
  // In the row's turn, its file in place: its other files rewritten, or what was done with
  // them ahead told.
  void RewriteOthers();
  // The plan's prepare for the row in its turn: what it did ahead told, or run here.
  static void Prepare(const StockRow& row, const EditPlan& plan, Ahead* ahead);
  // Whether the blueprint of a row gathered for the walk is named `name`.
  bool GatheredBlueprintNamed(const std::string& name) const;
  // Whether work done ahead is that of the row (the same blueprint).
  static bool Usable(const Ahead* ahead, const StockRow& row);
  // Steps 5 to 8 for one row, with its work done ahead when given; false (the row noted
  // in failed_) when it was left as it was.
  bool HandleRow(StockRow& row, const EditPlan& plan, Ahead* ahead = nullptr);
  // The end of step 7 and step 8: the row's new file put in place; a binary made in
  // memory is first staged (and flushed) beside its target off the window's thread (null:
  // a converter program's file, made in the work folder).
  bool PutInPlace(StockRow& row, const EditPlan& plan, const std::string* binary);
  // EditPlan::inTurn for the row, the row named in failed_ when it was left as it was.
  bool FinishInTurn(StockRow& row, const EditPlan& plan, std::string& xml);
  // The row's new file is in place, or `result` says why not (the row named in failed_);
  // in place, the row's other files are rewritten (or what was done with them ahead told).
  bool Placed(StockRow& row, const EditPlan& plan, const std::string& target, const converter::ReplaceResult& result);
  // The walk over the row list: every entry, ended by Stop, or ended by the command
  // itself (its message shown; no cache deletion, no final message).
  enum class RowWalk { Whole, Stopped, Ended };
  RowWalk RunRows(const EditPlan& plan, std::string& lastProductFolder);

  frmAssets& w_;
  std::string procedure_;
  ProcedureScope procedureScope_{procedure_};  // the command's name, for the frame's life
  // The window's edit menus, disabled while the frame runs, and whether each was enabled.
  std::vector<std::pair<QPointer<QAction>, bool>> menus_;
  bool started_ = false;
  FailedFiles failed_;
  // The new files written beside the selected blueprints (a plan with an outputSuffix),
  // named in the closing message after its own text.
  std::vector<std::string> written_;
  // How many selected blueprints the command replaced, told beside its failures; -1 where
  // the plan writes other files (a copy beside, its own files) and does not count them.
  long placed_ = -1;
  // How far the last walk got: the rows whose turn came, of how many; the files put in
  // place (a row's blueprint or its new file beside: the row changed); the last row's
  // blueprint handled.
  long handled_ = 0, total_ = 0, changed_ = 0;
  std::string lastHandled_;
  std::vector<Gathered> gathered_;  // the row list's entries, in order, for the walk under way
  // The other files the row in its turn rewrites once its file is in place, and what is
  // still to be done or told of those rewritten ahead (none: all are rewritten in the turn).
  struct Rewritten;
  struct RewrittenAhead;
  std::vector<EditReports::Rewrite> rewrites_;
  const std::vector<Rewritten>* rewrittenAhead_ = nullptr;
};

}  // namespace assets
