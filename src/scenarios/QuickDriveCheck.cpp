/*
 * Reads Quick Drive blueprints as plain text and turns them into grid rows, missing-vehicle lists
 * and messages. A found file first goes through CheckFound or ListingFound, which judge it by its
 * path alone; once the caller has converted it, CheckText or ListingRow takes that result together
 * with the XML. The tag readers underneath share a convention: a 1-based position is carried
 * forward through the text, and 0 means nothing was found. Nothing is remembered between calls,
 * and the question whether a file exists is left to a function the caller passes in.
 */
#include "scenarios/QuickDriveCheck.h"

#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"

namespace qdcheck {

namespace {

constexpr size_t npos = std::string::npos;

// 1-based position of `what` at or after 1-based `from`; 0 when none.
int32_t Find(const std::string& text, const std::string& what, int32_t from) {
  // A failed search returns 0 and a search from 0 fails in turn, so a lost position stays lost and
  // does not restart at the top of the text.
  if (from < 1) return 0;
  const size_t at = text.find(what, static_cast<size_t>(from - 1));
  return at == npos ? 0 : static_cast<int32_t>(at + 1);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool ContainsNoCase(const std::string& text, const std::string& what) {
  return cp1252::Lower(text).find(cp1252::Lower(what)) != npos;
}

// One localised name read from `anchor` on (GetName's steps 2 and 3).
bool ReadLocalised(const std::string& text, const std::string& anchor, const std::string& language,
                   std::string& name) {
  const int32_t start = Find(text, anchor, 1);
  if (start == 0) return false;
  // The wanted language is tried first; the fallbacks are searched only while `tag` is still 0, so
  // their order in the list is their rank.
  int32_t tag = Find(text, "<" + language, start);
  for (const char* other : {"English", "French", "Italian", "German", "Spanish", "Dutch"}) {
    if (tag != 0) break;
    tag = Find(text, std::string("<") + other, start);
  }
  if (tag == 0) return false;
  const int32_t close = Find(text, ">", tag + 1);
  if (close == 0) return false;
  const int32_t end = Find(text, "</", close);
  if (end == 0) return false;
  // The 1-based position of ">" is also the 0-based offset of the character after it. In
  // "<A>hi</A>" the ">" is at 3 and "</" at 6, so the slice starts at offset 3 and has 6 - 3 - 1 =
  // 2 characters.
  name = elementtext::ShownSlice(text, static_cast<size_t>(close), static_cast<size_t>(end - close - 1));
  return true;
}

}  // namespace

// In "<Product>Acme</Product>" read from 1, ">" is at 9 and "</Product" at 14, so the value is the
// 4 characters from offset 9 and `position` becomes 14. A failure sets `position` to 0, so a
// caller that wants to go on searching after a missing tag must pass a copy.
bool GetDetail(const std::string& text, int32_t& position, const std::string& tag, std::string& value) {
  const int32_t open = Find(text, "<" + tag, position);
  const int32_t close = open == 0 ? 0 : Find(text, ">", open);
  const int32_t end = close == 0 ? 0 : Find(text, "</" + tag, close);
  if (end == 0) {
    position = 0;
    return false;
  }
  value = elementtext::StoredSlice(text, static_cast<size_t>(close), static_cast<size_t>(end - close - 1));
  position = end;
  return true;
}

void GetName(const std::string& text, std::string& locoName, const std::string& language, std::string& displayName) {
  locoName.clear();
  if (!ReadLocalised(text, "<LocoName>", language, locoName)) return;
  displayName.clear();
  ReadLocalised(text, "<DisplayName>", language, displayName);
}

// In "<Blueprint><cConsistBlueprint>" the "<c" is at 12 and the next ">" at 30; the slice starts
// at offset 13, past both characters, and is 30 - 12 - 2 = 16 long. Everything up to the ">"
// belongs to the result, and callers compare it whole.
std::string BlueprintClass(const std::string& text) {
  const int32_t blueprint = Find(text, "<Blueprint>", 1);
  if (blueprint == 0) return {};
  const int32_t start = Find(text, "<c", blueprint + 5);
  if (start == 0) return {};
  const int32_t end = Find(text, ">", start);
  if (end == 0) return {};
  return elementtext::StoredSlice(text, static_cast<size_t>(start + 1), static_cast<size_t>(end - start - 2));
}

namespace {

// The vehicle files of VehiclePaths, each of the three values passed through `shown`
// when it is given.
std::vector<std::string> VehicleFilesRead(const std::string& xml, const std::string& simulatorPath,
                                          std::string (*shown)(std::string_view)) {
  // `shown` changes only the values, not the positions or the point where the loop stops. Both
  // forms of the list therefore have the same length and order, which CheckText relies on when it
  // pairs them by index.
  std::vector<std::string> vehicles;
  int32_t position = 1;
  while ((position = Find(xml, "<cConsistEntry", position)) != 0) {
    // The start of the following entry is the limit for this one: a field found beyond it belongs
    // to another vehicle. For the last entry `next` is 0 and there is no limit.
    const int32_t next = Find(xml, "<cConsistEntry", position + 1);
    auto read = [&](const char* tag, std::string& value) {
      return GetDetail(xml, position, tag, value) && (next == 0 || position < next);
    };
    std::string provider, product, blueprint;
    // One position moves through all three reads, so the fields are found only in the order
    // Provider, Product, BlueprintID.
    if (!read("Provider", provider) || !read("Product", product) || !read("BlueprintID", blueprint)) break;
    if (shown) {
      provider = shown(provider);
      product = shown(product);
      blueprint = shown(blueprint);
    }
    // Done after any decoding, so the ending is tested on the final value: "Engine\a.xml" becomes
    // "Engine\a.bin".
    if (EndsWith(blueprint, "xml")) blueprint.replace(blueprint.size() - 3, 3, "bin");
    vehicles.push_back((paths::InternalPath(simulatorPath) / "Assets" / provider / product / blueprint).Text());
    position += 50;
  }
  return vehicles;
}

}  // namespace

std::vector<std::string> VehiclePaths(const std::string& xml, const std::string& simulatorPath) {
  return VehicleFilesRead(xml, simulatorPath, nullptr);
}

std::vector<std::string> VehicleFiles(const std::string& xml, const std::string& simulatorPath) {
  return VehicleFilesRead(xml, simulatorPath, &XmlTextShown);
}

std::vector<std::string> RouteGuids(const std::string& xml, size_t most) {
  std::vector<std::string> routes;
  // Without a route list the position is 0 and the result is empty, even if RouteGUID elements
  // stand elsewhere in the text.
  int32_t position = Find(xml, "<ValidBuildAndDriveRoutes>", 1);
  while (position != 0 && (most == 0 || routes.size() < most)) {
    std::string guid;
    if (!GetDetail(xml, position, "RouteGUID", guid) || guid.empty()) break;
    routes.push_back(guid);
    position += 30;
  }
  return routes;
}

// The 7 skips "Assets" and the separator after it. For C:\RW\Assets\Acme\Pack\PreLoad\x.bin,
// "Assets" is at offset 6 and the provider starts at 13; the parts are "Acme", "Pack" and
// "PreLoad\x.bin".
std::optional<PathParts> CutPath(const std::string& fullPath) {
  const size_t assets = fullPath.find("Assets");
  if (assets == npos) return std::nullopt;
  const size_t providerStart = assets + 7;
  if (providerStart > fullPath.size()) return std::nullopt;
  const size_t providerEnd = fullPath.find('\\', providerStart);
  if (providerEnd == npos) return std::nullopt;
  const size_t productEnd = fullPath.find('\\', providerEnd + 1);
  if (productEnd == npos) return std::nullopt;
  PathParts parts;
  parts.provider = fullPath.substr(providerStart, providerEnd - providerStart);
  parts.product = fullPath.substr(providerEnd + 1, productEnd - providerEnd - 1);
  parts.rest = fullPath.substr(productEnd + 1);
  return parts;
}

std::string InvalidFileMessage(const std::string& fileName) { return fileName + " is invalid and contains errors"; }

const char* ClassOf(Kind kind) { return kind == Kind::Consists ? "ConsistBlueprint" : "ConsistFragmentBlueprint"; }

namespace {

// The parts of a found file, or the message that it has none.
Found Cut(Found found, const std::string& fileName) {
  // On success the action is left as it came, so the caller still has to set it; only a path that
  // cannot be cut is decided here.
  const std::optional<PathParts> parts = CutPath(found.fullPath);
  if (!parts) {
    found.action = Found::kInvalid;
    found.message = InvalidFileMessage(fileName);
    return found;
  }
  found.parts = *parts;
  return found;
}

}  // namespace

// Folder and name are joined as they are, so `folder` must bring its closing "\". "PreLoad" counts
// in any letter case and anywhere in the path, but the ".bin" ending is compared exactly, so
// "X.BIN" becomes a plain row and is not converted.
Found CheckFound(const std::string& fileName, const std::string& folder) {
  Found found;
  found.fullPath = folder + fileName;
  if (!ContainsNoCase(found.fullPath, "PreLoad")) return found;
  found = Cut(found, fileName);
  if (found.action == Found::kInvalid) return found;
  if (EndsWith(fileName, ".bin")) {
    found.action = Found::kConvert;
  } else {
    found.action = Found::kRow;
    // The file is not read, so the name cells on both sides of the path stay empty.
    found.row = "\t" + found.parts.BelowAssets() + "\t";
  }
  return found;
}

Checked CheckText(Kind kind, const Found& found, const std::string& xml, const std::string& language,
                  const std::string& simulatorPath, const std::function<bool(const std::string&)>& exists) {
  Checked checked;
  // A blueprint of another class returns with `matched` false and no row, before any vehicle is
  // looked up.
  if (BlueprintClass(xml) != ClassOf(kind)) return checked;
  checked.matched = true;
  std::string locoName, displayName;
  if (kind == Kind::Consists && xml.find("<LocoName>") != npos) GetName(xml, locoName, language, displayName);

  // Each vehicle as its entry is written and, when no file has that name, as a person
  // reads the entry (every letter and entity decoded once).
  const std::vector<std::string> written = VehiclePaths(xml, simulatorPath);
  const std::vector<std::string> shown = VehicleFiles(xml, simulatorPath);
  // A vehicle is missing only if neither spelling exists. The decoded one is reported, as that is
  // the name a person would look for.
  for (size_t i = 0; i < written.size() && i < shown.size(); ++i)
    if (!exists(written[i]) && !exists(shown[i])) checked.missing.push_back(shown[i]);

  checked.row = kind == Kind::Consists ? locoName + "\t" + found.parts.BelowAssets() + "\t" + displayName
                                       : "\t" + found.parts.FromAssets() + "\t";
  // This only keeps the row out of the grid; the missing vehicles gathered above are still
  // returned.
  checked.listed = checked.row.find("\\Simulation") == npos;
  return checked;
}

std::string MissingLines(const std::string& vehiclePath, const std::string& blueprintPath) {
  return paths::DisplayText(vehiclePath) + "\r\n   Called by " + paths::DisplayText(blueprintPath) + "\r\n\r\n";
}

std::string MissingReport(const std::string& missingText) {
  if (missingText.empty()) return {};
  return "The following items were missing/not found (could be in .ap files)) \r\n\r\n" + missingText;
}

// "Fragment" is matched in exact case, so a path with "fragment" gets through here; ListingRow
// then drops such a file by its class. Unlike CheckFound, this does not look at the extension, and
// every file that can be cut is to be converted.
Found ListingFound(const std::string& fileName, const std::string& folder) {
  Found found;
  found.fullPath = folder + fileName;
  if (!ContainsNoCase(found.fullPath, "PreLoad") || found.fullPath.find("Fragment") != npos) return found;
  found = Cut(found, fileName);
  if (found.action != Found::kInvalid) found.action = Found::kConvert;
  return found;
}

std::optional<std::string> ListingRow(const Found& found, const std::string& xml, const std::string& language) {
  if (BlueprintClass(xml) != "ConsistBlueprint") return std::nullopt;
  std::array<std::string, 12> cells;
  cells[0] = found.parts.BelowAssets();
  if (xml.find("<LocoName>") != npos) {
    std::string locoName;
    GetName(xml, locoName, language, cells[1]);
  }
  // Each field is searched from the last one found, so one that is missing leaves its
  // cell empty without losing the place of the others.
  int32_t position = 1;
  const int32_t displayName = Find(xml, "<DisplayName>", 1);
  if (displayName != 0) {
    position = displayName;
    // GetDetail sets its position to 0 on failure, so it works on a copy, and `position` moves on
    // only after a find.
    int32_t at = position;
    if (GetDetail(xml, at, language, cells[2])) position = at;
    cells[2] = XmlTextShown(cells[2]);
  }
  // The pairs stand in search order, not column order: EngineType is looked for first but fills
  // column 7. Since the position only moves forward, a field that stands before the last one found
  // is not seen, so reordering this table changes what is read.
  const std::pair<const char*, size_t> fields[] = {
      {"EngineType", 7}, {"EraStartYear", 3}, {"EraEndYear", 4}, {"DrivableConsist", 5}, {"ConsistType", 6}};
  for (const auto& [tag, column] : fields) {
    int32_t at = position;
    if (GetDetail(xml, at, tag, cells[column])) position = at;
  }
  // The limit of 4 matches the route columns 8 to 11; a higher one would write past the end of
  // `cells`.
  const std::vector<std::string> routes = RouteGuids(xml, 4);
  for (size_t n = 0; n < routes.size(); ++n) cells[8 + n] = routes[n];
  std::string row = cells[0];
  for (size_t i = 1; i < cells.size(); ++i) row += "\t" + cells[i];
  return row;
}

// Only the last three characters are compared and no dot is asked for; a shorter name is compared
// whole and so matches nothing.
std::optional<FlexGrid::FileFormat> SaveFormat(const std::string& fileName, bool spreadsheet) {
  const std::string ending = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
  if (ending == "csv") return FlexGrid::FileCommaText;
  if (ending == "xls") return FlexGrid::FileExcel;
  if (!spreadsheet && (ending == "txt" || ending == "tab")) return FlexGrid::FileTabText;
  return std::nullopt;
}

// Needs the same `spreadsheet` value as the SaveFormat call that failed, or the endings it lists
// will not be the ones accepted.
std::string NoFormatMessage(const std::string& fileName, bool spreadsheet) {
  return "Nothing was saved: the name \"" + paths::DisplayText(fileName) + "\" ends in none of " +
         (spreadsheet ? "xls or csv." : "csv, xls, txt or tab.");
}

// The cell must have the BelowAssets form, since "Assets" is added here. For
// Acme\Pack\PreLoad\Loco.bin the folder ends in "PreLoad\" and the stem is "Loco.", with its dot,
// so a three-letter ending can be added directly. A name under three characters gives an empty
// stem.
EditTarget EditTargetOf(const std::string& simulatorPath, const std::string& pathCell) {
  EditTarget target;
  target.path = (paths::InternalPath(simulatorPath) / "Assets" / pathCell).Text();
  const size_t slash = target.path.rfind('\\');
  target.folder = target.path.substr(0, slash + 1);
  const std::string name = target.path.substr(slash + 1);
  target.stem = name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string();
  return target;
}

}  // namespace qdcheck
