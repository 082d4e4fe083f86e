#include "foundation/Converter.h"
#include "foundation/StagedReplace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FolderEntries.h"
#include "platform/FolderListing.h"
#include "platform/InternalPath.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Proton.h"
#include "platform/SerzCodec.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace converter {
namespace {

using paths::InternalPath;
using paths::ResolvedPath;

// The first bytes of every binary file the converter writes.
constexpr char kSerzHeader[] = {'S', 'E', 'R', 'Z', 0, 0, 1, 0};

bool NonEmptyFile(const ResolvedPath& p) { return p.Size() > 0; }

// Removes a file whatever becomes of it (a stale output, a work file).
void Discard(const ResolvedPath& p) {
  // The removal is noted in the folder's cached listing, so the name is resolved next
  // without listing the folder again.
  std::error_code ec;
  p.Remove(ec);
}

// Why the calling thread's last native conversion failed: conversions run on several
// pool threads at once, each keeping its own.
thread_local std::string lastError;

// A new file's name beside the one it replaces, until it is renamed into place.
constexpr char kStagingSuffix[] = ".veldane-new";

// True when the file starts as the converter's binary files do (a missing or unreadable
// file counts as binary, so its decoding reports the fault).
bool InputIsBinary(const ResolvedPath& p) {
  std::ifstream in(p.Native(), std::ios::binary);
  if (!in) return true;
  char head[4] = {};
  in.read(head, sizeof head);
  return serz::IsBinary(std::string_view(head, static_cast<size_t>(in.gcount())));
}

// Why a file handed to be converted to XML is no simulator file at all (empty, or
// neither the binary format nor XML text); empty when it may be one.
// The file is judged by its first bytes, `head` (at most kJudgedHead of them).
constexpr std::size_t kJudgedHead = 64;
std::string NotASimulatorHead(std::string_view head) {
  const std::string_view bytes = head.substr(0, kJudgedHead);
  if (bytes.empty()) return "empty file";
  if (serz::IsBinary(bytes)) return {};
  std::string_view rest = bytes;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
    rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '<') return {};  // XML text, laid out as the converter does
  return "not a simulator binary file: no SERZ header";
}
std::string NotASimulatorFile(const ResolvedPath& p) {
  std::ifstream in(p.Native(), std::ios::binary);
  if (!in) return {};
  char head[kJudgedHead] = {};
  in.read(head, sizeof head);
  return NotASimulatorHead(std::string_view(head, static_cast<size_t>(in.gcount())));
}

// The converter that runs, as the user knows it.
std::string ConverterName(Kind kind) {
  switch (kind) {
    case Kind::Wine: return paths::DisplayText(ConverterPath());
    case Kind::Proton: return paths::DisplayText(ConverterPath()) + " through Proton";
    default: return "the built-in converter";
  }
}

// Runs the converter program on one command line and waits for it, with the time limit,
// the Cancel window and its output kept.
// The wait window names the step: which file the converter makes from which.
process::Options ConverterWait(const std::string& in, const char* kind) {
  process::Options options;
  options.workingFolder = paths::ProgramFolder();
  options.timeLimitMs = TimeLimitSeconds() * 1000;
  options.captureOutput = true;
  options.waitingFor = std::string("the converter (") + (std::string(kind) == "xml" ? "XML text" : "a binary file") +
                       " from " + paths::NameOf(in) + ")";
  return options;
}

// The one place a conversion runs: the native codec in-process (a binary it writes is
// read back and compared with its XML before anyone uses it), or the converter program,
// directly or through Wine, or through Steam's Proton.
// The built-in codec keeps what a decoded binary held that its XML cannot (`keptOut`)
// and writes `kept` first into a binary it makes.
process::RunResult RunConverter(const std::string& in, const std::string& out, const char* kind,
                                const std::string& commandLine, const serz::Kept& kept, serz::Kept* keptOut) {
  process::RunResult run;
  switch (CurrentKind()) {
    case Kind::Native: {
      const ResolvedPath input = InternalPath(in).Resolve(), output = InternalPath(out).Resolve();
      bool ok;
      const std::string refused = std::string(kind) == "xml" ? NotASimulatorFile(input) : std::string();
      if (!refused.empty()) {
        lastError = input.Native().string() + ": " + refused;
        ok = false;
      } else if (std::string(kind) == "xml" && !InputIsBinary(input)) {
        // XML in, XML out: read and laid out again, as the converter program does; a
        // malformed document gives no output.
        ok = serz::LayOutFile(input.Native(), output.Native(), &lastError);
      } else {
        // A binary is read back and compared with the XML as it is written, in the one
        // pass over the XML.
        ok = std::string(kind) == "xml" ? serz::DecodeFile(input.Native(), output.Native(), &lastError, keptOut)
                                        : serz::EncodeCheckedFile(input.Native(), output.Native(), &lastError, kept);
      }
      if (!ok) Discard(output);
      run.started = true;
      run.exitCode = ok ? 0 : 1;
      run.output = lastError;
      return run;
    }
    case Kind::Proton:
      if (const std::optional<proton::Setup> setup = proton::Find(proton::SteamRoots())) {
        // The same wait as a direct run: time limit, Cancel, held-back input, output kept.
        run = proton::Run(*setup, ConverterPath(), {in, std::string(kind) + ":" + out}, ConverterWait(in, kind));
      } else {
        lastError = "Proton for the simulator (Steam app 24010) was not found";
        run.output = lastError;
      }
      return run;
    case Kind::Wine:
      return process::Run(commandLine, ConverterWait(in, kind));
  }
  return run;
}

// The first `n` bytes of a file (fewer when it is shorter).
bool ReadHead(const ResolvedPath& p, std::string& bytes, std::size_t n) {
  std::ifstream in(p.Native(), std::ios::binary);
  if (!in) return false;
  bytes.resize(n);
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

Result Convert(const std::string& in, const std::string& out, const char* kind, const serz::Kept& kept = {}) {
  lastError.clear();
  Result result;
  result.converter = ConverterName(CurrentKind());
  // A quote cannot be carried inside a quoted argument of a command line; the built-in
  // converter runs none, so only a converter program refuses such names.
  if (CurrentKind() != Kind::Native && (in.find('"') != std::string::npos || out.find('"') != std::string::npos)) {
    result.problem = "The file name holds a quote.";
    return result;
  }
  ResolvedPath output = InternalPath(out).Resolve();
  Discard(output);  // a stale output must never pass for the new one
  const paths::FolderStamp before = paths::StampOfFolder(output.Native());
  if (output.Exists()) {
    result.problem = "The old output could not be removed.";
    return result;
  }
  const std::string commandLine =
      "\"" + ConverterPath() + "\" \"" + in + "\" " + kind + ":\"" + out + "\"";
  // The limit this run is held to, as it is told when it ran out.
  const int limitSeconds = TimeLimitSeconds();
  serz::Kept keptOut;
  const process::RunResult run = RunConverter(in, out, kind, commandLine, kept, &keptOut);
  result.exitCode = run.started ? run.exitCode : -1;
  result.output = run.output;
  result.timedOut = run.timedOut;
  result.cancelled = run.cancelled;
  output = InternalPath(out).Resolve();  // the name as the converter wrote it, in any case
  if (!run.started) result.problem = "The converter could not be started.";
  else if (CurrentKind() == Kind::Native && !run.output.empty() && run.exitCode != 0) {
    // The built-in codec's reason, without the name of the work copy it read: the
    // message names the file the user chose.
    std::string reason = run.output;
    const std::string workName = InternalPath(in).Native().string() + ": ";
    if (reason.rfind(workName, 0) == 0) reason.erase(0, workName.size());
    result.problem = "The file could not be converted: " + reason;
    result.output.clear();
  }
  else if (run.timedOut) result.problem = "The converter took longer than " + std::to_string(limitSeconds) + " seconds and was stopped.";
  else if (run.cancelled) result.problem = "The conversion was cancelled.";
  else if (!NonEmptyFile(output)) result.problem = "The converter wrote no output.";
  if (!result.problem.empty()) {
    Discard(output);  // whatever a stopped run left is no result
    return result;
  }
  // The XML is parsed as it is read, in pieces (no copy of it is made, nothing is built
  // from it); of a binary only the header is needed here (ToBin has it read back).
  std::string head;
  const bool toXml = std::string(kind) == "xml";
  if (!ReadHead(output, head, sizeof kSerzHeader))
    result.problem = "The converter's output could not be read.";
  else if (toXml && !serz::IsWellFormedXmlFile(output.Native()))
    result.problem = "The converter's output is not a complete XML document.";
  else if (!toXml && head.compare(0, std::string::npos, kSerzHeader, sizeof kSerzHeader) != 0)
    result.problem = "The converter's output is not a binary simulator file.";
  if (result.problem.empty()) {
    result.ok = true;
    result.kept = std::move(keptOut);
  } else {
    Discard(output);
  }
  // The built-in codec made only its output: the folder's cached listing takes it, so
  // the next new name there is resolved without listing the folder again.
  if (result.ok && CurrentKind() == Kind::Native) paths::NoteMade(output.Native(), before);
  return result;
}

}  // namespace

std::string Result::Details() const {
  std::string text = problem;
  if (exitCode >= 0) text += (text.empty() ? "" : "\r\n") + std::string("The converter's exit code: ") + std::to_string(exitCode);
  std::string shown = output;
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r' || shown.back() == ' ')) shown.pop_back();
  if (shown.size() > 2000) shown = "..." + shown.substr(shown.size() - 2000);
  if (!shown.empty()) text += "\r\nThe converter's output:\r\n" + shown;
  if (!converter.empty()) text += "\r\nThe converter: " + converter;
  return text;
}

namespace {
int gTimeLimitSeconds = -1;  // -1: not set, the environment or the default holds
}  // namespace

int TimeLimitSeconds() {
  if (gTimeLimitSeconds >= 0) return gTimeLimitSeconds;
  if (const char* env = std::getenv("VELDANE_CONVERTER_TIME_LIMIT")) {
    char* end = nullptr;
    const long v = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && v >= 0 && v <= 24 * 3600) return static_cast<int>(v);
  }
  return 600;
}

void SetTimeLimitSeconds(int seconds) { gTimeLimitSeconds = seconds < 0 ? -1 : seconds; }

bool IsCompleteXml(const std::string& text) { return serz::IsWellFormedXml(text); }

std::string ConverterPath() { return paths::ProgramFile("serz.exe"); }

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Wine: return "Wine";
    case Kind::Proton: return "Proton";
    default: return "Native";
  }
}

Kind KindNamed(const std::string& name) {
  if (cp1252::EqualsNoCase(name, "Wine")) return Kind::Wine;
  if (cp1252::EqualsNoCase(name, "Proton")) return Kind::Proton;
  return Kind::Native;
}

namespace {
// The kind a worker's conversion uses (ToXmlWith); none: the setting.
thread_local std::optional<Kind> workerKind;
}  // namespace

Kind CurrentKind() { return workerKind ? *workerKind : KindNamed(ConverterChoice); }

std::string Describe() {
  switch (CurrentKind()) {
    case Kind::Native: return "built-in converter";
    case Kind::Wine: return ConverterPath() + " (through Wine for a Windows program)";
    case Kind::Proton: {
      const std::optional<proton::Setup> setup = proton::Find(proton::SteamRoots());
      if (!setup) return ConverterPath() + " through Proton (not found)";
      return ConverterPath() + " through " + InternalPath::FromNative(setup->launcher).Parent().FileName();
    }
  }
  return {};
}

const std::string& LastError() { return lastError; }

Result ToXml(const std::string& binPath, const std::string& xmlPath) {
  return Convert(binPath, xmlPath, "xml");
}

Result ToXmlWith(Kind kind, const std::string& binPath, const std::string& xmlPath) {
  workerKind = kind;
  Result result = Convert(binPath, xmlPath, "xml");
  workerKind.reset();
  return result;
}

Result ToBin(const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept) {
  Result result = Convert(xmlPath, binPath, "bin", kept);
  // The native codec has already read its binary back and compared it with the XML.
  if (!result.ok || CurrentKind() == Kind::Native) return result;
  // The binary must read back: one more run, into a work file beside it.
  const std::string check = binPath + ".check.xml";
  Result back = Convert(binPath, check, "xml");
  Discard(InternalPath(check).Resolve());
  if (back.ok) return result;
  Discard(InternalPath(binPath).Resolve());
  result.ok = false;
  result.problem = "The converter's binary output does not convert back to XML:\r\n" + back.Details();
  return result;
}

Result ToBinWith(Kind kind, const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept) {
  workerKind = kind;
  Result result = ToBin(xmlPath, binPath, kept);
  workerKind.reset();
  return result;
}

namespace {

// The whole of a file (native path); false when it cannot be read. Its size is asked of
// the open file; one that gives none (a system file) is read to its end.
// The whole file open as `fd` (left open), read from where it stands.
bool ReadWholeFrom(int fd, std::string& bytes, fileops::FileStamp* read = nullptr) {
  bytes.clear();
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  if (ok && read)
    *read = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
             static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
             static_cast<long long>(st.st_mtim.tv_nsec)};
  const size_t size = ok && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  size_t have = 0;
  if (ok) bytes.resize(size > 0 ? size : 4096);
  while (ok && (size == 0 || have < size)) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else have += static_cast<size_t>(n);
  }
  if (size > 0 && have != size) ok = false;  // cut short while it was read
  bytes.resize(ok ? have : 0);
  return ok;
}

bool ReadWhole(const ResolvedPath& p, std::string& bytes, fileops::FileStamp* read = nullptr) {
  bytes.clear();
  const int fd = ::open(p.Native().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ReadWholeFrom(fd, bytes, read);
  ::close(fd);
  return ok;
}

// The folder of a file held open while the file is staged and put in place there: each
// call names the file relative to it, so the system walks the folder's path once instead
// of at every call. One that could not be opened (or none asked for) names the file by
// its whole path.
class OpenFolder {
 public:
  OpenFolder() = default;
  explicit OpenFolder(const ResolvedPath& file) {
    const std::string folder = file.Native().parent_path().string();
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  int Fd() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }
  bool Opened() const { return fd_ >= 0; }
  // How a call names `p`, a file of this folder.
  std::string Name(const ResolvedPath& p) const {
    return fd_ >= 0 ? p.Native().filename().string() : p.Native().string();
  }
  // The names the folder holds now, lower-case (1252 text), read from the open folder;
  // false when it cannot be read to its end.
  bool List(std::unordered_set<std::string>& lower) const {
    lower.clear();
    if (fd_ < 0 || (listed_ && ::lseek(fd_, 0, SEEK_SET) != 0)) return false;
    listed_ = true;
    return paths::ListOpenFolder(fd_, [&lower](std::string_view name) {
      lower.insert(cp1252::Lower(cp1252::FromUtf8(std::string(name))));
    });
  }

 private:
  int fd_ = -1;
  mutable bool listed_ = false;  // read before: the next listing starts again at its beginning
};

// Writes the whole of `bytes` to the file open as `fd`, and gives it the permission bits
// `modes` unless negative; false when a step fails.
bool WriteAll(int fd, std::string_view bytes, int modes) {
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  return ok && (modes < 0 || ::fchmod(fd, static_cast<mode_t>(modes)) == 0);
}

// Writes `bytes` as a new file at `p`, with the permission bits `modes` unless negative (set
// on the open file, before it takes its place); false, and nothing left there, when any
// step fails, its closing included (a full disk may only say so then). A stale file at
// the name is removed first: the file made is always this call's own, never one reached
// through a link or shared with another name. The folder's cached listing takes the new
// name, so the next name looked up there (a backup name beside a staged file) is
// resolved without listing the folder again. `folder`: the file's folder, when held open.
bool WriteNew(const ResolvedPath& p, std::string_view bytes, int modes = -1, const OpenFolder& folder = OpenFolder()) {
  const std::string name = folder.Name(p);
  paths::FolderStamp before = paths::StampOfFolder(p.Native());
  int fd = ::openat(folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    Discard(p);  // noted in the listing: the folder's time is asked again after it
    before = paths::StampOfFolder(p.Native());
    fd = ::openat(folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes, modes);
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    Discard(p);
    return false;
  }
  paths::NoteMade(p.Native(), before);
  return true;
}

// Writes `bytes` as the whole of the file at `p`, in place of whatever was there; a
// partial file is removed.
bool WriteWhole(const ResolvedPath& p, std::string_view bytes) { return WriteNew(p, bytes); }

// What a test makes the system answer (SetUnnamedRefusal).
std::atomic<int> refuseMake{0}, refuseLink{0};
// Set once the link of an unnamed file was refused where a named file could be made: the
// system lets this program link no file by its descriptor, so later files are staged
// under their staging name at once.
std::atomic<bool> linksRefused{false};
// Unnamed files held open now: each holds a descriptor until its turn, and a run that
// stages far ahead leaves the program most of its descriptors.
std::atomic<int> unnamedOpen{0};
int UnnamedAtMost() {
  static const int most = [] {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
    return static_cast<int>(std::min<rlim_t>(256, limit.rlim_cur / 4));
  }();
  return most;
}

}  // namespace

void SetUnnamedRefusal(UnnamedRefusal refusal) {
  refuseMake = refusal.make;
  refuseLink = refusal.link;
  linksRefused = false;
}

// A new file with no name in its folder, held open until it is linked under its name or
// let go of (it is then gone).
class UnnamedFile {
 public:
  explicit UnnamedFile(int fd) : fd_(fd) { ++unnamedOpen; }
  ~UnnamedFile() { Close(); }
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;
  int Fd() const { return fd_; }
  // Done with: linked under its name, or let go of.
  void Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    --unnamedOpen;
  }

 private:
  int fd_;
};

namespace {

// `bytes` written as a new file with no name in the folder of `p` (`folder`, when held
// open), with the permission bits `modes` unless negative; none when the system makes no
// such file there, too many are held open, or a step fails: the caller then writes the
// file under a name (and meets a fault that lies with the disk again there). The file
// systems that make unnamed files (ext4, XFS, Btrfs, tmpfs) take the room of each write
// as it is made, so a full disk is told by the write itself, before the file has a name.
std::shared_ptr<UnnamedFile> MakeUnnamed(const OpenFolder& folder, const ResolvedPath& p, std::string_view bytes,
                                         int modes) {
  if (linksRefused || unnamedOpen.load() >= UnnamedAtMost() || refuseMake.load() != 0) return nullptr;
  const std::string where = folder.Opened() ? std::string(".") : p.Native().parent_path().string();
  const int fd = ::openat(folder.Fd(), where.empty() ? "." : where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  auto file = std::make_shared<UnnamedFile>(fd);
  if (!WriteAll(fd, bytes, modes)) return nullptr;
  return file;
}

// Links `file` under the free name `at` (its folder `folder`): 0, else the system's
// reason (EEXIST: the name is taken). The descriptor is linked as it is where the system
// allows it, else through its name in /proc.
int LinkUnnamed(const UnnamedFile& file, const OpenFolder& folder, const ResolvedPath& at) {
  if (const int refused = refuseLink.load()) return refused;
  // Set once the system refused a link by descriptor alone (it asks a right the program
  // lacks): the next files go through /proc at once.
  static std::atomic<bool> throughProc{false};
  const std::string name = folder.Name(at);
  if (!throughProc) {
    if (::linkat(file.Fd(), "", folder.Fd(), name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
  }
  const std::string byName = "/proc/self/fd/" + std::to_string(file.Fd());
  if (::linkat(AT_FDCWD, byName.c_str(), folder.Fd(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
  throughProc = true;
  return 0;
}

// Writes what `file` holds, and its permission bits, as a new file at `staged`.
bool WriteOut(const UnnamedFile& file, const OpenFolder& folder, const ResolvedPath& staged) {
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) return false;
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pread(file.Fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return WriteNew(staged, bytes, static_cast<int>(st.st_mode & 07777), folder);
}

// Puts the unnamed `file` under the free name `at`, noted in the folder's cached listing:
// 0, else the system's reason (EEXIST: the name is taken). Where the system refuses the
// link, the file is written out under its staging name `staged` and renamed to `at`, as a
// file staged under a name is (and later files are staged so at once). A file with no
// free backup name is put under its staging name itself (`at` is `staged`).
int PutUnnamed(const UnnamedFile& file, const OpenFolder& folder, const ResolvedPath& at, const ResolvedPath& staged) {
  const paths::FolderStamp before = paths::StampOfFolder(at.Native());
  const int linked = LinkUnnamed(file, folder, at);
  if (linked == 0) {
    paths::NoteMade(at.Native(), before);
    return 0;
  }
  if (linked == EEXIST || !WriteOut(file, folder, staged)) return linked;
  linksRefused = true;
  if (at == staged) return 0;
  const paths::FolderStamp beforeMove = paths::StampOfFolder(at.Native());
  if (::renameat(folder.Fd(), folder.Name(staged).c_str(), folder.Fd(), folder.Name(at).c_str()) != 0) {
    const int failed = errno;
    Discard(staged);
    return failed;
  }
  paths::NoteMoved(staged.Native(), at.Native(), beforeMove, beforeMove);
  return 0;
}

// The unnamed `file` put under its staging name `staged` (a stale entry of that name goes
// first) and let go of: 0, else the system's reason.
int PutAtStagingName(UnnamedFile& file, const OpenFolder& folder, const ResolvedPath& staged) {
  int put = PutUnnamed(file, folder, staged, staged);
  if (put == EEXIST) {
    Discard(staged);
    put = PutUnnamed(file, folder, staged, staged);
  }
  file.Close();
  return put;
}
// The new file of `staging`, when it has no name yet, put under its staging name for the
// question of a file with no free backup name (ReplaceWithBackupOrAsk takes it from
// there); false when it could not be.
bool KeepAtStagingName(const Staging& staging, const OpenFolder& folder = OpenFolder()) {
  return !staging.unnamed || PutAtStagingName(*staging.unnamed, folder, staging.staged) == 0;
}

// The last step of a replacement: the new file, `unnamed` or at its staging name
// `staged`, takes the name `target`, replacing an entry there as a rename does (an
// original replaced without a backup); the system's reason when it could not.
std::error_code PutNewInPlace(UnnamedFile* unnamed, const OpenFolder& folder, const ResolvedPath& staged,
                              const ResolvedPath& target) {
  std::error_code ec;
  if (unnamed) {
    // The name is free once the original went to its backup: the file is linked there.
    const int put = PutUnnamed(*unnamed, folder, target, staged);
    if (put != EEXIST) {
      unnamed->Close();
      if (put != 0) ec.assign(put, std::generic_category());
      return ec;
    }
    // Taken: the file goes to its staging name and is renamed over it.
    if (const int kept = PutAtStagingName(*unnamed, folder, staged); kept != 0) {
      ec.assign(kept, std::generic_category());
      return ec;
    }
    staged.MoveOver(target, ec);
    if (ec) Discard(staged);
    return ec;
  }
  staged.MoveOver(target, ec);
  return ec;
}

}  // namespace

namespace {

// The built-in codec's decoding of `binary`, read from `binPath`, as DecodeFile gives it.
Result DecodeRead(const std::string& binary, const std::string& binPath, std::string& xml) {
  Result result;
  result.exitCode = 1;
  try {
    xml = serz::Decode(binary, &result.kept);
  } catch (const serz::FormatError& e) {
    xml.clear();
    result.kept = {};
    result.output = binPath + ": " + e.what();
    result.problem = "The converter wrote no output.";
    return result;
  }
  result.ok = true;
  result.exitCode = 0;
  return result;
}

// The built-in codec's ToXmlText; `read`, when given, takes the file's stamp as it was
// opened.
Result DecodeFile(const std::string& binPath, std::string& xml, fileops::FileStamp* read) {
  std::string binary;
  // The file is read by its name as written first: found so (the usual case), it is the
  // file ToNative names, with no look at the name before it is opened. A file that cannot
  // be read so is looked for in any letter case (read again, where it was there).
  bool ok = ReadWhole(ResolvedPath(paths::AsWritten(binPath)), binary, read);
  if (!ok) ok = ReadWhole(InternalPath(binPath).Resolve(), binary, read);
  if (!ok) {
    Result result;
    result.exitCode = 1;
    result.problem = "The file could not be read.";
    return result;
  }
  return DecodeRead(binary, binPath, xml);
}

}  // namespace

Result ToXmlTextFrom(int fd, const std::string& binPath, std::string& xml) {
  xml.clear();
  std::string binary;
  if (!ReadWholeFrom(fd, binary)) {
    Result result;
    result.exitCode = 1;
    result.problem = "The file could not be read.";
    return result;
  }
  return DecodeRead(binary, binPath, xml);
}

Result ToXmlText(Kind kind, const std::string& binPath, const std::string& workXml, std::string& xml) {
  xml.clear();
  if (kind != Kind::Native) {
    Result result = ToXmlWith(kind, binPath, workXml);
    if (result.ok && !ReadWhole(InternalPath(workXml).Resolve(), xml)) {
      xml.clear();
      result.ok = false;
      result.problem = "The converter's output could not be read.";
    }
    return result;
  }
  return DecodeFile(binPath, xml, nullptr);
}

Result ToXmlTextAsRead(const std::string& binPath, std::string& xml, fileops::FileStamp& read) {
  xml.clear();
  read = {};
  return DecodeFile(binPath, xml, &read);
}

bool WriteXml(std::string_view xml, const std::string& xmlPath) {
  // A stale output never passes for the new one: the file is made new.
  return WriteNew(InternalPath(xmlPath).Resolve(), xml);
}

bool WriteXmlIn(std::string_view xml, const ResolvedPath& folder, const std::string& name) {
  return !folder.Native().empty() && WriteNew(ResolvedPath(folder.Native() / cp1252::ToUtf8(name)), xml);
}

Result ToBinFromText(Kind kind, const std::string& xml, const std::string& workXml, const std::string& binPath,
                     const serz::Kept& kept) {
  const ResolvedPath out = InternalPath(binPath).Resolve();
  Discard(out);  // a stale output must never pass for the new one
  if (kind != Kind::Native) {
    if (!WriteWhole(InternalPath(workXml).Resolve(), xml)) {
      Result result;
      result.problem = "The XML could not be written.";
      return result;
    }
    return ToBinWith(kind, workXml, binPath, kept);
  }
  std::string binary;
  Result result = ToBinary(xml, binary, kept);
  if (result && !WriteWhole(out, binary)) {
    result = Result{};
    result.exitCode = 1;
    result.problem = "The converter's output could not be written.";
  }
  return result;
}

namespace {

template <typename Encode>
Result EncodedBinary(std::string& binary, Encode&& encode) {
  Result result;
  result.exitCode = 1;
  binary.clear();
  try {
    binary = encode();
  } catch (const serz::FormatError& e) {
    binary.clear();
    result.output = e.what();
    result.problem = "The converter wrote no output.";
    return result;
  }
  result.ok = true;
  result.exitCode = 0;
  return result;
}

}  // namespace

Result ToBinary(const std::string& xml, std::string& binary, const serz::Kept& kept) {
  return EncodedBinary(binary, [&] { return serz::EncodeChecked(xml, kept); });
}

Result ToBinaryFrom(serz::Source& xml, std::string& binary, const serz::Kept& kept) {
  return EncodedBinary(binary, [&] { return serz::EncodeCheckedFrom(xml, kept); });
}

Result StageBinary(const std::string& binary, const std::string& original) {
  // The original's own name with the staging suffix: the name ReplaceWithBackup stages
  // under, so its rename is the only step left.
  // A stale output never passes for the new one: the staged file is made new.
  const ResolvedPath staged = InternalPath(original).Resolve().WithSuffix(kStagingSuffix);
  Result result;
  result.exitCode = 1;
  if (!WriteNew(staged, binary)) {
    result.problem = "The converter's output could not be written.";
    return result;
  }
  result.ok = true;
  result.exitCode = 0;
  return result;
}

bool DecodeInMemory(std::string_view binary, std::string& xml, serz::Kept* kept) {
  try {
    xml = serz::Decode(binary, kept);
    return true;
  } catch (const serz::FormatError&) {
    xml.clear();
    if (kept) *kept = {};
    return false;
  }
}

bool LayOutInMemory(std::string_view bytes, std::string& xml) {
  xml.clear();
  if (!NotASimulatorHead(bytes).empty()) return false;
  try {
    // A binary decoded; XML text read and laid out again, as the converter does.
    xml = serz::IsBinary(bytes) ? serz::Decode(bytes) : serz::Decode(serz::Encode(bytes));
    return true;
  } catch (const serz::FormatError&) {
    xml.clear();
    return false;
  }
}

std::string StagingName(const std::string& original) { return original + kStagingSuffix; }

namespace {

// The backup names of `file` in the order they are tried, each handed to `free` until it
// answers true; the name it took, or empty when it took none.
template <typename Free>
std::string FirstFreeBackup(const std::string& file, BackupName form, Free&& free) {
  std::string base = file;
  if (form == BackupName::ReplaceExtension) {
    const size_t dot = file.rfind('.');
    const size_t slash = file.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base = file.substr(0, dot);
  }
  const std::string first = base + ".bak";
  if (free(first)) return first;
  for (int n = 1; n <= 50; ++n) {
    const std::string candidate = first + std::to_string(n);
    if (free(candidate)) return candidate;
  }
  return {};
}

// The same beside `target`, the existing file `file` resolves to: a name is free when no
// entry of its folder bears it in any letter case, and `where` is then where it lies (the
// folder as the system names it, the name as written), as its own resolution gives it.
std::string FreeBackupBeside(const std::string& file, const ResolvedPath& target, BackupName form,
                             ResolvedPath& where) {
  return FirstFreeBackup(file, form, [&](const std::string& candidate) {
    const ResolvedPath at = target.Beside(paths::NameOf(candidate));
    if (at.ExistsInAnyCase()) return false;
    where = at;
    return true;
  });
}

}  // namespace

std::string NextBackupName(const std::string& file, BackupName form) {
  return FirstFreeBackup(file, form, [](const std::string& candidate) { return !InternalPath(candidate).Exists(); });
}

namespace {

ReplaceResult Refused(const std::string& problem) {
  ReplaceResult result;
  result.problem = problem;
  return result;
}

// A refusal with the system's own reason after it, when there is one.
ReplaceResult Refused(const std::string& problem, const std::error_code& ec) {
  return Refused(ec ? problem + " (" + ec.message() + ")" : problem);
}

// The refusal of a file whose backup names are all taken.
ReplaceResult NoFreeBackupName() {
  ReplaceResult refused = Refused("It has no free backup name (.bak to .bak50 all exist).");
  refused.noBackupName = true;
  return refused;
}

// The backup name a replacement of `target` takes (none without keepBackup or an
// original); false when the original has no free one, `refused` then saying so.
bool ChooseBackup(const std::string& original, const ResolvedPath& target, bool keepBackup, BackupName form,
                  std::string& backupName, ResolvedPath& backup, ReplaceResult& refused,
                  std::optional<bool> targetExists = std::nullopt) {
  if (!keepBackup || !(targetExists ? *targetExists : target.Exists())) return true;
  backupName = FreeBackupBeside(original, target, form, backup);
  if (!backupName.empty()) return true;
  refused = NoFreeBackupName();
  return false;
}

// The last steps of a replacement: `staged`, the new content complete at the original's
// staging name, renamed into place, the original first renamed to `backup` when a backup
// name was chosen.
// `modesTaken`: the staged file was made with the original's permission bits already.
// `unnamed`: the new file, with no name yet (`staged` is then only the name it takes
// when it cannot be linked where it belongs).
ReplaceResult PutStagedInPlace(const std::string& backupName, const ResolvedPath& backup, const ResolvedPath& target,
                               const ResolvedPath& staged, bool modesTaken = false, UnnamedFile* unnamed = nullptr) {
  // The new file keeps the permission bits of the file it replaces (a private file stays
  // private, a read-only one read-only).
  if (!modesTaken) staged.TakeModesOf(target);
  std::error_code ec;
  ReplaceResult result;
  if (!backupName.empty()) {
    target.MoveOver(backup, ec);
    if (ec) {
      const ReplaceResult refused = Refused("It could not be renamed to its backup name.", ec);
      if (unnamed) unnamed->Close();
      else Discard(staged);
      return refused;
    }
    result.backupPath = backupName;
  }
  ec = PutNewInPlace(unnamed, OpenFolder(), staged, target);
  if (ec) {
    const ReplaceResult refused = Refused("The new file could not take its name.", ec);
    std::error_code ignored;
    if (!backup.Native().empty()) backup.MoveOver(target, ignored);
    Discard(staged);
    return refused;
  }
  result.replaced = true;
  return result;
}

ReplaceResult Replace(const std::string& original, const std::string& newFile, bool keepBackup,
                      BackupName form = BackupName::AppendBak) {
  const ResolvedPath source = InternalPath(newFile).Resolve();
  const ResolvedPath target = InternalPath(original).Resolve();
  if (!NonEmptyFile(source)) return Refused("The new file is missing or empty.");
  if (source.SameFileAs(target)) return Refused("The new file is the file itself.");
  // Without a free backup name the original would be lost: nothing is touched.
  std::string backupName;
  ResolvedPath backup;
  if (ReplaceResult refused; !ChooseBackup(original, target, keepBackup, form, backupName, backup, refused))
    return refused;
  const ResolvedPath staged = target.WithSuffix(kStagingSuffix);

  // The new content is copied beside the original first and checked, so the original is
  // only moved aside once its replacement is complete; the last step is a rename.
  // A new file already written at its staging name is renamed into place as it is.
  std::error_code ec;
  if (source != staged) {
    Discard(staged);
    if (!source.CopyTo(staged, ec) || staged.Size() != source.Size()) {
      const ReplaceResult refused = Refused("The new file could not be written beside it.", ec);
      Discard(staged);
      return refused;
    }
  }
  return PutStagedInPlace(backupName, backup, target, staged);
}

}  // namespace

ReplaceResult ReplaceWithBackup(const std::string& original, const std::string& newFile) {
  return Replace(original, newFile, true);
}

ReplaceResult ReplaceWithBackup(const std::string& original, const std::string& newFile, BackupName form) {
  return Replace(original, newFile, true, form);
}

ReplaceResult ReplaceWithoutBackup(const std::string& original, const std::string& newFile) {
  return Replace(original, newFile, false);
}

Staging StageBeside(const std::string& binary, const std::string& original) {
  Staging staging;
  staging.stage.exitCode = 1;
  // The original is resolved once; the staged file is this call's own, written whole, so
  // it is neither measured nor compared with the original again.
  staging.target = InternalPath(original).Resolve();
  staging.staged = staging.target.WithSuffix(kStagingSuffix);
  // The original is asked about once: whether it is there, and the permission bits the
  // new file takes from it (those of what a link leads to, as TakeModesOf gives them).
  struct stat st {};
  const std::string& target = staging.target.Native().native();
  staging.existed = !target.empty() && ::lstat(target.c_str(), &st) == 0;
  if (staging.existed && S_ISLNK(st.st_mode) && ::stat(target.c_str(), &st) != 0) st = {};
  const int modes = staging.existed && S_ISREG(st.st_mode) ? static_cast<int>(st.st_mode & 07777) : -1;
  // Made with no name where the system can; else a stale output never passes for the
  // new one: the staged file is made new.
  if (!binary.empty()) staging.unnamed = MakeUnnamed(OpenFolder(), staging.target, binary, modes);
  if (binary.empty() || (!staging.unnamed && !WriteNew(staging.staged, binary, modes))) {
    staging.stage.problem = "The converter's output could not be written.";
    return staging;
  }
  staging.stage.ok = true;
  staging.stage.exitCode = 0;
  return staging;
}

namespace {

ReplaceResult PutStagedAs(const Staging& staging, const std::string& original, bool keepBackup,
                          std::optional<bool> targetExists) {
  if (!staging.stage) return Refused("The new file is missing or empty.");
  std::string backupName;
  ResolvedPath backup;
  ReplaceResult refused;
  if (!ChooseBackup(original, staging.target, keepBackup, BackupName::AppendBak, backupName, backup, refused,
                    targetExists)) {
    // The question of a file with no free backup name takes it from its staging name.
    if (refused.noBackupName && !KeepAtStagingName(staging)) refused = Refused("The new file could not be kept.");
    return refused;
  }
  return PutStagedInPlace(backupName, backup, staging.target, staging.staged, true, staging.unnamed.get());
}

}  // namespace

ReplaceResult PutStaged(const Staging& staging, const std::string& original, bool keepBackup) {
  // Staged ahead of its turn: whether the original is still there is asked now.
  return PutStagedAs(staging, original, keepBackup, std::nullopt);
}

void BackupsTaken::Add(const ResolvedPath& name) {
  Names(name.Native().parent_path().string()).insert(cp1252::Lower(cp1252::FromUtf8(name.Native().filename().string())));
}

std::unordered_set<std::string>& BackupsTaken::Names(const std::string& folder) {
  auto [names, fresh] = folders_.try_emplace(folder);
  if (fresh) {
    // The folder as it is now, once; a folder that cannot be read holds nothing known.
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
      while (const struct dirent* e = ::readdir(dir)) names->second.insert(cp1252::Lower(cp1252::FromUtf8(e->d_name)));
      ::closedir(dir);
    }
  }
  return names->second;
}

bool BackupsTaken::Listed(const ResolvedPath& name) {
  return Names(name.Native().parent_path().string())
      .contains(cp1252::Lower(cp1252::FromUtf8(name.Native().filename().string())));
}

namespace {

// Renames `from` to `to` in `folder` unless `to` is there already (false, errno EEXIST).
// A file system that cannot rename so is asked about the name just before the rename.
bool RenameNoReplace(const OpenFolder& folder, const ResolvedPath& from, const ResolvedPath& to) {
  const std::string a = folder.Name(from), b = folder.Name(to);
  if (::renameat2(folder.Fd(), a.c_str(), folder.Fd(), b.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  if (::fstatat(folder.Fd(), b.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(folder.Fd(), a.c_str(), folder.Fd(), b.c_str()) == 0;
}

// RenameNoReplace by whole paths, noted in the cached listings: 0, else the system's
// reason (EEXIST: the name is taken).
int RenameNoReplace(const ResolvedPath& from, const ResolvedPath& to) {
  const paths::FolderStamp before = paths::StampOfFolder(from.Native());
  if (!RenameNoReplace(OpenFolder(), from, to)) return errno;
  paths::NoteMoved(from.Native(), to.Native(), before, before);
  return 0;
}

}  // namespace

ReplaceResult PutStaged(const Staging& staging, const std::string& original, BackupsTaken& taken) {
  if (!staging.stage) return Refused("The new file is missing or empty.");
  // The original goes to the first backup name neither listed nor taken as written: the
  // rename itself refuses a name taken, and says when the original is no longer there.
  int moved = ENOENT;
  ResolvedPath backup;
  // The folder's names are looked up by each backup name in lower case: the original's
  // written name in lower case with the name's ending (".bak", ".bak1", ...).
  std::unordered_set<std::string>& names = taken.Names(staging.target.Native().parent_path().string());
  const std::string lowerName = cp1252::Lower(paths::NameOf(original));
  std::string lowerBackup;
  const std::string backupName = FirstFreeBackup(original, BackupName::AppendBak, [&](const std::string& candidate) {
    lowerBackup = lowerName;
    lowerBackup.append(candidate, original.size());
    if (names.contains(lowerBackup)) return false;
    const ResolvedPath at = staging.target.Beside(paths::NameOf(candidate));
    moved = RenameNoReplace(staging.target, at);
    if (moved == EEXIST) {
      names.insert(lowerBackup);
      return false;
    }
    backup = at;
    return true;
  });
  if (backupName.empty()) {
    // Every name is taken: the original, if it is still there, keeps its name (and the
    // new file its staging name, for the question).
    if (staging.target.Exists()) {
      if (!KeepAtStagingName(staging)) return Refused("The new file could not be kept.");
      return NoFreeBackupName();
    }
    moved = ENOENT;
  }
  ReplaceResult result;
  if (moved == 0) {
    names.insert(std::move(lowerBackup));
    result.backupPath = backupName;
  } else if (moved != ENOENT) {
    // The original could not be moved aside: it stays as it was, and the new file goes.
    const ReplaceResult refused =
        Refused("It could not be renamed to its backup name.", std::error_code(moved, std::generic_category()));
    DropStaged(staging);
    return refused;
  }
  // The new file takes the original's name (with no backup when the original had gone
  // before its turn).
  if (const std::error_code ec = PutNewInPlace(staging.unnamed.get(), OpenFolder(), staging.staged, staging.target)) {
    const ReplaceResult refused = Refused("The new file could not take its name.", ec);
    // The original back in its place (unless something has taken the name meanwhile:
    // it then keeps its backup name).
    if (moved == 0) RenameNoReplace(backup, staging.target);
    DropStaged(staging);
    return refused;
  }
  result.replaced = true;
  return result;
}

void DropStaged(const Staging& staging) {
  if (!staging.stage) return;
  if (staging.unnamed) staging.unnamed->Close();
  else Discard(staging.staged);
}

namespace {

// A folder listed here holds at most this many entries: one that holds more is listed
// into the cached listings instead, which the next file there is then looked up in.
constexpr std::size_t kListedHereAtMost = 100;

MovedToBackup MoveToFreeBackupIn(const OpenFolder& folder, const ResolvedPath& target, const std::string& original,
                                 BackupName form) {
  MovedToBackup moved;
  // A folder with a cached listing is looked up there (kept up to date as files are
  // staged and renamed in it); any other is listed here, once, from the open folder.
  bool cached = paths::StampOfFolder(target.Native()).seconds >= 0;
  std::unordered_set<std::string> names;
  if (!cached && (!folder.List(names) || names.size() > kListedHereAtMost)) {
    cached = true;
    names.clear();
  }
  bool failed = false;
  moved.name = FirstFreeBackup(original, form, [&](const std::string& candidate) {
    const std::string name = paths::NameOf(candidate);
    const ResolvedPath at = target.Beside(name);
    // A name there as written is answered by the rename itself.
    if (cached ? !paths::NameInFolder(at.Native().parent_path(), name).empty() : names.contains(cp1252::Lower(name)))
      return false;
    const paths::FolderStamp before = paths::StampOfFolder(target.Native());
    if (RenameNoReplace(folder, target, at)) {
      paths::NoteMoved(target.Native(), at.Native(), before, before);
      moved.at = at;
      return true;
    }
    if (errno == EEXIST) return false;  // made since the folder was listed
    moved.ec.assign(errno, std::generic_category());
    failed = true;
    return true;
  });
  if (failed) moved.name.clear();
  else moved.noFreeName = moved.name.empty();
  return moved;
}

}  // namespace

MovedToBackup MoveToFreeBackup(const ResolvedPath& target, const std::string& original, BackupName form) {
  return MoveToFreeBackupIn(OpenFolder(target), target, original, form);
}

Placed StageAndReplace(const std::string& binary, const std::string& original, bool keepBackup) {
  Placed placed;
  placed.stage.exitCode = 1;
  // The original is resolved once and its folder held open: the staged file is made, the
  // original asked about, moved to its backup and replaced with calls relative to it. The
  // staged file is this call's own, written whole, so it is not measured again.
  // The original is asked about once: whether it is there, and the permission bits the
  // new file takes from it (those of what a link leads to, as TakeModesOf gives them).
  // Where its folder opens as written and holds it under its name as written (the usual
  // case), that is the path resolving it gives, and no more is asked; else it is
  // resolved in any letter case and its folder opened there.
  ResolvedPath target(paths::AsWritten(original));
  std::optional<OpenFolder> held;
  struct stat st {};
  const auto lookAt = [&] {
    held.reset();
    if (target.Native().empty()) return false;
    held.emplace(target);
    return ::fstatat(held->Fd(), held->Name(target).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  };
  bool existed = lookAt() && held->Opened();
  if (!existed) {
    target = InternalPath(original).Resolve();
    existed = lookAt();
  }
  static const OpenFolder none;
  const OpenFolder& folder = held ? *held : none;
  const ResolvedPath staged = target.WithSuffix(kStagingSuffix);
  const std::string name = folder.Name(target), stagedName = folder.Name(staged);
  if (existed && S_ISLNK(st.st_mode) && ::fstatat(folder.Fd(), name.c_str(), &st, 0) != 0) st = {};
  const int modes = existed && S_ISREG(st.st_mode) ? static_cast<int>(st.st_mode & 07777) : -1;
  // Made with no name where the system can; else a stale output never passes for the
  // new one: the staged file is made new.
  const bool writable = !binary.empty() && !target.Native().empty();
  const std::shared_ptr<UnnamedFile> unnamed = writable ? MakeUnnamed(folder, target, binary, modes) : nullptr;
  if (!writable || (!unnamed && !WriteNew(staged, binary, modes, folder))) {
    placed.stage.problem = "The converter's output could not be written.";
    placed.replace = Refused("The new file is missing or empty.");
    return placed;
  }
  placed.stage.ok = true;
  placed.stage.exitCode = 0;

  std::optional<MovedToBackup> moved;
  if (keepBackup && existed) {
    // A file with no free backup name keeps its staged file for ReplaceWithBackupOrAsk.
    moved = MoveToFreeBackupIn(folder, target, original, BackupName::AppendBak);
    if (moved->noFreeName) {
      placed.replace = !unnamed || PutAtStagingName(*unnamed, folder, staged) == 0
                           ? NoFreeBackupName()
                           : Refused("The new file could not be kept.");
      return placed;
    }
    if (!moved->Moved()) {
      placed.replace = Refused("It could not be renamed to its backup name.", moved->ec);
      if (unnamed) unnamed->Close();
      else Discard(staged);
      return placed;
    }
  }
  std::error_code ec;
  if (unnamed) {
    ec = PutNewInPlace(unnamed.get(), folder, staged, target);
  } else {
    const paths::FolderStamp before = paths::StampOfFolder(staged.Native());
    if (::renameat(folder.Fd(), stagedName.c_str(), folder.Fd(), name.c_str()) == 0)
      paths::NoteMoved(staged.Native(), target.Native(), before, before);
    else
      ec.assign(errno, std::generic_category());
  }
  if (ec) {
    placed.replace = Refused("The new file could not take its name.", ec);
    // The original goes back to its name.
    std::error_code ignored;
    if (moved) moved->at.MoveOver(target, ignored);
    Discard(staged);
    return placed;
  }
  placed.replace.replaced = true;
  if (moved) placed.replace.backupPath = std::move(moved->name);
  return placed;
}

namespace {

// A yes/no question through `ask`, else in a message box (No the default).
bool AskYes(const std::string& question, const Ask& ask) {
  return ask ? ask(question)
             : ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle) ==
                   ui::vbYes;
}

// A file marked read-only is replaced only when the user says so, as editors ask; false
// (with why in `result`) when the answer is No.
bool ReadOnlyAnswered(const std::string& original, const Ask& ask, ReplaceResult& result) {
  if (!fileops::MarkedReadOnly(InternalPath(original).Native().string())) return true;
  if (AskYes(paths::DisplayText(original) + "\r\nis marked read-only. Replace it all the same?", ask)) return true;
  result.problem = "It is marked read-only and was not replaced.";
  return false;
}

// ReplaceWithBackupOrAsk once the original's read-only mark was answered.
ReplaceResult ReplaceAskingWithoutBackup(const std::string& original, const std::string& newFile, const Ask& ask,
                                         BackupName form) {
  ReplaceResult result = ReplaceWithBackup(original, newFile, form);
  if (!result.noBackupName) return result;
  const std::string question = "There is no free backup name for\r\n" + paths::DisplayText(original) +
                               "\r\n(.bak to .bak50 all exist). Replace it without a backup?";
  const bool yes = AskYes(question, ask);
  if (!yes) {
    result.problem = "It has no free backup name (.bak to .bak50 all exist) and was not replaced without one.";
    // A new file staged beside the original goes: nothing is left in the user's folder.
    if (newFile == StagingName(original)) Discard(InternalPath(newFile).Resolve());
    return result;
  }
  return ReplaceWithoutBackup(original, newFile);
}

}  // namespace

ReplaceResult ReplaceWithBackupOrAsk(const std::string& original, const std::string& newFile, const Ask& ask,
                                     BackupName form) {
  if (ReplaceResult kept; !ReadOnlyAnswered(original, ask, kept)) {
    // A new file staged beside the original goes: nothing is left in the user's folder.
    if (newFile == StagingName(original)) Discard(InternalPath(newFile).Resolve());
    return kept;
  }
  return ReplaceAskingWithoutBackup(original, newFile, ask, form);
}

Placed StageAndReplaceOrAsk(const std::string& binary, const std::string& original, const Ask& ask) {
  if (Placed kept; !ReadOnlyAnswered(original, ask, kept.replace)) {
    kept.stage.ok = true;  // the new content was fine: only its placing was declined
    kept.stage.exitCode = 0;
    return kept;
  }
  Placed placed = StageAndReplace(binary, original);
  if (placed.stage && placed.replace.noBackupName)
    placed.replace = ReplaceAskingWithoutBackup(original, StagingName(original), ask, BackupName::AppendBak);
  return placed;
}

}  // namespace converter
