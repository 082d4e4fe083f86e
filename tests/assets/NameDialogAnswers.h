#pragma once
// Answers to the clone commands' naming dialog: the three boxes typed (an empty text
// keeps the preset) and OK or Cancel, given one after the other as each dialog shows.
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "assets/ChildStockFixture.h"
#include "assets/dlgNewName.h"
#include "platform/Cp1252.h"

namespace namedialog {

using Act = std::function<void(dlgNewName&)>;

// An answer; `look` sees the dialog first.
inline Act Typed(const std::string& file, const std::string& name, const std::string& folder, bool ok = true,
                 Act look = {}) {
  return [=](dlgNewName& d) {
    if (look) look(d);
    if (!file.empty()) d.Text1->setText(cp1252::ToQString(file));
    if (!name.empty()) d.Text2->setText(cp1252::ToQString(name));
    if (!folder.empty()) d.Text3->setText(cp1252::ToQString(folder));
    (ok ? d.OKButton : d.CancelButton)->click();
  };
}

// Answers the dialogs as they show, one after the other.
inline void AnswerInTurn(std::vector<Act> acts, size_t i = 0) {
  if (i >= acts.size()) return;
  WhenShown<dlgNewName>([acts, i](dlgNewName& d) {
    acts[i](d);
    AnswerInTurn(acts, i + 1);
  });
}

}  // namespace namedialog
