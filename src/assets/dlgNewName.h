#pragma once
// "Clone Object with this new name": the names a clone is made under, asked before
// anything is copied. The opener hands the source's file name (without extension), its
// internal name and a folder (internal form); the boxes show them followed by "_", "_"
// and a folder separator for the user to complete, the folder in the native form a
// person reads on this system. OK hands the three boxes back as typed (not trimmed) once
// none is empty, the folder in the internal form (a native folder converted, its
// trailing separator kept as "\"; one typed in the internal form as it stands); Cancel,
// and closing the dialog by its frame, hand back no answer.
//
// dlgNewName22 is the same dialog with a category box (13 fixed items, or typed text,
// handed back exactly as shown) and always its English captions; dlgNewName takes its
// captions from the language table.
//
// The opener may hand a check of the answer: a refused answer is named in the check's
// message and the dialog stays open with the boxes as the user left them.
// Shown modal: `ui::ShowModalFor<dlgNewName>(dlgNewName::Request{…})`.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/widgets/TwipsLayout.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class dlgNewName : public QWidget {
  Q_OBJECT

 public:
  struct Result {
    bool accepted = false;
    std::string fileName, internalName, folder;
    std::string category;  // dlgNewName22 only; may be empty
  };
  struct Request {
    std::string fileName;      // the source's file name without extension
    std::string internalName;  // the source's name
    std::string folder;        // the folder offered
    // Answers the message that refuses an answer, or "" to accept it.
    std::function<std::string(const Result&)> check{};
  };

  explicit dlgNewName(const Request& request);
  std::shared_ptr<const Result> HandBack() const { return result_; }
  const Request& Handed() const { return request_; }

  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  QLineEdit* Text1 = nullptr;  // file name
  QLineEdit* Text2 = nullptr;  // internal name
  QLineEdit* Text3 = nullptr;  // folder
  QLabel* Label4 = nullptr;    // dlgNewName22 only
  QComboBox* Combo1 = nullptr; // dlgNewName22 only: the category
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void OKButton_Click();
  void CancelButton_Click();

  // The category box's items, in their order.
  static const char* const kCategories[13];

 protected:
  dlgNewName(const Request& request, bool withCategory);
  void showEvent(QShowEvent* event) override;

 private:
  Request request_;
  bool withCategory_ = false;
  ui::TwipsLayout layout_;
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
  QString shownFolder_;  // the folder as the dialog first showed it
};

// The reskin blueprint clone's dialog: dlgNewName with its category box.
class dlgNewName22 : public dlgNewName {
  Q_OBJECT

 public:
  explicit dlgNewName22(const Request& request) : dlgNewName(request, true) {}
};
