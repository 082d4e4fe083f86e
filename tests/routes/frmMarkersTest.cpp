#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <filesystem>

#include "foundation/Converter.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/MessageBoxFit.h"
#include "platform/ScreenFit.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "routes/frmMarkers.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/WhenOpen.h"
#include "shell/EditorFixture.h"
#include "support/BuildDirs.h"
#include "support/NameCases.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;

namespace {

std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

class MarkerWindowTest : public ::testing::Test {
 protected:
  MarkerWindowTest() {
    ResetSharedState();
    LoadTestLanguage({{424, "Pick where"}, {430, "Pick where direct"}, {428, "Direct title"}});
    fs::create_directories(folders_.ProgramNative() / "Templates");
    for (const char* name : {"DCSVHeader.txt", "DCSVBody.txt", "routemarker.txt"})
      fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / name,
                    folders_.ProgramNative() / "Templates" / name, fs::copy_options::overwrite_existing);
    SimulatorPath = folders_.Simulator();
    const fs::path source = Source();
    TempFolders::WriteFile(source / "a.kml",
                           "<kml><Placemark><name>Old Mill</name><Point><coordinates>-1.5,53.2,0</coordinates>"
                           "</Point></Placemark></kml>");
    TempFolders::WriteFile(source / "b.gpx", "<gpx><trkseg><trkpt lat=\"53.1\" lon=\"-1.2\"/>"
                                             "<trkpt lon=\"0\" lat=\"0\"/></trkseg></gpx>");
    TempFolders::WriteFile(source / "c.mkr", Utf16("Marker ( -1.5 53.2 Station_Name 2 )\r\n"));
    TempFolders::WriteFile(source / "d.csv", "-1.5,53.2,Home\r\n");
    TempFolders::WriteFile(source / "e.wpt", "head\r\n1,1,53.123,-1.456,0\r\n");
    fs::create_directories(Assets());
  }
  ~MarkerWindowTest() override {
    CloseForGood(ui::OpenWindow<frmMarkers>());
    ResetSharedState();
  }
  fs::path Source() const { return folders_.Root() / "markers"; }
  fs::path Assets() const { return folders_.SimulatorNative() / "Assets" / "Prov" / "Prod" / "RouteMarkers"; }

  // The window in `mode`, past its first stage, with the source folder open and the
  // destination typed in.
  frmMarkers* Open(int mode, const fs::path& destination) {
    frmMarkers* w = nullptr;
    {
      ui::Script script;
      script.Answer(ui::vbOK, mode == 1 ? "Pick where" : "Pick where direct");
      w = ui::LoadWindow<frmMarkers>(frmMarkers::Request{.markerMode = mode});
    }
    // The folder boxes show folders as a person reads them here and take either form.
    w->Text3->setText(QString::fromStdString(paths::DisplayText(paths::ToInternal(destination))));
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Now select your Marker Files");
      w->Command4->click();
    }
    w->Dir1_Click(paths::ToInternal(Source()));
    EXPECT_EQ(w->Text1->text().toStdString(), paths::DisplayText(paths::ToInternal(Source())));
    EXPECT_EQ(w->Text3->text().toStdString(),
              paths::DisplayText(paths::ToInternal(destination)));  // after Proceed: the source box
    return w;
  }
  // a0.kml: a KML file with two lines, which ends a .csv run.
  void WriteKmlOfTwoLines() const {
    TempFolders::WriteFile(Source() / "a0.kml",
                           "<kml><LineString><coordinates>\n1,1,0 2,2,0 </coordinates></LineString>"
                           "<LineString><coordinates>\n3,3,0 4,4,0 </coordinates></LineString></kml>");
  }
  void Select(frmMarkers* w, std::initializer_list<const char*> names) {
    for (int i = 0; i < w->File1->count(); ++i) {
      bool pick = false;
      for (const char* n : names) pick |= w->File1->List(i) == n;
      w->File1->item(i)->setSelected(pick);
    }
  }
  TempFolders folders_;
};

}  // namespace

// Mode 1 writes a marker .csv per file; a selected .csv stops the run after the files
// listed before it; a skipped point is told once for its file.
TEST_F(MarkerWindowTest, ProcessWritesCsvFilesUntilAFileOfTheWrongType) {
  const fs::path out = folders_.Root() / "out";
  fs::create_directories(out);
  frmMarkers* w = Open(1, out);
  EXPECT_EQ(w->File1->count(), 5);
  EXPECT_TRUE(w->Command3->isVisibleTo(w));
  EXPECT_FALSE(w->Command6->isVisibleTo(w));
  Select(w, {"a.kml", "b.gpx", "c.mkr", "e.wpt"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "All selected Marker files have been converted to .csv files and are located\r\nin folder " +
                                paths::DisplayText(paths::ToInternal(out)))
        .Answer(ui::vbOK, "1 point did not follow the file's format and was left out");
    w->Command3->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(out / "a.csv"), "-1.5,53.2,Old_Mill\r\n");
  EXPECT_EQ(TempFolders::ReadFile(out / "b.csv"), "-1.2,53.1\r\n");
  EXPECT_EQ(TempFolders::ReadFile(out / "c.csv"), "-1.5,53.2,Station_Name\r\n");
  EXPECT_EQ(TempFolders::ReadFile(out / "e.csv"), "-1.456,53.123\r\n");
  fs::remove(out / "a.csv");
  fs::remove(out / "e.csv");
  Select(w, {"a.kml", "d.csv", "e.wpt"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "You have not selected a .kml,.wpt,.mkr or .gpx file?");
    w->Command3->click();
  }
  EXPECT_TRUE(fs::exists(out / "a.csv"));
  EXPECT_FALSE(fs::exists(out / "e.csv"));
  EXPECT_TRUE(w->Command3->isEnabled());
}

// Proceed pressed without a folder clicked leaves "Save In:" empty: a run then writes
// nothing (not at the top of the drive) and says that a folder is missing, in both modes.
TEST_F(MarkerWindowTest, AnEmptySaveInWritesNothingAndSaysSo) {
  struct Case {
    int mode;
    QPushButton* frmMarkers::*button;
  };
  for (const Case c : {Case{3, &frmMarkers::Command6}, Case{1, &frmMarkers::Command3}}) {
    SCOPED_TRACE(c.mode);
    frmMarkers* w = Open(c.mode, folders_.Root() / "out");
    w->Text3->clear();
    Select(w, {"a.kml", "b.gpx"});
    const auto filesBefore = [&] {
      std::size_t n = 0;
      for (const auto& e : fs::recursive_directory_iterator(folders_.Root())) n += e.is_regular_file();
      return n;
    };
    const std::size_t before = filesBefore();
    {
      ui::Script script;
      script.Answer(ui::vbOK, "No folder to save in: \"Save In:\" is empty.");
      (w->*c.button)->click();
      EXPECT_EQ(script.Remaining(), 0u);
      EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_EQ(filesBefore(), before);
    for (const char* name : {"/a.csv", "/b.csv", "/a.dcsv", "/b.dcsv"}) EXPECT_FALSE(fs::exists(name)) << name;
    EXPECT_TRUE(w->Command2->isEnabled());
    CloseForGood(w);
  }
}

// The closing message says "all converted" only when every selected file was: a KML
// file with several lines ends the run, and the files after it are named as not
// converted, as is a file that gave nothing; the files converted stay.
TEST_F(MarkerWindowTest, ProcessNamesEveryFileItDidNotConvert) {
  const fs::path out = folders_.Root() / "out";
  fs::create_directories(out);
  WriteKmlOfTwoLines();
  TempFolders::WriteFile(Source() / "b0.gpx", "<gpx><metadata>nothing here</metadata></gpx>");
  frmMarkers* w = Open(1, out);
  const std::string destination = paths::DisplayText(paths::ToInternal(out));
  Select(w, {"b0.gpx", "a.kml"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Not every selected Marker file was converted. The files converted are located in folder " +
                                destination);
    w->Command3->click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].text.find("b0.gpx"), std::string::npos);
    EXPECT_NE(script.Shown()[0].text.find("holds neither a track"), std::string::npos);
    EXPECT_EQ(script.Shown()[0].text.find("a.kml"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(out / "a.csv"));
  EXPECT_FALSE(fs::exists(out / "b0.csv"));

  Select(w, {"a0.kml", "b.gpx", "c.mkr", "e.wpt"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "These were not converted:");
    w->Command3->click();
    ASSERT_EQ(script.Shown().size(), 1u);
    const std::string& text = script.Shown()[0].text;
    EXPECT_EQ(text.find("have been converted"), std::string::npos);
    for (const char* name : {"b.gpx", "c.mkr", "e.wpt"}) EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_NE(text.find("a KML file with several lines"), std::string::npos);
  }
  EXPECT_EQ(TempFolders::ReadFile(out / "a01.csv"), "1,1\r\n2,2\r\n");
  EXPECT_TRUE(fs::exists(out / "a02.csv"));
  EXPECT_FALSE(fs::exists(out / "b.csv"));
  EXPECT_FALSE(fs::exists(out / "e.csv"));
  EXPECT_FALSE(w->Progress->isVisible());
  EXPECT_TRUE(w->Command3->isEnabled());
}

// A run that leaves many files out ends with a message that still fits the screen: the
// first files it names are shown with their reasons, and Show Details holds every file
// not converted and why.
TEST_F(MarkerWindowTest, AClosingMessageNamingManyFilesFitsTheScreen) {
  const fs::path out = folders_.Root() / "out";
  fs::create_directories(out);
  WriteKmlOfTwoLines();
  std::vector<std::string> left;
  for (int i = 10; i < 50; ++i) {
    left.push_back("Survey of the branch line between the quarry and the harbour, part " + std::to_string(i) + ".gpx");
    TempFolders::WriteFile(Source() / left.back(), "<gpx><trkseg><trkpt lat=\"53.1\" lon=\"-1.2\"/></trkseg></gpx>");
  }
  frmMarkers* w = Open(1, out);
  for (int i = 0; i < w->File1->count(); ++i) w->File1->item(i)->setSelected(w->File1->List(i) != "d.csv");
  std::string text;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "These were not converted:");
    w->Command3->click();
    ASSERT_EQ(script.Shown().size(), 1u);
    text = script.Shown()[0].text;
  }
  const std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(text, ui::vbExclamation, "", nullptr);
  box->show();
  Settle();
  const int room = box->screen()->availableGeometry().height() - ui::kFrameAllowanceHeight;
  EXPECT_LE(box->height(), room) << "the box in the room its screen leaves";
  const QString shown = box->text();
  EXPECT_NE(shown.indexOf("Not every selected Marker file was converted"), -1);
  EXPECT_NE(shown.indexOf(QString::fromStdString(left[0])), -1) << "the first files are named";
  EXPECT_NE(shown.indexOf("Show Details"), -1);
  // Every file not converted, with why, is under Show Details.
  const QString details = box->detailedText();
  for (const std::string& name : left) EXPECT_NE(details.indexOf(QString::fromStdString(name)), -1) << name;
  EXPECT_NE(details.indexOf("a KML file with several lines"), -1);
  QAbstractButton* more = nullptr;
  for (QAbstractButton* b : box->buttons())
    if (box->buttonRole(b) == QMessageBox::ActionRole) more = b;
  ASSERT_NE(more, nullptr) << "Show Details...";
  more->click();
  Settle();
  EXPECT_LE(box->height(), room) << "with its details open";
  box->close();
}

// Mode 3 builds both route-marker files in an Assets folder; outside one it asks for
// every file, and No after two files leaves those and ends the run.
TEST_F(MarkerWindowTest, ConvertFullyBuildsRouteMarkersAndAsksOutsideAssets) {
  frmMarkers* w = Open(3, Assets());
  EXPECT_EQ(w->windowTitle().toStdString(), "Select folder for your Marker Files");
  EXPECT_FALSE(w->Command3->isVisibleTo(w));
  ASSERT_TRUE(w->Command6->isEnabled());
  w->HScroll1[0]->setValue(128);
  EXPECT_EQ(w->Label3[1]->text().toStdString(), QLocale::system().toString(0.0, 'f', 4).toStdString());
  Select(w, {"a.kml", "d.csv"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "All selected Marker files");
    w->Command6->click();
  }
  for (const char* name : {"a.dcsv", "a.bin", "d.dcsv", "d.bin"}) EXPECT_TRUE(fs::exists(Assets() / name)) << name;
  const std::string back = folders_.Internal("back.xml");
  ASSERT_TRUE(converter::ToXml(paths::ToInternal(Assets() / "a.bin"), back));
  EXPECT_NE(TempFolders::ReadFile(folders_.Root() / "back.xml").find(">Prov\\Prod\\RouteMarkers\\a</MarkerFile>"),
            std::string::npos);

  const fs::path outside = folders_.Root() / "test";
  fs::create_directories(outside);
  w->Text3->setText(QString::fromStdString(paths::ToInternal(outside)));
  Select(w, {"a.kml", "b.gpx", "c.mkr"});
  {
    ui::Script script;
    script.Answer(ui::vbYes, "You are not saving into your Assets folder?")
        .Answer(ui::vbYes, "You are not saving into your Assets folder?")
        .Answer(ui::vbNo, "You are not saving into your Assets folder?")
        .Answer(ui::vbOK, "b.gpx");  // its point without lat= before lon=, told once
    w->Command6->click();
  }
  EXPECT_TRUE(fs::exists(outside / "a.bin"));
  EXPECT_TRUE(fs::exists(outside / "b.bin"));
  EXPECT_FALSE(fs::exists(outside / "c.dcsv"));
}

// Marker names of any characters, from a plain CSV file and encoded in a KML file: the
// .csv conversion writes them as a user reads them, and the route-marker build writes
// each into the list's XML encoded once, so the list stays well-formed.
TEST_F(MarkerWindowTest, NamesOfAnyCharactersAreReadDecodedAndWrittenEncoded) {
  std::string csv, kml = "<kml>", expected;
  for (const std::string& name : namecases::Names()) {
    csv += "-1.5,53.2," + name + "\r\n";
    kml += "<Placemark><name>" + TypedTextForXml(name) + "</name><Point><coordinates>-1.5,53.2,0</coordinates>"
           "</Point></Placemark>";
    std::string underscored = name;
    std::replace(underscored.begin(), underscored.end(), ' ', '_');  // as the KML reader gives them
    expected += "-1.5,53.2," + underscored + "\r\n";
  }
  TempFolders::WriteFile(Source() / "plain.csv", csv);
  TempFolders::WriteFile(Source() / "coded.kml", kml + "</kml>");
  const fs::path out = folders_.Root() / "out";
  fs::create_directories(out);
  frmMarkers* csvRun = Open(1, out);
  Select(csvRun, {"coded.kml"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "All selected Marker files");
    csvRun->Command3->click();
  }
  EXPECT_EQ(TempFolders::ReadFile(out / "coded.csv"), expected);
  CloseForGood(csvRun);

  frmMarkers* w = Open(3, Assets());
  Select(w, {"plain.csv", "coded.kml"});
  {
    ui::Script script;
    script.Answer(ui::vbOK, "All selected Marker files");
    w->Command6->click();
  }
  for (const char* list : {"plain.dcsv", "coded.dcsv"}) {
    SCOPED_TRACE(list);
    const std::string text = TempFolders::ReadFile(Assets() / list);
    EXPECT_TRUE(serz::IsWellFormedXml(text)) << text;
    std::vector<std::string> names;
    const std::string open = "<Name d:type=\"cDeltaString\">";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
      std::string value = text.substr(at + open.size(), text.find("</Name>", at) - at - open.size());
      DecodeXmlText(value);
      std::replace(value.begin(), value.end(), '_', ' ');
      names.push_back(value);
    }
    EXPECT_EQ(names, namecases::Names());
  }
}

// The three entries of "Marker Files" open the window modal in their modes.
class MarkerMenuTest : public EditorTest {};

TEST_F(MarkerMenuTest, EachEntryOpensTheWindowInItsMode) {
  StandardProgram();
  StartEditor();
  LoadTestLanguage({});
  const std::pair<const char*, int> entries[] = {{"mnuMultiMarker", 1}, {"mnuMkrDCSV", 3}, {"mnuCSV2DCSV", 4}};
  for (const auto& [entry, mode] : entries) {
    SCOPED_TRACE(entry);
    EXPECT_TRUE(frmEditor::LauncherBuilt(entry));
    QAction* action = frmEditor::Get().Entry(entry);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    int handed = 0;
    bool modal = false;
    {
      ui::Script script;
      script.Answer(ui::vbOK, "text " + std::to_string(mode == 1 ? 424 : 430));
      WhenOpen<frmMarkers>([&handed, &modal](frmMarkers* w) {
        handed = w->Handed().markerMode;
        modal = w->isModal();
        w->Command2->click();
      });
      action->trigger();
    }
    EXPECT_EQ(handed, mode);
    EXPECT_TRUE(modal);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::OpenWindow<frmMarkers>(), nullptr) << "closed by its own button";
  }
}
