// The scenario editor's save and close, class, season and weather, and the simulator.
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
#include "foundation/TypedText.h"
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

// ---- saving and closing -------------------------------------------------------------------

void frmCorvistan::Command1_Click() {
  ProcedureScope scope("Command1_Click");
  // Cleared before any check, so the flag is down even when the save is refused or fails further
  // on.
  S.ConsistDeleted = false;
  // The boxes keep what the user typed: only the text written is encoded.
  scenarios::SaveBoxes boxes;
  // All twelve boxes are gathered, but the check below looks only at 3, 5 and 6. A refusal there
  // returns before any file or in-memory text has been touched.
  for (int i = 0; i < 12; ++i) boxes.fields[static_cast<size_t>(i)] = Text1Value(i);
  boxes.author = S8(Text3[1]->text());
  boxes.startLocation = S8(Text3[2]->text());
  boxes.scenarioClass = S.ScenarioClass;
  const std::string refused = scenarios::CheckStartAndDate(boxes.fields[3], boxes.fields[5], boxes.fields[6]);
  if (!refused.empty()) {
    ui::MsgBox(refused, ui::vbExclamation);
    return;
  }
  const std::string folder = S.scenario.folder;
  bool saved = false;
  {
    // The busy state lasts to the end of this block, so the closing message and CloseDiscarding
    // run after it has ended. Messages shown inside the block need unsetCursor first.
    ui::BusyScope busy;
    std::string properties;
    std::string missing;
    // Nothing has been written when this step fails: the window stays open with its edits.
    const bool prepared = RunStep(kModule, [&] {
      std::string block;
      const std::string blockFile = paths::ProgramFile("Templates\\StartLocation.txt");
      // Without the template the block stays empty and PropertiesForSave is still called with it.
      if (FileExists(blockFile)) ReadTextFile(blockFile, block);
      try {
        properties = scenarios::PropertiesForSave(S.scenario.properties, boxes, block, [] {
          std::string low, high;
          return NewGuidString(low, high);
        });
      } catch (const scenarios::MissingElement& e) {
        // Told once, in plain words, below.
        missing = e.Message(paths::Join(folder, "ScenarioProperties.xml"));
        // This leaves only the lambda and does not fail the step. That is why the code tests
        // missing separately after prepared.
        return;
      }
      if (S.SwappedProductCount > 0) {
        std::string entry;
        const std::string entryFile = paths::ProgramFile("Templates\\ProvHeader.txt");
        if (FileExists(entryFile)) ReadTextFile(entryFile, entry);
        // The counter and the list are separate, so the smaller one wins: a counter of 5 with 3
        // entries copies 3. The iterator below then cannot run past the end, and the test above
        // has already ruled out zero and negative counts.
        const auto count = std::min<size_t>(static_cast<size_t>(S.SwappedProductCount), S.SwappedProducts.size());
        // Works on the text PropertiesForSave has just returned, so it has to come second; the
        // other way round its list would be built on text that is then replaced.
        properties = scenarios::RebuildPreloadList(
            properties, std::vector<std::string>(S.SwappedProducts.begin(), S.SwappedProducts.begin() + count), entry,
            [] { return NewRandomIdentifier(RandomIdForm::EightDigitsSpaced); });
      }
      workfolder::Ensure(kScenarioEditorWorkFolder);
    });
    if (!prepared) return;
    if (!missing.empty()) {
      unsetCursor();
      ui::MsgBox(missing, ui::vbExclamation);
      return;
    }
    // Every start time moves with the scenario's when asked; the scenario in memory
    // stays as it is until the files are in place.
    const long shift =
        scenarios::StartTimeShift(scenarios::StartTimeSeconds(boxes.fields[3]), S.ScenarioStartTime, Check1->isChecked());
    // Stays empty when the shift is 0. The file list below makes the same test and then takes the
    // scenario text from memory, so both conditions have to stay alike.
    std::string shifted;
    if (shift != 0) {
      const std::string& text = S.scenario.xml;
      // The worker changes its own copy. If the save then fails, the times in memory have not
      // moved, and a second attempt does not shift them twice.
      shifted = work::Run(busy, [&](const work::StopFlag&) {
        std::string xml = text;
        scenarios::ChangeTimes(xml, static_cast<double>(shift));
        return xml;
      });
    }
    // Both files go to a single SaveTogether call, because the properties and the scenario text
    // describe the same state. The scenario is handed over as XML text under a work name and
    // marked as converted, while its target is the .bin.
    const std::vector<EditorFileToSave> files = {
        {.target = paths::Join(folder, "ScenarioProperties.xml"),
         .text = properties,
         .ending = "\r\n",
         .backup = converter::BackupName::ReplaceExtension},
        {.target = paths::Join(folder, "Scenario.bin"),
         .text = shift != 0 ? shifted : S.scenario.xml,
         .ending = "\r\n",
         .converted = true,
         .workName = "Scenario.xml",
         .backup = converter::BackupName::ReplaceExtension,
         .kept = S.scenario.kept}};
    const EditorDocument::Result result = document_.SaveTogether(files, {.busy = &busy, .ask = AskInMessageBox});
    if (!result) {
      unsetCursor();
      ShowFailure(result, kModule);
      return;
    }
    // Memory takes the new properties only once the save has succeeded; every failure path above
    // returns with the old text still in place.
    S.scenario.properties = std::move(properties);
    saved = true;
  }
  if (!saved) return;
  Command2->setText("Exit");
  ui::MsgBox("Your Scenario.bin and ScenarioProperties.xml files have been updated.", ui::vbInformation);
  S.ScenarioSaved = true;
  CloseDiscarding();
}

void frmCorvistan::Command2_Click() {
  ProcedureScope scope("Command2_Click");
  // Asks only when there are unsaved changes and the question has not been settled already.
  // Answering No keeps the window and its edits.
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return;
  }
  CloseDiscarding();
}

void frmCorvistan::CloseDiscarding() {
  // Has to be set before close(), so that the question counts as settled while the window goes
  // down.
  asked_ = true;
  // From here the scenario is gone from memory, so callers make this their last step and read
  // nothing from it afterwards.
  S.scenario.xml.clear();
  S.scenario.kept = {};
  S.scenario.properties.clear();
  S.ConsistCount = 0;
  UseIndexPick = false;
  unsetCursor();
  if (dlgTips* tips = ui::OpenWindow<dlgTips>()) tips->close();
  close();
}

// ---- class, season and weather -----------------------------------------------------------

void frmCorvistan::Option2_MouseDown(int index) {
  ProcedureScope scope("Option2_MouseDown");
  // The index picks from both kClassValues and Option2, so anything outside 0 to 4 stops here.
  if (index < 0 || index >= 5) return;
  if (ui::MsgBox("If you wish to change a Career,Timetable or Tutorial scenario to\r\n"
                 "Standard or FreeRoam, make a Clone of the Scenario first.\r\n"
                 "You can't change from Career to Standard and back except\r\n"
                 "by renaming ScenarioProperties.bak to ScenarioProperties.xml",
                 ui::vbOKCancel + ui::vbInformation) == ui::vbCancel)
    return;
  S.ScenarioClass = kClassValues[index];
  Option2[static_cast<size_t>(index)]->setChecked(true);
  // The class reaches the disk only with a save, so closing asks about it.
  S.ScenarioChanged = true;
  // InStr counts from 1, so a tag found at 250 gives a position of 240, a little ahead of the tag.
  int32_t position = static_cast<int32_t>(vb::InStr(1, S.scenario.properties, "<ScenarioClass", vb::Compare::Text)) - 10;
  scenarios::PutDetail(S.scenario.properties, position, "ScenarioClass", S.ScenarioClass);
  // Comes last because it reads both the class and the properties changed above.
  ShowClassBoxes();
}

// The author and start-location boxes of the class in force; a box shown for the first
// time takes its value from the properties.
void frmCorvistan::ShowClassBoxes() {
  const bool standard = cp1252::EqualsNoCase(S.ScenarioClass, "eStandardScenarioClass");
  const bool freeRoam = cp1252::EqualsNoCase(S.ScenarioClass, "eFreeRoamScenarioClass");
  // The handler for errors is empty, so a problem reported to it while reading the details shows
  // no message here.
  const scenarios::ScenarioDetails d = scenarios::ReadDetails(S.scenario.properties, LanguageName, SimulatorPath,
                                                              FolderThere, [](const RuntimeError&) {});
  for (int i : {1, 2}) {
    // Box 1, the author, is shown for standard and free roam; box 2, the start location, for free
    // roam only. With any other class both are hidden.
    const bool shown = i == 1 ? standard || freeRoam : freeRoam;
    QLineEdit* box = Text3[static_cast<size_t>(i)];
    // The box is filled only if it is hidden and empty, so text typed earlier survives a switch to
    // another class and back. The test must precede setVisible below, which changes what isVisible
    // returns.
    if (shown && !box->isVisible() && box->text().isEmpty()) {
      box->setText(Q(i == 1 ? XmlTextShown(d.author) : d.startLocation));
    }
    Label3[static_cast<size_t>(i)]->setVisible(shown);
    box->setVisible(shown);
  }
}

void frmCorvistan::Text1_GotFocus(int index) {
  if (index == 8) Combo1->setVisible(true);
}

void frmCorvistan::Command3_Click() {
  ProcedureScope scope("Command3_Click");
  const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets";
  // The subfolder is added as plain text, with no separator put in between. If the resulting
  // folder does not exist, the dialog starts at Assets instead.
  std::string folder = (assets / Text1Value(9) / Text1Value(10)).Text() + S.WeatherSubFolder;
  if (!FolderThere(folder)) folder = assets.Text();
  const dlgWeather::Result chosen =
      ui::ShowModalFor<dlgWeather>(dlgWeather::Request{folder, weatherPrepared_ ? "*.bin" : "*.*"});
  // Cancelling leaves boxes 9 to 11 as they were. On acceptance all three are set together, since
  // they name one blueprint by provider, product and id.
  if (!chosen.accepted) return;
  SetText1Value(9, chosen.provider);
  SetText1Value(10, chosen.product);
  SetText1Value(11, chosen.blueprintId);
}

// ---- the driven consist and the simulator ------------------------------------------------

void frmCorvistan::Command4_Click() {
  ProcedureScope scope("Command4_Click");
  const long c = ConsistChosenOrSay();
  if (c < 0) return;
  // Row 0 counts as no choice, just like a negative index.
  if (VSG2->ListIndex() < 1) {
    Text2->clear();
    ui::MsgBox("You have not selected a locomotive to drive?", ui::vbExclamation);
    return;
  }
  const std::string vehicle = VSG2->ItemText();  // the name as the list shows it
  bool driven = false;
  {
    ui::BusyScope busy;
    // The driver flags of the whole scenario in one pass, on a copy the worker hands back.
    const std::string& before = S.scenario.xml;
    // An empty string is the signal that SetDrivenConsist refused. The text in memory is replaced
    // only after the worker has returned, so a refusal leaves it whole.
    std::string text = work::Run(busy, [&](const work::StopFlag&) {
      std::string changed = before;
      return scenarios::SetDrivenConsist(changed, c) ? changed : std::string();
    });
    driven = !text.empty();
    if (driven) S.scenario.xml = std::move(text);
  }
  if (!driven) {
    ui::MsgBox("This consist has no driver of its own, so it cannot be driven.\r\nNothing has been changed.",
               ui::vbExclamation);
    return;
  }
  Text2->setText(Q(vehicle));
  // Keeps the table in step with the new text: exactly one consist carries the mark. With c = 2
  // and four consists, entry 2 gets "1" and entries 0, 1 and 3 are emptied.
  for (size_t k = 0; k < S.tables.consists.size(); ++k)
    S.tables.consists[k].playerDriver = static_cast<long>(k) == c ? "1" : "";
  S.tables.drivenConsist = c;
  S.ScenarioChanged = true;
  if (!S.SuppressSaveMessages)
    ui::MsgBox("Your Scenario Driver information will be updated once you save changes.", ui::vbInformation);
}

void frmCorvistan::Command5_Click() {
  ProcedureScope scope("Command5_Click");
  // Asked before the simulator is started, so answering No leaves nothing running and the editor
  // open.
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return;
  }
  const process::StartResult started = process::StartSimulator(SimulatorPath);
  // A failed start returns before CloseDiscarding, so the edits are still there.
  if (!started.started) {
    ui::MsgBox("The simulator could not be started.\r\n" + started.problem, ui::vbExclamation);
    return;
  }
  if (frmShowRoutes* routes = ui::OpenWindow<frmShowRoutes>()) routes->close();
  CloseDiscarding();
}
