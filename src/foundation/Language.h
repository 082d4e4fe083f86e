#pragma once
// The language table: numbered texts read from Language\<file> beside the program.
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

class QObject;

// Loads Language\<fileName> into LanguageText and sets the main window's captions.
// When the named file is missing, fileName becomes "Lang_English.txt" and that is read.
// A file that yields no record leaves the table loaded earlier as it was. Nothing is
// shown to the user and no failure reaches the caller.
void LoadLanguage(std::string& fileName);

// The main window registers how a caption is set on its control (by control name);
// LoadLanguage calls it for every entry of its caption table whose number the loaded
// table holds. Control names are the main window's own ("mnuFiles", "Label1", …);
// "frmEditor" names the window's title, "SSTab1(0)" and "SSTab1(1)" the captions of
// the first two tabs. An empty function removes the target.
using CaptionTarget = std::function<void(const std::string& control, const std::string& text)>;
void SetCaptionTarget(CaptionTarget target);

// The main window's caption table, in the order LoadLanguage applies it: each row names
// a control and the number of the text it shows; a control named twice ends with the
// text of its last row the loaded table holds.
struct MainCaptionRow {
  int number;
  const char* control;
};
std::span<const MainCaptionRow> MainWindowCaptions();

// Language text N (error 9 when N lies outside the loaded table).
const std::string& LangText(long number);

// A window's captions by language number, from one table: each row names a control (a
// button or label gets its text, a frame its title, a window its title) and the number
// of the text it shows. A number the loaded table lacks raises error 9, as LangText
// does, before any caption changes.
struct CaptionRow {
  QObject* control;
  long number;
};
void SetCaptions(std::initializer_list<CaptionRow> rows);

// The same as one step of a window's load: a number the loaded table lacks is a failure
// of the load, reported under `window` with the procedure "Form_Load" (error 9); every
// caption keeps its design text and the load goes on with its next step. A window that
// cannot name its captions in the user's language still opens, and can still be closed.
// True when the captions were set.
bool LoadCaptions(const std::string& window, std::initializer_list<CaptionRow> rows);

// Shows language texts `numbers`, joined by CR LF, in a message box and returns the
// button pressed. A number the loaded table lacks is a failure of the operation running:
// it is reported under `module` (error 9, naming CurrentProcedureName), no box is shown
// and the answer is 0, no button at all, so a question counts as not agreed to.
int LanguageMsgBox(const std::string& module, std::initializer_list<long> numbers, int style,
                   const std::string& title = "");
