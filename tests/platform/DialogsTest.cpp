#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <filesystem>

#include "platform/DialogOwner.h"
#include "platform/Dialogs.h"
#include "support/TempFolders.h"
#include "support/WindowInput.h"

TEST(Dialogs, ScriptedAnswersComeInOrderAndAreRecorded) {
  ui::Script script;
  script.Answer(ui::vbYes, "exit").Input("Fred").File("Z:\\tmp\\a.bin").Folder("");
  EXPECT_EQ(ui::MsgBox("Do you really wish to exit?", ui::vbYesNo + ui::vbQuestion), ui::vbYes);
  EXPECT_EQ(ui::InputBox("Name?", "Title", "x"), "Fred");
  EXPECT_EQ(ui::SaveFileDialog("Save", "All (*.*)|*.*"), "Z:\\tmp\\a.bin");
  EXPECT_EQ(ui::FolderDialog("Pick"), "");
  ASSERT_EQ(script.Shown().size(), 4u);
  EXPECT_EQ(script.Shown()[0].title, "Veldane");
  EXPECT_EQ(script.Shown()[1].title, "Title");
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST(Dialogs, AnUnexpectedPromptFailsTheTestNamingItsText) {
  EXPECT_NONFATAL_FAILURE(
      {
        ui::Script script;
        ui::MsgBox("Nobody expected this");
      },
      "Nobody expected this");
  EXPECT_NONFATAL_FAILURE(
      {
        ui::Script script;
        script.Input("x");
        EXPECT_EQ(ui::MsgBox("Wrong kind", ui::vbYesNo), ui::vbNo);
        EXPECT_EQ(ui::InputBox("The scripted one"), "x");
      },
      "Wrong kind");
  EXPECT_NONFATAL_FAILURE({ ui::Script script; script.Answer(ui::vbOK); }, "never asked for");
}

// On Linux the program choosers list folders and executable files only: programs here
// need not end in ".exe", and a document is no program.
TEST(Dialogs, TheProgramChooserListsFoldersAndExecutables) {
  TempFolders folders;
  const std::filesystem::path root = folders.Root();
  TempFolders::WriteFile(root / "reader", "#!/bin/sh\n");
  std::filesystem::permissions(root / "reader", std::filesystem::perms::owner_all);
  TempFolders::WriteFile(root / "guide.pdf", "%PDF-");
  std::filesystem::permissions(root / "guide.pdf",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_directories(root / "bin");
  auto listed = [](const std::filesystem::path& p) {
    return ui::ListedInProgramChooser(QFileInfo(QString::fromStdString(p.string())));
  };
  EXPECT_TRUE(listed(root / "reader"));
  EXPECT_TRUE(listed(root / "bin"));
  EXPECT_FALSE(listed(root / "guide.pdf"));
}

// A bare name typed in a save dialog takes the chosen filter's first extension.
TEST(Dialogs, ASaveDialogAddsTheChosenFiltersExtensionToABareName) {
  const std::string list = "Comma Separated (*.csv)|*.csv|Excel file (*.xls)|*.xls|Tabbed text file (*.txt)|*.txt";
  const struct {
    std::string chosen, filter;
    int index;
    std::string expected;
  } cases[] = {
      {"C:\\Reports\\mylist", list, 0, "C:\\Reports\\mylist.csv"},
      {"C:\\Reports\\mylist", list, 2, "C:\\Reports\\mylist.txt"},
      {"C:\\Reports\\mylist.xls", list, 0, "C:\\Reports\\mylist.xls"},
      {"C:\\My.Folder\\tile_editor", "KRS Files (*.xml)|*.xml", 0, "C:\\My.Folder\\tile_editor.xml"},
      {"C:\\Reports\\notes", "xml Files (*.xml;*.cost)|*.xml;*.cost", 0, "C:\\Reports\\notes.xml"},
      {"C:\\Reports\\notes", "All files (*.*)|*.*", 0, "C:\\Reports\\notes"},
      {"C:\\Reports\\notes", list, 7, "C:\\Reports\\notes"},
      {"", list, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::WithFilterExtension(c.chosen, c.filter, c.index), c.expected) << c.chosen;
  ui::Script script;
  script.File("C:\\Reports\\mylist");
  EXPECT_EQ(ui::SaveFileDialog("Save Grid as File", list), "C:\\Reports\\mylist.csv");
}

// A prompt whose label names a box (an input box's) shows a name as written: no "&" of
// the name becomes a shortcut mark.
TEST(Dialogs, ALabelNamingABoxShowsNamesAsWritten) {
  const char* names[] = {"Coal & Ore", "Smith && Sons", "&Leading", "Trailing&", "Caf\xe9 <halt>", "Plain"};
  QLineEdit box;
  QLabel label;
  label.setBuddy(&box);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    label.setText(ui::LiteralLabelText(name));
    EXPECT_TRUE(QKeySequence::mnemonic(label.text()).isEmpty()) << "no shortcut key";
    // What the label draws: a doubled "&" is one "&".
    EXPECT_EQ(label.text().replace(QStringLiteral("&&"), QStringLiteral("&")), QString::fromLatin1(name));
  }
}

// A window closed while in front hands the front and the focus back to the window it was
// opened from (the route list after the scenario editor), not to a window of the window
// manager's choosing; a window closed behind another leaves the user's window in front.
TEST(Dialogs, AWindowClosedInFrontHandsTheFrontBackToTheWindowItWasOpenedFrom) {
  QWidget main, list, editor;
  auto front = [](QWidget& w) {
    w.show();
    w.activateWindow();
    Settle();
  };
  front(main);
  front(list);     // opened from the main window
  front(editor);   // opened from the list
  ASSERT_EQ(QApplication::activeWindow(), &editor);
  editor.close();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &list);

  front(editor);   // opened from the list again
  front(main);     // the user goes on in the main window
  editor.close();  // closed behind it
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &main);

  front(list);
  front(editor);
  list.close();    // its opener closes first: the editor goes back to the list's opener
  front(editor);
  editor.close();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &main);
}

// A window shown while the window in front is still being shown (a report at the end of a
// finder's load, before the window manager has made the finder active) was opened from
// that window: closing it hands the front back there, not to the window active before.
TEST(Dialogs, AWindowShownWhileItsOpenerIsStillBeingShownHandsTheFrontBackToIt) {
  QWidget editor, finder, report;
  editor.show();
  editor.activateWindow();
  Settle();
  ASSERT_EQ(QApplication::activeWindow(), &editor);
  finder.show();  // its load goes on: no event is let run before the report is shown
  report.show();
  Settle();
  report.activateWindow();
  Settle();
  ASSERT_EQ(QApplication::activeWindow(), &report);
  report.close();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &finder);
  finder.close();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &editor);
}

// A window that shows a report as its command ends and is closed before the report was
// made active (the checker closed as its check ended): the report keeps the front; the
// closing window's own opener does not come over it.
TEST(Dialogs, AReportShownAsItsWindowClosesKeepsTheFront) {
  QWidget main, checker, report;
  main.show();
  main.activateWindow();
  Settle();
  checker.show();
  checker.activateWindow();
  Settle();
  ASSERT_EQ(QApplication::activeWindow(), &checker);
  report.show();  // shown at the command's end, not yet made active
  checker.close();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &report);
  report.close();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &main) << "closed, the report hands the front on to the main window";
}

// A report its window showed is still open when the user goes back to that window and
// closes it (the checker closed after its report was read): the report comes to the
// front, not the main window over it.
TEST(Dialogs, AReportStillOpenComesToTheFrontWhenTheWindowThatShowedItCloses) {
  QWidget main, checker, report;
  for (QWidget* w : {&main, &checker, &report}) {
    w->show();
    w->activateWindow();
    Settle();
  }
  ASSERT_EQ(QApplication::activeWindow(), &report);
  checker.activateWindow();  // the user clicks the checker to close it
  Settle();
  ASSERT_EQ(QApplication::activeWindow(), &checker);
  checker.close();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &report);
}

// The window a box belongs to is deleted while the box waits (a command's close carried
// out meanwhile): the box goes with the window's other children and is never deleted a
// second time; the call answers as a cancelled box does.
TEST(Dialogs, ABoxWhoseWindowIsDeletedWhileItWaitsIsDeletedOnceAndAnswersCancel) {
  const struct {
    const char* what;
    std::function<bool()> show;  // true when the answer is the cancelled one
  } cases[] = {
      {"message box", [] { return ui::MsgBox("Go on?", ui::vbYesNo) == ui::vbNo; }},
      {"message box, OK only", [] { return ui::MsgBox("Done.") == ui::vbOK; }},
      {"input box", [] { return ui::InputBox("Name?", "", "typed").empty(); }},
  };
  ui::Script::SetStrict(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* owner = new QWidget;
    owner->show();
    ui::SetDialogParent(owner);
    QPointer<QWidget> shownBox;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || !owner) return;
      shownBox = modal;
      delete owner;
      owner = nullptr;
    });
    look.start();
    EXPECT_TRUE(c.show());
    look.stop();
    EXPECT_EQ(owner, nullptr) << "the box was shown and its window deleted under it";
    EXPECT_TRUE(shownBox.isNull());
    ui::SetDialogParent(nullptr);
    delete owner;
  }
  ui::Script::SetStrict(true);
}
