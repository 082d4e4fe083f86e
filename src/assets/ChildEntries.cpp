/*
 * Lists, cuts out and renames the child entries of a blueprint by searching its text, without
 * building a document tree. Each function first finds an anchor tag and searches forward from it,
 * so a like-named tag earlier in the text is never touched. Positions from the vb functions count
 * from 1 and 0 means not found, which is why they are shifted when used as string indexes.
 */
#include "assets/ChildEntries.h"

#include <algorithm>

#include "assets/AssetText.h"
#include "foundation/ElementText.h"
#include "platform/Cp1252.h"
#include "platform/VbHelpers.h"

namespace assets {
namespace {

constexpr vb::Compare kAnyCase = vb::Compare::Text;
// No ">" at the end, so a start tag with attributes matches too.
const std::string kBlockStart = "<cEntityContainerBlueprint-sChild";
const std::string kBlockEnd = "</cEntityContainerBlueprint-sChild>";

}  // namespace

std::vector<std::string> ChildNames(const std::string& xml) {
  std::vector<std::string> names;
  const long container = vb::InStr(xml, "<ContainerComponent>", kAnyCase);
  if (container == 0) return names;
  long found = vb::InStr(container, xml, "<ChildName", kAnyCase);
  while (found > 0) {
    int32_t position = static_cast<int32_t>(found);
    std::string value;
    GetDetail(xml, position, "ChildName", value);
    names.push_back(value);
    found = vb::InStr(found + 10, xml, "<ChildName", kAnyCase);
  }
  return names;
}

bool RemoveChildEntry(std::string& xml, const std::string& name) {
  const long children = vb::InStr(xml, "<Children>", kAnyCase);
  if (children == 0) return false;
  const long holder = vb::InStr(children + 5, xml, ">" + name + "<", kAnyCase);
  if (holder == 0) return false;
  // The nearest block start before the match is its owner; one lying before <Children> means the
  // match is in no child block, and nothing is cut.
  const long start = vb::InStrRev(xml, kBlockStart, holder, kAnyCase);
  if (start == 0 || start < children) return false;
  const long end = vb::InStr(start, xml, kBlockEnd, kAnyCase);
  if (end == 0) return false;
  xml.erase(static_cast<size_t>(start - 1), static_cast<size_t>(end - start) + kBlockEnd.size());
  return true;
}

int RenameChildren(std::string& xml, const std::vector<std::string>& names, const std::string& newName) {
  const long container = vb::InStr(xml, "<ContainerComponent>", kAnyCase);
  if (container == 0) return 0;
  int changed = 0;
  long found = vb::InStr(container, xml, "<ChildName", kAnyCase);
  while (found > 0) {
    const long open = vb::InStr(found, xml, ">", vb::Compare::Binary);
    const long close = open ? vb::InStr(open, xml, "</ChildName", kAnyCase) : 0;
    if (close == 0) break;
    if (xml[static_cast<size_t>(open - 2)] == '/') {  // <ChildName/>: an empty name
      found = vb::InStr(open + 1, xml, "<ChildName", kAnyCase);
      continue;
    }
    // `open` counts from 1, so as an index from 0 it already points at the first character after
    // ">".
    const std::string value = elementtext::StoredSlice(xml, static_cast<size_t>(open), static_cast<size_t>(close - open - 1));
    if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return cp1252::EqualsNoCase(n, value); })) {
      xml.replace(static_cast<size_t>(open), value.size(), newName);
      ++changed;
    }
    // Resuming just behind the start tag stays right even when the new name has another length.
    found = vb::InStr(open + 1, xml, "<ChildName", kAnyCase);
  }
  return changed;
}

}  // namespace assets
