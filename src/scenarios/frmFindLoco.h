#pragma once
// "Where is it used?": the finder for one blueprint, handed over by its opener as
// <Provider>\<Product>\<path>.bin (FindItemName). Loading the window lists the installed
// routes, shows the window and searches at once: the saved consists, then every scenario
// of every route; the findings go to the report window. The window then stays as a list
// of routes and scenarios: choosing a route lists and searches its scenarios again.
//
// The window exists at most once: showing it again (ShowFinder) only brings it forward,
// with the new key for its own later searches, and searches nothing.
// While it searches, the user's input waits (busy guard) except the Exit button, which
// ends the search after the current scenario; the window closes then. A whole search ended
// so (or by the title bar, Alt+F4) still shows its report: what it found, then how far it
// got.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/BusyScope.h"
#include "shell/WindowRequests.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class frmFindLoco : public QWidget {
  Q_OBJECT

 public:
  // What the opener hands over: the key of the blueprint to find (FindItemName).
  using Request = launch::FindLocoRequest;
  explicit frmFindLoco(const Request& request = {});
  ~frmFindLoco() override;

  // Shows the finder for `request`: loads it (which searches) when it is not open, else
  // hands the open window the new key and brings it forward without searching. The
  // window, or nullptr when it was closed during its search.
  static frmFindLoco* ShowFinder(const Request& request);
  // The key the window searches for: the one it was created with, or the last one a
  // later ShowFinder handed it.
  const std::string& ItemName() const { return itemName_; }

  void Form_Load();
  void Command2_Click();   // the whole search and its report
  void List1_Click();      // a route chosen
  void Command1_Click();   // lists the chosen route's scenarios and searches them
  void Command15_Click();  // searches the scenarios in List3
  void CancelButton_Click();

  bool Searching() const { return searching_; }
  // The report of the whole search, to which each later search of a route or of the
  // scenario list adds its findings.
  const std::string& Report() const { return report_; }
  // The display name of the scenario the last search looked at.
  const std::string& SearchedScenario() const { return searchedScenario_; }
  // Scenarios read (those with a Scenario.bin) since the last whole search began.
  long ScenariosSearched() const { return scenariosSearched_; }
  // A scenario of the scenario list: its display name and folder.
  struct Listed {
    std::string name, folder;
  };
  // Scenarios in the order the scenario list shows them (sorted by their entries' text).
  static std::vector<Listed> InListOrder(std::vector<Listed> listed);
  // The route list's entries are "<display name><TAB><folder>", as are the scenarios'.
  QListWidget* List1 = nullptr;
  QListWidget* List3 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
         *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label11 = nullptr;
  QProgressBar* el = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The route list: the route folders listed first, then as a job each route's properties
  // read and format-checked ahead on the pool (the built-in codec, in memory; a converter
  // program on the window's thread through its work file, each in its turn); the window
  // adds the routes and names a file that does not convert, in the folders' order.
  void ListRoutes();
  // A route to search: its row in the route list (-1: the route last listed), its display
  // name, its Scenarios folder, and its scenarios when they are listed already.
  struct RouteToSearch {
    int row = -1;
    std::string name, scenariosFolder;
    std::optional<std::vector<Listed>> listed;
  };
  RouteToSearch RouteOfRow(int row) const;
  // Lists (unless listed already) and searches the routes' scenarios in the lists' order,
  // as a job: each route's scenarios listed one route ahead, each scenario read, decoded
  // in memory and searched ahead on the pool (work::JobAhead; a converter program runs on
  // the window's thread in each scenario's turn). The window takes each route begun (the
  // gauge, the lists, the shared arrays, the listing's failures) and each scenario
  // searched (the counter, the report line) as steps in the lists' order, the scenario
  // list's order being its sort (InListOrder). Exit requests the guard's Abort and every
  // step after it returns false. `whole`: the whole search (the gauge and the route list
  // follow it); Command2 converts the saved consists before it, on a worker with the
  // built-in codec.
  void SearchRoutes(const std::vector<RouteToSearch>& routes, bool whole);
  void CloseIfAsked();
  // The report's last line for a whole search stopped by a close of the window: how many
  // scenarios of how many routes it had searched and the last one.
  std::string StoppedLine() const;
  // The busy guard of the listing and the search: input waits, except the Exit button.
  ui::BusyScope::Options SearchGuard();
  bool StopAsked() const { return closeAsked_; }

  std::string itemName_;         // the key searched for
  std::string routeName_;        // the route last listed
  std::string scenariosFolder_;  // its Scenarios folder
  bool searching_ = false;
  bool closeAsked_ = false;
  long nonMatching_ = 0;         // references of the route searched that did not match
  std::string report_;           // see Report()
  std::string searchedScenario_;  // see SearchedScenario()
  long scenariosSearched_ = 0;   // see ScenariosSearched()
  long routesBegun_ = 0;         // routes the last whole search began
  std::string lastSearched_;     // "<route> - <scenario>" of the last scenario read
};
