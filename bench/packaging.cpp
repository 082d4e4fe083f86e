// The zip window's work on large inputs, each beside its command-line anchor in the
// same run:
//  - New Archive of a generated package of 20,000 files beside `7za a -tzip -mx=6`;
//  - the listing (ListArchive) of an archive of 100,000 entries beside `7za l`;
//  - Extract All of the package archive beside `7za x`.
// The package and the large archive are made once in the work folder and reused.
//   bench_packaging [work folder]
#include <zip.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "packaging/frmNewZip.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "support/ScanFixtures.h"

namespace fs = std::filesystem;

namespace {

// Large.zip is not rebuilt when this number changes, because MakeLargeArchive returns as soon as
// the file exists, so delete the old archive first. The "100,000 entries" label in main is plain
// text and has to be changed by hand.
constexpr int kListed = 100000;

// The marker is written last, so a run that stops halfway generates the package again. It lies
// beside Pkg, not in it, and so stays out of the archive 7za makes.
void MakePackage(const fs::path& program) {
  const fs::path marker = program / "Pkg.complete";
  if (fs::exists(marker)) return;
  std::printf("generating a package of 20,000 files in %s ...\n", program.c_str());
  // Pkg\RailWorks\Assets\Provider<p>\Product<s>: 200 folders of 100 files.
  WriteManyFiles(
      program / "Pkg/RailWorks/Assets", 200, 100,
      [](int d) { return "Provider" + std::to_string(d / 20) + "/Product" + std::to_string(d % 20); },
      [](int f) { return "Item" + std::to_string(f) + (f % 10 == 0 ? ".xml" : ".bin"); },
      [](int f) {
        std::string text;
        // File f gets the ids f*40 to f*40+39, for example 120 to 159 for f = 3.
        for (int i = 0; i < 40; ++i) text += "<Value id=\"" + std::to_string(f * 40 + i) + "\">1.25</Value>\r\n";
        return text;
      });
  std::ofstream(marker) << "ok";
}

void MakeLargeArchive(const fs::path& file) {
  if (fs::exists(file)) return;
  std::printf("generating %d entries in %s ...\n", kListed, file.c_str());
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // zip_source_buffer keeps only a pointer, and libzip reads the data in zip_close. The buffer
  // must therefore outlive the loop, and one buffer can serve every entry.
  static const std::string bytes(300, 'x');
  for (int i = 0; i < kListed; ++i) {
    // Integer division spreads the entries over 10 providers with 20 products each, 500 files to a
    // product: entry 12345 becomes Provider1/Product24/Item12345.bin.
    const std::string name = "Pkg/RailWorks/Assets/Provider" + std::to_string(i / 10000) + "/Product" +
                             std::to_string(i / 500) + "/Item" + std::to_string(i) + ".bin";
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
  }
  zip_close(zip);
}

double TimeShell(const char* what, const std::string& command) { return bench::TimeShell(what, command, 44); }

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when QApplication is constructed, so this comes first. A value already
  // set by the caller is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-packaging";
  const fs::path program = work / "program";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  MakePackage(program);
  const fs::path large = work / "Large.zip";
  MakeLargeArchive(large);
  bench::PrintLoad("uptime: ");

  const fs::path anchorZip = work / "anchor.zip";
  // `7za a` updates an archive that already exists, so a leftover from a stopped run would change
  // the work being timed.
  fs::remove(anchorZip);
  // The cd makes the stored names start at Pkg/ instead of at the work folder.
  const double a7z = TimeShell("anchor: 7za a -tzip -mx=6",
                               "cd " + bench::Quote(program.string()) + " && 7za a -tzip -mx=6 " +
                                   bench::Quote(anchorZip.string()) + " Pkg > /dev/null");
  frmNewZip* w = new frmNewZip(frmNewZip::Request{"Pkg"});
  double ms = bench::TimeMs("New Archive (zip window)", [&] {
    ui::Script script;
    script.Answer(ui::vbOK);
    w->Form_Load();
  }, 44);
  // One row is the heading. The ratio is window time over anchor time, so 3000 ms against 2000 ms
  // prints 1.50.
  std::printf("  %ld rows, %.2f x 7za a\n", w->VSFG1->Rows() - 1, ms / a7z);

  // `7za l` with the time zone named as the program names it for 7-Zip.
  const double l7z = TimeShell("anchor: 7za l (the program's time zone)",
                               bench::SevenZipTimeZone() + "7za l " + bench::Quote(large.string()) + " > /dev/null");
  ms = bench::TimeMs("Open Archive and its listing (100,000 entries)", [&] {
    ui::Script script;
    script.File(paths::ToInternal(large));
    w->mnuOpen_Click();
  }, 44);
  std::printf("  %ld rows, %.2f x 7za l\n", w->VSFG1->Rows() - 1, ms / l7z);
  ms = bench::TimeMs("Refresh (listing again)", [&] { w->Command1_Click(); }, 44);
  std::printf("  %.2f x 7za l\n", ms / l7z);

  const fs::path out7z = work / "out-7za", outWindow = work / "out-window";
  for (const fs::path& o : {out7z, outWindow}) fs::remove_all(o);
  const fs::path package = program / "Pkg.zip";
  // 7-Zip takes the folder joined to -o without a space, so switch and path are quoted as one
  // word.
  const double x7z = TimeShell("anchor: 7za x", "7za x -y " + bench::Quote("-o" + out7z.string()) + " " +
                                                   bench::Quote(package.string()) + " > /dev/null");
  {
    // The window still has Large.zip open from the listing runs. Switching to the package happens
    // outside the timed part.
    ui::Script script;
    script.File(paths::ToInternal(package));
    w->mnuOpen_Click();
  }
  // `7za x` recreates the folders of each entry, so the window is set to full paths for comparable
  // work.
  w->FullPath = true;
  ms = bench::TimeMs("Extract All (zip window)", [&] {
    ui::Script script;
    script.Folder(paths::ToInternal(outWindow)).Input(paths::ToInternal(outWindow));
    w->mnuExt_Click();
  }, 44);
  std::printf("  %s, %.2f x 7za x\n", w->PanelText(2).c_str(), ms / x7z);
  for (const fs::path& o : {out7z, outWindow}) fs::remove_all(o);
  fs::remove(anchorZip);
  // The window must go before app, which is destroyed when main returns, since a widget may not
  // outlive its QApplication.
  delete w;
  return 0;
}
