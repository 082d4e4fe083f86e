/*
 * Drives the shell's small windows without a main window: the time converter, the GUID window, the
 * contact note, the language choice and the paths overview. Each test starts from reset shared
 * state and a numbered language table, presses the window's buttons or calls its handler, and
 * reads back the widgets and the shared variables. Messages are answered by a script that must be
 * set up before the click that raises them. A closed window counts as gone only after Settle has
 * delivered its deletion.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "platform/Ui.h"
#include "shell/ShellShared.h"
#include "shell/dlgGUID.h"
#include "shell/dlgLang.h"
#include "shell/dlgOptions.h"
#include "shell/dlgTime.h"
#include "shell/frmEmail.h"
#include "support/TempFolders.h"

namespace {

// Widget texts become code page 1252 bytes, so they can be compared directly with literals and
// with shared strings such as LanguageName.
std::string S(const QString& text) { return cp1252::FromQString(text); }

// A language table whose text N reads "Text N", so every caption shows its number.
void NumberedLanguage() {
  // Both bounds are included, so the loop runs up to 634 itself. Text 420, for example, becomes
  // the time window's title.
  LanguageText.ReDim(1, 634);
  for (long n = 1; n <= 634; ++n) LanguageText(n) = "Text " + std::to_string(n);
}

// Lets a closed window finish its unloading.
void Settle() {
  // Handling one event can post another, so a single round might leave some behind.
  for (int i = 0; i < 3; ++i) {
    // processEvents alone does not deliver deferred deletions posted at this level, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// Fixture for windows that need only the shared state and a temporary program folder. The folders
// member is built before SetUp runs, so the folder is there from the start.
class SmallWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the table is filled, so it cannot undo the captions.
    ResetSharedState();
    NumberedLanguage();
  }
  void TearDown() override {
    // Closed windows are deleted first, while the shared state they were opened with still stands.
    Settle();
    ResetSharedState();
  }
  TempFolders folders;
};

// Text1 takes seconds since midnight and Text2 shows the time as four digits, hours then minutes.
TEST_F(SmallWindows, TimeWindowConvertsWhatTheUserTyped) {
  dlgTime* w = ui::ShowModeless<dlgTime>();
  EXPECT_EQ(S(w->windowTitle()), "Text 420");
  EXPECT_EQ(S(w->Label1->text()), "Text 421");
  EXPECT_EQ(S(w->OKButton->text()), "Text 422");
  EXPECT_EQ(S(w->CancelButton->text()), "Text 9");
  EXPECT_TRUE(w->Text1->text().isEmpty());
  EXPECT_TRUE(w->Text2->text().isEmpty());

  // What is no number of the window's range is refused, naming the box and the range,
  // and shows no result: an empty box, a decimal comma, a time beyond what it converts.
  struct Refused {
    const char* typed;
    const char* message;
  };
  // The last row gives only part of its message, which is enough for the script to match. Its
  // number is also beyond a 32-bit integer, whose limit is 2147483647.
  for (const Refused& r : {Refused{"", "The box \"time in seconds\" is empty: type a number from -2147400000 to 2147400000."},
                           Refused{"86399,5", "The box \"time in seconds\" holds \"86399,5\", which is not a number."},
                           Refused{"1e300", "The box \"time in seconds\" holds 1e300: it takes a number from -2147400000 to 2147400000."},
                           Refused{"9999999999", "holds 9999999999: it takes a number from"}}) {
    SCOPED_TRACE(r.typed);
    // A stale result is put in first, so the empty box afterwards proves that a refusal clears it.
    w->Text2->setText("0530");
    w->Text1->setText(r.typed);
    ui::Script script;
    script.Answer(ui::vbOK, r.message);
    w->OKButton->click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_TRUE(w->Text2->text().isEmpty());
  }
  // 19800 seconds are 5 hours (18000) and 30 minutes (1800), hence 0530.
  w->Text1->setText("19800");
  w->OKButton->click();
  EXPECT_EQ(S(w->Text2->text()), "0530");
  // 3599 / 60 is 59.98, which rounds to 60 minutes and must carry into the hour instead of showing
  // 0060.
  w->Text1->setText("3599");
  w->OKButton->click();
  EXPECT_EQ(S(w->Text2->text()), "0100") << "59.98 minutes show as the next hour";

  EXPECT_EQ(ui::ShowModeless<dlgTime>(), w) << "an open window is only brought forward";
  w->CancelButton->click();
  Settle();
  EXPECT_EQ(ui::OpenWindow<dlgTime>(), nullptr) << "Exit unloads the window";
  dlgTime* again = ui::ShowModeless<dlgTime>();
  EXPECT_TRUE(again->Text1->text().isEmpty()) << "a new opening starts with empty boxes";
  again->close();
}

// GuidText only lays out the texts it is given. The first half here is not worked out from the
// GUID, whose own value would be 281475146263613.
TEST(GuidText, ListsTheHalvesTheGuidAndTheIdentifier) {
  EXPECT_EQ(dlgGUID::GuidText("0a1b2c3d-0000-0001-8899-aabbccddeeff", "281474976710656",
                              "18441921395520346504", "123456789"),
            "UUID1 = 281474976710656\r\n\r\nUUID2 = 18441921395520346504\r\n\r\n"
            "cGUID = 0a1b2c3d-0000-0001-8899-aabbccddeeff\r\n\r\n   ID = 123456789");
}

// The 64-bit number whose hexadecimal digits are given.
uint64_t FromHex(const std::string& hex) { return std::stoull(hex, nullptr, 16); }

// Rebuilds both decimal halves from the GUID on show and compares them with the lines above it,
// since the GUID itself cannot be known beforehand.
TEST_F(SmallWindows, GuidWindowShowsANewGuidItsHalvesAndANineDigitIdentifier) {
  dlgGUID* w = ui::ShowModeless<dlgGUID>();
  EXPECT_EQ(S(w->windowTitle()), "Text 436");
  EXPECT_EQ(S(w->OKButton->text()), "Text 9");
  // The text box hands its lines back with a bare line feed. Four values with a blank line between
  // them make seven lines.
  const QStringList lines = w->Text1->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 7) << w->Text1->toPlainText().toStdString();
  EXPECT_TRUE(lines[1].isEmpty());
  EXPECT_TRUE(lines[3].isEmpty());
  EXPECT_TRUE(lines[5].isEmpty());
  ASSERT_TRUE(lines[0].startsWith("UUID1 = "));
  ASSERT_TRUE(lines[2].startsWith("UUID2 = "));
  ASSERT_TRUE(lines[4].startsWith("cGUID = "));
  ASSERT_TRUE(lines[6].startsWith("   ID = "));

  // Each label, such as "cGUID = " or "   ID = ", is eight characters long, so the value starts at
  // position 8.
  const std::string guid = S(lines[4].mid(8));
  ASSERT_EQ(guid.size(), 36u);
  EXPECT_EQ(guid, S(QString::fromStdString(guid).toLower())) << "the GUID is shown in lower case";
  // Bytes 0-7 little-endian: Data3, Data2, Data1; bytes 8-15: Data4(7) down to Data4(0).
  const std::string data1 = guid.substr(0, 8), data2 = guid.substr(9, 4), data3 = guid.substr(14, 4);
  // Skips the hyphen at position 23 and joins the last two groups into 16 hexadecimal digits.
  const std::string data4 = guid.substr(19, 4) + guid.substr(24, 12);
  std::string reversed4;
  // Takes the bytes, two digits each, from last to first: 8899aabbccddeeff becomes
  // ffeeddccbbaa9988.
  for (int i = 7; i >= 0; --i) reversed4 += data4.substr(static_cast<size_t>(i) * 2, 2);
  // Read as a little-endian number, the later fields weigh more, so 0a1b2c3d-0000-0001 gives the
  // digits 000100000a1b2c3d.
  EXPECT_EQ(S(lines[0].mid(8)), std::to_string(FromHex(data3 + data2 + data1)));
  EXPECT_EQ(S(lines[2].mid(8)), std::to_string(FromHex(reversed4)));

  const std::string id = S(lines[6].mid(8));
  ASSERT_EQ(id.size(), 9u);
  // Without a leading zero the identifier keeps its nine digits when read as a number.
  EXPECT_NE(id[0], '0');

  w->OKButton->click();
  Settle();
  // The old window has to be gone, or the next call would bring it forward with the same GUID.
  ASSERT_EQ(ui::OpenWindow<dlgGUID>(), nullptr);
  dlgGUID* again = ui::ShowModeless<dlgGUID>();
  const QStringList next = again->Text1->toPlainText().split('\n');
  EXPECT_NE(next[4], lines[4]) << "every opening makes a new GUID";
  EXPECT_NE(next[6], lines[6]) << "and a new identifier";
  again->close();
}

// Checks the note's exact text, then that the window shows it under a fixed title that does not
// come from the language table.
TEST_F(SmallWindows, ContactNoteIsSignedByTheDevelopersAndNamesWhereToReport) {
  const std::string note = frmEmail::ContactNote();
  EXPECT_EQ(note,
            "\r\nIf you have problems with this program, please email me at '" +
                std::string(frmEmail::kContactAddress) +
                "'\r\n\r\n"
                "If the problem is related to swapping rolling stock within the Scenario "
                "Editor module,\r\n"
                "Please zip up the files scenario.bin - scenarioproperties.xml - scenario.bak "
                "- scenarioproperties.bak\r\n"
                "and send them as an email attachment to the above email address together "
                "with details of the error\r\n"
                "you have had.   -  the Veldane developers");
  frmEmail* w = ui::ShowModeless<frmEmail>();
  EXPECT_EQ(S(w->windowTitle()), "Send me an Email");
  // The text box turns each CR LF into a line feed, so the expected note is changed the same way.
  EXPECT_EQ(S(w->txtEmail->toPlainText()), S(QString::fromStdString(note).replace("\r\n", "\n")));
  w->Command1->click();
  Settle();
  EXPECT_EQ(ui::OpenWindow<frmEmail>(), nullptr);
}

// The language is the file name without its first five and last four characters, whatever they
// are.
TEST_F(SmallWindows, LanguageDialogTakesTheNameOfTheChosenFile) {
  for (const char* name : {"Lang_English.txt", "Lang_Italian.txt", "Readme.txt", "notes.doc"})
    TempFolders::WriteFile(folders.ProgramNative() / "Language" / name, "1,\"x\"\r\n");
  std::string shown;

  LanguageName = "English";
  // The callback receives the chosen language. The dialog is never shown, so its handler is called
  // directly and it is deleted by hand.
  auto* w = new dlgLang({[&](const std::string& language) { shown = language; }});
  QStringList listed;
  for (int i = 0; i < w->File1->count(); ++i) listed << w->File1->item(i)->text();
  // notes.doc is missing because only .txt files are listed, while Readme.txt is listed without
  // the Lang_ prefix.
  EXPECT_EQ(listed, QStringList({"Lang_English.txt", "Lang_Italian.txt", "Readme.txt"}));
  w->File1->item(1)->setSelected(true);
  w->OKButton_Click();
  EXPECT_EQ(LanguageName, "Italian");
  EXPECT_EQ(shown, "Italian") << "the status bar shows the language";
  delete w;

  w = new dlgLang();
  w->OKButton_Click();
  EXPECT_EQ(LanguageName, "Italian") << "no entry selected keeps the language";
  delete w;

  w = new dlgLang();
  w->File1->item(2)->setSelected(true);
  w->OKButton_Click();
  // Readme.txt has ten characters: dropping "Readm" and ".txt" leaves "e".
  EXPECT_EQ(LanguageName, "e") << "neither the prefix nor the extension is tested";
  delete w;
  // Five characters are fewer than the nine to be cut, and the result is empty instead of an
  // error.
  EXPECT_EQ(dlgLang::LanguageOfFile("a.txt"), "");
}

// No Language folder is written here, so there is nothing to select and OK leaves the language as
// it was.
TEST_F(SmallWindows, LanguageDialogWithoutLanguageFolderListsNothing) {
  dlgLang w;
  EXPECT_EQ(w.File1->count(), 0);
  LanguageName = "German";
  w.OKButton_Click();
  EXPECT_EQ(LanguageName, "German");
}

// The shared variables are set before the dialog is built, and each row pairs a caption in Label2
// with its value in Label1.
TEST_F(SmallWindows, PathsOverviewShowsEveryPathAndHidesTheBackupRow) {
  LanguageName = "English";
  PdfReaderPath = "Z:\\usr\\bin\\reader";
  PreloadFolder = "Z:\\home\\me\\RW\\Assets\\Me\\QD";
  SimulatorPath = "Z:\\home\\me\\RW";
  BackupFolder = "Z:\\Backup";
  TextureEditorPath = "Z:\\usr\\bin\\paint";
  TextureViewerPath = "";
  dlgOptions w;
  const char* captions[] = {"Language:", "PDF Reader", "PreLoad folder", "Rail Works",
                            "Rail Works Backup", "Graphics Editor", "Graphics Viewer"};
  // Paths are shown in the native form a person reads on this system.
#ifdef _WIN32
  const std::string values[] = {LanguageName, PdfReaderPath, PreloadFolder, SimulatorPath,
                                BackupFolder, TextureEditorPath, TextureViewerPath};
#else
  // Z: stands for the root folder, so Z:\Backup is shown as /Backup. An unset path stays empty.
  const std::string values[] = {"English", "/usr/bin/reader", "/home/me/RW/Assets/Me/QD", "/home/me/RW",
                                "/Backup", "/usr/bin/paint", ""};
#endif
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(S(w.Label2[i]->text()), captions[i]);
    EXPECT_EQ(S(w.Label1[i]->text()), values[i]);
    // isHidden tells whether the label itself was hidden. isVisible would be false for every row,
    // as the dialog is never shown. Row 4, the backup folder, is filled in all the same.
    EXPECT_EQ(w.Label1[i]->isHidden(), i == 4) << "row " << i;
    EXPECT_EQ(w.Label2[i]->isHidden(), i == 4) << "row " << i;
  }
  EXPECT_EQ(S(w.windowTitle()), "Current Options Settings");
  EXPECT_EQ(S(w.OKButton->text()), "&Exit");
  // The last row says which converter runs.
  EXPECT_EQ(S(w.Label2[7]->text()), "Converter");
  // With no converter chosen, the built-in one is named.
  EXPECT_EQ(S(w.Label1[7]->text()), "built-in converter");
  ConverterChoice = "Wine";
  // A second dialog is built after the choice has changed, so that its row is filled from the new
  // value.
  dlgOptions wine;
  EXPECT_EQ(S(wine.Label1[7]->text()), paths::ProgramFile("serz.exe") + " (through Wine for a Windows program)");
  ConverterChoice.clear();
}

}  // namespace
