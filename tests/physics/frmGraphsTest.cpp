// The curve graphs window opened from "Show Graphs" of the physics window on the demo
// locomotives: loading, drawing, Redraw, Clear, Save, Print, the readout and resizing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <filesystem>
#include <string>

#include "assets/AssetWindowFixture.h"
#include "physics/PhysicsDemo.h"
#include "physics/PlotXy.h"
#include "physics/frmGraphs.h"
#include "physics/frmPhysics.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "support/WindowHelpers.h"

namespace {

const std::string kSimulation = "Veldane\\PhysicsDemo\\RailVehicles\\Diesel\\PD66\\Simulation\\";

class GraphsWindow : public AssetWindowTest {
 protected:
  void SetUp() override {
    AssetWindowTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    demo::WritePhysicsStock(Sim());
  }
  void TearDown() override {
    if (frmGraphs* g = ui::OpenWindow<frmGraphs>()) CloseForGood(g);
    if (frmPhysics* p = ui::OpenWindow<frmPhysics>()) CloseForGood(p);
    QLocale::setDefault(QLocale::system());
    AssetWindowTest::TearDown();
  }

  // The physics window on a demo locomotive, then its "Show Graphs".
  frmGraphs& OpenGraphs(const char* blueprint = demo::PhysicsStock::diesel, bool steam = false) {
    frmAssets& w = Open();
    w.VSFG1->SetRows(1);  // this blueprint alone
    w.VSFG1->AddItem("Veldane\tPhysicsDemo\t" + std::string(blueprint) + "\tPD 66\tYes\tx\tcEngineBlueprint\t1");
    SelectAll(w);
    if (steam) w.mnuPhysSteam_Click();
    else w.mnuPhysics_Click();
    frmPhysics* p = ui::OpenWindow<frmPhysics>();
    if (!p) throw std::runtime_error("the physics window did not open");
    EXPECT_TRUE(p->Command3->isEnabled());
    p->Command3->click();
    frmGraphs* g = ui::OpenWindow<frmGraphs>();
    if (!g) throw std::runtime_error("the graphs window did not open");
    return *g;
  }
  std::string Curve(const std::string& name) { return kSimulation + name + ".dcsv"; }
  static std::string Row(const frmGraphs& g, int row) {
    return g.Text1[row]->text().toStdString() + "|" + g.Text2[row]->text().toStdString();
  }
  static bool Near(const QImage& image, double xTwips, double yTwips, const QColor& colour) {
    const int x = static_cast<int>(xTwips / 15.0), y = static_cast<int>(yTwips / 15.0);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (image.valid(x + dx, y + dy) && image.pixelColor(x + dx, y + dy) == colour) return true;
    return false;
  }
};

const char* const kThreePoints =
    "<cCSVContainer><CsvItem>"
    "<cCSVItem><X>0</X><Y>0</Y></cCSVItem><cCSVItem><X>10</X><Y>50</Y></cCSVItem>"
    "<cCSVItem><X>20</X><Y>80</Y></cCSVItem></CsvItem></cCSVContainer>";

}  // namespace

TEST_F(GraphsWindow, ACurveLoadsIntoTheRowsAndIsDrawnInRedRunningOnToTheOrigin) {
  TempFolders::WriteFile(At(Curve("TractiveEffortVsThrottle")), kThreePoints);
  frmGraphs& g = OpenGraphs();
  EXPECT_TRUE(g.Command1->isVisibleTo(&g));
  EXPECT_FALSE(g.Command9->isVisibleTo(&g));
  EXPECT_EQ(g.Command5->text().toStdString(), "text 152");
  g.Command1->click();
  EXPECT_EQ(g.CurrentCurve(), 3);
  EXPECT_EQ(Row(g, 0), "0|0");
  EXPECT_EQ(Row(g, 2), "20|80");
  EXPECT_EQ(Row(g, 3), "|");
  EXPECT_EQ(g.Label2->text().toStdString(), "TractiveEffortVsThrottle Data for PD 66");
  EXPECT_EQ(g.Label1->text().toStdString(), "Throttle");
  EXPECT_EQ(g.Label3->text().toStdString(), "Tractive Effort");
  EXPECT_EQ(g.CurveXMin(), 0);
  EXPECT_EQ(g.CurveXMax(), 20);
  EXPECT_EQ(g.CurveYMax(), 80);
  const plotxy::Labels labels = plotxy::AxisLabels(g.Frame());
  EXPECT_EQ(labels.x[1].toStdString(), "2.00");
  EXPECT_EQ(labels.x.back().toStdString(), "20.00");
  EXPECT_EQ(labels.y.front().toStdString(), "80.0000");
  EXPECT_EQ(labels.y.back().toStdString(), "0.0000");
  // The line through (10, 50) and back to (0, 0), where the unfilled slots lie.
  const plotxy::PlotState& s = g.Frame();
  const double x10 = s.PlotLeft + 0.5 * (s.PlotRight - s.PlotLeft);
  const double y50 = s.PlotBottom - 50.0 / 80.0 * (s.PlotBottom - s.PlotTop);
  EXPECT_TRUE(Near(g.Canvas(), x10, y50, Qt::red));
  EXPECT_EQ(s.LastPlotX, s.PlotLeft);
  EXPECT_EQ(s.LastPlotY, s.PlotBottom);

  // A curve the loco has none of: said, and the curve becomes current all the same.
  frmGraphs::Request without = g.Handed();
  without.curves.erase("TractiveEffortVsSpeedPath");
  g.Take(without);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "No TractiveEffortVsSpeed.dcsv file found for this loco");
    g.Command3->click();
  }
  EXPECT_EQ(g.CurrentCurve(), 4);
  EXPECT_EQ(Row(g, 2), "20|80");
}

TEST_F(GraphsWindow, RedrawTakesTheRowsInGreenAndSaveWritesTheRowsIntoTheFileItWasReadFrom) {
  frmGraphs& g = OpenGraphs();
  const std::string file = Curve("TractiveEffortVsSpeed");
  const std::string original = Bytes(file);
  g.Command3->click();
  EXPECT_EQ(Row(g, 20), "100|19.0476");
  g.Text2[1]->setText("390");
  g.Command7_Click();
  EXPECT_EQ(g.CurvePointY()[2], 390);
  EXPECT_EQ(g.CurveYMax(), 400);
  const plotxy::PlotState& s = g.Frame();
  EXPECT_TRUE(Near(g.Canvas(), s.PlotLeft + 0.05 * (s.PlotRight - s.PlotLeft),
                   s.PlotBottom - (390 - g.CurveYMin()) / (400 - g.CurveYMin()) * (s.PlotBottom - s.PlotTop),
                   QColor(0, 255, 0)));
  EXPECT_EQ(Bytes(file), original);  // Redraw writes nothing

  // The physics window loads another loco meanwhile: Save still writes the curve's own file.
  const std::string steamCurve = "Veldane\\PhysicsDemo\\RailVehicles\\Steam\\Merlin\\Simulation\\TractiveEffortVsCutoff.dcsv";
  frmGraphs::Request other = g.Handed();
  other.curves["TractiveEffortVsSpeedPath"] = Internal(At(steamCurve));
  g.Take(other);
  const std::string steamBytes = Bytes(steamCurve);
  ASSERT_TRUE(g.Command8_Click());
  EXPECT_EQ(Bytes(steamCurve), steamBytes);
  EXPECT_NE(Bytes(file).find(">390</Y>"), std::string::npos);
  EXPECT_EQ(Backups(file), 1u);

  // Clear empties twelve rows; Save then leaves the file byte for byte, with a backup.
  const std::string saved = Bytes(file);
  g.Command5_Click();
  EXPECT_EQ(Row(g, 11), "|");
  EXPECT_EQ(Row(g, 12), "60|171.429");
  EXPECT_EQ(g.Label2->text().toStdString(), "");
  ASSERT_TRUE(g.Command8_Click());
  EXPECT_EQ(Bytes(file), saved);
  EXPECT_EQ(Backups(file), 2u);
}

TEST_F(GraphsWindow, LongCurvesAndEqualValues) {
  frmGraphs& g = OpenGraphs();
  // 120 points: the first 100 are kept, said once; 21 rows show.
  {
    ui::Script script;
    script.Answer(ui::vbOK, "holds 120 points; the first 100 are shown");
    g.Command4->click();
  }
  EXPECT_EQ(g.CurvePointX()[100], 99 * 5.0);
  EXPECT_EQ(g.CurveXMax(), 495);
  EXPECT_FALSE(g.Text1[20]->text().isEmpty());

  // Values all equal and inside 1 to 100: a zero range, reported; the frame stays.
  TempFolders::WriteFile(At(Curve("DynamicBrakeEffortVsSpeed")),
                         "<cCSVItem><X>5</X><Y>1</Y></cCSVItem><cCSVItem><X>5</X><Y>2</Y></cCSVItem>");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Division by zero");
    g.Command2->click();
  }
  EXPECT_EQ(g.CurveXMin(), g.CurveXMax());
}

TEST_F(GraphsWindow, TheSteamSet) {
  frmGraphs& steam = OpenGraphs(demo::PhysicsStock::steam, true);
  EXPECT_FALSE(steam.Command1->isVisibleTo(&steam));
  EXPECT_TRUE(steam.Command9->isVisibleTo(&steam));
  steam.Command9->click();  // BurnRateVsSteamUsageRate fills its rows like the others
  EXPECT_EQ(Row(steam, 0), "0|400");
}

TEST_F(GraphsWindow, TheReadoutResizeAndPrint) {
  TempFolders::WriteFile(At(Curve("TractiveEffortVsThrottle")), kThreePoints);
  frmGraphs& g = OpenGraphs();
  g.Command1->click();
  const double right = g.OuterWidth() - 3500, bottom = g.OuterHeight() - 2500;
  struct Case {
    double x, y;
    const char* xText;
    const char* yText;
  };
  const Case cases[] = {{1500, 1500, " 0", " 80"},
                        {1500 + (right - 1500) / 2, 1500 + (bottom - 1500) / 4, " 10", " 60"},
                        {right, bottom, " 20", " 0"},
                        {1400, 9999, " 20", " 0"}};  // left of the box: unchanged
  for (const Case& c : cases) {
    g.Form_MouseMove(c.x, c.y);
    EXPECT_EQ(g.Label5[0]->text().toStdString(), c.xText) << c.x;
    EXPECT_EQ(g.Label5[1]->text().toStdString(), c.yText) << c.y;
  }

  // A resize draws the fixed frame; the columns follow the right edge.
  g.resize(g.width() - 100, g.height() - 50);
  Settle();
  EXPECT_EQ(g.Frame().PlotXMax, 100);
  EXPECT_EQ(g.Frame().PlotYMin, -2);
  EXPECT_EQ(ui::PixelsToTwips(g.Text1[0]->x()), ui::PixelsToTwips(ui::TwipsToPixels(g.OuterWidth() - 2955)));
  EXPECT_EQ(g.Text2[5]->x(), g.Text1[5]->x() + g.Text1[5]->width() + ui::TwipsToPixels(150));
  EXPECT_EQ(g.CurveXMax(), 20);  // the readout keeps the curve's ranges

  // Print: the question, then the window on the printer (a PDF here); Cancel prints nothing.
  const std::filesystem::path pdf = Program() / "graphs.pdf";
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "switch your printer to Landscape");
    g.Command13_Click();
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "switch your printer to Landscape").Print(true, Internal(pdf));
    g.Command13_Click();
  }
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(TempFolders::ReadFile(pdf).substr(0, 4), "%PDF");
}

// The window keeps its design tops where it has the room; on a low screen (a 768-pixel
// laptop less the title bar and task bar) the rows and Redraw, Save and Print move
// closer together and all stay above the readout row, which stays inside the window.
TEST_F(GraphsWindow, OnALowScreenTheRowsAndButtonsStayAboveTheReadout) {
  frmGraphs& g = OpenGraphs();
  const int designHeight = g.height();
  EXPECT_EQ(g.Text1[20]->y(), ui::TwipsToPixels(1560 + 450 * 20));
  EXPECT_EQ(g.Command13->y(), ui::TwipsToPixels(12360));
  for (const int height : {700, 640}) {
    g.resize(g.width(), height);
    Settle();
    ASSERT_LT(height, designHeight);
    const int readoutTop = g.Label5[0]->y();
    EXPECT_LE(readoutTop + g.Label5[0]->height(), g.height()) << height;
    for (int i = 1; i < frmGraphs::kRows; ++i)
      EXPECT_LE(g.Text1[i - 1]->geometry().bottom(), g.Text1[i]->y()) << height << " row " << i;
    EXPECT_LE(g.Text1[20]->geometry().bottom(), g.Command7->y()) << height;
    EXPECT_LE(g.Command7->geometry().bottom(), g.Command8->y()) << height;
    EXPECT_LE(g.Command8->geometry().bottom(), g.Command13->y()) << height;
    EXPECT_LE(g.Command13->geometry().bottom(), readoutTop) << height;
    EXPECT_GE(g.Text1[20]->height(), 15) << height;  // still a row one can read
  }
  g.resize(g.width(), designHeight);
  Settle();
  EXPECT_EQ(g.Text1[20]->y(), ui::TwipsToPixels(1560 + 450 * 20));
  EXPECT_EQ(g.Text1[20]->height(), ui::TwipsToPixels(375));
  EXPECT_EQ(g.Command13->y(), ui::TwipsToPixels(12360));
}

TEST_F(GraphsWindow, ARowBoxHoldingWhatACurveCannotKeepIsNamedAndNeitherDrawnNorSaved) {
  frmGraphs& g = OpenGraphs();
  const std::string file = Curve("TractiveEffortVsSpeed");
  const std::string original = Bytes(file);
  g.Command3->click();
  const double y4 = g.CurvePointY()[4];
  struct Case {
    QLineEdit* box;
    const char* typed;
    const char* refusal;
  };
  const Case cases[] = {
      {g.Text2[3], "abc", "of row 4\" holds \"abc\", which is not a number."},
      {g.Text1[5], "1e41", "of row 6\" holds 1e41: it takes a number from"},
      {g.Text2[0], "1,5", "of row 1\" holds \"1,5\", which is not a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString kept = c.box->text();
    c.box->setText(c.typed);
    {
      ui::Script script;
      script.Answer(ui::vbOK, c.refusal);
      g.Command7_Click();
      script.Answer(ui::vbOK, c.refusal);
      EXPECT_FALSE(g.Command8_Click());
      EXPECT_EQ(script.Remaining(), 0u);
    }
    EXPECT_EQ(g.CurvePointY()[4], y4) << "nothing redrawn";
    EXPECT_EQ(Bytes(file), original) << "nothing saved";
    EXPECT_EQ(Backups(file), 0u);
    c.box->setText(kept);
  }
  g.Text2[3]->setText("2.5e2");
  g.Command7_Click();
  EXPECT_EQ(g.CurvePointY()[4], 250);
  ASSERT_TRUE(g.Command8_Click());
  EXPECT_NE(Bytes(file).find(">2.5e2</Y>"), std::string::npos);
}
