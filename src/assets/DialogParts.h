#pragma once
// Parts the asset editor's small dialogs build alike: the OK / Cancel row and the
// captions read from the language table.
#include <QString>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace assets {

// A row with the OK and Cancel buttons on its right, OK the default button. The buttons
// belong to `dialog`; the caller connects their clicks.
QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel);

// Hands language text `number` to `set`; a failing look-up is reported as an error of
// `dialog`'s Form_Load and leaves the caption as it was.
void LanguageCaption(const char* dialog, int number, const std::function<void(const QString&)>& set);

}  // namespace assets
