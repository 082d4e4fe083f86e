/*
 * Builds XML text from the inside out: string elements go into a blueprint reference, each
 * reference into an entity of a tile, and the tile's record into a document with declaration and
 * root. The element builders return whole lines ending in CRLF, so their results join by plain
 * concatenation. WriteBinary encodes such text and stores it as a file.
 */
#pragma once
// Simulator XML for the result grid's stock checks and tile edits: blueprint
// references, scenery and loft tiles, blueprints, written in the converter's layout.
#include <string>
#include <vector>

#include "platform/codec/SerzCodec.h"
#include "support/TempFolders.h"

namespace tilefix {

// The values go into the XML as they stand, so a caller must pass an ampersand already written as
// an entity.
struct Ref {
  std::string provider, product, path;
};

// `depth` must not be negative: the cast would turn it into a huge length.
inline std::string Indent(int depth) { return std::string(static_cast<size_t>(depth), '\t'); }

inline std::string Text(int depth, const std::string& tag, const std::string& value) {
  return Indent(depth) + "<" + tag + " d:type=\"cDeltaString\">" + value + "</" + tag + ">\r\n";
}

// An absolute blueprint reference element.
inline std::string Reference(int depth, const std::string& element, const Ref& r) {
  // At depth 3, Provider and Product get seven tabs and the inner BlueprintID five.
  return Indent(depth) + "<" + element + ">\r\n" + Indent(depth + 1) + "<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n" +
         Indent(depth + 2) + "<BlueprintSetID>\r\n" + Indent(depth + 3) + "<iBlueprintLibrary-cBlueprintSetID>\r\n" +
         Text(depth + 4, "Provider", r.provider) + Text(depth + 4, "Product", r.product) + Indent(depth + 3) +
         "</iBlueprintLibrary-cBlueprintSetID>\r\n" + Indent(depth + 2) + "</BlueprintSetID>\r\n" +
         Text(depth + 2, "BlueprintID", r.path) + Indent(depth + 1) + "</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n" +
         Indent(depth) + "</" + element + ">\r\n";
}

inline std::string Document(const std::string& root, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
         " xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n" + body + "</" + root + ">\r\n";
}

// A tile: one entity of `entityClass` per reference.
inline std::string Tile(const std::vector<Ref>& refs, const std::string& entityClass = "cDynamicEntity") {
  std::string body = "\t<Record>\r\n";
  int id = 1001;
  for (const Ref& r : refs) {
    // Ids count up from 1001, so equal references still become separate entities.
    body += "\t\t<" + entityClass + " d:id=\"" + std::to_string(id++) + "\">\r\n";
    body += Reference(3, "BlueprintID", r);
    body += Text(3, "Name", "entity");
    body += "\t\t</" + entityClass + ">\r\n";
  }
  return Document("cRecordSet", body + "\t</Record>\r\n");
}

inline void WriteBinary(const std::filesystem::path& file, const std::string& xml) {
  TempFolders::WriteFile(file, serz::Encode(xml));
}

}  // namespace tilefix
