#pragma once
// The file behind an editor view: opening a simulator file through the converter (or
// XML text as it is), the work files in its work folder, the line ends the file had, the
// modified and saved state, the record of the file that was opened, and putting the
// edited text back with a numbered backup. A view (the main window's editor page, or
// any window that converts a file, edits it and puts it back) shows the text and hands
// the edited text back; it holds none of the file's state itself.
//
// An open that fails leaves the document exactly as it was: the new state is built
// aside and taken over only when the text was read.
#include <QString>
#include <functional>
#include <string>
#include <string_view>

// The editor's work folder below TempFiles (workfolder::).
inline constexpr char kEditorWorkFolder[] = "Editor";

class EditorDocument {
 public:
  // The file the document's own openers opened; saves write only to it.
  struct FileRecord {
    std::string path, stem, extension;
    bool converted = false;  // opened through the converter (not as XML text)
    bool operator==(const FileRecord&) const = default;
  };

  // ---- state (read by the views and other windows) -----------------------------------
  std::string WorkPath;  // working copy without extension: <program>\TempFiles\Editor\<stem>
  std::string FileStem;  // the open file's name up to and including its last "."
  bool Edited = false;   // the view's text holds edits since the open or the last save
  bool Saved = false;    // the text was written back since the open
  FileRecord Record;     // empty when the text is not a file this document opened
  std::string LineEnd = "\r\n";  // line ends of the text as the file had them

  // Stem (the file name up to and including its last ".") and extension (after it; the
  // whole name when there is no ".").
  static void SplitName(const std::string& path, std::string& stem, std::string& extension);
  // The work file <name> in the editor's work folder, TempFiles\Editor (made when missing).
  static std::string TempFile(const std::string& name);
  // Whether the name has one of the XML text extensions (.xml, .cost, .tgt, .proxyxml).
  static bool IsXmlTextName(const std::string& path);

  // ---- opening -------------------------------------------------------------------------
  // Copies `source` into TempFiles as <stem>bin and converts it to <stem>xml; its text
  // in `xmlText`. A failure is told to the user (with what the converter said); false
  // then, and no text of an earlier file can come out. Changes no document state (the
  // second text window uses it for its own file).
  static bool ConvertToXml(const std::string& source, const std::string& stem, std::string& xmlText);
  // Opens a simulator file through the converter. True: the document now stands for
  // `source` and `text` holds its XML text (line ends as converted). False: the document
  // is unchanged.
  bool OpenConverted(const std::string& source, std::string& text);
  // Opens XML text as it is, through a work copy in TempFiles. When the copy cannot be
  // made nothing is read: the document then stands for no file (its record is empty)
  // and `text` is empty, so no earlier text can pass for this file.
  bool OpenText(const std::string& source, std::string& text);
  // Forgets the open file (the view shows text another window made).
  void Forget() { Record = {}; }

  // ---- saving --------------------------------------------------------------------------
  // Writes `text` to TempFiles\<name of base>xml, converts it and gives the result the
  // open file's extension: the path of the converted file (see the .cpp), empty (with
  // the message) when nothing was converted or placed.
  std::string ConvertBack(const std::string& base, bool backUpExisting, const std::string& text);
  // Puts the text back over the open converted file, through its numbered backup. False
  // (with the message) when nothing was replaced. `status` (when given) hears each stage
  // for the view's status bar.
  bool SaveBack(const std::string& text, const std::function<void(const std::string&)>& status = {});
  // Converts the text to <base><extension> (a file of that name is kept as its
  // backup); the saved path, empty when nothing was saved. The document's work path
  // becomes <base>.
  std::string SaveConvertedAs(const std::string& base, const std::string& text);

  // ---- text for a view -------------------------------------------------------------------
  // The view takes the file's bytes as they are (line ends included) and hands them back
  // the same way; the document only notes which line end the text uses (CR LF unless its
  // first line ends in a bare LF), for the lines the user adds.
  static std::string LineEndOf(std::string_view text);

  // After an open or a save: the text is as the file holds it.
  void MarkUnmodified() { Edited = false; }
  // The view reports its modified state.
  void SetEdited(bool edited) {
    Edited = edited;
    if (edited) Saved = false;
  }

  // What the converter said when its last run failed (shown with the failure message).
  static std::string LastConverterFailure;
};
