#pragma once
// The curve graphs window: one curve of the engine simulation the physics window loaded
// last, as a graph and as two columns of values (X and Y, one row per point, 21 rows).
// The physics window hands it the locomotive and the curve files its passes found (a
// Request; again, to the open window, after each pass). A curve button reads its .dcsv
// file and draws it in red; Redraw draws the rows in green; Save writes the rows back into the
// file the curve was read from, with a backup; Print prints the window as it shows;
// the pointer's data coordinates show under the columns.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "physics/PhysicsText.h"
#include "physics/PlotXy.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmGraphs : public QWidget {
  Q_OBJECT

 public:
  // The locomotive the physics window loaded and the curve files its passes found.
  struct Request {
    std::string stockName;       // in the graph titles
    bool steam = false;          // the steam curves' buttons, else the diesel and electric ones
    physics::CurvePaths curves;  // by name ("TractiveEffortVsSpeedPath" …): full .dcsv paths
  };
  frmGraphs();
  explicit frmGraphs(Request request);
  // The physics window's newer request, for the open window: the next curve button reads
  // its curves and name (the buttons shown stay as the window loaded them).
  void Take(Request request) { request_ = std::move(request); }
  const Request& Handed() const { return request_; }

  static constexpr int kRows = 21;
  static constexpr int kSlots = 100;

  QPushButton* Command1 = nullptr;   // TractiveEffortVsThrottle
  QPushButton* Command2 = nullptr;   // DynamicBrakeEffortVsSpeed
  QPushButton* Command3 = nullptr;   // TractiveEffortVsSpeed
  QPushButton* Command4 = nullptr;   // TractiveEffortVFieldDivertProportion
  QPushButton* Command5 = nullptr;   // Clear
  QPushButton* Command6 = nullptr;   // Exit
  QPushButton* Command7 = nullptr;   // Redraw
  QPushButton* Command8 = nullptr;   // Save .DCSV File
  QPushButton* Command9 = nullptr;   // BurnRateVsSteamUsageRate
  QPushButton* Command10 = nullptr;  // ConditionChangeVsTemp
  QPushButton* Command11 = nullptr;  // TractiveEffortLinearVsSpeed
  QPushButton* Command12 = nullptr;  // TractiveEffortVsCutoff
  QPushButton* Command13 = nullptr;  // Print
  std::array<QLineEdit*, kRows> Text1{};  // X column
  std::array<QLineEdit*, kRows> Text2{};  // Y column
  QLabel* Label1 = nullptr;  // x quantity
  QLabel* Label2 = nullptr;  // graph title
  QLabel* Label3 = nullptr;  // y quantity
  std::array<QLabel*, 2> Label5{};  // pointer readout x, y

  void Form_Load();
  // The curve buttons: curve numbers 1 to 8 as the window numbers them.
  void CurveButton(int curve);
  void Command7_Click();  // Redraw
  void Command5_Click();  // Clear
  bool Command8_Click();  // Save; true when the file was replaced
  void Command13_Click(); // Print
  void Command6_Click();  // Exit
  // The readout for a pointer at (x, y), twips in the window's drawing coordinates.
  void Form_MouseMove(double xTwips, double yTwips);
  void Form_Resize();

  // The window's state, for its tests.
  int16_t CurrentCurve() const { return currentCurve_; }
  const std::string& CurveText() const { return curveText_; }
  const std::string& CurvePath() const { return curvePath_; }
  const std::vector<double>& CurvePointX() const { return pointX_; }
  const std::vector<double>& CurvePointY() const { return pointY_; }
  double CurveXMin() const { return xMin_; }
  double CurveXMax() const { return xMax_; }
  double CurveYMin() const { return yMin_; }
  double CurveYMax() const { return yMax_; }
  const QImage& Canvas() const { return canvas_; }
  const plotxy::PlotState& Frame() const { return surface_.frame; }  // the frame drawn last
  // The window's outer size in twips, as the plot frame reads it.
  int OuterWidth() const;
  int OuterHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Request request_;
  // True when every box of the curve's rows holds a number; else the first that does not
  // is named to the user.
  bool RowsAreNumbers();
  plotxy::Surface& Surface();  // the canvas at the window's size, with its frame
  void FitColumnAbove(int bottom);
  void Plot(uint32_t colour);
  void Ranges(const std::vector<std::string>& xTexts, const std::vector<std::string>& yTexts);

  int16_t currentCurve_ = 0;
  std::string curveText_;
  std::string curvePath_;  // the file the current curve was read from
  std::vector<double> pointX_, pointY_;  // slots 1 to 100 (0 unused)
  double xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
  QImage canvas_;
  plotxy::Surface surface_;
};
