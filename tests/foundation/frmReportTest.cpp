#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <thread>

#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/BusyScope.h"
#include "platform/CommandLookups.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace {

class ReportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSharedState();
    LoadTestLanguage({{8, "Print"}, {9, "Exit"}, {226, "Report:-"}, {229, "&Save"}, {497, "Change Font"}});
    std::filesystem::create_directories(tmp.ProgramNative() / "Reports");
  }
  void TearDown() override { CloseForGood(frmReport::IsLoaded() ? frmReport::Instance() : nullptr); }

  std::string Reports(const std::string& name) const {
    return paths::Join(paths::Join(tmp.Program(), "Reports"), name);
  }
  std::filesystem::path ReportsNative(const std::string& name) const {
    return tmp.ProgramNative() / "Reports" / name;
  }

  TempFolders tmp;
};

}  // namespace

TEST_F(ReportWindow, LoadsItsCaptionsFromTheLanguageTable) {
  frmReport* w = frmReport::Instance();
  EXPECT_EQ(w->windowTitle(), "Report:-");
  EXPECT_EQ(w->Command1->text(), "Exit");
  EXPECT_EQ(w->Command2->text(), "&Save");
  EXPECT_EQ(w->Command3->text(), "Print");
  EXPECT_EQ(w->Command4->text(), "Change Font");
  EXPECT_EQ(frmReport::Instance(), w);  // one window, loaded once
}

TEST_F(ReportWindow, SaveWritesTheTextUnderTheFiltersExtensionAndReplacesAnOldFile) {
  const std::string report = "Missing files:\r\n\tAssets\\Kuju\\Caf\xE9.bin\r\n\xA0 no-break";
  TempFolders::WriteFile(ReportsNative("old.txt"), "an older and much longer report text");
  frmReport* w = frmReport::Instance();
  w->SetText(report);
  {
    ui::Script script;
    script.File(Reports("old"));
    w->Command2_Click();
    EXPECT_EQ(script.Shown().at(0).kind, ui::PromptKind::SaveFile);
    EXPECT_EQ(script.Shown().at(0).text, "Save Report");
  }
  EXPECT_EQ(TempFolders::ReadFile(ReportsNative("old.txt")), report);  // the bare name "old" took ".txt"
  EXPECT_FALSE(std::filesystem::exists(ReportsNative("old")));
}

TEST_F(ReportWindow, SaveWithAnEmptyReportOrACancelWritesNothing) {
  frmReport* w = frmReport::Instance();
  {
    ui::Script script;
    script.File(Reports("empty.txt"))
        .Answer(ui::vbOK, "The report is empty: nothing was written to " + paths::DisplayText(Reports("empty.txt")) + ".");
    w->Command2_Click();
    EXPECT_EQ(script.Remaining(), 0u) << "an empty report is told";
  }
  EXPECT_FALSE(std::filesystem::exists(ReportsNative("empty.txt")));
  w->SetText("something");
  {
    ui::Script script;
    script.File("");
    w->Command2_Click();
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp.ProgramNative() / "Reports"));
}

TEST_F(ReportWindow, OpenReportsLoadsTheChosenFileOrKeepsTheTextOnCancel) {
  TempFolders::WriteFile(ReportsNative("r.txt"), "line 1\r\nline \xE9");
  const frmReport::Request openSaved{.openSavedReport = true};
  {
    ui::Script script;
    script.File(Reports("r.txt"));
    ui::LoadWindow<frmReport>(openSaved);
    EXPECT_EQ(script.Shown().at(0).text, "Open Report");
  }
  EXPECT_EQ(frmReport::Instance()->Text(), "line 1\r\nline \xE9");
  CloseForGood(frmReport::Instance());

  {
    ui::Script script;
    script.File("");
    EXPECT_EQ(ui::LoadWindow<frmReport>(openSaved)->Text(), "");
  }
  CloseForGood(frmReport::Instance());
  {
    ui::Script script;  // a plain opening asks for no report
    EXPECT_EQ(frmReport::Instance()->Text(), "");
  }
}

// A short report and one of many thousand lines (whose paths are made native on a
// worker) show, and so save, every line as given with each path in the native form.
TEST_F(ReportWindow, ShortAndLongReportsShowEveryLineWithNativePaths) {
  std::string line;
  for (const std::string& path : {tmp.Internal("Assets\\Kuju\\Caf\xE9.bin"), tmp.Internal("Assets\\gone.bin")})
    line += path + " Called by " + path + "\t\xA0x\r\n";
  for (const int lines : {1, 2000}) {
    SCOPED_TRACE(lines);
    std::string report;
    for (int i = 0; i < lines; ++i) report += std::to_string(i) + " " + line;
    frmReport* w = frmReport::Instance();
    w->SetText(report);
    const std::string shown = w->Text();
    EXPECT_EQ(shown, paths::DisplayTextIn(report));
    EXPECT_EQ(shown.find("Z:\\"), std::string::npos) << "every path is shown natively";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2 * lines);
    EXPECT_FALSE(ui::BusyScope::Active());
  }
}

TEST_F(ReportWindow, PrintSendsTheSelectionOrEverythingAndNothingOnCancel) {
  frmReport* w = frmReport::Instance();
  w->SetText("first line\r\nsecond line\r\nthird line");
  EXPECT_EQ(w->PrintableDocument()->toPlainText(), "first line\nsecond line\nthird line");
  QTextCursor c = w->RTB1->textCursor();
  c.setPosition(11);
  c.setPosition(22, QTextCursor::KeepAnchor);
  w->RTB1->setTextCursor(c);
  EXPECT_EQ(w->PrintableDocument()->toPlainText(), "second line");

  const std::string pdf = tmp.Internal("report.pdf");
  {
    ui::Script script;
    script.Print(false, pdf);
    w->Command3_Click();
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.Root() / "report.pdf"));
  {
    ui::Script script;
    script.Print(true, pdf);
    w->Command3_Click();
  }
  EXPECT_EQ(PdfPageCount(tmp.Root() / "report.pdf"), 1);
}

TEST_F(ReportWindow, ChangeFontSetsTheFontAndEditorFontSizeOrNothingOnCancel) {
  frmReport* w = frmReport::Instance();
  EditorFontSize = " 10";
  {
    ui::Script script;
    script.CancelFont();
    w->Command4_Click();
  }
  EXPECT_EQ(EditorFontSize, " 10");
  QFont chosen("DejaVu Sans");
  chosen.setPointSize(12);
  chosen.setItalic(true);
  {
    ui::Script script;
    script.Font(chosen);
    w->Command4_Click();
  }
  EXPECT_EQ(EditorFontSize, " 12");
  EXPECT_EQ(w->RTB1->font().family(), "DejaVu Sans");
  EXPECT_EQ(w->RTB1->font().pointSize(), 12);
  EXPECT_TRUE(w->RTB1->font().italic());
  EXPECT_FALSE(w->RTB1->font().bold());
}

TEST_F(ReportWindow, WideningTheWindowWidensTheTextBox) {
  frmReport* w = frmReport::Instance();
  w->resize(1000, 600);  // 15000 twips
  w->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->RTB1->x(), ui::TwipsToPixels(240));
  EXPECT_EQ(w->RTB1->width(), ui::TwipsToPixels(15000 - 500));
  w->resize(1200, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(w->RTB1->width(), ui::TwipsToPixels(18000 - 500));
}

// Save proposes a report file inside the Reports folder (made when missing), never a
// file named "Reports" in the program folder.
TEST_F(ReportWindow, SaveProposesAFileInsideTheReportsFolder) {
  std::filesystem::remove_all(tmp.ProgramNative() / "Reports");
  frmReport* w = frmReport::Instance();
  w->SetText("report");
  {
    ui::Script script;
    script.File("");
    w->Command2_Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].start, Reports("Report.txt"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(tmp.ProgramNative() / "Reports"));
  EXPECT_FALSE(std::filesystem::exists(tmp.ProgramNative() / "Reports" / "Report.txt"));
}

// A report is read by a person: its paths are shown, and saved, as this system writes
// them, in the letter case of the disk.
TEST_F(ReportWindow, PathsInAReportAreShownAndSavedNatively) {
  frmReport* w = frmReport::Instance();
  w->SetText("Missing files:\r\n\t" + Reports("lost.bin") + "\r\n");
  const std::string native = ReportsNative("lost.bin").string();
  EXPECT_EQ(w->Text(), "Missing files:\r\n\t" + native + "\r\n");
  EXPECT_EQ(w->Text().find("Z:\\"), std::string::npos);
  {
    ui::Script script;
    script.File(Reports("Report.txt"));
    w->Command2_Click();
  }
  EXPECT_EQ(TempFolders::ReadFile(ReportsNative("Report.txt")), "Missing files:\r\n\t" + native + "\r\n");
}

// A long report is put in the box in pieces with the window's events running between
// them: a call posted once the first piece is in is answered before the last one.
TEST_F(ReportWindow, ALongReportFillsWhileTheWindowAnswers) {
  std::string report;
  for (int i = 0; i < 40000; ++i) report += "line " + std::to_string(i) + " of the report\r\n";
  frmReport* w = frmReport::Instance();
  QTextDocument* doc = w->RTB1->document();
  int seenMidFill = -1;
  bool posted = false;
  const auto connection = QObject::connect(doc, &QTextDocument::contentsChange, [&](int, int, int added) {
    if (posted || added == 0) return;
    posted = true;
    QMetaObject::invokeMethod(w, [&] { seenMidFill = doc->characterCount(); }, Qt::QueuedConnection);
  });
  w->SetText(report);
  QObject::disconnect(connection);
  EXPECT_EQ(w->Text(), report);
  ASSERT_GT(seenMidFill, 1) << "the window answered no call while the report was put in";
  EXPECT_LT(seenMidFill, doc->characterCount());
  EXPECT_FALSE(doc->isUndoAvailable());
  EXPECT_EQ(w->RTB1->textCursor().position(), 0);
}

// While a long report grows in a shown box, only the lines shown are laid out, not the
// last page again at each piece: once it is in, fewer than three pages are (the first,
// shown, and the last, which sizes the scroll bar to end at the last line).
TEST_F(ReportWindow, ALongReportLaysOutOnlyThePagesItShows) {
  std::string report;
  for (int i = 0; i < 40000; ++i) report += "line " + std::to_string(i) + " of the report\r\n";
  frmReport* w = frmReport::Instance();
  w->show();
  QCoreApplication::processEvents();
  w->SetText(report);
  QCoreApplication::processEvents();
  const QTextDocument* doc = w->RTB1->document();
  int laidOut = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    if (b.layout() && b.layout()->lineCount() > 0) ++laidOut;
  const int page = w->RTB1->viewport()->height() / w->RTB1->fontMetrics().lineSpacing() + 1;
  EXPECT_LT(laidOut, 3 * page) << page << " lines a page";
  EXPECT_FALSE(w->RTB1->centerOnScroll());
  const int last = w->RTB1->verticalScrollBar()->maximum();
  EXPECT_LT(last, doc->blockCount() - 1) << "the last line ends the scroll, at the foot of the box";
  EXPECT_GT(last, doc->blockCount() - 2 * page);
}

// A close of the window asked for while a long report fills waits for the fill (the
// stop it asks for leaves no half text in a window that stays), then the window closes.
TEST_F(ReportWindow, AWindowClosedWhileALongReportFillsClosesAfterIt) {
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += std::string(60, 'x') + "\r\n";
  frmReport* w = frmReport::Instance();
  w->show();
  bool posted = false;
  QObject::connect(w->RTB1->document(), &QTextDocument::contentsChange, w, [&](int, int, int added) {
    if (posted || added == 0) return;
    posted = true;
    // What the held close button does: the scopes are told to stop, the window closes
    // when they end.
    QMetaObject::invokeMethod(w, [w] { ui::BusyScope::CloseWhenDone(w); }, Qt::QueuedConnection);
  });
  QPointer<frmReport> window = w;
  window->SetText(lines);
  ASSERT_TRUE(window) << "the window stays until its fill is done";
  EXPECT_EQ(window->Text(), lines);
  for (int i = 0; i < 5 && window; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(window) << "the close asked for during the fill was kept";
}

// Filled in pieces, the box holds just what one setPlainText of the shown text gave.
TEST_F(ReportWindow, ALongReportShowsAsOneInsertionWouldShowIt) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "Caf\xE9 \xA0\x80 " + tmp.Internal("Assets\\t" + std::to_string(i % 7)) + "\t" + std::to_string(i) + "\r\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"short", "one\r\ntwo"},
      {"CR LF, final line end", lines},
      {"no final line end", lines + "last"},
      {"LF and a lone CR", lines + "a\nb\rc\n"},
      {"one line longer than a piece", std::string(200 * 1024, '\xE9') + "\r\n" + lines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmReport* w = frmReport::Instance();
    w->SetText(c.text);
    QPlainTextEdit once;
    once.setPlainText(cp1252::ToQStringLineFeeds(paths::DisplayTextIn(c.text)));
    EXPECT_EQ(w->RTB1->document()->toRawText(), once.document()->toRawText());
    EXPECT_EQ(w->RTB1->document()->blockCount(), once.document()->blockCount());
    EXPECT_FALSE(w->RTB1->document()->isModified());
  }
}

// A report handed over a part at a time as its command finds it (parts cut anywhere,
// a line going on in the next part) ends in the box as one setPlainText of the whole
// shown text, the line given in front first.
TEST_F(ReportWindow, AReportFilledAsItComesShowsAsOneTextWould) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += tmp.Internal("Assets\\t" + std::to_string(i % 7)) + "\tCaf\xE9 " + std::to_string(i) + "\r\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t part;
    std::string first;
  } cases[] = {
      {"rows of a line", lines, 40, ""},
      {"parts cut inside lines and CR LF", lines + "last", 997, "Stopped after 1 of 3 selected rows.\r\n"},
      {"parts larger than a piece", lines + "a\nb\rc\n", 70000, ""},
      {"one line longer than a piece", std::string(200 * 1024, '\xE9') + "\r\n" + lines, 5000, "first\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmReport* w = frmReport::Instance();
    w->SetText("an older report");
    {
      ui::BusyScope busy;
      const paths::CommandLookups lookups;
      frmReport::Filling filling;
      for (std::size_t at = 0; at < c.text.size(); at += c.part) filling.Add(std::string_view(c.text).substr(at, c.part));
      filling.Finish(c.first);
    }
    QPlainTextEdit once;
    once.setPlainText(cp1252::ToQStringLineFeeds(paths::DisplayTextIn(c.first + c.text)));
    EXPECT_EQ(w->RTB1->document()->toRawText(), once.document()->toRawText());
    EXPECT_EQ(w->RTB1->document()->blockCount(), once.document()->blockCount());
    EXPECT_FALSE(w->RTB1->document()->isModified());
    EXPECT_FALSE(w->RTB1->document()->isUndoAvailable());
    EXPECT_TRUE(w->RTB1->document()->isUndoRedoEnabled());
    EXPECT_FALSE(w->RTB1->centerOnScroll());
    EXPECT_EQ(w->RTB1->textCursor().position(), 0);
  }
}

// The parts handed over are in the box while the command still runs: each whole piece
// goes in as soon as it is made, not when the report ends.
TEST_F(ReportWindow, AReportFilledAsItComesIsInTheBoxBeforeItEnds) {
  std::string row;
  for (int i = 0; i < 20; ++i) row += "line " + std::to_string(i) + " of a checked row\r\n";
  ui::BusyScope busy;
  frmReport::Filling filling;
  long rows = 0;
  while (rows * row.size() < 3 * 64 * 1024) {
    filling.Add(row);
    ++rows;
  }
  ASSERT_TRUE(frmReport::IsLoaded()) << "the window is made with the first line";
  const QTextDocument* doc = frmReport::Instance()->RTB1->document();
  // Rows with no lines of their own let the pieces made meanwhile in.
  for (long i = 0; i < 100000000 && doc->isEmpty(); ++i) {
    filling.Add("");
    std::this_thread::yield();
  }
  EXPECT_FALSE(doc->isEmpty()) << "no line was in the box before the report ended";
  EXPECT_LT(doc->blockCount(), rows * 20) << "the last lines wait for more";
  filling.Finish();
  EXPECT_EQ(doc->blockCount(), rows * 20 + 1);
}

// A report dropped before its end (its command failed) leaves no part of it: the box
// is empty, and a window made for it goes again unseen.
TEST_F(ReportWindow, AReportDroppedBeforeItsEndLeavesNothing) {
  std::string lines;
  for (int i = 0; i < 8000; ++i) lines += "line " + std::to_string(i) + " of a report\r\n";
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "window open" : "no window yet");
    if (open) frmReport::Instance()->show();
    QPointer<frmReport> window;
    {
      ui::BusyScope busy;
      frmReport::Filling filling;
      filling.Add(lines);
      window = frmReport::Instance();
      for (long i = 0; i < 100000000 && window->RTB1->document()->isEmpty(); ++i) {
        filling.Add("");
        std::this_thread::yield();
      }
      ASSERT_FALSE(window->RTB1->document()->isEmpty());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (open) {
      ASSERT_TRUE(window);
      EXPECT_TRUE(window->RTB1->document()->isEmpty());
      EXPECT_TRUE(window->RTB1->document()->isUndoRedoEnabled());
      EXPECT_FALSE(window->RTB1->centerOnScroll());
      CloseForGood(window);
    } else {
      EXPECT_FALSE(window) << "the window made for the report stays";
    }
  }
}
