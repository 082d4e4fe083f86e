#pragma once
// The names every window that shows or writes a name is tried with: the characters XML
// gives a meaning to, the apostrophe the simulator keeps as an entity, and accented
// letters (1252 text, as a user types them).
#include <string>
#include <vector>

namespace namecases {

inline const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {"Smith & Sons", "Coal <empties>", "Tom > Jerry",
                                                 "\"Big\" freight", "Miller's run", "Caf\xe9 K\xf6ln"};
  return names;
}

}  // namespace namecases
