/*
 * Carries out the batch commands that print text, move the current folder, make or remove folders,
 * delete files and change the read-only attribute. A command gets the text after its command word,
 * collects its messages in the line's Streams and reports failure through errorLevel_. Forms that
 * are not supported go to Unsupported, which records the line for the caller. Cd keeps cwd_ and
 * driveCwd_, from which Absolute completes the paths the other commands are given. Md, Rd, Del and
 * Attrib put those paths to Unchangeable before they touch the disk, and an empty answer is the
 * permission to go on.
 */
#include "platform/batch/BatchInterpreter.h"

#include "platform/ResolvedName.h"

namespace fs = std::filesystem;

namespace batch::detail {

// The root is tested on the text first, while it is still a drive path; the native overload then
// judges where the path really leads.
std::string Interpreter::Unchangeable(const std::string& absolute, bool followLast) const {
  if (IsDriveRoot(absolute)) return "it names the root folder of a drive, which a batch run may not change";
  return Unchangeable(Native(absolute), followLast);
}

// `folder` comes out true only with `followLast` and when the path leads to an existing folder. A
// `seen` that holds nothing still counts as a look taken, so the system is not asked again.
std::string Interpreter::Unchangeable(const fs::path& native, bool followLast, bool* folder,
                         const std::optional<Identity>* seen) const {
  if (folder) {
    const std::optional<Identity> found = seen ? *seen : IdentityOf(native);
    *folder = followLast && found && found->folder;
  }
  return ResolvedUnchangeable(native, followLast);
}

std::string Interpreter::ResolvedUnchangeable(const fs::path& native, bool followLast) const {
  // Resolved afresh for every line (see Unchangeable), but a path that exists costs one
  // question to the system rather than one per folder on its way.
  std::error_code ec;
  // Without `followLast` only the parent is resolved and the last name is put back as it stands. A
  // link inside a changeable folder is then judged by where the link lies, not by its target.
  fs::path resolved = followLast ? paths::Resolved(native, ec)
                                 : paths::Resolved(native.parent_path(), ec) / native.filename();
  if (ec || resolved == resolved.root_path())
    return "it names the root folder of a drive, which a batch run may not change";
  for (const fs::path& tree : trees_) {
    // Compared name by name, not as text: for the tree /a/b, the path /a/bc differs at its second
    // name and is refused, although its text begins the same. The tree's own folder passes, as
    // does what lies below it. With no trees at all, every path is refused.
    auto t = tree.begin();
    auto r = resolved.begin();
    for (; t != tree.end() && r != resolved.end() && *t == *r; ++t, ++r) {
    }
    if (t == tree.end()) return {};
  }
  return "it lies outside the folders this batch run may change (" + ShownToPerson(native) + ")";
}

// `rest` still begins with the character that ended the command word. After "." or "," the
// remainder is printed as it is, so "echo." gives an empty line and "echo.off" prints "off"
// without switching anything.
void Interpreter::Echo(const std::string& rest, Streams& s) {
  if (rest.empty()) {
    s.out += std::string("ECHO is ") + (echoOn_ ? "on" : "off") + ".\r\n";
    return;
  }
  if (rest[0] == '.' || rest[0] == ',') {
    s.out += rest.substr(1) + "\r\n";
    return;
  }
  // Just one character is dropped, so further blanks are printed: "echo", two blanks and "hi" give
  // " hi". The trimmed copy serves only to recognise on, off and a blank text.
  const std::string text = rest.substr(1);  // the one separator after "echo"
  const std::string t = cp1252::Lower(TrimBlanks(text));
  if (t == "off") {
    echoOn_ = false;
    return;
  }
  if (t == "on") {
    echoOn_ = true;
    return;
  }
  if (TrimBlanks(text).empty()) {
    s.out += std::string("ECHO is ") + (echoOn_ ? "on" : "off") + ".\r\n";
    return;
  }
  s.out += text + "\r\n";
}

void Interpreter::Chcp(const std::string& line, const std::string& rest, Streams& s) {
  const std::string arg = TrimBlanks(rest);
  if (arg.empty()) {
    s.out += "Active code page: " + std::to_string(codePage_) + "\r\n";
    return;
  }
  if (!std::all_of(arg.begin(), arg.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    s.err += "Parameter format not correct - " + arg + "\r\n";
    errorLevel_ = 1;
    return;
  }
  // Batch text and names are 1252 throughout; another code page would change how the
  // interpreter reads the following lines, which the runner does not do.
  if (arg != "1252" && arg != "437" && arg != "850")
    return Unsupported(line, "code page " + arg + " is not supported");
  // The text was compared with the three accepted numbers, so the conversion cannot fail or
  // overflow. The number is kept for later display.
  codePage_ = std::atoi(arg.c_str());
  s.out += "Active code page: " + arg + "\r\n";
  errorLevel_ = 0;
}

void Interpreter::Cd(const std::string& line, const std::string& rest, Streams& s) {
  std::string arg = TrimBlanks(rest);
  bool changeDrive = false;
  // "/d" counts only when the text ends there or a blank or quote follows; "/dx" falls to the
  // refusal below.
  if (cp1252::Lower(arg).starts_with("/d") && (arg.size() == 2 || IsBlank(arg[2]) || arg[2] == '"')) {
    changeDrive = true;
    arg = TrimBlanks(arg.substr(2));
  } else if (!arg.empty() && arg[0] == '/') {
    return Unsupported(line, "the switch " + arg + " of cd is not supported");
  }
  arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
  arg = TrimBlanks(arg);
  if (arg.empty()) {
    s.out += cwd_ + "\r\n";
    return;
  }
  // "cd d:" shows the folder remembered for that drive, or its root when none is. With /d the same
  // text goes on to Absolute, which turns it into that folder, and the run moves there.
  if (arg.size() == 2 && arg[1] == ':' && !changeDrive) {
    const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
    s.out += (d == CurrentDrive() ? cwd_ : (driveCwd_.count(d) ? driveCwd_.at(d) : std::string(1, d) + ":\\")) + "\r\n";
    return;
  }
  const std::string target = Absolute(arg);
  if (!IsDir(Native(target))) {
    s.err += "The system cannot find the path specified.\r\n";
    errorLevel_ = 1;
    return;
  }
  // On the Z: drive the folder is named as the disk spells it.
  const std::string spelled = target[0] == 'Z' ? Normalize(paths::ToInternal(Native(target))) : target;
  const char drive = target[0];
  if (drive == CurrentDrive() || changeDrive) {
    // The folder being left is stored under its own drive first, so a later "cd /d" back finds it.
    // From Z:\a, "cd /d D:\b" stores Z:\a for Z and makes D:\b current; without /d only D's
    // remembered folder changes and the run stays in Z:\a.
    if (drive != CurrentDrive()) driveCwd_[CurrentDrive()] = cwd_;
    cwd_ = spelled;
  } else {
    driveCwd_[drive] = spelled;
  }
  errorLevel_ = 0;
}

// Switches and permissions are checked for all arguments before the first folder is made, so a
// refused line leaves nothing half done. Failures while making folders are different: they set
// ERRORLEVEL 1 and the remaining names are still tried.
void Interpreter::Md(const std::string& line, const std::string& rest, Streams& s) {
  const std::vector<Arg> args = SplitArgs(rest);
  if (args.empty()) return SyntaxError(s);
  errorLevel_ = 0;
  for (const Arg& a : args) {
    if (a.isSwitch) return Unsupported(line, "the switch /" + a.text + " of md is not supported");
  }
  for (const Arg& a : args)
    if (const std::string why = Unchangeable(Absolute(a.text), true); !why.empty())
      return Unsupported(line, "no folder was made: " + why);
  for (const Arg& a : args) {
    const fs::path p = Native(Absolute(a.text));
    std::error_code ec;
    if (fs::exists(p, ec)) {
      s.err += "A subdirectory or file " + a.text + " already exists.\r\n";
      errorLevel_ = 1;
      continue;
    }
    fs::create_directories(p, ec);
    if (ec || !IsDir(p)) {
      s.err += "Access is denied.\r\n";
      errorLevel_ = 1;
    }
  }
}

// All targets are checked before any is removed, so one refused name stops the whole line. In the
// second pass a failing target is reported and skipped; a later success does not reset
// errorLevel_, so the last failure's code stands.
void Interpreter::Rd(const std::string& line, const std::string& rest, Streams& s) {
  bool sub = false, quiet = false;
  std::vector<std::string> targets;
  if (const std::string refusal = SortArgs("rd", rest, {{"s", &sub}, {"q", &quiet}}, targets); !refusal.empty())
    return Unsupported(line, refusal);
  if (targets.empty()) return SyntaxError(s);
  if (sub && !quiet)
    return Unsupported(line, "rd /s without /q asks for a confirmation that a batch run cannot give");
  if (RefuseEmptyNames(targets, s)) return;
  for (const std::string& t : targets) {
    if (IsDriveRoot(Absolute(t))) return Unsupported(line, "removing a whole drive is refused");
    std::error_code ec;
    // A link is judged as an entry of its own folder because only the link will be removed; a real
    // folder is judged by where it resolves to.
    const bool link = fs::is_symlink(Native(Absolute(t)), ec);
    if (const std::string why = Unchangeable(Absolute(t), !link); !why.empty())
      return Unsupported(line, "nothing was removed: " + why);
  }
  errorLevel_ = 0;
  for (const std::string& t : targets) {
    const fs::path p = Native(Absolute(t));
    if (!IsDir(p)) {
      s.err += IsFile(p) ? "The directory name is invalid.\r\n" : "The system cannot find the file specified.\r\n";
      errorLevel_ = 2;
      continue;
    }
    // Neither the current folder nor one above it is removed, since later lines resolve their
    // paths from cwd_. The added "\" keeps names apart: with Z:\ab current, Z:\a may still go.
    if (Normalize(Absolute(t)) == cwd_ || cwd_.starts_with(Normalize(Absolute(t)) + "\\")) {
      s.err += "The process cannot access the file because it is being used by another process.\r\n";
      errorLevel_ = 32;
      continue;
    }
    std::error_code ec;
    // Tested before /s, because AllowWrites would otherwise start at the link and change
    // permissions in the folder it leads to.
    if (fs::is_symlink(p, ec)) {
      // A link to a folder goes by itself; what it points at is left as it is.
      fs::remove(p, ec);
    } else if (sub) {
      AllowWrites(p);
      fs::remove_all(p, ec);
    } else if (!fs::is_empty(p, ec)) {
      s.err += "The directory is not empty.\r\n";
      errorLevel_ = 145;
      continue;
    } else {
      fs::remove(p, ec);
    }
    if (ec) {
      s.err += "Access is denied.\r\n";
      errorLevel_ = 5;
    }
  }
}

// Each name is handled by itself: a refused or declined one is skipped and the others still run,
// unlike Rd, which refuses the line as a whole.
void Interpreter::Del(const std::string& line, const std::string& rest, Streams& s) {
  bool sub = false, quiet = false, force = false, prompt = false;
  std::vector<std::string> names;
  const std::string refusal =
      SortArgs("del", rest, {{"s", &sub}, {"q", &quiet}, {"f", &force}, {"p", &prompt}}, names);
  if (!refusal.empty()) return Unsupported(line, refusal);
  if (names.empty()) return SyntaxError(s);
  if (RefuseEmptyNames(names, s)) return;
  errorLevel_ = 0;
  for (const std::string& name : names) {
    std::string folder, mask;
    SourceParts(name, folder, mask);
    if (sub && IsDriveRoot(folder)) {
      Unsupported(line, "deleting files through a whole drive is refused");
      continue;
    }
    if (const std::string why = Unchangeable(folder, true); !why.empty()) {
      Unsupported(line, "nothing was deleted: " + why);
      continue;
    }
    const bool everything = mask == "*" || mask == "*.*";
    // A mask that takes all files is confirmed once; a folder named alone gets the mask "*" from
    // SourceParts and so asks too. With /p each file is asked about instead. Where the caller gave
    // no callback, Ask answers No and the name is skipped.
    if (everything && !quiet && !prompt) {
      const int answer = Ask(paths::DisplayText(paths::Join(folder, mask)) + ", Are you sure (Y/N)?",
                                    ui::vbYesNo + ui::vbQuestion);
      if (answer != ui::vbYes) continue;
    }
    int deleted = 0, matched = 0;
    std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir,
                                                                        const std::string& internal) {
      // A delete through a whole tree is long: a stop ends it before the next folder.
      if (Stopped()) return;
      for (const Entry& e : List(dir, mask)) {
        if (e.dir) continue;
        // Counted before the question and the read-only test, so a file that was kept does not
        // lead to "Could Not Find".
        ++matched;
        const std::string shown = paths::Join(internal, e.name);
        if (prompt && Ask(shown + ", Delete (Y/N)?", ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
          continue;
        // Needs its own test: removing a file here depends on the permissions of its folder, so
        // the file's read-only state would not stop it.
        if (ReadOnly(e.native) && !force) {
          s.err += "Access is denied - " + shown + "\r\n";
          continue;
        }
        std::error_code ec;
        if (fs::remove(e.native, ec)) {
          ++deleted;
          if (sub && !quiet) s.out += "Deleted file - " + shown + "\r\n";
        } else {
          s.err += "Access is denied - " + shown + "\r\n";
        }
      }
      // SubFolders leaves out links, so the walk stays below the folder that was checked and
      // cannot run in a circle.
      if (sub)
        for (const Entry& d : SubFolders(dir)) walk(d.native, paths::Join(internal, d.name));
    };
    const fs::path root = Native(folder);
    if (IsDir(root)) walk(root, Normalize(folder));
    // Also reached when the folder does not exist, as the walk is then not started. This message
    // and the "Access is denied" ones leave errorLevel_ alone.
    if (matched == 0) s.err += "Could Not Find " + paths::Join(Normalize(folder), mask) + "\r\n";
  }
}

void Interpreter::Attrib(const std::string& line, const std::string& rest, Streams& s) {
  bool sub = false, dirs = false;
  int readOnly = 0;  // +1 set, -1 clear
  std::vector<std::string> names;
  const std::string refusal =
      SortArgs("attrib", rest, {{"s", &sub}, {"d", &dirs}}, names, [&](const Arg& a, bool& taken) {
        // A quoted argument is a name even when it begins with "+" or "-". Of several +r and -r
        // the last one wins.
        if (a.quoted || (a.text[0] != '+' && a.text[0] != '-')) return std::string();
        const std::string at = cp1252::Lower(a.text);
        taken = true;
        if (at == "+r") readOnly = 1;
        else if (at == "-r") readOnly = -1;
        else return "the attribute " + a.text + " is not supported";
        return std::string();
      });
  if (!refusal.empty()) return Unsupported(line, refusal);
  if (readOnly == 0) return Unsupported(line, "showing attributes is not supported");
  if (names.empty()) names.push_back("*");
  errorLevel_ = 0;
  for (const std::string& name : names) {
    std::string folder, mask;
    const std::string abs = Absolute(name);
    // A folder named itself is matched by its name in its parent.
    folder = Normalize(paths::FolderOf(abs) + "\\");
    // Unlike SourceParts, a named folder is not opened: "attrib +r /d sub" changes sub itself. The
    // permission asked for below is therefore that of the parent folder, so the top folder of a
    // changeable tree cannot be changed by its own name unless its parent is changeable too.
    mask = paths::NameOf(abs);
    if (mask.empty()) {
      folder = abs;
      mask = "*";
    }
    if (const std::string why = Unchangeable(folder, true); !why.empty()) {
      Unsupported(line, "no attribute was changed: " + why);
      continue;
    }
    int changed = 0;
    std::function<void(const fs::path&)> walk = [&](const fs::path& dir) {
      for (const Entry& e : List(dir, mask)) {
        if (e.dir && !dirs) continue;
        // A link is left alone: a change through it would reach what it leads to,
        // which may lie outside the folders the run may change.
        if (e.link) continue;
        std::error_code ec;
        // Clearing gives write permission back to the owner alone, while setting takes it from
        // owner, group and others. Mode 664 becomes 444 with +r and then 644 with -r.
        if (readOnly < 0) fs::permissions(e.native, fs::perms::owner_write, fs::perm_options::add, ec);
        else fs::permissions(e.native, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove, ec);
        if (!ec) ++changed;
      }
      if (sub)
        for (const Entry& d : SubFolders(dir)) walk(d.native);
    };
    const fs::path root = Native(folder);
    if (IsDir(root)) walk(root);
    // Counts successful changes, so the message also covers matches that were all skipped as
    // folders or links, or whose permissions could not be changed.
    if (changed == 0) {
      s.err += "File not found - " + abs + "\r\n";
      errorLevel_ = 1;
    }
  }
}

}  // namespace batch::detail
