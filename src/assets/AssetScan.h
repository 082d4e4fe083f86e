#pragma once
// The asset scan without its window: the file tests, the split of a full path into
// provider, product and path, the classification of a converted blueprint, and the two
// file handlers that turn each file a folder walk finds into one row of the asset grid.
// The window hands in what only it has (its "Default folders" box, its grid, its
// warning box); tests hand in their own.
//
// Paths are internal (Windows-form) 1252 strings; the folder path a scanner reports
// ends in "\".
#include <functional>
#include <optional>
#include <string>

#include "assets/AssetsShared.h"
#include "platform/RuntimeError.h"

namespace assets {

// ---- the cheap tests made before any conversion ---------------------------------------

// True when the full path holds one of the words that "Rolling stock only" excludes:
// the 49-word list of "Add to List", or its first 26 words (with "Stations" for
// "Station") for "List QD consists".
bool HoldsExcludedWord(const std::string& fullPath, bool quickDriveList);
// "Default folders": the path holds "RailVehicles" and one of the folders for engines,
// tenders, freight and passenger vehicles.
bool InDefaultRollingStockFolder(const std::string& fullPath);

// ---- path split -----------------------------------------------------------------------

struct AssetPathParts {
  enum Result { Ok, NotInAssetTree, NoProductFolder } result = NotInAssetTree;
  std::string provider, product, path;
  bool underContent = false;
};
// Provider, product and path below the product of a file. The provider starts after
// the simulator's own "<simulatorPath>\Assets\" when the file lies below it, else after
// the first whole folder named "Assets" (with `allowContent`, failing that "Content");
// a folder whose name merely holds the word never counts. A file with no folder after
// its provider folder gives NoProductFolder.
AssetPathParts SplitAssetPath(const std::string& fullPath, bool allowContent,
                              const std::string& simulatorPath);
// The folder below "<simulatorPath>\Source" that matches `chosenFolder` below an asset
// folder: what follows the simulator's own "Assets\", else the first whole folder named
// "Assets" (the asset folder itself gives the Source folder). False when there is no
// such folder, or when what follows holds a part that is no plain name ("..", a drive).
bool SourceFolderFor(const std::string& chosenFolder, const std::string& simulatorPath, std::string& target);

// ---- classification of a converted blueprint ------------------------------------------

// The display name for the language element `language`, falling back to English and
// then to "No Name"; decoded for display.
void GetName(const std::string& xml, std::string& name, const std::string& language);

// The blueprint class: the text between the first "<c" after "<Blueprint>" and the next
// ">" ("WagonBlueprint" for cWagonBlueprint); empty when there is none.
std::string BlueprintClass(const std::string& xml);

struct Classification {
  std::string category;  // category value (a leading lower-case "e" dropped) or kind
  std::string inScene;   // "Yes", "No", the scenario-use value, or empty
  bool fromKind = false; // the kind table set category and In Scene
};
// Category or kind and scenario use of a blueprint's XML text.
Classification Classify(const std::string& xml);

// ---- the file handlers ------------------------------------------------------------------

struct ScanHooks {
  // The "Default folders" box, read at each file.
  std::function<bool()> defaultFolders;
  // Adds the row (eight cells joined by TAB) as the last grid row and updates the count.
  std::function<void(const std::string& rowText)> addRow;
  // Tells the user that the file lies directly in a provider folder.
  std::function<void(const std::string& fileName)> invalidFile;
  // The XML text of a blueprint (empty when it could not be converted). Unset: the file
  // is copied into the work folder and converted there (ConvertBlueprint).
  std::function<std::string(const std::string& fullPath, const std::string& fileName)> convert;
};

// Copies the blueprint into the asset window's work folder under its own name, has the
// converter write the XML beside it (its last three characters read "xml") and returns
// the text; empty when any step failed. Failures of the copy and the read are reported.
std::string ConvertBlueprint(const std::string& fullPath, const std::string& fileName);

// What the handlers below make of a file, from the tests made before any conversion:
// nothing, a plain row, or a row from the blueprint's XML. A scan that converts its
// blueprints ahead (several at once) asks first, on the window's thread.
enum class FileRow { None, Plain, Blueprint };
FileRow SP_RowKind(const frmAssetsState& state, const ScanHooks& hooks, const std::string& fileName,
                   const std::string& folderPath);
FileRow SQ_RowKind(const frmAssetsState& state, const std::string& fileName, const std::string& folderPath);

// A blueprint's XML made ahead, off the window's thread, with the built-in codec: the
// file is read and decoded in memory (no copy, no work file). Empty XML when it could
// not be decoded; a failure to read it is reported by TakeBlueprintText, on the
// window's thread, which hands the text to the handler (ScanHooks::convert).
struct BlueprintText {
  std::optional<RuntimeError> readFailure;
  std::string xml;
};
BlueprintText ReadBlueprintText(const std::string& fullPath);
std::string TakeBlueprintText(BlueprintText&& text);

// The handler of "Add to List", "Find Zero Length Files" and "Process Missing Assets
// File" (SP) and the one of "List QD consists" (SQ): one call per file found.
void SP_FileMatch(frmAssetsState& state, const ScanHooks& hooks, const std::string& fileName,
                  const std::string& folderPath);
void SQ_FileMatch(frmAssetsState& state, const ScanHooks& hooks, const std::string& fileName,
                  const std::string& folderPath);

}  // namespace assets
