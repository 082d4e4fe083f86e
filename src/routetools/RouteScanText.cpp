/*
 * Finds blueprint references, placed items, track ribbons, geometry and sound names in converted
 * XML, and builds the file paths and report lines that go with them. The texts are searched as
 * plain strings, not parsed, so the order of the elements in a text matters. One scanner reads
 * whole lines at fixed distances from a Provider line; the others carry a 1-based position from
 * one element to the next, and 0 ends their walk. Read throws on a broken element, and its callers
 * either catch that and go on or use ReadReported, which turns it into the end of the walk.
 */
#include "routetools/RouteScanText.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <cstdlib>

#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace routescan {
namespace {

constexpr std::size_t npos = std::string::npos;

// Positions below are 1-based as the tag reader's, 0 meaning "none".
long Find(const std::string& text, std::string_view what, long from) {
  // A start below 1 is raised to 1, so a caller may step back without checking; a start past the
  // end finds nothing.
  if (from < 1) from = 1;
  const std::size_t at = text.find(what, static_cast<std::size_t>(from - 1));
  return at == npos ? 0 : static_cast<long>(at) + 1;
}

// The value of the first element `<tag` at or after `pos`; pos moves to the "<" of its
// closing tag. Nothing found: pos 0 and "". A start below 1, an opening tag without ">"
// or an element without its closing tag is error 5 (pos unchanged).
std::string Read(const std::string& text, long& pos, const std::string& tag) {
  if (pos < 1) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long open = Find(text, "<" + tag, pos);
  if (open == 0) {
    pos = 0;
    return {};
  }
  const long gt = Find(text, ">", open);
  if (gt == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long close = Find(text, "</" + tag, gt);
  if (close == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  pos = close;
  // For "<Product>ABC</Product>" the ">" is at 9 and the closing tag at 13, so three characters
  // are taken from offset 9. Names match by prefix, as no ">" is asked for directly after the tag.
  return elementtext::StoredSlice(text, static_cast<std::size_t>(gt), static_cast<std::size_t>(close - gt - 1));
}

// The same, with a failure reported as the tag reader reports it: the value is then
// empty and the position 0, which ends the walk that asked.
std::string ReadReported(const std::string& text, long& pos, const std::string& tag) {
  std::string value;
  // When Read throws, the assignment never happens and `value` stays empty.
  if (!RunStep("frmDelRoute", [&] { value = Read(text, pos, tag); })) pos = 0;
  return value;
}

// Blanks after the number are allowed, blanks before it are not: "12 " passes and " 12" fails. The
// test of the first character also refuses a text of blanks only, which the loop over trailing
// blanks would otherwise let through.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  while (end && *end == ' ') ++end;
  return end && *end == '\0' && !std::isspace(static_cast<unsigned char>(text[0]));
}

// One geometry group (<StartGeometry, <MiddleGeometry, <EndGeometry): its shape, its
// cross section and its blueprint file, or the identifier as read when it has no ".".
void ReadGroup(const std::string& text, const std::string& assets, const std::string& group, std::string& geo,
               std::string& xsec, std::string* bin) {
  // The caller's slots stay as they were when the group or one of its three elements is missing.
  long pos = Find(text, group, 1);
  if (pos == 0) return;
  const std::string provider = XmlTextShown(ReadReported(text, pos, "Provider"));
  if (pos == 0) return;
  const std::string product = XmlTextShown(ReadReported(text, pos, "Product"));
  if (pos == 0) return;
  const std::string id = WithoutVariant(XmlTextShown(ReadReported(text, pos, "BlueprintID")));
  if (pos == 0) return;
  geo = id;
  const std::string stem = StemOf(id);
  if (stem.empty()) return;
  // The stem keeps its dot, so the extensions are added without one: "Items\A.xml" gives
  // "Items\A.GeoPcDx", "Items\A.XSec" and "Items\A.bin".
  const std::string base = (paths::InternalPath(assets) / provider / product / stem).Text();
  geo = base + "GeoPcDx";
  xsec = base + "XSec";
  if (bin) *bin = base + "bin";
}

}  // namespace

// ---- shared rules ------------------------------------------------------------------------

std::optional<int> ProgressPercent(long index, long count) {
  // `index` counts from 0, so the last item gives 100. A count below 2 would divide by zero or
  // less and has no percentage. Halves round to the even number: index 1 of 9 is 12.5 and gives
  // 12.
  if (count < 2) return std::nullopt;
  return static_cast<int>(vb::BankersRound(static_cast<double>(index) / static_cast<double>(count - 1) * 100.0));
}

// The kind must match to the letter, brackets included; an unknown one gives an empty result.
KindInfo KindOf(const std::string& itemKind) {
  if (itemKind == "(Scenery Item)") return {"Scenery\\", "Scenery "};
  if (itemKind == "(Loft Item)") return {"Networks\\Loft Tiles\\", "Loft items "};
  if (itemKind == "(Road Item)") return {"Networks\\Road Tiles\\", "Roads "};
  if (itemKind == "(Track Item)") return {"Networks\\", "Tracks "};
  return {};
}

std::string BlueprintFile(const std::string& simulatorPath, const std::string& provider,
                          const std::string& product, const std::string& blueprintId) {
  const std::string id = XmlTextShown(blueprintId);
  // The last three characters are taken as the extension and replaced: "Items\A.xml" becomes
  // "Items\A.bin". The identifier is decoded before this cut, so that characters and not parts of
  // an escape are counted.
  const std::size_t keep = id.size() >= 3 ? id.size() - 3 : 0;
  return (paths::InternalPath(simulatorPath) / "Assets" / XmlTextShown(provider) / XmlTextShown(product) /
          (id.substr(0, keep) + "bin"))
      .Text();
}

// Cuts after the last dot and keeps it: "A.b.xml" gives "A.b.". An empty result tells the caller
// that there is no extension to replace.
std::string StemOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == npos ? std::string() : fileName.substr(0, dot + 1);
}

std::string SignedTile(const std::string& number) {
  std::string out;
  if (IsNumber(number)) {
    // "12" becomes "+000012" and "-7" becomes "-000007". A small negative such as "-0.4" rounds to
    // 0 and so gets a plus. A text that is no number is kept and only gets the sign if it has no
    // minus.
    const long long n = static_cast<long long>(vb::BankersRound(std::strtod(number.c_str(), nullptr)));
    out = (n < 0 ? "-" : "") + vb::ZeroPad(n < 0 ? -n : n, 6);
  } else {
    out = number;
  }
  if (out.empty() || out[0] != '-') out = "+" + out;
  return out;
}

// ---- the general scanner ---------------------------------------------------------------------

LineScan ReadReferenceLines(std::string_view xml) {
  // Relies on the layout of the converted text: Product is on the line after Provider, and the
  // blueprint identifier three lines after Product. A Provider or Product line without a readable
  // value stops the scan with a fault; the references found before it stay in the result.
  LineScan scan;
  std::size_t at = 0;
  auto nextLine = [&](std::string_view& line) {
    if (at >= xml.size()) return false;
    std::size_t end = xml.find('\n', at);
    if (end == npos) end = xml.size();
    line = xml.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After a last line without a line break `at` lies one past the end, which is why it is
    // compared with >= and < and never with equality.
    at = end + 1;
    return true;
  };
  // The text between the first ">" at or after `from` and the next "<"; false when
  // either is missing.
  auto between = [](std::string_view line, std::size_t from, std::string& value) {
    const std::size_t gt = line.find('>', from);
    if (gt == npos) return false;
    const std::size_t lt = line.find('<', gt);
    if (lt == npos) return false;
    value.assign(line.substr(gt + 1, lt - gt - 1));
    return true;
  };
  // The next line holding "<Provider" is found by a search of the text from the line at
  // `at` on, not line by line: a tile's other lines are passed over in one go.
  static constexpr std::string_view kTag = "<Provider";
  // Built once for all calls; the searcher keeps iterators into the tag, so the tag has to be
  // static too.
  static const std::boyer_moore_horspool_searcher<std::string_view::const_iterator> findTag(kTag.begin(), kTag.end());
  std::string_view line;
  while (at < xml.size()) {
    const auto hit = std::search(xml.begin() + static_cast<std::ptrdiff_t>(at), xml.end(), findTag);
    if (hit == xml.end()) break;
    const auto found = static_cast<std::size_t>(hit - xml.begin());
    const std::size_t lineEnd = xml.rfind('\n', found);  // of the line before; `at` starts a line
    at = lineEnd == npos ? 0 : lineEnd + 1;
    nextLine(line);
    // The offset of the tag within its line, so that a ">" earlier on the same line is not taken
    // for the end of the tag.
    const std::size_t tag = found - static_cast<std::size_t>(line.data() - xml.data());
    Reference ref;
    if (!between(line, tag, ref.provider)) {
      scan.fault = LineScan::Fault::Provider;
      return scan;
    }
    // A blank provider is an unused reference: only its own line is consumed, and the search goes
    // on with the next.
    if (ref.provider.empty() || ref.provider == " ") continue;
    if (!nextLine(line)) return scan;
    if (!between(line, 0, ref.product)) {
      scan.fault = LineScan::Fault::Product;
      return scan;
    }
    // Passes over two lines and stops on the third. If the text ends here, the unfinished
    // reference is dropped without a fault.
    if (!nextLine(line) || !nextLine(line) || !nextLine(line)) return scan;
    if (!between(line, 0, ref.blueprintId) || ref.blueprintId.empty()) continue;
    scan.references.push_back(std::move(ref));
  }
  return scan;
}

std::string FaultMessage(LineScan::Fault fault, const std::string& progressLabel, const std::string& tile) {
  // Anything but a Provider fault reads as "Product", so this is to be called only when the scan
  // reported a fault.
  const std::string what = fault == LineScan::Fault::Provider ? "Provider" : "Product";
  return "There is an error in a " + what + " description in tile\r\n" + progressLabel + " - " + tile +
         "\r\nThis may/may not cause TS2019 to fail.\r\n";
}

// ---- element scanners --------------------------------------------------------------------------

std::vector<PlacedItem> ReadPlacedItems(const std::string& text, const std::string& element) {
  // `element` is searched exactly as given, so the caller supplies the "<". Each item takes the
  // first Distance of two successive tile coordinates as x and z, then the three parts of its
  // reference. A part that is not found ends the whole walk, as no later item could have it
  // either.
  std::vector<PlacedItem> items;
  long pos = 1;
  while (true) {
    long p = Find(text, element, pos);
    if (p == 0) break;
    pos = p;
    p = Find(text, "<cTileCoordinate>", pos);
    if (p == 0) break;
    PlacedItem item;
    try {
      item.x = Read(text, p, "Distance");
      if (p == 0) break;
      pos = p;
      p = Find(text, "<cTileCoordinate>", pos);
      if (p == 0) break;
      item.z = Read(text, p, "Distance");
      if (p == 0) break;
      item.ref.provider = Read(text, p, "Provider");
      if (p == 0) break;  // no reference after the last element
      item.ref.product = Read(text, p, "Product");
      if (p == 0) break;
      item.ref.blueprintId = Read(text, p, "BlueprintID");
      if (p == 0) break;
    } catch (const RuntimeError&) {
      // A broken element is abandoned; the search goes on after its start.
      pos = pos + 1;
      continue;
    }
    // An item with an empty reference part is left out, but the walk continues behind it.
    if (!item.ref.provider.empty() && !item.ref.product.empty() && !item.ref.blueprintId.empty())
      items.push_back(std::move(item));
    pos = p;
  }
  return items;
}

std::vector<TrackRibbon> ReadTrackRibbons(const std::string& text) {
  std::vector<TrackRibbon> ribbons;
  long pos = 1;
  while (true) {
    long p = Find(text, "<Network-cTrackRibbon", pos);
    if (p == 0) break;
    pos = p;
    p = Find(text, "<cFarVector2", pos);
    if (p == 0) break;
    TrackRibbon ribbon;
    bool broken = false;
    try {
      // The four distances are told apart only by their order in the text: tile and offset for x,
      // then tile and offset for z.
      std::string* parts[] = {&ribbon.xTile, &ribbon.xOffset, &ribbon.zTile, &ribbon.zOffset};
      for (std::string* part : parts) {
        *part = Read(text, p, "Distance");
        if (p == 0) break;
      }
      if (p == 0) break;
      ribbon.xTile = SignedTile(ribbon.xTile);
      ribbon.zTile = SignedTile(ribbon.zTile);
      // Without a closing tag the items have no known limit, so none are read and the ribbon is
      // kept with its position alone.
      const long end = Find(text, "</Network-cTrackRibbon", p);
      while (true) {
        const long q = Find(text, "Provider", p);
        if (q == 0 || (end != 0 && q > end) || end == 0) break;
        Reference ref;
        // The reads move a copy, so `p` advances only past a complete reference. An incomplete one
        // ends this ribbon's list.
        long r = p;
        ref.provider = Read(text, r, "Provider");
        if (r != 0) ref.product = Read(text, r, "Product");
        if (r != 0) ref.blueprintId = Read(text, r, "BlueprintID");
        if (r == 0 || ref.provider.empty() || ref.product.empty() || ref.blueprintId.empty()) break;
        p = r;
        ribbon.items.push_back(std::move(ref));
      }
    } catch (const RuntimeError&) {
      broken = true;  // the ribbon is abandoned; its items so far stay
    }
    ribbons.push_back(std::move(ribbon));
    // The start must grow on each round, or the same ribbon would be found again without end.
    pos = (broken || p <= pos) ? pos + 1 : p;
  }
  return ribbons;
}

std::vector<std::string> ReadProductItems(const std::string& text, const std::string& provider,
                                          const std::string& product, bool* holdsNames) {
  std::vector<std::string> ids;
  // A cheap test first: a text that lacks either name cannot hold a match and is not walked.
  const bool holds = text.find(provider) != npos && text.find(product) != npos;
  if (holdsNames) *holdsNames = holds;
  if (!holds) return ids;
  long p = 1;
  while (true) {
    long q = Find(text, "<Provider", p);
    if (q == 0) break;
    try {
      // The read starts up to 10 characters before the tag and moves `from`, so `q` still stands
      // at the Provider when Product is read. With q at 5 the start is raised to 1.
      long from = q - 10 < 1 ? 1 : q - 10;
      if (Read(text, from, "Provider") == provider) {
        if (Read(text, q, "Product") == product) {
          if (q == 0) break;
          const std::string id = Read(text, q, "BlueprintID");
          if (q == 0) break;
          ids.push_back(id);
        } else if (q == 0) {
          break;
        }
      }
    } catch (const RuntimeError&) {
      // a broken reference is passed over
    }
    // After a match `q` stands at the closing tag of the BlueprintID, otherwise at an earlier tag
    // of the reference. Once this step passes the end of the text, Find gives 0 and the loop ends.
    p = q + 100;
  }
  return ids;
}

std::vector<Reference> ReadTransferReferences(const std::string& text) {
  std::vector<Reference> refs;
  // References before the end of the first container identifier are not looked at. An empty
  // provider ends the list, while an empty blueprint identifier only drops its own entry.
  long pos = Find(text, "</ContainerBlueprintID>", 1);
  while (pos != 0) {
    Reference ref;
    ref.provider = ReadReported(text, pos, "Provider");
    if (ref.provider.empty() || pos == 0) break;
    ref.product = ReadReported(text, pos, "Product");
    if (pos == 0) break;
    ref.blueprintId = ReadReported(text, pos, "BlueprintID");
    if (pos == 0) break;
    if (!ref.blueprintId.empty()) refs.push_back(std::move(ref));
  }
  return refs;
}

// The report lines below begin with this same row, so a change of its form changes them too.
std::string MissingRow(const std::string& path, const std::string& itemKind, const std::string& tile) {
  return path + "\t" + itemKind + " on tile " + tile;
}

std::string PlacedReportLine(const std::string& path, const std::string& itemKind, const std::string& tile,
                             const PlacedItem& item) {
  return MissingRow(path, itemKind, tile) + "\t" + item.x + "\t" + item.z + "\r\n";
}

std::string TrackReportLine(const std::string& path, const std::string& itemKind, const TrackRibbon& ribbon) {
  return MissingRow(path, itemKind, "Tracks.bin") + "\t" + ribbon.xTile + "\t" + ribbon.xOffset + "\t" +
         ribbon.zTile + "\t" + ribbon.zOffset + "\r\n";
}

// ---- geometry -------------------------------------------------------------------------------

std::vector<const std::string*> GeometrySlots::InOrder() const {
  // The pointers lead into this object and hold only while it lives. Empty slots are included, so
  // the caller has to pass over them.
  return {&GeoFile,     &StartXSec,    &MidXSec,   &EndXSec,   &SectionXSec, &MidGeoFile,
          &EndGeoFile,  &StartBinFile, &AnimFile1, &AnimFile2, &ScriptFile};
}

std::string WithoutVariant(const std::string& value) {
  const std::size_t at = value.find('[');
  if (at == npos) return value;
  std::string out = value;
  // Removes a bracketed two-character code: "A[00]B" becomes "AB". Only the first bracket is
  // treated, and fewer than four remaining characters are removed up to the end.
  out.erase(at, 4);
  return out;
}

// A text with a GeometryID has its shape, animations and script read; one without it is read for a
// section and a start group. The middle and end groups are read in both cases. Failures are
// reported by ReadReported and leave the slot concerned empty or unset.
GeometrySlots ReadGeometry(const std::string& text, const std::string& assets) {
  const ProcedureScope procedure("getGeoPcDx2");
  GeometrySlots s;
  if (long pos = Find(text, "<GeometryID", 1); pos != 0) {
    s.GeoFile = XmlTextShown(ReadReported(text, pos, "GeometryID"));
    // Only an identifier with a bracketed code becomes a file path here; one without stays as it
    // was read, and the caller has to tell the two apart.
    if (s.GeoFile.find('[') != npos) s.GeoFile = paths::Join(assets, WithoutVariant(s.GeoFile) + ".GeoPcDx");
    if (long a = Find(text, "<AnimSet>", 1); a != 0) {
      s.AnimFile1 = XmlTextShown(ReadReported(text, a, "AnimationName"));
      if (!s.AnimFile1.empty() && a != 0) {
        s.AnimFile1 = paths::Join(assets, s.AnimFile1 + ".ban");
        long next = a + 5;
        s.AnimFile2 = XmlTextShown(ReadReported(text, next, "AnimationName"));
        if (!s.AnimFile2.empty()) s.AnimFile2 = paths::Join(assets, s.AnimFile2 + ".ban");
      }
    }
    if (long sc = Find(text, "<_script>", 1); sc != 0) {
      s.ScriptFile = XmlTextShown(ReadReported(text, sc, "Name"));
      if (!s.ScriptFile.empty()) s.ScriptFile = paths::Join(assets, s.ScriptFile + ".lua");
    }
  } else {
    if (long sec = Find(text, "<cSectionRenderBlueprint", 1); sec != 0)
      s.SectionXSec = paths::Join(assets, XmlTextShown(ReadReported(text, sec, "CrossSectionID")) + ".XSec");
    ReadGroup(text, assets, "<StartGeometry", s.GeoFile, s.StartXSec, &s.StartBinFile);
  }
  ReadGroup(text, assets, "<MiddleGeometry", s.MidGeoFile, s.MidXSec, nullptr);
  ReadGroup(text, assets, "<EndGeometry", s.EndGeoFile, s.EndXSec, nullptr);
  // Each cross section is listed once; shapes are not compared.
  auto dropIfEqual = [](std::string& slot, const std::string& other) {
    if (!slot.empty() && slot == other) slot.clear();
  };
  // The order decides which slot keeps a shared file: start before middle, middle before end, and
  // the section last. If all four are equal, only the start slot remains.
  dropIfEqual(s.MidXSec, s.StartXSec);
  dropIfEqual(s.EndXSec, s.StartXSec);
  dropIfEqual(s.EndXSec, s.MidXSec);
  dropIfEqual(s.SectionXSec, s.StartXSec);
  dropIfEqual(s.SectionXSec, s.MidXSec);
  dropIfEqual(s.SectionXSec, s.EndXSec);
  return s;
}

// ---- audio -------------------------------------------------------------------------------------

AudioReferences ReadAudio(const std::string& text) {
  AudioReferences a;
  long pos = 1;
  while (true) {
    pos = Find(text, "<SoundComponent>", pos);
    if (pos == 0) break;
    const std::string proxy = ReadReported(text, pos, "ProxyName");
    if (pos == 0) break;
    // An empty proxy name is stored too, so the list has one entry for each sound component read.
    a.componentProxies.push_back(proxy);
  }
  if (long t = Find(text, "<cTrackSoundBlueprint>", 1); t != 0) {
    a.trackSounds = true;
    for (const char* tag : {"RumbleAudioControlName", "TingleAudioControlName", "JunctionAudioControlName",
                            "DerailmentAudioControlName"}) {
      // The list gets four entries in the order of the tags. A tag that is not found sets `t` to
      // 0, and it and the tags after it get empty names, so each index keeps its meaning.
      a.trackProxies.push_back(t != 0 ? ReadReported(text, t, tag) : std::string());
    }
  }
  return a;
}

std::vector<std::string> ReadProxyFiles(const std::string& proxyText, bool skipEmpty) {
  std::vector<std::string> files;
  long p = 1;
  while (true) {
    p = Find(proxyText, "<Pathname", p);
    if (p == 0) break;
    // Reading the Filename moves `p` to its closing tag, from where the next Pathname is searched.
    // A missing or broken Filename ends the list but keeps the files found so far.
    std::string file = ReadReported(proxyText, p, "Filename");
    if (p == 0) break;
    if (!(skipEmpty && file.empty())) files.push_back(std::move(file));
  }
  return files;
}

std::string CalledByLine(const std::string& missing, const std::string& blueprint) {
  return missing + " Called by " + blueprint + "\r\n";
}

}  // namespace routescan
