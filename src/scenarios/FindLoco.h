#pragma once
// The search behind "Where is it used?", without its window: which saved consists and
// which scenarios refer to one blueprint. The item is `<Provider>\<Product>\<path>.bin`;
// a reference in simulator XML is a Provider, a Product and a BlueprintID whose final
// "xml" is read as "bin", compared with the item without regard to letter case.
// All texts are the converter's XML, searched as plain text.
#include <functional>
#include <string>

namespace scenarios {

// The key of a reference: provider, product and identifier (each as XmlTextShown reads
// the XML value, so a name in any script is the file's own) joined by "\", a final
// "xml" of the identifier (in any case) read as "bin".
std::string ReferenceKey(const std::string& provider, const std::string& product, const std::string& blueprintId);
// True when a reference key names the item (letter case aside).
bool SameItem(const std::string& key, const std::string& item);

// The display name in a RouteProperties.xml or ScenarioProperties.xml text: the element
// named `languageName` inside the DisplayName's localised strings, else English, French,
// Italian, German, Spanish in turn; decoded for display. Empty when there is none.
std::string DisplayNameOf(const std::string& propertiesText, const std::string& languageName);

// One line "<item> found in Consist <consist name>" for each saved consist (converted
// ConsistTemplates.bin) with an entry naming the item; a consist is named once however
// many of its entries name the item.
std::string ConsistHits(const std::string& consistsXml, const std::string& item);

// True when a converted scenario refers to the item. `nonMatching` counts the
// references compared that did not name it; `afterReference` runs after each of them.
bool ScenarioUses(const std::string& scenarioXml, const std::string& item, long* nonMatching = nullptr,
                  const std::function<void()>& afterReference = {});

}  // namespace scenarios
