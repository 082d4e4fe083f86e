#pragma once
// What a tool window may ask of the main window without knowing it: a subsystem
// includes this header, never frmEditor.h, and never looks the window up by its class or
// control names. Each function does nothing while no main window is open. A new need of
// the subsystems is a new function here.
#include <string>

namespace mainEditor {

// The main window's file path box shows `text` (a file being read, as the route window's
// stock lists show each scenario they convert).
void ShowInPathBox(const std::string& text);

// Opens a file in the main window as its own Open commands do, without their dialog:
// the window comes back to its normal state and to the front, and the file becomes its
// document (a save writes to that file). A simulator file goes through the converter,
// an XML text file is read as it is. True when the main window now shows the file; a
// failure is told there and leaves the window as it was.
bool OpenSimulatorFile(const std::string& path);
bool OpenXmlFile(const std::string& path);

}  // namespace mainEditor
