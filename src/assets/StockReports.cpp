#include "assets/StockReports.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "assets/TextureListers.h"
#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace assets {

namespace {

constexpr const char* kCrLf = "\r\n";

long Find(const std::string& text, const std::string& what, long start = 1) {
  return vb::InStr(start, text, what, vb::Compare::Text);
}

// The converted text of `input`, written to `xmlPath`, into `text`; empty when the
// conversion fails or writes nothing, so that no older work file of the same name is ever
// read. A conversion that failed says why in `problem`, when given.
void ConvertInto(const ReportWork& work, const std::string& input, const std::string& xmlPath, std::string& text,
                 std::string* problem = nullptr) {
  text.clear();
  RunStepWith(
      [&](const RuntimeError& e) {
        text.clear();
        work.failed(work.procedure, e);
      },
      [&] {
        if (work.toText) {
          if (!work.toText(input, text, problem)) text.clear();
        } else if (const converter::Result converted = work.toXml(input, xmlPath)) {
          ReadTextFile(xmlPath, text);
        } else if (problem) {
          *problem = converted.Details();
        }
      });
}

std::string Converted(const ReportWork& work, const std::string& input, const std::string& xmlPath,
                      std::string* problem = nullptr) {
  std::string text;
  ConvertInto(work, input, xmlPath, text, problem);
  return text;
}

// A report converts its blueprints and geometries one after another on one thread: the
// room of the texts (and of the files' bytes) is kept from one file to the next rather
// than made and freed for each. Room a very large file needed is let go after it.
constexpr std::size_t kKeptRoom = 4 << 20;
struct KeptRoom {
  std::string blueprint, geometry, bytes;
  void Trim() {
    for (std::string* s : {&blueprint, &geometry, &bytes}) {
      if (s->capacity() > kKeptRoom) std::string().swap(*s);
      else s->clear();
    }
  }
};
KeptRoom& RoomOfThisThread() {
  thread_local KeptRoom room;
  return room;
}

std::string Text(long number) {
  return LanguageText.Dimensioned() && number >= LanguageText.LBound() && number <= LanguageText.UBound()
             ? LanguageText(number)
             : std::string();
}

std::string FileNameOf(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// "bin" in place of the last three characters.
std::string BinEnding(const std::string& blueprintId) {
  return blueprintId.substr(0, blueprintId.size() >= 3 ? blueprintId.size() - 3 : 0) + "bin";
}

// Writes the member's line for one resolved reference. `shown` is the path without the
// assets root as the loco check names a missing file. `decoded()` gives the same file
// resolved from the values as a person reads them (each value decoded, then joined):
// the loco check also looks there. It is made only when a line needs it: most references
// are found as written.
template <typename Decoded>
void ReportReference(StockReport member, const RefEntry& entry, const std::string& path, const Decoded& decoded,
                     const std::string& assetsRoot, std::string& report) {
  std::string found;
  std::optional<std::string> decodedOnce;
  const auto decodedPathOf = [&]() -> const std::string& {
    if (!decodedOnce) decodedOnce = decoded();
    return *decodedOnce;
  };
  if (FileExists(path)) {
    found = path;
  } else if (entry.order == 18) {
    const std::string compiled = path.substr(0, path.size() - 3) + "out";
    if (FileExists(compiled)) found = compiled;
  }
  // The blueprint holds the name as XML text ("a&amp;b"): the file is the name a person
  // reads, and a missing one is named that way too.
  if (found.empty() && decodedPathOf() != path && FileExists(decodedPathOf())) found = decodedPathOf();
  if (found.empty() && member == StockReport::Locos) return;  // nothing to write
  const std::string& decodedPath = found.empty() ? decodedPathOf() : path;
  switch (member) {
    case StockReport::Locos:
      if (!found.empty()) report += found + kCrLf;
      break;
    case StockReport::Wagons:
      if (!found.empty()) report += found + kCrLf;
      else
        report += std::string(entry.order == 2 || entry.order == 3 ? "Missing: " : "MISSING:  ") + decodedPath + kCrLf;
      break;
    case StockReport::LocoCheck:
      if (found.empty()) {
        const std::string shown =
            entry.order == 18 ? decodedPath.substr(0, decodedPath.size() - 3) + "out" : decodedPath;
        report += shown.substr(std::min(assetsRoot.size(), shown.size())) + kCrLf;
      }
      break;
  }
}

// Reads Provider, Product and BlueprintID from `position` on; a lookup that finds
// nothing ends the reading (the following ones would only start from position 0).
void ReadTriple(const StepFailures& failed, const std::string& xml, int32_t& position, std::string& provider,
                std::string& product, std::string& blueprintId) {
  provider.clear();
  product.clear();
  blueprintId.clear();
  if (position < 1) return;
  ReadDetail(failed, xml, position, "Provider", provider);
  if (position < 1) return;
  ReadDetail(failed, xml, position, "Product", product);
  if (position < 1) return;
  ReadDetail(failed, xml, position, "BlueprintID", blueprintId);
}

std::string RuleB(const std::string& root, const std::string& provider, const std::string& product,
                  const std::string& blueprintId) {
  return (paths::InternalPath(root) / provider / product / BinEnding(blueprintId)).Text();
}

// RuleB's file from the values as a person reads them.
std::string ShownRuleB(const std::string& root, const std::string& provider, const std::string& product,
                       const std::string& blueprintId) {
  return RuleB(root, XmlTextShown(provider), XmlTextShown(product), XmlTextShown(blueprintId));
}

std::string Resolve(const RefEntry& entry, const std::string& root, const std::string& value) {
  if (entry.rule == RefRule::G) return root + CutBracketedPart(value) + ".geopcdx";
  return root + value + entry.extension;
}

const RefEntry kEntries[] = {
    {1, "<NumberingList>", RefLookup::Value, "CsvFile", false, RefRule::A, ".dcsv", false, false, true},
    {2, "<FrontCoupling", RefLookup::Triple, nullptr, false, RefRule::B, "", false, true, true},
    {3, "<RearCoupling", RefLookup::Triple, nullptr, false, RefRule::B, "", false, true, true},
    {4, "<BogeyBlueprint>", RefLookup::Triple, nullptr, false, RefRule::B, "", false, false, true},
    {5, "<BogieAudioControlName", RefLookup::Value, "BogieAudioControlName", false, RefRule::A, ".proxyxml",
     false, false, true},
    {6, "<CouplingAudioControlName", RefLookup::Value, "CouplingAudioControlName", false, RefRule::A,
     ".proxyxml", false, false, true},
    {7, "<HeadOutCameraBlueprint>", RefLookup::Triple, nullptr, false, RefRule::B, "", false, false, false},
    {8, "<PrimaryNamedTextureSet>", RefLookup::Triple, nullptr, false, RefRule::B, "", false, false, true},
    {9, "<SecondaryNamedTextureSet>", RefLookup::Triple, nullptr, false, RefRule::B, "", false, false, true},
    {10, "<GeometryID ", RefLookup::Value, "GeometryID", true, RefRule::G, "", false, false, true},
    {11, "<CollisionGeometryID ", RefLookup::Value, "CollisionGeometryID", true, RefRule::G, "", false, false,
     true},
    {12, "<AnimSet>", RefLookup::Animations, "AnimationName", false, RefRule::A, ".ban", false, false, true},
    {13, "<EngineSimFile>", RefLookup::Triple, nullptr, false, RefRule::B, "", false, false, false},
    {14, "<InteriorGeometryID ", RefLookup::Value, "InteriorGeometryID", true, RefRule::G, "", false, false,
     true},
    {15, "<InteriorCamera>", RefLookup::Triple, nullptr, false, RefRule::B, "", false, false, true},
    {16, "<CabOcclusion>", RefLookup::Triple, nullptr, false, RefRule::B, "", false, false, true},
    {17, "<Children>", RefLookup::Children, nullptr, false, RefRule::B, "", false, false, true},
    {18, "<ScriptComponent>", RefLookup::Value, "Name", true, RefRule::A, ".lua", false, false, false},
    {19, "<CargoBlueprintID>", RefLookup::Triple, nullptr, false, RefRule::B, "", true, false, true},
};

constexpr std::size_t kEntryCount = std::size(kEntries);

// Where each entry's tag first stands in the text (1-based, 0 when absent), as a search
// from the start without regard to case finds it; the text is read once for all of them,
// not once per tag. Every tag begins with "<".
std::array<long, kEntryCount> FirstTags(const std::string& xml) {
  static const std::vector<std::string_view> tags = [] {
    std::vector<std::string_view> t;
    for (const RefEntry& e : kEntries) t.push_back(e.tag);
    return t;
  }();
  const std::vector<long> first = vb::FirstOpenings(xml, tags, vb::Compare::Text);
  std::array<long, kEntryCount> at{};
  std::copy(first.begin(), first.end(), at.begin());
  return at;
}

}  // namespace

const RefEntry* RefEntries(int* count) {
  *count = static_cast<int>(std::size(kEntries));
  return kEntries;
}

std::string CutBracketedPart(const std::string& value) {
  const size_t open = value.find('[');
  if (open == std::string::npos) return value;
  const size_t close = value.find(']', open);
  if (close == std::string::npos) return value;
  return value.substr(0, open) + value.substr(close + 1);
}

void ReadDetail(const StepFailures& failed, const std::string& xml, int32_t& position, const std::string& tag,
                std::string& value) {
  elementtext::ReadValue(xml, position, tag, value, [&](const RuntimeError& e) { failed("GetDetail", e); });
}

ReportWork WorkOnWindowThread(const std::string& assetsRoot, const std::string& workFolder) {
  ReportWork work;
  work.assetsRoot = assetsRoot;
  work.workFolder = workFolder;
  work.procedure = CurrentProcedureName;
  work.filesOf = Text(495);
  work.missing = Text(496);
  work.loft = Text(498);
  work.texturesOf = Text(499);
  work.toXml = [](const std::string& in, const std::string& xml) { return converter::ToXml(in, xml); };
  if (converter::CurrentKind() == converter::Kind::Native)
    work.toText = [](const std::string& in, std::string& text, std::string* why) {
      return converter::LayOutFileInMemory(in, text, RoomOfThisThread().bytes, why);
    };
  work.failed = ReportStepFailuresAtOnce();
  return work;
}

void WalkReferences(StockReport member, const std::string& xml, const std::string& root, std::string& report,
                    const StepFailures& reported) {
  const StepFailures failed = reported ? reported : ReportStepFailuresAtOnce();
  const bool wagons = member == StockReport::Wagons;
  const std::array<long, kEntryCount> first = FirstTags(xml);
  for (std::size_t e = 0; e < kEntryCount; ++e) {
    const RefEntry& entry = kEntries[e];
    if (wagons && !entry.wagons) continue;
    const long at = first[e];
    if (at == 0) continue;
    int32_t position = static_cast<int32_t>(entry.beforeTag ? at - 1 : at);
    if (position < 1) position = 1;
    std::string provider, product, blueprintId, value;
    switch (entry.lookup) {
      case RefLookup::Value:
        ReadDetail(failed, xml, position, entry.value, value);
        if (position > 0 && !value.empty())
          ReportReference(member, entry, Resolve(entry, root, value),
                          [&] { return Resolve(entry, root, XmlTextShown(value)); }, root,
                          report);
        break;
      case RefLookup::Triple:
        ReadTriple(failed, xml, position, provider, product, blueprintId);
        if (blueprintId.empty()) break;
        if (provider.empty() && (entry.providerNeeded || (wagons && entry.wagonsProviderNeeded))) break;
        ReportReference(member, entry, RuleB(root, provider, product, blueprintId),
                        [&] { return ShownRuleB(root, provider, product, blueprintId); }, root, report);
        break;
      case RefLookup::Animations:
        while (true) {
          value.clear();
          ReadDetail(failed, xml, position, entry.value, value);
          if (position < 1 || value.empty()) break;
          ReportReference(member, entry, Resolve(entry, root, value),
                          [&] { return Resolve(entry, root, XmlTextShown(value)); }, root,
                          report);
          position += 100;
        }
        break;
      case RefLookup::Children:
        while (true) {
          const long child = Find(xml, "<ChildName ", position);
          if (child == 0) break;
          position = static_cast<int32_t>(child);
          ReadTriple(failed, xml, position, provider, product, blueprintId);
          if (blueprintId.empty()) {
            if (wagons || position < 1) break;
            continue;
          }
          ReportReference(member, entry, RuleB(root, provider, product, blueprintId),
                          [&] { return ShownRuleB(root, provider, product, blueprintId); }, root, report);
          if (position < 1) break;
        }
        break;
    }
  }
}

std::string StockReportRow(StockReport member, const std::string& blueprintPath, const ReportWork& work) {
  const std::string& root = work.assetsRoot;
  std::string report = kCrLf + work.filesOf + blueprintPath + kCrLf;
  if (member == StockReport::LocoCheck) report += work.missing + kCrLf;
  else report += kCrLf;
  if (member == StockReport::Wagons) report += std::string("Files used:-") + kCrLf;

  const std::string fileName = FileNameOf(blueprintPath);
  const std::string stem = fileName.substr(0, fileName.rfind('.') == std::string::npos ? fileName.size()
                                                                                       : fileName.rfind('.') + 1);
  std::string unread;
  KeptRoom& room = RoomOfThisThread();
  const struct Trimmed {
    KeptRoom& room;
    ~Trimmed() { room.Trim(); }
  } trimmed{room};
  std::string& xml = room.blueprint;
  ConvertInto(work, blueprintPath, work.workFolder + paths::PlainWorkName(stem + "xml", "Blueprint.xml"), xml,
              &unread);
  // A blueprint that cannot be read lists nothing: the row says why.
  if (!unread.empty()) return report + "The blueprint could not be read:" + kCrLf + unread + kCrLf;
  const long geometryTag = Find(xml, "<GeometryID");
  if (geometryTag == 0) return report;

  // The main geometry: the text between the tag's ">" and the next "<", as a person
  // reads it (the blueprint holds it as XML text in UTF-8).
  const long open = Find(xml, ">", geometryTag);
  const long close = open ? Find(xml, "<", open + 1) : 0;
  const std::string identifier = open && close ? elementtext::ShownSlice(xml, open, close - open - 1) : std::string();
  const std::string geometryPath = root + CutBracketedPart(identifier) + ".GeoPcDx";
  const std::string geometryFolder = geometryPath.substr(0, geometryPath.rfind('\\') + 1);
  if (FileExists(geometryPath)) {
    const size_t bracket = identifier.find(']');
    std::string workName = bracket == std::string::npos ? FileNameOf(CutBracketedPart(identifier))
                                                        : identifier.substr(bracket + 1);
    workName = paths::PlainWorkName(workName, "Geometry");
    const std::string geometryXml = work.workFolder + workName + ".xml";
    // Laid out in memory where the codec is built in; else the converter's work file.
    std::string* geometryText = nullptr;
    if (work.toText) {
      geometryText = &room.geometry;
      ConvertInto(work, geometryPath, geometryXml, *geometryText);
    } else
      RunStepWith([&](const RuntimeError& e) { work.failed(work.procedure, e); }, [&] {
        if (!work.toXml(geometryPath, geometryXml)) fileops::DeleteFile(geometryXml);
      });
    const auto list = [&](TextureLines kind, std::string& lines) {
      // A geometry that gave no text is told as the work file's absence would be.
      if (geometryText && geometryText->empty())
        work.failed(kind == TextureLines::Show ? "ShowTexture" : "CheckTexture", RuntimeError(errnum::kFileNotFound));
      else if (geometryText)
        ListTexturesIn(kind, *geometryText, geometryFolder, geometryPath, blueprintPath, lines, work.failed);
      else ListTextures(kind, geometryXml, geometryFolder, geometryPath, blueprintPath, lines, work.failed);
    };
    if (member == StockReport::LocoCheck) {
      // Only the missing textures, each naming the blueprint.
      list(TextureLines::CheckMissing, report);
    } else {
      std::string listing;
      list(TextureLines::Show, listing);
      if (!listing.empty()) report += listing + kCrLf;
    }
  } else {
    switch (member) {
      case StockReport::Locos: report += "MISSING: " + geometryPath + kCrLf; break;
      case StockReport::Wagons: report += "MISSING:  " + geometryPath + kCrLf; break;
      case StockReport::LocoCheck: report += geometryPath + kCrLf; break;
    }
  }
  // The second conversion would give the same text again: the first one is walked.
  WalkReferences(member, xml, root, report, work.failed);
  return report;
}

std::string EmptyStockReport(StockReport member) {
  return member == StockReport::Wagons ? std::string() : "No errors found";
}

// ---- lofts -------------------------------------------------------------------------

std::string LoftTextureLines(const std::string& xml, bool crossSection, const StepFailures& reported) {
  const StepFailures failed = reported ? reported : ReportStepFailuresAtOnce();
  const std::string openTag = crossSection ? "<Texture>" : "<TextureByName>";
  const std::string closeTag = crossSection ? "</Texture>" : "</TextureByName>";
  std::string lines;
  long index = 1;
  while (true) {
    const long opening = Find(xml, openTag, index);
    if (opening == 0) break;
    const long z = Find(xml, closeTag, opening + 1);
    int32_t position = static_cast<int32_t>(opening);
    while (true) {
      std::string entry;
      ReadDetail(failed, xml, position, "e", entry);
      if (position < 1) break;  // no further entry: the block ends
      position += 10;
      // The texture as its file is named: the value's entities and UTF-8 undone.
      entry = CutBracketedPart(XmlTextShown(entry));
      if (!(crossSection && entry.empty())) lines += entry + ".TgPcDx" + kCrLf;
      if (!(crossSection ? position + 20 < z : position < z)) break;
    }
    if (z == 0) break;
    index = z + 20;
  }
  return lines;
}

bool LoftFiles(bool fromMenu, const std::string& blueprintPath, const ReportWork& work, std::string& report) {
  const std::string& root = work.assetsRoot;
  if (!fromMenu) report += blueprintPath + kCrLf;
  const std::string fileName = FileNameOf(blueprintPath);
  const size_t lastDot = fileName.rfind('.');
  const std::string stem = fileName.substr(0, lastDot == std::string::npos ? fileName.size() : lastDot + 1);
  const std::string workName = work.workFolder + paths::PlainWorkName(stem, "Blueprint.");
  std::string text = Converted(work, blueprintPath, workName + "xml");
  if (!fromMenu) {
    fileops::DeleteFile(workName + "bin");
    fileops::DeleteFile(workName + "xml");
  }
  std::string tag = "GeometryID";
  long at = Find(text, "<GeometryID");
  if (at == 0) {
    tag = "CrossSectionID";
    at = Find(text, "<CrossSectionID");
  }
  if (at == 0) return false;
  const bool crossSection = tag == "CrossSectionID";
  int32_t position = static_cast<int32_t>(at > 20 ? at - 20 : 1);
  std::string reference;
  ReadDetail(work.failed, text, position, tag, reference);
  reference = XmlTextShown(reference);
  const std::string referenced = root + CutBracketedPart(reference) + (crossSection ? ".XSec" : ".geopcdx");
  if (fromMenu) report += work.loft + stem + kCrLf;
  report += referenced + kCrLf;

  const std::string refName = FileNameOf(referenced);
  const std::string fileStem = paths::PlainWorkName(refName.substr(0, refName.find('.')), "Loft");
  const std::string referencedXml = work.workFolder + fileStem + ".xml";
  // Converted from its own place: no copy in the work folder can stand in for it.
  text = FileExists(referenced) ? Converted(work, referenced, referencedXml) : std::string();
  if (fromMenu) {
    report += work.texturesOf + stem + kCrLf;
    report += LoftTextureLines(text, crossSection, work.failed);
  } else {
    if (!text.empty() && work.toText)
      ListTexturesIn(TextureLines::Check, text, referenced.substr(0, referenced.rfind('\\')), referenced,
                     blueprintPath, report, work.failed);
    else if (!text.empty())
      ListTextures(TextureLines::Check, referencedXml, referenced.substr(0, referenced.rfind('\\')), referenced,
                   blueprintPath, report, work.failed);
    if (!work.toText) fileops::DeleteFile(referencedXml);
  }
  report += kCrLf;
  return true;
}

}  // namespace assets
