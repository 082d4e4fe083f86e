// Every command that writes a text file for people or other programs, on a fixture of
// names in several scripts (`Śódź wagon.bin`, `Łódź`, `貨車`, `é`, `O'Neil & Co`) and an
// internal path: the file holds each letter as itself (read as UTF-8 where it is valid
// UTF-8, else as 1252), no escape of the program's own text and no "Z:\" path; and the
// program's own loader of that file gives back the rows that were saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <filesystem>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetWindowFixture.h"
#include "assets/frmAssets.h"
#include "foundation/PeopleFiles.h"
#include "foundation/SharedState.h"
#include "foundation/StockIndex.h"
#include "foundation/frmReport.h"
#include "packaging/RoutePackageText.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/PeopleText.h"
#include "platform/SingleWindow.h"
#include "resultgrid/ResultGridShared.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteListing.h"
#include "scenarios/frmCheckQD.h"
#include "scenarios/frmScenario.h"
#include "support/WindowHelpers.h"
#include "utilities/frmContent.h"

namespace fs = std::filesystem;

namespace {

// A u8 literal consists of char8_t in C++20, so the pointer is cast before the bytes are
// converted. The result is the program's own form of the text, which is what its grids, captions
// and path strings take; the literals here must not be put into a grid unconverted.
std::string Own(const char8_t* utf8) { return cp1252::FromUtf8(reinterpret_cast<const char*>(utf8)); }

// The file as another program reads it: UTF-8 when its bytes are UTF-8 (its mark passed
// over), else code page 1252.
struct ReadElsewhere {
  // Holds the decoded text without the three mark bytes, so searches in it start at the real
  // content.
  QString text;
  // Tells that the bytes are valid UTF-8, which plain ASCII is too. CheckFile therefore asks for
  // the mark as well before it counts a file as written in UTF-8.
  bool utf8 = false;
  bool mark = false;
};
// Tries the strict reading first: text in 1252 with accented letters is seldom valid UTF-8, so a
// decoding error is a good sign of the older code page. For example "é" saved as the single byte
// E9 before a line end fails as UTF-8 and is read again byte by byte.
ReadElsewhere ReadAsAnotherProgram(const std::string& bytes) {
  ReadElsewhere read;
  std::string body = bytes;
  read.mark = body.starts_with("\xEF\xBB\xBF");
  if (read.mark) body.erase(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The result has to be a QString, not auto: decode() only converts when its result is turned
  // into a string, and hasError() below tells nothing until that has happened.
  const QString asUtf8 = utf8.decode(QByteArray::fromStdString(body));
  if (!utf8.hasError()) {
    read.utf8 = true;
    read.text = asUtf8;
    return read;
  }
  // The cast keeps bytes from 0x80 up from becoming negative where char is signed.
  for (const char c : body) read.text.append(QChar(cp1252::ToUnicode(static_cast<unsigned char>(c))));
  return read;
}

// Flattens a grid to one string per row, with "|" between cells, so two grids can be compared with
// one EXPECT_EQ and a difference prints legibly. Cells "a", "b" and "" give "a|b|". Starting at
// row 0 takes in the heading; callers pass 1 to leave it out.
std::vector<std::string> Cells(const FlexGrid& g, long fromRow = 0) {
  std::vector<std::string> rows;
  for (long r = fromRow; r < g.Rows(); ++r) {
    std::string row;
    for (long c = 0; c < g.Cols(); ++c) row += (c ? "|" : "") + g.TextMatrix(r, c);
    rows.push_back(row);
  }
  return rows;
}

// Cutting the grid down to its fixed rows first drops what an earlier command left there, while
// the headings stay. Each string then adds one row, its cells parted by tabs as in AssetRows and
// PathRows.
void Fill(FlexGrid& g, const std::vector<std::string>& rows, long fixedRows) {
  g.SetRows(fixedRows);
  for (const std::string& r : rows) g.AddItem(r);
}

class TextFilesForPeople : public AssetWindowTest {
 protected:
  void TearDown() override {
    // The list needs its type spelled out because the three pointers are of different classes. An
    // entry is null when that window was not opened, for instance after an earlier stop of the
    // test.
    for (QWidget* w : std::initializer_list<QWidget*>{ui::OpenWindow<frmCheckQD>(), ui::OpenWindow<frmContent>(),
                                                      ui::OpenWindow<frmScenario>()})
      if (w) CloseForGood(w);
    // IsLoaded() is asked before Instance() so that tidying up touches only a window that exists.
    // These windows go before the base class takes down what it set up.
    if (frmListRS::IsLoaded()) CloseForGood(frmListRS::Instance());
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    AssetWindowTest::TearDown();
  }

  fs::path Reports() const { return Program() / "Reports"; }
  // The same file in the form the program's dialogs hand over, whereas Reports() gives the path
  // the test itself uses to look at the disk. The two must name one file, or CheckFile looks in
  // the wrong place.
  std::string ReportFile(const std::string& name) const { return Internal(Reports() / name); }

  // The fixture's names, and a path of a file below Assets named with them.
  const std::string wagon = Own(u8"Śódź wagon.bin"), lodz = Own(u8"Łódź"), kasha = Own(u8"貨車"), e = Own(u8"é"),
                    oneil = "O'Neil & Co";
  // Folder and file names here hold letters that 1252 lacks, so a file listing this path has to be
  // UTF-8.
  std::string WagonPath() const { return SimulatorPath + "\\Assets\\" + lodz + "\\" + kasha + "\\" + wagon; }
  // The counterpart whose own folder and file names fit into 1252, with an apostrophe, an
  // ampersand and an accented letter. The route packager check below uses this one.
  std::string PlainPath() const { return SimulatorPath + "\\Assets\\Kuju\\" + oneil + "\\caf" + e + ".bin"; }
  // Asset list rows (Provider, Product, Path, Name, In Scene, Category, Blueprint, Index).
  std::vector<std::string> AssetRows() const {
    // Eight cells per row in the order given above. The first row mixes scripts, the second needs
    // only 1252 letters, so both kinds pass through the same file.
    return {lodz + "\t" + kasha + "\tRailVehicles\\" + wagon + "\t" + wagon + "\tYes\t" + e + "\tcWagonBlueprint\t1",
            oneil + "\tStock\tRailVehicles\\caf" + e + ".bin\t" + oneil + "\tNo\teFreight\tcWagonBlueprint\t2"};
  }
  // Result grid rows: a path, then a note naming the others.
  std::vector<std::string> PathRows() const {
    return {WagonPath() + "\t" + lodz + " " + kasha, PlainPath() + "\t" + oneil + " " + e};
  }

  // What each written file must hold, whichever command wrote it: every name as itself,
  // each path as the system shows it, nothing of the program's own forms.
  void CheckFile(const std::string& command, const fs::path& file, const std::vector<std::string>& names,
                 const std::vector<std::string>& pathsIn) {
    SCOPED_TRACE(command);
    // A fatal check leaves only this function, so the caller still goes on to the command's
    // readBack when the file is absent.
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::string bytes = TempFolders::ReadFile(file);
    const ReadElsewhere read = ReadAsAnotherProgram(bytes);
    // U+0081 is what a byte of the program's own escape would show up as if it had been written
    // out raw.
    EXPECT_EQ(read.text.indexOf(QChar(0x81)), -1) << "no escape of the program's own text";
    EXPECT_EQ(read.text.indexOf("Z:\\"), -1) << "no path in the program's own form";
    for (const std::string& name : names) EXPECT_TRUE(read.text.contains(cp1252::ToQString(name))) << name;
    // The rows hold paths in the program's form, so each is converted to the form shown to the
    // user before it is looked for.
    for (const std::string& path : pathsIn) EXPECT_TRUE(read.text.contains(paths::Display(path))) << path;
    // A letter 1252 lacks makes the file UTF-8, with the mark a spreadsheet reads.
    EXPECT_TRUE(read.utf8 && read.mark) << "the fixture holds letters 1252 lacks";
    forms_.push_back(command + ": " + (read.utf8 ? "UTF-8" : "1252") + (read.mark ? " with its mark" : ""));
  }

  // One line for each file that was found, telling its encoding; the test prints them at its end.
  std::vector<std::string> forms_;
};

// Each command writes its file, the file is examined as a stranger would read it, and then the
// program's loader must give back the same rows. The commands share windows and leave them filled,
// so their order in the table matters.
TEST_F(TextFilesForPeople, EveryCommandWritesEachLetterAsItselfAndReadsItBack) {
  frmAssets& assets = Open(AssetRows());
  // Taken before any command runs, heading included, as the yardstick for the three asset list
  // loaders.
  const std::vector<std::string> assetRows = Cells(*assets.VSFG1);
  const std::vector<std::string> assetNames = {wagon, lodz, kasha, e, oneil};
  const std::vector<std::string> pathNames = {lodz, kasha, oneil, e};
  // Filled by the comma text command of the result grid and read by its loader; it lives outside
  // the table because both lambdas reach it by reference.
  std::vector<std::string> saved;  // the rows a command saved, for its loader
  // The name is turned into UTF-8 for the disk, while the window is offered the same name in the
  // program's own form.
  const std::string checkList = cp1252::ToUtf8(lodz) + "_Assets.csv";  // the route check's list, as named on disk

  struct Command {
    const char* name;
    std::function<void()> run;    // writes the file
    fs::path file;                // the file it writes
    std::vector<std::string> names, pathsIn;
    std::function<void()> readBack;  // the program's own loader, with its checks
  };
  const std::vector<Command> commands = {
      {"asset editor: Save List as comma text",
       [&] {
         ui::Script script;
         script.File(ReportFile("list.csv"));
         assets.Command3_Click();
       },
       Reports() / "list.csv", assetNames, {},
       [&] {
         // Leaves only the heading, so rows found after loading must have come from the file.
         assets.VSFG1->SetRows(1);
         ui::Script script;
         script.File(ReportFile("list.csv"));
         assets.Command11_Click();
         EXPECT_EQ(Cells(*assets.VSFG1), assetRows);
       }},
      {"asset editor: Save List as tab text",
       [&] {
         // The same button as for comma text; only the extension of the chosen file differs.
         ui::Script script;
         script.File(ReportFile("list.txt"));
         assets.Command3_Click();
       },
       Reports() / "list.txt", assetNames, {},
       [&] {
         assets.VSFG1->SetRows(1);
         ui::Script script;
         script.File(ReportFile("list.txt"));
         assets.Command11_Click();
         EXPECT_EQ(Cells(*assets.VSFG1), assetRows);
       }},
      {"asset editor: Save Stock Index",
       [&] {
         // No file is chosen here: the command asks one question and writes to its fixed place,
         // which the loader gets from stockindex::FilePath(). It saves the rows that the reload
         // before it put back in the grid.
         ui::Script script;
         script.Answer(ui::vbYes, "Are you ready to save?");
         assets.Command13_Click();
       },
       Reports() / "Index.csv", assetNames, {},
       [&] {
         FlexGrid reader;
         stockindex::Load(reader, stockindex::FilePath());
         EXPECT_EQ(Cells(reader), assetRows);
       }},
      {"report window (asset, rolling-stock and route reports): Save",
       [&] {
         // A report as the stock reports and the route lists make it.
         const std::array<long, routelisting::kTypeColumns> counts{1, 0, 2, 0, 0};
         // Puts paths, a route entry and a types line into one report, so names reach the file
         // both inside paths and as plain text.
         frmReport::Instance()->SetText("Missing files:\r\n" + WagonPath() + " Called by " + PlainPath() + "\r\n" +
                                        routelisting::PrintEntry("id", lodz + " " + kasha, "Career") + "\r\n" +
                                        routelisting::TypesLine(oneil + " " + e, counts) + "\r\n");
         ui::Script script;
         script.File(ReportFile("report.txt"));
         frmReport::Instance()->Command2_Click();
       },
       Reports() / "report.txt", pathNames, {WagonPath(), PlainPath()},
       [&] {
         // The text is copied before the window closes, since the next window is loaded from the
         // file and has to show the same.
         const std::string shown = frmReport::Instance()->Text();
         CloseForGood(frmReport::Instance());
         ui::Script script;
         script.File(ReportFile("report.txt"));
         frmReport* opened = ui::LoadWindow<frmReport>(frmReport::Request{.openSavedReport = true});
         EXPECT_EQ(opened->Text(), shown);
       }},
      {"result grid: Save Grid as comma text",
       [&] {
         frmListRS* grid = frmListRS::Open(frmListRS::Request{.mode = 1});
         Fill(*grid->List1, PathRows(), 1);
         // The rows are kept now because the loader below opens the result grid again and fills it
         // from the file.
         saved = Cells(*grid->List1);
         ui::Script script;
         script.File(ReportFile("grid.csv"));
         grid->Command7_Click();
       },
       Reports() / "grid.csv", pathNames, {WagonPath(), PlainPath()},
       [&] {
         // Reports, Open .csv Reports.
         ui::Script script;
         // The answer has to be ready before Open, which asks for the file while the window opens.
         script.File(ReportFile("grid.csv"));
         frmListRS* opened = frmListRS::Open(frmListRS::Request{.openCsvReport = true});
         EXPECT_EQ(Cells(*opened->List1), saved);
       }},
      {"result grid: Save Grid as tab text",
       [&] {
         frmListRS* grid = frmListRS::Open(frmListRS::Request{.mode = 1});
         Fill(*grid->List1, PathRows(), 1);
         ui::Script script;
         script.File(ReportFile("grid.txt"));
         grid->Command7_Click();
       },
       Reports() / "grid.txt", pathNames, {WagonPath(), PlainPath()},
       [&] {
         FlexGrid reader;
         reader.LoadGrid(ReportFile("grid.txt"), FlexGrid::FileTabText);
         // The file goes into a separate grid, so the window still holds the rows that were saved.
         // Row 0 is left out on both sides and only the data rows are compared.
         EXPECT_EQ(Cells(reader, 1), Cells(*frmListRS::Instance()->List1, 1));
       }},
      {"route check: the saved assets list",
       [&] {
         frmListRS* grid = frmListRS::Open(frmListRS::Request{.mode = 4});
         grid->ProposeReportFile(lodz + "_Assets.csv");
         Fill(*grid->List1, PathRows(), 1);
         ui::Script script;
         script.File(ReportFile(checkList));
         grid->Command7_Click();
       },
       Reports() / checkList, pathNames, {WagonPath(), PlainPath()},
       [&] {
         FlexGrid reader;
         reader.LoadGrid(ReportFile(checkList), FlexGrid::FileCommaText);
         EXPECT_EQ(Cells(reader, 1), Cells(*frmListRS::Instance()->List1, 1));
         // The route packager reads its lines: the file below Assets is copied.
         std::string text;
         ReadPeopleFile(ReportFile(checkList), text);
         // The file holds the path in its displayed form, so that form is searched for. The text
         // from there on is then cut at the line end, which leaves the path and the note after it.
         const std::string plainLine = text.substr(text.find(paths::DisplayText(PlainPath())));
         const packaging::AssetLine copy = packaging::AssetCopyLine(plainLine.substr(0, plainLine.find("\r\n")), 1,
                                                                    SimulatorPath, "Z:\\package\\");
         // An empty refusal means the packager accepted the line, and the copy line must name the
         // file in the program's own form again.
         EXPECT_EQ(copy.refused, "");
         EXPECT_NE(copy.line.find(PlainPath()), std::string::npos) << copy.line;
       }},
      {"Quick Drive checker: Save Grid",
       [&] {
         frmCheckQD* qd = ui::ShowModeless<frmCheckQD>();
         Fill(*qd->Grid1, PathRows(), qd->Grid1->FixedRows());
         ui::Script script;
         script.File(ReportFile("qd.txt"));
         qd->Command5_Click();
       },
       Reports() / "qd.txt", pathNames, {WagonPath(), PlainPath()},
       [&] {
         FlexGrid reader;
         reader.LoadGrid(ReportFile("qd.txt"), FlexGrid::FileTabText);
         // Compares from row 0, so the headings have to survive the round trip too. The checker
         // window must still be open with its grid unchanged.
         EXPECT_EQ(Cells(reader), Cells(*ui::OpenWindow<frmCheckQD>()->Grid1));
       }},
      {"Quick Drive checker: spreadsheet CSV",
       [&] {
         frmCheckQD* qd = ui::ShowModeless<frmCheckQD>();
         Fill(*qd->Grid2, PathRows(), qd->Grid2->FixedRows());
         ui::Script script;
         script.File(ReportFile("qd.csv"));
         qd->Command8_Click();
       },
       Reports() / "qd.csv", pathNames, {WagonPath(), PlainPath()},
       [&] {
         FlexGrid reader;
         reader.LoadGrid(ReportFile("qd.csv"), FlexGrid::FileCommaText);
         EXPECT_EQ(Cells(reader), Cells(*ui::OpenWindow<frmCheckQD>()->Grid2));
       }},
      {"content lister: Save List",
       [&] {
         frmContent* lister = ui::ShowModeless<frmContent>();
         Fill(*lister->VSFG1, PathRows(), lister->VSFG1->FixedRows());
         ui::Script script;
         script.File(ReportFile("content.csv"));
         lister->Command3_Click();
       },
       Reports() / "content.csv", pathNames, {WagonPath(), PlainPath()},
       [&] {
         FlexGrid reader;
         reader.LoadGrid(ReportFile("content.csv"), FlexGrid::FileCommaText);
         EXPECT_EQ(Cells(reader), Cells(*ui::OpenWindow<frmContent>()->VSFG1));
       }},
      {"scenario details: the scenario's list",
       [&] {
         frmScenario* details = ui::ShowModeless<frmScenario>(ScenarioRequest{});
         Fill(*details->VSFG1, PathRows(), details->VSFG1->FixedRows());
         ui::Script script;
         script.File(ReportFile("scenario.csv"));
         details->Command2_Click();
       },
       Reports() / "scenario.csv", pathNames, {WagonPath(), PlainPath()},
       [&] {
         FlexGrid reader;
         reader.LoadGrid(ReportFile("scenario.csv"), FlexGrid::FileCommaText);
         EXPECT_EQ(Cells(reader), Cells(*ui::OpenWindow<frmScenario>()->VSFG1));
       }},
  };
  // readBack runs straight after its own command, while the windows and the saved rows still
  // belong to it.
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    c.run();
    CheckFile(c.name, c.file, c.names, c.pathsIn);
    c.readBack();
  }
  for (const std::string& form : forms_) std::cout << "  " << form << "\n";
}

}  // namespace
