#include "routes/TileEdits.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"

namespace tileedit {

namespace {

// One element of a reference: where it starts and ends (after its closing tag), its
// opening tag as written (a self-closing one is turned into an opening tag), its value.
struct Element {
  size_t start = std::string::npos, end = 0;
  std::string open;
  std::string value;
};

// The first element `tag` (whole name) at or after `from` and before `limit`, holding
// text only. Nothing when there is none, or the first one found holds other elements.
std::optional<Element> FindElement(const std::string& xml, const std::string& tag, size_t from, size_t limit) {
  const std::string opening = "<" + tag;
  size_t p = from;
  while ((p = xml.find(opening, p)) != std::string::npos && p < limit) {
    const char after = p + opening.size() < xml.size() ? xml[p + opening.size()] : '\0';
    if (after != ' ' && after != '>' && after != '/' && after != '\t') {
      p += opening.size();
      continue;
    }
    const size_t close = xml.find('>', p);
    if (close == std::string::npos) return std::nullopt;
    Element e;
    e.start = p;
    if (xml[close - 1] == '/') {  // <Tag .../>
      e.open = elementtext::StoredSlice(xml, p, close - 1 - p);
      while (!e.open.empty() && e.open.back() == ' ') e.open.pop_back();
      e.open += ">";
      e.end = close + 1;
      return e;
    }
    const std::string closing = "</" + tag + ">";
    const size_t c = xml.find(closing, close);
    if (c == std::string::npos) return std::nullopt;
    e.open = elementtext::StoredSlice(xml, p, close + 1 - p);
    e.value = elementtext::StoredSlice(xml, close + 1, c - close - 1);
    if (e.value.find('<') != std::string::npos) return std::nullopt;  // not a leaf
    e.end = c + closing.size();
    return e;
  }
  return std::nullopt;
}

struct FullReference {
  Reference ref;
  Element provider, product, id;
};

std::vector<FullReference> Scan(const std::string& xml) {
  std::vector<FullReference> out;
  size_t from = 0;
  while (true) {
    std::optional<Element> provider = FindElement(xml, "Provider", from, xml.size());
    if (!provider) {
      // A "<Provider" that is not a leaf: look on after it.
      const size_t next = xml.find("<Provider", from);
      if (next == std::string::npos) break;
      from = next + 9;
      continue;
    }
    from = provider->end;
    size_t nextProvider = xml.find("<Provider", provider->end);
    if (nextProvider == std::string::npos) nextProvider = xml.size();
    std::optional<Element> product = FindElement(xml, "Product", provider->end, nextProvider);
    if (!product) continue;
    std::optional<Element> id = FindElement(xml, "BlueprintID", product->end, nextProvider);
    if (!id) continue;
    FullReference r;
    r.ref.providerOpen = provider->start;
    // Each value as a person reads it, as the grid names the item (every letter, one the
    // code page lacks as its escape).
    r.ref.provider = XmlTextShown(provider->value);
    r.ref.product = XmlTextShown(product->value);
    r.ref.blueprintId = XmlTextShown(id->value);
    r.provider = *provider;
    r.product = *product;
    r.id = *id;
    out.push_back(std::move(r));
  }
  return out;
}

// A value the grid names, written as the simulator reads it: every letter in UTF-8 (one
// the code page lacks too, so the tile stays valid UTF-8), "&" and the like as entities.
std::string Encoded(const std::string& value) { return TypedTextForXml(vb::Trim(value)); }

std::string Closing(const std::string& open) {
  size_t n = 1;
  while (n < open.size() && open[n] != ' ' && open[n] != '>' && open[n] != '\t') ++n;
  return "</" + elementtext::StoredSlice(open, 1, n - 1) + ">";
}

// Sets the three values of each reference naming the item (last first, so earlier
// offsets stay right).
int SetValues(std::string& xml, const Item& item, const std::string& provider, const std::string& product,
              const std::string& id) {
  std::vector<FullReference> refs = Scan(xml);
  int changed = 0;
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    if (!Names(it->ref, item)) continue;
    const std::pair<const Element*, const std::string*> parts[] = {
        {&it->id, &id}, {&it->product, &product}, {&it->provider, &provider}};
    for (const auto& [e, value] : parts)
      xml.replace(e->start, e->end - e->start, e->open + *value + Closing(e->open));
    ++changed;
  }
  return changed;
}

}  // namespace

std::optional<Item> ParseItemCell(const std::string& cell) {
  const size_t a = cell.find("Assets");
  if (a == std::string::npos) return std::nullopt;
  const size_t p = a + 7;
  if (p > cell.size()) return std::nullopt;
  const size_t s1 = cell.find('\\', p);
  if (s1 == std::string::npos) return std::nullopt;
  const size_t s2 = cell.find('\\', s1 + 1);
  if (s2 == std::string::npos) return std::nullopt;
  const size_t bin = cell.find(".bin", s2 + 1);
  if (bin == std::string::npos) return std::nullopt;
  Item item;
  item.provider = cell.substr(p, s1 - p);
  item.product = cell.substr(s1 + 1, s2 - s1 - 1);
  item.blueprintId = cell.substr(s2 + 1, bin - s2 - 1) + ".xml";
  item.kindLabel = vb::Trim(cell.substr(bin + 4));
  if (item.provider.empty() || item.product.empty() || item.blueprintId == ".xml") return std::nullopt;
  return item;
}

int KindOfLabel(const std::string& label) {
  if (label == "(Scenery Item)") return 1;
  if (label == "(Loft Item)") return 2;
  if (label == "(Road Item)") return 3;
  if (label == "(Track Item)") return 4;
  return 0;
}

std::string TileFolderOfKind(int kind) {
  switch (kind) {
    case 1: return "\\Scenery";
    case 2: return "\\Networks\\Loft Tiles";
    case 3: return "\\Networks\\Road Tiles";
    case 4: return "\\Networks\\Track Tiles";
    default: return {};
  }
}

std::vector<Reference> References(const std::string& xml) {
  std::vector<Reference> out;
  for (FullReference& r : Scan(xml)) out.push_back(std::move(r.ref));
  return out;
}

bool Names(const Reference& ref, const Item& item) {
  return cp1252::EqualsNoCase(ref.blueprintId, item.blueprintId) && cp1252::EqualsNoCase(ref.provider, item.provider) &&
         cp1252::EqualsNoCase(ref.product, item.product);
}

int Substitute(std::string& xml, const Item& item, const Item& substitute) {
  return SetValues(xml, item, Encoded(substitute.provider), Encoded(substitute.product),
                   Encoded(substitute.blueprintId));
}

int EmptyReferences(std::string& xml, const Item& item) { return SetValues(xml, item, "", "", ""); }

int RemoveEntities(std::string& xml, const Item& item) {
  static const std::string open = "<cDynamicEntity ";
  static const std::string close = "</cDynamicEntity>";
  std::vector<std::pair<size_t, size_t>> blocks;
  for (const FullReference& r : Scan(xml)) {
    if (!Names(r.ref, item)) continue;
    const size_t s = xml.rfind(open, r.ref.providerOpen);
    if (s == std::string::npos) continue;
    const size_t closedBefore = xml.find(close, s);
    if (closedBefore != std::string::npos && closedBefore < r.ref.providerOpen) continue;  // not inside it
    const size_t e = xml.find(close, r.id.end);
    if (e == std::string::npos) continue;
    const size_t laterOpen = xml.find(open, r.id.end);
    if (laterOpen != std::string::npos && laterOpen < e) continue;  // another block starts first
    blocks.emplace_back(s, e + close.size());
  }
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) xml.erase(it->first, it->second - it->first);
  return static_cast<int>(blocks.size());
}

namespace {

// EditTile with the built-in codec: the tile is decoded and its changed text encoded in
// memory (read back and compared as it is made), and the new binary is staged beside
// the tile, so no work file is written or read back. Nothing when the tile is no binary
// the codec reads (XML text, a damaged file): the converter's own conversion, through
// work files, takes it and says what it makes of it.
std::optional<TileResult> EditInMemory(const std::string& tile, const std::function<int(std::string&)>& edit,
                                       std::string* problem, const TileSteps& steps) {
  std::string text;
  const converter::Result toXml = converter::ToXmlText(converter::Kind::Native, tile, {}, text);
  if (!toXml) return std::nullopt;
  if (text.empty() || edit(text) == 0) return TileResult::Unchanged;
  std::string binary;
  converter::Result toBin = converter::ToBinary(text, binary, toXml.kept);
  if (toBin) toBin = converter::StageBinary(binary, tile);
  if (!toBin) {
    if (problem) *problem = "The changed tile could not be converted back.\r\n" + toBin.Details();
    return TileResult::Failed;
  }
  if (const converter::ReplaceResult placed =
          converter::ReplaceOneOfManyOrAsk(tile, converter::StagingName(tile), steps.ask);
      !placed) {
    if (problem) *problem = "The tile could not be replaced. " + placed.problem;
    return TileResult::Failed;
  }
  return TileResult::Replaced;
}

}  // namespace

TileResult EditTile(const std::string& tile, const std::string& workFolder, long workIndex,
                    const std::function<int(std::string&)>& edit, std::string* problem, const TileSteps& steps) {
  // Without steps of the caller's the chosen converter converts: the built-in codec in memory.
  if (steps.inMemory || (!steps.toXml && !steps.toBin && converter::CurrentKind() == converter::Kind::Native))
    if (const std::optional<TileResult> result = EditInMemory(tile, edit, problem, steps)) return *result;
  const paths::InternalPath work = paths::InternalPath(workFolder) / std::to_string(workIndex);
  const std::string xmlPath = work.Text() + ".xml";
  const std::string binPath = work.Text() + ".bin";
  // The work files are the tile's own: they go whatever the outcome.
  struct Removed {
    const std::string &xml, &bin;
    ~Removed() {
      std::error_code ec;  // a work file that cannot go is left to the folder's next emptying
      for (const std::string* path : {&xml, &bin}) paths::InternalPath(*path).Remove(ec);
    }
  } removed{xmlPath, binPath};
  // A tile that cannot be read may well hold the item: that is a failure, never "no match".
  const converter::Result toXml = steps.toXml ? steps.toXml(tile, xmlPath) : converter::ToXml(tile, xmlPath);
  if (!toXml) {
    if (problem) *problem = "The tile could not be converted to XML.\r\n" + toXml.Details();
    return TileResult::Failed;
  }
  std::string text;
  ReadTextFile(xmlPath, text);
  if (text.empty() || edit(text) == 0) return TileResult::Unchanged;
  if (!WriteTextFile(xmlPath, text)) {
    if (problem) *problem = "The work file " + xmlPath + " could not be written.";
    return TileResult::Failed;
  }
  const converter::Result toBin =
      steps.toBin ? steps.toBin(xmlPath, binPath, toXml.kept) : converter::ToBin(xmlPath, binPath, toXml.kept);
  if (!toBin) {
    if (problem) *problem = "The changed tile could not be converted back.\r\n" + toBin.Details();
    return TileResult::Failed;
  }
  if (const converter::ReplaceResult placed = converter::ReplaceOneOfManyOrAsk(tile, binPath, steps.ask); !placed) {
    if (problem) *problem = "The tile could not be replaced. " + placed.problem;
    return TileResult::Failed;
  }
  return TileResult::Replaced;
}

std::vector<std::string> TileFiles(const std::string& folder) {
  const paths::InternalPath listed(folder);
  std::vector<std::string> names;
  for (std::string& name : listed.FileNames()) {
    const bool hidden = name.front() == '.';
    if (!hidden && cp1252::EqualsNoCase(paths::InternalPath(name).Extension(), ".bin")) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = cp1252::Lower(a), lb = cp1252::Lower(b);
    return la != lb ? la < lb : a < b;
  });
  std::vector<std::string> files;
  files.reserve(names.size());
  for (const std::string& name : names) files.push_back((listed / name).Text());
  return files;
}

std::optional<std::string> RebuildPreload(const std::string& properties, const std::string& entry,
                                          const std::vector<std::string>& rows,
                                          const std::function<std::string()>& newId) {
  static const std::string open = "<RBlueprintSetPreLoad>";
  static const std::string close = "</RBlueprintSetPreLoad>";
  const size_t p1 = properties.find(open);
  if (p1 == std::string::npos) return std::nullopt;
  const size_t p2 = properties.find(close, p1);
  if (p2 == std::string::npos) return std::nullopt;
  const std::string head = properties.substr(0, p1 + open.size());
  const std::string tail = properties.substr(p2);

  auto pairAfter = [&](const std::string& marker) {
    std::pair<std::string, std::string> pair;
    const size_t m = properties.find(marker);
    if (m == std::string::npos) return pair;
    std::optional<Element> provider = FindElement(properties, "Provider", m, properties.size());
    if (!provider) return pair;
    std::optional<Element> product = FindElement(properties, "Product", provider->end, properties.size());
    if (!product) return pair;
    return std::make_pair(provider->value, product->value);
  };
  const auto weather = pairAfter("<WeatherBlueprint");
  const auto templ = pairAfter("<InfrastructureModified");

  auto make = [&](const std::string& provider, const std::string& product) {
    std::string e = vb::Replace(entry, "xxxxxxxx", newId());
    e = vb::Replace(e, "aaaaaa", provider);
    return vb::Replace(e, "bbbbbb", product);
  };
  std::string body;
  for (const std::string& row : rows) {
    if (row.empty()) continue;
    std::string text = row;
    ReplaceApos(text);
    const size_t slash = text.find('\\');
    if (slash == std::string::npos) continue;
    body += make(text.substr(0, slash), text.substr(slash + 1));
  }
  for (const auto& [provider, product] : {weather, templ}) {
    if (provider.empty()) continue;
    const size_t at = body.find(provider);
    if (at != std::string::npos && body.find(product, at) != std::string::npos) continue;
    body += make(provider, product);
  }
  return head + "\r\n" + body + tail;
}

}  // namespace tileedit
