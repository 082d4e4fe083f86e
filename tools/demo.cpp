// Writes the demo simulator folder:  demo <folder> <size> [<missing-assets list>]
// size: small, medium, large (about 100,000 files) or a scale factor (small = 1).
// With a third argument the sample missing-assets list of the folder is written to that
// file (for Reports\MissingAssets.csv beside the program), unless it exists already.
// The converter stand-in is taken from beside this program (serz or serz.exe).
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <iostream>
#include <vector>

#include "demo/DemoFolder.h"

namespace fs = std::filesystem;

namespace {

fs::path FindConverter(const char* argv0) {
  std::error_code ec;
  std::vector<fs::path> folders;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(self.parent_path());
  folders.push_back(fs::absolute(fs::path(argv0), ec).parent_path());
  for (const fs::path& folder : folders)
    for (const char* name : {"serz", "serz.exe"})
      if (fs::is_regular_file(folder / name, ec)) return folder / name;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: demo <folder> small|medium|large|<scale> [<missing-assets list>]\n";
    return 2;
  }
  const std::optional<double> scale = demo::ParseSize(argv[2]);
  if (!scale) {
    std::cerr << "demo: unknown size '" << argv[2] << "'\n";
    return 2;
  }
  const fs::path converter = FindConverter(argv[0]);
  if (converter.empty()) {
    std::cerr << "demo: the converter stand-in (serz) is not beside this program\n";
    return 1;
  }
  try {
    demo::Summary s = demo::Generate(fs::absolute(argv[1]), *scale, converter);
    s.routes += demo::WriteCases(fs::absolute(argv[1]));
    std::cout << "Demo simulator folder " << fs::absolute(argv[1]).string() << ": " << s.files
              << " files, " << s.providers << " providers, " << s.products << " products, "
              << s.blueprints << " blueprints, " << s.routes << " routes, " << s.scenarios
              << " scenarios\n";
    if (argc == 4 && !fs::exists(argv[3])) {
      const fs::path list = fs::absolute(argv[3]);
      fs::create_directories(list.parent_path());
      std::ofstream out(list, std::ios::binary);
      out << s.missingAssetsList;
      if (!out) throw std::runtime_error("cannot write " + list.string());
      std::cout << "Sample missing-assets list " << list.string() << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "demo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
