// helpdoc: turns the user guide written in Markdown into the PDF the Help menu opens.
//   helpdoc <guide.md> <output.pdf>
// Runs without a display (QT_QPA_PLATFORM=offscreen); the build calls it.
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpdoc <guide.md> <output.pdf>\n");
    return 2;
  }
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "helpdoc: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString markdown = QString::fromUtf8(source.readAll());

  const QString output = QString::fromLocal8Bit(argv[2]);
  QPdfWriter writer(output);
  writer.setTitle("Veldane Help");
  writer.setCreator("Veldane helpdoc");
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
  writer.setResolution(300);

  QTextDocument document;
  QFont font("DejaVu Sans");
  font.setPointSizeF(10.5);
  document.setDefaultFont(font);
  document.setMarkdown(markdown);
  document.print(&writer);

  QFile check(output);
  if (!check.exists() || check.size() == 0) {
    std::fprintf(stderr, "helpdoc: nothing written to %s\n", argv[2]);
    return 1;
  }
  return 0;
}
