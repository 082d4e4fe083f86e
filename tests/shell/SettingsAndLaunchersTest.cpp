/*
 * Clicks the editor's menu entries and checks what each leaves behind: an open window, a shared
 * variable such as PdfReaderPath, a line of the preferences file or a prompt. Settings starts the
 * editor for each test, Click triggers an entry, and WhileModal reaches into a window that blocks
 * its caller. A ui::Script answers the prompts and has to be alive while the click runs. Several
 * tests look at whether the preferences file exists, to tell settings that are written at once
 * from those that only change in memory.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/frmAssets.h"
#include "foundation/RegAPI.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "foundation/frmReport.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "shell/dlgGUID.h"
#include "shell/dlgLang.h"
#include "shell/dlgOptions.h"
#include "shell/dlgTime.h"
#include "shell/frmEmail.h"

namespace {

std::string S(const QString& text) { return cp1252::FromQString(text); }

// Outside a running event loop processEvents does not carry out deleteLater requests, so they are
// sent explicitly. Further rounds catch events that were posted while earlier ones were handled.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// Runs `inside` as soon as the modal window that `action` opens is showing.
void WhileModal(const std::function<void()>& action, const std::function<void()>& inside) {
  // The timer has to be set before the action, which does not return while the modal window is
  // open; it then fires in that window's own event loop. `inside` must see to it that the window
  // closes, or the action never comes back.
  QTimer::singleShot(0, inside);
  action();
  Settle();
}

class Settings : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    std::filesystem::create_directories(Sim() / "Assets");  // the asset editor opens there
    StartEditor();
  }
  void TearDown() override {
    // A test that stops at a failed assertion may leave windows open, so the visible ones are
    // closed here, apart from the editor itself.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != frmEditor::Existing() && w->isVisible()) w->close();
    Settle();
    // The openers installed by tests capture local variables of the test body, which are gone by
    // now, so none may stay in place.
    SetUrlOpener(nullptr);
  }
  frmEditor& E() { return frmEditor::Get(); }
  // A missing or disabled entry is reported by its name. The assertions leave only this function,
  // so the calling test carries on after such a failure.
  void Click(const char* entry) {
    QAction* a = E().Entry(entry);
    ASSERT_NE(a, nullptr) << entry;
    ASSERT_TRUE(a->isEnabled()) << entry;
    a->trigger();
  }
  // Line n (1-based) of the preferences file; empty when the file has no such line.
  std::string Preference(int n) {
    const std::string text = TempFolders::ReadFile(Program() / "Veldanepreferences.txt");
    size_t start = 0;
    // Skips n - 1 line ends: for n = 3 the loop runs twice and start lands just behind the second
    // CR LF.
    for (int i = 1; i < n; ++i) {
      start = text.find("\r\n", start);
      if (start == std::string::npos) return "";
      start += 2;
    }
    const size_t end = text.find("\r\n", start);
    // A line counts only when CR LF ends it, so an unterminated last line reads as empty. Quotes
    // and # marks are part of the returned text.
    return end == std::string::npos ? "" : text.substr(start, end - start);
  }
  bool PreferencesFileExists() { return std::filesystem::exists(Program() / "Veldanepreferences.txt"); }
};

// ---- launchers -------------------------------------------------------------------------

struct LaunchCase {
  const char* entry;
  std::function<QWidget*()> open;  // the launched window when it is open
  bool modal;
  const char* procedure;  // recorded as the current procedure, "" when none
};

TEST_F(Settings, LaunchersOfBuiltWindowsOpenThem) {
  const LaunchCase cases[] = {
      {"mnuTime", [] { return ui::OpenWindow<dlgTime>(); }, false, "mnuTime_Click"},
      {"mnuUUID", [] { return ui::OpenWindow<dlgGUID>(); }, false, ""},
      {"mnuEmail", [] { return ui::OpenWindow<frmEmail>(); }, false, ""},
      {"mnuAE", [] { return ui::OpenWindow<frmAssets>(); }, false, "mnuAE_Click"},
      {"mnuPaths", [] { return ui::OpenWindow<dlgOptions>(); }, true, "mnuPaths_Click"},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.entry);
    // A marker value: entries that record no procedure, such as mnuUUID, must leave it as it is.
    CurrentProcedureName = "before";
    if (c.modal) {
      bool seen = false;
      // Click returns only once the modal window has closed, so the window is examined from the
      // callback and the result is carried out in `seen`.
      WhileModal([&] { Click(c.entry); },
                 [&] {
                   QWidget* w = c.open();
                   seen = w && w->isVisible() && w->isModal();
                   // Closing the window is what lets the click return.
                   if (w) w->close();
                 });
      EXPECT_TRUE(seen) << "shown modal";
      EXPECT_EQ(c.open(), nullptr) << "closing unloads it";
    } else {
      Click(c.entry);
      QWidget* w = c.open();
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->isVisible());
      EXPECT_FALSE(w->isModal());
      Click(c.entry);
      // Comparing the pointers shows that no second window was made in place of the first.
      EXPECT_EQ(c.open(), w) << "a second click only brings the open window forward";
      w->close();
      // The window is deleted only when pending events are handled, so without this the next check
      // could still find it.
      Settle();
      EXPECT_EQ(c.open(), nullptr);
    }
    EXPECT_EQ(CurrentProcedureName, *c.procedure ? c.procedure : "before");
  }
}

TEST_F(Settings, OpenReportsAsksForAReportOnlyWhenTheReportWindowLoads) {
  {
    ui::Script script;
    script.File("");  // the report window's own file dialog, cancelled
    Click("mnuTxt");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].kind, ui::PromptKind::OpenFile);
  }
  // Gives the cancelled window the chance to be deleted before its absence is checked.
  Settle();
  EXPECT_FALSE(frmReport::IsLoaded()) << "a cancelled report leaves no empty window";
  EXPECT_EQ(CurrentProcedureName, "mnuTxt_Click");

  const std::filesystem::path saved = Program() / "Reports" / "Saved.txt";
  TempFolders::WriteFile(saved, "A saved report\r\n");
  {
    ui::Script script;
    script.File(Internal(saved));
    Click("mnuTxt");
  }
  ASSERT_TRUE(frmReport::IsLoaded());
  EXPECT_TRUE(frmReport::Instance()->isVisible());
  EXPECT_EQ(frmReport::Instance()->Text(), "A saved report\r\n");
  {
    // The script holds no answers: with the report window already loaded, the click must not ask
    // for a file again.
    ui::Script script;  // no prompt may appear
    Click("mnuTxt");
  }
  frmReport::Instance()->close();
  Settle();
  EXPECT_FALSE(frmReport::IsLoaded());
  {
    // The window was unloaded just above, so Instance loads it anew, this time without the menu
    // command. If the request for a file had outlived its own opening, a prompt would turn up
    // here.
    ui::Script script;  // the mode was that opening's own: a plain opening asks for nothing
    frmReport::Instance()->close();
  }
  Settle();
}

TEST_F(Settings, LaunchersOfWindowsNotBuiltYetStayDisabled) {
  // The last two placeholders have their windows now; the rule still holds for an entry
  // whose window is not built.
  for (const char* entry : {"mnuDeveloper", "mnuBuildQD"}) EXPECT_TRUE(frmEditor::LauncherBuilt(entry)) << entry;
  QAction* action = E().Entry("mnuBuildQD");
  ASSERT_NE(action, nullptr);
  // EnableEntry goes by this property: with false the entry ends up disabled although it was asked
  // to be enabled, with true the same call enables it. It is set back to true for the second half.
  action->setProperty("built", false);
  E().EnableEntry("mnuBuildQD", true);
  EXPECT_FALSE(action->isEnabled()) << "enabling a launcher without its window does nothing";
  action->setProperty("built", true);
  E().EnableEntry("mnuBuildQD", true);
  EXPECT_TRUE(action->isEnabled());
}

// ---- program choosers ----------------------------------------------------------------------

struct ChooserCase {
  const char* entry;
  const char* title;
  // Points at the shared variable itself, so the test sets the old program and reads the result
  // through it.
  std::string* value;
};

TEST_F(Settings, ProgramChoosersStoreTheChosenFileAndKeepItWhenCancelled) {
  const ChooserCase cases[] = {
      {"mnuAcro", "Select your PDF Reader", &PdfReaderPath},
      {"mnuIRF", "Select your Graphics Editor", &TextureEditorPath},
      {"mnuViewer", "Select your Graphics Viewer", &TextureViewerPath},
  };
  for (const ChooserCase& c : cases) {
    SCOPED_TRACE(c.entry);
    *c.value = "Z:\\old\\program.exe";
    {
      ui::Script script;
      script.File("Z:\\opt\\tool.exe");
      Click(c.entry);
      ASSERT_EQ(script.Shown().size(), 1u);
      EXPECT_EQ(script.Shown()[0].kind, ui::PromptKind::OpenFile);
      EXPECT_EQ(script.Shown()[0].text, c.title);
      // The dialog starts at the program chosen before, not at a fixed folder.
      EXPECT_EQ(script.Shown()[0].start, "Z:\\old\\program.exe");
#ifndef _WIN32
      // Programs here need not end in ".exe": the chooser lists executable files.
      EXPECT_TRUE(script.Shown()[0].executablesOnly);
      EXPECT_EQ(script.Shown()[0].filter.find("exe"), std::string::npos);
#endif
    }
    EXPECT_EQ(*c.value, "Z:\\opt\\tool.exe");
    {
      ui::Script script;
      // An empty answer stands for Cancel.
      script.File("");
      Click(c.entry);
    }
    EXPECT_EQ(*c.value, "Z:\\opt\\tool.exe") << "a cancelled chooser keeps the program";
    // This relies on SetUp leaving no preferences file; if starting the editor wrote one, the
    // check would fail for every chooser.
    EXPECT_FALSE(PreferencesFileExists()) << "the choosers write no preferences";
  }
}

// The PreLoad folder is picked in the platform's folder dialog, starting in the
// simulator's Assets folder (or the folder chosen before); Cancel keeps the setting.
TEST_F(Settings, PreloadFolderIsPickedInTheFolderDialogAndCancelKeepsIt) {
  // With no folder chosen before, the dialog has to fall back to the simulator's Assets folder;
  // the second click below starts in the folder picked by the first.
  PreloadFolder.clear();
  const std::string chosen = SimulatorPath + "\\Assets\\Me\\QD";
  {
    ui::Script script;
    script.Folder(chosen);
    Click("mnuQDPreload");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].kind, ui::PromptKind::Folder);
    EXPECT_EQ(script.Shown()[0].text, "Select your PreLoad folder");
    EXPECT_EQ(script.Shown()[0].start, SimulatorPath + "\\Assets");
  }
  EXPECT_EQ(PreloadFolder, chosen);
  {
    ui::Script script;
    script.Folder("");
    Click("mnuQDPreload");
    EXPECT_EQ(script.Shown()[0].start, chosen);
  }
  EXPECT_EQ(PreloadFolder, chosen) << "Cancel keeps the folder";
  EXPECT_FALSE(PreferencesFileExists()) << "the folder reaches the file with the next writer";
}

TEST_F(Settings, SimulatorPathTakesTheChosenProgramsFolderAndKeepsItWhenCancelled) {
  WritePreferences(Preference14Holder::MainWindow);
  const std::string before = SimulatorPath;
  // If the path were empty to begin with, a cancel that cleared it would go unnoticed.
  ASSERT_FALSE(before.empty());
  {
    ui::Script script;
    script.File("");
    Click("mnuRWPath");
  }
  EXPECT_EQ(SimulatorPath, before) << "a cancelled dialog keeps the simulator folder";

  const std::string chosen = Internal(Sim() / "RailWorks.exe");
  TempFolders::WriteFile(Sim() / "RailWorks.exe", "MZ");
  {
    ui::Script script;
    script.File(chosen);
    Click("mnuRWPath");
  }
  // Only the folder of the chosen program is kept; the file name is dropped.
  EXPECT_EQ(SimulatorPath, Internal(Sim()));
  const std::string shown = S(paths::Display(SimulatorPath));
  const std::string title = S(E().windowTitle());
  // "Rail Works path = " has 18 characters, so this takes the end of the title: for a path of 10
  // characters, the last 28. The title must be at least that long, since the subtraction is
  // unsigned and substr throws when the start lies beyond the end.
  EXPECT_EQ(title.substr(title.size() - shown.size() - 18), "Rail Works path = " + shown);
  EXPECT_EQ(Preference(7), "\"" + SimulatorPath + "\"") << "the preferences are rewritten";
}

// ---- switches --------------------------------------------------------------------------------

TEST_F(Settings, SwitchesFollowTheirTickAndStoreWhereTheyShould) {
  ASSERT_FALSE(E().Entry("mnuDont")->isChecked());
  Click("mnuDont");
  EXPECT_TRUE(E().Entry("mnuDont")->isChecked());
  EXPECT_TRUE(DontAskOnExit);
  EXPECT_EQ(Preference(15), "#TRUE#") << "Don't ask on closing down is written at once";
  EXPECT_EQ(CurrentProcedureName, "mnuDont_Click");
  Click("mnuDont");
  EXPECT_FALSE(E().Entry("mnuDont")->isChecked());
  EXPECT_FALSE(DontAskOnExit);
  EXPECT_EQ(Preference(15), "#FALSE#");

  // The value follows the tick, not its own earlier state.
  WarnIfNotSaved = true;
  // Puts the tick and the variable out of step, off against true. The click ticks the entry, so
  // the variable must be true; a handler that merely inverted the variable would give false.
  E().Entry("mnuWarn")->setChecked(false);
  // The mnuDont clicks above wrote this file. It is removed so that finding it again would mean
  // mnuWarn had written it.
  std::filesystem::remove(Program() / "Veldanepreferences.txt");
  Click("mnuWarn");
  EXPECT_TRUE(E().Entry("mnuWarn")->isChecked());
  EXPECT_TRUE(WarnIfNotSaved);
  Click("mnuWarn");
  EXPECT_FALSE(E().Entry("mnuWarn")->isChecked());
  EXPECT_FALSE(WarnIfNotSaved);
  EXPECT_FALSE(PreferencesFileExists()) << "Warn if Edit not saved is not written at once";

  // The hidden new-version switch writes the file.
  const bool ticked = E().Entry("mnuNewVer")->isChecked();
  // Called directly, without a click to toggle the tick, so the handler itself has to flip it. The
  // checks compare with the state read beforehand and hold whichever way the switch starts.
  E().mnuNewVer_Click();
  EXPECT_EQ(E().Entry("mnuNewVer")->isChecked(), !ticked);
  EXPECT_EQ(NoNewVersionAdvice, !ticked);
  EXPECT_EQ(Preference(26), NoNewVersionAdvice ? "#TRUE#" : "#FALSE#");
}

TEST_F(Settings, StartMaximisedAsksAndStoresTheWindowState) {
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Start with Editor Screen Maximised");
    Click("mnuEdMax");
    EXPECT_EQ(script.Shown()[0].style, ui::vbYesNo + ui::vbQuestion);
  }
  EXPECT_EQ(EditorWindowState, 2);
  EXPECT_TRUE(E().isMaximized());
  EXPECT_EQ(Preference(18), "2");
  // The entry asks a question each time and is not a switch, so it carries no tick.
  EXPECT_FALSE(E().Entry("mnuEdMax")->isChecked());
  {
    ui::Script script;
    script.Answer(ui::vbNo);
    Click("mnuEdMax");
  }
  EXPECT_EQ(EditorWindowState, 0);
  EXPECT_TRUE(E().isMaximized()) << "No leaves the window as it is now";
  EXPECT_EQ(Preference(18), "0");
}

TEST_F(Settings, LanguageCommandStoresAndLoadsTheChosenLanguage) {
  {
    std::ofstream out(Program() / "Language" / "Lang_Numbered.txt", std::ios::binary);
    for (int n = 1; n <= 634; ++n) out << n << ",\"Text " << n << "\"\r\n";
  }
  WhileModal([&] { Click("mnuLang"); },
             [] {
               dlgLang* d = ui::OpenWindow<dlgLang>();
               ASSERT_NE(d, nullptr);
               const auto found = d->File1->findItems("Lang_Numbered.txt", Qt::MatchExactly);
               ASSERT_EQ(found.size(), 1);
               found[0]->setSelected(true);
               // The OK handler is called directly and ends the modal window, so the click that
               // opened it can return.
               d->OKButton_Click();
             });
  // The name is the file name without "Lang_" and ".txt"; the status panel and the preferences get
  // this short form, while LanguageFile keeps the whole file name.
  EXPECT_EQ(LanguageName, "Numbered");
  EXPECT_EQ(E().LanguageFile(), "Lang_Numbered.txt");
  EXPECT_EQ(E().PanelText(3), "Numbered");
  EXPECT_EQ(Preference(12), "\"Numbered\"");
  EXPECT_EQ(S(E().MenuNamed("mnuFiles")->title()), "Text 1") << "the captions are set again";
  EXPECT_EQ(S(E().Entry("mnuLang")->text()), "Text 54");

  // Closed by its frame: the current language is stored and loaded again.
  WhileModal([&] { Click("mnuLang"); }, [] { ui::OpenWindow<dlgLang>()->close(); });
  EXPECT_EQ(LanguageName, "Numbered");
}

// ---- help --------------------------------------------------------------------------------------

TEST_F(Settings, HelpContentsNeedsAReaderAndOpensTheBuiltHelpDocument) {
  std::vector<std::string> started;
  // Replaces the start of the reader with a recorder, so the command line can be compared and no
  // program runs.
  E().RunHelpReader = [&](const std::string& commandLine) { started.push_back(commandLine); };
  PdfReaderPath.clear();
  // With no reader chosen the desktop's application for PDF files opens the guide;
  // only when the desktop has none is the user told to choose a reader.
  std::vector<QUrl> opened;
  // Captured by reference, so changing it later makes the same opener report failure.
  bool desktopOpens = true;
  SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return desktopOpens;
  });
  Click("mnuContents");
  ASSERT_EQ(opened.size(), 1u);
  // The program folder is held in the internal form with backslashes, so it is converted to a
  // native path before the URLs are compared.
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(paths::ToNativeQ(folders_.Program() + "\\Veldane_Help.pdf")));
  desktopOpens = false;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Before you can read Help files, you must set up the path\r\n"
                            "to your PDF Reader in the Options menu.");
    Click("mnuContents");
    EXPECT_EQ(script.Shown()[0].style, ui::vbExclamation);
  }
  // The desktop was tried again before the message appeared, hence two attempts in all.
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(started.empty());

  PdfReaderPath = "Z:\\usr\\bin\\reader";
  Click("mnuContents");
  ASSERT_EQ(started.size(), 1u);
  // Both paths are quoted, so a blank in either does not split it into two arguments.
  EXPECT_EQ(started[0], "\"Z:\\usr\\bin\\reader\" \"" + folders_.Program() + "\\Veldane_Help.pdf\"");
  EXPECT_EQ(CurrentProcedureName, "mnuContents_Click");

  // The build makes the document in the program folder.
  const std::string pdf = TempFolders::ReadFile(std::filesystem::path(VELDANE_PROGRAM_DIR) / "Veldane_Help.pdf");
  // Read from the real program folder, not the temporary one, so the test needs a finished build.
  // The size is asserted before the contents, which guards against an empty or stub document.
  ASSERT_GT(pdf.size(), 10000u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

TEST_F(Settings, VersionAndWebSiteOpenTheShippedPages) {
  std::vector<QUrl> opened;
  SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  {
    ui::Script script;
    // The expected text is put together from the build's version numbers, so it needs no change
    // when the version does.
    script.Answer(ui::vbOK, "Your Current Version is \r\nVersion " +
                                std::to_string(VELDANE_VERSION_MAJOR) + "." +
                                std::to_string(VELDANE_VERSION_MINOR) + "." +
                                std::to_string(VELDANE_VERSION_REVISION));
    Click("mnuVer");
    EXPECT_EQ(script.Shown()[0].style, ui::vbInformation);
  }
  Click("mnuWeb");
  // mnuVer shows its message and also opens a page, so the two clicks give two addresses, the
  // version page first.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].toString().endsWith("Web/downloads/veldane_version.html")) << opened[0].toString().toStdString();
  EXPECT_TRUE(opened[1].toString().endsWith("Web/index.html")) << opened[1].toString().toStdString();
  // The checks above compare only the ends of the addresses; these make sure that the pages are
  // really there in the built program folder.
  const std::filesystem::path shipped(VELDANE_PROGRAM_DIR);
  EXPECT_TRUE(std::filesystem::exists(shipped / "Web" / "downloads" / "veldane_version.html"));
  EXPECT_TRUE(std::filesystem::exists(shipped / "Web" / "index.html"));
}

}  // namespace
