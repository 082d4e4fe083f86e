#pragma once
// Every value of an element in a blueprint's or scenario's XML text, read as the program
// reads a name out of a simulator file, and given as a person reads it (UTF-8): tests of
// names that cross into files and out of them compare these with the names they wrote.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ElementText.h"
#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"

inline std::vector<std::string> ValuesRead(const std::string& xml, const std::string& tag) {
  std::vector<std::string> values;
  int32_t position = 1;
  while (position > 0) {
    std::string value;
    elementtext::ReadShown(xml, position, tag, value, [](const RuntimeError&) {});
    if (position > 0) values.push_back(cp1252::ToUtf8Text(value));
  }
  return values;
}
