#pragma once
// The two helpers every conversion and every replacement of a simulator file goes
// through, so that no command can lose a file or install a stale work file.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/codec/SerzTypes.h"

namespace fileops {
class OpenFolder;
}

namespace converter {

// The converter in the program folder (internal path of serz.exe).
std::string ConverterPath();

// Which converter runs, from the setting ConverterChoice.
enum class Kind { Native, Wine, Proton };
Kind CurrentKind();
// The setting's stored name of a kind ("Native", "Wine", "Proton") and the kind of a
// stored name (anything unknown, or empty, is Native).
const char* KindName(Kind kind);
Kind KindNamed(const std::string& name);
// One line for the paths overview: which converter runs, and for Proton where.
std::string Describe();

// What a conversion gave: whether its output passed the checks, and what the converter
// said (its exit code and its output text) for the message of a failure.
struct Result {
  bool ok = false;
  int exitCode = -1;      // -1: it did not start, crashed, or was ended
  bool timedOut = false;  // ended after the time limit
  bool cancelled = false; // ended at the user's request
  std::string output{};     // the converter's console output (1252)
  std::string problem{};    // why the output was refused; empty when ok
  std::string converter{};  // which converter ran, as the user knows it
  // A conversion to XML by the built-in codec: what the binary held that its XML cannot
  // (the control record a scenario or a tile begins with). A command that puts the
  // edited text of the same file back hands it to its conversion to binary, so the file
  // keeps it; a file made from XML alone gets none. Empty for a converter program.
  serz::Kept kept{};
  operator bool() const { return ok; }
  // The lines a failure message adds: the reason, the exit code, the output and which
  // converter ran.
  std::string Details() const;
};

// The conversion <in> to XML (or binary) at <out>: in-process with the native codec (a
// native save reads the binary it wrote back and compares it with the XML), otherwise
// serz.exe "<in>" xml:"<out>" (or bin:"<out>") run from the program folder and waited
// for. The old output is deleted first. ToXml accepts only a complete, well-formed XML
// document; ToBin only a binary file with the converter's header ("SERZ" 00 00 01 00)
// whose own conversion back to XML is complete and well-formed. Output that fails a
// check is deleted, so nothing can install or show it. ToBin writes `kept` (what ToXml
// of the same file gave, Result::kept) first into the binary the built-in codec makes.
Result ToXml(const std::string& binPath, const std::string& xmlPath);
Result ToBin(const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept = {});
// ToXml and ToBin with the converter kind given instead of read from the setting, for a
// worker thread, which reads no shared value (the caller reads CurrentKind() before it
// starts).
Result ToXmlWith(Kind kind, const std::string& binPath, const std::string& xmlPath);
Result ToBinWith(Kind kind, const std::string& xmlPath, const std::string& binPath, const serz::Kept& kept = {});
// ---- conversions in memory (commands that work through many files) -------------------
// The XML text of the simulator file `binPath`. With the built-in codec the file is read
// and decoded in memory: no work file, and no re-parse, as the codec writes only
// well-formed XML. With a converter program it goes through `workXml`, as ToXml does
// (checks and all), and the text is read back. `xml` is empty on failure.
Result ToXmlText(Kind kind, const std::string& binPath, const std::string& workXml, std::string& xml);
// ToXmlText with the built-in codec of the file `binPath` already open for reading as
// `fd` (left open), read from where it stands. The text is written in the room `xml`
// already has (see DecodeInMemory).
Result ToXmlTextFrom(int fd, const std::string& binPath, std::string& xml);
// The built-in codec's XML of a file, made in memory (DecodeInMemory), left at `xmlPath`
// as ToXml leaves its output: the old output removed first, the folder's cached listing
// kept, nothing left when the write fails (false). For a command that decodes in memory
// and still keeps a work file of the XML.
bool WriteXml(std::string_view xml, const std::string& xmlPath);
// WriteXml for a command that writes, on one thread, the XML of many files beside them
// (the blueprints of an extraction): each folder is held open and its names read once,
// when its first XML is written. A name no entry there bears in any letter case is made
// as written, relative to the open folder, without its path being looked up again; a
// name that is there in some letter case (and any name in a folder that cannot be read)
// is written by WriteXml, which replaces that entry. The names written are added to what
// was read, so a later name alike but for case replaces the earlier one as well.
class XmlBesideWriter {
 public:
  XmlBesideWriter();
  ~XmlBesideWriter();
  XmlBesideWriter(const XmlBesideWriter&) = delete;
  XmlBesideWriter& operator=(const XmlBesideWriter&) = delete;
  // WriteXml(xml, xmlPath), with what is known of xmlPath's folder.
  bool Write(std::string_view xml, const std::string& xmlPath);

 private:
  std::string folder_;                        // the internal folder held, as written
  std::string native_;                        // that folder's native path
  std::unique_ptr<fileops::OpenFolder> open_;  // none: the folder could not be read
  std::unordered_set<std::string> names_;     // lower-case: its entries and the names written
};
// The binary of `xml` written to `binPath`. With the built-in codec it is encoded in
// memory, read back and compared as it is made, and written once; with a converter
// program the text goes through `workXml` and ToBin. Nothing is left at `binPath` on
// failure. `kept`: what ToXmlText of the same file gave.
Result ToBinFromText(Kind kind, const std::string& xml, const std::string& workXml, const std::string& binPath,
                     const serz::Kept& kept = {});
// ToBinFromText with the built-in codec in two halves, so the first can run on a worker
// ahead of the second: `xml` encoded in memory, read back and compared as it is made
// (`binary` empty on failure); then that binary written as the new file staged beside
// `original` (StagingName), which ReplaceWithBackup / ReplaceWithoutBackup put in place
// with one rename. Nothing is left at the staging name on failure.
Result ToBinary(const std::string& xml, std::string& binary, const serz::Kept& kept = {});
// ToBinary of a text read from `xml` piece by piece as it is encoded, for a text made as
// it is read that is never held whole.
Result ToBinaryFrom(serz::Source& xml, std::string& binary, const serz::Kept& kept = {});
Result StageBinary(const std::string& binary, const std::string& original);
// ---- a command that converts many files in memory keeps its buffers ------------------
// DecodeInMemory, LayOutInMemory, LayOutFileInMemory and ToXmlTextFrom write the text
// into the room `xml` already has, and keep that room when they fail: a command that
// converts file after file on one thread passes the same string each time, and each
// text is written where the last one was, instead of into a fresh block of about ten
// times its binary that is freed again (the heap's churn over thousands of small files).
// A string that once held a large text keeps its room until its owner lets it go.

// The built-in codec's XML of a binary held in memory (a worker may call it); false, and
// `xml` empty, when the bytes are no simulator binary. What the XML cannot carry goes to
// `kept` when given.
bool DecodeInMemory(std::string_view binary, std::string& xml, serz::Kept* kept = nullptr);
// The built-in codec's XML of a whole file held in memory, as ToXml would write it: a
// binary decoded, XML text read and laid out again; false, and `xml` empty, for what
// ToXml refuses (an empty file, neither binary nor XML, a malformed document); `why`,
// when given, then says why as ToXml's problem would.
bool LayOutInMemory(std::string_view bytes, std::string& xml, std::string* why = nullptr);
// LayOutInMemory of the file `path`, read whole (a file only read: no work file); false,
// and `xml` empty, when it cannot be read or is refused.
bool LayOutFileInMemory(const std::string& path, std::string& xml, std::string* why = nullptr);
// The same with the file read into `bytes`, the caller's too, its room reused likewise
// (what it holds afterwards is the caller's to ignore).
bool LayOutFileInMemory(const std::string& path, std::string& xml, std::string& bytes, std::string* why = nullptr);
// The name a new file for `original` is staged under, beside it: a new binary written
// there is put in place by ReplaceWithBackup / ReplaceWithoutBackup with one rename.
std::string StagingName(const std::string& original);

// Why the calling thread's last native conversion failed (file and byte offset), empty
// after success.
const std::string& LastError();

// The longest one conversion may take before it is ended (seconds; 0: no limit). The
// default of 600 is the setting's value unless the environment sets
// VELDANE_CONVERTER_TIME_LIMIT.
int TimeLimitSeconds();
void SetTimeLimitSeconds(int seconds);

// For tests: called as the built-in codec starts a conversion (a decode, an encode, a
// lay-out), on the thread that runs it. Empty: none.
void SetCodecWatchForTests(std::function<void()> watch);

// True when `text` is one complete, well-formed XML document (serz::IsWellFormed: the
// check ToXml makes of the converter's output).
bool IsCompleteXml(const std::string& text);

// How a backup is named: "<file>.bak" (AppendBak), or the file's extension replaced by
// ".bak" (ReplaceExtension: Scenario.bin gives Scenario.bak); then with 1 to 50
// appended to that name.
enum class BackupName { AppendBak, ReplaceExtension };

// The backup name for `file`: "<file>.bak", else the first free "<file>.bak1" …
// "<file>.bak50", else empty (no backup possible); with ReplaceExtension the same from
// "<file without its extension>.bak".
std::string NextBackupName(const std::string& file, BackupName form = BackupName::AppendBak);

struct ReplaceResult {
  bool replaced = false;   // the new content is in place of the original
  std::string backupPath;  // where the original went; empty when no backup was made
  // ReplaceWithBackup refused: the original exists and ".bak" to ".bak50" are all taken.
  bool noBackupName = false;
  // Why nothing was replaced, for the user (with the system's reason where it gave one);
  // empty when replaced.
  std::string problem;
  operator bool() const { return replaced; }
};

// Puts `newFile` in place of `original`. The new file is verified first (it exists and
// is not empty); only then is the original renamed to its backup name and the new file
// copied into its place. On any failure the original stays as it was. An original with
// no free backup name is never replaced here (noBackupName): the caller asks the user
// (ReplaceWithBackupOrAsk) or reports the file as not changed. Nor is an original marked
// read-only (fileops::MarkedReadOnly): it is left as it was ("It is marked read-only." in
// `problem`, and a new file at its staging name goes), unless the user saving it says so
// to ReplaceWithBackupOrAsk's question.
ReplaceResult ReplaceWithBackup(const std::string& original, const std::string& newFile);
// The same with the backup named in `form`.
ReplaceResult ReplaceWithBackup(const std::string& original, const std::string& newFile, BackupName form);
// The same without a backup: the verified new file is staged beside `original` and
// renamed over it (or into place where there is none yet); on failure it stays as it was.
// An original marked read-only is left as it was, as ReplaceWithBackup leaves it.
ReplaceResult ReplaceWithoutBackup(const std::string& original, const std::string& newFile);
// Puts a yes/no question to the user; true is Yes.
using Ask = std::function<bool(const std::string& question)>;
// ReplaceWithBackup for a file the user saves: an original marked read-only is replaced
// only when the user, asked naming it, says Yes ("<file> is marked read-only. Replace it
// all the same?", No the default; No leaves it as it was: "It is marked read-only and was
// not replaced."). When no backup name is free the user is asked (No the default)
// whether to replace the file without one, in a message box or through `ask` (a window
// that opens no box of its own passes its question). No leaves it as it was (not
// replaced, noBackupName, with the reason in `problem`).
// The backup is named in `form`.
ReplaceResult ReplaceWithBackupOrAsk(const std::string& original, const std::string& newFile, const Ask& ask = {},
                                     BackupName form = BackupName::AppendBak);
// ReplaceWithBackupOrAsk for one of the files a command that writes many puts in place:
// an original marked read-only is left as it was without a question ("It is marked
// read-only." in `problem`, for the command's closing message naming it); only a file
// with no free backup name is asked about.
ReplaceResult ReplaceOneOfManyOrAsk(const std::string& original, const std::string& newFile, const Ask& ask = {},
                                    BackupName form = BackupName::AppendBak);
// ReplaceWithBackup (keepBackup) or ReplaceWithoutBackup for one of the files a command
// that writes many puts in place: the same steps, the new file flushed to the disk with
// the command's others at its end (fileops::SyncBatch) instead of alone before it takes
// its name. A file with no free backup name is refused (noBackupName), asking nothing.
ReplaceResult ReplaceOneOfMany(const std::string& original, const std::string& newFile, bool keepBackup);
}  // namespace converter
