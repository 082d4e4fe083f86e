#pragma once
// The fixture of the main menu's folder and housekeeping commands: a program folder, a
// simulator folder with Source and Assets, the main window started; a command chosen
// from its entry (a hidden entry through its launcher, as showing it would choose it).
#include <QAction>
#include <QCoreApplication>
#include <filesystem>
#include <functional>

#include "platform/SingleWindow.h"
#include "routetools/WhenOpen.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/WindowHelpers.h"

class MenuCommandTest : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    std::filesystem::create_directories(Sim() / "Source");
    std::filesystem::create_directories(Sim() / "Assets");
    StartEditor();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  // Chooses the menu entry: a shown one must be enabled, a hidden one is launched as
  // its entry would launch it once shown.
  static void Choose(const char* entry) {
    QAction* action = frmEditor::Get().Entry(entry);
    ASSERT_TRUE(action && frmEditor::LauncherBuilt(entry)) << entry;
    if (action->isVisible()) {
      EXPECT_TRUE(action->isEnabled()) << entry;
      action->trigger();
    } else {
      frmEditor::Get().Launch(entry);
    }
    Settle();
  }
  // Chooses the entry and runs `inside` once window W is shown (closing it after, when
  // `inside` left it open); true when it was shown modal.
  template <class W>
  bool FromEntry(const char* entry, const std::function<void(W*)>& inside) {
    bool modal = false;
    WhenOpen<W>([&](W* w) {
      modal = w->isModal();
      inside(w);
      if (ui::OpenWindow<W>()) ui::OpenWindow<W>()->close();
    });
    Choose(entry);
    return modal;
  }
  template <class W>
  static void CloseIfOpen() {
    if (W* w = ui::OpenWindow<W>()) CloseForGood(w);
  }
};
