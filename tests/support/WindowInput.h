#pragma once
// Input and event helpers for tests of windows: a left click in a widget's middle, the
// window system's close, and letting posted events and deferred deletions run.
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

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

// The close the window system sends when the user presses a window's title-bar close
// button or Alt+F4: a spontaneous close event to the window's handle, queued, or handed
// over now (as it is when it arrives while events run).
inline void PostWindowSystemClose(QWidget* w) {
  auto* close = new QCloseEvent;
  QSpontaneKeyEvent::setSpontaneous(close);
  QCoreApplication::postEvent(w->windowHandle(), close);
}
inline void SendWindowSystemClose(QWidget* w) {
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  QCoreApplication::sendEvent(w->windowHandle(), &close);
}

// A left click in the middle of the widget as the window system delivers it: press and
// release, spontaneous, handed over now.
inline void UserClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  for (QMouseEvent* e : {&press, &release}) {
    QSpontaneKeyEvent::setSpontaneous(e);
    QCoreApplication::sendEvent(w, e);
  }
}
