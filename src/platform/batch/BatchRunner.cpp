/*
 * Runs a batch file, one command line or a list of lines in-process, and offers helpers for file
 * masks and batch paths. Each run makes a NestedRun before its Interpreter: the guard counts
 * nesting per thread, and the outermost one resets the budget that the runs inside it share. The
 * interpreter is given the Result to fill, while the exit code is read from it once the text has
 * run.
 */
#include "platform/batch/BatchRunner.h"

#include "platform/batch/BatchInterpreter.h"
#include "platform/FileOpsSync.h"

namespace fs = std::filesystem;

namespace batch {

using namespace detail;

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  // A mask ending in "." ("*.", "x*.") names only names without a dot.
  if (mask.size() > 1 && mask.back() == '.' && mask[mask.size() - 2] != '.') {
    // With no dot in the name the mask can drop its own: "x*." goes on as "x*" and matches "xab".
    if (name.find('.') != std::string_view::npos) return false;
    mask.remove_suffix(1);
  }
  // Only the last "*" is remembered: on a mismatch it takes one more character and matching
  // resumes behind it. With "*.txt" and "a.b.txt" the first dot fails at "b", so the star grows to
  // "a.b".
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = ++m;
      starN = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || cp1252::ToLower(static_cast<unsigned char>(mask[m])) ==
                                      cp1252::ToLower(static_cast<unsigned char>(name[n])))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && (mask[m] == '*' || mask[m] == '?' || mask[m] == '.')) ++m;
  return m == mask.size();
}

bool IsBatchCommandLine(const std::string& commandLine) {
  std::string word;
  const std::string line = TrimBlanks(commandLine);
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    // An unclosed quote takes the whole rest of the line as the name.
    word = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    word = line.substr(0, line.find_first_of(" \t"));
  }
  const std::string l = cp1252::Lower(word);
  return l.ends_with(".bat") || l.ends_with(".cmd");
}

namespace {
// Batch runs inside batch runs (a program line that is itself a batch run) count
// towards the same limit as calls inside one run.
thread_local int gNestedRuns = 0;
}  // namespace

namespace {

// One run, nested or outermost: the outermost run sets the budget every run nested in it
// spends. The files its copies make reach the disk together at the end of the run.
struct NestedRun {
  fileops::SyncBatch sync;
  explicit NestedRun(const Options& options) {
    // A nested run's own limits are ignored, but it is still counted, since the destructor lowers
    // the count for every run.
    if (gNestedRuns++ > 0) return;
    gBudget = Budget{};
    gBudget.maxCalls = options.maxCalls;
    gBudget.maxLines = options.maxLines;
    gBudget.timeLimitMs = options.timeLimitMs;
    gBudget.start = std::chrono::steady_clock::now();
  }
  ~NestedRun() { --gNestedRuns; }
  NestedRun(const NestedRun&) = delete;
  NestedRun& operator=(const NestedRun&) = delete;
};

}  // namespace

Result RunBatchFile(const std::string& internalPath, const Options& options) {
  Result result;
  // Tested before NestedRun is made, so a refused run leaves the count as it was. It answers
  // started with exit code 1, which sets it apart from a file that could not be read.
  if (gNestedRuns >= kMaxNesting) {
    // The runs around this one stop too; this one tells why.
    gBudget.spent = "batch files call each other too deeply";
    gBudget.reported = true;
    result.started = true;
    result.exitCode = 1;
    result.unsupported.push_back(internalPath + ": batch files call each other too deeply");
    if (options.showUnsupported && options.ask) options.ask(UnsupportedMessage(result), ui::vbOKOnly + ui::vbExclamation);
    return result;
  }
  const NestedRun nested(options);
  Interpreter interpreter(options, result);
  result.started = interpreter.RunFile(internalPath, options.arguments, 0);
  result.exitCode = interpreter.ErrorLevel();
  if (result.started && !result.unsupported.empty() && options.showUnsupported && options.ask)
    options.ask(UnsupportedMessage(result), ui::vbOKOnly + ui::vbExclamation);
  return result;
}

Result RunCommandLine(const std::string& commandLine, const Options& options) {
  Result result;
  const NestedRun nested(options);
  Interpreter interpreter(options, result);
  interpreter.RunText(commandLine, "", {}, 0);
  result.started = true;
  result.exitCode = interpreter.ErrorLevel();
  if (!result.unsupported.empty() && options.showUnsupported && options.ask)
    options.ask(UnsupportedMessage(result), ui::vbOKOnly + ui::vbExclamation);
  return result;
}

void RunCommandLines(const std::vector<std::string>& lines, const Options& options,
                     const std::function<void(size_t index, const Result& result)>& each) {
  Result whole;
  // One guard covers the list, so the budget limits all its lines together.
  const NestedRun nested(options);
  Interpreter interpreter(options, whole);
  Result line;
  line.started = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Lines after a stop get no call of each; the line during which it came still does.
    if (whole.stopped || interpreter.Stopped()) break;
    whole.output.clear();
    whole.unsupported.clear();
    interpreter.ClearErrorLevel();
    interpreter.RunText(lines[i], "", {}, 0);
    line.exitCode = interpreter.ErrorLevel();
    // The interpreter keeps writing into whole, so its texts are swapped out after each line. The
    // callback sees the same Result object every time and must copy what it wants to keep.
    line.output.swap(whole.output);
    line.unsupported.swap(whole.unsupported);
    line.stopped = whole.stopped;
    each(i, line);
  }
}

std::string UnsupportedMessage(const Result& result) {
  std::string text = "These lines of the batch file were not run:";
  for (const std::string& u : result.unsupported) text += "\r\n" + u;
  return text;
}

std::optional<std::string> QuotedPath(std::string_view path) {
  const std::optional<std::string> text = paths::BatchPathText(path);
  // An empty path is refused here; the other refusals come from BatchPathText.
  if (path.empty() || !text) return std::nullopt;
  return "\"" + *text + "\"";
}

}  // namespace batch
