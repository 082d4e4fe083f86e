#include "shell/EditorDocument.h"

#include <filesystem>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/RuntimeError.h"
#include "foundation/SharedState.h"
#include "platform/Ui.h"
#include "platform/Worker.h"

std::string EditorDocument::LastConverterFailure;

namespace {

const char* const kModule = "frmEditor";
// A file the converter cannot read (a text file, a picture, a damaged .bin) is an
// expected failure: the user is told in these words, nothing goes to the error log.
const char* const kConvertFailed =
    "Serz.exe was unable to convert this file to XML. The operation could\r\nnot be completed. The "
    "original file has not been altered.";
const char* const kRecompressFailed =
    "Serz.exe was unable to recompress this file. The operation could\r\nnot be completed. The "
    "original file has not been altered.";

std::string WithConverterDetails(const std::string& message) {
  return EditorDocument::LastConverterFailure.empty() ? message
                                                      : message + "\r\n\r\n" + EditorDocument::LastConverterFailure;
}

// A save whose new file could not take the place of `target`: the error log and the
// message name the file and the system's reason; the file is left as it was.
void ReportNotReplaced(const std::string& target, const converter::ReplaceResult& result) {
  ReportError(kModule, CurrentProcedureName, errnum::kPathFileAccess,
              RuntimeError::StandardText(errnum::kPathFileAccess) + ": " + paths::DisplayText(target) +
                  " could not be replaced" + (result.problem.empty() ? "" : " (" + result.problem + ")") +
                  ". It has not been altered.");
}

// Before a save replaces `target` with no backup (".bak" to ".bak50" all taken): asks,
// with No the default. False: nothing is replaced.
bool MayReplaceWithoutBackup(const std::string& target) {
  std::error_code ec;
  if (!std::filesystem::exists(paths::ToNative(target), ec) || !converter::NextBackupName(target).empty()) return true;
  return ui::MsgBox("There is no free backup name for\r\n" + paths::DisplayText(target) +
                        "\r\n(.bak to .bak50 all exist). Replace it without a backup?",
                    ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle) == ui::vbYes;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return cp1252::EqualsNoCase(a, b) || std::filesystem::equivalent(paths::ToNative(a), paths::ToNative(b), ec);
}

}  // namespace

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

// The working copy of an earlier file of the same stem is removed first (it may be
// read-only, as its source was), and nothing is converted unless the copy of this file
// is in place; the converter deletes the old XML first. So a failed open never yields the
// text of an earlier file.
bool EditorDocument::ConvertToXml(const std::string& source, const std::string& stem, std::string& xmlText) {
  const std::string bin = TempFile(stem + "bin");
  const std::string xml = TempFile(stem + "xml");
  bool copied = false;
  RunStep(kModule, [&] {
    fileops::DeleteFile(bin);
    fileops::CopyFile(source, bin);
    copied = true;
  });
  ui::LetEventsRunWhileBusy();
  if (!copied) return false;
  bool ok = false;
  LastConverterFailure.clear();
  RunStep(kModule, [&] {
    const converter::Kind kind = converter::CurrentKind();
    converter::Result r;
    if (kind == converter::Kind::Native) {
      // The built-in codec needs no window: it converts on a worker while the window
      // stays painted.
      ui::BusyScope busy;
      r = work::Run(busy, [&](const work::StopFlag&) { return converter::ToXmlWith(kind, bin, xml); });
    } else {
      r = converter::ToXml(bin, xml);
    }
    ok = r.ok;
    if (!ok) LastConverterFailure = r.Details();
  });
  ui::LetEventsRunWhileBusy();
  if (!ok) {
    ui::MsgBox(WithConverterDetails(std::string(kConvertFailed) + "\r\n\r\n" + paths::DisplayText(source)),
               ui::vbCritical + ui::vbOKOnly, ui::kProgramTitle);
    return false;
  }
  xmlText.clear();
  RunStep(kModule, [&] {
    // Read on a worker: reading a large file into fresh memory holds a window for a
    // noticeable time.
    ui::BusyScope busy;
    xmlText = work::Run(busy, [&xml](const work::StopFlag&) {
      std::string text;
      ReadTextFile(xml, text);
      return text;
    });
  });
  return true;
}

bool EditorDocument::OpenConverted(const std::string& source, std::string& text) {
  std::string stem, extension;
  SplitName(source, stem, extension);
  std::string xml;
  if (!ConvertToXml(source, stem, xml)) return false;
  // Only now does the document stand for the new file.
  WorkPath = TempFile(stem);
  FileStem = stem;
  Record = {source, stem, extension, true};
  Edited = false;
  Saved = false;
  LineEnd = LineEndOf(xml);
  text = std::move(xml);
  return true;
}

bool EditorDocument::OpenText(const std::string& source, std::string& text) {
  std::string stem, extension;
  SplitName(source, stem, extension);
  const std::string work = TempFile(stem + "xml");
  // An earlier working copy of the same name must never stand in for this file.
  RunStep(kModule, [&] { fileops::DeleteFile(work); });
  bool copied = false;
  RunStep(kModule, [&] {
    fileops::CopyFile(source, work);
    copied = true;
  });
  ui::LetEventsRunWhileBusy();
  FileStem = stem;
  WorkPath = TempFile(stem);
  Edited = false;
  text.clear();
  if (!copied) {
    // Whatever stands under the working name belongs to another file, and no text may
    // pass for this one.
    Record = {};
    return false;
  }
  RunStep(kModule, [&] { ReadTextFile(work, text); });
  LineEnd = LineEndOf(text);
  Record = {source, stem, extension, false};
  Saved = false;
  return true;
}

// The converter always writes into TempFiles, so a base elsewhere (Save TS2019 File As)
// never loses an unrelated <base>bin there; with `backUpExisting` a file already at
// <base><extension> is kept as its backup. Without it, <base><extension> is never the
// open file itself: that is replaced only by the save, through its backup.
std::string EditorDocument::ConvertBack(const std::string& base, bool backUpExisting, const std::string& text) {
  // The XML work file is written in TempFiles, never beside the target, where it would
  // replace a user's file of that name. A text that was not written must not let an
  // older file of that name be converted.
  const std::string work = TempFile(paths::NameOf(base));
  if (!WriteTextFile(work + "xml", text)) return {};
  bool ok = false;
  LastConverterFailure.clear();
  RunStep(kModule, [&] {
    const converter::Result r = converter::ToBin(work + "xml", work + "bin");
    ok = r.ok;
    if (!ok) LastConverterFailure = r.Details();
  });
  ui::LetEventsRunWhileBusy();
  if (!ok) {
    ui::MsgBox(WithConverterDetails(kRecompressFailed), ui::vbCritical + ui::vbOKOnly, ui::kProgramTitle);
    return {};
  }
  const std::string extension = Record.extension.empty() ? "bin" : Record.extension;
  const bool binExtension = cp1252::EqualsNoCase(extension, "bin");
  const std::string target = base + (binExtension ? std::string("bin") : extension);
  const std::string converted = work + "bin";
  if (SameFile(target, converted) || (!backUpExisting && SameFile(target, Record.path))) return converted;
  if (backUpExisting) {
    if (!MayReplaceWithoutBackup(target)) return {};
    converter::ReplaceResult placed;
    RunStep(kModule, [&] { placed = converter::ReplaceWithBackup(target, converted); });
    if (!placed.replaced) ReportNotReplaced(target, placed);
    return placed.replaced ? target : std::string();
  }
  bool placed = false;
  RunStep(kModule, [&] {
    fileops::DeleteFile(target);
    if (paths::FolderOf(target) == paths::FolderOf(converted)) fileops::RenameFile(converted, target);
    else fileops::CopyFile(converted, target);
    placed = true;
  });
  ui::LetEventsRunWhileBusy();
  return placed ? target : std::string();
}

bool EditorDocument::SaveBack(const std::string& text, const std::function<void(const std::string&)>& status) {
  // The file this save started with: whatever happens while the converter runs, only
  // this file is replaced.
  const FileRecord started = Record;
  const std::string startedWorkPath = WorkPath;
  // The work file only: after a Save As the base names a folder of the user's.
  RunStep(kModule, [&] { fileops::DeleteFile(TempFile(paths::NameOf(WorkPath)) + "xml"); });
  ui::LetEventsRunWhileBusy();
  const std::string newFile = ConvertBack(startedWorkPath, false, text);
  if (newFile.empty()) return false;
  if (Record.path != started.path || WorkPath != startedWorkPath) {
    ui::MsgBox("Another file was opened while this one was being saved:\r\n" + paths::DisplayText(started.path) +
                   "\r\nhas not been altered.",
               ui::vbExclamation, ui::kProgramTitle);
    return false;
  }
  if (status) {
    status("Making Backup of strBin");
    status("Copying new .bin file");
  }
  if (!MayReplaceWithoutBackup(started.path)) return false;
  converter::ReplaceResult result;
  RunStep(kModule, [&] { result = converter::ReplaceWithBackup(started.path, newFile); });
  if (!result.replaced) {
    // The original stays as it was.
    ReportNotReplaced(started.path, result);
    return false;
  }
  Edited = false;
  Saved = true;
  return true;
}

std::string EditorDocument::SaveConvertedAs(const std::string& base, const std::string& text) {
  WorkPath = base;
  const std::string saved = ConvertBack(base, true, text);
  if (saved.empty()) return {};
  Edited = false;
  Saved = true;
  return saved;
}

std::string EditorDocument::LineEndOf(std::string_view text) {
  const size_t lf = text.find('\n');
  return lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r') ? "\n" : "\r\n";
}
