#pragma once
// The window parts the two consist builders (frmConsistBuilder, frmQD) share beside their
// commands (ConsistGrid.h): their opening, the Enter of their search box and their
// captions from the language table.
#include <QPointer>
#include <string>

#include "platform/SingleWindow.h"

class QEvent;

namespace consistgrid {

// Shows the window modeless, running `load` once it is made and shown; an open one is
// only brought forward. It ends in front with the focus once loaded, whatever its load
// told the user meanwhile; nullptr when the load closed it.
template <class W>
W* ShowLoaded(void (W::*load)()) {
  if (W* open = ui::OpenWindow<W>()) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  QPointer<W> window = ui::ShowModeless<W>();
  (window->*load)();
  if (window && window->isVisible()) {
    window->raise();
    window->activateWindow();
  }
  return window.data();
}

// Whether `event` is a press of Enter (either key).
bool IsEnterPress(const QEvent* event);

// Language text `number` for a caption, a failure reported as `window`'s Form_Load's;
// false when there is none (the design caption stays).
bool CaptionText(const char* window, long number, std::string& out);

}  // namespace consistgrid
