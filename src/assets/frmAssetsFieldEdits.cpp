// The asset editor's field edits of the selected blueprints: category, name (with the
// loco variant that clears keys and renames the engine), English only and scenario use.
// Each runs the blueprint edit frame (converted, edited as text, converted back and put
// in place with a backup) with its own question and an edit that runs ahead on the worker
// pool; none touches BluePrints.pak.
#include <QAction>

#include "assets/BlueprintFieldEdits.h"
#include "assets/RollingStockEdit.h"
#include "assets/frmAssets.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/Ui.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;

namespace {

std::string Text(int number) { return RollingStockEdit::Text(number); }

bool Confirmed(const std::string& message, int icon) {
  return ui::MsgBox(message, ui::vbOKCancel + icon) == ui::vbOK;
}

// What every field edit shares: blank rows pass silently, a key that would lead out of
// the Assets folder is named at the end, the cache stays, progress and Stop are shown,
// and the edited text goes back exactly as edited. A blueprint the converter cannot
// convert is told as the walk reaches it and named again at the end.
EditPlan FieldPlan() {
  EditPlan plan;
  plan.tellNotConverted = true;
  plan.refusedKeyText = 0;
  plan.nameRefusedKeys = true;
  plan.deleteCache = false;
  plan.progress = true;
  plan.lineBreak = false;
  plan.finalMessage = Text(482);
  return plan;
}

}  // namespace

void frmAssets::ConnectFieldEdits() {
  connect(Entry("mnuCategory"), &QAction::triggered, this, [this] { mnuCategory_Click(); });
  connect(Entry("mnuChangeName"), &QAction::triggered, this, [this] { mnuChangeName_Click(); });
  connect(Entry("mnuCNLK"), &QAction::triggered, this, [this] { mnuCNLK_Click(); });
  connect(Entry("mnuEnglish"), &QAction::triggered, this, [this] { mnuEnglish_Click(); });
  connect(Entry("mnuInScene"), &QAction::triggered, this, [this] { mnuInScene_Click(); });
  connect(Entry("mnuMakeSource"), &QAction::triggered, this, [this] { mnuMakeSource_Click(); });
}

void frmAssets::mnuCategory_Click() {
  RollingStockEdit frame(*this, "mnuCategory_Click");
  if (!frame.Started()) return;
  if (!Confirmed(Text(477) + "\r\n" + Text(475), ui::vbExclamation)) return;
  if (!frame.HasSelection(466)) return;
  frame.FillRowList();
  const std::string answer = ui::InputBox(Text(478), Text(479), "eExcludeFromBrowserList");
  if (answer.empty()) return;
  const std::string category = TypedTextForXml(assets::CategoryAnswer(answer));

  EditPlan plan = FieldPlan();
  plan.editAhead = [&category](StockRow&, std::string& xml, assets::EditReports&) {
    assets::ChangeCategory(xml, category);
    return true;
  };
  frame.Run(plan);
}

namespace {

// Both rename commands after their confirmation: the name asked once, numbered over
// several rows, written into each blueprint.
void Rename(frmAssets& w, RollingStockEdit& frame, bool locoKeys) {
  if (!frame.HasSelection(466)) return;
  frame.FillRowList();
  std::string answer = ui::InputBox(Text(480), Text(481), "");
  if (answer.empty()) return;
  answer = assets::NumberedAnswer(answer, w.VSFG1->SelectedRows() != 1);

  EditPlan plan = FieldPlan();
  // A row's number is its turn among the blueprints to work on (a row that fails later
  // on still uses its number), so the edit runs ahead on the worker pool.
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports&) {
    int counter = static_cast<int>(row.turn);
    assets::RenameBlueprint(xml, TypedTextForXml(assets::RowName(answer, counter)), locoKeys);
    return true;
  };
  frame.Run(plan);
}

}  // namespace

void frmAssets::mnuChangeName_Click() {
  RollingStockEdit frame(*this, "mnuChangeName_Click");
  if (!frame.Started()) return;
  Rename(*this, frame, false);
}

void frmAssets::mnuCNLK_Click() {
  // Asked before anything else; Cancel ends the command at once.
  if (!Confirmed("This option will change both the Name and Localize(English)\r\n"
                 "Name of the item and delete any 'Key' entry for a selected item.",
                 ui::vbInformation))
    return;
  RollingStockEdit frame(*this, "mnuCNLK_Click");
  if (!frame.Started()) return;
  Rename(*this, frame, true);
}

void frmAssets::mnuEnglish_Click() {
  RollingStockEdit frame(*this, "mnuEnglish_Click");
  if (!frame.Started()) return;
  if (!Confirmed("This will remove all non-English entries from the items in question\r\n"
                 "If you do not have a back-up of the folder you are about to alter, I suggest\r\n"
                 "you make one before carrying out this procedure!",
                 ui::vbExclamation))
    return;
  if (!frame.HasSelection(444)) return;
  frame.FillRowList();

  EditPlan plan = FieldPlan();
  plan.editAhead = [](StockRow&, std::string& xml, assets::EditReports&) {
    assets::MakeEnglishOnly(xml);
    return true;
  };
  // A replaced blueprint leaves no work files behind.
  plan.afterReplace = [](StockRow& row) {
    const std::string work = RollingStockEdit::WorkFolder();
    for (const char* extension : {".xml", ".bin"}) {
      const std::string file = paths::Join(work, row.stem + extension);
      if (FileExists(file)) fileops::DeleteFile(file);
    }
  };
  frame.Run(plan);
}

void frmAssets::mnuInScene_Click() {
  RollingStockEdit frame(*this, "mnuInScene_Click");
  if (!frame.Started()) return;
  if (!Confirmed(Text(492) + "\r\n" + Text(475), ui::vbExclamation)) return;
  if (!frame.HasSelection(466)) return;
  frame.FillRowList();

  EditPlan plan = FieldPlan();
  // A blueprint already valid in scenarios, or with any value but "eFalse", is passed
  // over: not rewritten, not backed up, its row not marked.
  plan.editAhead = [](StockRow& row, std::string& xml, assets::EditReports&) {
    if (assets::UseInScenarios(xml) == assets::ScenarioUse::Changed) return true;
    row.passOver = true;
    return false;
  };
  plan.afterReplace = [this](StockRow& row) {
    VSFG1->SetRow(row.gridRow);
    VSFG1->SetCol(4);
    VSFG1->SetText("Yes");
  };
  frame.Run(plan);
}
