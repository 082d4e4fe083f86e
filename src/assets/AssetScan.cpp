/*
 * Decides for each file a folder scan meets whether it becomes a row of the asset list, and builds
 * that row. SP_FileMatch and SQ_FileMatch first judge by name and folder alone, so a blueprint is
 * converted only after it passes those cheap tests; its XML then gives the name, class and
 * category. Rows leave through the hooks, while the running number in the state and the shared
 * CategoryFilter carry over from file to file. The path helpers and the reading of blueprint text
 * can also be called on their own.
 */
#include "assets/AssetScan.h"
#include "platform/Cp1252.h"

#include <optional>

#include "assets/AssetText.h"
#include "assets/AssetsShared.h"
#include "assets/StockTextEdits.h"
#include "foundation/ElementText.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"

namespace assets {
namespace {

constexpr const char* kModule = "frmAssets";

// Ignores case. An empty word counts as not held, because InStr answers the start position for an
// empty search text and would make it match everything.
bool Holds(const std::string& text, const std::string& word) {
  return !word.empty() && vb::InStr(1, text, word, vb::Compare::Text) > 0;
}

// Positions count from 1, and 0 means not found, so callers can test the result directly.
long FindNoCase(long start, const std::string& text, const std::string& word) {
  return vb::InStr(start, text, word, vb::Compare::Text);
}

using cp1252::EqualsNoCase;

using cp1252::EndsWithNoCase;

// The words that "Rolling stock only" excludes, in the order they are tested.
const char* const kExcludedWords[] = {
    "scenery\\", "Network\\", "RailSimulatorCore", "Station", "Weather\\", "Markers", "Audio",
    "Lights\\", "Particles", "TimeOfDay", "TemplateRoutes", "System\\", "LevelCrossings",
    "Procedural", "Environment", "Bogeys", "Bogies", "Camera", "Wheels", "\\Simulation",
    "Foliage", "CabView", "Number", "Texture", "SignalBox", "icepak", "Bridge", "\\farm",
    "\\Churches", "\\Industrial", "\\Misc\\", "\\Bahnhof", "\\Bahnsteige", "\\Bruecke",
    "\\Fremdes", "Gantry", "\\Haus", "\\Lampen", "\\Schilder", "\\Signal", "\\Stellwerke",
    "\\Strassen", "\\Sign", "\\Crew", "\\Lights", "\\Objekte", "Fragment", "Consist", "\\Clock"};
// HoldsExcludedWord addresses this table by fixed counts and by index 3, so adding, removing or
// moving a word means changing that function too.
static_assert(sizeof kExcludedWords / sizeof *kExcludedWords == 49);

// The procedure name is read at the moment of reporting, so call this while the scope of the
// procedure to be named is still open.
void Report(const RuntimeError& e) { ReportError(kModule, CurrentProcedureName, e.Number(), e.Description()); }

// The start (0-based) of the part after the first whole folder named `folder`, or npos.
size_t AfterWholeFolder(const std::string& fullPath, const std::string& folder) {
  // Compares whole path parts, so "MyAssets" does not match "Assets". For "C:\Assets\P\x.bin" the
  // parts tried are "C:" and "Assets", and the answer is 10, the index of "P".
  size_t start = 0;
  while (true) {
    const size_t end = fullPath.find('\\', start);
    if (end == std::string::npos) return std::string::npos;  // the last name is the file
    if (EqualsNoCase(fullPath.substr(start, end - start), folder)) return end + 1;
    start = end + 1;
  }
}

// One of the display-name elements; empty when absent or unreadable.
std::string ReadLocalisedName(const std::string& xml, const std::string& language) {
  std::string name;
  const auto read = [&] { name = XmlTextShown(elementtext::ReadLanguage(xml, 1, language).text); };
  // Off the window's thread the failure is handed to the window to tell.
  const elementtext::FailureSink* handed = NameFailuresTo();
  // A failed read gives an empty name, which lets GetName go on to its next choice.
  if (!(handed ? RunStepWith(*handed, read) : RunStep(kModule, read))) return {};
  return name;
}

// Eight columns parted by tabs, with the running number last. Columns without a value stay as
// empty text, so the positions are the same for plain files and blueprints.
std::string JoinRow(const AssetPathParts& parts, const std::string& name, const std::string& inScene,
                    const std::string& category, const std::string& blueprint, int32_t index) {
  return parts.provider + '\t' + parts.product + '\t' + parts.path + '\t' + name + '\t' + inScene + '\t' +
         category + '\t' + blueprint + '\t' + std::to_string(index);
}

// Any file that is not converted: provider, product, path and the running number.
void PlainRow(frmAssetsState& state, const ScanHooks& hooks, const std::string& fullPath,
              const std::string& fileName) {
  // The number is taken before the path is checked, so a file that gives no row still uses one up.
  ++state.lngItemCount;
  const AssetPathParts parts = SplitAssetPath(fullPath, false, SimulatorPath);
  if (parts.result == AssetPathParts::NotInAssetTree) return;  // no asset key to list
  if (parts.result == AssetPathParts::NoProductFolder) {
    if (hooks.invalidFile) hooks.invalidFile(fileName);
    return;
  }
  if (hooks.addRow) hooks.addRow(JoinRow(parts, "", "", "", "", state.lngItemCount));
}

// Tests run from cheap to costly: the path, then the conversion, then the XML. A file dropped
// before the count is raised leaves no gap in the numbers.
void BlueprintRow(frmAssetsState& state, const ScanHooks& hooks, const std::string& fullPath,
                  const std::string& fileName, bool quickDrive) {
  const AssetPathParts parts = SplitAssetPath(fullPath, true, SimulatorPath);
  if (parts.result == AssetPathParts::NotInAssetTree) return;
  if (parts.result == AssetPathParts::NoProductFolder) {
    if (hooks.invalidFile) hooks.invalidFile(fileName);
    return;
  }
  state.blnUnderContent = parts.underContent;
  // The caller's hook, when set, takes the place of the copy and conversion done by
  // ConvertBlueprint.
  const std::string xml = hooks.convert ? hooks.convert(fullPath, fileName) : ConvertBlueprint(fullPath, fileName);
  if (xml.empty()) return;  // the converter failed or wrote nothing

  const bool reskin = Holds(xml, "<cReskinBlueprint>");
  // A reskin is let through without a "<RailVehicle" element of its own.
  if (state.blnRollingStockOnly && !Holds(xml, "<RailVehicle") && !reskin) return;

  std::string name;
  GetName(xml, name, LanguageName);
  // "No Name" is what GetName gives when neither language has a name. Such blueprints are dropped
  // here, but the quick drive list keeps them under that text.
  if (!quickDrive && name == "No Name") return;
  std::string shown;
  for (char c : name)
    if (c != ',') shown += c;

  const ProcedureScope procedure(quickDrive ? "SQ_FileMatch" : "SP_FileMatch");
  const std::string blueprintClass = BlueprintClass(xml);
  Classification c = Classify(xml);

  // Classify calls wagons "Freight Wagon" and the comparison below wants the whole text equal, so
  // a filter of "Freight" would drop them. The shared filter itself is rewritten and stays so for
  // the files that follow.
  if (!quickDrive && EqualsNoCase(CategoryFilter, "Freight")) CategoryFilter = "Freight Wagon";
  // A blueprint whose category is empty is listed while no category is asked for.
  if (!CategoryFilter.empty() && !EqualsNoCase(CategoryFilter, c.category)) return;
  if (c.inScene.empty()) c.inScene = "No";

  ++state.lngItemCount;
  const std::string row = JoinRow(parts, shown, c.inScene, c.category, blueprintClass, state.lngItemCount);
  // The whole row is searched, not just the path. The number has been taken by now, so a row
  // dropped here leaves a gap.
  if (Holds(row, "\\Simulation")) return;  // simulation blueprints are parts of another
  if (hooks.addRow) hooks.addRow(row);
}

// With conversion off, or during a zero-length scan, a .bin file is listed as a plain row and its
// content is not read.
bool IsBlueprintFile(const frmAssetsState& state, const std::string& fileName) {
  return EndsWithNoCase(fileName, ".bin") && state.blnConvertBin && !state.blnZeroLengthScan;
}

}  // namespace

bool HoldsExcludedWord(const std::string& fullPath, bool quickDriveList) {
  // The quick drive list uses just the first 26 words, up to "icepak".
  const size_t count = quickDriveList ? 26 : 49;
  for (size_t i = 0; i < count; ++i) {
    // At index 3 the quick drive list looks for the longer "Stations", so a path holding only
    // "Station" is not excluded by that word.
    const std::string word = quickDriveList && i == 3 ? "Stations" : kExcludedWords[i];
    if (Holds(fullPath, word)) return true;
  }
  return false;
}

bool InDefaultRollingStockFolder(const std::string& fullPath) {
  // Both conditions must hold. The backslashes around the four names make them whole folders:
  // "RailVehicles\A\Engine\x.bin" passes, "RailVehicles\A\Engines\x.bin" does not.
  if (!Holds(fullPath, "RailVehicles")) return false;
  for (const char* folder : {"\\Engine\\", "\\Tender\\", "\\Freight\\", "\\Passenger\\"})
    if (Holds(fullPath, folder)) return true;
  return false;
}

// With the simulator at "C:\RW", the path "C:\RW\Assets\P\Q\R\x.bin" gives provider "P", product
// "Q" and path "R\x.bin".
AssetPathParts SplitAssetPath(const std::string& fullPath, bool allowContent, const std::string& simulatorPath) {
  AssetPathParts parts;
  size_t start = std::string::npos;
  if (!simulatorPath.empty()) {
    // The simulator's own folder is tried first because a folder above it may also be named
    // Assets. In "D:\Assets\RW\Assets\P\Q\x.bin" the general search would stop at the first one
    // and take "RW" as the provider.
    const std::string own = simulatorPath + "\\Assets\\";
    if (fullPath.size() > own.size() && EqualsNoCase(fullPath.substr(0, own.size()), own)) start = own.size();
  }
  if (start == std::string::npos) start = AfterWholeFolder(fullPath, "Assets");
  // Content is tried only when no Assets folder was found, so underContent is never set for a path
  // that has one.
  if (start == std::string::npos && allowContent) {
    start = AfterWholeFolder(fullPath, "Content");
    parts.underContent = start != std::string::npos;
  }
  if (start == std::string::npos) return parts;
  // Set ahead of the two searches, so either early return reports the missing folder with
  // provider, product and path still empty. "Assets\P\x.bin" ends this way, having no folder below
  // "P".
  parts.result = AssetPathParts::NoProductFolder;
  const size_t providerEnd = fullPath.find('\\', start);
  if (providerEnd == std::string::npos) return parts;
  const size_t productEnd = fullPath.find('\\', providerEnd + 1);
  if (productEnd == std::string::npos) return parts;
  parts.provider = fullPath.substr(start, providerEnd - start);
  parts.product = fullPath.substr(providerEnd + 1, productEnd - providerEnd - 1);
  parts.path = fullPath.substr(productEnd + 1);
  parts.result = AssetPathParts::Ok;
  return parts;
}

// Maps a chosen folder below Assets to the same place below Source: "C:\RW\Assets\P\Q" becomes
// "C:\RW\Source\P\Q". On false, target is left as it was.
bool SourceFolderFor(const std::string& chosenFolder, const std::string& simulatorPath, std::string& target) {
  if (chosenFolder.empty()) return false;
  // The closing backslash lets a choice of the Assets folder itself match, since AfterWholeFolder
  // passes over a last part that has none.
  const std::string folder = chosenFolder.back() == '\\' ? chosenFolder : chosenFolder + "\\";
  size_t start = std::string::npos;
  const std::string own = simulatorPath + "\\Assets\\";
  if (!simulatorPath.empty() && folder.size() >= own.size() && EqualsNoCase(folder.substr(0, own.size()), own))
    start = own.size();
  if (start == std::string::npos) start = AfterWholeFolder(folder, "Assets");
  if (start == std::string::npos) return false;
  std::string rest = folder.substr(start);
  // Removes the closing backslash again. An empty rest means Assets itself was chosen, and the
  // target is then Source.
  if (!rest.empty()) rest.pop_back();
  if (!rest.empty() && !KeyIsPlain(rest)) return false;
  const paths::InternalPath source = paths::InternalPath(simulatorPath) / "Source";
  target = (rest.empty() ? source : source / rest).Text();
  return true;
}

void GetName(const std::string& xml, std::string& name, const std::string& language) {
  const ProcedureScope procedure("GetName");
  // Tries the wanted language, then English, then a fixed text, so the name is never empty on
  // return. BlueprintRow compares against that fixed text, so change both together.
  name = ReadLocalisedName(xml, language);
  if (name.empty()) name = ReadLocalisedName(xml, "English");
  if (name.empty()) name = "No Name";
}

std::string BlueprintClass(const std::string& xml) {
  const long blueprint = FindNoCase(1, xml, "<Blueprint>");
  // Adding 5 moves the search inside the "<Blueprint>" tag, past its "<". Without that tag the
  // search begins at position 5.
  const long open = FindNoCase(blueprint + 5, xml, "<c");
  if (open == 0) return {};
  const long close = vb::InStr(open, xml, ">");
  if (close == 0) return {};
  // The slice leaves out "<c" and ">". In "<Blueprint><cEngineBlueprint>" open is 12 and close is
  // 29, so 15 characters are taken: "EngineBlueprint".
  return elementtext::StoredSlice(xml, static_cast<size_t>(open + 1), static_cast<size_t>(close - open - 2));
}

// The first match wins, so the order matters: a Category element is used before any blueprint
// kind, and even an empty one stops the later tests. The kinds fix the scenario value themselves
// and set fromKind.
Classification Classify(const std::string& xml) {
  Classification c;
  if (const long at = FindNoCase(1, xml, "<Category")) {
    int32_t position = static_cast<int32_t>(at);
    std::string value;
    GetDetail(xml, position, "Category", value);
    // Drops the leading "e" of an enumeration value, so "eTender" would become "Tender". Only a
    // small "e" is removed.
    if (!value.empty() && value[0] == 'e') value.erase(0, 1);
    c.category = value;
  } else if (const long engine = FindNoCase(1, xml, "<EngineType")) {
    int32_t position = static_cast<int32_t>(engine);
    std::string value;
    GetDetail(xml, position, "EngineType", value);
    c = {value, "Yes", true};
  } else if (Holds(xml, "<cWagonBlueprint")) {
    // "Passenger" anywhere in the XML, in any case, is enough to make the wagon a passenger one.
    c = {Holds(xml, "Passenger") ? "Passenger" : "Freight Wagon", "Yes", true};
  } else if (Holds(xml, "<cTenderBlueprint")) {
    c = {"Tender", "Yes", true};
  } else if (Holds(xml, "<cTrackSectionBlueprint")) {
    c = {"Track Section", "No", true};
  } else if (Holds(xml, "<cRoadSectionBlueprint") || Holds(xml, "<cLoftSectionBlueprint")) {
    c = {"Road Section", "No", true};
  }
  // Only blueprints with a Category element, or of none of the kinds above, go on to
  // ValidInScenarios. Without that element inScene stays empty, and BlueprintRow turns it into
  // "No".
  if (c.fromKind) return c;
  if (const long at = FindNoCase(1, xml, "<ValidInScenarios")) {
    int32_t position = static_cast<int32_t>(at);
    std::string value;
    GetDetail(xml, position, "ValidInScenarios", value);
    if (EqualsNoCase(value, "eFalse")) c.inScene = "No";
    else if (EqualsNoCase(value, "eTrue")) c.inScene = "Yes";
    else c.inScene = value;
  }
  return c;
}

std::string ConvertBlueprint(const std::string& fullPath, const std::string& fileName) {
  const std::string copy = paths::Join(workfolder::Ensure(kAssetsWorkFolder), fileName);
  // Swaps the last three characters, "loco.bin" to "loco.xml", so the name must end in a
  // three-letter extension. Files of the same name from different folders share one copy and one
  // XML file in the work folder.
  const std::string xmlPath = copy.substr(0, copy.size() - 3) + "xml";
  const converter::Kind kind = converter::CurrentKind();
  // Copy, convert and read touch no widget and no shared value: under the scan's busy
  // guard, with the built-in codec, they run on a worker and the window keeps painting
  // while the file system is slow. Failures are reported here, on this thread.
  struct Converted {
    // Failures are carried back as values, because the step may run on a worker while Report
    // belongs on the calling thread.
    std::optional<RuntimeError> copyFailure, readFailure;
    bool converted = false;
    std::string text;
  };
  auto convert = [&](const work::StopFlag&) {
    Converted c;
    try {
      fileops::CopyFile(fullPath, copy);
    } catch (const RuntimeError& e) {
      c.copyFailure = e;  // the conversion below then fails and the file is not listed
    }
    // The old output is deleted first, so a failed conversion never reads an earlier
    // file's XML of the same name.
    c.converted = static_cast<bool>(converter::ToXmlWith(kind, copy, xmlPath));
    if (!c.converted) return c;
    try {
      ReadTextFile(xmlPath, c.text);
    } catch (const RuntimeError& e) {
      c.readFailure = e;
    }
    return c;
  };
  const work::StopFlag never{false};
  ui::BusyScope* busy = ui::BusyScope::Current();
  // A worker is used only with a busy guard open and the built-in codec. Otherwise the step runs
  // here, with a stop flag that is never raised.
  Converted c = busy && kind == converter::Kind::Native ? work::Run(*busy, convert) : convert(never);
  // Told before the conversion result is looked at, since a failed copy would otherwise end in the
  // silent empty return below.
  if (c.copyFailure) Report(*c.copyFailure);
  if (!c.converted) return {};
  if (c.readFailure) {
    Report(*c.readFailure);
    return {};
  }
  return std::move(c.text);
}

FileRow SP_RowKind(const frmAssetsState& state, const ScanHooks& hooks, const std::string& fileName,
                   const std::string& folderPath) {
  const std::string fullPath = folderPath + fileName;
  if (state.blnExcludePreLoad && Holds(fullPath, "PreLoad")) return FileRow::None;
  // When looking for a missing asset, only files with exactly the wanted name go on, whatever
  // their case.
  if (state.missingAssetsMode && !EqualsNoCase(fileName, state.strMissingName)) return FileRow::None;
  if (EndsWithNoCase(fullPath, ".ap")) return FileRow::None;
  if (state.blnRollingStockOnly) {
    // With the default folders asked for, a path must lie in one of the known folders; otherwise,
    // or without the hook, it must merely hold no excluded word.
    if (hooks.defaultFolders && hooks.defaultFolders()) {
      if (!InDefaultRollingStockFolder(fullPath)) return FileRow::None;
    } else if (HoldsExcludedWord(fullPath, false)) {
      return FileRow::None;
    }
  }
  return IsBlueprintFile(state, fileName) ? FileRow::Blueprint : FileRow::Plain;
}

FileRow SQ_RowKind(const frmAssetsState& state, const std::string& fileName, const std::string& folderPath) {
  const std::string fullPath = folderPath + fileName;
  // The reverse of the PreLoad test in SP_RowKind: this list takes nothing but PreLoad files.
  if (!Holds(fullPath, "PreLoad")) return FileRow::None;
  if (state.blnRollingStockOnly) {
    // A path that holds the wanted category is kept even if it also holds an excluded word. An
    // empty filter gives no such pass.
    const bool categoryInPath = !CategoryFilter.empty() && Holds(fullPath, CategoryFilter);
    if (!categoryInPath && HoldsExcludedWord(fullPath, true)) return FileRow::None;
  }
  return IsBlueprintFile(state, fileName) ? FileRow::Blueprint : FileRow::Plain;
}

void SP_FileMatch(frmAssetsState& state, const ScanHooks& hooks, const std::string& fileName,
                  const std::string& folderPath) {
  const ProcedureScope procedure("SP_FileMatch");
  const FileRow kind = SP_RowKind(state, hooks, fileName, folderPath);
  if (kind == FileRow::Blueprint) BlueprintRow(state, hooks, folderPath + fileName, fileName, false);
  else if (kind == FileRow::Plain) PlainRow(state, hooks, folderPath + fileName, fileName);
}

// Passing true to BlueprintRow keeps blueprints without a name and leaves the "Freight" filter
// text unchanged.
void SQ_FileMatch(frmAssetsState& state, const ScanHooks& hooks, const std::string& fileName,
                  const std::string& folderPath) {
  const ProcedureScope procedure("SQ_FileMatch");
  const FileRow kind = SQ_RowKind(state, fileName, folderPath);
  if (kind == FileRow::Blueprint) BlueprintRow(state, hooks, folderPath + fileName, fileName, true);
  else if (kind == FileRow::Plain) PlainRow(state, hooks, folderPath + fileName, fileName);
}

BlueprintText ReadBlueprintText(const std::string& fullPath) {
  // As the copy into TempFiles failed before: 53 for a file that is not there (any
  // more), 75 for one that cannot be read. An empty file is no failure: it simply does
  // not decode.
  BlueprintText b;
  const std::optional<std::string> binary = fileops::ReadFileBytes(fullPath);
  if (!binary) {
    // The read gives no reason for failing, so a second look at the file picks the error number.
    b.readFailure = RuntimeError(FileExists(fullPath) ? errnum::kPathFileAccess : errnum::kFileNotFound);
    return b;
  }
  converter::DecodeInMemory(*binary, b.xml);
  return b;
}

// Tells the failure that ReadBlueprintText only stored, so reading and reporting can happen on
// different threads. The XML is moved out, so take it once.
std::string TakeBlueprintText(BlueprintText&& text) {
  if (text.readFailure) Report(*text.readFailure);
  return std::move(text.xml);
}

}  // namespace assets
