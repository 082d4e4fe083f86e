#pragma once
// "Description Editor": composes a route's Description.html from the template
// Templates\Description.txt beside the program. OK fills the template's five
// placeholders with the title, sub-title and three paragraphs and writes the page into
// the folder its opener hands it (an existing page is kept as a backup); Cancel writes
// nothing.
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmDesc : public QWidget {
  Q_OBJECT

 public:
  // What the opener hands over: the folder the page goes to (DescriptionFolder), the
  // route's RouteInformation\En.
  struct Request {
    std::string folder;
  };
  // The one instance (ui::ShowModal<frmDesc>(request)); while it is open,
  // ui::OpenWindow<frmDesc>() finds it.
  explicit frmDesc(const Request& request = {});
  ~frmDesc() override;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* Text1 = nullptr;  // title
  QLineEdit* Text2 = nullptr;  // sub-title
  QPlainTextEdit* Text3 = nullptr;
  QPlainTextEdit* Text4 = nullptr;
  QPlainTextEdit* Text5 = nullptr;
  QPushButton* Command1 = nullptr;  // OK
  QPushButton* Command2 = nullptr;  // Cancel

  void Form_Load();
  // OK: true when the page was written (the window then closes).
  bool Command1_Click();
  void Command2_Click();

  // What the window was handed when it was created.
  const Request& Handed() const { return request_; }

 private:
  const Request request_;
};
