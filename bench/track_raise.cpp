// Times "Raise or Lower Track" on a generated route whose Tracks.bin converts to about
// 20 MB of XML (heights, switch stands and speed limits), beside the same file as XML
// read and parsed by pugixml, written beside itself and renamed into place keeping the
// old one (bench/PlainAnchors.h), and `sed` rewriting every track height line of the
// same XML; the program's two conversions alone are given too.
// The route is generated once in /tmp and its track file restored before each run.
//   bench_track_raise [work folder]
#include <QApplication>
#include <QListWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "PlainAnchors.h"
#include "FreezeMeter.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "routetools/frmDelRoute.h"

namespace fs = std::filesystem;

namespace {

// Counts in decimal megabytes, as the XML size printed at the end does. It fixes how many ribbons
// are generated, not an exact file size.
constexpr long kTargetXmlBytes = 20L * 1000 * 1000;

using bench::Seconds;

// The value is narrowed to single precision first, so the hex and the text describe the same
// stored number. The hex holds the eight bytes of that number as a double, lowest byte first on a
// little-endian machine: 1.0 gives 000000000000F03F. The text is rounded to six significant
// digits, so 20.37 prints as 20.37 although the stored float differs slightly.
std::string FloatLine(int depth, const std::string& name, double value) {
  const double stored = static_cast<float>(value);
  uint64_t bits = 0;
  std::memcpy(&bits, &stored, sizeof bits);
  char hex[17];
  // Each pass writes two digits and a terminator that the next pass overwrites; the last
  // terminator fills the seventeenth byte.
  for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xff));
  char text[32];
  std::snprintf(text, sizeof text, "%g", stored);
  return std::string(static_cast<size_t>(depth), '\t') + "<" + name + " d:type=\"sFloat32\" d:alt_encoding=\"" + hex +
         "\" d:precision=\"string\">" + text + "</" + name + ">\r\n";
}

// Builds the whole document in memory. One counter numbers every element, so no id repeats: ribbon
// 0 takes 100, its two heights 101 and 102, its switch stand 103, and ribbon 1 starts at 104.
std::string TracksXml(long ribbons) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
      "d:version=\"1.0\">\r\n\t<Record>\r\n\t\t<Network-cTrackNetwork d:id=\"1\">\r\n\t\t\t<Ribbon>\r\n";
  long id = 100;
  for (long r = 0; r < ribbons; ++r) {
    x += "\t\t\t\t<Network-cTrackRibbon d:id=\"" + std::to_string(id++) + "\">\r\n\t\t\t\t\t<Height>\r\n";
    for (int k = 0; k < 2; ++k) {
      x += "\t\t\t\t\t\t<Network-iRibbon-cHeight d:id=\"" + std::to_string(id++) + "\">\r\n";
      // Heights repeat every 97 ribbons. The first point runs from 20 to 55.52 (96 * 0.37 above
      // 20), and the second lies 1 higher.
      x += FloatLine(7, "_position", k * 125.5) + FloatLine(7, "_height", 20 + (r % 97) * 0.37 + k);
      x += "\t\t\t\t\t\t</Network-iRibbon-cHeight>\r\n";
    }
    x += "\t\t\t\t\t</Height>\r\n\t\t\t\t\t<Network-iTrackNetworkSpeedLimit>\r\n"
         "\t\t\t\t\t\t<Primary d:type=\"sInt32\">80</Primary>\r\n\t\t\t\t\t\t<Secondary d:type=\"sInt32\">60</Secondary>\r\n"
         "\t\t\t\t\t</Network-iTrackNetworkSpeedLimit>\r\n";
    // Every fourth ribbon gets a switch stand. Its value sits in Height, not _height, so the sed
    // run leaves it alone.
    if (r % 4 == 0)
      x += "\t\t\t\t\t<Network-cSwitchStand d:id=\"" + std::to_string(id++) + "\">\r\n" + FloatLine(6, "Height", 0.05) +
           "\t\t\t\t\t</Network-cSwitchStand>\r\n";
    x += "\t\t\t\t</Network-cTrackRibbon>\r\n";
  }
  return x + "\t\t\t</Ribbon>\r\n\t\t</Network-cTrackNetwork>\r\n\t</Record>\r\n</cRecordSet>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication is constructed, which is when Qt picks its platform
  // plugin. It overrides a value already set, so the run needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-track-raise";
  const fs::path sim = work / "RailWorks";
  const std::string folder = "0badc0de-0000-4000-8000-000000000001";
  const fs::path route = sim / "Content" / "Routes" / folder;
  const fs::path tracks = route / "Networks" / "Tracks.bin";
  // Kept outside the route, so emptying the Networks folder below cannot remove it.
  const fs::path pristine = work / "Tracks.pristine.bin";
  const fs::path program = work / "program";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  auto internal = [](const fs::path& p) { return paths::ToInternal(p); };
  // This file marks the whole generation as done. While it exists, a changed TracksXml or target
  // size has no effect, and the route properties are not written again either.
  if (!fs::exists(pristine)) {
    fs::create_directories(route / "Networks");
    std::printf("generating a track network of about %ld MB of XML in %s ...\n", kTargetXmlBytes / 1000000, work.c_str());
    // The average ribbon size comes from a sample of 100, which includes 25 switch stands. If that
    // average were 1,000 bytes, 20,000 ribbons would be made.
    const long ribbons = kTargetXmlBytes / static_cast<long>(TracksXml(100).size() / 100);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // converter reads it.
    std::ofstream(work / "source.xml", std::ios::binary) << TracksXml(ribbons);
    if (!converter::ToBin(internal(work / "source.xml"), internal(pristine))) {
      std::fprintf(stderr, "the generated track network does not convert\n");
      return 1;
    }
    std::ofstream(route / "RouteProperties.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRouteProperties xmlns:d=\"http://www.kuju.com/TnT/2003/"
           "Delta\" d:version=\"1.0\">\r\n\t<ID>\r\n\t\t<cGUID>\r\n\t\t\t<DevString d:type=\"cDeltaString\">bench"
           "</DevString>\r\n\t\t</cGUID>\r\n\t</ID>\r\n\t<DisplayName>\r\n\t\t<Localisation-cUserLocalisedString>\r\n"
           "\t\t\t<English d:type=\"cDeltaString\">Bench Track Line</English>\r\n\t\t</Localisation-cUserLocalisedString>"
           "\r\n\t</DisplayName>\r\n\t<Description d:type=\"cDeltaString\">" + std::string(1200, 'd') + "</Description>\r\n</cRouteProperties>\r\n";
  }
  fs::create_directories(tracks.parent_path());
  // Clears the earlier run's track file, since copy_file throws when its target exists, and its
  // .bak, which would otherwise make this run look successful.
  for (const fs::directory_entry& e : fs::directory_iterator(tracks.parent_path())) fs::remove(e.path());
  fs::copy_file(pristine, tracks);

  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage("Text ");

  // The anchor; the two conversions alone, and sed over the same XML.
  long placed = 0;
  double tAnchor = 0;
  {
    // Built outside the timed call, so preparing the twin does not count towards the anchor. This
    // and the conversions below run before the command changes Tracks.bin.
    const bench::Twins twin({tracks}, work / "anchor-twin");
    tAnchor = Seconds([&] { placed = twin.Rewrite(); });
  }
  const fs::path xml = work / "alone.xml";
  const fs::path bin = work / "alone.bin";
  const double tToXml = Seconds([&] { converter::ToXml(internal(tracks), internal(xml)); });
  const double tToBin = Seconds([&] { converter::ToBin(internal(xml), internal(bin)); });
  const uintmax_t xmlBytes = fs::file_size(xml);
  // The pattern uses # as delimiter because the closing tag contains a slash. Lines end in CR LF,
  // so the optional CR is captured and put back: >20.37</_height> becomes >1.3000</_height> with
  // its line ending kept. Only the text changes, not the hex attribute.
  const std::string sed = "sed -E 's#>[^<>]*</_height>(\\r?)$#>1.3000</_height>\\1#' '" + xml.string() + "' > '" +
                          (work / "sed.xml").string() + "'";
  int status = 0;
  // The time includes starting the shell as well as sed itself.
  const double tSed = Seconds([&] { status = std::system(sed.c_str()); });

  frmDelRoute* window = frmDelRoute::Instance();
  window->Controls().List1->setCurrentRow(0);
  double tRaise = 0;
  long long freezeMs = 0;
  {
    ui::Script script;
    // The replies are queued before the click because the command asks for them while it runs, and
    // they are used in this order.
    script.Answer(ui::vbOK).Input("-0.2").Answer(ui::vbYes).Input("0.1");
    FreezeMeter freeze;
    // Reset right before the click, so opening the window does not count as a stretch without
    // events.
    freeze.Reset();
    tRaise = Seconds([&] { window->Logic().Command7_Click(); });
    freezeMs = freeze.WorstMs();
  }
  // The folder held only the fresh copy before the command ran, so a backup here shows that this
  // run replaced the file.
  const bool raised = fs::exists(tracks.string() + ".bak");

  std::printf("%-66s %9s\n", "", "seconds");
  std::printf("%-66s %9.3f  (%s)\n", "Raise or Lower Track (track and switch stands)", tRaise,
              raised ? "replaced with a backup" : "FAILED");
  std::printf("%-66s %9lld ms\n", "  longest stretch without window events", freezeMs);
  std::printf("%-66s %9.3f%s\n", "the same file as XML, pugixml rewrite with backup (anchor)", tAnchor,
              placed == 1 ? "" : "  (failed)");
  std::printf("%-66s %9.2f\n", "ratio: Raise or Lower Track / anchor", tAnchor > 0 ? tRaise / tAnchor : 0.0);
  std::printf("%-66s %9.3f  (%.1f MB of XML)\n", "the converter alone: Tracks.bin to XML", tToXml, xmlBytes / 1e6);
  std::printf("%-66s %9.3f\n", "the converter alone: XML back to Tracks.bin", tToBin);
  std::printf("%-66s %9.3f%s\n", "sed rewriting every </_height> line of the same XML", tSed,
              status == 0 ? "" : "  (failed)");
  window->close();
  // Only the raise decides the exit code; a failed anchor or sed run shows just in its printed
  // row.
  return raised ? 0 : 1;
}
