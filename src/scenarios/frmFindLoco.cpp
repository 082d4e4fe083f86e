#include "scenarios/frmFindLoco.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "scenarios/FindLoco.h"


namespace {

constexpr const char* kModule = "frmFindLoco";

QString Q(const std::string& text) { return cp1252::ToQString(text); }
std::string S8(const QString& text) { return cp1252::FromQString(text); }

// The window's work files, in its own work folder below TempFiles.
std::string WorkFile(const std::string& name) { return paths::Join(workfolder::Ensure("FindLoco"), name); }

// The names of the subfolders of an internal folder, in alphabetical order (letter case
// aside). Throws error 76 when the folder cannot be listed.
std::vector<std::string> SubfoldersOf(const std::string& folder) {
  const paths::InternalPath listed(folder);
  if (!listed.IsFolder()) throw RuntimeError(errnum::kPathNotFound);
  std::vector<std::string> names = listed.FolderNames();
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const int ca = std::toupper(static_cast<unsigned char>(a[i]));
      const int cb = std::toupper(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
  });
  return names;
}

// The converted text of a simulator file, read from the work file; empty on failure.
std::string ConvertedText(const std::string& binary, const std::string& workXml) {
  std::string text;
  if (converter::ToXml(binary, workXml)) ReadTextFile(workXml, text);
  return text;
}

// "<display name><TAB><folder>": the two halves of a list entry.
std::string NamePart(const std::string& entry) { return vb::Trim(entry.substr(0, entry.find('\t'))); }
std::string FolderPart(const std::string& entry) {
  const size_t tab = entry.find('\t');
  return tab == std::string::npos ? std::string() : entry.substr(tab + 1);
}

std::string Text(int number) {
  std::string text;
  RunStep(kModule, "Form_Load", [&] { text = LanguageText(number); });
  return text;
}

}  // namespace

frmFindLoco::frmFindLoco(const Request& request) : QWidget(nullptr), itemName_(request.itemName) {
  setWindowTitle("Where is it used?");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel("Route", this);
  Label2 = new QLabel("Folder", this);
  Label6 = new QLabel("Routes:", this);
  Label7 = new QLabel("0", this);
  Label3 = new QLabel("Scenario", this);
  Label4 = new QLabel("Folder", this);
  Label8 = new QLabel("Scenarios:", this);
  Label9 = new QLabel("0", this);
  Label11 = new QLabel(this);
  Label5 = new QLabel("0", this);
  Label5->setVisible(false);
  List1 = new QListWidget(this);
  List1->setSortingEnabled(true);
  List3 = new QListWidget(this);
  List3->setSortingEnabled(true);
  el = new QProgressBar(this);
  el->setRange(0, 100);
  el->setVisible(false);
  CancelButton = new QPushButton("Exit", this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Label2, 0, 1);
  grid->addWidget(Label6, 0, 2);
  grid->addWidget(Label7, 0, 3);
  grid->addWidget(List1, 1, 0, 1, 4);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(Label4, 2, 1);
  grid->addWidget(Label8, 2, 2);
  grid->addWidget(Label9, 2, 3);
  grid->addWidget(List3, 3, 0, 1, 4);
  grid->addWidget(Label11, 4, 0, 1, 2);
  grid->addWidget(Label5, 4, 2);
  grid->addWidget(el, 5, 0, 1, 3);
  grid->addWidget(CancelButton, 5, 3);
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
  connect(List1, &QListWidget::itemClicked, this, [this] {
    if (!searching_) List1_Click();
  });
  resize(ui::TwipsToPixels(9000), ui::TwipsToPixels(7500));
}

frmFindLoco::~frmFindLoco() = default;

frmFindLoco* frmFindLoco::ShowFinder(const Request& request) {
  if (frmFindLoco* open = ui::OpenWindow<frmFindLoco>()) {
    open->itemName_ = request.itemName;
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  QPointer<frmFindLoco> window(ui::LoadWindow<frmFindLoco>(request));
  window->Form_Load();
  return window.data();
}

void frmFindLoco::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  setWindowTitle(Q(Text(506) + itemName_));
  const std::pair<QLabel*, int> captions[] = {{Label1, 500}, {Label2, 501}, {Label6, 502},
                                              {Label3, 503}, {Label4, 504}, {Label8, 505}};
  for (const auto& [label, number] : captions) {
    const std::string text = Text(number);
    if (!text.empty()) label->setText(Q(text));
  }
  if (const std::string exit = Text(9); !exit.empty()) CancelButton->setText(Q(exit));
  el->setVisible(true);
  el->setValue(0);
  QPointer<frmFindLoco> self(this);
  {
    // The routes are listed and the window shown before the search starts; meanwhile
    // the user's input waits, except the Exit button.
    ui::BusyScope busy(SearchGuard());
    RunStep(kModule, "Form_Load", [&] {
      ListRoutes();
    });
    show();
    busy.LetEventsRun();
  }
  if (!self) return;
  if (closeAsked_) {  // Exit while the routes were listed
    closeAsked_ = false;
    close();
    return;
  }
  Command2_Click();
}

void frmFindLoco::ListRoutes() {
  List1->clear();
  RouteNames.ReDim(0, 500);
  RouteFolders.ReDim(0, 500);
  long count = 0;
  const std::string routes = paths::Join(SimulatorPath, "content\\Routes");
  std::vector<std::string> folders;
  try {
    folders = SubfoldersOf(routes);
  } catch (const RuntimeError&) {
    folders.clear();  // no installed route
  }
  for (const std::string& folder : folders) {
    if (folder.size() != 36) continue;
    const std::string properties = (paths::InternalPath(routes) / folder / "RouteProperties.xml").Text();
    if (!FileExists(properties)) continue;
    // Format check: the properties must convert into the simulator's binary form.
    RunStep(kModule, "Form_Load", [&] {
      if (!converter::ToBin(properties, WorkFile("RouteProperties.bin")))
        ui::MsgBox("If you saw a message regarding Line 113, there is a format\r\nerror in " + paths::DisplayText(properties),
                   ui::vbExclamation + ui::vbOKOnly);
    });
    std::string text;
    ReadTextFile(properties, text);
    const std::string name = scenarios::DisplayNameOf(text, LanguageName);
    if (name.empty()) continue;
    RouteFolders(count) = folder;
    RouteNames(count) = name;
    List1->addItem(Q(name + "\t" + folder));
    Label7->setText(QString::number(List1->count()));
    ++count;
    if (count > RouteNames.UBound()) {
      RouteNames.ReDimPreserve(RouteNames.UBound() + 50);
      RouteFolders.ReDimPreserve(RouteFolders.UBound() + 50);
    }
  }
  if (count > 0) {
    RouteNames.ReDimPreserve(count - 1);
    RouteFolders.ReDimPreserve(count - 1);
  } else {
    RouteNames.Erase();
    RouteFolders.Erase();
  }
}

void frmFindLoco::Command2_Click() {
  if (searching_) return;
  const ProcedureScope procedure("Command2_Click");
  searching_ = true;
  QPointer<frmFindLoco> self(this);
  // A failing step asks whether to go on; Cancel ends the search without its report.
  auto failed = [](const RuntimeError&) {
    return ui::MsgBox("An error occurred in frmFindLoco", ui::vbExclamation + ui::vbRetryCancel) == ui::vbCancel;
  };
  bool cancelled = false;
  ReportText.clear();
  // The search runs under the busy guard: the window repaints at each route, a click on
  // the lists reaches no command, and Exit ends the search after its current scenario.
  std::optional<ui::BusyScope> busy(std::in_place, SearchGuard());
  try {
    const std::string consists = paths::Join(SimulatorPath, "Content\\ConsistTemplates.bin");
    if (FileExists(consists)) {
      const std::string xml = ConvertedText(consists, WorkFile("ConsistTemplates.xml"));
      busy->LetEventsRun();
      ReportText += scenarios::ConsistHits(xml, itemName_);
    }
  } catch (const RuntimeError& e) {
    cancelled = failed(e);
  }
  const int n = self ? List1->count() : 0;
  for (int i = 0; i < n && !cancelled; ++i) {
    if (!self || closeAsked_) break;
    try {
      el->setValue(n == 1 ? 100 : static_cast<int>(vb::BankersRound(100.0 * i / (n - 1))));
      List1->setCurrentRow(i);
      List1_Click();
      if (self) busy->LetEventsRun();
    } catch (const RuntimeError& e) {
      cancelled = failed(e);
    }
  }
  busy.reset();
  if (!self) return;
  searching_ = false;
  if (!cancelled) {
    if (ReportText.empty()) ReportText = itemName_ + " is not used in any scenarios";
    frmReport* report = frmReport::Instance();
    report->RTB1->setVisible(true);
    report->SetText(ReportText);
    report->show();
  }
  if (closeAsked_) close();
}

void frmFindLoco::List1_Click() { Command1_Click(); }

void frmFindLoco::Command1_Click() {
  List3->clear();
  Label9->setText("0");
  ScenarioListText.ReDim(0, 50);
  ScenarioListValues.ReDim(0, 50);
  QListWidgetItem* chosen = List1->currentItem();
  if (!chosen) return;
  const std::string entry = S8(chosen->text());
  routeName_ = NamePart(entry);
  // The folder is the entry's own, so that routes sharing a display name are each
  // searched in their own folder.
  const std::string routeFolder = (paths::InternalPath(SimulatorPath) / "content\\Routes" / FolderPart(entry)).Text();
  Label11->setText(Q(routeName_));
  scenariosFolder_ = paths::Join(routeFolder, "Scenarios");
  std::vector<std::string> folders;
  try {
    folders = SubfoldersOf(scenariosFolder_);
  } catch (const RuntimeError& e) {
    ReportError(kModule, "Command1_Click", e.Number(), e.Description() + " (" + paths::DisplayText(scenariosFolder_) + ")");
  }
  long count = 0;
  for (const std::string& folder : folders) {
    // A properties file that cannot be read is reported (invalid arguments and indexes
    // out of range pass silently) and the listing goes on without it.
    std::string text;
    RunStep(kModule, "Command1_Click",
            [&] { ReadTextFile((paths::InternalPath(scenariosFolder_) / folder / "ScenarioProperties.xml").Text(), text); },
            {errnum::kInvalidProcedureCall, errnum::kSubscriptOutOfRange});
    if (text.empty()) continue;
    const std::string name = scenarios::DisplayNameOf(text, LanguageName);
    if (name.empty()) continue;
    ScenarioListText(count) = folder;
    ScenarioListValues(count) = name;
    List3->addItem(Q(name + "\t" + folder));
    Label9->setText(QString::number(List3->count()));
    ++count;
    if (count > ScenarioListText.UBound()) {
      ScenarioListText.ReDimPreserve(ScenarioListText.UBound() + 50);
      ScenarioListValues.ReDimPreserve(ScenarioListValues.UBound() + 50);
    }
  }
  if (count > 0) {
    ScenarioListText.ReDimPreserve(count - 1);
    ScenarioListValues.ReDimPreserve(count - 1);
  }
  Command15_Click();
}

void frmFindLoco::Command15_Click() {
  const ProcedureScope procedure("Command15_Click");
  Label5->setVisible(true);
  QPointer<frmFindLoco> self(this);
  {
    ui::BusyScope busy(SearchGuard());
    long nonMatching = 0;
    Label5->setText("0");
    for (int i = 0; self && i < List3->count(); ++i) {
      if (closeAsked_) break;
      const std::string entry = S8(List3->item(i)->text());
      const std::string scenario = (paths::InternalPath(scenariosFolder_) / FolderPart(entry) / "Scenario.bin").Text();
      SelectedListItem = NamePart(entry);
      if (!FileExists(scenario)) continue;
      busy.LetEventsRunEvery();
      if (!self) break;
      RunStep(kModule, "Command15_Click", [&] {
        const std::string text = ConvertedText(scenario, WorkFile("Scenario.xml"));
        const bool used = scenarios::ScenarioUses(text, itemName_, &nonMatching, [&] {
          if (self) Label5->setText(QString::number(nonMatching));
        });
        if (used) ReportText += itemName_ + " found in " + routeName_ + " - " + SelectedListItem + "\r\n";
      });
    }
  }
  // Exit during a route's own search (a route chosen in the list) closes the window now;
  // during the whole search, that search closes it.
  if (self && closeAsked_ && !searching_) {
    closeAsked_ = false;
    close();
  }
}

ui::BusyScope::Options frmFindLoco::SearchGuard() {
  ui::BusyScope::Options options;
  options.allowed = {CancelButton};
  return options;
}

void frmFindLoco::CancelButton_Click() {
  // While the window lists or searches, it closes when that work has ended.
  if (searching_ || ui::BusyScope::Active()) {
    closeAsked_ = true;
    return;
  }
  close();
}

void frmFindLoco::closeEvent(QCloseEvent* event) {
  if (searching_) {
    // The search ends after its current scenario and closes the window then.
    closeAsked_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}
