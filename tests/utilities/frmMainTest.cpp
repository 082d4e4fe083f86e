// "Identify Object": every blueprint file of the entered name below the chosen folder,
// listed with provider, product, path, display name and category; the refusals, the
// folder dialog, Stop and Exit during a scan.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/FaultyConverter.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "utilities/frmMain.h"

namespace fs = std::filesystem;

namespace {

// Builds small blueprint files, places them below Assets, and checks which rows the search window
// lists for them. Blueprint and English compose the XML, MakeBinary stores it, Open brings up the
// window by its menu entry, and Rows turns the grid into comparable text. A click on cmdScan
// returns only when the scan is over, so rows can be checked on the next line; acting during a
// scan takes a timer set beforehand.
std::string Blueprint(const std::string& languages, const std::string& category, size_t padding = 0) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
      "\t<Blueprint>\r\n\t\t<cEngineBlueprint>\r\n";
  // The filler stands ahead of DisplayName: with 40000 the name begins more than 40,000 bytes into
  // the text, so reading just the start of a file would miss it.
  if (padding) x += "\t\t\t<Notes d:type=\"cDeltaString\">" + std::string(padding, 'n') + "</Notes>\r\n";
  x += "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n" + languages +
       "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n";
  // An empty category leaves the element out altogether instead of writing an empty one.
  if (!category.empty()) x += "\t\t\t<Category d:type=\"cDeltaString\">" + category + "</Category>\r\n";
  return x + "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}
// The name goes into the XML as it is, so a caller has to escape it, as in "Class 66 &amp; train".
std::string English(const std::string& name) {
  return "\t\t\t\t\t<English d:type=\"cDeltaString\">" + name + "</English>\r\n";
}

class IdentifyObject : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    fs::create_directories(Sim() / "Assets");
    StartEditor();
  }
  void TearDown() override {
    // Finds no window after the test that ends with Exit; the other tests leave theirs open.
    if (frmMain* w = ui::OpenWindow<frmMain>()) CloseForGood(w);
  }
  fs::path Assets() const { return Sim() / "Assets"; }
  // May return null after a failed expectation, as ASSERT cannot be used in a function that
  // returns a value. Callers therefore assert the pointer before using it.
  frmMain* Open() {
    QAction* action = frmEditor::Get().Entry("mnuIdent");
    EXPECT_TRUE(action && action->isEnabled());
    if (action) action->trigger();
    frmMain* w = ui::OpenWindow<frmMain>();
    EXPECT_TRUE(w && w->isVisible() && !w->isModal()) << "shown modeless";
    return w;
  }
  // Starts at 1 because row 0 is the heading. A set ignores the order of the scan but also merges
  // equal rows, so repeated rows have to be counted on the grid itself.
  static std::set<std::string> Rows(frmMain* w) {
    std::set<std::string> rows;
    for (long r = 1; r < w->lstFiles->Rows(); ++r) {
      std::string row;
      for (long c = 0; c < 5; ++c) row += (c ? "|" : "") + w->lstFiles->TextMatrix(r, c);
      rows.insert(row);
    }
    return rows;
  }
};

TEST_F(IdentifyObject, ListsEveryFileOfTheNameWithItsPlaceNameAndCategory) {
  // The first two folders become provider and product, and the rest becomes the path with
  // backslashes. The entity is decoded to "&", and eRailVehicle is listed without its leading "e".
  MakeBinary(Assets() / "Kuju/RailSimulator/RailVehicles/Diesel/Class66/Engine/Class66.bin",
             Blueprint(English("Class 66 &amp; train"), "eRailVehicle"));
  // The name matches in any letter case. An English entry that is present but empty is listed as
  // "No Name", and a category without the leading "e" stays whole.
  MakeBinary(Assets() / "Other/Pack/Wagons/class66.BIN", Blueprint(English(""), "Wagon"));
  // With no English entry at all the name column stays empty, neither "No Name" nor the French
  // text.
  MakeBinary(Assets() / "Third/Stock/CLASS66.bin",
             Blueprint("\t\t\t\t\t<French d:type=\"cDeltaString\">Classe 66</French>\r\n", ""));
  MakeBinary(Assets() / "Late/Stock/Class66.bin", Blueprint(English("Far down"), "eEngine", 40000));
  TempFolders::WriteFile(Assets() / "Broken/Stock/Class66.bin", "not a simulator file");
  // This file and the next must not be listed: one has another name, the other merely begins with
  // the name searched for.
  MakeBinary(Assets() / "Kuju/RailSimulator/Other.bin", Blueprint(English("Other"), "eRailVehicle"));
  MakeBinary(Assets() / "Kuju/RailSimulator/Class66.xml.bin", Blueprint(English("Other"), "eRailVehicle"));

  frmMain* w = Open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), "Search For Assets Details");
  EXPECT_EQ(w->txtPath->text().toStdString(), Assets().string());
  // The name is entered with .xml, in any case, while the files found end in .bin.
  w->txtAsset->setText("class66.XML");
  emit w->txtAsset->returnPressed();  // Enter scans as the button does
  const std::set<std::string> expected = {
      "Kuju|RailSimulator|RailVehicles\\Diesel\\Class66\\Engine\\Class66.bin|Class 66 & train|RailVehicle",
      "Other|Pack|Wagons\\class66.BIN|No Name|Wagon",
      "Third|Stock|CLASS66.bin||",
      "Late|Stock|Class66.bin|Far down|Engine",
      "Broken|Stock|Class66.bin||",  // not convertible: a row of its own, never another's name
  };
  EXPECT_EQ(Rows(w), expected);
  EXPECT_EQ(w->cmdScan->text().toStdString(), "Scan");

  // A second scan adds its rows below the first; Clear empties the list and the name box.
  w->cmdScan->click();
  // The heading plus two scans of five files makes 11 rows.
  EXPECT_EQ(w->lstFiles->Rows(), 1 + 2 * static_cast<long>(expected.size()));
  w->Command2->click();
  EXPECT_EQ(w->lstFiles->Rows(), 1);
  EXPECT_TRUE(w->txtAsset->text().isEmpty());
}

TEST_F(IdentifyObject, RefusesWhatItCannotSearchAndSaysWhy) {
  // A file of this name exists, so the name cases are refused for how the name is written and not
  // for want of a match.
  MakeBinary(Assets() / "Kuju/RailSimulator/Class66.bin", Blueprint(English("Class 66"), ""));
  fs::create_directories(Sim() / "Empty");
  // Three cases pair a bad name with a good folder and two a good name with a bad folder, so each
  // message has a single cause.
  struct Case {
    const char* name;
    std::string folder;
    const char* message;
  } cases[] = {
      {"Class66.bin", Assets().string(), "ending in .xml"},
      {"", Assets().string(), "ending in .xml"},
      {"xml", Assets().string(), "ending in .xml"},
      {"Class66.xml", (Sim() / "Missing").string(), "cannot be found"},
      {"Class66.xml", "", "Choose the folder"},
  };
  frmMain* w = Open();
  ASSERT_TRUE(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" in ") + c.folder);
    w->txtAsset->setText(c.name);
    w->txtPath->setText(QString::fromStdString(c.folder));
    ui::Script script;
    script.Answer(ui::vbOK, c.message);
    w->cmdScan->click();
    EXPECT_EQ(script.Remaining(), 0u);
    // Only the heading row is left, so a refused scan has added nothing.
    EXPECT_EQ(w->lstFiles->Rows(), 1);
  }
  // A folder without any blueprint of the name: a scan that lists nothing.
  w->txtAsset->setText("Class66.xml");
  w->txtPath->setText(QString::fromStdString((Sim() / "Empty").string()));
  w->cmdScan->click();
  EXPECT_EQ(w->lstFiles->Rows(), 1);
}

TEST_F(IdentifyObject, TheFolderDialogSetsTheFolderAndItsCancelKeepsIt) {
  fs::create_directories(Sim() / "Chosen");
  frmMain* w = Open();
  ASSERT_TRUE(w);
  {
    ui::Script script;
    // An empty folder stands for a cancelled dialog.
    script.Folder("");
    w->cmdBrowse->click();
  }
  EXPECT_EQ(w->txtPath->text().toStdString(), Assets().string());
  {
    ui::Script script;
    // The dialog hands over the internal form of the path, whereas txtPath must show the native
    // one.
    script.Folder(Internal(Sim() / "Chosen"));
    w->cmdBrowse->click();
  }
  EXPECT_EQ(w->txtPath->text().toStdString(), (Sim() / "Chosen").string());
}

TEST_F(IdentifyObject, StopEndsTheScanAndExitStopsItBeforeClosing) {
  for (int i = 0; i < 300; ++i)
    TempFolders::WriteFile(Assets() / ("P" + std::to_string(i)) / "Q" / "Class66.bin", "not converted");
  // Each hit goes through a converter program, so the walk takes long enough for the
  // scan's first event run to come before its last file, however fast the machine is.
  FaultyConverter program(Program(), FaultyConverter::Fault::Garbage, 0);
  frmMain* w = Open();
  ASSERT_TRUE(w);
  w->txtAsset->setText("Class66.xml");
  // Queued before the click because the click does not return until the scan ends; the timer fires
  // when the scan first lets events run. The same button then serves as Stop.
  QTimer::singleShot(0, w, [w] {
    EXPECT_TRUE(w->Scanning());
    EXPECT_EQ(w->cmdScan->text().toStdString(), "Stop");
    w->cmdScan->click();
  });
  w->cmdScan->click();
  EXPECT_FALSE(w->Scanning());
  EXPECT_EQ(w->cmdScan->text().toStdString(), "Scan");
  // A complete scan would give 301 rows, the heading and 300 files, so fewer shows that it was cut
  // short.
  EXPECT_LT(w->lstFiles->Rows(), 301);

  // Becomes null when the window is destroyed, whereas the plain pointer w would dangle and could
  // not be tested.
  QPointer<frmMain> open = w;
  // Exit is clicked in the middle of the second scan, so the window has to outlive the scan code
  // still running in it.
  QTimer::singleShot(0, w, [w] { w->Command1->click(); });
  w->cmdScan->click();
  // The deletion is deferred, so it has to be delivered by hand before the pointer is checked.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(open.isNull()) << "closed once the scan had stopped";
}

TEST_F(IdentifyObject, LayoutHoldsAtItsSmallestAndALargeSize) {
  frmMain* w = Open();
  ASSERT_TRUE(w);
  for (QSize size : {w->minimumSizeHint(), QSize(1300, 900)}) {
    w->resize(size);
    // Lets pending resize and layout events run, so that the check sees the new size.
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutcheck::Problems(w), std::vector<std::string>{}) << size.width();
  }
}

}  // namespace
