#include "assets/AssetsShared.h"
#include "assets/RollingStockEdit.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "assets/StockTextEdits.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"

namespace assets {
namespace {

constexpr const char* kModule = "frmAssets";

// The window whose stock command runs now; a second command waits for none, it is
// refused (the commands share the row list and the working path).
bool running = false;

void Tell(const std::string& text, int icon) { ui::MsgBox(text, ui::vbOKOnly + icon); }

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
  frmAssetsState& s = AssetsWindowState();
  const int32_t count = static_cast<int32_t>(w_.VSFG1->SelectedRows());
  if (count <= 0) {
    s.intSelRows.Erase();
    return;
  }
  s.intSelRows.ReDim(0, count - 1);
  for (int32_t i = 0; i < count; ++i) s.intSelRows(i) = static_cast<int32_t>(w_.VSFG1->SelectedRow(i));
}

RollingStockEdit::RowKey RollingStockEdit::MakeRow(long gridRow, const EditPlan& plan, StockRow& row) {
  frmAssetsState& s = AssetsWindowState();
  FlexGrid& grid = *w_.VSFG1;
  row = StockRow{};
  row.gridRow = gridRow;
  s.strAssetFile.clear();
  for (long c = 0; c <= 2; ++c) s.strAssetFile += vb::Trim(grid.TextMatrix(gridRow, c)) + "\\";
  if (s.strAssetFile == "\\\\\\") return RowKey::Refused;
  ui::LetEventsRunWhileBusy();
  row.name = vb::Trim(grid.TextMatrix(gridRow, 3));
  row.key = s.strAssetFile.substr(0, s.strAssetFile.size() - 1);
  if (plan.acceptKey && !plan.acceptKey(row.key)) return RowKey::Refused;
  if (!KeyIsPlain(row.key)) return RowKey::Unsafe;
  const size_t first = row.key.find('\\');
  const size_t second = row.key.find('\\', first + 1);
  if (first == std::string::npos || second == std::string::npos) return RowKey::Unsafe;
  row.provider = row.key.substr(0, first);
  row.product = row.key.substr(first + 1, second - first - 1);
  const std::string base = SimulatorPath + "\\" + plan.root + "\\";
  row.productFolder = base + row.provider + "\\" + row.product;
  row.blueprintPath = base + row.key;
  s.strAssetFile = row.blueprintPath;
  CurrentFile = row.blueprintPath;
  row.blueprintFolder = row.blueprintPath.substr(0, row.blueprintPath.rfind('\\') + 1);
  s.strBlueprintFolder = row.blueprintFolder;
  const std::string fileName = row.blueprintPath.substr(row.blueprintFolder.size());
  const size_t point = fileName.rfind('.');
  row.stem = point == std::string::npos ? fileName : fileName.substr(0, point);
  s.strFileStem = row.stem;
  // A plain key can still lead elsewhere through a link in the tree (a provider folder
  // that is a link to another disk): such a blueprint is never rewritten.
  if (!paths::ResolvesInside(row.blueprintPath, SimulatorPath + "\\" + plan.root)) return RowKey::Outside;
  return RowKey::Made;
}

bool RollingStockEdit::HandleRow(StockRow& row, const EditPlan& plan) {
  // Step 5: the blueprint's XML. With the built-in codec it is decoded in memory and the
  // new binary is written straight to its staging name beside the blueprint (one rename
  // puts it in place); a converter program works through TempFiles, where the old work
  // file is gone first, so a blueprint it cannot read never brings in an earlier one's
  // text.
  ui::LetEventsRunWhileBusy();
  const converter::Kind kind = converter::CurrentKind();
  const std::string work = WorkFolder();
  const std::string xmlWork = paths::Join(work, row.stem + ".xml");
  std::string xml;
  if (const converter::Result toXml = converter::ToXmlText(kind, row.blueprintPath, xmlWork, xml); !toXml) {
    failed_.Add(row.blueprintPath, "It could not be converted to XML.\r\n" + toXml.Details());
    return false;
  }
  ui::LetEventsRunWhileBusy();

  // Step 6.
  if (plan.edit && !plan.edit(row, xml)) {
    if (!row.passOver)
      failed_.Add(row.blueprintPath, row.leftBecause.empty() ? "It was not edited." : row.leftBecause);
    return false;
  }
  if (!plan.rewriteBlueprint) return true;

  // Step 7: the edited text back to a blueprint file.
  const std::string outStem = row.stem + plan.outputSuffix;
  const std::string target =
      plan.outputSuffix.empty() ? row.blueprintPath : row.blueprintFolder + outStem + ".bin";
  const std::string outXml = paths::Join(work, outStem + ".xml");
  const std::string outBin =
      kind == converter::Kind::Native ? converter::StagingName(target) : paths::Join(work, outStem + ".bin");
  if (plan.lineBreak) xml += "\r\n";
  if (const converter::Result toBin = converter::ToBinFromText(kind, xml, outXml, outBin); !toBin) {
    failed_.Add(row.blueprintPath, "The edited text could not be converted back.\r\n" + toBin.Details());
    return false;
  }
  ui::LetEventsRunWhileBusy();

  // Step 8: only the verified new file is put in place, and a replaced blueprint always
  // keeps its backup unless the user says otherwise.
  const converter::ReplaceResult result = plan.keepBackup ? converter::ReplaceWithBackupOrAsk(target, outBin)
                                                          : converter::ReplaceWithoutBackup(target, outBin);
  if (!result.replaced) {
    failed_.Add(target, result.problem);
    return false;
  }
  if (plan.afterReplace) plan.afterReplace(row);
  ui::LetEventsRunWhileBusy();
  ui::LetEventsRunWhileBusy();
  return true;
}

bool RollingStockEdit::ReplaceOther(const std::string& file, const std::string& newFile, bool keepBackup) {
  if (!paths::ResolvesInside(file, SimulatorPath + "\\Assets")) {
    failed_.Add(file, OutsideText());
    return false;
  }
  const converter::ReplaceResult result = keepBackup ? converter::ReplaceWithBackupOrAsk(file, newFile)
                                                     : converter::ReplaceWithoutBackup(file, newFile);
  if (!result.replaced) failed_.Add(file, result.problem);
  return result.replaced;
}

void RollingStockEdit::TellFailures() const {
  if (failed_.Empty()) return;
  Tell(failed_.Text("Not every asset could be modified as requested. These " + std::to_string(failed_.Count()) +
                    " file(s) were left as they were:"),
       ui::vbExclamation);
}

void RollingStockEdit::TellOutcome(const std::string& successText) const {
  if (!failed_.Empty()) TellFailures();
  else Tell(successText, ui::vbInformation);
}

void RollingStockEdit::Run(const EditPlan& plan) {
  failed_ = FailedFiles{};
  std::string lastProductFolder;
  RowWalk walk = RowWalk::Whole;
  auto rows = [&] {
    // The rows are worked with the user's input held back; the messages the work shows
    // take their answers, and the window repaints between steps.
    ui::BusyScope busy({.allowDialogs = true});
    walk = RunRows(plan, lastProductFolder);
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
  if (plan.afterLastEntry) plan.afterLastEntry();

  // Step 9.
  if (plan.deleteCache) {
    RunStep(kModule, CurrentProcedureName, [&] {
      if (!lastProductFolder.empty()) {
        const std::string cache = paths::Join(lastProductFolder, "BluePrints.pak");
        if (FileExists(cache)) {
          fileops::DeleteFile(cache);
          ui::LetEventsRunWhileBusy();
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
    Tell("The command was stopped; the rows after the last one handled were left as they were.", ui::vbInformation);
    return;
  }
  // The final message says the assets were modified only when every one was.
  TellOutcome(plan.finalMessage.empty() ? Text(445) : plan.finalMessage);
}

RollingStockEdit::RowWalk RollingStockEdit::RunRows(const EditPlan& plan, std::string& lastProductFolder) {
  frmAssetsState& s = AssetsWindowState();
  const long first = s.intSelRows.Count() > 0 ? s.intSelRows.LBound() : 0;
  const long last = s.intSelRows.Count() > 0 ? s.intSelRows.UBound() : -1;
  const long total = last - first + 1;
  for (long i = first; i <= last; ++i) {
    if (plan.progress) {
      // Stop ends the command between rows, never inside one.
      if (w_.StopRequested()) return RowWalk::Stopped;
      const int percent = static_cast<int>(vb::BankersRound(static_cast<double>(i - first + 1) * 100.0 / total));
      w_.el->setFormat(QString::fromLatin1(("Processed " + std::to_string(percent) + " %").c_str()));
      w_.el->setValue(percent);
    }
    const long gridRow = s.intSelRows(i);
    bool end = false;
    std::string handling;  // the blueprint being worked on, for a failure's message
    try {
      if (gridRow >= 0 && gridRow < w_.VSFG1->Rows()) {
        StockRow row;
        const RowKey key = MakeRow(gridRow, plan, row);
        if (key == RowKey::Unsafe && plan.passOverUnsafeKeys) {
          failed_.Add(row.key, "Its cells lead outside its product folder; it was skipped.");
        } else if (key == RowKey::Refused || key == RowKey::Unsafe) {
          if (plan.refusedKeyText != 0) {
            TellFailures();
            Tell(Text(plan.refusedKeyText), ui::vbExclamation);
            return RowWalk::Ended;
          }
          if (plan.nameRefusedKeys && !vb::Trim(w_.VSFG1->TextMatrix(gridRow, 1)).empty() &&
              (!plan.acceptKey || plan.acceptKey(row.key)))
            failed_.Add(SimulatorPath + "\\" + plan.root + "\\" + row.key,
                        "Its path does not lie inside the simulator's " + plan.root + " folder; it was skipped.");
        } else if (key == RowKey::Outside) {
          failed_.Add(row.blueprintPath, OutsideText(plan.root));
        } else if (plan.beforeConvert && !plan.beforeConvert(row)) {
          TellFailures();
          return RowWalk::Ended;
        } else {
          lastProductFolder = row.productFolder;
          handling = row.blueprintPath;
          if (!row.passOver) HandleRow(row, plan);
          end = row.endCommand;
        }
      }
    } catch (const RuntimeError& e) {
      ReportError(kModule, CurrentProcedureName, e.Number(), e.Description());
      if (!handling.empty()) failed_.Add(handling, "Error " + std::to_string(e.Number()) + ": " + e.Description());
    }
    if (plan.afterEntry) plan.afterEntry();
    if (end) {
      TellFailures();
      return RowWalk::Ended;
    }
  }
  return RowWalk::Whole;
}

}  // namespace assets
