// The stock edits whose edit runs ahead on the worker pool: rows are still put in place
// in the user's order, a blueprint selected twice is edited twice in turn, the failures
// an edit meets off the window's thread are told on it, in row order, and Stop leaves
// every blueprint either replaced with its backup or untouched.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "assets/AssetText.h"
#include "assets/AssetWindowFixture.h"
#include "assets/BlueprintText.h"
#include "assets/RollingStockEdit.h"
#include "assets/dlgMass.h"
#include "assets/frmAssets.h"
#include "platform/Dialogs.h"
#include "platform/FileOpsSync.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "support/WhenShown.h"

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

// The mass dialog's answer: a mass of 31, the capacity left empty.
void MassOf31(dlgMass& d) {
  d.Text1[0]->setText("31");
  d.Text1[1]->setText("");
  d.OKButton->click();
}

class StockEditAhead : public AssetWindowTest {
 protected:
  // Runs the frame over every row with an edit that adds "+" to the lid's value, as an
  // edit off the window's thread (a row without a key ending the command with
  // `refusedKeyText`, or passed over with 0).
  void AddToLid(frmAssets& w, int refusedKeyText = 444) {
    assets::RollingStockEdit frame(w, "AddToLid");
    ASSERT_TRUE(frame.Started());
    frame.FillRowList();
    assets::EditPlan plan;
    plan.refusedKeyText = refusedKeyText;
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
  void AddToLidOver(const std::vector<std::string>& rows, const std::string& closing, int refusedKeyText = 444) {
    frmAssets& w = Open(rows);
    SelectAll(w);
    ui::Script script;
    script.Answer(ui::vbOK, closing);
    AddToLid(w, refusedKeyText);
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

// A preparation run ahead with the rows' reading tells what it kept in its row's turn,
// in row order; one that meets a question ahead runs again in its turn, telling only
// what it tells there; a row passed over by its own test is prepared but not edited.
TEST_F(StockEditAhead, PreparationsAheadAreToldInRowOrderAndAQuestionWaitsForTheTurn) {
  std::vector<std::string> rows;
  const std::vector<std::string> files = Wagons("p", 12, rows);
  const std::string skipped = Bytes(files[6]);
  frmAssets& w = Open(rows);
  SelectAll(w);
  ui::Script script;
  for (int n = 0; n < 12; ++n)
    script.Answer(ui::vbOK, "prepared p" + std::to_string(n) + ".bin" + (n == 4 ? " in its turn" : " ahead"));
  script.Answer(ui::vbOK, "text 445");
  {
    assets::RollingStockEdit frame(w, "Prepared");
    ASSERT_TRUE(frame.Started());
    frame.FillRowList();
    assets::EditPlan plan;
    plan.prepare = [](const assets::StockRow& row, assets::EditReports& reports, bool inTurn) {
      if (!inTurn && row.turn == 5) return false;  // a question only the turn can answer
      reports.Message("prepared " + row.name + (inTurn ? " in its turn" : " ahead"), ui::vbInformation);
      return true;
    };
    plan.passOver = [](const assets::StockRow& row) { return row.turn == 7; };
    plan.editAhead = [](assets::StockRow&, std::string& xml, assets::EditReports&) {
      xml.insert(xml.find("</Lid>"), "+");
      return true;
    };
    frame.Run(plan);
  }
  EXPECT_EQ(script.Remaining(), 0u);
  for (size_t n = 0; n < files.size(); ++n) {
    SCOPED_TRACE(files[n]);
    EXPECT_EQ(Backups(files[n]), n == 6 ? 0u : 1u);
    if (n == 6) EXPECT_EQ(Bytes(files[n]), skipped);
    else EXPECT_TRUE(Has(Xml(files[n]), ">none+</Lid>"));
  }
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

namespace {

// A wagon with what each stock edit below changes: its name in every language, a
// category, a mass, an animation's powered flag, and a lid in the container component
// that closes it.
std::string EditableWagon() {
  std::string names;
  for (const char* language : {"English", "French", "Italian", "German", "Spanish"})
    names += "\t" + Element(language, "HTA");
  return Blueprint("cWagonBlueprint", Element("Name", "HTA") +
                                          "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n" +
                                          names +
                                          "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n" +
                                          Element("Category", "eOld") + RailVehicle() + "\t\t\t<Animation>\r\n" +
                                          Element("Powered", "eTrue") +
                                          "\t\t\t</Animation>\r\n"
                                          "\t\t\t<ContainerComponent>\r\n"
                                          "\t\t\t\t<Lid d:type=\"cDeltaString\">none</Lid>\r\n"
                                          "\t\t\t</ContainerComponent>\r\n");
}

// One stock edit over the rows a, twice, broken, twice, c: its command and the answers
// it is given before its closing message, and what a, the twice-selected blueprint and c
// then hold (or their copies beside them, ending in `beside`), with how many backups each
// edit leaves.
struct EditCase {
  const char* what;
  void (frmAssets::*command)();
  std::function<void(ui::Script&)> answers;
  std::string a, twice, c;
  size_t backupsPerEdit = 0;
  std::string beside{};
};

}  // namespace

// Every stock edit whose edit runs ahead keeps what it wrote row by row: each row's
// result in turn (the blueprint on two rows edited twice, a second backup beside the
// first), the rows after a blueprint that cannot be read still worked (the field edits
// telling it as they reach it), and the closing message naming that blueprint alone. The
// files written reach the disk together: their one folder is flushed once, not once a
// file.
TEST_F(StockEditAhead, EditsRunAheadKeepTheirResultsBackupsAndClosingList) {
  const auto none = [](ui::Script&) {};
  const std::vector<EditCase> cases = {
      {.what = "Correct Mass", .command = &frmAssets::mnuMass_Click, .answers = none,
       .a = ">31</Mass>", .twice = ">31</Mass>", .c = ">31</Mass>", .backupsPerEdit = 1},
      {.what = "Change Provider", .command = &frmAssets::mnuCProv_Click,
       .answers = [](ui::Script& s) { s.Input("none").Input("lid"); },
       .a = ">lid</Lid>", .twice = ">lid</Lid>", .c = ">lid</Lid>"},
      {.what = "Change Category", .command = &frmAssets::mnuCategory_Click,
       .answers =
           [](ui::Script& s) {
             s.Answer(ui::vbOK).Input("Freight");
             s.Answer(ui::vbOK, "Serz.exe could not convert file bogie_broken.bin");
           },
       .a = ">eFreight</Category>", .twice = ">eFreight</Category>", .c = ">eFreight</Category>",
       .backupsPerEdit = 1},
      // Numbered by turn among the blueprints worked on: the unreadable one uses its number.
      {.what = "Change Name", .command = &frmAssets::mnuChangeName_Click,
       .answers =
           [](ui::Script& s) {
             s.Input("Hopper");
             s.Answer(ui::vbOK, "Serz.exe could not convert file bogie_broken.bin");
           },
       .a = ">Hopper #1</Name>", .twice = ">Hopper #4</Name>", .c = ">Hopper #5</Name>", .backupsPerEdit = 1},
      // No row names a front bogie: each is asked about in its turn, before it is read.
      {.what = "Wheel Slip", .command = &frmAssets::mnuSlip_Click,
       .answers = [](ui::Script& s) {
         s.Answer(ui::vbOK);
         for (int row = 0; row < 5; ++row) s.Answer(ui::vbYes, "Continue");
       },
       .a = ">eFalse</Powered>", .twice = ">eFalse</Powered>", .c = ">eFalse</Powered>"},
      // The second row of the same blueprint finds the script component the first added.
      {.what = "Wagon Script", .command = &frmAssets::mnuWagScript_Click,
       .answers = [](ui::Script& s) { s.Answer(ui::vbOK, "text 473"); },
       .a = ">from template</Name>", .twice = ">1_WagonScript/wag_script_drb</Name>", .c = ">from template</Name>",
       .backupsPerEdit = 1},
      // Each copy is named after its row's Name cell; the second row of the same blueprint
      // writes its copy again.
      {.what = "Dead Copies", .command = &frmAssets::mnuDead_Click, .answers = none,
       .a = ">bogie_a.bin_Dead</Name>", .twice = ">bogie_twice.bin_Dead</Name>", .c = ">bogie_c.bin_Dead</Name>",
       .beside = "_Dead"},
  };
  Template("WagScript1.txt", "</ContainerComponent>\r\n\t\t\t<ScriptComponent>\r\n"
                             "\t\t\t\t<Name d:type=\"cDeltaString\">from template</Name>\r\n"
                             "\t\t\t</ScriptComponent>\r\n\t\t</cWagonBlueprint>");
  const std::vector<std::string> names = {"bogie_a", "bogie_twice", "bogie_c"};
  for (const EditCase& c : cases) {
    for (const std::string& n : names) Stock("Veld\\Wagons\\" + n + ".bin", EditableWagon());
    TempFolders::WriteFile(At("Veld\\Wagons\\bogie_broken.bin"), "no blueprint");
    std::vector<std::string> originals;
    for (const std::string& n : names) originals.push_back(Bytes("Veld\\Wagons\\" + n + ".bin"));
    frmAssets& w = Open({Row("bogie_a.bin"), Row("bogie_twice.bin"), Row("bogie_broken.bin"), Row("bogie_twice.bin"),
                         Row("bogie_c.bin")});
    SelectAll(w);
    {
      WhenShown<dlgMass> mass(
          [](dlgMass& d) {
            d.Text1[0]->setText("31");
            d.Text1[1]->setText("");
            d.OKButton->click();
          },
          Shown::Maybe);
      ui::Script script;
      c.answers(script);
      script.Answer(ui::vbOK, "These 1 file(s) were left as they were");
      const fileops::SyncCounts before = fileops::SyncedSoFar();
      (w.*c.command)();
      fileops::FinishSyncs();
      const fileops::SyncCounts after = fileops::SyncedSoFar();
      EXPECT_EQ(after.folders - before.folders, 1) << c.what;
      EXPECT_GE(after.files - before.files, 3) << c.what;
      EXPECT_EQ(script.Remaining(), 0u) << c.what;
      ASSERT_FALSE(script.Shown().empty()) << c.what;
      EXPECT_TRUE(Has(script.Shown().back().text, "bogie_broken.bin")) << c.what << ": " << script.Shown().back().text;
    }
    const std::vector<std::string> expected = {c.a, c.twice, c.c};
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string file = "Veld\\Wagons\\" + names[i] + ".bin";
      const std::string written = "Veld\\Wagons\\" + names[i] + c.beside + ".bin";
      EXPECT_TRUE(Has(Xml(written), expected[i])) << c.what << ": " << names[i] << "\n" << Xml(written);
      const size_t edits = names[i] == "bogie_twice" ? 2 : 1;
      EXPECT_EQ(Backups(file), c.backupsPerEdit * edits) << c.what << ": " << names[i];
      if (c.backupsPerEdit > 0) {
        EXPECT_EQ(TempFolders::ReadFile(At(file).string() + ".bak"), originals[i]) << c.what;
      }
      if (!c.beside.empty()) { EXPECT_EQ(Bytes(file), originals[i]) << c.what << ": the original stays"; }
      EXPECT_FALSE(fs::exists(At(written).string() + ".veldane-new")) << c.what << ": " << names[i];
    }
    EXPECT_EQ(Bytes("Veld\\Wagons\\bogie_broken.bin"), "no blueprint") << c.what;
    EXPECT_EQ(Backups("Veld\\Wagons\\bogie_broken.bin"), 0u) << c.what;
    if (!c.beside.empty()) { EXPECT_EQ(NewInternalName, "bogie_c.bin_Dead") << c.what; }
    NextCase(w);
  }
}

// The field edits that put each blueprint in place in its turn write and flush its new
// file off the window's thread (ahead on the pool, or on a worker for a blueprint an
// earlier row has changed), each before it is renamed into place: the turn only renames.
// A flush that fails leaves its blueprint as it was, named in the closing message.
TEST_F(StockEditAhead, FieldEditsFlushEachNewFileOffTheWindowsThreadBeforeItsRename) {
  struct FieldCase {
    const char* what;
    void (frmAssets::*command)();
    std::function<void(ui::Script&)> answers;
  };
  const std::vector<FieldCase> cases = {
      {"Change Category", &frmAssets::mnuCategory_Click, [](ui::Script& s) { s.Answer(ui::vbOK).Input("Freight"); }},
      {"Change Name", &frmAssets::mnuChangeName_Click, [](ui::Script& s) { s.Input("Hopper"); }},
      {"English Only", &frmAssets::mnuEnglish_Click, [](ui::Script& s) { s.Answer(ui::vbOK); }},
  };
  // Each flush of a new blueprint: its name, whether it ran on the window's thread and
  // how many backups of the blueprint there were then (one per earlier rename).
  struct Flush {
    std::string name;
    bool windowThread;
    size_t backups;
  };
  const std::vector<std::string> names = {"f0.bin", "twice.bin", "f1.bin", "twice.bin", "fails.bin", "f2.bin"};
  for (const FieldCase& c : cases) {
    std::vector<std::string> rows;
    for (const std::string& n : names) {
      Stock("Veld\\Wagons\\" + n, EditableWagon());
      rows.push_back(Row(n));
    }
    const std::string failing = Bytes("Veld\\Wagons\\fails.bin");
    frmAssets& w = Open(rows);
    SelectAll(w);
    std::mutex lock;
    std::vector<Flush> flushes;
    fileops::SetFlushSeamForTests([&](const fs::path& path, bool folder) {
      if (folder || path.extension() != ".bin") return 0;
      const bool windowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
      const size_t backups = Backups("Veld\\Wagons\\" + path.filename().string());
      const std::lock_guard<std::mutex> held(lock);
      flushes.push_back({path.filename().string(), windowThread, backups});
      return path.filename() == "fails.bin" ? EIO : 0;
    });
    {
      ui::Script script;
      c.answers(script);
      script.Answer(ui::vbOK, "These 1 file(s) were left as they were");
      (w.*c.command)();
      fileops::SetFlushSeamForTests(nullptr);
      EXPECT_EQ(script.Remaining(), 0u) << c.what;
      ASSERT_FALSE(script.Shown().empty()) << c.what;
      const std::string closing = script.Shown().back().text;
      EXPECT_TRUE(Has(closing, "fails.bin") && Has(closing, "could not be flushed to the disk (Input/output error)")) << c.what << closing;
    }
    std::map<std::string, size_t> seen;
    for (const Flush& f : flushes) {
      EXPECT_FALSE(f.windowThread) << c.what << ": " << f.name;
      EXPECT_EQ(f.backups, seen[f.name]++) << c.what << ": " << f.name << " flushed after its rename";
    }
    EXPECT_EQ(seen, (std::map<std::string, size_t>{
                        {"f0.bin", 1}, {"f1.bin", 1}, {"f2.bin", 1}, {"fails.bin", 1}, {"twice.bin", 2}}))
        << c.what;
    EXPECT_EQ(Bytes("Veld\\Wagons\\fails.bin"), failing) << c.what;
    EXPECT_EQ(Backups("Veld\\Wagons\\fails.bin"), 0u) << c.what;
    EXPECT_EQ(Backups("Veld\\Wagons\\twice.bin"), 2u) << c.what;
    NextCase(w);
  }
}

// Correct Mass stages each row's new file on the pool and puts it in place there: a file
// whose flush fails leaves its blueprint as it was, and the closing message names it and
// says it could not be flushed to the disk, with the system's reason.
TEST_F(StockEditAhead, CorrectMassNamesANewFileItCouldNotFlush) {
  std::vector<std::string> rows;
  for (const std::string n : {"f0.bin", "fails.bin", "f1.bin"}) {
    Stock("Veld\\Wagons\\" + n, Wagon());
    rows.push_back(Row(n));
  }
  const std::string failing = Bytes("Veld\\Wagons\\fails.bin");
  frmAssets& w = Open(rows);
  SelectAll(w);
  fileops::SetFlushSeamForTests(
      [](const fs::path& path, bool folder) { return !folder && path.filename() == "fails.bin" ? EIO : 0; });
  WhenShown<dlgMass> answer(MassOf31);
  ui::Script script;
  script.Answer(ui::vbOK, "These 1 file(s) were left as they were");
  w.mnuMass_Click();
  fileops::SetFlushSeamForTests(nullptr);
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_FALSE(script.Shown().empty());
  const std::string closing = script.Shown().back().text;
  const size_t named = closing.find("fails.bin");
  ASSERT_NE(named, std::string::npos) << closing;
  const std::string why = closing.substr(named);
  EXPECT_TRUE(Has(why, "could not be flushed to the disk") && Has(why, "Input/output error")) << closing;
  EXPECT_FALSE(Has(closing, "converted back")) << closing;
  EXPECT_TRUE(Has(closing, "2 blueprint(s) were changed")) << closing;
  EXPECT_EQ(Bytes("Veld\\Wagons\\fails.bin"), failing);
  EXPECT_EQ(Backups("Veld\\Wagons\\fails.bin"), 0u);
  for (const char* f : {"Veld\\Wagons\\f0.bin", "Veld\\Wagons\\f1.bin"}) EXPECT_TRUE(Has(Xml(f), ">31</Mass>")) << f;
}

// Stop pressed while Correct Mass walks many rows ends it within the rows already on
// their way: the command says it was stopped, every blueprint is either replaced (the
// new mass, its one backup the original) or exactly as it was (no backup), those
// replaced are the first rows in order, and nothing staged is left beside any of them.
TEST_F(StockEditAhead, StopDuringCorrectMassLeavesEveryBlueprintWholeOrUntouched) {
  std::vector<std::string> rows;
  const std::vector<std::string> files = Wagons("w", 300, rows);
  std::vector<std::string> originals;
  for (const std::string& f : files) originals.push_back(Bytes(f));
  frmAssets& w = Open(rows);
  SelectAll(w);
  bool pressed = false;
  StopAtPercent(w, 10, pressed);
  WhenShown<dlgMass> answer(MassOf31);
  ui::Script script;
  script.Answer(ui::vbOK, "The command was stopped");
  w.mnuMass_Click();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_TRUE(pressed);
  const size_t replaced = ReplacedFirstInOrder(
      files, originals, [&](const std::string& file) { EXPECT_TRUE(Has(Xml(file), ">31</Mass>")) << file; });
  EXPECT_GE(replaced, 30u);
  EXPECT_LT(replaced, files.size()) << "the rows after the stop were not left as they were";
  EXPECT_FALSE(w.cmdStop->isEnabled());
  EXPECT_FALSE(w.el->isVisible());
}

// A selection far longer than the rows the pool takes at once is gathered whole: the
// blank rows pass silently and the wagons among them, the last row too, are edited.
TEST_F(StockEditAhead, ALongSelectionIsGatheredWhole) {
  std::vector<std::string> rows(5000, "\t\t\tblank\tYes\tx\tcWagonBlueprint\t1");
  std::vector<std::string> wagons;
  const std::vector<std::string> files = Wagons("w", 2, wagons);
  rows[2500] = wagons[0];
  rows.back() = wagons[1];
  AddToLidOver(rows, "text 445", 0);
  for (const std::string& f : files) {
    EXPECT_TRUE(Has(Xml(f), ">none+</Lid>")) << f;
    EXPECT_EQ(Backups(f), 1u) << f;
  }
}

// A selection of several ranges, far longer than the rows read between two runs of the
// window's events, is read as the rows selected, in their order: each selected wagon is
// worked with its own grid row and its turn among the wagons; those between the ranges,
// and those on the edges of the runs read, are neither skipped nor taken twice.
TEST_F(StockEditAhead, ASelectionOfSeveralRangesIsReadAsSelectedInOrder) {
  std::vector<std::string> rows(1200, "\t\t\tblank\tYes\tx\tcWagonBlueprint\t1");
  std::vector<std::string> wagonRows;
  const std::vector<std::string> files = Wagons("r", 10, wagonRows);
  struct At {
    long gridRow;  // the first listed row is 1
    bool selected;
  };
  const At at[] = {{1, true},    {256, true},  {257, true}, {300, true},  {301, false},
                   {450, false}, {600, true},  {999, true}, {1050, false}, {1200, true}};
  ASSERT_EQ(std::size(at), files.size());
  for (size_t k = 0; k < files.size(); ++k) rows[static_cast<size_t>(at[k].gridRow - 1)] = wagonRows[k];
  frmAssets& w = Open(rows);
  for (long r = 1; r < w.VSFG1->Rows(); ++r)
    w.VSFG1->SetIsSelected(r, r <= 300 || (r >= 600 && r <= 1000) || r >= 1101);
  ui::Script script;
  script.Answer(ui::vbOK, "text 445");
  {
    assets::RollingStockEdit frame(w, "MarkTurns");
    ASSERT_TRUE(frame.Started());
    frame.FillRowList();
    assets::EditPlan plan;
    plan.refusedKeyText = 0;  // the blank rows pass silently
    plan.editAhead = [](assets::StockRow& row, std::string& xml, assets::EditReports&) {
      const size_t end = xml.find("</Lid>");
      if (end == std::string::npos) return false;
      xml.insert(end, "+" + std::to_string(row.turn) + "@" + std::to_string(row.gridRow));
      return true;
    };
    frame.Run(plan);
  }
  EXPECT_EQ(script.Remaining(), 0u);
  long turn = 0;
  for (size_t k = 0; k < files.size(); ++k) {
    if (at[k].selected) {
      const std::string mark = ">none+" + std::to_string(++turn) + "@" + std::to_string(at[k].gridRow) + "</Lid>";
      EXPECT_TRUE(Has(Xml(files[k]), mark)) << files[k] << " should read " << mark;
      EXPECT_EQ(Backups(files[k]), 1u) << files[k];
    } else {
      EXPECT_TRUE(Has(Xml(files[k]), ">none</Lid>")) << files[k];
      EXPECT_EQ(Backups(files[k]), 0u) << files[k];
    }
  }
  EXPECT_EQ(turn, 7);
}
