#pragma once
// Child entries and cab controls in the converter's layout, for the tests of the
// passenger, conductor, air-brake and engine-script commands.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/BlueprintText.h"

namespace stockfixtures {

// A single as the converter writes it: the exact value widened to a double in
// d:alt_encoding, and a short text.
inline std::string Float(const std::string& name, double value) {
  const double stored = static_cast<float>(value);
  uint64_t bits = 0;
  std::memcpy(&bits, &stored, sizeof bits);
  std::string hex;
  char byte[3];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xff));
    hex += byte;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", stored);
  return "<" + name + " d:type=\"sFloat32\" d:alt_encoding=\"" + hex + "\" d:precision=\"string\">" + text + "</" +
         name + ">\r\n";
}

// A child entry whose matrix has `values` elements, the 13th being `across`.
inline std::string Child(const std::string& name, const std::string& blueprint, double across, int values = 16) {
  std::string m;
  const double v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, across, 1.5, 3.25, 1};
  for (int i = 0; i < values; ++i) m += "\t\t\t\t\t\t\t" + Float("e", v[i]);
  return "\t\t\t\t<cEntityContainerBlueprint-sChild>\r\n"
         "\t\t\t\t\t<ChildName d:type=\"cDeltaString\">" + name + "</ChildName>\r\n"
         "\t\t\t\t\t<BlueprintID>\r\n\t\t\t\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n"
         "\t\t\t\t\t\t\t<BlueprintSetID>\r\n\t\t\t\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
         "\t\t\t\t\t\t\t\t\t<Provider d:type=\"cDeltaString\">Veld</Provider>\r\n"
         "\t\t\t\t\t\t\t\t\t<Product d:type=\"cDeltaString\">Crew</Product>\r\n"
         "\t\t\t\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t\t\t\t</BlueprintSetID>\r\n"
         "\t\t\t\t\t\t\t<BlueprintID d:type=\"cDeltaString\">" + blueprint + "</BlueprintID>\r\n"
         "\t\t\t\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t\t\t</BlueprintID>\r\n"
         "\t\t\t\t\t<Matrix>\r\n\t\t\t\t\t\t<cHcRMatrix4x4>\r\n\t\t\t\t\t\t\t<Element>\r\n" + m +
         "\t\t\t\t\t\t\t</Element>\r\n\t\t\t\t\t\t</cHcRMatrix4x4>\r\n\t\t\t\t\t</Matrix>\r\n"
         "\t\t\t\t</cEntityContainerBlueprint-sChild>\r\n";
}

inline std::string Children(const std::string& entries) {
  return "\t\t\t<Children>\r\n" + entries + "\t\t\t</Children>\r\n";
}

// A cab control with an interface element of `leverKind` (none when empty) and its
// animation name (no AnimationName element when empty).
inline std::string Control(const std::string& name, const std::string& leverKind, const std::string& animation) {
  std::string c = "\t\t\t\t<cControlContainerBlueprint-cControlValue>\r\n"
                   "\t\t\t\t\t<ControlName d:type=\"cDeltaString\">" + name + "</ControlName>\r\n"
                   "\t\t\t\t\t<ApplyToConsist d:type=\"cDeltaString\">eFalse</ApplyToConsist>\r\n";
  if (!leverKind.empty()) {
    c += "\t\t\t\t\t<InterfaceElements>\r\n\t\t\t\t\t\t<cControlContainerBlueprint-" + leverKind + ">\r\n";
    if (!animation.empty())
      c += "\t\t\t\t\t\t\t<AnimationName d:type=\"cDeltaString\">" + animation + "</AnimationName>\r\n";
    c += "\t\t\t\t\t\t\t<Minimum d:type=\"cDeltaString\">low</Minimum>\r\n"
         "\t\t\t\t\t\t</cControlContainerBlueprint-" + leverKind + ">\r\n\t\t\t\t\t</InterfaceElements>\r\n";
  }
  return c + "\t\t\t\t</cControlContainerBlueprint-cControlValue>\r\n";
}

// A control with only its name and its ApplyToConsist flag.
inline std::string FlagControl(const std::string& name, const std::string& apply) {
  return "\t\t\t\t<cControlContainerBlueprint-cControlValue>\r\n"
         "\t\t\t\t\t<ControlName d:type=\"cDeltaString\">" + name + "</ControlName>\r\n"
         "\t\t\t\t\t<ApplyToConsist d:type=\"cDeltaString\">" + apply + "</ApplyToConsist>\r\n"
         "\t\t\t\t</cControlContainerBlueprint-cControlValue>\r\n";
}

}  // namespace stockfixtures
