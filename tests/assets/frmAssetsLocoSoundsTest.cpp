#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "assets/ChildStockFixture.h"
#include "assets/LocoFixtures.h"
#include "assets/LocoSoundEdits.h"
#include "assets/SoundFixtures.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;
using namespace locofixtures;
using soundfixtures::Count;
using soundfixtures::ValueOf;

namespace {

const std::string kModern = "Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\BG_Modern";
const std::string kRefused = "This Loco file appears to have already been modified.";

// A Class 43 power car: the names, numbers and references the HST command changes.
LocoParts Hst() {
  LocoParts p;
  p.children = {
      stockfixtures::Child("Horn", kDiesel + "Class 43\\Class 43 Horn Sound.xml", 0.0),
      stockfixtures::Child("EngineSound", kDiesel + "RA_Class 43_MTU\\Class 43 Engine Sound MTU.xml", 0.0),
      stockfixtures::Child("CabSound", kDiesel + "Class 43\\Class 43 Cab Sound New.xml", 0.0),
  };
  p.extra = Element("Sound", "Class 43 mtu MTU Mtu") + Element("Offset", "2.54521") + Element("Other", "12.545219") +
            Element("Simulation", "RailVehicles\\Diesel\\HST\\Default\\Simulation\\HST Engine Simulation.xml");
  return p;
}

// The identifier of the child entry named `name`.
std::string IdOf(const std::string& xml, const std::string& name) {
  const size_t child = xml.find(">" + name + "</ChildName>");
  if (child == std::string::npos) return "";
  const size_t open = xml.rfind("<cEntityContainerBlueprint-sChild", child);
  std::smatch m;
  const std::string tag = xml.substr(open, xml.find('>', open) - open);
  return std::regex_search(tag, m, std::regex("d:id=\"([0-9]+)\"")) ? m[1].str() : "";
}

class LocoSounds : public AssetWindowTest {
 protected:
  void SetUp() override { SetUpWith({"Templates", "Occlusions"}); }
  void TearDown() override {
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    AssetWindowTest::TearDown();
  }
  static std::string Report() {
    if (!frmReport::IsLoaded() || !frmReport::Instance()->isVisible()) return "";
    return frmReport::Instance()->Text();
  }
  // Chooses the entry from the window's menu: its confirmation, `more`, then `closing`.
  static void Choose(frmAssets& w, const std::string& entry, const std::function<void(ui::Script&)>& more = {},
                     const std::string& closing = "text 445") {
    ui::Script script;
    script.Answer(ui::vbOK, entry.starts_with("mnuAdd") ? "text 547\r\ntext 54" : "text 529\r\ntext");
    if (more) more(script);
    if (!closing.empty()) script.Answer(ui::vbOK, closing);
    QAction* action = w.Entry(entry);
    ASSERT_TRUE(action && action->isEnabled()) << entry;
    action->trigger();
    EXPECT_EQ(script.Remaining(), 0u) << entry;
  }
  frmAssets& OpenLocos(const std::vector<std::pair<std::string, std::string>>& locos) {
    std::vector<std::string> rows;
    for (const auto& [file, xml] : locos) {
      Stock("Veld\\Locos\\" + file, xml);
      rows.push_back(Row(" Veld ", "Locos  ", file));
    }
    frmAssets& w = Open(rows);
    SelectAll(w);
    return w;
  }
};

}  // namespace

TEST_F(LocoSounds, Class37SoundsFromTheMenuAndASecondRunIsRefused) {
  frmAssets& w = OpenLocos({{"a.bin", Loco(Class(37))}, {"b.bin", Loco(Class(37))}});
  Choose(w, "mnuSnd37");
  std::set<std::string> ids;
  for (const char* f : {"a.bin", "b.bin"}) {
    SCOPED_TRACE(f);
    const std::string xml = Xml("Veld\\Locos\\" + std::string(f));
    EXPECT_EQ(ValueOf(xml, "ExpertRemapper"), "TwoTone_Expert");
    EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), "AP\\C37P\\Audio\\RailNetwork\\Class 37 Bogie");
    const std::vector<std::string> horn = MatrixOf(xml, "Horn");
    ASSERT_EQ(horn.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(horn.begin() + 12, horn.end()),
              (std::vector<std::string>{"0.5", "4.9533", "9.4107", "1"}));
    EXPECT_EQ(ControlNames(xml), (std::vector<std::string>{"Regulator", "Reverser", "Horn", "Bell"}));
    EXPECT_EQ(AppliesToConsist(xml, "Regulator"), "eTrue");
    EXPECT_EQ(AppliesToConsist(xml, "Reverser"), "eTrue");
    EXPECT_EQ(AppliesToConsist(xml, "Horn"), "eFalse");
    EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"Horn", "EngineSound", "EngineSound2", "Exhaust"}));
    // The new entry names the grid row's trimmed provider and product.
    EXPECT_EQ(ChildValue(xml, "EngineSound2", "Provider"), "Veld");
    EXPECT_EQ(ChildValue(xml, "EngineSound2", "Product"), "Locos");
    EXPECT_EQ(ChildValue(xml, "EngineSound2", "BlueprintID d:type"),
              "Audio\\RailVehicles\\Diesel\\Class37\\Class 37 Engine Sound 2.xml");
    const std::vector<std::string> child = MatrixOf(xml, "EngineSound2");
    ASSERT_EQ(child.size(), 16u);
    EXPECT_EQ(child[13], "2.50444");
    EXPECT_EQ(child[14], "-1.03766");
    EXPECT_TRUE(std::regex_match(IdOf(xml, "EngineSound2"), std::regex("[1-9][0-9]{8}")));
    ids.insert(IdOf(xml, "EngineSound2"));
    EXPECT_EQ(Backups("Veld\\Locos\\" + std::string(f)), 1u);
  }
  EXPECT_EQ(ids.size(), 2u);

  // A second run refuses each blueprint with the message and leaves it and its backups;
  // that is no failure: the command's own closing text follows.
  const std::string a = Bytes("Veld\\Locos\\a.bin");
  Choose(w, "mnuSnd37", [](ui::Script& s) { s.Answer(ui::vbOK, kRefused).Answer(ui::vbOK, kRefused); }, "text 445");
  EXPECT_EQ(Bytes("Veld\\Locos\\a.bin"), a);
  EXPECT_EQ(Backups("Veld\\Locos\\a.bin"), 1u);
  EXPECT_EQ(Report(), "");
}

TEST_F(LocoSounds, Class47SoundsFromTheMenuAndASecondRunSkipsInSilence) {
  LocoParts belled = Class(47);
  belled.extra = Element("Note", "Bellows");
  frmAssets& w = OpenLocos({{"a.bin", Loco(Class(47))}, {"b.bin", Loco(belled)}});
  Choose(w, "mnuCL47");
  const std::string xml = Xml("Veld\\Locos\\a.bin");
  EXPECT_EQ(ChildNames(xml),
            (std::vector<std::string>{"Horn", "EngineSound", "EngineSound2", "EngineSound3", "EngineCabSound", "Exhaust"}));
  std::set<std::string> ids;
  for (const char* child : {"EngineSound2", "EngineSound3", "EngineCabSound"}) ids.insert(IdOf(xml, child));
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids.count(""), 0u);
  EXPECT_EQ(ChildValue(xml, "EngineCabSound", "BlueprintID d:type"),
            "Audio\\RailVehicles\\Diesel\\Class 47\\Class 47 Engine Cab Sound.xml");
  EXPECT_EQ(MatrixOf(xml, "EngineCabSound")[13], "2.6865");
  EXPECT_EQ(MatrixOf(xml, "EngineCabSound")[14], "-8.95135");
  EXPECT_EQ(MatrixOf(xml, "Horn")[14], "9.7");
  EXPECT_EQ(ControlNames(xml), (std::vector<std::string>{"Regulator", "Reverser", "Horn", "Bell"}));
  EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), "AP\\C47P\\Audio\\RailNetwork\\Class 47 Bogie");
  EXPECT_EQ(ValueOf(xml, "ExpertRemapper"), "TwoTone_Expert");
  EXPECT_EQ(AppliesToConsist(xml, "Reverser"), "eTrue");
  // "Bellows" is bell enough for this command.
  EXPECT_EQ(ControlNames(Xml("Veld\\Locos\\b.bin")), (std::vector<std::string>{"Regulator", "Reverser", "Horn"}));

  const std::string a = Bytes("Veld\\Locos\\a.bin"), b = Bytes("Veld\\Locos\\b.bin");
  Choose(w, "mnuCL47", {}, "text 445");
  EXPECT_EQ(Bytes("Veld\\Locos\\a.bin"), a);
  EXPECT_EQ(Bytes("Veld\\Locos\\b.bin"), b);
  EXPECT_EQ(Backups("Veld\\Locos\\a.bin"), 1u);
}

TEST_F(LocoSounds, HstSoundsFromTheMenuAndASecondRunMovesNothing) {
  LocoParts guarded = Hst();
  guarded.controls.push_back(stockfixtures::FlagControl("GuardSignal", "eFalse"));
  frmAssets& w = OpenLocos({{"a.bin", Loco(Hst())}, {"b.bin", Loco(guarded)}});
  Choose(w, "mnuHST");
  const std::string xml = Xml("Veld\\Locos\\a.bin");
  EXPECT_EQ(ValueOf(xml, "Sound"), "Class 43 MTU");
  EXPECT_EQ(ChildValue(xml, "EngineSound", "BlueprintID d:type"),
            "Audio\\RailVehicles\\Diesel\\Class 43\\Class 43 Engine Sound MTU.xml");
  EXPECT_EQ(ChildValue(xml, "CabSound", "BlueprintID d:type"), kDiesel + "Class 43\\Class 43 Cab Sound MTU.xml");
  EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), "AP\\C43MTUP\\Audio\\RailNetwork\\Bogies\\Class 43 Bogie");
  EXPECT_EQ(ValueOf(xml, "Offset"), "0");
  EXPECT_EQ(ValueOf(xml, "Other"), "12.545219");
  EXPECT_EQ(ValueOf(xml, "Simulation"), "RailVehicles\\Diesel\\HST\\FGW\\Simulation\\HST Engine Simulation.xml");
  // The first "0" after the horn's fourteenth element: the next child's second value.
  EXPECT_EQ(MatrixOf(xml, "EngineSound")[1], "8.8");
  EXPECT_EQ(Count(xml, ">8.8<"), 1u);
  EXPECT_EQ(ControlNames(xml), (std::vector<std::string>{"Regulator", "Reverser", "Horn", "GuardSignal", "DoorsOpenClose"}));
  // A blueprint that has the guard's signal gets no second set of controls.
  EXPECT_EQ(Count(Xml("Veld\\Locos\\b.bin"), ">GuardSignal<"), 1u);

  // The second run finds nothing of its replacements to make: the blueprint is written
  // back with a new backup all the same, and no second set of controls comes in.
  Choose(w, "mnuHST", {}, "text 445");
  EXPECT_EQ(ControlNames(Xml("Veld\\Locos\\a.bin")), ControlNames(xml));
  EXPECT_EQ(Backups("Veld\\Locos\\a.bin"), 2u);
}

// A blueprint without a place one of the edits needs is named in the report and left
// byte for byte; the others of the run still change.
TEST_F(LocoSounds, ABlueprintLackingAPlaceIsLeftAndReported) {
  LocoParts noHorn = Class(37), noEngine47 = Class(47), noControls = Hst();
  noHorn.children.erase(noHorn.children.begin());
  noEngine47.children.erase(noEngine47.children.begin() + 1);
  noControls.controls.clear();
  struct Case {
    const char* entry;
    std::string good, lacking, why;
  };
  const std::vector<Case> cases = {
      {"mnuSnd37", Loco(Class(37)), Loco(noHorn), "the elements that follow its \"Horn Sound.xml\" reference"},
      {"mnuCL47", Loco(Class(47)), Loco(noEngine47), "child entry holding \"Class 47 Engine Sound\""},
      {"mnuHST", Loco(Hst()), Blueprint("cEngineBlueprint", Element("Name", "x") + "\t\t\t<ControlValues/>\r\n"),
       "\"</ControlValues>\" element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(At("Veld\\Locos"));
    frmAssets& w = OpenLocos({{"good.bin", c.good}, {"lacking.bin", c.lacking}});
    const std::string before = Bytes("Veld\\Locos\\lacking.bin");
    Choose(w, c.entry, {},
           "These 1 file(s) were left as they were:\r\n" +
               paths::DisplayText(Internal(At("Veld\\Locos\\lacking.bin"))) + "\r\n    It has no " + c.why + ".");
    EXPECT_EQ(Report(), "\r\nlacking. was left unchanged: it has no " + c.why + ".");
    EXPECT_EQ(Bytes("Veld\\Locos\\lacking.bin"), before);
    EXPECT_EQ(Backups("Veld\\Locos\\lacking.bin"), 0u);
    EXPECT_EQ(Backups("Veld\\Locos\\good.bin"), 1u);
    EXPECT_EQ(w.SharedReport(), "");
    frmReport::Instance()->hide();
    CloseForGood(&w);
  }
}

// A template a row needs but missing ends the command with its name before that row is
// written: the rows before stay changed, no closing message, the cache stays.
TEST_F(LocoSounds, AMissingTemplateEndsTheCommandBeforeTheRowIsWritten) {
  LocoParts bell37 = Class(37), bell47 = Class(47), guarded = Hst();
  bell37.controls.push_back(stockfixtures::FlagControl("Bell", "eFalse"));
  bell47.controls.push_back(stockfixtures::FlagControl("Bell", "eFalse"));
  guarded.controls.push_back(stockfixtures::FlagControl("GuardSignal", "eFalse"));
  struct Case {
    const char* entry;
    const char* templateFile;
    std::string first, second;  // the first needs no such template, the second does
  };
  const std::vector<Case> cases = {
      {"mnuSnd37", "Bell37.txt", Loco(bell37), Loco(Class(37))},
      {"mnuCL47", "BellControl.txt", Loco(bell47), Loco(Class(47))},
      {"mnuHST", "HST_Controls.txt", Loco(guarded), Loco(Hst())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(At("Veld\\Locos"));
    Template(c.templateFile, "");
    frmAssets& w = OpenLocos({{"a.bin", c.first}, {"b.bin", c.second}, {"c.bin", c.second}});
    TempFolders::WriteFile(At("Veld\\Locos\\BluePrints.pak"), "cache");
    const std::string b = Bytes("Veld\\Locos\\b.bin"), cc = Bytes("Veld\\Locos\\c.bin");
    Choose(w, c.entry, {}, "Unable to convert files, the file\r\nTemplates\\" + std::string(c.templateFile) + " is missing.");
    EXPECT_EQ(Backups("Veld\\Locos\\a.bin"), 1u);
    EXPECT_EQ(Bytes("Veld\\Locos\\b.bin"), b);
    EXPECT_EQ(Bytes("Veld\\Locos\\c.bin"), cc);
    EXPECT_TRUE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
    EXPECT_FALSE(Busy(w));
    CloseForGood(&w);
  }
}

// A row whose path has no point is passed over without a word, but its product's cache
// still goes when it is the last row.
TEST_F(LocoSounds, ARowWithoutABaseNameIsSkippedInSilence) {
  Stock("Veld\\Locos\\a.bin", Loco(Hst()));
  Stock("Veld\\Other\\engine", Loco(Hst()));
  for (const char* p : {"Veld\\Locos\\BluePrints.pak", "Veld\\Other\\BluePrints.pak"})
    TempFolders::WriteFile(At(p), "cache");
  const std::string bare = Bytes("Veld\\Other\\engine");
  frmAssets& w = Open({Row("Veld", "Locos", "a.bin"), Row("Veld", "Other", "engine")});
  SelectAll(w);
  // The class 37 and 47 commands find no place of theirs in the HST power car: it is
  // named in the closing message; the row without a base name is not.
  for (const char* entry : {"mnuSnd37", "mnuCL47", "mnuHST"}) {
    SCOPED_TRACE(entry);
    const std::string lacking = "These 1 file(s) were left as they were:\r\n" +
                                paths::DisplayText(Internal(At("Veld\\Locos\\a.bin"))) + "\r\n    It has no ";
    Choose(w, entry, {}, std::string(entry) == "mnuHST" ? "text 445" : lacking);
    EXPECT_EQ(Bytes("Veld\\Other\\engine"), bare);
    EXPECT_TRUE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
    EXPECT_FALSE(fs::exists(At("Veld\\Other\\BluePrints.pak")));
    TempFolders::WriteFile(At("Veld\\Other\\BluePrints.pak"), "cache");
  }
  EXPECT_EQ(Backups("Veld\\Locos\\a.bin"), 1u);  // only the HST command changes it
}

// ---- cab occlusions -----------------------------------------------------------------------

namespace {

std::string BatchLine() {
  return TempFolders::ReadFile(fs::path(paths::ToNative(paths::ProgramFile("TempFiles\\Assets\\do_read.bat"))));
}
// The cab-shadow entry's blueprint path, and the class's pack entry's provider.
std::string ShadowPath(const std::string& xml) { return ChildValue(xml, "CabShadow", "BlueprintID d:type"); }

}  // namespace

// The pack is installed when its folder is missing, before the question (so also on
// Cancel) and never again; every row's folder gets the cab shadow; the entries follow the
// last child with the row's provider, product and sub-folder.
TEST_F(LocoSounds, CabOcclusionsInstallThePackOnceAndFitEveryRow) {
  const std::string installed = "Zirodir\\37Occ\\Occlusion\\37CabOcclusion.bin";
  frmAssets& w = OpenLocos({});
  {
    ui::Script script;
    script.Answer(ui::vbCancel, "text 547\r\ntext 548");
    w.Entry("mnuAdd37")->trigger();
    EXPECT_EQ(script.Remaining(), 0u);
  }
  ASSERT_TRUE(fs::exists(At(installed)));
  EXPECT_EQ(BatchLine(), "call XCopy \"" + paths::ProgramFile("Occlusions\\Zirodir\\37Occ") + "\\*.*\" \"" +
                             SimulatorPath + "\\Assets\\Zirodir\\37Occ\\*.*\"/s /y\r\n");
  CloseForGood(&w);
  fs::remove(At(installed));

  // Rows directly in the product folder, below it, in a folder holding "%1", and in a
  // product named as a folder of the simulator's own path.
  const std::string simFolder = paths::NameOf(SimulatorPath);
  struct Case {
    std::string product, path, subFolder;
  };
  const std::vector<Case> cases = {{"Locos", "c37.bin", ""},
                                   {"Locos", "RailVehicles\\C37\\c37.bin", "RailVehicles\\C37"},
                                   {"Locos", "E%1\\c37.bin", "E%1"},
                                   {simFolder, "Engines\\c37.bin", "Engines"}};
  std::vector<std::string> rows;
  for (const Case& c : cases) {
    Stock("Veld\\" + c.product + "\\" + c.path, Loco(Class(37)));
    rows.push_back(Row("Veld", c.product, c.path));
  }
  frmAssets& again = Open(rows);
  SelectAll(again);
  Choose(again, "mnuAdd37");
  EXPECT_FALSE(fs::exists(At(installed)));  // the pack's folder was there: not copied again
  std::set<std::string> ids;
  for (const Case& c : cases) {
    const std::string key = "Veld\\" + c.product + "\\" + c.path;
    SCOPED_TRACE(key);
    const std::string folder = key.substr(0, key.rfind('\\'));
    EXPECT_EQ(TempFolders::ReadFile(At(folder + "\\37CabShadow.bin")),
              TempFolders::ReadFile(Program() / "Occlusions" / "37CabShadow.bin"));
    const std::string xml = Xml(key);
    EXPECT_EQ(ChildNames(xml),
              (std::vector<std::string>{"Horn", "EngineSound", "Exhaust", "CabShadow", "CabOcclusion"}));
    EXPECT_EQ(ShadowPath(xml), (c.subFolder.empty() ? "" : c.subFolder + "\\") + "37CabShadow.xml");
    EXPECT_EQ(ChildValue(xml, "CabShadow", "Provider"), "Veld");
    EXPECT_EQ(ChildValue(xml, "CabShadow", "Product"), c.product);
    EXPECT_EQ(ChildValue(xml, "CabOcclusion", "Product"), "37Occ");
    for (const char* child : {"CabShadow", "CabOcclusion"}) ids.insert(IdOf(xml, child));
  }
  EXPECT_EQ(ids.size(), 2 * cases.size());
  EXPECT_EQ(BatchLine(), "call Xcopy \"" + paths::ProgramFile("Occlusions\\37CabShadow.bin") + "\" \"" +
                             SimulatorPath + "\\Assets\\Veld\\" + simFolder + "\\Engines\\*.*\" /s /y\r\n");

  // A second run adds no entry and writes no blueprint, but the shadow is copied again.
  const std::string key = "Veld\\Locos\\RailVehicles\\C37\\c37.bin";
  const std::string bytes = Bytes(key);
  fs::remove(At("Veld\\Locos\\RailVehicles\\C37\\37CabShadow.bin"));
  Choose(again, "mnuAdd37", {}, "text 445");
  EXPECT_EQ(Bytes(key), bytes);
  EXPECT_EQ(Backups(key), 1u);
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\RailVehicles\\C37\\37CabShadow.bin")));
}

// What the occlusion commands need: the pack and shadow beside the program (else nothing
// is asked or done), a child entry in the first child list, and their template.
TEST_F(LocoSounds, CabOcclusionsLeaveWhatTheyCannotFit) {
  LocoParts bare = Class(47);
  bare.children.clear();
  frmAssets& w = OpenLocos({{"a.bin", Loco(Class(47))}, {"bare.bin", Loco(bare)}});
  const std::string before = Bytes("Veld\\Locos\\bare.bin");
  Choose(w, "mnuAdd47", {},
         "These 1 file(s) were left as they were:\r\n" + paths::DisplayText(Internal(At("Veld\\Locos\\bare.bin"))) +
             "\r\n    It has no child entry in its first child list.");
  EXPECT_EQ(Report(), "\r\nbare. was left unchanged: it has no child entry in its first child list.");
  EXPECT_EQ(Bytes("Veld\\Locos\\bare.bin"), before);
  EXPECT_EQ(ShadowPath(Xml("Veld\\Locos\\a.bin")), "47CabShadow.xml");
  frmReport::Instance()->hide();

  // Without its template the command ends before the blueprint is written.
  Stock("Veld\\Locos\\a.bin", Loco(Class(47)));
  const std::string fresh = Bytes("Veld\\Locos\\a.bin");
  fs::remove(Program() / "Templates" / "Class47Children.txt");
  Choose(w, "mnuAdd47", {}, "Unable to convert files, the file\r\nTemplates\\Class47Children.txt is missing.");
  EXPECT_EQ(Bytes("Veld\\Locos\\a.bin"), fresh);

  // Without the cab shadow beside the program nothing is installed, asked or copied.
  fs::remove_all(At("Zirodir"));
  fs::remove(Program() / "Occlusions" / "47CabShadow.bin");
  ui::Script script;
  script.Answer(ui::vbOK, "Unable to convert files, the file\r\nOcclusions\\47CabShadow.bin is missing.");
  w.Entry("mnuAdd47")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(fs::exists(At("Zirodir")));
  EXPECT_FALSE(Busy(w));
}

// Rows in many folders copy at once: each folder gets its own cab shadow, whichever row's
// copy runs first (a row without a base name too, which is then passed over), and the
// work folder's batch file is left with the last row's line. A selected blueprint that
// bears the shadow's name is copied over in its rows' order: a later row's copy puts the
// shadow back over the earlier row's edit of it.
TEST_F(LocoSounds, CabShadowCopiesOfManyRowsEachReachTheirFolderInTheRowsOrder) {
  Stock("Veld\\Locos\\NoPoint\\engine", Loco(Class(37)));
  const std::string bare = Bytes("Veld\\Locos\\NoPoint\\engine");
  std::vector<std::string> rows = {Row("Veld", "Locos", "NoPoint\\engine")};
  for (int n = 0; n < 24; ++n) {
    const std::string folder = "Loco" + std::to_string(n % 12);
    Stock("Veld\\Locos\\" + folder + "\\c" + std::to_string(n) + ".bin", Loco(Class(37)));
    rows.push_back(Row("Veld", "Locos", folder + "\\c" + std::to_string(n) + ".bin"));
  }
  frmAssets& w = Open(rows);
  SelectAll(w);
  Choose(w, "mnuAdd37");
  const std::string shadow = TempFolders::ReadFile(Program() / "Occlusions" / "37CabShadow.bin");
  for (int n = 0; n < 24; ++n) {
    const std::string folder = "Veld\\Locos\\Loco" + std::to_string(n % 12);
    SCOPED_TRACE(n);
    EXPECT_EQ(TempFolders::ReadFile(At(folder + "\\37CabShadow.bin")), shadow);
    EXPECT_EQ(ShadowPath(Xml(folder + "\\c" + std::to_string(n) + ".bin")),
              "Loco" + std::to_string(n % 12) + "\\37CabShadow.xml");
  }
  EXPECT_EQ(TempFolders::ReadFile(At("Veld\\Locos\\NoPoint\\37CabShadow.bin")), shadow);
  EXPECT_EQ(Bytes("Veld\\Locos\\NoPoint\\engine"), bare);
  EXPECT_EQ(Backups("Veld\\Locos\\NoPoint\\engine"), 0u);
  EXPECT_EQ(BatchLine(), "call Xcopy \"" + paths::ProgramFile("Occlusions\\37CabShadow.bin") + "\" \"" +
                             SimulatorPath + "\\Assets\\Veld\\Locos\\Loco11\\*.*\" /s /y\r\n");
  CloseForGood(&w);

  // A cab shadow that is a loco with a child list: the first row names the copy itself,
  // is given the entries and replaced; the rows after it copy the shadow over it again.
  fs::remove_all(At("Veld\\Locos"));
  Stock("Veld\\Locos\\Shadow.bin", Loco(Class(37)));
  fs::copy_file(At("Veld\\Locos\\Shadow.bin"), Program() / "Occlusions" / "37CabShadow.bin",
                fs::copy_options::overwrite_existing);
  const std::string loco = Bytes("Veld\\Locos\\Shadow.bin");
  std::vector<std::string> named = {Row("Veld", "Locos", "37CabShadow.bin")};
  for (int n = 0; n < 8; ++n) {
    Stock("Veld\\Locos\\c" + std::to_string(n) + ".bin", Loco(Class(37)));
    named.push_back(Row("Veld", "Locos", "c" + std::to_string(n) + ".bin"));
  }
  TempFolders::WriteFile(At("Veld\\Locos\\37CabShadow.bin"), loco);
  frmAssets& again = Open(named);
  SelectAll(again);
  Choose(again, "mnuAdd37");
  EXPECT_EQ(Bytes("Veld\\Locos\\37CabShadow.bin"), loco);
  EXPECT_EQ(Backups("Veld\\Locos\\37CabShadow.bin"), 1u);
  EXPECT_EQ(ChildNames(Xml("Veld\\Locos\\c7.bin")),
            (std::vector<std::string>{"Horn", "EngineSound", "Exhaust", "CabShadow", "CabOcclusion"}));
}

// A missing template ends the command at the first row it would fit: the rows after it
// are left whole and their folders get no cab shadow.
TEST_F(LocoSounds, CabShadowIsNotCopiedForRowsAfterTheOneThatEndsTheCommand) {
  Stock("Veld\\Locos\\A\\a.bin", Loco(Class(47)));
  for (int n = 0; n < 8; ++n) Stock("Veld\\Locos\\B" + std::to_string(n) + "\\b.bin", Loco(Class(47)));
  std::vector<std::string> rows = {Row("Veld", "Locos", "A\\a.bin")};
  for (int n = 0; n < 8; ++n) rows.push_back(Row("Veld", "Locos", "B" + std::to_string(n) + "\\b.bin"));
  frmAssets& w = Open(rows);
  SelectAll(w);
  fs::remove(Program() / "Templates" / "Class47Children.txt");
  Choose(w, "mnuAdd47", {}, "Unable to convert files, the file\r\nTemplates\\Class47Children.txt is missing.");
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\A\\47CabShadow.bin")));
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(fs::exists(At("Veld\\Locos\\B" + std::to_string(n) + "\\47CabShadow.bin")));
    EXPECT_EQ(Backups("Veld\\Locos\\B" + std::to_string(n) + "\\b.bin"), 0u);
  }
  EXPECT_EQ(BatchLine(), "call Xcopy \"" + paths::ProgramFile("Occlusions\\47CabShadow.bin") + "\" \"" +
                             SimulatorPath + "\\Assets\\Veld\\Locos\\A\\*.*\" /s /y\r\n");
}

// Rows naming one loco twice, a loco lacking every place and a file that is no blueprint:
// the second row of the loco sees the first row's work (refused with the message, or
// passed over: no failure), the lacking loco is named, the report keeps the rows' order, the
// unreadable file is named and left whole, and each loco is written once with one backup.
TEST_F(LocoSounds, RowsNamingOneLocoTwiceAndAnUnreadableOneKeepTheirOrder) {
  struct Case {
    const char* entry;
    std::vector<std::string> messages;  // shown during the walk, in order
    std::string report;
    std::vector<std::string> children;  // a.bin and c.bin afterwards
    std::string bareWhy;                // why bare.bin is left
  };
  const std::vector<Case> cases = {
      {"mnuSnd37", {kRefused},
       "\r\nbare. was left unchanged: it has no the elements that follow its \"Horn Sound.xml\" reference.",
       {"Horn", "EngineSound", "EngineSound2", "Exhaust"},
       "It has no the elements that follow its \"Horn Sound.xml\" reference."},
      {"mnuAdd37", {},
       "\r\nbare. was left unchanged: it has no child entry in its first child list.",
       {"Horn", "EngineSound", "Exhaust", "CabShadow", "CabOcclusion"},
       "It has no child entry in its first child list."},
  };
  LocoParts lacking = Class(37);
  lacking.children.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(At("Veld\\Locos"));
    Stock("Veld\\Locos\\a.bin", Loco(Class(37)));
    Stock("Veld\\Locos\\bare.bin", Loco(lacking));
    Stock("Veld\\Locos\\c.bin", Loco(Class(37)));
    TempFolders::WriteFile(At("Veld\\Locos\\bad.bin"), "no blueprint");
    const std::string bareBytes = Bytes("Veld\\Locos\\bare.bin");
    frmAssets& w = Open({Row("Veld", "Locos", "a.bin"), Row("Veld", "Locos", "bare.bin"),
                         Row("Veld", "Locos", "a.bin"), Row("Veld", "Locos", "bad.bin"),
                         Row("Veld", "Locos", "c.bin")});
    SelectAll(w);
    Choose(
        w, c.entry,
        [&](ui::Script& s) {
          for (const std::string& m : c.messages) s.Answer(ui::vbOK, m);
        },
        "These 2 file(s) were left as they were:\r\n" + paths::DisplayText(Internal(At("Veld\\Locos\\bare.bin"))) +
            "\r\n    " + c.bareWhy + "\r\n" + paths::DisplayText(Internal(At("Veld\\Locos\\bad.bin"))));
    EXPECT_EQ(Report(), c.report);
    EXPECT_EQ(Bytes("Veld\\Locos\\bare.bin"), bareBytes);
    EXPECT_EQ(TempFolders::ReadFile(At("Veld\\Locos\\bad.bin")), "no blueprint");
    for (const char* f : {"bare.bin", "bad.bin"}) EXPECT_EQ(Backups("Veld\\Locos\\" + std::string(f)), 0u) << f;
    for (const char* f : {"a.bin", "c.bin"}) {
      SCOPED_TRACE(f);
      EXPECT_EQ(ChildNames(Xml("Veld\\Locos\\" + std::string(f))), c.children);
      EXPECT_EQ(Backups("Veld\\Locos\\" + std::string(f)), 1u);
    }
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
    CloseForGood(&w);
  }
}
