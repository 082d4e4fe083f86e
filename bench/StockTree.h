#pragma once
// A generated tree of rolling-stock blueprints for the benchmarks of the asset editor's
// stock commands: a program folder with the templates the command needs, ten products of
// blueprints, the rows the editor lists for them, and the anchor they are timed beside
// (the same blueprints as XML rewritten by pugixml with a backup kept: PlainAnchors.h). A header, so the benchmark glob
// does not take it for a benchmark of its own.
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"

namespace bench {

class StockTree {
 public:
  // `count` blueprints made by `xml(n)`, the shipped templates named copied in.
  StockTree(const std::string& tag, int count, const std::vector<std::string>& templates,
            const std::function<std::string(int)>& xml) {
    namespace fs = std::filesystem;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path data = self.parent_path().parent_path() / "program" / "Templates";
    root_ = fs::temp_directory_path() / ("veldane-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    const fs::path sim = root_ / "RailWorks", program = root_ / "program";
    fs::create_directories(program / "Templates");
    for (const std::string& t : templates)
      if (fs::exists(data / t)) fs::copy_file(data / t, program / "Templates" / t);
    paths::SetProgramFolder(paths::ToInternal(program));
    SimulatorPath = paths::ToInternal(sim);
    for (int n = 0; n < count; ++n) {
      const std::string product = "Wagons" + std::to_string(n % 10);
      const std::string folder = "W" + std::to_string(n), name = "wagon" + std::to_string(n) + ".bin";
      const fs::path file = sim / "Assets" / "Bench" / product / "RailVehicles" / "Freight" / folder / name;
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << serz::Encode(xml(n));
      rows_.push_back("Bench\t" + product + "\tRailVehicles\\Freight\\" + folder + "\\" + name + "\tWagon " +
                      std::to_string(n) + "\tYes\teFreight\tcWagonBlueprint\t" + std::to_string(n + 1));
      files_.push_back(file);
    }
  }
  ~StockTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  StockTree(const StockTree&) = delete;
  StockTree& operator=(const StockTree&) = delete;

  // The anchor: seconds of every blueprint's XML form read, parsed, written beside itself
  // and renamed into place keeping the old one, by pugixml and plain code
  // (bench/PlainAnchors.h); `roundTrips` counts those put in place.
  double PlainRewrite(long& roundTrips) const {
    const Twins twins(files_, root_ / "anchor-twins");
    return Seconds([&] { roundTrips += twins.Rewrite(); });
  }
  // The asset editor showing every blueprint's row, all selected.
  frmAssets* ListedAndSelected() const {
    frmAssets* w = ui::ShowModeless<frmAssets>();
    for (const std::string& r : rows_) w->VSFG1->AddItem(r);
    for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, true);
    return w;
  }
  // The blueprints with a backup beside them.
  long Backups() const {
    long n = 0;
    for (std::filesystem::path f : files_) n += std::filesystem::exists(f += ".bak") ? 1 : 0;
    return n;
  }
  static void Close(frmAssets* w) {
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  std::filesystem::path root_;
  std::vector<std::string> rows_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace bench
