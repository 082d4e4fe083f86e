#pragma once
// "Send me an Email": the contact note telling the user where to report problems.
#include <QWidget>
#include <string>

class QPlainTextEdit;
class QPushButton;

class frmEmail : public QWidget {
  Q_OBJECT
 public:
  explicit frmEmail(QWidget* parent = nullptr);

  QWidget* C1Elastic1;  // fills the window; scales its children with it
  QPlainTextEdit* txtEmail;
  QPushButton* Command1;

  // Where problems are reported, and the note's signature.
  static constexpr const char* kContactAddress = "veldane-developers@example.org";
  static constexpr const char* kSignature = "the Veldane developers";
  // The contact note, lines joined by CR LF.
  static std::string ContactNote();

  void Command1_Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Form_Load();
  void Layout();
};
