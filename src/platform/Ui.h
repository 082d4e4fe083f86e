#pragma once
// Small window helpers shared by every window.
class QWidget;

namespace ui {

// Window lengths are given in twips: 15 twips are one pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;
inline int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
// Places a control from its left, top, width and height in twips.
void PlaceTwips(QWidget* w, int left, int top, int width, int height);

}  // namespace ui
