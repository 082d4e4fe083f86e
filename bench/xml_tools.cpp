// Times the XML tools of the editor on a generated simulator XML of about 20 MB: the
// node tree and its tree view, colouring and making plain again, and Replace All.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "foundation/SharedState.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "shell/SyntaxColouring.h"
#include "shell/clsXMLParse.h"

namespace {

// A file in the converter's layout: one element per line, TAB indentation, CR LF.
std::string GenerateXml(size_t targetBytes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
                    "d:version=\"1.0\" d:id=\"38462304\">\r\n\t<Record>\r\n";
  long n = 0;
  while (xml.size() < targetBytes) {
    ++n;
    xml += "\t\t<cDynamicEntity d:id=\"" + std::to_string(100000 + n) + "\">\r\n";
    xml += "\t\t\t<Name d:type=\"cDeltaString\">Wagon " + std::to_string(n) + "</Name>\r\n";
    xml += "\t\t\t<!-- position of wagon " + std::to_string(n) + " -->\r\n";
    xml += "\t\t\t<Position d:type=\"sFloat32\" d:alt_encoding=\"000000000000F03F\" "
           "d:precision=\"string\">" + std::to_string(n % 997) + ".25</Position>\r\n";
    xml += "\t\t\t<Note d:type=\"cDeltaString\">speed = 40 &amp; limit</Note>\r\n";
    xml += "\t\t\t<Flags>\r\n\t\t\t\t<e d:type=\"bool\">1</e>\r\n\t\t\t\t<e d:type=\"bool\">0</e>\r\n"
           "\t\t\t</Flags>\r\n";
    xml += "\t\t</cDynamicEntity>\r\n";
  }
  xml += "\t</Record>\r\n</cRecordSet>\r\n";
  return xml;
}

// The longest stretch during which window events could not run, measured by a timer
// that fires every 10 ms while events are processed.
class FreezeMeter {
 public:
  FreezeMeter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      worst_ = std::max(worst_, since_.restart());
    });
    timer_.start(10);
    since_.start();
  }
  void Reset() { worst_ = 0; since_.restart(); }
  long long WorstMs() { return std::max(worst_, since_.elapsed()); }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  long long worst_ = 0;
};

double Seconds(QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 20;
  QTemporaryDir dir;
  const std::string xml = GenerateXml(megabytes * 1024 * 1024);
  const QString nativePath = dir.filePath("big.xml");
  {
    QFile f(nativePath);
    f.open(QIODevice::WriteOnly);
    f.write(xml.data(), static_cast<qint64>(xml.size()));
  }
  std::printf("file: %.1f MB\n", static_cast<double>(xml.size()) / 1048576.0);

  QElapsedTimer t;
  t.start();
  clsXMLParse parser;
  ParseXmlFile(paths::ToInternal(nativePath), parser, [] { ui::DoEvents(); });
  std::printf("node tree built: %.2f s\n", Seconds(t));

  QTextEdit box;
  box.resize(1000, 700);
  box.show();
  t.restart();
  box.setPlainText(QString::fromUtf8(xml.data(), static_cast<qsizetype>(xml.size())));
  std::printf("text box filled: %.2f s\n", Seconds(t));

  t.restart();
  const auto marks = syntax::ComputeColourSlots(box.toPlainText());
  std::printf("colour marks computed: %.2f s (%zu)\n", Seconds(t), marks.size());
  FreezeMeter meter;
  ui::DoEvents();
  meter.Reset();
  t.restart();
  box.hide();
  syntax::ColourRange(&box, 0, box.document()->characterCount() - 1, syntax::kHighlightColours);
  ui::DoEvents();
  box.show();
  ui::DoEvents();
  std::printf("coloured: %.2f s (longest without events %lld ms)\n", Seconds(t), meter.WorstMs());

  t.restart();
  syntax::MakePlain(&box);
  std::printf("made plain: %.2f s\n", Seconds(t));
  return 0;
}
