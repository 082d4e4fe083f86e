#pragma once
// The asset editor's file reports, without the window: which files a rolling-stock
// blueprint refers to (and which are missing), and which geometry or cross-section file
// a loft names with the textures that file lists.
//
// A blueprint is converted into the window's work folder and its XML text searched as
// plain text; nothing under the simulator folder is changed. Every line handed back
// ends with CR LF.
//
// The file work touches no widget and no shared value: what it needs is read before it
// starts (ReportWork), so the window runs it as a job on a worker and only shows the
// lines and the failures it hands back.
#include <cstdint>
#include <functional>
#include <string>

#include "assets/TextureListers.h"
#include "foundation/Converter.h"

namespace assets {

// What a report's file work needs, read on the window's thread before it starts.
struct ReportWork {
  std::string assetsRoot;  // ends with "\"
  std::string workFolder;  // ends with "\"; receives the working files
  std::string procedure;   // the command's name, under which its own steps' failures are logged
  std::string filesOf, missing, loft, texturesOf;  // the language's texts 495, 496, 498 and 499
  // Converts a simulator file to XML at `xml`; true when the XML is there, else it says why.
  std::function<converter::Result(const std::string& in, const std::string& xml)> toXml;
  // The XML text of a simulator file laid out in memory, as toXml would write it; true
  // when there is one, else it says why in `why` when given. Given (the built-in codec),
  // it stands in for toXml: a report only reads its blueprints and geometries, and
  // writes no work file for them.
  std::function<bool(const std::string& in, std::string& text, std::string* why)> toText;
  // Takes the failure of a step (a value lookup, a conversion, a read); the run goes on.
  StepFailures failed;
};

// The work as the window's thread runs it: the language's texts, CurrentProcedureName,
// the chosen converter, each failure reported at once.
ReportWork WorkOnWindowThread(const std::string& assetsRoot, const std::string& workFolder);

// GetDetail for work off the window's thread: a failure goes to `failed` under
// "GetDetail" instead of being reported.
void ReadDetail(const StepFailures& failed, const std::string& xml, int32_t& position, const std::string& tag,
                std::string& value);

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
// lines to `report`. `assetsRoot` ends with "\". A failing value lookup goes to `failed`
// under "GetDetail" (none: reported at once).
void WalkReferences(StockReport member, const std::string& xml, const std::string& assetsRoot,
                    std::string& report, const StepFailures& failed = {});

// The lines of one row: header, main geometry and its textures, references. A blueprint
// that does not convert contributes its header only.
std::string StockReportRow(StockReport member, const std::string& blueprintPath, const ReportWork& work);

// The report's text when no row gave a line: "No errors found" for locos and loco
// check; empty (no window) for the wagon report.
std::string EmptyStockReport(StockReport member);

// ---- lofts -------------------------------------------------------------------------
// fromMenu: the lines of "Show files used by Lofts"; otherwise those of the missing-
// assets path (blueprint path first, textures as ListTextures checks them, work files removed).
// The lines are appended to `report`. False when the blueprint names neither a geometry
// nor a cross-section file.
bool LoftFiles(bool fromMenu, const std::string& blueprintPath, const ReportWork& work, std::string& report);

// The texture lines a loft's converted geometry (`crossSection` false) or
// cross-section text names, each name as XmlTextShown reads it (the file a person
// looks for). A failing value lookup goes to `failed` (none: reported at
// once).
std::string LoftTextureLines(const std::string& xml, bool crossSection, const StepFailures& failed = {});

}  // namespace assets
