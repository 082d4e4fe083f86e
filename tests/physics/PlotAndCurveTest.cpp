// The plotting module on an image, the curve file's reading and write-back, and Str.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "physics/CurveFile.h"
#include "physics/PlotXy.h"
#include "platform/RuntimeError.h"
#include "platform/VbStr.h"

namespace {

// A surface of outer size 15000 x 10000 twips: the box from (1500, 1500) to (11500, 7500),
// pixels 100 to 766 across and 100 to 500 down.
struct Canvas {
  QImage image{1000, 667, QImage::Format_RGB32};
  plotxy::Surface surface{&image, 15000, 10000, QFont()};
  QColor At(double xTwips, double yTwips) const {
    return image.pixelColor(static_cast<int>(xTwips / 15.0), static_cast<int>(yTwips / 15.0));
  }
  // True when the colour lies at the point or next to it (lines fall on whole pixels).
  bool Near(double xTwips, double yTwips, const QColor& colour) const {
    const int x = static_cast<int>(xTwips / 15.0), y = static_cast<int>(yTwips / 15.0);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (image.valid(x + dx, y + dy) && image.pixelColor(x + dx, y + dy) == colour) return true;
    return false;
  }
};

class PlotXyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetSharedState();
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

std::vector<std::string> Texts(const std::vector<QString>& labels) {
  std::vector<std::string> out;
  for (const QString& l : labels) out.push_back(l.toStdString());
  return out;
}

}  // namespace

TEST_F(PlotXyTest, TheFrameItsLabelsAndItsBox) {
  Canvas c;
  plotxy::PlotAxes(c.surface, 0, 100, -2, 2, 10, 10);
  const plotxy::PlotState& s = c.surface.frame;
  EXPECT_EQ(s.PlotLeft, 1500);
  EXPECT_EQ(s.PlotTop, 1500);
  EXPECT_EQ(s.PlotRight, 11500.0f);
  EXPECT_EQ(s.PlotBottom, 7500.0f);
  EXPECT_EQ(s.LastPlotX, -100);
  const plotxy::Labels labels = plotxy::AxisLabels(s);
  EXPECT_EQ(Texts(labels.x), (std::vector<std::string>{"0.00", "10.00", "20.00", "30.00", "40.00", "50.00", "60.00",
                                                       "70.00", "80.00", "90.00", "100.00"}));
  EXPECT_EQ(labels.y.front().toStdString(), "2.0000");
  EXPECT_EQ(labels.y[1].toStdString(), "1.6000");
  EXPECT_EQ(labels.y.back().toStdString(), "-2.0000");
  plotxy::PlotAxes(c.surface, 0, 2000, 0, 1, 4, 4);
  EXPECT_EQ(plotxy::AxisLabels(c.surface.frame).x[3].toStdString(), "1,500.00");  // the user's grouping

  // The box's edges are black, the inside between grid lines is the background.
  plotxy::PlotAxes(c.surface, 0, 100, -2, 2, 10, 10);
  EXPECT_TRUE(c.Near(1500, 4000, Qt::black));
  EXPECT_TRUE(c.Near(6000, 7500, Qt::black));
  EXPECT_EQ(c.At(1500 + 500, 1500 + 150), QColor(152, 245, 255));
}

TEST_F(PlotXyTest, LongTickLabelsStayLeftOfTheBox) {
  Canvas c;
  plotxy::PlotAxes(c.surface, 0, 100, 19.0476, 400, 10, 10);
  ASSERT_EQ(plotxy::AxisLabels(c.surface.frame).y[1].toStdString(), "361.9048");
  // Inside the box, between its left edge and the first vertical grid line and between
  // two horizontal ones, nothing but the background: no label reaches in.
  const QColor background(152, 245, 255);
  for (int row = 0; row < 10; ++row) {
    const int top = 100 + row * 40;
    for (int y = top + 3; y < top + 37; ++y)
      for (int x = 103; x < 160; ++x)
        ASSERT_EQ(c.image.pixelColor(x, y), background) << "pixel " << x << "," << y;
  }
  // Each label still stands left of the box: there is text in the margin.
  bool inked = false;
  for (int y = 100; y < 115 && !inked; ++y)
    for (int x = 0; x < 99 && !inked; ++x) inked = c.image.pixelColor(x, y) != background;
  EXPECT_TRUE(inked);
}

TEST_F(PlotXyTest, SegmentsJoinThePointsThatAreNotBelowTheMinima) {
  Canvas c;
  plotxy::PlotAxes(c.surface, 0, 10, 0, 10, 10, 10);
  const uint32_t red = plotxy::Rgb(255, 0, 0);
  // The first point only starts the line; a point below a minimum is passed over.
  plotxy::PlotSegment(c.surface, 1, 1, red);
  EXPECT_EQ(c.surface.frame.LastPlotX, 2500);
  EXPECT_EQ(c.surface.frame.LastPlotY, 6900);
  plotxy::PlotSegment(c.surface, 0.5, -3, red);
  EXPECT_EQ(c.surface.frame.LastPlotX, 2500);
  plotxy::PlotSegment(c.surface, 2, 2, red);
  EXPECT_EQ(c.surface.frame.LastPlotX, 3500);
  EXPECT_EQ(c.surface.frame.LastPlotY, 6300);
  EXPECT_TRUE(c.Near(3000, 6600, Qt::red));  // on the segment from (1, 1) to (2, 2)
  // Beyond the maxima a point is drawn outside the box, unclipped.
  plotxy::PlotSegment(c.surface, 11, 2, red);
  EXPECT_EQ(c.surface.frame.LastPlotX, 12500);
  EXPECT_TRUE(c.Near(12000, 6300, Qt::red));
  // A series: every slot from 1 on.
  plotxy::PlotAxes(c.surface, 0, 10, 0, 10, 10, 10);
  plotxy::PlotSeries(c.surface, {99, 5, 10}, {99, 5, 10}, red);
  EXPECT_EQ(c.surface.frame.LastPlotX, 11500);
  EXPECT_TRUE(c.Near(9000, 3000, Qt::red));

  // A zero range raises error 11 to the caller.
  plotxy::PlotAxes(c.surface, 5, 5, 0, 10, 10, 10);
  try {
    plotxy::PlotSegment(c.surface, 5, 1, red);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 11);
  }
}

TEST(CurveFile, ReadingFindsEachRecordsOwnValues) {
  const std::string text =
      "<cCSVContainer><CCSVItem><X>9</X><Y>9</Y></CCSVItem>"  // not a record: case counts
      "<CsvItem><cCSVItem><X>0</X><Y>12.5 kN</Y></cCSVItem>"
      "<cCSVItem><X>abc</X></cCSVItem>"  // no Y of its own
      "<cCSVItem><X>1,5</X><Y>-2e1</Y></cCSVItem>"
      "</CsvItem></cCSVContainer>";
  const std::vector<curvefile::Point> points = curvefile::ReadPoints(text);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].yText, "12.5 kN");
  EXPECT_EQ(points[0].y, 12.5);
  EXPECT_EQ(points[1].xText, "abc");
  EXPECT_EQ(points[1].x, 0);
  EXPECT_EQ(points[1].yText, "");
  EXPECT_EQ(points[2].x, 1);
  EXPECT_EQ(points[2].y, -20);
  EXPECT_TRUE(curvefile::ReadPoints("<cCSVContainer/>").empty());
}

TEST(CurveFile, WriteBackKeepsEachRowInItsRecord) {
  const std::string three =
      "<a>\r\n<cCSVItem><X d:type=\"sFloat32\">100.125</X>  <Y>1</Y></cCSVItem>\r\n"
      "<cCSVItem><X>2</X><Y>2</Y></cCSVItem>\r\n<cCSVItem><X>3</X><Y>3</Y></cCSVItem>\r\n</a>";
  struct Case {
    const char* name;
    std::vector<curvefile::Row> rows;
    std::string expected;
  };
  const Case cases[] = {
      {"the rows as read", {{"100.125", "1"}, {"2", "2"}, {"3", "3"}}, three},
      {"shorter values",
       {{"7", ""}, {"2", "20"}},
       "<a>\r\n<cCSVItem><X d:type=\"sFloat32\">7</X>  <Y></Y></cCSVItem>\r\n"
       "<cCSVItem><X>2</X><Y>20</Y></cCSVItem>\r\n<cCSVItem><X>3</X><Y>3</Y></cCSVItem>\r\n</a>"},
      {"an empty X ends it",
       {{"1", "1"}, {"", "5"}, {"9", "9"}},
       "<a>\r\n<cCSVItem><X d:type=\"sFloat32\">1</X>  <Y>1</Y></cCSVItem>\r\n"
       "<cCSVItem><X>2</X><Y>2</Y></cCSVItem>\r\n<cCSVItem><X>3</X><Y>3</Y></cCSVItem>\r\n</a>"},
      {"more rows than records",
       {{"1", "1"}, {"2", "2"}, {"30", "30"}, {"4", "4"}, {"5", "5"}},
       "<a>\r\n<cCSVItem><X d:type=\"sFloat32\">1</X>  <Y>1</Y></cCSVItem>\r\n"
       "<cCSVItem><X>2</X><Y>2</Y></cCSVItem>\r\n<cCSVItem><X>30</X><Y>30</Y></cCSVItem>\r\n</a>"},
  };
  for (const Case& c : cases) EXPECT_EQ(curvefile::WriteBack(three, c.rows), c.expected) << c.name;
}

TEST(VbStr, WritesSinglesAsTheClassicStrDoes) {
  const std::pair<float, const char*> cases[] = {
      {0.5f, " .5"},          {-0.5f, "-.5"},          {0.0f, " 0"},         {100.0f, " 100"},
      {1234.5678f, " 1234.568"}, {-12.25f, "-12.25"},  {1e7f, " 1E+07"},     {12345678.0f, " 1.234568E+07"},
      {0.0001f, " .0001"},    {0.00001f, " 1E-05"},    {-2.5e-6f, "-2.5E-06"}, {9999999.0f, " 9999999"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(vb::Str(value), text) << value;
}
