#pragma once
// The converter stand-in's formats, shared by tools/serz, the demo folder generator and
// the tests.
//  - Binary form: the magic bytes "SERZ" 00 00 01 00, then the zlib-compressed XML text.
//  - XML text in the real converter's layout: first line
//    <?xml version="1.0" encoding="utf-8"?>, one element per line, one TAB per level of
//    depth, CR LF line ends, a text value on its element's line (<Name>text</Name>), an
//    empty element as <X/>, attributes in their given order, text in UTF-8.
// Every function refuses (empty result) input that is not its binary form or not
// well-formed XML, so a caller writes nothing then.
#include <optional>
#include <string>
#include <string_view>

namespace serz {

inline constexpr std::string_view kMagic{"SERZ\0\0\1\0", 8};

// True when `bytes` start with the binary form's magic.
bool IsBinary(std::string_view bytes);

// The XML text in the converter's layout; nothing when `xml` is not well-formed.
std::optional<std::string> CanonicalXml(std::string_view xml);

// The binary form of an XML text (laid out first, so decoding gives the layout).
std::optional<std::string> EncodeSerz(std::string_view xml);

// The XML text of a binary form; nothing when it is not one (no magic, truncated or
// garbled data, or content that is not well-formed XML).
std::optional<std::string> DecodeSerz(std::string_view bytes);

}  // namespace serz
