/*
 * Drives the route template window: it fills the boxes, presses the build button and looks at the
 * file that lands in the simulator's TemplateRoutes folder. Placeholder tests skip the build and
 * run the window's values through the fill function on a short text. The fixture supplies the
 * template and a simulator path, and Built names the output that follows from the values in
 * Filled, so those two must change together. A successful build closes the window and a refused
 * one leaves it open, which decides who has to close it in each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "routes/frmRoute.h"
#include "shell/EditorFixture.h"
#include "support/BuildDirs.h"
#include "support/LayoutCheck.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"

namespace fs = std::filesystem;

namespace {

class RouteTemplateBuilderTest : public ::testing::Test {
 protected:
  // Copies the program's own template, so the build tests run on the real text. The folder is made
  // first because copy_file does not create it.
  RouteTemplateBuilderTest() {
    ResetSharedState();
    LoadTestLanguage({});
    fs::create_directories(folders_.ProgramNative() / "Templates");
    fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / "AdvRoute15.txt",
                  folders_.ProgramNative() / "Templates" / "AdvRoute15.txt");
    SimulatorPath = folders_.Simulator();
  }
  ~RouteTemplateBuilderTest() override {
    CloseForGood(ui::OpenWindow<frmRoute>());
    ResetSharedState();
  }
  static void Type(QLineEdit* box, const std::string& text) { box->setText(QString::fromStdString(text)); }
  // Every box filled: the template "Test Line" for Veldane\NewRoute.
  frmRoute* Filled() {
    frmRoute* w = ui::LoadWindow<frmRoute>();
    // In the order of the boxes: provider, product, longitude, latitude and template name.
    // Provider and product form the folder in Built, and the name forms its file.
    const char* const values[] = {"Veldane", "NewRoute", "-1.5", "53.25", "Test Line"};
    for (size_t i = 0; i < 5; ++i) Type(w->Text1[i], values[i]);
    // Six rows of provider, product and blueprint path. The path differs by row, from Row0.xml to
    // Row5.xml, so that a mixed-up row is seen in the output.
    for (size_t i = 0; i < 6; ++i) {
      Type(w->Text2[i], "Kuju");
      Type(w->Text3[i], "RailSimulatorCore");
      Type(w->Text4[i], "Row" + std::to_string(i) + ".xml");
    }
    return w;
  }
  fs::path Built(const std::string& name = "Test Line") const {
    return folders_.SimulatorNative() / "Assets" / "Veldane" / "NewRoute" / "TemplateRoutes" / (name + ".bin");
  }
  TempFolders folders_;
};

TEST_F(RouteTemplateBuilderTest, FlagsFollowTheOptionsAndTicks) {
  struct Case {
    const char* what;
    int location;  // -1: the start selection
    int era;
    std::vector<int> terrains;
    std::string flags;  // aaabbb … cccggg, T or F
  };
  // The flags are six locations, three eras and four terrains, 13 in all, in the order of the
  // names below. For the second case location 1 gives FTFFFF, era 0 gives TFF, and terrains 1 and
  // 3 give FTFT.
  const Case cases[] = {
      {"start selections", -1, -1, {}, "FFFTFF" "FFT" "FFFF"},
      {"Asia, Heritage, Mountains and Urban", 1, 0, {1, 3}, "FTFFFF" "TFF" "FTFT"},
      {"South America, Historic, every terrain", 5, 1, {0, 1, 2, 3}, "FFFFFT" "FTF" "TTTT"},
  };
  const char* const flags[] = {"aaabbb", "aaaccc", "aaaddd", "aaaeee", "aaafff", "aaaggg", "bbbccc",
                               "bbbddd", "bbbeee", "cccddd", "ccceee", "cccfff", "cccggg"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case loads its own window, so ticks from the case before are gone and -1 really means
    // the selection a new window starts with.
    frmRoute* w = ui::LoadWindow<frmRoute>();
    if (c.location >= 0) w->Option1[static_cast<size_t>(c.location)]->setChecked(true);
    if (c.era >= 0) w->Option2[static_cast<size_t>(c.era)]->setChecked(true);
    for (int t : c.terrains) w->Check1[static_cast<size_t>(t)]->setChecked(true);
    std::string text;
    for (const char* f : flags) text += std::string(f) + ";";
    std::string expected;
    for (char f : c.flags) expected += f == 'T' ? "eTrue;" : "eFalse;";
    EXPECT_EQ(routetemplate::Fill(text, w->Placeholders()), expected);
    CloseForGood(w);
  }
}

TEST_F(RouteTemplateBuilderTest, EveryPlaceholderTakesItsBoxAndValuesStayAsTyped) {
  frmRoute* w = Filled();
  // If values were searched again after going in, this name would come out as "Kuju -1.5". It has
  // to stay as typed.
  Type(w->Text1[4], "ddddd bbbbb");  // a name holding later placeholders
  Type(w->Text3[5], "");             // empty product and path still build
  Type(w->Text4[5], "");
  std::string text;
  // The first three take name, longitude and latitude. The 18 from ddddd to uuuuu go through the
  // six rows, three to a row. AAAAA is no placeholder and has to pass through unchanged.
  const char* const order[] = {"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee", "fffff", "ggggg", "hhhhh", "iiiii",
                               "jjjjj", "kkkkk", "lllll", "mmmmm", "nnnnn", "ooooo", "ppppp", "qqqqq", "rrrrr",
                               "sssss", "ttttt", "uuuuu", "AAAAA"};
  for (const char* p : order) text += std::string(p) + "|";
  std::string expected = "ddddd bbbbb|-1.5|53.25|";
  for (int i = 0; i < 6; ++i)
    expected += i < 5 ? "Kuju|RailSimulatorCore|Row" + std::to_string(i) + ".xml|" : std::string("Kuju|||");
  expected += "AAAAA|";  // letter case counts
  EXPECT_EQ(routetemplate::Fill(text, w->Placeholders()), expected);
}

TEST_F(RouteTemplateBuilderTest, BuildPutsTheConvertedTemplateInTemplateRoutes) {
  frmRoute* w = Filled();
  w->Option1[0]->setChecked(true);  // Africa
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your new route template has been placed in your TemplateRoutes folder\r\n"
                            "\\Assets\\Veldane\\NewRoute\\TemplateRoutes\\\r\nRun TrainSimulator 2019");
    w->Command4_Click();
    EXPECT_EQ(script.Shown().at(0).style, ui::vbInformation);
  }
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::OpenWindow<frmRoute>(), nullptr);  // closed after the build
  std::string xml;
  // The built file is in the converter's binary form, so it is turned back into XML before its
  // values can be searched. The assertion stops the test if that fails, as there would be no text
  // to look at.
  ASSERT_TRUE(converter::ToXml(paths::ToInternal(Built()), folders_.Internal("back.xml")));
  xml = TempFolders::ReadFile(folders_.Root() / "back.xml");
  // Africa is true and Europe, the start selection, is false, which shows that choosing one
  // location clears the other. Modern was not touched and keeps its start value.
  for (const char* part : {">Test Line</Name>", ">53.25</Lat>", ">-1.5</Long>", "<Africa d:type=\"cDeltaString\">eTrue<",
                           "<Europe d:type=\"cDeltaString\">eFalse<", "<Modern d:type=\"cDeltaString\">eTrue<",
                           ">Row5.xml</BlueprintID>"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  EXPECT_TRUE(fs::is_directory(Built().parent_path().parent_path() / "RouteMarkers"));

  // Built again: replaced without a backup.
  const auto before = TempFolders::ReadFile(Built());
  // The first window closed itself after the build, so a new one is loaded. The longitude changes
  // from -1.5 to 2.5 to make the second file differ from the first.
  w = Filled();
  Type(w->Text1[2], "2.5");
  {
    ui::Script script;
    script.Answer(ui::vbOK, "Your new route template");
    w->Command4_Click();
  }
  EXPECT_NE(TempFolders::ReadFile(Built()), before);
  // One entry in the folder means that neither a backup nor an intermediate file was left beside
  // the template.
  EXPECT_EQ(std::distance(fs::directory_iterator(Built().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(RouteTemplateBuilderTest, BuildRefusesEmptyBoxesNamesAndValuesTheConverterCannotTake) {
  struct Case {
    const char* what;
    size_t row;  // 0-4: Text1, 10-15: Text2 of row - 10
    std::string value;
    const char* message;
    bool windowStays;
  };
  // Row 15 stands for Text2[5], the provider in the last of the six rows. CON is a device name on
  // Windows and so is refused as a folder. The last case passes the window's own checks and fails
  // in the converter, since values go into the XML as typed and a bare ampersand is not valid
  // there.
  const Case cases[] = {
      {"empty template name", 4, "", "You have not entered details in all the boxes, please complete\r\nentries and try again.", true},
      {"empty asset provider", 15, "", "You have not entered details in all the boxes", true},
      {"name that is no file name", 4, "A:B", "cannot be a folder or file name", true},
      {"provider that is no folder name", 0, "CON", "cannot be a folder or file name", true},
      {"ampersand the converter refuses", 10, "1 & 2", "Serz.exe could not convert file Test Line.xml", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmRoute* w = Filled();
    Type(c.row < 5 ? w->Text1[c.row] : w->Text2[c.row - 10], c.value);
    {
      ui::Script script;
      script.Answer(ui::vbOK, c.message);
      w->Command4_Click();
      EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_FALSE(fs::exists(Built()));
    EXPECT_EQ(ui::OpenWindow<frmRoute>() != nullptr, c.windowStays);
    CloseForGood(w);
  }
  // A box holding only blanks counts as filled.
  frmRoute* w = Filled();
  // A single blank is enough to pass the check for empty boxes, and the template is built.
  Type(w->Text2[0], " ");
  ui::Script script;
  script.Answer(ui::vbOK, "Your new route template");
  w->Command4_Click();
  EXPECT_TRUE(fs::exists(Built()));
}

TEST_F(RouteTemplateBuilderTest, ThePickerCutsProviderProductAndBlueprint) {
  const std::string sim = folders_.Simulator();
  struct Case {
    const char* what;
    std::string chosen;
    std::vector<std::string> row;  // provider, product, blueprint after the pick
    std::vector<const char*> messages;
  };
  // The path is cut after the last \Assets\: the first folder is the provider, the second the
  // product, and the rest the blueprint with .bin turned into .xml. In the last case the provider
  // is already written when the cut for the product fails, so the row ends as P, b, c.
  const Case cases[] = {
      {"a sky", sim + "\\Assets\\Kuju\\RailSimulatorCore\\TimeOfDay\\Spring.bin",
       {"Kuju", "RailSimulatorCore", "TimeOfDay\\Spring.xml"}, {}},
      {"the last Assets counts", "C:\\Assets\\Old\\Assets\\P\\Q\\x.bin", {"P", "Q", "x.xml"}, {}},
      {"cancelled", "", {"a", "b", "c"}, {}},
      {"Assets in other letter case", sim + "\\assets\\P\\Q\\x.bin", {"a", "b", "c"}, {"does not lie in an Assets folder"}},
      {"only a provider below Assets", sim + "\\Assets\\P\\x.bin", {"P", "b", "c"}, {"Error: #5", "Error: #5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmRoute* w = ui::LoadWindow<frmRoute>();
    Type(w->Text2[2], "a");
    Type(w->Text3[2], "b");
    Type(w->Text4[2], "c");
    {
      ui::Script script;
      // An empty name plays the user cancelling the file dialog, which has to leave the three
      // boxes as they were.
      script.File(c.chosen);
      for (const char* m : c.messages) script.Answer(ui::vbOK, m);
      // Button 2 belongs to row 2. The boxes were filled with a, b and c beforehand, so a value
      // the pick did not touch can be recognised.
      w->Command3[2]->click();
      ASSERT_FALSE(script.Shown().empty());
      EXPECT_EQ(script.Shown()[0].text, "Select Autumn Sky");
      // The file dialog counts as one entry in Shown, ahead of the messages, hence the one added.
      EXPECT_EQ(script.Shown().size(), c.messages.size() + 1);
    }
    EXPECT_EQ((std::vector<std::string>{w->Text2[2]->text().toStdString(), w->Text3[2]->text().toStdString(),
                                        w->Text4[2]->text().toStdString()}),
              c.row);
    CloseForGood(w);
  }
}

class RouteTemplateMenuTest : public EditorTest {};

TEST_F(RouteTemplateMenuTest, DirectRouteSetupOpensTheBuilderModeless) {
  StandardProgram();
  StartEditor();
  LoadTestLanguage({{230, "Set up Route Template Details"}, {239, "Build Template"}});
  QAction* action = frmEditor::Get().Entry("mnuDRS");
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  action->trigger();
  frmRoute* w = ui::OpenWindow<frmRoute>();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle().toStdString(), "Set up Route Template Details");
  EXPECT_EQ(w->Command4->text().toStdString(), "Build Template");
  // Europe and Modern are the start selections, the same ones the flag test expects for a window
  // nobody has touched.
  EXPECT_TRUE(w->Option1[3]->isChecked());
  EXPECT_TRUE(w->Option2[2]->isChecked());
  w->Command2->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::OpenWindow<frmRoute>(), nullptr);
}

TEST_F(RouteTemplateBuilderTest, TheWindowLaysOutAtItsSmallestAndALargeSize) {
  frmRoute* w = Filled();
  EXPECT_EQ(layoutcheck::AtSmallestAndLargeSize(w), "");
  EXPECT_GT(w->Text1[0]->width(), 300) << "the boxes take the width they are given";
}

}  // namespace

TEST_F(RouteTemplateBuilderTest, ALongitudeOrLatitudeTheSimulatorCannotPlaceIsRefusedNamingItsBox) {
  LoadTestLanguage({{112, "Longitude"}, {113, "Latitude"}});
  struct Case {
    size_t box;           // 2 longitude, 3 latitude
    const char* typed;
    const char* refusal;  // "" when the template is built
  };
  // Both limits belong to the range, so -180 and -90 build. 1e41 is read as a number and fails on
  // its size, while "1,5" is no number because the decimal sign is a point. The message quotes
  // text that is no number and shows a number as it was typed.
  const Case cases[] = {
      {2, "99999999999999999999999", "The box \"Longitude\" holds 99999999999999999999999: it takes a number from -180 to 180."},
      {2, "abc", "The box \"Longitude\" holds \"abc\", which is not a number."},
      {2, "-180.5", "The box \"Longitude\" holds -180.5: it takes a number from -180 to 180."},
      {2, "1,5", "The box \"Longitude\" holds \"1,5\", which is not a number."},
      {3, "90.01", "The box \"Latitude\" holds 90.01: it takes a number from -90 to 90."},
      {3, "1e41", "The box \"Latitude\" holds 1e41: it takes a number from -90 to 90."},
      {2, "-180", ""},
      {3, "-90", ""},
      {3, "51.75", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Removes what an earlier case built. Otherwise a refused case could find that file and seem
    // to have built its own.
    fs::remove_all(Built().parent_path());
    frmRoute* w = Filled();
    Type(w->Text1[c.box], c.typed);
    ui::Script script;
    const bool refused = std::string(c.refusal).size() > 0;
    script.Answer(ui::vbOK, refused ? c.refusal : "Your new route template has been placed");
    w->Command4_Click();
    // The prepared answer has to be used up, so a build that showed no message at all would fail
    // here.
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(fs::exists(Built()), !refused);
    if (refused) {
      EXPECT_EQ(script.Shown().at(0).style & ui::vbExclamation, ui::vbExclamation);
      // Just a refusal leaves the window to be closed here. After a build the window has closed
      // itself, and the events sent below finish its deletion, so w must not be used any more.
      CloseForGood(w);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
