#pragma once
// A window whose command runs under a busy guard (platform/BusyScope.h) cannot be
// deleted meanwhile: the windows open when the outermost guard began stay until the last
// guard has ended, however their deletion is asked for, and a close the user asks for
// meanwhile (the title bar, Alt+F4, the window's Exit) is the command's Stop, carried out
// once the command has ended. So nothing the command or its job's callbacks still do
// reaches a window that has gone. A window shown modal whose command runs has its input
// held like any other window's.
class QWidget;

namespace ui {

// Names `button` its window's Exit: pressed while a guard holds the input (a click, its
// key or its shortcut), it is a close of that window as its title bar's is
// (BusyScope::CloseWhenDone). A button a guard lets through is pressed as usual.
void ExitOfWindow(QWidget* button);

}  // namespace ui
