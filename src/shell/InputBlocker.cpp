/*
 * Swallows held input across the whole application from construction to destruction, as an event
 * filter on the application object beside a busy scope that has its own cursor and filter switched
 * off.
 */
#include "shell/InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
ui::BusyScope::Options NoCursorNoFilter() {
  ui::BusyScope::Options o;
  o.waitCursor = false;
  o.holdInput = false;  // this object is the filter, so a subclass can widen it
  return o;
}
}  // namespace

InputBlocker::InputBlocker() : scope_(NoCursorNoFilter()) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  if (!ui::BusyScope::IsHeldInput(watched, event)) return false;
  event->ignore();
  // True ends Qt's delivery; false lets the event travel on.
  return true;
}
