#pragma once
// The node tree of a parse as text, node by node in document order, so that the fast
// scanner's tree and the general reader's can be compared whole (the scanner's test and
// its fuzz target).
#include <string>

#include "platform/RuntimeError.h"
#include "shell/XmlTreeScanner.h"
#include "shell/clsXMLParse.h"

namespace xmltree {

// Control bytes, bytes from 0x7F, "\" and "|" as \xNN.
inline std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\' || c == '|') {
      static const char* const kHex = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Everything a node holds, then its children; a child whose parent is not the node
// holding it is marked "(not its parent's child)".
inline void Describe(const clsNode& node, int depth, std::string& out) {
  out += std::string(static_cast<size_t>(depth), ' ') + "<" + Escaped(node.NodeName()) + "|" +
         Escaped(node.NodeKey()) + "|" + Escaped(node.NodeCharacters()) + "|";
  if (node.NodeAttributes()) {
    for (const auto& attribute : *node.NodeAttributes())
      out += Escaped(attribute->AttribName()) + "=" + Escaped(attribute->AttribValue()) + "|";
  }
  out += "\n";
  if (node.ChildNodes()) {
    for (const auto& child : *node.ChildNodes()) {
      if (child->ParentNode().get() != &node) out += "(not its parent's child)\n";
      Describe(*child, depth + 1, out);
    }
  }
}

inline std::string Describe(const clsXMLParse& parser) {
  std::string out;
  if (parser.DocumentNode()) Describe(*parser.DocumentNode(), 0, out);
  return out;
}

// The general reader's tree, or "error: ..." with its description.
inline std::string ByReader(const std::string& xml) {
  clsXMLParse parser;
  try {
    ParseXmlTextWithReader(xml, parser);
  } catch (const RuntimeError& e) {
    return std::string("error: ") + e.what();
  }
  return Describe(parser);
}

// The scanner's tree, or "left to the reader".
inline std::string ByScanner(const std::string& xml) {
  clsXMLParse parser;
  if (!ScanXmlText(xml, parser)) return "left to the reader";
  return Describe(parser);
}

}  // namespace xmltree
