#pragma once
// A small, strict XML reader for the encoder and the check of well-formed XML: what it
// reads is handed to an XmlHandler in document order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/codec/SerzCodec.h"

namespace serz::detail {

struct Attribute {
  std::string_view name;
  std::string_view value;
};

// What the XML reader reports, in document order. The views are valid during the call;
// a text that is `lasting` stays valid until the reading ends.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // Returns whether the element takes its text. Where it does not, a run of blanks (the
  // line ends and indents between elements) is passed over unread; any other text is
  // still handed to Text, which refuses it.
  virtual bool Start(std::string_view name, const Attribute* attributes, std::size_t count, std::uint64_t offset) = 0;
  virtual void Text(std::string_view text, bool lasting, std::uint64_t offset) = 0;
  virtual void End(std::uint64_t offset) = 0;
};

// Reads the whole document, from a source in pieces or from text in memory (read where
// it lies), handing it to `handler`. Throws FormatError with the offset in the XML.
void ReadXml(Source& xml, XmlHandler& handler);
void ReadXml(std::string_view xml, XmlHandler& handler);

}  // namespace serz::detail
