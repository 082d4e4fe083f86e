/*
 * Opens a window, starts its long work, closes it in the middle and checks that the work stopped
 * short and the window went away. RunTable takes each row through three kinds of close and hands
 * each pass to RunPass, which leaves the close in closeNow_ for a timer to fire from inside the
 * running command. RealBoxes answers message boxes meanwhile and keeps their texts for the final
 * check. Separately, TableRows objects register themselves, and the coverage check compares them
 * with the windows found by scanning the program's sources.
 */
#include "platform/ClosingTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <filesystem>
#include <regex>

#include "demo/DemoFolder.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/WindowExit.h"
#include "shell/MainEditor.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace closing {

namespace {

// Every test file's TableRows, in the order the program made them.
std::vector<const TableRows*>& AllRows() {
  // Made on first use, so TableRows objects at namespace scope in other files can register
  // whatever order they are constructed in.
  static std::vector<const TableRows*> all;
  return all;
}

// The window class a row is for: its name up to the first space.
std::string WindowClassOf(const LongWork& work) {
  // "frmAssetsAP (extract and list entries)" gives "frmAssetsAP"; with no space, find returns npos
  // and the whole name is kept.
  const std::string name = work.window;
  return name.substr(0, name.find(' '));
}

}  // namespace

RealBoxes::RealBoxes() {
  ui::Script::SetStrict(false);
  look_.setInterval(5);
  // A modal box runs its own event loop, so this timer still ticks while the code that opened the
  // box waits. The text is taken before the click, which may end the box.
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

// Sets strict to true rather than to its former value, so two of these must not overlap.
RealBoxes::~RealBoxes() { ui::Script::SetStrict(true); }

bool RunUntil(const std::function<bool()>& done, int rounds) {
  // The tick wakes WaitForMoreEvents, which could otherwise block for good with nothing pending
  // and never reach the limit of rounds.
  QTimer tick;
  tick.start(5);
  for (int round = 0; round < rounds && !done(); ++round) {
    // processEvents can leave deleteLater objects undeleted when no event loop is running around
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return done();
}

QAbstractButton* ExitOf(QWidget& window) {
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (ui::WindowItCloses(button) == &window && button->isVisibleTo(&window) && button->isEnabled()) return button;
  return nullptr;
}

std::set<std::string> WindowsWithLongWork() {
  const std::regex work(R"(AbortRequested\(\)|RequestAbort\(\)|\.stop = |StopRequested\(\)|work::RunJob|walkjob::Run|RunStoppable\()");
  // Matches a method definition at the start of a line: "void frmMain::cmdScan_Click(" gives
  // frmMain. A file with long work counts for each class it matches, even where another class does
  // the work.
  const std::regex owner(R"((?:^|\n)(?:[\w:<>&*]+[ \t]+)*((?:frm|dlg|f)[A-Z]\w*|RouteWindow)::~?\w+\()");
  std::set<std::string> windows;
  const fs::path src = fs::path(VELDANE_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp" || relative.rfind("platform/", 0) == 0 ||
        relative.rfind("demo/", 0) == 0)
      continue;
    const std::string text = TempFolders::ReadFile(entry.path());
    if (!std::regex_search(text, work)) continue;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), owner); it != std::sregex_iterator(); ++it)
      windows.insert((*it)[1] == "RouteWindow" ? std::string("frmDelRoute") : std::string((*it)[1]));
  }
  return windows;
}

const char* Named(CloseBy by) { return by == CloseBy::kTitleBar ? "title bar" : by == CloseBy::kAltF4 ? "Alt+F4" : "Exit"; }

void AltF4(QWidget* w) {
  QWidget* to = w->focusWidget() ? w->focusWidget() : w;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier), release(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier);
  QCoreApplication::sendEvent(to, &press);
  QCoreApplication::sendEvent(to, &release);
  // Key events sent this way bypass the window system, which would turn Alt+F4 into a close, so
  // the close is sent as well.
  SendWindowSystemClose(w);
}

TableRows::TableRows(std::initializer_list<const char*> windows) : windows_(windows.begin(), windows.end()) {
  // The list keeps the address, so the object must live until the coverage check has run.
  AllRows().push_back(this);
}

void ExpectEveryWindowWithLongWorkHasARow() {
  std::set<std::string> withRow;
  for (const TableRows* rows : AllRows()) withRow.insert(rows->Windows().begin(), rows->Windows().end());
  for (const std::string& window : WindowsWithLongWork()) {
    EXPECT_TRUE(withRow.count(window) > 0) << window << " runs long work and has no row in the table";
  }
}

void ClosingWhileWorking::SetUp() {
  StandardProgram();
  demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  StartEditor();
}

void ClosingWhileWorking::TearDown() { Settle(); }

void ClosingWhileWorking::RowListed() {
  if (!closeNow_) return;
  // Moved out before the call, so events run during the close cannot start it a second time.
  std::function<void()> close = std::move(closeNow_);
  closeNow_ = nullptr;
  close();
}

void ClosingWhileWorking::RunTable(const TableRows& rows, const std::vector<LongWork>& table,
                                   const std::function<void(const LongWork&)>& beforePass) {
  // The file's names and its rows agree, so the coverage check reads what is run.
  std::set<std::string> run;
  for (const LongWork& work : table) run.insert(WindowClassOf(work));
  EXPECT_EQ(run, rows.Windows()) << "the file's TableRows names other windows than its rows";
  for (const LongWork& work : table) {
    for (const CloseBy by : {CloseBy::kTitleBar, CloseBy::kAltF4, CloseBy::kExit}) {
      SCOPED_TRACE(std::string(work.window) + ", closed by " + Named(by));
      if (beforePass) beforePass(work);
      RunPass(work, by);
      // An ASSERT in RunPass only leaves RunPass; this ends the table too.
      if (HasFatalFailure()) return;
    }
  }
}

void ClosingWhileWorking::RunPass(const LongWork& work, CloseBy by) {
  QWidget* w = work.open();
  ASSERT_NE(w, nullptr);
  QPointer<QWidget> window(w);
  QAbstractButton* exit = ExitOf(*w);
  if (by == CloseBy::kExit && !exit) {
    ADD_FAILURE() << "no Exit found in the window";
    CloseForGood(w);
    return;
  }
  bool closed = false;
  // Holds references to this pass's locals, so it must not outlive the pass.
  closeNow_ = [&] {
    closed = true;
    if (by == CloseBy::kTitleBar) SendWindowSystemClose(window);
    else if (by == CloseBy::kAltF4) AltF4(window);
    else UserClick(exit);
  };
  // A window whose work lists no rows is closed at the first events run once it is
  // under way.
  QTimer close;
  close.setInterval(0);  // at every events run
  QObject::connect(&close, &QTimer::timeout, [&] {
    // underWay is asked last because it can act: the finder's row releases its held conversions
    // there.
    if (!window || !ui::BusyScope::Active() || !work.underWay || !work.underWay()) return;
    close.stop();
    RowListed();
  });
  long done = 0;
  std::vector<std::string> said;
  {
    // Stays until the window is gone, so messages shown during the close are caught too.
    RealBoxes boxes;
    close.start();
    done = work.run(*w);
    close.stop();
    EXPECT_TRUE(closed) << "the work ended before it was under way";
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); })) << "the window closes once its command has ended";
    said = boxes.Texts();
  }
  closeNow_ = nullptr;  // a close not carried out goes with its pass
  EXPECT_FALSE(work.isOpen());
  if (window) CloseForGood(window);  // nothing is left open for the passes and tests after
  if (work.leftAfterStop) work.leftAfterStop();
  EXPECT_GE(done, 0) << "the window had gone under its command";
  // With 3000 items, 2999 passes and 3000 fails, as the work then ran to its end.
  EXPECT_LT(done, work.items) << "the close stopped the work";
  if (work.lastMessage) {
    ASSERT_FALSE(said.empty()) << "no message after the work";
    // "{done}" stands for how many items the work did.
    std::string expected = work.lastMessage;
    if (const std::size_t at = expected.find("{done}"); at != std::string::npos)
      expected.replace(at, 6, std::to_string(done));
    EXPECT_NE(said.back().find(expected), std::string::npos) << said.back();
  }
  // The program goes on: its settings are written as it ends.
  fs::remove(Program() / "Veldanepreferences.txt");
  mainEditor::StoreSettings();
  EXPECT_TRUE(fs::exists(Program() / "Veldanepreferences.txt"));
}

}  // namespace closing
