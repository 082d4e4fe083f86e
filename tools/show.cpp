// The image converter the asset editor runs as show.exe from the program folder:
//   show "<picture>"
// writes a PNG of the picture beside it, under the same base name (x.jpg gives x.png).
// Any picture Qt's image reader knows is read. Exit code 0 when the PNG was written;
// otherwise nothing is written, the reason goes to standard error and the code is 1
// (2 for a wrong command line).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <iostream>
#include <string>

#include "platform/Cp1252.h"
#include "platform/Paths.h"

namespace {

// A path as given on the command line: internal form (a drive or backslashes) or native.
QString NativeFrom(const std::string& arg) {
  const bool internal = arg.find('\\') != std::string::npos ||
                        (arg.size() >= 2 && arg[1] == ':' && std::isalpha(static_cast<unsigned char>(arg[0])));
  if (internal) return paths::ToNativeQ(cp1252::FromUtf8(arg));
  return QString::fromStdString(arg);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: show.exe \"<picture>\"\n";
    return 2;
  }
  const QString input = NativeFrom(argv[1]);
  QImageReader reader(input);
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    std::cerr << "show: cannot read " << input.toStdString() << ": " << reader.errorString().toStdString() << "\n";
    return 1;
  }
  const QFileInfo info(input);
  const QString output = info.dir().filePath(info.completeBaseName() + ".png");
  // Written whole or not at all: a half-written PNG would be copied as the picture.
  QSaveFile file(output);
  if (!file.open(QIODevice::WriteOnly)) {
    std::cerr << "show: cannot write " << output.toStdString() << "\n";
    return 1;
  }
  QImageWriter writer(&file, "png");
  if (!writer.write(image) || !file.commit()) {
    std::cerr << "show: cannot write " << output.toStdString() << ": " << writer.errorString().toStdString() << "\n";
    return 1;
  }
  return 0;
}
