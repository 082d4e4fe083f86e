#pragma once
// The asset editor's Update Sounds commands: one table, one row per menu entry. Every
// command runs the same frame over the selected rows (frmAssetsSounds.cpp): it asks for
// confirmation, shows the row's dialog, converts each selected blueprint to XML, hands
// the text to the row's edit, converts it back and puts it in place with a backup, shows
// the report the edits wrote, deletes the last product's blueprint cache and says it is
// done. An edit may end its row unwritten (it has nothing to change): the blueprint is
// neither converted back nor backed up, and the edit has said so in its report. An edit
// may also end the whole command (a template it needs is missing): no report, no cache
// deletion, no closing message; the rows before stay changed.
#include <functional>
#include <string>
#include <vector>

#include "assets/SoundEdits.h"

namespace assets {

struct StockRow;
class RollingStockEdit;

// What one run of a command keeps from row to row.
struct SoundRun {
  // The report the edits write to: ReportText, or the command's own text.
  std::string* report = nullptr;
  // The bogie value the Mk3 edit read last (it is not cleared between rows).
  std::string bogieValue;
  // The freight dialog's choices, and the entry template, read once when it is needed.
  sounds::WagonChoices choices;
  std::string entryTemplate;
  bool templateRead = false;
  bool noTemplateTold = false;
  // Set by an edit that ends the whole command.
  bool endCommand = false;
  // The frame, for a row's files a command leaves as they were.
  RollingStockEdit* frame = nullptr;

  // Appends CR LF, the row's base name and `text` to the report (nothing for an empty
  // base name).
  void ReportUnchanged(const StockRow& row, const std::string& text);
  // Tells that the template `name` (below the program folder) is missing or empty and
  // ends the command; answers false, for the edit to return.
  bool EndForMissing(const std::string& name);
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
  // The edit of one blueprint's text: false ends the row unwritten.
  std::function<bool(SoundRun&, const StockRow&, std::string& xml)> edit;
  SoundReport report = SoundReport::Shared;
  // Runs before the confirmation; false ends the command.
  std::function<bool(SoundRun&)> beforeConfirmation{};
  // Runs for every row whose key is made, before it is converted; it may pass the row
  // over (StockRow::passOver).
  std::function<void(SoundRun&, StockRow&)> beforeConvert{};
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
