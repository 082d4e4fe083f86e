// The asset editor's reskin clones: a product to list with "Add to List" on
// Assets\DemoReskin and clone with "Clone Scenery for ReSkinning". A station house whose
// shape names textures in its own Textures folder (with winter, normal-map and night
// variants beside one of them), textures reached through "..\" steps (two steps, and
// three anchored on the product's folder name) and one texture that exists nowhere, for
// the report; a sign board that uses one texture of its own; and a procedural fence,
// which cannot be cloned for reskinning.
#include "assets/ReskinDemo.h"

#include <string>
#include <vector>

#include "demo/DemoWriter.h"

namespace demo {

namespace {

constexpr char kProduct[] = "Assets\\DemoReskin\\Scenery\\";
constexpr char kId[] = "DemoReskin\\Scenery\\";

std::string BlueprintXml(const std::string& cls, const std::string& name, const std::string& geometryId,
                         uint64_t seed) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open(cls);
  x.Text("Name", name);
  Localised(x, "DisplayName", name, name + " (fr)", MakeGuid(seed).text);
  x.Text("Category", "eBuildingsAndStructures");
  RenderComponent(x, geometryId);
  x.Close().Close();
  return x.Done();
}

// A shape with one material for each list of texture names.
std::string ShapeXml(const std::vector<std::vector<std::string>>& materials, uint64_t seed) {
  XmlText x;
  x.Root("cHcRGeometry").Open("Materials");
  for (const std::vector<std::string>& names : materials) {
    x.Open("cMaterial", {{"d:id", std::to_string(EntityId(seed++))}});
    x.Text("Name", "material").Text("Shader", "TrainBasicObjectDiffuse.fx");
    x.Open("TextureByName");
    for (const std::string& n : names) x.Text("e", n);
    x.Close().Close();
  }
  x.Close().Leaf("Owner", {{"d:type", "cDeltaString"}}, "demo");
  return x.Done();
}

std::string TextureXml(const std::string& name) {
  XmlText x;
  x.Root("cTextureFile").Text("Name", name);
  x.Integer("Width", "sUInt32", 4).Integer("Height", "sUInt32", 4);
  x.Text("Format", "HC_IMAGE_FORMAT_COMPRESSED");
  x.Open("Data").Leaf("d:blob", {{"d:size", "8"}}, "E0071F000055AAFF").Close();
  return x.Done();
}

}  // namespace

std::size_t WriteReskinCases(const fs::path& root) {
  Writer w(root);
  const std::string product = kProduct, id = kId;

  const std::string house = "Buildings\\StationHouse\\";
  w.Binary(product + house + "station_house.bin",
           BlueprintXml("cSceneryBlueprint", "Station House", id + house + "[00]station_house", 9710000));
  w.Binary(product + house + "station_house.GeoPcDx",
           ShapeXml({{"[00]Textures\\walls", "[00]..\\..\\Common\\Textures\\slate_roof"},
                     {"[00]..\\..\\..\\Scenery\\Common\\Textures\\bricks", "[00]Textures\\station_sign"}},
                    9710010));
  for (const char* t : {"walls", "walls_Wi", "walls_nm", "wallsnight"})
    w.Binary(product + house + "Textures\\" + t + ".TgPcDx", TextureXml(t));
  for (const char* t : {"slate_roof", "bricks"})
    w.Binary(product + "Common\\Textures\\" + t + ".TgPcDx", TextureXml(t));

  const std::string board = "Signs\\Board\\";
  w.Binary(product + board + "board.bin", BlueprintXml("cSceneryBlueprint", "Sign Board", id + board + "[00]board",
                                                       9710020));
  w.Binary(product + board + "board.GeoPcDx", ShapeXml({{"[00]Textures\\board_face"}}, 9710030));
  for (const char* t : {"board_face", "board_face_nm"})
    w.Binary(product + board + "Textures\\" + t + ".TgPcDx", TextureXml(t));

  const std::string fence = "Procedural\\Fences\\";
  w.Binary(product + fence + "picket_fence.bin",
           BlueprintXml("cFenceBlueprint", "Picket Fence", id + fence + "[00]picket_fence", 9710040));
  w.Binary(product + fence + "picket_fence.GeoPcDx", ShapeXml({{"[00]Textures\\picket"}}, 9710050));
  w.Binary(product + fence + "Textures\\picket.TgPcDx", TextureXml("picket"));
  return 0;
}

namespace {

const Cases kReskinCases{64, [](const fs::path& root) { return WriteReskinCases(root); }};

}  // namespace

}  // namespace demo
