#include "platform/batch/Process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <cctype>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "platform/batch/BatchRunner.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/batch/Proton.h"
#include "platform/Ui.h"

namespace fs = std::filesystem;

namespace process {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasFolderPart(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool StartsWithMZ(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char head[2] = {0, 0};
  in.read(head, 2);
  return in.gcount() == 2 && head[0] == 'M' && head[1] == 'Z';
}

std::optional<fs::path> FindOnPath(const std::string& name) {
  const QString found = QStandardPaths::findExecutable(cp1252::ToQString(name));
  if (found.isEmpty()) return std::nullopt;
  return fs::path(found.toStdString());
}

// The native file the first word of a command line names.
std::optional<fs::path> ResolveProgram(const std::string& word, const std::string& workingFolder,
                                       const fs::path& workingNative) {
  const std::string lowerName = cp1252::Lower(paths::NameOf(word));
  if (lowerName == "7za.exe" || lowerName == "7za") {
    const std::string found = Find7za();
    if (found.empty()) return std::nullopt;
    return fs::path(found);
  }

  if (HasFolderPart(word)) {
    fs::path p = workingFolder.empty() || (word.size() >= 2 && word[1] == ':') ||
                         word[0] == '\\' || word[0] == '/'
                     ? paths::ToNative(word)
                     : paths::ToNative(paths::Join(workingFolder, word));
    if (p.is_relative()) p = workingNative / p;
    if (IsRegularFile(p)) return p;
    return std::nullopt;
  }
  // A bare name, as Windows looks for it: the working folder, the program's own folder,
  // then PATH; a name without extension also as "<name>.exe".
  std::vector<std::string> names{word};
  if (paths::NameOf(word).find('.') == std::string::npos) names.push_back(word + ".exe");
  std::vector<fs::path> folders{workingNative};
  const std::string programFolder = paths::ProgramFolder();
  if (!programFolder.empty()) folders.push_back(paths::ToNative(programFolder));
  for (const fs::path& folder : folders)
    for (const std::string& name : names) {
      const fs::path local = paths::ToNative(paths::Join(paths::ToInternal(folder), name));
      if (IsRegularFile(local)) return local;
    }
  return FindOnPath(word);
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  const size_t n = commandLine.size();
  size_t i = 0;
  while (i < n && IsBlank(commandLine[i])) ++i;
  if (i >= n) return words;

  // The program name: quotes group, backslashes are plain characters.
  std::string program;
  bool quoted = false;
  for (; i < n; ++i) {
    const char c = commandLine[i];
    if (c == '"') quoted = !quoted;
    else if (IsBlank(c) && !quoted) break;
    else program += c;
  }
  words.push_back(program);

  // The arguments: 2n backslashes before a quote give n backslashes and the quote
  // groups; 2n+1 give n backslashes and a literal quote; "" inside quotes is a quote.
  for (;;) {
    while (i < n && IsBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::string arg;
    quoted = false;
    while (i < n) {
      size_t backslashes = 0;
      while (i < n && commandLine[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < n && commandLine[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++i;
        } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      arg.append(backslashes, '\\');
      if (i >= n || (IsBlank(commandLine[i]) && !quoted)) break;
      arg += commandLine[i++];
    }
    words.push_back(arg);
  }
  return words;
}

std::string NativeArgument(const std::string& argument) {
  for (size_t p = 0; p + 2 < argument.size(); ++p) {
    if (std::isalpha(static_cast<unsigned char>(argument[p])) && argument[p + 1] == ':' &&
        argument[p + 2] == '\\')
      return cp1252::ToUtf8(argument.substr(0, p)) + paths::ToNative(argument.substr(p)).string();
  }
  return cp1252::ToUtf8(argument);
}

namespace {

constexpr size_t kKeptOutput = 64 * 1024;

// The small window a long wait shows, with the Cancel button the user can press while
// the rest of the program's windows take no input.
class WaitWindow {
 public:
  explicit WaitWindow(const std::string& waitingFor) : waitingFor_(waitingFor) {}
  ~WaitWindow() { delete window_; }
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

  // Shows the window (once the wait has lasted a moment).
  void Show() {
    if (window_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    window_ = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    window_->setObjectName("veldaneWaitWindow");
    window_->setWindowTitle(cp1252::ToQString(ui::kProgramTitle));
    auto* layout = new QVBoxLayout(window_);
    layout->addWidget(new QLabel(cp1252::ToQString("Waiting for " + waitingFor_ + " to finish..."), window_));
    progress_ = new QLabel(window_);
    progress_->setObjectName("waitProgress");
    layout->addWidget(progress_);
    auto* cancel = new QPushButton("Cancel", window_);
    cancel->setObjectName("cancelWait");
    QObject::connect(cancel, &QPushButton::clicked, [this] { cancelled_ = true; });
    layout->addWidget(cancel);
    window_->show();
  }
  bool Cancelled() const { return cancelled_; }
  QWidget* Window() const { return window_; }
  // How long the wait has lasted, and when it will be ended.
  void ShowProgress(qint64 elapsedMs, int limitMs) {
    if (!progress_) return;
    const qint64 seconds = elapsedMs / 1000;
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    std::string text = std::to_string(seconds) + " s so far";
    if (limitMs > 0) text += "; it is stopped after " + std::to_string(limitMs / 1000) + " s";
    progress_->setText(QString::fromStdString(text + ". Cancel stops it now."));
  }

 private:
  std::string waitingFor_;
  QPointer<QWidget> window_;
  QPointer<QLabel> progress_;
  qint64 shownSeconds_ = -1;
  bool cancelled_ = false;
};

// Whether the process still runs: it exists and is no zombie (a program started apart
// from this one is reaped by the system, which may take a moment or never happen).
bool StillRunning(int64_t pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// A program's standard output read in pieces (Options::outputPieces) straight from a
// pipe of this program's own, into one buffer used again for each read: no copy into a
// buffer of the process object's and no fresh block per read (which cost a page fault
// for every few kilobytes of a long listing). The pipe is roomy where the system allows,
// so the program writes on while the output gathers and each read takes many of its
// writes at once; the end of its output is seen at once, never a pause later.
class OutputPipe {
 public:
  OutputPipe() {
    if (::pipe2(ends_, O_CLOEXEC) != 0) {
      ends_[0] = ends_[1] = -1;
      return;
    }
    ::fcntl(ends_[0], F_SETFL, ::fcntl(ends_[0], F_GETFL) | O_NONBLOCK);
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
    ::fcntl(ends_[1], F_SETPIPE_SZ, kRoomy);
    roomy_ = ::fcntl(ends_[1], F_GETPIPE_SZ) >= kRoomy;
#endif
  }
  ~OutputPipe() {
    for (int& end : ends_)
      if (end >= 0) ::close(end);
  }
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;

  bool Made() const { return ends_[0] >= 0; }
  // The end the program writes into, made its standard output in the new process.
  int WriteEnd() const { return ends_[1]; }
  // Once the program has started: only the program holds the write end, so its end
  // (or its closing its output) ends the output here.
  void CloseWriteEnd() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }
  // Whether the output has ended (all of it handed over).
  bool Ended() const { return ended_; }

  // Lets the output gather a moment in a roomy pipe (ended at once when the output
  // ends), then waits up to `waitMs` for some to come, then hands over all there is.
  void TakeWhenCome(int waitMs, const std::function<void(std::string_view)>& take) {
    if (ended_) return;
    pollfd end{ends_[0], 0, 0};
    if (roomy_) ::poll(&end, 1, kGatherMs);  // no events asked: only the output's end wakes it
    pollfd come{ends_[0], POLLIN, 0};
    if (::poll(&come, 1, waitMs) > 0) TakeAll(take);
  }

  // Hands over what the pipe holds now, without waiting.
  void TakeAll(const std::function<void(std::string_view)>& take) {
    if (piece_.empty()) piece_.resize(kPiece);
    while (!ended_) {
      const ssize_t got = ::read(ends_[0], piece_.data(), piece_.size());
      if (got > 0) {
        take(std::string_view(piece_.data(), static_cast<size_t>(got)));
      } else if (got == 0) {
        ended_ = true;
      } else if (errno != EINTR) {
        ended_ = errno != EAGAIN && errno != EWOULDBLOCK;
        return;
      }
    }
  }

 private:
  static constexpr int kRoomy = 1 << 20;
  static constexpr int kGatherMs = 2;
  static constexpr size_t kPiece = size_t{1} << 16;
  int ends_[2] = {-1, -1};
  bool roomy_ = false;
  bool ended_ = false;
  std::vector<char> piece_;
};

// Starts one program apart from this one and waits for its end, letting events run when
// asked; Cancel or the time limit ends only the wait, never the program.
RunResult StartApartAndWait(QProcess& proc, const Options& wait, const std::string& waitingFor) {
  RunResult result;
  qint64 pid = 0;
  if (!proc.startDetached(&pid) || pid <= 0) return result;
  result.started = true;
  result.processId = pid;
  WaitWindow waitWindow(waitingFor);
  std::optional<ui::BusyScope> busy;
  if (wait.letEventsRun) {
    ui::BusyScope::Options hold;
    hold.waitCursor = false;
    busy.emplace(std::move(hold));
  }
  QElapsedTimer clock;
  clock.start();
  while (StillRunning(pid)) {
    if (busy) {
      if (clock.elapsed() >= 700 && !waitWindow.Window()) {
        waitWindow.Show();
        busy->Allow(waitWindow.Window());
      }
      busy->LetEventsRun();
    }
    if (waitWindow.Cancelled() || (wait.cancelled && wait.cancelled())) {
      result.cancelled = true;
      break;
    }
    if (wait.timeLimitMs > 0 && clock.elapsed() >= wait.timeLimitMs) {
      result.timedOut = true;
      break;
    }
    QThread::msleep(50);
  }
  return result;
}

// Starts one program and waits for it (see Run): the wait window, the held-back input,
// the time limit, Cancel and the kept output.
RunResult StartAndWait(const QString& executable, const QStringList& arguments, const fs::path& workingNative,
                       const std::string& outputFile, bool appendOutput, const Options& wait,
                       const std::string& waitingFor) {
  const bool pumpEvents = wait.letEventsRun;
  RunResult result;
  WaitWindow waitWindow(waitingFor);
  // While events run the user's input waits, except in the wait window.
  std::optional<ui::BusyScope> busy;
  if (pumpEvents) {
    ui::BusyScope::Options hold;
    hold.waitCursor = false;
    busy.emplace(std::move(hold));
  }
  QProcess proc;
  if (!wait.environment.empty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : wait.environment)
      env.insert(QString::fromStdString(name), QString::fromStdString(value));
    proc.setProcessEnvironment(env);
  }
  proc.setProgram(executable);
  proc.setArguments(arguments);
  proc.setWorkingDirectory(QString::fromStdString(workingNative.string()));
  // Give the program no input to wait for. Its output is kept when asked (read as it
  // comes, so a full pipe never stops it); otherwise it is dropped and its error text
  // stays visible.
  proc.setStandardInputFile(QProcess::nullDevice());
  if (!wait.endOnCancel) {
    busy.reset();
    return StartApartAndWait(proc, wait, waitingFor);
  }
  const bool toFile = !outputFile.empty() && !cp1252::EqualsNoCase(outputFile, "NUL");
  const bool inPieces = !toFile && wait.outputPieces;
  if (toFile)
    proc.setStandardOutputFile(paths::ToNativeQ(outputFile),
                               appendOutput ? QIODevice::Append : QIODevice::Truncate);
  // A program waited for ends with this one: killed (9) by the system when this program
  // ends in any way, a kill included, so it never writes on into the user's folders with
  // no one to take its work in. Set in the new process before the program is loaded;
  // should this one have ended already meanwhile, it does not start at all.
  const pid_t parent = ::getpid();
  std::optional<OutputPipe> pipe;
  if (inPieces && !pipe.emplace().Made()) return result;
  // Output in pieces goes into this program's own pipe, made the program's standard
  // output after the process object has set up the others.
  const int pieceOutput = pipe ? pipe->WriteEnd() : -1;
  proc.setChildProcessModifier([parent, pieceOutput] {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
#endif
    if (pieceOutput >= 0 && ::dup2(pieceOutput, STDOUT_FILENO) < 0) ::_exit(127);
  });
  if (inPieces) {
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setProcessChannelMode(wait.captureOutput ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
  } else if (wait.captureOutput) {
    proc.setProcessChannelMode(toFile ? QProcess::SeparateChannels : QProcess::MergedChannels);
  } else {
    if (!toFile) proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  proc.start();
  if (pipe) pipe->CloseWriteEnd();
  if (!proc.waitForStarted(-1)) return result;

  result.started = true;
  result.processId = proc.processId();
  std::string captured;
  auto collect = [&] {
    if (!wait.captureOutput) return;
    if (!inPieces) captured += proc.readAllStandardOutput().toStdString();
    if (toFile || inPieces) captured += proc.readAllStandardError().toStdString();
    if (captured.size() > 2 * kKeptOutput) captured.erase(0, captured.size() - kKeptOutput);
  };
  QElapsedTimer clock;
  clock.start();
  do {
    // Output in pieces is taken as soon as it comes, so the program seldom waits on a
    // full pipe; its error text is read meanwhile, so it never waits on that pipe.
    if (pipe && !pipe->Ended()) {
      pipe->TakeWhenCome(wait.cancelled ? 20 : 50, wait.outputPieces);
      proc.waitForFinished(0);
    } else {
      // A stop that may be asked is looked at often enough to be answered within a
      // tenth of a second, the program's end included.
      proc.waitForFinished(wait.cancelled ? 20 : 50);
    }
    collect();
    if (pumpEvents) {
      if (clock.elapsed() >= 700 && !waitWindow.Window()) {
        waitWindow.Show();
        busy->Allow(waitWindow.Window());
      }
      waitWindow.ShowProgress(clock.elapsed(), wait.timeLimitMs);
      busy->LetEventsRun();
    }
    if (proc.state() == QProcess::NotRunning) break;
    const bool cancelled = waitWindow.Cancelled() || (wait.cancelled && wait.cancelled());
    const bool timedOut = wait.timeLimitMs > 0 && clock.elapsed() >= wait.timeLimitMs;
    if (cancelled || timedOut) {
      // Only this program is ended, through its own process handle.
      result.cancelled = cancelled;
      result.timedOut = !cancelled;
      proc.kill();
      proc.waitForFinished(5000);
      break;
    }
  } while (proc.state() != QProcess::NotRunning);
  // What the program wrote before its end; a process it left holding the pipe is not
  // waited for.
  if (pipe) pipe->TakeAll(wait.outputPieces);
  collect();
  if (captured.size() > kKeptOutput) captured.erase(0, captured.size() - kKeptOutput);
  result.output = cp1252::FromUtf8(captured);
  result.exitCode = !result.cancelled && !result.timedOut && proc.exitStatus() == QProcess::NormalExit
                        ? proc.exitCode()
                        : -1;
  return result;
}

// Runs a command line and waits; the program's standard output goes to `outputFile`
// (internal form; empty or "NUL": dropped), appended when `appendOutput`.
RunResult RunWith(const std::string& commandLine, const std::string& outputFile, bool appendOutput,
                  const Options& wait) {
  const bool pumpEvents = wait.letEventsRun;
  const std::string& workingFolder = wait.workingFolder;
  RunResult result;
  const std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return result;

  std::error_code ec;
  const fs::path workingNative =
      workingFolder.empty() ? fs::current_path(ec) : paths::ToNative(workingFolder);
  const std::optional<fs::path> program = ResolveProgram(words[0], workingFolder, workingNative);
  if (!program) return result;

  const std::string extension = cp1252::Lower(program->extension().string());
  if (extension == ".bat" || extension == ".cmd") {
    // While the batch file runs the user's input waits; its programs get their own waits.
    std::optional<ui::BusyScope> busy;
    if (pumpEvents) {
      ui::BusyScope::Options hold;
      hold.waitCursor = false;
      busy.emplace(std::move(hold));
    }
    // Batch files run in-process through the batch runner; their program lines come
    // back here.
    batch::Options options;
    options.workingFolder = workingFolder.empty() ? paths::ToInternal(workingNative) : workingFolder;
    // %1 ... %9 give an argument with blanks back in its quotes.
    for (size_t k = 1; k < words.size(); ++k)
      options.arguments.push_back(words[k].find_first_of(" \t") == std::string::npos ? words[k]
                                                                                   : "\"" + words[k] + "\"");
    options.ask = wait.ask;
    options.changeableFolders = wait.changeableFolders;
    if (options.changeableFolders.empty()) options.changeableFolders.push_back(options.workingFolder);
    options.timeLimitMs = wait.timeLimitMs;
    if (busy) options.letEventsRun = [&busy] { busy->LetEventsRunEvery(); };
    // The caller's cancel ends the batch run too, between its lines and during a long copy.
    options.stopped = wait.cancelled;
    options.runProgram = [pumpEvents, &wait, &options](const batch::ProgramCall& call) {
      Options inner;
      inner.workingFolder = call.workingFolder;
      inner.letEventsRun = pumpEvents;
      inner.cancelled = wait.cancelled;
      inner.ask = wait.ask;
      inner.changeableFolders = options.changeableFolders;
      inner.timeLimitMs = wait.timeLimitMs;
      const RunResult r = RunWith(call.commandLine, call.outputFile, call.appendOutput, inner);
      if (!r.started) return -1;
      return r.exitCode < 0 ? 255 : r.exitCode;  // a crashed program still ran
    };
    const batch::Result b = batch::RunBatchFile(paths::ToInternal(*program), options);
    if (!b.started) return result;
    result.started = true;
    result.processId = QCoreApplication::applicationPid();
    result.exitCode = b.exitCode;
    result.cancelled = b.stopped;
    if (wait.captureOutput) result.output = b.output;
    return result;
  }

  QString executable;
  QStringList arguments;
  if (StartsWithMZ(*program)) {
    // A Windows program: through Wine, which reads internal paths (Z:\...) as they are.
    executable = QStandardPaths::findExecutable("wine");
    if (executable.isEmpty()) return result;
    arguments << QString::fromStdString(program->string());
    for (size_t k = 1; k < words.size(); ++k) arguments << cp1252::ToQString(words[k]);
  } else {
    executable = QString::fromStdString(program->string());
    for (size_t k = 1; k < words.size(); ++k)
      arguments << QString::fromStdString(NativeArgument(words[k]));
  }

  return StartAndWait(executable, arguments, workingNative, outputFile, appendOutput, wait,
                      wait.waitingFor.empty() ? paths::NameOf(words[0]) : wait.waitingFor);
}

}  // namespace

static RunRecorder& TheRunRecorder() {
  static RunRecorder recorder;
  return recorder;
}

RunResult Run(const std::string& commandLine, const Options& options) {
  if (const RunRecorder& recorder = TheRunRecorder())
    if (std::optional<RunResult> recorded = recorder(commandLine, options)) return *recorded;
  return RunWith(commandLine, options.outputFile, false, options);
}

void SetRunRecorder(RunRecorder recorder) { TheRunRecorder() = std::move(recorder); }

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const Options& options) {
  QStringList args;
  for (const std::string& a : arguments) args << cp1252::ToQString(a);
  std::error_code ec;
  const fs::path workingNative =
      options.workingFolder.empty() ? fs::current_path(ec) : paths::ToNative(options.workingFolder);
  return StartAndWait(QString::fromStdString(program), args, workingNative, "", false, options,
                      options.waitingFor.empty() ? fs::path(program).filename().string() : options.waitingFor);
}

std::string Find7za() {
  const std::optional<fs::path> found = FindOnPath("7za");
  return found ? found->string() : std::string();
}

std::string OwnProgramFileName() {
  if (QCoreApplication::instance())
    return cp1252::FromUtf8(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
  std::error_code ec;
  return cp1252::FromUtf8(fs::read_symlink("/proc/self/exe", ec).filename().string());
}

bool IsOwnProgramName(const std::string& name, const std::string& ownFileName) {
  if (name.empty() || ownFileName.empty()) return false;
  if (cp1252::EqualsNoCase(name, ownFileName)) return true;
  const bool ownHasExtension = ownFileName.find('.') != std::string::npos;
  return !ownHasExtension && cp1252::EqualsNoCase(name, ownFileName + ".exe");
}

// ---- programs started and left running ----------------------------------------------

namespace {

std::mutex recorderLock;
StartRecorder& Recorder() {
  static StartRecorder recorder;
  return recorder;
}

// One folder for comparisons: links and "..", resolved as far as the folder exists.
fs::path Same(const fs::path& p) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(p, ec);
  if (ec) out = p.lexically_normal();
  return out.has_filename() ? out : out.parent_path();
}

// "Steam.exe" in `folder`, its name in any letter case.
std::optional<fs::path> SteamExeIn(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (cp1252::EqualsNoCase(it->path().filename().string(), "Steam.exe") && IsRegularFile(it->path())) return it->path();
  return std::nullopt;
}

}  // namespace

void SetStartRecorder(StartRecorder recorder) {
  std::lock_guard<std::mutex> hold(recorderLock);
  Recorder() = std::move(recorder);
}

StartResult Start(const fs::path& program, const std::vector<std::string>& arguments) {
  StartResult result;
  result.program = program.string();
  result.arguments = arguments;
  {
    std::lock_guard<std::mutex> hold(recorderLock);
    if (Recorder()) {
      Recorder()(result.program, arguments);
      result.started = true;
      return result;
    }
  }
  QString executable = QString::fromStdString(program.string());
  QStringList args;
#ifndef _WIN32
  if (StartsWithMZ(program)) {
    executable = QStandardPaths::findExecutable("wine");
    if (executable.isEmpty()) {
      result.problem = "Wine is needed to start " + cp1252::FromUtf8(program.string()) + " and was not found.";
      return result;
    }
    args << QString::fromStdString(program.string());
  }
#endif
  for (const std::string& a : arguments) args << cp1252::ToQString(a);
  qint64 pid = 0;
  result.started = QProcess::startDetached(executable, args, QString(), &pid);
  if (!result.started) result.problem = cp1252::FromUtf8(program.string()) + " could not be started.";
  return result;
}

std::string SimulatorAppId(const std::string& simulatorPath) {
  const std::string lower = cp1252::Lower(simulatorPath);
  if (lower.find("railworks beta") != std::string::npos) return "24000";
  if (lower.find("railworks dev") != std::string::npos) return "24020";
  return proton::kSimulatorAppId;
}

std::optional<fs::path> FindSteamExe(const std::string& simulatorPath, const std::vector<fs::path>& steamRoots) {
  // The library: the folder holding the last "steamapps" of the simulator's path.
  fs::path library;
  const fs::path native = paths::ToNative(simulatorPath);
  fs::path walked;
  for (const fs::path& part : native) {
    if (cp1252::EqualsNoCase(part.string(), "steamapps")) library = walked;
    walked /= part;
  }
  if (library.empty()) return std::nullopt;
  if (std::optional<fs::path> own = SteamExeIn(library)) return own;
  const fs::path wanted = Same(library);
  for (const fs::path& root : steamRoots) {
    std::vector<fs::path> libraries = proton::LibrariesOf(root);
    for (fs::path& listed : libraries) listed = Same(listed);
    if (std::find(libraries.begin(), libraries.end(), wanted) == libraries.end()) continue;
    if (std::optional<fs::path> client = SteamExeIn(root)) return client;
  }
  return std::nullopt;
}

StartResult StartSimulator(const std::string& simulatorPath, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{"-applaunch", SimulatorAppId(simulatorPath)};
  args.insert(args.end(), arguments.begin(), arguments.end());
  if (const std::optional<fs::path> steamExe = FindSteamExe(simulatorPath, proton::SteamRoots()))
    return Start(*steamExe, args);
#ifndef _WIN32
  const QString desktopSteam = QStandardPaths::findExecutable("steam");
  if (!desktopSteam.isEmpty()) return Start(fs::path(desktopSteam.toStdString()), args);
#endif
  StartResult none;
  none.arguments = args;
  none.problem = "Steam was not found: no Steam client holds the simulator's library (" +
                 paths::DisplayText(simulatorPath) + ").";
  return none;
}

}  // namespace process
