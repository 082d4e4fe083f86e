/*
 * Parses XML and lays it out afresh, and packs that text behind a magic prefix with zlib or
 * unpacks it again. Encoding and decoding both pass their text through the same layout routine, so
 * malformed XML fails in either direction. That routine streams the input and holds back one start
 * tag at a time until the next event shows whether the element has children.
 */
#include "platform/SerzFormat.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <vector>
#include <zlib.h>

namespace serz {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// Works byte by byte on UTF-8, which cannot split a character: the escaped ones are ASCII, and
// every byte of a multi-byte sequence is 0x80 or above. A quote needs escaping only inside the
// quoted attribute values.
void AppendEscaped(std::string& out, const QString& text, bool attribute) {
  const QByteArray utf8 = text.toUtf8();
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += c;
        break;
      default: out += c;
    }
  }
}

// An element whose start tag is not written yet: it may still turn out to be empty or
// to hold only a text value, which both go on one line.
struct Pending {
  bool open = false;
  QString name;
  QXmlStreamAttributes attributes;
  QString text;
};

void WriteStartTag(std::string& out, const Pending& p, int depth) {
  out.append(static_cast<size_t>(depth), '\t');
  out += '<';
  AppendEscaped(out, p.name, false);
  for (const QXmlStreamAttribute& a : p.attributes) {
    out += ' ';
    AppendEscaped(out, a.qualifiedName().toString(), false);
    out += "=\"";
    AppendEscaped(out, a.value().toString(), true);
    out += '"';
  }
}

bool IsBlank(const QString& s) {
  for (QChar c : s)
    if (!c.isSpace()) return false;
  return true;
}

}  // namespace

// Input shorter than the magic compares unequal, since substr just gives fewer bytes.
bool IsBinary(std::string_view bytes) { return bytes.substr(0, kMagic.size()) == kMagic; }

std::optional<std::string> CanonicalXml(std::string_view xml) {
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  reader.setNamespaceProcessing(false);  // keep prefixes such as d: exactly as written
  std::string out(kDeclaration);
  out.reserve(xml.size() + xml.size() / 4 + 64);
  Pending pending;
  int depth = 0;  // depth of the next element to start

  // Writes the pending element's start line as a parent of what follows.
  auto flushAsParent = [&]() {
    if (!pending.open) return;
    // `depth` was already raised for the pending element, so its own tag sits one level less. For
    // a root, depth is 1: tag with no tab, its text with one.
    WriteStartTag(out, pending, depth - 1);
    out += ">\r\n";
    if (!IsBlank(pending.text)) {  // mixed content: its text on a line of its own
      out.append(static_cast<size_t>(depth), '\t');
      AppendEscaped(out, pending.text, false);
      out += "\r\n";
    }
    // The reset also empties `text`, which StartElement does not set; otherwise the next element
    // would inherit it.
    pending = Pending{};
  };

  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement:
        flushAsParent();
        pending.open = true;
        pending.name = reader.qualifiedName().toString();
        pending.attributes = reader.attributes();
        ++depth;
        break;
      case QXmlStreamReader::Characters:
        if (pending.open) {
          // Appended, not assigned, because the reader can report one text in several pieces, for
          // instance around a comment.
          pending.text += reader.text();
        } else if (depth > 0 && !IsBlank(reader.text().toString())) {
          out.append(static_cast<size_t>(depth), '\t');
          AppendEscaped(out, reader.text().toString(), false);
          out += "\r\n";
        }
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        if (pending.open) {
          WriteStartTag(out, pending, depth);
          // Tests for empty, not blank: <a> </a> keeps its space, while blank text before a child
          // element is dropped as indentation.
          if (pending.text.isEmpty()) {
            out += "/>\r\n";
          } else {
            out += '>';
            AppendEscaped(out, pending.text, false);
            out += "</";
            AppendEscaped(out, pending.name, false);
            out += ">\r\n";
          }
          pending = Pending{};
        } else {
          out.append(static_cast<size_t>(depth), '\t');
          out += "</";
          AppendEscaped(out, reader.qualifiedName().toString(), false);
          out += ">\r\n";
        }
        break;
      default:  // declaration, comments, processing instructions, DTD: not kept
        break;
    }
  }
  // atEnd() is also true after a parse error, so the loop can stop with half a document in `out`.
  if (reader.hasError()) return std::nullopt;
  return out;
}

std::optional<std::string> EncodeSerz(std::string_view xml) {
  const std::optional<std::string> text = CanonicalXml(xml);
  if (!text) return std::nullopt;
  // The worst-case compressed length. compress2 takes `size` as the room available and overwrites
  // it with the length used, to which `out` is then cut.
  uLongf size = compressBound(static_cast<uLong>(text->size()));
  std::string out(kMagic);
  out.resize(kMagic.size() + size);
  if (compress2(reinterpret_cast<Bytef*>(out.data() + kMagic.size()), &size,
                reinterpret_cast<const Bytef*>(text->data()), static_cast<uLong>(text->size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return std::nullopt;
  out.resize(kMagic.size() + size);
  return out;
}

std::optional<std::string> DecodeSerz(std::string_view bytes) {
  if (!IsBinary(bytes)) return std::nullopt;
  const std::string_view packed = bytes.substr(kMagic.size());
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  std::string text;
  std::vector<char> chunk(1 << 16);
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
    zs.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    // The last round seldom fills the chunk; avail_out tells how much of it is unused.
    text.append(chunk.data(), chunk.size() - zs.avail_out);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // input ended early
  }
  // Bytes left over after the end of the zlib stream are refused, as is a stream that never
  // reaches its end.
  const bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (!complete) return std::nullopt;
  return CanonicalXml(text);
}

}  // namespace serz
