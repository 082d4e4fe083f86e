#pragma once
// Every message box, input box and file, folder, font and print dialog of the program
// goes through here. In the program the Qt dialog is shown; under a test the answers
// come from a script in order, and a prompt that has no scripted answer fails the test
// with its text.
#include <QFont>
#include <functional>
#include <string>
#include <vector>

class QFileInfo;
class QPrinter;
class QWidget;

namespace ui {

// Buttons and icons of a message box (added together), and its answers.
enum MsgBoxStyle : int {
  vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
  vbRetryCancel = 5,
  vbYesToAllNoCancel = 6,  // Yes, Yes to All, No, Cancel (a question asked once per file)
  vbCritical = 16, vbQuestion = 32, vbExclamation = 48,
  vbInformation = 64, vbDefaultButton2 = 256
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5,
                          vbYes = 6, vbNo = 7, vbYesToAll = 8 };

// The program's title, used when a message box names no title of its own.
inline constexpr const char* kProgramTitle = "Veldane";

// The program's version as every window, message and log shows it ("1.0.1").
std::string ProgramVersion();

// Texts are 1252 strings; paths are internal (Windows-form) paths.
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = "");
// Where an input box stands on the screen: its left and top edge in twips (15 to a
// pixel); negative: centred over its owner.
struct ScreenTwips {
  int left = -1, top = -1;
};
// The typed text; empty when cancelled.
std::string InputBox(const std::string& prompt, const std::string& title = "",
                     const std::string& defaultText = "", ScreenTwips position = {});
// Filters are given the classic way: "Text (*.txt)|*.txt|All (*.*)|*.*".
// The chosen file; empty when cancelled.
std::string OpenFileDialog(const std::string& title, const std::string& filter,
                           const std::string& initialFolder = "",
                           const std::string& initialFile = "");
std::string SaveFileDialog(const std::string& title, const std::string& filter,
                           const std::string& initialFolder = "",
                           const std::string& initialFile = "");
// A name chosen in a save dialog with no extension gets the first extension of the
// filter chosen (`filterIndex` counts the "Desc|patterns" pairs from 0), as a desktop's
// save dialog does; a name with an extension, or a filter of any file, keeps it as typed.
std::string WithFilterExtension(const std::string& chosen, const std::string& filter, int filterIndex = 0);
// The chooser of an outside program (PDF reader, texture editor and viewer): on Windows
// an open file dialog with `windowsFilter` ("Viewer (*.exe)|*.exe"); elsewhere, where a
// program need not end in ".exe", it lists the executable files. Starts at
// `currentProgram` when one is set.
std::string ProgramDialog(const std::string& title, const std::string& windowsFilter,
                          const std::string& currentProgram = "");
// Whether the program chooser lists this entry on Linux: a folder or an executable file.
bool ListedInProgramChooser(const QFileInfo& entry);
// The chosen folder; empty when cancelled.
std::string FolderDialog(const std::string& title, const std::string& initialFolder = "");
// True and `font` changed when the user chose a font.
bool FontDialog(QFont& font, const std::string& title = "");
// `font` with the family, size, bold and italic of a font the dialog gave; its other
// properties stay.
QFont WithChosenFont(QFont font, const QFont& chosen);
// True when the user accepted the print dialog for `printer`.
bool PrintDialog(QPrinter* printer);

// Owner of the dialogs shown (the active window by default).
void SetDialogParent(QWidget* parent);

// ---- scripting for tests --------------------------------------------------------------
enum class PromptKind { Message, Input, OpenFile, SaveFile, Folder, Font, Print };

struct ShownPrompt {
  PromptKind kind;
  std::string text;   // prompt or dialog title
  std::string title;  // message / input box title
  int style = 0;
  std::string filter;        // file dialogs: the filter as given ("Desc|*.a;*.b")
  std::string start;         // file and folder dialogs: the folder or file it starts at
  bool executablesOnly = false;  // a program chooser that lists executable files only
  ScreenTwips position{};        // an input box: where it stands
};

// While a Script exists every prompt takes the next scripted answer. A prompt of
// another kind than the next answer, or with no answer left, is reported to the
// failure handler (naming its text) and answered with Cancel / empty.
class Script {
 public:
  Script();
  ~Script();  // reports answers that were never asked for
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // The next message box is answered with `button`; when `expect` is not empty the
  // message text must contain it.
  Script& Answer(int button, const std::string& expect = "");
  Script& Input(const std::string& text, const std::string& expect = "");
  Script& File(const std::string& internalPath);  // open or save dialog; "" cancels
  Script& Folder(const std::string& internalPath);
  Script& Font(const QFont& font);
  Script& CancelFont();
  // An accepted print dialog; with `pdfFile` (internal path) the printer writes that PDF.
  Script& Print(bool accept, const std::string& pdfFile = "");

  // Every prompt shown while this script was installed.
  const std::vector<ShownPrompt>& Shown() const;
  size_t Remaining() const;

  // Tests install a handler that fails the running test; without one a failure throws.
  static void SetFailureHandler(std::function<void(const std::string&)> handler);
  // When on (tests), a prompt with no Script installed is a failure too, never a dialog.
  static void SetStrict(bool strict);
};

}  // namespace ui
