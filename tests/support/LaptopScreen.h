#pragma once
// A window as a 1366x768 laptop screen with a window manager shows it: fitted as the
// program fits every window at its first show, its inside the room the screen leaves
// once the usual frame (title bar, borders) is counted, whatever frame the test's
// platform draws.
#include <QRect>
#include <QSize>
#include <QWidget>

#include "platform/ScreenFit.h"

namespace laptop {

inline constexpr int kWidth = 1366, kHeight = 768;

// The inside a window may take on the laptop.
inline QSize Room() { return QSize(kWidth - ui::kFrameAllowanceWidth, kHeight - ui::kFrameAllowanceHeight); }

inline void Fit(QWidget* window) {
  const QSize frame = window->frameGeometry().size() - window->size();
  ui::FitToArea(window, QRect(0, 0, Room().width() + frame.width(), Room().height() + frame.height()));
}

}  // namespace laptop
