/*
 * Turns document text into 1252 by reducing separators to line feeds, then putting a CR before
 * each.
 */
#include "platform/DocumentText.h"

#include "platform/Cp1252.h"

namespace cp1252 {

std::string FromDocumentText(QString text) {
  // Must precede the conversion: 1252 has no code for either separator.
  text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
  const std::string lf = FromQString(text);
  std::string out;
  // Spare room for one CR per 16 bytes; more just reallocates.
  out.reserve(lf.size() + lf.size() / 16);
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace cp1252
