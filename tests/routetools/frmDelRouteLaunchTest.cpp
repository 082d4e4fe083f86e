// Tools > "Check Routes or Scenarios" opens the route window on the demo folder's routes.
#include <QAction>
#include <QListWidget>

#include "demo/DemoFolder.h"
#include "routetools/RouteToolsDemo.h"
#include "platform/Dialogs.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/frmDelRoute.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"

namespace {

class RouteWindowLaunch : public EditorTest {
 protected:
  void TearDown() override {
    if (frmDelRoute::IsLoaded()) CloseForGood(frmDelRoute::Instance());
  }
};

TEST_F(RouteWindowLaunch, ToolsMenuOpensTheWindowOnTheDemoRoutes) {
  StandardProgram();
  EXPECT_EQ(demo::WriteRouteVariety(Sim()), 7u);
  StartEditor();
  // The two entries the menu keeps hidden open the same window.
  for (const char* entry : {"mnuDelRoute", "mnuMap", "mnuRouteInfo"}) EXPECT_TRUE(frmEditor::LauncherBuilt(entry)) << entry;
  QAction* action = frmEditor::Get().Entry("mnuDelRoute");
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->isEnabled());
  EXPECT_EQ(action->text().toStdString(), "Check Routes or Scenarios");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "There is a format error in");  // the one route whose file is not well-formed
    action->trigger();
  }
  ASSERT_TRUE(frmDelRoute::IsLoaded());
  frmDelRoute* w = frmDelRoute::Instance();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_FALSE(w->Logic().PackageRoute());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Select Route");
  std::vector<std::string> names;
  for (int i = 0; i < w->Logic().RouteRowCount(); ++i) names.push_back(w->Logic().RouteRow(i).substr(0, w->Logic().RouteRow(i).find('\t')));
  EXPECT_EQ(names, (std::vector<std::string>{"Broken Properties Line", "Ligne des C\xe9vennes", "Scenario Classes Line",
                                             "Smith & Sons Branch", "Twin Valley", "Twin Valley", "Unfinished Spur"}));
  // A click on the route with every class lists its named scenarios.
  w->Controls().List1->setCurrentRow(2);
  QApplication::processEvents();
  EXPECT_EQ(w->Controls().List3->Rows(), 8);
  EXPECT_EQ(w->Controls().Label[9]->text().toStdString(), "8");
  {
    ui::Script script;  // an open window is only brought forward
    action->trigger();
  }
  EXPECT_EQ(frmDelRoute::Instance(), w);
}

}  // namespace
