// A language table shorter than the texts a window or a command reads: the program goes
// on, the missing text is reported as the failure of the operation that read it (error
// 9), and a window still opens with its design captions and closes. With a whole table
// every caption and message shows its own text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "foundation/fEZPrint.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TextBox.h"
#include "scenarios/dlgWeather.h"
#include "scenarios/frmShowRoutes.h"
#include "shell/EditorFixture.h"
#include "shell/dlgGUID.h"
#include "shell/dlgSearch.h"
#include "shell/dlgTime.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"
#include "utilities/frmFolder6.h"

namespace {

std::string S(const QString& text) { return cp1252::FromQString(text); }
std::string Title(QWidget* w) { return S(w->windowTitle()); }
std::string Text(QAbstractButton* b) { return S(b->text()); }

// A whole table whose text N reads "text N".
void WholeTable() { LoadTestLanguage({}); }

class ShortLanguageTable : public EditorTest {};

// Each row opens a window as its opener does (or runs a command of an open window,
// returning nothing) and reads back what a whole table sets.
struct Case {
  const char* what;
  const char* module;  // the window the report names
  std::function<QWidget*(frmEditor&)> open;
  std::function<std::vector<std::string>(QWidget*, frmEditor&)> shown;
  std::vector<std::string> whole;          // `shown` with a whole table
  std::vector<std::string> wholeMessages;  // the boxes a whole table shows, in turn
};

TEST_F(ShortLanguageTable, TheFailureIsReportedAndTheProgramGoesOn) {
  // A program folder without a Language folder: the main window starts with an empty
  // table and its design captions.
  InstallConverter();
  setenv("VELDANE_SIMULATOR", Sim().c_str(), 1);
  frmEditor& editor = StartEditor();
  ASSERT_FALSE(LanguageText.Dimensioned());
  TextBox searched;

  const Case cases[] = {
      {"report window", "frmReport", [](frmEditor&) -> QWidget* { return ui::ShowModeless<frmReport>(); },
       [](QWidget* w, frmEditor&) {
         auto* r = static_cast<frmReport*>(w);
         return std::vector<std::string>{Title(r), Text(r->Command1), Text(r->Command2), Text(r->Command3),
                                         Text(r->Command4)};
       },
       {"text 226", "text 9", "text 229", "text 8", "text 497"}, {}},
      {"print preview", "fEZPrint", [](frmEditor&) -> QWidget* { return fEZPrint::Show({}); },
       [](QWidget* w, frmEditor&) {
         auto* p = static_cast<fEZPrint*>(w);
         return std::vector<std::string>{Text(p->Command1), Text(p->Command5), Text(p->Command2), Title(p)};
       },
       {"text 102", "text 103", "text 9", "text 104"}, {}},
      {"time window", "dlgTime", [](frmEditor&) -> QWidget* { return ui::ShowModeless<dlgTime>(); },
       [](QWidget* w, frmEditor&) {
         auto* d = static_cast<dlgTime*>(w);
         return std::vector<std::string>{Title(d), S(d->Label1->text()), Text(d->OKButton), Text(d->CancelButton)};
       },
       {"text 420", "text 421", "text 422", "text 9"}, {}},
      {"GUID window", "dlgGUID", [](frmEditor&) -> QWidget* { return ui::ShowModeless<dlgGUID>(); },
       [](QWidget* w, frmEditor&) {
         auto* d = static_cast<dlgGUID*>(w);
         return std::vector<std::string>{Title(d), Text(d->OKButton)};
       },
       {"text 436", "text 9"}, {}},
      {"search dialog", "dlgSearch",
       [&searched](frmEditor&) -> QWidget* {
         auto* d = new dlgSearch(&searched);
         d->setAttribute(Qt::WA_DeleteOnClose);
         d->show();
         return d;
       },
       [](QWidget* w, frmEditor&) {
         auto* d = static_cast<dlgSearch*>(w);
         return std::vector<std::string>{Title(d), Text(d->Command4), Text(d->OKButton), Text(d->Check1)};
       },
       {"text 415", "text 11", "text 9", "text 308"}, {}},
      {"weather picker", "dlgWeather",
       [this](frmEditor&) -> QWidget* { return ui::ShowModeless<dlgWeather>(dlgWeather::Request{Internal(Sim())}); },
       [](QWidget* w, frmEditor&) {
         auto* d = static_cast<dlgWeather*>(w);
         return std::vector<std::string>{Title(d), Text(d->OKButton), Text(d->CancelButton)};
       },
       {"text 181", "text 181", "text 103"}, {}},
      {"temporary files window", "frmFolder6", [](frmEditor&) -> QWidget* { return ui::ShowModeless<frmFolder6>(); },
       [](QWidget* w, frmEditor&) {
         auto* f = static_cast<frmFolder6*>(w);
         return std::vector<std::string>{Title(f), Text(f->Command1), Text(f->Command2)};
       },
       {"text 550", "text 80", "text 551"}, {}},
      // A command of an open window: the highlight button compares its caption with
      // texts 62 and 311 before it colours anything.
      {"highlight button", "frmEditor",
       [](frmEditor& e) -> QWidget* {
         if (LanguageText.Dimensioned()) e.Command1->setText("text 62");
         e.Command1->click();
         return nullptr;
       },
       [](QWidget*, frmEditor& e) { return std::vector<std::string>{Text(e.Command1)}; }, {"text 311"},
       {"No text selected"}},
      // A message and a question of the scenario browser with no scenario selected.
      {"scenario browser's delete", "frmShowRoutes",
       [](frmEditor&) -> QWidget* {
         ui::OpenWindow<frmShowRoutes>()->Command8_Click();
         return nullptr;
       },
       [](QWidget*, frmEditor&) { return std::vector<std::string>{}; }, {}, {"text 559"}},
  };

  // The browser is open beforehand, loaded with a whole table.
  WholeTable();
  ui::ShowModeless<frmShowRoutes>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A short table: no text at all, as without a Language folder.
    LanguageText.Erase();
    const std::string before = S(editor.Command1->text());
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Error: #9 Subscript out of range");
      QWidget* w = nullptr;
      EXPECT_NO_THROW(w = c.open(editor));
      ASSERT_EQ(script.Remaining(), 0u) << "the failure is reported";
      const std::string shown = script.Shown().at(0).text;
      EXPECT_NE(shown.find(std::string("Module: ") + c.module + "\r\n"), std::string::npos) << shown;
      if (w) {
        EXPECT_TRUE(w->isVisible()) << "the window opens";
        EXPECT_NE(c.shown(w, editor), c.whole) << "its design captions stay";
        w->close();
        Settle();
      } else {
        EXPECT_EQ(S(editor.Command1->text()), before) << "the command ends where it failed";
      }
    }
    // A whole table: every caption and message in its text.
    WholeTable();
    {
      ui::Script script;
      for (const std::string& message : c.wholeMessages) script.Answer(ui::vbOK, message);
      QWidget* w = c.open(editor);
      EXPECT_EQ(script.Remaining(), 0u);
      EXPECT_EQ(c.shown(w, editor), c.whole);
      if (w) w->close();
      Settle();
    }
  }
  EXPECT_TRUE(editor.isVisible()) << "the program goes on";
  ui::OpenWindow<frmShowRoutes>()->close();
  Settle();
}

}  // namespace
