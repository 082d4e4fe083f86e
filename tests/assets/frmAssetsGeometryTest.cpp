#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/frmAssets.h"
#include "assets/AssetEditsDemo.h"
#include "platform/Paths.h"
#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "support/FaultyConverter.h"
#include "support/HeldWork.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Row(const std::string& path) { return "Veld\tShapes\t" + path + "\tItem\tYes\tx\tcSceneryBlueprint\t1"; }

// A blueprint naming the shape `geometryId`.
std::string Naming(const std::string& geometryId) {
  return Blueprint("cSceneryBlueprint", Element("Name", "Shed") +
                                            "\t\t\t<RenderComponent>\r\n" + Element("GeometryID", geometryId) +
                                            "\t\t\t</RenderComponent>\r\n");
}

// The shapes a report names as holding more than fifty values, in its order (the name
// without its folder and extension).
std::vector<std::string> ShapesOverFifty(const std::string& report) {
  std::vector<std::string> named;
  for (size_t at = 0, end; at < report.size(); at = end + 1) {
    end = std::min(report.find('\n', at), report.size());
    const std::string line = report.substr(at, end - at);
    const size_t over = line.find(".GeoPcDx holds more than 50");
    if (over == std::string::npos) continue;
    const size_t name = line.find_last_of("\\/", over) + 1;
    named.push_back(line.substr(name, over - name));
  }
  return named;
}

// A shape with one level of detail per value and one material with ambient and emissive
// colours.
std::string Shape(const std::vector<int>& lods) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n";
  for (const int v : lods) {
    const std::string tag = elementtext::WithAltEncoding(
        "<e d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\" d:precision=\"string\">", std::to_string(v));
    text += "\t<LOD>\r\n\t\t" + tag + std::to_string(v) + "</e>\r\n\t</LOD>\r\n";
  }
  text += "\t<Material>\r\n"
          "\t\t<AmbientAsVec d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">"
          "1.0000000 1.0000000 1.0000000 1.0000000</AmbientAsVec>\r\n"
          "\t\t<EmissiveAsVec d:numElements=\"4\" d:elementType=\"sFloat32\" d:precision=\"string\">"
          "0.5000000 0.5000000 0.5000000 1.0000000</EmissiveAsVec>\r\n"
          "\t</Material>\r\n</cHcRGeometry>\r\n";
  return text;
}

// The level-of-detail values of a shape's XML, as numbers.
std::vector<double> Lods(const std::string& xml) {
  std::vector<double> out;
  for (size_t at = xml.find("<e "); at != std::string::npos; at = xml.find("<e ", at + 1)) {
    const size_t gt = xml.find('>', at);
    out.push_back(std::stod(xml.substr(gt + 1, xml.find("</e>", gt) - gt - 1)));
  }
  return out;
}

class GeometryEdit : public AssetWindowTest {
 protected:
  std::string ReportText() {
    frmReport* report = ui::OpenWindow<frmReport>();
    return report && report->isVisible() ? cp1252::FromQString(report->RTB1->toPlainText()) : std::string();
  }

  // Runs `command` over every row of `rows`, its question answered, pressing Stop once the
  // progress reaches 10 % (`pressed` says it was); the window's Stop is off again at the
  // end and the report, which it gives back, says the command was stopped.
  std::string StoppedAtTenPercent(const std::vector<std::string>& rows, void (frmAssets::*command)(), bool& pressed) {
    frmAssets& w = Open(rows);
    SelectAll(w);
    StopAtPercent(w, 10, pressed);
    ui::Script script;
    script.Answer(ui::vbOK);
    (w.*command)();
    EXPECT_EQ(script.Remaining(), 0u);
    const std::string report = ReportText();
    EXPECT_TRUE(Has(report, "The command was stopped")) << report;
    EXPECT_FALSE(w.cmdStop->isEnabled());
    return report;
  }
};

}  // namespace

TEST_F(GeometryEdit, LodsAreRescaledInTheShapeAndTheBlueprintStays) {
  Stock("Veld\\Shapes\\shed.bin", Naming("Veld\\Shapes\\[00]Shed"));
  Stock("Veld\\Shapes\\Shed.GeoPcDx", Shape({100, 500, 1000}));
  Stock("Veld\\Shapes\\plain.bin", Naming("Veld\\Shapes\\Hut"));
  Stock("Veld\\Shapes\\Hut.GeoPcDx", Shape({1000, 500, 100}));
  const std::string blueprint = Bytes("Veld\\Shapes\\shed.bin");
  frmAssets& w = Open({Row("shed.bin"), Row("plain.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 474\r\ntext 475");
  w.Entry("mnuLod")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Lods(Xml("Veld\\Shapes\\Shed.GeoPcDx")), (std::vector<double>{300, 833, 1500}));
  EXPECT_EQ(Lods(Xml("Veld\\Shapes\\Hut.GeoPcDx")), (std::vector<double>{1500, 833, 300}));
  EXPECT_EQ(Backups("Veld\\Shapes\\Shed.GeoPcDx"), 1u);
  EXPECT_EQ(Bytes("Veld\\Shapes\\shed.bin"), blueprint);
  EXPECT_EQ(Backups("Veld\\Shapes\\shed.bin"), 0u);
  EXPECT_EQ(ReportText(), "");
  EXPECT_FALSE(Busy(w));
}

TEST_F(GeometryEdit, SkippedShapesAndEveryProblemGoToTheReport) {
  std::vector<int> many;
  for (int i = 1; i <= 51; ++i) many.push_back(i * 10);
  Stock("Veld\\Shapes\\many.bin", Naming("Veld\\Shapes\\Many"));
  Stock("Veld\\Shapes\\Many.GeoPcDx", Shape(many));
  Stock("Veld\\Shapes\\none.bin", Blueprint("cSceneryBlueprint", Element("Name", "n")));
  Stock("Veld\\Shapes\\missing.bin", Naming("Veld\\Shapes\\Gone"));
  Stock("Veld\\Shapes\\escape.bin", Naming("..\\..\\Escape"));
  Stock("Veld\\Shapes\\empty.bin", Naming("Veld\\Shapes\\Empty"));
  Stock("Veld\\Shapes\\Empty.GeoPcDx", Shape({}));
  const std::string empty = Bytes("Veld\\Shapes\\Empty.GeoPcDx");
  frmAssets& w = Open({Row("many.bin"), Row("none.bin"), Row("missing.bin"), Row("escape.bin"), Row("empty.bin"),
                       "Provider\tProduct\tPath\tName\tIn Scene\tCategory\tBlueprint\tIndex"});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK);
  w.mnuLod_Click();
  const std::string report = ReportText();
  // Over fifty values: the first fifty rescaled, told once.
  const std::vector<double> values = Lods(Xml("Veld\\Shapes\\Many.GeoPcDx"));
  EXPECT_EQ(values[0], 300);
  EXPECT_EQ(values[49], 1500);
  EXPECT_EQ(values[50], 510);
  EXPECT_TRUE(Has(report, "more than 50 level-of-detail values")) << report;
  EXPECT_EQ(report.find("more than 50"), report.rfind("more than 50"));
  EXPECT_TRUE(Has(report, "\"..\\..\\Escape\"")) << report;
  // No GeometryID, a missing shape, no value, the heading row: passed over unnamed.
  EXPECT_FALSE(Has(report, "none.bin"));
  EXPECT_FALSE(Has(report, "Gone"));
  EXPECT_FALSE(Has(report, "Empty"));
  EXPECT_FALSE(Has(report, "Provider"));
  EXPECT_EQ(Bytes("Veld\\Shapes\\Empty.GeoPcDx"), empty);
  EXPECT_EQ(Backups("Veld\\Shapes\\Empty.GeoPcDx"), 0u);
}

TEST_F(GeometryEdit, BoxesAreCheckedAfterTheQuestion) {
  Stock("Veld\\Shapes\\shed.bin", Naming("Veld\\Shapes\\Shed"));
  Stock("Veld\\Shapes\\Shed.GeoPcDx", Shape({100, 1000}));
  const std::string before = Bytes("Veld\\Shapes\\Shed.GeoPcDx");
  frmAssets& w = Open({Row("shed.bin")});
  SelectAll(w);
  w.Text4->setText("");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 474").Answer(ui::vbOK, "text 476");
    w.mnuLod_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(Bytes("Veld\\Shapes\\Shed.GeoPcDx"), before);
  // Typed past their limits, the boxes hold them.
  w.Text3->setText("5000");
  w.Text4->setText("12000");
  EXPECT_EQ(w.Text3->text().toStdString(), "4000");
  EXPECT_EQ(w.Text4->text().toStdString(), "10000");
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    w.mnuLod_Click();
  }
  EXPECT_EQ(Lods(Xml("Veld\\Shapes\\Shed.GeoPcDx")), (std::vector<double>{4000, 10000}));
}

TEST_F(GeometryEdit, ProgressGoesByRowWithBankersRounding) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 8; ++i) rows.push_back(Row("x" + std::to_string(i) + ".bin"));  // none exists
  frmAssets& w = Open(rows);
  SelectAll(w);
  std::vector<int> shown;
  QObject::connect(w.el, &QProgressBar::valueChanged, w.el, [&](int v) {
    if (v > 0) shown.push_back(v);
  });
  ui::Script script;
  script.Answer(ui::vbOK);  // the question; the files it could not read go to the report
  w.mnuZero_Click();
  EXPECT_EQ(shown, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
}

TEST_F(GeometryEdit, EmissiveColoursAreZeroedAndTheEndSaysSo) {
  Stock("Veld\\Shapes\\shed.bin", Naming("Veld\\Shapes\\Shed"));
  Stock("Veld\\Shapes\\Shed.GeoPcDx", Shape({100}));
  Stock("Veld\\Shapes\\missing.bin", Naming("Veld\\Shapes\\Gone"));
  frmAssets& w = Open({Row("shed.bin"), Row("missing.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 493\r\ntext 494\r\ntext 475").Answer(ui::vbOK, "Requested changes have been made.");
  w.Entry("mnuZero")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string xml = Xml("Veld\\Shapes\\Shed.GeoPcDx");
  EXPECT_FALSE(Has(xml, "0.5000000"));
  EXPECT_TRUE(Has(xml, ">1.0000000 1.0000000 1.0000000 1.0000000</AmbientAsVec>"));
  EXPECT_EQ(Backups("Veld\\Shapes\\Shed.GeoPcDx"), 1u);
  EXPECT_EQ(Lods(xml), (std::vector<double>{100}));
}

// A shape the converter cannot turn back stays as it was, with no backup, and is the one
// line of the report; the other shape is changed.
TEST_F(GeometryEdit, AShapeThatDoesNotConvertBackIsReportedAndUntouched) {
  Stock("Veld\\Shapes\\a.bin", Naming("Veld\\Shapes\\A"));
  Stock("Veld\\Shapes\\A.GeoPcDx", Shape({100}));
  Stock("Veld\\Shapes\\b.bin", Naming("Veld\\Shapes\\B"));
  Stock("Veld\\Shapes\\B.GeoPcDx", Shape({100}));
  const std::string before = Bytes("Veld\\Shapes\\A.GeoPcDx");
  frmAssets& w = Open({Row("a.bin"), Row("b.bin")});
  SelectAll(w);
  {
    // Calls: a.bin to XML (1), A to XML (2), A back (3).
    FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, 3);
    ui::Script script;
    script.Answer(ui::vbOK);
    w.mnuZero_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().size(), 1u);  // the report, not the final message
  }
  EXPECT_EQ(ReportText(), "\nSerz.exe could not convert file a.GeoPcDx");
  EXPECT_EQ(Bytes("Veld\\Shapes\\A.GeoPcDx"), before);
  EXPECT_EQ(Backups("Veld\\Shapes\\A.GeoPcDx"), 0u);
  EXPECT_FALSE(Has(Xml("Veld\\Shapes\\B.GeoPcDx"), "0.5000000"));
}

// A newcomer lists the demo's DemoEdits product and runs each Edit Assets command on it.
TEST_F(GeometryEdit, TheDemoFolderTakesEveryEditAssetsCommand) {
  demo::WriteAssetEditCases(Sim());
  frmAssets& w = Open();
  w.Text2->setText(paths::Display(Internal(Assets() / "DemoEdits")));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.Command1_Click();
  }
  ASSERT_TRUE(fs::exists(Assets() / "DemoEdits" / "FieldEdits" / "Scenery" / "Signal Box.bin"));
  ASSERT_EQ(w.VSFG1->Rows() - 1, 7);
  SelectAll(w);
  const std::string shapes = "DemoEdits\\FieldEdits\\Shapes\\";
  {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, "text 482");
    w.mnuInScene_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  long marked = 0;
  for (long r = 1; r < w.VSFG1->Rows(); ++r) marked += w.VSFG1->TextMatrix(r, 4) == "Yes" ? 1 : 0;
  EXPECT_GE(marked, 5);  // the three made valid and the two that already were
  EXPECT_TRUE(Has(Xml("DemoEdits\\FieldEdits\\Scenery\\Water Tower.bin"), ">eUncategorised</Category>"));
  EXPECT_TRUE(Has(Xml("DemoEdits\\FieldEdits\\Scenery\\Odd Hut.bin"), ">eSometimes</ValidInScenarios>"));
  {
    ui::Script script;
    script.Answer(ui::vbOK).Input("Stations").Answer(ui::vbOK, "text 482");
    w.mnuCategory_Click();
  }
  for (const char* f : {"Signal Box", "Goods Shed", "Water Tower"})
    EXPECT_TRUE(Has(Xml(std::string("DemoEdits\\FieldEdits\\Scenery\\") + f + ".bin"), ">eStations</Category>")) << f;
  // Neither a category nor a description to put one after: rewritten as it was.
  EXPECT_FALSE(Has(Xml("DemoEdits\\FieldEdits\\Scenery\\Bare Post.bin"), "Category"));
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    w.mnuLod_Click();
  }
  EXPECT_EQ(Lods(Xml(shapes + "Signal Box.GeoPcDx")), (std::vector<double>{300, 833, 1500}));
  EXPECT_EQ(Lods(Xml(shapes + "Water Tower.GeoPcDx")), (std::vector<double>{1500, 1500}));
  EXPECT_TRUE(Has(ReportText(), "Class 20.GeoPcDx holds more than 50")) << ReportText();
  frmReport::Instance()->close();
  {
    ui::Script script;
    script.Answer(ui::vbOK).Answer(ui::vbOK, "Requested changes have been made.");
    w.mnuZero_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(Has(Xml(shapes + "Signal Box.GeoPcDx"), "0.8000000"));
  EXPECT_EQ(Backups(shapes + "Signal Box.GeoPcDx"), 2u);
}

// A shape of some megabytes named by two rows: each row's read, edit and conversion back
// run off the window's thread (ahead, or in its turn once the first row has replaced the
// shape), so the window answers its events while a conversion is held; the shape is
// saved whole, rescaled, with a backup per row.
TEST_F(GeometryEdit, ALargeShapeOnTwoRowsIsEditedWhileTheWindowsEventsRun) {
  std::string shape = Shape({100, 500, 1000});
  std::string padding = "\t<Padding>\r\n";
  for (int i = 0; i < 400000; ++i)
    padding += "\t\t<Part d:type=\"cDeltaString\">part" + std::to_string(i % 1000) + "</Part>\r\n";
  shape.insert(shape.find("\t<Material>"), padding + "\t</Padding>\r\n");
  Stock("Veld\\Shapes\\a.bin", Naming("Veld\\Shapes\\Big"));
  Stock("Veld\\Shapes\\b.bin", Naming("Veld\\Shapes\\Big"));
  Stock("Veld\\Shapes\\Big.GeoPcDx", shape);
  frmAssets& w = Open({Row("a.bin"), Row("b.bin")});
  SelectAll(w);
  ui::Script script;
  script.Answer(ui::vbOK, "text 474");
  HeldWork held(converter::SetCodecWatchForTests);
  w.mnuLod_Click();
  held.End();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string xml = Xml("Veld\\Shapes\\Big.GeoPcDx");
  EXPECT_EQ(Lods(xml), (std::vector<double>{300, 833, 1500}));
  EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n'), std::count(shape.begin(), shape.end(), '\n'));
  EXPECT_TRUE(Has(xml, ">part999</Part>\r\n\t</Padding>"));
  EXPECT_EQ(Backups("Veld\\Shapes\\Big.GeoPcDx"), 2u);
  EXPECT_EQ(ReportText(), "");
  EXPECT_FALSE(Busy(w));
  EXPECT_TRUE(held.EventsRanWhileHeld()) << held;
}

// Both geometry edits over one selection keep what they did row by row: a blueprint on
// two rows and two blueprints naming one shape each edit that shape once per row, in
// turn (a second backup beside the first, the first the shape as it was), a blueprint
// that cannot be read is the one file of the closing list, and the report's lines come
// in row order.
TEST_F(GeometryEdit, EachRowEditsItsShapeInTurnWithItsBackupsAndReport) {
  struct Case {
    const char* what;
    void (frmAssets::*command)();
    std::vector<double> a, shared;  // the level-of-detail values each shape ends with
    bool zeroed;
  };
  const std::vector<Case> cases = {
      {"Change LODs", &frmAssets::mnuLod_Click, {300, 833, 1500}, {300, 1500}, false},
      {"Zero EmissiveAsVec", &frmAssets::mnuZero_Click, {100, 500, 1000}, {200, 400}, true},
  };
  std::vector<int> many;
  for (int i = 1; i <= 51; ++i) many.push_back(i * 10);
  for (const Case& c : cases) {
    Stock("Veld\\Shapes\\a.bin", Naming("Veld\\Shapes\\A"));
    Stock("Veld\\Shapes\\A.GeoPcDx", Shape({100, 500, 1000}));
    Stock("Veld\\Shapes\\twice.bin", Naming("Veld\\Shapes\\Twice"));
    Stock("Veld\\Shapes\\Twice.GeoPcDx", Shape({200, 400}));
    Stock("Veld\\Shapes\\b.bin", Naming("Veld\\Shapes\\Shared"));
    Stock("Veld\\Shapes\\c.bin", Naming("Veld\\Shapes\\Shared"));
    Stock("Veld\\Shapes\\Shared.GeoPcDx", Shape({200, 400}));
    Stock("Veld\\Shapes\\escape.bin", Naming("..\\..\\Escape"));
    Stock("Veld\\Shapes\\many.bin", Naming("Veld\\Shapes\\Many"));
    Stock("Veld\\Shapes\\Many.GeoPcDx", Shape(many));
    TempFolders::WriteFile(At("Veld\\Shapes\\broken.bin"), "no blueprint");
    const std::string twiceBefore = Bytes("Veld\\Shapes\\Twice.GeoPcDx");
    const std::string sharedBefore = Bytes("Veld\\Shapes\\Shared.GeoPcDx");
    const std::string aBefore = Bytes("Veld\\Shapes\\A.GeoPcDx");
    frmAssets& w = Open({Row("a.bin"), Row("twice.bin"), Row("b.bin"), Row("escape.bin"), Row("broken.bin"),
                         Row("twice.bin"), Row("many.bin"), Row("c.bin")});
    SelectAll(w);
    {
      ui::Script script;
      script.Answer(ui::vbOK);
      (w.*c.command)();
      EXPECT_EQ(script.Remaining(), 0u) << c.what;
      EXPECT_EQ(script.Shown().size(), 1u) << c.what;  // the question alone: the rest is in the report
    }
    const std::string report = ReportText();
    const size_t escape = report.find("\"..\\..\\Escape\"");
    const size_t over = report.find("Many.GeoPcDx holds more than 50");
    const size_t closing = report.find("These 1 file(s) were left as they were:");
    const size_t broken = report.find("broken.bin");
    EXPECT_NE(escape, std::string::npos) << c.what << ": " << report;
    EXPECT_NE(closing, std::string::npos) << c.what << ": " << report;
    EXPECT_NE(broken, std::string::npos) << c.what << ": " << report;
    if (!c.zeroed) {
      EXPECT_LT(escape, over) << c.what << ": " << report;
      EXPECT_LT(over, closing) << c.what << ": " << report;
    } else {
      EXPECT_EQ(over, std::string::npos) << c.what << ": " << report;
      EXPECT_LT(escape, closing) << c.what << ": " << report;
    }
    EXPECT_LT(closing, broken) << c.what << ": " << report;
    EXPECT_TRUE(Has(report, "It could not be converted to XML.")) << c.what << ": " << report;
    EXPECT_EQ(report.find("Twice"), std::string::npos) << c.what << ": " << report;
    EXPECT_EQ(report.find("Shared"), std::string::npos) << c.what << ": " << report;

    EXPECT_EQ(Lods(Xml("Veld\\Shapes\\A.GeoPcDx")), c.a) << c.what;
    EXPECT_EQ(Backups("Veld\\Shapes\\A.GeoPcDx"), 1u) << c.what;
    EXPECT_EQ(TempFolders::ReadFile(At("Veld\\Shapes\\A.GeoPcDx").string() + ".bak"), aBefore) << c.what;
    for (const auto& [shape, before] : {std::pair{std::string("Twice"), twiceBefore}, {"Shared", sharedBefore}}) {
      const std::string file = "Veld\\Shapes\\" + shape + ".GeoPcDx";
      EXPECT_EQ(Lods(Xml(file)), c.shared) << c.what << ": " << shape;
      EXPECT_EQ(Has(Xml(file), "0.5000000"), !c.zeroed) << c.what << ": " << shape;
      EXPECT_EQ(Backups(file), 2u) << c.what << ": " << shape;
      EXPECT_EQ(TempFolders::ReadFile(At(file).string() + ".bak"), before) << c.what << ": " << shape;
      const std::string first = XmlOf(At(file).string() + ".bak1");
      EXPECT_EQ(Lods(first), c.shared) << c.what << ": " << shape;
      EXPECT_EQ(Has(first, "0.5000000"), !c.zeroed) << c.what << ": " << shape;
    }
    EXPECT_EQ(Backups("Veld\\Shapes\\Many.GeoPcDx"), 1u) << c.what;
    EXPECT_EQ(Bytes("Veld\\Shapes\\broken.bin"), "no blueprint") << c.what;
    for (const char* file : {"a.bin", "twice.bin", "b.bin", "c.bin", "broken.bin", "many.bin"})
      EXPECT_EQ(Backups(std::string("Veld\\Shapes\\") + file), 0u) << c.what << ": " << file;
    for (const auto& e : fs::directory_iterator(At("Veld\\Shapes")))
      EXPECT_EQ(e.path().string().find(".veldane-new"), std::string::npos) << c.what << ": " << e.path();
    EXPECT_FALSE(Busy(w)) << c.what;
    frmReport::Instance()->close();
    NextCase(w);
  }
}

// Many rows, most naming a shape of their own and some naming shapes other rows name too
// (one of them in another letter case, two on neighbouring rows): every row's shape is
// edited once for each row naming it, the first backup the shape as it was, no file is
// named as left as it was, nothing staged is left, and the report has one line per row
// in row order.
TEST_F(GeometryEdit, SharedShapesAmongManyOthersAreEditedOnceForEachRowNamingThem) {
  std::vector<int> many;
  for (int i = 1; i <= 51; ++i) many.push_back(i * 10);
  std::vector<std::string> rows, rowShapes, shapes, originals;
  auto shapeOf = [](int n) -> std::string {
    if (n % 4 == 1) return n % 8 == 1 ? "Common" : "COMMON";
    if (n % 9 == 0) return "Ninth";
    if (n == 30 || n == 31) return "Pair";
    return "S" + std::to_string(n);
  };
  for (int n = 0; n < 96; ++n) {
    const std::string stem = "s" + std::to_string(n);
    const std::string shape = shapeOf(n);
    Stock("Veld\\Shapes\\" + stem + ".bin", Naming("Veld\\Shapes\\" + shape));
    const bool first = std::none_of(shapes.begin(), shapes.end(),
                                    [&](const std::string& s) { return cp1252::EqualsNoCase(s, shape); });
    if (first) {
      Stock("Veld\\Shapes\\" + shape + ".GeoPcDx", Shape(many));
      shapes.push_back(shape);
      originals.push_back(Bytes("Veld\\Shapes\\" + shape + ".GeoPcDx"));
    }
    rows.push_back(Row(stem + ".bin"));
    rowShapes.push_back(shape);
  }
  frmAssets& w = Open(rows);
  SelectAll(w);
  {
    ui::Script script;
    script.Answer(ui::vbOK);
    w.mnuLod_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  const std::string report = ReportText();
  EXPECT_FALSE(Has(report, "were left as they were")) << report;
  std::vector<std::string> named;
  for (const std::string& shape : ShapesOverFifty(report)) named.push_back(cp1252::Lower(shape));
  std::vector<std::string> expected;
  for (const std::string& r : rowShapes) expected.push_back(cp1252::Lower(r));
  EXPECT_EQ(named, expected) << report;
  // A backup is named as the row's blueprint spells its shape.
  auto backups = [&](const std::string& shape) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(At("Veld\\Shapes")))
      n += cp1252::Lower(e.path().filename().string()).rfind(cp1252::Lower(shape) + ".geopcdx.bak", 0) == 0 ? 1 : 0;
    return n;
  };
  for (size_t s = 0; s < shapes.size(); ++s) {
    const std::string file = "Veld\\Shapes\\" + shapes[s] + ".GeoPcDx";
    const size_t times = static_cast<size_t>(std::count_if(rowShapes.begin(), rowShapes.end(), [&](const std::string& r) {
      return cp1252::EqualsNoCase(r, shapes[s]);
    }));
    EXPECT_EQ(backups(shapes[s]), times) << file;
    EXPECT_TRUE(TempFolders::ReadFile(At(file).string() + ".bak") == originals[s]) << file << ": its first backup";
    EXPECT_EQ(Lods(Xml(file))[0], 300) << file;
  }
  for (const auto& e : fs::directory_iterator(At("Veld\\Shapes")))
    EXPECT_EQ(e.path().string().find(".veldane-new"), std::string::npos) << e.path();
  EXPECT_FALSE(Busy(w));
  frmReport::Instance()->close();
}

// Stop pressed while Zero EmissiveAsVec walks many rows: the command says it was stopped,
// each shape is either edited (one backup, the shape as it was) or exactly as it was,
// those edited are the first rows in order, and nothing staged is left beside any shape.
TEST_F(GeometryEdit, StopLeavesEveryShapeEditedOrUntouched) {
  std::vector<std::string> rows;
  std::vector<std::string> shapes, originals;
  for (int n = 0; n < 200; ++n) {
    const std::string stem = "s" + std::to_string(n);
    Stock("Veld\\Shapes\\" + stem + ".bin", Naming("Veld\\Shapes\\" + stem));
    Stock("Veld\\Shapes\\" + stem + ".GeoPcDx", Shape({100, 200}));
    rows.push_back(Row(stem + ".bin"));
    shapes.push_back("Veld\\Shapes\\" + stem + ".GeoPcDx");
    originals.push_back(Bytes(shapes.back()));
  }
  bool pressed = false;
  StoppedAtTenPercent(rows, &frmAssets::mnuZero_Click, pressed);
  ASSERT_TRUE(pressed);
  const size_t edited = ReplacedFirstInOrder(
      shapes, originals, [&](const std::string& shape) { EXPECT_FALSE(Has(Xml(shape), "0.5000000")) << shape; });
  EXPECT_GE(edited, 10u);
  EXPECT_LT(edited, shapes.size());
  frmReport::Instance()->close();
}

// Stop pressed while Change LODs walks many rows, some blueprints sharing a shape: the rows
// already on their way finish, so the rows handled are the first ones in order, each of
// their shapes edited once per row handled (the first backup the shape as it was), every
// other shape exactly as it was, nothing staged left, and the report names exactly the
// rows handled, one line each, in row order.
TEST_F(GeometryEdit, StopLetsTheRowsOnTheirWayFinishAndTheReportNamesThemAll) {
  std::vector<int> many;
  for (int i = 1; i <= 51; ++i) many.push_back(i * 10);
  std::vector<std::string> rows, rowShapes, shapes, originals;
  for (int n = 0; n < 150; ++n) {
    const std::string stem = "s" + std::to_string(n);
    // Every tenth blueprint names the shape of the row before it.
    const std::string shape = n % 10 == 9 ? "S" + std::to_string(n - 1) : "S" + std::to_string(n);
    Stock("Veld\\Shapes\\" + stem + ".bin", Naming("Veld\\Shapes\\" + shape));
    if (n % 10 != 9) {
      Stock("Veld\\Shapes\\" + shape + ".GeoPcDx", Shape(many));
      shapes.push_back(shape);
      originals.push_back(Bytes("Veld\\Shapes\\" + shape + ".GeoPcDx"));
    }
    rows.push_back(Row(stem + ".bin"));
    rowShapes.push_back(shape);
  }
  bool pressed = false;
  const std::string report = StoppedAtTenPercent(rows, &frmAssets::mnuLod_Click, pressed);
  ASSERT_TRUE(pressed);
  const std::vector<std::string> named = ShapesOverFifty(report);
  const size_t handled = named.size();
  EXPECT_GE(handled, 15u) << report;
  ASSERT_LT(handled, rows.size()) << "the rows after the stop were not left as they were";
  EXPECT_EQ(named, std::vector<std::string>(rowShapes.begin(), rowShapes.begin() + static_cast<long>(handled)));
  for (size_t s = 0; s < shapes.size(); ++s) {
    const std::string file = "Veld\\Shapes\\" + shapes[s] + ".GeoPcDx";
    const size_t times = static_cast<size_t>(
        std::count(rowShapes.begin(), rowShapes.begin() + static_cast<long>(handled), shapes[s]));
    EXPECT_EQ(Backups(file), times) << file;
    if (times == 0) {
      EXPECT_TRUE(Bytes(file) == originals[s]) << file << " was changed";
    } else {
      EXPECT_TRUE(TempFolders::ReadFile(At(file).string() + ".bak") == originals[s]) << file << ": its first backup";
      EXPECT_EQ(Lods(Xml(file))[0], 300) << file;
    }
    EXPECT_FALSE(fs::exists(At(file).string() + ".veldane-new")) << file;
  }
  frmReport::Instance()->close();
}

// A shape whose backup names are all taken, between two others, is asked about in its row's
// turn: No leaves it as it was and names it in the report, Yes puts it in place without a
// backup; the rows around it are edited either way and nothing staged is left.
TEST_F(GeometryEdit, AShapeWithNoFreeBackupNameIsAskedAboutInItsTurn) {
  struct Case {
    int answer;
    bool zeroed;
  };
  for (const Case& c : {Case{ui::vbNo, false}, Case{ui::vbYes, true}}) {
    for (const char* stem : {"a", "full", "b"}) {
      Stock(std::string("Veld\\Shapes\\") + stem + ".bin", Naming(std::string("Veld\\Shapes\\") + stem));
      Stock(std::string("Veld\\Shapes\\") + stem + ".GeoPcDx", Shape({100}));
    }
    const fs::path full = At("Veld\\Shapes\\full.GeoPcDx");
    TempFolders::WriteFile(full.string() + ".bak", "b");
    for (int n = 1; n <= 50; ++n) TempFolders::WriteFile(full.string() + ".bak" + std::to_string(n), "b");
    const std::string before = Bytes("Veld\\Shapes\\full.GeoPcDx");
    frmAssets& w = Open({Row("a.bin"), Row("full.bin"), Row("b.bin")});
    SelectAll(w);
    {
      ui::Script script;
      script.Answer(ui::vbOK).Answer(c.answer, "There is no free backup name");
      if (c.zeroed) script.Answer(ui::vbOK, "Requested changes have been made.");
      w.mnuZero_Click();
      EXPECT_EQ(script.Remaining(), 0u) << c.zeroed;
    }
    EXPECT_EQ(Bytes("Veld\\Shapes\\full.GeoPcDx") != before, c.zeroed);
    EXPECT_EQ(Backups("Veld\\Shapes\\full.GeoPcDx"), 51u);
    EXPECT_EQ(Has(ReportText(), "full.GeoPcDx"), !c.zeroed) << ReportText();
    for (const char* stem : {"a", "b"}) {
      const std::string shape = std::string("Veld\\Shapes\\") + stem + ".GeoPcDx";
      EXPECT_FALSE(Has(Xml(shape), "0.5000000")) << shape;
      EXPECT_EQ(Backups(shape), 1u) << shape;
    }
    for (const auto& e : fs::directory_iterator(At("Veld\\Shapes")))
      EXPECT_EQ(e.path().string().find(".veldane-new"), std::string::npos) << e.path();
    if (frmReport* report = ui::OpenWindow<frmReport>()) report->close();
    NextCase(w);
  }
}
