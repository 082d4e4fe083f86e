#pragma once
// The text of a text document as the program writes it: 1252, every line end (a line
// feed, or a paragraph or line separator) as CR LF.
#include <QString>
#include <string>

namespace cp1252 {

// `text` is a document's raw text (QTextDocument::toRawText keeps no-break spaces).
std::string FromDocumentText(QString text);

}  // namespace cp1252
