#pragma once
// The file behind an editor view: opening a simulator file through the converter (or
// XML text as it is), the work files in its work folder, the line ends the file had, the modified and
// saved state, the record of the file that was opened, a file handed to the next open
// (one named on the command line), and putting the edited text back with a numbered
// backup. A view (the main window's editor page, the scenario editor, the consist
// tools, any window that converts a file, edits it and puts it back) shows the text and
// hands the edited text back; it holds none of the file's state itself.
//
// The document opens no message box and lets no events run: each open and save returns
// a Result, and the caller shows a failure (ShowFailure). Its long steps (conversion, a
// large read) run on a worker under the caller's busy guard when one is given. Views
// hear of changes by its signals: ModifiedChanged when the text's modified state
// changes, FileChanged when the document stands for another file (or none).
//
// An open that fails leaves the document exactly as it was: the new state is built
// aside and taken over only when the text was read.
//
//   EditorDocument doc(myWorkFolder);          // or TempFiles\Editor, the default
//   ui::BusyScope busy;
//   std::string text;
//   const EditorDocument::Result opened = doc.OpenConverted(path, text, {.busy = &busy});
//   if (!opened) return ShowFailure(opened, kModule);
//   box->SetBytes(text);
//   …
//   const EditorDocument::Result saved = doc.SaveBack(box->Bytes(), {.busy = &busy, .ask = AskYesNo});
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Converter.h"
#include "platform/RuntimeError.h"

// The editor's work folder below TempFiles (workfolder::).
inline constexpr char kEditorWorkFolder[] = "Editor";

namespace ui {
class BusyScope;
}

// How an open or a save of an EditorDocument runs (EditorDocument::Options).
struct EditorDocumentOptions {
  // The caller's busy guard: the conversion and the reading of its text run on a
  // worker under it, the window painted meanwhile. Without one they run here.
  ui::BusyScope* busy = nullptr;
  // Asked before a save replaces a file for which no backup name is free; true
  // replaces it. Unset, such a file is not replaced.
  std::function<bool(const std::string& question)> ask{};
  // Hears each stage of a save (for a status bar).
  std::function<void(const std::string& stage)> status{};
};

// One file of a save that puts several files back together (EditorDocument::SaveTogether).
struct EditorFileToSave {
  std::string target;        // the file replaced (internal path)
  std::string_view text;     // its new text, written followed by `ending` (kept alive by the caller)
  std::string_view ending{};
  // The text is XML for the converter: written to `workName` in the work folder and
  // converted to the binary that replaces `target`. Otherwise the text itself is the file.
  bool converted = false;
  std::string workName{};
  converter::BackupName backup = converter::BackupName::AppendBak;
  // What the conversion of the target to XML kept of it (converter::Result::kept),
  // written back into its new binary.
  serz::Kept kept{};
};

class EditorDocument : public QObject {
  Q_OBJECT

 public:
  // The file the document's own openers opened; saves write only to it.
  struct FileRecord {
    std::string path, stem, extension;
    bool converted = false;  // opened through the converter (not as XML text)
    bool operator==(const FileRecord&) const = default;
  };

  // What an open or a save came to. A failure carries what its caller shows: a message
  // (a message box of `style`), or a run-time error for the error reporter, which
  // names the caller's procedure; neither when the user declined and there is nothing
  // to tell.
  struct Result {
    bool ok = true;
    std::string message{};
    int style = 0;
    std::optional<RuntimeError> error{};
    std::string path{};  // a save: the file written
    explicit operator bool() const { return ok; }
  };

  using Options = EditorDocumentOptions;

  // `workFolder`: where the work files go (internal path, no trailing "\"); the
  // editor's work folder, TempFiles\Editor, when empty.
  explicit EditorDocument(std::string workFolder = {}, QObject* parent = nullptr);

  // ---- state -----------------------------------------------------------------------------
  const FileRecord& File() const { return record_; }  // empty when the text is no file of the document's
  // What the open converted file held that its XML does not (converter::Result::kept):
  // a window that converts the text back itself hands it to converter::ToBin.
  const serz::Kept& KeptOfFile() const { return kept_; }
  // Working copy without extension: <work folder>\<stem> (after Save TS2019 File As, the
  // base chosen there).
  const std::string& WorkPath() const { return workPath_; }
  const std::string& Stem() const { return stem_; }  // up to and including the last "."
  bool IsModified() const { return modified_; }  // edits since the open or the last save
  bool IsSaved() const { return saved_; }        // written back since the open
  const std::string& LineEnd() const { return lineEnd_; }
  const std::string& WorkFolder() const { return workFolder_; }
  // The work file <work folder>\<name>.
  std::string WorkFile(const std::string& name) const;

  // Stem (the file name up to and including its last ".") and extension (after it; the
  // whole name when there is no ".").
  static void SplitName(const std::string& path, std::string& stem, std::string& extension);
  // The work file <name> in the editor's work folder, TempFiles\Editor (made when missing).
  static std::string TempFile(const std::string& name);
  // Whether the name has one of the XML text extensions (.xml, .cost, .tgt, .proxyxml).
  static bool IsXmlTextName(const std::string& path);

  // ---- opening ---------------------------------------------------------------------------
  // Opens a simulator file through the converter: copies it into the work folder as
  // <stem>bin (unless it is that file already, as an archive entry extracted there is)
  // and converts it to <stem>xml. Ok: the document now stands for `source` and `text`
  // holds its XML text. A failure leaves the document and `text` as they were; no text
  // of an earlier file can come out.
  Result OpenConverted(const std::string& source, std::string& text, const Options& options = {});
  // Opens XML text as it is, through a work copy. When the copy cannot be made nothing
  // is read: the document then stands for no file and `text` is empty, so no earlier
  // text can pass for this file.
  Result OpenText(const std::string& source, std::string& text, const Options& options = {});
  // Forgets the open file (the view shows text another window made).
  void Forget();
  // The view shows text converted by another command (a texture's XML): the commands
  // that work on that text find its files by this stem.
  void UseStem(const std::string& stem) { stem_ = stem; }

  // ---- saving ----------------------------------------------------------------------------
  // Puts the text back over the open converted file, through its numbered backup.
  Result SaveBack(const std::string& text, const Options& options = {});
  // Converts the text to <base><extension> (a file of that name is kept as its
  // backup); the saved path in the result. The document's work path becomes <base>.
  Result SaveConvertedAs(const std::string& base, const std::string& text, const Options& options = {});

  // Puts several files back as one save: every new file is written and (through the
  // converter) made beside its target and verified before any target is replaced; then
  // each target is replaced through its numbered backup. A failure before the
  // replacements leaves every target as it was; one during them puts back the targets
  // already replaced. The document's own file and state are not touched. A target with
  // no free backup name is replaced only when `options.ask` agrees.
  Result SaveTogether(const std::vector<EditorFileToSave>& files, const Options& options = {});

  // ---- the view's modified state --------------------------------------------------------
  // The view reports its text's modified state; an edit makes the last save stale.
  void SetModified(bool modified);

  // ---- a file handed to the next open --------------------------------------------------
  // A file named on the command line waits here for the view's next open command, which
  // opens it without its file dialog. Another window that converts a file of its own
  // drops it (mainEditor::DropHandedFile), so that the next open asks again.
  void HandOver(const std::string& path) { handed_ = path; }
  const std::string& HandedFile() const { return handed_; }
  std::string TakeHandedFile();
  void DropHandedFile() { handed_.clear(); }

  // ---- text for a view ---------------------------------------------------------------------
  // The view takes the file's bytes as they are (line ends included) and hands them back
  // the same way; the document only notes which line end the text uses (CR LF unless its
  // first line ends in a bare LF), for the lines the user adds.
  static std::string LineEndOf(std::string_view text);

 signals:
  void ModifiedChanged(bool modified);
  // The document stands for another file, or for none (File() tells which).
  void FileChanged();

 private:
  // Copies `source` to <stem>bin in the work folder and converts it to <stem>xml; its
  // text in `xmlText`, what its XML cannot carry in `kept`. Changes no state.
  Result ConvertToXml(const std::string& source, const std::string& stem, std::string& xmlText, serz::Kept& kept,
                      const Options& options) const;
  // Writes `text` to <work folder>\<name of base>xml, converts it and gives the result
  // the open file's extension.
  Result ConvertBack(const std::string& base, bool backUpExisting, const std::string& text, const Options& options);
  // Takes over a new file; FileChanged when it differs from the one before.
  void TakeFile(const FileRecord& record, const std::string& stem, const std::string& lineEnd);
  void MarkSaved();

  std::string workFolder_;
  FileRecord record_;
  std::string workPath_, stem_;
  std::string lineEnd_ = "\r\n";
  // What the open converted file held that its XML does not: written back by its saves.
  serz::Kept kept_;
  bool modified_ = false;
  bool saved_ = false;
  std::string handed_;
};

// ---- for the views ------------------------------------------------------------------------
// Shows what a failed open or save came to: the error reporter for a run-time error
// (under `module` and the current procedure), else the message in its box.
void ShowFailure(const EditorDocument::Result& result, const std::string& module);
// A save's question as a message box: Yes and No, No the default; true for Yes.
bool AskInMessageBox(const std::string& question);
