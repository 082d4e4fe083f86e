// The commands that read a name or a reference out of simulator XML (or a KML file) read
// it as a person reads it, in any script: the route's provider list, a KML placemark's
// name, a blueprint's geometry, a clone's own references, the provider correction and a
// route's folder name. Each is driven as its own tests drive it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archives/ArchiveListCommands.h"
#include "archives/ProviderCorrection.h"
#include "assets/AssetClone.h"
#include "assets/BlueprintFieldEdits.h"
#include "platform/Cp1252.h"
#include "routes/MarkerFiles.h"
#include "routes/ProviderList.h"
#include "support/ScriptNames.h"

namespace {

std::string Leaf(const std::string& tag, const std::string& value) {
  return "<" + tag + " d:type=\"cDeltaString\">" + value + "</" + tag + ">";
}

std::string Underscored(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

}  // namespace

TEST(ShownNameReaders, EveryCommandReadsANameInAnyScriptAsAPersonReadsIt) {
  struct Case {
    const char* command;
    // What the command read from a file holding `value` (`shown` as a person reads it).
    std::function<std::string(const std::string& value, const std::string& shown)> read;
    // What it must read, from the name as a person reads it.
    std::function<std::string(const std::string& shown)> expected;
  };
  const Case cases[] = {
      {"the route's provider list",
       [](const std::string& v, const std::string&) {
         const providers::NamedPairs got =
             providers::PairsOf("<RBlueprintSetPreLoad>" + Leaf("Provider", v) + Leaf("Product", v + " 2") +
                                "</RBlueprintSetPreLoad>");
         return got.pairs.size() == 1 ? got.pairs[0].provider + "|" + got.pairs[0].product : std::string("none");
       },
       [](const std::string& s) { return s + "|" + s + " 2"; }},
      {"a KML placemark's name",
       [](const std::string& v, const std::string&) {
         return markers::ReadKmlPlacemarks("<kml><Document><Placemark><name>" + v +
                                           "</name><Point><coordinates>1,2,0</coordinates></Point></Placemark>"
                                           "</Document></kml>")
             .text;
       },
       [](const std::string& s) { return "1,2," + Underscored(s) + "\r\n"; }},
      {"a blueprint's geometry",
       [](const std::string& v, const std::string&) {
         const assets::GeometryReference g = assets::GeometryOf(
             "<cEngineBlueprint>" + Leaf("GeometryID", "Veld\\" + v + "\\[00]Model") + "</cEngineBlueprint>");
         return g.reference + "|" + g.name;
       },
       [](const std::string& s) { return "Veld\\" + s + "\\[00]Model|Veld\\" + s + "\\Model"; }},
      {"a clone's own references",
       [](const std::string& v, const std::string& s) {
         std::string xml = "<R><BlueprintSetID><S><Provider>" + v + "</Provider><Product>Locos</Product></S>"
                           "</BlueprintSetID><BlueprintID>RV\\Class47\\a.xml</BlueprintID></R>";
         const int moved =
             assets::clones::RepointOwnReferences(xml, s, "Locos", "X\\Y", "X\\Z", "\\Class47\\", "\\C\\");
         return std::to_string(moved) + (xml.find("RV\\C\\a.xml") != std::string::npos ? " moved" : " stayed");
       },
       [](const std::string&) { return std::string("1 moved"); }},
      {"the provider correction",
       [](const std::string& v, const std::string& s) {
         std::string xml = Leaf("Provider", v);
         return std::to_string(archives::CorrectProvider(xml, s, "New")) + xml;
       },
       [](const std::string&) { return "1" + Leaf("Provider", "New"); }},
      {"a route's folder name",
       [](const std::string& v, const std::string&) {
         return archives::RouteNameFolder("Z:\\RW\\Content\\Routes", "r1",
                                          "<DisplayName><Localisation-cUserLocalisedString>" + Leaf("English", v) +
                                              "</Localisation-cUserLocalisedString></DisplayName>");
       },
       [](const std::string& s) { return "r1  " + s; }},
  };
  for (const scriptnames::Name& name : scriptnames::Names()) {
    SCOPED_TRACE(name.utf8);
    const std::string shown = cp1252::FromUtf8(name.utf8);
    for (const Case& c : cases) EXPECT_EQ(c.read(name.value, shown), c.expected(shown)) << c.command;
  }
}
