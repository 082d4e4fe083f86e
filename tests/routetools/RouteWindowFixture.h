#pragma once
// A simulator folder with routes and scenarios written by the test, and the route window
// opened on it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/DemoFolder.h"
#include "resultgrid/ResultGridShared.h"
#include "routetools/RouteToolsDemo.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteScans.h"
#include "platform/Dialogs.h"
#include "shell/Launchers.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmDelRoute.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

// A language element list: (element, value).
using NameList = std::vector<std::pair<std::string, std::string>>;

// Properties text in the converter's layout, with the simulator's namespace and types.
inline std::string PropertiesXml(const std::string& root, const std::string& devString, const NameList& names,
                                 const std::string& extra = "", const std::string& description = "") {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
                  " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n";
  if (!devString.empty())
    x += "\t<ID>\r\n\t\t<cGUID>\r\n\t\t\t<UUID>\r\n\t\t\t\t<e d:type=\"sUInt64\">1</e>\r\n\t\t\t\t<e d:type=\"sUInt64\">2</e>\r\n"
         "\t\t\t</UUID>\r\n\t\t\t<DevString d:type=\"cDeltaString\">" + devString +
         "</DevString>\r\n\t\t</cGUID>\r\n\t</ID>\r\n";
  x += "\t<DisplayName>\r\n\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const auto& [language, value] : names)
    x += "\t\t\t<" + language + " d:type=\"cDeltaString\">" + value + "</" + language + ">\r\n";
  x += "\t\t\t<Key d:type=\"cDeltaString\">k</Key>\r\n\t\t</Localisation-cUserLocalisedString>\r\n\t</DisplayName>\r\n";
  x += "\t<Description>\r\n\t\t<Localisation-cUserLocalisedString>\r\n\t\t\t<English d:type=\"cDeltaString\">" +
       (description.empty() ? std::string(900, 'd') : description) +
       "</English>\r\n\t\t</Localisation-cUserLocalisedString>\r\n\t</Description>\r\n";
  x += extra;
  return x + "</" + root + ">\r\n";
}

inline std::string ScenarioText(const std::string& devString, const std::string& english,
                               const std::string& scenarioClass, const std::string& workshop = "") {
  std::string extra;
  if (!scenarioClass.empty())
    extra += "\t<ScenarioClass d:type=\"cDeltaString\">" + scenarioClass + "</ScenarioClass>\r\n";
  if (!workshop.empty()) extra += "\t<WorkshopID d:type=\"sUInt64\">" + workshop + "</WorkshopID>\r\n";
  return PropertiesXml("cScenarioProperties", devString, {{"English", english}, {"French", ""}}, extra, "s");
}

// What a result list window showed: its caption, its mode, and its rows from firstRow on
// with their fields joined by TAB (empty fields at the end left off).
struct Shown {
  std::string caption;
  int mode = 0;
  std::vector<std::string> rows{};
  std::string count{};  // "Items in list"
};

inline Shown ReadResult(frmListRS* r, long firstRow = 1) {
  Shown s{r->windowTitle().toStdString(), r->Mode(), {}};
  const FlexGrid* g = r->List1;
  for (long row = firstRow; row < g->Rows(); ++row) {
    std::string text;
    for (long col = 0; col < g->Cols(); ++col) text += (col ? "\t" : "") + g->TextMatrix(row, col);
    while (!text.empty() && text.back() == '\t') text.pop_back();
    s.rows.push_back(text);
  }
  s.count = r->Label4->text().toStdString();
  return s;
}

// Opens a saved report as Reports > Open .csv Reports does (the main menu's row), the
// file dialog answered with `report`; the prompts it showed.
inline std::vector<ui::ShownPrompt> OpenCsvReportFromTheMenu(const std::string& report) {
  for (const launch::Launcher& row : launch::Registered()) {
    if (std::string(row.entry) != "mnuCSV") continue;
    ui::Script script;
    script.File(report);
    row.show(false);
    return script.Shown();
  }
  ADD_FAILURE() << "no menu row mnuCSV";
  return {};
}

// A left click (press and release) on row `row` of a list box, sent to its viewport as
// the window system delivers it.
inline void ClickRow(QListWidget* list, int row) {
  ClickAt(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// A route folder name of 36 characters made from one letter.
inline std::string Folder(char letter) {
  std::string f = std::string(8, letter) + "-" + std::string(4, letter) + "-" + std::string(4, letter) + "-" +
                  std::string(4, letter) + "-" + std::string(12, letter);
  return f;
}

class RouteWindowTest : public ::testing::Test {
 protected:
  RouteWindowTest() {
    ResetSharedState();
    SimulatorPath = folders_.Simulator();
    LanguageName = "English";
    LoadTestLanguage({{115, "Select Route (115)"}, {121, "Delete Selected Route"}, {314, "Package Selected Route"},
                      {617, "Select Route to Package"}});
    QApplication::setQuitOnLastWindowClosed(false);
  }
  ~RouteWindowTest() override {
    if (frmDelRoute::IsLoaded()) CloseForGood(frmDelRoute::Instance());
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    CloseForGood(nullptr);
    ResetSharedState();
  }

  std::filesystem::path Routes() const { return folders_.SimulatorNative() / "Content" / "Routes"; }
  void WriteRoute(const std::string& folder, const std::string& properties) {
    TempFolders::WriteFile(Routes() / folder / "RouteProperties.xml", properties);
  }
  void WriteNamedRoute(const std::string& folder, const NameList& names, bool withScenarios = true) {
    WriteRoute(folder, PropertiesXml("cRouteProperties", "dev-" + folder.substr(0, 4), names));
    if (withScenarios) std::filesystem::create_directories(Routes() / folder / "Scenarios");
  }
  void WriteScenario(const std::string& route, const std::string& scenario, const std::string& text) {
    TempFolders::WriteFile(Routes() / route / "Scenarios" / scenario / "ScenarioProperties.xml", text);
  }

  frmDelRoute* Open(const frmDelRoute::Request& request = {}) {
    frmDelRoute* w = ui::LoadWindow<frmDelRoute>(request);
    w->show();
    return w;
  }
  static std::vector<std::string> Rows(frmDelRoute* w) {
    std::vector<std::string> rows;
    for (int i = 0; i < w->Logic().RouteRowCount(); ++i) rows.push_back(w->Logic().RouteRow(i));
    return rows;
  }
  // Selects route row `index` as a click does.
  static void Click(frmDelRoute* w, int index) {
    w->Controls().List1->setCurrentRow(index);
    QApplication::processEvents();
  }
  static std::vector<std::string> Grid(frmDelRoute* w) {
    std::vector<std::string> rows;
    const FlexGrid* g = w->Controls().List3;
    for (long r = 0; r < g->Rows(); ++r) rows.push_back(g->TextMatrix(r, 0) + "|" + g->TextMatrix(r, 1));
    return rows;
  }
  static std::string Text(const QLabel* label) { return label->text().toStdString(); }

  TempFolders folders_;
};

// The window opened on the demo's scan route, with the route scans' values at their
// start; SelectScanRoute() selects its row ("Asset Scan Junction") as a click does.
class ScanRouteWindowTest : public RouteWindowTest {
 protected:
  void OpenOnScanRoute() {
    route_ = demo::WriteScanRoute(folders_.SimulatorNative());
    std::filesystem::create_directories(folders_.ProgramNative() / "TempFiles");
    w_ = Open();
  }
  void SelectScanRoute() {
    for (int i = 0; i < w_->Logic().RouteRowCount(); ++i)
      if (w_->Logic().RouteRow(i).rfind("Asset Scan Junction", 0) == 0) Click(w_, i);
  }
  // A file of the route's asset kit, as the scans name it.
  std::string Asset(const std::string& relative) const {
    return SimulatorPath + "\\Assets\\Scanmoor\\JunctionKit\\" + relative;
  }

  demo::ScanRoute route_;
  frmDelRoute* w_ = nullptr;
};
