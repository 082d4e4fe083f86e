#pragma once
// The central error reporter: appends a block to Errors.txt in the program folder and
// shows a critical message box. It never fails towards its caller.
#include <QDateTime>
#include <functional>
#include <initializer_list>
#include <string>

class RuntimeError;

void ReportError(const std::string& moduleName, const std::string& procedureName,
                 long number, const std::string& description);
// The same for a caught failure, naming CurrentProcedureName.
void ReportError(const std::string& moduleName, const RuntimeError& failure);
// Prepares a description for the log: line breaks and runs of spaces become single
// spaces; a text longer than `width` is broken into lines of at most width - 1.
std::string WrapText(const std::string& text, int width);

// The clock whose time heads each block (the local time by default); tests fix it.
// An empty function restores the default.
void SetErrorClock(std::function<QDateTime()> clock);

// The one "run a step, report its error, go on" helper. Runs `step`; a RuntimeError it
// throws is reported under `moduleName` (the log and the message box, naming
// CurrentProcedureName) unless its number is in `passOver`, which are dropped silently.
// The caller goes on with its next step either way. True when the step ran to its end.
bool RunStep(const std::string& moduleName, const std::function<void()>& step,
             std::initializer_list<int> passOver = {});
// The same, with the failure logged under `procedureName` (the procedure the step belongs
// to) instead of CurrentProcedureName, which is left as it is.
bool RunStep(const std::string& moduleName, const std::string& procedureName, const std::function<void()>& step,
             std::initializer_list<int> passOver = {});
// Runs `step` and drops any failure it throws, reporting nothing (a handler that must
// never stop, such as a grid click). True when the step ran to its end.
bool RunQuietly(const std::function<void()>& step);
// The same step for work off the window's thread, which opens no message box: a failure
// not passed over goes to `failed` (a job hands it to the window, which reports it there
// as RunStep would), and the work goes on. True when the step ran to its end.
bool RunStepWith(const std::function<void(const RuntimeError&)>& failed, const std::function<void()>& step,
                 std::initializer_list<int> passOver = {});

// Whether a failure is the system refusing a step on a file or folder: missing, a bad
// name, in use, not permitted (a read-only folder), no room left, a device not ready.
// Such a refusal is an outcome the user can mend, not a fault of the program: it is told
// in an ordinary message naming the file and the reason, and never logged as unexpected.
bool IsFileRefusal(const RuntimeError& failure);
// The message of a refused step on `file` (internal form): `what` (what did not happen),
// the file as the user's system shows it, and the system's reason ("Permission denied").
std::string RefusalText(const std::string& what, const std::string& file, const RuntimeError& failure);
// The same with the reason given as text.
std::string RefusalText(const std::string& what, const std::string& file, const std::string& reason);
// Shows RefusalText in an exclamation box titled with the program's name; nothing is
// logged.
void TellRefusal(const std::string& what, const std::string& file, const RuntimeError& failure);
// RunStep for a step on one file: a refusal of the file is told as TellRefusal tells it,
// any other failure is reported as RunStep reports it. True when the step ran to its end.
bool RunFileStep(const std::string& moduleName, const std::string& what, const std::string& file,
                 const std::function<void()>& step);

// Names the procedure the error reporter records (CurrentProcedureName) from here on.
// When it ends inside another ProcedureScope, that procedure's name comes back, so a
// failure after a call is logged under the caller; the outermost one leaves its name in
// place, as the log of the last command expects.
class ProcedureScope {
 public:
  explicit ProcedureScope(const char* name);
  // A name held in a string that outlives the scope (a command's name chosen at run time).
  explicit ProcedureScope(const std::string& name) : ProcedureScope(name.c_str()) {}
  ProcedureScope(std::string&&) = delete;  // a temporary would be gone before the scope ends
  ~ProcedureScope();
  ProcedureScope(const ProcedureScope&) = delete;
  ProcedureScope& operator=(const ProcedureScope&) = delete;

 private:
  const char* name_;
  ProcedureScope* outer_;
};
