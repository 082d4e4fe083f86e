/*
 * Runs the batch loops "for", "for /d" and "for /r" from one line of text. ForLoop parses
 * switches, variable, set and command in that order, moving one shared position along the line,
 * and reports a line that does not fit before any turn is made. For each value WithLoopValue then
 * writes it into the raw command text, which RunLine runs. Modified supplies the path parts that
 * forms such as %%~nx ask for.
 */
#include "platform/batch/BatchInterpreter.h"

namespace fs = std::filesystem;

namespace batch::detail {

void Interpreter::ForLoop(const std::string& line, Frame& frame, int depth) {
  size_t i = 3;
  auto skipBlanks = [&] {
    while (i < line.size() && IsBlank(line[i])) ++i;
  };
  // A word or a quoted text, as written (quotes kept).
  auto word = [&] {
    const size_t from = i;
    bool quote = false;
    while (i < line.size() && (quote || !IsBlank(line[i]))) {
      if (line[i] == '"') quote = !quote;
      ++i;
    }
    return line.substr(from, i - from);
  };
  bool recursive = false, folders = false;
  std::string root, reason;
  skipBlanks();
  while (i < line.size() && line[i] == '/') {
    const std::string sw = cp1252::Lower(word());
    if (sw == "/r") {
      recursive = true;
      skipBlanks();
      // The folder is optional: a word starting with "%" is read as the loop variable, one
      // starting with "/" as the next switch, and the walk then starts in cwd_.
      if (i < line.size() && line[i] != '%' && line[i] != '/') {
        if (!Expand(Unquoted(word()), frame, root, reason)) return Unsupported(line, reason);
      }
    } else if (sw == "/d") {
      folders = true;
    } else {
      return Unsupported(line, "the switch " + sw + " of for is not supported");
    }
    skipBlanks();
  }
  if (recursive && folders) return Unsupported(line, "for /r /d together is not supported");
  if (i + 2 >= line.size() || line[i] != '%' || line[i + 1] != '%' ||
      !std::isalpha(static_cast<unsigned char>(line[i + 2])) ||
      (i + 3 < line.size() && !IsBlank(line[i + 3])))
    return Unsupported(line, "a for loop needs its variable written %%X");
  const char letter = line[i + 2];
  i += 3;
  skipBlanks();
  if (cp1252::Lower(word()) != "in") return Unsupported(line, "a for loop needs \"in (set)\"");
  skipBlanks();
  if (i >= line.size() || line[i] != '(') return Unsupported(line, "a for loop needs \"in (set)\"");
  size_t close = i + 1;
  // Looked for before expansion, so a ")" inside a variable's value cannot close the set.
  for (bool quote = false; close < line.size() && (quote || line[close] != ')'); ++close)
    if (line[close] == '"') quote = !quote;
  if (close >= line.size()) return Unsupported(line, "the set of a for loop has no \")\"");
  std::string set;
  if (!Expand(line.substr(i + 1, close - i - 1), frame, set, reason)) return Unsupported(line, reason);
  i = close + 1;
  skipBlanks();
  if (cp1252::Lower(word()) != "do") return Unsupported(line, "a for loop needs \"do\" before its command");
  skipBlanks();
  // Kept unexpanded, because WithLoopValue looks for the %% forms as written, anew on each turn.
  const std::string body = line.substr(i);
  if (TrimBlanks(body).empty()) return Unsupported(line, "a for loop needs a command after \"do\"");

  // The set's items, split at blanks, commas and semicolons outside quotes.
  std::vector<std::string> items;
  {
    std::string item;
    bool quote = false, any = false;
    // The added blank closes the last item. Quotes are dropped but set any, so "" counts as an
    // item while doubled separators do not: ("a b",c;;d) gives a b, c and d.
    for (char c : set + " ") {
      if (c == '"') {
        quote = !quote;
        any = true;
      } else if (!quote && (IsBlank(c) || c == ',' || c == ';')) {
        if (any) items.push_back(item);
        item.clear();
        any = false;
      } else {
        item.push_back(c);
        any = true;
      }
    }
  }
  // A loop that makes no turn ends with this 0.
  errorLevel_ = 0;
  // Runs the body for one value; false when the run must end.
  auto turn = [&](const std::string& value) {
    // A quote or line break would change how the command reads, so this value is reported and the
    // loop goes on unless the run has stopped.
    if (value.find_first_of("\"\r\n") != std::string::npos) {
      Unsupported(line, "the name " + value + " cannot be handed to a command");
      return !Stopped();
    }
    // Each turn counts against the run's budget as a line does.
    if (!Spend(line, false)) return false;
    RunLine(WithLoopValue(body, letter, value), frame, depth);
    LetEventsRun();
    return !chained_ && !Stopped();
  };
  // Names are gathered before the first turn, so files a turn adds or deletes do not alter the
  // list in use.
  auto matches = [&](const std::string& folder, const std::string& mask, bool wantFolders) {
    std::vector<std::string> names;
    const fs::path native = Native(folder);
    if (!IsDir(native)) return names;
    for (const Entry& e : List(native, mask))
      if (e.dir == wantFolders) names.push_back(e.name);
    return names;
  };
  if (!recursive) {
    for (const std::string& item : items) {
      if (!HasWildcard(item)) {
        if (!turn(item)) return;
        continue;
      }
      // The folder part as written, and the folder it names.
      const size_t cut = item.find_last_of("\\/:");
      // "sub\*.txt" splits into "sub\" and "*.txt"; a match a.txt is handed on as "sub\a.txt",
      // relative as written.
      const std::string written = cut == std::string::npos ? "" : item.substr(0, cut + 1);
      const std::string mask = item.substr(written.size());
      const std::string folder = written.empty() ? cwd_ : Absolute(written);
      for (const std::string& name : matches(folder, mask, folders))
        if (!turn(written + name)) return;
    }
    return;
  }
  const std::string start = root.empty() ? cwd_ : Absolute(root);
  std::function<bool(const std::string&)> walk = [&](const std::string& folder) {
    for (const std::string& item : items) {
      if (!HasWildcard(item)) {
        if (!turn(paths::Join(folder, item))) return false;
        continue;
      }
      for (const std::string& name : matches(folder, item, false))
        if (!turn(paths::Join(folder, name))) return false;
    }
    // Asked for after this folder's own turns, so subfolders they create are walked too. A false
    // from any depth ends the whole walk.
    for (const Entry& sub : SubFolders(Native(folder)))
      if (!walk(paths::Join(folder, sub.name))) return false;
    return true;
  };
  if (IsDir(Native(start))) walk(start);
}

std::string Interpreter::WithLoopValue(const std::string& body, char letter, const std::string& value) const {
  std::string out;
  // Doubles each "%", so 50%.txt goes in as 50%%.txt and later expansion reads it back as one
  // sign.
  auto put = [&](const std::string& text) {
    for (char c : text) {
      if (c == '%') out += '%';
      out += c;
    }
  };
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '%' || i + 2 >= body.size() || body[i + 1] != '%') {
      out.push_back(body[i]);
      continue;
    }
    const size_t at = i + 2;
    if (at < body.size() && body[at] == letter) {
      put(value);
      i = at;
      continue;
    }
    if (at < body.size() && body[at] == '~') {
      size_t k = at + 1;
      std::string mods;
      // Modifiers are read greedily, which swallows a loop letter that is itself one: with %%f,
      // "%%~nxf" yields "nxf" first, and the second branch below gives the f back, leaving "nx".
      while (k < body.size() && std::string_view("dpnxfDPNXF").find(body[k]) != std::string_view::npos)
        mods += static_cast<char>(std::tolower(static_cast<unsigned char>(body[k++])));
      std::optional<std::string> used;
      if (k < body.size() && body[k] == letter) {
        used = mods;
      } else if (!mods.empty() && body[k - 1] == letter) {
        used = mods.substr(0, mods.size() - 1);
        --k;
      }
      if (used) {
        put(Modified(value, *used));
        i = k;
        continue;
      }
    }
    // Other letters stay for an inner loop. The pair is skipped whole: in "%%%X" its second sign
    // would otherwise join the third and pass for %%X.
    out += "%%";
    ++i;
  }
  return out;
}

std::string Interpreter::Modified(const std::string& value, const std::string& mods) const {
  std::string v = Unquoted(value);
  if (mods.empty()) return v;
  const std::string full = Absolute(v);
  const bool d = mods.find('d') != std::string::npos, p = mods.find('p') != std::string::npos,
             n = mods.find('n') != std::string::npos, x = mods.find('x') != std::string::npos;
  // Only "f" is left here; beside other modifiers it has no effect. Parts come out in the order d,
  // p, n, x however written.
  if (!d && !p && !n && !x) return full;
  const std::string name = paths::NameOf(full);
  const size_t dot = name.find_last_of('.');
  std::string out;
  // Both cuts at 2 count on a full path starting with a drive such as "Z:". For Z:\a\b.tar.gz, dp
  // gives Z:\a\, n gives b.tar and x gives .gz.
  if (d) out += full.substr(0, 2);
  if (p) {
    std::string folder = paths::FolderOf(full).substr(2);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    out += folder;
  }
  if (n) out += dot == std::string::npos ? name : name.substr(0, dot);
  if (x && dot != std::string::npos) out += name.substr(dot);
  return out;
}

}  // namespace batch::detail
