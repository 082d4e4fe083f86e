#pragma once
// The route and scenario grids of the scenario windows as a test uses them: a left press
// on a row, as the user makes it, and the row showing a name.
#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <string>

#include "platform/widgets/FlexGrid.h"

namespace scenariogridtest {

// A left press on data row `row` of a grid (its mouse row); -1 presses below the rows.
inline void Press(FlexGrid* grid, long row) {
  QTableView* view = grid->View();
  QApplication::processEvents();
  QPoint at(5, view->viewport()->height() - 2);
  if (row >= 1) at = view->visualRect(view->model()->index(static_cast<int>(row - 1), 0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &press);
  QApplication::sendEvent(view->viewport(), &release);
}

// The data row whose first cell is `name`; -1 when none is.
inline long RowNamed(FlexGrid* grid, const std::string& name) {
  for (long r = 1; r < grid->Rows(); ++r)
    if (grid->TextMatrix(r, 0) == name) return r;
  return -1;
}

}  // namespace scenariogridtest
