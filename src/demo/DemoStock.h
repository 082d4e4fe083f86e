#pragma once
// The base world's assets: geometry, textures and sounds, locomotives, wagons and
// coaches with their blueprints, and rolling stock with child lists.
#include "platform/codec/SerzCodec.h"
#include "demo/DemoBase.h"

namespace demo {

// ---- assets ---------------------------------------------------------------------------

struct Product {
  std::string provider, name;
  std::vector<BlueprintRef> engines, wagons, scenery, track, loft;
};

inline void BrowseInformation(XmlText& x, const std::string& english, const std::string& french,
                       uint64_t seed) {
  x.Open("BrowseInformation").Open("iBrowseableBlueprint-cBrowseInformation");
  Localised(x, "DisplayName", english, french, MakeGuid(seed).text);
  Localised(x, "Description", "Demo content: " + english, "", MakeGuid(seed + 1).text);
  x.Close().Close();
}

inline void RenderComponent(XmlText& x, const std::string& geometryId) {
  x.Open("RenderComponent").Open("iBlueprintRenderComponent-cBlueprintRenderComponent");
  x.Text("GeometryID", geometryId).Text("CollisionGeometryID", "");
  x.Bool("ViewInCab", false);
  x.Close().Close();
}

// A geometry file naming its texture, and the texture it names.
// `seasons` names the seasonal variants ("_Wi", …) written beside the texture.
inline void GeometryAndTexture(Writer& w, const std::string& productFolder, const std::string& stem,
                        const std::vector<std::string>& seasons = {}) {
  const std::string folder = FolderOf(stem);
  const std::string name = NameOf(stem);
  XmlText geo;
  geo.Root("cHcRGeometry").Open("Materials").Open("cMaterial", {{"d:id", std::to_string(EntityId(Hash(stem)))}});
  geo.Text("Name", "body").Text("Shader", "TrainBasicObjectDiffuse.fx");
  geo.Open("TextureByName").Text("e", "Textures\\" + Lower(name) + "_body").Close();
  geo.Close().Close().Leaf("Owner", {{"d:type", "cDeltaString"}}, "demo");
  w.Binary(productFolder + "\\" + stem + ".GeoPcDx", geo.Done());

  XmlText tex;
  tex.Root("cTextureFile").Text("Name", Lower(name) + "_body");
  tex.Integer("Width", "sUInt32", 4).Integer("Height", "sUInt32", 4);
  tex.Text("Format", "HC_IMAGE_FORMAT_COMPRESSED");
  // One DXT1 block: rows of green, blue and two blends between them.
  tex.Open("Data").Leaf("d:blob", {{"d:size", "8"}}, "E0071F000055AAFF").Close();
  const std::string texture = tex.Done();
  w.Binary(productFolder + "\\" + folder + "\\Textures\\" + Lower(name) + "_body.TgPcDx", texture);
  for (const std::string& season : seasons)
    w.Binary(productFolder + "\\" + folder + "\\Textures\\" + Lower(name) + "_body" + season + ".TgPcDx", texture);
}

// ---- sounds -----------------------------------------------------------------------------

// A sound proxy (below the assets root, without its ".proxyxml") naming its sound files,
// and those files.
inline void SoundProxy(Writer& w, const std::string& proxy, const std::vector<std::string>& sounds) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cAudioProxy>\r\n";
  for (const std::string& sound : sounds) {
    text += "\t<Pathname>\r\n\t\t<Filename d:type=\"cDeltaString\">" + sound + "</Filename>\r\n\t</Pathname>\r\n";
    w.Bytes("Assets\\" + sound, "RIFF demo sound\r\n");
  }
  w.Bytes("Assets\\" + proxy + ".proxyxml", text + "</cAudioProxy>\r\n");
}

// An audio blueprint whose sound components name `proxies` (below the assets root).
inline std::string AudioXml(const std::string& item, const std::vector<std::string>& proxies) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cAudioBlueprint");
  x.Text("Name", item);
  for (const std::string& proxy : proxies) x.Open("SoundComponent").Text("ProxyName", proxy).Close();
  return x.Done();
}

// A track-sound blueprint naming its rumble, tingle, junction and derailment proxies.
inline std::string TrackSoundXml(const std::string& item, const std::string& folder) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cTrackSoundBlueprint");
  x.Text("Name", item);
  for (const char* name : {"Rumble", "Tingle", "Junction", "Derailment"})
    x.Text(std::string(name) + "AudioControlName", folder + name);
  return x.Done();
}

// The files a locomotive refers to beside its blueprint and geometry, below the assets
// root: `folder` is the loco's own folder (ending in "\\").
struct EngineFiles {
  std::string folder;
  std::string numbers() const { return folder + "Numbers"; }            // .dcsv, present
  std::string bogieAudio() const { return folder + "Audio\\Bogie & Frame"; }  // .proxyxml, held encoded
  std::string script() const { return folder + "Scripts\\Engine"; }     // .lua or compiled .out
};

// The component that makes a blueprint a rail vehicle (what "Rolling stock only" looks for).
inline void RailVehicleComponent(XmlText& x) {
  x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint").Close().Close();
}

// The parts of a locomotive's blueprint that vary from engine to engine. Every demo
// engine is written by EngineBody: the elements a simulator engine blueprint holds, in
// its order (the physics window reads them in that order, each from where the one before
// it ended), so each opens there with its values, its engine simulation and its curves.
struct EngineParts {
  std::string provider, product;
  std::string numbers;                   // NumberingList's CsvFile (below Assets, no extension)
  BlueprintRef coupling;                 // both couplings (an empty path: none named)
  double mass = 126.0, maxSpeed = 75.0;
  std::string bogieAudio;                // BogieAudioControlName ("" none)
  std::string engineType = "Diesel";
  std::string geometry;                  // GeometryID (below Assets, no extension)
  std::vector<std::string> animations;   // AnimSet's AnimationName values (below Assets)
  BlueprintRef simulation;               // the engine simulation blueprint
  std::function<void(XmlText&)> controls;  // ControlValues' entries (none: a regulator)
  std::function<void(XmlText&)> children;  // the container's Children entries (none: an empty list)
  std::string script;                    // ScriptComponent's Name ("": an empty name)
  std::function<void(XmlText&)> extra;     // written after the cargo
};

// A reference naming nothing: its provider and product, an empty blueprint.
inline BlueprintRef NoBlueprint(const std::string& provider, const std::string& product) {
  return {provider, product, ""};
}

// The rail-vehicle component every locomotive and wagon blueprint opens with: numbers,
// couplings, mass and speed, the running values, the bogies and the sound remappers.
struct RailVehicleParts {
  const std::string& provider;
  const std::string& product;
  const std::string& numbers;
  const BlueprintRef& coupling;
  double mass, maxSpeed;
  const std::string& bogieAudio;  // "" none
};
inline void RailVehicleBody(XmlText& x, const RailVehicleParts& e) {
  x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint");
  x.Open("NumberingList").Open("cCSVContainer").Text("CsvFile", e.numbers).Close().Close();
  AbsoluteBlueprintId(x, "FrontCouplingBlueprintID", e.coupling);
  AbsoluteBlueprintId(x, "RearCouplingBlueprintID", e.coupling);
  x.Float("Mass", e.mass).Float("MaxPermittedSpeed", e.maxSpeed);
  x.Float("EaseOfDerailment", 1.0).Float("FrontPivotX", 0.0).Float("FrontPivotY", 7.2);
  x.Float("BackPivotX", 0.0).Float("BackPivotY", -7.2).Float("CollisionCentreX", 0.0).Float("CollisionCentreY", 2.0);
  x.Float("CollisionWidth", 2.7).Float("CollisionHeight", 3.9).Float("CollisionLength", 21.4);
  x.Float("DragCoefficient", 0.0012).Float("RollingFrictionCoefficient", 0.002);
  x.Float("DryFriction", 0.33).Float("WetFriction", 0.2).Float("SnowFriction", 0.15).Float("SandFrictionMultiplier", 1.3);
  x.Open("Bogey");
  for (const double pivot : {7.2, -7.2}) {
    x.Open("cBogeyEntry").Float("BogeyPivotX", 0.0).Float("BogeyPivotY", pivot);
    AbsoluteBlueprintId(x, "BogeyBlueprint", NoBlueprint(e.provider, e.product));
    x.Close();
  }
  x.Close();
  x.Text("StopgoRemapper", "eStandard").Text("IntermediateRemapper", "eStandard").Text("ExpertRemapper", "eStandard");
  if (!e.bogieAudio.empty()) x.Text("BogieAudioControlName", e.bogieAudio);
  x.Close().Close();
}

// The body of an open cEngineBlueprint after its name and browse information.
inline void EngineBody(XmlText& x, const EngineParts& e) {
  RailVehicleBody(x, {e.provider, e.product, e.numbers, e.coupling, e.mass, e.maxSpeed, e.bogieAudio});
  x.Text("EngineType", e.engineType).Bool("DriverPresent", true);
  for (const char* part : {"HeadOutCameraBlueprint", "PrimaryNamedTextureSet", "SecondaryNamedTextureSet"})
    AbsoluteBlueprintId(x, part, NoBlueprint(e.provider, e.product));
  x.Open("RenderComponent").Open("iBlueprintRenderComponent-cBlueprintRenderComponent");
  x.Text("GeometryID", e.geometry).Text("CollisionGeometryID", "").Bool("ViewInCab", false);
  x.Bool("Pickable", true).Text("ShadowType", "eShadowType_Shape").Bool("HeatHaze", false).Text("TexText", "");
  x.Close().Close();
  x.Empty("ProjectedLightElement");
  x.Open("DetailLevelGenerationRange").Integer("HighestLevel_1isHighest", "sInt32", 1);
  x.Integer("LowestLevel_10isLowest", "sInt32", 10).Close();
  if (e.animations.empty()) {
    x.Empty("AnimSet");
  } else {
    x.Open("AnimSet");
    for (const std::string& animation : e.animations) x.Text("AnimationName", animation);
    x.Close();
  }
  x.Open("EngineSimulationContainer").Open("cEngineSimContainer");
  AbsoluteBlueprintId(x, "EngineSimFile", e.simulation);
  x.Close().Close();
  for (const char* cab : {"ControlContainerComponent", "CarriageInteriorInterface"}) {
    x.Open(cab).Integer("NumberOfCabs", "sInt32", 2);
    AbsoluteBlueprintId(x, "InteriorCamera", NoBlueprint(e.provider, e.product));
    AbsoluteBlueprintId(x, "CabOcclusion", NoBlueprint(e.provider, e.product));
    x.Close();
  }
  x.Open("ControlValues");
  if (e.controls) {
    e.controls(x);
  } else {
    x.Open("cControlContainerBlueprint-cControlValue").Text("ControlName", "Regulator");
    x.Float("DefaultValue", 0.0).Float("MinimumValue", 0.0).Float("MaximumValue", 1.0).Close();
  }
  x.Close();
  x.Open("ContainerComponent").Open("cEntityContainerBlueprint");
  if (e.children) {
    x.Open("Children");
    e.children(x);
    x.Close();
  } else {
    x.Empty("Children");
  }
  x.Close().Close();
  x.Open("ScriptComponent").Open("cScriptComponentBlueprint").Text("Name", e.script).Close().Close();
  x.Open("CargoComponent").Open("cCargoComponentBlueprint");
  x.Float("Capacity", e.engineType == "Electric" ? 0.0 : 5000.0);
  x.Text("BulkFreightType", e.engineType == "Steam" ? "eCoal" : "eDiesel").Text("AnimationID", "");
  AbsoluteBlueprintId(x, "CargoBlueprintID", NoBlueprint(e.provider, e.product));
  x.Close().Close();
  if (e.extra) e.extra(x);
}

// The bogie sound of a demo wagon or coach, and the simulator's sounds its "Wagon Sound"
// child names (the sound commands of the asset editor replace them).
inline const std::string kDemoBogieSound = "Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\BG_Modern";
inline const std::string kDemoWagonSound = "Audio\\RailVehicles\\Wagons\\Wagon Generic Sound.xml";
inline const std::string kDemoCoachSound = "Audio\\RailVehicles\\Passenger\\Coach Sound.xml";

// The parts of a wagon's or coach's blueprint that vary from one to another. Every demo
// wagon is written by WagonBody: the elements a simulator wagon blueprint holds, in its
// order: the rail-vehicle component with its bogie sound, the wagon type, shape, cargo and
// a container component whose child list begins with the "Wagon Sound" child; the
// container closes the wagon unless a script component follows it.
struct WagonParts {
  std::string provider, product;
  std::string numbers;                   // NumberingList's CsvFile (below Assets, no extension)
  BlueprintRef coupling;                 // both couplings (an empty path: none named)
  double mass = 25.5, maxSpeed = 75.0;
  std::string bogieAudio = kDemoBogieSound;  // BogieAudioControlName
  bool passenger = false;                // a coach: WagonType ePassenger, the coach sound
  std::string geometry;                  // GeometryID (below Assets, no extension)
  std::function<void(XmlText&)> cargo;   // the cargo component's entries (none: no capacity)
  // The "Wagon Sound" child: the simulator's wagon or coach sound, unless `noSound`; then
  // `children`, the other entries; no entry at all gives an empty list, <Children/>.
  bool noSound = false;
  std::function<void(XmlText&)> children;
  std::string script;                    // ScriptComponent's Name ("": no script component)
};

// The body of an open cWagonBlueprint after its name and browse information.
inline void WagonBody(XmlText& x, const WagonParts& v) {
  RailVehicleBody(x, {v.provider, v.product, v.numbers, v.coupling, v.mass, v.maxSpeed, v.bogieAudio});
  x.Text("WagonType", v.passenger ? "ePassenger" : "eFreight");
  x.Open("RenderComponent").Open("iBlueprintRenderComponent-cBlueprintRenderComponent");
  x.Text("GeometryID", v.geometry).Text("CollisionGeometryID", "").Bool("ViewInCab", false);
  x.Bool("Pickable", true).Text("ShadowType", "eShadowType_Shape").Bool("HeatHaze", false).Text("TexText", "");
  x.Close().Close();
  x.Empty("ProjectedLightElement");
  x.Open("DetailLevelGenerationRange").Integer("HighestLevel_1isHighest", "sInt32", 1);
  x.Integer("LowestLevel_10isLowest", "sInt32", 10).Close();
  x.Empty("AnimSet");
  x.Open("CargoComponent").Open("cCargoComponentBlueprint");
  if (v.cargo) v.cargo(x);
  else x.Empty("CargoDef");
  x.Close().Close();
  x.Open("ContainerComponent").Open("cEntityContainerBlueprint");
  if (v.noSound && !v.children) {
    x.Empty("Children");
  } else {
    x.Open("Children");
    if (!v.noSound) {
      x.Open("cEntityContainerBlueprint-sChild").Text("ChildName", "Wagon Sound");
      AbsoluteBlueprintId(x, "BlueprintID",
                          {"Kuju", "RailSimulator", v.passenger ? kDemoCoachSound : kDemoWagonSound});
      x.Open("Matrix").Open("cHcRMatrix4x4").Open("Element");
      for (const double e : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 1.0})
        x.Float("e", e);
      x.Close().Close().Close().Close();
    }
    if (v.children) v.children(x);
    x.Close();
  }
  x.Close().Close();
  if (!v.script.empty())
    x.Open("ScriptComponent").Open("cScriptComponentBlueprint").Text("Name", v.script).Close().Close();
}

// A curve file of an engine simulation (`points` rows falling from 400 as the value rises).
inline std::string CurveFile(std::size_t points) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cCSVContainer xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
      "d:version=\"1.0\">\r\n\t<CsvItem>\r\n";
  for (std::size_t i = 0; i < points; ++i) {
    char row[200];
    std::snprintf(row, sizeof row,
                  "\t\t<cCSVItem>\r\n\t\t\t<X d:type=\"sFloat32\">%g</X>\r\n\t\t\t<Y d:type=\"sFloat32\">%g</Y>\r\n"
                  "\t\t</cCSVItem>\r\n",
                  static_cast<double>(i) * 5.0, 400.0 - static_cast<double>(i) * 400.0 / static_cast<double>(points));
    text += row;
  }
  return text + "\t</CsvItem>\r\n</cCSVContainer>\r\n";
}

// An engine simulation with the sections the physics window lists for a diesel or an
// electric, its three curves below `curves` (below Assets, ending in "\\"), and the curve
// files themselves.
inline std::string EngineSimXml(Writer& w, const std::string& name, const std::string& curves,
                                const std::string& script = "", bool steam = false) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineSimBlueprint");
  x.Text("Name", name);
  x.Open("EngineSimComponent").Open("cEngineSimComponentBlueprint");
  x.Open("LocoBrakeAssembly").Text("EquipmentType", "eAirBrake").Float("MaxForcePercentOfVehicleWeight", 80.0).Close();
  x.Open("TrainBrakeAssembly").Text("EquipmentType", "eAirBrake").Float("MaxForcePercentOfVehicleWeight", 70.0).Close();
  auto curve = [&](const char* section, const std::string& file, std::size_t points) {
    x.Open(section).Open("cCSVContainer").Text("CsvFile", curves + file).Close().Close();
    w.Bytes("Assets\\" + curves + file + ".dcsv", CurveFile(points));
  };
  if (steam) {
    // A steam engine's brake control holds its hand brake; its curves are the steam set.
    x.Open("Control").Text("CabControlName", "TrainBrakeControl");
    x.Open("HandBrake").Float("MaxForce", 60.0).Close().Close();
    x.Float("MaxPower", 0.9).Float("MaxForce", 150.0);
    curve("TractiveEffortVsCutoff", "TractiveEffortVsCutoff", 21);
    curve("TractiveEffortLinearVsSpeed", "TractiveEffortLinearVsSpeed", 21);
    curve("ConditionChangeVsTemp", "ConditionChangeVsTemp", 11);
    curve("BurnRateVsSteamUsageRate", "BurnRateVsSteamUsageRate", 21);
  } else {
    x.Float("MaxPower", 2.2).Float("MaxForce", 409.0).Float("MaxBrakingForce", 210.0);
    curve("TractiveForceVSpeed", "TractiveEffortVsSpeed", 21);
    curve("TractiveEffortVThrottle", "TractiveEffortVsThrottle", 11);
    x.Open("AirSystem").Text("HasLowPressureTest", "eFalse").Float("MinAirPressure", 60.0).Close();
    curve("BrakeEffortVsSpeed", "DynamicBrakeEffortVsSpeed", 21);
    x.Open("PowerUnit").Float("IdleRPM", 450.0).Float("MaxRpm", 1000.0).Close();
  }
  x.Close().Close();
  if (!script.empty())
    x.Open("ScriptComponent").Open("cScriptComponentBlueprint").Text("Name", script).Close().Close();
  return x.Done();
}

inline std::string EngineXml(const Product& p, const std::string& loco, const std::string& path,
                      const BlueprintRef& sim, uint64_t seed, const EngineFiles& files,
                      const BlueprintRef& child, const std::vector<std::string>& animations = {},
                      const std::function<void(XmlText&)>& extra = {}) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineBlueprint");
  x.Text("Name", loco + " " + p.name);
  BrowseInformation(x, loco + " (" + p.provider + ")", "Locomotive " + loco + " \xc3\xa9" "dition d\xc3\xa9mo",
                    seed);
  // What the file reports walk: present, missing and encoded references, children (the
  // first one empty), a script; the children are also what a dead copy leaves out.
  EngineParts e;
  e.provider = p.provider;
  e.product = p.name;
  e.numbers = files.numbers();
  e.coupling = {p.provider, p.name, "RailVehicles\\Couplings\\Buckeye.xml"};
  e.bogieAudio = files.bogieAudio();
  e.engineType = seed % 2 ? "Electric" : "Diesel";
  e.geometry = p.provider + "\\" + p.name + "\\" + WithoutExtension(path);
  e.animations = animations;
  e.simulation = sim;
  e.children = [&](XmlText& c) {
    c.Open("cEntityContainerBlueprint-sChild").Text("ChildName", "Unused");
    AbsoluteBlueprintId(c, "BlueprintID", {p.provider, p.name, ""});
    c.Close();
    c.Open("cEntityContainerBlueprint-sChild").Text("ChildName", "Lamp");
    AbsoluteBlueprintId(c, "BlueprintID", child);
    c.Close();
    // The engine's child objects that a dead copy leaves out: no blueprint of their own,
    // their shape in a render component.
    for (const char* object : {"Cab light", "Exhaust"}) {
      c.Open("cEntityContainerBlueprint-sChild").Text("ChildName", object);
      AbsoluteBlueprintId(c, "BlueprintID", NoBlueprint(p.provider, p.name));
      RenderComponent(c, p.provider + "\\" + p.name + "\\" + WithoutExtension(path) + "_" + Lower(object));
      c.Close();
    }
  };
  e.script = files.script();
  e.extra = extra;
  EngineBody(x, e);
  return x.Done();
}

inline std::string WagonXml(const Product& p, const std::string& wagon, const std::string& path,
                     uint64_t seed) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cWagonBlueprint");
  x.Text("Name", wagon + " " + p.name);
  BrowseInformation(x, wagon + " wagon (" + p.provider + ")", "", seed);
  WagonParts v;
  v.provider = p.provider;
  v.product = p.name;
  v.coupling = NoBlueprint(p.provider, p.name);
  v.mass = 22.5;
  v.passenger = seed % 2;
  v.geometry = p.provider + "\\" + p.name + "\\" + WithoutExtension(path);
  // Cargo: an empty cargo definition or one with a capacity.
  if (seed % 2)
    v.cargo = [](XmlText& c) { c.Open("CargoDef").Open("cCargoDef").Float("Capacity", 30.0).Close().Close(); };
  // The container component closes the wagon, or a script component follows it.
  if (seed % 3 == 0) v.script = "Wagons/wagon_script";
  WagonBody(x, v);
  return x.Done();
}

inline std::string SceneryXml(const Product& p, const std::string& item, const std::string& path,
                       uint64_t seed) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cSceneryBlueprint");
  x.Text("Name", item);
  BrowseInformation(x, item, "", seed);
  x.Text("Category", "eBuildingsAndStructures");
  x.Text("ValidInScenarios", seed % 3 == 2 ? "eFalse" : "eTrue");
  RenderComponent(x, p.provider + "\\" + p.name + "\\" + WithoutExtension(path));
  return x.Done();
}

inline std::string TrackXml(const Product& p, const std::string& item, const std::string& path,
                     uint64_t seed, const std::function<void(XmlText&)>& extra = {}) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cTrackBlueprint");
  x.Text("Name", item);
  BrowseInformation(x, item, "", seed);
  x.Text("TrackType", "eStandard").Float("Gauge", 1.435);
  RenderComponent(x, p.provider + "\\" + p.name + "\\" + WithoutExtension(path));
  if (extra) extra(x);
  return x.Done();
}

inline std::string LoftXml(const Product& p, const std::string& item, uint64_t seed) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cLoftBlueprint");
  x.Text("Name", item);
  BrowseInformation(x, item, "", seed);
  x.Text("CrossSectionID", p.provider + "\\" + p.name + "\\Loft\\" + item + "_section");
  return x.Done();
}

// A blueprint of a class that carries only its name and display name (and `extra`).
inline std::string SimpleXml(std::string_view blueprintClass, const std::string& item, const std::string& english,
                      uint64_t seed, const std::function<void(XmlText&)>& extra = {}) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open(blueprintClass);
  x.Text("Name", item);
  BrowseInformation(x, english, "", seed);
  if (extra) extra(x);
  return x.Done();
}

// The kinds of blueprint the asset editor tells apart beyond engines, wagons, scenery,
// track and loft: a tender, a reskin, track, road and loft sections, a Quick Drive
// consist in PreLoad, and a file left empty.
inline void WriteMoreKinds(Writer& w, const Product& p, const std::string& folder, std::size_t index, uint64_t base,
                    const std::function<void(const std::string&, const std::string&)>& blueprint) {
  const std::string loco = "Steam" + std::to_string(index + 1);
  const std::string tender = "RailVehicles\\Steam\\" + loco + "\\Default\\Tender\\" + Lower(loco) + "_tender.xml";
  blueprint(tender, SimpleXml("cTenderBlueprint", loco + " tender", loco + " tender (" + p.provider + ")", base + 50,
                              [&](XmlText& x) {
                                RenderComponent(x, p.provider + "\\" + p.name + "\\" + WithoutExtension(tender));
                                x.Float("Mass", 48.0);
                                x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint");
                                x.Float("MaxCapacity", 9.0).Close().Close();
                              }));
  // The steam locomotive's bogies: the front one with a powered flag after its
  // animation entry, the rear one without.
  for (const bool front : {true, false}) {
    const std::string bogie = "RailVehicles\\Steam\\" + loco + "\\Default\\Bogie\\" + (front ? "FrontBogie" : "RearBogie") + ".xml";
    blueprint(bogie, SimpleXml("cBogieBlueprint", loco + (front ? " front bogie" : " rear bogie"),
                               loco + " bogie (" + p.provider + ")", base + (front ? 62 : 63), [&](XmlText& x) {
                                 x.Text("Animation", front ? "front_wheels" : "rear_wheels");
                                 if (front) x.Text("Powered", "eTrue");
                                 x.Open("Axle").Float("Radius", front ? 0.5 : 0.6).Close();
                               }));
  }
  const BlueprintRef& wagon = p.wagons[0];
  const std::string wagonName = NameOf(WithoutExtension(wagon.path));
  const std::string reskin = FolderOf(FolderOf(wagon.path)) + "\\Reskins\\" + wagonName + "_blue.xml";
  blueprint(reskin, SimpleXml("cReskinBlueprint", wagonName + " blue", wagonName + " wagon, blue livery (" + p.provider + ")",
                              base + 52, [&](XmlText& x) { AbsoluteBlueprintId(x, "ReskinAssetBlueprintID", wagon); }));
  const std::string track = "RailNetwork\\Track\\Section" + std::to_string(index + 1) + ".xml";
  blueprint(track, SimpleXml("cTrackSectionBlueprint", "Section" + std::to_string(index + 1), "Plain track section",
                             base + 54, [](XmlText& x) { x.Float("Length", 25.0); }));
  const std::string road = "RailNetwork\\Road\\Lane" + std::to_string(index + 1) + ".xml";
  blueprint(road, SimpleXml("cRoadSectionBlueprint", "Lane" + std::to_string(index + 1), "Country lane", base + 56,
                            [](XmlText& x) { x.Float("Width", 5.5); }));
  const std::string loft = "Loft\\Verge" + std::to_string(index + 1) + ".xml";
  blueprint(loft, SimpleXml("cLoftSectionBlueprint", "Verge" + std::to_string(index + 1), "Grass verge", base + 58,
                            [](XmlText& x) { x.Float("Width", 2.0); }));
  const std::string consist = "PreLoad\\" + p.name + "Consist.xml";
  blueprint(consist, SimpleXml("cConsistBlueprint", p.name + " consist", p.name + " freight (" + p.provider + ")",
                               base + 60, [&](XmlText& x) {
                                 x.Open("ConsistEntry");
                                 for (const BlueprintRef& ref : {p.engines[0], p.wagons[0], p.wagons[1]}) {
                                   x.Open("cConsistEntry");
                                   AbsoluteBlueprintId(x, "BlueprintID", ref);
                                   x.Bool("Flipped", false).Close();
                                 }
                                 x.Close();
                               }));
  w.Bytes(folder + "\\Scenery\\Buildings\\Unfinished\\unfinished.ace", "");
}

// A child entry placed by its matrix (the 13th to 15th values are its position).
inline void PlacedChild(XmlText& x, const std::string& childName, const BlueprintRef& ref, double across, double up,
                 double along) {
  x.Open("cEntityContainerBlueprint-sChild").Text("ChildName", childName);
  AbsoluteBlueprintId(x, "BlueprintID", ref);
  x.Open("Matrix").Open("cHcRMatrix4x4").Open("Element");
  for (const double v : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, across, up, along, 1.0})
    x.Float("e", v);
  x.Close().Close().Close().Close();
}

// A cab control of the control list, with its interface elements (lever kind and
// animation name) when it has a lever.
inline void CabControl(XmlText& x, const std::string& control, bool applyToConsist, const std::string& leverKind = "",
                const std::string& animation = "") {
  x.Open("cControlContainerBlueprint-cControlValue").Text("ControlName", control);
  x.Text("ApplyToConsist", applyToConsist ? "eTrue" : "eFalse");
  x.Float("Minimum", 0.0).Float("Maximum", 1.0);
  if (!leverKind.empty()) {
    x.Open("InterfaceElements").Open("cControlContainerBlueprint-" + leverKind);
    x.Text("AnimationName", animation);
    if (leverKind == "cInteriorIrregularNotchedLever") {
      x.Open("Notches");
      for (const auto& [value, notch] : std::vector<std::pair<double, std::string>>{
               {0.0, "Release"}, {0.5, "Lap"}, {1.0, "Service"}}) {
        x.Open("cControlContainerBlueprint-sNotch").Float("Value", value).Text("Name", notch).Close();
      }
      x.Close();
    }
    x.Close().Close();
  }
  x.Close();
}

// What the carriage and US diesel commands of the asset editor work on: three coaches
// named as the passenger command tells them apart (a Mk1 open, a Mk1 brake and a Mk2,
// one with an empty child list), and a US diesel with its control list (a notched
// train-brake lever), a driver, exhaust and clag children, a script, and an engine
// simulation with a script of its own.
inline void WriteCarriagesAndUsDiesel(Writer& w, const Product& p, const std::string& folder, uint64_t base,
                               const std::function<void(const std::string&, const std::string&)>& blueprint) {
  const BlueprintRef lamp{p.provider, p.name, "Scenery\\Buildings\\" + Pick(kScenery, 0) + ".xml"};
  struct Coach {
    const char* file;
    const char* english;
    bool children;
  };
  for (const Coach& c : {Coach{"mk1_bso", "Mk1 BSO coach", true}, Coach{"Mk1_BCK", "Mk1 BCK brake coach", false},
                         Coach{"Mk2_TSO", "Mk2 TSO coach", true}}) {
    const std::string path = "RailVehicles\\Passenger\\Coaches\\Default\\Coach\\" + std::string(c.file) + ".xml";
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cWagonBlueprint");
    x.Text("Name", std::string(c.file) + " " + p.name);
    BrowseInformation(x, std::string(c.english) + " (" + p.provider + ")", "", base + 70);
    RenderComponent(x, p.provider + "\\" + p.name + "\\" + WithoutExtension(path));
    x.Float("Mass", 33.5).Text("WagonType", "ePassenger");
    if (c.children) {
      x.Open("Children");
      PlacedChild(x, "TailLamp", lamp, 0.0, 1.2, -10.0);
      x.Close();
    } else {
      x.Empty("Children");
    }
    RailVehicleComponent(x);
    blueprint(path, x.Done());
    GeometryAndTexture(w, folder, WithoutExtension(path));
  }

  const std::string loco = "RailVehicles\\Diesel\\GP38\\Default\\";
  const std::string scripts = p.provider + "\\" + p.name + "\\" + loco + "Scripts\\";
  const BlueprintRef sim{p.provider, p.name, loco + "Simulation\\GP38Sim.xml"};
  blueprint(sim.path, EngineSimXml(w, "GP38 simulation", p.provider + "\\" + p.name + "\\" + loco + "Simulation\\",
                                   scripts + "GP38Audio"));
  w.Bytes("Assets\\" + scripts + "GP38Audio.lua", "-- demo engine simulation script\r\n");
  const std::string path = loco + "Engine\\gp38.xml";
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineBlueprint");
  x.Text("Name", "GP38 " + p.name);
  BrowseInformation(x, "GP38 (" + p.provider + ")", "", base + 72);
  EngineParts e;
  e.provider = p.provider;
  e.product = p.name;
  e.coupling = NoBlueprint(p.provider, p.name);
  e.mass = 113.0;
  e.maxSpeed = 65.0;
  e.geometry = p.provider + "\\" + p.name + "\\" + WithoutExtension(path);
  e.simulation = sim;
  e.controls = [](XmlText& c) {
    CabControl(c, "Regulator", false, "cInteriorLinearLever", "Throttle");
    CabControl(c, "TrainBrakeControl", false, "cInteriorIrregularNotchedLever", "TrainBrake");
    CabControl(c, "EngineBrakeControl", false, "cInteriorLinearLever", "IndependentBrake");
  };
  e.children = [&](XmlText& c) {
    PlacedChild(c, "Driver", {p.provider, p.name, "Characters\\Crew\\US_Driver_WP_04_02.xml"}, 0.55, 2.9, 7.2);
    PlacedChild(c, "Exhaust1", {p.provider, p.name, loco + "Engine\\Exhaust.xml"}, 0.0, 4.3, 2.1);
    PlacedChild(c, "Clag1", {p.provider, p.name, loco + "Engine\\Clag.xml"}, 0.0, 4.3, 2.6);
  };
  e.script = scripts + "GP38Engine";
  EngineBody(x, e);
  blueprint(path, x.Done());
  w.Bytes("Assets\\" + scripts + "GP38Engine.lua", "-- demo engine script\r\n");
  GeometryAndTexture(w, folder, WithoutExtension(path));
}

inline Product WriteProduct(Writer& w, Summary& s, const std::string& provider, const std::string& name,
                     std::size_t index, bool withSource) {
  Product p{provider, name, {}, {}, {}, {}, {}};
  const std::string folder = "Assets\\" + provider + "\\" + name;
  const uint64_t base = index * 1000;
  auto blueprint = [&](const std::string& path, const std::string& xml) {
    w.Binary(folder + "\\" + WithoutExtension(path) + ".bin", xml);
    ++s.blueprints;
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string loco = Pick(kLocos, index * 2 + i);
    const std::string stem = "RailVehicles\\Diesel\\" + loco + "\\Default\\Engine\\" + Lower(loco);
    BlueprintRef sim{provider, name, "RailVehicles\\Diesel\\" + loco + "\\Default\\Simulation\\" + loco + "Sim.xml"};
    const EngineFiles files{provider + "\\" + name + "\\RailVehicles\\Diesel\\" + loco + "\\Default\\"};
    const BlueprintRef child{provider, name, "Scenery\\Buildings\\" + Pick(kScenery, index * 4) + ".xml"};
    // The first product's first engine also has animations and its own sounds: what
    // "Show files used by Asset" and the missing-assets package list.
    const bool sounds = index == 0 && i == 0;
    const std::string locoFolder = "RailVehicles\\Diesel\\" + loco + "\\Default\\";
    const std::string audio = files.folder + "Audio\\";
    std::function<void(XmlText&)> extra;
    std::vector<std::string> animations;
    if (sounds) {
      const std::string engine = provider + "\\" + name + "\\" + FolderOf(stem) + "\\";
      animations = {engine + "wipers", engine + "doors"};
      extra = [&](XmlText& x) {
        AbsoluteBlueprintId(x, "SoundBlueprint", {provider, name, locoFolder + "Audio\\EngineSounds.xml"});
      };
      w.Bytes(folder + "\\" + FolderOf(stem) + "\\wipers.ban", "demo animation\r\n");
      w.Bytes(folder + "\\" + FolderOf(stem) + "\\doors.ban", "demo animation\r\n");
      blueprint(locoFolder + "Audio\\EngineSounds.xml", AudioXml(loco + " sounds", {audio + "Engine", audio + "Horn"}));
      SoundProxy(w, audio + "Engine", {audio + "Wav\\EngineIdle.wav", audio + "Wav\\EngineRun.wav"});
      SoundProxy(w, audio + "Horn", {audio + "Wav\\Horn.wav"});
    }
    const std::string xml = EngineXml(p, loco, stem + ".xml", sim, base + i, files, child, animations, extra);
    blueprint(stem + ".xml", xml);
    w.Bytes("Assets\\" + files.numbers() + ".dcsv", "Number,Name\r\n" + std::to_string(66001 + i) + ",Demo\r\n");
    w.Bytes("Assets\\" + files.bogieAudio() + ".proxyxml", "<proxy>demo bogie sound</proxy>\r\n");
    w.Bytes("Assets\\" + files.script() + (i == 0 ? ".lua" : ".out"), "-- demo engine script\r\n");
    blueprint(sim.path, EngineSimXml(w, loco + " simulation", files.folder + "Simulation\\"));
    GeometryAndTexture(w, folder, stem, sounds ? std::vector<std::string>{"_Wi", "_Sp"} : std::vector<std::string>{});
    if (withSource) w.Bytes("Source\\" + provider + "\\" + name + "\\" + stem + ".xml", xml);
    p.engines.push_back({provider, name, stem + ".xml"});
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string wagon = Pick(kWagons, index * 3 + i);
    const std::string stem = "RailVehicles\\Freight\\" + wagon + "\\Default\\Wagon\\" + Lower(wagon);
    blueprint(stem + ".xml", WagonXml(p, wagon, stem + ".xml", base + 10 + i));
    GeometryAndTexture(w, folder, stem);
    p.wagons.push_back({provider, name, stem + ".xml"});
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string item = Pick(kScenery, index * 4 + i);
    const std::string stem = "Scenery\\Buildings\\" + item;
    blueprint(stem + ".xml", SceneryXml(p, item, stem + ".xml", base + 20 + i));
    GeometryAndTexture(w, folder, stem);
    p.scenery.push_back({provider, name, stem + ".xml"});
  }
  {
    const std::string item = "Track" + std::to_string(index + 1);
    const std::string stem = "RailNetwork\\Track\\" + item;
    std::function<void(XmlText&)> extra;
    if (index == 0) {
      // The first product's track names its track sounds.
      const std::string sounds = provider + "\\" + name + "\\RailNetwork\\Track\\Audio\\";
      extra = [&](XmlText& x) {
        AbsoluteBlueprintId(x, "TrackSoundBlueprint", {provider, name, "RailNetwork\\Track\\Audio\\TrackSounds.xml"});
      };
      blueprint("RailNetwork\\Track\\Audio\\TrackSounds.xml", TrackSoundXml(item + " sounds", sounds));
      for (const char* kind : {"Rumble", "Tingle", "Junction", "Derailment"})
        SoundProxy(w, sounds + kind, {sounds + "Wav\\" + kind + ".wav"});
    }
    blueprint(stem + ".xml", TrackXml(p, item, stem + ".xml", base + 30, extra));
    GeometryAndTexture(w, folder, stem);
    p.track.push_back({provider, name, stem + ".xml"});
  }
  {
    const std::string item = "Hedge" + std::to_string(index + 1);
    const std::string path = "Loft\\" + item + ".xml";
    blueprint(path, LoftXml(p, item, base + 40));
    XmlText section;
    section.Root("cSectionGeometry").Open("Texture").Text("e", "Textures\\" + Lower(item)).Close();
    w.Binary(folder + "\\Loft\\" + item + "_section.XSec", section.Done());
    p.loft.push_back({provider, name, path});
  }
  WriteMoreKinds(w, p, folder, index, base, blueprint);
  if (index == 0) WriteCarriagesAndUsDiesel(w, p, folder, base, blueprint);
  return p;
}

// ---- rolling stock with child lists --------------------------------------------------

inline void ChildEntry(XmlText& x, const std::string& name, const BlueprintRef& ref, double across, double up,
                double along) {
  x.Open("cEntityContainerBlueprint-sChild").Text("ChildName", name);
  AbsoluteBlueprintId(x, "BlueprintID", ref);
  x.Open("Matrix").Open("cHcRMatrix4x4").Open("Element");
  for (const double v : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, across, up, along, 1.0})
    x.Float("e", v);
  x.Close().Close().Close().Text("ParentAttachment", "");
  x.Close();
}

struct Child {
  std::string name;
  BlueprintRef ref;
  double across, up, along;
};

// The container component holding `children`; none gives an empty list, written <Children/>.
inline void ContainerComponent(XmlText& x, const std::vector<Child>& children) {
  x.Open("ContainerComponent").Open("cEntityContainerBlueprint");
  if (children.empty()) {
    x.Empty("Children");
  } else {
    x.Open("Children");
    for (const Child& c : children) ChildEntry(x, c.name, c.ref, c.across, c.up, c.along);
    x.Close();
  }
  x.Close().Close();
}

// A rail vehicle whose container component holds `children` (none: an empty list
// written <Children/>), with its name in all six name elements.
inline std::string ContainerVehicleXml(const Product& p, std::string_view blueprintClass, const std::string& item,
                                const std::string& path, uint64_t seed, const std::vector<Child>& children,
                                const std::function<void(XmlText&)>& extra) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open(blueprintClass);
  x.Text("Name", item);
  BrowseInformation(x, item + " (" + p.provider + ")", "", seed);
  RenderComponent(x, p.provider + "\\" + p.name + "\\" + WithoutExtension(path));
  ContainerComponent(x, children);
  x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint");
  x.Float("Mass", blueprintClass == "cEngineBlueprint" ? 102.0 : 20.0).Close().Close();
  if (extra) extra(x);
  return x.Done();
}

// What the head-light, tail-light and child-entry commands work on, in the first product:
// a diesel with a lamp, a driver, two exhausts of one name and a cab light; a steam
// locomotive with its smoke stacks; a coach with a guard and passengers; a brake van
// with an empty child list. Their folders are Loco, Coach and Van, beside the product's
// Engine and Wagon folders.
inline void WriteChildListStock(Writer& w, Summary& s, const Product& p) {
  const std::string folder = "Assets\\" + p.provider + "\\" + p.name;
  auto ref = [&](const std::string& path) { return BlueprintRef{p.provider, p.name, path}; };
  const BlueprintRef lamp = ref("Scenery\\Animated\\oillamp_white_drb.xml");
  const BlueprintRef driver = ref("RailVehicles\\Drivers\\Driver.xml");
  const BlueprintRef exhaust = ref("RailVehicles\\Emitters\\DieselExhaust.xml");
  const BlueprintRef steam = ref("RailVehicles\\Emitters\\SteamSmoke.xml");
  struct Vehicle {
    const char* blueprintClass;
    std::string item, stem;
    std::vector<Child> children;
    bool engine;
  };
  const std::vector<Vehicle> vehicles = {
      {"cEngineBlueprint", "Class31", "RailVehicles\\Diesel\\Class31\\Default\\Loco\\class31",
       {{"HeadLamp2", lamp, 0.62, 1.1, 8.4},
        {"Driver", driver, 0.7, 2.1, 7.2},
        {"Exhaust", exhaust, 0.0, 3.9, 2.5},
        {"Exhaust", exhaust, 0.0, 3.9, -2.5},
        {"Cab light", lamp, 0.0, 2.8, 7.0}},
       true},
      {"cEngineBlueprint", "Class4MT", "RailVehicles\\Steam\\Class4MT\\Default\\Loco\\class4mt",
       {{"Driver", driver, 0.6, 2.2, -3.0},
        {"Fireman", driver, -0.6, 2.2, -3.0},
        {"SmokeStack", steam, 0.0, 4.0, 4.1},
        {"Chimney smoke", steam, 0.0, 4.1, 4.1},
        {"Safety valve", steam, 0.0, 3.9, 0.5}},
       true},
      {"cWagonBlueprint", "Mk1BSK", "RailVehicles\\Passenger\\Mk1BSK\\Default\\Coach\\mk1bsk",
       {{"Guard", driver, 0.5, 1.8, -9.0}, {"Passengers", driver, 0.0, 1.5, 0.0}, {"Tail lamp", lamp, 0.6, 1.1, -9.9}},
       false},
      {"cWagonBlueprint", "BrakeVan", "RailVehicles\\Freight\\BrakeVan\\Default\\Van\\brakevan", {}, false},
  };
  uint64_t seed = 9000;
  for (const Vehicle& v : vehicles) {
    std::string xml;
    if (v.engine) {
      // A locomotive as the simulator's are, its children in its container component.
      const std::string loco = FolderOf(FolderOf(v.stem)) + "\\";
      XmlText x;
      x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineBlueprint");
      x.Text("Name", v.item);
      BrowseInformation(x, v.item + " (" + p.provider + ")", "", ++seed);
      EngineParts e;
      e.provider = p.provider;
      e.product = p.name;
      e.coupling = NoBlueprint(p.provider, p.name);
      e.mass = 102.0;
      e.engineType = v.item == "Class31" ? "Diesel" : "Steam";
      e.geometry = p.provider + "\\" + p.name + "\\" + v.stem;
      e.simulation = {p.provider, p.name, loco + "Simulation\\" + v.item + "Sim.xml"};
      e.children = [&](XmlText& c) {
        for (const Child& child : v.children) ChildEntry(c, child.name, child.ref, child.across, child.up, child.along);
      };
      EngineBody(x, e);
      xml = x.Done();
      w.Binary(folder + "\\" + WithoutExtension(e.simulation.path) + ".bin",
               EngineSimXml(w, v.item + " simulation", p.provider + "\\" + p.name + "\\" + loco + "Simulation\\", "",
                            e.engineType == "Steam"));
      ++s.blueprints;
    } else {
      xml = ContainerVehicleXml(p, v.blueprintClass, v.item, v.stem + ".xml", ++seed, v.children, [&](XmlText& x) {
        x.Text("WagonType", v.item == "Mk1BSK" ? "ePassenger" : "eFreight");
      });
    }
    w.Binary(folder + "\\" + v.stem + ".bin", xml);
    ++s.blueprints;
    GeometryAndTexture(w, folder, v.stem);
  }
}

// The route template, weather, terrain and road blueprints every demo route uses.
struct RouteBase {
  BlueprintRef templ, weather, terrain, road;
};

inline RouteBase WriteRouteBase(Writer& w, Summary& s) {
  RouteBase b{{"Kuju", "RailSimulator", "RouteTemplates\\DemoTemplate\\RouteTemplate.xml"},
              {"Kuju", "RailSimulator", "Environment\\Weather\\DemoWeather.xml"},
              {"Kuju", "RailSimulator", "Environment\\Terrain\\DemoTerrain.xml"},
              {"Kuju", "RailSimulator", "RailNetwork\\Road\\DemoRoad.xml"}};
  const std::string folder = "Assets\\Kuju\\RailSimulator\\";
  {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cRouteBlueprint");
    x.Text("Name", "Demo route template");
    x.Open("BrowseFiltering").Open("cRouteBrowseFiltering");
    x.Text("Europe", "eTrue").Text("NorthAmerica", "eFalse").Text("Asia", "eFalse");
    x.Text("Modern", "eTrue").Text("Steam", "eFalse").Text("Rural", "eTrue").Text("Urban", "eFalse");
    x.Close().Close();
    w.Binary(folder + WithoutExtension(b.templ.path) + ".bin", x.Done());
    // The product's TemplateRoutes folder, where the simulator offers templates for a new
    // route and the route template builder places them; a route package carries it.
    w.Binary(folder + "TemplateRoutes\\DemoTemplate.bin", x.Done());
  }
  {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cWeatherBlueprint");
    x.Text("Name", "Demo weather").Float("CloudCover", 0.4).Float("Precipitation", 0.0);
    w.Binary(folder + WithoutExtension(b.weather.path) + ".bin", x.Done());
  }
  {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cTerrainBlueprint");
    x.Text("Name", "Demo terrain").Float("TileSize", 1024.0);
    w.Binary(folder + WithoutExtension(b.terrain.path) + ".bin", x.Done());
  }
  {
    XmlText x;
    x.Root("cBlueprintLoader").Open("Blueprint").Open("cRoadBlueprint");
    x.Text("Name", "Demo road");
    BrowseInformation(x, "Demo road", "", 77);
    x.Text("CrossSectionID", "Kuju\\RailSimulator\\RailNetwork\\Road\\DemoRoad_section");
    w.Binary(folder + WithoutExtension(b.road.path) + ".bin", x.Done());
  }
  s.blueprints += 4;
  return b;
}

// One .ap archive in a product folder, holding blueprints that exist nowhere else.
inline void WriteArchive(Writer& w, Summary& s, const Product& p, std::size_t index) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string wagon = "Archived" + Pick(kWagons, index * 2 + i);
    const std::string stem = "RailVehicles/Freight/" + wagon + "/Default/Wagon/" + Lower(wagon);
    const std::string xml =
        WagonXml(p, wagon, "RailVehicles\\Freight\\" + wagon + "\\Default\\Wagon\\" + Lower(wagon) + ".xml",
                 900000 + index * 10 + i);
    entries.emplace_back(stem + ".bin", serz::Encode(xml));
    ++s.blueprints;
  }
  w.Archive("Assets\\" + p.provider + "\\" + p.name + "\\" + p.name + "Pack.ap", entries);
}

}  // namespace demo
