// Times the editor's XML tools on a generated simulator XML of about 20 MB (the size in
// MB may be given as the first argument): the node tree and its tree view, colouring
// the editor box and making it plain again, and Replace All. For each step it prints
// the time taken and the longest stretch during which window events could not run.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include "platform/TextBox.h"
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "FreezeMeter.h"
#include "foundation/SharedState.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "shell/SyntaxColouring.h"
#include "shell/XmlTreeTab.h"
#include "shell/dlgSearch.h"
#include "../tests/support/XmlTreeControls.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 20;

  const std::filesystem::path home = std::filesystem::temp_directory_path() / "veldane-bench-xml";
  std::filesystem::create_directories(home / "TempFiles");
  paths::SetProgramFolder(paths::ToInternal(home));
  LanguageText.ReDim(1, 634);
  for (long i = 1; i <= 634; ++i) LanguageText(i) = "text " + std::to_string(i);

  const std::string xml = GenerateXml(megabytes * 1024 * 1024);
  {
    std::ofstream out(home / "TempFiles" / "Big.xml", std::ios::binary);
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
  {
    Step step("node tree and tree view built", meter);
    bool built = false;
    tab->ShowTreePage(built, "Big.");
  }
  std::printf("  tree items: %ld\n", tab->ItemCount());

  TextBox box;
  box.setFont(QFont("Courier New", 10));
  box.resize(1000, 700);
  box.show();
  {
    Step step("editor box filled", meter);
    box.SetBytes(xml);
    ui::DoEvents();
  }
  QPushButton command1(QString::fromLatin1(LanguageText(62).c_str()));
  {
    Step step("coloured (Highlight XML)", meter);
    syntax::ToggleHighlight(&command1, "Z:\\Big.xml", false, &box, nullptr, syntax::kHighlightColours);
    ui::DoEvents();
  }
  {
    Step step("made plain again", meter);
    syntax::ToggleHighlight(&command1, "Z:\\Big.xml", false, &box, nullptr, syntax::kHighlightColours);
    ui::DoEvents();
  }
  dlgSearch search(&box);
  search.Text2->setPlainText("Wagon");
  search.Text3->setPlainText("Coach");
  {
    Step step("Replace All (Wagon -> Coach)", meter);
    search.Command6_Click();
    ui::DoEvents();
  }
  std::printf("  occurrences left: %lld\n",
              static_cast<long long>(box.FindBytes("Wagon", 0, false) >= 0));
  std::filesystem::remove_all(home);
  return 0;
}
