#pragma once
// The frame every Edit Rolling Stock command of the asset editor runs: the selected rows
// of the asset grid are collected once, each row's key becomes a blueprint path, the
// blueprint is converted to XML in TempFiles, edited as text, converted back and put in
// place (over the blueprint, with or without a backup, or as a new file beside it), and
// at the end the blueprint cache of the last product handled is deleted.
//
// Nothing a user owns is touched before its replacement exists: a blueprint whose XML
// cannot be made is skipped with a message, and a failed conversion back leaves the
// blueprint as it was, with no backup made. A key that would lead outside its product
// folder (a rooted part, a drive, "..") is refused like an empty key.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/ErrorModule.h"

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
};

struct EditPlan {
  // Shown when a key is empty, unsafe or not accepted; 0 passes such rows over instead
  // of ending the command.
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
  // final message).
  std::function<bool(const StockRow&)> beforeConvert;
  // The edit of the XML text; false leaves the row as it is (the edit told the user).
  std::function<bool(StockRow&, std::string& xml)> edit;
  // The final message; empty: language text 445.
  std::string finalMessage;
  // The edited text is written followed by a line break (false: as it is).
  bool lineBreak = true;
  // Runs once the row's output is in place (not for a row left as it was).
  std::function<void(StockRow&)> afterReplace;
  // Runs after every entry of the row list, passed over or handled alike.
  std::function<void()> afterEntry;
};

class RollingStockEdit {
 public:
  // Records the command's name, shows the busy pointer and disables the window's other
  // stock commands until the frame ends.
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

  // A language text; an unknown number is reported and gives empty text.
  static std::string Text(int number);
  // The asset window's work folder, TempFiles\Assets (made when missing).
  static std::string WorkFolder();
  // Text of a template in the Templates folder beside the program; empty when missing.
  static std::string Template(const std::string& name);

 private:
  // Builds the row's key and paths from its cells (read in place: moving the grid's
  // current cell for each would repaint it per row); false when the key is refused.
  bool MakeRow(long gridRow, const EditPlan& plan, StockRow& row);
  void HandleRow(StockRow& row, const EditPlan& plan);

  frmAssets& w_;
  std::string procedure_;
  ProcedureScope procedureScope_{procedure_};  // the command's name, for the frame's life
  QPointer<QAction> menu_;
  bool menuWasEnabled_ = true;
  bool started_ = false;
};

}  // namespace assets
