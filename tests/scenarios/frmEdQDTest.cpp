// The Quick Drive consist editor opened from the checker's "Edit selected QD consist" on the
// demo's Quick Drive consists: the hand-over, the loaded fields and routes, the route
// edits, Save with its backups and its refusals, a failing converter and Exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/QuickDriveCheckDemo.h"
#include "scenarios/QuickDriveCheckFixture.h"
#include "scenarios/QuickDriveEdit.h"
#include "scenarios/frmCheckQD.h"
#include "scenarios/frmEdQD.h"
#include "support/FaultyConverter.h"
#include "support/LayoutCheck.h"
#include "support/NameCases.h"
#include "support/WhenShown.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

class QuickDriveEditor : public QuickDriveChecker {
 protected:
  void SetUp() override {
    QuickDriveChecker::SetUp();
    fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "Templates", Program() / "Templates",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  fs::path Blueprint(const std::string& relative = "QDStock\\PreLoad\\Coal Run.bin") const {
    return paths::ToNative(Full(relative));
  }
  // The checker after a consist check of the demo provider, with the row of `relative`
  // selected (none when empty).
  frmCheckQD& Checked(const std::string& relative = "QDStock\\PreLoad\\Coal Run.bin") {
    frmCheckQD& w = Open();
    w.Text2->setText(Provider());
    Check(w, true);
    CloseForGood(frmReport::Instance());
    for (long r = 1; r < w.Grid1->Rows(); ++r)
      if (!relative.empty() && w.Grid1->TextMatrix(r, 1) == Below(relative)) w.Grid1->SetIsSelected(r, true);
    return w;
  }
  // Runs `act` on the editor once "Edit selected QD consist" has shown it; false when no
  // editor came.
  bool Edit(frmCheckQD& w, std::function<void(frmEdQD&)> act) {
    // The command converts the blueprint on a worker and lets events run meanwhile, so
    // the editor is looked for until it is shown.
    WhenShown<frmEdQD> edit(
        [&](frmEdQD& e) {
          act(e);
          if (e.isVisible()) {  // what the act left open closes without a question
            ui::Script script;
            if (e.ConsistChanged()) script.Answer(ui::vbYes, "do you really wish to exit?");
            e.Command1_Click();
          }
        },
        Shown::Maybe);
    w.Command6_Click();
    const bool shown = edit.Acted();
    Settle();
    return shown;
  }
  // A key pressed in a field, then its text set as typed.
  static void Type(QLineEdit* box, const std::string& text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(box, &key);
    box->setText(QString::fromLatin1(text.c_str()));
  }
  static std::vector<std::string> Column(const FlexGrid* grid, long col) {
    std::vector<std::string> cells;
    for (long r = grid->FixedRows(); r < grid->Rows(); ++r) cells.push_back(grid->TextMatrix(r, col));
    return cells;
  }
  static long RowOf(const FlexGrid* grid, long col, const std::string& text) {
    for (long r = 0; r < grid->Rows(); ++r)
      if (grid->TextMatrix(r, col) == text) return r;
    return -1;
  }
  // Saves and expects the message `told` (by default that of a save that closes the
  // window); gives the answers left unasked.
  static size_t Save(frmEdQD& e, const std::string& told = "File has been modified.") {
    ui::Script script;
    script.Answer(ui::vbOK, told);
    e.Command4_Click();
    return script.Remaining();
  }
};

TEST_F(QuickDriveEditor, EditIsRefusedAfterAFragmentCheckAndSaysSoWithNothingSelected) {
  frmCheckQD& w = Checked("");
  {
    ui::Script script;  // nothing selected: nothing opened, and the user is told why
    script.Answer(ui::vbOK, "Select the QD consist to edit first");
    EXPECT_FALSE(Edit(w, [](frmEdQD&) {}));
  }
  w.Grid1->SetIsSelected(1, true);
  Check(w, false);
  ui::Script script;
  script.Answer(ui::vbOK, "You have listed Fragments not Consists\r\nThis option is for full Consists only.");
  EXPECT_FALSE(Edit(w, [](frmEdQD&) {}));
  EXPECT_EQ(script.Shown()[0].style & ui::vbCritical, ui::vbCritical);
}

TEST_F(QuickDriveEditor, AfterTheListingEditGoesBackToTheCheckGridAndItsSelection) {
  frmCheckQD& w = Checked();
  List(w);
  bool opened = Edit(w, [&](frmEdQD& e) { EXPECT_EQ(e.Label4->text(), paths::Display(Full("QDStock\\PreLoad\\Coal Run.bin"))); });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(w.Grid1->isVisibleTo(&w));
  EXPECT_FALSE(w.Grid2->isVisibleTo(&w));
  EXPECT_FALSE(w.Command8->isEnabled());
}

// After List All alone (no check ran), the consist selected in the list is edited and
// the list stays shown.
TEST_F(QuickDriveEditor, AfterListAllTheConsistSelectedInTheListIsEdited) {
  frmCheckQD& w = Open();
  List(w);
  const long row = RowOf(w.Grid2, 0, Below("QDStock\\PreLoad\\Coal Run.bin"));
  ASSERT_GT(row, 0);
  w.Grid2->SetIsSelected(row, true);
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    EXPECT_EQ(e.Label4->text(), paths::Display(Full("QDStock\\PreLoad\\Coal Run.bin")));
  }));
  EXPECT_TRUE(w.Grid2->isVisibleTo(&w)) << "the list stays shown";
}

TEST_F(QuickDriveEditor, TheEditorShowsTheConsistItConvertedAndTheInstalledRoutes) {
  frmCheckQD& w = Checked();
  // The checker's work files are gone: the editor converts the blueprint itself.
  fs::remove_all(Program() / "TempFiles" / frmCheckQD::kWorkFolder);
  const std::string before = TempFolders::ReadFile(Blueprint());
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    EXPECT_EQ(e.windowTitle(), "QD Consist Editor");
    const std::string loco = paths::DisplayText(Full("QDStock\\RailVehicles\\Loco\\loco.bin"));
    const std::string gone = paths::DisplayText(Full("QDStock\\RailVehicles\\Gone\\gone.bin"));
    EXPECT_EQ(e.Text1->toPlainText().toStdString(),
              loco + "\n" + paths::DisplayText(Full("QDStock\\RailVehicles\\Wagon\\wagon.bin")) + "\n" +
                  paths::DisplayText(Full("Coal & Ore\\RailVehicles\\hopper.bin")) + "\n" + gone + "\n" + gone + "\n");
    EXPECT_EQ(e.Text2->text(), "Class 37");
    EXPECT_EQ(e.Text3->text(), "Coal run");
    EXPECT_EQ(e.Text4->text(), "1960");
    EXPECT_EQ(e.Text5->text(), "2050");
    EXPECT_EQ(e.Text6->text(), "eTrue");
    EXPECT_EQ(e.Combo1->currentText(), "eConsistTypeFreightCoal");
    EXPECT_EQ(e.Combo1->count(), 25);
    EXPECT_EQ(e.Combo1->itemText(24), "Consist Type Do Not Spawn");
    EXPECT_EQ(Column(e.List2, 0), std::vector<std::string>{demo::kQdRouteA});
    EXPECT_EQ(Column(e.List1, 0), (std::vector<std::string>{demo::kQdRouteAName, demo::kQdRouteBName}));
    EXPECT_EQ(Column(e.List1, 1), (std::vector<std::string>{demo::kQdRouteA, demo::kQdRouteB}));
    EXPECT_EQ(Column(e.List1, 2), (std::vector<std::string>{"0", "1"}));
    EXPECT_FALSE(e.ConsistChanged());
    for (QSize size : {QSize(800, 560), QSize(1400, 900)}) {
      e.resize(size);
      QApplication::processEvents();
      EXPECT_EQ(layoutcheck::Joined(layoutcheck::Problems(&e)), "") << size.width();
    }
    ui::Script script;  // Exit right after loading asks nothing
    e.Command1_Click();
    EXPECT_FALSE(e.isVisible());
  }));
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), before);
}

TEST_F(QuickDriveEditor, SaveWritesTheFieldsAndRoutesAndKeepsTheOldBlueprint) {
  frmCheckQD& w = Checked();
  const std::string original = TempFolders::ReadFile(Blueprint());
  std::string added;
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    Type(e.Text3, "Evening coal");
    Type(e.Text6, "False");
    e.Combo1->setEditText("Consist Type Freight Scrap");
    e.List1->SetIsSelected(RowOf(e.List1, 1, demo::kQdRouteB), true);
    e.List1->SetIsSelected(RowOf(e.List1, 1, demo::kQdRouteA), true);
    e.Command3_Click();
    EXPECT_EQ(Column(e.List2, 0), (std::vector<std::string>{demo::kQdRouteA, demo::kQdRouteA, demo::kQdRouteB}));
    e.List2->SetIsSelected(0, true);  // the first of the two entries of route A
    e.Command2_Click();
    EXPECT_EQ(Column(e.List2, 0), (std::vector<std::string>{demo::kQdRouteA, demo::kQdRouteB}));
    EXPECT_TRUE(e.ConsistChanged());
    added = e.ConsistText();
    Save(e);
    EXPECT_FALSE(e.isVisible());
  }));
  const std::string xml = XmlOf(Blueprint());
  const qdedit::Loaded saved = qdedit::Load(xml, "English", Internal(Sim()));
  EXPECT_EQ(saved.displayName, "Evening coal");
  EXPECT_EQ(saved.drivable, "eFalse");
  EXPECT_EQ(saved.consistType, "eConsistTypeFreightScrap");
  EXPECT_EQ(saved.locoName, "Class 37");
  EXPECT_EQ(saved.routes, (std::vector<std::string>{demo::kQdRouteA, demo::kQdRouteB}));
  EXPECT_EQ(TempFolders::ReadFile(Blueprint().string() + ".bak"), original);
  // Each added entry has its own identifier of eight digits, not starting with 0.
  for (size_t at = added.find("<cConsistRoute d:id=\""); at != std::string::npos;
       at = added.find("<cConsistRoute d:id=\"", at + 1)) {
    const std::string id = added.substr(at + 21, added.find('"', at + 21) - at - 21);
    EXPECT_EQ(id.size(), 8u) << id;
    EXPECT_NE(id[0], '0') << id;
  }
}

// Names of any characters: saved in the consist's form (so the converter takes the file),
// and shown again as typed when the consist is opened again.
TEST_F(QuickDriveEditor, NamesOfAnyCharactersAreSavedAndShownAgainAsTyped) {
  for (const std::string& name : namecases::Names()) {
    SCOPED_TRACE(name);
    frmCheckQD& w = Checked();
    EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
      Type(e.Text2, name);
      Type(e.Text3, name + " run");
      Save(e);
      EXPECT_FALSE(e.isVisible()) << "saved";
    }));
    EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
      EXPECT_EQ(cp1252::FromQString(e.Text2->text()), name);
      EXPECT_EQ(cp1252::FromQString(e.Text3->text()), name + " run");
    }));
    CloseForGood(&w);
  }
}

// A name with a letter the simulator's table of forms lacks ("Belgi\xEB") or the code page
// lacks ("\xC5\x81"): the blueprint takes it in UTF-8, and it shows as typed in the editor
// and in the checker's grid.
TEST_F(QuickDriveEditor, AccentedNamesAreSavedInUtf8AndShownAsTyped) {
  const QString name = QString::fromUtf8("6400 (DB, Belgi\xC3\xAB) \xC5\x81\xC3\xB3" "d\xC5\xBA");
  frmCheckQD& w = Checked();
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    Type(e.Text3, "x");
    e.Text3->setText(name);
    Save(e);
    EXPECT_FALSE(e.isVisible()) << "saved";
  }));
  EXPECT_NE(XmlOf(Blueprint()).find(">6400 (DB, Belgi\xC3\xAB) \xC5\x81\xC3\xB3" "d\xC5\xBA<"), std::string::npos);
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) { EXPECT_EQ(e.Text3->text(), name); }));
  CloseForGood(&w);
  frmCheckQD& again = Checked();
  const long row = RowOf(again.Grid1, 1, Below("QDStock\\PreLoad\\Coal Run.bin"));
  ASSERT_GT(row, 0);
  EXPECT_EQ(cp1252::ToQString(again.Grid1->TextMatrix(row, 2)), name);
  CloseForGood(&again);
}

TEST_F(QuickDriveEditor, SaveWithNoEditStillConvertsAndTakesTheNextFreeBackupName) {
  frmCheckQD& w = Checked();
  TempFolders::WriteFile(Blueprint().string() + ".bak", "first");
  TempFolders::WriteFile(Blueprint().string() + ".bak1", "second");
  const std::string before = XmlOf(Blueprint());
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    e.Combo1->setCurrentIndex(3);  // chosen with the mouse alone: not written
    Save(e);
  }));
  EXPECT_EQ(XmlOf(Blueprint()), before);
  EXPECT_EQ(TempFolders::ReadFile(Blueprint().string() + ".bak"), "first");
  EXPECT_EQ(TempFolders::ReadFile(Blueprint().string() + ".bak1"), "second");
  EXPECT_TRUE(fs::exists(Blueprint().string() + ".bak2"));
}

// A consist without era and drivable elements: the values typed for them have nowhere to
// go. Alone they leave the blueprint as it was (no conversion, no backup) and the user is
// told so; with a name that is written, the save says which values were not.
TEST_F(QuickDriveEditor, ValuesWithNoElementToGoInAreNamedAndNothingElseIsClaimed) {
  std::string xml = XmlOf(Blueprint());
  for (const char* tag : {"EraStartYear", "EraEndYear", "DrivableConsist"}) {
    const size_t open = xml.find(std::string("<") + tag);
    const size_t close = xml.find(std::string("</") + tag + ">");
    ASSERT_NE(open, std::string::npos) << tag;
    xml.erase(open, close + std::string(tag).size() + 3 - open);
  }
  MakeBinary(Blueprint(), xml);
  const std::string before = TempFolders::ReadFile(Blueprint());
  frmCheckQD& w = Checked();
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    Type(e.Text4, "1960");
    Type(e.Text5, "1990");
    Type(e.Text6, "eTrue");
    EXPECT_EQ(Save(e, "Nothing was written. The consist has no EraStartYear, EraEndYear or DrivableConsist "
                      "elements, so the values typed for them were not saved."),
              0u);
    EXPECT_TRUE(e.isVisible());
  }));
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), before);
  EXPECT_FALSE(fs::exists(Blueprint().string() + ".bak"));
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    Type(e.Text3, "Evening coal");
    Type(e.Text4, "1960");
    Type(e.Text6, "eTrue");
    EXPECT_EQ(Save(e, "File has been modified.\r\nThe consist has no EraStartYear or DrivableConsist "
                      "elements, so the values typed for them were not saved."),
              0u);
  }));
  EXPECT_EQ(qdedit::Load(XmlOf(Blueprint()), "English", Internal(Sim())).displayName, "Evening coal");
  EXPECT_EQ(TempFolders::ReadFile(Blueprint().string() + ".bak"), before);
}

TEST_F(QuickDriveEditor, ADrivableFlagOtherThanTrueOrFalseIsRefusedAndExitAsksFirst) {
  frmCheckQD& w = Checked();
  const std::string before = TempFolders::ReadFile(Blueprint());
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    Type(e.Text6, "true");
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Drivable Consist must be either\r\neTrue or eFalse, please correct it");
      e.Command4_Click();
    }
    EXPECT_TRUE(e.isVisible());
    {
      ui::Script script;
      script.Answer(ui::vbNo, "File may have been modified but not\r\nsaved, do you really wish to exit?");
      e.Command1_Click();
    }
    EXPECT_TRUE(e.isVisible());
  }));
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), before);
  EXPECT_FALSE(fs::exists(Blueprint().string() + ".bak"));
}

// A year the consist cannot hold: the message says which value the converter refused and
// why, in its own words, and nothing of an exit code or an output no program wrote.
TEST_F(QuickDriveEditor, AYearThatIsNoNumberIsNamedAsTheValueTheConverterRefused) {
  frmCheckQD& w = Checked();
  const std::string before = TempFolders::ReadFile(Blueprint());
  std::string told;
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    Type(e.Text4, "abc");
    ui::Script script;
    script.Answer(ui::vbOK, "The consist could not be converted, so ");
    e.Command4_Click();
    if (!script.Shown().empty()) told = script.Shown().front().text;
    EXPECT_TRUE(e.isVisible()) << "the edits stay open";
  }));
  EXPECT_NE(told.find("was left as it was:\r\nThe converter refused the value \"abc\" of <EraStartYear>: \"abc\" is "
                      "not a valid sInt32."),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("wrote no output"), std::string::npos) << told;
  EXPECT_EQ(told.find("exit code"), std::string::npos) << told;
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), before);
}

TEST_F(QuickDriveEditor, AFailingConverterLeavesTheBlueprintByteForByte) {
  frmCheckQD& w = Checked();
  const std::string before = TempFolders::ReadFile(Blueprint());
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    Type(e.Text2, "Class 47");
    FaultyConverter faulty(Program(), FaultyConverter::Fault::Garbage, 1);
    ui::Script script;
    script.Answer(ui::vbOK, "could not be converted");
    e.Command4_Click();
    EXPECT_TRUE(e.isVisible()) << "the edits stay open";
  }));
  EXPECT_EQ(TempFolders::ReadFile(Blueprint()), before);
  EXPECT_FALSE(fs::exists(Blueprint().string() + ".bak"));
}

TEST_F(QuickDriveEditor, RouteCommandsWithNothingSelectedSaySoAndChangeNothing) {
  frmCheckQD& w = Checked();
  EXPECT_TRUE(Edit(w, [&](frmEdQD& e) {
    const std::string text = e.ConsistText();
    ui::Script script;
    script.Answer(ui::vbOK, "You have not selected any consists?").Answer(ui::vbOK, "You have not selected any routes?");
    e.Command2_Click();
    e.Command3_Click();
    EXPECT_EQ(e.ConsistText(), text);
    EXPECT_FALSE(e.ConsistChanged());
  }));
}

TEST_F(QuickDriveEditor, ABlueprintThatCannotBeConvertedOpensNothing) {
  frmCheckQD& w = Checked();
  TempFolders::WriteFile(Blueprint(), "not a blueprint");
  ui::Script script;
  script.Answer(ui::vbOK, "could not be opened");
  EXPECT_FALSE(Edit(w, [](frmEdQD&) {}));
}

}  // namespace
