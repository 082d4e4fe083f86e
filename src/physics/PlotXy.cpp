/*
 * Turns data values into lines on a surface's image. PlotAxes comes first: it stores the box
 * position and the value ranges in the surface's frame and marks that no point has been drawn.
 * PlotSegment then reads that frame to place a point and stores the point as the start of the next
 * segment, so the order of calls shapes the curve. Geometry stays in twips until At turns it into
 * pixels at the moment of drawing.
 */
#include "physics/PlotXy.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <algorithm>

#include "platform/RuntimeError.h"

namespace plotxy {
namespace {

constexpr double kTwipsPerPixel = 1440.0 / 96.0;

QPointF At(double xTwips, double yTwips) { return {xTwips / kTwipsPerPixel, yTwips / kTwipsPerPixel}; }

// Red is the low byte, so 0x000000FF is pure red, the reverse of Qt's own QRgb order.
QColor Colour(uint32_t rgb) { return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff); }

QPen Pen(uint32_t rgb, Qt::PenStyle style) {
  QPen pen(Colour(rgb));
  pen.setWidth(1);
  pen.setCosmetic(true);
  pen.setStyle(style);
  return pen;
}

// Text with its top-left corner at the point, its background left as it is.
void Label(QPainter& p, const Surface& s, double xTwips, double yTwips, const QString& text) {
  const QFontMetricsF metrics(s.font);
  p.drawText(At(xTwips, yTwips) + QPointF(0, metrics.ascent()), text);
}

}  // namespace

void PlotAxes(Surface& s, double xMin, double xMax, double yMin, double yMax, double xDivisions, int16_t yDivisions) {
  PlotState& st = s.frame;
  st.PlotLeft = 1500;
  st.PlotBottom = static_cast<float>(s.outerHeight - 2500);
  st.PlotRight = static_cast<float>(s.outerWidth - 3500);
  st.PlotTop = 1500;
  st.PlotXMin = xMin;
  st.PlotXMax = xMax;
  st.PlotYMin = yMin;
  st.PlotYMax = yMax;
  st.PlotXDivisions = xDivisions;
  st.PlotYDivisions = yDivisions;
  st.LastPlotX = -100;
  st.LastPlotY = -100;
  // The frame is complete by now, so a surface without an image still gets one that PlotSegment
  // can calculate with.
  if (!s.image || s.image->isNull()) return;
  s.image->fill(Colour(kBackground));
  QPainter p(s.image);
  p.setFont(s.font);
  p.setPen(Pen(0, Qt::SolidLine));
  p.drawRect(QRectF(At(st.PlotLeft, st.PlotBottom), At(st.PlotRight, st.PlotTop)).normalized());
  p.setPen(Pen(0, Qt::DotLine));
  const Labels labels = AxisLabels(st);
  const double xPitch = (st.PlotRight - st.PlotLeft) / st.PlotXDivisions;
  // Ten divisions give eleven lines, as both edges count. AxisLabels uses the same loop bounds,
  // which keeps labels.x[i - 1] in range.
  for (int i = 1; i <= st.PlotXDivisions + 1; ++i) {
    const double x = st.PlotLeft + (i - 1) * xPitch;
    p.drawLine(At(x, st.PlotBottom), At(x, st.PlotTop));
    Label(p, s, x - 120, st.PlotBottom + 200, labels.x[static_cast<size_t>(i - 1)]);
  }
  const double yPitch = (st.PlotBottom - st.PlotTop) / static_cast<double>(st.PlotYDivisions);
  for (int j = 1; j <= st.PlotYDivisions + 1; ++j) {
    const double y = st.PlotTop + (j - 1) * yPitch;
    p.drawLine(At(st.PlotRight, y), At(st.PlotLeft, y));
    // At 550 twips left of the box as a short label stands; a longer one ends before the
    // box's edge instead of running into the plot.
    const QString& text = labels.y[static_cast<size_t>(j - 1)];
    // A label wider than 490 twips moves left: one of 900 starts at 1500 - 60 - 900 = 540 instead
    // of 950.
    const double width = QFontMetricsF(s.font).horizontalAdvance(text) * kTwipsPerPixel;
    Label(p, s, std::max(0.0, std::min(st.PlotLeft - 550, st.PlotLeft - 60 - width)), y - 50, text);
  }
}

Labels AxisLabels(const PlotState& st) {
  Labels labels;
  const QLocale locale;
  const double xValuePitch = (st.PlotXMax - st.PlotXMin) / st.PlotXDivisions;
  for (int i = 1; i <= st.PlotXDivisions + 1; ++i)
    labels.x.push_back(locale.toString(st.PlotXMin + (i - 1) * xValuePitch, 'f', 2));
  const double yValuePitch = (st.PlotYMax - st.PlotYMin) / static_cast<double>(st.PlotYDivisions);
  for (int j = 1; j <= st.PlotYDivisions + 1; ++j)
    labels.y.push_back(locale.toString(st.PlotYMax - (j - 1) * yValuePitch, 'f', 4));
  return labels;
}

void PlotSegment(Surface& s, double x, double y, uint32_t colour) {
  PlotState& st = s.frame;
  // A skipped point leaves LastPlotX and LastPlotY alone, so the next accepted point is joined to
  // the one before the gap.
  if (x - st.PlotXMin < 0 || y - st.PlotYMin < 0) return;
  if (st.PlotXMax == st.PlotXMin || st.PlotYMax == st.PlotYMin) throw RuntimeError(11);
  const double px = (x - st.PlotXMin) / (st.PlotXMax - st.PlotXMin) * (st.PlotRight - st.PlotLeft) + st.PlotLeft;
  // Image y grows downward, hence the subtraction: with a box from 1500 to 11500 and a range of 0
  // to 40, y = 10 lands at 11500 - 0.25 * 10000 = 9000.
  const double py = st.PlotBottom - (y - st.PlotYMin) / (st.PlotYMax - st.PlotYMin) * (st.PlotBottom - st.PlotTop);
  // The first point after PlotAxes draws nothing; it is only remembered as a start.
  if (st.LastPlotX != -100 && st.LastPlotY != -100 && s.image && !s.image->isNull()) {
    QPainter p(s.image);
    p.setPen(Pen(colour, Qt::SolidLine));
    p.drawLine(At(st.LastPlotX, st.LastPlotY), At(px, py));
  }
  st.LastPlotX = px;
  st.LastPlotY = py;
}

void PlotSeries(Surface& s, const std::vector<double>& x, const std::vector<double>& y, uint32_t colour) {
  for (size_t i = 1; i < x.size() && i < y.size(); ++i) PlotSegment(s, x[i], y[i], colour);
}

}  // namespace plotxy
