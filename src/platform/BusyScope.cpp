#include "platform/BusyScope.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/FileOpsSync.h"

namespace ui {

namespace {

BusyScope* g_current = nullptr;
std::vector<QPointer<QWidget>> g_pendingCloses;  // windows to close when the last scope ends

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

// Closes `window` from the event loop of `level` (the one running the handler whose
// command ended), never from a loop the handler runs after its command: a message box
// that tells how the command ended. A window closed there is deleted under that box and
// under its own handler, which goes on when the box returns. So while a deeper loop
// runs, the close waits and looks again.
void CloseOnceBackAt(const QPointer<QWidget>& window, int level, int delayMs = 0) {
  if (!window) return;
  constexpr int kLookAgainMs = 50;
  QTimer::singleShot(delayMs, window.data(), [window, level] {
    if (!window) return;
    if (QThread::currentThread()->loopLevel() > level) CloseOnceBackAt(window, level, kLookAgainMs);
    else window->close();
  });
}

}  // namespace

// The one filter for all open scopes; it judges an event by every open scope.
class BusyScope::InputFilter : public QObject {
 public:
  InputFilter() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputFilter() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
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
  // open one meanwhile) takes its answers.
  if (QWidget* modal = QApplication::activeModalWidget())
    if (Inside(watched, modal)) return false;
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
  g_current = this;
  if (!QCoreApplication::instance()) return;
  if (holdInput_ && !g_filter) g_filter = new InputFilter();
  if (options.waitCursor && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
  }
}

BusyScope::~BusyScope() {
  fileops::EndSyncBatch();
  if (cursor_) QGuiApplication::restoreOverrideCursor();
  // Scopes end in the reverse order of their start; the outer one is current again.
  if (g_current == this) g_current = outer_;
  if (!g_current && g_filter) {
    delete g_filter;
    g_filter = nullptr;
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
  for (BusyScope* s = g_current; s; s = s->outer_) {
    s->RequestAbort();
    if (s->stop_) s->stop_();
  }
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
