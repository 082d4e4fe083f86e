#include "routes/StockChecks.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <fstream>
#include <functional>
#include <string_view>
#include <system_error>

#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"

namespace stockcheck {

namespace {

// A reader over the blueprint's XML text: the value of the first element `tag` at or
// after a 1-based position (as XmlTextShown reads it, so the file it names is found in
// any script), found case-sensitively; the position moves to the value's
// closing text. An element that is absent (or not closed) reads as empty and leaves the
// position at 0, so later reads from it find nothing.
std::string Read(const std::string& xml, long& pos, const std::string& tag) {
  if (pos < 1) return {};
  const long p1 = vb::InStr(pos, xml, "<" + tag);
  const long p2 = p1 ? vb::InStr(p1, xml, ">") : 0;
  const long p3 = p2 ? vb::InStr(p2, xml, "</" + tag) : 0;
  if (p3 == 0) {
    pos = 0;
    return {};
  }
  pos = p3;
  std::string value = elementtext::StoredSlice(xml, static_cast<size_t>(p2), p3 - p2 - 1);
  // A self-closing element ("<Tag/>") has no value of its own.
  if (p2 > 1 && xml[static_cast<size_t>(p2 - 2)] == '/') return {};
  return XmlTextShown(value);
}

// The file a blueprint reference names: its BlueprintID loses its last three
// characters and ends in "bin".
std::string ReferenceFile(const std::string& prefix, const std::string& provider, const std::string& product,
                          const std::string& blueprintId) {
  std::string id = blueprintId;
  if (id.size() >= 3) id.resize(id.size() - 3);
  return (paths::InternalPath(prefix) / provider / product / (id + "bin")).Text();
}

// A bracketed part ("[xx]" and what it holds) taken out of a value.
std::string WithoutBrackets(const std::string& value) {
  const size_t a = value.find('[');
  if (a == std::string::npos) return value;
  const size_t b = value.find(']', a);
  if (b == std::string::npos) return value;
  return value.substr(0, a) + value.substr(b + 1);
}

std::string Lowered(const std::string& text) { return cp1252::Lower(text); }

// Where each of a set of openings first stands in a text (vb::FirstOpenings), with
// vb::InStr for one not asked for.
class FirstOpenings {
 public:
  FirstOpenings(const std::string& text, std::initializer_list<std::string_view> openings)
      : text_(text), openings_(openings), at_(vb::FirstOpenings(text, openings_)) {}
  // Where `opening` first stands; 0 when absent. One not given is searched for.
  long operator()(std::string_view opening) const {
    for (size_t i = 0; i < openings_.size(); ++i)
      if (openings_[i] == opening) return at_[i];
    const size_t found = text_.find(opening);
    return found == std::string::npos ? 0 : static_cast<long>(found) + 1;
  }

 private:
  const std::string& text_;
  std::vector<std::string_view> openings_;
  std::vector<long> at_;
};

}  // namespace

void CountUpLevels(const std::string& path, int16_t& levels) {
  for (int n = 5; n >= 1; --n) {
    std::string steps;
    for (int i = 0; i < n; ++i) steps += "..\\";
    if (path.compare(0, steps.size(), steps) == 0) {
      levels = static_cast<int16_t>(n);
      return;
    }
  }
}

std::string TextureFolder(std::string& name, const std::string& geometryFolder, const std::string& geometryPath) {
  std::string folder = geometryFolder;
  if (name.compare(0, 3, "..\\") == 0) {
    int16_t levels = 0;
    CountUpLevels(name, levels);
    name.erase(0, static_cast<size_t>(3 * levels));
    // The folder `steps` levels above the shape's folder ("" when there is none).
    auto up = [&](int steps) {
      std::string f = geometryFolder;
      for (int i = 0; i < steps; ++i) {
        if (!f.empty() && f.back() == '\\') f.pop_back();
        const size_t slash = f.rfind('\\');
        if (slash == std::string::npos) return std::string();
        f.resize(slash + 1);
      }
      return f;
    };
    if (levels <= 2) {
      folder = up(levels);
    } else {
      // The first folder of the rest of the name, when the shape's folder passes through
      // it, is where the name starts; otherwise the steps are counted back.
      const size_t firstSlash = name.find('\\');
      const std::string first = firstSlash == std::string::npos ? std::string() : name.substr(0, firstSlash + 1);
      const size_t at = first.empty() ? std::string::npos : Lowered(geometryFolder).find(Lowered("\\" + first));
      if (at != std::string::npos) {
        folder = geometryFolder.substr(0, at + 1);
      } else {
        folder = up(levels);
        (void)geometryPath;
      }
    }
    if (folder.empty()) folder = geometryFolder;
  }
  return folder;
}

std::vector<std::string> MissingTextures(const std::string& shapeXml, const std::string& geometryFolder,
                                         const std::string& geometryPath) {
  std::vector<std::string> missing;
  std::set<std::string, std::less<>> absentFolders;  // folders of this shape's textures found not there
  // The text's lines in turn (without their CR LF), each into `l`'s room.
  size_t at = 0;
  std::string line;
  auto next = [&](std::string& l) {
    if (at >= shapeXml.size()) return false;
    size_t end = shapeXml.find('\n', at);
    if (end == std::string::npos) end = shapeXml.size();
    l.assign(shapeXml, at, end - at);
    at = end + 1;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return true;
  };
  while (next(line)) {
    if (line.find("<Owner ") != std::string::npos) break;
    if (line.find("<TextureByName") == std::string::npos) continue;
    while (next(line)) {
      if (line.find("</TextureByName") != std::string::npos || line.find("<e") == std::string::npos) break;
      const size_t a = line.find('>');
      const size_t b = a == std::string::npos ? std::string::npos : line.find('<', a);
      if (b == std::string::npos) continue;
      std::string name = elementtext::ShownSlice(line, a + 1, b - a - 1);
      const size_t k = name.find('[');
      if (k != std::string::npos) name.erase(k == 0 ? 0 : k, 4);
      if (name.empty()) continue;
      const std::string folder = TextureFolder(name, geometryFolder, geometryPath);
      const std::string path = folder + name + ".TgPcDx";
      const std::string in = paths::FolderOf(path);
      if (!in.empty() && absentFolders.contains(in)) {
        missing.push_back(path);
        continue;
      }
      if (FileExists(path)) continue;
      missing.push_back(path);
      // A texture missing: its folder is asked once, and when it is in no letter case
      // there, the shape's other textures in it are missing without a question each.
      if (!in.empty() && !paths::InternalPath(in).IsFolder()) absentFolders.emplace(in);
    }
  }
  return missing;
}

BlueprintCheck CheckBlueprint(const std::string& assetsPrefix, const std::string& relativePath,
                              const std::string& workFolder, long workIndex, const ToXmlFile& toXml, bool inMemory) {
  return BlueprintChecker().Check(assetsPrefix, relativePath, workFolder, workIndex, toXml, inMemory);
}

BlueprintCheck BlueprintChecker::Check(const std::string& prefix, const std::string& relativePath,
                                       const std::string& workFolder, long workIndex, const ToXmlFile& givenToXml,
                                       bool inMemory) {
  const ToXmlFile toXml = givenToXml ? givenToXml : [](const std::string& in, const std::string& xml) {
    return converter::ToXml(in, xml).ok;
  };
  inMemory = inMemory || (!givenToXml && converter::CurrentKind() == converter::Kind::Native);
  // The XML of a file that is only read, into `text` (empty when it cannot be
  // converted): laid out in memory as the built-in codec's own conversion would write
  // it, in the room the text had, or converted by `toXml` into the work file `workXml`,
  // which goes once it is read.
  const auto textOf = [&](const std::string& in, const std::string& workXml, std::string& text) {
    text.clear();
    if (inMemory) {
      converter::LayOutFileInMemory(in, text, bytes_);
      return;
    }
    if (toXml(in, workXml)) ReadTextFile(workXml, text);
    std::error_code ec;  // one that cannot go is left to the folder's next emptying
    paths::InternalPath(workXml).Remove(ec);
  };
  BlueprintCheck check;
  const std::string blueprint = prefix + relativePath;
  const std::string stem = paths::Join(workFolder, std::to_string(workIndex));
  textOf(blueprint, stem + ".xml", text_);
  const std::string& xml = text_;
  if (xml.empty()) return check;  // not checked: no text to read
  check.converted = true;
  auto missing = [&](const std::string& path) {
    if (!FileExists(path)) check.missing.push_back(path);
  };
  auto reference = [&](long pos) {
    const std::string provider = Read(xml, pos, "Provider");
    const std::string product = Read(xml, pos, "Product");
    const std::string id = Read(xml, pos, "BlueprintID");
    if (!id.empty()) missing(ReferenceFile(prefix, provider, product, id));
    return pos;
  };

  // Each part is searched for from the start of the text, all of them in one pass.
  const FirstOpenings at(xml, {"<GeometryID", "<NumberingList>", "<FrontCoupling", "<RearCoupling",
                               "<BogeyBlueprint>", "<BogieAudioControlName", "<CouplingAudioControlName",
                               "<HeadOutCameraBlueprint>", "<PrimaryNamedTextureSet>", "<SecondaryNamedTextureSet>",
                               "<GeometryID ", "<CollisionGeometryID ", "<AnimSet>", "<EngineSimFile>",
                               "<InteriorGeometryID ", "<InteriorCamera>", "<CabOcclusion>", "<Children>",
                               "<ScriptComponent>", "<CargoBlueprintID>"});

  // The main shape, and the textures it names.
  long g = at("<GeometryID");
  if (g == 0) return check;  // nothing to check without a shape
  {
    const long a = vb::InStr(g, xml, ">");
    const long b = a ? vb::InStr(a, xml, "<") : 0;
    const std::string value = b ? WithoutBrackets(elementtext::ShownSlice(xml, static_cast<size_t>(a), b - a - 1)) : std::string();
    const std::string shapePath = prefix + value + ".GeoPcDx";
    const std::string shapeFolder = shapePath.substr(0, shapePath.rfind('\\') + 1);
    if (!value.empty() && FileExists(shapePath)) {
      std::string& shapeXml = shapeText_;
      shapeXml.clear();
      if (inMemory) {
        textOf(shapePath, {}, shapeXml);
      } else {
        // A converter program converts a copy of the shape in the work folder.
        const std::string workBin = stem + "-shape.bin";
        if (RunQuietly([&] { paths::InternalPath(shapePath).CopyTo(workBin); }))
          textOf(workBin, stem + "-shape.xml", shapeXml);
        std::error_code ec;
        paths::InternalPath(workBin).Remove(ec);
      }
      for (const std::string& t : MissingTextures(shapeXml, shapeFolder, shapePath))
        check.textures.push_back(t + " Called by " + shapePath);
    } else {
      check.missing.push_back(shapePath);
    }
  }

  // 1 number list
  if (long p = at("<NumberingList>")) {
    const std::string v = Read(xml, p, "CsvFile");
    if (!v.empty()) missing(prefix + v + ".dcsv");
  }
  // 2-4 couplings and bogie
  for (const char* opening : {"<FrontCoupling", "<RearCoupling", "<BogeyBlueprint>"})
    if (long p = at(opening)) reference(p);
  // 5-6 audio proxies
  for (const char* tag : {"BogieAudioControlName", "CouplingAudioControlName"})
    if (long p = at("<" + std::string(tag))) {
      const std::string v = Read(xml, p, tag);
      if (!v.empty()) missing(prefix + v + ".proxyxml");
    }
  // 7-9 camera and texture sets
  for (const char* opening : {"<HeadOutCameraBlueprint>", "<PrimaryNamedTextureSet>", "<SecondaryNamedTextureSet>"})
    if (long p = at(opening)) reference(p);
  // 10-11 shapes
  for (const char* tag : {"GeometryID", "CollisionGeometryID"})
    if (long p = at("<" + std::string(tag) + " ")) {
      long from = p - 1 < 1 ? 1 : p - 1;
      const std::string v = Read(xml, from, tag);
      if (v.empty()) continue;
      if (v.find('[') == std::string::npos) missing(prefix + v + ".GeoPcDx");
      else missing(prefix + WithoutBrackets(v) + ".geopcdx");
    }
  // 12 animations
  if (long p = at("<AnimSet>")) {
    long pos = p;
    for (;;) {
      const std::string v = Read(xml, pos, "AnimationName");
      if (v.empty()) break;
      missing(prefix + v + ".ban");
      pos += 10;
    }
  }
  // 13 engine simulation
  if (long p = at("<EngineSimFile>")) reference(p);
  // 14 interior shape
  if (long p = at("<InteriorGeometryID ")) {
    long from = p - 1 < 1 ? 1 : p - 1;
    const std::string v = Read(xml, from, "InteriorGeometryID");
    if (!v.empty()) missing(prefix + WithoutBrackets(v) + ".geopcdx");
  }
  // 15-16 cab parts
  for (const char* opening : {"<InteriorCamera>", "<CabOcclusion>"})
    if (long p = at(opening)) reference(p);
  // 17 children
  if (long p = at("<Children>")) {
    long pos = p;
    while ((pos = vb::InStr(pos, xml, "<ChildName ")) != 0) {
      const long child = pos;
      long after = reference(pos);
      pos = after > child ? after : child + 1;
    }
  }
  // 18 script: the source or its compiled form
  if (long p = at("<ScriptComponent>")) {
    long from = p - 1 < 1 ? 1 : p - 1;
    const std::string v = Read(xml, from, "Name");
    if (!v.empty()) {
      const std::string lua = prefix + v + ".lua";
      const std::string compiled = lua.substr(0, lua.size() - 3) + "out";
      if (!FileExists(lua) && !FileExists(compiled)) check.missing.push_back(compiled);
    }
  }
  // 19 cargo
  if (long p = at("<CargoBlueprintID>")) {
    long pos = p;
    const std::string provider = Read(xml, pos, "Provider");
    if (!provider.empty()) {
      const std::string product = Read(xml, pos, "Product");
      const std::string id = Read(xml, pos, "BlueprintID");
      if (!id.empty()) missing(ReferenceFile(prefix, provider, product, id));
    }
  }
  return check;
}

std::string RowReport(const std::string& blueprintPath, const BlueprintCheck& check) {
  const std::string header = "\r\nChecking: " + blueprintPath + "\r\nMissing Files:-\r\n";
  if (!check.converted)
    return "\r\n" + header + "\r\nNot checked: the converter could not read this blueprint.\r\n";
  if (check.missing.empty() && check.textures.empty()) return {};
  std::string text = "\r\n" + header + "\r\n";
  for (const std::string& m : check.missing) text += m + "\r\n";
  for (const std::string& t : check.textures) text += t + "\r\n";
  return text;
}

std::string MissingStockPath(int mode, const std::string& simulatorPath, const std::string& cell) {
  if (mode == 9) return cell;
  std::string path = (paths::InternalPath(simulatorPath) / "Assets" / cell).Text();
  if (path.size() >= 3) path.resize(path.size() - 3);
  return path + "bin";
}

std::string MissingStockPathProviderShown(int mode, const std::string& simulatorPath, const std::string& cell) {
  if (mode == 9) return {};
  const size_t slash = cell.find('\\');
  const std::string provider = cell.substr(0, slash);
  const std::string shown = XmlTextShown(provider);
  if (shown == provider) return {};
  return MissingStockPath(mode, simulatorPath, shown + (slash == std::string::npos ? "" : cell.substr(slash)));
}

}  // namespace stockcheck
