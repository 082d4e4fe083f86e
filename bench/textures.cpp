// Times the texture listers and the texture reader:
//   1. CheckTexture over a generated geometry XML of about 20 MB, beside `grep -c` of
//      its entry lines on the same file;
//   2. a 4096x4096 DXT texture previewed (conversion, decoding, writing the bitmap, and
//      showing that bitmap in the picture control), each step alone, and beside them the
//      same texture as XML parsed by pugixml, its blocks decompressed by squish and
//      written as a bitmap by Qt (bench/TexturePictures.h).
// Generated files are made once in /tmp and reused by later runs.
//   bench_textures [work folder]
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
#include "TexturePictures.h"
#include "assets/TextureListers.h"
#include "foundation/Converter.h"
#include "foundation/PictureFiles.h"
#include "foundation/SharedState.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "platform/widgets/ZoomPicture.h"

namespace fs = std::filesystem;

namespace {

using bench::Seconds;

// Runs a command through the shell and returns the number its output starts with, or -1 if the
// pipe cannot be opened or no number comes first. The exit status is ignored, which suits `grep
// -c`: with no match it prints 0 but exits with 1, and the result is still 0.
long Shell(const std::string& command) {
  long n = -1;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%ld", &n) != 1) n = -1;
    ::pclose(p);
  }
  return n;
}

// A geometry XML of about 20 MB: materials with texture blocks between runs of mesh
// lines, the owner line at the end. Half the textures exist in the geometry folder.
long MakeGeometry(const fs::path& folder, const fs::path& xml) {
  fs::create_directories(folder / "Textures");
  // Steps by two, so 25 of the 50 names used below exist: tex0, tex2 and so on up to tex48. One
  // byte is enough, as these files are there only to be found.
  for (int t = 0; t < 50; t += 2) std::ofstream(folder / "Textures" / ("tex" + std::to_string(t) + ".TgPcDx")) << "t";
  std::ofstream out(xml, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n\t<Materials>\r\n";
  long entries = 0;
  // The size is tested once per material, so the file ends a little above 20,000,000 bytes, with
  // the last material whole.
  for (int m = 0; out.tellp() < 20'000'000; ++m) {
    out << "\t\t<cMaterial d:id=\"" << m << "\">\r\n\t\t\t<Name d:type=\"cDeltaString\">m" << m << "</Name>\r\n"
        << "\t\t\t<TextureByName>\r\n";
    // Every third entry takes the detour "..\\Engine\\", which leads back into the same folder
    // because the geometry folder is itself called Engine. Material 17 has the numbers 51, 52 and
    // 53, which wrap to tex1, tex2 and, by the detour, tex3. Each entry has a line of its own, so
    // grep's line count equals the number of entries.
    for (int e = 0; e < 3; ++e, ++entries)
      out << "\t\t\t\t<e d:type=\"cDeltaString\">" << (e == 2 ? "..\\Engine\\" : "") << "Textures\\tex"
          << (m * 3 + e) % 50 << "</e>\r\n";
    out << "\t\t\t</TextureByName>\r\n";
    // Filler that a scan has to pass over: 40 lines without a texture for every three entries.
    for (int v = 0; v < 40; ++v)
      out << "\t\t\t<Vertex d:type=\"sFloat32\" d:alt_encoding=\"0000000000000000\">" << v * 0.25
          << "</Vertex>\r\n";
    out << "\t\t</cMaterial>\r\n";
  }
  out << "\t</Materials>\r\n\t<Owner d:type=\"cDeltaString\">bench</Owner>\r\n</cHcRGeometry>\r\n";
  return entries;
}

// The XML of a 4096x4096 texture with its pixel data compressed as `flags` says.
std::string MakeTextureXml(int flags, const char* format) {
  const std::vector<squish::u8> blocks = bench::Dxt4096(flags);
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cTextureFile xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
                    "\t<Name d:type=\"cDeltaString\">big</Name>\r\n"
                    "\t<Width d:type=\"sUInt32\">4096</Width>\r\n\t<Height d:type=\"sUInt32\">4096</Height>\r\n"
                    "\t<Format d:type=\"cDeltaString\">" + std::string(format) + "</Format>\r\n"
                    "\t<Data>\r\n\t\t<d:blob d:size=\"" + std::to_string(blocks.size()) + "\">";
  static const char kDigits[] = "0123456789ABCDEF";
  // Two hex digits per byte, with 64 characters to spare for the closing tags, so the string does
  // not have to grow and copy itself while the digits are added.
  xml.reserve(xml.size() + blocks.size() * 2 + 64);
  // The high half of the byte comes first: 0xAF is written as "AF".
  for (squish::u8 b : blocks) {
    xml += kDigits[b >> 4];
    xml += kDigits[b & 15];
  }
  return xml + "</d:blob>\r\n\t</Data>\r\n</cTextureFile>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The picture control needs a window system; without a display it draws offscreen.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ui::ZoomPicture picture;
  picture.resize(400, 300);
  // Qt does not paint a hidden widget, so without this the repaint in `display` would do nothing
  // and the display time would be too low.
  picture.show();
  // Display: the control reads the bitmap and draws the visible part.
  auto display = [&](const std::string& bitmap) {
    const bool shown = picture.ShowPictureFile(bitmap);
    // repaint() draws at once, whereas update() would only queue the drawing for an event loop
    // that is not running here. That keeps the drawing inside the measured time.
    picture.viewport()->repaint();
    return shown;
  };
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/veldane-bench-textures");
  const fs::path program = root / "program";
  fs::create_directories(program / "TempFiles");
  // Copied anew on every run, because the work folder outlives the run and could otherwise keep an
  // older converter.
  fs::copy_file(fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "serz.exe",
                program / "serz.exe", fs::copy_options::overwrite_existing);
  paths::SetProgramFolder(paths::ToInternal(program));

  // ---- 1. CheckTexture over a 20 MB geometry XML ---------------------------------------
  const fs::path geoFolder = root / "Assets" / "P" / "Q" / "Engine";
  const fs::path geoXml = root / "geometry.xml";
  long entries = 0;
  // The file is reused merely because it exists, so a change to MakeGeometry shows only after
  // geometry.xml is deleted. On reuse `entries` stays 0 and the count is left out of the printed
  // line.
  if (!fs::exists(geoXml)) {
    std::printf("generating %s ...\n", geoXml.c_str());
    entries = MakeGeometry(geoFolder, geoXml);
  }
  const std::string f = paths::ToInternal(geoFolder);
  long grepCount = 0, listed = 0;
  const double tGrep = bench::Best(3, [&] { grepCount = Shell("grep -c '<e d:type' '" + geoXml.string() + "'"); });
  // The report is local to the call and `listed` is set back to 0, so the count is that of the
  // last run and not the sum of three.
  const double tCheck = bench::Best(3, [&] {
    std::string report;
    assets::ListTextures(assets::TextureLines::Check, paths::ToInternal(geoXml), f, f + "\\engine.GeoPcDx", "",
                         report, assets::ReportStepFailuresAtOnce());
    listed = 0;
    for (char c : report) listed += c == '\n';
  });
  long shown = 0;
  const double tShow = bench::Best(3, [&] {
    std::string listing;
    assets::ListTextures(assets::TextureLines::Show, paths::ToInternal(geoXml), f, f + "\\engine.GeoPcDx", "",
                         listing, assets::ReportStepFailuresAtOnce());
    shown = 0;
    for (char c : listing) shown += c == '\n';
  });
  std::printf("geometry XML: %.1f MB%s\n", fs::file_size(geoXml) / 1e6,
              entries ? (", " + std::to_string(entries) + " entries written").c_str() : "");
  std::printf("%-52s %9s %9s\n", "", "seconds", "lines");
  std::printf("%-52s %9.3f %9ld\n", "grep -c '<e d:type' (entry lines)", tGrep, grepCount);
  std::printf("%-52s %9.3f %9ld\n", "CheckTexture (tests each file; half are missing)", tCheck, listed);
  std::printf("%-52s %9.3f %9ld\n", "ShowTexture (the same scan without file tests)", tShow, shown);
  // The lower bound keeps the division defined should grep's time come out as zero.
  std::printf("%-52s %9.2f %9.2f\n", "ratios to grep: CheckTexture, ShowTexture", tCheck / std::max(tGrep, 1e-9),
              tShow / std::max(tGrep, 1e-9));

  // ---- 2. 4096x4096 DXT textures ------------------------------------------------------
  std::printf("\n%-52s %9s\n", "4096x4096 texture", "seconds");
  // The flags decide how the pixels are compressed and the format name is what the XML declares.
  // MakeTextureXml does not compare them, so each row has to pair them correctly.
  const struct {
    const char* name;
    int flags;
    const char* format;
  } kinds[] = {{"DXT1", squish::kDxt1, "HC_IMAGE_FORMAT_COMPRESSED"},
               {"DXT5", squish::kDxt5, "HC_IMAGE_FORMAT_COMPRESSED_INTERP_ALPHA"}};
  for (const auto& k : kinds) {
    const fs::path tex = root / (std::string("big_") + k.name + ".TgPcDx");
    // Only the converted texture is kept between runs. Its source XML is large and is deleted once
    // the conversion has succeeded.
    if (!fs::exists(tex)) {
      std::printf("generating %s ...\n", tex.c_str());
      const fs::path xml = root / "source.xml";
      std::ofstream(xml, std::ios::binary) << MakeTextureXml(k.flags, k.format);
      if (!converter::ToBin(paths::ToInternal(xml), paths::ToInternal(tex))) {
        std::printf("could not convert %s\n", xml.c_str());
        return 1;
      }
      fs::remove(xml);
    }
    const std::string texture = paths::ToInternal(tex);
    const std::string work = paths::ToInternal(program / "TempFiles");
    const std::string outXml = work + "\\converter-alone.xml";
    const std::string bitmap = paths::ToInternal(program / "Temp.bmp");

    // Prepared before the clock starts and for this one texture, hence the single file taken from
    // it below.
    const bench::Twins twin({tex}, root / "anchor-twin");
    bool anchored = false;
    const double tAnchor =
        bench::Best(3, [&] { anchored = bench::PlainTextureBitmap(twin.Files().at(0), k.flags, root / "anchor.bmp"); });
    // The steps measured alone feed one another and must stay in this order: the converter leaves
    // `outXml`, its text is decoded into `decoded`, that is written to `bitmap`, and the control
    // shows that file.
    const double tConvert = bench::Best(3, [&] { converter::ToXml(texture, outXml); });
    // Reading the file back falls in none of the single figures, so they need not add up to the
    // time of the whole preview.
    const std::string xmlText = *fileops::ReadFileBytes(outXml);
    pictures::ImageInfo info;
    QImage decoded;
    const double tDecode = bench::Best(3, [&] { decoded = pictures::DecodeTextureXml(xmlText, info); });
    const double tWrite = bench::Best(3, [&] { pictures::WriteBitmap(decoded, bitmap); });
    bool shown = false;
    const double tDisplay = bench::Best(3, [&] { shown = display(bitmap); });
    bool ok = false;
    // A failed conversion skips the display and leaves `ok` false, so the row is marked FAILED
    // instead of passing for a fast preview. The call also fills `info` again, and the line
    // printed next shows those values.
    const double tPreview = bench::Best(3, [&] { ok = pictures::ConvertToBitmap(texture, bitmap, info, work) && display(bitmap); });
    std::printf("%s: binary %.1f MB, XML %.1f MB, %s %dx%dx%d\n", k.name, fs::file_size(tex) / 1e6,
                xmlText.size() / 1e6, info.formatName.c_str(), info.width, info.height, info.bitsPerPixel);
    std::printf("  %-50s %9.3f\n", "conversion alone", tConvert);
    std::printf("  %-50s %9.3f\n", "decoding the XML alone", tDecode);
    std::printf("  %-50s %9.3f\n", "writing the bitmap alone", tWrite);
    std::printf("  %-50s %9.3f%s\n", "showing the bitmap in the picture control alone", tDisplay,
                shown ? "" : "  FAILED");
    std::printf("  %-50s %9.3f%s\n", "preview: conversion + decoding + bitmap + display", tPreview,
                ok ? "" : "  FAILED");
    std::printf("  %-50s %9.3f%s\n", "anchor: pugixml parse, squish, Qt bitmap", tAnchor, anchored ? "" : "  FAILED");
    std::printf("  %-50s %9.2f\n", "ratio: preview / anchor", tPreview / std::max(tAnchor, 1e-9));
    // `outXml` is in the program's internal path form and has to be turned into a native path for
    // std::filesystem; the anchor's bitmap is already native. Both are removed, while the
    // generated texture stays for later runs.
    fs::remove(paths::ToNative(outXml));
    fs::remove(root / "anchor.bmp");
  }
  std::printf("(best of 3 runs each)\n");
  return 0;
}
