#pragma once
// Input and event helpers for tests of windows: a left click in a widget's middle, and
// letting posted events and deferred deletions run.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Lets posted events and deferred deletions run (three rounds: a deletion may post more).
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// A left click (press and release) at `at` in the widget, sent straight to it.
inline void ClickAt(QWidget* w, const QPointF& at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

// A left click (press and release) in the middle of the widget, sent straight to it.
inline void Click(QWidget* w) { ClickAt(w, QPointF(w->width() / 2.0, w->height() / 2.0)); }
