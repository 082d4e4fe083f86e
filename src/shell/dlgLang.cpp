/*
 * Lets the user pick a language by its file. Form_Load fills the list; OK or a double click turns
 * the selected file name into LanguageName, reports it through the request's callback and closes
 * the window.
 */
#include "shell/dlgLang.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Ui.h"

dlgLang::dlgLang(Request request) : request_(std::move(request)) {
  setWindowTitle("Select Language");
  resize(ui::TwipsToPixels(4200), ui::TwipsToPixels(3600));
  File1 = new QListWidget(this);
  OKButton = new QPushButton("OK", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(File1);
  layout->addWidget(OKButton, 0, Qt::AlignHCenter);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  connect(File1, &QListWidget::itemDoubleClicked, this, [this] { OKButton_Click(); });
  Form_Load();
}

void dlgLang::Form_Load() {
  // A missing folder Language simply gives an empty list.
  const QDir folder(paths::ToNativeQ(paths::ProgramFile("Language")));
  const QStringList files = folder.entryList({"*.txt"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  File1->addItems(files);
}

std::string dlgLang::LanguageOfFile(const std::string& fileName) {
  // A name too short to hold both parts gives the empty name (the loader then falls
  // back to English).
  if (fileName.size() <= 9) return std::string();
  // "Lang_German.txt" has 15 characters, so 15 - 9 = 6 are taken from position 5: "German". The
  // test above also keeps the unsigned subtraction from wrapping.
  return fileName.substr(5, fileName.size() - 9);
}

void dlgLang::OKButton_Click() {
  // With no row selected, LanguageName keeps its value, and that value is what gets shown below.
  for (int row = 0; row < File1->count(); ++row) {
    if (File1->item(row)->isSelected()) {
      LanguageName = LanguageOfFile(cp1252::FromQString(File1->item(row)->text()));
      break;
    }
  }
  // Calling an empty std::function would throw, hence the test.
  if (request_.showLanguage) request_.showLanguage(LanguageName);
  close();
}
