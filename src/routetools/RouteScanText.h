#pragma once
// The text work of the route window's scans, with no widget: the blueprint references
// of a converted tile (line by line, per placed element, per track ribbon, per provider
// and product), the files a transfer point, a blueprint's shapes and an audio blueprint
// name, and the small rules the scans share (progress, item kinds, file paths, tile
// numbers). XML goes in as text; references, positions and report lines come out. The
// window side (RouteScans) converts the files, tests what exists and fills the lists.
//
// Every search is case-sensitive unless a comment says otherwise. Values are read with
// the route window's tag reader (routetext::GetDetail); a read that finds nothing ends
// the element, ribbon or walk it belongs to, so malformed text can never loop.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace routescan {

// ---- shared rules ------------------------------------------------------------------------

// The percentage of entry `index` (0-based) of `count` entries, rounded half to even;
// nothing when there are fewer than two entries (the scans leave the panel alone then).
std::optional<int> ProgressPercent(long index, long count);

// What an item kind text selects: the working subfolder under TempFiles (ending in "\")
// and the progress label (ending in a blank). Any text but the four kinds, letter case
// counting, gives two empty texts.
struct KindInfo {
  std::string subfolder;
  std::string label;
};
KindInfo KindOf(const std::string& itemKind);

// The blueprint file of a reference: <simulator>\Assets\<provider>\<product>\ and the
// identifier with its last three characters (whatever they are) replaced by "bin", each
// of the three values as XmlTextShown reads it (a name in any script is the file's own).
std::string BlueprintFile(const std::string& simulatorPath, const std::string& provider,
                          const std::string& product, const std::string& blueprintId);

// The file name up to and including its last "." ("+000012-000034.bin" gives
// "+000012-000034."); empty when the name holds no ".".
std::string StemOf(const std::string& fileName);

// A route tile number as the tile file names write it: at least six digits, a "-" or "+"
// in front ("-3" gives "-000003", "12" gives "+000012"). Text that is no number keeps its
// form, with "+" in front unless it starts with "-".
std::string SignedTile(const std::string& number);

// A blueprint reference as read from the text.
struct Reference {
  std::string provider, product, blueprintId;
};

// ---- the general scanner: the converter's five-line layout --------------------------------

// The references of a converted tile read line by line: each "<Provider" line, the
// Product line after it, and the BlueprintID on the third line after that. A blank or
// single-blank provider and an empty identifier are passed over. A Provider or Product
// line without its closing "<" ends the reading with `fault` naming which.
struct LineScan {
  enum class Fault { None, Provider, Product };
  std::vector<Reference> references;
  Fault fault = Fault::None;
};
LineScan ReadReferenceLines(std::string_view xml);

// The message for a fault of ReadReferenceLines in tile `tile` of the kind's label.
std::string FaultMessage(LineScan::Fault fault, const std::string& progressLabel, const std::string& tile);

// ---- element scanners ------------------------------------------------------------------------

// One placed item: the first reference after the element's two tile coordinates, with
// the in-tile X and Z as written.
struct PlacedItem {
  Reference ref;
  std::string x, z;
};
// Every `element` ("<cDynamicEntity", "<Network-cLoftRibbon", "<Network-cRoadRibbon") of
// the text that holds two "<cTileCoordinate>" positions and a reference after them.
// Items whose provider, product or identifier is empty are left out.
std::vector<PlacedItem> ReadPlacedItems(const std::string& text, const std::string& element);

// One track ribbon: its route tile and in-tile offset for X and Z (tiles signed, six
// digits) and the references it holds, in order, up to the first incomplete one.
struct TrackRibbon {
  std::string xTile, xOffset, zTile, zOffset;
  std::vector<Reference> items;
};
std::vector<TrackRibbon> ReadTrackRibbons(const std::string& text);

// The identifiers of the references whose provider and product equal the ones given
// (letter case counting); empty when the text does not hold both names anywhere, with
// `holdsNames` telling the two cases apart.
std::vector<std::string> ReadProductItems(const std::string& text, const std::string& provider,
                                          const std::string& product, bool* holdsNames = nullptr);

// The references a transfer-point blueprint names after its container blueprint.
std::vector<Reference> ReadTransferReferences(const std::string& text);

// Report lines (each ends with CR LF) and result rows.
std::string MissingRow(const std::string& path, const std::string& itemKind, const std::string& tile);
std::string PlacedReportLine(const std::string& path, const std::string& itemKind, const std::string& tile,
                             const PlacedItem& item);
std::string TrackReportLine(const std::string& path, const std::string& itemKind, const TrackRibbon& ribbon);

// ---- geometry -----------------------------------------------------------------------------

// The eleven files one blueprint may use. A slot holds a full path, the text as read
// where no path could be built (it then names no file), or nothing.
struct GeometrySlots {
  std::string GeoFile, StartXSec, MidXSec, EndXSec, SectionXSec, MidGeoFile, EndGeoFile, StartBinFile,
      AnimFile1, AnimFile2, ScriptFile;
  // The slots in the order the finders take them.
  std::vector<const std::string*> InOrder() const;
};
// Fills the slots from a converted blueprint; `assets` is <simulator>\Assets. Each value
// is read as XmlTextShown reads it, so a file named in any script is found.
GeometrySlots ReadGeometry(const std::string& text, const std::string& assets);
// A value holding "[" loses the four characters from there ("[00]").
std::string WithoutVariant(const std::string& value);

// ---- audio --------------------------------------------------------------------------------

struct AudioReferences {
  std::vector<std::string> componentProxies;  // ProxyName of each <SoundComponent>, in order
  bool trackSounds = false;                   // the blueprint holds <cTrackSoundBlueprint>
  std::vector<std::string> trackProxies;      // its four control names, empty ones kept
};
AudioReferences ReadAudio(const std::string& text);
// The Filename values after each "<Pathname" of a proxy, in order; empty values are kept
// unless `skipEmpty`.
std::vector<std::string> ReadProxyFiles(const std::string& proxyText, bool skipEmpty);
// The missing-file line of the audio finder.
std::string CalledByLine(const std::string& missing, const std::string& blueprint);

}  // namespace routescan
