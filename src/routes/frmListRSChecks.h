#pragma once
// The routes folder's commands on the result grid, one set for each grid window (a child
// object of it), attached by RoutesLaunchers.cpp as every grid window loads:
//   Command3   keep only the missing stock
//   Command6   substitute an item in the route's tiles
//   Command8   remove the selected scenery items from the route's tiles
//   Command10  check the selected stock for missing files
//   Command11  rebuild the route's preload list
//   Command23  empty the selected loft items in the route's tiles
// The tile edits work on the route selected in the route window.
#include <QObject>
#include <functional>

class frmListRS;

class RouteListChecks : public QObject {
  Q_OBJECT

 public:
  explicit RouteListChecks(frmListRS& window);

  // Makes the window's set and connects and enables its buttons.
  static void Attach(frmListRS& window);
  // The window's set (nullptr when none was attached).
  static RouteListChecks* Of(frmListRS& window);

  void Command3_Click();   // keep only the missing stock
  void Command6_Click();   // substitute an item in the route's tiles
  void Command8_Click();   // remove the selected scenery items from the route's tiles
  void Command10_Click();  // check the selected stock for missing files
  void Command11_Click();  // rebuild the route's preload list
  void Command23_Click();  // empty the selected loft items in the route's tiles

 private:
  // Runs a long command under the busy guard (the grid's CheckCommandRunning() is true
  // meanwhile); false when one runs already.
  bool RunCheckCommand(const std::function<void()>& body);
  void RemoveItems(bool scenery);

  frmListRS& w_;
};
