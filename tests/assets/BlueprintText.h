#pragma once
// Blueprint XML in the converter's layout for the asset editor's tests.
#include <string>

// A blueprint whose class element `cls` holds `body`.
inline std::string Blueprint(const std::string& cls, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n"
         "\t\t<" + cls + ">\r\n" + body + "\t\t</" + cls + ">\r\n"
         "\t</Blueprint>\r\n"
         "</cBlueprintLoader>\r\n";
}

// A localised display name with its English text and, when given, a French one.
inline std::string Named(const std::string& english, const std::string& french = "") {
  return "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n"
         "\t\t\t\t\t<English d:type=\"cDeltaString\">" + english + "</English>\r\n" +
         (french.empty() ? "" : "\t\t\t\t\t<French d:type=\"cDeltaString\">" + french + "</French>\r\n") +
         "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n";
}

inline std::string Element(const std::string& name, const std::string& value) {
  return "\t\t\t<" + name + " d:type=\"cDeltaString\">" + value + "</" + name + ">\r\n";
}

// The element that marks a rail vehicle's blueprint.
inline std::string RailVehicle() {
  return "\t\t\t<RailVehicleComponent>\r\n\t\t\t\t<cRailVehicleComponentBlueprint>\r\n"
         "\t\t\t\t\t<Mass d:type=\"sFloat32\">20</Mass>\r\n"
         "\t\t\t\t</cRailVehicleComponentBlueprint>\r\n\t\t\t</RailVehicleComponent>\r\n";
}
