// The stock edits whose edit runs ahead on the worker pool: rows are still put in place
// in the user's order, a blueprint selected twice is edited twice in turn, and the
// failures an edit meets off the window's thread are told on it, in row order.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetText.h"
#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgMass.h"
#include "assets/frmAssets.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

std::string Row(const std::string& file) {
  return "Veld\tWagons\t" + file + "\t" + file + "\tYes\tx\tcWagonBlueprint\t1";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A wagon whose lid value the edits below extend; `mass` false leaves out its mass.
std::string Wagon(bool mass = true) {
  return Blueprint("cWagonBlueprint", Element("Name", "HTA") + Named("HTA") + (mass ? RailVehicle() : "") +
                                          "\t\t\t<ContainerComponent>\r\n"
                                          "\t\t\t\t<Lid d:type=\"cDeltaString\">none</Lid>\r\n"
                                          "\t\t\t</ContainerComponent>\r\n");
}

class StockEditAhead : public AssetWindowTest {
 protected:
  // Runs the frame over every row with an edit that adds "+" to the lid's value, as an
  // edit off the window's thread.
  void AddToLid(frmAssets& w) {
    assets::RollingStockEdit frame(w, "AddToLid");
    ASSERT_TRUE(frame.Started());
    frame.FillRowList();
    assets::EditPlan plan;
    plan.editAhead = [](assets::StockRow&, std::string& xml, assets::EditReports&) {
      const size_t end = xml.find("</Lid>");
      if (end == std::string::npos) return false;
      xml.insert(end, "+");
      return true;
    };
    frame.Run(plan);
  }

  // Lists the rows, selects them all and runs AddToLid, answering its closing message
  // (`closing`, a part of its text).
  void AddToLidOver(const std::vector<std::string>& rows, const std::string& closing) {
    frmAssets& w = Open(rows);
    SelectAll(w);
    ui::Script script;
    script.Answer(ui::vbOK, closing);
    AddToLid(w);
    EXPECT_EQ(script.Remaining(), 0u);
  }

  // `count` wagons "<stem>0.bin" … below Veld\Wagons, their rows added to `rows`; their
  // paths below Assets.
  std::vector<std::string> Wagons(const std::string& stem, int count, std::vector<std::string>& rows) {
    std::vector<std::string> files;
    for (int n = 0; n < count; ++n) {
      const std::string file = stem + std::to_string(n) + ".bin";
      Stock("Veld\\Wagons\\" + file, Wagon());
      rows.push_back(Row(file));
      files.push_back("Veld\\Wagons\\" + file);
    }
    return files;
  }
};

}  // namespace

// Every row's blueprint is read ahead, before the rows before it are put in place; a
// blueprint that an earlier row has replaced since is read again, so the same file on
// three rows is edited three times, each time with a backup of the one before.
TEST_F(StockEditAhead, TheSameBlueprintOnSeveralRowsIsEditedOnceForEachRowInTurn) {
  std::vector<std::string> rows;
  const std::vector<std::string> others = Wagons("w", 12, rows);
  Stock("Veld\\Wagons\\twice.bin", Wagon());
  const std::string original = Bytes("Veld\\Wagons\\twice.bin");
  rows.insert(rows.begin() + 1, Row("twice.bin"));
  rows.insert(rows.begin() + 5, Row("twice.bin"));
  rows.push_back(Row("twice.bin"));
  AddToLidOver(rows, "text 445");
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\twice.bin"), ">none+++</Lid>")) << Xml("Veld\\Wagons\\twice.bin");
  const fs::path twice = At("Veld\\Wagons\\twice.bin");
  EXPECT_EQ(TempFolders::ReadFile(twice.string() + ".bak"), original);
  EXPECT_TRUE(Has(XmlOf(twice.string() + ".bak1"), ">none+</Lid>"));
  EXPECT_TRUE(Has(XmlOf(twice.string() + ".bak2"), ">none++</Lid>"));
  for (const std::string& file : others) {
    EXPECT_TRUE(Has(Xml(file), ">none+</Lid>")) << file;
    EXPECT_EQ(Backups(file), 1u) << file;
  }
  EXPECT_FALSE(fs::exists(twice.string() + ".veldane-new"));
}

// A wagon without a mass element: the element writer's failure is told on the window's
// thread as it tells it itself (under its own name), once for each such row in turn, and
// the rows are still written back.
TEST_F(StockEditAhead, MassFailuresMetOffTheWindowsThreadAreToldForEachRow) {
  Stock("Veld\\Wagons\\a.bin", Wagon());
  Stock("Veld\\Wagons\\b.bin", Wagon(false));
  Stock("Veld\\Wagons\\c.bin", Wagon(false));
  frmAssets& w = Open({Row("a.bin"), Row("b.bin"), Row("c.bin")});
  SelectAll(w);
  QTimer::singleShot(0, [] {
    dlgMass* d = ui::OpenWindow<dlgMass>();
    ASSERT_NE(d, nullptr);
    d->Text1[0]->setText("31");
    d->Text1[1]->setText("");
    d->OKButton->click();
  });
  ui::Script script;
  script.Answer(ui::vbOK, "Procedure: PutDetail").Answer(ui::vbOK, "Procedure: PutDetail").Answer(ui::vbOK, "text 445");
  w.mnuMass_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_EQ(script.Shown().size(), 3u);
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(Has(script.Shown()[i].text, "Module: frmAssets")) << script.Shown()[i].text;
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\a.bin"), ">31</Mass>"));
  for (const char* f : {"Veld\\Wagons\\b.bin", "Veld\\Wagons\\c.bin"}) {
    EXPECT_FALSE(Has(Xml(f), "Mass")) << f;
    EXPECT_EQ(Backups(f), 1u) << f;
  }
  const std::string log = TempFolders::ReadFile(Program() / "Errors.txt");
  size_t blocks = 0;
  for (size_t at = log.find("Procedure:\r\nPutDetail"); at != std::string::npos;
       at = log.find("Procedure:\r\nPutDetail", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 2u) << log;
}

// A row whose key is refused ends the command there: the rows after it were read and
// converted ahead, but they are left exactly as they were, with nothing staged beside
// them and no backup.
TEST_F(StockEditAhead, RowsAfterTheOneThatEndsTheCommandAreLeftAsTheyWere) {
  std::vector<std::string> rows = {Row("first.bin"), "\t\t\tnothing\tYes\tx\tcWagonBlueprint\t1"};
  const std::vector<std::string> after = Wagons("after", 10, rows);
  Stock("Veld\\Wagons\\first.bin", Wagon());
  std::vector<std::string> before;
  for (const std::string& f : after) before.push_back(Bytes(f));
  AddToLidOver(rows, "text 444");
  EXPECT_TRUE(Has(Xml("Veld\\Wagons\\first.bin"), ">none+</Lid>"));
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(Bytes(after[i]), before[i]) << after[i];
    EXPECT_EQ(Backups(after[i]), 0u) << after[i];
    EXPECT_FALSE(fs::exists(At(after[i]).string() + ".veldane-new")) << after[i];
  }
}
