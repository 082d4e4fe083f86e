#pragma once
// x/y line graphs drawn straight onto a window's persistent image: a framed plot box
// with a dotted grid and tick labels, and data series as joined segments in a colour of
// the caller's choice. The frame of the last PlotAxes on a surface (its `frame`) is the
// frame every later segment on it is drawn in.
//
// Positions are twips in the window's drawing coordinates (origin at the top-left of its
// inner area); the box lies 1500 twips from the left and top and 3500 and 2500 twips from
// the window's outer right and bottom edges.
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

class QImage;

namespace plotxy {

struct PlotState {
  double PlotLeft = 0;
  int32_t PlotTop = 0;
  float PlotRight = 0, PlotBottom = 0;
  double PlotXMin = 0, PlotXMax = 0, PlotYMin = 0, PlotYMax = 0;
  double PlotXDivisions = 0;
  int16_t PlotYDivisions = 0;
  double LastPlotX = 0, LastPlotY = 0;  // -100: no point drawn since PlotAxes
  bool operator==(const PlotState&) const = default;
};

// What a window draws on: its image and size, and the frame drawn on it last.
struct Surface {
  QImage* image = nullptr;  // the window's persistent drawing (its inner area, pixels)
  int outerWidth = 0;       // the window's outer size, twips
  int outerHeight = 0;
  QFont font;               // the window's font, for the labels
  PlotState frame{};        // set by PlotAxes, followed by PlotSegment
};

constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
constexpr uint32_t kBackground = Rgb(152, 245, 255);

// The tick labels of a frame: x from the left edge to the right, y from the top down.
struct Labels {
  std::vector<QString> x, y;
};
Labels AxisLabels(const PlotState& s);

// Sets up the frame from the surface's size and the ranges, clears the image and draws
// box, grid and labels (x with 2 decimals, y with 4, in the user's number format).
void PlotAxes(Surface& s, double xMin, double xMax, double yMin, double yMax, double xDivisions, int16_t yDivisions);
// Joins the point to the last one drawn, in the colour (RGB as 0x00BBGGRR); a point below
// either minimum is skipped. A zero range raises error 11.
void PlotSegment(Surface& s, double x, double y, uint32_t colour);
// Every pair x[i], y[i] for i from 1 to the last index of x (index 0 is not used).
void PlotSeries(Surface& s, const std::vector<double>& x, const std::vector<double>& y, uint32_t colour);

}  // namespace plotxy
