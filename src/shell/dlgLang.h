#pragma once
// "Select Language": lists the language files beside the program; OK takes the chosen
// file's language name into LanguageName and shows it where its opener asks.
#include <QDialog>
#include <functional>
#include <string>

class QListWidget;
class QPushButton;

class dlgLang : public QDialog {
  Q_OBJECT
 public:
  struct Request {
    // Where OK shows the chosen language (the main window's status bar panel 3); empty
    // shows it nowhere.
    std::function<void(const std::string& language)> showLanguage;
  };
  explicit dlgLang(Request request = {});

  QListWidget* File1;  // the *.txt files of the folder Language
  QPushButton* OKButton;

  // The language name of a language file name: without its first five characters
  // ("Lang_") and its last four (".txt"); neither is tested.
  static std::string LanguageOfFile(const std::string& fileName);

  void OKButton_Click();

 private:
  void Form_Load();

  Request request_;
};
