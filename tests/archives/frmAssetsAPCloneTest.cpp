// The archive asset browser's Edit Rolling Stock commands, driven from "AP Assets
// Editor" on a small generated Assets folder: the two clones and Correct Provider on a
// Class 47 whose product holds a vehicle with Engine and Engines folders, the same
// blueprint name in a second product, blueprints with a late, an empty and no name
// element; and the rules the commands use (references of one product, provider values).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archives/ProviderCorrection.h"
#include "archives/ZipArchive.h"
#include "archives/frmAssetsAP.h"
#include "assets/AssetClone.h"
#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintReferences.h"
#include "assets/BlueprintText.h"
#include "assets/ChildStockFixture.h"
#include "assets/NameDialogAnswers.h"
#include "assets/dlgNewName.h"
#include "demo/DemoFolder.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOpsSync.h"
#include "platform/widgets/DirListBox.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;
namespace clones = assets::clones;

// ---- the rules ----------------------------------------------------------------------------

TEST(ArchiveCloneRules, OnlyTheSourcesProductReferencesMoveAsWholeFolderNames) {
  const auto ref = [](const std::string& provider, const std::string& product, const std::string& id) {
    return "<R><Set><BlueprintSetID><S><Provider>" + provider + "</Provider><Product>" + product +
           "</Product></S></BlueprintSetID><BlueprintID>" + id + "</BlueprintID></Set></R>";
  };
  struct Case {
    std::string before, after;
  } cases[] = {
      // A value in no reference is the blueprint's own product's.
      {"<G>RV\\Class47\\Engine\\[00]x</G>", "<G>RV\\Class47Red\\Engine\\[00]x</G>"},
      {"<G>RV\\Class47\\Engines\\x</G>", "<G>RV\\Class47Red\\Engines\\x</G>"},
      {"<G>RV\\XClass47\\Engine\\x</G>", "<G>RV\\XClass47\\Engine\\x</G>"},
      // A reference naming the source's provider and product, in any case, moves ...
      {ref("Veld", "Locos", "RV\\Class47\\Engine\\a.xml"), ref("Veld", "Locos", "RV\\Class47Red\\Engine\\a.xml")},
      {ref("vELD", "LOCOS", "RV\\Class47\\Engine\\a.xml"), ref("vELD", "LOCOS", "RV\\Class47Red\\Engine\\a.xml")},
      {ref("A &amp; B", "Locos", "RV\\Class47\\a.xml"), ref("A &amp; B", "Locos", "RV\\Class47\\a.xml")},
      // ... one naming another provider or product stays.
      {ref("Other", "Locos", "RV\\Class47\\Engine\\a.xml"), ref("Other", "Locos", "RV\\Class47\\Engine\\a.xml")},
      {ref("Veld", "Pack", "RV\\Class47\\Sounds\\a.xml"), ref("Veld", "Pack", "RV\\Class47\\Sounds\\a.xml")},
      // After another product's reference, a value of the blueprint's own moves again.
      {ref("Veld", "Pack", "RV\\Class47\\a") + "<G>RV\\Class47\\b</G>",
       ref("Veld", "Pack", "RV\\Class47\\a") + "<G>RV\\Class47Red\\b</G>"},
  };
  for (const Case& c : cases) {
    std::string xml = c.before;
    clones::RepointOwnReferences(xml, "Veld", "Locos", "Class47\\Engine", "Class47Red\\Engine", "\\Class47\\",
                                 "\\Class47Red\\");
    EXPECT_EQ(xml, c.after) << c.before;
  }
  // The source's provider with an entity in its name is read as the folder name.
  std::string xml = ref("A &amp; B", "Locos", "RV\\Class47\\a.xml");
  EXPECT_EQ(clones::RepointOwnReferences(xml, "A & B", "Locos", "X\\Y", "X\\Z", "\\Class47\\", "\\C\\"), 1);
  EXPECT_EQ(xml, ref("A &amp; B", "Locos", "RV\\C\\a.xml"));
}

TEST(ArchiveCloneRules, CorrectProviderChangesWholeProviderValuesOnly) {
  struct Case {
    std::string before, after;
    int count;
  } cases[] = {
      {"<Provider d:type=\"cDeltaString\">Abc</Provider>", "<Provider d:type=\"cDeltaString\">X&amp;Y</Provider>", 1},
      {"<provider>aBC</provider><Provider>ABC</Provider>", "<provider>X&amp;Y</provider><Provider>X&amp;Y</Provider>", 2},
      // A value that only begins with the old name, another element, an empty one, a
      // longer element name: unchanged.
      {"<Provider>Abcd</Provider>", "<Provider>Abcd</Provider>", 0},
      {"<Author>Abc</Author><Name>Abc</Name>", "<Author>Abc</Author><Name>Abc</Name>", 0},
      {"<Provider/><Provider></Provider>", "<Provider/><Provider></Provider>", 0},
      {"<ProviderName>Abc</ProviderName>", "<ProviderName>Abc</ProviderName>", 0},
      {"<Provider><a>Abc</a></Provider>", "<Provider><a>Abc</a></Provider>", 0},
  };
  for (const Case& c : cases) {
    std::string xml = c.before;
    EXPECT_EQ(archives::CorrectProvider(xml, "abc", "X&Y"), c.count) << c.before;
    EXPECT_EQ(xml, c.after) << c.before;
  }
  std::string amp = "<Provider>A &amp; B</Provider>";
  EXPECT_EQ(archives::CorrectProvider(amp, "a & b", "C"), 1);
  EXPECT_EQ(amp, "<Provider>C</Provider>");
}

// ---- the commands ---------------------------------------------------------------------------

namespace {

using namedialog::AnswerInTurn;

QString Q(const std::string& text) { return cp1252::ToQString(text); }
std::string S(const QString& text) { return cp1252::FromQString(text); }
void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

constexpr const char* kDiesel = "Veld\\Locos\\RailVehicles\\Diesel\\";
const std::string kLoco = std::string(kDiesel) + "Class47\\Engine\\Class47.bin";

// The internal name, then the display names in the five languages the clones set.
std::string Names(const std::string& name) {
  std::string names = Element("Name", name) + "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const char* lang : {"English", "French", "Italian", "German", "Spanish"})
    names += std::string("\t\t\t\t\t<") + lang + " d:type=\"cDeltaString\">" + name + "</" + lang + ">\r\n";
  return names + "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n";
}

// A Class 47 naming its own folders (geometry in Engine, sounds beside it, a part in
// Engines), its own product once in another letter case, and another product's part.
std::string Loco(const std::string& names, const std::string& before = "") {
  return Blueprint("cEngineBlueprint",
                   before + names + Element("GeometryID", "RailVehicles\\Diesel\\Class47\\Engine\\[00]Class47") +
                       Element("SoundID", "RailVehicles\\Diesel\\Class47\\Sounds\\horn.xml") +
                       Triple("Shared", "Veld", "Locos", "RailVehicles\\Diesel\\Class47\\Engines\\Common\\common.xml") +
                       Triple("Cab", "veld", "LOCOS", "RailVehicles\\Diesel\\Class47\\Engine\\cab.xml") +
                       Triple("Bogie", "Other", "Pack", "RailVehicles\\Diesel\\Class47\\Engine\\bogie.xml") +
                       Element("Author", "Veld") + RailVehicle());
}

class ArchiveClones : public AssetWindowTest {
 protected:
  void TearDown() override {
    Gone();
    CloseForGood(ui::OpenWindow<frmAssetsAP>());
    AssetWindowTest::TearDown();
  }

  // The vehicle folder Class47 of `product` with its Engine and Engines folders, the
  // sounds beside them and the product's blueprint cache.
  void MakeVehicle(const std::string& product = "Locos", const std::string& blueprint = "") {
    const std::string base = "Veld\\" + product + "\\RailVehicles\\Diesel\\Class47\\";
    Stock(base + "Engine\\Class47.bin", blueprint.empty() ? Loco(Names("Class 47")) : blueprint);
    TempFolders::WriteFile(At(base + "Engine\\Class47.GeoPcDx"), "geometry");
    TempFolders::WriteFile(At(base + "Engines\\Common\\common.xml"), "common");
    TempFolders::WriteFile(At(base + "Sounds\\horn.xml"), "horn");
    TempFolders::WriteFile(At("Veld\\" + product + "\\BluePrints.pak"), "cache");
  }

  // Opens the browser as the user does and lists the rows, all selected.
  frmAssetsAP& Open(const std::vector<std::string>& rows) {
    QAction* entry = frmEditor::Get().Entry("mnuAPEdit");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    frmAssetsAP* w = ui::OpenWindow<frmAssetsAP>();
    if (!w) throw std::runtime_error("the archive asset browser did not open");
    for (const std::string& r : rows) w->VSFG1->AddItem(r);
    for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, true);
    return *w;
  }
  static std::string LocoRow(const std::string& product = "Locos", const std::string& name = "Class 47") {
    return Row("Veld", product, "RailVehicles\\Diesel\\Class47\\Engine\\Class47.bin", name);
  }

  using Act = namedialog::Act;
  // The dialog's answer: the boxes that are given (empty keeps the preset), then OK or
  // Cancel; `seen` receives the three presets.
  static Act Answer(const std::string& file, const std::string& name, const std::string& folder, bool ok = true,
                    std::vector<std::string>* seen = nullptr) {
    return namedialog::Typed(file, name, folder, ok, [seen](dlgNewName& d) {
      if (seen) seen->push_back(S(d.Text1->text()) + "|" + S(d.Text2->text()) + "|" + S(d.Text3->text()));
    });
  }
  std::string In(const std::string& relative) const { return Internal(At(relative)); }
  std::string Diesel(const std::string& rest) const { return In(std::string(kDiesel) + rest); }
};

}  // namespace

TEST_F(ArchiveClones, StockCloneCopiesTheVehicleAndRepointsItsOwnProductsReferences) {
  MakeVehicle();
  const std::string sourceBytes = Bytes(kLoco);
  frmAssetsAP& w = Open({LocoRow()});
  EXPECT_TRUE(w.mnuCloneDefault->isEnabled());
  EXPECT_TRUE(w.mnuCProv->isEnabled());
  std::vector<std::string> seen;
  AnswerInTurn({Answer("Class47Red", "Class 47 & red", Diesel("Class47Red"), true, &seen)});
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuCloneDefault->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(seen, std::vector<std::string>{"Class47_|Class 47_|" + At("Veld\\Locos\\RailVehicles\\Diesel").string() + "/"});

  const std::string red = std::string(kDiesel) + "Class47Red\\";
  EXPECT_TRUE(fs::exists(At(red + "Engine\\Class47.GeoPcDx")));
  EXPECT_TRUE(fs::exists(At(red + "Engines\\Common\\common.xml")));
  EXPECT_TRUE(fs::exists(At(red + "Sounds\\horn.xml")));
  EXPECT_FALSE(fs::exists(At(red + "Engine\\Class47.bin")));
  const std::string clone = Xml(red + "Engine\\Class47Red.bin");
  for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"})
    EXPECT_TRUE(Has(clone, std::string(">Class 47 &amp; red</") + tag + ">")) << tag;
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47Red\\Engine\\[00]Class47</GeometryID>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47Red\\Sounds\\horn.xml</SoundID>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47Red\\Engines\\Common\\common.xml</BlueprintID>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47Red\\Engine\\cab.xml</BlueprintID>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47\\Engine\\bogie.xml</BlueprintID>"))
      << "another product's part is not this vehicle's";
  // The source stays as it was; the product's cache is gone; the copy ran as one line.
  EXPECT_EQ(Bytes(kLoco), sourceBytes);
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
  const std::string batch = TempFolders::ReadFile(Program() / "TempFiles" / "AssetsAPEdits" / "do_clone.bat");
  EXPECT_EQ(batch.rfind("Call xcopy \"", 0), 0u) << batch;
  EXPECT_TRUE(batch.ends_with("\\*.*\" /s /y\r\n")) << batch;
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ArchiveClones, AssetCloneCopiesOneFolderAndMovesOnlyItsWholeName) {
  MakeVehicle();
  frmAssetsAP& w = Open({LocoRow()});
  EXPECT_FALSE(w.mnuClone->isVisible());
  std::vector<std::string> seen;
  AnswerInTurn({Answer("Class47Red", "Class 47 red", Diesel("Class47\\EngineRed"), true, &seen)});
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuClone->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(seen, std::vector<std::string>{"Class47_|Class 47_|" + At(std::string(kDiesel) + "Class47").string() + "/"});

  const std::string engineRed = std::string(kDiesel) + "Class47\\EngineRed\\";
  EXPECT_TRUE(fs::exists(At(engineRed + "Class47.GeoPcDx")));
  EXPECT_FALSE(fs::exists(At(engineRed + "Class47.bin")));
  EXPECT_FALSE(fs::exists(At(engineRed + "Sounds")));
  const std::string clone = Xml(engineRed + "Class47Red.bin");
  EXPECT_TRUE(Has(clone, ">Class 47 red</Spanish>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47\\EngineRed\\[00]Class47</GeometryID>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47\\EngineRed\\cab.xml</BlueprintID>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47\\Engines\\Common\\common.xml</BlueprintID>"))
      << "Engines is not Engine";
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47\\Sounds\\horn.xml</SoundID>"));
  EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\Class47\\Engine\\bogie.xml</BlueprintID>"));
  // The Engine folder holds what it held.
  std::vector<std::string> engine;
  for (const auto& e : fs::directory_iterator(At(std::string(kDiesel) + "Class47\\Engine")))
    engine.push_back(e.path().filename().string());
  std::sort(engine.begin(), engine.end());
  EXPECT_EQ(engine, (std::vector<std::string>{"Class47.GeoPcDx", "Class47.bin"}));
  EXPECT_TRUE(Has(Xml(kLoco), ">Class 47</Name>"));
}

TEST_F(ArchiveClones, CancelOnTheSecondOfThreeRowsKeepsTheFirstCloneAndEndsQuietly) {
  MakeVehicle();
  MakeVehicle("Wagons");
  MakeVehicle("Vans");
  frmAssetsAP& w = Open({LocoRow(), LocoRow("Wagons"), LocoRow("Vans")});
  std::vector<std::string> seen;
  AnswerInTurn({Answer("", "", Diesel("Class47b"), true, &seen), Answer("", "", "", false, &seen)});
  ui::Script script;  // no message at all
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Shown().size(), 0u);
  EXPECT_EQ(seen.size(), 2u) << "the third row is not asked";
  EXPECT_TRUE(fs::exists(At(std::string(kDiesel) + "Class47b\\Engine\\Class47_.bin")));
  // The first clone is whole: its product's cache goes with it; the others stay.
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
  EXPECT_TRUE(fs::exists(At("Veld\\Wagons\\BluePrints.pak")));
  EXPECT_TRUE(fs::exists(At("Veld\\Vans\\BluePrints.pak")));
  EXPECT_FALSE(fs::exists(At("Veld\\Wagons\\RailVehicles\\Diesel\\Class47b")));
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
  Gone();
  EXPECT_EQ(ui::OpenWindow<dlgNewName>(), nullptr);
}

TEST_F(ArchiveClones, StopDuringTheFirstOfThreeClonesFinishesItAndEndsTheWalkQuietly) {
  MakeVehicle();
  MakeVehicle("Wagons");
  MakeVehicle("Vans");
  frmAssetsAP& w = Open({LocoRow(), LocoRow("Wagons"), LocoRow("Vans")});
  std::vector<std::string> seen;
  // Stop is pressed while the first row's dialog is open; the user then answers it.
  const Act stopThenAnswer = namedialog::Typed("", "Class 47 stop", Diesel("Class47s"), true, [&](dlgNewName&) {
    seen.push_back("first");
    EXPECT_TRUE(w.cmdStop->isEnabled());
    w.cmdStop->click();
  });
  AnswerInTurn({stopThenAnswer});
  ui::Script script;  // no message at all
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Shown().size(), 0u);
  EXPECT_EQ(seen.size(), 1u) << "the rows after the stop are not asked";
  // The clone under way is whole, names and all; its product loses its cache, the
  // others are untouched.
  const std::string clone = std::string(kDiesel) + "Class47s\\Engine\\Class47_.bin";
  ASSERT_TRUE(fs::exists(At(clone)));
  EXPECT_TRUE(Has(Xml(clone), ">Class 47 stop</Spanish>"));
  EXPECT_FALSE(fs::exists(At(std::string(kDiesel) + "Class47s\\Engine\\Class47.bin")));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
  EXPECT_TRUE(fs::exists(At("Veld\\Wagons\\BluePrints.pak")));
  EXPECT_TRUE(fs::exists(At("Veld\\Vans\\BluePrints.pak")));
  EXPECT_FALSE(w.cmdStop->isEnabled());
  EXPECT_FALSE(w.Working());
}

TEST_F(ArchiveClones, TwoProductsWithOneNameEachGetTheirCloneAndLoseTheirCache) {
  MakeVehicle();
  MakeVehicle("Wagons");
  TempFolders::WriteFile(At("Veld\\Spare\\BluePrints.pak"), "cache");
  frmAssetsAP& w = Open({LocoRow(), LocoRow("Wagons")});
  AnswerInTurn({Answer("", "", Diesel("Class47b")),
                Answer("", "", In("Veld\\Wagons\\RailVehicles\\Diesel\\Class47w"))});
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
  EXPECT_FALSE(fs::exists(At("Veld\\Wagons\\BluePrints.pak")));
  EXPECT_TRUE(fs::exists(At("Veld\\Spare\\BluePrints.pak")));
  // The wagon's references to Veld\Locos are another product's: only its own moved.
  const std::string wagon = Xml("Veld\\Wagons\\RailVehicles\\Diesel\\Class47w\\Engine\\Class47_.bin");
  EXPECT_TRUE(Has(wagon, ">RailVehicles\\Diesel\\Class47w\\Engine\\[00]Class47</GeometryID>"));
  EXPECT_TRUE(Has(wagon, ">RailVehicles\\Diesel\\Class47\\Engine\\cab.xml</BlueprintID>"));
  EXPECT_TRUE(Has(Xml(std::string(kDiesel) + "Class47b\\Engine\\Class47_.bin"),
                  ">RailVehicles\\Diesel\\Class47b\\Engine\\cab.xml</BlueprintID>"));
}

TEST_F(ArchiveClones, RefusedAnswersAskAgainSoTheSourceStays) {
  MakeVehicle();
  frmAssetsAP& w = Open({LocoRow()});
  const std::string sourceBytes = Bytes(kLoco);
  ui::Script script;
  const Act refused = [&](dlgNewName& d) {
    struct Bad {
      std::string file, folder;
    } bad[] = {
        {"Class47", Diesel("Class47\\Engine")},     // the source's own folder
        {"Class47", Diesel("Class47\\Engine\\X")},  // inside it
        {"..\\x", Diesel("Class47\\New")},          // no plain file name
        {"x", In("Veld")},                          // no product folder
        {"x", Diesel("Class47\\A\"B")},             // no batch line can carry it
    };
    for (const Bad& b : bad) {
      d.Text1->setText(Q(b.file));
      d.Text3->setText(Q(b.folder));
      d.OKButton->click();
      EXPECT_EQ(ui::OpenWindow<dlgNewName>(), &d) << b.file << " " << b.folder;
    }
    d.CancelButton->click();
  };
  script.Answer(ui::vbOK, "copied from")
      .Answer(ui::vbOK, "copied from")
      .Answer(ui::vbOK, "file name")
      .Answer(ui::vbOK, "inside a product folder")
      .Answer(ui::vbOK, "");
  AnswerInTurn({refused});
  w.mnuClone_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(Bytes(kLoco), sourceBytes);
  EXPECT_FALSE(fs::exists(At(std::string(kDiesel) + "Class47\\New")));
  EXPECT_FALSE(fs::exists(At(std::string(kDiesel) + "Class47\\Engine\\X")));
  EXPECT_TRUE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
}

TEST_F(ArchiveClones, CellsThatLeaveTheAssetsFolderAreNamedAndNothingElseStops) {
  MakeVehicle();
  TempFolders::WriteFile(Sim() / "outside.bin", "not yours");
  frmAssetsAP& w = Open({Row("Veld", "..", "..\\outside.bin"), Row("C:", "Locos", "x.bin"),
                         Row("\\Veld", "Locos", "x.bin"), Row("Veld", "Locos", "Missing\\x.bin"), LocoRow()});
  AnswerInTurn({Answer("", "", Diesel("Class47b"))});
  ui::Script script;
  script.Answer(ui::vbOK, "4 file(s)");
  w.mnuCloneDefault_Click();
  ASSERT_EQ(script.Shown().size(), 1u);
  const std::string& message = script.Shown()[0].text;
  EXPECT_TRUE(Has(message, "do not name a file inside the Assets folder")) << message;
  EXPECT_TRUE(Has(message, "could not be converted")) << message;
  EXPECT_TRUE(fs::exists(At(std::string(kDiesel) + "Class47b\\Engine\\Class47_.bin")));
  EXPECT_EQ(TempFolders::ReadFile(Sim() / "outside.bin"), "not yours");
}

TEST_F(ArchiveClones, NothingSelectedOrEmptyCellsSayWhyAndTouchNothing) {
  MakeVehicle();
  struct Case {
    void (frmAssetsAP::*command)();
    std::string text;
  } cases[] = {{&frmAssetsAP::mnuClone_Click, "text 444"},
               {&frmAssetsAP::mnuCloneDefault_Click, "text 444"},
               {&frmAssetsAP::mnuCProv_Click, "text 466"}};
  frmAssetsAP& w = Open({LocoRow()});
  w.VSFG1->SetIsSelected(1, false);
  for (const Case& c : cases) {
    ui::Script script;
    script.Answer(ui::vbOK, c.text);
    (w.*c.command)();
    EXPECT_EQ(script.Remaining(), 0u) << c.text;
    EXPECT_EQ(script.Shown()[0].style & ui::vbExclamation, ui::vbExclamation);
  }
  // A row whose three key cells are blank ends the command after the rows before it.
  w.VSFG1->AddItem(Row("", " ", "", "blank"));
  w.VSFG1->AddItem(LocoRow());
  for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, true);
  AnswerInTurn({Answer("", "", Diesel("Class47b"))});
  ui::Script script;
  script.Answer(ui::vbOK, "text 444");
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(script.Shown().size(), 1u) << "no closing message";
  EXPECT_TRUE(fs::exists(At(std::string(kDiesel) + "Class47b\\Engine\\Class47_.bin")));
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ArchiveClones, LateEmptyAndMissingNamesInTheClone) {
  // The name element after 40,000 characters of other values; an empty name; none.
  std::string filler;
  for (int i = 0; i < 800; ++i) filler += Element("Filler", std::string(40, 'x'));
  std::string missing = Loco(Names("Gone"));
  missing.erase(missing.find("\t\t\t<Name "), Element("Name", "Gone").size());
  struct Case {
    std::string product, blueprint;
    bool named;
  } cases[] = {{"Late", Loco(Names("Late"), filler), true},
               {"Empty", Loco(Names("")), true},
               {"Nameless", missing, false}};
  std::vector<std::string> rows;
  std::vector<Act> answers;
  for (const Case& c : cases) {
    MakeVehicle(c.product, c.blueprint);
    rows.push_back(LocoRow(c.product, c.product));
    answers.push_back(Answer("", "Renamed", In("Veld\\" + c.product + "\\RailVehicles\\Diesel\\C2")));
  }
  frmAssetsAP& w = Open(rows);
  AnswerInTurn(answers);
  ui::Script script;
  script.Answer(ui::vbOK, "keeps the source's names");
  w.mnuCloneDefault_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_TRUE(Has(script.Shown()[0].text, "Nameless")) << script.Shown()[0].text;
  EXPECT_FALSE(Has(script.Shown()[0].text, "Late")) << script.Shown()[0].text;
  for (const Case& c : cases) {
    const std::string clone = Xml("Veld\\" + c.product + "\\RailVehicles\\Diesel\\C2\\Engine\\Class47_.bin");
    EXPECT_EQ(Has(clone, ">Renamed</Name>"), c.named) << c.product;
    EXPECT_EQ(Has(clone, ">Renamed</Spanish>"), c.named) << c.product;
    EXPECT_TRUE(Has(clone, ">RailVehicles\\Diesel\\C2\\Engine\\[00]Class47</GeometryID>")) << c.product;
    EXPECT_FALSE(fs::exists(At("Veld\\" + c.product + "\\BluePrints.pak"))) << c.product;
  }
}

TEST_F(ArchiveClones, CorrectProviderRenamesWholeProviderValuesWithABackup) {
  MakeVehicle("Locos");
  // The second product's blueprint names no provider "veld" in any case: it stays.
  MakeVehicle("Wagons", Blueprint("cWagonBlueprint", Names("Wagon") + Triple("Part", "Veldane", "Pack", "x\\y.xml") +
                                                         Element("Author", "Veld")));
  const fs::path wagon = At("Veld\\Wagons\\RailVehicles\\Diesel\\Class47\\Engine\\Class47.bin");
  const auto wagonTime = fs::last_write_time(wagon);
  frmAssetsAP& w = Open({LocoRow(), LocoRow("Wagons", "Wagon")});

  // Cancel at either question ends the command with nothing changed.
  for (int cancelled = 0; cancelled < 2; ++cancelled) {
    ui::Script script;
    script.Input(cancelled == 0 ? "" : "Veld", "text 467");
    if (cancelled == 1) script.Input("", "text 469");
    w.mnuCProv_Click();
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(script.Shown().size(), cancelled == 0 ? 1u : 2u);
  }
  EXPECT_EQ(Backups(kLoco), 0u);

  ui::Script script;
  script.Input("VELD", "text 467").Input("Kestrel", "text 469");
  script.Answer(ui::vbOK, "Your asset(s) has been modified as requested.");
  w.mnuCProv_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(script.Shown()[0].title, "text 468");
  EXPECT_EQ(script.Shown()[1].title, "text 470");
  const std::string loco = Xml(kLoco);
  EXPECT_FALSE(Has(loco, ">Veld</Provider>"));
  EXPECT_FALSE(Has(loco, ">veld</Provider>"));
  EXPECT_TRUE(Has(loco, ">Other</Provider>"));
  EXPECT_TRUE(Has(loco, ">Veld</Author>")) << "only Provider values change";
  EXPECT_EQ(Backups(kLoco), 1u);
  EXPECT_FALSE(fs::exists(At("Veld\\Locos\\BluePrints.pak")));
  // The unchanged blueprint keeps its date, has no backup, and its product its cache.
  EXPECT_EQ(fs::last_write_time(wagon), wagonTime);
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\RailVehicles\\Diesel\\Class47\\Engine\\Class47.bin"), ">Veldane</Provider>"));
  EXPECT_EQ(Backups("Veld\\Wagons\\RailVehicles\\Diesel\\Class47\\Engine\\Class47.bin"), 0u);
  EXPECT_TRUE(fs::exists(At("Veld\\Wagons\\BluePrints.pak")));

  // Nothing to rename says so, not that it was done.
  ui::Script again;
  again.Input("Nobody", "text 467").Input("Kestrel", "text 469");
  again.Answer(ui::vbOK, "nothing was changed");
  w.mnuCProv_Click();
  EXPECT_EQ(again.Remaining(), 0u);
  EXPECT_EQ(Backups(kLoco), 1u);
}

// Stop pressed as the first row's corrected blueprint is flushed: that row is put in
// place whole, the later rows are left as they were, and the user is told how far the
// command got (it asks nothing per row, so a quiet stop would leave them guessing).
TEST_F(ArchiveClones, CorrectProviderStoppedTellsHowFarItGot) {
  for (const char* product : {"Locos", "Wagons", "Vans"}) MakeVehicle(product);
  frmAssetsAP& w = Open({LocoRow(), LocoRow("Wagons"), LocoRow("Vans")});
  bool stopped = false;
  fileops::SetFlushSeamForTests([&](const fs::path&, bool) {
    if (!stopped) {
      stopped = true;
      if (QThread::currentThread() == w.thread()) w.cmdStop->click();
      else QMetaObject::invokeMethod(w.cmdStop, [&] { w.cmdStop->click(); }, Qt::BlockingQueuedConnection);
    }
    return 0;
  });
  ui::Script script;
  script.Input("Veld", "text 467").Input("Kestrel", "text 469");
  script.Answer(ui::vbOK, "The command was stopped after 1 of 3 row(s); 1 of them were changed.");
  w.mnuCProv_Click();
  fileops::SetFlushSeamForTests({});
  EXPECT_TRUE(stopped);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(Xml(kLoco), ">Kestrel</Provider>"));
  for (const char* product : {"Wagons", "Vans"}) {
    const std::string other = std::string("Veld\\") + product + "\\RailVehicles\\Diesel\\Class47\\Engine\\Class47.bin";
    EXPECT_TRUE(Has(Xml(other), ">Veld</Provider>")) << product;
    EXPECT_EQ(Backups(other), 0u) << product;
  }
}

// A blueprint on several rows (one in another letter case) is read in each row's turn,
// as an earlier row left it: the later rows find no provider left to rename and leave it
// as the first row made it, with its one backup.
TEST_F(ArchiveClones, CorrectProviderOnTheSameBlueprintTwiceRenamesItOnce) {
  MakeVehicle("Locos");
  const std::string original = Xml(kLoco);
  frmAssetsAP& w = Open({LocoRow(), LocoRow(),
                         Row("VELD", "locos", "RailVehicles\\Diesel\\Class47\\Engine\\CLASS47.bin", "Class 47")});
  ui::Script script;
  script.Input("Veld", "text 467").Input("Kestrel", "text 469");
  script.Answer(ui::vbOK, "Your asset(s) has been modified as requested.");
  w.mnuCProv_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string loco = Xml(kLoco);
  EXPECT_TRUE(Has(loco, ">Kestrel</Provider>"));
  EXPECT_FALSE(Has(loco, ">Veld</Provider>"));
  std::vector<std::string> backups;  // in any letter case
  for (const auto& e : fs::directory_iterator(At(kLoco).parent_path()))
    if (cp1252::Lower(e.path().filename().string()).starts_with("class47.bin.bak"))
      backups.push_back(e.path().filename().string());
  EXPECT_EQ(backups, std::vector<std::string>{"Class47.bin.bak"}) << "the later rows did not rewrite it";
  EXPECT_EQ(Xml(kLoco + ".bak"), original);
}

// A blueprint whose product folder is a link out of the Assets folder is named and left
// as it was; the rows inside are corrected.
TEST_F(ArchiveClones, CorrectProviderLeavesABlueprintReachedThroughALinkOutOfAssets) {
  MakeVehicle("Locos");
  MakeVehicle("Away");
  const std::string awayLoco = "Veld\\Away\\RailVehicles\\Diesel\\Class47\\Engine\\Class47.bin";
  const fs::path outside = Sim() / "Away";
  fs::rename(At("Veld\\Away"), outside);
  fs::create_directory_symlink(outside, At("Veld\\Away"));
  const std::string awayBefore = Bytes(awayLoco);
  frmAssetsAP& w = Open({LocoRow(), LocoRow("Away")});
  ui::Script script;
  script.Input("Veld", "text 467").Input("Kestrel", "text 469");
  script.Answer(ui::vbOK, "reached through a link");
  w.mnuCProv_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Has(Xml(kLoco), ">Kestrel</Provider>"));
  EXPECT_EQ(Bytes(awayLoco), awayBefore);
  EXPECT_FALSE(fs::exists(outside / "RailVehicles" / "Diesel" / "Class47" / "Engine" / "Class47.bin.bak"));
}

TEST_F(ArchiveClones, OnTheDemoFolderARowTheBrowserListedClonesTheUnpackedShunter) {
  demo::WriteCases(Sim());
  const std::string product = "Demo\\PackedStock";
  {
    archives::ZipArchive zip;
    std::string reason;
    ASSERT_TRUE(zip.Open(In(product + "\\PackedStock.ap"), reason)) << reason;
    std::vector<long> all;
    for (long i = 0; i < zip.EntryCount(); ++i) all.push_back(i);
    zip.Extract(all, In(product), true);
  }
  frmAssetsAP& w = Open({});
  w.Dir1->SetPath(In("Demo"));
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.Command5_Click();
  }
  for (long r = 1; r < w.VSFG3->Rows(); ++r)
    if (w.VSFG3->TextMatrix(r, 1).ends_with("PackedStock.ap")) w.VSFG3->Select(r, 1);
  w.Check1->setChecked(true);
  w.VSFG3_Click();
  w.Command13_Click();
  {
    ui::Script script;
    script.Answer(ui::vbOK, "added to the grid");
    w.VSFG2_MouseDown(2);
  }
  long shunter = -1;
  for (long r = 1; r < w.VSFG1->Rows(); ++r) {
    w.VSFG1->SetIsSelected(r, false);
    if (w.VSFG1->TextMatrix(r, 3) == "Packed shunter") shunter = r;
  }
  ASSERT_GT(shunter, 0);
  w.VSFG1->SetIsSelected(shunter, true);
  const std::string vehicle = product + "\\RailVehicles\\Diesel\\PackedShunter\\";
  AnswerInTurn({Answer("RedShunter", "Red shunter", In(vehicle + "Red"))});
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  w.mnuCloneDefault->trigger();
  EXPECT_EQ(script.Remaining(), 0u);
  const std::string clone = Xml(vehicle + "Red\\Engine\\RedShunter.bin");
  EXPECT_TRUE(Has(clone, ">Red shunter</English>")) << clone;
  EXPECT_TRUE(Has(clone, "PackedShunter\\Red\\Engine\\PackedShunter<")) << clone;
  EXPECT_TRUE(fs::exists(At(vehicle + "Red\\Engine\\PackedShunter.GeoPcDx")));
  EXPECT_TRUE(Has(Xml(vehicle + "Default\\Engine\\PackedShunter.bin"), ">Packed shunter</English>"));
}
