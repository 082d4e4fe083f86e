/*
 * Walks a folder tree level by level and turns the blueprints of the wanted stock type into
 * StockEntry values. SearchStock hands each file to MatchStockFile, which lets StockTestsFor rule
 * on the path first, so that the costly conversion to XML runs only for files whose path passes.
 * The IsItA functions then convert the file and search its text, and StockEntryOf splits the path
 * of a match into provider, product and blueprint path. Conversions made with one StockReader use
 * the same work file, so they must run one after another. Text positions count from 1, and 0 means
 * not found.
 */
#include "scenarios/StockClass.h"

#include <deque>
#include <optional>
#include <set>

#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"
#include "routetools/RouteListing.h"
#include "scenarios/ScenarioText.h"

namespace scenarios {
namespace {

constexpr vb::Compare kText = vb::Compare::Text;

// The text of the element `<language` found at `open`: from the last ">" before the next
// "</language" up to that closing tag; empty when it has no closing tag.
std::string LanguageValue(const std::string& xml, long open, const std::string& language) {
  // Example: in "<English>Hi</English>" with open 1, close is 12 and the ">" before it is at 9. As
  // a zero-based offset that 9 is the character after the ">", and the length 12 - 9 - 1 = 2 gives
  // "Hi".
  const long close = vb::InStr(open, xml, "</" + language, kText);
  if (close <= 1) return {};
  const long end = vb::InStrRev(xml, ">", close - 1);
  return end == 0 ? std::string() : elementtext::StoredSlice(xml, static_cast<size_t>(end), close - end - 1);
}

// The value of the first `tag` element, read from a little before it; empty when none.
bool FirstValue(const std::string& xml, const std::string& tag, std::string& value) {
  const long at = vb::InStr(1, xml, "<" + tag, kText);
  if (at == 0) return false;
  // GetDetail takes the position by reference and leaves 0 in it when it fails, which is how a
  // failure is told from an empty value. The empty handler keeps the error silent, as a search
  // meets many files without the element.
  int32_t position = static_cast<int32_t>(at);
  GetDetail(xml, position, tag, value, [](const RuntimeError&) {});
  return position != 0;
}

// The blueprint's XML text: empty when the converter cannot read it. The work file goes
// once it has been read.
std::string Converted(const StockReader& reader, const std::string& blueprint) {
  std::string xml;
  try {
    converter::ToXmlText(reader.kind, blueprint, reader.workXml, xml);
    // Deleted only after the text is in memory. A RuntimeError raised by the deletion is swallowed
    // too, and the text already read is still returned.
    if (!reader.workXml.empty()) fileops::DeleteFile(reader.workXml);
  } catch (const RuntimeError&) {
  }
  return xml;
}

}  // namespace

bool IsTenderText(const std::string& xml) { return vb::InStr(1, xml, "<cTenderBlueprint", kText) > 0; }
bool IsWagonText(const std::string& xml) { return vb::InStr(1, xml, "<cWagonBlueprint", kText) > 0; }

LocoKind LocoKindOf(const std::string& xml) {
  // The engine test comes first: a text holding both marks counts as an engine, so its engine type
  // is read from its own text and not from a base blueprint.
  if (vb::InStr(1, xml, "<cEngineComponentBlueprint", kText) > 0) return LocoKind::Engine;
  if (vb::InStr(1, xml, ">eLocomotoves<", kText) > 0) return LocoKind::Reskin;
  return LocoKind::None;
}

std::string StockName(const std::string& xml, const std::string& language) {
  std::string name;
  if (!language.empty()) {
    const long open = vb::InStr(1, xml, "<" + language, kText);
    if (open > 0) name = LanguageValue(xml, open, language);
  }
  // The start moves to the last fallback element found, even when that element was empty. With an
  // empty French element, a German one is therefore looked for only from the French one onwards.
  long from = 1;
  for (const char* fallback : kFallbackLanguages) {
    if (!name.empty()) break;
    const long open = vb::InStr(from, xml, std::string("<") + fallback, kText);
    if (open == 0) continue;  // the next language is searched from the same place
    name = LanguageValue(xml, open, fallback);
    from = open;
  }
  if (name.empty()) FirstValue(xml, "Name", name);
  if (name.empty()) name = "Unnamed";
  return XmlTextShown(name);
}

bool EngineTypeOf(const std::string& xml, std::string& engineType) {
  // Read into a local first, so the caller's engineType stays as it was when there is no such
  // element.
  std::string value;
  if (!FirstValue(xml, "EngineType", value)) return false;
  engineType = value;
  return true;
}

std::string ReskinBase(const std::string& xml, const std::string& simulatorPath) {
  const long at = vb::InStr(1, xml, "<ReskinAssetBpId>", kText);
  if (at == 0) return {};
  int32_t position = static_cast<int32_t>(at);
  std::string provider, product, blueprintId;
  const auto quiet = [](const RuntimeError&) {};
  // The three values are read in sequence with one shared position, each search going on from the
  // last. Once the position is 0 the remaining reads are skipped and the result is empty.
  GetDetail(xml, position, "Provider", provider, quiet);
  if (position != 0) GetDetail(xml, position, "Product", product, quiet);
  if (position != 0) GetDetail(xml, position, "BlueprintID", blueprintId, quiet);
  // The length check keeps size() - 3 below from wrapping round. "Diesel\A.xml" loses "xml" and
  // becomes "Diesel\A.bin".
  if (position == 0 || blueprintId.size() < 3) return {};
  return (paths::InternalPath(simulatorPath) / "Assets" / provider / product /
          (blueprintId.substr(0, blueprintId.size() - 3) + "bin"))
      .Text();
}

void IsItATender(const StockReader& reader, const std::string& blueprint, int16_t& isTender, std::string& name) {
  const std::string xml = Converted(reader, blueprint);
  // -1 and 0 are Visual Basic's True and False.
  isTender = IsTenderText(xml) ? -1 : 0;
  if (isTender) name = StockName(xml, reader.language);
}

void IsItAWagon(const StockReader& reader, const std::string& blueprint, int16_t& isWagon, std::string& name) {
  const std::string xml = Converted(reader, blueprint);
  isWagon = IsWagonText(xml) ? -1 : 0;
  if (isWagon) name = StockName(xml, reader.language);
}

void IsItALoco(const StockReader& reader, const std::string& blueprint, int16_t& isLoco, std::string& name,
               std::string& engineType) {
  const std::string xml = Converted(reader, blueprint);
  const LocoKind kind = LocoKindOf(xml);
  isLoco = kind == LocoKind::None ? 0 : -1;
  if (!isLoco) return;
  name = StockName(xml, reader.language);
  if (kind == LocoKind::Engine) {
    EngineTypeOf(xml, engineType);
    return;
  }
  // A reskin: the engine type is its base blueprint's.
  const std::string base = ReskinBase(xml, reader.simulatorPath);
  // The work file is reused here, which is fine because the reskin's own text is already in xml.
  // Only one step is followed: a base that is itself a reskin is not traced further. When the base
  // yields no engine type, the blueprint still counts as a locomotive and engineType is unchanged.
  if (!base.empty()) EngineTypeOf(Converted(reader, base), engineType);
}

namespace {

bool Holds(const std::string& text, const std::string& part) { return vb::InStr(1, text, part, kText) > 0; }

bool HoldsAny(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (Holds(text, part)) return true;
  return false;
}

// The part of the path the rules test: after "steamapps\" when the path holds it.
std::string TestPath(const std::string& fullPath) {
  const long at = vb::InStr(1, fullPath, "steamapps", kText);
  // "steamapps" has 9 letters, so at + 10 also skips the separator: in "C:\Steam\steamapps\common"
  // it is found at 10 and the rest starts at 20, with "common". Without the cut, the "Steam\" rule
  // for DMU and EMU would exclude every file of such an installation.
  return at == 0 ? fullPath : vb::Mid(fullPath, at + 10);
}

}  // namespace

std::vector<StockTest> StockTestsFor(const std::string& fullPath, const StockSearch& search) {
  using enum StockTest;
  const std::string name = paths::NameOf(fullPath);
  // The length is checked first so that size() - 4 cannot wrap round. A backup such as "x.bin.bak"
  // ends here.
  if (name.size() < 4 || !cp1252::EqualsNoCase(name.substr(name.size() - 4), ".bin")) return {};
  const std::string path = TestPath(fullPath);
  const std::string& type = search.type;
  const auto is = [&](const char* t) { return cp1252::EqualsNoCase(type, t); };
  // Words without a leading backslash match anywhere, even inside a file name: "Digit" also
  // excludes "Class 66 Digital.bin". "\Bogie" matches only where a folder or file name begins.
  const auto common = [&] {
    return HoldsAny(path, {"\\Simulation\\", "Camera", "Textures", "PassengerView", "CabView", "\\Bogie", "Digit"});
  };
  if (search.wide) {
    if (common()) return {};
    std::vector<StockTest> tests;
    if (is("Diesel") || is("Electric") || is("Steam") || is("EMU") || is("DMU")) tests.push_back(Locomotive);
    if (is("Passenger") || is("Freight")) tests.push_back(Wagon);
    // For "Steam" this makes two tests, Locomotive and then Tender, so a wide steam search lists
    // tenders as well.
    if (is("Tender") || is("Steam")) tests.push_back(Tender);
    return tests;
  }
  if (is("Diesel")) {
    // Stricter than the common rules, as each word must begin a folder or file name: "Class 66
    // Digital.bin" is still tested for Diesel.
    if (HoldsAny(path, {"\\Simulation\\", "\\Camera", "\\Textures", "\\PassengerView", "\\CabView", "\\Bogie", "\\Digit"}))
      return {};
    return {Locomotive};
  }
  if (is("Electric"))
    return HoldsAny(path, {"\\Simulation\\", "Camera", "Textures", "PassengerView", "CabView", "Digit"})
               ? std::vector<StockTest>{}
               : std::vector<StockTest>{Locomotive};
  if (is("Steam")) return common() ? std::vector<StockTest>{} : std::vector<StockTest>{Locomotive};
  // The units get two tests because a motor car matches as a locomotive and a trailer as a wagon.
  // "Electric" is looked for anywhere in the path, provider and product names included.
  if (is("DMU"))
    return common() || HoldsAny(path, {"\\Freight\\", "Steam\\", "Electric"}) ? std::vector<StockTest>{}
                                                                            : std::vector<StockTest>{Locomotive, Wagon};
  if (is("EMU"))
    return common() || HoldsAny(path, {"\\Freight\\", "Steam\\", "Diesel"}) ? std::vector<StockTest>{}
                                                                          : std::vector<StockTest>{Locomotive, Wagon};
  if (is("Tender"))
    return HoldsAny(path, {"\\Simulation", "Camera", "Textures", "PassengerView", "CabView", "\\Bogie", "Digit"})
               ? std::vector<StockTest>{}
               : std::vector<StockTest>{Tender};
  if (is("Freight")) return common() || Holds(path, "\\Passenger\\") ? std::vector<StockTest>{} : std::vector<StockTest>{Wagon};
  if (is("Passenger")) return common() || Holds(path, "\\Freight\\") ? std::vector<StockTest>{} : std::vector<StockTest>{Wagon};
  return {};
}

bool EngineTypeFits(const StockSearch& search, const std::string& engineType) {
  // In a wide search an empty engine type does not fit any of the stock types, so a locomotive
  // without one is left out.
  if (!search.wide) return true;
  std::string expected = search.type;
  if (cp1252::EqualsNoCase(expected, "DMU")) expected = "Diesel";
  if (cp1252::EqualsNoCase(expected, "EMU")) expected = "Electric";
  return cp1252::EqualsNoCase(engineType, expected);
}

std::optional<StockEntry> StockEntryOf(const std::string& fullPath, const std::string& simulatorPath,
                                       const std::string& name) {
  // The prefix is compared as plain text, so simulatorPath must come without a closing backslash;
  // a doubled separator would match no file.
  const std::string assets = simulatorPath + "\\Assets\\";
  if (fullPath.size() <= assets.size() || !cp1252::EqualsNoCase(fullPath.substr(0, assets.size()), assets))
    return std::nullopt;
  const std::string inside = fullPath.substr(assets.size());
  const size_t providerEnd = inside.find('\\');
  const size_t productEnd = providerEnd == std::string::npos ? std::string::npos : inside.find('\\', providerEnd + 1);
  // Both names must be present and not empty: "Kuju\\A.bin" and a file lying directly in the
  // provider folder give no entry.
  if (productEnd == std::string::npos || providerEnd == 0 || productEnd == providerEnd + 1) return std::nullopt;
  StockEntry entry;
  entry.name = name;
  entry.provider = inside.substr(0, providerEnd);
  entry.product = inside.substr(providerEnd + 1, productEnd - providerEnd - 1);
  const std::string rel = inside.substr(productEnd + 1);
  // Keeps the text up to and including the last dot: "RailVehicles\Diesel\A.bin" becomes
  // "RailVehicles\Diesel\A.xml".
  entry.blueprintId = rel.substr(0, rel.rfind('.') + 1) + "xml";
  entry.file = fullPath;
  return entry;
}

std::optional<StockEntry> MatchStockFile(const StockReader& reader, const StockSearch& search,
                                         const std::string& fullPath) {
  for (const StockTest test : StockTestsFor(fullPath, search)) {
    int16_t matched = 0;
    std::string name, engineType;
    switch (test) {
      case StockTest::Locomotive:
        IsItALoco(reader, fullPath, matched, name, engineType);
        // Ends the whole match instead of trying the next test: in a wide steam search, a
        // locomotive with engine type Diesel is not tested as a tender afterwards.
        if (matched && !EngineTypeFits(search, engineType)) return std::nullopt;
        break;
      case StockTest::Wagon: IsItAWagon(reader, fullPath, matched, name); break;
      case StockTest::Tender: IsItATender(reader, fullPath, matched, name); break;
    }
    // The first test that matches decides. A match can still give no entry when the file lies
    // outside the simulator's Assets folder.
    if (matched) return StockEntryOf(fullPath, reader.simulatorPath, name);
  }
  return std::nullopt;
}

bool SkippedStockFolder(const std::string& folder) {
  // "\Simulation\" needs its closing backslash, so the folder itself is entered, but StockTestsFor
  // then rejects the files in it by the same text.
  return HoldsAny(folder, {"\\Simulation\\", "\\Camera", "\\Textures", "\\PassengerView", "\\CabView", "\\Bogie",
                           "\\Digit", "\\Audio", "\\Couplings", "\\Particles", "\\Driver", "\\Characters",
                           "\\LocoInformation"});
}

void SearchStock(const StockReader& reader, const StockSearch& search, const std::string& start,
                 const std::function<bool()>& stopped, const std::function<void(StockEntry)>& found) {
  std::deque<std::string> level{start};
  std::set<paths::InternalPath::DiskIdentity> visited;
  while (!level.empty()) {
    std::deque<std::string> next;
    for (const std::string& folder : level) {
      if (stopped()) return;
      const std::optional<paths::InternalPath::DiskIdentity> identity = paths::InternalPath(folder).Identity();
      // The identity is that of the folder on disk, not its path, so a link back to a parent
      // folder cannot make the walk endless.
      if (!identity || !visited.insert(*identity).second) continue;  // cannot be entered, or seen through a link
      for (const std::string& file : routelisting::FileListing(folder, "*")) {
        // Asked again before each file, since one file can cost several conversions; a stop takes
        // effect between files, not during one.
        if (stopped()) return;
        if (std::optional<StockEntry> entry = MatchStockFile(reader, search, file)) found(std::move(*entry));
      }
      for (const std::string& sub : routelisting::FolderListing(folder))
        if (!SkippedStockFolder(sub)) next.push_back(sub);
    }
    // The sub-folders gathered become the next level; the walk ends when a level yields none.
    level.swap(next);
  }
}

}  // namespace scenarios
