// The asset editor's child-entry buttons: "Display Child Entries." lists the child names
// of the selected row's blueprint in List1; " Remove Selected Child Entries." cuts the
// chosen entries out and saves the result as a new item named in the save-as dialog;
// "Correct Selected Smoke Stack" renames the chosen entries to the main smoke stack and
// writes the blueprint back over itself. The two later buttons work on the blueprint the
// listing showed last (its record in the window's state, childList), converted back and
// put in place only once the new blueprint has been verified.
#include <QAbstractItemView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <utility>
#include <vector>

#include "assets/AssetText.h"
#include "assets/AssetsShared.h"
#include "assets/ChildEntries.h"
#include "assets/LampEntries.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgCoachName.h"
#include "assets/frmAssets.h"
#include "foundation/ConvertWhileBusy.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/Worker.h"

using assets::RollingStockEdit;

namespace {

constexpr const char* kModule = "frmAssets";
constexpr const char* kSmokeStack = "Main Smoke Stack";

void Tell(const std::string& text) { ui::MsgBox(text, ui::vbExclamation + ui::vbOKOnly); }

using cp1252::Q;
using cp1252::S8;

// The listed blueprint's working XML in the asset window's work folder.
std::string WorkingXml(const assets::ChildListRecord& listed) {
  return paths::Join(RollingStockEdit::WorkFolder(), listed.ChildListStem + "xml");
}

// The listed blueprint's file name without its extension.
std::string ListedName(const assets::ChildListRecord& listed) {
  const std::string& stem = listed.ChildListStem;
  return stem.empty() ? stem : stem.substr(0, stem.size() - 1);
}

bool Listed(const assets::ChildListRecord& listed) {
  if (!listed.blueprintPath.empty()) return true;
  Tell("No blueprint's child entries are listed: select a row and press \"Display Child Entries.\" first.");
  return false;
}

// Runs `step` (work on the listed blueprint's text, which touches no widget and no shared
// value) on a worker under a busy guard, the window painted meanwhile and the user's input
// held back; the element failures it met are told here afterwards, each under the name of
// the step that met it, as that step tells them on the window's thread.
template <typename Step>
auto OffTheWindow(Step step) {
  struct Met {
    const char* procedure;
    RuntimeError error;
  };
  std::vector<Met> met;
  auto result = [&] {
    const ui::BusyScope busy;
    return work::OffThread([&](const work::StopFlag&) {
      const assets::DetailFailuresTo to([&met](const RuntimeError& e) { met.push_back({"GetDetail", e}); },
                                        [&met](const RuntimeError& e) { met.push_back({"PutDetail", e}); });
      return step();
    });
  }();
  for (const Met& m : met) ReportError(kModule, m.procedure, m.error.Number(), m.error.Description());
  return result;
}

// The listed blueprint's working XML read and edited by `edit`, off the window's thread.
std::string EditedWorkingXml(const assets::ChildListRecord& listed, const std::function<void(std::string&)>& edit) {
  const std::string file = WorkingXml(listed);
  return OffTheWindow([&] {
    std::string xml;
    ReadTextFile(file, xml);
    edit(xml);
    return xml;
  });
}

// Finishes the edited text (`finish`, when given), converts it under the name `name` in
// the work folder and puts the verified blueprint in place as <listed blueprint's
// folder><name>.bin, without a backup; then the listed product's blueprint cache goes.
// False after a message when nothing was written.
bool WriteBeside(const assets::ChildListRecord& listed, const std::string& name, std::string xml,
                 const std::function<void(std::string&)>& finish = {}) {
  const std::string work = RollingStockEdit::WorkFolder();
  const std::string outXml = paths::Join(work, name + ".xml");
  const std::string outBin = paths::Join(work, name + ".bin");
  const converter::Kind kind = converter::CurrentKind();  // read here: the worker reads no setting
  // The text, often many megabytes, is finished, written and (with the built-in codec)
  // converted on a worker while the window stays painted; a converter program runs here,
  // waiting for itself.
  bool written = false;
  std::string problem;
  converter::Result made = OffTheWindow([&] {
    if (finish) finish(xml);
    problem = WriteTextFileProblem(outXml, xml, written);
    return written && kind == converter::Kind::Native ? converter::ToBinWith(kind, outXml, outBin)
                                                      : converter::Result{};
  });
  if (!problem.empty()) ui::MsgBox(problem, ui::vbExclamation);
  if (!written) return false;
  if (kind != converter::Kind::Native) {
    const ui::BusyScope busy;
    made = converter::ToBin(outXml, outBin);
  }
  if (!made) {
    Tell("Serz.exe could not convert file " + name + ".bin\r\nThis is a limitation of Serz.exe and out of my control.");
    return false;
  }
  const std::string target = (paths::InternalPath(listed.blueprintPath).Parent() / (name + ".bin")).Text();
  if (!paths::ResolvesInside(target, paths::Join(SimulatorPath, "Assets"))) {
    Tell("The blueprint\r\n" + paths::DisplayText(target) + "\r\nwas not written: " + RollingStockEdit::OutsideText());
    return false;
  }
  if (const converter::ReplaceResult placed = converter::ReplaceWithoutBackup(target, outBin); !placed) {
    Tell("The blueprint\r\n" + paths::DisplayText(target) + "\r\ncould not be written; it was left as it was.\r\n" +
         placed.problem);
    return false;
  }
  const std::string cache = paths::Join(listed.productFolder, "BluePrints.pak");
  if (FileExists(cache)) fileops::DeleteFile(cache);
  return true;
}

}  // namespace

void frmAssets::ConnectChildCommands() {
  List1->setSelectionMode(QAbstractItemView::MultiSelection);
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
}

void frmAssets::Command9_Click() {
  RollingStockEdit frame(*this, "Command9_Click");
  if (!frame.Started()) return;
  RunStep(kModule, [&] {
    Picture1->setVisible(false);
    List2->setVisible(false);
    List1->setVisible(true);
    Label3->setVisible(true);
    Label4->setVisible(true);
    Command12->setVisible(true);
    Command7->setVisible(true);
    if (VSFG1->Rows() < 2) {
      Tell("You do not appear to have added any rolling stock to the list below?\r\n"
           "Click the 'Add to List' button to enable your stock selection.");
      return;
    }
    for (int i = List1->count() - 1; i >= 0; --i) delete List1->takeItem(i);
    S.childList = {};
    if (!frame.HasSelection()) return;
    frame.FillRowList();
    if (S.intSelRows.Count() > 1) {
      Tell("You can only select one item at a time for this option.\r\nOnly the first item will be shown");
    }
    const long gridRow = S.intSelRows(S.intSelRows.LBound());
    if (gridRow < 0 || gridRow >= VSFG1->Rows()) return;
    const std::string name = vb::Trim(VSFG1->TextMatrix(gridRow, 3));
    Label3->setText(Q(name));
    AssetItemName = name;
    const std::string provider = vb::Trim(VSFG1->TextMatrix(gridRow, 0));
    const std::string product = vb::Trim(VSFG1->TextMatrix(gridRow, 1));
    const std::string path = vb::Trim(VSFG1->TextMatrix(gridRow, 2));
    if (product.empty()) return;
    // Every part of the key must be a plain name, so the listing and the later writes
    // stay inside the product folder.
    bool plain = paths::IsPlainName(provider) && paths::IsPlainName(product) && !path.empty();
    for (size_t start = 0; plain;) {
      const size_t cut = path.find('\\', start);
      plain = paths::IsPlainName(std::string_view(path).substr(start, cut == std::string::npos ? cut : cut - start));
      if (cut == std::string::npos) break;
      start = cut + 1;
    }
    if (!plain) {
      Tell(RollingStockEdit::Text(444));
      return;
    }
    const std::string productFolder =
        (paths::InternalPath(SimulatorPath) / "Assets" / provider / product).Text();
    const std::string blueprint = paths::Join(productFolder, path);
    const std::string fileName = paths::NameOf(blueprint);
    const size_t point = fileName.rfind('.');
    assets::ChildListRecord listed;
    listed.ChildListStem = (point == std::string::npos ? fileName : fileName.substr(0, point)) + ".";
    listed.blueprintPath = blueprint;
    listed.productFolder = productFolder;
    listed.itemName = name;

    const std::string work = paths::Join(RollingStockEdit::WorkFolder(), listed.ChildListStem + "xml");
    const converter::Result converted = [&] {
      const ui::BusyScope busy;
      return converter::ToXmlWhileBusy(listed.blueprintPath, work);
    }();
    if (!converted) {
      Tell("The blueprint\r\n" + paths::DisplayText(listed.blueprintPath) +
           "\r\ncould not be converted to XML, so its child entries cannot be shown.");
      return;
    }
    S.childList = listed;
    std::string xml;
    ReadTextFile(work, xml);
    for (const std::string& child : assets::ChildNames(xml)) List1->addItem(Q(child));
  });
}

void frmAssets::Command12_Click() {
  RollingStockEdit frame(*this, "Command12_Click");
  if (!frame.Started() || !Listed(S.childList)) return;
  RunStep(kModule, [&] {
    // Every chosen entry, in list order.
    std::vector<std::string> names;
    for (int i = 0; i < List1->count(); ++i)
      if (List1->item(i)->isSelected()) names.push_back(S8(List1->item(i)->text()));
    std::string xml = EditedWorkingXml(S.childList, [&names](std::string& text) {
      for (const std::string& name : names) {
        assets::RemoveChildEntry(text, name);  // a name no longer there is passed over
      }
    });

    NewInternalName = ListedName(S.childList);
    AssetItemName = S.childList.itemName;
    if (!ui::ShowModalFor<dlgCoachName>().accepted) return;
    WriteBeside(S.childList, NewInternalName, std::move(xml),
                [itemName = AssetItemName](std::string& text) { assets::lamps::WriteNames(text, itemName); });
  });
}

void frmAssets::Command7_Click() {
  RollingStockEdit frame(*this, "Command7_Click");
  if (!frame.Started() || !Listed(S.childList)) return;
  RunStep(kModule, [&] {
    std::vector<std::string> names;
    for (int i = List1->count() - 1; i >= 0; --i) {
      if (!List1->item(i)->isSelected()) continue;
      names.push_back(S8(List1->item(i)->text()));
      List1->item(i)->setText(kSmokeStack);
    }
    if (names.empty()) return;
    // Entries of the same name are renamed with the chosen ones: the list shows them so.
    for (int i = 0; i < List1->count(); ++i) {
      const std::string text = S8(List1->item(i)->text());
      for (const std::string& n : names)
        if (vb::InStr(text, n, vb::Compare::Text) == 1 && text.size() == n.size()) List1->item(i)->setText(kSmokeStack);
    }
    WriteBeside(S.childList, ListedName(S.childList), EditedWorkingXml(S.childList, [&names](std::string& text) {
                  assets::RenameChildren(text, names, kSmokeStack);
                }));
  });
}
