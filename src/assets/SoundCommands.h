#pragma once
// The asset editor's Update Sounds commands: one table, one row per menu entry. Every
// command runs the same frame over the selected rows (frmAssetsSounds.cpp): it asks for
// confirmation, shows the row's dialog, converts each selected blueprint to XML, hands
// the text to the row's edit, converts it back and puts it in place with a backup, shows
// the report the edits wrote, deletes the last product's blueprint cache and says it is
// done. A row the edit writes is converted back and backed up also when its text came out
// as it was (a coach holding the command's sounds already). A row the command's own rule
// passes over (a locomotive converted already, a wagon naming no generic wagon sound, a
// coach not on BG_Modern sounds) is no failure: told in the report where the command
// reports it, and the closing message stays the command's. A row lacking the element the
// edit needs is neither converted back nor backed up, and the closing message names it
// with why in place of the message of success. An edit may also end the whole command
// (a template it needs is missing): no report, no cache deletion, no closing message; the
// rows before stay changed.
//
// The edits run ahead on the pool. A command with nothing to do before a row has its
// rows put in place ahead too, and so have the others while none of their templates is
// missing (no edit can then end the command): their base-name and path tests pass rows
// over from the row alone (EditPlan::passOver) and the cab-shadow copy into the row's
// folder runs ahead (EditPlan::prepare), except where a selected blueprint bears the
// shadow's name. Where an edit may end the command those tests run in each row's turn.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/RollingStockEdit.h"
#include "assets/SoundEdits.h"

namespace assets {

// What one run of a command keeps from row to row. The edits run ahead on the worker
// pool and read only what is fixed before the walk (the report's target, the choices, the
// templates); what a row changes here is done in its turn, on the window's thread
// (EditReports::InTurn), in row order.
struct SoundRun {
  // The report the edits write to: the window's shared report, or the command's own text.
  std::string* report = nullptr;
  // The bogie value the Mk3 edit read last (it is not cleared between rows); set in the
  // row's turn, as is whether the missing entry template was told.
  mutable std::string bogieValue;
  // The freight dialog's choices, and the bogie dialog's.
  sounds::WagonChoices choices;
  std::string bogieName;
  // The templates the command's rows may need, read once before the walk.
  std::map<std::string, TemplateOnce> templates;
  mutable bool noTemplateTold = false;
  // The copy line of the last row whose cab-shadow copy ran ahead, once its turn has
  // come, while the work folder's do_read.bat does not hold it yet.
  mutable std::string copiedAhead;
  // The frame, for a row's files a command leaves as they were.
  RollingStockEdit* frame = nullptr;

  // In the row's turn: appends CR LF, the row's base name and `text` to the report
  // (nothing for an empty base name).
  void ReportUnchanged(const StockRow& row, const std::string& text, EditReports& reports) const;
  // The same with the language text `number`, looked up in the row's turn.
  void ReportUnchanged(const StockRow& row, int number, EditReports& reports) const;
  // The text of the template `name`; when it is missing or empty, the row's turn tells
  // so and ends the command (the row is marked to end it).
  std::string Needed(const std::string& name, StockRow& row, EditReports& reports) const;
};

enum class SoundDialog {
  None,
  BogieName,     // dlgBogie; closed by its frame, the command ends unchanged
  FreightAudio,  // dlgFreightAudio, the busy pointer set once it has closed
  FreightAudioBusy,  // dlgFreightAudio under the busy pointer
};
enum class SoundReport { Shared, Own };

struct SoundCommand {
  const char* entry = nullptr;      // the menu entry of "Update Sounds"
  const char* procedure = nullptr;  // the name its failures are reported under
  int firstText = 529;              // the confirmation's first line
  int secondText = 0;               // its second line, a language text ...
  const char* fixedSecondText = nullptr;  // ... or this text
  SoundDialog dialog = SoundDialog::None;
  // The edit of one blueprint's text, run ahead on the worker pool (see SoundRun): false
  // ends the row unwritten, passed over (passOver) or named with why (leftBecause).
  std::function<bool(const SoundRun&, StockRow&, std::string& xml, EditReports& reports)> edit;
  // The templates (below Templates) its rows may need.
  std::vector<std::string> templates{};
  SoundReport report = SoundReport::Shared;
  // Runs before the confirmation; false ends the command.
  std::function<bool(SoundRun&)> beforeConfirmation{};
  // The class ("37", "47") whose cab shadow is copied into the folder of every row whose
  // key is made, before the row is converted; none: no copy.
  const char* cabShadow = nullptr;
  // A row whose path holds no "." (no base name) is passed over without a message.
  bool skipWithoutBaseName = false;
  // The busy pointer goes back before the report and the closing message (false: after).
  bool pointerBackBeforeMessage = true;
};

// Every command, in menu order.
const std::vector<SoundCommand>& SoundCommands();
// The row of a menu entry; nullptr when there is none.
const SoundCommand* SoundCommandFor(const std::string& entry);

}  // namespace assets
