#include "foundation/ErrorModule.h"

#include <fstream>
#include <thread>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace {

std::function<QDateTime()>& Clock() {
  static std::function<QDateTime()> clock;
  return clock;
}

QDateTime Now() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

// "MMMM DD, YYYY  at hh:mm:ss AMPM", in English whatever the system's language.
std::string FormatLogTime(const QDateTime& when) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
  const QDate d = when.date();
  const QTime t = when.time();
  int hour12 = t.hour() % 12;
  if (hour12 == 0) hour12 = 12;
  return std::string(kMonths[(d.month() - 1) % 12]) + " " + vb::ZeroPad(d.day(), 2) + ", " +
         vb::ZeroPad(d.year(), 4) + "  at " + vb::ZeroPad(hour12, 2) + ":" +
         vb::ZeroPad(t.minute(), 2) + ":" + vb::ZeroPad(t.second(), 2) + " " +
         (t.hour() < 12 ? "AM" : "PM");
}

// The log keeps its own version form, the revision in four digits ("V1.0.0001"), which
// readers of Errors.txt match; the windows show ui::ProgramVersion().
std::string Heading() {
  return "Unexpected Error in Veldane V" + std::to_string(VELDANE_VERSION_MAJOR) + "." +
         std::to_string(VELDANE_VERSION_MINOR) + "." + vb::ZeroPad(VELDANE_VERSION_REVISION, 4);
}

}  // namespace

void SetErrorClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

void ReportError(const std::string& moduleName, const std::string& procedureName, long number,
                 const std::string& description) {
  std::string heading;
  try {
    heading = Heading();
  } catch (...) {
  }

  // The log block; each step that fails is passed over.
  try {
    const std::string crlf = "\r\n";
    std::string block;
    try {
      block += heading + " | " + FormatLogTime(Now()) + crlf;
    } catch (...) {
    }
    block += "Error:" + crlf + std::to_string(number) + crlf + crlf;
    block += "Description:" + crlf;
    try {
      block += WrapText(description, 80);
    } catch (...) {
    }
    block += crlf + crlf;
    block += "Procedure:" + crlf + procedureName + crlf + crlf;
    block += "Module:" + crlf + moduleName + crlf;
    block += std::string(80, '=') + crlf + crlf;

    // The log is UTF-8: a name in any script reads as it is.
    const std::string utf8 = cp1252::ToUtf8Text(block);
    std::ofstream log(paths::ToNative(paths::ProgramFile("Errors.txt")),
                      std::ios::binary | std::ios::app);
    if (log) log.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
  } catch (...) {
  }

  try {
    ui::MsgBox("Error: #" + std::to_string(number) + " " + description + "\r\n\r\nModule: " +
                   moduleName + "\r\nProcedure: " + procedureName + "\r\n",
               ui::vbCritical + ui::vbOKOnly, heading);
  } catch (...) {
  }
}

void ReportError(const std::string& moduleName, const RuntimeError& failure) {
  ReportError(moduleName, CurrentProcedureName, failure.Number(), failure.Description());
}

std::string WrapText(const std::string& text, int width) {
  // 1. Every CR and the character after it (normally its LF) become spaces; a CR at the
  //    very end becomes a space alone.
  std::string s = text;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      s[i] = ' ';
      if (i + 1 < s.size()) s[++i] = ' ';
    }
  }

  // 2. Every run of spaces becomes one space.
  std::string t;
  t.reserve(s.size());
  for (char c : s)
    if (c != ' ' || t.empty() || t.back() != ' ') t.push_back(c);

  // 3. Lines of at most width - 1 characters, each break replacing a space. A line
  //    without a space to break at (a long word or path) is broken hard, keeping every
  //    character. A letter the code page lacks counts as one and is never cut.
  if (width >= 2 && static_cast<long>(t.size()) > width) {
    size_t lineStart = 0;
    int count = 0;
    for (size_t pos = 0; pos < t.size(); ++pos) {
      if (++count != width) {
        if (cp1252::EscapeAt(t, pos)) pos += cp1252::kEscapeSize - 1;
        continue;
      }
      count = 0;
      if (t[pos] == ' ') {
        t[pos] = '\r';
        lineStart = pos + 1;
        continue;
      }
      size_t back = pos;
      while (back > lineStart && t[back] != ' ') --back;
      if (t[back] == ' ') {
        t[back] = '\r';
        pos = back;  // walk on from the character after the break
      } else {
        t.insert(pos, 1, '\r');
      }
      lineStart = pos + 1;
    }
  }

  // 4. CR LF line ends.
  std::string out;
  out.reserve(t.size() + 8);
  for (char c : t) {
    out.push_back(c);
    if (c == '\r') out.push_back('\n');
  }
  return out;
}

namespace {

// Runs the step; a failure not passed over is reported under `procedureName`, or under
// CurrentProcedureName as it stands when the failure arrives when there is none.
bool RunReported(const std::string& moduleName, const std::string* procedureName, const std::function<void()>& step,
                 std::initializer_list<int> passOver) {
  return RunStepWith(
      [&](const RuntimeError& e) {
        ReportError(moduleName, procedureName ? *procedureName : CurrentProcedureName, e.Number(), e.Description());
      },
      step, passOver);
}

}  // namespace

bool RunStepWith(const std::function<void(const RuntimeError&)>& failed, const std::function<void()>& step,
                 std::initializer_list<int> passOver) {
  try {
    step();
    return true;
  } catch (const RuntimeError& e) {
    for (int number : passOver)
      if (e.Number() == number) return false;
    failed(e);
    return false;
  }
}

bool RunStep(const std::string& moduleName, const std::function<void()>& step, std::initializer_list<int> passOver) {
  return RunReported(moduleName, nullptr, step, passOver);
}

bool RunStep(const std::string& moduleName, const std::string& procedureName, const std::function<void()>& step,
             std::initializer_list<int> passOver) {
  return RunReported(moduleName, &procedureName, step, passOver);
}

bool RunQuietly(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const RuntimeError&) {
  } catch (const std::exception&) {
  }
  return false;
}

bool IsFileRefusal(const RuntimeError& failure) {
  switch (failure.Number()) {
    case errnum::kBadFileName:
    case errnum::kFileNotFound:
    case errnum::kFileAlreadyOpen:
    case errnum::kDeviceIoError:
    case errnum::kFileAlreadyExists:
    case 61:  // Disk full
    case 67:  // Too many files
    case 68:  // Device unavailable
    case errnum::kPermissionDenied:
    case 71:  // Disk not ready
    case errnum::kPathFileAccess:
    case errnum::kPathNotFound:
      return true;
    default:
      return false;
  }
}

namespace {

// The reason of a refusal without the file: the file layer's failures read
// "<standard text>: <file> (<the system's reason>)"; for one naming `file` the reason in
// the brackets (or the standard text when there is none) is kept, any other description
// is the reason as it stands.
std::string ReasonOf(const std::string& file, const RuntimeError& failure) {
  const std::string description = failure.Description();
  const std::string standard = RuntimeError::StandardText(failure.Number());
  const std::string named = standard + ": " + cp1252::FromUtf8(paths::ToNative(file).string());
  if (description.empty() || description == named) return standard;
  if (description.starts_with(named + " (") && description.ends_with(")"))
    return description.substr(named.size() + 2, description.size() - named.size() - 3);
  return description;
}

}  // namespace

std::string RefusalText(const std::string& what, const std::string& file, const RuntimeError& failure) {
  return RefusalText(what, file, ReasonOf(file, failure));
}

std::string RefusalText(const std::string& what, const std::string& file, const std::string& reason) {
  return what + "\r\n" + paths::DisplayText(file) + "\r\n\r\nReason: " + reason;
}

void TellRefusal(const std::string& what, const std::string& file, const RuntimeError& failure) {
  ui::MsgBox(RefusalText(what, file, failure), ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
}

bool RunFileStep(const std::string& moduleName, const std::string& what, const std::string& file,
                 const std::function<void()>& step) {
  return RunStepWith(
      [&](const RuntimeError& e) {
        if (IsFileRefusal(e)) TellRefusal(what, file, e);
        else ReportError(moduleName, CurrentProcedureName, e.Number(), e.Description());
      },
      step);
}

namespace {
ProcedureScope* g_innermostProcedure = nullptr;
// The thread that starts the program (static objects are made on it), which runs the
// window. The procedure name belongs to the window's error reporter: work on the pool
// reports its failures through RunStepWith, and a scope there names nothing (two
// threads linking their scopes into one chain would end a scope after its frame).
const std::thread::id g_windowThread = std::this_thread::get_id();
}

ProcedureScope::ProcedureScope(const char* name) : name_(nullptr), outer_(nullptr) {
  if (std::this_thread::get_id() != g_windowThread) return;
  name_ = name;
  outer_ = g_innermostProcedure;
  g_innermostProcedure = this;
  CurrentProcedureName = name;
}

ProcedureScope::~ProcedureScope() {
  if (!name_) return;
  g_innermostProcedure = outer_;
  if (outer_) CurrentProcedureName = outer_->name_;
}
