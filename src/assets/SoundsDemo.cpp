// The Update Sounds demo stock (SoundsDemo.h).
#include "assets/SoundsDemo.h"

#include <string>
#include <vector>

#include "demo/DemoWriter.h"

namespace demo {
namespace {

const std::string kBogies = "Kuju\\RailSimulator\\Audio\\RailNetwork\\Bogies\\";
// Joined with "Wagon Generic Sound.xml" or "Wagon Sound.xml" this gives exactly the two paths
// SetWagonSounds looks for, so the text has to stay in step with that code.
const std::string kWagonSounds = "Audio\\RailVehicles\\Wagons\\";

struct Vehicle {
  const char* path;     // below the product folder, without extension
  const char* english;  // its display name
  std::string bogie;    // BogieAudioControlName
  // Its children: a "Wagon Sound" child naming this sound (none when empty), and a
  // coupling child; neither gives an empty child list.
  std::string sound;
  bool coupling;
};

// Built at the first call and shared afterwards. The row order fixes both the order of
// SoundStockPaths and the seeds in WriteSoundStock, so a row put in the middle moves the seed of
// each later blueprint by 10.
const std::vector<Vehicle>& Vehicles() {
  static const std::vector<Vehicle> vehicles = {
      {"RailVehicles\\Passenger\\Mk1\\Coach\\mk1_bso", "Mk1 BSO (sounds demo)", kBogies + "BG_Modern",
       kWagonSounds + "Wagon Generic Sound.xml", false},
      {"RailVehicles\\Passenger\\Mk2\\Coach\\mk2_tso", "Mk2 TSO (sounds demo)", kBogies + "BG_Modern",
       "Audio\\RailVehicles\\Passenger\\Coach Sound.xml", true},
      {"RailVehicles\\Passenger\\Mk3\\Coach\\mk3_tso", "Mk3 TSO (sounds demo)", kBogies + "AP\\AP_2Axle_Joints",
       "Audio\\RailVehicles\\Passenger\\AP\\AP_Mk1-2a_Sound.xml", false},
      {"RailVehicles\\Freight\\Hopper\\Wagon\\hopper", "Hopper (sounds demo)", kBogies + "BG_Steam",
       kWagonSounds + "Wagon Generic Sound.xml", true},
      {"RailVehicles\\Freight\\Van\\Wagon\\van", "Van (sounds demo)", "", "", false},
      {"RailVehicles\\Freight\\Flat\\Wagon\\flat", "Container flat (sounds demo)", kBogies + "BG_Modern",
       kWagonSounds + "Wagon Sound.xml", false},
      {"RailVehicles\\Freight\\Tank\\Wagon\\tank", "Tank (sounds demo)", kBogies + "BG_Steam", "", true},
  };
  return vehicles;
}

// What every demo blueprint begins with: its class, name, display name, shape and mass.
void Begin(XmlText& x, const char* blueprintClass, const char* path, const char* english, uint64_t seed,
           double mass) {
  // The blueprint and class elements stay open on return, so what the caller adds next lands
  // inside the class element. Callers call Close only for elements they opened themselves.
  x.Root("cBlueprintLoader").Open("Blueprint").Open(blueprintClass);
  x.Text("Name", NameOf(path));
  BrowseInformation(x, english, "", seed);
  // The shape is named by the same provider, product and path that WriteSoundStock hands to
  // GeometryAndTexture; if one side changes, the other must follow.
  RenderComponent(x, kSoundsProvider + "\\" + kSoundsProduct + "\\" + path);
  x.Float("Mass", mass);
}

std::string VehicleXml(const Vehicle& v, uint64_t seed) {
  XmlText x;
  Begin(x, "cWagonBlueprint", v.path, v.english, seed, 30.0);
  // Written for an empty bogie as well, which gives the van the case addBogie fills. It must come
  // before the children, because SetCoachSounds looks for "Wagon Sound" only from the bogie
  // element on.
  x.Text("BogieAudioControlName", v.bogie);
  // Only the van has neither child. SetWagonSounds adds its entry by replacing an empty child
  // list, so any child here would take the van out of that case.
  if (v.sound.empty() && !v.coupling) {
    x.Empty("Children");
  } else {
    x.Open("Children");
    // The coupling goes first, so in the Mk2 coach and the hopper another blueprint reference
    // stands ahead of the sound's own.
    if (v.coupling)
      PlacedChild(x, "Coupling", {kSoundsProvider, kSoundsProduct, "RailVehicles\\Couplings\\Buckeye.xml"}, 0.0,
                  0.9, 10.0);
    // The sound is named under the simulator's own product, not the demo's; WriteSoundStock does
    // not write that file.
    if (!v.sound.empty()) PlacedChild(x, "Wagon Sound", {"Kuju", "RailSimulator", v.sound}, 0.0, 1.0, 0.0);
    x.Close();
  }
  return x.Done();
}

// The locomotives: one of each class the locomotive commands fit, with every element
// those commands look for, and a shunter that has none of them.
struct Loco {
  const char* path;
  const char* english;
  // Compared as text and also built into remapper names, folders and sound file names, so it has
  // to be the bare number.
  const char* cls;  // "37", "47", "43", or empty for the shunter
};

const std::vector<Loco>& Locos() {
  static const std::vector<Loco> locos = {
      {"RailVehicles\\Diesel\\Class37\\Engine\\c37", "Class 37 (sounds demo)", "37"},
      {"RailVehicles\\Diesel\\Class47\\Engine\\c47", "Class 47 (sounds demo)", "47"},
      {"RailVehicles\\Diesel\\HST\\Engine\\c43", "Class 43 MTU MTU power car (sounds demo)", "43"},
      {"RailVehicles\\Diesel\\Shunter\\Engine\\shunter", "Shunter (sounds demo)", ""},
  };
  return locos;
}

std::string LocoXml(const Loco& l, uint64_t seed) {
  const std::string cls = l.cls, folder = "Audio\\RailVehicles\\Diesel\\Class " + cls + "\\";
  XmlText x;
  Begin(x, "cEngineBlueprint", l.path, l.english, seed, 110.0);
  // The shunter leaves here with just a bogie sound and an empty child list, before the class
  // number is used in any element. `folder` is meaningless for it and goes unused.
  if (cls.empty()) {
    x.Text("BogieAudioControlName", kBogies + "BG_Steam").Empty("Children");
    return x.Done();
  }
  // For "37" these are "Class37" and "Class37_Expert".
  x.Text("IntermediateRemapper", "Class" + cls).Text("ExpertRemapper", "Class" + cls + "_Expert");
  x.Text("BogieAudioControlName", kBogies + "BG_Modern");
  x.Open("ControlValues");
  CabControl(x, "Regulator", false, "cInteriorLinearLever", "Throttle");
  CabControl(x, "Reverser", false, "cInteriorLinearLever", "Reverser");
  CabControl(x, "Horn", false);
  x.Close();
  if (cls == "43") {
    x.Open("EngineSimulationContainer").Open("cEngineSimContainer");
    AbsoluteBlueprintId(x, "Blueprint", {"Kuju", "RailSimulator",
                                         "RailVehicles\\Diesel\\HST\\Default\\Simulation\\HST Engine Simulation.xml"});
    // Closes both simulation elements, so that Children becomes a sibling of ControlValues and not
    // a part of the container.
    x.Close().Close();
  }
  x.Open("Children");
  // For "37" the path is "Audio\RailVehicles\Diesel\Class 37\Class 37 Horn Sound.xml".
  PlacedChild(x, "Horn", {kSoundsProvider, kSoundsProduct, folder + "Class " + cls + " Horn Sound.xml"}, 0.0, 3.5, 0.0);
  if (cls == "43") {
    // The engine sound of the 43 lies outside `folder`, so its path is spelled out; the cab sound,
    // which only this class gets, uses `folder` again.
    PlacedChild(x, "EngineSound",
                {kSoundsProvider, kSoundsProduct, "Audio\\RailVehicles\\Diesel\\RA_Class 43_MTU\\Class 43 Engine Sound MTU.xml"},
                0.0, 2.54521, 7.80187);
    PlacedChild(x, "CabSound", {kSoundsProvider, kSoundsProduct, folder + "Class 43 Cab Sound.xml"}, 0.0, 2.5, 8.0);
  } else {
    PlacedChild(x, "EngineSound", {kSoundsProvider, kSoundsProduct, folder + "Class " + cls + " Engine Sound.xml"},
                0.0, 2.0, 1.0);
  }
  x.Close();
  return x.Done();
}

}  // namespace

// Lists the same files WriteSoundStock writes as blueprints, relative to the product folder, by
// walking the same two tables in the same order.
std::vector<std::string> SoundStockPaths() {
  std::vector<std::string> paths;
  for (const Vehicle& v : Vehicles()) paths.push_back(std::string(v.path) + ".bin");
  for (const Loco& l : Locos()) paths.push_back(std::string(l.path) + ".bin");
  return paths;
}

void WriteSoundStock(const fs::path& root) {
  Writer w(root);
  const std::string folder = "Assets\\" + kSoundsProvider + "\\" + kSoundsProduct;
  // Runs on through both loops so that no two blueprints share a seed: the seven vehicles take
  // 91000 to 91060 and the four locomotives 91070 to 91100.
  uint64_t seed = 91000;
  for (const Vehicle& v : Vehicles()) {
    w.Binary(folder + "\\" + v.path + ".bin", VehicleXml(v, seed));
    GeometryAndTexture(w, folder, v.path);
    seed += 10;
  }
  for (const Loco& l : Locos()) {
    w.Binary(folder + "\\" + l.path + ".bin", LocoXml(l, seed));
    GeometryAndTexture(w, folder, l.path);
    seed += 10;
  }
}

namespace {
// The lambda is needed because WriteSoundStock returns nothing while a count is expected here; it
// gives 0 every time.
const Cases kSounds{85, [](const fs::path& root) -> std::size_t {
                      WriteSoundStock(root);
                      return 0;
                    }};
}  // namespace

}  // namespace demo
