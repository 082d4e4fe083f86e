// Times the editor's XML tools on a generated simulator XML of about 20 MB (the size in
// MB may be given as the first argument): the tree tab at 5, 10 and 20 MB, beside the XML
// reader alone; then, for scenarios of 5, 10 and 20 MB, Highlight XML, a search that
// finds nothing (beside `grep -ci` of the same file) and Replace All of 60,000 places
// (beside `sed` of the same text). For each step it prints the time taken and the
// longest stretch during which window events could not run.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include "platform/widgets/TextBox.h"
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "shell/SyntaxColouring.h"
#include "shell/XmlTreeTab.h"
#include "shell/dlgSearch.h"
#include "support/XmlTreeControls.h"

namespace {

// A file in the converter's layout: one element per line, TAB indentation, CR LF.
// Entities come in records of 1,000 so that no element has more children than the
// tree's 16-bit child count holds.
std::string GenerateXml(size_t targetBytes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
                    "d:version=\"1.0\" d:id=\"38462304\">\r\n";
  long n = 0;
  while (xml.size() < targetBytes) {
    xml += "\t<Record>\r\n";
    for (int i = 0; i < 1000 && xml.size() < targetBytes; ++i) {
      ++n;
      const std::string id = std::to_string(n);
      xml += "\t\t<cDynamicEntity d:id=\"" + std::to_string(100000 + n) + "\">\r\n";
      xml += "\t\t\t<Name d:type=\"cDeltaString\">Wagon " + id + "</Name>\r\n";
      xml += "\t\t\t<!-- position of wagon " + id + " -->\r\n";
      xml += "\t\t\t<Position d:type=\"sFloat32\" d:alt_encoding=\"000000000000F03F\" "
             "d:precision=\"string\">" + std::to_string(n % 997) + ".25</Position>\r\n";
      xml += "\t\t\t<Note d:type=\"cDeltaString\">speed = 40 &amp; limit</Note>\r\n";
      xml += "\t\t\t<Flags>\r\n\t\t\t\t<e d:type=\"bool\">1</e>\r\n"
             "\t\t\t\t<e d:type=\"bool\">0</e>\r\n\t\t\t</Flags>\r\n";
      xml += "\t\t</cDynamicEntity>\r\n";
    }
    xml += "\t</Record>\r\n";
  }
  xml += "</cRecordSet>\r\n";
  return xml;
}

// The seconds a shell command takes.
double ShellSeconds(const std::string& command) {
  QElapsedTimer timer;
  timer.start();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

class Step {
 public:
  Step(const char* name, FreezeMeter& meter) : name_(name), meter_(meter) {
    meter_.Reset();
    timer_.start();
  }
  ~Step() {
    const double seconds = static_cast<double>(timer_.nsecsElapsed()) / 1e9;
    std::printf("%-34s %7.2f s   longest without events %5lld ms\n", name_, seconds, meter_.WorstMs());
    std::fflush(stdout);
  }

 private:
  const char* name_;
  FreezeMeter& meter_;
  QElapsedTimer timer_;
};

// A scenario of about `targetBytes` in the converter's layout with exactly `places`
// occurrences of "wagon" (in any case) spread evenly over it.
std::string ScenarioWithPlaces(size_t targetBytes, long places) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n";
  xml.reserve(targetBytes + 4096);
  long n = 0;
  while (xml.size() < targetBytes) {
    ++n;
    const std::string id = std::to_string(n);
    xml += "\t<cDynamicEntity d:id=\"" + std::to_string(100000 + n) + "\">\r\n"
           "\t\t<Name d:type=\"cDeltaString\">Wxgon " + id + "</Name>\r\n"
           "\t\t<!-- Wxgon position " + id + " -->\r\n"
           "\t\t<Position d:type=\"sFloat32\" d:precision=\"string\">" + std::to_string(n % 997) + ".25</Position>\r\n"
           "\t\t<Note d:type=\"cDeltaString\">Wxgon speed = 40 &amp; limit</Note>\r\n"
           "\t\t<Flags><e d:type=\"bool\">1</e><e d:type=\"Wxgon\">0</e></Flags>\r\n"
           "\t\t<Consist>Wxgon Wxgon</Consist>\r\n"
           "\t</cDynamicEntity>\r\n";
  }
  xml += "</cRecordSet>\r\n";
  std::vector<size_t> places_at;
  for (size_t at = xml.find("Wxgon"); at != std::string::npos; at = xml.find("Wxgon", at + 5)) places_at.push_back(at);
  const long count = static_cast<long>(places_at.size());
  for (long i = 0; i < count; ++i) {
    if ((i * places) / count != ((i + 1) * places) / count) xml[places_at[static_cast<size_t>(i)] + 1] = 'a';
  }
  if (count < places) std::fprintf(stderr, "only %ld places in %zu bytes\n", count, targetBytes);
  return xml;
}

// Highlight XML, Replace All and a search that finds nothing in the editor's box, for
// scenarios of 5, 10 and 20 MB, each beside its anchor run on the same text.
void EditorBoxBenchmarks(const std::filesystem::path& home, FreezeMeter& meter) {
  constexpr long kPlaces = 60000;
  std::printf("\n%-6s %-28s %9s %9s %7s %11s\n", "MB", "step", "ours s", "anchor s", "ratio", "stall ms");
  auto row = [](int mb, const char* step, double ours, double anchor, long long stall) {
    std::printf("%-6d %-28s %9.3f %9.3f %7.2f %11lld\n", mb, step, ours, anchor, anchor > 0 ? ours / anchor : 0.0,
                stall);
    std::fflush(stdout);
  };
  QPushButton command1(QString::fromLatin1(LanguageText(62).c_str()));
  for (int mb : {5, 10, 20}) {
    const std::string xml = ScenarioWithPlaces(static_cast<size_t>(mb) * 1024 * 1024, kPlaces);
    const std::filesystem::path file = home / ("Scenario" + std::to_string(mb) + ".xml");
    {
      std::ofstream out(file, std::ios::binary);
      out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    }
    TextBox box;
    box.setFont(QFont("Courier New", 10));
    box.resize(1000, 700);
    box.show();
    box.SetBytes(xml);
    QCoreApplication::processEvents();

    // Highlight XML: the lexer is set and what is shown is coloured; then the end of
    // the text is shown and coloured.
    meter.Reset();
    QElapsedTimer timer;
    timer.start();
    syntax::ToggleHighlight(&command1, "Z:\\Big.xml", false, &box, nullptr, syntax::kHighlightColours);
    box.repaint();
    QCoreApplication::processEvents();
    row(mb, "Highlight XML", static_cast<double>(timer.nsecsElapsed()) / 1e9, 0.0, meter.WorstMs());
    meter.Reset();
    timer.restart();
    box.SetCaret(box.Length());
    box.ensureCursorVisible();
    box.repaint();
    QCoreApplication::processEvents();
    row(mb, "  then shown at its end", static_cast<double>(timer.nsecsElapsed()) / 1e9, 0.0, meter.WorstMs());
    syntax::ToggleHighlight(&command1, "Z:\\Big.xml", false, &box, nullptr, syntax::kHighlightColours);

    // A search that finds nothing, from the start.
    dlgSearch search(&box);
    search.Text2->setPlainText("Lokomotive");
    box.SetCaret(0);
    meter.Reset();
    timer.restart();
    const dlgSearch::Searched searched = search.Command4_Click();
    QCoreApplication::processEvents();
    const double find = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const long long findStall = meter.WorstMs();
    const double grep = ShellSeconds("grep -ci Lokomotive " + bench::Quote(file.string()) + " > /dev/null || true");
    row(mb, "Find, nothing found", find, grep, findStall);
    if (searched.found != -1) std::fprintf(stderr, "the search found something\n");

    // Replace All of the 60,000 places.
    search.Text2->setPlainText("wagon");
    search.Text3->setPlainText("Coach");
    meter.Reset();
    timer.restart();
    search.Command6_Click();
    QCoreApplication::processEvents();
    const double replace = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const long long replaceStall = meter.WorstMs();
    const double sed =
        ShellSeconds("sed 's/wagon/Coach/gI' " + bench::Quote(file.string()) + " > " + bench::Quote(file.string() + ".sed"));
    row(mb, "Replace All, 60,000 places", replace, sed, replaceStall);
    const std::string sedOut = bench::ReadAll(file.string() + ".sed");
    if (box.Bytes() != sedOut) std::fprintf(stderr, "Replace All and sed differ\n");
    std::filesystem::remove(file.string() + ".sed");
    std::filesystem::remove(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 20;
  // "tree" as the second argument times the tree tab alone, several rounds.
  const bool treeOnly = argc > 2 && std::string(argv[2]) == "tree";

  const std::filesystem::path home = std::filesystem::temp_directory_path() / "veldane-bench-xml";
  std::filesystem::create_directories(home / "TempFiles" / "Editor");
  paths::SetProgramFolder(paths::ToInternal(home));
  bench::PlaceholderLanguage();

  const std::string xml = GenerateXml(megabytes * 1024 * 1024);
  {
    std::ofstream out(home / "TempFiles" / "Editor" / "Big.xml", std::ios::binary);
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
  }
  std::printf("generated XML: %.1f MB, %zu lines\n", static_cast<double>(xml.size()) / 1048576.0,
              static_cast<size_t>(std::count(xml.begin(), xml.end(), '\n')));

  FreezeMeter meter;
  QWidget window;
  window.resize(1200, 800);
  XmlTreeControls c = MakeXmlTreeControls(window);
  c.trevwContents->resize(600, 700);
  auto* tab = new XmlTreeTab(c);
  window.show();
  // The tree tab's fill at 5, 10 and 20 MB, beside a bare read of the same file by the
  // XML reader (no tree kept).
  // Times vary from run to run on a shared machine: the 20 MB fill is also summed up as
  // its best and middle time with the reader's beside them ("tree" runs it seven times).
  std::vector<size_t> sizes = {5, 10, 20};
  if (treeOnly) sizes.assign(7, 20);
  std::vector<double> fills, reads;
  for (const size_t treeMegabytes : sizes) {
    const std::string stem = "Tree" + std::to_string(treeMegabytes) + ".";
    {
      const std::string sample = GenerateXml(treeMegabytes * 1024 * 1024);
      std::ofstream out(home / "TempFiles" / "Editor" / (stem + "xml"), std::ios::binary);
      out.write(sample.data(), static_cast<std::streamsize>(sample.size()));
    }
    QElapsedTimer anchor;
    anchor.start();
    {
      QFile file(QString::fromStdString((home / "TempFiles" / "Editor" / (stem + "xml")).string()));
      file.open(QIODevice::ReadOnly);
      QXmlStreamReader reader(&file);
      while (!reader.atEnd()) reader.readNext();
    }
    const double readSeconds = static_cast<double>(anchor.nsecsElapsed()) / 1e9;
    const std::string name = "tree tab filled, " + std::to_string(treeMegabytes) + " MB";
    std::clock_t cpu = std::clock();  // all threads: tells the work from waiting on a busy machine
    QElapsedTimer fill;
    fill.start();
    {
      Step step(name.c_str(), meter);
      bool built = false;
      tab->ShowTreePage(built, stem);
      QCoreApplication::processEvents();
    }
    cpu = std::clock() - cpu;
    if (treeMegabytes == 20) {
      fills.push_back(static_cast<double>(fill.nsecsElapsed()) / 1e9);
      reads.push_back(readSeconds);
    }
    std::printf("  tree items: %ld; processor time %.2f s; the XML reader alone: %.2f s\n", tab->ItemCount(),
                static_cast<double>(cpu) / CLOCKS_PER_SEC, readSeconds);
  }

  if (!fills.empty()) {
    auto middle = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::printf("tree tab filled, 20 MB, %zu runs: best %.2f s, middle %.2f s; reader alone best %.2f s, "
                "middle %.2f s\n",
                fills.size(), *std::min_element(fills.begin(), fills.end()), middle(fills),
                *std::min_element(reads.begin(), reads.end()), middle(reads));
  }

  if (!treeOnly) EditorBoxBenchmarks(home, meter);
  std::filesystem::remove_all(home);
  return 0;
}
