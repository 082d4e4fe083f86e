#pragma once
// What the scenario editor's window tests share: the editor's start state for a test,
// and the closing of every window it may have left open (an editor with changes closes
// without its question).
#include <QApplication>

#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/SingleWindow.h"
#include "scenarios/dlgTips.h"
#include "scenarios/EditorState.h"
#include "scenarios/frmCorvistan.h"
#include "support/WindowHelpers.h"

namespace editortest {

inline void StartClean() {
  ResetSharedState();
  QApplication::setQuitOnLastWindowClosed(false);
}

inline void CloseEditorWindows() {
  CloseForGood(ui::OpenWindow<dlgTips>());
  if (frmCorvistan* w = ui::OpenWindow<frmCorvistan>()) {
    CorvistanState().ScenarioChanged = false;
    CloseForGood(w);
  }
  CloseForGood(ui::OpenWindow<frmReport>());
  ResetSharedState();
}

}  // namespace editortest
