#pragma once
// The report window: shows a plain-text report of any tool, saves it as a text file in
// the Reports folder, prints it and changes its font. "Open Reports" uses the same
// window to open a saved report (its request's openSavedReport, OpenSavedReport).
// A report of many thousand lines goes in in pieces: workers put the paths of the next
// pieces in their native form while the box takes the last, and the box lays out only
// the lines it shows.
#include <QPlainTextEdit>
#include <QWidget>
#include <memory>
#include <string>

class QPushButton;
class QTextDocument;
namespace ui {
class BusyScope;
}

class frmReport : public QWidget {
  Q_OBJECT

 public:
  // The single instance; the first call creates (loads) it.
  static frmReport* Instance();
  static bool IsLoaded();

  // RTB1's text as 1252 with CR LF line ends, and setting it (any line ends); a long
  // text's paths are made native on the pool while window events run under a busy guard.
  std::string Text() const;
  void SetText(const std::string& text);

  void Command1_Click();  // Exit
  void Command2_Click();  // Save
  void Command3_Click();  // Print
  void Command4_Click();  // Change Font

  // What Print sends to the printer: the selected text when there is a selection,
  // else all of it, with its formatting.
  std::unique_ptr<QTextDocument> PrintableDocument() const;

  QPlainTextEdit* RTB1 = nullptr;
  QPushButton* Command1 = nullptr;  // Exit
  QPushButton* Command2 = nullptr;  // Save
  QPushButton* Command3 = nullptr;  // Print
  QPushButton* Command4 = nullptr;  // Change Font

 protected:
  void resizeEvent(QResizeEvent* event) override;

 public:
  // What an opener may hand over: open a saved report as the window loads.
  struct Request {
    bool openSavedReport = false;
  };
  // Creates and loads the window; use Instance() or ui::LoadWindow<frmReport>(request) so
  // that it exists at most once.
  frmReport() : frmReport(Request{}) {}
  explicit frmReport(const Request& request);

 private:
  void Form_Load(const Request& request);
  // Puts the shown form of a long text in the box in pieces made on the pool, letting
  // `busy` run the window's events between them.
  void Fill(ui::BusyScope& busy, const std::string& text);
  void Form_Resize();
};
