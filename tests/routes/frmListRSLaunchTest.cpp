// The Reports menu opens saved lists in the result grid window.
#include <QAction>
#include <QCoreApplication>

#include "platform/Dialogs.h"
#include "platform/SingleWindow.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "shell/EditorFixture.h"
#include "support/TempFolders.h"

namespace {

class ReportOpeners : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    StartEditor();
  }
  void TearDown() override {
    if (frmListRS::IsLoaded()) frmListRS::Instance()->close();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
};

TEST_F(ReportOpeners, CsvAndExcelReportsOpenModelessInTheGrid) {
  struct Case {
    const char* entry;
    const char* file;
    FlexGrid::FileFormat format;
  } cases[] = {{"mnuCSV", "Reports\\saved.csv", FlexGrid::FileCommaText},
               {"mnuExcel", "Reports\\saved.xls", FlexGrid::FileExcel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    FlexGrid saved;
    saved.SetCols(2);
    saved.SetTextMatrix(0, 0, "Heading");
    saved.AddItem("C:\\one, two.bin\t1");
    saved.AddItem("C:\\three.bin\t2");
    std::filesystem::create_directories(Program() / "Reports");
    const std::string file = paths::ProgramFile(c.file);
    saved.SaveGrid(file, c.format);

    QAction* action = frmEditor::Get().Entry(c.entry);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    {
      ui::Script script;
      script.File(file);
      action->trigger();
      ASSERT_EQ(script.Shown().size(), 1u);
      EXPECT_EQ(script.Shown()[0].text, "Open Report");
    }
    ASSERT_TRUE(frmListRS::IsLoaded());
    frmListRS* w = frmListRS::Instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(CurrentProcedureName, std::string(c.entry) + "_Click");
    ASSERT_EQ(w->List1->Rows(), 3);
    EXPECT_EQ(w->List1->TextMatrix(0, 0), "Heading");
    EXPECT_EQ(w->List1->TextMatrix(1, 0), "C:\\one, two.bin");
    EXPECT_EQ(w->List1->TextMatrix(2, 1), "2");
    {
      // Chosen again while the report is open: a window of the menu's request anew, its
      // dialog asked again and the report listed whole, once.
      ui::Script script;
      script.File(file);
      action->trigger();
      EXPECT_EQ(script.Shown().size(), 1u);
    }
    w = frmListRS::Instance();
    EXPECT_EQ(w->List1->Rows(), 3);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmListRS::IsLoaded());
  }
}

// A report opened from the Reports menu is no list of the route tools: its Check for
// Missing Stock says so instead of returning without a word.
TEST_F(ReportOpeners, MissingStockInAReportFromTheMenuSaysWhyNothingIsChecked) {
  std::filesystem::create_directories(Program() / "Reports");
  const std::string file = paths::ProgramFile("Reports\\stock.csv");
  TempFolders::WriteFile(paths::ToNative(file), "Path\r\nKuju\\RailSimulator\\gone.bin\r\n");
  {
    ui::Script script;
    script.File(file);
    frmEditor::Get().Entry("mnuCSV")->trigger();
  }
  frmListRS* w = frmListRS::Instance();
  ASSERT_TRUE(w->Command3->isVisible());
  ASSERT_TRUE(w->Command3->isEnabled());
  ui::Script script;
  script.Answer(ui::vbOK, "This list is not one of them: nothing was checked.");
  w->Command3->click();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(w->List1->Rows(), 2) << "the report stays as it is";
}

}  // namespace
