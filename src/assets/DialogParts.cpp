#include "assets/DialogParts.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"

namespace assets {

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
  try {
    set(cp1252::ToQString(LanguageText(number)));
  } catch (const RuntimeError& e) {
    ReportError(dialog, "Form_Load", e.Number(), e.Description());
  }
}

}  // namespace assets
