#pragma once
// The scenario editor's values as tests read and set them: those of the open editor; with
// none open, those the last editor had as it ended, with what the next opening takes over
// (a write to them changes no editor: an editor's values are its own).
#include <QEvent>
#include <QObject>

#include "platform/SingleWindow.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/frmCorvistan.h"

namespace editorstate {

// Keeps an editor's values as it is deleted.
class KeepAtEnd : public QObject {
 public:
  explicit KeepAtEnd(frmCorvistanState& last) : last_(last) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DeferredDelete)
      if (auto* editor = qobject_cast<frmCorvistan*>(watched)) last_ = editor->State();
    return false;
  }

 private:
  frmCorvistanState& last_;
};

}  // namespace editorstate

inline frmCorvistanState& CorvistanState() {
  static frmCorvistanState last;
  static editorstate::KeepAtEnd keeper(last);
  if (frmCorvistan* open = ui::OpenWindow<frmCorvistan>()) {
    open->removeEventFilter(&keeper);
    open->installEventFilter(&keeper);
    return open->State();
  }
  static_cast<CorvistanCarried&>(last) = frmCorvistan::Carried();
  return last;
}
