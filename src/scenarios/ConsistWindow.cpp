/*
 * Recognises an Enter press and fetches a window caption from the language table.
 */
#include "scenarios/ConsistWindow.h"

#include <QKeyEvent>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"

namespace consistgrid {

bool IsEnterPress(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool CaptionText(const char* window, long number, std::string& out) {
  // When the lookup yields an empty text, out is overwritten although the result is false.
  return RunStep(window, "Form_Load", [&] { out = LangText(number); }) && !out.empty();
}

}  // namespace consistgrid
