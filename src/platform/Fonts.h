#pragma once
// The fonts the windows use, named once. Controls are laid out in twips for these fonts;
// a window asks for a font by its use, at the size it needs.
#include <QFont>

namespace ui::fonts {

// The windows' own font: labels, lists, dialogs.
inline QFont Window(double points = 8.25) {
  QFont f("MS Sans Serif");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  return f;
}
// Buttons, headings and mail text.
inline QFont Caption(double points = 8.25, bool bold = false) {
  QFont f("Arial");
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}
// Simulator text, grids of names and reports: a fixed-width font.
inline QFont Text(double points = 0) {
  QFont f("Courier New");
  f.setStyleHint(QFont::Monospace);
  if (points > 0) f.setPointSizeF(points);
  return f;
}

}  // namespace ui::fonts
