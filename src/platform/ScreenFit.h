#pragma once
// Every top-level window opens inside the available area of its screen (the desktop
// less its panels): a window designed larger than the screen is made smaller, its
// minimum size included, and one that would lie partly off the screen is moved onto it.
// The windows' own resize rules then lay their controls out for the size they got.
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// The room a window manager's frame usually takes around a window (title bar and
// borders), used before the window has a frame of its own.
inline constexpr int kFrameAllowanceWidth = 8;
inline constexpr int kFrameAllowanceHeight = 36;

// Where a window of `size` (at `position`, its frame not counted) goes inside `available`.
QRect FittedGeometry(const QRect& available, QPoint position, QSize size, QSize frame);
// Fits one window now (before it is shown).
void FitToScreen(QWidget* window);
// Fits one window into `available` as FitToScreen fits it into its screen (a test's
// laptop screen).
void FitToArea(QWidget* window, const QRect& available);
// From now on every top-level window is fitted when it is first shown (the program
// turns this on at its start).
void FitWindowsToScreen(bool on = true);

}  // namespace ui
