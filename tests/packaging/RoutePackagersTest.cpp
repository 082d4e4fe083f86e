// Packaging > "Package Route" and "Package Scenarios": the route window packages the
// selected route (its folder without Scenarios.bin, its template's folders and the
// installer), then the files of the route check's four saved lists and the terrain's
// Environment folder; scenarios of any routes are gathered with the light models their
// stock needs; Make Asset Folder copies the listed files into the simulator folder; and
// what the packagers refuse.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>

#include "foundation/SharedState.h"
#include "packaging/PackagingShared.h"
#include "packaging/RoutePackageText.h"
#include "packaging/RoutePackager.h"
#include "packaging/frmNewZip.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteStock.h"
#include "routetools/RouteToolsDemo.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/WhenOpen.h"
#include "routetools/frmDelRoute.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

// Stands for the installer's contents. The tests compare these bytes in the package, which also
// shows a copy that was given another file name.
constexpr char kInstaller[] = "installer bytes";
// The trailing dots make the names differ on purpose: the saved lists and the Make Asset Folder
// result keep "Coast Line...", while the route package is "Coast Line".
constexpr char kRouteName[] = "Coast Line...";

// Builds one reference element for a route's properties. Blueprint("TerrainBlueprint", "Terra",
// "TerraProd") gives a TerrainBlueprint element holding provider Terra and product TerraProd.
// Nothing is escaped, so the arguments must be free of XML markup characters.
std::string Blueprint(const char* element, const char* provider, const char* product) {
  return std::string("\t<") + element + ">\r\n\t\t<Provider d:type=\"cDeltaString\">" + provider +
         "</Provider>\r\n\t\t<Product d:type=\"cDeltaString\">" + product + "</Product>\r\n\t</" + element + ">\r\n";
}

// Lays out a small simulator folder with one route, its template product, its terrain product and
// five assets, then starts the editor. The tests drive the route window through its controls and
// judge the result by the files on disk.
class RoutePackagers : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    TempFolders::WriteFile(Program() / "Quarnel.exe", kInstaller);
    // The light models come from the program's own folder, since the scenario tests look for their
    // blueprints in the finished package.
    fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "TamselLights", Program() / "TamselLights", fs::copy_options::recursive);
    WriteRoute(Folder('a'), kRouteName, "Terra");
    // The source folder is spelled Templateroutes, while kAssetFiles expects TemplateRoutes: the
    // spelling in the package is the packager's, not the source's.
    Files(Sim() / "Assets/TplProv/TplProd", {{"Templateroutes/Template.xml", "template"}, {"RouteMarkers/Marks.bin", "marks"}});
    Files(Sim() / "Assets/Terra/TerraProd/Environment", {{"Sky/Sky.bin", "sky"}});
    // Between them these five cover the four lists: House1.xml for assets, the GeoPcDx and xsec
    // files for shapes, the TgPcDx file for textures and Bell.Dav for sounds.
    Files(Sim() / "Assets/Kuju/RailSimulator",
          {{"Scenery/Houses/House1.xml", "house"},
           {"Scenery/Houses/House1.GeoPcDx", "shape"},
           {"Scenery/Houses/house2.xsec", "section"},
           {"Scenery/Houses/Textures/House.TgPcDx", "paint"},
           {"Audio/Bell.Dav", "bell"}});
    StartEditor();
  }
  void TearDown() override {
    CloseForGood(ui::OpenWindow<frmNewZip>());
    if (frmDelRoute::IsLoaded()) CloseForGood(frmDelRoute::Instance());
    Settle();
  }
  // Delivers pending deleteLater deletions, which processEvents alone may leave waiting, and
  // repeats because one round can post more work for the next.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  fs::path Routes() const { return Sim() / "Content/Routes"; }
  // Routes written here share one template product and differ in their terrain provider, which
  // decides whether an Environment folder is packaged. Scenarios.bin is written so that its
  // absence from the package can be checked.
  void WriteRoute(const std::string& folder, const std::string& name, const char* terrainProvider) {
    const std::string extra = Blueprint("BlueprintID", "TplProv", "TplProd") +
                              Blueprint("TerrainBlueprint", terrainProvider, "TerraProd");
    TempFolders::WriteFile(Routes() / folder / "RouteProperties.xml",
                           PropertiesXml("cRouteProperties", "dev-" + folder.substr(0, 4), {{"English", name}}, extra));
    Files(Routes() / folder, {{"Scenarios.bin", "scenario index"}, {"Networks/Tracks.bin", "tracks"}});
  }
  static void Files(const fs::path& folder, std::initializer_list<std::pair<const char*, const char*>> files) {
    for (const auto& [name, bytes] : files) TempFolders::WriteFile(folder / name, bytes);
  }
  // Gives paths relative to the folder with forward slashes, files only. A missing folder and one
  // without files both give an empty set. A link to a file counts as a file and a link to a folder
  // is not entered, so tests that care about links check is_symlink separately.
  static std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) names.insert(fs::relative(e.path(), folder).generic_string());
    return names;
  }
  // The route check's four lists, saved under the route's display name.
  void WriteReports(const std::string& name, int count = 4) {
    const std::string a = Internal(Sim() / "Assets") + "\\Kuju\\RailSimulator\\";
    const char* suffixes[] = {"_Assets.csv", "_GeoShapes.csv", "_Textures.csv", "_Sounds.csv"};
    // The first list mixes one good line with blank and comma-only lines, which are passed over
    // silently, and a line that climbs with "..", which has to turn up in the "were left out"
    // prompt. Any test that uses these lists must therefore script that prompt.
    const std::string lines[] = {
        a + "Scenery\\Houses\\House1.xml,tile +000001\r\n,\r\n,,,,\r\n\r\n" + a + "..\\..\\Secret.txt,x\r\n",
        a + "Scenery\\Houses\\House1.GeoPcDx,\r\n" + a + "Scenery\\Houses\\house2.xsec,\r\n",
        a + "Scenery\\Houses\\Textures\\House.TgPcDx,\r\n",
        a + "Audio\\Bell.Dav,\r\n"};
    // Writes the first `count` lists in this fixed order, so a count of 2 leaves the textures list
    // as the first one missing.
    for (int i = 0; i < count; ++i)
      TempFolders::WriteFile(Program() / "Reports" / (name + suffixes[i]), lines[i]);
  }
  // Shows the window without its menu entry, so the call returns at once and the test can work on
  // the window directly instead of through a WhenOpen handler.
  frmDelRoute* OpenWindow(bool packageRoute) {
    frmDelRoute* w = ui::LoadWindow<frmDelRoute>(frmDelRoute::Request{.packageRoute = packageRoute});
    w->show();
    return w;
  }
  // Matches the name up to its tab, so a longer name with the same beginning is not taken. With no
  // match the failure is recorded but the caller goes on, with whatever was selected before.
  static void SelectRoute(frmDelRoute* w, const std::string& name) {
    for (int i = 0; i < w->Logic().RouteRowCount(); ++i)
      if (w->Logic().RouteRow(i).rfind(name + "\t", 0) == 0) {
        w->Controls().List1->setCurrentRow(i);
        QCoreApplication::processEvents();
        return;
      }
    ADD_FAILURE() << "no route " << name;
  }
  // Closes the zip window once the script has no answer left and its work has ended.
  static void CloseZipWhenDone(frmNewZip* zip, const ui::Script& script) {
    // Looks again every 10 ms, because closing is right only after the last prompt is answered and
    // the work has ended. The timer belongs to the zip window and is dropped with it. The script
    // is held by reference and must outlive the polling.
    QTimer::singleShot(10, zip, [zip, &script] {
      if (script.Remaining() > 0 || ui::BusyScope::Active()) CloseZipWhenDone(zip, script);
      else zip->close();
    });
  }
  fs::path Package() const { return Program() / "Coast Line"; }
  // What a full run puts below Assets: five files from the lists, two from the template product
  // and one from the terrain product. Tests that copy only the listed files erase the last three.
  const std::set<std::string> kAssetFiles{"Kuju/RailSimulator/Scenery/Houses/House1.xml",
                                          "Kuju/RailSimulator/Scenery/Houses/House1.GeoPcDx",
                                          "Kuju/RailSimulator/Scenery/Houses/house2.xsec",
                                          "Kuju/RailSimulator/Scenery/Houses/Textures/House.TgPcDx",
                                          "Kuju/RailSimulator/Audio/Bell.Dav",
                                          "TplProv/TplProd/TemplateRoutes/Template.xml",
                                          "TplProv/TplProd/RouteMarkers/Marks.bin",
                                          "Terra/TerraProd/Environment/Sky/Sky.bin"};
};

// Goes through the whole chain from the menu entry: the route's copy, the listed assets, then the
// zip window. Each stage starts from a Yes in the script, so the answers must stand in the order
// the prompts appear.
TEST_F(RoutePackagers, PackageRouteCopiesTheRouteItsTemplateAndItsListedAssetsThenZips) {
  WriteReports(kRouteName);
  QAction* entry = frmEditor::Get().Entry("mnuPack");
  ASSERT_TRUE(entry && entry->isEnabled());
  ui::Script script;
  script.Answer(ui::vbYes, "Your Route is now saved in " + Package().string() +
                               "\r\nDo you wish to add Assets ready for distribution?");
  // Caused by the "..\..\Secret.txt" line that WriteReports puts into the assets list.
  script.Answer(ui::vbOK, "were left out");
  script.Answer(ui::vbYes, "Do you wish it to be automatically zipped up ready for distribution?");
  script.Answer(ui::vbOK, "Click OK to start processing zip file");
  bool modal = false;
  std::string zipped;
  WhenOpen<frmDelRoute>([&](frmDelRoute* w) {
    modal = w->isModal();
    const RouteWindowControls& c = w->Controls();
    EXPECT_TRUE(c.OKButton->isEnabled());
    EXPECT_TRUE(c.Command[16]->isVisible() && c.Command[16]->isEnabled());
    SelectRoute(w, kRouteName);
    // Set up before OK is clicked, because the zip window opens during that click.
    WhenOpen<frmNewZip>([&](frmNewZip* zip) {
      zipped = zip->Handed().packageFolder;
      CloseZipWhenDone(zip, script);
    });
    c.OKButton->click();
    EXPECT_EQ(c.el->isVisible(), true);
    w->close();
  });
  // Returns only after the handler above has closed the window, so the locals it fills by
  // reference are ready to be checked below.
  entry->trigger();
  Settle();
  EXPECT_TRUE(modal);
  EXPECT_EQ(zipped, "Coast Line");
  EXPECT_TRUE(fs::exists(Program() / "Coast Line.zip"));
  EXPECT_EQ(TempFolders::ReadFile(Package() / "Quarnel.exe"), kInstaller);
  EXPECT_EQ(Listing(Package() / "RailWorks/Content/Routes" / Folder('a')),
            (std::set<std::string>{"RouteProperties.xml", "Networks/Tracks.bin"}))
      << "everything but Scenarios.bin";
  EXPECT_TRUE(fs::exists(Routes() / Folder('a') / "Scenarios.bin")) << "the simulator's own stays";
  EXPECT_EQ(Listing(Package() / "RailWorks/Assets"), kAssetFiles);
  EXPECT_FALSE(fs::exists(Sim().parent_path() / "Secret.txt"));
  // The line left out and the folder it is not inside, as a person reads them here.
  std::string leftOut;
  for (const ui::ShownPrompt& shown : script.Shown())
    if (shown.text.find("were left out") != std::string::npos) leftOut = shown.text;
  EXPECT_NE(leftOut.find("Secret.txt,x (it does not name a file inside " + paths::DisplayText(Internal(Sim() / "Assets")) + ")"),
            std::string::npos)
      << leftOut;
  // Colon and backslash would mean that an internal path such as Z:\Sim had reached the prompt
  // unconverted.
  EXPECT_EQ(leftOut.find(":\\"), std::string::npos) << leftOut;
  // The last phase's batch: the environment line.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles/Packaging/do_read.bat"),
            "call Xcopy \"" + Internal(Sim()) + "\\Assets\\Terra\\TerraProd\\Environment\\*.*\" \"" +
                Internal(Package()) + "\\RailWorks\\Assets\\Terra\\TerraProd\\Environment\\*.*\" /C /S /Y\r\n\r\n");
}

// A route holding a link to a private folder outside the simulator, a link to itself and
// a link to an outside file (and a template folder with a link back up): the package
// gets the route's own files only, no link, and each link is named once at the end.
TEST_F(RoutePackagers, PackageRouteTakesNothingThroughALinkAndNamesEachLink) {
  // Lies beside the simulator folder, so its file can get into the package only through one of the
  // links.
  const fs::path privateFolder = Sim().parent_path() / "Private";
  TempFolders::WriteFile(privateFolder / "secret.txt", "private");
  const fs::path route = Routes() / Folder('a');
  fs::create_directory_symlink(privateFolder, route / "ext");
  // Points at the folder that holds it, so a copy that followed it would go down into the same
  // route again and again.
  fs::create_directory_symlink(".", route / "self");
  fs::create_symlink(privateFolder / "secret.txt", route / "Networks" / "secret.bin");
  // A relative target is resolved from the link's own folder, so "up" leads to TplProd, which
  // contains Templateroutes again.
  fs::create_directory_symlink("..", Sim() / "Assets/TplProv/TplProd/Templateroutes/up");
  frmDelRoute* w = OpenWindow(true);
  SelectRoute(w, kRouteName);
  ui::Script script;
  script.Answer(ui::vbOK, "is a link");
  script.Answer(ui::vbNo, "Do you wish to add Assets ready for distribution?");
  w->Controls().OKButton->click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Listing(Package() / "RailWorks/Content/Routes" / Folder('a')),
            (std::set<std::string>{"RouteProperties.xml", "Networks/Tracks.bin"}));
  EXPECT_EQ(Listing(Package() / "RailWorks/Assets"),
            (std::set<std::string>{"TplProv/TplProd/TemplateRoutes/Template.xml", "TplProv/TplProd/RouteMarkers/Marks.bin"}));
  // The iterator returns links to folders without entering them, so a link copied as a link would
  // be caught here, while Listing would pass over it.
  for (const auto& e : fs::recursive_directory_iterator(Package())) EXPECT_FALSE(e.is_symlink()) << e.path();
  std::string told;
  for (const ui::ShownPrompt& shown : script.Shown())
    if (shown.text.find("is a link") != std::string::npos) told = shown.text;
  for (const fs::path& link : {route / "ext", route / "self", route / "Networks" / "secret.bin",
                               Sim() / "Assets/TplProv/TplProd/Templateroutes/up"}) {
    // Ending the text with "is a link" ties it to the whole path, so another path that merely
    // begins the same way does not match.
    const std::string line = "not packed: " + link.string() + " is a link";
    const size_t at = told.find(line);
    EXPECT_NE(at, std::string::npos) << told;
    // Searching again from one character on shows that the line is not repeated. If the first
    // search found nothing, npos + 1 wraps to 0 and the second search simply covers the whole
    // text.
    EXPECT_EQ(told.find(line, at + 1), std::string::npos) << told;
  }
}

// Links in the simulator folder that lead out of it, to a folder and to a file, named on
// the lines of the route's lists, and a template product folder that is such a link:
// nothing outside is read into the package, and each link left out is named. A folder
// link to another place inside the simulator folder is read as any folder.
TEST_F(RoutePackagers, NothingOutsideTheSimulatorFolderIsReadThroughAFolderOrFileLink) {
  const fs::path outside = Sim().parent_path() / "Outside", prov = Sim() / "Assets/Prov";
  // Each of these contents begins with "outside", the word searched for later in every packaged
  // file. A leak is thus found whatever name the copy was given.
  Files(outside, {{"Evil/x.bin", "outside folder"},
                  {"Leak.bin", "outside file"},
                  {"Product/Templateroutes/Template.xml", "outside template"},
                  {"Product/RouteMarkers/Marks.bin", "outside marks"}});
  fs::create_directories(prov);
  fs::create_directory_symlink(outside / "Evil", prov / "Evil");
  fs::create_symlink(outside / "Leak.bin", prov / "Leak.bin");
  // The one link whose target stays inside the simulator folder, as the counterpart to those that
  // lead out.
  fs::create_directory_symlink(Sim() / "Assets/Kuju/RailSimulator/Audio", prov / "Inner");
  // The real product folder has to go first, since a link cannot be created where something
  // already exists.
  fs::remove_all(Sim() / "Assets/TplProv/TplProd");
  fs::create_directory_symlink(outside / "Product", Sim() / "Assets/TplProv/TplProd");
  const std::string a = Internal(Sim() / "Assets") + "\\";
  const char* suffixes[] = {"_Assets.csv", "_GeoShapes.csv", "_Textures.csv", "_Sounds.csv"};
  // A list holding only "," has no entry but does exist, and that matters: packaging stops when
  // any of the four lists is missing.
  const std::string lines[] = {a + "Prov\\Evil\\*.bin,x\r\n" + a + "Prov\\Evil\\x.bin,x\r\n" + a + "Prov\\Leak.bin,x\r\n",
                               ",\r\n", ",\r\n", a + "Prov\\Inner\\Bell.Dav,\r\n"};
  for (int i = 0; i < 4; ++i) TempFolders::WriteFile(Program() / "Reports" / (std::string(kRouteName) + suffixes[i]), lines[i]);
  // Each line alone: one read through a link out gives no copy line.
  for (const char* below : {"Prov\\Evil\\*.bin", "Prov\\Evil\\x.bin", "Prov\\Leak.bin", "Prov\\Inner\\Bell.Dav"}) {
    SCOPED_TRACE(below);
    // True for the three lines below Evil or Leak.bin and false for the one below Inner, so the
    // same two checks cover both outcomes.
    const bool out = std::string(below).find("Inner") == std::string::npos;
    const packaging::AssetLine l = packaging::AssetCopyLine(a + below + ",x", 1, Internal(Sim()), "Z:\\Pkg\\");
    EXPECT_EQ(l.line.empty(), out) << l.line;
    EXPECT_EQ(l.refused.find("is a link that leads out of") != std::string::npos, out) << l.refused;
  }

  frmDelRoute* w = OpenWindow(true);
  SelectRoute(w, kRouteName);
  ui::Script script;
  script.Answer(ui::vbOK, "is a link");
  script.Answer(ui::vbYes, "Do you wish to add Assets ready for distribution?");
  script.Answer(ui::vbOK, "were left out");
  script.Answer(ui::vbNo, "automatically zipped");
  w->Controls().OKButton->click();
  EXPECT_EQ(script.Remaining(), 0u);
  // Bell.Dav arrives under the link's path, Prov/Inner, as an ordinary file. Nothing of the
  // template product is present, because its whole folder is a link.
  EXPECT_EQ(Listing(Package() / "RailWorks/Assets"),
            (std::set<std::string>{"Prov/Inner/Bell.Dav", "Terra/TerraProd/Environment/Sky/Sky.bin"}));
  for (const auto& e : fs::recursive_directory_iterator(Package())) {
    EXPECT_FALSE(e.is_symlink()) << e.path();
    if (e.is_regular_file()) { EXPECT_EQ(TempFolders::ReadFile(e.path()).find("outside"), std::string::npos) << e.path(); }
  }
  std::string links, leftOut;
  for (const ui::ShownPrompt& shown : script.Shown()) {
    // Keeps the first match only, because the later "were left out" prompt also contains "is a
    // link" and would otherwise replace it.
    if (shown.text.find("is a link") != std::string::npos && links.empty()) links = shown.text;
    if (shown.text.find("were left out") != std::string::npos) leftOut = shown.text;
  }
  EXPECT_NE(links.find("not packed: " + (Sim() / "Assets/TplProv/TplProd").string() + " is a link"), std::string::npos)
      << links;
  // Two list lines lead through Evil, one with a wildcard and one naming x.bin; the text names the
  // link itself rather than the file behind it.
  for (const fs::path& link : {prov / "Evil", prov / "Leak.bin"})
    EXPECT_NE(leftOut.find("not packed: " + link.string() + " is a link that leads out of"), std::string::npos) << leftOut;
}

// Calls the line and name functions directly with made-up paths; no window is opened and none of
// these files needs to exist.
TEST_F(RoutePackagers, CopyLinesFollowTheirPhaseAndLeaveOutWhatIsNoAsset) {
  const std::string sim = "Z:\\Steam\\RailWorks", a = sim + "\\Assets\\", root = "Z:\\Prog\\Pkg\\RailWorks\\Assets\\";
  // `entry` is false for a line that names nothing, which is passed over without a word. An entry
  // with an empty destination is one that must be refused with a reason.
  struct Case {
    std::string line;
    int phase;
    bool entry;
    std::string destination;  // empty: no copy line
  };
  // In its own phase a GeoPcDx, XSec, TgPcDx or Dav file gets a destination ending in "*" in place
  // of its extension; in another phase it keeps its full name. So House.TgPcDx goes to House* in
  // phase 3 but to House.TgPcDx in phase 2.
  const Case cases[] = {
      {a + "K\\P\\House.xml,tile", 1, true, root + "K\\P\\House.xml"},
      {a + "K\\P\\House.GeoPcDx,", 2, true, root + "K\\P\\House*"},
      {a + "K\\P\\Bridge.XSec", 2, true, root + "K\\P\\Bridge*"},
      {a + "K\\P\\House.geopcdx,", 2, true, root + "K\\P\\House.geopcdx"},  // letter case counts
      {a + "K\\P\\House.TgPcDx,", 3, true, root + "K\\P\\House*"},
      {a + "K\\P\\House.TgPcDx,", 2, true, root + "K\\P\\House.TgPcDx"},
      {a + "K\\P\\Bell.Dav,", 4, true, root + "K\\P\\Bell*"},
      {a + "K\\P\\Bell.wav,", 4, true, root + "K\\P\\Bell.wav"},
      {"", 1, false, ""},
      {",", 2, false, ""},
      {",,,,", 3, false, ""},
      {a + "K\\..\\..\\x.bin,", 1, true, ""},
      {"Z:\\Elsewhere\\Assets\\K\\P\\x.bin,", 1, true, ""},
      {a + "K\\P\\Odd\"Name.bin,", 1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " phase " + std::to_string(c.phase));
    const packaging::AssetLine l = packaging::AssetCopyLine(c.line, c.phase, sim, root);
    EXPECT_EQ(l.entry, c.entry);
    if (c.destination.empty()) {
      EXPECT_EQ(l.line, "");
      // Ties the two results together: a refusal text is present exactly when the line was an
      // entry.
      EXPECT_EQ(!l.refused.empty(), c.entry);
    } else {
      // The source is the text before the first comma. For the Bridge.XSec line, which has no
      // comma, find gives npos and substr takes the whole line.
      EXPECT_EQ(l.line, "call Xcopy \"" + c.line.substr(0, c.line.find(',')) + "\" \"" + c.destination + "\" /C /S /Y\r\n");
    }
  }
  // A batch file reads a single percent sign as the start of a variable or argument, so it has to
  // be doubled in both paths to reach xcopy as one.
  EXPECT_EQ(packaging::AssetCopyLine(a + "K\\100%.bin,", 1, sim, root).line,
            "call Xcopy \"" + a + "K\\100%%.bin\" \"" + root + "K\\100%%.bin\" /C /S /Y\r\n");
  struct Name {
    const char* display;
    std::string route, scenario;
  };
  // The two rules differ at the end of the name: the route's drops trailing dots but keeps a
  // trailing space, the scenario's does the reverse. Both turn ":" and "/" into "-", and a name of
  // three dots becomes "-".
  for (const Name& n : {Name{"Coast Line...", "Coast Line", "Coast Line..."},
                        Name{"Dots......", "Dots.", "Dots......"},
                        Name{"Dawn: Coal Run ", "Dawn- Coal Run ", "Dawn- Coal Run"},
                        Name{"...", "-", "-"},
                        Name{"a/b", "a-b", "a-b"}}) {
    SCOPED_TRACE(n.display);
    EXPECT_EQ(packaging::RoutePackageName(n.display), n.route);
    EXPECT_EQ(packaging::ScenarioPackageName(n.display), n.scenario);
  }
}

// Command[16] packages the listed assets without copying the route first. `present` runs from 0 to
// 3, and since the lists are written in order, the list with that index is the first one missing.
TEST_F(RoutePackagers, AMissingListStopsBeforeAnythingIsCopiedNamingTheFirstMissing) {
  const char* messages[] = {"Missing your Assets list which should be:-", "Missing your Geometry files list which should be:-",
                            "Missing your Textures list which should be:-", "Missing your Sounds list which should be:-"};
  const char* suffixes[] = {"_Assets.csv", "_GeoShapes.csv", "_Textures.csv", "_Sounds.csv"};
  frmDelRoute* w = OpenWindow(true);
  SelectRoute(w, kRouteName);
  for (int present = 0; present < 4; ++present) {
    SCOPED_TRACE(present);
    // Empties the folder so that exactly the first `present` lists exist in each round.
    fs::remove_all(Program() / "Reports");
    WriteReports(kRouteName, present);
    ui::Script script;
    script.Answer(ui::vbOK, std::string(messages[present]) + "\r\n" +
                                (Program() / "Reports" / (std::string(kRouteName) + suffixes[present])).string());
    w->Controls().Command[16]->click();
    EXPECT_TRUE(Listing(Package() / "RailWorks/Assets").empty());
  }
}

// A missing installer is told in one sentence with the step reached and the folder last
// tested; the file and the system's reason may follow on a line of their own. Packaging
// goes on with the route's copy.
TEST_F(RoutePackagers, AMissingInstallerIsToldWholeAndTheRouteIsStillCopied) {
  // Removed after SetUp wrote it and before OK is clicked, so only the installer step fails.
  fs::remove(Program() / "Quarnel.exe");
  frmDelRoute* w = OpenWindow(true);
  SelectRoute(w, kRouteName);
  ui::Script script;
  script.Answer(ui::vbOK, "Error File not found occurred in OKButton A= 8strTemp = ");
  script.Answer(ui::vbOK, "Your Route has not been packaged whole in");
  w->Controls().OKButton->click();
  EXPECT_EQ(script.Remaining(), 0u);
  // Guards the access to Shown()[0] below, which would be out of range if no prompt had come.
  ASSERT_GE(script.Shown().size(), 1u);
  const std::string expected = "Error File not found occurred in OKButton A= 8strTemp = " +
                               paths::DisplayText(Internal(Package() / "RailWorks/Content/Routes" / Folder('a')));
  const std::string& told = script.Shown()[0].text;
  EXPECT_EQ(told.substr(0, expected.size()), expected) << told;
  // After the expected sentence the text must end or go on with a line break. Otherwise a longer
  // path, such as one continuing into a file of the route's folder, would pass the prefix check
  // above.
  EXPECT_TRUE(told.size() == expected.size() || told.substr(expected.size(), 2) == "\r\n") << told;
  EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  EXPECT_FALSE(fs::exists(Package() / "Quarnel.exe"));
  EXPECT_TRUE(fs::exists(Package() / "RailWorks/Content/Routes" / Folder('a') / "RouteProperties.xml"));
}

TEST_F(RoutePackagers, AKujuTerrainAddsNoEnvironmentAndNoRouteSelectedPackagesNothing) {
  // Written before the window opens, so that the route is there to be selected.
  WriteRoute(Folder('b'), "Kuju Valley", "Kuju");
  WriteReports("Kuju Valley");
  frmDelRoute* w = OpenWindow(true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Select the route to package");
    w->Controls().OKButton->click();
    script.Answer(ui::vbOK, "Select the route whose assets are to be packaged");
    w->Controls().Command[16]->click();
  }
  // With no route the package name would be empty, and an empty name joined to the program folder
  // leads straight to Program()/RailWorks.
  EXPECT_FALSE(fs::exists(Program() / "RailWorks")) << "nothing is made below the program folder itself";
  SelectRoute(w, "Kuju Valley");
  ui::Script script;
  script.Answer(ui::vbOK, "were left out");
  script.Answer(ui::vbNo, "automatically zipped");
  w->Controls().Command[16]->click();
  std::set<std::string> expected = kAssetFiles;
  // Command[16] does not copy the template's folders, and the Kuju terrain provider adds no
  // Environment, so only the five listed files remain.
  for (const char* notHere : {"TplProv/TplProd/TemplateRoutes/Template.xml", "TplProv/TplProd/RouteMarkers/Marks.bin",
                              "Terra/TerraProd/Environment/Sky/Sky.bin"})
    expected.erase(notHere);
  EXPECT_EQ(Listing(Program() / "Kuju Valley/RailWorks/Assets"), expected);
}

// Reads the same four lists as the packager, but the copies go to a folder beside Assets in the
// simulator folder, with no zip offered.
TEST_F(RoutePackagers, MakeAssetFolderCopiesTheListedFilesIntoTheSimulatorFolder) {
  WriteReports(kRouteName);
  frmDelRoute* w = OpenWindow(false);
  SelectRoute(w, kRouteName);
  ui::Script script;
  script.Answer(ui::vbOK, "To use this option, you must have already saved the");
  script.Answer(ui::vbOK, "were left out");
  script.Answer(ui::vbOK, "The route's asset files are now in");
  w->Controls().mnuCRF->trigger();
  // The template and terrain files are not named in any list, so they are not expected here.
  std::set<std::string> expected = kAssetFiles;
  for (const char* notHere : {"TplProv/TplProd/TemplateRoutes/Template.xml", "TplProv/TplProd/RouteMarkers/Marks.bin",
                              "Terra/TerraProd/Environment/Sky/Sky.bin"})
    expected.erase(notHere);
  // This folder keeps the display name with its dots, unlike the route package, where they are
  // dropped.
  EXPECT_EQ(Listing(Sim() / "Assets_Coast Line..."), expected);
  // A line without "," ends it with a message.
  TempFolders::WriteFile(Program() / "Reports/Coast Line..._Assets.csv", "no comma here\r\n");
  script.Answer(ui::vbOK, "To use this option");
  // The last answer for this run: the prompt saying where the asset files are now is not expected,
  // although the other three lists are still in place.
  script.Answer(ui::vbOK, "has no \",\"");
  w->Controls().mnuCRF->trigger();
}

// ---- Package Scenarios ------------------------------------------------------------------------

class ScenarioPackager : public RoutePackagers {
 protected:
  // The base SetUp has already started the editor when the stock cases are added. That is early
  // enough, because the tests open the route window later.
  void SetUp() override {
    RoutePackagers::SetUp();
    demo::WriteStockCases(Sim());
  }
  // Selects the route first, since List3 shows the scenarios of the selected route. If the name is
  // not in the grid no row is selected and the button is clicked all the same.
  static void AddScenario(frmDelRoute* w, const std::string& route, const std::string& scenario) {
    SelectRoute(w, route);
    FlexGrid* g = w->Controls().List3;
    // Sets every row, not just the match, so that no earlier selection remains and exactly the
    // named scenario is added.
    for (long r = 0; r < g->Rows(); ++r) g->SetIsSelected(r, g->TextMatrix(r, 0) == scenario);
    w->Controls().Command[5]->click();
  }
  // The copy lines the window's scenario package holds and no Process has run yet.
  static std::string BatchText(const frmDelRoute* w) {
    const RoutePackager* packager = RoutePackager::Of(*w);
    // An unattached packager also gives an empty text, so it is recorded as a failure; tests that
    // expect "" would otherwise pass without one.
    if (!packager) ADD_FAILURE() << "no packager is attached to the route window";
    return packager ? packager->Recorded().PackageBatchText : std::string();
  }
  // The package the window's first added scenario named.
  static std::string Package(const frmDelRoute* w) {
    // Gives an empty name without a failure if no packager is attached; BatchText is the one that
    // reports that case.
    const RoutePackager* packager = RoutePackager::Of(*w);
    return packager ? packager->Recorded().Package : std::string();
  }
  // Reads the folder from the grid's second column for whichever route is selected now, so call it
  // before another route is chosen. An unknown scenario gives an empty string.
  static std::string FolderOf(frmDelRoute* w, const std::string& scenario) {
    const FlexGrid* g = w->Controls().List3;
    for (long r = 0; r < g->Rows(); ++r)
      if (g->TextMatrix(r, 0) == scenario) return g->TextMatrix(r, 1);
    return {};
  }
};

// Adds a scenario from each of two routes, checks what the lists and the packager hold after each,
// then processes once and compares the whole batch file with the expected text.
TEST_F(ScenarioPackager, TwoRoutesScenariosGoIntoTheFirstsPackageWithOneLightModelLine) {
  QAction* entry = frmEditor::Get().Entry("mnuPackSce");
  ASSERT_TRUE(entry && entry->isEnabled());
  {
    // An empty script for the opening alone: the window is expected to come up without a prompt.
    ui::Script script;
    entry->trigger();
  }
  frmDelRoute* w = frmDelRoute::Instance();
  EXPECT_EQ(Package(w), "") << "the window opens with no package";
  ASSERT_FALSE(w->isModal());
  ui::Script script;
  script.Answer(ui::vbOK, "Scenario Added - Add another or click Process to finish.");
  AddScenario(w, "Rolling Stock Sidings", "Parcels evening");
  // Worked out right after the add, because both ListedRoutePath and the grid follow the selected
  // route and change when the second one is chosen.
  const std::string parcels = w->Logic().State().ListedRoutePath + "\\Scenarios\\" + FolderOf(w, "Parcels evening");
  EXPECT_EQ(Package(w), "Parcels evening");
  EXPECT_TRUE(LightPackNeeded);
  script.Answer(ui::vbOK, "Scenario Added");
  AddScenario(w, "Stock Branch", "Branch goods");
  const std::string branch = w->Logic().State().ListedRoutePath + "\\Scenarios\\" + FolderOf(w, "Branch goods");
  // The second scenario does not rename the package; the first one added gives the name.
  EXPECT_EQ(Package(w), "Parcels evening");
  for (const std::string& added : {parcels, branch})
    EXPECT_EQ(w->Controls().List4->findItems(QString::fromStdString(added), Qt::MatchExactly).size(), 1) << added;
  // The scenarios' lines in the route list are never taken for routes.
  int scenarioLines = 0;
  for (int i = 0; i < w->Logic().RouteRowCount(); ++i) {
    const std::string row = w->Logic().RouteRow(i);
    // Route rows carry a tab after the name, so only the other lines are examined from here on.
    if (row.find('\t') != std::string::npos) continue;
    if (row.rfind("RailWorks\\content\\Routes\\", 0) == 0) ++scenarioLines;
    // Makes the line current without setting off the list's selection signals, so SelectedRoute is
    // asked about the row itself with no reaction to the click in between.
    const QSignalBlocker quiet(w->Controls().List1);
    w->Controls().List1->setCurrentRow(i);
    EXPECT_FALSE(w->Logic().SelectedRoute()) << row;
  }
  EXPECT_EQ(scenarioLines, 2);
  script.Answer(ui::vbNo, "Your Scenario(s) are now saved in " + (Program() / "Parcels evening").string());
  w->Controls().Command[6]->click();
  const fs::path package = Program() / "Parcels evening";
  const std::string work = Internal(Program() / "TempFiles/Packaging");
  // Cuts off the simulator folder and the backslash after it. With Z:\Sim, six characters long,
  // Z:\Sim\Content\Routes\x becomes Content\Routes\x.
  auto below = [&](const std::string& folder) { return folder.substr(Internal(Sim()).size() + 1); };
  // The scenario lines stand in the order they were added, followed by a single line for the light
  // models and a blank line.
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles/Packaging/do_read.bat"),
            "call Xcopy \"" + parcels + "\\*.*\" \"" + Internal(package) + "\\RailWorks\\" + below(parcels) +
                "\\*.*\" /I /C /S\r\n"
                "call Xcopy \"" + branch + "\\*.*\" \"" + Internal(package) + "\\RailWorks\\" + below(branch) +
                "\\*.*\" /I /C /S\r\n"
                "xcopy \"" + work + "\\TamselLights\\*.*\" \"" + Internal(package) + "\\RailWorks\\*.*\" /I /C /S\r\n"
                "\r\n");
  // relative_path drops any leading separator; joining an absolute path with "/" would discard the
  // package folder on the left.
  EXPECT_TRUE(fs::exists(package / "RailWorks" / paths::ToNative(below(parcels)).relative_path() / "Scenario.bin") ||
              !Listing(package / "RailWorks/Content").empty());
  // The bytes are those of Quarnel.exe, which a scenario package receives under the name
  // Pellowin.exe.
  EXPECT_EQ(TempFolders::ReadFile(package / "Pellowin.exe"), kInstaller);
  bool blueprint = false, xml = false;
  for (const std::string& f : Listing(package / "RailWorks/Assets")) {
    blueprint = blueprint || f.ends_with(".bin");
    xml = xml || f.ends_with(".xml");
  }
  EXPECT_TRUE(blueprint && !xml) << "the light models are packaged as blueprints, never as their XML";
  // The flag is shared program state, set when an added scenario's stock needs the light models.
  // Processing must clear it so that the next package does not inherit it.
  EXPECT_FALSE(LightPackNeeded);
  // Each line runs at one Process: nothing is left to run.
  script.Answer(ui::vbOK, "No scenario has been added to a package");
  w->Controls().Command[6]->click();
}

// The scenario packager keeps its own package while its window is open, whatever name
// another packager leaves meanwhile; a new window starts a new package, and nothing an
// earlier window recorded runs into it.
TEST_F(ScenarioPackager, EachWindowPackagesIntoItsOwnPackage) {
  QAction* entry = frmEditor::Get().Entry("mnuPackSce");
  ASSERT_TRUE(entry && entry->isEnabled());
  {
    ui::Script script;
    entry->trigger();
  }
  frmDelRoute* w = frmDelRoute::Instance();
  ui::Script script;
  script.Answer(ui::vbOK, "Scenario Added");
  AddScenario(w, "Rolling Stock Sidings", "Parcels evening");
  script.Answer(ui::vbNo, "Your Scenario(s) are now saved in " + (Program() / "Parcels evening").string());
  w->Controls().Command[6]->click();
  EXPECT_TRUE(fs::exists(Program() / "Parcels evening" / "Pellowin.exe"));
  EXPECT_FALSE(fs::exists(Program() / "Reskin"));
  // Added, not processed, and the window closed: the next window's package is its own.
  script.Answer(ui::vbOK, "Scenario Added");
  AddScenario(w, "Stock Branch", "Branch goods");
  // Closes the window with "Branch goods" recorded but not processed, which is what must not reach
  // the next window.
  CloseForGood(w);
  {
    ui::Script opening;
    entry->trigger();
  }
  // The earlier pointer belongs to the window just closed for good, so the new one has to be
  // fetched.
  w = frmDelRoute::Instance();
  // Process is tried before anything is added, which shows that the new window starts with no
  // recorded scenario.
  script.Answer(ui::vbOK, "No scenario has been added to a package");
  w->Controls().Command[6]->click();
  script.Answer(ui::vbOK, "Scenario Added");
  AddScenario(w, "Rolling Stock Sidings", "Parcels evening");
  // Examined before Process, while the recorded lines are still held and can be read.
  EXPECT_EQ(BatchText(w).find("Branch"), std::string::npos) << BatchText(w);
  EXPECT_EQ(script.Remaining(), 0u);
}

// "&Abort" while the scenario's stock is examined: the scenario is not added, and the
// next "Add to Package" adds it.
TEST_F(ScenarioPackager, AddStoppedByAbortAddsNothing) {
  frmDelRoute* w = OpenWindow(false);
  SelectRoute(w, "Rolling Stock Sidings");
  // Counted after the route is selected, so that later differences come from the add alone.
  const int listed = w->Controls().List4->count();
  const int routeRows = w->Controls().List1->count();
  // Clicks Abort from inside the examination as a step starts, so the stop lands in the middle of
  // the work every time and does not depend on timing.
  w->Stock().StepStarted = [w](long) { w->Controls().Command[10]->click(); };
  {
    ui::Script script;  // no "Scenario Added"
    AddScenario(w, "Rolling Stock Sidings", "Parcels evening");
  }
  // From here on each place an add would write to is checked: the package name, the batch text,
  // three lists and the light model flag. A stopped add must leave no part of itself behind.
  EXPECT_EQ(Package(w), "");
  EXPECT_EQ(BatchText(w), "");
  EXPECT_EQ(w->Controls().List4->count(), listed);
  EXPECT_EQ(w->Controls().List1->count(), routeRows);
  EXPECT_EQ(w->Controls().List5->count(), 0);
  EXPECT_FALSE(LightPackNeeded);
  EXPECT_TRUE(w->Controls().Command[10]->isHidden());

  // Without this the second add would be stopped by the same hook.
  w->Stock().StepStarted = nullptr;
  ui::Script script;
  script.Answer(ui::vbOK, "Scenario Added");
  AddScenario(w, "Rolling Stock Sidings", "Parcels evening");
  EXPECT_EQ(Package(w), "Parcels evening");
  EXPECT_EQ(w->Controls().List4->count(), listed + 1);
  // The list was empty after the stopped add, so both entries come from this one.
  EXPECT_EQ(w->Controls().List5->count(), 2);
  EXPECT_TRUE(LightPackNeeded);
}

// Clicks "Add to Package" with a route chosen but no scenario, and expects the refusal to leave
// the name, the batch text and the list as they were.
TEST_F(ScenarioPackager, AddWithoutAScenarioAddsNothing) {
  frmDelRoute* w = OpenWindow(false);
  SelectRoute(w, "Rolling Stock Sidings");
  const int listed = w->Controls().List4->count();
  ui::Script script;
  script.Answer(ui::vbOK, "You have not selected a scenario!");
  w->Controls().Command[5]->click();
  EXPECT_EQ(Package(w), "");
  EXPECT_EQ(BatchText(w), "");
  EXPECT_EQ(w->Controls().List4->count(), listed);
}

}  // namespace
