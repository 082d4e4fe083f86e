#pragma once
// The main window: menu bar, status bar and three tab pages (the XML text editor of
// simulator files, the read-only XML tree, the route list). Its load handler runs the
// program's start-up, its close handler the shutdown. Lengths are kept in twips.
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/widgets/TwipsLayout.h"
#include "shell/EditorDocument.h"
#include "shell/ShellShared.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QStatusBar;
class TextBox;
class QTreeView;
class FlexGrid;
class RouteListTab;
class TabPages;
class XmlTreeTab;
namespace ui {
class BusyScope;
}
class dlgSearch;

class frmEditor : public QMainWindow {
  Q_OBJECT

  // The open file of the editor page and of the second text window (declared first:
  // the names below refer into them).
  EditorDocument document_;
  EditorDocument second_;

 public:
  // The one main window, created on first use.
  static frmEditor& Get();
  static frmEditor* Existing();
  // Destroys the window without running the shutdown (tests start each case afresh).
  static void Unload();

  // The program's command line (the whole argument text), read by start-up. The class
  // holds it, not the window: main() sets it before the start window, which opens the
  // main window later. Entered in the shell's list, so the one reset empties it.
  static inline std::string CommandLine{};
  // Called when the shutdown went through and the window closed: main() ends the
  // program (only this one) there.
  static inline std::function<void()> ProgramEnd;

  ~frmEditor() override;

  // ---- start-up, caption, shutdown -------------------------------------------------
  void Form_Load();
  // "Veldane editor  Version 1.0.1   Rail Works path = <SimulatorPath>"
  static std::string MainCaption();
  void SetMainCaption();
  // The shutdown sequence; Cancel non-zero keeps the window open.
  void Form_Unload(int& Cancel);
  // Window geometry in twips, clamped to the 16-bit range the preferences store.
  void StoreGeometry();

  // ---- layout ------------------------------------------------------------------------
  void Form_Resize();
  // A control's geometry in twips as the layout last set it (relative to its container).
  using TwipRect = ui::TwipsLayout::Rect;
  TwipRect Twips(const QWidget* control) const;

  // ---- controls (names as the rest of the program knows them) ---------------------------
  TabPages* SSTab1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  // page 0: the editor
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command5 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* Text3 = nullptr;
  QPushButton* Command6 = nullptr;
  QPushButton* Command7 = nullptr;
  TextBox* RichTextBox1 = nullptr;
  TextBox* RTB2 = nullptr;
  // page 1: the XML tree
  QGroupBox* Frame2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;
  QTreeView* trevwContents = nullptr;
  QGroupBox* fraAttribs = nullptr;
  QLabel* lblNames = nullptr;
  QListWidget* lstAttributes = nullptr;
  QLabel* lblValue = nullptr;
  QLineEdit* txtAttributeValue = nullptr;
  QGroupBox* Frame3 = nullptr;
  QLineEdit* Text2 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QGroupBox* fraChars = nullptr;
  QLabel* lblText = nullptr;
  QPlainTextEdit* txtCharacters = nullptr;
  // page 2: the route list
  QGroupBox* Frame5 = nullptr;
  FlexGrid* VSFG1 = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* Command9 = nullptr;
  QPushButton* Command8 = nullptr;
  QPushButton* Command10 = nullptr;
  QLabel* Label6 = nullptr;

  // Status bar panels 1 to 5.
  void SetPanelText(int panel, const std::string& text);
  std::string PanelText(int panel) const;
  // The language file the window loaded last: "Lang_" & LanguageName & ".txt", or
  // "Lang_English.txt" when that one was missing.
  const std::string& LanguageFile() const { return languageFile_; }

  // ---- members other windows read ------------------------------------------------------
  // The editor page's document: the open file, its work files, line ends and state,
  // and a file handed to the next open.
  EditorDocument& Document() { return document_; }
  const EditorDocument& Document() const { return document_; }
  bool SecondWindowOpen = false;
  bool TreeBuilt = false;
  uint32_t HighlightColours[5] = {0, 0, 0, 0, 0};  // 0x00BBGGRR

  // The file the editor's own openers opened; the save commands write only to it.
  using OpenFileRecord = EditorDocument::FileRecord;
  const OpenFileRecord& OpenFile() const { return document_.File(); }

  // The bytes of a box, exactly as the file had them (line ends included), and the
  // reverse.
  std::string EditorText() const;
  void SetEditorText(const std::string& text);
  std::string BoxText(const TextBox* box) const;
  void SetBoxText(TextBox* box, const std::string& text);

  // Shows a file's text that another window produced. The editor forgets its own open
  // file, so the save commands cannot write this text over another file.
  void ShowFileText(const std::string& path, const std::string& text);
  // When "Warn if Edit not saved" is on and the editor holds unsaved edits: asks whether
  // to `action` all the same. True when the command may go on.
  bool AskBeforeReplacingEdit(const char* action);
  // The text is as its file holds it: no unsaved edit.
  void ResetModified();
  // A maximised or minimised window becomes a normal one.
  void SetNormalState();

  // ---- menus ----------------------------------------------------------------------------
  // A menu entry or top-level menu by its name (mnuOpenRS, mnuFiles …); nullptr if absent.
  QAction* Entry(const std::string& name) const;
  QMenu* MenuNamed(const std::string& name) const;
  // Enables an entry; an entry whose command is not built yet stays disabled.
  void EnableEntry(const std::string& name, bool enabled);
  void ShowEntry(const std::string& name, bool visible);
  void TickEntry(const std::string& name, bool ticked);
  // Sets the caption of a control, a menu entry, a tab or the window by its name.
  void SetCaption(const std::string& control, const std::string& text);

  // The printer the Print command prints to (tests point it at a PDF file).
  QPrinter& Printer();

  // ---- commands -------------------------------------------------------------------------
  // The open commands take a file handed to the document (the command line's) without
  // their dialog; the Open… functions open the file given (the route list's choice),
  // or ask with the dialog when it is empty.
  void mnuOpenRS_Click();
  void OpenSimulatorFile(const std::string& path);
  void OpenXmlFile(const std::string& path);
  void mnuSaveRS_Click();
  void mnuItSaveAs_Click();
  void mnuXML_Click();
  void mnuSavexml_Click();
  void mnuSaveAs_Click();
  void mnuClear_Click();
  void mnuCTF_Click();
  void mnu2bin_Click();
  void mnufile2_Click();
  void Command5_Click();
  void Command6_Click();
  void mnuPrint_Click();
  void mnuCopy_Click();
  void mnuCut_Click();
  void mnuPaste_Click();
  void mnuDelete_Click();
  void mnuSelAll_Click();
  void mnuAbout_Click();
  void mnuExit_Click();
  void mnuRWPath_Click();
  void Text1_Change();
  // ---- XML tools (frmEditorXmlTools.cpp) ---------------------------------------------
  // The tab change: shows the chosen page; builds the tree on the tree page; reloads the
  // route list on the route page.
  void SSTab1_Click(int previousTab);
  void Command1_Click();  // Highlight XML / plain text
  void mnuFind_Click();   // the search and replace dialog, modeless
  // The tree tab (XmlTreeTab holds its state).
  void ClearCurrentFile(const std::string& path);
  void LoadXMLFile();
  XmlTreeTab* TreeTab() const { return treeTab_; }
  RouteListTab* RouteList() const { return routeList_; }
  dlgSearch* SearchDialog() const;

  // ---- settings and help (frmEditorSettings.cpp) ----------------------------------------
  void mnuAcro_Click();
  // PreLoad Folder: the platform's folder dialog; a cancelled dialog keeps the folder.
  void mnuQDPreload_Click();
  void mnuIRF_Click();
  void mnuViewer_Click();
  void mnuDont_Click();
  void mnuNewVer_Click();
  void mnuWarn_Click();
  void mnuEdMax_Click();
  void mnuLang_Click();
  void mnuContents_Click();
  void mnuVer_Click();
  void mnuWeb_Click();
  // The help document, and the home and version pages shipped beside the program.
  static std::string HelpDocumentPath();
  static std::string HomePageAddress();
  static std::string VersionPageAddress();
  // Starts the PDF reader with the command line and waits for its end; when empty, the
  // reader runs as an outside program (a test puts a recorder here so no reader starts).
  std::function<void(const std::string& commandLine)> RunHelpReader;

  // ---- launchers (frmEditorLaunchers.cpp) ---------------------------------------------
  // Runs the launcher of a menu entry: sets the mode values its tool window reads, shows
  // the window, and runs its remaining steps.
  void Launch(const std::string& entry);
  // Whether the window of a launcher entry is built (its entry can be enabled).
  static bool LauncherBuilt(const std::string& entry);
  // A mouse button pressed in one of the text boxes (x, y in the box's pixels).
  void RichTextBox1_MouseDown(Qt::MouseButton button, const QPoint& at);
  void RTB2_MouseDown(Qt::MouseButton button, const QPoint& at);

  QMenu* mnuPop1 = nullptr;  // the right-click menu of the text boxes

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  frmEditor();
  void BuildControls();
  void BuildMenus();  // frmEditorMenus.cpp
  void BuildXmlTools();  // frmEditorXmlTools.cpp
  // The editor box and the document follow each other's modified state; the save entry
  // follows the document's file.
  void ConnectEditorDocument();
  void WireLaunchers();  // frmEditorLaunchers.cpp
  // A program chooser of the Options menu; a cancelled dialog keeps `value`.
  void ChooseProgram(const char* procedure, const std::string& filter, const std::string& title,
                     std::string& value);
  QAction* AddEntry(QMenu* menu, const std::string& name, const QString& caption,
                    const QKeySequence& shortcut, void (frmEditor::*handler)());
  QMenu* AddMenu(const std::string& name, const QString& caption);

  void Place(QWidget* control, double left, double top, double width, double height);
  double Left(const QWidget* c) const { return Twips(c).left; }
  double Top(const QWidget* c) const { return Twips(c).top; }
  double Width(const QWidget* c) const { return Twips(c).width; }
  double Height(const QWidget* c) const { return Twips(c).height; }
  void SetLeft(QWidget* c, double v);
  void SetTop(QWidget* c, double v);
  void SetWidth(QWidget* c, double v);
  void SetHeight(QWidget* c, double v);

  // start-up steps, in the order Form_Load runs them
  void SetStartValues();
  void ShowEditorPageOnly();
  void MakeStatusPanels();
  void ApplyPreferences();
  void DisableFileEntries();
  void FindSimulatorFolder();
  void LoadLanguageFile();
  void ReadRouteIndexAndTools();
  void FillStatusPanels();
  void VisitPagesAndMakeWorkFolder();
  void AskForMissingFoldersAndConverter();
  void ShowCaptionAndLanguage();
  void OpenFileFromCommandLine();
  void ReadRouteIndex();
  void CopyConverterFiles();
  void OpenCommandLineFile();
  // open and save
  // The file menu after an open: Save RS for a converted file, Save XML for a text file.
  void EnableSaveEntries(bool converted);
  // Open .xml/.proxyxml file from its step after the dialog: the file as XML text.
  void OpenXmlText(const std::string& file);
  // The document's options for a command under `busy`: its questions as message boxes.
  static EditorDocument::Options DocumentOptions(ui::BusyScope& busy);
  // Asks for a file and writes the editor text to it as it stands; false when the user
  // chose none. `proposeOpenFile`: the dialog proposes the open XML text file itself.
  bool SaveTextAs(const std::string& title, const std::string& filter, bool proposeOpenFile);
  std::string SaveDialogStart(bool proposeOpenFile, std::string& file) const;
  bool PathBoxNamesOpenFile() const;

  ui::TwipsLayout layout_;
  std::map<std::string, QAction*> entries_;
  std::map<std::string, QMenu*> menus_;
  QLabel* panels_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  std::unique_ptr<QPrinter> printer_;
  XmlTreeTab* treeTab_ = nullptr;
  RouteListTab* routeList_ = nullptr;
  bool closing_ = false;   // the shutdown sequence passed; the close goes through
  bool loaded_ = false;
  std::string languageFile_;  // see LanguageFile()
  static inline const bool commandLineInList_ =
      ShellValues().Add<std::string>("frmEditor::CommandLine", CommandLine, {});
};
