// The scenario editor's edits: stock swaps, vehicle and consist edits, saved consists.
#include "scenarios/frmCorvistan.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedNumber.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/StockPicture.h"
#include "foundation/UltraBox.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/widgets/ZoomPicture.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenarioModel.h"
#include "scenarios/SavedConsists.h"
#include "scenarios/ScenarioSave.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/StockClass.h"
#include "scenarios/StockSwap.h"
#include "scenarios/VehicleEdits.h"
#include "scenarios/XmlElements.h"
#include "scenarios/dlgTips.h"
#include "scenarios/dlgWeather.h"
#include "scenarios/frmIndex.h"
#include "scenarios/frmShowRoutes.h"
#include "scenarios/ScenariosShared.h"
#include "scenarios/CorvistanParts.h"

using namespace corvistan;

// ---- swapping rolling stock --------------------------------------------------------------

// The vehicle selected in the vehicle list: its consist, its slot in the consist's table
// (the list leaves out vehicles without a name), and its block in the scenario, whose
// stored name the bulk swaps match (earlier swaps included).
std::optional<frmCorvistan::ChosenVehicle> frmCorvistan::ChosenVehicleToSwap() {
  ChosenVehicle v;
  // A result below 0 means that no consist is chosen. No message is added here, since
  // ConsistChosenOrSay is the step that deals with that case.
  v.consist = ConsistChosenOrSay();
  if (v.consist < 0) return std::nullopt;
  // The list counts its lines from 1 and the table its slots from 0, and nameless vehicles have a
  // slot but no line. A missing selection gives -1, which leaves the block unset and leads to the
  // same message as a vehicle that cannot be found in the text.
  v.slot = SlotOfLine(v.consist, VSG2->ListIndex());
  if (v.slot >= 0) v.block = scenarios::FindVehicleBlock(S.scenario.xml, v.consist, v.slot);
  if (!v.block.Found()) {
    ui::MsgBox("You have not selected an item to swap?\r\nNothing has been swapped.", ui::vbExclamation);
    return std::nullopt;
  }
  // The name is read from the scenario's text rather than from the list, because the bulk swaps
  // compare it with that text. The block's positions are offsets into the same text and stop being
  // valid once it is edited.
  v.name = scenarios::VehicleName(std::string_view(S.scenario.xml).substr(v.block.start, v.block.end - v.block.start));
  return v;
}

// The stock chosen: the row picked in the stock index while the index pick is on, else
// the selected row of the available stock, its own entry (of two rows with one name,
// the one chosen). Each value comes from that row, never from an earlier press.
std::optional<scenarios::SwapStock> frmCorvistan::ChosenStock() {
  const char* const kNoStock = "You have not selected any rolling-stock from the Available Stock list?";
  scenarios::SwapStock stock;
  // While the index pick is on, the selection in List3 is not looked at, even if a row is selected
  // there.
  if (UseIndexPick) {
    const StockIndexPick& pick = S.IndexPick;
    if (pick.name.empty()) {
      ui::MsgBox(kNoStock, ui::vbExclamation);
      return std::nullopt;
    }
    // The shared type filter follows the pick, so it agrees with the type stored in the returned
    // stock. The other path below works the other way round and takes the type from this filter.
    S.StockTypeFilter = pick.category;
    // The pick's blueprint path is used in two forms: as the identifier written into the scenario
    // and as the binary file's path below Assets, provider and product.
    stock = {pick.provider, pick.product, pick.name, scenarios::AsXmlBlueprintId(pick.blueprintPath), pick.category,
             (paths::InternalPath(SimulatorPath) / "Assets" / pick.provider / pick.product /
              scenarios::AsBinFile(pick.blueprintPath))
                 .Text()};
    return stock;
  }
  int row = -1;
  // In a list with extended selection the current row can be unselected, for instance after a Ctrl
  // click, so it counts only if it is selected. With rows 2 and 5 selected, a current row 5 gives
  // 5, while an unselected current row 7 gives 2, the first selected one.
  if (const QListWidgetItem* current = List3->currentItem(); current && current->isSelected()) row = List3->row(current);
  for (int i = 0; row < 0 && i < List3->count(); ++i)
    if (List3->item(i)->isSelected()) row = i;
  const std::string name = row < 0 ? std::string() : S8(List3->item(row)->text());
  if (name.empty()) {
    ui::MsgBox(kNoStock, ui::vbExclamation);
    return std::nullopt;
  }
  long entry = -1;
  // Row and table entry normally share their number, and the name confirms it. This is what tells
  // two rows with one name apart: row 6 gives entry 6, not an earlier entry of the same name. Only
  // if the names disagree is the table searched from the start.
  if (row < S.AvailableStockCount && cp1252::EqualsNoCase(AvailableStockNames(row), name)) entry = row;
  for (long k = 0; entry < 0 && k < S.AvailableStockCount; ++k)
    if (cp1252::EqualsNoCase(AvailableStockNames(k), name)) entry = k;
  if (entry < 0) {
    ui::MsgBox("You do not appear to have selected a rolling-stock item from the Available Stock list?",
               ui::vbExclamation);
    return std::nullopt;
  }
  // From here the values come from the table entry, so the name has the table's spelling even
  // where the list differs in letter case.
  stock.name = AvailableStockNames(entry);
  stock.file = AvailableStockFiles(entry);
  stock.blueprintId = scenarios::AsXmlBlueprintId(AvailableStockBlueprintIDs(entry));
  stock.type = S.StockTypeFilter;
  // Provider and product are cut from the file's own path where that is possible, because the
  // shared values describe the folder or search in use and not this particular row. They serve
  // when the path cannot be cut.
  if (const std::optional<scenarios::StockEntry> cut = scenarios::StockEntryOf(stock.file, SimulatorPath, stock.name)) {
    stock.provider = cut->provider;
    stock.product = cut->product;
  } else {
    stock.provider = S.StockProvider;
    stock.product = S.StockProduct;
  }
  return stock;
}

// The new stock's blueprint, converted once for the whole command; a blueprint that
// cannot be read or gives no mass is refused before any vehicle changes.
std::optional<scenarios::SwapBlueprint> frmCorvistan::ReadChosenBlueprint(const scenarios::SwapStock& stock) {
  const scenarios::StockReader reader{converter::CurrentKind(),
                                      paths::Join(workfolder::Ensure(kScenarioEditorWorkFolder), "temp.xml"),
                                      SimulatorPath, LanguageName};
  scenarios::SwapBlueprint blueprint;
  {
    // The busy scope ends with this inner block, before a refusal is shown. The work's result
    // comes back as the return value, so the stock and the reader it refers to are still alive
    // while it runs.
    ui::BusyScope busy;
    blueprint = work::Run(busy, [&](const work::StopFlag&) { return scenarios::ReadSwapBlueprint(stock, reader); });
  }
  // A filled problem text is the sign of failure and is shown to the user as it stands; the
  // callers then stop without a message of their own.
  if (!blueprint.problem.empty()) {
    ui::MsgBox(blueprint.problem, ui::vbExclamation);
    return std::nullopt;
  }
  return blueprint;
}

// Every swap starts from the keep-numbers box as it stands.
void frmCorvistan::CopyKeepNumbers() {
  // Ticked gives 1, partly ticked 2 and clear 0. The swap rules compare with 1, so the partly
  // ticked state does not keep the numbers.
  const Qt::CheckState state = Check2->checkState();
  S.KeepNumbers = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// The three buttons share one path and differ in the stretch of text searched. The consist swap
// also turns on the rule plainIntoReskinReference, which the other two leave off.
void frmCorvistan::Command10_Click() { SwapInScenario(SwapScope::Vehicle); }
void frmCorvistan::Command7_Click() { SwapInScenario(SwapScope::Consist); }
void frmCorvistan::Command22_Click() { SwapInScenario(SwapScope::Scenario); }

// One vehicle, every vehicle of its name in its consist, or in the whole scenario, in
// memory; the save writes it.
void frmCorvistan::SwapInScenario(SwapScope scope) {
  const ProcedureScope procedure(scope == SwapScope::Vehicle    ? "Command10_Click"
                                 : scope == SwapScope::Consist ? "Command7_Click"
                                                               : "Command22_Click");
  // A press that arrives while other work is running is dropped, as that work may be reading the
  // text that would be replaced here.
  if (ui::BusyScope::Active()) return;
  CopyKeepNumbers();
  // The checks run from vehicle to stock to blueprint to class, and the scenario's text stays
  // untouched until the last has passed. Giving up at any of them therefore needs nothing to be
  // undone in it.
  const std::optional<ChosenVehicle> vehicle = ChosenVehicleToSwap();
  if (!vehicle) return;
  const std::optional<scenarios::SwapStock> stock = ChosenStock();
  if (!stock) return;
  const std::optional<scenarios::SwapBlueprint> blueprint = ReadChosenBlueprint(*stock);
  if (!blueprint) return;
  // The range is a pair of offsets with the end not included. It starts as the vehicle's own block
  // and is widened to its consist or to the whole text; the class check and the swap both work on
  // the same range.
  scenarios::VehicleBlock range = vehicle->block;
  if (scope == SwapScope::Consist) range = scenarios::FindConsistBlock(S.scenario.xml, vehicle->consist);
  if (scope == SwapScope::Scenario) range = {0, S.scenario.xml.size()};
  // An empty answer means that the stock may go in. A refusal covers the whole command, so a bulk
  // swap is not carried out for part of its range.
  const std::string refused = scenarios::ClassRefusal(
      std::string_view(S.scenario.xml).substr(range.start, range.end - range.start), stock->type);
  if (!refused.empty()) {
    ui::MsgBox(refused, ui::vbExclamation);
    return;
  }
  // The count is also the first free place. The array grows in steps of 20 beyond it: with 20
  // places used and a size of 20 it becomes 40. The entry has the same provider|product form that
  // the route swap passes on as preloadEntry.
  const long n = S.SwappedProductCount;
  if (n >= static_cast<long>(S.SwappedProducts.size())) S.SwappedProducts.resize(static_cast<size_t>(n) + 20);
  S.SwappedProducts[static_cast<size_t>(n)] = stock->provider + "|" + stock->product;
  S.SwappedProductCount = n + 1;
  const scenarios::SwapRules rules{.plainIntoReskinReference = scope == SwapScope::Consist,
                                   .keepNumbers = S.KeepNumbers == 1};
  RunStep(kModule, [&] {
    // The worker reads the scenario's text while the window waits and hands the swapped
    // text back, which then takes the old one's place.
    const std::string& before = S.scenario.xml;
    ui::BusyScope busy;
    // The worker edits its own copy, and the assignment takes place after Run has returned. If Run
    // throws, the assignment is not reached and the scenario keeps its old text.
    S.scenario.xml = work::Run(busy, [&](const work::StopFlag&) {
      std::string text = before;
      std::vector<scenarios::NumberPair> pairs;
      // A single vehicle is cut out, changed and put back over its old length, so the new block
      // may be longer or shorter. The bulk scopes hand the whole text to SwapMatching with the
      // limits and the name to look for.
      if (scope == SwapScope::Vehicle) {
        std::string block = text.substr(range.start, range.end - range.start);
        scenarios::SwapVehicleBlock(block, *blueprint, rules, RandomFraction, pairs);
        text.replace(range.start, range.end - range.start, block);
      } else {
        scenarios::SwapMatching(text, range.start, range.end, vehicle->name, *blueprint, rules, RandomFraction, pairs);
      }
      // The pairs gathered by the swap are applied to the whole text and not just to the range,
      // because a vehicle's number may be mentioned outside its consist. With the numbers kept
      // there is nothing to follow up.
      if (!rules.keepNumbers) scenarios::RenumberReferences(text, pairs);
      return text;
    });
  });
  // The tables and the list show the vehicles as the text now holds them: their names,
  // numbers and blueprints, for the lines swapped and for a later click on any consist.
  const int current = VSG2->ListIndex();
  // The tables are read from the new text first, as the list is filled from them. The refill loses
  // the selection, so the earlier line is selected again if the list still has it.
  RereadConsists();
  RefillVehicles();
  if (current >= 1 && current <= VSG2->ListCount()) VSG2->SetSelected(current, true);
  VSG2->SetPaint(true);
  S.ScenarioChanged = true;
  if (S.SuppressSaveMessages) return;
  ui::MsgBox(scope == SwapScope::Scenario
                 ? "All Consists' Rolling-Stock information will be updated once you save changes."
                 : "Your Consist's Rolling-Stock information will be updated once you save changes.",
             ui::vbInformation);
}

// Every vehicle of the selected vehicle's name in every scenario the scenario list shows,
// written to the scenarios' own files; the editor then closes without saving its own.
void frmCorvistan::Command20_Click() {
  const ProcedureScope procedure("Command20_Click");
  if (ui::BusyScope::Active()) return;
  // The opening checks are those of SwapInScenario, but what follows works on files on disk and
  // not on the text in memory.
  CopyKeepNumbers();
  const std::optional<ChosenVehicle> vehicle = ChosenVehicleToSwap();
  if (!vehicle) return;
  const std::optional<scenarios::SwapStock> stock = ChosenStock();
  if (!stock) return;
  const std::optional<scenarios::SwapBlueprint> blueprint = ReadChosenBlueprint(*stock);
  if (!blueprint) return;
  // The walk ends with the editor closed: unsaved edits are asked about first.
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return;
    // Remembers the answer, so that a later attempt does not ask the same question again.
    asked_ = true;
  }
  // Everything the walk needs is gathered into this object while still on the window's side, so
  // the worker does not have to read widgets.
  scenarios::RouteSwap swap;
  swap.routeFolder = S.scenario.routeFolder;
  if (const frmShowRoutes* routes = ui::OpenWindow<frmShowRoutes>()) {
    // The heading rows are passed over and the folder is taken from column 1. If the window with
    // the scenario list is not open, no folders are added.
    for (long r = routes->List3->FixedRows(); r < routes->List3->Rows(); ++r)
      swap.scenarioFolders.push_back(routes->List3->TextMatrix(r, 1));
  }
  swap.oldName = vehicle->name;
  swap.stock = *blueprint;
  swap.rules = {.plainIntoReskinReference = false, .keepNumbers = S.KeepNumbers == 1};
  swap.preloadEntry = stock->provider + "|" + stock->product;
  const std::string entryFile = paths::ProgramFile("Templates\\ProvHeader.txt");
  // The template is optional: if its file is missing, the preload template keeps its initial value
  // and the swap goes on.
  if (FileExists(entryFile)) ReadTextFile(entryFile, swap.preloadTemplate);
  swap.kind = converter::CurrentKind();
  // A different name from the temp.xml that ReadChosenBlueprint uses in the same folder.
  swap.workXml = paths::Join(workfolder::Ensure(kScenarioEditorWorkFolder), "temp2.xml");
  scenarios::RouteSwapOutcome outcome;
  RunStep(kModule, [&] {
    // The abort button is named as allowed because it has to stay usable while the rest of the
    // window waits.
    ui::BusyScope busy({.allowed = {cmdAbort}});
    // The handler refers to the local busy object, so the connection may not outlive it. That is
    // why it is made anew for each walk and its handle is kept.
    const QMetaObject::Connection abort =
        connect(cmdAbort, &QPushButton::clicked, this, [&busy] { busy.RequestAbort(); });
    lblSwapWalk->setVisible(true);
    cmdAbort->setVisible(true);
    // Locals are destroyed in reverse order, so this guard goes before busy does: the abort button
    // is disconnected while its target still exists. Being a destructor, it also hides the
    // progress controls when the job ends with an exception. Declaring it above busy would break
    // that order.
    struct Hide {
      frmCorvistan* w;
      QMetaObject::Connection c;
      ~Hide() {
        QObject::disconnect(c);
        w->lblSwapWalk->setVisible(false);
        w->cmdAbort->setVisible(false);
      }
    } hide{this, abort};
    // The first function does the walk on the worker and talks to the window through the channel
    // alone; the second receives what was reported and updates the label. Qt widgets may be
    // touched on the window's thread only, hence the split.
    outcome = work::RunJob<std::string>(
        busy,
        [&](work::Channel<std::string>& channel) {
          return scenarios::SwapThroughRoute(
              swap, [&] { return channel.Stopped(); }, [&](const std::string& folder) { channel.Report(folder); },
              [&](const std::string& question) {
                // The question is captured by value, so the box does not depend on the worker's
                // own string. Only a clear yes counts as consent; any other answer is passed to
                // the walk as false.
                return channel.Ask([question] { return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation); },
                                   ui::vbNo) == ui::vbYes;
              },
              RandomFraction, [] { return NewRandomIdentifier(RandomIdForm::EightDigitsSpaced); });
        },
        [&](std::vector<std::string>& folders) {
          // Reports arrive in batches. The last folder is the most recent one, so it alone is
          // shown, and an empty batch leaves the text as it is.
          if (!folders.empty()) lblSwapWalk->setText(Q("Swapping in " + paths::DisplayText(folders.back())));
        });
  });
  unsetCursor();
  // Failures are reported ahead of a stop, so a walk that had both shows the failures. In both
  // cases the count tells how many scenarios were changed, because those files stay changed.
  if (!outcome.failed.Empty()) {
    ui::MsgBox(outcome.failed.Text("These scenarios were left as they were (" + std::to_string(outcome.rewritten) +
                                   " were changed):"),
               ui::vbExclamation);
  } else if (outcome.stopped) {
    ui::MsgBox("The swap was stopped: " + std::to_string(outcome.rewritten) +
                   " scenario(s) had been changed and saved.",
               ui::vbInformation);
  } else {
    ui::MsgBox("All changed Scenario.bin & ScenarioProperties.xml files have been saved. ", ui::vbInformation);
  }
  // The check before the walk tests this flag, and setting it marks the editor's own edits as
  // settled. They are not written: the scenario open here may be among the files just rewritten,
  // and saving the copy in memory would put older text over it.
  S.ScenarioSaved = true;
  CloseDiscarding();
}

// ---- vehicle and consist edits -----------------------------------------------------------

long frmCorvistan::SlotOfLine(long consist, long line) const {
  if (consist < 0 || consist >= static_cast<long>(S.tables.consists.size()) || line < 1) return -1;
  const std::vector<scenarios::VehicleEntry>& vehicles = S.tables.consists[static_cast<size_t>(consist)].vehicles;
  long seen = 0;
  for (long j = 0; j < std::min<long>(scenarios::kListedSlots, static_cast<long>(vehicles.size())); ++j) {
    if (vehicles[static_cast<size_t>(j)].name.empty()) continue;
    if (++seen == line) return j;
  }
  return -1;
}

// Counts the lines shown, so vehicles without a name are not included.
void frmCorvistan::ShowItemCount() { Label14->setText(QString::number(VSG2->ListCount())); }

// The edits change the scenario in memory, and this closing message reminds the user that a save
// is still needed. It is left out when the user has suppressed such messages.
void frmCorvistan::SavedLater() {
  if (!S.SuppressSaveMessages)
    ui::MsgBox("Your Scenario information will be updated once you save changes.", ui::vbInformation);
}

// Reverses every selected vehicle of the list ("0" forward, "1" reversed); the tip shows
// the last one's orientation.
void frmCorvistan::Command21_Click() {
  const ProcedureScope procedure("Command21_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  {
    ui::BusyScope busy;
    for (int n = 1; n <= VSG2->ListCount(); ++n) {
      if (!VSG2->IsSelected(n)) continue;
      const long slot = SlotOfLine(c, n);
      // The block is looked up again for each line, since an edit made for an earlier line may
      // have moved the text behind it.
      const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
      S.ScenarioChanged = true;
      if (!block.Found()) continue;
      // The answer is the new orientation, which is copied to the table so that it agrees with the
      // text. An empty answer means that nothing was flipped, and the table keeps its value.
      const std::string now = scenarios::FlipVehicle(S.scenario.xml, block);
      if (now.empty()) continue;
      S.tables.consists[static_cast<size_t>(c)].vehicles[static_cast<size_t>(slot)].flipped = now;
      ui::LoadWindow<dlgTips>()->Label4->setText(now == "1" ? "Orientation = Reversed" : "Orientation = Forward");
    }
  }
  SavedLater();
}

// Removes the current vehicle; its line goes and the table follows, so every line still
// stands for its vehicle.
void frmCorvistan::Command9_Click() {
  const ProcedureScope procedure("Command9_Click");
  const int n = VSG2->ListIndex();
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const long slot = SlotOfLine(c, n);
  const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
  // One message covers both cases: no line selected, and a line whose vehicle is not found in the
  // text.
  if (n < 1 || !block.Found()) {
    ui::MsgBox("You have not selected an item to delete?", ui::vbExclamation);
    return;
  }
  scenarios::DeleteVehicle(S.scenario.xml, block);
  std::vector<scenarios::VehicleEntry>& vehicles = S.tables.consists[static_cast<size_t>(c)].vehicles;
  vehicles.erase(vehicles.begin() + slot);
  VSG2->RemoveItem(n);
  ShowItemCount();
  S.ScenarioChanged = true;
  SavedLater();
}

// A copy of the current vehicle directly behind it, numbered 3 above it; its line and
// its table entry follow the vehicle copied.
void frmCorvistan::Command11_Click() {
  const ProcedureScope procedure("Command11_Click");
  const int k = VSG2->ListIndex();
  // The line's text is read at the start, because the shifting further down moves the selection
  // and overwrites lines.
  const std::string text = VSG2->ItemText();
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const long slot = SlotOfLine(c, k);
  const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
  if (k < 1 || !block.Found()) {
    ui::MsgBox("You have not selected an item to duplicate?", ui::vbExclamation);
    return;
  }
  const std::optional<std::string> number = scenarios::DuplicateVehicle(S.scenario.xml, block);
  std::vector<scenarios::VehicleEntry>& vehicles = S.tables.consists[static_cast<size_t>(c)].vehicles;
  // The entry is copied out before the insertion, which may move the vector's storage and would
  // leave a reference into it dangling. The copy keeps the original's number if DuplicateVehicle
  // returns none.
  scenarios::VehicleEntry copy = vehicles[static_cast<size_t>(slot)];
  if (number) copy.number = *number;
  vehicles.insert(vehicles.begin() + slot + 1, copy);
  // The lines behind the copied one move down by one; the copy's line follows it.
  VSG2->AddItem("  ", {.BCOLOR = 0xFFFFFF});
  for (int j = VSG2->ListCount() - 1; j >= k + 1; --j) {
    // ItemText gives the text of the current line, so line j has to be made current before it can
    // be read.
    VSG2->SetSelected(j, true);
    VSG2->SetItemText(j + 1, VSG2->ItemText());
  }
  VSG2->SetItemText(k + 1, text);
  // The selection returns to the vehicle that was copied, not to the copy.
  VSG2->SetSelected(k, true);
  VSG2->SetPaint(true);
  S.ScenarioChanged = true;
  ShowItemCount();
  SavedLater();
}

// A new name for the consist's service in every language, and for the same whole values
// of the properties; the consist's row shows it.
void frmCorvistan::Command23_Click() {
  const ProcedureScope procedure("Command23_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  // A ServiceName element within the consist's limits is what tells a service from a loose
  // consist; Command27_Click and Command28_Click apply the same test.
  if (!consist.Found() || !scenarios::FindElement(S.scenario.xml, "ServiceName", consist.start, consist.end).Found()) {
    ui::MsgBox("A loose consist has no service name to rename.", ui::vbExclamation);
    return;
  }
  scenarios::ConsistEntry& entry = S.tables.consists[static_cast<size_t>(c)];
  const std::string answer = vb::Trim(ui::InputBox("Type New Name for consist " + entry.displayName, "Rename Consist"));
  // A cancelled box and one with just spaces both end here, with nothing changed.
  if (answer.empty()) return;
  // Two forms of the name are kept: the encoded one goes into the scenario and storedName, the
  // typed one into the row, displayName and the message texts.
  const std::string name = scenarios::EncodedForScenario(answer);
  scenarios::RenameService(S.scenario.xml, consist, name);
  // The old storedName is what is searched for in the properties, so this has to run before the
  // entry takes the new name. Whole values are replaced, so text that merely contains the old name
  // stays.
  scenarios::ReplaceWholeValues(S.scenario.properties, entry.storedName, name);
  entry.storedName = name;
  entry.displayName = answer;
  List1->SetTextMatrix(c, 0, answer);
  if (c == S.tables.drivenConsist) Text2->setText(Q(answer));
  S.ScenarioChanged = true;
  SavedLater();
}

// The distance from the driven consist at which the selected AI consist starts; the
// scenario stores its square.
void frmCorvistan::Command27_Click() {
  if (ui::MsgBox("This option will alter the trigger distance of a selected AI consist to\r\n"
                 "start when the Driven consist is within that distance. Continue?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  // Removing from the last line to the first keeps the remaining line numbers valid while the list
  // is emptied.
  for (int i = VSG2->ListCount(); i >= 1; --i) VSG2->RemoveItem(i);
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) return;
  const scenarios::ConsistEntry& entry = S.tables.consists[static_cast<size_t>(c)];
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (!consist.Found()) return;
  // The consists that cannot have a trigger distance are sorted out first, each with its own
  // message: the driven one by its flag, then a loose one by the missing service name. What is
  // left may still lack the element, which is checked next.
  if (entry.playerDriver == "1") {
    ui::MsgBox("You have selected the Driven Consist, you must\r\nselect an AI consist.", ui::vbCritical);
    return;
  }
  if (!scenarios::FindElement(S.scenario.xml, "ServiceName", consist.start, consist.end).Found()) {
    ui::MsgBox("You have selected a Loose Consist, you must\r\nselect an AI consist.", ui::vbCritical);
    return;
  }
  const std::optional<scenarios::TriggerDistance> trigger = scenarios::FindTriggerDistance(S.scenario.xml, consist);
  if (!trigger) {
    ui::MsgBox("There is no option to change the 'Start Trigger Distance'\r\n"
               "in this consist, it must have been written on an earlier\r\n"
               "version of Train Simulator.",
               ui::vbExclamation);
    return;
  }
  if (ui::MsgBox("The Start Trigger Distance for this Consist is\r\ncurrently " +
                     scenarios::GeneralNumber(trigger->metres) + "  metres.Use new distance?\r\n",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  // The trigger found above still holds its place in the text, as nothing has edited the text
  // since. Text4 is read at this point, so the value used is the one in the box when the last
  // question was answered.
  scenarios::WriteTriggerDistance(S.scenario.xml, *trigger, vb::Val(S8(Text4->text())));
  S.ScenarioChanged = true;
  if (!S.SuppressSaveMessages)
    ui::MsgBox("Your Scenario information will be updated once you save changes.", ui::vbInformation);
  missingReport_.clear();
}

// The element is a pair of offsets into the scenario's text, so the caller has to find it
// immediately before the call and the text may not change in between. Both start speed commands
// end here and differ in how they find the element.
void frmCorvistan::AskStartSpeed(const scenarios::Element& speed, const std::string& prompt) {
  const long mph = scenarios::SpeedInMph(scenarios::ValueOf(S.scenario.xml, speed));
  const std::string answer = ui::InputBox("Current speed " + std::to_string(mph) + prompt);
  // An empty answer, which a cancelled box also gives, leaves the speed alone without a message.
  if (vb::Trim(answer).empty()) return;
  // A speed is a number of miles an hour, none below 0: anything else changes nothing and says so.
  const typednumber::Reading typed =
      typednumber::Read(answer, "start speed (mph)", 0, typednumber::kSinglePrecisionMax);
  if (!typed.Usable()) {
    ui::MsgBox(typed.refusal + "\r\nThe start speed was not changed.", ui::vbExclamation);
    return;
  }
  // Only the characters between valueStart and valueEnd are replaced, so the surrounding tags
  // stay. The typed miles an hour are turned into the stored form, the reverse of the conversion
  // made for the prompt.
  S.scenario.xml.replace(speed.valueStart, speed.valueEnd - speed.valueStart, scenarios::SpeedToStore(answer));
  S.ScenarioChanged = true;
  SavedLater();
  missingReport_.clear();
}

// The start speed of the consist whose PlayerDriver is 1, kept after its first vehicle's
// mass.
void frmCorvistan::Command13_Click() {
  const ProcedureScope procedure("Command13_Click");
  if (ui::MsgBox("This option will alter the start speed of the Driven consist \r\nand may help in some instances. Continue?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  // The lines shown belong to the consist selected before, and the selection is about to move to
  // the driven one.
  VSG2->Clear();
  VSG2->SetPaint(true);
  const long c = S.tables.drivenConsist;
  // The index is -1 after the driven consist has been deleted, so this check keeps it from being
  // used as a position in the table.
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) {
    ui::MsgBox("This scenario has no driven consist.", ui::vbExclamation);
    return;
  }
  // The driven consist's row becomes the one selected row whatever was selected before, so the
  // user sees which consist the speed belongs to.
  for (long r = 0; r < List1->Rows(); ++r) List1->SetIsSelected(r, r == c);
  List1->SetRow(c);
  const scenarios::Element speed = scenarios::FindDrivenSpeed(S.scenario.xml, c);
  if (!speed.Found()) {
    ui::MsgBox("The driven consist has no start speed to change.", ui::vbExclamation);
    return;
  }
  AskStartSpeed(speed, " mph Replace with");
}

// The start speed of the selected consist, kept after its start time.
void frmCorvistan::Command16_Click() {
  const ProcedureScope procedure("Command16_Click");
  if (ui::MsgBox("This option will alter the start speed of a selected AI consist (not\r\n"
                 "the Driven consist) and may help in some instances. Continue?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  VSG2->Clear();
  VSG2->SetPaint(true);
  // Works on the user's own selection, unlike Command13_Click, which takes the driven consist from
  // the tables. Without a valid selection the command ends quietly.
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) return;
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  const scenarios::Element speed = scenarios::FindStartSpeed(S.scenario.xml, consist);
  if (!consist.Found() || !speed.Found()) {
    ui::MsgBox("This consist has no start speed to change.", ui::vbExclamation);
    return;
  }
  AskStartSpeed(speed, "mph Replace with");
}

namespace {
// Used for three cases: the file cannot be converted, it converts to nothing, or the new consist
// cannot be added to it.
const char* const kInvalidTemplates = "This Consist Template file appears to be invalid.";
}  // namespace

// Adds the selected consist to the simulator's saved consists under a name the user
// types; the scenario itself is not saved by it, so its changes still ask on closing.
void frmCorvistan::cmdConsist_Click() {
  const ProcedureScope procedure("cmdConsist_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const std::string typed =
      vb::Trim(ui::InputBox("Type Name for consist " + List1->TextMatrix(c, 0), "Rename Consist"));
  if (typed.empty()) return;
  std::string text, refusal;
  serz::Kept kept;  // what the conversion of the saved-consist file kept of it
  // The critical icon belongs to problems with the saved-consist file; a problem with the
  // templates changes it to the milder one.
  int icon = ui::vbCritical;
  const std::string file = paths::Join(SimulatorPath, savedconsists::kFileName);
  {
    ui::BusyScope busy;
    // The work sits in a function called on the spot, so each failure can leave with its text and
    // an empty text means success. The message is shown after the busy scope has ended.
    refusal = [&]() -> std::string {
      savedconsists::Templates templates;
      if (std::string problem = savedconsists::LoadTemplates(templates); !problem.empty()) {
        icon = ui::vbExclamation;
        return problem;
      }
      std::vector<savedconsists::Vehicle> vehicles;
      for (const scenarios::VehicleEntry& v : S.tables.consists[static_cast<size_t>(c)].vehicles) {
        if (v.name.empty() || static_cast<long>(vehicles.size()) >= scenarios::kListedSlots) break;
        // These four values are taken from the table, so flips and swaps that have not been saved
        // yet are part of the saved consist.
        vehicles.push_back({v.provider, v.product, v.blueprintId, v.flipped});
      }
      // A file that is there but gives no text is refused, never started anew.
      std::string existing;
      // If there is no file yet, the existing text stays empty and Append starts from that.
      if (FileExists(file)) {
        const std::string workXml = paths::Join(workfolder::Ensure(savedconsists::kWorkFolder), "Existing.xml");
        const converter::Result read = converter::ToXmlText(converter::CurrentKind(), file, workXml, existing);
        if (!read) return kInvalidTemplates + std::string("\r\n\r\n") + read.Details();
        // An empty result has to be refused here, because Append would otherwise receive the same
        // empty text as for a missing file and the saved consists already there would be lost.
        if (existing.empty()) return kInvalidTemplates;
        // What the conversion kept is handed to Save with the new text; for a file that did not
        // exist it stays at its initial value.
        kept = read.kept;
      }
      if (!savedconsists::Append(existing, savedconsists::EncodeName(typed), vehicles, templates, text))
        return kInvalidTemplates;
      return {};
    }();
  }
  if (!refusal.empty()) {
    ui::MsgBox(refusal, icon);
    return;
  }
  // Reached only when the new text is complete, so a refusal leaves the file on disk as it was.
  savedconsists::Save(file, text, kept);
}

namespace {
const char* const kLooseFilter = "txt Files (*.txt)|*.txt";
// Worked out at each call and shared by saving and inserting, so both dialogs open in the same
// folder.
std::string SavedFilesFolder() { return paths::ProgramFile("SavedFiles"); }
}  // namespace

// Writes the selected loose consist's block, as the scenario holds it, to a text file
// in SavedFiles beside the program.
void frmCorvistan::Command28_Click() {
  const ProcedureScope procedure("Command28_Click");
  std::string folder = SavedFilesFolder();
  // The folder is made before the dialog that starts in it is opened.
  if (!FolderExists(folder)) RunQuietly([] { MakeFolderPath(SavedFilesFolder()); });
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  // Here a service name is the reason to refuse, the opposite of the rename command: only a
  // consist without one counts as loose.
  if (!consist.Found() || scenarios::FindElement(S.scenario.xml, "ServiceName", consist.start, consist.end).Found()) {
    ui::MsgBox("You do not appear to have selected a Loose Consist?", ui::vbExclamation);
    return;
  }
  // The block is copied character for character, so Command29_Click can put it back into a
  // scenario without converting it.
  const std::string block = S.scenario.xml.substr(consist.start, consist.end - consist.start);
  const std::string file = ui::SaveFileDialog("Save Loose Consist", kLooseFilter, SavedFilesFolder());
  // A cancelled dialog and a failed write both end here, so the message that follows is shown only
  // for a file that was written.
  if (file.empty() || !WriteTextFile(file, block)) return;
  if (!S.SuppressSaveMessages) ui::MsgBox("Your Loose Consist has been saved. .", ui::vbInformation);
}

// Puts a saved loose consist behind the scenario's first consist; its row and its table
// entry come in behind the first consist's, so every row still stands for its consist.
void frmCorvistan::Command29_Click() {
  const ProcedureScope procedure("Command29_Click");
  if (ui::MsgBox("Note: A saved Loose Consist can only be inserted into\r\n"
                 "the same location as it was originally standing...\r\nDo you wish to do this?",
                 ui::vbYesNo + ui::vbInformation) == ui::vbNo)
    return;
  std::string folder = SavedFilesFolder();
  if (!FolderExists(folder)) {
    ui::MsgBox("You have no Saved Files to insert?", ui::vbCritical);
    return;
  }
  const std::string file = ui::OpenFileDialog("Get Loose Consist", kLooseFilter, SavedFilesFolder());
  if (file.empty()) return;
  std::string block;
  RunQuietly([&] { ReadTextFile(file, block); });
  // The content is checked before the scenario is touched, since the text goes in as it stands and
  // a file with anything other than one consist would upset the match between rows and consists.
  if (!scenarios::IsOneConsistBlock(block)) {
    ui::MsgBox("This file does not hold one saved consist.\r\nNothing has been inserted.", ui::vbExclamation);
    return;
  }
  if (!scenarios::InsertAfterFirstConsist(S.scenario.xml, block)) {
    ui::MsgBox("This scenario has no consist to put it behind.\r\nNothing has been inserted.", ui::vbExclamation);
    return;
  }
  S.ScenarioChanged = true;
  // The inserted consist is now number 1, directly behind number 0. It is parsed by itself from
  // the scenario's text, which gives a table entry without reading the other consists again.
  const scenarios::VehicleBlock added = scenarios::FindConsistBlock(S.scenario.xml, 1);
  scenarios::ScenarioTables one =
      scenarios::ParseConsists(S.scenario.xml.substr(added.start, added.end - added.start), LanguageName);
  // A failure while parsing is reported and does not undo the insertion; the consist is already in
  // the text.
  for (const RuntimeError& failure : one.failures) {
    const ProcedureScope detail("GetDetail");
    scenarios::ReportToEditor(failure);
  }
  if (!one.consists.empty()) {
    S.tables.consists.insert(S.tables.consists.begin() + 1, one.consists.front());
    // The consists from position 1 on move down by one: a driven consist at 3 is now at 4, while
    // one at 0 stays where it is.
    if (S.tables.drivenConsist >= 1) ++S.tables.drivenConsist;
    if (one.drivenConsist == 0 && S.tables.drivenConsist < 1) S.tables.drivenConsist = 1;
    // Row 1 matches the table position used above. Text, table, row and count have to change
    // together, as rows are used as consist numbers.
    List1->AddItem(one.consists.front().displayName, 1);
    List1->SetCellForeColor(1, 0, one.consists.front().colour);
    ++S.ConsistCount;
  }
  ui::MsgBox("Your Loose Consist has been inserted, now save the scenario.", ui::vbInformation);
}

// The tip's number for the first selected vehicle, then numbers of the same beginning
// with three new digits for the others.
void frmCorvistan::Command14_Click() {
  const ProcedureScope procedure("Command14_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  // The number comes from the tip window, which is loaded if need be, and is not asked for here.
  std::string number = S8(ui::LoadWindow<dlgTips>()->Text2->text());
  for (int k = 1; k <= VSG2->ListCount(); ++k) {
    if (!VSG2->IsSelected(k) || vb::Trim(number).empty()) continue;
    const long slot = SlotOfLine(c, k);
    const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
    // A vehicle that cannot take the number is passed over, and the same number is then tried on
    // the next selected one.
    if (!block.Found() || !scenarios::SetVehicleNumber(S.scenario.xml, block, number)) continue;
    S.tables.consists[static_cast<size_t>(c)].vehicles[static_cast<size_t>(slot)].number = vb::Trim(number);
    S.ScenarioChanged = true;
    // Each further number is derived from the one just used and not from the tip's, and it is made
    // only after a vehicle has been numbered.
    number = scenarios::NextVehicleNumber(number, RandomFraction());
  }
  ui::MsgBox("Your Scenario information will be updated once you save changes.", ui::vbInformation);
}

void frmCorvistan::Command15_Click(int index) {
  const ProcedureScope procedure("Command15_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  // The index is the one the two buttons were connected with: 0 marks the wagons as loaded, 1 as
  // empty.
  const std::string value = index == 0 ? "eTrue" : "eFalse";
  for (int k = 1; k <= VSG2->ListCount(); ++k) {
    if (!VSG2->IsSelected(k)) continue;
    const long slot = SlotOfLine(c, k);
    const scenarios::VehicleBlock block = scenarios::FindVehicleBlock(S.scenario.xml, c, slot);
    if (!block.Found()) continue;
    // The first selected vehicle that cannot be loaded ends the command. The ones before it keep
    // their new state, and the ones after it are not tried.
    if (!scenarios::SetPreloaded(S.scenario.xml, block, value)) {
      ui::MsgBox(VSG2->List(k) + " is not a loadable vehicle", ui::vbExclamation);
      return;
    }
    S.tables.consists[static_cast<size_t>(c)].vehicles[static_cast<size_t>(slot)].preloaded = value;
    S.ScenarioChanged = true;
  }
  SavedLater();
}

void frmCorvistan::Command17_Click() {
  const ProcedureScope procedure("Command17_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  const std::string time = S8(ui::LoadWindow<dlgTips>()->Text1->text());
  // Four characters are required, so 0530 passes and 530 is refused; the second test refuses a
  // value such as 2500.
  if (time.size() != 4 || vb::Val(time) > 2400) {
    ui::MsgBox("The time must be in 24hour format, e.g. 0530", ui::vbExclamation);
    return;
  }
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  // The table keeps the start time with every vehicle, so all entries of the consist get the new
  // one, and only if the text was changed.
  if (consist.Found() && scenarios::SetStartTime(S.scenario.xml, consist, scenarios::StartTimeSeconds(time)))
    for (scenarios::VehicleEntry& v : S.tables.consists[static_cast<size_t>(c)].vehicles) v.startTime = time;
  S.ScenarioChanged = true;
  // The box stands for moving the start times of all trains, whereas this command sets the time of
  // one consist, so it is cleared.
  Check1->setChecked(false);
  SavedLater();
}

// Removes the selected consist; its row and its table go too, so every row still stands
// for its consist. One consist may be deleted until the scenario is saved.
void frmCorvistan::Command18_Click() {
  const ProcedureScope procedure("Command18_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  // The flag is set further down once a deletion has been made; from then on this check refuses
  // another.
  if (S.ConsistDeleted) {
    ui::MsgBox("You have already deleted one consist, no more\r\ncan be deleted until you save the changes.",
               ui::vbExclamation);
    return;
  }
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  if (!consist.Found()) return;
  S.scenario.xml.erase(consist.start, consist.end - consist.start);
  S.tables.consists.erase(S.tables.consists.begin() + c);
  // The driven index follows the table. With the driven consist at 3, deleting number 1 makes it
  // 2, deleting number 5 leaves it, and deleting number 3 gives -1, which Command13_Click reports
  // as no driven consist.
  if (S.tables.drivenConsist == c) S.tables.drivenConsist = -1;
  else if (S.tables.drivenConsist > c) --S.tables.drivenConsist;
  List1->RemoveItem(c);
  --S.ConsistCount;
  // The vehicles listed belonged to the consist that is gone, so the list is emptied.
  VSG2->Clear();
  VSG2->SetPaint(true);
  S.ScenarioChanged = true;
  S.ConsistDeleted = true;
  SavedLater();
}

// The tip's class: a class name (letter case aside) becomes its number; anything else
// is written as it stands.
void frmCorvistan::Command19_Click() {
  const ProcedureScope procedure("Command19_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  std::string value = S8(ui::LoadWindow<dlgTips>()->Combo1->currentText());
  // The position in kServiceClasses is the number written: a match with the third name gives 2.
  // Text that matches none of the eleven names goes on unchanged, so a number typed directly also
  // works.
  for (int i = 0; i < 11; ++i)
    if (cp1252::EqualsNoCase(value, scenarios::kServiceClasses[i])) {
      value = std::to_string(i);
      break;
    }
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(S.scenario.xml, c);
  // The table takes the class, without outer spaces, only if the text accepted it, so the two stay
  // in step.
  if (consist.Found() && scenarios::SetServiceClass(S.scenario.xml, consist, value))
    S.tables.consists[static_cast<size_t>(c)].serviceClass = vb::Trim(value);
  S.ScenarioChanged = true;
  SavedLater();
}
