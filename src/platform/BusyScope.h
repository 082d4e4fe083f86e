#pragma once
// The one busy guard. While a command works and lets window events run (so its windows
// repaint), a BusyScope shows the wait cursor and holds back the user's input from every
// window, except the message boxes and dialogs the work itself shows (modal) and the
// widgets the scope names (a Stop button, a wait window with Cancel). Commands test
// ui::BusyScope::Active() to refuse a second start while one runs. An optional progress
// hook and an Abort request let a window show how far the work is and stop it.
//
//   ui::BusyScope busy;                 // wait cursor, input held
//   for (...) { ...; busy.LetEventsRun(); if (busy.AbortRequested()) break; }
//
// Scopes nest: input is held while any open scope holds it, and what any open scope lets
// through (its widgets, dialogs) goes through; each scope's cursor goes when it ends.
#include <QPointer>
#include <chrono>
#include <functional>
#include <vector>

class QEvent;
class QObject;
class QWidget;

namespace ui {

class BusyScope {
 public:
  struct Options {
    bool waitCursor = true;   // the wait cursor for the scope's life
    bool holdInput = true;    // hold back mouse, key, wheel and close events
    // Widgets whose input still goes through (with everything inside them).
    std::vector<QWidget*> allowed{};
    // Input to any dialog window goes through (a modeless prompt the work shows).
    bool allowDialogs = false;
    // Called by Progress(); a window shows it (a bar, a status text).
    std::function<void(int percent)> progress{};
    // The command's Stop, called when the user closes a window while input is held (the
    // window manager's close button, Escape in a dialog). Every open scope's Abort is
    // requested as well; the window closes once the last scope has ended.
    std::function<void()> stop{};
  };

  BusyScope();
  explicit BusyScope(Options options);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  // True while any scope is open: the re-entry flag commands test.
  static bool Active();
  // The innermost open scope, or nullptr.
  static BusyScope* Current();

  // Lets pending window events run (repaint, timers, the allowed widgets); the user's
  // input to other windows stays held back. The command's loop decides when.
  void LetEventsRun();
  // Lets events run when this scope last let them run at least `gap` ago (or never): a
  // loop over many small steps calls it at each step, and the window repaints at a
  // steady rate without the cost of a pass of the event loop per step.
  void LetEventsRunEvery(std::chrono::milliseconds gap = std::chrono::milliseconds(15));
  // When LetEventsRunEvery(gap) next lets events run: a loop that waits for its work
  // between its steps waits until then at the latest, so that a step woken earlier (a
  // result handed over) does not put the next events run a whole gap further off.
  std::chrono::steady_clock::time_point EventsDue(std::chrono::milliseconds gap) const { return lastEvents_ + gap; }
  // Asks the work to stop (an Abort or Stop button calls it); the work tests
  // AbortRequested() at its next step and keeps what it found so far.
  void RequestAbort();
  bool AbortRequested() const { return abort_; }
  // While it lives, `hook` runs (on the window's thread) as soon as an Abort is requested
  // of `scope`: a job on another thread is told at once, even when the request came from
  // an events run inside a step the window's thread has not finished yet.
  class AbortHook {
   public:
    AbortHook(BusyScope& scope, std::function<void()> hook);
    ~AbortHook();
    AbortHook(const AbortHook&) = delete;
    AbortHook& operator=(const AbortHook&) = delete;

   private:
    friend class BusyScope;
    BusyScope& scope_;
    std::function<void()> hook_;
    AbortHook* outer_;
  };
  // Reports how far the work is to the progress hook, if any.
  void Progress(int percent);
  // Lets input to one more widget through (a window the work opens part way).
  void Allow(QWidget* widget);

  // The rule every scope applies: true when `event` is user input (mouse, key, wheel,
  // shortcut, close) to something outside the modal dialog the work shows.
  static bool IsHeldInput(QObject* watched, QEvent* event);
  // A close the user asked for while input was held: the scopes' Stop runs now and the
  // window closes when the last scope ends (nothing is dropped silently).
  static void CloseWhenDone(QWidget* window);

 private:
  class InputFilter;
  BusyScope* outer_ = nullptr;
  bool holdInput_ = false;
  bool allowDialogs_ = false;
  std::vector<QPointer<QWidget>> allowed_;
  bool cursor_ = false;
  bool abort_ = false;
  AbortHook* hooks_ = nullptr;  // the innermost hook alive; each names the one before it
  std::function<void(int)> progress_;
  std::function<void()> stop_;
  std::chrono::steady_clock::time_point lastEvents_{};  // never, at first
};

// At one step of a long command: lets window events run through the open scope at its
// bounded rate (LetEventsRunEvery); with no scope open, or off the window's thread, it
// does nothing.
void LetEventsRunWhileBusy();

}  // namespace ui
