#pragma once
// The asset editor's file reports, without the window: which files a rolling-stock
// blueprint refers to (and which are missing), and which geometry or cross-section file
// a loft names with the textures that file lists.
//
// A blueprint is converted into the work folder TempFiles and its XML text searched as
// plain text with GetDetail; nothing under the simulator folder is changed. Every line
// handed back ends with CR LF.
#include <functional>
#include <string>

namespace assets {

// The three members of the rolling-stock family.
enum class StockReport { Locos, Wagons, LocoCheck };

// How a reference entry turns its values into a path.
enum class RefRule {
  A,  // assets root, value, extension
  B,  // assets root, Provider\Product\BlueprintID with "bin" for its last three letters
  G,  // assets root, identifier without its bracketed part, ".geopcdx"
};
enum class RefLookup { Triple, Value, Animations, Children };

// One kind of file reference in a rolling-stock blueprint, in walk order.
struct RefEntry {
  int order;
  const char* tag;     // searched as written, without regard to case
  RefLookup lookup;
  const char* value;   // the element read for Value and Animations
  bool beforeTag;      // lookups start one character before the tag
  RefRule rule;
  const char* extension;  // rule A
  bool providerNeeded;    // Triple: also skipped when Provider is empty (all members)
  bool wagonsProviderNeeded;  // Triple: skipped in the wagon report when Provider is empty
  bool wagons;            // walked by the wagon report
};

// The 19 entries.
const RefEntry* RefEntries(int* count);

// The identifier with its bracketed part (first "[" to the first "]" after it) removed;
// taken whole without such a part.
std::string CutBracketedPart(const std::string& value);

// Walks the reference entries of one converted blueprint text and appends the member's
// lines to `report`. `assetsRoot` ends with "\". `pump` runs between animation entries.
void WalkReferences(StockReport member, const std::string& xml, const std::string& assetsRoot,
                    std::string& report, const std::function<void()>& pump = {});

// The whole report of one row: header, main geometry and its textures, references.
// `workFolder` (TempFiles, ending in "\") receives the working files. A blueprint that
// does not convert contributes its header only.
void StockReportRow(StockReport member, const std::string& blueprintPath, const std::string& assetsRoot,
                    const std::string& workFolder, std::string& report,
                    const std::function<void()>& pump = {});

// The report text when the run ends with `report`: "No errors found" for an empty
// report of locos and loco check; empty (no window) for the wagon report.
std::string FinishedStockReport(StockReport member, const std::string& report);

// ---- lofts -------------------------------------------------------------------------
// fromMenu: the lines of "Show files used by Lofts"; otherwise those of the missing-
// assets path (blueprint path first, textures through CheckTexture, work files removed).
// False when the blueprint names neither a geometry nor a cross-section file.
bool LoftFiles(bool fromMenu, const std::string& blueprintPath, const std::string& assetsRoot,
               const std::string& workFolder, std::string& report, const std::function<void()>& pump = {});

// The texture lines a loft's converted geometry (`crossSection` false) or
// cross-section text names.
std::string LoftTextureLines(const std::string& xml, bool crossSection);

}  // namespace assets
