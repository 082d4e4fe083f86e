/*
 * Swaps rolling stock by editing a scenario's XML text directly, without building a tree. The new
 * stock's blueprint is read first into a SwapBlueprint, whose values are then written into each
 * vehicle block chosen by name or position. Renumbered vehicles leave their old and new numbers in
 * a list of pairs, which a later pass applies to the other references in the same text. The
 * route-wide swap repeats that sequence for each scenario folder, from the converted Scenario.bin
 * to staged files that are put in place last. Random draws, new identifiers and stop requests come
 * in from the caller.
 */
#include "scenarios/StockSwap.h"

#include <unordered_map>
#include <utility>

#include "foundation/Converter.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/InternalPath.h"
#include "platform/PlainName.h"
#include "platform/VbHelpers.h"
#include "scenarios/ScenarioSave.h"
#include "scenarios/ScenarioText.h"
#include "scenarios/XmlElements.h"

namespace scenarios {
namespace {

constexpr size_t npos = std::string::npos;

using cp1252::EndsWithNoCase;

// Builds the message for SwapBlueprint::problem, naming the file at fault as well as the stock.
// When the converter was the cause, the caller appends its details after this text.
std::string Refused(const SwapStock& stock, const std::string& file, const std::string& why) {
  return stock.name + " cannot be swapped in: " + why + "\r\n" + paths::DisplayText(file) +
         "\r\nNothing has been swapped.";
}

}  // namespace

std::string AsXmlBlueprintId(const std::string& path) {
  // The ending has matched, so the path has at least three characters and size() - 3 cannot wrap.
  // "Loco.BIN" becomes "Loco.xml": the rest of the path keeps its letter case.
  if (EndsWithNoCase(path, "bin")) return path.substr(0, path.size() - 3) + "xml";
  return path;
}

std::string AsBinFile(const std::string& path) {
  if (EndsWithNoCase(path, "xml")) return path.substr(0, path.size() - 3) + "bin";
  return path;
}

// Look at `problem` before using any other field: a refusal returns at once, with the fields read
// so far filled and the later ones, such as the mass, still empty.
SwapBlueprint ReadSwapBlueprint(const SwapStock& stock, const StockReader& reader) {
  SwapBlueprint b;
  std::string text;
  const converter::Result read = converter::ToXmlText(reader.kind, stock.file, reader.workXml, text);
  if (!read) {
    b.problem = Refused(stock, stock.file, "its blueprint could not be converted.") + "\r\n" + read.Details();
    return b;
  }
  b.name = EncodedForScenario(stock.name);
  b.provider = EncodedForScenario(stock.provider);
  b.product = EncodedForScenario(stock.product);
  b.blueprintId = EncodedForScenario(AsXmlBlueprintId(stock.blueprintId));
  // Names the file whose text gives the mass, fuel order and number list. It is switched to the
  // base for a reskin, so a refusal for a missing mass points at the blueprint that lacks it.
  std::string detailsFile = stock.file;
  if (FindElement(text, "cReskinBlueprint", 0).Found()) {
    b.reskin = true;
    const size_t display = FindFrom(text, "<DisplayName");
    if (display != npos) {
      const std::string english = ValueOf(text, FindElement(text, "English", display));
      if (!english.empty()) b.name = EncodedForScenario(XmlTextShown(english));
    }
    const size_t reference = FindFrom(text, "ReskinAssetBpId");
    // Each search starts where the previous value ended, so provider, product and identifier are
    // taken in that order from after the reskin reference. A missing part moves `at` to the end of
    // the text, the later searches then find nothing, and the empty blueprintId below refuses the
    // stock.
    size_t at = reference == npos ? text.size() : reference;
    // Until now these three fields describe the chosen stock itself. They have to be copied to the
    // reskin fields before the base's values overwrite them.
    b.reskinProvider = b.provider;
    b.reskinProduct = b.product;
    b.reskinBlueprintId = b.blueprintId;
    const Element provider = FindElement(text, "Provider", at);
    at = provider.Found() ? provider.valueEnd : text.size();
    const Element product = FindElement(text, "Product", at);
    at = product.Found() ? product.valueEnd : text.size();
    const Element id = FindElement(text, "BlueprintID", at);
    b.provider = ValueOf(text, provider);
    b.product = ValueOf(text, product);
    b.blueprintId = AsXmlBlueprintId(ValueOf(text, id));
    if (b.blueprintId.empty()) {
      b.problem = Refused(stock, stock.file, "the reskin names no blueprint it reskins.");
      return b;
    }
    // The fields keep the text as the XML stores it, because they are written into XML again. Only
    // this path uses the decoded forms, with the final "xml" turned into "bin".
    detailsFile = (paths::InternalPath(reader.simulatorPath) / "Assets" / XmlTextShown(b.provider) /
                   XmlTextShown(b.product) / AsBinFile(XmlTextShown(b.blueprintId)))
                      .Text();
    // From here `text` holds the base's XML instead of the reskin's, and the same work file is
    // used again, so whatever is needed from the reskin must be read above.
    text.clear();
    const converter::Result base = converter::ToXmlText(reader.kind, detailsFile, reader.workXml, text);
    if (!base) {
      b.problem = Refused(stock, detailsFile, "the blueprint it reskins could not be converted.") + "\r\n" +
                  base.Details();
      return b;
    }
  }
  std::string csvFile;
  StockDetailsOfText(text, csvFile, b.mass, b.fuelOrder);
  if (vb::Trim(b.mass).empty()) {
    b.problem = Refused(stock, detailsFile, "its blueprint gives no mass.");
    return b;
  }
  if (!csvFile.empty()) {
    // A listed file that does not exist is no refusal: numberList stays empty and SwapVehicleBlock
    // then leaves the vehicle's number as it is.
    const std::string list = (paths::InternalPath(reader.simulatorPath) / "Assets" / (XmlTextShown(csvFile) + ".dcsv")).Text();
    if (FileExists(list)) ReadTextFile(list, b.numberList);
  }
  return b;
}

std::string ClassRefusal(std::string_view text, const std::string& type) {
  auto is = [&](std::initializer_list<const char*> types) {
    for (const char* t : types)
      if (cp1252::EqualsNoCase(type, t)) return true;
    return false;
  };
  const bool locos = is({"Diesel", "Steam", "Electric"});
  const bool wagons = is({"Freight", "Passenger", "Tender"});
  if (!locos && !wagons) return {};
  // A refusal needs one kind present and the other absent. "Diesel" is refused for a text with
  // wagons only, but passes when the text holds both an engine and a wagon, or neither.
  const bool engine = FindFrom(text, "<cEngine") != npos;
  const bool wagon = FindFrom(text, "<cWagon") != npos;
  if (locos && !engine && wagon) return "Sorry, but you can not swap Locos for Wagons.";
  if (wagons && !wagon && engine) return "Sorry, but you can not swap Wagons for Locos.";
  return {};
}

void SwapVehicleBlock(std::string& block, const SwapBlueprint& stock, const SwapRules& rules,
                      const std::function<double()>& draw, std::vector<NumberPair>& pairs) {
  size_t at = 0;
  WriteElement(block, at, "Provider", stock.provider);
  WriteElement(block, at, "Product", stock.product);
  WriteElement(block, at, "BlueprintID", stock.blueprintId);
  const size_t group = FindFrom(block, "<ReskinBlueprintID", at);
  if (group != npos) {
    // Moves the position into the reskin reference, whose elements have the same names as those of
    // the main reference. Without this the next three writes would not be tied to the reskin
    // group.
    at = group + 1;
    const bool same = !stock.reskin && rules.plainIntoReskinReference;
    WriteElement(block, at, "Provider", stock.reskin ? stock.reskinProvider : same ? stock.provider : "");
    WriteElement(block, at, "Product", stock.reskin ? stock.reskinProduct : same ? stock.product : "");
    WriteElement(block, at, "BlueprintID", stock.reskin ? stock.reskinBlueprintId : same ? stock.blueprintId : "");
  }
  // The last Name in the block is the vehicle's own, the same one VehicleName reads, so matching
  // and renaming work on the same element.
  if (const Element name = LastElement(block, "Name"); name.Found())
    block.replace(name.valueStart, name.valueEnd - name.valueStart, vb::Trim(stock.name));
  if (!rules.keepNumbers && !stock.numberList.empty()) {
    const std::string number = NumberFromList(stock.numberList, draw(), [](const RuntimeError&) {});
    const Element unique = FindElement(block, "UniqueNumber", 0);
    if (!number.empty() && unique.Found()) {
      // The old number must be read before the replace, which makes the positions in `unique`
      // stale. RenumberReferences needs the pair to find the other mentions of this vehicle.
      pairs.push_back({ValueOf(block, unique), number});
      block.replace(unique.valueStart, unique.valueEnd - unique.valueStart, number);
    }
  }
  // A position of its own, starting at 0, keeps the search for the mass independent of where the
  // reference writes ended.
  size_t massAt = 0;
  WriteElement(block, massAt, "TotalMass", stock.mass);
  if (stock.fuelOrder != 1 && stock.fuelOrder != 2) return;
  const size_t level = FindFrom(block, "<InitialLevel>");
  if (level == npos) return;
  const Element first = FindElement(block, "e", level);
  const Element second = first.Found() ? FindElement(block, "e", first.valueEnd) : Element{};
  if (!second.Found()) return;
  const double a = vb::Val(ValueOf(block, first)), b = vb::Val(ValueOf(block, second));
  // Order 1 wants the smaller level first and order 2 the larger. With order 1, levels 500 and 200
  // call for a swap while 200 and 500 do not; equal levels are left alone under both.
  if ((stock.fuelOrder == 1 && a > b) || (stock.fuelOrder == 2 && a < b)) {
    try {
      SwapCoal(block);
    } catch (const RuntimeError&) {
      // Entries SwapCoal does not recognise: the levels stay as they are.
    }
  }
}

VehicleBlock FindConsistBlock(std::string_view xml, long consist) {
  size_t at = npos;
  for (long c = 0; c <= consist; ++c) {
    // Searching from at + 1 steps past the tag just found; from `at` itself the same consist would
    // be found again on each turn.
    at = FindFrom(xml, "<cConsist d", at == npos ? 0 : at + 1);
    if (at == npos) return {};
  }
  const size_t end = FindFrom(xml, "</cConsist>", at);
  if (end == npos) return {};
  // 11 is the length of "</cConsist>", so the block includes its closing tag. The 15 used for
  // vehicles is the length of "</cOwnedEntity>".
  return {at, end + 11};
}

VehicleBlock FindVehicleBlock(std::string_view xml, long consist, long slot) {
  const VehicleBlock c = FindConsistBlock(xml, consist);
  if (!c.Found() || slot < 0) return {};
  size_t at = c.start;
  for (long k = 0; k <= slot; ++k) {
    // The limit c.end keeps the count inside the consist: asking for slot 3 of a consist with
    // three vehicles gives nothing, not the first vehicle of the next one.
    at = FindFrom(xml, "<cOwnedEntity", k == 0 ? at : at + 1, c.end);
    if (at == npos) return {};
  }
  const size_t end = FindFrom(xml, "</cOwnedEntity>", at, c.end);
  if (end == npos) return {};
  return {at, end + 15};
}

std::string VehicleName(std::string_view block) { return ValueOf(block, LastElement(block, "Name")); }

long SwapMatching(std::string& xml, size_t from, size_t to, const std::string& oldName, const SwapBlueprint& stock,
                  const SwapRules& rules, const std::function<double()>& draw, std::vector<NumberPair>& pairs,
                  const std::atomic<bool>* stop) {
  if (to > xml.size()) to = xml.size();
  std::string out;
  long replaced = 0;
  size_t copied = 0;  // xml before this is in `out`
  for (size_t at = from; at < to;) {
    // Stopping is looked at between vehicles only. The break still reaches the code that appends
    // the rest of the text, so the XML stays whole with the vehicles done so far replaced.
    if (stop && stop->load()) break;
    const size_t start = FindFrom(xml, "<cOwnedEntity", at, to);
    if (start == npos) break;
    const size_t close = FindFrom(xml, "</cOwnedEntity>", start, to);
    if (close == npos) break;
    const size_t end = close + 15;
    at = end;
    // A view into `xml`, valid because `xml` is not altered until the final swap; the edited block
    // is a separate string.
    const std::string_view block(xml.data() + start, end - start);
    if (!cp1252::EqualsNoCase(VehicleName(block), oldName)) continue;
    if (replaced == 0) out.reserve(xml.size() + 4096);
    // Takes over everything since the last replaced vehicle, including vehicles that did not
    // match, so unchanged text is copied in large runs.
    out.append(xml, copied, start - copied);
    std::string changed(block);
    SwapVehicleBlock(changed, stock, rules, draw, pairs);
    out += changed;
    copied = end;
    ++replaced;
  }
  if (replaced == 0) return 0;
  out.append(xml, copied, npos);
  xml.swap(out);
  return replaced;
}

void RenumberReferences(std::string& xml, const std::vector<NumberPair>& pairs) {
  // The pairs in order, as one map: each old value (letter case aside) to what the
  // replacements one after another make of it.
  std::unordered_map<std::string, std::string> finalOf;
  // The reverse of finalOf, keyed by lower-cased current value. It lets a pair move all the old
  // values that currently stand at its old number without searching the whole map.
  std::unordered_map<std::string, std::vector<std::string>> keysNow;  // current value → old values
  for (const NumberPair& pair : pairs) {
    if (pair.oldNumber.empty()) continue;
    const std::string old = cp1252::Lower(pair.oldNumber);
    // A value seen for the first time starts as itself. With the pairs 1 to 2 and 2 to 3, key 1
    // stands at 2 when key 2 joins it, and the second pair moves both to 3.
    if (!finalOf.count(old)) {
      finalOf[old] = pair.oldNumber;
      keysNow[old].push_back(old);
    }
    const auto matching = keysNow.find(old);
    // The old number is known but nothing stands at it any more: after 1 to 2, a further pair 1 to
    // 5 has no effect.
    if (matching == keysNow.end()) continue;
    std::vector<std::string> keys = std::move(matching->second);
    keysNow.erase(matching);
    for (const std::string& key : keys) finalOf[key] = pair.newNumber;
    std::vector<std::string>& now = keysNow[cp1252::Lower(pair.newNumber)];
    now.insert(now.end(), keys.begin(), keys.end());
  }
  if (finalOf.empty()) return;
  std::string out;
  size_t copied = 0;
  bool changed = false;
  // Must be called with elements in ascending text order, since `copied` only moves forward and
  // the text between two values is appended from it.
  auto replace = [&](const Element& e) {
    const auto found = finalOf.find(cp1252::Lower(ValueOf(xml, e)));
    if (found == finalOf.end()) return;
    if (!changed) out.reserve(xml.size() + 1024);
    changed = true;
    out.append(xml, copied, e.valueStart - copied);
    out += found->second;
    copied = e.valueEnd;
  };
  size_t unique = FindElement(xml, "UniqueNumber", 0).open;
  size_t list = FindElement(xml, "RailVehicleNumber", 0).open;
  while (unique != npos || list != npos) {
    // Merges the two kinds of element by position, handling whichever opens first, to keep the
    // order `replace` depends on.
    if (list == npos || (unique != npos && unique < list)) {
      const Element e = FindElement(xml, "UniqueNumber", unique);
      replace(e);
      unique = FindElement(xml, "UniqueNumber", e.valueEnd).open;
      continue;
    }
    const Element whole = FindElement(xml, "RailVehicleNumber", list);
    for (Element e = FindElement(xml, "e", whole.valueStart, whole.valueEnd); e.Found();
         e = FindElement(xml, "e", e.valueEnd, whole.valueEnd))
      replace(e);
    list = FindElement(xml, "RailVehicleNumber", whole.valueEnd).open;
    // A UniqueNumber that opened inside the list just handled is passed over, because its position
    // lies behind text that may already be copied.
    if (unique != npos && unique < whole.valueEnd) unique = FindElement(xml, "UniqueNumber", whole.valueEnd).open;
  }
  if (!changed) return;
  out.append(xml, copied, npos);
  xml.swap(out);
}

RouteSwapOutcome SwapThroughRoute(const RouteSwap& swap, const std::function<bool()>& stopped,
                                  const std::function<void(const std::string&)>& walking, const converter::Ask& ask,
                                  const std::function<double()>& draw, const std::function<std::string()>& newId) {
  RouteSwapOutcome outcome;
  const std::string scenarios = paths::Join(swap.routeFolder, "Scenarios");
  for (const std::string& name : swap.scenarioFolders) {
    if (stopped()) {
      outcome.stopped = true;
      break;
    }
    if (!paths::IsPlainName(name)) {
      // An empty entry is skipped without a report; other names that are not plain are reported
      // and never looked up on disk.
      if (!name.empty()) outcome.failed.Add(paths::Join(scenarios, name), "This is not a folder name the program will use.");
      continue;
    }
    const std::string folder = paths::Join(scenarios, name);
    const std::string bin = paths::Join(folder, "Scenario.bin");
    if (!FileExists(bin)) continue;
    walking(folder);
    std::string xml;
    const converter::Result read = converter::ToXmlText(swap.kind, bin, swap.workXml, xml);
    if (!read) {
      outcome.failed.Add(bin, read.Details());
      continue;
    }
    // Fresh for each scenario, so numbers changed in one are not applied to vehicles of another.
    std::vector<NumberPair> pairs;
    // No stop flag is passed: a scenario once begun has all its matching vehicles replaced, and
    // `stopped` is heard again at the next folder.
    const long replaced = SwapMatching(xml, 0, xml.size(), swap.oldName, swap.stock, swap.rules, draw, pairs);
    if (replaced == 0) continue;
    if (!swap.rules.keepNumbers) RenumberReferences(xml, pairs);
    const std::string stagedBin = converter::StagingName(bin);
    if (const converter::Result made = converter::ToBinFromText(swap.kind, xml, swap.workXml, stagedBin, read.kept);
        !made) {
      outcome.failed.Add(bin, made.Details());
      continue;
    }
    const std::string properties = paths::Join(folder, "ScenarioProperties.xml");
    const std::string stagedProperties = converter::StagingName(properties);
    const bool hasProperties = FileExists(properties);
    if (hasProperties) {
      std::string text;
      ReadTextFile(properties, text);
      text = RebuildPreloadList(text, {swap.preloadEntry}, swap.preloadTemplate, newId);
      bool written = false;
      // `written`, not the text of the problem, decides success. On failure both staged files go,
      // and Scenario.bin has not been touched yet.
      if (const std::string problem = WriteTextFileProblem(stagedProperties, text, written); !written) {
        paths::InternalPath(stagedBin).Remove();
        paths::InternalPath(stagedProperties).Remove();
        outcome.failed.Add(properties, problem);
        continue;
      }
    }
    const converter::ReplaceResult placed =
        converter::ReplaceOneOfManyOrAsk(bin, stagedBin, ask, converter::BackupName::ReplaceExtension);
    if (!placed) {
      paths::InternalPath(stagedBin).Remove();
      if (hasProperties) paths::InternalPath(stagedProperties).Remove();
      outcome.failed.Add(bin, placed.problem);
      continue;
    }
    ++outcome.rewritten;
    outcome.vehicles += replaced;
    if (!hasProperties) continue;
    if (const converter::ReplaceResult put = converter::ReplaceOneOfManyOrAsk(properties, stagedProperties, ask); !put) {
      paths::InternalPath(stagedProperties).Remove();
      outcome.failed.Add(properties, put.problem);
    }
  }
  return outcome;
}

}  // namespace scenarios
