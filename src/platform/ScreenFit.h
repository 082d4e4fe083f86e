#pragma once
// Every top-level window opens inside the available area of its screen (the desktop
// less its panels): a window designed larger than the screen is made smaller, its
// minimum size included, and one that would lie partly off the screen is moved onto it.
// The windows' own resize rules then lay their controls out for the size they got.
#include <QRect>
#include <functional>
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
// turns this on at its start). Where the window manager then places and frames it is
// looked at once more when the window is first drawn: a frame reaching past the area
// (the window manager's placement, a frame taller than the usual one, a position kept
// from an earlier run) is moved onto it, made smaller where it must. For that look the
// frame counts as at least the usual one, so a thinner frame never lets the title bar
// a window manager would draw start above the area. A frame that later comes to lie
// above the area (where its title bar cannot be grabbed) is moved down onto it.
void FitWindowsToScreen(bool on = true);

// The area windows are fitted into in place of their screen's available area (a test's
// laptop screen); a null rect: the screen's again.
void SetFittingArea(const QRect& area);
// A test's stand-in for the window manager: called with each window right after its
// first show was fitted, where a window manager places the window it is given.
void SetWindowManagerStandIn(std::function<void(QWidget*)> place);

}  // namespace ui
