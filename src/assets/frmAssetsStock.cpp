// The asset editor's Edit Rolling Stock commands that change blueprints in place or
// beside themselves: mass and capacity, dead copies, provider, wheel slip and wagon
// script. Each runs the rolling-stock edit frame with its own edit.
#include <QAction>
#include <algorithm>

#include "assets/AssetText.h"
#include "assets/AssetsShared.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgMass.h"
#include "assets/frmAssets.h"
#include "foundation/TypedText.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;

namespace {

constexpr vb::Compare kAnyCase = vb::Compare::Text;

// PutDetail's start for an element found at `found`: ten characters before it, as
// the element writers search forward from there; 0 (reported by PutDetail) when the
// element is missing.
int32_t StartBefore(long found) { return found > 0 ? static_cast<int32_t>(std::max(1L, found - 10)) : 0; }


}  // namespace

void frmAssets::ConnectStockCommands() {
  connect(Entry("mnuMass"), &QAction::triggered, this, [this] { mnuMass_Click(); });
  connect(Entry("mnuDead"), &QAction::triggered, this, [this] { mnuDead_Click(); });
  connect(Entry("mnuCProv"), &QAction::triggered, this, [this] { mnuCProv_Click(); });
  connect(Entry("mnuSlip"), &QAction::triggered, this, [this] { mnuSlip_Click(); });
  connect(Entry("mnuWagScript"), &QAction::triggered, this, [this] { mnuWagScript_Click(); });
}

void frmAssets::mnuMass_Click() {
  RollingStockEdit frame(*this, "mnuMass_Click");
  if (!frame.Started() || !frame.HasSelection()) return;
  frame.FillRowList();
  const dlgMass::Result typed = ui::ShowModalFor<dlgMass>();
  // Cancelled, or no answer (the dialog was open already): nothing is written.
  if (!typed.massTyped && !typed.capacityTyped) return;
  const std::string massText = dlgMass::ValueText(typed.mass);
  const std::string capacityText = dlgMass::ValueText(typed.capacity);
  const bool massTyped = typed.massTyped, capacityTyped = typed.capacityTyped;

  // The cargo template is read once; a read that fails is reported for each row that
  // needs it.
  const assets::TemplateOnce cargoDef("CargoDef.txt");

  EditPlan plan;
  // The progress bar and Stop of the window's long commands; the rows already on their
  // way are put in place before Stop ends the command.
  plan.progress = true;
  plan.placeAhead = true;
  // The edit runs ahead on the worker pool: it reads only the text and the values above.
  plan.editAhead = [&](StockRow&, std::string& xml, assets::EditReports& reports) {
    int32_t position = 0;
    if (massTyped) {
      position = StartBefore(vb::InStr(xml, "<Mass ", kAnyCase));
      assets::PutDetailOffThread(xml, position, "Mass", massText, reports.Sink("PutDetail"));
    }
    // An empty cargo definition gets the template's, unless there is no template.
    if (const long cargo = vb::InStr(xml, "<CargoDef/>", kAnyCase)) {
      if (!cargoDef.Text().empty()) xml.replace(static_cast<size_t>(cargo - 1), 11, cargoDef.Text());
    }
    if (const long capacity = capacityTyped ? vb::InStr(xml, "<Capacity ", kAnyCase) : 0) {
      position = StartBefore(capacity);
      assets::PutDetailOffThread(xml, position, "Capacity", capacityText, reports.Sink("PutDetail"));
    }
    return true;
  };
  frame.Run(plan);
}

void frmAssets::mnuDead_Click() {
  RollingStockEdit frame(*this, "mnuDead_Click");
  if (!frame.Started() || !frame.HasSelection()) return;
  frame.FillRowList();

  EditPlan plan;
  plan.keepBackup = false;
  plan.outputSuffix = "_Dead";
  // The edit runs ahead on the worker pool; the copy's name becomes the window's new
  // internal name in the row's turn.
  plan.editAhead = [](StockRow& row, std::string& xml, assets::EditReports& reports) {
    // The child block goes from the line break before <Children> to </Children>; a
    // blueprint without one is copied uncut.
    if (const long children = vb::InStr(xml, "<Children>", kAnyCase)) {
      long from = vb::InStrRev(xml, "\r", children);
      if (from == 0) from = children;
      if (const long to = vb::InStr(from, xml, "</Children>", kAnyCase)) {
        xml.erase(static_cast<size_t>(from - 1), static_cast<size_t>(to + 11 - from));
      }
    }
    const long name = vb::InStr(xml, "<Name ", kAnyCase);
    if (name == 0) {
      return RollingStockEdit::LeaveAsItWas(row, "has no name element, so no dead copy was made");
    }
    // The grid's name is the program's text: written in the blueprint's own form.
    const std::string deadName = row.name + "_Dead";
    int32_t position = static_cast<int32_t>(name);
    for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"}) {
      assets::PutNameOffThread(xml, position, tag, deadName, reports.Sink("PutDetail"));
    }
    return true;
  };
  plan.afterEdit = [](StockRow& row) { NewInternalName = row.name + "_Dead"; };
  frame.Run(plan);
}

void frmAssets::mnuCProv_Click() {
  RollingStockEdit frame(*this, "mnuCProv_Click");
  if (!frame.Started() || !frame.HasSelection(466)) return;
  std::string oldText = ui::InputBox(RollingStockEdit::Text(467), RollingStockEdit::Text(468), "");
  if (oldText.empty()) return;
  std::string newText = ui::InputBox(RollingStockEdit::Text(469), RollingStockEdit::Text(470), "");
  if (newText.empty()) return;
  // Only text that begins an element's value is matched, each as the blueprint holds it
  // (XML text in UTF-8), so a provider holding "&" or an accent is found and written; an
  // apostrophe is found both as the converter writes it and as its entity.
  oldText = ">" + TypedTextForXml(oldText);
  newText = ">" + TypedTextForXml(newText);
  const std::string oldPlain = vb::Replace(oldText, "&apos;", "'");
  frame.FillRowList();

  EditPlan plan;
  plan.root = S.blnUnderContent ? "Content" : "Assets";
  plan.keepBackup = false;
  plan.finalMessage = "Your asset(s) has been modified as requested.";
  plan.editAhead = [&](StockRow&, std::string& xml, assets::EditReports&) {
    xml = vb::Replace(xml, oldText, newText, kAnyCase);
    if (oldPlain != oldText) xml = vb::Replace(xml, oldPlain, newText, kAnyCase);
    return true;
  };
  frame.Run(plan);
}

void frmAssets::mnuSlip_Click() {
  RollingStockEdit frame(*this, "mnuSlip_Click");
  if (!frame.Started()) return;
  ui::MsgBox(RollingStockEdit::Text(461) + "\r\n" + RollingStockEdit::Text(462), ui::vbExclamation + ui::vbOKOnly);
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  EditPlan plan;
  plan.refusedKeyText = 463;
  plan.keepBackup = false;
  plan.acceptKey = [](const std::string& key) { return vb::InStr(key, "Bogie", kAnyCase) > 0; };
  plan.beforeConvert = [](const StockRow& row) {
    if (vb::InStr(row.blueprintPath, "Front", kAnyCase) > 0) return true;
    return ui::MsgBox(RollingStockEdit::Text(464) + "\r\n" + RollingStockEdit::Text(465) + "\r\nContinue",
                      ui::vbQuestion + ui::vbYesNo) == ui::vbYes;
  };
  // The question above stays in the row's turn; the edit runs ahead on the worker pool.
  plan.editAhead = [](StockRow& row, std::string& xml, assets::EditReports& reports) {
    const long animation = vb::InStr(xml, "<Animation", kAnyCase);
    if (animation == 0) {
      return RollingStockEdit::LeaveAsItWas(row, "has no animation entry");
    }
    if (vb::InStr(animation, xml, "<Powered", kAnyCase) > 0) {
      int32_t position = static_cast<int32_t>(animation);
      assets::PutDetailOffThread(xml, position, "Powered", "eFalse", reports.Sink("PutDetail"));
      return true;
    }
    const long axle = vb::InStr(animation, xml, "<Axle>", kAnyCase);
    if (axle == 0) {
      return RollingStockEdit::LeaveAsItWas(row, "has neither a powered flag nor an axle after its animation entry");
    }
    xml.insert(static_cast<size_t>(axle - 1), "<Powered d:type=\"cDeltaString\">eFalse</Powered>\r\n\t\t\t");
    return true;
  };
  frame.Run(plan);
}

void frmAssets::mnuWagScript_Click() {
  RollingStockEdit frame(*this, "mnuWagScript_Click");
  if (!frame.Started()) return;
  ui::MsgBox(RollingStockEdit::Text(473), ui::vbExclamation + ui::vbOKOnly);
  if (!frame.HasSelection()) return;
  frame.FillRowList();

  // The script template is read once; a read that fails is reported for each row that
  // needs it.
  const assets::TemplateOnce script("WagScript1.txt");

  EditPlan plan;
  plan.refusedKeyText = 0;  // rows without a key are passed over
  // The edit runs ahead on the worker pool: it reads only the text and the template.
  plan.editAhead = [&](StockRow& row, std::string& xml, assets::EditReports& reports) {
    static const std::string closing = "</ContainerComponent>\r\n\t\t</cWagonBlueprint>";
    if (vb::InStr(xml, closing, kAnyCase) > 0) {
      if (script.Text().empty()) {
        return RollingStockEdit::LeaveAsItWas(
            row, "was not given a script: the template Templates\\WagScript1.txt is missing or empty");
      }
      xml = vb::Replace(xml, closing, script.Text(), kAnyCase);
    } else if (const long component = vb::InStr(xml, "<ScriptComponent>", kAnyCase)) {
      int32_t position = static_cast<int32_t>(component);
      assets::PutDetailOffThread(xml, position, "Name", "1_WagonScript/wag_script_drb", reports.Sink("PutDetail"));
    }
    return true;
  };
  frame.Run(plan);
}
