#include "shell/InputBlocker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

InputBlocker::InputBlocker() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  // A message box or dialog the work itself shows (it is modal, and nothing else can
  // open one meanwhile) takes its answers.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    for (QObject* o = watched; o; o = o->parent())
      if (o == modal) return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::Close:
      event->ignore();
      return true;
    default:
      return false;
  }
}
