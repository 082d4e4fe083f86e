#pragma once
// Names a user types (a consist's, a marker's, a display name) on their way into a
// simulator file: in the simulator's own form of apostrophes and accented letters, with
// "&", "<" and ">" as entities, so the file stays well-formed whatever the name holds.
// Read back with DecodeXmlText, the name is the one typed.
#include <string>
#include <unordered_map>

std::string TypedTextForXml(const std::string& typed);

// Values a window reads from a simulator file, shows decoded and writes back: Shown
// gives the text to show (entities and the simulator's letter forms decoded once) and
// remembers the form the file held; Stored gives the form to write, the file's own form
// for a value still shown as read (so an untouched value is written back byte for byte)
// and otherwise the shown text encoded once by `encode`. No value is encoded twice and
// none is written raw.
class StoredTexts {
 public:
  using Encoder = std::string (*)(const std::string&);
  std::string Shown(const std::string& stored);
  std::string Stored(const std::string& shown, Encoder encode = &TypedTextForXml) const;

 private:
  std::unordered_map<std::string, std::string> stored_;  // shown text -> the file's form
};
