// The asset editor's head-light and tail-light commands: each selected blueprint gets
// lamp child entries from the light table and the entry template, and is written as a
// new blueprint <stem><suffix>.bin beside the one selected, which stays as it was. The
// light and (for head lights) the train type are chosen once per run, while the first
// row is handled; with the built-in codec the rows after it are read, given their lamps
// and converted back ahead on the worker pool, and each copy put in place in its turn.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <optional>

#include "assets/AssetText.h"
#include "assets/AssetsShared.h"
#include "assets/LampEntries.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgHead.h"
#include "assets/dlgTail.h"
#include "assets/frmAssets.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;
namespace lamps = assets::lamps;

namespace {

void Tell(const std::string& text) { ui::MsgBox(text, ui::vbExclamation + ui::vbOKOnly); }

// The pack is merged before the selection is read, as a missing lamp must be there
// before any table row is checked; a failure is reported and the command goes on (the
// light check then tells a missing lamp).
// Returns what the closing message tells of it: the pack installed, or nothing.
std::string MergePack(const char* reference) {
  bool merged = false;
  RunStep("frmAssets", [&] { merged = lamps::MergeLightPack(reference); });
  if (!merged) return {};
  return "The lamp " + std::string(reference) + " was missing, so the light pack was installed into\r\n" +
         paths::DisplayText(paths::Join(SimulatorPath, "Assets")) + ".";
}

// The light table's rows of `kind`, or false after the message that ends the command.
bool ReadTable(lamps::LightKind kind, std::vector<lamps::LightFields>& rows) {
  const lamps::LightTableRead read = lamps::ReadLightTableFile(kind);
  switch (read.outcome) {
    case lamps::LightTableRead::TableMissing:
      Tell("The light table\r\n" + paths::DisplayText(paths::ProgramFile("Templates\\UKLights.txt")) +
           "\r\ncould not be found, so no lights can be added.");
      return false;
    case lamps::LightTableRead::LampMissing:
      Tell("You do not appear to have the Light files installed:-\r\n" + read.missingLamp);
      return false;
    case lamps::LightTableRead::Read:
      break;
  }
  rows = read.rows;
  lamps::StoreLightTable(rows, kind);
  return true;
}

bool NoChildList(StockRow& row) {
  return RollingStockEdit::LeaveAsItWas(
      row, "has no child list in a container component to hold the lamps; no copy of it was made");
}

// The copy's names (its row's name and the suffix), written off the window's thread: the
// writer's failures are kept in `reports` for the row's turn.
void WriteNamesOf(const StockRow& row, std::string& xml, const std::string& suffix, assets::EditReports& reports) {
  const assets::DetailFailuresTo failures(reports.Sink("GetDetail"), reports.Sink("PutDetail"));
  lamps::WriteNames(xml, row.name + suffix);
}

}  // namespace

void frmAssets::ConnectLampCommands() {
  connect(Entry("mnuHead"), &QAction::triggered, this, [this] { mnuHead_Click(); });
  connect(Entry("mnuTail"), &QAction::triggered, this, [this] { mnuTail_Click(); });
}

void frmAssets::mnuHead_Click() {
  RollingStockEdit frame(*this, "mnuHead_Click");
  if (!frame.Started()) return;
  const std::string installed = MergePack(lamps::kHeadReference);
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  bool chosen = false;
  lamps::LightRow light;
  lamps::TrainType type{};
  std::optional<assets::TemplateOnce> entryTemplateOnce;
  EditPlan plan;
  plan.keepBackup = false;
  plan.closingNote = installed;
  // The choice is made once, while the first row is handled, before anything is written.
  plan.beforeConvert = [&](const StockRow& row) {
    if (chosen) return true;
    std::vector<lamps::LightFields> rows;
    if (!ReadTable(lamps::LightKind::Head, rows)) return false;
    dlgHead* dialog = ui::LoadWindow<dlgHead>();
    for (const lamps::LightFields& r : rows) dialog->List1->addItem(cp1252::ToQString(r[0]));
    dialog->Label1->setText(cp1252::ToQString(row.name));
    const std::shared_ptr<const dlgHead::Result> answer = dialog->HandBack();
    ui::RunModal(dialog);
    // A light without a train type has no lamps and no suffix: its copy would be
    // written over the selected blueprint, so it ends the command as Cancel does.
    if (answer->lightRow < 1 || answer->lightRow > static_cast<int>(rows.size()) || answer->trainType < 1 ||
        answer->trainType > static_cast<int>(lamps::TrainTypes().size()))
      return false;
    light = LightTable[static_cast<size_t>(answer->lightRow)];
    type = lamps::TrainTypes()[static_cast<size_t>(answer->trainType - 1)];
    plan.outputSuffix = type.suffix;
    chosen = true;
    // The entry template is read once the choice is made; a failure to read it is told
    // for each row.
    entryTemplateOnce.emplace("UKCode.txt");
    return true;
  };
  plan.aheadAfterFirstAnswer = true;
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports& reports) {
    std::string head, tail;
    if (!lamps::SplitAtChildren(xml, head, tail)) return NoChildList(row);
    const std::string& entryTemplate = entryTemplateOnce->Text();
    if (type.first != 0) xml = head + lamps::HeadLampEntry(entryTemplate, light, type.first) + tail;
    if (type.second != 0 && lamps::SplitAtChildren(xml, head, tail))
      xml = head + lamps::HeadLampEntry(entryTemplate, light, type.second) + tail;
    WriteNamesOf(row, xml, type.suffix, reports);
    return true;
  };
  plan.afterEdit = [&](StockRow& row) { NewInternalName = row.name + type.suffix; };
  frame.Run(plan);
}

void frmAssets::mnuTail_Click() {
  RollingStockEdit frame(*this, "mnuTail_Click");
  if (!frame.Started()) return;
  const std::string installed = MergePack(lamps::kTailReference);
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  bool chosen = false;
  std::string entryTemplate;
  lamps::LightRow light;
  EditPlan plan;
  plan.keepBackup = false;
  plan.closingNote = installed;
  plan.beforeConvert = [&](const StockRow& row) {
    if (chosen) return true;
    entryTemplate = RollingStockEdit::Template("UKCode.txt");
    std::vector<lamps::LightFields> rows;
    if (!ReadTable(lamps::LightKind::Tail, rows)) return false;
    dlgTail* dialog = ui::LoadWindow<dlgTail>();
    for (size_t r = 0; r < rows.size(); ++r) dialog->List1->AddItem(rows[r][0] + "\t" + std::to_string(r + 1));
    dialog->Label1->setText(cp1252::ToQString(row.name));
    const std::shared_ptr<const dlgTail::Result> answer = dialog->HandBack();
    ui::RunModal(dialog);
    if (answer->lightRow < 1 || answer->lightRow > static_cast<int>(rows.size())) return false;
    light = LightTable[static_cast<size_t>(answer->lightRow)];
    // The suffix names the copy: without one the copy would be written over the
    // selected blueprint, and one holding a folder or ".." would land elsewhere.
    const std::string suffix = light[10];
    if (!paths::IsPlainName(suffix)) {
      Tell("The tail light \"" + light[0] + "\" has " +
           (suffix.empty() ? std::string("no suffix") : "the suffix \"" + suffix + "\", which cannot end a file name,") +
           " in the light table " + paths::DisplayText(paths::ProgramFile("Templates\\UKLights.txt")) +
           ".\r\nIts copy would be written over the selected blueprint or outside its folder, so nothing was "
           "written.");
      return false;
    }
    plan.outputSuffix = suffix;
    chosen = true;
    return true;
  };
  plan.aheadAfterFirstAnswer = true;
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports& reports) {
    std::string head, tail;
    if (!lamps::SplitAtChildren(xml, head, tail)) return NoChildList(row);
    const auto [entry, mirrored] = lamps::TailLampEntries(entryTemplate, light);
    xml = head + entry + mirrored + tail;
    WriteNamesOf(row, xml, light[10], reports);
    return true;
  };
  plan.afterEdit = [&](StockRow& row) { NewInternalName = row.name + light[10]; };
  frame.Run(plan);
}
