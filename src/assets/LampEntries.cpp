/*
 * Turns the light table into lamp entries for a blueprint and installs the light pack those lamps
 * come from. Table lines are split, checked and filtered by kind, then stored in the shared
 * LightTable from row 1 on. A stored row later fills the number placeholders of an entry template,
 * and the blueprint is cut at its child list so that entries can go in between. The pack is
 * converted in a staging folder first and copied to the simulator only when that succeeded.
 */
#include "assets/AssetsShared.h"
#include "assets/LampEntries.h"

#include <algorithm>
#include <string_view>

#include "assets/AssetText.h"
#include "assets/RollingStockEdit.h"
#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/TreeWalk.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"


namespace assets::lamps {
namespace {

constexpr vb::Compare kAnyCase = vb::Compare::Text;
constexpr size_t kFirstRows = 51;  // rows 0..50 before the table grows

std::string AnyCase(const std::string& text, const std::string& find, const std::string& with) {
  return vb::Replace(text, find, with, kAnyCase);
}

// Provider, product and the rest of a stored lamp path (Provider\Product\rest.xml).
struct LampReference {
  std::string provider, product, rest;
};
// For example A\B\c\d.xml gives provider A, product B and rest c\d.xml. Only the first two
// backslashes divide; with fewer of them the later parts stay empty.
LampReference ReferenceOf(const std::string& stored) {
  LampReference r;
  const size_t first = stored.find('\\');
  if (first == std::string::npos) {
    r.provider = stored;
    return r;
  }
  r.provider = stored.substr(0, first);
  const size_t second = stored.find('\\', first + 1);
  if (second == std::string::npos) {
    r.product = stored.substr(first + 1);
    return r;
  }
  r.product = stored.substr(first + 1, second - first - 1);
  r.rest = stored.substr(second + 1);
  return r;
}

// 444444, 555555 and 666666 are the template's places for the three parts of the lamp path in
// column 1.
std::string WithLamp(std::string entry, const LightRow& row) {
  const LampReference lamp = ReferenceOf(row[1]);
  entry = AnyCase(entry, "444444", lamp.provider);
  entry = AnyCase(entry, "555555", lamp.product);
  entry = AnyCase(entry, "666666", lamp.rest);
  return entry;
}

std::string AtPosition(std::string entry, const std::string& x, const std::string& y, const std::string& z) {
  entry = AnyCase(entry, "111111", x);
  entry = AnyCase(entry, "222222", y);
  entry = AnyCase(entry, "333333", z);
  return entry;
}

// The search starts at the fourth character from the end, so ".xml" counts only as the ending: for
// "a.xml" it starts at 2. The length test keeps that start from falling below 1.
bool EndsWithXml(const std::string& name) {
  return name.size() >= 4 && vb::InStr(static_cast<long>(name.size()) - 3, name, ".xml", kAnyCase) > 0;
}

}  // namespace

// Ten commas at most are split, so an eleventh field takes whatever is left, further commas
// included. A tail row ("0" in column 6) needs ten commas and a head row eight; a shorter line is
// refused, though `fields` has been overwritten by then.
bool SplitLightRow(const std::string& line, LightFields& fields) {
  fields = {};
  size_t start = 0;
  int field = 0;
  for (; field < 10; ++field) {
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos) break;
    fields[static_cast<size_t>(field)] = line.substr(start, comma - start);
    start = comma + 1;
  }
  // `field` is now the number of commas found (up to ten); the rest is the last field.
  fields[static_cast<size_t>(field)] = line.substr(start);
  const bool tail = field >= 7 && fields[6] == "0";
  return field >= (tail ? 10 : 8);
}

LightKind KindOf(const LightFields& fields) { return fields[6] == "0" ? LightKind::Tail : LightKind::Head; }

// One missing lamp fails the whole read and drops the rows gathered so far. The check comes before
// the filter by kind, so a missing tail lamp also stops a read for head lamps. Comment lines and
// lines too short to split are skipped silently.
LightTableRead ReadLightTable(const std::string& text, LightKind kind,
                              const std::function<bool(const std::string&)>& lampExists) {
  LightTableRead read;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 2, "//") == 0) continue;
    LightFields fields;
    if (!SplitLightRow(line, fields)) continue;
    if (!lampExists(fields[1])) {
      read.outcome = LightTableRead::LampMissing;
      read.missingLamp = fields[1];
      read.rows.clear();
      return read;
    }
    fields[0] = vb::Trim(fields[0]);
    fields[1] = vb::Trim(fields[1]);
    // The last three characters are taken as the extension: P\Q\lamp.bin becomes P\Q\lamp.xml. The
    // existence check above has to come first, as it needs the name the table gives.
    fields[1] = fields[1].substr(0, fields[1].size() >= 3 ? fields[1].size() - 3 : 0) + "xml";
    if (KindOf(fields) == kind) read.rows.push_back(fields);
  }
  return read;
}

LightTableRead ReadLightTableFile(LightKind kind) {
  const std::string table = paths::ProgramFile("Templates\\UKLights.txt");
  if (!FileExists(table)) {
    LightTableRead read;
    read.outcome = LightTableRead::TableMissing;
    return read;
  }
  std::string text;
  ReadTextFile(table, text);
  return ReadLightTable(text, kind, [](const std::string& lamp) {
    return FileExists((paths::InternalPath(SimulatorPath) / "Assets" / lamp).Text());
  });
}

// Row 0 stays unused, hence the extra row: 60 rows need a size of 61. The table grows but never
// shrinks, and cells not written here keep their contents, including columns 8 to 10 when head
// lamps are stored.
void StoreLightTable(const std::vector<LightFields>& rows, LightKind kind) {
  if (LightTable.size() < std::max(kFirstRows, rows.size() + 1)) LightTable.resize(std::max(kFirstRows, rows.size() + 1));
  const size_t lastColumn = kind == LightKind::Head ? 7 : 10;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c <= lastColumn; ++c) LightTable[r + 1][c] = rows[r][c];
  }
}

// The order matters: TrainTypeLampTable and TrainTypeSuffix both number the types from 1 by their
// place in this list.
const std::array<TrainType, 9>& TrainTypes() {
  static const std::array<TrainType, 9> types{{
      {"Express Passenger", 2, 4, "_XP-Pass"},
      {"Stopping Passenger", 1, 0, "_Stop-Pass"},
      {"Express Perishable", 1, 2, "_XP-Perishable"},
      {"Express Freight", 1, 4, "_XP-Freight"},
      {"Thru Freight", 1, 3, "_Thru-Freight"},
      {"Light Engine", 3, 0, "_Light-Engine"},
      {"Parcels", 2, 3, "_Parcel"},
      {"Thru Mineral", 2, 0, "_Thru-Mineral"},
      {"Stopping Freight", 4, 0, "_Stop-Freight"},
  }};
  return types;
}

// Row and column 0 stay zero, so a choice counted from 1 can be used as the index directly.
TrainTypeLampList TrainTypeLampTable() {
  TrainTypeLampList lamps{};
  for (size_t n = 0; n < TrainTypes().size(); ++n) {
    lamps[n + 1][1] = TrainTypes()[n].first;
    lamps[n + 1][2] = TrainTypes()[n].second;
  }
  return lamps;
}

// Choice 3 gives "_XP-Perishable"; anything outside 1 to 9 gives an empty suffix.
std::string TrainTypeSuffix(int choice) {
  if (choice < 1 || choice > static_cast<int>(TrainTypes().size())) return {};
  return TrainTypes()[static_cast<size_t>(choice - 1)].suffix;
}

// Works on the text, so the decimals stay as written: "0.7500" gives "-0.7500" and back again.
// Blanks are trimmed first, or a leading one would hide the minus sign.
std::string Mirrored(const std::string& value) {
  const std::string v = vb::Trim(value);
  if (!v.empty() && v[0] == '-') return v.substr(1);
  return "-" + v;
}

// Positions 1 and 3 lie on the centre line (x is 0.0000), 2 and 4 on either side of it. An unknown
// position gives three empty texts.
Position LampPosition(const LightRow& row, int position) {
  switch (position) {
    case 1:
      return {"0.0000", row[5], row[6]};
    case 2:
      return {row[2], row[3], row[4]};
    case 3:
      // Column 7 is a height of its own for this position; exactly "0.0000" there means the value
      // from column 4 is used instead.
      return {"0.0000", row[3], row[7] == "0.0000" ? row[4] : row[7]};
    case 4:
      // The left-hand twin of position 2; a value already negative loses its sign.
      return {Mirrored(row[2]), row[3], row[4]};
    default:
      return {};
  }
}

// The lamp's name is numbered before the path goes in; the other way round, a path containing
// "HeadLamp" would be renamed as well.
std::string HeadLampEntry(const std::string& entryTemplate, const LightRow& row, int position) {
  std::string entry = AnyCase(entryTemplate, "HeadLamp", "HeadLamp" + std::to_string(position));
  entry = WithLamp(entry, row);
  entry = AnyCase(entry, "777777", "1.0000");
  const Position p = LampPosition(row, position);
  return AtPosition(entry, p.x, p.y, p.z);
}

std::pair<std::string, std::string> TailLampEntries(const std::string& entryTemplate, const LightRow& row) {
  std::string entry = AnyCase(entryTemplate, "HeadLamp", "TailLamp");
  entry = WithLamp(entry, row);
  entry = AnyCase(entry, "777777", row[8]);
  std::string mirrored;
  // A "2" in column 9 asks for a pair, the second lamp having its x sign turned. Otherwise the
  // second text stays empty. The coordinates go in last so that both lamps can start from the same
  // filled entry.
  if (vb::Trim(row[9]) == "2") mirrored = AtPosition(entry, Mirrored(row[2]), row[3], row[4]);
  return {AtPosition(entry, row[2], row[3], row[4]), mirrored};
}

// Head, new entries and tail joined in that order make the new blueprint. On false neither output
// has been set.
bool SplitAtChildren(const std::string& xml, std::string& head, std::string& tail) {
  const long container = vb::InStr(xml, "<ContainerComponent>", kAnyCase);
  if (container == 0) return false;
  if (const long open = vb::InStr(container, xml, "<Children>", kAnyCase)) {
    // `open` counts from 1 and "<Children>" has 10 characters, so the cut falls right behind the
    // tag.
    const size_t cut = static_cast<size_t>(open - 1) + 10;
    head = xml.substr(0, cut);
    tail = xml.substr(cut);
    return true;
  }
  if (const long empty = vb::InStr(container, xml, "<Children/>", kAnyCase)) {
    // An empty list has no inside to cut at, so its 11 characters are replaced by an opening tag
    // that ends the head and a closing tag that begins the tail.
    head = xml.substr(0, static_cast<size_t>(empty - 1)) + "<Children>\r\n";
    tail = "</Children>" + xml.substr(static_cast<size_t>(empty - 1) + 11);
    return true;
  }
  return false;
}

void WriteNames(std::string& xml, const std::string& name) {
  // The blank after "<Name" keeps longer tag names that merely begin with it from matching.
  int32_t position = static_cast<int32_t>(vb::InStr(xml, "<Name ", kAnyCase));
  for (const char* tag : {"Name", "English", "French", "Italian", "German", "Spanish"}) {
    PutName(xml, position, tag, name);
  }
}

namespace {

// Copies the pack's folder `from` into the staging folder `to` with everything below it,
// its lamps (.xml) converted to blueprints (.bin); false (the user told) when a lamp
// cannot be converted. A link in the pack is neither followed nor staged: it is named
// once the pack is staged.
bool StageFolder(const paths::InternalPath& from, const paths::InternalPath& to) {
  const size_t below = from.Text().size();
  bool converted = true;
  const paths::TreeWalkResult walked = paths::WalkTree(from, [&](paths::WalkedFolder& folder) {
    // The path below `from` is carried over to `to`; the extra 1 skips the separator. The top
    // folder itself has nothing below it and maps to `to`.
    const paths::InternalPath into =
        folder.path.Text().size() > below ? to / folder.path.Text().substr(below + 1) : to;
    fileops::MakeFolder(into.Text());
    for (const std::string& name : folder.files) {
      const std::string source = (folder.path / name).Text();
      std::string target = (into / name).Text();
      if (EndsWithXml(target)) {
        target = target.substr(0, target.size() - 4) + ".bin";
        // The source stays .xml and only the staged file is named .bin, so the pack itself is not
        // altered.
        if (!converter::ToBin(source, target)) {
          ui::MsgBox("The lamp\r\n" + paths::DisplayText(source) +
                         "\r\nof the light pack could not be converted to a blueprint; the light pack was not "
                         "installed.",
                     ui::vbExclamation + ui::vbOKOnly);
          converted = false;
          return false;
        }
      } else {
        fileops::CopyFile(source, target);
      }
    }
    return true;
  });
  // The flag is needed because the callback's own false only reaches the walk, not this function's
  // caller.
  if (!converted) return false;
  if (!walked.links.empty()) ui::MsgBox(paths::LinksLeftOut(walked.links, "staged"), ui::vbExclamation + ui::vbOKOnly);
  return true;
}

}  // namespace

bool StageLightPack(const std::string& staging) {
  const paths::InternalPath pack = paths::ProgramFile("TamselLights\\Assets");
  if (!pack.IsFolder()) throw RuntimeError(errnum::kPathNotFound);  // Path not found

  // The lamps become blueprints in a staging copy of the pack; only a complete copy is
  // used, so the simulator never gets half a pack.
  if (paths::InternalPath(staging).Exists()) DeleteFolder(staging);
  // Any earlier staging folder is gone by now, so files left from a former run cannot mix with
  // this one.
  return StageFolder(pack, paths::InternalPath(staging) / "Assets");
}

// A lamp already at `reference` is taken to mean that the pack is installed. False therefore means
// either that nothing was needed or that staging failed; only true says files were copied.
bool MergeLightPack(const std::string& reference) {
  if (FileExists((paths::InternalPath(SimulatorPath) / "Assets" / reference).Text())) return false;
  const std::string staging = paths::Join(RollingStockEdit::WorkFolder(), "TamselLights");
  if (!StageLightPack(staging)) return false;
  CopyFolder(paths::Join(staging, "Assets"), paths::Join(SimulatorPath, "Assets"), true);
  return true;
}

}  // namespace assets::lamps
