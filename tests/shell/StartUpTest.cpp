// Start window, main window start-up and shutdown, driven on the real windows.
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Ui.h"
#include "platform/WorkFolder.h"
#include "platform/RunWorkFolders.h"
#include "platform/Paths.h"
#include "shell/EditorFixture.h"
#include "shell/RouteIndexFile.h"
#include "shell/ShellShared.h"

namespace fs = std::filesystem;

namespace {

const char* const kSampleXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\" d:id=\"7\">\r\n"
    "\t<Record>\r\n"
    "\t\t<Name d:type=\"cDeltaString\">Old name</Name>\r\n"
    "\t</Record>\r\n"
    "</cRecordSet>\r\n";

// The caption, with the simulator folder in the native form.
std::string Expected(const std::string& simulator) {
  return "Veldane editor  Version " + std::to_string(VELDANE_VERSION_MAJOR) + "." +
         std::to_string(VELDANE_VERSION_MINOR) + "." + std::to_string(VELDANE_VERSION_REVISION) +
         "   Rail Works path = " + paths::Display(simulator).toStdString();
}

std::string Title(const frmEditor& e) { return e.windowTitle().toStdString(); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

}  // namespace

TEST_F(EditorTest, WithoutPreferencesOrRegistryTheUserPicksTheSimulatorAndTheConverterIsCopied) {
  InstallConverter(/*withDll=*/false);
  InstallLanguage();
  fs::copy_file(Program() / "serz.exe", Sim() / "serz.exe");
  TempFolders::WriteFile(Sim() / "zlibwapi.dll", "zlib");
  TempFolders::WriteFile(Sim() / "stlport_vc10.5.2.dll", "stlport");
  TempFolders::WriteFile(Sim() / "RailWorks.exe", "MZ");

  ui::Script script;
  script.File(Internal(Sim() / "RailWorks.exe"));
  frmAbout::ShowAtStart();
  frmAbout* about = frmAbout::Existing();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_FALSE(about->Check1->isChecked());
  EXPECT_EQ(about->windowTitle().toStdString(), "About Veldane");
  EXPECT_EQ(about->lblVersion->text().toStdString(),
            "Version " + std::to_string(VELDANE_VERSION_MAJOR) + "." + std::to_string(VELDANE_VERSION_MINOR) + "." +
                std::to_string(VELDANE_VERSION_REVISION));
  EXPECT_EQ(frmEditor::Existing(), nullptr);

  about->cmdRW->click();
  EXPECT_EQ(frmAbout::Existing(), nullptr);
  frmEditor* e = frmEditor::Existing();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isVisible());
  EXPECT_FALSE(e->isMaximized());
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].text, "Select your RailWorks.exe File");
  EXPECT_EQ(SimulatorPath, Internal(Sim()));
  EXPECT_EQ(Title(*e), Expected(SimulatorPath));
  EXPECT_EQ(LanguageName, "English");
  EXPECT_EQ(e->PanelText(1), "Ready");
  EXPECT_EQ(e->PanelText(3), "English");
  EXPECT_FALSE(e->Entry("mnuDont")->isChecked());
  EXPECT_FALSE(e->Entry("mnuWarn")->isChecked());
  EXPECT_FALSE(e->Entry("mnuSaveRS")->isEnabled());
  EXPECT_FALSE(e->Entry("mnuPrint")->isEnabled());
  EXPECT_TRUE(e->Entry("mnuOpenRS")->isEnabled());
  // Captions from the language table.
  EXPECT_EQ(e->Entry("mnuOpenRS")->text().toStdString(), LangText(2));
  EXPECT_EQ(e->MenuNamed("mnuFiles")->title().toStdString(), LangText(1));
  EXPECT_EQ(e->Entry("mnu2bin")->text().toStdString(), LangText(333));
  EXPECT_EQ(e->SSTab1->TabCaption(0).toStdString(), LangText(65));
  EXPECT_EQ(e->SSTab1->TabCaption(1).toStdString(), LangText(66));
  EXPECT_EQ(e->SSTab1->TabCaption(2).toStdString(), "List of Route Names and Folders");
  EXPECT_EQ(e->Frame1->title().toStdString(), LangText(65));
  EXPECT_EQ(e->Command6->text().toStdString(), LangText(414));
  EXPECT_EQ(e->Label1->text().toStdString(), LangText(61));
  EXPECT_EQ(e->SSTab1->Tab(), 0);
  EXPECT_TRUE(fs::is_directory(Program() / "TempFiles" / "Editor"));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "zlibwapi.dll"), "zlib");
  EXPECT_EQ(TempFolders::ReadFile(Program() / "stlport_vc10.5.2.dll"), "stlport");
  EXPECT_EQ(TempFolders::ReadFile(Program() / "serz.exe"), TempFolders::ReadFile(Sim() / "serz.exe"));
  // The design size: 15765 twips wide.
  EXPECT_EQ(e->width(), 15765 / 15);
}

TEST_F(EditorTest, StoredPreferencesSkipTheStartWindowAndTheRegistryGivesTheSimulator) {
  InstallConverter();
  InstallLanguage();
  const std::string regPath = cp1252::ToUtf8(Internal(Sim()));
  std::string escaped;
  for (char c : regPath) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  TempFolders::WriteFile(folders_.Root() / "wine" / "system.reg",
                         "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                         "[Software\\\\RailSimulator.com\\\\RailWorks] 1700000000\n"
                         "\"Install_Path\"=\"" + escaped + "\"\n");
  registry::ClearCache();
  SkipStartWindow = true;
  DontAskOnExit = true;
  WarnIfNotSaved = true;
  EditorWidth = 12000;
  EditorHeight = 9000;
  EditorTop = 1500;
  EditorLeft = 2250;
  StorePreferences();

  frmAbout::ShowAtStart();
  EXPECT_EQ(frmAbout::Existing(), nullptr);  // never shown
  frmEditor* e = frmEditor::Existing();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(SimulatorPath, Internal(Sim()));
  EXPECT_EQ(Title(*e), Expected(Internal(Sim())));
  EXPECT_TRUE(e->Entry("mnuDont")->isChecked());
  EXPECT_TRUE(e->Entry("mnuWarn")->isChecked());
  EXPECT_EQ(e->width(), 800);
  EXPECT_EQ(e->height(), 600);
  EXPECT_EQ(e->x(), 150);
  EXPECT_EQ(e->y(), 100);
  EXPECT_TRUE(StoredSkipStartWindow);

  // The About box shows the stored tick, waits for OK, and keeps the settings in memory.
  PdfReaderPath = "Z:\\usr\\bin\\reader";
  bool ticked = false;
  QTimer::singleShot(0, [&] {
    frmAbout* about = frmAbout::Existing();
    ASSERT_NE(about, nullptr);
    ticked = about->Check1->isChecked();
    about->Check1->setChecked(false);
    about->cmdRW->click();
  });
  e->Entry("mnuAbout")->trigger();
  EXPECT_TRUE(ticked);
  EXPECT_FALSE(SkipStartWindow);
  EXPECT_EQ(PdfReaderPath, "Z:\\usr\\bin\\reader");
  EXPECT_EQ(frmEditor::Existing(), e);  // no second main window
}

TEST_F(EditorTest, AShortPreferencesFileGetsDefaultSizesAndMaximisedStateIsHonoured) {
  StandardProgram();
  TempFolders::WriteFile(Program() / "Veldanepreferences.txt", "0\r\n0\r\n0\r\n0\r\n");
  frmEditor& e = StartEditor();
  EXPECT_EQ(EditorWidth, 10000);
  EXPECT_EQ(EditorHeight, 8000);
  EXPECT_EQ(EditorTop, 1000);
  EXPECT_EQ(EditorLeft, 1000);
  EXPECT_EQ(ListWindowWidth, 10000);
  EXPECT_EQ(e.width(), 10000 / 15);
  EXPECT_EQ(e.pos(), QPoint(1000 / 15, 1000 / 15));
  frmEditor::Unload();

  EditorWindowState = 2;
  StorePreferences();
  frmEditor& again = StartEditor();
  EXPECT_TRUE(again.isMaximized());
}

TEST_F(EditorTest, RouteIndexAndKelvashAreTakenFromBesideTheProgram) {
  StandardProgram();
  TempFolders::WriteFile(Program() / "Reports" / "RouteIndex.csv",
                         "00000001-aaaa,Castle Line\r\n\"00000002-bbbb\",\"North - South\"\r\n3-c,Third\r\n\r\n");
  fs::create_directories(Program() / "Kelvash");
  KelvashPath = "Z:\\elsewhere\\kelvash.exe";
  frmEditor& e = StartEditor();
  EXPECT_EQ(RouteIndexCount, 3);
  EXPECT_EQ(RouteIndexFolders.LBound(), 1);
  EXPECT_EQ(RouteIndexFolders.UBound(), 3);
  EXPECT_EQ(RouteIndexFolders(2), "00000002-bbbb");
  EXPECT_EQ(RouteIndexNames(2), "North - South");
  EXPECT_EQ(RouteIndexNames(3), "Third");
  EXPECT_TRUE(e.Entry("mnuKelvash")->isVisible());
  EXPECT_TRUE(e.Entry("mnuKelvash")->isEnabled());
  EXPECT_EQ(KelvashPath, Internal(Program() / "Kelvash" / "kelvash.exe"));
}

// The index is written for people, in UTF-8 with its mark: read back at the next start,
// each name keeps its letters (one beyond the code page as its escape) and the mark is no
// part of the first folder, which is found again by its name.
TEST_F(EditorTest, ARouteIndexInUtf8ReadsBackAsItWasWritten) {
  StandardProgram();
  const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA", wagon = "\xE8\xB2\xA8\xE8\xBB\x8A";
  TempFolders::WriteFile(Program() / "Reports" / "RouteIndex.csv",
                         "\xEF\xBB\xBF" "00000001-aaaa," + lodz + " & <O'Neil> " + wagon +
                             "\r\n00000002-bbbb,Ligne des C\xC3\xA9vennes\r\n");
  StartEditor();
  ASSERT_EQ(RouteIndexCount, 2);
  EXPECT_EQ(RouteIndexFolders(1), "00000001-aaaa");
  EXPECT_EQ(RouteIndexNames(1), cp1252::FromUtf8(lodz + " & <O'Neil> " + wagon));
  EXPECT_EQ(RouteIndexNames(2), "Ligne des C\xE9vennes");
  EXPECT_EQ(routeindex::NameOf("00000001-AAAA"), RouteIndexNames(1));
}

TEST_F(EditorTest, WithoutKelvashItsEntryIsHiddenAndAnEmptyRouteIndexCountsNothing) {
  StandardProgram();
  TempFolders::WriteFile(Program() / "Reports" / "RouteIndex.csv", "");
  frmEditor& e = StartEditor();
  EXPECT_FALSE(e.Entry("mnuKelvash")->isVisible());
  EXPECT_EQ(RouteIndexCount, 0);
}

TEST_F(EditorTest, AFailedConverterCopyKeepsTheConverterThatWasThere) {
  InstallConverter(/*withDll=*/false);
  InstallLanguage();
  setenv("VELDANE_SIMULATOR", Sim().c_str(), 1);  // a simulator folder without converter files
  const std::string before = TempFolders::ReadFile(Program() / "serz.exe");
  // With the built-in codec a converter file that cannot be copied is no error to show.
  ui::Script script;
  StartEditor();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(TempFolders::ReadFile(Program() / "serz.exe"), before);
  EXPECT_FALSE(fs::exists(Program() / "serz.exe.new"));
}

// ---- command line ---------------------------------------------------------------------

TEST_F(EditorTest, ACommandLineFileIsOpenedByItsEnding) {
  StandardProgram();
  MakeBinary(Sim() / "Data" / "Thing.XSec", kSampleXml);
  fs::copy_file(Sim() / "Data" / "Thing.XSec", Sim() / "Data" / "Quoted.bin");
  TempFolders::WriteFile(Sim() / "Data" / "Plain.xml", kSampleXml);
  TempFolders::WriteFile(Sim() / "Data" / "notes.txt", "text");

  struct Case {
    std::string commandLine;
    bool converted;   // opened through the converter
    bool xmlText;     // opened as XML text
    bool maximised;   // still maximised afterwards
  };
  const std::string data = (Sim() / "Data").string();
  const Case cases[] = {
      {"\"" + data + "/Quoted.bin\"", true, false, true},
      {data + "/Thing.XSec", true, false, true},
      {data + "/Plain.xml", false, true, false},  // the XML opener sets the normal state
      {data + "/notes.txt", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    frmEditor::CommandLine = c.commandLine;
    frmEditor& e = StartEditor();
    EXPECT_EQ(e.isMaximized(), c.maximised);
    const std::string shown = e.EditorText();
    if (c.converted || c.xmlText) {
      EXPECT_NE(shown.find("Old name"), std::string::npos);
      EXPECT_EQ(e.Document().HandedFile(), "");
      EXPECT_EQ(e.Entry("mnuSaveRS")->isEnabled(), c.converted);
      EXPECT_EQ(e.Entry("mnuSavexml")->isEnabled(), c.xmlText);
    } else {
      EXPECT_TRUE(shown.empty());
      // kept for the next open command
      EXPECT_EQ(e.Document().HandedFile(), Internal(Sim() / "Data" / "notes.txt"));
    }
    frmEditor::Unload();
  }
}

// ---- shutdown -------------------------------------------------------------------------

TEST_F(EditorTest, ShutdownAsksWritesThePreferencesAndRecreatesTempFiles) {
  StandardProgram();
  WarnIfNotSaved = true;
  StorePreferences();
  const std::string stored = TempFolders::ReadFile(Program() / "Veldanepreferences.txt");
  MakeBinary(Sim() / "A.bin", kSampleXml);
  frmEditor& e = StartEditor();
  {
    ui::Script script;
    script.File(Internal(Sim() / "A.bin"));
    e.mnuOpenRS_Click();
  }
  e.RichTextBox1->SetCaret(0);
  e.RichTextBox1->ReplaceSelectionBytes(" ");
  ASSERT_TRUE(e.Document().IsModified());
  TempFolders::WriteFile(Program() / "TempFiles" / "Editor" / "left.txt", "x");
  // A work folder this run made (Make all RW files Read/Write's batch file) and one it
  // never used (another running copy's).
  TempFolders::WriteFile(fs::path(paths::ToNative(workfolder::Ensure("ReadWrite"))) / "do_read.bat", "ATTRIB -R");
  TempFolders::WriteFile(Program() / "TempFiles" / "RouteCheck" / "Track.xml", "route window");

  {  // unsaved edit: No keeps the window and leaves the preferences file untouched
    ui::Script script;
    script.Answer(ui::vbNo, "You edited a file in the .bin file editor");
    EXPECT_FALSE(e.close());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(TempFolders::ReadFile(Program() / "Veldanepreferences.txt"), stored);
  }
  e.resize(1200, 800);
  e.move(30, 45);
  {  // Yes, then No to the exit question: the preferences are written, the window stays
    ui::Script script;
    script.Answer(ui::vbYes, "You edited").Answer(ui::vbNo, "Do you really wish to exit Veldane?");
    EXPECT_FALSE(e.close());
    EXPECT_TRUE(e.isVisible());
    const auto lines = Lines(TempFolders::ReadFile(Program() / "Veldanepreferences.txt"));
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], "18000");
    EXPECT_EQ(lines[1], "12000");
    EXPECT_EQ(lines[2], "675");
    EXPECT_EQ(lines[3], "450");
    EXPECT_EQ(lines[11], "\"English\"");
  }
  {  // Exit from the menu: both questions, then the window goes
    ui::Script script;
    script.Answer(ui::vbYes, "You edited").Answer(ui::vbYes, "Do you really wish to exit Veldane?");
    e.Entry("mnuExit")->trigger();
  }
  EXPECT_FALSE(e.isVisible());
  // The work folders this run made went with it; TempFiles stays, and so does a folder
  // this run never used.
  EXPECT_TRUE(fs::is_directory(Program() / "TempFiles"));
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "Editor"));
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "ReadWrite"));
  EXPECT_EQ(TempFolders::ReadFile(Program() / "TempFiles" / "RouteCheck" / "Track.xml"), "route window");
}

TEST_F(EditorTest, HugeWindowGeometryIsClampedWhenStored) {
  StandardProgram();
  DontAskOnExit = true;
  frmEditor& e = StartEditor();
  e.resize(2500, 2300);  // wider and taller than 32767 twips
  e.move(-2300, 10);
  ASSERT_TRUE(e.close());
  EXPECT_EQ(EditorWidth, 32767);
  EXPECT_EQ(EditorHeight, 32767);
  EXPECT_EQ(EditorLeft, -32768);
  const auto lines = Lines(TempFolders::ReadFile(Program() / "Veldanepreferences.txt"));
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "32767");
  EXPECT_EQ(lines[3], "-32768");
}

TEST_F(EditorTest, TheSimulatorPathCommandStoresANewFolderAndACancelKeepsTheOldOne) {
  StandardProgram();
  StorePreferences();  // the file exists, so the command writes it
  frmEditor& e = StartEditor();
  const fs::path other = folders_.Root() / "Other Sim";
  TempFolders::WriteFile(other / "RailWorks.exe", "MZ");
  {
    ui::Script script;
    script.File(Internal(other / "RailWorks.exe"));
    e.mnuRWPath_Click();
  }
  EXPECT_EQ(SimulatorPath, Internal(other));
  EXPECT_EQ(Title(e), Expected(Internal(other)));
  EXPECT_NE(TempFolders::ReadFile(Program() / "Veldanepreferences.txt").find(Internal(other)), std::string::npos);
  {
    ui::Script script;
    script.File("");
    e.mnuRWPath_Click();
  }
  EXPECT_EQ(SimulatorPath, Internal(other));
}

// Escape on the start window is its OK: at program start it goes on to the main window
// (the program never ends with no window); as the About box it just closes the box.
TEST_F(EditorTest, EscapeOnTheStartWindowActsAsItsOk) {
  StandardProgram();
  frmAbout::ShowAtStart();
  frmAbout* about = frmAbout::Existing();
  ASSERT_NE(about, nullptr);
  about->Check1->setChecked(true);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(about, &escape);
  EXPECT_EQ(frmAbout::Existing(), nullptr);
  frmEditor* e = frmEditor::Existing();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isVisible());
  EXPECT_TRUE(SkipStartWindow);  // the box's state is taken as OK takes it

  bool escaped = false;
  QTimer::singleShot(0, [&] {
    frmAbout* box = frmAbout::Existing();
    ASSERT_NE(box, nullptr);
    box->Check1->setChecked(false);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &key);
    escaped = true;
  });
  e->Entry("mnuAbout")->trigger();
  EXPECT_TRUE(escaped);
  EXPECT_EQ(frmAbout::Existing(), nullptr);
  EXPECT_FALSE(SkipStartWindow);
  EXPECT_EQ(frmEditor::Existing(), e);
  EXPECT_TRUE(e->isVisible());
}

// The converter files are needed only by a converter program: with the built-in codec a
// start-up says nothing of those the simulator folder lacks (and copies those it has);
// with a converter program chosen it names the missing ones in one message, with what
// they are for.
TEST_F(EditorTest, MissingConverterFilesAreNamedOnceAndOnlyForAConverterProgram) {
  struct Case {
    const char* choice;
    std::vector<std::string> inSimulator;
    std::vector<std::string> named;  // empty: no message at all
  };
  const std::vector<std::string> all = {"serz.exe", "zlibwapi.dll", "stlport_vc10.5.2.dll"};
  const Case cases[] = {
      {"", {}, {}},
      {"Native", {"zlibwapi.dll"}, {}},
      {"Wine", {}, all},
      {"Proton", {"serz.exe", "zlibwapi.dll"}, {"stlport_vc10.5.2.dll"}},
      {"Wine", all, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + " with " + std::to_string(c.inSimulator.size()) + " files");
    InstallLanguage();
    setenv("VELDANE_SIMULATOR", Sim().c_str(), 1);
    for (const std::string& name : all) {
      fs::remove(Program() / name);
      fs::remove(Sim() / name);
    }
    for (const std::string& name : c.inSimulator) TempFolders::WriteFile(Sim() / name, "from the simulator " + name);
    ConverterChoice = c.choice;
    StorePreferences();
    {
      ui::Script script;
      if (!c.named.empty()) script.Answer(ui::vbOK, "converts simulator files");
      frmEditor& e = StartEditor();
      (void)e;
      if (c.named.empty()) {
        EXPECT_TRUE(script.Shown().empty()) << script.Shown()[0].text;
      } else {
        ASSERT_EQ(script.Shown().size(), 1u);
        const std::string& text = script.Shown()[0].text;
        const std::string missingPart = text.substr(text.find("Not found"));
        for (const std::string& name : all) {
          const bool named = std::find(c.named.begin(), c.named.end(), name) != c.named.end();
          EXPECT_EQ(missingPart.find("\r\n" + name + "\r\n") != std::string::npos, named) << name << "\n" << text;
        }
      }
    }
    for (const std::string& name : c.inSimulator)
      EXPECT_EQ(TempFolders::ReadFile(Program() / name), "from the simulator " + name);
    frmEditor::Unload();
  }
}

// A simulator folder stored at an earlier start wins over VELDANE_SIMULATOR set later:
// the start says so where the program was started, with how to change it, instead of
// passing it over without a word.
TEST_F(EditorTest, AnotherSimulatorFolderInTheEnvironmentIsToldAsNotUsed) {
  StandardProgram();
  SimulatorPath = Internal(Sim());
  StorePreferences();
  const fs::path elsewhere = folders_.Root() / "Elsewhere" / "RailWorks";
  fs::create_directories(elsewhere);
  setenv("VELDANE_SIMULATOR", elsewhere.c_str(), 1);
  testing::internal::CaptureStderr();
  StartEditor();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SimulatorPath, Internal(Sim())) << "the stored folder is used";
  EXPECT_NE(said.find("VELDANE_SIMULATOR (" + elsewhere.string() + ") is not used"), std::string::npos) << said;
  EXPECT_NE(said.find(Sim().string()), std::string::npos) << said;
  EXPECT_NE(said.find("Options > Railworks.exe Path"), std::string::npos) << said;
}
