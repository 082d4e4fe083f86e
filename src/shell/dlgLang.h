#pragma once
// "Select Language": lists the language files beside the program; OK takes the chosen
// file's language name into LanguageName.
#include <QDialog>
#include <functional>
#include <string>

#include "shell/ShellShared.h"

class QListWidget;
class QPushButton;

class dlgLang : public QDialog {
  Q_OBJECT
 public:
  explicit dlgLang(QWidget* parent = nullptr);

  QListWidget* File1;  // the *.txt files of the folder Language
  QPushButton* OKButton;

  // The language name of a language file name: without its first five characters
  // ("Lang_") and its last four (".txt"); neither is tested.
  static std::string LanguageOfFile(const std::string& fileName);

  // Where OK shows the chosen language (the main window's status bar panel 3).
  // (A name for the value in shell/ShellShared.h, which the one reset empties.)
  static inline shared::Hook<void(const std::string& language)>& ShowLanguage = LanguageShownStep;

  void OKButton_Click();

 private:
  void Form_Load();
};
