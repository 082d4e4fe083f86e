// Times the picture viewer and the texture open on a 4096x4096 DXT5 picture:
//   1. the viewer shows the DDS file (decoding, writing the bitmap, showing it), beside
//      the file read, its blocks decompressed by squish and written as a bitmap by Qt;
//      then Greyscale and Rotate 90 degrees each, beside `cp` of a file of the bitmap's
//      size;
//   2. Ctrl+T opens the matching texture (copy, conversion, reading, the editor showing
//      it), beside the file copied and its XML form read and parsed by pugixml
//      (bench/PlainAnchors.h).
// The longest stretch without window events is measured for each step.
// Generated files are made once and reused by later runs.
//   bench_picture_viewer [work folder]
#include <squish.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "TexturePictures.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "platform/SingleWindow.h"
#include "shell/frmEditor.h"
#include "textures/TextureCommands.h"
#include "textures/frmGFX2.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 4096;

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// The DDS file as the texture tools write it, and the texture's XML.
void MakeFiles(const fs::path& dds, const fs::path& texture, const fs::path& scratch) {
  const std::vector<squish::u8> blocks = bench::Dxt4096(squish::kDxt5);
  std::string header(128, '\0');
  header.replace(0, 4, "DDS ");
  Put32(header, 4, 124), Put32(header, 8, 0x00081009), Put32(header, 12, kSide), Put32(header, 16, kSide);
  Put32(header, 20, static_cast<uint32_t>(blocks.size())), Put32(header, 76, 32), Put32(header, 80, 4);
  header.replace(84, 4, "DXT5");
  std::ofstream(dds, std::ios::binary) << header
                                       << std::string_view(reinterpret_cast<const char*>(blocks.data()), blocks.size());
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cTextureFile xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                    "\t<Name d:type=\"cDeltaString\">big</Name>\r\n"
                    "\t<Width d:type=\"sUInt32\">4096</Width>\r\n\t<Height d:type=\"sUInt32\">4096</Height>\r\n"
                    "\t<Format d:type=\"cDeltaString\">HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA</Format>\r\n"
                    "\t<Data>\r\n\t\t<d:blob d:size=\"" + std::to_string(blocks.size()) + "\">";
  static const char kDigits[] = "0123456789ABCDEF";
  for (squish::u8 b : blocks) {
    xml += kDigits[b >> 4];
    xml += kDigits[b & 15];
  }
  xml += "</d:blob>\r\n\t</Data>\r\n</cTextureFile>\r\n";
  std::ofstream(scratch, std::ios::binary) << xml;
  if (!converter::ToBin(paths::ToInternal(scratch), paths::ToInternal(texture))) {
    std::printf("could not convert %s\n", scratch.c_str());
    std::exit(1);
  }
  fs::remove(scratch);
}

void Row(const char* what, double seconds, long long freezeMs = -1) {
  if (freezeMs < 0) std::printf("  %-58s %9.3f\n", what, seconds);
  else std::printf("  %-58s %9.3f %8lld\n", what, seconds, freezeMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-viewer");
  const fs::path program = root / "program", sim = root / "RailWorks";
  fs::create_directories(program / "TempFiles");
  fs::create_directories(sim / "Assets");
  // The files the editor's opening looks for beside the simulator.
  fs::copy_file(fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "serz.exe", sim / "serz.exe",
                fs::copy_options::overwrite_existing);
  for (const char* name : {"zlibwapi.dll", "stlport_vc10.5.2.dll"}) std::ofstream(sim / name) << "dll";
  fs::copy_file(fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "serz.exe",
                program / "serz.exe", fs::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));
  SimulatorPath = paths::ToInternal(sim);
  // Numbered stand-in texts for the captions, and a prompt nobody answers is printed
  // instead of waiting for a click that never comes.
  LanguageName = "English";
  bench::PlaceholderLanguage();
  ui::Script::SetStrict(true);
  ui::Script::SetFailureHandler([](const std::string& m) { std::fprintf(stderr, "prompt: %s\n", m.c_str()); });
  const fs::path dds = sim / "Assets" / "big.dds", texture = sim / "Assets" / "big.TgPcDx";
  if (!fs::exists(dds) || !fs::exists(texture)) {
    std::printf("generating %s and %s ...\n", dds.c_str(), texture.c_str());
    MakeFiles(dds, texture, root / "source.xml");
  }
  FreezeMeter freeze;

  // ---- 1. the viewer ---------------------------------------------------------------------
  frmGFX2* viewer = ui::ShowModeless<frmGFX2>();
  const fs::path bitmap = program / "Temp.bmp", copy = root / "copy.bmp";
  int shows = 0;
  long long freezeShow = 0, freezeGrey = 0, freezeRotate = 0;
  const double tShow = bench::Best(3, [&] {
    // A different path each run, so each converts (two names of one file).
    freeze.Reset();
    viewer->ShowPath(paths::ToInternal(shows++ % 2 ? dds : fs::path(sim / "Assets" / "." / "big.dds")));
    freezeShow = std::max(freezeShow, freeze.WorstMs());
  });
  const QSize size = viewer->Picture().size();
  bool drawn = false;
  const double tShowAnchor = bench::Best(3, [&] {
    drawn = bench::PlainDxtBitmap(bench::PlainRead(dds).substr(128), kSide, kSide, squish::kDxt5, root / "anchor.bmp");
  });
  fs::remove(root / "anchor.bmp");
  const double tGrey = bench::Best(3, [&] {
    freeze.Reset();
    viewer->grey_Click();
    freezeGrey = std::max(freezeGrey, freeze.WorstMs());
  });
  const double tRotate = bench::Best(3, [&] {
    freeze.Reset();
    viewer->rot_Click();
    freezeRotate = std::max(freezeRotate, freeze.WorstMs());
  });
  const double tCopy = bench::Best(3, [&] { std::system(("cp " + bench::Quote(bitmap.string()) + " " + bench::Quote(copy.string())).c_str()); });
  std::printf("4096x4096 DXT5: DDS %.1f MB, bitmap %.1f MB, picture %dx%d\n", fs::file_size(dds) / 1e6,
              fs::file_size(bitmap) / 1e6, size.width(), size.height());
  std::printf("  %-58s %9s %8s\n", "", "seconds", "stall ms");
  Row("viewer shows the DDS file (decode, bitmap, display)", tShow, freezeShow);
  Row(drawn ? "DDS read, squish, Qt bitmap (anchor)" : "DDS read, squish, Qt bitmap (anchor) FAILED", tShowAnchor);
  std::printf("  show / anchor = %.2f\n", tShow / tShowAnchor);
  Row("Greyscale (on the picture, rewriting the bitmap)", tGrey, freezeGrey);
  Row("Rotate 90 degrees (the same)", tRotate, freezeRotate);
  Row("cp of the bitmap file (anchor)", tCopy);
  std::printf("  Greyscale / cp = %.2f, Rotate / cp = %.2f\n", tGrey / tCopy, tRotate / tCopy);
  viewer->close();
  fs::remove(copy);

  // ---- 2. Ctrl+T -------------------------------------------------------------------------
  frmEditor& editor = frmEditor::Get();
  editor.Form_Load();
  editor.show();
  long long freezeOpen = 0;
  const double tOpen = bench::Best(3, [&] {
    editor.Document().HandOver(paths::ToInternal(texture));
    freeze.Reset();
    textures::mnuOpenTex_Click();
    freezeOpen = std::max(freezeOpen, freeze.WorstMs());
  });
  const size_t shown = editor.EditorText().size();
  long parsed = 0;
  double tAnchor = 0;
  {
    const bench::Twins twin({texture}, root / "anchor-twin");
    tAnchor = bench::Best(3, [&] {
      fs::copy_file(texture, root / "anchor-copy.TgPcDx", fs::copy_options::overwrite_existing);
      parsed = twin.Parse();
    });
  }
  fs::remove(root / "anchor-copy.TgPcDx");
  std::printf("texture %.1f MB, XML %.1f MB shown\n", fs::file_size(texture) / 1e6, shown / 1e6);
  Row("Ctrl+T (copy, conversion, reading, the editor shows it)", tOpen, freezeOpen);
  Row(parsed == 1 ? "copy + its XML, pugixml parse (anchor)" : "copy + its XML, pugixml parse (anchor) FAILED", tAnchor);
  std::printf("  Ctrl+T / anchor = %.2f\n", tOpen / tAnchor);
  std::printf("(best of 3 runs each)\n");
  frmEditor::Unload();
  return 0;
}
