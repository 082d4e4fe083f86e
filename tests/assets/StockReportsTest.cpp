#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ShownText.h"
#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintReferences.h"
#include "assets/BlueprintText.h"
#include "assets/StockReports.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/CommandLookups.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/FaultyConverter.h"
#include "support/ScriptNames.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;
using assets::StockReport;

namespace {

std::string Geometry(const std::vector<std::string>& textures, const std::string& tag = "TextureByName") {
  std::string block = "\t\t\t<" + tag + ">\r\n";
  for (const std::string& t : textures) block += "\t\t\t\t<e d:type=\"cDeltaString\">" + t + "</e>\r\n";
  block += "\t\t\t</" + tag + ">\r\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<Name d:type=\"cDeltaString\">body</Name>\r\n" +
         block + "\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
}

// A locomotive that uses every kind of reference: found, missing, encoded, skipped.
std::string EngineBody() {
  return Element("GeometryID", "Veld\\Stock\\Engine\\[00]body") +
         Wrapped("NumberingList", Element("CsvFile", "Veld\\Stock\\Num\\list")) +
         Triple("FrontCoupling", "Veld", "Stock", "Coupling\\front.xml") +
         Triple("FrontCoupling", "Veld", "Stock", "Coupling\\second.xml") +  // only the first counts
         Triple("RearCoupling", "Veld", "Stock", "Coupling\\rear.xml") +
         Triple("BogeyBlueprint", "Veld", "Stock", "Bogie\\a&amp;b.xml") +
         Element("BogieAudioControlName", "Veld\\Stock\\Audio\\bogie") +
         Element("CouplingAudioControlName", "Veld\\Stock\\Audio\\coupling") +
         Triple("HeadOutCameraBlueprint", "Veld", "Stock", "Camera\\headout.xml") +
         Triple("PrimaryNamedTextureSet", "Veld", "Stock", "") +
         Element("CollisionGeometryID", "Veld\\Stock\\Engine\\collision") +
         Wrapped("AnimSet", Element("AnimationName", "Veld\\Stock\\Anim\\wipers") +
                                Element("AnimationName", "Veld\\Stock\\Anim\\skipped") +
                                Element("Padding", std::string(120, 'x')) +
                                Element("AnimationName", "Veld\\Stock\\Anim\\doors")) +
         Triple("EngineSimFile", "Veld", "Stock", "Sim\\engine.xml") +
         Wrapped("Children", Element("ChildName", "empty") + Triple("Child", "Veld", "Stock", "") +
                                 Element("ChildName", "lamp") + Triple("Child", "Veld", "Stock", "Child\\lamp.xml")) +
         Wrapped("ScriptComponent", Element("Name", "Veld\\Stock\\Scripts\\engine")) +
         Triple("CargoBlueprintID", "", "Stock", "Cargo\\coal.xml");
}

class StockReports : public AssetWindowTest {
 protected:
  void SetUp() override {
    SetUpWith({}, {{466, "Nothing selected"}, {495, "Files of "}, {496, "Missing:"}, {498, "Loft "},
                   {499, "Textures of "}});
    root_ = SimulatorPath + "\\Assets\\";
  }
  void TearDown() override {
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    AssetWindowTest::TearDown();
  }

  void File(const std::string& relative) { TempFolders::WriteFile(At(relative), "x"); }
  void Bin(const std::string& relative, const std::string& xml) { MakeBinary(At(relative), xml); }

  // The files of the engine fixture that exist.
  void EngineFiles() {
    Bin("Veld\\Stock\\Engine\\body.GeoPcDx", Geometry({"[00]Textures\\body"}));
    for (const char* f : {"Veld\\Stock\\Num\\list.dcsv", "Veld\\Stock\\Coupling\\front.bin",
                          "Veld\\Stock\\Bogie\\a&b.bin", "Veld\\Stock\\Audio\\bogie.proxyxml",
                          "Veld\\Stock\\Camera\\headout.bin", "Veld\\Stock\\Anim\\wipers.ban",
                          "Veld\\Stock\\Sim\\engine.bin", "Veld\\Stock\\Child\\lamp.bin",
                          "Veld\\Stock\\Scripts\\engine.out"})
      File(f);
  }

  // A window listing the given rows (Provider, Product, Path, Name), all selected.
  frmAssets& OpenWith(const std::vector<std::string>& rows, bool select = true) {
    frmAssets& w = Open();
    for (const std::string& r : rows) w.VSFG1->AddItem(r + "\tYes\tElectric\tcEngineBlueprint\t1");
    if (select)
      for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, true);
    return w;
  }
  // The report window's text after a report, "" when none was shown.
  static std::string Shown() {
    if (!frmReport::IsLoaded() || !frmReport::Instance()->isVisible()) return "";
    return InternalPathsIn(frmReport::Instance()->Text());
  }

  std::string root_;
};

// Each member's lines for every entry of the engine fixture: found, missing, encoded,
// skipped, repeated, spaced animations, the empty child, the compiled script.
TEST_F(StockReports, ReferenceLinesOfEachMember) {
  EngineFiles();
  const std::string xml = Blueprint("cEngineBlueprint", EngineBody());
  const std::string R = root_ + "Veld\\Stock\\";
  struct Case {
    StockReport member;
    std::string lines;
  } cases[] = {
      {StockReport::Locos,
       R + "Num\\list.dcsv\r\n" + R + "Coupling\\front.bin\r\n" + R + "Bogie\\a&b.bin\r\n" + R +
           "Audio\\bogie.proxyxml\r\n" + R + "Camera\\headout.bin\r\n" + R + "Engine\\body.geopcdx\r\n" + R + "Anim\\wipers.ban\r\n" + R +
           "Sim\\engine.bin\r\n" + R + "Child\\lamp.bin\r\n" + R + "Scripts\\engine.out\r\n"},
      {StockReport::Wagons,
       R + "Num\\list.dcsv\r\n" + R + "Coupling\\front.bin\r\nMissing: " + R + "Coupling\\rear.bin\r\n" +
           R + "Bogie\\a&b.bin\r\n" + R + "Audio\\bogie.proxyxml\r\nMISSING:  " + R +
           "Audio\\coupling.proxyxml\r\n" + R + "Engine\\body.geopcdx\r\nMISSING:  " + R +
           "Engine\\collision.geopcdx\r\n" + R + "Anim\\wipers.ban\r\nMISSING:  " + R + "Anim\\doors.ban\r\n"},
      {StockReport::LocoCheck,
       "Veld\\Stock\\Coupling\\rear.bin\r\nVeld\\Stock\\Audio\\coupling.proxyxml\r\n"
       "Veld\\Stock\\Engine\\collision.geopcdx\r\nVeld\\Stock\\Anim\\doors.ban\r\n"},
  };
  for (const Case& c : cases) {
    std::string report;
    assets::WalkReferences(c.member, xml, root_, report);
    EXPECT_EQ(report, c.lines) << static_cast<int>(c.member);
  }
  // A name the blueprint holds as XML text is missed under the name a person reads.
  fs::remove(At("Veld\\Stock\\Bogie\\a&b.bin"));
  std::string report;
  assets::WalkReferences(StockReport::Wagons, xml, root_, report);
  EXPECT_NE(report.find("MISSING:  " + R + "Bogie\\a&b.bin\r\n"), std::string::npos) << report;
}

// The loco check finds a referenced file whose name holds letters in any script, and
// names a missing one as a person reads it.
TEST_F(StockReports, LocoCheckFindsAndNamesFilesInAnyScript) {
  for (const scriptnames::Name& c : scriptnames::Names()) {
    SCOPED_TRACE(c.utf8);
    File("Veld\\" + c.utf8 + "\\Bogie\\a.bin");
    File("Veld\\Stock\\Audio\\" + c.utf8 + ".proxyxml");
    const std::string xml =
        Blueprint("cEngineBlueprint", Triple("BogeyBlueprint", "Veld", c.value, "Bogie\\a.xml") +
                                          Element("BogieAudioControlName", "Veld\\Stock\\Audio\\" + c.value) +
                                          Element("CouplingAudioControlName", "Veld\\Gone\\" + c.value));
    std::string report;
    assets::WalkReferences(StockReport::LocoCheck, xml, root_, report);
    EXPECT_EQ(report, "Veld\\Gone\\" + cp1252::FromUtf8(c.utf8) + ".proxyxml\r\n");
  }
}

TEST_F(StockReports, ScriptFormsCargoAndChildren) {
  const std::string R = root_ + "Veld\\Stock\\";
  File("Veld\\Stock\\Scripts\\engine.lua");
  File("Veld\\Stock\\Scripts\\engine.out");
  File("Veld\\Stock\\Child\\lamp.bin");
  File("Veld\\Stock\\Cargo\\coal.bin");
  const std::string script = Wrapped("ScriptComponent", Element("Name", "Veld\\Stock\\Scripts\\engine"));
  std::string report;
  assets::WalkReferences(StockReport::Locos, script, root_, report);
  EXPECT_EQ(report, R + "Scripts\\engine.lua\r\n");  // the .lua form first
  report.clear();
  assets::WalkReferences(StockReport::LocoCheck, Wrapped("ScriptComponent", Element("Name", "Veld\\None")),
                         root_, report);
  EXPECT_EQ(report, "Veld\\None.out\r\n");
  // A cargo with its Provider is walked; the wagon report ends its children at an
  // empty BlueprintID, the others go on to the next child.
  const std::string xml = Triple("CargoBlueprintID", "Veld", "Stock", "Cargo\\coal.xml") +
                          Wrapped("Children", Element("ChildName", "a") + Triple("C", "Veld", "Stock", "") +
                                                  Element("ChildName", "b") +
                                                  Triple("C", "Veld", "Stock", "Child\\lamp.xml"));
  report.clear();
  assets::WalkReferences(StockReport::Wagons, xml, root_, report);
  EXPECT_EQ(report, R + "Cargo\\coal.bin\r\n");
  report.clear();
  assets::WalkReferences(StockReport::Locos, xml, root_, report);
  EXPECT_EQ(report, R + "Child\\lamp.bin\r\n" + R + "Cargo\\coal.bin\r\n");
  // Values are cleared before each entry: a coupling whose lookups fail at the end of
  // the text is not resolved with the values of the entry before it.
  report.clear();
  assets::WalkReferences(StockReport::Wagons,
                         Triple("FrontCoupling", "Veld", "Stock", "Child\\lamp.xml") + "<RearCoupling>", root_,
                         report);
  EXPECT_EQ(report, R + "Child\\lamp.bin\r\n");
}

TEST_F(StockReports, BracketedIdentifiers) {
  EXPECT_EQ(assets::CutBracketedPart("A\\B\\[x]C"), "A\\B\\C");
  EXPECT_EQ(assets::CutBracketedPart("A\\B\\C"), "A\\B\\C");
  EXPECT_EQ(assets::CutBracketedPart("A]\\[x]C"), "A]\\C");  // a "]" before the "[" is no end
  EXPECT_EQ(assets::CutBracketedPart("A[x"), "A[x");
}

// The loco report through the real window: header, geometry textures, references.
TEST_F(StockReports, LocoReportOfTheWindow) {
  EngineFiles();
  Bin("Veld\\Stock\\Engine\\loco.bin", Blueprint("cEngineBlueprint", EngineBody()));
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\loco.bin\tLoco"});
  w.Entry("mnuShowFiles")->trigger();
  const std::string R = root_ + "Veld\\Stock\\";
  const std::string shown = Shown();
  EXPECT_EQ(shown.rfind("\r\nFiles of " + R + "Engine\\loco.bin\r\n\r\n" + R + "Engine\\Textures\\body.TgPcDx\r\n\r\n" +
                            R + "Num\\list.dcsv\r\n",
                        0),
            0u)
      << shown;
  EXPECT_NE(shown.find(R + "Scripts\\engine.out\r\n"), std::string::npos);
  EXPECT_FALSE(w.el->isVisible());
  EXPECT_TRUE(w.SharedReport().empty());
  // The blueprint and its geometry are laid out in memory: no work XML is written to be
  // read back.
  for (const char* f : {"body.xml", "loco.xml"}) EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / f)) << f;
}

// Several rows, a blank Product, a blueprint without geometry, a missing geometry,
// the progress values, and the lines of each member.
TEST_F(StockReports, RowsHeadersAndProgress) {
  Bin("Veld\\Stock\\A\\a.bin", Blueprint("cWagonBlueprint", Element("GeometryID", "Veld\\Stock\\A\\gone")));
  Bin("Veld\\Stock\\B\\b.bin", Blueprint("cWagonBlueprint", Named("B")));
  const std::string R = root_ + "Veld\\Stock\\";
  const std::vector<std::string> rows = {"Veld\tStock\tA\\a.bin\tA", "Veld\t \tX\\x.bin\tBlank",
                                         "Veld\tStock\tB\\b.bin\tB", "Veld\tStock\tA\\a.bin\tA again"};
  struct Case {
    const char* entry;
    std::string report;
  } cases[] = {
      {"mnuShowFiles", "\r\nFiles of " + R + "A\\a.bin\r\n\r\nMISSING: " + R + "A\\gone.GeoPcDx\r\n" +
                           "\r\nFiles of " + R + "B\\b.bin\r\n\r\n"},
      {"mnuWag", "\r\nFiles of " + R + "A\\a.bin\r\n\r\nFiles used:-\r\nMISSING:  " + R + "A\\gone.GeoPcDx\r\n" +
                     "MISSING:  " + R + "A\\gone.geopcdx\r\n" +
                     "\r\nFiles of " + R + "B\\b.bin\r\n\r\nFiles used:-\r\n"},
      {"mnuCheckLoco", "\r\nFiles of " + R + "A\\a.bin\r\nMissing:\r\n" + R + "A\\gone.GeoPcDx\r\n" +
                           "Veld\\Stock\\A\\gone.geopcdx\r\n" +
                           "\r\nFiles of " + R + "B\\b.bin\r\nMissing:\r\n"},
  };
  frmAssets& w = OpenWith(rows);
  for (const Case& c : cases) {
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
    std::vector<int> values;
    QObject::connect(w.el, &QProgressBar::valueChanged, w.el, [&](int v) { if (v) values.push_back(v); });
    w.VSFG1->SetIsSelected(4, false);  // three of four rows selected
    w.Entry(c.entry)->trigger();
    QObject::disconnect(w.el, &QProgressBar::valueChanged, nullptr, nullptr);
    EXPECT_EQ(Shown(), c.report) << c.entry;
    // 1/3, 2/3, 3/3 of the rows, the blank one counted as well
    EXPECT_EQ(values, (std::vector<int>{33, 67, 100})) << c.entry;
    EXPECT_EQ(w.el->format().toStdString(), "Processed 100 %");
    for (long r = 1; r <= 3; ++r) w.VSFG1->SetIsSelected(r, true);
  }
}

// A blueprint the converter cannot read lists nothing, and its row says why under its
// header in each member's report.
TEST_F(StockReports, AnUnreadableBlueprintSaysWhy) {
  File("Veld\\Stock\\Bad\\bad.bin");  // no SERZ binary
  const std::string header = "\r\nFiles of " + root_ + "Veld\\Stock\\Bad\\bad.bin\r\n";
  const std::string why = "The blueprint could not be read:\r\nThe file could not be converted: ";
  frmAssets& w = OpenWith({"Veld\tStock\tBad\\bad.bin\tBad"});
  for (const auto& [entry, start] : {std::pair<const char*, std::string>{"mnuWag", header + "\r\nFiles used:-\r\n" + why},
                                     {"mnuShowFiles", header + "\r\n" + why},
                                     {"mnuCheckLoco", header + "Missing:\r\n" + why}}) {
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
    w.Entry(entry)->trigger();
    EXPECT_EQ(Shown().rfind(start, 0), 0u) << entry << ": " << Shown();
  }
}

TEST_F(StockReports, EmptyReportsAndNoSelection) {
  Bin("Veld\\Stock\\B\\b.bin", Blueprint("cWagonBlueprint", Named("B")));
  frmAssets& w = OpenWith({"Veld\t\tB\\b.bin\tBlank product"});
  for (const char* entry : {"mnuShowFiles", "mnuCheckLoco"}) {
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
    w.Entry(entry)->trigger();
    EXPECT_EQ(Shown(), "No errors found") << entry;
  }
  frmReport::Instance()->hide();
  w.Entry("mnuWag")->trigger();
  EXPECT_EQ(Shown(), "");  // the wagon report shows nothing
  w.VSFG1->SetIsSelected(1, false);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Nothing selected");
    w.Entry("mnuShowFiles")->trigger();
  }
  EXPECT_FALSE(w.el->isVisible());
  EXPECT_EQ(Shown(), "");
}

// The loco check lists the missing textures of the main geometry in its own report,
// naming the blueprint; the shared report text is left alone.
TEST_F(StockReports, LocoCheckMissingTexturesAndEncodedNames) {
  Bin("Veld\\Stock\\Engine\\body.GeoPcDx", Geometry({"[00]Textures\\body"}));
  Bin("Veld\\Stock\\Engine\\loco.bin",
      Blueprint("cEngineBlueprint", Element("GeometryID", "Veld\\Stock\\Engine\\body") +
                                        Triple("BogeyBlueprint", "Veld", "Stock", "Bogie\\a&amp;b.xml")));
  File("Veld\\Stock\\Bogie\\a&b.bin");
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\loco.bin\tLoco"});
  w.SharedReport() = "earlier";
  w.Entry("mnuCheckLoco")->trigger();
  const std::string shown = Shown();
  EXPECT_NE(shown.find("body.TgPcDx"), std::string::npos) << shown;
  EXPECT_NE(shown.find(root_ + "Veld\\Stock\\Engine\\loco.bin", shown.find("body.TgPcDx")), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Bogie"), std::string::npos) << shown;  // found after decoding
  EXPECT_EQ(w.SharedReport(), "earlier");
}

// Stop ends the run after the current row and shows what was found; meanwhile the
// window's commands are held back.
TEST_F(StockReports, StopEndsTheRunAfterTheCurrentRow) {
  Bin("Veld\\Stock\\B\\b.bin", Blueprint("cWagonBlueprint", Named("B")));
  frmAssets& w = OpenWith({"Veld\tStock\tB\\b.bin\tB", "Veld\tStock\tB\\b.bin\tB again"});
  bool scanning = false;
  QObject::connect(w.el, &QProgressBar::valueChanged, w.el, [&](int v) {
    if (v != 50) return;
    scanning = w.Scanning();
    w.cmdStop->click();
  });
  w.Entry("mnuWag")->trigger();
  EXPECT_TRUE(scanning);
  EXPECT_EQ(Shown(), "\r\nFiles of " + root_ + "Veld\\Stock\\B\\b.bin\r\n\r\nFiles used:-\r\n");
  EXPECT_FALSE(w.Scanning());
  EXPECT_FALSE(w.cmdStop->isEnabled());
}

// The file work runs as a job; a converter program (which shows its wait window) is run
// by the window's thread when the job asks, and gives the report the built-in codec
// gives. A conversion that fails leaves that row its header and why, and the run goes on.
TEST_F(StockReports, AConverterProgramGivesTheSameReport) {
  EngineFiles();
  Bin("Veld\\Stock\\Engine\\loco.bin", Blueprint("cEngineBlueprint", EngineBody()));
  Bin("Veld\\Stock\\B\\b.bin", Blueprint("cWagonBlueprint", Named("B")));
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\loco.bin\tLoco", "Veld\tStock\tB\\b.bin\tB"});
  w.Entry("mnuShowFiles")->trigger();
  const std::string builtIn = Shown();
  const std::string header = "\r\nFiles of " + root_ + "Veld\\Stock\\Engine\\loco.bin\r\n\r\n";
  const std::string second = "\r\nFiles of " + root_ + "Veld\\Stock\\B\\b.bin\r\n\r\n";
  ASSERT_EQ(builtIn.rfind(header, 0), 0u) << builtIn;
  ASSERT_NE(builtIn.find("body.TgPcDx"), std::string::npos) << builtIn;
  ASSERT_EQ(builtIn.substr(builtIn.size() - second.size()), second);
  const struct {
    int failingCall;
    std::string report;
    int calls;  // the blueprint and its geometry, then the wagon
  } cases[] = {{0, builtIn, 3},
               {1,
                header + "The blueprint could not be read:\r\nThe converter's output is not a complete XML document.\r\n" +
                    "The converter's exit code: 0\r\nThe converter: " + Internal(Program() / "serz.exe") + "\r\n" + second,
                2}};
  for (const auto& c : cases) {
    frmReport::Instance()->hide();
    FaultyConverter program(Program(), FaultyConverter::Fault::Garbage, c.failingCall);
    w.Entry("mnuShowFiles")->trigger();
    EXPECT_EQ(Shown(), c.report) << c.failingCall;
    EXPECT_EQ(program.Calls(), c.calls) << c.failingCall;
  }
}

// A step of a row that fails in the job (the geometry's XML is not there to be listed)
// is reported on the window's thread under the lister's name; the next rows follow.
TEST_F(StockReports, AFailingStepIsReportedAndTheRunGoesOn) {
  Bin("Veld\\Stock\\Bad\\bad.bin", Blueprint("cEngineBlueprint", Element("GeometryID", "Veld\\Stock\\Bad\\[00]body")));
  File("Veld\\Stock\\Bad\\body.GeoPcDx");  // no simulator file: it does not convert
  // (The report window shows a file in the letter case it has on the disk.)
  Bin("Veld\\Stock\\B\\b.bin", Blueprint("cWagonBlueprint", Named("B")));
  const std::string R = root_ + "Veld\\Stock\\";
  const struct {
    const char* entry;
    const char* lister;
    std::string report;
  } cases[] = {
      {"mnuShowFiles", "ShowTexture",
       "\r\nFiles of " + R + "Bad\\bad.bin\r\n\r\n" + R + "Bad\\body.GeoPcDx\r\n\r\nFiles of " + R +
           "B\\b.bin\r\n\r\n"},
      {"mnuCheckLoco", "CheckTexture",
       "\r\nFiles of " + R + "Bad\\bad.bin\r\nMissing:\r\n\r\nFiles of " + R + "B\\b.bin\r\nMissing:\r\n"},
  };
  frmAssets& w = OpenWith({"Veld\tStock\tBad\\bad.bin\tBad", "Veld\tStock\tB\\b.bin\tB"});
  for (const auto& c : cases) {
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
    fs::remove(Program() / "Errors.txt");
    {
      ui::Script script;
      script.Answer(ui::vbOK, std::string("Procedure: ") + c.lister);
      w.Entry(c.entry)->trigger();
      EXPECT_EQ(script.Remaining(), 0u) << c.entry;
    }
    EXPECT_EQ(Shown(), c.report) << c.entry;
    const std::string log = TempFolders::ReadFile(Program() / "Errors.txt");
    EXPECT_NE(log.find(std::string("Procedure:\r\n") + c.lister + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Module:\r\nfrmAssets\r\n"), std::string::npos) << log;
  }
}

// The demo folder as a new user finds it: each engine's files in the report on locos,
// the missing coupling in the loco check.
TEST_F(StockReports, DemoEnginesListTheirFiles) {
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_TOOLS_DIR) / "serz");
  const std::string product = "Kuju\tRailSimulator\tRailVehicles\\Diesel\\";
  frmAssets& w = OpenWith({product + "Class66\\Default\\Engine\\class66.bin\tClass66",
                           product + "Class47\\Default\\Engine\\class47.bin\tClass47"});
  w.Entry("mnuShowFiles")->trigger();
  const std::string shown = Shown();
  const std::string R = root_ + "Kuju\\RailSimulator\\";
  for (const std::string& line :
       {R + "RailVehicles\\Diesel\\Class66\\Default\\Engine\\Textures\\class66_body.TgPcDx",
        R + "RailVehicles\\Diesel\\Class66\\Default\\Numbers.dcsv",
        R + "RailVehicles\\Diesel\\Class66\\Default\\Simulation\\Class66Sim.bin",
        R + "Scenery\\Buildings\\House01.bin", R + "RailVehicles\\Diesel\\Class66\\Default\\Scripts\\Engine.lua",
        R + "RailVehicles\\Diesel\\Class47\\Default\\Scripts\\Engine.out"})
    EXPECT_NE(shown.find(line + "\r\n"), std::string::npos) << line << "\n" << shown;
  frmReport::Instance()->hide();
  w.Entry("mnuCheckLoco")->trigger();
  const std::string check = Shown();
  EXPECT_NE(check.find("\r\nKuju\\RailSimulator\\RailVehicles\\Couplings\\Buckeye.bin\r\n"), std::string::npos)
      << check;
  EXPECT_EQ(check.find("Bogie"), std::string::npos) << check;  // held encoded, found after decoding
}

// ---- lofts -------------------------------------------------------------------------

TEST_F(StockReports, LoftTextureWalk) {
  const std::string geo = Geometry({"[00]Textures\\wall", ""}) ;
  EXPECT_EQ(assets::LoftTextureLines(geo, false), "Textures\\wall.TgPcDx\r\n.TgPcDx\r\n");
  const std::string xsec = Geometry({"Textures\\kerb", "", "[0a]Textures\\grass"}, "Texture");
  EXPECT_EQ(assets::LoftTextureLines(xsec, true), "Textures\\kerb.TgPcDx\r\nTextures\\grass.TgPcDx\r\n");
  // "<Texture>" does not find "<TextureByName>"; a block with no entry ends.
  EXPECT_EQ(assets::LoftTextureLines(geo, true), "");
  EXPECT_EQ(assets::LoftTextureLines("<TextureByName></TextureByName>", false), "");
}

TEST_F(StockReports, LoftReportOfTheWindow) {
  Bin("Veld\\Stock\\Loft\\wall.bin", Blueprint("cLoftBlueprint", Element("GeometryID", "Veld\\Stock\\Loft\\[00]wall")));
  Bin("Veld\\Stock\\Loft\\wall.GeoPcDx", Geometry({"Textures\\brick"}));
  Bin("Veld\\Stock\\Loft\\kerb.bin",
      Blueprint("cLoftBlueprint", Element("CrossSectionID", "Veld\\Stock\\Loft\\kerbs")));
  Bin("Veld\\Stock\\Loft\\kerbs.XSec", Geometry({"Textures\\stone", ""}, "Texture"));
  const std::string R = root_ + "Veld\\Stock\\Loft\\";
  frmAssets& w = OpenWith({"Veld\tStock\tLoft\\wall.bin\tWall", "Veld\t\tLoft\\x.bin\tBlank",
                           "Veld\tStock\tLoft\\kerb.bin\tKerb"});
  w.SharedReport() = "left over";
  w.Entry("mnuLoft")->trigger();
  // The report shows each file in the letter case it has on the disk.
  EXPECT_EQ(Shown(), "Loft wall.\r\n" + R + "wall.GeoPcDx\r\nTextures of wall.\r\nTextures\\brick.TgPcDx\r\n\r\n" +
                         "Loft kerb.\r\n" + R + "kerbs.XSec\r\nTextures of kerb.\r\nTextures\\stone.TgPcDx\r\n\r\n");
  EXPECT_TRUE(w.SharedReport().empty());
  for (const char* f : {"wall.xml", "kerb.xml", "kerbs.xml"})
    EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / f)) << f << ": laid out in memory";

  // The missing-assets path: the blueprint path first, work files removed.
  w.SharedReport().clear();
  w.GetLoftBits(1);
  EXPECT_EQ(w.SharedReport().rfind(root_ + "Veld\\Stock\\Loft\\wall.bin\r\n" + R + "wall.geopcdx\r\n", 0), 0u)
      << w.SharedReport();
  for (const char* f : {"wall.xml", "wall.bin"}) EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Assets" / f)) << f;
  w.SharedReport().clear();
}

TEST_F(StockReports, LoftWithoutReferenceAndEmptyGrid) {
  Bin("Veld\\Stock\\Loft\\plain.bin", Blueprint("cLoftBlueprint", Named("Plain")));
  frmAssets& empty = Open();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added any items");
    empty.Entry("mnuLoft")->trigger();
  }
  frmAssets& w = OpenWith({"Veld\tStock\tLoft\\plain.bin\tPlain"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "did not have an associated");
    w.Entry("mnuLoft")->trigger();
  }
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(w.SharedReport().empty());
  // Rows present but none selected: the empty report.
  w.VSFG1->SetIsSelected(1, false);
  w.Entry("mnuLoft")->trigger();
  EXPECT_EQ(Shown(), "No errors found");
  // GetLoftBits writes only the blueprint path for it.
  w.SharedReport().clear();
  w.GetLoftBits(1);
  EXPECT_EQ(w.SharedReport(), root_ + "Veld\\Stock\\Loft\\plain.bin\r\n");
  w.SharedReport().clear();
  // With both tags the geometry reference counts.
  Bin("Veld\\Stock\\Loft\\both.bin",
      Blueprint("cLoftBlueprint", Element("CrossSectionID", "Veld\\Stock\\Loft\\s") + Element("GeometryID", "Veld\\Stock\\Loft\\g")));
  w.VSFG1->AddItem("Veld\tStock\tLoft\\both.bin\tBoth");
  w.GetLoftBits(2);
  EXPECT_EQ(w.SharedReport(), root_ + "Veld\\Stock\\Loft\\both.bin\r\n" + root_ + "Veld\\Stock\\Loft\\g.geopcdx\r\n\r\n");
  w.SharedReport().clear();
}

}  // namespace

// The report window spells every path of the report as the disk has it: the answers the
// run learnt serve it, so showing the report asks the disk nothing the run did not.
TEST_F(StockReports, ShowingTheReportAsksNoQuestionAgain) {
  EngineFiles();
  Bin("Veld\\Stock\\Engine\\loco.bin", Blueprint("cEngineBlueprint", EngineBody()));
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\loco.bin\tLoco"});
  w.Entry("mnuShowFiles")->trigger();  // the work folder made, the folders listed once
  const std::string lines = Shown();
  long long before = paths::QuestionsAsked();
  {
    const paths::CommandLookups lookups;
    assets::StockReportRow(StockReport::Locos, root_ + "Veld\\Stock\\Engine\\loco.bin",
                           assets::WorkOnWindowThread(root_, paths::ProgramFile("TempFiles") + "\\"));
  }
  const long long run = paths::QuestionsAsked() - before;
  before = paths::QuestionsAsked();
  w.Entry("mnuShowFiles")->trigger();
  const long long command = paths::QuestionsAsked() - before;
  EXPECT_EQ(Shown(), lines);
  // Beside the row's own questions the command asks only after its work folder; each of
  // the report's dozen paths asked again would add one or more.
  EXPECT_LE(command - run, 2) << "row " << run << ", command " << command;
}
