#pragma once
// What a person reads shows paths natively (the report window, the result grid: see
// frmReportTest and FlexGridTest). Tests that compare such a text with the files a
// command referred to read it back with each native absolute path in internal form.
#include <string>

#include "platform/Paths.h"

inline std::string InternalPathsIn(const std::string& shown) {
  std::string out;
  size_t i = 0;
  while (i < shown.size()) {
    const bool startsPath = shown[i] == '/' && (i == 0 || shown[i - 1] == ' ' || shown[i - 1] == '\t' ||
                                                shown[i - 1] == '\r' || shown[i - 1] == '\n' || shown[i - 1] == '"');
    if (!startsPath) {
      out.push_back(shown[i++]);
      continue;
    }
    size_t end = shown.find_first_of("\t\r\n\"", i);
    if (end == std::string::npos) end = shown.size();
    // A second path on the line ("<file> Called by <blueprint>") is a path of its own.
    if (const size_t next = shown.find(" /", i); next != std::string::npos && next < end) end = next;
    out += paths::FromDisplayText(shown.substr(i, end - i));
    i = end;
  }
  return out;
}
