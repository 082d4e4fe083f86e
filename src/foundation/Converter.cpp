#include "foundation/Converter.h"
#include "foundation/ConverterFiles.h"
#include "foundation/XmlCheckAlong.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Letters.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FolderNames.h"
#include "platform/InternalPath.h"
#include "platform/LargeBlocks.h"
#include "platform/OpenFolder.h"
#include "platform/PathAsWritten.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/batch/Proton.h"
#include "platform/codec/SerzCodec.h"
#include "platform/StagedFile.h"
#include "platform/TestWatch.h"

namespace converter {

namespace {

platform::TestWatch& CodecWatch() {
  static platform::TestWatch watch;
  return watch;
}

// A conversion with the built-in codec starts on this thread: told to a test's watch.
void CodecStarts() { CodecWatch().Reached(); }

}  // namespace

void SetCodecWatchForTests(std::function<void()> watch) { CodecWatch().Set(std::move(watch)); }

namespace files {

using fileops::OpenFolder;
using paths::ResolvedPath;

bool NonEmptyFile(const ResolvedPath& p) { return p.Size() > 0; }

// Removes a file whatever becomes of it (a stale output, a work file).
void Discard(const ResolvedPath& p) {
  // The removal is noted in the folder's cached listing, so the name is resolved next
  // without listing the folder again.
  std::error_code ec;
  p.Remove(ec);
}

// Writes `bytes` as a new file at `p`, with the permission bits `modes` unless negative (set
// on the open file, before it takes its place); false, and nothing left there, when any
// step fails, its closing included (a full disk may only say so then). A stale file at
// the name is removed first: the file made is always this call's own, never one reached
// through a link or shared with another name. The folder's cached listing takes the new
// name, so the next name looked up there (a backup name beside a staged file) is
// resolved without listing the folder again. `folder`: the file's folder, when held open.
bool WriteNew(const ResolvedPath& p, std::string_view bytes, int modes, const OpenFolder& folder) {
  paths::FolderStamp before = paths::StampOfFolder(p.Native());
  int made = folder.WriteNewFile(p, bytes, modes);
  if (made == EEXIST) {
    Discard(p);  // noted in the listing: the folder's time is asked again after it
    before = paths::StampOfFolder(p.Native());
    made = folder.WriteNewFile(p, bytes, modes);
  }
  if (made > 0) return false;  // nothing made
  if (made < 0) {
    Discard(p);
    return false;
  }
  paths::NoteMade(p.Native(), before);
  return true;
}

}  // namespace files

namespace {

using namespace files;

using fileops::OpenFolder;
using paths::InternalPath;
using paths::ResolvedPath;

// The first bytes of every binary file the converter writes.
constexpr char kSerzHeader[] = {'S', 'E', 'R', 'Z', 0, 0, 1, 0};



// Why the calling thread's last native conversion failed: conversions run on several
// pool threads at once, each keeping its own.
thread_local std::string lastError;

// A new file's name beside the one it replaces, until it is renamed into place: the
// form of name the program knows its staged files by.
constexpr const char* kStagingSuffix = fileops::kStagingEnding;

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

// The built-in codec's conversion of `input` to XML at `output`, made in memory: the
// file read once, its text made (a binary decoded, XML text read and laid out again),
// written in one piece and checked in memory to be one complete, well-formed document.
// False when it cannot be made in memory (too large for the memory left): the caller
// then converts the file as a stream. Otherwise true, with lastError empty when the file
// was written, else saying why there is none. `checked` is set when the text passed the
// check; one that fails it is left to the check of the file written, which refuses it
// and removes it as it does a converter program's output.
constexpr std::size_t kCheckedAside = std::size_t{4} << 20;  // bytes of text
// A binary from which the text is written as it is made (StreamedToXml): about that
// many bytes of text.
constexpr std::size_t kStreamedFrom = kCheckedAside / 8;  // bytes of binary

// The pieces of a decoded text handed to the check's thread, which writes each to the
// new file and then checks it: the decode's thread only decodes.
class WrittenAndChecked : public serz::Sink {
 public:
  explicit WrittenAndChecked(XmlCheckAlong& check) : check_(check) {}
  void Write(std::string_view bytes) override { check_.Add(bytes); }

 private:
  XmlCheckAlong& check_;
};

// NativeToXml of a large binary, `bytes`: its text written to `output` piece by piece as
// the decode makes it, each piece written and checked on a second thread. No text of
// many megabytes is made in fresh memory, and the write and the check end with the
// decode instead of after it. Throws std::system_error when no thread is to be had (the
// caller then converts it in memory).
bool StreamedToXml(std::string_view bytes, const std::string& inName, const ResolvedPath& output, serz::Kept& kept,
                   bool& checked) {
  const fileops::OpenFolder folder;
  fileops::NewFileInPieces file;
  XmlCheckAlong check(&file);  // started before the file is made: no file is left when it fails
  int made = file.Make(folder, output);
  if (made == EEXIST) {
    Discard(output);
    made = file.Make(folder, output);
  }
  if (made != 0) {
    lastError = output.Native().string() + ": cannot be written";
    return true;
  }
  // Whatever stops the decode, no part of a text is left under the name.
  const auto unmade = [&] {
    check.Drop();
    file.Close();
    Discard(output);
    kept = {};
  };
  try {
    WrittenAndChecked sink(check);
    serz::DecodeTo(bytes, sink, &kept);
  } catch (const serz::FormatError& e) {
    unmade();
    lastError = inName + ": byte " + std::to_string(e.offset()) + ": " + e.reason();
    return true;
  } catch (const std::bad_alloc&) {
    unmade();
    return false;
  }
  checked = check.End();
  if (!file.Close()) {
    Discard(output);
    lastError = output.Native().string() + ": cannot be written";
  }
  return true;
}

// `in`: the binary's internal path; `input` is set to the file it names (read by its name
// as written first: found so, the usual case, it is the file ToNative names, with no look
// at the name before it is opened; else looked for in any letter case).
bool NativeToXml(const std::string& in, ResolvedPath& input, const ResolvedPath& output, serz::Kept& kept,
                 bool& checked) {
  std::string bytes, text;
  input = ResolvedPath(paths::AsWritten(in));
  std::string inName = input.Native().string();
  try {
    bool read = fileops::ReadWholeAt(input.Native(), bytes);
    if (!read) {
      input = InternalPath(in).Resolve();
      inName = input.Native().string();
      read = fileops::ReadWholeAt(input.Native(), bytes);
    }
    if (!read) {
      CodecStarts();
      lastError = inName + ": cannot be read";
      return true;
    }
    if (const std::string refused = NotASimulatorHead(bytes); !refused.empty()) {
      lastError = inName + ": " + refused;
      return true;
    }
    CodecStarts();
    if (serz::IsBinary(bytes) && bytes.size() >= kStreamedFrom) {
      try {
        return StreamedToXml(bytes, inName, output, kept, checked);
      } catch (const std::system_error&) {
        // No thread to be had: made in memory and checked here instead, below.
      }
    }
    if (serz::IsBinary(bytes)) {
      // Large pages for a text of many megabytes, as the in-memory decode has them.
      serz::DecodeInto(bytes, text, &kept, platform::AdviseLargePagesWithin);
    } else {
      serz::DecodeInto(serz::Encode(bytes), text, nullptr, platform::AdviseLargePagesWithin);
    }
  } catch (const serz::FormatError& e) {
    lastError = inName + ": byte " + std::to_string(e.offset()) + ": " + e.reason();
    kept = {};
    return true;
  } catch (const std::bad_alloc&) {
    kept = {};
    return false;
  }
  std::string().swap(bytes);
  // The check a converter program's output gets, made of the very bytes written rather
  // than of the file read back. A large text is checked on a second thread while it is
  // written: the check takes about as long as the write.
  bool wellFormed = false;
  std::thread aside;
  if (text.size() >= kCheckedAside) {
    try {
      aside = std::thread([&text, &wellFormed] { wellFormed = serz::IsWellFormedXml(text); });
    } catch (const std::system_error&) {
      // No thread to be had: checked here instead, below.
    }
  }
  if (!aside.joinable()) wellFormed = serz::IsWellFormedXml(text);
  // Made new as WriteNew makes a file, without its note in the folder's cached listing:
  // the conversion notes its output once it has passed every check.
  const fileops::OpenFolder folder;
  int made = folder.WriteNewFile(output, text, -1);
  if (made == EEXIST) {
    Discard(output);
    made = folder.WriteNewFile(output, text, -1);
  }
  if (aside.joinable()) aside.join();
  checked = wellFormed;
  if (made < 0) Discard(output);
  if (made != 0) lastError = output.Native().string() + ": cannot be written";
  return true;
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
// `checked`: set when the built-in codec found its XML output well-formed in memory as it
// wrote it (NativeToXml), so that the file need not be read back.
// `output`: `out` resolved as the built-in codec writes it.
process::RunResult RunConverter(const std::string& in, const std::string& out, const ResolvedPath& output,
                                const char* kind, const serz::Kept& kept, serz::Kept* keptOut, bool* checked) {
  process::RunResult run;
  switch (CurrentKind()) {
    case Kind::Native: {
      const bool toXml = std::string_view(kind) == "xml";
      ResolvedPath input;
      bool ok;
      serz::Kept ignored;
      const bool madeInMemory = toXml && NativeToXml(in, input, output, keptOut ? *keptOut : ignored, *checked);
      if (!toXml) input = InternalPath(in).Resolve();
      const std::string refused = toXml && !madeInMemory ? NotASimulatorFile(input) : std::string();
      if (madeInMemory) {
        ok = lastError.empty();
      } else if (!refused.empty()) {
        lastError = input.Native().string() + ": " + refused;
        ok = false;
      } else {
        CodecStarts();
        if (toXml && !InputIsBinary(input)) {
          // XML in, XML out: read and laid out again, as the converter program does; a
          // malformed document gives no output.
          ok = serz::LayOutFile(input.Native(), output.Native(), &lastError);
        } else {
          // A binary is read back and compared with the XML as it is written, in the one
          // pass over the XML.
          ok = toXml ? serz::DecodeFile(input.Native(), output.Native(), &lastError, keptOut)
                     : serz::EncodeCheckedFile(input.Native(), output.Native(), &lastError, kept);
        }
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
      return process::Run("\"" + ConverterPath() + "\" \"" + in + "\" " + kind + ":\"" + out + "\"",
                          ConverterWait(in, kind));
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
  // A stale output must never pass for the new one. The name is asked again only when
  // the removal failed: a removal that worked, or found nothing, leaves none there.
  std::error_code removal;
  const bool removed = output.Remove(removal);
  // The folder's time before the new output is made: the removal's own note has just
  // asked it, where there was an output to remove and a listing of the folder kept.
  const paths::FolderStamp before =
      removed ? paths::CachedStampOfFolder(output.Native().parent_path()).value_or(paths::FolderStamp{})
              : paths::StampOfFolder(output.Native());
  if (removal && output.Exists()) {
    result.problem = "The old output could not be removed.";
    return result;
  }
  // The name the new output takes: the one resolved above when it is spelt as `out`
  // writes it (a removed output spelt otherwise gives way to the spelling written).
  if (output.Native().filename().string() != cp1252::ToUtf8(paths::NameOf(out))) output = InternalPath(out).Resolve();
  // The limit this run is held to, as it is told when it ran out.
  const int limitSeconds = TimeLimitSeconds();
  serz::Kept keptOut;
  bool checked = false;
  const process::RunResult run = RunConverter(in, out, output, kind, kept, &keptOut, &checked);
  result.exitCode = run.started ? run.exitCode : -1;
  result.output = run.output;
  result.timedOut = run.timedOut;
  result.cancelled = run.cancelled;
  // The name as a converter program wrote it, in any case; the built-in codec wrote the
  // one it was given.
  if (CurrentKind() != Kind::Native) output = InternalPath(out).Resolve();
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
  // A text the built-in codec checked as it wrote it is a whole document in the file.
  else if (!checked && !NonEmptyFile(output)) result.problem = "The converter wrote no output.";
  if (!result.problem.empty()) {
    Discard(output);  // whatever a stopped run left is no result
    return result;
  }
  // The XML is parsed as it is read, in pieces (no copy of it is made, nothing is built
  // from it), unless the built-in codec found it well-formed in memory as it wrote it; of a
  // binary only the header is needed here (ToBin has it read back).
  std::string head;
  const bool toXml = std::string(kind) == "xml";
  if (!checked && !ReadHead(output, head, sizeof kSerzHeader))
    result.problem = "The converter's output could not be read.";
  else if (toXml && !checked && !serz::IsWellFormedXmlFile(output.Native()))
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

bool ReadWhole(const ResolvedPath& p, std::string& bytes, fileops::FileStamp* read = nullptr) {
  return fileops::ReadWholeAt(p.Native(), bytes, read);
}


// Writes `bytes` as the whole of the file at `p`, in place of whatever was there; a
// partial file is removed.
bool WriteWhole(const ResolvedPath& p, std::string_view bytes) { return WriteNew(p, bytes); }

}  // namespace


namespace {

// The built-in codec's refusal as one sentence, its own words the reason: the value it
// refused and its element where the text at the offset shows them ("The converter refused
// the value "abc" of <Mass>: "abc" is not a valid sInt32."), else where it stopped. No
// program ran, so no exit code or output is told.
Result Refused(std::string_view text, const serz::FormatError& e) {
  Result result;
  std::string value, element;
  const size_t at = static_cast<size_t>(std::min<std::uint64_t>(e.offset(), text.size()));
  if (at < text.size()) {
    // The value an element's start or end tag at the offset holds, or the text it lies in.
    size_t from = 0, to = 0, tag = std::string_view::npos;
    if (text[at] == '<' && at + 1 < text.size() && text[at + 1] != '/') {
      tag = at;
      from = text.find('>', at);
      from = from == std::string_view::npos ? text.size() : from + 1;
      to = text.find('<', from);
    } else {
      const size_t close = text.rfind('>', text[at] == '<' && at > 0 ? at - 1 : at);
      from = close == std::string_view::npos ? 0 : close + 1;
      to = text[at] == '<' ? at : text.find('<', at);
      if (close != std::string_view::npos) tag = text.rfind('<', close);
    }
    if (to == std::string_view::npos) to = text.size();
    value = std::string(text.substr(from, std::max(from, to) - from));
    if (tag != std::string_view::npos && tag + 1 < text.size() && text[tag + 1] != '/') {
      const size_t end = text.find_first_of(" \t\r\n/>", tag + 1);
      element = std::string(text.substr(tag + 1, (end == std::string_view::npos ? text.size() : end) - tag - 1));
    }
    while (!value.empty() && std::string_view(" \t\r\n").find(value.back()) != std::string_view::npos) value.pop_back();
    value.erase(0, std::min(value.size(), value.find_first_not_of(" \t\r\n")));
    // Cut in letters: a letter the code page lacks is one escape of eight bytes, never
    // split.
    if (cp1252::Letters(value) > 80) value = cp1252::LeftLetters(value, 77) + "...";
  }
  std::string reason = e.reason();
  if (!reason.empty() && reason.back() != '.') reason += '.';
  if (!value.empty() && value.find('\n') == std::string::npos && !element.empty())
    result.problem = "The converter refused the value \"" + value + "\" of <" + element + ">: " + reason;
  else
    result.problem = "The converter refused the text at byte " + std::to_string(e.offset()) + ": " + reason;
  return result;
}

// The built-in codec's decoding of `binary`, as DecodeFile gives it. A binary refused, or
// one whose text finds no room, gives no text and says why.
Result DecodeRead(const std::string& binary, std::string& xml) {
  CodecStarts();
  Result result;
  result.exitCode = 1;
  try {
    serz::DecodeInto(binary, xml, &result.kept, platform::AdviseLargePagesWithin);
  } catch (const serz::FormatError& e) {
    xml.clear();
    result = Result{};
    result.problem = "The converter could not read it at byte " + std::to_string(e.offset()) + ": " + e.reason() +
                     (e.reason().ends_with('.') ? "" : ".");
    return result;
  } catch (const std::bad_alloc&) {
    std::string().swap(xml);
    result = Result{};
    result.problem = "The converter could not read it: " + std::string(serz::kNoMemory) + ".";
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
  // be read so is looked for in any letter case (read again, where it was there). A file
  // larger than the memory left is not read.
  bool ok = false;
  try {
    ok = ReadWhole(ResolvedPath(paths::AsWritten(binPath)), binary, read);
    if (!ok) ok = ReadWhole(InternalPath(binPath).Resolve(), binary, read);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    Result result;
    result.exitCode = 1;
    result.problem = "The file could not be read.";
    return result;
  }
  return DecodeRead(binary, xml);
}

}  // namespace

Result ToXmlTextFrom(int fd, const std::string& /*binPath: named by the caller's message*/, std::string& xml) {
  xml.clear();
  std::string binary;
  bool read = false;
  try {
    read = fileops::ReadWholeFrom(fd, binary);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read) {
    Result result;
    result.exitCode = 1;
    result.problem = "The file could not be read.";
    return result;
  }
  return DecodeRead(binary, xml);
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

XmlBesideWriter::XmlBesideWriter() = default;
XmlBesideWriter::~XmlBesideWriter() = default;

bool XmlBesideWriter::Write(std::string_view xml, const std::string& xmlPath) {
  const std::string folder = paths::FolderOf(xmlPath), name = paths::NameOf(xmlPath);
  if (folder.empty() || name.empty()) return WriteXml(xml, xmlPath);
  if (folder != folder_) {
    folder_ = folder;
    open_.reset();
    names_.clear();
    native_ = InternalPath(folder).Resolve().Native().string();
    // Opened as the folder of an entry in it (the name itself is not asked about).
    auto open = std::make_unique<OpenFolder>(ResolvedPath(ResolvedPath(native_).Native() / "-"));
    if (open->Opened() && open->List(names_)) open_ = std::move(open);
  }
  // Taken by no entry in any letter case, as far as the folder and this writer know.
  const bool fresh = open_ && names_.insert(cp1252::Lower(name)).second;
  if (!fresh) return WriteXml(xml, xmlPath);
  return WriteNew(ResolvedPath(ResolvedPath(native_).Native() / cp1252::ToUtf8(name)), xml, -1, *open_);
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
Result EncodedBinary(std::string& binary, std::string_view text, Encode&& encode) {
  CodecStarts();
  Result result;
  result.exitCode = 1;
  binary.clear();
  try {
    binary = encode();
  } catch (const serz::FormatError& e) {
    std::string().swap(binary);
    return Refused(text, e);
  } catch (const std::bad_alloc&) {
    std::string().swap(binary);
    result = Result{};
    result.problem = "The converter could not write it: " + std::string(serz::kNoMemory) + ".";
    return result;
  }
  result.ok = true;
  result.exitCode = 0;
  return result;
}

}  // namespace

Result ToBinary(const std::string& xml, std::string& binary, const serz::Kept& kept) {
  return EncodedBinary(binary, xml, [&] { return serz::EncodeChecked(xml, kept); });
}

Result ToBinaryFrom(serz::Source& xml, std::string& binary, const serz::Kept& kept) {
  return EncodedBinary(binary, {}, [&] { return serz::EncodeCheckedFrom(xml, kept); });
}

Result StageBinary(const std::string& binary, const std::string& original) {
  // The original's own name with the staging suffix: the name ReplaceWithBackup stages
  // under, so its rename is the only step left.
  // A stale output never passes for the new one: the staged file is made new.
  const ResolvedPath target = InternalPath(original).Resolve(), staged = target.WithSuffix(kStagingSuffix);
  fileops::ClearLeftoversBeside(target.Native());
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
  CodecStarts();
  try {
    serz::DecodeInto(binary, xml, kept, platform::AdviseLargePagesWithin);
    return true;
  } catch (const serz::FormatError&) {
    xml.clear();  // the room stays the caller's, for its next file
  } catch (const std::bad_alloc&) {
    std::string().swap(xml);
  }
  if (kept) *kept = {};
  return false;
}

bool LayOutInMemory(std::string_view bytes, std::string& xml, std::string* why) {
  xml.clear();
  const auto refused = [&](const std::string& reason) {
    xml.clear();
    if (why) *why = "The file could not be converted: " + reason;
    return false;
  };
  if (std::string head = NotASimulatorHead(bytes); !head.empty()) return refused(head);
  CodecStarts();
  try {
    // A binary decoded; XML text read and laid out again, as the converter does. The
    // text is backed with large pages as the converter's own decode is: a scenario's
    // text of many megabytes otherwise takes a fault per small page as it is written.
    if (serz::IsBinary(bytes)) serz::DecodeInto(bytes, xml, nullptr, platform::AdviseLargePagesWithin);
    else serz::DecodeInto(serz::Encode(bytes), xml, nullptr, platform::AdviseLargePagesWithin);
    return true;
  } catch (const serz::FormatError& e) {
    return refused(e.what());
  } catch (const std::bad_alloc&) {
    std::string().swap(xml);
    return refused("there is not enough memory to hold its text");
  }
}

bool LayOutFileInMemory(const std::string& path, std::string& xml, std::string* why) {
  xml.clear();
  const std::optional<std::string> bytes = fileops::ReadFileBytes(path);
  if (!bytes) {
    if (why) *why = "The file could not be read.";
    return false;
  }
  return LayOutInMemory(*bytes, xml, why);
}

bool LayOutFileInMemory(const std::string& path, std::string& xml, std::string& bytes, std::string* why) {
  xml.clear();
  // Read as ReadFileBytes reads: by the name as written, else in any letter case.
  bool read = false;
  try {
    read = fileops::ReadWholeAt(paths::AsWritten(path), bytes) || fileops::ReadWholeAt(paths::ToNative(path), bytes);
  } catch (const std::bad_alloc&) {
    std::string().swap(bytes);
  }
  if (!read) {
    if (why) *why = "The file could not be read.";
    return false;
  }
  return LayOutInMemory(bytes, xml, why);
}

std::string StagingName(const std::string& original) { return fileops::StagingNameOf(original); }

}  // namespace converter
