#pragma once
// Names in scripts beyond the code page, as simulator XML holds them (UTF-8, character
// references, entities) and as a person reads them (UTF-8 here; the program's 1252 text
// by cp1252::FromUtf8). The tests of the readers of file references and shown names
// try each of them.
#include <string>
#include <vector>

namespace scriptnames {

inline const std::string kLodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA";       // Łódź
inline const std::string kWagon = "\xE8\xB2\xA8\xE8\xBB\x8A";          // 貨車
inline const std::string kGone = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";  // Zażółć

struct Name {
  std::string value;  // as the XML holds it
  std::string utf8;   // as a person reads it
};

// Letters in and beyond the code page in UTF-8; character references and an entity; a
// letter the simulator's own table of forms lacks.
inline const std::vector<Name>& Names() {
  static const std::vector<Name> names = {
      {kLodz + " \xE2\x80\x93 Krak\xC3\xB3w", kLodz + " \xE2\x80\x93 Krak\xC3\xB3w"},
      {"&#x8CA8;&#36554; &amp; Co", kWagon + " & Co"},
      {"Belgi\xC3\xAB", "Belgi\xC3\xAB"}};
  return names;
}

}  // namespace scriptnames
