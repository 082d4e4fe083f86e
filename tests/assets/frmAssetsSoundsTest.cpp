#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "assets/AssetsShared.h"
#include "assets/SoundsDemo.h"
#include "scenarios/ScenariosDemo.h"
#include "assets/ChildStockFixture.h"
#include "assets/SoundCommands.h"
#include "assets/SoundEdits.h"
#include "assets/SoundFixtures.h"
#include "assets/dlgBogie.h"
#include "assets/dlgFreightAudio.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "support/FaultyConverter.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;
using namespace soundfixtures;
using assets::sounds::kBogies;

namespace {

const std::string kModern = kBogies + "BG_Modern", kJoints = kBogies + "AP\\AP_2Axle_Joints",
                  kSteam = kBogies + "BG_Steam", kMk3 = kBogies + "RA_BG_Mk3";
const std::string kMk1Sound = "Audio\\RailVehicles\\Passenger\\AP\\AP_Mk1-2a_Sound.xml";
const std::string kMk2Sound = "Audio\\RailVehicles\\Passenger\\AP\\AP_Mk2f_Sound.xml";
std::string Ap(const std::string& file) { return "Audio\\RailVehicles\\Wagons\\AP\\" + file; }

// The stock every command of the table runs over, in grid order.
struct Sample {
  const char* file;
  std::string xml;
};
std::vector<Sample> Samples() {
  return {
      {"coach_modern.bin", Vehicle({Bogie(kModern), stockfixtures::Children(SoundChild("Wagon Sound", kGeneric))})},
      {"coach_joints.bin", Vehicle({Bogie(kJoints), stockfixtures::Children(SoundChild("Wagon Sound", kMk1Sound))})},
      {"wagon_empty.bin", Vehicle({Bogie(""), kEmptyChildren})},
      {"wagon_generic.bin", Vehicle({Bogie(kSteam), stockfixtures::Children(SoundChild("Coupling", "c.xml") +
                                                                          SoundChild("Wagon Sound", kOldGeneric))})},
      {"wagon_done.bin", Vehicle({Bogie(kSteam), stockfixtures::Children(SoundChild("Coupling", "c.xml"))})},
  };
}
std::string Key(const std::string& file) { return "Veld\\Stock\\" + file; }
const std::string kNoBogie = "It has no BogieAudioControlName element.";

// Closes every D that shows while it lives and counts them.
template <class D>
class DialogWatch {
 public:
  DialogWatch() : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(5);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
      if (D* d = ui::OpenWindow<D>(); d && d->isVisible()) {
        ++shown_;
        d->close();
      }
    });
    timer_->start();
  }
  int Shown() const { return shown_; }

 private:
  std::unique_ptr<QTimer> timer_;
  int shown_ = 0;
};

// Answers the freight dialog: the boxes as given, then OK; or closes it by its frame.
void FreightOk(bool bogie, bool entry) {
  WhenShown<dlgFreightAudio>([=](dlgFreightAudio& d) {
    EXPECT_TRUE(d.Check1->isChecked() && d.Check2->isChecked()) << "both boxes start ticked";
    d.Check1->setChecked(bogie);
    d.Check2->setChecked(entry);
    d.OKButton->click();
  });
}
void FreightClosed() {
  WhenShown<dlgFreightAudio>([](dlgFreightAudio& d) { d.close(); });
}
void BogieOk(int option) {
  WhenShown<dlgBogie>([=](dlgBogie& d) {
    EXPECT_TRUE(d.Option1[0]->isChecked()) << "BG_Steam is chosen at every opening";
    d.Option1[static_cast<size_t>(option)]->click();
    d.OKButton->click();
  });
}

class SoundCommand : public AssetWindowTest {
 protected:
  void SetUp() override { SetUpWith({"Templates", "Occlusions"}); }
  void TearDown() override {
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    AssetWindowTest::TearDown();
  }

  // Writes the samples afresh (no backups beside them) and lists them in the window.
  frmAssets& OpenSamples() {
    std::vector<std::string> rows;
    fs::remove_all(At("Veld\\Stock"));
    for (const Sample& s : Samples()) {
      Stock(Key(s.file), s.xml);
      rows.push_back(Row("Veld", "Stock", s.file));
    }
    frmAssets& w = Open(rows);
    SelectAll(w);
    return w;
  }
  // The report window's text; empty when it is not showing.
  static std::string Report() {
    if (!frmReport::IsLoaded() || !frmReport::Instance()->isVisible()) return "";
    return frmReport::Instance()->Text();
  }
  static void HideReport() {
    if (frmReport::IsLoaded()) frmReport::Instance()->hide();
  }
  // The closing message naming the blueprints (below Veld\Stock) a run left as they
  // were, each with why; text 445 when it left none.
  std::string LeftText(const std::vector<std::pair<std::string, std::string>>& left) {
    if (left.empty()) return "text 445";
    std::string text = "Not every asset could be modified as requested. These " + std::to_string(left.size()) +
                       " file(s) were left as they were:";
    for (const auto& [file, why] : left)
      text += "\r\n" + paths::DisplayText(Internal(At(Key(file)))) + "\r\n    " + why;
    return text;
  }
  // Runs the command of `entry` answering its confirmation with OK and its closing
  // message; `more` adds answers between them.
  static void RunConfirmed(frmAssets& w, const std::string& entry, const std::function<void(ui::Script&)>& more = {},
                           const std::string& closing = "text 445") {
    ui::Script script;
    script.Answer(ui::vbOK, "text " + std::to_string(assets::SoundCommandFor(entry)->firstText) + "\r\n");
    if (more) more(script);
    if (!closing.empty()) script.Answer(ui::vbOK, closing);
    w.RunSoundCommand(entry);
    EXPECT_EQ(script.Remaining(), 0u) << entry;
  }
};

}  // namespace

// ---- the commands --------------------------------------------------------------------

// Every command over the same five coaches and wagons: the values each writes, which
// blueprints it converts back (with a backup: a coach holding the command's sounds
// already too), and the report of those it leaves by its own rule. Such a row is no
// failure: every command ends with its own closing text.
TEST_F(SoundCommand, EachCommandWritesItsValuesAndReportsWhatItLeaves) {
  struct Result {
    std::string bogie, sound;  // BogieAudioControlName and the "Wagon Sound" child's sound
    bool written;
  };
  struct Case {
    const char* entry;
    std::function<void()> dialog;
    std::vector<Result> results;  // in the order of Samples()
    std::string report;
  };
  const std::string none = "<none>";
  auto lines = [](const std::vector<std::string>& stems, const std::string& text) {
    std::string r;
    for (const std::string& s : stems) r += "\r\n" + s + "." + text;
    return r;
  };
  const std::vector<Case> cases = {
      {"mnuMK1", nullptr,
       {{kJoints, kMk1Sound, true}, {kJoints, kMk1Sound, true}, {kJoints, none, true}, {kJoints, kMk1Sound, true},
        {kJoints, none, true}},
       ""},
      {"mnuMk2", nullptr,
       {{kJoints, kMk2Sound, true}, {kJoints, kMk2Sound, true}, {kJoints, none, true}, {kJoints, kMk2Sound, true},
        {kJoints, none, true}},
       ""},
      {"mnuMk3", nullptr,
       {{kMk3, kGeneric, true}, {kJoints, kMk1Sound, false}, {"", none, false}, {kSteam, kOldGeneric, false},
        {kSteam, none, false}},
       lines({"coach_joints", "wagon_empty", "wagon_generic", "wagon_done"}, "text 533")},
      {"mnuApp", nullptr,
       {{kMk3, kGeneric, true}, {kJoints, kMk1Sound, false}, {"", none, false}, {kSteam, kOldGeneric, false},
        {kSteam, none, false}},
       lines({"coach_joints", "wagon_empty", "wagon_generic", "wagon_done"},
             " was not using the BG_Modern audio files. No change was made to it.")},
      {"mnuBacn", [] { BogieOk(3); },
       {{kMk3, kGeneric, true}, {kMk3, kMk1Sound, true}, {kMk3, none, true}, {kMk3, kOldGeneric, true},
        {kMk3, none, true}},
       ""},
      {"mnuNewWag", [] { FreightOk(true, true); },
       {{kModern, Ap("AP_New_Sound.xml"), true}, {kJoints, kMk1Sound, false},
        {kModern, Ap("AP_Old_1_Sound.xml"), true}, {kSteam, Ap("AP_New_Sound.xml"), true}, {kSteam, none, false}},
       lines({"coach_joints", "wagon_done"}, "text 535")},
      {"mnuOHR", [] { FreightOk(true, true); },
       {{kModern, Ap("AP_Old_1_Sound.xml"), true}, {kJoints, kMk1Sound, false},
        {kSteam, Ap("AP_Old_2_Sound.xml"), true}, {kSteam, Ap("AP_Old_1_Sound.xml"), true}, {kSteam, none, false}},
       lines({"coach_joints", "wagon_done"}, "text 535")},
      {"mnuOldH", [] { FreightOk(true, false); },
       {{kModern, Ap("AP_Old_1_Sound.xml"), true}, {kJoints, kMk1Sound, false}, {kSteam, none, true},
        {kSteam, Ap("AP_Old_1_Sound.xml"), true}, {kSteam, none, false}},
       lines({"coach_joints", "wagon_done"}, "text 535")},
      {"mnu4WW", [] { FreightOk(false, false); },
       {{kModern, Ap("AP_4Wheel_Sound.xml"), true}, {kJoints, kMk1Sound, false}, {"", none, false},
        {kSteam, Ap("AP_4Wheel_Sound.xml"), true}, {kSteam, none, false}},
       lines({"coach_joints", "wagon_empty", "wagon_done"}, "text 535")},
      // Closed by its frame before any OK of the run of the program: both choices off.
      {"mnuCntrFlats", [] { FreightClosed(); },
       {{kModern, Ap("AP_Containers_Sound.xml"), true}, {kJoints, kMk1Sound, false}, {"", none, false},
        {kSteam, Ap("AP_Containers_Sound.xml"), true}, {kSteam, none, false}},
       lines({"coach_joints", "wagon_empty", "wagon_done"}, "text 535")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    frmAssets& w = OpenSamples();
    std::vector<std::string> before;
    for (const Sample& s : Samples()) before.push_back(Bytes(Key(s.file)));
    if (c.dialog) c.dialog();
    // No row here is a failure: the closing message is the command's own.
    RunConfirmed(w, c.entry, {}, "text 445");
    EXPECT_EQ(Report(), c.report);
    EXPECT_EQ(w.SharedReport(), "");
    for (size_t i = 0; i < c.results.size(); ++i) {
      const std::string key = Key(Samples()[i].file);
      SCOPED_TRACE(key);
      const std::string xml = Xml(key);
      EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), c.results[i].bogie);
      EXPECT_EQ(ChildSound(xml, "Wagon Sound"), c.results[i].sound);
      EXPECT_EQ(Backups(key), c.results[i].written ? 1u : 0u);
      if (!c.results[i].written) { EXPECT_EQ(Bytes(key), before[i]); }
    }
    HideReport();
    CloseForGood(&w);
  }
}

// The new "Wagon Sound" entry comes from the shipped template: its identifier is eight
// digits beginning with 1 or 2, new for each wagon, and it names the command's sound.
TEST_F(SoundCommand, NewWagonSoundEntriesTakeTheShippedTemplateWithFreshIdentifiers) {
  for (const char* f : {"a.bin", "b.bin"}) Stock(Key(f), Vehicle({Bogie(kSteam), kEmptyChildren}));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin"), Row("Veld", "Stock", "b.bin")});
  SelectAll(w);
  FreightOk(true, true);
  RunConfirmed(w, "mnuNewWag");
  std::vector<std::string> ids;
  for (const char* f : {"a.bin", "b.bin"}) {
    const std::string xml = Xml(Key(f));
    EXPECT_EQ(Count(xml, "<Children/>"), 0u);
    EXPECT_EQ(ChildSound(xml, "Wagon Sound"), Ap("AP_Old_1_Sound.xml"));
    EXPECT_EQ(ValueOf(xml, "BogieAudioControlName"), kSteam);  // a filled value stays
    std::smatch m;
    ASSERT_TRUE(std::regex_search(xml, m, std::regex("sChild d:id=\"([12][0-9]{7})\""))) << xml;
    ids.push_back(m[1]);
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(w.State().freightChoices, (std::array<bool, 2>{true, true}));
}

// A close by the frame keeps the choices of the last OK; a second run over the same
// wagons finds nothing left to do.
TEST_F(SoundCommand, TheFreightDialogClosedByItsFrameKeepsTheLastChoicesAndASecondRunChangesNothing) {
  Stock(Key("a.bin"), Vehicle({Bogie(""), kEmptyChildren}));
  Stock(Key("b.bin"), Vehicle({Bogie(""), stockfixtures::Children(SoundChild("Wagon Sound", kGeneric))}));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin"), Row("Veld", "Stock", "b.bin")});
  SelectAll(w);
  FreightOk(false, true);
  RunConfirmed(w, "mnuOldH", {}, "text 445");
  EXPECT_EQ(w.State().freightChoices, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(ValueOf(Xml(Key("a.bin")), "BogieAudioControlName"), "");
  EXPECT_EQ(ChildSound(Xml(Key("a.bin")), "Wagon Sound"), Ap("AP_Old_1_Sound.xml"));
  EXPECT_EQ(ChildSound(Xml(Key("b.bin")), "Wagon Sound"), Ap("AP_Old_1_Sound.xml"));

  const std::string a = Bytes(Key("a.bin")), b = Bytes(Key("b.bin"));
  FreightClosed();
  RunConfirmed(w, "mnuOldH", {}, "text 445");
  EXPECT_EQ(Report(), "\r\na.text 535\r\nb.text 535");
  EXPECT_EQ(Bytes(Key("a.bin")), a);
  EXPECT_EQ(Bytes(Key("b.bin")), b);
  EXPECT_EQ(Backups(Key("a.bin")), 1u);
}

// ---- the frame -----------------------------------------------------------------------

TEST_F(SoundCommand, CancelAtTheConfirmationOpensNoDialogAndChangesNothing) {
  Stock(Key("a.bin"), Vehicle({Bogie(kModern), kEmptyChildren}));
  const std::string before = Bytes(Key("a.bin"));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin")});
  SelectAll(w);
  for (const assets::SoundCommand& c : assets::SoundCommands()) {
    SCOPED_TRACE(c.entry);
    DialogWatch<dlgBogie> bogie;
    DialogWatch<dlgFreightAudio> freight;
    ui::Script script;
    script.Answer(ui::vbCancel, "text " + std::to_string(c.firstText));
    w.RunSoundCommand(c.entry);
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(bogie.Shown() + freight.Shown(), 0);
    EXPECT_FALSE(Busy(w));
  }
  EXPECT_EQ(Bytes(Key("a.bin")), before);
  EXPECT_EQ(Backups(Key("a.bin")), 0u);
}

// With nothing selected the command's dialog still comes first and its OK still counts;
// then text 444 ends the command.
TEST_F(SoundCommand, NothingSelectedTellsAfterTheDialog) {
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin")});
  struct Case {
    const char* entry;
    std::function<void()> dialog;
  };
  for (const Case& c : {Case{"mnuMK1", nullptr}, Case{"mnu4WW", [] { FreightOk(false, true); }},
                        Case{"mnuBacn", [] { BogieOk(2); }}}) {
    SCOPED_TRACE(c.entry);
    if (c.dialog) c.dialog();
    RunConfirmed(w, c.entry, {}, "text 444");
    EXPECT_FALSE(Busy(w));
  }
  EXPECT_EQ(w.State().freightChoices, (std::array<bool, 2>{false, true}));
}

TEST_F(SoundCommand, TheBogieDialogClosedByItsFrameEndsTheCommandUnchanged) {
  Stock(Key("a.bin"), Vehicle({Bogie(kModern)}));
  const std::string before = Bytes(Key("a.bin"));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin")});
  SelectAll(w);
  WhenShown<dlgBogie>([](dlgBogie& d) {
    EXPECT_EQ(d.Label1->text().toStdString(),
              "Change BogieAudioControlName to  'Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\........'");
    EXPECT_TRUE(d.Option1[0]->isChecked());
    d.close();
  });
  RunConfirmed(w, "mnuBacn", {}, "");
  EXPECT_EQ(Bytes(Key("a.bin")), before);
  EXPECT_EQ(Backups(Key("a.bin")), 0u);
  EXPECT_FALSE(Busy(w));
}

TEST_F(SoundCommand, AnEmptySecondOfThreeKeysEndsTheCommandAfterTheFirst) {
  for (const char* f : {"a.bin", "c.bin"}) Stock(Key(f), Vehicle({Bogie(kModern)}));
  TempFolders::WriteFile(At("Veld\\Stock\\BluePrints.pak"), "cache");
  const std::string third = Bytes(Key("c.bin"));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin"), Row(" ", "", "  "), Row("Veld", "Stock", "c.bin")});
  SelectAll(w);
  RunConfirmed(w, "mnuMK1", {}, "text 444");
  EXPECT_EQ(ValueOf(Xml(Key("a.bin")), "BogieAudioControlName"), kJoints);
  EXPECT_EQ(Bytes(Key("c.bin")), third);
  EXPECT_TRUE(fs::exists(At("Veld\\Stock\\BluePrints.pak")));
  EXPECT_FALSE(Busy(w));
}

// Two products, every coach left as it was: each gets its report line, and only the
// last product's blueprint cache goes.
TEST_F(SoundCommand, UnchangedRowsAreReportedAndOnlyTheLastProductsCacheGoes) {
  Stock("Veld\\Coaches\\A.bin", Vehicle({Bogie(kJoints)}));
  Stock("Veld\\Coaches\\B.bin", Vehicle({Bogie(kMk3)}));
  Stock("Acme\\Coaches\\C.bin", Vehicle({Bogie("")}));
  for (const char* p : {"Veld\\Coaches\\BluePrints.pak", "Acme\\Coaches\\BluePrints.pak"})
    TempFolders::WriteFile(At(p), "cache");
  frmAssets& w = Open({Row("Veld", "Coaches", "A.bin"), Row("Veld", "Coaches", "B.bin"),
                       Row("Acme", "Coaches", "C.bin")});
  SelectAll(w);
  w.SharedReport() = "Earlier report.";
  RunConfirmed(w, "mnuMk3", {}, "text 445");  // reported, not failed
  EXPECT_EQ(Report(), "Earlier report.\r\nA.text 533\r\nB.text 533\r\nC.text 533");
  EXPECT_EQ(w.SharedReport(), "");
  EXPECT_TRUE(fs::exists(At("Veld\\Coaches\\BluePrints.pak")));
  EXPECT_FALSE(fs::exists(At("Acme\\Coaches\\BluePrints.pak")));
  for (const char* f : {"Veld\\Coaches\\A.bin", "Veld\\Coaches\\B.bin", "Acme\\Coaches\\C.bin"})
    EXPECT_EQ(Backups(f), 0u) << f;
}

// A report left by an earlier operation: the commands that write to the window's shared
// report show it and empty it; "Add Appropriate Coach Sounds" keeps its own report and never touches it.
TEST_F(SoundCommand, TextLeftInReportTextIsShownByTheSharedReportOnly) {
  Stock(Key("m.bin"), Vehicle({Bogie(kModern)}));
  Stock(Key("j.bin"), Vehicle({Bogie(kJoints)}));
  frmAssets& w = Open({Row("Veld", "Stock", "m.bin")});
  SelectAll(w);
  w.SharedReport() = "Left over.";
  RunConfirmed(w, "mnuMK1");
  EXPECT_EQ(Report(), "Left over.");
  EXPECT_EQ(w.SharedReport(), "");
  HideReport();

  Stock(Key("m.bin"), Vehicle({Bogie(kModern)}));
  w.SharedReport() = "Left over.";
  RunConfirmed(w, "mnuApp");
  EXPECT_EQ(Report(), "");  // every coach changed: no report window
  EXPECT_EQ(w.SharedReport(), "Left over.");
  CloseForGood(&w);

  // Two runs over an unchanged coach: each report holds its own run's line alone.
  frmAssets& again = Open({Row("Veld", "Stock", "j.bin")});
  SelectAll(again);
  again.SharedReport() = "Left over.";  // as another command of this window left it
  for (int run = 0; run < 2; ++run) {
    RunConfirmed(again, "mnuApp", {}, "text 445");
    EXPECT_EQ(Report(), "\r\nj. was not using the BG_Modern audio files. No change was made to it.");
    HideReport();
  }
  EXPECT_EQ(again.SharedReport(), "Left over.");
}

TEST_F(SoundCommand, BackupsTakeTheFirstFreeNumberAndWithAllTakenTheUserIsAsked) {
  Stock(Key("a.bin"), Vehicle({Bogie(kMk3)}));
  const fs::path bin = At(Key("a.bin"));
  const std::string original = Bytes(Key("a.bin"));
  TempFolders::WriteFile(bin.string() + ".bak", "b0");
  TempFolders::WriteFile(bin.string() + ".bak1", "b1");
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin")});
  SelectAll(w);
  BogieOk(1);
  RunConfirmed(w, "mnuBacn");
  EXPECT_EQ(TempFolders::ReadFile(bin.string() + ".bak2"), original);
  EXPECT_EQ(ValueOf(Xml(Key("a.bin")), "BogieAudioControlName"), kModern);

  // All fifty-one names taken: No keeps the blueprint and names it; Yes replaces it
  // without a backup.
  for (int n = 3; n <= 50; ++n) TempFolders::WriteFile(bin.string() + ".bak" + std::to_string(n), "b");
  const std::string full = Bytes(Key("a.bin"));
  BogieOk(0);
  RunConfirmed(w, "mnuBacn", [](ui::Script& s) { s.Answer(ui::vbNo, "There is no free backup name"); },
               "Not every asset could be modified");
  EXPECT_EQ(Bytes(Key("a.bin")), full);
  BogieOk(0);
  RunConfirmed(w, "mnuBacn", [](ui::Script& s) { s.Answer(ui::vbYes, "There is no free backup name"); });
  EXPECT_EQ(ValueOf(Xml(Key("a.bin")), "BogieAudioControlName"), kSteam);
  EXPECT_EQ(Backups(Key("a.bin")), 51u);
  EXPECT_EQ(TempFolders::ReadFile(bin.string() + ".bak2"), original);
}

// A run over rows that name one blueprint twice and a file that is no blueprint: the
// second row sees what the first wrote, the unreadable file is named and left whole, and
// the report keeps the rows' order.
TEST_F(SoundCommand, RowsNamingOneFileTwiceAndAnUnreadableOneKeepTheirOrder) {
  struct Case {
    const char* entry;
    std::string report;                // the report window's text
    std::vector<size_t> backups;       // a.bin, j.bin, m.bin
    std::vector<std::string> bogies;   // a.bin, j.bin, m.bin afterwards
  };
  const std::string own = " was not using the BG_Modern audio files. No change was made to it.";
  // The second row of a.bin finds what the first wrote: the coach command writes it back
  // with a second backup, the Mk3 commands pass it over as they pass j.bin over.
  const std::vector<Case> cases = {
      {"mnuMK1", "", {2, 1, 1}, {kJoints, kJoints, kJoints}},
      {"mnuMk3", "\r\nj.text 533\r\na.text 533", {1, 0, 1}, {kMk3, kJoints, kMk3}},
      {"mnuApp", "\r\nj." + own + "\r\na." + own, {1, 0, 1}, {kMk3, kJoints, kMk3}},
  };
  const std::vector<std::string> files = {"a.bin", "j.bin", "m.bin"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(At("Veld\\Stock"));
    Stock(Key("a.bin"), Vehicle({Bogie(kModern)}));
    Stock(Key("j.bin"), Vehicle({Bogie(kJoints)}));
    Stock(Key("m.bin"), Vehicle({Bogie(kModern)}));
    TempFolders::WriteFile(At(Key("bad.bin")), "no blueprint");
    frmAssets& w = Open({Row("Veld", "Stock", "a.bin"), Row("Veld", "Stock", "j.bin"), Row("Veld", "Stock", "a.bin"),
                         Row("Veld", "Stock", "bad.bin"), Row("Veld", "Stock", "m.bin")});
    SelectAll(w);
    // Only the file that is no blueprint could not be handled.
    RunConfirmed(w, c.entry, {},
                 "Not every asset could be modified as requested. These 1 file(s) were left as they were:\r\n" +
                     paths::DisplayText(Internal(At(Key("bad.bin")))));
    EXPECT_EQ(Report(), c.report);
    EXPECT_EQ(TempFolders::ReadFile(At(Key("bad.bin"))), "no blueprint");
    EXPECT_EQ(Backups(Key("bad.bin")), 0u);
    for (size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i]);
      EXPECT_EQ(Backups(Key(files[i])), c.backups[i]);
      EXPECT_EQ(ValueOf(Xml(Key(files[i])), "BogieAudioControlName"), c.bogies[i]);
    }
    HideReport();
    CloseForGood(&w);
  }
}

// ---- what the frame does about faults ------------------------------------------------

// The converter fails on the second of three blueprints, on the way to XML or back: it
// stays byte for byte with no backup and is named; the others change.
TEST_F(SoundCommand, AConverterFailingOnTheSecondRowLeavesItWholeAndNamesIt) {
  struct Case {
    FaultyConverter::Fault fault;
    int call;  // row 2's to-XML call is the 4th, its conversion back the 5th
  };
  for (const Case& c : {Case{FaultyConverter::Fault::Garbage, 4}, Case{FaultyConverter::Fault::HalfFile, 5}}) {
    SCOPED_TRACE(FaultyConverter::Name(c.fault));
    for (const char* f : {"a.bin", "b.bin", "c.bin"}) {
      for (const fs::path& p : {At(Key(f)), fs::path(At(Key(f)).string() + ".bak")}) fs::remove(p);
      Stock(Key(f), Vehicle({Bogie(kModern)}));
    }
    const std::string second = Bytes(Key("b.bin"));
    frmAssets& w = Open({Row("Veld", "Stock", "a.bin"), Row("Veld", "Stock", "b.bin"), Row("Veld", "Stock", "c.bin")});
    SelectAll(w);
    {
      FaultyConverter faulty(Program(), c.fault, c.call);
      RunConfirmed(w, "mnuMK1", {}, paths::DisplayText(Internal(At(Key("b.bin")))));
    }
    EXPECT_EQ(Bytes(Key("b.bin")), second);
    EXPECT_EQ(Backups(Key("b.bin")), 0u);
    for (const char* f : {"a.bin", "c.bin"}) EXPECT_EQ(ValueOf(Xml(Key(f)), "BogieAudioControlName"), kJoints) << f;
    CloseForGood(&w);
  }
}

TEST_F(SoundCommand, AConverterThatWritesNothingLeavesTheBlueprintAndReadsNoStaleWorkFile) {
  Stock(Key("a.bin"), Vehicle({Bogie(kModern)}));
  const std::string before = Bytes(Key("a.bin"));
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "a.xml", Vehicle({Bogie(kMk3)}));
  TempFolders::WriteFile(Program() / "TempFiles" / "Assets" / "a.bin", before + "stale");
  ConverterChoice = "Wine";
  TempFolders::WriteFile(Program() / "serz.exe", "#!/bin/sh\nexit 0\n");
  fs::permissions(Program() / "serz.exe", fs::perms::owner_all);
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin")});
  SelectAll(w);
  RunConfirmed(w, "mnuMk3", {}, "could not be converted");
  EXPECT_EQ(Bytes(Key("a.bin")), before);
  EXPECT_EQ(Backups(Key("a.bin")), 0u);
  EXPECT_EQ(Report(), "");  // the stale text was never read as this coach's
}

// Keys that would lead out of the product folder are named and passed over; the rows
// after them are still handled, and nothing outside Assets loses its cache.
TEST_F(SoundCommand, KeysLeadingOutsideAreSkippedWithAMessage) {
  MakeBinary(Sim() / "Outside/x.bin", Vehicle({Bogie(kModern)}));
  TempFolders::WriteFile(Sim() / "Outside/BluePrints.pak", "cache");
  const std::string outside = TempFolders::ReadFile(Sim() / "Outside/x.bin");
  Stock(Key("a.bin"), Vehicle({Bogie(kModern)}));
  frmAssets& w = Open({Row("..", "Outside", "x.bin"), Row("Veld", "..\\..\\Outside", "x.bin"),
                       Row("C:", "Outside", "x.bin"), Row("Veld", "Stock", "\\Outside\\x.bin"),
                       Row("Veld", "Stock", "a.bin")});
  SelectAll(w);
  RunConfirmed(w, "mnuMK1", {}, "These 4 file(s) were left as they were");
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "Outside/x.bin"), outside);
  EXPECT_FALSE(fs::exists(Sim() / "Outside/x.bin.bak"));
  EXPECT_TRUE(fs::exists(Sim() / "Outside/BluePrints.pak"));
  EXPECT_EQ(ValueOf(Xml(Key("a.bin")), "BogieAudioControlName"), kJoints);
}

TEST_F(SoundCommand, AMissingEntryTemplateIsToldOnceAndLeavesTheEmptyChildLists) {
  fs::remove(Program() / "Templates" / "WagonSounds.txt");
  for (const char* f : {"a.bin", "b.bin"}) Stock(Key(f), Vehicle({Bogie(kSteam), kEmptyChildren}));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin"), Row("Veld", "Stock", "b.bin")});
  SelectAll(w);
  FreightOk(true, true);
  RunConfirmed(w, "mnuNewWag",
               [](ui::Script& s) { s.Answer(ui::vbOK, "Templates\\WagonSounds.txt is missing or empty"); });
  EXPECT_EQ(Report(), "\r\na.text 535\r\nb.text 535");
  for (const char* f : {"a.bin", "b.bin"}) {
    EXPECT_EQ(Count(Xml(Key(f)), "<Children/>"), 1u) << f;
    EXPECT_EQ(Backups(Key(f)), 0u) << f;
  }
}

// A blueprint without a bogie element: the writers report it; the wagon command's bogie
// step leaves it unchanged while its main sound still changes; the coach command, which
// then changes nothing, neither writes it back nor backs it up, and names it.
TEST_F(SoundCommand, ABlueprintWithoutABogieElementIsReported) {
  Stock(Key("a.bin"), Vehicle({stockfixtures::Children(SoundChild("Wagon Sound", kGeneric))}));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin")});
  SelectAll(w);
  FreightOk(true, false);
  RunConfirmed(w, "mnu4WW", [](ui::Script& s) { s.Answer(ui::vbOK, "Error: #5"); });
  EXPECT_EQ(ChildSound(Xml(Key("a.bin")), "Wagon Sound"), Ap("AP_4Wheel_Sound.xml"));  // the main sound still
  const std::string written = Bytes(Key("a.bin"));
  RunConfirmed(w, "mnuMK1", [](ui::Script& s) { s.Answer(ui::vbOK, "Error: #5"); }, LeftText({{"a.bin", kNoBogie}}));
  EXPECT_EQ(Bytes(Key("a.bin")), written);
  EXPECT_EQ(Backups(Key("a.bin")), 1u);
  EXPECT_EQ(ValueOf(Xml(Key("a.bin")), "BogieAudioControlName"), "<none>");
}

// A wagon a command leaves as it was, beside one it changes: one that lacks the bogie
// element (as the demo's wagons once did: a mass and nothing of their sounds). It is
// neither converted back nor backed up, its missing element is reported once, and the
// closing message names it with why instead of saying the assets were modified; the
// other wagon is written. One that holds the command's values already is no failure: it
// is written back with its backup, as every other, and the closing text is the command's.
TEST_F(SoundCommand, ARowLeftAsItWasIsNamedAndOneHoldingTheValuesIsWrittenAsAnyOther) {
  const std::string bare = Vehicle({Element("Mass", "25.5")});
  struct Case {
    const char* entry;
    std::function<void()> dialog;
    std::string blueprint;  // HTA.bin
    int errors;             // the boxes its missing element shows
    std::string why;        // empty: written back with its backup, no failure
  };
  const std::vector<Case> cases = {
      {"mnuBacn", [] { BogieOk(0); }, bare, 1, kNoBogie},
      {"mnuMK1", nullptr, bare, 1, kNoBogie},
      {"mnuMk3", nullptr, bare, 1, kNoBogie},
      {"mnuNewWag", [] { FreightOk(true, true); }, bare, 1, kNoBogie},
      {"mnuBacn", [] { BogieOk(0); }, Vehicle({Bogie(kSteam)}), 0, ""},
      {"mnuMK1", nullptr, Vehicle({Bogie(kJoints), stockfixtures::Children(SoundChild("Wagon Sound", kMk1Sound))}), 0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.why);
    fs::remove_all(At("Veld\\Stock"));
    Stock(Key("HTA.bin"), c.blueprint);
    Stock(Key("changed.bin"), Vehicle({Bogie(kModern), stockfixtures::Children(SoundChild("Wagon Sound", kGeneric))}));
    const std::string before = Bytes(Key("HTA.bin"));
    frmAssets& w = Open({Row("Veld", "Stock", "HTA.bin"), Row("Veld", "Stock", "changed.bin")});
    SelectAll(w);
    if (c.dialog) c.dialog();
    RunConfirmed(
        w, c.entry,
        [&](ui::Script& s) {
          for (int i = 0; i < c.errors; ++i) s.Answer(ui::vbOK, "Error: #5");
        },
        c.why.empty() ? "text 445" : LeftText({{"HTA.bin", c.why}}));
    if (c.why.empty()) {
      EXPECT_EQ(Backups(Key("HTA.bin")), 1u);
      EXPECT_EQ(TempFolders::ReadFile(At(Key("HTA.bin")).string() + ".bak"), before);
    } else {
      EXPECT_EQ(Bytes(Key("HTA.bin")), before);
      EXPECT_EQ(Backups(Key("HTA.bin")), 0u);
    }
    EXPECT_EQ(Backups(Key("changed.bin")), 1u);
    HideReport();
    CloseForGood(&w);
  }
}

// ---- the menu ------------------------------------------------------------------------

TEST_F(SoundCommand, TheEntriesRunFromTheMenuWithTheOtherStockCommandsHeld) {
  Stock(Key("a.bin"), Vehicle({Bogie(kModern)}));
  frmAssets& w = Open({Row("Veld", "Stock", "a.bin")});
  SelectAll(w);
  // "Add Appropriate Coach Sounds" stays hidden, as the window was designed; the others
  // can be chosen.
  for (const assets::SoundCommand& c : assets::SoundCommands()) {
    QAction* entry = w.Entry(c.entry);
    EXPECT_EQ(entry->isVisible(), std::string(c.entry) != "mnuApp") << c.entry;
    if (entry->isVisible()) { EXPECT_TRUE(entry->isEnabled()) << c.entry; }
  }
  EXPECT_EQ(assets::SoundCommands().size(), 15u);
  bool held = false;
  WhenShown<dlgBogie>([&](dlgBogie& d) {
    held = !w.MenuNamed("mnuDavurevov")->menuAction()->isEnabled() &&
           !w.MenuNamed("mnuEditRS")->menuAction()->isEnabled() && Busy(w);
    d.Option1[2]->click();
    d.OKButton->click();
  });
  ui::Script script;
  script.Answer(ui::vbOK, "text 540").Answer(ui::vbOK, "text 445");
  w.Entry("mnuBacn")->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(held);
  EXPECT_EQ(ValueOf(Xml(Key("a.bin")), "BogieAudioControlName"), kBogies + "RA_BG_Mk1");
  EXPECT_TRUE(w.MenuNamed("mnuDavurevov")->menuAction()->isEnabled());
  EXPECT_FALSE(Busy(w));
}

// A menu caption's "&" that marks no letter is shown as written; an "&" before a letter
// still marks its shortcut and "&&" shows one "&".
TEST_F(SoundCommand, AnAmpersandBeforeABlankShowsInTheMenuCaptions) {
  struct Case {
    const char* entry;
    long number;
    const char* text;   // the language text
    const char* shown;  // what the menu shows, shortcut marks taken out
  };
  const Case cases[] = {
      {"mnuMK1", 517, "Add MK1 & Mk2a/b/c Coach Sounds", "Add MK1 & Mk2a/b/c Coach Sounds"},
      {"mnuMk2", 518, "Coaches &", "Coaches &"},
      {"mnuMk3", 519, "Add Mk&3 Coach Sounds", "Add Mk3 Coach Sounds"},
      {"mnuNewWag", 520, "Old && New Wagons", "Old & New Wagons"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    LoadTestLanguage({{c.number, c.text}});
    frmAssets& w = Open();
    EXPECT_EQ(w.Entry(c.entry)->iconText().toStdString(), c.shown);
    NextCase(w);
  }
}

TEST_F(SoundCommand, TheFreightDialogShowsItsLanguageTexts) {
  WhenShown<dlgFreightAudio>([](dlgFreightAudio& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "text 536");
    EXPECT_EQ(d.Check1->text().toStdString(), "text 537");
    EXPECT_EQ(d.Check2->text().toStdString(), "text 538");
    d.close();
  });
  ui::ShowModalFor<dlgFreightAudio>();
}

// ---- the demo stock ------------------------------------------------------------------

// Every command finds something to change in the demo stock, and the commands that
// leave stock alone find some to report.
TEST_F(SoundCommand, TheDemoStockGivesEveryCommandSomethingToDo) {
  const std::string product = demo::kSoundsProvider + "\\" + demo::kSoundsProduct;
  for (const assets::SoundCommand& c : assets::SoundCommands()) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(At(product));
    demo::WriteSoundStock(Sim());
    std::vector<std::string> rows;
    for (const std::string& path : demo::SoundStockPaths())
      rows.push_back(Row(demo::kSoundsProvider, demo::kSoundsProduct, path));
    frmAssets& w = Open(rows);
    SelectAll(w);
    if (c.dialog == assets::SoundDialog::BogieName) BogieOk(1);
    if (c.dialog == assets::SoundDialog::FreightAudio || c.dialog == assets::SoundDialog::FreightAudioBusy)
      FreightOk(true, true);
    ui::Script script;
    script.Answer(ui::vbOK, "text " + std::to_string(c.firstText) + "\r\n").Answer(ui::vbOK);
    w.RunSoundCommand(c.entry);
    ASSERT_EQ(script.Remaining(), 0u);
    // A row named in the closing message is one that lacked what the edit needs: never
    // written. A row the command's own rule passes over (reported where the command
    // reports) is no failure: the coach and wagon commands, whose rows here all hold
    // their bogie element, end with their own closing text.
    const std::string closing = script.Shown().back().text;
    size_t changed = 0;
    for (const std::string& path : demo::SoundStockPaths()) {
      const size_t backups = Backups(product + "\\" + path);
      changed += backups;
      if (closing.find(paths::DisplayText(Internal(At(product + "\\" + path)))) != std::string::npos) {
        EXPECT_EQ(backups, 0u) << path;
      }
    }
    const std::string entry = c.entry;
    const bool locomotive = entry == "mnuSnd37" || entry == "mnuCL47" || entry == "mnuHST" || entry.starts_with("mnuAdd");
    if (!locomotive) { EXPECT_EQ(closing, "text 445"); }
    EXPECT_GT(changed, 0u);
    if (c.dialog != assets::SoundDialog::None || std::string(c.entry) == "mnuMk3") {
      const bool reports = c.dialog != assets::SoundDialog::BogieName;
      EXPECT_EQ(!Report().empty(), reports);
      if (reports) { EXPECT_LT(changed, demo::SoundStockPaths().size()); }
    }
    HideReport();
    CloseForGood(&w);
  }
}

// The demo folder's wagons and coaches carry what a simulator's do (a bogie sound and a
// "Wagon Sound" child), so each sound command changes every one it suits without an
// error box and ends with its message of success.
TEST_F(SoundCommand, TheDemoFoldersWagonsTakeTheSoundCommandsWithoutAnErrorBox) {
  const std::string product = std::string(demo::kStockDemoProvider) + "\\StockDemo\\";
  const std::vector<std::string> wagons = {
      "RailVehicles\\Freight\\HTA\\HTA.bin", "RailVehicles\\Passenger\\Mk2\\Mk2 Coach.bin",
      "RailVehicles\\DMU\\Class101\\Class101 Trailer.bin", "RailVehicles\\EMU\\Class450\\Class450 Trailer.bin"};
  struct Case {
    const char* entry;
    std::function<void()> dialog;
    size_t rows;  // the first rows of `wagons`: the wagon commands suit the freight wagon
  };
  const std::vector<Case> cases = {
      {"mnuBacn", [] { BogieOk(2); }, 4},         {"mnuMK1", nullptr, 4},
      {"mnuMk2", nullptr, 4},                     {"mnuMk3", nullptr, 4},
      {"mnuNewWag", [] { FreightOk(true, true); }, 1}, {"mnu4WW", [] { FreightOk(false, false); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(At(product));
    demo::WriteStockSearchCases(Sim());
    std::vector<std::string> rows;
    std::vector<size_t> before;
    for (size_t i = 0; i < c.rows; ++i) {
      rows.push_back(Row(demo::kStockDemoProvider, "StockDemo", wagons[i]));
      before.push_back(Backups(product + wagons[i]));
      EXPECT_NE(ValueOf(Xml(product + wagons[i]), "BogieAudioControlName"), "<none>") << wagons[i];
      EXPECT_NE(ChildSound(Xml(product + wagons[i]), "Wagon Sound"), "<none>") << wagons[i];
    }
    frmAssets& w = Open(rows);
    SelectAll(w);
    if (c.dialog) c.dialog();
    RunConfirmed(w, c.entry);
    EXPECT_EQ(Report(), "");
    for (size_t i = 0; i < c.rows; ++i) EXPECT_EQ(Backups(product + wagons[i]), before[i] + 1) << wagons[i];
    HideReport();
    CloseForGood(&w);
  }
}
