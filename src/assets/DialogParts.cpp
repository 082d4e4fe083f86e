/*
 * Builds the button row and fetches the captions that several dialogs share.
 */
#include "assets/DialogParts.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"

namespace assets {

// The layout is created without a parent, so the caller must add it to the dialog's own layout.
// The stretch goes in first, which pushes both buttons to the right.
QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel) {
  auto* buttons = new QHBoxLayout();
  ok = new QPushButton("OK", dialog);
  cancel = new QPushButton("Cancel", dialog);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  return buttons;
}

void LanguageCaption(const char* dialog, int number, const std::function<void(const QString&)>& set) {
  RunStep(dialog, "Form_Load", [&] {
    set(cp1252::ToQString(LanguageText(number)));
  });
}

}  // namespace assets
