#include "shell/EditorDocument.h"

#include <fstream>
#include <utility>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"

namespace {

// A file the converter cannot read (a text file, a picture, a damaged .bin) is an
// expected failure: the user is told in these words, nothing goes to the error log.
const char* const kConvertFailed =
    "Serz.exe was unable to convert this file to XML. The operation could\r\nnot be completed. The "
    "original file has not been altered.";
const char* const kRecompressFailed =
    "Serz.exe was unable to recompress this file. The operation could\r\nnot be completed. The "
    "original file has not been altered.";

using Result = EditorDocument::Result;

Result Failed(const RuntimeError& error) { return {.ok = false, .error = error}; }
Result Failed(std::string message, int style) { return {.ok = false, .message = std::move(message), .style = style}; }
// The user declined: nothing happened and there is nothing to tell.
Result Declined() { return {.ok = false}; }

// A message with what the converter said when it failed.
std::string WithConverterDetails(const std::string& message, const converter::Result& r) {
  const std::string details = r.Details();
  return details.empty() ? message : message + "\r\n\r\n" + details;
}

// Runs a step; its run-time error becomes the result.
template <typename Step>
Result Try(Step&& step) {
  try {
    step();
    return {};
  } catch (const RuntimeError& e) {
    return Failed(e);
  }
}

// A step on the user's file `file`: the system's refusal (a read-only folder, a file in
// use, a full disk) becomes an ordinary message saying `what` did not happen, naming the
// file and the reason; any other failure is the result's error.
template <typename Step>
Result TryOn(const std::string& file, const char* what, Step&& step) {
  try {
    step();
    return {};
  } catch (const RuntimeError& e) {
    if (IsFileRefusal(e)) return Failed(RefusalText(what, file, e), ui::vbExclamation + ui::vbOKOnly);
    return Failed(e);
  }
}

constexpr const char* kNotSaved = "The file was not saved; it has not been altered:";

// Runs `job` on a worker under the caller's busy guard, or here without one.
template <typename Job>
auto OnWorker(const EditorDocument::Options& options, Job&& job) {
  if (!options.busy) return job();
  return work::Run(*options.busy, [&job](const work::StopFlag&) { return job(); });
}

// Reads a work file whole, on a worker: reading a large file into fresh memory holds a
// window for a noticeable time.
Result ReadWorkFile(const std::string& path, std::string& text, const EditorDocument::Options& options) {
  return Try([&] {
    text = OnWorker(options, [&path] {
      std::string t;
      ReadTextFile(path, t);
      return t;
    });
  });
}

bool SameFile(const std::string& a, const std::string& b) { return paths::InternalPath(a).SameFileAs(b); }

// True when the file starts as the simulator's binary files do.
bool IsBinaryFile(const std::string& path) {
  std::ifstream in(paths::ToNative(path), std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  return serz::IsBinary(std::string_view(head, static_cast<size_t>(in.gcount())));
}

// A save whose new file could not take the place of `target` (a read-only folder): the
// message names the file and the system's reason, and the file is left as it was; an
// expected refusal, not logged. A file with no free backup name that the user chose to
// keep is no failure: nothing is reported.
Result NotReplaced(const std::string& target, const converter::ReplaceResult& result) {
  if (result.noBackupName) return Declined();
  const std::string reason =
      result.problem.empty() ? RuntimeError::StandardText(errnum::kPathFileAccess) : result.problem;
  return Failed(RefusalText(kNotSaved, target, reason), ui::vbExclamation + ui::vbOKOnly);
}

// Replaces `target` with its numbered backup; the caller's questions (No the default)
// decide whether a file marked read-only is replaced, and whether one with no free backup
// name is replaced without one. A No is the user's choice, not a failure.
Result ReplaceAsking(const std::string& target, const std::string& newFile, const EditorDocument::Options& options) {
  converter::ReplaceResult placed;
  bool declined = false;
  const Result ran = TryOn(target, kNotSaved, [&] {
    placed = converter::ReplaceWithBackupOrAsk(target, newFile, [&options, &declined](const std::string& q) {
      const bool yes = options.ask && options.ask(q);
      declined = declined || !yes;
      return yes;
    });
  });
  if (!ran) return ran;
  if (!placed.replaced && declined) return Declined();
  if (!placed.replaced) return NotReplaced(target, placed);
  return {.path = target};
}

}  // namespace

EditorDocument::EditorDocument(std::string workFolder, QObject* parent)
    : QObject(parent), workFolder_(std::move(workFolder)) {}

std::string EditorDocument::WorkFile(const std::string& name) const {
  return workFolder_.empty() ? TempFile(name) : paths::Join(workFolder_, name);
}

void EditorDocument::SplitName(const std::string& path, std::string& stem, std::string& extension) {
  const auto slash = path.rfind('\\');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) {
    stem.clear();
    extension = name;
  } else {
    stem = name.substr(0, dot + 1);
    extension = name.substr(dot + 1);
  }
}

std::string EditorDocument::TempFile(const std::string& name) {
  return paths::Join(workfolder::Ensure(kEditorWorkFolder), name);
}

bool EditorDocument::IsXmlTextName(const std::string& path) {
  const std::string lower = cp1252::Lower(path);
  for (const char* ending : {".xml", ".cost", ".tgt", ".proxyxml"}) {
    const std::string e(ending);
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// ---- state ---------------------------------------------------------------------------------

void EditorDocument::SetModified(bool modified) {
  if (modified) saved_ = false;
  if (modified == modified_) return;
  modified_ = modified;
  emit ModifiedChanged(modified);
}

void EditorDocument::TakeFile(const FileRecord& record, const std::string& stem, const std::string& lineEnd) {
  const bool changed = record != record_;
  record_ = record;
  kept_ = {};
  stem_ = stem;
  workPath_ = WorkFile(stem);
  lineEnd_ = lineEnd;
  saved_ = false;
  SetModified(false);
  if (changed) emit FileChanged();
}

void EditorDocument::Forget() {
  kept_ = {};
  if (record_ == FileRecord{}) return;
  record_ = {};
  emit FileChanged();
}

void EditorDocument::MarkSaved() {
  SetModified(false);
  saved_ = true;
}

std::string EditorDocument::TakeHandedFile() { return std::exchange(handed_, {}); }

// ---- opening -------------------------------------------------------------------------------

// The working copy of an earlier file of the same stem is removed first (it may be
// read-only, as its source was), and nothing is converted unless the copy of this file
// is in place; the converter deletes the old XML first. So a failed open never yields the
// text of an earlier file. A source that is its own working copy (an archive entry
// extracted into the work folder) is converted where it lies.
EditorDocument::Result EditorDocument::ConvertToXml(const std::string& source, const std::string& stem,
                                                    std::string& xmlText, serz::Kept& kept,
                                                    const Options& options) const {
  const std::string bin = WorkFile(stem + "bin");
  const std::string xml = WorkFile(stem + "xml");
  if (!SameFile(source, bin)) {
    const Result copied = Try([&] {
      fileops::DeleteFile(bin);
      fileops::CopyFile(source, bin);
    });
    if (!copied) return copied;
  }
  const converter::Kind kind = converter::CurrentKind();
  converter::Result converted;
  std::string text;
  bool textRead = false;
  const Result ran = Try([&] {
    // The built-in codec needs no window: it converts on a worker while the window
    // stays painted. A binary is decoded in memory and its work file written from that
    // text, which is neither read back nor parsed again (the codec writes only
    // well-formed XML). A converter program is a process the platform waits for.
    if (kind == converter::Kind::Native && IsBinaryFile(bin)) {
      converted = OnWorker(options, [&] {
        converter::Result r = converter::ToXmlText(kind, bin, xml, text);
        if (r && !converter::WriteXml(text, xml)) {
          r = converter::Result{.exitCode = 1, .problem = "The XML work file could not be written."};
          text.clear();
        }
        return r;
      });
      textRead = true;
    } else {
      converted = kind == converter::Kind::Native
                      ? OnWorker(options, [&] { return converter::ToXmlWith(kind, bin, xml); })
                      : converter::ToXml(bin, xml);
    }
  });
  if (!ran) return ran;
  if (!converted.ok)
    return Failed(WithConverterDetails(std::string(kConvertFailed) + "\r\n\r\n" + paths::DisplayText(source), converted),
                  ui::vbCritical + ui::vbOKOnly);
  if (!textRead) {
    const Result read = ReadWorkFile(xml, text, options);
    if (!read) return read;
  }
  xmlText = std::move(text);
  kept = std::move(converted.kept);
  return {};
}

EditorDocument::Result EditorDocument::OpenConverted(const std::string& source, std::string& text,
                                                     const Options& options) {
  std::string stem, extension;
  SplitName(source, stem, extension);
  std::string xml;
  serz::Kept kept;
  const Result converted = ConvertToXml(source, stem, xml, kept, options);
  if (!converted) return converted;
  // Only now does the document stand for the new file.
  TakeFile({source, stem, extension, true}, stem, LineEndOf(xml));
  kept_ = std::move(kept);
  text = std::move(xml);
  return {};
}

EditorDocument::Result EditorDocument::OpenText(const std::string& source, std::string& text,
                                                const Options& options) {
  std::string stem, extension;
  SplitName(source, stem, extension);
  const std::string work = WorkFile(stem + "xml");
  // An earlier working copy of the same name must never stand in for this file. A
  // source that is its own working copy is read where it lies.
  Result copied;
  if (!SameFile(source, work)) {
    copied = Try([&] { fileops::DeleteFile(work); });
    if (copied) copied = Try([&] { fileops::CopyFile(source, work); });
  }
  text.clear();
  if (!copied) {
    // Whatever stands under the working name belongs to another file, and no text may
    // pass for this one.
    TakeFile({}, stem, lineEnd_);
    return copied;
  }
  std::string read;
  const Result readOk = ReadWorkFile(work, read, options);
  if (!readOk) {
    TakeFile({}, stem, lineEnd_);
    return readOk;
  }
  TakeFile({source, stem, extension, false}, stem, LineEndOf(read));
  text = std::move(read);
  return {};
}

// ---- saving --------------------------------------------------------------------------------

// The converter always writes into the work folder, so a base elsewhere (Save TS2019
// File As) never loses an unrelated <base>bin there; with `backUpExisting` a file
// already at <base><extension> is kept as its backup. Without it, <base><extension> is
// never the open file itself: that is replaced only by the save, through its backup.
EditorDocument::Result EditorDocument::ConvertBack(const std::string& base, bool backUpExisting,
                                                   const std::string& text, const Options& options) {
  // The XML work file is written in the work folder, never beside the target, where it
  // would replace a user's file of that name. A text that was not written must not let
  // an older file of that name be converted.
  const std::string work = WorkFile(paths::NameOf(base));
  bool written = false;
  const std::string problem = WriteTextFileProblem(work + "xml", text, written);
  if (!problem.empty()) return Failed(problem, ui::vbExclamation);
  // The open file may lie at the work name itself (an archive entry extracted into the
  // work folder): the converter, which deletes its old output first, then writes beside it.
  std::string convertedFile = work + "bin";
  if (SameFile(convertedFile, record_.path)) convertedFile = work + "new.bin";
  converter::Result converted;
  const Result ran = Try([&] { converted = converter::ToBin(work + "xml", convertedFile, kept_); });
  if (!ran) return ran;
  if (!converted.ok) return Failed(WithConverterDetails(kRecompressFailed, converted), ui::vbCritical + ui::vbOKOnly);

  const std::string extension = record_.extension.empty() ? "bin" : record_.extension;
  const bool binExtension = cp1252::EqualsNoCase(extension, "bin");
  const std::string target = base + (binExtension ? std::string("bin") : extension);
  if (SameFile(target, convertedFile) || (!backUpExisting && SameFile(target, record_.path)))
    return {.path = convertedFile};
  if (backUpExisting) return ReplaceAsking(target, convertedFile, options);
  const Result placed = Try([&] {
    fileops::DeleteFile(target);
    if (paths::FolderOf(target) == paths::FolderOf(convertedFile)) fileops::RenameFile(convertedFile, target);
    else fileops::CopyFile(convertedFile, target);
  });
  if (!placed) return placed;
  return {.path = target};
}

EditorDocument::Result EditorDocument::SaveBack(const std::string& text, const Options& options) {
  // The file this save started with: whatever happens while the converter runs, only
  // this file is replaced.
  const FileRecord started = record_;
  const std::string startedWorkPath = workPath_;
  // The work file only: after a Save As the base names a folder of the user's.
  const Result cleared = Try([&] { fileops::DeleteFile(WorkFile(paths::NameOf(workPath_)) + "xml"); });
  if (!cleared) return cleared;
  const Result converted = ConvertBack(startedWorkPath, false, text, options);
  if (!converted) return converted;
  if (record_.path != started.path || workPath_ != startedWorkPath)
    return Failed("Another file was opened while this one was being saved:\r\n" + paths::DisplayText(started.path) +
                      "\r\nhas not been altered.",
                  ui::vbExclamation);
  if (options.status) {
    options.status("Making Backup of strBin");
    options.status("Copying new .bin file");
  }
  // The original stays as it was when it is not replaced.
  const Result replaced = ReplaceAsking(started.path, converted.path, options);
  if (!replaced) return replaced;
  MarkSaved();
  return replaced;
}

EditorDocument::Result EditorDocument::SaveConvertedAs(const std::string& base, const std::string& text,
                                                       const Options& options) {
  workPath_ = base;
  const Result saved = ConvertBack(base, true, text, options);
  if (saved) MarkSaved();
  return saved;
}

EditorDocument::Result EditorDocument::SaveTogether(const std::vector<EditorFileToSave>& files,
                                                    const Options& options) {
  std::vector<std::string> staged;
  auto removeStaged = [&] {
    for (const std::string& file : staged) RunQuietly([&] { fileops::DeleteFile(file); });
  };
  // Every new file beside its target first, complete and checked.
  for (const EditorFileToSave& file : files) {
    const std::string newFile = converter::StagingName(file.target);
    const std::string written = file.converted ? WorkFile(file.workName) : newFile;
    std::string problem;
    const Result wrote = Try([&] {
      fileops::DeleteFile(newFile);
      problem = OnWorker(options, [&] {
        std::string whole;
        whole.reserve(file.text.size() + file.ending.size());
        whole.append(file.text).append(file.ending);
        bool ok = false;
        return WriteTextFileProblem(written, whole, ok);
      });
    });
    if (!wrote || !problem.empty()) {
      removeStaged();
      return wrote ? Failed(problem, ui::vbExclamation) : wrote;
    }
    if (!file.converted) {
      staged.push_back(newFile);
      continue;
    }
    const converter::Kind kind = converter::CurrentKind();
    converter::Result converted;
    const Result ran = Try([&] {
      converted = kind == converter::Kind::Native
                      ? OnWorker(options, [&] { return converter::ToBinWith(kind, written, newFile, file.kept); })
                      : converter::ToBin(written, newFile, file.kept);
    });
    if (!ran || !converted.ok) {
      RunQuietly([&] { fileops::DeleteFile(newFile); });
      removeStaged();
      if (!ran) return ran;
      return Failed(WithConverterDetails(std::string(kRecompressFailed) + "\r\n\r\n" + paths::DisplayText(file.target),
                                         converted),
                    ui::vbCritical + ui::vbOKOnly);
    }
    staged.push_back(newFile);
  }
  // Then the replacements; a failure, or a No to replacing a file that has no free
  // backup name, puts back what was replaced before it.
  std::vector<converter::ReplaceResult> placed;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& target = files[i].target;
    converter::ReplaceResult result;
    const Result replaced = TryOn(target, kNotSaved, [&] {
      result = converter::ReplaceWithBackupOrAsk(
          target, staged[i], [&options](const std::string& q) { return options.ask && options.ask(q); },
          files[i].backup);
    });
    if (replaced && result.replaced) {
      placed.push_back(result);
      continue;
    }
    for (size_t k = 0; k < placed.size(); ++k) {
      if (!placed[k].backupPath.empty())
        RunQuietly([&] { paths::InternalPath(placed[k].backupPath).MoveOver(files[k].target); });
    }
    for (size_t k = i; k < staged.size(); ++k) RunQuietly([&] { fileops::DeleteFile(staged[k]); });
    if (!replaced) return replaced;
    return NotReplaced(target, result);
  }
  return {.path = files.empty() ? std::string() : files.front().target};
}

std::string EditorDocument::LineEndOf(std::string_view text) {
  const size_t lf = text.find('\n');
  return lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r') ? "\n" : "\r\n";
}

void ShowFailure(const EditorDocument::Result& result, const std::string& module) {
  if (result.ok) return;
  if (result.error) {
    ReportError(module, *result.error);
  } else if (!result.message.empty()) {
    ui::MsgBox(result.message, result.style, ui::kProgramTitle);
  }
}

bool AskInMessageBox(const std::string& question) {
  return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle) == ui::vbYes;
}
