#include "scenarios/FindLoco.h"

#include "foundation/ElementText.h"
#include "foundation/TypedText.h"
#include "platform/VbHelpers.h"

namespace scenarios {

namespace {

constexpr const char* kCrLf = "\r\n";

// 0-based position of `what` at or after `from`, npos when absent (letter case counts).
size_t At(const std::string& text, const std::string& what, size_t from) {
  return from > text.size() ? std::string::npos : text.find(what, from);
}

// The value of the first element `tag` at or after `from`: the text after the first ">"
// following "<tag" up to the next "<". `from` moves to that "<"; npos when not found.
std::string ValueAfter(const std::string& text, const std::string& tag, size_t& from) {
  const size_t open = At(text, "<" + tag, from);
  if (open == std::string::npos) {
    from = std::string::npos;
    return {};
  }
  const size_t gt = At(text, ">", open);
  if (gt == std::string::npos) {
    from = std::string::npos;
    return {};
  }
  const size_t lt = At(text, "<", gt + 1);
  from = lt == std::string::npos ? text.size() : lt;
  return elementtext::StoredSlice(text, gt + 1, from - gt - 1);
}

// The text of the element `name` at or after `from` (between the last ">" before its
// closing tag and that tag); empty when it is missing or empty.
std::string LanguageValue(const std::string& text, const std::string& name, size_t from) {
  const size_t open = At(text, "<" + name, from);
  if (open == std::string::npos) return {};
  const size_t close = At(text, "</" + name, open);
  if (close == std::string::npos) return {};
  const size_t gt = text.rfind('>', close);
  if (gt == std::string::npos || gt < open) return {};
  return elementtext::StoredSlice(text, gt + 1, close - gt - 1);
}

}  // namespace

std::string ReferenceKey(const std::string& provider, const std::string& product, const std::string& blueprintId) {
  std::string id = XmlTextShown(blueprintId);
  if (id.size() >= 3 && vb::InStr(1, id.substr(id.size() - 3), "xml", vb::Compare::Text) == 1)
    id = id.substr(0, id.size() - 3) + "bin";
  return XmlTextShown(provider) + "\\" + XmlTextShown(product) + "\\" + id;
}

bool SameItem(const std::string& key, const std::string& item) {
  return key.size() == item.size() && vb::InStr(1, key, item, vb::Compare::Text) == 1;
}

std::string DisplayNameOf(const std::string& text, const std::string& languageName) {
  const size_t dev = text.find("<DevString");
  if (dev == std::string::npos) return {};
  const size_t from = At(text, "</DevString", dev);
  if (from == std::string::npos) return {};
  std::string name = languageName.empty() ? std::string() : LanguageValue(text, languageName, from);
  for (const char* fallback : {"English", "French", "Italian", "German", "Spanish"}) {
    if (!name.empty()) break;
    name = LanguageValue(text, fallback, from);
  }
  return XmlTextShown(name);
}

std::string ConsistHits(const std::string& xml, const std::string& item) {
  std::string lines;
  size_t english = At(xml, "<English", 0);
  while (english != std::string::npos) {
    size_t position = english;
    const std::string consistName = XmlTextShown(ValueAfter(xml, "English", position));
    // The consist's entries lie between its name and the next consist's name.
    const size_t next = At(xml, "<English", english + 1);
    const size_t end = next == std::string::npos ? xml.size() : next;
    size_t entry = At(xml, "<cConsistTemplateEntry", english);
    while (entry != std::string::npos && entry < end) {
      size_t from = entry;
      const std::string provider = ValueAfter(xml, "Provider", from);
      if (from == std::string::npos || from > end) break;
      const std::string product = ValueAfter(xml, "Product", from);
      if (from == std::string::npos || from > end) break;
      const std::string blueprintId = ValueAfter(xml, "BlueprintID", from);
      if (from == std::string::npos || from > end) break;
      if (SameItem(ReferenceKey(provider, product, blueprintId), item)) {
        lines += item + " found in Consist " + consistName + kCrLf;
        break;
      }
      entry = At(xml, "<cConsistTemplateEntry", from);
    }
    english = next;
  }
  return lines;
}

bool ScenarioUses(const std::string& xml, const std::string& item, long* nonMatching,
                  const std::function<void()>& afterReference) {
  size_t from = 0;
  while (true) {
    const size_t id = At(xml, "<BlueprintID d:type", from);
    if (id == std::string::npos) return false;
    const size_t gt = At(xml, ">", id);
    if (gt == std::string::npos) return false;
    const size_t lt = At(xml, "<", gt + 1);
    if (lt == std::string::npos) return false;
    from = lt;
    const std::string value = elementtext::StoredSlice(xml, gt + 1, lt - gt - 1);
    if (value.empty()) continue;
    // Provider: the last one at or before the identifier; Product: the first after it.
    std::string provider, product;
    const size_t providerAt = xml.rfind("<Provider", id);
    if (providerAt != std::string::npos) {
      size_t p = providerAt;
      provider = ValueAfter(xml, "Provider", p);
      if (p != std::string::npos) product = ValueAfter(xml, "Product", p);
    }
    if (SameItem(ReferenceKey(provider, product, value), item)) return true;
    if (nonMatching) ++*nonMatching;
    if (afterReference) afterReference();
  }
}

}  // namespace scenarios
