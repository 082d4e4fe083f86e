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

}  // namespace mainEditor
