#include "platform/BusyScope.h"
#include "platform/WindowExit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/FileOpsSync.h"

namespace ui {

namespace {

BusyScope* g_current = nullptr;
std::vector<QPointer<QWidget>> g_pendingCloses;  // windows to close when the last scope ends
// The modal window active when each open scope began, innermost last: the window whose
// command runs (its input is held like any other), not a box the work shows.
std::vector<QPointer<QWidget>> g_ownModals;
// Windows whose close waits for their handler to return: a scope the handler opens
// meanwhile (its next step) starts stopped.
std::vector<QPointer<QWidget>> g_closing;
// The windows open when the outermost scope began, and those of them whose deletion was
// asked for meanwhile (deleted when the last scope has ended).
std::vector<QPointer<QWidget>> g_keptWindows;
std::vector<QPointer<QWidget>> g_deletionsHeld;
// The property naming a control its window's Exit (ClosesItsWindow, ExitOfWindow): for a
// menu entry, the window it closes.
constexpr char kExitOfWindow[] = "veldaneExitOfWindow";

// The user asks to close a window: the window manager's close button, or Escape in a
// dialog (which a dialog takes as Cancel).
bool IsCloseRequest(QObject* watched, const QEvent* event) {
  if (!watched || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Close) return event->spontaneous() && widget->isWindow();
  if (event->type() == QEvent::KeyPress)
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape && qobject_cast<QDialog*>(widget->window());
  return false;
}

bool IsInputEvent(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

bool Inside(const QObject* object, const QObject* container) {
  for (const QObject* o = object; o; o = o->parent())
    if (o == container) return true;
  return false;
}

bool Contains(const std::vector<QPointer<QWidget>>& windows, const QObject* window) {
  for (const QPointer<QWidget>& w : windows)
    if (w && w == window) return true;
  return false;
}

// A deletion of a window the command may still write to (one open when the outermost
// scope began) waits until the last scope has ended: true when `event` is one and is
// held; `first` tells whether it is the first held for that window.
bool HoldsDeletion(QObject* watched, const QEvent* event, bool& first) {
  first = false;
  if (event->type() != QEvent::DeferredDelete || !watched || !watched->isWidgetType()) return false;
  if (!Contains(g_keptWindows, watched)) return false;
  first = !Contains(g_deletionsHeld, watched);
  if (first) g_deletionsHeld.emplace_back(static_cast<QWidget*>(watched));
  return true;
}

// The window whose Exit (ClosesItsWindow, ExitOfWindow) the held `event` presses, or
// nullptr: a left click let go over the button, Space or Enter while it has the focus,
// its shortcut, or the shortcut of a menu entry.
QWidget* ExitPressed(QObject* watched, const QEvent* event) {
  if (auto* entry = qobject_cast<QAction*>(watched)) {
    QWidget* window = WindowItCloses(entry);
    return event->type() == QEvent::Shortcut && window && entry->isEnabled() ? window : nullptr;
  }
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (!button || !WindowItCloses(button) || !button->isEnabled() || !button->isVisible()) return nullptr;
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      return mouse->button() == Qt::LeftButton && button->rect().contains(mouse->position().toPoint())
                 ? button->window()
                 : nullptr;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<const QKeyEvent*>(event)->key();
      return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ? button->window() : nullptr;
    }
    case QEvent::Shortcut:
      return button->window();
    default:
      return nullptr;
  }
}

// Closes `window` from the event loop of `level` (the one running the handler whose
// command ended), never from a loop the handler runs after its command: a message box
// that tells how the command ended. A window closed there is deleted under that box and
// under its own handler, which goes on when the box returns. So while a deeper loop
// runs, the close waits and looks again.
// A deletion held while the command ran waits the same way.
void OnceBackAt(const QPointer<QWidget>& window, int level, void (*step)(QWidget*), int delayMs = 0) {
  if (!window) return;
  constexpr int kLookAgainMs = 50;
  QTimer::singleShot(delayMs, window.data(), [window, level, step] {
    if (!window) return;
    if (QThread::currentThread()->loopLevel() > level) OnceBackAt(window, level, step, kLookAgainMs);
    else step(window.data());
  });
}
void CloseOnceBackAt(const QPointer<QWidget>& window, int level) {
  if (!Contains(g_closing, window.data())) g_closing.push_back(window);
  OnceBackAt(window, level, [](QWidget* w) {
    std::erase_if(g_closing, [w](const QPointer<QWidget>& c) { return !c || c == w; });
    w->close();
  });
}
void DeleteOnceBackAt(const QPointer<QWidget>& window, int level) {
  // Deleted at once from the loop's own timer (no handler of the window runs there): a
  // deletion asked for again would be dropped as one already asked for.
  OnceBackAt(window, level, [](QWidget* w) { delete w; });
}

}  // namespace

// The one filter for all open scopes; it judges an event by every open scope.
class BusyScope::InputFilter : public QObject {
 public:
  // Every open scope's Abort, and its Stop.
  static void StopAll() {
    for (BusyScope* s = g_current; s; s = s->outer_) {
      s->RequestAbort();
      if (s->stop_) s->stop_();
    }
  }

  InputFilter() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputFilter() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (bool first = false; HoldsDeletion(watched, event, first)) {
      // The window is going: its command's work stops, as at a close.
      if (first) StopAll();
      return true;
    }
    if (!IsInputEvent(event)) return false;
    bool holding = false;
    for (const BusyScope* s = g_current; s; s = s->outer_) holding |= s->holdInput_;
    if (!holding) return false;
    if (watched && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      for (const BusyScope* s = g_current; s; s = s->outer_) {
        for (const QPointer<QWidget>& a : s->allowed_)
          if (a && Inside(widget, a)) return false;
        if (s->allowDialogs_ && qobject_cast<QDialog*>(widget->window())) return false;
      }
    }
    if (!BusyScope::IsHeldInput(watched, event)) return false;
    if (IsCloseRequest(watched, event)) BusyScope::CloseWhenDone(static_cast<QWidget*>(watched)->window());
    else if (QWidget* window = ExitPressed(watched, event)) BusyScope::CloseWhenDone(window);
    event->ignore();
    return true;
  }
};

namespace {
QObject* g_filter = nullptr;  // the InputFilter while any scope is open
}  // namespace

bool BusyScope::IsHeldInput(QObject* watched, QEvent* event) {
  if (!IsInputEvent(event)) return false;
  // Input reaches a window first and is handed on to the widget it is for, where it is
  // judged: the window itself lets it pass.
  if (watched && watched->isWindowType()) return false;
  // A message box or dialog the work itself shows (it is modal, and nothing else can
  // open one meanwhile) takes its answers; a window shown modal whose command runs does
  // not.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (!Contains(g_ownModals, modal) && Inside(watched, modal)) return false;
  }
  return true;
}

BusyScope::BusyScope() : BusyScope(Options{}) {}

BusyScope::BusyScope(Options options)
    : outer_(g_current),
      holdInput_(options.holdInput),
      allowDialogs_(options.allowDialogs),
      progress_(std::move(options.progress)),
      stop_(std::move(options.stop)) {
  for (QWidget* w : options.allowed)
    if (w) allowed_.emplace_back(w);
  // The files the command writes as one of many reach the disk together at its end.
  fileops::BeginSyncBatch();
  const bool outermost = !g_current;
  g_current = this;
  // A step of a command whose window the user closed during an earlier step.
  for (const QPointer<QWidget>& w : g_closing) abort_ = abort_ || !w.isNull();
  if (!QCoreApplication::instance()) return;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    g_ownModals.emplace_back(QApplication::activeModalWidget());
    if (outermost) {
      g_keptWindows.clear();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) g_keptWindows.emplace_back(w);
    }
  }
  // The filter holds the input while a scope holds it, and the kept windows' deletion
  // while any scope is open.
  if (!g_filter) g_filter = new InputFilter();
  if (options.waitCursor && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
  }
}

BusyScope::~BusyScope() {
  fileops::EndSyncBatch();
  if (cursor_) QGuiApplication::restoreOverrideCursor();
  if (g_current == this && qobject_cast<QApplication*>(QCoreApplication::instance()) && !g_ownModals.empty())
    g_ownModals.pop_back();
  // Scopes end in the reverse order of their start; the outer one is current again.
  if (g_current == this) g_current = outer_;
  if (!g_current && g_filter) {
    delete g_filter;
    g_filter = nullptr;
  }
  if (!g_current) {
    g_ownModals.clear();
    g_keptWindows.clear();
  }
  if (!g_current && !g_deletionsHeld.empty()) {
    // The deletions held are asked for again once the handler that opened the scope has
    // returned.
    const int level = QThread::currentThread()->loopLevel();
    for (const QPointer<QWidget>& window : g_deletionsHeld) DeleteOnceBackAt(window, level);
    g_deletionsHeld.clear();
  }
  if (!g_current && !g_pendingCloses.empty()) {
    // After the command has returned: its window closes as the user asked.
    const int level = QThread::currentThread()->loopLevel();
    for (const QPointer<QWidget>& window : g_pendingCloses) CloseOnceBackAt(window, level);
    g_pendingCloses.clear();
  }
}

void BusyScope::CloseWhenDone(QWidget* window) {
  if (!window) return;
  bool known = false;
  for (const QPointer<QWidget>& w : g_pendingCloses) known = known || w == window;
  if (!known) g_pendingCloses.emplace_back(window);
  InputFilter::StopAll();
}

void ExitOfWindow(QWidget* button) {
  if (button) button->setProperty(kExitOfWindow, QVariant::fromValue(QPointer<QObject>()));
}

void ClosesItsWindow(QAbstractButton* button) {
  if (!button) return;
  ExitOfWindow(button);
  QObject::connect(button, &QAbstractButton::clicked, button, [button] { button->window()->close(); });
}

void ClosesItsWindow(QAction* entry, QWidget* window) {
  if (!entry || !window) return;
  entry->setProperty(kExitOfWindow, QVariant::fromValue(QPointer<QObject>(window)));
  QObject::connect(entry, &QAction::triggered, window, [window] { window->close(); });
}

QWidget* WindowItCloses(const QObject* control) {
  if (!control) return nullptr;
  const QVariant mark = control->property(kExitOfWindow);
  if (!mark.isValid()) return nullptr;
  // A button closes the window it lies in; an entry the window it was made for.
  if (const auto* widget = qobject_cast<const QWidget*>(control)) return widget->window();
  return qobject_cast<QWidget*>(mark.value<QPointer<QObject>>().data());
}

void BusyScope::RequestAbort() {
  abort_ = true;
  for (AbortHook* h = hooks_; h; h = h->outer_) h->hook_();
}

BusyScope::AbortHook::AbortHook(BusyScope& scope, std::function<void()> hook)
    : scope_(scope), hook_(std::move(hook)), outer_(scope.hooks_) {
  scope_.hooks_ = this;
}

BusyScope::AbortHook::~AbortHook() {
  // Hooks end in the reverse order of their start (each lives in a frame of the window's
  // thread inside the one before it).
  scope_.hooks_ = outer_;
}

bool BusyScope::Active() { return g_current != nullptr; }
BusyScope* BusyScope::Current() { return g_current; }

void BusyScope::LetEventsRun() {
  lastEvents_ = std::chrono::steady_clock::now();
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BusyScope::LetEventsRunEvery(std::chrono::milliseconds gap) {
  if (lastEvents_ != std::chrono::steady_clock::time_point{} && std::chrono::steady_clock::now() - lastEvents_ < gap)
    return;
  LetEventsRun();
}

void LetEventsRunWhileBusy() {
  // With no guard open nothing holds the user's input back: running events here could
  // start a second command inside this one, so it does nothing. Nor does a shared step
  // run on a worker: the window's events are the window thread's to run, and a run
  // counted here would hold back that thread's next one.
  if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread()) return;
  if (BusyScope* busy = BusyScope::Current()) busy->LetEventsRunEvery();
}

void BusyScope::Progress(int percent) {
  if (progress_) progress_(percent);
}

void BusyScope::Allow(QWidget* widget) {
  if (widget) allowed_.emplace_back(widget);
}

}  // namespace ui
