// The busy guard: input that arrives while a command waits reaches no command, except
// the widgets the scope lets through; the cursor, the re-entry flag and the Abort hook.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <thread>

#include "platform/BusyScope.h"
#include "platform/WindowExit.h"
#include "platform/Worker.h"
#include "support/WindowInput.h"

namespace {

// A click as the window system delivers it: press and release, queued.
void PostClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                 Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                 Qt::NoButton, Qt::NoModifier));
}

void PostKey(QWidget* w, Qt::Key key, const QString& text) {
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

struct Window {
  QWidget top;
  QPushButton* command = new QPushButton("Run", &top);
  QPushButton* stop = new QPushButton("Stop", &top);
  QLineEdit* box = new QLineEdit(&top);
  int runs = 0, stops = 0;
  Window() {
    auto* layout = new QVBoxLayout(&top);
    layout->addWidget(command);
    layout->addWidget(stop);
    layout->addWidget(box);
    QObject::connect(command, &QPushButton::clicked, [this] { ++runs; });
    QObject::connect(stop, &QPushButton::clicked, [this] { ++stops; });
    top.show();
    QCoreApplication::processEvents();
  }
};

}  // namespace

TEST(BusyScope, InputDuringAWaitReachesNoCommand) {
  Window w;
  {
    ui::BusyScope busy;
    EXPECT_TRUE(ui::BusyScope::Active());
    PostClick(w.command);
    PostKey(w.box, Qt::Key_A, "a");
    busy.LetEventsRun();
    EXPECT_EQ(w.runs, 0);
    EXPECT_EQ(w.box->text(), "");
  }
  EXPECT_FALSE(ui::BusyScope::Active());
  // The same input once the work has ended runs the command.
  w.box->setFocus();
  PostClick(w.command);
  PostKey(w.box, Qt::Key_A, "a");
  QCoreApplication::processEvents();
  EXPECT_EQ(w.runs, 1);
  EXPECT_EQ(w.box->text(), "a");
}

TEST(BusyScope, AShortcutDuringAWaitStartsNothing) {
  Window w;
  int triggered = 0;
  QAction action(&w.top);
  QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
  const QKeySequence key(Qt::CTRL | Qt::Key_O);
  auto press = [&] {
    QShortcutEvent shortcut(key, 0);
    QCoreApplication::sendEvent(&action, &shortcut);
  };
  press();
  ASSERT_EQ(triggered, 1) << "the shortcut runs its command when nothing waits";
  ui::BusyScope busy;
  press();
  EXPECT_EQ(triggered, 1);
}

TEST(BusyScope, TheNamedWidgetsStillTakeInputAndStopTheWork) {
  Window w;
  ui::BusyScope::Options options;
  options.allowed = {w.stop};
  ui::BusyScope busy(options);
  QObject::connect(w.stop, &QPushButton::clicked, [&] { busy.RequestAbort(); });
  PostClick(w.command);
  PostClick(w.stop);
  busy.LetEventsRun();
  EXPECT_EQ(w.runs, 0);
  EXPECT_EQ(w.stops, 1);
  EXPECT_TRUE(busy.AbortRequested());
}

TEST(BusyScope, ScopesNestAndPutTheCursorBack) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  int last = -1;
  {
    ui::BusyScope::Options options;
    options.progress = [&](int percent) { last = percent; };
    ui::BusyScope outer(options);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      ui::BusyScope inner;
      EXPECT_EQ(ui::BusyScope::Current(), &inner);
    }
    EXPECT_EQ(ui::BusyScope::Current(), &outer);
    EXPECT_TRUE(ui::BusyScope::Active());
    outer.Progress(40);
  }
  EXPECT_EQ(last, 40);
  EXPECT_FALSE(ui::BusyScope::Active());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A loop over many small steps lets events run at each step; the scope passes them on
// to the event loop at a bounded rate, the first at once: asks within the gap since the
// last run let none run (a gap of an hour, so however slowly the asks come), the first
// ask once the gap has passed lets them run.
TEST(BusyScope, EventsRunAtABoundedRateWhenTheLoopAsksAtEveryStep) {
  using std::chrono::milliseconds;
  ui::BusyScope busy;
  int posted = 0, ran = 0;
  auto post = [&] {
    ++posted;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
  };
  post();
  busy.LetEventsRunEvery(std::chrono::hours(1));
  EXPECT_EQ(ran, 1);  // the first call lets them run
  post();
  for (int i = 0; i < 100; ++i) busy.LetEventsRunEvery(std::chrono::hours(1));
  EXPECT_EQ(ran, 1);  // within the gap since the last time
  std::this_thread::sleep_for(milliseconds(2));  // at least that long
  busy.LetEventsRunEvery(milliseconds(1));
  EXPECT_EQ(ran, 2);
  for (int i = 0; i < 100; ++i) busy.LetEventsRunEvery(std::chrono::hours(1));
  post();
  busy.LetEventsRunEvery(std::chrono::hours(1));
  EXPECT_EQ(ran, 2) << "the run at the end of a short gap starts the next long one";
  EXPECT_EQ(posted, 3);
}

// A shared step that asks for events while it runs on a worker asks for nothing: the
// window thread's next ask still lets its events run at once.
TEST(BusyScope, AStepOnAWorkerHoldsBackNoWindowEvents) {
  ui::BusyScope busy;
  int ran = 0;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
  std::thread worker([] {
    for (int i = 0; i < 10; ++i) ui::LetEventsRunWhileBusy();
  });
  worker.join();
  EXPECT_EQ(ran, 0);  // the worker ran none of the window's events
  ui::LetEventsRunWhileBusy();
  EXPECT_EQ(ran, 1);
}

// Closing a window while a command holds input is taken as its Stop, and the window
// closes once the command has ended: nothing is dropped silently.
TEST(BusyScope, ACloseDuringTheWorkStopsItAndClosesTheWindowAfterwards) {
  QDialog dialog;
  dialog.show();
  QCoreApplication::processEvents();
  int stops = 0;
  {
    ui::BusyScope busy({.stop = [&stops] { ++stops; }});
    PostKey(&dialog, Qt::Key_Escape, "");
    busy.LetEventsRun();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(busy.AbortRequested());
    EXPECT_TRUE(dialog.isVisible()) << "the work is still running";
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog.isVisible());
}

// A window shown modal runs a job whose batches write to it, and is closed while the job
// runs: by the window system (its title bar, Alt+F4), by its own Exit button or Exit menu
// entry (its shortcut), or by a deletion asked for some other way. The job stops, every
// batch still finds the window, and the window goes once the command has ended. Its Exit
// is known by what it does (it closes its window), named nowhere else.
TEST(BusyScope, AModalWindowClosedDuringItsJobGoesOnlyOnceTheJobHasStopped) {
  enum class Close { kWindowSystem, kExit, kExitEntry, kDeletion };
  for (const Close how : {Close::kWindowSystem, Close::kExit, Close::kExitEntry, Close::kDeletion}) {
    SCOPED_TRACE(static_cast<int>(how));
    auto* top = new QWidget;
    top->setAttribute(Qt::WA_DeleteOnClose);
    top->setWindowModality(Qt::ApplicationModal);
    auto* exit = new QPushButton("Exit", top);
    auto* shown = new QLineEdit(top);
    auto* layout = new QVBoxLayout(top);
    layout->addWidget(exit);
    layout->addWidget(shown);
    ui::ClosesItsWindow(exit);
    auto* exitEntry = new QAction("E&xit", top);
    exitEntry->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    top->addAction(exitEntry);
    ui::ClosesItsWindow(exitEntry, top);
    top->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), top);
    const QPointer<QWidget> window(top);
    constexpr int kItems = 100000;
    int taken = 0, takenWithoutWindow = 0;
    {
      ui::BusyScope busy;
      work::RunJob<int>(
          busy,
          [](work::Channel<int>& out) {
            for (int i = 0; i < kItems && !out.Stopped(); ++i) {
              out.Report(i);
              std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
          },
          [&](std::vector<int>& items) {
            if (!window) {
              ++takenWithoutWindow;
              return;
            }
            if (taken == 0) {
              if (how == Close::kWindowSystem) PostWindowSystemClose(top);
              else if (how == Close::kExit) PostClick(exit);
              else if (how == Close::kExitEntry) {
                // What the shortcut map hands the entry when its keys are pressed.
                QShortcutEvent shortcut(exitEntry->shortcut(), 0);
                QCoreApplication::sendEvent(exitEntry, &shortcut);
              }
              else QTimer::singleShot(0, top, [top] { top->deleteLater(); });  // asked from an event
            }
            taken += static_cast<int>(items.size());
            shown->setText(QString::number(items.back()));
          });
      EXPECT_EQ(takenWithoutWindow, 0) << "a batch came after the window had gone";
      EXPECT_LT(taken, kItems) << "the close stopped the job";
      EXPECT_TRUE(window) << "the window stays until the command has ended";
    }
    for (int i = 0; i < 20 && window; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(window) << "the window went once the command had ended";
    delete window.data();
  }
}
