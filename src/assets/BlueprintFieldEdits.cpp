#include "assets/BlueprintFieldEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/AssetText.h"
#include "assets/StockTextEdits.h"
#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/VbHelpers.h"

namespace assets {
namespace {

constexpr size_t npos = std::string::npos;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `needle` at or after `from`, letter case aside.
size_t Find(const std::string& text, std::string_view needle, size_t from = 0) {
  if (from >= text.size()) return npos;
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                              needle.end(), [](char a, char b) { return Lower(a) == Lower(b); });
  return at == text.end() ? npos : static_cast<size_t>(at - text.begin());
}

// The last `needle` that begins before `before`, letter case aside.
size_t FindBack(const std::string& text, std::string_view needle, size_t before) {
  const size_t end = std::min(text.size(), before + needle.size() - 1);
  const auto last = text.begin() + static_cast<std::ptrdiff_t>(end);
  const auto at = std::find_end(text.begin(), last, needle.begin(), needle.end(),
                                [](char a, char b) { return Lower(a) == Lower(b); });
  return at == last ? npos : static_cast<size_t>(at - text.begin());
}

bool EqualText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The element whose start tag begins at `open` ("<tag…>"): the span of its value, or
// none when the tag closes itself or its closing tag is missing or lies at or past
// `limit`.
struct Span {
  size_t tagEnd = npos;  // the ">" of the start tag
  size_t close = npos;   // the "<" of "</tag"
  bool Found() const { return close != npos; }
};
Span ValueSpan(const std::string& xml, size_t open, std::string_view tag, size_t limit = npos) {
  const size_t gt = xml.find('>', open);
  if (gt == npos || xml[gt - 1] == '/') return {};
  const size_t close = Find(xml, "</" + std::string(tag), gt + 1);
  if (close == npos || close >= limit) return {};
  return {gt, close};
}

// Replaces the value of the element opened at `open`; the index just past its closing
// tag, or npos (and the text unchanged) when it has no value to replace.
size_t ReplaceAt(std::string& xml, size_t open, std::string_view tag, const std::string& value, size_t limit = npos) {
  const Span span = ValueSpan(xml, open, tag, limit);
  if (!span.Found()) return npos;
  xml.replace(span.tagEnd + 1, span.close - span.tagEnd - 1, value);
  return span.tagEnd + 1 + value.size() + 2 + tag.size();
}

// The next start tag that is exactly `tag` ("<tag>", "<tag …" or "<tag/>"), not a longer
// name beginning with it.
size_t FindExactTag(const std::string& xml, std::string_view tag, size_t from, size_t limit = npos) {
  const std::string open = "<" + std::string(tag);
  for (size_t at = Find(xml, open, from); at != npos && at < limit; at = Find(xml, open, at + 1)) {
    const size_t next = at + open.size();
    if (next < xml.size() && (xml[next] == '>' || xml[next] == ' ' || xml[next] == '/' || xml[next] == '\t'))
      return at;
  }
  return npos;
}

}  // namespace

// ---- category --------------------------------------------------------------------------------

std::string CategoryAnswer(const std::string& typed) {
  if (!typed.empty() && Lower(typed[0]) == 'e') return typed;
  return "e" + typed;
}

CategoryPlace ChangeCategory(std::string& xml, const std::string& value) {
  if (const size_t at = Find(xml, "<Category"); at != npos)
    return ReplaceAt(xml, at, "Category", value) != npos ? CategoryPlace::Replaced : CategoryPlace::Unchanged;
  const std::string description = "</Description>";
  const size_t end = Find(xml, description);
  if (end == npos) return CategoryPlace::Unchanged;
  xml.insert(end + description.size(),
             "\r\n\t\t\t\t\t<Category d:type=\"cDeltaString\">" + value + "</Category>");
  return CategoryPlace::Inserted;
}

// ---- names ---------------------------------------------------------------------------------

std::string NumberedAnswer(const std::string& answer, bool severalRows) {
  if (severalRows && (answer.empty() || answer.back() != '#')) return answer + " #";
  return answer;
}

std::string RowName(const std::string& answer, int& counter) {
  if (answer.empty() || answer.back() != '#') return answer;
  return answer + std::to_string(counter++);
}

int RenameBlueprint(std::string& xml, const std::string& name, bool locoKeys) {
  int changed = 0;
  if (const size_t at = Find(xml, "<Name"); at != npos) {
    const size_t after = ReplaceAt(xml, at, "Name", name);
    if (after != npos) ++changed;
    // The display names: the first localised block after the name element, each language
    // it holds.
    const size_t from = after != npos ? after : at + 1;
    const size_t block = Find(xml, "<Localisation-cUserLocalisedString", from);
    if (block != npos && xml.find('>', block) != npos && xml[xml.find('>', block) - 1] != '/') {
      for (const char* language : {"English", "French", "Italian", "German", "Spanish", "Dutch", "Polish", "Russian"}) {
        const size_t blockEnd = Find(xml, "</Localisation-cUserLocalisedString", block);
        if (blockEnd == npos) break;
        const size_t open = FindExactTag(xml, language, block, blockEnd);
        if (open != npos && ReplaceAt(xml, open, language, name, blockEnd) != npos) ++changed;
      }
    }
  }
  if (!locoKeys) return changed;
  if (const size_t key = Find(xml, "<Key"); key != npos && ReplaceAt(xml, key, "Key", "") != npos) ++changed;
  if (const size_t engine = Find(xml, "<EngineType"); engine != npos) {
    size_t position = engine;
    const std::pair<const char*, bool> steps[] = {{"EngineName", true}, {"English", true}, {"Key", false}};
    for (const auto& step : steps) {
      const size_t open = Find(xml, "<" + std::string(step.first), position);
      if (open == npos) break;
      const size_t after = ReplaceAt(xml, open, step.first, step.second ? name : std::string());
      if (after == npos) break;
      ++changed;
      position = after;
    }
  }
  return changed;
}

// ---- localisation and scenario use -------------------------------------------------------------

int MakeEnglishOnly(std::string& xml) {
  int cut = 0;
  size_t from = 0;
  while (true) {
    const size_t english = Find(xml, "</English>", from);
    if (english == npos) break;
    from = english + 1;
    // Only an English entry inside an open localised block is cut after.
    const size_t opened = FindBack(xml, "<Localisation", english);
    const size_t closedBefore = FindBack(xml, "</Localisation", english);
    if (opened == npos || (closedBefore != npos && closedBefore > opened)) continue;
    const size_t lineEnd = xml.find('\n', english);
    if (lineEnd == npos) break;
    const size_t close = Find(xml, "</Localisation", lineEnd);
    if (close == npos) break;
    const size_t lastLf = xml.rfind('\n', close);
    if (lastLf > lineEnd) {
      xml.erase(lineEnd + 1, lastLf - lineEnd);
      ++cut;
    }
    from = lineEnd + 1;
  }
  return cut;
}

ScenarioUse UseInScenarios(std::string& xml) {
  const size_t valid = Find(xml, "<ValidInScenarios");
  if (valid == npos) return ScenarioUse::Other;
  const Span span = ValueSpan(xml, valid, "ValidInScenarios");
  if (!span.Found()) return ScenarioUse::Other;
  const std::string value = elementtext::StoredSlice(xml, span.tagEnd + 1, span.close - span.tagEnd - 1);
  if (EqualText(value, "eTrue")) return ScenarioUse::AlreadyValid;
  if (!EqualText(value, "eFalse")) return ScenarioUse::Other;
  ReplaceAt(xml, valid, "ValidInScenarios", "eTrue");
  if (const size_t category = Find(xml, "<Category"); category != npos) {
    const Span c = ValueSpan(xml, category, "Category");
    if (c.Found() && c.close == c.tagEnd + 1) ReplaceAt(xml, category, "Category", "eUncategorised");
  }
  return ScenarioUse::Changed;
}

// ---- geometry ---------------------------------------------------------------------------------

GeometryReference GeometryOf(const std::string& blueprintXml) {
  GeometryReference g;
  const size_t at = Find(blueprintXml, "<GeometryID");
  if (at == npos) return g;
  g.found = true;
  const size_t gt = blueprintXml.find('>', at);
  if (gt == npos) return g;
  const size_t lt = blueprintXml.find('<', gt + 1);
  // The identifier as the simulator reads it: "&amp;" in the XML is an "&" of the path,
  // each letter the letter it is.
  const size_t end = lt == npos ? blueprintXml.size() : lt;
  g.reference = elementtext::ShownSlice(blueprintXml, gt + 1, end - gt - 1);
  g.name = g.reference;
  if (const size_t open = g.name.find('['); open != npos) {
    if (const size_t close = g.name.find(']', open); close != npos) g.name.erase(open, close - open + 1);
  }
  g.plain = !g.name.empty() && KeyIsPlain(g.name);
  return g;
}

void FindMinMax(const std::vector<double>& values, double& smallest, double& largest, int32_t& smallestPosition,
                int32_t& largestPosition) {
  if (values.empty()) return;
  smallest = values.front();
  smallestPosition = 0;
  largest = values.back();
  largestPosition = static_cast<int32_t>(values.size() - 1);
  for (size_t p = 0; p < values.size(); ++p) {
    if (values[p] > largest) {
      largest = values[p];
      largestPosition = static_cast<int32_t>(p);
    } else if (values[p] < smallest && values[p] > 0) {
      smallest = values[p];
      smallestPosition = static_cast<int32_t>(p);
    }
  }
}

std::string LodText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string out = text;
  // "####" writes no digit for a whole part of 0.
  if (out.rfind("0.", 0) == 0) out.erase(0, 1);
  else if (out.rfind("-0.", 0) == 0) out.erase(1, 1);
  return out;
}

LodOutcome RescaleLods(std::string& geometry, const std::string& minText, const std::string& maxText) {
  LodOutcome outcome;
  // Read pass: each value with the element it came from.
  struct Value {
    size_t open = 0;  // the "<e…" it was read from
    double number = 0;
  };
  std::vector<Value> read;
  for (size_t lod = Find(geometry, "<LOD>"); lod != npos; lod = Find(geometry, "<LOD>", lod + 10)) {
    const size_t lodEnd = Find(geometry, "</LOD>", lod);
    size_t cursor = lod;
    while (lodEnd != npos && cursor <= lodEnd) {
      const size_t open = Find(geometry, "<e", cursor);
      // A value past this element's end is the next element's, read there.
      if (open == npos || open > lodEnd) break;
      const Span span = ValueSpan(geometry, open, "e");
      if (!span.Found()) break;
      const double number = vb::Val(elementtext::StoredSlice(geometry, span.tagEnd + 1, span.close - span.tagEnd - 1));
      if (number == 0) break;
      if (static_cast<int>(read.size()) == kMostLodValues) {
        outcome.overLimit = true;
        break;
      }
      read.push_back({open, number});
      cursor = span.close + 50;
    }
    if (outcome.overLimit) break;
  }
  outcome.values = static_cast<int>(read.size());
  if (read.empty()) return outcome;

  std::vector<double> numbers;
  for (const Value& v : read) numbers.push_back(v.number);
  double smallest = 0, largest = 0;
  int32_t smallestAt = 0, largestAt = 0;
  FindMinMax(numbers, smallest, largest, smallestAt, largestAt);
  const double minNumber = vb::Val(minText), maxNumber = vb::Val(maxText);
  std::vector<std::string> texts(read.size());
  std::vector<bool> marked(read.size(), false);
  texts[static_cast<size_t>(smallestAt)] = LodText(minNumber);
  marked[static_cast<size_t>(smallestAt)] = true;
  texts[static_cast<size_t>(largestAt)] = LodText(maxNumber);
  marked[static_cast<size_t>(largestAt)] = true;
  const double newRange = maxNumber - minNumber, oldRange = largest - smallest;
  const bool equal = oldRange == 0;
  for (size_t j = 0; j < read.size() && !equal; ++j) {
    if (marked[j]) continue;
    const double x = minNumber + (numbers[j] - smallest) / oldRange * newRange;
    std::string t = LodText(x);
    if (t.size() < 4 || t.compare(t.size() - 4, 4, "0000") != 0) {
      // Only the whole part is kept, then held between the typed ends.
      t = t.substr(0, t.find('.') + 1) + "0000";
      if (maxNumber < vb::Val(t)) t = maxText;
      if (minNumber > vb::Val(t)) t = minText;
    }
    texts[j] = t;
    marked[j] = true;
  }

  // Write pass, from the last value back so that the positions read stay true.
  for (size_t j = read.size(); j-- > 0;) {
    const std::string& value = equal ? maxText : texts[j];
    const Span span = ValueSpan(geometry, read[j].open, "e");
    geometry.replace(span.tagEnd + 1, span.close - span.tagEnd - 1, value);
    // A float keeps its stored value in the start tag: it must say the same.
    const std::string tag = geometry.substr(read[j].open, span.tagEnd + 1 - read[j].open);
    geometry.replace(read[j].open, tag.size(), elementtext::WithAltEncoding(tag, value));
  }
  return outcome;
}

int ZeroEmissive(std::string& geometry) {
  int written = 0;
  size_t from = 0;
  while (true) {
    const size_t ambient = Find(geometry, "<AmbientAsVec", from);
    if (ambient == npos) break;
    const size_t emissive = Find(geometry, "<EmissiveAsVec", ambient);
    if (emissive == npos) break;
    const Span span = ValueSpan(geometry, emissive, "EmissiveAsVec");
    if (!span.Found()) break;
    geometry.replace(span.tagEnd + 1, span.close - span.tagEnd - 1, kZeroEmissive);
    ++written;
    const size_t close = span.tagEnd + 1 + std::string_view(kZeroEmissive).size();
    from = close + 400;
  }
  return written;
}

}  // namespace assets
