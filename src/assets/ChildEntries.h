#pragma once
// The child entries of a container blueprint as text: each is a
// <cEntityContainerBlueprint-sChild> block of the blueprint's <ContainerComponent>, known
// by its ChildName. The asset editor lists them, cuts chosen ones out and renames chosen
// ones to the main smoke stack; this is the text side of those commands.
#include <string>
#include <vector>

namespace assets {

// The ChildName values after the first <ContainerComponent>, as written, in order.
std::vector<std::string> ChildNames(const std::string& xml);

// Cuts out the first child block after <Children> holding an element whose whole
// content is `name` (letter case ignored), end tag included; the indentation before it
// and the line break after it stay. False, and the text unchanged, when there is none.
bool RemoveChildEntry(std::string& xml, const std::string& name);

// Gives every ChildName after the first <ContainerComponent> whose value equals one of
// `names` (letter case ignored) the value `newName`; other elements are left alone.
// The number of values changed.
int RenameChildren(std::string& xml, const std::vector<std::string>& names, const std::string& newName);

}  // namespace assets
