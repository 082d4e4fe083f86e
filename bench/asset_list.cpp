// Times the asset editor's list commands on a large asset grid: Find, Show All with 1%
// of the rows matching, and "Save Stock Index", each beside `grep -c` of the same text
// in the saved comma file as the anchor. Show All is also timed on growing grids, with
// the matching rows spread out and gathered at the end, to show that removing most rows
// grows with the rows, not with their square. Prints the figures; never passes or fails.
//   bench_asset_list [rows]
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "assets/AssetsShared.h"
#include "foundation/StockIndex.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/Ui.h"

namespace {

double Time(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Line(const std::string& what, double ms) {
  std::printf("%-58s %10.1f ms\n", what.c_str(), ms);
  std::fflush(stdout);
}

// `rows` asset rows; every hundredth (or, gathered, the last hundredth) is named
// "Marker <n>", the others "Wagon <n>".
void Fill(frmAssets& w, long rows, bool gathered) {
  w.Command5_Click();
  for (long r = 1; r <= rows; ++r) {
    const bool match = gathered ? r > rows - rows / 100 : r % 100 == 0;
    w.VSFG1->AddItem("Provider" + std::to_string(r % 97) + "\tProduct" + std::to_string(r % 13) +
                     "\tRailVehicles\\Wagons\\Wagon" + std::to_string(r) + ".bin\t" +
                     (match ? "Marker " : "Wagon ") + std::to_string(r) + "\tYes\tRolling stock\tcWagonBlueprint\t" +
                     std::to_string(r));
  }
  QCoreApplication::processEvents();
}

void FindText(frmAssets& w, const std::string& text) {
  w.Text6->setText(QString::fromStdString(text));
  w.Combo1->setCurrentIndex(3);
  w.Combo1_Click();
}

// grep -c of `text` in `file`: milliseconds and the count it printed.
double Grep(const std::string& text, const std::filesystem::path& file, long& count) {
  const std::filesystem::path out = file.parent_path() / "grep.out";
  const std::string command = "grep -c '" + text + "' '" + file.string() + "' > '" + out.string() + "'";
  const double ms = Time([&] { (void)std::system(command.c_str()); });
  FILE* f = std::fopen(out.string().c_str(), "r");
  count = -1;
  if (f) {
    if (std::fscanf(f, "%ld", &count) != 1) count = -1;
    std::fclose(f);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const auto home = std::filesystem::temp_directory_path() / "veldane-bench-asset-list";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "Reports");
  setenv("VELDANE_HOME", home.string().c_str(), 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  bench::PlaceholderLanguage();
  ui::Script::SetStrict(true);

  auto* w = new frmAssets;
  w->resize(1200, 900);
  w->show();
  frmAssetsState& state = w->State();
  std::printf("asset grid of %ld rows, 1%% named \"Marker\"\n", rows);

  // The comma file the anchor reads: the whole grid saved as the stock index.
  Fill(*w, rows, false);
  const std::filesystem::path index = paths::ToNative(stockindex::FilePath());
  double saveMs = 0;
  {
    ui::Script script;
    script.Answer(ui::vbYes);
    saveMs = Time([&] { w->Command13_Click(); });
  }
  long grepCount = 0;
  const double grepMs = Grep("Marker", index, grepCount);
  Line("Save Stock Index (" + std::to_string(rows) + " rows)", saveMs);
  Line("  anchor: grep -c Marker on the saved file (" + std::to_string(grepCount) + " lines)", grepMs);

  FindText(*w, "Marker " + std::to_string(rows));  // only the last row has it
  state.lngFindRow = 1;
  Line("Find, the one match in the last row", Time([&] { w->Command14_Click(); }));
  long lastCount = 0;
  Line("  anchor: grep -c of that text", Grep("Marker " + std::to_string(rows) + ",", index, lastCount));

  w->Command16_Click();
  FindText(*w, "Marker");
  state.lngFindRow = 1;
  const double showMs = Time([&] { w->Command8_Click(); });
  Line("Show All, 1% matching (" + std::to_string(w->VSFG1->Rows() - 1) + " rows left)", showMs);
  Line("  anchor: grep -c Marker on the saved file", Grep("Marker", index, grepCount));

  Fill(*w, rows, false);
  FindText(*w, "");
  state.lngFindRow = 1;
  Line("Show All, empty find text (every row matches)", Time([&] { w->Command8_Click(); }));

  std::printf("Show All on growing grids (removing 99%% of the rows):\n");
  for (bool gathered : {false, true}) {
    for (long n : {rows / 4, rows / 2, rows}) {
      Fill(*w, n, gathered);
      FindText(*w, "Marker");
      state.lngFindRow = 1;
      const double ms = Time([&] { w->Command8_Click(); });
      char label[120];
      std::snprintf(label, sizeof label, "  %7ld rows, matches %s (%ld left)", n,
                    gathered ? "gathered at the end" : "spread out", w->VSFG1->Rows() - 1);
      Line(label, ms);
      std::printf("%58s %10.2f us/row\n", "", ms * 1000.0 / static_cast<double>(n));
    }
  }

  delete w;
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
