#pragma once
// Every window exists at most once: it is created (its load runs) on first use, shown
// modeless or modal as its opener decides, and unloaded (destroyed) by its own close.
// Showing a window that is already open only brings it forward.
//
// A window that another window opens with inputs takes them as one request value, handed
// to its constructor: `ui::ShowModeless<frmPhysics>(request)`. The request is used only
// when the window is created; showing an open window brings it forward and hands nothing
// over, as a window reads its inputs only when it loads. A request handed over by move
// reaches the window's constructor without a copy (a scenario text can be 20 MB).
//
// A window that hands a result back to its opener (a dialog's answer) declares it as
// `struct Result` and keeps it in a value it shares with the opener, since the window is
// destroyed when it closes: `std::shared_ptr<const Result> HandBack() const`. The opener
// takes that share before the show and reads it afterwards; ShowModalFor does both.
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>

namespace ui {

template <class W>
QPointer<W>& WindowSlot() {
  static QPointer<W> slot;
  return slot;
}

// The open instance of W, or nullptr.
template <class W>
W* OpenWindow() {
  return WindowSlot<W>().data();
}

// The one instance of W, created when none is open. The window is destroyed when it
// closes, so the next use creates (and loads) it again.
template <class W, class... Request>
W* LoadWindow(Request&&... request) {
  QPointer<W>& slot = WindowSlot<W>();
  if (!slot) {
    W* window = new W(std::forward<Request>(request)...);
    window->setAttribute(Qt::WA_DeleteOnClose);
    slot = window;
  }
  return slot.data();
}

// Shows the window modeless (created when needed) and returns at once.
template <class W, class... Request>
W* ShowModeless(Request&&... request) {
  W* window = LoadWindow<W>(std::forward<Request>(request)...);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

// Shows `window` modal and returns when it has closed. A window already visible
// modeless is only brought forward (the windowing layer refuses to make an open
// window modal).
inline void RunModal(QWidget* window) {
  if (window->isVisible()) {
    window->raise();
    window->activateWindow();
    return;
  }
  QPointer<QWidget> guard(window);
  window->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  if (guard) loop.exec();
}

// Creates (when needed) and shows the window modal; returns when it has closed.
template <class W, class... Request>
void ShowModal(Request&&... request) {
  RunModal(LoadWindow<W>(std::forward<Request>(request)...));
}

// Shows the window modal like ShowModal and returns the result it handed back (a
// default Result when it was already open and only brought forward, or closed without
// an answer).
template <class W, class... Request>
typename W::Result ShowModalFor(Request&&... request) {
  W* window = LoadWindow<W>(std::forward<Request>(request)...);
  const bool wasVisible = window->isVisible();
  const std::shared_ptr<const typename W::Result> result = window->HandBack();
  RunModal(window);
  return wasVisible ? typename W::Result{} : *result;
}

}  // namespace ui
