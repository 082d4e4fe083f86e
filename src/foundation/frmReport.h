#pragma once
// The report window: shows a plain-text report of any tool, saves it as a text file in
// the Reports folder, prints it and changes its font. "Open Reports" uses the same
// window to open a saved report (its request's openSavedReport, OpenSavedReport).
// A report of many thousand lines goes in in pieces: workers put the paths of the next
// pieces in their native form while the box takes the last, and the box lays out only
// the lines it shows. A command that finds a long report's lines one row after another
// puts them in as they come (Filling), so the box is all but full when it ends.
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QPushButton;
class QTextDocument;
namespace work {
template <typename R>
class InOrder;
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

  // A report put in the box while the command that finds its lines still runs, so that
  // little is left to do once it ends. On the window's thread, `Add` takes the lines in
  // order as the command hands them over; the pool makes each ~64 KB of them into the
  // shown form (native paths) and the box takes each made piece between the command's
  // events. The box's old text goes when the first piece comes; `Finish` waits for the
  // rest and ends with the box as SetText would leave it, `first` (a line of its own,
  // line end included) in front. Input stays held by the command's busy guard meanwhile,
  // so Save, Print and Copy only ever see a whole report; dropped unfinished (a failure),
  // the box is left empty, never holding half a report. The caller holds the command's
  // look-ups (paths::CommandLookups) for the filling's life.
  class Filling {
   public:
    // Fills `window`'s box; none: the window's single instance, made at the first line.
    explicit Filling(frmReport* window = nullptr);
    ~Filling();
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

    // Takes `lines` (any cut: a line may go on in the next call), and puts the pieces
    // made meanwhile in the box.
    void Add(std::string_view lines);
    // True while no line was added.
    bool Empty() const { return !added_; }
    void Finish(std::string_view first = {});

   private:
    void Queue(std::string&& piece);
    void TakeMade();
    // Puts a made piece in the box; true for the first.
    bool Put(QString&& piece);
    void Drop();

    QPointer<frmReport> window_;
    std::function<void(QString&&)> put_;  // each made piece put in, events let run after it
    std::unique_ptr<work::InOrder<QString>> made_;  // the pieces on their way, in order
    std::string pending_;  // lines taken, not yet a whole piece
    bool added_ = false;
    bool madeWindow_ = false;  // the window was made for this report
    bool started_ = false;  // the box took the first piece
    QPointer<QPlainTextEdit> box_;
    QTextCursor end_;
    bool undo_ = true;  // the box's own settings, given back at the end
    bool centered_ = false;
    bool finished_ = false;
  };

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
  void Form_Resize();
};
