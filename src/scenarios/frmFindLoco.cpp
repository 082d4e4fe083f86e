#include "scenarios/frmFindLoco.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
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

#include "foundation/ConvertWhileBusy.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/FileOps.h"
#include "platform/JobAhead.h"
#include "platform/Worker.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TabColumns.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/WindowExit.h"
#include "platform/WorkFolder.h"
#include "routetools/ScanJob.h"
#include "scenarios/FindLoco.h"


namespace {

constexpr const char* kModule = "frmFindLoco";

using cp1252::Q;
using cp1252::S8;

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
std::string ConvertedText(converter::Kind kind, const std::string& binary, const std::string& workXml) {
  std::string text;
  if (converter::ToXmlWith(kind, binary, workXml)) ReadTextFile(workXml, text);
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
  // Each list shows its entries' names and folders in two columns, the folder at a stop
  // of 170 dialog units, under headings standing over them, the count at the right.
  auto headings = [](QListWidget* list, QLabel* name, QLabel* folder, QLabel* count, QLabel* value) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(ui::ListTextStart(list), 0, 0, 0);
    row->setSpacing(0);
    ui::ShowTabColumns(list, name, ui::ColumnStop(list, 170));
    row->addWidget(name);
    row->addWidget(folder, 1);
    row->addWidget(count);
    row->addSpacing(6);
    row->addWidget(value);
    return row;
  };
  grid->addLayout(headings(List1, Label1, Label2, Label6, Label7), 0, 0, 1, 4);
  grid->addWidget(List1, 1, 0, 1, 4);
  grid->addLayout(headings(List3, Label3, Label4, Label8, Label9), 2, 0, 1, 4);
  grid->addWidget(List3, 3, 0, 1, 4);
  grid->addWidget(Label11, 4, 0, 1, 2);
  grid->addWidget(Label5, 4, 2);
  grid->addWidget(el, 5, 0, 1, 3);
  grid->addWidget(CancelButton, 5, 3);
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
  // Exit ends a running listing or search itself and closes the window when it has ended.
  ui::ExitOfWindow(CancelButton);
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
  }
  if (!self) return;
  if (closeAsked_) {  // Exit while the routes were listed
    closeAsked_ = false;
    close();
    return;
  }
  Command2_Click();
}

namespace {

// A route folder as the listing's walk found it.
struct RouteChecked {
  std::string folder, properties, name;
  bool listed = false;      // a route folder holding RouteProperties.xml
  bool formatOk = true;     // the properties convert into the simulator's binary form
  std::optional<RuntimeError> failure;  // the check failed itself (reported, listed all the same)
  std::optional<RuntimeError> unread;   // the properties could not be read: the listing ends
};

}  // namespace

void frmFindLoco::ListRoutes() {
  List1->clear();
  const std::string routes = paths::Join(SimulatorPath, "content\\Routes");
  std::vector<std::string> folders;
  try {
    folders = SubfoldersOf(routes);
  } catch (const RuntimeError&) {
    folders.clear();  // no installed route
  }
  const std::string languageName = LanguageName;
  const converter::Kind kind = converter::CurrentKind();
  QPointer<frmFindLoco> self(this);
  // The window's side of a route listed, in the folders' order.
  auto add = [this, self](const std::string& folder, const std::string& name) {
    if (!self) return false;
    List1->addItem(Q(name + "\t" + folder));
    Label7->setText(QString::number(List1->count()));
    return true;
  };
  // Each route's properties are read and format-checked on the pool (the built-in
  // converter, in memory); a converter program checks them on the window's thread,
  // through the work file, each in its turn.
  scanjob::Run(folders.size(), [&](scanjob::Link& link) {
    work::JobAhead<RouteChecked> ahead(link.Stop(), kind != converter::Kind::Native);
    const size_t window = 2 * work::Pool::Shared().Size();
    auto take = [&]() {
      std::optional<RouteChecked> r = ahead.Next();
      if (!r || !r->listed) return r.has_value();
      if (r->failure)
        link.Window([e = *r->failure] {
          ReportError(kModule, "Form_Load", e.Number(), e.Description());
          return true;
        });
      if (!r->formatOk)
        link.Window([properties = r->properties] {
          ui::MsgBox(converter::FormatErrorText(properties), ui::vbExclamation + ui::vbOKOnly);
          return true;
        });
      if (r->unread) {
        link.Window([e = *r->unread] {
          ReportError(kModule, "Form_Load", e.Number(), e.Description());
          return false;
        });
        return false;
      }
      if (!r->name.empty()) link.Window([add, folder = r->folder, name = r->name] { return add(folder, name); });
      return true;
    };
    bool going = true;
    for (const std::string& folder : folders) {
      if (folder.size() != 36) continue;
      if (link.Stopped()) break;
      const std::string properties = (paths::InternalPath(routes) / folder / "RouteProperties.xml").Text();
      ahead.Add([&link, kind, folder, properties, languageName] {
        RouteChecked r;
        r.folder = folder;
        r.properties = properties;
        if (!FileExists(properties)) return r;
        r.listed = true;
        // Format check: the properties must convert into the simulator's binary form.
        if (kind == converter::Kind::Native) {
          std::string binary;
          const std::optional<std::string> xml = fileops::ReadFileBytes(properties);
          r.formatOk = xml && converter::ToBinary(*xml, binary);
        } else {
          link.Ask([&] {
            try {
              r.formatOk = static_cast<bool>(converter::ToBinWith(kind, properties, WorkFile("RouteProperties.bin")));
            } catch (const RuntimeError& e) {
              r.failure = e;
            }
            return 1;
          });
        }
        std::string text;
        try {
          ReadTextFile(properties, text);
        } catch (const RuntimeError& e) {
          r.unread = e;
          return r;
        }
        r.name = scenarios::DisplayNameOf(text, languageName);
        return r;
      });
      while (going && ahead.Pending() > window) going = take();
      if (!going) break;
    }
    while (going && ahead.Pending() > 0) going = take();
  });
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
  report_.clear();
  scenariosSearched_ = 0;
  routesBegun_ = 0;
  // The search runs under the busy guard: the window repaints while the files are read on
  // workers, a click on the lists reaches no command, and Exit ends the search after its
  // current scenario.
  std::optional<ui::BusyScope> busy(std::in_place, SearchGuard());
  // Stopped by a close of the window: its Exit, its title bar or Alt+F4.
  auto stopped = [&] { return closeAsked_ || busy->AbortRequested(); };
  try {
    const std::string consists = paths::Join(SimulatorPath, "Content\\ConsistTemplates.bin");
    if (FileExists(consists)) {
      const std::string workXml = WorkFile("ConsistTemplates.xml");
      const converter::Kind kind = converter::CurrentKind();
      const std::string item = itemName_;
      auto hits = [kind, consists, workXml, item] {
        return scenarios::ConsistHits(ConvertedText(kind, consists, workXml), item);
      };
      // The built-in converter reads the saved consists on a worker; a converter program,
      // which shows its own wait window, runs here.
      report_ += kind == converter::Kind::Native ? work::Run(*busy, [&](const work::StopFlag&) { return hits(); })
                                                    : hits();
    }
  } catch (const RuntimeError& e) {
    cancelled = failed(e);
  }
  if (self && !cancelled && !stopped()) {
    std::vector<RouteToSearch> routes;
    for (int i = 0; i < List1->count(); ++i) routes.push_back(RouteOfRow(i));
    try {
      SearchRoutes(routes, true);
    } catch (const RuntimeError& e) {
      cancelled = failed(e);
    }
  }
  const bool wasStopped = self && stopped();
  busy.reset();
  if (!self) return;
  searching_ = false;
  if (!cancelled) {
    // A stopped search never reads as a whole one: what it found so far, then how far it
    // got, never "not used" for the scenarios it did not reach.
    if (wasStopped) report_ += StoppedLine();
    else if (report_.empty()) report_ = itemName_ + " is not used in any scenarios";
    frmReport* report = frmReport::Instance();
    report->RTB1->setVisible(true);
    report->SetText(report_);
    // Brought to the front: the finder closing after it would hand the front to the
    // window it was opened from, over the report.
    ui::ShowModeless<frmReport>();
  }
  if (closeAsked_) close();
}

std::string frmFindLoco::StoppedLine() const {
  std::string line = report_.empty() ? itemName_ + " was not found in the scenarios searched.\r\n" : std::string();
  line += "The search was stopped when its window was closed, after " + std::to_string(scenariosSearched_) +
          " scenario(s) in " + std::to_string(routesBegun_) + " of " + std::to_string(List1->count()) + " route(s)";
  if (scenariosSearched_ > 0) line += "; the scenarios after " + lastSearched_ + " were not searched";
  return line + ".\r\n";
}

void frmFindLoco::List1_Click() { Command1_Click(); }

frmFindLoco::RouteToSearch frmFindLoco::RouteOfRow(int row) const {
  const std::string entry = S8(List1->item(row)->text());
  // The folder is the entry's own, so that routes sharing a display name are each
  // searched in their own folder.
  return {row, NamePart(entry),
          (paths::InternalPath(SimulatorPath) / "content\\Routes" / FolderPart(entry) / "Scenarios").Text(), std::nullopt};
}

void frmFindLoco::Command1_Click() {
  QListWidgetItem* chosen = List1->currentItem();
  if (!chosen) {
    List3->clear();
    Label9->setText("0");
    ScenarioListText.ReDim(0, 50);
    ScenarioListValues.ReDim(0, 50);
    return;
  }
  SearchRoutes({RouteOfRow(List1->row(chosen))}, false);
  CloseIfAsked();
}

void frmFindLoco::Command15_Click() {
  // The scenarios now listed, searched for the route last listed.
  std::vector<Listed> listed;
  for (int i = 0; i < List3->count(); ++i) {
    const std::string entry = S8(List3->item(i)->text());
    listed.push_back({NamePart(entry), FolderPart(entry)});
  }
  SearchRoutes({{-1, routeName_, scenariosFolder_, std::move(listed)}}, false);
  CloseIfAsked();
}

void frmFindLoco::CloseIfAsked() {
  // Exit during a route's own search (a route chosen in the list) closes the window now;
  // during the whole search, that search closes it.
  if (closeAsked_ && !searching_) {
    closeAsked_ = false;
    close();
  }
}

namespace {

// A route's scenarios as the listing found them: in the scenario list's order (its
// entries sorted as the list sorts them) and in the folders' order for the shared arrays,
// with the failures to report.
struct RouteListing {
  std::vector<frmFindLoco::Listed> inFolderOrder, inListOrder;
  std::optional<RuntimeError> noFolder;      // the Scenarios folder could not be listed
  std::vector<RuntimeError> unreadable;      // properties files that could not be read
};

RouteListing ListScenarios(const std::string& scenariosFolder, const std::string& languageName) {
  RouteListing listing;
  std::vector<std::string> folders;
  // A route that has no Scenarios folder (a route made or installed without scenarios)
  // simply has none to list; only a route folder that is not there is reported.
  const paths::InternalPath listed(scenariosFolder);
  if (!listed.Exists() && listed.Parent().IsFolder()) return listing;
  try {
    folders = SubfoldersOf(scenariosFolder);
  } catch (const RuntimeError& e) {
    listing.noFolder = e;
  }
  for (const std::string& folder : folders) {
    // A properties file that cannot be read is reported (invalid arguments and indexes
    // out of range pass silently) and the listing goes on without it; an empty one holds
    // no scenario and is passed over as the listing passes over empty text.
    std::string text;
    try {
      ReadTextFile((paths::InternalPath(scenariosFolder) / folder / "ScenarioProperties.xml").Text(), text);
    } catch (const RuntimeError& e) {
      if (e.Number() != errnum::kInvalidProcedureCall && e.Number() != errnum::kSubscriptOutOfRange &&
          e.Number() != errnum::kInputPastEnd)
        listing.unreadable.push_back(e);
    }
    if (text.empty()) continue;
    const std::string name = scenarios::DisplayNameOf(text, languageName);
    if (name.empty()) continue;
    listing.inFolderOrder.push_back({name, folder});
  }
  listing.inListOrder = frmFindLoco::InListOrder(listing.inFolderOrder);
  return listing;
}

// What the search of one scenario found.
struct ScenarioFound {
  bool exists = false;  // it has a Scenario.bin
  bool used = false;
  long nonMatching = 0;
  std::optional<RuntimeError> failure;
};

// One step of the walk, in its turn: a route begun (its listing) or a scenario searched.
struct WalkStep {
  std::optional<RouteListing> route;
  size_t routeIndex = 0;
  std::string scenarioName;
  ScenarioFound found;
};

}  // namespace

std::vector<frmFindLoco::Listed> frmFindLoco::InListOrder(std::vector<Listed> listed) {
  // The scenario list sorts its entries by their whole text, as QListWidget compares it.
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    return Q(a.name + "\t" + a.folder).compare(Q(b.name + "\t" + b.folder)) < 0;
  });
  return listed;
}

void frmFindLoco::SearchRoutes(const std::vector<RouteToSearch>& routes, bool whole) {
  const ProcedureScope procedure("Command15_Click");
  QPointer<frmFindLoco> self(this);
  ui::BusyScope busy(SearchGuard());
  const std::string item = itemName_, languageName = LanguageName;
  const int gaugeOf = List1->count();
  const converter::Kind kind = converter::CurrentKind();

  // The window's side of a route begun: the route chosen, its scenarios listed as the
  // listing found them, the search's counter shown.
  auto beginRoute = [this, self, whole, gaugeOf](const RouteToSearch& route, const RouteListing& listing) {
    if (!self || closeAsked_) return false;
    if (whole && route.row >= 0) {
      el->setValue(gaugeOf == 1 ? 100 : static_cast<int>(vb::BankersRound(100.0 * route.row / (gaugeOf - 1))));
      List1->setCurrentRow(route.row);
    }
    if (!route.listed) {
      List3->clear();
      Label9->setText("0");
      ScenarioListText.ReDim(0, 50);
      ScenarioListValues.ReDim(0, 50);
      routeName_ = route.name;
      Label11->setText(Q(routeName_));
      scenariosFolder_ = route.scenariosFolder;
      if (listing.noFolder)
        ReportError(kModule, "Command1_Click", listing.noFolder->Number(),
                    listing.noFolder->Description() + " (" + paths::DisplayText(scenariosFolder_) + ")");
      for (const RuntimeError& e : listing.unreadable) ReportError(kModule, "Command1_Click", e.Number(), e.Description());
      if (!self) return false;
      long count = 0;
      for (const Listed& s : listing.inFolderOrder) {
        ScenarioListText(count) = s.folder;
        ScenarioListValues(count) = s.name;
        List3->addItem(Q(s.name + "\t" + s.folder));
        ++count;
        if (count > ScenarioListText.UBound()) {
          ScenarioListText.ReDimPreserve(ScenarioListText.UBound() + 50);
          ScenarioListValues.ReDimPreserve(ScenarioListValues.UBound() + 50);
        }
      }
      Label9->setText(QString::number(List3->count()));
      if (count > 0) {
        ScenarioListText.ReDimPreserve(count - 1);
        ScenarioListValues.ReDimPreserve(count - 1);
      }
    }
    ++routesBegun_;
    Label5->setVisible(true);
    nonMatching_ = 0;
    Label5->setText("0");
    return true;
  };
  // The window's side of a scenario searched, in the list's order.
  auto scenarioSearched = [this, self](const std::string& routeName, const std::string& scenarioName,
                                       const ScenarioFound& found) {
    if (!self || closeAsked_) return false;
    searchedScenario_ = scenarioName;
    if (!found.exists) return true;
    lastSearched_ = routeName + " - " + scenarioName;
    ++scenariosSearched_;
    if (found.failure) ReportError(kModule, "Command15_Click", found.failure->Number(), found.failure->Description());
    nonMatching_ += found.nonMatching;
    Label5->setText(QString::number(nonMatching_));
    if (found.used) report_ += itemName_ + " found in " + routeName + " - " + scenarioName + "\r\n";
    return true;
  };

  // Each scenario is read, converted and searched on the pool while the walk goes on;
  // the window takes the routes and scenarios in the lists' order. A converter program
  // runs on the window's thread (it shows its wait window), each scenario in its turn.
  scanjob::Run([&](scanjob::Link& link) {
    const size_t ahead = 2 * work::Pool::Shared().Size();
    work::JobAhead<RouteListing> listings(link.Stop());
    work::JobAhead<WalkStep> steps(link.Stop(), kind != converter::Kind::Native);
    size_t listed = 0;
    auto listAhead = [&](size_t upTo) {
      for (; listed < routes.size() && listed <= upTo; ++listed) {
        const RouteToSearch& route = routes[listed];
        if (route.listed) {
          RouteListing given;
          given.inListOrder = *route.listed;
          listings.AddReady(std::move(given));
        } else {
          listings.Add([folder = route.scenariosFolder, languageName] { return ListScenarios(folder, languageName); });
        }
      }
    };
    auto hand = [&](WalkStep&& step) {
      if (link.Stopped()) return;
      if (step.route) {
        link.Window([beginRoute, route = routes[step.routeIndex], listing = std::move(*step.route)] {
          return beginRoute(route, listing);
        });
      } else {
        link.Window([scenarioSearched, routeName = routes[step.routeIndex].name, name = std::move(step.scenarioName),
                     found = std::move(step.found)] { return scenarioSearched(routeName, name, found); });
      }
    };
    auto takeOne = [&] {
      if (std::optional<WalkStep> step = steps.Next()) hand(std::move(*step));
    };
    for (size_t r = 0; r < routes.size() && !link.Stopped(); ++r) {
      listAhead(r + 1);
      std::optional<RouteListing> listing = listings.Next();
      if (!listing) break;
      const std::vector<Listed> scenarios = listing->inListOrder;
      WalkStep begun;
      begun.route = std::move(listing);
      begun.routeIndex = r;
      steps.AddReady(std::move(begun));
      for (const Listed& s : scenarios) {
        if (link.Stopped()) break;
        const std::string bin = (paths::InternalPath(routes[r].scenariosFolder) / s.folder / "Scenario.bin").Text();
        steps.Add([&link, kind, bin, item, r, name = s.name]() {
          WalkStep step;
          step.routeIndex = r;
          step.scenarioName = name;
          ScenarioFound& found = step.found;
          if (!FileExists(bin)) return step;
          found.exists = true;
          std::string text;
          try {
            if (kind == converter::Kind::Native) {
              if (const std::optional<std::string> binary = fileops::ReadFileBytes(bin))
                converter::DecodeInMemory(*binary, text);
            } else {
              std::string workXml;
              std::optional<RuntimeError> failure;
              link.Ask([&] {
                try {
                  workXml = WorkFile("Scenario.xml");
                  if (!converter::ToXmlWith(kind, bin, workXml)) workXml.clear();
                } catch (const RuntimeError& e) {
                  failure = e;
                }
                return 1;
              });
              if (failure) throw *failure;
              if (!workXml.empty()) ReadTextFile(workXml, text);
            }
            found.used = scenarios::ScenarioUses(text, item, &found.nonMatching);
          } catch (const RuntimeError& e) {
            found.failure = e;
          }
          return step;
        });
        while (steps.Pending() > ahead) takeOne();
      }
    }
    while (steps.Pending() > 0) takeOne();
  });
}

ui::BusyScope::Options frmFindLoco::SearchGuard() {
  ui::BusyScope::Options options;
  options.allowed = {CancelButton};
  return options;
}

void frmFindLoco::CancelButton_Click() {
  // While the window lists or searches, it closes when that work has ended; the walk on
  // its worker stops before its next scenario.
  if (searching_ || ui::BusyScope::Active()) {
    closeAsked_ = true;
    if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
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
