// The scenario editor's save and close, its class, season and weather controls, Drive It
// and Run RailWorks, on a scenario written to disk through the converter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/UltraBox.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/batch/Process.h"
#include "platform/SingleWindow.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/dlgTips.h"
#include "scenarios/dlgWeather.h"
#include "scenarios/frmCorvistan.h"
#include "scenarios/EditorWindows.h"
#include "support/KeptBytes.h"
#include "support/TempFolders.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

// Widget text comes back as a QString; turning it into cp1252 bytes lets it be compared with the
// plain string literals used here.
std::string S8(const QString& text) { return cp1252::FromQString(text); }

// The StartTime values of a scenario, in order.
std::vector<std::string> StartTimes(const std::string& xml) {
  std::vector<std::string> times;
  // The search text has no slash, so closing tags do not match and each element is met once. For
  // <StartTime ...>34200</StartTime>, gt lands one past the '>' and the value runs to the next
  // '<', giving "34200". This relies on well-formed XML in which the value follows its opening tag
  // directly.
  for (size_t at = xml.find("<StartTime"); at != std::string::npos; at = xml.find("<StartTime", at + 1)) {
    const size_t gt = xml.find('>', at) + 1;
    times.push_back(xml.substr(gt, xml.find('<', gt) - gt));
  }
  return times;
}

// Gives each test its own program and simulator folders and points the program's globals at them.
// A test calls Open, edits through the returned window, then compares the files on disk with the
// copies Open took.
class ScenarioEditorSave : public ::testing::Test {
 protected:
  // The destructor body runs before members are destroyed, so the windows are closed while these
  // folders still exist.
  TempFolders folders_;
  fs::path scenario_;  // the scenario's folder
  // The bytes of both files as they stood when Open last ran. A second Open in the same test
  // overwrites them, so a test that still needs the older bytes must copy them first.
  std::string propertiesBefore_, binBefore_;

  ScenarioEditorSave() {
    editortest::StartClean();
    SimulatorPath = folders_.Simulator();
    LanguageName = "English";
    LoadTestLanguage({{155, "Scenario Editor"}});
    fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", folders_.ProgramNative() / "Templates",
             fs::copy_options::recursive);
    // XmlOf writes its converted text into this folder.
    fs::create_directories(folders_.ProgramNative() / "TempFiles");
    // The folder matches the provider and product in Properties(), so the weather chooser has a
    // real place to start. The tests look at the names of these files, not at what is in them.
    TempFolders::WriteFile(folders_.SimulatorNative() / "Assets/Veld/Stock/Weather/Summer.bin", "weather");
    TempFolders::WriteFile(folders_.SimulatorNative() / "Assets/Veld/Stock/Weather/Storm.bin", "weather");
    // The path is just composed here. Whether Scenario.bin exists below it is how Open tells a
    // first opening from a later one.
    scenario_ = folders_.SimulatorNative() / "Content/Routes/R1/Scenarios/S1";
  }
  ~ScenarioEditorSave() override {
    // The recorder set by the Run RailWorks test refers to a vector local to that test, which is
    // gone by now. Clearing it first means nothing done while the windows close can reach that
    // vector.
    process::SetStartRecorder({});
    // A test that stops half way can leave the weather chooser open, so it is closed ahead of the
    // editor windows.
    CloseForGood(ui::OpenWindow<dlgWeather>());
    editortest::CloseEditorWindows();
  }

  static demo::EditorProperties Properties() {
    demo::EditorProperties p;
    p.weatherProvider = "Veld";
    p.weatherProduct = "Stock";
    p.preload = "empty";
    return p;
  }

  // A driven consist starting 09:30, an AI one at 08:00 and a loose consist.
  static std::vector<demo::EditorConsist> Consists() {
    // The order of the three consists is relied on: the Drive It test picks them as list rows 0, 1
    // and 2, and the start times are compared in this order.
    demo::EditorConsist driven;
    driven.names = {"Coal & Ore"};
    driven.player = true;
    // Seconds since midnight: 9.5 hours times 3600 is 34200.
    driven.startTime = 34200;
    driven.vehicles = {demo::EditorStock("Veld", "Stock", "Diesel\\Class66.xml", "Class 66", "66001", true)};
    demo::EditorConsist ai;
    ai.names = {"AI freight"};
    // The ampersand must be escaped in the XML and yet show as a plain "&" in the editor, which
    // the Drive It test checks.
    ai.vehicles = {demo::EditorStock("Veld", "Stock", "Wagons\\Coal.xml", "Coal & more", "C1")};
    demo::EditorConsist loose;
    loose.loose = true;
    loose.vehicles = {demo::EditorStock("Veld", "Stock", "Wagons\\Coal.xml", "Coal", "C2")};
    return {driven, ai, loose};
  }

  // The scenario written to its folder (the binary through the converter) unless it is
  // there, then read and handed over to the editor as the scenario list does.
  frmCorvistan* Open(const demo::EditorProperties& properties = Properties()) {
    const std::string xml = demo::EditorScenarioXml(Consists());
    const std::string text = demo::EditorScenarioProperties(properties);
    // A scenario already on disk is left alone, so calling Open after a save shows what that save
    // wrote. On such a call the properties argument has no effect.
    if (!fs::exists(scenario_ / "Scenario.bin")) {
      TempFolders::WriteFile(scenario_ / "ScenarioProperties.xml", text);
      TempFolders::WriteFile(folders_.ProgramNative() / "source.xml", xml);
      // The XML source sits in the program folder, so the scenario folder starts out with just its
      // two real files and the checks for leftovers there mean something.
      const converter::Result made =
          converter::ToBin(folders_.Internal("program/source.xml"), Internal("Scenario.bin"));
      // The ASSERT macros return without a value, which a function returning a pointer cannot do,
      // so a failure is recorded here and the function runs on.
      EXPECT_TRUE(made.ok) << made.problem;
    }
    // Read back from disk instead of reusing the text built above, because after a save the files
    // differ from that text.
    propertiesBefore_ = TempFolders::ReadFile(scenario_ / "ScenarioProperties.xml");
    binBefore_ = TempFolders::ReadFile(scenario_ / "Scenario.bin");
    // The editor is handed the texts already read, with the folder in the program's own backslash
    // form. Nothing is passed for scenarioKept; the test of an unchanged save fills that in
    // itself.
    frmCorvistan* w = frmCorvistan::Open({.folder = Internal(""),
                                          .propertiesText = propertiesBefore_,
                                          .scenarioXml = XmlOf("Scenario.bin"),
                                          .stockListBuilt = false});
    Settle();
    return w;
  }

  std::string Internal(const std::string& name) const {
    const std::string folder = paths::ToInternal(scenario_);
    // An empty name gives the folder itself, without a trailing backslash.
    return name.empty() ? folder : folder + "\\" + name;
  }

  std::string File(const std::string& name) const { return TempFolders::ReadFile(scenario_ / name); }

  // The converter's XML of a binary in the scenario folder.
  std::string XmlOf(const std::string& name) {
    // Each call reuses the same output file, so the text is returned rather than the path; a later
    // call would replace what the path holds.
    const std::string out = folders_.Program() + "\\TempFiles\\check.xml";
    EXPECT_TRUE(converter::ToXml(Internal(name), out).ok) << name;
    return TempFolders::ReadFile(paths::ToNative(out));
  }

  static void Save(frmCorvistan* w, ui::Script& script) {
    // The message comes up inside Command1_Click, so its answer has to be queued before the click.
    // It joins the end of the script: answers the caller queued earlier are used first, as when a
    // backup question precedes it.
    script.Answer(ui::vbOK, "Your Scenario.bin and ScenarioProperties.xml files have been updated.");
    w->Command1_Click();
    Settle();
  }

  static void Select(frmCorvistan* w, long row) {
    // Setting each row, not just the wanted one, clears any earlier choice and leaves one row
    // selected. The click handler is then called directly so that the editor takes up the new
    // selection.
    for (long r = 0; r < w->List1->Rows(); ++r) w->List1->SetIsSelected(r, r == row);
    w->List1_Click();
  }
};

TEST_F(ScenarioEditorSave, ASaveWritesBothFilesThroughTheConverterKeepingBackupsAndCloses) {
  // A QPointer turns null when its window is deleted, which is how the tests see that the editor
  // has closed. A plain pointer would dangle.
  QPointer<frmCorvistan> w = Open();
  w->SetText1Value(0, "Tour & more");
  w->SetText1Value(3, "1000");  // from 0800: every start time moves two hours
  w->SetText1Value(8, "SEASON_WINTER");
  w->SetText1Value(11, "Weather\\Storm.xml");
  w->Check1->setChecked(true);
  // The two recorded swaps differ just in letter case and must end up as a single preload entry.
  // The empty strings lie beyond the count of 2.
  CorvistanState().SwappedProducts = {"Acme|Wagons", "acme|WAGONS", "", ""};
  CorvistanState().SwappedProductCount = 2;  // two swaps recorded
  // The main editor's work file of the same name stays: the save converts in the
  // scenario editor's own work folder.
  const fs::path editorsWork = folders_.ProgramNative() / "TempFiles" / "Editor" / "Scenario.xml";
  TempFolders::WriteFile(editorsWork, "another window's");
  ui::Script script;
  Save(w, script);
  // Nothing left in the script means the expected message really was shown.
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(TempFolders::ReadFile(editorsWork), "another window's");
  EXPECT_TRUE(fs::exists(folders_.ProgramNative() / "TempFiles" / kScenarioEditorWorkFolder / "Scenario.xml"));
  EXPECT_FALSE(w) << "the save closes the editor";
  EXPECT_TRUE(CorvistanState().scenario.xml.empty());
  EXPECT_TRUE(CorvistanState().scenario.properties.empty());
  EXPECT_TRUE(CorvistanState().ScenarioSaved);

  const std::string properties = File("ScenarioProperties.xml");
  EXPECT_NE(properties.find(">Tour &amp; more<"), std::string::npos);
  // 10:00 is 10 times 3600 seconds, written with four decimals.
  EXPECT_NE(properties.find(">36000.0000<"), std::string::npos);
  EXPECT_NE(properties.find(">SEASON_WINTER<"), std::string::npos);
  EXPECT_NE(properties.find(">Weather\\Storm.xml<"), std::string::npos);
  EXPECT_EQ(properties.substr(properties.size() - 2), "\r\n");
  // The search includes the closing bracket, so a self-closed empty element would not match.
  // Finding it shows that the list now has a body.
  const size_t preload = properties.find("<RBlueprintSetPreLoad>");
  ASSERT_NE(preload, std::string::npos) << "the empty preload list was opened";
  const std::string list = properties.substr(preload, properties.find("</RBlueprintSetPreLoad>") - preload);
  const size_t id = list.find("d:id=\" ");
  ASSERT_NE(id, std::string::npos) << list;
  // The text searched for is 7 characters long, ending in the space. Adding eight digits gives 15,
  // the offset at which the closing quote must stand.
  EXPECT_EQ(list.substr(id + 15, 1), "\"") << "a space, then eight digits: " << list;
  // Compared in lower case because either spelling of the product may be the one kept.
  EXPECT_NE(cp1252::Lower(list).find(">acme</provider>"), std::string::npos) << list;
  // The first and last match being the same place means there is one entry. Both would also be
  // equal if there were none, which the check above rules out.
  EXPECT_EQ(list.find("</Provider>"), list.rfind("</Provider>")) << "one entry per product: " << list;
  EXPECT_EQ(File("ScenarioProperties.bak"), propertiesBefore_);
  EXPECT_EQ(File("Scenario.bak"), binBefore_);
  // Moving from 0800 to 1000 adds 7200 seconds: 34200 becomes 41400 and 28800 becomes 36000. The
  // loose consist contributes no start time, hence two values for three consists.
  EXPECT_EQ(StartTimes(XmlOf("Scenario.bin")), (std::vector<std::string>{"41400", "36000"}));
  EXPECT_FALSE(fs::exists(scenario_ / converter::StagingName("Scenario.bin"))) << "no work file left beside it";

  // Opened again, the scenario shows what was saved; a second save starts the numbers.
  const std::string firstBin = binBefore_;
  w = Open();
  EXPECT_EQ(w->Text1Value(3), "1000");
  Save(w, script);
  EXPECT_EQ(File("ScenarioProperties.bak1"), properties);
  EXPECT_TRUE(fs::exists(scenario_ / "Scenario.bak1"));
  EXPECT_EQ(File("Scenario.bak"), firstBin) << "the first backup stays";
  EXPECT_EQ(File("Scenario.bak1"), binBefore_);
  EXPECT_EQ(StartTimes(XmlOf("Scenario.bin")), (std::vector<std::string>{"41400", "36000"}))
      << "the same start time moves nothing";
}

// A Scenario.bin holding what its text cannot say (a name with '-', a bool byte 0x2D,
// singles that seven decimals do not pin down, its control record), opened as the
// scenario browser hands it over and saved without a change, is the same file again.
TEST_F(ScenarioEditorSave, AnUnchangedSaveGivesBackEveryByteOfTheScenario) {
  std::string xml = demo::EditorScenarioXml(Consists());
  const size_t record = xml.rfind("</Record>");
  // The position is used for the insert below, and inserting at npos would throw.
  ASSERT_NE(record, std::string::npos);
  xml.insert(record, keptbytes::BlockXml());
  // The length is given because the bytes begin with a zero; without it the string would end there
  // and be empty.
  const std::string original = keptbytes::Binary(xml, std::string("\x00\x84\x06\x00\x00", 5));
  TempFolders::WriteFile(scenario_ / "Scenario.bin", original);
  TempFolders::WriteFile(scenario_ / "ScenarioProperties.xml", demo::EditorScenarioProperties(Properties()));
  std::string text;
  // Besides the text, this call returns in read.kept what the text cannot carry. Handing that to
  // the editor below is what lets the save rebuild the same bytes.
  const converter::Result read = converter::ToXmlText(converter::Kind::Native, Internal("Scenario.bin"),
                                                      folders_.Program() + "\\TempFiles\\read.xml", text);
  ASSERT_TRUE(read.ok) << read.problem;
  QPointer<frmCorvistan> w = frmCorvistan::Open({.folder = Internal(""),
                                                 .propertiesText = File("ScenarioProperties.xml"),
                                                 .scenarioXml = text,
                                                 .scenarioKept = read.kept,
                                                 .stockListBuilt = false});
  Settle();
  ASSERT_TRUE(w);
  ui::Script script;
  Save(w, script);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(File("Scenario.bak"), original);
  EXPECT_EQ(File("Scenario.bin"), original);
}

TEST_F(ScenarioEditorSave, WithNoFreeBackupNameTheSaveAsksBeforeReplacingWithoutOne) {
  QPointer<frmCorvistan> w = Open();
  TempFolders::WriteFile(scenario_ / "Scenario.bak", "oldest");
  // Together with Scenario.bak this takes 51 names. The names for ScenarioProperties.xml stay
  // free, so the question concerns the binary alone.
  for (int n = 1; n <= 50; ++n) TempFolders::WriteFile(scenario_ / ("Scenario.bak" + std::to_string(n)), "old");
  w->SetText1Value(0, "Renamed");
  {
    ui::Script script;
    script.Answer(ui::vbNo, "There is no free backup name for");
    // Clicked directly instead of through Save, which would queue a success message that must not
    // appear after No.
    w->Command1_Click();
    Settle();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  ASSERT_TRUE(w) << "No keeps the editor open";
  EXPECT_EQ(File("Scenario.bin"), binBefore_);
  EXPECT_EQ(File("ScenarioProperties.xml"), propertiesBefore_) << "neither file is replaced";
  {
    ui::Script script;
    // Queued ahead of the success message that Save adds, matching the order in which the two
    // appear.
    script.Answer(ui::vbYes, "There is no free backup name for");
    Save(w, script);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(w);
  EXPECT_NE(File("ScenarioProperties.xml").find(">Renamed<"), std::string::npos);
  // Agreeing to go without a backup applies to the binary: the properties file still gets one, and
  // the old Scenario.bak is not overwritten.
  EXPECT_EQ(File("ScenarioProperties.bak"), propertiesBefore_);
  EXPECT_EQ(File("Scenario.bak"), "oldest");
}

TEST_F(ScenarioEditorSave, ARefusedCheckChangesNothingAndTheBoxesKeepWhatWasTyped) {
  // Each row holds a time, a day, a month and the message expected. Just one value per row is bad:
  // a time of three digits, day 32, then month 13.
  const char* const cases[][4] = {{"530", "14", "6", "The time must be in 24hour format, e.g. 0530"},
                                  {"0800", "32", "6", "Invalid Start Day, must be between 1 and 31."},
                                  {"0800", "14", "13", "Invalid Start Month, must be between 1 and 12."}};
  QPointer<frmCorvistan> w = Open();
  w->SetText1Value(0, "Tour & more");
  for (const auto& c : cases) {
    w->SetText1Value(3, c[0]);
    w->SetText1Value(5, c[1]);
    w->SetText1Value(6, c[2]);
    ui::Script script;
    script.Answer(ui::vbOK, c[3]);
    w->Command1_Click();
    EXPECT_EQ(script.Remaining(), 0u) << c[3];
    ASSERT_TRUE(w);
    // If a refused save left "&amp;" in the box, the next save would escape it again and write
    // "&amp;amp;".
    EXPECT_EQ(w->Text1Value(0), "Tour & more") << "not encoded in the box";
  }
  EXPECT_EQ(File("ScenarioProperties.xml"), propertiesBefore_);
  EXPECT_EQ(File("Scenario.bin"), binBefore_);
  EXPECT_FALSE(fs::exists(scenario_ / "Scenario.bak"));
  // All three boxes go back to valid values, since the last case left a bad month behind, and the
  // save must now succeed in the same window.
  w->SetText1Value(3, "0800");
  w->SetText1Value(5, "14");
  w->SetText1Value(6, "6");
  ui::Script script;
  Save(w, script);
  EXPECT_NE(File("ScenarioProperties.xml").find(">Tour &amp; more<"), std::string::npos) << "encoded once";
}

TEST_F(ScenarioEditorSave, AConverterThatFailsReplacesNothingAndKeepsTheEditorOpen) {
  QPointer<frmCorvistan> w = Open();
  w->SetText1Value(0, "Renamed");
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "serz.exe", folders_.ProgramNative() / "real-serz");
  // Set after Open, because Open needs working conversions to create and read the scenario.
  ConverterChoice = "Wine";  // the converter program runs, not the built-in codec
  const fs::path serz = folders_.ProgramNative() / "serz.exe";
  fs::remove(serz);
  // The script drops everything up to the first colon of its second argument, so "x:y:z" gives
  // "y:z", and writes plain text there. It then ends with a success status, so the failure has to
  // be noticed from the output and not from the exit code.
  TempFolders::WriteFile(serz, "#!/bin/sh\nout=\"${2#*:}\"\necho 'no binary' > \"$out\"\n");
  // The script cannot be started without the execute permission.
  fs::permissions(serz, fs::perms::owner_all);
  ui::Script script;
  script.Answer(ui::vbOK, "Serz.exe was unable to recompress this file.");
  w->Command1_Click();
  Settle();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_TRUE(w) << "the editor stays open with its edits";
  EXPECT_EQ(w->Text1Value(0), "Renamed");
  // The scenario text stays in the shared state, so the user can try the save again.
  EXPECT_FALSE(CorvistanState().scenario.xml.empty());
  EXPECT_EQ(File("ScenarioProperties.xml"), propertiesBefore_);
  EXPECT_EQ(File("Scenario.bin"), binBefore_);
  for (const char* left : {"ScenarioProperties.bak", "Scenario.bak"})
    EXPECT_FALSE(fs::exists(scenario_ / left)) << left;
  // Both staging files are checked, because a failed binary must also undo the preparation of the
  // properties file.
  EXPECT_FALSE(fs::exists(scenario_ / converter::StagingName("ScenarioProperties.xml")));
  EXPECT_FALSE(fs::exists(scenario_ / converter::StagingName("Scenario.bin")));
}

TEST_F(ScenarioEditorSave, ClosingWithoutSavingAsksOnceAndAClassChangeCountsAsAChange) {
  QPointer<frmCorvistan> w = Open();
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "If you wish to change a Career,Timetable or Tutorial scenario to");
    // The argument is the index of the class button. Calling the handler directly runs the
    // question that guards the change.
    w->Option2_MouseDown(1);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_TRUE(w->Option2[0]->isChecked()) << "Cancel changes nothing";
  EXPECT_FALSE(CorvistanState().ScenarioChanged);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "make a Clone of the Scenario first.");
    w->Option2_MouseDown(1);
  }
  EXPECT_TRUE(w->Option2[1]->isChecked());
  EXPECT_EQ(CorvistanState().ScenarioClass, "eFreeRoamScenarioClass");
  EXPECT_NE(CorvistanState().scenario.properties.find(">eFreeRoamScenarioClass<"), std::string::npos);
  // isHidden reports the widget's own state, whereas isVisible would also depend on whether its
  // parents are shown.
  EXPECT_FALSE(w->Text3[2]->isHidden()) << "a free-roam scenario shows its start location";
  EXPECT_EQ(S8(w->Text3[1]->text()), "Veldane");
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You have made changes to this Scenario, but have not saved them.");
    w->Command2_Click();
    Settle();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  ASSERT_TRUE(w) << "No keeps the editor";
  EXPECT_FALSE(CorvistanState().scenario.properties.empty());
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Do you really wish to exit?");
    w->Command2_Click();
    Settle();
    // Leaving through the button also closes the window; a count of one shows that the close does
    // not repeat the question.
    EXPECT_EQ(script.Shown().size(), 1u) << "the closing does not ask again";
  }
  EXPECT_FALSE(w);
  EXPECT_TRUE(CorvistanState().scenario.xml.empty());
  EXPECT_EQ(File("ScenarioProperties.xml"), propertiesBefore_) << "nothing is written";

  // The files were never written, so this opens the original scenario again, and the earlier class
  // change must not count against it.
  w = Open();
  ui::Script none;
  w->Command2_Click();
  Settle();
  EXPECT_FALSE(w) << "no change: no question";
}

TEST_F(ScenarioEditorSave, TheSeasonListAndTheWeatherChooserFillTheirBoxes) {
  frmCorvistan* w = Open();
  // Box 3 is the start time, which has no list; box 8 is the season and brings the list up.
  w->Text1_GotFocus(3);
  EXPECT_TRUE(w->Combo1->isHidden());
  w->Text1_GotFocus(8);
  EXPECT_FALSE(w->Combo1->isHidden());
  // Indexes start at zero, so this is the fourth season in the list.
  w->Combo1->setCurrentIndex(3);
  w->Combo1_Change();
  EXPECT_EQ(w->Text1Value(8), "SEASON_WINTER");
  EXPECT_TRUE(w->Combo1->isHidden());

  // OK without a file says why and stays; then a file of the weather folder.
  std::string startedAt, pattern;
  {
    // Command3_Click does not return until the chooser closes, so the steps to take inside it are
    // set up beforehand.
    WhenShown<dlgWeather> answer([&](dlgWeather& d) {
      startedAt = d.Dir1->Path();
      pattern = d.File1->Pattern();
      {
        ui::Script script;
        script.Answer(ui::vbOK, "Select the weather blueprint file first.");
        d.OKButton_Click();
      }
      // The chosen file ends in .bin, but the box receives its path below the product folder with
      // an .xml ending: Storm.bin becomes Weather\Storm.xml.
      d.File1->SetFileName("Storm.bin");
      d.OKButton_Click();
    });
    w->Command3_Click();
  }
  EXPECT_EQ(startedAt, folders_.Simulator() + "\\Assets\\Veld\\Stock\\Weather");
  EXPECT_EQ(pattern, "*.bin");
  EXPECT_EQ(w->Text1Value(9), "Veld");
  EXPECT_EQ(w->Text1Value(10), "Stock");
  EXPECT_EQ(w->Text1Value(11), "Weather\\Storm.xml");

  // A provider that names no folder opens at Assets; Cancel leaves the boxes.
  w->SetText1Value(9, "Nobody");
  {
    WhenShown<dlgWeather> answer([&](dlgWeather& d) {
      startedAt = d.Dir1->Path();
      d.CancelButton_Click();
    });
    w->Command3_Click();
  }
  EXPECT_EQ(startedAt, folders_.Simulator() + "\\Assets");
  EXPECT_EQ(w->Text1Value(9), "Nobody");
  EXPECT_EQ(w->Text1Value(11), "Weather\\Storm.xml");
}

TEST_F(ScenarioEditorSave, DriveItMakesTheSelectedConsistTheDrivenOne) {
  frmCorvistan* w = Open();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have selected a consist?");
    w->Command4_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  Select(w, 2);
  w->VSG2->SetSelected(1, true);
  // Taken after the selection, so the comparison below covers what the Drive It button does and
  // nothing else.
  const std::string before = CorvistanState().scenario.xml;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "This consist has no driver of its own, so it cannot be driven.");
    w->Command4_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(CorvistanState().scenario.xml, before) << "a loose consist is refused";
  EXPECT_EQ(S8(w->Text2->text()), "Coal & Ore");
  EXPECT_FALSE(CorvistanState().ScenarioChanged);

  Select(w, 1);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You have not selected a locomotive to drive?");
    w->Command4_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(S8(w->Text2->text()), "") << "no vehicle chosen: the driven vehicle's box is emptied";
  // Each consist here has one vehicle, and it is at row 1 of the grid.
  w->VSG2->SetSelected(1, true);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your Scenario Driver information will be updated once you save changes.");
    w->Command4_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(S8(w->Text2->text()), "Coal & more");
  EXPECT_TRUE(CorvistanState().ScenarioChanged);
  // The second consist starts at the first opening tag after the first closing one.
  const size_t second = CorvistanState().scenario.xml.find("<cConsist", CorvistanState().scenario.xml.find("</cConsist>"));
  EXPECT_NE(CorvistanState().scenario.xml.find("<PlayerDriver d:type=\"bool\">0<"), std::string::npos);
  // The first driver flag set to 1 must be the first flag found from the second consist on. So the
  // flag of the first consist has been cleared and that of the second set.
  EXPECT_EQ(CorvistanState().scenario.xml.find("<PlayerDriver d:type=\"bool\">1<"), CorvistanState().scenario.xml.find("<PlayerDriver", second));

  w->chkMsg->click();
  Select(w, 0);
  w->VSG2->SetSelected(1, true);
  ui::Script quiet;
  w->Command4_Click();
  EXPECT_EQ(quiet.Shown().size(), 0u) << "suppressed";
  // With row 0 driven again, the very first driver flag in the text is the one set to 1.
  EXPECT_EQ(CorvistanState().scenario.xml.find("<PlayerDriver d:type=\"bool\">1<"), CorvistanState().scenario.xml.find("<PlayerDriver"));
}

TEST_F(ScenarioEditorSave, RunRailWorksAsksAboutChangesThenStartsTheSimulatorAndCloses) {
  // The simulator folder lies three levels below the folder with Steam.exe, and the program path
  // expected at the end is in that upper folder.
  const fs::path steam = folders_.Root() / "Steam";
  TempFolders::WriteFile(steam / "Steam.exe", "MZ");
  fs::create_directories(steam / "steamapps/common/RailWorks");
  std::vector<std::vector<std::string>> started;
  process::SetStartRecorder([&](const std::string& program, const std::vector<std::string>& arguments) {
    // Program and arguments are joined into one list, so a whole start can be compared at once.
    std::vector<std::string> line{program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    started.push_back(line);
  });
  QPointer<frmCorvistan> w = Open();
  // Changed after Open, so the scenario is still created and read under the fixture's own
  // simulator folder.
  SimulatorPath = paths::ToInternal(steam / "steamapps/common/RailWorks");
  // The flag is set directly, since the question depends on it and no real edit is needed.
  CorvistanState().ScenarioChanged = true;
  {
    ui::Script script;
    script.Answer(ui::vbNo, "You have made changes to this Scenario, but have not saved them.");
    w->Command5_Click();
    Settle();
  }
  EXPECT_TRUE(started.empty()) << "No: nothing starts";
  ASSERT_TRUE(w);
  {
    ui::Script script;
    script.Answer(ui::vbYes, "Do you really wish to exit?");
    w->Command5_Click();
    Settle();
    EXPECT_EQ(script.Shown().size(), 1u);
  }
  // An ASSERT, because reading started[0] from an empty vector would be undefined.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{(steam / "Steam.exe").string(), "-applaunch", "24010"}));
  EXPECT_FALSE(w);
}

}  // namespace
