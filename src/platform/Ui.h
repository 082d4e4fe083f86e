#pragma once
// Small window helpers shared by every window.
#include <QtCore/qnamespace.h>

class QWidget;

namespace ui {

// Window lengths are given in twips: 15 twips are one pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;
inline int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
// Places a control from its left, top, width and height in twips.
void PlaceTwips(QWidget* w, int left, int top, int width, int height);

// The numbers the program's mouse and key events carry: a button 1 (left), 2 (right) or
// 4 (middle), else 0; the shift state, 1 for Shift, 2 for Ctrl and 4 for Alt added
// together; a key's code (letters and digits as their upper-case character, Enter 13,
// Escape 27, the arrows 37 to 40, F1 to F12 112 to 123 …; 0 for a key without one).
int MouseButtonCode(Qt::MouseButton button);
int ShiftCode(Qt::KeyboardModifiers modifiers);
int KeyCode(int qtKey);

}  // namespace ui
