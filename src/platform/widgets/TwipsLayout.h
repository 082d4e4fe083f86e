#pragma once
// Control geometry kept in twips (15 to a pixel at 96 dpi), as the windows' layout rules
// compute it: each control's left, top, width and height are remembered exactly (the
// rules work in fractions of a pixel) and the control is placed in whole pixels. A
// window that lays itself out on resize keeps one of these and writes its rules against
// it.
#include <unordered_map>

class QWidget;

namespace ui {

class TwipsLayout {
 public:
  struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };

  // The control's geometry as last set here, else as it stands (relative to its parent).
  Rect Get(const QWidget* control) const;
  void Place(QWidget* control, double left, double top, double width, double height);
  void SetLeft(QWidget* control, double twips);
  void SetTop(QWidget* control, double twips);
  // A negative width or height is refused as a control refuses it (run-time error 380).
  void SetWidth(QWidget* control, double twips);
  void SetHeight(QWidget* control, double twips);

 private:
  void Apply(QWidget* control);
  std::unordered_map<const QWidget*, Rect> rects_;
};

}  // namespace ui
