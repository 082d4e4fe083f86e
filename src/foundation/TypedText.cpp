#include "foundation/TypedText.h"

#include "foundation/myfile.h"

std::string TypedTextForXml(const std::string& typed) {
  std::string text = typed;
  ReplaceApos2(text);  // apostrophes, ampersands and accented letters
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}
