#pragma once
// Which window the message boxes and input boxes belong to. A window that has just been
// shown (a tool window a command opened) owns them until another window becomes active:
// the window manager makes a shown window active only a moment later, so a message its
// load shows would otherwise belong to the window the command was chosen in, and on OK
// hand the focus back to that one, leaving the new window behind it. A box stands in
// front of its owner, and when it closes its owner comes to the front with the focus.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace ui {

// The window the dialogs shown now belong to (nullptr: none): the one SetDialogParent
// set, else the window shown last while no other has become active since, else the
// active window.
QWidget* DialogOwner();

// The owners of the prompts shown while the current ui::Script is installed, in order.
std::vector<QPointer<QWidget>> ScriptedPromptOwners();

// A text shown as written by a label that names a control (an input box's prompt), where
// a single "&" would mark the control's shortcut key and vanish.
QString LiteralLabelText(const std::string& text);

}  // namespace ui
