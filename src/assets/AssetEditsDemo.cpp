// The asset editor's field and shape edits: a product of blueprints to list with
// "Add to List" on Assets\DemoEdits and work on with the Edit Assets menu. There are
// blueprints with and without a Category (one with only a description to put it after),
// display names with every language and with some missing, scenario values "eFalse",
// "eTrue" and another, an engine with an engine name and keys, and shapes with levels of
// detail (one with more than fifty) and emissive colours.
#include "assets/AssetEditsDemo.h"

#include <string>
#include <vector>

#include "demo/DemoWriter.h"

namespace demo {

namespace {

constexpr char kFolder[] = "Assets\\DemoEdits\\FieldEdits\\";
constexpr char kShapes[] = "DemoEdits\\FieldEdits\\Shapes\\";

// A localised block with only the languages given (the rest missing, as some
// blueprints have them).
void Partial(XmlText& x, std::string_view element, const std::vector<std::pair<std::string, std::string>>& texts,
             std::string_view key) {
  x.Open(element).Open("Localisation-cUserLocalisedString");
  for (const auto& [language, text] : texts) x.Text(language, text);
  x.Empty("Other").Text("Key", key);
  x.Close().Close();
}

struct Item {
  std::string file, name, category, scenario, shape;
  bool fullNames = true, description = true, engine = false;
};

std::string BlueprintXml(const Item& item, uint64_t seed) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open(item.engine ? "cEngineBlueprint" : "cSceneryBlueprint");
  x.Text("Name", item.name);
  if (item.fullNames) Localised(x, "DisplayName", item.name, item.name + " (fr)", MakeGuid(seed).text);
  else Partial(x, "DisplayName", {{"English", item.name}, {"German", item.name + " (de)"}}, MakeGuid(seed).text);
  if (item.description)
    Localised(x, "Description", "Demo for the Edit Assets menu: " + item.name, "", MakeGuid(seed + 1).text);
  if (!item.category.empty()) x.Text("Category", item.category == "-" ? "" : item.category);
  if (!item.scenario.empty()) x.Text("ValidInScenarios", item.scenario);
  if (item.engine) {
    x.Text("EngineType", "eDiesel").Text("EngineName", item.name);
    Localised(x, "EngineDisplayName", item.name, "", MakeGuid(seed + 2).text);
  }
  if (!item.shape.empty()) RenderComponent(x, item.shape);
  x.Close().Close();
  return x.Done();
}

// A shape with the level-of-detail distances given and `materials` materials, each with
// ambient and emissive colours far enough apart to be handled one by one.
std::string ShapeXml(const std::vector<double>& distances, int materials) {
  XmlText x;
  x.Root("cHcRGeometry");
  for (const double d : distances) x.Open("LOD").Float("e", d).Close();
  for (int m = 0; m < materials; ++m) {
    x.Open("Material").Text("Name", "material " + std::to_string(m + 1));
    x.Leaf("AmbientAsVec", {{"d:numElements", "4"}, {"d:elementType", "sFloat32"}, {"d:precision", "string"}},
           "1.0000000 1.0000000 1.0000000 1.0000000");
    x.Text("Notes", std::string(420, 'n'));
    x.Leaf("EmissiveAsVec", {{"d:numElements", "4"}, {"d:elementType", "sFloat32"}, {"d:precision", "string"}},
           "0.8000000 0.6000000 0.2000000 1.0000000");
    x.Text("Filler", std::string(420, 'f'));
    x.Close();
  }
  return x.Done();
}

}  // namespace

std::size_t WriteAssetEditCases(const fs::path& root) {
  Writer w(root);
  const std::string shapes = kShapes;
  const std::vector<Item> items = {
      {"Scenery\\Signal Box.bin", "Signal Box", "eBuildingsAndStructures", "eFalse", shapes + "[00]Signal Box"},
      {"Scenery\\Goods Shed.bin", "Goods Shed", "", "eFalse", shapes + "Goods Shed", true, true, false},
      {"Scenery\\Water Tower.bin", "Water Tower", "-", "eFalse", shapes + "Water Tower", false},
      {"Scenery\\Platform Lamp.bin", "Platform Lamp", "eBuildingsAndStructures", "eTrue", shapes + "Lamp"},
      {"Scenery\\Odd Hut.bin", "Odd Hut", "eBuildingsAndStructures", "eSometimes", shapes + "Missing Hut"},
      {"Scenery\\Bare Post.bin", "Bare Post", "", "", "", true, false, false},
      {"Locos\\Class 20.bin", "Class 20", "eDieselLocomotive", "eTrue", shapes + "Class 20", true, true, true},
  };
  uint64_t seed = 9700000;
  for (const Item& item : items) {
    w.Binary(kFolder + item.file, BlueprintXml(item, seed));
    seed += 10;
  }
  w.Binary(std::string("Assets\\") + kShapes + "Signal Box.GeoPcDx", ShapeXml({100, 500, 1000}, 3));
  w.Binary(std::string("Assets\\") + kShapes + "Goods Shed.GeoPcDx", ShapeXml({1000, 550, 100}, 1));
  w.Binary(std::string("Assets\\") + kShapes + "Water Tower.GeoPcDx", ShapeXml({250, 250}, 0));
  w.Binary(std::string("Assets\\") + kShapes + "Lamp.GeoPcDx", ShapeXml({}, 2));
  std::vector<double> many;
  for (int i = 1; i <= 51; ++i) many.push_back(i * 20.0);
  w.Binary(std::string("Assets\\") + kShapes + "Class 20.GeoPcDx", ShapeXml(many, 1));
  return 0;
}

namespace {

const Cases kAssetEdits{62, [](const fs::path& root) { return WriteAssetEditCases(root); }};

}  // namespace

}  // namespace demo
