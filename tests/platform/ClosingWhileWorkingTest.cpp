// Windows closed by the user while their long work runs, with real message boxes (not a
// script): the close stops the work, the window closes once its command has ended (after
// the box telling how it ended), nothing is deleted twice or under its own handler, and
// the program's settings are written afterwards.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/frmCheckQD.h"
#include "shell/EditorFixture.h"
#include "shell/MainEditor.h"
#include "shell/Preferences.h"
#include "shell/frmEditor.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

// Message boxes are shown for real while it lives (no script): each is answered with its
// default button as soon as it is up, and its text is kept.
class RealBoxes {
 public:
  RealBoxes() {
    ui::Script::SetStrict(false);
    look_.setInterval(5);
    QObject::connect(&look_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts_.push_back(cp1252::FromQString(box->text()));
      QAbstractButton* answer = box->defaultButton();
      if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
      if (answer) answer->click();
    });
    look_.start();
  }
  ~RealBoxes() { ui::Script::SetStrict(true); }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  QTimer look_;
  std::vector<std::string> texts_;
};

// Lets events and deferred deletions run until `done` holds or two seconds have passed.
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

class ClosingWhileWorking : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
    StartEditor();
  }
  void TearDown() override { Settle(); }
};

// One window with long work: how it is opened (its menu entry), the hook through which
// the test closes it at the work's first row (`close` is the user's close), the work
// (answering how many rows it listed) and whether the window is still open.
struct LongWork {
  const char* window;
  std::function<QWidget*()> open;
  std::function<void(QWidget&, std::function<void()> close)> closeAtFirstRow;
  std::function<long(QWidget&)> run;
  std::function<bool()> isOpen;
};

// The row of window W, opened from the main menu's `entry`, whose `RowAdded` hook is
// called as its work lists each row.
template <class W>
LongWork WorkOf(const char* window, const char* entry, std::function<long(W&)> run) {
  return {window,
          [entry] {
            QAction* action = frmEditor::Get().Entry(entry);
            EXPECT_TRUE(action && action->isEnabled()) << entry;
            if (action) action->trigger();
            return static_cast<QWidget*>(ui::OpenWindow<W>());
          },
          [](QWidget& w, std::function<void()> close) {
            static_cast<W&>(w).RowAdded = [close](long row) {
              if (row == 1) close();
            };
          },
          [run](QWidget& w) { return run(static_cast<W&>(w)); },
          [] { return ui::OpenWindow<W>() != nullptr; }};
}

TEST_F(ClosingWhileWorking, EachWindowClosedInTheMiddleOfItsWorkStopsClosesAndTheSettingsAreWritten) {
  const std::string assets = Internal(Sim() / "Assets");
  const LongWork table[] = {
      WorkOf<frmAssets>("frmAssets", "mnuAE",
                        [assets](frmAssets& a) {
                          a.Text2->setText(cp1252::ToQString(paths::DisplayText(assets)));
                          const long before = a.VSFG1->Rows();
                          a.Command1_Click();  // Add to List; ends with a box telling how far it got
                          return ui::OpenWindow<frmAssets>() ? a.VSFG1->Rows() - before : -1;
                        }),
      WorkOf<frmCheckQD>("frmCheckQD", "mnuCheckQD",
                         [](frmCheckQD& q) {
                           q.Command7_Click();  // List All QD Consists; asks first
                           return ui::OpenWindow<frmCheckQD>() ? q.Grid2->Rows() - 1 : -1;
                         }),
  };
  for (const LongWork& work : table) {
    SCOPED_TRACE(work.window);
    QWidget* w = work.open();
    ASSERT_NE(w, nullptr);
    QPointer<QWidget> window(w);
    bool closed = false;
    work.closeAtFirstRow(*w, [&closed, window] {
      closed = true;
      ui::BusyScope::CloseWhenDone(window.data());
    });
    long listed = 0;
    {
      RealBoxes boxes;
      listed = work.run(*w);
      EXPECT_TRUE(closed) << "the work listed no row to close it at";
      EXPECT_TRUE(RunUntil([&] { return window.isNull(); })) << "the window closes once its command has ended";
    }
    EXPECT_FALSE(work.isOpen());
    EXPECT_EQ(listed, 1) << "the close stopped the work after the row in hand";
    // The program goes on: its settings are written as it ends.
    fs::remove(Program() / "Veldanepreferences.txt");
    mainEditor::StoreSettings();
    EXPECT_TRUE(fs::exists(Program() / "Veldanepreferences.txt"));
  }
}

}  // namespace
