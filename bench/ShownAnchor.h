#pragma once
// The showing half of an anchor for a row timed "until its report shows": a plain Qt
// program that has its report's lines shows them in a plain text box. The text is the
// same lines the program's report window shows (its 1252 bytes, CR LF line ends); here
// they are made a QString with Qt alone, put in a QPlainTextEdit by setPlainText (no
// wrapping, a fixed-pitch font, about the size of the program's report box) and the box
// shown on the same platform, so the anchor pays Qt's own cost of a document block per
// line as the program's box does. A header, so the benchmark glob (bench/*.cpp) does not
// take it for a benchmark of its own. None of the program's code runs here.
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QString>
#include <memory>
#include <string>

namespace bench {

// Shows `text` in a new plain text box, returning once the box is shown (as the rows end
// once their report window is). The box stays until the returned pointer goes.
inline std::unique_ptr<QPlainTextEdit> ShowInPlainTextBox(const std::string& text) {
  auto box = std::make_unique<QPlainTextEdit>();
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  box->resize(780, 460);
  QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box->setPlainText(shown);
  box->show();
  return box;
}

}  // namespace bench
