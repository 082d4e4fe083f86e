/*
 * Runs the text of a batch file line by line, doing built-in commands itself and passing others to
 * a callback. RunText cuts the text into lines, and RunLine expands the "%" parts, splits off
 * redirections, has Execute pick a handler and then lets Deliver put the collected output into
 * files or the run's result. CallBatch nests further files one depth lower down. The nested files
 * share one budget of lines, calls and time, whose first overrun ends every loop, as well as
 * errorLevel_ and the chained_ flag that ends a replaced file.
 */
#include "platform/batch/BatchInterpreter.h"

namespace fs = std::filesystem;

namespace batch::detail {

// Ends at the end of the text, on a spent budget, when Stopped() says so, or when another file
// took over. Both "\n" and "\r\n" endings work: "a\r\nb" runs "a" and then "b". Without a final
// newline, start becomes size + 1, which also ends the loop.
void Interpreter::RunText(const std::string& text, const std::string& path, const std::vector<std::string>& args, int depth) {
  Frame frame{path, args};
  size_t start = 0;
  while (start < text.size() && gBudget.spent.empty() && !Stopped()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!Spend(line, false)) break;
    // The callbacks hear only of lines in the outermost file. What a called file does shows up
    // within the line that called it.
    if (depth == 0 && options_.lineStarted) options_.lineStarted(line);
    RunLine(line, frame, depth);
    if (depth == 0 && options_.lineEnded) options_.lineEnded(line, errorLevel_);
    LetEventsRun();
    // The flag is cleared as it is read, so it ends just this file. A caller that used "call" goes
    // on with its next line.
    if (chained_) {  // a batch file named without "call" replaced this one
      chained_ = false;
      break;
    }
  }
}

// Counts one line or one call and returns whether the run may go on. With maxLines at 100, the
// 101st line is the first refused. Once spent is filled it stays so, and every later request fails
// without counting, which is how all nested files wind down. The time is looked at only here, so a
// long command is noticed after it has ended.
bool Interpreter::Spend(const std::string& line, bool call) {
  Budget& b = gBudget;
  if (b.spent.empty()) {
    if (call && ++b.calls > b.maxCalls)
      b.spent = "the batch run was stopped: it called batch files more than " + std::to_string(b.maxCalls) + " times";
    else if (!call && ++b.lines > b.maxLines)
      b.spent = "the batch run was stopped: it ran more than " + std::to_string(b.maxLines) + " lines";
    else if (b.timeLimitMs > 0 &&
             std::chrono::steady_clock::now() - b.start > std::chrono::milliseconds(b.timeLimitMs))
      b.spent = "the batch run was stopped: it ran longer than its time limit of " +
                std::to_string(b.timeLimitMs / 1000) + " seconds";
  }
  if (b.spent.empty()) return true;
  // Each nesting level can arrive here while the run winds down, but the reason is reported just
  // once.
  if (!b.reported) {
    b.reported = true;
    Unsupported(line, b.spent);
  }
  return false;
}

// Builds out from line in one pass, so "%" signs inside inserted values are not expanded again.
// With the arguments a.txt and b.txt, "copy %1 %%x%3" becomes "copy a.txt %x", since a missing
// argument gives nothing. Returns false with reason set for unsupported forms; out is then
// incomplete.
bool Interpreter::Expand(const std::string& line, const Frame& frame, std::string& out, std::string& reason) {
  out.clear();
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      // The text up to the next "%" as it stands.
      const size_t next = std::min(line.find('%', i), line.size());
      out.append(line, i, next - i);
      // The loop's own increment then lands on the "%", or past the end if there is none.
      i = next - 1;
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone "%" at the end is dropped
    const char n = line[i + 1];
    if (n == '%') {
      out.push_back('%');
      ++i;
    } else if (n >= '0' && n <= '9') {
      // One digit only is read: "%10" is argument 1 followed by "0".
      const size_t k = static_cast<size_t>(n - '0');
      if (k == 0) out += frame.path;
      else if (k <= frame.args.size()) out += frame.args[k - 1];
      ++i;
    } else if (n == '*') {
      for (size_t k = 0; k < frame.args.size(); ++k) out += (k ? " " : "") + frame.args[k];
      ++i;
    } else if (n == '~') {
      reason = "the %~ argument forms are not supported";
      return false;
    } else {
      const size_t close = line.find('%', i + 1);
      if (close == std::string::npos) break;  // no closing "%": the rest is dropped
      const std::string name = line.substr(i + 1, close - i - 1);
      if (name.find(':') != std::string::npos) {
        reason = "variable substrings and substitutions are not supported";
        return false;
      }
      out += Variable(name);
      i = close;
    }
  }
  return true;
}

// Copies in to command without its redirections, which go to out and err. Quoted text is copied
// untouched, so special characters there have no effect. On false, reason is set and the results
// are partial.
bool Interpreter::SplitRedirections(const std::string& in, std::string& command,
                              std::optional<Redirect>& out, std::optional<Redirect>& err,
                              std::string& reason) {
  command.clear();
  bool quote = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '"') {
      quote = !quote;
      command.push_back(c);
      continue;
    }
    if (quote) {
      command.push_back(c);
      continue;
    }
    // The escaped character is copied without being looked at, so "^>" gives a plain ">" and "^\""
    // opens no quote. A caret at the very end stays as text.
    if (c == '^' && i + 1 < in.size()) {
      command.push_back(in[++i]);
      continue;
    }
    if (c == '|' || c == '&' || c == '<') {
      reason = std::string("\"") + c + "\" (pipes, command chains, input redirection) is not supported";
      return false;
    }
    if (c == '>') {
      bool toErr = false;
      // A digit names the stream only when it stands alone. "echo a 2>x" sends the error stream to
      // x and leaves "echo a ", while "echo a2>x" writes "a2" to x.
      if (!command.empty() && (command.back() == '1' || command.back() == '2') &&
          (command.size() == 1 || IsBlank(command[command.size() - 2]))) {
        toErr = command.back() == '2';
        command.pop_back();
      }
      Redirect r;
      if (i + 1 < in.size() && in[i + 1] == '>') {
        r.append = true;
        ++i;
      }
      if (i + 1 < in.size() && in[i + 1] == '&') {
        reason = "redirection to another stream (>&) is not supported";
        return false;
      }
      ++i;
      while (i < in.size() && IsBlank(in[i])) ++i;
      bool q = false;
      while (i < in.size() && (q || (!IsBlank(in[i]) && in[i] != '>'))) {
        if (in[i] == '"') q = !q;
        else r.target.push_back(in[i]);
        ++i;
      }
      // Steps back because the loop increments again; otherwise a ">" directly after the file name
      // would be skipped.
      --i;
      if (r.target.empty()) {
        reason = "a redirection without a file";
        return false;
      }
      (toErr ? err : out) = r;
      continue;
    }
    command.push_back(c);
  }
  return true;
}

// Without a redirection the text joins the run's result, and for NUL it is dropped. A failed write
// puts a message in the result and sets errorLevel_ to 1.
void Interpreter::Deliver(const std::optional<Redirect>& r, const std::string& text) {
  if (!r) {
    result_.output += text;
    return;
  }
  if (IsNul(r->target)) return;
  const fs::path p = Native(Absolute(r->target));
  if (!IsDir(p.parent_path())) {
    result_.output += "The system cannot find the path specified.\r\n";
    errorLevel_ = 1;
    return;
  }
  // ReplaceFileBytes reports failure by throwing and AppendBytes by an error number; both end up
  // as text here, so one message serves them.
  std::string failed;
  if (!r->append) {
    try {
      fileops::ReplaceFileBytes(p, text);
    } catch (const RuntimeError& e) {
      failed = e.Description();
    }
  } else if (const int err = fileops::AppendBytes(p, text); err != 0) {
    failed = ShownToPerson(p) + " (" + std::error_code(err, std::generic_category()).message() + ")";
  }
  if (failed.empty()) return;
  result_.output += "The output could not be written: " + failed + "\r\n";
  errorLevel_ = 1;
}

// The order of steps matters: remarks and FOR are recognised before expansion, and redirections
// after it, so a ">" that came from a variable counts as one.
void Interpreter::RunLine(const std::string& rawLine, Frame& frame, int depth) {
  // Blanks at the end stay: echo writes them, as the interpreter does.
  std::string trimmed;  // made only when the line starts with blanks or "@"
  const bool plain = !rawLine.empty() && !IsBlank(rawLine[0]) && rawLine[0] != '@';
  if (!plain) {
    trimmed = TrimLeft(rawLine);
    while (!trimmed.empty() && trimmed[0] == '@') trimmed = TrimLeft(trimmed.substr(1));
  }
  const std::string& line = plain ? rawLine : trimmed;
  if (AllBlank(line) || line[0] == ':') return;  // labels and "::" remarks
  {
    // (The tests below look at the first four characters only.)
    const std::string lower = cp1252::Lower(std::string_view(line).substr(0, 4));
    // Remarks leave before Expand, so a "%~" or "|" in one is never refused. "remove" does not
    // match, as its first four characters are "remo". FOR gets the line with its "%" signs still
    // in place.
    if (lower == "rem" || lower.starts_with("rem ") || lower.starts_with("rem\t")) return;
    if (lower.starts_with("for ") || lower.starts_with("for\t")) return ForLoop(line, frame, depth);
  }
  std::string expanded, reason;
  if (!Expand(line, frame, expanded, reason)) {
    Unsupported(line, reason);
    return;
  }
  // A NUL byte would cut a name short at the system's door (a name of nothing is the
  // current folder): such a line names nothing and is refused.
  if (expanded.find('\0') != std::string::npos) {
    result_.output += "The filename, directory name, or volume label syntax is incorrect.\r\n";
    errorLevel_ = 1;
    return;
  }
  std::string command;
  std::optional<Redirect> out, err;
  // Most lines hold none of these: the command is the line as it stands.
  if (expanded.find_first_of("^|&<>") == std::string::npos) {
    command = std::move(expanded);
  } else if (!SplitRedirections(expanded, command, out, err, reason)) {
    Unsupported(line, reason);
    return;
  }
  // Expansion can bring blanks or "@" to the front again, for example when a leading "%1" is
  // empty.
  command.erase(0, std::min(command.find_first_not_of(" \t"), command.size()));
  while (!command.empty() && command[0] == '@') command = TrimLeft(command.substr(1));
  if (AllBlank(command)) {
    // A line that only redirects still creates its file.
    Deliver(out, "");
    return;
  }
  // Output goes only into files the run may change.
  for (const std::optional<Redirect>* r : {&out, &err}) {
    if (!*r || IsNul((*r)->target)) continue;
    if (const std::string why = Unchangeable(Absolute((*r)->target), true); !why.empty())
      return Unsupported(line, "the output file: " + why);
  }
  // The redirection files take the line's output once it has run (a program's, which
  // writes into its file as it runs, is made before it starts): a line the runner
  // refuses, having written nothing, leaves them as they were. (The lines of a batch file
  // it calls are their own.)
  const bool outerRefused = std::exchange(refused_, false);
  Streams s;
  Execute(line, command, frame, depth, s, out);
  const bool refused = std::exchange(refused_, outerRefused);
  if (refused && !s.outMade && s.out.empty() && s.err.empty()) return;
  // The file was already emptied and may hold the program's output; replacing it now would wipe
  // that out.
  if (out && s.outMade) out->append = true;
  Deliver(out, s.out);
  Deliver(err, s.err);
}

// Picks the handler in a fixed order: built-in commands, refused ones, batch files, then programs.
// A quoted first word skips the built-ins, so "echo" in quotes is looked for as a file.
void Interpreter::Execute(const std::string& line, const std::string& command, Frame& frame, int depth,
             Streams& s, const std::optional<Redirect>& out) {
  size_t restAt = 0;
  const std::string word = CommandWord(command, restAt);
  const std::string verb = cp1252::Lower(word);
  std::string rest = command.substr(restAt);
  const bool quotedWord = !command.empty() && command[0] == '"';

  if (!quotedWord) {
    if (verb == "echo") return Echo(rest, s);
    if (verb == "chcp") return Chcp(line, rest, s);
    if (verb == "cd" || verb == "chdir") return Cd(line, rest, s);
    if (verb == "md" || verb == "mkdir") return Md(line, rest, s);
    if (verb == "rd" || verb == "rmdir") return Rd(line, rest, s);
    if (verb == "copy") return Copy(line, rest, s);
    if (verb == "xcopy") return Xcopy(line, rest, s);
    if (verb == "del" || verb == "erase") return Del(line, rest, s);
    if (verb == "attrib") return Attrib(line, rest, s);
    if (verb == "pause") {
      s.out += "Press any key to continue . . . \r\n";
      return;
    }
    if (verb == "call") {
      const std::string inner = TrimBlanks(rest);
      if (inner.empty()) return;
      if (inner[0] == ':') return Unsupported(line, "calling a label is not supported");
      size_t innerRest = 0;
      // Batch files must be caught here with returns set to true. Through the recursion below they
      // would count as chained and end the calling file. Anything else after "call" runs as an
      // ordinary command.
      const std::string innerWord = CommandWord(inner, innerRest);
      if (IsBatchName(innerWord) || FindBatch(innerWord))
        return CallBatch(line, inner, depth, true);
      return Execute(line, inner, frame, depth, s, out);
    }
    if (IsInterpreterCommand(verb))
      return Unsupported(line, "the command \"" + word + "\" is not supported");
  }
  // The folder is left out of the comparison, and quoted words are tested too, so a full path to
  // one of these tools is refused as well.
  const std::string program = cp1252::Lower(paths::NameOf(word));
  for (const char* tool : {"regsvr32", "regsvr32.exe", "regedit", "regedit.exe", "regedt32",
                           "regedt32.exe", "reg", "reg.exe", "rundll32", "rundll32.exe",
                           "msiexec", "msiexec.exe"})
    if (program == tool)
      return Unsupported(line, "\"" + word + "\" changes the Windows system and is not supported");
  if (IsBatchName(word) || FindBatch(word)) return CallBatch(line, command, depth, false);
  RunProgram(command, word, out, s);
}

// Finds the batch file meant by a name without extension, trying ".bat" before ".cmd". Answers are
// remembered per absolute lower-case name, "not found" included, and hold while the folder keeps
// its device, inode and modification time.
std::optional<std::string> Interpreter::FindBatch(const std::string& word) const {
  if (word.empty() || HasWildcard(word) || word.find('.') != std::string::npos) return std::nullopt;
  const std::string key = cp1252::Lower(Absolute(word));
  struct stat st {};
  const auto same = [&](const BatchName& b) {
    return ::stat(b.folder.c_str(), &st) == 0 && b.device == st.st_dev && b.node == st.st_ino &&
           b.mtime.tv_sec == st.st_mtim.tv_sec && b.mtime.tv_nsec == st.st_mtim.tv_nsec;
  };
  if (const auto known = batchNames_.find(key); known != batchNames_.end()) {
    if (same(known->second)) return known->second.found;
    batchNames_.erase(known);
  }
  const struct timespec started = fileops::LookStarted();
  BatchName b;
  b.folder = Native(paths::FolderOf(Absolute(word))).native();
  // The folder's stamp is taken before the files are looked for. Taken afterwards, it could cover
  // a file added during the look and keep a stale answer alive.
  const bool stamped = ::stat(b.folder.c_str(), &st) == 0;
  for (const char* ext : {".bat", ".cmd"}) {
    const std::string candidate = Absolute(word + ext);
    if (IsFile(Native(candidate))) {
      b.found = candidate;
      break;
    }
  }
  if (stamped && S_ISDIR(st.st_mode) && fileops::LookOutlastsChange(b.folder, st.st_mtim, started)) {
    b.device = st.st_dev;
    b.node = st.st_ino;
    b.mtime = st.st_mtim;
    batchNames_.emplace(key, b);
  }
  return b.found;
}

// The command word must be a batch name or one FindBatch has just found, as Execute checks, since
// the result is used without a test. When returns is false, chained_ is set only after the file
// has run; if the file is missing, the caller simply continues.
void Interpreter::CallBatch(const std::string& line, const std::string& command, int depth, bool returns) {
  if (!Spend(line, true)) return;
  size_t restAt = 0;
  std::string word = CommandWord(command, restAt);
  std::string path;
  if (IsBatchName(word)) path = Absolute(word);
  else path = *FindBatch(word);
  // A batch file's arguments keep their quotes, as %1 ... %9 give them back.
  std::vector<std::string> args;
  const std::string rest = command.substr(restAt);
  // Blanks split arguments except inside quotes: "a b" in quotes followed by c gives two
  // arguments, the first with its quotes.
  for (size_t i = 0; i < rest.size();) {
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    if (i >= rest.size()) break;
    std::string a;
    bool quote = false;
    while (i < rest.size() && (quote || !IsBlank(rest[i]))) {
      if (rest[i] == '"') quote = !quote;
      a.push_back(rest[i++]);
    }
    args.push_back(a);
  }
  // Past the nesting limit the whole run stops, as the command interpreter's does.
  if (depth + 1 > kMaxNesting) {
    // Filling spent is what stops the outer files too; the Spend call after it only reports the
    // reason.
    if (gBudget.spent.empty()) gBudget.spent = "batch files call each other too deeply";
    Spend(line, true);
    return;
  }
  if (!IsFile(Native(path))) {
    result_.output += "The system cannot find the path specified.\r\n";
    errorLevel_ = 1;
    return;
  }
  RunFile(path, args, depth + 1);
  if (!returns) chained_ = true;
}

void Interpreter::RunProgram(const std::string& command, const std::string& word,
                const std::optional<Redirect>& out, Streams& s) {
  // What the program does to the folders is not known: their batch files are looked
  // for again.
  batchNames_.clear();
  ProgramCall call;
  call.commandLine = TrimBlanks(command);
  // The batch files call 7-Zip as "7za" or "<program folder>\7za.exe"; where no such
  // file exists the installed 7-Zip takes its place.
  const std::string program = cp1252::Lower(paths::NameOf(word));
  if ((program == "7za" || program == "7za.exe") && !IsFile(Native(Absolute(word))) &&
      !IsFile(Native(Absolute(word + ".exe")))) {
    const std::string installed = Installed7za();
    if (!installed.empty()) {
      size_t restAt = 0;
      // The offset is found anew because trimming may have moved it. Only the command word is
      // replaced, so the arguments stay as written.
      CommandWord(call.commandLine, restAt);
      call.commandLine = "\"" + installed + "\"" + call.commandLine.substr(restAt);
    }
  }
  call.workingFolder = cwd_;
  if (out) {
    call.outputFile = IsNul(out->target) ? std::string("NUL") : Absolute(out->target);
    // The file is made (emptied for ">") before the program writes into it.
    if (!IsNul(out->target) && !out->append) {
      Deliver(out, "");
      s.outMade = true;
    }
    // Append holds for ">" too, as the file has just been emptied.
    call.appendOutput = true;
  }
  // A negative code means the program could not be run, and a missing callback is treated alike.
  // The message goes to the error stream, so "2>" catches it.
  const int code = options_.runProgram ? options_.runProgram(call) : -1;
  if (code < 0) {
    s.err += "'" + word + "' is not recognized as an internal or external command,\r\n"
             "operable program or batch file.\r\n";
    errorLevel_ = 9009;
    return;
  }
  errorLevel_ = code;
}

}  // namespace batch::detail
