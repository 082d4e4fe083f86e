#pragma once
// Locomotives in the converter's layout for the tests of the locomotive sound and cab
// occlusion commands, and readers of what those commands write.
#include <string>
#include <vector>

#include "assets/BlueprintText.h"
#include "assets/SoundFixtures.h"
#include "assets/StockTextFixtures.h"

namespace locofixtures {

inline const std::string kDiesel = "Audio\\RailVehicles\\Diesel\\";

// The parts of a locomotive, in the order they are written; each holds the anchors a
// command searches unless a test takes them out.
struct LocoParts {
  std::string remapper = Element("IntermediateRemapper", "Std") + Element("ExpertRemapper", "Std_Expert");
  std::string bogie = soundfixtures::Bogie("Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\BG_Modern");
  std::vector<std::string> controls = {stockfixtures::FlagControl("Regulator", "eFalse"),
                                       stockfixtures::FlagControl("Reverser", "eFalse"),
                                       stockfixtures::FlagControl("Horn", "eFalse")};
  std::vector<std::string> children = {};
  std::string extra = {};  // after the child list
};

// A Class `nn` locomotive (37 or 47): a horn child and the old engine sound child.
inline LocoParts Class(int nn) {
  LocoParts p;
  const std::string cls = "Class " + std::to_string(nn);
  p.children = {stockfixtures::Child("Horn", kDiesel + cls + "\\" + cls + " Horn Sound.xml", 0.5),
                stockfixtures::Child("EngineSound", kDiesel + cls + "\\" + cls + " Engine Sound.xml", 0.25),
                stockfixtures::Child("Exhaust", "RailVehicles\\Diesel\\Exhaust.xml", 0.0)};
  return p;
}

inline std::string Loco(const LocoParts& p) {
  std::string controls = "\t\t\t<ControlValues>\r\n";
  for (const std::string& c : p.controls) controls += c;
  controls += "\t\t\t</ControlValues>\r\n";
  std::string children = "\t\t\t<Children>\r\n";
  for (const std::string& c : p.children) children += c;
  children += "\t\t\t</Children>\r\n";
  return Blueprint("cEngineBlueprint",
                   Element("Name", "Loco") + p.remapper + p.bogie + controls + children + p.extra);
}

// The texts between each "<open" and the ">" after it … "</close" in `xml` from `from` to
// `to`: the values of the elements named by the tag prefix.
inline std::vector<std::string> Values(const std::string& xml, const std::string& open, size_t from = 0,
                                       size_t to = std::string::npos) {
  std::vector<std::string> values;
  for (size_t at = xml.find("<" + open, from); at != std::string::npos && at < to;
       at = xml.find("<" + open, at + 1)) {
    const size_t start = xml.find('>', at) + 1;
    values.push_back(xml.substr(start, xml.find("</", start) - start));
  }
  return values;
}
// The sixteen matrix values of the child named `name`; empty without such a child.
inline std::vector<std::string> MatrixOf(const std::string& xml, const std::string& name) {
  const size_t child = xml.find(">" + name + "</ChildName>");
  if (child == std::string::npos) return {};
  const size_t element = xml.find("<Element>", child);
  return Values(xml, "e ", element, xml.find("</Element>", element));
}
inline std::vector<std::string> ChildNames(const std::string& xml) { return Values(xml, "ChildName"); }
inline std::vector<std::string> ControlNames(const std::string& xml) { return Values(xml, "ControlName"); }
// The ApplyToConsist value of the control `name`.
inline std::string AppliesToConsist(const std::string& xml, const std::string& name) {
  return soundfixtures::ValueOf(xml, "ApplyToConsist", xml.find(">" + name + "</ControlName>"));
}
// The value of the first element `tag` after the child named `name`.
inline std::string ChildValue(const std::string& xml, const std::string& name, const std::string& tag) {
  const size_t child = xml.find(">" + name + "</ChildName>");
  return child == std::string::npos ? "<none>" : soundfixtures::ValueOf(xml, tag, child);
}

}  // namespace locofixtures
