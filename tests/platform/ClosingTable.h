#pragma once
// The closing table: windows closed by the user while their long work runs, with real
// message boxes (not a script). Each row is one window's work; the runner closes the
// window in the middle of it three ways and checks that the close stops the work, that the
// window closes once its command has ended (after the box telling how it ended), that
// nothing half-made is left looking whole, and that the program's settings are written
// afterwards. Rows live in several test files: each names its windows once (TableRows) and
// runs its rows through ClosingWhileWorking::RunTable; one check reads every file's names
// and fails on a window with long work that has no row anywhere.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "shell/EditorFixture.h"

namespace closing {

// Message boxes are shown for real while it lives (no script): each is answered with its
// default button as soon as it is up, and its text is kept.
class RealBoxes {
 public:
  RealBoxes();
  ~RealBoxes();
  RealBoxes(const RealBoxes&) = delete;
  RealBoxes& operator=(const RealBoxes&) = delete;
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  QTimer look_;
  std::vector<std::string> texts_;
};

// Lets events and deferred deletions run until `done` holds, for at most `rounds` runs of
// the event loop, each until the next event comes (a tick of its own comes at least every
// few milliseconds): a close carried out once its command has ended takes a few rounds
// and the timers it waits for, never hundreds.
bool RunUntil(const std::function<bool()>& done, int rounds = 400);

// The window's Exit, found by what it is: a button in it that closes it
// (ui::ClosesItsWindow, ui::ExitOfWindow), shown and enabled; none: nullptr.
QAbstractButton* ExitOf(QWidget& window);

// The windows whose commands run long work the user can stop, read from the program's
// sources: a window class (or the route window's logic) whose functions are defined in a
// file that starts stoppable work (asks for or tests an Abort, gives a guard a Stop, runs
// a job or a walk).
std::set<std::string> WindowsWithLongWork();

// How the user closes a window while its work runs: its title bar's close button, Alt+F4
// (both reach the program as the window system's close; the key itself goes to the window
// manager and is held here), or the window's own Exit.
enum class CloseBy { kTitleBar, kAltF4, kExit };
const char* Named(CloseBy by);

// Alt+F4 pressed in `w`: the key goes to the window, the close comes from the window
// system.
void AltF4(QWidget* w);

// `w` shown modal, as a menu entry that waits for it shows it.
template <class W>
W* ShownModal(W* w) {
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  return w;
}

// One window with long work: how it is opened (as its menu entry opens it: modal or not),
// the work (run to its end or its stop; answers how many items it did, or -1 when the
// window had gone under it), how many items there were, whether the work is under way
// (the close comes then), whether it is still open, what its last message says
// ("{done}": the number of items done), and what else a stopped run must leave (nothing
// half-made that looks whole). Its Exit is found in it (ExitOf). The window's class name
// starts the row's name; what follows a space tells its rows apart.
struct LongWork {
  const char* window;
  std::function<QWidget*()> open;
  std::function<long(QWidget&)> run;
  long items;
  std::function<bool()> underWay;  // none: the work's first row
  std::function<bool()> isOpen;
  const char* lastMessage;
  std::function<void()> leftAfterStop = nullptr;
};

// The window classes one test file gives rows for, named once at the file's level so the
// coverage check sees them without running the rows; the runner checks a file's rows
// against its names.
class TableRows {
 public:
  TableRows(std::initializer_list<const char*> windows);
  const std::set<std::string>& Windows() const { return windows_; }

 private:
  std::set<std::string> windows_;
};

// Every window with long work has a row in some test file's TableRows.
void ExpectEveryWindowWithLongWorkHasARow();

class ClosingWhileWorking : public EditorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The close of the pass under way, once its work is under way: rows call it where
  // their work lists a row (the first call closes, later ones do nothing).
  void RowListed();

  // Runs each row of `table` (the rows named by `rows`) three times, the window closed by
  // its title bar, Alt+F4 and its Exit in the middle of the work, with the table's checks.
  // `beforePass` readies the files a row's pass works on (each pass starts afresh).
  void RunTable(const TableRows& rows, const std::vector<LongWork>& table,
                const std::function<void(const LongWork&)>& beforePass = nullptr);

 private:
  void RunPass(const LongWork& work, CloseBy by);

  std::function<void()> closeNow_;
};

}  // namespace closing
