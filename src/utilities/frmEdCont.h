#pragma once
// "Content Editor": one file picked in the content lister, shown and saved back. The
// ending of its path decides how it opens (KindOf): simulator binaries through the
// converter as XML text, textures the same way in TempDDS (with "Display Image" for the
// picture), text files as they are, pictures in the picture viewer alone (no editor
// window then), web pages as text and in the browser. "Save TS2017 Files" converts the
// text back and replaces the file named in the path box through its numbered backup;
// "Save .xml/.html/.txt files" writes the text over a text file. Both write to the path
// the path box holds when they run, and nothing when no file was opened.
//
// Opened with frmEdCont::Open(path); the path is read once, when the window is made: an
// open editor is only brought forward.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

class EditorDocument;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class TextBox;

// The editor's work folder below TempFiles (workfolder::).
inline constexpr char kContentEditorWorkFolder[] = "ContentEditor";

class frmEdCont : public QMainWindow {
  Q_OBJECT

 public:
  struct Request {
    std::string path;  // internal path of the file to open
  };

  // How a file opens, by the ending of its path (any case; no "." needed: a name ending
  // in "plan" ends in "lan").
  enum class Kind { Binary, Texture, Text, Picture, Page, None };
  static Kind KindOf(const std::string& path);
  // Whether a file of this kind is a converter's binary (the text save never writes one).
  static bool IsConverted(Kind kind) { return kind == Kind::Binary || kind == Kind::Texture; }

  // The lister's way in: a picture goes to the picture viewer, shown modal, and no
  // editor window is made; any other file opens in the editor (an open editor is only
  // brought forward).
  static void Open(const std::string& path);

  explicit frmEdCont(const Request& request = {});
  ~frmEdCont() override;

  // ---- controls --------------------------------------------------------------------
  TextBox* RTB1 = nullptr;
  QLineEdit* Text1 = nullptr;        // the file's path (editable; the saves use it)
  QPushButton* Command1 = nullptr;   // Display Image (textures only)
  QPushButton* Command2 = nullptr;   // Exit
  QMenu* mnuFiles = nullptr;
  QAction* mnuSave = nullptr;        // Save TS2017 Files
  QAction* mnuTG = nullptr;          // Save .xml/.html/.txt files
  QAction* mnuExit = nullptr;

  // ---- handlers --------------------------------------------------------------------
  void Command1_Click();
  void mnuSave_Click();
  void mnuTG_Click();

  // The path box's text as an internal path.
  std::string PathBoxPath() const;
  // The work folder of the file opened (TempDDS for a texture).
  std::string WorkFolder() const;

 private:
  void Form_Load(const std::string& path);
  void OpenBin(const std::string& path);
  void OpenTexture(const std::string& path);
  void OpenXML(const std::string& path);
  // Opens `path` (through the converter when `converted`) with its work files in the
  // folder `workFolder` gives; a failure is told and leaves the box empty.
  void OpenInto(const std::function<std::string()>& workFolder, const std::string& path, bool converted);
  void DisplayImage();
  // True when a file was opened; else says that nothing can be saved.
  bool HasOpenFile() const;

  std::unique_ptr<EditorDocument> document_;
  bool opened_ = false;  // the box holds the text of a file that opened
};
