// The route window: the route list built at load, captions and button sets, and the
// format check of each route's properties file.
#include <QGroupBox>
#include <QMenu>

#include "foundation/Converter.h"
#include "platform/Dialogs.h"
#include "platform/codec/SerzCodec.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowFixture.h"
#include "support/LayoutCheck.h"

namespace fs = std::filesystem;

namespace {

TEST_F(RouteWindowTest, ListsRoutesByNameAndSkipsWhatIsNoRoute) {
  WriteNamedRoute(Folder('a'), {{"English", "beta Line"}});
  WriteNamedRoute(Folder('b'), {{"English", "Alpha Line"}});
  WriteNamedRoute(Folder('c'), {{"English", "Twin"}});
  WriteNamedRoute(Folder('d'), {{"English", "Twin"}});
  WriteNamedRoute(Folder('e'), {{"English", ""}, {"French", "Vall\xc3\xa9" "e"}});
  WriteNamedRoute(Folder('f'), {{"English", "Smith &amp; Sons"}});
  // Not routes: a short folder name, no properties, an empty file, no identifier, no name.
  WriteNamedRoute("short-name", {{"English", "Short"}});
  fs::create_directories(Routes() / Folder('g'));
  WriteRoute(Folder('h'), "");
  WriteRoute(Folder('i'), PropertiesXml("cRouteProperties", "", {{"English", "No identifier"}}));
  WriteNamedRoute(Folder('j'), {{"English", ""}, {"French", ""}});

  ui::Script script;  // no message at all
  frmDelRoute* w = Open();
  EXPECT_EQ(Rows(w), (std::vector<std::string>{
                         "Alpha Line\t" + Folder('b'), "beta Line\t" + Folder('a'), "Smith & Sons\t" + Folder('f'),
                         "Twin\t" + Folder('c'), "Twin\t" + Folder('d'), "Vall\xe9" "e\t" + Folder('e')}));
  // Shown in two columns lined up at the tab stop.
  const std::string shown = w->Controls().List1->item(0)->text().toStdString();
  EXPECT_EQ(shown, "Alpha Line" + std::string(kRouteListTabColumn - 10, ' ') + Folder('b'));
  // "Route Folder" stands over the rows' folder column.
  EXPECT_EQ(layoutcheck::ColumnProblems(w->Controls().List1, w->Controls().Label[2]), "");
  EXPECT_EQ(Text(w->Controls().Label[7]), "6");
  // The window's route table keeps the folder order.
  const auto& listed = w->Logic().State().ListedRoutes;
  ASSERT_EQ(listed.size(), 6u);
  EXPECT_EQ(listed[0], std::make_pair(std::string("beta Line"), Folder('a')));
  EXPECT_EQ(listed[4].first, "Vall\xe9" "e");
  EXPECT_EQ(listed[5].second, Folder('f'));
  EXPECT_EQ(w->windowTitle().toStdString(), "Select Route");
  EXPECT_EQ(w->Logic().State().LoadStage, 8);
  EXPECT_EQ(w->Logic().State().UsedSounds.LBound(), 1);
}

TEST_F(RouteWindowTest, UserLanguageNameWinsOverEnglish) {
  LanguageName = "German";
  WriteNamedRoute(Folder('a'), {{"English", "Valley"}, {"German", ""}});
  WriteNamedRoute(Folder('b'), {{"English", "Mountain"}, {"German", "Gebirge"}});
  frmDelRoute* w = Open();
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"Gebirge\t" + Folder('b'), "Valley\t" + Folder('a')}));
}

TEST_F(RouteWindowTest, FormatMessageForEachFileTheConverterRefuses) {
  WriteNamedRoute(Folder('a'), {{"English", "Good"}});
  // Not well-formed (its root is never closed), then well-formed but converting to less
  // than 1000 bytes; a good route's output from before must not pass for either.
  std::string broken = PropertiesXml("cRouteProperties", "dev-b", {{"English", "Broken"}});
  broken.erase(broken.rfind("</cRouteProperties>"));
  WriteRoute(Folder('b'), broken);
  WriteRoute(Folder('c'), PropertiesXml("cRouteProperties", "dev-c", {{"English", "Small"}}, "", "tiny"));
  WriteNamedRoute(Folder('d'), {{"English", "Also good"}});

  ui::Script script;
  // The small one is told what the check found of it, not that it cannot be converted.
  const auto file = [&](char folder) {
    return paths::DisplayText(folders_.Simulator() + "\\content\\Routes\\" + Folder(folder) + "\\RouteProperties.xml");
  };
  script.Answer(ui::vbOK, "There is a format error in\r\n" + file('b') + "\r\nIt cannot be converted to the simulator's binary form.");
  script.Answer(ui::vbOK, file('c') + "\r\nis too small to be a route's properties.");
  frmDelRoute* w = Open();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[1].text, file('c') + "\r\nis too small to be a route's properties.");
  for (const ui::ShownPrompt& shown : script.Shown()) {
    EXPECT_EQ(shown.style, ui::vbExclamation);
    EXPECT_EQ(shown.title, "Veldane");
  }
  EXPECT_EQ(w->Logic().RouteRowCount(), 4);  // listed nevertheless
}

// The built-in converter checks each route's properties in memory and refuses what a
// converter program refuses: the same format messages in folder order and the same rows
// with either, and the built-in one leaves no work file behind.
TEST_F(RouteWindowTest, EitherConverterRefusesTheSameRoutesAndTheBuiltInOneLeavesNoWorkFile) {
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", folders_.ProgramNative() / "serz.exe");
  const std::string good = PropertiesXml("cRouteProperties", "dev-a", {{"English", "Good"}});
  std::string broken = PropertiesXml("cRouteProperties", "dev-b", {{"English", "Broken"}});
  broken.erase(broken.rfind("</cRouteProperties>"));
  WriteRoute(Folder('a'), good);
  WriteRoute(Folder('b'), broken);
  WriteRoute(Folder('c'), PropertiesXml("cRouteProperties", "dev-c", {{"English", "Small"}}, "", "tiny"));
  WriteRoute(Folder('d'), "plain notes about a route\r\n");
  WriteRoute(Folder('e'), serz::Encode(PropertiesXml("cRouteProperties", "dev-e", {{"English", "Binary"}})));
  const std::string lead = "There is a format error in\r\n";
  for (const char* choice : {"Native", "Wine"}) {
    SCOPED_TRACE(choice);
    ConverterChoice = choice;
    fs::remove_all(folders_.ProgramNative() / "TempFiles" / "Routes");
    ui::Script script;
    for (const char refused : {'b', 'c', 'd'}) {
      const std::string file = paths::DisplayText(folders_.Simulator() + "\\content\\Routes\\" + Folder(refused) +
                                                  "\\RouteProperties.xml");
      script.Answer(ui::vbOK, refused == 'c' ? file + "\r\nis too small to be a route's properties." : lead + file);
    }
    frmDelRoute* w = Open();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"Broken\t" + Folder('b'), "Good\t" + Folder('a'), "Small\t" + Folder('c')}));
    if (std::string(choice) == "Native") {
      const fs::path work = folders_.ProgramNative() / "TempFiles" / "Routes";
      std::vector<std::string> workFiles;
      if (fs::exists(work))
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(work))
          if (!e.is_directory()) workFiles.push_back(e.path().string());
      EXPECT_EQ(workFiles, std::vector<std::string>{});
    }
    CloseForGood(w);
  }
  shared::ResetToStart(ConverterChoice);
}

TEST_F(RouteWindowTest, CaptionsAndButtonSetsOfBothModes) {
  struct Case {
    bool packageMode;
    bool withRoute;
    const char* caption;
    const char* okCaption;
  } cases[] = {
      {false, true, "Select Route", "Delete Selected Route"},
      {true, true, "Select Route to Package", "Package Selected Route"},
      {false, false, "Select Route (115)", "Delete Selected Route"},
      {true, false, "Select Route (115)", "Delete Selected Route"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + (c.packageMode ? " package" : ""));
    fs::remove_all(Routes());
    if (c.withRoute) WriteNamedRoute(Folder('a'), {{"English", "Only"}});
    frmDelRoute* w = Open({.packageRoute = c.packageMode});
    const RouteWindowControls& k = w->Controls();
    EXPECT_EQ(w->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(k.OKButton->text().toStdString(), c.okCaption);
    EXPECT_EQ(Text(k.Label[1]), "text 116");
    EXPECT_EQ(k.Command[7]->text().toStdString(), "text 315");
    EXPECT_EQ(k.mnuCRF->text().toStdString(), "text 621");
    EXPECT_EQ(k.Command[26]->text().toStdString(), "List Routes with Scenario types");  // keeps its design caption
    std::vector<int> hidden;
    for (int n = 1; n <= 26; ++n)
      if (n != 13 && k.Command[static_cast<size_t>(n)]->isHidden()) hidden.push_back(n);
    if (c.packageMode)
      EXPECT_EQ(hidden, (std::vector<int>{1, 2, 3, 4, 7, 8, 10, 12, 15, 17, 18, 20, 24}));
    else
      EXPECT_EQ(hidden, (std::vector<int>{1, 10, 20}));
    // Only the commands that are built can be pressed; the others wait, disabled.
    std::vector<int> enabled;
    for (int n = 1; n <= 26; ++n)
      if (n != 13 && k.Command[static_cast<size_t>(n)]->isVisible() && k.Command[static_cast<size_t>(n)]->isEnabled())
        enabled.push_back(n);
    // The packager attaches Make Asset Folder (5), Add to Package (6), "Package this
    // routes Assets" (16) and the route-folder menu entry.
    if (c.packageMode) EXPECT_EQ(enabled, (std::vector<int>{5, 6, 9, 11, 14, 16, 19, 21, 25, 26}));
    else EXPECT_EQ(enabled, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19, 21, 24, 25, 26}));
    EXPECT_TRUE(k.mnuTex->isEnabled());
    EXPECT_TRUE(k.mnuCRF->isEnabled());
    EXPECT_TRUE(k.CancelButton->isEnabled());
    // OK deletes the route, or in package mode packages it (the packager's).
    EXPECT_TRUE(k.OKButton->isEnabled());
    if (!c.withRoute) {
      EXPECT_EQ(Text(k.Label[7]), "");
      EXPECT_TRUE(w->Logic().State().ListedRoutes.empty());
    }
    CloseForGood(w);
    EXPECT_FALSE(frmDelRoute::IsLoaded());
  }
}

TEST_F(RouteWindowTest, ShortLanguageFileEndsTheLoadAtStageOne) {
  WriteNamedRoute(Folder('a'), {{"English", "Never listed"}});
  LanguageText.ReDim(1, 300);
  for (long i = 1; i <= 300; ++i) LanguageText(i) = "short " + std::to_string(i);
  ui::Script script;
  script.Answer(ui::vbOK);
  frmDelRoute* w = Open({.packageRoute = true});
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text, "Error 9 occurred please advise\r\nA = 1\r\nstrRoutexml =\r\n");
  EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  EXPECT_EQ(w->Logic().RouteRowCount(), 0);
  EXPECT_EQ(w->windowTitle().toStdString(), "short 115");
  EXPECT_EQ(w->Controls().Command[8]->text().toStdString(), "Clone Scenario");  // 316: not reached
  EXPECT_TRUE(w->Controls().Command[4]->isVisible());  // the button set was not applied
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RouteWindowTest, RouteTablesGrowByFiftyAfterFiveHundredAndOne) {
  for (int i = 0; i < 502; ++i) {
    char folder[37];
    std::snprintf(folder, sizeof folder, "%08d-0000-0000-0000-000000000000", i);
    WriteRoute(folder, PropertiesXml("cRouteProperties", "d", {{"English", "R" + std::to_string(i)}}));
  }
  frmDelRoute* w = Open();
  EXPECT_EQ(w->Logic().RouteRowCount(), 502);
  ASSERT_EQ(w->Logic().State().ListedRoutes.size(), 502u);
  EXPECT_EQ(w->Logic().State().ListedRoutes[501].second, "00000501-0000-0000-0000-000000000000");
}

TEST_F(RouteWindowTest, ExitUnloadsTheWindow) {
  frmDelRoute* w = Open({.packageRoute = true});
  w->Controls().CancelButton->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frmDelRoute::IsLoaded());
  EXPECT_EQ(CurrentProcedureName, "Form_Unload");
  // The package mode was the closed window's own: the next opening starts in the normal one.
  EXPECT_FALSE(Open()->Logic().PackageRoute());
}

}  // namespace
