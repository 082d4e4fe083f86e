#pragma once
// The one way between a value of a simulator file and the text a person reads and types.
// The simulator's XML holds UTF-8 with entities; the program reads it one byte per
// character, so a value cut out of it holds the UTF-8 bytes as 1252 characters.
// XmlTextShown turns such a value into the text to show (every letter, one the code page
// lacks as its escape, and the entities decoded); TypedTextForXml turns a text a user
// typed or picked into the value to write (every letter in UTF-8, "&", "<", ">" and the
// apostrophe as entities, so the file stays well-formed whatever the name holds). Each
// gives back what the other was given. A file a simulator file names is its values so
// read, joined to their folder: a path is never decoded whole (its folder's names are no
// XML values, and a letter kept as its escape must not be read again).
#include <string>
#include <string_view>
#include <unordered_map>

std::string XmlTextShown(std::string_view value);
std::string TypedTextForXml(const std::string& typed);

// Values a window reads from a simulator file, shows decoded and writes back: Shown
// gives the text to show (XmlTextShown) and remembers the form the file held; Stored
// gives the form to write, the file's own form for a value still shown as read (so an
// untouched value is written back byte for byte) and otherwise the shown text encoded
// once by `encode`. No value is encoded twice and none is written raw.
class StoredTexts {
 public:
  using Encoder = std::string (*)(const std::string&);
  std::string Shown(const std::string& stored);
  std::string Stored(const std::string& shown, Encoder encode = &TypedTextForXml) const;

 private:
  std::unordered_map<std::string, std::string> stored_;  // shown text -> the file's form
};
