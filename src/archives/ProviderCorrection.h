#pragma once
// "Correct Provider" on a blueprint's text: the provider a blueprint names in its
// references is renamed, and nothing else.
#include <string>

namespace archives {

// Gives every element named Provider (letter case aside) whose whole value reads
// `oldName` (letter case aside, its entities read) the value `newName`, written as a
// value (its "&", "<" and ">" as entities). A value that only begins with `oldName`, or
// the same text in another element, stays. Answers how many values changed.
int CorrectProvider(std::string& xml, const std::string& oldName, const std::string& newName);

}  // namespace archives
