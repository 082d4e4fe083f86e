#include "foundation/frmReport.h"

#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/PeopleFiles.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/Fonts.h"
#include "platform/DocumentText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"

namespace {

constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt";

// A report longer than this has its paths made native on a worker: each path is looked
// up on the disk, some thousand lines take longer than a window may stand still.
constexpr std::size_t kTextForWorker = 64 * 1024;

// A long text is made and put into the box in pieces of about this many bytes (whole
// lines): the pool makes the next pieces while the box takes the last, and one
// insertion of megabytes would hold the window still for a tenth of a second and more.
constexpr std::size_t kFillPiece = 64 * 1024;

// The text as the box shows it: the paths in it as this system writes them, LF line ends.
// A long report names the same folders and files line after line (each missing texture
// with every shape that calls it): the caller holds the look-ups of its command, so each
// is asked of the disk once.
QString ShownText(std::string_view text) { return cp1252::ToQStringLineFeeds(paths::DisplayTextIn(text)); }

// The Reports folder beside the program, made when it is missing: a file dialog given
// a folder that does not exist would offer a file named "Reports" in its place.
std::string ReportsFolder() {
  std::string folder = paths::ProgramFile("Reports");
  try {
    if (!FolderExists(folder)) MakeFolderPath(folder);
  } catch (const RuntimeError&) {
    // The dialog then starts where the system puts it; the user still chooses the file.
  }
  return folder;
}

// A number as the classic Str shows it: a leading blank where a minus would stand.
std::string StrOfSize(double size) {
  char buf[32];
  if (std::floor(size) == size) std::snprintf(buf, sizeof buf, "%.0f", size);
  else std::snprintf(buf, sizeof buf, "%.7g", size);
  return size < 0 ? std::string(buf) : " " + std::string(buf);
}

}  // namespace

frmReport* frmReport::Instance() { return ui::LoadWindow<frmReport>(); }

bool frmReport::IsLoaded() { return ui::OpenWindow<frmReport>() != nullptr; }

frmReport::frmReport(const Request& request) : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Report:-");
  RTB1 = new QPlainTextEdit(this);
  RTB1->setLineWrapMode(QPlainTextEdit::NoWrap);
  const QFont font = ui::fonts::Text();
  RTB1->setFont(font);
  RTB1->document()->setDefaultFont(font);
  Command1 = new QPushButton("Exit", this);
  Command2 = new QPushButton("Save", this);
  Command3 = new QPushButton("Print", this);
  Command4 = new QPushButton("Change Font", this);
  ui::ClosesItsWindow(Command1);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  resize(ui::TwipsToPixels(12000), ui::TwipsToPixels(8000));
  Form_Load(request);
}

void frmReport::Form_Load(const Request& request) {
  LoadCaptions("frmReport", {{this, 226}, {Command1, 9}, {Command2, 229}, {Command3, 8}, {Command4, 497}});
  if (!request.openSavedReport) return;
  const std::string file = ui::OpenFileDialog("Open Report", kTextFilter, ReportsFolder());
  if (file.empty()) return;
  // A report that cannot be read is told; the window opens with what it held.
  RunStep("frmReport", "Form_Load", [&] {
    std::string text;
    ReadPeopleFile(file, text);
    SetText(text);
  });
}

std::string frmReport::Text() const {
  return cp1252::FromDocumentText(RTB1->document()->toRawText());  // keeps no-break spaces as they are
}

void frmReport::SetText(const std::string& text) {
  // A report is read by a person: the paths in it are shown (and saved) as this system
  // writes them.
  if (text.size() <= kTextForWorker) {
    const paths::CommandLookups once;
    RTB1->setPlainText(ShownText(text));
    return;
  }
  ui::BusyScope busy;
  // What each piece asks of the disk serves the pieces after it, on whichever thread.
  const paths::CommandLookups once;
  Filling filling(this);
  filling.Add(text);
  filling.Finish();
}

frmReport::Filling::Filling(frmReport* window)
    : window_(window),
      put_([this](QString&& shown) {  // events: each made piece put in the box in turn
        const bool first = Put(std::move(shown));
        // The first page shows at once; the rest at the guard's steady rate.
        if (ui::BusyScope* busy = ui::BusyScope::Current()) {
          if (first) busy->LetEventsRun();
          else busy->LetEventsRunEvery();
        }
      }) {}

frmReport::Filling::~Filling() {
  if (!finished_) Drop();
}

void frmReport::Filling::Add(std::string_view lines) {
  if (lines.empty()) {  // a row without lines: what is made meanwhile goes in
    if (made_) TakeMade();
    return;
  }
  if (!added_) {
    if (!window_) {
      madeWindow_ = !IsLoaded();
      window_ = Instance();
    }
    // Every piece is made, a stop notwithstanding: the box never keeps half a report.
    // None is made on this thread: a piece asks the disk of folders not seen before.
    made_ = std::make_unique<work::InOrder<QString>>(0, work::WholePass{}, work::PoolOnly{});
    added_ = true;
  }
  // A piece ends after the first line feed at least kFillPiece bytes on, so no path and
  // no CR LF spans two pieces; the lines after the last such end wait for more.
  while (pending_.size() + lines.size() > kFillPiece) {
    const std::size_t from = pending_.size() >= kFillPiece ? 0 : kFillPiece - pending_.size();
    const std::size_t lineFeed = lines.find('\n', from);
    if (lineFeed == std::string_view::npos) break;
    std::string piece = std::exchange(pending_, std::string());
    piece.append(lines.substr(0, lineFeed + 1));
    lines.remove_prefix(lineFeed + 1);
    Queue(std::move(piece));
  }
  pending_.append(lines);
  TakeMade();
}

void frmReport::Filling::Queue(std::string&& piece) {
  made_->Add([piece = std::move(piece)](const work::StopFlag&) { return ShownText(piece); }, put_);
}

void frmReport::Filling::TakeMade() { made_->TakeReady(put_); }

bool frmReport::Filling::Put(QString&& piece) {
  const bool first = !started_;
  if (first) {  // the old text goes as the new one comes
    started_ = true;
    if (!window_) return first;  // the window went meanwhile: nothing is left to fill
    box_ = window_->RTB1;
    QTextDocument* doc = box_->document();
    undo_ = doc->isUndoRedoEnabled();
    centered_ = box_->centerOnScroll();
    box_->clear();
    doc->setUndoRedoEnabled(false);
    // To size its scroll bar the box lays out its last page again at each piece that
    // grows the text; sized by lines meanwhile, it lays out only the page it shows.
    box_->setCenterOnScroll(true);
    end_ = QTextCursor(doc);
  }
  if (box_) end_.insertText(piece);  // none: the window went meanwhile
  return first;
}

void frmReport::Filling::Finish(std::string_view first) {
  if (!added_) {  // no line came: the box holds `first` alone
    if (!window_) window_ = Instance();
    if (window_) window_->SetText(std::string(first));
    finished_ = true;
    return;
  }
  if (!pending_.empty()) Queue(std::exchange(pending_, std::string()));
  made_->TakeAll(put_);
  if (box_) {
    QTextDocument* doc = box_->document();
    if (!first.empty()) QTextCursor(doc).insertText(ShownText(first));
    doc->setUndoRedoEnabled(undo_);
    box_->setCenterOnScroll(centered_);
    doc->setModified(false);
    box_->moveCursor(QTextCursor::Start);
  }
  finished_ = true;
}

void frmReport::Filling::Drop() {
  made_.reset();  // the pieces still being made end first; none is taken
  if (box_) {
    box_->clear();
    box_->document()->setUndoRedoEnabled(undo_);
    box_->setCenterOnScroll(centered_);
  }
  // A window made for a report that never came goes again unseen (not by a close, which
  // the command's busy guard would hold back).
  if (madeWindow_ && window_ && !window_->isVisible()) window_->deleteLater();
}

void frmReport::Command1_Click() { close(); }

void frmReport::Command2_Click() {
  const std::string file = ui::SaveFileDialog("Save Report", kTextFilter, ReportsFolder(), "Report.txt");
  if (file.empty()) return;
  if (RTB1->document()->isEmpty()) {  // a file chosen for nothing is told, not left unmade in silence
    ui::MsgBox("The report is empty: nothing was written to " + paths::DisplayText(file) + ".", ui::vbInformation);
    return;
  }
  WritePeopleFile(file, Text());  // a bare name takes the filter's extension; an existing file is replaced
}

std::unique_ptr<QTextDocument> frmReport::PrintableDocument() const {
  const QTextCursor cursor = RTB1->textCursor();
  if (!cursor.hasSelection()) return std::unique_ptr<QTextDocument>(RTB1->document()->clone());
  auto doc = std::make_unique<QTextDocument>();
  doc->setDefaultFont(RTB1->document()->defaultFont());
  QTextCursor(doc.get()).insertFragment(cursor.selection());
  return doc;
}

void frmReport::Command3_Click() {
  QPrinter printer(QPrinter::HighResolution);
  if (!ui::PrintDialog(&printer)) return;  // cancelled: nothing is printed
  PrintableDocument()->print(&printer);
}

void frmReport::Command4_Click() {
  QFont font = RTB1->font();
  if (!ui::FontDialog(font)) return;  // Cancel changes nothing
  if (font.family().isEmpty()) return;
  const QFont chosen = ui::WithChosenFont(RTB1->font(), font);
  RTB1->setFont(chosen);
  RTB1->document()->setDefaultFont(chosen);
  EditorFontSize = StrOfSize(chosen.pointSizeF());
}

void frmReport::Form_Resize() {
  const int width = ui::PixelsToTwips(this->width());
  const int height = ui::PixelsToTwips(this->height());
  ui::PlaceTwips(RTB1, 240, 120, std::max(0, width - 500), std::max(0, height - 960));
  const int buttonTop = std::max(0, height - 720);
  QPushButton* buttons[] = {Command2, Command3, Command4, Command1};
  int left = 240;
  for (QPushButton* b : buttons) {
    ui::PlaceTwips(b, left, buttonTop, 1455, 495);
    left += 1575;
  }
}

void frmReport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}
