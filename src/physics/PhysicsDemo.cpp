// The physics window's demo stock: locomotives with the values the window lists, their
// engine simulations and curve files (PhysicsDemo.h).
#include "physics/PhysicsDemo.h"

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "demo/DemoWriter.h"

namespace demo {
namespace {

const std::string kProvider = "Veldane", kProduct = "PhysicsDemo";
// Built from the two names above, so it must stay below them: strings at namespace scope in one
// file are initialised in the order they are declared.
const std::string kRoot = kProvider + "\\" + kProduct + "\\";

// Blueprint references name the .xml form of a path, while the stock is written under the
// PhysicsStock name itself. Deriving one from the other keeps link and file in step.
std::string Xml(const char* bin) { return WithoutExtension(bin) + ".xml"; }

// Provider and product go in as parts of their own, so `path` starts below the product folder and
// must not carry kRoot. Plain text values such as CsvFile or GeometryID do carry kRoot.
void Ref(XmlText& x, const std::string& element, const std::string& path) {
  AbsoluteBlueprintId(x, element, {kProvider, kProduct, path});
}

// Values that are texts; every other element of a section is a number.
const std::set<std::string> kTexts = {"CabControlName", "EquipmentType", "RetainerType", "TripleValve", "Type",
                                      "Name", "Automatic", "GraduatedRelease", "ProportionalBrake",
                                      "HasLowPressureTest", "CausesAutoBailOff", "HasThyristorControl",
                                      "QuickPowerOffAtZeroThrottle", "SlowSpeedFittedPresent", "Has3rdRailPowerSupply",
                                      "TenderRequired", "ManuallyStoked", "AutomatedCylinderCocks", "Present"};

// The words of the text values that are not flags.
const std::map<std::string, std::string> kWords = {{"CabControlName", "TrainBrakeControl"},
                                                   {"EquipmentType", "eAirBrake"},
                                                   {"RetainerType", "eNone"},
                                                   {"TripleValve", "eStandard"},
                                                   {"Type", "eStandard"}};

// Elements one after another, numbers counting up from `first` (a name gets a word).
void Values(XmlText& x, std::initializer_list<const char*> names, double first = 1.0) {
  double v = first;
  for (const char* name : names) {
    if (kTexts.count(name)) {
      // A name listed only in kTexts is a flag and becomes eTrue. A word in kWords takes effect
      // only if its name is in kTexts as well, because other names never get this far.
      const auto word = kWords.find(name);
      x.Text(name, word == kWords.end() ? "eTrue" : word->second);
    } else {
      x.Float(name, v);
    }
    // The number moves on for text values too, so it depends on the position in the list alone.
    // kHandbrake from 20 gives MaxForce 20, then two flags that use up 21.5 and 23, then
    // MaxReleaseRate 24.5. Inserting or moving a name changes every number after it.
    v += 1.5;
  }
}

// Opens and closes its own element, so the writer is back at the caller's level afterwards. The
// numbering starts afresh for each section, which is why equal names in sections with equal starts
// can hold equal values.
void Section(XmlText& x, const char* name, std::initializer_list<const char*> names, double first = 1.0) {
  x.Open(name);
  Values(x, names, first);
  x.Close();
}

// The curve reference sits in a container of its own, closed before the further values, which are
// therefore its siblings. `csv` is a full path from kRoot without an extension; the values in
// `more` count from 3.
void Curve(XmlText& x, const char* section, const std::string& csv, std::initializer_list<const char*> more = {}) {
  x.Open(section).Open("cCSVContainer").Text("CsvFile", csv).Close();
  Values(x, more, 3.0);
  x.Close();
}

void Names(XmlText& x, const std::string& name) {
  x.Text("Name", name).Open("Localisation-cUserLocalisedString").Text("English", name).Text("French", name).Close();
}

const std::initializer_list<const char*> kControl = {
    "CabControlName", "MaxQuickReleaseRate", "EmergencyApplicationRate", "MinimumReductionPressure",
    "FullServicePressureDrop", "MaxPressureDropInNormalApplication", "MinContinuousServiceReleaseRate"};
const std::initializer_list<const char*> kHandbrake = {
    "MaxForce", "GraduatedRelease", "ProportionalBrake", "MaxReleaseRate", "MaxApplicationRate",
    "MaxCylinderPressure", "PressureForMaxForce", "MaxSystemPressure", "MinSystemPressure"};

// A locomotive blueprint with every part the physics window lists.
std::string Locomotive(const std::string& name, const std::string& folder, const std::string& sim, int bogies,
                       bool mass = true) {
  // Elements are appended strictly in call order and each Open below needs its Close at the right
  // depth; one too few would nest all later parts inside the element left open. `folder` must end
  // in a backslash, since names are joined straight onto it.
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineBlueprint");
  Names(x, name);
  x.Open("RailVehicleComponent").Open("cRailVehicleComponentBlueprint");
  x.Open("NumberingList").Open("cCSVContainer").Text("CsvFile", kRoot + folder + "Numbers").Close().Close();
  Ref(x, "FrontCouplingBlueprintID", "RailVehicles\\Couplings\\Buckeye.xml");
  Ref(x, "RearCouplingBlueprintID", "RailVehicles\\Couplings\\Buckeye.xml");
  // Without a mass the element is still written, only with no value, which is the case
  // PhysicsOddXml asks for.
  if (mass) x.Float("Mass", 126.0);
  else x.Empty("Mass");
  // Sixteen numbers straight under the vehicle component, with no section around them:
  // EaseOfDerailment is 1, DragCoefficient 16 and SandFrictionMultiplier 23.5.
  Values(x, {"EaseOfDerailment", "FrontPivotX", "FrontPivotY", "BackPivotX", "BackPivotY", "CollisionCentreX",
             "CollisionCentreY", "CollisionWidth", "CollisionHeight", "CollisionLength", "DragCoefficient",
             "RollingFrictionCoefficient", "DryFriction", "WetFriction", "SnowFriction", "SandFrictionMultiplier"});
  x.Open("Bogey");
  for (int b = 0; b < bogies; ++b) {
    // Index 0 is the front bogie at 6.5 and any later index the rear one at -6.5. A count of 1
    // therefore gives a front bogie only, and a third entry would repeat the rear one.
    x.Open("cBogeyEntry").Float("BogeyPivotX", b ? -6.5 : 6.5).Float("BogeyPivotY", 0.0);
    Ref(x, "BogeyBlueprint", folder + "Bogie\\" + (b ? "Rear" : "Front") + ".xml");
    x.Close();
  }
  x.Close();
  x.Text("StopgoRemapper", "eStandard").Text("IntermediateRemapper", "eStandard").Text("ExpertRemapper", "eStandard");
  x.Text("BogieAudioControlName", "BogieSound").Text("CouplingAudioControlName", "CouplingSound");
  x.Close().Close();
  // The type hangs on the exact name: Merlin gives Steam and any other name Diesel. Renaming the
  // steam engine in PhysicsSteamXml alone would change its type.
  x.Text("EngineType", name == "Merlin" ? "Steam" : "Diesel").Text("EngineName", name).Bool("DriverPresent", true);
  Ref(x, "HeadOutCameraBlueprint", folder + "Cameras\\HeadOut.xml");
  Ref(x, "PrimaryNamedTextureSet", folder + "Textures\\Primary.xml");
  Ref(x, "SecondaryNamedTextureSet", folder + "Textures\\Secondary.xml");
  x.Open("RenderComponent").Open("cAnimObjectRenderBlueprint");
  x.Text("GeometryID", kRoot + folder + "Engine\\body").Text("CollisionGeometryID", "");
  x.Bool("Pickable", true).Text("ShadowType", "eShadowType_Shape").Bool("HeatHaze", false).Text("TexText", "");
  x.Close().Close();
  x.Open("ProjectedLightElement").Open("cProjectedLightElement");
  // One element holds two lights in a row, with TextureID and FOV occurring twice, so only the
  // order tells them apart: 40 belongs to Headlight and 30 to Headlight2.
  x.Text("TextureID", kRoot + "Lights\\Headlight").Float("FOV", 40.0).Text("Type", "eSpot");
  x.Text("TextureID", kRoot + "Lights\\Headlight2").Float("FOV", 30.0).Bool("Instancable", true);
  x.Close().Close();
  x.Open("DetailLevelGenerationRange").Integer("HighestLevel_1isHighest", "sInt32", 1);
  x.Integer("LowestLevel_10isLowest", "sInt32", 10).Close();
  x.Open("AnimSet");
  for (const char* anim : {"Wipers", "Doors"})
    x.Open("cAnimEntry").Text("AnimationID", anim).Text("AnimationName", kRoot + folder + anim).Bool("AnimateInEditor", false).Close();
  x.Close();
  x.Open("EngineSimulationContainer").Open("cEngineSimContainer");
  // `sim` is already relative to the product folder and goes in unchanged, unlike the neighbouring
  // references, which are put together from `folder`.
  Ref(x, "Blueprint", sim);
  x.Close().Close();
  // Both containers receive the same cab block, so these element names occur twice in the document
  // and only the parent distinguishes them.
  for (const char* container : {"ControlContainerComponent", "CarriageInteriorInterface"}) {
    x.Open(container).Text("InteriorGeometryID", kRoot + folder + "Cab\\cab").Integer("NumberOfCabs", "sInt32", 2);
    Ref(x, "InteriorCamera", folder + "Cameras\\Cab.xml");
    Ref(x, "CabOcclusion", folder + "Cab\\Occlusion.xml");
    x.Close();
  }
  x.Open("ControlValues");
  for (const char* control : {"Regulator", "TrainBrakeControl", "Reverser"})
    x.Open("cControlValue").Text("ControlName", control).Float("DefaultValue", 0.0).Float("MinimumValue", 0.0)
        .Float("MaximumValue", 1.0).Close();
  x.Close();
  x.Open("Children");
  // The child's name also forms its blueprint path, so Driver refers to Children\Driver.xml below
  // the locomotive's folder.
  for (const char* child : {"Driver", "Exhaust1"}) {
    x.Open("cEntityContainerBlueprint-sChild").Text("ChildName", child);
    Ref(x, "BlueprintID", folder + "Children\\" + child + ".xml");
    x.Close();
  }
  x.Close();
  x.Open("ScriptComponent").Open("cScriptComponentBlueprint").Text("Name", kRoot + folder + "Scripts\\Engine").Close().Close();
  x.Open("CargoComponent").Open("cCargoComponentBlueprint");
  x.Float("Capacity", 5000.0).Text("BulkFreightType", "eDiesel").Text("AnimationID", "");
  // The path leaves out `folder`, so every locomotive built here refers to the same cargo
  // blueprint, as with the couplings above.
  Ref(x, "CargoBlueprintID", "Cargo\\Diesel.xml");
  x.Close().Close();
  // Blueprint and cEngineBlueprint are still open at this point; the builders in this file all
  // call Done with their two outermost elements unclosed.
  return x.Done();
}

// Serves the diesel and the electric locomotive alike. `curves` is the full prefix of the curve
// files, kRoot included and ending in a backslash, and is also used for the script's path.
std::string DieselSim(const std::string& name, const std::string& curves, bool emptyTractive) {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineSimBlueprint");
  Names(x, name + " simulation");
  x.Open("EngineSimComponent").Open("cEngineSimComponentBlueprint");
  // EquipmentType takes a word and uses up the starting number, so the percentage here is 81.5,
  // and 71.5 in TrainBrakeAssembly below.
  Section(x, "LocoBrakeAssembly", {"EquipmentType", "MaxForcePercentOfVehicleWeight"}, 80.0);
  // Control is written twice at the same level: here with the seven common values, and after
  // TrainBrakeAssembly with eight more. Code that takes the first match by name sees this one, so
  // the order matters.
  Section(x, "Control", kControl);
  Section(x, "Handbrake", kHandbrake, 20.0);
  Section(x, "TrainBrakeAssembly", {"EquipmentType", "MaxForcePercentOfVehicleWeight"}, 70.0);
  x.Open("Control");
  Values(x, kControl);
  // The second group restarts at 50, which sets its numbers apart from those of kControl, ending
  // at 10. Two flags come first, so MaxReleaseRate is 53.
  Values(x, {"GraduatedRelease", "ProportionalBrake", "MaxReleaseRate", "MaxApplicationRate", "MaxCylinderPressure",
             "PressureForMaxForce", "MaxSystemPressure", "MinSystemPressure"}, 50.0);
  x.Close();
  Section(x, "EmergencyBraking",
          {"TriggerRate", "ReservoirPressure", "ReservoirCapacity", "ReservoirVolumeMultiplier", "ApplicationRate",
           "ChargeRate"});
  // RetainerType and TripleValve become the words eNone and eStandard but still use up 7 and 8.5,
  // so TripleValveRatio is 10.
  Section(x, "AuxiliaryBraking",
          {"MaxChargingRate", "MaxReservoirPressure", "PressureUsedFromPipePerPoundGained",
           "PressureGainedFromOnePipePounds", "RetainerType", "TripleValve", "TripleValveRatio",
           "RetainerSlowReleaseRate", "MaxPower", "MaxForce", "Has3rdRailPowerSupply", "MaxSpeed", "StartupTime",
           "ShutdownTime"});
  // The electric simulation passes true and gets a curve section whose file name is empty.
  // WritePhysicsStock accordingly writes no such curve into the electric folder.
  Curve(x, "TractiveForceVSpeed", emptyTractive ? "" : curves + "TractiveEffortVsSpeed");
  // The three flags after the first value each take a step, so SlowSpeedFittedSpeedLimit is 9 and
  // MaxContinuousForce 12.
  Curve(x, "TractiveEffortVThrottle", curves + "TractiveEffortVsThrottle",
        {"AntiSlipBrakeCylinderPressure", "HasThyristorControl", "QuickPowerOffAtZeroThrottle",
         "SlowSpeedFittedPresent", "SlowSpeedFittedSpeedLimit", "CylinderPressureForBrakeToCutPower",
         "MaxContinuousForce"});
  Section(x, "AirSystem",
          {"HasLowPressureTest", "MinAirPressure", "CutOutPressure", "RestartPressure", "ReservoirVolume",
           "MainResMaxAirPressure"});
  Section(x, "Compressor", {"Type", "PowerRating"});
  Section(x, "DynamicBrakesSystem",
          {"DelayBeforeEngaging", "MaxEffectiveSpeed", "AutomaticCutInSpeed", "MinimumUsableSpeed", "MaxForce",
           "MaxResistorCurrent"});
  Curve(x, "BrakeEffortVsSpeed", curves + "DynamicBrakeEffortVsSpeed",
        {"CausesAutoBailOff", "DieselUsedPerHourAtMaxPower", "DieselUsedPerHourAtIdle", "TimeToGetToMaxForce",
         "MaxCurrent", "OverloadCurrent"});
  Curve(x, "TractiveEffortVFieldDivertProportion", curves + "FieldDivert");
  Section(x, "PowerUnit",
          {"IdleRPM", "MaxRpm", "MaxRpmChangePerSecond", "MaxPowerAtRail", "ThrottleSettleTime", "AudioRpmAttackTime",
           "AudioRpmHoldTime", "AudioRpmReleaseTime"}, 300.0);
  Section(x, "GearBox",
          {"Gear", "EngineBraking", "CoastingResistance", "ForceForEngineSlowing", "Automatic", "EngineBrakingForce",
           "ChangeUpPoint", "ChangeDownPoint", "ActivationSpeed"});
  x.Close().Close();
  x.Open("ScriptComponent").Open("cScriptComponentBlueprint").Text("Name", curves + "Scripts\\Sim").Close().Close();
  return x.Done();
}

// The three folders are relative to the product folder and end in a backslash. References use them
// as they are, while curve and script texts put kRoot in front.
const std::string kDieselFolder = "RailVehicles\\Diesel\\PD66\\";
const std::string kElectricFolder = "RailVehicles\\Electric\\PE92\\";
const std::string kSteamFolder = "RailVehicles\\Steam\\Merlin\\";

}  // namespace

// The link to the simulation comes from the same PhysicsStock constant under which
// WritePhysicsStock saves it, so moving the simulation needs a change in one place only.
std::string PhysicsDieselXml() { return Locomotive("PD66", kDieselFolder, Xml(PhysicsStock::dieselSim), 2); }
// The Simulation folder named here must agree with the paths in the curve table of
// WritePhysicsStock, or the CsvFile texts would point at files that are not written.
std::string PhysicsDieselSimXml() { return DieselSim("PD66", kRoot + kDieselFolder + "Simulation\\", false); }
std::string PhysicsElectricXml() { return Locomotive("PE92", kElectricFolder, Xml(PhysicsStock::electricSim), 2); }
std::string PhysicsElectricSimXml() { return DieselSim("PE92", kRoot + kElectricFolder + "Simulation\\", true); }
std::string PhysicsSteamXml() { return Locomotive("Merlin", kSteamFolder, Xml(PhysicsStock::steamSim), 1); }

std::string PhysicsSteamSimXml() {
  const std::string curves = kRoot + kSteamFolder + "Simulation\\";
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cEngineSimBlueprint");
  Names(x, "Merlin simulation");
  x.Open("EngineSimComponent").Open("cEngineSimComponentBlueprint");
  // Control and Handbrake are nested inside LocoBrakeAssembly here, whereas DieselSim writes them
  // beside it. That is why this section is opened by hand: Section would close it too early.
  x.Open("LocoBrakeAssembly");
  Values(x, {"EquipmentType", "MaxForcePercentOfVehicleWeight"}, 60.0);
  Section(x, "Control", kControl);
  Section(x, "Handbrake", kHandbrake, 20.0);
  x.Close();
  Section(x, "TrainBrakeAssembly", {"EquipmentType", "MaxForcePercentOfVehicleWeight"}, 70.0);
  x.Open("Control");
  Values(x, kControl);
  // Spelled with a capital B and placed inside Control, unlike the Handbrake above, so a search
  // that heeds letter case keeps the two apart. Its numbers run from 30 for MaxForce to 42 for the
  // last value.
  Section(x, "HandBrake",
          {"MaxForce", "MaxReleaseRate", "MaxApplicationRate", "MaxCylinderPressure", "PressureForMaxForce",
           "MaxSystemPressure", "MinSystemPressure", "ProportionalBrake", "PressureUsedFromPipePerPoundGained"}, 30.0);
  x.Close();
  // Written directly into the component rather than into a section; in DieselSim the same six
  // names lie inside AuxiliaryBraking. MaxPower is 1.2 and, past the flag, MaxSpeed 5.7.
  Values(x, {"MaxPower", "MaxForce", "Has3rdRailPowerSupply", "MaxSpeed", "StartupTime", "ShutdownTime"}, 1.2);
  x.Open("Injector");
  // `size` is the number the entry starts counting from, not its Size value: Type takes the first
  // step, and Size, the fifth name, comes to 11 in one entry and 13 in the other.
  for (double size : {5.0, 7.0})
    Section(x, "cInjectorEntry",
            {"Type", "MinBoilerPressure", "MinInjectorProportion", "MaxInjectorProportion", "Size", "FeedRateMultiplier",
             "PrimingFailureLevel", "SteamUsageMultiplier"}, size);
  x.Close();
  x.Text("TenderRequired", "eTrue");
  Curve(x, "TractiveEffortVsCutoff", curves + "TractiveEffortVsCutoff");
  Curve(x, "TractiveEffortLinearVsSpeed", curves + "TractiveEffortLinearVsSpeed",
        {"CutoffSteamUsageScaler", "SpeedSteamUsageScaler", "TotalSteamUsageScaler", "BasicSteamUsage"});
  Curve(x, "ConditionChangeVsTemp", curves + "ConditionChangeVsTemp");
  Curve(x, "BurnRateVsSteamUsageRate", curves + "BurnRateVsSteamUsageRate");
  // ManuallyStoked is a flag in the middle of the numbers, so MinStokingRate after it is 22 and
  // not 20.5.
  Values(x, {"MinTemp", "MaxTemp", "MaxFuelMass", "IdealFuelMass", "IdleFuelMass", "GrateLimit", "BasicCoalUsageRate",
             "ManuallyStoked", "MinStokingRate", "MaxStokingRate", "MinStokingRateSteamUsage", "MaxStokingRateSteamUsage",
             "MinOperatingPressureForStoker", "SmokePerPoundOfFuel", "MaxSmokeRate"}, 10.0);
  // Eighteen numbers from 200 for Volume to 225.5 for GaugeHeight.
  Section(x, "Boiler",
          {"Volume", "MaxPressure", "ExhaustLimit", "BlastExponent", "MaxOutput", "DraftingEffect", "Effectiveness",
           "MaxWaterHeightMultiple", "MinPrimingLevel", "PrimingFactor", "PrimingReductionWithCylinderCocksOpen",
           "PrimingPowerLossProportion", "MaxWaterMass", "PrimingWaterUsageIncreaseProportion", "Superheater",
           "Responsiveness", "Length", "GaugeHeight"}, 200.0);
  x.Open("SafetyValve");
  // Starting each valve from its opening pressure gives 250, 251.5 and 253 for one entry and 255,
  // 256.5 and 258 for the other, so no value is shared between them.
  for (double open : {250.0, 255.0}) Section(x, "cSafetyValveEntry", {"PressureForOpen", "PressureForClose", "SteamUsage"}, open);
  x.Close();
  Section(x, "Cylinders",
          {"CylinderCocksPowerEfficiency", "AutomatedCylinderCocks", "NumCylinders", "NumStrokes", "Stroke",
           "Diameter", "Effectivity"});
  Section(x, "Blower", {"EffectExponent", "EfficiencyExponent", "MaxSteamUsageRate", "ProportionOfBlastEffect"});
  Section(x, "Regulator", {"Type", "SecondValveStartPos", "PilotValveFullOpening", "MainValveInitialOpening"});
  Section(x, "Generator", {"Present", "MinWorkingPressure", "SteamUsageRate"});
  Section(x, "CompressorEjector",
          {"HasLowPressureTest", "MinAirPressure", "CutOutPressure", "RestartPressure", "ReservoirVolume",
           "MainResMaxAirPressure"});
  // Both ejectors get identical values, so a mix-up of the two would show only in the element
  // names.
  for (const char* ejector : {"SmallEjector", "LargeEjector"})
    Section(x, ejector,
            {"Present", "VacuumCreationRate", "MinBoilerPressureForMaxVacuum", "BoilerPressureForZeroVacuum",
             "SteamUsageRate"});
  Section(x, "VacuumPump", {"Present", "SpeedOfMaxEffect", "Power", "CompressorSteamUsageRate"});
  Section(x, "SteamHeating", {"Present", "MaxPressure", "MaxSupplyRate", "FuelBurnRate"});
  x.Close().Close();
  x.Open("ScriptComponent").Open("cScriptComponentBlueprint").Text("Name", curves + "Scripts\\Sim").Close().Close();
  return x.Done();
}

// A diesel whose Mass is empty and whose tags are written in other letter case.
std::string PhysicsOddXml() {
  std::string xml = Locomotive("Odd", "RailVehicles\\Diesel\\Odd\\", "", 1, false);
  // The bare names are replaced, so opening and closing tags change alike and stay matched. The
  // search goes on behind each replacement and heeds letter case, so text already replaced is not
  // found again.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"EaseOfDerailment", "easeofderailment"},
                                 {"DragCoefficient", "DRAGCOEFFICIENT"}})
    for (size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
      xml.replace(at, from.size(), to);
  return xml;
}

// A blueprint of another kind than the locomotives: its Mass stands directly under
// cWagonBlueprint, with no rail vehicle component and no simulation reference.
std::string PhysicsWagonXml() {
  XmlText x;
  x.Root("cBlueprintLoader").Open("Blueprint").Open("cWagonBlueprint");
  Names(x, "Hopper");
  x.Float("Mass", 22.5).Text("WagonType", "eFreight");
  return x.Done();
}

std::string PhysicsCurve(std::size_t points) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cCSVContainer xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n\t<CsvItem>\r\n";
  for (std::size_t i = 0; i < points; ++i) {
    // The fixed text of a row is under 100 characters and %g adds at most 13 for each number, so
    // 200 is enough. Lengthening the row means checking this again, because snprintf cuts off what
    // does not fit.
    char row[200];
    // X rises in steps of 5 and Y falls from 400 without reaching 0: three points give Y 400,
    // 266.667 and 133.333. With no points the loop is skipped, so the division by `points` never
    // meets zero.
    std::snprintf(row, sizeof row,
                  "\t\t<cCSVItem>\r\n\t\t\t<X d:type=\"sFloat32\">%g</X>\r\n\t\t\t<Y d:type=\"sFloat32\">%g</Y>\r\n\t\t</cCSVItem>\r\n",
                  static_cast<double>(i) * 5.0, 400.0 - static_cast<double>(i) * 400.0 / static_cast<double>(points));
    text += row;
  }
  return text + "\t</CsvItem>\r\n</cCSVContainer>\r\n";
}

void WritePhysicsStock(const fs::path& root) {
  Writer w(root);
  const std::string assets = "Assets\\" + kRoot;
  w.Binary(assets + PhysicsStock::diesel, PhysicsDieselXml());
  w.Binary(assets + PhysicsStock::dieselSim, PhysicsDieselSimXml());
  w.Binary(assets + PhysicsStock::electric, PhysicsElectricXml());
  w.Binary(assets + PhysicsStock::electricSim, PhysicsElectricSimXml());
  w.Binary(assets + PhysicsStock::steam, PhysicsSteamXml());
  w.Binary(assets + PhysicsStock::steamSim, PhysicsSteamSimXml());
  w.Binary(assets + PhysicsStock::odd, PhysicsOddXml());
  w.Binary(assets + PhysicsStock::wagon, PhysicsWagonXml());
  // Paths are relative to the product folder and carry no extension, like the CsvFile texts once
  // kRoot is taken off. Each entry has to match a name that the simulation builders put together;
  // the number is the count of points.
  const std::pair<std::string, std::size_t> curves[] = {
      {kDieselFolder + "Simulation\\TractiveEffortVsSpeed", 21},
      {kDieselFolder + "Simulation\\TractiveEffortVsThrottle", 3},
      {kDieselFolder + "Simulation\\DynamicBrakeEffortVsSpeed", 30},
      {kDieselFolder + "Simulation\\FieldDivert", 120},
      {kElectricFolder + "Simulation\\TractiveEffortVsThrottle", 21},
      {kElectricFolder + "Simulation\\DynamicBrakeEffortVsSpeed", 21},
      {kElectricFolder + "Simulation\\FieldDivert", 3},
      {kSteamFolder + "Simulation\\TractiveEffortVsCutoff", 21},
      {kSteamFolder + "Simulation\\TractiveEffortLinearVsSpeed", 21},
      {kSteamFolder + "Simulation\\ConditionChangeVsTemp", 3},
      {kSteamFolder + "Simulation\\BurnRateVsSteamUsageRate", 30}};
  // The .dcsv extension is added only for the file on disk. Curves are written as Bytes, whereas
  // the blueprints above go through Binary.
  for (const auto& [path, points] : curves) w.Bytes(assets + path + ".dcsv", PhysicsCurve(points));
}

namespace {
// Stands below the path strings, which are thus initialised before it. The lambda captures
// nothing, writes the whole stock under the root it is given and returns 0, not a count of files.
const Cases kPhysics{80, [](const fs::path& root) -> std::size_t {
                       WritePhysicsStock(root);
                       return 0;
                     }};
}  // namespace

}  // namespace demo
