// The route window itself: its controls, captions and button sets, the route list built
// at load, the click on a route, Exit and unloading.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <optional>
#include <system_error>

#include "foundation/ConvertWhileBusy.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/JobAhead.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WindowExit.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteListing.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindow.h"
#include "routetools/ScanJob.h"

using namespace routelisting;

namespace {

constexpr const char* kWindow = "frmDelRoute";

using cp1252::Q;

// Design captions and states of the buttons. A button whose command is not built yet
// is shown as designed but disabled.
struct ButtonDesign {
  int number;
  const char* caption;
  bool visible;
  bool enabled;
};
const ButtonDesign kButtons[] = {
    {1, "List Scenarios in Selected Route", false, true},
    {2, "Delete Selected Scenario(s)", true, true},
    {3, "List  items used by selected Scenario", true, false},
    {4, "Check Selected Route", true, true},
    {5, "Add to Package", true, false},
    {6, "Process Package", true, false},
    {7, "Raise or Lower Track", true, false},
    {8, "Clone Scenario", true, true},
    {9, "Clone Route", true, true},
    {10, "&Abort", false, true},
    {11, "View Route Details", true, true},
    {12, "Print list of all Routes and Scenarios", true, true},
    {13, "", false, false},  // the window has no Command13
    {14, "Show Provider / Products used in selected route", true, false},
    {15, "List Stock used by all scenarios", true, false},
    {16, "Package this routes Assets", true, false},
    {17, "Show Location of all Assets", true, true},
    {18, "Check ScenarioProperties", true, false},
    {19, "List Stock used with wagon numbers", true, false},
    {20, "Command20", false, false},
    {21, "List ALL rolling stock used by all routes.", true, false},
    {22, "Display items used from selected P/P", true, false},
    {23, "Display items NOT used", true, false},
    {24, "Add Route Description ", false, false},
    {25, "Check Route Template", true, false},
    {26, "List Routes with Scenario types", true, true},
};

// The legend: label number, text, colour (0x00BBGGRR; kDefaultColour for the default).
struct LegendKey {
  int number;
  const char* text;
  uint32_t colour;
};
const LegendKey kLegend[] = {
    {15, "Free Roam Scenario", Rgb(0, 0, 192)},   {14, "Standard Scenario", FlexGrid::kDefaultColour},
    {13, "Career Scenario", Rgb(255, 0, 0)},      {12, "Quick Drive Scenario", Rgb(0, 255, 0)},
    {10, "Workshop Scenario", Rgb(0, 255, 255)},  {11, "Timetable Scenario", Rgb(255, 0, 255)},
};

QString ColourName(uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xff), static_cast<int>((colour >> 8) & 0xff),
                static_cast<int>((colour >> 16) & 0xff))
      .name();
}

}  // namespace

namespace {
std::array<QWidget*, 6> SixScanButtons(const RouteWindowControls& c) {
  return {c.Command[2], c.Command[3], c.Command[4], c.Command[9], c.Command[11], c.OKButton};
}
}  // namespace

void ScanButtons::Begin(const RouteWindowControls& c) {
  const std::array<QWidget*, 6> six = SixScanButtons(c);
  for (size_t i = 0; i < six.size(); ++i) {
    wasEnabled[i] = six[i] && six[i]->isEnabled();
    if (six[i]) six[i]->setEnabled(false);
  }
  if (c.Command[10]) c.Command[10]->show();
}

void ScanButtons::End(const RouteWindowControls& c) const {
  const std::array<QWidget*, 6> six = SixScanButtons(c);
  for (size_t i = 0; i < six.size(); ++i)
    if (six[i]) six[i]->setEnabled(wasEnabled[i]);
  if (c.Command[10]) c.Command[10]->hide();
}

RouteWindowControls RouteWindowControls::Create(QWidget* window) {
  RouteWindowControls c;
  c.window = window;
  QFont courier("Courier New");
  courier.setStyleHint(QFont::Monospace);
  c.List1 = new QListWidget(window);
  c.List1->setObjectName("List1");
  c.List1->setFont(courier);
  c.List1->setSelectionMode(QAbstractItemView::SingleSelection);
  c.List3 = new FlexGrid(window);
  c.List3->setObjectName("List3");
  c.List3->SetFixedRows(0);
  c.List3->SetRows(0);
  c.List3->SetCols(2);
  c.List3->SetGridSelectionMode(FlexGrid::SelectionListBox);
  // The blueprints a provider's pack uses are listed here by path: shown as the system
  // writes them, kept in the program's own form for the scans that read the list.
  c.List3->SetShowsPathsNatively(true);
  c.List4 = new QListWidget(window);
  c.List4->setFont(courier);
  c.List4->hide();
  c.List5 = new QListWidget(window);
  c.List5->setSortingEnabled(true);
  c.List5->hide();
  const char* labels[] = {"",          "Route Name", "Route Folder", "Scenario Name", "Scenario Folder", "",
                          "No. of Routes", "", "No. of Scenarios", ""};
  for (int i = 1; i <= 9; ++i) {
    c.Label[i] = new QLabel(Q(labels[i]), window);
    c.Label[i]->setObjectName(QString("Label%1").arg(i));
  }
  for (int boxed : {7, 9}) {
    c.Label[boxed]->setFrameShape(QFrame::Box);
    c.Label[boxed]->setMinimumWidth(60);
  }
  c.Label[5]->setFrameShape(QFrame::Box);
  c.Label[5]->setAlignment(Qt::AlignCenter);
  c.Label[5]->hide();
  c.Frame1 = new QGroupBox("Legend", window);
  for (const LegendKey& key : kLegend) {
    QLabel* label = new QLabel(key.text, c.Frame1);
    label->setObjectName(QString("Label%1").arg(key.number));
    if (key.colour != FlexGrid::kDefaultColour) label->setStyleSheet("color: " + ColourName(key.colour));
    c.Label[static_cast<size_t>(key.number)] = label;
  }
  for (const ButtonDesign& b : kButtons) {
    if (b.number == 13) continue;
    QPushButton* button = new QPushButton(Q(b.caption), window);
    button->setObjectName(QString("Command%1").arg(b.number));
    button->setVisible(b.visible);
    button->setEnabled(b.enabled);
    c.Command[static_cast<size_t>(b.number)] = button;
  }
  c.OKButton = new QPushButton("Delete Selected Route", window);
  c.OKButton->setObjectName("OKButton");
  c.OKButton->setEnabled(false);  // enabled for the route deletion; packaging is the packager's
  c.CancelButton = new QPushButton("&Exit", window);
  c.CancelButton->setObjectName("CancelButton");
  // Pressed during a command that holds it (the walks of all routes), it stops the command
  // and closes the window.
  ui::ExitOfWindow(c.CancelButton);
  c.el = new ListProgressPanel(window);
  c.el->hide();
  c.MenuBar = new QMenuBar(window);
  c.mnuMix = c.MenuBar->addMenu("Miscellaneous");
  c.mnuTex = c.mnuMix->addAction("Remove terrain textures");
  c.mnuCRF = c.mnuMix->addAction("Make Asset Folder");
  c.mnuTex->setEnabled(false);
  c.mnuCRF->setEnabled(false);
  return c;
}

RouteWindow::RouteWindow(const RouteWindowControls& controls, const RouteWindowRequest& request)
    : c_(controls), request_(request) {}

// ---- route list rows ---------------------------------------------------------------------

int RouteWindow::RouteRowCount() const { return c_.List1->count(); }

std::string RouteWindow::RouteRow(int index) const {
  const QListWidgetItem* item = c_.List1->item(index);
  if (!item) throw RuntimeError(errnum::kInvalidPropertyArrayIndex);
  return item->data(Qt::UserRole).toByteArray().toStdString();
}

// Inserts the row where a sorted list box puts it: after every row that sorts before it
// or equal to it, letter case ignored.
void RouteWindow::AddRouteRow(const std::string& row) {
  int low = 0, high = c_.List1->count();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (ListBoxCompare(RouteRow(middle), row) <= 0) low = middle + 1;
    else high = middle;
  }
  auto* item = new QListWidgetItem(Q(ShownRow(row, kRouteListTabColumn)));
  item->setData(Qt::UserRole, QByteArray::fromStdString(row));
  c_.List1->insertItem(low, item);
}

std::optional<RouteWindow::Route> RouteWindow::SelectedRoute() const {
  const QList<QListWidgetItem*> selected = c_.List1->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  std::string name, folder;
  SplitRouteRow(RouteRow(c_.List1->row(selected.first())), name, folder);
  folder = vb::Trim(folder);
  if (folder.empty()) return std::nullopt;
  return Route{vb::Trim(name), folder, (paths::InternalPath(SimulatorPath) / "content\\Routes" / folder).Text()};
}

// ---- load ----------------------------------------------------------------------------------

void RouteWindow::ApplyCaptions() {
  // In the order of the caption table, column by column: a table that lacks an index
  // fails there (error 9) and the captions after it keep their design texts.
  const std::pair<long, std::function<void(const QString&)>> captions[] = {
      {115, [this](const QString& t) { c_.window->setWindowTitle(t); }},
      {116, [this](const QString& t) { c_.Label[1]->setText(t); }},
      {117, [this](const QString& t) { c_.Label[2]->setText(t); }},
      {118, [this](const QString& t) { c_.Label[3]->setText(t); }},
      {119, [this](const QString& t) { c_.Label[4]->setText(t); }},
      {120, [this](const QString& t) { c_.Command[4]->setText(t); }},
      {121, [this](const QString& t) { c_.OKButton->setText(t); }},
      {122, [this](const QString& t) { c_.Command[16]->setText(t); }},
      {315, [this](const QString& t) { c_.Command[7]->setText(t); }},
      {124, [this](const QString& t) { c_.Command[9]->setText(t); }},
      {125, [this](const QString& t) { c_.Command[11]->setText(t); }},
      {128, [this](const QString& t) { c_.Command[3]->setText(t); }},
      {129, [this](const QString& t) { c_.Command[2]->setText(t); }},
      {130, [this](const QString& t) { c_.Command[5]->setText(t); }},
      {131, [this](const QString& t) { c_.Command[6]->setText(t); }},
      {132, [this](const QString& t) { c_.Command[10]->setText(t); }},
      {316, [this](const QString& t) { c_.Command[8]->setText(t); }},
      {9, [this](const QString& t) { c_.CancelButton->setText(t); }},
      {312, [this](const QString& t) { c_.Command[12]->setText(t); }},
      {313, [this](const QString& t) { c_.Command[15]->setText(t); }},
      {346, [this](const QString& t) { c_.Command[17]->setText(t); }},
      {347, [this](const QString& t) { c_.Command[21]->setText(t); }},
      {348, [this](const QString& t) { c_.Command[14]->setText(t); }},
      {349, [this](const QString& t) { c_.Command[22]->setText(t); }},
      {350, [this](const QString& t) { c_.Command[23]->setText(t); }},
      {351, [this](const QString& t) { c_.Command[18]->setText(t); }},
      {352, [this](const QString& t) { c_.Command[19]->setText(t); }},
      {383, [this](const QString& t) { c_.Label[6]->setText(t); }},
      {505, [this](const QString& t) { c_.Label[8]->setText(t); }},
      {619, [this](const QString& t) { c_.mnuMix->setTitle(t); }},
      {620, [this](const QString& t) { c_.mnuTex->setText(t); }},
      {621, [this](const QString& t) { c_.mnuCRF->setText(t); }},
  };
  for (const auto& [index, set] : captions) set(Q(LanguageText(index)));
}

void RouteWindow::ApplyButtonSet() {
  if (PackageRoute())
    for (int n : {4, 2, 3, 15, 7, 8, 17, 12, 18}) c_.Command[static_cast<size_t>(n)]->hide();
  c_.Command[6]->show();
  c_.Command[5]->show();
}

namespace {

// What the format check of a route's properties found: output missing (the file is not
// in the simulator's format) or shorter than 1000 bytes (too small to be a route's
// properties).
enum class Refusal { None, Format, TooSmall };

// The message of a properties file whose check made fewer than 1000 bytes of it.
std::string TooSmallText(const std::string& file) {
  return paths::DisplayText(file) + "\r\nis too small to be a route's properties.";
}

// The format check of a route's properties file, made in the load's walk: the converter
// reads a copy of it (`RouteProperties.xml` in the window's work folder) and its output
// says what the check found. The old output is deleted by the conversion first, so an
// earlier route's output never passes for this one. A converter program runs on the
// window's thread; a walk stopped first finds nothing.
Refusal FormatRefused(scanjob::Link& link, const std::string& propertiesFile) {
  const std::string work = workfolder::Ensure(kRouteWorkFolder);
  const std::string copy = paths::Join(work, "RouteProperties.xml");
  const std::string output = paths::Join(work, "RouteProperties.bin");
  // Whatever keeps the copy from being made is error 75 to the load.
  std::error_code failed;
  if (!paths::InternalPath(propertiesFile).CopyTo(paths::InternalPath(copy), failed))
    throw RuntimeError(errnum::kPathFileAccess);
  if (!link.ToXml(copy, output)) return Refusal::None;
  const auto size = paths::InternalPath(output).Size();  // -1: no file
  return size < 0 ? Refusal::Format : size < 1000 ? Refusal::TooSmall : Refusal::None;
}

// What the load's walk found of one route folder, taken by the window in its turn.
struct RouteFound {
  std::string folderName;
  std::string file;      // its RouteProperties.xml
  bool listed = false;   // false: no properties, or an empty file (passed over quietly)
  Refusal refused = Refusal::None;  // the format check's output was missing or too short
  std::optional<RuntimeError> formatFailure, readFailure;
  std::string text;
};

// Checks and reads one route folder's properties. With the built-in converter the file
// is read once and its format checked in memory (no copy, no work file): the text laid
// out as the converter would write it must come to 1000 bytes. A file that cannot be
// read fails the check as its copy would (75), one emptied meanwhile is refused as the
// converter refuses an empty file; a converter program checks a copy in the work folder.
// `onDisk` is the same folder spelt as the disk spells it, which its files are reached by
// (the messages name `routeFolder`).
RouteFound FindRoute(scanjob::Link& link, const std::string& routeFolder, const std::string& onDisk) {
  RouteFound found;
  found.folderName = paths::NameOf(routeFolder);
  found.file = paths::Join(routeFolder, "RouteProperties.xml");
  const std::string file = paths::Join(onDisk, "RouteProperties.xml");
  // No properties, or an empty file, names no route: passed over without a message.
  found.listed = FileExists(file) && paths::InternalPath(file).Size() != 0;
  if (!found.listed) return found;
  const bool inMemory = link.Kind() == converter::Kind::Native;
  if (!inMemory) {
    try {
      found.refused = FormatRefused(link, file);
    } catch (const RuntimeError& e) {
      found.formatFailure = e;
    }
  }
  try {
    ReadTextFile(file, found.text);
  } catch (const RuntimeError& e) {
    found.readFailure = e;
  }
  if (inMemory) {
    std::string laidOut;
    if (found.readFailure && found.readFailure->Number() == errnum::kInputPastEnd) found.refused = Refusal::Format;
    else if (found.readFailure || found.text.empty()) found.formatFailure = RuntimeError(errnum::kPathFileAccess);
    else if (!converter::LayOutInMemory(found.text, laidOut)) found.refused = Refusal::Format;
    else if (laidOut.size() < 1000) found.refused = Refusal::TooSmall;
  }
  return found;
}

}  // namespace

void RouteWindow::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  // The list is built under the busy guard; the window repaints between routes.
  std::optional<ui::BusyScope> busy(std::in_place);
  frmDelRouteState& st = state_;
  bool ended = false;
  // One step of the load with its failure handling: 62 passed over; 9 and 52 told with
  // the stage and end the load; any other reported, and the load goes on.
  auto step = [&](auto&& action) {
    if (ended) return;
    try {
      action();
    } catch (const RuntimeError& e) {
      if (e.Number() == errnum::kInputPastEnd) return;
      if (e.Number() == errnum::kSubscriptOutOfRange || e.Number() == errnum::kBadFileName) {
        ui::MsgBox("Error " + std::to_string(e.Number()) + " occurred please advise\r\nA = " +
                       std::to_string(st.LoadStage) + "\r\nstrRoutexml =" + paths::DisplayText(st.strRoutexml) + "\r\n",
                   ui::vbExclamation, ui::kProgramTitle);
        ended = true;
        return;
      }
      ReportError(kWindow, "Form_Load", e.Number(), e.Description());
    }
  };
  st.LoadStage = 0;
  st.strRoutexml.clear();
  step([&] {
    st.ListedRoutes.clear();
    st.AssetPaths.ReDim(0, 500);
    st.UsedTextures.ReDim(0, 500);
    st.UsedSounds.ReDim(1, 500);
    st.LoadStage = 1;
  });
  step([&] {
    ApplyCaptions();
    st.LoadStage = 2;
    st.LoadStage = 3;  // the status panel keeps its own look
    c_.el->hide();
  });
  step([&] {
    c_.List1->clear();
    st.LoadStage = 4;
    ApplyButtonSet();
    st.LoadStage = 5;
  });
  std::vector<std::string> folders;
  const std::string routes = paths::Join(SimulatorPath, "content\\Routes");
  step([&] {
    folders = FolderListing(routes);
  });
  // The routes folder as the disk spells it ("Content" for "content"): each route's files
  // are then found as written, without a search for their letter case at every look.
  std::string routesOnDisk = paths::ToInternal(paths::ToNative(routes));
  if (paths::ToNative(routesOnDisk) != paths::ToNative(routes)) routesOnDisk = routes;
  // Each route's properties are copied, format-checked and read as a job; the window's
  // thread takes each route in its turn (the format message, the failures with the file
  // they name, the captions and the row), so every step, message and stage comes as the
  // walk met it.
  scanjob::Run(folders.size(), [&](scanjob::Link& link) {
    // With the built-in converter the routes are checked in memory and read ahead on the
    // pool, at most `places` - 1 on their way at once; a converter program checks each
    // route in its turn on the window's thread.
    const bool ahead = link.Kind() == converter::Kind::Native;
    const std::size_t places = ahead ? 2 * work::Pool::Shared().Size() + 1 : 1;
    // The work folder made once before the walk (a failure is each route's own, met
    // again in a converter program's format check).
    try {
      workfolder::Ensure(kRouteWorkFolder);
    } catch (const RuntimeError&) {
    }
    work::JobAhead<RouteFound> found(link.Stop(), !ahead);
    // A route's turn on the window's thread: its format message and failures, the
    // captions and its row.
    auto turn = [&](std::optional<RouteFound> route) {
      if (!route || link.Stopped()) return;
      if (!route->listed) {
        link.Window([&st, file = route->file] {
          st.strRoutexml = file;
          return true;
        });
        return;
      }
      link.Window([&, file = route->file, formatFailure = route->formatFailure] {
        st.strRoutexml = file;
        if (formatFailure) step([&] { throw *formatFailure; });
        return !ended;
      });
      if (route->refused != Refusal::None)
        link.Ask([file = route->file, tooSmall = route->refused == Refusal::TooSmall] {
          return ui::MsgBox(tooSmall ? TooSmallText(file) : converter::FormatErrorText(file), ui::vbExclamation,
                            ui::kProgramTitle);
        });
      link.Window([&, route = std::move(*route)] {  // events: each route's row shown as it is taken
        if (!route.formatFailure) step([&] { st.LoadStage = 6; });
        step([&] {
          st.WorkText.clear();
          if (route.readFailure) throw *route.readFailure;
          st.WorkText = route.text;
        });
        step([&] {
          if (PackageRoute()) {
            c_.window->setWindowTitle(Q(LanguageText(617)));
            c_.OKButton->setText(Q(LanguageText(314)));
            c_.Command[16]->show();
          } else {
            c_.window->setWindowTitle("Select Route");
            c_.OKButton->setText(Q(LanguageText(121)));
          }
        });
        step([&] {
          const LocalisedName name = FindLocalisedName(st.WorkText, LanguageName, NameAnchor::DevStringEnd);
          if (name.name.empty()) return;
          AddRouteRow(routelisting::RouteRow(name.name, route.folderName));
          st.ListedRoutes.emplace_back(name.name, route.folderName);
          c_.Label[7]->setText(QString::number(c_.List1->count()));
        });
        // The window repaints between routes taken in one batch.
        ui::LetEventsRunWhileBusy();
        return !ended;
      });
    };
    for (const std::string& routeFolder : folders) {
      if (link.Stopped()) break;
      if (!RouteFolderName(paths::NameOf(routeFolder))) continue;
      const std::string onDisk = paths::Join(routesOnDisk, paths::NameOf(routeFolder));
      found.Add([&link, routeFolder, onDisk] { return FindRoute(link, routeFolder, onDisk); });
      while (found.Pending() > places - 1) turn(found.Next());
    }
    while (found.Pending() > 0) turn(found.Next());
  });
  step([&] {
    st.LoadStage = 8;
  });
  busy.reset();
  // The opener set the busy pointer; it goes back whatever the load met.
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void RouteWindow::Form_Unload() {
  const ProcedureScope procedure("Form_Unload");
  c_.window->unsetCursor();
}

// A click on a route lists its scenarios: the listing names itself.
void RouteWindow::List1_Click() {
  Command1_Click();
}

bool RouteWindow::CancelButton_Click() {
  const ProcedureScope procedure("CancelButton_Click");
  c_.window->unsetCursor();
  if (!busy_) return true;
  stopRequested_ = true;
  closeRequested_ = true;
  return false;
}

ui::BusyScope::Options RouteWindow::HoldOptions() {
  // A close of the window (its title bar, Alt+F4) stops the command as Exit does: the
  // walks' steps look at this flag, not at the guard.
  return {.allowed = {c_.CancelButton}, .stop = [this] { stopRequested_ = true; }};
}
ui::BusyScope RouteWindow::HoldInput() { return ui::BusyScope(HoldOptions()); }

bool RouteWindow::RunCommand(const std::function<void()>& body) {
  if (busy_ || ui::BusyScope::Active()) return false;
  busy_ = true;
  stopRequested_ = false;
  try {
    body();
  } catch (...) {
    busy_ = false;
    throw;
  }
  busy_ = false;
  stopRequested_ = false;
  if (closeRequested_) {
    closeRequested_ = false;
    if (CloseWhenIdle) CloseWhenIdle();
  }
  return true;
}
