#include "platform/Process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/BatchRunner.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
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
  if (lowerName == "7za.exe" || lowerName == "7za") return FindOnPath("7za");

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

// Runs a command line and waits; the program's standard output goes to `outputFile`
// (internal form; empty or "NUL": dropped), appended when `appendOutput`.
RunResult Run(const std::string& commandLine, bool pumpEvents, const std::string& workingFolder,
              const std::string& outputFile, bool appendOutput) {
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
    // Batch files run in-process through the batch runner; their program lines come
    // back here.
    batch::Options options;
    options.workingFolder = workingFolder.empty() ? paths::ToInternal(workingNative) : workingFolder;
    // %1 ... %9 give an argument with blanks back in its quotes.
    for (size_t k = 1; k < words.size(); ++k)
      options.arguments.push_back(words[k].find_first_of(" \t") == std::string::npos ? words[k]
                                                                                   : "\"" + words[k] + "\"");
    options.runProgram = [pumpEvents](const batch::ProgramCall& call) {
      const RunResult r = Run(call.commandLine, pumpEvents, call.workingFolder, call.outputFile,
                              call.appendOutput);
      if (!r.started) return -1;
      return r.exitCode < 0 ? 255 : r.exitCode;  // a crashed program still ran
    };
    const batch::Result b = batch::RunBatchFile(paths::ToInternal(*program), options);
    if (!b.started) return result;
    result.started = true;
    result.processId = static_cast<double>(QCoreApplication::applicationPid());
    result.exitCode = b.exitCode;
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

  QProcess proc;
  proc.setProgram(executable);
  proc.setArguments(arguments);
  proc.setWorkingDirectory(QString::fromStdString(workingNative.string()));
  // Nothing reads the program's output while we wait: drop it (a full pipe would stop
  // the program), keep its error text visible, and give it no input to wait for.
  proc.setStandardInputFile(QProcess::nullDevice());
  if (outputFile.empty() || cp1252::EqualsNoCase(outputFile, "NUL"))
    proc.setStandardOutputFile(QProcess::nullDevice());
  else
    proc.setStandardOutputFile(paths::ToNativeQ(outputFile),
                               appendOutput ? QIODevice::Append : QIODevice::Truncate);
  proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  proc.start();
  if (!proc.waitForStarted(-1)) return result;

  result.started = true;
  result.processId = static_cast<double>(proc.processId());
  // No time-out: a program that never ends keeps the caller waiting, with the windows
  // responsive when events are pumped.
  do {
    proc.waitForFinished(50);
    if (pumpEvents) ui::DoEvents();
  } while (proc.state() != QProcess::NotRunning);
  result.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
  return result;
}

}  // namespace

RunResult RunAndWait(const std::string& commandLine, bool pumpEvents, int32_t windowStyle,
                     const std::string& workingFolder) {
  (void)windowStyle;  // no console windows to show or hide here
  return Run(commandLine, pumpEvents, workingFolder, "", false);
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

}  // namespace process
