// The blueprint designer: each mode's template filled from its name boxes, the ".csv"
// rule, and what it refuses to write.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/LayoutCheck.h"
#include "support/WindowHelpers.h"
#include "utilities/frmBlue.h"

namespace fs = std::filesystem;

namespace {

// Drives the blueprint window through its own boxes and button, against a copy of the program's
// templates in a scratch folder. SetUp copies the templates and makes the output folder before the
// window opens; Open loads the window for one mode and fills its name boxes in order. A click on
// Command1 then writes the XML, which the tests read back, or shows a refusal, after which they
// check that the output folder stayed empty. TearDown closes a window that a test left open.
class BlueprintDesigner : public EditorTest {
 protected:
  void SetUp() override {
    fs::create_directories(Program());
    fs::copy(fs::path(VELDANE_PROGRAM_DIR) / "BluePrints", Program() / "BluePrints", fs::copy_options::recursive);
    fs::create_directories(Out());
    LoadTestLanguage({});
  }
  void TearDown() override {
    if (frmBlue* w = ui::OpenWindow<frmBlue>()) CloseForGood(w);
  }
  fs::path Out() const { return Sim() / "Blueprints"; }
  frmBlue* Open(int mode, std::initializer_list<const char*> names) {
    frmBlue* w = ui::LoadWindow<frmBlue>(frmBlue::Request{.mode = mode, .blueprintFolder = Internal(Out())});
    int i = 0;
    // Names go in from index 0 on. With an empty list the boxes stay as the window loaded them,
    // which is how the layout test uses it.
    for (const char* n : names) w->Text1[i++]->setText(n);
    return w;
  }
};

TEST_F(BlueprintDesigner, EachModeFillsItsTemplateAndShowsItsBoxes) {
  struct Case {
    int mode;
    std::initializer_list<const char*> names;
    int boxes;
    const char* heading;
    // The three mode 1 rows pin the ending rule: "signs" becomes signs.csv, "list.csv" stays as it
    // is, and "LIST.CSV" becomes LIST.CSV.csv, because the ending is compared in lower case.
    std::vector<std::string> inFile;
  } cases[] = {
      {1, {"Signs", "signs"}, 2, "text 105", {"<Name d:type=\"cDeltaString\">Signs</Name>", ">signs.csv<"}},
      {1, {"Signs2", "list.csv"}, 2, "text 105", {">list.csv<"}},
      {1, {"Signs3", "LIST.CSV"}, 2, "text 105", {">LIST.CSV.csv<"}},
      {2, {"Posts", "posts"}, 2, "text 108", {"cSeriesMarkerBlueprint", ">posts.csv<"}},
      {3, {"MyRoute", "-1.25", "51.5"}, 3, "text 110", {">MyRoute<", ">-1.25<", ">51.5<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frmBlue* w = Open(c.mode, c.names);
    EXPECT_EQ(w->windowTitle().toStdString(), "text 114");
    EXPECT_EQ(w->Label2->text().toStdString(), c.heading);
    // isHidden gives the box's own state even while the window is not on screen, where isVisible
    // would be false for all five.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(!w->Text1[i]->isHidden(), i < c.boxes) << i;
    {
      ui::Script script;
      script.Answer(ui::vbOK, "Your template has been written to:-");
      w->Command1->click();
    }
    // The first name is also the file's name, so {"Signs2", "list.csv"} is read back from
    // Signs2.xml.
    const std::string text = TempFolders::ReadFile(Out() / (std::string(*c.names.begin()) + ".xml"));
    for (const std::string& part : c.inFile) EXPECT_NE(text.find(part), std::string::npos) << part;
    for (const char* placeholder : {"ZZZZZZ", "XXXXXX", "YYYYYY"})
      EXPECT_EQ(text.find(placeholder), std::string::npos) << placeholder;
    EXPECT_NE(text.find("<cBlueprintLoader"), std::string::npos);
    CloseForGood(w);
  }
}

TEST_F(BlueprintDesigner, WritesNothingItCannotWriteWhereItShouldAndSaysWhy) {
  struct Case {
    const char* what;
    int mode;
    std::string folder;
    const char* name;
    const char* why;
  } cases[] = {
      {"another mode", 4, "out", "A", "without a kind"},
      {"no folder", 1, "", "A", "no folder"},
      {"a name with a separator", 1, "out", "..\\A", "one plain file name"},
      {"an empty name", 1, "out", "", "one plain file name"},
      {"a missing template", 2, "out", "A", "is missing"},
  };
  // Matters to the last case alone, the one in mode 2; the others use mode 1 or 4.
  fs::remove(Program() / "BluePrints" / "Blue_Series.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmBlue* w = ui::LoadWindow<frmBlue>(
        frmBlue::Request{.mode = c.mode, .blueprintFolder = c.folder.empty() ? "" : Internal(Out())});
    w->Text1[0]->setText(c.name);
    w->Text1[1]->setText("b");
    {
      ui::Script script;
      script.Answer(ui::vbOK, c.why);
      w->Command1->click();
    }
    CloseForGood(w);
  }
  EXPECT_TRUE(fs::is_empty(Out()));
  // "..\A" joined to the output folder would land one level up, where the check above does not
  // look.
  EXPECT_FALSE(fs::exists(Sim() / "A.xml"));
}

TEST_F(BlueprintDesigner, LayoutHoldsInEachModeAtItsSmallestAndALargeSize) {
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    frmBlue* w = Open(mode, {});
    w->show();
    for (QSize size : {w->minimumSizeHint(), QSize(1100, 800)}) {
      w->resize(size);
      QCoreApplication::processEvents();
      EXPECT_EQ(layoutcheck::Problems(w), std::vector<std::string>{}) << size.width();
    }
    CloseForGood(w);
  }
}
}  // namespace
