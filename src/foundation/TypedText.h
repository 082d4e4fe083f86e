#pragma once
// Names a user types (a consist's, a marker's, a display name) on their way into a
// simulator file: in the simulator's own form of apostrophes and accented letters, with
// "&", "<" and ">" as entities, so the file stays well-formed whatever the name holds.
// Read back with DecodeXmlText, the name is the one typed.
#include <string>

std::string TypedTextForXml(const std::string& typed);
