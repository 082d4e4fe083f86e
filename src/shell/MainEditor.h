#pragma once
// What a tool window may ask of the main window without knowing it: a subsystem
// includes this header, never frmEditor.h, and never looks the window up by its class or
// control names. Each function does nothing (or gives an empty value) while no main
// window is open. A new need of the subsystems is a new function here.
#include <string>

namespace mainEditor {

// The main window's file path box shows `text` (a file being read, as the route window's
// stock lists show each scenario they convert).
void ShowInPathBox(const std::string& text);

// A file named on the command line no longer waits for the main window's next open
// command (a window calls it before it converts a file of its own), so that the next
// open shows its file dialog.
void DropHandedFile();
// The file handed to the main window's next open (the command line's), taken: the caller
// opens it instead, without a dialog. Empty when none waits.
std::string TakeHandedFile();

// ---- for the texture commands --------------------------------------------------------
// The path box's text as an internal path: it shows paths natively; a path typed or
// written there in the internal form is taken as it is.
std::string PathBoxPath();
// The editor's text, exactly as the file had it.
std::string EditorText();
// The stem of the file last opened in the editor (its name up to and including its last
// ".").
std::string FileStem();
// Enables or disables an entry of the main menu; an entry whose command is not built
// stays disabled.
void EnableEntry(const std::string& entry, bool enabled);
// Makes the "Show Image" button visible.
void ShowImageButton();
// When the user asked to be warned of unsaved edits and the editor holds some: asks
// before they are replaced. True when the open may go on.
bool MayReplaceEdit();
// Shows a texture's XML as the open file: the path box and the file label name the
// texture, status panel 3 its last-modified time, `stem` becomes the editor's stem, a
// maximised or minimised window becomes normal, and the editor shows the text as a
// view that no save command writes (the document forgets its file).
void ShowTexture(const std::string& path, const std::string& stem, const std::string& xml);
// Replaces the editor's text by XML a texture command made; as after ShowTexture, no
// save command writes it.
void ShowTextureXml(const std::string& xml);
// Opens a file in the main window as its own Open commands do, without their dialog:
// the window comes back to its normal state and to the front, and the file becomes its
// document (a save writes to that file). A simulator file goes through the converter,
// an XML text file is read as it is. True when the main window now shows the file; a
// failure is told there and leaves the window as it was.
bool OpenSimulatorFile(const std::string& path);
bool OpenXmlFile(const std::string& path);
// Brings the main window to the front as it is (it opens nothing): the content lister's
// hand-over of a row's file.
void BringForward();
// After a preference changed: the main window's caption again, its place and size kept,
// and the preferences file written whole.
void StoreSettings();

}  // namespace mainEditor
