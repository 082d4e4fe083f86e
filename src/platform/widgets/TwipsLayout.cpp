/*
 * Each setter takes the control's rectangle from Get, changes one side, stores the result in
 * rects_ and lets Apply round it to pixels. Rounding touches only the widget, so 100 twips show as
 * 7 pixels while Get still returns 100, and repeated layouts don't drift.
 */
#include "platform/widgets/TwipsLayout.h"

#include <QWidget>
#include <cmath>

#include "platform/RuntimeError.h"
#include "platform/Ui.h"

namespace ui {

TwipsLayout::Rect TwipsLayout::Get(const QWidget* control) const {
  const auto it = rects_.find(control);
  if (it != rects_.end()) return it->second;
  const QRect g = control->geometry();
  // Nothing is stored here, so a control not yet placed keeps reporting its live geometry.
  return {double(PixelsToTwips(g.x())), double(PixelsToTwips(g.y())), double(PixelsToTwips(g.width())),
          double(PixelsToTwips(g.height()))};
}

void TwipsLayout::Place(QWidget* control, double left, double top, double width, double height) {
  rects_[control] = {left, top, width, height};
  Apply(control);
}

void TwipsLayout::Apply(QWidget* control) {
  const Rect& r = rects_[control];
  auto px = [](double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); };
  control->setGeometry(px(r.left), px(r.top), px(r.width), px(r.height));
}

void TwipsLayout::SetLeft(QWidget* control, double twips) {
  Rect r = Get(control);
  r.left = twips;
  rects_[control] = r;
  Apply(control);
}

void TwipsLayout::SetTop(QWidget* control, double twips) {
  Rect r = Get(control);
  r.top = twips;
  rects_[control] = r;
  Apply(control);
}

void TwipsLayout::SetWidth(QWidget* control, double twips) {
  // Tested before anything is stored, so a refused width leaves both the record and the control as
  // they were.
  if (twips < 0) throw RuntimeError(errnum::kInvalidPropertyValue);
  Rect r = Get(control);
  r.width = twips;
  rects_[control] = r;
  Apply(control);
}

void TwipsLayout::SetHeight(QWidget* control, double twips) {
  if (twips < 0) throw RuntimeError(errnum::kInvalidPropertyValue);
  Rect r = Get(control);
  r.height = twips;
  rects_[control] = r;
  Apply(control);
}

}  // namespace ui
