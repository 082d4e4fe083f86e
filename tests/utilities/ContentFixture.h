#pragma once
// The content lister's and the content editor's tests: the standard program folder, a
// simulator folder holding the demo's lister route, the main window started, and
// helpers to reach the lister route's files and close the windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "foundation/SharedState.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/WindowHelpers.h"
#include "textures/frmGFX2.h"
#include "utilities/UtilitiesDemo.h"
#include "utilities/frmContent.h"
#include "utilities/frmEdCont.h"

class ContentTest : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    demo::WriteContentCases(Sim());
    StartEditor();
  }
  void TearDown() override {
    if (frmEdCont* w = ui::OpenWindow<frmEdCont>()) CloseForGood(w);
    if (frmContent* w = ui::OpenWindow<frmContent>()) CloseForGood(w);
    if (frmGFX2* w = ui::OpenWindow<frmGFX2>()) CloseForGood(w);
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  std::filesystem::path Routes() const { return Sim() / "Content" / "Routes"; }
  // A file of the lister route, by its path below the route folder ("Networks/Tracks.bin").
  std::filesystem::path RouteFile(const std::string& relative) const { return Routes() / demo::kListerRoute / relative; }
  std::filesystem::path ScenarioFile(const std::string& name) const {
    return RouteFile("Scenarios") / demo::kListerScenario / name;
  }
};
