#pragma once
// A window whose command runs under a busy guard (platform/BusyScope.h) cannot be
// deleted meanwhile: the windows open when the outermost guard began stay until the last
// guard has ended, however their deletion is asked for, and a close the user asks for
// meanwhile (the title bar, Alt+F4, the window's Exit) is the command's Stop, carried out
// once the command has ended. So nothing the command or its job's callbacks still do
// reaches a window that has gone. A window shown modal whose command runs has its input
// held like any other window's.
//
// A window's Exit is found by what it is: a button or menu entry made with
// ClosesItsWindow closes its window and nothing else, so pressed while a guard holds the
// input (a click, its key, its shortcut) it is a close of that window as its title bar's
// is (BusyScope::CloseWhenDone). A control a guard lets through is pressed as usual.
class QAbstractButton;
class QAction;
class QWidget;

namespace ui {

// `button` closes the window it lies in when pressed: that window's Exit.
void ClosesItsWindow(QAbstractButton* button);
// The menu entry `entry` closes `window` when chosen (its menu, or its shortcut).
void ClosesItsWindow(QAction* entry, QWidget* window);
// The control with this mark closes its window, or nullptr: the button's window, the
// entry's window.
QWidget* WindowItCloses(const QObject* control);

// Names `button` its window's Exit where its own handler closes the window after steps
// of its own (a question, a Stop of the window's own): pressed while a guard holds the
// input it is a close of the window, as above.
void ExitOfWindow(QWidget* button);

}  // namespace ui
