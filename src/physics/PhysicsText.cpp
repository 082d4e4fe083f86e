/*
 * Walks blueprint XML by plain text search, without a parser, and turns the elements it finds into
 * rows. A Reader carries one position that only moves forward, so a pass has to ask for elements
 * in the order the document holds them. BlueprintFill reads a vehicle's blueprint and hands back
 * its engine simulation reference; DieselPass and SteamPass read a simulation's XML and note its
 * curve files. Once the place is lost, later reads do nothing and the rows gathered so far are
 * returned. PutDetail uses a position such as a row records to find an element again and replace
 * its text.
 */
#include "physics/PhysicsText.h"

#include <cctype>
#include <initializer_list>

#include "foundation/ElementText.h"
#include "foundation/TypedNumber.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"

namespace physics {
namespace {

constexpr size_t npos = std::string::npos;

// Where an element sought from a position lies.
struct Found {
  // None means no opening within the limit, EmptyForm is `<X/>`, Full has both tags, and Broken
  // lacks either the ">" of its opening tag or a closing tag after it.
  enum Kind { None, EmptyForm, Full, Broken };
  Kind kind = None;
  size_t open = npos;  // its "<"
  size_t gt = npos;    // the ">" ending its opening tag
  size_t close = npos; // its closing "</name"
};

// The first element `<name` at or after `from` whose "<" lies at most at `limit`. The
// nearest one counts: a later element in the empty form does not hide it.
Found Locate(const std::string& text, std::string_view name, size_t from, size_t limit = npos) {
  Found f;
  const std::string opening = "<" + std::string(name);
  f.open = FindNoCase(text, opening, from);
  // An opening beyond the limit is reported as None with `open` reset, so a caller can't mistake
  // it for a position inside its group. The default limit npos is the largest size_t, so without a
  // limit this test never rejects a match.
  if (f.open == npos || f.open > limit) {
    f.open = npos;
    return f;
  }
  f.gt = text.find('>', f.open);
  if (f.gt == npos) {
    f.kind = Found::Broken;
    return f;
  }
  // The character just before ">" tells the empty form apart, so no closing tag is sought for it;
  // otherwise the search would run on and pair it with the closing tag of a later element.
  if (text[f.gt - 1] == '/') {
    f.kind = Found::EmptyForm;
    return f;
  }
  f.close = FindNoCase(text, "</" + std::string(name), f.gt);
  f.kind = f.close == npos ? Found::Broken : Found::Full;
  return f;
}

// One fill: the running position, the key of the last move and the rows added.
class Reader {
 public:
  // Both references are kept, not copied: the text must stay alive and unchanged while the Reader
  // is in use, since the position is an offset into it.
  Reader(const std::string& text, Fill& fill) : t_(text), f_(fill) {}

  // The name in lostAt doubles as the flag. Every moving or reading method checks it first, which
  // lets the passes list their reads without testing each result.
  bool Lost() const { return !f_.lostAt.empty(); }
  size_t Position() const { return p_; }
  // The key labels the next row added and is then cleared, so of several rows read after one move,
  // the first alone carries the container's name.
  void SetKey(const std::string& key) { key_ = key; }

  // Moves to the container `name`; the fill loses its place when there is none.
  bool MoveTo(const std::string& name) {
    if (Lost()) return false;
    const size_t at = FindNoCase(t_, "<" + name, p_);
    if (at == npos) return Lose(name);
    // The position is set on the container's "<", not behind its tag, so moving to the same name
    // twice in a row stays on the same element.
    p_ = at;
    key_ = name;
    return true;
  }

  // Moves into a section: false (the position kept) when it is missing or empty.
  bool Section(const std::string& name) {
    if (Lost()) return false;
    key_ = name;
    const Found f = Locate(t_, name, p_);
    // Absence is normal for a section, so the place isn't lost here, unlike in MoveTo. A section
    // without a closing tag still counts as present and is entered at its opening.
    if (f.kind == Found::None || f.kind == Found::EmptyForm) return false;
    p_ = f.open;
    return true;
  }

  // Sets the position to the next `<name` without any test; the place is lost when
  // there is none.
  void Jump(const std::string& name) {
    if (Lost()) return;
    key_ = name;
    const size_t at = FindNoCase(t_, "<" + name, p_);
    if (at == npos) Lose(name);
    else p_ = at;
  }

  // The basic element read. With a limit, an element beyond it adds no row and the
  // result is false (the group's done flag). `found` receives a full element's text.
  bool Read(const std::string& name, size_t limit = npos, std::string* found = nullptr) {
    if (Lost()) return false;
    const Found f = Locate(t_, name, p_, limit);
    switch (f.kind) {
      case Found::None:
        // With a limit, a miss ends the group and leaves no row. Without one it leaves a Missing
        // row at position -1 and returns true, and the next name is sought from the same position.
        if (limit != npos) return false;
        Add(name, "", -1, Row::Missing);
        return true;
      // The position isn't advanced past an empty element, so true doesn't mean that the Reader
      // moved. Loops built on Read compare positions for this reason.
      case Found::EmptyForm:
        Add(name, "", static_cast<long>(f.open), Row::Empty);
        return true;
      case Found::Broken:
        Lose(name);
        return false;
      case Found::Full: {
        std::string value = t_.substr(f.gt + 1, f.close - f.gt - 1);
        if (found) *found = value;
        Add(name, std::move(value), static_cast<long>(f.open), Row::Value);
        // Stopping on the closing tag is enough to get past the element: "</X" doesn't match a
        // search for "<X", so reading the same name again finds the next one.
        p_ = f.close;
        return true;
      }
    }
    return false;
  }
  void Read(std::initializer_list<const char*> names) {
    for (const char* name : names) Read(name);
  }

  // A blueprint reference: Provider, then Product and BlueprintID each from the start
  // of the one before. Its row names the key; the joined reference is returned (empty
  // when the BlueprintID is).
  std::string Reference() {
    if (Lost()) return "";
    const Found provider = Locate(t_, "Provider", p_);
    const Found product = provider.kind == Found::Full ? Locate(t_, "Product", provider.open) : Found{};
    const Found id = product.kind == Found::Full ? Locate(t_, "BlueprintID", product.open) : Found{};
    // An incomplete reference is noted under its key and the position stays where it was. The
    // place isn't lost, so the pass goes on with its next element.
    if (id.kind != Found::Full) {
      f_.missingReferences.push_back(key_);
      key_.clear();
      return "";
    }
    auto text = [&](const Found& f) { return t_.substr(f.gt + 1, f.close - f.gt - 1); };
    const std::string blueprint = text(id);
    // Provider "A", Product "B" and BlueprintID "C" give "A\B\C". With an empty BlueprintID the
    // row is still added, but the caller gets an empty string and so has no blueprint to follow.
    const std::string joined = text(provider) + "\\" + text(product) + "\\" + blueprint;
    f_.rows.push_back({key_, joined, "", static_cast<long>(provider.open), Row::Reference});
    key_.clear();
    p_ = id.close;
    return blueprint.empty() ? "" : joined;
  }

  // A repeated group inside `container`, up to the first `end` after it: `first` read
  // with that limit, then `rest`, while the position stays before the end and moves.
  template <class Rest>
  void Group(const std::string& container, const std::string& end, const std::string& first, Rest rest) {
    // A missing container loses the place, while a container without its end mark just adds no
    // rows and leaves the position on the container.
    if (!MoveTo(container)) return;
    const size_t limit = FindNoCase(t_, end, p_);
    if (limit == npos) return;
    while (!Lost() && p_ < limit) {
      const size_t before = p_;
      // The limit applies to the first element alone, which decides whether another entry begins;
      // the reads in `rest` have no limit of their own.
      if (!Read(first, limit)) break;
      rest();
      // If an entry holds nothing but empty or missing elements, the position stands still, and
      // without this check the same entry would be read forever.
      if (p_ == before) break;
    }
  }

  // A CsvFile element: a found value sets the curve path `path`.
  void Curve(const std::string& path, const std::string& simulatorPath, CurvePaths& curves) {
    std::string value;
    const size_t rowsBefore = f_.rows.size();
    if (!Read("CsvFile", npos, &value)) return;
    // Read also returns true for a missing or empty element, so the kind of the last row decides.
    // In those cases the path already in `curves` stays as it was.
    if (f_.rows.size() == rowsBefore || f_.rows.back().kind != Row::Value) return;
    // The value has no extension: "X\Y" becomes Assets\X\Y.dcsv below the simulator folder. A full
    // element with no text, or a value StaysInAssets refuses, sets an empty path and so replaces
    // an earlier one.
    curves[path] = value.empty() || !StaysInAssets(value) ? "" : (paths::InternalPath(simulatorPath) / "Assets" / (value + ".dcsv")).Text();
  }

 private:
  void Add(const std::string& item, std::string data, long position, Row::Kind kind) {
    f_.rows.push_back({item, std::move(data), key_, position, kind});
    key_.clear();
  }
  bool Lose(const std::string& name) {
    // The first name is kept, so lostAt tells where the trouble began. Returning false lets
    // callers write `return Lose(name)`.
    if (f_.lostAt.empty()) f_.lostAt = name;
    return false;
  }

  const std::string& t_;
  Fill& f_;
  size_t p_ = 0;
  std::string key_;
};

}  // namespace

// Compares byte by byte, lowering both sides in code page 1252. The text itself isn't changed, so
// the offset returned can be used directly to cut or replace parts of the original. An empty
// `find` matches at `from` as long as that lies within the text.
size_t FindNoCase(std::string_view text, std::string_view find, size_t from) {
  if (find.empty()) return from <= text.size() ? from : npos;
  if (find.size() > text.size()) return npos;
  const unsigned char first = cp1252::ToLower(static_cast<unsigned char>(find[0]));
  for (size_t i = from; i + find.size() <= text.size(); ++i) {
    if (cp1252::ToLower(static_cast<unsigned char>(text[i])) != first) continue;
    size_t k = 1;
    while (k < find.size() && cp1252::ToLower(static_cast<unsigned char>(text[i + k])) ==
                                  cp1252::ToLower(static_cast<unsigned char>(find[k])))
      ++k;
    if (k == find.size()) return i;
  }
  return npos;
}

// A container sought with MoveTo is required here: if one is missing, the place is lost and the
// remaining steps add nothing. Single elements may be missing, which leaves a Missing row.
// engineSimId is cleared first, so it stays empty when the pass never gets as far as the
// simulation.
Fill BlueprintFill(const std::string& xml, std::string& engineSimId) {
  Fill fill;
  Reader r(xml, fill);
  engineSimId.clear();
  if (r.MoveTo("cEngineBlueprint")) r.Read({"Name", "English"});
  if (r.MoveTo("NumberingList")) r.Read("CsvFile");
  if (r.MoveTo("FrontCouplingBlueprintID")) r.Reference();
  if (r.MoveTo("RearCouplingBlueprintID")) r.Reference();
  r.Read({"Mass", "EaseOfDerailment", "FrontPivotX", "FrontPivotY", "BackPivotX", "BackPivotY", "CollisionCentreX",
          "CollisionCentreY", "CollisionWidth", "CollisionHeight", "CollisionLength", "DragCoefficient",
          "RollingFrictionCoefficient", "DryFriction", "WetFriction", "SnowFriction", "SandFrictionMultiplier"});
  // The end mark includes its ">" because "</Bogey" alone would already match "</BogeyPivotX>" and
  // end the group after its first element.
  r.Group("Bogey", "</Bogey>", "BogeyPivotX", [&] {
    r.Read("BogeyPivotY");
    if (r.MoveTo("BogeyBlueprint")) r.Reference();
  });
  r.Read({"StopgoRemapper", "IntermediateRemapper", "ExpertRemapper", "BogieAudioControlName",
          "CouplingAudioControlName", "EngineType", "EngineName", "DriverPresent"});
  for (const char* container : {"HeadOutCameraBlueprint", "PrimaryNamedTextureSet", "SecondaryNamedTextureSet"})
    if (r.MoveTo(container)) r.Reference();
  r.Read({"GeometryID", "CollisionGeometryID", "Pickable", "ShadowType", "HeatHaze", "TexText"});
  // The projected light: its texture and angle pairs when they follow it closely.
  if (!r.Lost()) {
    r.SetKey("ProjectedLightElement");
    // Locate looks ahead without moving the Reader, so a blueprint with no light, or an empty one,
    // goes on from the same position without losing its place.
    const Found light = Locate(xml, "ProjectedLightElement", r.Position());
    if (light.kind == Found::Full || light.kind == Found::Broken) {
      r.Jump("ProjectedLightElement");
      const size_t texture = FindNoCase(xml, "<TextureID", r.Position());
      // With the light at 5000, a TextureID at 5200 is still taken as its own and one at 5201
      // isn't. The second TextureID and FOV in the list read the next pair, because the first
      // reads have moved the position on.
      if (texture != npos && texture <= r.Position() + 200) r.Read({"TextureID", "FOV", "Type", "TextureID", "FOV"});
      r.Read("Instancable");
    }
  }
  if (r.MoveTo("DetailLevelGenerationRange")) r.Read({"HighestLevel_1isHighest", "LowestLevel_10isLowest"});
  r.Group("AnimSet", "</AnimSet", "AnimationID", [&] { r.Read({"AnimationName", "AnimateInEditor"}); });
  // This is the one reference whose joined text is kept for the caller; the others end up as rows
  // only.
  if (r.MoveTo("EngineSimulationContainer")) engineSimId = r.Reference();
  for (const char* container : {"ControlContainerComponent", "CarriageInteriorInterface"}) {
    if (!r.MoveTo(container)) break;
    r.Read({"InteriorGeometryID", "NumberOfCabs"});
    if (r.MoveTo("InteriorCamera")) r.Reference();
    if (r.MoveTo("CabOcclusion")) r.Reference();
  }
  r.Group("ControlValues", "</ControlValues", "ControlName",
          [&] { r.Read({"DefaultValue", "MinimumValue", "MaximumValue"}); });
  r.Group("Children", "</Children", "ChildName", [&] { r.Reference(); });
  if (r.MoveTo("ScriptComponent")) r.Read("Name");
  if (r.MoveTo("CargoComponent")) r.Read({"Capacity", "BulkFreightType", "AnimationID"});
  if (r.MoveTo("CargoBlueprintID")) r.Reference();
  // The parts come straight from the blueprint, so a joined reference such as "..\B\C" is dropped
  // here. Its row stays in the fill.
  if (!StaysInAssets(engineSimId)) engineSimId.clear();
  return fill;
}

namespace {

// The array behind a namespace-scope initializer_list lives as long as the list, so both passes
// can hand it on by value without copying the names.
const std::initializer_list<const char*> kControl = {
    "CabControlName", "MaxQuickReleaseRate", "EmergencyApplicationRate", "MinimumReductionPressure",
    "FullServicePressureDrop", "MaxPressureDropInNormalApplication", "MinContinuousServiceReleaseRate"};
const std::initializer_list<const char*> kHandbrake = {
    "MaxForce", "GraduatedRelease", "ProportionalBrake", "MaxReleaseRate", "MaxApplicationRate",
    "MaxCylinderPressure", "PressureForMaxForce", "MaxSystemPressure", "MinSystemPressure"};

// An absent section adds no rows at all, while an element missing from a present section gets a
// Missing row.
void Section(Reader& r, const char* name, std::initializer_list<const char*> elements) {
  if (r.Section(name)) r.Read(elements);
}

// A repeated section (injectors, safety valves): `elements` read while the next
// `next` lies inside it and the reads move on.
bool Repeated(Reader& r, const std::string& xml, const char* name, std::initializer_list<const char*> elements,
              const char* next) {
  if (!r.Section(name)) return false;
  // The end is the first closing tag after the section's opening. With PressureForOpen at 100 and
  // 300 and the end at 400, the first round finds the next one at 300 and goes on; the second
  // finds none before 400 and stops.
  const size_t end = FindNoCase(xml, std::string("</") + name, r.Position());
  while (!r.Lost() && end != npos && r.Position() < end) {
    const size_t before = r.Position();
    r.Read(elements);
    const size_t q = FindNoCase(xml, std::string("<") + next, r.Position());
    if (q == npos || q > end || r.Position() == before) break;
  }
  // True says that the section was there, even if no round was read, so the caller can read what
  // follows it.
  return true;
}

// Both passes start at the engine simulation's own element, searched from the start;
// without it the pass ends there.
bool Head(Reader& r, Fill& fill) {
  if (!r.Section("cEngineSimBlueprint")) {
    // Section doesn't lose the place by itself, so lostAt is set here. The Reader shares this fill
    // and counts as lost from then on.
    fill.lostAt = "cEngineSimBlueprint";
    return false;
  }
  r.Read({"Name", "English"});
  return true;
}

}  // namespace

// Sections are optional and are tried in document order. `curves` isn't cleared here: a path
// changes when its CsvFile has a value element, and other entries keep what the caller passed in.
Fill DieselPass(const std::string& xml, const std::string& simulatorPath, CurvePaths& curves) {
  Fill fill;
  Reader r(xml, fill);
  if (!Head(r, fill)) return fill;
  Section(r, "LocoBrakeAssembly", {"EquipmentType", "MaxForcePercentOfVehicleWeight"});
  Section(r, "Control", kControl);
  Section(r, "Handbrake", kHandbrake);
  Section(r, "TrainBrakeAssembly", {"EquipmentType", "MaxForcePercentOfVehicleWeight"});
  // This is the second Control: the position is already past the loco brake's reads, so the search
  // finds the one that follows TrainBrakeAssembly. It is read with more elements than the first.
  if (r.Section("Control")) {
    r.Read(kControl);
    r.Read({"GraduatedRelease", "ProportionalBrake", "MaxReleaseRate", "MaxApplicationRate", "MaxCylinderPressure",
            "PressureForMaxForce", "MaxSystemPressure", "MinSystemPressure"});
  }
  Section(r, "EmergencyBraking",
          {"TriggerRate", "ReservoirPressure", "ReservoirCapacity", "ReservoirVolumeMultiplier", "ApplicationRate",
           "ChargeRate"});
  Section(r, "AuxiliaryBraking",
          {"MaxChargingRate", "MaxReservoirPressure", "PressureUsedFromPipePerPoundGained",
           "PressureGainedFromOnePipePounds", "RetainerType", "TripleValve", "TripleValveRatio",
           "RetainerSlowReleaseRate", "MaxPower", "MaxForce", "Has3rdRailPowerSupply", "MaxSpeed", "StartupTime",
           "ShutdownTime"});
  if (r.Section("TractiveForceVSpeed")) r.Curve("TractiveEffortVsSpeedPath", simulatorPath, curves);
  // The elements after the curve belong to this branch, so they add no rows, not even Missing
  // ones, when the section is absent.
  if (r.Section("TractiveEffortVThrottle")) {
    r.Curve("TractiveEffortVsThrottlePath", simulatorPath, curves);
    r.Read({"AntiSlipBrakeCylinderPressure", "HasThyristorControl", "QuickPowerOffAtZeroThrottle",
            "SlowSpeedFittedPresent", "SlowSpeedFittedSpeedLimit", "CylinderPressureForBrakeToCutPower",
            "MaxContinuousForce"});
  }
  Section(r, "AirSystem",
          {"HasLowPressureTest", "MinAirPressure", "CutOutPressure", "RestartPressure", "ReservoirVolume",
           "MainResMaxAirPressure"});
  Section(r, "Compressor", {"Type", "PowerRating"});
  Section(r, "DynamicBrakesSystem",
          {"DelayBeforeEngaging", "MaxEffectiveSpeed", "AutomaticCutInSpeed", "MinimumUsableSpeed", "MaxForce",
           "MaxResistorCurrent"});
  if (r.Section("BrakeEffortVsSpeed")) {
    r.Curve("DynamicBrakeEffortVsSpeedPath", simulatorPath, curves);
    r.Read({"CausesAutoBailOff", "DieselUsedPerHourAtMaxPower", "DieselUsedPerHourAtIdle", "TimeToGetToMaxForce",
            "MaxCurrent", "OverloadCurrent"});
  }
  if (r.Section("TractiveEffortVFieldDivertProportion"))
    r.Curve("TractiveEffortVFieldDivertProportionPath", simulatorPath, curves);
  Section(r, "PowerUnit",
          {"IdleRPM", "MaxRpm", "MaxRpmChangePerSecond", "MaxPowerAtRail", "ThrottleSettleTime", "AudioRpmAttackTime",
           "AudioRpmHoldTime", "AudioRpmReleaseTime"});
  Section(r, "GearBox",
          {"Gear", "EngineBraking", "CoastingResistance", "ForceForEngineSlowing", "Automatic", "EngineBrakingForce",
           "ChangeUpPoint", "ChangeDownPoint", "ActivationSpeed"});
  Section(r, "ScriptComponent", {"Name"});
  return fill;
}

// Works like DieselPass, with the same rules for `curves` and for order, but several runs of
// elements are read without a section around them, so these leave Missing rows when absent.
Fill SteamPass(const std::string& xml, const std::string& simulatorPath, CurvePaths& curves) {
  Fill fill;
  Reader r(xml, fill);
  if (!Head(r, fill)) return fill;
  // Control and Handbrake are sought only when the loco brake section exists; DieselPass looks for
  // them either way.
  if (r.Section("LocoBrakeAssembly")) {
    r.Read({"EquipmentType", "MaxForcePercentOfVehicleWeight"});
    Section(r, "Control", kControl);
    Section(r, "Handbrake", kHandbrake);
  }
  Section(r, "TrainBrakeAssembly", {"EquipmentType", "MaxForcePercentOfVehicleWeight"});
  if (r.Section("Control")) {
    r.Read(kControl);
    // Unlike Section, Jump loses the place when there is no such element, which ends the rest of
    // the pass. The search ignores case, so "Handbrake" is found as well.
    r.Jump("HandBrake");
    r.Read({"MaxForce", "MaxReleaseRate", "MaxApplicationRate", "MaxCylinderPressure", "PressureForMaxForce",
            "MaxSystemPressure", "MinSystemPressure", "ProportionalBrake", "PressureUsedFromPipePerPoundGained"});
  }
  r.Read({"MaxPower", "MaxForce", "Has3rdRailPowerSupply", "MaxSpeed", "StartupTime", "ShutdownTime"});
  // TenderRequired is read once, after the rounds over the injectors, and only if there was an
  // Injector section.
  if (Repeated(r, xml, "Injector",
               {"Type", "MinBoilerPressure", "MinInjectorProportion", "MaxInjectorProportion", "Size",
                "FeedRateMultiplier", "PrimingFailureLevel", "SteamUsageMultiplier"},
               "Type"))
    r.Read("TenderRequired");
  if (r.Section("TractiveEffortVsCutoff")) r.Curve("TractiveEffortVsCutoffPath", simulatorPath, curves);
  if (r.Section("TractiveEffortLinearVsSpeed")) {
    r.Curve("TractiveEffortLinearVsSpeedPath", simulatorPath, curves);
    r.Read({"CutoffSteamUsageScaler", "SpeedSteamUsageScaler", "TotalSteamUsageScaler", "BasicSteamUsage"});
  }
  if (r.Section("ConditionChangeVsTemp")) r.Curve("ConditionChangeVsTempPath", simulatorPath, curves);
  if (r.Section("BurnRateVsSteamUsageRate")) r.Curve("BurnRateVsSteamUsageRatePath", simulatorPath, curves);
  r.Read({"MinTemp", "MaxTemp", "MaxFuelMass", "IdealFuelMass", "IdleFuelMass", "GrateLimit", "BasicCoalUsageRate",
          "ManuallyStoked", "MinStokingRate", "MaxStokingRate", "MinStokingRateSteamUsage", "MaxStokingRateSteamUsage",
          "MinOperatingPressureForStoker", "SmokePerPoundOfFuel", "MaxSmokeRate"});
  // Sets the label for the Volume row without looking for a Boiler element, so the reads go on
  // from the current position whether or not there is one.
  r.SetKey("Boiler");
  r.Read({"Volume", "MaxPressure", "ExhaustLimit", "BlastExponent", "MaxOutput", "DraftingEffect", "Effectiveness",
          "MaxWaterHeightMultiple", "MinPrimingLevel", "PrimingFactor", "PrimingReductionWithCylinderCocksOpen",
          "PrimingPowerLossProportion", "MaxWaterMass", "PrimingWaterUsageIncreaseProportion", "Superheater",
          "Responsiveness", "Length", "GaugeHeight"});
  Repeated(r, xml, "SafetyValve", {"PressureForOpen", "PressureForClose", "SteamUsage"}, "PressureForOpen");
  Section(r, "Cylinders",
          {"CylinderCocksPowerEfficiency", "AutomatedCylinderCocks", "NumCylinders", "NumStrokes", "Stroke",
           "Diameter", "Effectivity"});
  Section(r, "Blower", {"EffectExponent", "EfficiencyExponent", "MaxSteamUsageRate", "ProportionOfBlastEffect"});
  Section(r, "Regulator", {"Type", "SecondValveStartPos", "PilotValveFullOpening", "MainValveInitialOpening"});
  Section(r, "Generator", {"Present", "MinWorkingPressure", "SteamUsageRate"});
  Section(r, "CompressorEjector",
          {"HasLowPressureTest", "MinAirPressure", "CutOutPressure", "RestartPressure", "ReservoirVolume",
           "MainResMaxAirPressure"});
  for (const char* ejector : {"SmallEjector", "LargeEjector"})
    Section(r, ejector,
            {"Present", "VacuumCreationRate", "MinBoilerPressureForMaxVacuum", "BoilerPressureForZeroVacuum",
             "SteamUsageRate"});
  Section(r, "VacuumPump", {"Present", "SpeedOfMaxEffect", "Power", "CompressorSteamUsageRate"});
  Section(r, "SteamHeating", {"Present", "MaxPressure", "MaxSupplyRate", "FuelBurnRate"});
  Section(r, "ScriptComponent", {"Name"});
  return fill;
}

// Judges the text alone and never touches the disk. It refuses a leading slash, a drive such as
// "C:" and any part that is exactly "..", so "a\..\b" fails while "a..b" passes. Empty text
// passes, so callers that need a path must test for that themselves.
bool StaysInAssets(std::string_view relative) {
  if (relative.empty()) return true;
  if (relative[0] == '\\' || relative[0] == '/') return false;
  if (relative.size() >= 2 && relative[1] == ':') return false;
  size_t start = 0;
  // The <= lets a trailing separator yield one last empty part; after the final part, start is
  // size + 1 and the loop ends.
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relative.size();
    if (relative.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsSimulatorNumber(std::string_view text) { return typednumber::IsDecimalNumber(text); }

// Replaces the text of the first `item` at or after `position`. The xml is changed only when the
// outcome is Written; afterwards, positions recorded behind this element are off by `delta`.
WriteBack PutDetail(std::string& xml, long position, const std::string& item, const std::string& value) {
  WriteBack w;
  // Rows for missing elements carry -1, so there is nothing in the text to replace.
  if (position < 0) {
    w.outcome = WriteBack::NotFound;
    return w;
  }
  const Found f = Locate(xml, item, static_cast<size_t>(position));
  if (f.kind == Found::None) {
    w.outcome = WriteBack::NotFound;
    return w;
  }
  w.at = static_cast<long>(f.open);
  // The outcome keeps the value WriteBack starts with, but `at` already tells where the broken
  // element begins.
  if (f.kind == Found::Broken) return w;
  // In a plain value the first "<" after the opening tag is the closing tag itself. In
  // `<Mass>40</Mass>` both are at 8, so it can be written; an earlier "<" means nested markup,
  // which a plain value would wipe out.
  if (f.kind == Found::EmptyForm || xml.find('<', f.gt + 1) < f.close) {
    w.outcome = WriteBack::NotAValue;
    return w;
  }
  // The opening tag is rebuilt along with the value, because its encoding attribute has to fit the
  // new text. The result is a separate string, so it doesn't depend on xml once that is replaced.
  const std::string tag = elementtext::WithAltEncoding(std::string_view(xml).substr(f.open, f.gt + 1 - f.open), value);
  std::string out;
  out.reserve(xml.size() + value.size());
  out.append(xml, 0, f.open);
  out += tag;
  out += value;
  out.append(xml, f.close, npos);
  // Counts changes to the tag as well as the value. Putting 45.5 in place of 40 with the tag
  // unchanged gives 2. It has to be taken before the move, while xml still has its old size.
  w.delta = static_cast<long>(out.size()) - static_cast<long>(xml.size());
  xml = std::move(out);
  w.outcome = WriteBack::Written;
  return w;
}

}  // namespace physics
