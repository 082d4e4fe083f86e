/*
 * Carries out 7-Zip style command lines inside the program, on top of the Archive classes, and
 * hands other command lines to a real process. The runner made at the end splits each call's
 * command line and looks at its first word: a 7-Zip name goes to RunSevenZipCommand, anything else
 * to process::Run. RunSevenZipCommand reads the command, switches and names, opens the archive,
 * then either lists it or extracts the matching entries. Its outcome comes back as one
 * CommandResult with exit code, problem and printed text, which the runner appends to the call's
 * output file and passes to its listener.
 */
#include "platform/archive/SevenZipCommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/archive/Archive.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"

namespace fs = std::filesystem;

namespace archive {

namespace {

// Splits at either separator and drops empty parts, so leading, doubled and trailing separators
// vanish: "\a//b\" gives "a" and "b". Tidy and MatchesEntry both rely on this to compare and
// rebuild paths whichever slash was written.
std::vector<std::string> NameParts(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// An internal path without "." parts, ".." taking its parent, no trailing "\".
std::string Tidy(const std::string& path) {
  std::string drive;
  std::string rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    rest = path.substr(2);
  }
  std::vector<std::string> parts;
  for (const std::string& p : NameParts(rest)) {
    if (p == ".") continue;
    if (p == "..") {
      // A ".." with no parent left is dropped, so the path cannot climb above its root:
      // "C:\a\..\..\b" becomes "C:\b".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(p);
  }
  std::string out = drive;
  for (const std::string& p : parts) out += "\\" + p;
  return out.empty() ? drive + "\\" : out;
}

// A path with a drive stands by itself, a rooted one takes the drive of the working folder, and
// any other is joined to the working folder. The rooted case copies the folder's first two
// characters, so workingFolder has to begin with its drive: "\out" under "D:\jobs" gives "D:\out".
std::string Absolute(const std::string& written, const std::string& workingFolder) {
  if (written.size() >= 2 && written[1] == ':') return Tidy(written);
  if (!written.empty() && (written[0] == '\\' || written[0] == '/'))
    return Tidy(workingFolder.substr(0, 2) + written);
  return Tidy(paths::Join(workingFolder, written));
}

// Pads on the left so that numbers line up at the right; longer text is returned uncut and pushes
// its row wider.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Listing(const Archive& a) {
  const std::string rule = "------------------- ----- ------------ ------------  ------------------------\r\n";
  std::string out = "\r\n7-Zip archive listing\r\n\r\nListing archive: " + a.Path() + "\r\n\r\n--\r\nPath = " +
                    a.Path() + "\r\nType = zip\r\n\r\n";
  out += "   Date      Time    Attr         Size   Compressed  Name\r\n" + rule;
  uint64_t size = 0, packed = 0;
  for (const Entry& e : a.Entries()) {
    // An entry without a valid time gets 19 blanks, the length of "yyyy-MM-dd HH:mm:ss", which
    // keeps the later columns in place.
    const std::string when =
        e.modified.isValid() ? e.modified.toString("yyyy-MM-dd HH:mm:ss").toStdString() : std::string(19, ' ');
    out += when + " " + (e.folder ? "D...." : "....A") + " " + Padded(e.folder ? "" : std::to_string(e.size), 12) +
           " " + Padded(e.folder ? "" : std::to_string(e.packedSize), 12) + "  " + e.name + "\r\n";
    // Folders show blank sizes above, so they are left out of the totals too.
    if (!e.folder) {
      size += e.size;
      packed += e.packedSize;
    }
  }
  out += rule;
  out += std::string(19, ' ') + "       " + Padded(std::to_string(size), 12) + " " + Padded(std::to_string(packed), 12) +
         "  " + std::to_string(a.FileCount()) + " files, " + std::to_string(a.FolderCount()) + " folders\r\n";
  return out;
}

// Up to five names with their reasons, then a count.
std::string Named(const std::vector<Problem>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < 5; ++i)
    text += (i ? "; " : "") + problems[i].name + " (" + problems[i].reason + ")";
  if (problems.size() > 5) text += "; and " + std::to_string(problems.size() - 5) + " more";
  return text;
}

}  // namespace

bool IsSevenZipProgram(const std::string& word) {
  std::string name = word;
  std::replace(name.begin(), name.end(), '/', '\\');
  name = cp1252::Lower(paths::NameOf(name));
  return name == "7za" || name == "7za.exe" || name == "7z" || name == "7z.exe";
}

// Compares part by part, so a wildcard never spans a separator. Parts of the name beyond the mask
// are ignored: "docs" takes "docs\a\b.txt". Without recursive the mask must match from the first
// part; with it, any start that leaves room is tried, so "b.txt" is compared at starts 0, 1 and 2
// of that name.
bool MatchesEntry(const std::string& wildcard, const std::string& entryName, bool recursive) {
  const std::vector<std::string> mask = NameParts(wildcard), name = NameParts(entryName);
  // The size test also protects the unsigned subtraction below, which would wrap round if the mask
  // had more parts than the name.
  if (mask.empty() || mask.size() > name.size()) return false;
  // The mask matches the parts from `start` on; the entry is that item or inside it.
  const size_t last = recursive ? name.size() - mask.size() : 0;
  for (size_t start = 0; start <= last; ++start) {
    bool all = true;
    for (size_t k = 0; k < mask.size() && all; ++k) all = batch::MatchesMask(name[start + k], mask[k]);
    if (all) return true;
  }
  return false;
}

// Exit codes set here: 7 for a command line that is refused, 2 when the archive cannot be opened
// or nothing was written because of problems, 1 when only some entries failed, 255 when stopped.
CommandResult RunSevenZipCommand(const std::string& commandLine, const CommandOptions& options) {
  CommandResult result;
  const std::vector<std::string> words = process::SplitCommandLine(commandLine);
  auto refuse = [&](const std::string& why) {
    result.exitCode = 7;
    result.problem = why;
    result.output = "Command Line Error:\r\n" + why + "\r\n";
    return result;
  };
  if (words.size() < 2) return refuse("no command was given to 7-Zip");
  const std::string command = cp1252::Lower(words[1]);
  if (command != "x" && command != "e" && command != "l") return refuse("the 7-Zip command " + words[1] + " is not supported");
  std::string output;
  bool replace = false, recursive = false;
  std::vector<std::string> wildcards;
  // Words 0 and 1 are the program and the command. Switches may stand anywhere after them, and of
  // contradicting ones the last wins. The first other word is the archive, the rest are wildcards.
  for (size_t k = 2; k < words.size(); ++k) {
    const std::string& w = words[k];
    if (w.size() > 1 && w[0] == '-') {
      const std::string sw = cp1252::Lower(w);
      // The switch is recognised in lower case, but the folder is cut from the word as written, so
      // its capitals survive. A bare "-o" falls through to the refusal.
      if (sw.rfind("-o", 0) == 0 && sw.size() > 2) output = w.substr(2);
      else if (sw == "-aoa" || sw == "-y") replace = true;
      else if (sw == "-aos") replace = false;
      else if (sw == "-r") recursive = true;
      else if (sw == "-r-") recursive = false;
      else return refuse("the 7-Zip switch " + w + " is not supported");
      continue;
    }
    if (result.archivePath.empty()) {
      if (w.find_first_of("*?") != std::string::npos) return refuse("an archive name with wildcards is not supported: " + w);
      result.archivePath = Absolute(w, options.workingFolder);
    } else {
      wildcards.push_back(w);
    }
  }
  if (result.archivePath.empty()) return refuse("no archive was named");

  std::unique_ptr<Archive> a = Archive::Create(Backend::ZipLibrary);
  std::string reason;
  if (!fs::is_regular_file(paths::ToNative(result.archivePath)) || !a->Open(result.archivePath, reason)) {
    result.exitCode = 2;
    result.problem = "it cannot be opened" + (reason.empty() ? std::string() : ": " + reason);
    result.output = "ERROR: " + result.archivePath + "\r\n" + result.problem + "\r\n";
    return result;
  }
  if (command == "l") {
    result.output = Listing(*a);
    return result;
  }
  // Listed first: an archive with one entry that may not be written is left whole.
  std::vector<Problem> unsafe;
  // Every entry is checked, even those the wildcards would leave out.
  for (const Entry& e : a->Entries())
    if (std::string why = a->Refusal(e); !why.empty()) unsafe.push_back({e.index, e.name, why});
  if (!unsafe.empty()) {
    result.exitCode = 2;
    result.problem = "nothing was written: it holds entries that would be written outside its folder: " + Named(unsafe);
    result.output = "ERROR: " + result.archivePath + "\r\n" + result.problem + "\r\n";
    return result;
  }
  std::vector<long> indexes;
  for (const Entry& e : a->Entries()) {
    bool wanted = wildcards.empty();
    // Wildcards are alternatives: one match is enough, and the loop ends there.
    for (size_t k = 0; k < wildcards.size() && !wanted; ++k) wanted = MatchesEntry(wildcards[k], e.name, recursive);
    if (wanted) indexes.push_back(e.index);
  }
  const std::string folder = output.empty() ? Tidy(options.workingFolder) : Absolute(output, options.workingFolder);
  ExtractOptions extract;
  extract.keepPaths = command == "x";
  extract.replaceExisting = replace;
  extract.progress = [&](const Entry&) { return !(options.cancelled && options.cancelled()); };
  // Passed on besides progress because the zip back-end polls it between reads, so a stop can take
  // effect in the middle of a large entry.
  extract.cancelled = options.cancelled;
  extract.askLargeExpansion = options.askLargeExpansion;
  const ExtractResult done = a->Extract(indexes, folder, extract);
  std::vector<Problem> problems = done.failed;
  problems.insert(problems.end(), done.refused.begin(), done.refused.end());
  // Tested before the problems, so a stopped run reports 255 even if entries had failed by then.
  if (done.cancelled) {
    result.exitCode = 255;
    result.problem = "stopped after " + std::to_string(done.writtenFiles.size()) + " files";
  } else if (!problems.empty()) {
    result.exitCode = done.written > 0 ? 1 : 2;
    result.problem = std::to_string(problems.size()) + " entries were not written: " + Named(problems);
  }
  result.output = "Extracting archive: " + result.archivePath + "\r\n" +
                  (result.problem.empty() ? "Everything is Ok\r\n" : "ERROR: " + result.problem + "\r\n") +
                  "Files: " + std::to_string(done.writtenFiles.size()) + "\r\n";
  // Files kept are reported but are no problem, so they leave the exit code alone.
  if (done.kept > 0) result.output += "Existing files kept: " + std::to_string(done.kept) + "\r\n";
  return result;
}

batch::ProgramRunner ProgramRunnerWithArchives(std::function<void(const CommandResult&)> heard,
                                               std::function<bool()> cancelled, bool letEventsRun,
                                               std::function<bool(const std::string&)> askLargeExpansion) {
  return [heard = std::move(heard), cancelled = std::move(cancelled), letEventsRun,
          askLargeExpansion = std::move(askLargeExpansion)](const batch::ProgramCall& call) {
    const std::vector<std::string> words = process::SplitCommandLine(call.commandLine);
    if (!words.empty() && IsSevenZipProgram(words[0])) {
      // The options are filled by position: working folder, cancelled, askLargeExpansion.
      // Reordering the fields of CommandOptions would break this call.
      const CommandResult r = RunSevenZipCommand(call.commandLine, {call.workingFolder, cancelled, askLargeExpansion});
      if (!call.outputFile.empty() && call.outputFile != "NUL") {
        // Opened for appending, so output of earlier calls stays, and in binary, so the "\r\n"
        // ends are written unchanged. The stream closes with its block, before heard runs.
        std::ofstream out(paths::ToNative(call.outputFile), std::ios::binary | std::ios::app);
        out << r.output;
      }
      if (heard) heard(r);
      return r.exitCode;
    }
    process::Options run{.workingFolder = call.workingFolder, .letEventsRun = letEventsRun, .cancelled = cancelled};
    if (!call.outputFile.empty() && call.outputFile != "NUL") run.outputFile = call.outputFile;
    const process::RunResult r = process::Run(call.commandLine, run);
    if (!r.started) return -1;
    // -1 is kept for a program that did not start; a negative code from one that ran becomes 255
    // so the two stay distinct.
    return r.exitCode < 0 ? 255 : r.exitCode;
  };
}

}  // namespace archive
