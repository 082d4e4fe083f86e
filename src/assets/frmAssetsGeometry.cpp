// The asset editor's geometry edits: "Change LODs" rescales the level-of-detail values
// of the shape each selected blueprint names, "Zero EmissiveAsVec" clears its emissive
// colours. The blueprint is only read; its shape (.GeoPcDx) is converted into the
// window's work folder under its own name, edited as text, converted back and put in
// place with a backup. What could not be done is listed in the report window.
#include <QAction>
#include <QLineEdit>
#include <QTextEdit>

#include "assets/AssetsShared.h"
#include "assets/BlueprintFieldEdits.h"
#include "assets/RollingStockEdit.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/FailedFiles.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"

using assets::EditPlan;
using assets::RollingStockEdit;
using assets::StockRow;

namespace {

std::string Text(int number) { return RollingStockEdit::Text(number); }

// The edit of one geometry text; false leaves the file untouched. A note for the report
// goes into `note`.
using GeometryEdit = std::function<bool(std::string& geometry, std::string& note)>;

void ShowReport(const std::string& text) {
  frmReport* report = frmReport::Instance();
  report->RTB1->setVisible(true);
  report->SetText(text);
  report->show();
}

// The shape round trip of one row, its blueprint's text read: each problem adds a line
// to `report` (or, for a file not put in place, to the frame's closing list).
bool RoundTrip(RollingStockEdit& frame, StockRow& row, const std::string& blueprintXml, const GeometryEdit& edit,
               std::string& report) {
  auto passOver = [&row] {
    row.passOver = true;
    return false;
  };
  const assets::GeometryReference geometry = assets::GeometryOf(blueprintXml);
  if (!geometry.found) return passOver();
  if (!geometry.plain) {
    report += "\r\nThe geometry \"" + geometry.reference + "\" named by " + paths::DisplayText(row.blueprintPath) +
              " does not lie inside the Assets folder; it was skipped.";
    return passOver();
  }
  const std::string assetsFolder = paths::Join(SimulatorPath, "Assets");
  const std::string geometryPath = paths::Join(assetsFolder, geometry.name + ".GeoPcDx");
  if (!FileExists(geometryPath)) return passOver();
  if (!paths::ResolvesInside(geometryPath, assetsFolder)) {
    report += "\r\n" + paths::DisplayText(geometryPath) + ": " + RollingStockEdit::OutsideText();
    return passOver();
  }

  // The shape's own name, without folders, names its work files.
  const std::string fileName = geometry.name.substr(geometry.name.rfind('\\') + 1);
  const std::string workName = paths::PlainWorkName(fileName, "Geometry");
  const std::string work = RollingStockEdit::WorkFolder();
  const std::string workXml = paths::Join(work, workName + ".xml");
  const converter::Kind kind = converter::CurrentKind();
  std::string text;
  if (const converter::Result toXml = converter::ToXmlText(kind, geometryPath, workXml, text); !toXml) {
    report += "\r\n" + paths::DisplayText(geometryPath) + " could not be converted to XML; it was left as it was.";
    return passOver();
  }
  ui::LetEventsRunWhileBusy();
  std::string note;
  const bool changed = edit(text, note);
  if (!note.empty()) report += "\r\n" + paths::DisplayText(geometryPath) + note;
  if (!changed) return passOver();
  ui::LetEventsRunWhileBusy();

  const std::string workBin =
      kind == converter::Kind::Native ? converter::StagingName(geometryPath) : paths::Join(work, workName + ".bin");
  if (const converter::Result toBin = converter::ToBinFromText(kind, text, workXml, workBin); !toBin) {
    report += "\r\nSerz.exe could not convert file " + row.stem + ".GeoPcDx";
    return passOver();
  }
  ui::LetEventsRunWhileBusy();
  const bool replaced = frame.ReplaceOther(geometryPath, workBin);
  ui::LetEventsRunWhileBusy();
  // The work files go once the shape is in place.
  if (replaced) {
    for (const std::string& file : {workXml, paths::Join(work, workName + ".bin")}) {
      if (FileExists(file)) fileops::DeleteFile(file);
      ui::LetEventsRunWhileBusy();
    }
  }
  return replaced;
}

// Runs a geometry edit over the selected rows, the frame's confirmation and selection
// test done; `doneText` ends a run with nothing to report (empty: nothing is shown).
void RunGeometryEdit(RollingStockEdit& frame, const GeometryEdit& edit, const std::string& doneText) {
  frame.FillRowList();
  std::string report;
  EditPlan plan;
  plan.refusedKeyText = 0;
  plan.nameRefusedKeys = true;
  plan.deleteCache = false;
  plan.progress = true;
  plan.rewriteBlueprint = false;
  // A saved list's heading row is no blueprint.
  plan.acceptKey = [](const std::string& key) { return !(key.size() == 21 && vb::InStr(1, key, "Provider\\Product\\Path", vb::Compare::Text) == 1); };
  plan.edit = [&](StockRow& row, std::string& xml) { return RoundTrip(frame, row, xml, edit, report); };
  plan.finish = [&](const FailedFiles& failed, bool stopped) {
    if (!failed.Empty())
      report += "\r\n" + failed.Text("These " + std::to_string(failed.Count()) + " file(s) were left as they were:");
    if (stopped) report += "\r\nThe command was stopped; the rows after the last one handled were left as they were.";
    if (!report.empty()) ShowReport(report);
    else if (!doneText.empty()) ui::MsgBox(doneText, ui::vbOKOnly + ui::vbInformation);
    ui::LetEventsRunWhileBusy();
  };
  frame.Run(plan);
}

bool Confirmed(const std::string& message) {
  return ui::MsgBox(message, ui::vbOKCancel + ui::vbExclamation) == ui::vbOK;
}

}  // namespace

void frmAssets::ConnectGeometryEdits() {
  connect(Entry("mnuLod"), &QAction::triggered, this, [this] { mnuLod_Click(); });
  connect(Entry("mnuZero"), &QAction::triggered, this, [this] { mnuZero_Click(); });
}

void frmAssets::FindMinMax(const VbArray<double>& values, double& smallest, double& largest,
                           int32_t& smallestPosition, int32_t& largestPosition) const {
  if (values.Count() <= 0) return;
  std::vector<double> list;
  for (long i = values.LBound(); i <= values.UBound(); ++i) list.push_back(values(i));
  assets::FindMinMax(list, smallest, largest, smallestPosition, largestPosition);
  smallestPosition += static_cast<int32_t>(values.LBound());
  largestPosition += static_cast<int32_t>(values.LBound());
}

void frmAssets::mnuLod_Click() {
  RollingStockEdit frame(*this, "mnuLod_Click");
  if (!frame.Started()) return;
  if (!Confirmed(Text(474) + "\r\n" + Text(475))) return;
  const std::string minText = cp1252::FromQString(Text3->text());
  const std::string maxText = cp1252::FromQString(Text4->text());
  if (minText.empty() || maxText.empty()) {
    ui::MsgBox(Text(476), ui::vbOKOnly + ui::vbExclamation);
    return;
  }
  if (!frame.HasSelection(466)) return;
  RunGeometryEdit(
      frame,
      [&](std::string& geometry, std::string& note) {
        const assets::LodOutcome outcome = assets::RescaleLods(geometry, minText, maxText);
        if (outcome.overLimit)
          note = " holds more than " + std::to_string(assets::kMostLodValues) +
                 " level-of-detail values: only the first " + std::to_string(assets::kMostLodValues) +
                 " were rescaled.";
        return outcome.values > 0;
      },
      "");
}

void frmAssets::mnuZero_Click() {
  RollingStockEdit frame(*this, "mnuZero_Click");
  if (!frame.Started()) return;
  if (!Confirmed(Text(493) + "\r\n" + Text(494) + "\r\n" + Text(475))) return;
  if (!frame.HasSelection(466)) return;
  RunGeometryEdit(
      frame,
      [](std::string& geometry, std::string&) {
        assets::ZeroEmissive(geometry);
        return true;
      },
      "Requested changes have been made.");
}
