// Times the grid on a large list: fill 100,000 rows of 8 columns, sort them, save and
// load them as comma text (and the other file forms), search, and lay out the pages of
// a print. Prints the figures; it never passes or fails on time.
//   bench_grid [rows]
#include <QApplication>
#include <QPrinter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/widgets/PrintDocument.h"
#include "platform/Ui.h"

namespace {

// Puts one FlexGrid through fill, sort, search, save, load, removal and print, each step handed as
// a lambda to Time, which has bench::TimeMs run it under a label. The steps share the grid, so
// their order matters: a sort works on the column the last Select chose, a load reads the file the
// save just before it wrote, and the print steps take the rows left after the removals. The row
// texts are built outside the lambdas, so making them is not counted.
double Time(const char* what, const std::function<void()>& step) { return bench::TimeMs(what, step, 44); }

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, since Qt picks its platform plugin there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  const auto folder = std::filesystem::temp_directory_path() / "veldane-bench-grid";
  std::filesystem::create_directories(folder);
  const std::string csv = paths::ToInternal(folder / "grid.csv");
  const std::string tab = paths::ToInternal(folder / "grid.txt");
  const std::string xls = paths::ToInternal(folder / "grid.xls");

  std::printf("grid of %ld rows x 8 columns\n", rows);
  FlexGrid grid;
  grid.resize(800, 600);
  grid.show();
  grid.SetCols(8);
  const char* headings[] = {"Provider", "Product", "Path", "Name", "In Scene", "Category", "Blueprint", "Index"};
  for (long c = 0; c < 8; ++c) grid.SetTextMatrix(0, c, headings[c]);

  // The fixed seed gives the same rows on every run, so the figures of two runs can be compared.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 999999);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(rows));
  for (long r = 0; r < rows; ++r) {
    const int n = pick(rng);
    // Tabs part the eight columns. The name holds a comma, the separator of the comma text, and
    // the blueprint a byte outside ASCII, so the file steps have to carry both.
    lines.push_back("Provider" + std::to_string(n % 97) + "\tProduct" + std::to_string(n % 13) +
                    "\tRailVehicles\\Wagons\\Wagon" + std::to_string(n) + ".bin\tWagon, type " +
                    std::to_string(n) + "\t" + (n % 2 ? "Yes" : "No") + "\tRolling stock\t" +
                    "Caf\xE9 blueprint " + std::to_string(n % 1000) + "\t" + std::to_string(n));
  }

  Time("fill (AddItem) + view update", [&] {
    for (const auto& line : lines) grid.AddItem(line);
    // Inside the timed step, so that the view's pending work after the fill counts too.
    QCoreApplication::processEvents();
  });
  grid.Select(1, 3);
  Time("sort text ascending, case distinct (col 3)", [&] { grid.Sort(FlexGrid::SortStringAscending); });
  grid.Select(1, 7);
  Time("sort generic ascending (col 7, numbers)", [&] { grid.Sort(FlexGrid::SortGenericAscending); });
  Time("sort numeric descending (col 7)", [&] { grid.Sort(FlexGrid::SortNumericDescending); });
  // No name in column 3 holds a z, so the search cannot end early and has to go through the rows
  // to the last.
  Time("regex search, no match (col 3)", [&] { (void)grid.FindRowRegex("(zzz)|(Zzz)", 1, 3); });
  Time("save comma text", [&] { grid.SaveGrid(csv, FlexGrid::FileCommaText); });
  Time("load comma text + view update", [&] {
    grid.LoadGrid(csv, FlexGrid::FileCommaText);
    QCoreApplication::processEvents();
  });
  Time("save tab text", [&] { grid.SaveGrid(tab, FlexGrid::FileTabText); });
  Time("load tab text", [&] { grid.LoadGrid(tab, FlexGrid::FileTabText); });
  Time("save Excel workbook", [&] { grid.SaveGrid(xls, FlexGrid::FileExcel); });
  Time("load Excel workbook", [&] { grid.LoadGrid(xls, FlexGrid::FileExcel); });
  Time("remove 1,000 rows one by one", [&] {
    // Each removal moves the later rows up by one: i = 1 removes row 51, which was row 52 before
    // the loop. The second condition ends the loop early on a short grid: 1,000 data rows lose
    // only 20.
    for (long i = 0; i < 1000 && 1 + i * 50 < grid.Rows(); ++i) grid.RemoveItem(1 + i * 50);
    QCoreApplication::processEvents();
  });

  printing::PrintDocument doc;
  doc.SetOrientation(QPageLayout::Landscape);
  Time("print: copy the grid into a document", [&] { doc.AddGrid(grid, 8, "||Page %d"); });
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((folder / "grid.pdf").string()));
  size_t pages = 0;
  Time("print: lay out the pages", [&] { pages = doc.Layout(printer).size(); });
  std::printf("  %zu pages\n", pages);
  const long pdfRows = std::min(rows, 5000L);
  // One more than pdfRows, for the heading in row 0.
  grid.SetRows(pdfRows + 1);
  printing::PrintDocument small;
  small.SetOrientation(QPageLayout::Landscape);
  small.AddGrid(grid, 8, "||Page %d");
  int written = 0;
  char label[80];
  std::snprintf(label, sizeof label, "print: PDF of the first %ld rows", pdfRows);
  Time(label, [&] { written = small.Print(printer); });
  std::printf("  %d pages written\n", written);

  std::error_code ec;
  // With the error code, a failed clean-up does not throw after the figures are printed.
  std::filesystem::remove_all(folder, ec);
  return 0;
}
