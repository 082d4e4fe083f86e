/*
 * Walks a blueprint's text tag by tag, in place and without a document tree, and swaps the text
 * between a matching opening tag and the closing tag right after it.
 */
#include "archives/ProviderCorrection.h"

#include <string_view>

#include "assets/BlueprintFieldEdits.h"
#include "foundation/TypedText.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"

namespace archives {

int CorrectProvider(std::string& xml, const std::string& oldName, const std::string& newName) {
  static const std::string kTag = "Provider";
  const std::string written = TypedTextForXml(newName);
  int count = 0;
  size_t at = 0;
  while ((at = xml.find('<', at)) != std::string::npos) {
    const size_t nameEnd = at + 1 + kTag.size();
    const size_t gt = xml.find('>', at);
    if (gt == std::string::npos) break;
    // The test nameEnd <= gt comes first: it keeps the compared name inside the tag and
    // xml[nameEnd] inside the string. The character after the name rules out longer names, such as
    // "ProviderX".
    const bool provider = nameEnd <= gt && cp1252::EqualsNoCase(std::string_view(xml).substr(at + 1, kTag.size()), kTag) &&
                          (xml[nameEnd] == '>' || xml[nameEnd] == ' ' || xml[nameEnd] == '\t') && xml[gt - 1] != '/';
    at = gt + 1;
    if (!provider) continue;
    const size_t valueEnd = xml.find('<', at);
    if (valueEnd == std::string::npos || xml.compare(valueEnd, 2, "</") != 0) continue;
    const std::string value = XmlTextShown(std::string_view(xml).substr(at, valueEnd - at));
    if (!cp1252::EqualsNoCase(value, oldName)) continue;
    xml.replace(at, valueEnd - at, written);
    at += written.size();
    ++count;
  }
  return count;
}

}  // namespace archives
