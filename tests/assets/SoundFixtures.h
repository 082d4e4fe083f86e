#pragma once
// Coaches and wagons in the converter's layout for the Update Sounds tests, and readers
// of the values those commands write.
#include <string>
#include <vector>

#include "assets/BlueprintText.h"
#include "assets/StockTextFixtures.h"

namespace soundfixtures {

inline const std::string kGeneric = "Audio\\RailVehicles\\Wagons\\Wagon Generic Sound.xml";
inline const std::string kOldGeneric = "Audio\\RailVehicles\\Wagons\\Wagon Sound.xml";

inline std::string Bogie(const std::string& value) { return Element("BogieAudioControlName", value); }
inline std::string SoundChild(const std::string& name, const std::string& sound) {
  return stockfixtures::Child(name, sound, 0.0);
}
inline const std::string kEmptyChildren = "\t\t\t<Children/>\r\n";

// A coach or wagon blueprint whose body is `parts` in order.
inline std::string Vehicle(const std::vector<std::string>& parts) {
  std::string body = Element("Name", "Stock");
  for (const std::string& p : parts) body += p;
  return Blueprint("cWagonBlueprint", body);
}

// The value of the first element `tag` at or after `from` (a plain search).
inline std::string ValueOf(const std::string& xml, const std::string& tag, size_t from = 0) {
  const size_t open = xml.find("<" + tag, from);
  if (open == std::string::npos) return "<none>";
  const size_t start = xml.find('>', open) + 1;
  return xml.substr(start, xml.find("</" + tag.substr(0, tag.find(' ')), start) - start);
}
// The sound blueprint of the child named `name`; "<none>" without such a child.
inline std::string ChildSound(const std::string& xml, const std::string& name) {
  const size_t child = xml.find(">" + name + "</ChildName>");
  return child == std::string::npos ? "<none>" : ValueOf(xml, "BlueprintID d:type", child);
}
inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace soundfixtures
