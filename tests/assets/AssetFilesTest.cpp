#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ShownText.h"
#include "assets/AssetFiles.h"
#include "assets/AssetWindowFixture.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintReferences.h"
#include "assets/BlueprintText.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/FaultyConverter.h"
#include "support/WindowHelpers.h"
#include "support/ScriptNames.h"

namespace fs = std::filesystem;
using assets::AssetFilesList;

namespace {

std::string Geometry(const std::vector<std::string>& textures) {
  std::string block = "\t\t\t<TextureByName>\r\n";
  for (const std::string& t : textures) block += "\t\t\t\t<e d:type=\"cDeltaString\">" + t + "</e>\r\n";
  block += "\t\t\t</TextureByName>\r\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Materials>\r\n\t\t<cMaterial d:id=\"1\">\r\n\t\t\t<Name d:type=\"cDeltaString\">body</Name>\r\n" +
         block + "\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
}

std::string Proxy(const std::vector<std::string>& sounds) {
  std::string text = "<cAudioProxy>\r\n";
  for (const std::string& s : sounds)
    text += "\t<Pathname>\r\n\t\t<Filename d:type=\"cDeltaString\">" + s + "</Filename>\r\n\t</Pathname>\r\n";
  return text + "</cAudioProxy>\r\n";
}

// An engine with two animations (then an empty one that ends the list), an audio and a
// track-sound reference, an "Audio" far after the last reference and before any
// Provider, and a geometry with a bracketed part.
std::string EngineBody() {
  return Named("Engine") + Element("AudioNote", "no reference before this") +
         Wrapped("AnimSet", Element("AnimationName", "Veld\\Stock\\Anim\\wipers") +
                                Element("AnimationName", "Veld\\Stock\\Other\\doors") +
                                Element("AnimationName", "") + Element("AnimationName", "Veld\\Stock\\Anim\\never")) +
         Triple("SoundBlueprint", "Veld", "Stock", "Audio\\engine.xml") +
         Triple("TrackBlueprint", "Veld", "Stock", "Audio\\track.XML") +
         Triple("FrontCoupling", "Veld", "Stock", "Coupling\\front.xml") + Element("Padding", std::string(150, 'x')) +
         Element("AudioFar", "far from its reference") +
         Element("GeometryID", "Veld\\Stock\\Engine\\[00]body");
}

std::string AudioBody() {
  return Wrapped("SoundComponent", Element("ProxyName", "Veld\\Stock\\Audio\\engine")) +
         Wrapped("SoundComponent", Element("ProxyName", "Veld\\Stock\\Audio\\gone")) +
         Wrapped("SoundComponent", Element("ProxyName", "Veld\\Stock\\Audio\\a&amp;b"));
}

// Rumble, junction and an empty derailment name; the tingle name is missing.
std::string TrackSoundBody() {
  return Element("RumbleAudioControlName", "Veld\\Stock\\Audio\\rumble") +
         Element("JunctionAudioControlName", "Veld\\Stock\\Audio\\junction") +
         Element("DerailmentAudioControlName", "");
}

class AssetFiles : public AssetWindowTest {
 protected:
  void SetUp() override {
    SetUpWith({}, {{498, "Geometry of "}, {499, "Textures of "}});
    root_ = SimulatorPath + "\\Assets\\";
    R_ = root_ + "Veld\\Stock\\";
  }
  void TearDown() override {
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    AssetWindowTest::TearDown();
  }

  void File(const std::string& relative, const std::string& text = "x") { TempFolders::WriteFile(At(relative), text); }
  void Bin(const std::string& relative, const std::string& xml) { MakeBinary(At(relative), xml); }

  // The engine fixture with its audio, track sound, geometry and a loft.
  void Fixture() {
    Bin("Veld\\Stock\\Engine\\engine.bin", Blueprint("cEngineBlueprint", EngineBody()));
    Bin("Veld\\Stock\\Audio\\engine.bin", Blueprint("cAudioBlueprint", AudioBody()));
    Bin("Veld\\Stock\\Audio\\track.bin", Blueprint("cTrackSoundBlueprint", TrackSoundBody()));
    File("Veld\\Stock\\Audio\\engine.proxyxml", Proxy({"Veld\\Stock\\Audio\\Wav\\idle.wav", "Veld\\Stock\\Audio\\Wav\\run.wav"}));
    File("Veld\\Stock\\Audio\\a&b.proxyxml", Proxy({"Veld\\Stock\\Audio\\Wav\\ab.wav"}));
    File("Veld\\Stock\\Audio\\rumble.proxyxml", Proxy({"Veld\\Stock\\Audio\\Wav\\rumble.wav"}));
    for (const char* wav : {"idle", "run", "ab", "rumble"}) File(std::string("Veld\\Stock\\Audio\\Wav\\") + wav + ".wav");
    File("Veld\\Stock\\Engine\\wipers.ban");
    Bin("Veld\\Stock\\Engine\\body.GeoPcDx", Geometry({"[00]Textures\\body", "Textures\\roof"}));
    File("Veld\\Stock\\Engine\\Textures\\body.TgPcDx", "body");
    File("Veld\\Stock\\Engine\\Textures\\body_Wi.TgPcDx", "winter");
    File("Veld\\Stock\\Engine\\Textures\\roof.TgPcDx", "roof");
    Bin("Veld\\Stock\\Loft\\hedge.bin",
        Blueprint("cLoftBlueprint", Named("Hedge") + Element("CrossSectionID", "Veld\\Stock\\Loft\\hedge_section")));
    Bin("Veld\\Stock\\Loft\\hedge_section.XSec", Geometry({"Textures\\hedge"}));
    File("Veld\\Stock\\Loft\\Textures\\hedge.TgPcDx");
  }

  // The lines the audio and track-sound blueprints give.
  std::string AudioLines() const {
    return R_ + "Audio\\engine.proxyxml\r\n" + R_ + "Audio\\Wav\\idle.wav\r\n" + R_ + "Audio\\Wav\\run.wav\r\n" + R_ +
           "Audio\\gone.proxyxml Called by " + R_ + "Audio\\engine.bin\r\n" + R_ + "Audio\\a&b.proxyxml\r\n" + R_ +
           "Audio\\Wav\\ab.wav\r\n";
  }
  std::string TrackLines() const {
    return R_ + "Audio\\rumble.proxyxml\r\n" + R_ + "Audio\\Wav\\rumble.wav\r\n" + R_ + "Audio\\junction.proxyxml\r\n";
  }
  // The lists as the command makes them name the geometry as the blueprint does
  // ("body.geopcdx"); the report window shows it in the disk's letter case.
  static constexpr const char* kShownGeometry = "body.GeoPcDx";
  std::string ShowLines(const char* geometry = "body.geopcdx") const {
    return "Animation files used by engine.\r\nVeld\\Stock\\Anim\\wipers.ban\r\nVeld\\Stock\\Other\\doors.ban\r\n\r\n" +
           AudioLines() + TrackLines() + "Geometry of engine.\r\n" + R_ +
           "Engine\\" + geometry + "\r\nTextures of engine.\r\nTextures\\body.TgPcDx\r\nTextures\\roof.TgPcDx\r\n\r\n";
  }
  std::string MissingEngineLines(const char* geometry = "body.geopcdx") const {
    return R_ + "Engine\\engine.bin\r\n" + R_ + "Engine\\wipers.ban\r\n" + R_ + "Engine\\doors.ban\r\n\r\n" +
           R_ + "Audio\\engine.bin\r\n" + AudioLines() + R_ + "Audio\\track.bin\r\n" + TrackLines() + R_ +
           "Engine\\" + geometry + "\r\n" + R_ + "Engine\\Textures\\body.TgPcDx\r\n" + R_ +
           "Engine\\Textures\\roof.TgPcDx\r\n\r\n";
  }
  std::string MissingLoftLines() const {
    return R_ + "Loft\\hedge.bin\r\n" + R_ + "Loft\\hedge.bin\r\n" + R_ + "Loft\\hedge_section.XSec\r\n" + R_ +
           "Loft\\Textures\\hedge.TgPcDx\r\n\r\n";
  }

  frmAssets& OpenWith(const std::vector<std::string>& rows) {
    frmAssets& w = Open();
    for (const std::string& r : rows) w.VSFG1->AddItem(r + "\tYes\tx\tcEngineBlueprint\t1");
    for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, true);
    return w;
  }
  static std::string Shown() {
    if (!frmReport::IsLoaded() || !frmReport::Instance()->isVisible()) return "";
    return InternalPathsIn(frmReport::Instance()->Text());
  }
  static void HideReport() {
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
  }
  fs::path Package() const { return Program() / "NewPackage" / "Assets"; }
  void WriteList(const std::string& name, const std::string& text) {
    TempFolders::WriteFile(Program() / "Reports" / name, text);
  }

  // The lists' work as the window's thread runs it, in TempFiles.
  assets::ReportWork Work() {
    return assets::WorkOnWindowThread(root_, Internal(Program() / "TempFiles") + "\\");
  }

  std::string root_, R_;
};

// ---- the two lists -------------------------------------------------------------------------

TEST_F(AssetFiles, BothListsOfTheFixtureInTheirOrder) {
  Fixture();
  // Work files left by another command are never read in place of the real ones.
  TempFolders::WriteFile(Program() / "TempFiles" / "body.xml", Geometry({"Textures\\stale"}));
  TempFolders::WriteFile(Program() / "TempFiles" / "body.bin", "stale");
  TempFolders::WriteFile(Program() / "TempFiles" / "engine.xml", Blueprint("cEngineBlueprint", Named("Stale")));
  std::string show;
  EXPECT_TRUE(assets::AssetFileLines(AssetFilesList::Show, R_ + "Engine\\engine.bin", Work(), show));
  EXPECT_EQ(show, ShowLines());
  std::string missing;
  EXPECT_TRUE(assets::AssetFileLines(AssetFilesList::Missing, R_ + "Engine\\engine.bin", Work(), missing));
  EXPECT_EQ(missing, MissingEngineLines());
  // A loft without geometry: the warning's case in Show, the loft lines in Missing.
  std::string loft;
  EXPECT_FALSE(assets::AssetFileLines(AssetFilesList::Show, R_ + "Loft\\hedge.bin", Work(), loft));
  EXPECT_EQ(loft, "");
  EXPECT_FALSE(assets::AssetFileLines(AssetFilesList::Missing, R_ + "Loft\\hedge.bin", Work(), loft));
  EXPECT_EQ(loft, MissingLoftLines());
  // The work files of the blueprints and audio blueprints are gone; the geometry's XML stays.
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "engine.xml"));
  EXPECT_FALSE(fs::exists(Program() / "TempFiles" / "track.xml"));
  EXPECT_TRUE(fs::exists(Program() / "TempFiles" / "body.xml"));
}

TEST_F(AssetFiles, EndOfTheListsAndTheirEmptyReports) {
  EXPECT_EQ(assets::FinishedAssetFiles(AssetFilesList::Show, ""), "No errors found");
  EXPECT_EQ(assets::FinishedAssetFiles(AssetFilesList::Show, "a\r\n"), "a\r\n");
  EXPECT_EQ(assets::FinishedAssetFiles(AssetFilesList::Missing, ""), "");
  EXPECT_EQ(assets::FinishedAssetFiles(AssetFilesList::Missing, "a\r\n"), "a\r\n\r\n+++\r\n");
}

// Values never carry over: a sound component without a proxy name, a proxy entry
// without a file name, and a track-sound blueprint naming nothing add no line.
TEST_F(AssetFiles, MissingElementsAddNoLineOfAnEarlierValue) {
  Bin("Veld\\Stock\\Audio\\odd.bin",
      Blueprint("cAudioBlueprint", Wrapped("SoundComponent", Element("ProxyName", "Veld\\Stock\\Audio\\p")) +
                                       Wrapped("SoundComponent", Element("Other", "none")) +
                                       "\t\t\t<cTrackSoundBlueprint>\r\n" + Element("Unrelated", "x") +
                                       "\t\t\t</cTrackSoundBlueprint>\r\n"));
  File("Veld\\Stock\\Audio\\p.proxyxml", "<Pathname><Other>y</Other></Pathname><Pathname><Filename></Filename></Pathname>");
  std::string lines;
  assets::AudioFileLines(R_ + "Audio\\odd.bin", Work(), lines);
  EXPECT_EQ(lines, R_ + "Audio\\p.proxyxml\r\n");
  // An audio blueprint that is not there adds nothing.
  lines.clear();
  assets::AudioFileLines(R_ + "Audio\\none.bin", Work(), lines);
  EXPECT_EQ(lines, "");
}

// ---- the window: Show files used by Asset ------------------------------------------------

TEST_F(AssetFiles, ShowFilesUsedByAssetFromTheMenu) {
  Fixture();
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\engine.bin\tEngine", "Veld\t \tx.bin\tBlank",
                           "Veld\tStock\tNAME.bin\tname", "Veld\tStock\tLoft\\hedge.bin\tHedge"});
  ASSERT_TRUE(w.Entry("mnuSFA")->isEnabled());
  w.SharedReport() = "left by another command\r\n";
  {
    ui::Script script;
    script.Answer(ui::vbOK, "did not have an associated .GeoPcDx file");
    w.Entry("mnuSFA")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(Shown(), ShowLines(kShownGeometry));
  // A line naming two files shows each natively, on its own.
  const std::string shown = frmReport::Instance()->Text();
  EXPECT_NE(shown.find(paths::DisplayText(R_ + "Audio\\gone.proxyxml") + " Called by " +
                       paths::DisplayText(R_ + "Audio\\engine.bin") + "\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find(":/"), std::string::npos) << shown;
  EXPECT_TRUE(w.SharedReport().empty());
  EXPECT_EQ(AssetItemName, "Hedge");
  EXPECT_EQ(w.State().strFileStem, "hedge.");
  EXPECT_FALSE(w.Scanning());

  // Rows that add nothing: the report "No errors found".
  HideReport();
  w.VSFG1->SetRows(1);
  w.VSFG1->AddItem("Veld\t\tx.bin\tBlank\tYes\tx\tc\t1");
  w.VSFG1->SetIsSelected(1, true);
  w.Entry("mnuSFA")->trigger();
  EXPECT_EQ(Shown(), "No errors found");
  // The heading alone: the message, and no report.
  HideReport();
  w.VSFG1->SetRows(1);
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You do not appear to have added any items");
    w.Entry("mnuSFA")->trigger();
  }
  EXPECT_EQ(Shown(), "");
}

// The walk runs as a job; with a converter program each conversion is run by the
// window's thread when the job asks, and the report and its warning are the built-in
// codec's.
TEST_F(AssetFiles, AConverterProgramGivesTheSameFilesUsed) {
  Fixture();
  frmAssets& w = OpenWith({"Veld\tStock\tEngine\\engine.bin\tEngine", "Veld\tStock\tLoft\\hedge.bin\tHedge"});
  auto show = [&] {
    HideReport();
    ui::Script script;
    script.Answer(ui::vbOK, "did not have an associated .GeoPcDx file");  // the loft's
    w.Entry("mnuSFA")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
    return Shown();
  };
  const std::string builtIn = show();
  ASSERT_EQ(builtIn, ShowLines(kShownGeometry));
  FaultyConverter program(Program(), FaultyConverter::Fault::Garbage, 0);
  EXPECT_EQ(show(), builtIn);
  EXPECT_GE(program.Calls(), 4) << "the blueprints, the audio blueprints and the geometry";
}

// ---- the whole road of the missing-assets list -------------------------------------------

TEST_F(AssetFiles, ProcessSaveAndPackageAsANewUserWould) {
  Fixture();
  Bin("Veld\\Stock\\Wagons\\A\\hta.bin", Blueprint("cWagonBlueprint", Named("HTA")));
  Bin("Veld\\Stock\\Wagons\\B\\hta.bin", Blueprint("cWagonBlueprint", Named("HTA")));
  WriteList("MissingAssets.csv", R_ + "Engine\\engine.bin\r\n\r\n\r\n" + R_ + "Loft\\hedge.bin\r\n\r\n" + R_ +
                                     "Wagons\\hta.bin\r\n");
  frmAssets& w = Open();
  ASSERT_FALSE(w.Command19->isHidden());
  ASSERT_FALSE(w.Command21->isHidden());
  w.Command19->click();
  ASSERT_EQ(w.VSFG1->Rows(), 5) << "the engine, the loft and the wagon found twice";
  EXPECT_EQ(w.VSFG1->SelectedRows(), 4);
  EXPECT_FALSE(w.State().missingAssetsMode);
  const std::string list = Shown();
  // A wagon without geometry: its path, then the loft lister's own line for it.
  const std::string a = R_ + "Wagons\\A\\hta.bin\r\n" + R_ + "Wagons\\A\\hta.bin\r\n";
  const std::string b = R_ + "Wagons\\B\\hta.bin\r\n" + R_ + "Wagons\\B\\hta.bin\r\n";
  const std::string head = MissingEngineLines(kShownGeometry) + MissingLoftLines();
  EXPECT_TRUE(list == head + a + b + "\r\n+++\r\n" || list == head + b + a + "\r\n+++\r\n") << list;

  {
    ui::Script script;
    script.File(Internal(Program() / "Reports" / "MissingFiles.txt"));
    frmReport::Instance()->Command2_Click();
  }
  ASSERT_TRUE(fs::exists(Program() / "Reports" / "MissingFiles.txt"));
  w.Command21->click();
  const fs::path P = Package() / "Veld" / "Stock";
  for (const char* f : {"Engine/engine.bin", "Engine/wipers.ban", "Engine/body.GeoPcDx", "Engine/Textures/body.TgPcDx",
                        "Engine/Textures/body_Wi.tgpcdx", "Engine/Textures/roof.TgPcDx", "Audio/engine.bin",
                        "Audio/engine.proxyxml", "Audio/Wav/idle.wav", "Audio/Wav/run.wav", "Audio/a&b.proxyxml",
                        "Audio/Wav/ab.wav", "Audio/track.bin", "Audio/rumble.proxyxml", "Audio/Wav/rumble.wav",
                        "Loft/hedge.bin", "Loft/hedge_section.XSec", "Loft/Textures/hedge.TgPcDx",
                        "Wagons/A/hta.bin", "Wagons/B/hta.bin"})
    EXPECT_TRUE(fs::is_regular_file(P / f)) << f;
  EXPECT_EQ(TempFolders::ReadFile(P / "Engine/Textures/body_Wi.tgpcdx"), "winter");
  EXPECT_FALSE(fs::exists(P / "Engine/Textures/body_Au.tgpcdx"));
  EXPECT_FALSE(fs::exists(P / "Engine/doors.ban")) << "a listed file that is not there is passed over";
  // The "Called by" line names no file inside the package: nothing of it is made.
  size_t entries = 0;
  for (const auto& e : fs::recursive_directory_iterator(Package())) {
    ++entries;
    EXPECT_EQ(e.path().string().find("Called by"), std::string::npos) << e.path();
  }
  EXPECT_GT(entries, 20u);

  // A second run overwrites the copies and leaves whatever else the tree holds.
  TempFolders::WriteFile(P / "Engine/engine.bin", "changed");
  TempFolders::WriteFile(Package() / "mine.txt", "kept");
  w.Command21->click();
  EXPECT_EQ(TempFolders::ReadFile(P / "Engine/engine.bin"), TempFolders::ReadFile(At("Veld\\Stock\\Engine\\engine.bin")));
  EXPECT_EQ(TempFolders::ReadFile(Package() / "mine.txt"), "kept");
}

// While Process runs the window's commands and grid presses wait; Stop ends it between
// lines, keeping the rows found, and no list is shown.
TEST_F(AssetFiles, StopEndsProcessBetweenLinesAndInputWaitsMeanwhile) {
  for (const char* f : {"A", "B", "C"})
    Bin(std::string("Veld\\Stock\\") + f + "\\item.bin", Blueprint("cSceneryBlueprint", Named(f)));
  WriteList("MissingAssets.csv", R_ + "A\\item.bin\r\n" + R_ + "B\\item.bin\r\n" + R_ + "C\\item.bin\r\n");
  frmAssets& w = Open();
  bool gridPressed = false;
  QObject::connect(w.VSFG1, &FlexGrid::MouseDown, [&] { gridPressed = true; });
  bool stopEnabled = false;
  w.RowAdded = [&](long row) {
    if (row != 1) return;
    stopEnabled = w.cmdStop->isEnabled() && w.Scanning();
    Click(w.VSFG1->View()->viewport());  // held back
    Click(w.Command5);                   // held back: the list is not cleared
    Click(w.cmdStop);
  };
  w.Command19->click();
  EXPECT_TRUE(stopEnabled);
  EXPECT_FALSE(gridPressed);
  EXPECT_EQ(w.VSFG1->Rows(), 2) << "the first line's row stays; the later lines were not scanned";
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(w.State().missingAssetsMode);
  EXPECT_FALSE(w.Scanning());
  // Package waits the same way and its Stop ends it between lines.
  WriteList("MissingFiles.txt", R_ + "A\\item.bin\r\n" + R_ + "B\\item.bin\r\n");
  // The copying runs on a worker: after its first line it waits for the Stop the window
  // takes meanwhile, so Stop lands between the lines whatever the worker's pace.
  bool held = false;
  QTimer::singleShot(0, [&] {
    held = w.Scanning();
    Click(w.cmdStop);
  });
  std::thread::id copier;
  w.PackageLineDone = [&copier](long line, const std::atomic<bool>& stop) {
    copier = std::this_thread::get_id();
    for (int waited = 0; line == 1 && !stop && waited < 5000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  w.Command21->click();
  w.PackageLineDone = nullptr;
  EXPECT_TRUE(held);
  EXPECT_NE(copier, std::thread::id()) << "the copying reached its first line";
  EXPECT_NE(copier, std::this_thread::get_id()) << "the files are copied off the window's thread";
  EXPECT_TRUE(fs::exists(Package() / "Veld/Stock/A/item.bin"));
  EXPECT_FALSE(fs::exists(Package() / "Veld/Stock/B/item.bin"));
}

// A list saved as UTF-8 (by a spreadsheet, or by this program for a name 1252 lacks) is
// read as UTF-8: its names, written either way, are found; a listed file found nowhere
// is named to the user, never passed over unseen.
TEST_F(AssetFiles, ProcessReadsAUtf8ListAndNamesWhatItDoesNotFind) {
  const std::string wagon = reinterpret_cast<const char*>(u8"Śódź wagon.bin");
  const std::string e = reinterpret_cast<const char*>(u8"é.bin");
  Bin("Veld\\Stock\\Wagons\\" + wagon, Blueprint("cWagonBlueprint", Named("Wagon")));
  Bin("Veld\\Stock\\Wagons\\" + e, Blueprint("cWagonBlueprint", Named("E")));
  const std::string shownFolder = At("Veld\\Stock\\Wagons").string();
  WriteList("MissingAssets.csv", shownFolder + "/" + wagon + "\r\n" + R_ + "Wagons\\" + e + "\r\n" + shownFolder +
                                     "/gone.bin\r\n");
  frmAssets& w = Open();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "gone.bin");
    w.Command19->click();
    EXPECT_EQ(script.Remaining(), 0u) << "the file not found is named";
    ASSERT_EQ(script.Shown().size(), 1u);
    const std::string told = script.Shown()[0].text;
    EXPECT_NE(told.find(shownFolder + "/gone.bin"), std::string::npos) << told;
    EXPECT_EQ(told.find("wagon"), std::string::npos) << told;
  }
  std::vector<std::string> found;
  for (long r = 1; r < w.VSFG1->Rows(); ++r) found.push_back(w.VSFG1->TextMatrix(r, 2));
  std::vector<std::string> listed = {cp1252::FromUtf8("Wagons\\" + e), cp1252::FromUtf8("Wagons\\" + wagon)};
  std::sort(found.begin(), found.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(found, listed);
}

TEST_F(AssetFiles, MissingInputFilesAreToldAndNothingIsMade) {
  frmAssets& w = Open();
  EXPECT_TRUE(w.Command19->isHidden()) << "no missing-assets list: no buttons";
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Reports\\MissingAssets.csv");
    w.Command19_Click();
    script.Answer(ui::vbOK, "Reports\\MissingFiles.txt");
    w.Command21_Click();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_FALSE(fs::exists(Program() / "NewPackage"));
  EXPECT_EQ(w.VSFG1->Rows(), 1);
}

TEST_F(AssetFiles, AnEndMarkerOnTheFirstLineCopiesNothing) {
  Fixture();
  WriteList("MissingFiles.txt", "+++\r\n" + R_ + "Engine\\engine.bin\r\n");
  frmAssets& w = Open();
  w.Command21_Click();
  EXPECT_TRUE(fs::is_directory(Package()));
  EXPECT_TRUE(fs::is_empty(Package()));
}

// Each destination lies inside the package, below the folder after the simulator's own
// Assets folder; no other folder named Assets is read.
TEST_F(AssetFiles, PackageFoldersStayInsideThePackage) {
  const std::string sim = SimulatorPath;
  struct Case {
    std::string line;
    std::optional<std::string> folder;
  } cases[] = {
      {sim + "\\Assets\\Kuju\\RS\\Textures\\a.TgPcDx", "Kuju\\RS\\Textures"},
      {sim + "\\assets\\Kuju\\RS\\a.bin", "Kuju\\RS"},
      {"Z:\\Other\\MyAssets\\Assets\\Kuju\\RS\\a.bin", std::nullopt},  // another Assets folder
      {"Z:\\Other\\MyAssets\\Kuju\\a.bin", std::nullopt},
      {"Assets\\Kuju\\a.bin", std::nullopt},
      {sim + "Assets\\Kuju\\a.bin", std::nullopt},
      {sim + "\\Assets\\a.bin", ""},
      {sim + "\\Assets\\..\\..\\etc\\a.bin", std::nullopt},
      {sim + "\\Assets\\Kuju\\..\\..\\a.bin", std::nullopt},
      {sim + "\\Assets\\Kuju\\C:\\a.bin", std::nullopt},
      {sim + "\\Assets\\\\Kuju\\a.bin", std::nullopt},
      {sim + "\\Assets\\Kuju\\a.proxyxml Called by " + sim + "\\Assets\\Kuju\\b.bin", std::nullopt},
      {sim + "\\Assets\\Kuju\\..", std::nullopt},
      {"Textures\\a.TgPcDx", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(assets::PackageFolderOf(c.line, sim), c.folder) << c.line;

  // Refused lines are passed over; the good ones around them are copied. A file in any
  // other folder named Assets never reaches the package.
  File("Kuju\\RS\\a.bin", "a");
  TempFolders::WriteFile(Sim() / "outside.bin", "outside");
  TempFolders::WriteFile(folders_.Root() / "Elsewhere" / "Assets" / "secret.txt", "secret");
  const assets::PackageCount n = assets::PackageListedFiles(
      sim + "\\Assets\\..\\outside.bin\r\n" + sim + "\\Assets\\Kuju\\RS\\a.bin\n" + sim + "\\Assets\\Kuju\\RS\\gone.bin\r\n" +
          Internal(folders_.Root() / "Elsewhere" / "Assets" / "secret.txt") + "\r\n",
      Internal(Package()), sim);
  EXPECT_EQ(n.listed, 4);
  EXPECT_EQ(n.copied, 1);
  EXPECT_EQ(n.skipped, 3);
  EXPECT_FALSE(fs::exists(Package() / "secret.txt"));
  EXPECT_TRUE(fs::is_regular_file(Package() / "Kuju/RS/a.bin"));
  EXPECT_FALSE(fs::exists(Program() / "NewPackage" / "outside.bin"));
  EXPECT_FALSE(fs::exists(Package() / "outside.bin"));
}

TEST_F(AssetFiles, StopEndsThePackageBetweenLines) {
  File("Kuju\\RS\\a.bin");
  File("Kuju\\RS\\b.bin");
  const std::string sim = SimulatorPath;
  int lines = 0;
  const assets::PackageCount n = assets::PackageListedFiles(
      sim + "\\Assets\\Kuju\\RS\\a.bin\r\n" + sim + "\\Assets\\Kuju\\RS\\b.bin\r\n", Internal(Package()), sim,
      [&] { return ++lines < 1; });
  EXPECT_TRUE(n.stopped);
  EXPECT_EQ(n.copied, 1);
  EXPECT_FALSE(fs::exists(Package() / "Kuju/RS/b.bin"));
}

}  // namespace

namespace {

// The demo folder as a new user tries it: its sample list processed, the list saved
// from the report window and packaged; the package holds every file the list names
// that exists, with the seasonal variants of its textures.
TEST_F(AssetFiles, TheDemoPackageHoldsEveryFileItsListedAssetsNeed) {
  const demo::Summary summary = demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
  WriteList("MissingAssets.csv", summary.missingAssetsList);
  frmAssets& w = Open();
  w.Command19->click();
  EXPECT_EQ(w.VSFG1->Rows(), 5);
  const std::string list = Shown();
  ASSERT_NE(list.find("\r\n+++\r\n"), std::string::npos) << list;
  {
    ui::Script script;
    script.File(Internal(Program() / "Reports" / "MissingFiles.txt"));
    frmReport::Instance()->Command2_Click();
  }
  w.Command21->click();

  const std::string assets = root_;
  size_t checked = 0;
  std::istringstream lines(list.substr(0, list.find("\r\n+++\r\n")));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.find(" Called by ") != std::string::npos) continue;
    ASSERT_EQ(line.rfind(assets, 0), 0u) << line;
    std::string relative = line.substr(assets.size());
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!fs::exists(paths::ToNative(line))) continue;
    EXPECT_TRUE(fs::is_regular_file(Package() / relative)) << relative;
    ++checked;
  }
  EXPECT_GE(checked, 20u);
  const fs::path P = Package() / "Kuju" / "RailSimulator";
  const fs::path loco = P / "RailVehicles/Diesel/Class66/Default";
  for (const fs::path& f : {loco / "Engine/class66.bin", loco / "Engine/wipers.ban", loco / "Engine/doors.ban",
                            loco / "Audio/EngineSounds.bin", loco / "Audio/Engine.proxyxml",
                            loco / "Audio/Wav/EngineIdle.wav", loco / "Audio/Horn.proxyxml", loco / "Audio/Wav/Horn.wav",
                            loco / "Engine/Textures/class66_body.TgPcDx", loco / "Engine/Textures/class66_body_Wi.tgpcdx",
                            loco / "Engine/Textures/class66_body_Sp.tgpcdx", P / "RailNetwork/Track/Audio/TrackSounds.bin",
                            P / "RailNetwork/Track/Audio/Tingle.proxyxml", P / "RailNetwork/Track/Audio/Wav/Derailment.wav",
                            P / "Loft/Hedge1.bin", P / "Loft/Hedge1_section.XSec"})
    EXPECT_TRUE(fs::is_regular_file(f)) << f;
}

}  // namespace

// A blueprint whose audio blueprint, proxies, sound files, shape and textures are named
// in any script (UTF-8, a character reference, an entity) lists each by its own name, so
// a package takes the files the simulator loads; only the truly missing proxy is called
// missing.
TEST_F(AssetFiles, FilesNamedInAnyScriptAreListedByTheirOwnNames) {
  const std::string lodz = scriptnames::kLodz, wagon = scriptnames::kWagon;
  const std::string sound = "d\xC5\xBAwi\xC4\x99k", shape = "kszta\xC5\x82t";                // dźwięk, kształt
  const std::string gone = scriptnames::kGone;
  const std::string kit = "Veld\\" + lodz + "\\";
  Bin(kit + "Wagon\\wagon.bin",
      Blueprint("cWagonBlueprint", Named("Wagon") + Triple("SoundBlueprint", "Veld", lodz, "Audio\\" + sound + ".xml") +
                                       Element("GeometryID", kit + "Wagon\\[00]" + shape)));
  Bin(kit + "Audio\\" + sound + ".bin",
      Blueprint("cAudioBlueprint", Wrapped("SoundComponent", Element("ProxyName", kit + "Audio\\&#x8CA8;&#36554;")) +
                                       Wrapped("SoundComponent", Element("ProxyName", kit + "Audio\\" + gone))));
  File(kit + "Audio\\" + wagon + ".proxyxml", Proxy({kit + "Audio\\Wav\\Coal &amp; \xC3\xB3.wav"}));
  File(kit + "Audio\\Wav\\Coal & \xC3\xB3.wav");
  Bin(kit + "Wagon\\" + shape + ".GeoPcDx", Geometry({"[00]Tekstury\\" + wagon, "Tekstury\\&#x141;ask"}));
  File(kit + "Wagon\\Tekstury\\" + wagon + ".TgPcDx");
  File(kit + "Wagon\\Tekstury\\\xC5\x81" "ask.TgPcDx");
  const std::string a = root_ + cp1252::FromUtf8(kit);
  const std::string audio = a + "Audio\\" + cp1252::FromUtf8(sound) + ".bin";
  std::string missing;
  EXPECT_TRUE(assets::AssetFileLines(AssetFilesList::Missing, a + "Wagon\\wagon.bin", Work(), missing));
  EXPECT_EQ(missing, a + "Wagon\\wagon.bin\r\n" + audio + "\r\n" + a + "Audio\\" + cp1252::FromUtf8(wagon) +
                         ".proxyxml\r\n" + a + "Audio\\Wav\\Coal & \xF3.wav\r\n" + a + "Audio\\" + cp1252::FromUtf8(gone) +
                         ".proxyxml Called by " + audio + "\r\n" + a + "Wagon\\" + cp1252::FromUtf8(shape) +
                         ".geopcdx\r\n" + a + "Wagon\\Tekstury\\" + cp1252::FromUtf8(wagon) + ".TgPcDx\r\n" + a +
                         "Wagon\\Tekstury\\" + cp1252::FromUtf8("\xC5\x81" "ask") + ".TgPcDx\r\n\r\n");
}
