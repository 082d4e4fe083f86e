#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QEvent>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ShownText.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintText.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/FindLoco.h"
#include "scenarios/ScenarioDetails.h"
#include "scenarios/StockClass.h"
#include "scenarios/frmFindLoco.h"
#include "shell/EditorFixture.h"
#include "support/HeldWork.h"
#include "support/WindowHelpers.h"
#include "support/ScriptNames.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
const char* kNs = " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\"";

std::string Reference(const std::string& provider, const std::string& product, const std::string& id) {
  return "<BlueprintID><iBlueprintLibrary-cAbsoluteBlueprintID><BlueprintSetID><iBlueprintLibrary-cBlueprintSetID>"
         "<Provider d:type=\"cDeltaString\">" + provider + "</Provider><Product d:type=\"cDeltaString\">" + product +
         "</Product></iBlueprintLibrary-cBlueprintSetID></BlueprintSetID><BlueprintID d:type=\"cDeltaString\">" + id +
         "</BlueprintID></iBlueprintLibrary-cAbsoluteBlueprintID></BlueprintID>\r\n";
}

std::string Localised(const std::string& element, const std::string& english, const std::string& french = "") {
  return "<" + element + "><Localisation-cUserLocalisedString><English d:type=\"cDeltaString\">" + english +
         "</English><French d:type=\"cDeltaString\">" + french +
         "</French></Localisation-cUserLocalisedString></" + element + ">\r\n";
}

// A properties file: an ID with its DevString, then the display name.
std::string Properties(const std::string& root, const std::string& english, const std::string& french = "") {
  return std::string(kHead) + "<" + root + kNs + ">\r\n<ID><cGUID><DevString d:type=\"cDeltaString\">x</DevString>"
         "</cGUID></ID>\r\n" + Localised("DisplayName", english, french) + "</" + root + ">\r\n";
}

// Saved consists: each a name and its vehicles.
std::string Consists(const std::vector<std::pair<std::string, std::vector<std::string>>>& consists) {
  std::string x = std::string(kHead) + "<cRecordSet" + kNs + ">\r\n<Record>\r\n";
  int id = 1;
  for (const auto& [name, vehicles] : consists) {
    x += "<cConsistTemplate d:id=\"" + std::to_string(id++) + "\">\r\n" + Localised("Name", name) + "<ConsistEntry>\r\n";
    for (const std::string& v : vehicles)
      x += "<cConsistTemplateEntry d:id=\"" + std::to_string(id++) + "\">\r\n" + Reference("Veld", "Stock", v) +
           "</cConsistTemplateEntry>\r\n";
    x += "</ConsistEntry>\r\n</cConsistTemplate>\r\n";
  }
  return x + "</Record>\r\n</cRecordSet>\r\n";
}

std::string Scenario(const std::vector<std::string>& vehicles) {
  std::string x = std::string(kHead) + "<cRecordSet" + kNs + ">\r\n<Record>\r\n<cConsist d:id=\"1\">\r\n";
  int id = 2;
  for (const std::string& v : vehicles)
    x += "<cOwnedEntity d:id=\"" + std::to_string(id++) + "\">\r\n" + Reference("Veld", "Stock", v) + "</cOwnedEntity>\r\n";
  return x + "</cConsist>\r\n</Record>\r\n</cRecordSet>\r\n";
}

TEST(FindLocoSearch, KeysCompareWithoutLetterCase) {
  EXPECT_EQ(scenarios::ReferenceKey("Veld", "Stock", "Engine\\engine.xml"), "Veld\\Stock\\Engine\\engine.bin");
  EXPECT_EQ(scenarios::ReferenceKey("Veld", "Stock", "xmlfiles\\a.XML"), "Veld\\Stock\\xmlfiles\\a.bin");
  EXPECT_EQ(scenarios::ReferenceKey("Veld", "Stock", "a.bin"), "Veld\\Stock\\a.bin");
  EXPECT_TRUE(scenarios::SameItem("Veld\\Stock\\A.bin", "veld\\STOCK\\a.BIN"));
  EXPECT_FALSE(scenarios::SameItem("Veld\\Stock\\a.bin", "Veld\\Stock\\a.bin2"));
}

TEST(FindLocoSearch, DisplayNames) {
  EXPECT_EQ(scenarios::DisplayNameOf(Properties("cRouteProperties", "Valley", "Vall\xC3\xA9" "e"), "French"),
            "Vall\xE9" "e");
  EXPECT_EQ(scenarios::DisplayNameOf(Properties("cRouteProperties", "Valley"), "French"), "Valley");
  EXPECT_EQ(scenarios::DisplayNameOf(Properties("cRouteProperties", ""), "English"), "");
  EXPECT_EQ(scenarios::DisplayNameOf(Localised("DisplayName", "No id"), "English"), "") << "no DevString";
}

// Every entry of a consist counts; a consist is named once.
TEST(FindLocoSearch, SavedConsists) {
  const std::string xml = Consists({{"Freight", {"Engine\\engine.xml", "Wagon\\hta.xml", "Wagon\\hta.xml"}},
                                    {"Empty", {}},
                                    {"Coal", {"Engine\\other.xml", "Wagon\\HTA.xml"}},
                                    {"Other", {"Engine\\engine.xml"}}});
  EXPECT_EQ(scenarios::ConsistHits(xml, "Veld\\Stock\\Wagon\\hta.bin"),
            "Veld\\Stock\\Wagon\\hta.bin found in Consist Freight\r\nVeld\\Stock\\Wagon\\hta.bin found in Consist Coal\r\n");
  EXPECT_EQ(scenarios::ConsistHits(xml, "Veld\\Stock\\Wagon\\none.bin"), "");
}

TEST(FindLocoSearch, Scenarios) {
  long others = 0;
  EXPECT_TRUE(scenarios::ScenarioUses(Scenario({"Engine\\a.xml", "Wagon\\B.XML"}), "veld\\stock\\wagon\\b.bin", &others));
  EXPECT_EQ(others, 1);
  EXPECT_FALSE(scenarios::ScenarioUses(Scenario({"Engine\\a.xml", ""}), "Veld\\Stock\\Wagon\\b.bin"));
  EXPECT_FALSE(scenarios::ScenarioUses("", "Veld\\Stock\\a.bin"));
}

// ---- "Where is it used?" from the asset editor ------------------------------------------------

class WhereIsItUsed : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    fs::create_directories(Sim() / "Assets");
    StartEditor();
    LoadTestLanguage({{506, "Where is "}});
  }
  void TearDown() override {
    if (frmFindLoco* f = ui::OpenWindow<frmFindLoco>()) CloseForGood(f);
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    if (frmAssets* w = ui::OpenWindow<frmAssets>()) CloseForGood(w);
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }

  // A route with two scenarios, the saved consists, and one blueprint for Add to List.
  void Content() {
    const fs::path route = Sim() / "Content" / "Routes" / "00000000-0000-0000-0000-000000000001";
    TempFolders::WriteFile(route / "RouteProperties.xml", Properties("cRouteProperties", "Valley"));
    TempFolders::WriteFile(route / "Scenarios" / "s1" / "ScenarioProperties.xml",
                           Properties("cScenarioProperties", "Morning run"));
    MakeBinary(route / "Scenarios" / "s1" / "Scenario.bin", Scenario({"Wagon\\hta.xml", "Engine\\engine.xml"}));
    TempFolders::WriteFile(route / "Scenarios" / "s2" / "ScenarioProperties.xml",
                           Properties("cScenarioProperties", "Evening run"));
    MakeBinary(route / "Scenarios" / "s2" / "Scenario.bin", Scenario({"Wagon\\hta.xml"}));
    // A folder whose name is not 36 characters long is no route.
    const fs::path stray = Sim() / "Content" / "Routes" / "not-a-route";
    TempFolders::WriteFile(stray / "RouteProperties.xml", Properties("cRouteProperties", "Stray"));
    MakeBinary(Sim() / "Content" / "ConsistTemplates.bin",
               Consists({{"Freight", {"Wagon\\hta.xml", "Engine\\engine.xml"}}, {"Coal", {"Wagon\\hta.xml"}}}));
    MakeBinary(Sim() / "Assets" / "Veld" / "Stock" / "Engine" / "engine.bin",
               Blueprint("cEngineBlueprint", Named("Engine")));
  }

  frmAssets& OpenWith(const std::vector<std::string>& rows, bool mark = true) {
    frmEditor::Get().Entry("mnuAE")->trigger();
    frmAssets* w = ui::OpenWindow<frmAssets>();
    if (!w) throw std::runtime_error("the asset editor did not open");
    for (const std::string& r : rows) w->VSFG1->AddItem(r + "\tYes\tx\tcEngineBlueprint\t1");
    if (mark)
      for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, true);
    return *w;
  }
  // Runs the command, answering the information box of the rebuilt list.
  static void Where(frmAssets& w) {
    ui::Script script;
    script.Answer(ui::vbOK, "Selected items have been added to the grid.");
    w.Entry("mnuWhere")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  static std::string Shown() {
    if (!frmReport::IsLoaded() || !frmReport::Instance()->isVisible()) return "";
    return InternalPathsIn(frmReport::Instance()->Text());
  }
};

TEST_F(WhereIsItUsed, NothingMarkedTellsAndHandsNothingOver) {
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\engine.bin\tEngine"}, false);
  ASSERT_TRUE(w.Entry("mnuWhere")->isEnabled());
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 444");
    w.Entry("mnuWhere")->trigger();
  }
  EXPECT_EQ(w.VSFG1->Rows(), 2) << "the list is not rebuilt";
  EXPECT_EQ(ui::OpenWindow<frmFindLoco>(), nullptr);
  EXPECT_NE(w.cursor().shape(), Qt::WaitCursor);
}

TEST_F(WhereIsItUsed, BlankProductsShowNoFinderButTheListIsRebuilt) {
  Content();
  frmAssets& w = OpenWith({"Veld\t \tEngine\\engine.bin\tEngine", "Veld\t\tx.bin\tX"});
  Where(w);
  EXPECT_EQ(ui::OpenWindow<frmFindLoco>(), nullptr);
  ASSERT_EQ(w.VSFG1->Rows(), 2) << "cleared, then the asset folder listed again";
  EXPECT_EQ(w.VSFG1->TextMatrix(1, 2), "Engine\\engine.bin");
  EXPECT_EQ(w.VSFG1->SelectedRows(), 0);
}

TEST_F(WhereIsItUsed, FoundInASavedConsistAndAScenarioWhateverTheLetterCase) {
  Content();
  frmAssets& w = OpenWith({"veld\tSTOCK\tWagon\\HTA.bin\tHTA"});
  Where(w);
  frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->windowTitle().toStdString(), "Where is veld\\STOCK\\Wagon\\HTA.bin");
  EXPECT_EQ(finder->List1->count(), 1) << "only the route whose folder name is 36 characters long";
  EXPECT_EQ(finder->List3->count(), 2);
  EXPECT_EQ(Shown(), "veld\\STOCK\\Wagon\\HTA.bin found in Consist Freight\r\n"
                     "veld\\STOCK\\Wagon\\HTA.bin found in Consist Coal\r\n"
                     "veld\\STOCK\\Wagon\\HTA.bin found in Valley - Evening run\r\n"
                     "veld\\STOCK\\Wagon\\HTA.bin found in Valley - Morning run\r\n");

  // The finder still open: no new search, the new key is only handed over.
  frmReport::Instance()->hide();
  w.VSFG1->SetIsSelected(1, false);
  w.VSFG1->AddItem("Veld\tStock\tEngine\\Textures\\body.TgPcDx\tBody\tYes\tx\tc\t1");
  w.VSFG1->SetIsSelected(w.VSFG1->Rows() - 1, true);
  Where(w);
  EXPECT_EQ(ui::OpenWindow<frmFindLoco>(), finder);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(finder->ItemName(), "Veld\\Stock\\Engine\\Textures\\body.TgPcDx");

  // Closed, the next use searches afresh: a texture is used nowhere.
  CloseForGood(finder);
  w.VSFG1->AddItem("Veld\tStock\tEngine\\Textures\\body.TgPcDx\tBody\tYes\tx\tc\t1");
  w.VSFG1->SetIsSelected(w.VSFG1->Rows() - 1, true);
  Where(w);
  EXPECT_EQ(Shown(), "Veld\\Stock\\Engine\\Textures\\body.TgPcDx is not used in any scenarios");
}

// While the finder searches, the user's input waits: a click in the route list reaches
// nothing, while Exit still ends the search before the next route and closes the window.
TEST_F(WhereIsItUsed, DuringTheSearchOnlyExitTakesInput) {
  Content();
  frmAssets& w = OpenWith({"veld\tSTOCK\tWagon\\HTA.bin\tHTA"});
  int routeClicks = 0;
  bool clicked = false;
  // The route list's one conversion goes; the saved consists' conversion waits for the
  // click, so the search cannot read them and begin the route between two of the
  // window's event runs.
  HeldAfter afterClick(1);
  converter::SetCodecWatchForTests([&afterClick] { afterClick.Pass(); });
  auto* timer = new QTimer;
  timer->setInterval(0);  // runs at the first event pass of the search
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
    if (!finder || !finder->Searching()) return;
    QObject::connect(finder->List1, &QListWidget::itemClicked, [&] { ++routeClicks; });
    // A click on the route's own row, as the user would make it.
    QListWidget* routes = finder->List1;
    const QPointF at = routes->visualItemRect(routes->item(0)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, routes->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(routes->viewport(), &e);
    }
    Click(finder->CancelButton);
    clicked = true;
    afterClick.Release();
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
  Where(w);
  Settle();
  converter::SetCodecWatchForTests({});
  ASSERT_TRUE(clicked);
  EXPECT_EQ(afterClick.Held(), 1) << "the saved consists' conversion waited for the click";
  EXPECT_EQ(routeClicks, 0);
  EXPECT_EQ(ui::OpenWindow<frmFindLoco>(), nullptr) << "Exit closed the finder once the search had stopped";
  // The saved consists were searched before the click; no scenario was, and the report
  // says so.
  EXPECT_EQ(Shown(), "veld\\STOCK\\Wagon\\HTA.bin found in Consist Freight\r\n"
                     "veld\\STOCK\\Wagon\\HTA.bin found in Consist Coal\r\n"
                     "The search was stopped when its window was closed, after 0 scenario(s) in 0 of 1 route(s).\r\n");
}

// Each route is searched in its own folder: two routes of one display name both, and one
// whose name has blanks at its ends; a route without a Scenarios folder has none to list
// and is searched without a message, and an empty properties file is passed over as
// holding none. A route chosen afterwards is searched again, its
// findings added to the report without showing it.
TEST_F(WhereIsItUsed, EveryRouteIsSearchedInItsOwnFolder) {
  auto route = [&](const std::string& id, const std::string& name, const std::string& scenario, bool scenarios = true) {
    const fs::path r = Sim() / "Content" / "Routes" / ("00000000-0000-0000-0000-00000000000" + id);
    TempFolders::WriteFile(r / "RouteProperties.xml", Properties("cRouteProperties", name));
    if (!scenarios) return r;
    TempFolders::WriteFile(r / "Scenarios" / ("s" + id) / "ScenarioProperties.xml",
                           Properties("cScenarioProperties", scenario));
    MakeBinary(r / "Scenarios" / ("s" + id) / "Scenario.bin", Scenario({"Engine\\a.xml", "Wagon\\hta.xml"}));
    return r;
  };
  route("1", "Valley", "First");
  route("2", "Valley", "Second");
  const fs::path hills = route("3", " Hills ", "Third");
  TempFolders::WriteFile(hills / "Scenarios" / "empty" / "ScenarioProperties.xml", "");
  const fs::path bare = route("4", "Zed", "", false);
  frmAssets& w = OpenWith({"Veld\tStock\tWagon\\hta.bin\tHTA"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Selected items have been added to the grid.");
    w.Entry("mnuWhere")->trigger();
    EXPECT_EQ(script.Remaining(), 0u) << "no message for the route without scenarios nor for the empty properties";
    EXPECT_FALSE(fs::exists(bare / "Scenarios")) << "nothing is made for the route without scenarios";
  }
  frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
  ASSERT_NE(finder, nullptr);
  ASSERT_EQ(finder->List1->count(), 4);
  EXPECT_EQ(Shown(), "Veld\\Stock\\Wagon\\hta.bin found in Hills - Third\r\n"
                     "Veld\\Stock\\Wagon\\hta.bin found in Valley - First\r\n"
                     "Veld\\Stock\\Wagon\\hta.bin found in Valley - Second\r\n");
  EXPECT_EQ(finder->el->value(), 100);
  EXPECT_EQ(finder->Label5->text(), "0") << "the last route searched holds no reference";

  frmReport::Instance()->hide();
  finder->List1->setCurrentRow(2);
  emit finder->List1->itemClicked(finder->List1->item(2));
  EXPECT_FALSE(frmReport::Instance()->isVisible());
  const std::string second = "Veld\\Stock\\Wagon\\hta.bin found in Valley - Second\r\n";
  ASSERT_GE(finder->Report().size(), 2 * second.size());
  EXPECT_EQ(finder->Report().substr(finder->Report().size() - 2 * second.size()), second + second) << "added a second time";
  EXPECT_EQ(finder->Label5->text(), "1") << "the other reference before the hit";
  EXPECT_EQ(ScenarioListText(0), "s2");
  EXPECT_EQ(std::get<std::string>(ScenarioListValues(0)), "Second");
  EXPECT_EQ(finder->SearchedScenario(), "Second");
}

// The gauge shows the share of routes begun, halves going to the even neighbour.
TEST_F(WhereIsItUsed, TheGaugeRoundsHalvesToEven) {
  for (int i = 1; i <= 9; ++i)
    fs::create_directories(Sim() / "Content" / "Routes" / ("00000000-0000-0000-0000-00000000000" + std::to_string(i)) /
                           "Scenarios"),
        TempFolders::WriteFile(Sim() / "Content" / "Routes" /
                                   ("00000000-0000-0000-0000-00000000000" + std::to_string(i)) / "RouteProperties.xml",
                               Properties("cRouteProperties", "Route " + std::to_string(i)));
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\engine.bin\tEngine"});
  std::vector<int> shown;
  auto* timer = new QTimer;
  timer->setInterval(0);  // runs at the first event pass, before the search
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
    if (!finder) return;
    QObject::connect(finder->el, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
  Where(w);
  EXPECT_EQ(shown, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
}

// The format check converts each route's properties: a file that does not convert is
// named natively, and the route is listed all the same.
TEST_F(WhereIsItUsed, APropertiesFileThatDoesNotConvertIsNamedAndListed) {
  const fs::path route = Sim() / "Content" / "Routes" / "00000000-0000-0000-0000-000000000001";
  const std::string text = Properties("cRouteProperties", "Broken");
  TempFolders::WriteFile(route / "RouteProperties.xml", text.substr(0, text.rfind("</")));
  fs::create_directories(route / "Scenarios");
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\engine.bin\tEngine"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "There is a format error in\r\n" +
                                paths::DisplayText(paths::ToInternal(route / "RouteProperties.xml")));
    script.Answer(ui::vbOK, "Selected items have been added to the grid.");
    w.Entry("mnuWhere")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->List1->count(), 1);
  EXPECT_EQ(Shown(), "Veld\\Stock\\Engine\\engine.bin is not used in any scenarios");
}

// A failure in the search asks: Retry goes on to the report, Cancel ends the search
// without it. (The finder's work folder is taken by a file, so no work file can be made.)
TEST_F(WhereIsItUsed, AFailingSearchAsksWhetherToGoOn) {
  MakeBinary(Sim() / "Content" / "ConsistTemplates.bin", Consists({{"Freight", {"Wagon\\hta.xml"}}}));
  TempFolders::WriteFile(Program() / "TempFiles" / "FindLoco", "a file where the work folder goes");
  for (const int answer : {ui::vbCancel, ui::vbRetry}) {
    SCOPED_TRACE(answer);
    if (frmFindLoco* f = ui::OpenWindow<frmFindLoco>()) CloseForGood(f);
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
    frmAssets& w = OpenWith({"Veld\tStock\tWagon\\hta.bin\tHTA"});
    ui::Script script;
    script.Answer(answer, "An error occurred in frmFindLoco");
    script.Answer(ui::vbOK, "Selected items have been added to the grid.");
    w.Entry("mnuWhere")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(Shown(), answer == ui::vbCancel ? "" : "Veld\\Stock\\Wagon\\hta.bin is not used in any scenarios");
  }
}

TEST_F(WhereIsItUsed, NoRouteAndNoSavedConsists) {
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\engine.bin\tEngine"});
  Where(w);
  frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->List1->count(), 0);
  EXPECT_EQ(Shown(), "Veld\\Stock\\Engine\\engine.bin is not used in any scenarios");
}

// ---- many scenarios ------------------------------------------------------------------

class WhereIsItUsedInMany : public WhereIsItUsed {
 protected:
  // Routes "Route 1" … each with `perRoute` scenarios "Run 01" …; the first scenario of
  // each of the first `large` routes is large (`padding` other references first), so the
  // pool reads it after later ones. Every third scenario uses the wagon. The report lines
  // expected, in the lists' order.
  std::string Routes(int routes, int perRoute, int padding, int large) {
    std::string expected;
    for (int r = 1; r <= routes; ++r) {
      const fs::path route = Sim() / "Content" / "Routes" / ("00000000-0000-0000-0000-00000000000" + std::to_string(r));
      TempFolders::WriteFile(route / "RouteProperties.xml", Properties("cRouteProperties", "Route " + std::to_string(r)));
      for (int s = 1; s <= perRoute; ++s) {
        const std::string number = (s < 10 ? "0" : "") + std::to_string(s);
        // The folders run the other way round from the names: the list's order is the names'.
        const fs::path folder = route / "Scenarios" / ("f" + std::to_string(100 - s));
        TempFolders::WriteFile(folder / "ScenarioProperties.xml", Properties("cScenarioProperties", "Run " + number));
        std::vector<std::string> vehicles(s == 1 && r <= large ? padding : 2, "Engine\\other.xml");
        const bool uses = s % 3 == 1;
        if (uses) vehicles.push_back("Wagon\\hta.xml");
        MakeBinary(folder / "Scenario.bin", Scenario(vehicles));
        if (uses) expected += "Veld\\Stock\\Wagon\\hta.bin found in Route " + std::to_string(r) + " - Run " + number + "\r\n";
      }
    }
    return expected;
  }
};

// Calls `act` once, as the finder is shown: its few routes are listed before (a short
// walk, run in place) and its search starts after.
class AsTheFinderShows : public QObject {
 public:
  explicit AsTheFinderShows(std::function<void()> act) : act_(std::move(act)) { qApp->installEventFilter(this); }
  ~AsTheFinderShows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (act_ && event->type() == QEvent::Show && dynamic_cast<frmFindLoco*>(watched)) std::exchange(act_, {})();
    return false;
  }

 private:
  std::function<void()> act_;
};

// The scenarios are read and searched off the window's thread: the window answers its
// events while a reading is held, and the findings come in the lists' order however the
// pool finishes them (the large first one after later ones).
TEST_F(WhereIsItUsedInMany, ALargeScenarioNeverHoldsTheWindowAndFindingsKeepTheListsOrder) {
  const std::string expected = Routes(3, 12, 200000, 1);
  frmAssets& w = OpenWith({"Veld\tStock\tWagon\\hta.bin\tHTA"});
  std::optional<HeldWork> held;
  {
    const AsTheFinderShows searchStarts([&] { held.emplace(converter::SetCodecWatchForTests); });
    Where(w);
  }
  ASSERT_TRUE(held.has_value());
  held->End();
  EXPECT_TRUE(held->EventsRanWhileHeld()) << *held;
  EXPECT_EQ(Shown(), expected);
  frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->Label11->text(), "Route 3");
  EXPECT_EQ(finder->List3->count(), 12);
  EXPECT_EQ(finder->SearchedScenario(), "Run 12");
  EXPECT_EQ(finder->Label5->text(), QString::number(12 * 2)) << "the references before each hit, and all of the rest";
}

// Many routes are listed off the window's thread in their folders' order: the shared
// arrays follow the folders, the list its own sort, and a properties file that does not
// convert is named in its turn and listed all the same.
TEST_F(WhereIsItUsedInMany, ManyRoutesAreListedInTheirFoldersOrder) {
  for (int r = 10; r < 50; ++r) {
    const fs::path route = Sim() / "Content" / "Routes" / ("00000000-0000-0000-0000-0000000000" + std::to_string(r));
    const std::string text = Properties("cRouteProperties", "Line " + std::to_string(99 - r));
    TempFolders::WriteFile(route / "RouteProperties.xml", r == 30 ? text.substr(0, text.rfind("</")) : text);
    fs::create_directories(route / "Scenarios");
  }
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\engine.bin\tEngine"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "There is a format error in\r\n" +
                                paths::DisplayText(paths::ToInternal(Sim() / "Content" / "Routes" /
                                                                     "00000000-0000-0000-0000-000000000030" /
                                                                     "RouteProperties.xml")));
    script.Answer(ui::vbOK, "Selected items have been added to the grid.");
    w.Entry("mnuWhere")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
  ASSERT_NE(finder, nullptr);
  ASSERT_EQ(finder->List1->count(), 40);
  EXPECT_EQ(finder->Label7->text(), "40");
  EXPECT_EQ(finder->List1->item(0)->text().toStdString(), "Line 50\t00000000-0000-0000-0000-000000000049");
}

// Exit in the middle of the walk ends it after the scenario in hand: the findings shown so
// far stay, in order, nothing is found after it, the report ends telling how far the walk
// got, and the window closes.
TEST_F(WhereIsItUsedInMany, ExitMidWalkEndsItSoonWithTheFindingsSoFar) {
  const std::string expected = Routes(4, 9, 20000, 4);
  frmAssets& w = OpenWith({"Veld\tStock\tWagon\\hta.bin\tHTA"});
  bool exited = false;
  std::string shownAtExit;
  auto* timer = new QTimer;
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    frmFindLoco* finder = ui::OpenWindow<frmFindLoco>();
    if (!finder || !finder->Searching() || finder->Report().empty()) return;
    shownAtExit = finder->Report();
    Click(finder->CancelButton);
    exited = true;
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
  Where(w);
  ASSERT_TRUE(exited) << "the walk found the first scenario";
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmFindLoco>(), nullptr);
  const std::string shown = Shown();
  const size_t stopLine = shown.find("The search was stopped when its window was closed, after ");
  ASSERT_NE(stopLine, std::string::npos) << shown;
  const std::string findings = shown.substr(0, stopLine);
  EXPECT_EQ(findings, expected.substr(0, findings.size())) << "a part of the findings, from the first on";
  EXPECT_EQ(findings, shownAtExit) << "nothing was found after Exit";
}

}  // namespace

// A name in any script (UTF-8, a character reference, an entity; short or long) reads as
// a person reads it wherever the scenario tools show one, and a reference so named
// matches the item a person picked.
TEST(FindLocoSearch, NamesInAnyScriptAreShownAndMatched) {
  std::vector<scriptnames::Name> cases = scriptnames::Names();
  cases.push_back({"\xC3\xB3", "\xC3\xB3"});  // a short value
  for (const scriptnames::Name& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string shown = cp1252::FromUtf8(c.utf8);
    EXPECT_EQ(scenarios::DisplayNameOf(Properties("cRouteProperties", c.value), "English"), shown);
    EXPECT_EQ(scenarios::StockName(Localised("DisplayName", c.value), "English"), shown);
    EXPECT_EQ(scenariodetails::Shown(c.value), shown);
    const std::string item = "Veld\\Stock\\Wagon\\" + shown + ".bin";
    EXPECT_EQ(scenarios::ConsistHits(Consists({{c.value, {"Wagon\\" + c.value + ".xml"}}}), item),
              item + " found in Consist " + shown + "\r\n");
    EXPECT_TRUE(scenarios::ScenarioUses(Scenario({"Wagon\\" + c.value + ".xml"}), item));
  }
}
