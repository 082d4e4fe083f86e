// Times "Correct Mass/Capacity of Selected" and the asset window's other stock edits whose
// edit runs ahead on the worker pool over selected wagons of a generated tree, each beside
// the anchor in the same round: the same wagons as XML read and parsed by pugixml, written
// beside the old file, flushed to the disk (as the program flushes each file it replaces)
// and renamed into place keeping it (two renames; bench/PlainAnchors.h), with the longest
// stretch without window events and how soon Stop ends a run
// (Correct Mass also timed from its dialog's answer, without the dialog's showing);
// and "Add Tail Lights" over wagons with a child list beside the same round trip with each
// new file flushed before its rename, and beside it with the new files flushed together by
// one flush of the file system at the end (the command's copies reach the disk before it
// ends).
// Each size runs a few rounds on a fresh tree; the figures are their medians (the longest
// stall also the worst round's).
//   bench_stock_mass [wagons ...]     (default 1000 1250 5000)
#include <QApplication>
#include <fcntl.h>
#include <unistd.h>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "assets/dlgMass.h"
#include "assets/dlgTail.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

using bench::Median;

namespace {

using bench::Seconds;

// A freight wagon in the converter's layout: name, display name in five languages, mass,
// an empty cargo definition, closed by its container component.
std::string WagonXml(int n, bool childList = false) {
  const std::string name = "Wagon " + std::to_string(n);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n\t\t<cWagonBlueprint>\r\n"
         "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
         "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n"
         "\t\t\t\t\t<English d:type=\"cDeltaString\">" + name + "</English>\r\n"
         "\t\t\t\t\t<French d:type=\"cDeltaString\">" + name + "</French>\r\n"
         "\t\t\t\t\t<Italian d:type=\"cDeltaString\">" + name + "</Italian>\r\n"
         "\t\t\t\t\t<German d:type=\"cDeltaString\">" + name + "</German>\r\n"
         "\t\t\t\t\t<Spanish d:type=\"cDeltaString\">" + name + "</Spanish>\r\n"
         "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n"
         "\t\t\t<RailVehicleComponent>\r\n\t\t\t\t<cRailVehicleComponentBlueprint>\r\n"
         "\t\t\t\t\t<Mass d:type=\"sFloat32\">22.5</Mass>\r\n"
         "\t\t\t\t</cRailVehicleComponentBlueprint>\r\n\t\t\t</RailVehicleComponent>\r\n"
         "\t\t\t<CargoComponent>\r\n\t\t\t\t<cCargoComponentBlueprint>\r\n"
         "\t\t\t\t\t<CargoDef/>\r\n"
         "\t\t\t\t</cCargoComponentBlueprint>\r\n\t\t\t</CargoComponent>\r\n"
         "\t\t\t<ContainerComponent>\r\n\t\t\t\t<Lid d:type=\"cDeltaString\">none</Lid>\r\n" +
         std::string(childList ? "\t\t\t\t<Children/>\r\n" : "") +
         "\t\t\t</ContainerComponent>\r\n"
         "\t\t</cWagonBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

}  // namespace

namespace {

// Answers a dialog once it is shown: looks for it every few milliseconds.
template <class Dialog>
class DialogAnswer {
 public:
  explicit DialogAnswer(std::function<void(Dialog&)> answer) : answer_(std::move(answer)) {
    look_.setInterval(5);
    QObject::connect(&look_, &QTimer::timeout, [this] {
      Dialog* d = ui::OpenWindow<Dialog>();
      if (!d || !d->isVisible()) return;
      look_.stop();
      answer_(*d);
    });
    look_.start();
  }

 private:
  std::function<void(Dialog&)> answer_;
  QTimer look_;
};

// When the mass dialog was last answered: Correct Mass's own work runs from there (the
// dialog's showing and the bench's look for it every few milliseconds come before).
std::chrono::steady_clock::time_point massAnswered{};

// The mass dialog's answer: a mass and a capacity.
void AnswerMass(dlgMass& d) {
  massAnswered = std::chrono::steady_clock::now();
  d.Text1[0]->setText("85.5");
  d.Text1[1]->setText("40");
  d.OKButton->click();
}

// One stock edit as the bench runs it: the answers to its questions, the text of its
// closing message, the command.
struct Command {
  const char* name;
  std::function<void(ui::Script&)> questions;
  const char* closing;
  void (frmAssets::*run)();
  bool massDialog = false;
};

const std::vector<Command>& Commands() {
  const auto none = [](ui::Script&) {};
  static const std::vector<Command> commands = {
      {"Correct Mass/Capacity of Selected", none, "text 445", &frmAssets::mnuMass_Click, true},
      {"Change Provider", [](ui::Script& s) { s.Input("none").Input("lid"); }, "modified", &frmAssets::mnuCProv_Click},
      {"Change Category (progress, put in place in turn)", [](ui::Script& s) { s.Answer(ui::vbOK).Input("Freight"); },
       "text 482", &frmAssets::mnuCategory_Click},
      {"Change Name", [](ui::Script& s) { s.Input("Hopper"); }, "text 482", &frmAssets::mnuChangeName_Click},
      {"Make Dead Copies (written beside)", none, "text 445", &frmAssets::mnuDead_Click},
      {"English Only", [](ui::Script& s) { s.Answer(ui::vbOK); }, "text 482", &frmAssets::mnuEnglish_Click},
      {"Add Wagon Script", [](ui::Script& s) { s.Answer(ui::vbOK, "text 473"); }, "text 445",
       &frmAssets::mnuWagScript_Click},
  };
  return commands;
}

// A generated tree of `count` wagons in ten products, listed and selected in the asset
// window.
struct Tree {
  fs::path root;
  std::vector<fs::path> files;
  frmAssets* w = nullptr;
};

// `childList`: each wagon's container component holds an empty child list (the lamps
// go there), and the light table's lamps are made below Assets.
Tree MakeTree(int count, bool childList = false) {
  Tree t;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path data = self.parent_path().parent_path() / "program" / "Templates";
  t.root = fs::temp_directory_path() / ("veldane-bench-stock-" + std::to_string(::getpid()));
  fs::remove_all(t.root);
  const fs::path sim = t.root / "RailWorks", program = t.root / "program";
  fs::create_directories(program / "Templates");
  for (const char* name : {"CargoDef.txt", "WagScript1.txt", "UKLights.txt", "UKCode.txt"})
    if (fs::exists(data / name)) fs::copy_file(data / name, program / "Templates" / name);
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  std::vector<std::string> rows;
  for (int n = 0; n < count; ++n) {
    const std::string product = "Wagons" + std::to_string(n % 10);
    const std::string path = "RailVehicles\\Freight\\W" + std::to_string(n) + "\\wagon" + std::to_string(n) + ".bin";
    const fs::path file = sim / "Assets" / "Bench" / product / "RailVehicles" / "Freight" /
                          ("W" + std::to_string(n)) / ("wagon" + std::to_string(n) + ".bin");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << serz::Encode(WagonXml(n, childList));
    rows.push_back("Bench\t" + product + "\t" + path + "\tWagon " + std::to_string(n) + "\tYes\teFreight\tcWagonBlueprint\t" +
                   std::to_string(n + 1));
    t.files.push_back(file);
  }
  if (childList) {
    std::ifstream table(program / "Templates" / "UKLights.txt");
    for (std::string line; std::getline(table, line);) {
      const size_t first = line.find(','), second = line.find(',', first + 1);
      if (line.rfind("//", 0) == 0 || second == std::string::npos) continue;
      std::string lamp = line.substr(first + 1, second - first - 1);
      std::replace(lamp.begin(), lamp.end(), '\\', '/');
      fs::create_directories((sim / "Assets" / lamp).parent_path());
      std::ofstream(sim / "Assets" / lamp, std::ios::binary) << "lamp";
    }
  }
  t.w = ui::ShowModeless<frmAssets>();
  for (const std::string& r : rows) t.w->VSFG1->AddItem(r);
  for (long r = 1; r < t.w->VSFG1->Rows(); ++r) t.w->VSFG1->SetIsSelected(r, true);
  return t;
}

void Remove(Tree& t) {
  t.w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::error_code ec;
  fs::remove_all(t.root, ec);
}

struct Figures {
  std::vector<double> anchor;
  // Correct Mass from its dialog's answer to its end, each round, and beside the anchor.
  std::vector<double> massFromAnswer, massFromAnswerRatio;
  // Processor seconds (every thread) of the anchor and of Correct Mass, each round.
  std::vector<double> anchorCpu, massCpu;
  std::vector<std::vector<double>> seconds, ratio;
  // The longest stall of each command: the worst round's, and each round's.
  std::vector<long long> freeze;
  std::vector<std::vector<double>> roundFreeze;
  long massBackups = 0;
  double stopMass = -1, stopCategory = -1;
  long stoppedReplaced = 0;
  long long stopFreeze = 0;
  std::vector<double> lampAnchor, lamps, lampRatio, lampAnchorOneFlush, lampRatioOneFlush;
  long long lampFreeze = 0;
  std::vector<double> lampRoundFreeze;
  long lampCopies = 0;
};

// Runs `c` over every row of `t`; its seconds, the longest stall added to `freeze`.
double Run(Tree& t, const Command& c, long long& freeze) {
  ui::Script script;
  c.questions(script);
  script.Answer(ui::vbOK, c.closing);
  std::optional<DialogAnswer<dlgMass>> mass;
  if (c.massDialog) mass.emplace(AnswerMass);
  FreezeMeter meter;
  meter.Reset();
  const double seconds = Seconds([&] { (t.w->*c.run)(); });
  freeze = std::max(freeze, meter.WorstMs());
  return seconds;
}

// Runs `c` and presses Stop once its progress reaches 30 %; the milliseconds from the
// press until the command has ended (its closing message answered).
double StopAfter(Tree& t, const Command& c, long long& freeze) {
  std::chrono::steady_clock::time_point pressed{};
  const auto watch = QObject::connect(t.w->el, &QProgressBar::valueChanged, t.w, [&](int value) {
    if (pressed == std::chrono::steady_clock::time_point{} && value >= 30) {
      pressed = std::chrono::steady_clock::now();
      t.w->cmdStop->click();
    }
  });
  {
    ui::Script script;
    c.questions(script);
    script.Answer(ui::vbOK, "The command was stopped");
    std::optional<DialogAnswer<dlgMass>> mass;
    if (c.massDialog) mass.emplace(AnswerMass);
    FreezeMeter meter;
    meter.Reset();
    (t.w->*c.run)();
    freeze = std::max(freeze, meter.WorstMs());
  }
  QObject::disconnect(watch);
  if (pressed == std::chrono::steady_clock::time_point{}) return -1;
  return 1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
}

Figures Measure(int count, int rounds) {
  Figures fig;
  const std::vector<Command>& commands = Commands();
  fig.seconds.resize(commands.size());
  fig.ratio.resize(commands.size());
  fig.freeze.resize(commands.size(), 0);
  fig.roundFreeze.resize(commands.size());
  for (int round = 0; round < rounds; ++round) {
    Tree t = MakeTree(count);
    double cpu = 0, anchor = 0;
    {
      const bench::Twins twins(t.files, t.root / "anchor-twins");
      cpu = bench::ProcessCpuSeconds();
      anchor = Seconds([&] { twins.RewriteFlushed(); });
      fig.anchorCpu.push_back(bench::ProcessCpuSeconds() - cpu);
    }
    fig.anchor.push_back(anchor);
    for (size_t i = 0; i < commands.size(); ++i) {
      cpu = bench::ProcessCpuSeconds();
      long long stall = 0;
      const double s = Run(t, commands[i], stall);
      const auto ended = std::chrono::steady_clock::now();
      fig.freeze[i] = std::max(fig.freeze[i], stall);
      fig.roundFreeze[i].push_back(static_cast<double>(stall));
      if (i == 0) {
        fig.massCpu.push_back(bench::ProcessCpuSeconds() - cpu);
        const double fromAnswer = std::chrono::duration<double>(ended - massAnswered).count();
        fig.massFromAnswer.push_back(fromAnswer);
        fig.massFromAnswerRatio.push_back(anchor > 0 ? fromAnswer / anchor : 0);
      }
      fig.seconds[i].push_back(s);
      fig.ratio[i].push_back(anchor > 0 ? s / anchor : 0);
      if (i == 0 && round == 0) fig.massBackups = bench::BackedUp(t.files);
    }
    Remove(t);
  }
  // Tail lights: a copy of each wagon with its lamps written beside it (the light chosen
  // in the first row's turn), on a tree whose wagons have a child list.
  for (int round = 0; round < rounds; ++round) {
    Tree t = MakeTree(count, true);
    double anchor = 0, oneFlush = 0;
    {
      const bench::Twins twins(t.files, t.root / "anchor-twins");
      anchor = Seconds([&] { twins.RewriteFlushed(); });
    }
    {
      // The same with the new files flushed together at the end, by one flush of the
      // file system (as `sync -f` does), as the command flushes its new copies together.
      const bench::Twins twins(t.files, t.root / "anchor-twins-one-flush");
      oneFlush = Seconds([&] {
        twins.Rewrite();
        const int fd = ::open(t.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
          ::syncfs(fd);
          ::close(fd);
        }
      });
    }
    fig.lampAnchor.push_back(anchor);
    fig.lampAnchorOneFlush.push_back(oneFlush);
    const Command tail{"Add Tail Lights", [](ui::Script&) {}, "text 445", &frmAssets::mnuTail_Click};
    // The light of the list's row 1.
    const DialogAnswer<dlgTail> answer([](dlgTail& d) {
      d.List1->SetIsSelected(1, true);
      d.OKButton->click();
    });
    long long stall = 0;
    const double s = Run(t, tail, stall);
    fig.lampFreeze = std::max(fig.lampFreeze, stall);
    fig.lampRoundFreeze.push_back(static_cast<double>(stall));
    fig.lamps.push_back(s);
    fig.lampRatio.push_back(anchor > 0 ? s / anchor : 0);
    fig.lampRatioOneFlush.push_back(oneFlush > 0 ? s / oneFlush : 0);
    if (round == 0)
      for (const fs::path& f : t.files)
        for (const auto& e : fs::directory_iterator(f.parent_path()))
          fig.lampCopies += e.path().extension() == ".bin" && e.path().stem().string().rfind(f.stem().string() + "_", 0) == 0;
    Remove(t);
  }
  // Stop: Correct Mass (the rows on their way finish) and a field edit (after the current row).
  {
    Tree t = MakeTree(count);
    fig.stopMass = StopAfter(t, commands[0], fig.stopFreeze);
    fig.stoppedReplaced = bench::BackedUp(t.files);
    Remove(t);
  }
  {
    Tree t = MakeTree(count);
    fig.stopCategory = StopAfter(t, commands[2], fig.stopFreeze);
    Remove(t);
  }
  return fig;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 1250, 5000};
  bench::PlaceholderLanguage();
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  bench::PrintLoad("machine ");
  bool allReplaced = true;
  for (const int count : counts) {
    if (count <= 0) {
      std::fprintf(stderr, "usage: bench_stock_mass [wagons ...]\n");
      return 2;
    }
    const int rounds = count <= 1250 ? 5 : 3;
    const Figures f = Measure(count, rounds);
    std::printf("%d wagons in 10 products (built-in codec), median of %d rounds\n", count, rounds);
    std::printf("  %-50s %8.3f s  (%.3f ms each)\n", "anchor: pugixml rewrite, fsync, kept old, 2 renames", Median(f.anchor),
                1000.0 * Median(f.anchor) / count);
    for (size_t i = 0; i < Commands().size(); ++i)
      std::printf("  %-50s %8.3f s  %5.2fx anchor  longest stall %4.0f ms median, %4lld ms worst\n", Commands()[i].name,
                  Median(f.seconds[i]), Median(f.ratio[i]), Median(f.roundFreeze[i]), f.freeze[i]);
    std::printf("  %-50s %8.3f s  %5.2fx anchor\n", "Correct Mass from its dialog's OK", Median(f.massFromAnswer),
                Median(f.massFromAnswerRatio));
    std::printf("  %-50s %8.3f s  %5.2fx the anchor's %.3f s\n", "Correct Mass: processor time, every thread",
                Median(f.massCpu), Median(f.anchorCpu) > 0 ? Median(f.massCpu) / Median(f.anchorCpu) : 0.0,
                Median(f.anchorCpu));
    std::printf("  %-50s %8ld of %d\n", "Correct Mass: replaced with backup", f.massBackups, count);
    std::printf("  %-50s %8.0f ms  (%ld of %d replaced, longest stall %lld ms)\n",
                "Stop at 30 %: Correct Mass ended after", f.stopMass, f.stoppedReplaced, count, f.stopFreeze);
    std::printf("  %-50s %8.0f ms\n", "Stop at 30 %: Change Category ended after", f.stopCategory);
    std::printf("  %-50s %8.3f s\n", "anchor (wagons with a child list), fsync each", Median(f.lampAnchor));
    std::printf("  %-50s %8.3f s\n", "anchor (wagons with a child list), one syncfs", Median(f.lampAnchorOneFlush));
    std::printf("  %-50s %8.3f s  %5.2fx anchor  %5.2fx one-flush anchor  longest stall %4.0f ms median, %4lld ms "
                "worst  (%ld of %d copies)\n",
                "Add Tail Lights (copies beside, no Stop)", Median(f.lamps), Median(f.lampRatio),
                Median(f.lampRatioOneFlush), Median(f.lampRoundFreeze), f.lampFreeze, f.lampCopies, count);
    allReplaced = allReplaced && f.massBackups == count && f.lampCopies == count;
  }
  bench::PrintLoad("machine ");
  return allReplaced ? 0 : 1;
}
