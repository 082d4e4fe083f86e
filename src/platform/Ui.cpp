/*
 * Turns the program's twips into widget pixels, and Qt's buttons, modifiers and keys into the
 * plain numbers its events carry; the functions keep no state, and input without a number gives 0.
 */
#include "platform/Ui.h"

#include <QWidget>

namespace ui {

void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
  // Each value is divided by 15 and cut toward zero on its own, so left 10 with width 20 gives 0
  // and 1, though 30 twips make 2.
  w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

}  // namespace ui

namespace ui {

int MouseButtonCode(Qt::MouseButton button) {
  return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : button == Qt::MiddleButton ? 4 : 0;
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
  // Separate bits, so Shift with Alt gives 5; other modifiers add nothing.
  return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
         ((modifiers & Qt::AltModifier) ? 4 : 0);
}

int KeyCode(int qtKey) {
  // Qt numbers these keys by their ASCII characters, so they pass unchanged.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  // Relies on Qt numbering F1 to F12 consecutively: F5 gives 112 + 4 = 116.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

}  // namespace ui
