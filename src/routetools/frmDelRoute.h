#pragma once
// "Select Route": the route and scenario manager. It lists every installed route by its
// display name in the user's language; a click on a route lists its scenarios coloured
// by class; its buttons run the route and scenario commands. The logic lives in
// RouteWindow, which works on the controls this window lays out. Its opener hands it a
// request (RouteWindowRequest: package mode or not) when it creates it.
#include <QWidget>
#include <memory>

#include "routetools/RouteWindow.h"

class RouteCheck;
class RoutePacks;
class RouteStock;

class frmDelRoute : public QWidget {
  Q_OBJECT

 public:
  using Request = RouteWindowRequest;
  // Creates and loads the window; use Instance() or ui::ShowModeless<frmDelRoute>(request)
  // so that it exists at most once.
  explicit frmDelRoute(const Request& request = {});
  ~frmDelRoute() override;

  // The single instance; the first call creates (loads) it.
  static frmDelRoute* Instance();
  static bool IsLoaded();

  RouteWindow& Logic() { return *logic_; }
  RouteCheck& Check() { return *check_; }
  RoutePacks& Packs() { return *packs_; }
  RouteStock& Stock() { return *stock_; }
  const RouteWindowControls& Controls() const { return c_; }

  // ---- commands a subsystem adds --------------------------------------------------------
  // The window is below the packagers: a subsystem that offers commands on it (the route
  // and scenario packagers' OK in package mode, Command5, Command6, Command16, mnuCRF)
  // attaches them from its own folder with a static `frmDelRoute::Commands` in its
  // *Launchers.cpp. Each window runs every attach function once, after its own commands
  // are wired; the function connects and enables the controls it owns, and may keep an
  // object of its own as a child of the window.
  using Attach = void (*)(frmDelRoute&);
  struct Commands {
    explicit Commands(Attach attach);
  };

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void LayOut();

  RouteWindowControls c_;
  std::unique_ptr<RouteWindow> logic_;
  std::unique_ptr<RouteCheck> check_;
  std::unique_ptr<RoutePacks> packs_;
  std::unique_ptr<RouteStock> stock_;
  bool unloaded_ = false;
};
