// The scenario editor: its opening, the consist and vehicle lists, the closing and the
// available-stock search (its controls, edits and save are in frmCorvistan*.cpp beside it).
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
#include "scenarios/ScenarioDetails.h"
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

// The values carried from the last editor go in first, then the request's texts and StockListBuilt
// are set on top. BuildControls comes last, so the controls are made when the state is already in
// place. Nothing is read from the scenario here; Open calls Form_Load for that once the window
// exists.
frmCorvistan::frmCorvistan(Request request)
    : QWidget(nullptr), document_(workfolder::Path(kScenarioEditorWorkFolder)) {
  static_cast<CorvistanCarried&>(S) = carried_;
  S.scenario = {.folder = std::move(request.folder),
                .routeFolder = std::move(request.routeFolder),
                .xml = std::move(request.scenarioXml),
                .kept = std::move(request.scenarioKept),
                .properties = std::move(request.propertiesText)};
  S.StockListBuilt = request.stockListBuilt;
  setWindowTitle("Scenario Editor");
  BuildControls();
}

// Copies back just the CorvistanCarried part of the state; the scenario and its tables end with
// the window. The constructor reads carried_, so an editor must be destroyed before the next one
// is made for its search and options to be passed on.
frmCorvistan::~frmCorvistan() { carried_ = static_cast<const CorvistanCarried&>(S); }

// Does nothing unless an editor is open on the same folder, compared without regard to case. The
// change goes into the text held in memory, not to the file on disk.
void frmCorvistan::TakeTimetabled(const std::string& folder) {
  frmCorvistan* editor = ui::OpenWindow<frmCorvistan>();
  if (editor && cp1252::EqualsNoCase(editor->S.scenario.folder, folder))
    scenariodetails::SetTimetabled(editor->S.scenario.xml);
}

frmCorvistan* frmCorvistan::Open(Request request) {
  if (frmCorvistan* open = ui::OpenWindow<frmCorvistan>()) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  // Held through a QPointer because Form_Load shows message boxes and waits for a worker, and
  // events run meanwhile. If the window is destroyed during that time the pointer turns null, the
  // show is skipped and the caller gets null.
  QPointer<frmCorvistan> window = ui::LoadWindow<frmCorvistan>(std::move(request));
  window->Form_Load();
  if (window) {
    window->show();
    window->raise();
    window->activateWindow();
  }
  return window.data();
}

// A details box is either a QLineEdit or a multi-line QPlainTextEdit. The static_cast relies on
// BuildControls making no third kind; at() throws for an index outside 0 to 11.
std::string frmCorvistan::Text1Value(int index) const {
  QWidget* box = Text1.at(static_cast<size_t>(index));
  if (auto* line = qobject_cast<QLineEdit*>(box)) return S8(line->text());
  return S8(static_cast<QPlainTextEdit*>(box)->toPlainText());
}

void frmCorvistan::SetText1Value(int index, const std::string& text) {
  QWidget* box = Text1.at(static_cast<size_t>(index));
  if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(Q(text));
  else static_cast<QPlainTextEdit*>(box)->setPlainText(Q(text));
}

// The window's captions in the user's language, each time it opens.
void frmCorvistan::SetCaptions() {
  ::SetCaptions({{this, 155},          {Label8, 157},        {Label9, 158},       {Label10, 159},
                 {Label1[0], 161},     {Label1[1], 162},     {Label1[2], 163},    {Label1[3], 164},
                 {Check1, 165},        {Label1[4], 166},     {Label1[5], 167},    {Label1[8], 170},
                 {Label1[9], 171},     {Label1[10], 172},    {Label1[11], 173},   {Command1, 275},
                 {Command5, 178},      {Command2, 276},      {Label2, 179},       {Label12, 253},
                 {Command3, 181},      {Command4, 182},      {Command7, 183},     {Command22, 184},
                 {Command10, 185},     {Command9, 186},      {Command18, 187},    {Command11, 188},
                 {Command15[0], 189},  {Command15[1], 190},  {Command17, 193},    {Command19, 194},
                 {Command21, 196},     {Command6, 197},      {Label4, 198},       {Label6, 199},
                 {Option2[0], 174},    {Option2[1], 553},    {Option2[2], 555},   {Option2[3], 622},
                 {chkMsg, 623},        {Label15, 624},       {Command13, 625},    {Command16, 626},
                 {Command23, 627},     {cmdConsist, 628},    {Check2, 629},       {Command14, 630},
                 {Command24, 631},     {Command25, 632},     {Command26, 633},    {Command8, 634}});
}

// ---- opening ----------------------------------------------------------------------------

void frmCorvistan::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  ui::BusyScope busy;
  // Every opening starts its change record clear: the flags describe this scenario.
  S.ScenarioChanged = false;
  S.ScenarioSaved = false;
  S.ConsistDeleted = false;
  S.SwappedProducts.assign(21, std::string());
  S.SwappedProductCount = 0;
  S.tables = {};
  S.ConsistCount = 0;
  RunStep(kModule, [&] { SetCaptions(); });
  RunStep(kModule, [&] {
    // Zero stands for a size or position not yet set. The values are twips, 1440 to the inch, so
    // at 96 dpi the default 10000 by 8000 is about 667 by 533 pixels. Form_Unload stores them in
    // the same unit.
    if (ScenarioEditorLeft == 0) ScenarioEditorLeft = 1000;
    if (ScenarioEditorTop == 0) ScenarioEditorTop = 1000;
    if (ScenarioEditorWidth == 0) ScenarioEditorWidth = 10000;
    if (ScenarioEditorHeight == 0) ScenarioEditorHeight = 8000;
    move(ui::TwipsToPixels(ScenarioEditorLeft), ui::TwipsToPixels(ScenarioEditorTop));
    resize(ui::TwipsToPixels(ScenarioEditorWidth), ui::TwipsToPixels(ScenarioEditorHeight));
  });
  // Shown before the scenario is read, so the window is already on screen behind any message box
  // and during the wait for the worker.
  show();
  RunStep(kModule, [&] {
    const std::string drive = SimulatorPath.substr(0, 2);
    Drive1->SetDrive(drive);
    Drive2->SetDrive(drive);
    // Dir2 is set after Drive2 because Drive2_Change points Dir2 at the root of the drive; the
    // other way round, the Assets folder could be lost as the starting point of the search.
    Dir2->SetPath(paths::Join(SimulatorPath, "Assets"));
  });
  // With StockListBuilt set by the request, the scenario is not read at all: the consist list and
  // details stay empty, and Command1, the save, is disabled because there would be nothing to
  // write back.
  const bool readScenario = !S.StockListBuilt;
  Command1->setEnabled(readScenario);
  if (readScenario) {
    // Starts true, so the opening is ended here just by a false that ReadScenario itself returned.
    bool editable = true;
    RunStep(kModule, [&] { editable = ReadScenario(); });
    if (!editable) return;  // a Quick Drive scenario: its message said why
    // The worker reads the scenario's text in place while the window waits.
    const std::string& text = S.scenario.xml;
    // The language is copied before the worker starts, so the worker does not read the shared
    // LanguageName. The scenario text is passed by reference instead, so S.scenario.xml must not
    // change until Run returns.
    const std::string language = LanguageName;
    RunStep(kModule, [&] {
      S.tables = work::Run(busy, [&](const work::StopFlag& stop) {
        return scenarios::ParseConsists(text, language, &stop);
      });
    });
    // The worker collects what it could not read in the tables; it is reported here, after the
    // worker has ended, under the procedure name GetDetail.
    for (const RuntimeError& failure : S.tables.failures) {
      const ProcedureScope procedure("GetDetail");  // "Form_Load" again after it
      scenarios::ReportToEditor(failure);
    }
    RunStep(kModule, [&] { FillConsists(); });
  }
  RunStep(kModule, [&] {
    if (StockPinned) {
      // List3 is new with each window, while the stock arrays outlive it, so pinned stock is
      // listed again entry by entry. Row i is then entry i once more, the match List3_MouseDown
      // tries first. Red marks the list as pinned.
      for (long i = 0; i < S.AvailableStockCount; ++i) List3->addItem(Q(AvailableStockNames(i)));
      SetTextColour(List3, scenarios::kRed);
    } else {
      SetTextColour(List3, scenarios::kBlack);
    }
  });
  // The options are the editor's, not this opening's: the boxes show them as the last
  // opening left them.
  RunQuietly([&] {
    chkMsg->setChecked(S.SuppressSaveMessages);
    if (S.KeepNumbers == 0) return;  // never changed, or unticked: the opening's caption stands
    Check2->setCheckState(S.KeepNumbers == 1 ? Qt::Checked : Qt::PartiallyChecked);
    ShowKeepNumbers();
  });
  S.SuppressSaveMessages = chkMsg->isChecked();
}

// The details from the properties text; false for a Quick Drive scenario, which ends the
// opening after its message.
bool frmCorvistan::ReadScenario() {
  const scenarios::ScenarioDetails d = scenarios::ReadDetails(S.scenario.properties, LanguageName, SimulatorPath,
                                                              FolderThere, scenarios::ReportToEditor);
  // The first three boxes and the class are filled before the Quick Drive test, the class option
  // and the other nine boxes after it. A Quick Drive scenario therefore shows a few details behind
  // its message and nothing more.
  for (int i = 0; i < 3; ++i) SetText1Value(i, d.fields[static_cast<size_t>(i)]);
  S.ScenarioClass = d.scenarioClass;
  if (d.quickDrive) {
    ui::MsgBox("This is a Quick Drive scenario\r\nIt can't be edited by the user.", ui::vbCritical);
    return false;
  }
  // A negative option means the class has no button of its own, and then none is ticked. Setting
  // it from code is the way a button changes, since eventFilter holds back the user's presses.
  const int option = scenarios::ClassOption(d.scenarioClass);
  if (option >= 0) Option2[static_cast<size_t>(option)]->setChecked(true);
  S.ScenarioStartTime = d.startTime;
  for (int i = 3; i < 12; ++i) SetText1Value(i, d.fields[static_cast<size_t>(i)]);
  S.WeatherSubFolder = d.weatherSubFolder;
  weatherPrepared_ = !d.weatherFolder.empty();
  if (!d.missingWeatherPath.empty()) {
    ui::MsgBox("The Weather folder for this scenario is missing\r\nMaybe it is packed in an .ap file? Missing item:-\r\n" +
                   paths::DisplayText(d.missingWeatherPath),
               ui::vbExclamation);
  }
  for (int i : {1, 2}) {
    const bool shown = i == 1 ? d.showAuthor : d.showStartLocation;
    if (!shown) continue;
    Label3[static_cast<size_t>(i)]->setVisible(true);
    Text3[static_cast<size_t>(i)]->setVisible(true);
  }
  // The author is shown as the user reads it and encoded again when saved.
  if (d.showAuthor) Text3[1]->setText(Q(XmlTextShown(d.author)));
  if (d.showStartLocation) Text3[2]->setText(Q(d.startLocation));
  return true;
}

// One row per consist in document order, red for AI traffic; the driven consist's name.
void frmCorvistan::FillConsists() {
  // Rows are appended in table order, so row r of List1 is consist r of S.tables.consists;
  // SelectedConsist and its callers use the row number directly as that index. The colouring by c
  // also needs the grid to be empty on entry.
  const std::vector<scenarios::ConsistEntry>& consists = S.tables.consists;
  for (size_t c = 0; c < consists.size(); ++c) {
    List1->AddItem(consists[c].displayName);
    List1->SetCellForeColor(static_cast<long>(c), 0, consists[c].colour);
    ++S.ConsistCount;
  }
  if (S.tables.drivenConsist >= 0)
    Text2->setText(Q(consists[static_cast<size_t>(S.tables.drivenConsist)].displayName));
}

// ---- the vehicles of a consist ----------------------------------------------------------

long frmCorvistan::SelectedConsist() const {
  // With several rows selected, the lowest one counts.
  for (long r = 0; r < List1->Rows(); ++r)
    if (List1->IsSelected(r)) return r;
  return -1;
}

long frmCorvistan::ConsistChosenOrSay() const {
  const long c = SelectedConsist();
  // The row is also checked against the table, so a grid row without a consist behind it is
  // answered like no selection, and callers may index the table with any result that is not
  // negative.
  if (c >= 0 && c < static_cast<long>(S.tables.consists.size())) return c;
  ui::MsgBox("You do not appear to have selected a consist?", ui::vbExclamation);
  return -1;
}

void frmCorvistan::List1_Click() { RefillVehicles(); }

void frmCorvistan::List1_RowColChange() {
  // While a mouse press is being handled the row change is ignored; the click that follows refills
  // the list through List1_Click, so the vehicles are not read twice.
  if (pressing_) return;
  RefillVehicles();
}

void frmCorvistan::RefillVehicles() {
  const ProcedureScope procedure("List1_Click");
  ui::BusyScope busy;
  RunQuietly([&] {
    VSG2->Clear();
    // Painting is off while the rows are exchanged. Each way out of this method has to turn it on
    // again, as both the early return and the last line do; otherwise the list would stay frozen.
    VSG2->SetPaint(false);
  });
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) {
    VSG2->SetPaint(true);
    return;
  }
  const scenarios::ConsistEntry& consist = S.tables.consists[static_cast<size_t>(c)];
  scenarios::VehicleList list;
  // The file tests run in a job (the window stays painted); the missing files are added
  // to the report once it has ended.
  RunQuietly([&] {
    // The job adds to a copy of the report, which is moved back after Run has returned. If the job
    // throws, the move is skipped and missingReport_ keeps what it held. The simulator path is
    // likewise captured by value for the job.
    std::string report = missingReport_;
    list = work::Run(busy, [&, simulator = SimulatorPath](const work::StopFlag&) {
      return scenarios::ListVehicles(
          consist, simulator, [](const std::string& path) { return FileExists(path); }, report);
    });
    missingReport_ = std::move(report);
  });
  for (const scenarios::VehicleItem& item : list.items) {  // events: the vehicles shown, at a bounded rate
    RunQuietly([&] {
      VSG2->AddItem(item.text, {.FCOLOR = static_cast<int>(item.missing ? scenarios::kRed : scenarios::kBlack),
                                .BCOLOR = 0xFFFFFF});
    });
    busy.LetEventsRunEvery();
  }
  RunQuietly([&] { SetTextColour(Label9, list.anyMissing ? scenarios::kRed : scenarios::kBlack); });
  RunQuietly([&] { Label7->setText(Q(list.driverLabel)); });
  // This row is a placeholder and not a vehicle: the count in Label14 is taken from list.items, so
  // it shows 0 although the list has one row.
  if (list.items.empty())
    RunQuietly([&] { VSG2->AddItem("Empty Consist", {.FCOLOR = 0, .BCOLOR = 0xFFFFFF}); });
  // Puts the gathered report into the report window without opening it; mnuMFR_Click runs that
  // window when the user asks for it.
  RunQuietly([&] {
    if (missingReport_.empty()) return;
    frmReport* report = frmReport::Instance();
    report->RTB1->setVisible(true);
    report->SetText(missingReport_);
  });
  // The count of the consist now shown, not of the one before.
  RunQuietly([&] { Label14->setText(QString::number(list.items.size())); });
  VSG2->SetPaint(true);
}

void frmCorvistan::RereadConsists() {
  ui::BusyScope busy;
  const std::string& text = S.scenario.xml;
  const std::string language = LanguageName;
  RunStep(kModule, [&] {
    // Parsed into a local first and moved over S.tables as a whole, so a parse that throws leaves
    // the old tables usable. References into S.tables taken before this call are no longer valid
    // after it.
    scenarios::ScenarioTables tables = work::Run(busy, [&](const work::StopFlag&) {
      return scenarios::ParseConsists(text, language);
    });
    // What could not be read was told when the window opened.
    tables.failures.clear();
    S.tables = std::move(tables);
  });
}

void frmCorvistan::mnuMFR_Click() {
  const ProcedureScope procedure("mnuMFR_Click");
  if (!missingReport_.empty()) {
    frmReport* report = frmReport::Instance();
    report->RTB1->setVisible(true);
    report->SetText(missingReport_);
    ui::RunModal(report);
  }
  // Emptied after the modal window has closed, so the next report starts with the consists chosen
  // from then on.
  missingReport_.clear();
}

void frmCorvistan::VSG2_MouseDown(int index) {
  const ProcedureScope procedure("VSG2_MouseDown");
  const long k = index - 1;
  if (VSG2->ListCount() == 0) return;
  const long c = SelectedConsist();
  if (c < 0 || c >= static_cast<long>(S.tables.consists.size())) return;
  const scenarios::VehicleEntry& vehicle = S.tables.Vehicle(c, k);
  if (vehicle.name.empty() || !cp1252::EqualsNoCase(VSG2->ItemText(), XmlTextShown(vehicle.name))) return;
  const scenarios::TipFields tip =
      scenarios::TipFor(S.tables.consists[static_cast<size_t>(c)], vehicle, scenarios::ReportToEditor);
  dlgTips* tips = ui::LoadWindow<dlgTips>();
  tips->Label1->setText(Q(tip.label1));
  tips->Label2->setText(Q(tip.label2));
  // Label3, Label4 and the service class are optional in the tip; where one is absent the tip
  // window keeps what it has. All fields are filled before ShowModeless brings the window up.
  if (tip.label3) tips->Label3->setText(Q(*tip.label3));
  if (tip.label4) tips->Label4->setText(Q(*tip.label4));
  tips->Label5->setText(Q(tip.label5));
  tips->Text1->setText(Q(tip.text1));
  tips->Label7->setText(Q(tip.label7));
  tips->Label9->setText(Q(tip.label9));
  tips->Text2->setText(Q(tip.text2));
  if (tip.serviceClass) tips->Combo1->setCurrentIndex(*tip.serviceClass);
  ui::ShowModeless<dlgTips>();
}

// ---- closing ----------------------------------------------------------------------------

bool frmCorvistan::Form_Unload() {
  const ProcedureScope procedure("Form_Unload");
  // The geometry is stored before the question, so it is remembered even when the user then
  // decides to keep the editor open.
  ScenarioEditorLeft = ToTwips(x());
  ScenarioEditorTop = ToTwips(y());
  ScenarioEditorWidth = ToTwips(width());
  ScenarioEditorHeight = ToTwips(height());
  // Asks just when there are changes, no save has worked and no caller has asked already (asked_).
  // A No returns before anything is emptied, so the editor carries on with its texts intact.
  if (S.ScenarioChanged && !S.ScenarioSaved && !asked_) {
    if (ui::MsgBox(kUnsavedQuestion, ui::vbYesNo + ui::vbExclamation) == ui::vbNo) return false;
  }
  S.scenario.xml.clear();
  S.scenario.kept = {};
  S.scenario.properties.clear();
  S.ConsistCount = 0;
  if (dlgTips* tips = ui::OpenWindow<dlgTips>()) tips->close();
  unsetCursor();
  return true;
}

// ---- the options ----------------------------------------------------------------------

void frmCorvistan::Check2_Click() {
  const Qt::CheckState state = Check2->checkState();
  // Three states are kept: 1 ticked, 2 partly ticked, 0 clear. ShowKeepNumbers has a caption for 0
  // and 1; at 2 the caption shown before stays.
  S.KeepNumbers = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
  ShowKeepNumbers();
}

void frmCorvistan::ShowKeepNumbers() {
  if (S.KeepNumbers == 0) Check2->setText("Change Nos. when swapping stock");
  else if (S.KeepNumbers == 1) Check2->setText("Don't Change Nos. when swapping stock");
}

void frmCorvistan::chkMsg_Click() {
  const Qt::CheckState state = chkMsg->checkState();
  // The partly ticked state is no answer, so the setting stays as it was.
  if (state == Qt::PartiallyChecked) return;
  S.SuppressSaveMessages = state == Qt::Checked;
}

// Choosing a season, or leaving the list, puts the list's text into the season box and
// hides the list again.
void frmCorvistan::Combo1_Change() {
  ProcedureScope scope("Combo1_Change");
  TakeSeason();
}

void frmCorvistan::Combo1_LostFocus() {
  ProcedureScope scope("Combo1_LostFocus");
  TakeSeason();
}

void frmCorvistan::TakeSeason() {
  // Hiding a list that has the focus makes it lose the focus, so this can run a second time
  // through Combo1_LostFocus; it then writes the same text again, which changes nothing.
  SetText1Value(8, S8(Combo1->currentText()));
  Combo1->setVisible(false);
}

bool frmCorvistan::eventFilter(QObject* watched, QEvent* event) {
  // The list's own drop-down takes the focus while it is open: that is not leaving it.
  if (watched == Combo1 && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    Combo1_LostFocus();
  if (event->type() == QEvent::MouseButtonPress) {
    for (int i = 0; i < 5; ++i) {
      if (watched != Option2[static_cast<size_t>(i)]) continue;
      // The press is the command: the button does not change by itself.
      QTimer::singleShot(0, this, [this, i] { Option2_MouseDown(i); });
      // Returning true keeps the press from the radio button. Option2_MouseDown runs from the
      // event loop once the press is over, with i copied into the call; as the timer has this
      // window as its context, the call is dropped if the window is destroyed first.
      return true;
    }
  } else if (event->type() == QEvent::FocusIn) {
    for (int i = 0; i < 12; ++i)
      if (watched == Text1[static_cast<size_t>(i)]) Text1_GotFocus(i);
  }
  return QWidget::eventFilter(watched, event);
}

void frmCorvistan::closeEvent(QCloseEvent* event) {
  if (!Form_Unload()) {
    event->ignore();
    return;
  }
  event->accept();
}

// ---- the available-stock search --------------------------------------------------------

// A press on a row chooses that stock for the swaps and shows its picture. The row's own
// entry is taken (rows with the same name are often reskins of one engine), else the
// first entry of that name; a row with none leaves the stock chosen before.
void frmCorvistan::List3_MouseDown() {
  ProcedureScope scope("List3_MouseDown");
  const QListWidgetItem* pressed = List3->currentItem();
  if (List3->count() == 0 || !pressed) return;
  const std::string name = S8(pressed->text());
  const long row = List3->row(pressed);
  long entry = -1;
  // The row number is tried first and confirmed by name. If rows 4 and 9 share a name, a press on
  // row 9 takes entry 9, where a search by name alone would stop at entry 4.
  if (row < S.AvailableStockCount && cp1252::EqualsNoCase(AvailableStockNames(row), name)) entry = row;
  for (long k = 0; entry < 0 && k < S.AvailableStockCount; ++k)
    if (cp1252::EqualsNoCase(AvailableStockNames(k), name)) entry = k;
  if (entry >= 0) {
    S.ChosenStockFile = AvailableStockFiles(entry);
    Label5->setText(Q(paths::DisplayText(S.ChosenStockFile)));
    // Provider and product: the two folders after the simulator's Assets folder.
    if (const std::optional<scenarios::StockEntry> cut = scenarios::StockEntryOf(S.ChosenStockFile, SimulatorPath, name)) {
      S.StockProvider = cut->provider;
      S.StockProduct = cut->product;
    }
  }
  const std::string folder = S.ChosenStockFile.empty() ? std::string() : paths::FolderOf(S.ChosenStockFile);
  ui::BusyScope busy;
  pictures::PreviewStock(SuperPicCtl1, name, folder);
}

void frmCorvistan::SuperPicCtl1_DblClick() {
  SuperPicCtl1->ShowPictureFile(pictures::BitmapPath());
}

void frmCorvistan::Drive2_Change() {
  // A drive that cannot be read lists no folders; nothing fails.
  RunQuietly([&] { Dir2->SetPath(Drive2->Drive() + "\\"); });
}

void frmCorvistan::Dir2_Change() {
  // Last link of a chain: a new drive moves Dir2 to its root, and a new folder in Dir2 moves
  // File2.
  RunQuietly([&] { File2->SetPath(Dir2->Path()); });
}

void frmCorvistan::Command6_Click() {
  ProcedureScope scope("Command6_Click");
  UseIndexPick = false;
  // Unless stock is pinned, each search starts from empty arrays and an empty list. With pinned
  // stock the count and rows stay, and new finds are added after them.
  if (!StockPinned) {
    AvailableStockNames.ReDim(0, 500);
    AvailableStockBlueprintIDs.ReDim(0, 500);
    AvailableStockFiles.ReDim(0, 500);
    S.AvailableStockCount = 0;
    List3->clear();
  }
  for (QRadioButton* option : Option1)
    if (option->isChecked()) {
      S.StockTypeFilter = cp1252::FromQString(option->text());
      break;
    }
  const std::string folder = Dir2->Path();
  wideStockSearch_ = vb::InStr(1, folder, "RailVehicles", vb::Compare::Text) == 0;
  // The search folder's provider and product, for the swaps.
  const long a = vb::InStr(1, folder, "Assets", vb::Compare::Text);
  // The 7 skips "Assets" and its backslash. For C:\RW\Assets\Maker\Pack, a is 7 and b is 19, so
  // the provider is the 5 characters from 14, "Maker". No further backslash follows, so c becomes
  // 24, one past the end, and the product is the 4 characters from 20, "Pack".
  const long b = a == 0 ? 0 : vb::InStr(a + 7, folder, "\\");
  if (a > 0 && b == 0) {
    S.StockProvider = vb::Mid(folder, a + 7);
  } else if (b > 0) {
    S.StockProvider = vb::Mid(folder, a + 7, b - a - 7);
    long c = vb::InStr(b + 1, folder, "\\");
    if (c == 0) c = static_cast<long>(folder.size()) + 1;
    S.StockProduct = vb::Mid(folder, b + 1, c - b - 1);
  }
  if (Check1->isChecked()) S.StockListBuilt = true;
  if (S.StockTypeFilter.empty()) return;  // no type chosen in this run: nothing to list
  const scenarios::StockReader reader{converter::CurrentKind(),
                                      paths::Join(workfolder::Path(kScenarioEditorWorkFolder), "temp.xml"),
                                      SimulatorPath, LanguageName};
  const scenarios::StockSearch search{S.StockTypeFilter, wideStockSearch_};
  RunStep(kModule, [&] {
    workfolder::Ensure(kScenarioEditorWorkFolder);
    ui::BusyScope busy;
    // The search itself runs in the job and hands each find to the channel; the second function
    // receives them in batches and is the one place that touches the arrays and List3.
    work::RunJob<scenarios::StockEntry>(
        busy,
        [&](work::Channel<scenarios::StockEntry>& channel) {
          scenarios::SearchStock(reader, search, folder, [&] { return channel.Stopped(); },
                                 [&](scenarios::StockEntry entry) { channel.Report(std::move(entry)); });
          return 0;
        },
        [&](std::vector<scenarios::StockEntry>& entries) {
          for (scenarios::StockEntry& entry : entries) {
            const long n = S.AvailableStockCount;
            // The arrays run from 0 to their upper bound, so after ReDim(0, 500) entry 501 is the
            // first to need room, and the bound becomes 600. All three grow together because one
            // index serves name, blueprint and file.
            if (n > AvailableStockNames.UBound()) {
              AvailableStockNames.ReDimPreserve(AvailableStockNames.UBound() + 100);
              AvailableStockBlueprintIDs.ReDimPreserve(AvailableStockBlueprintIDs.UBound() + 100);
              AvailableStockFiles.ReDimPreserve(AvailableStockFiles.UBound() + 100);
            }
            AvailableStockNames(n) = entry.name;
            AvailableStockBlueprintIDs(n) = entry.blueprintId;
            AvailableStockFiles(n) = entry.file;
            S.AvailableStockCount = n + 1;
            List3->addItem(Q(entry.name));
          }
        });
  });
  SetTextColour(List3, scenarios::kBlack);
}

// ---- pinned stock and the index pick -------------------------------------------------------

// Keeps only the selected rows, in list order, and protects them from the next search,
// which appends to them. With none selected the whole list is emptied.
void frmCorvistan::Command24_Click() {
  const ProcedureScope procedure("Command24_Click");
  StockPinned = true;
  long k = 0;
  RunStep(kModule, [&] {
    // Moves the selected entries to the front in place. k never passes i, so no entry is
    // overwritten before it is read: with rows 1 and 4 selected, entry 1 goes to 0 and entry 4 to
    // 1, and k ends at 2.
    for (long i = 0; i < List3->count(); ++i) {
      if (!List3->item(static_cast<int>(i))->isSelected() || i >= S.AvailableStockCount) continue;
      AvailableStockNames(k) = AvailableStockNames(i);
      AvailableStockFiles(k) = AvailableStockFiles(i);
      AvailableStockBlueprintIDs(k) = AvailableStockBlueprintIDs(i);
      ++k;
    }
  });
  if (k == 0) {
    ui::MsgBox("You have not selected any rolling-stock?", ui::vbExclamation);
    Command25_Click();
    return;
  }
  RunStep(kModule, [&] {
    // Runs from the last row up, since removing a row shifts those below it. takeItem gives up
    // ownership of the item, so it has to be deleted here.
    for (int i = List3->count() - 1; i >= 0; --i)
      if (!List3->item(i)->isSelected()) delete List3->takeItem(i);
    // Leaves room for 100 finds beyond the pinned ones: with k at 2 the bound is 101, and entries
    // 2 to 101 are free.
    AvailableStockNames.ReDimPreserve(k + 99);
    AvailableStockFiles.ReDimPreserve(k + 99);
    AvailableStockBlueprintIDs.ReDimPreserve(k + 99);
    S.AvailableStockCount = k;
    SetTextColour(List3, scenarios::kRed);
    List3->clearSelection();
  });
}

void frmCorvistan::Command25_Click() {
  const ProcedureScope procedure("Command25_Click");
  // The arrays and their count are left alone here; with StockPinned false, the next
  // Command6_Click resets them before it searches.
  StockPinned = false;
  List3->clear();
  SetTextColour(List3, scenarios::kBlack);
}

void frmCorvistan::Command26_Click() {
  const ProcedureScope procedure("Command26_Click");
  List3->selectAll();
}

void frmCorvistan::Command8_Click() {
  const ProcedureScope procedure("Command8_Click");
  // Stays set until the next stock search, which turns it off again in Command6_Click.
  UseIndexPick = true;
  ui::ShowModeless<frmIndex>();
}
